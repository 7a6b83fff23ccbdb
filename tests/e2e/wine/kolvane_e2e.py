#!/usr/bin/env python3
"""Plays Kolvane.exe under wine like a player, in the X server and prefix that
run-e2e.sh prepared: clicks and keys through xdotool, checks read back from screenshots, and
the texts of the dialogs read from USER (window_texts.exe).

Usage: kolvane_e2e.py TEST PROGRAM RESOURCE_DIR SHOT_DIR [WINDOW_TEXTS CATALOG...]
       (the tests of languages take the reader of the dialogs' texts and each language's
       compiled catalog, LANG/LC_MESSAGES/kolvane.mo)
"""

import ctypes
import os
import re
import struct
import subprocess
import sys
import time
from collections import deque
from pathlib import Path

# The helpers both end-to-end drivers share live one folder up.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from e2e_common import (BACKGROUND, BLACK, FIELD, FRAME, GRID, TIME_SCALE, WHITE, Bitmap,  # noqa: E402,F401
                        TestFailure, Texts, cell_centre, check, poll)

MAIN_TITLE = "^Kolvane\\(Ulvetta"
MESSAGE_TITLE = "^提示$"
NAME_TITLE = "^请输入你的名字$"
ABOUT_TITLE = "^关于Kolvane$"
RECORD_KEY = r"HKLM\Software\Ulvetta\Kolvane\TopUser"

WINE = os.environ.get("WINELOADER", "/usr/lib/wine/wine64")


