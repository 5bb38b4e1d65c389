#!/usr/bin/env python3
"""Writes src/MAP.md: every class of src/ with what it is, its file, its layer
and the room of the program it belongs to, folder by folder.

    scripts/roommap.py            write src/MAP.md
    scripts/roommap.py --check    exit 1 when src/MAP.md is not what it would write

A class's line is the first sentence of the comment above it in its header
(or of the header's own first comment, for a class without one).
Layers come from scripts/layercheck.py, so the map and the check never differ.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layercheck  # noqa: E402

ROOMS = {
    "boards": "the class boards and the class room page that holds them",
    "seats": "seats, seat containers and the media engines behind their pictures and sound",
    "whiteboard": "the whiteboard, its engine host, tool bar and blackboards",
    "chat and side panels": "chat, the member list, tool bars and side panels",
    "documents": "courseware, documents, their players and page bars",
    "class tools": "exercises, tests, responder, timer, dice, sign-in, roll call, rewards, red packets, screen share",
    "devices": "device lists, tests, settings and the sound device",
    "pop-ups": "pop-ups, bubbles, dialogs, masks and toasts",
    "web windows": "windows that show a web page, and the page bridges",
    "shell": "the program around the rooms: start-up, context, channel, services, the main window",
}

# Longest prefix wins; paths relative to src/. What no prefix names is shell.
ROOM_OF_PREFIX = {
    "view/classboard/": "boards",
    "view/classroompage/": "boards",
    "modules/large_group_class/": "boards",
    "modules/same_city_class/": "boards",
    "view/previewcontainer/": "seats",
    "view/previewframe/": "seats",
    "view/videocanvas/": "seats",
    "view/autoLayoutView/": "seats",
    "view/watermask/": "seats",
    "adapter/zegoadapter/": "seats",
    "adapter/trtcadapter/": "seats",
    "adapter/qxadapter/": "seats",
    "adapter/vekadapter/": "seats",
    "adapter/captureadapter": "seats",
    "adapter/streamcontext": "seats",
    "adapter/mediaroomservers": "seats",
    "adapter/mixstreamconfig": "seats",
    "adapter/qxmixstreamprovider": "seats",
    "adapter/recorderadapter/": "seats",
    "controller/streamtalkerwatch": "seats",
    "record/": "seats",
    "qxrecordserver/": "seats",
    "view/scribbleviews/": "whiteboard",
    "scribble/": "whiteboard",
    "adapter/docadapter/whiteboardadapter": "whiteboard",
    "view/smallblackboard/": "whiteboard",
    "modules/blackboardsaver/": "whiteboard",
    "view/chatviews/": "chat and side panels",
    "view/exploreframe/": "chat and side panels",
    "view/memberlist/": "chat and side panels",
    "view/smallclasschatview/": "chat and side panels",
    "modules/note_board/": "chat and side panels",
    "modules/tab-bar/": "chat and side panels",
    "docmanager/": "documents",
    "adapter/docadapter/": "documents",
    "adapter/mediaplayer/": "documents",
    "controller/LessonCoursewareDownloader": "documents",
    "view/pagecontrol/": "documents",
    "view/avplayer/": "documents",
    "view/cloudbox/": "documents",
    "view/replayer/": "documents",
    "modules/courswarejspenetrate/": "documents",
    "plugins/": "documents",
    "view/exercises/": "class tools",
    "view/responder/": "class tools",
    "view/timer/": "class tools",
    "view/diceview/": "class tools",
    "classtools/": "class tools",
    "view/signin/": "class tools",
    "view/classreward/": "class tools",
    "view/qrcodeupload/": "class tools",
    "view/snapshootview/": "class tools",
    "view/sharescreenview/": "class tools",
    "modules/screenshare/": "class tools",
    "modules/red_packet/": "class tools",
    "modules/randomrollcall/": "class tools",
    "modules/gathermode/": "class tools",
    "modules/authorize/": "class tools",
    "adapter/webonlinetest/": "class tools",
    "view/onlinetest/": "class tools",
    "adapter/screensharetypes": "class tools",
    "adapter/windowsnapshotprovider": "class tools",
    "view/device/": "devices",
    "view/devicetest/": "devices",
    "view/setup/": "devices",
    "view/micmutepopupview/": "devices",
    "controller/devicecontroller": "devices",
    "controller/devicestatesaver": "devices",
    "controller/remotedevice": "devices",
    "controller/assistantdevicecheckcontroller": "devices",
    "utils/soundflower/": "devices",
    "view/popup/": "pop-ups",
    "view/dialog/": "pop-ups",
    "view/maskframe/": "pop-ups",
    "view/common/toasttipmanager": "pop-ups",
    "view/common/basepopupview": "pop-ups",
    "view/common/commonhintbar": "pop-ups",
    "view/showcefview/": "web windows",
    "view/nimboworkbench/": "web windows",
    "view/common/webpane_frame": "web windows",
    "view/common/basedragosrpageview": "web windows",
    "modules/cef-web-adapter/": "web windows",
    "modules/common-ui/": "web windows",
}

GUIDE = """\
# The room map

