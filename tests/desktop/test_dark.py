"""The program on a desktop with a dark colour scheme, as the screen shows
it: every picture-only button's glyph stands out from its button, the link
from the window, and the spectrum is no light box."""
import re

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.palette import DARK_BASE, background, contrast, dark_desktop, luminance
from harness.sound import SOUND, Recorder
from test_play import seconds

# WCAG's least contrast for the parts of a picture a person must make out.
GLYPH_CONTRAST = 3.0
# More than the few pixels an antialiased edge could reach it with.
GLYPH_PIXELS = 12


class DarkTest(DesktopCase):
    def test_glyphs_link_and_spectrum_stay_readable(self):
        _, _, window = self.start(extra_env=dark_desktop(self.desktop.root))
        # Listened to, as a person would: the spectrum shows what is heard.
        sound = Recorder(self.desktop)
        self.addCleanup(sound.stop)
        window.search("n:3/dur:200,215,230")
        window.found()
        window.click_row(window.results(), 0, button="right")
        self.wait_for("the track playing", lambda: seconds(window.time_text()) >= 1)
        self.wait_for("sound at the sound server", lambda: sound.level() > SOUND)

        buttons = {name: window.control(name, pyatspi.ROLE_PUSH_BUTTON)
                   for name in ("Найти", "Предыдущая", "Следующая", "Без звука")}
        buttons["Пауза"] = window.play_button()
        for name, button in buttons.items():
            shown = self.input.pixels(*reader.extents(button))
            ground = background(shown)
            readable = [p for p in shown if contrast(p, ground) >= GLYPH_CONTRAST]
            self.assertGreaterEqual(len(readable), GLYPH_PIXELS,
                                    f"{name}: {len(readable)} pixels reach 3:1 on {ground:06x}")

        link = reader.find(window.frame, role_=pyatspi.ROLE_LABEL, pattern=r".*официальный сайт.*")
        shown = self.input.pixels(*reader.extents(link))
        ground = background(shown)
        self.assertGreaterEqual(max(contrast(p, ground) for p in shown), GLYPH_CONTRAST)

        # The spectrum's picture: 4 px right of the play button's left edge,
        # ending 8 px above it, 174 x 54.
        x, y, _, _ = reader.extents(buttons["Пауза"])
        spectrum = self.input.pixels(x + 4, y - 62, 174, 54)
        self.assertLessEqual(luminance(background(spectrum)), luminance(DARK_BASE))
        self.wait_for("bars on the dark spectrum", lambda: sum(
            1 for p in self.input.pixels(x + 4, y - 62, 174, 54)
            if contrast(p, DARK_BASE) >= GLYPH_CONTRAST) > 50)
        self.assertTrue(re.fullmatch(r"\d+:\d\d\\3:20", window.time_text()))
