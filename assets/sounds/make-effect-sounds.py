#!/usr/bin/env python3
"""Writes the messenger's sounds (our own, synthesised here).

effects/shock_cartoonish.wav: a short bouncy two-tone knock for an incoming message.
effects/shock_soft.wav: a soft, quickly fading blip for a sent message.
ringback/veko_sound_bell_hoper_fx_version_3.wav: the call screen's ring-back,
  three soft bell notes and a pause, three seconds that loop.
Mono 16-bit PCM at 22,050 Hz, which QSoundEffect plays everywhere.
"""
import math
import os
import struct
import wave

RATE = 22050
ROOT = os.path.dirname(os.path.abspath(__file__))
HERE = os.path.join(ROOT, "effects")


def write(name, samples, folder=HERE):
    os.makedirs(folder, exist_ok=True)
    with wave.open(os.path.join(folder, name), "wb") as w:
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


def ringback():
    out = [0.0] * int(3.0 * RATE)
    # A rising third and fifth, each note a bell (fundamental and a soft
    # octave) that rings out; the rest of the three seconds is quiet.
    for start, freq in ((0.0, 659.25), (0.28, 830.61), (0.56, 987.77)):
        begin = int(start * RATE)
        for i in range(int(1.1 * RATE)):
            t = i / RATE
            attack = min(1.0, t / 0.01)
            env = attack * math.exp(-t * 4.5)
            v = 0.32 * env * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t))
            if begin + i < len(out):
                out[begin + i] += v
    return out


if __name__ == "__main__":
    write("shock_cartoonish.wav", knock())
    write("shock_soft.wav", blip())
    write("veko_sound_bell_hoper_fx_version_3.wav", ringback(), os.path.join(ROOT, "ringback"))
