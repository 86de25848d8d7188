#!/usr/bin/env python3
"""Writes the fighting mode's resources: fighters, enemy kinds, hand weapons
and their pickup items, the projectile, the game camera, and the small arena
scene "BrawlerArena" that the framework's tests and scenarios fight in.

Units stand with their feet at their position: a capsule 1.8 high, a body
that does not tip over, a child "Hand" where weapon models go. Fighters face
world -x (screen right) at the start. Run from the repository root:
python3 tools/gen_fighting_data.py
"""

import json
import os

RES = "data/resources"
SCENES = "data/scenes"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def attack(damage, duration, reach, size=0.9, height=1.0, sfx="PunchHit", trigger="", moment=0.4, **extra):
    d = {"animTrigger": trigger, "damage": damage, "duration": duration, "comboResetTime": 0.5, "hitSFX": sfx,
         "CollSize": size, "collDistance": reach, "collHeight": height, "hitMoment": moment}
    d.update(extra)
    return d


def health_bar():
    return {"name": "HealthBar", "layer": "UI", "position": [0, 2.1, 0], "components": [{"class": "Image"}]}


def body(mass=70):
    return [{"class": "Rigidbody", "mass": mass, "freezeRotation": True},
            {"class": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
            {"class": "UnitState"}]


FIGHTERS = {
    # name: (health, punch damage, kick damage, walk speed)
    "DefaultFighter": (200, 14, 18, 3.5),
    "Brawler": (220, 16, 20, 3.3),
    "Striker": (180, 18, 22, 3.8),
    "Tank": (300, 13, 17, 3.0),
}


def fighter(name, hp, punch, kick, speed):
    return {"object": {
        "name": name, "tag": "Player", "layer": "Player",
        "components": body() + [
            {"class": "Health", "maxHealth": hp, "currentHealth": hp, "healthBar": "HealthBar"},
            {"class": "PlayerMovement", "walkSpeed": speed},
            {"class": "PlayerCombat", "weaponBone": "Hand", "projectilePrefab": "Fighting/Bullet",
             "PunchCombo": [attack(punch, 0.35, 0.7, trigger="Punch1"), attack(punch, 0.35, 0.7, trigger="Punch2"),
                            attack(punch + 6, 0.5, 0.8, trigger="Punch3", knockDown=True)],
             "KickCombo": [attack(kick, 0.45, 0.9, sfx="KickHit", trigger="Kick1"),
                           attack(kick + 6, 0.55, 0.95, sfx="KickHit", trigger="Kick2", knockDown=True)],
             "JumpKickData": attack(kick + 4, 0.5, 0.8, sfx="KickHit", trigger="JumpKick", knockDown=True),
             "GroundPunchData": attack(punch, 0.4, 0.7, height=0.2, trigger="GroundPunch", isGroundAttack=True),
             "GroundKickData": attack(kick, 0.45, 0.8, height=0.2, sfx="KickHit", trigger="GroundKick",
                                      isGroundAttack=True)},
            {"class": "Animator"}],
        "children": [{"name": "Hand", "position": [0.25, 1.2, 0.35]}, health_bar()]}}


ENEMIES = {
    # name: (health, tactic, damage, attack interval, walk speed, knock down)
    "Thug": (40, "ENGAGE", 8, 1.4, 2.0, False),
    "Brute": (80, "KEEPCLOSEDISTANCE", 14, 2.0, 1.6, True),
    "Knifer": (30, "KEEPMEDIUMDISTANCE", 6, 0.9, 2.6, False),
    "Lookout": (50, "KEEPFARDISTANCE", 10, 1.6, 2.2, False),
}


def enemy(name, hp, tactic, dmg, interval, speed, knock):
    return {"object": {
        "name": name, "tag": "Enemy", "layer": "Enemy", "euler": [0, 90, 0],
        "components": body() + [
            {"class": "Health", "maxHealth": hp, "currentHealth": hp, "healthBar": "HealthBar"},
            {"class": "EnemyAI", "tactic": tactic, "attackInterval": interval, "walkSpeed": speed,
             "attacks": [attack(dmg, 0.6, 0.7, moment=0.5, trigger="Attack1", knockDown=knock)]},
            {"class": "Animator"}],
        "children": [health_bar()]}}


# kind: (hand template root, uses, damage, degenerate, use sound, break sound, reach)
WEAPONS = {
    "Bat": ("BaseballBat_HandWeapon", 3, 30, "DEGENERATEONHIT", "Whoosh", "WeaponBreak", 1.0),
    "Knife": ("KnifeHandWeapon", 4, 22, "DEGENERATEONHIT", "Whoosh", "WeaponBreak", 0.8),
    "Gun": ("GunHandWeapon", 3, 25, "DEGENERATEONUSE", "GunShot", "WeaponBreak", 0.0),
}


def weapon_record(kind):
    hand, uses, dmg, degen, use, brk, reach = WEAPONS[kind]
    sfx = {"Bat": "BatHit", "Knife": "KnifeHit", "Gun": "PunchHit"}[kind]
    return {"weaponName": kind, "playerHandPrefab": "Fighting/Weapons/" + hand, "timesToUse": uses,
            "degenerateType": degen, "useSound": use, "breakSound": brk,
            "damageObject": attack(dmg, 0.45, reach, size=1.0, sfx=sfx, trigger="Weapon" + kind,
                                   knockDown=kind == "Bat")}


def weapon_item(kind, position):
    return {"name": kind + "Pickup", "position": position,
            "components": [{"class": "WeaponPickup", "weapon": weapon_record(kind), "pickupRange": 1.0},
                           {"class": "MeshFilter", "mesh": "Cube"}, {"class": "Renderer"}]}


def write_units():
    for name, (hp, punch, kick, speed) in FIGHTERS.items():
        write(f"{RES}/Fighting/Fighters/{name}.json", fighter(name, hp, punch, kick, speed))
    for name, spec in ENEMIES.items():
        write(f"{RES}/Fighting/Enemies/{name}.json", enemy(name, *spec))
    for kind, (hand, *_rest) in WEAPONS.items():
        children = []
        if kind == "Gun":
            children = [{"name": "Muzzle", "position": [0, 0, 0.45], "components": [{"class": "ProjectileSpawnPos"}]}]
        write(f"{RES}/Fighting/Weapons/{hand}.json",
              {"object": {"name": hand, "components": [{"class": "MeshFilter", "mesh": "Cube"}, {"class": "Renderer"}],
                          "children": children}})
        write(f"{RES}/Fighting/Weapons/{kind}Item.json", {"object": weapon_item(kind, [0, 0, 0])})
    write(f"{RES}/Fighting/Bullet.json", {"object": {
        "name": "Bullet", "components": [
            {"class": "Rigidbody", "mass": 0.05, "useGravity": False},
            {"class": "SphereCollider", "radius": 0.12, "isTrigger": True},
            {"class": "Projectile", "speed": 14, "destroyOnHit": True}]}})
    write(f"{RES}/GameCamera.json", {"object": {
        "name": "GameCamera", "tag": "MainCamera", "components": [
            {"class": "Camera"},
            {"class": "CameraFollow", "heightOffset": -2, "distanceToTarget": 7, "MinLeft": 4, "MaxRight": -60,
             "UseWaveAreaCollider": True, "AreaColliderViewOffset": -3},
            {"class": "SlowMotion"}]}})


def ground(length, x0):
    return {"name": "Ground", "layer": "Ground", "position": [x0 - length / 2, -0.5, 0],
            "components": [{"class": "BoxCollider", "size": [length, 1, 12]}]}


def area(name, x, width=10):
    return {"name": name, "position": [x, 1, 0],
            "components": [{"class": "BoxCollider", "size": [width, 2, 8], "isTrigger": True}]}


def placed(template, name, position, active=True, parent=""):
    """An enemy written out in a scene or a bigger template (which cannot nest
    templates); its own paths are rewritten from the new root."""
    o = json.loads(json.dumps(template["object"]))
    o["name"] = name
    o["position"] = position
    o["active"] = active
    prefix = (parent + "/" if parent else "") + name + "/"
    for c in o["components"]:
        if c["class"] == "Health":
            c["healthBar"] = prefix + "HealthBar"
    return o


def write_test_arena():
    thug = enemy("Thug", *ENEMIES["Thug"])
    objects = [
        {"name": "Arena", "components": [{"class": "ArenaBounds", "minX": -24, "maxX": 4, "minZ": -2.5,
                                          "maxZ": 2.5}],
         "children": [ground(30, 5)]},
        {"name": "Services", "children": [
            {"name": "AudioPlayer", "components": json.load(open(f"{RES}/AudioPlayer.json"))["object"]["components"]},
            {"name": "InputManager", "components": [{"class": "InputManager"}]}]},
        {"name": "PlayerSpawn", "position": [0, 0, 0],
         "components": [{"class": "PlayerSpawn", "defaultPlayerPrefab": "Fighting/Fighters/DefaultFighter"}]},
        {"name": "Waves", "components": [{"class": "EnemyWaves", "activateSlowMotionOnLastHit": False, "waves": [
            {"enemies": ["Waves/Thug1", "Waves/Thug2"], "areaCollider": "Waves/Area1"},
            {"enemies": ["Waves/Thug3", "Waves/Thug4"], "areaCollider": "Waves/Area2"}]}],
         "children": [area("Area1", -4), area("Area2", -14),
                      placed(thug, "Thug1", [-4, 0, 0.5], parent="Waves"),
                      placed(thug, "Thug2", [-5, 0, -0.5], parent="Waves"),
                      placed(thug, "Thug3", [-14, 0, 0.5], False, "Waves"),
                      placed(thug, "Thug4", [-15, 0, -0.5], False, "Waves")]},
    ]
    cam = json.load(open(f"{RES}/GameCamera.json"))["object"]
    cam["name"] = "Main Camera"
    objects.insert(0, cam)
    write(f"{SCENES}/BrawlerArena.json", {"objects": objects})


if __name__ == "__main__":
    write_units()
    write_test_arena()
