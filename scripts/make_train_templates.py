#!/usr/bin/env python3
"""Writes the built-in train templates under assets/templates/.

The bogie points, the sound controller, the builder's own template and the
built-in Mumbai EMU (engine models, power object with its sound set,
compositions) and its coaches. Bodies are primitive boxes in the colours of
a Mumbai suburban EMU: the express set (EngineModel, Coach) in maroon and
cream, the local set (EngineModel_AI, Coach_AI) in silver with a purple band.

Car models are authored with +z toward the car's rear end (the body placer
turns a body's forward axis from its front bogie point toward its rear one),
so the cab and the head light face -z. Run from the repository root:
    python3 scripts/make_train_templates.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates")

CAR_LENGTH = 22.0   # along the track, bogie point to bogie point
WIDTH = 3.4
HEIGHT = 4.0        # roof above the rail
FLOOR = 1.1

COLOURS = {
    "maroon": [0.50, 0.06, 0.12, 1], "cream": [0.93, 0.86, 0.68, 1],
    "silver": [0.78, 0.80, 0.82, 1], "purple": [0.42, 0.16, 0.52, 1],
    "window": [0.12, 0.15, 0.20, 1], "roof": [0.45, 0.46, 0.48, 1],
    "bogie": [0.16, 0.16, 0.17, 1], "cab": [0.95, 0.78, 0.12, 1],
    "seat": [0.30, 0.45, 0.62, 1], "floor": [0.36, 0.33, 0.30, 1],
    "lamp": [1.0, 0.97, 0.85, 1], "arm": [0.25, 0.25, 0.27, 1],
}

_ids = [0]


def uid(prefix):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def obj(name, position=None, rotation=None, components=None, children=None, active=True, id_=None):
    o = {"id": id_ or uid("o"), "name": name}
    if not active:
        o["active"] = False
    if position:
        o["position"] = position
    if rotation:
        o["rotation"] = rotation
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


# Each car model carries its own materials (ids must be unique in a file,
# and a copied model keeps its own); `box` refers to the current model's set.
_model = ["m"]


def materials(palette):
    return [comp("Material", {"name": n, "color": COLOURS[n]}, id_=_model[0] + "_" + n) for n in palette]


def box(name, size, center, colour):
    return obj(name, components=[
        comp("MeshFilter", {"shape": "Box", "size": size, "center": center}),
        comp("MeshRenderer", {"materials": [{"ref": _model[0] + "_" + colour}]}),
    ])


def light(name, type_, position, rotation=None, intensity=1.0, range_=10.0, spot=30.0, active=True, children=None):
    return obj(name, position=position, rotation=rotation, active=active, children=children, components=[
        comp("Light", {"type": type_, "color": COLOURS["lamp"], "intensity": intensity, "range": range_,
                       "spotAngle": spot})])


def shell(lower, upper, band):
    """The outer body of a car, centred on its two bogie points."""
    half = CAR_LENGTH / 2
    body_len = CAR_LENGTH + 1.0
    return [
        box("body_lower", [WIDTH, 1.5, body_len], [0, FLOOR + 0.75, 0], lower),
        box("body_upper", [WIDTH, 1.4, body_len], [0, FLOOR + 2.2, 0], upper),
        box("band", [WIDTH + 0.02, 0.25, body_len], [0, FLOOR + 1.5, 0], band),
        box("windows", [WIDTH + 0.04, 0.7, body_len - 3.0], [0, FLOOR + 2.1, 0], "window"),
        box("roof", [WIDTH - 0.4, 0.3, body_len - 0.4], [0, HEIGHT + 0.1, 0], "roof"),
        box("bogie_front", [2.6, 0.8, 3.0], [0, 0.5, -half + 1.5], "bogie"),
        box("bogie_rear", [2.6, 0.8, 3.0], [0, 0.5, half - 1.5], "bogie"),
    ]


def door_leaves(colour):
    """The four door leaves of a car, hinged on their local z axis (along the
    car). Seen toward the car's front (-z), the left side is +x. A left leaf
    hangs from its hinge at the door's head and is closed at 0; a right leaf
    stands on its hinge at the sill and is closed at 180 (turned over, its
    panel rises from the hinge)."""
    x = WIDTH / 2 + 0.05
    h = 2.2
    out = []
    for side, sx, y, z_closed in (("left", x, FLOOR + 0.1 + h, 0), ("right", -x, FLOOR + 0.1, 180)):
        for sense, z in (("clockwise", -4.0), ("anticlockwise", 4.0)):
            out.append(obj("%s_door_%s" % (side, sense), position=[sx, y, z], rotation=[0, 0, z_closed], children=[
                box("leaf", [0.08, h, 1.3], [0, -h / 2, 0], colour)]))
    return out


def anchor(name, position, yaw=0.0, children=None):
    return obj(name, position=position, rotation=[0, yaw, 0] if yaw else None, children=children)


# Camera anchors "campos" and the view number. A car's +z points to its
# rear, so an anchor that looks ahead is turned by 180 degrees. "campos0" is
# not turned (the cab look-around's limits are relative to its yaw); its
# child "pos0", where the camera sits, faces ahead instead.
def engine_anchors(front):
    return [
        anchor("campos0", [-0.6, FLOOR + 1.9, front + 1.6], children=[anchor("pos0", [0, 0, 0], 180)]),
        anchor("campos1", [0, FLOOR + 2.2, front - 0.4], 180),     # nose, looking ahead
        anchor("campos2", [0, HEIGHT + 0.9, front + 2.5], 180),    # above the cab, looking ahead
        anchor("campos5", [WIDTH / 2 + 0.9, FLOOR + 2.0, front + 6.0], 180),  # beside the cab, ahead
        anchor("campos7", [0.8, FLOOR + 2.4, front - 14.0], 0),    # ahead of the train, facing it
        anchor("camposOnBoard", [0, HEIGHT + 0.3, front + 3.0], 180),  # the inset's onboard view
    ]


def coach_anchors():
    half = CAR_LENGTH / 2
    return [
        anchor("campos3", [0, FLOOR + 2.2, half + 0.6], 0),          # tail, looking back
        anchor("campos8", [WIDTH / 2 + 0.35, FLOOR + 1.7, -4.6], 180),  # the footboard, along the side
        anchor("campos9", [0, FLOOR + 1.6, half - 2.0], 180),         # the aisle, looking ahead
        anchor("campos10", [0.95, FLOOR + 1.2, 1.0]),                 # a seat; the camera turns ahead
        anchor("campos11", [-0.2, FLOOR + 1.6, -half + 3.0]),         # by the door; the camera turns ahead
    ]


def night_lights(name, lamps):
    """Lamps a run at night switches on (the second child of "Exterior" and
    "Interior")."""
    return obj(name, active=False, children=[
        light("lamp%d" % i, "Point", p, intensity=0.9, range_=r) for i, (p, r) in enumerate(lamps)])


def engine_model(name, lower, upper, band, detailed):
    _model[0] = name
    half = CAR_LENGTH / 2
    front = -half - 0.5
    body = obj("WAP_new", children=shell(lower, upper, band) + door_leaves(band) + [
        box("cab_front", [WIDTH, 2.9, 0.3], [0, FLOOR + 1.45, front - 0.1], "cab"),
        box("cab_window", [WIDTH - 0.8, 0.9, 0.32], [0, FLOOR + 2.3, front - 0.12], "window"),
    ])
    cabin = obj("TrainCabin", children=[
        box("cab_desk", [2.4, 0.9, 0.8], [0, FLOOR + 0.45, front + 1.2], "bogie"),
        box("cab_floor", [WIDTH - 0.4, 0.1, 2.6], [0, FLOOR + 0.05, front + 1.5], "floor"),
    ] if detailed else [])
    beams = [light("Beam1", "Spot", [-0.8, FLOOR + 0.6, front - 0.4], [0, 180, 0], 2.0, 120, 25),
             light("Beam2", "Spot", [0.8, FLOOR + 0.6, front - 0.4], [0, 180, 0], 2.0, 120, 25)]
    children = [
        body,
        cabin,
        light("cabinlight", "Point", [0, HEIGHT - 0.6, front + 1.5], intensity=0.8, range_=4),
        obj("headlight", position=[0, HEIGHT - 0.5, front - 0.3], rotation=[0, 180, 0], components=[
            comp("Light", {"type": "Spot", "color": COLOURS["lamp"], "intensity": 3.0, "range": 200.0,
                           "spotAngle": 20.0})], children=[
            box("lamp", [0.4, 0.4, 0.1], [0, 0, 0], "lamp")]),
        obj("UltralightBeam", children=beams),
        light("outviewlight", "Point", [0, HEIGHT + 0.5, front + 2.0], intensity=0.6, range_=15),
        # Folded along -z; a pitch of +90 stands the arm up.
        obj("pantograph-01", position=[0, HEIGHT, -half + 5], children=[
            box("arm", [0.1, 0.1, 1.0], [0, 0, -0.5], "arm")]),
        # The collector head: a bar across the car, the same at any pitch.
        obj("pantograph-02", position=[0, HEIGHT + 0.1, -half + 4], children=[
            box("head", [1.8, 0.08, 0.25], [0, 0, 0], "arm")]),
    ] + engine_anchors(front)
    return obj(name, components=materials(COLOURS.keys()) + [
        comp("TrainLength", {"length": CAR_LENGTH, "category": 0, "CoachType": "Enginemodel"}),
        comp("panthograph"),
    ], children=children)


def coach_model(name, lower, upper, band, coach_type):
    _model[0] = name
    interior = [box("floor", [WIDTH - 0.3, 0.1, CAR_LENGTH - 1], [0, FLOOR + 0.05, 0], "floor")]
    for i in range(6):
        z = -CAR_LENGTH / 2 + 2.5 + i * (CAR_LENGTH - 5) / 5
        interior.append(box("seat_left%d" % i, [0.9, 0.5, 1.6], [-1.0, FLOOR + 0.35, z], "seat"))
        interior.append(box("seat_right%d" % i, [0.9, 0.5, 1.6], [1.0, FLOOR + 0.35, z], "seat"))
    return obj(name, components=materials(COLOURS.keys()) + [
        comp("TrainLength", {"length": CAR_LENGTH, "category": 1, "CoachType": coach_type}),
    ], children=[
        obj("Exterior", children=[
            obj("Body", children=shell(lower, upper, band) + door_leaves(band)),
            night_lights("ExteriorNight", [([WIDTH / 2 + 1.0, FLOOR + 2.2, z], 6.0) for z in (-6.0, 6.0)]),
        ]),
        obj("Interior", children=[
            obj("Cabin", children=interior),
            night_lights("InteriorNight", [([0, HEIGHT - 0.4, z], 8.0) for z in (-6.0, 0.0, 6.0)]),
        ]),
    ] + coach_anchors())


# Every train sound is 3D with a linear roll-off that ends short of 200
# units: an AI train's sound is switched on within 200 units of the camera
# and off beyond 250, and what a switched-off train still holds (its rail
# sounds keep their last volume) is then out of hearing.
TRAIN_SOUND_REACH = 150.0


def audio(id_, clip, loop, play, volume=1.0, max_distance=TRAIN_SOUND_REACH, enabled=True):
    c = comp("AudioSource", {"clip": {"asset": "sounds/train/" + clip}, "loop": loop, "playOnAwake": play,
                             "volume": volume, "spatialBlend": 1.0, "rolloffMode": "Linear",
                             "minDistance": 1.0, "maxDistance": max_distance}, id_=id_)
    if not enabled:
        c["enabled"] = False
    return c


def compartment_sound_manager():
    """The rail-sound object of one compartment point.

    Six rail loops in speed-band order and the bridge and tunnel rumbles, all
    looping from the start at volume 0 (the code only sets volume and pitch).
    The three interaction sources and the track-change source are switched on
    (enabled) by the train sound controller on the last compartment; they do
    not play on being switched on and nothing drives them, so they stay
    silent: the train's own clatter and squeal are heard from the controller.
    """
    rails = [audio("rail%d" % b, "rail_%d.wav" % b, True, True, 0.0) for b in range(6)]
    rumbles = [audio("rumble_bridge", "rumble_bridge.wav", True, True, 0.0),
               audio("rumble_tunnel", "rumble_tunnel.wav", True, True, 0.0)]
    interaction = [audio("interaction%d" % v, "clatter_%d.wav" % v, False, False, 0.0, enabled=False)
                   for v in range(3)]
    change = audio("trackchange", "track_change.wav", True, False, 0.0, enabled=False)
    return obj("CompartmentSoundManager", components=rails + rumbles + interaction + [change, comp(
        "CompartmentSoundManager", {
            "TrackSounds": [{"ref": "rail%d" % b} for b in range(6)],
            "special_Sound": [{"ref": "rumble_bridge"}, {"ref": "rumble_tunnel"}],
            "TrackInteractionCompSound": [{"ref": "interaction%d" % v} for v in range(3)],
            "trackChange_CompartmentSound": {"ref": "trackchange"}})])


def template(root):
    return {"format": "velkira-template", "version": 1, "objects": [root]}


def write(path, root):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(template(root), f, indent=1)
        f.write("\n")


def main():
    walker = {"Clamping": "Clamp", "SetOrientation": True, "FastInterpolation": True}
    write("Engine and Compartments/EnginePoint", obj("EnginePoint", components=[
        comp("TrackItem", {"trackItemType": "Train"}),
        comp("SplineWalkerDistance", walker),
        comp("TrainController", {"trainType": "passenger", "isLog": False}),
    ]))
    write("Engine and Compartments/CompartmentPoint", obj("CompartmentPoint", components=[
        comp("TrackItem", {"trackItemType": "Compartment"}),
        comp("SplineWalkerDistance", walker),
        comp("CompartmentController"),
    ]))
    write("TrainManager", obj("TrainManager", components=[
        comp("TrainManager", {"isEngineonly": False, "doubleEngineOnly": False})]))
    write("trainsoundmanager", obj("trainsoundmanager", components=[
        audio("brake", "brake_loop.wav", True, True, 0.0),
        audio("squeal", "track_change.wav", True, True, 0.0),
        audio("clatter0", "clatter_0.wav", False, False, 0.0),
        audio("clatter1", "clatter_1.wav", False, False, 0.0),
        audio("clatter2", "clatter_2.wav", False, False, 0.0),
        comp("TrainSoundManager", {"isMute": False, "brake_sound": {"ref": "brake"},
                                   "trackChange_Sound": {"ref": "squeal"},
                                   "trackinteraction_EngineSound": [{"ref": "clatter0"}, {"ref": "clatter1"},
                                                                    {"ref": "clatter2"}]}),
    ]))

    write("Coaches/MumbaiEMU_Coach", coach_model("MumbaiEMU_Coach", "maroon", "cream", "maroon", "ICF"))
    write("Coaches/MumbaiEMU_Coach_AI", coach_model("MumbaiEMU_Coach_AI", "silver", "silver", "purple", "LHB"))

    coaches = 8
    write("Engines/MumbaiEMU", obj("MumbaiEMU", children=[
        engine_model("EngineModel", "maroon", "cream", "maroon", True),
        engine_model("EngineModel_AI", "silver", "silver", "purple", False),
        # A suburban EMU's tractive effort: about 3 km/h per second from rest
        # (0.8 m/s^2), falling with speed, so that against the drag of 2% of
        # the speed per second full power settles near 96 km/h, above the
        # line speed of 80.
        obj("EnginePower", components=[comp("EnginePowerCalculation", {
            "top_speed": 110, "max_power": 400,
            "power_curve": [[0, 0.75], [0.5, 0.6], [0.8, 0.5], [1.0, 0.45], [1.3, 0.2]]})], children=[
            obj("EngineSoundObject", components=[
                audio("engine_loop", "engine_loop.wav", True, True, 0.1),
                audio("horn", "horn.wav", False, False, 1.0, 100.0),
                comp("EngineSoundInfo", {"engineClip": {"ref": "engine_loop"}, "hornClip": {"ref": "horn"},
                                         "min_pitch": 0.9, "min_volume": 0.1, "pitch_factor": 1.0,
                                         "volume_factor": 0.1}),
            ])]),
        obj("Coach", components=[comp("CoachData", {
            "percentage": [100], "coachmodel": ["ICF"],
            "TrainOrder": [{"template": "Coaches/MumbaiEMU_Coach"}] * coaches})]),
        obj("Coach_AI", components=[comp("CoachData", {
            "percentage": [100], "coachmodel": ["LHB"],
            "TrainOrder": [{"template": "Coaches/MumbaiEMU_Coach_AI"}] * coaches})]),
    ]))
    # Last, so the ids above stay as they were.
    write("CompartmentSoundManager", compartment_sound_manager())


if __name__ == "__main__":
    main()
