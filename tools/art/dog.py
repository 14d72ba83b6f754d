# Makes the zombie dog (low, long, four legs, snapping jaw): Dog.glb + preview.
"""Run headless: blender -b --factory-startup --python tools/art/dog.py (scripts/art does).

Built facing -Y in Blender (+z in the game): about 0.6 m at the shoulder and 1.3 m from nose to
tail. The rest pose stands square on all four legs with the jaw shut.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

NAME = "Dog"

LEGS = {  # hip or shoulder, knee, paw; x is for the right side (-x)
    "Front": ((-0.1, -0.3, 0.45), (-0.1, -0.28, 0.22), (-0.1, -0.32, 0.03), "Chest"),
    "Back": ((-0.1, 0.28, 0.45), (-0.1, 0.34, 0.24), (-0.1, 0.29, 0.03), "Hips"),
}

BONES = [
    ("Root", (0, 0, 0), (0, 0, 0.2), None),
    ("Hips", (0, 0.3, 0.5), (0, 0.0, 0.52), "Root"),
    ("Chest", (0, 0.0, 0.52), (0, -0.32, 0.55), "Hips"),
    ("Head", (0, -0.38, 0.6), (0, -0.62, 0.62), "Chest"),
    ("Jaw", (0, -0.52, 0.56), (0, -0.74, 0.53), "Head"),
    ("Tail", (0, 0.38, 0.55), (0, 0.62, 0.64), "Hips"),
]
for _leg, (_top, _knee, _paw, _parent) in LEGS.items():
    for _side, _sx in ((".R", 1), (".L", -1)):
        BONES.append((_leg + "Upper" + _side, (_top[0] * _sx,) + _top[1:],
                      (_knee[0] * _sx,) + _knee[1:], _parent))
        BONES.append((_leg + "Lower" + _side, (_knee[0] * _sx,) + _knee[1:],
                      (_paw[0] * _sx,) + _paw[1:], _leg + "Upper" + _side))


def body(p):
    p.ball((0, -0.2, 0.5), (0.14, 0.24, 0.15), "fur", "Chest", segments=8, rings=5, detail=True)
    p.ball((0, 0.22, 0.5), (0.12, 0.2, 0.12), "fur", "Hips", segments=8, rings=5, detail=True)
    if p.light:
        # A ball of few faces is shorter than the full one: longer balls, so that the chest and
        # the hips still meet.
        p.ball((0, -0.2, 0.5), (0.15, 0.31, 0.15), "fur", "Chest")
        p.ball((0, 0.21, 0.5), (0.13, 0.28, 0.12), "fur", "Hips")
    p.box((0, 0.02, 0.46), (0.18, 0.3, 0.12), "fur_dark", "Hips", top=(1.2, 1.0), detail=True)
    # Mangy patches and bare ribs along the flank, a torn collar.
    p.box((-0.13, -0.12, 0.5), (0.04, 0.18, 0.12), "fur_mangy", "Chest", detail=True)
    p.box((0.12, 0.18, 0.52), (0.04, 0.12, 0.08), "gum", "Hips", detail=True)
    p.box((0, 0.1, 0.63), (0.06, 0.34, 0.04), "fur_dark", "Hips", detail=True)
    p.tube((0, -0.36, 0.5), (0, -0.44, 0.62), 0.095, 0.09, "collar", "Chest", segments=8)
    p.tube((0, 0.38, 0.56), (0, 0.62, 0.66), 0.035, 0.015, "fur_dark", "Tail", segments=5)


def head(p):
    p.box((0, -0.5, 0.64), (0.17, 0.18, 0.15), "fur", "Head", top=(0.9, 0.9))
    p.box((0, -0.64, 0.62), (0.1, 0.14, 0.07), "fur_mangy", "Head", top=(0.9, 1.0))
    p.box((0, -0.715, 0.635), (0.05, 0.02, 0.04), "nose", "Head")
    for side in (-1, 1):
        p.box((0.06 * side, -0.46, 0.75), (0.05, 0.04, 0.09), "fur_dark", "Head",
              top=(0.3, 0.5), shift=(0.02 * side, 0.02))
        p.box((0.045 * side, -0.595, 0.675), (0.03, 0.02, 0.025), "zombie_eye", "Head")
        p.box((0.035 * side, -0.68, 0.58), (0.015, 0.015, 0.03), "tooth", "Head")
    p.box((0, -0.62, 0.555), (0.09, 0.2, 0.04), "gum", "Jaw")
    p.box((0, -0.63, 0.585), (0.07, 0.14, 0.02), "tooth", "Jaw", detail=True)


def legs(p):
    for leg, (top, knee, paw, _parent) in LEGS.items():
        for side, sx in ((".R", 1), (".L", -1)):
            t = (top[0] * sx,) + top[1:]
            k = (knee[0] * sx,) + knee[1:]
            w = (paw[0] * sx,) + paw[1:]
            thick = 0.06 if leg == "Back" else 0.05
            p.tube(t, k, thick, 0.035, "fur", leg + "Upper" + side, segments=6)
            p.tube(k, w, 0.032, 0.026, "fur_dark", leg + "Lower" + side, segments=6)
            p.box((w[0], w[1] - 0.02, 0.025), (0.06, 0.09, 0.05), "claw", leg + "Lower" + side,
                  detail=True)


def actions(arm):
    a = common.Actions(arm)
    # A trot: diagonal legs move together.
    fwd, back = (-30, 0, 0), (28, 0, 0)
    a.action("Walk", [
        (0, {"FrontUpper.R": fwd, "BackUpper.L": fwd, "FrontUpper.L": back, "BackUpper.R": back,
             "FrontLower.L": (-25, 0, 0), "BackLower.R": (35, 0, 0), "Tail": (0, 0, 15),
             "Head": (4, 0, 0)}, {"Hips": (0, 0, -0.015)}),
        (4, {"FrontLower.L": (-50, 0, 0), "BackLower.R": (50, 0, 0), "Head": (-3, 0, 0)},
         {"Hips": (0, 0, 0.02)}),
        (8, {"FrontUpper.L": fwd, "BackUpper.R": fwd, "FrontUpper.R": back, "BackUpper.L": back,
             "FrontLower.R": (-25, 0, 0), "BackLower.L": (35, 0, 0), "Tail": (0, 0, -15),
             "Head": (4, 0, 0)}, {"Hips": (0, 0, -0.015)}),
        (12, {"FrontLower.R": (-50, 0, 0), "BackLower.L": (50, 0, 0), "Head": (-3, 0, 0)},
         {"Hips": (0, 0, 0.02)}),
    ], loop=True)
    a.action("Bite", [
        (0, {}, {}),
        (4, {"Chest": (-8, 0, 0), "Head": (-20, 0, 0), "Jaw": (40, 0, 0),
             "BackUpper.R": (-15, 0, 0), "BackUpper.L": (-15, 0, 0),
             "BackLower.R": (25, 0, 0), "BackLower.L": (25, 0, 0)}, {"Hips": (0, 0.04, -0.05)}),
        (7, {"Chest": (6, 0, 0), "Head": (12, 0, 0), "Jaw": (0, 0, 0),
             "FrontUpper.R": (-25, 0, 0), "FrontUpper.L": (-20, 0, 0),
             "BackUpper.R": (20, 0, 0), "BackUpper.L": (20, 0, 0)}, {"Root": (0, -0.18, 0)}),
        (12, {}, {}),
    ])
    legs_limp = {"FrontUpper.R": (-30, 0, 0), "FrontUpper.L": (-45, 0, 0),
                 "BackUpper.R": (30, 0, 0), "BackUpper.L": (45, 0, 0),
                 "FrontLower.L": (-20, 0, 0), "BackLower.L": (25, 0, 0),
                 "Head": (-15, 0, 0), "Jaw": (25, 0, 0), "Tail": (0, 0, 30)}
    a.action("Death", [
        (0, {}, {}),
        (8, {"FrontUpper.R": (-20, 0, 0), "FrontUpper.L": (-20, 0, 0), "Head": (20, 0, 0),
             "FrontLower.R": (30, 0, 0), "FrontLower.L": (30, 0, 0)}, {"Chest": (0, 0, -0.12)}),
        (20, {**legs_limp, "Root": (0, 88, 0)}, {"Root": (0, 0, 0.12)}),
        (30, {**legs_limp, "Root": (0, 90, 0), "Head": (-20, 0, 0)}, {"Root": (0, 0, 0.1)}),
    ])
    return a


def main():
    common.make_model(NAME, BONES, [body, head, legs], actions,
                      ("Walk", "Bite", "Death"), max_bones=14,
                      distance=3.6, azimuth=60, target_z=0.35)


main()
