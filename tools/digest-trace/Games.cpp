// computer-games DATA_DIR [--seeds LIST] [--against LIST] [--levels LIST] [--map NAME] [--minutes N] [--jobs N]
//                [--trace 1] [--swap 1]   (LIST: words or numbers between commas; a number may be a range A-B)
//
// Plays the computer player (seat 1, the standard scripts of DATA_DIR/../ai_scripts, read once before the
// games start and named by the first line, "scripts FOLDER files N digest D") against scripted
// opponents driven through the ordinary commands (tools/digest-trace/Opponents.h: idle, rush, walled,
// boom, archers, towers, raid, late) and against other computer players: "mirror" (seat 2 the same level)
// and "below" (seat 2 one level easier; the seats swap on odd seeds). Every game of the seeds (1-12),
// opponents (idle,rush,walled,boom,archers,towers,raid,late), levels (difficulties 0 hardest to 4 easiest,
// default 3) and map (Arabia) is
// played for at most MINUTES game minutes (60), JOBS (2) at once in processes of their own, and printed
// as one line in the order asked:
//
//   game OPPONENT level L map M seed S winner W minute N end E army12 A near N fell F ...
//
// W is "computer" (seat 1), "opponent" (seat 2) or "none"; for "below" it is "upper" or "lower", for
// "mirror" "seat1" or "seat2". E is resign (the loser a computer seat whose script had set its resigning
// goal, 18), conquest (any other end with a winner) or none. Then the computer seat's
// figures: soldiers at minute 12, the first minute it had soldiers within 16 tiles of seat 2's town
// ("-" never), the minute seat 2's last town centre fell ("-"), villagers at minute 10, the minute of its
// second age, its most soldiers, the minutes it sat within 3 of its population cap with more than 1500
// banked, the longest think stage seen in the game in microseconds (wall time; it decides nothing),
// the first minute it had a soldier ashore on land where none of its villagers stands ("-" never), the
// minutes it sat within 3 of its cap and what it held banked on those minutes, on average, and the last
// minute the losing seat had soldiers (0 none at any minute, "-" no winner): the game's minute less it is
// how long a beaten side stood unarmed before the end. Last, for each
// seat (s1, s2) the level it played and what tells the levels apart: s1v10 s1v15 (villagers at minutes
// 10 and 15), s1a12 s1a15 s1a25 (soldiers at 12, 15 and 25), s1attack (the first minute it had soldiers within 16
// tiles of the other seat's town), s1ages (the minutes of its second, third and fourth ages), and its
// economy by minutes 10, 15 and 25: s1got (what it had gathered, the four resources together) and
// s1given (what it had been given: its script's allowances, and in a game at the hardest level the
// game's own 500 of each at the start and as each age comes, to every computer seat); "-" for what
// was not reached before the game ended; a scripted opponent's figures are its own.
// With --swap 1 seats 1 and 2 start on each other's ground of the same map: the wins that follow the
// ground, not the seat, are the map's.
// The exit status is 0 unless a game failed to start.
#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "ai/brain/Think.h"
#include "core/ArtTables.h"
#include "core/GameSetup.h"
#include "mapgen/MapGenerator.h"
#include "sim/Data.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"
#include "sim/match/Score.h"
#include "sim/match/Standing.h"
#include "sim/match/Victory.h"
#include "sim/world/Simulation.h"
#include "tools/digest-trace/CommandScript.h"
#include "tools/digest-trace/Opponents.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;

constexpr uint64_t kMinute = 60000 / ECS::kStepMs;
constexpr int kReach = 16;
constexpr size_t kResigningGoal = 18;

struct Game {
    std::string against;  // an opponent kind, "mirror" or "below"
    int level = 3;
    uint32_t seed = 1;
};

struct Options {
    std::string data, map = "Arabia";
    std::vector<uint32_t> seeds;
    std::vector<std::string> against{"idle", "rush", "walled", "boom", "archers", "towers", "raid", "late"};
    std::vector<int> levels{3};
    uint64_t minutes = 60;
    int jobs = 2;
    bool trace = false;  // a line a minute of each game, before its result line
    bool swap = false;   // seats 1 and 2 start on each other's ground: the map's share of a seat's wins
    // The standard scripts, read once before the games fork: a folder edited during a run cannot give
    // its games different scripts.
    std::map<uint32_t, std::string> scripts;
};

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string word; std::getline(in, word, ',');)
        if (!word.empty()) out.push_back(word);
    return out;
}

