#!/usr/bin/env python3
"""Reads ThreadSanitizer's report files and prints the reports that concern
our code; exits 1 when there is one.

Debian's Qt (and the system's other libraries) are not instrumented: TSan
sees their memory only through the functions it intercepts (malloc, free,
memcpy and the like, called from inside them), and misses the locks and
atomic counts they keep inside. The preloaded shim (tsanqtlocks.cpp) gives
TSan the edges it can reach: calls into Qt from our code. A few hand-offs
happen wholly inside Qt or GStreamer, where no wrapper can reach; each is one
named rule below, matched on both access stacks, with the reason it is
ordered. A report that no rule explains is kept.

usage: tsanfilter.py REPORT_FILE...
"""
import re
import sys
from collections import Counter

SEPARATOR = "=" * 18
ACCESS = re.compile(r"^\s*(Previous )?(atomic )?(read|write)( of size \d+)? at ", re.IGNORECASE)
FRAME = re.compile(
    r"^\s*#\d+ (?P<function>.*) (?P<location>\S+) \((?P<module>[^()+]+)\+0x[0-9a-f]+\)\s*$"
)
# TSan and our preloaded shim (its wrappers stand in for Qt's functions).
SANITIZER_RUNTIME = re.compile(r"libtsan\.so|libtsanqtlocks\.so")
QT = re.compile(r"(^|/)libQt5\w*\.so")
# Libraries of the system that are not instrumented and keep their own locks
# (Qt, PulseAudio's client thread, X's client library). Of the C library only the time-zone state
# counts, which it guards itself: other functions of it that our threads share
# are ours to guard.
UNINSTRUMENTED = re.compile(r"(^|/)(libQt5\w*|libpulse[\w.-]*|libxcb[\w-]*)\.so")
# GStreamer and the GLib it stands on: their streaming threads come from
# GLib's pools and are handed their work under GLib's futex locks and atomic
# counts, none of which TSan sees. With them the libraries the WebRTC element
# runs on those threads (its plug-ins, the ICE agent, DTLS and SRTP, the VP8
# and Opus codecs), and FFmpeg's codecs, which the libav plug-in runs there
# under locks of FFmpeg's own. Debian's SRTP library does its cryptography
# with NSS, on NSPR's locks; the HTTP source runs libsoup on a thread of its
# own and hands the bytes to the pipeline in GStreamer's buffers; Qt
# Multimedia's GStreamer back end reads the pipeline's messages and tags;
# GObject marshals the elements' signal arguments through libffi.
GSTREAMER = re.compile(
    r"(^|/)(libgst\w*?(-1\.0)?|libglib-2\.0|libgobject-2\.0|libgio-2\.0"
    r"|libnice|libssl|libcrypto|libsrtp2|libvpx|libopus|libavcodec|libavutil"
    r"|libnss3|libnspr4|libsoup-3\.0|libQt5MultimediaGstTools|libffi)\.so"
)
C_LIBRARY = re.compile(r"(^|/)libc\.so")
# A string the C library copies for its caller belongs to the caller.
C_COPY = re.compile(r"^(__GI___)?strn?dup$")
# The time-zone code (glibc's frames inside it are not always unwound).
TIME_ZONE = re.compile(r"tzset|localtime|mktime|qMkTime")
ALLOCATION = re.compile(r"^(operator new|malloc|calloc|realloc)\b")
DEALLOCATION = re.compile(r"^(operator delete|free)\b")


