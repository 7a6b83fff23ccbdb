"""Helpers of the desktop end-to-end tests: screens larger than the GTK tests' own (for
scales of 2 and more), an XSETTINGS daemon that changes GTK's window scale while the game
runs, a Weston compositor started by the test (headless, or nested in the X server for
input), pictures as RGB bytes, and the frames that kolvane-snapshot draws for comparison.

The X server, the window manager and the game are driven with the GTK tests' module
kolvane_e2e (tests/e2e/gtk), which this folder's scripts put on their path.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "gtk"))

from kolvane_e2e import (BACKGROUND, CELL, Game, Session, TestFailure, check,  # noqa: E402
                         poll, stop_process)

WIDTH, HEIGHT = 624, 491  # the client area in logical pixels


# --- Pictures -------------------------------------------------------------------------


class Picture:
    """RGB pixels, three bytes each, row by row from the top."""

    def __init__(self, width, height, data):
        check(len(data) == width * height * 3, "a picture's bytes do not match its size")
        self.width, self.height, self.data = width, height, bytes(data)

    @staticmethod
    def from_x(image):
        """A picture of an X screen capture (kolvane_e2e.Image, B, G, R, X bytes)."""
        rows = bytearray()
        for y in range(image.height):
            line = image.data[y * image.stride:y * image.stride + image.width * 4]
            rgb = bytearray(image.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows += rgb
        return Picture(image.width, image.height, rows)

    @staticmethod
    def from_png(path):
        size = subprocess.run(["identify", "-format", "%w %h", str(path)], capture_output=True, text=True,
                              check=True).stdout.split()
        raw = subprocess.run(["convert", str(path), "-alpha", "off", "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
        return Picture(int(size[0]), int(size[1]), raw)

    def rgb(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at:at + 3])

    def row(self, y, left=0, right=None):
        right = self.width if right is None else right
        start = (y * self.width + left) * 3
        return self.data[start:start + (right - left) * 3]

    def crop(self, left, top, width, height):
        check(left >= 0 and top >= 0 and left + width <= self.width and top + height <= self.height,
              f"a crop of {width} x {height} at ({left}, {top}) leaves the {self.width} x {self.height} picture")
        return Picture(width, height, b"".join(self.row(top + y, left, left + width) for y in range(height)))

    def enlarged(self, scale):
        """Every pixel as a square of scale × scale pixels (nearest neighbour)."""
        rows = []
        for y in range(self.height):
            line = self.row(y)
            wide = b"".join(line[x:x + 3] * scale for x in range(0, len(line), 3))
            rows.extend([wide] * scale)
        return Picture(self.width * scale, self.height * scale, b"".join(rows))

    def sampled(self, scale):
        """The top-left device pixel of each scale × scale square: the logical picture."""
        rows = []
        for y in range(0, self.height, scale):
            line = self.row(y)
            rows.append(b"".join(line[x:x + 3] for x in range(0, len(line), 3 * scale)))
        return Picture(self.width // scale, self.height // scale, b"".join(rows))

    def as_image(self):
        """The same pixels as a kolvane_e2e.Image, for the GTK tests' readers."""
        from kolvane_e2e import Image
        data = bytearray(self.width * self.height * 4)
        data[0::4], data[1::4], data[2::4] = self.data[2::3], self.data[1::3], self.data[0::3]
        return Image(self.width, self.height, self.width * 4, bytes(data))

    def save_png(self, path):
        self.as_image().save_png(path)


def differences(picture, expected, outside=(), inside=None):
    """Pixels that differ, as a count and the first few places. Rectangles are (left, top,
    right, bottom); pixels in any of `outside` are skipped, and when `inside` is given only
    pixels in it are compared."""
    check((picture.width, picture.height) == (expected.width, expected.height),
          f"a {picture.width} x {picture.height} picture against a {expected.width} x {expected.height} one")
    count, places = 0, []
    for y in range(picture.height):
        spans = [(0, picture.width)] if inside is None else (
            [(inside[0], inside[2])] if inside[1] <= y < inside[3] else [])
        for left, top, right, bottom in outside:
            if top <= y < bottom:
                spans = [piece for a, b in spans for piece in ((a, min(b, left)), (max(a, right), b)) if
                         piece[0] < piece[1]]
        for a, b in spans:
            if picture.row(y, a, b) == expected.row(y, a, b):
                continue
            for x in range(a, b):
                if picture.rgb(x, y) != expected.rgb(x, y):
                    count += 1
                    if len(places) < 5:
                        places.append(((x, y), picture.rgb(x, y), expected.rgb(x, y)))
    return count, places


def mixed_squares(picture, scale, rect):
    """How many scale × scale squares of a logical rectangle hold more than one colour: an
    enlarged picture has none; text drawn at the device resolution has many."""
    left, top, right, bottom = rect
    count = 0
    for y in range(top, bottom):
        for x in range(left, right):
            first = picture.rgb(x * scale, y * scale)
            if any(picture.rgb(x * scale + dx, y * scale + dy) != first for dy in range(scale) for dx in
                   range(scale)):
                count += 1
    return count


