"""The test's own file manager and notification server on the desktop's
session bus (bus_standins.py in a child process), and what reached them."""
import json
import os

from .processes import Child

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bus_standins.py")


class BusStandIns:
    def __init__(self, desktop):
        self.path = os.path.join(desktop.root, f"bus-calls-{os.getpid()}-{id(self)}.jsonl")
        self.child = Child("bus-standins", ["/usr/bin/python3", SCRIPT, self.path], desktop.env,
                           desktop.logs, stdout_pipe=True)
        ready = self.child.process.stdout.readline().decode().strip()
        if ready != "ready":
            self.child.stop()
            raise RuntimeError("the bus stand-ins did not start:\n" + self.child.log_tail())

    def calls(self, method=None):
        """The calls so far, oldest first; with `method`, those of it."""
        try:
            with open(self.path, encoding="utf-8") as log:
                calls = [json.loads(line) for line in log if line.endswith("\n")]
        except FileNotFoundError:
            return []
        return [c for c in calls if method is None or c["method"] == method]

    def stop(self):
        self.child.stop()
