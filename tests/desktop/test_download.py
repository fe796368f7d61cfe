"""Downloading as a person does: a double click on a row, the download list
counting up, and the file in the music folder; the download row's menu
stopping, retrying and deleting; closing the window while one runs."""
import os
import re

import pyatspi

from harness import id3, reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.program import finished_downloads

RUNNING = re.compile(r"(\d+)% (\d+\.\d\d) MB (\d+) Kb/s(?:, \d+:\d\d)?")


class DownloadTest(DesktopCase):
    def assert_tagged_as_served(self, path, name, served):
        """The file holds a tag naming the row's artist and title, in
        ID3v2.3 with UTF-16 text, and behind it the bytes served."""
        with open(path, "rb") as file:
            data = file.read()
        tag = id3.read(data)
        self.assertIsNotNone(tag, path)
        self.assertEqual(tag.version, 3)
        artist, title = name.split(" - ", 1)
        self.assertEqual((tag.texts.get("TPE1"), tag.texts.get("TIT2")), (artist, title))
        self.assertEqual((tag.encodings["TPE1"], tag.encodings["TIT2"]), (1, 1))
        self.assertEqual(data[tag.size:], served)

    def test_double_click_downloads_the_file_as_served(self):
        # The list shows the download list; the file trickles, so that the
        # running state lasts long enough to be read.
        service, program, window = self.start_and_search("n:3/dur:60,61,62/kbps:128",
                                                         settings={"hide": "0"})
        service.set_faults("slow")
        results = window.results()
        name = results.row(0)[0]
        window.click_row(results, 0, count=2)

        downloads = window.downloads()
        running = self.wait_for("a running download in the list", lambda: next(
            (m for m in (RUNNING.fullmatch(r[1]) for r in downloads.rows()) if m), None))
        self.assertLess(int(running.group(1)), 100)

        files = self.wait_for("the finished file", lambda: finished_downloads(program.music),
                              timeout=120)
        self.assertEqual(len(files), 1, files)
        self.assertIn(name.split(" - ")[0], files[0])
        # The first row is the catalogue's first track.
        track_paths = {r["path"] for r in service.requests("/cs") if "/audio/10001_" in r["path"]}
        self.assertEqual(len(track_paths), 1, track_paths)
        served = service.fetch(track_paths.pop())
        self.assert_tagged_as_served(os.path.join(program.music, files[0]), name, served)
        self.assertEqual(f"{len(served) / 1048576:.2f}", running.group(2))

    def test_a_name_with_an_ampersand_reads_so_in_the_row_and_the_tag(self):
        # The page writes the artist "Rock &amp; Roll Union".
        service, program, window = self.start_and_search("Rock & Roll Union",
                                                         settings={"hide": "0"})
        results = window.results()
        name = results.row(0)[0]
        self.assertTrue(name.startswith("Rock & Roll Union - "), name)
        window.click_row(results, 0, count=2)
        files = self.wait_for("the finished file", lambda: finished_downloads(program.music),
                              timeout=120)
        self.assertEqual(files, [name + ".mp3"])
        # The size probers ask for every row's file too, under a name of their own.
        track_paths = {r["path"] for r in service.requests("/cs")
                       if r["headers"].get("user-agent") != "GetUrlSize"}
        self.assertEqual(len(track_paths), 1, track_paths)
        self.assert_tagged_as_served(os.path.join(program.music, files[0]), name,
                                     service.fetch(track_paths.pop()))

    def test_row_menu_stops_retries_and_deletes_downloads(self):
        service, program, window = self.start_and_search("n:3/dur:60,61,62/kbps:128",
                                                         settings={"hide": "0"})
        results = window.results()
        downloads = window.downloads()

        # A download held at its start by a crawling server stops from its
        # row's menu: the row goes and nothing is left in the music folder.
        service.set_faults("trickle")
        window.click_row(results, 0, count=2)
        self.wait_for("the download's row", lambda: downloads.row_count() == 1)
        self.choose(window, downloads, ["Пауза", "Остановить"], "Остановить")
        self.wait_for("the stopped download's row to go", lambda: downloads.row_count() == 0)
        self.wait_for("an empty music folder", lambda: os.listdir(program.music) == [])

        # A download cut off shows its failure; "Повторить" goes on with it
        # in the same row until the file is whole.
        service.set_faults("drop-mid-body")
        window.click_row(results, 1, count=2)
        failed = self.wait_for("the failed row", lambda: self.failed_row(downloads))
        service.set_faults()
        self.choose(window, downloads, ["Повторить", "Удалить"], "Повторить")
        self.wait_for("the retried download's row done", lambda: downloads.rows()[0][1].startswith(
            "Готово: "), timeout=120)
        files = self.wait_for("the retried file", lambda: finished_downloads(program.music))
        self.assertEqual(len(files), 1, files)
        self.assertIn(failed[0].split(" - ")[0], files[0])
        track_paths = {r["path"] for r in service.requests("/cs") if "/audio/10002_" in r["path"]}
        self.assertEqual(len(track_paths), 1, track_paths)
        self.assert_tagged_as_served(os.path.join(program.music, files[0]), failed[0],
                                     service.fetch(track_paths.pop()))

        # The finished row stays until it is taken out of the list.
        self.choose(window, downloads, ["Открыть", "Показать в папке", "Убрать из списка",
                                        "Убрать завершённые"], "Убрать завершённые")
        self.wait_for("the finished row to go", lambda: downloads.row_count() == 0)

        # "Удалить" takes a failed row away with what it left on disk.
        service.set_faults("drop-mid-body")
        window.click_row(results, 2, count=2)
        self.wait_for("the second failed row", lambda: self.failed_row(downloads))
        self.assertNotEqual(sorted(os.listdir(program.music)), files)
        self.choose(window, downloads, ["Повторить", "Удалить"], "Удалить")
        self.wait_for("the deleted row to go", lambda: downloads.row_count() == 0)
        self.wait_for("only the finished file left",
                      lambda: sorted(os.listdir(program.music)) == files)

    def test_closing_with_a_download_running_asks_and_keeps_its_part(self):
        service, program, window = self.start_and_search("n:3/dur:60,61,62/kbps:128",
                                                         settings={"hide": "0"})
        service.set_faults("slow")
        window.click_row(window.results(), 0, count=2)
        downloads = window.downloads()
        self.wait_for("a running download", lambda: any(
            RUNNING.fullmatch(r[1]) for r in downloads.rows()))

        window.close()
        box = reader.window(window.app, "Вопрос")
        self.assertTrue(reader.find(box, name_="Идут загрузки: 1. Закрыть программу?"))
        window.click(reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="Нет"))
        self.wait_for("the question to close", lambda: not reader.is_showing(box))
        self.assertIsNone(program.ended(timeout=1))
        self.assertTrue(any(RUNNING.fullmatch(r[1]) for r in downloads.rows()))

        window.close()
        box = reader.window(window.app, "Вопрос")
        window.click(reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="Да"))
        self.assertEqual(program.ended(timeout=30), 0)
        # What arrived waits beside its note for the next download of the track.
        names = os.listdir(program.music)
        self.assertEqual(len([n for n in names if n.endswith(".mp3.part")]), 1, names)
        self.assertEqual(len([n for n in names if n.endswith(".mp3.info")]), 1, names)
        self.assertEqual([n for n in names if n.endswith(".mp3")], [], names)

    def choose(self, window, downloads, offered, item):
        """Right-clicks the download list's only row and clicks `item` in
        its menu, which offers exactly `offered`."""
        window.click_row(downloads, 0, button="right")
        items = window.menu()
        self.assertEqual(sorted(n for n in items if n), sorted(offered))
        window.click(items[item])
        self.wait_for("the menu to close", window.no_menu)

    @staticmethod
    def failed_row(downloads):
        rows = downloads.rows()
        return rows[0] if len(rows) == 1 and rows[0][1].startswith("Ошибка") else None
