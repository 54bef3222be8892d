#!/usr/bin/env python3
"""Draws the head-up display's pictures under assets/ui/hud/.

Every picture is made here from shapes (no fonts, no pictures from
elsewhere), drawn four times larger and scaled down for smooth edges. Sizes
are in the head-up canvas's units (1920 across), so a picture is drawn one
to one on a 1920-pixel-wide screen. Pictures that the display tints (the
board's frame, the lamp, the icons, the panels) are white or grey.

    python3 tools/hudart/make_hud_art.py           # writes the pictures
    python3 tools/hudart/make_hud_art.py --check   # exits 1 when a committed
                                                   # picture differs from what
                                                   # this script draws
"""
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "ui", "hud")
SS = 4  # supersampling factor

WHITE = (255, 255, 255, 255)
DARK = (16, 24, 32, 255)          # #101820
OUTLINE = (16, 24, 32, 230)

# The lamp's local positions inside the signal panel's lamp space, as the
# player's train sets them (red, yellow, green), and the lamp space's place
# and scale in the panel; the panel's dim lamps are drawn where they land.
LAMP_X = -241.5856
LAMP_Y = {"red": -2231.177, "yellow": -1910.0, "green": -1632.0}
LAMP_SPACE_SCALE = 0.2
LAMP_SPACE_OFFSET = (48.31712, 382.0)  # puts the lamps on the head's centre line, yellow in the middle
SIGNAL_HEAD = (100, 240)


