"""A person who uses no mouse at all: every step a key on the display, the
program read back through the accessibility bus and the sound server."""
import os

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.sound import SILENCE, SOUND, Recorder
from test_play import seconds


def value(slider):
    return slider.queryValue().currentValue


class KeyboardTest(DesktopCase):
    def test_search_play_pause_next_and_download_without_a_mouse(self):
        _, program, window = self.start()
        sound = Recorder(self.desktop)
        self.addCleanup(sound.stop)
        window.take_keyboard()
        edit = window.search_edit()
        # At start the typing goes into the search box.
        self.wait_for("the search box focused at start", lambda: reader.is_focused(edit))

        results = window.results()
        self.input.key("Tab")
        self.input.key("Tab")
        self.wait_for("the list focused", lambda: reader.is_focused(results.acc))
        self.input.key("f", modifiers=("Control",))
        window.search("Кино", click=False)
        window.found()
        rows = results.column(0)
        self.assertGreater(len(rows), 3)

        self.input.key("Tab")
        self.input.key("Tab")
        self.wait_for("the list focused", lambda: reader.is_focused(results.acc))
        self.input.key("Down")
        self.wait_for("one row selected", lambda: len(results.selected_rows()) == 1)
        row = results.selected_rows()[0]
        self.input.key("Return")
        self.wait_for("its name in the status bar", lambda: rows[row] in window.status_texts())
        self.wait_for("sound at the sound server", lambda: sound.level() > SOUND)

        self.input.key("space")
        self.wait_for("silence after Space", lambda: sound.level() < SILENCE)
        self.assertEqual(reader.name(window.play_button()), "Играть")
        self.input.key("space")
        self.wait_for("sound again after Space", lambda: sound.level() > SOUND)

        self.input.key("Right", modifiers=("Control",))
        self.wait_for("the next track's name in the status bar",
                      lambda: rows[row + 1] in window.status_texts())
        # Ctrl+Enter downloads the selection: the one a person sees marked.
        self.wait_for("the next track's row selected",
                      lambda: results.selected_rows() == [row + 1])

        self.input.key("Return", modifiers=("Control",))
        name = rows[row + 1]
        files = self.wait_for("the row's file in the music folder", lambda: [
            n for n in os.listdir(program.music) if n.endswith(".mp3")], timeout=120)
        self.assertIn(name.split(" - ")[-1], files[0])

    def test_every_button_takes_the_focus_in_tab_order(self):
        _, _, window = self.start_and_search("n:3/dur:200,215,230", settings={"hide": "0"})
        window.click_row(window.results(), 0, button="right")
        self.wait_for("the seek bar enabled",
                      lambda: reader.is_enabled(window.control("Позиция", pyatspi.ROLE_SLIDER)))
        self.wait_for("the pause picture", lambda: reader.name(window.play_button()) == "Пауза")
        expected = ["Поиск", "Найти", "Результаты", "Пауза", "Предыдущая", "Следующая",
                    "Без звука", "Громкость", "Позиция", "Загрузки", "Настройки",
                    "О программе...", "Папка с музыкой"]
        self.input.key("f", modifiers=("Control",))
        seen = []
        for _ in expected:
            focused = self.wait_for("a focused control", lambda: self.focused(window))
            seen.append(focused)
            self.input.key("Tab")
            self.wait_for("the focus to move on", lambda: self.focused(window) != focused)
        self.assertEqual(seen, expected)

    def test_arrows_on_the_bars_and_the_download_rows_keys(self):
        service, program, window = self.start_and_search("n:3/dur:200,215,230",
                                                         settings={"hide": "0"})
        window.take_keyboard()
        results = window.results()
        window.click_row(results, 0, button="right")
        self.wait_for("the track at 0:01 or more", lambda: seconds(window.time_text()) >= 1)
        volume = window.control("Громкость", pyatspi.ROLE_SLIDER)
        self.focus_by_tab(window, "Громкость")
        self.input.key("Left")
        self.wait_for("the volume 5 steps down", lambda: value(volume) == 95)
        self.input.key("Tab")
        before = seconds(window.time_text())
        self.input.key("Right")
        self.input.key("Right")
        self.wait_for("the track 10 s further on",
                      lambda: seconds(window.time_text()) >= before + 10)
        self.input.key("m", modifiers=("Control",))
        self.wait_for("the volume muted", lambda: value(volume) == 0)

        # A download held at its start: Menu offers its pause and stop,
        # Delete stops it.
        service.set_faults("trickle")
        self.input.key("f", modifiers=("Control",))
        self.input.key("Tab")
        self.input.key("Tab")
        self.wait_for("the list focused", lambda: reader.is_focused(results.acc))
        # The rows' menu opens from the keyboard too.
        self.input.key("F10", modifiers=("Shift",))
        self.assertEqual(sorted(window.menu()), ["Скачать выбранные"])
        self.input.key("Escape")
        self.wait_for("the menu closed", window.no_menu)
        self.input.key("Return", modifiers=("Control",))
        downloads = window.downloads()
        self.wait_for("the download's row", lambda: downloads.row_count() == 1)
        self.focus_by_tab(window, "Загрузки")
        self.input.key("Down")
        self.input.key("Menu")
        self.assertEqual(sorted(window.menu()), ["Остановить", "Пауза"])
        self.input.key("Escape")
        self.wait_for("the menu closed", window.no_menu)
        self.input.key("F10", modifiers=("Shift",))
        self.assertEqual(sorted(window.menu()), ["Остановить", "Пауза"])
        self.input.key("Escape")
        self.wait_for("the menu closed", window.no_menu)
        self.input.key("Delete")
        self.wait_for("the stopped download's row to go", lambda: downloads.row_count() == 0)
        self.wait_for("an empty music folder", lambda: os.listdir(program.music) == [])

    def focus_by_tab(self, window, name):
        """Tabs on until the control called `name` has the keyboard."""
        for _ in range(20):
            if self.focused(window) == name:
                return
            focused = self.focused(window)
            self.input.key("Tab")
            self.wait_for("the focus to move on", lambda: self.focused(window) != focused)
        self.fail(f"Tab never reached {name!r}")

    @staticmethod
    def focused(window):
        found = [reader.name(node) for node in reader.walk(window.frame)
                 if reader.is_focused(node) and reader.role(node) != pyatspi.ROLE_FRAME]
        return found[-1] if found else None
