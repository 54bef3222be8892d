#!/usr/bin/env python3
"""Writes the menu scene (assets/scenes/menu.json) and the menu's templates.

The scene: the registry object "MenuPLM" (the registry and the start-up
sequence), the screen switcher "UIManager" with its screen list in MenuType
order, the holders "TierData", "BaseData" and "CommonMenu", the menu camera,
the screen canvas "mainCanvas" (1920 units across, its height following the
screen's aspect) with the banner background, the title art (with the link
button "GameButton"), one object per screen, the bottom and top bars and the
main menu's dialogs, and "secondaryCanvas", above it, which the loading
screen carries into a run. Templates: "QRCamera" (the 3D preview camera,
with its child "trainPosition").

Every screen has its own function below (screen_<name>): that is where a
screen's widgets are authored. The screen list's order is the contract:
index n holds the screen of MenuType n; element 4 is the store screen's
object "MenuState5(StoreManager)", which stays active beside the others.

Run from the repository root after changing it (the test menu_scene_matches
compares the committed files with what this writes):
    python3 scripts/make_menu_scene.py [--check]
"""
import json
import os
import sys

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
ART = "ui/hud/"

PANEL = [16 / 255, 24 / 255, 32 / 255, 0.92]   # #101820
BACKDROP = [0.055, 0.078, 0.106, 1]             # behind everything
TEXT = [245 / 255, 245 / 255, 240 / 255, 1]     # #F5F5F0
MUTED = [184 / 255, 192 / 255, 200 / 255, 1]    # #B8C0C8
AMBER = [242 / 255, 169 / 255, 0, 1]            # #F2A900, the accent
BLUE = [58 / 255, 124 / 255, 165 / 255, 1]      # #3A7CA5
DARK_TEXT = [16 / 255, 24 / 255, 32 / 255, 1]
SHADE = [0, 0, 0, 0.6]                          # behind a dialog

BIG, MEDIUM, SMALL = 64, 40, 28  # the three text sizes

_ids = [0]


def uid(prefix="o"):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def obj(name, components=None, children=None, active=True, id_=None, position=None):
    o = {"id": id_ or uid(), "name": name}
    if not active:
        o["active"] = False
    if position:
        o["position"] = position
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