bool Whole(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == 0 && out >= low && out <= high;
}

// A list of numbers and ranges, "1-12" or "3,7,20-24", each within [low, high]; at most `most` in all, so
// a mistyped range cannot ask for a billion games.
bool Ranges(const std::string& text, long low, long high, size_t most, std::vector<long>& out) {
    out.clear();
    for (const std::string& w : Split(text)) {
        const size_t dash = w.find('-');
        long first = 0, last = 0;
        if (!Whole(w.substr(0, dash), low, high, first)) return false;
        last = first;
        if (dash != std::string::npos && !Whole(w.substr(dash + 1), first, high, last)) return false;
        if (static_cast<size_t>(last - first) >= most - out.size()) return false;
        for (long n = first; n <= last; ++n) out.push_back(n);
    }
    return !out.empty();
}

bool ReadOptions(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.data = argv[1];
    for (uint32_t s = 1; s <= 12; ++s) o.seeds.push_back(s);
    for (int i = 2; i + 1 < argc; i += 2) {  // flags in pairs
        const std::string flag = argv[i], value = argv[i + 1];
        long n = 0;
        std::vector<long> list;
        if (flag == "--seeds") {
            if (!Ranges(value, 0, 1 << 30, 100000, list)) return false;
            o.seeds.assign(list.begin(), list.end());
        } else if (flag == "--against") {
            o.against = Split(value);
            for (const std::string& w : o.against) {
                Opponents::Kind k;
                if (w != "mirror" && w != "below" && !Opponents::KindOf(w, k)) return false;
            }
        } else if (flag == "--levels") {
            if (!Ranges(value, 0, 4, 100, list)) return false;
            o.levels.assign(list.begin(), list.end());
        } else if (flag == "--map") {
            o.map = value;
        } else if (flag == "--minutes") {
            if (!Whole(value, 1, 240, n)) return false;
            o.minutes = static_cast<uint64_t>(n);
        } else if (flag == "--trace") {
            o.trace = value == "1";
        } else if (flag == "--swap") {
            o.swap = value == "1";
        } else if (flag == "--jobs") {
            if (!Whole(value, 1, 64, n)) return false;
            o.jobs = static_cast<int>(n);
        } else {
            return false;
        }
    }
    if ((argc - 2) % 2 != 0 || o.levels.empty() || o.against.empty()) return false;
    return true;
}

struct Watch {
    std::chrono::steady_clock::time_point start;
    int64_t worst = 0;
    bool inThink = false;
};

void Probe(ECS::Simulation&, int stage, void* context) {
    Watch& w = *static_cast<Watch*>(context);
    const auto now = std::chrono::steady_clock::now();
    if (w.inThink)
        w.worst = std::max<int64_t>(w.worst, std::chrono::duration_cast<std::chrono::microseconds>(now - w.start).count());
    w.inThink = stage == 5;
    w.start = now;
}

int Soldiers(const AI::Census& c) {
    int n = 0;
    for (ECS::Entity e : c.landMilitary)
        if (e != c.scout) ++n;
    return n;
}

// Soldiers of the seat (the scout left out) on land where none of its villagers stands: landed across
// water.
int Landed(const ECS::Simulation& world, const AI::Census& c) {
    std::set<int> home;
    for (ECS::Entity e : c.villagers) home.insert(ECS::Navigation::RegionOf(world.registry, world.grid, e));
    int n = 0;
    for (ECS::Entity e : c.landMilitary) {
        if (e == c.scout || !world.registry.Has<C::Transform>(e)) continue;
        const int region = ECS::Navigation::RegionOf(world.registry, world.grid, e);
        if (region >= 0 && !home.count(region)) ++n;
    }
    return n;
}

int Near(const ECS::Registry& r, const AI::Census& c, const C::Vector2D& town) {
    int n = 0;
    for (ECS::Entity e : c.landMilitary) {
        const C::Transform* t = e == c.scout ? nullptr : r.TryGet<C::Transform>(e);
        if (!t) continue;
        const int64_t dx = (t->position.x - town.x).Truncated(), dy = (t->position.y - town.y).Truncated();
        if (dx * dx + dy * dy <= int64_t{kReach} * kReach) ++n;
    }
    return n;
}

