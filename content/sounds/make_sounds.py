#!/usr/bin/env python3
"""Synthesises the game's sounds: the short clips the game raises by name and a quiet music loop.

Run it from anywhere: python3 content/sounds/make_sounds.py. It uses only the standard library and
writes 16-bit mono PCM WAV files at 22050 Hz next to itself, one per name (tap.wav, coin.wav, ...).
It is the source of truth for all of them: the same script makes the same bytes (its noise is
seeded).

The clips stay quiet (their peaks well under full scale) so that several at once still mix clean,
and each has its own pitch and shape so that a player can tell them apart with the screen unseen.
"""
import math
import os
import random
import struct
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 22050

# Note frequencies (equal temperament, A4 = 440 Hz) of the pitches used below.
NOTES = {name: 440.0 * 2 ** ((i - 9) / 12 + octave - 4)
         for octave in range(2, 8)
         for i, name in enumerate(f"{n}{octave}" for n in ("C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"))}


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix_into(out, part, at=0.0, gain=1.0):
    """Adds part into out starting at `at` seconds, growing out as needed."""
    start = int(round(at * RATE))
    if len(out) < start + len(part):
        out.extend([0.0] * (start + len(part) - len(out)))
    for i, v in enumerate(part):
        out[start + i] += v * gain
    return out


def envelope(n, attack, decay):
    """A quick rise over `attack` seconds, then an exponential fall with time constant `decay`."""
    a = max(1, int(attack * RATE))
    return [(i / a if i < a else 1.0) * math.exp(-max(0, i - a) / (decay * RATE)) for i in range(n)]


def tone(freq, seconds, attack=0.004, decay=0.08, overtones=((1, 1.0),), glide=1.0):
    """A decaying tone; `glide` is the pitch at the end as a share of the start (1: steady)."""
    n = int(seconds * RATE)
    env = envelope(n, attack, decay)
    out, phase = [], 0.0
    for i in range(n):
        f = freq * (glide ** (i / n))
        phase += 2 * math.pi * f / RATE
        out.append(env[i] * sum(w * math.sin(k * phase) for k, w in overtones))
    return out


def noise(seconds, decay, seed, smooth=0.5):
    """A short burst of smoothed (darkened) noise: the body of a knock or a thud."""
    rnd, n = random.Random(seed), int(seconds * RATE)
    env = envelope(n, 0.001, decay)
    out, last = [], 0.0
    for i in range(n):
        last = smooth * last + (1 - smooth) * rnd.uniform(-1, 1)
        out.append(env[i] * last)
    return out


def fade_out(samples, seconds=0.01):
    """Ends on zero, so no clip clicks when it stops."""
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[len(samples) - n + i] *= 1 - (i + 1) / n
    return samples


def normalise(samples, peak_db):
    """Scales to the given peak, in dB below full scale."""
    top = max(abs(v) for v in samples) or 1.0
    g = 10 ** (peak_db / 20) / top
    return [v * g for v in samples]


def write(name, samples):
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in samples))


BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05))
WARM = ((1, 1.0), (2, 0.25), (3, 0.06))


def tap():
    # A soft, short pluck: heard many times a second without tiring.
    return normalise(fade_out(tone(NOTES["E6"], 0.06, 0.002, 0.015, WARM, glide=0.7)), -20)


def worker():
    # A round pop and a rising second: someone joined the line.
    out = tone(NOTES["C5"], 0.12, 0.003, 0.05, WARM, glide=1.3)
    mix_into(out, tone(NOTES["G5"], 0.18, 0.004, 0.06, WARM), at=0.07, gain=0.8)
    return normalise(fade_out(out), -10)


def merge():
    # Three notes up a major chord and a bright shimmer: three became one better.
    out = []
    for i, note in enumerate(("C5", "E5", "G5")):
        mix_into(out, tone(NOTES[note], 0.2, 0.003, 0.07, BELL), at=0.06 * i, gain=0.8)
    mix_into(out, tone(NOTES["C6"], 0.35, 0.005, 0.12, BELL), at=0.18)
    return normalise(fade_out(out), -9)


