#!/usr/bin/env python3
"""Draws the program's main icon and writes it as a multi-size .ico.

The picture: a rounded square with a blue-to-violet gradient carrying a grid of
light tiles (one wide tile over two square ones), the Start Screen in small.
Sizes 16, 32 and 48 are stored as 32-bit DIBs (read by every icon loader), 256
as PNG. Only the standard library is used, so the icon can be rebuilt anywhere:

    python3 scripts/make_icon.py src/platform/win32/res/veltrane.ico
"""
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
SAMPLES = 4  # per axis, for anti-aliased edges

TOP_LEFT = (0, 132, 222)
BOTTOM_RIGHT = (104, 48, 168)

# Tiles in unit coordinates: (left, top, right, bottom, opacity).
TILES = (
    (0.22, 0.24, 0.78, 0.47, 0.96),
    (0.22, 0.53, 0.47, 0.78, 0.86),
    (0.53, 0.53, 0.78, 0.78, 0.70),
)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def render(size):
    """Rows of (r, g, b, a) tuples, top row first, straight alpha."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    if not inside_rounded(x, y, 0.04, 0.04, 0.96, 0.96, 0.18):
                        continue
                    t = (x + y) / 2
                    color = [a + (b - a) * t for a, b in zip(TOP_LEFT, BOTTOM_RIGHT)]
                    for left, top, right, bottom, opacity in TILES:
                        if inside_rounded(x, y, left, top, right, bottom, 0.03):
                            color = [c + (255 - c) * opacity for c in color]
                    acc = [a + c for a, c in zip(acc, color)]
                    cover += 1
            n = SAMPLES * SAMPLES
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(a / cover) for a in acc) + (round(255 * cover / n),))
        rows.append(row)
    return rows


def dib_entry(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(pixels) + bytes(mask)


def png_entry(rows):
    size = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main(path):
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_entry(rows) if size >= 256 else dib_entry(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "veltrane.ico")