// A crossing under way: its members on the shore it left, across, and aboard, then its trips so far.
std::string Crossing(ECS::Simulation& world, const AI::Group& g) {
    const ECS::Registry& r = world.registry;
    int home = 0, across = 0, aboard = 0;
    for (ECS::Entity e : g.members) {
        if (!r.Valid(e) || !r.Has<C::Transform>(e)) {
            ++aboard;
            continue;
        }
        const bool atHome = g.spare > 0 && ECS::Navigation::RegionOf(r, world.grid, e) == g.spare - 1;
        (atHome ? home : across) += 1;
    }
    std::string out = std::to_string(home) + "/" + std::to_string(across) + "/" + std::to_string(aboard) + "/" + std::to_string(g.gatherTries);
    if (r.Valid(g.target) && r.Has<C::Transform>(g.target)) {
        const C::Vector2D p = r.Get<C::Transform>(g.target).position;
        out += "@" + std::to_string(C::TileOf(p.x)) + "," + std::to_string(C::TileOf(p.y));
    }
    for (ECS::Entity t : g.transports) {
        if (!r.Valid(t) || !r.Has<C::Transform>(t)) continue;
        const C::Vector2D p = r.Get<C::Transform>(t).position;
        const C::Path* path = r.TryGet<C::Path>(t);
        out += "[" + std::to_string(C::TileOf(p.x)) + "," + std::to_string(C::TileOf(p.y)) + (path && path->next < path->waypoints.size() ? "m" : "") + "]";
    }
    return out;
}

