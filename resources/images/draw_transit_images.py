#!/usr/bin/env python3
"""Draws the transit icons into resources/kivo-maps/transit/ and writes resources/kivo-maps/transit.txt:
the small icons drawn inside a transit summary line (28 x 28: a bus, or a badge in a line's colour with a
train) and the larger vehicle icons beside a step of a transit route (48 x 54: a train seen from the
front in its line's colour, like the bus icons of the bus-stop page). Same plain style as the map
engine's images. Run it again after changing a shape:
    python3 resources/images/draw_transit_images.py
"""
import os

from draw_caption_images import LINES
from draw_map_images import GREY, WHITE, Canvas, circle, outlined, rounded
from draw_search_images import BUS_COLOURS

DARK = (60, 60, 60, 255)


def opaque(rgb):
    return tuple(rgb) + (255,)


def small_bus(colour):
    """A bus seen from the front (28 x 28)."""
    c = Canvas(28, 28)
    outlined(c, rounded(4, 3, 24, 22, 4), colour)
    c.paint(rounded(7, 6, 21, 13, 1), WHITE)
    c.paint(circle(9, 24, 2.5), GREY)
    c.paint(circle(19, 24, 2.5), GREY)
    return c


def small_train(colour):
    """A round badge in the line's colour with a white train front (28 x 28)."""
    c = Canvas(28, 28)
    outlined(c, circle(14, 14, 12), colour)
    c.paint(rounded(8.5, 6, 19.5, 19, 3), WHITE)
    c.paint(rounded(10, 8, 18, 12, 1), colour)
    c.paint(circle(11, 16, 1.2), colour)
    c.paint(circle(17, 16, 1.2), colour)
    c.paint(lambda x, y: 19 <= y <= 21.5 and abs(x - 14) <= 5.5 - (y - 19), WHITE)
    return c


def train(colour):
    """A train seen from the front in its line's colour (48 x 54)."""
    c = Canvas(48, 54)
    outlined(c, rounded(7, 3, 41, 44, 11), colour)
    c.paint(rounded(12, 9, 36, 24, 3), WHITE)
    c.paint(lambda x, y: 28 <= y <= 31 and 9 <= x <= 39, WHITE)
    c.paint(circle(15, 37, 2.6), WHITE)
    c.paint(circle(33, 37, 2.6), WHITE)
    c.paint(lambda x, y: 45 <= y <= 47 and abs(x - 24) <= 14, DARK)
    c.paint(lambda x, y: 47 < y <= 52 and (abs(x - 13) <= 2 or abs(x - 35) <= 2), DARK)
    return c


# The lines: their colours, their icon inside a summary line and their vehicle icon beside a step. The
# transit type codes each line stands for are mapped to these ids by the table view (transitInlineIconId,
# transitTypeIconId); 463, the mark of any other code, is the route pages' step mark.
SUBWAY = [
    # line 1 of the capital area (61101): its summary icon is the step mark 463
    (LINES[0], None, 216),
    (LINES[1], 464, 217),  # line 2 (61102), and the lines sharing its icons (61155, 61156, 62102, 62202)
    (LINES[2], 465, 218),  # line 3 (61103); 62402 shares the summary icon
    (LINES[3], 466, 219),
    (LINES[4], 467, 220),
    (LINES[5], 468, 221),
    (LINES[6], 469, 222),
    (LINES[7], 470, 223),
    (LINES[8], 664, 666),  # line 9 (61109)
    (LINES[9], 473, 225),  # 61151
    (LINES[10], 472, 224),  # 61152
    (LINES[11], 471, 227),  # 61153
    (LINES[12], 462, 226),  # 61154
    (LINES[13], 380, 665),  # 61157
    (LINES[14], 629, 229),  # 62101; 62201 shares the summary icon
    (LINES[14], None, 231),  # 62201
    (LINES[16], 630, 230),  # 62103
    (LINES[18], 636, 228),  # 62401, 62501 (and 62402's vehicle icon)
]

# The summary icons of the bus kinds 101 to 110, in the colours of the bus-stop page's bus icons.
BUS_INLINE = [261, 262, 263, 264, 252, 250, 254, 255, 256, 251]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "kivo-maps", "transit")
    os.makedirs(out, exist_ok=True)
    index = ["# The transit icons (drawn by resources/images/draw_transit_images.py; do not edit the image",
             "# files by hand)."]
    pngs = []
    for kind, rid in enumerate(BUS_INLINE):
        colour = BUS_COLOURS[kind] if kind < len(BUS_COLOURS) else GREY
        pngs.append((rid, "bus_%d.png" % (101 + kind), lambda colour=colour: small_bus(colour)))
    for colour, inline, vehicle in SUBWAY:
        if inline is not None:
            pngs.append((inline, "line_%d.png" % inline, lambda colour=colour: small_train(opaque(colour))))
        pngs.append((vehicle, "train_%d.png" % vehicle, lambda colour=colour: train(opaque(colour))))
    for rid, name, draw in pngs:
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        index.append("PNG %d transit/%s" % (rid, name))
    with open(os.path.join(out, "..", "transit.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
