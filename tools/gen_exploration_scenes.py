#!/usr/bin/env python3
"""Writes the exploration scenes (boot, world, house interior) and the camera rigs scene into
data/scenes: walls, doors and rooms are laid out from a few numbers, so they stay consistent.

Usage: tools/gen_exploration_scenes.py [SCENE_DIR]   (default: data/scenes)
"""
import json, sys
out = sys.argv[1] if len(sys.argv) > 1 else "data/scenes"

# Signs are thin boards; their billboards keep the broad side to the camera.
SIGN = {"center": [0, 0, 0], "size": [1.2, 0.6, 0.05]}

def obj(name, pos=None, comps=None, children=None, **kw):
    o = {"name": name}
    o.update(kw)
    if pos is not None: o["position"] = pos
    if comps: o["components"] = comps
    if children: o["children"] = children
    return o

def c(cls, **fields):
    d = {"class": cls}
    d.update(fields)
    return d

def box(size, mesh="Cube", mat=None, center=None):
    comps = [c("BoxCollider", size=size, **({"center": center} if center else {})), c("MeshFilter", mesh=mesh)]
    r = c("Renderer", bounds={"center": center or [0, 0, 0], "size": size})
    if mat: r["sharedMaterial"] = mat
    comps.append(r)
    return comps

def player():
    return obj("_First Person Controller", [0, 0.9, 0], [
        c("Rigidbody", mass=70, freezeRotation=True),
        c("CapsuleCollider", radius=0.4, height=1.8),
        c("FirstPersonWalker"),
        c("SmoothMouseLook", axes="MouseX"),
    ], [
        obj("PlayerCamera", [0, 0.7, 0], [c("Camera"), c("SmoothMouseLook", axes="MouseY")], tag="MainCamera"),
    ], tag="Player")

def canvas(extra=None):
    kids = [
        obj("Fade", None, [c("Animator")], layer="UI"),
    ]
    kids += extra or []
    return obj("Canvas", None, None, kids, layer="UI")

def label(name, text):
    return obj(name, None, [c("Text", text=text)], layer="UI")

def door(name, local, euler, level, house_type=None, tag=None, size=None):
    # The leaf drawn flush with the wall; the trigger reaches out in front of it.
    leaf_z = -0.2 if euler[1] == 180 else 0.2
    comps = [c("BoxCollider", isTrigger=True, size=size or [1.6, 2, 1]), c("MeshFilter", mesh="Door"),
             c("Renderer", sharedMaterial="DoorWood", bounds={"center": [0, 0, leaf_z], "size": [1.2, 2, 0.1]})]
    d = c("Door_SceneChange", _animator="Canvas/Fade", level_id=level)
    if house_type: d["HouseType"] = house_type
    comps.append(d)
    kw = {"euler": euler}
    if tag: kw["tag"] = tag
    return obj(name, local, comps, **kw)

def house(name, pos, size, kind, sign):
    w, h, d = size
    return obj(name, pos, None, [
        obj("Walls", [0, h / 2, 0], box(size, "House", "Plaster")),
        obj("Roof", [0, h + 0.5, 0], [c("MeshFilter", mesh="Roof"),
                                      c("Renderer", sharedMaterial="RoofTiles", bounds={"center": [0, 0, 0], "size": [w + 1, 1, d + 1]})]),
        door("Door", [0, 1, -d / 2 - 0.25], [0, 180, 0], 2, kind, tag="House"),
        obj("Sign", [w / 2 - 0.5, 2.2, -d / 2 - 1.5], [c("MeshFilter", mesh="Sign"), c("Renderer", sharedMaterial="Wood", bounds=SIGN),
                                                    c("LookAtCam")]),
    ])

