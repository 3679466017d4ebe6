#!/usr/bin/env python3
"""Writes the art and interface half of the sample data set into assets/extracted_data/:
units.json, graphics.json, shadows.json, animations.json, annexes.dat.json, annexes.overrides.json,
interface.json, terrain.json, buildings.json and media.json.

Every figure is invented for this project. Run from anywhere; the output is deterministic (sorted keys),
so a diff of the JSON shows exactly what a change to this script did. The build never runs it.

The cards' costs, hit points and train times are read from rules.json, so run make_rules.py first.
"""
import json
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "extracted_data")

# ---------------------------------------------------------------------------------------------------
# Units, their names, classes, card figures and graphic ids come from the shared table.
# ---------------------------------------------------------------------------------------------------
import sys

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_units as S  # noqa: E402

U = S.UNITS

# The rules own every price, hit point total and train time; the cards show the same figures.
with open(os.path.join(OUT, "rules.json"), encoding="utf-8") as _f:
    RULES = json.load(_f)["units"]
# rules cost slot -> ResourceType of the cards (rules number stone 2 and gold 3, the cards gold 2 and stone 3)
CARD_RESOURCE = {0: 0, 1: 1, 2: 3, 3: 2}


def card_costs(uid):
    """The unit's paid price as card pairs [ResourceType, amount], sorted; population room is not shown."""
    return sorted([CARD_RESOURCE[slot], amount] for slot, amount, paid in RULES[str(uid)]["costs"]
                  if slot in CARD_RESOURCE and paid)

# ---------------------------------------------------------------------------------------------------
# Graphics. Every graphic's SLP id equals its graphic id, so graphics.drs must hold SLP g for each.
# ---------------------------------------------------------------------------------------------------
GRAPHICS = {}


def graphic(name, frames, angles, layer, gid):
    assert gid not in GRAPHICS, gid
    GRAPHICS[gid] = {"name": name, "slp_id": gid, "frame_count": frames, "angle_count": angles, "layer": layer}
    return gid


TIMING = {}  # graphic -> (frame_ms, replay_ms, sequence)
BODY, GROUND, SHADOW = 20, 5, 1

graphic("MOVE_MARKER", 8, 1, GROUND, S.MOVE_MARKER)
TIMING[S.MOVE_MARKER] = (50, 0, 8)
graphic("RALLY_FLAG", 10, 1, BODY, S.RALLY_FLAG)
TIMING[S.RALLY_FLAG] = (100, 0, 0)

cliff_graphic = graphic("CLIFF", 24, 1, BODY, S.art(264)["idle"])
# Two tall banners of many frames: sheets whose atlas outgrows a texture of 2048 rows.
graphic("TALL_BANNER_FLAG", 120, 1, BODY, 1237)
graphic("LONG_BANNER_FLAG", 128, 1, BODY, 4338)
TIMING[1237] = (100, 0, 0)
TIMING[4338] = (80, 0, 0)

UNITS_JSON, ANIM_UNITS, CARDS, OBJECT_ART, GAIA = {}, {}, {}, {}, {}
SHADOWS, BUILDING_GRAPHICS = {}, {}
ATTACK_SOUND = {}

