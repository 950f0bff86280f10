#!/usr/bin/env python3
"""Draws the panorama viewer's images (compass letters, the close and zoom buttons, the logo) into
resources/panorama/ as PNG files and writes resources/panorama/resources.txt.

Pixels the viewer must leave out are fully transparent here (they land on its key grey). Run it again
after changing a shape:
    python3 resources/images/draw_panorama_images.py
"""
from draw_map_images import Canvas, grow, rounded, union, write_images

WHITE = (255, 255, 255, 255)
INK = (20, 24, 60, 255)
PANEL = (28, 44, 110, 255)
PANEL_PRESSED = (70, 110, 200, 255)
EDGE = (220, 228, 255, 255)


def segment(x0, y0, x1, y1, half):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= half * half
    return inside


def polyline(points, half):
    return union(*[segment(a[0], a[1], b[0], b[1], half) for a, b in zip(points, points[1:])])


# Letters in a 5 x 10 box, y down.
LETTERS = {
    "N": [[(0, 10), (0, 0), (5, 10), (5, 0)]],
    "E": [[(5, 0), (0, 0), (0, 10), (5, 10)], [(0, 5), (4, 5)]],
    "S": [[(5, 1), (4, 0), (1, 0), (0, 1), (0, 4), (1, 5), (4, 5), (5, 6), (5, 9), (4, 10), (1, 10), (0, 9)]],
    "W": [[(0, 0), (1.4, 10), (2.6, 4), (3.8, 10), (5.2, 0)]],
}


def word(text):
    """A compass word 11 pixels high: white strokes with a dark edge."""
    width = 8 * len(text) + 1
    c = Canvas(width, 11)
    strokes = []
    for i, letter in enumerate(text):
        for line in LETTERS[letter]:
            strokes.append(polyline([(x + 1.5 + 8 * i, y + 0.5) for x, y in line], 0.7))
    shape = union(*strokes)
    c.paint(grow(shape, 1.0), INK)
    c.paint(shape, WHITE)
    return c


def panel(w, h, colour, symbol):
    c = Canvas(w, h)
    box = rounded(2, 2, w - 2, h - 2, 12)
    c.paint(box, EDGE)
    c.paint(rounded(4, 4, w - 4, h - 4, 10), colour)
    if symbol:
        c.paint(symbol, WHITE)
    return c


def close_button(pressed):
    cross = union(segment(28, 20, 52, 44, 3.5), segment(52, 20, 28, 44, 3.5))
    arrow = union(segment(70, 32, 106, 32, 3.5), segment(70, 32, 82, 20, 3.5), segment(70, 32, 82, 44, 3.5))
    return panel(128, 64, PANEL_PRESSED if pressed else PANEL, union(cross, arrow))


def zoom_button(plus):
    bar = segment(18, 32, 46, 32, 4)
    symbol = union(bar, segment(32, 18, 32, 46, 4)) if plus else bar
    return panel(64, 64, PANEL, symbol)


def logo():
    c = Canvas(128, 32)
    c.paint(rounded(1, 1, 127, 31, 8), (255, 255, 255, 200))
    lens = lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 <= 81
    hole = lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 <= 25
    c.paint(lens, PANEL)
    c.paint(hole, WHITE)
    for i in range(4):
        c.paint(rounded(32 + 22 * i, 10, 50 + 22 * i, 22, 4), (PANEL[0], PANEL[1] + 30 * i, PANEL[2], 255))
    return c


IMAGES = [
    (607, "compass_e.png", lambda: word("E")),
    (608, "compass_w.png", lambda: word("W")),
    (609, "compass_n.png", lambda: word("N")),
    (610, "compass_ne.png", lambda: word("NE")),
    (611, "compass_nw.png", lambda: word("NW")),
    (612, "compass_s.png", lambda: word("S")),
    (613, "compass_se.png", lambda: word("SE")),
    (614, "compass_sw.png", lambda: word("SW")),
    (594, "close_button.png", lambda: close_button(False)),
    (595, "close_button_pressed.png", lambda: close_button(True)),
    (22025, "zoom_out_button.png", lambda: zoom_button(False)),
    (22026, "zoom_in_button.png", lambda: zoom_button(True)),
    (671, "logo.png", logo),
]


def main():
    write_images("panorama", IMAGES,
                 ["# The panorama viewer's images: PNG resources by id (drawn by",
                  "# resources/images/draw_panorama_images.py; do not edit the PNG files by hand)."])


if __name__ == "__main__":
    main()