// A minute of the game for --trace: for each seat its age, villagers, soldiers, buildings (unfinished
// ones after a slash), the towers standing finished, population, stock, where its villagers work and what each resource has brought
// in so far ("got" food, wood, stone, gold), its ships (fishing/war/transport) and how many fishing ships
// stand idle, its soldiers as count x unit id and how many of them stand idle, and its attack groups as
// state/members (then "t" and the unit id of its target, if it has one; for a crossing under way "f", its
// ferry state and its members at home/across/aboard/trips, the target's tile and each transport's, "m"
// when under way), its boat groups as state/members, and how many things it holds that keep it in the game.
std::string TraceLine(ECS::Simulation& world, uint64_t minute, const C::Vector2D& town) {
    const ECS::Registry& r = world.registry;
    const AI::Brains* brains = r.Ctx().Find<AI::Brains>();
    std::string out = "minute " + std::to_string(minute);
    for (uint8_t seat = 1; seat <= 2; ++seat) {
        const AI::Census c = AI::Take(r, seat);
        int unfinished = 0, towers = 0;
        for (const AI::Census::Site& s : c.sites) {
            unfinished += s.complete ? 0 : 1;
            const Core::Rules::UnitRules* rules = ECS::Data::Of(r).Unit(s.unit);
            towers += s.complete && rules && rules->unit_class == 52 ? 1 : 0;
        }
        out += " | p" + std::to_string(seat) + " age " + std::to_string(c.age) + " vil " +
               std::to_string(c.villagers.size()) + " sol " + std::to_string(Soldiers(c)) + " bld " +
               std::to_string(c.sites.size()) + "/" + std::to_string(unfinished) + " towers " + std::to_string(towers) + " pop " +
               std::to_string(c.populationUsed) + "/" + std::to_string(std::min(c.populationCapacity, c.populationLimit)) +
               " stock " + std::to_string(c.stock[0]) + " " + std::to_string(c.stock[1]) + " " +
               std::to_string(c.stock[2]) + " " + std::to_string(c.stock[3]);
        if (!c.fishingShips.empty() || !c.warBoats.empty() || !c.transports.empty())
            out += " ships " + std::to_string(c.fishingShips.size()) + "/" + std::to_string(c.warBoats.size()) + "/" +
                   std::to_string(c.transports.size());
        // Where the villagers work: gathering food, wood, gold, stone (going, at it or carrying), building
        // or repairing, standing idle.
        std::array<int, 6> work{};
        for (ECS::Entity e : c.villagers) {
            const C::Worker* w = r.TryGet<C::Worker>(e);
            if (!w || w->state == 0) ++work[5];
            else if (w->state >= 4) ++work[4];
            else ++work[std::min<size_t>(w->kind, 3)];
        }
        out += " work";
        for (int n : work) out += " " + std::to_string(n);
        // What each resource has brought in so far.
        if (const ECS::Score::Record* record = ECS::Score::Of(r, seat)) {
            out += " got";
            for (size_t k = 0; k < 4; ++k) out += " " + std::to_string(record->gathered[k]);
        }
        if (!c.fishingShips.empty()) out += " idlefish " + std::to_string(c.idleFishingShips.size());
        if (seat == 1) out += " near " + std::to_string(Near(r, c, town));
        std::map<int32_t, int> army;
        for (ECS::Entity e : c.landMilitary)
            if (e != c.scout && r.Has<C::Identity>(e)) ++army[r.Get<C::Identity>(e).unit];
        out += " army";
        for (const auto& [unit, n] : army) out += " " + std::to_string(n) + "x" + std::to_string(unit);
        int idle = 0;
        for (ECS::Entity e : c.landMilitary) {
            const C::Combat* fight = r.TryGet<C::Combat>(e);
            const C::Path* path = r.TryGet<C::Path>(e);
            idle += e != c.scout && (!fight || fight->state == 0) && (!path || path->next >= path->waypoints.size()) ? 1 : 0;
        }
        out += " idle " + std::to_string(idle);
        // The last few things of a side: what keeps a lost game open.
        std::string last;
        int things = 0;
        r.View<C::Owner, C::Transform, C::Identity>().Each([&](ECS::Entity e, const C::Owner& o, const C::Transform& t, const C::Identity& id) {
            if (o.player != seat || !ECS::Combat::Alive(r, e)) return;
            const Core::Rules::UnitRules* rules = ECS::Combat::DefendingRules(r, e);
            const int32_t cls = rules ? rules->unit_class : -1;
            if (cls == 27 || cls == 39 || cls == 49) return;  // walls, gates and fields keep no one in the game
            const C::Building* site = r.TryGet<C::Building>(e);
            if (site && site->complete == 0 && site->footprintHeld == 0) return;  // nor a plan no builder began
            ++things;
            last += " " + std::to_string(id.unit) + "@" + std::to_string(C::TileOf(t.position.x)) + "," +
                    std::to_string(C::TileOf(t.position.y));
        });
        out += " held " + std::to_string(things);
        if (things <= 6) out += " last" + last;
        if (!brains) continue;
        for (const AI::Brain& b : brains->brains) {
            if (b.seat != seat) continue;
            out += " groups";
            for (const AI::Group& g : b.groups)
                out += " " + std::to_string(g.state) + "/" + std::to_string(g.members.size()) +
                       (r.Valid(g.target) && r.Has<C::Identity>(g.target) ? "t" + std::to_string(r.Get<C::Identity>(g.target).unit) : "") +
                       (g.ferry != 0 ? "f" + std::to_string(g.ferry) + ":" + Crossing(world, g) : "");
            out += " boats";
            for (const AI::Group& g : b.boatGroups) out += " " + std::to_string(g.state) + "/" + std::to_string(g.members.size());
        }
    }
    return out;
}

std::string MinuteOr(uint64_t m) { return m ? std::to_string(m) : std::string("-"); }

// For --trace: how each seat's first town centre spent the minute: the steps it stood empty with room
// for a villager (and the food in store each time it fell empty), the steps it stood empty, or its
// villager waited, for want of a house, and the steps spent on a technology.
struct Centre {
    ECS::Entity entity = ECS::kNull;
    bool wasIdle = false;
    int idle = 0, full = 0, research = 0;
    std::string emptied;  // the food at each fall into idleness
};

void WatchCentre(const ECS::Simulation& world, uint8_t seat, Centre& w) {
    const ECS::Registry& r = world.registry;
    if (w.entity == ECS::kNull || !r.Valid(w.entity) || !ECS::Combat::Alive(r, w.entity)) {
        w.entity = ECS::kNull;
        if (world.tick % 64 != 0) return;  // a town without a centre is looked at again now and then
        w.entity = AI::Take(r, seat).townCentre;
        if (w.entity == ECS::kNull) return;
    }
    const C::ProductionQueue* q = r.TryGet<C::ProductionQueue>(w.entity);
    const bool empty = !q || q->count <= 0;
    const bool room = ECS::Population::Used(r, seat) < ECS::Population::Capacity(r, seat);
    const bool idle = empty && room;
    if (idle) {
        ++w.idle;
        if (!w.wasIdle)
            if (const ECS::Players::Player* p = ECS::Players::Find(r, seat))
                w.emptied += (w.emptied.empty() ? "" : ",") +
                             std::to_string(ECS::Players::Stock(*p, Core::ResourceType{}));
    } else if (empty || q->waiting) {
        ++w.full;
    } else if (q->items[0].tech) {
        ++w.research;
    }
    w.wasIdle = idle;
}