def world():
    temple = obj("Temple", [0, 0, -30], None, [
        obj("PillarLeft", [-4, 2, 3], box([1, 4, 1], "Pillar", "Stone")),
        obj("PillarRight", [4, 2, 3], box([1, 4, 1], "Pillar", "Stone")),
        obj("BackWall", [0, 2.5, -10.5], box([30, 5, 1], "Cube", "Stone")),
        obj("Lever", [0, 1, 4], [
            c("MeshFilter", mesh="Lever"),
            c("Renderer", sharedMaterial="Wood", bounds={"center": [0, -0.2, 0], "size": [0.3, 1.2, 0.3]}),
            c("SphereCollider", isTrigger=True, radius=4),
            c("AudioSource", clip="LeverPull", playOnAwake=False),
            c("Animator"),
            c("LeverLogic", StatueAnimatorToEnable="Temple/Statue", LeverAnimator="Temple/Lever",
              Player="_First Person Controller", PopUp="Temple/LeverHint"),
        ]),
        obj("LeverHint", [0, 2.2, 4], [c("MeshFilter", mesh="Sign"),
                                       c("Renderer", enabled=False, sharedMaterial="Hint", bounds=SIGN),
                                       c("LookAtCam")]),
        obj("Statue", [0, 1.5, -4], [c("Animator")] + box([1.5, 3, 1.5], "Statue", "Stone")),
        obj("SpikeCorridor", [-10, 0, 0], None, [
            obj("Trigger", [0, 1, 0], [c("BoxCollider", isTrigger=True, size=[2, 2, 4]),
                                       c("AudioSource", clip="SpikesDrop", playOnAwake=False),
                                       c("SpikesCeiling", SpikesCeilingAnimator="Temple/SpikeCorridor/CeilingSpikes")]),
            obj("CeilingSpikes", [0, 3.2, 0], [c("Animator"), c("MeshFilter", mesh="Spikes"),
                                               c("Renderer", sharedMaterial="Iron")]),
        ]),
        obj("SpikePit", [10, 0.25, 0], [
            c("BoxCollider", isTrigger=True, size=[3, 0.5, 3]),
            c("MeshFilter", mesh="Spikes"), c("Renderer", sharedMaterial="Iron"),
            c("SpikesDeath", FadeRed="Canvas/RedFlash", Spawn="Temple/SpikePit/Respawn"),
        ], [obj("Respawn", [0, 0.65, 5])]),
        obj("Sarcophagus", [-6, 0.5, -8], [c("Animator")] + box([1.2, 1, 2.4], "Sarcophagus", "Stone")),
        obj("SarcophagusTrigger", [-6, 1, -6], [
            c("BoxCollider", isTrigger=True, size=[3, 2, 1.5]),
            c("AudioSource", clip="SarcophagusOpen", playOnAwake=False),
            c("SarcophagusTrigger", Sarcophagus="Temple/Sarcophagus"),
        ]),
    ])
    objs = [
        player(),
        obj("Sun", [0, 30, 0], [c("Light", intensity=1.1)], euler=[50, -30, 0]),
        obj("Ground", [0, -0.5, 0], box([120, 1, 120], "Cube", "Grass")),
        obj("Houses", None, None, [
            house("BigHouse", [-14, 0, 24], [10, 5, 8], "BigHouse", "Big house"),
            house("MedHouse", [0, 0, 24], [8, 4, 8], "MedHouse", "House"),
            house("SmallHouse", [14, 0, 24], [6, 3, 6], "SmallHouse", "Cottage"),
        ]),
        obj("Shed", [26, 0, 10], None, [
            obj("Walls", [0, 1.5, 0], box([4, 3, 4], "Shed", "Wood")),
            door("Door", [0, 1, -2.25], [0, 180, 0], 2, "SmallHouse"),
        ]),
        temple,
        obj("Waterfall", [-30, 4, 0], [c("MeshFilter", mesh="Plane"), c("Renderer", sharedMaterial="Water"),
                                       c("waterfall", WF_speed=0.75)], euler=[-90, 90, 0], scale=[8, 1, 8]),
        obj("Decorations", None, None, [
            obj("Crystal", [-6, 1.5, 8], [c("MeshFilter", mesh="Crystal"), c("Renderer", sharedMaterial="Crystal"),
                                          c("Floating")]),
            obj("Kunai", [6, 1.5, 8], [c("MeshFilter", mesh="Kunai"), c("Renderer", sharedMaterial="Iron"),
                                       c("Floating"), c("KunaiRotation", ySpeed=180, zSpeed=90)]),
            obj("Windmill", [30, 4, 30], [c("MeshFilter", mesh="Windmill"), c("Renderer", sharedMaterial="Wood"),
                                          c("RotationScrpt")]),
        ]),
        obj("Signs", None, None, [
            obj("TempleSign", [2, 2.2, -18], [c("MeshFilter", mesh="Sign"), c("Renderer", sharedMaterial="Wood", bounds=SIGN),
                                              c("LookAtCam")]),
        ]),
        canvas([
            obj("RedFlash", None, [c("Animator")], layer="UI"),
            label("Title", "Exploration"),
            label("Help", "Walk: arrows or WASD   Look: mouse   Jump: space   Lever: E"),
        ]),
    ]
    return {"objects": objs}

