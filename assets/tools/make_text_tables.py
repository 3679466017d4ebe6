#!/usr/bin/env python3
"""Writes the project's own sample strings.json and hotkeys.json into assets/extracted_data/.

Every text here is invented for the sample data set. Ids that the game reads by number get a text that
says what they are for; the wide ranges of menu, dialog and editor captions get a plain caption naming
their use and id, to be replaced by real wording as those screens are written.

Run from anywhere: python3 assets/tools/make_text_tables.py
"""
import json
import os
import sys

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_units as S  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "extracted_data")

strings = {}


def put(i, text):
    strings[i] = text


def fill(ids, label):
    for i in ids:
        strings.setdefault(i, f"{label} {i}")


def span(a, b):
    return range(a, b + 1)


# Fonts: face, point size and style letters for each of the 34 base fonts. The unit panel sets font 7's
# numbers and stat lines 18 pixels apart and the owner column about 90 pixels right of the hit points, and
# the command buttons hold its prices: 10 points (13 pixels, 15 high in Arial bold) fits there. The
# screens set labels in font 20 in the 20 pixels above a slider and beside a row: 12 points (19 high).
sizes = [10, 12, 14, 16, 18, 20, 24, 10, 32, 12, 14, 16, 10, 11, 13, 15, 18, 22,
         26, 30, 12, 12, 14, 16, 18, 20, 9, 10, 11, 12, 14, 16, 18, 20]
for f in range(34):
    put(110 + 3 * f, "Arial")
    put(111 + 3 * f, str(sizes[f]))
    put(112 + 3 * f, "B" if f % 3 == 1 else ("I" if f % 7 == 6 else ""))

# Civilisations: names at 10230 + civ, computer-player names at 4380 + 20 x civ (count, then the names).
civs = ["Nature", "Ashfolk", "Riverfolk", "Hillmen", "Coastlanders", "Steppe Riders", "Marsh Clans",
        "Forest Kin", "Stonewrights", "Sun Court", "Northmarch", "Salt Traders", "Highlanders", "Islanders"]
ai_names = ["Ansel", "Brunna", "Corvin", "Dagny", "Edric", "Falka", "Garrit", "Hedda", "Ivo", "Jorun",
            "Kestrel", "Liesel", "Mattis", "Nessa"]
for c, name in enumerate(civs):
    put(10230 + c, name)
    base = 4380 + 20 * c
    chosen = [f"{ai_names[(c + k) % len(ai_names)]} of the {name}" for k in range(5)]
    put(base, str(len(chosen)))
    for k, n in enumerate(chosen):
        put(base + 1 + k, n)

# Command-panel help and the hotkey suffix template.
help_texts = {
    4905: "Stop", 4907: "Unload", 4909: "Ungarrison", 4911: "Cancel", 4913: "Objectives",
    4914: "Chat", 4915: "Diplomacy", 4916: "Show scores", 4917: "Hide scores", 4922: "Stand ground",
    4924: "Heal", 4925: "Convert", 4927: "Repair", 4928: "Advanced commands", 4929: "Basic commands",
    4933: "Aggressive stance", 4934: "Defensive stance", 4935: "No attack stance", 4936: "Guard",
    4937: "Follow", 4938: "Patrol", 4940: "Signal allies", 4941: "Delete", 4944: "Set gather point",
    4945: "Game menu", 4949: "Clear gather point",
    41015: "Back to Work", 41020: "Box formation", 41021: "Line formation", 41022: "Staggered formation",
    41023: "Split formation", 41050: "Minimap: normal", 41051: "Minimap: economic", 41053: "Minimap: combat",
    41055: "Pack", 41056: "Unpack", 41061: "Buildings", 41062: "Military buildings", 41068: "Garrison",
    41101: "Technology tree", 41108: "Go to the next idle villager", 41109: "Show captions",
    41110: "Hide captions",
    41111: "Ring the town bell", 41113: "Spies: see what every enemy sees",
}
for i, t in help_texts.items():
    put(i, t)
put(19732, "(Hotkey: %s)")

# What a player reads during a game: the messages of the town and of other players (%s a player's name,
# %d a number), the captions of alerts, the unit panel's rows, the hints of what a right click does, and
# the lines of saving, loading and network play.
game_texts = {
    3001: "Food", 3002: "Wood", 3003: "Stone", 3004: "Gold",
    3005: "Your population is at its limit: build more houses",
    3009: "%s sent you %d stone", 3014: "%s has been defeated", 3015: "%s sent you %d wood",
    3016: "%s sent you %d food", 3017: "%s sent you %d gold", 3019: "%s has begun a Wonder",
    3020: "Your Wonder stands: %d years to victory", 3021: "Your ally %s has built a Wonder: %d years to victory",
    3022: "%s has built a Wonder: %d years to defeat", 3023: "Your Wonder has been destroyed",
    3024: "The Wonder of %s has been destroyed", 3025: "%s is now neutral towards you",
    3026: "%s is now your ally", 3027: "%s is now your enemy",
    3028: "Your side holds every relic: %d years to victory",
    3029: "Another side holds every relic: %d years to defeat", 3030: "The relics are no longer held by one side",
    3036: "%s has reached the second age", 3037: "%s has reached the third age",
    3038: "%s has reached the fourth age",
    3043: "Choose a unit to heal", 3044: "Choose a unit or building to convert",
    3052: "Choose a building or ship to repair", 3053: "Choose where to unload",
    3058: "You have begun a Wonder", 3067: "Too close to shoot at", 3068: "Out of range",
    3071: "Choose a unit or building to guard", 3072: "Choose a unit to follow", 3073: "Choose where to patrol to",
    3075: "More houses are needed", 3076: "More houses are needed for the next units",
    3084: "Choose the gather point", 3092: "Choose a building or ship to garrison in",
    3094: "The building site is taken", 3097: "Choose the spot to show your allies",
    3099: "An enemy's spies see your units", 3106: "[Wonder]", 3107: "[Relics]",
    37157: "Research complete: %s", 37158: "Building complete: %s", 37159: "Unit trained: %s",
    37160: "Under attack by %s", 37161: "Herd animal found", 37162: "A farm has run out and is being rebuilt",
    37163: "A farm has run out", 37164: "A relic has been found", 37165: "Under attack",
    37166: "An enemy has bought treason",
    # Right-click hints: what a click would do with the selection.
    3822: "Trees: villagers cut wood here", 3823: "Food: villagers gather it here",
    3824: "Stone: villagers mine it here", 3825: "Gold: villagers mine it here",
    3826: "A carcass: villagers gather its meat", 3829: "A herd animal: villagers gather its food",
    3900: "Heal this unit", 3901: "Attack this unit", 3902: "Attack this building", 3903: "Attack this wall",
    3904: "Attack this ship", 3905: "Repair this building", 3906: "Board this ship", 3907: "Fish here",
    3908: "Cut wood here", 3909: "Gather food here", 3910: "Hunt this animal or gather its meat",
    3911: "Mine stone here", 3912: "Mine gold here", 3913: "Repair this wall",
    3914: "Garrison inside this building", 3922: "Pick up this relic", 3923: "Drop off what is carried here",
    3927: "Farm here", 3929: "Gather food from this animal", 3930: "Sow this farm again",
    3931: "Queue this farm to be sown again", 3932: "Put the relic in this monastery", 3933: "Repair this",
    3934: "Garrison inside this building", 3951: "Convert this unit", 3952: "Convert this building",
    3955: "Help build this", 3960: "Attack this animal",
    # The unit panel and the countdowns.
    4309: "Researching", 4310: "Training", 9853: "Ally", 9854: "Neutral", 9855: "Enemy",
    11301: "Wonder: %d years to go", 11302: "Relics: %d years to go", 20607: "Waiting for houses",
    20650: "Sell", 20652: "Buy",
    # Saving, loading, the end of a game and network play.
    1108: "Waiting for players to join", 2012: "The game is out of step with the other players and cannot go on",
    2402: "The game could not be saved", 2404: "Game saved",
    2405: "The recorded game cannot be played back", 4001: "Continue", 9004: "You are victorious!",
    9005: "You have been defeated.", 9473: "The saved game could not be loaded",
    9617: "The game could not be joined", 9665: "Not every player is ready",
    9670: "A game needs at least two players", 9673: "There is no place for you in this game",
    9674: "The host has closed the game", 9699: "The host runs another version of the game",
    36018: "The scenario is won",
    # Scenario message tabs: the briefing's and the editor's.
    10801: "History", 10802: "Instructions", 10806: "Instructions", 10807: "Hints",
}
for i, t in game_texts.items():
    put(i, t)

