#!/usr/bin/env python3
"""Draws the reward animations of the "images" resource bundle (".pnga").

Run by hand after changing a look; the files are kept in the tree.
A ".pnga" file, big-endian as Qt's data stream writes it: int32 header (0),
int32 milliseconds between frames, int32 frame count, then per frame a
uint32 length and the bytes of one whole PNG image.

The big animations are a burst of light growing over the window; the seat
animations show "+N" rising and fading.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'bundles',
                   'gif', 'images')
SEAT_COUNTS = (1, 2, 3, 4, 5, 10, 15, 20)
# Big animations: colour of the burst, number of rays.
BURSTS = (('class_reward.pnga', (255, 196, 40), 8),
          ('class_reward_2.pnga', (255, 110, 150), 10),
          ('class_reward_3.pnga', (90, 200, 255), 12))

# 3 x 5 glyphs, rows top to bottom.
GLYPHS = {
    '+': ('...', '.#.', '###', '.#.', '...'),
    '0': ('###', '#.#', '#.#', '#.#', '###'), '1': ('.#.', '##.', '.#.', '.#.', '###'),
    '2': ('###', '..#', '###', '#..', '###'), '3': ('###', '..#', '###', '..#', '###'),
    '4': ('#.#', '#.#', '###', '..#', '..#'), '5': ('###', '#..', '###', '..#', '###'),
}


def png(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def pnga(path, interval_ms, frames):
    with open(path, 'wb') as out:
        out.write(struct.pack('>iii', 0, interval_ms, len(frames)))
        for frame in frames:
            out.write(struct.pack('>I', len(frame)) + frame)


def burst_frame(size, colour, rays, progress):
    centre = size / 2
    radius = centre * (0.2 + 0.8 * progress)
    fade = 1.0 - max(0.0, progress - 0.7) / 0.3

    def pixel(x, y):
        dx, dy = x + 0.5 - centre, y + 0.5 - centre
        distance = math.hypot(dx, dy)
        if distance > radius:
            return (0, 0, 0, 0)
        ray = abs(math.cos(rays * math.atan2(dy, dx) / 2 + progress * 3))
        core = max(0.0, 1.0 - distance / (radius * 0.35))
        strength = min(1.0, core + ray ** 6 * (1.0 - distance / radius))
        return colour + (int(255 * strength * fade),)
    return png(size, size, pixel)


def text_frame(text, scale, shift, alpha):
    width = (4 * len(text) - 1) * scale
    height = 5 * scale + 20
    top = 20 - shift

    def pixel(x, y):
        row = (y - top) // scale
        column, inside = divmod(x // scale, 4)
        if 0 <= row < 5 and inside < 3 and GLYPHS[text[column]][row][inside] == '#':
            return (255, 190, 30, alpha)
        return (0, 0, 0, 0)
    return png(width, height, pixel)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, colour, rays in BURSTS:
        frames = [burst_frame(160, colour, rays, i / 15) for i in range(16)]
        pnga(os.path.join(OUT, name), 60, frames)
    for count in SEAT_COUNTS:
        frames = [text_frame('+%d' % count, 6, i * 2, int(255 * (1 - i / 12)))
                  for i in range(10)]
        pnga(os.path.join(OUT, 'class_reward_add%d.pnga' % count), 50, frames)


if __name__ == '__main__':
    main()
