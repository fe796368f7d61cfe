"""The program on a Wayland compositor with no X server at all, as today's
desktops run it: read, searched and played through the accessibility bus
alone (Wayland lets no client type or click for another)."""
import pyatspi

from harness import case, reader
from harness.case import DesktopCase
from harness.sound import SILENCE, SOUND, Recorder


def setUpModule():  # noqa: N802 - unittest's name
    case.setUpModule(wayland=True)


class WaylandTest(DesktopCase):
    def test_read_searched_and_played_through_the_reader(self):
        self.assertNotIn("DISPLAY", self.desktop.env)
        _, program, window = self.start()
        # Natively: Qt's Wayland client is what draws the window.
        with open(f"/proc/{program.pid}/maps") as maps:
            self.assertIn("libQt6WaylandClient", maps.read())
        sound = Recorder(self.desktop)
        self.addCleanup(sound.stop)

        self.assertEqual([reader.name(c) for c in (window.control("Найти"),
                                                    window.control("Результаты"))],
                         ["Найти", "Результаты"])
        self.assertEqual(window.status_texts()[0], "Начните поиск")

        window.search_by_reader("Кино")
        found = window.found()
        results = window.results()
        self.assertEqual(results.row_count(), found)
        self.assertTrue(all("кино" in name.lower() for name in results.column(0)))
        self.assertLess(sound.level(), SILENCE)

        window.select_by_reader(results, 1)
        play = window.play_button()
        window.press(play)
        self.wait_for("sound at the sound server", lambda: sound.level() > SOUND)
        self.wait_for("the pause picture", lambda: reader.name(play) == "Пауза")
        self.assertIn(results.row(1)[0], window.status_texts())
        self.assertEqual(reader.role(play), pyatspi.ROLE_PUSH_BUTTON)
