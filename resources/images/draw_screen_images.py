#!/usr/bin/env python3
"""Draws the bitmaps of the map program's own windows (the main frame's top line, form rows, push buttons, check marks,
the folder tree's icons, the about and CCTV backgrounds) into resources/kivo-maps/screens/ as 24-bit BMP
files and writes resources/kivo-maps/screens.txt; their title bands are the caption rows' (403, 401, 404,
draw_caption_images.py). Flat shapes in the palette of the toolkit's images.
Run it again after changing a shape:
    python3 resources/images/draw_screen_images.py
"""
import math
import os
import struct

BAND = (48, 92, 168)
BAND_DARK = (30, 62, 120)
BORDER = (196, 202, 212)
HEADER = (226, 232, 242)
WHITE = (255, 255, 255)
PAPER = (248, 249, 250)
LINE = (222, 226, 232)
BUTTON = (236, 240, 246)
BUTTON_EDGE = (150, 164, 190)
PRESSED = (48, 92, 168)
KEY = (0, 255, 0)
FOLDER = (238, 190, 70)
FOLDER_DARK = (190, 140, 40)
GREY = (120, 126, 136)
ABOUT = (31, 60, 118)  # the about window's background behind its buttons
DARK = (27, 30, 38)  # the CCTV viewer's lower band behind its button


class Bitmap:
    def __init__(self, w, h, colour=WHITE):
        self.w, self.h = w, h
        self.px = [colour] * (w * h)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y * self.w + x] = colour

    def shape(self, inside, colour):
        for y in range(self.h):
            for x in range(self.w):
                if inside(x + 0.5, y + 0.5):
                    self.px[y * self.w + x] = colour

    def bmp(self):
        stride = (self.w * 3 + 3) & ~3
        rows = bytearray()
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for x in range(self.w):
                r, g, b = self.px[y * self.w + x]
                row += bytes((b, g, r))
            rows += row + b"\0" * (stride - len(row))
        header = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
        return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(rows), 0, 0, 54) + header + bytes(rows)


def vertical(w, h, top, bottom):
    b = Bitmap(w, h)
    for y in range(h):
        t = y / max(1, h - 1)
        b.rect(0, y, w, y + 1, tuple(int(round(a + (c - a) * t)) for a, c in zip(top, bottom)))
    return b


def cap(h, colour=BORDER):
    return Bitmap(2, h, colour)


def row_middle(fill, h=69, top_line=False):
    b = Bitmap(4, h, fill)
    if top_line:
        b.rect(0, 0, 4, 1, BORDER)
    b.rect(0, h - 1, 4, h, LINE)
    return b


def closing_middle():
    b = Bitmap(4, 8, WHITE)
    b.rect(0, 6, 4, 8, BORDER)
    return b


def button_cap(left, pressed, w=12, h=72, ground=PAPER):
    fill = PRESSED if pressed else BUTTON
    edge = BAND_DARK if pressed else BUTTON_EDGE
    b = Bitmap(w, h, ground)
    r = 10

    def inside(x, y):
        cx = r if left else w - r
        if (left and x >= r) or (not left and x <= w - r):
            return 4 <= y <= h - 4
        if y < 4 + r:
            return math.hypot(x - cx, y - (4 + r)) <= r
        if y > h - 4 - r:
            return math.hypot(x - cx, y - (h - 4 - r)) <= r
        return True

    b.shape(inside, edge)

    def inner(x, y):
        cx = r if left else w - r
        rr = r - 2
        if (left and x >= r) or (not left and x <= w - r):
            return 6 <= y <= h - 6
        if y < 4 + r:
            return math.hypot(x - cx, y - (4 + r)) <= rr
        if y > h - 4 - r:
            return math.hypot(x - cx, y - (h - 4 - r)) <= rr
        return abs(x - cx) <= rr

    b.shape(inner, fill)
    return b


def button_middle(pressed, h=72, ground=PAPER):
    fill = PRESSED if pressed else BUTTON
    edge = BAND_DARK if pressed else BUTTON_EDGE
    b = Bitmap(4, h, ground)
    b.rect(0, 4, 4, h - 4, edge)
    b.rect(0, 6, 4, h - 6, fill)
    return b


def check_box(checked):
    b = Bitmap(43, 34, WHITE)
    b.rect(5, 3, 36, 31, GREY)
    b.rect(7, 5, 34, 29, BAND if checked else WHITE)
    if checked:  # a tick: down to (17, 23), then up to the right
        b.shape(lambda x, y: (10 <= x <= 17 and abs((y - 16) - (x - 10)) <= 2.2) or
                (17 <= x <= 30 and abs((y - 23) + (x - 17) * 1.0) <= 2.2), WHITE)
    return b


def radio(checked):
    b = Bitmap(34, 34, WHITE)
    b.shape(lambda x, y: math.hypot(x - 17, y - 17) <= 14, GREY)
    b.shape(lambda x, y: math.hypot(x - 17, y - 17) <= 12, WHITE)
    if checked:
        b.shape(lambda x, y: math.hypot(x - 17, y - 17) <= 7, BAND)
    return b