def stand():
    # A wooden knock and a low open fifth: something solid was built.
    out = noise(0.08, 0.02, seed=1, smooth=0.8)
    mix_into(out, tone(NOTES["C3"], 0.35, 0.002, 0.12, WARM, glide=0.9), gain=1.2)
    mix_into(out, tone(NOTES["G3"], 0.3, 0.004, 0.1, WARM), at=0.05, gain=0.7)
    return normalise(fade_out(out), -9)


def box():
    # A cardboard thud and a short two-note cash chirp: the box was paid for.
    out = noise(0.1, 0.03, seed=2, smooth=0.9)
    mix_into(out, tone(NOTES["A3"], 0.15, 0.002, 0.04, WARM, glide=0.8), gain=0.9)
    mix_into(out, tone(NOTES["E5"], 0.12, 0.003, 0.05, BELL), at=0.08, gain=0.6)
    mix_into(out, tone(NOTES["A5"], 0.2, 0.003, 0.07, BELL), at=0.15, gain=0.6)
    return normalise(fade_out(out), -11)


def coin():
    # A quick bright ting-ting: the coins land on the counter.
    out = tone(NOTES["B6"], 0.12, 0.001, 0.04, BELL)
    mix_into(out, tone(NOTES["E7"], 0.25, 0.001, 0.08, BELL), at=0.06)
    return normalise(fade_out(out), -14)


def offer():
    # A gentle two-tone doorbell: a popup asks something.
    out = tone(NOTES["G5"], 0.35, 0.01, 0.15, BELL)
    mix_into(out, tone(NOTES["C6"], 0.5, 0.01, 0.2, BELL), at=0.18)
    return normalise(fade_out(out, 0.05), -12)


def sweep(start, end, seconds, vibrato):
    n, out, phase = int(seconds * RATE), [], 0.0
    env = envelope(n, 0.03, seconds / 2.5)
    for i in range(n):
        t = i / n
        f = start * (end / start) ** t * (1 + 0.02 * math.sin(2 * math.pi * vibrato * i / RATE))
        phase += 2 * math.pi * f / RATE
        out.append(env[i] * (math.sin(phase) + 0.3 * math.sin(2 * phase)))
    return out


def boost_start():
    # A rising whoosh with a flutter, capped by a bright note: the line speeds up.
    out = sweep(300, 1200, 0.45, vibrato=14)
    mix_into(out, tone(NOTES["C6"], 0.3, 0.005, 0.1, BELL), at=0.35, gain=0.6)
    return normalise(fade_out(out, 0.03), -11)


def boost_end():
    # The same whoosh falling, softer: the boost is over.
    return normalise(fade_out(sweep(1000, 280, 0.45, vibrato=8), 0.05), -15)


def music():
    """Four bars of 2 s (C, A minor, F, G), a soft pad under a plucked arpeggio, looped seamlessly:
    what rings past the end is folded back onto the start."""
    bar, chords = 2.0, (("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4"))
    length = int(bar * len(chords) * RATE)
    out = silence(bar * len(chords))
    for b, chord in enumerate(chords):
        for note in chord:  # the pad: slow rise, long ring
            mix_into(out, tone(NOTES[note], bar + 0.6, 0.3, 0.9, WARM), at=b * bar, gain=0.25)
        root = NOTES[chord[0]] / 2  # a bass note on each bar's first beat
        mix_into(out, tone(root, 1.2, 0.01, 0.4, WARM), at=b * bar, gain=0.5)
        for step in range(8):  # eighth notes up and down the chord, an octave higher
            note = chord[(0, 1, 2, 1)[step % 4]]
            mix_into(out, tone(NOTES[note] * 2, 0.5, 0.005, 0.12, BELL), at=b * bar + step * bar / 8, gain=0.22)
    for i in range(length, len(out)):
        out[i - length] += out[i]
    return normalise(out[:length], -24)


SOUNDS = {
    "tap": tap, "worker": worker, "merge": merge, "stand": stand, "box": box, "coin": coin,
    "offer": offer, "boost-start": boost_start, "boost-end": boost_end, "music": music,
}

if __name__ == "__main__":
    for name, make in SOUNDS.items():
        write(name, make())
        print(f"wrote {name}.wav")
