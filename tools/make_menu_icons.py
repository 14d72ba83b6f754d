#!/usr/bin/env python3
"""Writes the main menu's icons (PNG) under assets/Resources/Textures/Menu/.

Run from the repository root: tools/make_menu_icons.py. It draws with the shape helpers of
tools/make_textures.py; only the standard library is used.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_textures as t  # noqa: E402

t.OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Textures", "Menu")

WHITE = t.WHITE
FUEL_RED = (214, 64, 46, 255)
FUEL_DARK = (150, 36, 26, 255)


def lock_icon():
    """A padlock in white (tinted in the scene): the shackle and the body with its keyhole."""
    t.draw_icon("Lock", [
        (t.both(t.ring(64, 52, 32, 20), t.box(0, 0, 128, 56)), WHITE),
        (t.box(32, 50, 44, 62), WHITE), (t.box(84, 50, 96, 62), WHITE),
        (t.box(22, 56, 106, 118, 12), WHITE),
        (t.disc(64, 80, 10), (40, 40, 40, 255)),
        (t.box(59, 82, 69, 102, 3), (40, 40, 40, 255))])


def fuel_can_icon():
    """A red fuel canister: the body with its embossed cross, the handle and the spout."""
    t.draw_icon("FuelCan", [
        (t.polygon([(24, 30), (70, 30), (104, 52), (104, 118), (24, 118)]), FUEL_RED),
        (lambda x, y: t.box(30, 10, 64, 30, 6)(x, y) and not t.box(38, 16, 56, 24, 3)(x, y),
         FUEL_DARK),
        (t.polygon([(84, 16), (96, 10), (116, 40), (104, 46)]), (230, 190, 80, 255)),
        (t.polygon([(36, 50), (46, 50), (92, 104), (82, 104)]), FUEL_DARK),
        (t.polygon([(82, 50), (92, 50), (46, 104), (36, 104)]), FUEL_DARK),
        (t.box(24, 112, 104, 118, 2), FUEL_DARK)])


def chevron(name, flip):
    """A bold arrow head in white, for turning the map pages."""
    points = [(44, 14), (64, 14), (102, 64), (64, 114), (44, 114), (82, 64)]
    if flip:
        points = [(128 - x, y) for x, y in points]
    t.draw_icon(name, [(t.polygon(points), WHITE)])


def stick_scheme_icon():
    """Aiming with the right stick: a stick's ring and its knob pushed up and right, with a
    little arrow of the aim."""
    t.draw_icon("SchemeStick", [
        (t.ring(64, 64, 58, 50), WHITE),
        (t.disc(64, 64, 40), (255, 255, 255, 60)),
        (t.disc(82, 46, 24), WHITE),
        (t.polygon([(104, 10), (122, 6), (118, 24)]), WHITE)])


def auto_scheme_icon():
    """Automatic aim: a sight locked on a target, and the finger's tap as a filled dot with
    rings."""
    t.draw_icon("SchemeAuto", [
        (t.ring(46, 46, 38, 31), WHITE),
        (t.box(43, 2, 49, 22, 2), WHITE), (t.box(43, 70, 49, 90, 2), WHITE),
        (t.box(2, 43, 22, 49, 2), WHITE), (t.box(70, 43, 90, 49, 2), WHITE),
        (t.disc(46, 46, 7), WHITE),
        (t.ring(96, 96, 30, 25), (255, 255, 255, 140)),
        (t.disc(96, 96, 17), WHITE)])


def gear_icon():
    """The controls button's mark: a wheel of eight square teeth with a hole."""
    teeth = []
    for k in range(8):
        a = math.pi * k / 4
        c, si = math.cos(a), math.sin(a)

        def at(u, v):
            return (64 + u * c - v * si, 64 + u * si + v * c)
        teeth.append(t.polygon([at(36, -11), at(60, -9), at(60, 9), at(36, 11)]))
    body = t.disc(64, 64, 44)

    def inside(x, y):
        if (x - 64) ** 2 + (y - 64) ** 2 <= 17 * 17:
            return False
        return body(x, y) or any(tooth(x, y) for tooth in teeth)
    t.draw_icon("Gear", [(inside, WHITE)])


def cart_icon():
    """The shop button's mark: a basket on two wheels."""
    t.draw_icon("Cart", [
        (t.box(6, 20, 30, 30, 4), WHITE),
        (t.polygon([(24, 30), (120, 30), (106, 82), (38, 82)]), WHITE),
        (t.disc(46, 104, 12), WHITE), (t.disc(98, 104, 12), WHITE)])


def grid_icon():
    """The more-games button's mark: four rounded tiles."""
    t.draw_icon("Tiles", [(t.box(12, 12, 58, 58, 10), WHITE), (t.box(70, 12, 116, 58, 10), WHITE),
                          (t.box(12, 70, 58, 116, 10), WHITE), (t.box(70, 70, 116, 116, 10), WHITE)])


def power_icon():
    """The quit button's mark: a broken ring with a bar through its gap."""
    t.draw_icon("Power", [
        (lambda x, y: t.ring(64, 70, 52, 40)(x, y) and not (y < 64 and abs(x - 64) < 22), WHITE),
        (t.box(57, 6, 71, 66, 6), WHITE)])


def thick_line(x0, y0, x1, y1, half):
    """A bar of half-width `half` from (x0, y0) to (x1, y1) with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        k = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + k * dx - x, y0 + k * dy - y
        return px * px + py * py <= half * half
    return inside


def tick_badge_icon():
    """The mark of a picked or selected kind, in the game's own colours (drawn untinted): a
    white tick on a gold disc with a dark rim, so that it reads over any picture."""
    t.draw_icon("TickBadge", [
        (t.disc(64, 64, 62), (20, 24, 32, 255)),
        (t.disc(64, 64, 54), (255, 204, 77, 255)),
        (thick_line(36, 66, 56, 86, 9), (20, 24, 32, 255)),
        (thick_line(56, 86, 94, 44, 9), (20, 24, 32, 255))])


def empty_mark_icon():
    """The mark of a kind that has run out: a ring struck through, white with a dark edge so
    that it shows over the greyed button (drawn untinted)."""
    dark = (20, 24, 32, 255)
    t.draw_icon("EmptyMark", [
        (t.ring(64, 64, 60, 40), dark),
        (t.both(thick_line(20, 108, 108, 20, 13), t.disc(64, 64, 60)), dark),
        (t.ring(64, 64, 54, 46), WHITE),
        (t.both(thick_line(20, 108, 108, 20, 6), t.disc(64, 64, 50)), WHITE)])


def sliders_icon():
    """The settings button's mark: three sliders, each a bar with its knob at another place."""
    shapes = []
    for y, knob in ((28, 84), (64, 40), (100, 70)):
        shapes.append((t.box(12, y - 5, 116, y + 5, 5), WHITE))
        shapes.append((t.disc(knob, y, 15), WHITE))
    t.draw_icon("Sliders", shapes)


if __name__ == "__main__":
    os.makedirs(t.OUT, exist_ok=True)
    lock_icon()
    fuel_can_icon()
    chevron("ArrowRight", False)
    chevron("ArrowLeft", True)
    stick_scheme_icon()
    auto_scheme_icon()
    gear_icon()
    cart_icon()
    grid_icon()
    power_icon()
    tick_badge_icon()
    empty_mark_icon()
    sliders_icon()
