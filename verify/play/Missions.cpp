// Missions: every scenario of the sample disc played from its start, twice, unattended. Once a scripted
// player on seat 1 carries out the objectives its Victory triggers name (destroy the object, bring the
// unit into the area) through the players' own commands, as a person at the mouse gives them; once seat 1
// gives no command at all. The first must end in seat 1's victory before the mission's deadline, the
// second in its defeat (a mission that has none says so). Each play prints its minute and the trigger
// that ended it.
//
// "missions" alone plays one campaign member (the first of cam8); RSG_MISSIONS=all plays the whole set,
// "part:K/N" a share of it, "claim:DIR" the members no other process of the same DIR took first, a list
// of names ("Wren_scn1,Coast_scn3,trials.scn") only those.
#include "verify/play/Index.h"
#include "verify/play/Scenarios.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "scenario/Setup.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/file/Reader.h"
#include "scenario/world/Triggers.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Components.h"
#include "sim/UnitComponents.h"
#include "sim/Players.h"
#include "sim/match/Victory.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;
using Core::Fixed32;

constexpr int kOrdersEvery = 250;            // the scripted player looks again every four game seconds
constexpr int64_t kNoDeadline = 30 * 60;     // a mission without a deadline is given half an hour
constexpr int32_t kHeroUnit = 859;           // the sample rules' hero, who carries no weapon
constexpr int32_t kSiegeClass = 13;
constexpr int64_t kNearTiles = 12;           // the army strikes the target from here; farther off it walks as one
constexpr int64_t kAnswerTiles = 6;          // a fighter turns on a striker this near

struct Entry {
    std::string path;
    int index;  // member of a campaign; -1 a scenario file
    std::string name;
};

std::vector<Entry> Entries() {
    std::vector<Entry> out = {{kDemoPath, -1, "DEMO.SCN"}};
    for (const char* path : kCampaigns) {
        Scenario::Campaign c;
        if (!Scenario::LoadCampaign(path, c)) {
            out.push_back({path, 0, path});  // played, and failing as unread
            continue;
        }
        for (size_t k = 0; k < c.members.size(); ++k) out.push_back({path, static_cast<int>(k), c.members[k].name});
    }
    for (const char* path : {"../assets/scenario/skirmish.scn", "../assets/scenario/trials.scn"})
        out.push_back({path, -1, std::string(path).substr(std::string(path).rfind('/') + 1)});
    return out;
}

// Unset: cam8's first member. "all": every entry; "part:K/N": the entries whose place in the list leaves K
// over N; "claim:DIR": the entry when this process is the first to make the folder DIR/<place> (asked as
// each entry comes up, so processes sharing DIR share the set as each comes free: the members' costs
// differ tenfold, and a fixed share left one process playing alone for a minute); else a comma list of
// names.
bool Selected(const Entry& e, size_t place, const char* which) {
    if (!which) return e.path == kCampaigns[4] && e.index == 0;
    const std::string_view text = which;
    if (text.starts_with("claim:") && text.size() > 6) {
        std::error_code ec;
        return std::filesystem::create_directory(std::filesystem::path(text.substr(6)) / std::to_string(place), ec) && !ec;
    }
    unsigned k = 0, n = 0;
    if (std::sscanf(which, "part:%u/%u", &k, &n) == 2 && n > 0) return place % n == k;
    const std::string list = "," + std::string(which) + ",";
    return list == ",all," || list.find("," + e.name + ",") != std::string::npos;
}

bool WinsFor(const Scenario::Trigger& t, int player) {
    for (const Scenario::Effect& e : t.effects)
        if (e.kind == 13 && e.source_player == player) return true;
    return false;
}
bool WinsForOther(const Scenario::Trigger& t) {
    for (const Scenario::Effect& e : t.effects)
        if (e.kind == 13 && e.source_player != 1) return true;
    return false;
}

// The mission's deadline: the earliest trigger on at the start whose only condition is a timer and that
// declares another player the winner. Seconds; kNoDeadline when none.
int64_t DeadlineMissions(const Scenario::File& f) {
    int64_t best = kNoDeadline;
    for (const Scenario::Trigger& t : f.triggers)
        if (t.enabled && t.conditions.size() == 1 && t.conditions[0].kind == 10 && WinsForOther(t) && !WinsFor(t, 1))
            best = std::min<int64_t>(best, t.conditions[0].timer);
    return best;
}

