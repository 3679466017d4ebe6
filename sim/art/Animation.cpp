/*
 * Chooses which animation each entity shows and moves its sprite's frames on with time. Update
 * reloads the art of workers whose job changed, chooses and applies an animation kind, sets
 * building frames from construction progress, copies them to parts that follow a parent, and last
 * runs the clock over the sprites. The order matters: the restart flag VillagerArt raises is
 * consumed by ChooseAll in the same step, and parts copy the frame their parent has just been
 * given. Applying an animation also rebuilds the pieces drawn with its graphic.
 */
#include "sim/art/Animation.h"
#include "sim/Villagers.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/MediaLists.h"
#include "sim/BuildingComponents.h"
#include "sim/CombatComponents.h"
#include "sim/Trees.h"
#include "sim/UnitComponents.h"
#include "sim/Components.h"

#include <algorithm>

namespace ECS::Systems::AnimationSystem {

namespace {

using Components::Animation;
using Components::Sprite;

bool Usable(const Animation& a, uint8_t kind) { return a.arts[kind] >= 0 && a.frames[kind] > 0; }

bool Carries(const Components::Worker& w) {
    return std::any_of(w.carried.begin(), w.carried.end(), [](int32_t amount) { return amount > 0; });
}

void VillagerArt(Registry& registry) {
    registry.View<Animation, Components::Worker>().Each([&](Entity, Animation& a, Components::Worker& w) {
        // A worker whose animation records no job keeps the art set it has.
        if (a.villagerJob == Components::VillagerJob::None) return;
        const Components::VillagerJob job = Villagers::JobOf(w.state, w.kind, w.job);
        if (job == a.villagerJob) return;
        a.villagerJob = job;
        LoadSet(ECS::Data::Of(registry), a, Villagers::DatName(job, a.female != 0));
        // The chosen kind may be the same as before, for instance idle, and without this flag
        // ChooseAll would skip the entity and leave the old job's art on the sprite.
        a.restart = 1;
    });
}

// The storages Choose reads, found once for ChooseAll, whose walk makes and drops only SpritePieces; a
// storage missing then is asked of the registry.
struct ChoiceLook {
    const Storage<Components::Dying>* dying = nullptr;
    const Storage<Components::Combat>* combat = nullptr;
    const Storage<Components::Monk>* monks = nullptr;
    const Storage<Components::Path>* paths = nullptr;
    const Storage<Components::Worker>* workers = nullptr;

