"""A person's keyboard and mouse, through the X server's test extension:
the events take the same path as those of a real device."""
import time

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

from .waiting import wait_for

# Keys the tests press by name.
KEYS = {
    "Return": XK.XK_Return,
    "KP_Enter": XK.XK_KP_Enter,
    "Down": XK.XK_Down,
    "Up": XK.XK_Up,
    "Escape": XK.XK_Escape,
    "Tab": XK.XK_Tab,
    "BackSpace": XK.XK_BackSpace,
    "Shift": XK.XK_Shift_L,
    "Control": XK.XK_Control_L,
    "a": XK.XK_a,
}
BUTTONS = {"left": 1, "middle": 2, "right": 3, "back": 8, "forward": 9}


def keysym_of(ch):
    named = XK.string_to_keysym(ch)
    if named:
        return named
    code = ord(ch)
    return code if code < 0x100 else 0x01000000 | code


class Input:
    def __init__(self, display_name):
        self.d = display.Display(display_name)
        if not self.d.has_extension("XTEST"):
            raise RuntimeError("the X server has no XTEST extension")

    def close(self):
        self.d.close()

    def add_letters(self, text):
        """Gives every character of `text` that no key types yet a spare key
        of its own. Done before the program starts, so it reads one keymap
        and no key changes meaning under a keypress in flight."""
        first = self.d.display.info.min_keycode
        count = self.d.display.info.max_keycode - first + 1
        mapping = self.d.get_keyboard_mapping(first, count)
        spare = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        for ch in sorted(set(text)):
            sym = keysym_of(ch)
            if self.d.keysym_to_keycodes(sym):
                continue
            if not spare:
                raise RuntimeError("no spare key left for " + repr(ch))
            code = spare.pop(0)
            self.d.change_keyboard_mapping(code, [(sym, sym, sym, sym)])
        self.d.sync()
        wait_for("the new keys", lambda: all(self._key(ch) for ch in text), timeout=10)

    def _key(self, ch):
        sym = keysym_of(ch)
        for code, index in self.d.keysym_to_keycodes(sym):
            if index in (0, 1):
                return code, index == 1
        return None

    def _press(self, code, shift=False):
        shift_code = self.d.keysym_to_keycode(XK.XK_Shift_L)
        if shift:
            xtest.fake_input(self.d, X.KeyPress, shift_code)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        if shift:
            xtest.fake_input(self.d, X.KeyRelease, shift_code)
        self.d.sync()

    def type(self, text, pause=0.02):
        for ch in text:
            key = self._key(ch)
            if key is None:
                raise RuntimeError(f"no key types {ch!r}; add_letters first")
            self._press(*key)
            time.sleep(pause)

    def key(self, name, modifiers=()):
        mods = [self.d.keysym_to_keycode(KEYS[m]) for m in modifiers]
        for code in mods:
            xtest.fake_input(self.d, X.KeyPress, code)
        self._press(self.d.keysym_to_keycode(KEYS[name]))
        for code in reversed(mods):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def click(self, x, y, button="left", count=1):
        self.move(x, y)
        time.sleep(0.05)
        for _ in range(count):
            xtest.fake_input(self.d, X.ButtonPress, BUTTONS[button])
            xtest.fake_input(self.d, X.ButtonRelease, BUTTONS[button])
            self.d.sync()
            time.sleep(0.03)

    def double_click(self, x, y):
        self.click(x, y, count=2)

    # Windows, as a window manager would treat them.

    def windows_of(self, pid):
        """The mapped top-level windows of a process."""
        pid_atom = self.d.intern_atom("_NET_WM_PID")
        found = []
        for window in self.d.screen().root.query_tree().children:
            try:
                prop = window.get_full_property(pid_atom, X.AnyPropertyType)
                if prop and prop.value[0] == pid and \
                        window.get_attributes().map_state == X.IsViewable:
                    found.append(window)
            except Exception:  # noqa: BLE001 - a window may go while we look
                continue
        return found

    def window_title(self, window):
        name = window.get_full_property(self.d.intern_atom("_NET_WM_NAME"),
                                        self.d.intern_atom("UTF8_STRING"))
        return name.value.decode("utf-8", "replace") if name else ""

    def request_close(self, window):
        """What a window manager sends when the person clicks the close box."""
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        message = xevent.ClientMessage(
            window=window, client_type=protocols,
            data=(32, [self.d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.d.sync()

    def focus(self, window):
        """Gives a window the keyboard, as a click-to-focus window manager does."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()
