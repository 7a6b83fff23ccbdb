#!/usr/bin/env python3
"""Compares the frames that Windows' GDI (Kolvane.exe under wine64) and our software raster
(kolvane-snapshot, the headless backend) draw for the same game state, pixel by pixel,
and reports where they differ: pen lines, sprite masks, text bands and the rest. The two
must agree on every pixel outside the text bands (the fonts differ); any other difference
fails, with the exit status 1.

Run it in an X server with a window manager and a wine64 prefix, as compare-raster.sh
prepares them (DISPLAY and WINEPREFIX set):
    compare_raster.py KOLVANE_EXE KOLVANE_SNAPSHOT RESOURCE_DIR OUT_DIR
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kolvane_e2e as e2e  # noqa: E402


def read_png(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          check=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return width, height, data


TEXT_BANDS = ("record text band", "score and level text bands")


def region_of(x, y):
    """The part of the window a client pixel belongs to."""
    if 20 <= y < 40 and 30 <= x < 400:
        return TEXT_BANDS[0]
    if 460 <= x < 624 and (50 <= y < 70 or 90 <= y < 110):
        return TEXT_BANDS[1]
    if 480 <= x < 540 and 120 <= y < 240:
        return "Replay and Exit buttons"
    if 480 <= x < 585 and 420 <= y < 452:
        return "About button"
    if 38 <= x < 442 and 58 <= y < 462:
        if (x + 1) % 40 in (0, 1, 2, 3) or (y - 60 + 1) % 40 in (0, 1, 2, 3):
            return "grid lines and cell edges"
        return "cell interiors (balls, tiles, frames)"
    if 30 <= x < 450 and 50 <= y < 470:
        return "board frame"
    return "background"


def compare(name, windows_shot, game, snapshot_path, out_dir):
    width, height, data = read_png(snapshot_path)
    differences = {}
    diff_image = bytearray(width * height * 3)
    for y in range(height):
        for x in range(width):
            ours = tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3])
            gdi = game.pixel(windows_shot, x, y)
            at = (y * width + x) * 3
            if ours != gdi:
                region = region_of(x, y)
                entry = differences.setdefault(region, [0, []])
                entry[0] += 1
                if len(entry[1]) < 8:
                    entry[1].append(((x, y), gdi, ours))
                diff_image[at:at + 3] = b"\xff\x00\x00"
            else:
                diff_image[at:at + 3] = bytes(c // 3 for c in gdi)
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                    f"PNG24:{os.path.join(out_dir, name + '-diff.png')}"], input=bytes(diff_image), check=True)
    print(f"== {name}: {sum(v[0] for v in differences.values())} of {width * height} pixels differ")
    for region, (count, examples) in sorted(differences.items()):
        print(f"  {region}: {count} pixels; e.g. " + ", ".join(
            f"{point} GDI {gdi} ours {ours}" for point, gdi, ours in examples[:4]))
    return differences


def line_profile(game, shot, snapshot_path):
    """Which rows and columns each grid line covers, in both pictures, and its ends."""
    width, _, data = read_png(snapshot_path)

    def ours(x, y):
        return tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3])

    def covered(pixel, positions):
        return [p for p in positions if pixel(p) == e2e.GRID]

    for coordinate in (60, 260, 460):
        gdi_rows = covered(lambda y: game.pixel(shot, 60, y), range(coordinate - 3, coordinate + 4))
        our_rows = covered(lambda y: ours(60, y), range(coordinate - 3, coordinate + 4))
        print(f"  horizontal line y = {coordinate}: GDI rows {gdi_rows}, ours {our_rows}")
    for coordinate in (40, 240, 440):
        gdi_columns = covered(lambda x: game.pixel(shot, x, 70), range(coordinate - 3, coordinate + 4))
        our_columns = covered(lambda x: ours(x, 70), range(coordinate - 3, coordinate + 4))
        print(f"  vertical line x = {coordinate}: GDI columns {gdi_columns}, ours {our_columns}")
    # The ends: row 100 from x = 35 to 45 and 435 to 445 (the frame lies beyond the field).
    for label, xs in (("left end of y = 100", range(35, 46)), ("right end of y = 100", range(435, 446))):
        gdi = [x for x in xs if game.pixel(shot, x, 100) == e2e.GRID]
        mine = [x for x in xs if ours(x, 100) == e2e.GRID]
        print(f"  {label}: GDI columns {gdi}, ours {mine}")


def board_codes(game, shot, resources):
    balls = e2e.Bitmap(os.path.join(resources, "balls.bmp"))
    codes = {balls.rgb(20 + 40 * column, 20): column + 1 for column in range(7)}
    board = game.board(shot)
    return [codes.get(board[(x, y)], 0) if board[(x, y)] is not None else 0 for y in range(10) for x in range(10)]


def main():
    program, snapshot, resources, out_dir = sys.argv[1:5]
    os.makedirs(out_dir, exist_ok=True)
    game = e2e.Game(program, resources, out_dir)
    game.start()
    failures = []

    def compare_outside_text(name, ours, timeout=10.0):
        """Compares GDI's frame with ours; a frame that differs outside the text bands is
        read again until timeout, since wine may not have drawn the last change yet."""
        deadline = time.monotonic() + timeout * e2e.TIME_SCALE
        while True:
            shot = game.shot()
            differences = compare(name, shot, game, ours, out_dir)
            outside = [f"{name}: {count} pixels differ in the {region}"
                       for region, (count, _) in sorted(differences.items()) if region not in TEXT_BANDS]
            if not outside or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        game.save(shot, "gdi-" + name.replace(" ", "-"))
        failures.extend(outside)
        return shot

    try:
        # The pointer away from the window: no hover frame.
        e2e.xdotool("mousemove", "1010", "760")
        time.sleep(0.5)
        codes = board_codes(game, game.shot(), resources)
        board_file = os.path.join(out_dir, "board.txt")
        with open(board_file, "w") as file:
            file.write(" ".join(str(code) for code in codes) + "\n")
        plain = os.path.join(out_dir, "ours-plain.png")
        subprocess.run([snapshot, plain, "--board", board_file], check=True)
        shot = compare_outside_text("plain board", plain)
        line_profile(game, shot, plain)

        # A selected ball, the pointer still on it: selection and hover frame on one cell.
        ball = next(i for i, code in enumerate(codes) if code)
        x, y = ball % 10, ball // 10
        selected = os.path.join(out_dir, "ours-selected.png")
        subprocess.run([snapshot, selected, "--board", board_file, "--select", f"{x},{y}", "--hover", f"{x},{y}"],
                       check=True)
        game.click(*e2e.cell_centre(x, y))
        compare_outside_text("selected ball", selected)

        # Picture tiles.
        photos = os.path.join(out_dir, "ours-photos.png")
        subprocess.run([snapshot, photos, "--board", board_file, "--select", f"{x},{y}", "--hover", f"{x},{y}",
                        "--photos"], check=True)
        e2e.xdotool("key", "ctrl+alt+shift+F2")
        compare_outside_text("picture tiles", photos)
    finally:
        game.stop()
    for failure in failures:
        print("FAILED:", failure)
    print("FAILED: the raster differs from GDI outside the text bands" if failures
          else "PASSED: the raster draws as GDI does outside the text bands")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
