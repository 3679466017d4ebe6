#!/usr/bin/env python3
"""Writes assets/extracted_data/rules.json, the sample rule set the game, the tests and play use when the
classic data is absent. Every figure is invented for this project. Run from anywhere:

    python3 assets/tools/make_rules.py

The output is committed; the build never runs this script. Keys are sorted so diffs stay readable.

Resource slots in costs and storage: 0 food, 1 wood, 2 stone, 3 gold, 4 population room.
Unit ids, internal names, types, classes, labels, graphic and sound ids come from sample_units.py, the table
make_sample_data.py draws the art and interface tables from.
"""

import json
import os
import sys

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_units as S  # noqa: E402

FOOD, WOOD, STONE, GOLD, ROOM = 0, 1, 2, 3, 4
TERRAIN_NUMBERS = 32
WATER = {1, 4, 15, 22, 23, 28}       # 4 and 28 are shallows: open to land units and ships alike
SHALLOW = {4, 28}
BEACH = 2

def art(unit, action):
    """Graphic id of the unit's art for the action; -1 when it has none."""
    return S.graphic_or_none(unit, action)

# ---- Terrain restrictions -------------------------------------------------------------------------------

def row(allowed, value):
    return [value if t in allowed else 0 for t in range(TERRAIN_NUMBERS)]

ALL = set(range(TERRAIN_NUMBERS))
LAND = ALL - WATER
RESTRICTIONS = [
    row(ALL, 1),                        # 0 everything: projectiles, birds
    row(LAND - {BEACH}, 100),           # 1 buildings on land
    row(WATER, 1),                      # 2 ships
    row({1, 2, 4, 15, 28}, 100),        # 3 dock
    row(WATER, 100),                    # 4 fish and fish traps
    row(LAND - {BEACH}, 100),           # 5 spare, as 1
    row(LAND | SHALLOW, 1),             # 6 spare, as 7
    row(LAND | SHALLOW, 1),             # 7 land units
]
R_ALL, R_BUILDING, R_SHIP, R_DOCK, R_FISH, R_LAND = 0, 1, 2, 3, 4, 7

# ---- Units ----------------------------------------------------------------------------------------------------

UNITS = {}
BUILDER = S.BUILDER  # VMBLD: every building is "trained" by the male builder

SND = S.SOUND
SOUNDS_LIVING = {"select": SND["soldier select"], "dying": SND["man dying"], "train": SND["unit trained"],
                 "damage": -1, "attack": SND["sword strike"], "move": SND["soldier move"], "construction": -1}
SOUNDS_RANGED = dict(SOUNDS_LIVING, attack=SND["arrow loosed"])
SOUNDS_VILLAGER = dict(SOUNDS_LIVING, select=SND["villager select"], move=SND["villager move"],
                       construction=SND["construction"])
SOUNDS_FEMALE = dict(SOUNDS_VILLAGER, dying=SND["woman dying"])
SOUNDS_SHIP = dict(SOUNDS_RANGED, select=SND["ship select"], move=SND["ship move"])
SOUNDS_ANIMAL = dict(SOUNDS_LIVING, select=-1, train=-1, move=-1, dying=SND["animal dying"])
SOUNDS_BUILDING = {"select": SND["building select"], "dying": SND["building collapse"], "train": -1,
                   "damage": SND["building damaged"], "attack": -1, "move": -1, "construction": SND["construction"]}

def task(action, cls=-1, unit=-1, res_in=-1, work_range=0.0, work_value=0.0, res_out=-1, carry_graphic=-1,
         auto=0, moving=-1, proceeding=-1):
    return [action, cls, unit, res_in, work_range, work_value, res_out, carry_graphic, auto, moving, proceeding]

CARD_ICONS = S.card_icons()

def base(uid, name, utype, cls, label=None):
    known = S.BY_ID[uid]
    assert (name, cls) == (known["name"], known["cls"]), (uid, name, cls, known["name"], known["cls"])
    return {
        "name": name, "label": label if label is not None else S.label(uid),
        "type": utype, "class": cls, "hp": 1, "los": 2.0, "speed": 0.0, "rotation": 0.0,
        "size": [0.2, 0.2], "clearance": [0.2, 0.2], "displacement": [0.0, 0.0, 0.0], "missile_area": [0.0, 0.0, 0.0],
        "placement_terrain": [-1, -1], "placement_side_terrain": [-1, -1],
        "standing": [art(uid, "idle"), -1], "walking": -1, "dying_graphic": -1, "dead_unit": -1,
        "storage": [], "damage_graphics": [], "attacks": [], "armours": [], "costs": [], "tasks": [],
        "terrain_restriction": R_ALL, "obstruction": 0, "icon": CARD_ICONS.get(uid, uid % 100), "button": 0,
        "train_loc": -1, "train_time": 0, "enabled": 0, "hill_mode": 0, "interaction": 0, "combat_level": 0,
        "base_armour": 1000, "terrain_defense": -1,
    }

def add(uid, record):
    assert uid not in UNITS, uid
    assert record["type"] == S.BY_ID[uid]["type"], (uid, record["type"], S.BY_ID[uid]["type"])
    UNITS[uid] = record
    return record

POP = [[11, 1, 2], [4, -1, 2]]       # takes one population room while alive

# Into buildings (class 3) and onto the transport ship (class 20).
def boards():
    return [task(3, cls=3), task(3, cls=20)]

def living(uid, name, cls, hp, speed, los, costs, train_loc, train_time, label=None, **extra):
    u = base(uid, name, 70, cls, label)
    u.update({
        "hp": hp, "speed": speed, "los": los, "rotation": 0.0, "walking": art(uid, "walk"),
        "dying_graphic": art(uid, "die"), "attack_graphic": art(uid, "attack"), "terrain_restriction": R_LAND, "obstruction": 5, "interaction": 4,
        "storage": [list(s) for s in POP], "costs": costs + ([[ROOM, 1, 0]] if costs else []),
        "train_loc": train_loc, "train_time": train_time, "sounds": dict(SOUNDS_LIVING),
        "tasks": boards(), "armours": [[4, 0], [3, 0]], "button": 1,
        "size": [0.2, 0.2], "clearance": [0.2, 0.2], "search_radius": los, "fog_visibility": 0,
    })
    u.update(extra)
    return add(uid, u)

def fighter(uid, name, cls, hp, speed, attacks, armours, costs, train_loc, train_time, reload=2.0,
            max_range=0.0, label=None, **extra):
    u = living(uid, name, cls, hp, speed, extra.pop("los", 4.0), costs, train_loc, train_time, label, **extra)
    u.update({"attacks": attacks, "armours": armours, "reload": reload, "max_range": max_range,
              "combat_level": 4, "accuracy": 100 if max_range == 0 else 80, "frame_delay": 3})
    u["tasks"] = [task(7, work_range=max_range)] + u["tasks"]
    return u

# Buildings shrug off arrows but not blows, and siege (attack class 21) meets no armour: a ram fells a house
# in a few blows, a town centre in a few dozen.
BUILDING_ARMOUR = [[4, 0], [3, 8], [21, 0]]

def building(uid, name, cls, hp, size, costs, train_time, los=6.0, label=None, **extra):
    u = base(uid, name, 80, cls, label)
    half = size / 2.0
    u.update({
        "hp": hp, "los": los, "size": [half, half], "clearance": [half, half], "dying_graphic": art(uid, "die"),
        "construction_graphic": art(uid, "build"),
        "damage_graphics": [[g, pct, 0] for g, pct in zip(art(uid, "damage"), (25, 50, 75))],
        "terrain_restriction": R_BUILDING, "obstruction": 2, "costs": costs, "train_loc": BUILDER,
        "train_time": train_time, "hill_mode": 2, "sounds": dict(SOUNDS_BUILDING), "interaction": 3,
        "armours": list(BUILDING_ARMOUR), "base_armour": 1000, "button": 1,
    })
    u.update(extra)
    return add(uid, u)

def thing(uid, name, cls, label=None, **extra):
    u = base(uid, name, S.BY_ID[uid]["type"], cls, label)
    u.update(extra)
    return add(uid, u)