def lamp_centre(colour):
    """A lamp's centre in the signal head's local space (origin at its centre)."""
    return (LAMP_SPACE_OFFSET[0] + LAMP_X * LAMP_SPACE_SCALE, LAMP_SPACE_OFFSET[1] + LAMP_Y[colour] * LAMP_SPACE_SCALE)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def p(self, x, y):
        """Picture units (origin at the centre, y up) to supersampled pixels."""
        return ((x + self.w / 2) * SS, (self.h / 2 - y) * SS)

    def box(self, x0, y0, x1, y1):
        a, b = self.p(x0, y1), self.p(x1, y0)
        return [a[0], a[1], b[0], b[1]]

    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, width=0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=r * SS, fill=fill, outline=outline,
                                 width=int(width * SS))

    def circle(self, cx, cy, r, fill=None, outline=None, width=0):
        self.d.ellipse(self.box(cx - r, cy - r, cx + r, cy + r), fill=fill, outline=outline, width=int(width * SS))

    def poly(self, pts, fill=None, outline=None, width=0):
        q = [self.p(x, y) for x, y in pts]
        self.d.polygon(q, fill=fill)
        if outline and width:
            self.d.line(q + [q[0]], fill=outline, width=int(width * SS), joint="curve")

    def line(self, pts, fill, width):
        self.d.line([self.p(x, y) for x, y in pts], fill=fill, width=int(width * SS), joint="curve")

    def arc(self, cx, cy, r, start, end, fill, width):
        # PIL angles go clockwise from +x on the screen; ours counter-clockwise.
        self.d.arc(self.box(cx - r, cy - r, cx + r, cy + r), start=-end, end=-start, fill=fill, width=int(width * SS))

    def done(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def panel(w, h, r=8):
    c = Canvas(w, h)
    c.rrect(-w / 2, -h / 2, w / 2, h / 2, r, fill=WHITE)
    return c.done()


def board_frame(w, h):
    """The message board's tinted parts: a frame and the symbol's tab."""
    c = Canvas(w, h)
    c.rrect(-w / 2, -h / 2, w / 2, h / 2, 10, outline=WHITE, width=5)
    tab = h
    c.rrect(-w / 2, -h / 2, -w / 2 + tab, h / 2, 10, fill=WHITE)
    return c.done()


# ---- Category symbols: white shapes with a dark outline, on a 72-unit square.

def sym_tutorial(c, col, grow):
    c.circle(0, 0, 30 + grow / 2, outline=col, width=7 + grow)
    c.rrect(-4 - grow / 2, -20 - grow / 2, 4 + grow / 2, 6 + grow / 2, 3, fill=col)
    c.circle(0, 16, 5 + grow / 2, fill=col)


def sym_speed(c, col, grow):
    c.arc(0, -6, 28, 0, 180, col, 7 + grow)
    for a in (20, 60, 100, 140):
        t = math.radians(a)
        c.line([(22 * math.cos(t), -6 + 22 * math.sin(t)), (30 * math.cos(t), -6 + 30 * math.sin(t))], col, 4 + grow)
    c.line([(0, -6), (17, 16)], col, 6 + grow)
    c.circle(0, -6, 6 + grow / 2, fill=col)


def sym_signal(c, col, grow):
    g = grow / 2
    c.rrect(-14 - g, -12 - g, 14 + g, 32 + g, 6, outline=col, width=5 + grow)
    for y in (22, 10, -2):
        c.circle(0, y, 4.5 + g, fill=col)
    c.line([(0, -12), (0, -32)], col, 6 + grow)
    c.line([(-14, -32), (14, -32)], col, 6 + grow)


def sym_station(c, col, grow):
    g = grow / 2
    c.poly([(-32 - g, 8), (0, 28 + g), (32 + g, 8)], fill=col)
    c.line([(-22, 8), (-22, -20)], col, 6 + grow)
    c.line([(22, 8), (22, -20)], col, 6 + grow)
    c.rrect(-34 - g, -30 - g, 34 + g, -20 + g, 2, fill=col)


def sym_track_change(c, col, grow):
    c.line([(-16, -32), (-16, 32)], col, 6 + grow)
    c.line([(-16, -10), (18, 32)], col, 6 + grow)
    for y in (-22, -6, 10, 26):
        c.line([(-26, y), (-6, y)], col, 4 + grow)


def sym_route(c, col, grow):
    g = grow / 2
    c.line([(-26, -26), (-26, 0), (16, 0)], col, 7 + grow)
    c.poly([(10 - g, 16 + g), (32 + g, 0), (10 - g, -16 - g)], fill=col)
    c.circle(-26, -26, 6 + g, fill=col)


def sym_win(c, col, grow):
    c.line([(-26, 2), (-8, -18), (28, 22)], col, 10 + grow)


def sym_lose(c, col, grow):
    c.line([(-22, -22), (22, 22)], col, 10 + grow)
    c.line([(-22, 22), (22, -22)], col, 10 + grow)


def sym_experience(c, col, grow):
    g = grow / 2
    pts = []
    for i in range(10):
        r = (32 + g) if i % 2 == 0 else (14 + g)
        t = math.radians(90 + 36 * i)
        pts.append((r * math.cos(t), r * math.sin(t)))
    c.poly(pts, fill=col)


# ---- Icons of the cab buttons: white, 64 units square (tinted by the buttons).

def icon(draw):
    def make():
        c = Canvas(64, 64)
        draw(c)
        return c.done()
    return make


def ic_camera(c):
    c.rrect(-28, -20, 28, 16, 6, fill=WHITE)
    c.rrect(-12, 14, 8, 22, 2, fill=WHITE)
    c.circle(0, -2, 13, fill=DARK)
    c.circle(0, -2, 8, fill=WHITE)


def ic_horn(c):
    c.poly([(-26, -8), (-10, -8), (14, -24), (14, 24), (-10, 8), (-26, 8)], fill=WHITE)
    c.arc(14, 0, 14, -50, 50, WHITE, 5)
    c.arc(14, 0, 24, -50, 50, WHITE, 5)


def ic_ebrake(c):
    pts = []
    for i in range(8):
        t = math.radians(22.5 + 45 * i)
        pts.append((30 * math.cos(t), 30 * math.sin(t)))
    c.poly(pts, fill=WHITE)
    c.rrect(-5, -4, 5, 20, 2, fill=DARK)
    c.circle(0, -14, 5, fill=DARK)


def ic_cablight(c):
    c.circle(0, 6, 16, fill=WHITE)
    c.rrect(-9, -22, 9, -8, 2, fill=WHITE)
    c.line([(-6, -28), (6, -28)], WHITE, 4)
    for a in (150, 110, 70, 30):
        t = math.radians(a)
        c.line([(22 * math.cos(t), 6 + 22 * math.sin(t)), (30 * math.cos(t), 6 + 30 * math.sin(t))], WHITE, 4)


def ic_headlight(c):
    c.poly([(-28, -16), (-8, -16), (-8, 16), (-28, 16)], fill=WHITE)
    c.arc(-8, 0, 16, -90, 90, WHITE, 6)
    for y in (-16, -5, 6, 17):
        c.line([(14, y), (30, y - 4)], WHITE, 5)


def ic_forward(c):
    c.poly([(-24, -26), (26, 0), (-24, 26), (-12, 0)], fill=WHITE)


def ic_reverse(c):
    c.poly([(24, -26), (-26, 0), (24, 26), (12, 0)], fill=WHITE)


def ic_pause(c):
    c.rrect(-20, -24, -6, 24, 3, fill=WHITE)
    c.rrect(6, -24, 20, 24, 3, fill=WHITE)


# ---- Signal head, lamp, levers.

def signal_head():
    w, h = SIGNAL_HEAD
    c = Canvas(w, h)
    c.rrect(-w / 2, -h / 2, w / 2, h / 2, 18, fill=(22, 22, 24, 255), outline=(120, 124, 130, 255), width=3)
    dim = {"red": (90, 20, 18, 255), "yellow": (92, 78, 14, 255), "green": (16, 74, 30, 255)}
    for name, col in dim.items():
        x, y = lamp_centre(name)
        c.circle(x, y, 24, fill=(6, 6, 8, 255))
        c.circle(x, y, 19, fill=col)
        c.arc(x, y + 4, 26, 20, 160, (70, 72, 76, 255), 4)  # the hood over each lamp
    return c.done()


def lamp():
    c = Canvas(48, 48)
    c.circle(0, 0, 21, fill=WHITE)
    c.circle(-6, 6, 6, fill=(255, 255, 255, 255))
    return c.done()


LEVER_BASE = (260, 240)
LEVER_PIVOT = (60, -60)   # in the base, from its centre
LEVER_ARM = (190, 44)     # the arm from its knob to the pivot (pivot at the right end)


def lever_base():
    w, h = LEVER_BASE
    c = Canvas(w, h)
    c.rrect(-w / 2, -h / 2, w / 2, h / 2, 8, fill=(16, 24, 32, 200))
    px, py = LEVER_PIVOT
    r = LEVER_ARM[0] - 20
    c.arc(px, py, r, 90, 180, (184, 192, 200, 255), 4)
    for i in range(11):
        t = math.radians(180 - 9 * i)
        inner = r - (18 if i % 5 == 0 else 10)
        c.line([(px + inner * math.cos(t), py + inner * math.sin(t)), (px + r * math.cos(t), py + r * math.sin(t))],
               (184, 192, 200, 255), 4 if i % 5 == 0 else 3)
    c.circle(px, py, 22, fill=(60, 66, 74, 255))
    return c.done()


def lever_arm(knob):
    w, h = LEVER_ARM
    c = Canvas(w, h)
    c.rrect(-w / 2 + 16, -7, w / 2 - 4, 7, 6, fill=(200, 204, 210, 255))
    c.circle(w / 2 - 16, 0, 14, fill=(90, 96, 104, 255))
    c.rrect(-w / 2, -h / 2, -w / 2 + 44, h / 2, 12, fill=knob, outline=OUTLINE, width=3)
    return c.done()


def indicator():
    c = Canvas(20, 200)
    c.rrect(-10, -100, 10, 100, 6, fill=WHITE)
    return c.done()


PICTURES = {
    "panel_readout.png": lambda: panel(230, 150),
    "panel_speed.png": lambda: panel(290, 150),
    "panel_signal.png": lambda: panel(250, 270),
    "panel_button.png": lambda: panel(100, 100, 10),
    "panel_sidebar.png": lambda: panel(140, 600, 10),
    "panel_board.png": lambda: panel(1100, 110, 10),
    "panel_bar.png": lambda: panel(560, 56, 8),
    "panel_dialog.png": lambda: panel(180, 150, 6),
    "panel_fullscreen.png": lambda: panel(84, 87, 0),
    "board_frame.png": lambda: board_frame(1100, 110),
    "limit_board.png": lambda: limit_board(),
    "signal_head.png": signal_head,
    "lamp.png": lamp,
    "lever_base.png": lever_base,
    "lever_accelerator.png": lambda: lever_arm((61, 190, 90, 255)),
    "lever_brake.png": lambda: lever_arm((224, 72, 62, 255)),
    "indicator.png": indicator,
    "icon_camera.png": icon(ic_camera),
    "icon_horn.png": icon(ic_horn),
    "icon_ebrake.png": icon(ic_ebrake),
    "icon_cablight.png": icon(ic_cablight),
    "icon_headlight.png": icon(ic_headlight),
    "icon_forward.png": icon(ic_forward),
    "icon_reverse.png": icon(ic_reverse),
    "icon_pause.png": icon(ic_pause),
}
CATEGORIES = [sym_tutorial, sym_speed, sym_signal, sym_station, sym_track_change, sym_route, sym_win, sym_lose,
              sym_experience]
for i, f in enumerate(CATEGORIES):
    PICTURES["category_%d.png" % i] = (lambda f: lambda: outlined_symbol(f))(f)


def outlined_symbol(f):
    c = Canvas(72, 72)
    f(c, OUTLINE, 6)
    f(c, WHITE, 0)
    return c.done()


def limit_board():
    """A round limit board: white disc in a red ring (the next limit's number sits on it)."""
    c = Canvas(96, 96)
    c.circle(0, 0, 46, fill=(224, 72, 62, 255))
    c.circle(0, 0, 36, fill=(245, 245, 240, 255))
    return c.done()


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
            print("pictures differ from tools/hudart/make_hud_art.py: " + ", ".join(bad))
            print("run: python3 tools/hudart/make_hud_art.py")
            return 1
        print("%d pictures match" % len(PICTURES))
    else:
        print("wrote %d pictures to %s" % (len(PICTURES), os.path.normpath(ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
