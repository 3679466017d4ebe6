#!/usr/bin/env python3
"""Writes the project's own sample ai.json into assets/extracted_data/.

Only the "fishing" record is read by the game so far: the maps its computer players plan fishing on and the
water tiles a dock wants around it. Both are derived from the rest of the sample set, so they cannot drift:
the fishing maps are the lobby maps (terrain.json "scripts") whose map script places fish, and the dock's
water is its footprint's tiles (assets/tools/sample_units.py).

Run from anywhere, after make_sample_data.py and make_map_scripts.py: python3 assets/tools/make_ai_table.py
"""
import json
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_units as S  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "extracted_data")
SCRIPTS = os.path.join(ROOT, "assets", "map_scripts")
PLACES_FISH = re.compile(r"^\s*create_object\s+FISH\b", re.MULTILINE)


def fishing_maps():
    with open(os.path.join(OUT, "terrain.json"), encoding="utf-8") as f:
        lobby = json.load(f)["scripts"]
    maps = []
    for name, script_id in sorted(lobby.items(), key=lambda item: item[1]):
        with open(os.path.join(SCRIPTS, "%d.rms" % script_id), encoding="utf-8") as f:
            if PLACES_FISH.search(f.read()):
                maps.append(name)
    return maps


def dock_water_tiles():
    for _uid, name, _cls, _card, footprint, _page, _button in S.BUILDINGS:
        if name == "DOCK":
            return footprint * footprint
    raise SystemExit("sample_units.py has no DOCK")


def main():
    table = {"fishing": {"maps": fishing_maps(), "dock_water_tiles": dock_water_tiles()}}
    with open(os.path.join(OUT, "ai.json"), "w", encoding="utf-8") as f:
        json.dump(table, f, indent=2, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