# Villagers and the job units. A job unit gathers only its own kind, so the job of a target is never guessed
# from another job's tasks; every villager form garrisons, builds and repairs.
GATHER = {  # job: (task action, classes, resource in, work value per second)
    "FOR": (5, [7], FOOD, 0.31), "FAR": (5, [49], FOOD, 0.33), "HUN": (110, [9, 10], FOOD, 0.41),
    "LUM": (5, [15], WOOD, 0.39), "MIN": (5, [8], STONE, 0.36), "GLD": (5, [32], GOLD, 0.38),
    "SHE": (5, [58], FOOD, 0.33), "FIS": (5, [5], FOOD, 0.43),
}
# Villagers go into buildings and board the transport ship (class 20), build and repair.
VILLAGER_COMMON = [task(3, cls=3), task(3, cls=20), task(101, cls=3, work_range=0.0, work_value=1.0),
                   task(106, work_value=12.5)]

# The carcasses hunting leaves (their remains units; class 11 also holds remains without food). The hunter
# gathers them at its hunting rate, so a kill's meat goes on under the hunter's rules and the search for the
# next resource finds it. The full villager has no room for these tasks and never gathers under its own rules.
CARCASSES = [848, 847, 849]

def gathering(uid, action, res, rate, cls=-1, unit=-1):
    return task(action, cls=cls, unit=unit, res_in=res, work_range=0.0, work_value=rate, res_out=res,
                carry_graphic=art(uid, "carry"), auto=1, moving=art(uid, "walk"), proceeding=art(uid, "work"))

def villager(uid, name, train_loc, jobs, label=None, own_art=True, carcasses=False):
    tasks = []
    for job in jobs:
        action, classes, res, rate = GATHER[job]
        tasks += [gathering(uid, action, res, rate, cls=cls) for cls in classes]
        if job == "HUN" and carcasses:
            tasks += [gathering(uid, 5, res, rate, unit=dead) for dead in CARCASSES]
    tasks += [list(t) for t in VILLAGER_COMMON]
    sounds = SOUNDS_FEMALE if name[1] == "F" else SOUNDS_VILLAGER
    return living(uid, name, 4, 25, 0.8, 4.0, [[FOOD, 50, 1]], train_loc, 25, label,
                  carry=10, work_rate=1.0, attacks=[[4, 3]], reload=2.0, tasks=tasks, sounds=dict(sounds),
                  button=1, combat_level=1)

villager(83, "VMBAS", 109, list(GATHER))
villager(800, "VFBAS", -1, list(GATHER), label="Villager")
for job in [j[0] for j in S.JOBS]:
    for sex in "MF":
        uid = S.job_unit(job, sex == "F")
        gathers = [job] if job in GATHER else []
        v = villager(uid, "V" + sex + job, -1, gathers, carcasses=True)
        if job == "REP":
            v["work_rate"] = 12.5
            # Buildings, and of the siege the packed trebuchet alone: rams are not mended.
            v["tasks"] = [task(106, work_value=12.5, proceeding=art(uid, "work")),
                          task(106, unit=42, work_value=12.5, proceeding=art(uid, "work"))] + boards()
        if job == "BLD":
            v["tasks"] = [task(101, cls=3, work_value=1.0, proceeding=art(uid, "work"))] + boards()

living(448, "SCOUT", 12, 45, 1.2, 4.0, [[FOOD, 80, 1]], 101, 30, attacks=[[4, 3]], reload=2.0, combat_level=4,
       armours=[[4, 0], [3, 2]])
living(125, "MONKX", 18, 30, 0.7, 11.0, [[GOLD, 100, 1]], 104, 51, max_range=9.0, combat_level=0,
       tasks=[task(104, work_range=9.0, work_value=4.0), task(105, work_range=4.0, work_value=2.0),
              task(132, unit=837, work_range=0.5), *boards()])
living(854, "MONKR", 43, 30, 0.7, 11.0, [], -1, 0, label="Monk with Relic",
       tasks=[task(136, unit=104, work_range=0.5), *boards()])
# The cart's trade task carries with the loaded cart's walk, which makes 855 its loaded form.
living(128, "TCART", 19, 70, 1.0, 7.0, [[WOOD, 100, 1], [GOLD, 50, 1]], 84, 51,
       tasks=[task(111, unit=84, work_range=0.5, work_value=1.0, carry_graphic=art(855, "walk")), *boards()],
       transform_unit=855)
living(855, "TCARTF", 19, 70, 1.0, 7.0, [], -1, 0, label="Trade Cart",
       tasks=[task(111, unit=84, work_range=0.5, work_value=1.0), *boards()], transform_unit=128)
living(859, "KINGX", 59, 75, 0.8, 5.0, [], -1, 0, label="King")

# Infantry, archers, cavalry. Foot units list [4, 0] and [3, 0] so armour techs have a class to add to.
INF = [[4, 0], [3, 0]]
fighter(74, "SPRMN", 6, 40, 0.9, [[4, 4]], INF, [[FOOD, 60, 1], [GOLD, 20, 1]], 12, 21, size=[0.2, 0.2],
        dead_unit=872)
fighter(75, "MANAR", 6, 45, 0.9, [[4, 6]], [[4, 0], [3, 1]], [[FOOD, 60, 1], [GOLD, 20, 1]], 12, 21)
fighter(77, "LSWRD", 6, 55, 0.9, [[4, 9]], [[4, 1], [3, 1]], [[FOOD, 60, 1], [GOLD, 20, 1]], 12, 21)
fighter(473, "THSWD", 6, 60, 0.9, [[4, 11]], [[4, 1], [3, 1]], [[FOOD, 60, 1], [GOLD, 20, 1]], 12, 21)
fighter(567, "CHAMP", 6, 70, 0.9, [[4, 13]], [[4, 1], [3, 1]], [[FOOD, 60, 1], [GOLD, 20, 1]], 12, 21)
fighter(93, "PKEMN", 6, 45, 1.0, [[4, 3], [8, 15]], INF, [[FOOD, 35, 1], [WOOD, 25, 1]], 12, 22)
fighter(358, "PIKEM", 6, 55, 1.0, [[4, 4], [8, 22]], INF, [[FOOD, 35, 1], [WOOD, 25, 1]], 12, 22)
ARROW, TC_ARROW, TREB_STONE, MANGO_STONE = S.ARROW, S.TC_ARROW, S.TREB_STONE, S.MANGO_STONE
def archer(uid, name, cls, hp, attack, costs, loc, rng=4.0, speed=0.96, **extra):
    return fighter(uid, name, cls, hp, speed, [[3, attack]], INF, costs, loc, 35, max_range=rng,
                   projectile=ARROW, los=rng + 2.0, **extra)
archer(4, "ARCHR", 0, 30, 4, [[WOOD, 25, 1], [GOLD, 45, 1]], 87, dead_unit=844)
archer(24, "CROSS", 0, 35, 5, [[WOOD, 25, 1], [GOLD, 45, 1]], 87, rng=5.0)
archer(492, "ARBAL", 0, 40, 6, [[WOOD, 25, 1], [GOLD, 45, 1]], 87, rng=5.0)
archer(39, "CVRCH", 36, 50, 6, [[WOOD, 40, 1], [GOLD, 70, 1]], 87, speed=1.4)
archer(474, "HCVAR", 36, 60, 7, [[WOOD, 40, 1], [GOLD, 70, 1]], 87, speed=1.4)
archer(7, "SKRMS", 0, 30, 2, [[FOOD, 25, 1], [WOOD, 35, 1]], 87)
archer(6, "ESKRM", 0, 35, 3, [[FOOD, 25, 1], [WOOD, 35, 1]], 87, rng=5.0)
archer(5, "HCANN", 44, 35, 17, [[FOOD, 45, 1], [GOLD, 50, 1]], 87, rng=7.0)
CAV = [[4, 2], [3, 2], [8, 0]]
fighter(38, "KNGHT", 12, 100, 1.35, [[4, 10]], CAV, [[FOOD, 60, 1], [GOLD, 75, 1]], 101, 30, los=4.0)
fighter(283, "CVLRY", 12, 120, 1.35, [[4, 12]], CAV, [[FOOD, 60, 1], [GOLD, 75, 1]], 101, 30)
fighter(569, "PALDN", 12, 160, 1.35, [[4, 14]], CAV, [[FOOD, 60, 1], [GOLD, 75, 1]], 101, 30)
fighter(546, "LTCAV", 12, 60, 1.5, [[4, 7]], [[4, 0], [3, 2]], [[FOOD, 80, 1]], 101, 30)
fighter(329, "CAMEL", 12, 100, 1.4, [[4, 6], [8, 9]], [[4, 0], [3, 0]], [[FOOD, 55, 1], [GOLD, 60, 1]], 101, 22)
fighter(330, "HCAML", 12, 120, 1.4, [[4, 7], [8, 18]], [[4, 0], [3, 0]], [[FOOD, 55, 1], [GOLD, 60, 1]], 101, 22)