for u in U:
    uid, name, kind = u["id"], u["name"], u["kind"]
    a = S.art(uid)
    e = {"name": name, "id": uid}
    angles = 16 if kind == "ship" or name in ("TREBU",) else 8
    if kind != "animal" and "walk" in a:
        # A packed trebuchet standing keeps its wheels still: one frame a facing.
        stand = graphic(name + "_STAND", 1 if name == "PTREB" else 10, angles, BODY, a["idle"])
        walk = graphic(name + "_WALK", 15, angles, BODY, a["walk"])
        attack = graphic(name + "_ATTACK", 10, angles, BODY, a["attack"])
        die = graphic(name + "_DIE", 10, angles, BODY, a["die"])
        TIMING[stand] = (100, 3000 if u.get("scout") else 0, 0)
        TIMING[walk] = (60, 0, 0)
        TIMING[attack] = (80, 0, 0)
        TIMING[die] = (100, 0, 8)
        working = "work" in a
        if working:
            work = graphic(name + "_WORK", 15, angles, BODY, a["work"])
            carry = graphic(name + "_CARRY", 15, angles, BODY, a["carry"])
            TIMING[work] = (80, 0, 0)
            TIMING[carry] = (60, 0, 0)
        else:
            work, carry = attack, walk
        e.update(idle_graphic0=stand, walking_graphic0=walk, attack_graphic=attack, dying_graphic=die,
                 work_graphic=work, carry_graphic=carry)
        anim = {"attack": attack}
        if working:
            anim.update(work=work, carry=carry, work_range=0.5 if kind != "civ" else 1.0)
            if name == "MONKX":
                anim["work_range"] = 9.0
        ANIM_UNITS[uid] = anim
        ATTACK_SOUND[attack] = S.SOUND["arrow loosed"] if kind in ("arch", "ship", "siege") else S.SOUND["sword strike"]
    elif kind == "animal":
        stand = graphic(name + "_STAND", 10, 8, BODY, a["idle"])
        attack = graphic(name + "_ATTACK", 10, 8, BODY, a["attack"])
        die = graphic(name + "_DIE", 10, 8, BODY, a["die"])
        TIMING[stand] = (100, 2000, 4) if name == "SHEEPG" else (100, 0, 0)
        TIMING[attack] = (80, 0, 0)
        TIMING[die] = (100, 0, 8)
        if name == "HAWKX":
            work = graphic("HAWKX_FLAP", 12, 8, 30, a["work"])
            walk = graphic("HAWKX_GLIDE", 1, 8, 30, a["walk"])
            TIMING[work] = (70, 0, 0)
        else:
            walk = graphic(name + "_WALK", 15, 8, BODY, a["walk"])
            TIMING[walk] = (60, 0, 0)
            work = stand
        e.update(idle_graphic0=stand, walking_graphic0=walk, attack_graphic=attack, dying_graphic=die,
                 work_graphic=work, carry_graphic=walk)
        ANIM_UNITS[uid] = {"attack": attack}
        OBJECT_ART[uid] = {"slp": stand, "frame_count": 10, "angle_count": 8, "frame_ms": 100, "minimap": 145}
    elif kind == "bld":
        generic = graphic(name + "_BODY", 1, 1, BODY, a["idle"])
        rubble = graphic(name + "_RUBBLE", 10 if name == "HOUS" else 8, 1, GROUND, a["die"])
        build = graphic(name + "_BUILD", 5, 1, BODY, a["build"])
        shadow = graphic(name + "_SHADOW", 1, 1, SHADOW, a["shadow"])
        damage = [graphic(name + "_DAMAGE%d" % (i + 1), 4, 1, BODY + 1, d) for i, d in enumerate(a["damage"])]
        TIMING[rubble] = (400 if name == "HOUS" else 150, 0, 8)
        TIMING[build] = (200, 0, 0)
        for d in damage:
            TIMING[d] = (120, 0, 0)
        SHADOWS[generic] = shadow
        e.update(idle_graphic0=generic, dying_graphic=rubble)
        BUILDING_GRAPHICS[uid] = dict(generic=generic, shadow=shadow, damage=damage, build=build)
    elif kind == "piece":
        g = graphic(name + ("_N2" if name == "CSTLANX" else "_BODY"), 1, 1, BODY, a["idle"])
        e.update(idle_graphic0=g)
        if "alt" in a:
            graphic(name + "_N5", 1, 1, BODY, a["alt"])
    elif kind == "tree":
        stand = graphic(name + "_STAND", 14 if name == "FOAK" else 10, 1, BODY, a["idle"])
        felled = graphic(name + "_FELLED", 6, 1, BODY, a["die"])
        TIMING[felled] = (100, 0, 8)
        e.update(idle_graphic0=stand, dying_graphic=felled)
        # A still picture: every frame of the art is one variant a tree may show.
        OBJECT_ART[uid] = {"slp": stand, "frame_count": 1, "angle_count": GRAPHICS[stand]["frame_count"],
                           "frame_ms": 0, "minimap": 224}
    elif kind == "obj":
        frames = {"GOLDM": 7, "STONM": 5, "FORAG": 4, "FISHX": 1, "RELIC": 1, "ARTCT": 1}[name]
        ang = 4 if name == "FISHX" else 1
        stand = graphic(name + "_STAND", frames, ang, BODY, a["idle"])
        e.update(idle_graphic0=stand)
        if name != "ARTCT":
            # Still pictures: the frames (or the fish's facings) are the variants a map object shows.
            OBJECT_ART[uid] = {"slp": stand, "frame_count": 1, "angle_count": max(frames, ang), "frame_ms": 0,
                               "minimap": {"GOLDM": 158, "STONM": 8, "FORAG": 124, "FISHX": 124, "RELIC": 255}[name]}
    elif kind == "cliff":
        e.update(idle_graphic0=cliff_graphic)
        OBJECT_ART[uid] = {"slp": cliff_graphic, "frame_count": 24, "angle_count": 1, "frame_ms": 0, "minimap": 135}
    elif kind == "remains":
        frames = 2 if u.get("rots") else 1
        stand = graphic(name + "_STAND", frames, 1, GROUND, a["idle"])
        if frames > 1:
            TIMING[stand] = (20000, 0, 8)
        e.update(idle_graphic0=stand)
        OBJECT_ART[uid] = {"slp": stand, "frame_count": frames, "angle_count": 1, "frame_ms": 0, "minimap": 0}
    elif kind == "marker":
        stand = graphic(name + "_STAND", 10 if name.startswith("FLARE") else 1, 1, BODY + 10, a["idle"])
        if name.startswith("FLARE"):
            TIMING[stand] = (100, 0, 0)
        e.update(idle_graphic0=stand)
    elif kind == "missile":
        stand = graphic(name + "_FLY", 1, 16, BODY + 5, a["idle"])
        e.update(idle_graphic0=stand)
        if "die" in a:
            burst = graphic(name + "_BURST", 8, 1, BODY + 5, a["die"])
            TIMING[burst] = (60, 0, 8)
            e.update(dying_graphic=burst)
    elif kind == "genonly":
        e.update(idle_graphic0=a["idle"])
    elif kind == "invisible":
        pass
    else:
        raise SystemExit("unknown kind " + kind)
    assert {v for k, v in e.items() if "graphic" in k} <= set(GRAPHICS) | {-1}, name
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
                era_body[key] = graphic("%s_A%d_%s" % (name, key, arch), 1, 1, BODY, S.arch_body(uid, arch, key - 1))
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


