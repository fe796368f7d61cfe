"""The demo service and the built program, each with folders of its own."""
import json
import os
import tempfile
import urllib.request

from .processes import Child
from .waiting import wait_for

_BIN = os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "bin")
PROGRAM = os.environ.get("KALVORA_PROGRAM", os.path.join(_BIN, "kalvora"))
DEMO_SERVICE = os.environ.get("KALVORA_DEMO_SERVICE", os.path.join(_BIN, "kalvora-demo-service"))
READY_LINE = "listening on http://127.0.0.1:"


class DemoService:
    def __init__(self, desktop, *options):
        self.state = tempfile.mkdtemp(prefix="demo-", dir=desktop.root)
        # One encoded-audio cache for every service of the build tree, as the
        # window tests share it.
        cache = os.path.join(os.path.dirname(os.path.abspath(DEMO_SERVICE)), "..", "demo-cache")
        self.child = Child("demo-service", [DEMO_SERVICE, "--port", "0", "--state", self.state,
                                            "--cache", cache, *options],
                           desktop.env, desktop.logs, stdout_pipe=True)
        line = self.child.process.stdout.readline().decode().strip()
        if not line.startswith(READY_LINE):
            self.child.stop()
            raise RuntimeError(f"the demo service did not start ({line!r}):\n"
                               + self.child.log_tail())
        self.port = int(line[len(READY_LINE):])
        self.host = f"127.0.0.1:{self.port}"

    def url(self, path):
        return f"http://{self.host}{path}"

    def fetch(self, path):
        """A file as the service serves it, fetched without the program."""
        with urllib.request.urlopen(self.url(path), timeout=60) as answer:
            return answer.read()

    def size(self, path):
        """The Content-Length the service announces for a file."""
        request = urllib.request.Request(self.url(path), method="HEAD")
        with urllib.request.urlopen(request, timeout=60) as answer:
            return int(answer.headers["Content-Length"])

    def set_faults(self, *names):
        request = urllib.request.Request(self.url("/_demo/faults"), method="POST",
                                         data=",".join(names).encode())
        with urllib.request.urlopen(request, timeout=30) as answer:
            answer.read()

    def requests(self, prefix=""):
        """The requests recorded so far whose path starts with `prefix`."""
        try:
            with open(os.path.join(self.state, "requests.jsonl"), "rb") as log:
                lines = log.read().split(b"\n")
        except FileNotFoundError:
            return []
        # The last piece is empty or a line still being written.
        found = [json.loads(line) for line in lines[:-1] if line]
        return [r for r in found if r["path"].startswith(prefix)]

    def stop(self):
        self.child.stop()


# Every key in the order the program writes them, so that a save changes
# only what the person changed.
SETTING_KEYS = ("path", "open", "length", "quest", "next", "hide", "range", "errormessages",
                "invert", "volume", "update", "tags", "tray",
                "closetotray", "mute", "parallel")


def settings_text(values):
    return "[Settings]\r\n" + "".join(f"{key}={values[key]}\r\n" for key in SETTING_KEYS)


def read_settings(path):
    with open(path, "rb") as file:
        lines = file.read().decode("utf-8").splitlines()
    return dict(line.split("=", 1) for line in lines if "=" in line)


class Kalvora:
    """The built program on the desktop, with a data folder whose
    connection file points at `service` and a music folder of its own."""

    def __init__(self, desktop, service, settings=None, history=None, connection=None,
                 extra_env=None, launcher=()):
        """`launcher`: words put before the program's path, for a program
        started the way a test needs (in a mount namespace of its own, for
        one); the launcher must exec the program, so its pid stays."""
        self.root = tempfile.mkdtemp(prefix="kalvora-", dir=desktop.root)
        self.data = os.path.join(self.root, "data", "Kalvora")
        self.music = os.path.join(self.root, "Music")
        os.makedirs(self.data)
        os.makedirs(self.music)
        host = service.host
        lines = {"LoginHost": host, "MobileHost": host, "SearchHost": host,
                 "FileHostPattern": host + "/cs{server}", "AccountEmail": "demo@kalvora.local",
                 "MakerSite": "http://" + host, "ReportSender": "reports@kalvora.local",
                 "UpdateKey": "", "NoPassword": "1"}
        lines.update(connection or {})
        self._write("connection", "[Connection]\r\n" + "".join(
            f"{key}={value}\r\n" for key, value in lines.items()))
        values = {"path": self.music, "open": "0", "length": "1", "quest": "0", "next": "0",
                  "hide": "1", "range": "0", "errormessages": "1", "invert": "0",
                  "volume": "100", "update": "0", "tags": "1", "tray": "1",
                  "closetotray": "0", "mute": "0", "parallel": "3"}
        values.update(settings or {})
        self._write("settings", settings_text(values))
        if history is not None:
            with open(self.file("history"), "wb") as file:
                file.write(history)
        env = dict(desktop.env)
        env.update(XDG_DATA_HOME=os.path.join(self.root, "data"), QT_QPA_PLATFORM=desktop.platform,
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.update(extra_env or {})
        self.env = env
        self.logs = desktop.logs
        self.child = Child("kalvora", [*launcher, PROGRAM], env, desktop.logs)

    def start_again(self, name="kalvora-again"):
        """A second start of the program as the person's launcher makes it:
        the same environment and data folder."""
        return Child(name, [PROGRAM], self.env, self.logs)

    def file(self, name):
        return os.path.join(self.data, name)

    def _write(self, name, text):
        with open(self.file(name), "wb") as file:
            file.write(text.encode("utf-8"))

    @property
    def pid(self):
        return self.child.pid

    def settings(self):
        return read_settings(self.file("settings"))

    def ended(self, timeout):
        """The exit status if the program ends within `timeout` seconds."""
        return self.child.wait_end(timeout)

    def stop(self):
        self.child.stop()


def wait_logged_in(service, timeout=60):
    return wait_for("the log-in's cookie", lambda: service.requests("/login_done"),
                    timeout=timeout)


def finished_downloads(folder):
    """The MP3 files in `folder` once no download there is running (none has
    a ".part" left); None until then, or while there are none."""
    names = os.listdir(folder)
    if any(n.endswith(".part") for n in names):
        return None
    return [n for n in names if n.endswith(".mp3")] or None
