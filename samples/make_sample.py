#!/usr/bin/env python3
"""Draws samples/sample.bmp: a 320 x 240, 24-bit landscape with smooth gradients, a few hard
edges and saturated colours, which shows what each quality does. Only the standard library."""
import math
import struct
import sys

WIDTH, HEIGHT = 320, 240


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def colour_at(x, y):
    horizon = 150
    ridge = 118 + 18 * math.sin(x / 23.0) + 9 * math.sin(x / 7.0 + 1.3)
    sun_x, sun_y, sun_r = 226, 92, 26
    if y < horizon:
        if y > ridge:
            shade = (y - ridge) / max(1.0, horizon - ridge)
            return mix((70, 40, 90), (25, 20, 45), shade)
        distance = math.hypot(x - sun_x, y - sun_y)
        if distance < sun_r:
            return mix((255, 250, 200), (255, 200, 60), distance / sun_r)
        sky = mix((30, 40, 120), (250, 130, 70), y / horizon)
        glow = max(0.0, 1.0 - distance / 120.0)
        return mix(sky, (255, 220, 140), glow * 0.6)
    if y < 200:
        depth = (y - horizon) / 50.0
        ripple = 0.5 + 0.5 * math.sin(x / 5.0 + y * 1.7)
        reflection = max(0.0, 1.0 - abs(x - sun_x) / 40.0) * (1.0 - depth) * ripple
        water = mix((40, 60, 130), (10, 30, 70), depth)
        return mix(water, (255, 190, 90), reflection)
    bar = x * 8 // WIDTH
    bars = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0),
            (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)]
    if y < 220:
        return bars[bar]
    level = round(255 * x / (WIDTH - 1))
    return (level, level, level)


def main(path):
    stride = (WIDTH * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(HEIGHT)):
        row = bytearray()
        for x in range(WIDTH):
            red, green, blue = colour_at(x, y)
            row += bytes((blue, green, red))
        row += bytes(stride - len(row))
        rows += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + rows)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "samples/sample.bmp")
