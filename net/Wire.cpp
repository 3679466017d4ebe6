/*
 * Moves texts, entity lists and the whole game setup between memory and a byte vector. The writing
 * functions append to whatever the Writer already holds; the reading ones advance the Reader's
 * position and share its ok flag, so a failure early in a record still shows at its end. The
 * setup's Write and Read mirror each other: a field added, dropped or moved in one must change at
 * the same place in the other. Read ends with SetupProblem, so a setup that arrives whole but out
 * of range is refused too.
 */
#include "net/Wire.h"

#include "core/RuleTables.h"
#include "sim/map/Grid.h"

namespace Net::Wire {

namespace {

uint8_t Truth(uint8_t byte) { return byte != 0 ? 1 : 0; }

} // namespace

bool Writer::Text(const std::string& text) {
    if (text.size() > kMaxCount) {
        ok = false;
        return false;
    }
    U16(static_cast<uint16_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return true;
}

// Little comes here when ok is already clear or fewer than n bytes remain. With the bytes 34 12
// left and n = 4, this returns 0x1234, leaves position at the end and clears ok.
uint64_t Reader::RunsOut(unsigned n) {
    if (!ok) return 0;
    const uint64_t size = bytes.size();
    uint64_t v = 0;
    for (unsigned i = 0; i < n && position < size; ++i) v |= uint64_t{bytes[position++]} << (8 * i);
    ok = false;
    return v;
}

std::string Reader::Text() {
    const uint64_t n = U16();
    if (!ok) return {};
    // A U16 that succeeded leaves position at or below the size, so this subtraction cannot wrap.
    if (bytes.size() - position < n) {
        ok = false;
        return {};
    }
    std::string out(reinterpret_cast<const char*>(bytes.data() + position), n);
    position += n;
    return out;
}

bool Units(Writer& w, const std::vector<Core::EntityId>& units) {
    if (units.size() > kMaxCount) {
        w.ok = false;
        return false;
    }
    w.U16(static_cast<uint16_t>(units.size()));
    // Kept as an offset, since the resize may move the storage; the pointer is taken only
    // afterwards.
    const size_t at = w.bytes.size();
    w.bytes.resize(at + 4 * units.size());
    uint8_t* out = w.bytes.data() + at;
    for (Core::EntityId e : units) {
        for (unsigned i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(e >> (8 * i));
    }
    return true;
}

std::vector<Core::EntityId> Units(Reader& r) {
    const size_t k = r.U16();
    if (!r.ok) return {};
    std::vector<Core::EntityId> out(k, 0);
    // One check covers the whole list when all its bytes are there. Otherwise U32 goes entry by
    // entry: with k = 3 and 6 bytes left, the first entry is whole, the second has only its low
    // two bytes and the third stays 0.
    if (r.Left() >= 4 * k) {
        const uint8_t* at = r.bytes.data() + r.position;
        for (size_t i = 0; i < k; ++i, at += 4)
            out[i] = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
        r.position += 4 * k;
        return out;
    }
    for (size_t i = 0; i < k && r.ok; ++i) out[i] = r.U32();
    return out;
}

// --- The game setup ----------------------------------------------------------------------------------

bool Write(Writer& w, const Core::GameSetup& s) {
    // The writer may hold earlier records, so a refused text takes back only what was appended
    // from here on. Writing simply continues after a refusal, and the cut at the end removes it
    // all.
    const size_t start = w.bytes.size();
    bool fits = true;
    w.U32(s.seed);
    fits &= w.Text(s.map_script);
    w.U32(static_cast<uint32_t>(s.map_tiles));
    for (const Core::PlayerSetup& p : s.players) {
        w.U8(p.present);
        w.U32(static_cast<uint32_t>(p.civilisation));
        w.U8(p.team);
        w.U8(p.computer);
    }
    w.U8(s.starting_resources);
    w.U32(static_cast<uint32_t>(s.population_limit));
    w.U32(static_cast<uint32_t>(s.starting_age));
    w.U8(static_cast<uint8_t>(s.reveal));
    w.U8(static_cast<uint8_t>(s.victory_kind));
    w.U32(static_cast<uint32_t>(s.wonder_years));
    w.U32(static_cast<uint32_t>(s.relic_years));
    w.U32(static_cast<uint32_t>(s.time_limit));
    w.U32(static_cast<uint32_t>(s.score_goal));
    for (const Core::PlayerSetup& p : s.players) {
        fits &= w.Text(p.name);
        w.U32(static_cast<uint32_t>(p.colour));
    }
    w.U8(s.regicide);
    w.U8(s.death_match);
    w.U32(static_cast<uint32_t>(s.difficulty));
    w.U8(s.lock_teams);
    w.U8(s.all_techs);
    w.U8(s.cheats);
    fits &= w.Text(s.scenario_path);
    w.U32(static_cast<uint32_t>(s.campaign_index));
    for (const Core::PlayerSetup& p : s.players) w.U32(static_cast<uint32_t>(p.starting_age));
    if (!fits) w.bytes.resize(start);
    return fits;
}

bool Read(Reader& r, Core::GameSetup& s, const char** why) {
    // The cast brings negative values back: a colour of -1 is written as 0xFFFFFFFF and reads as
    // -1 again.
    auto i32 = [&r] { return static_cast<int32_t>(r.U32()); };
    s.seed = r.U32();
    s.map_script = r.Text();
    s.map_tiles = i32();
    for (Core::PlayerSetup& p : s.players) {
        p.present = Truth(r.U8());
        p.civilisation = i32();
        p.team = r.U8();
        p.computer = Truth(r.U8());
    }
    s.starting_resources = r.U8();
    s.population_limit = i32();
    s.starting_age = i32();
    s.reveal = static_cast<Core::Reveal>(r.U8());
    s.victory_kind = static_cast<Core::VictoryKind>(r.U8());
    s.wonder_years = i32();
    s.relic_years = i32();
    s.time_limit = i32();
    s.score_goal = i32();
    for (Core::PlayerSetup& p : s.players) {
        p.name = r.Text();
        p.colour = i32();
    }
    s.regicide = Truth(r.U8());
    s.death_match = Truth(r.U8());
    s.difficulty = i32();
    s.lock_teams = Truth(r.U8());
    s.all_techs = Truth(r.U8());
    s.cheats = Truth(r.U8());
    s.scenario_path = r.Text();
    s.campaign_index = i32();
    for (Core::PlayerSetup& p : s.players) p.starting_age = i32();
    // Tested before the ranges because missing fields read as zero: a record cut before map_tiles
    // would otherwise be reported as a map without tiles. On either failure s keeps the values
    // read so far.
    if (!r.ok) {
        if (why) *why = "the setup is cut short";
        return false;
    }
    if (const char* problem = SetupProblem(s)) {
        r.ok = false;
        if (why) *why = problem;
        return false;
    }
    return true;
}

const char* SetupProblem(const Core::GameSetup& s) {
    if (s.map_tiles < 1) return "the map has no tiles";
    if (Physics::SizeProblem(s.map_tiles, s.map_tiles) != nullptr) return "the map is larger than a world holds";
    if (s.starting_age < 0 || s.starting_age > 3) return "the starting age is out of range";
    for (const Core::PlayerSetup& p : s.players) {
        if (p.civilisation < 0 || p.civilisation > Core::Rules::kMaxId) return "a civilisation is out of range";
        if (p.colour < -1 || p.colour > 7) return "a colour is out of range";
        if (p.team > 4) return "a team is out of range";
        // A scenario seat may start past the last age (4: every technology done).
        if (p.starting_age < -1 || p.starting_age > 4) return "a player's starting age is out of range";
    }
    return nullptr;
}

} // namespace Net::Wire
