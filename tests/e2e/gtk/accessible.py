#!/usr/bin/python3
"""Prints, as JSON, what a screen reader reads of one program's windows through AT-SPI: each
window's role and title, the texts of its labels and the names of its buttons, in the order
of the accessible tree.

Usage: accessible.py PID    (run with the session's D-Bus and accessibility bus)

Debian's own Python runs it, which has GObject introspection (python3-gi, gir1.2-atspi-2.0).
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WINDOW_ROLES = {Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.ALERT, Atspi.Role.WINDOW}


def texts_of(node, window):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is None:
            continue
        role = child.get_role()
        if role == Atspi.Role.LABEL and child.get_name():
            window["texts"].append(child.get_name())
        elif role == Atspi.Role.PUSH_BUTTON and child.get_name():
            window["buttons"].append(child.get_name())
        texts_of(child, window)


def main():
    pid = int(sys.argv[1])
    desktop = Atspi.get_desktop(0)
    windows = []
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_process_id() != pid:
            continue
        for number in range(application.get_child_count()):
            node = application.get_child_at_index(number)
            if node is None or node.get_role() not in WINDOW_ROLES:
                continue
            window = {"role": node.get_role_name(), "title": node.get_name(), "texts": [], "buttons": []}
            texts_of(node, window)
            windows.append(window)
    print(json.dumps(windows, ensure_ascii=False))


if __name__ == "__main__":
    main()