class Access:
    """One of the two accesses of a race: its headline and its frames."""

    def __init__(self, headline):
        self.headline = headline
        self.frames = []  # (function, location, module)

    @property
    def atomic(self):
        return "atomic" in self.headline.lower()

    def runtime_entry(self):
        """The intercepted function the access was made in, if any."""
        if self.frames and SANITIZER_RUNTIME.search(self.frames[0][2]):
            return self.frames[0][0]
        return ""

    def first_outside_runtime(self):
        for frame in self.frames:
            if not SANITIZER_RUNTIME.search(frame[2]):
                return frame
        return ("", "", "")

    def outside_runtime(self):
        return [frame for frame in self.frames if not SANITIZER_RUNTIME.search(frame[2])]

    def inside_uninstrumented_library(self):
        frames = self.outside_runtime()
        while frames and C_LIBRARY.search(frames[0][2]) and C_COPY.match(frames[0][0]):
            frames = frames[1:]
        module = frames[0][2] if frames else ""
        return bool(UNINSTRUMENTED.search(module)
                    or (C_LIBRARY.search(module)
                        and any(TIME_ZONE.search(frame[0]) for frame in self.frames)))

    def calls(self, function):
        return any(function in frame[0] for frame in self.frames)

    def inside_gstreamer(self):
        return bool(GSTREAMER.search(self.first_outside_runtime()[2]))

    def called_from_gstreamer(self):
        return any(GSTREAMER.search(frame[2]) for frame in self.outside_runtime())

    def delivers_an_event(self):
        """Made while Qt delivers an event to one of our objects: in its
        event() or an event filter (which Qt calls before event())."""
        return any(frame[0].endswith("::event(QEvent*)")
                   or frame[0].endswith("::eventFilter(QObject*, QEvent*)")
                   # a filter's inlined frame may carry its bare name only
                   or frame[0].startswith("QCoreApplicationPrivate::sendThrough")
                   for frame in self.frames)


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
    """The access stacks of a report, the current access first."""
    found = []
    current = None
    for line in report:
        if ACCESS.match(line):
            current = Access(line.strip())
            found.append(current)
            continue
        if current is None:
            continue
        frame = FRAME.match(line)
        if frame:
            current.frames.append(frame.group("function", "location", "module"))
        elif not line.strip():
            current = None
    return found


# ---- The rules: (name, test on the current and the previous access) ----

def inside_uninstrumented_libraries(current, previous):
    """Both accesses were made inside libraries that are not instrumented:
    their own locks order them, and neither touches our memory."""
    return current.inside_uninstrumented_library() and previous.inside_uninstrumented_library()


def handed_over_inside_gstreamer(current, previous):
    """GStreamer's own memory (its elements, buffers, messages), made by the
    thread that builds and starts a pipeline, and read or freed on one of the
    pipeline's streaming threads, directly or in the callbacks it makes to
    our code (bus and sink callbacks). GStreamer hands the work over under
    its own locks; memory our code allocates is not covered."""
    # GLib's string functions allocate through the C library, whose frame is
    # all that is unwound of them.
    made_by_gstreamer = previous.inside_gstreamer() or (
        ALLOCATION.match(previous.runtime_entry())
        and C_LIBRARY.search(previous.first_outside_runtime()[2]))
    return made_by_gstreamer and (current.inside_gstreamer() or current.called_from_gstreamer())


def gstreamer_object_released_after_a_read(current, previous):
    """A GStreamer object our code reads while it holds a reference (a
    message popped from the bus), freed on a streaming thread as GStreamer
    drops the last reference: the count is kept with GLib's atomics inside
    GStreamer, which TSan does not see. Reads only: memory our code writes
    is not covered."""
    return (DEALLOCATION.match(current.runtime_entry())
            and current.inside_gstreamer()
            and not previous.atomic
            and " read " in f" {previous.headline.lower()} ")


def posted_event_delivered(current, previous):
    """An event our code makes and posts (QCoreApplication::postEvent, where
    the shim releases) is read in the receiver's event() before that calls
    QObject::event(), where the shim acquires, or deleted by Qt once
    delivered. Qt hands the event over under its posted-event lock."""
    read_on_delivery = current.delivers_an_event() and current.calls("QEvent::type")
    deleted_by_qt = (DEALLOCATION.match(current.runtime_entry())
                     and "sendPostedEvents" in current.first_outside_runtime()[0])
    return ALLOCATION.match(previous.runtime_entry()) and (read_on_delivery or deleted_by_qt)


def shared_data_released_in_qt(current, previous):
    """Implicitly shared data (QString, containers, a queued call's copied
    arguments) is freed by whoever drops the last reference. Our code's
    decrement is an atomic TSan sees; when the last one is Qt's own, made
    inside the library, the free that follows it appears unordered."""
    return (DEALLOCATION.match(current.runtime_entry())
            and QT.search(current.first_outside_runtime()[2])
            and previous.atomic
            and previous.calls("RefCount::deref"))


