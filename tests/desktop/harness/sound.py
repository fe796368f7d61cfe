"""What reaches the sound server: the null sink's monitor, recorded to a
file as it plays, and the level of its most recent stretch."""
import array
import math
import os

from .processes import Child
from .session import SINK
from .waiting import wait_for

RATE = 44100
CHANNELS = 2
BYTES_PER_SECOND = RATE * CHANNELS * 2

# Full scale is 1.0. A demo track's tones arrive near 0.3; a stopped stream
# leaves digital zero, dither and the monitor's own noise stay far below this.
SILENCE = 0.01
SOUND = 0.05


class Recorder:
    """Records the null sink from now on; ends with the desktop."""

    def __init__(self, desktop, name="recorder"):
        self.path = os.path.join(desktop.root, f"{name}.raw")
        self.child = Child(name, ["parec", "-d", SINK + ".monitor", "--raw", "--format=s16le",
                                  f"--rate={RATE}", f"--channels={CHANNELS}",
                                  "--latency-msec=50"],
                           desktop.env, desktop.logs, stdout_path=self.path)
        desktop.children.append(self.child)
        wait_for("the recorder's first samples", lambda: self.recorded() > 0, timeout=30)

    def stop(self):
        self.child.stop()

    def recorded(self):
        """Seconds recorded so far."""
        return os.path.getsize(self.path) / BYTES_PER_SECOND

    def level(self, seconds=0.5):
        """RMS of the last `seconds` recorded, full scale 1.0."""
        size = os.path.getsize(self.path)
        length = int(seconds * BYTES_PER_SECOND) // 4 * 4
        start = max(0, (size - length)) // 4 * 4
        with open(self.path, "rb") as raw:
            raw.seek(start)
            data = raw.read(length)
        samples = array.array("h")
        samples.frombytes(data[: len(data) // 2 * 2])
        if not samples:
            return 0.0
        return math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0