# Fixtures of the scenario checks and the script bench.
put(22406, "201")
put(44706, "Hold the ford until help arrives.")
put(44707, "Keep your town centre standing.")
put(44722, "Lady Wren")
put(47018, "The river kingdom")

# Campaigns: N 1..9, a title, eight scenario names and a summary each.
for n in range(1, 10):
    put(34898 + 30 * n, f"Campaign {n}: The Long Road")
    for i in range(8):
        put(34899 + 30 * n + i, f"Campaign {n}, chapter {i + 1}")
    put(35898 + 30 * n, f"The story of campaign {n}, told in eight chapters.")

# An id whose text is empty, for the fallback to stored names.
put(30000, "")

fill([3001, 3002, 3003, 3004, 3005, 3009], "Notice")
fill(span(3014, 3030), "Notice")
fill(span(3035, 3042), "Notice")
fill([3043, 3044, 3052, 3053, 3058, 3067, 3068], "Notice")
fill(span(3071, 3076), "Notice")
fill([3084, 3092, 3094, 3097, 3099, 3100, 3106, 3107], "Notice")
fill(span(3822, 3829), "Hint")
fill(span(3900, 3934), "Hint")
fill(span(3951, 3960), "Hint")
fill(span(37157, 37166), "Caption")
fill(span(4905, 4949), "Command")
fill([4309, 4310, 9853, 9855, 11301, 11302, 20607, 20650, 20652], "Panel text")
fill(span(41006, 41113), "Help")
fill([1108, 2012, 2402, 4001, 9004, 9005, 9473, 9617, 9665, 9670, 9673, 9674, 9699, 36018, 37160, 37165],
     "Message")
fill(span(10801, 10807), "Message")
menus = [span(1218, 1221), span(4001, 4004), span(4201, 4205), span(4321, 4332), [9101], span(9212, 9237),
         [9305], span(9500, 9528), span(9612, 9797), span(9841, 9843), span(10611, 10616), [10661],
         span(10875, 10890), span(11216, 11220), span(13510, 13542), span(30201, 30214), span(31000, 31112)]
for r in menus:
    fill(r, "Menu")
for r in [span(9719, 9726), span(11201, 11252), [20300, 35147, 36167], span(50001, 50002)]:
    fill(r, "Campaign text")
for r in [span(20311, 20399), span(20411, 20499)]:
    fill(r, "History")
fill(span(20101, 20162), "Technology tree")
for r in [[2402, 3100], span(9001, 9005), span(9271, 9283), [9411], span(9820, 9866), span(10910, 10912)]:
    fill(r, "Dialog")
for r in [span(9871, 9946), span(11350, 11364), span(42220, 42391)]:
    fill(r, "Statistics")
terrain_names = ["Deep water", "Medium water", "Shallow water", "Swamp", "Beach", "Sand", "Dirt", "Dry dirt",
                 "Dark dirt", "Grass", "Short grass", "Long grass", "Meadow", "Forest", "Farm", "Dead farm",
                 "Young farm", "Growing farm", "Ripe farm", "Foundation", "Stone", "Rough stone", "Ice"]
for k, t in enumerate(terrain_names):
    put(10621 + k, t)
for r in [[1104, 2403, 4009], span(9281, 9287), span(9412, 9423), [9732], span(10010, 10810),
          span(11001, 11004), span(13018, 13031), span(30500, 30764)]:
    fill(r, "Editor")

# The technology tree: its buttons, age labels, legend, chooser suffixes and each civilisation's bonus
# (20149 + civ; <b> marks are dropped when drawn), and the node names of techtree.json.
import make_techtree  # noqa: E402
tech_tree = {
    20101: "Close", 20102: "Scroll left", 20103: "Scroll right", 20104: "Civilisation",
    20110: "Dark Age", 20111: "Feudal Age", 20112: "Castle Age", 20113: "Imperial Age", 20114: "(age)",
    20119: "Lines lead to what follows", 20120: "Not for this civilisation", 20121: "Available",
    20122: "Not yet available", 20124: "Unit", 20125: "Civilisation", 20126: " (you)", 20127: " (ally)",
    20128: "Building",
}
for c in range(1, 14):
    unique = S.UNIQUE[c - 1]
    tech_tree[20149 + c] = (f"<b>{civs[c]}<b>\nUnique unit: {unique[5]}\n"
                            f"Unique research: Elite {unique[5]}")
