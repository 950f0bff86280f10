#!/usr/bin/env python3
"""Draws the map engine's images (markers, info window, controls, legend, the missing-tile placeholder)
into resources/map/ as PNG files and writes resources/map/resources.txt.

One plain style: flat fills, a 2 px darker outline, soft shadows as translucent black. Shapes are
antialiased by 4 x 4 supersampling. Run it again after changing a shape:
    python3 resources/images/draw_map_images.py
"""
import math
import os
import struct
import zlib

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied RGBA floats

    def paint(self, inside, colour):
        """Composites colour (r, g, b, a in 0..255) over every pixel by the share of its samples inside."""
        r, g, b, a = [c / 255.0 for c in colour]
        for y in range(self.h):
            for x in range(self.w):
                n = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            n += 1
                if n == 0:
                    continue
                cov = a * n / (SS * SS)
                p = self.px[y * self.w + x]
                p[0] = r * cov + p[0] * (1 - cov)
                p[1] = g * cov + p[1] * (1 - cov)
                p[2] = b * cov + p[2] * (1 - cov)
                p[3] = cov + p[3] * (1 - cov)

    def png(self):
        rows = bytearray()
        for y in range(self.h):
            rows.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                rows += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
                + chunk(b"IEND", b""))


# ---- shapes (image coordinates: y down) ------------------------------------------------------------------
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                hit = not hit
        return hit
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def grow(shape, d):
    """The shape widened by d pixels (tested at eight neighbours): used for outlines."""
    offsets = [(d * math.cos(k * math.pi / 4), d * math.sin(k * math.pi / 4)) for k in range(8)]
    return lambda x, y: shape(x, y) or any(shape(x + ox, y + oy) for ox, oy in offsets)


def darker(c, f=0.65):
    return (int(c[0] * f), int(c[1] * f), int(c[2] * f), c[3])


def outlined(canvas, shape, colour, width=2):
    canvas.paint(grow(shape, width), darker(colour))
    canvas.paint(shape, colour)


# ---- the images --------------------------------------------------------------------------------------------
RED = (220, 60, 50, 255)
ORANGE = (245, 140, 30, 255)
BLUE = (40, 110, 220, 255)
GREEN = (40, 170, 80, 255)
WHITE = (255, 255, 255, 255)
GREY = (120, 120, 120, 255)
SHADOW = (0, 0, 0, 70)


def pin(w, h, tip_x, colour, head_r=None, mark=None):
    """A map pin: round head, pointed tip at the bottom row at tip_x."""
    c = Canvas(w, h)
    r = head_r or (w / 2 - 4)
    cy = r + 3
    body = union(circle(tip_x, cy, r),
                 polygon([(tip_x - r * 0.72, cy + r * 0.69), (tip_x + r * 0.72, cy + r * 0.69), (tip_x, h - 1)]))
    outlined(c, body, colour)
    c.paint(circle(tip_x, cy, r * 0.38), WHITE)
    if mark:
        c.paint(mark(tip_x, cy, r), colour)
    return c


def pin_shadow(w, h, tip_x):
    c = Canvas(w, h)
    c.paint(polygon([(tip_x, h - 1), (tip_x + w * 0.35, h - h * 0.35), (w - 2, h - h * 0.45),
                     (tip_x + w * 0.2, h - 3)]), SHADOW)
    c.paint(ellipse(tip_x, h - 3, w * 0.22, 3), SHADOW)
    return c


def info_background():
    c = Canvas(256, 62)
    body = union(rounded(1, 1, 255, 46, 8), polygon([(116, 45), (140, 45), (128, 61)]))
    c.paint(grow(body, 1.5), (150, 150, 150, 255))
    c.paint(body, (255, 255, 255, 240))
    return c


def info_button():
    c = Canvas(36, 36)
    outlined(c, circle(18, 18, 15), BLUE)
    c.paint(polygon([(14, 10), (24, 18), (14, 26), (14, 22), (19, 18), (14, 14)]), WHITE)
    return c


def location_marker():
    c = Canvas(74, 88)
    body = union(circle(37, 34, 30), polygon([(16, 56), (58, 56), (37, 87)]))
    outlined(c, body, BLUE)
    c.paint(circle(37, 34, 18), WHITE)
    c.paint(circle(37, 34, 12), BLUE)
    return c