def argument_released_after_delivery(current, previous):
    """The receiver of a queued call reads its copy of an argument (a
    QString, a QByteArray); Qt drops that copy inside the library once the
    call is delivered, and the sender's own last reference then frees the
    data. TSan sees the sender's decrement, not Qt's before it."""
    return (DEALLOCATION.match(current.runtime_entry())
            and any("ArrayData" in frame[0] and "deallocate" in frame[0]
                    for frame in current.frames)
            and not previous.atomic
            and " read " in f" {previous.headline.lower()} "
            and previous.calls("QObject::event(QEvent*)"))


def queued_call_arguments(current, previous):
    """A queued call's arguments, and the functor of a queued invokeMethod,
    are made before the call is posted and read where it is delivered (in the
    receiver's event() or an event filter) or disposed of with its event
    (~QMetaCallEvent). Qt
    passes the event on under its posted-event lock. The shim's edge covers
    what our code wrote before the post; it misses copies Qt makes inside the
    library after that edge, and calls to Qt's own objects (the application
    object), whose event() Qt calls directly."""
    delivered = current.delivers_an_event() or current.calls("QMetaCallEvent::~QMetaCallEvent")
    allocator = previous.first_outside_runtime()
    made_for_the_call = (
        (ALLOCATION.match(previous.runtime_entry())
         and (QT.search(allocator[2]) or "QMetaObject::invokeMethod" in allocator[0]
              or "_ZN11QMetaObject12invokeMethod" in allocator[0]))
        # the functor a queued call carries, made in our code (kept in a
        # std::function, or as the slot object invokeMethod makes of it)
        or previous.calls("_M_init_functor")
        or (previous.calls("QFunctorSlotObject") and previous.calls("invokeMethod")))
    return delivered and made_for_the_call


def is_slot_object_code(frame):
    return "SlotObject" in frame[0] or frame[1].startswith(
        "/usr/include/x86_64-linux-gnu/qt5/QtCore/qobjectdefs_impl.h")


def is_functor_code(frame):
    """The standard library's function wrapper, or the destructor of a
    lambda our code hands to Qt as a slot object."""
    return frame[1].startswith("/usr/include/c++/") or (
        "{lambda" in frame[0] and "~" in frame[0])


def slot_object_released_in_qt(current, previous):
    """A slot object (a connected functor, or the functor of a queued
    invokeMethod) is counted inside Qt: the connection or the caller holds
    one reference, each posted call another, and whichever drops the last
    deletes it. The delete runs in our template code (the slot object's, or
    that of what its functor holds, a std::function's own), called from Qt,
    after a decrement TSan does not see; the other access is the queued
    call's delivery, or a call of the slot that Qt made."""
    deleting = current.outside_runtime()
    calling = previous.outside_runtime()
    # the slot object's code, or the functor it holds reading its captures,
    # with the slot object's code between it and Qt
    first_in_qt = next((index for index, frame in enumerate(calling) if QT.search(frame[2])), 0)
    called_by_qt = first_in_qt >= 1 and is_slot_object_code(calling[first_in_qt - 1])
    from_qt = next((index for index, frame in enumerate(deleting) if QT.search(frame[2])), 0)
    return (DEALLOCATION.match(current.runtime_entry())
            and from_qt >= 1
            and is_slot_object_code(deleting[from_qt - 1])
            and all(is_slot_object_code(frame) or is_functor_code(frame)
                    for frame in deleting[:from_qt])
            and (previous.calls("QObject::event(QEvent*)") or called_by_qt))


def time_zone_name(current, previous):
    """The C library keeps the time zone's name in a string that its
    time-zone code frees and duplicates again, under a lock of its own, each
    time a thread converts a local time. The duplicating frames inside that
    code are not always unwound, so the other rule cannot see them."""
    def freed_by_time_zone_code(access):
        return (DEALLOCATION.match(access.runtime_entry())
                and C_LIBRARY.search(access.first_outside_runtime()[2])
                and any(TIME_ZONE.search(frame[0]) for frame in access.frames))

    def made_in_c_library(access):
        return (ALLOCATION.match(access.runtime_entry())
                and C_LIBRARY.search(access.first_outside_runtime()[2]))

    return ((freed_by_time_zone_code(current) and made_in_c_library(previous))
            or (freed_by_time_zone_code(previous) and made_in_c_library(current)))


