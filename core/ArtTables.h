// Core::ArtTables — the art and interface tables as one value, read from ../assets/extracted_data/.
// The process-wide object the game loads at start-up is Core::ConfigManager::Get() (core/ConfigManager.h,
// barred from sim/ and mapgen/); a world keeps its own copy of these tables (ECS::Data) and reads them
// only through it, so a load later changes no running world.
//
//
//   Units and graphics   units.json + graphics.json: unit ids and names, the graphics of unit actions
//   Shadows, animations  shadows.json, animations.json: shadow graphics, action graphics, frame timing
//   Annexes              annexes.dat.json, annexes.overrides.json: the pieces of multi-piece buildings
//   Interface            interface.json: unit cards, trained-at lists, icon SLPs, labels, help texts
//   Terrain              terrain.json: terrain art, map-script numbers, constants and scripts, map objects
//   Building art         buildings.json: body, shadow and damage graphics by age and architecture
//
// Every loader answers true when its file was read and applied. A file that cannot be opened is named on
// standard error; one that does not parse, or holds a value of the wrong type or an id out of range, is
// skipped without a message (the reason goes to `why` when asked for). A loader that fails changes
// nothing, so the tables of an earlier load stay whole. Lookups never fail: a missing id or name
// answers -1, an empty text, null or the empty record.
#pragma once

#include "core/Fixed32.h"
#include "core/Tables.h"
#include "core/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Core {

struct ArtTables {
    // One graphic of graphics.json; the empty graphic is {-1, -1, 0, 0, 0}.
    struct UnitGraphic {
        int32_t id = -1;           // the graphic id (its own index in the graphic table)
        int32_t slp = -1;          // SLP id in the graphics archive
        int32_t frame_count = 0;   // frames per facing
        int32_t angle_count = 0;   // facings
        int32_t layer = 0;         // draw layer
        friend bool operator==(const UnitGraphic&, const UnitGraphic&) = default;
    };

    // One entry of units.json: its key, its name and its whole-number members ("id", the action
    // graphics), as the lookups read them.
    struct UnitEntry {
        std::string key;
        std::string name;                                  // empty when absent
        std::vector<std::pair<std::string, int32_t>> ints; // members that are i32 values, by key
        // The member's value; -1 when absent or not a whole number in range.
        int32_t Int(std::string_view member) const;
        bool Has(std::string_view member) const;
    };

    // How a graphic's animation replays; present only when replay_ms > 0 or sequence != 0.
    struct AnimationReplay {
        int32_t replay_ms = 0;
        int32_t sequence = 0;
        friend bool operator==(const AnimationReplay&, const AnimationReplay&) = default;
    };

    // One piece of a building's art.
    struct Annex {
        int32_t unit = -1;          // unit whose standing graphic the piece shows; -1 none
        int32_t slp = -1;           // SLP drawn when neither counterpart nor unit gives a graphic
        int32_t counterpart = -1;   // preferred source unit when not negative
        float dx = 0;               // offset in tiles, as read (single precision)
        float dy = 0;
        Fixed32 dx_exact;           // dx through the thousandths rule
        Fixed32 dy_exact;
        uint8_t flip = 0;           // drawn mirrored
        uint8_t shadow = 0;         // a shadow piece
        std::array<int32_t, 4> src{0, 0, 0, 0};  // source rectangle of the frame, in file order
    };

    // The interface card of one unit (interface.json "units").
    struct UnitInterface {
        int32_t icon = -1;
        int32_t button = -1;
        int32_t train_location = -1;             // building unit id; -1 not trained
        int32_t train_time = 0;
        int32_t population = 0;
        std::array<int32_t, 4> costs{0, 0, 0, 0};  // by ResourceType: food, wood, gold, stone
        int32_t hp = 0;
        int32_t attack = 0;
        int32_t melee_armour = 0;
        int32_t pierce_armour = 0;
        int32_t range = 0;
        int32_t line_of_sight = 0;
        int32_t interface_kind = 0;
        int32_t footprint = 0;
        int32_t construction_graphic = -1;
        int32_t dead_unit = -1;
        std::vector<int32_t> drop_sites;         // buildings that accept this unit's goods
        Fixed32 work_rate;
        int32_t carry_capacity = 0;
        std::array<int32_t, 2> stores{-1, 0};    // ResourceType, amount
        int32_t unit_type = 0;
        int32_t unit_class = -1;
        int32_t headroom = 0;
        std::array<float, 2> outline{0.2f, 0.2f};  // (second, first) of the file's pair
        float hp_bar_height = 2.0f;
        int32_t selection_effect = 0;
        int32_t obstruction = 5;
        std::string name;
        std::string help;
    };

    // The figures a help text is filled with.
    struct HelpValues {
        std::array<int32_t, 4> costs{0, 0, 0, 0};  // by ResourceType
        int32_t hp = 0;
        int32_t attack = 0;
        int32_t armor = 0;
        int32_t pierce_armor = 0;
        int32_t range = 0;
    };

