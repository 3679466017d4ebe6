// annexes.dat.json and annexes.overrides.json: the pieces of multi-piece buildings.
#include "core/ConfigManager.h"

#include "core/TableJson.h"
#include "core/Tables.h"

#include <iostream>
#include <utility>

namespace Core {

using TableJson::Json;

namespace {

// The file's offsets are single precision; a value past float's range is held at its edge.
float AsFloat(double d) { return TableJson::ClampedFloat(d); }

// A piece that is not an object comes back as a default Annex with f failed; LoadAnnexes tests f
// after the whole list, so that piece is not kept.
ArtTables::Annex ReadPiece(TableJson::Fields& f, const Json& p) {
    ArtTables::Annex a;
    if (!f.NeedObject(p, "an annex piece")) return a;
    a.unit = f.Int(p, "unit", -1);
    a.slp = f.Int(p, "slp", -1);
    a.counterpart = f.Int(p, "counterpart", -1);
    a.dx = AsFloat(f.Number(p, "dx", 0.0));
    a.dy = AsFloat(f.Number(p, "dy", 0.0));
    // Taken from the value already narrowed to float, so both forms of an offset describe the same
    // number.
    a.dx_exact = FromDecimal(static_cast<double>(a.dx));
    a.dy_exact = FromDecimal(static_cast<double>(a.dy));
    a.flip = f.Flag(p, "flip", false) ? 1 : 0;
    a.shadow = f.Flag(p, "shadow", false) ? 1 : 0;
    const Json& src = TableJson::Member(p, "src");
    // A list of any length other than four is passed over without failing the load, and a.src
    // keeps its defaults.
    if (!src.is_null() && f.NeedArray(src, "\"src\"") && src.size() == 4)
        for (size_t i = 0; i < 4; ++i) a.src[i] = f.IntValue(src[i], 0);
    return a;
}

} // namespace

bool ArtTables::LoadAnnexes(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenTable(path, doc, "[ConfigManager] Failed to open annexes: ", why, &hash)) return false;
    TableJson::Fields f;
    std::vector<std::pair<int32_t, std::vector<Annex>>> read;
    try {
        if (f.NeedObject(doc, "the annex file"))
            for (const auto& [key, list] : doc.items()) {
                // Skipped before KeyId sees them, so keys starting with an underscore can sit
                // among the building ids without stopping the load.
                if (key.empty() || key[0] == '_') continue;
                int32_t building = 0;
                if (!f.KeyId(key, building) || !f.NeedSequence(list, "an annex list")) break;
                std::vector<Annex> pieces;
                for (const Json& p : list) pieces.push_back(ReadPiece(f, p));
                if (!f.ok) break;
                // An empty list adds no row, so it does not clear pieces from an earlier load.
                if (!pieces.empty()) read.emplace_back(building, std::move(pieces));
            }
    } catch (const nlohmann::json::exception& e) {
        f.Fail(e.what());
    }
    if (!f.ok) {
        if (why) *why = f.reason;
        return false;
    }
    // Reached only when the whole file was good. A building in the file has its list replaced, not
    // extended, and other buildings keep theirs.
    for (auto& [building, pieces] : read) annexes[building] = std::move(pieces);
    std::cout << "[ConfigManager] Loaded annexes for " << annexes.size() << " buildings." << std::endl;
    Announce(Tables::Table::Annexes, hash);
    return true;
}

const std::vector<ArtTables::Annex>* ArtTables::GetAnnexes(int32_t building_unit_id) const {
    auto it = annexes.find(building_unit_id);
    return it == annexes.end() ? nullptr : &it->second;
}

} // namespace Core
