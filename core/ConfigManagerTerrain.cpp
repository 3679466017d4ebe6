// terrain.json: terrain art, map-script numbers, constants and scripts, map-object art and resources,
// player colour ramps.
#include "core/ConfigManager.h"

#include "core/TableJson.h"
#include "core/Tables.h"

#include <iostream>
#include <optional>
#include <utility>

namespace Core {

using TableJson::Json;

namespace {

// Loads the terrain table and answers lookups from it. LoadTerrainData parses the document into
// local row lists while the field reader f gathers any failure, and merges them into the ArtTables
// members once everything has passed. Terrain art ends up reachable by name, by TerrainType and by
// map-script number. Script names go through NormaliseScriptName both when stored and when looked
// up, so the two sides meet on the same key. The getters depend on a completed load and answer a
// missing entry with a fallback value or false.
constexpr const char* kTerrainNames[kTerrainTypeCount] = {
    "DeepWater", "MediumWater", "ShallowWater", "Swamp", "Beach", "Sand", "Dirt1", "Dirt2",
    "Dirt3", "Grass1", "Grass2", "Grass3", "Grass4", "Forest", "Farm", "FarmDead",
    "FarmBuild1", "FarmBuild2", "FarmBuild3", "Foundation", "Stone1", "Stone2", "Ice",
};

// The position in kTerrainNames becomes the enum value, so that list has to stay in the order of
// TerrainType. The match is exact, case included.
std::optional<TerrainType> TypeNamed(const std::string& name) {
    for (int i = 0; i < kTerrainTypeCount; ++i)
        if (name == kTerrainNames[i]) return static_cast<TerrainType>(i);
    return std::nullopt;
}

// An absent list adds nothing and is no failure, while a value that is present but not an array
// goes through NeedArray. Elements are appended in file order.
void IntList(TableJson::Fields& f, const Json& doc, const char* key, std::vector<int32_t>& out) {
    const Json& list = TableJson::Member(doc, key);
    if (list.is_null() || !f.NeedArray(list, key)) return;
    for (const Json& v : list) out.push_back(f.IntValue(v, 0));
}

} // namespace

// Keeps ASCII letters only, in lower case: "Black Forest 2" becomes "blackforest". Names that
// differ just in case, digits, spaces or punctuation therefore share one key, and a name without
// letters gives an empty one.
std::string NormaliseScriptName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z') out += c;
    }
    return out;
}

