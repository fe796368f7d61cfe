"""The main window on the screen, the settings window as a person uses it,
and what the program keeps."""
import subprocess

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import DemoService, Kalvora, wait_logged_in
from harness.session import SCREEN


class WindowTest(DesktopCase):
    def test_main_window_opens_centred_on_the_screen(self):
        service = self.own(DemoService(self.desktop))
        program = self.own(Kalvora(self.desktop, service))
        window = MainWindow(program, self.input)
        window.wait_ready()
        x, y, width, height = reader.extents(window.frame)
        # Odd sizes round either way; a frame the window manager would add
        # is not there.
        self.assertLessEqual(abs((SCREEN[0] - width) // 2 - x), 1, (x, y, width, height))
        self.assertLessEqual(abs((SCREEN[1] - height) // 2 - y), 1, (x, y, width, height))

    def test_the_window_gets_its_icon_and_the_player_its_bus_name(self):
        # Both are set up after the first picture: the panel shows the icon
        # and the desktop's media controls find the player a moment later.
        _, program, window = self.start()
        self.wait_for("the window's icon", lambda: (48, 48) in window.icon_sizes())
        self.wait_for("the player's name on the session bus",
                      lambda: "org.mpris.MediaPlayer2.io.github.kalvora.Kalvora"
                      in self.bus_names())

    def bus_names(self):
        listed = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"],
            env=self.desktop.env, capture_output=True, text=True, timeout=10, check=True)
        return listed.stdout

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
