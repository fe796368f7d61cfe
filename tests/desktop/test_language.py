"""The desktop's language: a Russian desktop gets Qt's own texts (the edit
menu of the search box) in Russian too; any other gets the English
catalogue, and Qt's texts in English."""
from harness.case import DesktopCase, setUpModule  # noqa: F401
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
        _, program, window = self.start(extra_env=language("en_US.UTF-8"))
        self.assertEqual(watcher.item_of(program.pid).menu_labels(),
                         ["Play", "Next", "Previous", "Hide", "Quit"])
        names = self.edit_menu(window)
        self.assertTrue(any(n.startswith("Cut") for n in names), names)
