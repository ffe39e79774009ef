#!/usr/bin/env python3
"""Writes the images of the record commands: the strip of the record toolbar (nine 16 x 16
buttons on the grey that the toolbar takes for transparent) and the three buttons of the saved
screen criteria (16 x 16 on magenta, the colour their toolbar makes transparent).

    tools/clips/make_record_images.py tvframelib/res
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_filesview_images import (BLACK, BLUE, DARK, GREEN, GREY, RED, SHADE, WHITE, YELLOW,  # noqa: E402
                                   Canvas, find, folder, page, print_, refresh, write_bmp)

MAGENTA = (255, 0, 255)
ORANGE = (240, 144, 0)


def cross(c, ox, oy, size, colour):
    for d in range(-1, 1):
        c.line(ox + d, oy, ox + size + d, oy + size, colour)
        c.line(ox + size + d, oy, ox + d, oy + size, colour)


def star(c, ox, oy):
    c.line(ox, oy + 2, ox + 4, oy + 2, ORANGE)
    c.line(ox + 2, oy, ox + 2, oy + 4, ORANGE)
    c.line(ox, oy, ox + 4, oy + 4, ORANGE)
    c.line(ox + 4, oy, ox, oy + 4, ORANGE)


def new(c, ox):
    page(c, ox, 0)
    star(c, ox + 10, 0)


def edit(c, ox):
    page(c, ox, 0)
    c.line(ox + 6, 13, ox + 14, 5, SHADE)
    c.line(ox + 7, 13, ox + 15, 5, YELLOW)
    c.dot(ox + 5, 14, BLACK)


def delete(c, ox):
    cross(c, ox + 3, 2, 9, RED)


def delete_all(c, ox):
    cross(c, ox + 1, 1, 7, RED)
    cross(c, ox + 7, 7, 7, RED)


def view(c, ox):
    page(c, ox, 0)
    c.rect(ox + 5, 9, ox + 10, 12, WHITE, BLACK)
    c.dot(ox + 7, 10, BLUE)
    c.dot(ox + 8, 10, BLUE)


def filter_(c, ox):
    for y in range(2, 8):
        c.line(ox + 1 + y - 2, y, ox + 14 - (y - 2), y, BLUE)
    c.rect(ox + 7, 8, ox + 8, 14, BLUE, None)


# The buttons of the record toolbar, in the order of its bitmap.
RECORD_BAR = [new, edit, delete, delete_all, view, find, filter_, refresh, print_]


def disk(c):
    c.rect(1, 1, 14, 14, BLUE, BLACK)
    c.rect(4, 1, 11, 6, WHITE, BLACK)
    c.rect(9, 2, 10, 5, DARK, None)
    c.rect(4, 9, 11, 14, GREY, BLACK)


def save(c):
    disk(c)


def save_as(c):
    disk(c)
    c.rect(10, 9, 15, 15, MAGENTA, None)
    star(c, 11, 10)


def browse(c):
    folder(c, 0, 1)
    for y in (6, 8, 10):
        c.line(4, y, 11, y, GREEN)


def main(out_dir):
    strip = Canvas(16 * len(RECORD_BAR), 16, GREY)
    for i, draw in enumerate(RECORD_BAR):
        draw(strip, i * 16)
    write_bmp(os.path.join(out_dir, "RecordBar.bmp"), strip)
    for name, draw in (("CritSave.bmp", save), ("CritSaveAs.bmp", save_as), ("CritBrowse.bmp", browse)):
        image = Canvas(16, 16, MAGENTA)
        draw(image)
        write_bmp(os.path.join(out_dir, name), image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