std::string Said(const Centre& w) {
    const auto seconds = [](int steps) { return std::to_string(steps * ECS::kStepMs / 1000); };
    return " centre idle " + seconds(w.idle) + "s [" + w.emptied + "] full " + seconds(w.full) + "s tech " +
           seconds(w.research) + "s";
}

// What tells the levels apart, for each seat: villagers at minutes 10 and 15, soldiers at 12, 15 and 25, the
// first minute it had soldiers within reach of the other seat's town, the minutes its second, third
// and fourth ages came, and its economy: what it had gathered and what it had been given (the four
// resources together) by minutes 10, 15 and 25.
struct Figures {
    int level = 0, villagers10 = -1, villagers15 = -1, army12 = -1, army15 = -1, army25 = -1;  // -1 the game was over
    uint64_t attack = 0;
    std::array<uint64_t, 3> ages{};
    std::array<int64_t, 3> gathered{-1, -1, -1}, given{-1, -1, -1};  // by minutes 10, 15, 25
    int64_t granted = 0;  // given so far: the script's allowances (cc-add-resource)
};

// What a seat has been given so far: its script's allowances, and in a game at the hardest level the
// game's own 500 of each resource to every computer seat at the start and as each age comes
// (sim/match/Techs.cpp).
int64_t Given(const ECS::Simulation& world, uint8_t seat, const Figures& f) {
    const Core::GameSetup* setup = ECS::Standing::SetupOf(world.registry);
    int64_t out = f.granted;
    const ECS::Score::Record* record = ECS::Score::Of(world.registry, seat);
    if (!setup || !record || setup->difficulty != 0 || !setup->players[seat].computer) return out;
    out += 4 * 500;
    for (int32_t ms : record->ageTimes) out += ms >= 0 ? 4 * 500 : 0;
    return out;
}

void Count(const ECS::Simulation& world, uint64_t minute, const AI::Census& c, const C::Vector2D& enemy, Figures& f) {
    const int villagers = static_cast<int>(c.villagers.size()), soldiers = Soldiers(c);
    const ECS::Score::Record* record = ECS::Score::Of(world.registry, c.seat);
    int64_t gathered = 0;
    if (record)
        for (int32_t n : record->gathered) gathered += n;
    const int at = minute == 10 ? 0 : minute == 15 ? 1 : minute == 25 ? 2 : -1;
    if (at >= 0) {
        f.gathered[static_cast<size_t>(at)] = gathered;
        f.given[static_cast<size_t>(at)] = Given(world, c.seat, f);
    }
    if (minute == 10) f.villagers10 = villagers;
    if (minute == 12) f.army12 = soldiers;
    if (minute == 15) {
        f.villagers15 = villagers;
        f.army15 = soldiers;
    }
    if (minute == 25) f.army25 = soldiers;
    if (!f.attack && Near(world.registry, c, enemy) > 0) f.attack = minute;
    for (int age = 1; age <= 3; ++age)
        if (!f.ages[age - 1] && c.age >= age) f.ages[age - 1] = minute;
}

std::string CountOr(int64_t n) { return n >= 0 ? std::to_string(n) : std::string("-"); }

std::string Said(const Figures& f, int seat) {
    const std::string s = " s" + std::to_string(seat);
    return s + "level " + std::to_string(f.level) + s + "v10 " + CountOr(f.villagers10) + s + "v15 " +
           CountOr(f.villagers15) + s + "a12 " + CountOr(f.army12) + s + "a15 " + CountOr(f.army15) + s + "a25 " + CountOr(f.army25) +
           s + "attack " + MinuteOr(f.attack) + s + "ages " + MinuteOr(f.ages[0]) + "/" + MinuteOr(f.ages[1]) + "/" +
           MinuteOr(f.ages[2]) + s + "got " + CountOr(f.gathered[0]) + "/" + CountOr(f.gathered[1]) + "/" +
           CountOr(f.gathered[2]) + s + "given " + CountOr(f.given[0]) + "/" + CountOr(f.given[1]) + "/" +
           CountOr(f.given[2]);
}

