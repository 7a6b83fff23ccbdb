"""Drives the Linux program in a real window on a private virtual X server.

A Session starts its own Xvfb (on a display number the server picks itself) with openbox,
and its own XDG folders, and removes everything again on the way out, failed or not. The
screen is read straight from the X server with XGetImage (through ctypes: the standard
library only), input goes through xdotool, window facts come from xwininfo and xprop.
"""

import ctypes
import ctypes.util
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from collections import deque
from pathlib import Path

# The helpers both end-to-end drivers share live one folder up; the scenarios import them
# from here together with the rest.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from e2e_common import (ABOUT_AREA, BACKGROUND, BOARD_LEFT, BOARD_TOP, CELL, EXIT_AREA, FIELD,  # noqa: E402,F401
                        FRAME, GRID, REPLAY_AREA, Bitmap, TestFailure, Texts, cell_centre, check, poll)

MAIN_TITLE = "Kolvane(Ulvetta 出品)"
HOT_KEY = "ctrl+alt+shift+F2"


# --- Pictures -------------------------------------------------------------------------


class Image:
    """Pixels read from the X server: rows of 32-bit B, G, R, X."""

    def __init__(self, width, height, stride, data):
        self.width, self.height, self.stride, self.data = width, height, stride, data

    def rgb(self, x, y):
        offset = y * self.stride + x * 4
        return self.data[offset + 2], self.data[offset + 1], self.data[offset]

    def crop(self, left, top, width, height):
        rows = b"".join(
            self.data[(top + row) * self.stride + left * 4:(top + row) * self.stride + (left + width) * 4]
            for row in range(height)
        )
        return Image(width, height, width * 4, rows)

    def save_png(self, path):
        """An RGB PNG, written with zlib alone."""
        raw = bytearray()
        for row in range(self.height):
            line = self.data[row * self.stride:row * self.stride + self.width * 4]
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            raw += b"\x00" + rgb

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        Path(path).write_bytes(
            b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6))
            + chunk(b"IEND", b""))


