#!/usr/bin/env python3
# Makes the characters' shared palette texture (Models/Palette.png) and maps colour names to UVs.
"""The models are coloured by UV: every face samples the middle of one 2 x 2 texel square of a
16 x 32 texture (128 colours) (nearest filtering), so a colour is exact however the exporter splits vertices.

Run from anywhere: tools/art/palette.py writes assets/Resources/Models/Palette.png, and beside it
PaletteRotten.png: the same layout with the zombie's skin and clothes recoloured (ROTTEN), so a
zombie drawn with it is another zombie. The Blender scripts import this file for uv(name). Only the
standard library is used.
"""
import os
import sys

# The project's one PNG writer lives with the other picture generators, a folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from make_textures import write_png  # noqa: E402

WIDTH, HEIGHT = 16, 32
CELL = 2
PER_ROW = WIDTH // CELL
CAPACITY = PER_ROW * (HEIGHT // CELL)

MODELS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                      "Resources", "Models")
OUT = os.path.join(MODELS, "Palette.png")
ROTTEN_OUT = os.path.join(MODELS, "PaletteRotten.png")

# Muted, a little saturated so that they survive a dark blue night light; ordered by family, eight
# to a row of the texture.
COLOURS = [
    # skin
    ("skin_light", (232, 190, 150)), ("skin", (205, 150, 110)), ("skin_dark", (140, 95, 65)),
    ("hair", (60, 40, 28)), ("eye", (20, 20, 24)), ("mouth", (110, 30, 30)),
    ("white", (235, 235, 230)), ("black", (18, 18, 22)),
    # zombie greens and greys
    ("zombie_skin", (128, 150, 110)), ("zombie_skin_dark", (88, 108, 78)),
    ("zombie_pale", (170, 180, 150)), ("zombie_grey", (110, 112, 104)),
    ("zombie_eye", (235, 220, 90)), ("blood", (120, 20, 18)), ("rot", (70, 80, 50)),
    ("bone", (220, 210, 180)),
    # cloth blues
    ("jacket", (45, 90, 160)), ("jacket_dark", (30, 58, 110)), ("jeans", (50, 62, 90)),
    ("jeans_dark", (34, 42, 64)), ("denim_light", (90, 120, 170)), ("navy", (22, 30, 56)),
    ("teal", (40, 120, 120)), ("olive", (90, 96, 52)),
    # cloth reds and browns
    ("shirt_red", (170, 40, 36)), ("shirt_red_dark", (110, 26, 24)), ("rag", (130, 110, 90)),
    ("trousers_brown", (92, 72, 52)), ("trousers_dark", (58, 46, 36)), ("canvas", (120, 104, 66)),
    ("canvas_dark", (84, 72, 46)), ("leather", (96, 60, 34)),
    # metal greys
    ("metal_dark", (40, 42, 46)), ("metal", (78, 82, 88)), ("metal_light", (140, 146, 152)),
    ("gunmetal", (54, 58, 64)), ("steel", (170, 175, 180)), ("rubber", (28, 28, 30)),
    ("boot", (44, 36, 30)), ("boot_sole", (24, 22, 20)),
    # wood
    ("wood_light", (170, 124, 76)), ("wood", (128, 86, 50)), ("wood_dark", (84, 56, 34)),
    ("straw", (196, 170, 100)), ("rope", (160, 140, 100)), ("cork", (150, 110, 70)),
    ("bark", (70, 50, 36)), ("ash", (100, 96, 90)),
    # orange accents
    ("orange", (240, 130, 30)), ("orange_dark", (190, 90, 20)), ("amber", (250, 180, 50)),
    ("flame", (255, 210, 90)), ("hazard", (230, 180, 40)), ("rust", (150, 70, 30)),
    ("reflector", (255, 240, 200)), ("muzzle", (255, 245, 180)),
    # dog fur
    ("fur", (134, 116, 94)), ("fur_dark", (88, 76, 62)), ("fur_mangy", (156, 150, 120)),
    ("nose", (24, 20, 20)), ("gum", (150, 60, 64)), ("tooth", (230, 224, 200)),
    ("claw", (50, 46, 40)), ("collar", (150, 30, 30)),
    # ground and plants
    ("grass", (86, 112, 58)), ("grass_dark", (58, 80, 42)), ("grass_dry", (140, 134, 74)),
    ("leaf", (62, 104, 52)), ("leaf_dark", (38, 70, 40)), ("pine", (34, 62, 48)),
    ("dirt", (112, 88, 62)), ("dirt_dark", (76, 60, 44)),
    # stone and concrete
    ("rock", (112, 110, 104)), ("rock_dark", (74, 74, 72)), ("rock_light", (150, 148, 138)),
    ("concrete", (150, 146, 136)), ("concrete_dark", (104, 100, 94)), ("asphalt", (52, 52, 56)),
    ("sand", (190, 168, 120)), ("mud", (66, 52, 40)),
    # the outpost's paints and cloth
    ("army", (84, 96, 60)), ("army_dark", (56, 64, 42)), ("sandbag", (168, 148, 104)),
    ("sandbag_dark", (128, 110, 76)), ("tarp", (50, 84, 120)), ("tarp_dark", (34, 58, 86)),
    ("cream", (226, 214, 184)), ("paint_red", (176, 40, 34)),
    # lights, signs and loot
    ("lamp", (255, 214, 140)), ("bulb", (255, 246, 220)), ("paint_red_dark", (118, 26, 24)),
    ("money", (90, 160, 80)), ("money_dark", (52, 110, 54)), ("gold", (232, 190, 60)),
    ("cross_red", (210, 36, 36)), ("signal_green", (80, 230, 120)),
    # the maps' snow, ice, glass and painted steel
    ("snow", (232, 238, 246)), ("snow_shade", (186, 202, 224)), ("ice", (150, 196, 222)),
    ("glass", (120, 170, 196)), ("barn_red", (150, 44, 34)), ("container_blue", (44, 92, 140)),
    ("container_red", (160, 62, 40)), ("container_green", (62, 112, 80)),
]

