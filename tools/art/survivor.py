# Makes the survivor (blue jacket, orange cap, backpack, rifle held forward): Survivor.glb + preview.
"""Run headless: blender -b --factory-startup --python tools/art/survivor.py (scripts/art does).

Built facing -Y in Blender (+z in the game), about 1.8 m tall; the rest pose is the aiming pose,
the rifle held forward at chest height, so every action starts from and returns to it.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

NAME = "Survivor"

BONES = [
    ("Root", (0, 0, 0), (0, 0, 0.3), None),
    ("Hips", (0, 0, 0.95), (0, 0, 1.1), "Root"),
    ("Spine", (0, 0, 1.05), (0, 0, 1.3), "Hips"),
    ("Chest", (0, 0, 1.3), (0, 0, 1.5), "Spine"),
    ("Head", (0, 0, 1.52), (0, 0, 1.8), "Chest"),
    ("UpperArm.R", (-0.22, 0, 1.45), (-0.24, -0.16, 1.24), "Chest"),
    ("LowerArm.R", (-0.24, -0.16, 1.24), (-0.1, -0.38, 1.26), "UpperArm.R"),
    ("UpperArm.L", (0.22, 0, 1.45), (0.22, -0.22, 1.28), "Chest"),
    ("LowerArm.L", (0.22, -0.22, 1.28), (0.06, -0.56, 1.3), "UpperArm.L"),
    ("Thigh.R", (-0.1, 0, 0.92), (-0.1, 0, 0.5), "Hips"),
    ("Shin.R", (-0.1, 0, 0.5), (-0.1, 0, 0.08), "Thigh.R"),
    ("Thigh.L", (0.1, 0, 0.92), (0.1, 0, 0.5), "Hips"),
    ("Shin.L", (0.1, 0, 0.5), (0.1, 0, 0.08), "Thigh.L"),
    ("Rifle", (-0.08, -0.1, 1.3), (-0.08, -0.9, 1.3), "Chest"),
]


def body(p):
    # Legs: jeans, dark boots with a toe.
    for side in (-1, 1):
        x = 0.1 * side
        bone = ".R" if side < 0 else ".L"
        p.tube((x, 0, 0.95), (x, 0, 0.5), 0.085, 0.07, "jeans", "Thigh" + bone)
        p.tube((x, 0, 0.52), (x, 0, 0.12), 0.068, 0.055, "jeans_dark", "Shin" + bone,
               detail=True)
        p.box((x, -0.02, 0.07), (0.12, 0.2, 0.14), "boot", "Shin" + bone, detail=True)
        p.box((x, -0.12, 0.04), (0.11, 0.08, 0.08), "boot_sole", "Shin" + bone, detail=True)
        if p.light:
            # The shin and its boot as one box, the boot's footprint below and the knee above.
            p.box((x, -0.02, 0.26), (0.12, 0.2, 0.52), "jeans_dark", "Shin" + bone,
                  top=(1.0, 0.6), shift=(0, 0.02))
    p.box((0, 0, 0.96), (0.34, 0.2, 0.12), "jeans_dark", "Hips")
    p.box((0, 0, 1.03), (0.35, 0.21, 0.05), "leather", "Hips", detail=True)
    # Jacket: wider at the shoulders, a lighter chest panel, collar and shoulder pads.
    p.box((0, 0, 1.18), (0.36, 0.22, 0.26), "jacket", "Spine", top=(1.1, 1.05), detail=True)
    p.box((0, 0, 1.4), (0.4, 0.24, 0.18), "jacket", "Chest", top=(1.05, 0.95), detail=True)
    if p.light:
        p.box((0, 0, 1.27), (0.36, 0.22, 0.44), "jacket", "Chest", top=(1.17, 1.05))
    p.box((0, -0.1, 1.3), (0.2, 0.06, 0.28), "denim_light", "Chest", detail=True)
    p.box((0, 0, 1.06), (0.38, 0.23, 0.05), "jacket_dark", "Spine", detail=True)
    p.tube((0, 0, 1.47), (0, 0, 1.54), 0.09, 0.08, "jacket_dark", "Chest", segments=6,
           detail=True)
    for side in (-1, 1):
        p.box((0.22 * side, 0, 1.45), (0.12, 0.16, 0.1), "jacket_dark", "Chest", detail=True)
    # Head: neck, face, eyes and nose towards -Y, hair at the back, the orange cap and its brim.
    p.tube((0, 0, 1.5), (0, 0, 1.6), 0.05, 0.05, "skin", "Head", segments=6, detail=True)
    p.ball((0, 0, 1.68), (0.1, 0.11, 0.12), "skin", "Head", segments=8, rings=6)
    for side in (-1, 1):
        p.box((0.04 * side, -0.1, 1.69), (0.03, 0.02, 0.025), "eye", "Head")
    p.box((0, -0.11, 1.65), (0.03, 0.03, 0.04), "skin_dark", "Head")
    p.box((0, 0.07, 1.66), (0.17, 0.06, 0.1), "hair", "Head", detail=True)
    p.ball((0, 0, 1.75), (0.115, 0.125, 0.075), "orange", "Head", segments=8, rings=4,
           detail=True)
    p.box((0, -0.15, 1.74), (0.18, 0.12, 0.025), "orange_dark", "Head", detail=True)
    if p.light:
        # The cap and its brim as one orange box, reaching forward over the face.
        p.box((0, -0.03, 1.77), (0.2, 0.26, 0.06), "orange", "Head", top=(0.75, 0.6),
              shift=(0, 0.04))


def arms(p):
    p.tube((-0.22, 0, 1.45), (-0.24, -0.16, 1.24), 0.06, 0.05, "jacket", "UpperArm.R")
    p.tube((-0.24, -0.16, 1.24), (-0.1, -0.38, 1.26), 0.05, 0.042, "jacket", "LowerArm.R")
    p.box((-0.1, -0.4, 1.25), (0.07, 0.08, 0.08), "skin", "LowerArm.R", detail=True)
    p.tube((0.22, 0, 1.45), (0.22, -0.22, 1.28), 0.06, 0.05, "jacket", "UpperArm.L")
    p.tube((0.22, -0.22, 1.28), (0.06, -0.56, 1.3), 0.05, 0.042, "jacket", "LowerArm.L")
    p.box((0.06, -0.57, 1.28), (0.07, 0.08, 0.07), "skin", "LowerArm.L", detail=True)


def rifle(p):
    # Chunky on purpose: it has to read from six metres up at night.
    p.box((-0.08, -0.32, 1.32), (0.07, 0.4, 0.11), "gunmetal", "Rifle", detail=True)
    p.box((-0.08, -0.62, 1.32), (0.08, 0.22, 0.09), "wood", "Rifle", detail=True)
    if p.light:
        # The receiver and the handguard as one body.
        p.box((-0.08, -0.425, 1.32), (0.075, 0.61, 0.11), "gunmetal", "Rifle")
    p.tube((-0.08, -0.72, 1.34), (-0.08, -1.02, 1.34), 0.022, 0.022, "steel", "Rifle",
           segments=6)
    p.tube((-0.08, -1.0, 1.34), (-0.08, -1.06, 1.34), 0.032, 0.032, "metal_dark", "Rifle",
           segments=6)
    p.box((-0.08, 0.0, 1.29), (0.06, 0.26, 0.1), "wood", "Rifle", top=(1.0, 1.0))
    p.box((-0.08, -0.36, 1.22), (0.05, 0.07, 0.14), "metal_dark", "Rifle", detail=True)
    p.box((-0.08, -0.22, 1.24), (0.045, 0.05, 0.09), "wood_dark", "Rifle", detail=True)
    p.tube((-0.08, -0.2, 1.41), (-0.08, -0.42, 1.41), 0.03, 0.03, "metal_dark", "Rifle",
           segments=6, detail=True)
    p.box((-0.08, -0.46, 1.39), (0.02, 0.02, 0.05), "orange", "Rifle")


def backpack(p):
    p.box((0, 0.2, 1.28), (0.32, 0.16, 0.36), "canvas", "Chest", top=(0.95, 0.9))
    p.box((0, 0.21, 1.48), (0.3, 0.15, 0.06), "canvas_dark", "Chest", detail=True)
    p.box((0, 0.29, 1.22), (0.2, 0.05, 0.16), "canvas_dark", "Chest", detail=True)
    p.tube((-0.2, 0.2, 1.08), (0.2, 0.2, 1.08), 0.07, 0.07, "orange_dark", "Chest", segments=8)
    for side in (-1, 1):
        p.box((0.11 * side, -0.12, 1.3), (0.05, 0.02, 0.3), "canvas_dark", "Chest", detail=True)


def actions(arm):
    a = common.Actions(arm)
    a.action("Idle", [
        (0, {}, {}),
        (24, {"Spine": (2, 0, 0), "Chest": (-2, 0, 0), "Head": (0, 0, 6),
              "UpperArm.R": (2, 0, 0), "UpperArm.L": (2, 0, 0)}, {"Hips": (0, 0, -0.012)}),
    ], loop=True)
    step = {"Thigh.R": (-28, 0, 0), "Shin.R": (8, 0, 0), "Thigh.L": (26, 0, 0),
            "Shin.L": (30, 0, 0), "Hips": (0, 0, -4), "Chest": (0, 0, 5)}
    mirror = {"Thigh.L": (-28, 0, 0), "Shin.L": (8, 0, 0), "Thigh.R": (26, 0, 0),
              "Shin.R": (30, 0, 0), "Hips": (0, 0, 4), "Chest": (0, 0, -5)}
    passing_r = {"Thigh.R": (10, 0, 0), "Shin.R": (50, 0, 0), "Spine": (4, 0, 0)}
    passing_l = {"Thigh.L": (10, 0, 0), "Shin.L": (50, 0, 0), "Spine": (4, 0, 0)}
    a.action("Walk", [
        (0, step, {"Hips": (0, 0, -0.04)}),
        (6, passing_r, {"Hips": (0, 0, 0.01)}),
        (12, mirror, {"Hips": (0, 0, -0.04)}),
        (18, passing_l, {"Hips": (0, 0, 0.01)}),
    ], loop=True)
    a.action("Shoot", [
        (0, {}, {}),
        (1, {"Chest": (-6, 0, 0), "Spine": (-2, 0, 0), "Rifle": (-5, 0, 0), "Head": (-3, 0, 0)},
         {"Rifle": (0, 0.05, 0)}),
        (6, {}, {}),
    ])
    a.action("Hit", [
        (0, {}, {}),
        (3, {"Spine": (-14, 0, -6), "Chest": (-8, 0, 0), "Head": (-18, 0, 8),
             "UpperArm.L": (15, 0, 0), "Thigh.R": (-10, 0, 0), "Shin.R": (15, 0, 0)},
         {"Root": (0, 0.06, 0)}),
        (10, {}, {}),
    ])
    slump = {"Thigh.R": (-50, 0, 0), "Thigh.L": (-40, 0, 0), "Shin.R": (85, 0, 0),
             "Shin.L": (75, 0, 0), "Spine": (20, 0, 0), "Head": (20, 0, 0),
             "UpperArm.R": (35, 0, 0), "UpperArm.L": (40, 0, 0), "Rifle": (30, 0, 0)}
    lying = {"Root": (-86, 0, 0), "Thigh.R": (-10, 0, 5), "Thigh.L": (-5, 0, -5),
             "Shin.R": (15, 0, 0), "Shin.L": (10, 0, 0), "Head": (-10, 0, 25),
             "UpperArm.R": (50, 0, -30), "UpperArm.L": (60, 0, 30), "LowerArm.L": (0, 0, 20),
             "Rifle": (0, 0, 50)}
    a.action("Death", [
        (0, {}, {}),
        (10, slump, {"Hips": (0, 0, -0.28)}),
        (24, lying, {"Root": (0, 0, 0.22)}),
        (36, dict(lying, Head=(-10, 0, 30)), {"Root": (0, 0, 0.2)}),
    ])
    return a


def main():
    common.make_model(NAME, BONES, [body, arms, rifle, backpack], actions,
                      ("Idle", "Walk", "Shoot", "Hit", "Death"), max_bones=14,
                      distance=4.2, azimuth=35, target_z=0.9)


main()