RULES = [
    inside_uninstrumented_libraries,
    handed_over_inside_gstreamer,
    gstreamer_object_released_after_a_read,
    posted_event_delivered,
    time_zone_name,
    shared_data_released_in_qt,
    argument_released_after_delivery,
    queued_call_arguments,
    slot_object_released_in_qt,
]


def lock_order_inside_gstreamer(report):
    """A lock-order cycle whose every lock is taken inside GStreamer: its
    pads' stream locks and task locks, whose order across the streaming
    thread and the thread that stops it GStreamer keeps by its own protocol
    (a pad task is paused before its stream lock is taken)."""
    taken = []
    for index, line in enumerate(report):
        if "pthread_mutex_lock" in line and index + 1 < len(report):
            frame = FRAME.match(report[index + 1])
            taken.append(frame.group("module") if frame else "")
    return bool(taken) and all(GSTREAMER.search(module) for module in taken)


# A thread of GStreamer's own: a pad's streaming thread ("element:pad"), a
# thread of GLib's pool ("pool-<program>") or the RTP session's timer thread,
# which the RTP manager starts itself to send its control reports
# ("rtpsession-rtcp").
GSTREAMER_THREAD = re.compile(r"^\s*Thread (T\d+) '([\w.-]+:[\w.-]+|pool-[^']*|rtpsession-rtcp)'")
ACCESS_THREAD = re.compile(r"by thread (T\d+)")


def earlier_stack_lost_on_gstreamer_threads(report):
    """TSan keeps a bounded history of each thread's accesses, and on a busy
    streaming thread loses the earlier access's stack. Explained only when
    the later access is made inside GStreamer and both threads are
    GStreamer's own (named as its pads' threads, or GLib's pool): memory
    that GStreamer's code hands between its threads."""
    found = accesses(report)
    if len(found) != 2 or found[1].frames or not found[0].inside_gstreamer():
        return False
    if not any("[failed to restore the stack]" in line for line in report):
        return False
    threads = [ACCESS_THREAD.search(access.headline) for access in found]
    # a report names the threads it involves; the earlier one may be named
    # only as the creator of the later one
    named = {match.group(1) for match in map(GSTREAMER_THREAD.match, report) if match}
    creators = {match.group(1) for line in report
                if GSTREAMER_THREAD.match(line)
                for match in [re.search(r"created by thread (T\d+)", line)] if match}
    return all(thread and (thread.group(1) in named or thread.group(1) in creators)
               for thread in threads)


# A worker of the browser engine's thread pools ("ThreadPoolForegroundWorker"
# and its kin, cut to TSan's fifteen characters).
BROWSER_POOL_THREAD = re.compile(
    r"^\s*Thread T\d+ 'ThreadPool\w*' .* created by (thread T\d+|main thread) at:")
# Our web pane, which drives the engine and starts no thread of its own.
WEB_PANE = re.compile(r"(^|/)libwebpane\.so")


def browser_pool_thread_left_running(report):
    """A thread leak of a browser engine's pool worker: the engine leaves its
    pools' workers to the end of the process. The engine is built without
    frame pointers, so none of its frames is unwound: a worker started by
    another of its threads names no frame past the runtime, one it starts
    while our web pane loads a page on the main thread names the web pane's
    call as its first. A thread our code starts (itself or through QThread)
    shows the code that starts it, and is not covered."""
    if not report or not BROWSER_POOL_THREAD.match(report[1] if len(report) > 1 else ""):
        return False
    modules = [frame.group("module") for frame in map(FRAME.match, report[2:]) if frame]
    past_runtime = [module for module in modules if not SANITIZER_RUNTIME.search(module)]
    return bool(modules) and (not past_runtime or bool(WEB_PANE.search(past_runtime[0])))


# A file descriptor a report names as the accessed location, and the frame
# that made it.
DESCRIPTOR_MADE = re.compile(r"^\s*Location is file descriptor \d+ created by ")