for i, text in list(tech_tree.items()) + sorted(make_techtree.node_strings().items()):
    put(i, text)

# The scenario editor: its tabs and their help lines, the menu, the file dialogs and notices, the units,
# diplomacy and messages panels, and the player names its lists show.
editor_texts = {
    10010: "Map", 10011: "Terrain", 10012: "Players", 10013: "Units", 10018: "Diplomacy", 10019: "Victory",
    10017: "Options", 10015: "Messages", 10016: "Cinematics", 10021: "Triggers", 10020: "Menu", 4009: "?",
    30500: "Make a blank or a generated map", 30501: "Paint terrain, raise the ground, lay cliffs, copy areas",
    30502: "Set each player's name, civilisation, colour, age and stockpiles",
    30503: "Place, move, turn and delete units, buildings and other objects",
    30504: "Units", 30505: "Write the scenario's instructions, hints, victory, loss and history texts",
    30506: "Choose the scenario's movies and map picture", 30507: "Choose the techs, units and buildings players may not have",
    30508: "Set how each player stands towards the others", 30509: "Choose how the scenario is won",
    30510: "Make triggers: conditions on the game and the effects they start",
    30640: "Save, open, test-play or leave the scenario",
    9288: "Leave the editor", 9281: "Save", 9282: "Save as", 9285: "Open", 9262: "New scenario",
    9286: "Test play", 9284: "Close the menu", 9287: "This scenario has changes that are not saved. Save them first?",
    9412: "Name of the scenario:", 9415: "Type a plain file name: no folders, no dots at its ends",
    9422: "Scenarios", 9423: "The scenario could not be opened", 2403: "The scenario could not be saved",
    1104: "The scenario is saved",
    10102: "Nature", 10103: "Place", 10104: "Delete", 10105: "Move", 10106: "Rotate", 10108: "Look inside",
    10109: "Objects inside", 10110: "Delete the chosen one",
    10111: "Units", 10112: "Buildings", 10113: "Other", 10114: "Heroes",
    30554: "Click an object to see what it holds inside", 30555: "Click an object to delete it",
    30556: "Click the map to place the chosen object", 30557: "Drag an object to move it",
    30558: "Click an object to turn it", 30559: "Choose the object to place",
    30560: "The player whose objects are placed", 30561: "List the units", 30562: "List the buildings",
    30563: "List the heroes", 30564: "List trees, mines, animals and other objects",
    10701: "Ally", 10702: "Neutral", 10703: "Enemy", 10704: "Allied victory",
    30625: "The player whose stances are set", 30626: "Shares the victory of its allies",
    30627: "Allied towards this player", 30628: "Neutral towards this player", 30629: "Enemy of this player",
    10808: "Victory", 10809: "Loss", 10810: "String id",
    30592: "The instructions shown before the scenario starts", 30593: "The hints the players may read",
    30594: "The text shown when the scenario is won", 30595: "The text shown when the scenario is lost",
    30596: "The history of the scenario", 30598: "A string table id shown instead of the typed text; empty for none",
}
# The terrain tab: its tools, the list's and the brush's captions (a brush of size s paints a square of
# side 2s - 1), the erase list and the copy tool's buttons and captions.
editor_texts.update({
    10681: "Tool", 10680: "Paint terrain", 10631: "Elevation", 10682: "Cliffs", 10685: "Copy an area",
    10686: "Erase objects", 10684: "Choose", 10671: "Brush size", 10672: "1 tile", 10673: "3 x 3 tiles",
    10674: "5 x 5 tiles", 10675: "7 x 7 tiles", 10676: "9 x 9 tiles", 10687: "Units", 10688: "Buildings",
    10690: "Copy the chosen area", 10691: "Drop the copied area", 10692: "Turn a quarter left",
    10693: "Turn a quarter right", 10694: "Mirror left to right", 10695: "Mirror top to bottom",
    10696: "The copied area: click the map to paste it", 10697: "Drag over the map to choose an area",
    10698: "Pasted objects go to one player", 10699: "Owner of the pasted objects",
    10700: "Pasted objects keep their owners",
})
for p in range(1, 9):
    editor_texts[10340 + p] = f"Player {p}"
for i, t in editor_texts.items():
    put(i, t)
# Font 5 sets the editor's controls in rows of 22 pixels and the lists' rows of 18 with the baseline 12 down
# (the lobby's and the setup screen's too): 12 points, 19 high, where 20 points stood above every box.
put(111 + 3 * 5, "12")
# Font 3 sets the menus' signs, the setup's and the lobby's labels and lists, the maps' captions and the
# History page; font 6 the notices, the briefings, the editor's help line and the statistics' clock. At
# 16 and 24 points their lines passed the 20-pixel rows and the 24-pixel fields those screens give them:
# 12 points (about 15 high) and 14 points (17 high) fit every box they are drawn in.
put(111 + 3 * 3, "12")
put(111 + 3 * 6, "14")
# Font 11 sets the statistics timeline's captions, its legend and the names beside its bands, 15 and 16
# pixels apart: 12 points (14 high) where 16 set one line over the next.
put(111 + 3 * 11, "12")
# The History page sets plain words in font 5, bold in 3, italic in 16 and both in 17, on lines font 5's
# height apart: all four at font 5's 12 points, in their own styles.
# Font 2 sets the History topics in rows 15 pixels apart: 10 points.
put(111 + 3 * 2, "10")
for f, style in ((3, "B"), (16, "I"), (17, "BI")):
    put(111 + 3 * f, "12")
    put(112 + 3 * f, style)

# Hotkeys. Keys are Windows virtual-key codes: letters their capital's code, 13 Return, 32 space,
# 33/34 Page Up/Down, 36 Home, 46 Delete, 107/109 keypad plus/minus, 112.. F1.., 188 comma, 190 period;
# 251..253 are mouse buttons, which the game-command scan leaves to the mouse handling.
rows = []


def key(group, item, code, letter, text, sid, ctrl=False, alt=False, shift=False):
    put(sid, text)
    rows.append({"group": group, "item": item, "key": code, "ctrl": ctrl, "alt": alt, "shift": shift,
                 "string": sid, "letter": letter})


def letter(c):
    return ord(c)


# Group 0: unit and villager commands of the panel.
for item, c, text in [(0, "B", "Buildings"), (1, "V", "Military buildings"), (2, "R", "Repair"),
                      (5, "S", "Stop"), (6, "L", "Unload"), (7, "P", "Pack"), (8, "U", "Unpack"),
                      (9, "E", "Heal"), (10, "C", "Convert"), (11, "G", "Garrison"),
                      (13, "I", "Set gather point")]:
    key(0, item, letter(c), c, text, 19800 + item)
