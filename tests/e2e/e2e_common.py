"""What the two end-to-end drivers share, the Linux program's (gtk/kolvane_e2e.py) and the
Windows program's (wine/kolvane_e2e.py): failures, polling, the game window's layout and
colours in client pixels, one reader of the game's bitmaps, and the game's texts in a
language.
"""

import gettext
import os
import re
import struct
import time
from pathlib import Path

# Every wait is this many times as long where the machine itself is slow: in the test
# machine of the 32-bit program, an emulated one, programs start and draw several times
# as slowly as here.
TIME_SCALE = float(os.environ.get("KOLVANE_E2E_TIME_SCALE", "1"))

# The layout of the game window in client pixels.
BOARD_LEFT, BOARD_TOP, CELL = 40, 60, 40
EXIT_AREA = (480, 180, 540, 240)
REPLAY_AREA = (480, 120, 540, 180)
ABOUT_AREA = (480, 420, 585, 452)

BACKGROUND = (0, 51, 204)
FRAME = (80, 134, 220)
FIELD = (204, 204, 254)
GRID = (10, 104, 139)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def poll(predicate, timeout, interval=0.05, what="a condition"):
    """Calls predicate until it answers something true, and returns that; fails after timeout
    (scaled by TIME_SCALE)."""
    timeout *= TIME_SCALE
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def cell_centre(x, y):
    """The client pixel at the centre of board cell (x, y)."""
    return BOARD_LEFT + CELL * x + CELL // 2, BOARD_TOP + CELL * y + CELL // 2


class Bitmap:
    """An uncompressed .bmp of the game's resources: 16 bits a pixel (5-5-5), 24 or 32, rows
    stored from the bottom or from the top; pixels read as RGB.

    A 5-bit channel is widened as Windows widens it for a 32-bit screen, by repeating its top
    bits: (v << 3) | (v >> 2), so that white stays white and 0x1F red becomes 0xFF."""

    def __init__(self, path):
        data = Path(path).read_bytes()
        offset = struct.unpack_from("<I", data, 10)[0]
        width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        check(compression == 0, f"{path}: compressed bitmaps are not read here")
        check(bits in (16, 24, 32), f"{path}: {bits} bits a pixel are not read here")
        self.width, self.height = width, abs(height)
        self._bottom_up = height > 0
        self._bits = bits
        self._stride = (width * bits + 31) // 32 * 4
        self._data, self._offset = data, offset

    def rgb(self, x, y):
        row = self.height - 1 - y if self._bottom_up else y
        at = self._offset + row * self._stride + x * (self._bits // 8)
        if self._bits == 16:
            value = struct.unpack_from("<H", self._data, at)[0]
            return tuple(((value >> shift) & 31) << 3 | ((value >> shift) & 31) >> 2 for shift in (10, 5, 0))
        return self._data[at + 2], self._data[at + 1], self._data[at]


class Texts:
    """The texts the game shows in one language, by their names in res/texts.h: the originals,
    or their translations in a compiled catalog (kolvane.mo) of the language."""

    def __init__(self, texts_h, catalog=None):
        source = Path(texts_h).read_text(encoding="utf-8").replace("\\\n", " ")
        self.originals = {}
        for match in re.finditer(r'^#define (TEXT_\w+)\s+((?:"(?:[^"\\]|\\.)*"\s*)+)$', source, re.MULTILINE):
            pieces = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
            self.originals[match.group(1)] = re.sub(r"\\(.)", r"\1", "".join(pieces))
        self.translations = {}
        if catalog is not None:
            with open(catalog, "rb") as file:
                self.translations = gettext.GNUTranslations(file)._catalog

    def __getitem__(self, name):
        original = self.originals[name]
        return self.translations.get(original) or original

    def formatted(self, name, number):
        return self[name].replace("%d", str(number))