# The unique lines, one per civilisation 1 to 13, trained at the castle.
# The unique lines, one per civilisation 1 to 13, trained at the castle: (base, elite, base name, elite name,
# class, elite tech).
UNIQUE = [(b, e, bn, en, cls, tech) for b, bn, e, en, cls, _, _, tech in S.UNIQUE]
for base_id, elite_id, bname, ename, cls, _ in UNIQUE:
    ranged = cls in (0, 36, 44)
    for uid, name, bonus in ((base_id, bname, 0), (elite_id, ename, 2)):
        atk = [[3, 6 + bonus]] if ranged else [[4, 10 + bonus]]
        fighter(uid, name, cls, 60 + 10 * bonus, 1.0 if cls != 12 else 1.3, atk, [[4, 1], [3, 1]],
                [[FOOD, 60, 1], [GOLD, 70, 1]], 82, 20, max_range=5.0 if ranged else 0.0,
                projectile=ARROW if ranged else -1)

# Siege and ships.
SIEGE = [[4, -2], [3, 180]]
fighter(35, "BTRAM", 13, 175, 0.5, [[4, 2], [21, 125]], SIEGE, [[WOOD, 160, 1], [GOLD, 75, 1]], 49, 36)
fighter(422, "CPRAM", 13, 200, 0.5, [[4, 3], [21, 150]], SIEGE, [[WOOD, 160, 1], [GOLD, 75, 1]], 49, 36)
fighter(548, "SGRAM", 13, 270, 0.6, [[4, 4], [21, 200]], SIEGE, [[WOOD, 160, 1], [GOLD, 75, 1]], 49, 36)
for uid, name, hp, dmg, blast in ((280, "MANGO", 50, 40, 1.0), (550, "ONAGR", 60, 50, 1.0), (588, "SGONA", 70, 75, 2.0)):
    fighter(uid, name, 13, hp, 0.6, [[4, dmg]], [[4, 0], [3, 6]], [[WOOD, 160, 1], [GOLD, 135, 1]], 49, 46,
            reload=6.0, max_range=7.0, min_range=3.0, blast_width=blast, blast_level=1, projectile=MANGO_STONE)
for uid, name, hp in ((279, "SCRPN", 40), (542, "HSCRP", 50)):
    fighter(uid, name, 55, hp, 0.65, [[3, 12]], [[4, 0], [3, 6]], [[WOOD, 75, 1], [GOLD, 75, 1]], 49, 30,
            reload=3.6, max_range=7.0, projectile=ARROW)
fighter(36, "BCANN", 13, 80, 0.7, [[4, 40]], [[4, 2], [3, 5]], [[WOOD, 225, 1], [GOLD, 225, 1]], 49, 56,
        reload=6.5, max_range=12.0, min_range=1.0, projectile=MANGO_STONE)
# The trebuchet: packed (trained, priced) and set up; each transforms into the other.
fighter(42, "PTREB", 51, 150, 0.8, [], [[4, 1], [3, 150]], [[WOOD, 200, 1], [GOLD, 200, 1]], 82, 50,
        label="Trebuchet", transform_unit=331, type=80, rotation=2.0,
        tasks=[task(125, work_value=4.0), *boards()])
fighter(331, "TREBU", 54, 150, 0.0, [[4, 200], [21, 250]], [[4, 1], [3, 150]], [], -1, 0,
              label="Trebuchet", transform_unit=42, type=80, reload=10.0, max_range=16.0, min_range=4.0,
              rotation=0.3, projectile=TREB_STONE, blast_width=0.5, blast_level=2, tasks=[task(7, work_range=16.0), task(125, work_value=4.0)])

def ship(uid, name, cls, hp, speed, attacks, costs, loc, time, restriction=R_SHIP, **extra):
    s = fighter(uid, name, cls, hp, speed, attacks, [[4, 0], [3, 6]], costs, loc, time,
                terrain_restriction=restriction, **extra)
    s["size"], s["clearance"] = [0.5, 0.5], [0.5, 0.5]
    s["tasks"] = [t for t in s["tasks"] if t[0] != 3]  # ships board nothing
    return s
ship(539, "SGALY", 22, 120, 1.4, [[3, 6]], [[WOOD, 90, 1], [GOLD, 30, 1]], 45, 60, max_range=5.0, projectile=ARROW,
     rotation=3.0)
ship(21, "GALLY", 22, 135, 1.43, [[3, 7]], [[WOOD, 90, 1], [GOLD, 30, 1]], 45, 36, max_range=6.0, projectile=ARROW,
     rotation=0.15)  # a half turn of its sixteen angles: a little over a second
ship(442, "GALON", 22, 165, 1.43, [[3, 8]], [[WOOD, 90, 1], [GOLD, 30, 1]], 45, 36, max_range=7.0, projectile=ARROW,
     rotation=3.0)
ship(529, "FRGAL", 22, 120, 1.35, [[3, 2], [22, 8]], [[WOOD, 75, 1], [GOLD, 45, 1]], 45, 36, max_range=2.5,
     reload=0.25, rotation=3.0)
ship(532, "FFSHP", 22, 140, 1.43, [[3, 3], [22, 10]], [[WOOD, 75, 1], [GOLD, 45, 1]], 45, 36, max_range=2.5,
     reload=0.25, rotation=3.0)
ship(527, "RMSHP", 22, 60, 1.6, [[4, 110]], [[WOOD, 70, 1], [GOLD, 50, 1]], 45, 31, blast_width=2.5, blast_level=1,
     rotation=3.0)
ship(528, "HDSHP", 22, 70, 1.6, [[4, 140]], [[WOOD, 70, 1], [GOLD, 50, 1]], 45, 31, blast_width=3.0, blast_level=1,
     rotation=3.0)
ship(420, "CANGA", 22, 120, 1.1, [[4, 35]], [[WOOD, 200, 1], [GOLD, 150, 1]], 45, 46, max_range=18.0, min_range=3.0,
     reload=10.0, projectile=MANGO_STONE, rotation=2.0)
ship(691, "ECANG", 22, 150, 1.1, [[4, 45]], [[WOOD, 200, 1], [GOLD, 150, 1]], 45, 46, max_range=19.0, min_range=3.0,
     reload=10.0, projectile=MANGO_STONE, rotation=2.0)
ship(250, "LNGBT", 22, 130, 1.43, [[3, 7]], [[WOOD, 100, 1], [GOLD, 50, 1]], 45, 25, max_range=6.0, projectile=ARROW,
     missiles=2.0, max_missiles=2, rotation=3.0)
ship(533, "ELGBT", 22, 160, 1.54, [[3, 8]], [[WOOD, 100, 1], [GOLD, 50, 1]], 45, 25, max_range=7.0, projectile=ARROW,
     missiles=3.0, max_missiles=3, rotation=3.0)
