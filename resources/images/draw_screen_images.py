#!/usr/bin/env python3
"""Draws the images of the search, result and detail screens into resources/kivo-maps/screens/ and writes
resources/kivo-maps/screens.txt: the detail rows' address and telephone marks, the bus icons of the
bus-stop page, and the place search screen's header, keyword frame, search and favourites buttons and the
ten category buttons (their captions are drawn by the screen below the icon, so the bitmaps carry none).
Same plain style as the map engine's images. Run it again after changing a shape:
    python3 resources/images/draw_screen_images.py
"""
import math
import os

from draw_map_images import BLUE, GREEN, GREY, ORANGE, RED, WHITE, Canvas, circle, outlined, polygon, rounded, ring
from draw_toolkit_images import bmp

NAVY = (38, 62, 110, 255)
SKY = (226, 234, 246, 255)
PURPLE = (130, 80, 190, 255)
TEAL = (30, 150, 160, 255)
BROWN = (150, 100, 60, 255)
YELLOW = (230, 180, 30, 255)


def address_mark():
    """The pin at the left of a detail page's address row (32 x 49)."""
    c = Canvas(32, 49)
    head = circle(16, 16, 12)
    tip = polygon([(6, 22), (26, 22), (16, 46)])
    outlined(c, lambda x, y: head(x, y) or tip(x, y), RED)
    c.paint(circle(16, 16, 5), WHITE)
    return c


def phone_mark():
    """The handset at the left of a detail page's telephone row (32 x 40)."""
    c = Canvas(32, 40)
    outlined(c, rounded(7, 3, 25, 37, 4), GREEN)
    c.paint(rounded(10, 8, 22, 27, 1), WHITE)
    c.paint(circle(16, 32, 2), WHITE)
    return c


BUS_COLOURS = [BLUE, GREEN, RED, (120, 190, 40, 255), ORANGE, PURPLE, TEAL, BROWN, YELLOW]


def bus_icon(colour):
    """A bus seen from the front in its line's colour (48 x 54)."""
    c = Canvas(48, 54)
    outlined(c, rounded(6, 4, 42, 44, 7), colour)
    c.paint(rounded(10, 9, 38, 26, 2), WHITE)
    c.paint(circle(14, 35, 3), WHITE)
    c.paint(circle(34, 35, 3), WHITE)
    c.paint(rounded(9, 43, 16, 51, 2), (60, 60, 60, 255))
    c.paint(rounded(32, 43, 39, 51, 2), (60, 60, 60, 255))
    return c


def header(part):
    """The search screen's header, 313 high: a dark title band of 52, then the pale field and
    category area. The caps round the band's top corners."""
    w = 12 if part != "middle" else 1
    c = Canvas(w, 313)
    if part == "middle":
        c.paint(lambda x, y: y < 52, NAVY)
        c.paint(lambda x, y: y >= 52, SKY)
        return c
    cx = 12 if part == "left" else 0
    band = lambda x, y: y < 52 and (y >= 6 or (x - cx) ** 2 + (y - 6) ** 2 <= 36 or abs(x - cx) <= 6)
    c.paint(band, NAVY)
    c.paint(lambda x, y: y >= 52, SKY)
    return c


def field_frame(part):
    """The frame behind the keyword field (52 high): a white box with a grey edge."""
    w = 12 if part != "middle" else 1
    c = Canvas(w, 52)
    c.paint(lambda x, y: True, SKY)
    if part == "middle":
        c.paint(lambda x, y: 8 <= y <= 44, (150, 160, 175, 255))
        c.paint(lambda x, y: 10 <= y <= 42, WHITE)
        return c
    x0, x1 = (1, 40) if part == "left" else (-28, 11)
    c.paint(rounded(x0, 8, x1, 44, 6), (150, 160, 175, 255))
    c.paint(rounded(x0 + 2, 10, x1 - 2, 42, 5), WHITE)
    return c


def search_button(pressed):
    """The magnifier button beside the keyword field (62 x 52)."""
    c = Canvas(62, 52)
    c.paint(lambda x, y: True, SKY)
    outlined(c, rounded(4, 6, 58, 46, 8), (25, 70, 150, 255) if pressed else BLUE)
    c.paint(ring(27, 23, 7, 10), WHITE)
    c.paint(polygon([(33, 30), (36, 27), (44, 36), (41, 39)]), WHITE)
    return c


def favourites_button():
    """The star that opens the favourites (34 x 33)."""
    c = Canvas(34, 33)
    c.paint(lambda x, y: True, WHITE)
    points = []
    for k in range(10):
        r = 14 if k % 2 == 0 else 6
        a = -math.pi / 2 + k * math.pi / 5
        points.append((17 + r * math.cos(a), 17 + r * math.sin(a)))
    outlined(c, polygon(points), YELLOW, 1)
    return c


