// The object itself, units.json with graphics.json, and the shadow and animation tables.
#include "core/ConfigManager.h"

#include "core/TableJson.h"

#include <iostream>
#include <utility>

namespace Core {

using TableJson::FileState;
using TableJson::Json;

const ConfigManager::TerrainArt ConfigManager::TerrainArt::kNone{};
const std::string ConfigManager::kNone;
const std::string ConfigManager::kGeneric;

ConfigManager& ConfigManager::Get() {
    static ConfigManager instance;
    return instance;
}

ConfigManager::ConfigManager() { player_colour_slots.fill(-1); }

namespace {

void Tell(std::string* why, const std::string& reason) {
    if (why) *why = reason;
}

// An i32 member of a kept document's entry, -1 when absent or not a whole number.
int32_t EntryInt(const Json& entry, const std::string& key) {
    if (!entry.is_object()) return -1;
    auto it = entry.find(key);
    int32_t v = -1;
    if (it == entry.end() || !TableJson::IntOf(*it, v)) return -1;
    return v;
}

const Json* FindKey(const Json& doc, const std::string& key) {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
}

} // namespace

bool ConfigManager::LoadExtractedData(const std::string& units_path, const std::string& graphics_path, std::string* why) {
    Json units, graphics;
    const FileState us = TableJson::ParseFile(units_path, units);
    const FileState gs = TableJson::ParseFile(graphics_path, graphics);
    if (us == FileState::CannotOpen || gs == FileState::CannotOpen) {
        std::cerr << "Failed to open extracted json files." << std::endl;
        std::cerr << "[ConfigManager] Cannot open " << (us == FileState::CannotOpen ? units_path : graphics_path) << std::endl;
        Tell(why, "cannot open the file");
        return false;
    }
    if (us != FileState::Parsed || gs != FileState::Parsed) {
        Tell(why, "the file does not parse");
        return false;
    }

    TableJson::Fields f;
    std::unordered_map<std::string, std::string> unit_keys;
    std::unordered_map<std::string, std::string> graphic_keys;
    std::vector<UnitGraphic> table;
    try {
        if (f.NeedObject(units, "units.json") && f.NeedObject(graphics, "graphics.json")) {
            for (const auto& [key, entry] : units.items()) {
                if (!f.NeedObject(entry, "a unit")) break;
                const std::string name = f.Text(entry, "name", {});
                f.Int(entry, "id", -1);
                if (name.empty()) continue;
                unit_keys.emplace(name, key);
                if (name.size() > 3 && name.ends_with("_NN")) unit_keys.emplace(name.substr(0, name.size() - 3), key);
            }
            for (const auto& [key, entry] : graphics.items()) {
                if (!f.NeedObject(entry, "a graphic")) break;
                const std::string name = f.Text(entry, "name", {});
                if (!name.empty()) graphic_keys.emplace(name, key);
                int64_t id = 0;
                if (!TableJson::CanonicalId(key, id)) continue;
                if (id > TableJson::kMaxListId) {
                    f.Fail("a graphic id above 65535");
                    break;
                }
                const int32_t g = static_cast<int32_t>(id);
                if (table.size() < static_cast<size_t>(g) + 1) table.resize(static_cast<size_t>(g) + 1);
                UnitGraphic& u = table[static_cast<size_t>(g)];
                u.id = g;
                u.slp = f.Int(entry, "slp_id", -1);
                u.frame_count = f.Int(entry, "frame_count", 0);
                u.angle_count = f.Int(entry, "angle_count", 0);
                u.layer = f.Int(entry, "layer", 0);
            }
        }
    } catch (const nlohmann::json::exception& e) {
        f.Fail(e.what());
    }
    if (!f.ok) {
        Tell(why, f.reason);
        return false;
    }

    const size_t unit_count = units.size();
    const size_t graphic_count = graphics.size();
    unit_keys_by_name = std::move(unit_keys);
    graphic_keys_by_name = std::move(graphic_keys);
    units_document = std::move(units);
    graphics_document = std::move(graphics);
    graphic_table = std::move(table);
    std::cout << "[ConfigManager] Loaded authentic dat files: " << unit_count << " units, " << graphic_count
              << " graphics." << std::endl;
    return true;
}

int32_t ConfigManager::GetUnitIdByName(const std::string& name) const {
    auto it = unit_keys_by_name.find(name);
    if (it == unit_keys_by_name.end()) return -1;
    const Json* entry = FindKey(units_document, it->second);
    return entry ? EntryInt(*entry, "id") : -1;
}

std::string ConfigManager::GetUnitDatName(int32_t unit_id) const {
    const Json* entry = FindKey(units_document, std::to_string(unit_id));
    if (!entry || !entry->is_object()) return {};
    auto it = entry->find("name");
    return it != entry->end() && it->is_string() ? it->get<std::string>() : std::string();
}

ConfigManager::UnitGraphic ConfigManager::GetUnitGraphicById(int32_t unit_id, const std::string& action_key) const {
    const Json* entry = FindKey(units_document, std::to_string(unit_id));
    if (!entry) return {};
    const int32_t g = EntryInt(*entry, action_key);
    if (g >= 0 && static_cast<size_t>(g) < graphic_table.size()) return graphic_table[static_cast<size_t>(g)];
    return {};
}

ConfigManager::UnitGraphic ConfigManager::GetUnitGraphic(const std::string& name, const std::string& action_key) const {
    auto key = unit_keys_by_name.find(name);
    if (key == unit_keys_by_name.end()) return {};
    const Json* entry = FindKey(units_document, key->second);
    if (!entry) return {};
    int32_t g = -1;
    const std::unordered_map<int32_t, int32_t>* live = nullptr;
    if (action_key == "attack_graphic") live = &attack_graphics;
    else if (action_key == "work_graphic") live = &work_graphics;
    else if (action_key == "carry_graphic") live = &carry_graphics;
    if (live) {
        auto it = live->find(EntryInt(*entry, "id"));
        if (it == live->end()) return {};
        g = it->second;
    } else {
        g = EntryInt(*entry, action_key);
    }
    if (g < 0 || static_cast<size_t>(g) >= graphic_table.size()) return {};
    return graphic_table[static_cast<size_t>(g)];
}

int32_t ConfigManager::GetSlpIdForUnitName(const std::string& name) const {
    if (name == "GOLD") return 4479;
    static const std::pair<const char*, const char*> kStandsFor[] = {
        {"STONE", "STONM"}, {"FORAGE", "FORAG"}, {"OAKTREE", "FOAK"}, {"PALMTREE", "PTREE"}, {"VILLAGER", "VMBAS"},
    };
    std::string looked_up = name;
    for (const auto& [alias, unit] : kStandsFor)
        if (name == alias) looked_up = unit;
    return GetUnitGraphic(looked_up, "idle_graphic0").slp;
}

bool ConfigManager::LoadShadows(const std::string& path, std::string* why) {
    Json doc;
    if (!TableJson::OpenTable(path, doc, "[ConfigManager] Failed to open shadow map: ", why)) return false;
    TableJson::Fields f;
    std::vector<std::pair<int32_t, int32_t>> read;
    try {
        if (f.NeedObject(doc, "shadows.json"))
            for (const auto& [key, value] : doc.items()) {
                int32_t g = 0;
                if (!f.KeyId(key, g)) break;
                read.emplace_back(g, f.IntValue(value, -1));
            }
    } catch (const nlohmann::json::exception& e) {
        f.Fail(e.what());
    }
    if (!f.ok) {
        Tell(why, f.reason);
        return false;
    }
    for (const auto& [g, shadow] : read) shadow_graphics[g] = shadow;
    std::cout << "[ConfigManager] Loaded " << shadow_graphics.size() << " shadow graphics." << std::endl;
    return true;
}

bool ConfigManager::LoadAnimations(const std::string& path, std::string* why) {
    Json doc;
    if (!TableJson::OpenTable(path, doc, "[ConfigManager] Failed to open animations: ", why)) return false;
    struct UnitRow {
        int32_t unit, attack, work, carry;
        bool has_work, has_carry, has_range;
        Fixed32 range;
    };
    struct GraphicRow {
        int32_t graphic, frame_ms, replay_ms, sequence;
    };
    TableJson::Fields f;
    std::vector<UnitRow> unit_rows;
    std::vector<GraphicRow> graphic_rows;
    try {
        if (f.NeedObject(doc, "animations.json")) {
            const Json& units = TableJson::Member(doc, "units");
            const Json& graphics = TableJson::Member(doc, "graphics");
            if (!units.is_null() && f.NeedObject(units, "\"units\""))
                for (const auto& [key, e] : units.items()) {
                    UnitRow r{};
                    if (!f.KeyId(key, r.unit) || !f.NeedObject(e, "a unit")) break;
                    r.attack = f.Int(e, "attack", -1);
                    r.has_work = e.contains("work");
                    r.work = f.Int(e, "work", -1);
                    r.has_carry = e.contains("carry");
                    r.carry = f.Int(e, "carry", -1);
                    r.has_range = e.contains("work_range");
                    r.range = f.Decimal(e, "work_range", Fixed32{});
                    unit_rows.push_back(r);
                }
            if (f.ok && !graphics.is_null() && f.NeedObject(graphics, "\"graphics\""))
                for (const auto& [key, e] : graphics.items()) {
                    GraphicRow r{};
                    if (!f.KeyId(key, r.graphic) || !f.NeedObject(e, "a graphic")) break;
                    r.frame_ms = f.Int(e, "frame_ms", 0);
                    r.replay_ms = f.Int(e, "replay_ms", 0);
                    r.sequence = f.Int(e, "sequence", 0);
                    graphic_rows.push_back(r);
                }
        }
    } catch (const nlohmann::json::exception& e) {
        f.Fail(e.what());
    }
    if (!f.ok) {
        Tell(why, f.reason);
        return false;
    }
    for (const UnitRow& r : unit_rows) {
        attack_graphics[r.unit] = r.attack;
        if (r.has_work) work_graphics[r.unit] = r.work;
        if (r.has_carry) carry_graphics[r.unit] = r.carry;
        if (r.has_range) work_ranges[r.unit] = r.range;
    }
    for (const GraphicRow& r : graphic_rows) {
        frame_durations[r.graphic] = r.frame_ms;
        if (r.replay_ms > 0 || r.sequence != 0) animation_replays[r.graphic] = AnimationReplay{r.replay_ms, r.sequence};
    }
    std::cout << "[ConfigManager] Loaded " << attack_graphics.size() << " attack graphics, " << frame_durations.size()
              << " animation timings." << std::endl;
    return true;
}

int32_t ConfigManager::GetFrameMs(int32_t graphic_id, int32_t def) const {
    auto it = frame_durations.find(graphic_id);
    return it != frame_durations.end() && it->second > 0 ? it->second : def;
}

} // namespace Core