fish_ship = living(13, "FSHSP", 21, 60, 1.26, 5.0, [[WOOD, 75, 1]], 45, 40, carry=15, work_rate=1.0,
                   terrain_restriction=R_SHIP, rotation=3.0,
                   tasks=[task(5, cls=5, res_in=FOOD, work_value=0.49, res_out=FOOD, carry_graphic=art(13, "carry"), auto=1),
                          task(5, unit=199, res_in=FOOD, work_value=0.49, res_out=FOOD, carry_graphic=art(13, "carry")),
                          task(101, unit=199, work_value=1.0)])
fish_ship["size"], fish_ship["clearance"] = [0.4, 0.4], [0.4, 0.4]
living(17, "COGXX", 2, 80, 1.32, 6.0, [[WOOD, 100, 1], [GOLD, 50, 1]], 45, 36, terrain_restriction=R_SHIP,
       tasks=[task(111, unit=45, work_range=0.5, work_value=1.0)], rotation=3.0)
living(545, "XPORT", 20, 100, 1.45, 5.0, [[WOOD, 125, 1]], 45, 46, garrison=5, garrison_type=6,
       terrain_restriction=R_SHIP, tasks=[task(12, work_range=1.0)], rotation=3.0)

# Buildings. Paid costs carry flag 1; housing room is granted when a building is completed (mode 4).
ROOMS = [[ROOM, 5, 4]]
tc = building(109, "RTWC", 3, 2400, 5, [[WOOD, 275, 1]], 150, los=8.0, garrison=15, garrison_type=1,
              garrison_heal=1.0, secondary_projectile=TC_ARROW, attacks=[[3, 3]], reload=2.0,
              missiles=1.0, max_missiles=11, max_range=6.0, armours=[[4, 0], [3, 5], [21, 0]], storage=list(ROOMS),
              annexes=[list(a) for a in S.TC_ANNEXES], combat_level=4, tech=-1, obstruction=0,
              tasks=[task(7, work_range=6.0)])

def variant(record, uid):
    """An age variant: the same rules as record under its own name and art."""
    v = json.loads(json.dumps(record))
    v.update({"name": S.name(uid), "icon": CARD_ICONS.get(uid, uid % 100),
              "standing": [art(uid, "idle"), -1], "dying_graphic": art(uid, "die"),
              "construction_graphic": art(uid, "build"),
              "damage_graphics": [[g, pct, 0] for g, pct in zip(art(uid, "damage"), (25, 50, 75))]})
    return add(uid, v)

variant(tc, 823)
building(621, "RTWC1X", 3, 2400, 5, [[WOOD, 275, 1], [STONE, 100, 1]], 150, los=8.0, label="Town Center",
         garrison=15, garrison_type=1, garrison_heal=1.0, secondary_projectile=TC_ARROW,
         attacks=[[3, 3]], reload=2.0, missiles=1.0, max_missiles=11, max_range=6.0, armours=[[4, 0], [3, 5], [21, 0]],
         storage=list(ROOMS))
# The town centre itself lets walkers onto its open ground (obstruction 0); its back piece blocks them.
thing(863, "RTWCBACK", 3, label="Town Center", obstruction=2, size=[1.5, 1.5], clearance=[1.5, 1.5])
thing(864, "RTWCFRNT", 3, label="Town Center", obstruction=0, size=[1.0, 1.0], clearance=[1.0, 1.0])
thing(865, "CSTLANX", 3, label="Castle", obstruction=0)

house = building(70, "HOUS", 3, 550, 2, [[WOOD, 30, 1]], 25, storage=list(ROOMS), hill_mode=0)
variant(house, 824)
building(50, "FARM", 49, 480, 3, [[WOOD, 60, 1]], 15, foundation_terrain=7, storage=[[FOOD, 175, 0]], dead_unit=846,
         obstruction=0, hill_mode=0, can_be_built_on=1)
# Laid by fishing ships alone: villagers cannot reach the water it stands on.
building(199, "FTRAP", 49, 50, 3, [[WOOD, 100, 1]], 40, terrain_restriction=R_FISH, foundation_terrain=-1,
         storage=[[FOOD, 1, 0]], dead_unit=845, obstruction=0, hill_mode=0, train_loc=13)
building(68, "MILL", 3, 600, 2, [[WOOD, 100, 1]], 35, tech=121)
building(562, "SMIL", 3, 600, 2, [[WOOD, 100, 1]], 35, tech=122)
building(584, "MCAMP", 3, 600, 2, [[WOOD, 100, 1]], 35, tech=123)
building(12, "BRKS", 3, 1200, 3, [[WOOD, 175, 1]], 50, hill_mode=3)
building(45, "DOCK", 3, 1800, 3, [[WOOD, 150, 1]], 35, terrain_restriction=R_DOCK, placement_terrain=[1, -1],
         placement_side_terrain=[2, -1])
building(84, "MRKT", 3, 2100, 4, [[WOOD, 175, 1]], 60)
building(104, "CRCH", 3, 2100, 3, [[WOOD, 175, 1]], 40)
building(82, "CSTL", 3, 4800, 4, [[STONE, 650, 1]], 200, garrison=20, garrison_type=15, garrison_heal=1.0,
         projectile=ARROW, secondary_projectile=ARROW, attacks=[[3, 11]], reload=2.0, missiles=1.0, max_missiles=21,
         max_range=8.0, los=11.0, armours=[[4, 8], [3, 11], [21, 0]], combat_level=4, tasks=[task(7, work_range=8.0)])
building(276, "WNDR", 3, 4800, 5, [[WOOD, 1000, 1], [STONE, 1000, 1], [GOLD, 1000, 1]], 3500)
building(79, "WCTW", 52, 1020, 1, [[WOOD, 25, 1], [STONE, 125, 1]], 80, adjacent_mode=1, garrison=5, garrison_type=3,
         projectile=ARROW, attacks=[[3, 6]], reload=2.0, missiles=1.0, max_missiles=5,
         max_range=8.0, los=10.0, combat_level=4, tasks=[task(7, work_range=8.0)])
for uid, name, hp, atk in ((234, "GTOWR", 1500, 7), (235, "KEEPX", 2250, 8)):
    building(uid, name, 52, hp, 1, [[WOOD, 25, 1], [STONE, 125, 1]], 80, adjacent_mode=1, garrison=5, garrison_type=3,
             projectile=ARROW, secondary_projectile=ARROW, attacks=[[3, atk]], reload=2.0, missiles=1.0,
             max_missiles=5, max_range=8.0, los=10.0, combat_level=4, tasks=[task(7, work_range=8.0)])
building(236, "BTOWR", 52, 2220, 1, [[STONE, 125, 1], [GOLD, 100, 1]], 80, adjacent_mode=1, projectile=MANGO_STONE,
         attacks=[[4, 40]], reload=5.0, max_range=8.0, los=10.0, combat_level=4, tasks=[task(7, work_range=8.0)])
building(72, "WALL", 27, 250, 1, [[WOOD, 2, 1]], 7, adjacent_mode=1, hill_mode=0)
building(117, "WALL2", 27, 1800, 1, [[STONE, 5, 1]], 10, adjacent_mode=1, hill_mode=0, label="Stone Wall")
building(155, "FWALL", 27, 3000, 1, [[STONE, 5, 1]], 10, adjacent_mode=1, hill_mode=0)
# Gates: what is ordered is placed as its stack unit. 487's stack has one leaf, so the oriented variants
# (856 along y, 857 along x, two leaves each) fit walls better.
for uid in (487, 856, 857):
    building(uid, S.name(uid), 39, 2750, 4, [[STONE, 30, 1]], 70, stack_unit=S.GATE_STACK[uid], adjacent_mode=1,
             **({} if uid == 487 else {"head_unit": S.GATE_SITE}))
# The oriented variants' sites stand as their stack units, so those name the site unit too: its
# scaffold and its quicker pace are what a gate shows and takes while it goes up. Their size (y, then x)
# narrows the passage to the two middle rows or columns across the wall; the footprint's ends are posts.
ORIENTED = {860: [1.0, 2.0], 861: [2.0, 1.0]}
for uid, leaves in S.GATE_ANNEXES.items():
    gate = building(uid, S.name(uid), 39, 2750, 4, [[STONE, 30, 1]], 70, adjacent_mode=1,
                    annexes=[list(leaf) for leaf in leaves],
                    **({"head_unit": S.GATE_SITE} if uid in ORIENTED else {}))
    if uid in ORIENTED:
        gate["size"] = ORIENTED[uid]
