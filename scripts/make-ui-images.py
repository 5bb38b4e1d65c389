#!/usr/bin/env python3
"""Draws the user-interface images of the "images" resource bundle.

Run by hand after changing a look; the PNG files are kept in the tree.
Nine-patch images carry the one-pixel border of marks: opaque black on the
top and left edges over the stretching middle.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'bundles')


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, not premultiplied."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))

    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(png)


def rounded_rect_distance(x, y, left, top, right, bottom, radius):
    """Signed distance from a point to a rounded rectangle (negative inside)."""
    cx, cy = (left + right) / 2, (top + bottom) / 2
    hx, hy = (right - left) / 2 - radius, (bottom - top) / 2 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def over(top, bottom):
    """Porter-Duff over of two (r, g, b, a) colours with float channels 0..1."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a == 0:
        return (0, 0, 0, 0)
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def to_bytes(colour):
    return tuple(int(round(max(0.0, min(1.0, c)) * 255)) for c in colour)


def hex_colour(text, alpha=1.0):
    return (int(text[1:3], 16) / 255, int(text[3:5], 16) / 255, int(text[5:7], 16) / 255, alpha)


def card(size, margin, radius, fill, border=None, shadow=None):
    """A rounded card of fill colour inside margin, with an optional 1 px border
    and an optional soft shadow (alpha, blur, y offset) in the margin."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            d = rounded_rect_distance(px, py, margin, margin, size - margin, size - margin, radius)
            colour = (0, 0, 0, 0)
            if shadow:
                alpha, blur, dy = shadow
                sd = rounded_rect_distance(px, py - dy, margin, margin, size - margin,
                                           size - margin, radius)
                strength = alpha * math.exp(-max(sd, 0) ** 2 / (2 * blur * blur))
                colour = (0, 0, 0, strength)
            coverage = max(0.0, min(1.0, 0.5 - d))
            if coverage > 0:
                face = fill
                if border:
                    inner = max(0.0, min(1.0, -d - 0.5))
                    face = tuple(border[i] * (1 - inner) + fill[i] * inner for i in range(4))
                colour = over(face[:3] + (face[3] * coverage,), colour)
            row.append(to_bytes(colour))
        rows.append(row)
    return rows


def nine_patch(rows, stretch_from, stretch_to):
    """Adds the mark border; the marked middle runs from stretch_from to
    stretch_to (exclusive) in both directions."""
    size = len(rows)
    clear, black = (0, 0, 0, 0), (0, 0, 0, 255)
    marks = [black if stretch_from <= i < stretch_to else clear for i in range(size)]
    out = [[clear] + marks + [clear]]
    for i, row in enumerate(rows):
        out.append([marks[i]] + row + [clear])
    out.append([clear] * (size + 2))
    return out


def save_nine_patch(name, rows, stretch_from, stretch_to):
    patched = nine_patch(rows, stretch_from, stretch_to)
    write_png(os.path.join(OUT, name), len(patched), len(patched), patched)


def stroke_icon(name, segments, colour, size, stroke):
    """Antialiased strokes along line segments ((ax, ay, bx, by) each)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            # Distance to the nearest segment.
            best = 1e9
            for (ax, ay, bx, by) in segments:
                vx, vy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
                best = min(best, math.hypot(px - (ax + t * vx), py - (ay + t * vy)))
            coverage = max(0.0, min(1.0, stroke / 2 + 0.5 - best))
            row.append(to_bytes(colour[:3] + (colour[3] * coverage,)))
        rows.append(row)
    write_png(os.path.join(OUT, name), size, size, rows)


def close_icon(name, colour, size=40, stroke=2.6, inset=12):
    stroke_icon(name, ((inset, inset, size - inset, size - inset),
                       (size - inset, inset, inset, size - inset)), colour, size, stroke)


def outline(points):
    """The segments of a closed polygon."""
    return [points[i] + points[(i + 1) % len(points)] for i in range(len(points))]


def refresh_glyph(centre=15, radius=6.5, steps=18):
    """An open circle with an arrowhead at its end."""
    start, end = math.radians(-50), math.radians(250)
    points = [(centre + radius * math.cos(start + (end - start) * i / steps),
               centre + radius * math.sin(start + (end - start) * i / steps))
              for i in range(steps + 1)]
    segments = [points[i] + points[i + 1] for i in range(steps)]
    tip = points[0]
    segments.append(tip + (tip[0] - 4, tip[1] - 0.5))
    segments.append(tip + (tip[0] + 0.5, tip[1] - 4))
    return segments