def location_pulse():
    c = Canvas(72, 72)
    c.paint(circle(36, 36, 34), (40, 110, 220, 50))
    c.paint(ring(36, 36, 30, 34), (40, 110, 220, 140))
    return c


def attribution():
    c = Canvas(49, 21)
    c.paint(rounded(0, 0, 49, 21, 5), (255, 255, 255, 200))
    for i, h in enumerate((9, 13, 7)):
        x = 8 + i * 7
        c.paint(rounded(x, 16 - h, x + 5, 16, 1.5), GREY)
    c.paint(rounded(31, 6, 43, 16, 2), BLUE)
    return c


def route_step(colour):
    # A nine-slice box: 2-pixel corners and edges around a plain centre, so the label can stretch.
    c = Canvas(20, 20)
    body = rounded(0, 0, 20, 20, 3)
    c.paint(body, darker(colour))
    c.paint(rounded(2, 2, 18, 18, 1.5), colour)
    return c


def traffic_legend():
    c = Canvas(133, 14)
    stops = [(0.0, (40, 180, 70)), (0.5, (250, 200, 40)), (1.0, (220, 50, 40))]

    def colour_at(t):
        for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
            if t <= t1:
                f = (t - t0) / (t1 - t0)
                return tuple(int(c0[i] + (c1[i] - c0[i]) * f) for i in range(3)) + (255,)
        return stops[-1][1] + (255,)

    for x in range(133):
        col = colour_at(x / 132.0)
        c.paint(lambda px, py, x=x: x <= px < x + 1 and 2 <= py <= 12, col)
    c.paint(minus(rounded(0, 1, 133, 13, 4), rounded(1, 2, 132, 12, 3)), (90, 90, 90, 255))
    return c


def route_marker(w, h, colour, letter):
    def mark(cx, cy, r):
        s = r * 0.3
        if letter == "S":  # a flag
            return union(polygon([(cx - s * 0.2, cy - s), (cx + s, cy - s * 0.45), (cx - s * 0.2, cy + s * 0.1)]),
                         lambda x, y: cx - s * 0.4 <= x <= cx - s * 0.15 and cy - s <= y <= cy + s)
        return rounded(cx - s * 0.7, cy - s * 0.7, cx + s * 0.7, cy + s * 0.7, s * 0.3)  # a square stop
    return pin(w, h, w / 2, colour, mark=mark)


def walker(variant):
    c = Canvas(120, 120)
    colours = [ORANGE, (255, 170, 60, 255), ORANGE, (0, 0, 0, 60), ORANGE, ORANGE]
    col = colours[variant]
    if variant == 3:  # the shadow under the figure
        c.paint(ellipse(60, 100, 26, 8), SHADOW)
        return c
    figure = union(circle(60, 36, 11), rounded(48, 50, 72, 82, 8),
                   rounded(50, 76, 58, 104, 3), rounded(62, 76, 70, 104, 3))
    if variant in (4, 5):  # leaning left or right while dragged
        lean = -0.25 if variant == 4 else 0.25
        base = figure
        figure = lambda x, y: base(x - lean * (100 - y), y)
    outlined(c, figure, col)
    if variant == 1:
        c.paint(ring(60, 60, 50, 56), (245, 140, 30, 120))
    if variant == 2:
        c.paint(circle(60, 36, 5), WHITE)
    return c


def strevio_point():
    c = Canvas(66, 57)
    outlined(c, rounded(6, 14, 60, 50, 7), (70, 70, 90, 255))
    c.paint(rounded(20, 6, 40, 16, 3), (70, 70, 90, 255))
    c.paint(circle(33, 32, 12), WHITE)
    c.paint(circle(33, 32, 7), BLUE)
    return c


def walker_button(pressed):
    c = Canvas(52, 55)
    back = (230, 230, 230, 255) if not pressed else (200, 200, 200, 255)
    outlined(c, rounded(3, 3, 49, 52, 8), back)
    figure = union(circle(26, 15, 5.5), rounded(20, 22, 32, 38, 4), rounded(20, 36, 25, 48, 2),
                   rounded(27, 36, 32, 48, 2))
    c.paint(figure, ORANGE)
    return c


def placeholder_tile():
    c = Canvas(128, 128)
    c.paint(lambda x, y: True, (224, 224, 224, 255))
    c.paint(lambda x, y: (int(x) + int(y)) % 16 < 1, (205, 205, 205, 255))
    c.paint(lambda x, y: x < 1 or y < 1, (190, 190, 190, 255))
    return c


