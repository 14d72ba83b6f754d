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


def tiling_noise(size, cells, rng):
    """Smooth value noise over a size x size tile with `cells` lattice cells a side, wrapping at
    the edges (so the picture tiles); a list of rows of values in 0..1."""
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = size / cells
    out = []
    for y in range(size):
        fy = y / step
        j0 = int(fy)
        ty = fy - j0
        ty = ty * ty * (3 - 2 * ty)
        row_a, row_b = lattice[j0 % cells], lattice[(j0 + 1) % cells]
        row = []
        for x in range(size):
            fx = x / step
            i0 = int(fx)
            tx = fx - i0
            tx = tx * tx * (3 - 2 * tx)
            i1 = (i0 + 1) % cells
            i0 %= cells
            a = row_a[i0] + (row_a[i1] - row_a[i0]) * tx
            b = row_b[i0] + (row_b[i1] - row_b[i0]) * tx
            row.append(a + (b - a) * ty)
        out.append(row)
    return out


def ground_dirt():
    """Packed earth with patches of dry grass, a worn footpath across it, the two ruts of a
    vehicle's tyres along it and small stones; 256 x 256, seamless, muted so that figures stand
    out on it by day and under the moon. Written as GroundDirt.png."""
    size = 256
    rng = random.Random(11)
    broad = tiling_noise(size, 4, rng)
    middle = tiling_noise(size, 16, rng)
    fine = tiling_noise(size, 64, rng)
    patches = tiling_noise(size, 8, rng)
    grain = [[rng.random() for _ in range(size)] for _ in range(size)]
    # Grass blades: short streaks, each a few pixels tall, from a seeded scatter.
    blades = [[0.0] * size for _ in range(size)]
    for _ in range(9000):
        x, y, length = rng.randrange(size), rng.randrange(size), rng.randint(2, 5)
        lean = rng.choice((-1, 0, 0, 1))
        shade = rng.uniform(0.4, 1.0)
        for k in range(length):
            blades[(y - k) % size][(x + (lean * k) // 3) % size] = shade

    def wrap(d):
        return (d + size / 2) % size - size / 2

    def track_distance(x, y):
        # The ruts run down the tile along a gentle curve that closes over one tile's height.
        centre = 150 + 18 * math.sin(2 * math.pi * y / size)
        d = abs(wrap(x - centre))
        return min(abs(d - 13), abs(d + 13))

    def path_distance(x, y):
        centre = 70 + 22 * math.sin(2 * math.pi * x / size + 1.0) + 6 * math.sin(
            6 * math.pi * x / size)
        return abs(wrap(y - centre))

    stones = []
    for _ in range(45):
        stones.append((rng.uniform(0, size), rng.uniform(0, size), rng.uniform(0.8, 2.2),
                       rng.uniform(0.8, 1.0)))
    stone_at = {}
    for sx, sy, r, tint in stones:
        for dy in range(-4, 5):
            for dx in range(-4, 5):
                px, py = int(sx + dx) % size, int(sy + dy) % size
                ddx, ddy = wrap(px + 0.5 - sx), wrap(py + 0.5 - sy)
                if ddx * ddx + ddy * ddy <= r * r:
                    # Lit from the top-left: the stone's lower right is darker.
                    stone_at[(px, py)] = tint * (1.08 - 0.25 * (ddx + ddy) / (2 * r))
                elif (ddx - 1) ** 2 + (ddy - 1) ** 2 <= r * r and (px, py) not in stone_at:
                    stone_at[(px, py)] = -1.0  # its shadow on the ground

    def pixel(x, y):
        v = 0.5 * broad[y][x] + 0.3 * middle[y][x] + 0.2 * fine[y][x]
        earth = [96 + 34 * v, 80 + 28 * v, 60 + 20 * v]
        # Dry grass where the patch noise is high, thinning to tufts at the patches' edges.
        g = (patches[y][x] - 0.5) * 5 + (middle[y][x] - 0.5) * 1.5
        cover = max(0.0, min(1.0, g))
        if blades[y][x] and g > -0.6:
            cover = max(cover, 0.7 * blades[y][x])
        grass_v = 0.6 + 0.4 * fine[y][x]
        grass = [(112 + 22 * blades[y][x]) * grass_v, (106 + 14 * blades[y][x]) * grass_v,
                 70 * grass_v]
        c = [e * (1 - cover) + gr * cover for e, gr in zip(earth, grass)]
        # The footpath: bare, lighter, smoother earth, its edges ragged with the fine noise; it
        # too fades out in places, where the ruts are plain.
        path = path_distance(x, y) - 5 - 3 * fine[y][x]
        if path < 0:
            k = min(1.0, -path / 2.5) * max(0.15, min(0.8, (0.75 - broad[y][x]) * 2.5))
            worn = [122 + 10 * v, 104 + 8 * v, 80 + 6 * v]
            c = [a * (1 - k) + b * k for a, b in zip(c, worn)]
        # The ruts: pressed darker, the tread leaving faint bars across them; they fade out
        # where the ground is harder, so that the tiling does not draw lines across the map.
        rut = track_distance(x, y) - 4.0
        fade = max(0.0, min(1.0, (broad[y][x] - 0.3) * 2.5)) * 0.8
        if rut < 0 and fade > 0:
            tread = 0.93 if (y // 3) % 2 == 0 else 1.0
            k = min(1.0, -rut / 2.0) * fade
            pressed = [(82 + 16 * v) * tread, (68 + 12 * v) * tread, (52 + 8 * v) * tread]
            c = [a * (1 - k) + b * k for a, b in zip(c, pressed)]
        elif rut < 1.5:
            c = [a * (1 + 0.05 * fade) for a in c]  # the ridge of earth pushed up beside it
        stone = stone_at.get((x, y))
        if stone is not None:
            if stone < 0:
                c = [a * 0.72 for a in c]
            else:
                c = [118 * stone, 114 * stone, 106 * stone]
        k = 0.94 + 0.12 * grain[y][x]
        return [int(max(0, min(255, a * k))) for a in c] + [255]

    write_png(os.path.join(OUT, "GroundDirt.png"), size, size, pixel)


def yard():
    """The outpost's cleared yard, where the day's buildings go: raked sandy earth a shade lighter
    than the wasteland, one 1 m cell a tile, its edges a faint worn line so the cells read without
    looking like a placeholder. 64 x 64, seamless."""
    size = 64
    rng = random.Random(11)
    fine = tiling_noise(size, 8, rng)
    coarse = tiling_noise(size, 2, rng)
    grit = [[rng.random() for _ in range(size)] for _ in range(size)]

    def pixel(x, y):
        v = 0.5 * coarse[y][x] + 0.35 * fine[y][x] + 0.15 * grit[y][x]
        earth = (150 + 34 * v, 124 + 30 * v, 92 + 24 * v)
        # A few raked furrows across the cell, and a pebble here and there.
        furrow = 0.96 if (y + int(3 * fine[y][x])) % 11 == 0 else 1.0
        pebble = 0.8 if grit[y][x] > 0.985 else 1.0
        edge = min(x, size - 1 - x, y, size - 1 - y)
        line = 0.86 if edge == 0 else 0.95 if edge == 1 else 1.0
        k = furrow * pebble * line
        return [int(max(0, min(255, c * k))) for c in earth] + [255]

    write_png(os.path.join(OUT, "Yard.png"), size, size, pixel)


def stripes():
    """Hazard stripes for crates and barricades."""
    size = 64

    def pixel(x, y):
        on = ((x + y) // 8) % 2 == 0
        return [230, 180, 40, 255] if on else [40, 36, 32, 255]

    write_png(os.path.join(OUT, "Stripes.png"), size, size, pixel)


# The user interface's icons: drawn as shapes on a 128-pixel square, each pixel sampled 4 x 4
# times so that edges are smooth at any size the canvas scales them to.
ICON = 128
SUPERSAMPLE = 4


def draw_icon(name, layers):
    """Writes Textures/NAME.png from (inside(x, y) -> bool, (r, g, b, a)) layers, later ones on
    top, x and y in pixels from the top-left."""
    n = SUPERSAMPLE

    def pixel(px, py):
        acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
        for sy in range(n):
            for sx in range(n):
                x, y = px + (sx + 0.5) / n, py + (sy + 0.5) / n
                r = g = b = a = 0.0
                for inside, (cr, cg, cb, ca) in layers:
                    if inside(x, y):
                        ca /= 255.0
                        r = cr * ca + r * (1 - ca)
                        g = cg * ca + g * (1 - ca)
                        b = cb * ca + b * (1 - ca)
                        a = ca + a * (1 - ca)
                acc[0] += r
                acc[1] += g
                acc[2] += b
                acc[3] += a
        count = n * n
        alpha = acc[3] / count
        if alpha <= 0:
            return [0, 0, 0, 0]
        return [int(round(min(255, c / count / alpha))) for c in acc[:3]] + [int(round(alpha * 255))]

    write_png(os.path.join(OUT, name + ".png"), ICON, ICON, pixel)


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def box(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        # Rounded corners: outside the quarter circles at each corner is outside.
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-9
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def star(cx, cy, outer, inner, spikes, turn=0.0):
    points = []
    for k in range(2 * spikes):
        a = turn + math.pi * k / spikes
        r = outer if k % 2 == 0 else inner
        points.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return polygon(points)


WHITE = (255, 255, 255, 255)
BRASS = (222, 178, 72, 255)
BRASS_DARK = (160, 118, 40, 255)


def ring_icon():
    """The selection marker of an ammunition or grenade button: a white ring (tinted in the
    scene) with a soft halo outside it."""
    draw_icon("Ring", [(ring(64, 64, 63.5, 55), (255, 255, 255, 90)),
                       (ring(64, 64, 60, 51), WHITE)])


def grenade_shape():
    """A grenade's outline in white and greys, for tinting: the body with its grooves, the cap,
    the lever down its side and the pin's ring."""
    body = ellipse(62, 78, 34, 40)
    groove = (200, 200, 200, 255)
    layers = [(ring(40, 26, 13, 8), WHITE),                      # the pin's ring
              (box(50, 22, 76, 40, 3), WHITE),                   # the cap
              (polygon([(74, 26), (86, 30), (94, 82), (86, 84), (78, 40)]), WHITE),  # lever
              (body, WHITE)]
    for gx in (50, 74):
        layers.append((both(body, box(gx - 2, 38, gx + 2, 118)), groove))
    for gy in (64, 92):
        layers.append((both(body, box(20, gy - 2, 104, gy + 2)), groove))
    draw_icon("GrenadeShape", layers)


def grenade_button():
    """The grenade button's face, its colours painted in (the game tints the whole button grey
    when the chosen kind has run out): a dark olive disc with a light rim."""
    draw_icon("GrenadeButton", [(disc(64, 64, 63), (150, 170, 95, 255)),
                                (disc(64, 64, 57), (30, 38, 26, 235))])


def shells_icon():
    """Shotgun shells: three red cases on brass heads."""
    layers = []
    for cx in (34, 64, 94):
        layers.append((box(cx - 12, 20, cx + 12, 92, 6), (205, 45, 35, 255)))
        layers.append((box(cx - 12, 20, cx + 12, 30, 4), (235, 90, 75, 255)))
        layers.append((box(cx - 14, 88, cx + 14, 108, 2), BRASS))
        layers.append((box(cx - 14, 104, cx + 14, 110, 1), BRASS_DARK))
    draw_icon("IconShells", layers)


def explosive_icon():
    """An explosive round: a burst behind a brass case with an orange head."""
    draw_icon("IconExplosive", [
        (star(64, 40, 40, 18, 8), (255, 200, 60, 255)),
        (star(64, 40, 26, 12, 8, 0.2), (255, 110, 30, 255)),
        (box(48, 58, 80, 112, 3), BRASS),
        (box(48, 104, 80, 112, 1), BRASS_DARK),
        (both(ellipse(64, 58, 16, 34), box(48, 24, 80, 60)), (240, 90, 30, 255)),
        (box(48, 54, 80, 62, 1), (60, 60, 60, 255))])


def rifle_icon():
    """Rifle rounds: two long bottlenecked brass cases with copper points."""
    layers = []
    for cx in (46, 82):
        layers.append((both(ellipse(cx, 40, 8, 30), box(cx - 8, 8, cx + 8, 40)), (200, 110, 60, 255)))
        layers.append((polygon([(cx - 8, 38), (cx + 8, 38), (cx + 12, 52), (cx - 12, 52)]), BRASS))
        layers.append((box(cx - 12, 50, cx + 12, 116, 2), BRASS))
        layers.append((box(cx - 12, 110, cx + 12, 118, 1), BRASS_DARK))
    draw_icon("IconRifle", layers)


def crosshair_icon():
    """The shoot button's sight: a white ring, four ticks and a dot."""
    draw_icon("Crosshair", [(ring(64, 64, 42, 34), WHITE),
                            (box(60, 6, 68, 40, 2), WHITE), (box(60, 88, 68, 122, 2), WHITE),
                            (box(6, 60, 40, 68, 2), WHITE), (box(88, 60, 122, 68, 2), WHITE),
                            (disc(64, 64, 7), WHITE)])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    ground()
    ground_dirt()
    yard()
    stripes()
    ring_icon()
    grenade_shape()
    grenade_button()
    shells_icon()
    explosive_icon()
    rifle_icon()
    crosshair_icon()