    explicit ChoiceLook(const Registry& registry)
        : dying(registry.FindStorage<Components::Dying>()), combat(registry.FindStorage<Components::Combat>()),
          monks(registry.FindStorage<Components::Monk>()), paths(registry.FindStorage<Components::Path>()),
          workers(registry.FindStorage<Components::Worker>()) {}
};

// The animation's own art is tested first: a component is read only where its answer can count.
uint8_t Choose(const Registry& registry, const ChoiceLook& look, Entity e, const Animation& a) {
    // The tests run in order of priority: death hides everything else, and a swing or a busy monk
    // comes before walking.
    if (Usable(a, kDying) && TryGetThrough(registry, look.dying, e)) return kDying;
    const bool attack = Usable(a, kAttack);
    if (attack) {
        if (const Components::Combat* c = TryGetThrough(registry, look.combat, e); c && c->swingMs > 0) return kAttack;
        if (const Components::Monk* m = TryGetThrough(registry, look.monks, e); m && m->busy) return kAttack;
    }
    bool walking = false;
    if (Usable(a, kWalking)) {
        const Components::Path* path = TryGetThrough(registry, look.paths, e);
        // A path whose next index has reached the end of its waypoints no longer counts as
        // walking, even while the component remains.
        walking = path && path->next < path->waypoints.size();
    }
    uint8_t k = walking ? kWalking : kIdle;
    if (const Components::Worker* w = TryGetThrough(registry, look.workers, e)) {
        if (walking && Usable(a, kCarry) && Carries(*w)) k = kCarry;
        // Gathering from a standing tree plays the attack art, overriding walking and carrying.
        // Once the tree is felled Standing turns false, and a worker in place changes to its work
        // art.
        if (w->state == 2 && Felling::Standing(registry, w->target) && attack) k = kAttack;
        else if (w->working && Usable(a, kWork)) k = kWork;
    }
    return k;
}

void Apply(Registry& registry, Entity e, Animation& a, Sprite& sprite, uint8_t s) {
    a.restart = 0;
    a.requested = s;
    a.shown = s;
    sprite.art = a.arts[s];
    sprite.oriented = 1;
    sprite.frameCount = a.frames[s];
    sprite.angleCount = a.angles[s];
    // When idle shares the walking art, playing it would make the unit walk on the spot, so the
    // sprite is held on frame 0.
    sprite.stopped = (s == kIdle && a.arts[kWalking] == a.arts[s]) ? 1 : 0;
    sprite.frame = 0;
    sprite.frameMs = a.frameMs[s];
    sprite.elapsedMs = 0;
    const Core::ArtTables& config = (*ECS::Data::Of(registry).art);
    if (auto found = config.animation_replays.find(a.graphics[s]); found != config.animation_replays.end()) {
        const int32_t replayMs = found->second.replay_ms;
        const int32_t sequence = found->second.sequence;
        sprite.replayMs = replayMs;
        // Two bits of sequence are used: value 8 plays the animation once, value 4 delays its
        // start. A sequence of 12 does both.
        sprite.once = (sequence >> 3) & 1;
        // Staggered by entity so that a group of identical units does not replay in unison.
        const uint32_t spread = RawOf(e) * 0x9E3779B1u;
        // With a spread of 12345 and a replayMs of 5000 the first wait is 2345 ms. The test for a
        // positive replayMs also guards the remainder against a zero divisor.
        sprite.waitMs = ((sequence & 4) && replayMs > 0) ? static_cast<int32_t>(spread % static_cast<uint32_t>(replayMs)) : 0;
    } else {
        sprite.replayMs = 0;
        sprite.once = 0;
        sprite.waitMs = 0;
    }
    sprite.shadowKnown = 0;
    // Sprite storages do not move here: ResolvePieces touches only SpritePieces.
    ResolvePieces(registry, e, a.graphics[s]);
}

void ChooseAll(Registry& registry) {
    const ChoiceLook look(registry);
    registry.View<Animation, Sprite>().Each([&](Entity e, Animation& a, Sprite& sprite) {
        const uint8_t k = Choose(registry, look, e, a);
        // Compares with the kind last requested, not the one shown, so a kind without usable art
        // is turned down once instead of on each step.
        if (!a.restart && k == a.requested) return;
        if (Usable(a, k)) {
            Apply(registry, e, a, sprite, k);
        } else {
            // The sprite goes on with its previous art, and shown still names that art.
            a.requested = k;
            a.restart = 0;
        }
    });
}

void ConstructionFrames(Registry& registry) {
    registry.View<Sprite, Components::Building>().Each([](Entity, Sprite& sprite, Components::Building& b) {
        const int32_t n = sprite.progressFrames;
        if (n <= 0) return;
        const int64_t reached = (Core::Fixed32::FromInt(n) * b.progress).Whole();
        // With 4 frames, a progress of 0.5 gives frame 2; a progress of 1 gives 4, which the clamp
        // holds at the last index, 3.
        sprite.fixedFrame = sprite.firstProgressFrame + static_cast<int32_t>(std::clamp<int64_t>(reached, 0, n - 1));
    });
}

void FollowParents(Registry& registry) {
    Storage<Sprite>& sprites = registry.Storage<Sprite>();
    registry.View<Sprite, Components::PartOf>().Each([&](Entity, Sprite& sprite, Components::PartOf& part) {
        if (!sprite.followsParent) return;
        // A part whose parent has no Sprite keeps the last frame it copied.
        if (const Sprite* parent = sprites.TryGet(part.whole)) sprite.fixedFrame = parent->fixedFrame;
    });
}

void Clock(Sprite& s, int dt) {
    // Progress and parent-driven sprites take their frame from fixedFrame instead. A frameMs of 0
    // must leave here, before the divisions below.
    if (s.progressFrames > 0 || s.followsParent || s.stopped || s.frameCount <= 1 || s.frameMs <= 0) return;
    int64_t t;
    if (s.waitMs > 0) {
        s.waitMs -= dt;
        if (s.waitMs > 0) return;
        s.waitMs = 0;
        t = dt;  // the whole step counts towards the frames, not only what is left after the wait
    } else {
        t = static_cast<int64_t>(s.elapsedMs) + dt;
    }
    if (t < s.frameMs) {
        s.elapsedMs = static_cast<int32_t>(t);
        return;
    }
    // The remainder carries over so that no time is lost: with frameMs 80, 30 ms elapsed and a
    // step of 200, t is 230, which advances two frames and keeps 70 ms.
    s.elapsedMs = static_cast<int32_t>(t % s.frameMs);
    const int64_t f = static_cast<int64_t>(s.frame) + t / s.frameMs;
    if (f < s.frameCount) {
        s.frame = static_cast<int32_t>(f);
    } else if (s.once) {
        // Tested before replayMs, so a sprite with both set stops for good on its last frame. Only
        // a new Apply starts it again.
        s.frame = s.frameCount - 1;
        s.stopped = 1;
    } else if (s.replayMs > 0) {
        s.frame = 0;  // frames skipped past the end are dropped
        s.waitMs = s.replayMs;
        s.elapsedMs = 0;
    } else {
        // Wraps past the end: frame 9 of 10 advanced by 3 gives 12, which becomes frame 2.
        s.frame = static_cast<int32_t>(f % s.frameCount);
    }
}

} // namespace

void Update(Registry& registry, int dt) {
    // A negative step would run waits and elapsed times backwards, so it counts as 0.
    dt = std::max(dt, 0);
    VillagerArt(registry);
    ChooseAll(registry);
    ConstructionFrames(registry);
    FollowParents(registry);
    for (Sprite& s : registry.Storage<Sprite>().ValuesInPlace()) Clock(s, dt);
}

// Changes only the Animation. For an entity already on show the caller must also set restart, as
// VillagerArt does, before the sprite takes up the new art.
void LoadSet(const ECS::Data& data, Components::Animation& animation, const std::string& artName) {
    const Core::ArtTables& config = (*data.art);
    for (int k = 0; k < kKinds; ++k) {
        const Core::ArtTables::UnitGraphic g = config.GetUnitGraphic(artName, kFields[k]);
        animation.arts[k] = g.slp;
        animation.graphics[k] = g.slp < 0 ? -1 : g.id;
        animation.frames[k] = g.frame_count;
        // Kept at 1 or more, so a graphic without angles still has one.
        animation.angles[k] = g.angle_count > 0 ? g.angle_count : 1;
        animation.frameMs[k] = config.GetFrameMs(g.id, 80);
    }
}

void ResolvePieces(Registry& registry, Entity entity, int32_t graphic) {
    const std::vector<Core::Media::Delta>& deltas = graphic < 0 ? Core::Media::kNoDeltas : ECS::Data::Of(registry).media->DeltasOf(graphic);
    if (deltas.empty()) {
        // Pieces left from the previous graphic would otherwise stay with the entity.
        registry.Remove<Components::SpritePieces>(entity);
        return;
    }
    const std::vector<Core::ArtTables::UnitGraphic>& table = (*ECS::Data::Of(registry).art).graphic_table;
    Components::SpritePieces made;
    int32_t position = 0;
    for (const Core::Media::Delta& delta : deltas) {
        if (made.count == static_cast<int32_t>(made.pieces.size())) break;
        // Counted before the checks that skip a delta, so a piece's position follows its place in
        // the list even when earlier ones are left out.
        ++position;
        // A negative id in a delta stands for the graphic being resolved itself.
        const int32_t d = delta.graphic < 0 ? graphic : delta.graphic;
        if (d < 0 || static_cast<size_t>(d) >= table.size()) continue;
        const Core::ArtTables::UnitGraphic& g = table[static_cast<size_t>(d)];
        if (g.slp < 0 || g.angle_count < 1) continue;
        // The last value sorts by layer first, then by list position, as long as positions differ
        // by less than 8: position 2 on layer 3 gives 26, above position 5 on layer 2 with 21.
        made.pieces[static_cast<size_t>(made.count++)] = {g.slp, std::max(1, g.frame_count), g.angle_count,
                                                         delta.x_offset, delta.y_offset, position + 8 * g.layer};
    }
    if (!registry.Valid(entity)) return;
    // Stored even when each delta was skipped; the count of 0 then replaces the old pieces.
    registry.EmplaceOrReplace<Components::SpritePieces>(entity, made);
}

} // namespace ECS::Systems::AnimationSystem
