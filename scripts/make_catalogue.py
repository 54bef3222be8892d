#!/usr/bin/env python3
"""Writes the built-in catalogue and the sources of the downloadable bundles.

Built-in templates under assets/templates/:
  GameInfoAssetBundle   the catalogue's own descriptor
  gameinfo              the catalogue root: six children, one descriptor per
                        catalogue info, in AssetBundleType order
  EngineInfo ... ExpressInfo   the six infos; their direct children are the
                        entries (a descriptor and the record of its kind);
                        RouteInfo also holds the station graph ("cities")
  Chapters/Mumbai, Sounds/MumbaiEMU   built-in entry content
Bundle sources under assets/bundles/<asset_name>/<asset_name>.json: the
template of each downloadable entry (the Chennai route's is made by the
bundle tool from its route scene). Thumbnails under assets/thumbnails/.

Each downloadable entry's exact bundle size and SHA-256 come from
assets/bundles/sums.json, which `velkira-bundle build` writes; after changing
a bundle's content run
    build/.../velkira-bundle build assets build/bundles --sums assets/bundles/sums.json
    python3 scripts/make_catalogue.py
Run from anywhere; paths are taken from this file's place.
"""
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "assets")
TEMPLATES = os.path.join(ASSETS, "templates")
sys.path.insert(0, HERE)
import make_station_graph  # noqa: E402
import make_train_templates as trains  # noqa: E402

# Catalogue infos in AssetBundleType order, with the ids of their descriptors.
INFOS = ["EngineInfo", "CoachInfo", "CareerInfo", "SoundInfo", "RouteInfo", "ExpressInfo"]
KINDS = ["engine", "coach", "chapter", "sound", "route", "express"]
ROOT_DESCRIPTOR_ID = 100
INFO_IDS = [101, 102, 103, 104, 105, 106]

trains.COLOURS.update({
    "teal": [0.05, 0.45, 0.50, 1], "sand": [0.90, 0.80, 0.55, 1], "orange": [0.90, 0.45, 0.10, 1],
    "white": [0.94, 0.94, 0.92, 1], "blue": [0.10, 0.30, 0.65, 1],
})


def sums():
    path = os.path.join(ASSETS, "bundles", "sums.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


SUMS = sums()


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=False)
        f.write("\n")


def template(root):
    return {"format": "velkira-template", "version": 1, "objects": [root]}


def descriptor(id_, kind, name, built_in, local_link, thumbnail=None, description=""):
    fields = {"downloadState": "built_in" if built_in else "not_downloaded", "assetType": kind, "id": id_,
              "version": 1, "supported_bundle_version": 1, "local_link": local_link, "asset_name": name,
              "description": description}
    if thumbnail:
        fields["isThumbnail"] = True
        fields["ThumbnailImage"] = {"asset": "thumbnails/" + thumbnail + ".png"}
    if not built_in:
        fields["local_link"] = local_link
        fields["server_link"] = local_link + name + ".assetBundles"
        s = SUMS.get(name, {"bytes": 0, "sha256": ""})
        fields["bundle_bytes"] = s["bytes"]
        fields["bundle_sha256"] = s["sha256"]
        fields["file_size"] = round(s["bytes"] / (1024.0 * 1024.0), 2)
    return {"type": "AssetBundleClass", "fields": fields}


def entry(key, title, desc, record_type, record, info_ref_list):
    oid = "e_" + key
    info_ref_list.append({"ref": oid})
    return {"id": oid, "name": title, "components": [desc, {"type": record_type, "fields": record}]}


# ---- thumbnails: our own small pictures, a coloured card with a band

def png(path, w, h, top, band, bottom):
    rows = []
    for y in range(h):
        colour = top if y < h * 0.45 else band if y < h * 0.6 else bottom
        rows.append(b"\x00" + bytes(colour) * w)
    raw = b"".join(rows)

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xffffffff)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


