// The game-minute driver and the out-of-town answer measure of the computer-player checks.
#include "verify/motion/AIGame.h"
#include "verify/motion/ComputerFixtures.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Census.h"
#include "ai/brain/Think.h"
#include "ai/script/Strategic.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Events.h"
#include "sim/UnitComponents.h"
#include "sim/combat/Combat.h"

namespace Verify {

namespace AIGame {

namespace {

// The notices of the step just made: production's new units and blows at buildings.
void TallyStep(const ECS::Registry& r, Progress& progress) {
    const ECS::Events::Log* log = ECS::Events::Read(r);
    if (!log) return;
    for (const ECS::Events::Event& ev : log->events) {
        // Notices of earlier ticks may still be in the log; only those of its current tick count,
        // so one call after each step tallies a notice once.
        if (ev.tick != log->tick) continue;
        if (ev.kind == ECS::Events::Kind::Trained) {
            // The range test guards the nine-slot array, and the entity must still be valid before
            // its components are asked about.
            if (ev.player >= 1 && ev.player <= 8 && r.Valid(ev.entity) && !r.Has<ECS::Components::Worker>(ev.entity))
                ++progress.trained[ev.player];
        } else if (ev.kind == ECS::Events::Kind::Attacked) {
            if (ev.player == 0 || !r.Valid(ev.entity) || !r.Valid(ev.other)) continue;
            if (!r.Has<ECS::Components::Building>(ev.entity)) continue;
            const ECS::Components::Owner* striker = r.TryGet<ECS::Components::Owner>(ev.other);
            // ev.player is the side that was struck. A striker with no owner, of player 0 or of
            // that same side leaves the flag alone; once set it stays set.
            if (striker && striker->player != 0 && striker->player != ev.player) progress.buildingStruck = true;
        }
    }
}

} // namespace

void Minute(ECS::Simulation& world, int32_t minute, Progress& progress, ECS::Simulation* second) {
    for (int i = 0; i < kMinuteSteps; ++i) {
        world.Update(ECS::kStepMs);
        if (second) second->Update(ECS::kStepMs);
        // Run after every step, because a call once a minute would see the last tick's notices
        // alone.
        TallyStep(world.registry, progress);
    }
    for (uint8_t p = 1; p <= 8; ++p) {
        const AI::Census census = AI::Take(world.registry, p);
        const int32_t villagers = static_cast<int32_t>(census.villagers.size());
        if (villagers > progress.mostVillagers[p]) progress.mostVillagers[p] = villagers;
        // The -1 marks a minute not yet recorded, so the first one stands. This needs the same
        // Progress passed from minute to minute; an age reached partway through a minute is
        // recorded under that minute.
        if (census.age > 0 && progress.feudalMinute[p] < 0) progress.feudalMinute[p] = minute;
    }
}

} // namespace AIGame

namespace {

// Adds half a tile, raw 2 to the 31st: tile 7 gives 7.5.
Core::Fixed32 MidTile(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }

// Columns c, c + 1 and rows r .. r + 2 on the grid and land-passable: room for a unit and its striker.
bool RoomForBlow(const Physics::Grid& grid, int c, int r) {
    for (int y = r; y <= r + 2; ++y)
        for (int x = c; x <= c + 1; ++x)
            if (!grid.OnMap(x, y) || !grid.GetTile(x, y).landPassable) return false;
    return true;
}

const char* StrikeOutOfTown(Town& town, bool scout, int32_t& answered) {
    if (const char* why = town.Open(false, kIdleScript)) return why;
    ECS::Simulation& world = *town.world;
    ECS::Registry& r = world.registry;
    AI::Mind& mind = town.brain->mind;
    mind.strategic[AI::Lang::FindStrategic("sn-number-attack-groups")] = 0;
    AI::SetStrategic(mind, AI::Lang::FindStrategic("sn-percent-enemy-sighted-response"), 60, &town.setup);
    AI::SetStrategic(mind, AI::Lang::FindStrategic("sn-number-explore-groups"), 1, &town.setup);
    // Lets the town run about two seconds under the new numbers before the blow is prepared.
    Step(world, 124);

    // Open ground 24 tiles from the start towards the map's middle, in a widening wedge of rows.
    if (world.starts.empty()) return "no open ground out of town";
    const auto [x, y] = world.starts.front();
    // On a map 120 wide, a start at x 30 looks at 54 and one at 90 looks at 66.
    const int x0 = x < world.grid.width / 2 ? x + 24 : x - 24;
    const int y0 = y < world.grid.height / 2 ? y + 24 : y - 24;
    int spotC = 0, spotR = 0;
    bool found = false;
    // Row y0 + j tries columns x0 - j to x0 + j, from 1 tile in the first row to 15 in the last.
    // The found flag ends both loops, so the first fit is kept.
    for (int j = 0; j <= 7 && !found; ++j)
        for (int c = x0 - j; c <= x0 + j && !found; ++c)
            if (RoomForBlow(world.grid, c, y0 + j)) {
                spotC = c;
                spotR = y0 + j;
                found = true;
            }
    if (!found) return "no open ground out of town";
    const ECS::Components::Vector2D at{MidTile(spotC), MidTile(spotR)};

    ECS::Entity struck = ECS::kNull;
    if (scout) {
        const int32_t scoutUnit = UnitId(world, "SCOUT");
        // The loop runs on after a match, so with several scouts the last in view order is used.
        for (ECS::Entity e : r.View<ECS::Components::Identity, ECS::Components::Owner>())
            if (r.Get<ECS::Components::Owner>(e).player == 1 && r.Get<ECS::Components::Identity>(e).unit == scoutUnit)
                struck = e;
        if (struck != ECS::kNull) {
            if (ECS::Components::Transform* t = r.TryGet<ECS::Components::Transform>(struck)) {
                // Both places are set, else previous and position would span the whole jump from
                // the old spot.
                t->position = at;
                t->previous = at;
            }
            r.Remove<ECS::Components::Path>(struck);
        }
    } else {
        struck = ECS::ScenarioWorld::Place(r, world.grid, UnitId(world, "VMBAS"), 1, at, Core::Fixed32{}, 0);
    }
    // The striker stands in the last row RoomForBlow tested: for row 30 the struck unit is at 30.5
    // and the striker at 32.5.
    const ECS::Entity striker = ECS::ScenarioWorld::Place(r, world.grid, UnitId(world, "SPRMN"), 2,
                                                          {MidTile(spotC), MidTile(spotR + 2)}, Core::Fixed32{}, 0);
    if (struck == ECS::kNull || striker == ECS::kNull) return "no room for the blow";

    // The one point of harm is dealt outright in the striker's name, so the measure does not wait
    // for the spearman to reach its mark.
    ECS::Combat::Hurt(r, world.grid, struck, Core::Fixed32::FromInt(1), striker, 2);
    Step(world, 124);
    int32_t count = 0;
    for (ECS::Entity e : town.spearmen) {
        // A spearman may have gone during the steps, so its handle is tested before use. What
        // counts is the target held now: one that went for the striker and has since turned
        // elsewhere is left out.
        if (!r.Valid(e)) continue;
        const ECS::Components::Combat* c = r.TryGet<ECS::Components::Combat>(e);
        if (c && c->target == striker) ++count;
    }
    answered = count;
    return nullptr;
}

} // namespace

const char* Answered(bool scout, int32_t& answered) {
    Town town;  // closed on every way out: the fixture frees its world when it goes
    return StrikeOutOfTown(town, scout, answered);
}

} // namespace Verify