def run(*args, check_status=True):
    # Wine's own tools (reg) write in the console's code page, GBK under zh_CN.UTF-8: what
    # is not UTF-8 is replaced, as nothing here reads their words.
    result = subprocess.run(args, capture_output=True, text=True, encoding="utf-8", errors="replace")
    if check_status and result.returncode != 0:
        raise TestFailure(f"{' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


def xdotool(*args):
    return run("xdotool", *args, check_status=False).strip()


# Windows of the X server, found by title.


def find_windows(title):
    output = xdotool("search", "--onlyvisible", "--name", title)
    return [int(line) for line in output.split()] if output else []


def wait_for_window(title, timeout=20.0):
    return poll(lambda: (find_windows(title) or [None])[0], timeout, 0.1, f"a window titled {title}")


def wait_for_no_window(title, timeout=10.0):
    poll(lambda: not find_windows(title), timeout, 0.1, f"the window titled {title} to close")


def window_geometry(window):
    """Client area of a wine window on the screen: x, y, width, height."""
    values = {}
    for line in run("xwininfo", "-id", str(window)).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
            int(values["Height"]))


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(window):
    """Asks a window to close as the title bar's close button does: WM_DELETE_WINDOW."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    check(display, "cannot open the X display")
    event = _Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


# Screenshots.


class Shot:
    """One screenshot of the whole screen, read as 8-bit RGB."""

    def __init__(self):
        size = run("xdpyinfo").split("dimensions:")[1].split()[0]
        self.width, self.height = (int(v) for v in size.split("x"))
        self.data = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], capture_output=True,
                                   check=True).stdout
        check(len(self.data) == self.width * self.height * 3, "screenshot of an unexpected size")

    def pixel(self, x, y):
        index = (y * self.width + x) * 3
        return tuple(self.data[index:index + 3])

    def save(self, path):
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8", "rgb:-", f"PNG24:{path}"],
                       input=self.data, check=True)


# The game window.


class Game:
    def __init__(self, program, resources, shots, env=None, main_title=MAIN_TITLE):
        self.program = program
        self.resources = resources
        self.shots = shots
        self.env = env
        self.main_title = main_title
        self.process = None
        self.window = None
        self.origin = (0, 0)
        self.size = (0, 0)

    def start(self):
        # The game window opens in the middle of the screen, where the X server puts the
        # pointer: the pointer waits in a corner, so that no hover frame shows at the start.
        xdotool("mousemove", "1010", "760")
        self.process = subprocess.Popen([WINE, self.program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=self.env)
        self.window = wait_for_window(self.main_title, timeout=60)
        # The first frame is drawn once the window shows; wait for the board frame.
        poll(lambda: self.shot().pixel(*self.screen(30, 50)) == FRAME, 20, 0.1, "the first frame")
        return self

    def refresh_geometry(self):
        x, y, width, height = window_geometry(self.window)
        self.origin = (x, y)
        self.size = (width, height)

    def screen(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def shot(self):
        self.refresh_geometry()
        return Shot()

    def pixel(self, shot, x, y):
        return shot.pixel(*self.screen(x, y))

    def save(self, shot, name):
        path = os.path.join(self.shots, name + ".png")
        shot.save(path)
        return path

    def click(self, x, y):
        sx, sy = self.screen(x, y)
        xdotool("mousemove", str(sx), str(sy))
        time.sleep(0.05)
        xdotool("click", "1")

    def key(self, window, keys):
        xdotool("windowfocus", str(window))
        time.sleep(0.2)
        xdotool("key", keys)

    def board(self, shot):
        """Cell colours read from the cell centres: None for an empty cell."""
        cells = {}
        for y in range(10):
            for x in range(10):
                colour = self.pixel(shot, *cell_centre(x, y))
                cells[(x, y)] = None if colour == FIELD else colour
        return cells

    def settled_board(self, timeout=10.0):
        """The board once two screenshots some way apart agree."""
        last = self.board(self.shot())
        deadline = time.monotonic() + timeout * TIME_SCALE
        while time.monotonic() < deadline:
            time.sleep(0.2)
            current = self.board(self.shot())
            if current == last:
                return current
            last = current
        raise TestFailure("the board did not settle")

    def running(self):
        return self.process.poll() is None

    def wait_for_exit(self, timeout=15.0):
        poll(lambda: not self.running(), timeout, 0.1, "the program to end")
        return self.process.returncode

    def stop(self):
        if self.process is not None and self.running():
            self.process.kill()
            self.process.wait()


def ball_count(board):
    return sum(1 for colour in board.values() if colour is not None)


def reachable(board, start):
    """Empty cells that a ball at start can walk to through orthogonal steps."""
    seen = {start}
    queue = deque([start])
    found = []
    while queue:
        x, y = queue.popleft()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < 10 and 0 <= ny < 10 and (nx, ny) not in seen and board[(nx, ny)] is None:
                seen.add((nx, ny))
                found.append((nx, ny))
                queue.append((nx, ny))
    return found


def check_sprite_pair(game, shot, left, top, picture, mask, what):
    """Where the mask is black the picture shows; where it is white the background stays."""
    for y in range(mask.height):
        for x in range(mask.width):
            mask_pixel = mask.rgb(x, y)
            seen = game.pixel(shot, left + x, top + y)
            if mask_pixel == BLACK:
                check(seen == picture.rgb(x, y), f"{what}: pixel ({x}, {y}) shows {seen}, the picture has "
                      f"{picture.rgb(x, y)}")
            elif mask_pixel == WHITE and picture.rgb(x, y) == WHITE:
                check(seen == BACKGROUND, f"{what}: pixel ({x}, {y}) outside the mask shows {seen}")


def check_text_band(game, shot, left, top, what):
    """A text line: black glyphs on an opaque band of the field colour over the background."""
    check(game.pixel(shot, left, top) == FIELD, f"{what}: the band starts at ({left}, {top})")
    check(game.pixel(shot, left - 1, top) == BACKGROUND, f"{what}: background left of the band")
    check(game.pixel(shot, left, top - 1) == BACKGROUND, f"{what}: background above the band")
    colours = {game.pixel(shot, x, y) for x in range(left, left + 100) for y in range(top, top + 12)}
    check(BLACK in colours, f"{what}: black glyphs in the band")


# The tests.


def test_layout(game):
    """A new game: the window's size, its colours, the buttons, the grid and three balls."""
    game.start()
    shot = game.shot()
    game.save(shot, "layout")
    # The client area of a 630 x 520 dialog with wine's 3-pixel dialog frame and 19-pixel
    # caption.
    check(game.size == (624, 495), f"client area {game.size}, expected 624 x 495 (window 630 x 520)")
    check(game.pixel(shot, 5, 5) == BACKGROUND, "background colour")
    check(game.pixel(shot, 620, 490) == BACKGROUND, "background at the far corner")
    check(game.pixel(shot, 30, 50) == FRAME and game.pixel(shot, 449, 469) == FRAME, "board frame")
    check(game.pixel(shot, 29, 50) == BACKGROUND and game.pixel(shot, 450, 469) == BACKGROUND, "frame edges")
    board = game.board(shot)
    empty = [cell for cell, colour in board.items() if colour is None]
    check(len(empty) == 97, f"{100 - len(empty)} balls on a new board, expected 3")
    for cell in empty[:5]:
        cx, cy = cell_centre(*cell)
        check(game.pixel(shot, cx - 15, cy - 15) == FIELD, f"field colour in cell {cell}")
    # The pen is two pixels wide; each grid line runs through its coordinate.
    for coordinate in range(60, 461, 40):
        check(GRID in (game.pixel(shot, 60, coordinate), game.pixel(shot, 60, coordinate - 1)),
              f"horizontal grid line at y = {coordinate}")
    for coordinate in range(40, 441, 40):
        check(GRID in (game.pixel(shot, coordinate, 70), game.pixel(shot, coordinate - 1, 70)),
              f"vertical grid line at x = {coordinate}")
    resources = game.resources
    button_mask = Bitmap(os.path.join(resources, "buttonmask.bmp"))
    check_sprite_pair(game, shot, 480, 120, Bitmap(os.path.join(resources, "replay.bmp")), button_mask, "Replay")
    check_sprite_pair(game, shot, 480, 180, Bitmap(os.path.join(resources, "exit.bmp")), button_mask, "Exit")
    check_sprite_pair(game, shot, 480, 420, Bitmap(os.path.join(resources, "about.bmp")),
                      Bitmap(os.path.join(resources, "aboutmask.bmp")), "About")
    balls = Bitmap(os.path.join(resources, "balls.bmp"))
    ball_mask = Bitmap(os.path.join(resources, "ballmask.bmp"))
    ball_colours = {balls.rgb(20 + 40 * column, 20): column for column in range(7)}
    for cell, colour in board.items():
        if colour is None:
            continue
        check(colour in ball_colours, f"cell {cell} shows {colour}, no ball's colour")
        column = ball_colours[colour]
        left, top = 40 + 40 * cell[0], 60 + 40 * cell[1]
        for y in range(4, 36):
            for x in range(4, 36):
                if ball_mask.rgb(x, y) == BLACK:
                    seen = game.pixel(shot, left + x, top + y)
                    check(seen == balls.rgb(40 * column + x, y), f"ball in cell {cell} at ({x}, {y}): {seen}")
    check_text_band(game, shot, 30, 20, "record line")
    check_text_band(game, shot, 460, 50, "score line")
    check_text_band(game, shot, 460, 90, "level line")
    game.key(game.window, "Escape")
    check(game.wait_for_exit() == 0, "the program ends with exit code 0")


