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


def png_data(width, height, pixels):
    """The PNG file of pixels: rows of (r, g, b, a) tuples, not premultiplied."""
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
    return png


def write_png(path, width, height, pixels):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(png_data(width, height, pixels))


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
    stroke_picture(name, segments, colour, size, size, stroke)


def stroke_picture(name, segments, colour, width, height, stroke, background=None):
    """stroke_icon on a width x height picture, over an optional rounded
    background (fill colour, corner radius)."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            # Distance to the nearest segment.
            best = 1e9
            for (ax, ay, bx, by) in segments:
                vx, vy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
                best = min(best, math.hypot(px - (ax + t * vx), py - (ay + t * vy)))
            coverage = max(0.0, min(1.0, stroke / 2 + 0.5 - best))
            pixel = colour[:3] + (colour[3] * coverage,)
            if background:
                fill, radius = background
                d = rounded_rect_distance(px, py, 0, 0, width, height, radius)
                pixel = over(pixel, fill[:3] + (fill[3] * max(0.0, min(1.0, 0.5 - d)),))
            row.append(to_bytes(pixel))
        rows.append(row)
    write_png(os.path.join(OUT, name), width, height, rows)


def tab_bar_pictures():
    """The document tab bar: its tall tabs, the add, scroll and close buttons
    in their states, and the shadows where the list of tabs is cut."""
    white = hex_colour('#FFFFFF')
    blue = hex_colour('#5280FB')
    faded = hex_colour('#FFFFFF', 0.7)
    disabled = hex_colour('#FFFFFF', 0.25)
    for suffix, fill in (('', hex_colour('#3B3F52')), ('_hover', hex_colour('#4A4F68')),
                         ('_press', hex_colour('#5280FB'))):
        stroke_picture('icon/images/tab_bar_item%s.png' % suffix, (), white, 26, 158, 0,
                       background=(fill, 4))
    plus = ((12, 6, 12, 18), (6, 12, 18, 12))
    for suffix, colour in (('', faded), ('_hover', white), ('_press', blue),
                           ('_disable', disabled)):
        stroke_picture('icon/images/tab_bar_add_button%s.png' % suffix, plus, colour, 24, 24, 1.8)
    chevrons = {'prev': ((8, 15, 13, 10), (13, 10, 18, 15)),
                'next': ((8, 10, 13, 15), (13, 15, 18, 10))}
    for stem, segments in chevrons.items():
        for suffix, colour in (('', faded), ('_hover', white), ('_disable', disabled)):
            stroke_picture('icon/images/tab_bar_%s_button%s.png' % (stem, suffix), segments,
                           colour, 26, 25, 1.6)
    cross = ((5, 5, 11, 11), (11, 5, 5, 11))
    for suffix, colour in (('', faded), ('_hover', white), ('_press', blue)):
        stroke_picture('icon/images/tab_bar_close_button%s.png' % suffix, cross, colour, 16, 16,
                       1.4)
    shade, clear = (0.0, 0.0, 0.0, 0.35), (0.0, 0.0, 0.0, 0.0)
    vertical_gradient('icon/images/tab_bar_shadow_up.png', 26, 12, shade, clear)
    vertical_gradient('icon/images/tab_bar_shadow_down.png', 26, 12, clear, shade)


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


def window_button_glyphs():
    """The strokes of the window buttons on a 30-pixel grid, by name."""
    return {
        'close': ((9, 9, 21, 21), (21, 9, 9, 21)),
        'min': ((9, 15, 21, 15),),
        'max': outline([(9, 9), (21, 9), (21, 21), (9, 21)]),
        'reset': outline([(8, 12), (18, 12), (18, 22), (8, 22)])
        + [(12, 12, 12, 8), (12, 8, 22, 8), (22, 8, 22, 18), (22, 18, 18, 18)],
        'refresh': refresh_glyph(),
    }


def workbench_buttons():
    """The title-strip buttons of the workbench and the web view windows, in
    their plain, hover and pressed colours."""
    glyphs = window_button_glyphs()
    states = (('', '#606266'), ('_hover', '#303133'), ('_press', '#5280FB'))
    for stem, segments in glyphs.items():
        for suffix, colour in states:
            stroke_icon('icon/images/nimboWorkbench/icon_%s%s.png' % (stem, suffix),
                        segments, hex_colour(colour), 30, 1.6)


def exercise_title_buttons():
    """The exercise window's title-bar buttons, the workbench's glyphs on a
    20-pixel grid, plus the go-back chevron, in their plain, hover and
    pressed colours."""
    scale = 20 / 30
    glyphs = dict(window_button_glyphs(), goback=((18, 8, 11, 15), (11, 15, 18, 22)))
    states = (('', '#606266'), ('_hover', '#303133'), ('_pressed', '#5280FB'))
    for stem, segments in glyphs.items():
        scaled = [tuple(c * scale for c in segment) for segment in segments]
        for suffix, colour in states:
            stroke_icon('icon/images/headerbtn_2021_3_9_2x/%s%s.png' % (stem, suffix),
                        scaled, hex_colour(colour), 20, 1.4)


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

def arc_points(cx, cy, radius, start_degrees, end_degrees, steps=24):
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
    refresh = Glyph().line(*arc_points(10, 10, 6, 40, 320))
    refresh.fill(*arrow_head(10, 10, 6, 320))
    volume = speaker(Glyph()).line(*arc_points(10.5, 10, 3.5, -45, 45, 8)).line(*arc_points(10.5, 10, 6.5, -50, 50, 12))
    silent = speaker(Glyph()).line((13, 7.5), (18, 12.5)).line((18, 7.5), (13, 12.5))
    devices = Glyph().line((3, 4), (17, 4), (17, 13.5), (3, 13.5), (3, 4)) \
        .line((10, 13.5), (10, 16.5)).line((6.5, 16.5), (13.5, 16.5)) \
        .line((7, 8.8), (9.2, 11), (13.2, 7))
    help_ = Glyph().ring(10, 10, 7.6).line(*arc_points(10, 7.8, 2.4, 180, 405, 14), (10, 11.6)) \
        .dot(10, 14.2, 1.05)
    screenshot = Glyph().line((3, 7), (3, 3), (7, 3)).line((13, 3), (17, 3), (17, 7)) \
        .line((17, 13), (17, 17), (13, 17)).line((7, 17), (3, 17), (3, 13)).ring(10, 10, 2.6)
    minimise = Glyph().line((4.5, 10), (15.5, 10))
    exit_ = Glyph().line(*arc_points(10, 10.8, 6.2, -55, 235)).line((10, 2.8), (10, 9.5))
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
            wifi.line(*arc_points(10, 15.5, radius, 225, 315, 12),
                      colour=hex_colour(colour) if index < lit else dim)
        if lit == 0:
            wifi.line((13.5, 3.5), (17.5, 7.5), colour=hex_colour(colour)) \
                .line((17.5, 3.5), (13.5, 7.5), colour=hex_colour(colour))
        save_glyph('icon/images/headerbar/%s.png' % name, wifi, 20, hex_colour(colour))



def microphone(g):
    return g.line((8, 5.5), (8, 9.5)).line((12, 5.5), (12, 9.5)) \
        .line(*arc_points(10, 5.5, 2, 180, 360, 8)).line(*arc_points(10, 9.5, 2, 0, 180, 8)) \
        .line(*arc_points(10, 9.5, 5, 0, 180, 14)).line((10, 14.5), (10, 17)).line((7, 17), (13, 17))


def glyph_person(g, cx, cy, scale=1.0):
    return g.ring(cx, cy - 3.2 * scale, 2.4 * scale) \
        .line(*arc_points(cx, cy + 5 * scale, 4.6 * scale, 195, 345, 12))


# The floating tool bar's buttons: 24 x 24 glyphs, light on the bar's dark
# blue; the button marks hover and checked states with its own background.
def tool_bar_glyphs():
    chat = Glyph().line((4, 5), (16, 5), (16, 13), (9, 13), (5.5, 16), (5.5, 13), (4, 13), (4, 5)) \
        .dot(7.5, 9, 0.9).dot(10, 9, 0.9).dot(12.5, 9, 0.9)
    muted = microphone(Glyph()).line((4, 3.5), (16, 16.5))
    star = Glyph().fill(*[(10 + (7 if i % 2 == 0 else 3) * math.cos(math.radians(-90 + 36 * i)),
                           10.5 + (7 if i % 2 == 0 else 3) * math.sin(math.radians(-90 + 36 * i)))
                          for i in range(10)])
    cloud = Glyph().line(*arc_points(7, 11, 3, 90, 270, 10), *arc_points(10.5, 8.5, 4, 200, 340, 12),
                         *arc_points(14, 11, 3, 270, 450, 10), (7, 14))
    board = Glyph().line((3.5, 4), (16.5, 4), (16.5, 13), (3.5, 13), (3.5, 4)) \
        .line((10, 6.5), (10, 11)).line((7.8, 8.8), (10, 11), (12.2, 8.8)) \
        .line((6, 16.5), (14, 16.5))
    roll_call = glyph_person(Glyph(), 8, 9.5).line((12.5, 10), (14.5, 12), (18, 7.5))
    share = Glyph().line((3, 4), (17, 4), (17, 13.5), (3, 13.5), (3, 4)) \
        .line((10, 11.5), (10, 6.5)).line((7.8, 8.7), (10, 6.5), (12.2, 8.7)) \
        .line((7, 16.5), (13, 16.5))
    tools = Glyph()
    for x, y in ((4, 4), (11, 4), (4, 11), (11, 11)):
        tools.line((x, y), (x + 5, y), (x + 5, y + 5), (x, y + 5), (x, y))
    groups = glyph_person(glyph_person(Glyph(), 7, 9, 0.85), 13, 9, 0.85)
    user_management = glyph_person(Glyph(), 8, 9.5).line((13, 6), (18, 6)).line((13, 10), (18, 10)) \
        .line((13, 14), (18, 14))
    student_list = glyph_person(Glyph(), 10, 8.5, 0.8).line((4, 16), (16, 16)).line((4, 18), (16, 18))
    rank = Glyph().fill((3, 11), (7.5, 11), (7.5, 6), (12.5, 6), (12.5, 9), (17, 9), (17, 16),
                        (3, 16))
    light = hex_colour('#DEE4FF')
    for name, glyph in (('icon_lu_chat', chat), ('icon_lu_all_audio_unmuted', microphone(Glyph())),
                        ('icon_lu_all_audio_muted', muted), ('icon_reward_all', star),
                        ('icon_lu_cloudbox', cloud), ('save_blackboard', board),
                        ('icon_lu_student_signIn', roll_call), ('share_screen_ico', share),
                        ('toolsetsubbtn/toolset_btn', tools), ('group_manage_ico', groups),
                        ('icon_lu_all_audio_unmuted_new', microphone(Glyph())),
                        ('icon_lu_all_audio_muted_new', muted), ('icon_lu_user_mgr', user_management),
                        ('icon_lu_student_group', student_list), ('icon_lu_student_rank', rank)):
        save_glyph('icon/images/%s.png' % name, glyph, 24, light)
    # The docked tool bar's buttons: the same glyphs, white under the mouse.
    note_board = Glyph().line((4, 16), (5, 12.5), (13.5, 4), (16, 6.5), (7.5, 15), (4, 16)) \
        .line((11.5, 6), (14, 8.5))
    save_glyph('icon/images/icon_lu_noteBoard.png', note_board, 24, light)
    for name, glyph in (('icon_lu_cloudbox', cloud), ('icon_lu_noteBoard', note_board),
                        ('share_screen_ico', share), ('save_blackboard', board),
                        ('icon_lu_student_group', student_list),
                        ('toolsetsubbtn/toolset_btn', tools)):
        save_glyph('icon/images/%s_hover.png' % name, glyph, 24, WHITE)


def docked_bar_handles():
    """The docked tool bar's handle, 28 x 138 (shown at 12 x 59): a tab with a
    chevron pointing where a click slides the bar, left to open and right to
    close, in its plain, hover and pressed colours."""
    tab = lambda px, py: sd_box(px, py, 0, 0, 40, 138, 10)
    for name, tip, back in (('expend', 9, 19), ('collapse', 19, 9)):
        chevron = strokes([(back, 55, tip, 69), (tip, 69, back, 83)], 4.0)
        for suffix, face, ink in (('', '#454961', '#DEE4FF'), ('_hover', '#50557A', '#FFFFFF'),
                                  ('_pressed', '#3B3F52', '#5280FB')):
            save_png('icon/images/toolbar/%s%s.png' % (name, suffix), 28, 138,
                     [(tab, hex_colour(face, 0.9)), (chevron, hex_colour(ink))])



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
    arrow = Glyph(width=1.8).line(*arc_points(10, 10, 5, 40, 320))
    arrow.fill(*arrow_head(10, 10, 5, 320, 2.8, 2.3))
    save_glyph('icon/lu_images/sliderefresh.png', arrow, 20, hex_colour('#FFFFFF'),
               disc(hex_colour('#262A38', 0.72)))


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
    pop_up_cards()


# --- Class room pictures: shapes by signed distance (negative inside). ---

def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_capsule(px, py, ax, ay, bx, by, r):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy)) - r


def sd_box(px, py, left, top, right, bottom, radius=0.0):
    return rounded_rect_distance(px, py, left, top, right, bottom, radius)


def sd_polygon(px, py, points):
    """Distance to a convex or concave polygon, negative inside (even-odd)."""
    best, inside = 1e9, False
    count = len(points)
    for i in range(count):
        ax, ay = points[i]
        bx, by = points[(i + 1) % count]
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
        best = min(best, math.hypot(px - (ax + t * vx), py - (ay + t * vy)))
        if (ay > py) != (by > py) and px < ax + (py - ay) * vx / vy:
            inside = not inside
    return -best if inside else best


def render(width, height, layers, background=None):
    """Rows of RGBA bytes: background(x, y) (float colour, or clear), then each
    layer (sdf(px, py), colour) over it, antialiased by one pixel. A colour
    is a float tuple or a function of (px, py)."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            colour = background(px, py) if background else (0, 0, 0, 0)
            for sdf, fill in layers:
                coverage = max(0.0, min(1.0, 0.5 - sdf(px, py)))
                if coverage > 0:
                    face = fill(px, py) if callable(fill) else fill
                    colour = over(face[:3] + (face[3] * coverage,), colour)
            row.append(to_bytes(colour))
        rows.append(row)
    return rows


