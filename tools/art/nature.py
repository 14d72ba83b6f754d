# Makes the maps' rocks and plants: boulders, a small rock, a dead tree, a pine, a bush and a tuft
# of grass to scatter; one static .glb and preview each, in Models/.
"""Run headless: blender -b --factory-startup --python tools/art/nature.py (scripts/art does).

Rocks and bushes are lumps: low balls whose corners are pushed in and out by a seeded generator
(the same every run), cut flat where they meet the ground and coloured face by face, light on top
and darker down the sides, so that their facets read under a single night light. Each model is
one node named after it, its pivot on the ground at the middle of its footprint.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def static(name, build, max_triangles=400, **preview):
    common.make_static_model(name, [(name, None, (0, 0, 0), build)],
                             max_triangles=max_triangles, **preview)


def lump(p, centre, radii, seed, colours, segments=8, rings=5, jitter=0.18):
    """A jittered ellipsoid of triangles, flattened at z = 0; colours = (top, side, underside)."""
    rng = random.Random(seed)
    cx, cy, cz = centre
    verts = [(cx, cy, cz - radii[2])]
    for r in range(1, rings):
        phi = math.pi * r / rings - math.pi / 2
        # Each ring is turned half a step against the last, so the facets interlock.
        for s in range(segments):
            t = 2 * math.pi * (s + 0.5 * (r % 2)) / segments
            k = 1.0 + rng.uniform(-jitter, jitter)
            verts.append((cx + math.cos(phi) * math.cos(t) * radii[0] * k,
                          cy + math.cos(phi) * math.sin(t) * radii[1] * k,
                          cz + math.sin(phi) * radii[2] * (1.0 + rng.uniform(-jitter, jitter) / 2)))
    verts.append((cx + rng.uniform(-0.1, 0.1) * radii[0], cy + rng.uniform(-0.1, 0.1) * radii[1],
                  cz + radii[2] * (1.0 - rng.uniform(0, jitter))))
    verts = [(x, y, max(z, 0.0)) for x, y, z in verts]
    top = len(verts) - 1
    faces = [(0, 1 + (s + 1) % segments, 1 + s) for s in range(segments)]
    for r in range(rings - 2):
        row, nxt = 1 + r * segments, 1 + (r + 1) * segments
        for s in range(segments):
            a, b = row + s, row + (s + 1) % segments
            c, d = nxt + (s + 1) % segments, nxt + s
            faces += [(a, b, c), (a, c, d)]
    last = 1 + (rings - 2) * segments
    faces += [(last + s, last + (s + 1) % segments, top) for s in range(segments)]
    names = []
    for face in faces:
        (ax, ay, az), (bx, by, bz), (qx, qy, qz) = (verts[i] for i in face)
        ux, uy, uz = bx - ax, by - ay, bz - az
        vx, vy, vz = qx - ax, qy - ay, qz - az
        nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
        length = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
        up = abs(nz) / length  # the winding is sorted out by the parts; only the slope matters
        mid_z = (az + bz + qz) / 3
        names.append(colours[0] if up > 0.72 and mid_z > cz else
                     colours[2] if mid_z < cz - radii[2] * 0.35 else colours[1])
    p.solid(verts, faces, names, None)


ROCK = ("rock_light", "rock", "rock_dark")


def rock1(p):
    """A rounded boulder about 1.6 m across with a smaller one leaning on it."""
    lump(p, (0, 0, 0.45), (0.85, 0.7, 0.75), 11, ROCK)
    lump(p, (0.7, -0.35, 0.2), (0.42, 0.38, 0.36), 12, ROCK, segments=7, rings=4)


def rock2(p):
    """A big flat-topped slab 2.4 m long, split, with a chunk broken off at its foot."""
    lump(p, (-0.3, 0.05, 0.12), (1.2, 0.85, 0.72), 21, ROCK, jitter=0.14)
    lump(p, (0.8, 0.1, 0.1), (0.65, 0.7, 0.6), 22, ROCK, segments=7)
    lump(p, (0.3, -0.85, 0.05), (0.3, 0.25, 0.2), 23, ROCK, segments=6, rings=4)


def rock_small(p):
    """A knee-high stone with two pebbles."""
    lump(p, (0, 0, 0.1), (0.3, 0.24, 0.28), 31, ROCK, segments=7, rings=4)
    lump(p, (0.34, -0.12, 0.02), (0.1, 0.09, 0.08), 32, ROCK, segments=5, rings=3)
    lump(p, (-0.26, -0.2, 0.02), (0.08, 0.07, 0.06), 33, ROCK, segments=5, rings=3)


def dead_tree(p):
    """A bare dead tree 3.5 m tall: a leaning trunk, three roots and forked grey branches."""
    p.tube((0, 0, 0), (0.12, 0.05, 1.8), 0.2, 0.12, "bark", None, segments=6)
    p.tube((0.12, 0.05, 1.75), (0.05, 0.1, 3.1), 0.12, 0.05, "bark", None, segments=6)
    for a in (20, 140, 260):
        t = math.radians(a)
        p.tube((0, 0, 0.18), (0.6 * math.cos(t), 0.6 * math.sin(t), 0.05), 0.11, 0.04, "bark",
               None, segments=5)
    branches = (((0.1, 0.05, 1.5), (-0.75, -0.2, 2.3), 0.07),
                ((0.12, 0.06, 1.9), (0.85, 0.2, 2.6), 0.065),
                ((0.08, 0.08, 2.5), (-0.4, 0.55, 3.2), 0.05),
                ((0.06, 0.1, 2.7), (0.5, -0.45, 3.35), 0.045))
    for base, tip, r in branches:
        p.tube(base, tip, r, r * 0.35, "bark", None, segments=5)
        # A twig forks from each branch's far end.
        bx, by, bz = tip
        fork = (bx + 0.25 * (1 if bx > 0 else -1), by + 0.2, bz + 0.35)
        p.tube((bx * 0.85, by * 0.85, bz - 0.1), fork, r * 0.4, 0.01, "ash", None, segments=4)
    p.box((0.13, -0.15, 1.1), (0.12, 0.06, 0.3), "ash", None, turn=20)


def pine_tree(p):
    """A tall pine, 4.6 m: four tiers standing apart, each a dark hanging skirt under a cone, on
    a short trunk, so that the tree reads as stacked rings from above."""
    p.tube((0, 0, 0), (0, 0, 1.2), 0.16, 0.12, "bark", None, segments=6)
    tiers = ((0.8, 1.45, 1.0), (1.75, 1.15, 0.9), (2.6, 0.85, 0.85), (3.35, 0.55, 0.75))
    for z, radius, height in tiers:
        p.tube((0, 0, z), (0, 0, z + 0.22), radius * 0.6, radius, "leaf_dark", None, segments=8)
        p.cone((0, 0, z + 0.22), (0, 0, z + 0.22 + height), radius, "pine", None, segments=8)
    p.cone((0, 0, 4.0), (0, 0, 4.6), 0.22, "pine", None, segments=6)


def bush(p):
    """A round shrub about 1.3 m across of four leafy lumps."""
    leaves = ("leaf", "leaf", "leaf_dark")
    lump(p, (0, 0, 0.35), (0.55, 0.5, 0.45), 41, leaves, segments=7, rings=4, jitter=0.2)
    lump(p, (0.45, 0.15, 0.25), (0.38, 0.35, 0.33), 42, leaves, segments=6, rings=4, jitter=0.2)
    lump(p, (-0.42, 0.12, 0.22), (0.36, 0.34, 0.3), 43, ("grass", "leaf", "leaf_dark"),
         segments=6, rings=4, jitter=0.2)
    lump(p, (0.05, -0.38, 0.18), (0.3, 0.28, 0.26), 44, leaves, segments=6, rings=4, jitter=0.2)


def grass_tuft(p):
    """Five blades leaning out from one spot: twenty triangles to scatter by the hundred."""
    blades = ((0, 0, 0.34, "grass"), (100, 0.3, 0.26, "grass_dry"), (170, 0.35, 0.3, "grass"),
              (250, 0.3, 0.22, "grass_dark"), (320, 0.35, 0.28, "grass_dry"))
    for angle, lean, height, colour in blades:
        t = math.radians(angle)
        base = (0.04 * math.cos(t), 0.04 * math.sin(t), 0.0)
        tip = (base[0] + lean * height * math.cos(t), base[1] + lean * height * math.sin(t),
               height)
        p.cone(base, tip, 0.03, colour, None, segments=3)


def main():
    static("Rock1", rock1, distance=5.0, azimuth=30, target_z=0.5)
    static("Rock2", rock2, distance=6.0, azimuth=30, target_z=0.5)
    static("RockSmall", rock_small, distance=2.2, azimuth=30, target_z=0.15)
    static("DeadTree", dead_tree, distance=9.0, azimuth=30, target_z=1.6)
    static("PineTree", pine_tree, distance=11.0, azimuth=30, target_z=2.2)
    static("Bush", bush, distance=4.2, azimuth=30, target_z=0.4)
    static("GrassTuft", grass_tuft, distance=1.5, azimuth=30, target_z=0.12)


main()