def piece(uid, a, b, **extra):
    return dict({"unit": uid, "slp": gfx(uid), "dx": b, "dy": -a}, **extra)


def town_centre(body):
    back, front = S.TC_ANNEXES
    return [piece(*back), {"unit": -1, "slp": body, "dx": 0, "dy": 0}, piece(*front)]


ANNEX = {
    "_comment": "Pieces of multi-piece buildings: building unit id -> pieces in drawing order.",
    "109": town_centre(tc_body),
    "823": town_centre(BUILDING_GRAPHICS[823]["generic"]),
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
}
for stack, leaves in S.GATE_ANNEXES.items():
    ANNEX[str(stack)] = [piece(*leaf, flip=i % 2 == 1) for i, leaf in enumerate(leaves)]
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
# What each building is for, in place of the plain blurb.
BUILDING_BLURB = {
    109: "Trains villagers, takes in every resource and advances the ages.",
    823: "Trains villagers, takes in every resource and advances the ages.",
    621: "A further town centre, built of stone as well as wood.",
    70: "Shelters five of your people.", 824: "Shelters five of your people.",
    50: "Grows food for a villager to gather; laid next to a mill.",
    199: "A farm on the water, laid by a fishing ship.",
    68: "Takes in food and researches better farming.",
    562: "Takes in wood and researches quicker felling.",
    584: "Takes in stone and gold and researches quicker mining.",
    45: "Builds fishing and war ships and takes in fish.",
    84: "Trades resources and sends trade carts.",
    276: "A great work: the first to stand it long enough wins.",
    12: "Trains foot soldiers.", 87: "Trains archers.", 101: "Trains cavalry.",
    49: "Builds rams, throwers and siege weapons.",
    103: "Researches better weapons and armour.", 104: "Trains monks, who heal and convert.",
    209: "Researches buildings' and siege improvements.",
    82: "A fortress that trains your own unit and the trebuchet.",
    79: "Shoots arrows at enemies in range.", 234: "Shoots arrows at enemies in range.",
    235: "Shoots arrows at enemies in range.", 236: "Hurls stones at enemies in range.",
    598: "A lookout that sees far and shoots nothing.",
    72: "A cheap wooden wall.", 117: "A strong stone wall.", 155: "The strongest wall.",
    487: "Lets your people through a wall and keeps enemies out.",
}
OUTLINE = {"bld": [0.6, 0.4], "ship": [0.5, 0.5], "cav": [0.35, 0.35]}
assert set(BLURB) == set(S.CARD_BLURBS)
CARD_ICONS = S.card_icons()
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
        blurb = BUILDING_BLURB.get(487 if u["card"] == "Gate" else uid, BLURB[kind]) \
            if kind == "bld" else BLURB[kind]
        c["help"] = "%s <b>%s<b> (%d s) <cost>\n%s\n<hp> <attack> <armor> <piercearmor> <range>" % (
            verb, u["card"], RULES[str(uid)]["train_time"], blurb)
        c["icon"] = CARD_ICONS[uid]
        c["button"] = u.get("button", 1)
        c["train_loc"] = u.get("train", -1)
        c["train_time"] = RULES[str(uid)]["train_time"]
        c["costs"] = card_costs(uid)
        c["population"] = 1 if living else 0
    if kind == "animal" and uid in CARD_ICONS:
        c["icon"] = CARD_ICONS[uid]  # the portrait of a selected animal
    c["hp"] = RULES[str(uid)]["hp"]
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
        if uid == 50:
            c["stores"] = [0, 175]  # the card's food; a player's farms hold what its civilisation's rules give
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
for uid, dead in ((4, 844), (199, 845), (50, 846), (48, 847), (827, 848), (411, 834), (74, 872)):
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
    ("DeepWater", 22, 4, 152, 10, 2, -1), ("MediumWater", 1, 4, 156, 11, 2, -1), ("ShallowWater", 4, 4, 155, 12, 2, -1),
    ("Swamp", 23, 9, 172, 13, 3, -1), ("Beach", 2, 9, 121, 20, 1, -1), ("Sand", 13, 9, 122, 21, 1, -1),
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
# Water and swamp take the palette's blue and marsh ramps, which do not run upwards from their base colour.
SHADES = {"DeepWater": [152, 151, 151], "MediumWater": [156, 152, 151], "ShallowWater": [155, 156, 152],
          "Swamp": [172, 171, 171]}
