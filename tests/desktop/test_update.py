"""The self-update as a package install meets it: a program file on a
read-only place, and an offered, validly signed update."""
import base64
import os
import subprocess

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import MainWindow
from harness.program import PROGRAM, DemoService, Kalvora, wait_logged_in


def maker_key(folder):
    """An Ed25519 signing key in PEM, and its public key as the connection
    file holds it (base64 of the DER SubjectPublicKeyInfo)."""
    pem = os.path.join(folder, "maker.pem")
    subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", pem], check=True,
                   capture_output=True)
    der = subprocess.run(["openssl", "pkey", "-in", pem, "-pubout", "-outform", "DER"],
                         check=True, capture_output=True).stdout
    return pem, base64.b64encode(der).decode()


def read_only_launcher(folder):
    """Runs the program with `folder` read-only: a bind mount in a mount
    namespace of the program's own, which root needs, since no permission
    stops root."""
    script = 'mount --bind -o ro "$1" "$1" && exec "$2"'
    return ["unshare", "-m", "/bin/sh", "-c", script, "sh", folder]


class UpdateTest(DesktopCase):
    def test_an_update_the_program_cannot_install_is_told_once_and_not_downloaded(self):
        if os.geteuid() != 0:
            self.skipTest("the read-only bind mount needs root")
        folder = self.desktop.root
        pem, public = maker_key(folder)
        offered = os.path.join(folder, "offered")
        with open(offered, "wb") as file:
            file.write(b"#!/bin/sh\n# new build\n" + os.urandom(100000))
        service = self.own(DemoService(self.desktop, "--program", offered, "--sign-key", pem,
                                       "--version-name", "2.1"))
        program_folder = os.path.dirname(os.path.realpath(PROGRAM))
        program = self.own(Kalvora(self.desktop, service, settings={"update": "1"},
                                   connection={"UpdateKey": public},
                                   launcher=read_only_launcher(program_folder)))
        app = reader.application(program.pid)
        box = reader.window(app, "Внимание", timeout=60)
        text = reader.find(box, pattern="Вышла новая версия программы: 2.1.*")
        self.assertIsNotNone(text)
        told = reader.name(text)
        self.assertIn(f"папка «{program_folder}» доступна только для чтения", told)
        self.assertIn("из пакета вашей системы или на сайте программы: " + service.url(""), told)
        ok = reader.find(box, role_=pyatspi.ROLE_PUSH_BUTTON, name_="OK")
        x, y = reader.centre(ok)
        self.input.click(x, y)

        # The program goes on: logged in, and a search works.
        window = MainWindow(program, self.input)
        wait_logged_in(service)
        window.wait_ready()
        self.assertTrue(program.child.running())
        window.search("Кино")
        self.assertGreater(window.found(), 0)
        self.assertEqual(service.requests("/files/"), [])
        self.assertEqual(len(service.requests("/version_2")), 1)
        self.assertEqual([w for w in reader.children(app)
                          if w is not None and reader.name(w) == "Внимание"
                          and reader.is_showing(w)], [])
        window.close()
        self.assertEqual(program.ended(timeout=30), 0)
