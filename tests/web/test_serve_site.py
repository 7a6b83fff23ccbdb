#!/usr/bin/env python3
"""The site's server, tools/serve_site.py, as a client that misbehaves meets it: paths that
name no file, connections that stay idle, and a burst of 200 requests at once.

Usage: test_serve_site.py SERVE_SITE.PY [unittest options]

The server runs as players run it, in a process of its own, on a folder made here.
"""

import http.client
import os
import re
import selectors
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

SERVER = None  # the path of serve_site.py, from the command line
IDLE_SECONDS = 5  # as the server's documentation says
PAGE = b"<!DOCTYPE html><title>site</title>\n" * 200


def threads_of(pid):
    """The number of threads of a process, from /proc."""
    status = Path(f"/proc/{pid}/status").read_text()
    return int(re.search(r"^Threads:\s+(\d+)$", status, re.MULTILINE).group(1))


def raw_status(port, request):
    """The status of the answer to request (bytes, sent as they are), or None when the
    connection ends with no answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as connection:
        connection.sendall(request)
        answer = b""
        while b"\r\n" not in answer:
            chunk = connection.recv(4096)
            if not chunk:
                break
            answer += chunk
    match = re.match(rb"HTTP/1\.[01] (\d{3}) ", answer)
    return int(match.group(1)) if match else None


class ServeSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="kolvane-site-")
        (Path(cls.folder.name) / "index.html").write_bytes(PAGE)
        (Path(cls.folder.name) / "index.html.png").write_bytes(b"not the page")
        (Path(cls.folder.name) / "large.png").write_bytes(bytes(8 << 20))
        cls.log = tempfile.TemporaryFile()
        cls.server = subprocess.Popen([sys.executable, SERVER, cls.folder.name, "--port", "0"],
                                      stdout=subprocess.PIPE, stderr=cls.log, text=True)
        address = cls.server.stdout.readline().strip()
        match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/", address)
        if not match:
            cls.server.kill()
            raise RuntimeError(f"the server printed {address!r}, not its address")
        cls.port = int(match.group(1))

    @classmethod
    def tearDownClass(cls):
        cls.server.send_signal(signal.SIGCONT)
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()
        cls.log.close()
        cls.folder.cleanup()

    def tearDown(self):
        # Whatever a client sent, the server said nothing but its one-line log.
        self.log.seek(0)
        said = self.log.read().decode("utf-8", "replace")
        self.assertNotIn("Traceback", said)
        self.assertNotIn("Exception", said)

    def get(self, path="/index.html"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        try:
            connection.request("GET", path)
            answer = connection.getresponse()
            return answer.status, answer.read()
        finally:
            connection.close()

    def test_paths_that_name_no_file_get_400(self):
        cases = [
            # request line, status
            (b"GET /index.html%00.png HTTP/1.1\r\nHost: x\r\n\r\n", 400),
            (b"HEAD /index.html%00.png HTTP/1.1\r\nHost: x\r\n\r\n", 400),
            (b"GET /%00 HTTP/1.0\r\n\r\n", 400),
            (b"GET /index.html%00 HTTP/1.0\r\n\r\n", 400),
            (b"GET /index.html\x00.png HTTP/1.0\r\n\r\n", 400),  # the byte itself, not escaped
            (b"GET /%ed%a0%80.html HTTP/1.0\r\n\r\n", 400),  # a lone surrogate, once decoded
            # Beside them, paths that do name files answer as before.
            (b"GET /index.html HTTP/1.0\r\n\r\n", 200),
            (b"GET /index.html.png HTTP/1.0\r\n\r\n", 200),
            (b"GET /%ff.png HTTP/1.0\r\n\r\n", 404),
            (b"GET /../../etc/passwd HTTP/1.0\r\n\r\n", 404),
        ]
        for request, status in cases:
            with self.subTest(request=request):
                self.assertEqual(raw_status(self.port, request), status)
        self.assertEqual(self.get(), (200, PAGE))

    def test_idle_connections_are_closed_with_their_threads(self):
        # At rest the server has its one thread (connections of the other tests may still be
        # ending).
        deadline = time.monotonic() + 10
        while threads_of(self.server.pid) > 1 and time.monotonic() < deadline:
            time.sleep(0.05)
        baseline = threads_of(self.server.pid)
        self.assertEqual(baseline, 1, "threads of the server at rest")
        idle = []
        for index in range(30):
            connection = socket.create_connection(("127.0.0.1", self.port), timeout=10)
            # Some send nothing; some stop in the middle of their request's head.
            if index % 3 == 0:
                connection.sendall(b"GET /index.html HTTP/1.1\r\nHost: x\r\n")
            idle.append(connection)
        opened = time.monotonic()
        # Each has a thread of its own, and the server answers others meanwhile.
        deadline = opened + 5
        while threads_of(self.server.pid) < baseline + 30 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertGreaterEqual(threads_of(self.server.pid), baseline + 30)
        self.assertEqual(self.get(), (200, PAGE))

        # The server closes each one once it has been idle long enough: the client reads
        # the end of the stream, no answer.
        for connection in idle:
            connection.settimeout(IDLE_SECONDS + 10 - (time.monotonic() - opened))
            self.assertEqual(connection.recv(4096), b"", "an idle connection got an answer")
            connection.close()
        self.assertGreaterEqual(time.monotonic() - opened, IDLE_SECONDS - 0.5, "closed before it was idle long")
        deadline = time.monotonic() + 5
        while threads_of(self.server.pid) > baseline and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertLessEqual(threads_of(self.server.pid), baseline, "the threads of the idle connections stay")

    def test_a_burst_of_200_requests_waits_in_the_queue_and_is_answered(self):
        # With the server stopped, the kernel alone completes the connections, as many as the
        # server's listen queue holds; beyond that it drops them, and their clients try again
        # only after a second or more.
        self.server.send_signal(signal.SIGSTOP)
        try:
            waiting = selectors.DefaultSelector()
            connections = []
            for _ in range(200):
                connection = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                connection.setblocking(False)
                connection.connect_ex(("127.0.0.1", self.port))
                waiting.register(connection, selectors.EVENT_WRITE)
                connections.append(connection)
            made = 0
            deadline = time.monotonic() + 0.8
            while made < 200 and time.monotonic() < deadline:
                for key, _ in waiting.select(max(deadline - time.monotonic(), 0)):
                    waiting.unregister(key.fileobj)
                    if key.fileobj.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                        made += 1
            waiting.close()
            self.assertEqual(made, 200, "connections the listen queue took while the server was stopped")
        finally:
            self.server.send_signal(signal.SIGCONT)
        for connection in connections:
            connection.setblocking(True)
            connection.settimeout(30)
            if connection.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) == 0:
                try:
                    connection.sendall(b"GET /index.html HTTP/1.0\r\n\r\n")
                except OSError:
                    pass
        answered = 0
        for connection in connections:
            answer = b""
            try:
                while chunk := connection.recv(65536):
                    answer += chunk
            except OSError:
                pass
            connection.close()
            answered += answer.startswith(b"HTTP/1.0 200 ") and answer.endswith(PAGE)
        self.assertEqual(answered, 200, "queued requests answered whole")

        # And 200 clients that ask at the same moment, as a page's burst does, each get the
        # page. The slowest one's time is a figure for the log, not a check.
        start = threading.Barrier(200)
        results = [None] * 200

        def ask(index):
            start.wait()
            began = time.monotonic()
            try:
                results[index] = (self.get(), time.monotonic() - began)
            except OSError as error:
                results[index] = (error, time.monotonic() - began)

        clients = [threading.Thread(target=ask, args=(index,)) for index in range(200)]
        for client in clients:
            client.start()
        for client in clients:
            client.join()
        failed = [answer for answer, _ in results if answer != (200, PAGE)]
        self.assertEqual(failed, [], "requests of the burst that failed")
        times = sorted(seconds for _, seconds in results)
        print(f"\n200 requests at once: the slowest took {times[-1]:.3f} s, the median {times[100]:.3f} s",
              file=sys.stderr)

    def test_clients_that_go_before_their_answer_cost_one_line_each(self):
        for _ in range(20):
            with socket.create_connection(("127.0.0.1", self.port), timeout=10) as connection:
                connection.sendall(b"GET /large.png HTTP/1.0\r\n\r\n")
                connection.recv(1024)
                # Closed with the answer unread: the server's next write meets a reset.
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
        self.assertEqual(self.get(), (200, PAGE))
        deadline = time.monotonic() + 10
        while True:
            self.log.seek(0)
            said = self.log.read().decode("utf-8", "replace").count("went before its answer was sent")
            if said == 20 or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual(said, 20)


if __name__ == "__main__":
    if len(sys.argv) < 2 or not os.path.isfile(sys.argv[1]):
        sys.exit("usage: test_serve_site.py SERVE_SITE.PY [unittest options]")
    SERVER = sys.argv.pop(1)
    unittest.main()
