/*
 * Turns graphic ids from the art tables into drawable layers and part entities. OwnArt picks a
 * body graphic, Compose spreads such a graphic into sorted layers and a shadow, and PartAt places
 * a sprite as an entity of its own. Callers put the layers on sprites themselves.
 */
#include "sim/Data.h"
#include "sim/art/ArtLayers.h"

#include "core/MediaLists.h"
#include "sim/Components.h"
#include "sim/BuildingComponents.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"

#include <algorithm>

namespace ECS::Walls {

namespace {

constexpr int32_t kLowestBodyLayer = 10;
constexpr int32_t kLastAge = 4;

} // namespace

Core::ArtTables::BuildingArt OwnArt(const ECS::Data& data, int32_t art, int32_t civilisation) {
    const Core::ArtTables& config = (*data.art);
    // Counts up from age 1 whatever the owner's age, so the earliest body wins.
    for (int32_t age = 1; age <= kLastAge; ++age) {
        const Core::ArtTables::BuildingArt found = config.GetBuildingArt(art, age, civilisation);
        if (found.body >= 0) return found;
    }
    Core::ArtTables::BuildingArt none;
    return none;
}

void Compose(const ECS::Data& data, int32_t g, std::vector<Layer>& layers, int32_t& shadowSlp) {
    if (g < 0) return;
    const Core::ArtTables& config = (*data.art);
    std::vector<Core::Media::Delta> deltas = data.media->DeltasOf(g);
    // A graphic without deltas is treated as its own single layer at offset 0.
    if (deltas.empty()) deltas.push_back(Core::Media::Delta{g, 0, 0, 0});
    for (const Core::Media::Delta& d : deltas) {
        const int32_t id = d.graphic == -1 ? g : d.graphic;
        if (id < 0 || static_cast<size_t>(id) >= config.graphic_table.size()) continue;
        const Core::ArtTables::UnitGraphic& record = config.graphic_table[static_cast<size_t>(id)];
        if (record.slp < 0 || record.angle_count <= 0) continue;
        if (record.layer < kLowestBodyLayer) {
            // The first shadow wins; a caller passing 0 or more keeps its own value.
            if (shadowSlp < 0) shadowSlp = record.slp;
            continue;
        }
        // The draw layer is not compared, so the first of two such entries sets it.
        const bool repeated = std::any_of(layers.begin(), layers.end(), [&](const Layer& l) {
            return l.slp == record.slp && l.offsetX == d.x_offset && l.offsetY == d.y_offset;
        });
        if (repeated) continue;
        const int32_t ms = config.GetFrameMs(id, 100);
        layers.push_back({record.slp, std::max(1, record.frame_count), ms > 0 ? ms : 100, record.layer, d.x_offset,
                          d.y_offset});
    }
    // Stable, so layers of equal draw order keep their delta order, and the first entry is the
    // lowest.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.drawLayer < b.drawLayer; });
}

Entity PartAt(Registry& registry, Entity building, Components::Vector2D position, const Components::Sprite& sprite) {
    const Components::Owner* owner = registry.TryGet<Components::Owner>(building);
    // Copied before the Emplace calls, which may move the Owner storage.
    const uint8_t player = owner ? owner->player : 0;
    const Entity e = registry.Create();
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    registry.Emplace<Components::Sprite>(e, sprite);
    registry.Emplace<Components::Owner>(e, Components::Owner{player});
    registry.Emplace<Components::PartOf>(e, Components::PartOf{building});
    return e;
}

} // namespace ECS::Walls
