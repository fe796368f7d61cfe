"""The settings window as a person uses it, and what the program keeps."""
import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import DemoService, Kalvora, wait_logged_in


class SettingsTest(DesktopCase):
    def test_hiding_the_download_list_changes_the_window_and_is_kept(self):
        for hide, before, after in (("1", 480, 665), ("0", 665, 480)):
            with self.subTest(hide=hide):
                self.hide_download_list_from(hide, before, after)

    def hide_download_list_from(self, hide, height_before, height_after):
        service = DemoService(self.desktop)
        self.addCleanup(service.stop)
        program = self.own(Kalvora(self.desktop, service, settings={"hide": hide}))
        window = MainWindow(program, self.input)
        wait_logged_in(service)
        window.wait_ready()
        self.wait_for(f"a main window {height_before} high",
                      lambda: window.height() == height_before)
        written = program.settings()

        window.click(window.control("Настройки", pyatspi.ROLE_PUSH_BUTTON))
        settings = reader.window(window.app, "Настройки")
        box = self.wait_for("the check box", lambda: reader.find(
            settings, role_=pyatspi.ROLE_CHECK_BOX, name_="Скрывать окно загрузки"))
        self.assertEqual(reader.is_checked(box), hide == "1")
        window.click(box)
        self.wait_for("the check box to change", lambda: reader.is_checked(box) != (hide == "1"))
        window.click(reader.find(settings, role_=pyatspi.ROLE_PUSH_BUTTON, name_="Применить"))

        self.wait_for(f"a main window {height_after} high",
                      lambda: window.height() == height_after)
        self.wait_for("the settings window to close", lambda: not reader.is_showing(settings))
        window.close()
        self.assertEqual(program.ended(timeout=30), 0)
        expected = dict(written, hide="0" if hide == "1" else "1")
        self.assertEqual(program.settings(), expected)
