#!/usr/bin/env python3
"""Draws the route search input's images into resources/kivo-maps/route/ and writes
resources/kivo-maps/route.txt: the header (title band and the two field rows), the swap button and the\nroute pages' start, end and plain step marks.
Same plain style as the search screen's images. Run it again after changing a shape:
    python3 resources/images/draw_route_images.py
"""
import os

from draw_map_images import BLUE, GREEN, RED, WHITE, Canvas, circle, outlined, polygon, rounded
from draw_search_images import NAVY, SKY
from draw_toolkit_images import bmp

HEADER_HEIGHT = 176
BAND = 47


def header(part):
    """The route screen's header: a dark title band, then the pale area of the start and end rows."""
    w = 12 if part != "middle" else 1
    c = Canvas(w, HEADER_HEIGHT)
    if part == "middle":
        c.paint(lambda x, y: y < BAND, NAVY)
        c.paint(lambda x, y: y >= BAND, SKY)
        return c
    cx = 12 if part == "left" else 0
    band = lambda x, y: y < BAND and (y >= 6 or (x - cx) ** 2 + (y - 6) ** 2 <= 36 or abs(x - cx) <= 6)
    c.paint(band, NAVY)
    c.paint(lambda x, y: y >= BAND, SKY)
    return c


def swap_button(pressed):
    """The button between the rows that exchanges start and end (65 x 55): two opposed arrows."""
    c = Canvas(65, 55)
    c.paint(lambda x, y: True, SKY)
    outlined(c, rounded(4, 4, 61, 51, 8), (25, 70, 150, 255) if pressed else BLUE)
    c.paint(polygon([(22, 10), (32, 22), (26, 22), (26, 44), (18, 44), (18, 22), (12, 22)]), WHITE)
    c.paint(polygon([(43, 45), (33, 33), (39, 33), (39, 11), (47, 11), (47, 33), (53, 33)]), WHITE)
    return c


def point_mark(colour, letter):
    """The route pages' start and end row mark (32 x 32): a coloured disc with a white letter shape."""
    c = Canvas(32, 32)
    c.paint(circle(16, 16, 14), colour)
    if letter == "S":  # a flag
        c.paint(polygon([(11, 7), (13, 7), (13, 26), (11, 26)]), WHITE)
        c.paint(polygon([(13, 7), (24, 11), (13, 16)]), WHITE)
    else:  # a square stop
        c.paint(rounded(10, 10, 22, 22, 2), WHITE)
    return c


def step_mark():
    """The transit step row's mark for a vehicle type without an icon of its own (32 x 32): a grey
    disc with a white dot."""
    c = Canvas(32, 32)
    c.paint(circle(16, 16, 14), (120, 130, 145, 255))
    c.paint(circle(16, 16, 5), WHITE)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "kivo-maps", "route")
    os.makedirs(out, exist_ok=True)
    index = ["# The route search input's images (drawn by resources/images/draw_route_images.py; do not",
             "# edit the image files by hand)."]
    bitmaps = [
        (530, "header_left.bmp", lambda: header("left")),
        (529, "header_middle.bmp", lambda: header("middle")),
        (528, "header_right.bmp", lambda: header("right")),
        (393, "swap.bmp", lambda: swap_button(False)),
        (527, "swap_pressed.bmp", lambda: swap_button(True)),
    ]
    pngs = [(596, "start.png", lambda: point_mark(GREEN, "S")), (597, "end.png", lambda: point_mark(RED, "E")),
            (463, "step.png", step_mark)]
    for rid, name, draw in pngs:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        index.append("PNG %d route/%s" % (rid, name))
    for rid, name, draw in bitmaps:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(draw()))
        index.append("BITMAP %d route/%s" % (rid, name))
    with open(os.path.join(out, "..", "route.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