def room(name, x, size):
    half = size / 2
    return obj(name, [x, 0, 0], None, [
        obj("Floor", [0, -0.5, 0], box([size, 1, size], "Cube", "Planks")),
        obj("NorthWall", [0, 2, half + 0.5], box([size + 2, 4, 1], "Cube", "Plaster")),
        obj("SouthWall", [0, 2, -half - 0.5], box([size + 2, 4, 1], "Cube", "Plaster")),
        obj("EastWall", [half + 0.5, 2, 0], box([1, 4, size], "Cube", "Plaster")),
        obj("WestWall", [-half - 0.5, 2, 0], box([1, 4, size], "Cube", "Plaster")),
        obj("Ceiling", [0, 4.5, 0], box([size + 2, 1, size + 2], "Cube", "Planks")),
        door("Door", [0, 1, half - 0.25], [0, 0, 0], 1),
    ])

def interior():
    return {"objects": [
        player(),
        obj("Lamp", [0, 3.5, 0], [c("Light", intensity=0.8, range=12)]),
        room("BigRoom", 0, 12),
        room("MedRoom", 40, 8),
        room("SmallRoom", 80, 6),
        canvas([label("Title", "Inside")]),
    ]}

def boot():
    return {"objects": [
        obj("__GameManager", None, [
            c("AudioSource", clip="ExplorationMusic", loop=True, playOnAwake=True, volume=0.7),
            c("GameManager", LastDoor=[0, 0.9, 0], PlayerRotation=[0, 0, 0, 1],
              BigHouseSpawn="__GameManager/BigHouseSpawn", MedHouseSpawn="__GameManager/MedHouseSpawn",
              SmallHouseSpawn="__GameManager/SmallHouseSpawn", HouseTypeTarget="BigHouse",
              TempleSpawn="__GameManager/TempleSpawn", PyramidSpawn="__GameManager/PyramidSpawn",
              TempleMusic="TempleMusic", MainMusic="ExplorationMusic"),
        ], [
            obj("BigHouseSpawn", [0, 0.9, 0]),
            obj("MedHouseSpawn", [40, 0.9, 0]),
            obj("SmallHouseSpawn", [80, 0.9, 0]),
            obj("TempleSpawn", [0, 0.9, -20]),
            obj("PyramidSpawn", [40, 0.9, -40]),
        ]),
        obj("Canvas", None, None, [label("Loading", "Loading")], layer="UI"),
    ]}

def rigs():
    return {"objects": [
        obj("Main Camera", [0, 2, -25], [c("Camera"), c("CamerController", speed=4, clampLeft=-6, clampRight=6)],
            tag="MainCamera"),
        obj("Sun", [0, 20, -20], [c("Light", intensity=1.1)], euler=[50, -30, 0]),
        obj("Floor", [0, -7, -6], [c("MeshFilter", mesh="Cube"),
                                   c("Renderer", sharedMaterial="Grass", bounds={"center": [0, 0, 0], "size": [40, 0.5, 30]})]),
        # Posts where the sliding camera stops, so the slide shows against them.
        obj("LeftPost", [-6, -4, 2], [c("MeshFilter", mesh="Pillar"),
                                      c("Renderer", sharedMaterial="Wood", bounds={"center": [0, 0, 0], "size": [0.4, 6, 0.4]})]),
        obj("RightPost", [6, -4, 2], [c("MeshFilter", mesh="Pillar"),
                                      c("Renderer", sharedMaterial="Wood", bounds={"center": [0, 0, 0], "size": [0.4, 6, 0.4]})]),
        obj("Target", [0, 0, -4], [c("MeshFilter", mesh="Cube"), c("Renderer", sharedMaterial="Crystal")]),
        obj("OrbitCamera", [6, 0, -10], [c("Camera", depth=1), c("MeshFilter", mesh="Cube"),
                                         c("Renderer", sharedMaterial="Iron"),
                                         c("CameraLookAt", target="Target", radius=6, vel=1)]),
        obj("Canvas", None, None, [
            label("Title", "Camera rigs"),
            label("Help", "Left/right arrows slide the camera; space logs where it started"),
        ], layer="UI"),
    ]}

for name, data in [("ExplorationWorld", world()), ("HouseInterior", interior()), ("ExplorationBoot", boot()),
                   ("CameraRigs", rigs())]:
    with open(f"{out}/{name}.json", "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
