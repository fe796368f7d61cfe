"""Child processes of a test: each in a process group of its own, its output
in a log file, and ended (group and all) however the test ends."""
import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1


def _end_with_parent():
    # Runs in the child before exec: should the test process be killed (a
    # runner's time-out), the kernel ends its children too.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Child:
    def __init__(self, name, argv, env, log_dir, stdout_pipe=False, stdout_path=None,
                 pass_fds=()):
        """Standard output goes to the log, to a pipe (`stdout_pipe`) or to a
        file of its own (`stdout_path`)."""
        self.name = name
        self.log_path = os.path.join(log_dir, f"{name}.log")
        self._log = open(self.log_path, "ab")
        out = open(stdout_path, "wb") if stdout_path else None
        try:
            self.process = subprocess.Popen(
                argv,
                env=env,
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE if stdout_pipe else (out or self._log),
                stderr=self._log,
                pass_fds=pass_fds,
                start_new_session=True,
                preexec_fn=_end_with_parent,
            )
        except BaseException:
            self._log.close()
            raise
        finally:
            if out:
                out.close()

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_end(self, timeout):
        """The exit status once the process has ended, None if it still runs
        after `timeout` seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self, grace=10.0):
        """SIGTERM to the whole group (helpers the child started go too),
        SIGKILL after `grace` seconds."""
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 10.0)):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                pass
            if self._group_gone(wait):
                break
        if self.process.stdout:
            self.process.stdout.close()
        self._log.close()

    def _group_gone(self, wait):
        self.wait_end(wait)
        deadline = time.monotonic() + wait
        while time.monotonic() < deadline:
            try:
                os.killpg(self.process.pid, 0)
            except ProcessLookupError:
                return True
            time.sleep(0.05)
        return False

    def log_tail(self, lines=40):
        try:
            with open(self.log_path, "rb") as log:
                text = log.read().decode("utf-8", "replace")
        except OSError:
            return ""
        return "\n".join(text.splitlines()[-lines:])
