#!/usr/bin/env python3
"""Draws the UI toolkit's images (row icons, the turn arrows of route steps, row buttons, check boxes, the
table view's scroll-bar thumb, press and focus backgrounds and summary header, the tab bar's tabs, the
pop-up frame's body) into resources/map/ as PNG and BMP files and writes resources/map/toolkit.txt, in the
same plain style as the map engine's images (it borrows their shapes). Run it again after changing a shape:
    python3 resources/images/draw_toolkit_images.py
"""
import os
import struct

from draw_map_images import BLUE, GREY, WHITE, Canvas, circle, outlined, polygon, rounded, union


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


def stroke(points, width):
    """A polyline of the given width with round joints."""
    r2 = (width / 2.0) ** 2

    def near(x, y):
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            dx, dy = xb - xa, yb - ya
            t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / float(dx * dx + dy * dy)))
            if (x - xa - t * dx) ** 2 + (y - ya - t * dy) ** 2 <= r2:
                return True
        return False
    return near


def turn_icon(turn):
    """The turn of a route step, keyed by the answer's turn code: an arrow ahead (0), to the left (1), to
    the right (2), or back (any other code: the way turns round) in a pale disc."""
    c = Canvas(40, 40)
    outlined(c, circle(20, 20, 17), (236, 242, 252, 255), width=1)
    if turn == "ahead":
        shape = union(stroke([(20, 33), (20, 15)], 6), polygon([(20, 5), (29, 16), (11, 16)]))
    elif turn in ("left", "right"):
        x = (lambda v: 40 - v) if turn == "left" else (lambda v: v)  # the left turn mirrors the right one
        shape = union(stroke([(x(14), 33), (x(14), 20), (x(24), 20)], 6),
                      polygon([(x(33), 20), (x(23), 11), (x(23), 29)]))
    else:
        shape = union(stroke([(25, 33), (25, 17), (22, 11), (16, 11), (13, 17), (13, 21)], 6),
                      polygon([(13, 31), (5, 20), (21, 20)]))
    c.paint(shape, BLUE)
    return c


def row_button(pressed):
    """The round arrow button at the right end of a row."""
    c = Canvas(56, 56)
    outlined(c, circle(28, 28, 22), BLUE if pressed else (235, 235, 235, 255))
    c.paint(polygon([(22, 16), (38, 28), (22, 40)]), WHITE if pressed else BLUE)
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


MAGENTA = (255, 0, 255, 255)  # the key colour of the thumb's caps: left undrawn
THUMB = (96, 104, 120, 255)
PRESS = (52, 100, 180, 255)
FOCUS = (218, 230, 248, 255)


def scroll_track():
    """The scroll bar's track: never drawn, it places the thumb (bounds.right - 14) and its top."""
    c = Canvas(14, 696)
    c.paint(lambda x, y: True, (236, 238, 242, 255))
    return c


def thumb_part(part):
    """The thumb, 10 wide: a top of 5 rows, a middle row stretched, a bottom of 7 rows; the round ends'
    corners are magenta, which the table view keeps transparent."""
    h = {"top": 5, "middle": 1, "bottom": 7}[part]
    c = Canvas(10, h)
    if part == "middle":
        c.paint(lambda x, y: True, THUMB)
        return c
    c.paint(lambda x, y: True, MAGENTA)
    cy = 5 if part == "top" else h - 5  # the centre of the round end
    inside = (lambda x, y: y >= cy or (x - 5) ** 2 + (y - cy) ** 2 <= 25) if part == "top" else \
        (lambda x, y: y <= cy or (x - 5) ** 2 + (y - cy) ** 2 <= 25)
    for y in range(h):  # hard edges: the key colour must stay exact
        for x in range(10):
            if inside(x + 0.5, y + 0.5):
                c.px[y * 10 + x] = [v / 255.0 for v in THUMB]
    return c


def row_background(colour):
    """A row's press or focus background: one column, stretched over the row."""
    c = Canvas(1, 80)
    c.paint(lambda x, y: True, colour)
    return c


def summary_header():
    """The summary above a route's steps (stretched over the screen width and 197 rows): a pale card with
    a thin frame on the list's white ground."""
    c = Canvas(480, 197)
    c.paint(lambda x, y: True, WHITE)
    c.paint(rounded(10, 9, 470, 188, 10), (205, 216, 232, 255))
    c.paint(rounded(11, 10, 469, 187, 9), (241, 245, 251, 255))
    return c


def tab_row_colour(row):
    """The tab row's ground at one of its 71 rows (the station bars' lower part, rows 116 to 186)."""
    from draw_caption_images import TAB_ROW  # at call time: that script imports this one
    t = (row + 1) / 71.0
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(TAB_ROW[0], TAB_ROW[1])) + (255,)


