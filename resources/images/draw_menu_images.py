#!/usr/bin/env python3
"""Draws the map screen's toolbar and popup menu images (toolbar background and buttons, menu row
backgrounds, menu icons, radio marks) into resources/map/ as PNG and BMP files and writes
resources/map/menu.txt, in the plain style of the map engine's images. Run it again after changing a shape:
    python3 resources/images/draw_menu_images.py
"""
import math
import os

from draw_map_images import BLUE, GREEN, GREY, ORANGE, RED, WHITE, Canvas, circle, outlined, polygon, ring, rounded, union
from draw_toolkit_images import bmp

DARK = (52, 60, 72, 255)
PANEL = (246, 246, 244, 255)
LINE = (214, 214, 210, 255)
PRESSED = (60, 120, 200, 255)
HEADER = (78, 88, 104, 255)


def fill(w, h, colour):
    c = Canvas(w, h)
    c.paint(lambda x, y: True, colour)
    return c


def vertical(w, h, top, bottom):
    """A top-to-bottom blend, one band per pixel row."""
    c = Canvas(w, h)
    for row in range(h):
        t = row / max(1, h - 1)
        colour = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        c.paint(lambda x, y, row=row: row <= y < row + 1, colour)
    return c


# ---- menu rows (capped bitmaps: the ends are kept, the middle column stretched) --------------------------
def menu_row(h, colour, divider=True):
    c = fill(21, h, colour)
    if divider:
        c.paint(lambda x, y: y >= h - 1 and 8 <= x <= 13 or (y >= h - 1 and 4 < x < 17), LINE)
    c.paint(lambda x, y: x < 2 or x >= 19, DARK)  # the panel's side frame
    return c


def menu_cap(h, top):
    """The top or bottom end of a menu panel: the frame closes the side lines."""
    c = fill(21, h, PANEL)
    c.paint(lambda x, y: x < 2 or x >= 19 or (y < 2 if top else y >= h - 2), DARK)
    return c


# ---- icons ------------------------------------------------------------------------------------------------
def icon_canvas(w, h=None):
    return Canvas(w, h or w)


def target_icon(s):
    c = icon_canvas(s)
    m = s / 2
    outlined(c, ring(m, m, s * 0.22, s * 0.32), BLUE)
    c.paint(circle(m, m, s * 0.1), BLUE)
    c.paint(lambda x, y: abs(x - m) < s * 0.04 and (y < s * 0.2 or y > s * 0.8), BLUE)
    c.paint(lambda x, y: abs(y - m) < s * 0.04 and (x < s * 0.2 or x > s * 0.8), BLUE)
    return c


def magnifier_icon(s, colour=BLUE):
    c = icon_canvas(s)
    cx, cy, r = s * 0.42, s * 0.42, s * 0.24
    handle = polygon([(cx + r * 0.6, cy + r * 0.85), (cx + r * 0.85, cy + r * 0.6),
                      (s * 0.9, s * 0.82), (s * 0.82, s * 0.9)])
    outlined(c, union(ring(cx, cy, r * 0.7, r), handle), colour)
    c.paint(circle(cx - r * 0.25, cy - r * 0.25, r * 0.2), (255, 255, 255, 160))
    return c


def car_icon(s):
    c = icon_canvas(s)
    body = rounded(s * 0.1, s * 0.45, s * 0.9, s * 0.72, s * 0.08)
    roof = polygon([(s * 0.25, s * 0.46), (s * 0.34, s * 0.26), (s * 0.66, s * 0.26), (s * 0.75, s * 0.46)])
    outlined(c, union(body, roof), ORANGE)
    c.paint(polygon([(s * 0.31, s * 0.45), (s * 0.38, s * 0.31), (s * 0.62, s * 0.31), (s * 0.69, s * 0.45)]),
            WHITE)
    c.paint(circle(s * 0.28, s * 0.74, s * 0.09), DARK)
    c.paint(circle(s * 0.72, s * 0.74, s * 0.09), DARK)
    return c


def bus_icon(s):
    c = icon_canvas(s)
    outlined(c, rounded(s * 0.2, s * 0.12, s * 0.8, s * 0.78, s * 0.1), GREEN)
    c.paint(rounded(s * 0.27, s * 0.22, s * 0.73, s * 0.48, s * 0.04), WHITE)
    c.paint(circle(s * 0.32, s * 0.64, s * 0.05), WHITE)
    c.paint(circle(s * 0.68, s * 0.64, s * 0.05), WHITE)
    c.paint(rounded(s * 0.24, s * 0.76, s * 0.36, s * 0.88, s * 0.03), DARK)
    c.paint(rounded(s * 0.64, s * 0.76, s * 0.76, s * 0.88, s * 0.03), DARK)
    return c