IMAGES = [
    (21000, "pin.png", lambda: pin(52, 58, 24, RED)),
    (21020, "info_window.png", info_background),
    (21021, "info_button.png", info_button),
    (21100, "location.png", location_marker),
    (21101, "location_pulse.png", location_pulse),
    (21102, "no_image.png", placeholder_tile),
    (21110, "attribution.png", attribution),
    (21150, "traffic_legend.png", traffic_legend),
    (21200, "search_marker.png", lambda: pin(46, 66, 20, ORANGE)),
    (21201, "search_marker_drop.png", lambda: pin(46, 66, 20, (255, 175, 80, 255))),
    (21202, "search_marker_shadow.png", lambda: pin_shadow(46, 66, 10)),
    (21300, "route_start.png", lambda: route_marker(56, 66, GREEN, "S")),
    (21301, "route_start_selected.png", lambda: route_marker(72, 86, GREEN, "S")),
    (21302, "route_end.png", lambda: route_marker(56, 66, RED, "E")),
    (21303, "route_end_selected.png", lambda: route_marker(72, 86, RED, "E")),
    (21400, "walker.png", lambda: walker(0)),
    (21401, "walker_highlighted.png", lambda: walker(1)),
    (21402, "walker_selected.png", lambda: walker(2)),
    (21403, "walker_shadow.png", lambda: walker(3)),
    (21404, "walker_left.png", lambda: walker(4)),
    (21405, "walker_right.png", lambda: walker(5)),
    (21410, "strevio_point.png", strevio_point),
    (21420, "walker_button.png", lambda: walker_button(False)),
    (21421, "walker_button_pressed.png", lambda: walker_button(True)),
    (22013, "route_step_car.png", lambda: route_step(BLUE)),
    (22014, "route_step_transit.png", lambda: route_step(GREEN)),
    (22024, "route_step_walk.png", lambda: route_step(ORANGE)),
]


# ---- the map program's own controls: zoom buttons and result arrows ----------------------------------------
FACE = (250, 250, 250, 235)
FACE_PRESSED = (70, 120, 210, 245)
MARK = (60, 60, 60, 255)
MARK_PRESSED = (255, 255, 255, 255)


def zoom_button(plus, pressed):
    c = Canvas(51, 52)
    outlined(c, circle(25.5, 26, 22), FACE_PRESSED if pressed else FACE)
    mark = MARK_PRESSED if pressed else MARK
    bar = rounded(13, 23.5, 38, 28.5, 2)
    c.paint(union(bar, rounded(23, 13.5, 28, 38.5, 2)) if plus else bar, mark)
    return c


def nav_button(forward, pressed):
    c = Canvas(66, 51)
    outlined(c, rounded(3, 3, 63, 48, 10), FACE_PRESSED if pressed else FACE)
    mark = MARK_PRESSED if pressed else MARK
    if forward:
        arrow = polygon([(24, 12), (44, 25.5), (24, 39)])
    else:
        arrow = polygon([(42, 12), (22, 25.5), (42, 39)])
    c.paint(arrow, mark)
    return c


APP_CONTROL_IMAGES = [
    (22026, "zoom_in.png", lambda: zoom_button(True, False)),
    (22355, "zoom_in_pressed.png", lambda: zoom_button(True, True)),
    (22025, "zoom_out.png", lambda: zoom_button(False, False)),
    (22356, "zoom_out_pressed.png", lambda: zoom_button(False, True)),
    (22353, "result_previous.png", lambda: nav_button(False, False)),
    (22357, "result_previous_pressed.png", lambda: nav_button(False, True)),
    (22354, "result_next.png", lambda: nav_button(True, False)),
    (22358, "result_next_pressed.png", lambda: nav_button(True, True)),
]

IMAGES += APP_CONTROL_IMAGES


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "map")
    os.makedirs(out, exist_ok=True)
    index = ["# The map engine's images: PNG resources named \"res:<id>\" (drawn by",
             "# resources/images/draw_map_images.py; do not edit the PNG files by hand)."]
    for rid, name, draw in IMAGES:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        index.append("PNG %d %s" % (rid, name))
    with open(os.path.join(out, "resources.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