// The allowances the brains granted since the last look, added to each seat's figures; the log emptied.
void Grants(ECS::Simulation& world, std::array<Figures, 2>& figures) {
    AI::Tap* tap = world.registry.Ctx().Find<AI::Tap>();
    if (!tap) return;
    for (size_t i = 0; i < tap->lines.size(); ++i) {
        int resource = -1;
        long amount = 0;
        const uint8_t seat = tap->seats[i];
        // The command is refused unless the resource is one of the four and the amount positive.
        if (seat >= 1 && seat <= 2 && std::sscanf(tap->lines[i].c_str(), "kind %*d resource %d %ld", &resource, &amount) == 2 &&
            resource >= 0 && resource <= 3 && amount > 0)
            figures[seat - 1].granted += amount;
    }
    tap->seats.clear();
    tap->lines.clear();
}

// The world's own start, with seats 1 and 2 given each other's start tile when asked: the same map,
// terrain and resources, with the seats exchanged.
bool Start(ECS::Simulation& world, const Core::GameSetup& setup, bool swap) {
    if (!swap) return world.Init(setup);
    if (!world.BeginStart(setup)) return false;
    Core::MapGenConfig config;
    config.width = config.height = setup.map_tiles;
    for (uint8_t p = 1; p <= 8; ++p)
        if (setup.players[p].present) {
            config.players.push_back(p);
            config.teams.push_back(setup.players[p].team);
        }
    config.playerCount = static_cast<int32_t>(config.players.size());
    const int32_t textId = (*ECS::Data::Of(world.registry).art).RmsScriptId(setup.map_script);
    std::string text;
    if (textId <= 0 || !world.mapTexts || !world.mapTexts(static_cast<uint32_t>(textId), text)) return false;
    std::vector<std::string> defines;
    if (const Core::MapSize* size = Core::MapSizeOf(setup.map_tiles)) defines.emplace_back(size->define);
    const std::vector<std::pair<int32_t, int32_t>> tiles = Core::MapGenerator::GenerateFromText(
        world.grid, world.registry, setup.seed, text, world.mapTexts, setup.map_script, defines, config);
    if (tiles.size() < 2 || !Core::MapGenerator::StartsApart(tiles)) return false;
    std::vector<std::pair<int, int>> starts(tiles.begin(), tiles.end());
    std::swap(starts[0], starts[1]);
    return world.FinishStart(std::move(starts));
}