def scaled_rect(rect, scale):
    return tuple(value * scale for value in rect)


# --- Frames the headless backend draws ------------------------------------------------


class Snapshots:
    """kolvane-snapshot: the frame of a board as the game draws it, and its text bands."""

    def __init__(self, program, folder):
        self.program, self.folder = Path(program), Path(folder)

    def frame(self, board, scale=1):
        board_file = self.folder / "board.txt"
        board_file.write_text(" ".join(str(code) for code in board))
        out = self.folder / f"snapshot-{scale}.png"
        result = subprocess.run([str(self.program), str(out), "--board", str(board_file), "--scale", str(scale),
                                 "--text-bands"], capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"kolvane-snapshot failed: {result.stderr}")
        bands = [tuple(int(v) for v in line.split()[1:]) for line in result.stdout.splitlines()
                 if line.startswith("band ")]
        check(len(bands) == 3, f"the snapshot shows {len(bands)} text bands, expected 3: {result.stdout!r}")
        return Picture.from_png(out), bands


def read_board(picture, art, scale=1):
    """The board a frame shows, read from its logical pixels."""
    return art.read_board((picture.sampled(scale) if scale > 1 else picture).as_image())


def check_crisp(picture, snapshots, art, scale, what):
    """A frame at a whole scale: outside the texts it is the frame at scale 1 enlarged by
    whole pixels, and its text bands are drawn at the device resolution."""
    board = read_board(picture, art, scale)
    check(-1 not in board, f"{what}: cells that show neither the field nor a ball: {board}")
    plain, bands = snapshots.frame(board)
    device = [scaled_rect(band, scale) for band in bands]
    count, places = differences(picture, plain.enlarged(scale), outside=device)
    check(count == 0, f"{what}: {count} pixels outside the text bands differ from the frame at scale 1 enlarged "
                      f"{scale} times, first at {places}")
    sharp, _ = snapshots.frame(board, scale)
    for band, rect in zip(bands, device):
        count, places = differences(picture, sharp, inside=rect)
        check(count == 0, f"{what}: the text band {band} differs from the text drawn at {scale} device pixels "
                          f"a pixel in {count} places, first at {places}")
        mixed = mixed_squares(picture, scale, band)
        check(mixed > 50, f"{what}: the text band {band} has {mixed} pixels whose device pixels differ; the text "
                          "looks enlarged, not drawn at the device resolution")
    return board, bands


# --- Screens for scales of 2 and more --------------------------------------------------


class LargeSession(Session):
    """A Session on a screen of the given size, optionally with an XSETTINGS daemon that
    tells GTK the window scale and can change it while the game runs."""

    def __init__(self, name, artifacts, screen=(1024, 768), window_manager=True, xsettings_scale=None):
        super().__init__(name, artifacts, window_manager)
        self.screen = screen
        self.xsettings_scale = xsettings_scale
        self.xsettingsd = None

    def _start(self):
        # The GTK tests' Session always asks Xvfb for 1024 × 768, too small for the window at
        # scale 2; its command is given the size this session needs.
        original = subprocess.Popen

        def with_screen(command, *args, **kwargs):
            if command and command[0] == "Xvfb":
                command = [f"{self.screen[0]}x{self.screen[1]}x24" if part == "1024x768x24" else part
                           for part in command]
            return original(command, *args, **kwargs)

        subprocess.Popen = with_screen
        try:
            super()._start()
        finally:
            subprocess.Popen = original
        if self.xsettings_scale is not None:
            self.xsettings_config = self.folder / "xsettingsd.conf"
            self.xsettings_config.write_text(f"Gdk/WindowScalingFactor {self.xsettings_scale}\n")
            self.xsettingsd = self.spawn(["xsettingsd", "-c", str(self.xsettings_config)], log="xsettingsd.log")
            poll(self._settings_owned, 10, what="xsettingsd to take the settings selection")

    def _settings_owned(self):
        x11 = self.x.x11
        x11.XGetSelectionOwner.restype = ctypes.c_ulong
        x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        return x11.XGetSelectionOwner(self.x.display, x11.XInternAtom(self.x.display, b"_XSETTINGS_S0", 0)) != 0

    def set_window_scale(self, scale):
        """Tells GTK, through XSETTINGS, the new window scale (as a desktop does when the
        window moves to a screen of another density)."""
        self.xsettings_config.write_text(f"Gdk/WindowScalingFactor {scale}\n")
        os.kill(self.xsettingsd.pid, signal.SIGHUP)

    def screenshot(self, name):
        path = self.artifacts / f"{name}.png"
        self.x.capture(0, 0, *self.screen).save_png(path)
        return path


