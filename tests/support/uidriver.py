#!/usr/bin/env python3
"""Drives a running client's windows through the accessibility bus, as an
assistive tool or a user would: it finds what is on screen by role and text
and presses buttons. The client runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
on the same session bus.

    uidriver.py press PID TEXT [--timeout S]
        Presses the showing, enabled button of process PID whose name or
        description (tool tip) is TEXT.

    uidriver.py find PID TEXT [--timeout S]
        Finds an element of process PID on screen (showing) whose name,
        description or text is TEXT.

    uidriver.py extents PID TEXT [--timeout S]
        Prints "x y width height" on the screen of the showing element of
        process PID whose name or description is TEXT.

    uidriver.py count PID PATTERN
        Prints how many showing elements of process PID have a name,
        description or text that wholly matches the regular expression
        PATTERN, once there is at least one.

    uidriver.py within PID "X Y WIDTH HEIGHT"
        Prints the names, descriptions and texts of the showing elements of
        process PID that lie wholly inside that area of the screen, a line
        each.

    uidriver.py texts PID PATTERN
        Prints, one a line, the name, description or text of each showing
        element of process PID that wholly matches the regular expression
        PATTERN, once there is at least one.

It waits until it can act or the time-out passes, looking again every
200 ms; the exit code is 0 when done, 1 on the time-out (with what the
process shows on standard error), 2 on a usage error.
"""

import argparse
import re
import sys
import time

import pyatspi

BUTTON_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON}
POLL_SECONDS = 0.2


def applications(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(index)
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:  # an application that left meanwhile
            continue


def visible(node):
    states = node.getState()
    return states.contains(pyatspi.STATE_VISIBLE) or states.contains(pyatspi.STATE_SHOWING)


def showing(node):
    """Every visible node under node, depth first, below visible parents."""
    try:
        if node.getRole() != pyatspi.ROLE_APPLICATION and not visible(node):
            return
        yield node
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                yield from showing(child)
    except Exception:  # a widget deleted while we walk
        return


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, text.characterCount)


def matches(node, text):
    return node.name == text or node.description == text


def shows(pid, text):
    for app in applications(pid):
        for node in showing(app):
            if node.getState().contains(pyatspi.STATE_SHOWING) and (
                    matches(node, text) or text_of(node) == text):
                return True
    return False


def find(pid, text, roles=None):
    for app in applications(pid):
        for node in showing(app):
            if (roles is None or node.getRole() in roles) and matches(node, text):
                yield node


def press(pid, text):
    for node in find(pid, text, BUTTON_ROLES):
        if not node.getState().contains(pyatspi.STATE_ENABLED):
            continue
        action = node.queryAction()
        names = [action.getName(i).lower() for i in range(action.nActions)]
        for wanted in ("press", "click"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return True
    return False


def print_extents(pid, text):
    """Prints "x y width height" of the largest showing element named text
    (or showing text) on the screen."""
    boxes = []
    for app in applications(pid):
        for node in showing(app):
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            if not (matches(node, text) or text_of(node) == text):
                continue
            try:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            except NotImplementedError:
                continue
            if box.width > 0 and box.height > 0:
                boxes.append((box.width * box.height, box))
    if not boxes:
        return False
    box = max(boxes, key=lambda entry: entry[0])[1]
    print("%d %d %d %d" % (box.x, box.y, box.width, box.height))
    sys.stdout.flush()
    return True


def print_count(pid, pattern):
    """Prints how many showing elements match the pattern; False for none."""
    wanted = re.compile(pattern)

    def fits(value):
        return value is not None and wanted.fullmatch(value) is not None

    count = 0
    for app in applications(pid):
        for node in showing(app):
            if node.getState().contains(pyatspi.STATE_SHOWING) and (
                    fits(node.name) or fits(node.description) or fits(text_of(node))):
                count += 1
    if not count:
        return False
    print(count)
    sys.stdout.flush()
    return True


def print_within(pid, box):
    """Prints the texts of the showing elements wholly inside the box."""
    x, y, width, height = (int(number) for number in box.split())
    texts = []
    for app in applications(pid):
        for node in showing(app):
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            try:
                extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            except NotImplementedError:
                continue
            if not (x <= extents.x and y <= extents.y
                    and extents.x + extents.width <= x + width
                    and extents.y + extents.height <= y + height):
                continue
            texts.extend(value for value in (node.name, node.description, text_of(node))
                         if value)
    # Printed once whole: a look cut short by a node that went away is
    # looked at again from the start.
    for text in texts:
        print(text)
    sys.stdout.flush()
    return True


def print_texts(pid, pattern):
    """Prints each showing element's matching name, description or text;
    False for none."""
    wanted = re.compile(pattern)
    found = []
    for app in applications(pid):
        for node in showing(app):
            if not node.getState().contains(pyatspi.STATE_SHOWING):
                continue
            for value in (node.name, node.description, text_of(node)):
                if value is not None and wanted.fullmatch(value) is not None:
                    found.append(value)
                    break
    if not found:
        return False
    print("\n".join(found))
    sys.stdout.flush()
    return True


def describe(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    lines = ["applications on the bus: %s" % ", ".join(
        "%s (%d)" % (app.name, app.get_process_id())
        for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount))
        if app is not None)]
    for app in applications(pid):
        for index in range(app.childCount):
            window = app.getChildAtIndex(index)
            lines.append("window %s %r states %s children %d" % (
                window.getRoleName(), window.name,
                [pyatspi.stateToString(s) for s in window.getState().getStates()],
                window.childCount))
    for app in applications(pid):
        for node in showing(app):
            if node.name or node.description:
                actions = []
                if node.getRole() in BUTTON_ROLES:
                    action = node.queryAction()
                    actions = [action.getName(i) for i in range(action.nActions)]
                lines.append("%s %r %r %s %s" % (
                    node.getRoleName(), node.name, node.description,
                    "enabled" if node.getState().contains(pyatspi.STATE_ENABLED) else "disabled",
                    actions))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command",
                        choices=["press", "find", "extents", "count", "within", "texts"])
    parser.add_argument("pid", type=int)
    parser.add_argument("text")
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()

    checks = {
        "press": lambda: press(args.pid, args.text),
        "find": lambda: shows(args.pid, args.text),
        "extents": lambda: print_extents(args.pid, args.text),
        "count": lambda: print_count(args.pid, args.text),
        "within": lambda: print_within(args.pid, args.text),
        "texts": lambda: print_texts(args.pid, args.text),
    }
    deadline = time.monotonic() + args.timeout
    while True:
        if attempt(checks[args.command]):
            return 0
        if time.monotonic() > deadline:
            sys.stderr.write("%s %r: not done in %.0f s; process %d shows:\n%s\n"
                             % (args.command, args.text, args.timeout, args.pid,
                                attempt(lambda: describe(args.pid))))
            return 1
        time.sleep(POLL_SECONDS)


def attempt(check):
    """The check's result; False when a node it holds went away meanwhile
    (a dialog or toast that closed): the next look sees the tree anew."""
    try:
        return check()
    except Exception as error:  # GLib.GError "No such object path", and the like
        sys.stderr.write("uidriver: looking again: %s\n" % error)
        return False


if __name__ == "__main__":
    sys.exit(main())
