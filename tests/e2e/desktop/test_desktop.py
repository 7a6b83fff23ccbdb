#!/usr/bin/env python3
"""End-to-end scenarios of the Linux program on today's desktops: high-density screens
under Xvfb (GTK's window scale 2, 3 and 4, and a change of scale while the game runs),
scales GTK cannot use, and Wayland under Debian's weston (headless, and nested in an X
server where its input can be driven).

Usage: test_desktop.py --program build/linux/kolvane --snapshot build/linux/kolvane-snapshot
                       --resources res --artifacts DIR [--probe ...] SCENARIO

Frames are compared with what kolvane-snapshot draws for the board the frame shows: at
scale 1 exactly; at a whole scale N, outside the text bands, with that frame enlarged N
times, and inside them with the texts drawn at N device pixels a pixel.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time
from pathlib import Path

from desktop_e2e import (HEIGHT, WIDTH, LargeSession, Picture, Snapshots, TestFailure, Weston, capture_client,
                         check, check_crisp, differences, find_client_area, make_folder, poll, problems_in,
                         read_board, remove_folder, start_wayland_game, stop_process, wait_size)
from kolvane_e2e import (ABOUT_AREA, EXIT_AREA, HOT_KEY, Art, cell_centre, far_move, has_marks, run_scenario)

OFF_BOARD = (600, 20)
SEATLESS = re.compile(r"Gdk-CRITICAL .*gdk_(seat|device)_\w+: assertion 'GDK_IS_(SEAT|DEVICE) \((seat|device)\)' failed")


def require_clean_exit(game, how):
    status = game.wait_exit(10)
    check(status == 0, f"{how}: the program ended with status {status}, expected 0")
    problems = game.problems_logged()
    check(not problems, "the program reported problems:\n" + "\n".join(problems))


def logical_frame(game, scale):
    """The frame in logical pixels (the top-left device pixel of each square)."""
    picture = capture_client(game, scale)
    return picture.sampled(scale).as_image() if scale > 1 else picture.as_image()


def click(game, scale, x, y):
    """A click at a logical client point: the mouse goes to its device pixel."""
    game.click(x * scale + scale // 2, y * scale + scale // 2)


def check_play(game, art, scale):
    """Clicks, hover and the buttons at a scale: the mouse maps back to logical pixels."""
    game.move_mouse(OFF_BOARD[0] * scale, OFF_BOARD[1] * scale)
    board = read_board(capture_client(game, scale), art, scale)
    empty = board.index(0)
    game.move_mouse(*[v * scale for v in cell_centre(empty % 10, empty // 10)])
    poll(lambda: has_marks(logical_frame(game, scale), empty % 10, empty // 10), 3,
         what=f"the hover frame at scale {scale}")
    start, target, steps = far_move(board)
    click(game, scale, *cell_centre(start % 10, start // 10))
    game.move_mouse(OFF_BOARD[0] * scale, OFF_BOARD[1] * scale)
    poll(lambda: has_marks(logical_frame(game, scale), start % 10, start // 10), 5,
         what=f"the selection at scale {scale}")
    click(game, scale, *cell_centre(target % 10, target // 10))
    game.move_mouse(OFF_BOARD[0] * scale, OFF_BOARD[1] * scale)

    def moved():
        now = art.read_board(logical_frame(game, scale))
        return now if now[start] == 0 and now[target] == board[start] else None
    poll(moved, 0.03 * steps + 10, 0.05, f"the ball to walk at scale {scale}")

    # The hand shows over a button, and the About button opens its box.
    arrow = game.session.x.cursor()
    game.move_mouse(*[((a + b) // 2) * scale for a, b in ((EXIT_AREA[0], EXIT_AREA[2]),
                                                           (EXIT_AREA[1], EXIT_AREA[3]))])
    poll(lambda: game.session.x.cursor() != arrow, 3, what=f"the hand cursor over Exit at scale {scale}")
    # The walk's last frame comes before the new balls drop; a click in between is ignored
    # as during the walk, so the About button is clicked again until its box opens.
    def about_open():
        click(game, scale, (ABOUT_AREA[0] + ABOUT_AREA[2]) // 2, (ABOUT_AREA[1] + ABOUT_AREA[3]) // 2)
        try:
            return game.wait_window("^关于Kolvane$", 2)
        except TestFailure:
            return None
    about = poll(about_open, 12, 0, "the About box")
    game.key("Escape", window=about)
    game.wait_no_window("^关于Kolvane$")


def scenario_scale_2(args, art):
    """GDK_SCALE=2: the window twice as large, crisp, and played as at scale 1."""
    with LargeSession("scale-2", args.artifacts, screen=(1600, 1200)) as session:
        snapshots = Snapshots(args.snapshot, session.folder)
        # At scale 1 the frame is, pixel for pixel, what the game draws.
        game = session.start_game(args.program)
        game.wait_main()
        game.move_mouse(*OFF_BOARD)
        time.sleep(0.2)
        frame = capture_client(game, 1)
        board = read_board(frame, art)
        expected, _ = snapshots.frame(board)
        count, places = differences(frame, expected)
        check(count == 0, f"at scale 1 the frame differs from the game's drawing in {count} pixels: {places}")
        game.close()
        require_clean_exit(game, "the close button at scale 1")

        game = session.start_game(args.program, GDK_SCALE="2")
        game.wait_main()
        wait_size(game, 2)
        game.move_mouse(OFF_BOARD[0] * 2, OFF_BOARD[1] * 2)
        time.sleep(0.2)
        frame = capture_client(game, 2)
        frame.save_png(session.artifacts / "scale-2.png")
        check_crisp(frame, snapshots, art, 2, "scale 2")
        check_play(game, art, 2)
        game.close()
        require_clean_exit(game, "the close button at scale 2")


def scenario_scale_4(args, art):
    """GDK_SCALE=4, an unusually large scale: still crisp, still played in logical pixels."""
    with LargeSession("scale-4", args.artifacts, screen=(2600, 2100)) as session:
        snapshots = Snapshots(args.snapshot, session.folder)
        game = session.start_game(args.program, GDK_SCALE="4")
        game.wait_main()
        wait_size(game, 4)
        game.move_mouse(OFF_BOARD[0] * 4, OFF_BOARD[1] * 4)
        time.sleep(0.2)
        frame = capture_client(game, 4)
        frame.sampled(2).save_png(session.artifacts / "scale-4-halved.png")
        board, _ = check_crisp(frame, snapshots, art, 4, "scale 4")
        ball = next(i for i, code in enumerate(board) if code > 0)
        click(game, 4, *cell_centre(ball % 10, ball // 10))
        game.move_mouse(OFF_BOARD[0] * 4, OFF_BOARD[1] * 4)
        poll(lambda: has_marks(logical_frame(game, 4), ball % 10, ball // 10), 3, what="the selection at scale 4")
        game.close()
        require_clean_exit(game, "the close button at scale 4")


def scenario_scale_change(args, art):
    """The desktop changes the window scale while the game runs (as when the window moves
    to a screen of another density): the window follows, and each frame is right for it."""
    with LargeSession("scale-change", args.artifacts, screen=(2000, 1600), xsettings_scale=1) as session:
        snapshots = Snapshots(args.snapshot, session.folder)
        game = session.start_game(args.program)
        game.wait_main()
        wait_size(game, 1)
        for scale in (2, 3, 1):
            session.set_window_scale(scale)
            wait_size(game, scale)
            game.move_mouse(OFF_BOARD[0] * scale, OFF_BOARD[1] * scale)
            time.sleep(0.3)

            def settled():
                try:
                    frame = capture_client(game, scale)
                    if scale == 1:
                        expected, _ = snapshots.frame(read_board(frame, art))
                        count, places = differences(frame, expected)
                        check(count == 0, f"back at scale 1 the frame differs in {count} pixels: {places}")
                    else:
                        check_crisp(frame, snapshots, art, scale, f"after the change to scale {scale}")
                    return True
                except TestFailure as failure:
                    settled.last = failure
                    return False
            settled.last = None
            try:
                poll(settled, 15, 0.2, f"a right frame at scale {scale}")
            except TestFailure:
                raise settled.last or TestFailure(f"no right frame at scale {scale}")
            session.screenshot(f"at-scale-{scale}")
        check_play(game, art, 1)
        game.close()
        require_clean_exit(game, "the close button after the changes")


def scenario_odd_scales(args, art):
    """Values of GDK_SCALE that are no usable window scale (fractions, 0, negative, huge,
    words) give the plain window at the desktop's scale 1 and one line that says so,
    never a broken window."""
    with LargeSession("odd-scales", args.artifacts) as session:
        snapshots = Snapshots(args.snapshot, session.folder)
        for value in ("1.5", "0", "-2", "100", "two"):
            game = session.start_game(args.program, GDK_SCALE=value)
            game.wait_main()
            game.move_mouse(*OFF_BOARD)
            time.sleep(0.2)
            frame = capture_client(game, 1)
            expected, _ = snapshots.frame(read_board(frame, art))
            count, places = differences(frame, expected)
            check(count == 0, f"GDK_SCALE={value}: the frame differs in {count} pixels: {places}")
            game.close()
            require_clean_exit(game, f"GDK_SCALE={value}")
            lines = game.log.read_text(errors="replace").splitlines()
            check(len(lines) == 1 and f"GDK_SCALE={value}" in lines[0],
                  f"GDK_SCALE={value}: the program must say in one line that it drops the value, said {lines}")


def wait_wayland_frame(weston, scale=1, timeout=15):
    """The game's client area on weston's screen once the first frame shows there."""
    found = {}

    def look():
        shot = weston.screenshot()
        corner = find_client_area(shot, WIDTH * scale, HEIGHT * scale)
        if corner is None:
            return None
        found["shot"] = shot
        return corner
    corner = poll(look, timeout, 0.3, "the game's first frame on weston's screen")
    return found["shot"], corner


def scenario_wayland(args, art):
    """A native Wayland client under weston's headless backend: the window opens where the
    compositor puts it, at its size, its first frame is the X11 program's, at the output's
    scale 2 it is crisp, and a compositor that goes away ends it with one line."""
    folder = make_folder("kolvane-wayland-")
    artifacts = Path(args.artifacts) / "wayland"
    artifacts.mkdir(parents=True, exist_ok=True)
    snapshots = Snapshots(args.snapshot, folder)
    processes = []
    try:
        for scale in (1, 2):
            weston = Weston(folder, f"kolvane-{os.getpid()}-{scale}", size=(1280, 1024), scale=scale)
            processes.append(weston)
            game, log = start_wayland_game(weston, args.program, log_name=f"kolvane-{scale}.log")
            processes.append(game)
            shot, (left, top) = wait_wayland_frame(weston, scale)
            time.sleep(0.3)
            shot = weston.screenshot()
            shot.save_png(artifacts / f"weston-scale-{scale}.png")
            check(find_client_area(shot, WIDTH * scale, HEIGHT * scale) == (left, top), "the window moved")
            frame = shot.crop(left, top, WIDTH * scale, HEIGHT * scale)
            # The client area ends where the window's size does: no more background beyond.
            check(shot.rgb(left + WIDTH * scale, top + 10) != frame.rgb(WIDTH * scale - 1, 10)
                  and shot.rgb(left, top + HEIGHT * scale) != frame.rgb(0, HEIGHT * scale - 1),
                  "the client area is larger than the window's size")
            if scale == 1:
                board = read_board(frame, art)
                expected, bands = snapshots.frame(board)
                count, places = differences(frame, expected, outside=bands)
                check(count == 0, f"on Wayland the first frame differs from the X11 program's outside the text "
                                  f"bands in {count} pixels: {places}")
                inside = sum(differences(frame, expected, inside=band)[0] for band in bands)
                print(f"wayland: window at ({left}, {top}) on weston's screen; text bands differ in {inside} pixels")
            else:
                check_crisp(frame, snapshots, art, 2, "weston at output scale 2")
            check(game.poll() is None, "the game ended")
            # Headless weston has no seat at all (no pointer, no keyboard), which no desktop
            # lacks; GTK's own queries of the pointer and keyboard then complain. Anything
            # else is a problem.
            problems = [line for line in problems_in(log) if not SEATLESS.search(line)]
            check(not problems, "the program reported problems:\n" + "\n".join(problems))

            if scale == 2:
                # The compositor goes away: one line on standard error, status 1.
                weston.stop()
                try:
                    status = game.wait(timeout=10)
                except Exception:
                    raise TestFailure("the game did not end when the compositor went away")
                lines = [line for line in log.read_text(errors="replace").splitlines()
                         if line.strip() and not SEATLESS.search(line)]
                check(status == 1, f"the game ended with status {status} when the compositor went away")
                check(len(lines) == 1 and "display" in lines[0],
                      f"the game must say in one line that its display went away, said: {lines}")
                print(f"wayland: compositor gone: {lines[0]}")
            else:
                stop_process(game)
                weston.stop()
    finally:
        for process in processes:
            stop_process(process.process if isinstance(process, Weston) else process)
        remove_folder(folder)


def scenario_lost_display(args, art):
    """A Wayland display that does not answer, and an X server that goes away under the
    running game: one line on standard error and status 1, never a crash. (The test keeps
    no connection of its own to that server.)"""
    folder = make_folder("kolvane-lost-display-")
    server = game = None
    try:
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY="no-compositor-here", XDG_RUNTIME_DIR=str(folder))
        result = subprocess.run([str(args.program)], env=env, capture_output=True, text=True, timeout=30)
        lines = result.stderr.strip().splitlines()
        check(result.returncode == 1 and len(lines) == 1 and "WAYLAND_DISPLAY=no-compositor-here" in lines[0],
              f"without a compositor: status {result.returncode}, said {lines}")

        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                                   "tcp"], pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(read_end, 16)
            check(piece, "Xvfb ended before reporting its display number")
            number += piece
        os.close(read_end)
        display = ":" + number.decode().strip()
        env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
        env.update(DISPLAY=display, XDG_DATA_HOME=str(folder), XDG_RUNTIME_DIR=str(folder), NO_AT_BRIDGE="1")
        log = folder / "kolvane.log"
        game = subprocess.Popen([str(args.program)], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=open(log, "wb"), start_new_session=True)
        poll(lambda: subprocess.run(["xdotool", "search", "--name", "^Kolvane"], env=env, capture_output=True,
                                    text=True).stdout.strip(), 15, 0.1, "the game's window")
        time.sleep(0.5)
        os.killpg(server.pid, signal.SIGKILL)
        server.wait()
        try:
            status = game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise TestFailure("the game did not end when its X server went away")
        lines = [line for line in log.read_text(errors="replace").splitlines() if line.strip()]
        check(status == 1, f"the game ended with status {status} when its X server went away, expected 1")
        check(len(lines) == 1 and "display" in lines[0], f"the game must say in one line that its display "
                                                         f"went away, said: {lines}")
        print(f"lost display: {lines[0]}")
    finally:
        for process in (game, server):
            if process is not None:
                stop_process(process)
        remove_folder(folder)


class NestedScreen:
    """Weston's output as a window of the X server: captures in output pixels, and the
    mouse and keys through xdotool, which weston passes on to its Wayland clients."""

    def __init__(self, session, weston):
        self.session, self.weston = session, weston
        # Weston names its output's X window in its log.
        found = poll(lambda: re.search(r"x11 output \d+x\d+, window id (\d+)", weston.log.read_text(errors="replace")),
                     10, 0.1, "weston's window")
        self.window = int(found.group(1))
        text = session.run(["xwininfo", "-id", str(self.window)])
        self.left, self.top, self.width, self.height = (int(re.search(rf"{label}:\s*(-?\d+)", text).group(1)) for label
                                                        in ("Absolute upper-left X", "Absolute upper-left Y",
                                                            "Width", "Height"))
        # Weston follows the pointer once it has entered weston's window; the X server's
        # pointer may start inside it, so it is taken out first, and the next move comes in.
        session.xdotool("mousemove", self.left + self.width + 20, self.top + self.height + 20)
        time.sleep(0.2)

    def capture(self):
        return Picture.from_x(self.session.x.capture(self.left, self.top, self.width, self.height))

    def move(self, x, y):
        self.session.xdotool("mousemove", self.left + x, self.top + y)

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.1)
        self.session.xdotool("click", 1)

    def key(self, keys):
        self.session.xdotool("key", keys)


def scenario_wayland_input(args, art):
    """Weston nested in an X server, whose input reaches the game as any Wayland client's
    input does: a click selects a ball, the hot key swaps the pictures while the game has
    the focus, the Exit button's question opens over the window and closes, and the
    window's close button ends the program with status 0."""
    with LargeSession("wayland-input", args.artifacts, screen=(1400, 1100), window_manager=False) as session:
        weston = Weston(session.folder, f"kolvane-{os.getpid()}-nested", backend="x11", display=session.display,
                        size=(1280, 1000))
        try:
            screen = NestedScreen(session, weston)
            game, log = start_wayland_game(weston, args.program)
            shot = poll(lambda: (lambda p: p if find_client_area(p) else None)(screen.capture()), 15, 0.2,
                        "the game's window in weston")
            left, top = find_client_area(shot)

            def frame():
                return screen.capture().crop(left, top, WIDTH, HEIGHT)

            def board(photos=False):
                return art.read_board(frame().as_image(), photos)

            screen.move(left + OFF_BOARD[0], top + OFF_BOARD[1])
            start = poll(lambda: (lambda b: b if -1 not in b else None)(board()), 5, 0.1, "a board that reads")
            ball = next(i for i, code in enumerate(start) if code > 0)
            screen.click(left + cell_centre(ball % 10, ball // 10)[0], top + cell_centre(ball % 10, ball // 10)[1])
            screen.move(left + OFF_BOARD[0], top + OFF_BOARD[1])
            poll(lambda: has_marks(frame().as_image(), ball % 10, ball // 10), 3, what="the click to select a ball")
            session.screenshot("selected")

            # The game has the focus since the click: the hot key reaches it as a key press.
            for photos in (True, False):
                screen.key(HOT_KEY)
                shown = poll(lambda: (lambda b: b if -1 not in b else None)(board(photos)), 3, 0.1,
                             f"the {'tiles' if photos else 'balls'} after the hot key")
                check(shown == start, "the hot key changed the board")
                if photos:
                    session.screenshot("tiles")

            # Exit asks first; Esc answers Cancel and the box goes.
            before = screen.capture()
            screen.click(left + (EXIT_AREA[0] + EXIT_AREA[2]) // 2, top + (EXIT_AREA[1] + EXIT_AREA[3]) // 2)
            with_box = poll(lambda: (lambda p: p if differences(p, before)[0] > 5000 else None)(screen.capture()),
                            5, 0.2, "the question box over the window")
            session.screenshot("question")
            opened = differences(with_box, before)[0]
            screen.key("Escape")
            poll(lambda: differences(screen.capture(), before)[0] < opened // 10, 5, 0.2, "the question box to close")
            check(game.poll() is None, "Cancel on the question ended the game")

            # The close button of the window's title bar (drawn by GTK on Wayland) ends it.
            # The pointer, which weston draws on its output, goes out of the way first.
            screen.move(5, screen.height - 5)
            time.sleep(0.3)
            close = find_close_button(screen.capture(), left, top)
            screen.click(*close)
            try:
                status = game.wait(timeout=10)
            except Exception:
                session.screenshot("close-button")
                raise TestFailure(f"the game did not end after a click on its close button at {close}")
            check(status == 0, f"the close button ended the game with status {status}")
            problems = problems_in(log)
            check(not problems, "the program reported problems:\n" + "\n".join(problems))
        finally:
            weston.stop()


def find_close_button(picture, left, top):
    """The centre of the close button in the title bar that GTK draws above the client
    area: the dark pixels of its cross at the right end of the bar's light rows."""
    bar = [y for y in range(max(0, top - 60), top)
           if min(picture.rgb(left + WIDTH - 60, y)) > 180 and min(picture.rgb(left + WIDTH - 3, y)) > 180]
    dark = [(x, y) for y in bar for x in range(left + WIDTH - 60, left + WIDTH - 3) if max(picture.rgb(x, y)) < 100]
    check(dark, "no close button at the right end of the title bar")
    xs, ys = [x for x, _ in dark], [y for _, y in dark]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


SCENARIOS = {
    "scale-2": scenario_scale_2,
    "scale-4": scenario_scale_4,
    "scale-change": scenario_scale_change,
    "odd-scales": scenario_odd_scales,
    "wayland": scenario_wayland,
    "wayland-input": scenario_wayland_input,
    "lost-display": scenario_lost_display,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=Path, required=True)
    parser.add_argument("--snapshot", type=Path, required=True)
    parser.add_argument("--resources", type=Path, required=True)
    parser.add_argument("--artifacts", type=Path, required=True)
    parser.add_argument("--probe", type=Path)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    art = Art(args.resources)
    return run_scenario(SCENARIOS, args, art)


if __name__ == "__main__":
    sys.exit(main())