building(S.GATE_SITE, "GTSITE", 39, 2750, 4, [[STONE, 30, 1]], 20, adjacent_mode=1)
thing(871, "GTLEAF", 39, label="Gate", obstruction=2, size=[0.5, 0.5], clearance=[0.5, 0.5])
for uid, name, hp, train in ((87, "ARRG", 1500, 50), (49, "SIWS", 2100, 40), (101, "STBL", 1500, 50),
                             (103, "BLAC", 2100, 40), (209, "UNIV", 2100, 60), (598, "OUTP", 500, 15)):
    building(uid, name, 3 if uid != 598 else 52, hp, 3 if uid != 598 else 1, [[WOOD, 150, 1]], train)

# Nature, remains, markers, projectiles (type 30 things, type 70 animals).
def tree(uid, name, label="Tree"):
    return thing(uid, name, 15, label=label, hp=20, storage=[[WOOD, 100, 0]], dying_graphic=art(uid, "die"), dead_unit=834,
                 obstruction=2, interaction=1, size=[0.5, 0.5])
for uid in (411, 348, 349, 350, 351, 833):
    tree(uid, S.name(uid), S.label(uid))
thing(834, "STUMP", 11, label="Stump", storage=[[12, 180, 0]], can_be_built_on=1)
thing(831, "GOLDM", 32, label="Gold Mine", storage=[[GOLD, 800, 0]], obstruction=2, interaction=1, size=[0.5, 0.5])
thing(832, "STONM", 8, label="Stone Mine", storage=[[STONE, 350, 0]], obstruction=2, interaction=1, size=[0.5, 0.5])
thing(830, "FORAG", 7, label="Forage Bush", storage=[[FOOD, 125, 0]], obstruction=2, interaction=1, size=[0.5, 0.5])
thing(835, "FISHX", 5, label="Fish", storage=[[FOOD, 225, 0]], terrain_restriction=R_FISH, interaction=1)
def animal(uid, name, cls, label, hp, speed, food, tasks, **extra):
    a = living(uid, name, cls, hp, speed, 3.0, [], -1, 0, label, storage=[[FOOD, food, 0]], decay=0.25, tasks=tasks,
               **extra)
    a["sounds"] = dict(SOUNDS_ANIMAL)
    return a
animal(826, "SHEEPG", 58, "Sheep", 7, 0.7, 100, [task(107), task(6)], dead_unit=849)
animal(827, "DEERX", 9, "Deer", 5, 1.1, 140, [task(6)], dead_unit=848)
animal(48, "BOARX", 10, "Wild Boar", 75, 1.1, 340, [task(7, work_range=0.0)], dead_unit=847, attacks=[[4, 8]],
       combat_level=3, reload=2.0)
wolf = animal(829, "WOLFX", 10, "Wolf", 25, 1.2, 0, [task(7, work_range=0.0)], attacks=[[4, 3]], combat_level=4,
              reload=2.0, search_radius=9.0)
wolf["los"] = 12.0  # villagers within half of it on Easy, all of it on Hardest; soldiers within a third
hawk = animal(836, "HAWKX", 38, "Hawk", 1, 1.5, 0, [task(10, moving=art(836, "walk"), proceeding=art(836, "work"))],
              terrain_restriction=R_ALL)
hawk["storage"] = []
thing(837, "RELIC", 42, label="Relic", interaction=1)
living(838, "ARTCT", 41, 40, 0.0, 2.0, [], -1, 0)
for uid in range(264, 274):
    thing(uid, S.name(uid), 34, label="Cliff", obstruction=2, hp=1000)
# Map objects stay drawn under the fog once seen: the forests, mines, bushes, fish and cliffs a player
# has explored (what vanishes or changes meanwhile leaves a fog copy behind instead).
for uid in (411, 348, 349, 350, 351, 833, 834, 831, 832, 830, 835) + tuple(range(264, 274)):
    UNITS[uid]["fog_visibility"] = 1
thing(839, "FLAGA", 28, label="Flag")
thing(840, "FLARE", 28, label="Flare", decay=1.0, storage=[[12, 7, 0]])
thing(841, "FLARE4", 28, label="Flare", decay=1.0, storage=[[12, 10, 0]], los=4.0)
fighter(842, "COBRA", 12, 200, 2.0, [[3, 10]], [[4, 4], [3, 4]], [], -1, 0, max_range=6.0, projectile=ARROW,
        label="Cobra Car")
fighter(843, "HDSQD", 6, 250, 1.2, [[4, 20]], [[4, 4], [3, 4]], [], -1, 0, label="Heavy Squad")
thing(844, "ARCHR_D", 11, label="Dead Archer", storage=[[12, 30, 0]])
thing(845, "FTRAP_D", 11, label="Ruins", storage=[[12, 30, 0]])
thing(846, "FARM_D", 11, label="Dead Farm", storage=[[12, 30, 0]])
thing(847, "BOARX_D", 11, label="Boar Remains", storage=[[12, 30, 0]])
thing(848, "DEERX_D", 11, label="Deer Remains", storage=[[12, 30, 0]])
thing(849, "SHEEPG_D", 11, label="Sheep Remains", storage=[[12, 30, 0]], hide_in_editor=1)  # the game makes it, no one lays it out
thing(872, "SPRMN_D", 11, label="Dead Militia", storage=[[12, 30, 0]])
def missile(uid, name, attack, arc, **extra):
    m = thing(uid, name, -1, label="Projectile", speed=7.0, attacks=attack, missile={
        "type": 3, "smart": 0, "hit": 1, "vanish": 1, "area": 0, "arc": arc})
    m["type"] = 60
    m.update(extra)
    return m
missile(ARROW, "ARROW", [[3, 4]], 0.25)
missile(TC_ARROW, "TCARW", [[3, 3]], 0.25)
missile(TREB_STONE, "TRBST", [[4, 200]], 0.6, dying_graphic=art(TREB_STONE, "die"))
missile(MANGO_STONE, "MNGST", [[4, 40]], 0.5, blast_width=1.0, dying_graphic=art(MANGO_STONE, "die"))
thing(869, "NOVIS", -1, label="Marker", hide_in_editor=1)   # neither art nor object art: no object to lay out

for u in UNITS.values():
    assert len(u["costs"]) <= 3 and len(u["tasks"]) <= 16 and len(u["attacks"]) <= 12

# ---- Techs and effects ------------------------------------------------------------------------------------------

TECHS = {}
EFFECTS = {}

