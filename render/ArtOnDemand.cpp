#include "render/ArtOnDemand.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "sim/BuildingComponents.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/art/Animation.h"
#include "sim/world/Simulation.h"

#include <algorithm>
#include <set>

namespace Rendering::ArtOnDemand {

namespace {

namespace C = ECS::Components;
namespace Anim = ECS::Systems::AnimationSystem;

using Sheet = std::pair<int32_t, int32_t>;  // (sheet, player)

struct Queued {
    std::vector<Sheet> sheets;  // put off first, then the standing art ahead
    std::set<Sheet> known;      // everything ever queued in this game, so nothing is queued twice
};

Queued& Q() {
    static Queued q;
    return q;
}

// The last picture of each entity, by entity index.
struct Picture {
    uint32_t entity = 0;
    int32_t sheet = -1, frame = -1, player = -1;
    bool mirrored = false;
};

std::vector<Picture>& Pictures() {
    static std::vector<Picture> pictures;
    return pictures;
}

void Enqueue(int32_t art, int32_t player, bool first) {
    if (art < 0) return;
    Queued& q = Q();
    const Sheet sheet{art, player};
    if (first) {
        const auto at = std::find(q.sheets.begin(), q.sheets.end(), sheet);
        if (at != q.sheets.end()) q.sheets.erase(at);
        q.sheets.insert(q.sheets.begin(), sheet);
        q.known.insert(sheet);
        return;
    }
    if (q.known.insert(sheet).second) q.sheets.push_back(sheet);
}

// The sheet, its shadow and its outline placed in the player's colours, as the entity passes draw them.
void PlaceSheet(HAL::GraphicCache& cache, int32_t art, int32_t player) {
    if (art < 0) return;
    const uint32_t slp = uint32_t(art);
    if (!cache.GetAtlas(slp)) return;
    cache.Art(slp, player);
    cache.Outline(slp);
    const auto& shadows = Core::ConfigManager::Get().shadow_graphics;
    const auto shadow = shadows.find(art);
    if (shadow != shadows.end() && shadow->second >= 0) cache.Shadow(uint32_t(shadow->second));
}

// The entity's tile position on the frame, at zoom 1 relative to the camera.
bool InView(const C::Transform& t, const Renderer& renderer, float w, float h) {
    const float x = float(double(t.position.x.raw) / 4294967296.0), y = float(double(t.position.y.raw) / 4294967296.0);
    const float sx = (x - y) * 48 - renderer.camera_x, sy = (x + y) * 24 - renderer.camera_y;
    // A margin for the tallest art and for the heights of the ground.
    return sx >= -384 && sx <= w + 384 && sy >= -192 && sy <= h + 768;
}

// The standing sheets of the units the local player's finished buildings train.
void Trainable(ECS::Simulation& world, std::vector<int32_t>& arts) {
    const ECS::Registry& reg = world.registry;
    const ECS::Data& data = ECS::Data::Of(reg);
    const uint8_t local = Core::g_local;
    std::set<int32_t> trainers;
    reg.View<const C::Building, const C::Identity, const C::Owner>().Each(
        [&](ECS::Entity, const C::Building& b, const C::Identity& id, const C::Owner& o) {
            if (b.complete && o.player == local) trainers.insert(id.unit);
        });
    if (trainers.empty() || !data.rules) return;
    for (size_t id = 0; id < data.rules->units.size(); ++id) {
        const Core::Rules::UnitRules* u = ECS::Players::UnitOf(reg, local, int32_t(id));
        if (!u || !u->enabled || !trainers.count(u->train_loc)) continue;
        const std::string name = data.art->GetUnitDatName(ECS::Players::ArtOf(reg, local, int32_t(id)));
        if (name.empty()) continue;
        C::Animation set;
        Anim::LoadSet(data, set, name);
        arts.push_back(set.arts[Anim::kIdle]);
    }
}

// The pixels the sheets not placed yet take on each pool's pages, each place counted once, and as much
// again for what the packing of wide sheets leaves between them.
struct Need {
    int64_t art = 0, shadow = 0, outline = 0;
};

Need Needed(HAL::GraphicCache& cache, const std::vector<Sheet>& now, const std::vector<Sheet>& later) {
    Need need;
    std::set<std::pair<int32_t, int32_t>> arts;
    std::set<int32_t> outlines, shadows;
    const auto& shadow_of = Core::ConfigManager::Get().shadow_graphics;
    for (const std::vector<Sheet>* list : {&now, &later})
        for (const auto& [art, player] : *list) {
            if (art < 0) continue;
            const HAL::GraphicAtlas* atlas = cache.GetAtlas(uint32_t(art));
            if (!atlas) continue;
            const int32_t colour = atlas->has_player_pixels ? cache.ColourSlot(player) : -2;
            if (!cache.Placed(uint32_t(art), player) && arts.emplace(art, colour).second) need.art += cache.PlaceArea(uint32_t(art));
            if (!cache.outline_places.count(uint32_t(art)) && outlines.insert(art).second)
                need.outline += cache.PlaceArea(uint32_t(art));
            const auto shadow = shadow_of.find(art);
            if (shadow != shadow_of.end() && shadow->second >= 0 && !cache.shadow_places.count(uint32_t(shadow->second)) &&
                shadows.insert(shadow->second).second)
                need.shadow += cache.PlaceArea(uint32_t(shadow->second));
        }
    for (int64_t* pixels : {&need.art, &need.shadow, &need.outline}) *pixels *= 2;
    return need;
}

} // namespace

StandIn For(const ECS::Registry& registry, ECS::Entity e, int32_t art, int32_t player) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (art < 0) {
        // A unit not through its first animation step yet (a game's first frame): the kind it asks for.
        const C::Animation* set = registry.TryGet<C::Animation>(e);
        if (!set) return {};
        for (const uint8_t kind : {set->requested, Anim::kIdle})
            if (kind < Anim::kKinds && set->arts[kind] >= 0 && set->frames[kind] > 0 && cache.GetAtlas(uint32_t(set->arts[kind])))
                return StandIn{kind, set->arts[kind]};
        return {};
    }
    if (cache.Placed(uint32_t(art), player) || cache.PlaceDue()) return {};
    const C::Animation* set = registry.TryGet<C::Animation>(e);
    static constexpr uint8_t kOrder[] = {Anim::kIdle, Anim::kWalking, Anim::kWork, Anim::kCarry, Anim::kAttack, Anim::kDying};
    for (const uint8_t kind : kOrder) {
        if (!set) break;
        const int32_t other = set->arts[kind];
        if (other < 0 || other == art || set->frames[kind] <= 0 || !cache.GetAtlas(uint32_t(other))) continue;
        if (!cache.Placed(uint32_t(other), player)) continue;
        Enqueue(art, player, true);
        ++cache.place_now.waiting;
        return StandIn{kind, other};
    }
    const std::vector<Picture>& pictures = Pictures();
    const size_t index = ECS::IndexOf(e);
    if (index < pictures.size()) {
        const Picture& last = pictures[index];
        if (last.entity == ECS::RawOf(e) && last.player == player && last.sheet >= 0 && last.sheet != art &&
            cache.Placed(uint32_t(last.sheet), player)) {
            Enqueue(art, player, true);
            ++cache.place_now.waiting;
            return StandIn{-1, last.sheet, last.frame, last.mirrored};
        }
    }
    return {};
}

