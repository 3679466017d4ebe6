/*
 * Turns a text of timed commands into entries of a simulation's inbox, and hands a world its map
 * and computer player texts by number. Read parses and sorts the script once but keeps unit names
 * as text; Give looks them up in the registry when called, so NAME:n depends on the entities
 * present at that tick. The caller walks the sorted lines and gives those of tick t before step t.
 * The text sources are function objects that open a file when asked for an id, and they can be
 * layered over one another.
 */
#include "tools/digest-trace/CommandScript.h"

#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/Files.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace CommandScript {
namespace {

namespace C = ECS::Components;
using Core::Fixed32;

// A negative id is what Give takes as "no such unit name".
int32_t UnitId(const std::string& name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

// The entities of the player with that unit id, in identifier order.
std::vector<ECS::Entity> OfPlayer(ECS::Registry& r, int player, int32_t unit) {
    std::vector<ECS::Entity> found;
    r.View<C::Identity, C::Owner>().Each([&](ECS::Entity e, C::Identity& id, C::Owner& owner) {
        if (id.unit == unit && owner.player == player) found.push_back(e);
    });
    // The view's own order is not relied on: sorting by raw identifier is what gives NAME:n its
    // meaning and lets Find settle ties.
    std::sort(found.begin(), found.end(), [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    return found;
}

// Left squared, as Find only compares gaps; the products are taken in 128 bits to leave room for
// squares of raw fixed-point differences.
__int128 SquaredGap(const C::Vector2D& a, const C::Vector2D& b) {
    const __int128 dx = a.x.raw - b.x.raw, dy = a.y.raw - b.y.raw;
    return dx * dx + dy * dy;
}

// NAME:n, P/NAME:n, ~NAME or P/~NAME of the player, seen from the unit `from`; kNoEntity when none.
Core::EntityId Find(ECS::Registry& r, int player, std::string word, Core::EntityId from) {
    // The prefix is cut off first, so "2/~RTWC" becomes player 2 and "~RTWC". Only a '~' without a
    // slash falls to player 0; the second '~' test must not reset the player.
    if (const size_t slash = word.find('/'); slash != std::string::npos) {
        player = std::atoi(word.substr(0, slash).c_str());
        word = word.substr(slash + 1);
    } else if (!word.empty() && word[0] == '~') {
        player = 0;
    }
    if (!word.empty() && word[0] == '~') {
        const std::vector<ECS::Entity> all = OfPlayer(r, player, UnitId(word.substr(1)));
        const ECS::Entity origin = ECS::EntityFromRaw(from);
        const C::Transform* at = r.Valid(origin) ? r.TryGet<C::Transform>(origin) : nullptr;
        // Without a position to measure from there is no nearest entity, so the answer is none
        // even when candidates exist.
        if (!at) return Core::kNoEntity;
        Core::EntityId best = Core::kNoEntity;
        __int128 bestGap = std::numeric_limits<__int128>::max();
        for (ECS::Entity e : all)  // identifier order: the first of equal gaps stays
            if (const C::Transform* t = r.TryGet<C::Transform>(e)) {
                const __int128 gap = SquaredGap(t->position, at->position);
                if (gap < bestGap) {
                    bestGap = gap;
                    best = ECS::RawOf(e);
                }
            }
        return best;
    }
    const size_t colon = word.find(':');
    // A bare NAME means NAME:0, and so does a suffix that is not a number, since atoi then gives
    // 0.
    const int nth = colon == std::string::npos ? 0 : std::atoi(word.substr(colon + 1).c_str());
    const std::vector<ECS::Entity> found = OfPlayer(r, player, UnitId(word.substr(0, colon)));
    // With two entities found, :0 and :1 name them, while :2 or a negative index gives kNoEntity.
    return nth >= 0 && static_cast<size_t>(nth) < found.size() ? ECS::RawOf(found[static_cast<size_t>(nth)])
                                                               : Core::kNoEntity;
}

bool Centre(ECS::Registry& r, const Line& line, int32_t& x, int32_t& y) {
    const std::vector<ECS::Entity> centres = OfPlayer(r, line.player, UnitId("RTWC"));
    // The emptiness test comes before front(), which needs an element. On failure x and y are left
    // as the caller set them.
    const C::Transform* t = centres.empty() ? nullptr : r.TryGet<C::Transform>(centres.front());
    if (!t) {
        std::fprintf(stderr, "[DigestTrace] Line %d: player %d has no town centre\n", line.number, line.player);
        return false;
    }
    x = C::TileOf(t->position.x);
    y = C::TileOf(t->position.y);
    return true;
}

// A script file whole, through the game's bounded reader.
constexpr uint64_t kMostScriptBytes = uint64_t{16} << 20;

bool ReadText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    // A failed read, with 16 MiB (16 << 20 bytes) passed as the limit, leaves `text` untouched.
    if (!Save::ReadBytes(path, bytes, kMostScriptBytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool ReadText(const std::string& path, std::istringstream& in) {
    std::string text;
    if (!ReadText(path, text)) return false;
    in.str(std::move(text));
    return true;
}

} // namespace

bool Read(const std::string& path, std::vector<Line>& out) {
    std::istringstream in;
    if (!ReadText(path, in)) {
        std::fprintf(stderr, "[DigestTrace] Cannot open the script %s\n", path.c_str());
        return false;
    }
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line;
        line.number = n;
        // Once the '#' part is cut, a blank or comment line has no word left, so reading the tick
        // fails and the line is passed over.
        if (!(words >> line.tick)) continue;
        if (!(words >> line.kind >> line.player >> line.unit)) {
            std::fprintf(stderr, "[DigestTrace] Line %d: expected tick, kind, player and unit\n", n);
            return false;
        }
        // The result is not checked because the number of fields depends on the kind; absent ones
        // stay empty, and Give reads an empty number as 0.
        words >> line.a >> line.b >> line.c;
        out.push_back(line);
    }
    // Play goes through the lines with one forward index and relies on this order: ticks 20, 10
    // (first), 10 (second) become 10 (first), 10 (second), 20. After an early return `out` holds
    // the lines read so far, unsorted.
    std::stable_sort(out.begin(), out.end(), [](const Line& x, const Line& y) { return x.tick < y.tick; });
    return true;
}

bool Give(ECS::Simulation& world, const Line& line) {
    ECS::Registry& r = world.registry;
    const auto player = static_cast<uint8_t>(line.player);
    const Core::EntityId unit = Find(r, line.player, line.unit, Core::kNoEntity);
    auto number = [](const std::string& s) { return static_cast<int32_t>(std::atoi(s.c_str())); };
    if (unit == Core::kNoEntity) {
        std::fprintf(stderr, "[DigestTrace] Line %d: no %s of player %d\n", line.number, line.unit.c_str(), line.player);
        return false;
    }
    // These stay 0 for the plain forms, so one sum serves both: with the centre on tile 60,40,
    // "movenear U 3 -2" goes to 63,38, while "move U 3 2" goes to 3,2.
    int32_t cx = 0, cy = 0;
    const bool near = line.kind == "movenear" || line.kind == "buildnear";
    if (near && !Centre(r, line, cx, cy)) return false;
    if (line.kind == "move" || line.kind == "movenear") {
        world.inbox.PushCommand(Core::MoveCommand{unit, Fixed32::FromInt(cx + number(line.a)),
                                                  Fixed32::FromInt(cy + number(line.b)), player});
    } else if (line.kind == "gather") {
        // The commanding unit is passed as the origin, which is what lets a ~NAME target be
        // measured from it.
        world.inbox.PushCommand(Core::GatherCommand{unit, Find(r, line.player, line.a, unit), player});
    } else if (line.kind == "attack") {
        world.inbox.PushCommand(Core::AttackCommand{unit, Find(r, line.player, line.a, unit), player});
    } else if (line.kind == "build" || line.kind == "buildnear") {
        const int32_t id = UnitId(line.a);
        if (id < 0) {
            std::fprintf(stderr, "[DigestTrace] Line %d: no unit named %s\n", line.number, line.a.c_str());
            return false;
        }
        // Field a holds the building's name here, so the tiles sit in b and c, and they go in as
        // whole tiles, not Fixed32 as for a move.
        world.inbox.PushCommand(Core::BuildCommand{unit, id, cx + number(line.b), cy + number(line.c), player});
    } else if (line.kind == "train") {
        const int32_t id = UnitId(line.a);
        if (id < 0) {
            std::fprintf(stderr, "[DigestTrace] Line %d: no unit named %s\n", line.number, line.a.c_str());
            return false;
        }
        world.inbox.PushCommand(Core::TrainCommand{unit, id, player, {}});
    } else {
        std::fprintf(stderr, "[DigestTrace] Line %d: unknown command %s\n", line.number, line.kind.c_str());
        return false;
    }
    return true;
}

std::function<bool(uint32_t, std::string&)> MapTexts(const std::string& folder) {
    // The folder is captured by value, so the function may outlive the argument; id 7 reads
    // "7.rms" anew at each call.
    return [folder](uint32_t id, std::string& text) {
        return ReadText(folder + "/" + std::to_string(id) + ".rms", text);
    };
}

namespace {

// The files of a folder named by a leading text id ("60026-randomgame.per").
std::map<uint32_t, std::filesystem::path> StandardScriptFiles(const std::string& folder) {
    std::map<uint32_t, std::filesystem::path> files;
    std::error_code ec;
    // With the error code form, a folder that cannot be opened gives an empty map instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t dash = name.find('-');
        if (dash == 0 || dash == std::string::npos || entry.path().extension() != ".per") continue;
        uint32_t id = 0;
        bool digits = true;
        for (size_t i = 0; i < dash && digits; ++i) {
            // The bound is tested before the multiplication: at most 9999999 * 10 + 9 = 99999999
            // is reached, which fits 32 bits, and longer numbers are refused. A non-digit still
            // enters the sum below, but the loop then ends and the id is dropped.
            digits = name[i] >= '0' && name[i] <= '9' && id < 10000000u;
            id = id * 10 + static_cast<uint32_t>(name[i] - '0');
        }
        if (digits) files[id] = entry.path();
    }
    return files;
}

} // namespace

std::function<bool(uint32_t, std::string&)> WithStandardScripts(std::function<bool(uint32_t, std::string&)> maps,
                                                                 const std::string& folder) {
    // The folder is listed once, here, while each text is read when asked for. A listed id never
    // falls back to `maps`, even if its file cannot be read.
    return [maps = std::move(maps), files = StandardScriptFiles(folder)](uint32_t id, std::string& text) {
        const auto found = files.find(id);
        if (found == files.end()) return maps(id, text);
        return ReadText(found->second.string(), text);
    };
}

bool ReadStandardScripts(const std::string& folder, std::map<uint32_t, std::string>& out) {
    out.clear();
    for (const auto& [id, path] : StandardScriptFiles(folder)) {
        // out[id] creates the entry before the read, so after a failure the map holds the earlier
        // texts and an empty one for this id. A folder with no matching file gives true and an
        // empty map.
        if (!ReadText(path.string(), out[id])) {
            std::fprintf(stderr, "[DigestTrace] %s cannot be read\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

// The main program calls this before starting the world, with stdout turned away because the
// loaders print there; false keeps the game from starting.
bool LoadTables(const std::string& dir) {
    // The further tables are optional to the step; a missing one is said by its loader.
    return Core::Tables::LoadFolder(dir).required;
}

} // namespace CommandScript