bool ArtTables::LoadTerrainData(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenTable(path, doc, "[ConfigManager] Failed to open terrain data: ", why, &hash)) return false;
    TableJson::Fields f;
    // Rows wait in these locals so that a failure anywhere in the document leaves the members as
    // they were.
    std::vector<std::pair<std::string, TerrainArt>> engine_rows;
    std::vector<std::pair<std::string, int32_t>> constant_rows, script_rows;
    std::vector<int32_t> ramps, minimap;
    std::vector<ObjectArt> art_rows;
    std::vector<std::pair<int32_t, GaiaResource>> gaia_rows;
    try {
        if (f.NeedObject(doc, "terrain.json")) {
            const Json& slps = TableJson::Member(doc, "slps");
            if (!slps.is_null()) f.NeedObject(slps, "\"slps\"");
            const Json& engine = TableJson::Member(doc, "engine");
            if (f.ok && !engine.is_null() && f.NeedObject(engine, "\"engine\""))
                for (const auto& [name, e] : engine.items()) {
                    if (!f.NeedObject(e, "an engine entry")) break;
                    TerrainArt art;
                    // An entry without "slp" looks up member "0", and a stored -1 looks up
                    // "4294967295".
                    art.slp = f.Int(e, "slp", 0);
                    // The SLP is named as an unsigned decimal; without its "slps" member the entry is unused.
                    const Json& slp = TableJson::Member(slps, std::to_string(static_cast<uint32_t>(art.slp)).c_str());
                    if (slp.is_null()) continue;
                    art.frames = f.Int(slp, "frames", 0);
                    art.tree = f.Int(e, "tree", -1);
                    art.minimap = f.Int(e, "minimap", 0);
                    // All three shades start as the plain minimap value and are replaced only by
                    // an array of exactly three; a list of two, say, is ignored.
                    art.minimap_shades = {art.minimap, art.minimap, art.minimap};
                    const Json& shades = TableJson::Member(e, "minimap_shades");
                    if (shades.is_array() && shades.size() == 3)
                        for (size_t i = 0; i < 3; ++i) art.minimap_shades[i] = f.IntValue(shades[i], art.minimap);
                    art.map_script_number = f.Int(e, "terrain", -1);
                    art.blend_priority = f.Int(e, "blend_priority", 0);
                    art.blend_type = f.Int(e, "blend_type", 0);
                    engine_rows.emplace_back(name, art);
                }
            const Json& constants = TableJson::Member(doc, "constants");
            // The constants come as a sequence of groups, flattened here into one list. Group
            // boundaries are lost, so a name repeated in a later group takes the later value in
            // the merge.
            if (f.ok && !constants.is_null() && f.NeedSequence(constants, "\"constants\""))
                for (const Json& group : constants) {
                    if (!f.NeedObject(group, "a constant group")) break;
                    for (const auto& [name, v] : group.items()) constant_rows.emplace_back(name, f.IntValue(v, 0));
                }
            IntList(f, doc, "player_ramps", ramps);
            IntList(f, doc, "player_minimap", minimap);
            const Json& scripts = TableJson::Member(doc, "scripts");
            if (f.ok && !scripts.is_null() && f.NeedObject(scripts, "\"scripts\""))
                for (const auto& [name, v] : scripts.items()) script_rows.emplace_back(NormaliseScriptName(name), f.IntValue(v, 0));
            const Json& objects = TableJson::Member(doc, "object_art");
            if (f.ok && !objects.is_null() && f.NeedObject(objects, "\"object_art\""))
                for (const auto& [key, e] : objects.items()) {
                    ObjectArt a;
                    // The object's key is itself the unit id, so it must parse as a number before
                    // the entry's fields are read.
                    if (!f.KeyId(key, a.unit_id) || !f.NeedObject(e, "an object art entry")) break;
                    a.slp = f.Int(e, "slp", -1);
                    a.frame_count = f.Int(e, "frame_count", 0);
                    a.angle_count = f.Int(e, "angle_count", 1);
                    a.frame_ms = f.Int(e, "frame_ms", 0);
                    a.minimap = f.Int(e, "minimap", 0);
                    art_rows.push_back(a);
                }
            const Json& gaia = TableJson::Member(doc, "gaia");
            if (f.ok && !gaia.is_null() && f.NeedObject(gaia, "\"gaia\""))
                for (const auto& [key, e] : gaia.items()) {
                    int32_t unit = 0;
                    if (!f.KeyId(key, unit) || !f.NeedObject(e, "a gaia entry")) break;
                    gaia_rows.emplace_back(unit, GaiaResource{f.Int(e, "resource", -1), f.Int(e, "amount", 0)});
                }
        }
    } catch (const nlohmann::json::exception& e) {
        // An exception from the JSON library is turned into an ordinary failure, so it leaves
        // through the same exit as a failed check.
        f.Fail(e.what());
    }
    // Nothing has been merged up to this point; from here on no row is rejected.
    if (!f.ok) {
        if (why) *why = f.reason;
        return false;
    }

    for (const auto& [name, art] : engine_rows) {
        // Art is kept under its name even when no TerrainType matches; such a terrain gets no slot
        // in terrain_art and no map-script number.
        terrain_art_by_name[name] = art;
        const std::optional<TerrainType> type = TypeNamed(name);
        if (!type) continue;
        terrain_art[static_cast<size_t>(*type)] = art;
        // A negative number, the default when "terrain" is absent, means no mapping. emplace keeps
        // an entry that already exists, so when two terrains share a number the first one reached
        // stands, unlike the assignments around it, where the last wins.
        if (art.map_script_number >= 0) terrain_by_map_script_number.emplace(art.map_script_number, *type);
    }
    for (const auto& [name, v] : constant_rows) map_script_constants[name] = v;
    // The two colour lists are appended to what is already held, whereas the maps overwrite key by
    // key.
    player_ramps.insert(player_ramps.end(), ramps.begin(), ramps.end());
    player_minimap.insert(player_minimap.end(), minimap.begin(), minimap.end());
    for (const auto& [name, id] : script_rows) map_scripts[name] = id;
    for (const ObjectArt& a : art_rows) object_art[a.unit_id] = a;
    for (const auto& [unit, g] : gaia_rows) gaia_resources[unit] = g;
    std::cout << "[ConfigManager] Loaded " << terrain_art_by_name.size() << " terrains, " << object_art.size()
              << " map objects, " << map_script_constants.size() << " map-script constants, " << map_scripts.size()
              << " random map scripts." << std::endl;
    Announce(Tables::Table::Terrain, hash);
    return true;
}

// An index past the table yields the shared kNone entry, so the caller always gets a valid
// reference.
const ArtTables::TerrainArt& ArtTables::GetTerrainArt(TerrainType type) const {
    const size_t i = static_cast<size_t>(type);
    return i < terrain_art.size() ? terrain_art[i] : TerrainArt::kNone;
}

// On false, out keeps whatever the caller had in it.
bool ArtTables::TerrainForRmsId(int32_t number, TerrainType& out) const {
    auto it = terrain_by_map_script_number.find(number);
    if (it == terrain_by_map_script_number.end()) return false;
    out = it->second;
    return true;
}

// Unknown names give 0, so a script stored with id 0 cannot be told from a missing one here.
int32_t ArtTables::RmsScriptId(const std::string& name) const {
    auto it = map_scripts.find(NormaliseScriptName(name));
    return it == map_scripts.end() ? 0 : it->second;
}

ArtTables::ObjectArt ArtTables::GetObjectArt(int32_t unit_id) const {
    auto it = object_art.find(unit_id);
    if (it != object_art.end()) return it->second;
    ObjectArt none;
    // Zero angles sets a missing object apart from a loaded one that merely omits "angle_count",
    // which gets 1.
    none.angle_count = 0;
    return none;
}

} // namespace Core
