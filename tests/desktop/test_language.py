"""The desktop's language: a Russian desktop gets Qt's own texts (the edit
menu of the search box) in Russian too; any other gets the English
catalogue, and Qt's texts in English."""
import re

import pyatspi

from harness import reader
from harness.case import DesktopCase, setUpModule  # noqa: F401
from harness.main_window import ENGLISH
from harness.tray import NotifierWatcher


def language(lang):
    """What a desktop in `lang` sets; the variables that would outrank
    LANG are left unset."""
    return {"LANG": lang, "LANGUAGE": "", "LC_ALL": "", "LC_MESSAGES": ""}


class LanguageTest(DesktopCase):
    def edit_menu(self, window):
        """The names of the search box's edit menu, opened with a right click."""
        window.click(window.search_edit(), button="right")
        items = window.menu()
        self.input.key("Escape")
        self.wait_for("the menu closed", window.no_menu)
        return set(items)

    def test_a_russian_desktop_gets_qts_texts_in_russian(self):
        for lang in ("ru_RU.UTF-8", "C.UTF-8"):
            with self.subTest(lang=lang):
                _, program, window = self.start(extra_env=language(lang))
                names = self.edit_menu(window)
                self.assertTrue(any(n.startswith("Вырезать") for n in names), names)
                self.assertTrue(any(n.startswith("Копировать") for n in names), names)
                program.stop()

    def test_an_english_desktop_gets_the_english_catalogue(self):
        watcher = NotifierWatcher(self.desktop)
        self.addCleanup(watcher.stop)
        _, program, window = self.start(names=ENGLISH, extra_env=language("en_US.UTF-8"))
        self.assertEqual(watcher.item_of(program.pid).menu_labels(),
                         ["Play", "Next", "Previous", "Hide", "Quit"])
        names = self.edit_menu(window)
        self.assertTrue(any(n.startswith("Cut") for n in names), names)


CYRILLIC = re.compile("[\u0400-\u04FF]")


def cyrillic_texts(root, skip=()):
    """Every name, description and text under `root` that holds Cyrillic,
    lists' cells left out (the track names are the service's)."""
    found = []
    for node in reader.walk(root):
        if any(node == s for s in skip):
            continue
        texts = [reader.name(node), node.description or ""]
        try:
            texts.append(reader.text_of(node))
        except Exception:  # noqa: BLE001 - not every object has text
            pass
        found += [t for t in texts if CYRILLIC.search(t)]
    return found


class EnglishTest(DesktopCase):
    def test_no_window_speaks_russian_on_an_english_desktop(self):
        _, program, window = self.start(names=ENGLISH, extra_env=language("en_US.UTF-8"),
                                        settings={"hide": "0"})
        window.search("n:3/dur:200,215,230")
        self.wait_for("the rows found", lambda: window.results().row_count() == 3)
        window.click_row(window.results(), 0, button="right")
        skip = [window.results().acc, window.downloads().acc]
        self.wait_for("the playing track", lambda: reader.name(window.play_button()) == "Pause")
        seen = [t for t in cyrillic_texts(window.frame, skip)
                if t not in window.results().column(0)]
        self.assertEqual(seen, [])

        window.click(window.control("Settings"))
        settings = reader.window(window.app, "Settings")
        self.assertEqual(cyrillic_texts(settings), [])
        window.click(reader.find(settings, role_=pyatspi.ROLE_PUSH_BUTTON, name_="Connection..."))
        connection = reader.window(window.app, "Connection")
        self.assertEqual(cyrillic_texts(connection), [])
        self.input.key("Escape")
        self.wait_for("the connection window closed", lambda: not reader.is_showing(connection))
        self.input.key("Escape")
        self.wait_for("the settings window closed", lambda: not reader.is_showing(settings))

        window.click(window.control("About..."))
        about = reader.window(window.app, "About")
        self.assertEqual(cyrillic_texts(about), [])
        self.input.key("Escape")
        self.wait_for("the about window closed", lambda: not reader.is_showing(about))

        # A service word's message box, and the error report window.
        window.search("kalvora:default")
        done = reader.window(window.app, "Done")
        self.assertEqual(cyrillic_texts(done), [])
        self.input.key("Return")
        self.wait_for("the message box closed", lambda: not reader.is_showing(done))
        window.search("kalvora:forceerror")
        report = reader.window(window.app, "An error occurred")
        self.assertEqual(cyrillic_texts(report), [])

    def test_a_failed_download_says_why_in_english(self):
        service, _, window = self.start(names=ENGLISH, extra_env=language("en_US.UTF-8"),
                                        settings={"hide": "0"})
        window.search("n:3/dur:60,61,62/kbps:128")
        self.wait_for("the rows found", lambda: window.results().row_count() == 3)
        service.set_faults("drop-mid-body")
        window.click_row(window.results(), 0, count=2)
        downloads = window.downloads()
        status = self.wait_for("the failed row", lambda: next(
            (r[1] for r in downloads.rows() if r[1].startswith("Error: ")), None), timeout=60)
        self.assertEqual(status, "Error: connection broken off")