key(0, 12, 46, "Del", "Delete", 19812)

# Group 1: game commands.
g1 = {
    20: (13, "Enter", "Chat line", {}), 21: (107, "+", "Speed up", {}), 22: (109, "-", "Slow down", {}),
    23: (190, ".", "Next idle villager", {}), 24: (251, "Mouse 4", "Next idle villager", {}),
    25: (36, "Home", "Go to the last alert", {}), 26: (252, "Mouse 5", "Go to the last alert", {}),
    27: (32, "Space", "Go to the selection", {}),
    28: (letter("H"), "H", "Go to the town center", {"ctrl": True}),
    29: (253, "Mouse 3", "Go to the town center", {}),
    30: (letter("M"), "M", "Go to the market", {"ctrl": True}),
    31: (33, "Page Up", "Previous message", {}), 32: (34, "Page Down", "Next message", {}),
    33: (115, "F4", "Show scores", {}),
    34: (letter("B"), "B", "Go to the barracks", {"ctrl": True}),
    35: (letter("A"), "A", "Go to the archery range", {"ctrl": True}),
    36: (letter("L"), "L", "Go to the stable", {"ctrl": True}),
    37: (letter("K"), "K", "Go to the siege workshop", {"ctrl": True}),
    38: (letter("D"), "D", "Go to the dock", {"ctrl": True}),
    39: (letter("Y"), "Y", "Go to the monastery", {"ctrl": True}),
    40: (letter("S"), "S", "Go to the blacksmith", {"ctrl": True}),
    41: (letter("N"), "N", "Go to the mill", {"ctrl": True}),
    42: (letter("U"), "U", "Go to the university", {"ctrl": True}),
    43: (113, "F2", "Technology tree", {}),
    45: (122, "F11", "Show the clock", {}), 46: (188, ",", "Next idle soldier", {}),
    48: (letter("F"), "F", "Signal allies", {"ctrl": True}),
    49: (letter("C"), "C", "Go to the castle", {"ctrl": True}),
    50: (letter("I"), "I", "Go to the mining camp", {"ctrl": True}),
    51: (letter("W"), "W", "Go to the lumber camp", {"ctrl": True}),
    52: (letter("R"), "R", "Minimap: economic", {"alt": True}),
    53: (letter("T"), "T", "Minimap: combat", {"alt": True}),
    54: (letter("N"), "N", "Minimap: normal", {"alt": True}),
    57: (120, "F9", "Diplomacy", {}), 59: (116, "F5", "Objectives", {}),
    60: (117, "F6", "Chat to everyone", {}), 61: (114, "F3", "Pause", {}), 62: (118, "F7", "Save game", {}),
}
for item in range(20, 63):
    if item in g1:
        code, shown, text, mods = g1[item]
        key(1, item, code, shown, text, 19820 + (item - 20), **mods)
    else:
        # Not yet bound to anything: key 0 never matches.
        key(1, item, 0, "", f"Game command {item}", 19820 + (item - 20))
# A second binding of the idle-villager jump on the keyboard.
rows.append({"group": 1, "item": 23, "key": 190, "ctrl": False, "alt": False, "shift": True,
             "string": 19823, "letter": "."})

# Captions that name units are made from the units' card names ("Create Archer, Crossbowman"), so the
# interface and the shortcut list always agree.
def units(verb, *ids):
    return verb + " " + ", ".join(S.BY_ID[i]["card"] for i in ids)


# Group 3: the villager's build list.
for item, c, ids in [(0, "E", [70]), (1, "M", [68]), (2, "L", [562]), (3, "N", [584]), (4, "F", [50]),
                     (5, "D", [45]), (6, "C", [109]), (7, "S", [103]), (8, "K", [84]), (9, "B", [12]),
                     (10, "A", [87]), (11, "T", [101]), (12, "W", [49]), (13, "Y", [104]), (14, "U", [209]),
                     (15, "V", [82]), (16, "P", [72]), (17, "G", [487]), (18, "R", [79]), (19, "O", [276]),
                     (20, "I", [117])]:
    key(3, item, letter(c), c, units("Build", *ids), 19870 + item)

# Buildings: 4 Town Center, 5 Dock, 6 Barracks, 7 Archery Range, 8 Stable, 9 Siege Workshop,
# 10 Monastery, 11 Market, 13 Castle. An entry is a list of unit ids or a caption of its own.
buildings = {
    4: [(1, "C", [83]), (2, "L", "Research Loom"), (3, "F", "Advance to the next age"),
        (6, "B", "Ring the town bell"), (7, "W", "Back to Work")],
    5: [(1, "F", [13]), (2, "T", [17]), (3, "G", [21, 539]), (4, "S", [545])],
    6: [(1, "A", [74, 75, 77]), (2, "S", [93, 358])],
    7: [(1, "A", [4, 24]), (2, "S", [7]), (3, "C", [39]), (4, "H", [5])],
    8: [(1, "S", [448, 546]), (2, "K", [38, 283]), (3, "C", [329])],
    9: [(1, "R", [35]), (2, "M", [280]), (3, "S", [279])],
    10: [(1, "M", [125])],
    11: [(1, "T", [128])],
    13: [(1, "U", "Train the unique unit"), (2, "T", [42])],
}
for g, items in buildings.items():
    for item, c, what in items:
        text = what if isinstance(what, str) else units("Create", *what)
        key(g, item, letter(c), c, text, 19900 + 8 * (g - 4) + item)

# Group 12: military commands; formation items 1..4, patrol, guard, follow, stances 8..11.
for item, c, text in [(1, "W", "Box formation"), (2, "Q", "Line formation"), (3, "T", "Staggered formation"),
                      (4, "Y", "Split formation"), (5, "Z", "Patrol"), (6, "X", "Guard"), (7, "F", "Follow"),
                      (8, "A", "Aggressive stance"), (9, "D", "Defensive stance"), (10, "N", "Stand ground"),
                      (11, "O", "No attack stance")]:
    key(12, item, letter(c), c, text, 19980 + item)

