// buildings.json: building art by age and architecture, and each civilisation's architecture.
#include "core/ConfigManager.h"
#include "core/ArtText.h"

#include "core/TableJson.h"
#include "core/Tables.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace Core {

using TableJson::Json;

namespace {

// Reads building art into a flat map and picks the piece to draw for a unit, age and civilisation.
// The map key joins unit, age and architecture with colons, so unit 12 at age 2 with architecture
// E is "12:2:E", and loading and lookup must both build it here to meet. ApplyBuildingArt collects
// its rows first and merges them only when the whole document is good. GetBuildingArt turns the
// civilisation into an architecture through CivArchitecture and then searches the map age by age.
std::string ArtKey(int32_t unit, int32_t age, const std::string& arch) {
    return std::to_string(unit) + ':' + std::to_string(age) + ':' + arch;
}

ArtTables::BuildingArt ReadArt(TableJson::Fields& f, const Json& e) {
    ArtTables::BuildingArt art;
    if (!f.NeedObject(e, "an art entry")) return art;
    art.body = f.Int(e, "body", -1);
    art.shadow = f.Int(e, "shadow", -1);
    const Json& damage = TableJson::Member(e, "damage");
    // Damage may be a list, an object or a single value. A list of 10, 11, 12, 13 keeps the first
    // three and does not look at the fourth; a single value fills only the first slot.
    if (damage.is_array() || damage.is_object()) {
        size_t i = 0;
        for (const Json& d : damage) {
            if (i == 3) break;
            art.damage[i++] = f.IntValue(d, -1);
        }
    } else if (!damage.is_null()) {
        art.damage[0] = f.IntValue(damage, -1);
    }
    return art;
}

// What both the file and the text loader do with the document: the earlier tables unchanged on failure.
bool ApplyBuildingArt(ArtTables& t, const Json& doc, uint64_t hash, std::string* why) {
    TableJson::Fields f;
    std::vector<std::pair<int32_t, std::string>> arch_rows;
    std::vector<std::pair<std::string, ArtTables::BuildingArt>> art_rows;
    size_t art_members = 0;
    int32_t top_age = 0;
    try {
        if (f.NeedObject(doc, "buildings.json")) {
            const Json& arch = TableJson::Member(doc, "civ_arch");
            if (!arch.is_null() && f.NeedObject(arch, "\"civ_arch\""))
                for (const auto& [key, name] : arch.items()) {
                    int32_t civ = 0;
                    if (!f.KeyId(key, civ)) break;
                    arch_rows.emplace_back(civ, f.TextValue(name));
                }
            const Json& art = TableJson::Member(doc, "art");
            if (f.ok && !art.is_null() && f.NeedObject(art, "\"art\"")) {
                art_members = art.size();
                for (const auto& [unit_key, ages] : art.items()) {
                    int32_t unit = 0;
                    if (!f.KeyId(unit_key, unit) || !f.NeedObject(ages, "a building's ages")) break;
                    for (const auto& [age_key, archs] : ages.items()) {
                        int32_t age = 0;
                        if (!f.KeyId(age_key, age) || !f.NeedObject(archs, "an age's architectures")) break;
                        top_age = std::max(top_age, age);
                        for (const auto& [x, entry] : archs.items()) art_rows.emplace_back(ArtKey(unit, age, x), ReadArt(f, entry));
                    }
                    // The break for a bad age leaves only the inner loop, so this one is needed to
                    // stop the walk over units as well.
                    if (!f.ok) break;
                }
            }
        }
    } catch (const nlohmann::json::exception& e) {
        f.Fail(e.what());
    }
    if (!f.ok) {
        if (why) *why = f.reason;
        return false;
    }

    for (auto& [civ, name] : arch_rows) t.civ_architecture[civ] = std::move(name);
    // Runs after the file's rows are merged, so an architecture given for civilisation 0 wins. The
    // units and graphics must already be loaded into t, or the name stays blank and civilisation 0
    // falls back to the generic architecture. A graphic name ending in E gives "E"; any last
    // letter outside the four adds no row.
    if (t.civ_architecture.find(0) == t.civ_architecture.end()) {
        // Nature's architecture follows the letter that ends the name of the lumber camp's standing graphic.
        const ArtTables::UnitGraphic g = t.GetUnitGraphicById(t.GetUnitIdByName("SMIL"), "idle_graphic0");
        std::string name;
        if (g.id >= 0 && static_cast<size_t>(g.id) < t.graphic_names.size()) name = t.graphic_names[static_cast<size_t>(g.id)];
        if (!name.empty() && std::string_view("EFMW").find(name.back()) != std::string_view::npos)
            t.civ_architecture[0] = std::string(1, name.back());
    }
    // Rows with the same key are replaced and the rest stay, which is why the top age below can
    // rise but not fall.
    for (auto& [key, art] : art_rows) t.building_art[key] = art;
    t.building_art_top_age = std::max(t.building_art_top_age, top_age);
    std::cout << "[ConfigManager] Loaded art for " << art_members << " buildings." << std::endl;
    t.Announce(Tables::Table::BuildingArt, hash);
    return true;
}

} // namespace

bool ArtTables::LoadBuildingArt(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenTable(path, doc, "[ConfigManager] Failed to open building art: ", why, &hash)) return false;
    return ApplyBuildingArt(*this, doc, hash, why);
}

bool ParseBuildingArt(ArtTables& tables, std::string_view text, std::string* why) {
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value to
    // test for.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        if (why) *why = "the text does not parse";
        return false;
    }
    return ApplyBuildingArt(tables, doc, Tables::HashBytes(text), why);
}

// Returns a reference into the map or to the shared generic string; a civilisation with no row is
// not an error.
const std::string& ArtTables::CivArchitecture(int32_t civ) const {
    auto it = civ_architecture.find(civ);
    return it == civ_architecture.end() ? kGeneric : it->second;
}

// At each age the civilisation's own art is tried before the generic art, and only then the age
// below. A newer generic piece therefore beats an older own one: asked for age 4 with a top age of
// 3, generic art at 3 is returned even if own art exists at 2. Ages below 1 are not searched, and
// with no match the default art is returned.
ArtTables::BuildingArt ArtTables::GetBuildingArt(int32_t unit_id, int32_t age, int32_t civ) const {
    const std::string& arch = CivArchitecture(civ);
    // No art lies above the highest age read, so the walk starts there.
    for (int32_t a = std::min(age, building_art_top_age); a >= 1; --a) {
        auto own = building_art.find(ArtKey(unit_id, a, arch));
        if (own != building_art.end()) return own->second;
        auto generic = building_art.find(ArtKey(unit_id, a, kGeneric));
        if (generic != building_art.end()) return generic->second;
    }
    return {};
}

} // namespace Core
