#!/usr/bin/env python3
"""Writes assets/extracted_data/techtree.json, the sample technology tree: the ages, buildings, units and
researches of the sample rules (rules.json) with the requirement slots and follower lists the tree screen
lays out. Run after make_rules.py, from anywhere:

    python3 assets/tools/make_techtree.py

The output is committed; the build never runs this script. make_text_tables.py imports NODE_STRINGS from
here, so the node names it writes and the tree's name_string numbers agree.

Ages are ids 1 to 4 of the tree's own. A research belongs to the age in which it can be researched (the
latest age its requirements reach); a unit an age research brings belongs to the age that research opens.
Units and buildings that no research brings take their age from BASE_AGE.
"""

import json
import os
import sys

sys.dont_write_bytecode = True  # keep the tools folder free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sample_units as S  # noqa: E402

DATA = os.path.join(HERE, "..", "extracted_data")
AGE_RESEARCH = {101: 2, 102: 3, 103: 4}    # the age each age research opens
AGE_LEAD = {1: 104, 2: 101, 3: 102, 4: 103}  # the research that opens each age (104: the first)
NAME_BASE = 5000                           # name_string = 5000 + id; the screen adds 9000 or 10000

# The tree's buildings: age, the building it requires and what follows it in its line.
BUILDINGS = {  # id: (age, required building or -1, followers)
    109: (1, -1, [621]), 70: (1, -1, []), 68: (1, -1, [50, 84]), 50: (1, 68, []), 562: (1, -1, []),
    584: (1, -1, []), 12: (1, -1, [87, 101]), 45: (1, -1, [199]), 72: (1, -1, []), 598: (1, -1, [79]),
    87: (2, 12, []), 101: (2, 12, []), 103: (2, -1, [49]), 84: (2, 68, []), 199: (2, 45, []),
    79: (2, 598, [234]), 117: (2, -1, [487, 155]), 487: (2, 117, []),
    82: (3, -1, []), 104: (3, -1, []), 209: (2, -1, []), 49: (3, 103, []), 621: (3, 109, []),
    234: (3, 79, [235]), 235: (3, 234, []), 155: (3, 117, []), 276: (4, -1, []), 236: (4, 235, []),
}
# The age of units no research brings.
BASE_AGE = {83: 1, 74: 1, 13: 1, 17: 2, 93: 2, 4: 2, 7: 2, 448: 2, 38: 3, 329: 3, 39: 3, 125: 3, 35: 3, 280: 3,
            42: 3, 250: 3}
UNIQUE_AGE = 3


def age_of_tech(techs, tid, seen=()):
    """The age in which a research can be made: the latest its requirements reach."""
    age = 1
    for r in techs[tid]["required"]:
        if r in AGE_RESEARCH:
            age = max(age, AGE_RESEARCH[r])
        elif r in techs and r not in seen:
            age = max(age, age_of_tech(techs, r, seen + (tid,)))
    return age


# Nodes whose unit or research name another node of the tree already shows: the trebuchet trained packed
# and the one set up, and the research that brings the cannon galleon.
TREE_NAMES = {("units", 331): "Trebuchet set up", ("researches", 37): "Cannon Decks"}


