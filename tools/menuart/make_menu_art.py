#!/usr/bin/env python3
"""Draws the menu screens' pictures under assets/ui/menu/.

The station screen's weather and time-of-day pictures, one per value the
carousels offer (Clear, Overcast, Rain, Fog; Morning, Noon, Evening, Night),
the carousel arrows, the stop toggles' box and tick, and the sub-level
indicators' dot and ring (white: the screens tint them). Every picture is made here from shapes (no fonts,
no pictures from elsewhere), drawn four times larger and scaled down for
smooth edges: a flat sky, a low skyline, a platform edge and the scene's
own sign (sun, clouds, rain, fog banks, moon).

    python3 tools/menuart/make_menu_art.py           # writes the pictures
    python3 tools/menuart/make_menu_art.py --check   # exits 1 when a committed
                                                     # picture differs from what
                                                     # this script draws
"""
import io
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ui", "menu")
SS = 4
W, H = 360, 220  # a picture, in canvas units

SKYLINE = [(0, 70), (30, 70), (30, 95), (62, 95), (62, 80), (90, 80), (90, 110), (118, 110), (118, 86),
           (150, 86), (150, 100), (186, 100), (186, 76), (214, 76), (214, 104), (246, 104), (246, 90),
           (280, 90), (280, 116), (312, 116), (312, 84), (360, 84)]


class Pic:
    def __init__(self):
        self.img = Image.new("RGBA", (W * SS, H * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img, "RGBA")

    def p(self, x, y):
        """Picture units (origin bottom-left, y up) to supersampled pixels."""
        return (x * SS, (H - y) * SS)

    def rect(self, x0, y0, x1, y1, fill):
        a, b = self.p(x0, y1), self.p(x1, y0)
        self.d.rectangle([a[0], a[1], b[0], b[1]], fill=fill)

    def circle(self, x, y, r, fill):
        a, b = self.p(x - r, y + r), self.p(x + r, y - r)
        self.d.ellipse([a[0], a[1], b[0], b[1]], fill=fill)

    def poly(self, pts, fill):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=fill)

    def line(self, x0, y0, x1, y1, fill, width):
        self.d.line([self.p(x0, y0), self.p(x1, y1)], fill=fill, width=int(width * SS))

    def done(self):
        out = self.img.resize((W, H), Image.LANCZOS)
        # Rounded corners, so the picture sits in the card like the panels.
        mask = Image.new("L", (W * SS, H * SS), 0)
        ImageDraw.Draw(mask).rounded_rectangle([0, 0, W * SS - 1, H * SS - 1], radius=12 * SS, fill=255)
        mask = mask.resize((W, H), Image.LANCZOS)
        out.putalpha(Image.composite(out.getchannel("A"), Image.new("L", (W, H), 0), mask))
        return out


def scene(sky, ground, buildings, windows=None):
    c = Pic()
    c.rect(0, 0, W, H, sky)
    c.poly([(0, 40)] + SKYLINE + [(W, 40)], buildings)
    if windows:
        for i, (x, y) in enumerate(SKYLINE[1:-1:2]):
            c.rect(x + 8, 50, x + 16, 58, windows)
            if i % 2 == 0:
                c.rect(x + 8, y - 22, x + 16, y - 14, windows)
    c.rect(0, 0, W, 44, ground)
    c.rect(0, 40, W, 46, (230, 214, 120, 255))  # the platform edge's yellow line
    return c


def cloud(c, x, y, s, fill):
    for dx, dy, r in [(-28, 0, 20), (0, 10, 26), (28, 2, 20), (10, -6, 20), (-12, -6, 18)]:
        c.circle(x + dx * s, y + dy * s, r * s, fill)


def sun(c, x, y, r, fill, rays=True):
    if rays:
        for k in range(12):
            a = k * math.pi / 6
            c.line(x + math.cos(a) * (r + 6), y + math.sin(a) * (r + 6), x + math.cos(a) * (r + 18),
                   y + math.sin(a) * (r + 18), fill, 4)
    c.circle(x, y, r, fill)


GROUND = (70, 72, 78, 255)
CITY = (52, 62, 84, 255)


def weather_clear():
    c = scene((120, 190, 235, 255), GROUND, CITY)
    sun(c, 270, 165, 28, (255, 214, 90, 255))
    return c.done()


def weather_overcast():
    c = scene((150, 162, 176, 255), GROUND, (70, 78, 92, 255))
    cloud(c, 100, 168, 1.2, (214, 220, 226, 255))
    cloud(c, 250, 176, 1.4, (190, 198, 206, 255))
    cloud(c, 180, 140, 1.0, (226, 230, 234, 255))
    return c.done()


def weather_rain():
    c = scene((96, 108, 124, 255), (56, 58, 64, 255), (52, 58, 72, 255))
    cloud(c, 120, 176, 1.3, (150, 158, 170, 255))
    cloud(c, 250, 168, 1.5, (128, 136, 150, 255))
    for k in range(28):
        x = 14 + (k * 53) % 340
        y = 30 + (k * 37) % 110
        c.line(x, y, x - 8, y - 22, (200, 220, 245, 230), 3)
    return c.done()