# The second zombie: longer dead, its skin gone a pale blue-grey, a green work shirt where the first
# one wears red, near-black trousers. Every other colour stays, so the eyes and blood still read.
ROTTEN = {
    "zombie_skin": (140, 152, 162), "zombie_skin_dark": (92, 102, 114),
    "zombie_pale": (188, 196, 200), "zombie_grey": (74, 78, 84),
    "shirt_red": (70, 108, 58), "shirt_red_dark": (44, 70, 38),
    "trousers_brown": (46, 42, 40), "trousers_dark": (30, 28, 28),
}

INDEX = {name: i for i, (name, _) in enumerate(COLOURS)}
assert len(COLOURS) <= CAPACITY, "the palette holds %d colours" % CAPACITY
assert len(INDEX) == len(COLOURS), "palette names repeat"
assert set(ROTTEN) <= set(INDEX), "ROTTEN recolours colours the palette lacks: %s" % sorted(
    set(ROTTEN) - set(INDEX))


def uv(name):
    """The UV (Blender's convention, v up) of the middle of the colour's 2 x 2 square."""
    if name not in INDEX:
        raise KeyError("palette.py: no colour named '%s'" % name)
    i = INDEX[name]
    col, row = i % PER_ROW, i // PER_ROW
    # PNG rows count down from the top, UV v counts up from the bottom.
    return ((col * CELL + CELL / 2) / WIDTH, 1.0 - (row * CELL + CELL / 2) / HEIGHT)


def pixel_of(overrides):
    """The texel colours of the palette, with `overrides` (name -> rgb) for the usual ones."""
    def pixel(x, y):
        i = (y // CELL) * PER_ROW + x // CELL
        if i >= len(COLOURS):
            return [255, 0, 255, 255]
        name, rgb = COLOURS[i]
        return list(overrides.get(name, rgb)) + [255]
    return pixel


if __name__ == "__main__":
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    write_png(OUT, WIDTH, HEIGHT, pixel_of({}))
    print("palette.py: wrote %s (%d colours)" % (os.path.normpath(OUT), len(COLOURS)))
    write_png(ROTTEN_OUT, WIDTH, HEIGHT, pixel_of(ROTTEN))
    print("palette.py: wrote %s (%d recoloured)" % (os.path.normpath(ROTTEN_OUT), len(ROTTEN)))