def save_png(name, width, height, layers, background=None):
    write_png(os.path.join(OUT, name), width, height, render(width, height, layers, background))


def rotated(sdf, cx, cy, degrees):
    """The shape turned by degrees (clockwise on screen) about (cx, cy)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def turned(px, py):
        dx, dy = px - cx, py - cy
        return sdf(cx + c * dx + s * dy, cy - s * dx + c * dy)
    return turned


def scaled_shape(sdf, factor):
    """A shape drawn for a 100 px square, at factor times that size."""
    return lambda px, py: sdf(px / factor, py / factor) * factor


# Glyphs for a 100 x 100 button, centre (50, 50).

def chat_glyph(px, py):
    bubble = sd_box(px, py, 26, 30, 74, 64, 10)
    tail = sd_polygon(px, py, [(34, 60), (48, 60), (32, 74)])
    body = min(bubble, tail)
    dots = min(sd_circle(px, py, x, 47, 3.6) for x in (38, 50, 62))
    return max(body, -dots)


def save_board_glyph(px, py):
    board = abs(sd_box(px, py, 24, 26, 76, 64, 5)) - 2.8
    stand = min(sd_capsule(px, py, 38, 64, 32, 76, 2.8), sd_capsule(px, py, 62, 64, 68, 76, 2.8))
    stem = sd_capsule(px, py, 50, 33, 50, 51, 3.2)
    head = sd_polygon(px, py, [(39, 46), (61, 46), (50, 58)])
    return min(board, stand, stem, head)


def ranking_glyph(px, py):
    bars = min(sd_box(px, py, 24, 50, 40, 74, 2), sd_box(px, py, 42, 38, 58, 74, 2),
               sd_box(px, py, 60, 56, 76, 74, 2))
    star = []
    for i in range(10):
        radius = 9.5 if i % 2 == 0 else 4.2
        angle = math.radians(-90 + 36 * i)
        star.append((50 + radius * math.cos(angle), 26 + radius * math.sin(angle)))
    return min(bars, sd_polygon(px, py, star))


def hand_glyph(px, py):
    palm = sd_box(px, py, 35, 48, 67, 76, 9)
    fingers = min(sd_capsule(px, py, x, top, x, 52, 3.4)
                  for x, top in ((38.8, 33), (47, 26), (55.2, 28), (63.2, 35)))
    thumb = sd_capsule(px, py, 36, 62, 26, 49, 4.6)
    wrist = sd_box(px, py, 40, 70, 62, 82, 3)
    return min(palm, fingers, thumb, wrist)


def tool_case_glyph(px, py):
    """A tool case: the box, its lid seam cut out, and the handle on top."""
    box = sd_box(px, py, 28, 40, 72, 72, 5)
    seam = sd_box(px, py, 26, 51, 74, 54)
    handle = abs(sd_box(px, py, 40, 30, 60, 44, 4)) - 2.6
    return min(max(box, -seam), handle)


def share_tool_case_button():
    """The floating tool-case button of a screen share, plain and hovered."""
    round_button('icon/images/screenshare/tool_normal.png', 100, tool_case_glyph, BUTTON_FACE,
                 BUTTON_INK, BUTTON_BORDER)
    round_button('icon/images/screenshare/tool_hover.png', 100, tool_case_glyph, ACCENT, WHITE)


def round_button(name, size, glyph, face, ink, border=None):
    factor = size / 100
    disc = scaled_shape(lambda px, py: sd_circle(px, py, 50, 50, 46), factor)
    layers = [(disc, face)]
    if border:
        ring = scaled_shape(lambda px, py: abs(sd_circle(px, py, 50, 50, 45.5)) - 1.0, factor)
        layers.append((ring, border))
    layers.append((scaled_shape(glyph, factor), ink))
    save_png(name, size, size, layers)


BUTTON_FACE = hex_colour('#3B3F52', 0.92)
BUTTON_BORDER = hex_colour('#585D75')
BUTTON_INK = hex_colour('#E6E8F0')
ACCENT = hex_colour('#5280FB')
WHITE = hex_colour('#FFFFFF')
HANDS_UP = hex_colour('#FF8A1F')


def class_room_buttons():
    """The board's round buttons, plain and hovered. Buttons drawn by a
    border image or an image are scaled to their 50-55 px: drawn at twice
    that; background images are drawn as they are: at the button's size."""
    for stem, size, glyph in (('teacher_chat_btn', 100, chat_glyph),
                              ('student_chat_btn', 55, chat_glyph)):
        round_button('icon/images/%s_nomarl.png' % stem, size, glyph, BUTTON_FACE, BUTTON_INK,
                     BUTTON_BORDER)
        round_button('icon/images/%s_hover.png' % stem, size, glyph, ACCENT, WHITE)
    round_button('icon/images/student_save_blackborad_btn_normal.png', 55, save_board_glyph,
                 BUTTON_FACE, BUTTON_INK, BUTTON_BORDER)
    round_button('icon/images/student_save_blackborad_btn_hover.png', 55, save_board_glyph,
                 ACCENT, WHITE)
    round_button('icon/images/student_ranking_list_btn_normal.png', 100, ranking_glyph,
                 BUTTON_FACE, hex_colour('#FFC53D'), BUTTON_BORDER)
    round_button('icon/images/student_ranking_list_btn_hover.png', 100, ranking_glyph, ACCENT,
                 WHITE)
    round_button('icon/images/icon_handsup_normal.png', 110, hand_glyph, BUTTON_FACE, BUTTON_INK,
                 BUTTON_BORDER)


def write_pnga(name, interval_ms, frames):
    """A ".pnga" animation, big-endian as Qt's data stream writes it: int32
    header (0), int32 milliseconds between frames, int32 frame count, then
    per frame a uint32 length and one whole PNG image."""
    with open(os.path.join(OUT, name), 'wb') as out:
        out.write(struct.pack('>iii', 0, interval_ms, len(frames)))
        for frame in frames:
            out.write(struct.pack('>I', len(frame)) + frame)


def hands_up_animation(size=110, frames=8):
    """The raised hand waving on an orange disc, looped while the hand is up."""
    factor = size / 100
    disc = scaled_shape(lambda px, py: sd_circle(px, py, 50, 50, 46), factor)
    images = []
    for frame in range(frames):
        angle = 16 * math.sin(2 * math.pi * frame / frames)
        hand = scaled_shape(rotated(hand_glyph, 51, 80, angle), factor)
        images.append(png_data(size, size, render(size, size, [(disc, HANDS_UP), (hand, WHITE)])))
    write_pnga('gif/images/handsup_animation.pnga', 90, images)


def media_thumbnail(name, glyph, width=160, height=90):
    """A document tab's picture of an audio or video document."""
    def background(px, py):
        t = py / height
        top, bottom = hex_colour('#3B3F52'), hex_colour('#262A38')
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))
    save_png(name, width, height, [(glyph, WHITE)], background)


def play_glyph(px, py):
    ring = abs(sd_circle(px, py, 80, 45, 24)) - 2.5
    triangle = sd_polygon(px, py, [(73, 33), (73, 57), (93, 45)])
    return min(ring, triangle)


def note_glyph(px, py):
    heads = min(sd_circle(px, py, 68, 60, 7.5), sd_circle(px, py, 92, 55, 7.5))
    stems = min(sd_box(px, py, 73, 26, 77, 60), sd_box(px, py, 97, 21, 101, 55))
    beam = sd_polygon(px, py, [(73, 26), (101, 20), (101, 28), (73, 34)])
    return min(heads, stems, beam)