RESEARCH_WORDS = {
    237: "arbalest", 100: "crossbow", 98: "elite-skirmisher", 85: "hand-cannon", 218: "heavy-cavalry-archer",
    264: "champion", 207: "long-swordsman", 222: "man-at-arms", 197: "pikeman", 215: "squires", 90: "tracking",
    217: "two-handed-swordsman", 75: "blast-furnace", 200: "bodkin-arrow", 201: "bracer", 82: "chain-barding",
    76: "chain-mail", 199: "fletching", 67: "forging", 68: "iron-casting", 212: "leather-archer-armor",
    211: "padded-archer-armor", 80: "plate-barding", 77: "plate-mail", 219: "ring-archer-armor", 81: "scale-barding",
    74: "scale-mail", 315: "conscription", 379: "hoardings", 321: "sappers", 398: "elite-berserk",
    361: "elite-cataphract", 362: "elite-chu-ko-nu", 365: "elite-huskarl", 369: "elite-janissary",
    360: "elite-longbowman", 368: "elite-mameluke", 371: "elite-mangudai", 366: "elite-samurai",
    364: "elite-teutonic-knight", 363: "elite-throwing-axeman", 367: "elite-war-elephant", 370: "elite-woad-raider",
    37: "cannon-galleon", 374: "careening", 375: "dry-dock", 372: "elite-longboat", 246: "fast-fire-ship",
    35: "galleon", 244: "heavy-demolition-ship", 373: "shipwright", 34: "war-galley", 376: "elite-cannon-galleon",
    203: "bow-saw", 202: "double-bit-axe", 221: "two-man-saw", 17: "banking", 19: "cartography", 23: "coinage",
    15: "guilds", 12: "crop-rotation", 13: "heavy-plow", 14: "horse-collar", 55: "gold-mining",
    182: "gold-shaft-mining", 278: "stone-mining", 279: "stone-shaft-mining", 319: "atonement",
    230: "block-printing", 45: "faith", 252: "fervor", 233: "illumination", 316: "redemption", 231: "sanctity",
    188: "bombard-cannon", 96: "capped-ram", 239: "heavy-scorpion", 257: "onager", 94: "scorpion",
    320: "siege-onager", 255: "siege-ram", 209: "cavalier", 236: "heavy-camel", 39: "husbandry",
    254: "light-cavalry", 265: "paladin", 249: "hand-cart", 22: "loom", 280: "town-patrol", 8: "town-watch",
    213: "wheel-barrow", 51: "architecture", 93: "ballistics", 64: "bombard-tower", 47: "chemistry",
    194: "fortified-wall", 140: "guard-tower", 380: "heated-shot", 63: "keep", 50: "masonry", 322: "murder-holes",
    377: "siege-engineers", 54: "stonecutting",
}
RESEARCH_EXCEPTIONS = {
    217: "Two-Handed Swordsman", 222: "Man-At-Arms", 82: "Chain Barding Armor", 76: "Chain Mail Armor",
    68: "Iron casting", 80: "Plate Barding Armor", 77: "Plate Mail Armor", 81: "Scale Barding Armor",
    74: "Scale Mail Armor", 369: "Elite Jannisary", 360: "Elite Longbow", 363: "Elite Throwing Axemen",
    372: "Unique Heroic Viking LBT", 244: "Heavy Demolition", 376: "Elite Cannon Galley", 12: "Crop rotation",
    13: "Heavy plow", 14: "Horse collar", 54: "Stone cutting",
}

def research_name(tid):
    if tid in RESEARCH_EXCEPTIONS:
        return RESEARCH_EXCEPTIONS[tid]
    return " ".join(p[:1].upper() + p[1:] for p in RESEARCH_WORDS[tid].split("-"))

def tech(tid, name, location, costs, time, required=(), required_count=None, commands=None, button=1, civ=-1,
         label=None, help_text=None):
    if tid in RESEARCH_WORDS:
        name = research_name(tid)
    TECHS[tid] = {
        "name": name, "label": label if label is not None else name, "help": help_text or ("Research <b>%s<b> (%d s) <cost>" % (label if label is not None else name, time)),
        "required": list(required), "required_count": len(required) if required_count is None else required_count,
        "costs": costs, "civ": civ, "location": location, "time": time, "effect": tid if commands is not None else -1,
        "type": 0, "icon": tid % 100, "button": button,
    }
    if commands is not None:
        EFFECTS[tid] = {"commands": commands}

# Ages: slot 6 holds the age; age 2 swaps the town centre and house art and opens trade carts and stone walls,
# age 3 opens the navy.
tech(104, "Dark Age", -1, [], 0, commands=[[1, 6, 0, 0, 0]], button=0)
tech(101, "Feudal Age", 109, [[FOOD, 500, 1]], 130, required=[120], required_count=1,
     commands=[[1, 6, 0, 0, 1], [3, 109, 823, 0, 0], [3, 70, 824, 0, 0], [2, 128, 1, 0, 0], [2, 117, 1, 0, 0]])
tech(102, "Castle Age", 109, [[FOOD, 800, 1], [GOLD, 200, 1]], 160, required=[101], required_count=1,
     commands=[[1, 6, 0, 0, 2], [2, 539, 1, 0, 0], [2, 529, 1, 0, 0], [2, 527, 1, 0, 0], [2, 545, 1, 0, 0]])
tech(103, "Imperial Age", 109, [[FOOD, 1000, 1], [GOLD, 800, 1]], 190, required=[102], required_count=1,
     commands=[[1, 6, 0, 0, 3]])
tech(120, "Dark Age Buildings", -1, [], 0, required=[121, 122, 123], required_count=2, button=0)
for tid, loc, name in ((121, 68, "Mill Built"), (122, 562, "Lumber Camp Built"), (123, 584, "Mining Camp Built")):
    tech(tid, name, loc, [], 0, button=0)
tech(22, "Loom", 109, [[GOLD, 50, 1]], 25, commands=[[4, -1, 4, 0, 15]])
tech(213, "Wheel Barrow", 109, [[FOOD, 150, 1], [WOOD, 75, 1]], 75, required=[101],
     commands=[[5, -1, 4, 5, 1.1], [4, -1, 4, 14, 3]])
tech(67, "Forging", 103, [[FOOD, 150, 1]], 50, required=[101], commands=[[4, -1, 6, 9, 1025]])
tech(74, "Scale Mail Armor", 103, [[FOOD, 100, 1]], 40, required=[101], commands=[[4, -1, 6, 8, 769]])
tech(211, "Padded Archer Armor", 103, [[FOOD, 100, 1]], 40, required=[101], commands=[[4, -1, 0, 8, 769]])
tech(222, "Man-At-Arms", 12, [[FOOD, 100, 1], [GOLD, 40, 1]], 40, required=[101], commands=[[3, 74, 75, 0, 0]],
     label="Man-at-Arms")
tech(15, "Guilds", 84, [[FOOD, 300, 1], [GOLD, 200, 1]], 50, required=[102], commands=[[1, 78, 0, 0, 0.15]])
tech(23, "Coinage", 84, [[FOOD, 200, 1], [GOLD, 100, 1]], 50, required=[101], commands=[[1, 46, 0, 0, 0.2]])
tech(17, "Banking", 84, [[FOOD, 300, 1], [GOLD, 200, 1]], 50, required=[23], commands=[[1, 46, 0, 0, 0]])
tech(19, "Cartography", 84, [[FOOD, 100, 1], [GOLD, 100, 1]], 60, required=[101], commands=[[1, 50, 0, 0, 1]])
tech(374, "Careening", 45, [[FOOD, 250, 1], [GOLD, 150, 1]], 60, required=[102],
     commands=[[4, 539, -1, 8, 769], [4, 545, -1, 2, 5]])
tech(34, "War Galley", 45, [[FOOD, 230, 1], [GOLD, 100, 1]], 50, required=[102], commands=[[3, 539, 21, 0, 0]])
tech(375, "Dry Dock", 45, [[FOOD, 600, 1], [GOLD, 400, 1]], 60, required=[102], commands=[[5, -1, 22, 5, 1.15]])
tech(140, "Guard Tower", 209, [[FOOD, 100, 1], [WOOD, 250, 1]], 30, required=[102], commands=[[3, 79, 234, 0, 0]])
tech(316, "Redemption", 104, [[GOLD, 475, 1]], 50, required=[102], commands=[[1, 28, 0, 0, 1]])
tech(319, "Atonement", 104, [[GOLD, 325, 1]], 40, required=[102], commands=[[1, 27, 0, 0, 1]])
tech(408, "Spies", 82, [[GOLD, 200, 1]], 1, required=[102], commands=[[1, 183, 0, 0, 1]])
# A civilisation bonus kept off the tech tree: every civilisation disables it, and its price change shows
# the type-101 command.
tech(124, "C-Bonus, 1/2 Price Techs", -1, [], 0, commands=[[101, 22, 3, 0, 25], [103, 22, 0, 0, 10]], button=0)
tech(380, "Heated Shot", 209, [[FOOD, 350, 1], [GOLD, 100, 1]], 30, required=[102],
     commands=[[4, -1, 52, 9, 1028]])

