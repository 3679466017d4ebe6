// "modes": Regicide's start and its defeat, a standard game never lost for want of a King, Death Match's
// stockpile, the population limit with houses on a lattice, the explored map and the starting age, the
// all-visible map, and All Techs (opens what the tree shuts, shuts nothing, leaves the bonus every tree
// shuts alone).
#include "verify/play/Index.h"
#include "verify/play/PlayRules.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/Ages.h"
#include "sim/BuildingService.h"
#include "sim/Fighting.h"
#include "sim/Players.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Population.h"
#include "sim/match/Victory.h"
#include "sim/sight/Vision.h"

#include <cstdio>
#include <string>

namespace Verify {

// Only living things count: what Combat::Alive rejects is skipped even while its entity remains in
// the registry. The callers compare the result with an exact number, so a second King fails a test
// just as a missing one does.
int Count(const ECS::Registry& r, uint8_t player, int32_t unit) {
    int n = 0;
    for (ECS::Entity e : r.View<ECS::Components::Identity, ECS::Components::Owner>())
        if (r.Get<ECS::Components::Owner>(e).player == player && r.Get<ECS::Components::Identity>(e).unit == unit &&
            ECS::Combat::Alive(r, e))
            ++n;
    return n;
}

namespace {

using ECS::Entity;
namespace C = ECS::Components;

// Unit ids looked up once in CheckModes. Each part takes this struct, even the two that ignore it,
// because the parts must share one signature to sit in a single list.
struct Units {
    int32_t king, castle, centre, scout, house;
};

// The mask holds one bit per player number: with defeated equal to 4, player 2 gives 4 >> 2 = 1
// and is out, while player 1 gives 2 & 1 = 0 and is not. A missing state also answers false, so
// callers test the pointer first.
bool OutModes(const ECS::Victory::State* v, uint8_t p) { return v && (v->defeated >> p & 1u); }

// Returns null on success or the first fault found, as each part here does. The start is counted
// before any step runs, then the same number of steps is played with both Kings alive and again
// after one is killed, so a defeat can be put down to the loss of the King.
const char* Regicide(const Units& u) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.regicide = 1;
    ECS::Simulation w;
    if (!StartGame(w, setup)) return "the Regicide game did not start";
    const ECS::Registry& r = w.registry;
    for (uint8_t p : {uint8_t{1}, uint8_t{2}}) {
        const ECS::Players::Player* rec = ECS::Players::Find(r, p);
        // The expected villager count comes from the player's own resource 84, so it follows the
        // civ instead of being fixed here. Without a player record it is 0.
        const int64_t villagers = rec ? ECS::Players::Resource(*rec, 84).Whole() : 0;
        if (Count(r, p, u.king) != 1) return "a Regicide player does not start with one King";
        if (Count(r, p, u.castle) != 1) return "a Regicide player does not start with a Castle";
        if (Count(r, p, u.centre) != 1) return "a Regicide player has no Town Center";
        if (Count(r, p, u.scout) != 1) return "a Regicide player has no scout";
        if (static_cast<int64_t>(VillagersOf(r, p).size()) != villagers) return "a Regicide player's villagers are not its civ's number";
    }
    Step(w, 186);
    const ECS::Victory::State* v = ECS::Victory::Read(r);
    if (!v || OutModes(v, 1) || OutModes(v, 2)) return "a Regicide player with its King was defeated";
    ECS::Mortality::Kill(w.registry, w.grid, FirstOf(r, u.king, 2));
    Step(w, 186);
    if (!OutModes(v, 2)) return "losing the King did not defeat its player";
    // Anything of player 2's still alive fails the check; dead entities not yet removed are
    // allowed.
    for (Entity e : r.View<C::Identity, C::Owner>())
        if (r.Get<C::Owner>(e).player == 2 && ECS::Combat::Alive(r, e)) return "a player who lost its King kept its things";
    // The winners mask is indexed by player number like the defeated one, so player 1 is the bit
    // of value 2.
    if (!(v->winners >> 1 & 1u)) return "the last King standing did not win";
    return nullptr;
}

// The counterpart of Regicide: the same 186 steps pass with no King on the map, so a defeat rule
// that ignored the game mode would put player 1 out here.
const char* Standard(const Units& u) {
    ECS::Simulation w;
    if (!StartGame(w, Core::DefaultSetup())) return "the standard game did not start";
    if (Count(w.registry, 1, u.king) != 0 || Count(w.registry, 1, u.castle) != 0) return "a standard game started with a King";
    Step(w, 186);
    const ECS::Victory::State* v = ECS::Victory::Read(w.registry);
    if (!v || OutModes(v, 1)) return "a standard game was lost for want of a King";
    return nullptr;
}

// No step is run between the start and the counts, so nothing has been gathered or spent and each
// of the four stocks can be compared exactly.
const char* DeathMatch(const Units& u) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.death_match = 1;
    setup.starting_resources = 4;
    ECS::Simulation w;
    if (!StartGame(w, setup)) return "the Death Match game did not start";
    for (uint8_t p : {uint8_t{1}, uint8_t{2}}) {
        const ECS::Players::Player* rec = ECS::Players::Find(w.registry, p);
        if (!rec) return "a Death Match stockpile is not 20,000";
        for (Core::ResourceType t : {Core::ResourceType::Food, Core::ResourceType::Wood, Core::ResourceType::Gold, Core::ResourceType::Stone})
            if (ECS::Players::Stock(*rec, t) != 20000) return "a Death Match stockpile is not 20,000";
        if (Count(w.registry, p, u.centre) != 1 || Count(w.registry, p, u.scout) != 1)
            return "a Death Match start is not the usual Town Center and scout";
    }
    return nullptr;
}