# The synthetic disc (tools/samples/disc): the campaigns' titles, their members' titles and summaries, and
# the texts the first campaign's first scenario and the demonstration scenario show by number.
disc_campaigns = {
    1: ("The Long Road", "Lady Wren rides from the northern hills to the Abbey of Saint Veyl.",
        ["The Ford at Harrowmere", "The Mill of Ember Brook", "The Saltwood", "The Pass of Thorns",
         "The Abbey's Gate", "Saint Veyl"]),
    2: ("The Salt Caravans", "The Salt Guild fights to keep its caravan road open.",
        ["The Caravan Road", "The Raiders' Hall", "The Toll Fort", "The Salt Pans", "The Marsh Road",
         "The River Throne"]),
    3: ("The Horse Lords", "The riders of the high steppe come down to the river towns.",
        ["The High Steppe", "Cliff Country", "The River Towns", "The Walled City", "The Southern Passes",
         "The Last Khan"]),
    4: ("The Iron Coast", "The free towns of the coast stand against the sea lords.",
        ["The Harbour of Gullholm", "The Iron Mines", "The Lighthouse", "The Sea Wall", "The Pirates' Island",
         "The Iron Crown"]),
    8: ("Tales of the Marches", "Seven short tales of the border holds.",
        ["The Miller's Feud", "The Lone Rider", "The Stolen Bell", "The Winter Siege", "The Two Brothers",
         "The Drowned Ford", "The Last Beacon"]),
}
for n, (title, summary, members) in disc_campaigns.items():
    put(34898 + 30 * n, f"Campaign {n}: {title}")
    put(34899 + 30 * n + len(members), title)
    for i, member in enumerate(members):
        put(34899 + 30 * n + i, f"{i + 1}. {member}")
    put(35898 + 30 * n, summary)
put(44706, "Lady Wren must reach the Abbey of Saint Veyl before the autumn storms, in fifteen minutes. Take her "
           "escort down the long road, through the ford at Harrowmere, and keep her alive.")
put(44707, "The Grey Company holds a camp on the road south of the ford. The Abbey lies to the west. After three "
           "minutes the Black Barons ride out of the south for the lady herself: do not wait for them.")
put(44722, "Lady Wren has fallen. Her escort scatters and the road is lost.")
put(44730, "Lady Wren's Escort")
put(47018, "Riders of the Ashen Vale bar the ford: this is our border country. Turn back, Aldmere, or answer "
           "for it.")

# The in-game dialogs: game menu and its questions, pause and game over, objectives, diplomacy, chat, save.
dialog_texts = {
    3100: "Load a saved game? The game in progress will be lost.",
    4002: "Cancel", 4003: "Yes", 4004: "No",
    9001: "Paused (press F3 to go on)",
    9271: "Statistics", 9272: "Save", 9273: "Quit Game", 9274: "Options", 9275: "Cancel", 9276: "Load",
    9279: "Restart the game", 9280: "Resign from the game", 9283: "Do you want to leave this game",
    9411: "Save Game",
    9820: "Win by destroying every enemy unit and building, or by holding a Wonder or all relics.",
    9821: "Win by holding the highest score when the time runs out, or by conquest.",
    9822: "Win by reaching the score goal first, or by conquest.",
    9823: "Win by destroying every enemy unit and building.",
    9831: "Send a message to the players ticked below.",
    9832: "Chat", 9833: "Allies", 9834: "Enemies", 9835: "Everybody",
    9846: "Win by killing every enemy king, or by holding a Wonder or all relics. Keep your own king alive.",
    9847: "Win by holding the highest score when the time runs out, or by killing every enemy king.",
    9848: "Win by reaching the score goal first, or by killing every enemy king.",
    9849: "Win by killing every enemy king. Keep your own king alive.",
    9851: "Diplomacy", 9852: "Civilization", 9857: "Allied", 9858: "OK", 9859: "Clear tributes",
    9862: "Name", 9863: "You need a market to pay tribute.", 9864: "Your stance",
    9865: "Their stance", 9866: "to you",
    10910: "Objectives", 10911: "Hints:", 10912: "Hints",
}
for i, t in dialog_texts.items():
    put(i, t)

# The menus: the main menu's signs and their help, the sub-menus, the single-player setup screen, the
# saved-game list, the loading screen and the multiplayer overlay's help.
menu_texts = {
    9500: "Single Player", 9501: "Multiplayer", 9502: "Tavern", 9503: "Tutorial", 9504: "Map Editor",
    9505: "History", 9506: "Options", 9507: "Credits", 9508: "Banner Hall", 9509: "Quit",
    31000: "Play against the computer: a campaign, a random map or a saved game.",
    31001: "Play with others over the local network or the Internet.",
    31002: "The tavern is closed: nothing to do here yet.",
    31003: "Learn to play in a short campaign of guided lessons.",
    31004: "Make your own scenarios and campaigns.",
    31005: "Read the history of the peoples of the game.",
    31006: "Change your name, the screen size, the sound and how the game plays.",
    31007: "See who made this game.", 31008: "Nothing here yet.",
    31009: "Leave the game.",
    9223: "Saved Games", 9224: "Campaigns", 9225: "Random Map", 9226: "Standard Game", 9227: "Death Match",
    9228: "Regicide", 9229: "Custom Scenarios", 9230: "Scenarios",
    31030: "Play the campaigns: stories told in linked scenarios.",
    31031: "A game on a random map: build a town and defeat your rivals.",
    31032: "A random map where each side guards its king: lose the king and you lose.",
    31033: "A random map with full stores from the start: straight to battle.",
    31034: "Play the scenarios and campaigns you or others made.",
    31035: "Play one of the game's own scenarios.",
    31036: "Go on with a saved game, or watch a recorded one.",
    9262: "Create Scenario", 9263: "Edit Scenario", 9264: "Edit Map", 9265: "Campaign Editor",
    31110: "Start a new scenario on an empty map.",
    31111: "Open a scenario you made and change it.",
    31112: "Put scenarios together into a campaign.",
    31050: "Choose how to reach the other players.",
    31051: "Look for games again.",
    31052: "The games found: choose one to join.",
    31053: "Join the chosen game.",
    31054: "Host a new game for others to join.",
    31055: "Host a saved multiplayer game again.",
    9233: "Find Games", 9234: "Join", 9235: "Create", 9236: "Saved Game", 9620: "Local Network",
    9645: "The game could not be hosted: the port is in use.",
    9719: "That saved game cannot be read.", 1108: "Waiting for players",
    9653: "Standard Game", 9753: "Regicide", 9751: "Death Match",
    9680: "Name", 9681: "Civilization", 9646: "Colour", 9647: "Team", 9682: "Game Settings", 9683: "Computer",
    9648: "-", 9710: "Start Game", 4001: "OK", 4002: "Cancel", 9305: "Reset",
    13511: "Map", 13512: "Map Size", 13513: "Difficulty", 13514: "Resources", 13515: "Starting Age",
    13516: "Population", 13518: "Victory", 13519: "Time Limit", 13520: "Score", 13521: "Positions",
    13522: "Reveal Map", 13523: "Teams", 13524: "All Techs", 13526: "Cheats", 13541: "Opponents",
    13542: "Record",
    11216: "Hardest", 11217: "Hard", 11218: "Moderate", 11219: "Standard", 11220: "Easiest",
    9702: "Standard", 9703: "Medium", 9704: "High", 9755: "Normal", 9756: "Explored", 9757: "All Visible",
    4332: "Standard", 4202: "Feudal Age", 4203: "Castle Age", 4204: "Imperial Age",
    4321: "Conquest", 4329: "Time Limit", 4330: "Score",
    10611: "Tiny", 10612: "Small", 10613: "Medium", 10614: "Normal", 10615: "Large", 10616: "Giant",
    10661: "Loading...",
    10230: "Random",
}
for i, years in enumerate([1500, 1300, 1100, 900, 700, 500, 300]):
    menu_texts[9780 + i] = f"{years} years"
