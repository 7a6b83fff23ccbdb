#!/usr/bin/env python3
"""Measures the Linux program in a real window; prints figures, asserts nothing.

Usage: figures.py --program build/linux/kolvane --resources res [--runs 5]

- start-up: from starting the process to the first frame on the screen (the window
  found and its client area showing the board's background), over several runs;
- peak memory (VmHWM) after a few walks and the About box;
- processor time used while the game sits idle for 10 s (nothing should poll);
- processor time used while balls walk (a full redraw every 30 ms).
"""

import argparse
import os
import shutil
import statistics
import tempfile
import time
from pathlib import Path

from kolvane_e2e import ABOUT_AREA, BACKGROUND, Art, Session, cell_centre, far_move, poll

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def processor_seconds(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime and stime


def peak_memory_kib(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


def start_up_time(session, program):
    started = time.monotonic()
    game = session.start_game(program)
    window = poll(lambda: game.windows("^Kolvane\\("), 15, 0.005, "the window")[-1]
    game.main = window
    geometry = game.geometry()
    poll(lambda: session.x.capture(geometry["x"], geometry["y"], 8, 8).rgb(5, 5) == BACKGROUND, 15, 0.002,
         "the first frame")
    elapsed = time.monotonic() - started
    game.close()
    game.wait_exit()
    return elapsed


def one_walk(game, art):
    start, target, steps = far_move(game.board(art=art))
    game.click(*cell_centre(start % 10, start // 10))
    game.click(*cell_centre(target % 10, target // 10))
    game.move_mouse(600, 20)
    return steps


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=Path, required=True)
    parser.add_argument("--resources", type=Path, required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    art = Art(args.resources)

    artifacts = tempfile.mkdtemp(prefix="kolvane-figures-")
    try:
        measure(args, art, artifacts)
    finally:
        shutil.rmtree(artifacts, ignore_errors=True)


def measure(args, art, artifacts):
    with Session("figures", artifacts) as session:
        times = [start_up_time(session, args.program) for _ in range(args.runs)]
        print(f"start-up to the first frame: median {statistics.median(times) * 1000:.0f} ms "
              f"(min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f}, {len(times)} runs)")

        game = session.start_game(args.program)
        game.wait_main()
        pid = game.process.pid
        time.sleep(1)
        before = processor_seconds(pid)
        time.sleep(10)
        idle = processor_seconds(pid) - before
        print(f"processor time while idle for 10 s: {idle * 1000:.0f} ms ({idle / 10 * 100:.2f} % of one core)")

        walked_steps = 0
        walking_time = 0.0
        walking_cpu = 0.0
        for _ in range(8):
            before_cpu, before_clock = processor_seconds(pid), time.monotonic()
            steps = one_walk(game, art)
            time.sleep(0.03 * steps + 0.25)
            walking_cpu += processor_seconds(pid) - before_cpu
            walking_time += time.monotonic() - before_clock
            walked_steps += steps
        print(f"processor time while balls walk: {walking_cpu * 1000:.0f} ms in {walking_time:.2f} s "
              f"({walking_cpu / walking_time * 100:.1f} % of one core; {walked_steps} steps, "
              f"{walking_cpu / walked_steps * 1000:.2f} ms a frame including the clicks and settling)")

        game.click((ABOUT_AREA[0] + ABOUT_AREA[2]) // 2, (ABOUT_AREA[1] + ABOUT_AREA[3]) // 2)
        game.wait_window("^关于Kolvane$")
        game.key("Escape")
        game.wait_no_window("^关于Kolvane$")
        print(f"peak memory (VmHWM): {peak_memory_kib(pid) / 1024:.1f} MiB")
        game.close()
        game.wait_exit()


if __name__ == "__main__":
    main()
