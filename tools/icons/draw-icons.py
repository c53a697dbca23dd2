#!/usr/bin/env python3
"""Draws the built-in interface pictures into resources/Textures (white shapes on a
transparent ground, tinted by the images that show them). Run it again after a change:
    python3 tools/icons/draw-icons.py
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "Textures")
SAMPLES = 4  # per axis, for smooth edges


def write_png(path, size, alpha):
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            rows += bytes((255, 255, 255, alpha[y * size + x]))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


def draw(name, size, inside):
    """inside(x, y) -> bool, with x and y from 0 to 1, y down."""
    alpha = []
    for py in range(size):
        for px in range(size):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    hits += inside(x, y)
            alpha.append(round(255 * hits / (SAMPLES * SAMPLES)))
    write_png(os.path.join(OUT, name + ".png"), size, alpha)


# Shapes, in the unit square.
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return f


def segment(ax, ay, bx, by, w):
    def f(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return (x - ax - t * vx) ** 2 + (y - ay - t * vy) ** 2 <= (w / 2) ** 2
    return f


def polygon(points):
    def f(x, y):
        inside = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside
    return f


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, *holes):
    return lambda x, y: shape(x, y) and not any(h(x, y) for h in holes)


def arc(cx, cy, r, w, start, end):
    """A ring between two angles (degrees, clockwise from the top)."""
    ring_ = ring(cx, cy, r, w)

    def f(x, y):
        a = math.degrees(math.atan2(x - cx, cy - y)) % 360
        return ring_(x, y) and start <= a <= end
    return f


PICTURES = {
    # A rounded rectangle for sliced panels, buttons and tiles: border 24 on every side.
    "Rounded": (64, rounded(0, 0, 1, 1, 24 / 64)),
    "Circle": (64, circle(0.5, 0.5, 0.5)),
    "Back": (64, union(segment(0.62, 0.22, 0.36, 0.5, 0.11), segment(0.36, 0.5, 0.62, 0.78, 0.11))),
    "Chevron": (64, union(segment(0.38, 0.22, 0.64, 0.5, 0.11), segment(0.64, 0.5, 0.38, 0.78, 0.11))),
    "ChevronDown": (64, union(segment(0.22, 0.38, 0.5, 0.64, 0.11), segment(0.5, 0.64, 0.78, 0.38, 0.11))),
    "Info": (96, union(ring(0.5, 0.5, 0.46, 0.08), circle(0.5, 0.3, 0.06),
                       rounded(0.45, 0.42, 0.55, 0.74, 0.04))),
    "Search": (64, union(ring(0.42, 0.42, 0.3, 0.1), segment(0.63, 0.63, 0.86, 0.86, 0.13))),
    "Spinner": (64, arc(0.5, 0.5, 0.46, 0.12, 0, 270)),
    "Home": (96, union(polygon([(0.5, 0.12), (0.9, 0.48), (0.1, 0.48)]),
                       minus(rect(0.2, 0.45, 0.8, 0.88), rect(0.42, 0.62, 0.58, 0.88)))),
    "Pin": (96, minus(union(circle(0.5, 0.38, 0.28),
                            polygon([(0.245, 0.5), (0.755, 0.5), (0.5, 0.92)])),
                      circle(0.5, 0.38, 0.11))),
    "Heart": (96, union(circle(0.31, 0.37, 0.21), circle(0.69, 0.37, 0.21),
                        polygon([(0.11, 0.43), (0.5, 0.88), (0.89, 0.43), (0.5, 0.3)]))),
    "Museum": (96, union(polygon([(0.5, 0.1), (0.92, 0.32), (0.08, 0.32)]),
                         rect(0.1, 0.8, 0.9, 0.9), rect(0.18, 0.38, 0.28, 0.76),
                         rect(0.38, 0.38, 0.48, 0.76), rect(0.52, 0.38, 0.62, 0.76),
                         rect(0.72, 0.38, 0.82, 0.76))),
    "Church": (96, union(rect(0.46, 0.06, 0.54, 0.3), rect(0.38, 0.13, 0.62, 0.2),
                         polygon([(0.5, 0.28), (0.78, 0.5), (0.22, 0.5)]),
                         minus(rect(0.26, 0.48, 0.74, 0.92),
                               rounded(0.42, 0.66, 0.58, 0.92, 0.08)))),
    "Food": (96, union(segment(0.3, 0.12, 0.3, 0.4, 0.06), segment(0.42, 0.12, 0.42, 0.4, 0.06),
                       segment(0.18, 0.12, 0.18, 0.4, 0.06), rounded(0.16, 0.34, 0.44, 0.46, 0.05),
                       segment(0.3, 0.44, 0.3, 0.9, 0.09),
                       polygon([(0.62, 0.1), (0.78, 0.16), (0.78, 0.56), (0.62, 0.56)]),
                       segment(0.7, 0.54, 0.7, 0.9, 0.09))),
    "Park": (96, union(circle(0.5, 0.34, 0.26), circle(0.32, 0.5, 0.18), circle(0.68, 0.5, 0.18),
                       rect(0.45, 0.5, 0.55, 0.9), rect(0.22, 0.86, 0.78, 0.92))),
    "Theatre": (96, minus(ellipse(0.5, 0.5, 0.38, 0.42),
                          ellipse(0.35, 0.38, 0.09, 0.06), ellipse(0.65, 0.38, 0.09, 0.06),
                          arc(0.5, 0.52, 0.2, 0.07, 100, 260))),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, (size, shape) in PICTURES.items():
        draw(name, size, shape)