def selectable_move(board):
    """A ball and an empty cell it can reach, preferring a long walk."""
    best = None
    for cell, colour in board.items():
        if colour is None:
            continue
        targets = reachable(board, cell)
        if targets:
            target = max(targets, key=lambda t: abs(t[0] - cell[0]) + abs(t[1] - cell[1]))
            distance = abs(target[0] - cell[0]) + abs(target[1] - cell[1])
            if best is None or distance > best[2]:
                best = (cell, target, distance)
    return best


def test_move(game):
    """Select a ball (its frame appears), move it (it walks there), two new balls drop."""
    game.start()
    before = game.settled_board()
    source, target, _ = selectable_move(before)
    game.click(*cell_centre(*source))
    left, top = 40 + 40 * source[0], 60 + 40 * source[1]
    select = Bitmap(os.path.join(game.resources, "select.bmp"))
    # The frame's red mark at the top left corner of the cell, laid over the field with SRCAND.
    mark = select.rgb(4, 1)
    expected = tuple(a & b for a, b in zip(mark, FIELD))
    poll(lambda: game.pixel(game.shot(), left + 4, top + 1) == expected, 5, 0.1, "the selection frame")
    game.save(game.shot(), "selected")
    game.click(*cell_centre(*target))
    # The ball walks: somewhere on the way it stands on neither end.
    after = game.settled_board()
    game.save(game.shot(), "moved")
    check(after[source] is None, f"the cell {source} the ball left is empty")
    check(after[target] == before[source], f"the ball stands on {target}")
    check(ball_count(after) == ball_count(before) + 2, f"{ball_count(after) - ball_count(before)} new balls, "
          "expected 2")
    # Esc in the middle of the next walk: the window goes with its timers, and the program
    # ends cleanly.
    source, target, _ = selectable_move(after)
    game.click(*cell_centre(*source))
    time.sleep(0.2)
    game.click(*cell_centre(*target))
    xdotool("key", "Escape")
    check(game.wait_for_exit() == 0, "Esc during a walk ends the program with exit code 0")


def test_exit_question(game):
    """Exit asks "提示" while the game runs: Cancel keeps the game, OK ends it."""
    game.start()
    game.click(510, 210)
    box = wait_for_window(MESSAGE_TITLE)
    time.sleep(0.3)
    game.save(Shot(), "exit_question")
    game.key(box, "Escape")
    wait_for_no_window(MESSAGE_TITLE)
    time.sleep(0.5)
    check(game.running(), "Cancel keeps the game")
    game.click(510, 210)
    box = wait_for_window(MESSAGE_TITLE)
    game.key(box, "Return")
    check(game.wait_for_exit() == 0, "OK ends the program with exit code 0")


def tile_cells(game, shot, photos, board):
    """How many ball cells show their picture tile instead of the ball."""
    shown = 0
    for cell, colour in board.items():
        if colour is None:
            continue
        left, top = 40 + 40 * cell[0], 60 + 40 * cell[1]
        matches = [column for column in range(7)
                   if all(game.pixel(shot, left + x, top + y) == photos.rgb(40 * column + x, y)
                          for x, y in ((10, 10), (20, 20), (30, 12), (12, 30)))]
        shown += 1 if matches else 0
    return shown


