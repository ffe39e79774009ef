#!/usr/bin/env python3
"""Writes the strip of the forms' default toolbar (5041): nine 16 x 16 buttons on the grey that
the toolbar takes for transparent, in the order of its buttons (new, open, delete, delete all,
view, find, filter, refresh, print). The drawing helpers are those of the file browser's strip.

    tools/clips/make_listform_bar.py tvframelib/res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_filesview_images as fv  # noqa: E402


def new(c, ox):
    fv.page(c, ox, 0)
    c.rect(ox + 9, 9, ox + 14, 14, fv.YELLOW)
    c.line(ox + 11, 10, ox + 11, 13, fv.BLACK)
    c.line(ox + 10, 11, ox + 13, 11, fv.BLACK)


def delete_all(c, ox):
    fv.delete(c, ox - 2)
    for d in range(-1, 1):
        c.line(ox + 7 + d, 5, ox + 14 + d, 14, fv.DARK)
        c.line(ox + 14 + d, 5, ox + 7 + d, 14, fv.DARK)


def view(c, ox):
    c.rect(ox + 1, 4, ox + 14, 11, fv.WHITE, fv.DARK)
    c.rect(ox + 5, 5, ox + 10, 10, fv.BLUE, None)
    c.rect(ox + 7, 7, ox + 8, 8, fv.BLACK, None)


def filter_(c, ox):
    for y in range(2, 8):
        c.line(ox + 1 + (y - 2), y, ox + 14 - (y - 2), y, fv.BLUE)
    c.rect(ox + 7, 8, ox + 8, 14, fv.BLUE, None)


BUTTONS = [new, fv.open_, fv.delete, delete_all, view, fv.find, filter_, fv.refresh, fv.print_]


def main(out_dir):
    strip = fv.Canvas(16 * len(BUTTONS), 16, fv.GREY)
    for i, draw in enumerate(BUTTONS):
        draw(strip, i * 16)
    fv.write_bmp(os.path.join(out_dir, "ListFormBar.bmp"), strip)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