class Art:
    """What a cell shows at its centre, for each colour, as balls and as picture tiles."""

    def __init__(self, resources):
        resources = Path(resources)
        balls = Bitmap(resources / "balls.bmp")
        photos = Bitmap(resources / "photos.bmp")
        self.ball_centres = {balls.rgb(c * CELL + CELL // 2, CELL // 2): c + 1 for c in range(7)}
        self.photo_centres = {photos.rgb(c * CELL + CELL // 2, CELL // 2): c + 1 for c in range(7)}
        check(len(self.ball_centres) == 7 and len(self.photo_centres) == 7,
              "the seven colours must differ at the centre of their cells")
        self.replay = Bitmap(resources / "replay.bmp")
        self.exit = Bitmap(resources / "exit.bmp")
        self.about = Bitmap(resources / "about.bmp")

    def read_board(self, image, photos=False):
        """The board as 100 codes, row by row: 0 empty, 1..7 a colour, -1 unknown."""
        centres = self.photo_centres if photos else self.ball_centres
        board = []
        for y in range(10):
            for x in range(10):
                pixel = image.rgb(*cell_centre(x, y))
                board.append(0 if pixel == FIELD else centres.get(pixel, -1))
        return board


def has_marks(image, x, y):
    """Whether the red corner marks of the selection (or hover) frame tint cell (x, y).

    The marks are L shapes two pixels thick in the cell's corners. Their inner pixels lie
    outside a ball's disc and clear of the grid, so over balls they show the field colour
    unless a frame is drawn there. Picture tiles cover the whole cell: read marks over balls
    only."""
    left, top = BOARD_LEFT + CELL * x, BOARD_TOP + CELL * y
    arm = [(d, 2) for d in range(2, 9)] + [(2, d) for d in range(3, 9)]
    red = 0
    for dx, dy in arm:
        r, g, b = image.rgb(left + dx, top + dy)
        if r > 150 and g < 60 and b < 60:
            red += 1
    return red >= len(arm) - 3


# --- The board as a puzzle ------------------------------------------------------------


def neighbours(index):
    x, y = index % 10, index // 10
    for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
        if 0 <= nx < 10 and 0 <= ny < 10:
            yield ny * 10 + nx


def distances_from(board, start):
    """Steps from start to every empty cell it can reach through empty cells."""
    steps = {start: 0}
    queue = deque([start])
    while queue:
        here = queue.popleft()
        for there in neighbours(here):
            if there not in steps and board[there] == 0:
                steps[there] = steps[here] + 1
                queue.append(there)
    del steps[start]
    return steps


def far_move(board, minimum=1):
    """A ball and an empty cell it can reach, as far apart as possible: (start, target, steps)."""
    best = None
    for start, code in enumerate(board):
        if code <= 0:
            continue
        for target, steps in distances_from(board, start).items():
            if best is None or steps > best[2]:
                best = (start, target, steps)
    check(best is not None and best[2] >= minimum, f"no move of {minimum} steps or more on this board")
    return best


def stop_process(process, timeout=5):
    """Ends a program started in a process group of its own, and all it started: asked
    first, then killed."""
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def run_scenario(scenarios, args, art):
    """Plays the scenario that args names; the exit status of the test program."""
    try:
        scenarios[args.scenario](args, art)
    except TestFailure as failure:
        print(f"FAILED: {args.scenario}: {failure}", file=sys.stderr)
        return 1
    print(f"passed: {args.scenario}")
    return 0


def run_through(board, index, colour):
    """The longest straight run of colour through index if a ball of that colour lay there."""
    x, y = index % 10, index // 10
    longest = 1
    for dx, dy in ((1, 0), (0, 1), (1, 1), (1, -1)):
        count = 1
        for sign in (1, -1):
            nx, ny = x + sign * dx, y + sign * dy
            while 0 <= nx < 10 and 0 <= ny < 10 and board[ny * 10 + nx] == colour:
                count += 1
                nx, ny = nx + sign * dx, ny + sign * dy
        longest = max(longest, count)
    return longest


# --- The X server ---------------------------------------------------------------------


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class XConnection:
    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11 = self.x11
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # Errors (such as a window that went away) come back as results, not as an exit.
        self._error_handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x11.XSetErrorHandler(self._error_handler)
        self.display = x11.XOpenDisplay(display.encode())
        check(self.display, f"cannot connect to {display}")
        self.root = x11.XDefaultRootWindow(self.display)
        self.xfixes = None
        name = ctypes.util.find_library("Xfixes")
        if name:
            self.xfixes = ctypes.CDLL(name)
            self.xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_XFixesCursorImage)
            self.xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

    def capture(self, left, top, width, height):
        image = self.x11.XGetImage(self.display, self.root, left, top, width, height, 0xFFFFFFFFFFFFFFFF, 2)
        check(image, "XGetImage failed")
        try:
            contents = image.contents
            check(contents.bits_per_pixel == 32, "the screen must have 32 bits a pixel")
            data = ctypes.string_at(contents.data, contents.bytes_per_line * height)
            return Image(width, height, contents.bytes_per_line, data)
        finally:
            self.x11.XDestroyImage(image)

    def send_delete_window(self, window):
        """What a window manager's close button sends: WM_PROTOCOLS with WM_DELETE_WINDOW."""
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = self.x11.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self.x11.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        self.x11.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.display)

    def cursor(self):
        """The cursor on the screen now, as its name and pixels."""
        if self.xfixes is None:
            return None
        image = self.xfixes.XFixesGetCursorImage(self.display)
        if not image:
            return None
        contents = image.contents
        pixels = tuple(contents.pixels[i] & 0xFFFFFFFF for i in range(contents.width * contents.height))
        result = (contents.name.decode() if contents.name else "", contents.width, contents.height, pixels)
        self.x11.XFree(image)
        return result

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


# --- A private desktop ------------------------------------------------------------------


class Session:
    """A virtual X server with a window manager and private XDG folders, for one test."""

    def __init__(self, name, artifacts, window_manager=True):
        self.name = name
        self.artifacts = Path(artifacts) / name
        self.window_manager = window_manager
        self.processes = []
        self.folder = None
        self.x = None

    def __enter__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="kolvane-e2e-"))
        try:
            self._start()
        except BaseException as error:
            self.__exit__(type(error), error, None)
            raise
        return self

    def _start(self):
        for sub in ("data", "config", "cache", "runtime"):
            (self.folder / sub).mkdir(mode=0o700)
        if self.artifacts.exists():
            shutil.rmtree(self.artifacts)
        self.artifacts.mkdir(parents=True)
        read_end, write_end = os.pipe()
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(self.folder / "xvfb.log", "wb"), start_new_session=True)
        os.close(write_end)
        self.processes.append(server)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            check(ready, "Xvfb did not report its display number")
            piece = os.read(read_end, 16)
            check(piece, "Xvfb ended before reporting its display number")
            number += piece
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.x = XConnection(self.display)
        if self.window_manager:
            self.spawn(["openbox", "--sm-disable"], log="openbox.log")
            poll(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check_ok=False),
                 10, what="openbox to manage the screen")

    def __exit__(self, exception_type, exception, trace):
        if self.x is not None:
            if exception_type is not None:
                # What the screen showed when the test failed, for the person who looks.
                try:
                    self.screenshot("at-failure")
                except Exception:
                    pass
                # And what the programs printed.
                for log in self.folder.glob("*.log"):
                    shutil.copy(log, self.artifacts / log.name)
            self.x.close()
        for process in reversed(self.processes):
            stop_process(process, 3)
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def env(self, **changes):
        """The environment of a program of the session; a change to None removes a variable."""
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, XDG_DATA_HOME=str(self.folder / "data"),
                   XDG_CONFIG_HOME=str(self.folder / "config"), XDG_CACHE_HOME=str(self.folder / "cache"),
                   XDG_RUNTIME_DIR=str(self.folder / "runtime"), NO_AT_BRIDGE="1")
        for name, value in {**getattr(self, "accessibility", {}), **changes}.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return env

    def start_accessibility(self):
        """A D-Bus session and the accessibility bus on it, so that the programs started from now
        on can be read as a screen reader reads them (accessible_windows)."""
        read_end, write_end = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                               pass_fds=[write_end], env=self.env(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=open(self.folder / "dbus.log", "wb"),
                               start_new_session=True)
        os.close(write_end)
        self.processes.append(bus)
        address = b""
        deadline = time.monotonic() + 10
        while not address.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            check(ready, "the D-Bus session did not say its address")
            piece = os.read(read_end, 256)
            check(piece, "the D-Bus session ended before saying its address")
            address += piece
        os.close(read_end)
        self.accessibility = {"DBUS_SESSION_BUS_ADDRESS": address.decode().strip(), "NO_AT_BRIDGE": None}
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], log="at-spi.log")

    def accessible_windows(self, game):
        """The program's windows as a screen reader reads them: role, title, texts, buttons."""
        reader = Path(__file__).resolve().parent / "accessible.py"
        result = subprocess.run(["/usr/bin/python3", str(reader), str(game.process.pid)], env=self.env(),
                                capture_output=True, text=True, timeout=30)
        check(result.returncode == 0, f"the accessibility tree cannot be read: {result.stderr.strip()}")
        return json.loads(result.stdout)

    def spawn(self, command, log, stdout=subprocess.DEVNULL, **env_changes):
        process = subprocess.Popen(command, env=self.env(**env_changes), stdin=subprocess.DEVNULL,
                                   stdout=stdout, stderr=open(self.folder / log, "wb"), start_new_session=True)
        self.processes.append(process)
        return process

    def run(self, command, check_ok=True, **env_changes):
        result = subprocess.run(command, env=self.env(**env_changes), capture_output=True, text=True)
        if check_ok and result.returncode != 0:
            raise TestFailure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *arguments):
        # xdotool reads the text it types in the locale's encoding.
        return self.run(["xdotool", *[str(a) for a in arguments]], LC_ALL="C.UTF-8")

    def registry_path(self):
        return self.folder / "data" / "kolvane" / "registry.ini"

    def screenshot(self, name):
        """The whole screen, kept with the test's artifacts for a person to look at."""
        path = self.artifacts / f"{name}.png"
        self.x.capture(0, 0, 1024, 768).save_png(path)
        return path

    def start_game(self, program, *arguments, **env_changes):
        """The program, with its standard output readable line by line through Game.read_line."""
        number = sum(1 for p in self.processes if getattr(p, "is_game", False))
        log = f"kolvane-{number}.log"
        process = self.spawn([str(program), *arguments], log=log, stdout=subprocess.PIPE, **env_changes)
        process.is_game = True
        return Game(self, process, self.folder / log)


