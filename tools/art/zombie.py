# Makes the hunched zombie (torn red shirt, grey-green skin, arms reaching forward): Zombie.glb + preview.
"""Run headless: blender -b --factory-startup --python tools/art/zombie.py (scripts/art does).

Built facing -Y in Blender (+z in the game), about 1.6 m tall as it stands hunched; the rest pose
is the reaching pose, the back bent forward and both arms held out in front, and every action
starts from and returns to it. Its glowing yellow eyes and the red shirt carry it at night.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

NAME = "Zombie"

BONES = [
    ("Root", (0, 0, 0), (0, 0, 0.3), None),
    ("Hips", (0, 0, 0.9), (0, -0.03, 1.05), "Root"),
    ("Spine", (0, -0.03, 1.02), (0, -0.1, 1.25), "Hips"),
    ("Chest", (0, -0.1, 1.25), (0, -0.17, 1.42), "Spine"),
    ("Head", (0, -0.2, 1.42), (0, -0.3, 1.62), "Chest"),
    ("UpperArm.R", (-0.22, -0.14, 1.38), (-0.21, -0.42, 1.33), "Chest"),
    ("LowerArm.R", (-0.21, -0.42, 1.33), (-0.17, -0.68, 1.27), "UpperArm.R"),
    ("UpperArm.L", (0.22, -0.14, 1.38), (0.22, -0.4, 1.28), "Chest"),
    ("LowerArm.L", (0.22, -0.4, 1.28), (0.19, -0.66, 1.2), "UpperArm.L"),
    ("Thigh.R", (-0.1, 0, 0.88), (-0.12, -0.04, 0.48), "Hips"),
    ("Shin.R", (-0.12, -0.04, 0.48), (-0.12, 0.02, 0.08), "Thigh.R"),
    ("Thigh.L", (0.1, 0, 0.88), (0.11, -0.02, 0.48), "Hips"),
    ("Shin.L", (0.11, -0.02, 0.48), (0.11, 0.03, 0.08), "Thigh.L"),
]


def legs(p):
    for side, bone in ((-1, ".R"), (1, ".L")):
        knee = (-0.12, -0.04, 0.48) if side < 0 else (0.11, -0.02, 0.48)
        ankle = (knee[0], knee[1] + 0.06, 0.1)
        p.tube((0.1 * side, 0, 0.9), knee, 0.085, 0.072, "trousers_brown", "Thigh" + bone)
        if p.light:
            # Far away the torn trouser leg and the bare shin below it are one dark shin.
            p.tube(knee, ankle, 0.07, 0.05, "trousers_dark", "Shin" + bone)
        # The right trouser leg is torn off above the knee's shin, the left one hangs lower.
        cut = 0.36 if side < 0 else 0.22
        p.tube(knee, (ankle[0], knee[1] + 0.06 * (0.48 - cut) / 0.38, cut), 0.07, 0.066,
               "trousers_dark", "Shin" + bone, segments=6, detail=True)
        p.tube((ankle[0], ankle[1], cut + 0.02), ankle, 0.05, 0.045, "zombie_skin_dark",
               "Shin" + bone, segments=6, detail=True)
        p.box((ankle[0], ankle[1] - 0.06, 0.045), (0.1, 0.2, 0.09), "zombie_skin_dark" if side < 0
              else "boot", "Shin" + bone)
    p.box((0, 0, 0.92), (0.33, 0.2, 0.14), "trousers_dark", "Hips")
    p.box((0, -0.01, 1.0), (0.34, 0.21, 0.04), "leather", "Hips", detail=True)


def torso(p):
    # Bent forward: every upper box leans towards -Y.
    p.box((0, -0.03, 1.1), (0.32, 0.2, 0.18), "zombie_skin", "Spine", top=(1.1, 1.0),
          shift=(0, -0.05), detail=True)
    p.box((0, -0.05, 1.14), (0.35, 0.22, 0.12), "shirt_red", "Spine", top=(1.05, 1.0),
          shift=(0, -0.03), detail=True)
    if p.light:
        # The belly and the shirt's lower half as one box.
        p.box((0, -0.04, 1.1), (0.35, 0.22, 0.2), "shirt_red", "Spine", top=(1.05, 1.0),
              shift=(0, -0.05))
    p.box((0, -0.12, 1.32), (0.42, 0.24, 0.2), "shirt_red", "Chest", top=(0.95, 0.9),
          shift=(0, -0.06))
    p.ball((0, -0.04, 1.4), (0.19, 0.12, 0.09), "shirt_red_dark", "Chest", segments=8, rings=5,
           detail=True)
    if p.light:
        # The hunched back as a low box: a ball of few faces would stand up in a point.
        p.box((0, -0.04, 1.36), (0.36, 0.22, 0.12), "shirt_red_dark", "Chest", top=(0.75, 0.7))
    for side in (-1, 1):
        p.box((0.22 * side, -0.14, 1.38), (0.12, 0.14, 0.1), "shirt_red", "Chest", detail=True)
    # Tatters hanging from the hem, a wound and a blood stain.
    for x, length, colour in ((-0.14, 0.1, "shirt_red"), (-0.05, 0.06, "shirt_red_dark"),
                              (0.06, 0.12, "shirt_red"), (0.15, 0.07, "shirt_red_dark")):
        p.box((x, -0.14, 1.08 - length / 2), (0.06, 0.02, length), colour, "Spine", detail=True)
    p.box((0.08, -0.19, 1.3), (0.1, 0.04, 0.09), "zombie_skin_dark", "Chest", detail=True)
    p.box((-0.1, -0.2, 1.25), (0.08, 0.03, 0.12), "blood", "Chest", detail=True)


def head(p):
    p.tube((0, -0.14, 1.38), (0, -0.21, 1.47), 0.05, 0.045, "zombie_skin_dark", "Head",
           detail=True)
    p.ball((0, -0.24, 1.54), (0.095, 0.11, 0.11), "zombie_skin", "Head", segments=8, rings=6)
    p.box((0, -0.3, 1.45), (0.1, 0.08, 0.05), "zombie_pale", "Head", detail=True)
    p.box((0, -0.345, 1.46), (0.06, 0.01, 0.02), "mouth", "Head")
    for side in (-1, 1):
        p.box((0.04 * side, -0.34, 1.56), (0.03, 0.02, 0.025), "zombie_eye", "Head")
    if p.light:
        # The eyes carry it at night: far away they are one glowing strip.
        p.box((0, -0.33, 1.56), (0.11, 0.03, 0.03), "zombie_eye", "Head")
    p.box((0.03, -0.18, 1.64), (0.12, 0.14, 0.03), "zombie_grey", "Head", detail=True)


def arms(p):
    for side, bone in ((-1, ".R"), (1, ".L")):
        shoulder = (0.22 * side, -0.14, 1.38)
        elbow = (-0.21, -0.42, 1.33) if side < 0 else (0.22, -0.4, 1.28)
        hand = (-0.17, -0.68, 1.27) if side < 0 else (0.19, -0.66, 1.2)
        mid = tuple((a + b) / 2 for a, b in zip(shoulder, elbow))
        palm = (hand[0], hand[1] - 0.04, hand[2] - 0.01)
        if p.light:
            # One sleeve to the elbow, one bare forearm through the hand to the fingertips.
            p.tube(shoulder, elbow, 0.066, 0.05, "shirt_red", "UpperArm" + bone)
            p.tube(elbow, (palm[0], palm[1] - 0.08, palm[2] - 0.01), 0.045, 0.035, "zombie_skin",
                   "LowerArm" + bone)
        p.tube(shoulder, mid, 0.068, 0.062, "shirt_red", "UpperArm" + bone, segments=6,
               detail=True)
        p.tube(mid, elbow, 0.05, 0.045, "zombie_skin", "UpperArm" + bone, segments=6, detail=True)
        p.tube(elbow, hand, 0.045, 0.038, "zombie_skin", "LowerArm" + bone, detail=True)
        p.box(palm, (0.08, 0.08, 0.03), "zombie_skin_dark", "LowerArm" + bone, detail=True)
        for k in (-1, 0, 1):
            p.box((palm[0] + 0.025 * k, palm[1] - 0.07, palm[2] - 0.015), (0.018, 0.07, 0.018),
                  "zombie_pale", "LowerArm" + bone, top=(0.7, 0.7))


def actions(arm):
    a = common.Actions(arm)
    # A dragging, uneven shuffle: the right leg steps, the left one is pulled after it.
    a.action("Walk", [
        (0, {"Thigh.R": (-24, 0, 0), "Shin.R": (6, 0, 0), "Thigh.L": (18, 0, 0),
             "Shin.L": (20, 0, 0), "Hips": (0, 6, 6), "Chest": (0, -4, -5),
             "Head": (0, 10, 4), "UpperArm.R": (-6, 0, 0), "UpperArm.L": (6, 0, 0)},
         {"Hips": (0, 0, -0.05)}),
        (8, {"Thigh.R": (-8, 0, 0), "Thigh.L": (8, 0, 0), "Shin.L": (45, 0, 0),
             "Spine": (5, 0, 0), "Head": (6, 0, 0)}, {"Hips": (0, 0, 0.0)}),
        (16, {"Thigh.L": (-16, 0, 0), "Shin.L": (4, 0, 0), "Thigh.R": (20, 0, 0),
              "Shin.R": (18, 0, 0), "Hips": (0, -4, -5), "Chest": (0, 3, 5),
              "Head": (0, -6, -4), "UpperArm.R": (6, 0, 0), "UpperArm.L": (-6, 0, 0)},
         {"Hips": (0, 0, -0.06)}),
        (24, {"Thigh.R": (-6, 0, 0), "Shin.R": (40, 0, 0), "Thigh.L": (6, 0, 0),
              "Spine": (3, 0, 0)}, {"Hips": (0, 0, -0.01)}),
    ], loop=True)
    a.action("Attack", [
        (0, {}, {}),
        (6, {"Spine": (-12, 0, 0), "Chest": (-10, 0, 0), "UpperArm.R": (-55, 0, 0),
             "UpperArm.L": (-50, 0, 0), "LowerArm.R": (-20, 0, 0), "LowerArm.L": (-20, 0, 0),
             "Head": (-10, 0, 0)}, {"Root": (0, 0.05, 0)}),
        (10, {"Spine": (18, 0, 0), "Chest": (10, 0, 0), "UpperArm.R": (35, 0, 0),
              "UpperArm.L": (40, 0, 0), "LowerArm.R": (15, 0, 0), "LowerArm.L": (15, 0, 0),
              "Head": (12, 0, 0), "Thigh.R": (-20, 0, 0), "Shin.R": (10, 0, 0)},
         {"Root": (0, -0.14, 0), "Hips": (0, 0, -0.05)}),
        (18, {}, {}),
    ])
    a.action("Hit", [
        (0, {}, {}),
        (3, {"Spine": (-18, 0, 8), "Chest": (-10, 0, 0), "Head": (-25, 0, -10),
             "UpperArm.R": (-25, 0, 0), "UpperArm.L": (-15, 0, 0)}, {"Root": (0, 0.08, 0)}),
        (10, {}, {}),
    ])
    kneel = {"Thigh.R": (-60, 0, 0), "Thigh.L": (-45, 0, 0), "Shin.R": (95, 0, 0),
             "Shin.L": (80, 0, 0), "Spine": (15, 0, 0), "Head": (-15, 0, 0),
             "UpperArm.R": (40, 0, 0), "UpperArm.L": (30, 0, 0)}
    face_down = {"Root": (84, 0, 0), "Thigh.R": (-5, 0, 6), "Thigh.L": (0, 0, -8),
                 "Shin.R": (20, 0, 0), "Shin.L": (35, 0, 0), "Head": (-30, 0, 30),
                 "UpperArm.R": (-20, 0, -20), "UpperArm.L": (-30, 0, 25)}
    a.action("Death", [
        (0, {}, {}),
        (10, kneel, {"Hips": (0, 0, -0.3)}),
        (22, face_down, {"Root": (0, 0, 0.15)}),
        (36, {**face_down, "Head": (-30, 0, 40), "Shin.L": (30, 0, 0)}, {"Root": (0, 0, 0.13)}),
    ])
    return a


def main():
    common.make_model(NAME, BONES, [legs, torso, head, arms], actions,
                      ("Walk", "Attack", "Hit", "Death"), max_bones=14,
                      distance=4.2, azimuth=35, target_z=0.8)


main()
