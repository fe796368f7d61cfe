"""A stand-in for the desktop panel's StatusNotifierWatcher, run as a
process of its own on the test's session bus: it owns the watcher's name,
says a host is there (so that Qt offers its tray icon as an item), and
prints one line "<pid> <bus name> <object path>" for each item registered."""
import sys

from gi.repository import Gio, GLib

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
INTERFACE = f"""
<node>
  <interface name="{NAME}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""

items = []


def pid_of(bus, name):
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)),
                          GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def on_call(bus, sender, path, interface, method, args, invocation):
    if method == "RegisterStatusNotifierItem":
        (service,) = args.unpack()
        # An item names its bus name or its object path; the other is the
        # sender's, or the usual one.
        name, item_path = (sender, service) if service.startswith("/") else \
            (service, "/StatusNotifierItem")
        items.append(name + item_path)
        print(pid_of(bus, name), name, item_path, flush=True)
        bus.emit_signal(None, PATH, NAME, "StatusNotifierItemRegistered",
                        GLib.Variant("(s)", (name + item_path,)))
    invocation.return_value(None)


def on_property(bus, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    bus.register_object(PATH, node.interfaces[0], on_call, on_property, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: print("ready", flush=True),
                                   lambda *_: loop.quit())
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