SELECTED_TAB = ((86, 138, 214), (46, 92, 170))
NORMAL_TAB = ((98, 110, 134), (66, 76, 98))
TAB_SHADOW = (30, 34, 46, 255)


def tab(part, selected, shadow=False):
    """A tab, standing on the tab row with a rounded top: selected ones 64 high from row 6, the others
    58 high from row 12. Caps are 10 wide, the middle 2 (stretched). A cap beside the selected tab
    carries a shadow on that side, so that the selected tab seems to stand in front."""
    h, top = (64, 6) if selected else (58, 12)
    w = 2 if part == "middle" else 10
    upper, lower = SELECTED_TAB if selected else NORMAL_TAB
    c = Canvas(w, h)
    for y in range(h):
        ground = tab_row_colour(top + y)
        for x in range(w):
            c.px[y * w + x] = [v / 255.0 for v in ground]
    cx = {"left": 8, "right": w - 8, "middle": None}[part]

    def body(x, y):
        if cx is None or y >= 8 or (part == "left" and x >= 8) or (part == "right" and x <= w - 8):
            return True
        return (x - cx) ** 2 + (y - 8) ** 2 <= 64

    for y in range(h):
        t = y / float(h - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(upper, lower)) + (255,)
        c.paint(lambda x, yy, y=y: int(yy) == y and body(x, yy), colour)
    c.paint(lambda x, y: y < 1.0 and body(x, y + 1), tuple(min(255, v + 40) for v in upper) + (255,))
    if shadow:
        edge = 0 if part == "left" else w - 2
        c.paint(lambda x, y: edge <= x < edge + 2 and body(x, y), TAB_SHADOW)
    return c


POPUP_EDGE = (196, 202, 212, 255)
POPUP_INNER = (240, 242, 246, 255)


def popup_body(part):
    """The pop-up frame's body below its title bar, 448 wide on a white ground: the top with rounded
    corners (69 rows), a middle row stretched (4 rows), the bottom edge (4 rows)."""
    h = {"top": 69, "middle": 4, "bottom": 4}[part]
    c = Canvas(448, h)
    c.paint(lambda x, y: True, WHITE)
    if part == "top":
        c.paint(rounded(0, 0, 448, 80, 10), POPUP_EDGE)
        c.paint(rounded(2, 2, 446, 80, 8), WHITE)
    elif part == "middle":
        c.paint(lambda x, y: x < 2 or x >= 446, POPUP_EDGE)
    else:
        c.paint(lambda x, y: x < 2 or x >= 446 or y >= 2, POPUP_EDGE)
    return c


def popup_panel():
    """The pale inset panel inside the pop-up frame's body (406 x 155)."""
    c = Canvas(406, 155)
    c.paint(lambda x, y: True, WHITE)
    c.paint(rounded(0, 0, 406, 155, 8), POPUP_EDGE)
    c.paint(rounded(1, 1, 405, 154, 7), POPUP_INNER)
    return c


PNGS = [
    (620, "row_stop.png", stop_icon),
    (605, "check_box.png", check_box),
    (603, "check_mark.png", check_mark),
    (22352, "status_0.png", lambda: turn_icon("ahead")),
    (22351, "status_1.png", lambda: turn_icon("left")),
    (22349, "status_2.png", lambda: turn_icon("right")),
    (22350, "status_3.png", lambda: turn_icon("back")),
    (482, "row_button.png", lambda: row_button(False)),
    (483, "row_button_pressed.png", lambda: row_button(True)),
]
BITMAPS = [
    (167, "scroll_track.bmp", scroll_track),
    (166, "thumb_top.bmp", lambda: thumb_part("top")),
    (165, "thumb_middle.bmp", lambda: thumb_part("middle")),
    (164, "thumb_bottom.bmp", lambda: thumb_part("bottom")),
    (484, "row_pressed.bmp", lambda: row_background(PRESS)),
    (485, "row_focused.bmp", lambda: row_background(FOCUS)),
    (628, "summary_header.bmp", summary_header),
    (184, "tab_selected_left.bmp", lambda: tab("left", True)),
    (185, "tab_selected_middle.bmp", lambda: tab("middle", True)),
    (186, "tab_selected_right.bmp", lambda: tab("right", True)),
    (187, "tab_left.bmp", lambda: tab("left", False)),
    (188, "tab_middle.bmp", lambda: tab("middle", False)),
    (189, "tab_right.bmp", lambda: tab("right", False)),
    (615, "tab_left_beside_selected.bmp", lambda: tab("left", False, shadow=True)),
    (616, "tab_right_beside_selected.bmp", lambda: tab("right", False, shadow=True)),
    (532, "popup_body_top.bmp", lambda: popup_body("top")),
    (537, "popup_body_middle.bmp", lambda: popup_body("middle")),
    (533, "popup_body_bottom.bmp", lambda: popup_body("bottom")),
    (535, "popup_panel.bmp", popup_panel),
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
