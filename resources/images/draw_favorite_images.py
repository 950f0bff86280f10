#!/usr/bin/env python3
"""Draws the favourite name dialog's edit frame (bitmaps 391, 388 and 390: left cap, middle, right cap)
into resources/kivo-maps/screens/ and writes resources/kivo-maps/favorite_images.txt. The frame lies on
the dialog's title picture, whose colour at the frame's height is taken as the ground. Run it again after
changing a shape:
    python3 resources/images/draw_favorite_images.py
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import draw_screen_images as screens  # noqa: E402

HEIGHT = 52
EDGE = (150, 164, 190)


def ground(here):
    """The title picture's colour 26 pixels into the frame (y 73 of the picture)."""
    with open(os.path.join(here, "..", "kivo-maps", "screens", "cctv_title_middle.bmp"), "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w * 3 + 3) & ~3
    row = h - 1 - 73
    b, g, r = data[offset + row * stride: offset + row * stride + 3]
    return (r, g, b)


def cap(left, colour):
    b = screens.button_cap(left, False, w=12, h=HEIGHT, ground=colour)
    # The field itself is white inside its frame.
    b.px = [screens.WHITE if p == screens.BUTTON else p for p in b.px]
    return b


def middle(colour):
    b = screens.Bitmap(4, HEIGHT, colour)
    b.rect(0, 4, 4, HEIGHT - 4, EDGE)
    b.rect(0, 6, 4, HEIGHT - 6, screens.WHITE)
    return b


def picture():
    """Bitmap 534 under the name field: a star over a folded map, in the screens' plain colours."""
    import math
    b = screens.Bitmap(448, 130, screens.WHITE)
    panels = [(124, 20, 204, 110, (226, 236, 222)), (204, 14, 284, 116, (208, 224, 204)),
              (284, 20, 364, 110, (226, 236, 222))]
    for x0, y0, x1, y1, colour in panels:
        b.rect(x0, y0, x1, y1, colour)
    b.rect(124, 62, 364, 68, (120, 160, 220))  # a road across the map

    def star(cx, cy, r_out, r_in):
        points = []
        for k in range(10):
            r = r_out if k % 2 == 0 else r_in
            a = -math.pi / 2 + k * math.pi / 5
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))

        def inside(x, y):
            hit = False
            for i in range(len(points)):
                (x0, y0), (x1, y1) = points[i], points[i - 1]
                if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                    hit = not hit
            return hit
        return inside
    b.shape(star(244, 58, 40, 17), (200, 150, 20))
    b.shape(star(244, 58, 34, 14), (250, 200, 40))
    return b


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    colour = ground(here)
    out = os.path.join(here, "..", "kivo-maps", "screens")
    index = ["# The favourite name dialog's edit frame (drawn by resources/images/draw_favorite_images.py)."]
    for rid, name, bitmap in ((391, "field_left.bmp", cap(True, colour)), (388, "field_middle.bmp", middle(colour)),
                              (390, "field_right.bmp", cap(False, colour)), (534, "favorite_picture.bmp", picture())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(bitmap.bmp())
        index.append("BITMAP %d screens/%s" % (rid, name))
    with open(os.path.join(here, "..", "kivo-maps", "favorite_images.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