def folder_icons():
    b = Bitmap(128, 24, KEY)
    for i in range(4):
        x0 = i * 32
        if i in (0, 1):
            b.rect(x0 + 3, 4, x0 + 14, 8, FOLDER_DARK)
            b.rect(x0 + 3, 7, x0 + 29, 21, FOLDER_DARK)
            if i == 0:  # open: the front leaf tilted down
                b.shape(lambda x, y, x0=x0: 11 <= y <= 21 and x0 + 6 + (21 - y) * 0.4 <= x <= x0 + 30 - (21 - y) * 0.1,
                        FOLDER)
            else:
                b.rect(x0 + 4, 9, x0 + 28, 20, FOLDER)
        elif i == 2:  # storage card
            b.rect(x0 + 8, 3, x0 + 24, 22, GREY)
            b.rect(x0 + 10, 5, x0 + 22, 12, (210, 214, 220))
            for k in range(4):
                b.rect(x0 + 10 + k * 3, 16, x0 + 12 + k * 3, 21, (230, 200, 90))
        else:  # a document
            b.rect(x0 + 8, 2, x0 + 24, 22, GREY)
            b.rect(x0 + 9, 3, x0 + 23, 21, WHITE)
            for k in range(4):
                b.rect(x0 + 11, 7 + k * 3, x0 + 21, 8 + k * 3, BORDER)
    return b


def about_background():
    b = vertical(480, 698, (44, 86, 160), (18, 36, 78))
    b.shape(lambda x, y: math.hypot(x - 240, y - 92) <= 46, (255, 255, 255))
    b.shape(lambda x, y: math.hypot(x - 240, y - 86) <= 20 or
            (abs(x - 240) <= 20 - (y - 86) * 0.55 and 86 <= y <= 122), BAND)
    b.shape(lambda x, y: math.hypot(x - 240, y - 86) <= 8, WHITE)
    return b


def cctv_band_strip():
    return vertical(1, 107, (58, 64, 78), (30, 34, 44))


def cctv_lower():
    b = vertical(480, 174, (30, 34, 44), (22, 24, 30))
    return b


def cctv_rule():
    b = Bitmap(417, 17, (30, 34, 44))
    b.rect(0, 8, 417, 9, (90, 98, 114))
    return b


def cctv_title(w):
    return vertical(w, 313, (70, 78, 96), (22, 24, 30))


def top_line():
    """The main frame's line under the shell's title bar, stretched over the width (1 x 4)."""
    return vertical(1, 4, (52, 84, 140), (18, 30, 58))


BITMAPS = [
    (592, "top_line.bmp", top_line),
    (494, "header_left.bmp", lambda: cap(69)),
    (493, "header_middle.bmp", lambda: row_middle(HEADER, top_line=True)),
    (491, "header_right.bmp", lambda: cap(69)),
    (495, "row_side.bmp", lambda: cap(69)),
    (626, "row_middle.bmp", lambda: row_middle(WHITE)),
    (496, "row_middle_plain.bmp", lambda: row_middle(WHITE)),
    (500, "closing_left.bmp", lambda: cap(8)),
    (499, "closing_middle.bmp", closing_middle),
    (498, "closing_right.bmp", lambda: cap(8)),
    (479, "button_left.bmp", lambda: button_cap(True, False)),
    (487, "button_middle.bmp", lambda: button_middle(False)),
    (481, "button_right.bmp", lambda: button_cap(False, False)),
    (480, "button_left_pressed.bmp", lambda: button_cap(True, True)),
    (478, "button_middle_pressed.bmp", lambda: button_middle(True)),
    (486, "button_right_pressed.bmp", lambda: button_cap(False, True)),
    (539, "about_button_left.bmp", lambda: button_cap(True, False, ground=ABOUT)),
    (543, "about_button_middle.bmp", lambda: button_middle(False, ground=ABOUT)),
    (541, "about_button_right.bmp", lambda: button_cap(False, False, ground=ABOUT)),
    (540, "about_button_left_pressed.bmp", lambda: button_cap(True, True, ground=ABOUT)),
    (538, "about_button_middle_pressed.bmp", lambda: button_middle(True, ground=ABOUT)),
    (542, "about_button_right_pressed.bmp", lambda: button_cap(False, True, ground=ABOUT)),
    (602, "region_button_left.bmp", lambda: button_cap(True, False, ground=DARK)),
    (599, "region_button_middle.bmp", lambda: button_middle(False, ground=DARK)),
    (606, "region_button_right.bmp", lambda: button_cap(False, False, ground=DARK)),
    (604, "region_button_left_pressed.bmp", lambda: button_cap(True, True, ground=DARK)),
    (601, "region_button_middle_pressed.bmp", lambda: button_middle(True, ground=DARK)),
    (598, "region_button_right_pressed.bmp", lambda: button_cap(False, True, ground=DARK)),
    (549, "check_off.bmp", lambda: check_box(False)),
    (548, "check_on.bmp", lambda: check_box(True)),
    (550, "radio_off.bmp", lambda: radio(False)),
    (551, "radio_on.bmp", lambda: radio(True)),
    (627, "folder_icons.bmp", folder_icons),
    (544, "about_background.bmp", about_background),
    (524, "cctv_title_left.bmp", lambda: cctv_title(2)),
    (522, "cctv_title_right.bmp", lambda: cctv_title(2)),
    (523, "cctv_title_middle.bmp", lambda: cctv_title(1)),
    (545, "cctv_band.bmp", cctv_band_strip),
    (546, "cctv_lower.bmp", cctv_lower),
    (536, "cctv_rule.bmp", cctv_rule),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "kivo-maps", "screens")
    os.makedirs(out, exist_ok=True)
    index = ["# The bitmaps of the program's own windows (drawn by resources/images/draw_screen_images.py; do",
             "# not edit the image files by hand)."]
    for rid, name, draw in BITMAPS:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().bmp())
        index.append("BITMAP %d screens/%s" % (rid, name))
    with open(os.path.join(here, "..", "kivo-maps", "screens.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
