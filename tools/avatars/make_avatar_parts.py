#!/usr/bin/env python3
"""Draws the sample-avatar builder's layers into content/avatars/ as 256 x 256 RGBA PNG.

Four layers, each a set of pictures on a transparent ground that stack into one figure:
body (skin tones), face, hair and clothes. The shapes are circles, ellipses and rounded
rectangles, each pixel sampled 4 x 4 times for smooth edges. Run it again after a change:
    python3 tools/avatars/make_avatar_parts.py
"""
import os
import struct
import zlib

SIZE = 256
SAMPLES = 4
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "avatars")

INK = (0x2B, 0x2D, 0x42)
WHITE = (0xFF, 0xFF, 0xFF)


def hex_color(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


# A shape answers whether a point (in pixels, y down) is inside, and its bounding box.
def ellipse(cx, cy, rx, ry):
    return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0,
            (cx - rx, cy - ry, cx + rx, cy + ry))


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        nx = min(max(x, x0 + r), x1 - r)
        ny = min(max(y, y0 + r), y1 - r)
        return (x - nx) ** 2 + (y - ny) ** 2 <= r * r
    return inside, (x0, y0, x1, y1)


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return inside, (min(xs), min(ys), max(xs), max(ys))


def minus(shape, cut):
    inside, box = shape
    return (lambda x, y: inside(x, y) and not cut[0](x, y)), box


class Canvas:
    def __init__(self):
        self.rgba = [[0.0, 0.0, 0.0, 0.0] for _ in range(SIZE * SIZE)]

    def fill(self, shape, color, alpha=1.0):
        inside, (bx0, by0, bx1, by1) = shape
        step = 1.0 / SAMPLES
        for py in range(max(0, int(by0) - 1), min(SIZE, int(by1) + 2)):
            for px in range(max(0, int(bx0) - 1), min(SIZE, int(bx1) + 2)):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if hits == 0:
                    continue
                a = alpha * hits / (SAMPLES * SAMPLES)
                pixel = self.rgba[py * SIZE + px]
                # "over", in straight alpha
                out_a = a + pixel[3] * (1 - a)
                for c in range(3):
                    pixel[c] = (color[c] * a + pixel[c] * pixel[3] * (1 - a)) / out_a
                pixel[3] = out_a

    def save(self, path):
        rows = []
        for y in range(SIZE):
            row = bytearray([0])
            for x in range(SIZE):
                r, g, b, a = self.rgba[y * SIZE + x]
                row += bytes([int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))])
            rows.append(bytes(row))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


# The figure: the head's centre and radius, the shoulders below it.
HEAD = (128, 104, 52)


def body(skin):
    c = Canvas()
    shade = tuple(int(v * 0.85) for v in skin)
    c.fill(rounded(40, 186, 216, 300, 60), skin)          # shoulders, cut by the picture's edge
    c.fill(rounded(110, 140, 146, 196, 14), shade)        # neck
    c.fill(circle(HEAD[0] - 50, HEAD[1] + 6, 11), skin)   # ears
    c.fill(circle(HEAD[0] + 50, HEAD[1] + 6, 11), skin)
    c.fill(ellipse(HEAD[0], HEAD[1], HEAD[2], HEAD[2] + 6), skin)
    return c


def eyes(c, kind):
    for side in (-1, 1):
        x = HEAD[0] + side * 20
        if kind == "round":
            c.fill(circle(x, 100, 7), WHITE)
            c.fill(circle(x + 1, 101, 4), INK)
        elif kind == "closed":
            c.fill(minus(ellipse(x, 102, 9, 5), ellipse(x, 98, 9, 5)), INK)
        elif kind == "wide":
            c.fill(ellipse(x, 99, 8, 10), WHITE)
            c.fill(circle(x, 100, 5), INK)
        elif kind == "glasses":
            c.fill(rounded(x - 15, 88, x + 15, 110, 8), INK)
    if kind == "glasses":
        c.fill(rounded(HEAD[0] - 6, 94, HEAD[0] + 6, 98, 2), INK)