def test_hot_key(game):
    """Ctrl+Alt+Shift+F2 swaps the balls for picture tiles and back, with the About box open too."""
    game.start()
    board = game.settled_board()
    photos = Bitmap(os.path.join(game.resources, "photos.bmp"))
    check(tile_cells(game, game.shot(), photos, board) == 0, "balls, not tiles, at the start")
    xdotool("key", "ctrl+alt+shift+F2")
    poll(lambda: tile_cells(game, game.shot(), photos, board) == 3, 5, 0.1, "the picture tiles")
    game.save(game.shot(), "tiles")
    xdotool("key", "ctrl+alt+shift+F2")
    poll(lambda: tile_cells(game, game.shot(), photos, board) == 0, 5, 0.1, "the balls again")

    # The About box runs its own loop, owned by the game window; the hot key still reaches
    # the game window behind it. The box opens over the middle of the board: it moves off
    # the game window first, and any tile counts still.
    game.click(530, 436)
    about = wait_for_window(ABOUT_TITLE)
    time.sleep(0.3)
    game.save(Shot(), "about")
    xdotool("windowmove", "--sync", str(about), "640", "540")
    poll(lambda: window_geometry(about)[0] >= 630, 5, 0.1, "the About box to move")
    xdotool("key", "ctrl+alt+shift+F2")
    poll(lambda: tile_cells(game, game.shot(), photos, board) > 0, 5, 0.1, "tiles behind the About box")
    close_window(about)
    wait_for_no_window(ABOUT_TITLE)
    check(game.running(), "closing the About box keeps the game")
    game.key(game.window, "Escape")
    check(game.wait_for_exit() == 0, "Esc ends the program with exit code 0")


def transient_for(window):
    """The window that the window manager is told owns this one, or None."""
    output = run("xprop", "-id", str(window), "WM_TRANSIENT_FOR", check_status=False)
    words = output.split()
    return int(words[-1], 16) if words and words[-1].startswith("0x") else None


