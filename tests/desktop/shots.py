"""Pictures of the real program's windows on the desktop of the tests:
    shots.py OUT_DIR [NAME...]
    shots.py --names
Each picture is one state a person reaches by typing and clicking."""
import os
import re
import subprocess
import sys

from harness import reader
from harness.case import start_desktop
from harness.main_window import MAIN_TITLE, MainWindow
from harness.palette import dark_desktop
from harness.program import DemoService, Kalvora, wait_logged_in
from harness.waiting import wait_for


def started(desktop, input_, service, **options):
    program = Kalvora(desktop, service, **options)
    window = MainWindow(program, input_)
    wait_logged_in(service)
    window.wait_ready()
    return program, window


def main_startup(desktop, input_, service):
    return started(desktop, input_, service, history="Кино\r\nrock\r\n".encode("cp1251"))


def main_expanded(desktop, input_, service):
    return started(desktop, input_, service, settings={"hide": "0"})


def main_search_kino(desktop, input_, service):
    program, window = started(desktop, input_, service, settings={"range": "1"})
    window.search("Кино")
    window.found()
    return program, window


def main_playing(desktop, input_, service):
    program, window = started(desktop, input_, service)
    window.search("n:3/dur:200,215,230")
    window.found()
    window.click_row(window.results(), 0, button="right")
    wait_for("bars on the spectrum", lambda: window.spectrum_bar_pixels() > 50)
    return program, window


def main_playing_dark(desktop, input_, service):
    program, window = started(desktop, input_, service, extra_env=dark_desktop(desktop.root))
    window.search("n:3/dur:200,215,230")
    window.found()
    window.click_row(window.results(), 0, button="right")
    wait_for("the time label to advance", lambda: not window.time_text().startswith("0:00"))
    return program, window


def main_16_rows(desktop, input_, service):
    # The first count at which the result list needs its scroll bar.
    program, window = started(desktop, input_, service, settings={"length": "0"})
    window.search("n:16/kbps:224")
    wait_for("16 rows", lambda: window.found() == 16)
    wait_for("the sizes probed", lambda: all(
        row[3].endswith("Kb/s") and not row[3].startswith("-") for row in window.results().rows()))
    return program, window


def main_hour_label(desktop, input_, service):
    # A track over an hour long, played from near its end.
    program, window = started(desktop, input_, service, settings={"length": "0"})
    window.search("n:1/dur:3725/kbps:64")
    window.found()
    window.click_row(window.results(), 0, button="right")
    wait_for("the track playing", lambda: window.time_text().endswith("\\62:05"))
    import pyatspi  # noqa: PLC0415 - only this picture needs the roles
    x, y, width, height = reader.extents(window.control("Позиция", pyatspi.ROLE_SLIDER))
    input_.click(x + width * 99 // 100, y + height // 2)
    wait_for("the time past the hour", lambda: window.time_text().startswith("61:"), timeout=60)
    return program, window


def main_failed_start(desktop, input_, service):
    program, window = started(desktop, input_, service)
    window.search("n:3/dur:200,215,230")
    window.found()
    service.set_faults("error-status")
    window.click_row(window.results(), 1, button="right")
    wait_for("the word of the failure", lambda: any(
        t.startswith("Не удалось воспроизвести") for t in window.status_texts()))
    return program, window


def settings(desktop, input_, service):
    program, window = started(desktop, input_, service)
    window.click(window.control("Настройки"))
    reader.window(window.app, "Настройки")
    return program, window, "Настройки"


SHOTS = {
    "main-startup": main_startup,
    "main-expanded": main_expanded,
    "main-search-kino": main_search_kino,
    "main-playing": main_playing,
    "main-playing-dark": main_playing_dark,
    "main-16-rows": main_16_rows,
    "main-hour-label": main_hour_label,
    "main-failed-start": main_failed_start,
    "settings": settings,
}


def take(desktop, input_, name, out_dir):
    service = DemoService(desktop)
    program = None
    try:
        program, window, *title = SHOTS[name](desktop, input_, service)
        title = title[0] if title else MAIN_TITLE
        shown = wait_for(f"the window {title!r} on the display", lambda: [
            w for w in input_.windows_of(program.pid)
            if re.fullmatch(title, input_.window_title(w))])
        path = os.path.join(out_dir, name + ".png")
        subprocess.run(["import", "-window", str(shown[0].id), path], env=desktop.env,
                       check=True)
        print("wrote " + path)
    finally:
        if program:
            program.stop()
        service.stop()


def main(argv):
    if argv[1:] == ["--names"]:
        print("\n".join(SHOTS))
        return 0
    if len(argv) < 2:
        print("usage: shots.py OUT_DIR [NAME...]", file=sys.stderr)
        return 2
    out_dir = os.path.abspath(argv[1])
    os.makedirs(out_dir, exist_ok=True)
    names = argv[2:] or list(SHOTS)
    unknown = [n for n in names if n not in SHOTS]
    if unknown:
        print(f"unknown pictures: {unknown}", file=sys.stderr)
        return 2
    desktop, input_ = start_desktop()
    failures = 0
    try:
        for name in names:
            try:
                take(desktop, input_, name, out_dir)
            except Exception as error:  # noqa: BLE001 - one failed picture, not all
                print(f"picture {name} failed: {error}", file=sys.stderr)
                failures += 1
    finally:
        input_.close()
        desktop.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
