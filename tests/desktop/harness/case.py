"""The base of every desktop test: one desktop for the process
(the accessibility library binds to one bus for the life of a process), and
for each test case a demo service and the program, ended however the case
ends."""
import atexit
import os
import sys
import unittest

from .main_window import MainWindow
from .program import DemoService, Kalvora, wait_logged_in
from .session import Desktop
from .waiting import wait_for

# Letters the tests type that a plain US keymap lacks.
LETTERS = "абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"

_desktop = None
_input = None


def start_desktop(wayland=False, window_manager=False):
    """The desktop of this process and a keyboard and mouse on it (none
    under Wayland, which lets no client type for another: there a case acts
    through the accessibility bus alone); `window_manager` runs Openbox on
    its display."""
    desktop = Desktop(wayland=wayland, window_manager=window_manager)
    try:
        # Before the accessibility library is first loaded: it reads them once.
        os.environ.pop("DISPLAY", None)
        os.environ.update({k: desktop.env[k] for k in
                           ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")
                           if k in desktop.env})
        from . import reader
        reader.watch_popup_menus()
        if wayland:
            return desktop, None
        from .xinput import Input
        input_ = Input(desktop.env["DISPLAY"])
        input_.add_letters(LETTERS)
        return desktop, input_
    except BaseException:
        desktop.close()
        raise


def setUpModule(wayland=False):  # noqa: N802 - unittest's name
    """One desktop for the whole process, however many test files it runs:
    the accessibility library cannot move to another bus. It ends with the
    process."""
    global _desktop, _input
    if _desktop is None:
        _desktop, _input = start_desktop(wayland)
        atexit.register(_end_desktop)
    elif _desktop.wayland != wayland:
        raise RuntimeError("one process runs its desktop cases under one display server")


def setUpModuleWithWindowManager():  # noqa: N802 - unittest's name
    """`setUpModule` for a test file whose cases need a window manager on
    the desktop: imported under that name."""
    global _desktop, _input
    if _desktop is None:
        _desktop, _input = start_desktop(window_manager=True)
        atexit.register(_end_desktop)
    elif not _desktop.window_manager:
        raise RuntimeError("this process's desktop has no window manager: run the file alone")


def _end_desktop():
    if _input is not None:
        _input.close()
    _desktop.close()


class DesktopCase(unittest.TestCase):
    def setUp(self):
        self.desktop = _desktop
        self.input = _input
        self.addCleanup(self._report_on_failure)

    def _report_on_failure(self):
        # Cleanups run with the outcome reset; the result keeps the failures.
        result = getattr(getattr(self, "_outcome", None), "result", None)
        failed = result is None or any(
            test is self for test, _ in result.failures + result.errors)
        if failed:
            sys.stderr.write(f"\n==== logs of {self.id()} ====\n{self.desktop.log_tails()}\n")
            for child in getattr(self, "_children", []):
                sys.stderr.write(f"--- {child.name} ---\n{child.log_tail(80)}\n")

    def own(self, thing):
        """Ends `thing` (a service, the program) when the case ends."""
        self.addCleanup(thing.stop)
        if not hasattr(self, "_children"):
            self._children = []
        self._children.append(thing.child)
        return thing

    def wait_for(self, what, condition, timeout=30.0):
        return wait_for(what, condition, timeout)

    def start(self, names=None, service_options=(), **options):
        """A fresh demo service (with `service_options` on its command line)
        and the program logged in to it with its window ready; `options` go
        to the program, `names` are what its controls are announced as
        (main_window.ENGLISH for an English desktop). Both end with the
        case."""
        service = self.own(DemoService(self.desktop, *service_options))
        program = self.own(Kalvora(self.desktop, service, **options))
        window = MainWindow(program, self.input, **({"names": names} if names else {}))
        wait_logged_in(service)
        window.wait_ready()
        return service, program, window

    def start_and_search(self, query, **options):
        """`start`, then a search for `query` until its rows are listed."""
        service, program, window = self.start(**options)
        window.search(query)
        window.found()
        return service, program, window
