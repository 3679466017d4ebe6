"""The one table of the sample data set's units, shared by every generator: unit ids, internal names,
type and class, the card (display) name, and the graphic ids of each unit's art. make_rules.py,
make_sample_data.py and make_text_tables.py import it, so rules.json, units.json, graphics.json,
interface.json, hotkeys.json and the rest cannot drift apart.

Graphic ids (SLP ids are the same numbers):
    art of unit u, kind k:              10000 + 20 * u + k
    building body for architecture a
    (index in ARCHS) and age slot s:    30000 + 20 * u + 4 * a + s
    fixed: 2961 move marker, 2962 rally flag, 4479 the gold mine, 4652 the oak tree;
    every cliff piece shows the cliff graphic of 264.
"""

# ---- Art kinds ------------------------------------------------------------------------------------------

STAND, WALK, DIE, ATTACK, BUILD, WORK, CARRY, ALT, SHADOW, DAMAGE = 0, 1, 2, 3, 4, 5, 6, 7, 8, 9  # 9..11 damage
ARCHS = "EFMW"
MOVE_MARKER, RALLY_FLAG, GOLD_PILE, OAK_TREE = 2961, 2962, 4479, 4652


def gfx(uid, kind):
    return 10000 + 20 * uid + kind


def arch_body(uid, arch, slot):
    return 30000 + 20 * uid + 4 * ARCHS.index(arch) + slot


# ---- Display names bound to script words: the label of such a unit must be exactly this text ----------------

_EXCEPTIONS = {"militiaman": "Militia", "man-at-arms": "Man-at-Arms", "two-handed-swordsman": "Two-Handed Swordsman"}


def display(word):
    if word in _EXCEPTIONS:
        return _EXCEPTIONS[word]
    return " ".join(p[:1].upper() + p[1:] for p in word.split("-"))


WORDS = {
    87: "archery-range", 12: "barracks", 103: "blacksmith", 236: "bombard-tower", 82: "castle", 45: "dock",
    50: "farm", 199: "fish-trap", 79: "watch-tower", 234: "guard-tower", 235: "keep", 70: "house",
    562: "lumber-camp", 84: "market", 68: "mill", 584: "mining-camp", 104: "monastery", 598: "outpost",
    49: "siege-workshop", 101: "stable", 109: "town-center", 209: "university", 276: "wonder", 487: "gate",
    72: "palisade-wall", 117: "stone-wall", 155: "fortified-wall",
    4: "archer", 24: "crossbowman", 492: "arbalest", 39: "cavalry-archer", 474: "heavy-cavalry-archer",
    7: "skirmisher", 6: "elite-skirmisher", 5: "hand-cannoneer", 74: "militiaman", 75: "man-at-arms",
    77: "long-swordsman", 473: "two-handed-swordsman", 567: "champion", 93: "spearman", 358: "pikeman",
    692: "berserk", 694: "elite-berserk", 40: "cataphract", 553: "elite-cataphract", 73: "chu-ko-nu",
    559: "elite-chu-ko-nu", 41: "huskarl", 555: "elite-huskarl", 46: "janissary", 557: "elite-janissary",
    8: "longbowman", 530: "elite-longbowman", 282: "mameluke", 556: "elite-mameluke", 11: "mangudai",
    561: "elite-mangudai", 291: "samurai", 560: "elite-samurai", 25: "teutonic-knight",
    554: "elite-teutonic-knight", 281: "throwing-axeman", 531: "elite-throwing-axeman", 239: "war-elephant",
    558: "elite-war-elephant", 232: "woad-raider", 534: "elite-woad-raider", 42: "trebuchet", 539: "galley",
    21: "war-galley", 442: "galleon", 529: "fire-ship", 532: "fast-fire-ship", 527: "demolition-ship",
    528: "heavy-demolition-ship", 420: "cannon-galleon", 691: "elite-cannon-galleon", 250: "longboat",
    533: "elite-longboat", 13: "fishing-ship", 17: "trade-cog", 545: "transport-ship", 128: "trade-cart",
    125: "monk", 83: "villager", 35: "battering-ram", 422: "capped-ram", 548: "siege-ram", 280: "mangonel",
    550: "onager", 588: "siege-onager", 279: "scorpion", 542: "heavy-scorpion", 36: "bombard-cannon",
    38: "knight", 283: "cavalier", 569: "paladin", 448: "scout-cavalry", 546: "light-cavalry", 329: "camel",
    330: "heavy-camel",
}

