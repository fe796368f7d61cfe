"""What a hiccup of the service must not do: close the program, lose a
download, or lock the user out. Error reports are on, as they are by
default."""
import os
import re
import urllib.parse

import pyatspi

from harness import id3, reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import DemoService, Kalvora, finished_downloads, wait_logged_in

RUNNING = re.compile(r"(\d+)% (\d+\.\d\d) MB (\d+) Kb/s")


class HiccupTest(DesktopCase):
    def press_ok(self, box):
        x, y = reader.centre(reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="OK"))
        self.input.click(x, y)
        self.wait_for("the message to close", lambda: not reader.is_showing(box))

    def no_report_window(self, app):
        return not [w for w in reader.children(app)
                    if w is not None and reader.name(w) == "Произошла ошибка"
                    and reader.is_showing(w)]

    def test_a_search_answered_with_500_is_a_message_and_a_running_download_completes(self):
        service, program, window = self.start_and_search("n:3/dur:300,301,302/kbps:128",
                                                         settings={"hide": "0"})
        # The file trickles, so the download runs through what follows.
        service.set_faults("slow")
        results = window.results()
        window.click_row(results, 0, count=2)
        downloads = window.downloads()
        self.wait_for("a running download in the list", lambda: next(
            (m for m in (RUNNING.fullmatch(r[1]) for r in downloads.rows()) if m), None))

        service.set_faults("slow", "search-500-once")
        window.search("Кино")
        box = reader.window(window.app, "Ошибка")
        self.assertTrue(reader.find(box, pattern=r".*Сервер ответил ошибкой 500\..*"))
        self.assertTrue(self.no_report_window(window.app))
        self.press_ok(box)
        self.assertTrue(program.child.running())
        self.wait_for("the search box to take input again",
                      lambda: reader.is_enabled(window.search_box()))

        # The next search works, and so did the download all along.
        window.search("n:3/dur:60,61,62/kbps:128")
        self.assertEqual(window.found(), 3)
        files = self.wait_for("the finished file", lambda: finished_downloads(program.music),
                              timeout=120)
        self.assertEqual(len(files), 1, files)
        # The first row of the first search: 300 s long (the later search's
        # first track has the same id and another length).
        track_paths = {r["path"] for r in service.requests("/cs")
                       if "/audio/10001_" in r["path"] and "_300s_" in r["path"]}
        self.assertEqual(len(track_paths), 1, track_paths)
        # The file is the served body behind the tag the program wrote.
        with open(os.path.join(program.music, files[0]), "rb") as file:
            data = file.read()
        tag = id3.read(data)
        self.assertIsNotNone(tag)
        self.assertTrue(data[tag.size:] == service.fetch(track_paths.pop()))
        self.assertTrue(program.child.running())

    def test_a_wrong_account_email_is_put_right_in_the_connection_window(self):
        service = self.own(DemoService(self.desktop))
        program = self.own(Kalvora(self.desktop, service,
                                   connection={"AccountEmail": "dmeo@kalvora.local"}))
        app = reader.application(program.pid)
        box = reader.window(app, "Ошибка", timeout=60)
        self.assertTrue(reader.find(box, pattern="Сервер недоступен.*"))
        self.press_ok(box)

        form = reader.window(app, "Подключение")
        email = self.wait_for("the e-mail box", lambda: reader.find(
            form, role_=pyatspi.ROLE_TEXT, name_="Почта"))
        self.assertEqual(reader.text_of(email), "dmeo@kalvora.local")
        x, y = reader.centre(email)
        self.input.click(x, y)
        self.wait_for("the e-mail box's keyboard focus", lambda: reader.is_focused(email))
        self.input.key("a", modifiers=("Control",))
        self.input.type("demo@kalvora.local")
        self.wait_for("the right e-mail typed",
                      lambda: reader.text_of(email) == "demo@kalvora.local")
        x, y = reader.centre(reader.find(form, role_=pyatspi.ROLE_PUSH_BUTTON, name_="Сохранить"))
        self.input.click(x, y)

        wait_logged_in(service)
        window = MainWindow(program, self.input)
        window.wait_ready()
        logins = [urllib.parse.unquote(r["path"]) for r in service.requests("/?act=login")]
        self.assertEqual(len(logins), 2, logins)
        self.assertIn("email=dmeo@kalvora.local", logins[0])
        self.assertIn("email=demo@kalvora.local", logins[1])
        window.search("n:3/dur:60,61,62/kbps:128")
        self.assertEqual(window.found(), 3)
        window.close()
        self.assertEqual(program.ended(timeout=30), 0)
        with open(program.file("connection"), encoding="utf-8") as file:
            self.assertIn("AccountEmail=demo@kalvora.local", file.read())
