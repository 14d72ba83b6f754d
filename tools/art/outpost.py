# Makes the outpost's pieces and the props of its five maps (clearing, town street, farm, quarry,
# military camp): one static .glb and preview each, in Models/.
"""Run headless: blender -b --factory-startup --python tools/art/outpost.py (scripts/art does).

Every model is built in an empty file facing -Y (+z in the game), standing on z = 0, in metres.
Props are many on a map, so each keeps to a few hundred triangles; each has one accent colour
(a tarp, a lamp, a reflector, a warning light) that still reads under the night light.
Nodes: each model's root node carries its name and turns about the middle of its footprint; the
watch tower has a "Platform" node on its floor (where a lookout stands) and the lamp post a
"Bulb" node in its lamp (where the game puts its light).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def static(name, build, max_triangles=400, **preview):
    """A model of one node, named after the model, its pivot on the ground at the origin."""
    common.make_static_model(name, [(name, None, (0, 0, 0), build)],
                             max_triangles=max_triangles, **preview)


# The watch tower: four splayed legs braced with crossed timbers, a plank floor at 2.1 m with a
# waist-high wall, corner posts and a pointed tarp roof; a ladder up the front.
TOWER_FLOOR = 2.1


def tower_legs(p):
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((0.85 * sx, 0.85 * sy, TOWER_FLOOR / 2), (0.16, 0.16, TOWER_FLOOR), "wood_dark",
                  None, shift=(-0.2 * sx, -0.2 * sy))
    # Crossed braces on each side, from one leg's foot to the next leg's top.
    lo, hi = 0.2, TOWER_FLOOR - 0.15
    inset_lo, inset_hi = 0.83, 0.67
    for a, b in (((-1, -1), (1, -1)), ((1, -1), (1, 1)), ((1, 1), (-1, 1)), ((-1, 1), (-1, -1))):
        foot_a = (a[0] * inset_lo, a[1] * inset_lo, lo)
        top_b = (b[0] * inset_hi, b[1] * inset_hi, hi)
        foot_b = (b[0] * inset_lo, b[1] * inset_lo, lo)
        top_a = (a[0] * inset_hi, a[1] * inset_hi, hi)
        p.tube(foot_a, top_b, 0.045, 0.045, "wood", None, segments=4)
        p.tube(foot_b, top_a, 0.045, 0.045, "wood", None, segments=4)
    # The ladder leans against the front.
    for sx in (-1, 1):
        p.tube((0.22 * sx, -1.35, 0.03), (0.22 * sx, -0.78, TOWER_FLOOR + 0.05), 0.035, 0.035,
               "wood_light", None, segments=4)
    for i in range(5):
        t = (i + 0.6) / 5.6
        y = -1.35 + 0.57 * t
        z = 0.03 + (TOWER_FLOOR + 0.02) * t
        p.box((0, y, z), (0.44, 0.05, 0.05), "wood_light", None)


def tower_platform(p):
    f = TOWER_FLOOR
    p.box((0, 0, f), (1.6, 1.6, 0.12), "wood_light", None)
    # A waist-high wall of planks, open at the ladder.
    p.box((0, 0.76, f + 0.3), (1.6, 0.08, 0.5), "wood", None)
    for sx in (-1, 1):
        p.box((0.76 * sx, 0, f + 0.3), (0.08, 1.44, 0.5), "wood", None)
        p.box((0.52 * sx, -0.76, f + 0.3), (0.56, 0.08, 0.5), "wood", None)
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((0.76 * sx, 0.76 * sy, f + 0.55), (0.1, 0.1, 1.1), "wood_dark", None)
    # The roof: a low tarp pyramid, its eaves past the walls.
    p.box((0, 0, f + 1.16), (2.0, 2.0, 0.12), "tarp_dark", None)
    p.box((0, 0, f + 1.42), (2.0, 2.0, 0.4), "tarp", None, top=(0.08, 0.08))


def watch_tower():
    common.make_static_model("WatchTower", [
        ("WatchTower", None, (0, 0, 0), tower_legs),
        ("Platform", "WatchTower", (0, 0, TOWER_FLOOR + 0.06), tower_platform),
    ], max_triangles=600, distance=9.5, azimuth=30, target_z=1.6)


# The lamp post: a concrete foot, a dark pole, an arm reaching forward and a lantern head whose
# glass glows.
LAMP = (0, -0.7, 3.05)


def lamp_pole(p):
    p.box((0, 0, 0.15), (0.34, 0.34, 0.3), "concrete", None, top=(0.8, 0.8))
    p.tube((0, 0, 0.28), (0, 0, 3.4), 0.07, 0.05, "metal_dark", None, segments=6)
    p.tube((0, 0, 3.3), (0, -0.72, 3.3), 0.035, 0.035, "metal_dark", None, segments=4)
    p.tube((0, 0, 3.0), (0, -0.35, 3.29), 0.025, 0.025, "metal_dark", None, segments=4)
    p.box((0, 0, 3.42), (0.12, 0.12, 0.06), "metal", None)


def lamp_head(p):
    x, y, z = LAMP
    # A small cap, so that the glowing glass shows from above as well as from the side.
    p.box((x, y, z + 0.19), (0.22, 0.22, 0.1), "metal_dark", None, top=(0.3, 0.3))
    p.box((x, y, z), (0.24, 0.24, 0.28), "lamp", None, top=(1.35, 1.35))
    p.ball((x, y, z), (0.09, 0.09, 0.11), "bulb", None, segments=6, rings=4)
    p.box((x, y, z - 0.16), (0.22, 0.22, 0.05), "metal_dark", None)


def lamp_post():
    common.make_static_model("LampPost", [
        ("LampPost", None, (0, 0, 0), lamp_pole),
        ("Bulb", "LampPost", LAMP, lamp_head),
    ], max_triangles=400, distance=6.5, azimuth=35, target_z=1.7)


def sandbag_wall(p):
    """Three rows of plump bags laid like bricks, 2 m long along x; the wall bows a little
    outward, the ends further back, each bag turned with the curve."""
    rows = ((-0.75, 4, 0.5, 0.42), (-1.0, 5, 0.5, 0.38), (-0.75, 4, 0.5, 0.34))
    for row, (first, count, step, depth) in enumerate(rows):
        z = 0.09 + row * 0.17
        for i in range(count):
            x = first + i * step
            # The second row's end bags are half bags, so that the wall's ends stay square.
            length = step - 0.02
            if row == 1 and i in (0, count - 1):
                length = step / 2 - 0.02
                x += step / 4 if i == 0 else -step / 4
            y = 0.06 * x * x
            colour = "sandbag" if (i + row) % 2 == 0 else "sandbag_dark"
            p.box((x, y, z), (length, depth, 0.19), colour, None, top=(0.9, 0.78),
                  turn=math.degrees(math.atan(0.12 * x)))


def fence(p):
    """A 2 m weathered rail fence along x: three posts, two rails and a brace."""
    for x in (-0.97, 0.0, 0.97):
        p.box((x, 0, 0.55), (0.11, 0.11, 1.1), "wood_dark", None, top=(0.8, 0.8))
        p.box((x, 0, 1.13), (0.09, 0.09, 0.06), "wood", None, top=(0.4, 0.4))
    for z, colour in ((0.45, "wood"), (0.9, "wood_light")):
        p.box((0, -0.07, z), (2.04, 0.05, 0.13), colour, None)
    # One rail has fallen at one end: a diagonal plank.
    p.tube((0.08, -0.1, 0.1), (0.9, -0.1, 0.72), 0.035, 0.035, "wood", None, segments=4)
    p.box((-0.5, -0.12, 0.67), (0.12, 0.04, 0.1), "rust", None)


def crate_parts(p, centre, size, turn=0.0, stencil=True):
    """A nailed plank crate: a body with dark corner posts, a band round the top and the bottom
    and a diagonal on the front."""
    cx, cy, cz = centre
    sx, sy, sz = size
    p.box((cx, cy, cz + sz / 2), (sx - 0.04, sy - 0.04, sz), "wood_light", None, turn=turn)
    c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))

    def at(dx, dy):
        return (cx + dx * c - dy * s, cy + dx * s + dy * c)

    for ex in (-1, 1):
        for ey in (-1, 1):
            x, y = at(ex * (sx / 2 - 0.04), ey * (sy / 2 - 0.04))
            p.box((x, y, cz + sz / 2), (0.09, 0.09, sz), "wood_dark", None, turn=turn)
    for z in (0.05, sz - 0.05):
        p.box((cx, cy, cz + z), (sx, sy, 0.09), "wood", None, turn=turn)
    if stencil:
        x, y = at(0, -sy / 2)
        p.box((x, y, cz + sz / 2), (sx * 0.4, 0.02, sz * 0.22), "cream", None, turn=turn)
        x, y = at(-sx / 2, 0)
        p.box((x, y, cz + sz / 2), (0.02, sy * 0.4, sz * 0.22), "cream", None, turn=turn)


def crate(p):
    crate_parts(p, (0, 0, 0), (0.8, 0.8, 0.75))


def crate_stack(p):
    crate_parts(p, (-0.43, 0.05, 0), (0.8, 0.8, 0.75), turn=3)
    crate_parts(p, (0.45, -0.02, 0), (0.8, 0.8, 0.75), turn=-6, stencil=False)
    crate_parts(p, (0.02, 0.04, 0.75), (0.7, 0.7, 0.62), turn=24)


def tent(p):
    """A ridge tent 2.4 m long, its door at the front (-Y), with guy ropes and pegs."""
    w, length, h = 1.0, 1.2, 1.45
    verts = [(-w, -length, 0), (w, -length, 0), (0, -length, h),
             (-w, length, 0), (w, length, 0), (0, length, h)]
    faces = [(0, 1, 2), (3, 5, 4), (0, 2, 5, 3), (1, 4, 5, 2), (0, 3, 4, 1)]
    p.solid(verts, faces, ["canvas", "canvas_dark", "canvas", "canvas", "canvas_dark"], None)
    # The door: a darker flap just in front of the front face, rolled up at one side.
    d = -length - 0.02
    p.solid([(-0.42, d, 0), (0.42, d, 0), (0, d, 0.98), (-0.42, d - 0.03, 0),
             (0.42, d - 0.03, 0), (0, d - 0.03, 0.98)],
            [(0, 1, 2), (3, 5, 4), (0, 2, 5, 3), (1, 4, 5, 2), (0, 3, 4, 1)], "army_dark", None)
    p.tube((0.34, d - 0.05, 0.05), (0.1, d - 0.05, 0.75), 0.05, 0.05, "canvas", None, segments=4)
    # The ridge pole shows at both ends; ropes run down to pegs.
    for y in (-1, 1):
        p.tube((0, y * (length + 0.12), 0), (0, y * (length + 0.05), h + 0.14), 0.03, 0.03,
               "wood_dark", None, segments=4)
        p.tube((0, y * (length + 0.1), h + 0.05), (0, y * (length + 0.75), 0.03), 0.012, 0.012,
               "rope", None, segments=3)
        p.box((0, y * (length + 0.75), 0.04), (0.05, 0.05, 0.08), "wood", None)
    for sx in (-1, 1):
        for y in (-0.7, 0.7):
            p.tube((sx * 0.55, y, 0.66), (sx * 1.35, y, 0.03), 0.012, 0.012, "rope", None,
                   segments=3)
            p.box((sx * 1.35, y, 0.04), (0.05, 0.05, 0.08), "wood", None)


def generator(p):
    """A portable generator on a tube frame: red tank, engine block, exhaust and a green light."""
    for sx in (-1, 1):
        p.box((sx * 0.42, 0, 0.04), (0.07, 0.7, 0.08), "metal_dark", None)
        for sy in (-1, 1):
            p.box((sx * 0.42, sy * 0.31, 0.36), (0.06, 0.06, 0.6), "metal_dark", None)
        p.box((sx * 0.42, 0, 0.66), (0.06, 0.68, 0.06), "metal_dark", None)
    p.box((0.12, 0, 0.3), (0.46, 0.5, 0.42), "metal", None)
    for i in range(3):
        p.box((0.12, -0.255, 0.18 + i * 0.1), (0.4, 0.02, 0.04), "metal_dark", None)
    p.box((-0.26, 0, 0.27), (0.26, 0.46, 0.38), "metal_light", None)
    p.tube((-0.26, -0.24, 0.27), (-0.26, -0.27, 0.27), 0.13, 0.13, "metal_dark", None, segments=8)
    p.box((0.0, 0, 0.59), (0.78, 0.58, 0.16), "paint_red", None, top=(0.94, 0.9))
    p.tube((0.22, 0.05, 0.66), (0.22, 0.05, 0.72), 0.05, 0.05, "black", None, segments=6)
    p.tube((0.36, 0.22, 0.34), (0.5, 0.22, 0.34), 0.04, 0.04, "rust", None, segments=6)
    p.tube((0.5, 0.22, 0.34), (0.52, 0.22, 0.52), 0.04, 0.035, "rust", None, segments=6)
    p.box((-0.3, -0.3, 0.42), (0.18, 0.03, 0.1), "black", None)
    p.box((-0.34, -0.32, 0.42), (0.04, 0.02, 0.04), "signal_green", None)
    p.box((-0.26, -0.32, 0.42), (0.04, 0.02, 0.04), "hazard", None)


def car_wreck(p):
    """A rusted saloon on three flat tyres (the fourth gone, its corner on a brick), windows out,
    bonnet sprung; about 4 m long, nose to the front."""
    p.box((0, 0, 0.58), (1.76, 3.9, 0.5), "rust", None, top=(1.0, 0.98))
    p.box((0, 0.05, 0.44), (1.8, 3.96, 0.12), "metal_dark", None)
    # The cabin: a tapered box, its glass gone dark; patches of the old blue paint.
    p.box((0, 0.25, 1.08), (1.6, 1.9, 0.52), "tarp_dark", None, top=(0.86, 0.7), shift=(0, 0.12))
    p.box((0, -0.58, 1.06), (1.3, 0.18, 0.36), "black", None, top=(0.9, 0.4), shift=(0, 0.12))
    p.box((0, 1.1, 1.06), (1.3, 0.14, 0.34), "black", None, top=(0.9, 0.5), shift=(0, -0.1))
    for sx in (-1, 1):
        for y in (-0.05, 0.55):
            p.box((sx * 0.76, y, 1.08), (0.06, 0.5, 0.32), "black", None, top=(1.0, 0.82),
                  shift=(-sx * 0.09, 0.05))
        p.box((sx * 0.885, 0.9, 0.66), (0.02, 0.9, 0.22), "tarp", None)
    p.box((0, 0.26, 1.35), (1.4, 1.3, 0.04), "rust", None)
    # The bonnet stands open a hand's width at the front; the boot lid is dented in.
    p.box((0, -1.4, 0.9), (1.6, 1.06, 0.06), "rust", None, shift=(0, -0.04))
    p.tube((0.62, -1.88, 0.84), (0.62, -1.9, 1.0), 0.02, 0.02, "metal", None, segments=3)
    p.box((0, 1.55, 0.86), (1.58, 0.7, 0.05), "mud", None, top=(0.9, 1.0))
    # Bumpers, the broken headlamps, one rear lamp's red.
    p.box((0, -1.98, 0.44), (1.8, 0.12, 0.14), "metal_light", None)
    p.box((0.1, 2.0, 0.46), (1.7, 0.1, 0.14), "metal", None)
    for sx in (-1, 1):
        p.box((sx * 0.62, -1.96, 0.68), (0.28, 0.04, 0.14), "black", None)
    p.box((0.7, 1.96, 0.68), (0.22, 0.04, 0.12), "paint_red_dark", None)
    # Three tyres flat on the ground; the missing front-left wheel leaves the hub on bricks.
    for x, y in ((-0.78, -1.25), (-0.78, 1.25), (0.78, 1.25)):
        p.tube((x - 0.12, y, 0.3), (x + 0.12, y, 0.3), 0.3, 0.3, "rubber", None, segments=8)
        p.tube((x - 0.14 if x < 0 else x + 0.14, y, 0.3), (x - 0.1 if x < 0 else x + 0.1, y, 0.3),
               0.14, 0.14, "metal", None, segments=6)
    # Rot and damage: the roof caved in, scabs of deep rust, a door torn off the left side.
    p.box((0.1, 0.3, 1.37), (0.8, 0.7, 0.02), "mud", None, turn=8)
    for x, y, sx, sy in ((-0.4, -1.2, 0.5, 0.35), (0.35, -1.6, 0.3, 0.25), (-0.2, 1.6, 0.5, 0.3)):
        p.box((x, y, 0.94 if y < 0 else 0.89), (sx, sy, 0.02), "dirt_dark", None, turn=15)
    p.box((0.9, -0.1, 0.66), (0.03, 0.8, 0.36), "black", None)
    p.box((0.86, -0.1, 0.52), (0.05, 0.7, 0.06), "mud", None)
    for y in (-1.3, 1.1):
        p.box((-0.9, y, 0.62), (0.03, 0.4, 0.18), "dirt_dark", None)
    p.box((0.76, -1.25, 0.16), (0.24, 0.34, 0.32), "paint_red_dark", None)
    p.tube((0.62, -1.25, 0.34), (0.84, -1.25, 0.34), 0.1, 0.1, "metal_dark", None, segments=6)


def concrete_barrier(p):
    """A 2 m road barrier: a toe, a sloped skirt and a narrow upright face, lifting slots and
    reflectors on both faces."""
    p.box((0, 0, 0.04), (2.0, 0.62, 0.08), "concrete_dark", None)
    p.box((0, 0, 0.18), (2.0, 0.62, 0.2), "concrete", None, top=(1.0, 0.62))
    p.box((0, 0, 0.55), (2.0, 0.385, 0.54), "concrete", None, top=(1.0, 0.45))
    p.box((0, 0, 0.83), (2.0, 0.18, 0.02), "concrete_dark", None)
    for x in (-0.6, 0.6):
        p.box((x, 0, 0.05), (0.24, 0.64, 0.1), "asphalt", None)
    for sy in (-1, 1):
        for x in (-0.7, 0.7):
            p.box((x, sy * 0.13, 0.6), (0.1, 0.05, 0.08), "reflector", None)
        p.box((0.15, sy * 0.16, 0.42), (0.5, 0.05, 0.14), "hazard", None)


def oil_drum(p):
    """A rusty 200-litre drum: ribs, a dented lid with its bung and a streak of old paint."""
    p.tube((0, 0, 0), (0, 0, 0.88), 0.29, 0.29, "rust", None, segments=10)
    for z in (0.01, 0.3, 0.6, 0.87):
        p.tube((0, 0, z - 0.015), (0, 0, z + 0.015), 0.305, 0.305, "mud", None, segments=10)
    p.tube((0, 0, 0.88), (0, 0, 0.9), 0.25, 0.25, "rust", None, segments=10)
    p.tube((0.14, -0.08, 0.89), (0.14, -0.08, 0.93), 0.04, 0.04, "metal_dark", None, segments=5)
    p.box((-0.2, -0.2, 0.46), (0.18, 0.02, 0.16), "army", None, turn=-45)


def tire(p, centre, axis, radius=0.36, width=0.24):
    """A tyre: a black ring (its hole a darker disc at each side) round `axis`."""
    c = common.Vector(centre)
    a = common.Vector(axis).normalized() * (width / 2)
    p.tube(c - a, c + a, radius, radius, "rubber", None, segments=8)
    p.tube(c - a * 1.03, c + a * 1.03, radius * 0.8, radius * 0.8, "asphalt", None, segments=8)
    # The hole shows the ground through it.
    p.tube(c - a * 1.06, c + a * 1.06, radius * 0.46, radius * 0.46, "dirt_dark", None, segments=6)


def tire_pile(p):
    """Three tyres stacked, one lying beside them and one leaning on the stack."""
    for i, (x, y) in enumerate(((0, 0), (0.04, -0.03), (-0.03, 0.02))):
        tire(p, (x, y, 0.12 + i * 0.24), (0, 0, 1))
    tire(p, (0.78, 0.28, 0.13), (0.12, 0.0, 1.0))
    tire(p, (-0.52, -0.2, 0.39), (0.8, 0.15, 0.35))


def hay_bale(p):
    """A round bale lying on its side, its ends showing the roll, two twine bands."""
    r, half = 0.62, 0.62
    p.tube((-half, 0, r), (half, 0, r), r, r, "straw", None, segments=10)
    for sx in (-1, 1):
        p.tube((sx * half, 0, r), (sx * (half + 0.02), 0, r), r * 0.72, r * 0.68, "grass_dry",
               None, segments=8)
        p.tube((sx * (half + 0.02), 0, r), (sx * (half + 0.03), 0, r), r * 0.3, r * 0.3,
               "canvas", None, segments=6)
    for x in (-0.3, 0.3):
        p.tube((x - 0.02, 0, r), (x + 0.02, 0, r), r + 0.015, r + 0.015, "rope", None, segments=10)


def water_tower(p):
    """A farm's water tower: a wooden tank with iron hoops on four braced legs, 7 m tall, a
    conical roof and a ladder."""
    base, top = 1.25, 0.85
    deck = 4.6
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((base * sx, base * sy, deck / 2), (0.2, 0.2, deck), "wood_dark", None,
                  shift=((top - base) * sx, (top - base) * sy))
    for z0, z1 in ((0.3, 2.3), (2.3, 4.4)):
        k0 = base + (top - base) * z0 / deck
        k1 = base + (top - base) * z1 / deck
        for a, b in (((-1, -1), (1, -1)), ((1, -1), (1, 1)), ((1, 1), (-1, 1)), ((-1, 1), (-1, -1))):
            p.tube((a[0] * k0, a[1] * k0, z0), (b[0] * k1, b[1] * k1, z1), 0.05, 0.05, "wood",
                   None, segments=4)
    p.box((0, 0, deck + 0.06), (2.1, 2.1, 0.12), "wood", None)
    p.tube((0, 0, deck + 0.12), (0, 0, deck + 1.8), 1.05, 1.1, "wood_light", None, segments=10)
    for z in (deck + 0.4, deck + 1.0, deck + 1.6):
        p.tube((0, 0, z - 0.04), (0, 0, z + 0.04), 1.1, 1.11, "metal_dark", None, segments=10)
    p.cone((0, 0, deck + 1.8), (0, 0, deck + 2.5), 1.2, "paint_red_dark", None, segments=10)
    p.box((0, 0, deck + 2.53), (0.1, 0.1, 0.12), "metal", None)
    # The ladder up the front leg's side, and a pipe down the middle.
    for sx in (-1, 1):
        p.box((sx * 0.18, -base - 0.12, 2.4), (0.05, 0.05, 4.8), "metal", None,
              shift=(0, top - base + 0.04))
    p.tube((0, 0, 0), (0, 0, deck), 0.08, 0.08, "metal_dark", None, segments=5)
    p.box((0, 0, 0.1), (0.5, 0.5, 0.2), "concrete", None)


def main():
    watch_tower()
    lamp_post()
    static("SandbagWall", sandbag_wall, distance=5.0, azimuth=25, target_z=0.3)
    static("Fence", fence, distance=5.0, azimuth=25, target_z=0.5)
    static("Crate", crate, distance=3.0, azimuth=30, target_z=0.35)
    static("CrateStack", crate_stack, distance=4.8, azimuth=30, target_z=0.6)
    static("Tent", tent, distance=6.5, azimuth=35, target_z=0.6)
    static("Generator", generator, distance=3.2, azimuth=30, target_z=0.35)
    static("CarWreck", car_wreck, max_triangles=600, distance=9.0, azimuth=40, target_z=0.6)
    static("ConcreteBarrier", concrete_barrier, distance=4.6, azimuth=30, target_z=0.4)
    static("OilDrum", oil_drum, distance=3.0, azimuth=30, target_z=0.45)
    static("TirePile", tire_pile, distance=4.2, azimuth=30, target_z=0.4)
    static("HayBale", hay_bale, distance=4.2, azimuth=30, target_z=0.6)
    static("WaterTower", water_tower, distance=14.0, azimuth=30, target_z=3.3)


main()