def layers_icon(s):
    c = icon_canvas(s)
    for k, colour in enumerate([GREY, GREEN, BLUE]):
        y = s * (0.62 - 0.16 * k)
        outlined(c, polygon([(s * 0.5, y - s * 0.16), (s * 0.88, y), (s * 0.5, y + s * 0.16), (s * 0.12, y)]),
                 colour)
    return c


def picture_icon(s):
    c = icon_canvas(s)
    outlined(c, rounded(s * 0.12, s * 0.2, s * 0.88, s * 0.8, s * 0.06), GREY)
    c.paint(rounded(s * 0.18, s * 0.26, s * 0.82, s * 0.74, s * 0.03), WHITE)
    c.paint(polygon([(s * 0.2, s * 0.72), (s * 0.42, s * 0.42), (s * 0.6, s * 0.72)]), GREEN)
    c.paint(polygon([(s * 0.45, s * 0.72), (s * 0.64, s * 0.5), (s * 0.8, s * 0.72)]), (30, 130, 60, 255))
    c.paint(circle(s * 0.68, s * 0.36, s * 0.06), ORANGE)
    return c


def gear_icon(s):
    c = icon_canvas(s)
    m = s / 2

    def gear(x, y):
        a = math.atan2(y - m, x - m)
        r = s * (0.34 if math.cos(8 * a) > 0 else 0.27)
        return (x - m) ** 2 + (y - m) ** 2 <= r * r
    outlined(c, gear, GREY)
    c.paint(circle(m, m, s * 0.11), WHITE)
    return c


def cctv_icon(s):
    c = icon_canvas(s)
    outlined(c, polygon([(s * 0.15, s * 0.3), (s * 0.7, s * 0.2), (s * 0.78, s * 0.45), (s * 0.2, s * 0.52)]), GREY)
    c.paint(rounded(s * 0.55, s * 0.5, s * 0.62, s * 0.8, 1), GREY)
    return c


def flag_icon(s, colour, letter_shape):
    c = icon_canvas(s)
    outlined(c, circle(s / 2, s / 2, s * 0.36), colour)
    c.paint(letter_shape, WHITE)
    return c


def start_icon(s):
    m = s / 2
    return flag_icon(s, GREEN, polygon([(m - s * 0.12, m - s * 0.18), (m + s * 0.18, m), (m - s * 0.12, m + s * 0.18)]))


def end_icon(s):
    m = s / 2
    return flag_icon(s, RED, rounded(m - s * 0.15, m - s * 0.15, m + s * 0.15, m + s * 0.15, 1))


def star_icon(s):
    c = icon_canvas(s)
    m = s / 2
    points = []
    for k in range(10):
        r = s * (0.4 if k % 2 == 0 else 0.17)
        a = -math.pi / 2 + k * math.pi / 5
        points.append((m + r * math.cos(a), m + s * 0.04 + r * math.sin(a)))
    outlined(c, polygon(points), ORANGE)
    return c


def eye_icon(s):
    c = icon_canvas(s)
    m = s / 2

    def lens(x, y):
        return abs(y - m) <= s * 0.22 * (1 - ((x - m) / (s * 0.4)) ** 2) if abs(x - m) < s * 0.4 else False
    outlined(c, lens, BLUE)
    c.paint(circle(m, m, s * 0.12), DARK)
    c.paint(circle(m - s * 0.04, m - s * 0.04, s * 0.04), WHITE)
    return c


def mail_icon(s):
    c = icon_canvas(s)
    outlined(c, rounded(s * 0.12, s * 0.24, s * 0.88, s * 0.76, s * 0.05), BLUE)
    c.paint(polygon([(s * 0.16, s * 0.28), (s * 0.5, s * 0.54), (s * 0.84, s * 0.28), (s * 0.84, s * 0.34),
                     (s * 0.5, s * 0.6), (s * 0.16, s * 0.34)]), WHITE)
    return c


def nearby_icon(s):
    c = magnifier_icon(s, GREEN)
    c.paint(circle(s * 0.42, s * 0.38, s * 0.08), RED)
    c.paint(polygon([(s * 0.36, s * 0.42), (s * 0.48, s * 0.42), (s * 0.42, s * 0.54)]), RED)
    return c