def test_about(game):
    """The About box: owned by the game window, which takes no click while the box is open;
    it closes with Esc, the close button, its OK button and Enter, and opens again each time,
    leaving the game as it was."""
    game.start()
    before = game.settled_board()
    ball = next(cell for cell, colour in before.items() if colour is not None)
    left, top = 40 + 40 * ball[0], 60 + 40 * ball[1]
    check(game.pixel(game.shot(), left + 4, top + 1) == FIELD, f"the ball in cell {ball} is not selected at first")
    for number, close_with in enumerate(("Escape", "close button", "OK button", "Return")):
        game.click(530, 436)
        about = wait_for_window(ABOUT_TITLE)
        check(transient_for(about) == game.window, f"the About box is owned by {transient_for(about)}, "
              f"expected the game window {game.window}")
        time.sleep(0.3)
        if number == 0:
            game.save(Shot(), "about")
        # The box moves off the game window; then a click on a ball of the game window
        # behind it selects nothing.
        xdotool("windowmove", "--sync", str(about), "640", "540")
        box_x, box_y, box_width, box_height = poll(
            lambda: (lambda g: g if g[0] >= 630 else None)(window_geometry(about)), 5, 0.1, "the About box to move")
        game.click(*cell_centre(*ball))
        time.sleep(0.3)
        if close_with == "Escape":
            game.key(about, "Escape")
        elif close_with == "close button":
            close_window(about)
        elif close_with == "OK button":
            # The OK button at its template place: 220, 83 in dialog units, 50 x 14 in size,
            # of a box 277 x 103 units.
            xdotool("mousemove", str(box_x + (220 + 25) * box_width // 277), str(box_y + (83 + 7) * box_height // 103))
            time.sleep(0.05)
            xdotool("click", "1")
        else:
            game.key(about, "Return")
        wait_for_no_window(ABOUT_TITLE)
        check(game.running(), f"closing the About box with {close_with} ended the game")
        # The pointer leaves the board, so that no hover frame shows.
        xdotool("mousemove", *(str(v) for v in game.screen(600, 300)))
        time.sleep(0.2)
        shot = game.shot()
        check(game.pixel(shot, left + 4, top + 1) == FIELD, f"the ball in cell {ball} was selected through the "
              f"About box (closed with {close_with})")
        check(game.board(shot) == before, f"the About box (closed with {close_with}) changed the board")
    game.key(game.window, "Escape")
    check(game.wait_for_exit() == 0, "Esc ends the program with exit code 0")


# The keyboard and where the windows open.

SCREEN_SIZE = (1024, 768)
# The outer window of the game: the client area and wine's frame around it (3 pixels each
# side and below, the caption and 3 pixels above).
WINDOW_SIZE = (630, 520)


def centre(geometry):
    x, y, width, height = geometry
    return x + width // 2, y + height // 2


def check_centred(inner, outer, what, slack=3):
    (x, y), (ox, oy) = centre(inner), centre(outer)
    check(abs(x - ox) <= slack and abs(y - oy) <= slack, f"{what}: the middle of its client area is at ({x}, {y}), "
          f"expected ({ox}, {oy})")


def select_mark(game):
    """The colour of the selection (and hover) frame's top left mark over the field."""
    mark = Bitmap(os.path.join(game.resources, "select.bmp")).rgb(4, 1)
    return tuple(a & b for a, b in zip(mark, FIELD))


def marked(game, shot, cell):
    left, top = 40 + 40 * cell[0], 60 + 40 * cell[1]
    return game.pixel(shot, left + 4, top + 1) == select_mark(game)


def arrows(here, there):
    """The arrow keys that lead the keyboard's cell from one cell to another."""
    dx, dy = there[0] - here[0], there[1] - here[1]
    return ["Right"] * max(dx, 0) + ["Left"] * max(-dx, 0) + ["Down"] * max(dy, 0) + ["Up"] * max(-dy, 0)


def press(*keys):
    if keys:
        xdotool("key", "--delay", "40", *keys)


def test_keyboard(game):
    """A whole move from the keyboard alone; Space during the walk picks nothing up; the
    buttons' keys ask as the buttons do; the mouse takes the marks back."""
    game.start()
    # The pointer leaves the board for a place in the game window off the board and the
    # buttons, where no cell is marked; then it rests.
    xdotool("mousemove", *(str(v) for v in game.screen(600, 300)))
    before = game.settled_board()
    source, target, distance = selectable_move(before)
    game.key(game.window, "Right")
    poll(lambda: marked(game, game.shot(), (0, 0)), 5, 0.1, "the keyboard's cell on the first cell")
    press(*arrows((0, 0), source))
    poll(lambda: marked(game, game.shot(), source), 5, 0.1, f"the keyboard's cell on the ball at {source}")
    press("space")
    time.sleep(0.3 * TIME_SCALE)
    press(*arrows(source, target))
    poll(lambda: marked(game, game.shot(), target), 5, 0.1, f"the keyboard's cell on {target}")
    check(marked(game, game.shot(), source), "Space did not pick the ball up")
    game.save(game.shot(), "keyboard_picked_up")
    # Space sends the ball off; at once the cell goes onto another ball and Space again.
    other = next(cell for cell, colour in before.items() if colour is not None and cell != source)
    xdotool("key", "space", *arrows(target, other), "space")
    after = game.settled_board()
    game.save(game.shot(), "keyboard_moved")
    check(after[source] is None and after[target] == before[source], f"the ball did not walk to {target}")
    check(ball_count(after) == ball_count(before) + 2, f"{ball_count(after) - ball_count(before)} new balls")
    press("Left" if other[0] > 0 else "Right")
    time.sleep(0.3 * TIME_SCALE)
    check(not marked(game, game.shot(), other), "Space during the walk picked a ball up")

    # The mouse over the board takes the marks back.
    free = next(cell for cell, colour in after.items() if colour is None)
    xdotool("mousemove", *(str(v) for v in game.screen(*cell_centre(*free))))
    poll(lambda: marked(game, game.shot(), free), 5, 0.1, "the marks under the mouse")
    xdotool("mousemove", *(str(v) for v in game.screen(600, 300)))

    for keys in ("ctrl+n", "n", "ctrl+q", "q"):
        game.key(game.window, keys)
        box = wait_for_window(MESSAGE_TITLE)
        check(transient_for(box) == game.window, f"{keys}: the question is owned by the game window")
        game.key(box, "Escape")
        wait_for_no_window(MESSAGE_TITLE)
        time.sleep(0.3)
        check(game.running() and game.settled_board() == after, f"Esc on the question of {keys} changed the game")
    game.key(game.window, "a")
    about = wait_for_window(ABOUT_TITLE)
    game.key(about, "Escape")
    wait_for_no_window(ABOUT_TITLE)
    game.key(game.window, "q")
    box = wait_for_window(MESSAGE_TITLE)
    game.key(box, "Return")
    check(game.wait_for_exit() == 0, "OK on the question of Q ends the program with exit code 0")


def test_placement(game):
    """The game window opens in the middle of the screen, the About box in the middle of the
    game window, wherever that is."""
    game.start()
    game.refresh_geometry()
    client = (*game.origin, *game.size)
    print(f"the game window's client area at {client}")
    check_centred(client, (0, 0, *SCREEN_SIZE), "the game window on the screen", slack=14)
    for move_to in (None, (20, 30)):
        if move_to is not None:
            xdotool("windowmove", "--sync", str(game.window), *(str(v) for v in move_to))
            poll(lambda: window_geometry(game.window)[0] < 100, 5, 0.1, "the game window to move")
            game.refresh_geometry()
        game.click(530, 436)
        about = wait_for_window(ABOUT_TITLE)
        time.sleep(0.3)
        box = window_geometry(about)
        game.refresh_geometry()
        print(f"the About box's client area at {box}, the game window's at {(*game.origin, *game.size)}")
        game.save(Shot(), "placement_about" + ("_moved" if move_to else ""))
        check_centred(box, (*game.origin, *game.size), f"the About box over the game window at {move_to}")
        game.key(about, "Escape")
        wait_for_no_window(ABOUT_TITLE)
    game.key(game.window, "Escape")
    check(game.wait_for_exit() == 0, "Esc ends the program with exit code 0")


def registry_view(program):
    """reg's option for the registry view the program has: on 64-bit Windows a 32-bit
    program's HKLM\\Software is a separate tree (WOW6432Node)."""
    with open(program, "rb") as exe:
        header = exe.read(4096)
    pe = struct.unpack_from("<I", header, 0x3C)[0]
    machine = struct.unpack_from("<H", header, pe + 4)[0]
    return "/reg:32" if machine == 0x14C else "/reg:64"


def registry_values(program):
    output = run(WINE, "reg", "query", RECORD_KEY, registry_view(program), check_status=False)
    values = {}
    for line in output.splitlines():
        parts = line.split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2].strip() if len(parts) > 2 else "")
    return values


