#!/usr/bin/env python3
"""Draws the caption rows' images (the title, place and station bars, the missing-photo picture, the
subway lines' backgrounds, buttons and badges, the transfer mark) into resources/kivo-maps/captions/
and writes resources/kivo-maps/captions.txt, in the plain style of the other images. Run it again after
changing a shape:
    python3 resources/images/draw_caption_images.py
"""
import os

from draw_map_images import WHITE, Canvas, circle, darker, polygon, rounded
from draw_toolkit_images import bmp


def fill(c, x0, y0, x1, y1, colour):
    """A flat rectangle, without the supersampling of the shapes (the bars are large)."""
    r, g, b, a = [v / 255.0 for v in colour]
    for y in range(max(0, y0), min(c.h, y1)):
        for x in range(max(0, x0), min(c.w, x1)):
            c.px[y * c.w + x] = [r * a, g * a, b * a, a]


def gradient(c, top, bottom, y0=0, y1=None):
    y1 = c.h if y1 is None else y1
    for y in range(y0, y1):
        t = (y - y0) / max(1, y1 - y0 - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)) + (255,)
        fill(c, 0, y, c.w, y + 1, colour)


def bar(w, h, top, bottom, edge, side):
    """One part of a three-part bar: a vertical gradient with a lighter top line, caps darker at the edge."""
    c = Canvas(w, h)
    gradient(c, top, bottom)
    fill(c, 0, 0, w, 1, tuple(min(255, v + 40) for v in top) + (255,))
    fill(c, 0, h - 1, w, h, edge + (255,))
    if side == "left":
        fill(c, 0, 0, 1, h, edge + (255,))
    elif side == "right":
        fill(c, w - 1, 0, w, h, edge + (255,))
    return c


TITLE = ((58, 96, 160), (28, 56, 112), (18, 36, 80))
PLACE = ((52, 60, 82), (30, 34, 50), (16, 18, 28))
STATION = ((236, 238, 242), (206, 210, 218), (150, 156, 168))
TAB_ROW = ((48, 52, 64), (28, 30, 40), (16, 18, 24))


def three(ids, w_cap, h, colours):
    top, bottom, edge = colours
    left, middle, right = ids
    return [(left, bar(w_cap, h, top, bottom, edge, "left")), (middle, bar(2, h, top, bottom, edge, "middle")),
            (right, bar(w_cap, h, top, bottom, edge, "right"))]


def station_bar(side):
    """The station caption's bar (rows 0-114) over the tab bar's row (rows 116-186) of the same bitmaps."""
    w = 2 if side == "middle" else 10
    c = Canvas(w, 187)
    top, bottom, edge = STATION
    gradient(c, top, bottom, 0, 115)
    fill(c, 0, 114, w, 115, edge + (255,))
    gradient(c, TAB_ROW[0], TAB_ROW[1], 115, 187)
    return c


def no_image():
    c = Canvas(126, 126)
    fill(c, 0, 0, 126, 126, (226, 228, 232, 255))
    c.paint(rounded(28, 40, 98, 90, 8), (160, 166, 176, 255))
    c.paint(rounded(50, 32, 76, 44, 3), (160, 166, 176, 255))
    c.paint(circle(63, 65, 17), (226, 228, 232, 255))
    c.paint(circle(63, 65, 11), (160, 166, 176, 255))
    return c


# Line colours by line index (0..20), as on the network maps.
LINES = [(0, 82, 164), (0, 168, 77), (239, 124, 28), (0, 164, 227), (153, 108, 172), (205, 124, 47),
         (116, 127, 0), (230, 24, 108), (189, 160, 90), (0, 144, 210), (178, 140, 40), (100, 160, 60),
         (40, 120, 200), (90, 110, 180), (217, 50, 50), (0, 150, 80), (0, 120, 160), (240, 120, 30),
         (60, 150, 60), (120, 90, 160), (0, 140, 100)]