# ---- Sound sets of media.json, named by the rules' sound fields ------------------------------------------------

SOUND_SETS = {  # id: (purpose, delay, [(WAV resource, probability, civ)])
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
SOUND = {purpose: sid for sid, (purpose, _, _) in SOUND_SETS.items()}

# ---- Units ---------------------------------------------------------------------------------------------------
# (id, name, type, class, card name, kind, extra). Type 70 living, 80 building, 60 projectile, 30 other object.
# kind: vil (villager), job, civ (other civilian), foot, arch, cav, siege, ship, bld, tree, obj, animal,
#       remains, missile, marker, cliff, piece (annex piece), genonly (units.json only), invisible.
# The extra members are the interface card's own figures. Costs, hit points and train times are not kept here:
# make_sample_data.py copies them onto the cards from rules.json, so a price lives in one place.

UNITS = []


def unit(uid, name, typ, cls, card, kind, **extra):
    UNITS.append(dict(id=uid, name=name, type=typ, cls=cls, card=card, kind=kind, **extra))


# Villagers and civilians
unit(83, "VMBAS", 70, 4, "Villager", "vil", train=109, atk=3, range=0, los=4, button=1, drops=[109], carry=10,
     rate=1.0)
unit(800, "VFBAS", 70, 4, "Villager", "vil", train=-1, atk=3, range=0, los=4, button=1, drops=[109], carry=10,
     rate=1.0)
# Villager jobs, one unit per job and sex, male then female: 801 VMBLD, 802 VFBLD, 803 VMFAR ... 820 VFREP.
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
FIRST_JOB_UNIT = 801


def job_unit(job, female=False):
    """Unit id of the job unit (job suffix such as "LUM") of that sex."""
    index = [j[0] for j in JOBS].index(job)
    return FIRST_JOB_UNIT + 2 * index + (1 if female else 0)


for _suffix, _card, _drops, _rate, _ in JOBS:
    for _sex in "MF":
        unit(job_unit(_suffix, _sex == "F"), "V" + _sex + _suffix, 70, 4, _card, "job", train=-1, atk=3, range=0,
             los=4, button=1, drops=_drops, carry=10, rate=_rate)
BUILDER = job_unit("BLD")          # 801: "trains" every building
REPAIRER = job_unit("REP")         # 819
unit(448, "SCOUT", 70, 12, "Scout Cavalry", "cav", train=101, atk=3, marm=0, parm=2, los=4, button=1, scout=True)
unit(125, "MONKX", 70, 18, "Monk", "civ", train=104, atk=0, range=9, los=11, button=1, worker=True, rate=1.0)
unit(854, "MONKR", 70, 43, "Monk with Relic", "civ", train=-1, atk=0, range=9, los=11, worker=True)
unit(128, "TCART", 70, 19, "Trade Cart", "civ", train=84, los=7, button=1, worker=True, carry=0)
unit(855, "TCARTF", 70, 19, "Trade Cart", "civ", train=-1, los=7, worker=True)
unit(17, "COGXX", 70, 2, "Trade Cog", "ship", train=45, los=6, button=2, worker=True)
unit(859, "KINGX", 70, 59, "King", "foot", train=-1, atk=2, los=6, select=5)

# Military
FOOT = [  # id, name, class, card, train, button, attack, melee, pierce
    (74, "SPRMN", 6, "Militia", 12, 1, 4, 0, 1),
    (75, "MANAR", 6, "Man-at-Arms", 12, 1, 6, 0, 1),
    (77, "LSWRD", 6, "Long Swordsman", 12, 1, 9, 1, 1),
    (473, "THSWD", 6, "Two-Handed Swordsman", 12, 1, 11, 1, 1),
    (567, "CHAMP", 6, "Champion", 12, 1, 13, 1, 1),
    (93, "PKEMN", 6, "Spearman", 12, 2, 3, 0, 0),
    (358, "PIKEM", 6, "Pikeman", 12, 2, 4, 0, 0),
]
for uid, name, cls, card, train, button, atk, marm, parm in FOOT:
    unit(uid, name, 70, cls, card, "foot", train=train, atk=atk, marm=marm, parm=parm, los=4, button=button)
ARCH = [
    (4, "ARCHR", 0, "Archer", 4, 4),
    (24, "CROSS", 0, "Crossbowman", 5, 5),
    (492, "ARBAL", 0, "Arbalest", 6, 5),
    (7, "SKRMS", 0, "Skirmisher", 2, 4),
    (6, "ESKRM", 0, "Elite Skirmisher", 3, 5),
    (39, "CVRCH", 36, "Cavalry Archer", 6, 4),
    (474, "HCVAR", 36, "Heavy Cavalry Archer", 7, 4),
    (5, "HCANN", 44, "Hand Cannoneer", 17, 7),
]
for i, (uid, name, cls, card, atk, rng) in enumerate(ARCH):
    unit(uid, name, 70, cls, card, "arch", train=87, atk=atk, range=rng, los=rng + 2, button=1 + i % 4)
CAV = [
    (38, "KNGHT", 12, "Knight", 10, 2, 2),
    (283, "CVLRY", 12, "Cavalier", 12, 2, 2),
    (569, "PALDN", 12, "Paladin", 14, 2, 3),
    (546, "LTCAV", 12, "Light Cavalry", 7, 0, 2),
    (329, "CAMEL", 12, "Camel", 6, 0, 0),
    (330, "HCAML", 12, "Heavy Camel", 7, 0, 0),
]
for i, (uid, name, cls, card, atk, marm, parm) in enumerate(CAV):
    unit(uid, name, 70, cls, card, "cav", train=101, atk=atk, marm=marm, parm=parm, los=4, button=2 + i % 3)
# The unique lines; civilisation c (1 to 13) owns UNIQUE[c - 1], trained at the castle.
UNIQUE = [  # base id, base name, elite id, elite name, class, card, ranged, elite tech
    (692, "BERSK", 694, "EBERS", 6, "Berserk", False, 398),
    (40, "CATAP", 553, "ECATA", 12, "Cataphract", False, 361),
    (73, "CHUKN", 559, "ECHUK", 0, "Chu Ko Nu", True, 362),
    (41, "HUSKR", 555, "EHUSK", 6, "Huskarl", False, 365),
    (46, "JANNI", 557, "EJANN", 44, "Janissary", True, 369),
    (8, "LNGBW", 530, "ELGBW", 0, "Longbowman", True, 360),
    (282, "MAMEL", 556, "EMAME", 12, "Mameluke", True, 368),
    (11, "MANGU", 561, "EMANG", 36, "Mangudai", True, 371),
    (291, "SAMUR", 560, "ESAMU", 6, "Samurai", False, 366),
    (25, "TKNIT", 554, "ETKNI", 6, "Teutonic Knight", False, 364),
    (281, "TAXMN", 531, "ETAXM", 6, "Throwing Axeman", True, 363),
    (239, "WELEF", 558, "EWELE", 12, "War Elephant", False, 367),
    (232, "WOADR", 534, "EWOAD", 6, "Woad Raider", False, 370),
]
for base, bname, elite, ename, cls, card, ranged, _ in UNIQUE:
    kind = "arch" if ranged else ("cav" if cls == 12 else "foot")
    for uid, name, label in ((base, bname, card), (elite, ename, "Elite " + card)):
        unit(uid, name, 70, cls, label, kind, train=82, atk=8, range=5 if ranged else 0, los=6 if ranged else 4,
             button=1, marm=1, parm=1)

# Siege and ships
SIEGE = [
    (35, "BTRAM", 13, "Battering Ram", 2, 0),
    (422, "CPRAM", 13, "Capped Ram", 3, 0),
    (548, "SGRAM", 13, "Siege Ram", 4, 0),
    (280, "MANGO", 13, "Mangonel", 40, 7),
    (550, "ONAGR", 13, "Onager", 50, 8),
    (588, "SGONA", 13, "Siege Onager", 75, 8),
    (279, "SCRPN", 55, "Scorpion", 12, 7),
    (542, "HSCRP", 55, "Heavy Scorpion", 16, 7),
    (36, "BCANN", 13, "Bombard Cannon", 40, 12),
]
for i, (uid, name, cls, card, atk, rng) in enumerate(SIEGE):
    unit(uid, name, 70, cls, card, "siege", train=49, atk=atk, range=rng, los=rng + 2,
         button=1 + i % 5, marm=0, parm=180 if cls == 13 and rng == 0 else 6)
unit(42, "PTREB", 80, 51, "Trebuchet", "siege", train=82, atk=0, los=10, button=2, footprint=0)
unit(331, "TREBU", 80, 54, "Trebuchet", "siege", train=-1, atk=200, range=16, los=16, footprint=0)
SHIPS = [
    (539, "SGALY", "Galley", 6, 5, 3),
    (21, "GALLY", "War Galley", 7, 6, 3),
    (442, "GALON", "Galleon", 8, 7, 3),
    (529, "FRGAL", "Fire Ship", 2, 2, 4),
    (532, "FFSHP", "Fast Fire Ship", 3, 2, 4),
    (527, "RMSHP", "Demolition Ship", 110, 0, 5),
    (528, "HDSHP", "Heavy Demolition Ship", 140, 0, 5),
    (420, "CANGA", "Cannon Galleon", 35, 19, 6),
    (691, "ECANG", "Elite Cannon Galleon", 45, 20, 6),
    (250, "LNGBT", "Longboat", 7, 6, 1),
    (533, "ELGBT", "Elite Longboat", 8, 7, 1),
]
for uid, name, card, atk, rng, button in SHIPS:
    unit(uid, name, 70, 22, card, "ship", train=45, atk=atk, range=rng, los=rng + 2, button=button, fighter=True)
unit(13, "FSHSP", 70, 21, "Fishing Ship", "ship", train=45, los=5, button=1, worker=True, drops=[45], carry=15,
     rate=0.49)
unit(545, "XPORT", 70, 20, "Transport Ship", "ship", train=45, los=5, button=3)

# Buildings: id, name, class, card, footprint, build page, button
BUILDINGS = [
    (109, "RTWC", 3, "Town Center", 5, 2, 1),
    (823, "RTWC2", 3, "Town Center", 5, 0, 1),
    (621, "RTWC1X", 3, "Town Center", 5, 2, 1),
    (70, "HOUS", 3, "House", 2, 2, 2),
    (824, "HOUS2", 3, "House", 2, 0, 2),
    (50, "FARM", 49, "Farm", 3, 2, 3),
    (199, "FTRAP", 49, "Fish Trap", 3, 0, 4),
    (68, "MILL", 3, "Mill", 2, 2, 5),
    (562, "SMIL", 3, "Lumber Camp", 2, 2, 6),
    (584, "MCAMP", 3, "Mining Camp", 2, 2, 7),
    (45, "DOCK", 3, "Dock", 3, 2, 8),
    (84, "MRKT", 3, "Market", 4, 2, 9),
    (276, "WNDR", 3, "Wonder", 5, 2, 10),
    (12, "BRKS", 3, "Barracks", 3, 10, 1),
    (87, "ARRG", 3, "Archery Range", 3, 10, 2),
    (101, "STBL", 3, "Stable", 3, 10, 3),
    (49, "SIWS", 3, "Siege Workshop", 3, 10, 4),
    (103, "BLAC", 3, "Blacksmith", 3, 10, 5),
    (104, "CRCH", 3, "Monastery", 3, 10, 6),
    (209, "UNIV", 3, "University", 3, 10, 7),
    (82, "CSTL", 3, "Castle", 4, 10, 8),
    (79, "WCTW", 52, "Watch Tower", 1, 10, 9),
    (234, "GTOWR", 52, "Guard Tower", 1, 0, 9),
    (235, "KEEPX", 52, "Keep", 1, 0, 9),
    (236, "BTOWR", 52, "Bombard Tower", 1, 10, 10),
    (598, "OUTP", 52, "Outpost", 1, 10, 11),
    (72, "WALL", 27, "Palisade Wall", 1, 10, 12),
    (117, "WALL2", 27, "Stone Wall", 1, 10, 13),
    (155, "FWALL", 27, "Fortified Wall", 1, 0, 13),
    # Gates: what a player orders (487, 856, 857) is placed as its stack unit (870, 860, 861), whose annexes
    # are gate leaves 871; 862 is the site shown while a gate is built.
    (487, "GTAX2", 39, "Gate", 4, 10, 14),
    (856, "GTAA2", 39, "Gate", 4, 0, 14),
    (857, "GTBA2", 39, "Gate", 4, 0, 14),
    (860, "GTSTA", 39, "Gate", 4, 0, 14),
    (861, "GTSTB", 39, "Gate", 4, 0, 14),
    (862, "GTSITE", 39, "Gate", 4, 0, 14),
    (870, "GTSTX", 39, "Gate", 4, 0, 14),
]
for uid, name, cls, card, fp, page, button in BUILDINGS:
    # The fish trap stands on water: the fishing ship (13) lays it, no villager.
    unit(uid, name, 80, cls, card, "bld", train=13 if uid == 199 else BUILDER, footprint=fp, page=page, button=button,
         los=8 if uid in (109, 823, 621, 82) else 4)
# Annex pieces: the town centre's back (blocks walking) and front, the castle's side counterpart (its standing
# graphic is named ..._N2 and a graphic ..._N5 exists), and the gate leaf.
unit(863, "RTWCBACK", 30, 3, "", "piece")
unit(864, "RTWCFRNT", 30, 3, "", "piece")
unit(865, "CSTLANX", 30, 3, "", "piece")
unit(871, "GTLEAF", 30, 39, "", "piece")

# Nature, remains, markers
for uid, name, card in ((411, "FOAK", "Oak Tree"), (348, "TREEP", "Pine Tree"), (349, "TREEJ", "Jungle Tree"),
                        (350, "TREES", "Snowy Pine Tree"), (351, "TREED", "Desert Tree"), (833, "PTREE", "Palm Tree")):
    unit(uid, name, 30, 15, card, "tree", stores=[1, 100])
unit(834, "STUMP", 30, 11, "Stump", "remains")
unit(831, "GOLDM", 30, 32, "Gold Mine", "obj", stores=[2, 800])
unit(832, "STONM", 30, 8, "Stone Mine", "obj", stores=[3, 350])
unit(830, "FORAG", 30, 7, "Forage Bush", "obj", stores=[0, 125])
unit(835, "FISHX", 30, 5, "Fish", "obj", stores=[0, 225])
unit(826, "SHEEPG", 70, 58, "Sheep", "animal", stores=[0, 100])
unit(827, "DEERX", 70, 9, "Deer", "animal", stores=[0, 140])
unit(48, "BOARX", 70, 10, "Wild Boar", "animal", stores=[0, 340], atk=8)
unit(829, "WOLFX", 70, 10, "Wolf", "animal", atk=3)
unit(836, "HAWKX", 70, 38, "Hawk", "animal")
unit(837, "RELIC", 30, 42, "Relic", "obj")
unit(838, "ARTCT", 70, 41, "Relic Cart", "obj")   # class 41: never captured, stays with nature
for i in range(10):  # 264-273; letters, not digits: a name ending in digits reads as an age variant
    unit(264 + i, "CLIFF" + "ABCDEFGHIJ"[i], 30, 34, "", "cliff")
unit(839, "FLAGA", 30, 28, "Flag", "marker")
unit(840, "FLARE", 30, 28, "", "marker")
unit(841, "FLARE4", 30, 28, "", "marker")
unit(842, "COBRA", 70, 12, "Cobra Car", "cav", train=-1, atk=10, range=6, los=8)
unit(843, "HDSQD", 70, 6, "Heavy Squad", "foot", train=-1, atk=20, los=6)
unit(844, "ARCHR_D", 30, 11, "", "remains")
unit(845, "FTRAP_D", 30, 11, "", "remains")
unit(846, "FARM_D", 30, 11, "", "remains")
unit(847, "BOARX_D", 30, 11, "", "remains", rots=True)
unit(848, "DEERX_D", 30, 11, "", "remains", rots=True)
unit(849, "SHEEPG_D", 30, 11, "", "invisible")  # a sheep eaten up leaves nothing behind
unit(872, "SPRMN_D", 30, 11, "", "remains")
ARROW, TC_ARROW, TREB_STONE, MANGO_STONE = 850, 851, 852, 853
unit(ARROW, "ARROW", 60, -1, "", "missile")
unit(TC_ARROW, "TCARW", 60, -1, "", "missile")
unit(TREB_STONE, "TRBST", 60, -1, "", "missile", burst=True)
unit(MANGO_STONE, "MNGST", 60, -1, "", "missile", burst=True)
# units.json only: the names the built-in map generator looks up
GENERATOR_ONLY = {866: ("SHEEP", 826), 867: ("BOAR", 48), 868: ("DEER", 827)}
for uid, (name, _) in GENERATOR_ONLY.items():
    unit(uid, name, 30, -1, "", "genonly")
unit(869, "NOVIS", 30, -1, "", "invisible")  # neither object art nor idle graphic

# Multi-piece buildings, as rules "annexes" [unit, a, b]: a piece stands at (x + b, y - a), so its art offset
# is dx = b, dy = -a. The town centre's back piece blocks walking; the front piece does not.
TC_ANNEXES = [(863, 1.0, -1.0), (864, -1.5, 1.5)]
# Gates: the ordered unit -> the stack unit placed for it; the stack units' leaves step along y (860) or x (861).
GATE_STACK = {487: 870, 856: 860, 857: 861}
GATE_SITE = 862
GATE_ANNEXES = {860: [(871, 1.0, 0.0), (871, -1.0, 0.0)], 861: [(871, 0.0, -1.0), (871, 0.0, 1.0)],
                870: [(871, 0.0, 0.0)]}

BY_ID = {u["id"]: u for u in UNITS}
BY_NAME = {u["name"]: u["id"] for u in UNITS}
LIVING_KINDS = ("vil", "job", "civ", "foot", "arch", "cav", "siege", "ship")


def name(uid):
    return BY_ID[uid]["name"]


def label(uid):
    """The rules label: the bound display name where a script word names the unit, else the card name."""
    if uid in WORDS:
        return display(WORDS[uid])
    u = BY_ID[uid]
    return u["card"] or u["name"].title()


CARD_BLURBS = ("vil", "job", "civ", "foot", "arch", "cav", "siege", "ship", "bld")


def card_icons():
    """The interface card icon of every unit whose card carries a help text: numbered in table order.
    The rules take a unit's icon from here, so a button shows its own card's picture."""
    icons, icon = {}, 0
    for u in UNITS:
        if u["kind"] in ("genonly", "invisible", "missile", "piece", "cliff", "marker") and u["id"] not in (839,):
            continue
        if not u["card"] or u["kind"] not in CARD_BLURBS:
            continue
        icons[u["id"]] = icon
        icon += 1
    # Animals show their own picture when selected; numbered after the rest, so no other icon moves.
    for u in UNITS:
        if u["kind"] == "animal" and u["card"]:
            icons[u["id"]] = icon
            icon += 1
    return icons


def works(u):
    return u["kind"] in ("vil", "job") or u.get("worker", False)


def art(uid):
    """The graphic ids of a unit's art by action; actions it lacks are absent."""
    u = BY_ID[uid]
    kind = u["kind"]
    g = lambda k: gfx(uid, k)
    if (kind in LIVING_KINDS and u["type"] == 70) or u["name"] in ("PTREB", "TREBU"):
        a = {"idle": g(STAND), "walk": g(WALK), "attack": g(ATTACK), "die": g(DIE)}
        if works(u):
            a.update(work=g(WORK), carry=g(CARRY))
        return a
    if kind == "animal":
        a = {"idle": g(STAND), "walk": g(WALK), "attack": g(ATTACK), "die": g(DIE)}
        if u["name"] == "HAWKX":
            a.update(walk=g(ALT), work=g(WORK))   # glide and flap
        return a
    if kind == "bld":
        return {"idle": g(STAND), "die": g(DIE), "build": g(BUILD), "shadow": g(SHADOW),
                "damage": [g(DAMAGE), g(DAMAGE + 1), g(DAMAGE + 2)]}
    if kind == "piece":
        a = {"idle": g(STAND)}
        if u["name"] == "CSTLANX":
            a["alt"] = g(ALT)
        return a
    if kind == "tree":
        return {"idle": OAK_TREE if u["name"] == "FOAK" else g(STAND), "die": g(DIE)}
    if kind == "obj":
        return {"idle": GOLD_PILE if u["name"] == "GOLDM" else g(STAND)}
    if kind == "cliff":
        return {"idle": gfx(264, STAND)}
    if kind in ("remains", "marker"):
        return {"idle": g(STAND)}
    if kind == "missile":
        a = {"idle": g(STAND)}
        if u.get("burst"):
            a["die"] = g(DIE)
        return a
    if kind == "genonly":
        return {"idle": art(GENERATOR_ONLY[uid][1])["idle"]}
    if kind == "invisible":
        return {}
    raise ValueError("unknown kind " + kind)


def graphic_or_none(uid, action):
    return art(uid).get(action, -1)


def _check():
    ids = [u["id"] for u in UNITS]
    names = [u["name"] for u in UNITS]
    assert len(ids) == len(set(ids)), "unit ids must be unique"
    assert len(names) == len(set(names)), "unit names must be unique"
    assert all(0 <= i < 1000 for i in ids)
    for uid in WORDS:
        u = BY_ID[uid]
        assert u["card"] == label(uid), (uid, u["card"], label(uid))
    for u in UNITS:
        for v in art(u["id"]).values():
            for gid in (v if isinstance(v, list) else [v]):
                assert 0 <= gid < 65536
        for gid in art(u["id"]).get("damage", []):
            assert gid < 32768, (u["id"], gid)  # the rules keep damage graphics in 16 bits


_check()
