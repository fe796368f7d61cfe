"""Kalvora's windows as a person finds their controls: by what a screen
reader announces, and where they are on the screen."""
import re

import pyatspi
from Xlib import X

from . import reader
from .waiting import wait_for

MAIN_TITLE = r"Kalvora .*"
TIME_LABEL = r"\d+:\d\d\\\d+:\d\d"
# The spectrum picture's colours (0xRRGGBB).
SPECTRUM_BACKGROUND = 0xCDF0F7
SPECTRUM_CAP = 0x000000
# The lists' grid lines and the status bar's item frames.
GRID_LINE = 0xD0D0D0
STATUS_FRAME = 0xA8A8A8


# What a screen reader announces, in the program's two languages.
RUSSIAN = {"search": "Поиск", "results": "Результаты", "downloads": "Загрузки",
           "found": r"Найдено: (\d+)", "play": ("Играть", "Пауза"), "seek": "Позиция"}
ENGLISH = {"search": "Search", "results": "Results", "downloads": "Downloads",
           "found": r"Found: (\d+)", "play": ("Play", "Pause"), "seek": "Position"}


class MainWindow:
    def __init__(self, program, input_, timeout=60, names=RUSSIAN):
        self.names = names
        self.program = program
        self.input = input_
        self.app = reader.application(program.pid, timeout=timeout)
        self.frame = reader.window(self.app, MAIN_TITLE, timeout=timeout)

    # Finding controls.

    def control(self, name, role=None):
        return wait_for(f"the control {name!r}",
                        lambda: reader.find(self.frame, role_=role, name_=name))

    def search_box(self):
        # Looked up afresh each time: the box is announced by its name
        # whatever it holds.
        return self.control(self.names["search"], pyatspi.ROLE_COMBO_BOX)

    def search_edit(self):
        """The text field inside the search box, where the typing goes."""
        return reader.find(self.search_box(), role_=pyatspi.ROLE_TEXT)

    def search_text(self):
        return reader.text_of(self.search_edit())

    def results(self):
        return reader.Table(self.control(self.names["results"]))

    def downloads(self):
        return reader.Table(self.control(self.names["downloads"], None))

    def status_texts(self):
        bar = reader.find(self.frame, role_=pyatspi.ROLE_STATUS_BAR)
        return [reader.name(label) for label in reader.find_all(bar, role_=pyatspi.ROLE_LABEL)]

    def time_text(self):
        return reader.name(reader.find(self.frame, role_=pyatspi.ROLE_LABEL, pattern=TIME_LABEL))

    def play_button(self):
        return wait_for("the play button", lambda: next(
            (b for b in reader.find_all(self.frame, role_=pyatspi.ROLE_PUSH_BUTTON)
             if reader.name(b) in self.names["play"]), None))

    def height(self):
        return reader.extents(self.frame)[3]

    def spectrum_bar_pixels(self):
        """How many pixels of the spectrum's picture are bars: neither its
        light background nor the black of the caps. The picture (174 x 54)
        stands 4 px right of the play button's left edge and ends 8 px above
        it, as the main window lays them out."""
        x, y, _, _ = reader.extents(self.play_button())
        shown = self.input.pixels(x + 4, y - 62, 174, 54)
        return sum(1 for p in shown if p not in (SPECTRUM_BACKGROUND, SPECTRUM_CAP))

    def seek_bar_pixels(self):
        """The seek bar's picture as the screen shows it."""
        x, y, w, h = reader.extents(self.control(self.names["seek"], pyatspi.ROLE_SLIDER))
        return self.input.pixels(x, y, w, h)

    def cell_edges(self, table, row, column):
        """The pixels of a list cell's right column and bottom row, as the
        screen shows them."""
        x, y, w, h = reader.extents(table.cell(row, column))
        return self.input.pixels(x + w - 1, y, 1, h), self.input.pixels(x, y + h - 1, w, 1)

    def status_frame_pixels(self):
        """The pixels beside the first status panel, left and above, where the
        bar frames it."""
        bar = reader.find(self.frame, role_=pyatspi.ROLE_STATUS_BAR)
        panel = reader.find_all(bar, role_=pyatspi.ROLE_LABEL)[0]
        x, y, w, h = reader.extents(panel)
        return self.input.pixels(x - 2, y, 1, h), self.input.pixels(x, y - 1, w, 1)

    def icon_sizes(self):
        """The sizes of the pictures the window system holds as the main
        window's icon (_NET_WM_ICON: width, height, then the pixels, for
        each size), which a panel or a window switcher shows."""
        d = self.input.d
        pid_atom = d.intern_atom("_NET_WM_PID")
        icon_atom = d.intern_atom("_NET_WM_ICON")
        sizes = []
        for child in d.screen().root.query_tree().children:
            pid = child.get_full_property(pid_atom, X.AnyPropertyType)
            if not pid or pid.value[0] != self.program.pid:
                continue
            icon = child.get_full_property(icon_atom, X.AnyPropertyType)
            values = list(icon.value) if icon else []
            while len(values) >= 2 and values[0] * values[1] <= len(values) - 2:
                width, height = values[0], values[1]
                if any(values[2:2 + width * height]):
                    sizes.append((width, height))
                values = values[2 + width * height:]
        return sizes

    # What a person does.

    def click(self, acc, button="left", count=1, modifiers=()):
        x, y = reader.centre(acc)
        self.input.click(x, y, button=button, count=count, modifiers=modifiers)

    def click_row(self, table, row, button="left", count=1, modifiers=()):
        self.click(table.cell(row, 0), button=button, count=count, modifiers=modifiers)

    def take_keyboard(self):
        """Gives the main window the keyboard, as a window manager does with
        a window that comes up."""
        windows = wait_for("the main window on the display",
                           lambda: [w for w in self.input.windows_of(self.program.pid)
                                    if re.fullmatch(MAIN_TITLE, self.input.window_title(w))])
        self.input.focus(windows[0])

    def wait_ready(self, timeout=60):
        """Until the start-up steps are done: the search box takes input, and
        on an X display the window is mapped (a window manager maps it a
        moment after the program has shown it; a click before then lands on
        the desktop)."""
        wait_for("a search box that takes input",
                 lambda: reader.is_enabled(self.search_box()), timeout=timeout)
        if self.input is not None:
            wait_for("the main window on the display",
                     lambda: self.input.windows_of(self.program.pid), timeout=timeout)

    def search(self, text, key="Return", click=True):
        """Clicks into the search box (unless the keyboard is there already:
        `click` False), types `text` over what it holds and presses `key`."""
        edit = self.search_edit()
        if click:
            self.click(edit)
        wait_for("the search box's keyboard focus", lambda: reader.is_focused(edit))
        self.input.key("a", modifiers=("Control",))
        self.input.key("BackSpace")
        wait_for("an empty search box", lambda: reader.text_of(edit) == "")
        self.input.type(text)
        # The box may complete the text from the history.
        wait_for(f"{text!r} in the search box",
                 lambda: reader.text_of(edit).lower().startswith(text.lower()))
        self.input.key(key)

    # What a screen reader's user does, through the accessibility bus alone
    # (where no client may type or click for another, as under Wayland).

    @staticmethod
    def press(acc):
        """The control's press action, as a screen reader's "activate"."""
        action = acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)

    def search_by_reader(self, text):
        """Puts `text` into the search box through its editable text and
        presses the search button."""
        edit = self.search_edit()
        edit.queryEditableText().setTextContents(text)
        wait_for(f"{text!r} in the search box", lambda: reader.text_of(edit) == text)
        self.press(self.control("Найти", pyatspi.ROLE_PUSH_BUTTON))

    def select_by_reader(self, table, row):
        """Makes `row` the list's one selected row through its selection."""
        cells = table.acc.queryTable()
        for selected in table.selected_rows():
            cells.removeRowSelection(selected)
        cells.addRowSelection(row)
        wait_for(f"row {row} selected", lambda: table.selected_rows() == [row])

    def found(self, timeout=60):
        """The number in "Найдено: N" once the status bar shows it."""
        def look():
            for text in self.status_texts():
                match = re.fullmatch(self.names["found"], text)
                if match:
                    return int(match.group(1))
            return None
        return wait_for("\"Найдено: N\" in the status bar", look, timeout=timeout)

    def menu(self, timeout=30):
        """The items of the popup menu on the screen, by name."""
        def look():
            menu = reader.popup_menu()
            if menu is None:
                return None
            return {reader.name(item): item
                    for item in reader.find_all(menu, role_=pyatspi.ROLE_MENU_ITEM)} or None
        return wait_for("a popup menu on the screen", look, timeout=timeout)

    @staticmethod
    def no_menu():
        return reader.popup_menu() is None

    def close(self):
        """Closes the main window as the window manager's close box does."""
        windows = wait_for("the main window on the display",
                           lambda: [w for w in self.input.windows_of(self.program.pid)
                                    if re.fullmatch(MAIN_TITLE, self.input.window_title(w))])
        for window in windows:
            self.input.request_close(window)
