#!/usr/bin/env python3
"""Writes the toolbar strips of the print preview (16 x 15 buttons on the grey that the
toolbar takes for transparent): EktReportBar.bmp with the nine buttons of toolbar 187 and
EktReportBar2.bmp with the line-information button added (toolbar 5222).

    tools/clips/make_print_images.py tvframelib/res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_filesview_images import BLACK, BLUE, DARK, GREEN, GREY, RED, WHITE, YELLOW, Canvas, page, write_bmp  # noqa: E402


def bar(c, ox, x):
    c.line(ox + x, 3, ox + x, 11, BLUE)


def triangle(c, ox, tip, base, col):
    step = 1 if base > tip else -1
    for i, x in enumerate(range(tip, base + step, step)):
        c.line(ox + x, 7 - i, ox + x, 7 + i, col)


def first(c, ox):
    bar(c, ox, 3)
    triangle(c, ox, 5, 9, BLUE)
    triangle(c, ox, 9, 13, BLUE)


def prev(c, ox):
    triangle(c, ox, 5, 10, BLUE)


def next_(c, ox):
    triangle(c, ox, 10, 5, BLUE)


def last(c, ox):
    triangle(c, ox, 6, 2, BLUE)
    triangle(c, ox, 10, 6, BLUE)
    bar(c, ox, 12)


def lens(c, ox):
    c.rect(ox + 1, 1, ox + 9, 9, WHITE, DARK)
    c.line(ox + 9, 9, ox + 13, 13, BLACK)
    c.line(ox + 10, 9, ox + 14, 13, BLACK)


def zoom_in(c, ox):
    lens(c, ox)
    c.line(ox + 3, 5, ox + 7, 5, BLACK)
    c.line(ox + 5, 3, ox + 5, 7, BLACK)


def zoom_out(c, ox):
    lens(c, ox)
    c.line(ox + 3, 5, ox + 7, 5, BLACK)


def find(c, ox):
    page(c, ox, 0)
    c.rect(ox + 7, 6, ox + 12, 11, WHITE, DARK)
    c.line(ox + 12, 11, ox + 14, 13, BLACK)


def find_next(c, ox):
    find(c, ox)
    triangle(c, ox, 5, 1, GREEN)


def print_(c, ox):
    c.rect(ox + 4, 1, ox + 11, 6, WHITE)
    c.rect(ox + 1, 6, ox + 14, 11, DARK)
    c.rect(ox + 4, 10, ox + 11, 14, WHITE)
    c.dot(ox + 12, 8, GREEN)


def line_info(c, ox):
    page(c, ox, 0)
    c.rect(ox + 8, 7, ox + 14, 14, YELLOW)
    c.line(ox + 11, 8, ox + 11, 8, RED)
    c.line(ox + 11, 10, ox + 11, 13, RED)


BUTTONS = [first, prev, next_, last, zoom_in, zoom_out, find, find_next, print_]


def strip(buttons):
    canvas = Canvas(16 * len(buttons), 15, GREY)
    for i, draw in enumerate(buttons):
        draw(canvas, i * 16)
    return canvas


def main(out_dir):
    write_bmp(os.path.join(out_dir, "EktReportBar.bmp"), strip(BUTTONS))
    write_bmp(os.path.join(out_dir, "EktReportBar2.bmp"), strip(BUTTONS + [line_info]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
