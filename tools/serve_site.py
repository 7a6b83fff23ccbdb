#!/usr/bin/env python3
"""Serves the game's installable site (build/web/site) on this machine only, with Python's
standard library: for playing it in a browser here, installing it, and the page's tests.

Usage: serve_site.py SITE_FOLDER [--port PORT]

It listens on 127.0.0.1 alone, on PORT, or without one on 8765 when that is free (so that
the site keeps one address, and with it the browser's record and installed app) and on a
port the system chooses when it is not. It prints the address on a line of its own, then
serves until it is stopped: Ctrl+C or SIGTERM end it cleanly, with status 0.

It serves the files of SITE_FOLDER and nothing else: no folder listings, no path that
leads out of the folder (by "..", or by a link), and every answer with Cache-Control:
no-cache, so that the browser asks again for a file it has kept and a new build shows. A
path that names no file name at all (a NUL byte in it, or bytes that no file name can hold)
is answered 400. A connection that sends nothing, or takes nothing of its answer, for 5
seconds (IDLE_SECONDS) is closed, and with it its thread; the queue of connections not yet
taken holds 1024, so that a burst of hundreds at once waits there, none turned away to try
again seconds later.
"""

import argparse
import errno
import http.server
import signal
import sys
from functools import partial
from pathlib import Path

DEFAULT_PORT = 8765
IDLE_SECONDS = 5
# Connections that the kernel holds until the server takes them; the system may cap it
# (net.core.somaxconn, 4096 on current Linux).
LISTEN_QUEUE = 1024
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".webmanifest": "application/manifest+json; charset=utf-8",
    ".png": "image/png",
}


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    """The site's files as they are, each with its type, and nothing outside them."""

    extensions_map = {"": "application/octet-stream", **TYPES}
    # Set on the connection's socket: a read or a write that waits longer fails, which ends
    # the connection (the standard handler closes it on the timeout).
    timeout = IDLE_SECONDS

    def send_head(self):
        # The standard translation of the path drops ".." and empty parts; a link inside the
        # folder could still lead out of it, so the real path must lie inside the real folder.
        # A NUL byte (%00) or a decoded surrogate makes no file name, and the file system's
        # calls refuse it.
        try:
            path = Path(self.translate_path(self.path)).resolve()
        except ValueError:
            self.send_error(400, "Not a file name")
            return None
        root = Path(self.directory).resolve()
        if path != root and root not in path.parents:
            self.send_error(404, "Not found")
            return None
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404, "No listing")
        return None

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("serve_site.py: %s %s\n" % (self.address_string(), format % args))


def stop(number, frame):
    """Ctrl+C (SIGINT) and SIGTERM end the server."""
    raise KeyboardInterrupt


class SiteServer(http.server.ThreadingHTTPServer):
    """One thread a connection, for as long as the connection lasts (IDLE_SECONDS idle at most)."""

    request_queue_size = LISTEN_QUEUE

    def handle_error(self, request, client_address):
        # A client that goes before its answer is sent whole (a tab closed, a page reloaded)
        # is said in one line; anything else is the server's fault, and shows in full.
        error = sys.exc_info()[1]
        if isinstance(error, ConnectionError):
            sys.stderr.write(f"serve_site.py: {client_address[0]} went before its answer was sent: {error}\n")
            return
        super().handle_error(request, client_address)


def make_server(folder, port):
    handler = partial(SiteHandler, directory=str(folder))
    return SiteServer(("127.0.0.1", port), handler)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", type=Path)
    parser.add_argument("--port", type=int)
    args = parser.parse_args()
    if not (args.folder / "index.html").is_file():
        sys.exit(f"serve_site.py: {args.folder} holds no site (no index.html): build it first")
    if args.port is not None and not 0 <= args.port <= 65535:
        sys.exit(f"serve_site.py: {args.port} is not a port")

    try:
        server = make_server(args.folder, DEFAULT_PORT if args.port is None else args.port)
    except OSError as error:
        if args.port is not None or error.errno != errno.EADDRINUSE:
            sys.exit(f"serve_site.py: cannot listen on 127.0.0.1:{args.port or DEFAULT_PORT}: {error.strerror}")
        print(f"serve_site.py: port {DEFAULT_PORT} is taken; the system chooses one (the browser keeps the record "
              "and an installed app for each address)", file=sys.stderr)
        server = make_server(args.folder, 0)

    # Set here as well for Ctrl+C, which a shell may have told a background job to ignore.
    signal.signal(signal.SIGINT, stop)
    signal.signal(signal.SIGTERM, stop)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    print("serve_site.py: stopped", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
