#include "sim/world/Step.h"

#include "core/CommandQueue.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/buildings/Buildings.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"
#include "sim/match/Execute.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace ECS::Step {

namespace {

// Timers come from saved games too: count down without wrapping past the bottom of i32.
int32_t CountDown(int32_t left, int ms) {
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, static_cast<int64_t>(left) - ms));
}

// The frame of remains that play once over their total time and rest on the last frame.
int32_t DecayFrame(int32_t total, int32_t left, int32_t frameCount) {
    const int64_t elapsed = std::clamp<int64_t>(static_cast<int64_t>(total) - left, 0, total);
    const int64_t frame = std::min<int64_t>(elapsed * frameCount / total, static_cast<int64_t>(frameCount) - 1);
    // A sprite without frames shows its first, never a frame before it.
    return static_cast<int32_t>(std::max<int64_t>(frame, 0));
}

} // namespace

void Orders(Registry& registry, Physics::Grid& grid, Core::CommandQueue& inbox) {
    const std::vector<Core::Command> taken = inbox.PopAllCommands();
    // The walks' searches run on the pool while the commands are carried out, each when its own are done;
    // whatever happens, none is left running when the stage ends.
    struct Forget {
        Registry& registry;
        ~Forget() { Navigation::ForgetAhead(registry); }
    } forget{registry};
    // Walks put off by an earlier step's spent search go first: they were ordered first.
    ECS::Orders::WalkOnWaiting(registry, grid);
    ECS::Orders::StartAhead(registry, grid, taken);
    for (const Core::Command& command : taken) {
        ECS::Orders::AwaitAhead(registry, grid, command);
        ECS::Orders::Execute(registry, grid, command);
    }
}

void PreviousPositions(Registry& registry) {
    if (Storage<Components::Transform>* s = registry.FindStorage<Components::Transform>())
        for (Components::Transform& t : s->ValuesInPlace()) {
            // A coordinate at a time: the sanitizers turn a whole point's copy into a checked memcpy
            // call, a tenth of a played game's step there.
            t.previous.x = t.position.x;
            t.previous.y = t.position.y;
        }
}

void Mortality(Registry& registry, int ms) {
    std::vector<Entity> dead;
    if (Storage<Components::Dying>* dying = registry.FindStorage<Components::Dying>()) {
        dying->Each([&](Entity e, Components::Dying& d) {
            d.msLeft = CountDown(d.msLeft, ms);
            if (d.msLeft <= 0) dead.push_back(e);
        });
    }
    for (Entity e : dead) {
        ECS::Mortality::LayDown(registry, e);
        registry.Destroy(e);
    }

    std::vector<Entity> spent;
    if (Storage<Components::Corpse>* corpses = registry.FindStorage<Components::Corpse>()) {
        corpses->Each([&](Entity e, Components::Corpse& c) {
            if (Components::Resource* food = registry.TryGet<Components::Resource>(e)) {
                // In 128 bits: a hostile decay rate must not wrap the step's loss or the carry.
                const __int128 carry = static_cast<__int128>(c.decayCarry.raw) + static_cast<__int128>(c.decay.raw) * ms / 1000;
                const __int128 whole = carry >> 32;
                if (whole > 0) {
                    food->amount = static_cast<int32_t>(std::max<__int128>(INT32_MIN, food->amount - whole));
                    c.decayCarry = Core::Fixed32::FromRaw(static_cast<int64_t>(carry & 0xFFFFFFFF));
                } else {
                    c.decayCarry = Core::Fixed32::FromRaw(static_cast<int64_t>(std::max<__int128>(carry, INT64_MIN)));
                }
                if (food->amount <= 0) spent.push_back(e);
                return;
            }
            c.msLeft = CountDown(c.msLeft, ms);
            if (c.msLeft <= 0) spent.push_back(e);
            if (c.msTotal > 0) {
                if (Components::Sprite* sprite = registry.TryGet<Components::Sprite>(e))
                    sprite->frame = DecayFrame(c.msTotal, c.msLeft, sprite->frameCount);
            }
        });
    }
    for (Entity e : spent) {
        ECS::Mortality::Spent(registry, e);
        if (Storage<Components::Worker>* workers = registry.FindStorage<Components::Worker>()) {
            workers->Each([e](Entity, Components::Worker& w) {
                if (w.target == e) w.target = kNull;
            });
        }
        registry.Destroy(e);
    }
}

Core::TerrainType FarmStage(Core::Fixed32 progress) {
    if (progress.raw < 0x55555555) return Core::TerrainType::FarmBuild1;
    if (progress.raw < 0xAAAAAAAA) return Core::TerrainType::FarmBuild2;
    return Core::TerrainType::FarmBuild3;
}

std::vector<Entity> CompletionDue(Registry& registry, Physics::Grid& grid) {
    constexpr int32_t kFarmClass = 49;
    std::vector<Entity> due;
    registry.View<Components::Building, Components::Identity, Components::Transform>().Each(
        [&](Entity e, Components::Building& b, Components::Identity& id, Components::Transform& t) {
            if (b.complete) return;
            if (b.progress >= Core::Fixed32::FromInt(1)) {
                due.push_back(e);
                return;
            }
            const Components::Owner* owner = registry.TryGet<Components::Owner>(e);
            const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner ? owner->player : 0, id.unit);
            Core::TerrainType foundation{};
            if (!rules || rules->unit_class != kFarmClass || !Buildings::FoundationGround(ECS::Data::Of(registry), *rules, foundation)) return;
            Buildings::LayGround(registry, grid, id.unit, Components::TileOf(t.position.x),
                                 Components::TileOf(t.position.y), FarmStage(b.progress));
        });
    return due;
}

void Completion(Registry& registry, Physics::Grid& grid) {
    for (Entity e : CompletionDue(registry, grid)) Buildings::Complete(registry, grid, e);
}

} // namespace ECS::Step
