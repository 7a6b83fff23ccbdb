#!/usr/bin/python3
"""Draws the program's icon as PNG files at the sizes a desktop's launcher uses.

Usage:  python3 tools/art/draw_icons.py OUTPUT_DIR SIZE...

Writes OUTPUT_DIR/SIZExSIZE/kolvane.png for each size, from the same drawing as the icon
in res/kolvane.ico (draw_art.py), so that large icons are drawn large rather than
enlarged from 48 pixels. The build runs it for the desktop icons of the package.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_art  # noqa: E402


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: draw_icons.py OUTPUT_DIR SIZE...")
    out_dir = sys.argv[1]
    for size in (int(word) for word in sys.argv[2:]):
        if not 16 <= size <= 1024:
            sys.exit(f"draw_icons.py: {size} is not an icon size")
        folder = os.path.join(out_dir, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        draw_art.icon_surface(size).write_to_png(os.path.join(folder, "kolvane.png"))


if __name__ == "__main__":
    main()
