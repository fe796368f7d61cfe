"""Waiting on a condition with a deadline, never on a fixed sleep alone."""
import os
import time

# A loaded two-core machine can be several times slower than an idle one;
# KALVORA_DESKTOP_PATIENCE stretches every deadline at once.
PATIENCE = float(os.environ.get("KALVORA_DESKTOP_PATIENCE", "1"))


class TimedOut(AssertionError):
    pass


def wait_for(what, condition, timeout=30.0, interval=0.05):
    """Polls `condition` until it returns something truthy and returns that.

    Exceptions from the condition count as "not yet" (a window may be half
    made, a file half written); the last one is told if the deadline passes.
    """
    deadline = time.monotonic() + timeout * PATIENCE
    last = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last = value
        except Exception as error:  # noqa: BLE001 - reported below
            last = error
        if time.monotonic() >= deadline:
            raise TimedOut(f"waited {timeout * PATIENCE:.0f} s for {what}; last seen: {last!r}")
        time.sleep(interval)


def holds_for(what, condition, seconds, interval=0.05):
    """Asserts that `condition` stays true for `seconds` (a state that must
    not change, such as a paused player staying paused)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not condition():
            raise AssertionError(f"{what} stopped holding")
        time.sleep(interval)
