#!/usr/bin/env python3
"""Writes the program's three sound files (16-bit mono WAV) into sounds/.

Run from anywhere: python3 tools/make_sounds.py. The sounds are synthesised so that
the repository holds their source; only the standard library is needed.
"""
import math
import os
import random
import struct
import wave

RATE = 22050


def envelope(t, attack, decay):
    """A short linear attack followed by an exponential decay."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def radar_ping(duration=0.9):
    """A bright ping with a soft echo: the start and the end of a game."""
    samples = []
    for i in range(int(RATE * duration)):
        t = i / RATE
        tone = (math.sin(2 * math.pi * 1320 * t) * 0.7
                + math.sin(2 * math.pi * 2640 * t) * 0.15
                + math.sin(2 * math.pi * 660 * t) * 0.15)
        value = tone * envelope(t, 0.004, 0.18)
        echo_t = t - 0.28
        if echo_t > 0:
            value += 0.35 * tone * envelope(echo_t, 0.004, 0.16)
        samples.append(value * 0.55)
    return samples


def play_piece(duration=0.09):
    """A short wooden knock: a piece set down on the board."""
    rng = random.Random(1127)
    samples = []
    for i in range(int(RATE * duration)):
        t = i / RATE
        body = math.sin(2 * math.pi * 310 * t) + 0.5 * math.sin(2 * math.pi * 620 * t)
        click = rng.uniform(-1.0, 1.0) * envelope(t, 0.0005, 0.004)
        value = body * envelope(t, 0.001, 0.018) * 0.6 + click * 0.3
        samples.append(value * 0.7)
    return samples


def blip(duration=0.14):
    """A quick rising chirp: territory captured."""
    samples = []
    phase = 0.0
    for i in range(int(RATE * duration)):
        t = i / RATE
        frequency = 700 + 900 * (t / duration)
        phase += 2 * math.pi * frequency / RATE
        value = math.sin(phase) * envelope(t, 0.005, 0.05)
        samples.append(value * 0.5)
    return samples


def write(path, samples):
    # A short fade-out, so that no sound ends on an audible click.
    fade = int(RATE * 0.008)
    for k in range(min(fade, len(samples))):
        samples[-1 - k] *= k / fade
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        frames = b"".join(
            struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
        out.writeframes(frames)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sounds")
    os.makedirs(root, exist_ok=True)
    write(os.path.join(root, "radarping.wav"), radar_ping())
    write(os.path.join(root, "play_piece.wav"), play_piece())
    write(os.path.join(root, "blip.wav"), blip())


if __name__ == "__main__":
    main()
