#!/usr/bin/env python3
"""Writes the copying clip of the backup and restore dialogs: a sheet of paper flying from one
folder to another, as a silent, uncompressed 8-bit AVI that the animation control plays.

    tools/clips/make_copy_clip.py tvframelib/res/BkpCopy.avi
"""
import math
import struct
import sys

W, H, FRAMES = 64, 24, 12
PALETTE = [
    (192, 192, 192),  # 0 background (the top-left pixel: transparent in the control)
    (0, 0, 0),        # 1 outline
    (255, 208, 64),   # 2 folder
    (176, 128, 16),   # 3 folder shade
    (255, 255, 255),  # 4 paper
    (0, 0, 160),      # 5 writing
    (128, 128, 128),  # 6 paper edge
]


def folder(pix, x0):
    # the tab, then the body with its outline and a shaded lower edge
    for x in range(x0 + 1, x0 + 7):
        pix[13][x] = 1
    for y in range(14, 23):
        for x in range(x0, x0 + 17):
            edge = y in (14, 22) or x in (x0, x0 + 16)
            pix[y][x] = 1 if edge else (3 if y >= 20 else 2)


def paper(pix, cx, cy):
    x0, y0 = cx - 4, cy - 5
    for y in range(y0, y0 + 10):
        for x in range(x0, x0 + 8):
            if 0 <= x < W and 0 <= y < H:
                edge = y in (y0, y0 + 9) or x in (x0, x0 + 7)
                pix[y][x] = 6 if edge else 4
    for row in (y0 + 2, y0 + 4, y0 + 6):
        for x in range(x0 + 2, x0 + 6):
            if 0 <= x < W and 0 <= row < H:
                pix[row][x] = 5


def frame(n):
    pix = [[0] * W for _ in range(H)]
    folder(pix, 1)
    folder(pix, 46)
    t = n / (FRAMES - 1)
    cx = round(9 + t * 45)
    cy = round(15 - math.sin(t * math.pi) * 10)
    paper(pix, cx, cy)
    # bottom-up rows, each a multiple of four bytes (64 is)
    return bytes(v for row in reversed(pix) for v in row)


def chunk(fourcc, body):
    pad = b"\0" if len(body) % 2 else b""
    return fourcc + struct.pack("<I", len(body)) + body + pad


def lst(kind, body):
    return chunk(b"LIST", kind + body)


def main(path):
    size = W * H
    avih = struct.pack("<14I", 83333, size * 12, 0, 0x10, FRAMES, 0, 1, size, W, H, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 12, 0, FRAMES, size, 0xFFFFFFFF, 0, 0, 0, W, H)
    strf = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, size, 0, 0, len(PALETTE), 0)
    strf += b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    movi = b"".join(chunk(b"00db", frame(n)) for n in range(FRAMES))
    body = b"AVI " + lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    body += lst(b"movi", movi)
    with open(path, "wb") as out:
        out.write(chunk(b"RIFF", body))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "BkpCopy.avi")