THUMBS = {
    "engine_mumbai_emu": ((128, 20, 31), (237, 219, 173), (128, 20, 31)),
    "engine_chennai_emu": ((13, 115, 128), (230, 204, 140), (13, 115, 128)),
    "engine_mumbai_ac_emu": ((240, 240, 235), (26, 77, 166), (240, 240, 235)),
    "coach_mumbai_emu": ((237, 219, 173), (128, 20, 31), (237, 219, 173)),
    "coach_chennai_emu": ((230, 204, 140), (13, 115, 128), (230, 204, 140)),
    "coach_mumbai_ac": ((26, 77, 166), (240, 240, 235), (26, 77, 166)),
    "chapter_mumbai": ((250, 190, 60), (200, 60, 40), (60, 60, 70)),
    "chapter_chennai": ((250, 210, 90), (20, 130, 90), (60, 60, 70)),
    "chapter_mumbai_monsoon": ((90, 110, 140), (40, 60, 90), (60, 60, 70)),
    "sound_mumbai_emu": ((60, 60, 70), (128, 20, 31), (60, 60, 70)),
    "sound_chennai_emu": ((60, 60, 70), (13, 115, 128), (60, 60, 70)),
    "route_mumbai": ((120, 170, 220), (128, 20, 31), (90, 140, 70)),
    "route_chennai": ((120, 180, 230), (13, 115, 128), (200, 170, 110)),
}


# ---- entry content

def engine_template(name, lower, upper, band, coach_lower, coach_upper, coach_band, top_speed):
    coaches = 8
    model = trains.coach_model(name + "_CoachModel", coach_lower, coach_upper, coach_band, "ICF")
    model["id"] = name + "_coachmodel"
    model_ai = trains.coach_model(name + "_CoachModel_AI", "silver", "silver", band, "LHB")
    model_ai["id"] = name + "_coachmodel_ai"
    return template(trains.obj(name, children=[
        trains.engine_model("EngineModel", lower, upper, band, True),
        trains.engine_model("EngineModel_AI", "silver", "silver", band, False),
        trains.obj("EnginePower", components=[trains.comp("EnginePowerCalculation", {
            "top_speed": top_speed, "max_power": 400,
            "power_curve": [[0, 0.75], [0.5, 0.6], [0.8, 0.5], [1.0, 0.45], [1.3, 0.2]]})], children=[
            trains.obj("EngineSoundObject", components=[
                trains.audio("engine_loop", "engine_loop.wav", True, True, 0.1),
                trains.audio("horn", "horn.wav", False, False, 1.0, 100.0),
                trains.comp("EngineSoundInfo", {"engineClip": {"ref": "engine_loop"}, "hornClip": {"ref": "horn"},
                                                "min_pitch": 0.9, "min_volume": 0.1, "pitch_factor": 1.0,
                                                "volume_factor": 0.1}),
            ])]),
        # The compositions' cars are the models below, carried by the engine's
        # own bundle, so the engine needs nothing outside it.
        trains.obj("Coach", components=[trains.comp("CoachData", {
            "percentage": [100], "coachmodel": ["ICF"], "TrainOrder": [{"ref": model["id"]}] * coaches})]),
        trains.obj("Coach_AI", components=[trains.comp("CoachData", {
            "percentage": [100], "coachmodel": ["LHB"], "TrainOrder": [{"ref": model_ai["id"]}] * coaches})]),
        model, model_ai,
    ]))


def coach_template(name, lower, upper, band):
    return template(trains.coach_model(name, lower, upper, band, "ICF"))


def chapter_template(name, experiences):
    levels = []
    children = []
    for i, e in enumerate(experiences):
        oid = "x%d" % i
        levels.append({"ref": oid})
        children.append({"id": oid, "name": e})
    return template({"id": "chapter", "name": name, "components": [
        {"type": "ChapterData", "fields": {"levels": levels}}], "children": children})


def sound_template(name):
    return template(trains.obj(name, components=[
        trains.audio(name + "_engine", "engine_loop.wav", True, False, 0.1),
        trains.audio(name + "_horn", "horn.wav", False, False, 1.0, 100.0),
    ]))