def two_lines(text):
    """A name on at most two lines when longer than ten letters: broken at the space nearest its middle, or a
    single word hyphenated."""
    if len(text) <= 10:
        return text
    if " " not in text:
        if "-" in text:
            cut = text.index("-") + 1
            return text[:cut] + "\n" + text[cut:]
        cut = next((len(p) for p in ("Crossbow", "Carto", "Conscrip") if text.startswith(p)), len(text) // 2 + 1)
        return text[:cut] + "-\n" + text[cut:]
    spaces = [i for i, c in enumerate(text) if c == " "]
    cut = min(spaces, key=lambda i: abs(i - len(text) / 2))
    return text[:cut] + "\n" + text[cut + 1:]


def build():
    path = os.path.join(DATA, "rules.json")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            rules = json.load(f)
    else:
        # A copy of the tools folder alone (the text tables' check): the rules as make_rules.py makes them.
        os.makedirs(DATA, exist_ok=True)
        import make_rules  # noqa: E402
        rules = json.loads(json.dumps(make_rules.DOC))
    units = {int(k): v for k, v in rules["units"].items()}
    effects = {int(k): v for k, v in rules["effects"].items()}
    techs = {int(k): v for k, v in rules["techs"].items()}
    # Researches shown: made in a building of the tree and doing something.
    shown = {t: v for t, v in techs.items() if v["location"] in BUILDINGS and v["effect"] >= 0}

    def commands(tid):
        return effects.get(techs[tid]["effect"], {}).get("commands", [])

    research_age = {t: age_of_tech(techs, t) for t in shown}
    # What each research brings: a unit enabled (type 2, b 1) or an upgrade (type 3 a -> b).
    brought = {}     # unit -> (research, age, unit upgraded from or -1)
    upgrades = {}    # unit -> [units it becomes]
    for t in sorted(shown):
        age = AGE_RESEARCH.get(t, research_age[t])
        for c in commands(t):
            if c[0] == 2 and c[2] == 1 and c[1] in units:
                brought.setdefault(c[1], (t, age, -1))
            elif c[0] == 3 and c[1] in units and c[2] in units:
                brought.setdefault(c[2], (t, age, c[1]))
                upgrades.setdefault(c[1], []).append(c[2])
    upgrades.setdefault(42, []).append(331)  # the trebuchet unpacks
    brought.setdefault(331, (-1, 4, 42))
    unique_bases = {u[0] for u in S.UNIQUE}

    def trained_in(uid):
        if uid == 331:
            return 82
        return units[uid]["train_loc"]

    unit_ids = sorted(u for u, v in units.items()
                      if v["type"] in (70, 80) and u < 800 and u not in BUILDINGS and trained_in(u) in BUILDINGS)
    unit_age = {}
    for u in unit_ids:
        if u in brought:
            unit_age[u] = brought[u][1]
        elif u in unique_bases:
            unit_age[u] = UNIQUE_AGE
        else:
            unit_age[u] = BASE_AGE.get(u, 2)
    elite_of = {u[0]: u[2] for u in S.UNIQUE}
    elites = set(elite_of.values())

    # Research followers: the research it requires in its building, the one that made the unit it upgrades.
    upgraded_by = {}
    for t in sorted(shown):
        for c in commands(t):
            if c[0] == 3:
                upgraded_by.setdefault(c[2], t)
    after = {t: [] for t in shown}
    for t in sorted(shown):
        before = [r for r in techs[t]["required"] if r in shown and r not in AGE_RESEARCH]
        for c in commands(t):
            if c[0] == 3 and c[1] in upgraded_by and upgraded_by[c[1]] != t:
                before.append(upgraded_by[c[1]])
        if t in (102, 103):
            before.append(t - 1)
        for r in before:
            if shown[r]["location"] == shown[t]["location"] and t not in after[r]:
                after[r].append(t)

    # Lines: a head and its followers in its building, one per age at most (a column shows one chain per
    # age, and one row per age keeps the tree within an 800 x 600 screen).
    def line(head, ages, nexts):
        out = [head]
        while True:
            nxt = [x for x in nexts(out[-1]) if x not in out]
            if not nxt or ages[nxt[0]] <= ages[out[-1]]:
                return out
            out.append(nxt[0])

    unit_next = lambda u: [x for x in upgrades.get(u, []) if x in unit_age and x not in elites]
    tech_next = lambda t: after.get(t, [])
    followed_units = {x for u in unit_ids for x in unit_next(u)}
    followed_techs = {x for t in shown for x in tech_next(t)}
    heads = {b: [] for b in BUILDINGS}  # (kind, id) in the order the building tries them
    hand = {45: [("u", 13), ("u", 17), ("u", 529), ("u", 545), ("u", 527), ("u", 539)],
            49: [("u", 280), ("u", 35), ("u", 279)], 84: [("t", 19), ("t", 15), ("t", 23), ("u", 128)],
            101: [("u", 329), ("u", 38), ("u", 448)],
            104: [("t", 316), ("t", 230), ("t", 252), ("t", 233), ("t", 231), ("t", 45), ("t", 319), ("u", 125)],
            584: [("t", 278), ("t", 55)]}
    for b, items in hand.items():
        heads[b].extend(items)
    for u in unit_ids:
        if u not in followed_units and u not in elites and ("u", u) not in heads[trained_in(u)]:
            heads[trained_in(u)].append(("u", u))
    for t in sorted(shown, key=lambda t: (research_age[t], t)):
        if t not in followed_techs and shown[t]["civ"] < 1 and ("t", t) not in heads[shown[t]["location"]]:
            heads[shown[t]["location"]].append(("t", t))
    made, researched = {b: [] for b in BUILDINGS}, {b: [] for b in BUILDINGS}
    kept_units, kept_techs = {}, {}
    for b in BUILDINGS:
        columns = 6 if b in (45, 82) else 1
        taken = [set() for _ in range(columns)]
        # The castle's unique units share one column place: each civilisation's tree shows only its own.
        unique_col = None
        for kind, x in heads[b]:
            if kind == "u":
                if x not in unit_age or trained_in(x) != b:
                    continue
                chain = line(x, unit_age, unit_next)
                ages = [unit_age[y] for y in chain]
            else:
                if x not in shown or shown[x]["location"] != b:
                    continue
                chain = line(x, research_age, tech_next)
                ages = [research_age[y] for y in chain]
            if ages[0] < BUILDINGS[b][0]:
                continue  # a line that would start above its building
            if kind == "u" and x in unique_bases and unique_col is not None:
                col = unique_col
            else:
                # As the layout tests a chain: by the cell its last member needs; members whose cells are
                # taken stay out of the picture while the rest of the chain is shown.
                col = next((c for c in range(columns) if ages[-1] not in taken[c]), None)
                if col is None:
                    continue
                taken[col] |= set(ages)
                if kind == "u" and x in unique_bases:
                    unique_col = col
            for i, y in enumerate(chain):
                nxt = chain[i + 1] if i + 1 < len(chain) else None
                prev = chain[i - 1] if i > 0 else None
                if kind == "u":
                    made[b].append(y)
                    kept_units[y] = (nxt, prev)
                else:
                    researched[b].append(y)
                    kept_techs[y] = (nxt, prev)

    tree = {"ages": [], "buildings": [], "units": [], "researches": []}
    for b in sorted(BUILDINGS, key=lambda b: (BUILDINGS[b][0], b)):
        age, required, followers = BUILDINGS[b]
        slots = [[0, age]] + ([[1, required]] if required >= 0 else [])
        tree["buildings"].append({
            "id": b, "name": two_lines(S.label(b)), "name_string": NAME_BASE + b, "icon": units[b]["icon"],
            "buildings": followers, "units": made[b], "techs": researched[b], "slots": slots,
        })
    for u in sorted(kept_units):
        nxt, prev = kept_units[u]
        research, _, _ = brought.get(u, (-1, 0, -1))
        slots = [[0, unit_age[u]], [1, trained_in(u)]]
        if prev is not None:
            slots.append([2, prev])
        if research >= 0:
            slots.append([3, research])
        record = {
            "id": u, "name": two_lines(TREE_NAMES.get(("units", u), S.label(u))), "name_string": NAME_BASE + u,
            "icon": units[u]["icon"],
            "upper_building": trained_in(u), "required_research": research,
            "units": [nxt] if nxt is not None else [], "slots": slots,
        }
        if u in elite_of:
            # Its elite form stands nowhere in the tree; being another civilisation's own, it is what marks
            # the unique unit unavailable in every tree but its civilisation's.
            record["slots"].append([2, elite_of[u]])
        tree["units"].append(record)
    for base, elite in sorted(elite_of.items()):
        if base in kept_units:
            tech = brought[elite][0]
            tree["units"].append({
                "id": elite, "name": two_lines(S.label(elite)), "name_string": NAME_BASE + elite,
                "icon": units[elite]["icon"], "upper_building": -1, "required_research": tech,
                "slots": [[0, unit_age[elite]], [2, base], [3, tech]],
            })
    for t in sorted(kept_techs):
        nxt, prev = kept_techs[t]
        age = research_age[t]
        slots = [[0, age], [1, shown[t]["location"]]] + ([[3, prev]] if prev is not None else [])
        tree["researches"].append({
            "id": t, "name": two_lines(TREE_NAMES.get(("researches", t), shown[t]["label"])),
            "name_string": NAME_BASE + t, "icon": shown[t]["icon"],
            "upper_building": shown[t]["location"], "techs": [nxt] if nxt is not None else [],
            "units": sorted(u for u, v in brought.items() if v[0] == t), "slots": slots,
        })
    for age in (1, 2, 3, 4):
        lead = AGE_LEAD[age]
        tree["ages"].append({
            "id": age, "slots": [[3, lead]] if lead in kept_techs else [],
            "buildings": [b["id"] for b in tree["buildings"] if b["slots"][0][1] == age],
            "units": [u["id"] for u in tree["units"] if u["slots"][0][1] == age and u["upper_building"] >= 0],
            "techs": [t["id"] for t in tree["researches"] if t["slots"][0][1] == age],
        })
    return tree


def node_strings():
    """The node names as string ids: 9000 + name_string for buildings and units, 10000 + it for researches."""
    tree = build()
    out = {}
    for kind in ("buildings", "units"):
        for r in tree[kind]:
            out[9000 + r["name_string"]] = r["name"]
    for r in tree["researches"]:
        out[10000 + r["name_string"]] = r["name"]
    return out


if __name__ == "__main__":
    tree = build()
    # A player reading the tree tells its units and researches apart by their names.
    names = [r["name"] for kind in ("units", "researches") for r in tree[kind]]
    twice = sorted({n for n in names if names.count(n) > 1})
    if twice:
        raise SystemExit("make_techtree: nodes share a name: " + ", ".join(n.replace("\n", " ") for n in twice))
    path = os.path.join(DATA, "techtree.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write("{\n")
        parts = []
        for kind in ("ages", "buildings", "units", "researches"):
            rows = ",\n".join("  " + json.dumps(r, sort_keys=True) for r in tree[kind])
            parts.append(f'"{kind}": [\n{rows}\n]')
        f.write(",\n".join(parts))
        f.write("\n}\n")
    print(f"{len(tree['buildings'])} buildings, {len(tree['units'])} units, {len(tree['researches'])} researches")
