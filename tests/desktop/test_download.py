"""Downloading as a person does: a double click on a row, the download list
counting up, and the file in the music folder."""
import os
import re

from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import DemoService, Kalvora, wait_logged_in

RUNNING = re.compile(r"(\d+)% (\d+\.\d\d) MB (\d+) Kb/s")


class DownloadTest(DesktopCase):
    def test_double_click_downloads_the_file_as_served(self):
        service = self.own(DemoService(self.desktop))
        # The list shows the download list; the file trickles, so that the
        # running state lasts long enough to be read.
        program = self.own(Kalvora(self.desktop, service, settings={"hide": "0"}))
        window = MainWindow(program, self.input)
        wait_logged_in(service)
        window.wait_ready()
        window.search("n:3/dur:60,61,62/kbps:128")
        window.found()
        service.set_faults("slow")
        results = window.results()
        name = results.row(0)[0]
        window.click_row(results, 0, count=2)

        downloads = window.downloads()
        running = self.wait_for("a running download in the list", lambda: next(
            (m for m in (RUNNING.fullmatch(r[1]) for r in downloads.rows()) if m), None))
        self.assertLess(int(running.group(1)), 100)

        files = self.wait_for("the finished file", lambda: self.finished(program.music),
                              timeout=120)
        self.assertEqual(len(files), 1, files)
        self.assertIn(name.split(" - ")[0], files[0])
        # The first row is the catalogue's first track.
        track_paths = {r["path"] for r in service.requests("/cs") if "/audio/10001_" in r["path"]}
        self.assertEqual(len(track_paths), 1, track_paths)
        served = service.fetch(track_paths.pop())
        with open(os.path.join(program.music, files[0]), "rb") as file:
            self.assertEqual(file.read(), served)
        self.assertEqual(f"{len(served) / 1048576:.2f}", running.group(2))

    @staticmethod
    def finished(folder):
        names = os.listdir(folder)
        if any(n.endswith(".part") for n in names):
            return None
        return [n for n in names if n.endswith(".mp3")] or None
