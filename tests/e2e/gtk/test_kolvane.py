#!/usr/bin/env python3
"""End-to-end scenarios of the Linux program, each on its own virtual X server.

Usage: test_kolvane.py --program build/linux/kolvane --resources res --artifacts DIR SCENARIO

Screenshots of each scenario are kept in DIR/SCENARIO/ for a person to look at (the
Chinese texts must show as text, not as boxes).
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from kolvane_e2e import (ABOUT_AREA, BACKGROUND, CELL, EXIT_AREA, FIELD, FRAME, GRID,
                         HOT_KEY, MAIN_TITLE, REPLAY_AREA, Art, Session, TestFailure, Texts, cell_centre, check,
                         distances_from, far_move, has_marks, neighbours, poll, run_scenario,
                         run_through)

NAME_DIALOG_TITLE = "^请输入你的名字$"
ABOUT_TITLE = "^关于Kolvane$"
BOX_TITLE = "^提示$"
OFF_BOARD = (600, 20)  # client pixels on no cell and no button
# The dialogs' client sizes: their templates in dialog units (6 × 13 pixels to 4 × 8 units).
ABOUT_SIZE = ((277 * 6 + 2) // 4, (103 * 13 + 4) // 8)
NAME_DIALOG_SIZE = ((209 * 6 + 2) // 4, (71 * 13 + 4) // 8)


def area_centre(area):
    return (area[0] + area[2]) // 2, (area[1] + area[3]) // 2


def count_balls(board):
    return sum(1 for code in board if code > 0)


def require_clean_log(game):
    problems = game.problems_logged()
    check(not problems, "the program reported problems:\n" + "\n".join(problems))


def require_exit(game, how):
    status = game.wait_exit(5)
    check(status == 0, f"{how}: the program ended with status {status}, expected 0")


def stable_board(game, art, photos=False, timeout=3):
    """The board once every cell reads as empty or a colour (no box or dialog over it)."""
    return poll(lambda: (lambda b: b if -1 not in b else None)(game.board(photos, art)), timeout, 0.03,
                "a board that reads cleanly")


def ball_clear_of(game, window, board, margin=6, title_bar=30):
    """A ball whose whole cell lies outside window and its frame, or None."""
    main, other = game.geometry(), game.geometry(window)
    left, top = other["x"] - main["x"] - margin, other["y"] - main["y"] - title_bar
    right, bottom = other["x"] - main["x"] + other["width"] + margin, other["y"] - main["y"] + other["height"] + margin
    for index, code in enumerate(board):
        x, y = cell_centre(index % 10, index // 10)
        half = CELL // 2
        if code > 0 and (x + half < left or x - half > right or y + half < top or y - half > bottom):
            return index
    return None


def click_cell(game, index, window=None):
    game.click(*cell_centre(index % 10, index // 10), window=window)


class Frames:
    """Fast captures of the client area while something moves."""

    def __init__(self, game):
        g = game.geometry()
        self.session, self.rect = game.session, (g["x"], g["y"], g["width"], g["height"])

    def record(self, seconds):
        frames = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            frames.append(self.session.x.capture(*self.rect))
            time.sleep(0.005)
        return frames


# --- Scenarios ----------------------------------------------------------------------------


def scenario_window(args, art):
    """The main window: title, size, colours, buttons, three balls, hover, cursor, F1, close."""
    with Session("window", args.artifacts) as session:
        game = session.start_game(args.program)
        game.wait_main()
        check(game.title(game.main) == MAIN_TITLE, f"title {game.title(game.main)!r}")
        size = game.geometry()
        check((size["width"], size["height"]) == (624, 491),
              f"client area {size['width']} x {size['height']}, expected 624 x 491")
        icon = session.run(["xprop", "-id", str(game.main), "_NET_WM_ICON"])
        check("Icon (48 x 48)" in icon, "the window must show the program's 48 x 48 icon")
        hints = session.run(["xprop", "-id", str(game.main), "WM_NORMAL_HINTS"])
        check("minimum size: 624 by 491" in hints and "maximum size: 624 by 491" in hints,
              f"the window must keep its size:\n{hints}")

        game.move_mouse(*OFF_BOARD)
        image = game.capture()
        session.screenshot("new-game")
        for point, colour, what in (((5, 5), BACKGROUND, "background"), ((620, 487), BACKGROUND, "background"),
                                    ((33, 53), FRAME, "board frame"), ((445, 465), FRAME, "board frame")):
            check(image.rgb(*point) == colour, f"{what} at {point}: {image.rgb(*point)}, expected {colour}")
        for y in (70, 250, 450):
            check(any(image.rgb(x, y) == GRID for x in (39, 40, 41)), f"no vertical grid line at (40, {y})")
        for x in (50, 250, 430):
            check(any(image.rgb(x, y) == GRID for y in (59, 60, 61)), f"no horizontal grid line at ({x}, 60)")
        for area, bitmap, name in ((REPLAY_AREA, art.replay, "Replay"), (EXIT_AREA, art.exit, "Exit"),
                                   (ABOUT_AREA, art.about, "About")):
            left, top = area[0], area[1]
            for dx, dy in ((bitmap.width // 2, bitmap.height // 2), (bitmap.width // 2, bitmap.height // 3)):
                check(image.rgb(left + dx, top + dy) == bitmap.rgb(dx, dy), f"the {name} button is not drawn")
        board = art.read_board(image)
        check(-1 not in board, f"cells that show neither the field nor a ball: {board}")
        check(count_balls(board) == 3, f"a new game shows {count_balls(board)} balls, expected 3")
        for index, code in enumerate(board):
            if code == 0:
                x, y = cell_centre(index % 10, index // 10)
                check(image.rgb(x, y) == FIELD, "an empty cell must show the field colour")
        # Three lines of black text on pale bands.
        for left, top, width in ((30, 20, 300), (460, 50, 100), (460, 90, 100)):
            pixels = [image.rgb(x, y) for x in range(left, left + width) for y in range(top, top + 14)]
            check(pixels.count(FIELD) > 100 and sum(1 for p in pixels if max(p) < 90) > 30,
                  f"no text line at ({left}, {top})")

        # Hover marks follow the mouse over the board and go when it leaves.
        empty = board.index(0)
        game.move_mouse(*cell_centre(empty % 10, empty // 10))
        poll(lambda: has_marks(game.capture(), empty % 10, empty // 10), 2, what="the hover frame")
        game.move_mouse(*OFF_BOARD)
        poll(lambda: not has_marks(game.capture(), empty % 10, empty // 10), 2, what="the hover frame to go")

        # The hand over the three buttons, the arrow elsewhere.
        check(session.x.cursor() is not None, "the cursor cannot be read (XFixes is missing)")
        game.move_mouse(100, 30)
        arrow = poll(session.x.cursor, 2, what="the cursor")
        for area in (EXIT_AREA, REPLAY_AREA, ABOUT_AREA):
            game.move_mouse(*area_centre(area))
            hand = poll(lambda: (lambda c: c if c != arrow else None)(session.x.cursor()), 2,
                        what="the hand cursor over a button")
            game.move_mouse(100, 30)
            poll(lambda: session.x.cursor() == arrow, 2, what="the arrow cursor off the buttons")
        print(f"cursors: {arrow[0] or 'unnamed'} {arrow[1]}x{arrow[2]}, over the buttons {hand[0] or 'unnamed'} "
              f"{hand[1]}x{hand[2]}")

        # The hot key swaps the balls for the picture tiles and back, with NumLock or
        # CapsLock on too.
        for lock in (None, "Num_Lock", "Caps_Lock"):
            if lock:
                game.key(lock)
            for photos in (True, False):
                game.key(HOT_KEY)
                shown = poll(lambda: (lambda b: b if -1 not in b else None)(game.board(photos, art)), 2, 0.03,
                             f"the {'tiles' if photos else 'balls'} after the hot key with {lock or 'no lock'} on")
                check(shown == board, "the hot key changed the board")
            if lock:
                game.key(lock)

        # F1 opens nothing: there is no help.
        game.key("F1", window=game.main)
        time.sleep(0.5)
        check(game.windows(".") == [game.main], "F1 opened a window")
        check(game.board(art=art) == board, "F1 changed the board")

        game.close()
        require_exit(game, "the close button")
        check(not game.windows(BOX_TITLE), "the close button asked a question")
        require_clean_log(game)


def scenario_closing(args, art):
    """Enter, Esc and the close button end the game at once; Esc ends a walk with the window."""
    with Session("closing", args.artifacts) as session:
        for how in ("Return", "Escape", "close button", "Escape during a walk"):
            game = session.start_game(args.program)
            game.wait_main()
            if how == "close button":
                game.close()
            elif how == "Escape during a walk":
                start, target, steps = far_move(stable_board(game, art), 6)
                click_cell(game, start)
                click_cell(game, target)
                game.key("Escape", window=game.main)
            else:
                game.key(how, window=game.main)
            require_exit(game, how)
            require_clean_log(game)


def scenario_exit_question(args, art):
    """The Exit button asks first: Esc and the close button keep the game, OK ends it."""
    with Session("exit-question", args.artifacts) as session:
        game = session.start_game(args.program)
        game.wait_main()
        board = stable_board(game, art)
        for answer in ("Escape", "close button"):
            game.click(*area_centre(EXIT_AREA))
            box = game.wait_window(BOX_TITLE)
            check(game.transient_for(box) == game.main, "the question must belong to the game window")
            if answer == "Escape":
                session.screenshot("exit-question")
                # The game window takes no clicks while the question is open. The click goes
                # to a ball the box leaves in view: one under the box would press its buttons.
                ball = ball_clear_of(game, box, board)
                if ball is not None:
                    click_cell(game, ball)
                    time.sleep(0.3)
                    check(not has_marks(game.capture(), ball % 10, ball // 10),
                          "the game took a click behind the question")
                else:
                    # Replay, beside the box, would drop a new board.
                    game.click(*area_centre(REPLAY_AREA))
                    time.sleep(0.3)
                game.key("Escape", window=box)
            else:
                game.close(box)
            game.wait_no_window(BOX_TITLE)
            time.sleep(0.2)
            check(game.alive(), f"{answer} on the question ended the game")
            check(stable_board(game, art) == board, "the board changed behind the question")
        game.click(*area_centre(EXIT_AREA))
        box = game.wait_window(BOX_TITLE)
        game.key("Return", window=box)
        require_exit(game, "OK on the question")
        require_clean_log(game)


def scenario_walk(args, art):
    """Select, walk, new balls; clicks during the walk do nothing; the hot key during a walk."""
    with Session("walk", args.artifacts) as session:
        game = session.start_game(args.program)
        game.wait_main()
        frames = Frames(game)

        for round_number, with_hot_key in enumerate((False, True)):
            game.move_mouse(*OFF_BOARD)
            board = stable_board(game, art)
            start, target, steps = far_move(board, 6)
            colour = board[start]
            other = next(i for i, code in enumerate(board) if code > 0 and i != start)

            click_cell(game, start)
            game.move_mouse(*OFF_BOARD)
            poll(lambda: has_marks(game.capture(), start % 10, start // 10), 2, what="the selection frame")
            session.screenshot(f"selected-{round_number}")

            # The target, then at once a click on another ball (or the hot key) while it walks.
            tx, ty = cell_centre(target % 10, target // 10)
            ox, oy = cell_centre(other % 10, other // 10)
            command = ["mousemove", "--window", game.main, tx, ty, "click", 1]
            if with_hot_key:
                command += ["key", HOT_KEY]
            else:
                command += ["sleep", 0.05, "mousemove", "--window", game.main, ox, oy, "click", 1]
            command += ["mousemove", "--window", game.main, *OFF_BOARD]
            session.xdotool(*command)
            recorded = frames.record(0.03 * steps + 0.6)

            # Frames during the walk show the ball on a cell between the two.
            walking = []
            for image in recorded:
                shown = art.read_board(image, photos=with_hot_key)
                if -1 in shown or shown[start] != 0 or shown[target] != 0:
                    continue
                moved = [i for i, code in enumerate(shown) if code == colour and board[i] != colour]
                if count_balls(shown) == count_balls(board) and len(moved) == 1:
                    walking.append((image, moved[0]))
            check(len(walking) >= 2, f"{len(walking)} frames showed the ball on its way, expected 2 or more")
            check(len({cell for _, cell in walking}) >= 2, "the ball was seen on one cell only during its walk")
            walking[len(walking) // 2][0].save_png(session.artifacts / f"walking-{round_number}.png")

            after = stable_board(game, art, photos=with_hot_key)
            balls = count_balls(after)
            # A new ball may drop onto the start cell, so only the target and the count tell.
            if after[target] == colour:
                check(balls == count_balls(board) + 2, f"{balls} balls after a turn without a line, expected "
                      f"{count_balls(board) + 2}")
            else:
                check(balls < count_balls(board), "the ball is missing from its target and no line vanished")
            if not with_hot_key:
                check(not has_marks(game.capture(), other % 10, other // 10),
                      "a click during the walk selected a ball")
            session.screenshot(f"after-walk-{round_number}")

            if with_hot_key:
                # The tiles stay until the key comes again.
                game.key(HOT_KEY)
                back = poll(lambda: (lambda b: b if -1 not in b else None)(game.board(art=art)), 2, 0.03,
                            "the balls to come back")
                check(back == after, "the board changed with the picture switch")
        require_clean_log(game)


def scenario_about(args, art):
    """The About box: modal over the game, the hot key still works, closes every way, again and again."""
    with Session("about", args.artifacts) as session:
        game = session.start_game(args.program)
        game.wait_main()
        game.move_mouse(*OFF_BOARD)
        board = stable_board(game, art)
        for number, close_with in enumerate(("Escape", "close button", "OK button", "Return")):
            game.click(*area_centre(ABOUT_AREA))
            about = game.wait_window(ABOUT_TITLE)
            check(game.transient_for(about) == game.main, "the About box must belong to the game window")
            size = game.geometry(about)
            check((size["width"], size["height"]) == ABOUT_SIZE,
                  f"About box {size['width']} x {size['height']}, expected {ABOUT_SIZE}")
            if number == 0:
                time.sleep(0.3)
                session.screenshot("about")
                # The hot key reaches the game window while the box is open. The box moves
                # aside first, so that the whole board shows.
                session.xdotool("windowmove", "--sync", about, 0, 0)
                game.key(HOT_KEY)
                shown = poll(lambda: (lambda b: b if -1 not in b else None)(game.board(True, art)), 2, 0.03,
                             "the picture tiles while the About box is open")
                check(shown == board, "the hot key changed the board")
                session.screenshot("about-with-tiles")
            if close_with == "Escape":
                game.key("Escape", window=about)
            elif close_with == "close button":
                game.close(about)
            elif close_with == "OK button":
                # The OK button at its template place, 220, 83 in dialog units.
                game.click((220 * 6 + 2) // 4 + 30, (83 * 13 + 4) // 8 + 10, window=about)
            else:
                game.key("Return", window=about)
            game.wait_no_window(ABOUT_TITLE)
            check(game.alive(), f"closing the About box with {close_with} ended the game")
            if number == 0:
                check(stable_board(game, art, photos=True) == board, "the pictures did not stay switched")
                game.key(HOT_KEY, window=game.main)
        check(stable_board(game, art) == board, "the About box changed the game")
        require_clean_log(game)


def play_to_the_end(game, art, turns_allowed=120, name_title=NAME_DIALOG_TITLE):
    """Plays moves that make no line until the game ends; answers the number of turns."""
    frames = Frames(game)
    for turn in range(turns_allowed):
        if game.windows(name_title):
            return turn
        board = stable_board(game, art)
        # Short moves that make no line keep the score at 0; longer ones serve when every
        # short one would make a line.
        safe = []
        for reach in (lambda start: [t for t in neighbours(start) if board[t] == 0],
                      lambda start: list(distances_from(board, start))):
            for start, code in enumerate(board):
                if code <= 0:
                    continue
                without = [0 if i == start else c for i, c in enumerate(board)]
                safe += [(start, target) for target in reach(start) if run_through(without, target, code) < 5]
            if safe:
                break
        check(safe, f"every move would make a line on this board: {board}")
        start, target = safe[(turn * 7) % len(safe)]
        click_cell(game, start)
        click_cell(game, target)
        game.move_mouse(*OFF_BOARD)

        def turn_done():
            if game.windows(name_title):
                return True
            image = frames.session.x.capture(*frames.rect)
            shown = art.read_board(image)
            # New balls, or a line that vanished, change the count; the walk itself does not.
            return -1 not in shown and count_balls(shown) != count_balls(board)
        poll(turn_done, 5, 0.02, f"turn {turn + 1} to end")
    raise TestFailure(f"the game did not end within {turns_allowed} turns")


def read_registry(session):
    values = {}
    path = session.registry_path()
    if path.exists():
        for line in path.read_text(encoding="utf-8").splitlines():
            name, _, data = line.partition("=")
            if data:
                values[name.strip()] = data
    return values


def scenario_full_game(args, art):
    """A game to the end beats a stored record of -5: the name dialog, the empty-name box, the
    stored name and score, the restart question, and Esc ends the program."""
    with Session("full-game", args.artifacts) as session:
        session.registry_path().parent.mkdir(parents=True)
        session.registry_path().write_text(
            "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\nScores=dword:fffffffb\n", encoding="utf-8")
        game = session.start_game(args.program)
        game.wait_main()
        session.screenshot("record-of-minus-five")
        turns = play_to_the_end(game, art)
        print(f"the board filled up after {turns} turns")

        dialog = game.wait_window(NAME_DIALOG_TITLE)
        check(game.transient_for(dialog) == game.main, "the name dialog must belong to the game window")
        size = game.geometry(dialog)
        check((size["width"], size["height"]) == NAME_DIALOG_SIZE,
              f"name dialog {size['width']} x {size['height']}, expected {NAME_DIALOG_SIZE}")
        require_centred(size, game.geometry(), "the name dialog over the game window")
        time.sleep(0.3)
        session.screenshot("name-dialog")

        # The hot key reaches the game window behind the dialog: the full board shows tiles
        # wherever the dialog leaves it visible.
        game.key(HOT_KEY)
        corner = cell_centre(0, 0)
        poll(lambda: game.capture().rgb(*corner) in art.photo_centres, 2, 0.03, "the tiles behind the dialog")
        game.key(HOT_KEY)
        poll(lambda: game.capture().rgb(*corner) in art.ball_centres, 2, 0.03, "the balls behind the dialog")

        # OK with nothing typed: the focus starts on OK, so Enter presses it.
        game.key("Return", window=dialog)
        box = game.wait_window(BOX_TITLE)
        check(game.transient_for(box) == dialog, "the empty-name box must belong to the name dialog")
        time.sleep(0.3)
        session.screenshot("empty-name")
        game.key("Return", window=box)
        game.wait_no_window(BOX_TITLE)
        check(game.windows(NAME_DIALOG_TITLE) == [dialog], "the name dialog must stay open after an empty name")

        # A Chinese name and more letters than the field takes: it keeps 32 UTF-16 units.
        game.click(NAME_DIALOG_SIZE[0] // 2, (34 * 13 + 4) // 8 + 10, window=dialog)
        session.xdotool("type", "--delay", 30, "张三")
        session.xdotool("type", "--delay", 10, "abcdefghij" * 4)
        time.sleep(0.3)
        session.screenshot("name-typed")
        expected_name = "张三" + ("abcdefghij" * 4)[:30]
        game.key("Return", window=dialog)
        game.wait_no_window(NAME_DIALOG_TITLE)

        question = game.wait_window(BOX_TITLE)
        check(game.transient_for(question) == game.main, "the restart question must belong to the game window")
        values = read_registry(session)
        check(values.get("username") == "expand_sz:" + expected_name,
              f"stored name {values.get('username')!r}, expected {'expand_sz:' + expected_name!r}")
        check(values.get("Scores") == "dword:00000000",
              f"stored score {values.get('Scores')!r}, expected the final score 0")
        time.sleep(0.3)
        session.screenshot("restart-question")
        game.key("Return", window=question)
        game.wait_no_window(BOX_TITLE)
        board = stable_board(game, art)
        check(count_balls(board) == 3, f"the new game shows {count_balls(board)} balls, expected 3")
        session.screenshot("new-game-after-record")

        game.key("Escape", window=game.main)
        require_exit(game, "Esc after the record")
        require_clean_log(game)


def centre_of(geometry):
    return geometry["x"] + geometry["width"] // 2, geometry["y"] + geometry["height"] // 2


def require_centred(inner, outer, what, slack=24):
    """The middle of one window lies on the middle of another, to within the window manager's
    frame (a caption above, thin borders around)."""
    (x, y), (ox, oy) = centre_of(inner), centre_of(outer)
    check(abs(x - ox) <= slack and abs(y - oy) <= slack,
          f"{what}: its centre is at ({x}, {y}), expected near ({ox}, {oy})")


SCREEN = {"x": 0, "y": 0, "width": 1024, "height": 768}


def press_keys(game, *keys):
    """Keys for the game window, each pressed and released on its own."""
    game.session.xdotool("key", "--delay", 40, *keys)


def keys_to(here, there):
    """The arrow keys that lead the keyboard's cell from one cell index to another."""
    (hx, hy), (tx, ty) = (here % 10, here // 10), (there % 10, there // 10)
    return (["Right"] * (tx - hx) + ["Left"] * (hx - tx) + ["Down"] * (ty - hy) + ["Up"] * (hy - ty))


def scenario_keyboard(args, art):
    """A whole move from the keyboard alone: the first arrow shows the keyboard's cell on the
    first cell, the arrows lead it to a ball, Space picks it up, the arrows lead on to a free
    cell, Space sends the ball there. Space during the walk picks nothing up. Ctrl+N and N
    ask as Replay does, Ctrl+Q and Q as Exit does, A opens the About box, and the mouse
    takes the marks back."""
    with Session("keyboard", args.artifacts) as session:
        game = session.start_game(args.program)
        game.wait_main()
        game.move_mouse(*OFF_BOARD)
        board = stable_board(game, art)
        start, target, steps = far_move(board, 4)
        colour = board[start]
        other = next(i for i, code in enumerate(board) if code > 0 and i != start)

        game.key("Right", window=game.main)
        poll(lambda: has_marks(game.capture(), 0, 0), 2, what="the keyboard's cell on the first cell")
        press_keys(game, *keys_to(0, start))
        poll(lambda: has_marks(game.capture(), start % 10, start // 10), 2, what="the keyboard's cell on the ball")
        check(start == 0 or not has_marks(game.capture(), 0, 0), "the marks stayed on the first cell")
        press_keys(game, "space")
        session.screenshot("picked-up")
        # The selection stays on the ball when the keyboard's cell moves on.
        press_keys(game, *keys_to(start, target))
        poll(lambda: has_marks(game.capture(), target % 10, target // 10), 2, what="the keyboard's cell on the target")
        check(has_marks(game.capture(), start % 10, start // 10), "Space did not pick the ball up")

        # Space, then at once the cell onto another ball and Space again, during the walk.
        frames = Frames(game)
        session.xdotool("key", "space", *keys_to(target, other), "space")
        recorded = frames.record(0.03 * steps + 0.5)
        walking = [image for image in recorded if (lambda shown: -1 not in shown and shown[start] == 0
                                                   and shown[target] == 0)(art.read_board(image))]
        check(walking, "no frame showed the ball on its way")
        after = stable_board(game, art)
        check(after[target] == colour or count_balls(after) < count_balls(board),
              "the ball did not reach the cell that Space chose")
        session.screenshot("moved")
        # The keyboard's cell leaves the other ball: no selection frame stays on it.
        press_keys(game, "Left" if other % 10 > 0 else "Right")
        time.sleep(0.3)
        check(not has_marks(game.capture(), other % 10, other // 10), "Space during the walk picked a ball up")

        # The mouse takes the marks back when it moves over the board.
        free = next(i for i, code in enumerate(stable_board(game, art)) if code == 0)
        game.move_mouse(*cell_centre(free % 10, free // 10))
        poll(lambda: has_marks(game.capture(), free % 10, free // 10), 2, what="the marks under the mouse")
        game.move_mouse(*OFF_BOARD)
        poll(lambda: not has_marks(game.capture(), free % 10, free // 10), 2, what="the mouse's marks to go")

        # The buttons' keys ask as the buttons do; Esc on the question keeps the game.
        board = stable_board(game, art)
        for keys in ("ctrl+n", "n", "ctrl+q", "q"):
            game.key(keys, window=game.main)
            box = game.wait_window(BOX_TITLE)
            check(game.transient_for(box) == game.main, f"{keys}: the question must belong to the game window")
            if keys == "ctrl+n":
                time.sleep(0.3)
                session.screenshot("replay-question")
            game.key("Escape", window=box)
            game.wait_no_window(BOX_TITLE)
            check(game.alive() and stable_board(game, art) == board, f"Esc on the question of {keys} changed the game")
        game.key("a", window=game.main)
        about = game.wait_window(ABOUT_TITLE)
        check(game.transient_for(about) == game.main, "the About box must belong to the game window")
        game.key("Escape", window=about)
        game.wait_no_window(ABOUT_TITLE)
        game.key("ctrl+q", window=game.main)
        box = game.wait_window(BOX_TITLE)
        game.key("Return", window=box)
        require_exit(game, "OK on the question of Ctrl+Q")
        require_clean_log(game)


def scenario_placement(args, art):
    """The game window opens in the middle of the screen, the About box in the middle of the
    game window, wherever the game window is."""
    with Session("placement", args.artifacts) as session:
        game = session.start_game(args.program)
        game.wait_main()
        require_centred(game.geometry(), SCREEN, "the game window")
        for move_to in (None, (40, 60)):
            if move_to is not None:
                session.xdotool("windowmove", "--sync", game.main, *move_to)
                poll(lambda: game.geometry()["x"] < 200, 5, 0.05, "the game window to move")
            game.click(*area_centre(ABOUT_AREA))
            about = game.wait_window(ABOUT_TITLE)
            poll(lambda: game.geometry(about)["width"] == ABOUT_SIZE[0], 2, 0.05, "the About box at its size")
            time.sleep(0.2)
            require_centred(game.geometry(about), game.geometry(), f"the About box over the game window at {move_to}")
            session.screenshot(f"about-{'moved' if move_to else 'first'}")
            game.key("Escape", window=about)
            game.wait_no_window(ABOUT_TITLE)
        game.close()
        require_exit(game, "the close button")
        require_clean_log(game)


def grab_hot_key_elsewhere(display):
    """Another program takes Ctrl+Alt+Shift+F2 first: a child that holds the grab until killed."""
    code = r"""
import ctypes, ctypes.util, sys, time
x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                         ctypes.c_int, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x11.XOpenDisplay(sys.argv[1].encode())
root = x11.XDefaultRootWindow(display)
keycode = x11.XKeysymToKeycode(display, 0xFFBF)  # F2
for extra in (0, 2, 16, 18):  # none, CapsLock, NumLock, both
    x11.XGrabKey(display, keycode, 1 | 4 | 8 | extra, root, 0, 1, 1)  # Shift, Control, Mod1
x11.XSync(display, 0)
print("grabbed", flush=True)
while True:
    time.sleep(1)
"""
    helper = subprocess.Popen([sys.executable, "-c", code, display], stdout=subprocess.PIPE, text=True,
                              start_new_session=True)
    check(helper.stdout.readline().strip() == "grabbed", "the helper could not grab the key")
    return helper


def scenario_hot_key_taken(args, art):
    """A hot key that another program holds does not stop the game."""
    with Session("hot-key-taken", args.artifacts) as session:
        helper = grab_hot_key_elsewhere(session.display)
        session.processes.append(helper)
        game = session.start_game(args.program)
        game.wait_main()
        game.move_mouse(*OFF_BOARD)
        board = stable_board(game, art)
        ball = next(i for i, code in enumerate(board) if code > 0)
        click_cell(game, ball)
        game.move_mouse(*OFF_BOARD)
        poll(lambda: has_marks(game.capture(), ball % 10, ball // 10), 2, what="the game to take a click")
        game.key(HOT_KEY, window=game.main)
        time.sleep(0.4)
        check(game.alive(), "the game ended")
        check(stable_board(game, art) == board, "the key that another program holds reached the game")
        game.close()
        require_exit(game, "the close button")
        require_clean_log(game)


def scenario_no_display(args, art):
    """Without a display the program and ./play.sh say so in one line and end with an error."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for command, extra in (([str(args.program)], {}), ([str(args.program)], {"DISPLAY": ":9999"}),
                           ([str(args.play_script)], {})):
        result = subprocess.run(command, env=dict(env, **extra), capture_output=True, text=True, timeout=60)
        lines = result.stderr.strip().splitlines()
        check(result.returncode != 0, f"{command[0]} {extra} ended with status 0 without a display")
        check(len(lines) == 1 and "display" in lines[0],
              f"{command[0]} {extra} must say in one line that there is no display, said: {result.stderr!r}")


def scenario_install(args, art):
    """`cmake --install` puts the program, its menu entry and its icon in place."""
    check(args.build_dir is not None, "--build-dir is needed")
    prefix = Path(tempfile.mkdtemp(prefix="kolvane-install-"))
    try:
        result = subprocess.run(["cmake", "--install", str(args.build_dir), "--prefix", str(prefix)],
                                capture_output=True, text=True)
        check(result.returncode == 0, f"cmake --install failed: {result.stderr}")
        program = prefix / "bin" / "kolvane"
        check(program.is_file() and os.access(program, os.X_OK), "bin/kolvane is missing or not executable")
        entry = (prefix / "share" / "applications" / "kolvane.desktop").read_text(encoding="utf-8")
        lines = [line for line in entry.splitlines() if line and not line.startswith("#")]
        check(lines[0] == "[Desktop Entry]", "the menu entry must open with its group")
        for wanted in ("Type=Application", "Name=Kolvane", "Exec=kolvane", "Icon=kolvane",
                       "Categories=Game;LogicGame;"):
            check(wanted in lines, f"the menu entry lacks {wanted}")
        icon = (prefix / "share" / "icons" / "hicolor" / "48x48" / "apps" / "kolvane.png").read_bytes()
        check(icon.startswith(b"\x89PNG\r\n\x1a\n") and icon[12:16] == b"IHDR", "the icon is not a PNG")
        width, height, depth, colour_type = struct.unpack(">IIBB", icon[16:26])
        check((width, height) == (48, 48), f"the icon is {width} x {height}, expected 48 x 48")
        check(colour_type == 6 and depth == 8, "the icon must keep its transparency (8-bit RGBA)")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


PROBE_TITLE = "^" + re.escape(MAIN_TITLE) + "$"
MB_OK, MB_OKCANCEL_QUESTION, MB_YESNO_QUESTION = "0", "21", "24"
IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
# A box's type, what the player does in order, and the answer expected after the last step;
# the steps before it must leave the box open.
BOX_CASES = [
    (MB_OK, ["Return"], IDOK),
    (MB_OK, ["Escape"], IDOK),
    (MB_OK, ["close"], IDOK),
    (MB_OKCANCEL_QUESTION, ["Return"], IDOK),
    (MB_OKCANCEL_QUESTION, ["Escape"], IDCANCEL),
    (MB_OKCANCEL_QUESTION, ["close"], IDCANCEL),
    (MB_OKCANCEL_QUESTION, ["Tab", "Return"], IDCANCEL),
    (MB_YESNO_QUESTION, ["Escape", "close", "Return"], IDYES),
    (MB_YESNO_QUESTION, ["close", "Tab", "Return"], IDNO),
]


def scenario_message_boxes(args, art):
    """Message boxes answer as Windows does: OK or Yes by default, Esc and the close button
    give Cancel (OK in a lone OK box), and a Yes/No box waits for an answer."""
    with Session("message-boxes", args.artifacts) as session:
        probe = session.start_game(args.probe, "boxes", *[case[0] for case in BOX_CASES])
        owner = probe.wait_window(PROBE_TITLE)
        shot = set()
        for box_type, steps, expected in BOX_CASES:
            box = probe.wait_window(BOX_TITLE)
            check(probe.transient_for(box) == owner, "the box must belong to the window that opened it")
            if box_type not in shot:
                time.sleep(0.3)
                session.screenshot(f"box-{box_type}")
                shot.add(box_type)
            for number, step in enumerate(steps):
                if step == "close":
                    probe.close(box)
                else:
                    probe.key(step, window=box)
                if number < len(steps) - 1:
                    check(probe.read_line(0.4) is None, f"box {box_type}: {step} answered it")
                    check(probe.windows(BOX_TITLE) == [box], f"box {box_type}: {step} closed it")
            line = probe.read_line()
            check(line == f"answer {box_type} {expected}",
                  f"box {box_type} after {' '.join(steps)}: {line!r}, expected answer {expected}")
            # The next box may open at once, under the same title.
            poll(lambda: box not in probe.windows(BOX_TITLE), 5, what=f"box {box_type} to close")
        require_exit(probe, "the probe")
        require_clean_log(probe)


def scenario_name_field(args, art):
    """The name field: the focus starts on OK, the field takes 32 UTF-16 units (characters
    beyond the Basic Multilingual Plane count two), and Esc or the close button cancel."""
    with Session("name-field", args.artifacts) as session:
        probe = session.start_game(args.probe, "name")
        dialog = probe.wait_window(NAME_DIALOG_TITLE)
        # Letters typed at once go to the OK button, which has the focus, not to the field;
        # Tab leads on to the field.
        probe.key("x", window=dialog)
        probe.key("Tab")
        session.xdotool("type", "--delay", 30, "😀" * 20 + "abc")
        time.sleep(0.3)
        session.screenshot("name-full")
        probe.key("Return", window=dialog)
        expected = "😀" * 16
        line = probe.read_line()
        check(line == f"name 32 {expected}", f"the field held {line!r}, expected 32 units: {expected}")
        line = probe.read_line()
        check(line == "first 4 😀😀", f"a 5-unit buffer took {line!r}, expected 4 units and a zero")
        check(probe.read_line() == "result 1", "OK must end the dialog with IDOK")
        require_exit(probe, "the probe")

        for how in ("Escape", "close"):
            probe = session.start_game(args.probe, "name")
            # The window manager may still be working off the keyboard remaps of the
            # typed emoji before it maps a new window; under load that takes seconds.
            dialog = probe.wait_window(NAME_DIALOG_TITLE, 30)
            if how == "close":
                probe.close(dialog)
            else:
                probe.key(how, window=dialog)
            line = probe.read_line()
            check(line == "result 2", f"{how} on the name dialog gave {line!r}, expected result 2 (IDCANCEL)")
            require_exit(probe, "the probe")
            require_clean_log(probe)


# --- Languages --------------------------------------------------------------------------

# The player's language settings and the catalog each gives (None: the original).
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
    ({"LANG": "en_US.UTF-8", "LC_MESSAGES": "zh_TW.UTF-8"}, "zh_TW"),
]
# The variables of the language, cleared before each setting's own are set.
LANGUAGE_VARIABLES = ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")


def texts_in(args, language):
    catalog = None
    if language:
        catalog = args.build_dir / "share" / "locale" / language / "LC_MESSAGES" / "kolvane.mo"
    return Texts(args.resources / "texts.h", catalog)


def language_environment(setting):
    return {**{name: None for name in LANGUAGE_VARIABLES}, **setting}


def text_bands(image):
    """The pixels of the three text lines' rows, where a new game shows the same whatever its
    balls: the record line above the board, and the score and level lines beside it."""
    rows = [(x, y) for y in range(18, 38) for x in range(28, 620)]
    rows += [(x, y) for y in list(range(48, 68)) + list(range(88, 108)) for x in range(455, 620)]
    return bytes(channel for point in rows for channel in image.rgb(*point))


def scenario_languages(args, art):
    """The game speaks the first of the player's languages that it has, by gettext's rules;
    every setting that asks for no language it has shows the original, pixel for pixel."""
    with Session("languages", args.artifacts) as session:
        original_bands = None
        for number, (setting, language) in enumerate(LANGUAGE_SETTINGS):
            texts = texts_in(args, language)
            described = " ".join(f"{name}={value}" for name, value in setting.items()) or "no language variable"
            game = session.start_game(args.program, **language_environment(setting))
            game.wait_main(title=texts["TEXT_MAIN_CAPTION"])
            game.move_mouse(*OFF_BOARD)
            time.sleep(0.2)
            bands = text_bands(game.capture())
            if language is None:
                original_bands = original_bands or bands
                check(bands == original_bands, f"{described}: the text lines differ from the original's")
            else:
                check(original_bands is not None and bands != original_bands,
                      f"{described}: the text lines are the original's, expected {language}")
            session.screenshot(f"setting-{number}-{language or 'original'}")
            game.close()
            require_exit(game, f"the close button under {described}")
            require_clean_log(game)


def accessible_window(session, game, title=None):
    """The program's window of that title, or its message box, as a screen reader reads it,
    once it can. (A message box is read by its kind, not by its title.)"""
    seen = []

    def found():
        seen[:] = session.accessible_windows(game)
        return next((window for window in seen
                     if (window["title"] == title if title is not None else window["role"] == "alert")), None)
    try:
        return poll(found, 10, 0.2, f"the accessible window {title or 'of the message box'}")
    except TestFailure as failure:
        raise TestFailure(f"{failure}; the program shows {seen}") from None


def check_texts(window, texts, buttons, what):
    for text in texts:
        check(text in window["texts"], f"{what}: {text!r} is not among {window['texts']}")
    check(window["buttons"] == buttons, f"{what}: buttons {window['buttons']}, expected {buttons}")


def play_in_language(args, art, language, setting):
    """One whole game in a language, read as a screen reader reads it: the questions, the
    About box, the name dialog and its refusal, and the restart question."""
    texts = texts_in(args, language)
    with Session(f"game-{language}", args.artifacts) as session:
        session.start_accessibility()
        session.registry_path().parent.mkdir(parents=True)
        session.registry_path().write_text(
            "[HKEY_LOCAL_MACHINE\\Software\\Ulvetta\\Kolvane\\TopUser]\nScores=dword:fffffffb\n", encoding="utf-8")
        game = session.start_game(args.program, **language_environment(setting))
        game.wait_main(title=texts["TEXT_MAIN_CAPTION"])
        caption = texts["TEXT_MESSAGE_CAPTION"]
        box_title = "^" + re.escape(caption) + "$"
        ok_cancel = [texts["TEXT_OK_BUTTON"], texts["TEXT_CANCEL_BUTTON"]]

        for area, question, name in ((EXIT_AREA, "TEXT_CONFIRM_EXIT", "exit"),
                                     (REPLAY_AREA, "TEXT_CONFIRM_REPLAY", "replay")):
            game.click(*area_centre(area))
            box = game.wait_window(box_title)
            check_texts(accessible_window(session, game), [texts[question]], ok_cancel, f"the {name} question")
            session.screenshot(f"{name}-question")
            game.key("Escape", window=box)
            game.wait_no_window(box_title)

        game.click(*area_centre(ABOUT_AREA))
        about = game.wait_window("^" + re.escape(texts["TEXT_ABOUT_CAPTION"]) + "$")
        check_texts(accessible_window(session, game, texts["TEXT_ABOUT_CAPTION"]),
                    [texts[name] for name in ("TEXT_ABOUT_DESCRIPTION", "TEXT_ABOUT_NOTE", "TEXT_ABOUT_CONTACT_FIRST",
                                              "TEXT_ABOUT_CONTACT_SECOND")],
                    [texts["TEXT_OK_BUTTON"]], "the About box")
        time.sleep(0.3)
        session.screenshot("about")
        game.key("Escape", window=about)
        game.wait_no_window("^" + re.escape(texts["TEXT_ABOUT_CAPTION"]) + "$")

        name_title = "^" + re.escape(texts["TEXT_USERINFO_CAPTION"]) + "$"
        play_to_the_end(game, art, name_title=name_title)
        dialog = game.wait_window(name_title)
        check_texts(accessible_window(session, game, texts["TEXT_USERINFO_CAPTION"]), [texts["TEXT_USERINFO_PROMPT"]],
                    [texts["TEXT_OK_BUTTON"]], "the name dialog")
        time.sleep(0.3)
        session.screenshot("name-dialog")
        game.key("Return", window=dialog)
        refusal = game.wait_window(box_title)
        check(game.transient_for(refusal) == dialog, "the refusal must belong to the name dialog")
        check_texts(accessible_window(session, game), [texts["TEXT_EMPTY_NAME"]], [texts["TEXT_OK_BUTTON"]],
                    "the refusal of an empty name")
        session.screenshot("empty-name")
        game.key("Return", window=refusal)
        game.wait_no_window(box_title)
        game.key("Tab", window=dialog)
        session.xdotool("type", "--delay", 30, "Tester")
        game.key("Return", window=dialog)
        game.wait_no_window(name_title)

        question = game.wait_window(box_title)
        check_texts(accessible_window(session, game), [texts["TEXT_GAME_OVER_RESTART"]], ok_cancel,
                    "the restart question")
        session.screenshot("restart-question")
        game.key("Escape", window=question)
        game.wait_no_window(box_title)
        check(read_registry(session).get("username") == "expand_sz:Tester", "the name was not stored")
        game.key("Escape", window=game.main)
        require_exit(game, "Esc after the game")
        # ATK itself complains, now and then, of the states of accessible objects that the
        # reader asked about while their widgets went; anything else is the program's.
        problems = [line for line in game.problems_logged()
                    if "Atk-CRITICAL" not in line and "g_object_unref: assertion" not in line]
        check(not problems, "the program reported problems:\n" + "\n".join(problems))


def scenario_game_en(args, art):
    """A whole game in English, for a British English setting."""
    play_in_language(args, art, "en", {"LANG": "en_GB.UTF-8"})


def scenario_game_zh_tw(args, art):
    """A whole game in Traditional Chinese, for a Hong Kong setting behind German."""
    play_in_language(args, art, "zh_TW", {"LANG": "de_DE.UTF-8", "LANGUAGE": "de:zh_HK"})


SCENARIOS = {
    "window": scenario_window,
    "closing": scenario_closing,
    "exit-question": scenario_exit_question,
    "walk": scenario_walk,
    "about": scenario_about,
    "full-game": scenario_full_game,
    "hot-key-taken": scenario_hot_key_taken,
    "no-display": scenario_no_display,
    "install": scenario_install,
    "message-boxes": scenario_message_boxes,
    "name-field": scenario_name_field,
    "keyboard": scenario_keyboard,
    "placement": scenario_placement,
    "languages": scenario_languages,
    "game-en": scenario_game_en,
    "game-zh_TW": scenario_game_zh_tw,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", type=Path, required=True)
    parser.add_argument("--resources", type=Path, required=True)
    parser.add_argument("--artifacts", type=Path, required=True)
    parser.add_argument("--play-script", type=Path)
    parser.add_argument("--build-dir", type=Path)
    parser.add_argument("--probe", type=Path)
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    args = parser.parse_args()
    # A test run that is stopped still takes its X server and programs down with it.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    art = Art(args.resources)
    return run_scenario(SCENARIOS, args, art)


if __name__ == "__main__":
    sys.exit(main())
