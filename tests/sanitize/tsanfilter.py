#!/usr/bin/env python3
"""Reads ThreadSanitizer's report files and prints the reports that concern
our code; exits 1 when there is one.

Debian's Qt is not instrumented: TSan sees Qt's memory only through the
functions it intercepts (free, memcpy and the like, called from inside Qt),
and misses the locks Qt takes inside its own library. A report whose every
access was made from inside Qt is Qt's business and is dropped. A report
with at least one access from our code (or any report that is not a data
race on two such accesses) is kept.

usage: tsanfilter.py REPORT_FILE...
"""
import re
import sys

SEPARATOR = "=" * 18
ACCESS = re.compile(r"^\s*(Previous )?(atomic )?(read|write)( of size \d+)? at ", re.IGNORECASE)
FRAME = re.compile(r"^\s*#\d+ .*\((?P<module>[^()+]+)\+0x[0-9a-f]+\)\s*$")
SANITIZER_RUNTIME = re.compile(r"libtsan\.so")
QT = re.compile(r"(^|/)libQt5[A-Za-z]*\.so")


def reports(text):
    """Each report's lines: TSan opens and closes a report with a separator."""
    current = None
    for line in text.splitlines():
        if line.startswith(SEPARATOR):
            if current is None:
                current = []
            else:
                yield current
                current = None
        elif current is not None:
            current.append(line)


def accesses(report):
    """The first frame outside the sanitizer runtime of each access stack."""
    found = []
    in_access = False
    for line in report:
        if ACCESS.match(line):
            in_access = True
            continue
        if in_access:
            frame = FRAME.match(line)
            if frame:
                if not SANITIZER_RUNTIME.search(frame.group("module")):
                    found.append(frame.group("module"))
                    in_access = False
            elif not line.strip():
                found.append("")  # no frame outside the runtime
                in_access = False
    return found


def only_qt(report):
    modules = accesses(report)
    return len(modules) >= 2 and all(QT.search(module) for module in modules)


def main(paths):
    kept = 0
    dropped = 0
    for path in paths:
        with open(path, errors="replace") as handle:
            text = handle.read()
        for report in reports(text):
            if not report or not report[0].startswith("WARNING: ThreadSanitizer"):
                continue
            if only_qt(report):
                dropped += 1
                continue
            kept += 1
            print(f"---- {path}")
            print("\n".join(report))
    print(f"ThreadSanitizer: {kept} report(s) on our code, {dropped} inside Qt only (dropped)")
    return 1 if kept else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
