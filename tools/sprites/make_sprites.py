#!/usr/bin/env python3
"""Draws the vehicle sprites of the schematic renderer as PNG files.

Usage: make_sprites.py [output folder]   (default: src/vehicle_schema/res/sprites)

Side views at 25 px per metre, vehicles facing left. What the renderer relies on:
- heads: the front axle at the middle of the width, the bottom edge on the axle line, at most
  50 px high; LightHead and HeavyHead at most 34 px wide; TractorHead at least 28 px and
  MotorHead at least 7 px high; UncategorizedHead as wide as HeavyHead;
- backs: as high as their head, the rear axle at the middle of the width;
- tyres: square, centred on their axle; LightTire exactly 22 px high;
- Motor and Tractor heads and backs hold the wheels of their first two axles, with the ground
  6 px below the axle line of the separate tyres.

Only the standard library is used (a small supersampling rasteriser and a PNG writer), so the
pictures can be remade anywhere without extra packages.
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # samples per pixel along each axis

BLACK = (0, 0, 0, 255)
GLASS = (166, 200, 224, 255)
LIGHT = (255, 214, 64, 255)
TAIL = (214, 40, 40, 255)
RIM = (150, 150, 150, 255)
HUB = (60, 60, 60, 255)
STEEL = (110, 110, 110, 255)
GREY = (112, 112, 112, 255)
PALE = (200, 200, 200, 255)
CLEAR = (0, 0, 0, 0)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[CLEAR] * (w * SS) for _ in range(h * SS)]

    def _fill(self, inside, box):
        x0, y0, x1, y1 = box
        sx0, sy0 = max(0, int(x0 * SS)), max(0, int(y0 * SS))
        sx1, sy1 = min(self.w * SS, int(math.ceil(x1 * SS))), min(self.h * SS, int(math.ceil(y1 * SS)))
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / SS
            row = self.px[sy]
            for sx in range(sx0, sx1):
                c = inside((sx + 0.5) / SS, y)
                if c:
                    row[sx] = c

    def poly(self, pts, colour):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            hit = False
            n = len(pts)
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            return colour if hit else None

        self._fill(inside, (min(xs), min(ys), max(xs), max(ys)))

    def rect(self, x0, y0, x1, y1, colour):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], colour)

    def round_rect(self, x0, y0, x1, y1, r, colour, corners="tl tr bl br"):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return None
            for name, cx, cy in (("tl", x0 + r, y0 + r), ("tr", x1 - r, y0 + r),
                                 ("bl", x0 + r, y1 - r), ("br", x1 - r, y1 - r)):
                if name in corners.split():
                    outside_x = x < cx if name[1] == "l" else x > cx
                    outside_y = y < cy if name[0] == "t" else y > cy
                    if outside_x and outside_y and (x - cx) ** 2 + (y - cy) ** 2 > r * r:
                        return None
            return colour

        self._fill(inside, (x0, y0, x1, y1))

    def ellipse(self, cx, cy, rx, ry, colour):
        def inside(x, y):
            return colour if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1 else None

        self._fill(inside, (cx - rx, cy - ry, cx + rx, cy + ry))

    def circle(self, cx, cy, r, colour):
        self.ellipse(cx, cy, r, r, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy) or 1
        ox, oy = -dy / n * width / 2, dx / n * width / 2
        self.poly([(x0 + ox, y0 + oy), (x1 + ox, y1 + oy), (x1 - ox, y1 - oy), (x0 - ox, y0 - oy)],
                  colour)

    def wheel(self, cx, cy, r, rim=0.6):
        self.circle(cx, cy, r, BLACK)
        self.circle(cx, cy, r * rim, RIM)
        self.circle(cx, cy, r * rim * 0.35, HUB)

    def pixels(self):
        """Averages the samples of each pixel (alpha-weighted) into RGBA rows."""
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r = g = b = a = 0
                for sy in range(y * SS, (y + 1) * SS):
                    for sx in range(x * SS, (x + 1) * SS):
                        pr, pg, pb, pa = self.px[sy][sx]
                        r += pr * pa
                        g += pg * pa
                        b += pb * pa
                        a += pa
                if a:
                    row += bytes((round(r / a), round(g / a), round(b / a), round(a / SS / SS)))
                else:
                    row += bytes(4)
            rows.append(bytes(row))
        return rows


def write_png(path, canvas):
    raw = b"".join(b"\x00" + row for row in canvas.pixels())

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def tyre(size):
    c = Canvas(size, size)
    c.wheel(size / 2, size / 2, size / 2)
    return c


def arched_tyre(size, drop=0):
    """A tyre that stands under a body. Tyres are pasted opaque over the body, so the upper
    corners carry the body's black down to its lower edge (`drop` px below the axle line for
    raised tyres), leaving a round wheel arch instead of a white box around the wheel."""
    c = Canvas(size, size)
    r = size / 2
    arch = r + 1.5

    def inside(x, y):
        if y > r + drop or (x - r) ** 2 + (y - r) ** 2 <= arch * arch:
            return None
        return BLACK

    c._fill(inside, (0, 0, size, size))
    c.wheel(r, r, r)
    return c


# ---------------------------------------------------------------- cars and vans
def car_head():
    c = Canvas(44, 30)
    c.poly([(0, 30), (0, 18), (2, 14.5), (15, 13), (27, 1), (30, 0), (44, 0), (44, 30)], BLACK)
    c.poly([(19.5, 12.5), (28, 4), (31, 3.5), (41, 3.5), (41, 12.5)], GLASS)
    c.rect(0.5, 17, 3.5, 20, LIGHT)
    return c


def car_back():
    c = Canvas(48, 30)
    c.poly([(0, 0), (28, 0), (31, 1), (40, 11.5), (47, 13), (48, 16), (48, 30), (0, 30)], BLACK)
    c.poly([(3, 3.5), (28, 3.5), (30, 4.5), (36, 11.5), (3, 11.5)], GLASS)
    c.rect(45, 15, 48, 19, TAIL)
    return c


def van_head():
    c = Canvas(40, 40)
    c.poly([(0, 40), (0, 27), (2, 24), (7, 23), (15, 2), (19, 0), (40, 0), (40, 40)], BLACK)
    c.poly([(10, 21.5), (16.5, 5), (19, 4), (31, 4), (31, 21.5)], GLASS)
    c.rect(0.5, 27, 3.5, 30, LIGHT)
    return c


def van_back():
    c = Canvas(44, 40)
    c.round_rect(0, 0, 44, 40, 4, BLACK, "tr")
    c.rect(2, 4, 16, 19, GLASS)
    c.rect(41, 22, 44, 28, TAIL)
    return c


# ---------------------------------------------------------------- bus
def bus_head():
    c = Canvas(70, 48)
    c.round_rect(0, 1, 70, 48, 6, BLACK, "tl")
    c.poly([(1, 7), (5, 5), (5, 27), (1, 28)], GLASS)
    c.rect(8, 6, 18, 45, GLASS)  # front door
    c.line(13, 6, 13, 45, 1, BLACK)
    for x in range(21, 70, 14):
        c.rect(x, 6, min(x + 12, 70), 24, GLASS)
    c.rect(0, 38, 3, 42, LIGHT)
    return c


def bus_back():
    c = Canvas(80, 48)
    c.round_rect(0, 1, 80, 48, 6, BLACK, "tr")
    for x in range(1, 66, 14):
        c.rect(x, 6, x + 12, 24, GLASS)
    c.rect(44, 27, 54, 45, GLASS)  # rear door
    c.line(49, 27, 49, 45, 1, BLACK)
    c.rect(77, 36, 80, 42, TAIL)
    return c


def bus_link():
    c = Canvas(16, 48)
    c.rect(0, 1, 16, 48, HUB)
    for x in range(1, 16, 3):
        c.rect(x, 3, x + 1.5, 46, STEEL)
    return c


# ---------------------------------------------------------------- trucks
def heavy_head():
    c = Canvas(34, 46)
    c.round_rect(0, 0, 33, 46, 4, BLACK, "tl")
    c.poly([(1.5, 5), (4, 4), (4, 21), (1.5, 21)], GLASS)  # windscreen edge
    c.rect(6, 4, 22, 21, GLASS)  # door window
    c.line(24, 4, 24, 44, 1, STEEL)  # door gap
    for y in (28, 31, 34):
        c.rect(0, y, 4, y + 1.5, STEEL)  # grille
    c.rect(0, 38, 4, 42, LIGHT)
    return c


def light_head():
    c = Canvas(32, 38)
    c.poly([(0, 38), (0, 22), (2, 18), (8, 17), (14, 3), (18, 1), (31, 1), (31, 38)], BLACK)
    c.poly([(10.5, 16), (15.5, 4.5), (18, 4), (27, 4), (27, 16)], GLASS)
    c.rect(0.5, 22, 3.5, 25, LIGHT)
    return c


# ---------------------------------------------------------------- motorbike
def motor_head():
    c = Canvas(36, 28)
    c.line(18, 21, 25, 5, 2.2, STEEL)  # fork
    c.line(25, 5, 30, 3, 2, BLACK)  # handlebar
    c.poly([(24, 10), (36, 9), (36, 17), (27, 17)], BLACK)  # tank and frame
    c.ellipse(22, 9, 2.5, 3, LIGHT)  # headlight
    c.poly([(10, 14), (14, 12), (22, 12), (26, 14), (24, 15), (12, 15)], BLACK)  # fender
    c.wheel(18, 21, 7)
    return c


def motor_back():
    c = Canvas(40, 28)
    c.poly([(0, 9), (0, 18), (10, 19), (20, 12), (30, 11), (30, 8), (14, 8)], BLACK)  # seat, frame
    c.line(2, 17, 20, 21, 2.2, STEEL)  # swing arm
    c.line(6, 20, 34, 18, 2, PALE)  # exhaust
    c.poly([(14, 13), (20, 11.5), (30, 12), (33, 14), (28, 14), (20, 13)], BLACK)  # fender
    c.rect(30, 9, 33, 12, TAIL)
    c.wheel(20, 21, 7)
    return c


# ---------------------------------------------------------------- tractor
def tractor_head():
    c = Canvas(44, 44)
    c.rect(30, 3, 32.5, 15, STEEL)  # exhaust pipe
    c.round_rect(1, 15, 44, 31, 3, BLACK, "tl bl")  # bonnet, on the band of the middle body
    for y in (18, 21, 24, 27):
        c.rect(1, y, 3, y + 1.2, STEEL)  # grille
    c.rect(1, 16, 3, 17.5, LIGHT)
    c.wheel(22, 32, 12)
    return c


def tractor_back():
    c = Canvas(56, 44)
    c.rect(0, 15, 20, 31, BLACK)  # bonnet joining the middle body
    c.rect(10, 0, 46, 3, BLACK)  # cab roof
    c.rect(12, 3, 14, 20, BLACK)
    c.rect(42, 3, 44, 20, BLACK)
    c.rect(14, 3, 42, 20, GLASS)
    c.rect(10, 18, 48, 22, BLACK)
    c.rect(48, 28, 56, 31, BLACK)  # hitch
    c.wheel(28, 24, 20, 0.55)
    return c


# ---------------------------------------------------------------- uncategorised
def unknown_head():
    c = Canvas(34, 46)
    c.round_rect(0, 0, 34, 46, 5, GREY)
    return c


def unknown_back():
    c = Canvas(40, 46)
    c.round_rect(0, 0, 40, 46, 5, GREY)
    return c


def unknown_tyre():
    c = Canvas(22, 22)
    c.circle(11, 11, 11, GREY)
    c.circle(11, 11, 6.5, PALE)
    return c


SPRITES = {
    "TractorHead": tractor_head, "BusHead": bus_head, "CarHead": car_head,
    "HeavyHead": heavy_head, "LightHead": light_head, "MotorHead": motor_head,
    "VanHead": van_head, "UncategorizedHead": unknown_head,
    "TractorBack": tractor_back, "BusBack": bus_back, "CarBack": car_back,
    "MotorBack": motor_back, "VanBack": van_back, "UncategorizedBack": unknown_back,
    # Motorbike, tractor and uncategorised tyres stand under no body, so they have no arch; bus
    # tyres sit 3 px above the lower edge of the body.
    "TractorTire": lambda: tyre(12), "BusTire": lambda: arched_tyre(24, 3),
    "CarTire": lambda: arched_tyre(16), "HeavyTire": lambda: arched_tyre(26),
    "LightTire": lambda: arched_tyre(22), "MotorTire": lambda: tyre(12),
    "VanTire": lambda: arched_tyre(17), "UncategorizedTire": unknown_tyre,
    "BusLink": bus_link,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "src", "vehicle_schema", "res", "sprites")
    out = sys.argv[1] if len(sys.argv) > 1 else default
    os.makedirs(out, exist_ok=True)
    for name, draw in SPRITES.items():
        write_png(os.path.join(out, name + ".png"), draw())


if __name__ == "__main__":
    main()