def category_icon(c, kind, colour):
    """The category's mark in the upper part of its tile, centred at (41, 30)."""
    if kind == "restaurant":  # fork and knife
        c.paint(rounded(31, 14, 34, 46, 1), colour)
        c.paint(rounded(27, 14, 38, 26, 2), colour)
        c.paint(rounded(46, 14, 51, 46, 2), colour)
    elif kind == "bank":  # columns under a roof
        c.paint(polygon([(25, 22), (41, 12), (57, 22)]), colour)
        for x in (28, 37, 46):
            c.paint(rounded(x, 24, x + 7, 42, 1), colour)
        c.paint(rounded(25, 43, 57, 47, 1), colour)
    elif kind == "pharmacy":  # a cross
        c.paint(rounded(36, 13, 46, 47, 2), colour)
        c.paint(rounded(24, 25, 58, 35, 2), colour)
    elif kind == "subway":  # a train front
        c.paint(rounded(27, 12, 55, 42, 6), colour)
        c.paint(rounded(31, 17, 51, 28, 2), WHITE)
        c.paint(polygon([(29, 48), (33, 42), (36, 42), (33, 48)]), colour)
        c.paint(polygon([(53, 48), (49, 42), (46, 42), (49, 48)]), colour)
    elif kind == "bus":  # a bus side
        c.paint(rounded(22, 16, 60, 40, 5), colour)
        for x in (26, 36, 46):
            c.paint(rounded(x, 20, x + 8, 28, 1), WHITE)
        c.paint(circle(30, 42, 4), colour)
        c.paint(circle(52, 42, 4), colour)
    elif kind == "movie":  # a film frame
        c.paint(rounded(24, 16, 58, 44, 3), colour)
        c.paint(rounded(30, 22, 52, 38, 1), WHITE)
        c.paint(polygon([(37, 25), (47, 30), (37, 35)]), colour)
    elif kind == "lodging":  # a bed
        c.paint(rounded(22, 30, 60, 40, 2), colour)
        c.paint(rounded(22, 16, 26, 46, 1), colour)
        c.paint(rounded(28, 24, 38, 30, 3), colour)
    elif kind == "cafe":  # a cup
        c.paint(rounded(26, 22, 50, 44, 5), colour)
        c.paint(ring(52, 31, 3, 6), colour)
        c.paint(rounded(24, 45, 52, 48, 1), colour)
    elif kind == "gas":  # a pump
        c.paint(rounded(28, 14, 46, 47, 3), colour)
        c.paint(rounded(31, 18, 43, 27, 1), WHITE)
        c.paint(polygon([(46, 20), (54, 26), (54, 40), (51, 40), (51, 28), (46, 24)]), colour)
    elif kind == "parking":  # a P on a sign
        c.paint(rounded(27, 12, 55, 46, 5), colour)
        c.paint(rounded(35, 18, 39, 41, 1), WHITE)
        c.paint(ring(41, 25, 3, 7), WHITE)


def category_button(kind, colour, pressed):
    """A category tile (82 x 78): the mark above, a band below for the caption the screen writes."""
    c = Canvas(82, 78)
    c.paint(lambda x, y: True, SKY)
    outlined(c, rounded(3, 3, 79, 75, 9), colour if pressed else WHITE, 1)
    category_icon(c, kind, WHITE if pressed else colour)
    return c


CATEGORIES = [  # button, normal bitmap, pressed bitmap, colour
    ("restaurant", 379, 510, ORANGE),
    ("bank", 512, 513, BLUE),
    ("pharmacy", 374, 516, GREEN),
    ("subway", 382, 511, (60, 160, 60, 255)),
    ("bus", 372, 514, (40, 90, 200, 255)),
    ("movie", 376, 517, PURPLE),
    ("lodging", 381, 520, TEAL),
    ("cafe", 373, 515, BROWN),
    ("gas", 377, 518, RED),
    ("parking", 378, 519, (70, 100, 180, 255)),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "kivo-maps", "screens")
    os.makedirs(out, exist_ok=True)
    index = ["# The images of the search, result and detail screens (drawn by",
             "# resources/images/draw_screen_images.py; do not edit the image files by hand)."]
    pngs = [(675, "address.png", address_mark), (676, "phone.png", phone_mark)]
    for t, colour in enumerate(BUS_COLOURS):
        pngs.append((206 + t, "bus_%d.png" % t, lambda colour=colour: bus_icon(colour)))
    pngs.append((215, "bus_other.png", lambda: bus_icon(GREY)))
    bitmaps = [
        (524, "header_left.bmp", lambda: header("left")),
        (523, "header_middle.bmp", lambda: header("middle")),
        (522, "header_right.bmp", lambda: header("right")),
        (391, "field_left.bmp", lambda: field_frame("left")),
        (388, "field_middle.bmp", lambda: field_frame("middle")),
        (390, "field_right.bmp", lambda: field_frame("right")),
        (380, "search.bmp", lambda: search_button(False)),
        (521, "search_pressed.bmp", lambda: search_button(True)),
        (392, "favourites.bmp", favourites_button),
    ]
    for kind, normal, pressed, colour in CATEGORIES:
        bitmaps.append((normal, "category_%s.bmp" % kind,
                        lambda kind=kind, colour=colour: category_button(kind, colour, False)))
        bitmaps.append((pressed, "category_%s_pressed.bmp" % kind,
                        lambda kind=kind, colour=colour: category_button(kind, colour, True)))
    for rid, name, draw in pngs:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        index.append("PNG %d screens/%s" % (rid, name))
    for rid, name, draw in bitmaps:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(draw()))
        index.append("BITMAP %d screens/%s" % (rid, name))
    with open(os.path.join(out, "..", "screens.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
