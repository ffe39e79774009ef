#!/usr/bin/env python3
"""Writes the images of the users' administration: the toolbars of the user groups and of the
tax offices (cut from the record toolbar's strip), the rights editor's toolbar and print
button, and the three state images of the rights tree (none, not ticked, ticked; 13 x 13).

    tools/clips/make_admin_images.py tvframelib/res
"""
import os
import struct
import sys

GREY = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
RED = (200, 0, 0)
GREEN = (0, 128, 0)
BLUE = (0, 0, 160)


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack_from("<I", data, 10)[0]
    w, h = struct.unpack_from("<ii", data, 18)
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(h):
        row = data[offset + (h - 1 - y) * stride: offset + (h - 1 - y) * stride + w * 3]
        rows.append([(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]) for x in range(w)])
    return w, h, rows


def write_bmp(path, w, h, rows):
    stride = (w * 3 + 3) & ~3
    data = b""
    for y in range(h - 1, -1, -1):
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in rows[y])
        data += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(path, "wb").write(header + info + data)


def cut(rows, h, indexes, size=16):
    out = [[] for _ in range(h)]
    for i in indexes:
        for y in range(h):
            out[y] += rows[y][i * size:(i + 1) * size]
    return out


def blank(w, h, fill):
    return [[fill] * w for _ in range(h)]


def box(rows, ox, oy, size, ticked):
    for y in range(size):
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            rows[oy + y][ox + x] = BLACK if edge else WHITE
    if ticked:
        for x in range(3, size - 3):
            y = size // 2 + (x - 3) if x < size // 2 else size // 2 + 2 - (x - size // 2) + 1
            for d in (0, 1):
                if 0 < y - d < size - 1:
                    rows[oy + y - d][ox + x] = BLACK


def main(out_dir):
    w, h, record = read_bmp(os.path.join(out_dir, "RecordBar.bmp"))
    # record strip: new, open, delete, delete all, view, find, filter, refresh, print
    write_bmp(os.path.join(out_dir, "AdminGroupsBar.bmp"), 8 * 16, h, cut(record, h, [0, 1, 2, 4, 6, 5, 7, 8]))
    write_bmp(os.path.join(out_dir, "AdminDoyBar.bmp"), 7 * 16, h, cut(record, h, [0, 1, 2, 2, 5, 7, 8]))
    write_bmp(os.path.join(out_dir, "AdminPrintButton.bmp"), 16, h, cut(record, h, [8]))
    # rights toolbar: allow all (empty box), deny all (ticked box), expand (+), collapse (-)
    bar = blank(4 * 16, h, GREY)
    box(bar, 1, 1, 13, False)
    box(bar, 17, 1, 13, True)
    for x in range(35, 45):
        bar[7][x] = GREEN
        bar[8][x] = GREEN
    for y in range(3, 13):
        bar[y][39] = GREEN
        bar[y][40] = GREEN
    for x in range(51, 61):
        bar[7][x] = RED
        bar[8][x] = RED
    write_bmp(os.path.join(out_dir, "AdminRightsBar.bmp"), 4 * 16, h, bar)
    # state images of the tree: none, not ticked, ticked, on white (transparent)
    state = blank(39, 13, WHITE)
    box(state, 13, 0, 13, False)
    box(state, 26, 0, 13, True)
    write_bmp(os.path.join(out_dir, "AdminTreeState.bmp"), 39, 13, state)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tvframelib/res")
