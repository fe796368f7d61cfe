"""Searching as a person does: typing into the search box on the display
and pressing Enter, or taking a suggestion from the history; and the error
a broken page ends a search with, as the screen shows it."""
import re
import urllib.parse

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import GRID_LINE, STATUS_FRAME, MainWindow
from harness.program import DemoService, Kalvora, wait_logged_in

SIZE = re.compile(r"(\d+\.\d\d) MB")
BITRATE = re.compile(r"(\d+) Kb/s")
FILE_NAME = re.compile(r"/audio/\d+_(\d+)k_\d+s_t\d+\.mp3$")


def first_page(query):
    return "/gsearch.php?section=audio&q=" + urllib.parse.quote(query.encode("cp1251"), safe="")


class SearchTest(DesktopCase):
    def start(self, **program_options):
        self.service = self.own(DemoService(self.desktop))
        self.program = self.own(Kalvora(self.desktop, self.service, **program_options))
        self.window = MainWindow(self.program, self.input)
        wait_logged_in(self.service)
        self.window.wait_ready()

    def test_cyrillic_text_and_enter(self):
        self.search_kino_with("Return")

    def test_cyrillic_text_and_keypad_enter(self):
        self.search_kino_with("KP_Enter")

    def search_kino_with(self, key):
        self.start()
        self.window.search("Кино", key=key)
        found = self.window.found()
        self.assertEqual([r["path"] for r in self.service.requests("/gsearch.php")],
                         [first_page("Кино")])
        results = self.window.results()
        self.assertEqual(results.row_count(), found)
        # One page of 100 (the default range), less the tracks whose duration
        # an earlier row has.
        self.assertTrue(0 < found <= 100, found)
        self.assertTrue(all("кино" in name.lower() for name in results.column(0)))
        self.check_sizes_and_bitrates(results)
        self.check_grid_and_frames(results)

    def check_grid_and_frames(self, results):
        """What the screen shows: every cell edged by the grid's lines, a
        clicked row filled, and the status bar's panels framed."""
        for row, column in ((0, 0), (0, 2), (1, 3)):
            right, bottom = self.window.cell_edges(results, row, column)
            self.assertEqual(set(right), {GRID_LINE}, (row, column))
            self.assertEqual(set(bottom), {GRID_LINE}, (row, column))
        self.window.click_row(results, 1)
        self.wait_for("the clicked row selected", lambda: results.selected_rows() == [1])
        x, y, _, _ = reader.extents(results.cell(1, 1))
        fill = self.input.pixels(x + 1, y + 1, 1, 1)[0]
        self.assertNotIn(fill, (0xFFFFFF, GRID_LINE), hex(fill))
        right, bottom = self.window.cell_edges(results, 1, 1)
        self.assertEqual(set(right), {GRID_LINE})
        left, top = self.window.status_frame_pixels()
        self.assertEqual(set(left), {STATUS_FRAME})
        self.assertEqual(set(top), {STATUS_FRAME})

    def test_after_a_search_the_box_keeps_its_name_and_the_keyboard(self):
        self.start()
        self.window.search("Кино")
        self.window.found()
        # A screen reader still announces the box, not the query in it.
        box = self.window.search_box()
        self.assertEqual(reader.name(box), "Поиск")
        self.assertEqual(self.window.search_text(), "Кино")
        # The next query is typed at once, without a click into the box.
        self.window.search("Кинотеатр", click=False)
        self.wait_for("the second search's page", lambda: len(
            self.service.requests("/gsearch.php")) == 2)
        self.wait_for("the second search's rows", lambda: self.window.found()
                      == self.window.results().row_count())
        self.assertEqual([r["path"] for r in self.service.requests("/gsearch.php")],
                         [first_page("Кино"), first_page("Кинотеатр")])
        self.assertTrue(all("кинотеатр" in name.lower()
                            for name in self.window.results().column(0)))
        self.assertEqual(reader.name(self.window.search_box()), "Поиск")

    def check_sizes_and_bitrates(self, results):
        """Every row gets the size the service serves and a bitrate near the
        file's own, once the probes have run."""
        def filled():
            sizes, rates = results.column(2), results.column(3)
            return all(SIZE.fullmatch(s) and BITRATE.fullmatch(r) for s, r in zip(sizes, rates))
        self.wait_for("sizes and bitrates in every row", filled, timeout=120)
        rows = results.rows()
        rates_by_size = {}
        for path in {r["path"] for r in self.service.requests("/cs")}:
            match = FILE_NAME.search(path)
            if not match:
                continue
            size = self.service.size(path)
            rates_by_size.setdefault(f"{size / 1048576:.2f}", set()).add(int(match.group(1)))
        for name, _, size, bitrate in rows:
            shown = SIZE.fullmatch(size).group(1)
            self.assertIn(shown, rates_by_size, f"{name}: no probed file has {size}")
            rate = int(BITRATE.fullmatch(bitrate).group(1))
            self.assertTrue(any(abs(rate - r) <= r * 0.05 for r in rates_by_size[shown]),
                            f"{name}: {bitrate} is no file's rate among {rates_by_size[shown]}")

    def test_suggestion_taken_with_the_keyboard_and_enter(self):
        history = "Кинотеатр Заря\r\nКино\r\nMetallica\r\n".encode("cp1251")
        self.start(history=history)
        self.window.search("ки", key="Down")   # the list opens on the first letters
        self.input.key("Down")                 # the second suggestion: "Кино"
        self.wait_for("the suggestion in the box", lambda: self.window.search_text() == "Кино")
        self.input.key("Return")
        self.window.found()
        self.assertEqual([r["path"] for r in self.service.requests("/gsearch.php")],
                         [first_page("Кино")])

    def test_a_page_whose_error_holds_markup_is_reported_in_plain_text(self):
        # The page's first duration is markup, quoted in the error the
        # search ends with; laid out, it would show other words than the page's.
        self.start(settings={"errormessages": "0"})
        self.service.set_faults("markup-duration")
        self.window.search("Кино")
        box = reader.window(self.window.app, "Kalvora")
        self.assertTrue(reader.find(
            box, name_="'<b>3</b><img src=cover.png>' is not a valid integer value"))
        self.window.click(reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="OK"))
        self.wait_for("the message to close", lambda: not reader.is_showing(box))
        self.wait_for("the search box to take input again",
                      lambda: reader.is_enabled(self.window.search_box()))

    def test_after_a_search_that_failed_the_next_button_plays_nothing(self):
        # The page breaks after its hundred tracks: the search ends with an
        # error and no rows, and no track it read may be played.
        self.start(settings={"errormessages": "0"})
        self.service.set_faults("marker-at-end")
        self.window.search("Кино")
        box = reader.window(self.window.app, "Kalvora")
        self.window.click(reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="OK"))
        self.wait_for("the message to close", lambda: not reader.is_showing(box))
        self.assertEqual(self.window.results().row_count(), 0)
        self.window.click(self.window.control("Следующая", pyatspi.ROLE_PUSH_BUTTON))
        # A search that works comes after the click in the window's queue:
        # once its rows are there, the click has had its effect.
        self.service.set_faults()
        self.window.search("Кино")
        self.window.found()
        self.assertEqual(self.window.status_texts()[1], "")
        self.assertEqual(reader.name(self.window.play_button()), "Играть")