# The remaining research words: unit-line upgrades become type-3 commands, the rest small bonuses.
UPGRADES = {
    237: ("Arbalest", 87, [(24, 492)]), 100: ("Crossbowman", 87, [(4, 24)]), 98: ("Elite Skirmisher", 87, [(7, 6)]),
    218: ("Heavy Cavalry Archer", 87, [(39, 474)]), 264: ("Champion", 12, [(473, 567)]),
    207: ("Long Swordsman", 12, [(75, 77)]), 197: ("Pikeman", 12, [(93, 358)]),
    217: ("Two-Handed Swordsman", 12, [(77, 473)]), 246: ("Fast Fire Ship", 45, [(529, 532)]),
    35: ("Galleon", 45, [(21, 442)]), 244: ("Heavy Demolition", 45, [(527, 528)]),
    376: ("Elite Cannon Galley", 45, [(420, 691)]), 372: ("Elite Longboat", 45, [(250, 533)]),
    96: ("Capped Ram", 49, [(35, 422)]), 255: ("Siege Ram", 49, [(422, 548)]), 257: ("Onager", 49, [(280, 550)]),
    320: ("Siege Onager", 49, [(550, 588)]), 239: ("Heavy Scorpion", 49, [(279, 542)]),
    209: ("Cavalier", 101, [(38, 283)]), 265: ("Paladin", 101, [(283, 569)]), 236: ("Heavy Camel", 101, [(329, 330)]),
    254: ("Light Cavalry", 101, [(448, 546)]), 63: ("Keep", 209, [(234, 235)]),
    194: ("Fortified Wall", 209, [(117, 155)]),
}
for tid, (name, loc, pairs) in UPGRADES.items():
    tech(tid, name, loc, [[FOOD, 200, 1], [GOLD, 150, 1]], 45, required=[102],
         commands=[[3, a, b, 0, 0] for a, b in pairs])
ENABLES = {85: ("Hand Cannon", 209, 5), 37: ("Cannon Galleon", 45, 420), 188: ("Bombard Cannon", 209, 36),
           64: ("Bombard Tower", 209, 236), 94: ("Scorpion", 49, 279)}
for tid, (name, loc, unit) in ENABLES.items():
    tech(tid, name, loc, [[FOOD, 300, 1], [GOLD, 300, 1]], 60, required=[103], commands=[[2, unit, 1, 0, 0]])
def jobs(job, attribute, factor):
    """Type-5 commands scaling an attribute of both job units of a job."""
    return [[5, S.job_unit(job, female), -1, attribute, factor] for female in (False, True)]

BONUSES = {  # tech: (name, location, command or list of commands)
    215: ("Squires", 12, [5, -1, 6, 5, 1.1]), 90: ("Tracking", 12, [4, -1, 6, 1, 1]),
    75: ("Blast Furnace", 103, [4, -1, 6, 9, 1026]), 200: ("Bodkin Arrow", 103, [4, -1, 0, 9, 769]),
    201: ("Bracer", 103, [4, -1, 0, 12, 1]), 82: ("Chain Barding Armor", 103, [4, -1, 12, 8, 1025]),
    76: ("Chain Mail Armor", 103, [4, -1, 6, 8, 1025]), 199: ("Fletching", 103, [4, -1, 0, 12, 1]),
    68: ("Iron casting", 103, [4, -1, 6, 9, 1025]), 212: ("Leather Archer Armor", 103, [4, -1, 0, 8, 1025]),
    80: ("Plate Barding Armor", 103, [4, -1, 12, 8, 1026]), 77: ("Plate Mail Armor", 103, [4, -1, 6, 8, 1026]),
    219: ("Ring Archer Armor", 103, [4, -1, 0, 8, 1026]), 81: ("Scale Barding Armor", 103, [4, -1, 12, 8, 1025]),
    315: ("Conscription", 82, [5, -1, 6, 101, 0.75]), 379: ("Hoardings", 82, [5, -1, 52, 0, 1.2]),
    321: ("Sappers", 82, [4, -1, 4, 9, 1039]), 373: ("Shipwright", 45, [5, -1, 22, 104, 0.8]),
    203: ("Bow Saw", 562, jobs("LUM", 13, 1.1)), 202: ("Double-Bit Axe", 562, jobs("LUM", 13, 1.1)),
    221: ("Two-Man Saw", 562, jobs("LUM", 13, 1.1)), 12: ("Crop rotation", 68, [4, 50, -1, 21, 175]),
    13: ("Heavy plow", 68, [4, 50, -1, 21, 125]), 14: ("Horse collar", 68, [4, 50, -1, 21, 75]),
    55: ("Gold Mining", 584, jobs("GLD", 13, 1.15)), 182: ("Gold Shaft Mining", 584, jobs("GLD", 13, 1.15)),
    278: ("Stone Mining", 584, jobs("MIN", 13, 1.15)), 279: ("Stone Shaft Mining", 584, jobs("MIN", 13, 1.15)),
    230: ("Block Printing", 104, [4, 125, -1, 12, 3]), 45: ("Faith", 104, [1, 35, 1, 0, 0.5]),
    252: ("Fervor", 104, [5, 125, -1, 5, 1.15]), 233: ("Illumination", 104, [1, 35, 1, 0, 1]),
    231: ("Sanctity", 104, [4, 125, -1, 0, 15]), 39: ("Husbandry", 101, [5, -1, 12, 5, 1.1]),
    249: ("Hand Cart", 109, [4, -1, 4, 14, 5]), 280: ("Town Patrol", 109, [4, 109, -1, 1, 4]),
    8: ("Town Watch", 109, [4, 109, -1, 1, 4]), 51: ("Architecture", 209, [5, -1, 3, 0, 1.1]),
    93: ("Ballistics", 209, [0, -1, 0, 19, 1]), 47: ("Chemistry", 209, [4, -1, 0, 9, 769]),
    322: ("Murder Holes", 209, [0, 79, -1, 20, 0]), 377: ("Siege Engineers", 209, [4, -1, 13, 12, 1]),
    50: ("Masonry", 209, [5, -1, 3, 0, 1.1]), 54: ("Stone cutting", 209, [5, 584, -1, 0, 1.1]),
}
for tid, (name, loc, command) in BONUSES.items():
    tech(tid, name, loc, [[FOOD, 150, 1], [GOLD, 100, 1]], 40, required=[101],
         commands=command if isinstance(command[0], list) else [command])

# ---- Civilisations ------------------------------------------------------------------------------------------

CIV_NAMES = ["Gaia", "Norse", "Byzantines", "Chinese", "Britons", "Franks", "Goths", "Japanese", "Mongols",
             "Persians", "Saracens", "Turks", "Teutons", "Celts"]
# Civ c (1 to 13) owns the unique line UNIQUE[c - 1].
UNIQUE_BY_CIV = {c: UNIQUE[c - 1] for c in range(1, 14)}
for civ, (base_id, elite_id, bname, ename, cls, tech_id) in UNIQUE_BY_CIV.items():
    label = S.label(elite_id)
    tech(tech_id, label, 82, [[FOOD, 900, 1], [GOLD, 450, 1]], 60, required=[103], civ=civ,
         commands=[[3, base_id, elite_id, 0, 0]])

def resources():
    slots = [0.0] * 200
    slots[23], slots[24], slots[25], slots[58] = 102, 103, 101, 104
    slots[35], slots[36], slots[46], slots[78] = 2.0, 175, 0.3, 0.3
    slots[84], slots[85], slots[88] = 3, 1.0, 2000
    slots[67] = 1.0  # monks may convert from the start: the panel shows Convert while it is above 0
    return slots

AGE_GATED = {128, 117, 539, 529, 527, 545, 5, 420, 36, 236, 279}
NATURE = set(range(264, 274)) | {411, 348, 349, 350, 351, 833, 834, 831, 832, 830, 835, 826, 827, 48, 829, 836, 837,
                                 838, 839, 840, 841, 842, 843, 844, 845, 846, 847, 848, 849, 850, 851, 852, 853, 855, 854,
                                 859, 860, 861, 862, 863, 864, 865, 869, 870, 871, 872, 331, 823, 824}
UNIQUE_IDS = {u for line in UNIQUE for u in line[:2]}
COMMON = sorted(u for u in UNITS if u not in NATURE and u not in UNIQUE_IDS and u not in AGE_GATED)