    // The art of one terrain; every default is the empty terrain art.
    struct TerrainArt {
        int32_t slp = 0;                          // SLP in the terrain archive
        int32_t frames = 0;                       // tile variants in that SLP
        int32_t tree = -1;                        // unit id of the tree planted here; -1 none
        int32_t minimap = 0;                      // minimap colour index
        std::array<int32_t, 3> minimap_shades{0, 0, 0};  // bright, middle, dark ground
        int32_t map_script_number = -1;           // the scripts' and scenarios' number; -1 none
        int32_t blend_priority = 0;
        int32_t blend_type = 0;
        static const TerrainArt kNone;            // the empty terrain art
        friend bool operator==(const TerrainArt&, const TerrainArt&) = default;
    };

    // The art of a map object (terrain.json "object_art").
    struct ObjectArt {
        int32_t unit_id = -1;
        int32_t slp = -1;
        int32_t frame_count = 0;
        int32_t angle_count = 1;
        int32_t frame_ms = 0;
        int32_t minimap = 0;
        friend bool operator==(const ObjectArt&, const ObjectArt&) = default;
    };

    // What a nature object holds (terrain.json "gaia").
    struct GaiaResource {
        int32_t resource = -1;  // a ResourceType value; -1 none
        int32_t amount = 0;
        friend bool operator==(const GaiaResource&, const GaiaResource&) = default;
    };

    // A building's graphics for one age and architecture; all -1 when not given.
    struct BuildingArt {
        int32_t body = -1;
        int32_t shadow = -1;
        std::array<int32_t, 3> damage{-1, -1, -1};
        friend bool operator==(const BuildingArt&, const BuildingArt&) = default;
    };

    static const std::string kNone;          // the empty text of GetUnitName and LabelFor
    static const std::string kGeneric;       // the empty architecture of CivArchitecture

    // ---- Members, filled by the loaders below ----
    std::unordered_map<int32_t, int32_t> shadow_graphics;                   // graphic -> its shadow graphic
    std::unordered_map<int32_t, std::vector<Annex>> annexes;                // building -> its pieces
    std::unordered_map<int32_t, UnitInterface> unit_interfaces;             // unit -> card
    std::unordered_map<int32_t, std::vector<int32_t>> trained_at;           // building -> units, by button then id
    std::array<TerrainArt, kTerrainTypeCount> terrain_art{};                // by TerrainType
    std::unordered_map<std::string, TerrainArt> terrain_art_by_name;
    std::unordered_map<std::string, int32_t> map_script_constants;
    std::unordered_map<int32_t, TerrainType> terrain_by_map_script_number;
    std::unordered_map<std::string, int32_t> map_scripts;                   // normalised name -> text id
    std::unordered_map<std::string, BuildingArt> building_art;              // "unit:age:arch"
    int32_t building_art_top_age = 0;                                       // highest age of building_art
    std::unordered_map<int32_t, std::string> civ_architecture;
    std::unordered_map<int32_t, GaiaResource> gaia_resources;               // unit -> held resource
    std::unordered_map<int32_t, ObjectArt> object_art;                      // unit -> map-object art
    std::vector<int32_t> player_ramps;                                      // palette start of each colour ramp
    std::array<int32_t, 16> player_colour_slots;                            // player -> colour slot; -1 none
    std::vector<int32_t> player_minimap;                                    // colour slot -> minimap colour
    int32_t unit_icon_slp = 0;
    int32_t building_icon_slp = 0;
    int32_t command_icon_slp = 0;
    int32_t research_icon_slp = 0;
    int32_t interface_slp_base = 0;
    std::vector<std::string> civ_names;
    std::unordered_map<std::string, std::string> labels;
    std::array<std::string, 4> resource_names;                              // food, wood, gold, stone
    std::unordered_map<int32_t, int32_t> attack_graphics;                   // unit -> graphic (-1 kept)
    std::unordered_map<int32_t, int32_t> work_graphics;
    std::unordered_map<int32_t, int32_t> carry_graphics;
    std::unordered_map<int32_t, Fixed32> work_ranges;                       // unit -> tiles
    std::unordered_map<int32_t, int32_t> frame_durations;                   // graphic -> ms per frame
    std::unordered_map<int32_t, AnimationReplay> animation_replays;
    std::unordered_map<std::string, std::string> unit_keys_by_name;        // name -> key in units.json
    std::unordered_map<std::string, std::string> graphic_keys_by_name;     // name -> key in graphics.json
    std::vector<UnitEntry> unit_entries;                                    // units.json, in key order
    std::unordered_map<std::string, uint32_t> unit_entry_by_key;            // key -> index in unit_entries
    std::vector<UnitGraphic> graphic_table;                                 // by graphic id
    std::vector<std::string> graphic_names;                                 // by graphic id; empty none
    size_t graphic_entry_count = 0;                                         // entries of graphics.json