// Three settings are tried on one world without stepping it, so what is read is the state the
// start and the placed houses leave.
const char* Limits(const Units& u) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.reveal = Core::Reveal::Explored;
    setup.population_limit = 25;
    setup.starting_age = 2;
    ECS::Simulation w;
    if (!StartGame(w, setup)) return "the limited game did not start";
    const int W = w.grid.width, H = w.grid.height;
    // Sites are tried at 2, 5, 8 and so on along both axes, and a blocked one is passed over
    // without being counted. Both loops test the count, so the tenth house ends the whole search.
    int houses = 0;
    if (W > 4)
        for (int y = 2; y < H - 2 && houses < 10; y += 3)
            for (int x = 2; x < W - 2 && houses < 10; x += 3)
                if (ECS::Buildings::CanPlace(w.grid, u.house, x, y) &&
                    ECS::Buildings::Place(w.registry, w.grid, u.house, 1, x, y, true) != ECS::kNull)
                    ++houses;
    // The same number serves for both coordinates: a map 120 wide gives tile (117, 117), near the
    // corner opposite the origin.
    const int t = W - 3;
    if (ECS::Population::Capacity(w.registry, 1) != 25) return "the population limit did not cap the houses";
    // Both halves are needed, since a fully visible map could satisfy the explored test alone.
    if (!ECS::Vision::Explored(w.registry, 1, t, t) || ECS::Vision::Visible(w.registry, 1, t, t))
        return "an explored map was not explored, or was in sight";
    if (ECS::Techs::Age(w.registry, 1) != 2) return "the starting age was not the Castle Age";
    return nullptr;
}

const char* AllVisible(const Units&) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.reveal = Core::Reveal::All;
    ECS::Simulation w;
    if (!StartGame(w, setup)) return "the all-visible game did not start";
    Step(w, 1);
    const int t = w.grid.width - 3;
    if (!ECS::Vision::Visible(w.registry, 1, t, t)) return "an all-visible map was not in sight";
    return nullptr;
}

// Two games that differ only in the All Techs flag are compared tech by tech for player 1, so a
// difference in state comes from the flag.
const char* AllTechs(const Units&) {
    ECS::Simulation a;
    if (!StartGame(a, Core::DefaultSetup())) return "the usual game did not start";
    Core::GameSetup setup = Core::DefaultSetup();
    setup.all_techs = 1;
    ECS::Simulation b;
    if (!StartGame(b, setup)) return "the All Techs game did not start";
    const ECS::Players::Player* pa = ECS::Players::Find(a.registry, 1);
    const ECS::Players::Player* pb = ECS::Players::Find(b.registry, 1);
    const Core::Rules::Tables& rules = *b.data->rules;
    // A missing player or an index past the end of the list reads as state 0, so the loop can run
    // over the rules table whatever the length of either player's list.
    auto state = [](const ECS::Players::Player* p, size_t j) -> int {
        return p && j < p->techs.size() ? p->techs[j].state : 0;
    };
    int opened = 0, shut = 0;
    int64_t bonus = -1;
    for (size_t j = 0; j < rules.techs.size(); ++j) {
        if (!rules.techs[j].present) continue;
        // The bonus is looked for before techs tied to a civ are skipped, so it is found in either
        // case. The first match is kept, and -1 means none was found.
        if (bonus < 0 && j < rules.tech_texts.size() && rules.tech_texts[j].name == "C-Bonus, 1/2 Price Techs")
            bonus = static_cast<int64_t>(j);
        if (rules.techs[j].civ >= 0) continue;
        const int sa = state(pa, j), sb = state(pb, j);
        // State 3 is the shut one: 3 in the usual game and 0 with the flag counts as opened, the
        // reverse as shut.
        if (sa == 3 && sb != 3) ++opened;
        if (sb == 3 && sa != 3) ++shut;
    }
    if (opened == 0) return "All Techs opened nothing the civ's tree shuts";
    if (shut) return "All Techs shut something";
    // Must come before the last test, which turns the index into an unsigned one and would have
    // nothing to look at if it were still -1.
    if (bonus < 0) return "the dat has no dead bonus to check";
    if (state(pb, static_cast<size_t>(bonus)) == 2) return "All Techs gave a dead bonus every tree shuts";
    return nullptr;
}

} // namespace

bool CheckModes() {
    const char* fault = nullptr;
    Units u{};
    {
        // The inner scope ends this world once the ids are read, before the first game starts.
        ECS::Simulation probe;  // the tables alone: no map is made
        probe.TakeSetup(Core::DefaultSetup());
        u = {UnitId(probe, "KINGX"), UnitId(probe, "CSTL"), UnitId(probe, "RTWC"), UnitId(probe, "SCOUT"), UnitId(probe, "HOUS")};
    }
    for (auto part : {Regicide, Standard, DeathMatch, Limits, AllVisible, AllTechs}) {
        // Stopping here keeps the first fault from being overwritten by a later part that passes.
        if (fault) break;
        fault = part(u);
    }
    std::printf("modes=%s\n", fault ? fault : "ok");
    return fault == nullptr;
}

} // namespace Verify
