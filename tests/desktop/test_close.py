"""Closing the program while its start-up waits on a silent service."""
import os

from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import DemoService, Kalvora


class CloseTest(DesktopCase):
    def test_close_during_a_silent_log_in_ends_the_program(self):
        service = self.own(DemoService(self.desktop, "--fault", "silent-login"))
        program = self.own(Kalvora(self.desktop, service))
        window = MainWindow(program, self.input)
        self.wait_for("the log-in request", lambda: service.requests("/?act=login"))
        written = program.settings()
        # Gone, so that the end's save shows by bringing it back.
        os.remove(program.file("settings"))
        window.close()
        # A few seconds, however long the service stays silent.
        self.assertEqual(program.ended(timeout=10), 0)
        self.assertEqual(program.settings(), written)