# Command types 0 and 6 and 103 show in civilisation bonuses; every tree disables the bonus tech 124.
CIV_BONUS = {
    1: [[0, 448, -1, 1, 6]],                 # scouts see 6 tiles
    2: [[5, 82, -1, 106, 0.85]],             # castles cost 15% less stone
    3: [[6, 85, 0, 0, 0.9]],                 # research costs 10% less
    4: [[5, 50, -1, 104, 0.75], [102, 0, 0, 0, 380]],  # farms cost 25% less wood; no heated shot
    5: [[103, 22, 0, 1, -5]],                # loom 5 s faster
    6: [[5, -1, 6, 100, 0.85]],              # infantry 15% cheaper
    7: [[4, -1, 21, 13, 0.1]],               # fishing ships work faster
    8: [[5, 448, -1, 5, 1.1]],
    9: [[4, 109, -1, 0, 200]],
    10: [[5, 84, -1, 100, 0.75]],
    11: [[4, -1, 44, 0, 10]],
    12: [[4, 82, -1, 8, 1026]],
    13: [[5, -1, 6, 5, 1.1]],
}
TEAM_BONUS = {1: [4, 13, -1, 5, 0.1], 2: [1, 77, 1, 0, 2.0], 4: [4, 38, -1, 1, 2]}

# ---- Ages gate what the tree shows ----------------------------------------------------------------------------
# A building or unit the technology tree places in a later age opens with that age's advance; one a research
# brings (an upgrade, a unit it enables) comes with the research alone, so an upgraded form is never trained
# beside its base. The tree's ages are make_techtree.py's, so the two cannot drift apart.
import make_techtree as TREE  # noqa: E402

AGE_OPENER = {age: tid for tid, age in TREE.AGE_RESEARCH.items()}
UPGRADED = {c[2] for tid, e in EFFECTS.items() if tid < 600 for c in e["commands"] if c[0] == 3}
BY_RESEARCH = {c[1] for tid, e in EFFECTS.items() if tid < 600 for c in e["commands"] if c[0] == 2 and c[2] == 1}
# Gates laid along a wall open with the gate itself.
SAME_AGE_AS = {856: 487, 857: 487}

def tree_age(uid):
    """The age the tree shows a building or unit in; 1 for what it does not show."""
    uid = SAME_AGE_AS.get(uid, uid)
    if uid in TREE.BUILDINGS:
        return TREE.BUILDINGS[uid][0]
    if UNITS[uid]["type"] not in (70, 80) or UNITS[uid]["train_loc"] not in TREE.BUILDINGS:
        return 1
    if uid in UNIQUE_IDS:
        return TREE.UNIQUE_AGE
    return TREE.BASE_AGE.get(uid, 2)

AGE_GATES = {age: [] for age in AGE_OPENER}
for uid in sorted(UNITS):
    if uid in NATURE or uid in UNIQUE_IDS or uid in UPGRADED or uid in BY_RESEARCH:
        continue
    if tree_age(uid) > 1:
        AGE_GATES[tree_age(uid)].append(uid)
# Each age's opening is a research of its own that follows the advance at once (it needs nothing else and
# is made nowhere), so the tree keeps showing the advance with what it alone brings.
AGE_OPENS = {2: (444, "Feudal Age Opens"), 3: (445, "Castle Age Opens"), 4: (446, "Imperial Age Opens")}
for age, (tid, name) in sorted(AGE_OPENS.items()):
    tech(tid, name, -1, [], 0, required=[AGE_OPENER[age]], button=0,
         commands=[[2, uid, 1, 0, 0] for uid in AGE_GATES[age]])
STARTING = sorted(u for u in COMMON if u not in UPGRADED and tree_age(u) == 1)

CIVS = []
for civ, name in enumerate(CIV_NAMES):
    record = {"id": civ, "name": name, "tech_tree": -1, "team_bonus": -1, "resources": resources(), "enabled": []}
    if civ > 0:
        tree_id, bonus_id = 600 + civ, 650 + civ
        EFFECTS[tree_id] = {"commands": [[102, 0, 0, 0, 124]] + CIV_BONUS[civ]}
        record["tech_tree"] = tree_id
        team = TEAM_BONUS.get(civ, [4, -1, 4, 5, 0.05])
        EFFECTS[bonus_id] = {"commands": [team]}
        record["team_bonus"] = bonus_id
        record["enabled"] = list(STARTING)
        # The civilisation's own unit opens with the castle's age, through a research of its own.
        opens = 430 + civ
        tech(opens, S.label(UNIQUE_BY_CIV[civ][0]), -1, [], 0, required=[AGE_OPENER[TREE.UNIQUE_AGE]], civ=civ,
             button=0, commands=[[2, UNIQUE_BY_CIV[civ][0], 1, 0, 0]])
    CIVS.append(record)

# ---- Panel buttons --------------------------------------------------------------------------------------------
# A unit's rules button is its card's. A building's researches take its free slots in id order (wrapping round
# when they outnumber them, so a later one shows once an earlier one is done); the age advances share slot 4 of
# the town centre. Slot 5 is the gather point of a building that trains, 9 and 10 those of one that holds units,
# 15 the town bell.

AGE_SLOT = 4
AGE_TECHS = (101, 102, 103)

for uid, u in UNITS.items():
    if u["button"] > 0:
        u["button"] = S.BY_ID[uid].get("button", u["button"])

for loc in sorted({t["location"] for t in TECHS.values() if t["location"] >= 0}):
    trained = {u["button"] for u in UNITS.values() if u["train_loc"] == loc}
    taken = set(trained) | {15}
    if trained:
        taken.add(5)
    if UNITS[loc].get("garrison", 0) > 0:
        taken |= {9, 10}
    ages = [tid for tid in sorted(TECHS) if TECHS[tid]["location"] == loc and tid in AGE_TECHS]
    if ages:
        taken.add(AGE_SLOT)
        for tid in ages:
            TECHS[tid]["button"] = AGE_SLOT
    free = [b for b in range(1, 15) if b not in taken]
    rest = [tid for tid in sorted(TECHS) if TECHS[tid]["location"] == loc and TECHS[tid]["button"] > 0
            and tid not in AGE_TECHS]
    for i, tid in enumerate(rest):
        TECHS[tid]["button"] = free[i % len(free)]

# ---- Output ---------------------------------------------------------------------------------------------------

def check():
    for uid, u in UNITS.items():
        for key in ("train_loc", "dead_unit", "projectile", "secondary_projectile", "transform_unit", "head_unit",
                    "stack_unit"):
            v = u.get(key, -1)
            assert v == -1 or v in UNITS, (uid, key, v)
        for a in u.get("annexes", []):
            assert a[0] in UNITS, (uid, a)
    for tid, t in TECHS.items():
        assert t["location"] == -1 or t["location"] in UNITS, (tid, t["location"])
        for r in t["required"]:
            assert r in TECHS, (tid, r)
    for e in EFFECTS.values():
        for c in e["commands"]:
            if c[0] in (2, 3):
                assert c[1] in UNITS and (c[0] == 2 or c[2] in UNITS), c
    types = {c[0] for e in EFFECTS.values() for c in e["commands"]}
    assert {0, 1, 2, 3, 4, 5, 6, 101, 102, 103} <= types, types

    assert set(RESEARCH_WORDS) <= set(TECHS), set(RESEARCH_WORDS) - set(TECHS)

check()
DOC = {
    "terrain_restrictions": RESTRICTIONS,
    "units": {str(k): v for k, v in UNITS.items()},
    "techs": {str(k): v for k, v in TECHS.items()},
    "effects": {str(k): v for k, v in EFFECTS.items()},
    "civs": CIVS,
}
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "extracted_data", "rules.json")
with open(out, "w", encoding="utf-8") as f:
    json.dump(DOC, f, sort_keys=True, indent=1, ensure_ascii=True)
    f.write("\n")
print("wrote %s: %d units, %d techs, %d effects, %d civs" % (os.path.normpath(out), len(UNITS), len(TECHS),
                                                             len(EFFECTS), len(CIVS)))
