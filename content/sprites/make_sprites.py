#!/usr/bin/env python3
"""Draws the game's small UI pictures (hand.png, coin.png, the mute button's sound.png and
muted.png, video.png on the buttons that play an ad) and its icons from signed-distance shapes.

Run it from anywhere: python3 content/sprites/make_sprites.py. It uses only the standard
library and writes 8-bit RGBA PNGs: the two pictures next to itself, the icon into
packaging/icons/, as it is not game content: 256 and 64 pixels for the installed game's menu
entry, 192 and 512 for the browser page installed as an app (its manifest), and a maskable 512
for launchers that cut icons to their own shape. It is the source of truth for all of them.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "..", "packaging", "icons")
SAMPLES = 3  # per axis, for smooth edges


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) floats 0..1, top row first."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, round(v * 255))) for v in (r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def capsule(px, py, ax, ay, bx, by, r):
    """Distance to a capsule from (ax, ay) to (bx, by) of radius r."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def triangle(px, py, a, b, c):
    """Signed distance to the triangle a, b, c (negative inside)."""
    nearest, sides = float("inf"), []
    for (ax, ay), (bx, by) in ((a, b), (b, c), (c, a)):
        ex, ey, vx, vy = bx - ax, by - ay, px - ax, py - ay
        t = max(0.0, min(1.0, (vx * ex + vy * ey) / (ex * ex + ey * ey)))
        nearest = min(nearest, math.hypot(vx - t * ex, vy - t * ey))
        sides.append(ex * vy - ey * vx > 0)
    return -nearest if all(sides) or not any(sides) else nearest


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) at a point of the unit square (y down); supersampled."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x = (i + (si + 0.5) / SAMPLES) / size
                    y = (j + (sj + 0.5) / SAMPLES) / size
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            row.append((acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a) if acc[3] else OUTLINE + (0.0,))
        rows.append(row)
    return rows


OUTLINE = (0.22, 0.13, 0.10)


def hand(x, y):
    """A pointing hand, index finger up, as the tutorial shows where to press."""
    skin, shadow, nail = (1.0, 0.82, 0.66), (0.93, 0.68, 0.52), (1.0, 0.93, 0.88)
    parts = [
        capsule(x, y, 0.44, 0.10, 0.44, 0.50, 0.085),    # index finger
        capsule(x, y, 0.58, 0.47, 0.58, 0.58, 0.075),    # folded fingers
        capsule(x, y, 0.70, 0.51, 0.70, 0.61, 0.07),
        capsule(x, y, 0.80, 0.56, 0.80, 0.65, 0.06),
        rounded_box(x, y, 0.60, 0.72, 0.23, 0.17, 0.12),  # palm
        capsule(x, y, 0.40, 0.70, 0.27, 0.55, 0.07),     # thumb
        rounded_box(x, y, 0.62, 0.92, 0.17, 0.07, 0.03),  # cuff
    ]
    d = min(parts)
    edge = 0.028
    if d > edge:
        return OUTLINE + (0.0,)
    if d > 0:
        return OUTLINE + (1.0,)
    cuff = rounded_box(x, y, 0.62, 0.92, 0.17, 0.07, 0.03)
    if cuff < 0 and y > 0.86:
        return (0.25, 0.55, 0.95, 1.0) if cuff < -0.02 else OUTLINE + (1.0,)
    # creases between the folded fingers and a nail on the pointing one
    for cx in (0.64, 0.75):
        if abs(x - cx) < 0.008 and 0.50 < y < 0.62:
            return OUTLINE + (1.0,)
    if capsule(x, y, 0.44, 0.08, 0.44, 0.14, 0.045) < 0:
        return nail + (1.0,)
    # a soft shade on the right side reads as volume
    return (shadow if x > 0.72 and y > 0.62 else skin) + (1.0,)


