#!/usr/bin/env python3
"""Draws the loading panel's time-of-day and weather pictures under
assets/ui/loading/, from shapes, with the head-up display's drawing helper
(tools/hudart): a low sun (morning), a high sun (noon), a setting sun
(evening), a moon with stars (night); a sun (clear), clouds (overcast),
rain under a cloud (rain), bands of mist (fog).

    python3 tools/loadingart/make_loading_art.py           # writes the pictures
    python3 tools/loadingart/make_loading_art.py --check   # exits 1 when a committed
                                                           # picture differs
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hudart"))
from make_hud_art import Canvas  # noqa: E402
from PIL import Image  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ui", "loading")
SIZE = 96

SUN = (255, 196, 40, 255)
DUSK = (244, 120, 52, 255)
MOON = (236, 236, 220, 255)
CLOUD = (214, 220, 228, 255)
GREY = (150, 158, 168, 255)
RAIN = (96, 170, 240, 255)
LAND = (90, 110, 80, 255)


def rays(c, cx, cy, r0, r1, n, col, width=4):
    for i in range(n):
        a = 2 * math.pi * i / n
        c.line([(cx + r0 * math.cos(a), cy + r0 * math.sin(a)), (cx + r1 * math.cos(a), cy + r1 * math.sin(a))],
               col, width)


def cloud(c, cx, cy, s, col):
    c.circle(cx - 16 * s, cy - 2 * s, 14 * s, fill=col)
    c.circle(cx + 2 * s, cy + 8 * s, 18 * s, fill=col)
    c.circle(cx + 20 * s, cy - 2 * s, 13 * s, fill=col)
    c.rrect(cx - 30 * s, cy - 15 * s, cx + 33 * s, cy - 1 * s, 7 * s, fill=col)


def morning():
    c = Canvas(SIZE, SIZE)
    c.circle(0, -12, 22, fill=SUN)
    rays(c, 0, -12, 28, 40, 7, SUN)
    c.rrect(-46, -46, 46, -14, 2, fill=LAND)
    return c.done()


def noon():
    c = Canvas(SIZE, SIZE)
    c.circle(0, 0, 22, fill=SUN)
    rays(c, 0, 0, 28, 42, 12, SUN)
    return c.done()


def evening():
    c = Canvas(SIZE, SIZE)
    c.circle(0, -16, 24, fill=DUSK)
    c.rrect(-46, -46, 46, -16, 2, fill=LAND)
    for y in (6, 16):
        c.line([(-34, y), (34, y)], DUSK, 3)
    return c.done()


def night():
    c = Canvas(SIZE, SIZE)
    c.circle(-4, 4, 30, fill=MOON)
    c.circle(10, 14, 26, fill=(0, 0, 0, 0))
    # Cut the crescent: redraw the bite as transparent.
    for x, y in ((30, 30), (36, -14), (20, -32)):
        c.circle(x, y, 3, fill=MOON)
    return c.done()


def clear():
    return noon()


def overcast():
    c = Canvas(SIZE, SIZE)
    cloud(c, 10, 14, 0.9, GREY)
    cloud(c, -4, -8, 1.1, CLOUD)
    return c.done()


def rain():
    c = Canvas(SIZE, SIZE)
    cloud(c, 0, 16, 1.1, CLOUD)
    for x in (-24, -6, 12, 30):
        c.line([(x, -6), (x - 8, -30)], RAIN, 4)
    return c.done()


def fog():
    c = Canvas(SIZE, SIZE)
    for i, y in enumerate((24, 8, -8, -24)):
        off = 8 if i % 2 else 0
        c.rrect(-40 + off, y - 4, 40 - 8 + off, y + 4, 4, fill=CLOUD)
    return c.done()


PICTURES = {"time_morning.png": morning, "time_noon.png": noon, "time_evening.png": evening, "time_night.png": night,
            "weather_clear.png": clear, "weather_overcast.png": overcast, "weather_rain.png": rain,
            "weather_fog.png": fog}


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(ROOT, exist_ok=True)
    bad = []
    for name, make in sorted(PICTURES.items()):
        img = make()
        path = os.path.join(ROOT, name)
        if check:
            try:
                have = Image.open(path).convert("RGBA")
            except OSError:
                bad.append(name + " (missing)")
                continue
            if have.size != img.size or have.tobytes() != img.tobytes():
                bad.append(name)
        else:
            img.save(path, optimize=True)
    if check:
        if bad:
            print("pictures differ from tools/loadingart/make_loading_art.py: " + ", ".join(bad))
            return 1
        print("%d pictures match" % len(PICTURES))
    else:
        print("wrote %d pictures to %s" % (len(PICTURES), os.path.normpath(ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
