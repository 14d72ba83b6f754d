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


def ground_octaves(size, rng):
    """The three scales of noise every ground is shaded with: broad patches, middle mottling
    and fine grain (drawn from `rng` in that order)."""
    return tiling_noise(size, 4, rng), tiling_noise(size, 16, rng), tiling_noise(size, 64, rng)


def ground_dirt():
    """Packed earth with patches of dry grass, a worn footpath across it, the two ruts of a
    vehicle's tyres along it and small stones; 256 x 256, seamless, muted so that figures stand
    out on it by day and under the moon. Written as GroundDirt.png."""
    size = 256
    rng = random.Random(11)
    broad, middle, fine = ground_octaves(size, rng)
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


def scatter_stones(size, count, rng, radius=(0.6, 1.6)):
    """A seeded scatter of small round stones on a size x size tile, wrapping at the edges: a map
    from pixel to its shade (above 0, lit from the top left) or -1 for the stone's shadow."""
    def wrap(d):
        return (d + size / 2) % size - size / 2

    out = {}
    for _ in range(count):
        sx, sy = rng.uniform(0, size), rng.uniform(0, size)
        r, tint = rng.uniform(*radius), rng.uniform(0.75, 1.1)
        reach = int(r) + 2
        for dy in range(-reach, reach + 1):
            for dx in range(-reach, reach + 1):
                px, py = int(sx + dx) % size, int(sy + dy) % size
                ddx, ddy = wrap(px + 0.5 - sx), wrap(py + 0.5 - sy)
                if ddx * ddx + ddy * ddy <= r * r:
                    out[(px, py)] = tint * (1.08 - 0.25 * (ddx + ddy) / (2 * r))
                elif (ddx - 0.8) ** 2 + (ddy - 0.8) ** 2 <= r * r and (px, py) not in out:
                    out[(px, py)] = -1.0
    return out


def clamp_pixel(c, k=1.0):
    return [int(max(0, min(255, a * k))) for a in c] + [255]