    ArtTables();
    // The copy and the destruction out of line: a copy of every table is one long function, which each
    // file that copied the tables (the tests' worlds copy them into a world's data) compiled again.
    ArtTables(const ArtTables& other);
    ArtTables(ArtTables&& other) noexcept = default;
    ArtTables& operator=(const ArtTables& other) = default;
    ArtTables& operator=(ArtTables&& other) noexcept = default;
    ~ArtTables();

    // What every loader does after it applied a file: when this is the process-wide object
    // (Core::ConfigManager::Get), tells Core::Tables (the load generation moves on, the table's hash is
    // the file's).
    void Announce(Tables::Table table, uint64_t file_hash) const;

    // ---- Units and graphics ----
    // Reads both files; false when either cannot be opened, does not parse or is malformed (a graphic id
    // above 65535 included), the earlier tables then unchanged. Time and memory grow with the files'
    // sizes only: the files are read by a streaming parse, never kept as documents.
    bool LoadExtractedData(const std::string& units_path, const std::string& graphics_path, std::string* why = nullptr);
    // The units.json entry of a key; null when there is none.
    const UnitEntry* UnitEntryByKey(const std::string& key) const;
    // The unit's "id" for an internal name; -1 when not found.
    int32_t GetUnitIdByName(const std::string& name) const;
    // The internal name of units.json key `unit_id` in decimal; empty when missing.
    std::string GetUnitDatName(int32_t unit_id) const;
    // The graphic named by the unit's action key in units.json; the empty graphic when anything is missing.
    UnitGraphic GetUnitGraphicById(int32_t unit_id, const std::string& action_key) const;
    // The same by name; "attack_graphic", "work_graphic" and "carry_graphic" come from animations.json.
    UnitGraphic GetUnitGraphic(const std::string& name, const std::string& action_key) const;
    // SLP of the unit's standing graphic; "GOLD" is 4479, a few map names stand for units; -1 when missing.
    int32_t GetSlpIdForUnitName(const std::string& name) const;

    // ---- Shadows and animation timing ----
    // shadows.json (graphic id -> shadow graphic) and animations.json ("units" and "graphics", both
    // required). Each stops at its first fault (a syntax error, a missing member, a value of the wrong
    // type, a name that is no id) and answers false; the entries read before the fault stay, and one
    // stderr line names the file and the fault.
    bool LoadShadows(const std::string& path, std::string* why = nullptr);
    bool LoadAnimations(const std::string& path, std::string* why = nullptr);
    // The graphic's ms per frame when above 0, else def.
    int32_t GetFrameMs(int32_t graphic_id, int32_t def) const;

    // ---- Annexes ----
    // Reads one annex file; its non-empty lists replace whole lists of earlier files.
    bool LoadAnnexes(const std::string& path, std::string* why = nullptr);
    // The building's pieces in file order; null when it has none.
    const std::vector<Annex>* GetAnnexes(int32_t building_unit_id) const;

    // ---- Interface data ----
    bool LoadInterfaceData(const std::string& path, std::string* why = nullptr);
    // The unit's card; null when it has none.
    const UnitInterface* GetUnitInterface(int32_t unit_id) const;
    // The name on the unit's card; kNone when it has no card.
    const std::string& GetUnitName(int32_t unit_id) const;
    // The label's text; kNone when absent.
    const std::string& LabelFor(const std::string& key) const;
    // The help text with <cost>, <hp>, <attack>, <armor>, <piercearmor>, <range> filled, <b>/<i> kept,
    // every other tag dropped and runs of blanks made one.
    std::string ExpandHelp(const std::string& text, const HelpValues& values) const;

    // ---- Terrain data ----
    bool LoadTerrainData(const std::string& path, std::string* why = nullptr);
    // The terrain's art; TerrainArt::kNone for a value of 23 or more.
    const TerrainArt& GetTerrainArt(TerrainType type) const;
    // Fills out and answers true when the map-script number is known; out untouched otherwise.
    bool TerrainForRmsId(int32_t number, TerrainType& out) const;
    // The script's text id in the game-data archive (name compared by its letters, any case); 0 when none.
    int32_t RmsScriptId(const std::string& name) const;
    // A copy of the object's art; {-1, -1, 0, 0, 0, 0} when it has none.
    ObjectArt GetObjectArt(int32_t unit_id) const;

    // ---- Building art ----
    bool LoadBuildingArt(const std::string& path, std::string* why = nullptr);
    // The civilisation's architecture name; kGeneric (empty) when it has none.
    const std::string& CivArchitecture(int32_t civ) const;
    // The art for the age or the nearest earlier one, own architecture before generic; empty when none.
    BuildingArt GetBuildingArt(int32_t unit_id, int32_t age, int32_t civ) const;
};

// Letters only, capitals made small: the form map-script names are compared in ("Black Forest" is
// "blackforest").
std::string NormaliseScriptName(const std::string& name);

} // namespace Core
