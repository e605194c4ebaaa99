#!/usr/bin/env python3
"""The maskable app icon: the 48-pixel icon enlarged six times and centred on
a square of its own border colour. At that size the whole tile (the hero, the
pot and the coins with it) lies inside the circle of 40 % of the width that
every launcher's mask keeps, and the mask only ever cuts the plain ground.

    maskable_icon.py ICON48.png OUT.png [SIZE]
"""
import struct
import sys
import zlib

GROUND = (0x1a, 0x10, 0x20, 0xff)  # the tile's border


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "an 8-bit RGBA PNG is expected"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, rows, stride = zlib.decompress(idat), [], w * 4
    prev = bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], prev[x - 4] if x >= 4 else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def write_png(path, size, pixel):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw.extend(pixel(x, y))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    src, out = sys.argv[1], sys.argv[2]
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 512
    w, h, rows = read_png(src)
    k = int(size * 0.8 / 2 ** 0.5 // max(w, h))  # the tile's corners on the safe circle at most
    ox, oy = (size - w * k) // 2, (size - h * k) // 2

    def pixel(x, y):
        sx, sy = (x - ox) // k, (y - oy) // k
        if 0 <= sx < w and 0 <= sy < h:
            r, g, b, a = rows[sy][sx * 4:sx * 4 + 4]
            # over the ground, opaque
            return bytes(round((v * a + gv * (255 - a)) / 255) for v, gv in zip((r, g, b), GROUND[:3])) + b"\xff"
        return bytes(GROUND)

    write_png(out, size, pixel)


if __name__ == "__main__":
    main()