def play_to_the_name_dialog(game, name_title=NAME_TITLE, message_title=MESSAGE_TITLE):
    """Plays moves until the game ends above the record; answers the name dialog's window."""
    turns = 0
    name_dialog = None
    while name_dialog is None:
        check(turns < 400, "the game did not end")
        board = game.settled_board()
        move = selectable_move(board)
        if move is None:
            # The last turn filled the board after its walk was seen: the game has ended and
            # the name dialog is on its way.
            name_dialog = wait_for_window(name_title)
            break
        source, target, _ = move
        game.click(*cell_centre(*source))
        time.sleep(0.1)
        game.click(*cell_centre(*target))
        turns += 1
        # After the turn: maybe a level-up message, maybe the end of the game.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            name_dialog = (find_windows(name_title) or [None])[0]
            if name_dialog:
                break
            message = (find_windows(message_title) or [None])[0]
            if message:
                game.key(message, "Return")
                wait_for_no_window(message_title)
            after = game.board(game.shot())
            if after[source] is None and after[target] is not None and after != board:
                break
            time.sleep(0.1)
    print(f"the game ended after {turns} turns")
    time.sleep(0.3)
    return name_dialog


def store_record(program, name, score):
    """Puts a record in the registry, as another copy of the game stores one."""
    view = registry_view(program)
    if name is not None:
        run(WINE, "reg", "add", RECORD_KEY, "/v", "username", "/t", "REG_EXPAND_SZ", "/d", name, "/f", view)
    run(WINE, "reg", "add", RECORD_KEY, "/v", "Scores", "/t", "REG_DWORD", "/d", f"0x{score & 0xffffffff:08x}", "/f",
        view)


def test_record(game):
    """With a record of -5 stored, a game played to its end asks for a name and stores it."""
    store_record(game.program, None, -5)
    game.start()
    name_dialog = play_to_the_name_dialog(game)
    game.save(Shot(), "name_dialog")
    game.refresh_geometry()
    check_centred(window_geometry(name_dialog), (*game.origin, *game.size), "the name dialog over the game window")
    # OK with an empty name: the dialog stays and says so.
    game.key(name_dialog, "Return")
    message = wait_for_window(MESSAGE_TITLE)
    game.save(Shot(), "empty_name")
    game.key(message, "Return")
    wait_for_no_window(MESSAGE_TITLE)
    check(find_windows(NAME_TITLE), "the name dialog stays open after an empty name")
    game.key(name_dialog, "Tab")
    xdotool("type", "--delay", "50", "Tester")
    game.key(name_dialog, "Return")
    wait_for_no_window(NAME_TITLE)
    values = registry_values(game.program)
    check(values.get("username", ("", ""))[0] == "REG_EXPAND_SZ", f"username stored as REG_EXPAND_SZ: {values}")
    check(values["username"][1] == "Tester", f"the name stored: {values['username']}")
    check(values.get("Scores", ("", ""))[0] == "REG_DWORD", f"Scores stored as REG_DWORD: {values}")
    check(values["Scores"][1] != "0xfffffffb", f"the new score replaced the record of -5: {values['Scores']}")
    # The restart question: Cancel leaves the game over; Replay then starts anew at once.
    question = wait_for_window(MESSAGE_TITLE)
    game.key(question, "Escape")
    wait_for_no_window(MESSAGE_TITLE)
    game.save(game.shot(), "game_over")
    game.click(510, 150)
    poll(lambda: ball_count(game.board(game.shot())) == 3, 5, 0.1, "a new board")
    check(not find_windows(MESSAGE_TITLE), "Replay after the end asks nothing")
    game.save(game.shot(), "replayed")
    game.key(game.window, "Escape")
    check(game.wait_for_exit() == 0, "Esc ends the program with exit code 0")


def record_line(game, shot):
    """The pixels of the record line's band, left to right, top to bottom."""
    return [game.pixel(shot, x, y) for y in range(20, 36) for x in range(30, 620)]


def test_record_kept(game):
    """Two copies in turn. The first starts against a record of -5; while it runs, a record of
    2,000,000,000 is stored, as another copy stores one. The first game ends lower: it asks
    for a name as always, but the stored record stays, and its record line shows it, as the
    second copy, started afterwards, shows it too."""
    store_record(game.program, None, -5)
    game.start()
    before = record_line(game, game.shot())
    store_record(game.program, "Winner", 2000000000)
    name_dialog = play_to_the_name_dialog(game)
    game.key(name_dialog, "Tab")
    xdotool("type", "--delay", "50", "Tester")
    game.key(name_dialog, "Return")
    wait_for_no_window(NAME_TITLE)
    values = registry_values(game.program)
    check(values.get("username", ("", ""))[1] == "Winner" and values.get("Scores", ("", ""))[1] == "0x77359400",
          f"the better record must stay: {values}")
    question = wait_for_window(MESSAGE_TITLE)
    game.key(question, "Escape")
    wait_for_no_window(MESSAGE_TITLE)
    # The record line shows the record from the next repaint on: the pointer off the board and
    # then over a cell, so that the hover cell changes whichever cell the last click was on.
    xdotool("mousemove", *(str(v) for v in game.screen(600, 300)))
    xdotool("mousemove", *(str(v) for v in game.screen(*cell_centre(4, 4))))

    def changed_record_line():
        line = record_line(game, game.shot())
        return line if line != before else None

    first = poll(changed_record_line, 5, 0.2, "the first copy's record line to change")
    game.save(game.shot(), "first_copy_after_its_game")
    game.key(game.window, "Escape")
    check(game.wait_for_exit() == 0, "Esc ends the first copy with exit code 0")

    second = Game(game.program, game.resources, game.shots)
    try:
        second.start()
        shot = second.shot()
        second.save(shot, "second_copy")
        check(record_line(second, shot) == first, "the first copy's record line differs from the stored record's, "
              "which the second copy shows")
        second.key(second.window, "Escape")
        check(second.wait_for_exit() == 0, "Esc ends the second copy with exit code 0")
    finally:
        second.stop()