bool HasDefeat(const Scenario::File& f) {
    for (const Scenario::Trigger& t : f.triggers)
        if (WinsForOther(t) && !WinsFor(t, 1)) return true;
    return false;
}

// Seat 1's units that walk and fight (not villagers, not its sheep), and the hero without a weapon.
bool Fighter(const ECS::Registry& r, ECS::Entity e) {
    if (!r.Has<Transform>(e) || !r.Has<Health>(e) || !r.Has<Identity>(e) || r.Has<Worker>(e) || r.Get<Owner>(e).player != 1)
        return false;
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, 1, r.Get<Identity>(e).unit);
    return rules && rules->type == 70 && rules->speed > Fixed32{} && (r.Has<Combat>(e) || r.Get<Identity>(e).unit == kHeroUnit);
}

bool Idle(const ECS::Registry& r, ECS::Entity e) {
    const Combat* c = r.TryGet<Combat>(e);
    const Path* p = r.TryGet<Path>(e);
    return (!c || (c->state == 0 && c->target == ECS::kNull)) && (!p || p->next >= p->waypoints.size());
}

bool Striking(const ECS::Registry& r, ECS::Entity e, ECS::Entity target) {
    const Combat* c = r.TryGet<Combat>(e);
    return c && c->target == target;
}

// What seat 1 must keep: the objects whose loss makes another player the winner (a hero stays home).
std::vector<ECS::Entity> KeptOf(const ECS::Registry& r, const Scenario::File& f) {
    std::vector<ECS::Entity> kept;
    for (const Scenario::Trigger& t : f.triggers)
        if (WinsForOther(t) && !WinsFor(t, 1))
            for (const Scenario::Condition& c : t.conditions)
                if (c.kind == 6) kept.push_back(ECS::Triggers::EntityOf(r, c.object));
    return kept;
}

struct Goal {
    ECS::Entity target = ECS::kNull;  // to destroy
    Scenario::Area area{-1, -1, -1, -1};
    int32_t unit = -1;                // the kind to bring into the area; -1 any
    int32_t gather = -1;              // the resource (Core::ResourceType) to gather; -1 none
};

// What seat 1 must do: the conditions of every trigger that makes it the winner, and the stockpiles its
// other objectives ask for.
std::vector<Goal> GoalsOf(const ECS::Registry& r, const Scenario::File& f) {
    std::vector<Goal> goals;
    for (const Scenario::Trigger& t : f.triggers) {
        if (!WinsFor(t, 1)) {
            // The file's resources: food, wood, stone, gold.
            static constexpr int32_t kKinds[4] = {0, 1, 3, 2};
            for (const Scenario::Condition& c : t.conditions)
                if (t.objective && c.kind == 8 && c.player == 1 && c.resource >= 0 && c.resource < 4)
                    goals.push_back(Goal{ECS::kNull, {-1, -1, -1, -1}, -1, kKinds[c.resource]});
            continue;
        }
        for (const Scenario::Condition& c : t.conditions) {
            Goal g;
            if (c.kind == 6) g.target = ECS::Triggers::EntityOf(r, c.object);
            else if (c.kind == 5 && c.player == 1) g.area = c.area, g.unit = c.unit_id;
            else continue;
            goals.push_back(g);
        }
    }
    return goals;
}

Fixed32 Middle(int32_t a, int32_t b) { return Fixed32::FromRaw((int64_t{a} + b + 1) << 31); }