def workbench_buttons():
    """The title-strip buttons of the workbench and the web view windows, in
    their plain, hover and pressed colours."""
    glyphs = {
        'close': ((9, 9, 21, 21), (21, 9, 9, 21)),
        'min': ((9, 15, 21, 15),),
        'max': outline([(9, 9), (21, 9), (21, 21), (9, 21)]),
        'reset': outline([(8, 12), (18, 12), (18, 22), (8, 22)])
        + [(12, 12, 12, 8), (12, 8, 22, 8), (22, 8, 22, 18), (22, 18, 18, 18)],
        'refresh': refresh_glyph(),
    }
    states = (('', '#606266'), ('_hover', '#303133'), ('_press', '#5280FB'))
    for stem, segments in glyphs.items():
        for suffix, colour in states:
            stroke_icon('icon/images/nimboWorkbench/icon_%s%s.png' % (stem, suffix),
                        segments, hex_colour(colour), 30, 1.6)


def share_source_icon(name, window, width=160, height=100):
    """A share source without a thumbnail: a light card with an outlined
    monitor on its stand, or an application window with its title bar."""
    background = hex_colour('#F2F3F5')
    line = hex_colour('#8C8C8C')
    stroke = 2.0
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            colour = background
            if window:
                body = rounded_rect_distance(px, py, 44, 22, 116, 78, 4)
                edge = abs(body) - stroke / 2
                title = max(abs(py - 32) - stroke / 2, body)
                ink = max(0.0, min(1.0, 0.5 - min(edge, title)))
            else:
                screen = rounded_rect_distance(px, py, 40, 18, 120, 70, 4)
                edge = abs(screen) - stroke / 2
                neck = rounded_rect_distance(px, py, 76, 70, 84, 80, 0)
                foot = rounded_rect_distance(px, py, 62, 79, 98, 83, 2)
                ink = max(0.0, min(1.0, 0.5 - min(edge, neck, foot)))
            colour = tuple(line[i] * ink + colour[i] * (1 - ink) for i in range(4))
            row.append(to_bytes(colour))
        rows.append(row)
    write_png(os.path.join(OUT, name), width, height, rows)


def find_partner_icon(name, width=240, height=160):
    """Two classmates side by side, heads and shoulders, under a magnifier's
    lens: the picture of the search for a group partner."""
    people = ((88, hex_colour('#5280FB')), (152, hex_colour('#FF8A1F')))
    lens = hex_colour('#262626')
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            colour = (0, 0, 0, 0)
            for cx, fill in people:
                head = math.hypot(px - cx, py - 62) - 22
                shoulders = max(math.hypot((px - cx) / 42, (py - 132) / 40) - 1, py - 132)
                shoulders *= 40
                inside_lens = math.hypot(px - 120, py - 80) - 67
                coverage = max(0.0, min(1.0, 0.5 - max(min(head, shoulders), inside_lens)))
                if coverage > 0:
                    colour = over(fill[:3] + (coverage,), colour)
            ring = abs(math.hypot(px - 120, py - 80) - 70) - 3
            vx, vy = 40, 40
            t = max(0.0, min(1.0, ((px - 170) * vx + (py - 130) * vy) / (vx * vx + vy * vy)))
            handle = math.hypot(px - (170 + t * vx), py - (130 + t * vy)) - 6
            ink = max(0.0, min(1.0, 0.5 - min(ring, handle)))
            if ink > 0:
                colour = over(lens[:3] + (ink,), colour)
            row.append(to_bytes(colour))
        rows.append(row)
    write_png(os.path.join(OUT, name), width, height, rows)


