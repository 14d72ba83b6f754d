# Makes the things a survivor picks up or throws: money, the health, fuel, ammunition and grenade
# boxes, the hand grenade and the tracer bullet; one static .glb and preview each, in Models/.
"""Run headless: blender -b --factory-startup --python tools/art/pickups.py (scripts/art does).

Pickups are drawn a little larger than life and in the brightest colours of the palette (gold,
white, red, hazard yellow) so that they stand out on the ground at night. Each is one node named
after it, its pivot on the ground at the middle of its footprint, except the grenade and the
bullet: they fly, so their pivot is their middle and they do not stand on the ground. The bullet
points forward (+z in the game), its glowing tail behind it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def static(name, build, max_triangles=400, **preview):
    common.make_static_model(name, [(name, None, (0, 0, 0), build)],
                             max_triangles=max_triangles, **preview)


def money(p):
    """Three bundles of green notes with paper bands, a big gold coin standing on them."""
    for i, (x, y, turn) in enumerate(((-0.02, 0.0, 4), (0.03, 0.01, -7), (0.0, 0.0, 84))):
        z = 0.045 + i * 0.085
        p.box((x, y, z), (0.38, 0.19, 0.08), "money" if i != 1 else "money_dark", None, turn=turn)
        p.box((x, y, z), (0.07, 0.2, 0.085), "cream", None, turn=turn)
    # The coin leans back, so that its face catches the light from above.
    c = common.Vector((0, 0.02, 0.37))
    axis = common.Vector((0, -0.6, 0.8))
    p.tube(c - axis * 0.016, c + axis * 0.016, 0.15, 0.15, "gold", None, segments=10)
    p.tube(c - axis * 0.021, c + axis * 0.021, 0.1, 0.1, "amber", None, segments=8)


def health_box(p):
    """A white first-aid case with a red cross on its lid and its front, a grey handle."""
    p.box((0, 0, 0.14), (0.5, 0.34, 0.28), "white", None)
    p.box((0, 0, 0.2), (0.52, 0.36, 0.03), "metal_light", None)
    for size in ((0.24, 0.07), (0.07, 0.24)):
        p.box((0, 0.0, 0.285), (size[0], size[1], 0.012), "cross_red", None)
    for size in ((0.2, 0.06), (0.06, 0.2)):
        p.box((0, -0.172, 0.1), (size[0], 0.012, size[1]), "cross_red", None)
    for x in (-0.08, 0.08):
        p.box((x, 0, 0.305), (0.03, 0.04, 0.04), "metal_dark", None)
    p.box((0, 0, 0.33), (0.2, 0.04, 0.03), "metal_dark", None)
    for x in (-0.19, 0.19):
        p.box((x, -0.175, 0.2), (0.04, 0.02, 0.05), "metal", None)


def fuel_canister(p):
    """A red jerrycan: its broad sides to the front and back with the embossed cross, the
    three-bar handle on top and the capped spout at one corner."""
    p.box((0, 0, 0.22), (0.36, 0.16, 0.44), "paint_red", None, top=(0.96, 0.92))
    for side in (-1, 1):
        y = side * 0.083
        p.tube((-0.13, y, 0.07), (0.13, y, 0.37), 0.012, 0.012, "paint_red_dark", None, segments=4)
        p.tube((0.13, y, 0.07), (-0.13, y, 0.37), 0.012, 0.012, "paint_red_dark", None, segments=4)
    p.box((0, 0, 0.02), (0.37, 0.17, 0.04), "paint_red_dark", None)
    for x in (-0.12, -0.04, 0.04):
        p.box((x, 0, 0.46), (0.025, 0.06, 0.05), "paint_red_dark", None)
    p.box((-0.04, 0, 0.495), (0.2, 0.06, 0.025), "paint_red_dark", None)
    p.tube((0.12, 0, 0.42), (0.17, 0, 0.5), 0.035, 0.03, "metal", None, segments=6)
    p.tube((0.17, 0, 0.5), (0.185, 0, 0.53), 0.04, 0.04, "metal_dark", None, segments=6)


def ammo_box(p):
    """An army-green steel ammunition box with a yellow band, its latch and carrying handle."""
    p.box((0, 0, 0.13), (0.5, 0.26, 0.26), "army", None)
    p.box((0, 0, 0.285), (0.52, 0.28, 0.05), "army_dark", None)
    p.box((0, 0, 0.12), (0.51, 0.27, 0.06), "hazard", None)
    p.box((0, -0.145, 0.24), (0.07, 0.03, 0.1), "metal", None)
    p.box((0, 0, 0.325), (0.2, 0.05, 0.03), "metal_dark", None)
    for x in (-0.2, 0.2):
        p.box((x, -0.132, 0.03), (0.06, 0.01, 0.06), "army_dark", None)


def grenade(p, centre, scale=1.0, detail=True):
    """A hand grenade: a ridged olive body, the grey fuse cap, the lever down its front and
    the pin's ring, about 0.12 m tall at scale 1; without `detail` (a crate full of them) the
    ridge and the ring are left out and the cap is plainer."""
    cx, cy, cz = centre
    s = scale
    p.ball((cx, cy, cz - 0.008 * s), (0.034 * s, 0.034 * s, 0.043 * s), "army", None,
           segments=6, rings=4)
    if detail:
        p.tube((cx, cy, cz - 0.012 * s), (cx, cy, cz + 0.004 * s), 0.036 * s, 0.036 * s,
               "army_dark", None, segments=6)
    p.tube((cx, cy, cz + 0.03 * s), (cx, cy, cz + 0.055 * s), 0.016 * s, 0.014 * s, "metal_light",
           None, segments=5 if detail else 4)
    p.box((cx, cy - 0.03 * s, cz + 0.012 * s), (0.014 * s, 0.01 * s, 0.065 * s), "metal", None,
          shift=(0, -0.006 * s))
    if detail:
        p.tube((cx + 0.018 * s, cy - 0.01 * s, cz + 0.052 * s),
               (cx + 0.034 * s, cy - 0.01 * s, cz + 0.062 * s), 0.01 * s, 0.01 * s, "steel", None,
               segments=4)


def grenade_box(p):
    """An open wooden crate of grenades, their tops showing over its walls, a hazard stripe on
    its front."""
    w, d, h = 0.62, 0.42, 0.2
    p.box((0, 0, 0.02), (w, d, 0.04), "wood_dark", None)
    # Packing straw, so that the dark grenades show against it.
    p.box((0, 0, 0.07), (w - 0.06, d - 0.06, 0.06), "straw", None)
    for y in (-1, 1):
        p.box((0, y * (d / 2 - 0.02), h / 2), (w, 0.04, h), "wood_light", None)
    for x in (-1, 1):
        p.box((x * (w / 2 - 0.02), 0, h / 2), (0.04, d - 0.08, h), "wood", None)
    p.box((0, -d / 2 - 0.005, h * 0.55), (w * 0.5, 0.01, 0.05), "hazard", None)
    for x, y in ((-0.18, -0.08), (0.0, -0.08), (0.18, -0.08), (-0.09, 0.09), (0.09, 0.09)):
        grenade(p, (x, y, 0.16), scale=1.9, detail=False)


def grenade_model(p):
    grenade(p, (0, 0, 0))


def bullet(p):
    """A tracer slug pointing along -Y (forward): a white-hot rounded slug in an amber glow and a
    tail that thins out behind it; chunky so that it reads in flight."""
    p.ball((0, -0.06, 0), (0.04, 0.1, 0.04), "bulb", None, segments=8, rings=5)
    p.tube((0, 0.0, 0), (0, 0.2, 0), 0.03, 0.012, "amber", None, segments=6)
    p.tube((0, 0.2, 0), (0, 0.32, 0), 0.012, 0.004, "orange", None, segments=4)


def main():
    static("MoneyPickup", money, distance=1.8, azimuth=30, target_z=0.2)
    static("HealthBox", health_box, distance=1.8, azimuth=30, target_z=0.15)
    static("FuelCanister", fuel_canister, distance=1.9, azimuth=30, target_z=0.24)
    static("AmmoBox", ammo_box, distance=1.8, azimuth=30, target_z=0.15)
    static("GrenadeBox", grenade_box, distance=2.0, azimuth=30, target_z=0.12)
    common.make_static_model("Grenade", [("Grenade", None, (0, 0, 0), grenade_model)],
                             max_triangles=200, grounded=False, distance=0.5, azimuth=30,
                             target_z=0.0)
    common.make_static_model("Bullet", [("Bullet", None, (0, 0, 0), bullet)], max_triangles=200,
                             grounded=False, distance=1.0, azimuth=60, target_z=0.0)


main()
