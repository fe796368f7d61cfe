"""Logging in as a person does where no keyring holds the password: the
password box, typed into and left with Enter."""
import os

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import DemoService, Kalvora, wait_logged_in

SECRET = "s3cret-Pa55"


class LoginTest(DesktopCase):
    def test_password_typed_into_the_password_box_logs_in_and_is_kept_in_no_file(self):
        service = self.own(DemoService(self.desktop, "--password", SECRET))
        program = self.own(Kalvora(self.desktop, service, connection={"NoPassword": "0"}))
        app = reader.application(program.pid)
        form = reader.window(app, "Пароль")
        edit = self.wait_for("the password box", lambda: reader.find(
            form, role_=pyatspi.ROLE_PASSWORD_TEXT, name_="Пароль"))
        self.assertEqual(service.requests("/?act=login"), [])
        x, y = reader.centre(edit)
        self.input.click(x, y)
        self.wait_for("the password box's keyboard focus", lambda: reader.is_focused(edit))
        self.input.type(SECRET)
        # The box shows no text of what it holds, only how long it is.
        self.wait_for("every letter typed",
                      lambda: edit.queryText().characterCount == len(SECRET))
        self.assertEqual(reader.text_of(edit), "")
        self.input.key("Return")

        wait_logged_in(service)
        logins = [r["path"] for r in service.requests("/?act=login")]
        self.assertEqual(len(logins), 1, logins)
        self.assertTrue(logins[0].endswith("&pass=" + SECRET), logins[0])
        window = MainWindow(program, self.input)
        window.wait_ready()
        self.wait_for("the password box to close", lambda: not reader.is_showing(form))

        # Nothing the program wrote holds it: its files, its log, its output.
        window.close()
        self.assertEqual(program.ended(timeout=30), 0)
        written = [os.path.join(folder, name) for folder, _, names in os.walk(program.root)
                   for name in names] + [program.child.log_path]
        self.assertIn(program.file("settings"), written)
        for path in written:
            with open(path, "rb") as file:
                self.assertNotIn(SECRET.encode(), file.read(), path)
