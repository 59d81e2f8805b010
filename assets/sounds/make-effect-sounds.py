#!/usr/bin/env python3
"""Writes the messenger's two effect sounds (our own, synthesised here).

shock_cartoonish.wav: a short bouncy two-tone knock for an incoming message.
shock_soft.wav: a soft, quickly fading blip for a sent message.
Mono 16-bit PCM at 22,050 Hz, which QSoundEffect plays everywhere.
"""
import math
import os
import struct
import wave

RATE = 22050
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "effects")


def write(name, samples):
    os.makedirs(HERE, exist_ok=True)
    with wave.open(os.path.join(HERE, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def knock():
    out = []
    for start, freq in ((0.0, 880.0), (0.09, 587.0)):
        n = int(0.12 * RATE)
        pad = int(start * RATE) - len(out)
        out.extend([0.0] * max(0, pad))
        for i in range(n):
            t = i / RATE
            env = math.exp(-t * 28.0)
            # A falling pitch gives the cartoonish "boing".
            f = freq * (1.0 + 0.5 * math.exp(-t * 40.0))
            out.append(0.8 * env * math.sin(2 * math.pi * f * t))
    return out


def blip():
    n = int(0.09 * RATE)
    return [0.6 * math.exp(-(i / RATE) * 45.0) * math.sin(2 * math.pi * 1320.0 * i / RATE) for i in range(n)]


if __name__ == "__main__":
    write("shock_cartoonish.wav", knock())
    write("shock_soft.wav", blip())