void Drawn(ECS::Entity e, int32_t sheet, int32_t frame, bool mirrored, int32_t player) {
    std::vector<Picture>& pictures = Pictures();
    const size_t index = ECS::IndexOf(e);
    if (index >= pictures.size()) pictures.resize(std::max<size_t>(index + 1, pictures.size() * 2));
    pictures[index] = Picture{ECS::RawOf(e), sheet, frame, player, mirrored};
}

void WarmUp(ECS::Simulation& world, const Renderer& renderer, int32_t width, int32_t height) {
    Reset();
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const ECS::Registry& reg = world.registry;
    const float zoom = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    const float w = float(width) / zoom, h = float(height) / zoom;
    std::vector<Sheet> now, later;
    // What the first view shows, with the standing art of the units in it.
    reg.View<const C::Transform, const C::Sprite>().Each([&](ECS::Entity e, const C::Transform& t, const C::Sprite& s) {
        const int32_t player = ColourOf(reg, e);
        const C::Animation* set = reg.TryGet<C::Animation>(e);
        if (!InView(t, renderer, w, h)) {
            if (set) later.emplace_back(set->arts[Anim::kIdle], player);
            return;
        }
        now.emplace_back(s.art, player);
        if (set) {
            now.emplace_back(set->arts[Anim::kIdle], player);
            if (set->requested < Anim::kKinds) now.emplace_back(set->arts[set->requested], player);
        }
        if (const C::SpritePieces* pieces = reg.TryGet<C::SpritePieces>(e))
            for (int32_t i = 0; i < std::min(pieces->count, int32_t(pieces->pieces.size())); ++i)
                now.emplace_back(pieces->pieces[size_t(i)].art, player);
    });
    // The units the local player can make next.
    std::vector<int32_t> trainable;
    Trainable(world, trainable);
    for (const int32_t art : trainable) now.emplace_back(art, Core::g_local);
    // Pages made once at the size what is placed now and in the first seconds takes, rather than grown
    // in play by a copy as large as both.
    const Need need = Needed(cache, now, later);
    cache.ReservePage(HAL::GraphicCache::Pool::Art, need.art);
    cache.ReservePage(HAL::GraphicCache::Pool::Shadow, need.shadow);
    cache.ReservePage(HAL::GraphicCache::Pool::Outline, need.outline);
    for (const Sheet& sheet : now) PlaceSheet(cache, sheet.first, sheet.second);
    // Placed before the first frame, so nothing names the pages a growth replaced.
    cache.DestroyRetired();
    for (const Sheet& s : later) Enqueue(s.first, s.second, false);
    cache.NewPlaceFrame();
    cache.place_worst = cache.place_total = {};
}

void WarmAll(ECS::Simulation& world) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const ECS::Registry& reg = world.registry;
    if (const auto* sprites = reg.FindStorage<C::Sprite>())
        sprites->Each([&](ECS::Entity e, const C::Sprite& s) { PlaceSheet(cache, s.art, ColourOf(reg, e)); });
    if (const auto* sets = reg.FindStorage<C::Animation>())
        sets->Each([&](ECS::Entity e, const C::Animation& a) {
            for (const int32_t art : a.arts) PlaceSheet(cache, art, ColourOf(reg, e));
        });
    cache.DestroyRetired();
}

void Work() {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    std::vector<Sheet>& sheets = Q().sheets;
    size_t done = 0;
    const bool none_yet = cache.place_now.placed == 0;
    while (done < sheets.size() && (cache.PlaceDue() || (done == 0 && none_yet))) {
        PlaceSheet(cache, sheets[done].first, sheets[done].second);
        ++done;
    }
    sheets.erase(sheets.begin(), sheets.begin() + std::ptrdiff_t(done));
}

const std::vector<std::pair<int32_t, int32_t>>& Queue() { return Q().sheets; }

void Reset() {
    Q() = Queued{};
    Pictures().clear();
}

} // namespace Rendering::ArtOnDemand
