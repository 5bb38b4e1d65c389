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



# --- Pictures the class room and the start page name at run time ----------
# Glyphs are drawn on a 20 x 20 design grid and scaled to the picture's size:
# strokes along polylines, round dots and rings, filled polygons, each
# antialiased by its distance to the pixel's centre.

def arc(cx, cy, radius, start_degrees, end_degrees, steps=24):
    """The points of a circular arc, angles clockwise from three o'clock."""
    start, end = math.radians(start_degrees), math.radians(end_degrees)
    return [(cx + radius * math.cos(start + (end - start) * i / steps),
             cy + radius * math.sin(start + (end - start) * i / steps)) for i in range(steps + 1)]


def segment_distance(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    length = vx * vx + vy * vy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / length))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def inside_polygon(px, py, points):
    inside = False
    for i in range(len(points)):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


class Glyph:
    """Shapes on the design grid, each with its own colour (None: the
    glyph's colour)."""

    def __init__(self, width=1.6):
        self.width = width
        self.shapes = []

    def line(self, *points, colour=None, width=None):
        self.shapes.append(('line', list(points), colour, width or self.width))
        return self

    def dot(self, cx, cy, radius, colour=None):
        self.shapes.append(('dot', (cx, cy, radius), colour, 0))
        return self

    def ring(self, cx, cy, radius, colour=None, width=None):
        self.shapes.append(('ring', (cx, cy, radius), colour, width or self.width))
        return self

    def fill(self, *points, colour=None):
        self.shapes.append(('fill', list(points), colour, 0))
        return self

    def coverage(self, kind, data, width, px, py):
        if kind == 'line':
            d = min(segment_distance(px, py, *data[i], *data[i + 1])
                    for i in range(len(data) - 1)) - width / 2
        elif kind == 'dot':
            d = math.hypot(px - data[0], py - data[1]) - data[2]
        elif kind == 'ring':
            d = abs(math.hypot(px - data[0], py - data[1]) - data[2]) - width / 2
        else:
            edge = min(segment_distance(px, py, *data[i], *data[(i + 1) % len(data)])
                       for i in range(len(data)))
            d = -edge if inside_polygon(px, py, data) else edge
        return d

    def render(self, size, colour, background=None):
        """Rows of (r, g, b, a): the glyph in colour over an optional
        background (a function of the pixel's design coordinates)."""
        scale = size / 20.0
        rows = []
        for y in range(size):
            row = []
            for x in range(size):
                px, py = (x + 0.5) / scale, (y + 0.5) / scale
                pixel = background(px, py) if background else (0, 0, 0, 0)
                for kind, data, own, width in self.shapes:
                    cover = max(0.0, min(1.0, 0.5 - self.coverage(kind, data, width, px, py)
                                         * scale))
                    if cover > 0:
                        ink = own or colour
                        pixel = over(ink[:3] + (ink[3] * cover,), pixel)
                row.append(to_bytes(pixel))
            rows.append(row)
        return rows


def save_glyph(name, glyph, size, colour, background=None):
    write_png(os.path.join(OUT, name), size, size, glyph.render(size, colour, background))


def disc(colour, radius=10):
    """A round button face filling the design grid."""
    def face(px, py):
        cover = max(0.0, min(1.0, radius - math.hypot(px - 10, py - 10)))
        return colour[:3] + (colour[3] * cover,)
    return face



def arrow_head(cx, cy, radius, degrees, length=3.2, half_width=2.6):
    """A triangle at the clockwise end of an arc, pointing along it."""
    angle = math.radians(degrees)
    px, py = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
    tx, ty = -math.sin(angle), math.cos(angle)
    nx, ny = math.cos(angle), math.sin(angle)
    return ((px + tx * length, py + ty * length),
            (px + nx * half_width, py + ny * half_width),
            (px - nx * half_width, py - ny * half_width))


def speaker(g):
    return g.fill((3, 8), (6.5, 8), (10.5, 4.5), (10.5, 15.5), (6.5, 12), (3, 12))


# The class room's top bar: 20 x 20 glyphs, light on the bar's dark blue,
# white under the pointer and blue while pressed, named as the bar asks:
# "<prefix><name>", "<prefix><name>_hover" and "headerbar/<name>_press".
# Names without an extension are aliases in the bundle.
TOP_BAR_STATES = (('%s%s', hex_colour('#C9CCD8')), ('%s%s_hover', hex_colour('#FFFFFF')),
                  ('headerbar/%.0s%s_press', hex_colour('#5280FB')))


