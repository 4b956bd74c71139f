#!/usr/bin/env python3
"""Writes the program icon: one 48 x 48 image, 24 bits per pixel."""
import struct
import sys

SIZE = 48


def pixel(x, y):
    # A blue box with a lighter lid: a package to install.
    if 6 <= x < 42 and 8 <= y < 40:
        if y >= 30:
            return (200, 140, 40)  # lid (rows are stored bottom-up)
        edge = x in (6, 41) or y in (8, 39)
        return (120, 60, 20) if edge else (170, 100, 30)
    return (255, 255, 255)


def main(path):
    rows = bytearray()
    for y in range(SIZE):
        for x in range(SIZE):
            b, g, r = pixel(x, y)
            rows += bytes((b, g, r))
    mask_row = ((SIZE + 31) // 32) * 4
    mask = bytes(mask_row * SIZE)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0, len(rows) + len(mask), 0, 0, 0, 0)
    image = header + bytes(rows) + mask
    icon = struct.pack("<HHH", 0, 1, 1)
    icon += struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(icon + image)


if __name__ == "__main__":
    main(sys.argv[1])