for i, name in enumerate(["Arabia", "Archipelago", "Baltic", "Black Forest", "Coastal", "Continental",
                          "Crater Lake", "Fortress", "Gold Rush", "Highland", "Islands", "Mediterranean",
                          "Migration", "Rivers", "Team Islands", "Random Map"]):
    menu_texts[10875 + i] = name
for i, t in menu_texts.items():
    put(i, t)

# The statistics screen and its timeline: tabs, buttons, page titles, column headings, the timeline's
# captions and legend, and the help strip's texts (a word between two "<b>" markers is set in bold).
statistics = {
    4003: "Yes",
    # The tabs are set in a large font: one short word each.
    9871: "Rank", 9872: "Army", 9873: "Gold", 9874: "Lore", 9875: "Land", 9876: "Time",
    9881: "Back to game", 9882: "Leave", 9883: "Continue",
    9886: "Military", 9887: "Economy", 9888: "Technology", 9889: "Society", 9890: "Total",
    9896: "Units killed", 9897: "Units lost", 9898: "Buildings razed", 9899: "Buildings lost",
    9900: "Conversions", 9901: "Largest army",
    9906: "Food", 9907: "Wood", 9908: "Stone", 9909: "Gold", 9910: "Trade profit", 9911: "Tribute sent/received",
    9916: "Second age", 9917: "Third age", 9918: "Fourth age", 9919: "Map explored", 9920: "Technologies",
    9921: "Researched",
    9926: "Wonders", 9927: "Castles", 9928: "Relics held", 9929: "Relic gold", 9930: "Largest town",
    9931: "Still playing",
    9936: "Statistics", 9937: "Players", 9938: "Score", 9939: "Military", 9940: "Economy", 9941: "Technology",
    9942: "Society", 9943: "Timeline", 9945: "Team", 9946: "Play again",
    # The legend's two lines stand 12 pixels apart: a second line only where the first is one word.
    11350: "Time", 11351: "Units", 11352: "Wonder", 11353: "Battle", 11354: "Out", 11355: "built",
    11356: "destroyed", 11357: "", 11358: "", 11360: "2nd age", 11361: "3rd age", 11362: "4th age",
    11363: "", 11364: "Each player's people over the game: civilians light, soldiers dark",
    42220: "<b>Score<b>: each player's score in four parts and its total.",
    42221: "<b>Military<b>: units killed and lost, buildings razed and lost, conversions, the largest army.",
    42222: "<b>Economy<b>: food, wood, stone and gold gathered, trade profit, tribute.",
    42223: "<b>Technology<b>: when each age was reached, the map explored, technologies researched.",
    42224: "<b>Society<b>: wonders, castles, relics and the largest town.",
    42225: "<b>Timeline<b>: how many units each player had over the whole game.",
    42226: "Start the same game again from its beginning.",
    42227: "Back to the game.",
    42228: "Leave the statistics and go on with the campaign.",
    42229: "Leave the game and return to the menus.",
    42300: "The military score: a fifth of the value of what the player destroyed.",
    42301: "The economy score: the stockpile, what the player owns and tribute paid beyond what came in.",
    42302: "The technology score: research spent and the share of the map explored.",
    42303: "The society score: the value of castles and wonders.",
    42304: "The <b>total<b> score: the four parts added together.",
    42310: "Enemy units this player has killed.",
    42311: "Units this player has lost.",
    42312: "Enemy buildings this player has razed.",
    42313: "Buildings this player has lost.",
    42314: "Enemy units this player's monks have converted.",
    42315: "The most soldiers this player has had at one time.",
    42320: "Food gathered over the game.",
    42321: "Wood gathered over the game.",
    42322: "Stone gathered over the game.",
    42323: "Gold gathered over the game.",
    42324: "Gold earned by trade.",
    42325: "Tribute this player has sent to others.",
    42326: "Tribute this player has received from others.",
    42330: "The game time when the player reached the second age.",
    42331: "The game time when the player reached the third age.",
    42332: "The game time when the player reached the fourth age.",
    42333: "The share of the map this player has explored.",
    42334: "Technologies this player has researched.",
    42335: "The share of the technologies open to this player that it has researched.",
    42340: "Wonders this player has built.",
    42341: "Castles this player has built.",
    42342: "Relics this player holds.",
    42343: "Gold this player's relics have brought in.",
    42344: "The most civilians this player has had at one time.",
    42345: "Whether this player is still in the game.",
    42390: "The players of this game, with their colours and teams.",
    42391: "The course of the game: each band is a player, its height the share of all units it had.",
}
for i, t in statistics.items():
    put(i, t)

# The multiplayer overlay, the join status and the network lobby.
network_menus = {
    9501: "Multiplayer", 9212: "Choose a connection", 9237: "%s", 9218: "[Saved]", 9219: "No games found yet",
    9620: "Local Network", 9841: "Find a Game", 9842: "Recent games", 9843: "Address of the host",
    1218: "Waiting...", 1220: "Joining the game on the local network...", 1221: "Joining the game over the Internet...",
    9101: "Your address could not be found", 9678: "Network Game", 9793: "Ping", 9687: "Chat", 9663: "Ready",
    9711: "IP", 9685: "Open", 9684: "Closed", 9683: "Computer", 9710: "Start Game",
    9690: "Map size: %s", 9654: "Map: %s", 9660: "Victory: %s", 9662: "Victory: %s %d", 9700: "Starting age: %s",
    9701: "Resources: %s", 9696: "Difficulty: %s", 9656: "Map view: %s", 9708: "All techs: %s", 9659: "Cheats: %s",
    9712: "Population: %s", 9797: "Lock teams: %s", 4331: "Custom", 13510: "Game Type",
    30201: "The player in this seat, or what the seat holds.", 30202: "This player's civilization.",
    30205: "What the players said.", 30206: "Type here and press Enter to talk to everyone.",
    30209: "Show the address others use to reach you.", 30210: "Tick when you are ready to start.",
    30211: "This player's team.", 30212: "This player's colour.", 30213: "Start the game once everyone is ready.",
    30214: "See the technologies of your civilization.",
}
for i, t in network_menus.items():
    put(i, t)

