"""Listening as a person does: a right click on a row plays the track into
the sound server, and the play button pauses and resumes it."""
import re

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.sound import SILENCE, SOUND, Recorder


def seconds(time_text):
    """The played part of "m:ss\\m:ss" in seconds."""
    minutes, secs = re.match(r"(\d+):(\d\d)", time_text).groups()
    return int(minutes) * 60 + int(secs)


class PlayTest(DesktopCase):
    def test_right_click_plays_and_the_play_button_pauses_and_resumes(self):
        _, _, window = self.start()
        sound = Recorder(self.desktop)
        self.addCleanup(sound.stop)
        self.assertLess(sound.level(), SILENCE)
        self.assertEqual(window.spectrum_bar_pixels(), 0)

        window.search("n:3/dur:200,215,230")
        window.found()
        results = window.results()
        window.click_row(results, 0, button="right")

        start = self.wait_for("the time label to advance",
                              lambda: seconds(window.time_text()) >= 2 and window.time_text())
        self.wait_for("bars on the spectrum", lambda: window.spectrum_bar_pixels() > 50)
        self.assertTrue(start.endswith("\\3:20"), start)
        self.wait_for("sound at the sound server", lambda: sound.level() > SOUND)
        play = window.play_button()
        self.wait_for("the pause picture", lambda: reader.name(play) == "Пауза")
        # The seek bar's handle moves on the screen as the track goes on.
        moving_from = window.seek_bar_pixels()
        self.wait_for("the seek bar to move on", lambda: window.seek_bar_pixels() != moving_from)

        window.click(play)
        self.wait_for("silence after the pause", lambda: sound.level() < SILENCE)
        self.wait_for("the spectrum's bars sunk", lambda: window.spectrum_bar_pixels() == 0)
        paused_at = window.time_text()
        paused_bar = window.seek_bar_pixels()
        self.assertEqual(reader.name(play), "Играть")
        # Paused stays paused: a second of recording later, still silent and
        # the time label where it stopped.
        mark = sound.recorded()
        self.wait_for("a second of recording", lambda: sound.recorded() > mark + 1)
        self.assertLess(sound.level(1.0), SILENCE)
        self.assertEqual(window.time_text(), paused_at)
        self.assertEqual(window.seek_bar_pixels(), paused_bar)

        window.click(play)
        self.wait_for("sound again after resuming", lambda: sound.level() > SOUND)
        self.wait_for("the time label to go on from where it paused",
                      lambda: seconds(window.time_text()) > seconds(paused_at))
        self.assertEqual(reader.name(play), "Пауза")

    def test_other_mouse_buttons_neither_select_nor_play(self):
        _, _, window = self.start_and_search("n:3/dur:200,215,230")
        results = window.results()
        window.click_row(results, 0)
        self.wait_for("the first row selected", lambda: results.selected_rows() == [0])
        for button in ("middle", "back", "forward"):
            window.click_row(results, 2, button=button)
        # The display hands events over in order: once a later click has
        # moved the focus, the program has had the ones before it.
        edit = window.search_edit()
        window.click(edit)
        self.wait_for("the search box focused", lambda: reader.is_focused(edit))
        self.assertEqual(results.selected_rows(), [0])
        self.assertEqual(window.time_text(), "0:00\\0:00")
        self.assertEqual(reader.name(window.play_button()), "Играть")

    def test_the_spectrum_comes_back_with_the_sound_after_a_stall(self):
        # A seek far ahead of a slow download: the sound stops until the
        # bytes are there, longer than the bars take to sink.
        service, _, window = self.start_and_search("n:2/dur:60,61/kbps:320")
        service.set_faults("slow")
        sound = Recorder(self.desktop)
        self.addCleanup(sound.stop)
        window.click_row(window.results(), 0, button="right")
        self.wait_for("sound at the sound server", lambda: sound.level() > SOUND)
        self.wait_for("bars on the spectrum", lambda: window.spectrum_bar_pixels() > 50)

        x, y, width, height = reader.extents(window.control("Позиция", pyatspi.ROLE_SLIDER))
        self.input.click(x + width * 8 // 10, y + height // 2)
        self.wait_for("silence while the download catches up", lambda: sound.level() < SILENCE)
        self.wait_for("the spectrum's bars sunk", lambda: window.spectrum_bar_pixels() == 0)
        mark = sound.recorded()
        self.wait_for("two seconds of the stall", lambda: sound.recorded() > mark + 2)
        self.assertLess(sound.level(1.5), SILENCE)

        self.wait_for("sound again once the bytes are there", lambda: sound.level() > SOUND,
                      timeout=60)
        self.wait_for("bars on the spectrum with the sound",
                      lambda: window.spectrum_bar_pixels() > 50)
        self.assertGreater(sound.level(), SOUND)