def top_bar_glyphs():
    refresh = Glyph().line(*arc(10, 10, 6, 40, 320))
    refresh.fill(*arrow_head(10, 10, 6, 320))
    volume = speaker(Glyph()).line(*arc(10.5, 10, 3.5, -45, 45, 8)).line(*arc(10.5, 10, 6.5, -50, 50, 12))
    silent = speaker(Glyph()).line((13, 7.5), (18, 12.5)).line((18, 7.5), (13, 12.5))
    devices = Glyph().line((3, 4), (17, 4), (17, 13.5), (3, 13.5), (3, 4)) \
        .line((10, 13.5), (10, 16.5)).line((6.5, 16.5), (13.5, 16.5)) \
        .line((7, 8.8), (9.2, 11), (13.2, 7))
    help_ = Glyph().ring(10, 10, 7.6).line(*arc(10, 7.8, 2.4, 180, 405, 14), (10, 11.6)) \
        .dot(10, 14.2, 1.05)
    screenshot = Glyph().line((3, 7), (3, 3), (7, 3)).line((13, 3), (17, 3), (17, 7)) \
        .line((17, 13), (17, 17), (13, 17)).line((7, 17), (3, 17), (3, 13)).ring(10, 10, 2.6)
    minimise = Glyph().line((4.5, 10), (15.5, 10))
    exit_ = Glyph().line(*arc(10, 10.8, 6.2, -55, 235)).line((10, 2.8), (10, 9.5))
    course_info = Glyph().ring(10, 10, 7.6).line((10, 9), (10, 14.2)).dot(10, 6.3, 1.05)
    lines = Glyph(width=2).line((5, 15.5), (5, 11.5)).line((10, 15.5), (10, 7.5)) \
        .line((15, 15.5), (15, 4))
    for name, glyph, prefix in (('icon_rejoin_stream_channel', refresh, ''),
                                ('icon_lu_volume', volume, ''),
                                ('icon_lu_volume_slience', silent, ''),
                                ('icon_lu_check_devices', devices, ''),
                                ('icon_lu_help.png', help_, ''),
                                ('icon_lu_screenshot', screenshot, 'headerbar/'),
                                ('icon_lu_minimize', minimise, ''),
                                ('icon_lu_exit_classroom', exit_, ''),
                                ('icon_lu_courseinfo', course_info, ''),
                                ('icon_line_status', lines, '')):
        stem, extension = os.path.splitext(name)
        for pattern, colour in TOP_BAR_STATES:
            path = 'icon/images/' + (pattern % (prefix, stem)) + (extension or '.png')
            save_glyph(path, glyph, 20, colour)
    # The network grades: three arcs over a dot, as many lit as the grade.
    dim = hex_colour('#C9CCD8', 0.35)
    for name, lit, colour in (('wifi_good', 3, '#3DC093'), ('wifi_poor', 2, '#F6A633'),
                              ('wifi_bad', 1, '#F75E5E'), ('wifi_offline', 0, '#F85C5C')):
        wifi = Glyph(width=1.8).dot(10, 15.5, 1.5, colour=hex_colour(colour) if lit else dim)
        for index, radius in enumerate((4.5, 8, 11.5)):
            wifi.line(*arc(10, 15.5, radius, 225, 315, 12),
                      colour=hex_colour(colour) if index < lit else dim)
        if lit == 0:
            wifi.line((13.5, 3.5), (17.5, 7.5), colour=hex_colour(colour)) \
                .line((17.5, 3.5), (13.5, 7.5), colour=hex_colour(colour))
        save_glyph('icon/images/headerbar/%s.png' % name, wifi, 20, hex_colour(colour))



def microphone(g):
    return g.line((8, 5.5), (8, 9.5)).line((12, 5.5), (12, 9.5)) \
        .line(*arc(10, 5.5, 2, 180, 360, 8)).line(*arc(10, 9.5, 2, 0, 180, 8)) \
        .line(*arc(10, 9.5, 5, 0, 180, 14)).line((10, 14.5), (10, 17)).line((7, 17), (13, 17))


def person(g, cx, cy, scale=1.0):
    return g.ring(cx, cy - 3.2 * scale, 2.4 * scale) \
        .line(*arc(cx, cy + 5 * scale, 4.6 * scale, 195, 345, 12))


