#!/usr/bin/env python3
"""Writes the reward sound as a WAV file, which the build encodes as the
MP3 of the installation's Resources.

Run by hand after changing the sound; the WAV file is kept in the tree.
Two rising bell tones with a soft sparkle, about 0.6 s, 16-bit mono.
"""
import math
import os
import struct
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources',
                   'class_reward_sound.wav')
RATE = 22050
# (start in seconds, frequency in Hz, length in seconds)
TONES = ((0.00, 880.0, 0.45), (0.12, 1318.5, 0.48))


def bell(t, frequency, length):
    if t < 0 or t >= length:
        return 0.0
    attack = min(1.0, t / 0.005)
    decay = math.exp(-5.5 * t / length)
    # A bell's overtone makes it sparkle.
    return attack * decay * (math.sin(2 * math.pi * frequency * t)
                             + 0.3 * math.sin(2 * math.pi * 2.76 * frequency * t))


def main():
    length = max(start + tone for start, _, tone in TONES)
    frames = bytearray()
    for index in range(int(length * RATE)):
        t = index / RATE
        value = sum(bell(t - start, frequency, tone) for start, frequency, tone in TONES)
        frames += struct.pack('<h', int(max(-1.0, min(1.0, 0.35 * value)) * 32767))
    with wave.open(OUT, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


if __name__ == '__main__':
    main()