# Languages.

# The player's language settings and the catalog each gives (None: the original). Under wine
# they are the POSIX locale's, which wine makes the user's languages.
LANGUAGE_SETTINGS = [
    ({"LANG": "C.UTF-8"}, None),
    ({"LANG": "zh_CN.UTF-8"}, None),
    ({"LANG": "de_DE.UTF-8"}, None),
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "zh_CN"}, None),
    ({"LANG": "en_US.UTF-8"}, "en"),
    ({"LANG": "en_GB.UTF-8"}, "en"),
    ({"LANG": "de_DE.UTF-8", "LANGUAGE": "de:en"}, "en"),
    ({"LANG": "zh_TW.UTF-8"}, "zh_TW"),
    ({"LANG": "zh_HK.UTF-8"}, "zh_TW"),
]
LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")
# The buttons of a message box come from Windows, in the user's language.
OK_CANCEL = {None: ["OK", "Cancel"], "en": ["OK", "Cancel"], "zh_TW": ["確定", "取消"]}


def language_environment(setting):
    env = {name: value for name, value in os.environ.items() if name not in LANGUAGE_VARIABLES}
    env.update(setting)
    return env


def exact(title):
    return "^" + re.escape(title) + "$"


class Languages:
    """The extra arguments of the tests of languages: the reader of the dialogs' texts and the
    catalogs, by the name of their language's folder."""

    def __init__(self, arguments):
        self.reader = arguments[0]
        self.catalogs = {Path(catalog).parent.parent.name: catalog for catalog in arguments[1:]}

    def texts(self, language):
        return Texts(os.path.join(RESOURCES, "texts.h"), self.catalogs[language] if language else None)

    def dialogs(self):
        """The dialog windows open now: title, texts and buttons, as the player reads them."""
        output = run(WINE, self.reader)
        windows = []
        for line in output.splitlines():
            kind, _, text = line.rstrip("\r").partition(" ")
            text = text.replace("\\n", "\n")
            if kind == "window":
                windows.append({"title": text, "texts": [], "buttons": []})
            elif windows and kind in ("text", "button"):
                windows[-1][kind + "s"].append(text)
        return windows

    def dialog(self, title, text):
        """The dialog of that title that shows that text, once USER has it."""
        seen = []

        def found():
            seen[:] = self.dialogs()
            return next((window for window in seen if window["title"] == title and text in window["texts"]), None)
        try:
            return poll(found, 10 * TIME_SCALE, 0.3, f"the dialog {title!r} with {text!r}")
        except TestFailure as failure:
            raise TestFailure(f"{failure}; the desktop shows {seen}") from None


RESOURCES = ""
LANGUAGES = None


def text_bands(game, shot):
    """The three text lines' rows, which a new game shows alike whatever its balls."""
    points = [(x, y) for y in range(18, 38) for x in range(28, 620)]
    points += [(x, y) for y in list(range(48, 68)) + list(range(88, 108)) for x in range(455, 620)]
    return bytes(channel for point in points for channel in game.pixel(shot, *point))


def test_languages(game):
    """The program speaks the first of the user's languages that it has, else the original,
    whatever Windows' own choice of a resource would fall back to; the settings that ask for
    no language it has show the original, pixel for pixel."""
    original = None
    for number, (setting, language) in enumerate(LANGUAGE_SETTINGS):
        texts = LANGUAGES.texts(language)
        described = " ".join(f"{name}={value}" for name, value in setting.items())
        player = Game(game.program, game.resources, game.shots, env=language_environment(setting),
                      main_title=exact(texts["TEXT_MAIN_CAPTION"]))
        try:
            player.start()
            xdotool("mousemove", *(str(v) for v in player.screen(600, 300)))
            time.sleep(0.3)
            shot = player.shot()
            player.save(shot, f"setting-{number}-{language or 'original'}")
            bands = text_bands(player, shot)
            if language is None:
                original = original or bands
                check(bands == original, f"{described}: the text lines differ from the original's")
            else:
                check(original is not None and bands != original, f"{described}: the original's text lines")
            player.key(player.window, "Escape")
            check(player.wait_for_exit() == 0, f"{described}: Esc ends the program with exit code 0")
        finally:
            player.stop()


