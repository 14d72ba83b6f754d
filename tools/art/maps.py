# Makes the props of the farm, the gas station, the mountain pass and the rail yard: one static
# .glb and preview each, in Models/.
"""Run headless: blender -b --factory-startup --python tools/art/maps.py (scripts/art does).

Built like the outpost's pieces: each model in an empty file facing -Y (+z in the game), standing
on z = 0, in metres, one node named after the model turning about the middle of its footprint.
The large ones (barn, kiosk, cabin, container, wagon) keep to boxes with a few accents, so that
a map can hold a dozen of them; each has one colour that still reads under the night light (a lit
window, a red wall, a reflector stripe). The footprints in each docstring are what the scenes'
colliders cover.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402


def static(name, build, max_triangles=400, **preview):
    common.make_static_model(name, [(name, None, (0, 0, 0), build)],
                             max_triangles=max_triangles, **preview)


def gable(p, half_w, half_l, eave, ridge, colour, overhang=0.25):
    """A pitched roof along y: two slopes from the eaves at half_w to a ridge at the middle."""
    w, length = half_w + overhang, half_l + overhang
    t = 0.12
    verts = [(-w, -length, eave), (w, -length, eave), (0, -length, ridge),
             (-w, length, eave), (w, length, eave), (0, length, ridge),
             (-w, -length, eave - t), (w, -length, eave - t), (-w, length, eave - t),
             (w, length, eave - t)]
    # A solid wedge: the two slopes, the gable ends and a thin underside.
    faces = [(0, 2, 5, 3), (1, 4, 5, 2), (0, 1, 2), (3, 5, 4), (6, 8, 9, 7), (0, 3, 8, 6),
             (1, 7, 9, 4), (0, 6, 7, 1), (3, 4, 9, 8)]
    p.solid(verts, faces, colour, None)


def barn(p):
    """A red plank barn, 6 m wide and 8 m long (x from -3 to 3, y from -4 to 4), its walls 3.2 m
    and its ridge 5 m high; white trim, big double doors at the front, one of them ajar, a hay
    loft hatch above them lit from inside."""
    p.box((0, 0, 0.1), (6.1, 8.1, 0.2), "concrete_dark", None)
    p.box((0, 0, 1.7), (6.0, 8.0, 3.0), "barn_red", None)
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((sx * 2.98, sy * 3.98, 1.7), (0.16, 0.16, 3.0), "cream", None)
    # A rust-red tin roof with a pale ridge cap, so that the barn reads as one from above.
    gable(p, 3.0, 4.0, 3.2, 5.0, "paint_red_dark")
    p.box((0, 0, 5.0), (0.36, 8.5, 0.1), "cream", None)
    # The gable ends in red above the walls, the trim along the eaves.
    for sy in (-1, 1):
        y = sy * 4.0
        p.solid([(-3, y, 3.2), (3, y, 3.2), (0, y, 4.95), (-3, y - sy * 0.05, 3.2),
                 (3, y - sy * 0.05, 3.2), (0, y - sy * 0.05, 4.95)],
                [(0, 1, 2), (3, 5, 4), (0, 2, 5, 3), (1, 4, 5, 2), (0, 3, 4, 1)], "barn_red", None)
        p.box((0, y, 3.2), (6.1, 0.08, 0.14), "cream", None)
    # The doors: two leaves with a white cross each, the right one swung a little open.
    f = -4.03
    p.box((-0.9, f, 1.3), (1.8, 0.06, 2.4), "barn_red", None)
    p.box((0.0, f + 0.02, 1.3), (3.7, 0.04, 2.6), "wood_dark", None)
    p.box((-0.9, f - 0.02, 1.3), (1.8, 0.03, 0.12), "cream", None)
    p.tube((-1.75, f - 0.03, 0.2), (-0.05, f - 0.03, 2.45), 0.05, 0.05, "cream", None, segments=4)
    p.box((1.35, f - 0.6, 1.3), (0.06, 1.6, 2.4), "barn_red", None, turn=-30)
    p.box((1.35, f - 0.6, 1.3), (0.04, 1.6, 0.12), "cream", None, turn=-30)
    # The loft hatch glowing warm, its frame white.
    p.box((0, f - 0.01, 3.8), (1.1, 0.05, 0.8), "cream", None)
    p.box((0, f - 0.03, 3.8), (0.9, 0.04, 0.62), "lamp", None)
    # Windows down the sides, and a hay bale's worth of straw spilling out of the door.
    for sx in (-1, 1):
        for y in (-1.5, 1.5):
            p.box((sx * 3.01, y, 2.0), (0.05, 0.8, 0.7), "cream", None)
            p.box((sx * 3.03, y, 2.0), (0.04, 0.62, 0.52), "wood_dark", None)
    p.box((0.2, f - 0.5, 0.08), (1.6, 0.9, 0.16), "straw", None, top=(0.8, 0.7), turn=10)


def hay_cart(p):
    """A two-wheeled farm cart left tipped forward on its shaft, loaded with hay: about 2 m wide
    and 3.6 m long with the shaft (x from -1 to 1, y from -2.2 to 1.4)."""
    p.box((0, 0, 0.72), (1.6, 2.6, 0.12), "wood", None, turn=0)
    for sx in (-1, 1):
        p.box((sx * 0.78, 0, 1.0), (0.08, 2.6, 0.5), "wood_light", None)
        p.tube((sx * 0.86, 0.2, 0.55), (sx * 1.0, 0.2, 0.55), 0.55, 0.55, "wood_dark", None,
               segments=10)
        p.tube((sx * 0.84, 0.2, 0.55), (sx * 1.02, 0.2, 0.55), 0.12, 0.12, "metal_dark", None,
               segments=6)
    for sy in (-1, 1):
        p.box((0, sy * 1.28, 1.0), (1.6, 0.08, 0.5), "wood_light", None)
    # The load: a loose mound of hay above the sides.
    p.box((0, 0.05, 1.35), (1.5, 2.4, 0.6), "straw", None, top=(0.75, 0.8))
    p.box((0.1, -0.2, 1.72), (0.9, 1.4, 0.3), "grass_dry", None, top=(0.6, 0.6))
    # The shaft resting on the ground in front, the axle under the bed.
    for sx in (-1, 1):
        p.tube((sx * 0.45, -1.2, 0.66), (sx * 0.3, -2.2, 0.05), 0.05, 0.05, "wood_dark", None,
               segments=4)
    p.tube((-0.9, 0.2, 0.55), (0.9, 0.2, 0.55), 0.05, 0.05, "metal", None, segments=4)
    p.box((0.6, 1.36, 0.6), (0.3, 0.03, 0.12), "reflector", None)
    # A prop at the back keeps it level.
    p.box((0, 1.2, 0.33), (0.12, 0.12, 0.66), "wood_dark", None)


def corn_row(p):
    """A row of dry corn, 4 m along x and 0.6 m deep, stalks about 1.6 m tall: walked through, so
    it has no collider."""
    for i in range(9):
        x = -1.8 + i * 0.45
        lean = 0.08 * math.sin(i * 2.1)
        h = 1.4 + 0.25 * math.sin(i * 1.7 + 0.4)
        y = 0.12 * math.sin(i * 3.3)
        p.cone((x, y, 0), (x + lean, y + 0.05, h), 0.05, "grass_dry", None, segments=3)
        p.cone((x, y, 0.5), (x + 0.35, y - 0.12, 0.95), 0.06, "straw", None, segments=3)
        p.cone((x, y, 0.8), (x - 0.3, y + 0.15, 1.2), 0.05, "grass_dry", None, segments=3)
        if i % 2 == 0:
            p.ball((x + 0.04, y - 0.06, 0.85), (0.05, 0.05, 0.12), "amber", None, segments=4,
                   rings=3)
    p.box((0, 0, 0.04), (4.0, 0.5, 0.08), "dirt_dark", None, top=(0.95, 0.5))


def fuel_pump(p):
    """A fuel pump on its concrete island: the island 1.6 by 0.9 m (x from -0.8 to 0.8), the pump
    2 m tall with a lit price panel, a hose on each side and a bollard at each end."""
    p.box((0, 0, 0.1), (1.6, 0.9, 0.2), "concrete", None, top=(0.97, 0.95))
    p.box((0, 0, 0.21), (1.62, 0.92, 0.02), "hazard", None)
    p.box((0, 0, 1.05), (0.8, 0.5, 1.7), "paint_red", None)
    p.box((0, 0, 1.95), (0.86, 0.56, 0.12), "white", None)
    for sy in (-1, 1):
        y = sy * 0.26
        p.box((0, y, 1.45), (0.6, 0.02, 0.36), "lamp", None)
        p.box((0, y, 1.0), (0.5, 0.02, 0.3), "black", None)
        p.box((-0.22, y * 1.1, 0.85), (0.12, 0.06, 0.2), "metal_dark", None)
    for sx in (-1, 1):
        p.tube((sx * 0.42, 0, 1.3), (sx * 0.5, 0, 0.3), 0.03, 0.03, "rubber", None, segments=4)
        p.box((sx * 0.44, 0, 1.32), (0.06, 0.1, 0.18), "metal_dark", None)
        p.tube((sx * 0.72, 0, 0.2), (sx * 0.72, 0, 0.95), 0.06, 0.06, "hazard", None, segments=6)
        p.tube((sx * 0.72, 0, 0.62), (sx * 0.72, 0, 0.72), 0.065, 0.065, "black", None,
               segments=6)


def kiosk(p):
    """The station's shop: a flat-roofed box 5 m wide and 4 m deep (x from -2.5 to 2.5, y from -2
    to 2), 3 m high, glass across the front lit from inside, a door, a sign along the roof edge
    and a drinks fridge and a bin by the door."""
    p.box((0, 0, 0.08), (5.2, 4.2, 0.16), "concrete", None)
    p.box((0, 0, 1.55), (5.0, 4.0, 2.8), "cream", None)
    p.box((0, 0, 3.05), (5.3, 4.3, 0.3), "white", None)
    p.box((0, -2.16, 3.05), (5.32, 0.04, 0.24), "paint_red", None)
    p.box((0, -2.19, 3.05), (2.2, 0.03, 0.14), "white", None)
    # The front: a lit window either side of the door, a steel frame round each pane.
    f = -2.02
    for x in (-1.5, 1.5):
        p.box((x, f, 1.45), (1.7, 0.04, 1.5), "metal_dark", None)
        p.box((x, f - 0.01, 1.45), (1.56, 0.04, 1.36), "lamp", None)
        p.box((x, f - 0.02, 0.95), (1.56, 0.03, 0.06), "metal_dark", None)
    p.box((0, f, 1.2), (0.95, 0.04, 2.1), "metal_dark", None)
    p.box((0, f - 0.01, 1.2), (0.8, 0.04, 1.95), "glass", None)
    # Air conditioning on the roof, a fridge and a bin on the forecourt side.
    p.box((1.2, 0.8, 3.45), (1.0, 0.8, 0.5), "metal_light", None)
    p.box((-1.4, 0.6, 3.3), (0.5, 0.5, 0.2), "metal", None)
    p.box((-2.25, -2.35, 0.75), (0.6, 0.5, 1.5), "tarp", None)
    p.box((-2.25, -2.61, 0.85), (0.48, 0.03, 1.1), "glass", None)
    p.tube((2.3, -2.4, 0.16), (2.3, -2.4, 0.9), 0.22, 0.24, "metal_dark", None, segments=8)
    # The back door and a pipe down a corner.
    p.box((0.8, 2.02, 1.1), (0.9, 0.04, 2.0), "metal", None)
    p.tube((2.45, 1.95, 0.16), (2.45, 1.95, 3.0), 0.05, 0.05, "metal", None, segments=4)


def price_sign(p):
    """The station's tall price sign by the road: a pole 5 m high carrying a lit board 1.6 m
    wide, its foot 0.5 m square."""
    p.box((0, 0, 0.2), (0.5, 0.5, 0.4), "concrete", None, top=(0.85, 0.85))
    p.tube((0, 0, 0.4), (0, 0, 4.2), 0.09, 0.09, "metal_dark", None, segments=6)
    p.box((0, 0, 4.5), (1.6, 0.3, 1.4), "paint_red", None)
    for sy in (-1, 1):
        p.box((0, sy * 0.16, 4.75), (1.36, 0.02, 0.5), "white", None)
        for z in (4.2, 4.36):
            p.box((0.1, sy * 0.165, z), (0.9, 0.02, 0.12), "lamp", None)


def snowy_pine(p):
    """A pine of four tiers, 4.6 m, each tier's top half white with snow and a drift at its
    foot; the trunk within 0.4 m of the middle."""
    p.tube((0, 0, 0), (0, 0, 1.2), 0.16, 0.12, "bark", None, segments=6)
    tiers = ((0.8, 1.45, 1.0), (1.75, 1.15, 0.9), (2.6, 0.85, 0.85), (3.35, 0.55, 0.75))
    for z, radius, height in tiers:
        p.tube((0, 0, z), (0, 0, z + 0.22), radius * 0.6, radius, "pine", None, segments=8)
        p.tube((0, 0, z + 0.22), (0, 0, z + 0.22 + height * 0.45), radius, radius * 0.55,
               "leaf_dark", None, segments=8)
        p.cone((0, 0, z + 0.22 + height * 0.45 - 0.02), (0, 0, z + 0.22 + height), radius * 0.6,
               "snow", None, segments=8)
    p.cone((0, 0, 4.0), (0, 0, 4.6), 0.22, "snow", None, segments=6)
    p.tube((0, 0, 0), (0, 0, 0.12), 1.2, 0.9, "snow_shade", None, segments=8)


def cabin(p):
    """A log cabin, 4.4 m wide and 5.4 m long (x from -2.2 to 2.2, y from -2.7 to 2.7), its
    roof heavy with snow, a stone chimney, a lit window each side of the door and a woodpile."""
    for i in range(7):
        z = 0.18 + i * 0.36
        colour = "wood" if i % 2 == 0 else "wood_dark"
        p.tube((-2.0, -2.55, z), (-2.0, 2.55, z), 0.2, 0.2, colour, None, segments=6)
        p.tube((2.0, -2.55, z), (2.0, 2.55, z), 0.2, 0.2, colour, None, segments=6)
        p.tube((-2.2, -2.5, z + 0.18), (2.2, -2.5, z + 0.18), 0.2, 0.2, colour, None, segments=6)
        p.tube((-2.2, 2.5, z + 0.18), (2.2, 2.5, z + 0.18), 0.2, 0.2, colour, None, segments=6)
    p.box((0, 0, 1.3), (3.8, 4.8, 2.6), "wood_dark", None)
    gable(p, 2.2, 2.7, 2.6, 4.0, "snow", overhang=0.35)
    p.box((0, 0, 4.02), (0.3, 6.0, 0.1), "snow_shade", None)
    for sy in (-1, 1):
        y = sy * 2.55
        p.solid([(-2.1, y, 2.6), (2.1, y, 2.6), (0, y, 3.95), (-2.1, y + sy * 0.1, 2.6),
                 (2.1, y + sy * 0.1, 2.6), (0, y + sy * 0.1, 3.95)],
                [(0, 1, 2), (3, 5, 4), (0, 2, 5, 3), (1, 4, 5, 2), (0, 3, 4, 1)], "wood", None)
    # The door and the windows at the front.
    f = -2.72
    p.box((0, f, 1.05), (0.9, 0.06, 1.9), "wood_dark", None)
    p.box((0.3, f - 0.04, 1.0), (0.08, 0.04, 0.08), "metal_light", None)
    for x in (-1.3, 1.3):
        p.box((x, f, 1.5), (0.8, 0.06, 0.7), "wood_light", None)
        p.box((x, f - 0.02, 1.5), (0.64, 0.05, 0.54), "lamp", None)
    # The chimney up the side wall, smoke-blackened at the top.
    p.box((2.35, 1.0, 2.1), (0.6, 0.8, 4.2), "rock", None, top=(0.85, 0.85))
    p.box((2.35, 1.0, 4.3), (0.5, 0.66, 0.25), "rock_dark", None)
    # A woodpile against the front wall, snow on it.
    p.box((-1.4, f - 0.4, 0.35), (1.2, 0.5, 0.7), "wood", None)
    for i in range(3):
        p.tube((-1.95, f - 0.66, 0.15 + i * 0.22), (-0.85, f - 0.66, 0.15 + i * 0.22), 0.1, 0.1,
               "wood_light", None, segments=5)
    p.box((-1.4, f - 0.4, 0.74), (1.2, 0.5, 0.08), "snow", None)


def ice_rock(p):
    """A low boulder capped with snow and ringed with ice, 1.8 by 1.3 m."""
    p.box((0, 0, 0.05), (2.2, 1.7, 0.1), "ice", None, top=(0.9, 0.85))
    p.box((0, 0, 0.45), (1.8, 1.3, 0.8), "rock_dark", None, top=(0.7, 0.65))
    p.box((0.1, -0.05, 0.95), (1.25, 0.85, 0.25), "rock", None, top=(0.7, 0.6), turn=12)
    p.box((0.1, -0.05, 1.12), (0.9, 0.6, 0.12), "snow", None, top=(0.7, 0.7), turn=12)
    p.box((-0.6, 0.3, 0.9), (0.5, 0.4, 0.14), "snow", None, turn=-20)


def container_parts(p, colour):
    """A 6 m shipping container (x from -3 to 3, y from -1.25 to 1.25), 2.6 m high: ribbed
    walls, a frame of darker corner posts, doors with locking bars at one end and a white
    stripe of lettering."""
    p.box((0, 0, 1.3), (6.0, 2.44, 2.6), colour, None)
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.box((sx * 2.95, sy * 1.17, 1.3), (0.12, 0.12, 2.62), "metal_dark", None)
    for sy in (-1, 1):
        p.box((0, sy * 1.17, 2.56), (6.0, 0.12, 0.1), "metal_dark", None)
        p.box((0, sy * 1.17, 0.06), (6.0, 0.12, 0.12), "metal_dark", None)
        for i in range(9):
            p.box((-2.4 + i * 0.6, sy * 1.23, 1.3), (0.12, 0.02, 2.3), colour, None)
        p.box((-0.8, sy * 1.25, 2.2), (2.4, 0.02, 0.22), "white", None)
    # The doors at +x: two leaves, four bars, the reflector of a seal.
    p.box((3.01, 0, 1.3), (0.04, 2.3, 2.4), colour, None)
    for y in (-0.85, -0.35, 0.35, 0.85):
        p.box((3.05, y, 1.3), (0.04, 0.05, 2.3), "metal_light", None)
    p.box((3.04, 0, 1.3), (0.04, 0.03, 2.4), "metal_dark", None)
    p.box((3.06, 0.1, 1.2), (0.03, 0.12, 0.12), "hazard", None)


def container_model(name, colour):
    static(name, lambda p: container_parts(p, colour), max_triangles=500, distance=13.0,
           azimuth=35,
           target_z=1.2)


def rail_track(p):
    """A 4 m length of track along y (y from -2 to 2): two rails 1.44 m apart on seven sleepers
    in a bed of ballast; low enough to walk over, so it has no collider."""
    p.box((0, 0, 0.05), (2.6, 4.0, 0.1), "rock_dark", None, top=(0.85, 1.0))
    for i in range(7):
        y = -1.72 + i * 0.573
        p.box((0, y, 0.13), (2.3, 0.24, 0.1), "wood_dark", None)
    for sx in (-1, 1):
        p.box((sx * 0.72, 0, 0.22), (0.08, 4.0, 0.1), "steel", None)
        p.box((sx * 0.72, 0, 0.19), (0.14, 4.0, 0.03), "rust", None)


def wagon(p):
    """A rusted box wagon standing on track-width bogies: 2.8 m wide and 9 m long (x from -1.4 to
    1.4, y from -4.5 to 4.5), 3.6 m high, a sliding door half open on one side."""
    for sy in (-1, 1):
        y = sy * 3.0
        p.box((0, y, 0.55), (2.0, 1.8, 0.3), "metal_dark", None)
        for sx in (-1, 1):
            for dy in (-0.6, 0.6):
                p.tube((sx * 0.75, y + dy, 0.42), (sx * 0.68, y + dy, 0.42), 0.42, 0.42,
                       "metal", None, segments=8)
    p.box((0, 0, 0.85), (2.8, 9.0, 0.3), "metal_dark", None)
    p.box((0, 0, 2.35), (2.8, 8.8, 2.7), "rust", None)
    p.box((0, 0, 3.75), (2.9, 8.9, 0.14), "metal", None, top=(0.7, 1.0))
    for sx in (-1, 1):
        for i in range(8):
            p.box((sx * 1.41, -3.85 + i * 1.1, 2.35), (0.03, 0.08, 2.7), "trousers_dark", None)
        p.box((sx * 1.42, -2.6, 2.9), (0.02, 2.2, 0.3), "cream", None)
    # The sliding door on the right side, pushed back along its rail, the hold dark behind it.
    p.box((1.42, 0.4, 2.2), (0.03, 1.2, 2.2), "black", None)
    p.box((1.48, 1.6, 2.2), (0.05, 1.6, 2.3), "container_red", None)
    p.box((1.5, 0.8, 3.4), (0.04, 3.4, 0.08), "metal", None)
    # Couplers and buffers at both ends, a ladder at one corner.
    for sy in (-1, 1):
        y = sy * 4.6
        for sx in (-1, 1):
            p.tube((sx * 0.9, y - sy * 0.1, 1.0), (sx * 0.9, y + sy * 0.15, 1.0), 0.14, 0.14,
                   "metal_light", None, segments=6)
        p.box((0, y, 0.95), (0.3, 0.3, 0.2), "metal_dark", None)
    for i in range(5):
        p.box((-1.3, -4.52, 1.2 + i * 0.5), (0.5, 0.04, 0.05), "metal_light", None)


def flood_light(p):
    """A yard floodlight mast: a lattice tower 7 m high, 1 m square at the foot, a ladder and a
    frame of four lamps at the top facing forward."""
    top = 6.6
    for sx in (-1, 1):
        for sy in (-1, 1):
            p.tube((sx * 0.45, sy * 0.45, 0), (sx * 0.15, sy * 0.15, top), 0.05, 0.04, "metal",
                   None, segments=4)
    for z0, z1 in ((0.2, 2.2), (2.2, 4.2), (4.2, 6.2)):
        k0 = 0.45 - 0.3 * z0 / top
        k1 = 0.45 - 0.3 * z1 / top
        for a, b in (((-1, -1), (1, 1)), ((1, -1), (-1, 1))):
            p.tube((a[0] * k0, a[1] * k0, z0), (b[0] * k1, b[1] * k1, z1), 0.025, 0.025,
                   "metal_light", None, segments=3)
    p.box((0, 0, 0.15), (1.1, 1.1, 0.3), "concrete", None)
    p.box((0, 0, top + 0.05), (0.6, 0.6, 0.1), "metal_dark", None)
    p.box((0, -0.2, top + 0.5), (1.6, 0.12, 0.9), "metal_dark", None)
    for x in (-0.4, 0.4):
        for z in (top + 0.28, top + 0.72):
            p.box((x, -0.28, z), (0.6, 0.06, 0.32), "bulb", None)


def main():
    static("Barn", barn, max_triangles=500, distance=17.0, azimuth=30, target_z=2.0)
    static("HayCart", hay_cart, distance=6.0, azimuth=35, target_z=0.8)
    static("CornRow", corn_row, distance=6.0, azimuth=25, target_z=0.7)
    static("FuelPump", fuel_pump, distance=4.6, azimuth=35, target_z=0.9)
    static("Kiosk", kiosk, distance=12.0, azimuth=30, target_z=1.5)
    static("PriceSign", price_sign, distance=9.0, azimuth=30, target_z=2.6)
    static("SnowyPine", snowy_pine, max_triangles=500, distance=11.0, azimuth=30, target_z=2.2)
    static("Cabin", cabin, max_triangles=900, distance=12.0, azimuth=30, target_z=1.6)
    static("IceRock", ice_rock, distance=5.0, azimuth=30, target_z=0.5)
    container_model("ContainerBlue", "container_blue")
    container_model("ContainerRed", "container_red")
    container_model("ContainerGreen", "container_green")
    static("RailTrack", rail_track, distance=7.0, azimuth=30, target_z=0.1)
    static("Wagon", wagon, max_triangles=700, distance=16.0, azimuth=40, target_z=1.8)
    static("FloodLight", flood_light, distance=13.0, azimuth=30, target_z=3.5)


main()