def child_end_told_inside_qt(report):
    """QProcess learns of a child's end through a pipe Qt makes as it starts
    the child, written by Qt's SIGCHLD handler on whichever thread the signal
    lands on (in a wait of a thread of ours, too); Qt orders the two with
    atomics of its own. Explained only when the pipe was made inside Qt and
    the write is Qt's; the earlier access is Qt's making of the pipe, whose
    stack TSan often no longer holds, or another access inside Qt. Our code
    never touches a process's pipes itself."""
    found = accesses(report)
    if len(found) != 2:
        return False
    current, previous = found
    made_by_qt = False
    for index, line in enumerate(report[:-2]):
        if DESCRIPTOR_MADE.match(line):
            made = FRAME.match(report[index + 1])
            maker = FRAME.match(report[index + 2])
            made_by_qt = bool(made and made.group("function") == "pipe2"
                              and maker and QT.search(maker.group("module")))
    written_by_qt = (current.runtime_entry() == "write"
                     and QT.search(current.first_outside_runtime()[2]))
    earlier_inside_qt = not previous.frames or previous.inside_uninstrumented_library()
    return made_by_qt and bool(written_by_qt) and earlier_inside_qt


# A worker of Qt's global thread pool, by the name Qt gives it.
QT_POOL_THREAD = re.compile(r"^\s*Thread (T\d+) 'Thread \(pooled\)'")
# Qt's ending of that pool, run after main returns.
QT_POOL_TEARDOWN = ("QThreadPoolPrivate::reset()", "QWaitCondition::~QWaitCondition()")


def global_pool_ended_at_exit(report):
    """Qt spreads a large image's smooth scaling and format conversion over
    its global thread pool, whose workers are Qt's own. After main returns,
    Qt ends that pool: it joins the workers through wait conditions of its own
    and frees their records, against what the workers did last inside Qt.
    The other rule sees that when TSan still holds the worker's stack; this
    one covers the case where it was lost. Explained only on the main thread,
    in those two frames of Qt's called straight from the C library's exit,
    and against a worker of that pool."""
    found = accesses(report)
    if len(found) != 2 or found[1].frames:
        return False
    current, previous = found
    frames = [frame[0] for frame in current.outside_runtime()]
    at_exit = (len(frames) == 2 and frames[0] in QT_POOL_TEARDOWN
               and frames[1] == "__libc_start_call_main")
    thread = ACCESS_THREAD.search(previous.headline)
    pool = {match.group(1) for match in map(QT_POOL_THREAD.match, report) if match}
    return (at_exit and "by main thread" in current.headline
            and bool(thread) and thread.group(1) in pool)


def explained_by(report):
    """The rule that explains a data race, lock-order or thread-leak report,
    or None."""
    if "lock-order-inversion" in report[0] and lock_order_inside_gstreamer(report):
        return lock_order_inside_gstreamer.__name__
    if "thread leak" in report[0] and browser_pool_thread_left_running(report):
        return browser_pool_thread_left_running.__name__
    if "data race" not in report[0]:
        return None
    if earlier_stack_lost_on_gstreamer_threads(report):
        return earlier_stack_lost_on_gstreamer_threads.__name__
    if child_end_told_inside_qt(report):
        return child_end_told_inside_qt.__name__
    if global_pool_ended_at_exit(report):
        return global_pool_ended_at_exit.__name__
    found = accesses(report)
    if len(found) != 2:
        return None
    current, previous = found
    for rule in RULES:
        if rule(current, previous):
            return rule.__name__
    return None


def main(paths):
    kept = 0
    dropped = Counter()
    for path in paths:
        with open(path, errors="replace") as handle:
            text = handle.read()
        for report in reports(text):
            if not report or not report[0].startswith("WARNING: ThreadSanitizer"):
                continue
            rule = explained_by(report)
            if rule:
                dropped[rule] += 1
                continue
            kept += 1
            print(f"---- {path}")
            print("\n".join(report))
    print(f"ThreadSanitizer: {kept} report(s) on our code, "
          f"{sum(dropped.values())} explained by hand-offs inside Qt or GStreamer (dropped)")
    for rule, count in sorted(dropped.items()):
        print(f"  {rule}: {count}")
    return 1 if kept else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
