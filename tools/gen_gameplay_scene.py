#!/usr/bin/env python3
"""Writes data/scenes/GamePlay.json: the driving run with its fourteen levels.

Each level is a road of straight boxes joined at bends, laid over a ground
plane tagged "groundPlane" that ends the run when the car falls onto it.
Lengths are set from the level's countdown so that a competent driver
finishes in time; obstacles stand at the road's edges, traffic keeps to the
side lanes, and the centre line stays clear. Level 0 is a short road with two
gentle bends. Run from the repository root: python3 tools/gen_gameplay_scene.py
"""

import json
import math
import os
import random

ROAD_WIDTH = 16.0
ROAD_THICKNESS = 1.0
GROUND_DROP = 5.0  # ground plane top, below the road surface
RUNOUT = 120.0  # road past the finish: the run goes on for three seconds there
LEVEL_SPACING = 4000.0
COUNTDOWN = [90, 200, 240, 250, 250, 280, 280, 300, 300, 350, 300, 310, 220, 230]
CAVE_LEVELS = {3, 6, 9, 12}
VEHICLE_COUNT = 7


def r3(v):
    return [round(float(x), 3) for x in v]


def obj(name, components=None, children=None, **kw):
    o = {"name": name}
    o.update(kw)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"class": "BoxCollider", "size": r3(size)}
    if any(center):
        c["center"] = r3(center)
    if trigger:
        c["isTrigger"] = True
    return c


def mesh(name, material):
    return [{"class": "MeshFilter", "mesh": name}, {"class": "Renderer", "sharedMaterial": material}]


def ui(name, components=None, children=None, **kw):
    return obj(name, components, children, layer="UI", **kw)


def label(name, text, size=24):
    return ui(name, [{"class": "Text", "text": text, "fontSize": size}])


def dialog(name, children):
    # A modal dialog: its full-screen backdrop takes the taps meant for what lies under it.
    return ui(name, [{"class": "Image", "blocksTaps": True}], children)


def button(name, binding, text):
    return ui(name, [{"class": "Image"}, {"class": "Button", "bindings": [binding]}], [label("Label", text)])


# --- level layout -----------------------------------------------------------


def level_path(k):
    """Straight pieces as (length, bend after in degrees; + is right)."""
    if k == 0:
        return [(200, 20), (180, -20), (160, 0)]
    rnd = random.Random(1000 + k)
    total = COUNTDOWN[k] * 5.0
    pieces, done = [], 0.0
    while done < total:
        length = rnd.uniform(130, 240)
        bend = rnd.choice([-1, 1]) * rnd.uniform(15, 40)
        pieces.append([length, bend])
        done += length
    pieces[-1][1] = 0
    return [tuple(p) for p in pieces]


def walk(origin, pieces):
    """Start point, heading and length of each piece."""
    x, z, heading = origin[0], origin[2], 0.0
    out = []
    for length, bend in pieces:
        out.append(((x, z), heading, length))
        h = math.radians(heading)
        x += math.sin(h) * length
        z += math.cos(h) * length
        heading += bend
    return out, (x, z), heading


def along(start, heading, distance, lateral, y):
    h = math.radians(heading)
    fx, fz = math.sin(h), math.cos(h)
    rx, rz = math.cos(h), -math.sin(h)
    return [start[0] + fx * distance + rx * lateral, y, start[1] + fz * distance + rz * lateral]


