#!/usr/bin/env python3
"""Synthesises the game screen's short sound effects into content/sounds/ as 16-bit mono WAV.

Every sound is made here from sine partials and envelopes; run it again after a change:
    python3 tools/sounds/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "sounds")


def envelope(t, attack, decay):
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def tone(freq, seconds, attack=0.005, decay=0.08, partials=((1, 1.0),), volume=0.5, start=0.0, glide=0.0):
    samples = []
    n = int(seconds * RATE)
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / RATE
        f = freq * (1 + glide * t / seconds)
        value = 0.0
        for k, (mult, amp) in enumerate(partials):
            phase[k] += 2 * math.pi * f * mult / RATE
            value += amp * math.sin(phase[k])
        samples.append(value * envelope(t, attack, decay) * volume)
    return start, samples


def mix(parts, seconds):
    total = [0.0] * int(seconds * RATE)
    for start, samples in parts:
        offset = int(start * RATE)
        for i, s in enumerate(samples):
            if offset + i < len(total):
                total[offset + i] += s
    return total


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    # A short fade at the end so no sound stops with a click.
    fade = int(0.01 * RATE)
    for i in range(min(fade, len(samples))):
        samples[-1 - i] *= i / fade
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32000)) for s in samples))


def noise_tap(seed, freq):
    rng = random.Random(seed)
    n = int(0.07 * RATE)
    samples = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        low += (rng.uniform(-1, 1) - low) * 0.25
        body = math.sin(2 * math.pi * freq * t) * 0.6
        samples.append((low * 0.5 + body) * envelope(t, 0.002, 0.018) * 0.5)
    return samples


def main():
    os.makedirs(OUT, exist_ok=True)
    soft = ((1, 1.0), (2, 0.25), (3, 0.08))
    bell = ((1, 1.0), (2.01, 0.4), (3.02, 0.15), (4.1, 0.05))
    for k, freq in enumerate((520, 610, 700)):
        write("tap%d" % k, noise_tap(k + 1, freq))
    write("click", noise_tap(9, 880))
    write("accepted", mix([tone(784, 0.5, decay=0.18, partials=bell, start=0.0),
                           tone(1175, 0.6, decay=0.22, partials=bell, start=0.09)], 0.75))
    write("rejected", mix([tone(196, 0.35, attack=0.01, decay=0.12, partials=soft, glide=-0.12),
                           tone(185, 0.35, attack=0.01, decay=0.12, partials=soft, start=0.12, glide=-0.12)], 0.5))
    notes = [(523, 0.0), (659, 0.12), (784, 0.24), (1047, 0.36)]
    write("win", mix([tone(f, 0.7, decay=0.25, partials=bell, start=s, volume=0.4) for f, s in notes], 1.2))
    write("draw", mix([tone(440, 0.6, decay=0.25, partials=soft, start=0.0, volume=0.4),
                       tone(554, 0.7, decay=0.28, partials=soft, start=0.18, volume=0.35)], 1.0))
    write("lose", mix([tone(392, 0.5, decay=0.2, partials=soft, start=0.0, volume=0.4),
                       tone(330, 0.7, decay=0.3, partials=soft, start=0.2, volume=0.4)], 1.0))
    write("turn", mix([tone(660, 0.25, decay=0.08, partials=bell, volume=0.3),
                       tone(880, 0.3, decay=0.1, partials=bell, start=0.07, volume=0.3)], 0.4))
    write("lowtime", mix([tone(988, 0.12, decay=0.04, partials=soft, start=s, volume=0.35) for s in (0.0, 0.16)], 0.32))
    write("bonus", tone(1320, 0.3, decay=0.07, partials=bell, glide=0.4, volume=0.35)[1])
    write("listopen", tone(300, 0.2, attack=0.02, decay=0.06, partials=soft, glide=1.0, volume=0.3)[1])
    write("listclose", tone(600, 0.2, attack=0.02, decay=0.06, partials=soft, glide=-0.5, volume=0.3)[1])


if __name__ == "__main__":
    main()