// Seat 1's villagers sent to the resource of the kind nearest its town centre (the first building).
void GatherMissions(ECS::Simulation& w, int32_t kind) {
    const ECS::Registry& r = w.registry;
    Vector2D home{};
    bool found = false;
    for (ECS::Entity e : r.View<Building, Owner, Transform>())
        if (!found && r.Get<Owner>(e).player == 1) home = r.Get<Transform>(e).position, found = true;
    ECS::Entity best = ECS::kNull;
    int64_t nearest = INT64_MAX;
    for (ECS::Entity e : r.View<Resource, Transform>()) {
        const Resource& res = r.Get<Resource>(e);
        if (res.kind != kind || res.amount <= 0) continue;
        const Vector2D at = r.Get<Transform>(e).position;
        const int64_t dx = (at.x - home.x).raw >> 32, dy = (at.y - home.y).raw >> 32;
        if (dx * dx + dy * dy < nearest) nearest = dx * dx + dy * dy, best = e;
    }
    if (best == ECS::kNull) return;
    for (ECS::Entity e : VillagersOf(r, 1))
        w.inbox.PushCommand(Core::GatherCommand{ECS::RawOf(e), ECS::RawOf(best), 1});
}

int64_t SquaredTiles(Vector2D a, Vector2D b) {
    const int64_t dx = (a.x - b.x).raw >> 32, dy = (a.y - b.y).raw >> 32;
    return dx * dx + dy * dy;
}

// Other players' units striking one of seat 1's.
std::vector<ECS::Entity> StrikersOf(const ECS::Registry& r) {
    std::vector<ECS::Entity> out;
    for (ECS::Entity e : r.View<Combat, Owner, Transform>()) {
        const Combat& c = r.Get<Combat>(e);
        if (r.Get<Owner>(e).player == 1 || r.Has<Building>(e) || c.state == 0 || c.target == ECS::kNull || !r.Valid(c.target)) continue;
        const Owner* o = r.TryGet<Owner>(c.target);
        if (o && o->player == 1) out.push_back(e);
    }
    return out;
}

bool FightsUnit(const ECS::Registry& r, ECS::Entity e) {
    const Combat* c = r.TryGet<Combat>(e);
    return c && c->state != 0 && c->target != ECS::kNull && r.Valid(c->target) && !r.Has<Building>(c->target);
}

// The striker a fighter turns on, as a player's would: the nearest within a few tiles, while it fights no
// other unit. Siege strikes only buildings and keeps on.
ECS::Entity Answer(const ECS::Registry& r, ECS::Entity fighter, const std::vector<ECS::Entity>& strikers) {
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, 1, r.Get<Identity>(fighter).unit);
    if (!r.Has<Combat>(fighter) || !rules || rules->unit_class == kSiegeClass || FightsUnit(r, fighter)) return ECS::kNull;
    const Vector2D at = r.Get<Transform>(fighter).position;
    ECS::Entity best = ECS::kNull;
    int64_t nearest = kAnswerTiles * kAnswerTiles + 1;
    for (ECS::Entity e : strikers)
        if (const int64_t d = SquaredTiles(r.Get<Transform>(e).position, at); d < nearest) nearest = d, best = e;
    return best;
}