def coin(x, y):
    """A gold coin with a rim, a raised face and a light from the top left."""
    r = math.hypot(x - 0.5, y - 0.5)
    if r > 0.47:
        return (0.55, 0.35, 0.05, 0.0)
    if r > 0.44:
        return (0.55, 0.35, 0.05, 1.0)
    light = 1 - 0.35 * ((x - 0.3) ** 2 + (y - 0.3) ** 2) ** 0.5
    if r > 0.36:
        return (0.96 * light, 0.66 * light, 0.12 * light, 1.0)
    if abs(r - 0.30) < 0.012:
        return (0.85, 0.55, 0.08, 1.0)
    # a dollar sign: an S of two arcs and a bar
    s_upper = abs(math.hypot(x - 0.5, y - 0.41) - 0.085) < 0.03 and not (x > 0.5 and 0.38 < y < 0.45)
    s_lower = abs(math.hypot(x - 0.5, y - 0.59) - 0.085) < 0.03 and not (x < 0.5 and 0.55 < y < 0.62)
    bar = abs(x - 0.5) < 0.018 and 0.26 < y < 0.74
    if s_upper or s_lower or bar:
        return (0.80, 0.50, 0.05, 1.0)
    return (1.0 * light, 0.82 * light, 0.25 * light, 1.0)


def speaker(x, y):
    """Distance to a loudspeaker facing right: a small box and its flared cone."""
    box = rounded_box(x, y, 0.27, 0.5, 0.09, 0.11, 0.02)
    cone = triangle(x, y, (0.30, 0.5), (0.56, 0.20), (0.56, 0.80))
    return min(box, cone)


def sound(x, y):
    """The mute button while sound plays: a loudspeaker and two waves."""
    r, angle = math.hypot(x - 0.52, y - 0.5), math.atan2(y - 0.5, x - 0.52)
    waves = min(abs(r - radius) - 0.035 for radius in (0.17, 0.29))
    waves = waves if abs(angle) < 0.85 else max(waves, 0.2)
    return layered([(speaker(x, y), (1.0, 1.0, 1.0)), (waves, (1.0, 1.0, 1.0))], 0.035)


def muted(x, y):
    """The mute button while muted: the loudspeaker with a red cross where the waves were."""
    cross = min(capsule(x, y, 0.66, 0.37, 0.88, 0.63, 0.04), capsule(x, y, 0.66, 0.63, 0.88, 0.37, 0.04))
    return layered([(speaker(x, y), (1.0, 1.0, 1.0)), (cross, (0.95, 0.30, 0.30))], 0.035)


def video(x, y):
    """The sign of a button that plays a video ad: a red screen with a white play triangle."""
    screen = rounded_box(x, y, 0.5, 0.5, 0.42, 0.34, 0.1)
    play = triangle(x, y, (0.40, 0.32), (0.40, 0.68), (0.68, 0.5))
    return layered([(play, (1.0, 1.0, 1.0)), (screen, (0.93, 0.26, 0.26))], 0.05)


def layered(shapes, edge):
    """shapes: (distance, colour) from the front back, each with an outline edge wide."""
    for d, colour in shapes:
        if d <= 0:
            return colour + (1.0,)
        if d <= edge:
            return OUTLINE + (1.0,)
    return OUTLINE + (0.0,)


