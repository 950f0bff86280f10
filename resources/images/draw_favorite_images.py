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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    colour = ground(here)
    out = os.path.join(here, "..", "kivo-maps", "screens")
    index = ["# The favourite name dialog's edit frame (drawn by resources/images/draw_favorite_images.py)."]
    for rid, name, bitmap in ((391, "field_left.bmp", cap(True, colour)), (388, "field_middle.bmp", middle(colour)),
                              (390, "field_right.bmp", cap(False, colour))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(bitmap.bmp())
        index.append("BITMAP %d screens/%s" % (rid, name))
    with open(os.path.join(here, "..", "kivo-maps", "favorite_images.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
