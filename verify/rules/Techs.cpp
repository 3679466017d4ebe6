// Technology check: the Dark Age start, each civilisation's bonuses on its own rules, the tech tree's
// forbidden technologies, the age node, the Feudal Age's price and art, Loom and a cancelled research.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Placement.h"
#include "sim/buildings/Production.h"
#include "sim/match/Techs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;

// The entity's own graphic followed by its art pieces' graphics.
std::vector<int32_t> ArtOfEntity(const ECS::Registry& registry, Entity entity) {
    // Parts are found by walking the sprites that carry a PartOf, so their order is the view's and
    // not fixed by this function. The art comparison between two different town centres therefore
    // sorts both lists.
    std::vector<int32_t> out;
    if (const C::Sprite* s = registry.TryGet<C::Sprite>(entity)) out.push_back(s->art);
    for (Entity e : registry.View<C::Sprite, C::PartOf>())
        if (registry.Get<C::PartOf>(e).whole == entity) out.push_back(registry.Get<C::Sprite>(e).art);
    return out;
}

// Sums the entries marked paid for one resource, with the index kept below kMaxCosts whatever
// count says. Paid entries of 60 for resource 0 and 25 for resource 1 give 25 when asked for 1.
template <class Costs>
int CostSum(const Costs& costs, int count, int attribute) {
    int sum = 0;
    for (int i = 0; i < std::min(count, Core::Rules::kMaxCosts); ++i)
        if (costs[i].paid && costs[i].resource == attribute) sum += costs[i].amount;
    return sum;
}
// Reads the player's own unit table, where civilisation bonuses show. An unknown unit gives -1 for
// both players, so the strict comparisons in TechsVerdict fail instead of passing by accident.
int UnitCost(const ECS::Players::Player& p, int32_t unit, int attribute) {
    if (unit < 0 || static_cast<size_t>(unit) >= p.units.size()) return -1;
    const Core::Rules::UnitRules& u = p.units[static_cast<size_t>(unit)];
    return CostSum(u.costs, u.cost_count, attribute);
}
const ECS::Players::TechState* TechOf(const ECS::Players::Player& p, int32_t tech) {
    return tech >= 0 && static_cast<size_t>(tech) < p.techs.size() ? &p.techs[static_cast<size_t>(tech)] : nullptr;
}
// Takes the time as seconds and a tick as 16 ms, plus ten ticks to spare for the truncated
// division: 25 gives 25000 / 16 = 1562, then 1572. An unknown tech gives just the 10.
int32_t ResearchTicks(const ECS::Players::Player& p, int32_t tech) {
    const ECS::Players::TechState* t = TechOf(p, tech);
    return (t ? t->researchTime : 0) * 1000 / 16 + 10;
}

