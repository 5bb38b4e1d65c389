"""The layer check on small trees of its own: what it passes and what fails."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "layercheck.py")


def write_tree(root, files, allowed):
    """Writes the files and the allow-list into root; the allow-list's path."""
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
    allow = os.path.join(root, "allowed.txt")
    with open(allow, "w", encoding="utf-8") as f:
        f.write(allowed)
    return allow


def check(root, allow, *options):
    done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--allow", allow, *options],
                          capture_output=True, text=True)
    return done.returncode, done.stderr


def run(files, allowed=""):
    """Writes the files and the allow-list into a fresh tree and checks it."""
    with tempfile.TemporaryDirectory() as root:
        return check(root, write_tree(root, files, allowed))


BASE = {
    "src/utils/json.h": "#pragma once\n",
    "src/model/user.h": '#include "utils/json.h"\n',
    "src/view/common/button.h": '#include "model/user.h"\n',
    "src/view/chatviews/chatview.h": '#include "common/button.h"\n',
    "src/modules/red_packet/packet.h": '#include "view/chatviews/chatview.h"\n',
    "src/view/mainwindow.h": '#include "chatviews/chatview.h"\n#include "modules/red_packet/packet.h"\n',
    "src/main.cpp": '#include "view/mainwindow.h"\n',
}


class LayerCheck(unittest.TestCase):
    def test_downward_includes_pass(self):
        self.assertEqual(run(BASE), (0, ""))

    def test_faults(self):
        cases = {
            "upward include": (
                {"src/model/user.cpp": '#include "view/mainwindow.h"\n'}, "",
                "src/model/user.cpp: includes src/view/mainwindow.h, up from model to view"),
            "upward include next to the includer": (
                {"src/utils/a.h": '#include "../view/mainwindow.h"\n'}, "",
                "up from utils to view"),
            "feature into a room": (
                {"src/view/chatviews/chatview.cpp": '#include "view/mainwindow.h"\n'}, "",
                "src/view/chatviews/chatview.cpp: includes src/view/mainwindow.h, "
                "up from view:features to view:rooms"),
            "module into a room": (
                {"src/modules/red_packet/packet.cpp": '#include "../../view/mainwindow.h"\n'}, "",
                "up from view:features to view:rooms"),
            "base widget into a feature": (
                {"src/view/common/button.cpp": '#include "view/chatviews/chatview.h"\n'}, "",
                "up from view:base to view:features"),
            "kit into src": (
                {"kits/webpane/pane.cpp": '#include "../../src/utils/json.h"\n'}, "",
                "kits/webpane/pane.cpp:1: includes src/utils/json.h"),
            "class server into src": (
                {"programs/classserver/main.cpp": '#include "../../src/model/user.h"\n'}, "",
                "programs/classserver/ builds without src/"),
            "listed include that runs down": (
                {}, "src/model/user.h -> src/utils/json.h  # no longer upward\n",
                "no longer runs up the layers: remove the line"),
            "line without a reason": (
                {"src/model/user.cpp": '#include "view/mainwindow.h"\n'},
                "src/model/user.cpp -> src/view/mainwindow.h\n",
                "expected 'includer -> included  # reason'"),
        }
        for name, (extra, allowed, expected) in cases.items():
            with self.subTest(name):
                code, errors = run({**BASE, **extra}, allowed)
                self.assertEqual(code, 1)
                self.assertIn(expected, errors)

    def test_listed_upward_include_passes(self):
        files = {**BASE, "src/model/user.cpp": '#include "view/mainwindow.h"\n'}
        allowed = "src/model/user.cpp -> src/view/mainwindow.h  # the record shows itself\n"
        self.assertEqual(run(files, allowed), (0, ""))

    def test_prune_drops_only_the_lines_that_no_longer_run_up(self):
        files = {**BASE, "src/model/user.cpp": '#include "view/mainwindow.h"\n'}
        allowed = ("# reasons\n"
                   "src/model/user.cpp -> src/view/mainwindow.h  # the record shows itself\n"
                   "src/model/user.h -> src/utils/json.h  # no longer upward\n")
        with tempfile.TemporaryDirectory() as root:
            allow = write_tree(root, files, allowed)
            code, errors = check(root, allow, "--prune")
            self.assertEqual(code, 0, errors)
            with open(allow, encoding="utf-8") as f:
                self.assertEqual(f.read(), "# reasons\n"
                                 "src/model/user.cpp -> src/view/mainwindow.h  # the record shows itself\n")


if __name__ == "__main__":
    unittest.main()
