"""The program as a screen reader sees it, through the accessibility bus."""
import re

import gi

gi.require_version("Atspi", "2.0")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

from .waiting import wait_for  # noqa: E402

# Lists can hold a thousand rows; their cells are read through the table
# interface, never by walking them.
_NOT_WALKED = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE,
               pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX, pyatspi.ROLE_MENU}


def pump():
    """Handles what the buses sent meanwhile (programs coming and going):
    this process runs no main loop that would."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def _fresh(acc):
    # The library's cache is filled from events this process sees late, if
    # at all: always ask the program.
    try:
        acc.clearCache()
    except Exception:  # noqa: BLE001 - an object may be gone already
        pass
    return acc


def name(acc):
    return _fresh(acc).name or ""


def role(acc):
    return acc.getRole()


def states(acc):
    return _fresh(acc).getState()


def is_showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def is_enabled(acc):
    return states(acc).contains(pyatspi.STATE_ENABLED)


def is_focused(acc):
    return states(acc).contains(pyatspi.STATE_FOCUSED)


def is_checked(acc):
    return states(acc).contains(pyatspi.STATE_CHECKED)


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def centre(acc):
    x, y, w, h = extents(acc)
    return x + w // 2, y + h // 2


def text_of(acc):
    """The text a control holds: its text interface where it has one (edit
    fields), else its name (labels)."""
    try:
        text = acc.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return name(acc)


def children(acc):
    acc = _fresh(acc)
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def walk(acc):
    """Every object under `acc`, parents first, not inside lists."""
    stack = [acc]
    while stack:
        node = stack.pop()
        yield node
        if node is not acc and role(node) in _NOT_WALKED:
            continue
        stack.extend(reversed([c for c in children(node) if c is not None]))


def find_all(root, role_=None, name_=None, pattern=None, showing=True):
    found = []
    for node in walk(root):
        if role_ is not None and role(node) != role_:
            continue
        if name_ is not None and name(node) != name_:
            continue
        if pattern is not None and not re.fullmatch(pattern, name(node)):
            continue
        if showing and not is_showing(node):
            continue
        found.append(node)
    return found


def find(root, role_=None, name_=None, pattern=None, showing=True):
    found = find_all(root, role_, name_, pattern, showing)
    if len(found) != 1:
        raise LookupError(f"{len(found)} objects match role={role_} name={name_!r} "
                          f"pattern={pattern!r}")
    return found[0]


# Popup menus hang under no window: a screen reader learns of one from the
# event its program sends when it shows. Those seen showing, latest last.
_popup_menus = []
_SHOWING = "object:state-changed:showing"


def _seen_showing(event):
    try:
        if event.detail1 == 1 and role(event.source) == pyatspi.ROLE_POPUP_MENU:
            _popup_menus.append(event.source)
    except Exception:  # noqa: BLE001 - a menu may be gone already
        pass


def watch_popup_menus():
    """Listens for menus showing from now on, in every program; done before
    the programs start, so that they know someone listens."""
    pyatspi.Registry.registerEventListener(_seen_showing, _SHOWING)


def popup_menu():
    """The latest popup menu that is still on the screen, or None."""
    pump()
    for menu in reversed(_popup_menus):
        try:
            if is_showing(menu):
                return menu
        except Exception:  # noqa: BLE001 - closed and gone
            continue
    return None


def application(pid, timeout=60):
    """The program's object on the accessibility bus, once it is there."""
    def look():
        pump()
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == pid:
                return app
        return None
    return wait_for(f"process {pid} on the accessibility bus", look, timeout=timeout)


def window(app, title_pattern, timeout=30):
    """A showing top-level window of the program whose title matches."""
    return wait_for(f"a window titled {title_pattern!r}", lambda: next(
        (w for w in children(app) if w is not None and re.fullmatch(title_pattern, name(w))
         and is_showing(w)), None), timeout=timeout)


class Table:
    """A list view read row by row through the table interface."""

    def __init__(self, acc):
        self.acc = acc

    def _table(self):
        return _fresh(self.acc).queryTable()

    def headers(self):
        table = self._table()
        return [name(table.getColumnHeader(c)) for c in range(table.nColumns)]

    def row_count(self):
        return self._table().nRows

    def cell(self, row, column):
        return self._table().getAccessibleAt(row, column)

    def row(self, row):
        table = self._table()
        return [name(table.getAccessibleAt(row, c)) for c in range(table.nColumns)]

    def selected_rows(self):
        table = self._table()
        return [r for r in range(table.nRows) if table.isRowSelected(r)]

    def column(self, column):
        table = self._table()
        return [name(table.getAccessibleAt(r, column)) for r in range(table.nRows)]

    def rows(self):
        table = self._table()
        return [[name(table.getAccessibleAt(r, c)) for c in range(table.nColumns)]
                for r in range(table.nRows)]