// Returns "ok" or the text of the first check that fails. The order matters: each stage leaves the
// same world changed for the next, from the untouched start through two buildings to the Feudal
// Age, which the Loom and Wheelbarrow checks then build on.
const char* TechsVerdict(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const int32_t tc = UnitId(world, "RTWC"), farm = UnitId(world, "FARM"), castle = UnitId(world, "CSTL"),
                  brks = UnitId(world, "BRKS"), mill = UnitId(world, "MILL"), smil = UnitId(world, "SMIL"),
                  house = UnitId(world, "HOUS"), villager = UnitId(world, "VMBAS");
    const ECS::Players::Player* P1 = ECS::Players::Find(r, 1);
    const ECS::Players::Player* P2 = ECS::Players::Find(r, 2);
    Entity T = ECS::kNull;
    for (Entity e : r.View<C::Building, C::Identity, C::Owner>())
        if (r.Get<C::Identity>(e).unit == tc && r.Get<C::Owner>(e).player == 1) {
            T = e;
            break;
        }
    if (T == ECS::kNull || !P1 || !P2) return "the default game has no Teuton and Frankish players";

    if (!ECS::Techs::Researched(r, 1, 104)) return "the Dark Age was not researched at the start";
    if (ECS::Techs::Age(r, 1) != 0) return "the game did not start in the Dark Age";

    if (!(UnitCost(*P1, farm, 1) < UnitCost(*P2, farm, 1))) return "the Teutons' cheaper farms did not apply";
    if (!(UnitCost(*P2, castle, 2) < UnitCost(*P1, castle, 2))) return "the Franks' cheaper castles did not apply";
    const Core::Rules::UnitRules* barracks = ECS::Players::UnitOf(r, 1, brks);
    if (!barracks || !barracks->enabled) return "the Barracks was not made available in the Dark Age";

    // A negative civ in the shared data ties the technology to no civilisation, so only those
    // owned by a different one are looked at. State 2 is the one that counts as received.
    for (size_t j = 0; j < P1->techs.size(); ++j) {
        const Core::Rules::TechRules* global = world.data->Tech(static_cast<int32_t>(j));
        if (global && global->civ >= 0 && global->civ != P1->civilisation && P1->techs[j].state == 2)
            return "a Teuton player received another civ's bonus";
    }

    const Core::Rules::CivRules* civ = world.data->Civ(P1->civilisation);
    const Core::Rules::Effect* tree = civ ? world.data->Effect(civ->tech_tree) : nullptr;
    // Commands of type 102 name the disabled technology in d_whole. Ids outside the player's table
    // are dropped here, so the dereference in the loop below never meets null, and an empty list
    // is a failure because that loop would otherwise prove nothing.
    std::vector<int32_t> forbidden;
    if (tree)
        for (const Core::Rules::EffectCommand& command : tree->commands)
            if (command.type == 102 && TechOf(*P1, command.d_whole)) forbidden.push_back(command.d_whole);
    if (forbidden.empty()) return "the Teuton tech tree disables nothing in the data";
    for (int32_t tech : forbidden)
        if (TechOf(*P1, tech)->state != 3) return "a technology the Teuton tech tree forbids was not disabled";

    if (ECS::Techs::Available(r, 1, 101)) return "the Feudal Age was available with no buildings";
    // Positions are fixed point with 32 fraction bits, so the shift keeps the whole tile: 50.5
    // becomes 50.
    const Vector2D tp = r.Get<C::Transform>(T).position;
    const int fx = static_cast<int>(tp.x.raw >> 32), fy = static_cast<int>(tp.y.raw >> 32);
    // Availability is asked again straight after each placing, with no step between, so a finished
    // building has to count at once. One building must not be enough; the second must complete
    // node 120 and open 101.
    ECS::Buildings::Place(r, world.grid, mill, 1, fx + 7, fy - 7, true);
    if (ECS::Techs::Available(r, 1, 101)) return "the Feudal Age was available after one building";
    ECS::Buildings::Place(r, world.grid, smil, 1, fx - 7, fy - 7, true);
    if (!ECS::Techs::Researched(r, 1, 120)) return "two Dark Age buildings did not satisfy the age node";
    if (!ECS::Techs::Available(r, 1, 101)) return "the Feudal Age was not available after two buildings";

    ECS::Players::Player* p1 = ECS::Players::Find(r, 1);
    ECS::Players::AddStock(*p1, Core::ResourceType::Food, 2000);
    ECS::Players::AddStock(*p1, Core::ResourceType::Gold, 2000);
    // Taken after the gift, so the difference below is the research price alone. Resource 0 in the
    // cost table is the Food compared here.
    const int64_t F = ECS::Players::Stock(*p1, Core::ResourceType::Food);
    const ECS::Players::TechState* feudal = TechOf(*p1, 101);
    const int price = feudal ? CostSum(feudal->costs, feudal->costCount, 0) : 0;
    const std::vector<int32_t> A0 = ArtOfEntity(r, T);
    if (ECS::Production::EnqueueTech(r, T, 101, 1) != 0) return "the town centre refused the Feudal Age";
    if (F - ECS::Players::Stock(*p1, Core::ResourceType::Food) != price) return "the Feudal Age was not charged at its price";
    if (ECS::Production::EnqueueTech(r, T, 101, 1) != 5) return "the Feudal Age could be queued twice";

    Step(world, ResearchTicks(*p1, 101));
    const std::vector<int32_t> A1 = ArtOfEntity(r, T);
    if (ECS::Techs::Age(r, 1) != 1) return "researching the Feudal Age did not advance the age";
    // The age redirects what the unit's slot looks like while the entity keeps its original unit
    // id. Both halves are checked, since code that looks buildings up by id, as this function
    // does, relies on the id staying put.
    if (ECS::Players::ArtOf(r, 1, tc) == tc) return "the age did not upgrade the town centre's slot";
    if (!r.Has<C::Identity>(T) || r.Get<C::Identity>(T).unit != tc) return "the upgrade changed the town centre's identity";
    if (A1 == A0) return "the town centre still wears its Dark Age art";

    // Adding half a tile before the shift rounds to the nearest tile, so 50.5 gives 51 here where
    // the earlier shift gave 50.
    const int tx = static_cast<int>((tp.x.raw + 0x80000000LL) >> 32), ty = static_cast<int>((tp.y.raw + 0x80000000LL) >> 32);
    bool same = false, placed = false;
    // Tries rows 6 to 29 tiles further along y, each as wide as its distance, and uses the first
    // spot that fits. The new town centre's art is copied before it is destroyed. If no spot fits,
    // same stays false and the check fails.
    for (int l = 6; l <= 29 && !placed; ++l)
        for (int m = -l; m <= l && !placed; ++m) {
            if (!ECS::Buildings::CanPlace(world.grid, tc, tx + m, ty + l)) continue;
            placed = true;
            const Entity fresh = ECS::Buildings::Place(r, world.grid, tc, 1, tx + m, ty + l, true);
            if (!r.Valid(fresh)) break;
            std::vector<int32_t> art = ArtOfEntity(r, fresh);
            ECS::Buildings::Destroy(r, world.grid, fresh, false);
            std::vector<int32_t> old = A1;
            std::sort(art.begin(), art.end());
            std::sort(old.begin(), old.end());
            same = art == old;
        }
    if (!same) return "the town centre's art after the age is not the age's own";

    if (ECS::Players::ArtOf(r, 1, house) == house) return "the age did not upgrade the house";
    if (ECS::Players::ArtOf(r, 2, tc) != tc) return "one player's age advance upgraded another's buildings";

    const Core::Rules::UnitRules* v0 = ECS::Players::UnitOf(r, 1, villager);
    // The number is copied before the research, because the rules pointer may show the new value
    // afterwards. The villagers are also listed beforehand, so the check covers units already in
    // the field and not just the table.
    const int32_t H0 = v0 ? v0->hp : 0;
    const std::vector<Entity> V = VillagersOf(r, 1);
    if (ECS::Production::EnqueueTech(r, T, 22, 1) != 0) return "the town centre refused Loom";
    Step(world, ResearchTicks(*ECS::Players::Find(r, 1), 22));
    const Core::Rules::UnitRules* v1 = ECS::Players::UnitOf(r, 1, villager);
    const int32_t H1 = v1 ? v1->hp : 0;
    if (!ECS::Techs::Researched(r, 1, 22)) return "Loom never finished";
    if (!(H0 < H1)) return "Loom did not raise the villager's hit points";
    if (V.empty()) return "no villagers to check Loom against";
    // Compares the maximum, not the current hit points, so a wounded villager still passes.
    for (Entity e : V)
        if (const C::Health* h = r.TryGet<C::Health>(e); h && h->maximum != H1)
            return "a villager in the field did not get Loom's hit points";

    p1 = ECS::Players::Find(r, 1);
    // Stock is noted before queuing, so an equal figure after Cancel means the whole Food price
    // came back.
    const int64_t F2 = ECS::Players::Stock(*p1, Core::ResourceType::Food);
    if (ECS::Production::EnqueueTech(r, T, 213, 1) != 0) return "Wheelbarrow was not available in the Feudal Age";
    if (!ECS::Production::Cancel(r, T, 0, 1)) return "queued research could not be cancelled";
    if (ECS::Players::Stock(*p1, Core::ResourceType::Food) != F2) return "cancelled research was not refunded";
    if (!ECS::Techs::Available(r, 1, 213)) return "cancelled research did not become available again";
    return "ok";
}

} // namespace

bool CheckTechs() {
    ECS::Simulation world;
    const char* verdict = "the default game has no Teuton and Frankish players";
    if (StartGame(world, Core::DefaultSetup())) verdict = TechsVerdict(world);
    std::printf("techs=%s\n", verdict);
    // Compared as a string, since comparing the two pointers would test addresses and not the
    // text.
    return std::string(verdict) == "ok";
}

} // namespace Verify
