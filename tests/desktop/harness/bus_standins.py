"""Stand-ins for the desktop's file manager (org.freedesktop.FileManager1)
and notification server (org.freedesktop.Notifications) on the test's
session bus: each call they get is one JSON line in the file named on the
command line, flushed at once. Run as a child of the test:
    python3 bus_standins.py CALLS.jsonl
It prints "ready" once both names are owned."""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Recorder:
    def __init__(self, path):
        self.out = open(path, "a", encoding="utf-8")

    def write(self, **call):
        self.out.write(json.dumps(call, ensure_ascii=False) + "\n")
        self.out.flush()


class FileManager(dbus.service.Object):
    def __init__(self, bus, recorder):
        self.name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
        super().__init__(bus, "/org/freedesktop/FileManager1")
        self.recorder = recorder

    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):  # noqa: N802 - the interface's name
        self.recorder.write(method="ShowItems", uris=[str(u) for u in uris])


class Notifications(dbus.service.Object):
    def __init__(self, bus, recorder):
        self.name = dbus.service.BusName("org.freedesktop.Notifications", bus)
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.recorder = recorder
        self.last = 0

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i",
                         out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):  # noqa: N802
        self.last += 1
        self.recorder.write(method="Notify", id=self.last, app=str(app), summary=str(summary),
                            body=str(body), actions=[str(a) for a in actions])
        return dbus.UInt32(self.last)

    @dbus.service.method("org.freedesktop.Notifications", in_signature="", out_signature="as")
    def GetCapabilities(self):  # noqa: N802
        return ["actions", "body"]


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    recorder = Recorder(sys.argv[1])
    keep = (FileManager(bus, recorder), Notifications(bus, recorder))
    print("ready", flush=True)
    GLib.MainLoop().run()
    del keep


if __name__ == "__main__":
    main()
