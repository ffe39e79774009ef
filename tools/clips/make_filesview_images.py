#!/usr/bin/env python3
"""Writes the images of the file browser: its toolbar strip (eleven 16 x 15 buttons on the
grey that the toolbar takes for transparent) and the file and folder icons of its list.

    tools/clips/make_filesview_images.py tvframelib/res
"""
import os
import struct
import sys

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
YELLOW = (255, 208, 64)
SHADE = (176, 128, 16)
BLUE = (0, 0, 160)
RED = (200, 0, 0)
GREEN = (0, 128, 0)
DARK = (96, 96, 96)


class Canvas:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=BLACK):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, edge if edge and (x in (x0, x1) or y in (y0, y1)) else fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)


def folder(c, ox, oy):
    c.rect(ox + 1, oy + 3, ox + 6, oy + 4, YELLOW)
    c.rect(ox + 1, oy + 4, ox + 14, oy + 13, YELLOW)
    c.line(ox + 2, oy + 12, ox + 13, oy + 12, SHADE)


def page(c, ox, oy):
    c.rect(ox + 3, oy + 1, ox + 12, oy + 14, WHITE)
    for y in (4, 6, 8, 10):
        c.line(ox + 5, oy + y, ox + 10, oy + y, BLUE)


def arrow_up(c, ox, oy, col):
    c.line(ox + 11, oy + 1, ox + 11, oy + 8, col)
    c.line(ox + 9, oy + 3, ox + 11, oy + 1, col)
    c.line(ox + 13, oy + 3, ox + 11, oy + 1, col)


BUTTONS = []


def button(f):
    BUTTONS.append(f)
    return f


@button
def root(c, ox):  # the first folder
    folder(c, ox, 1)
    c.rect(ox + 6, 7, ox + 9, 10, RED)


@button
def up(c, ox):
    folder(c, ox, 2)
    arrow_up(c, ox, 0, GREEN)


@button
def open_(c, ox):
    page(c, ox, 0)
    c.line(ox + 1, 13, ox + 6, 8, GREEN)
    c.line(ox + 6, 8, ox + 6, 11, GREEN)
    c.line(ox + 6, 8, ox + 3, 8, GREEN)


@button
def cut(c, ox):
    c.line(ox + 5, 1, ox + 9, 9, BLACK)
    c.line(ox + 10, 1, ox + 6, 9, BLACK)
    c.rect(ox + 3, 9, ox + 6, 13, GREY, BLUE)
    c.rect(ox + 9, 9, ox + 12, 13, GREY, BLUE)


@button
def copy(c, ox):
    c.rect(ox + 1, 1, ox + 8, 10, WHITE)
    c.rect(ox + 6, 4, ox + 14, 14, WHITE)
    for y in (7, 9, 11):
        c.line(ox + 8, y, ox + 12, y, BLUE)


@button
def paste(c, ox):
    c.rect(ox + 1, 2, ox + 11, 14, SHADE)
    c.rect(ox + 4, 1, ox + 8, 3, DARK)
    c.rect(ox + 7, 6, ox + 14, 14, WHITE)


@button
def delete(c, ox):
    for d in range(-1, 1):
        c.line(ox + 3 + d, 2, ox + 12 + d, 12, RED)
        c.line(ox + 12 + d, 2, ox + 3 + d, 12, RED)


@button
def find(c, ox):
    c.rect(ox + 2, 2, ox + 9, 9, WHITE, DARK)
    c.line(ox + 9, 9, ox + 13, 13, BLACK)
    c.line(ox + 10, 9, ox + 14, 13, BLACK)


@button
def refresh(c, ox):
    for x, y in ((5, 2), (8, 1), (11, 2), (13, 5), (13, 8), (11, 11), (8, 12), (5, 11), (3, 8), (3, 5)):
        c.rect(ox + x, y, ox + x + 1, y + 1, GREEN, None)
    c.line(ox + 11, 2, ox + 13, 2, GREEN)
    c.line(ox + 13, 2, ox + 13, 4, GREEN)


@button
def print_(c, ox):
    c.rect(ox + 4, 1, ox + 11, 6, WHITE)
    c.rect(ox + 1, 6, ox + 14, 11, DARK)
    c.rect(ox + 4, 10, ox + 11, 14, WHITE)
    c.dot(ox + 12, 8, GREEN)


@button
def alte(c, ox):
    page(c, ox, 0)
    c.rect(ox + 8, 8, ox + 14, 14, YELLOW)
    c.line(ox + 10, 10, ox + 12, 10, BLACK)
    c.line(ox + 10, 12, ox + 12, 12, BLACK)
    c.line(ox + 10, 10, ox + 10, 12, BLACK)
    c.dot(ox + 11, 11, BLACK)


def write_bmp(path, canvas):
    row = canvas.w * 3
    pad = (4 - row % 4) % 4
    data = b"".join(bytes(v for p in line for v in (p[2], p[1], p[0])) + b"\0" * pad for line in reversed(canvas.px))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.w, canvas.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + data)


def write_ico(path, canvas, transparent):
    # one 16 x 16 image, 32 bits with its AND mask
    pixels = b"".join(bytes((p[2], p[1], p[0], 0 if p == transparent else 255)) for line in reversed(canvas.px) for p in line)
    mask_rows = []
    for line in reversed(canvas.px):
        bits = 0
        for x, p in enumerate(line):
            if p == transparent:
                bits |= 1 << (31 - x)
        mask_rows.append(struct.pack(">I", bits))
    image = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, len(pixels) + 64, 0, 0, 0, 0) + pixels + b"".join(mask_rows)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


def main(out_dir):
    strip = Canvas(16 * len(BUTTONS), 15, GREY)
    for i, draw in enumerate(BUTTONS):
        draw(strip, i * 16)
    write_bmp(os.path.join(out_dir, "FilesViewBar.bmp"), strip)
    none = (1, 2, 3)
    doc = Canvas(16, 16, none)
    page(doc, 0, 0)
    write_ico(os.path.join(out_dir, "FilesViewFile.ico"), doc, none)
    fold = Canvas(16, 16, none)
    folder(fold, 0, 1)
    write_ico(os.path.join(out_dir, "FilesViewFolder.ico"), fold, none)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
