"""A desktop of its own for one test file: a virtual X display (or a
headless Wayland compositor and no X server at all), a session bus (which
starts the accessibility bus on demand) and a sound server whose only output
is a null sink that can be recorded."""
import os
import shutil
import tempfile

from .processes import Child
from .waiting import wait_for

SCREEN = (1280, 1024)
SINK = "kalvora_sink"
WAYLAND_SOCKET = "wayland-kalvora"


class Desktop:
    def __init__(self, with_sound=True, wayland=False, window_manager=False):
        """`wayland`: the programs get a Wayland compositor and no display;
        `platform` names the Qt platform they are to use. `window_manager`:
        Openbox manages the display's windows."""
        self.wayland = wayland
        self.platform = "wayland" if wayland else "xcb"
        self.root = tempfile.mkdtemp(prefix="kalvora-desktop-")
        self.logs = os.path.join(self.root, "logs")
        os.makedirs(self.logs)
        self.children = []
        self.window_manager = window_manager
        self.env = None
        try:
            self._start(with_sound)
            if window_manager:
                self._start_window_manager()
        except BaseException:
            self.close()
            raise

    def _start(self, with_sound):
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "runtime")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        env = {
            key: value
            for key, value in os.environ.items()
            if not key.startswith(("DBUS_", "PULSE_", "XDG_", "QT_", "WAYLAND_", "AT_SPI"))
            and key not in ("DISPLAY", "XAUTHORITY", "HOME")
        }
        env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   LANG="C.UTF-8", NO_AT_BRIDGE="0")
        if self.wayland:
            env["WAYLAND_DISPLAY"] = self._start_wayland(env, runtime)
        else:
            env["DISPLAY"] = ":" + self._start_x(env)
        self.env = env
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus(env)
        if with_sound:
            self.env["PULSE_SERVER"] = "unix:" + self._start_sound(env, runtime)

    def _start_x(self, env):
        read_end, write_end = os.pipe()
        try:
            width, height = SCREEN
            x = Child("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                      env, self.logs, pass_fds=(write_end,))
            self.children.append(x)
            os.close(write_end)
            write_end = None
            number = b""
            with os.fdopen(read_end, "rb", buffering=0) as pipe:
                read_end = None
                while not number.endswith(b"\n"):
                    chunk = pipe.read(1)
                    if not chunk:
                        raise RuntimeError("Xvfb ended before it told its display:\n" + x.log_tail())
                    number += chunk
            return number.decode().strip()
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)

    def _start_window_manager(self):
        """Openbox, with its own settings: frames, stacking, focus and
        transient windows as a person's desktop has them."""
        wm = Child("window-manager", ["openbox", "--sm-disable"], self.env, self.logs)
        self.children.append(wm)
        from Xlib import X, display  # noqa: PLC0415 - only where a manager runs
        d = display.Display(self.env["DISPLAY"])
        try:
            check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
            wait_for("the window manager", lambda: not wm.running() or d.screen().root
                     .get_full_property(check, X.AnyPropertyType) is not None, timeout=30)
        finally:
            d.close()
        if not wm.running():
            raise RuntimeError("the window manager ended at start:\n" + wm.log_tail())

    def _start_wayland(self, env, runtime):
        width, height = SCREEN
        compositor = Child("weston", ["weston", "--backend=headless-backend.so",
                                      f"--socket={WAYLAND_SOCKET}", f"--width={width}",
                                      f"--height={height}", "--idle-time=0", "--no-config"],
                           env, self.logs)
        self.children.append(compositor)
        socket = os.path.join(runtime, WAYLAND_SOCKET)
        wait_for("the compositor's socket",
                 lambda: os.path.exists(socket) or not compositor.running(), timeout=30)
        if not compositor.running():
            raise RuntimeError("the compositor ended at start:\n" + compositor.log_tail())
        return WAYLAND_SOCKET

    def _start_bus(self, env):
        bus = Child("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                    "--print-address=1"], env, self.logs, stdout_pipe=True)
        self.children.append(bus)
        address = bus.process.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("the session bus told no address:\n" + bus.log_tail())
        return address

    def _start_sound(self, env, runtime):
        socket = os.path.join(runtime, "pulse-native")
        sound = Child("sound-server", [
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--disallow-exit", "--log-target=stderr",
            f"--load=module-null-sink sink_name={SINK}",
            f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}",
        ], env, self.logs)
        self.children.append(sound)
        wait_for("the sound server's socket", lambda: os.path.exists(socket) or not sound.running(),
                 timeout=30)
        if not sound.running():
            raise RuntimeError("the sound server ended at start:\n" + sound.log_tail())
        return socket

    def close(self):
        for child in reversed(self.children):
            child.stop()
        self.children.clear()
        shutil.rmtree(self.root, ignore_errors=True)

    def log_tails(self):
        return "\n".join(f"--- {c.name} ---\n{c.log_tail()}" for c in self.children)