def ground_soil():
    """The farm's ploughed field: warm red-brown soil in furrows across the tile, straw stubble
    left in the ridges, darker damp patches; 256 x 256, seamless. Written as GroundSoil.png."""
    size = 256
    rng = random.Random(23)
    broad, middle, fine = ground_octaves(size, rng)
    grain = [[rng.random() for _ in range(size)] for _ in range(size)]
    stubble = [[0.0] * size for _ in range(size)]
    for _ in range(2600):
        x, y = rng.randrange(size), rng.randrange(size)
        for k in range(rng.randint(2, 4)):
            stubble[(y - k) % size][(x + k // 2) % size] = rng.uniform(0.6, 1.0)

    def pixel(x, y):
        v = 0.5 * broad[y][x] + 0.3 * middle[y][x] + 0.2 * fine[y][x]
        # Eight furrows a tile, wavering a little: a soft ridge lit on its upper side.
        phase = (y + 3 * math.sin(2 * math.pi * x / size * 2) + 3 * middle[y][x]) / 32.0
        f = phase - math.floor(phase)
        ridge = 1.06 - 0.16 * abs(f - 0.4) * 2 if f < 0.75 else 0.92
        soil = [118 + 30 * v, 74 + 20 * v, 50 + 14 * v]
        c = [a * ridge for a in soil]
        damp = max(0.0, min(1.0, (0.42 - broad[y][x]) * 4))
        c = [a * (1 - 0.12 * damp) for a in c]
        if stubble[y][x] and f < 0.55:
            k = 0.75 * stubble[y][x]
            c = [a * (1 - k) + b * k for a, b in zip(c, (190, 160, 96))]
        return clamp_pixel(c, 0.94 + 0.12 * grain[y][x])

    write_png(os.path.join(OUT, "GroundSoil.png"), size, size, pixel)


def ground_asphalt():
    """The station's forecourt and road: worn dark asphalt with grit, patched squares, oil
    stains and thin cracks; 256 x 256, seamless. Written as GroundAsphalt.png."""
    size = 256
    rng = random.Random(31)
    broad, middle, fine = ground_octaves(size, rng)
    grit = [[rng.random() for _ in range(size)] for _ in range(size)]
    patches = [(rng.uniform(0, size), rng.uniform(0, size), rng.uniform(50, 96),
                rng.uniform(40, 80)) for _ in range(2)]
    stains = [(rng.uniform(0, size), rng.uniform(0, size), rng.uniform(6, 14)) for _ in range(5)]
    # Cracks: random walks of a few dozen steps.
    crack = set()
    for _ in range(7):
        x, y = rng.uniform(0, size), rng.uniform(0, size)
        a = rng.uniform(0, 2 * math.pi)
        for _ in range(rng.randint(30, 70)):
            a += rng.uniform(-0.6, 0.6)
            x, y = x + math.cos(a), y + math.sin(a)
            crack.add((int(x) % size, int(y) % size))

    def wrap(d):
        return (d + size / 2) % size - size / 2

    def pixel(x, y):
        v = 0.5 * broad[y][x] + 0.3 * middle[y][x] + 0.2 * fine[y][x]
        c = [62 + 22 * v, 62 + 22 * v, 66 + 22 * v]
        for px, py, w, h in patches:
            if abs(wrap(x - px)) < w / 2 and abs(wrap(y - py)) < h / 2:
                c = [a * 0.9 for a in c]
        for sx, sy, r in stains:
            d = math.hypot(wrap(x - sx), wrap(y - sy)) / (r * (0.8 + 0.4 * fine[y][x]))
            if d < 1:
                c = [a * (0.7 + 0.3 * d) for a in c]
        if (x, y) in crack:
            c = [a * 0.55 for a in c]
        g = grit[y][x]
        k = 1.25 if g > 0.97 else 0.8 if g < 0.03 else 0.95 + 0.1 * g
        return clamp_pixel(c, k)

    write_png(os.path.join(OUT, "GroundAsphalt.png"), size, size, pixel)


def ground_snow():
    """The pass: drifted snow in soft blue shadows, sheets of ice showing through, scattered
    dark stones and a trail of trodden footprints; 256 x 256, seamless. Written as
    GroundSnow.png."""
    size = 256
    rng = random.Random(41)
    broad, middle, fine = ground_octaves(size, rng)
    ice = tiling_noise(size, 8, rng)
    grain = [[rng.random() for _ in range(size)] for _ in range(size)]
    stones = scatter_stones(size, 30, rng, (0.8, 2.0))
    steps = []
    for i in range(16):
        t = i / 16
        steps.append(((40 + 20 * math.sin(2 * math.pi * t) + (6 if i % 2 else -6)) % size,
                      t * size))

    def wrap(d):
        return (d + size / 2) % size - size / 2

    def pixel(x, y):
        v = 0.5 * broad[y][x] + 0.3 * middle[y][x] + 0.2 * fine[y][x]
        # Drifts: the slope of the broad noise shades the snow blue on one side.
        slope = broad[y][x] - broad[(y + 3) % size][(x + 3) % size]
        shade = max(-1.0, min(1.0, slope * 10))
        c = [214 + 24 * v + 14 * shade, 224 + 20 * v + 10 * shade, 240 + 12 * v + 4 * shade]
        frozen = (ice[y][x] - 0.68) * 5
        if frozen > 0:
            k = min(1.0, frozen) * 0.45
            c = [a * (1 - k) + b * k for a, b in zip(c, (150 + 30 * fine[y][x], 192, 220))]
        for sx, sy in steps:
            if (wrap(x - sx) / 2.5) ** 2 + (wrap(y - sy) / 4) ** 2 < 1:
                c = [a * (0.9 + 0.05 * fine[y][x]) for a in c]
        stone = stones.get((x, y))
        if stone is not None:
            c = [a * 0.8 for a in c] if stone < 0 else [80 * stone, 80 * stone, 86 * stone]
        return clamp_pixel(c, 0.97 + 0.05 * grain[y][x])

    write_png(os.path.join(OUT, "GroundSnow.png"), size, size, pixel)


def ground_gravel():
    """The rail yard: grey-brown gravel of packed small stones, oily dark patches and tufts of
    weed; 256 x 256, seamless. Written as GroundGravel.png."""
    size = 256
    rng = random.Random(53)
    broad, middle, fine = ground_octaves(size, rng)
    stones = scatter_stones(size, 2200, rng, (0.6, 1.5))
    weeds = tiling_noise(size, 8, rng)
    grain = [[rng.random() for _ in range(size)] for _ in range(size)]

    def pixel(x, y):
        # Even at a distance: the broad noise only tints, the stones make the texture.
        v = 0.2 * broad[y][x] + 0.35 * middle[y][x] + 0.45 * fine[y][x]
        c = [100 + 16 * v, 92 + 14 * v, 84 + 12 * v]
        stone = stones.get((x, y))
        if stone is not None:
            tone = 0.9 + 0.3 * ((x * 7 + y * 13) % 5) / 5
            c = [a * 0.72 for a in c] if stone < 0 else [
                (112 * tone) * stone, (106 * tone) * stone, (98 * tone) * stone]
        oil = max(0.0, min(1.0, (0.35 - broad[y][x]) * 5))
        c = [a * (1 - 0.08 * oil) for a in c]
        w = (weeds[y][x] - 0.72) * 8 + (fine[y][x] - 0.5) * 2
        if w > 0 and grain[y][x] > 0.45:
            k = min(1.0, w) * 0.8
            c = [a * (1 - k) + b * k for a, b in zip(c, (84, 102, 56))]
        return clamp_pixel(c, 0.94 + 0.12 * grain[y][x])

    write_png(os.path.join(OUT, "GroundGravel.png"), size, size, pixel)


# The building yards: eight by eight 1 m cells a picture, so that a cell's neighbours differ and
# the picture's repeats lie far apart: the grid does not read as one tile stamped over and over.
YARD_CELLS = 8
YARD_CELL = 64
# How many times the area of the first, four-cell pictures a yard covers: marks scattered over
# a yard keep their density.
YARD_AREA = (YARD_CELLS // 4) ** 2


def yard_surface(name, seed, base, spread, seam, tracks, path, marks):
    """A map's building yard, seamless, YARD_CELLS by YARD_CELLS 1 m cells of YARD_CELL pixels: the surface `base`
    (r, g, b) varied by `spread` and a little from cell to cell; a soft joint at each cell's edge
    of depth `seam`, worn away in places but kept at the corners, so the grid reads by day
    without a hard checker; the two ruts of a vehicle's tyres across it coloured `tracks`, a
    trodden path lightened by `path`, and the surface's own `marks` (a function of the picture's
    noise and generator returning pixel -> (r, g, b) blend, weight))."""
    size = YARD_CELLS * YARD_CELL
    rng = random.Random(seed)
    broad, middle, fine = ground_octaves(size, rng)
    wear = tiling_noise(size, 8, rng)
    grain = [[rng.random() for _ in range(size)] for _ in range(size)]
    tone = [[rng.uniform(-0.045, 0.045) for _ in range(YARD_CELLS)] for _ in range(YARD_CELLS)]
    extra = marks(size, rng, (broad, middle, fine)) if marks else {}
    # Where the ruts and the path cross this yard's picture.
    rut_at, rut_turn = rng.uniform(0, size), rng.uniform(0, 2 * math.pi)
    path_at, path_turn = rng.uniform(0, size), rng.uniform(0, 2 * math.pi)

    def wrap(d):
        return (d + size / 2) % size - size / 2

    def joint(x, y):
        # Distance to the nearest cell edge across and along, in pixels from the joint's middle.
        dx = min(x % YARD_CELL, YARD_CELL - x % YARD_CELL) - 0.5
        dy = min(y % YARD_CELL, YARD_CELL - y % YARD_CELL) - 0.5
        line = 0.0
        for d, along in ((dx, y), (dy, x)):
            if d < 2.5:
                worn = 0.45 + 0.55 * max(0.0, min(1.0, (wear[y][x] - 0.25) * 2.2))
                line = max(line, math.exp(-d * d / 1.2) * worn)
        if dx < 5 and dy < 5:
            line = max(line, 0.9 * math.exp(-min(dx, dy) ** 2 / 1.2))  # the corner's peg
        return 1 - seam * line

    def rut(x, y):
        # Two wheel ruts 1.6 m apart on a curve across the picture, closing over its width.
        centre = rut_at + YARD_CELLS * (5 * math.sin(2 * math.pi * x / size + rut_turn) + 2 * math.sin(
            4 * math.pi * x / size))
        d = abs(wrap(y - centre))
        return min(abs(d - 50), abs(d + 50)) - 6 - 2 * fine[y][x]

    def trodden(x, y):
        centre = path_at + YARD_CELLS * 7.5 * math.sin(2 * math.pi * y / size + path_turn)
        return abs(wrap(x - centre)) - 14 - 8 * middle[y][x]

    def pixel(x, y):
        v = 0.45 * broad[y][x] + 0.35 * middle[y][x] + 0.2 * fine[y][x]
        t = 1 + tone[y // YARD_CELL][x // YARD_CELL]
        c = [(b + s * v) * t for b, s in zip(base, spread)]
        p = trodden(x, y)
        if p < 0:
            k = min(1.0, -p / 6) * max(0.2, min(1.0, (wear[y][x] - 0.2) * 2))
            c = [a * (1 + path * k) for a in c]
        r = rut(x, y)
        # The ruts come and go along their way (a vehicle turned off or the ground was hard),
        # so that the pictures' repeats do not draw bands across the yard.
        along = 0.5 + 0.5 * math.cos(2 * math.pi * (x - rut_at) / size)
        fade = max(0.0, min(1.0, (broad[y][x] - 0.3) * 2.5)) * max(0.0, along * 1.6 - 0.6)
        if r < 0 and fade > 0:
            k = min(1.0, -r / 2.5) * fade * 0.5
            tread = 0.94 if (x // 3) % 2 == 0 else 1.0
            c = [(a * (1 - k) + b * k) * (tread if k > 0.3 else 1) for a, b in zip(c, tracks)]
        elif r < 2 and fade > 0:
            c = [a * (1 + 0.05 * fade) for a in c]  # earth or slush pushed up beside it
        mark = extra.get((x, y))
        if mark is not None:
            colour, k = mark
            c = [a * (1 - k) + b * k for a, b in zip(c, colour)]
        return clamp_pixel(c, joint(x, y) * (0.95 + 0.1 * grain[y][x]))

    write_png(os.path.join(OUT, name + ".png"), size, size, pixel)


def stone_marks(count, radius, colour):
    """Small stones of `colour` lit from the top left, with their shadows."""
    def marks(size, rng, octaves):
        out = {}
        for at, shade in scatter_stones(size, count * YARD_AREA, rng, radius).items():
            out[at] = ((0, 0, 0), 0.28) if shade < 0 else (tuple(c * shade for c in colour), 1.0)
        return out
    return marks


def straw_marks(size, rng, octaves):
    """Stalks of straw trodden into the farmyard, and pebbles."""
    out = stone_marks(25, (0.7, 1.5), (126, 118, 104))(size, rng, octaves)
    for _ in range(700 * YARD_AREA):
        x, y = rng.uniform(0, size), rng.uniform(0, size)
        a, length = rng.uniform(0, math.pi), rng.randint(3, 7)
        colour = (196 + rng.uniform(-20, 20), 166 + rng.uniform(-20, 20), 96)
        for k in range(length):
            out[(int(x + k * math.cos(a)) % size, int(y + k * math.sin(a)) % size)] = (colour, 0.8)
    return out


def concrete_marks(size, rng, octaves):
    """Hairline cracks wandering across the slabs, and dark oil stains."""
    out = {}
    fine = octaves[2]
    for _ in range(6 * YARD_AREA):
        sx, sy, r = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(6, 13)
        for dy in range(-16, 17):
            for dx in range(-16, 17):
                px, py = int(sx + dx) % size, int(sy + dy) % size
                d = math.hypot(dx, dy) / (r * (0.8 + 0.4 * fine[py][px]))
                if d < 1:
                    out[(px, py)] = ((60, 58, 56), 0.45 * (1 - d * d))
    for _ in range(9 * YARD_AREA):
        x, y, a = rng.uniform(0, size), rng.uniform(0, size), rng.uniform(0, 2 * math.pi)
        for _ in range(rng.randint(20, 50)):
            a += rng.uniform(-0.5, 0.5)
            x, y = x + math.cos(a), y + math.sin(a)
            out[(int(x) % size, int(y) % size)] = ((70, 68, 66), 0.6)
    return out


def snow_marks(size, rng, octaves):
    """A trail of boot prints pressed blue into the packed snow, and a few dark stones."""
    out = stone_marks(12, (0.8, 1.8), (84, 84, 92))(size, rng, octaves)
    prints = 6 * YARD_CELLS
    for i in range(prints):
        t = i / prints
        cx = (size * 0.78 + 24 * math.sin(2 * math.pi * t) + (7 if i % 2 else -7)) % size
        cy = t * size
        for dy in range(-6, 7):
            for dx in range(-4, 5):
                if (dx / 3.2) ** 2 + (dy / 5.5) ** 2 < 1:
                    out[(int(cx + dx) % size, int(cy + dy) % size)] = ((168, 184, 212), 0.55)
    return out


def map_yards():
    """The building yards: the outpost's raked earth, the farm's trodden farmyard, the station's
    concrete slabs, the pass's packed snow and the rail yard's fine grey grit."""
    yard_surface("Yard", 11, (150, 124, 92), (36, 30, 24), 0.2, (116, 94, 70), 0.09,
                 stone_marks(40, (0.6, 1.5), (132, 124, 110)))
    yard_surface("YardFarm", 12, (138, 110, 80), (34, 28, 22), 0.18, (104, 82, 60), 0.08,
                 straw_marks)
    yard_surface("YardConcrete", 61, (150, 148, 142), (36, 34, 30), 0.3, (92, 90, 88), 0.06,
                 concrete_marks)
    yard_surface("YardSnow", 62, (204, 214, 232), (30, 26, 18), 0.14, (164, 178, 204), -0.05,
                 snow_marks)
    yard_surface("YardGravel", 63, (128, 122, 112), (34, 30, 26), 0.22, (100, 94, 86), 0.07,
                 stone_marks(900, (0.5, 1.2), (140, 132, 120)))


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


def pistol_icon():
    """The pistol, the kind that never runs out: a dark slide and grip, seen from the side,
    muzzle to the left, with a brass round in front of it."""
    gun = (70, 78, 90, 255)
    gun_light = (120, 130, 145, 255)
    draw_icon("IconPistol", [
        (box(18, 34, 104, 58, 4), gun),                                       # the slide
        (box(22, 38, 100, 44, 2), gun_light),                                 # its top edge
        (polygon([(72, 54), (104, 54), (100, 112), (78, 112), (70, 66)]), gun),  # the grip
        (ring(64, 70, 13, 7), gun),                                           # the trigger guard
        (box(84, 64, 96, 104, 3), gun_light),                                 # the grip's panel
        (box(14, 84, 40, 96, 3), BRASS),                                      # a round
        (box(8, 85, 16, 95, 4), (200, 110, 60, 255))])                        # its point


def crosshair_icon():
    """The shoot button's sight: a white ring, four ticks and a dot."""
    draw_icon("Crosshair", [(ring(64, 64, 42, 34), WHITE),
                            (box(60, 6, 68, 40, 2), WHITE), (box(60, 88, 68, 122, 2), WHITE),
                            (box(6, 60, 40, 68, 2), WHITE), (box(88, 60, 122, 68, 2), WHITE),
                            (disc(64, 64, 7), WHITE)])


def threat_arrow():
    """The pointer at the screen's edge towards a zombie out of sight: a white dart pointing
    right (tinted and turned in the scene) on a dark rim that keeps it clear over bright ground."""
    draw_icon("ThreatArrow", [(polygon([(126, 64), (30, 10), (54, 64), (30, 118)]), (0, 0, 0, 170)),
                              (polygon([(116, 64), (38, 20), (58, 64), (38, 108)]), WHITE)])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    ground()
    ground_dirt()
    ground_soil()
    ground_asphalt()
    ground_snow()
    ground_gravel()
    map_yards()
    stripes()
    ring_icon()
    grenade_shape()
    grenade_button()
    shells_icon()
    explosive_icon()
    rifle_icon()
    pistol_icon()
    crosshair_icon()
    threat_arrow()
