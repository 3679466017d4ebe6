// The object itself, units.json with graphics.json, and the shadow and animation tables.
#include "core/ConfigManager.h"
#include "core/ArtText.h"

#include "core/TableJson.h"
#include "core/Tables.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <utility>

namespace Core {

using TableJson::FileState;
using TableJson::Json;

// Turns unit and graphic data, shadow pairs and animation timings from JSON into in-memory tables,
// then answers lookups on them. A name leads to an entry key, the key to a unit entry, and a
// member of that entry to a row of graphic_table. Units and graphics are built aside and swapped
// in together, while shadows and animations are written row by row as they are read.
// GetUnitGraphic draws on both sides: its attack, work and carry graphics come from the animation
// maps, so LoadAnimations has to run before those three resolve.
const ArtTables::TerrainArt ArtTables::TerrainArt::kNone{};
// Lookups that return a const reference hand out these shared strings when nothing matches, so the
// caller's reference does not dangle.
const std::string ArtTables::kNone;
const std::string ArtTables::kGeneric;

// A function-local static is constructed once even when several threads make the first call
// together; that covers construction only, not later loads into the object.
ConfigManager& ConfigManager::Get() {
    static ConfigManager instance;
    return instance;
}

// The copy constructor below is memberwise, so a copy takes over whatever the slots hold by then
// instead of starting again at -1.
ArtTables::ArtTables() { player_colour_slots.fill(-1); }
ArtTables::ArtTables(const ArtTables& other) = default;
ArtTables::~ArtTables() = default;

namespace {

// A null why means the caller does not want the reason, so failure paths can call this without
// testing it first.
void Tell(std::string* why, const std::string& reason) {
    if (why) *why = reason;
}

} // namespace

// Loads into any other ArtTables, such as a copy, stay unreported. The cast makes both sides of
// the comparison the address of the ArtTables base.
void ArtTables::Announce(Tables::Table table, uint64_t file_hash) const {
    if (this == static_cast<const ArtTables*>(&ConfigManager::Get())) Tables::Loaded(table, file_hash);
}

// Binary search, so ints must be in ascending order of member name. The result -1 stands both for
// a missing member and for a stored -1; Has tells the two apart.
int32_t ArtTables::UnitEntry::Int(std::string_view member) const {
    auto it = std::lower_bound(ints.begin(), ints.end(), member,
                               [](const std::pair<std::string, int32_t>& m, std::string_view n) { return m.first < n; });
    return it != ints.end() && it->first == member ? it->second : -1;
}

bool ArtTables::UnitEntry::Has(std::string_view member) const {
    auto it = std::lower_bound(ints.begin(), ints.end(), member,
                               [](const std::pair<std::string, int32_t>& m, std::string_view n) { return m.first < n; });
    return it != ints.end() && it->first == member;
}

namespace {

// Reads a table file whole and streams it into entries: Parsed, CannotOpen or DoesNotParse.
FileState ReadFlat(const std::string& path, TableJson::FlatTable& out, uint64_t& hash) {
    std::string bytes;
    {
        // The probe exists only to tell a file that cannot be opened from one that fails later.
        // Its scope closes it before ReadFile opens the path again.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) return FileState::CannotOpen;
    }
    if (!TableJson::ReadFile(path, bytes) || !TableJson::ParseFlat(bytes, out)) return FileState::DoesNotParse;
    hash = Tables::HashBytes(bytes);
    return FileState::Parsed;
}

// What both the file and the text loader do with the two documents: the earlier tables unchanged on failure.
bool ApplyExtractedData(ArtTables& t, TableJson::FlatTable& units, TableJson::FlatTable& graphics, uint64_t units_hash,
                        uint64_t graphics_hash, std::string* why) {
    TableJson::Fields f;
    std::unordered_map<std::string, std::string> unit_keys;
    std::unordered_map<std::string, std::string> graphic_keys;
    std::vector<ArtTables::UnitEntry> entries;
    std::vector<ArtTables::UnitGraphic> table;
    std::vector<std::string> names;
    if (!units.object) f.Fail("units.json is not an object");
    else if (!graphics.object) f.Fail("graphics.json is not an object");
    if (f.ok) {
        entries.reserve(units.entries.size());
        for (TableJson::FlatEntry& entry : units.entries) {
            if (!entry.object) {
                f.Fail("a unit is not an object");
                break;
            }
            std::string name = TableJson::FlatText(f, entry, "name");
            // The result is not kept: the id reaches the entry with the other integers in the loop
            // below, so this call can matter only through what it records in f.
            TableJson::FlatInt(f, entry, "id", -1);
            ArtTables::UnitEntry kept;
            for (const auto& [member, value] : entry.members) {
                int32_t v = 0;
                // Members that do not read as an integer are left out, so Int later answers -1 for
                // them. They are appended in the order of entry.members with no sort here, and the
                // lookups depend on that order being ascending.
                if (TableJson::IntOf(value, v)) kept.ints.emplace_back(member, v);
            }
            if (!name.empty()) {
                unit_keys.emplace(name, entry.key);
                // A name such as ABC_NN can also be found as ABC. The length test keeps a bare _NN
                // from adding an alias with nothing in it. Since emplace does not overwrite, the
                // first unit to claim a name or alias keeps it.
                if (name.size() > 3 && name.ends_with("_NN")) unit_keys.emplace(name.substr(0, name.size() - 3), entry.key);
            }
            kept.key = std::move(entry.key);
            kept.name = std::move(name);
            entries.push_back(std::move(kept));
        }
    }
    if (f.ok) {
        for (const TableJson::FlatEntry& entry : graphics.entries) {
            if (!entry.object) {
                f.Fail("a graphic is not an object");
                break;
            }
            std::string name = TableJson::FlatText(f, entry, "name");
            if (!name.empty()) graphic_keys.emplace(name, entry.key);
            int64_t id = 0;
            // An entry whose key is not a canonical id gets no table row, but its name has already
            // gone into graphic_keys and it still counts in graphic_entry_count.
            if (!TableJson::CanonicalId(entry.key, id)) continue;
            // The id becomes an index into table, so this limit also bounds how far one entry can
            // make the table grow.
            if (id > TableJson::kMaxListId) {
                f.Fail("a graphic id above 65535");
                break;
            }
            const size_t g = static_cast<size_t>(id);
            // Ids may come in any order and with gaps. Reading id 5 into an empty table makes six
            // rows, and rows 0 to 4 stay default unless their own entries turn up. Both vectors
            // grow together so that one index serves them.
            if (table.size() < g + 1) {
                table.resize(g + 1);
                names.resize(g + 1);
            }
            ArtTables::UnitGraphic& u = table[g];
            u.id = static_cast<int32_t>(g);
            u.slp = TableJson::FlatInt(f, entry, "slp_id", -1);
            u.frame_count = TableJson::FlatInt(f, entry, "frame_count", 0);
            u.angle_count = TableJson::FlatInt(f, entry, "angle_count", 0);
            u.layer = TableJson::FlatInt(f, entry, "layer", 0);
            names[g] = std::move(name);
        }
    }
    // Up to here only locals have been filled, so returning leaves t as it was.
    if (!f.ok) {
        Tell(why, f.reason);
        return false;
    }

    // Holds positions rather than pointers, so the map stays right when the tables are copied. It
    // must be built before entries is moved into t, and with a repeated key the first entry wins.
    std::unordered_map<std::string, uint32_t> by_key;
    by_key.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) by_key.emplace(entries[i].key, static_cast<uint32_t>(i));
    const size_t unit_count = entries.size();
    t.graphic_entry_count = graphics.entries.size();
    t.unit_keys_by_name = std::move(unit_keys);
    t.graphic_keys_by_name = std::move(graphic_keys);
    t.unit_entries = std::move(entries);
    t.unit_entry_by_key = std::move(by_key);
    t.graphic_table = std::move(table);
    t.graphic_names = std::move(names);
    std::cout << "[ConfigManager] Loaded authentic dat files: " << unit_count << " units, " << t.graphic_entry_count
              << " graphics." << std::endl;
    t.Announce(Tables::Table::Units, units_hash);
    t.Announce(Tables::Table::Graphics, graphics_hash);
    return true;
}

} // namespace

