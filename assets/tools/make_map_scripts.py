#!/usr/bin/env python3
"""Writes the sample set's random-map scripts: assets/map_scripts/<text id>.rms.

54000 is the definitions text every script includes: one "#const" per unit and terrain constant of
terrain.json "constants". 54001-54015 are the fifteen lobby maps of terrain.json "scripts", in the
script language the map generator reads. Run after make_sample_data.py (it reads terrain.json); the
texts are packed into the generated gamedata.drs unchanged. tests/core/SampleDataCoherenceTest.cpp
checks that every lobby name has a text and that every unit and terrain the texts name exists.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "extracted_data")
OUT = os.path.join(HERE, "..", "map_scripts")
DEFINITIONS = 54000


def block(command, attributes):
    lines = [command, "{"]
    lines += ["  " + a for a in attributes]
    lines.append("}")
    return "\n".join(lines)


def definitions(constants):
    lines = ["/* Definitions every map script includes: units, then terrains. */"]
    for group in constants:
        for name in sorted(group):
            lines.append("#const %s %d" % (name, group[name]))
    return "\n".join(lines) + "\n"


def player_objects(ground, extra_gold=True, sheep=4):
    """What every seat finds round its start (the town centre and villagers are the game start's)."""
    on = ["terrain_to_place_on " + ground] if ground else []
    out = [
        block("create_object TOWN_CENTER", ["set_place_for_every_player", "max_distance_to_players 0"]),
        block("create_object SHEEP", ["number_of_objects %d" % sheep] +
                                     # Eight need a wider spread than four to find their tiles.
                                     (["group_placement_radius 4"] if sheep > 4 else []) +
                                     ["set_loose_grouping", "set_gaia_object_only", "set_place_for_every_player",
                                      "min_distance_to_players 7", "max_distance_to_players 10"]),
        block("create_object FORAGE", ["number_of_objects 6", "group_placement_radius 2", "set_tight_grouping",
                                       "set_gaia_object_only", "set_place_for_every_player",
                                       "min_distance_to_players 8", "max_distance_to_players 12",
                                       "temp_min_distance_group_placement 6"] + on),
        block("create_object GOLD", ["number_of_objects 7", "group_placement_radius 2", "set_tight_grouping",
                                     "set_gaia_object_only", "set_place_for_every_player",
                                     "min_distance_to_players 9", "max_distance_to_players 14",
                                     "min_distance_group_placement 5", "max_distance_to_other_zones 2"] + on),
        block("create_object STONE", ["number_of_objects 5", "group_placement_radius 2", "set_tight_grouping",
                                      "set_gaia_object_only", "set_place_for_every_player",
                                      "min_distance_to_players 10", "max_distance_to_players 15",
                                      "min_distance_group_placement 5", "max_distance_to_other_zones 2"] + on),
        block("create_object DEER", ["number_of_objects 3", "group_variance 1", "set_loose_grouping",
                                     "set_gaia_object_only", "set_place_for_every_player",
                                     "min_distance_to_players 14", "max_distance_to_players 20"]),
        block("create_object BOAR", ["number_of_objects 1", "set_loose_grouping", "set_gaia_object_only",
                                     "set_place_for_every_player", "min_distance_to_players 12",
                                     "max_distance_to_players 18"]),
    ]
    if extra_gold:
        out.append(block("create_object GOLD", ["number_of_objects 4", "number_of_groups 1",
                                                "set_tight_grouping", "set_gaia_object_only",
                                                "set_place_for_every_player", "min_distance_to_players 18",
                                                "max_distance_to_players 26", "min_distance_group_placement 5"] + on))
    return out


def nature_objects(ground, relics=5, trees="OAKTREE", wolves=True, tree_groups=12):
    on = ["terrain_to_place_on " + ground] if ground else []
    out = [
        block("create_object RELIC", ["number_of_objects %d" % relics, "min_distance_to_players 20",
                                      "temp_min_distance_group_placement 15"] + on),
        block("create_object GOLD", ["number_of_objects 4", "number_of_groups 2", "set_tight_grouping",
                                     "set_scaling_to_map_size", "min_distance_to_players 28",
                                     "min_distance_group_placement 8"] + on),
        block("create_object STONE", ["number_of_objects 4", "number_of_groups 1", "set_tight_grouping",
                                      "set_scaling_to_map_size", "min_distance_to_players 28",
                                      "min_distance_group_placement 8"] + on),
        block("create_object " + trees, ["number_of_objects 3", "number_of_groups %d" % tree_groups,
                                         "set_loose_grouping", "set_scaling_to_map_size",
                                         "min_distance_to_players 12"] + on),
    ]
    if wolves:
        out.append(block("create_object WOLF", ["number_of_objects 2", "set_scaling_to_player_number",
                                                "min_distance_to_players 30"]))
    return out


# reach: how far from its start a seat's own fish may swim; an island map's large islands put the shore
# past 22 tiles, where none would be placed.
def fish(count=6, reach=22):
    return [
        block("create_object FISH", ["number_of_objects %d" % count, "set_scaling_to_map_size",
                                     "min_distance_to_players 8", "temp_min_distance_group_placement 4"]),
        block("create_object FISH", ["number_of_objects 2", "set_gaia_object_only",
                                     "set_place_for_every_player", "min_distance_to_players 9",
                                     "max_distance_to_players %d" % reach]),
    ]


def script(title, lands, terrains, objects, connections=None, elevation=None, cliffs=None):
    parts = ["/* %s: a map of the Fieldmarch sample set. */" % title,
             "#include_drs random_map.def %d" % DEFINITIONS, "",
             "<PLAYER_SETUP>", "random_placement", "",
             "<LAND_GENERATION>"] + lands + ["", "<TERRAIN_GENERATION>"] + terrains
    if connections:
        parts += ["", "<CONNECTION_GENERATION>"] + connections
    if elevation:
        parts += ["", "<ELEVATION_GENERATION>"] + elevation
    if cliffs:
        parts += ["", "<CLIFF_GENERATION>"] + cliffs
    parts += ["", "<OBJECTS_GENERATION>"] + objects
    return "\n".join(parts) + "\n"


def player_lands(terrain="GRASS", percent=40, base=10, extra=()):
    return block("create_player_lands", ["terrain_type " + terrain, "land_percent %d" % percent,
                                         "base_size %d" % base] + list(extra))


def forest_clumps(clumps=6, tiles=1200, forest="FOREST", clear=None):
    avoid = "set_avoid_player_start_areas" + ("" if clear is None else " %d" % clear)
    return block("create_terrain " + forest, ["base_terrain GRASS", "number_of_clumps %d" % clumps,
                                              "number_of_tiles %d" % tiles, "set_scale_by_size",
                                              "set_scale_by_groups", avoid,
                                              "spacing_to_other_terrain_types 1"])


def patches(terrain, clumps=8, tiles=600):
    return block("create_terrain " + terrain, ["base_terrain GRASS", "number_of_clumps %d" % clumps,
                                               "number_of_tiles %d" % tiles, "set_scale_by_size"])


HILLS = [block("create_elevation 3", ["base_terrain GRASS", "number_of_clumps 8", "number_of_tiles 900",
                                      "set_scale_by_size"])]
HIGHLANDS = [block("create_elevation 5", ["base_terrain GRASS", "number_of_clumps 12", "number_of_tiles 2400",
                                          "set_scale_by_size"])]
CLIFFS = ["min_number_of_cliffs 2", "max_number_of_cliffs 5", "min_length_of_cliff 4", "max_length_of_cliff 8",
          "cliff_curliness 20", "min_distance_cliffs 3"]
SHALLOW_CROSSINGS = [block("create_connect_all_players_land", ["replace_terrain WATER SHALLOW",
                                                               "replace_terrain DEEP_WATER SHALLOW",
                                                               "terrain_cost WATER 7", "terrain_cost DEEP_WATER 15",
                                                               "replace_terrain FOREST GRASS",
                                                               "terrain_cost FOREST 5", "terrain_size WATER 2 1",
                                                               "terrain_size DEEP_WATER 2 1"])]
TEAM_SHALLOWS = [block("create_connect_teams_lands", ["replace_terrain WATER SHALLOW", "terrain_cost WATER 7",
                                                      "terrain_cost DEEP_WATER 20", "terrain_size WATER 1 1"])]


def maps():
    land_map_objects = player_objects("GRASS") + nature_objects("GRASS")
    water_objects = player_objects("GRASS") + nature_objects("GRASS", wolves=False)
    water_map_objects = water_objects + fish()
    island_map_objects = water_objects + fish(reach=32)
    m = {}
    m[54001] = script(
        "Arabia",
        ["base_terrain GRASS", player_lands(extra=["border_fuzziness 15", "clumping_factor 15"])],
        # Open country: the forests keep further from the towns than on the other land maps.
        [forest_clumps(clear=19), patches("DIRT"), patches("GRASS3", 6, 500),
         block("create_terrain DESERT", ["base_terrain DIRT", "number_of_clumps 4", "number_of_tiles 200",
                                         "set_scale_by_size"]),
         # A nine-tile clearing ringed by forest with a deer in it: game that no walk reaches.
         block("create_terrain GRASS2", ["base_terrain FOREST", "number_of_clumps 1", "number_of_tiles 9",
                                         "spacing_to_other_terrain_types 2"])],
        # Half the oak groups of the other land maps: the games played on Arabia are set on this layout.
        player_objects("GRASS", sheep=8) + nature_objects("GRASS", tree_groups=6) +
        [block("create_object DEER", ["number_of_objects 1", "number_of_groups 24", "terrain_to_place_on GRASS2"]),
         # With the forests further out, a few oaks near every town for its first wood.
         block("create_object OAKTREE", ["number_of_objects 5", "set_loose_grouping",
                                         "set_gaia_object_only", "set_place_for_every_player",
                                         "min_distance_to_players 10",
                                         "max_distance_to_players 13"]),
         # Hawks over the land, placed last so that nothing placed before them moves.
         block("create_object HAWK", ["number_of_objects 3", "set_scaling_to_map_size", "min_distance_to_players 12"])],
        elevation=HILLS, cliffs=CLIFFS)
    m[54002] = script(
        "Archipelago",
        ["base_terrain WATER",
         player_lands(percent=30, base=8, extra=["other_zone_avoidance_distance 6", "left_border 6", "right_border 6",
                                                 "top_border 6", "bottom_border 6"])] +
        [block("create_land", ["terrain_type GRASS", "land_percent 3", "base_size 4",
                               "other_zone_avoidance_distance 6", "left_border 8", "right_border 8",
                               "top_border 8", "bottom_border 8"]) for _ in range(5)],
        [forest_clumps(4, 500), block("create_terrain DEEP_WATER", ["base_terrain WATER", "number_of_clumps 6",
                                                                     "number_of_tiles 1500", "set_scale_by_size",
                                                                     "spacing_to_other_terrain_types 5"])],
        water_map_objects, connections=TEAM_SHALLOWS)
    m[54003] = script(
        "Baltic",
        ["base_terrain GRASS", player_lands(percent=30, base=9),
         block("create_land", ["terrain_type WATER", "land_percent 18", "land_position 50 50", "base_size 8",
                               "left_border 25", "right_border 25", "top_border 25", "bottom_border 25"])],
        [forest_clumps(5, 900), patches("DIRT", 5, 400)],
        water_map_objects, elevation=HILLS)
    m[54004] = script(
        "Black Forest",
        ["base_terrain FOREST", player_lands(percent=22, base=11, extra=["clumping_factor 20"])],
        [patches("GRASS2", 10, 400), block("create_terrain GRASS", ["base_terrain FOREST", "number_of_clumps 10",
                                                                    "number_of_tiles 1200", "set_scale_by_size",
                                                                    "set_avoid_player_start_areas"])],
        player_objects("GRASS") + nature_objects("GRASS", wolves=True),
        connections=[block("create_connect_all_players_land",
                           ["replace_terrain FOREST GRASS2", "terrain_cost FOREST 4", "terrain_cost GRASS 1",
                            "terrain_size FOREST 1 1"])],
        cliffs=CLIFFS)
    m[54005] = script(
        "Coastal",
        ["base_terrain GRASS", player_lands(percent=35, base=9, extra=["left_border 35", "right_border 22"]),
         block("create_land", ["terrain_type WATER", "land_percent 20", "land_position 92 50", "base_size 6",
                               "left_border 80", "clumping_factor 20"])],
        [forest_clumps(5, 900), patches("DIRT", 6, 400)],
        water_map_objects, elevation=HILLS, cliffs=CLIFFS)
    m[54006] = script(
        "Continental",
        ["base_terrain WATER",
         block("create_land", ["terrain_type GRASS", "land_percent 55", "land_position 50 50", "base_size 12",
                               "zone 1", "left_border 10", "right_border 10", "top_border 10",
                               "bottom_border 10"]),
         player_lands(percent=8, base=9, extra=["zone 1", "left_border 12", "right_border 12", "top_border 12",
                                                 "bottom_border 12"])],
        [forest_clumps(6, 900), patches("DIRT", 6, 300)],
        water_map_objects, elevation=HILLS)
    m[54007] = script(
        "Crater Lake",
        ["base_terrain GRASS", player_lands(percent=30, base=9),
         block("create_land", ["terrain_type WATER", "land_percent 10", "land_position 50 50", "base_size 6",
                               "left_border 35", "right_border 35", "top_border 35", "bottom_border 35"])],
        [forest_clumps(5, 800)],
        water_map_objects,
        elevation=[block("create_elevation 6", ["base_terrain GRASS", "number_of_clumps 6",
                                                "number_of_tiles 2000", "set_scale_by_size"])],
        cliffs=CLIFFS)
    m[54008] = script(
        "Fortress",
        ["base_terrain GRASS", player_lands(percent=40, base=12)],
        [forest_clumps(8, 1400), patches("DIRT2", 6, 300)],
        player_objects("GRASS") + nature_objects("GRASS") +
        [block("create_object STONE", ["number_of_objects 6", "set_tight_grouping", "set_gaia_object_only",
                                       "set_place_for_every_player", "min_distance_to_players 16",
                                       "max_distance_to_players 24", "terrain_to_place_on GRASS"])],
        elevation=HILLS, cliffs=CLIFFS)
    m[54009] = script(
        "Gold Rush",
        ["base_terrain GRASS", player_lands(percent=35, base=9),
         block("create_land", ["terrain_type DIRT", "land_percent 4", "land_position 50 50", "base_size 5",
                               "land_id 9"])],
        [forest_clumps(6, 1000)],
        player_objects("GRASS") + nature_objects("GRASS") +
        [block("create_object GOLD", ["number_of_objects 24", "group_placement_radius 4", "set_tight_grouping",
                                      "place_on_specific_land_id 9"])],
        elevation=HILLS)
    m[54010] = script(
        "Highland",
        ["base_terrain GRASS", player_lands(percent=40, base=9)],
        [forest_clumps(8, 1100, "FOREST"), patches("GRASS4", 6, 400)],
        land_map_objects, elevation=HIGHLANDS,
        cliffs=["min_number_of_cliffs 5", "max_number_of_cliffs 10", "min_length_of_cliff 5",
                "max_length_of_cliff 10", "cliff_curliness 40"])
    m[54011] = script(
        "Islands",
        ["base_terrain WATER",
         player_lands(percent=45, base=9, extra=["other_zone_avoidance_distance 8", "left_border 8",
                                                 "right_border 8", "top_border 8", "bottom_border 8",
                                                 "border_fuzziness 30"])],
        [forest_clumps(4, 600),
         block("create_terrain DEEP_WATER", ["base_terrain WATER", "number_of_clumps 8", "number_of_tiles 2000",
                                             "set_scale_by_size", "spacing_to_other_terrain_types 5"]),
         block("create_terrain SHALLOW", ["base_terrain WATER", "number_of_clumps 10", "number_of_tiles 120",
                                          "set_scale_by_size", "spacing_to_other_terrain_types 1"])],
        island_map_objects + fish(4, reach=32), connections=TEAM_SHALLOWS)
    m[54012] = script(
        "Mediterranean",
        ["base_terrain GRASS", player_lands(percent=28, base=9),
         block("create_land", ["terrain_type WATER", "land_percent 25", "land_position 50 50", "base_size 10",
                               "left_border 20", "right_border 20", "top_border 20", "bottom_border 20",
                               "clumping_factor 25"])],
        [forest_clumps(5, 800), patches("DESERT", 4, 300)],
        water_map_objects, cliffs=CLIFFS)
    m[54013] = script(
        "Migration",
        ["base_terrain WATER",
         player_lands(percent=12, base=8, extra=["other_zone_avoidance_distance 5"]),
         block("create_land", ["terrain_type GRASS", "land_percent 35", "land_position 50 50", "base_size 10",
                               "land_id 20", "other_zone_avoidance_distance 6", "left_border 20",
                               "right_border 20", "top_border 20", "bottom_border 20"])],
        [forest_clumps(5, 700)],
        player_objects("GRASS", extra_gold=False) + fish() +
        [block("create_object GOLD", ["number_of_objects 6", "number_of_groups 4", "set_tight_grouping",
                                      "place_on_specific_land_id 20", "min_distance_group_placement 6"]),
         block("create_object RELIC", ["number_of_objects 5", "place_on_specific_land_id 20",
                                       "temp_min_distance_group_placement 10"])],
        connections=SHALLOW_CROSSINGS)
    m[54014] = script(
        "Rivers",
        ["base_terrain GRASS", player_lands(percent=35, base=9),
         block("create_land", ["terrain_type WATER", "number_of_tiles 2000", "land_position 50 50",
                               "base_size 2", "left_border 47", "right_border 47", "clumping_factor 30"]),
         block("create_land", ["terrain_type WATER", "number_of_tiles 2000", "land_position 50 50",
                               "base_size 2", "top_border 47", "bottom_border 47", "clumping_factor 30"])],
        [forest_clumps(6, 900)],
        water_map_objects, connections=SHALLOW_CROSSINGS, elevation=HILLS)
    m[54015] = script(
        "Team Islands",
        ["base_terrain WATER",
         player_lands(percent=45, base=9, extra=["set_zone_by_team", "other_zone_avoidance_distance 7",
                                                 "left_border 8", "right_border 8", "top_border 8",
                                                 "bottom_border 8"])],
        [forest_clumps(4, 600),
         block("create_terrain DEEP_WATER", ["base_terrain WATER", "number_of_clumps 6", "number_of_tiles 1500",
                                             "set_scale_by_size", "spacing_to_other_terrain_types 5"])],
        island_map_objects, connections=TEAM_SHALLOWS)
    return m


def main():
    with open(os.path.join(DATA, "terrain.json")) as f:
        terrain = json.load(f)
    ids = sorted(terrain["scripts"].values())
    texts = {DEFINITIONS: definitions(terrain["constants"])}
    texts.update(maps())
    missing = [i for i in ids if i not in texts]
    if missing:
        raise SystemExit("no script for text ids %s" % missing)
    os.makedirs(OUT, exist_ok=True)
    for text_id, text in sorted(texts.items()):
        with open(os.path.join(OUT, "%d.rms" % text_id), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