def main():
    for name, colours in THUMBS.items():
        png(os.path.join(ASSETS, "thumbnails", name + ".png"), 96, 64, *colours)

    write_json(os.path.join(TEMPLATES, "GameInfoAssetBundle.json"), template({
        "id": "d", "name": "GameInfoAssetBundle",
        "components": [descriptor(ROOT_DESCRIPTOR_ID, "none", "gameinfo", True, "gameinfo",
                                  description="the catalogue")]}))
    write_json(os.path.join(TEMPLATES, "gameinfo.json"), template({
        "id": "root", "name": "gameinfo", "children": [
            {"id": "i%d" % i, "name": INFOS[i],
             "components": [descriptor(INFO_IDS[i], KINDS[i], INFOS[i], True, INFOS[i])]}
            for i in range(6)]}))

    # Engines: index = Route value (0 Mumbai, 1 Chennai); engine id = route + 1.
    refs = []
    engines = [
        entry("mumbai_emu", "Mumbai EMU", descriptor(1, "engine", "MumbaiEMU", True, "Engines/MumbaiEMU",
                                                      "engine_mumbai_emu"),
              "EngineClass", {"jobType": "Passenger", "motiveType": "A", "nameValue": "Mumbai EMU",
                              "speedValue": "100 km/h", "powerValue": "4000 hp", "serviceValue": "Suburban",
                              "operatorValue": "Central Railway", "jobValue": "Passenger", "maxspeed": 100,
                              "description": "The twelve-car local of the Mumbai suburban lines."}, refs),
        entry("chennai_emu", "Chennai EMU", descriptor(2, "engine", "ChennaiEMU", False, "engines/",
                                                        "engine_chennai_emu"),
              "EngineClass", {"jobType": "Passenger", "motiveType": "A", "nameValue": "Chennai EMU",
                              "speedValue": "90 km/h", "powerValue": "3800 hp", "serviceValue": "Suburban",
                              "operatorValue": "Southern Railway", "jobValue": "Passenger", "maxspeed": 90,
                              "description": "The suburban EMU of the Chennai Beach - Tambaram line."}, refs),
        entry("mumbai_ac_emu", "Mumbai AC EMU", descriptor(3, "engine", "MumbaiACEMU", False, "engines/",
                                                            "engine_mumbai_ac_emu"),
              "EngineClass", {"jobType": "Passenger", "motiveType": "A", "nameValue": "Mumbai AC EMU",
                              "speedValue": "110 km/h", "powerValue": "4500 hp", "serviceValue": "Suburban",
                              "operatorValue": "Western Railway", "jobValue": "Passenger", "maxspeed": 110,
                              "description": "The air-conditioned local with sliding doors."}, refs),
    ]
    write_json(os.path.join(TEMPLATES, "EngineInfo.json"), template({
        "id": "info", "name": "EngineInfo", "components": [{"type": "EngineInfo", "fields": {"engineClass": refs}}],
        "children": engines}))

    refs = []
    coaches = [
        entry("mumbai_coach", "Mumbai EMU Coach",
              descriptor(11, "coach", "MumbaiEMU_Coach", True, "Coaches/MumbaiEMU_Coach", "coach_mumbai_emu"),
              "CoachClass", {"coachType": "Passenger", "nameValue": "Mumbai EMU Coach",
                             "description": "Second class with a first-class section."}, refs),
        entry("chennai_coach", "Chennai EMU Coach",
              descriptor(12, "coach", "ChennaiEMU_Coach", False, "coaches/", "coach_chennai_emu"),
              "CoachClass", {"coachType": "Passenger", "nameValue": "Chennai EMU Coach",
                             "description": "The Chennai suburban coach."}, refs),
        entry("mumbai_ac_coach", "Mumbai AC Coach",
              descriptor(13, "coach", "MumbaiAC_Coach", False, "coaches/", "coach_mumbai_ac"),
              "CoachClass", {"coachType": "Passenger", "nameValue": "Mumbai AC Coach",
                             "description": "Air-conditioned, with automatic doors."}, refs),
    ]
    write_json(os.path.join(TEMPLATES, "CoachInfo.json"), template({
        "id": "info", "name": "CoachInfo", "components": [{"type": "CoachInfo", "fields": {"coachClass": refs}}],
        "children": coaches}))

    # Chapters: index = chapter (city) index: 0 Mumbai, 1 Chennai (the career pack).
    refs = []
    chapters = [
        entry("ch_mumbai", "Mumbai", descriptor(21, "chapter", "Mumbai", True, "Chapters/Mumbai", "chapter_mumbai"),
              "ChapterClass", {"chapter_name": "Mumbai", "description": "Career on the Mumbai suburban line.",
                               "chapterLocked": False}, refs),
        entry("ch_chennai", "Chennai", descriptor(22, "chapter", "ChennaiChapter", False, "chapters/",
                                                  "chapter_chennai"),
              "ChapterClass", {"chapter_name": "Chennai", "description": "Career on the Chennai suburban line.",
                               "chapterLocked": False}, refs),
        entry("ch_monsoon", "Mumbai Monsoon", descriptor(23, "chapter", "MumbaiMonsoonChapter", False, "chapters/",
                                                         "chapter_mumbai_monsoon"),
              "ChapterClass", {"chapter_name": "Mumbai Monsoon", "description": "Rain, floods and late locals.",
                               "chapterLocked": True, "dependencies": [21]}, refs),
    ]
    write_json(os.path.join(TEMPLATES, "CareerInfo.json"), template({
        "id": "info", "name": "CareerInfo", "components": [{"type": "CareerInfo", "fields": {"chapterClass": refs}}],
        "children": chapters}))

    refs = []
    sounds = [
        entry("snd_mumbai", "Mumbai EMU Sounds",
              descriptor(31, "sound", "MumbaiEMU_Sounds", True, "Sounds/MumbaiEMU_Sounds", "sound_mumbai_emu"),
              "SoundClass", {"engineID": 1, "description": "Engine and horn of the Mumbai EMU.",
                             "engineClip": {"asset": "sounds/train/engine_loop.wav"},
                             "hornClip": {"asset": "sounds/train/horn.wav"}}, refs),
        entry("snd_chennai", "Chennai EMU Sounds",
              descriptor(32, "sound", "ChennaiEMU_Sounds", False, "sounds/", "sound_chennai_emu"),
              "SoundClass", {"engineID": 2, "description": "Engine and horn of the Chennai EMU.",
                             "engineClip": {"asset": "sounds/train/engine_loop.wav"},
                             "hornClip": {"asset": "sounds/train/horn.wav"}}, refs),
    ]
    write_json(os.path.join(TEMPLATES, "SoundInfo.json"), template({
        "id": "info", "name": "SoundInfo", "components": [{"type": "SoundInfo", "fields": {"soundClass": refs}}],
        "children": sounds}))

    # Routes: index = Route value. The built-in route's objects are part of
    # its game scene, so it names no template.
    refs = []
    routes = [
        entry("rt_mumbai", "Mumbai", descriptor(41, "route", "Trackset0", True, "", "route_mumbai"),
              "RouteClass", {"name": "Mumbai", "description": "Chhatrapati Shivaji Terminus - Kalyan Junction",
                             "trainColor": [[0.50, 0.06, 0.12, 1], [0.93, 0.86, 0.68, 1]],
                             "routeTrainName": "MUMBAI EMU", "routeColor": [0.50, 0.06, 0.12, 1]}, refs),
        entry("rt_chennai", "Chennai", descriptor(42, "route", "Chennai", False, "routes/", "route_chennai"),
              "RouteClass", {"name": "Chennai", "description": "Tambaram - Chennai Beach",
                             "trainColor": [[0.05, 0.45, 0.50, 1], [0.90, 0.80, 0.55, 1]],
                             "routeTrainName": "CHENNAI EMU", "routeColor": [0.05, 0.45, 0.50, 1]}, refs),
    ]
    nodes, order = make_station_graph.graph()
    write_json(os.path.join(TEMPLATES, "RouteInfo.json"), template({
        "id": "routeinfo", "name": "RouteInfo",
        "components": [{"type": "Routeinfo", "fields": {"cities": [{"ref": "n_" + n} for n in order],
                                                        "routeClass": refs}}],
        "children": routes + [{"name": "cities", "children": nodes}]}))

    refs = []
    express = [
    # The local trains first: the spawning takes entry 0 of the usable
    # records as the Mumbai local and entry 1 as the Chennai local.
        entry("ex_mumbai_local", "Mumbai Local", {"type": "AssetBundleClass", "fields": {
            "downloadState": "built_in", "assetType": "express", "id": 52, "asset_name": "MumbaiLocal"}},
              "ExpressClass", {"name": "Mumbai Local", "engine_id": 1, "coach_id": 11, "num_of_coaches": 8,
                               "type": "oridinary"}, refs),
        entry("ex_chennai_local", "Chennai Local", {"type": "AssetBundleClass", "fields": {
            "downloadState": "built_in", "assetType": "express", "id": 55, "asset_name": "ChennaiLocal"}},
              "ExpressClass", {"name": "Chennai Local", "engine_id": 2, "coach_id": 12, "num_of_coaches": 8,
                               "type": "oridinary"}, refs),
        entry("ex_deccan", "Deccan Queen", {"type": "AssetBundleClass", "fields": {
            "downloadState": "built_in", "assetType": "express", "id": 51, "asset_name": "DeccanQueen"}},
              "ExpressClass", {"name": "Deccan Queen", "engine_id": 1, "coach_id": 11, "num_of_coaches": 8,
                               "type": "important"}, refs),
        entry("ex_mumbai_ac", "AC Local", {"type": "AssetBundleClass", "fields": {
            "downloadState": "built_in", "assetType": "express", "id": 53, "asset_name": "ACLocal"}},
              "ExpressClass", {"name": "AC Local", "engine_id": 3, "coach_id": 13, "num_of_coaches": 8,
                               "type": "oridinary"}, refs),
        entry("ex_chennai_mail", "Chennai Mail", {"type": "AssetBundleClass", "fields": {
            "downloadState": "built_in", "assetType": "express", "id": 54, "asset_name": "ChennaiMail"}},
              "ExpressClass", {"name": "Chennai Mail", "engine_id": 2, "coach_id": 12, "num_of_coaches": 8,
                               "type": "important"}, refs),
    ]
    write_json(os.path.join(TEMPLATES, "ExpressInfo.json"), template({
        "id": "info", "name": "ExpressInfo",
        "components": [{"type": "ExpressInfo", "fields": {"expressClass": refs}}], "children": express}))

    # Built-in entry content.
    write_json(os.path.join(TEMPLATES, "Chapters", "Mumbai.json"),
               chapter_template("Mumbai", ["Early Morning", "Rush Hour", "Ladies Only", "Dabbawala", "Match Day"]))
    write_json(os.path.join(TEMPLATES, "Sounds", "MumbaiEMU_Sounds.json"), sound_template("MumbaiEMU_Sounds"))

    # Sources of the downloadable bundles (the route's comes from its scene).
    bundles = os.path.join(ASSETS, "bundles")
    write_json(os.path.join(bundles, "ChennaiEMU", "ChennaiEMU.json"),
               engine_template("ChennaiEMU", "teal", "sand", "teal", "sand", "sand", "teal", 110))
    write_json(os.path.join(bundles, "MumbaiACEMU", "MumbaiACEMU.json"),
               engine_template("MumbaiACEMU", "white", "white", "blue", "white", "white", "blue", 120))
    write_json(os.path.join(bundles, "ChennaiEMU_Coach", "ChennaiEMU_Coach.json"),
               coach_template("ChennaiEMU_Coach", "sand", "sand", "teal"))
    write_json(os.path.join(bundles, "MumbaiAC_Coach", "MumbaiAC_Coach.json"),
               coach_template("MumbaiAC_Coach", "white", "white", "blue"))
    write_json(os.path.join(bundles, "ChennaiChapter", "ChennaiChapter.json"),
               chapter_template("ChennaiChapter", ["Early Morning", "Rush Hour", "Pongal", "Jallikattu",
                                                   "Chennai Port"]))
    write_json(os.path.join(bundles, "MumbaiMonsoonChapter", "MumbaiMonsoonChapter.json"),
               chapter_template("MumbaiMonsoonChapter", ["Rain", "Last Local", "Visarjan"]))
    write_json(os.path.join(bundles, "ChennaiEMU_Sounds", "ChennaiEMU_Sounds.json"),
               sound_template("ChennaiEMU_Sounds"))


if __name__ == "__main__":
    main()
