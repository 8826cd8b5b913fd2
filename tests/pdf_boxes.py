#!/usr/bin/env python3
"""Measures the dark pixels of a rendered page (a binary PGM of pdftoppm -gray)
against the label rectangles of its sheet.

Usage: pdf_boxes.py PAGE.pgm DPI RECTS MARGIN
RECTS has one rectangle a line, "x y width height filled" in points from the
page's top left corner; filled is 1 for a label that must hold text, 0 for
one that must stay blank. Every dark pixel must lie in a rectangle; the box
of the dark pixels of a filled label must lie inside it, MARGIN points in
from each side. Prints one line a label and exits 1 on the first failure."""
import sys


def read_pgm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b"P5":
        sys.exit("not a binary PGM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height]


def main():
    page, dpi, rects_file, margin = sys.argv[1], float(sys.argv[2]), sys.argv[3], float(sys.argv[4])
    width, height, pixels = read_pgm(page)
    scale = dpi / 72.0
    rects = []
    for line in open(rects_file):
        if line.strip():
            x, y, w, h, filled = line.split()
            rects.append((float(x) * scale, float(y) * scale, float(w) * scale, float(h) * scale, filled == "1"))
    boxes = [None] * len(rects)
    stray = 0
    for py in range(height):
        row = pixels[py * width:(py + 1) * width]
        for px in range(width):
            if row[px] >= 128:
                continue
            cx, cy = px + 0.5, py + 0.5
            for i, (x, y, w, h, _) in enumerate(rects):
                if x <= cx <= x + w and y <= cy <= y + h:
                    b = boxes[i]
                    boxes[i] = (min(b[0], cx), min(b[1], cy), max(b[2], cx), max(b[3], cy)) if b else (cx, cy, cx, cy)
                    break
            else:
                stray += 1
    failed = stray > 0
    if stray:
        print(f"FAIL {stray} dark pixels outside every label")
    m = margin * scale
    for i, ((x, y, w, h, filled), b) in enumerate(zip(rects, boxes)):
        if not filled:
            ok = b is None
        else:
            ok = b is not None and b[0] >= x + m and b[1] >= y + m and b[2] <= x + w - m and b[3] <= y + h - m
        failed |= not ok
        print(f"{'ok' if ok else 'FAIL'} label {i + 1} {'text' if filled else 'blank'} {b}")
    sys.exit(1 if failed else 0)


main()