class Game:
    """The program under test and its windows."""

    def __init__(self, session, process, log):
        self.session, self.process, self.log = session, process, log
        self.main = None
        self._output = b""

    def read_line(self, timeout=5):
        """The next line the program printed, or None when none came within timeout."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self._output:
            ready, _, _ = select.select([self.process.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                return None
            piece = os.read(self.process.stdout.fileno(), 4096)
            if not piece:
                return None
            self._output += piece
        line, _, self._output = self._output.partition(b"\n")
        return line.decode("utf-8", errors="replace")

    def windows(self, title_pattern):
        """Visible windows of this program whose title matches, oldest first."""
        result = self.session.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                   "--name", title_pattern], check_ok=False)
        return [int(w) for w in result.split()]

    def wait_window(self, title_pattern, timeout=10):
        # Polled every 50 ms: xdotool's own --sync looks only every half second.
        windows = poll(lambda: self.windows(title_pattern), timeout, 0.05, f"a window titled {title_pattern}")
        return windows[-1]

    def wait_no_window(self, title_pattern, timeout=5):
        poll(lambda: not self.windows(title_pattern), timeout, 0.05, f"no window titled {title_pattern}")

    def wait_main(self, timeout=15, title=MAIN_TITLE):
        self.main = self.wait_window("^" + re.escape(title) + "$", timeout)
        # The first frame is drawn when the background shows in the client area.
        poll(lambda: self.capture().rgb(5, 5) == BACKGROUND, timeout, 0.02, "the first frame")
        return self.main

    def geometry(self, window=None):
        text = self.session.run(["xwininfo", "-id", str(window or self.main)])
        values = {}
        for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("width", "Width"),
                           ("height", "Height")):
            values[key] = int(re.search(rf"^\s*{label}:\s*(-?\d+)", text, re.M).group(1))
        return values

    def title(self, window):
        return self.session.run(["xdotool", "getwindowname", str(window)]).strip()

    def transient_for(self, window):
        text = self.session.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"], check_ok=False)
        found = re.search(r"window id # (0x[0-9a-f]+)", text)
        return int(found.group(1), 16) if found else None

    def capture(self, window=None):
        g = self.geometry(window)
        return self.session.x.capture(g["x"], g["y"], g["width"], g["height"])

    def click(self, x, y, window=None):
        self.session.xdotool("mousemove", "--window", window or self.main, x, y, "click", 1)

    def move_mouse(self, x, y, window=None):
        self.session.xdotool("mousemove", "--window", window or self.main, x, y)

    def key(self, keys, window=None):
        """A key press for the window with the focus; the window is focused first when given."""
        if window is not None:
            self.session.xdotool("windowactivate", "--sync", window)
        self.session.xdotool("key", keys)

    def close(self, window=None):
        self.session.x.send_delete_window(window or self.main)

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program did not end within {timeout} s")

    def board(self, photos=False, art=None, image=None):
        return art.read_board(image or self.capture(), photos)

    def problems_logged(self):
        """GLib criticals and warnings, and X errors, that the program printed."""
        text = self.log.read_text(errors="replace") if self.log.exists() else ""
        return [line for line in text.splitlines()
                if "CRITICAL" in line or "WARNING" in line or "X Error" in line or "Gtk-" in line]