// The orders of one look: every area goal gets its own unit (of the kind asked for when one is named)
// and the rest of the fighters go for the first target still standing.
void Orders(ECS::Simulation& w, const std::vector<Goal>& goals, const std::vector<ECS::Entity>& kept, bool all) {
    const ECS::Registry& r = w.registry;
    std::vector<ECS::Entity> fighters;
    for (ECS::Entity e : r.View<Identity, Owner>())
        if (Fighter(r, e) && std::find(kept.begin(), kept.end(), e) == kept.end()) fighters.push_back(e);
    std::vector<bool> taken(fighters.size(), false);
    for (const Goal& g : goals) {
        if (g.area.x0 < 0) continue;
        for (size_t i = 0; i < fighters.size(); ++i) {
            if (taken[i] || (g.unit >= 0 && r.Get<Identity>(fighters[i]).unit != g.unit)) continue;
            taken[i] = true;
            if (all || Idle(r, fighters[i]))
                w.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(fighters[i]), Middle(g.area.x0, g.area.x1),
                                                      Middle(g.area.y0, g.area.y1), 1});
            break;
        }
    }
    for (const Goal& g : goals)
        if (g.gather >= 0 && all) GatherMissions(w, g.gather);
    ECS::Entity target = ECS::kNull;
    for (const Goal& g : goals)
        if (target == ECS::kNull && g.target != ECS::kNull && ECS::Triggers::Present(r, g.target)) target = g.target;
    if (target == ECS::kNull) {
        // Nothing to destroy: the rest go with the first unit sent into an area (a hero's escort).
        for (const Goal& g : goals) {
            if (g.area.x0 < 0) continue;
            for (size_t i = 0; i < fighters.size(); ++i)
                if (!taken[i] && (all || Idle(r, fighters[i])))
                    w.inbox.PushCommand(Core::MoveCommand{ECS::RawOf(fighters[i]), Middle(g.area.x0, g.area.x1),
                                                          Middle(g.area.y0, g.area.y1), 1});
            break;
        }
        return;
    }
    // The army walks at its slowest's pace, the riders beside the rams (riders sent ahead reach the town
    // alone and die there before the rams come), and strikes the target once near. A fighter struck turns
    // on the striker until the army's next order calls it back to the walk or the target: seeing its
    // fights through, the riders chased Kharum's spearmen off the road and the rams walked on alone
    // (Mongols_scn2 lost at 3:18).
    const Vector2D at = r.Get<Transform>(target).position;
    const std::vector<ECS::Entity> strikers = StrikersOf(r);
    std::vector<Core::EntityId> walking;
    bool stands = false;
    for (size_t i = 0; i < fighters.size(); ++i) {
        const ECS::Entity e = fighters[i];
        if (taken[i]) continue;
        if (const ECS::Entity striker = Answer(r, e, strikers); striker != ECS::kNull) {
            w.inbox.PushCommand(Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(striker), 1});
        } else if (SquaredTiles(r.Get<Transform>(e).position, at) > kNearTiles * kNearTiles) {
            walking.push_back(ECS::RawOf(e));
            stands = stands || Idle(r, e);
        } else if (all || Idle(r, e) || !Striking(r, e, target)) {
            w.inbox.PushCommand(Core::AttackCommand{ECS::RawOf(e), ECS::RawOf(target), 1});
        }
    }
    if (!walking.empty() && (all || stands))
        w.inbox.PushCommand(Core::FormationMoveCommand{std::move(walking), at.x, at.y, Core::Formation::Box, 1});
}

struct Ending {
    bool over = false, won = false, lost = false;
    int64_t seconds = 0;
    std::string trigger;
};

// The trigger that ended the game: the last fired of those that name a winner.
std::string EndedBy(const ECS::Registry& r, const Scenario::File& f) {
    const ECS::Triggers::State* s = ECS::Triggers::Read(r);
    std::string name = "conquest";
    for (size_t i = 0; s && i < f.triggers.size() && i < s->status.size(); ++i)
        if (s->status[i].fired && (WinsFor(f.triggers[i], 1) || WinsForOther(f.triggers[i]))) name = Printable(f.triggers[i].name);
    return name;
}

// RSG_MISSIONS_TRACE: a line a minute of each side's fighters, villagers and buildings, and the health of
// the first object seat 1 must destroy.
void TraceMissions(const ECS::Registry& r, const std::vector<Goal>& goals, int64_t minute) {
    std::array<std::array<int, 3>, 9> n{};
    for (ECS::Entity e : r.View<Owner, Transform>()) {
        const uint8_t p = r.Get<Owner>(e).player;
        if (p > 8 || !r.Has<Health>(e)) continue;
        ++n[p][r.Has<Building>(e) ? 2 : r.Has<Worker>(e) ? 1 : r.Has<Combat>(e) ? 0 : 2];
    }
    std::string line = "  min " + std::to_string(minute);
    for (size_t p = 1; p <= 4; ++p)
        line += "  p" + std::to_string(p) + " " + std::to_string(n[p][0]) + "/" + std::to_string(n[p][1]) + "/" + std::to_string(n[p][2]);
    for (const Goal& g : goals)
        if (g.target != ECS::kNull && r.Valid(g.target) && r.Has<Health>(g.target)) {
            line += "  target hp " + std::to_string(r.Get<Health>(g.target).hitPoints);
            break;
        }
    for (ECS::Entity e : r.View<Identity, Owner>())
        if (Fighter(r, e) && r.Has<Transform>(e))
            line += " u" + std::to_string(r.Get<Identity>(e).unit) + "@" + std::to_string(TileOf(r.Get<Transform>(e).position.x)) +
                    "," + std::to_string(TileOf(r.Get<Transform>(e).position.y));
    std::printf("%s\n", line.c_str());
}