# The campaign book and maps, the scenario and custom lists: their titles, buttons and the tutorial map's texts.
campaign_screens = {
    9722: "Choose a Scenario", 9726: "Scenarios",
    11213: "Custom Campaigns", 11214: "Campaigns",
    11215: "Difficulty",
    50001: "Aftermath", 50002: "Continue",
    11241: "Main Menu", 11242: "Choose a Campaign",
    11251: "Back to the Book", 11252: "Main Menu",
    35147: "Learn the ways of the marches",
    36167: "A gold flag marks a tale you have finished. Choose any tale to play it.",
}
for i, t in campaign_screens.items():
    put(i, t)
# The book labels each picture with the campaign's title alone: the line beside it is one page wide.
for n, (title, _, _) in disc_campaigns.items():
    put(34898 + 30 * n, title)


# The options screen and the in-game options dialog, and the history screen's button and topics (the
# history texts themselves are written by samplegen under assets/original/History/).
preferences = {
    9514: "Sound Volume", 9515: "Music Volume", 9516: "Loud", 9517: "Quiet", 9518: "Scroll Speed",
    9519: "Fast", 9520: "Slow", 9521: "Screen Size", 9522: "800 x 600", 9523: "1024 x 768",
    9524: "1280 x 1024", 9526: "Voice Taunts", 9527: "One-Click Garrison", 9528: "Two-Button Mouse",
    9530: "Your preferences could not be saved", 9612: "Your Name", 20300: "Back",
    # The topic list's rows are 106 pixels wide.
    20311: "Field Kings", 20312: "Millers", 20313: "Longbows",
    20411: "fieldkings", 20412: "millers", 20413: "longbows",
}
for i, t in preferences.items():
    put(i, t)

# The editor's map, players, options, cinematics, victory and trigger panels: labels, help lines, the
# condition and effect kinds (10500 + kind, 10550 + kind) and the lists the trigger fields choose from.
editor_panels = {
    10101: "(none)", 10652: "Blank map", 10653: "Random map", 10654: "Seeded map",
    10621: "Grass", 10622: "Dirt", 10624: "Water",
    10655: "Ground", 10656: "Map size", 10657: "Map script", 10658: "Seed", 10659: "Seed drawn",
    10660: "Make the map", 10662: "Map kind", 10663: "The map could not be made: the scenario is unchanged",
    30515: "A map of one ground, without objects", 30516: "A map from a random-map script and a new seed",
    30517: "A map from a random-map script and the seed you type", 30518: "The map's width and height",
    30519: "The random-map script the map is made from", 30520: "The seed: the same seed makes the same map",
    30521: "Replace the map; players, triggers and texts stay", 30522: "The terrain the blank map is covered with",
    10211: "Computer", 10212: "Human", 10250: "Name", 10251: "Food", 10252: "Wood", 10253: "Gold",
    10254: "Stone", 10256: "Player type", 10257: "Civilisation", 10258: "Computer player script",
    10261: "Starting age", 10264: "Colour", 4201: "Dark Age", 4202: "Feudal Age", 4203: "Castle Age",
    4204: "Imperial Age", 4205: "Post-Imperial Age", 10340: "Number of players",
    10390: "No script", 10391: "Empty script",
    10632: "Blue", 10633: "Red", 10634: "Yellow", 10635: "Purple", 10636: "Orange", 10637: "Green",
    10638: "Grey", 10639: "Cyan",
    30538: "The player whose settings are shown", 30539: "How many players the scenario has",
    30540: "Food the player starts with", 30541: "Wood the player starts with",
    30542: "Stone the player starts with", 30543: "Gold the player starts with",
    30544: "The player's name", 30545: "Played by a person or by the computer",
    30546: "The player's civilisation", 30549: "The script a computer player follows",
    30550: "The age the player starts in", 30693: "The player's colour",
    30694: "A string table id shown instead of the name; empty for none",
    9732: "All technologies", 13018: "Test difficulty", 13022: "Disabled", 13023: "Available",
    13024: ">>", 13025: "<<", 13026: ">", 13027: "<", 13030: "Set the camera", 13031: "Go to the camera",
    10319: "Technologies",
    30605: "Every technology is allowed, whatever the lists say", 30607: "The player whose lists are shown",
    30695: "What the player may still have", 30696: "What the player may not have",
    30697: "Disable the chosen item", 30698: "Allow the chosen item again", 30699: "Disable every item",
    30700: "Allow every item", 30701: "The difficulty of a test play",
    30702: "The player starts looking at the centre of the view", 30703: "Show the player's starting view",
    30704: "List buildings", 30705: "List units", 30706: "List technologies",
    11001: "Opening movie", 11002: "Victory movie", 11003: "Loss movie", 11004: "Map picture",
    30600: "The movie played before the scenario", 30601: "The movie played when it is won",
    30602: "The movie played when it is lost", 30603: "Clear the scenario's map picture",
    4320: "Victory", 4322: "Explore the map", 4324: "Hold the relics", 10378: "Any one condition",
    10379: "All conditions", 10380: "Amount",
    30565: "One condition met wins", 30567: "Every condition must be met", 30568: "Destroy every enemy",
    30570: "Explore this percentage of the map", 30572: "Hold this many relics",
    30574: "The relics to hold", 30575: "The percentage of the map to explore",
    30650: "The usual victory", 30651: "Destroy every enemy", 30652: "The highest score wins",
    30653: "The best placed player when the time runs out wins", 30654: "The conditions you choose",
    30655: "The score that wins", 30656: "How long the game lasts",
    10708: "Goal", 10709: "Trigger", 10710: "New", 10711: "Delete", 10712: "New condition",
    10713: "New effect", 10714: "Delete", 10715: "Triggers",
    10716: "Conditions and effects", 10718: "Name", 10719: "Description", 10720: "String id",
    10721: "Condition", 10722: "Effect", 10723: "Seconds", 10724: "Choose the area", 10725: "Go to the area",
    10726: "Choose the object", 10727: "Go to the object", 10728: "Choose the target", 10729: "Go to the target",
    10730: "Unit type", 10731: "Amount", 10732: "Technology", 10733: "Target player", 10734: "Resource",
    10736: "Sound file", 10737: "Message", 10738: "Stance", 10739: "Computer goal", 10742: "Trigger",
    10743: "Player", 10744: "Tribute", 10745: "Choose the gates", 10746: "Go to the gates",
    10747: "Sound id", 10748: "Choose the place", 10749: "Go to the place", 10750: "State",
    10751: "On", 10752: "Off", 10753: "Looping", 10754: "Yes", 10755: "No", 10756: "Object group",
    10757: "Object type", 10758: "Choose the objects", 10759: "Go to the objects", 10760: "Other",
    10761: "Building", 10762: "Civilian", 10763: "Military", 10764: "List", 10765: "Units",
    10766: "Buildings", 10767: "Heroes", 10768: "Other", 10769: "Objective", 10770: "Objective order",
    10771: "Line", 10772: "Signal", 10773: "Signal", 10774: "Difficulty",
    10331: "Gold", 10332: "Food", 10333: "Wood", 10334: "Stone", 10335: "Population",
    10370: "Units killed", 10371: "Buildings razed", 10372: "Villagers", 10374: "Relics held",
    10375: "Technologies", 10376: "Score", 10377: "Map explored",
    30710: "Choose a trigger", 30711: "Show the trigger's own fields", 30712: "Add a trigger",
    30713: "Delete the chosen trigger", 30714: "Move the trigger up", 30715: "Move the trigger down",
    30716: "The trigger's conditions, then its effects", 30719: "Add a condition", 30720: "Add an effect",
    30721: "Delete the chosen condition or effect", 30722: "The player it is about",
    30723: "What the objectives show for this trigger", 30724: "A string table id shown instead",
    30725: "The trigger's name", 30726: "The trigger starts switched on", 30727: "The trigger starts switched off",
    30728: "It fires again each time its conditions hold", 30729: "It fires once",
    30730: "Its place among the objectives", 30731: "Listed among the objectives", 30732: "Not listed",
    30733: "What must hold", 30734: "What happens", 30735: "Seconds",
    30736: "Press two corners on the map", 30737: "Show the area", 30738: "Press a place on the map",
    30739: "Show the place", 30740: "Press an object on the map", 30741: "Show the object",
    30742: "Press the target on the map", 30743: "Show the target",
    30744: "Press each object on the map; right-click to end", 30745: "Show the first object",
    30746: "Which units the list shows", 30747: "The unit type", 30748: "How many",
    30749: "The technology", 30750: "The other player", 30751: "What is counted",
    30752: "What is paid", 30753: "The trigger acted on", 30754: "The sound file played",
    30755: "A string table id of the sound", 30756: "The text shown", 30757: "A string table id shown instead",
    30758: "The new stance", 30759: "The goal set for the computer player",
    30760: "Only objects of this group", 30761: "Only objects of this type", 30762: "The instruction line 0 to 2",
    30763: "The signal a computer player sends", 30764: "The difficulty the game is played at",
}
condition_kinds = ["None", "Bring Object to Area", "Bring Object to Object", "Own Objects", "Own Fewer Objects",
                   "Objects in Area", "Destroy Object", "Capture Object", "Accumulate Attribute",
                   "Research Technology", "Timer", "Object Selected", "AI Signal", "Player Defeated",
                   "Object Has Target", "Object Visible", "Object Not Visible", "Researching Technology",
                   "Units Garrisoned", "Difficulty Level"]