def capture_client(game, scale):
    """The client area of the game's main window, in device pixels."""
    g = game.geometry()
    check((g["width"], g["height"]) == (WIDTH * scale, HEIGHT * scale),
          f"the client area is {g['width']} x {g['height']}, expected {WIDTH * scale} x {HEIGHT * scale}")
    return Picture.from_x(game.session.x.capture(g["x"], g["y"], g["width"], g["height"]))


def wait_size(game, scale, timeout=10):
    expected = (WIDTH * scale, HEIGHT * scale)
    poll(lambda: (lambda g: (g["width"], g["height"]) == expected)(game.geometry()), timeout, 0.05,
         f"the window to be {expected[0]} x {expected[1]}")


# --- Weston ---------------------------------------------------------------------------


class Weston:
    """Debian's weston, started for one test on a socket of its own: headless (pixman
    renderer, no input devices), or nested in an X server as a window whose input reaches
    the Wayland clients."""

    def __init__(self, folder, name, backend="headless", display=None, size=(1280, 1024), scale=1):
        self.folder, self.name = Path(folder), name
        self.runtime = self.folder / "runtime"
        self.runtime.mkdir(mode=0o700, exist_ok=True)
        command = ["weston", f"--backend={backend}-backend.so", "--use-pixman", f"--socket={name}",
                   f"--width={size[0]}", f"--height={size[1]}", "--idle-time=0", "--debug", "--no-config",
                   "--shell=desktop-shell.so"]
        if scale != 1:
            command.append(f"--scale={scale}")
        env = self.env()
        env.pop("DISPLAY", None)
        if display is not None:
            env["DISPLAY"] = display
        self.log = self.folder / f"weston-{name}.log"
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=open(self.log, "wb"), start_new_session=True, cwd=self.folder)
        poll(lambda: (self.runtime / name).exists() or self.process.poll() is not None, 15, 0.05,
             "weston's socket")
        check(self.process.poll() is None, f"weston ended at once:\n{self.log.read_text(errors='replace')}")
        # The shell's own client draws the background and the panel before windows show.
        time.sleep(1.0)

    def env(self, **changes):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND")}
        env.update(XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY=self.name, NO_AT_BRIDGE="1",
                   XDG_DATA_HOME=str(self.folder / "data"), XDG_CONFIG_HOME=str(self.folder / "config"),
                   XDG_CACHE_HOME=str(self.folder / "cache"))
        env.update(changes)
        return env

    def screenshot(self):
        """The output as weston's screenshooter takes it (weston runs with --debug for this)."""
        shots = self.folder / "shots"
        shots.mkdir(exist_ok=True)
        for old in shots.glob("*.png"):
            old.unlink()
        result = subprocess.run(["weston-screenshooter"], env=self.env(), cwd=shots, capture_output=True,
                                text=True, timeout=20)
        check(result.returncode == 0, f"weston-screenshooter failed: {result.stderr}")
        found = list(shots.glob("*.png"))
        check(len(found) == 1, "weston-screenshooter wrote no picture")
        return Picture.from_png(found[0])

    def stop(self):
        stop_process(self.process)


def find_client_area(picture, width=WIDTH, height=HEIGHT):
    """The top-left corner of the game's client area on a compositor's screen: the first
    place where a whole row of the window's background starts, with neither the pixel to
    its left nor the one above it of that colour."""
    colour = bytes(BACKGROUND)
    run = colour * width
    for y in range(1, picture.height - height):
        line = picture.row(y)
        start = line.find(run)
        while start != -1:
            if start % 3 == 0:
                x = start // 3
                if x > 0 and picture.rgb(x - 1, y) != BACKGROUND and picture.rgb(x, y - 1) != BACKGROUND:
                    return x, y
            start = line.find(run, start + 1)
    return None


def start_wayland_game(weston, program, *arguments, log_name="kolvane-wayland.log", **env_changes):
    log = weston.folder / log_name
    process = subprocess.Popen([str(program), *arguments], env=weston.env(**env_changes), stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=open(log, "wb"), start_new_session=True)
    return process, log


def problems_in(log):
    text = Path(log).read_text(errors="replace") if Path(log).exists() else ""
    return [line for line in text.splitlines()
            if "CRITICAL" in line or "WARNING" in line or "Gtk-" in line or "Gdk-" in line]


def make_folder(prefix):
    return Path(tempfile.mkdtemp(prefix=prefix))


def remove_folder(folder):
    shutil.rmtree(folder, ignore_errors=True)


__all__ = ["BACKGROUND", "CELL", "Game", "HEIGHT", "LargeSession", "Picture", "Snapshots", "TestFailure", "WIDTH",
           "Weston", "capture_client", "check", "check_crisp", "differences", "find_client_area", "make_folder",
           "mixed_squares", "poll", "problems_in", "read_board", "re", "remove_folder", "scaled_rect",
           "start_wayland_game", "stop_process", "wait_size"]
