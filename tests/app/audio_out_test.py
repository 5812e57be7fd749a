#!/usr/bin/env python3
"""What a headless run writes with --audio-out, read back with Python's own wave module.

  audio_out_test.py FACTORY SOUNDS_DIR

Plays 60 s of the bot on a fresh save three times (with --audio-out, with --audio-out and --mute,
and without sound) and checks: the file is 60 s long to the frame; it is exactly the clips of
SOUNDS_DIR its cue points name, each at its cue's frame, over the music loop from its own cue:
every sound is in it where the file says it started, and nothing else is; there is a cue for each
purchase and payout the summary counts; the muted file is silence of the same length with no cue;
and the three runs play the same game.
"""
import json
import math
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

SECONDS = 60
FAILURES = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        FAILURES.append(what)
    return ok


def play(factory, folder, *extra):
    out = subprocess.run([factory, "--headless", "--autoplay", "--seconds", str(SECONDS), "--data", str(folder), *extra],
                         capture_output=True, text=True, timeout=120)
    check(out.returncode == 0, f"factory {' '.join(extra)} ends with rc 0 ({out.stderr.strip()})")
    return json.loads(out.stdout.strip().splitlines()[-1])


def samples(path):
    with wave.open(str(path)) as w:
        form = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        data = w.readframes(w.getnframes())
    return form, struct.unpack(f"<{len(data) // 2}h", data)


def cues(path):
    """[(frame, label)] from the file's "cue " chunk and its "adtl" labels."""
    b = Path(path).read_bytes()
    points, labels, at = {}, {}, 12
    while at + 8 <= len(b):
        kind, size = b[at:at + 4], struct.unpack("<I", b[at + 4:at + 8])[0]
        body = b[at + 8:at + 8 + size]
        if kind == b"cue ":
            for i in range(struct.unpack("<I", body[:4])[0]):
                ident, _, _, _, _, frame = struct.unpack("<II4sIII", body[4 + 24 * i:28 + 24 * i])
                points[ident] = frame
        if kind == b"LIST" and body[:4] == b"adtl":
            p = 4
            while p + 8 <= len(body):
                n = struct.unpack("<I", body[p + 4:p + 8])[0]
                if body[p:p + 4] == b"labl":
                    labels[struct.unpack("<I", body[p + 8:p + 12])[0]] = body[p + 12:p + 8 + n].rstrip(b"\0").decode()
                p += 8 + n + (n & 1)
        at += 8 + size + (size & 1)
    return sorted((points[i], labels.get(i, "")) for i in points)


def rebuilt(marks, clips, frames):
    """The stream the cues describe: each clip added from its frame, the music looped from its cue,
    clamped to 16 bits."""
    out = [0] * frames
    for frame, name in marks:
        clip = clips[name]
        if name == "music":
            for f in range(frame, frames):
                out[f] += clip[(f - frame) % len(clip)]
        else:
            for i, v in enumerate(clip[:max(0, frames - frame)]):
                out[frame + i] += v
    return [max(-32768, min(32767, v)) for v in out]


def purchases(summary):
    """Workers, merges and stands a fresh save's floor shows were bought (or granted): it starts
    with one Operator and one stand, and a merge turns three workers of a tier into one of the
    next, so the workers are worth 3^tier Operators each and every merge leaves two fewer."""
    worth = sum(count * 3 ** tier for tier, count in enumerate(summary["workers"]))
    workers = worth - 1
    merges = (1 + workers - sum(summary["workers"])) // 2
    return workers, merges, summary["stands"] - 1


def main(factory, sounds):
    clips = {p.stem: samples(p)[1] for p in Path(sounds).glob("*.wav")}
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        heard = play(factory, tmp / "heard", "--audio-out", str(tmp / "heard.wav"))
        muted = play(factory, tmp / "muted", "--audio-out", str(tmp / "muted.wav"), "--mute")
        silent = play(factory, tmp / "silent")
        check(heard == muted == silent, "sound changes nothing of the game: the three runs' summaries are equal")

        form, pcm = samples(tmp / "heard.wav")
        check(form == (1, 2, 22050), f"the file is 16-bit mono at 22050 Hz ({form})")
        check(len(pcm) == SECONDS * 22050, f"{SECONDS} s of play is {SECONDS * 22050} frames ({len(pcm)})")
        marks = cues(tmp / "heard.wav")
        counts = {}
        for frame, name in marks:
            counts[name] = counts.get(name, 0) + 1
        print("cues:", counts)
        unknown = sorted({name for _, name in marks if name not in clips})
        check(marks and not unknown, f"each of the {len(marks)} cues names a sound of the content (not: {unknown})")
        if not unknown:
            want = rebuilt(marks, clips, len(pcm))
            wrong = [f for f in range(len(pcm)) if pcm[f] != want[f]]
            check(not wrong, "the file is its cued sounds, each at its cue, and nothing else"
                             + (f" (first difference at {wrong[0] / 22050:.3f} s of {len(wrong)})" if wrong else ""))
        # Read as a listener would: at each purchase and payout the file is clearly louder than the
        # music alone (its RMS over the loop), over the first 100 ms.
        music = clips["music"]
        floor = math.sqrt(sum(v * v for v in music) / len(music))
        moments = [(frame, name) for frame, name in marks if name not in ("music", "tap")]
        quiet = [(round(frame / 22050, 2), name) for frame, name in moments
                 if math.sqrt(sum(v * v for v in pcm[frame:frame + 2205]) / 2205) < 2 * floor]
        check(moments and not quiet, f"each of the {len(moments)} purchases and payouts is at least 6 dB over the music "
                                     f"(not: {quiet[:5]})")

        workers, merges, stands = purchases(heard)
        # A purchase or a box whose moment comes after its count (an animation, a box on its way
        # to its payout) may be cut off by the end of the run: one of each at most.
        for name, want in (("worker", workers), ("merge", merges)):
            check(want <= counts.get(name, 0) <= want + 1, f"a {name} sound for each of the {want} the floor shows "
                                                           f"({counts.get(name, 0)})")
        check(counts.get("stand", 0) == stands, f"a stand sound for each of the {stands} stands built ({counts.get('stand', 0)})")
        boxes = heard["boxes"]
        check(boxes - 1 <= counts.get("box", 0) <= boxes, f"a box sound for each of the {boxes} boxes paid ({counts.get('box', 0)})")
        check(counts.get("box", 0) - 1 <= counts.get("coin", 0) <= counts.get("box", 0), "the coins of each paid box land")
        check(workers > 0 and boxes > 0 and counts.get("tap", 0) > 0, "the bot bought, a box paid and the line was tapped")

        form, quiet = samples(tmp / "muted.wav")
        check(len(quiet) == SECONDS * 22050, f"the muted run's file is {SECONDS} s too")
        check(not any(quiet), "--mute writes silence")
        check(not cues(tmp / "muted.wav"), "and no cue")
    print(f"{len(FAILURES)} failed" if FAILURES else "all checks passed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
