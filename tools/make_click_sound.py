#!/usr/bin/env python3
"""Writes the click that tools play when they finish a change: a short, soft tick as a 16-bit mono WAV file.

    make_click_sound.py click.wav
"""

import math
import struct
import sys
import wave

RATE = 44100  # samples a second
LENGTH = 0.03  # seconds
PITCH = 2400.0  # hertz of the ringing part
DECAY = 180.0  # per second: the ring falls to a tenth in about 13 ms
LOUDNESS = 0.45  # of full scale


def samples():
    # A fixed linear congruential generator, so that every build makes the same file.
    state = 12345
    for n in range(int(RATE * LENGTH)):
        t = n / RATE
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        noise = state / 0x3FFFFFFF - 1.0
        envelope = math.exp(-DECAY * t)
        attack = min(1.0, n / 20.0)  # a ramp over the first half millisecond keeps it from popping
        value = attack * envelope * (0.8 * math.sin(2 * math.pi * PITCH * t) + 0.2 * noise * math.exp(-4 * DECAY * t))
        yield int(max(-1.0, min(1.0, value * LOUDNESS)) * 32767)


def main():
    if len(sys.argv) != 2:
        print("Usage: make_click_sound.py FILE", file=sys.stderr)
        return 2
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
