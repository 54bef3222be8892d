#!/usr/bin/env python3
"""Writes the loading panel's templates under assets/templates/:

"secondaryCanvas": the screen canvas that outlives the menu scene from the
first loading screen on (scaled with the screen's width against 1920 x 1080,
drawn over everything else).

"LoadingPanel": the loading panel with its LoadingScreen and
LoadingScreenController: the run's start and destination, time of day and
weather with their pictures, the route's engine icon, the career box, the
progress bars of modes 0 (career) and 1 (station screen, play-now) with the
percentage toward a game scene; its last child is the panel of the way back
to the menu (bar of mode 2, its own percentage), the only child the run's
exits show.

Run from the repository root after changing it (the test
loading_template_matches compares the committed files with what this writes):
    python3 scripts/make_loading_template.py [--check]
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates")
HUD = "ui/hud/"
ART = "ui/loading/"

BG = [12 / 255, 18 / 255, 26 / 255, 1]
PANEL = [16 / 255, 24 / 255, 32 / 255, 0.85]
TEXT = [245 / 255, 245 / 255, 240 / 255, 1]
MUTED = [184 / 255, 192 / 255, 200 / 255, 1]
AMBER = [242 / 255, 169 / 255, 0, 1]
TRACK = [60 / 255, 70 / 255, 82 / 255, 1]

TIMES = ["morning", "noon", "evening", "night"]
WEATHERS = ["clear", "overcast", "rain", "fog"]
ENGINES = ["engine_mumbai_emu.png", "engine_chennai_emu.png"]

_ids = [0]


def uid():
    _ids[0] += 1
    return "l%d" % _ids[0]


def obj(name, components=None, children=None, active=True, id_=None):
    o = {"id": id_ or uid(), "name": name}
    if not active:
        o["active"] = False
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, fields=None, id_=None):
    c = {"type": type_}
    if id_:
        c["id"] = id_
    if fields:
        c["fields"] = fields
    return c


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), anchor_max=None):
    return comp("RectTransform", {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
                                  "pivot": [0.5, 0.5], "sizeDelta": list(size), "anchoredPosition": list(pos)})


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def image(sprite=None, color=None, extra=None, id_=None, folder=HUD):
    f = {"raycastTarget": False}
    if sprite:
        f["sprite"] = {"asset": folder + sprite}
    if color:
        f["color"] = color
    if extra:
        f.update(extra)
    return comp("UiImage", f, id_=id_)


def text(value, size, color=TEXT, bold=False, id_=None, align="MiddleCenter"):
    return comp("Text", {"text": value, "fontSize": size, "color": color, "alignment": align,
                         "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False}, id_=id_)


def label(name, value, size, pos, box, color=TEXT, bold=False, id_=None, align="MiddleCenter"):
    return obj(name, [rect((0.5, 0.5), pos, box), text(value, size, color, bold, id_, align)])


def bar(name, y, fill_id, width=1100):
    """A horizontal progress bar: its track and the fill over it."""
    return obj(name, [rect((0.5, 0.5), (0, y), (width, 28)), image("panel_bar.png", TRACK)], [
        obj(name + "Fill", [stretch(), image("panel_bar.png", AMBER, {"type": "Filled", "fillMethod": "Horizontal",
                                                                       "fillOrigin": 0, "fillAmount": 0},
                                             id_=fill_id)])])


def loading_panel():
    summary = obj("Summary", [rect((0.5, 0.5), (0, 120), (1300, 430)), image("panel_dialog.png", PANEL)], [
        label("Title", "LOADING RUN", 30, (0, 170), (900, 44), MUTED, bold=True),
        label("fromStation", "", 56, (0, 100), (1200, 70), TEXT, True, id_="fromStation"),
        label("via", "to", 28, (0, 45), (200, 36), MUTED),
        label("toStation", "", 56, (0, -10), (1200, 70), TEXT, True, id_="toStation"),
        obj("timeImage", [rect((0.5, 0.5), (-380, -125), (96, 96)), image(None, TEXT, id_="timeImage")]),
        label("time", "", 36, (-205, -125), (240, 48), TEXT, id_="timeText", align="MiddleLeft"),
        obj("weatherImage", [rect((0.5, 0.5), (120, -125), (96, 96)), image(None, TEXT, id_="weatherImage")]),
        label("weather", "", 36, (295, -125), (240, 48), TEXT, id_="weatherText", align="MiddleLeft"),
    ])
    icons = obj("EngineIcons", [rect((0.5, 0.5), (0, -200), (420, 160))], [
        obj("engineIcon%d" % i, [stretch(), image(e, None, id_="engineIcon%d" % i, folder="thumbnails/")], active=False)
        for i, e in enumerate(ENGINES)])
    career = obj("CareerData", [rect((0.5, 0.5), (0, 400), (900, 110)), image("panel_dialog.png", PANEL)], [
        obj("careerImage", [rect((0.5, 0.5), (-380, 0), (90, 90)), image(None, TEXT, id_="careerImage")]),
        label("careerText", "", 40, (60, 0), (720, 60), AMBER, True, id_="careerText", align="MiddleLeft"),
    ], active=False, id_="careerBox")
    bars = obj("Progress", [rect((0.5, 0.5), (0, -370), (1200, 120))], [
        bar("ProgressCareer", 0, "bar0"),
        bar("ProgressSelection", 0, "bar1"),
        label("percent", "0%", 36, (0, 50), (300, 48), TEXT, True, id_="percent0"),
    ])
    way_back = obj("WayBack", [stretch(), image("panel_fullscreen.png", BG)], [
        label("Title", "BACK TO THE MENU", 40, (0, 60), (900, 60), MUTED, bold=True),
        bar("ProgressMenu", -20, "bar2"),
        label("percent", "0%", 36, (0, -80), (300, 48), TEXT, True, id_="percent1"),
    ], active=False)
    root = obj("LoadingPanel", [
        stretch(), image("panel_fullscreen.png", BG),
        comp("LoadingScreenController", {"progressBar": [{"ref": "bar0"}, {"ref": "bar1"}, {"ref": "bar2"}],
                                         "progressPercent": [{"ref": "percent0"}, {"ref": "percent1"}]},
             id_="controller"),
        comp("LoadingScreen", {
            "fromStation": {"ref": "fromStation"}, "toStation": {"ref": "toStation"},
            "time": {"ref": "timeText"}, "weather": {"ref": "weatherText"}, "careerText": {"ref": "careerText"},
            "timeImage": {"ref": "timeImage"}, "weatherImage": {"ref": "weatherImage"},
            "careerImage": {"ref": "careerImage"}, "CareerData": {"ref": "careerBox"},
            "engineIcon": [{"ref": "engineIcon%d" % i} for i in range(len(ENGINES))],
            "timeImages": [{"asset": ART + "time_%s.png" % t} for t in TIMES],
            "weatherImages": [{"asset": ART + "weather_%s.png" % w} for w in WEATHERS],
            "controller": {"ref": "controller"}}),
    ], [summary, icons, career, bars, way_back])
    return {"format": "velkira-template", "version": 1, "objects": [root]}


def secondary_canvas():
    return {"format": "velkira-template", "version": 1, "objects": [
        obj("secondaryCanvas", [comp("Canvas", {"scaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
                                                "matchWidthOrHeight": 0, "sortingOrder": 100})])]}


def dump(data):
    return json.dumps(data, indent=1, sort_keys=True) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    files = {"LoadingPanel.json": loading_panel, "secondaryCanvas.json": secondary_canvas}
    bad = []
    for rel, make in files.items():
        _ids[0] = 0
        path = os.path.join(ROOT, rel)
        data = dump(make())
        if check:
            try:
                with open(path) as f:
                    if f.read() != data:
                        bad.append(rel)
            except OSError:
                bad.append(rel)
        else:
            with open(path, "w") as f:
                f.write(data)
    if check:
        if bad:
            print("out of date (run scripts/make_loading_template.py): " + ", ".join(bad))
            return 1
        print("templates match")
        return 0
    print("wrote %d templates" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
