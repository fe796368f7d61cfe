"""A person's keyboard and mouse, through the X server's test extension:
the events take the same path as those of a real device."""
import time

from Xlib import X, XK, display
from Xlib.ext import xtest
from Xlib.protocol import event as xevent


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
    "f": XK.XK_f,
    "m": XK.XK_m,
    "space": XK.XK_space,
    "Left": XK.XK_Left,
    "Right": XK.XK_Right,
    "Delete": XK.XK_Delete,
    "F3": XK.XK_F3,
    "F10": XK.XK_F10,
    "Menu": XK.XK_Menu,
}
# Vendor keys (volume, mail, browser ...) that the tests never press.
_VENDOR_KEYS = (0x1008FF00, 0x1008FFFF)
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
        self._read_keymap()

    def pixels(self, x, y, width, height):
        """What the screen shows in a rectangle, as 0xRRGGBB values row by
        row: what a person sees there, read back from the X server."""
        image = self.d.screen().root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        # 24-bit visuals come as 4 bytes a pixel, blue first.
        return [int.from_bytes(data[i:i + 3], "little") for i in range(0, len(data), 4)]

    def close(self):
        self.d.close()

    def add_letters(self, letters):
        """Gives every letter of `letters` that no key types yet a key of its
        own, the capital on the shifted level as on a real keyboard: keys with
        nothing on them first, then multimedia keys no test presses. Done
        before the program starts, so it reads one keymap and no key changes
        meaning under a keypress in flight."""
        first = self.d.display.info.min_keycode
        count = self.d.display.info.max_keycode - first + 1
        mapping = self.d.get_keyboard_mapping(first, count)
        free = [first + i for i, syms in enumerate(mapping) if not any(syms)]
        free += [first + i for i, syms in enumerate(mapping)
                 if any(syms) and all(s == 0 or _VENDOR_KEYS[0] <= s <= _VENDOR_KEYS[1]
                                      for s in syms)]
        pairs = sorted({ch.lower() for ch in letters})
        for lower in pairs:
            syms = (keysym_of(lower), keysym_of(lower.upper()))
            if syms[0] in self._keys:
                continue
            if not free:
                raise RuntimeError("no key left for " + repr(lower))
            self.d.change_keyboard_mapping(free.pop(0), [syms + syms])
        self.d.sync()
        self._read_keymap()
        missing = [ch for ch in letters if self._key(ch) is None]
        if missing:
            raise RuntimeError(f"the server kept no key for {missing}")

    def _read_keymap(self):
        """keysym -> (keycode, shifted), from the server's keymap as it is
        now (the library's own copy follows only events this process reads)."""
        first = self.d.display.info.min_keycode
        count = self.d.display.info.max_keycode - first + 1
        self._keys = {}
        for offset, syms in enumerate(self.d.get_keyboard_mapping(first, count)):
            for level, sym in enumerate(syms[:2]):
                if sym and sym not in self._keys:
                    self._keys[sym] = (first + offset, level == 1)

    def _key(self, ch):
        return self._keys.get(keysym_of(ch))

    def _press(self, code, shift=False):
        shift_code = self._keys[XK.XK_Shift_L][0]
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
        mods = [self._keys[KEYS[m]][0] for m in modifiers]
        for code in mods:
            xtest.fake_input(self.d, X.KeyPress, code)
        self._press(self._keys[KEYS[name]][0])
        for code in reversed(mods):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def move(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=int(x), y=int(y))
        self.d.sync()

    def click(self, x, y, button="left", count=1, modifiers=()):
        """Clicks with `modifiers` ("Control", "Shift") held down."""
        self.move(x, y)
        time.sleep(0.05)
        mods = [self._keys[KEYS[m]][0] for m in modifiers]
        for code in mods:
            xtest.fake_input(self.d, X.KeyPress, code)
        for _ in range(count):
            xtest.fake_input(self.d, X.ButtonPress, BUTTONS[button])
            xtest.fake_input(self.d, X.ButtonRelease, BUTTONS[button])
            self.d.sync()
            time.sleep(0.03)
        for code in reversed(mods):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def double_click(self, x, y):
        self.click(x, y, count=2)

    # Windows, as a window manager would treat them.

    def windows_of(self, pid, mapped=True):
        """The top-level windows of a process, only the mapped ones unless
        `mapped` is False; under a window manager they sit inside its frames."""
        pid_atom = self.d.intern_atom("_NET_WM_PID")
        found = []
        for window in self._clients(self.d.screen().root, depth=3):
            try:
                prop = window.get_full_property(pid_atom, X.AnyPropertyType)
                if prop and prop.value[0] == pid and (
                        not mapped or window.get_attributes().map_state == X.IsViewable):
                    found.append(window)
            except Exception:  # noqa: BLE001 - a window may go while we look
                continue
        return found

    def _clients(self, parent, depth):
        try:
            children = parent.query_tree().children
        except Exception:  # noqa: BLE001 - gone while we look
            return
        wm_state = self.d.intern_atom("WM_STATE")
        for child in children:
            yield child
            # A frame of the window manager holds the client deeper down;
            # a client's own windows are not looked into.
            try:
                is_client = child.get_full_property(wm_state, X.AnyPropertyType) is not None
            except Exception:  # noqa: BLE001
                continue
            if depth > 1 and not is_client:
                yield from self._clients(child, depth - 1)

    def transient_for(self, window):
        """The window `window` says it belongs to (WM_TRANSIENT_FOR), or None."""
        prop = window.get_full_property(self.d.intern_atom("WM_TRANSIENT_FOR"),
                                        X.AnyPropertyType)
        return prop.value[0] if prop and len(prop.value) else None

    def stacking_place(self, window):
        """Where the top-level window holding `window` (its frame, under a
        window manager) lies among the screen's, from the bottom: a higher
        number is above."""
        root = self.d.screen().root
        top = window
        while True:
            parent = top.query_tree().parent
            if parent.id == root.id:
                break
            top = parent
        return [w.id for w in root.query_tree().children].index(top.id)

    def is_viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except Exception:  # noqa: BLE001 - gone
            return False

    def active_window(self):
        """The window the window manager says has the keyboard (_NET_ACTIVE_WINDOW)."""
        prop = self.d.screen().root.get_full_property(
            self.d.intern_atom("_NET_ACTIVE_WINDOW"), X.AnyPropertyType)
        return prop.value[0] if prop and len(prop.value) else None

    def minimise(self, window):
        """What a window's minimise box asks of the window manager."""
        iconic = 3
        message = xevent.ClientMessage(
            window=window, client_type=self.d.intern_atom("WM_CHANGE_STATE"),
            data=(32, [iconic, 0, 0, 0, 0]))
        self.d.screen().root.send_event(
            message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.d.sync()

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