def radio_mark(checked):
    c = Canvas(20, 20)
    c.paint(circle(10, 10, 9), (150, 150, 150, 255))
    c.paint(circle(10, 10, 7.5), WHITE)
    if checked:
        c.paint(circle(10, 10, 5), BLUE)
    return c


# ---- the toolbar -------------------------------------------------------------------------------------------
def toolbar_button(icon, pressed):
    """83 x 74: the icon in the upper part; the button draws its caption in the band below."""
    c = Canvas(83, 74)
    c.paint(lambda x, y: True, (0, 0, 0, 0))
    face = rounded(3, 3, 80, 71, 9)
    if pressed:
        c.paint(face, PRESSED)
    else:
        c.paint(face, (255, 255, 255, 22))
    art = icon(38)
    for y in range(38):
        for x in range(38):
            r, g, b, a = art.px[y * 38 + x]
            p = c.px[(y + 7) * 83 + x + 22]
            for i, v in enumerate((r, g, b)):
                p[i] = v + p[i] * (1 - a)
            p[3] = a + p[3] * (1 - a)
    return bmp(c, background=(56, 64, 76))


def small_button_part(w, pressed, left=None):
    c = Canvas(w, 36)
    colour = PRESSED if pressed else (90, 100, 116, 255)
    if left is None:
        c.paint(lambda x, y: 2 <= y <= 33, colour)
    elif left:
        c.paint(rounded(1, 2, w + 10, 33, 8), colour)
    else:
        c.paint(rounded(-10, 2, w - 2, 33, 8), colour)
    return bmp(c, background=DARK[:3])


MAIN_ICONS = [(557, target_icon), (559, magnifier_icon), (558, car_icon), (554, bus_icon), (556, layers_icon),
              (555, picture_icon), (560, gear_icon), (644, mail_icon)]
PRESS_ICONS = [(566, nearby_icon), (565, start_icon), (564, end_icon), (563, star_icon), (562, eye_icon),
               (561, picture_icon)]
TOOLBAR = [(353, 354, target_icon), (355, 356, magnifier_icon), (358, 357, car_icon), (360, 359, bus_icon),
           (362, 361, layers_icon)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "map")
    index = ["# The toolbar's and the popup menus' images (drawn by resources/images/draw_menu_images.py; do",
             "# not edit the image files by hand)."]

    def png(rid, canvas):
        name = "menu_%d.png" % rid
        with open(os.path.join(out, name), "wb") as f:
            f.write(canvas.png())
        index.append("PNG %d %s" % (rid, name))

    def bitmap(rid, data):
        name = "menu_%d.bmp" % rid
        with open(os.path.join(out, name), "wb") as f:
            f.write(data if isinstance(data, bytes) else bmp(data))
        index.append("BITMAP %d %s" % (rid, name))

    for rid, draw in MAIN_ICONS:
        png(rid, draw(52))
    for rid, draw in PRESS_ICONS:
        png(rid, draw(42))
    png(656, radio_mark(False))
    png(657, radio_mark(True))
    bitmap(326, menu_row(70, PANEL))
    bitmap(327, menu_row(70, PRESSED, divider=False))
    bitmap(328, menu_cap(11, True))
    bitmap(325, menu_cap(11, False))
    bitmap(648, menu_row(50, PANEL))
    bitmap(650, menu_row(50, PANEL))
    bitmap(649, menu_row(49, PANEL))
    bitmap(653, menu_row(36, HEADER, divider=False))
    bitmap(654, menu_row(36, HEADER, divider=False))
    bitmap(652, fill(21, 3, DARK))
    bitmap(352, vertical(1, 78, (70, 80, 94, 255), (40, 46, 56, 255)))
    bitmap(351, vertical(1, 52, (40, 46, 56, 255), (28, 32, 40, 255)))
    for normal, pressed, icon in TOOLBAR:
        bitmap(normal, toolbar_button(icon, False))
        bitmap(pressed, toolbar_button(icon, True))
    bitmap(346, small_button_part(12, False, True))
    bitmap(347, small_button_part(4, False))
    bitmap(341, small_button_part(12, False, False))
    bitmap(342, small_button_part(12, True, True))
    bitmap(343, small_button_part(4, True))
    bitmap(344, small_button_part(12, True, False))
    with open(os.path.join(out, "menu.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