def play_in_language(game, language, setting):
    """One whole game in a language: the questions, the About box, the name dialog and its
    refusal and the restart question, each read from USER against the language's catalog;
    the message boxes' buttons are Windows' own, in the user's language."""
    texts = LANGUAGES.texts(language)
    store_record(game.program, None, -5)
    player = Game(game.program, game.resources, game.shots, env=language_environment(setting),
                  main_title=exact(texts["TEXT_MAIN_CAPTION"]))
    caption = texts["TEXT_MESSAGE_CAPTION"]
    try:
        player.start()
        for point, question, name in (((510, 210), "TEXT_CONFIRM_EXIT", "exit"),
                                      ((510, 150), "TEXT_CONFIRM_REPLAY", "replay")):
            player.click(*point)
            box = wait_for_window(exact(caption))
            shown = LANGUAGES.dialog(caption, texts[question])
            check(shown["buttons"] == OK_CANCEL[language], f"the {name} question's buttons: {shown['buttons']}")
            player.save(Shot(), f"{name}_question")
            player.key(box, "Escape")
            wait_for_no_window(exact(caption))

        player.click(530, 436)
        about = wait_for_window(exact(texts["TEXT_ABOUT_CAPTION"]))
        shown = LANGUAGES.dialog(texts["TEXT_ABOUT_CAPTION"], texts["TEXT_ABOUT_DESCRIPTION"])
        for name in ("TEXT_ABOUT_NOTE", "TEXT_ABOUT_CONTACT_FIRST", "TEXT_ABOUT_CONTACT_SECOND"):
            check(texts[name] in shown["texts"], f"the About box lacks {texts[name]!r}: {shown}")
        check(shown["buttons"] == [texts["TEXT_OK_BUTTON"]], f"the About box's button: {shown['buttons']}")
        player.save(Shot(), "about")
        player.key(about, "Escape")
        wait_for_no_window(exact(texts["TEXT_ABOUT_CAPTION"]))

        name_dialog = play_to_the_name_dialog(player, exact(texts["TEXT_USERINFO_CAPTION"]), exact(caption))
        shown = LANGUAGES.dialog(texts["TEXT_USERINFO_CAPTION"], texts["TEXT_USERINFO_PROMPT"])
        check(shown["buttons"] == [texts["TEXT_OK_BUTTON"]], f"the name dialog's button: {shown['buttons']}")
        player.save(Shot(), "name_dialog")
        player.key(name_dialog, "Return")
        refusal = wait_for_window(exact(caption))
        shown = LANGUAGES.dialog(caption, texts["TEXT_EMPTY_NAME"])
        check(shown["buttons"] == OK_CANCEL[language][:1], f"the refusal's button: {shown['buttons']}")
        player.save(Shot(), "empty_name")
        player.key(refusal, "Return")
        wait_for_no_window(exact(caption))
        player.key(name_dialog, "Tab")
        xdotool("type", "--delay", "50", "Tester")
        player.key(name_dialog, "Return")
        wait_for_no_window(exact(texts["TEXT_USERINFO_CAPTION"]))

        question = wait_for_window(exact(caption))
        shown = LANGUAGES.dialog(caption, texts["TEXT_GAME_OVER_RESTART"])
        check(shown["buttons"] == OK_CANCEL[language], f"the restart question's buttons: {shown['buttons']}")
        player.save(Shot(), "restart_question")
        player.key(question, "Escape")
        wait_for_no_window(exact(caption))
        check(registry_values(game.program).get("username", ("", ""))[1] == "Tester", "the name was not stored")
        player.key(player.window, "Escape")
        check(player.wait_for_exit() == 0, "Esc ends the program with exit code 0")
    finally:
        player.stop()


def test_game_en(game):
    play_in_language(game, "en", {"LANG": "en_GB.UTF-8"})


def test_game_zh_tw(game):
    play_in_language(game, "zh_TW", {"LANG": "zh_TW.UTF-8"})


TESTS = {
    "layout": test_layout,
    "move": test_move,
    "exit_question": test_exit_question,
    "hot_key": test_hot_key,
    "about": test_about,
    "record": test_record,
    "record_kept": test_record_kept,
    "keyboard": test_keyboard,
    "placement": test_placement,
    "languages": test_languages,
    "game_en": test_game_en,
    "game_zh_TW": test_game_zh_tw,
}


def main():
    global RESOURCES, LANGUAGES
    name, program, resources, shots = sys.argv[1:5]
    RESOURCES = resources
    if len(sys.argv) > 5:
        LANGUAGES = Languages(sys.argv[5:])
    os.makedirs(shots, exist_ok=True)
    game = Game(program, resources, shots)
    try:
        TESTS[name](game)
    except TestFailure as failure:
        try:
            game.save(Shot(), "failure")
        except Exception:  # the screenshot is only a help for reading the failure
            pass
        print(f"FAILED {name}: {failure}")
        return 1
    finally:
        game.stop()
    print(f"PASSED {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
