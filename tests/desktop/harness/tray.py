"""The desktop's side of the tray: the watcher stand-in, the items it has
seen, and what a panel does with an item (its click, its tooltip, its menu
over com.canonical.dbusmenu)."""
import os
import sys

from gi.repository import Gio, GLib

from .processes import Child
from .waiting import wait_for

_ITEM = "org.kde.StatusNotifierItem"
_MENU = "com.canonical.dbusmenu"


class NotifierWatcher:
    """The watcher stand-in on the desktop's session bus; ends with it."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.child = Child("notifier-watcher",
                           [sys.executable, "-m", "harness.notifier_watcher"],
                           dict(desktop.env, PYTHONPATH=os.path.dirname(os.path.dirname(
                               os.path.abspath(__file__)))),
                           desktop.logs, stdout_pipe=True)
        desktop.children.append(self.child)
        line = self.child.process.stdout.readline().decode().strip()
        if line != "ready":
            raise RuntimeError(f"the watcher did not start ({line!r}):\n" + self.child.log_tail())
        os.set_blocking(self.child.process.stdout.fileno(), False)
        self._seen = []
        self._partial = b""

    def items(self):
        """(pid, bus name, path) of every item registered so far."""
        chunk = self.child.process.stdout.read() or b""
        lines = (self._partial + chunk).split(b"\n")
        self._partial = lines.pop()
        for line in lines:
            pid, name, path = line.decode().split()
            self._seen.append((int(pid), name, path))
        return list(self._seen)

    def item_of(self, pid, timeout=60):
        """The item the process `pid` registered, once it has."""
        found = wait_for(f"a tray item of process {pid}",
                         lambda: [TrayItem(n, p) for q, n, p in self.items() if q == pid],
                         timeout=timeout)
        return found[-1]

    def stop(self):
        self.child.stop()


class TrayItem:
    def __init__(self, name, path):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.name = name
        self.path = path

    def _call(self, path, interface, method, args, reply):
        return self.bus.call_sync(self.name, path, interface, method, args,
                                  GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def _property(self, name):
        return self._call(self.path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (_ITEM, name)), "(v)")[0]

    def activate(self):
        """What a panel does when the icon is clicked."""
        self._call(self.path, _ITEM, "Activate", GLib.Variant("(ii)", (0, 0)), None)

    def tooltip(self):
        """The tooltip's title and text."""
        _, _, title, text = self._property("ToolTip")
        return title, text

    def _menu_items(self):
        menu = self._property("Menu")
        _, layout = self._call(menu, _MENU, "GetLayout",
                               GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        found = []
        for child in layout[2]:
            item_id, properties, _ = child
            if properties.get("type") != "separator":
                found.append((item_id, properties.get("label", "")))
        return menu, found

    def menu_labels(self):
        return [label for _, label in self._menu_items()[1]]

    def click_menu(self, label):
        """A click on the menu item called `label`, as the panel sends it."""
        menu, items = self._menu_items()
        item_id = next(i for i, text in items if text == label)
        self._call(menu, _MENU, "Event",
                   GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("s", ""), 0)), None)
