"""The main window on the screen, the settings window as a person uses it,
and what the program keeps."""
import os
import stat
import subprocess
import tempfile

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

    def test_the_web_link_opens_only_a_web_site_in_the_browser(self):
        # The desktop's opener here is a stand-in that notes what it was
        # asked to open; it opens local files and programs' links as readily
        # as web sites.
        tools = tempfile.mkdtemp(prefix="tools-", dir=self.desktop.root)
        opened = os.path.join(tools, "opened")
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w", encoding="utf-8") as file:
            file.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{opened}"\n')
        os.chmod(opener, stat.S_IRWXU)
        path = {"PATH": tools + os.pathsep + self.desktop.env.get("PATH", "/usr/bin:/bin")}
        for site in ("https://kalvora.example/help", "file://" + opener, ""):
            with self.subTest(site=site):
                _, program, window = self.start(connection={"MakerSite": site}, extra_env=path)
                link = window.control("Идеи, вопросы, или пожелания? Наш официальный сайт.")
                window.click(link)
                if site.startswith("https://"):
                    self.wait_for("the browser to be asked for the site",
                                  lambda: os.path.exists(opened))
                    with open(opened, encoding="utf-8") as file:
                        self.assertEqual(file.read(), site + "\n")
                    os.remove(opened)
                else:
                    box = reader.window(window.app, "Внимание")
                    self.assertTrue(reader.find(box, pattern="В настройках подключения нет "
                                                "веб-адреса сайта программы.*"))
                    window.click(reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="OK"))
                    self.wait_for("the message to close", lambda: not reader.is_showing(box))
                    self.assertFalse(os.path.exists(opened))
                window.close()
                self.assertEqual(program.ended(timeout=30), 0)

    def test_hiding_the_download_list_changes_the_window_and_is_kept(self):
        # The client heights of windows 480 and 665 high with their title
        # bar and border.
        for hide, before, after in (("1", 452, 637), ("0", 637, 452)):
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
        if hide == "1":
            # The status bar right under the seek bar and the link below it.
            bar = reader.extents(reader.find(window.frame, role_=pyatspi.ROLE_STATUS_BAR))
            seek = reader.extents(window.control("Позиция", pyatspi.ROLE_SLIDER))
            frame = reader.extents(window.frame)
            self.assertEqual(bar[1] + bar[3], frame[1] + frame[3])
            self.assertLessEqual(bar[1] - (seek[1] + seek[3]), 10, (bar, seek))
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
