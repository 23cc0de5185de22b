#!/usr/bin/python3
# Drives the program's window through the accessibility bus (AT-SPI) as a screen reader user would.
# Usage: atspi_window.py wait-window | field-count N | press NAME | answer-message
# Each step waits up to 30 s; it exits non-zero, saying why, when its condition never holds.
import sys
import time

import pyatspi


def nodes_of(app):
    out = []

    def walk(node):
        try:
            out.append(node)
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i))
        except Exception:
            pass

    walk(app)
    return out


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Morvel":
            return app
    return None


def eventually(what, condition):
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            result = condition()
        except Exception:
            result = None
        if result:
            return result
        time.sleep(0.2)
    sys.exit("never: " + what)


def field():
    for node in nodes_of(program()):
        if node.getRoleName() == "list" and node.name == "Pole szyfrowania":
            return node
    return None


def showing_buttons(name):
    return [n for n in nodes_of(program()) if n.getRoleName() == "push button" and n.name.replace("&", "") == name
            and n.getState().contains(pyatspi.STATE_SHOWING) and n.getState().contains(pyatspi.STATE_ENABLED)]


step = sys.argv[1]
if step == "wait-window":
    eventually("the window on the accessibility bus", field)
elif step == "field-count":
    want = int(sys.argv[2])
    eventually("%d entries in the field" % want, lambda: field() is not None and field().childCount == want)
elif step == "press":
    button = eventually("an enabled button " + sys.argv[2], lambda: showing_buttons(sys.argv[2]))[0]
    button.queryAction().doAction(0)
elif step == "answer-message":
    # The message box: its text, then its OK.
    def box():
        for node in nodes_of(program()):
            if node.getRoleName() in ("dialog", "alert") and node.getState().contains(pyatspi.STATE_SHOWING):
                return node
        return None

    dialog = eventually("a message box", box)
    for node in nodes_of(dialog):
        if node.getRoleName() == "label" and node.name:
            print(node.name)
    eventually("its OK", lambda: showing_buttons("OK"))[0].queryAction().doAction(0)
else:
    sys.exit("unknown step " + step)