effect_kinds = ["None", "Change Diplomacy", "Research Technology", "Send Chat", "Play Sound", "Send Tribute",
                "Unlock Gate", "Lock Gate", "Activate Trigger", "Deactivate Trigger", "AI Script Goal",
                "Create Object", "Task Object", "Declare Victory", "Kill Object", "Remove Object", "Change View",
                "Unload", "Change Ownership", "Patrol", "Display Instructions", "Clear Instructions",
                "Freeze Unit", "Use Advanced Buttons"]
for k, t in enumerate(condition_kinds):
    editor_panels[10500 + k] = t
for k, t in enumerate(effect_kinds):
    editor_panels[10550 + k] = t
for n in range(1, 9):
    editor_panels[10358 + n] = "1 player" if n == 1 else f"{n} players"
for g in range(64):
    editor_panels[10400 + g] = f"Object group {g}"
for i, t in editor_panels.items():
    put(i, t)

# The campaign editor: its title, labels and buttons, the question before leaving unsaved changes (its
# "%s" is the campaign's name) and its notices.
campaign_editor = {
    11201: "Campaign Editor", 11202: "Campaign Name", 11204: "Save Campaign", 11205: "Add", 11206: "Remove",
    11207: "Scenarios", 11208: "Campaign Scenarios", 11209: "Save the changes to %s before leaving?",
    11210: "New Campaign", 11211: "A campaign needs at least one scenario.",
    11212: "The campaign needs a name.", 11221: "Up", 11222: "Down",
    11223: "A campaign is saved under its name, so the name may not hold / \\ : * ? \" < > | nor begin or end with a dot or a blank.",
    11224: "There is no folder of your own to keep campaigns in: the campaign cannot be saved.",
    11225: "That scenario file cannot be read.",
}
for i, t in campaign_editor.items():
    put(i, t)

# What a button still needs, under its help and as the notice when it is clicked: "Needs %s." takes what
# is missing ("two of Mill, Lumber Camp and Mining Camp", "Feudal Age"), "Lacks %s." the stock short.
# The end of a game: the line under the notice that says what the next click does.
wants = {
    47101: "Needs %s.", 47102: "%d of %s", 47103: "Lacks %s.", 47104: "and",
    47110: "Click to see the statistics of the game.",
}
for i, t in wants.items():
    put(i, t)

os.makedirs(OUT, exist_ok=True)
with open(os.path.join(OUT, "strings.json"), "w", encoding="utf-8") as f:
    json.dump({str(i): t for i, t in strings.items()}, f, ensure_ascii=False, indent=0, sort_keys=True)
    f.write("\n")
with open(os.path.join(OUT, "hotkeys.json"), "w", encoding="utf-8") as f:
    f.write('{\n"defaults": [\n')
    f.write(",\n".join(json.dumps(r, sort_keys=True) for r in rows))
    f.write("\n]\n}\n")
print(f"{len(strings)} strings, {len(rows)} hotkeys")