// One game, played to its end; its line.
std::string PlayOne(const Options& o, const Game& g) {
    Opponents::Kind kind = Opponents::Kind::Idle;
    const bool computers = !Opponents::KindOf(g.against, kind);
    const bool swap = g.against == "below" && (g.seed % 2 == 1);  // the easier level on seat 1
    Core::GameSetup setup;
    setup.seed = g.seed;
    setup.map_tiles = 120;
    setup.map_script = o.map;
    setup.difficulty = g.level;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= 2; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    setup.players[1].computer = 1;
    setup.players[2].computer = computers ? 1 : 0;
    auto world = std::make_unique<ECS::Simulation>();
    world->mapTexts = [maps = CommandScript::MapTexts(o.data + "/../map_scripts"),
                       scripts = &o.scripts](uint32_t id, std::string& text) {
        const auto found = scripts->find(id);
        if (found == scripts->end()) return maps(id, text);
        text = found->second;
        return true;
    };
    std::fflush(stdout);
    const int keep = dup(STDOUT_FILENO);
    std::freopen("/dev/null", "w", stdout);
    const bool started = Start(*world, setup, o.swap);
    std::fflush(stdout);
    dup2(keep, STDOUT_FILENO);
    close(keep);
    if (!started) return "game " + g.against + " failed to start";
    if (g.against == "below") {
        // The easier seat's script compiled for the level below; the game's level stays the other's.
        Core::GameSetup lower = setup;
        lower.difficulty = std::min(g.level + 1, 4);
        const uint8_t easier = swap ? 1 : 2;
        AI::Setup(world->registry, lower, world->mapTexts);
        const AI::Brains easy = *world->registry.Ctx().Find<AI::Brains>();
        AI::Setup(world->registry, setup, world->mapTexts);
        AI::Brains& all = *world->registry.Ctx().Find<AI::Brains>();
        for (size_t i = 0; i < all.brains.size(); ++i)
            if (all.brains[i].seat == easier) all.brains[i] = easy.brains[i];
    }
    Watch watch;
    world->registry.Ctx().Emplace<ECS::StageProbe>(ECS::StageProbe{&Probe, &watch});
    world->registry.Ctx().Emplace<AI::Tap>();  // the allowances granted; the log decides nothing
    Opponents::State opponent;
    opponent.kind = kind;
    opponent.seat = 2;
    const C::Vector2D town = AI::Take(world->registry, 2).home, own = AI::Take(world->registry, 1).home;
    std::array<Figures, 2> figures{};
    std::array<Centre, 2> centres{};
    figures[0].level = g.against == "below" && swap ? std::min(g.level + 1, 4) : g.level;
    figures[1].level = g.against == "below" && !swap ? std::min(g.level + 1, 4) : g.level;
    std::string trace;
    int army12 = 0, villagers10 = 0, most = 0, banking = 0, capped = 0;
    int64_t capBank = 0;
    uint64_t near = 0, fell = 0, second = 0, minute = 0, landed = 0;
    std::array<uint64_t, 2> armed{};  // each seat's last minute with soldiers
    const ECS::Victory::State* v = nullptr;
    for (uint64_t tick = 1; tick <= o.minutes * kMinute; ++tick) {
        if (!computers && tick % Opponents::kLookTicks == 0) Opponents::Look(*world, opponent, tick);
        world->Update(ECS::kStepMs);
        Grants(*world, figures);
        if (o.trace)
            for (uint8_t seat = 1; seat <= 2; ++seat) WatchCentre(*world, seat, centres[seat - 1]);
        v = ECS::Victory::Read(world->registry);
        if (v && v->gameOver) {
            minute = (tick + kMinute - 1) / kMinute;
            if (!fell && AI::Take(world->registry, 2).townCentre == ECS::kNull) fell = minute;
            break;
        }
        if (tick % kMinute != 0) continue;
        const uint64_t m = tick / kMinute;
        const AI::Census c = AI::Take(world->registry, 1);
        Count(*world, m, c, town, figures[0]);
        const AI::Census other = AI::Take(world->registry, 2);
        Count(*world, m, other, own, figures[1]);
        const int soldiers = Soldiers(c);
        if (soldiers > 0) armed[0] = m;
        if (Soldiers(other) > 0) armed[1] = m;
        most = std::max(most, soldiers);
        if (m == 12) army12 = soldiers;
        if (m == 10) villagers10 = static_cast<int>(c.villagers.size());
        if (!second && c.age >= 1) second = m;
        if (!near && Near(world->registry, c, town) > 0) near = m;
        if (!landed && Landed(*world, c) > 0) landed = m;
        if (!fell && AI::Take(world->registry, 2).townCentre == ECS::kNull) fell = m;
        const int32_t banked = c.stock[0] + c.stock[1] + c.stock[2] + c.stock[3];
        if (o.trace) {
            trace += TraceLine(*world, m, town) + " |" + Said(centres[0]) + " |" + Said(centres[1]) + "\n";
            for (Centre& w : centres) w = Centre{w.entity, w.wasIdle, 0, 0, 0, {}};
        }
        if (c.populationUsed + 3 >= std::min(c.populationCapacity, c.populationLimit)) {
            ++capped;
            capBank += banked;
            if (banked > 1500) ++banking;
        }
    }
    std::string winner = "none", end = "none", unarmed = "-";
    if (v && v->gameOver && v->winners) {
        const uint8_t won = (v->winners & 2u) ? 1 : 2;
        const uint8_t lost = won == 1 ? 2 : 1;
        unarmed = std::to_string(armed[lost - 1]);
        // The standard scripts set goal 18 (gl-resigning) just before they resign; the conquest rule
        // leaves the loser nothing that counts for it.
        end = "conquest";
        if (const AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>())
            for (const AI::Brain& b : brains->brains)
                if (b.seat == lost && b.mind.goals[kResigningGoal] == 1) end = "resign";
        if (g.against == "below") winner = (won == 1) == swap ? "lower" : "upper";
        else if (g.against == "mirror") winner = won == 1 ? "seat1" : "seat2";
        else winner = won == 1 ? "computer" : "opponent";
    }
    if (!minute) minute = o.minutes;
    char line[512];
    std::snprintf(line, sizeof line,
                  "game %s level %d map %s seed %u winner %s minute %" PRIu64
                  " end %s army12 %d near %s fell %s villagers10 %d second %s most %d banking %d think %" PRId64
                  " landed %s capped %d capbank %" PRId64 " lostarmy %s",
                  g.against.c_str(), g.level, o.map.c_str(), g.seed, winner.c_str(), minute, end.c_str(), army12,
                  MinuteOr(near).c_str(), MinuteOr(fell).c_str(), villagers10, MinuteOr(second).c_str(), most, banking,
                  watch.worst, MinuteOr(landed).c_str(), capped, capped ? capBank / capped : int64_t{0},
                  unarmed.c_str());
    return trace + line + Said(figures[0], 1) + Said(figures[1], 2);
}