bool ArtTables::LoadExtractedData(const std::string& units_path, const std::string& graphics_path, std::string* why) {
    TableJson::FlatTable units, graphics;
    uint64_t units_hash = 0, graphics_hash = 0;
    const FileState us = ReadFlat(units_path, units, units_hash);
    // With the units file missing, the graphics file is not read at all. Parsed is only a filler
    // here, so that the message below names the units path.
    const FileState gs = us == FileState::CannotOpen ? FileState::Parsed : ReadFlat(graphics_path, graphics, graphics_hash);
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
    return ApplyExtractedData(*this, units, graphics, units_hash, graphics_hash, why);
}

// Both texts must parse before either is applied, so a bad graphics text does not leave new units
// beside old graphics.
bool ParseExtractedData(ArtTables& tables, std::string_view units_text, std::string_view graphics_text, std::string* why) {
    TableJson::FlatTable units, graphics;
    if (!TableJson::ParseFlat(units_text, units) || !TableJson::ParseFlat(graphics_text, graphics)) {
        Tell(why, "the text does not parse");
        return false;
    }
    return ApplyExtractedData(tables, units, graphics, Tables::HashBytes(units_text), Tables::HashBytes(graphics_text), why);
}


// The pointer leads into unit_entries and holds only until the next successful load replaces that
// vector. Null means no such key.
const ArtTables::UnitEntry* ArtTables::UnitEntryByKey(const std::string& key) const {
    auto it = unit_entry_by_key.find(key);
    return it == unit_entry_by_key.end() ? nullptr : &unit_entries[it->second];
}

