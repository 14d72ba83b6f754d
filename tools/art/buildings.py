# Makes the defences the player buys and places (turrets, mines, traps, barricade, barrel): one
# .glb and preview each, and each one's 128 x 128 shop picture.
"""Run headless: blender -b --factory-startup --python tools/art/buildings.py (scripts/art does).

Every model stands on z = 0 facing -Y in Blender (+z in the game), centred on its footprint of
1 m cells. They share one look so that they read as the outpost's own kit from the night camera:
army-green and olive painted metal, dark steel, and hazard-yellow stripes; the barrel is the red
exception. The nodes the game moves are named and pivoted where they turn:
  Turret, HeavyTurret: "Head" turns about the vertical axis over the base; "Muzzle" (under Head)
    sits at the barrel's tip, where the flash appears.
  Mine: "Light" on top.  MineField: "Mine0".."Mine4".  ClaymoreRow: "Mine0".."Mine2".
  BearTrap: "JawLeft" / "JawRight" hinge on the line along x through the middle (the game's x
    axis); at rest they lie open and flat, teeth up.
  BladeTrap: "Blade" spins about the vertical axis through the frame's middle.
Shop pictures go to assets/Resources/Images/Buildings/<Name>.png.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

ICONS = os.path.normpath(os.path.join(common.HERE, "..", "..", "assets", "Resources", "Images",
                                      "Buildings"))

BOX_FACES = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]


def turn(yaw=0.0, tilt=0.0):
    """A rotation: first tipped by `tilt` degrees about x, then turned by `yaw` about z."""
    return Matrix.Rotation(math.radians(yaw), 3, "Z") @ Matrix.Rotation(math.radians(tilt), 3, "X")


def prism(p, outline, z0, z1, colour, centre=(0, 0, 0), rot=None, top=1.0):
    """A convex outline (x, y points, either winding) extruded from z0 to z1, its top scaled by
    `top`, then rotated by `rot` and moved to `centre`."""
    rot = rot or Matrix.Identity(3)
    c = Vector(centre)
    verts = [c + rot @ Vector((x, y, z0)) for x, y in outline]
    verts += [c + rot @ Vector((x * top, y * top, z1)) for x, y in outline]
    n = len(outline)
    faces = [tuple(range(n)), tuple(range(n, 2 * n))]
    faces += [(i, (i + 1) % n, n + (i + 1) % n, n + i) for i in range(n)]
    p._add([tuple(v) for v in verts], faces, colour, None)


def obox(p, centre, size, colour, rot):
    """A box of `size` turned by `rot` about its centre."""
    hx, hy = size[0] / 2, size[1] / 2
    prism(p, [(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)], -size[2] / 2, size[2] / 2, colour,
          centre, rot)


def stripes(p, a, b, count, width, height, z):
    """Hazard stripes along the line a -> b (x, y) on the ground plane at height z: `count`
    blocks alternating yellow and black, `width` across the line."""
    ax, ay = a
    bx, by = b
    length = math.hypot(bx - ax, by - ay)
    yaw = math.degrees(math.atan2(by - ay, bx - ax))
    step = length / count
    for i in range(count):
        t = (i + 0.5) / count
        obox(p, (ax + (bx - ax) * t, ay + (by - ay) * t, z), (step, width, height),
             "hazard" if i % 2 == 0 else "black", turn(yaw))


def ring_points(radius, segments, start=0.0):
    return [(radius * math.cos(start + 2 * math.pi * i / segments),
             radius * math.sin(start + 2 * math.pi * i / segments)) for i in range(segments)]


def icon(name, objs, azimuth, elevation):
    path = common.render_icon(name, os.path.join(ICONS, name + ".png"), list(objs.values()),
                              azimuth=azimuth, elevation=elevation)
    print("buildings.py: %s icon %s" % (name, os.path.relpath(path, os.path.join(common.HERE,
                                                                              "..", ".."))))


def model(name, nodes, max_triangles, icon_azimuth=35.0, icon_elevation=45.0, **preview):
    objs = common.make_static_model(name, nodes, max_triangles=max_triangles, **preview)
    icon(name, objs, icon_azimuth, icon_elevation)


# -- turrets ---------------------------------------------------------------------------------


def turret_base(p):
    p.box((0, 0, 0.06), (0.9, 0.9, 0.12), "army_dark", None, top=(0.94, 0.94))
    # Yellow and black corner plates: the footprint's corners read from above.
    for sx in (-1, 1):
        for sy in (-1, 1):
            prism(p, [(0, 0), (-0.2 * sx, 0), (0, -0.2 * sy)], 0.0, 0.135,
                  "hazard", (0.42 * sx, 0.42 * sy, 0))
    p.box((0, 0, 0.25), (0.52, 0.52, 0.26), "army", None, top=(0.8, 0.8))
    p.tube((0, 0, 0.37), (0, 0, 0.44), 0.26, 0.24, "metal_dark", None, segments=8)


def turret_head(p):
    p.box((0, 0.04, 0.6), (0.5, 0.56, 0.32), "army", None, top=(0.86, 0.78), shift=(0, 0.03))
    p.box((0, -0.25, 0.58), (0.32, 0.12, 0.22), "army_dark", None, top=(1, 0.7))
    p.tube((0, -0.3, 0.6), (0, -0.5, 0.6), 0.075, 0.07, "metal_dark", None, segments=6)
    p.tube((0, -0.5, 0.6), (0, -0.86, 0.6), 0.055, 0.055, "gunmetal", None, segments=6)
    p.box((0.3, 0.06, 0.55), (0.12, 0.26, 0.2), "olive", None)
    p.box((0, 0.06, 0.765), (0.1, 0.4, 0.02), "hazard", None)
    p.box((-0.12, -0.08, 0.8), (0.1, 0.12, 0.07), "metal_dark", None)
    p.box((-0.12, -0.145, 0.8), (0.06, 0.01, 0.035), "signal_green", None)


def turret_muzzle(p):
    p.tube((0, -0.85, 0.6), (0, -0.92, 0.6), 0.075, 0.07, "metal_dark", None, segments=6)


def turret():
    model("Turret", [
        ("Base", None, (0, 0, 0), turret_base),
        ("Head", "Base", (0, 0, 0.44), turret_head),
        ("Muzzle", "Head", (0, -0.92, 0.6), turret_muzzle),
    ], 600, icon_azimuth=55, distance=3.4, azimuth=35, target_z=0.35)


def heavy_base(p):
    p.box((0, 0, 0.08), (1.8, 1.8, 0.16), "army_dark", None, top=(0.95, 0.95))
    for y in (-0.8, 0.8):
        stripes(p, (-0.72, y), (0.72, y), 7, 0.14, 0.02, 0.165)
    p.box((0, 0, 0.35), (1.0, 1.0, 0.38), "army", None, top=(0.82, 0.82))
    p.tube((0, 0, 0.52), (0, 0, 0.6), 0.46, 0.44, "metal_dark", None, segments=8)
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((0.75 * sx, 0.75 * sy, 0.18), (0.12, 0.12, 0.06), "metal_dark", None)


def heavy_head(p):
    p.box((0, 0.1, 0.88), (1.0, 1.05, 0.52), "army", None, top=(0.82, 0.76), shift=(0, 0.05))
    for sx in (-1, 1):
        p.box((0.56 * sx, 0.05, 0.84), (0.14, 0.92, 0.42), "army_dark", None, top=(0.7, 0.85))
    p.box((0, -0.46, 0.86), (0.7, 0.18, 0.36), "army_dark", None, top=(1, 0.6))
    for sx in (-1, 1):
        x = 0.17 * sx
        p.tube((x, -0.5, 0.86), (x, -0.88, 0.86), 0.1, 0.095, "metal_dark", None, segments=8)
        p.tube((x, -0.88, 0.86), (x, -1.42, 0.86), 0.07, 0.07, "gunmetal", None, segments=6)
        p.box((x, -1.44, 0.86), (0.15, 0.1, 0.13), "metal_dark", None)
    p.box((0, 0.66, 0.82), (0.62, 0.2, 0.3), "olive", None)
    for x in (-0.2, 0.2):
        p.box((x, 0.12, 1.145), (0.1, 0.6, 0.02), "hazard", None)
    p.box((0.28, -0.12, 1.2), (0.16, 0.16, 0.1), "metal_dark", None)
    p.box((0.28, -0.205, 1.2), (0.1, 0.01, 0.05), "signal_green", None)


def heavy_muzzle(p):
    p.box((0, -1.47, 0.86), (0.2, 0.04, 0.04), "metal_dark", None)


def heavy_turret():
    model("HeavyTurret", [
        ("Base", None, (0, 0, 0), heavy_base),
        ("Head", "Base", (0, 0, 0.6), heavy_head),
        ("Muzzle", "Head", (0, -1.49, 0.86), heavy_muzzle),
    ], 900, icon_azimuth=55, distance=5.4, azimuth=35, target_z=0.5)


# -- mines -----------------------------------------------------------------------------------


def mine_body(x, y, light=True, fine=True, scale=1.0):
    """A flat disc mine centred on (x, y), `scale` times the single mine's size; the ones of a
    field are a little coarser (`fine` off) so that five of them keep within one budget."""
    around = 10 if fine else 8
    k = scale

    def build(p):
        p.tube((x, y, 0), (x, y, 0.06 * k), 0.16 * k, 0.14 * k, "army_dark", None,
               segments=around)
        p.tube((x, y, 0.06 * k), (x, y, 0.07 * k), 0.135 * k, 0.135 * k, "hazard", None,
               segments=around)
        p.tube((x, y, 0.07 * k), (x, y, 0.09 * k), 0.1 * k, 0.09 * k, "olive", None,
               segments=around - 2)
        if light:
            lamp(x, y, fine, scale)(p)
    return build


def lamp(x, y, fine=True, scale=1.0):
    k = scale

    def build(p):
        if fine:
            p.tube((x, y, 0.09 * k), (x, y, 0.105 * k), 0.04 * k, 0.04 * k, "metal_dark", None,
                   segments=6)
        p.ball((x, y, 0.105 * k), (0.04 * k, 0.04 * k, 0.036 * k), "cross_red", None,
               segments=6, rings=4 if fine else 3)
    return build


def mine():
    model("Mine", [
        ("Mine", None, (0, 0, 0), mine_body(0, 0, light=False)),
        ("Light", "Mine", (0, 0, 0.09), lamp(0, 0)),
    ], 600, distance=1.4, azimuth=35, target_z=0.0)


FIELD = [(-0.58, -0.55), (0.56, -0.6), (0.02, 0.02), (-0.54, 0.6), (0.6, 0.54)]


def field_stakes(p):
    # Two warning stakes on the back corners, each with a yellow triangle.
    for x in (-0.8, 0.8):
        p.box((x, 0.8, 0.17), (0.04, 0.04, 0.34), "wood_dark", None)
        prism(p, [(-0.1, 0.0), (0.1, 0.0), (0.0, 0.17)], -0.008, 0.008, "hazard",
              (x, 0.78, 0.2), turn(45 if x < 0 else -45, 90))


def mine_field():
    nodes = [("Stakes", None, (0, 0, 0), field_stakes)]
    for i, (x, y) in enumerate(FIELD):
        nodes.append(("Mine%d" % i, None, (x, y, 0), mine_body(x, y, fine=False, scale=1.2)))
    model("MineField", nodes, 600, icon_elevation=60, distance=4.0, azimuth=35, target_z=0.0)


def claymore(x, yaw):
    rot = turn(yaw)
    c = Vector((x, 0, 0))

    def at(local):
        return tuple(c + rot @ Vector(local))

    def build(p):
        # A curved slab bulging to the front, leaning back a little, on two pairs of legs; a
        # yellow band across its face and along its top edge.
        outline = [(-0.16, 0.025), (-0.085, -0.02), (0.0, -0.036), (0.085, -0.02), (0.16, 0.025)]
        body = rot @ turn(0, -14)
        prism(p, outline, -0.09, 0.09, "army", at((0, 0, 0.2)), body)
        prism(p, [(-0.14, -0.006), (0.14, -0.006), (0.14, 0.006), (-0.14, 0.006)],
              -0.025, 0.025, "hazard", at((0, -0.05, 0.19)), body)
        obox(p, at((0, 0.035, 0.29)), (0.3, 0.04, 0.015), "hazard", body)
        p.tube(at((-0.06, 0.04, 0.29)), at((-0.06, 0.04, 0.34)), 0.015, 0.015, "metal_dark",
               None, segments=5)
        for sx in (-1, 1):
            top = at((0.1 * sx, 0.025, 0.12))
            p.tube(top, at((0.13 * sx, -0.07, 0)), 0.01, 0.01, "metal_dark", None,
                   segments=4)
            p.tube(top, at((0.13 * sx, 0.1, 0)), 0.01, 0.01, "metal_dark", None,
                   segments=4)
    return build


def claymore_row():
    spots = [(-0.5, -25), (0.0, 0), (0.5, 25)]
    nodes = [("Mine%d" % i, None, (x, 0, 0), claymore(x, yaw)) for i, (x, yaw) in enumerate(spots)]
    model("ClaymoreRow", nodes, 600, icon_elevation=35, distance=3.0, azimuth=30, target_z=0.1)


# -- traps -----------------------------------------------------------------------------------

JAW_R = 0.3
JAW_Z = 0.05


def trap_base(p):
    p.box((0, 0, 0.015), (0.9, 0.12, 0.03), "metal_dark", None)
    for sx in (-1, 1):
        # The flat springs on either end, and the hinge posts.
        p.box((0.52 * sx, 0, 0.03), (0.22, 0.1, 0.04), "gunmetal", None, top=(0.8, 0.8))
        p.box((JAW_R * sx, 0, 0.035), (0.05, 0.06, 0.05), "metal_dark", None)
    p.tube((0, 0, 0.0), (0, 0, 0.035), 0.13, 0.12, "metal_dark", None, segments=8)
    p.tube((0, 0, 0.035), (0, 0, 0.05), 0.11, 0.1, "hazard", None, segments=8)
    # The chain to the stake, behind the trap.
    for i in range(3):
        p.box((0.0, 0.16 + 0.08 * i, 0.01), (0.03, 0.07, 0.02), "metal", None)
    p.tube((0.0, 0.42, 0.0), (0.0, 0.42, 0.06), 0.03, 0.025, "metal_dark", None, segments=5)


def jaw(side):
    """One jaw: a half ring on the side `side` (-1 towards -Y, +1 towards +Y) from hinge end to
    hinge end, lying flat with its teeth standing up."""
    def build(p):
        n = 6
        for i in range(n):
            a0, a1 = math.pi * i / n, math.pi * (i + 1) / n
            mid = (a0 + a1) / 2
            length = 2 * JAW_R * math.sin((a1 - a0) / 2) + 0.02
            centre = (JAW_R * math.cos(mid), side * JAW_R * math.sin(mid), JAW_Z)
            yaw = math.degrees(mid) * side + 90
            obox(p, centre, (length, 0.03, 0.025), "steel", turn(yaw))
        # The teeth of the two jaws sit between each other's, so that they mesh when shut.
        for i in range(5):
            a = math.pi * (i + (1.0 if side > 0 else 1.5)) / 6
            x, y = JAW_R * math.cos(a), side * (JAW_R - 0.01) * math.sin(a)
            yaw = math.degrees(a) * side + 90
            prism(p, [(-0.025, -0.01), (0.025, -0.01), (0.025, 0.01), (-0.025, 0.01)],
                  JAW_Z + 0.012, JAW_Z + 0.07, "metal_light", (x, y, 0), turn(yaw), top=0.15)
    return build


def bear_trap():
    model("BearTrap", [
        ("Trap", None, (0, 0, 0), trap_base),
        ("JawLeft", "Trap", (0, 0, JAW_Z), jaw(1)),
        ("JawRight", "Trap", (0, 0, JAW_Z), jaw(-1)),
    ], 600, distance=2.6, azimuth=30, target_z=0.0)


def blade_frame(p):
    h = 0.48
    for sx, sy, size in ((0, -1, (1.0, 0.08, 0.1)), (0, 1, (1.0, 0.08, 0.1)),
                         (-1, 0, (0.08, 0.88, 0.1)), (1, 0, (0.08, 0.88, 0.1))):
        p.box((h * sx, h * sy, 0.05), size, "army_dark", None)
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((h * sx, h * sy, 0.08), (0.14, 0.14, 0.16), "hazard", None)
    for yaw in (45, -45):
        obox(p, (0, 0, 0.025), (1.3, 0.06, 0.05), "metal_dark", turn(yaw))
    p.tube((0, 0, 0.0), (0, 0, 0.12), 0.08, 0.06, "gunmetal", None, segments=6)


def blade_disc(p):
    p.tube((0, 0, 0.12), (0, 0, 0.14), 0.38, 0.38, "steel", None, segments=12)
    for i in range(12):
        a = 2 * math.pi * (i + 0.5) / 12
        prism(p, [(0.36, -0.07), (0.46, 0.0), (0.36, 0.04)], 0.122, 0.138, "metal_light",
              (0, 0, 0), turn(math.degrees(a)))
    p.tube((0, 0, 0.14), (0, 0, 0.15), 0.24, 0.24, "metal", None, segments=12)
    p.tube((0, 0, 0.15), (0, 0, 0.19), 0.09, 0.07, "hazard", None, segments=8)


def blade_trap():
    model("BladeTrap", [
        ("Frame", None, (0, 0, 0), blade_frame),
        ("Blade", "Frame", (0, 0, 0.12), blade_disc),
    ], 600, distance=3.0, azimuth=30, target_z=0.0)


# -- barricade and barrel --------------------------------------------------------------------


def barricade_parts(p):
    # Planks nailed across two painted steel posts, sandbags piled in front of them.
    for x in (-0.85, 0.85):
        p.box((x, 0.12, 0.55), (0.12, 0.12, 1.1), "army_dark", None)
        p.box((x, 0.12, 1.13), (0.14, 0.14, 0.06), "hazard", None)
        obox(p, (x * 0.82, 0.32, 0.4), (0.08, 0.08, 0.95), "wood_dark", turn(0, 32))
    for z, colour in ((0.62, "wood"), (0.84, "wood_light"), (1.03, "wood")):
        p.box((0, 0.04, z), (2.0, 0.06, 0.17), colour, None)
    obox(p, (0.0, -0.0, 0.82), (1.7, 0.05, 0.12), "wood_dark",
         Matrix.Rotation(math.radians(16), 3, "Y"))
    for i in range(5):
        x = -0.8 + 0.4 * i
        p.ball((x, -0.2, 0.13), (0.22, 0.17, 0.13), "sandbag" if i % 2 else "sandbag_dark",
               None, segments=6, rings=4)
    for i in range(4):
        x = -0.6 + 0.4 * i
        p.ball((x, -0.2, 0.36), (0.21, 0.16, 0.12), "sandbag_dark" if i % 2 else "sandbag",
               None, segments=6, rings=4)


def barricade():
    model("Barricade", [("Barricade", None, (0, 0, 0), barricade_parts)], 600,
          distance=4.6, azimuth=30, target_z=0.4)


def barrel_parts(p):
    p.tube((0, 0, 0), (0, 0, 0.88), 0.3, 0.3, "paint_red", None, segments=12)
    for z in (0.02, 0.28, 0.6, 0.86):
        p.tube((0, 0, z - 0.02), (0, 0, z + 0.02), 0.315, 0.315, "paint_red_dark", None,
               segments=12)
    p.tube((0, 0, 0.36), (0, 0, 0.52), 0.305, 0.305, "hazard", None, segments=12)
    # The lid: a yellow warning diamond with a black heart, and the bung.
    p.tube((0, 0, 0.88), (0, 0, 0.9), 0.27, 0.27, "paint_red_dark", None, segments=12)
    diamond = [(0.0, -0.15), (0.15, 0.0), (0.0, 0.15), (-0.15, 0.0)]
    prism(p, diamond, 0.9, 0.906, "hazard", (-0.03, -0.03, 0))
    prism(p, [(x * 0.45, y * 0.45) for x, y in diamond], 0.906, 0.91, "black", (-0.03, -0.03, 0))
    p.tube((0.17, 0.1, 0.9), (0.17, 0.1, 0.93), 0.045, 0.045, "metal", None, segments=6)


def explosive_barrel():
    model("ExplosiveBarrel", [("Barrel", None, (0, 0, 0), barrel_parts)], 600,
          distance=3.0, azimuth=30, target_z=0.45)


def main():
    turret()
    heavy_turret()
    mine()
    mine_field()
    claymore_row()
    bear_trap()
    blade_trap()
    barricade()
    explosive_barrel()


main()