def weather_fog():
    c = scene((190, 196, 200, 255), (120, 124, 128, 255), (150, 156, 164, 255))
    c.circle(250, 170, 24, (226, 226, 214, 255))
    for y, a in [(60, 200), (96, 170), (132, 140), (168, 110)]:
        for x0 in (-20, 150):
            c.d.rounded_rectangle([c.p(x0, y + 10)[0], c.p(x0, y + 10)[1], c.p(x0 + 230, y - 10)[0],
                                   c.p(x0 + 230, y - 10)[1]], radius=10 * SS, fill=(236, 238, 240, a))
    return c.done()


def time_morning():
    c = scene((250, 200, 150, 255), GROUND, (92, 82, 102, 255))
    sun(c, 90, 122, 26, (255, 176, 70, 255))
    c.rect(0, 40, W, 46, (230, 214, 120, 255))
    c.poly([(0, 40)] + SKYLINE + [(W, 40)], (92, 82, 102, 255))
    c.rect(0, 0, W, 44, GROUND)
    c.rect(0, 40, W, 46, (230, 214, 120, 255))
    return c.done()


def time_noon():
    c = scene((110, 186, 240, 255), GROUND, CITY)
    sun(c, 180, 176, 26, (255, 226, 110, 255))
    return c.done()


def time_evening():
    c = scene((232, 122, 84, 255), GROUND, (70, 48, 72, 255), windows=(255, 214, 90, 255))
    sun(c, 280, 112, 30, (255, 200, 110, 255), rays=False)
    c.poly([(0, 40)] + SKYLINE + [(W, 40)], (70, 48, 72, 255))
    for x, y in SKYLINE[1:-1:2]:
        c.rect(x + 8, 50, x + 16, 58, (255, 214, 90, 255))
    c.rect(0, 0, W, 44, GROUND)
    c.rect(0, 40, W, 46, (230, 214, 120, 255))
    return c.done()


def time_night():
    c = scene((18, 26, 52, 255), (34, 36, 44, 255), (30, 36, 56, 255), windows=(255, 214, 90, 255))
    for k in range(22):
        c.circle(12 + (k * 71) % 340, 130 + (k * 29) % 80, 1.6, (240, 240, 230, 255))
    c.circle(80, 176, 22, (240, 236, 210, 255))
    c.circle(92, 184, 20, (18, 26, 52, 255))
    return c.done()


def arrow(left):
    c = Image.new("RGBA", (96 * SS, 96 * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(c)
    pts = [(62, 20), (30, 48), (62, 76)] if left else [(34, 20), (66, 48), (34, 76)]
    d.line([(x * SS, y * SS) for x, y in pts], fill=(255, 255, 255, 255), width=10 * SS, joint="curve")
    for x, y in (pts[0], pts[2]):
        d.ellipse([(x - 5) * SS, (y - 5) * SS, (x + 5) * SS, (y + 5) * SS], fill=(255, 255, 255, 255))
    return c.resize((96, 96), Image.LANCZOS)


def small(draw, size=96):
    c = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
    draw(ImageDraw.Draw(c), size * SS)
    return c.resize((size, size), Image.LANCZOS)


def check_box(d, n):
    d.rounded_rectangle([6 * SS, 6 * SS, n - 6 * SS, n - 6 * SS], radius=14 * SS, outline=(255, 255, 255, 255),
                        width=7 * SS)


def check_mark(d, n):
    pts = [(0.24, 0.52), (0.43, 0.70), (0.78, 0.30)]
    d.line([(x * n, y * n) for x, y in pts], fill=(255, 255, 255, 255), width=11 * SS, joint="curve")
    for x, y in (pts[0], pts[2]):
        d.ellipse([x * n - 5.5 * SS, y * n - 5.5 * SS, x * n + 5.5 * SS, y * n + 5.5 * SS], fill=(255, 255, 255, 255))


def dot(d, n):
    d.ellipse([4 * SS, 4 * SS, n - 4 * SS, n - 4 * SS], fill=(255, 255, 255, 255))


def ring(d, n):
    d.ellipse([4 * SS, 4 * SS, n - 4 * SS, n - 4 * SS], outline=(255, 255, 255, 255), width=8 * SS)


PICTURES = {
    "weather_clear.png": weather_clear,
    "weather_overcast.png": weather_overcast,
    "weather_rain.png": weather_rain,
    "weather_fog.png": weather_fog,
    "time_morning.png": time_morning,
    "time_noon.png": time_noon,
    "time_evening.png": time_evening,
    "time_night.png": time_night,
    "arrow_left.png": lambda: arrow(True),
    "arrow_right.png": lambda: arrow(False),
    "check_box.png": lambda: small(check_box),
    "check_mark.png": lambda: small(check_mark),
    "dot.png": lambda: small(dot),
    "ring.png": lambda: small(ring),
}


def png_bytes(img):
    b = io.BytesIO()
    img.save(b, "PNG", optimize=False, compress_level=9)
    return b.getvalue()


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(ROOT, exist_ok=True)
    bad = []
    for name, draw in PICTURES.items():
        path = os.path.join(ROOT, name)
        img = draw()
        if check:
            try:
                old = Image.open(path).convert("RGBA")
            except OSError:
                bad.append(name + " (missing)")
                continue
            if old.size != img.size or old.tobytes() != img.tobytes():
                bad.append(name)
        else:
            with open(path, "wb") as f:
                f.write(png_bytes(img))
    if bad:
        print("differ from make_menu_art.py: " + ", ".join(bad))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
