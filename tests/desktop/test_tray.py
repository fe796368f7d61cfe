"""The tray icon as a desktop panel sees it: a StatusNotifierItem that a
watcher on the session bus is told of, clicked to hide and show the window,
its menu playing the selected track and ending the program with the usual
saves."""
import os
import re

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MAIN_TITLE
from harness.tray import NotifierWatcher

QUERY = "n:3/dur:200,215,230"


class TrayTest(DesktopCase):
    def start_with_tray(self, **options):
        # The watcher comes first: Qt looks for one when the icon is made.
        watcher = NotifierWatcher(self.desktop)
        self.addCleanup(watcher.stop)
        service, program, window = self.start(**options)
        return program, window, watcher.item_of(program.pid)

    def shown(self, program):
        """Whether the main window is mapped on the display."""
        return any(re.fullmatch(MAIN_TITLE, self.input.window_title(w))
                   for w in self.input.windows_of(program.pid))

    def test_click_hides_and_shows_the_menu_plays_and_quit_saves(self):
        program, window, item = self.start_with_tray()
        self.assertEqual(item.menu_labels(),
                         ["Играть", "Следующая", "Предыдущая", "Скрыть", "Выход"])
        self.assertTrue(self.shown(program))
        item.activate()
        self.wait_for("the window hidden", lambda: not self.shown(program))
        self.wait_for("the menu offering to show it",
                      lambda: item.menu_labels()[3] == "Показать")
        self.assertIsNone(program.ended(timeout=0.5))
        item.activate()
        self.wait_for("the window shown again", lambda: self.shown(program))
        self.wait_for("the menu offering to hide it", lambda: item.menu_labels()[3] == "Скрыть")

        window.search(QUERY)
        window.found()
        results = window.results()
        window.click_row(results, 1)
        self.wait_for("the second row selected", lambda: results.selected_rows() == [1])
        name = results.row(1)[0]
        item.click_menu("Играть")
        self.wait_for("the track's name in the status bar",
                      lambda: name in window.status_texts())
        self.wait_for("the menu offering to pause", lambda: item.menu_labels()[0] == "Пауза")
        self.wait_for("the tooltip naming the track", lambda: name in item.tooltip())
        self.assertEqual(reader.name(window.play_button()), "Пауза")

        # Gone, so that the end's save shows by bringing it back.
        os.remove(program.file("settings"))
        item.click_menu("Выход")
        self.assertEqual(program.ended(timeout=20), 0)
        self.assertEqual(program.settings()["tray"], "1")
        with open(program.file("history"), "rb") as history:
            self.assertIn(QUERY.encode(), history.read())

    def test_close_into_the_tray_when_asked(self):
        program, window, item = self.start_with_tray(settings={"closetotray": "1"})
        window.close()
        self.wait_for("the window hidden", lambda: not self.shown(program))
        self.assertIsNone(program.ended(timeout=1))
        item.activate()
        self.wait_for("the window shown again", lambda: self.shown(program))

    def test_no_item_when_the_setting_is_off(self):
        watcher = NotifierWatcher(self.desktop)
        self.addCleanup(watcher.stop)
        _, program, window = self.start(settings={"tray": "0"})
        # The media controls come up with the icon's turn; once they are on
        # the bus, an icon would have been registered too.
        window.search(QUERY)
        window.found()
        self.assertEqual([i for i in watcher.items() if i[0] == program.pid], [])