def write_gif(path, width, height, palette, frames, delay_cs):
    """An endlessly looping GIF89a; palette: 16 (r, g, b), index 0 transparent;
    frames: rows of palette indices. Written without compression (a clear code
    before the table could grow), which keeps the encoder obviously right."""
    min_code_size = 4
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    bits_per_code = min_code_size + 1

    def image_data(indices):
        out, acc, nbits = bytearray(), 0, 0

        def emit(code):
            nonlocal acc, nbits
            acc |= code << nbits
            nbits += bits_per_code
            while nbits >= 8:
                out.append(acc & 0xff)
                acc >>= 8
                nbits -= 8

        for i, index in enumerate(indices):
            if i % ((1 << min_code_size) - 2) == 0:
                emit(clear)
            emit(index)
        emit(end)
        if nbits:
            out.append(acc & 0xff)
        blocks = bytearray([min_code_size])
        for start in range(0, len(out), 255):
            chunk = out[start:start + 255]
            blocks += bytes([len(chunk)]) + chunk
        return bytes(blocks + b'\x00')

    gif = bytearray(b'GIF89a')
    gif += struct.pack('<HHBBB', width, height, 0xF3, 0, 0)
    for r, g, b in palette:
        gif += bytes((r, g, b))
    gif += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for frame in frames:
        gif += b'\x21\xf9\x04' + struct.pack('<BHB', 0x09, delay_cs, 0) + b'\x00'
        gif += b'\x2c' + struct.pack('<HHHHB', 0, 0, width, height, 0)
        gif += image_data([index for row in frame for index in row])
    gif += b'\x3b'
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(bytes(gif))


def loading_spinner(name, size=48, dots=12, dot_radius=4.2, base=hex_colour('#5FA2EE')):
    """Dots on a ring, one lit per frame with a fading tail."""
    palette = [(255, 255, 255)]
    for level in range(1, 16):
        # From the base colour towards white, level 15 being the lit dot.
        mix = level / 15
        palette.append(tuple(int(round(255 - (255 - base[i] * 255) * mix)) for i in range(3)))
    centre, ring = (size - 1) / 2, size / 2 - dot_radius - 2
    frames = []
    for lit in range(dots):
        rows = [[0] * size for _ in range(size)]
        for dot in range(dots):
            age = (lit - dot) % dots
            level = max(3, 15 - age * 2)
            angle = 2 * math.pi * dot / dots - math.pi / 2
            dx, dy = centre + ring * math.cos(angle), centre + ring * math.sin(angle)
            for y in range(size):
                for x in range(size):
                    if (x - dx) ** 2 + (y - dy) ** 2 <= dot_radius ** 2:
                        rows[y][x] = level
        frames.append(rows)
    write_gif(os.path.join(OUT, name), size, size, palette, frames, 8)


def vertical_gradient(name, width, height, top, bottom):
    rows = []
    for y in range(height):
        t = y / (height - 1)
        colour = to_bytes(tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4)))
        rows.append([colour] * width)
    write_png(os.path.join(OUT, name), width, height, rows)


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def arc(cx, cy, radius, start_degrees, end_degrees, steps=16):
    """The segments of a circular arc, clockwise on screen from start to end."""
    start, end = math.radians(start_degrees), math.radians(end_degrees)
    points = [(cx + radius * math.cos(start + (end - start) * i / steps),
               cy + radius * math.sin(start + (end - start) * i / steps))
              for i in range(steps + 1)]
    return [points[i] + points[i + 1] for i in range(steps)]