def flag_icon():
    """The group-name button's flag, 30 x 20: a pole and a pennant. Its
    resource name has no suffix; Qt reads the picture by its content."""
    pole = lambda px, py: sd_box(px, py, 7, 2, 9, 19, 1)
    pennant = lambda px, py: sd_polygon(px, py, [(9, 3), (24, 7), (9, 12)])
    save_png('icon/images/flag_icon.png', 30, 20,
             [(pole, hex_colour('#E6E8F0')), (pennant, hex_colour('#FFB020'))])


def recording_dot():
    save_png('icon/images/icon_recording_dot.png', 16, 16,
             [(lambda px, py: sd_circle(px, py, 8, 8, 6.5), hex_colour('#FFFFFF', 0.35)),
              (lambda px, py: sd_circle(px, py, 8, 8, 5), hex_colour('#FF4D44'))])


def force_update_cover(width=1080, height=650):
    """The schedule page's cover while a critical update is due: an arrow
    rising out of a circle above the text line at (486, 386)."""
    def background(px, py):
        t = py / height
        top, bottom = hex_colour('#EAF3FF'), hex_colour('#FFFFFF')
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))
    disc = lambda px, py: sd_circle(px, py, 540, 290, 64)
    arrow = lambda px, py: min(sd_capsule(px, py, 540, 266, 540, 322, 7),
                               sd_polygon(px, py, [(510, 276), (540, 244), (570, 276)]))
    save_png('icon/images/forceupdate_background.png', width, height,
             [(disc, hex_colour('#13A7FF')), (arrow, WHITE)], background)


# --- A baseline JPEG writer (JFIF, 4:4:4, the standard Huffman tables). ---

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34,
          27, 20, 13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37,
          44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
LUMA_QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40,
              57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24,
              35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,
              112, 100, 103, 99]
CHROMA_QUANT = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99,
                99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32
# Code counts per length 1..16 and values, ITU T.81 annex K.3; every
# component uses the luminance tables, which any decoder accepts.
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d]
AC_VALUES = list(bytes.fromhex(
    '01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a'
    '25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475767778'
    '797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7'
    'c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa'))
assert sum(DC_BITS) == len(DC_VALUES) and sum(AC_BITS) == len(AC_VALUES) == 162


def huffman_codes(bits, values):
    """value -> (code, length), the canonical codes of annex C."""
    codes, code, index = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[index]] = (code, length)
            code += 1
            index += 1
        code <<= 1
    return codes


