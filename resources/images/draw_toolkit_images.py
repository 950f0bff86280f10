#!/usr/bin/env python3
"""Draws the UI toolkit's images (row icons, status marks, row buttons, push-button bitmaps) into
resources/map/ as PNG and BMP files and writes resources/map/toolkit.txt, in the same plain style as the
map engine's images (it borrows their shapes). Run it again after changing a shape:
    python3 resources/images/draw_toolkit_images.py
"""
import os
import struct

from draw_map_images import BLUE, GREEN, GREY, ORANGE, RED, WHITE, Canvas, circle, outlined, polygon, rounded


def bmp(canvas, background=(255, 255, 255)):
    """A 24-bit bitmap file; translucent pixels are laid over the background colour."""
    w, h = canvas.w, canvas.h
    stride = (w * 3 + 3) & ~3
    rows = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b, a = canvas.px[y * w + x]
            out = [int(round((v + (1 - a) * bg / 255.0) * 255)) for v, bg in zip((r, g, b), background)]
            row += bytes(max(0, min(255, c)) for c in (out[2], out[1], out[0]))
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 54) + header + bytes(rows)


def stop_icon():
    """The bus-stop mark at the left of a status row."""
    c = Canvas(56, 56)
    outlined(c, rounded(8, 4, 48, 40, 8), BLUE)
    c.paint(rounded(14, 10, 42, 26, 3), WHITE)
    c.paint(rounded(25, 40, 31, 54, 2), GREY)
    return c


def status_icon(colour):
    """A round status light of the arrival rows."""
    c = Canvas(40, 40)
    outlined(c, circle(20, 20, 14), colour)
    c.paint(circle(15, 15, 4), (255, 255, 255, 110))
    return c


def row_button(pressed):
    """The round arrow button at the right end of a row."""
    c = Canvas(56, 56)
    outlined(c, circle(28, 28, 22), BLUE if pressed else (235, 235, 235, 255))
    c.paint(polygon([(22, 16), (38, 28), (22, 40)]), WHITE if pressed else BLUE)
    return c


def bus_icon():
    c = Canvas(28, 28)
    outlined(c, rounded(4, 3, 24, 22, 4), GREEN)
    c.paint(rounded(7, 6, 21, 13, 1), WHITE)
    c.paint(circle(9, 24, 2.5), GREY)
    c.paint(circle(19, 24, 2.5), GREY)
    return c


def push_button(pressed):
    """A rounded push button, drawn capped: its middle column stretches."""
    c = Canvas(41, 52)
    fill = (40, 90, 170, 255) if pressed else (236, 232, 222, 255)
    outlined(c, rounded(2, 2, 38, 49, 10), fill)
    return c


def check_box():
    """The empty box of a row in edit mode; the mark is drawn 4 right and 2 down over it."""
    c = Canvas(36, 36)
    outlined(c, rounded(3, 3, 33, 33, 6), WHITE)
    return c


def check_mark():
    c = Canvas(28, 28)
    c.paint(polygon([(3, 15), (7, 11), (12, 16), (23, 4), (27, 8), (12, 24)]), BLUE)
    return c


PNGS = [
    (620, "row_stop.png", stop_icon),
    (605, "check_box.png", check_box),
    (603, "check_mark.png", check_mark),
    (22352, "status_0.png", lambda: status_icon(GREEN)),
    (22351, "status_1.png", lambda: status_icon(ORANGE)),
    (22349, "status_2.png", lambda: status_icon(RED)),
    (22350, "status_3.png", lambda: status_icon(GREY)),
    (482, "row_button.png", lambda: row_button(False)),
    (483, "row_button_pressed.png", lambda: row_button(True)),
    (261, "transit_bus.png", bus_icon),
]
BITMAPS = [
    (371, "push_button.bmp", lambda: push_button(False)),
    (367, "push_button_pressed.bmp", lambda: push_button(True)),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "map")
    index = ["# The UI toolkit's images (drawn by resources/images/draw_toolkit_images.py; do not edit the",
             "# image files by hand)."]
    for rid, name, draw in PNGS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        index.append("PNG %d %s" % (rid, name))
    for rid, name, draw in BITMAPS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(bmp(draw()))
        index.append("BITMAP %d %s" % (rid, name))
    with open(os.path.join(out, "toolkit.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
