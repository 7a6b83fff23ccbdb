#!/usr/bin/env python3
"""Measures start-up and memory of the Linux program at scale 1 and 2, next to a bare GTK 3
window with one label measured in the same run; prints figures, asserts nothing.

Usage: figures.py --program build/linux/kolvane --bare build/linux/tests/e2e/kolvane-bare-gtk-window
                  [--runs 7]

- start-up: from starting the process to its first drawn frame on the screen (the game:
  the board's background in the client area; the bare window: its label's dark glyphs);
- peak memory: VmHWM one second after that frame.
Each run starts each program in turn, so that both see the same machine load.
"""

import argparse
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "gtk"))

from desktop_e2e import LargeSession  # noqa: E402
from kolvane_e2e import BACKGROUND, poll  # noqa: E402


def peak_memory_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def first_frame(session, program, title, drawn, scale):
    started = time.monotonic()
    game = session.start_game(program, GDK_SCALE=str(scale))
    window = poll(lambda: game.windows(title), 15, 0.005, "the window")[-1]
    game.main = window
    geometry = poll(lambda: (lambda g: g if g["width"] > 100 else None)(game.geometry()), 15, 0.005, "its size")
    poll(lambda: drawn(session.x.capture(geometry["x"], geometry["y"], geometry["width"], geometry["height"])), 15,
         0.002, "the first frame")
    elapsed = time.monotonic() - started
    time.sleep(1)
    memory = peak_memory_kib(game.process.pid)
    game.close()
    game.wait_exit()
    return elapsed, memory


def game_drawn(image):
    return image.rgb(5, 5) == BACKGROUND


def label_drawn(image):
    # Dark glyph pixels on the window's light background.
    step = max(1, image.width // 200)
    return any(max(image.rgb(x, image.height // 2 + dy)) < 80 for x in range(0, image.width, step)
               for dy in range(-8, 9, 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=Path, required=True)
    parser.add_argument("--bare", type=Path, required=True)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    artifacts = tempfile.mkdtemp(prefix="kolvane-figures-")
    try:
        with LargeSession("figures", artifacts, screen=(1600, 1200)) as session:
            results = {}
            for _ in range(args.runs):
                for scale in (1, 2):
                    for name, program, title, drawn in (("game", args.program, "^Kolvane\\(", game_drawn),
                                                        ("bare GTK window", args.bare, "^bare GTK window$",
                                                         label_drawn)):
                        results.setdefault((name, scale), []).append(
                            first_frame(session, program, title, drawn, scale))
            for (name, scale), values in sorted(results.items(), key=lambda item: (item[0][1], item[0][0])):
                times = [t * 1000 for t, _ in values]
                memory = [m / 1024 for _, m in values]
                print(f"scale {scale}, {name:16}: first frame median {statistics.median(times):5.0f} ms "
                      f"(min {min(times):4.0f}, max {max(times):4.0f}); peak memory median "
                      f"{statistics.median(memory):5.1f} MiB ({len(values)} runs)")
    finally:
        shutil.rmtree(artifacts, ignore_errors=True)


if __name__ == "__main__":
    main()