def face(eye_kind, mouth, cheeks=False):
    c = Canvas()
    eyes(c, eye_kind)
    for side in (-1, 1):  # brows
        c.fill(rounded(HEAD[0] + side * 20 - 9, 82, HEAD[0] + side * 20 + 9, 86, 2), INK, 0.8)
    if cheeks:
        for side in (-1, 1):
            c.fill(ellipse(HEAD[0] + side * 32, 122, 9, 6), hex_color(0xE76F51), 0.35)
    if mouth == "smile":
        c.fill(minus(ellipse(HEAD[0], 124, 18, 12), ellipse(HEAD[0], 118, 20, 10)), INK)
    elif mouth == "grin":
        c.fill(minus(ellipse(HEAD[0], 122, 20, 14), rounded(100, 100, 156, 122, 1)), INK)
        c.fill(minus(ellipse(HEAD[0], 123, 15, 8), rounded(100, 100, 156, 124, 1)), WHITE)
    elif mouth == "oh":
        c.fill(ellipse(HEAD[0], 128, 7, 9), INK)
    elif mouth == "flat":
        c.fill(rounded(HEAD[0] - 13, 126, HEAD[0] + 13, 130, 2), INK)
    return c


def hair(style, color):
    c = Canvas()
    top = ellipse(HEAD[0], HEAD[1] - 14, HEAD[2] + 5, HEAD[2] - 8)
    forehead = ellipse(HEAD[0], HEAD[1] + 26, HEAD[2] + 10, HEAD[2] - 6)
    if style == "short":
        c.fill(minus(top, forehead), color)
    elif style == "long":
        c.fill(rounded(HEAD[0] - 62, HEAD[1] - 30, HEAD[0] - 36, HEAD[1] + 74, 12), color)
        c.fill(rounded(HEAD[0] + 36, HEAD[1] - 30, HEAD[0] + 62, HEAD[1] + 74, 12), color)
        c.fill(minus(top, forehead), color)
    elif style == "bun":
        c.fill(circle(HEAD[0], HEAD[1] - 62, 22), color)
        c.fill(minus(top, forehead), color)
    elif style == "spiky":
        spikes = []
        for k in range(7):
            x = HEAD[0] - 54 + k * 18
            spikes += [(x, HEAD[1] - 30), (x + 9, HEAD[1] - 72 + (k % 2) * 10)]
        spikes += [(HEAD[0] + 72, HEAD[1] - 30), (HEAD[0] + 56, HEAD[1] - 6), (HEAD[0] - 56, HEAD[1] - 6)]
        c.fill(polygon(spikes), color)
        c.fill(minus(top, forehead), color)
    elif style == "curly":
        for k in range(9):
            x = HEAD[0] - 56 + k * 14
            y = HEAD[1] - 40 - (20 if 2 <= k <= 6 else 0)
            c.fill(circle(x, y, 16), color)
        c.fill(minus(top, forehead), color)
    return c


def clothes(kind, color, accent):
    c = Canvas()
    collar = ellipse(HEAD[0], 192, 24, 16)
    shirt = minus(rounded(36, 196, 220, 300, 60), collar)
    c.fill(shirt, color)
    if kind == "stripes":
        for y in (224, 250):
            c.fill(minus(rounded(36, y, 220, y + 10, 2), minus(rounded(0, 0, 256, 256, 0), shirt)), accent)
    elif kind == "collar":
        c.fill(polygon([(104, 192), (128, 214), (110, 226)]), accent)
        c.fill(polygon([(152, 192), (128, 214), (146, 226)]), accent)
    elif kind == "hoodie":
        c.fill(minus(ellipse(HEAD[0], 196, 42, 20), collar), accent)
        c.fill(rounded(120, 214, 124, 246, 2), WHITE)
        c.fill(rounded(132, 214, 136, 246, 2), WHITE)
    elif kind == "badge":
        c.fill(circle(170, 232, 12), accent)
        c.fill(circle(170, 232, 6), WHITE)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    layers = {
        "body": [body(hex_color(v)) for v in (0xF2D2B6, 0xE0B08A, 0xB98560, 0x7E5538)],
        # The last face is the one a random figure never gets.
        "face": [face("round", "smile"), face("closed", "grin", True), face("wide", "oh"),
                 face("round", "flat"), face("glasses", "smile")],
        "hair": [hair("short", hex_color(0x3B2A20)), hair("long", hex_color(0xC8873A)),
                 hair("bun", hex_color(0x1F1F24)), hair("spiky", hex_color(0xE9C46A)),
                 hair("curly", hex_color(0x8C3B2F))],
        "clothes": [clothes("plain", hex_color(0x2A9D8F), WHITE),
                    clothes("stripes", hex_color(0x264653), hex_color(0xF6BD60)),
                    clothes("collar", hex_color(0xE76F51), WHITE),
                    clothes("hoodie", hex_color(0x6A994E), hex_color(0x4A7336)),
                    clothes("badge", hex_color(0x5C5F73), hex_color(0xE9C46A))],
    }
    for name, pictures in layers.items():
        for index, picture in enumerate(pictures):
            picture.save(os.path.join(OUT, "%s_%d.png" % (name, index)))


if __name__ == "__main__":
    main()
