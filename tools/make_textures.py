#!/usr/bin/env python3
"""Writes the game's generated pictures (PNG) under assets/Resources/Textures/.

Run from the repository root: tools/make_textures.py. The pictures are committed; this script is
how they were made, so they can be remade or varied. Only the standard library is used.
"""
import math
import os
import random
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Textures")


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def ground():
    """Dry grass over packed earth, seamless, with a faint paving grid every tile."""
    size = 128
    rng = random.Random(7)
    noise = [[rng.random() for _ in range(size)] for _ in range(size)]

    def smooth(x, y, scale):
        # Value noise that wraps at the tile's edge.
        fx, fy = x / scale, y / scale
        x0, y0 = int(fx), int(fy)
        tx, ty = fx - x0, fy - y0
        cells = size // scale

        def n(i, j):
            return noise[(j % cells) * scale % size][(i % cells) * scale % size]

        a = n(x0, y0) * (1 - tx) + n(x0 + 1, y0) * tx
        b = n(x0, y0 + 1) * (1 - tx) + n(x0 + 1, y0 + 1) * tx
        return a * (1 - ty) + b * ty

    def pixel(x, y):
        v = 0.55 * smooth(x, y, 32) + 0.3 * smooth(x, y, 8) + 0.15 * noise[y][x]
        grass = (74 + 50 * v, 98 + 60 * v, 48 + 24 * v)
        edge = min(x % 64, 63 - x % 64, y % 64, 63 - y % 64)
        k = 0.82 if edge == 0 else 0.92 if edge == 1 else 1.0
        return [int(max(0, min(255, c * k))) for c in grass] + [255]

    write_png(os.path.join(OUT, "Ground.png"), size, size, pixel)


def stripes():
    """Hazard stripes for crates and barricades."""
    size = 64

    def pixel(x, y):
        on = ((x + y) // 8) % 2 == 0
        return [230, 180, 40, 255] if on else [40, 36, 32, 255]

    write_png(os.path.join(OUT, "Stripes.png"), size, size, pixel)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    ground()
    stripes()