slps, engine = {}, {}
for name, number, frames, minimap, prio, btype, tree in ENGINE:
    slp = 15000 + number
    slps[str(slp)] = {"frames": frames}
    engine[name] = {"slp": slp, "tree": tree, "minimap": minimap, "minimap_shades": SHADES.get(name, [minimap, minimap + 1, minimap + 2]),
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
    # The first player's dot stays apart from the white of the selection.
    "player_minimap": [183, 191, 159, 247, 223, 231, 207, 239],
}

# ---------------------------------------------------------------------------------------------------
# Media: sound sets and per-graphic sounds, frame sounds and deltas
# ---------------------------------------------------------------------------------------------------
SOUND_SETS = S.SOUND_SETS
media_graphics = {}
for g, s in ATTACK_SOUND.items():
    media_graphics[g] = {"sound": s}
for uid, bg in BUILDING_GRAPHICS.items():
    media_graphics[UNITS_JSON[uid]["dying_graphic"]] = {"sound": 112}
for uid in (826, 827, 48, 829):
    media_graphics[UNITS_JSON[uid]["dying_graphic"]] = {"sound": 113}
lum_work = UNITS_JSON[S.job_unit("LUM")]["work_graphic"]  # VMLUM: the axe lands on frame 7 of every facing
media_graphics[lum_work] = {"sound": -1, "angle_sounds": [[[7, 114]] for _ in range(8)]}
media_graphics[tc_body] = {"sound": -1, "deltas": [[-1, 0, 0, 0], [BUILDING_GRAPHICS[109]["shadow"], 0, 0, 0],
                                                   [2962, 40, -90, 0]]}
# The war galley is drawn from its pieces, the hull its own graphic, at every one of its sixteen angles.
for g in (UNITS_JSON[21]["idle_graphic0"], UNITS_JSON[21]["walking_graphic0"], UNITS_JSON[21]["attack_graphic"]):
    media_graphics.setdefault(g, {"sound": -1})["deltas"] = [[-1, 0, 0, 0]]
# A gate's site draws its shadow beside its scaffold.
media_graphics[BUILDING_GRAPHICS[S.GATE_SITE]["build"]] = {"sound": -1,
                                                          "deltas": [[BUILDING_GRAPHICS[S.GATE_SITE]["shadow"], 0, 0, 0]]}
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

# What lives casts its own shadow: the body's own frames, darkened, laid on the ground (a building has a
# sheet of its own, above).
for u in U:
    if u["kind"] == "genonly" or RULES.get(str(u["id"]), {}).get("type") == 70:
        for g in S.art(u["id"]).values():
            for frame_graphic in (g if isinstance(g, list) else [g]):
                SHADOWS.setdefault(frame_graphic, frame_graphic)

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