Every class of `src/`, folder by folder: what it is (the first sentence of the
comment above it), its header, and the room of the program it belongs to.
`scripts/roommap.py` writes this file from the headers and
`scripts/layercheck.py`'s layers; a test fails when it is stale, so after
adding, moving or describing a class run `python3 scripts/roommap.py`.

## Which room to open for which change

| Change | Room | Start in |
|---|---|---|
| What a teacher's, student's or assistant's board does in a class | boards | `view/classboard/` (one file per part of a class: `classboard_streams.cpp`, `_documents`, `_scribble`, ...) |
| A seat: its picture, bars, floating, the container of a class kind | seats | `view/previewframe/`, `view/previewcontainer/` |
| Pictures and sound: publishing, playing, engines, recording | seats | `adapter/<engine>adapter/`, `adapter/recorderadapter/` |
| The whiteboard and its tool bar | whiteboard | `view/scribbleviews/` (`ScribbleFrame` is the tool bar), `scribble/` |
| Chat, member list, the floating and docked tool bars | chat and side panels | `view/chatviews/`, `view/memberlist/`, `view/exploreframe/` |
| Courseware, PDF, picture, audio and video documents, page bars | documents | `docmanager/`, `adapter/docadapter/`, `view/pagecontrol/` |
| Exercises, tests, responder, timer, dice, sign-in, rewards, screen share | class tools | the tool's own folder under `view/` or `modules/` |
| Cameras, microphones, speakers, the settings dialog, the device test | devices | `controller/devicecontroller*`, `view/setup/`, `view/devicetest/` |
| A toast, bubble, confirmation or mask | pop-ups | `view/popup/`, `view/dialog/`, `view/common/toasttipmanager.h` |
| A window that shows a page, a page's bridge | web windows | `view/showcefview/`, `modules/cef-web-adapter/` |
| Start-up, log-in, the channel, the business server, settings, logs | shell | the files at the top of `src/`, `adapter/`, `controller/`, `utils/` |

A folder's heading gives its layer and what it may include: any layer up to
its own; an include further up fails `scripts/layercheck.py` unless
`scripts/layers-allowed.txt` lists it with its reason. Lower code asks a room
for what it needs through a narrow face, never through the main window's
members.

## Class tools

Each class tool lives in its own folder. A tool behind `ClassTool`
(`classtools/classtool.h`) is one object its board makes from the kind it
registered (`classtools/classtoolregistry.h`); the tool case and the in-class
message dispatch read the registry, and the board slots for it are one call
each.

| Tool | Folder | Behind `ClassTool` |
|---|---|---|
| Dice | `view/diceview/` | yes: `DiceDialogManager` |
| Timer | `view/timer/` | yes: `TimerTool` |
| Responder | `view/responder/` | yes: `ResponderTool` |
| Red packet | `modules/red_packet/` | yes: `RedPacketTool` |
| Roll call (sign-in) | `view/signin/` | yes: `SignInTool` |
| Random call | `modules/randomrollcall/` | yes: `RandomRollCallManger` |
| Exercises | `view/exercises/` | yes: `ExercisesTool` |
| Online test | `adapter/webonlinetest/`, `view/onlinetest/` | yes: `OnlineTestTool` |
| Grouping | `modules/gathermode/` | yes: `GatherManager` |
| Note board | `modules/note_board/` | yes: `NoteBoardTool` |

