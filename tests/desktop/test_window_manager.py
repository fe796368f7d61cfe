"""The program under a window manager: the keyboard where a person types
first, the questions asked for downloads above the main window, and a
second start handing over to the copy that runs."""
import re
import time

from harness import reader
from harness.case import DesktopCase
from harness.case import setUpModuleWithWindowManager as setUpModule  # noqa: F401
from harness.main_window import MAIN_TITLE
from harness.program import DemoService, Kalvora


class WindowManagerTest(DesktopCase):
    def top_windows(self, pid, title):
        """The process's mapped windows whose title matches, as the display
        holds them."""
        return [w for w in self.input.windows_of(pid)
                if re.fullmatch(title, self.input.window_title(w))]

    def main_window(self, pid):
        return self.wait_for("the main window on the display",
                             lambda: (self.top_windows(pid, MAIN_TITLE) or [None])[0])

    def test_typing_at_start_and_after_a_search_lands_in_the_search_box(self):
        # No click first: the keyboard is where the program put it once the
        # window manager gave the new window the keyboard.
        _, _, window = self.start()
        window.search("n:3", click=False)
        self.assertEqual(window.found(), 3)
        window.search("n:5", click=False)
        self.wait_for("the second search's rows", lambda: window.found() == 5)

    def test_questions_for_downloads_stay_above_the_main_window(self):
        _, program, window = self.start_and_search(
            "n:3/dur:2,3,4/kbps:64", settings={"hide": "0", "open": "1"})
        results = window.results()
        # Where the rows are, before the first question comes up over them.
        rows = [reader.centre(self.wait_for(f"row {row}", lambda row=row: results.cell(row, 0)))
                for row in range(3)]
        for x, y in rows[:2]:
            self.input.click(x, y, count=2)

        def two_questions():
            found = self.top_windows(program.pid, "Вопрос")
            return found if len(found) == 2 else None
        questions = self.wait_for("a question for each download", two_questions, timeout=60)
        main = self.main_window(program.pid)
        for question in questions:
            self.assertEqual(self.input.transient_for(question), main.id)

        # A click into the main window raises it; its questions stay above.
        self.input.click(*rows[2])
        self.wait_for("the main window given the keyboard",
                      lambda: self.input.active_window() == main.id)
        time.sleep(0.5)
        for question in questions:
            self.assertTrue(self.input.is_viewable(question))
            self.assertGreater(self.input.stacking_place(question),
                               self.input.stacking_place(main))

    def test_a_second_start_brings_the_running_window_forward_and_ends(self):
        service, program, _ = self.start()
        main = self.main_window(program.pid)
        self.input.minimise(main)
        self.wait_for("the window minimised", lambda: not self.input.is_viewable(main))

        again = program.start_again()
        self.addCleanup(again.stop)
        self.assertEqual(again.wait_end(timeout=30), 0)
        self.wait_for("the running window shown again", lambda: self.input.is_viewable(main))
        self.wait_for("the running window given the keyboard",
                      lambda: self.input.active_window() == main.id)
        self.assertEqual(len(self.top_windows(program.pid, MAIN_TITLE)), 1)
        # The second start made no window and did not log in.
        self.assertEqual(self.input.windows_of(again.pid, mapped=False), [])
        self.assertEqual(len(service.requests("/?act=login")), 1)

    def test_without_a_session_bus_each_start_runs_on_its_own(self):
        service = self.own(DemoService(self.desktop))
        nowhere = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.desktop.root + "/no-bus"}
        program = self.own(Kalvora(self.desktop, service, extra_env=nowhere))
        self.main_window(program.pid)
        again = program.start_again()
        self.addCleanup(again.stop)
        self.main_window(again.pid)
        self.assertTrue(program.child.running())
