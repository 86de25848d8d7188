#!/usr/bin/env python3
"""Writes the Village scene into data/scenes: a meadow and a far bank with a
river and a bridge between them, a ramp up to a plateau, houses on the
"Occluder" layer, rocks and a fence, and the ambient characters.

Scenarios rely on: x, z in [-10, 10] is flat walkable ground at y = 0 with
nothing above it; the hero tagged "Player"; one hen and three chicks; the
spectators carry their collider and renderer on their own object; the bomb is
a trigger volume only; the main camera carries CameraControl (see-through
layer "Occluder", 16) and MaskEffect.

Usage: tools/gen_village_scene.py [SCENE_DIR]   (default: data/scenes)
"""
import json, math, sys
out = sys.argv[1] if len(sys.argv) > 1 else "data/scenes"

def box(name, pos, size, mat=None, mesh="Cube", src=None, layer=None, euler=None, comps=None, collider=True):
    o = {"name": name, "position": pos}
    if layer is not None: o["layer"] = layer
    if euler: o["euler"] = euler
    c = []
    if collider: c.append({"class": "BoxCollider", "size": size})
    if mat:
        c.append({"class": "MeshFilter", "mesh": mesh})
        c.append({"class": "Renderer", "bounds": {"center": [0, 0, 0], "size": size}, "sharedMaterial": mat})
    if src is not None: c.append(src)
    if comps: c += comps
    o["components"] = c
    return o

walk = {"class": "NavMeshSource"}
block = {"class": "NavMeshSource", "walkable": False}
clips = {"class": "Animation", "clips": [{"name": "idle", "length": 1, "loop": True}, {"name": "walk", "length": 0.8, "loop": True}]}

def body(name, pos, size, mat, comps, tag=None, layer=None):
    o = {"name": name, "position": pos}
    if tag: o["tag"] = tag
    if layer: o["layer"] = layer
    o["components"] = comps + [{"class": "MeshFilter", "mesh": "Cube"},
                               {"class": "Renderer", "bounds": {"center": [0, size[1] / 2, 0], "size": size}, "sharedMaterial": mat}]
    return o

th = math.atan2(2, 10)
n = (-math.sin(th), math.cos(th))
cx = 17 - 0.15 * n[0]
cy = 1 - 0.15 * n[1]
objs = [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 4.6, -9.7],
     "components": [{"class": "Camera"},
                    {"class": "CameraControl", "target": "Hero", "fadeObjects": True, "layersToTransparent": [16]},
                    {"class": "MaskEffect", "UseMaterial": "ScreenMask"}]},
    {"name": "Sun", "euler": [50, -30, 0], "position": [0, 30, 0], "components": [{"class": "Light", "intensity": 1.1}]},
    {"name": "Navigation", "components": [{"class": "NavMeshSettings", "agentRadius": 0.4, "agentClimb": 0.4,
                                           "agentSlope": 30}]},
    {"name": "Terrain", "children": [
        box("Meadow", [0, -0.5, 4], [60, 1, 52], "Grass", "Plane", walk),
        box("FarBank", [0, -0.5, -34], [60, 1, 12], "Grass", "Plane", walk),
        box("Ramp", [round(cx, 4), round(cy, 4), 10], [round(math.hypot(10, 2), 4), 0.3, 6], "Planks", "Cube", walk,
            euler=[0, 0, round(math.degrees(th), 4)]),
        box("Plateau", [26, 1, 10], [8, 2, 12], "Stone", "Cube", walk),
        box("Bridge", [0, 0.1, -25], [3, 0.2, 8.4], "Planks", "Cube", walk),
        box("RailLeft", [-1.65, 0.7, -25], [0.3, 1, 8.4], "Wood", "Cube", block),
        box("RailRight", [1.65, 0.7, -25], [0.3, 1, 8.4], "Wood", "Cube", block),
        box("River", [0, -1.5, -25], [60, 0.2, 6], "Water", "Plane", None, layer="Water", collider=False),
    ]},
    {"name": "Obstacles", "children": [
        box("Rock1", [13, 0.75, -8], [2, 1.5, 2], "Stone", "Rock", block),
        box("Rock2", [-13, 0.75, -14], [2, 1.5, 3], "Stone", "Rock", block),
        box("Fence", [6, 0.5, -16], [10, 1, 0.3], "Wood", "Cube", block),
    ]},
    {"name": "Houses", "children": [
        box("House1", [0, 2.5, 16], [6, 5, 5], "Plaster", "House", block, layer="Occluder"),
        box("House2", [-18, 2.5, 0], [5, 5, 6], "Plaster", "House", block, layer="Occluder"),
        box("House3", [-16, 2.5, 18], [6, 5, 6], "Plaster", "House", block, layer="Occluder"),
    ]},
    body("Hero", [0, 0, 0], [0.8, 1.8, 0.8], "PlayerCar",
         [{"class": "NavAgent", "speed": 4, "acceleration": 12, "angularSpeed": 360, "radius": 0.4},
          {"class": "HeroControl"},
          {"class": "Rigidbody", "isKinematic": True, "useGravity": False},
          {"class": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8}], tag="Player", layer="Player"),
    {"name": "Hat", "position": [0, 1.9, 0], "components": [{"class": "childscript"}, {"class": "MeshFilter", "mesh": "Cube"},
        {"class": "Renderer", "bounds": {"center": [0, 0.1, 0], "size": [0.6, 0.2, 0.6]}, "sharedMaterial": "RoofTiles"}]},
    body("Hen", [14, 0, -2], [0.5, 0.6, 0.7], "Plaster",
         [{"class": "NavAgent", "speed": 3.5, "radius": 0.35, "height": 0.7, "stoppingDistance": 2, "updateRotation": False},
          clips, {"class": "clanmememberai"}], tag="hen"),
]
for i, p in enumerate([[15, 0, -3.5], [15.5, 0, -1], [13, 0, -3.5]]):
    objs.append(body("Chick%d" % (i + 1), p, [0.25, 0.3, 0.3], "Crystal",
                     [{"class": "NavAgent", "speed": 4, "radius": 0.2, "height": 0.4, "stoppingDistance": 1.2,
                       "updateRotation": False}, clips, {"class": "clanmememberai"}]))
for i, p in enumerate([[-13, 0, 4], [-13, 0, 7], [-12, 0, -4]]):
    objs.append(body("Spectator%d" % (i + 1), p, [0.8, 1.8, 0.8], "Wood",
                     [{"class": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.4, "height": 1.8},
                      {"class": "cheringpeople"}]))
for i, p in enumerate([[20, 0, -10], [-20, 0, 24]]):
    objs.append(body("Wanderer%d" % (i + 1), p, [0.8, 1.8, 0.8], "Iron",
                     [{"class": "NavAgent", "speed": 2, "radius": 0.4}, {"class": "randommove"}]))
objs.append({"name": "Bomb", "position": [-20, 0.5, -10],
             "components": [{"class": "BoxCollider", "isTrigger": True, "size": [2, 1, 2]}, {"class": "bomb"}]})

def dump(o, ind):
    if "children" in o:
        head = {k: v for k, v in o.items() if k != "children"}
        s = json.dumps(head)[:-1] + ', "children": [\n'
        s += ",\n".join(" " * (ind + 2) + dump(c, ind + 2) for c in o["children"])
        return s + "\n" + " " * ind + "]}"
    return json.dumps(o)


with open(out + "/Village.json", "w") as f:
    f.write('{"objects": [\n' + ",\n".join("  " + dump(o, 2) for o in objs) + "\n]}\n")