To add a tool, in its own folder:
1. A `ClassTool` subclass: `openForTeacher`, `receive` (a teacher's in-class
   message of one of its types, on a student's board) and, when it has
   windows that end with the class or the room, `close`. The board
   is its `ClassToolHost`: its windows' parent, the frames they are centred
   on, the board's scaled steps, the class's teacher and, for a panel in
   the content row beside the courseware, the layout steps it needs.
2. Its kind, registered once from its source with a file-static
   `ClassToolRegistry::add({name, messageTypes, offered, make})`: `name` is the
   tool case item's object name, icon (`:/icon/images/toolsetsubbtn/<name>.png`)
   and text key; `offered` says when the tool case shows it.
3. Its files in its folder's block of the CMakeLists, its texts in the UI
   tables. The boards, the tool case and the session stay as they are: the
   case shows the tool, a click opens it on the teacher's board, the
   teacher's messages reach it on the students' boards and the class's end
   closes it. `tests/classtools/tst_classtool.cpp` is the worked example.

## Rooms

"""

CLASS = re.compile(r"^(?:class|struct)\s+(?:\w+\s+)?([A-Z]\w*)(?:\s+final)?\s*(?::[^;]*)?(?:\{.*)?$")
TEMPLATE = re.compile(r"^template\s*<")


def room_of(path):
    best = ("", "shell")
    for prefix, room in ROOM_OF_PREFIX.items():
        if path.startswith(prefix) and len(prefix) > len(best[0]):
            best = (prefix, room)
    return best[1]


def comment_above(lines, index):
    """The comment block that ends on the line above `index` (a template line
    between them is skipped), as one string."""
    end = index - 1
    if end >= 0 and TEMPLATE.match(lines[end].strip()):
        end -= 1
    if end < 0:
        return ""
    text = lines[end].strip()
    if text.endswith("*/"):
        start = end
        while start > 0 and "/*" not in lines[start]:
            start -= 1
        block = lines[start:end + 1]
        words = []
        for line in block:
            line = line.strip()
            line = re.sub(r"^/\*+", "", line)
            line = re.sub(r"\*+/$", "", line)
            line = re.sub(r"^\*+", "", line)
            words.append(line.strip())
        return " ".join(w for w in words if w)
    if text.startswith("//"):
        start = end
        while start > 0 and lines[start - 1].strip().startswith("//"):
            start -= 1
        return " ".join(line.strip().lstrip("/").strip() for line in lines[start:end + 1])
    return ""


def file_comment(lines):
    """The header's own first comment block (before any declaration), for the
    classes that have no comment of their own."""
    for index, line in enumerate(lines):
        text = line.strip()
        if text.startswith(("/*", "//")):
            end = index
            if text.startswith("/*"):
                while end < len(lines) - 1 and "*/" not in lines[end]:
                    end += 1
            else:
                while end < len(lines) - 1 and lines[end + 1].strip().startswith("//"):
                    end += 1
            return comment_above(lines, end + 1)
        if text and not text.startswith("#"):
            return ""
    return ""


def first_sentence(text):
    match = re.match(r"(.+?[.:;])(\s|$)", text)
    sentence = match.group(1) if match else text
    sentence = sentence.rstrip(":;").strip()
    if sentence and not sentence.endswith("."):
        sentence += "."
    return sentence.replace("|", "\\|")


def classes_of(path):
    """(name, first sentence) for each class or struct defined at file level
    of a header (not those nested in another class or declared only)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    found = []
    header_sentence = first_sentence(file_comment(lines))
    for index, line in enumerate(lines):
        if line.startswith((" ", "\t")) or line.rstrip().endswith(";"):
            continue
        match = CLASS.match(line.rstrip())
        if not match:
            continue
        sentence = first_sentence(comment_above(lines, index))
        found.append((match.group(1), sentence or header_sentence))
    return found


def may_include(layer):
    rank = layercheck.LAYERS.index(layer)
    below = layercheck.LAYERS[:rank + 1]
    return ", ".join(below)


def render(root):
    folders = {}
    for path in layercheck.source_files(root, "src"):
        if not path.endswith(".h"):
            continue
        relative = layercheck.strip_src(path)
        for name, sentence in classes_of(os.path.join(root, path)):
            folder = os.path.dirname(relative)
            folders.setdefault(folder, []).append((name, os.path.basename(relative), relative, sentence))
    out = [GUIDE]
    for room, what in ROOMS.items():
        out.append(f"- **{room}**: {what}\n")
    out.append("\n## Folders\n")
    for folder in sorted(folders, key=str.lower):
        entries = sorted(folders[folder], key=lambda e: (e[1], e[0]))
        layers = sorted({layercheck.layer_of(e[2]) for e in entries}, key=layercheck.LAYERS.index)
        heading = f"src/{folder}/" if folder else "src/"
        out.append(f"\n### {heading}\n")
        for layer in layers:
            out.append(f"Layer {layer}: may include {may_include(layer)}.\n")
        out.append("\n")
        for name, base, relative, sentence in entries:
            layer = layercheck.layer_of(relative)
            suffix = f" {sentence}" if sentence else ""
            tier = f", {layer}" if len(layers) > 1 else ""
            out.append(f"- `{name}` ({base}{tier}; {room_of(relative)}){suffix}\n")
    return "".join(out)


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=top)
    parser.add_argument("--check", action="store_true", help="fail when src/MAP.md is stale")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    target = os.path.join(root, "src", "MAP.md")
    text = render(root)
    if args.check:
        try:
            with open(target, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != text:
            print("src/MAP.md is stale: run python3 scripts/roommap.py and commit it", file=sys.stderr)
            return 1
        print("src/MAP.md is current")
        return 0
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
