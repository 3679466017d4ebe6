/*
 * Finds the technologies that give spies' sight, sets their prices from enemy villager counts, and
 * sells treason in regicide games. Derive stores the list in the Data, Update reads it from there
 * or scans the rules when it has not been stored, and Setup scans for itself. Prices are written
 * into the player's own technology states, which the research bookkeeping later reads as the
 * amounts spent. Treason first asks CanTreason, then checks the castle, and only then takes the
 * gold and turns the result of TreasonMarks into flares. Derive has to run again when the rules
 * change, since Update trusts the stored list.
 */
#include "sim/match/Spies.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Standing.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Garrisons.h"
#include "sim/units/Mortality.h"

#include <algorithm>
#include <climits>

namespace ECS::Spies {

namespace {

// The rules can be loaded again (the checks and tests do), so the list is read from the tables at hand
// rather than kept from the first call; it is the same list while the rules stay.
std::vector<int32_t> SpiesTechs(const ECS::Data& data) {
    std::vector<int32_t> list;
    const size_t count = (*data.rules).techs.size();
    for (size_t t = 0; t < count; ++t)
        if (Techs::Spies(data, static_cast<int32_t>(t))) list.push_back(static_cast<int32_t>(t));
    return list;
}

// Answers -1 for a null name; callers test for a negative id before comparing, so an unresolved
// name never matches an entity.
int32_t UnitNamed(const ECS::Data& data, const char* name) {
    return name ? (*data.art).GetUnitIdByName(name) : -1;
}

const char* KingName(const Registry& registry) {
    const Core::GameSetup* setup = Standing::SetupOf(registry);
    return setup ? setup->king_unit : Core::GameSetup{}.king_unit;
}

} // namespace

void Derive(Data& data) {
    data.spiesTechs = SpiesTechs(data);
    // The flag is separate from the list because an empty list is a valid result: rules without
    // such a technology must not make Update scan again in every step.
    data.spiesKnown = true;
}

void Setup(Registry& registry, const Core::GameSetup& setup) {
    if (!setup.regicide && !setup.death_match) return;
    const std::vector<int32_t> list = SpiesTechs(ECS::Data::Of(registry));
    for (uint8_t p = 1; p <= 8; ++p) {
        Players::Player* player = Players::Find(registry, p);
        if (!player) continue;
        // State 3 keeps a technology out of reach of Techs::Complete, the cascade and the age
        // steps. The player records and their technology states must exist before this runs,
        // because a missing one is passed over.
        for (int32_t t : list)
            if (static_cast<size_t>(t) < player->techs.size()) player->techs[t].state = 3;
    }
}

void Update(Registry& registry) {
    const ECS::Data& data = ECS::Data::Of(registry);
    std::vector<int32_t> found;
    // This vector is declared at function level because list may refer to it until the end.
    if (!data.spiesKnown) found = SpiesTechs(data);
    const std::vector<int32_t>& list = data.spiesKnown ? data.spiesTechs : found;
    if (list.empty()) return;
    for (uint8_t p = 1; p <= 8; ++p) {
        Players::Player* player = Players::Find(registry, p);
        if (!player) continue;
        __int128 villagers = 0;
        for (uint8_t q = 1; q <= 8; ++q) {
            const Players::Player* other = Players::Find(registry, q);
            // Alliance must be mutual here, while TreasonMarks looks only at the buyer's own
            // stance. If player 1 is allied with 2, and 3 and 4 have 25 and 30 villagers, player
            // 1's count is 55.
            if (q == p || !other || Standing::Defeated(registry, q) || Diplomacy::Allied(registry, p, q)) continue;
            villagers += Players::Resource(*other, Players::Slots::kVillagers).Whole();
        }
        // The lower bound keeps the price at one times the base amount when no enemy villager is
        // left, instead of making it free.
        const int64_t n = static_cast<int64_t>(std::clamp<__int128>(villagers, kFewestVillagers, kMostVillagers));
        Core::Fixed32 f = Players::Resource(*player, Players::Slots::kResearchCostModifier);
        if (f.raw <= 0) f = Core::Fixed32::FromInt(1);

        for (int32_t t : list) {
            const Core::Rules::TechRules* rules = ECS::Data::Of(registry).Tech(t);
            if (!rules || static_cast<size_t>(t) >= player->techs.size()) continue;
            Players::TechState& price = player->techs[t];
            // The count is copied as the rules give it, while the loop below fills at most
            // kMaxCosts entries, so readers of costCount must apply the same limit, as Techs does.
            price.costCount = rules->cost_count;
            for (int i = 0; i < std::min(rules->cost_count, Core::Rules::kMaxCosts); ++i) {
                const Core::Rules::Cost& base = rules->costs[i];
                // The fraction is dropped once, after both products: base 200 with 55 villagers
                // and a modifier of 0.5 gives 5500.
                const int64_t whole = ((Core::Fixed32::FromInt(base.amount) * Core::Fixed32::FromInt(n)) * f).Whole();
                price.costs[i].resource = base.resource;
                price.costs[i].paid = base.paid;
                // The limit has to come before the narrowing: base 400 with 100 villagers is
                // 40000, which is stored as 32767 and would otherwise wrap to -25536.
                price.costs[i].amount = static_cast<int16_t>(std::clamp<int64_t>(whole, INT16_MIN, kMostPrice));
            }
        }
    }
}

bool CanTreason(const Registry& registry, uint8_t player) {
    const Core::GameSetup* setup = Standing::SetupOf(registry);
    // Treason uses the setup and the player's record without testing them again, so a true answer
    // must continue to imply that both exist.
    if (!setup || !setup->regicide) return false;
    const Players::Player* p = Players::Find(registry, player);
    if (!p || Standing::Defeated(registry, player)) return false;
    return Players::Resource(*p, Players::Slots::kGold) >= Core::Fixed32::FromInt(kTreasonGold);
}

Marks TreasonMarks(const Registry& registry, uint8_t player) {
    Marks marks;
    // Bit p stands for player p: buyer 2 with ally 5 gives 4 + 32 = 36. A number above 8 gets no
    // bit of its own.
    marks.viewers = static_cast<uint16_t>(player <= 8 ? 1u << player : 0u);
    for (uint8_t i = 1; i <= 8; ++i) {
        if (i == player || !Players::Find(registry, i) || Standing::Defeated(registry, i)) continue;
        if (Diplomacy::StanceOf(registry, player, i) == 0) marks.viewers = static_cast<uint16_t>(marks.viewers | (1u << i));
    }

    // The viewers are complete by now, so an unknown king unit still returns them, with no
    // positions.
    const int32_t king = UnitNamed(ECS::Data::Of(registry), KingName(registry));
    if (king < 0) return marks;
    std::vector<Entity> kings;
    registry.View<Components::Identity, Components::Owner>().Each(
        [&](Entity e, const Components::Identity& id, const Components::Owner& owner) {
            if (id.unit != king || owner.player == player) return;
            if (Diplomacy::StanceOf(registry, player, owner.player) == 0) return;
            if (registry.Has<Components::Dying>(e) || registry.Has<Components::Corpse>(e)) return;
            kings.push_back(e);
        });
    // Sorting by raw id makes the order of the marks, and so of the flares added from them,
    // independent of the order in which the view visits entities.
    std::sort(kings.begin(), kings.end(), [](Entity a, Entity b) { return RawOf(a) < RawOf(b); });
    for (Entity k : kings) {
        Entity place = k;
        // A king inside a holder is marked where the holder stands, so it is the holder that must
        // be valid and have a Transform.
        if (const Components::Garrisoned* inside = registry.TryGet<Components::Garrisoned>(k)) place = inside->holder;
        if (!registry.Valid(place)) continue;
        const Components::Transform* at = registry.TryGet<Components::Transform>(place);
        if (!at) continue;
        marks.positions.push_back(at->position);
    }
    return marks;
}

bool Treason(Registry& registry, Entity castle, uint8_t player) {
    if (!registry.Valid(castle) || !CanTreason(registry, player)) return false;
    const Components::Owner* owner = registry.TryGet<Components::Owner>(castle);
    const Components::Identity* id = registry.TryGet<Components::Identity>(castle);
    const Components::Building* building = registry.TryGet<Components::Building>(castle);
    const int32_t castleUnit = UnitNamed(ECS::Data::Of(registry), Standing::SetupOf(registry)->castle_unit);
    // Every refusal has to be decided by this point, because the gold is taken next and each later
    // return answers true.
    if (!owner || owner->player != player || !id || castleUnit < 0 || id->unit != castleUnit || !building ||
        building->complete != 1)
        return false;

    Players::AddResource(*Players::Find(registry, player), Players::Slots::kGold, -Core::Fixed32::FromInt(kTreasonGold));
    Events::Event e;
    e.kind = Events::Kind::Treason;
    e.player = player;
    Events::Emit(registry, e);

    const Marks marks = TreasonMarks(registry, player);
    if (marks.positions.empty() || !Flares::Read(registry)) return true;
    const int32_t flare = UnitNamed(ECS::Data::Of(registry), "FLARE4");
    const Core::Rules::UnitRules* rules = ECS::Data::Of(registry).Unit(flare);
    // Without rules for the flare unit the radius is 0 and the marks are still added.
    const int32_t radius = rules ? static_cast<int32_t>(std::clamp<int64_t>(rules->los.Whole(), 0, INT32_MAX)) : 0;
    for (const Components::Vector2D& at : marks.positions) {
        Flares::Flare mark;
        mark.player = player;
        mark.players = marks.viewers;
        mark.position = at;
        mark.lifetime = Flares::Lifetime(ECS::Data::Of(registry), flare);
        mark.radius = radius;
        Flares::Add(registry, mark);
    }
    return true;
}

} // namespace ECS::Spies