Ending Play(const Entry& e, const Scenario::File& f, bool scripted, int64_t limit) {
    Ending out;
    Core::GameSetup setup = Core::DefaultSetup();
    ECS::Simulation w;
    if (!Scenario::SetupFor(e.path, e.index, setup) || !StartGame(w, setup)) {
        out.trigger = "not started";
        return out;
    }
    const ECS::Registry& r = w.registry;
    // The world's own copy: its areas are turned as the map is.
    const Scenario::File* held = ECS::Triggers::ScenarioOf(r);
    const std::vector<Goal> goals = GoalsOf(r, held ? *held : f);
    const std::vector<ECS::Entity> kept = KeptOf(r, held ? *held : f);
    const bool trace = std::getenv("RSG_MISSIONS_TRACE") != nullptr;
    if (trace)
        for (const Goal& g : goals)
            std::printf("  goal target %u area %d,%d-%d,%d unit %d gather %d\n", static_cast<unsigned>(ECS::RawOf(g.target)),
                        g.area.x0, g.area.y0, g.area.x1, g.area.y1, g.unit, g.gather);
    const int64_t steps = limit * 1000 / ECS::kStepMs;
    for (int64_t k = 0; k < steps; ++k) {
        if (scripted && k % kOrdersEvery == 0) Orders(w, goals, kept, k % (kOrdersEvery * 8) == 0);
        w.Update(ECS::kStepMs);
        if (trace && (k + 1) % 3750 == 0) TraceMissions(r, goals, (k + 1) / 3750);
        const ECS::Victory::State* vs = ECS::Victory::Read(r);
        if (!vs || !vs->gameOver) continue;
        out.over = true;
        out.won = (vs->winners & 2u) != 0;
        out.lost = !out.won;
        out.seconds = (k + 1) * ECS::kStepMs / 1000;
        out.trigger = EndedBy(r, f);
        break;
    }
    Core::CommandQueue::Get().PopAllCommands();
    return out;
}

std::string MinuteMissions(int64_t s) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
    return text;
}

std::string SaidMissions(const Ending& e) {
    if (!e.over) return "no end";
    return std::string(e.won ? "victory " : "defeat ") + MinuteMissions(e.seconds) + " [" + e.trigger + "]";
}

} // namespace

bool CheckMissions() {
    const char* which = std::getenv("RSG_MISSIONS");
    bool ok = true;
    int played = 0;
    const std::vector<Entry> entries = Entries();
    for (size_t place = 0; place < entries.size(); ++place) {
        const Entry& e = entries[place];
        if (!Selected(e, place, which)) continue;
        ++played;
        Scenario::File f;
        if (!Scenario::Load(e.path, e.index, f)) {
            std::printf("missions %-22s unread\n", e.name.c_str());
            ok = false;
            continue;
        }
        const int64_t deadline = DeadlineMissions(f);
        const Ending win = Play(e, f, true, deadline + 10);
        const bool defeat = HasDefeat(f);
        const Ending idle = defeat ? Play(e, f, false, deadline + 10) : Ending{};
        const bool good = win.won && (!defeat || idle.lost);
        ok = ok && good;
        std::printf("missions %-22s played: %s  idle: %s  (deadline %s)%s\n", e.name.c_str(), SaidMissions(win).c_str(),
                    defeat ? SaidMissions(idle).c_str() : "no defeat in this mission", MinuteMissions(deadline).c_str(), good ? "" : "  FAILED");
        std::fflush(stdout);
    }
    // A process that came when every member was taken played none, and that is no failure; a folder
    // that is not there is one.
    const bool claiming = which && std::string_view(which).starts_with("claim:");
    if (played == 0 && !(claiming && std::filesystem::is_directory(std::string_view(which).substr(6)))) ok = false;
    std::printf("missions=%s\n", ok ? "ok" : "failed");
    return ok;
}

} // namespace Verify