# The floating tool bar's buttons: 24 x 24 glyphs, light on the bar's dark
# blue; the button marks hover and checked states with its own background.
def tool_bar_glyphs():
    chat = Glyph().line((4, 5), (16, 5), (16, 13), (9, 13), (5.5, 16), (5.5, 13), (4, 13), (4, 5)) \
        .dot(7.5, 9, 0.9).dot(10, 9, 0.9).dot(12.5, 9, 0.9)
    muted = microphone(Glyph()).line((4, 3.5), (16, 16.5))
    star = Glyph().fill(*[(10 + (7 if i % 2 == 0 else 3) * math.cos(math.radians(-90 + 36 * i)),
                           10.5 + (7 if i % 2 == 0 else 3) * math.sin(math.radians(-90 + 36 * i)))
                          for i in range(10)])
    cloud = Glyph().line(*arc(7, 11, 3, 90, 270, 10), *arc(10.5, 8.5, 4, 200, 340, 12),
                         *arc(14, 11, 3, 270, 450, 10), (7, 14))
    board = Glyph().line((3.5, 4), (16.5, 4), (16.5, 13), (3.5, 13), (3.5, 4)) \
        .line((10, 6.5), (10, 11)).line((7.8, 8.8), (10, 11), (12.2, 8.8)) \
        .line((6, 16.5), (14, 16.5))
    roll_call = person(Glyph(), 8, 9.5).line((12.5, 10), (14.5, 12), (18, 7.5))
    share = Glyph().line((3, 4), (17, 4), (17, 13.5), (3, 13.5), (3, 4)) \
        .line((10, 11.5), (10, 6.5)).line((7.8, 8.7), (10, 6.5), (12.2, 8.7)) \
        .line((7, 16.5), (13, 16.5))
    tools = Glyph()
    for x, y in ((4, 4), (11, 4), (4, 11), (11, 11)):
        tools.line((x, y), (x + 5, y), (x + 5, y + 5), (x, y + 5), (x, y))
    groups = person(person(Glyph(), 7, 9, 0.85), 13, 9, 0.85)
    light = hex_colour('#DEE4FF')
    for name, glyph in (('icon_lu_chat', chat), ('icon_lu_all_audio_unmuted', microphone(Glyph())),
                        ('icon_lu_all_audio_muted', muted), ('icon_reward_all', star),
                        ('icon_lu_cloudbox', cloud), ('save_blackboard', board),
                        ('icon_lu_student_signIn', roll_call), ('share_screen_ico', share),
                        ('toolsetsubbtn/toolset_btn', tools), ('group_manage_ico', groups)):
        save_glyph('icon/images/%s.png' % name, glyph, 24, light)



GROUP_COLOURS = ('#FF847A', '#FFDB76', '#6DC7FF', '#74DACF')


def small_class_marks():
    """The small-class group widget's 14 x 14 marks: the rank's podium and a
    flag per group in the groups' colours, one after the other."""
    podium = Glyph().fill((3, 11), (7.5, 11), (7.5, 6), (12.5, 6), (12.5, 9), (17, 9), (17, 16),
                          (3, 16))
    save_glyph('icon/images/icon_lu_group_rank.png', podium, 14, hex_colour('#FFDB76'))
    for index in range(16):
        flag = Glyph(width=1.8).line((5, 3), (5, 17)).fill((5.5, 3.5), (16, 6.5), (5.5, 10))
        save_glyph('icon/images/icon_lu_group_icon%d.png' % (index + 1), flag, 14,
                   hex_colour(GROUP_COLOURS[index % len(GROUP_COLOURS)]))


def refresh_badge():
    """The slide's refresh button: a white arrow on a dark disc, readable over
    any page."""
    arrow = Glyph(width=1.8).line(*arc(10, 10, 5, 40, 320))
    arrow.fill(*arrow_head(10, 10, 5, 320, 2.8, 2.3))
    save_glyph('icon/lu_images/sliderefresh.png', arrow, 20, hex_colour('#FFFFFF'),
               disc(hex_colour('#262A38', 0.72)))


def recording_dot():
    save_glyph('icon/images/icon_recording_dot.png', Glyph().dot(10, 10, 6), 16,
               hex_colour('#F75E5E'))


def pop_up_cards():
    """The dark cards of the pop-ups the background table names, at the
    sizes the pop-ups take: the device-change hint, the volume slider (with
    its pointer at the top) and the playback-line choice."""
    fill, edge = hex_colour('#3B3F52', 0.96), hex_colour('#585D75')

    def card_rows(width, height, radius, pointer=0):
        rows = []
        for y in range(height):
            row = []
            for x in range(width):
                px, py = x + 0.5, y + 0.5
                d = rounded_rect_distance(px, py, 0.5, pointer + 0.5, width - 0.5, height - 0.5,
                                          radius)
                if pointer:
                    # A triangle over the top edge's middle, pointing up.
                    if py <= pointer + 1 and abs(px - width / 2) <= py:
                        d = min(d, -0.5)
                cover = max(0.0, min(1.0, 0.5 - d))
                inner = max(0.0, min(1.0, -d - 0.5))
                face = tuple(edge[i] * (1 - inner) + fill[i] * inner for i in range(4))
                row.append(to_bytes(face[:3] + (face[3] * cover,)))
            rows.append(row)
        return rows

    for name, width, height, radius, pointer in (
            ('bkg/images/bg_device_change_hint_pop.png', 452, 45, 8, 0),
            ('bkg/images/volume_popup_background.png', 34, 103, 6, 6),
            ('bkg/images/lu_playback_select_popup_background.png', 120, 96, 6, 0)):
        write_png(os.path.join(OUT, name), width, height, card_rows(width, height, radius, pointer))


def run_time_pictures():
    """Every picture the class room, its pop-ups and the start page name at
    run time, from names they put together or look up."""
    top_bar_glyphs()
    tool_bar_glyphs()
    small_class_marks()
    refresh_badge()
    recording_dot()
    pop_up_cards()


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
    run_time_pictures()


if __name__ == '__main__':
    main()