def ref(id_):
    return {"ref": id_}


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return comp("RectTransform", {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
                                  "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)})


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def image(sprite=None, color=None, raycast=False, id_=None):
    f = {"raycastTarget": raycast}
    if sprite:
        f["sprite"] = {"asset": ART + sprite}
    if color:
        f["color"] = color
    return comp("UiImage", f, id_=id_)


def text(value, size, color=TEXT, align="MiddleCenter", bold=False, id_=None):
    return comp("Text", {"text": value, "fontSize": size, "color": color, "alignment": align,
                         "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False}, id_=id_)


def label(name, value, size, pos, box, color=TEXT, align="MiddleCenter", bold=False, anchor=(0.5, 0.5), id_=None):
    text_id = uid("text")
    o = obj(name, [rect(anchor, pos, box), text(value, size, color, align, bold, id_=text_id)], id_=id_)
    return o


def button(name, caption, pos, size, anchor=(0.5, 0.5), fill=AMBER, caption_color=DARK_TEXT, size_text=MEDIUM,
           extra_children=None, id_=None, label_name=None):
    """A rounded button with a bold caption (its child `label_name`, else
    name + "_Text"); the object id is the button's."""
    bg_id = uid("img")
    children = [label(label_name or name + "_Text", caption, size_text, (0, 0), (size[0] - 24, size[1] - 12), caption_color,
                      bold=True)]
    children += extra_children or []
    return obj(name, [rect(anchor, pos, size), image("panel_button.png", fill, raycast=True, id_=bg_id),
                      comp("Button", {"targetGraphic": ref(bg_id)})], children, id_=id_ or uid("btn"))


def panel(name, pos, size, anchor=(0.5, 0.5), color=PANEL, children=None, active=True, id_=None):
    return obj(name, [rect(anchor, pos, size), image("panel_dialog.png", color)], children, active, id_)


def screen_object(name, title, children=None, type_="MenuScreen", id_=None, fields=None):
    """A full-screen screen object carrying its draw-step component, inactive until drawn."""
    kids = []
    if title:
        kids.append(label(name + "_Title", title, BIG, (0, -370), (1400, 90), TEXT, bold=True, anchor=(0.5, 1)))
    kids += children or []
    return obj(name, [stretch(), comp(type_, fields)], kids, active=False, id_=id_)


MENU_ART = "ui/menu/"
WEATHERS = ["clear", "overcast", "rain", "fog"]
TIMES = ["morning", "noon", "evening", "night"]
GREEN = [61 / 255, 190 / 255, 90 / 255, 1]     # #3DBE5A
RED = [224 / 255, 72 / 255, 62 / 255, 1]       # #E0483E
CARD = [16 / 255, 24 / 255, 32 / 255, 0.82]


def menu_image(sprite=None, color=None, raycast=False, id_=None, kind=None):
    f = {"raycastTarget": raycast}
    if sprite:
        f["sprite"] = {"asset": MENU_ART + sprite}
    if color:
        f["color"] = color
    if kind:
        f["preserveAspect"] = True
    return comp("UiImage", f, id_=id_)


def arrow_button(name, left, pos, id_, anchor=(0.5, 0)):
    """A round arrow button of a carousel (100 units: a touch target at any scale)."""
    bg = uid("img")
    return obj(name, [rect(anchor, pos, (100, 100)), image("panel_button.png", BLUE, raycast=True, id_=bg),
                      comp("Button", {"targetGraphic": ref(bg)})], [
        obj(name + "_Arrow", [rect((0.5, 0.5), (0, 0), (64, 64)),
                              menu_image("arrow_left.png" if left else "arrow_right.png", TEXT)]),
    ], id_=id_)


def picture_carousel(prefix, caption, x, images, ids):
    """A picture between a previous and a next button, its name below and a caption above."""
    return obj(prefix + "Carousel", [rect((0.5, 0), (x, 440), (530, 400))], [
        label(prefix + "Caption", caption, SMALL, (0, 170), (520, 44), MUTED, bold=True),
        obj(prefix + "Frame", [rect((0.5, 0.5), (0, 20), (316, 200)), image("panel_dialog.png", PANEL)], [
            obj(prefix + "Icon", [rect((0.5, 0.5), (0, 0), (300, 184)),
                                  menu_image(images[0], [1, 1, 1, 1], id_=ids["icon"])]),
        ]),
        arrow_button(prefix + "Prev", True, (-215, 20), ids["prev"], anchor=(0.5, 0.5)),
        arrow_button(prefix + "Next", False, (215, 20), ids["next"], anchor=(0.5, 0.5)),
        obj(prefix + "Label", [rect((0.5, 0.5), (0, -130), (380, 56)),
                               text("", MEDIUM, TEXT, bold=True, id_=ids["label"])]),
    ])


def dropdown(name, caption, y, id_, caption_id):
    """A FROM or TO list: its caption, and the chosen station on a wide bar."""
    bg = uid("img")
    return obj(name + "Group", [rect((0.5, 0.5), (0, y), (680, 140))], [
        label(name + "Caption", caption, SMALL, (-280, 45), (120, 40), MUTED, align="MiddleLeft", bold=True),
        obj(name, [rect((0.5, 0.5), (0, -20), (680, 84)), image("panel_button.png", BLUE, raycast=True, id_=bg),
                   comp("Dropdown", {"targetGraphic": ref(bg), "captionText": ref(caption_id)})], [
            obj(name + "Label", [rect((0.5, 0.5), (-30, 0), (580, 70)),
                                 text("", SMALL, TEXT, align="MiddleLeft", bold=True, id_=caption_id)]),
            obj(name + "Arrow", [rect((1, 0.5), (-45, 0), (40, 40)), menu_image("arrow_right.png", TEXT)]),
        ], id_=id_),
    ])


def stop_item_template():
    """One stop of the stop panel: the station's name and its toggle "angle0" (inactive: a template)."""
    box, tick = uid("img"), uid("img")
    return obj("StopItem", [rect((0.5, 0.5), (0, 0), (380, 80)), image("panel_readout.png", CARD)], [
        obj("Label", [rect((0, 0.5), (160, 0), (280, 70)), text("", SMALL, TEXT, align="MiddleLeft", bold=True)]),
        obj("angle0", [rect((1, 0.5), (-50, 0), (72, 72)), menu_image("check_box.png", AMBER, raycast=True,
                                                                         id_=box),
                       comp("Toggle", {"targetGraphic": ref(box), "graphic": ref(tick), "isOn": True})], [
            obj("Check", [rect((0.5, 0.5), (0, 0), (60, 60)), menu_image("check_mark.png", AMBER, id_=tick)]),
        ]),
    ], active=False, id_="rs_stopitem")


# ---- The screens, in MenuType order

def screen_main_menu():
    """MenuType 0: the five ways on, the exit, rate and update dialogs and the store badge."""
    w, h, gap = 300, 300, 40
    names = [("careermode", "CAREER"), ("playnowmode", "PLAY NOW"), ("drivemode", "FREE DRIVE"),
             ("storemode", "STORE"), ("settingmode", "SETTINGS")]
    x0 = -(len(names) - 1) * (w + gap) / 2
    buttons = []
    for k, (n, caption) in enumerate(names):
        extra = None
        if n == "storemode":
            extra = [obj("StoreCountImage", [rect((1, 1), (-20, -20), (64, 64)),
                                             image("lamp.png", [224 / 255, 72 / 255, 62 / 255, 1])],
                         [label("storecount", "0", SMALL, (0, 0), (60, 44), TEXT, bold=True, id_="mm_storecount")],
                         active=False, id_="mm_storeimage")]
        fill = AMBER if k == 1 else BLUE
        color = DARK_TEXT if k == 1 else TEXT
        buttons.append(button(n, caption, (x0 + k * (w + gap), -120), (w, h), fill=fill, caption_color=color,
                              extra_children=extra, id_="mm_" + n))

    def dialog(name, title, body, yes, no, yes_id, no_id):
        box = panel(name + "_Panel", (0, 0), (900, 480), children=[
            label(name + "_Title", title, MEDIUM, (0, 150), (820, 70), TEXT, bold=True),
            label(name + "_Body", body, SMALL, (0, 40), (820, 120), MUTED),
            button(name + "_yes", yes, (-180, -150), (300, 110), id_=yes_id),
            button(name + "_no", no, (180, -150), (300, 110), fill=BLUE, caption_color=TEXT, id_=no_id),
        ])
        return obj(name, [stretch(), image(None, SHADE, raycast=True)], [box], active=False, id_="mm_" + name)

    dialogs = [
        dialog("ExitMenu", "Leave Velkira?", "Your career progress is saved.", "EXIT", "STAY",
               "mm_exit_yes", "mm_exit_no"),
        dialog("RateMenu", "Enjoying the ride?", "A rating helps other drivers find Velkira.", "RATE", "NOT NOW",
               "mm_rate_yes", "mm_rate_no"),
        dialog("UpdateMenu", "A new version is out", "Update to get the latest trains and routes.", "UPDATE",
               "LATER", "mm_update_yes", "mm_update_no"),
    ]
    fields = {
        "btns": [ref("mm_" + n) for n, _ in names],
        "exitMenu": ref("mm_ExitMenu"), "rateMenu": ref("mm_RateMenu"), "updateMenu": ref("mm_UpdateMenu"),
        "exit_yes": ref("mm_exit_yes"), "exit_no": ref("mm_exit_no"),
        "rate_yes": ref("mm_rate_yes"), "rate_no": ref("mm_rate_no"),
        "update_yes": ref("mm_update_yes"), "update_no": ref("mm_update_no"),
        "PLM": ref("mm_GameButton"), "gameTitles": ref("mm_titles"),
        "StoreCountImage": ref("mm_storeimage"), "storecount": ref("mm_storecount"),
    }
    return screen_object("MainMenu", None, buttons + dialogs, "MainMenu", "screen0", fields)


def screen_train_selection():
    """MenuType 1: the train carousel."""
    return screen_object("TrainSelectionMenu", "CHOOSE YOUR TRAIN", id_="screen1")


def screen_play_now():
    """MenuType 2: play now (draws no widgets of its own)."""
    return screen_object("Playnow", None, type_="PlayNow", id_="screen2")


def screen_options():
    """MenuType 3: the options screen."""
    return screen_object("OptionsMenu", "SETTINGS", id_="screen3")


def screen_store():
    """MenuType 4: the store screen's object; it also carries the career-pack installer.

    It stays active beside the other screens, so what it shows lives in its
    children, which its own draw step shows."""
    return screen_object("MenuState5(StoreManager)", None, id_="screen4")


def screen_career_cities():
    """MenuType 5: the career city screen."""
    return screen_object("CarrierSelectionMenu", "CAREER", id_="screen5")


def screen_career_levels():
    """MenuType 6: the career experience and sub-level screen."""
    return screen_object("CareerLevelSelection", "EXPERIENCES", id_="screen6")


def screen_route_selection():
    """MenuType 7: the journey (FROM, TO, the stops between), the weather and the time of day."""
    weather = {"icon": "rs_weathericon", "prev": "rs_weatherprev", "next": "rs_weathernext",
               "label": "rs_weatherlabel"}
    time = {"icon": "rs_timeicon", "prev": "rs_timeprev", "next": "rs_timenext", "label": "rs_timelabel"}
    journey = panel("Journey", (-560, 440), (760, 560), anchor=(0.5, 0), children=[
        label("JourneyTitle", "JOURNEY", SMALL, (0, 235), (700, 44), MUTED, bold=True),
        dropdown("FromDropDown", "FROM", 130, "rs_from", "rs_fromcaption"),
        dropdown("ToDropDown", "TO", -20, "rs_to", "rs_tocaption"),
        obj("Stop", [rect((0.5, 0.5), (0, -190), (680, 100))], [
            button("StopButton", "STOPS", (-150, 0), (380, 90), fill=BLUE, caption_color=TEXT, id_="rs_stopbutton",
                   extra_children=[obj("StopList", [rect((1, 0.5), (-36, 0), (36, 36)),
                                                    menu_image("arrow_right.png", TEXT)], id_="rs_stoplist")]),
            obj("StopCount", [rect((0.5, 0.5), (200, 0), (220, 90)), image("panel_readout.png", PANEL)], [
                obj("StopText", [rect((0.5, 0.5), (0, 0), (200, 80)),
                                 text("0", BIG, AMBER, bold=True, id_="rs_stoptext")]),
            ]),
        ], active=False, id_="rs_stop"),
        obj("NoJourney", [rect((0.5, 0.5), (0, -190), (700, 110)),
                          text("", SMALL, RED, bold=True, id_="rs_nojourney")], active=False),
    ])
    stops = obj("BetweenRoutes", [stretch(), image(None, SHADE, raycast=True)], [
        panel("StopPanel", (0, 20), (900, 780), children=[
            label("StopTitle", "STOPS ON THE WAY", MEDIUM, (0, 330), (820, 60), TEXT, bold=True),
            label("StopHint", "Untick a station to pass it without stopping.", SMALL, (0, 275), (820, 44), MUTED),
            obj("StopItems", [rect((0.5, 0.5), (0, 0), (820, 460)),
                              comp("GridLayoutGroup", {"cellSize": [400, 80], "spacing": [20, 16],
                                                       "constraint": "FixedColumnCount", "constraintCount": 2,
                                                       "childAlignment": "UpperCenter"})], id_="rs_toggleparent"),
            button("Close", "DONE", (0, -315), (300, 100), id_="rs_close"),
        ]),
    ], active=False, id_="rs_between")
    fields = {
        "fromDropDown": ref("rs_from"), "toDropDown": ref("rs_to"),
        "stopSampleListButton": ref("rs_stopitem"), "toggleParent": ref("rs_toggleparent"),
        "stop": ref("rs_stop"), "stopButton": ref("rs_stopbutton"), "close": ref("rs_close"),
        "stopList": ref("rs_stoplist"), "betweenRoutes": ref("rs_between"), "stoptext": ref("rs_stoptext"),
        "weatherPrev": ref("rs_weatherprev"), "weatherNext": ref("rs_weathernext"),
        "timeprev": ref("rs_timeprev"), "timeNext": ref("rs_timenext"),
        "weatherIcon": ref("rs_weathericon"), "timeIcon": ref("rs_timeicon"),
        "weatherlabel": ref("rs_weatherlabel"), "timeLabel": ref("rs_timelabel"),
        "weatherImages": [{"asset": MENU_ART + "weather_%s.png" % w} for w in WEATHERS],
        "timeImages": [{"asset": MENU_ART + "time_%s.png" % t} for t in TIMES],
        "noJourney": ref("rs_nojourney"),
    }
    return screen_object("RouteSelectionMenu", None, [
        journey,
        picture_carousel("Weather", "WEATHER", 105, ["weather_clear.png"], weather),
        picture_carousel("Time", "TIME OF DAY", 675, ["time_morning.png"], time),
        stop_item_template(),
        stops,
    ], "RouteSelectionMenu", "screen7", fields)


def screen_store_list():
    """MenuType 8: the store's category list (no draw step)."""
    return screen_object("DownloadManagerList", None, type_="MenuScreen", id_="screen8")


def screen_store_details():
    """MenuType 9: the store's details page (no draw step)."""
    return screen_object("DownloadManagerDetails", None, type_="MenuScreen", id_="screen9")


def screen_loading():
    """MenuType 10: the loading screen."""
    return screen_object("LoadingScreen", "LOADING", id_="screen10")


def screen_downloads():
    """MenuType 11: the downloads list."""
    return screen_object("DownloadList", "DOWNLOADS", id_="screen11")


def quick_mode():
    """The quick mode screen (drawn by no MenuType): a row of time buttons and a row of weather buttons.
    The code tints a time button's label and a weather button's frame; the
    time buttons are dark so their light labels read, the weather buttons
    light so their dark labels do."""
    def row(prefix, names, y, ids, time_row):
        kids = []
        x0 = -(len(names) - 1) * 340 / 2
        for i, n in enumerate(names):
            bid = "%s%d" % (prefix, i)
            ids.append(bid)
            bg = uid("img")
            fill = PANEL if time_row else [1, 1, 1, 1]
            kids.append(obj(n.capitalize(), [rect((0.5, 0.5), (x0 + i * 340, 0), (300, 210)),
                                             image("panel_button.png", fill, raycast=True, id_=bg),
                                             comp("Button", {"targetGraphic": ref(bg)})], [
                obj("Picture", [rect((0.5, 0.5), (0, 20), (264, 150)),
                                menu_image(("time_%s.png" if time_row else "weather_%s.png") % n, [1, 1, 1, 1])]),
                obj("text", [rect((0.5, 0), (0, 24), (280, 40)),
                             text(n.upper(), SMALL, TEXT if time_row else DARK_TEXT, bold=True)]),
            ], id_=bid))
        return obj(prefix + "Row", [rect((0.5, 0), (0, y), (1400, 220))], kids)
    times, weathers = [], []
    body = [
        label("QuickTimeCaption", "TIME OF DAY", SMALL, (0, 700), (600, 40), MUTED, bold=True, anchor=(0.5, 0)),
        row("qm_time", TIMES, 570, times, True),
        label("QuickWeatherCaption", "WEATHER", SMALL, (0, 430), (600, 40), MUTED, bold=True, anchor=(0.5, 0)),
        row("qm_weather", WEATHERS, 300, weathers, False),
        obj("NoJourney", [rect((0.5, 0), (0, 170), (1400, 40)), text("", SMALL, RED, bold=True, id_="qm_nojourney")],
            active=False),
    ]
    return screen_object("QuickModeMenu", None, body, "QuickModeMenu", "quickmode", {
        "time_btns": [ref(i) for i in times], "weather_btns": [ref(i) for i in weathers],
        "noJourney": ref("qm_nojourney")})


SCREENS = [screen_main_menu, screen_train_selection, screen_play_now, screen_options, screen_store,
           screen_career_cities, screen_career_levels, screen_route_selection, screen_store_list,
           screen_store_details, screen_loading, screen_downloads]


# ---- Shared pieces

def banner_background():
    """Where the advert banner sits: a dark strip along the top edge."""
    return obj("bannerbg", [rect((0, 1), (0, 0), (0, 110), pivot=(0.5, 1), anchor_max=(1, 1)),
                            image(None, PANEL)], id_="bannerbg")


def title_art():
    """The game's title under the banner, shown by every draw; "GameButton" at
    its right links to the maker's other product."""
    return obj("gameTitles", [rect((0, 1), (0, -110), (0, 200), pivot=(0.5, 1), anchor_max=(1, 1))], [
        title_label("TitleText", "VELKIRA", 110, 20, AMBER, True),
        title_label("TitleSub", "Suburban train driving", SMALL, -60, MUTED, False),
        button("GameButton", "MORE TRAINS", (-200, 0), (300, 100), anchor=(1, 0.5), fill=BLUE, caption_color=TEXT,
               size_text=SMALL, id_="mm_GameButton"),
    ], id_="mm_titles")


def title_label(name, value, size, y, color, bold):
    """A left-aligned line of the title art, 60 units in from the left edge."""
    return obj(name, [rect((0, 0.5), (60 + 450, y), (900, size + 24)),
                      text(value, size, color, "MiddleLeft", bold)])


def bottom_bar():
    """The selection screens' bar: back at the left, the caption, select and play at the right."""
    return obj("BottomBar", [rect((0, 0), (0, 0), (0, 140), pivot=(0.5, 0), anchor_max=(1, 0)),
                             image(None, PANEL),
                             comp("BottomBar", {"select": ref("bb_select"), "back": ref("bb_back"),
                                                "play": ref("bb_play"), "bottomBarText": ref("bb_text")})], [
        button("back", "BACK", (170, 0), (260, 100), anchor=(0, 0.5), fill=BLUE, caption_color=TEXT,
               id_="bb_back"),
        obj("bottomBarText", [rect((0.5, 0.5), (0, 0), (900, 80)),
                              text("", MEDIUM, TEXT, bold=True, id_="bb_text")]),
        button("select", "SELECT", (-460, 0), (260, 100), anchor=(1, 0.5), id_="bb_select", label_name="select"),
        button("play", "PLAY", (-170, 0), (260, 100), anchor=(1, 0.5), id_="bb_play"),
    ], active=False, id_="bottombar")


def top_bar():
    """The store screens' bar with its back button."""
    return obj("TopBar", [rect((0, 1), (0, -110), (0, 120), pivot=(0.5, 1), anchor_max=(1, 1)),
                          image(None, PANEL), comp("TopBar", {"back": ref("tb_back")})], [
        button("back", "BACK", (170, 0), (260, 96), anchor=(0, 0.5), fill=BLUE, caption_color=TEXT,
               id_="tb_back"),
    ], active=False, id_="topbar")


def busy_indicator():
    return obj("LoadingBar", [rect((0.5, 0), (0, 200), (600, 60))], [
        label("LoadingBarText", "Loading...", SMALL, (0, 0), (600, 50), MUTED),
    ], active=False, id_="loadingbar")


def common_items():
    """A shared overlay of the menu, hidden by the update dialog's buttons."""
    return obj("CommonItems", [stretch()], active=False, id_="commonitems")


def canvas(name, order, children, id_):
    return obj(name, [stretch(), comp("Canvas", {"scaleMode": "ScaleWithScreenSize",
                                                 "referenceResolution": [1920, 1080],
                                                 "matchWidthOrHeight": 0, "sortingOrder": order})],
               children, id_=id_)


def menu_scene():
    _ids[0] = 0
    screens = [make() for make in SCREENS]
    main_canvas = canvas("mainCanvas", 0, [
        obj("Backdrop", [stretch(), image(None, BACKDROP)]),
        banner_background(), title_art(), *screens, quick_mode(), busy_indicator(), bottom_bar(), top_bar(),
        common_items(),
    ], "maincanvas")
    secondary = canvas("secondaryCanvas", 10, None, "secondarycanvas")
    ui_manager = obj("UIManager", [comp("UIManager", {
        "MenuList": [ref("screen%d" % i) for i in range(len(screens))],
        "topBar": ref("topbar"), "bottomBar": ref("bottombar"), "bannerbg": ref("bannerbg"),
        "commonItems": ref("commonitems"), "LoadingBar": ref("loadingbar"),
    })])
    camera = obj("Main Camera", [comp("Camera", {"clearFlags": "SolidColor", "backgroundColor": BACKDROP})],
                 position=[0, 1, -10])
    objects = [
        obj("MenuPLM", [comp("MenuPLM")]),
        obj("MenuInstantiator", [comp("MenuInstantiator")]),
        ui_manager,
        obj("TierData", [comp("TierData")]),
        obj("BaseData", [comp("BaseData")]),
        obj("CommonMenu", [comp("CommonInMenu")]),
        camera,
        main_canvas,
        secondary,
    ]
    return {"format": "velkira-scene", "version": 1, "objects": objects}


def qr_camera():
    """The menu's 3D preview camera; the engine preview stands at "trainPosition"."""
    _ids[0] = 0
    cam = obj("QRCamera", [comp("Camera", {"fieldOfView": 50, "depth": 1, "clearFlags": "DepthOnly"})], [
        obj("trainPosition", position=[0.6, -30, 113]),
    ])
    return {"format": "velkira-template", "version": 1, "objects": [cam]}


def ad_object():
    """The advert object the first menu start makes when adverts are on."""
    _ids[0] = 0
    return {"format": "velkira-template", "version": 1, "objects": [obj("AdObject", [comp("AdScript")])]}


def outputs():
    return {
        os.path.join(ASSETS, "templates", "Assets", "AdObject.json"): ad_object(),
        os.path.join(ASSETS, "scenes", "menu.json"): menu_scene(),
        os.path.join(ASSETS, "templates", "QRCamera.json"): qr_camera(),
    }


def dump(data):
    return json.dumps(data, indent=1, sort_keys=True) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for path, data in outputs().items():
        text_ = dump(data)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text_:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text_)
    if stale:
        print("out of date (run scripts/make_menu_scene.py):\n  " + "\n  ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