def quality_table(base, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [max(1, min(255, (value * scale + 50) // 100)) for value in base]


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.count = bytearray(), 0, 0

    def write(self, value, length):
        self.acc = (self.acc << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.acc >> self.count) & 0xff
            self.out.append(byte)
            if byte == 0xff:
                self.out.append(0)  # a data 0xff is stuffed
        self.acc &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.write((1 << (8 - self.count)) - 1, 8 - self.count)


DCT = [[(math.sqrt(0.125) if u == 0 else 0.5) * math.cos((2 * x + 1) * u * math.pi / 16)
        for x in range(8)] for u in range(8)]


def encode_block(block, quant, previous_dc, dc_codes, ac_codes, bits):
    """Writes one 8 x 8 block (level-shifted samples, row-major); returns its DC."""
    rows = [[sum(DCT[u][x] * block[y * 8 + x] for x in range(8)) for u in range(8)]
            for y in range(8)]
    coefficients = [sum(DCT[v][y] * rows[y][u] for y in range(8)) for v in range(8)
                    for u in range(8)]
    zigzag = [int(round(coefficients[i] / quant[i])) for i in ZIGZAG]

    def magnitude(value):
        size = abs(value).bit_length()
        return size, value if value >= 0 else value + (1 << size) - 1

    size, extra = magnitude(zigzag[0] - previous_dc)
    bits.write(*dc_codes[size])
    bits.write(extra, size)
    run = 0
    for value in zigzag[1:]:
        if value == 0:
            run += 1
            continue
        while run > 15:
            bits.write(*ac_codes[0xf0])
            run -= 16
        size, extra = magnitude(value)
        bits.write(*ac_codes[(run << 4) | size])
        bits.write(extra, size)
        run = 0
    if run:
        bits.write(*ac_codes[0x00])
    return zigzag[0]


def write_jpeg(name, width, height, pixels, quality=92):
    """A baseline JFIF file of pixels (rows of RGBA bytes; alpha ignored),
    without chroma subsampling."""
    quants = [quality_table(LUMA_QUANT, quality), quality_table(CHROMA_QUANT, quality)]
    dc_codes, ac_codes = huffman_codes(DC_BITS, DC_VALUES), huffman_codes(AC_BITS, AC_VALUES)

    def sample(x, y):
        r, g, b, _ = pixels[min(y, height - 1)][min(x, width - 1)]
        return (0.299 * r + 0.587 * g + 0.114 * b - 128,
                -0.168736 * r - 0.331264 * g + 0.5 * b,
                0.5 * r - 0.418688 * g - 0.081312 * b)

    bits, dcs = BitWriter(), [0, 0, 0]
    for top in range(0, height, 8):
        for left in range(0, width, 8):
            samples = [sample(left + i % 8, top + i // 8) for i in range(64)]
            for component in range(3):
                block = [value[component] for value in samples]
                dcs[component] = encode_block(block, quants[min(component, 1)], dcs[component],
                                              dc_codes, ac_codes, bits)
    bits.flush()

    def segment(marker, payload):
        return struct.pack('>BBH', 0xff, marker, len(payload) + 2) + payload

    jpeg = b'\xff\xd8'
    jpeg += segment(0xe0, b'JFIF\x00' + struct.pack('>BBBHHBB', 1, 1, 0, 1, 1, 0, 0))
    for table_id, quant in enumerate(quants):
        jpeg += segment(0xdb, bytes([table_id]) + bytes(quant[i] for i in ZIGZAG))
    jpeg += segment(0xc0, struct.pack('>BHHB', 8, height, width, 3)
                    + bytes([1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1]))
    jpeg += segment(0xc4, bytes([0x00] + DC_BITS + DC_VALUES))
    jpeg += segment(0xc4, bytes([0x10] + AC_BITS + AC_VALUES))
    jpeg += segment(0xda, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    jpeg += bytes(bits.out) + b'\xff\xd9'
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(jpeg)


def large_class_background(width=1280, height=720):
    """The backdrop of a large class's backup mixed stream: the class room's
    dark blue, lighter towards the top left, with two soft bands of light."""
    top, bottom = hex_colour('#323850'), hex_colour('#1E2130')

    def colour(px, py):
        t = min(1.0, max(0.0, (0.65 * py / height + 0.35 * px / width)))
        base = [top[i] * (1 - t) + bottom[i] * t for i in range(3)]
        for offset, strength in ((0.35, 0.05), (0.8, 0.035)):
            d = (px / width + py / height * 0.6) - offset * 1.6
            glow = strength * math.exp(-(d * d) / 0.01)
            base = [min(1.0, c + glow) for c in base]
        return tuple(base) + (1.0,)
    write_jpeg('bkg/images/largeclass_background_720P.jpg', width, height,
               render(width, height, [], colour))


# --- A video seat's status overlay and raised-hand mark. ---

def arc(cx, cy, radius, start_degrees, end_degrees, steps=16):
    """The segments of a circular arc, clockwise on screen from start to end."""
    start, end = math.radians(start_degrees), math.radians(end_degrees)
    points = [(cx + radius * math.cos(start + (end - start) * i / steps),
               cy + radius * math.sin(start + (end - start) * i / steps))
              for i in range(steps + 1)]
    return [points[i] + points[i + 1] for i in range(steps)]


def strokes(segments, width=2.0):
    """The shape of line segments (ax, ay, bx, by) drawn width wide."""
    return lambda px, py: min(sd_capsule(px, py, *segment, width / 2) for segment in segments)


def person(cx, top, scale=1.0):
    """A head and shoulders outline, 20 px wide at scale 1."""
    head = arc(cx, top + 6 * scale, 5.5 * scale, 0, 360, 24)
    shoulders = arc(cx, top + 26 * scale, 10 * scale, 180, 360, 16)
    return head + shoulders + [(cx - 10 * scale, top + 26 * scale,
                                cx + 10 * scale, top + 26 * scale)]


def camera(left, top):
    """A video camera outline: a body 24 x 16 and its lens to the right."""
    body = outline([(left, top), (left + 24, top), (left + 24, top + 16), (left, top + 16)])
    lens = outline([(left + 24, top + 6), (left + 33, top + 1), (left + 33, top + 15),
                    (left + 24, top + 10)])
    return body + lens


def seat_pictures():
    """The status overlay's pictures (60 x 48, drawn scaled to the overlay's
    icon, named without suffix by its style sheet) and the raised-hand
    mark's hand (50 x 50)."""
    ink = hex_colour('#4F546D')

    def seat_icon(name, segments, dots=()):
        layers = [(strokes(segments), ink)]
        layers += [((lambda px, py, dot=dot: sd_circle(px, py, *dot)), ink) for dot in dots]
        save_png('bkg/images/preview/%s.png' % name, 60, 48, layers)

    seat_icon('previewSeatIcon', person(30, 8, 1.2))
    # The user walks out: the person and an arrow leaving to the right.
    seat_icon('userLeaveIcon',
              person(22, 8, 1.2) + [(40, 24, 54, 24), (48, 18, 54, 24), (48, 30, 54, 24)])
    # Up on the podium: the person over a lectern.
    seat_icon('seatUpPlatformIcon',
              person(30, 2, 1.0) + outline([(16, 34), (44, 34), (40, 46), (20, 46)]))
    # No camera: the camera and a question mark.
    seat_icon('cameraNotFoundIcon',
              camera(6, 16) + arc(50, 17, 4.5, 180, 400, 12) + [(52.5, 21, 50, 25),
                                                                (50, 25, 50, 28)],
              dots=[(50, 33, 1.4)])
    # Camera not allowed: the camera struck through.
    seat_icon('cameraUnauthorizedIcon', camera(12, 16) + [(10, 40, 50, 8)])
    # The program in the background: a window going down to the dock.
    seat_icon('appBackgroundIcon',
              outline([(14, 8), (46, 8), (46, 32), (14, 32)])
              + [(14, 14, 46, 14), (30, 36, 30, 44), (25, 39, 30, 44), (35, 39, 30, 44)])
    save_png('icon/images/icon_handsup_video.png', 50, 50,
             [(scaled_shape(hand_glyph, 0.5), hex_colour('#FFB12A'))])


# --- A video seat's status bar and name bar. ---

def mic_body(px, py):
    return sd_capsule(px, py, 50, 20, 50, 46, 14)


def mic_stand(px, py):
    cup = max(abs(sd_circle(px, py, 50, 46, 25)) - 4, 46 - py)
    stem = sd_capsule(px, py, 50, 72, 50, 86, 4)
    foot = sd_capsule(px, py, 36, 88, 64, 88, 4)
    return min(cup, stem, foot)


def struck(glyph):
    """The glyph with a gap along the stroke that crosses it."""
    return lambda px, py: max(glyph(px, py), -(sd_capsule(px, py, 14, 12, 88, 90, 10)))


def slash(px, py):
    return sd_capsule(px, py, 16, 14, 86, 88, 5)


def camera_glyph(px, py):
    body = sd_box(px, py, 8, 28, 64, 74, 8)
    lens = sd_polygon(px, py, [(66, 44), (92, 30), (92, 72), (66, 58)])
    return min(body, lens)


def person_glyph(px, py):
    head = sd_circle(px, py, 50, 30, 17)
    shoulders = max(sd_circle(px, py, 50, 96, 38), py - 92)
    return min(head, shoulders)


def page_glyph(px, py):
    return sd_box(px, py, 18, 6, 82, 94, 8)


def check_glyph(px, py):
    return min(sd_capsule(px, py, 32, 52, 46, 67, 6), sd_capsule(px, py, 46, 67, 70, 36, 6))


def upright_pen(px, py):
    return min(sd_box(px, py, 40, 4, 60, 66, 3),
               sd_polygon(px, py, [(40, 70), (60, 70), (50, 92)]))


pen_glyph = rotated(upright_pen, 50, 50, 40)


def star_glyph(px, py):
    points = []
    for i in range(10):
        radius = 46 if i % 2 == 0 else 20
        angle = math.radians(-90 + 36 * i)
        points.append((50 + radius * math.cos(angle), 54 + radius * math.sin(angle)))
    return sd_polygon(px, py, points)


def seat_bar_icons():
    """The status bar's 12 px icons and the name bar's 16 px reward star
    (named without suffix by their style sheets), drawn light over video."""
    ink = hex_colour('#FFFFFF', 0.95)
    red = hex_colour('#FF5A5A')
    green = hex_colour('#3CCB7F')
    gold = hex_colour('#FFC53D')
    def icon(name, layers, side=12):
        save_png('icon/images/preview/%s.png' % name, side, side,
                 [(scaled_shape(shape, side / 100), colour) for shape, colour in layers])

    icon('someoneoffline', [(struck(person_glyph), hex_colour('#C8CBD6')), (slash, red)])
    icon('bar_coursware_authorize3',
         [(lambda px, py: max(page_glyph(px, py), -check_glyph(px, py)), ink),
          (check_glyph, green)])
    icon('bar_authorized', [(pen_glyph, gold)])
    icon('bar_camera_close', [(struck(camera_glyph), ink), (slash, red)])
    mic = lambda px, py: min(mic_body(px, py), mic_stand(px, py))
    icon('bar_mic_close', [(struck(mic), ink), (slash, red)])
    # The volume: the microphone's body fills from the bottom in five steps.
    for level in range(6):
        top = 60 - 52 * level / 5
        filled = lambda px, py, top=top: max(mic_body(px, py), top - py)
        icon('preview_volume_level%d' % level,
             [(mic_body, hex_colour('#FFFFFF', 0.55)), (mic_stand, ink), (filled, green)])
    icon('status_rewardnum', [(star_glyph, gold)], side=16)


def seat_control_icons():
    """The seat control bar's 24 px buttons and the co-host bar's 16 px stop
    mark, drawn at twice their size. Glyphs are laid out on a 24 unit grid."""
    ink, off, accent = hex_colour('#E6E8F0'), hex_colour('#FF5C5C'), hex_colour('#5280FB')
    grid = 2.0

    def save(name, layers, units=24):
        size = int(units * grid)
        save_png('icon/images/%s.png' % name, size, size,
                 [(scaled_shape(shape, grid), colour) for shape, colour in layers])

    def camera_glyph(px, py):
        body = sd_box(px, py, 3, 7, 15, 17, 2)
        lens = sd_polygon(px, py, [(15, 10.5), (21, 7), (21, 17), (15, 13.5)])
        return min(body, lens)

    def mic_glyph(px, py):
        head = sd_capsule(px, py, 12, 5.5, 12, 10.5, 3.2)
        cradle = strokes(arc(12, 11, 6, 0, 180, 12), 1.6)(px, py)
        stand = strokes([(12, 17, 12, 20), (8.5, 20.5, 15.5, 20.5)], 1.6)(px, py)
        return min(head, cradle, stand)

    slash = strokes([(4.5, 19.5, 19.5, 4.5)], 2.0)
    # The struck-out glyph keeps clear of its slash.
    gap = strokes([(4.5, 19.5, 19.5, 4.5)], 4.4)

    def struck(glyph):
        return lambda px, py: max(glyph(px, py), -gap(px, py))

    star = []
    for i in range(10):
        radius = 9.0 if i % 2 == 0 else 4.0
        angle = math.radians(-90 + 36 * i)
        star.append((12 + radius * math.cos(angle), 12.8 + radius * math.sin(angle)))
    pen = rotated(lambda px, py: min(sd_box(px, py, 10, 3, 14, 16, 1),
                                     sd_polygon(px, py, [(10, 16), (14, 16), (12, 20.5)])),
                  12, 12, 45)
    dots = lambda px, py: min(sd_circle(px, py, x, 12, 1.9) for x in (6, 12, 18))

    save('preview/bar_camera_open2', [(camera_glyph, ink)])
    save('preview/bar_camera_close2', [(struck(camera_glyph), off), (slash, off)])
    save('preview/bar_mic_open2', [(mic_glyph, ink)])
    save('preview/bar_mic_close2', [(struck(mic_glyph), off), (slash, off)])
    save('preview/bar_reward2', [(lambda px, py: sd_polygon(px, py, star), hex_colour('#FFC53D'))])
    save('preview/bar_authorize_close2', [(pen, ink)])
    save('preview/bar_authorize_open2', [(pen, accent)])
    save('preview/bar_more', [(dots, ink)])
    # The assistant's device check: a screen with a tick.
    screen = lambda px, py: abs(sd_box(px, py, 3.5, 4.5, 20.5, 16.5, 1.5)) - 0.8
    stand = strokes([(12, 17, 12, 20), (8, 20.5, 16, 20.5)], 1.6)
    tick = strokes([(8, 10.5, 11, 13.5), (11, 13.5, 16.5, 8)], 1.8)
    save('icon_assist_test_device', [(screen, ink), (stand, ink), (tick, hex_colour('#52C41A'))])
    # The co-host bar's stop mark: a square in a ring, white on the red bar.
    ring = lambda px, py: abs(sd_circle(px, py, 8, 8, 6.6)) - 0.8
    square = lambda px, py: sd_box(px, py, 5.6, 5.6, 10.4, 10.4, 0.8)
    save('icon_stop_stream_talk', [(ring, hex_colour('#FFFFFF')), (square, hex_colour('#FFFFFF'))],
         units=16)


def floating_seat_pictures():
    """The floating seat's frame (a dark nine-patch card that shows as a thin
    rim around the video) and its 20 x 20 resize grip (three diagonal
    strokes in the bottom-right corner)."""
    frame = card(24, 0, 4, hex_colour('#1F2430', 0.92), border=hex_colour('#5FA2EE'))
    save_nine_patch('icon/images/floatframe_preview_background.png', frame, 6, 18)
    strokes = tuple((20 - k, 18, 18, 20 - k) for k in (6, 10, 14))
    stroke_icon('icon/images/floatpreview_drag.png', strokes, hex_colour('#FFFFFF', 0.9), 20, 1.6)


def page_arrows():
    """The seat pages' arrows. The paging strip's 27 px round buttons, one
    picture per state ("page_left", "_hover", "_press", "_disable"), and the
    teacher strip's 16 x 32 arrow tabs, named without an extension."""
    def chevron(left, cx, cy, half_height, depth):
        tip, back = (cx - depth / 2, cx + depth / 2) if left else (cx + depth / 2, cx - depth / 2)
        return strokes([(back, cy - half_height, tip, cy), (tip, cy, back, cy + half_height)], 2.2)

    states = (('', hex_colour('#FFFFFF', 0.16), hex_colour('#FFFFFF')),
              ('_hover', hex_colour('#5FA2EE'), hex_colour('#FFFFFF')),
              ('_press', hex_colour('#4A88D6'), hex_colour('#FFFFFF')),
              ('_disable', hex_colour('#FFFFFF', 0.06), hex_colour('#FFFFFF', 0.3)))
    for left, name in ((True, 'page_left'), (False, 'page_right')):
        for suffix, face, ink in states:
            save_png('icon/images/preview/teacherbar/%s%s.png' % (name, suffix), 27, 27,
                     [(lambda px, py: sd_circle(px, py, 13.5, 13.5, 13), face),
                      (chevron(left, 13.5, 13.5, 5, 5), ink)])
        save_png('icon/images/preview/preview_page_%s.png' % ('left' if left else 'right'), 16, 32,
                 [(lambda px, py, l=left: sd_box(px, py, -6 if not l else 0, 0,
                                                  16 if not l else 22, 32, 6),
                   hex_colour('#2A2D3C', 0.8)),
                  (chevron(left, 8, 16, 6, 5), hex_colour('#FFFFFF'))])


def page_bar_glyphs():
    """The document page bar's 20 x 20 glyphs, white, brighter blue under the
    mouse: first, previous, next and last page, the slide sorter and the
    notes toggles; and the notes window's 16 x 16 close cross."""
    def chevron(g, tip, back):
        return g.line((back, 5.5), (tip, 10), (back, 14.5))

    glyphs = {
        'icon_first_page': chevron(Glyph(width=1.8).line((5.5, 5), (5.5, 15)), 8.5, 13.5),
        'icon_previous_page': chevron(Glyph(width=1.8), 7.5, 12.5),
        'icon_next_page': chevron(Glyph(width=1.8), 12.5, 7.5),
        'icon_last_page': chevron(Glyph(width=1.8).line((14.5, 5), (14.5, 15)), 11.5, 6.5),
        'icon_courseware_preview': Glyph(width=1.5).line((3.5, 4.5), (9, 4.5), (9, 9), (3.5, 9),
                                                         (3.5, 4.5))
        .line((11, 4.5), (16.5, 4.5), (16.5, 9), (11, 9), (11, 4.5))
        .line((3.5, 11), (9, 11), (9, 15.5), (3.5, 15.5), (3.5, 11))
        .line((11, 11), (16.5, 11), (16.5, 15.5), (11, 15.5), (11, 11)),
        'icon_courseware_note': Glyph(width=1.5).line((5, 3.5), (15, 3.5), (15, 16.5), (5, 16.5),
                                                      (5, 3.5))
        .line((7.5, 7.5), (12.5, 7.5)).line((7.5, 10.5), (12.5, 10.5)).line((7.5, 13.5), (11, 13.5)),
    }
    for name, glyph in glyphs.items():
        save_glyph('icon/lu_images/%s.png' % name, glyph, 20, hex_colour('#FFFFFF'))
        save_glyph('icon/lu_images/%s_hover.png' % name, glyph, 20, hex_colour('#5FA2EE'))
    cross = Glyph(width=1.8).line((5, 5), (15, 15)).line((15, 5), (5, 15))
    save_glyph('icon/lu_images/icon_notes_close.png', cross, 16, hex_colour('#FFFFFF', 0.7))
    save_glyph('icon/lu_images/icon_notes_close_hover.png', cross, 16, hex_colour('#FFFFFF'))


# The small-class strip's teacher buttons: 28 x 28 glyphs in the strip's
# light ink, each with a dimmed "_disabled" picture.
def teacher_bar_glyphs():
    star = Glyph().fill(*[(10 + (7 if i % 2 == 0 else 3) * math.cos(math.radians(-90 + 36 * i)),
                           10.5 + (7 if i % 2 == 0 else 3) * math.sin(math.radians(-90 + 36 * i)))
                          for i in range(10)])
    two_rows = Glyph()
    for x in (3.5, 8.5, 13.5):
        for y in (5, 11):
            two_rows.line((x, y), (x + 3.5, y), (x + 3.5, y + 4), (x, y + 4), (x, y))
    one_row = Glyph().line((2.5, 8), (7.5, 8), (7.5, 12.5), (2.5, 12.5), (2.5, 8)) \
        .line((9, 8.5), (12.5, 8.5), (12.5, 12), (9, 12), (9, 8.5)) \
        .line((14, 8.5), (17.5, 8.5), (17.5, 12), (14, 12), (14, 8.5))
    authorised = glyph_person(Glyph(), 8, 9.5).line((12.5, 10), (14.5, 12), (18, 7.5))
    withdrawn = glyph_person(Glyph(), 8, 9.5).line((13, 7.5), (17.5, 12)).line((17.5, 7.5), (13, 12))
    glyphs = (('icon_5And16Exchange_5', one_row), ('icon_5And16Exchange_16', two_rows),
              ('icon_lu_all_audio_muted_new', microphone(Glyph()).line((4, 3.5), (16, 16.5))),
              ('icon_lu_all_audio_unmuted_new', microphone(Glyph())),
              ('icon_lu_user_mgr', authorised), ('icon_lu_user_unmgr', withdrawn),
              ('icon_reward_all', star))
    for name, glyph in glyphs:
        save_glyph('icon/images/preview/teacherbar/%s.png' % name, glyph, 28, hex_colour('#DEE4FF'))
        save_glyph('icon/images/preview/teacherbar/%s_disabled.png' % name, glyph, 28,
                   hex_colour('#DEE4FF', 0.3))


# The whiteboard tool bar and its pop-ups: 24 x 24 glyphs, light on the
# bar's dark blue and white when hovered or checked (the button adds its own
# background); shapes also in the tool bar's blue as the pen button shows the
# chosen one ("scribble/<name>_pressed"); widths, colour swatches with their
# rings and the 46 x 24 dash styles of the pen pop-up; the 4 x 4 "more" mark.
def scribble_tool_pictures():
    light, lit = hex_colour('#DEE4FF'), hex_colour('#FFFFFF')
    dim, accent = hex_colour('#DEE4FF', 0.45), hex_colour('#5FA2EE')
    pointer = Glyph().fill((6, 3), (6, 16), (9.2, 12.8), (11.6, 17.6), (13.6, 16.6),
                           (11.2, 11.9), (15.5, 11.7))
    select = Glyph(width=1.4)
    for a, b in (((3, 3), (7, 3)), ((10, 3), (14, 3)), ((3, 3), (3, 7)), ((3, 10), (3, 14)),
                 ((17, 6), (17, 8)), ((6, 17), (8, 17))):
        select.line(a, b)
    select.fill((10, 9), (10, 18.5), (12.4, 16), (14.2, 19.4), (15.8, 18.6), (14, 15.2), (17.4, 15))
    pen = Glyph().line((5, 15), (14, 6), (16, 8), (7, 17), (4, 18), (5, 15)).line((12.5, 7.5), (14.5, 9.5))
    laser = Glyph().line((4, 16), (11, 9)).line((9.5, 7.5), (12.5, 10.5)).dot(14.5, 5.5, 2) \
        .line((14.5, 1.8), (14.5, 2.6)).line((18.2, 5.5), (17.4, 5.5)).line((17.1, 2.9), (16.5, 3.5))
    image = Glyph().line((3, 4.5), (17, 4.5), (17, 15.5), (3, 15.5), (3, 4.5)) \
        .fill((4.5, 14), (8.5, 9), (11.5, 12.5), (13, 11), (15.5, 14)).dot(13, 7.8, 1.3)
    text = Glyph(width=2).line((4.5, 4), (15.5, 4)).line((10, 4), (10, 16.5)).line((7.5, 16.5), (12.5, 16.5))
    eraser = Glyph().line((3.5, 12.5), (10.5, 5.5), (16.5, 11.5), (11, 17), (7, 17), (3.5, 13.5), (3.5, 12.5)) \
        .line((7, 9), (13, 15)).line((11, 17), (17, 17))
    undo = Glyph().line(*arc_points(10.5, 11.5, 5.5, 200, 405, 16)).fill(*arrow_head(10.5, 11.5, 5.5, 190, 3.2, 2.8))
    redo = Glyph().line(*arc_points(9.5, 11.5, 5.5, 135, 340, 16)).fill(*arrow_head(9.5, 11.5, 5.5, 350, -3.2, 2.8))
    shapes = {
        'icon_scribble_pen_2': pen,
        'icon_scribble_line': Glyph().line((4, 16), (16, 4)),
        'icon_scribble_arrow': Glyph().line((4, 16), (15, 5)).fill((16.5, 3.5), (9.5, 5.5), (14.5, 10.5)),
        'icon_scribble_rect': Glyph().line((4, 5), (16, 5), (16, 15), (4, 15), (4, 5)),
        'icon_scribble_circle': Glyph().ring(10, 10, 6.5),
        'icon_scribble_triangle': Glyph().line((10, 4), (16.5, 15.5), (3.5, 15.5), (10, 4)),
    }
    tools = dict(icon_scribble_doc=pointer, icon_scribble_select=select,
                 icon_scribble_laser_pen=laser, icon_scribble_pen=pen,
                 icon_scribble_image=image, icon_scribble_text=text,
                 icon_scribble_smart_Eraser=eraser, icon_scribble_revocation=undo,
                 icon_scribble_disrevocation=redo)
    tools.update(shapes)
    for name, glyph in tools.items():
        save_glyph('icon/images/%s.png' % name, glyph, 24, light)
        save_glyph('icon/images/%s_hover.png' % name, glyph, 24, lit)
    for name in ('icon_scribble_revocation', 'icon_scribble_disrevocation'):
        save_glyph('icon/images/%s_disable.png' % name, tools[name], 24, dim)
    for name in list(shapes)[1:]:
        save_glyph('icon/images/scribble/%s_pressed.png' % name, shapes[name], 24, accent)
    for index, radius in enumerate((0.8, 1.6, 2.6, 3.6, 4.6)):
        dot = Glyph().dot(10, 10, radius)
        save_glyph('icon/images/icon_scribble_rude%d.png' % index, dot, 24, hex_colour('#DEE4FF', 0.6))
        save_glyph('icon/images/icon_scribble_rude%d_hover.png' % index, dot, 24, lit)
    for name, colour in (('red', '#D20000'), ('blue', '#00AFE9'), ('yellow', '#FFC600'),
                         ('green', '#00D122'), ('black', '#000000'), ('white', '#FFFFFF'),
                         ('purple', '#8D6FC6'), ('orange', '#EE6C2D'), ('pink', '#F29C9E')):
        swatch = Glyph().dot(10, 10, 5.5, colour=hex_colour(colour)).ring(10, 10, 5.5, hex_colour('#FFFFFF', 0.35), 0.6)
        save_glyph('icon/images/icon_scribble_color_%s_normal.png' % name, swatch, 24, lit)
    save_glyph('icon/images/scribble/icon_scribble_color_hover.png',
               Glyph(width=1.2).ring(10, 10, 8.2), 24, hex_colour('#FFFFFF', 0.5))
    save_glyph('icon/images/icon_scribble_color_selected.png',
               Glyph(width=1.4).ring(10, 10, 8.2), 24, lit)
    save_png('icon/images/icon_scribble_more.png', 4, 4,
             [(lambda px, py: sd_polygon(px, py, [(4, 0), (4, 4), (0, 4)]), hex_colour('#DEE4FF'))])
    patterns = ((0, 0), (10, 3), (6, 4), (2, 2))
    for index, (dash, gap) in enumerate(patterns, 1):
        segments, x = [], 7.0
        while x < 39:
            end = 39.0 if dash == 0 else min(39.0, x + dash)
            segments.append((x, 12, end, 12))
            x = end + (gap or 39)
        line = strokes(segments, 2.0)
        for suffix, colour in (('', hex_colour('#DEE4FF', 0.6)), ('_hover', lit),
                               ('_pressed', accent), ('_disabled', hex_colour('#DEE4FF', 0.2))):
            save_png('icon/images/scribble/icon_dash_style%d%s.png' % (index, suffix), 46, 24,
                     [(line, colour)])


def class_tool_pictures():
    """The student's quick-answer button, 260 px: the countdown's "3", "2"
    and "1", the live button (a raised hand), hovered, and spent; and the
    class timer's digit card, drawn at twice its 34 x 50 size."""
    segments = {'a': (38, 28, 62, 28), 'b': (62, 28, 62, 50), 'c': (62, 50, 62, 72),
                'd': (38, 72, 62, 72), 'e': (38, 50, 38, 72), 'g': (38, 50, 62, 50)}

    def digit(names, shift=0):
        def glyph(px, py):
            return min(sd_capsule(px, py, ax + shift, ay, bx + shift, by, 5.2)
                       for ax, ay, bx, by in (segments[n] for n in names))
        return glyph

    size = 260
    blue, lit, spent = hex_colour('#5FA2EE'), hex_colour('#84BEFF'), hex_colour('#BFC4CE')
    for name, glyph, face in (('responder_3', digit('abgcd'), blue),
                              ('responder_2', digit('abged'), blue),
                              ('responder_1', digit('bc', -12), blue),
                              ('responder_answer', hand_glyph, blue),
                              ('responder_answer_hover', hand_glyph, lit),
                              ('responder_anwser_disable', hand_glyph, spent)):
        round_button('icon/images/responder/%s.png' % name, size, glyph, face, WHITE,
                     border=hex_colour('#FFFFFF', 0.9))
    card_shape = lambda px, py: sd_box(px, py, 1, 1, 67, 99, 10)
    save_png('bkg/images/timer_background_2x.png', 68, 100,
             [(card_shape, hex_colour('#DCDFE6')),
              (lambda px, py: sd_box(px, py, 3, 3, 65, 97, 8), hex_colour('#F5F6FA'))])


def tool_case_pictures():
    """The tool case's items: 24 x 24 glyphs in the items' light text colour
    on the case's dark ground (the exercises item 48 x 48, as its mark sits
    on it), red packets in their own red and gold."""
    light = hex_colour('#E0E1EC')
    x_space = Glyph().ring(10, 10, 7).line((6.5, 6.5), (13.5, 13.5)).line((13.5, 6.5), (6.5, 13.5))
    fall_in = glyph_person(glyph_person(glyph_person(Glyph(), 10, 8, 0.8), 4.5, 10, 0.7),
                           15.5, 10, 0.7).line((3, 17.5), (17, 17.5))
    test = Glyph().line((5, 4), (15, 4), (15, 17), (5, 17), (5, 4)).line((8, 3), (12, 3)) \
        .line((7.5, 11), (9.5, 13), (13, 8.5))
    red_packet = Glyph().fill((4, 3), (16, 3), (16, 17.5), (4, 17.5), colour=hex_colour('#F0544F')) \
        .line((4, 7), (10, 10.5), (16, 7), colour=hex_colour('#C23A36'), width=1.2) \
        .dot(10, 10.5, 2.2, colour=hex_colour('#FFD36B'))
    dice = Glyph().line((4, 4), (16, 4), (16, 16), (4, 16), (4, 4)) \
        .dot(7.2, 7.2, 1.2).dot(10, 10, 1.2).dot(12.8, 12.8, 1.2)
    responder = Glyph().line(*arc_points(10, 11, 5.5, 180, 360, 12), (15.5, 15), (4.5, 15),
                             (4.5, 11)).line((3, 15), (17, 15)).line((10, 3), (10, 5.5)) \
        .line((4, 4.5), (5.5, 6.5)).line((16, 4.5), (14.5, 6.5))
    timer = Glyph().ring(10, 11, 6.5).line((10, 11), (10, 7.5)).line((10, 11), (12.5, 12.5)) \
        .line((8, 2.8), (12, 2.8)).line((10, 2.8), (10, 4.5))
    roll_call = glyph_person(Glyph(), 8, 9.5).line(*arc_points(15, 7, 2.2, 180, 400, 10),
                                                   (15, 10.5)).dot(15, 13.2, 0.9)
    exercises = Glyph().line((4.5, 3), (13, 3), (15.5, 5.5), (15.5, 17), (4.5, 17), (4.5, 3)) \
        .line((7, 7.5), (13, 7.5)).line((7, 10.5), (13, 10.5)).line((7, 13.5), (10.5, 13.5))
    local_media = Glyph().line((3, 5), (17, 5), (17, 15), (3, 15), (3, 5)) \
        .fill((8.5, 7.5), (8.5, 12.5), (12.8, 10))
    for name, glyph, size in (('toolset_xspace', x_space, 24), ('toolset_mass', fall_in, 24),
                              ('toolset_onlinetest', test, 24),
                              ('toolset_redpacket', red_packet, 24), ('toolset_dice', dice, 24),
                              ('toolset_responder', responder, 24), ('toolset_timer', timer, 24),
                              ('toolset_randomrollcall', roll_call, 24),
                              ('toolset_exercises', exercises, 48),
                              ('toolset_localmedia', local_media, 24)):
        save_glyph('icon/images/toolsetsubbtn/%s.png' % name, glyph, size, light)


def special_room_pictures(width=154, height=86):
    """The special rooms' cards, 154 x 86 over the room button's text: a
    stage under its curtains and spotlight, the award rostrum's three
    steps, and an eye for the eye exercises."""
    def ground(top, bottom):
        def colour(px, py):
            t = py / height
            a, b = hex_colour(top), hex_colour(bottom)
            return tuple(a[i] * (1 - t) + b[i] * t for i in range(4))
        return colour

    def rounded(background):
        # The card's corners follow the button's 6 px rounding.
        def colour(px, py):
            inside = max(0.0, min(1.0, 0.5 - sd_box(px, py, 0, 0, width, height, 6)))
            face = background(px, py)
            return face[:3] + (face[3] * inside,)
        return colour

    gold, white = hex_colour('#FFD36B'), hex_colour('#FFFFFF')
    curtains = [(lambda px, py: sd_polygon(px, py, [(0, 0), (42, 0), (22, 70), (0, 70)]),
                 hex_colour('#C23A36')),
                (lambda px, py: sd_polygon(px, py, [(112, 0), (154, 0), (154, 70), (132, 70)]),
                 hex_colour('#C23A36')),
                (lambda px, py: sd_box(px, py, 0, 0, 154, 8), hex_colour('#A12F2C')),
                (lambda px, py: sd_polygon(px, py, [(66, 8), (88, 8), (112, 70), (42, 70)]),
                 hex_colour('#FFF3C4', 0.35)),
                (lambda px, py: sd_box(px, py, 10, 68, 144, 78, 2), hex_colour('#8A5A3C'))]
    steps = [(lambda px, py: sd_box(px, py, 57, 34, 97, 76, 2), gold),
             (lambda px, py: sd_box(px, py, 17, 46, 57, 76, 2), hex_colour('#D5DAE6')),
             (lambda px, py: sd_box(px, py, 97, 54, 137, 76, 2), hex_colour('#E0A060')),
             (lambda px, py: sd_polygon(px, py, [(77, 10), (81, 19), (91, 19), (83, 25), (86, 34),
                                                 (77, 28), (68, 34), (71, 25), (63, 19),
                                                 (73, 19)]), gold)]
    eye = [(lambda px, py: max(sd_circle(px, py, 77, 78, 48), sd_circle(px, py, 77, 8, 48)),
            white),
           (lambda px, py: sd_circle(px, py, 77, 43, 14), hex_colour('#3E7BD6')),
           (lambda px, py: sd_circle(px, py, 77, 43, 6), hex_colour('#1B2433')),
           (lambda px, py: sd_circle(px, py, 81, 39, 2.5), white)]
    for name, layers, top, bottom in (('stageRoomIcon', curtains, '#3B2F52', '#262A38'),
                                      ('rostrumRoomIcon', steps, '#2F4A7A', '#262A38'),
                                      ('eyeExercisesIcon', eye, '#2F6A5A', '#1F3A38')):
        save_png('icon/images/%s.png' % name, width, height, layers, rounded(ground(top, bottom)))


def gather_background(width=1366, height=724):
    """The gather view's backdrop, stretched over the whole class board: a
    deep blue, lighter at the top where the teacher's seat is."""
    vertical_gradient('bkg/images/gathermode/bg_gather_mode.png', width, height,
                      hex_colour('#2C3E6B'), hex_colour('#141A2E'))


def main():
    share_tool_case_button()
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
    picture_viewer_pictures()
    workbench_buttons()
    exercise_title_buttons()
    tab_bar_pictures()
    run_time_pictures()
    class_room_buttons()
    hands_up_animation()
    device_test_pictures()
    settings_dialog_images()
    media_thumbnail('icon/images/class_mangaer_video.png', play_glyph)
    media_thumbnail('icon/images/class_mangaer_audio.png', note_glyph)
    flag_icon()
    recording_dot()
    force_update_cover()
    large_class_background()
    seat_pictures()
    seat_bar_icons()
    seat_control_icons()
    floating_seat_pictures()
    class_tool_pictures()
    tool_case_pictures()
    special_room_pictures()
    gather_background()
    share_strip_buttons()


    page_arrows()
    teacher_bar_glyphs()
    page_bar_glyphs()
    scribble_tool_pictures()
    large_class_panel_pictures()
    replayer_pictures()
    snapshot_pictures()
    document_player_pictures()
    docked_bar_handles()
    notice_board_pictures()
    chat_input_pictures()
    sound_pictures()


def chat_input_pictures():
    """The chat input's tool buttons, light on the chat panel, white under the
    pointer and blue while pressed: the snapshot (crop marks), the picture to
    load (a framed landscape) and the teacher's mute-all (a speech bubble,
    struck through while everyone is muted)."""
    bubble = ((4, 5), (16, 5), (16, 13), (9, 13), (5.5, 16), (5.5, 13), (4, 13), (4, 5))
    glyphs = (
        ('icon_snapshot_btn', 'icon_snapshot_btn_bg', 'icon_snapshot_btn_hover',
         Glyph(1.6).line((6, 2), (6, 14), (18, 14)).line((2, 6), (14, 6), (14, 18))),
        ('icon_load_image', 'chat/icon_load_image', 'chat/icon_load_image_hover',
         Glyph(1.5).line((3, 4), (17, 4), (17, 16), (3, 16), (3, 4))
                   .line((4, 14), (8, 9), (11, 12), (13, 10), (16, 14)).dot(13, 7.5, 1.4)),
        ('icon_forbidden_all', 'icon_forbidden_all', 'icon_forbidden_all_hover',
         Glyph(1.5).line(*bubble).line((3, 17), (17, 3))),
        ('icon_forbidden_all_cancel', 'icon_forbidden_all_cancel',
         'icon_forbidden_all_cancel_hover', Glyph(1.5).line(*bubble)),
    )
    for stem, normal, hover, glyph in glyphs:
        save_glyph('icon/images/%s.png' % normal, glyph, 24, hex_colour('#C9CCD8'))
        save_glyph('icon/images/%s.png' % hover, glyph, 24, hex_colour('#FFFFFF'))
        save_glyph('icon/images/chat/%s_pressed.png' % stem, glyph, 24, hex_colour('#5280FB'))


def sound_pictures():
    """The volume slider's handle, the speaking indicator's silent microphone
    and wave, and its close button."""
    save_png('icon/images/volume_slider_thumb.png', 24, 24,
             [(lambda px, py: sd_circle(px, py, 12, 12, 11), hex_colour('#5280FB')),
              (lambda px, py: sd_circle(px, py, 12, 12, 7), WHITE)])
    save_glyph('icon/images/icon_mic_slience.png', microphone(Glyph()), 60, hex_colour('#8E9CAA'))
    close_icon('icon/images/icon_close_mic_indication.png', hex_colour('#8C8C8C'))
    close_icon('icon/images/icon_close_mic_indication_hover.png', hex_colour('#262626'))

    # Five bars swelling in turn, lit from the base colour.
    width, height, bars = 100, 60, 5
    base = hex_colour('#5FA2EE')
    palette = [(255, 255, 255)] + [tuple(int(round(255 - (255 - base[i] * 255) * level / 15))
                                          for i in range(3)) for level in range(1, 16)]
    frames = []
    for step in range(10):
        rows = [[0] * width for _ in range(height)]
        for bar in range(bars):
            swell = 0.5 + 0.5 * math.sin(2 * math.pi * (step / 10 - bar / bars))
            half = 6 + 22 * swell
            left = 14 + bar * 16
            for y in range(height):
                if abs(y + 0.5 - height / 2) <= half:
                    for x in range(left, left + 8):
                        rows[y][x] = 8 + int(7 * swell)
        frames.append(rows)
    write_gif(os.path.join(OUT, 'gif/images/gif_mic_wave.gif'), width, height, palette, frames, 8)


def notice_board_pictures():
    """The notice board's edit button: a pencil, bright while the notice can
    be published and dim while the chat is offline."""
    pencil = (Glyph(1.8).line((4, 16), (5, 12), (14, 3), (17, 6), (8, 15), (4, 16))
              .line((12, 5), (15, 8)))
    save_glyph('icon/images/icon_edit_notice.png', pencil, 32, hex_colour('#FFFFFF', 0.8))
    save_glyph('icon/images/icon_edit_notice_disable.png', pencil, 32,
               hex_colour('#FFFFFF', 0.3))


def snapshot_pictures():
    """The region screenshot's action buttons (save, cancel, send), white on
    the dark bar and blue while hovered or pressed, and the card of the hint
    that follows the cursor."""
    glyphs = {
        'snap_btn_down': Glyph(2.0).line((10, 3), (10, 12)).line((6, 8), (10, 12), (14, 8))
                                   .line((4, 16), (16, 16)),
        'snap_btn_cancel': Glyph(2.0).line((5, 5), (15, 15)).line((15, 5), (5, 15)),
        'snap_btn_select': Glyph(2.0).line((4, 10), (8, 14), (16, 6)),
    }
    for name, glyph in glyphs.items():
        save_glyph('icon/images/%s.png' % name, glyph, 16, hex_colour('#FFFFFF'))
        save_glyph('icon/images/%s_press.png' % name, glyph, 16, hex_colour('#5280FB'))
    save_nine_patch('bkg/images/snap_popup.9.png',
                    card(20, 0, 4, hex_colour('#FFFFFF'), hex_colour('#DCDFE6')), 6, 14)


def picture_viewer_pictures():
    """The picture viewer: its close button, the tool bar's zoom, save,
    rotate and whiteboard buttons (white, blue while hovered or pressed), the
    pictures shown while a picture downloads or after it failed, and the
    loading spinner over it."""
    glyphs = {
        'imageviewer_zoomin': Glyph(1.8).ring(9, 9, 5.5).line((13, 13), (17, 17))
                                        .line((6.5, 9), (11.5, 9)).line((9, 6.5), (9, 11.5)),
        'imageviewer_zoomout': Glyph(1.8).ring(9, 9, 5.5).line((13, 13), (17, 17))
                                         .line((6.5, 9), (11.5, 9)),
        'imageviewer_down': Glyph(1.8).line((10, 3), (10, 12)).line((6, 8), (10, 12), (14, 8))
                                      .line((4, 16), (16, 16)),
        'imageviewer_rotate': Glyph(1.8).line(*arc_points(10, 11, 6, 300, 30))
                                        .fill(*arrow_head(10, 11, 6, 300)),
        'imageviewer_insertimage': Glyph(1.6).line((3, 4), (17, 4), (17, 16), (3, 16), (3, 4))
                                             .line((5, 14), (9, 9), (12, 12), (14, 10), (15, 14))
                                             .dot(13, 7, 1.2),
    }
    for name, glyph in glyphs.items():
        save_glyph('icon/images/%s.png' % name, glyph, 24, hex_colour('#FFFFFF'))
        save_glyph('icon/images/%s_hover.png' % name, glyph, 24, hex_colour('#5280FB'))
    close = Glyph(1.8).line((7, 7), (13, 13)).line((13, 7), (7, 13))
    save_glyph('icon/images/imageviewer_close.png', close, 32, hex_colour('#FFFFFF'),
               disc(hex_colour('#000000', 0.35)))
    save_glyph('icon/images/imageviewer_close_hover.png', close, 32, hex_colour('#FFFFFF'),
               disc(hex_colour('#5280FB')))
    picture = Glyph(0.8).line((2, 4), (18, 4), (18, 16), (2, 16), (2, 4)) \
                        .line((4, 14), (8, 9), (11, 12), (13, 10), (16, 14)).dot(13, 7, 1.2)
    save_glyph('icon/images/large_download_default.png', picture, 96, hex_colour('#8C91A8'))
    failed = Glyph(0.8).line((2, 4), (18, 4), (18, 16), (2, 16), (2, 4)) \
                       .line((7, 7), (13, 13)).line((13, 7), (7, 13))
    save_glyph('icon/images/large_download_failed.png', failed, 96, hex_colour('#8C91A8'))
    loading_spinner('gif/images/loading_pic_large.gif', size=60, dot_radius=5)


def large_class_panel_pictures():
    """The large-class side panels: the members tab's red dot, the student's
    hands-up button (plain and raised) and the seat picture shown while a
    link-mic class has no seat in the strip."""
    save_png('icon/images/red_dot.png', 12, 12,
             [(lambda px, py: sd_circle(px, py, 6, 6, 5.5), hex_colour('#FF4D44'))])
    hand = scaled_shape(hand_glyph, 0.3)
    for name, face in (('large_class_handup', hex_colour('#4F546D')),
                       ('large_class_handup_hover', hex_colour('#5280FB'))):
        save_png('icon/images/%s.png' % name, 30, 30,
                 [(lambda px, py: sd_circle(px, py, 15, 15, 14), face), (hand, WHITE)])
    seat = scaled_shape(lambda px, py: min(sd_circle(px, py, 50, 34, 14),
                                           max(sd_circle(px, py, 50, 86, 30), 58 - py)), 0.5)
    save_png('bkg/images/bg_large_class_seat.png', 50, 50, [(seat, hex_colour('#3B3F52'))])


def replayer_pictures():
    """The lesson replayer's controls on its dark bar: play and pause,
    the large play button over the video, the slider's handle and the
    change-player button, each plain and hovered."""
    def play(px, py):
        return sd_polygon(px, py, [(34, 26), (34, 74), (76, 50)])

    def pause(px, py):
        return min(sd_box(px, py, 30, 26, 44, 74, 3), sd_box(px, py, 56, 26, 70, 74, 3))

    def swap(px, py):
        upper = min(sd_capsule(px, py, 24, 38, 70, 38, 4),
                    sd_polygon(px, py, [(64, 24), (80, 38), (64, 52)]))
        lower = min(sd_capsule(px, py, 30, 62, 76, 62, 4),
                    sd_polygon(px, py, [(36, 48), (20, 62), (36, 76)]))
        return min(upper, lower)

    plain, lit = hex_colour('#E0E1EC'), hex_colour('#5FA2EE')
    for suffix, colour in (('', plain), ('_hover', lit)):
        save_png('icon/images/icon_replay%s.png' % suffix, 20, 20,
                 [(scaled_shape(play, 0.2), colour)])
        save_png('icon/images/icon_replay_pause%s.png' % suffix, 20, 20,
                 [(scaled_shape(pause, 0.2), colour)])
        face = scaled_shape(lambda px, py: sd_circle(px, py, 50, 50, 48), 0.82)
        save_png('icon/images/large_icon_play%s.png' % suffix, 82, 82,
                 [(face, hex_colour('#000000', 0.45)), (scaled_shape(play, 0.82), colour)])
        save_png('icon/lu_images/icon_change_replay_engine%s.png' % suffix, 24, 24,
                 [(scaled_shape(swap, 0.24), colour)])
    save_png('icon/images/icon_video_slider_handle.png', 22, 22,
             [(lambda px, py: sd_circle(px, py, 11, 11, 10), WHITE),
              (lambda px, py: sd_circle(px, py, 11, 11, 4), lit)])


def save_marked_nine_patch(name, width, height, layers, columns, rows):
    """A nine-patch of its own width and height: columns and rows (start, end)
    are the stretching middle, marked on the top and left edges."""
    picture = render(width, height, layers)
    clear, black = (0, 0, 0, 0), (0, 0, 0, 255)
    top = [black if columns[0] <= x < columns[1] else clear for x in range(width)]
    out = [[clear] + top + [clear]]
    for y, row in enumerate(picture):
        out.append([black if rows[0] <= y < rows[1] else clear] + row + [clear])
    out.append([clear] * (width + 2))
    write_png(os.path.join(OUT, name), width + 2, height + 2, out)


def document_player_pictures():
    """The audio bar's and the video window's buttons (named without an
    extension, as the players' style sheets ask), their backgrounds, the
    slider handle and the change-player bubble."""
    def play(px, py):
        return sd_polygon(px, py, [(34, 24), (34, 76), (78, 50)])

    def pause(px, py):
        return min(sd_box(px, py, 30, 26, 42, 74, 3), sd_box(px, py, 58, 26, 70, 74, 3))

    def cross(px, py):
        return min(sd_capsule(px, py, 30, 30, 70, 70, 4), sd_capsule(px, py, 70, 30, 30, 70, 4))

    def refresh(px, py):
        ring = abs(sd_circle(px, py, 50, 50, 22)) - 4
        gap = sd_polygon(px, py, [(50, 50), (80, 10), (95, 40)])
        head = sd_polygon(px, py, [(60, 18), (84, 26), (70, 44)])
        return min(max(ring, -gap), head)

    def volume(px, py):
        body = sd_polygon(px, py, [(22, 40), (38, 40), (58, 22), (58, 78), (38, 60), (22, 60)])
        wave = max(abs(sd_circle(px, py, 58, 50, 22)) - 3.5, 64 - px)
        return min(body, wave)

    def corners(inward):
        def shape(px, py):
            parts = []
            for cx, cy in ((26, 26), (74, 26), (26, 74), (74, 74)):
                dx = 16 if cx < 50 else -16
                dy = 16 if cy < 50 else -16
                if inward:
                    cx, cy, dx, dy = cx + dx, cy + dy, -dx, -dy
                parts.append(sd_capsule(px, py, cx, cy, cx + dx, cy, 3.5))
                parts.append(sd_capsule(px, py, cx, cy, cx, cy + dy, 3.5))
            return min(parts)
        return shape

    def swap(px, py):
        upper = min(sd_capsule(px, py, 24, 38, 70, 38, 3.5),
                    sd_polygon(px, py, [(66, 26), (82, 38), (66, 50)]))
        lower = min(sd_capsule(px, py, 30, 62, 76, 62, 3.5),
                    sd_polygon(px, py, [(34, 50), (18, 62), (34, 74)]))
        return min(upper, lower)

    ink, hover, dim = hex_colour('#E6E8F0'), WHITE, hex_colour('#8C8FA3')
    icons = (('audio', 'play', play, 25), ('audio', 'pause', pause, 25),
             ('audio', 'close', cross, 20), ('audio', 'refresh', refresh, 20),
             ('audio', 'volume', volume, 20), ('video', 'play', play, 22),
             ('video', 'pause', pause, 22), ('video', 'fullscreen', corners(False), 20),
             ('video', 'restore', corners(True), 20), ('video', 'close', cross, 20),
             ('video', 'refresh', refresh, 20))
    for kind, name, glyph, size in icons:
        base = 'icon/lu_images/icon_lu_%s_%s' % (kind, name)
        shape = scaled_shape(glyph, size / 100)
        save_png(base + '.png', size, size, [(shape, ink)])
        save_png(base + '_hover.png', size, size, [(shape, hover)])
        save_png(base + '_pressed.png', size, size, [(shape, dim)])
        if name in ('play', 'pause'):
            save_png(base + '_disabled.png', size, size, [(shape, dim)])
            save_png(base + '_disabled_pressed.png', size, size, [(shape, dim)])
    for kind in ('audio', 'video'):
        base = 'icon/lu_images/icon_%s_change_engine' % kind
        shape = scaled_shape(swap, 0.2)
        save_png(base + '.png', 20, 20, [(shape, ink)])
        save_png(base + '_hover.png', 20, 20, [(shape, hover)])
        save_png(base + '_pressed.png', 20, 20, [(shape, dim)])

    save_nine_patch('bkg/lu_images/bg_lu_video_background.png',
                    card(16, 0, 6, hex_colour('#3B3F52', 0.98), hex_colour('#585D75')), 6, 10)
    save_png('bkg/lu_images/bg_lu_hint_frame.png', 120, 60,
             [(lambda px, py: sd_box(px, py, 0, 0, 120, 60, 8), WHITE)])
    for kind, face, face_hover in (('audio', '#25AC94', '#E7F4F2'),
                                   ('video', '#47E2C7', '#29A690')):
        for suffix, colour in (('', face), ('_hover', face_hover)):
            save_png('bkg/lu_images/bg_%s_action%s.png' % (kind, suffix), 50, 25,
                     [(lambda px, py: abs(sd_box(px, py, 1, 1, 49, 24, 4)) - 0.75,
                       hex_colour(colour))])
    for name, top, bottom in (('header', 0.55, 0.0), ('footer', 0.0, 0.55)):
        vertical_gradient('bkg/lu_images/bg_lu_video_%s_bar.png' % name, 4, 68,
                          (0, 0, 0, top), (0, 0, 0, bottom))

    bubble_fill = hex_colour('#FFFFFF', 0.98)
    for side, tip in (('r', 37), ('l', 23)):
        body = lambda px, py: sd_box(px, py, 0, 0, 60, 42, 6)
        arrow = lambda px, py, tip=tip: sd_polygon(px, py, [(tip - 7, 41), (tip + 7, 41), (tip, 49)])
        columns = (10, 20) if side == 'r' else (40, 50)
        save_marked_nine_patch('bkg/images/mic_mute_popup_%s.9.png' % side, 60, 50,
                               [(body, bubble_fill), (arrow, bubble_fill)], columns, (10, 20))
    save_png('bkg/images/mic_mute_popup_btn_close.png', 10, 10,
             [(scaled_shape(cross, 0.1), hex_colour('#8C8C8C'))])


# The settings dialog: 20 x 20 page-button glyphs (white at half strength,
# full white under the pointer and when chosen), the close cross, the round
# switch marks, the help mark, the rotation mark and the speaker test frames.
def settings_dialog_images():
    normal, bright = hex_colour('#FFFFFF', 0.5), hex_colour('#FFFFFF')
    comm = Glyph().ring(10, 10, 6).dot(10, 10, 2.2)
    audio = speaker(Glyph()).line(*arc_points(10.5, 10, 4.5, -50, 50, 8))
    video = (Glyph().fill((2.5, 6), (12.5, 6), (12.5, 14), (2.5, 14))
             .fill((13.5, 10), (17.5, 6.5), (17.5, 13.5)))
    for name, glyph in (('comm', comm), ('audio', audio), ('video', video)):
        for suffix, colour in (('normal', normal), ('hover', bright), ('pressed', bright)):
            save_glyph('bkg/setup/%s-%s.png' % (name, suffix), glyph, 20, colour)
    cross = Glyph(width=1.8).line((5, 5), (15, 15)).line((15, 5), (5, 15))
    for suffix, colour in (('', normal), ('-hover', bright), ('-pressed', hex_colour('#5FA2EE'))):
        save_glyph('bkg/setup/close%s.png' % suffix, cross, 20, colour)
    save_glyph('bkg/setup/radio_unselected.png', Glyph().ring(10, 10, 8), 16, normal)
    save_glyph('bkg/setup/radio_selected.png',
               Glyph().ring(10, 10, 8, colour=hex_colour('#5FA2EE')).dot(10, 10, 4.5),
               16, hex_colour('#5FA2EE'))
    question = (Glyph(width=2.0).ring(10, 10, 8.5, width=1.6)
                .line(*arc_points(10, 8, 3, 180, 360, 10)).line((13, 8), (10, 11), (10, 12.5))
                .dot(10, 15, 1.2))
    save_glyph('bkg/setup/video-help.png', question, 14, normal)
    save_glyph('bkg/setup/video-help-hover.png', question, 14, bright)
    turn = Glyph().line(*arc_points(10, 10, 6, 40, 320))
    turn.fill(*arrow_head(10, 10, 6, 320))
    save_glyph('icon/setup/videorotation.png', turn, 16, bright)
    for frame in range(4):
        glyph = speaker(Glyph())
        for wave in range(frame):
            glyph.line(*arc_points(10.5, 10, 3 + 2.5 * wave, -50, 50, 8))
        save_glyph('bkg/setup/speaker-play-%d.png' % frame, glyph, 20, bright)


# The step device test: tab icons (54 px, grey, blue under the pointer or
# while tested), the tabs' ok and abnormal badges (36 px), the dashed links
# between the tabs, the state views' large pictures (80 px, 90 px for a muted
# device) and the speaker's play button pictures (drawn white on the
# button's own blue).
def device_test_pictures():
    grey, blue = hex_colour('#8E9CAA'), hex_colour('#5FA2EE')
    green, red, white = hex_colour('#36B37E'), hex_colour('#FF5B5B'), hex_colour('#FFFFFF')
    pale = hex_colour('#E3EEFB')

    def camera(g):
        return g.fill((3, 6.5), (12.5, 6.5), (12.5, 13.5), (3, 13.5)) \
            .fill((12.5, 9), (17, 6.5), (17, 13.5), (12.5, 11))

    glyphs = {'camera': camera, 'microphone': microphone, 'speaker': speaker}
    for name, draw in glyphs.items():
        for suffix, colour in (('', grey), ('_hover', blue)):
            save_glyph('icon/images/icon_%s%s.png' % (name, suffix),
                       draw(Glyph()).ring(10, 10, 9.2, width=0.8), 54, colour)

    def check(g, colour):
        return g.line((5.8, 10.4), (8.7, 13.2), (14.2, 7.2), colour=colour, width=2.2)

    def bang(g, colour):
        return g.line((10, 5.6), (10, 11.2), colour=colour, width=2.4).dot(10, 14.3, 1.3, colour)

    for name, face, mark in (('ok', green, check), ('exception', red, bang)):
        for suffix, alpha in (('', 0.7), ('_hover', 1.0)):
            colour = face[:3] + (alpha,)
            save_glyph('icon/images/icon_device_%s%s.png' % (name, suffix),
                       mark(Glyph(), white), 36, colour, disc(colour, 8.5))

    for suffix, colour in (('', grey), ('_hover', blue)):
        dashes = [(lambda px, py, x=x: sd_box(px, py, x, 1, x + 4, 3, 1), colour)
                  for x in range(1, 54, 7)]
        save_png('icon/images/icon_device_link_dash_line%s.png' % suffix, 54, 4, dashes)

    def large(name, draw, size=80, badge=None):
        g = draw(Glyph())
        if badge == 'ok':
            g.dot(15.5, 15.5, 3.6, green)
            check(g, white)
            g.shapes[-1] = ('line', [(13.8, 15.6), (15.1, 16.9), (17.4, 14.3)], white, 1.1)
        elif badge == 'exception':
            g.dot(15.5, 15.5, 3.6, red)
            g.line((15.5, 13.4), (15.5, 15.9), colour=white, width=1.1).dot(15.5, 17.4, 0.6, white)
        elif badge == 'muted':
            g.line((4, 4), (16, 16), colour=red, width=1.6)
        save_glyph('icon/images/%s.png' % name, g, size, blue, disc(pale))

    large('icon_microphone_large_hint', microphone)
    large('icon_speaker_large_hint', speaker)
    for word, draw in (('camera', camera), ('mic', microphone), ('speaker', speaker)):
        large('icon_%s_exception_large_hint' % word, draw, badge='exception')
        large('icon_%s_ok_large_hint' % word, draw, badge='ok')
    large('icon_mic_muted_large_hint', microphone, 90, 'muted')
    large('icon_camera_muted_large_hint', camera, 90, 'muted')

    note = Glyph().line((8, 14), (8, 5), (15, 3.6), (15, 12.6), width=1.4) \
        .dot(6.4, 14, 2) .dot(13.4, 12.6, 2)
    save_glyph('icon/images/speakerPlayIcon.png', note, 80, white)
    for level in (1, 2, 3):
        g = speaker(Glyph())
        for i in range(level):
            g.line(*arc_points(10.5, 10, 2.6 + 2.4 * i, -45, 45, 10), width=1.3)
        save_glyph('icon/images/speakerPlayLevelIcon%d.png' % level, g, 80, white)


# The video strip beside a screen share: 20 x 20 glyphs, light on the
# strip's dark bar (the buttons mark hover and checked states with their own
# background); the page arrows dim while there is no page that way.
def share_strip_buttons():
    light, dim = hex_colour('#DEE4FF'), hex_colour('#DEE4FF', 0.3)
    star = Glyph().fill(*[(10 + (7 if i % 2 == 0 else 3) * math.cos(math.radians(-90 + 36 * i)),
                           10.5 + (7 if i % 2 == 0 else 3) * math.sin(math.radians(-90 + 36 * i)))
                          for i in range(10)])

    def camera(g):
        return g.line((3, 6.5), (12.5, 6.5), (12.5, 13.5), (3, 13.5), (3, 6.5)) \
            .fill((12.5, 9), (17, 6.5), (17, 13.5), (12.5, 11))

    single = Glyph().line((3.5, 5), (16.5, 5), (16.5, 15), (3.5, 15), (3.5, 5))
    several = Glyph()
    for x, y in ((3, 4.5), (10.5, 4.5), (3, 11), (10.5, 11)):
        several.line((x, y), (x + 6.5, y), (x + 6.5, y + 4.5), (x, y + 4.5), (x, y))
    for name, glyph in (('micopen_normal', microphone(Glyph())), ('reward_normal', star),
                        ('videono_normal', camera(Glyph()).line((3, 3.5), (17, 16.5))),
                        ('videosingle_normal', single), ('videomulti_normal', several)):
        save_glyph('icon/images/screenshare/%s.png' % name, glyph, 20, light)
    for name, points in (('pageup', ((5, 12.5), (10, 7.5), (15, 12.5))),
                         ('pagedown', ((5, 7.5), (10, 12.5), (15, 7.5)))):
        for state, colour in (('normal', light), ('disabled', dim)):
            save_glyph('icon/images/screenshare/%s_%s.png' % (name, state),
                       Glyph(width=1.8).line(*points), 20, colour)


if __name__ == '__main__':
    main()