// Answers with the entry's "id" member, not with its key. An unknown name and an entry without an
// integer id both give -1.
int32_t ArtTables::GetUnitIdByName(const std::string& name) const {
    auto it = unit_keys_by_name.find(name);
    if (it == unit_keys_by_name.end()) return -1;
    const UnitEntry* entry = UnitEntryByKey(it->second);
    return entry ? entry->Int("id") : -1;
}

// Finds the entry by key, so it relies on units.json keying units by their plain decimal id: 4 is
// looked up as "4", and a key "04" would not match.
std::string ArtTables::GetUnitDatName(int32_t unit_id) const {
    const UnitEntry* entry = UnitEntryByKey(std::to_string(unit_id));
    return entry ? entry->name : std::string();
}

// Reads the graphic number straight from the unit entry for every action, attack, work and carry
// included; unlike GetUnitGraphic it does not consult the animation maps.
ArtTables::UnitGraphic ArtTables::GetUnitGraphicById(int32_t unit_id, const std::string& action_key) const {
    const UnitEntry* entry = UnitEntryByKey(std::to_string(unit_id));
    if (!entry) return {};
    const int32_t g = entry->Int(action_key);
    if (g >= 0 && static_cast<size_t>(g) < graphic_table.size()) return graphic_table[static_cast<size_t>(g)];
    return {};
}

// For attack, work and carry the graphic comes from the maps LoadAnimations fills, looked up by
// the entry's id, and the value in units.json is not used even as a fallback. Any other action key
// is read from the unit entry.
ArtTables::UnitGraphic ArtTables::GetUnitGraphic(const std::string& name, const std::string& action_key) const {
    auto key = unit_keys_by_name.find(name);
    if (key == unit_keys_by_name.end()) return {};
    const UnitEntry* entry = UnitEntryByKey(key->second);
    if (!entry) return {};
    int32_t g = -1;
    const std::unordered_map<int32_t, int32_t>* live = nullptr;
    if (action_key == "attack_graphic") live = &attack_graphics;
    else if (action_key == "work_graphic") live = &work_graphics;
    else if (action_key == "carry_graphic") live = &carry_graphics;
    if (live) {
        auto it = live->find(entry->Int("id"));
        if (it == live->end()) return {};
        g = it->second;
    } else {
        g = entry->Int(action_key);
    }
    // An animation row may hold -1, the default for an absent member, and a number may lie past
    // the end of the table; both give a default graphic.
    if (g < 0 || static_cast<size_t>(g) >= graphic_table.size()) return {};
    return graphic_table[static_cast<size_t>(g)];
}

// GOLD is answered before any table is touched, so it works with nothing loaded. The other aliases
// swap in a unit name first: OAKTREE is looked up as FOAK, and a name outside the list is used as
// it stands.
int32_t ArtTables::GetSlpIdForUnitName(const std::string& name) const {
    if (name == "GOLD") return 4479;
    static const std::pair<const char*, const char*> kStandsFor[] = {
        {"STONE", "STONM"}, {"FORAGE", "FORAG"}, {"OAKTREE", "FOAK"}, {"PALMTREE", "PTREE"}, {"VILLAGER", "VMBAS"},
    };
    std::string looked_up = name;
    for (const auto& [alias, unit] : kStandsFor)
        if (name == alias) looked_up = unit;
    return GetUnitGraphic(looked_up, "idle_graphic0").slp;
}