// FNV-1a over each script's id, length and text.
uint64_t ScriptsDigest(const std::map<uint32_t, std::string>& scripts) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) h = (h ^ ((value >> (8 * i)) & 0xffu)) * 1099511628211ull;
    };
    for (const auto& [id, text] : scripts) {
        mix(id, 4);
        mix(text.size(), 8);
        for (unsigned char c : text) mix(c, 1);
    }
    return h;
}

} // namespace

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: computer-games DATA_DIR [--seeds 1-12,20] "
        "[--against idle,rush,walled,boom,archers,towers,raid,late,mirror,below] "
        "[--levels 0,1,2-4] [--map NAME] [--minutes N] [--jobs N] [--trace 1] [--swap 1]\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options o;
    if (!ReadOptions(argc, argv, o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::fflush(stdout);
    const int keep = dup(STDOUT_FILENO);
    std::freopen("/dev/null", "w", stdout);
    const bool loaded = CommandScript::LoadTables(o.data);
    std::fflush(stdout);
    dup2(keep, STDOUT_FILENO);
    close(keep);
    if (!loaded) {
        std::fprintf(stderr, "[Games] the tables of %s did not load\n", o.data.c_str());
        return 1;
    }
    // The scripts are those of the tree DATA_DIR lies in, not of the build: the first line says which.
    const std::string folder = o.data + "/../ai_scripts";
    if (!CommandScript::ReadStandardScripts(folder, o.scripts)) return 1;
    if (o.scripts.empty()) {
        std::fprintf(stderr, "[Games] no standard scripts in %s\n", folder.c_str());
        return 1;
    }
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
    std::printf("scripts %s files %zu digest %016llx\n", (ec ? folder : real.string()).c_str(), o.scripts.size(),
                static_cast<unsigned long long>(ScriptsDigest(o.scripts)));
    std::vector<Game> games;
    for (const std::string& against : o.against)
        for (int level : o.levels)
            for (uint32_t seed : o.seeds) games.push_back({against, level, seed});

    // A process a game, JOBS at once; each writes its line into a pipe of its own.
    std::vector<int> pipes(games.size(), -1);
    std::vector<pid_t> pids(games.size(), -1);
    std::vector<std::string> lines(games.size());
    size_t next = 0, done = 0;
    int running = 0, status = 0;
    auto collect = [&](size_t i) {
        char buffer[4096];
        std::string text;
        for (ssize_t n; (n = read(pipes[i], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        close(pipes[i]);
        int st = 0;
        waitpid(pids[i], &st, 0);
        if (text.empty() || !WIFEXITED(st) || WEXITSTATUS(st) != 0) {
            text = "game " + games[i].against + " seed " + std::to_string(games[i].seed) + " crashed\n";
            status = 1;
        }
        lines[i] = text;
        --running;
    };
    size_t printed = 0;
    while (done < games.size()) {
        while (running < o.jobs && next < games.size()) {
            int fds[2];
            if (pipe(fds) != 0) return 1;
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                const std::string line = PlayOne(o, games[next]) + "\n";
                const ssize_t w = write(fds[1], line.data(), line.size());
                _exit(w == static_cast<ssize_t>(line.size()) && line.find("failed to start") == std::string::npos ? 0 : 1);
            }
            close(fds[1]);
            pipes[next] = fds[0];
            pids[next] = pid;
            ++next;
            ++running;
        }
        // The oldest running game first: the lines come out in order.
        collect(done);
        ++done;
        for (; printed < done; ++printed) {
            std::fputs(lines[printed].c_str(), stdout);
            std::fflush(stdout);
        }
    }
    return status;
}
