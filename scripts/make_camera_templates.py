#!/usr/bin/env python3
"""Writes the cameras' templates under assets/templates/.

"Assets/Main Camera": the run's main camera (tagged MainCamera) with the
listener and the four behaviours the camera rig switches per view, all four
off until a view turns one on: the follow and look-at behaviours, the orbit
(MouseOrbit) and the cab look-around (CamRotate).
"People/Sound": the passenger voices inside car 2, three looping sources
that the rig turns up in the passenger views; silent until then.

Run from the repository root after changing it (the test
camera_templates_match compares the committed files with what this writes):
    python3 scripts/make_camera_templates.py [--check]
"""
import json
import os
import sys

INSET_LAYER = 9
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates")


def comp(type_, fields=None, enabled=True, id_=None):
    c = {"type": type_}
    if id_:
        c["id"] = id_
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def template(root):
    return {"format": "velkira-template", "version": 1, "objects": [root]}


def main_camera():
    return template({"id": "cam", "name": "Main Camera", "tag": "MainCamera", "components": [
        # Everything but the waiting-train inset's own pieces (layer 9).
        comp("Camera", {"fieldOfView": 60, "nearClipPlane": 0.07, "farClipPlane": 200, "depth": 0,
                        "clearFlags": "Skybox", "cullingMask": [n for n in range(32) if n != INSET_LAYER]}),
        comp("AudioListener"),
        comp("SmoothFollow", {"distance": 40, "height": 15, "heightDamping": 2, "rotationDamping": 3},
             enabled=False),
        comp("SmoothLookAt", {"damping": 6, "smooth": True}, enabled=False),
        comp("MouseOrbit", {"Distance": 10, "xSpeed": 10, "ySpeed": 40, "yMinLimit": 0, "yMaxLimit": 80,
                            "xMinLimit": -30, "xMaxLimit": 30}, enabled=False),
        comp("CamRotate", {"xSpeed": 80, "ySpeed": 40}, enabled=False),
    ]})


def people_sound():
    voices = [comp("AudioSource", {"clip": {"asset": "sounds/people/voice_%d.wav" % i}, "loop": True,
                                   "playOnAwake": True, "volume": 0, "spatialBlend": 1.0,
                                   "rolloffMode": "Linear", "minDistance": 2.0, "maxDistance": 25.0})
              for i in range(3)]
    return template({"id": "voices", "name": "Sound", "components": voices})


def dump(data):
    return json.dumps(data, indent=1, sort_keys=True) + "\n"


def main():
    check = "--check" in sys.argv[1:]
    files = {os.path.join("Assets", "Main Camera.json"): main_camera,
             os.path.join("People", "Sound.json"): people_sound}
    bad = []
    for rel, make in files.items():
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
        print("templates differ from scripts/make_camera_templates.py: " + ", ".join(bad))
        return 1
    print(("%d templates match" if check else "wrote %d templates") % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