// Both readers stop at the first fault and keep the entries read before it, saying so in one line: a
// start-up goes on with a table half read, but never in silence.
bool ArtTables::LoadShadows(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenReader(path, doc, "[ConfigManager] ", "[ConfigManager] Failed to open shadow map: ", why, &hash))
        return false;
    TableJson::Fields f;
    if (f.NeedObject(doc, "the file"))
        for (const auto& [key, value] : doc.items()) {
            int32_t g = 0;
            if (!f.KeyId(key, g)) break;
            const int32_t shadow = f.IntValue(value, -1);
            // Tested before the store, so the faulty row itself is not entered.
            if (!f.ok) break;
            shadow_graphics[g] = shadow;
        }
    // Comes before the failure test because rows already stored stay in use, so a half-read table
    // is reported with its hash too.
    Announce(Tables::Table::Shadows, hash);
    if (!f.ok) {
        TableJson::SayStopped("[ConfigManager] ", path, f.reason);
        Tell(why, f.reason);
        return false;
    }
    std::cout << "[ConfigManager] Loaded " << shadow_graphics.size() << " shadow graphics." << std::endl;
    return true;
}

// The units section is read before the graphics section, and a fault in the first keeps the second
// from being read, because f stays failed.
bool ArtTables::LoadAnimations(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenReader(path, doc, "[ConfigManager] ", "[ConfigManager] Failed to open animations: ", why,
                               &hash))
        return false;
    TableJson::Fields f;
    // Only the first fault is recorded: once f has failed, a missing member adds nothing. An
    // explicit null counts as missing.
    auto required = [&](const char* name) -> const Json& {
        const Json& member = TableJson::Member(doc, name);
        if (f.ok && member.is_null()) f.Fail(std::string("the file has no \"") + name + "\"");
        return member;
    };
    if (f.NeedObject(doc, "the file")) {
        const Json& units = required("units");
        if (f.ok && f.NeedObject(units, "\"units\""))
            for (const auto& [key, e] : units.items()) {
                int32_t unit = 0;
                if (!f.KeyId(key, unit) || !f.NeedObject(e, "a unit")) break;
                const int32_t attack = f.Int(e, "attack", -1);
                const int32_t work = f.Int(e, "work", -1);
                const int32_t carry = f.Int(e, "carry", -1);
                const Fixed32 range = f.Decimal(e, "work_range", Fixed32{});
                // All four values are read before any is stored, so a unit with one bad member
                // leaves no partial row behind.
                if (!f.ok) break;
                attack_graphics[unit] = attack;
                // An attack row is written for each unit, as -1 when absent, but the other three
                // only when the member is present. An entry with attack 5 and carry 7 leaves the
                // unit's work graphic and work range from an earlier load in place.
                if (e.contains("work")) work_graphics[unit] = work;
                if (e.contains("carry")) carry_graphics[unit] = carry;
                if (e.contains("work_range")) work_ranges[unit] = range;
            }
        const Json& graphics = required("graphics");
        if (f.ok && f.NeedObject(graphics, "\"graphics\""))
            for (const auto& [key, e] : graphics.items()) {
                int32_t graphic = 0;
                if (!f.KeyId(key, graphic) || !f.NeedObject(e, "a graphic")) break;
                const int32_t frame_ms = f.Int(e, "frame_ms", 0);
                const int32_t replay_ms = f.Int(e, "replay_ms", 0);
                const int32_t sequence = f.Int(e, "sequence", 0);
                if (!f.ok) break;
                frame_durations[graphic] = frame_ms;
                // A replay of 0 ms with sequence 0 gets no row, while 0 ms with sequence 2 does.
                // Skipping does not erase a row from an earlier load.
                if (replay_ms > 0 || sequence != 0) animation_replays[graphic] = AnimationReplay{replay_ms, sequence};
            }
    }
    Announce(Tables::Table::Animations, hash);
    if (!f.ok) {
        TableJson::SayStopped("[ConfigManager] ", path, f.reason);
        Tell(why, f.reason);
        return false;
    }
    std::cout << "[ConfigManager] Loaded " << attack_graphics.size() << " attack graphics, " << frame_durations.size()
              << " animation timings." << std::endl;
    return true;
}

// A stored duration of 0 or less counts as unset. With def 100, a stored 80 gives 80, while a
// stored 0 or an unknown graphic gives 100.
int32_t ArtTables::GetFrameMs(int32_t graphic_id, int32_t def) const {
    auto it = frame_durations.find(graphic_id);
    return it != frame_durations.end() && it->second > 0 ? it->second : def;
}

} // namespace Core
