"""Several tracks chosen at once as a person chooses them: Ctrl-clicks on
the result list, "Скачать выбранные" from its menu as a screen reader finds
it, the rows waiting and running with their bars, the finished rows staying,
and the file manager asked to show a finished file."""
import os
import re
import subprocess
from urllib.parse import unquote, urlparse

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.standins import BusStandIns

RUNNING = re.compile(r"(\d+)% (\d+\.\d\d) MB (\d+) Kb/s(?:, \d+:\d\d)?")
BAR = 0xB9E4B0


class DownloadQueueTest(DesktopCase):
    def test_three_rows_chosen_together_download_two_at_a_time(self):
        standins = self.own(BusStandIns(self.desktop))
        # About 5 s a track, two at a time: the third waits its turn.
        service, program, window = self.start_and_search(
            "n:3/dur:20,21,22/kbps:128", service_options=("--throttle", "65536"),
            settings={"hide": "0", "parallel": "2"})
        results = window.results()
        names = [results.row(r)[0] for r in range(3)]
        window.click_row(results, 0)
        window.click_row(results, 1, modifiers=("Control",))
        window.click_row(results, 2, modifiers=("Control",))
        window.click_row(results, 1, button="right")
        items = window.menu()
        self.assertEqual(sorted(n for n in items if n), ["Скачать выбранные"])
        window.click(items["Скачать выбранные"])
        self.wait_for("the menu to close", window.no_menu)

        downloads = window.downloads()
        self.wait_for("three rows", lambda: downloads.row_count() == 3)
        self.assertEqual(sorted(r[0] for r in downloads.rows()), sorted(names))
        self.wait_for("one row waiting", lambda: [r[1] for r in downloads.rows()].count(
            "В очереди") == 1)
        # Nothing plays: the right press on the chosen rows opened the menu.
        self.assertEqual(reader.name(window.play_button()), "Играть")

        # A running row's bar, as the screen shows it behind its text: it
        # reaches as far as the text's percentage, read before and after.
        row = self.wait_for("a row past a fifth", lambda: next(
            (i for i, r in enumerate(downloads.rows())
             if RUNNING.fullmatch(r[1]) and 20 <= int(RUNNING.fullmatch(r[1]).group(1)) <= 70),
            None))
        x, y, w, h = reader.extents(downloads.cell(row, 1))
        before = self.percent(downloads.row(row)[1])
        top = self.input.pixels(x, y + 3, w, 1)
        after = self.percent(downloads.row(row)[1])
        shots = os.environ.get("KALVORA_DESKTOP_SHOTS", self.desktop.logs)
        os.makedirs(shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(shots, "download-bars.png")],
                       env=self.desktop.env, check=True)
        reach = max((i for i, p in enumerate(top) if p == BAR), default=-1) + 1
        self.assertGreater(reach, 0, "no bar in the cell")
        self.assertGreaterEqual(reach / w, before / 100 - 0.05, (reach, w, before, after))
        self.assertLessEqual(reach / w, after / 100 + 0.05, (reach, w, before, after))

        self.wait_for("three finished rows", lambda: all(
            r[1].startswith("Готово: ") for r in downloads.rows()), timeout=120)
        for n in names:
            self.assertTrue(os.path.exists(os.path.join(program.music, self.file_of(n))), n)
        # At most two transfers at once in the service's log.
        transfers = [r.get("transfers", 0) for r in service.requests("/cs")]
        self.assertEqual(max(transfers), 2)

        window.click_row(downloads, 0, button="right")
        items = window.menu()
        self.assertEqual(sorted(n for n in items if n),
                         sorted(["Открыть", "Показать в папке", "Убрать из списка",
                                 "Убрать завершённые"]))
        window.click(items["Показать в папке"])
        shown = self.wait_for("the file manager asked", lambda: standins.calls("ShowItems"))
        path = unquote(urlparse(shown[0]["uris"][0]).path)
        self.assertEqual(os.path.dirname(path), program.music)
        self.assertTrue(os.path.exists(path), path)

    @staticmethod
    def percent(text):
        match = RUNNING.fullmatch(text)
        return int(match.group(1)) if match else 100

    @staticmethod
    def file_of(name):
        return "".join(c for c in name if c not in ':"?\\/*<|>') + ".mp3"
