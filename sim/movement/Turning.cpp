#include "sim/movement/Turning.h"

#include "core/FixedMath.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/ArtComponents.h"
#include "sim/UnitComponents.h"
#include "sim/movement/Navigation.h"

#include <algorithm>

namespace ECS::Turning {

namespace {

// Whether a heading `rest` headings off lies within half a drawn angle of `step` headings.
bool Faces(int step, int rest) {
    rest &= 255;
    return step >= 2 * std::min(rest, 256 - rest);
}

} // namespace

bool Toward(Registry& registry, Entity entity, Vector2D point, int ms) {
    (void)ms;  // the wait counts down by a whole step per call
    Components::Sprite* sprite = registry.TryGet<Components::Sprite>(entity);
    const Components::Transform* transform = registry.TryGet<Components::Transform>(entity);
    if (!sprite || !transform) return true;
    const Core::Fixed32 vx = point.x - transform->position.x;
    const Core::Fixed32 vy = point.y - transform->position.y;
    if (vx.raw == 0 && vy.raw == 0) return true;
    const int h = Core::FixedMath::WorldVectorToHeading(vx, vy);

    const Components::Identity* identity = registry.TryGet<Components::Identity>(entity);
    const Core::Rules::UnitRules* rules =
        identity ? Players::UnitOf(registry, Players::RulesPlayer(registry, entity), identity->unit) : nullptr;
    if (!rules || rules->rotation.raw <= 0) {
        sprite->facing = static_cast<uint8_t>(h);
        return true;
    }

    const int step = 256 / std::max(sprite->angleCount, 8);
    if (sprite->turnDelay > 0) sprite->turnDelay = std::max(sprite->turnDelay - 16, 0);
    const int diff = (h - sprite->facing) & 255;
    int turn;
    if (diff <= 128) {
        if (step >= 2 * diff) return true;
        if (sprite->turnDelay > 0) return false;
        turn = step;
    } else {
        if (step >= 2 * (256 - diff)) return true;
        if (sprite->turnDelay > 0) return false;
        turn = -step;
    }
    sprite->facing = static_cast<uint8_t>((sprite->facing + turn) & 255);
    // rotation x 1000 in raw, whole part: milliseconds to wait before the next turning step.
    const __int128 wait = (static_cast<__int128>(rules->rotation.raw) * 1000) >> 32;
    sprite->turnDelay = static_cast<int32_t>(std::min<__int128>(wait, INT32_MAX));
    return Faces(step, h - sprite->facing);
}

} // namespace ECS::Turning