def glyph(name, width, height, colour, strokes=(), stroke=2.0, discs=()):
    """An antialiased picture of strokes (segments (ax, ay, bx, by)) and
    filled discs (cx, cy, r) in one colour on a clear background."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            d = 1e9
            for segment in strokes:
                d = min(d, segment_distance(px, py, *segment) - stroke / 2)
            for cx, cy, r in discs:
                d = min(d, math.hypot(px - cx, py - cy) - r)
            coverage = max(0.0, min(1.0, 0.5 - d))
            row.append(to_bytes(colour[:3] + (colour[3] * coverage,)))
        rows.append(row)
    write_png(os.path.join(OUT, name), width, height, rows)


def person(cx, top, scale=1.0):
    """A head and shoulders outline, 20 px wide at scale 1."""
    head = arc(cx, top + 6 * scale, 5.5 * scale, 0, 360, 24)
    shoulders = arc(cx, top + 26 * scale, 10 * scale, 180, 360, 16)
    return head + shoulders + [(cx - 10 * scale, top + 26 * scale, cx + 10 * scale, top + 26 * scale)]


def camera(left, top):
    """A video camera outline: a body 24 x 16 and its lens to the right."""
    body = outline([(left, top), (left + 24, top), (left + 24, top + 16), (left, top + 16)])
    lens = outline([(left + 24, top + 6), (left + 33, top + 1), (left + 33, top + 15),
                    (left + 24, top + 10)])
    return body + lens


def seat_pictures():
    """The status overlay's pictures of a video seat (60 x 48, drawn scaled to
    the overlay's icon) and the raised-hand mark's hand (50 x 50)."""
    ink = hex_colour('#4F546D')
    folder = 'bkg/images/preview/'
    glyph(folder + 'previewSeatIcon.png', 60, 48, ink, person(30, 8, 1.2))
    # The user walks out: the person and an arrow leaving to the right.
    glyph(folder + 'userLeaveIcon.png', 60, 48, ink,
          person(22, 8, 1.2) + [(40, 24, 54, 24), (48, 18, 54, 24), (48, 30, 54, 24)])
    # Up on the podium: the person over a lectern.
    glyph(folder + 'seatUpPlatformIcon.png', 60, 48, ink,
          person(30, 2, 1.0) + outline([(16, 34), (44, 34), (40, 46), (20, 46)]))
    # No camera: the camera and a question mark.
    glyph(folder + 'cameraNotFoundIcon.png', 60, 48, ink,
          camera(6, 16) + arc(50, 17, 4.5, 180, 400, 12) + [(52.5, 21, 50, 25), (50, 25, 50, 28)],
          discs=[(50, 33, 1.4)])
    # Camera not allowed: the camera struck through.
    glyph(folder + 'cameraUnauthorizedIcon.png', 60, 48, ink,
          camera(12, 16) + [(10, 40, 50, 8)])
    # The program in the background: a window going down to the dock.
    glyph(folder + 'appBackgroundIcon.png', 60, 48, ink,
          outline([(14, 8), (46, 8), (46, 32), (14, 32)]) + [(14, 14, 46, 14),
                                                            (30, 36, 30, 44), (25, 39, 30, 44),
                                                            (35, 39, 30, 44)])
    # The raised hand: a palm with four fingers up and the thumb aside.
    hand = hex_colour('#FFB12A')
    fingers = [(17, 22, 17, 9), (22.5, 21, 22.5, 6), (28, 21, 28, 7), (33.5, 22, 33.5, 10)]
    palm = [(17, 22, 17, 34), (33.5, 22, 33.5, 32), (17, 34, 22, 42), (22, 42, 30, 42),
            (30, 42, 33.5, 32), (17, 28, 11, 22)]
    glyph('icon/images/icon_handsup_video.png', 50, 50, hand, fingers + palm, stroke=4.5,
          discs=[(25, 32, 7.5)])


def main():
    # Pop-up background: a dark card, as the class room's bars.
    save_nine_patch('bkg/lu_images/bg_lu_audio_background.png',
                    card(16, 0, 6, hex_colour('#3B3F52', 0.98), hex_colour('#585D75')), 6, 10)
    # Drag frame: a white card with a light border.
    save_nine_patch('bkg/images/bg_drag_frame.png',
                    card(20, 0, 8, hex_colour('#FFFFFF'), hex_colour('#DCDFE6')), 8, 12)
    # Dialog card with its shadow, 16 px around the card.
    save_nine_patch('bkg/images/bg_dialog_shadow.png',
                    card(52, 16, 8, hex_colour('#FFFFFF'), shadow=(0.22, 5.0, 2.0)), 24, 28)
    # Reward count badge on a seat: an orange pill.
    save_nine_patch('icon/images/icon_reward_count.png',
                    card(14, 0, 6, hex_colour('#FF8A1F')), 6, 8)
    close_icon('icon/images/new_icon_close.png', hex_colour('#8C8C8C'))
    close_icon('icon/images/new_icon_close_hover.png', hex_colour('#262626'))
    # Share sources the screen-capture library gave no thumbnail for.
    share_source_icon('icon/images/screenshare/sharescreen.png', window=False)
    share_source_icon('icon/images/screenshare/sharewindow.png', window=True)
    # The find-partner dialog's picture, shown at half size.
    find_partner_icon('icon/images/find_partner_icon.png')
    # The schedule page's cover while the start page loads.
    vertical_gradient('bkg/images/login-bg.png', 1080, 650,
                      hex_colour('#EAF3FF'), hex_colour('#FFFFFF'))
    loading_spinner('gif/images/loading.gif')
    # The web view windows' loading mask.
    loading_spinner('gif/images/loading_pen.gif', base=hex_colour('#5280FB'))
    workbench_buttons()
    seat_pictures()


if __name__ == '__main__':
    main()