# The six image ids of line indexes 0..20: background, previous normal, pressed, next normal, pressed, badge.
LINE_IMAGES = [
    (412, 424, 591, 425, 590, 451), (413, 426, 569, 449, 570, 452), (414, 428, 571, 429, 572, 453),
    (415, 430, 573, 431, 574, 454), (416, 432, 575, 433, 576, 455), (417, 434, 577, 435, 578, 456),
    (418, 436, 579, 437, 580, 457), (419, 438, 581, 439, 582, 458), (658, 663, 662, 661, 667, 660),
    (411, 448, 589, 423, 568, 450), (421, 444, 585, 445, 586, 460), (420, 442, 583, 443, 584, 459),
    (422, 446, 587, 447, 588, 461), (411, 448, 589, 423, 568, 668), (414, 428, 571, 429, 572, 639),
    (413, 426, 569, 449, 570, 452), (413, 426, 569, 449, 570, 640), (414, 428, 571, 429, 572, 639),
    (413, 426, 569, 449, 570, 452), (632, 633, 634, 635, 631, 638), (413, 426, 569, 449, 570, 640),
]


def line_background(colour):
    """480 x 99: the line drawn across the caption behind the buttons, with the station's plate in the
    middle (the row writes the name on it, between its badge and the buttons)."""
    c = Canvas(480, 99)
    fill(c, 0, 44, 480, 52, colour + (255,))
    c.paint(rounded(164, 28, 306, 68, 18), colour + (255,))
    c.paint(rounded(167, 31, 303, 65, 15), WHITE)
    return c


def line_button(colour, pressed, forward):
    """123 x 36: a rounded button in the line's colour with an arrow towards the neighbouring station."""
    c = Canvas(123, 36)
    solid = colour + (255,)
    c.paint(rounded(0.5, 0.5, 122.5, 35.5, 10), darker(solid, 0.55))
    c.paint(rounded(2, 2, 121, 34, 9), darker(solid, 0.7) if pressed else solid)
    if forward:
        c.paint(polygon([(106, 11), (116, 18), (106, 25)]), WHITE)
    else:
        c.paint(polygon([(17, 11), (7, 18), (17, 25)]), WHITE)
    return c


def line_badge(colour):
    c = Canvas(23, 23)
    c.paint(circle(11.5, 11.5, 11), colour + (255,))
    c.paint(circle(11.5, 11.5, 5), WHITE)
    return c


def transfer_mark():
    c = Canvas(25, 25)
    c.paint(circle(12.5, 12.5, 12), (240, 120, 30, 255))
    c.paint(polygon([(6, 9), (15, 9), (15, 6), (20, 10.5), (15, 15), (15, 12), (6, 12)]), WHITE)
    c.paint(polygon([(19, 16), (10, 16), (10, 19), (5, 14.5), (10, 10), (10, 13), (19, 13)]), WHITE)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "kivo-maps", "captions")
    os.makedirs(out, exist_ok=True)
    index = ["# The caption rows' images (drawn by resources/images/draw_caption_images.py; do not edit the",
             "# image files by hand)."]
    bitmaps = three((403, 401, 404), 10, 47, TITLE) + three((398, 397, 399), 10, 139, TITLE)
    bitmaps += three((406, 405, 407), 10, 158, PLACE)
    bitmaps += [(409, station_bar("left")), (408, station_bar("middle")), (410, station_bar("right"))]
    bitmaps.append((525, no_image()))
    for rid, canvas in bitmaps:
        name = "bar_%d.bmp" % rid
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(canvas))
        index.append("BITMAP %d captions/%s" % (rid, name))
    pngs = {}
    for colour, ids in zip(LINES, LINE_IMAGES):
        draws = [lambda c=colour: line_background(c), lambda c=colour: line_button(c, False, False),
                 lambda c=colour: line_button(c, True, False), lambda c=colour: line_button(c, False, True),
                 lambda c=colour: line_button(c, True, True), lambda c=colour: line_badge(c)]
        for rid, draw in zip(ids, draws):
            pngs.setdefault(rid, draw)  # an id shared by lines keeps the first line's colour
    pngs[567] = transfer_mark
    for rid in sorted(pngs):
        name = "line_%d.png" % rid
        with open(os.path.join(out, name), "wb") as f:
            f.write(pngs[rid]().png())
        index.append("PNG %d captions/%s" % (rid, name))
    with open(os.path.join(out, "..", "captions.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