def icon(edge, tile=True):
    """The game's icon: a factory with a saw-tooth roof and a smoking chimney on a sky tile, its
    conveyor carrying a product to a box below and a coin of its earnings above; edge is the
    outline's width, wider for the small size so that it still reads. Without the tile the sky
    fills the whole square, edge to edge."""

    def shade(x, y):
        sky = 1 - y
        roof = min(triangle(x, y, (x0, 0.43), (x0, 0.30), (x0 + 0.17, 0.43)) for x0 in (0.14, 0.31, 0.48))
        building = min(roof, rounded_box(x, y, 0.395, 0.555, 0.255, 0.135, 0.02))
        windows = min(rounded_box(x, y, wx, 0.56, 0.045, 0.05, 0.015) for wx in (0.25, 0.395, 0.54))
        chimney = rounded_box(x, y, 0.75, 0.45, 0.05, 0.23, 0.015)
        smoke = min(math.hypot(x - 0.80, y - 0.15) - 0.055, math.hypot(x - 0.70, y - 0.12) - 0.04)
        belt = capsule(x, y, 0.16, 0.80, 0.84, 0.80, 0.045)
        rollers = min(math.hypot(x - rx, y - 0.80) - 0.018 for rx in (0.22, 0.34, 0.46, 0.58, 0.70, 0.82))
        crate = rounded_box(x, y, 0.66, 0.695, 0.075, 0.06, 0.01)
        product = math.hypot(x - 0.40, y - 0.71) - 0.045
        # The game's coin, drawn smaller in the top left corner.
        cx, cy, scale = 0.27, 0.22, 0.30
        gold = coin((x - cx) / scale + 0.5, (y - cy) / scale + 0.5)
        if gold[3] > 0:
            return gold
        stripe = (0.85, 0.25, 0.20) if 0.28 < y < 0.33 else (0.70, 0.70, 0.74)
        band = (0.62, 0.40, 0.18) if abs(y - 0.695) < 0.015 else (0.86, 0.60, 0.30)
        return layered([
            (product, (0.95, 0.35, 0.45)),
            (crate, band),
            (rollers, (0.72, 0.74, 0.78)),
            (belt, (0.30, 0.32, 0.36)),
            (windows, (1.0, 0.86, 0.36)),
            (building, (0.93, 0.88, 0.80) if roof <= 0 else (0.80, 0.74, 0.66)),
            (chimney, stripe),
            (smoke, (0.94, 0.95, 0.97)),
            (rounded_box(x, y, 0.5, 0.5, 0.46, 0.46, 0.12) if tile else -1.0,
             (0.22 + 0.23 * sky, 0.50 + 0.25 * sky, 0.90 + 0.10 * sky)),
        ], edge)

    return shade


# A maskable icon's launcher may cut it to any shape that holds the circle of this radius about
# the middle (in parts of the side): the picture is shrunk to fit inside it.
MASK_SAFE_RADIUS = 0.4
MASKABLE_SCALE = 0.75  # the farthest parts of the picture (smoke, belt, coin) stay inside the circle


def maskable(edge):
    """The icon for launchers that cut their own shape: the sky to every edge, the picture within
    the circle every cut keeps."""
    picture = icon(edge, tile=False)

    def shade(x, y):
        return picture(0.5 + (x - 0.5) / MASKABLE_SCALE, 0.5 + (y - 0.5) / MASKABLE_SCALE)

    return shade


if __name__ == "__main__":
    png(os.path.join(HERE, "hand.png"), 128, 128, render(128, hand))
    png(os.path.join(HERE, "coin.png"), 64, 64, render(64, coin))
    png(os.path.join(HERE, "sound.png"), 64, 64, render(64, sound))
    png(os.path.join(HERE, "muted.png"), 64, 64, render(64, muted))
    png(os.path.join(HERE, "video.png"), 64, 64, render(64, video))
    # The splash shows the icon's picture as the game's logo.
    png(os.path.join(HERE, "logo.png"), 384, 384, render(384, icon(0.012)))
    os.makedirs(ICONS, exist_ok=True)
    png(os.path.join(ICONS, "factory-256.png"), 256, 256, render(256, icon(0.012)))
    png(os.path.join(ICONS, "factory-64.png"), 64, 64, render(64, icon(0.025)))
    for size in (192, 512):
        png(os.path.join(ICONS, f"factory-{size}.png"), size, size, render(size, icon(0.012)))
    png(os.path.join(ICONS, "factory-maskable-512.png"), 512, 512, render(512, maskable(0.012)))
