#!/usr/bin/env python3
"""Writes the head-up display's templates under assets/templates/.

"InputController": the driving head-up display, one screen canvas 1920
units across (its height follows the screen's aspect: 1080 at 16:9, 1440 at
4:3, 960 at 2:1) holding the message board, the read-out panels, the signal
panel with its lamp, the route-found bar, the cab buttons on the side bar,
the forward/reverse panel, the two levers with their touch areas in front of
the orthographic head-up camera, the stop marker, the career banner and the
pause menu's, report's and loading panel's objects.
"RenderTrainCam": the waiting-train inset rig: its camera, frame pieces,
marker and restore button. "Assets/UISoundObject": the interface cues.

Layout, in canvas units from the canvas's edges: the message board at the
top centre (its height per aspect class is the board's own table); read-outs
along the bottom from the left; levers at the bottom right (brake left of the
accelerator); the signal panel at the right, above them; the side bar of cab
buttons at the left edge, the pause button in the top-left corner. Controls
are 100 units (67 px at 1280 x 720) with gaps of at least 14.

Run from the repository root after changing it (the test hud_template_matches
compares the committed files with what this writes):
    python3 scripts/make_hud_template.py [--check]
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates")
ART = "ui/hud/"

PANEL = [16 / 255, 24 / 255, 32 / 255, 0.78]   # #101820, translucent
TEXT = [245 / 255, 245 / 255, 240 / 255, 1]    # #F5F5F0
MUTED = [184 / 255, 192 / 255, 200 / 255, 1]   # #B8C0C8
AMBER = [242 / 255, 169 / 255, 0, 1]           # #F2A900
YELLOW_READOUT = [255 / 255, 209 / 255, 0, 1]  # the speed read-out's neutral colour (255, 209, 0)
CLEAR = [0, 0, 0, 0]

BIG, MEDIUM, SMALL = 80, 48, 26  # the three text sizes

_ids = [0]


def uid(prefix="o"):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def obj(name, components=None, children=None, active=True, id_=None, layer=None, position=None, scale=None):
    o = {"id": id_ or uid(), "name": name}
    if not active:
        o["active"] = False
    if layer:
        o["layer"] = layer
    if position:
        o["position"] = position
    if scale:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, fields=None, id_=None, enabled=True):
    c = {"type": type_}
    if id_:
        c["id"] = id_
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5), anchor_max=None):
    return comp("RectTransform", {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
                                  "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)})


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def image(sprite, color=None, raycast=False, extra=None, id_=None):
    f = {"raycastTarget": raycast}
    if sprite:
        f["sprite"] = {"asset": ART + sprite}
    if color:
        f["color"] = color
    if extra:
        f.update(extra)
    return comp("UiImage", f, id_=id_)


def text(value, size, color=TEXT, align="MiddleCenter", bold=False, id_=None):
    return comp("Text", {"text": value, "fontSize": size, "color": color, "alignment": align,
                         "fontStyle": "Bold" if bold else "Normal", "raycastTarget": False}, id_=id_)


def label(name, value, size, pos, box, color=TEXT, align="MiddleCenter", bold=False, anchor=(0.5, 0.5)):
    return obj(name, [rect(anchor, pos, box), text(value, size, color, align, bold)])


# ---- Read-out panels (slots 0 to 7 of the read-outs)

READOUT_W, READOUT_H, GAP, MARGIN = 210, 150, 14, 24


def readout(name, caption, unit, x, width=READOUT_W, value_size=MEDIUM, value_color=TEXT, extra_children=None,
            sprite="panel_readout.png"):
    """A panel anchored at the bottom-left: caption on top, value, unit beneath."""
    children = [
        label(name + "_Label", caption, SMALL, (0, READOUT_H / 2 - 24), (width - 20, 34), MUTED),
        label(name + "_Text", "", value_size, (0, -2), (width - 20, value_size + 12), value_color, bold=True),
        label(name + "_Unit", unit, SMALL, (0, -READOUT_H / 2 + 22), (width - 20, 30), MUTED),
    ]
    children += extra_children or []
    return obj(name, [rect((0, 0), (x + width / 2, MARGIN + READOUT_H / 2), (width, READOUT_H)),
                      image(sprite, PANEL)], children)


def hud_group():
    x = MARGIN
    panels = []
    panels.append(readout("next_station", "STATION", "m", x))
    x += READOUT_W + GAP
    panels.append(readout("upcoming_trackchange", "TURNOUT", "m", x))
    x += READOUT_W + GAP
    # The next limit: its distance, and its number on a round board at the left.
    limit_w = 290
    number = obj("upcoming_speedlimit_number",
                 [rect((0, 0.5), (64, -4), (96, 96)), image("limit_board.png")],
                 [label("upcoming_speedlimit_number_Text", "", 38, (0, 0), (80, 60), [0.06, 0.09, 0.12, 1],
                        bold=True)])
    nl = readout("upcoming_speedlimit_dist", "NEXT LIMIT", "m", x, limit_w, sprite="panel_speed.png",
                 extra_children=[number])
    for child in nl["children"][:3]:  # the texts sit right of the board
        child["components"][0]["fields"]["anchoredPosition"][0] = 52
        child["components"][0]["fields"]["sizeDelta"][0] = limit_w - 130
    panels.append(nl)
    x += limit_w + GAP
    panels.append(readout("speedlimit", "LIMIT", "km/h", x))
    x += READOUT_W + GAP
    panels.append(readout("trainspeed", "SPEED", "km/h", x, 260, BIG, YELLOW_READOUT, sprite="panel_speed.png"))

    # The signal: the head with its lamp, and the distance to it, at the right.
    signal_head = obj("SignalDisp", [rect((0, 0.5), (70, 0), (100, 240)), image("signal_head.png")], [
        obj("LampSpace", [rect((0.5, 0.5), (48.31712, 382.0), (0, 0))], scale=[0.2, 0.2, 1], children=[
            obj("signallight", [rect((0.5, 0.5), (-241.5856, -2231.177), (240, 240)),
                                image("lamp.png", [1, 0, 0, 1])], position=[-241.5856, -2231.177, 3839.565]),
        ]),
    ])
    signal = obj("upcoming_signal", [rect((1, 0.5), (-MARGIN - 125, 60), (250, 270)), image("panel_signal.png", PANEL)],
                 [signal_head,
                  label("upcoming_signal_Label", "SIGNAL", SMALL, (58, 90), (120, 34), MUTED),
                  label("upcoming_signal_Text", "", MEDIUM, (58, 4), (130, 60), TEXT, bold=True),
                  label("upcoming_signal_Unit", "m", SMALL, (58, -70), (120, 30), MUTED)])

    bottom = obj("textBottom", [rect((0.5, 0), (-60, MARGIN + READOUT_H + GAP + 28), (560, 56)),
                                image("panel_bar.png", PANEL)],
                 [label("textBottomText", "ROUTE CLEAR", SMALL, (0, 0), (540, 40), TEXT, bold=True)])
    return obj("HUD", [stretch()], panels + [signal, bottom], id_="hud")


# ---- Cab buttons

BUTTON = 100


def button(name, icon_name, pos, anchor=(0.5, 0.5), icon_color=None):
    icon_id = uid("icon")
    return obj(name, [rect(anchor, pos, (BUTTON, BUTTON)), image("panel_button.png", PANEL, raycast=True),
                      comp("Button", {"targetGraphic": {"ref": icon_id}})],
               [obj(name + "_icon", [rect((0.5, 0.5), (0, 0), (64, 64)),
                                     image(icon_name, icon_color or TEXT, id_=icon_id)])], id_=name)


def game_menu():
    side_buttons = [("camera_btn", "icon_camera.png"), ("horn_btn", "icon_horn.png"),
                    ("brake_btn", "icon_ebrake.png"), ("cabinlight_btn", "icon_cablight.png"),
                    ("headlight_btn", "icon_headlight.png")]
    step = BUTTON + GAP
    top = step * (len(side_buttons) - 1) / 2
    buttons = [button(n, i, (70, top - k * step), anchor=(0, 0.5)) for k, (n, i) in enumerate(side_buttons)]
    buttons[2]["components"][1]["fields"]["color"] = [224 / 255, 72 / 255, 62 / 255, 0.9]  # the emergency brake
    side = obj("SideBar", [rect((0, 0.5), (0, 0), (140, 600), pivot=(0, 0.5)), image("panel_sidebar.png", PANEL),
                           comp("AutoHide")], buttons, id_="sidebar")
    holder = obj("SideBarHolder", [rect((0, 0.5), (0, 0), (0, 600), pivot=(0, 0.5))], [side])
    fwd_rev = obj("FwdRev", [rect((0.5, 0.5), (793, 341), (130, 110))], [
        button("fwd_btn", "icon_forward.png", (0, 0), icon_color=AMBER),
        button("rev_btn", "icon_reverse.png", (0, 0), icon_color=AMBER),
    ], id_="fwdrev")
    pause = button("pause_btn", "icon_pause.png", (MARGIN + BUTTON / 2, -MARGIN - BUTTON / 2), anchor=(0, 1))
    return obj("GameMenu", [stretch()], [pause, holder, fwd_rev], id_="gamemenu")


# ---- Levers

LEVER_BASE = (260, 240)
LEVER_PIVOT = (60, -60)
LEVER_ARM = (190, 44)


def lever(name, arm_name, picture, x, arm_id, handle_id):
    w, h = LEVER_BASE
    arm = obj(arm_name, [rect((0.5, 0.5), LEVER_PIVOT, LEVER_ARM, pivot=(1 - 16 / LEVER_ARM[0], 0.5)),
                         image(picture)], id_=arm_id)
    return obj(name, [rect((1, 0), (x, MARGIN + h / 2), (w, h)), image("lever_base.png")], [arm], id_=handle_id)


def levers():
    w, h = LEVER_BASE
    acc_x = -MARGIN - w / 2
    brake_x = acc_x - w - 16
    acc = lever("accelerationHandle", "accelerator", "lever_accelerator.png", acc_x, "accArm", "accHandle")
    acc["children"].append(obj("accelindication", [rect((0.5, 0.5), (w / 2 - 22, 0), (20, 200)),
                                                   image("indicator.png", AMBER, extra={
                                                       "type": "Filled", "fillMethod": "Vertical",
                                                       "fillOrigin": 0, "fillAmount": 0})], id_="indication"))
    brake = lever("brakeHandle", "brake", "lever_brake.png", brake_x, "brakeArm", "brakeHandle")
    percent = obj("acceleration", [rect((1, 0), (acc_x, MARGIN + h + GAP + 32), (180, 64)),
                                   image("panel_bar.png", PANEL)],
                  [label("acceleration_Text", "0%", MEDIUM, (0, 0), (170, 60), TEXT, bold=True)], id_="accelpct")
    return obj("Levers", [stretch(), comp("AccBrakeControls", {
        "accelerationHandle": {"ref": "accHandle"}, "brakeHandle": {"ref": "brakeHandle"},
        "accelerator": {"ref": "accArm"}, "brake": {"ref": "brakeArm"},
        # A drag of a fifth of the screen's width moves a lever over its whole travel.
        "accLeverFactor": 500.0, "brakingFactor": 500.0,
        "Camera_HUD": {"ref": "hudcam"}, "accCollider": {"ref": "accCollider"},
        "brakeCollider": {"ref": "brakeCollider"}, "accelindication": {"ref": "indication"}}, id_="levers")],
        [brake, acc, percent])


# ---- The board

def message_board():
    symbols = [{"asset": ART + "category_%d.png" % i} for i in range(9)]
    return obj("MessageMenu", [rect((0.5, 0.5), (4, 1000), (1100, 110)), image("panel_board.png", PANEL),
                               comp("MessageSystem", {"messageBG": {"ref": "boardbg"},
                                                      "messageSymbol": {"ref": "boardsym"},
                                                      "categorySymbols": symbols})], [
        obj("messageBG", [rect((0.5, 0.5), (0, 0), (1100, 110)), image("board_frame.png", id_="boardbg")]),
        obj("messageSymbol", [rect((0, 0.5), (55, 0), (72, 72)), image("category_3.png", id_="boardsym")]),
        label("message_Text", "", 40, (60, 0), (950, 100), TEXT, "MiddleLeft", True),
    ], id_="board")


# ---- Panels of other subsystems: banner, pause, report, loading

def overlay_button(name, caption, pos, id_=None):
    return obj(name, [rect((0.5, 0.5), pos, (260, BUTTON)), image("panel_button.png", AMBER, raycast=True),
                      comp("Button")],
               [label(name + "_Text", caption, SMALL, (0, 0), (240, 60), [0.06, 0.09, 0.12, 1], bold=True)],
               id_=id_ or name)


def others():
    banner = obj("CareerBanner", [rect((0.5, 0.5), (0, 80), (900, 300)), comp("CareerScenario", {
        "careerImage": {"ref": "careerImage"}, "bg": {"ref": "careerBg"}, "careerText": {"ref": "careerText"},
        "careerObject": {"ref": "careerbanner"}}, id_="careerScenario")], [
        obj("careerBg", [stretch(), image("panel_dialog.png", PANEL, id_="careerBg")]),
        obj("careerImage", [rect((0, 0.5), (150, 0), (240, 240)), image(None, MUTED, id_="careerImage")]),
        label("careerText", "", MEDIUM, (130, 0), (600, 260), TEXT, "MiddleLeft", True),
    ], active=False, id_="careerbanner")
    for child in banner["children"]:
        if child["name"] == "careerText":
            child["components"][1]["id"] = "careerText"
    pause_panel = obj("PauseMenu", [rect((0.5, 0.5), (0, 0), (620, 380)), image("panel_dialog.png", PANEL,
                                                                             raycast=True)], [
        label("PauseTitle", "PAUSED", MEDIUM, (0, 110), (560, 70), TEXT, bold=True),
        overlay_button("resume_btn", "RESUME", (-150, -60)),
        overlay_button("exit_btn", "EXIT", (150, -60)),
    ], active=False, id_="pausemenu")
    report = obj("ReportMenu", [rect((0.5, 0.5), (-229, 222), (180, 150))], [
        obj("reportbg", [rect((0.5, 0.5), (0, 0), (180, 150)), image("panel_dialog.png", PANEL, raycast=True,
                                                                      id_="reportbgImg")]),
        obj("gametitle", [rect((0.5, 0.5), (-116.8, -125), (600, 70)), text("RUN REPORT", MEDIUM, bold=True)],
            id_="gametitle"),
        obj("simulationCompletedValue", [rect((0.5, 0.5), (0, -20), (300, 60)),
                                         text("", MEDIUM, bold=True, id_="simValue")]),
        overlay_button("ok_btn", "OK", (0, -150)),
    ], active=False, id_="report")
    loading = obj("LoadingScreenGame", [stretch()], [
        obj("LoadingScreenGameBg", [rect((0.5, 0.5), (0, 0), (84, 87)),
                                    image("panel_fullscreen.png", [0.06, 0.09, 0.12, 1], raycast=True)],
            id_="loadingbg"),
    ], id_="loading")
    log = obj("logtext", [rect((0, 0), (MARGIN + 300, 8), (600, 16)), text("", 12, MUTED, "LowerLeft")])
    return [banner, pause_panel, report, loading, log]


def hud_camera():
    box = {"size": [1, 1, 1], "isTrigger": True}
    return obj("Camera_HUD", [comp("Camera", {
        "orthographic": True, "orthographicSize": 3, "nearClipPlane": 0.3, "farClipPlane": 20,
        "clearFlags": "Nothing", "cullingMask": ["UI"], "depth": 5}, id_="hudcam", enabled=False)], [
        obj("accCollider", [comp("BoxCollider", box)], id_="accCollider", layer="UI", position=[0, 0, 5]),
        obj("brakeCollider", [comp("BoxCollider", box)], id_="brakeCollider", layer="UI", position=[0, 0, 5]),
    ], layer="UI")


def stopper():
    return obj("Stopper", [comp("MeshFilter", {"shape": "Box", "color": [0.95, 0.66, 0, 1]}),
                           comp("MeshRenderer")], scale=[0.4, 3, 0.4], id_="stopper")


def input_controller():
    root = obj("InputController", [
        comp("Canvas", {"scaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
                        "matchWidthOrHeight": 0, "sortingOrder": 10}),
        comp("InputController", {
            "camera_btn": {"ref": "camera_btn"}, "horn_btn": {"ref": "horn_btn"}, "brake_btn": {"ref": "brake_btn"},
            "cabinlight_btn": {"ref": "cabinlight_btn"}, "headlight_btn": {"ref": "headlight_btn"},
            "fwd_btn": {"ref": "fwd_btn"}, "rev_btn": {"ref": "rev_btn"}, "fwd_rev_parent": {"ref": "fwdrev"},
            "accbrakecontrols": {"ref": "levers"}, "cameracontrols": {"ref": "cameraControls"},
            "CareerScenarioDB": {"ref": "careerScenario"}, "pauseMenuManager": {"ref": "pauseManager"},
            "reportMenuManager": {"ref": "reportManager"}, "stopper": {"ref": "stopper"},
            "SideButtonParent": {"ref": "sidebar"}, "loadingScreenGame": {"ref": "loading"},
            "loadingScreenGameBg": {"ref": "loadingbg"},
            "signal_mat": [{"ref": "matRed"}, {"ref": "matYellow"}, {"ref": "matGreen"}],
            "lightbeam": {"ref": "matBeam"}, "lightetxture": {"ref": "matLightTexture"},
            "Camera_HUD": {"ref": "hudcam"}}),
        comp("PauseMenuManager", {
            "pauseMenu": {"ref": "pausemenu"}, "pause_btn": {"ref": "pause_btn"}, "resume_btn": {"ref": "resume_btn"},
            "exit_btn": {"ref": "exit_btn"}, "Hud_Component": {"ref": "hud"}, "gamemenu_Component": {"ref": "gamemenu"},
            "accel_percentage": {"ref": "accelpct"}, "messagemenu": {"ref": "board"}}, id_="pauseManager"),
        comp("ReportMenuManager", {
            "ReportMenu": {"ref": "report"}, "reportbg": {"ref": "reportbgImg"}, "gametitle": {"ref": "gametitle"},
            "ok_btn": {"ref": "ok_btn"}, "simulationCompletedValue": {"ref": "simValue"}}, id_="reportManager"),
        comp("Material", {"name": "SignalRed", "color": [1, 0.1, 0.08, 1], "shader": "Unlit"}, id_="matRed"),
        comp("Material", {"name": "SignalYellow", "color": [1, 0.85, 0.1, 1], "shader": "Unlit"}, id_="matYellow"),
        comp("Material", {"name": "SignalGreen", "color": [0.1, 1, 0.3, 1], "shader": "Unlit"}, id_="matGreen"),
        comp("Material", {"name": "LightBeam", "color": [1, 0.97, 0.8, 0.35], "shader": "Transparent"},
             id_="matBeam"),
        comp("Material", {"name": "LightTexture", "color": [1, 0.95, 0.8, 1], "shader": "Unlit"},
             id_="matLightTexture"),
    ], [hud_camera(), hud_group(), game_menu(), levers(), message_board(),
        obj("MessagingSystem", [comp("MessagingSystem")]),
        # The camera rig, on an object of its own name: the rail sounds find it by it.
        obj("CameraControls", [comp("CameraControls", id_="cameraControls")])] + others() + [stopper()],
        position=[0, 5000, 0])
    return {"format": "velkira-template", "version": 1, "objects": [root]}


INSET_LAYER = 9  # the inset's own pieces: drawn and hit only through the inset camera


def inset_piece(name, size, pos, material, children=None, collider=False, id_=None):
    comps = [comp("MeshFilter", {"shape": "Box", "size": size}),
             comp("MeshRenderer", {"materials": [{"ref": material}]})]
    if collider:
        comps.append(comp("BoxCollider", {"size": size, "isTrigger": True}))
    return obj(name, comps, children, layer=INSET_LAYER, position=pos, id_=id_)


def inset_label(name, value, pos, size, anchor="MiddleCenter", id_=None):
    return obj(name, [comp("TextMesh", {"text": value, "color": TEXT, "characterSize": size, "anchor": anchor,
                                        "alignment": "Center" if anchor == "MiddleCenter" else "Left"}, id_=id_)],
               layer=INSET_LAYER, position=pos)


def render_train_cam():
    """The waiting-train inset: its camera "Camera" (drawn over the driving
    view in the viewport the head-up layout gives it, with the follow
    behaviour), the frame pieces in front of it at the depth the inset sets
    per view ("Right", "Left", "renderBottom", and "renderTop", the title band
    with the label "RenderCamText", the view switch "RenderCamSwitch" and
    "minimize"), the marker "RenderCamTarget" that rides above the watched
    train, and the restore button shown while the inset is minimised."""
    frame, band, key, marker = "insetFrame", "insetBand", "insetKey", "insetMarker"
    materials = [comp("Material", {"name": "InsetFrame", "color": PANEL[:3] + [1], "shader": "Unlit"}, id_=frame),
                 comp("Material", {"name": "InsetBand", "color": PANEL[:3] + [1], "shader": "Unlit"}, id_=band),
                 comp("Material", {"name": "InsetKey", "color": AMBER, "shader": "Unlit"}, id_=key),
                 comp("Material", {"name": "InsetMarker", "color": AMBER, "shader": "Unlit"}, id_=marker)]
    z = 4.063
    top = inset_piece("renderTop", [2.2, 0.3, 0.02], [0, 0.564, z], band, [
        inset_label("RenderCamText", "", [-1.0, 0.0, -0.02], 0.07, "MiddleLeft", id_="insetLabel"),
        inset_piece("minimize", [0.16, 0.16, 0.02], [0.93, 0.0, -0.03], key, [
            inset_label("minimize_Text", "-", [0, 0.01, -0.02], 0.12)], collider=True),
        inset_piece("RenderCamSwitch", [0.42, 0.13, 0.02], [0.813, -1.091, -0.08], key, [
            inset_label("RenderCamSwitch_Text", "SWITCH VIEW", [0, 0, -0.02], 0.045)], collider=True),
    ])
    camera = obj("Camera", [
        comp("Camera", {"depth": 2, "clearFlags": "Skybox", "fieldOfView": 20, "nearClipPlane": 0.3,
                        "farClipPlane": 1500}),
        comp("SmoothFollow", {"distance": 0.1, "height": 50, "heightDamping": 2, "rotationDamping": 3}),
    ], [
        inset_piece("Right", [0.06, 1.5, 0.02], [1.032, -0.042, z], frame),
        inset_piece("Left", [0.06, 1.5, 0.02], [-1.038, -0.042, z], frame),
        inset_piece("renderBottom", [2.2, 0.04, 0.02], [0, -0.7, z], frame),
        top,
        # The marker: a pointer standing above the watched train's engine.
        obj("RenderCamTarget", [], [
            inset_piece("RenderCamTarget_Pointer", [3, 3, 3], [0, 12, 0], marker),
            inset_piece("RenderCamTarget_Stem", [0.6, 6, 0.6], [0, 7, 0], marker)], layer=INSET_LAYER),
    ], active=False, id_="insetcam")
    restore = obj("RenderCamCanvas", [comp("Canvas", {"scaleMode": "ScaleWithScreenSize",
                                                      "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0,
                                                      "sortingOrder": 4})], [
        obj("RenderCamButton", [rect((0.5, 1), (0, -300), (300, BUTTON)),
                                image("panel_button.png", AMBER, raycast=True), comp("Button", id_="restoreBtn")],
            [label("RenderCamButton_Text", "SHOW TRAIN", SMALL, (0, 0), (280, 60), [0.06, 0.09, 0.12, 1], bold=True)],
            active=False, id_="restore"),
    ])
    return {"format": "velkira-template", "version": 1, "objects": [
        obj("RenderTrainCam", materials + [comp("RenderCamScript", {
            "rendercam": {"ref": "insetcam"}, "RenderCamButton": {"ref": "restore"},
            "RenderCam_Btn": {"ref": "restoreBtn"}})], [camera, restore])]}


def game_script():
    # The game script object that carries the run's registry and start.
    return {"format": "velkira-template", "version": 1, "objects": [obj("GameScript", [comp("Game")])]}


def ui_sound_object():
    cues = [comp("AudioSource", {"clip": {"asset": "sounds/ui/cue_%d.wav" % i}, "playOnAwake": False,
                                 "spatialBlend": 0, "volume": 0.8}) for i in range(6)]
    return {"format": "velkira-template", "version": 1, "objects": [
        obj("UISoundObject", cues + [comp("UISoundManager")])]}


def dump(data):
    return json.dumps(data, indent=1, sort_keys=True) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    files = {"InputController.json": input_controller, "RenderTrainCam.json": render_train_cam,
             os.path.join("Assets", "UISoundObject.json"): ui_sound_object,
             "GameScript.json": game_script}
    bad = []
    for rel, make in files.items():
        _ids[0] = 0
        out = dump(make())
        path = os.path.join(ROOT, rel)
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != out:
                        bad.append(rel)
            except OSError:
                bad.append(rel + " (missing)")
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(out)
    if bad:
        print("templates differ from scripts/make_hud_template.py: " + ", ".join(bad))
        return 1
    print(("%d templates match" if check else "wrote %d templates") % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
