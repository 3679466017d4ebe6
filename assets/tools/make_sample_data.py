#!/usr/bin/env python3
"""Writes the art and interface half of the sample data set into assets/extracted_data/:
units.json, graphics.json, shadows.json, animations.json, annexes.dat.json, annexes.overrides.json,
interface.json, terrain.json, buildings.json and media.json.

Every figure is invented for this project. Run from anywhere; the output is deterministic (sorted keys),
so a diff of the JSON shows exactly what a change to this script did. The build never runs it.
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "extracted_data")

# ---------------------------------------------------------------------------------------------------
# Units: (id, name, type, class, card name, kind, extra)
#   kind: vil (villager), job, civ (other civilian), foot, arch, cav, siege, ship, bld, tree, obj,
#         animal, remains, missile, marker, cliff, piece (art-only annex piece)
# ---------------------------------------------------------------------------------------------------
U = []


def unit(uid, name, typ, cls, card, kind, **extra):
    U.append(dict(id=uid, name=name, type=typ, cls=cls, card=card, kind=kind, **extra))


# Villagers and civilians
unit(83, "VMBAS", 70, 4, "Villager", "vil", train=109, time=25, cost={0: 50}, hp=25, atk=3, range=0, los=4,
     button=1, drops=[109], carry=10, rate=1.0)
unit(800, "VFBAS", 70, 4, "Villager", "vil", train=-1, time=25, cost={0: 50}, hp=25, atk=3, range=0, los=4,
     button=1, drops=[109], carry=10, rate=1.0)
JOBS = [  # suffix, card name, drop sites, work rate, carried resource (ResourceType)
    ("BLD", "Builder", [], 1.0, None),
    ("FAR", "Farmer", [68, 109], 0.33, 0),
    ("FOR", "Forager", [68, 109], 0.31, 0),
    ("GLD", "Gold Miner", [584, 109], 0.38, 2),
    ("HUN", "Hunter", [68, 109], 0.41, 0),
    ("LUM", "Lumberjack", [562, 109], 0.39, 1),
    ("MIN", "Stone Miner", [584, 109], 0.36, 3),
    ("SHE", "Shepherd", [68, 109], 0.33, 0),
    ("FIS", "Fisherman", [68, 109], 0.43, 0),
    ("REP", "Repairer", [], 12.5, None),
]
jid = 801
for suffix, card, drops, rate, _ in JOBS:
    for sex in "MF":
        unit(jid, "V" + sex + suffix, 70, 4, card, "job", train=-1, time=25, cost={0: 50}, hp=25, atk=3, range=0,
             los=4, button=1, drops=drops, carry=10, rate=rate)
        jid += 1
assert jid == 821
unit(448, "SCOUT", 70, 12, "Scout Cavalry", "cav", train=101, time=30, cost={0: 80}, hp=45, atk=3, marm=0, parm=2,
     los=4, button=1, scout=True)
unit(125, "MONKX", 70, 18, "Monk", "civ", train=104, time=51, cost={2: 100}, hp=30, atk=0, range=9, los=11,
     button=1, worker=True, rate=1.0)
unit(854, "MONKR", 70, 43, "Monk", "civ", train=-1, time=0, cost={}, hp=30, atk=0, range=9, los=11, worker=True)
unit(128, "TCART", 70, 19, "Trade Cart", "civ", train=84, time=51, cost={1: 100, 2: 50}, hp=70, los=7, button=1,
     worker=True, carry=0)
unit(855, "TCARTF", 70, 19, "Trade Cart", "civ", train=-1, time=0, cost={}, hp=70, los=7, worker=True)
unit(17, "COGXX", 70, 2, "Trade Cog", "ship", train=45, time=36, cost={1: 100, 2: 50}, hp=80, los=6, button=2,
     worker=True)
unit(859, "KINGX", 70, 59, "King", "foot", train=-1, time=0, cost={}, hp=75, atk=2, los=6, select=5)

# Military
FOOT = [  # id, name, class, card, train, button, cost, hp, attack, melee, pierce
    (74, "SPRMN", 6, "Militia", 12, 1, {0: 60, 2: 20}, 40, 4, 0, 1),
    (75, "MANAR", 6, "Man-at-Arms", 12, 1, {0: 60, 2: 20}, 45, 6, 0, 1),
    (77, "LSWRD", 6, "Long Swordsman", 12, 1, {0: 60, 2: 20}, 60, 9, 1, 1),
    (473, "THSWD", 6, "Two-Handed Swordsman", 12, 1, {0: 60, 2: 20}, 60, 11, 1, 1),
    (567, "CHAMP", 6, "Champion", 12, 1, {0: 60, 2: 20}, 70, 13, 1, 1),
    (93, "PKEMN", 6, "Spearman", 12, 2, {0: 35, 1: 25}, 45, 3, 0, 0),
    (358, "PIKEM", 6, "Pikeman", 12, 2, {0: 35, 1: 25}, 55, 4, 0, 0),
]
for uid, name, cls, card, train, button, cost, hp, atk, marm, parm in FOOT:
    unit(uid, name, 70, cls, card, "foot", train=train, time=21, cost=cost, hp=hp, atk=atk, marm=marm, parm=parm,
         los=4, button=button)
ARCH = [
    (4, "ARCHR", 0, "Archer", {1: 25, 2: 45}, 30, 4, 4),
    (24, "CROSS", 0, "Crossbowman", {1: 25, 2: 45}, 35, 5, 5),
    (492, "ARBAL", 0, "Arbalest", {1: 25, 2: 45}, 40, 6, 5),
    (7, "SKRMS", 0, "Skirmisher", {0: 25, 1: 35}, 30, 2, 4),
    (6, "ESKRM", 0, "Elite Skirmisher", {0: 25, 1: 35}, 35, 3, 5),
    (39, "CVRCH", 36, "Cavalry Archer", {1: 40, 2: 70}, 50, 6, 4),
    (474, "HCVAR", 36, "Heavy Cavalry Archer", {1: 40, 2: 70}, 60, 7, 4),
    (5, "HCANN", 44, "Hand Cannoneer", {0: 45, 2: 50}, 35, 17, 7),
]
for i, (uid, name, cls, card, cost, hp, atk, rng) in enumerate(ARCH):
    unit(uid, name, 70, cls, card, "arch", train=87, time=35, cost=cost, hp=hp, atk=atk, range=rng, los=rng + 2,
         button=1 + i % 4)
CAV = [
    (38, "KNGHT", 12, "Knight", {0: 60, 2: 75}, 100, 10, 2, 2),
    (283, "CVLRY", 12, "Cavalier", {0: 60, 2: 75}, 120, 12, 2, 2),
    (569, "PALDN", 12, "Paladin", {0: 60, 2: 75}, 160, 14, 2, 3),
    (546, "LTCAV", 12, "Light Cavalry", {0: 80}, 60, 7, 0, 2),
    (329, "CAMEL", 12, "Camel", {0: 55, 2: 60}, 100, 6, 0, 0),
    (330, "HCAML", 12, "Heavy Camel", {0: 55, 2: 60}, 120, 7, 0, 0),
]
for i, (uid, name, cls, card, cost, hp, atk, marm, parm) in enumerate(CAV):
    unit(uid, name, 70, cls, card, "cav", train=101, time=30, cost=cost, hp=hp, atk=atk, marm=marm, parm=parm,
         los=4, button=2 + i % 3)
UNIQUE = [  # base id, base name, elite id, elite name, class, card, ranged
    (692, "BERSK", 694, "EBERS", 6, "Berserk", False),
    (40, "CATAP", 553, "ECATA", 12, "Cataphract", False),
    (73, "CHUKN", 559, "ECHUK", 0, "Chu Ko Nu", True),
    (41, "HUSKR", 555, "EHUSK", 6, "Huskarl", False),
    (46, "JANNI", 557, "EJANN", 44, "Janissary", True),
    (8, "LNGBW", 530, "ELGBW", 0, "Longbowman", True),
    (282, "MAMEL", 556, "EMAME", 12, "Mameluke", True),
    (11, "MANGU", 561, "EMANG", 36, "Mangudai", True),
    (291, "SAMUR", 560, "ESAMU", 6, "Samurai", False),
    (25, "TKNIT", 554, "ETKNI", 6, "Teutonic Knight", False),
    (281, "TAXMN", 531, "ETAXM", 6, "Throwing Axeman", True),
    (239, "WELEF", 558, "EWELE", 12, "War Elephant", False),
    (232, "WOADR", 534, "EWOAD", 6, "Woad Raider", False),
]
for base, bname, elite, ename, cls, card, ranged in UNIQUE:
    kind = "arch" if ranged else ("cav" if cls == 12 else "foot")
    for uid, name, label, hp in ((base, bname, card, 60), (elite, ename, "Elite " + card, 75)):
        unit(uid, name, 70, cls, label, kind, train=82, time=20, cost={0: 60, 2: 55}, hp=hp, atk=8,
             range=5 if ranged else 0, los=6 if ranged else 4, button=1, marm=1, parm=1)

# Siege and ships
SIEGE = [
    (35, "BTRAM", 13, "Battering Ram", {1: 160, 2: 75}, 175, 2, 0),
    (422, "CPRAM", 13, "Capped Ram", {1: 160, 2: 75}, 200, 3, 0),
    (548, "SGRAM", 13, "Siege Ram", {1: 160, 2: 75}, 270, 4, 0),
    (280, "MANGO", 13, "Mangonel", {1: 160, 2: 135}, 50, 40, 7),
    (550, "ONAGR", 13, "Onager", {1: 160, 2: 135}, 60, 50, 8),
    (588, "SGONA", 13, "Siege Onager", {1: 160, 2: 135}, 70, 75, 8),
    (279, "SCRPN", 55, "Scorpion", {1: 75, 2: 75}, 40, 12, 7),
    (542, "HSCRP", 55, "Heavy Scorpion", {1: 75, 2: 75}, 50, 16, 7),
    (36, "BCANN", 13, "Bombard Cannon", {1: 225, 2: 225}, 80, 40, 12),
]
for i, (uid, name, cls, card, cost, hp, atk, rng) in enumerate(SIEGE):
    unit(uid, name, 70, cls, card, "siege", train=49, time=36, cost=cost, hp=hp, atk=atk, range=rng, los=rng + 2,
         button=1 + i % 5, marm=0, parm=180 if cls == 13 and rng == 0 else 6)
unit(42, "PTREB", 80, 51, "Trebuchet", "siege", train=82, time=50, cost={1: 200, 2: 200}, hp=150, atk=0, los=10,
     button=2, footprint=0)
unit(331, "TREBU", 80, 54, "Trebuchet", "siege", train=-1, time=0, cost={}, hp=150, atk=200, range=14, los=16,
     footprint=0)
SHIPS = [
    (539, "SGALY", "Galley", {1: 90, 2: 30}, 120, 6, 5, 3),
    (21, "GALLY", "War Galley", {1: 90, 2: 30}, 135, 7, 6, 3),
    (442, "GALON", "Galleon", {1: 90, 2: 30}, 165, 8, 7, 3),
    (529, "FRGAL", "Fire Ship", {1: 75, 2: 45}, 100, 2, 2, 4),
    (532, "FFSHP", "Fast Fire Ship", {1: 75, 2: 45}, 120, 3, 2, 4),
    (527, "RMSHP", "Demolition Ship", {1: 70, 2: 50}, 60, 110, 0, 5),
    (528, "HDSHP", "Heavy Demolition Ship", {1: 70, 2: 50}, 60, 140, 0, 5),
    (420, "CANGA", "Cannon Galleon", {1: 200, 2: 150}, 120, 35, 19, 6),
    (691, "ECANG", "Elite Cannon Galleon", {1: 200, 2: 150}, 150, 45, 20, 6),
    (250, "LNGBT", "Longboat", {1: 100, 2: 50}, 130, 7, 6, 1),
    (533, "ELGBT", "Elite Longboat", {1: 100, 2: 50}, 160, 8, 7, 1),
]
for uid, name, card, cost, hp, atk, rng, button in SHIPS:
    unit(uid, name, 70, 22, card, "ship", train=82 if uid in (250, 533) else 45, time=60, cost=cost, hp=hp,
         atk=atk, range=rng, los=rng + 2, button=button, fighter=True)
unit(13, "FSHSP", 70, 21, "Fishing Ship", "ship", train=45, time=40, cost={1: 75}, hp=60, los=5, button=1,
     worker=True, drops=[45], carry=15, rate=0.49)
unit(545, "XPORT", 70, 20, "Transport Ship", "ship", train=45, time=45, cost={1: 125}, hp=100, los=5, button=3)

# Buildings: id, name, class, card, footprint, cost, hp, build page, button, builder time
BUILDINGS = [
    (109, "RTWC", 3, "Town Center", 5, {1: 275}, 2400, 2, 1, 150),
    (823, "RTWC2", 3, "Town Center", 5, {1: 275}, 2400, 0, 1, 150),
    (621, "RTWC1X", 3, "Town Center", 5, {1: 275, 3: 100}, 2400, 2, 1, 300),
    (70, "HOUS", 3, "House", 2, {1: 30}, 550, 2, 2, 25),
    (824, "HOUS2", 3, "House", 2, {1: 30}, 550, 0, 2, 25),
    (50, "FARM", 49, "Farm", 3, {1: 60}, 480, 2, 3, 15),
    (199, "FTRAP", 49, "Fish Trap", 2, {1: 100}, 50, 0, 4, 40),
    (68, "MILL", 3, "Mill", 2, {1: 100}, 1000, 2, 5, 35),
    (562, "SMIL", 3, "Lumber Camp", 2, {1: 100}, 1000, 2, 6, 35),
    (584, "MCAMP", 3, "Mining Camp", 2, {1: 100}, 1000, 2, 7, 35),
    (45, "DOCK", 3, "Dock", 3, {1: 150}, 1800, 2, 8, 35),
    (84, "MRKT", 3, "Market", 4, {1: 175}, 2100, 2, 9, 60),
    (276, "WNDR", 3, "Wonder", 5, {1: 1000, 2: 1000, 3: 1000}, 4800, 2, 10, 3500),
    (12, "BRKS", 3, "Barracks", 3, {1: 175}, 1200, 10, 1, 50),
    (87, "ARRG", 3, "Archery Range", 3, {1: 175}, 1500, 10, 2, 50),
    (101, "STBL", 3, "Stable", 3, {1: 175}, 1500, 10, 3, 50),
    (49, "SIWS", 3, "Siege Workshop", 4, {1: 200}, 1500, 10, 4, 40),
    (103, "BLAC", 3, "Blacksmith", 3, {1: 150}, 1800, 10, 5, 40),
    (104, "CRCH", 3, "Monastery", 3, {1: 175}, 2100, 10, 6, 40),
    (209, "UNIV", 3, "University", 4, {1: 200}, 2100, 10, 7, 60),
    (82, "CSTL", 3, "Castle", 4, {3: 650}, 4800, 10, 8, 200),
    (79, "WCTW", 52, "Watch Tower", 1, {1: 25, 3: 125}, 700, 10, 9, 80),
    (234, "GTOWR", 52, "Guard Tower", 1, {1: 25, 3: 125}, 1000, 0, 9, 80),
    (235, "KEEPX", 52, "Keep", 1, {1: 25, 3: 125}, 2250, 0, 9, 80),
    (236, "BTOWR", 52, "Bombard Tower", 1, {2: 100, 3: 125}, 2220, 10, 10, 80),
    (598, "OUTP", 52, "Outpost", 1, {1: 25, 3: 25}, 500, 10, 11, 15),
    (72, "WALL", 27, "Palisade Wall", 1, {1: 2}, 250, 10, 12, 6),
    (117, "WALL2", 27, "Stone Wall", 1, {3: 5}, 1800, 10, 13, 10),
    (155, "FWALL", 27, "Fortified Wall", 1, {3: 5}, 3000, 0, 13, 10),
    (487, "GTAX2", 39, "Gate", 4, {3: 30}, 2750, 10, 14, 70),
    (856, "GTAA2", 39, "Gate", 4, {3: 30}, 2750, 0, 14, 70),
    (857, "GTBA2", 39, "Gate", 4, {3: 30}, 2750, 0, 14, 70),
    (860, "GTSTA", 39, "Gate", 1, {}, 2750, 0, 14, 70),
    (861, "GTSTB", 39, "Gate", 1, {}, 2750, 0, 14, 70),
    (862, "GTSITE", 39, "Gate", 4, {3: 30}, 2750, 0, 14, 70),
]
for uid, name, cls, card, fp, cost, hp, page, button, time in BUILDINGS:
    unit(uid, name, 80, cls, card, "bld", train=801, time=time, cost=cost, hp=hp, footprint=fp, page=page,
         button=button, los=8 if uid in (109, 823, 621, 82) else 4)
# Art-only annex pieces of the town centre and the castle
unit(863, "RTWCBACK", 80, 3, "", "piece")
unit(864, "RTWCFRNT", 80, 3, "", "piece")
unit(865, "CSTLANX", 80, 3, "", "piece")

# Nature, remains, markers
for uid, name, card in ((411, "FOAK", "Oak Tree"), (348, "TREEP", "Pine Tree"), (349, "TREEJ", "Jungle Tree"),
                        (350, "TREES", "Snowy Pine Tree"), (351, "TREED", "Desert Tree"), (833, "PTREE", "Palm Tree")):
    unit(uid, name, 0, 15, card, "tree", stores=[1, 100])
unit(834, "STUMP", 0, 11, "Stump", "remains")
unit(831, "GOLDM", 0, 32, "Gold Mine", "obj", stores=[2, 800])
unit(832, "STONM", 0, 8, "Stone Mine", "obj", stores=[3, 350])
unit(830, "FORAG", 0, 7, "Forage Bush", "obj", stores=[0, 125])
unit(835, "FISHX", 0, 5, "Fish", "obj", stores=[0, 200])
unit(826, "SHEEPG", 70, 58, "Sheep", "animal", stores=[0, 100], hp=7)
unit(827, "DEERX", 70, 9, "Deer", "animal", stores=[0, 140], hp=5)
unit(48, "BOARX", 70, 10, "Wild Boar", "animal", stores=[0, 340], hp=75, atk=8)
unit(829, "WOLFX", 70, 10, "Wolf", "animal", hp=25, atk=3)
unit(836, "HAWKX", 70, 38, "Hawk", "animal", hp=1)
unit(837, "RELIC", 0, 42, "Relic", "obj")
unit(838, "ARTCT", 70, 41, "Artefact", "obj", hp=1)
for i in range(10):
    unit(264 + i, "CLIFF" + "ABCDEFGHIJ"[i], 0, 34, "Cliff", "cliff")
unit(839, "FLAGA", 0, 28, "Flag", "marker")
unit(840, "FLARE", 0, 28, "", "marker")
unit(841, "FLARE4", 0, 28, "", "marker")
unit(842, "COBRA", 70, 12, "Cobra Car", "cav", train=-1, time=0, cost={}, hp=200, atk=20, range=7, los=9)
unit(843, "HDSQD", 70, 6, "Hero Squad", "foot", train=-1, time=0, cost={}, hp=150, atk=12, los=6)
unit(844, "ARCHR_D", 0, 11, "", "remains")
unit(845, "FTRAP_D", 0, 11, "", "remains")
unit(846, "FARM_D", 0, 11, "", "remains")
unit(847, "BOARX_D", 0, 11, "", "remains", rots=True)
unit(848, "DEERX_D", 0, 11, "", "remains", rots=True)
unit(850, "ARROW", 0, 60, "", "missile")
unit(851, "TCARW", 0, 60, "", "missile")
unit(852, "TRBST", 0, 60, "", "missile", burst=True)
unit(853, "MNGST", 0, 60, "", "missile", burst=True)
# units.json only: the names the built-in map generator looks up
for uid, name in ((866, "SHEEP"), (867, "BOAR"), (868, "DEER")):
    unit(uid, name, 0, -1, "", "genonly")
unit(869, "NOVIS", 0, -1, "", "invisible")  # neither object art nor idle graphic

# ---------------------------------------------------------------------------------------------------
# Graphics. Every graphic's SLP id equals its graphic id, so graphics.drs must hold SLP g for each.
# ---------------------------------------------------------------------------------------------------
GRAPHICS = {}
RESERVED = {2961, 2962, 4479, 4652}
_next = [100]


def graphic(name, frames, angles, layer, gid=None):
    if gid is None:
        while _next[0] in RESERVED or _next[0] in GRAPHICS:
            _next[0] += 1
        gid = _next[0]
        _next[0] += 1
    assert gid not in GRAPHICS, gid
    GRAPHICS[gid] = {"name": name, "slp_id": gid, "frame_count": frames, "angle_count": angles, "layer": layer}
    return gid


TIMING = {}  # graphic -> (frame_ms, replay_ms, sequence)
BODY, GROUND, SHADOW = 20, 5, 1

graphic("MOVE_MARKER", 8, 1, GROUND, gid=2961)
TIMING[2961] = (50, 0, 8)
graphic("RALLY_FLAG", 10, 1, BODY, gid=2962)
TIMING[2962] = (100, 0, 0)

cliff_graphic = graphic("CLIFF", 24, 1, BODY)

UNITS_JSON, ANIM_UNITS, CARDS, OBJECT_ART, GAIA = {}, {}, {}, {}, {}
SHADOWS, BUILDING_GRAPHICS = {}, {}
ATTACK_SOUND = {}

for u in U:
    uid, name, kind = u["id"], u["name"], u["kind"]
    e = {"name": name, "id": uid}
    angles = 16 if kind == "ship" or name in ("TREBU",) else 8
    if name == "ARCHR":
        angles = 8
    if kind in ("vil", "job", "civ", "foot", "arch", "cav", "siege", "ship") and u["type"] == 70 or name in ("PTREB", "TREBU"):
        stand = graphic(name + "_STAND", 10, angles, BODY)
        walk = graphic(name + "_WALK", 15, angles, BODY)
        attack = graphic(name + "_ATTACK", 10, angles, BODY)
        die = graphic(name + "_DIE", 10, angles, BODY)
        TIMING[stand] = (100, 3000 if u.get("scout") else 0, 0)
        TIMING[walk] = (60, 0, 0)
        TIMING[attack] = (80, 0, 0)
        TIMING[die] = (100, 0, 8)
        working = kind in ("vil", "job") or u.get("worker")
        if working:
            work = graphic(name + "_WORK", 15, angles, BODY)
            carry = graphic(name + "_CARRY", 15, angles, BODY)
            TIMING[work] = (80, 0, 0)
            TIMING[carry] = (60, 0, 0)
        else:
            work, carry = attack, walk
        e.update(idle_graphic0=stand, walking_graphic0=walk, attack_graphic=attack, dying_graphic=die,
                 work_graphic=work, carry_graphic=carry)
        a = {"attack": attack}
        if working:
            a.update(work=work, carry=carry, work_range=0.5 if kind != "civ" else 1.0)
            if name == "MONKX":
                a["work_range"] = 9.0
        ANIM_UNITS[uid] = a
        ATTACK_SOUND[attack] = 109 if kind in ("arch", "ship", "siege") else 108
    elif kind == "animal":
        stand = graphic(name + "_STAND", 10, 8, BODY)
        walk = graphic(name + "_WALK", 15, 8, BODY)
        attack = graphic(name + "_ATTACK", 10, 8, BODY)
        die = graphic(name + "_DIE", 10, 8, BODY)
        TIMING[stand] = (100, 2000, 4) if name == "SHEEPG" else (100, 0, 0)
        TIMING[walk] = (60, 0, 0)
        TIMING[attack] = (80, 0, 0)
        TIMING[die] = (100, 0, 8)
        e.update(idle_graphic0=stand, walking_graphic0=walk, attack_graphic=attack, dying_graphic=die,
                 work_graphic=stand, carry_graphic=walk)
        if name == "HAWKX":
            flap = graphic("HAWKX_FLAP", 12, 8, 30)
            glide = graphic("HAWKX_GLIDE", 1, 8, 30)
            TIMING[flap] = (70, 0, 0)
            e.update(work_graphic=flap, walking_graphic0=glide)
        ANIM_UNITS[uid] = {"attack": attack}
        OBJECT_ART[uid] = {"slp": stand, "frame_count": 10, "angle_count": 8, "frame_ms": 100, "minimap": 145}
    elif kind == "bld":
        generic = graphic(name + "_BODY", 1, 1, BODY)
        rubble = graphic(name + "_RUBBLE", 10 if name == "HOUS" else 8, 1, GROUND)
        build = graphic(name + "_BUILD", 5, 1, BODY)
        shadow = graphic(name + "_SHADOW", 1, 1, SHADOW)
        damage = [graphic(name + "_DAMAGE%d" % i, 4, 1, BODY + 1) for i in (1, 2, 3)]
        TIMING[rubble] = (400 if name == "HOUS" else 150, 0, 8)
        TIMING[build] = (200, 0, 0)
        for d in damage:
            TIMING[d] = (120, 0, 0)
        SHADOWS[generic] = shadow
        e.update(idle_graphic0=generic, dying_graphic=rubble)
        BUILDING_GRAPHICS[uid] = dict(generic=generic, shadow=shadow, damage=damage, build=build)
    elif kind == "piece":
        g = graphic(name + ("_N2" if name == "CSTLANX" else "_BODY"), 1, 1, BODY)
        e.update(idle_graphic0=g)
        if name == "CSTLANX":
            graphic("CSTLANX_N5", 1, 1, BODY)
    elif kind == "tree":
        gid = 4652 if name == "FOAK" else None
        stand = graphic(name + "_STAND", 14 if name == "FOAK" else 10, 1, BODY, gid=gid)
        felled = graphic(name + "_FELLED", 6, 1, BODY)
        TIMING[felled] = (100, 0, 8)
        e.update(idle_graphic0=stand, dying_graphic=felled)
        OBJECT_ART[uid] = {"slp": stand, "frame_count": GRAPHICS[stand]["frame_count"], "angle_count": 1,
                           "frame_ms": 0, "minimap": 224}
    elif kind == "obj":
        frames = {"GOLDM": 7, "STONM": 5, "FORAG": 4, "FISHX": 1, "RELIC": 1, "ARTCT": 1}[name]
        ang = 4 if name == "FISHX" else 1
        stand = graphic(name + "_STAND", frames, ang, BODY, gid=4479 if name == "GOLDM" else None)
        e.update(idle_graphic0=stand)
        if name != "ARTCT":
            OBJECT_ART[uid] = {"slp": stand, "frame_count": frames, "angle_count": ang, "frame_ms": 0,
                               "minimap": {"GOLDM": 158, "STONM": 8, "FORAG": 124, "FISHX": 124, "RELIC": 255}[name]}
    elif kind == "cliff":
        e.update(idle_graphic0=cliff_graphic)
        OBJECT_ART[uid] = {"slp": cliff_graphic, "frame_count": 24, "angle_count": 1, "frame_ms": 0, "minimap": 56}
    elif kind == "remains":
        frames = 2 if u.get("rots") else 1
        stand = graphic(name + "_STAND", frames, 1, GROUND)
        if frames > 1:
            TIMING[stand] = (20000, 0, 8)
        e.update(idle_graphic0=stand)
        OBJECT_ART[uid] = {"slp": stand, "frame_count": frames, "angle_count": 1, "frame_ms": 0, "minimap": 0}
    elif kind == "marker":
        stand = graphic(name + "_STAND", 10 if name.startswith("FLARE") else 1, 1, BODY + 10)
        if name.startswith("FLARE"):
            TIMING[stand] = (100, 0, 0)
        e.update(idle_graphic0=stand)
    elif kind == "missile":
        stand = graphic(name + "_FLY", 1, 16, BODY + 5)
        e.update(idle_graphic0=stand)
        if u.get("burst"):
            burst = graphic(name + "_BURST", 8, 1, BODY + 5)
            TIMING[burst] = (60, 0, 8)
            e.update(dying_graphic=burst)
    elif kind == "genonly":
        src = {"SHEEP": "SHEEPG", "BOAR": "BOARX", "DEER": "DEERX"}[name]
        e.update(idle_graphic0=next(x for x in UNITS_JSON.values() if x["name"] == src)["idle_graphic0"])
    elif kind == "invisible":
        pass
    else:
        raise SystemExit("unknown kind " + kind)
    UNITS_JSON[uid] = e
    if "stores" in u:
        GAIA[uid] = {"resource": u["stores"][0], "amount": u["stores"][1]}

GAIA[837] = {"resource": -1, "amount": 0}  # relics hold nothing

# Remains named by rules "dead_unit": felled tree -> stump; STUMP art sits on the ground layer
assert GRAPHICS[UNITS_JSON[834]["idle_graphic0"]]["layer"] <= 10
assert GRAPHICS[UNITS_JSON[411]["idle_graphic0"]]["layer"] > 10

# ---------------------------------------------------------------------------------------------------
# Building art: generic age-1 art, per architecture one body for ages 1-2 and one for ages 3-4; the town
# centre and the house (and their age-2 variants) change their body every age.
# ---------------------------------------------------------------------------------------------------
ARCHS = "EFMW"
CIV_ARCH = {0: "W", 1: "W", 2: "W", 3: "E", 4: "W", 5: "M", 6: "E", 7: "F", 8: "E", 9: "M", 10: "F", 11: "W",
            12: "F", 13: "M"}
ART = {}
for uid, bg in BUILDING_GRAPHICS.items():
    name = UNITS_JSON[uid]["name"]
    ages = {"1": {"": {"body": bg["generic"], "shadow": bg["shadow"], "damage": bg["damage"]}}}
    per_age = uid in (109, 823, 70, 824)
    for arch in ARCHS:
        era_body = {}
        for age in (1, 2, 3, 4):
            key = age if per_age else (1 if age <= 2 else 3)
            if key not in era_body:
                era_body[key] = graphic("%s_A%d_%s" % (name, key, arch), 1, 1, BODY)
                SHADOWS[era_body[key]] = bg["shadow"]
            ages.setdefault(str(age), {})[arch] = {"body": era_body[key], "shadow": bg["shadow"],
                                                   "damage": bg["damage"]}
    ART[uid] = ages

# ---------------------------------------------------------------------------------------------------
# Annexes
# ---------------------------------------------------------------------------------------------------
def gfx(uid, key="idle_graphic0"):
    return UNITS_JSON[uid][key]


tc_body = BUILDING_GRAPHICS[109]["generic"]
ANNEX = {
    "_comment": "Pieces of multi-piece buildings: building unit id -> pieces in drawing order.",
    "109": [
        {"unit": 863, "slp": gfx(863), "dx": -1.5, "dy": -1.5},   # back annex, blocks walking
        {"unit": -1, "slp": tc_body, "dx": 0, "dy": 0},
        {"unit": 864, "slp": gfx(864), "dx": 1.5, "dy": 1.5},
    ],
    "823": [
        {"unit": 863, "slp": gfx(863), "dx": -1.5, "dy": -1.5},
        {"unit": -1, "slp": BUILDING_GRAPHICS[823]["generic"], "dx": 0, "dy": 0},
        {"unit": 864, "slp": gfx(864), "dx": 1.5, "dy": 1.5},
    ],
    "82": [
        {"slp": BUILDING_GRAPHICS[82]["generic"], "dx": 0, "dy": 0},
        {"counterpart": 865, "slp": gfx(865), "dx": 1.5, "dy": 0},
        {"slp": BUILDING_GRAPHICS[82]["shadow"], "shadow": True},
        {"counterpart": 865, "slp": gfx(865), "dx": -1.5, "dy": 0, "flip": True, "src": [0, 0, 64, 96]},
    ],
    "104": [
        {"slp": BUILDING_GRAPHICS[104]["generic"], "dx": 0, "dy": 0},
        {"slp": BUILDING_GRAPHICS[104]["shadow"], "shadow": True},
        {"slp": BUILDING_GRAPHICS[104]["damage"][0], "dx": 0.5, "dy": 0.5},
    ],
    "487": [
        {"unit": 860, "dx": 0, "dy": -1},
    ],
    "856": [
        {"unit": 860, "dx": 0, "dy": -1},
        {"unit": 861, "dx": 0, "dy": 1},
    ],
    "857": [
        {"unit": 860, "dx": -1, "dy": 0},
        {"unit": 861, "dx": 1, "dy": 0},
    ],
    "860": [
        {"slp": BUILDING_GRAPHICS[860]["generic"], "dx": 0, "dy": -0.5},
        {"slp": BUILDING_GRAPHICS[860]["generic"], "dx": 0, "dy": 0.5, "flip": True},
    ],
    "861": [
        {"slp": BUILDING_GRAPHICS[861]["generic"], "dx": -0.5, "dy": 0},
        {"slp": BUILDING_GRAPHICS[861]["generic"], "dx": 0.5, "dy": 0, "flip": True},
    ],
}
OVERRIDES = {
    "_comment": "Whole lists that replace those of annexes.dat.json; an empty list changes nothing.",
    "104": [
        {"slp": BUILDING_GRAPHICS[104]["generic"], "dx": 0, "dy": 0},
        {"slp": BUILDING_GRAPHICS[104]["shadow"], "shadow": True},
    ],
    "82": [],
}

# ---------------------------------------------------------------------------------------------------
# Interface cards
# ---------------------------------------------------------------------------------------------------
BLURB = {
    "vil": "Gathers resources and builds.", "job": "A villager at work.", "civ": "A civilian.",
    "foot": "Infantry.", "arch": "Fires from range.", "cav": "Mounted unit.", "siege": "Siege weapon.",
    "ship": "Sails the water.", "bld": "A building.",
}
OUTLINE = {"bld": [0.6, 0.4], "ship": [0.5, 0.5], "cav": [0.35, 0.35]}
icon = 0
for u in U:
    kind, uid = u["kind"], u["id"]
    if kind in ("genonly", "invisible", "missile", "piece", "cliff", "marker") and uid not in (839,):
        continue
    if not u["card"]:
        continue
    c = {"name": u["card"], "unit_type": u["type"] if u["type"] else 0, "unit_class": u["cls"]}
    living = u["type"] == 70
    if kind in BLURB:
        verb = "Build" if kind == "bld" else "Train"
        c["help"] = "%s <b>%s<b> <cost>\n%s\n<hp> <attack> <armor> <piercearmor> <range>" % (verb, u["card"], BLURB[kind])
        c["icon"] = icon
        icon += 1
        c["button"] = u.get("button", 1)
        c["train_loc"] = u.get("train", -1)
        c["train_time"] = u.get("time", 0)
        c["costs"] = [[r, a] for r, a in sorted(u.get("cost", {}).items())]
        c["population"] = 1 if living else 0
    c["hp"] = u.get("hp", 0)
    if living or kind == "siege":
        c.update(attack=u.get("atk", 0), melee_armour=u.get("marm", 0), pierce_armour=u.get("parm", 0),
                 range=u.get("range", 0))
    c["line_of_sight"] = u.get("los", 2)
    if "drops" in u:
        c["drop_sites"] = u["drops"]
    if "rate" in u:
        c["work_rate"] = u["rate"]
    if "carry" in u:
        c["carry_capacity"] = u["carry"]
    if "stores" in u:
        c["stores"] = u["stores"]
    if kind == "bld":
        c.update(footprint=u["footprint"], interface_kind=u["page"], obstruction=2, selection_effect=1,
                 construction_graphic=BUILDING_GRAPHICS[uid]["build"], hp_bar_height=4.0, outline=OUTLINE["bld"])
        if u["type"] == 80 and uid in (109, 823, 621, 70, 824):
            c["headroom"] = 5
    else:
        c.update(obstruction=5, selection_effect=u.get("select", 0))
        if "footprint" in u:
            c["footprint"] = u["footprint"]
        if kind in OUTLINE:
            c["outline"] = OUTLINE[kind]
    if living:
        c["headroom"] = 0
    if uid == 83 or uid == 800:
        c["headroom"] = 0
    CARDS[uid] = c
# dead units on the cards (the rules carry the live values)
for uid, dead in ((4, 844), (199, 845), (50, 846), (48, 847), (827, 848), (411, 834)):
    CARDS[uid]["dead_unit"] = dead

interface = {
    "icon_slp": {"unit": 50730, "building": 50706, "command": 50721, "research": 50729},
    "hud_slp_base": {"1280x1024": 51100},
    "civs": [{"name": n} for n in ("Nature", "Aldermark", "Brenhold", "Corvania", "Dunmere", "Eskarth", "Falwyn",
                                   "Garrowby", "Hollin", "Istrevar", "Jorvath", "Kestrel Isles", "Lunmark",
                                   "Morwen")],
    "labels": {"cost": "Cost: ", "hp": "HP: ", "attack": "Attack: ", "armor": "Armor: ",
               "piercearmor": "Pierce armor: ", "range": "Range: "},
    "resource_names": ["Food", "Wood", "Gold", "Stone"],
    "units": {str(k): v for k, v in CARDS.items()},
}

# ---------------------------------------------------------------------------------------------------
# Terrain
# ---------------------------------------------------------------------------------------------------
ENGINE = [  # name, number, frames, minimap, blend priority, blend type, tree
    ("DeepWater", 22, 4, 16, 10, 2, -1), ("MediumWater", 1, 4, 17, 11, 2, -1), ("ShallowWater", 4, 4, 18, 12, 2, -1),
    ("Swamp", 23, 9, 19, 13, 3, -1), ("Beach", 2, 9, 121, 20, 1, -1), ("Sand", 13, 9, 122, 21, 1, -1),
    ("Dirt1", 6, 9, 130, 30, 0, -1), ("Dirt2", 11, 9, 131, 31, 0, -1), ("Dirt3", 3, 9, 132, 32, 0, -1),
    ("Grass1", 0, 9, 100, 40, 0, -1), ("Grass2", 12, 9, 101, 41, 0, -1), ("Grass3", 9, 9, 102, 42, 0, -1),
    ("Grass4", 5, 9, 103, 43, 0, -1), ("Forest", 10, 9, 104, 50, 4, 411), ("Farm", 7, 4, 140, 60, 5, -1),
    ("FarmDead", 8, 4, 141, 61, 5, -1), ("FarmBuild1", 29, 4, 142, 62, 5, -1), ("FarmBuild2", 30, 4, 143, 63, 5, -1),
    ("FarmBuild3", 31, 4, 144, 64, 5, -1), ("Foundation", 27, 1, 145, 65, 0, -1), ("Stone1", 24, 9, 146, 70, 0, -1),
    ("Stone2", 25, 9, 147, 71, 0, -1), ("Ice", 26, 6, 148, 72, 1, -1),
    # further forests, drawn as Forest; stored by name only
    ("PineForest", 18, 9, 105, 51, 4, 348), ("SnowForest", 19, 9, 106, 52, 4, 350),
    ("JungleForest", 20, 9, 107, 53, 4, 349), ("PalmForest", 21, 9, 108, 54, 4, 833),
]
slps, engine = {}, {}
for name, number, frames, minimap, prio, btype, tree in ENGINE:
    slp = 15000 + number
    slps[str(slp)] = {"frames": frames}
    engine[name] = {"slp": slp, "tree": tree, "minimap": minimap, "minimap_shades": [minimap, minimap + 1, minimap + 2],
                    "terrain": number, "blend_priority": prio, "blend_type": btype}
engine["Unused"] = {"slp": 15999, "terrain": 28}  # its SLP is not in "slps": ignored
MAP_SCRIPTS = ["Arabia", "Archipelago", "Baltic", "Black Forest", "Coastal", "Continental", "Crater Lake", "Fortress",
               "Gold Rush", "Highland", "Islands", "Mediterranean", "Migration", "Rivers", "Team Islands"]
UNIT_CONSTANTS = {
    "TOWN_CENTER": 109, "VILLAGER": 83, "SCOUT": 448, "HOUSE": 70, "DOCK": 45, "KING": 859, "CASTLE": 82,
    "GOLD": 831, "STONE": 832, "FORAGE": 830, "SHEEP": 826, "DEER": 827, "BOAR": 48, "WOLF": 829, "HAWK": 836,
    "RELIC": 837, "FISH": 835, "OAKTREE": 411, "PALMTREE": 833, "PINETREE": 348, "JUNGLETREE": 349,
    "SNOWPINETREE": 350, "DESERTTREE": 351, "CLIFF": 264,
}
TERRAIN_CONSTANTS = {
    "GRASS": 0, "WATER": 1, "BEACH": 2, "DIRT3": 3, "SHALLOW": 4, "GRASS4": 5, "DIRT": 6, "FARM": 7,
    "DEAD_FARM": 8, "GRASS3": 9, "FOREST": 10, "DIRT2": 11, "GRASS2": 12, "DESERT": 13, "PINE_FOREST": 18,
    "SNOW_FOREST": 19, "JUNGLE": 20, "PALM_DESERT": 21, "DEEP_WATER": 22, "SWAMP": 23, "ROAD": 24, "ROAD2": 25,
    "ICE": 26, "FOUNDATION": 27,
}
terrain = {
    "slps": slps,
    "engine": engine,
    "scripts": {n: 54001 + i for i, n in enumerate(MAP_SCRIPTS)},
    "constants": [UNIT_CONSTANTS, TERRAIN_CONSTANTS],
    "object_art": {str(k): v for k, v in OBJECT_ART.items()},
    "gaia": {str(k): v for k, v in GAIA.items()},
    "player_ramps": [16, 24, 32, 40, 48, 56, 64, 72],
    "player_minimap": [255, 191, 159, 247, 223, 231, 207, 239],
}

# ---------------------------------------------------------------------------------------------------
# Media: sound sets and per-graphic sounds, frame sounds and deltas
# ---------------------------------------------------------------------------------------------------
SOUND_SETS = {  # id: (purpose, delay, [(resource, probability, civ)])
    100: ("villager select", 0, [(5000, 50, -1), (5001, 50, -1), (5002, 100, 1)]),
    101: ("villager move", 0, [(5003, 50, -1), (5004, 50, -1)]),
    102: ("soldier select", 0, [(5005, 50, -1), (5006, 50, -1)]),
    103: ("soldier move", 0, [(5007, 50, -1), (5008, 50, -1)]),
    104: ("man dying", 0, [(5009, 34, -1), (5010, 33, -1), (5011, 33, -1)]),
    105: ("woman dying", 0, [(5012, 50, -1), (5013, 50, -1)]),
    106: ("unit trained", 0, [(5014, 100, -1)]),
    107: ("building damaged", 0, [(5015, 100, -1)]),
    108: ("sword strike", 0, [(5016, 50, -1), (5017, 50, -1)]),
    109: ("arrow loosed", 0, [(5018, 100, -1)]),
    110: ("construction", 500, [(5019, 50, -1), (5020, 50, -1)]),
    111: ("building select", 0, [(5021, 100, -1)]),
    112: ("building collapse", 0, [(5022, 100, -1)]),
    113: ("animal dying", 0, [(5023, 100, -1)]),
    114: ("axe chop", 0, [(5024, 100, -1)]),
    115: ("pick strike", 0, [(5025, 100, -1)]),
    116: ("ship select", 0, [(5026, 100, -1)]),
    117: ("ship move", 0, [(5027, 100, -1)]),
}
media_graphics = {}
for g, s in ATTACK_SOUND.items():
    media_graphics[g] = {"sound": s}
for uid, bg in BUILDING_GRAPHICS.items():
    media_graphics[UNITS_JSON[uid]["dying_graphic"]] = {"sound": 112}
for uid in (826, 827, 48, 829):
    media_graphics[UNITS_JSON[uid]["dying_graphic"]] = {"sound": 113}
lum_work = UNITS_JSON[811]["work_graphic"]  # VMLUM: the axe lands on frame 7 of every facing
media_graphics[lum_work] = {"sound": -1, "angle_sounds": [[[7, 114]] for _ in range(8)]}
media_graphics[tc_body] = {"sound": -1, "deltas": [[-1, 0, 0, 0], [BUILDING_GRAPHICS[109]["shadow"], 0, 0, 0],
                                                   [2962, 40, -90, 0]]}
media = {
    "graphics": {str(k): v for k, v in media_graphics.items()},
    "sounds": {str(k): {"delay": d, "total": 100,
                        "items": [{"resource": r, "probability": p, "civ": c} for r, p, c in items]}
               for k, (_, d, items) in SOUND_SETS.items()},
}

# ---------------------------------------------------------------------------------------------------
animations = {
    "units": {str(k): v for k, v in ANIM_UNITS.items()},
    "graphics": {str(g): {"frame_ms": f, "replay_ms": r, "sequence": s} for g, (f, r, s) in TIMING.items()},
}
buildings = {
    "civ_arch": {str(k): v for k, v in CIV_ARCH.items()},
    "art": {str(k): v for k, v in ART.items()},
}

# Consistency: every graphic named anywhere exists.
named = set()
for e in UNITS_JSON.values():
    named |= {v for k, v in e.items() if k.endswith("graphic") or k.endswith("graphic0")}
for a in ANIM_UNITS.values():
    named |= {a[k] for k in ("attack", "work", "carry") if k in a}
named |= set(SHADOWS) | set(SHADOWS.values()) | set(TIMING)
for ages in ART.values():
    for archs in ages.values():
        for art in archs.values():
            named |= {art["body"], art["shadow"], *art["damage"]}
named |= {c["construction_graphic"] for c in CARDS.values() if "construction_graphic" in c}
named |= {o["slp"] for o in OBJECT_ART.values()}
missing = sorted(g for g in named if g not in GRAPHICS)
assert not missing, missing
assert len(GRAPHICS) >= 300
names = [u["name"] for u in U]
assert len(names) == len(set(names)), "unit names must be unique"


def write(name, doc):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, sort_keys=True, ensure_ascii=True)
        f.write("\n")


write("units.json", {str(k): v for k, v in UNITS_JSON.items()})
write("graphics.json", {str(k): v for k, v in GRAPHICS.items()})
write("shadows.json", {str(k): v for k, v in SHADOWS.items()})
write("animations.json", animations)
write("annexes.dat.json", ANNEX)
write("annexes.overrides.json", OVERRIDES)
write("interface.json", interface)
write("terrain.json", terrain)
write("buildings.json", buildings)
write("media.json", media)
print("units %d, graphics %d (highest %d), cards %d, object art %d" % (
    len(UNITS_JSON), len(GRAPHICS), max(GRAPHICS), len(CARDS), len(OBJECT_ART)))