def build_level(k):
    origin = (k * LEVEL_SPACING, 0.0, 0.0)
    pieces, end, end_heading = walk(origin, level_path(k))
    rnd = random.Random(2000 + k)
    name = "Level%d" % k

    # The last piece runs on past the finish line.
    last = pieces[-1]
    road_pieces = pieces[:-1] + [(last[0], last[1], last[2] + RUNOUT)]
    runout_end = along(end, end_heading, RUNOUT, 0, 0)
    road = []
    for i, (start, heading, length) in enumerate(road_pieces):
        # Each piece runs half a road width past both ends to fill the bends.
        mid = along(start, heading, length / 2, 0, -ROAD_THICKNESS / 2)
        road.append(obj("Road%d" % i, [box_collider((ROAD_WIDTH, ROAD_THICKNESS, length + ROAD_WIDTH))] +
                        mesh("Cube", "Road"), position=r3(mid), euler=[0, round(heading, 3), 0],
                        tag="Road", layer="Ground"))

    xs = [p[0][0] for p in pieces] + [runout_end[0]]
    zs = [p[0][1] for p in pieces] + [runout_end[2]]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    sx, sz = max(xs) - min(xs) + 400, max(zs) - min(zs) + 400
    ground = obj("Ground", [box_collider((sx, 1, sz))] + mesh("Plane", "Ground"),
                 position=r3((cx, -GROUND_DROP - 0.5, cz)), tag="groundPlane", layer="Ground")

    obstacles = []
    count = 4 if k == 0 else 6 + k
    for i in range(count):
        p = rnd.randrange(len(pieces))
        start, heading, length = pieces[p]
        d = rnd.uniform(40, max(41, length - 30))
        side = 1 if i % 2 == 0 else -1
        lateral = side * (ROAD_WIDTH / 2 - 1.2)
        kind = rnd.choice(["Rock", "Dog"])
        obstacles.append(obj("%s%d" % (kind, i), [box_collider((1.4, 1.2, 1.4), (0, 0.6, 0))] + mesh(kind, "Obstacle"),
                             position=r3(along(start, heading, d, lateral, 0)), euler=[0, round(heading, 3), 0],
                             tag="Obstacle", layer="Obstacle"))

    traffic, waypoints = [], []
    for t in range(min(4, 1 + k // 3)):
        lane = 4.5 if t % 2 == 0 else -4.5
        wps = []
        for i, (start, heading, length) in enumerate(pieces):
            points = [along(start, heading, 0, lane, 0)] if i == 0 else []
            points.append(along(start, heading, length / 2, lane, 0))
            if i + 1 < len(pieces):
                # The lane's corner at the bend: on the bisector, as far
                # out as the lane is from the centre on both pieces.
                half = math.radians(pieces[i + 1][1] - heading) / 2
                joint = along(start, heading, length, 0, 0)
                h = math.radians(heading) + half
                off = lane / math.cos(half)
                points.append([joint[0] + math.cos(h) * off, 0, joint[2] - math.sin(h) * off])
            else:
                points.append(along(start, heading, length, lane, 0))
            for p in points:
                wps.append(obj("Car%dPoint%d" % (t, len(wps)), position=r3(p)))
        waypoints.append(obj("Car%dRoute" % t, children=wps))
        refs = ["Levels/%s/Traffic/Car%dRoute/%s" % (name, t, w["name"]) for w in wps]
        first = wps[min(2 * t, len(wps) - 1)]
        traffic.append(obj("TrafficCar%d" % t, [
            {"class": "Rigidbody", "mass": 1000, "isKinematic": True, "useGravity": False},
            box_collider((1.8, 1.2, 4.0), (0, 0.7, 0)),
            {"class": "TrafficCar", "waypoints": refs, "speed": 7 + t, "next": min(2 * t, len(wps) - 1)},
        ] + mesh("Car", "TrafficCar"), position=first["position"], tag="TrafficCar", layer="Vehicle"))

    checkpoints = []
    for i, (start, heading, length) in enumerate(pieces[1:], 1):
        checkpoints.append(obj("CheckPoint%d" % i, [box_collider((ROAD_WIDTH, 4, 2), trigger=True)] +
                               mesh("Cube", "ParkingMarker"), position=r3(along(start, heading, 0, 0, 2)),
                               euler=[0, round(heading, 3), 0], tag="CheckPoint"))

    finish_at = along(end, end_heading, -6, 0, 2)
    finish = obj("FinishingPoint", [box_collider((ROAD_WIDTH, 4, 4), trigger=True)],
                 [obj("ArrivalEffect", [{"class": "ParticleSystem"}], active=False)],
                 position=r3(finish_at), euler=[0, round(end_heading, 3), 0], tag="FinishingPoint")

    markers = []
    for i in range(4):
        lateral = (i - 1.5) * 3.0
        markers.append(obj("Marker%d" % i, mesh("Plane", "ParkingMarker"),
                           position=r3(along(end, end_heading, 40, lateral, 0.02)), scale=[2, 1, 4]))
    parking = obj("Parking", [{"class": "LevelParkings",
                               "Points": ["Levels/%s/Parking/Marker%d" % (name, i) for i in range(4)]}], markers)

    children = [ground, obj("Road", children=road), obj("Obstacles", children=obstacles)]
    if traffic:
        children.append(obj("Traffic", children=waypoints + traffic))
    children += [obj("CheckPoints", children=checkpoints), finish, parking]

    if k in CAVE_LEVELS:
        start, heading, length = pieces[len(pieces) // 2]
        at = along(start, heading, length / 2, 0, 3)
        walls = [obj("WallLeft", mesh("Cube", "CaveRock"), position=[-ROAD_WIDTH / 2 - 0.5, 0, 0], scale=[1, 6, 40]),
                 obj("WallRight", mesh("Cube", "CaveRock"), position=[ROAD_WIDTH / 2 + 0.5, 0, 0], scale=[1, 6, 40]),
                 obj("Roof", mesh("Cube", "CaveRock"), position=[0, 3.5, 0], scale=[ROAD_WIDTH + 2, 1, 40])]
        children.append(obj("Cave", [box_collider((ROAD_WIDTH, 6, 40), trigger=True)], walls, position=r3(at),
                            euler=[0, round(heading, 3), 0], tag="Cave"))

    spawn = obj("Spawn%d" % k, position=r3((origin[0], 1.0, origin[2] + 4)), euler=[0, 0, 0])
    return obj(name, children=children, active=False), spawn


# --- the player's vehicles ----------------------------------------------------


def wheel(x, z, front):
    return {"connectionPoint": [x, 0.3, z], "radius": 0.36, "suspensionRestLength": 0.3,
            "suspensionStiffness": 22, "suspensionDamping": 2.4, "friction": 6.0, "rollInfluence": 0.05,
            "steered": front, "driven": not front}


def vehicle(k):
    return obj("Vehicle%d" % k, [
        {"class": "Rigidbody", "mass": 1200, "drag": 0.05, "angularDrag": 0.5},
        # Low enough that a car falling off the road lands on its body, not
        # on its wheels, while it clears a flat road by a hand's width.
        box_collider((1.8, 0.8, 4.2), (0, 0.25, 0)),
        {"class": "WheeledVehicle", "wheels": [wheel(-0.8, 1.4, True), wheel(0.8, 1.4, True),
                                               wheel(-0.8, -1.3, False), wheel(0.8, -1.3, False)]},
        {"class": "VehicleController", "maxEngineForce": 5200 + 400 * k, "maxSpeed": 22 + k,
         "speedText": "Canvas/Speed"},
        {"class": "PlayerScript", "img": "Canvas/HealthBar/Fill"},
    ] + mesh("Car", "PlayerCar"), active=(k == 0), tag="Untagged", layer="Player")


# --- the scene -----------------------------------------------------------------


def build():
    levels, spawns = zip(*[build_level(k) for k in range(14)])
    canvas = ui("Canvas", children=[
        label("TimeText", "03:00", 36),
        label("TotalEarning", " $ 0"),
        label("Speed", "0 km/h"),
        ui("HealthBar", [{"class": "Image"}], [ui("Fill", [{"class": "Image"}])]),
        button("PauseButton", "GamePlay pauseFunction", "Pause"),
        button("TractorCameraBtn", "GamePlay TractorCamera", "Top View"),
        dict(button("MainCameraBtn", "GamePlay BasicCamera", "Driver View"), active=False),
        button("HornButton", "AudioScript HornSound", "Horn"),
        ui("Controls", children=[
            ui("Gas", [{"class": "Image"}, {"class": "VehicleButton", "kind": "Gas"}], [label("Label", "Gas")]),
            ui("Brake", [{"class": "Image"}, {"class": "VehicleButton", "kind": "Brake"}], [label("Label", "Brake")]),
            ui("Left", [{"class": "Image"}, {"class": "VehicleButton", "kind": "Left"}], [label("Label", "<")]),
            ui("Right", [{"class": "Image"}, {"class": "VehicleButton", "kind": "Right"}], [label("Label", ">")]),
            ui("SteeringWheel", [{"class": "Image"}, {"class": "SteeringWheel"}]),
        ]),
        dict(dialog("PauseMenu", [
            label("Title", "Paused", 36),
            label("Score", " $ 0"),
            button("ResumeButton", "GamePlay resumeFunction", "Resume"),
            button("CloseButton", "GamePlay Resume", "X"),
            button("MoreTimeButton", "GamePlay FuelYesButton", "More Time  $ 50"),
            button("RestartButton", "GamePlay RestartFunction", "Restart"),
            button("MenuButton", "GamePlay MenuMenu", "Menu"),
            button("GiveUpButton", "GamePlay OkButton", "Give Up"),
            # Inside the pause menu so that leaving the pause hides it too;
            # a message, not a modal: Close still resumes the run.
            dict(ui("InsufficientCash", children=[
                label("Message", "Not enough cash for more time"),
                button("OkButton", "GamePlay FuelNoButton", "Out of fuel"),
            ]), active=False),
        ]), active=False),
        dict(dialog("ObjectiveScreen", [
            label("Title", "Objective", 36),
            label("ObjText", ""),
            button("OkButton", "GamePlay Ok", "OK"),
        ]), active=False),
    ])

    gameplay = {
        "class": "GamePlay",
        "pauseMenu": "Canvas/PauseMenu",
        "vehicles": ["Player/Vehicle%d" % k for k in range(VEHICLE_COUNT)],
        "Levels": ["Levels/Level%d" % k for k in range(14)],
        "TimeText": "Canvas/TimeText",
        "Positions": ["SpawnPoints/Spawn%d" % k for k in range(14)],
        "insufficientCash": "Canvas/PauseMenu/InsufficientCash",
        "TotalEarnig": "Canvas/TotalEarning",
        "score": "Canvas/PauseMenu/Score",
        "Controls": "Canvas/Controls",
        "ObjectiveScreen": "Canvas/ObjectiveScreen",
        "TractorCameraBtn": "Canvas/TractorCameraBtn",
        "mainCameraBtn": "Canvas/MainCameraBtn",
        "mainCamera": "Main Camera",
        "objText": "Canvas/ObjectiveScreen/ObjText",
    }
    camera = obj("Main Camera", [
        {"class": "Camera", "farClip": 2000},
        {"class": "AudioSource", "playOnAwake": False},
        {"class": "AudioScript", "BtnClip": "ButtonClick", "hrnClip": "Horn", "gear": "GearShift",
         "SuccessClip": "LevelSuccess", "FailClip": "LevelFail", "audioPlay": "Main Camera"},
        {"class": "FollowCamera"},
        {"class": "WaterDropEffect", "material": "WaterDropLens"},
        gameplay,
    ], tag="MainCamera", position=[0, 4, -6])

    roots = [
        camera,
        obj("Player", children=[vehicle(k) for k in range(VEHICLE_COUNT)], tag="Player"),
        obj("OtherCamera", [{"class": "Camera", "enabled": False, "farClip": 2000},
                            {"class": "FollowCamera", "distance": 1, "height": 40, "damping": 3}],
            tag="OtherCamera", position=[0, 40, -1]),
        obj("EyeCamera", [{"class": "Camera", "cullingMask": 1 << 8, "depth": 1, "farClip": 500},
                          {"class": "FollowCamera", "distance": -10, "height": 6}], position=[0, 6, 10]),
        obj("ObstacleTwins", [{"class": "ObstaclesMainCs"}]),
        obj("Sun", [{"class": "Light"}], euler=[50, -30, 0]),
        obj("SpawnPoints", children=list(spawns)),
        obj("Levels", children=list(levels)),
        canvas,
    ]
    return {"objects": roots}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, "data", "scenes", "GamePlay.json")
    with open(out, "w") as f:
        json.dump(build(), f, indent=1)
        f.write("\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
