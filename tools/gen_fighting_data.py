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
    for name, stats in ENEMIES.items():
        write(f"{RES}/Fighting/Enemies/{name}.json", enemy(name, *stats))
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


# ------------------------------------------------------------ the fighting level

ENEMY_SET_AT = (-3.49, 0, -2.91)  # where the level start places an enemy set
LEVELS = 11  # ten on the picker, plus the one after the last


def local(world):
    return [round(world[0] - ENEMY_SET_AT[0], 3), round(world[1] - ENEMY_SET_AT[1], 3),
            round(world[2] - ENEMY_SET_AT[2], 3)]


def enemy_set(level):
    """Level 0: one wave of two thugs close by, awake on arrival. Later levels:
    two waves up to level 4, then three; more enemies per wave and harder
    kinds as the level grows."""
    kinds = ["Thug", "Knifer", "Brute", "Lookout"]
    if level == 0:
        waves = [["Thug", "Thug"]]
    else:
        count = 2 + level // 3
        nwaves = 2 if level < 5 else 3
        pool = kinds[:min(len(kinds), 1 + (level + 1) // 2)]
        waves = [[pool[(w + i + level) % len(pool)] for i in range(count)] for w in range(nwaves)]
    children, records = [], []
    for w, members in enumerate(waves):
        ax = -4 - 12 * w
        children.append({"name": f"Area{w + 1}", "position": local([ax, 1, 0]),
                         "components": [{"class": "BoxCollider", "size": [10, 2, 8], "isTrigger": True}]})
        names = []
        for i, kind in enumerate(members):
            name = f"W{w + 1}{kind}{i + 1}"
            z = [0.6, -0.6, 1.4, -1.4, 0][i % 5]
            x = ax - 0.5 - 1.2 * i
            stats = ENEMIES[kind]
            hp = stats[0] + 5 * level
            t = enemy(kind, hp, *stats[1:])
            children.append(placed(t, name, local([x, 0, z]), active=(w == 0)))
            names.append(name)
        records.append({"enemies": names, "areaCollider": f"Area{w + 1}"})
    return {"object": {"name": f"EnemySet{level}", "components": [
        {"class": "EnemyWaves", "activateSlowMotionOnLastHit": True, "effectDuration": 1.0, "waves": records}],
        "children": children}}


def prop(name, position, size, material="Obstacle"):
    return {"name": name, "position": position, "components": [
        {"class": "BoxCollider", "size": size}, {"class": "MeshFilter", "mesh": "Cube"},
        {"class": "Renderer", "sharedMaterial": material}]}


def breakable(name, position, value, chance, clan=True, destroy=True):
    c = {"class": "BreakableObject", "hitSFX": "BoxBreak", "destroyedGO": "Fighting/Props/Debris",
         "orientToImpactDir": True, "bomb": "Fighting/Props/Bomb", "spawnChance": chance, "destroyOnHit": destroy,
         "value": value}
    if clan:
        c["clan"] = "Fighting/ClanMember"
    return {"name": name, "position": position, "layer": "DestroyableObject", "components": [
        {"class": "BoxCollider", "size": [0.8, 1.2, 0.8], "center": [0, 0.6, 0]}, c,
        {"class": "MeshFilter", "mesh": "Cube"}, {"class": "Renderer", "sharedMaterial": "Obstacle"}]}


def diamond(name, position):
    return {"name": name, "position": position, "components": [
        {"class": "daimondpickup", "pickupSFX": "Diamond", "pickUpRange": 1.0},
        {"class": "MeshFilter", "mesh": "Cube"}, {"class": "Renderer"}]}


def arena(index, name, material, extra_breakables):
    # Within a few steps of the start (0, 0, 0), off the walking line: a crate
    # that frees a clan member on the first level and always drops a bomb, and
    # the three weapons, each more than a pickup range away from the start.
    children = [ground(56, 6),
                prop("WallBack", [-22, 1.5, -3.4], [56, 3, 0.4], material),
                breakable("Crate", [1.0, 0, 1.8], 0, 100),
                weapon_item("Bat", [0.8, 0, -1.6]), weapon_item("Knife", [1.8, 0, -1.6]),
                weapon_item("Gun", [2.8, 0, -1.6]),
                diamond("Diamond1", [-7, 0.3, 0]), diamond("Diamond2", [-19, 0.3, -1]),
                diamond("Diamond3", [-31, 0.3, 1])]
    for i, (x, value, chance) in enumerate(extra_breakables):
        children.append(breakable(f"Barrel{i + 1}", [x, 0, 2.0], value, chance, destroy=False))
    return {"object": {"name": name, "components": [
        {"class": "ArenaBounds", "minX": -46, "maxX": 4, "minZ": -2.6, "maxZ": 2.6}], "children": children}}


ARENAS = [
    ("StreetMarket", "Road", [(-10, 1, 30), (-22, 2, 30)]),
    ("DocksAlley", "CaveRock", [(-12, 3, 50), (-26, 4, 20), (-36, 5, 40)]),
    ("Rooftops", "Ground", [(-8, 6, 25), (-30, 7, 25)]),
]


def write_level_data():
    write(f"{RES}/Fighting/Props/Debris.json", {"object": {"name": "Debris", "components": [
        {"class": "MeshFilter", "mesh": "Rock"}, {"class": "Renderer", "sharedMaterial": "Obstacle"}]}})
    write(f"{RES}/Fighting/Props/Bomb.json", {"object": {"name": "Bomb", "components": [
        {"class": "MeshFilter", "mesh": "Rock"}, {"class": "Renderer"}]}})
    clan = {"object": {
        "name": "ClanMember", "tag": "clanmember",
        "components": body() + [
            {"class": "Health", "maxHealth": 60, "currentHealth": 60},
            {"class": "EnemyAI", "tactic": "KEEPCLOSEDISTANCE", "sightDistance": 40, "walkSpeed": 2.8,
             "attackRange": 1.5, "attacks": []}]}}
    write(f"{RES}/Fighting/ClanMember.json", clan)
    for i, (name, material, extra) in enumerate(ARENAS):
        write(f"{RES}/Fighting/Arenas/{name}.json", arena(i, name, material, extra))
    for level in range(LEVELS):
        write(f"{RES}/Fighting/EnemySets/Level{level}.json", enemy_set(level))

    scene = {"objects": [
        {"name": "LevelInit", "components": [
            {"class": "LevelInit", "createUI": True, "createInputManager": True, "createAudioPlayer": True,
             "createGameCamera": True, "showMenuAtStart": "HUD",
             "level": [f"Fighting/Arenas/{a[0]}" for a in ARENAS],
             "enemies": [f"Fighting/EnemySets/Level{i}" for i in range(LEVELS)]}]},
        # The fight hides the menu's banner when it starts.
        {"name": "adsmanager", "components": [{"class": "adsmanager"},
                                              {"class": "SceneEvents", "onStarted": ["adsmanager hide_banner"]}]},
        {"name": "PlayerSpawn", "position": [0, 0, 0],
         "components": [{"class": "PlayerSpawn", "defaultPlayerPrefab": "Fighting/Fighters/DefaultFighter"}]},
        {"name": "FightHUD", "layer": "UI", "components": [
            {"class": "HUDPlayerPortrait", "playerPortrait": "FightHUD/Panel/Portrait",
             "playername": "FightHUD/Panel/Name", "hud": "FightHUD/Panel"},
            {"class": "PlayerHealthBar", "bar": "FightHUD/Panel/HealthBar"}],
         "children": [{"name": "Panel", "layer": "UI", "children": [
             {"name": "Portrait", "layer": "UI", "components": [{"class": "Image"}]},
             {"name": "Name", "layer": "UI", "components": [{"class": "Text", "text": ""}]},
             {"name": "HealthBar", "layer": "UI", "components": [{"class": "Image"}]},
             {"name": "LevelText", "layer": "UI", "components": [
                 {"class": "Text", "text": ""}, {"class": "levelstext", "levels": "FightHUD/Panel/LevelText"}]},
             {"name": "FPS", "layer": "UI", "components": [
                 {"class": "Text", "text": ""}, {"class": "FPSCounter", "label": "FightHUD/Panel/FPS"}]}]}]},
    ]}
    write(f"{SCENES}/Game.json", scene)


if __name__ == "__main__":
    write_units()
    write_test_arena()
    write_level_data()
