/*
 * Turns alarms, game events and flares into alerts, kept in a ring of five, and into caption
 * messages. Update drives it all: it takes the raised alarms first, then the events newer than the
 * last tick heard, then the new flares meant for the player. Take chooses caption and place by the
 * kind of event, and Raise stores the alert. The marks kept in Ring() say how far the logs have
 * been read, so repeated calls don't report an entry again. Captions depend on a HUD setting;
 * alerts don't.
 */
#include "ui/Alerts.h"

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "platform/Clock.h"
#include "render/EntityDrawList.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "sim/Villagers.h"
#include "ui/Format.h"
#include "ui/GameSounds.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"
#include "ui/UnitPanel.h"

#include <algorithm>

namespace Rendering::Alerts {

namespace C = ECS::Components;
using Kind = ECS::Events::Kind;

namespace {

// The sum is formed in 128 bits because two large raw values could overflow 64. Raw values -3 and
// 0 give -1, not -2.
Core::Fixed32 Mean(Core::Fixed32 a, Core::Fixed32 b) {
    const __int128 sum = static_cast<__int128>(a.raw) + b.raw;
    return Core::Fixed32::FromRaw(static_cast<int64_t>(sum / 2));  // toward zero
}

std::string UnitName(const ECS::Registry& registry, uint8_t player, int32_t unit) {
    return Core::ConfigManager::Get().GetUnitName(ECS::Players::ArtOf(registry, player, unit));
}

double Squared(C::Vector2D a, C::Vector2D b) {
    const double dx = a.x.ToDouble() - b.x.ToDouble(), dy = a.y.ToDouble() - b.y.ToDouble();
    return dx * dx + dy * dy;
}

} // namespace

// Refreshes the latest alert when it is still active and belongs to the same entity, so repeated
// alarms for one entity don't fill the ring. Only the latest is compared: alerts for A, B and A
// again take three slots. An alert without an entity takes a new slot every time.
void Raise(ECS::Entity entity, C::Vector2D position) {
    State& g = Ring();
    const uint32_t now = HAL::Clock::Ticks();
    if (g.latest >= 0 && g.latest < 5 && entity != ECS::kNull) {
        Alert& a = g.alerts[static_cast<size_t>(g.latest)];
        if (a.active && a.entity == entity) {
            a.start = now;
            a.position = position;
            g.cursor = g.latest;
            return;
        }
    }
    // Slots fill from 0 to 4 and then start over, replacing the oldest. After slot 4 the next is
    // 0, and `wrapped` records that every slot has been used.
    const int32_t slot = std::clamp(g.next, 0, 4);
    g.alerts[static_cast<size_t>(slot)] = Alert{true, entity, position, now};
    g.latest = g.cursor = slot;
    g.next = slot + 1;
    if (g.next > 4) {
        g.next = 0;
        g.wrapped = true;
    }
}

void Caption(int32_t id, const std::string& argument) {
    if (!HudState().captions) return;
    Messages::Post(Rendering::Format(Core::Strings::Get(id), {argument}, Messages::kMaxTextBytes), Messages::kWhite);
}

// For a building the place is the middle of its footprint, for others the transform's position.
// The fallback serves entities that are null, gone or without a transform, so an event about them
// still has a place.
C::Vector2D WhereIs(const ECS::Registry& registry, ECS::Entity entity, C::Vector2D fallback) {
    if (entity == ECS::kNull || !registry.Valid(entity)) return fallback;
    const C::Transform* t = registry.TryGet<C::Transform>(entity);
    if (!t) return fallback;
    const C::Identity* id = registry.TryGet<C::Identity>(entity);
    if (id && registry.Has<C::Building>(entity)) {
        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(registry), t->position, id->unit);
        return C::Vector2D{Mean(box.minX, box.maxX), Mean(box.minY, box.maxY)};
    }
    return t->position;
}

void Take(const ECS::Registry& registry, const ECS::Events::Event& e, uint8_t player, bool out) {
    const bool ours = e.player == player && !out;
    switch (e.kind) {
    case Kind::Trained: {
        if (!ours) return;
        Caption(37159, UnitName(registry, player, e.value));
        // The building that made it, when one of the player's stands within 8 tiles.
        ECS::Entity best = ECS::kNull;
        C::Vector2D best_place{};
        // Distances are compared squared, so 64 stands for 8 tiles and a building exactly 8 away
        // is not taken. The bound shrinks with each nearer find; of two equally near, the first
        // visited stays.
        double best_d = 64.0;
        registry.View<C::Owner, C::ProductionQueue>().Each(
            [&](ECS::Entity b, const C::Owner& o, const C::ProductionQueue&) {
                if (o.player != player) return;
                const C::Vector2D place = WhereIs(registry, b, e.position);
                const double d = Squared(place, e.position);
                if (d < best_d) {
                    best_d = d;
                    best = b;
                    best_place = place;
                }
            });
        if (best != ECS::kNull) Raise(best, best_place);
        else Raise(e.entity, e.position);
        return;
    }
    case Kind::BuildingFinished: {
        if (!ours) return;
        const Core::ConfigManager::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(e.value);
        // Units of these two classes finish without caption or alert. A unit without a card is
        // still reported.
        if (card && (card->unit_class == 27 || card->unit_class == 50)) return;
        Caption(37158, UnitName(registry, player, e.value));
        Raise(e.entity, WhereIs(registry, e.entity, e.position));
        return;
    }
    case Kind::ResearchFinished:
        if (!ours || e.entity == ECS::kNull || !registry.Valid(e.entity)) return;
        Caption(37157, Core::Rules::TechLabel(e.value));
        Raise(e.entity, WhereIs(registry, e.entity, e.position));
        return;
    case Kind::OwnerChanged:
        // Tests the player directly and not through `ours`, so the flash comes even when the
        // player is out, while the alert for the player in e.value does not.
        if (e.player == player) EntityRenderer::Flash(registry, e.entity, false);
        else if (e.value == player && !out) Raise(e.entity, WhereIs(registry, e.entity, e.position));
        return;
    case Kind::AnimalClaimed:
        if (!ours) return;
        Caption(37161, "");
        Raise(e.entity, e.position);
        return;
    case Kind::ResourceExhausted: {
        if (!ours) return;
        const Core::Rules::UnitRules* rules = Core::Rules::Unit(e.value);
        const int32_t builder =
            ECS::Villagers::UnitId(ECS::Data::Of(registry), ECS::Villagers::VillagerJob::Builder, false);
        // The first caption needs rules for the unit, a known builder id and a train_loc equal to
        // it; anything else gets the second.
        Caption(rules && builder >= 0 && rules->train_loc == builder ? 37162 : 37163, "");
        Raise(ECS::kNull, e.position);
        return;
    }
    case Kind::RelicPickedUp:
        if (!ours) return;
        Caption(37164, "");
        Raise(e.entity, e.position);
        return;
    default:
        return;
    }
}

void TakeAlarms(const ECS::Registry& registry) {
    std::vector<Audio::Alarms::Raised>& raised = Audio::Alarms::g_raised();
    uint64_t& taken = Audio::Alarms::g_taken();
    // The mark is capped at the list's size, so a mark of 7 with 3 alarms starts at 3 and takes
    // none.
    for (size_t i = static_cast<size_t>(std::min<uint64_t>(taken, raised.size())); i < raised.size(); ++i) {
        const Audio::Alarms::Raised& r = raised[i];
        if (!r.conversion) {
            if (r.attacker_owner != 0) Caption(37160, Rendering::PlayerName(registry, r.attacker_owner));
            else Caption(37165, "");
        }
        Raise(r.entity, r.position);
    }
    // The list and the mark are reset together: a mark left at 3 would skip the first three alarms
    // of the next batch.
    raised.clear();
    taken = 0;
}

void Update(const ECS::Registry& registry, uint8_t player) {
    State& g = Ring();
    TakeAlarms(registry);
    const ECS::Victory::State* victory = ECS::Victory::Read(registry);
    // The bound is tested before the shift. Without a victory state, or with a player number of 16
    // or more, the player counts as not out.
    const bool out = victory && player < 16 && (victory->defeated >> player & 1u);
    if (const ECS::Events::Log* log = ECS::Events::Read(registry)) {
        // Ticks lower than the mark would otherwise go unheard until they passed it, so both marks
        // return to 0.
        if (log->tick < g.events_heard) g.events_heard = g.flares_heard = 0;  // a new world
        for (const ECS::Events::Event& e : log->events)
            if (e.tick > g.events_heard) Take(registry, e, player, out);
        g.events_heard = log->tick;
    }
    if (const ECS::Flares::Log* flares = ECS::Flares::Read(registry)) {
        // The old mark stays in force during the loop and the new one is collected aside, so
        // neither order nor equal starts lose a flare: with mark 10 and starts 15, 12 and 15, all
        // three are looked at and the mark becomes 15. Flares for other players move it too.
        uint64_t heard = g.flares_heard;
        for (const ECS::Flares::Flare& f : flares->flares) {
            if (f.start <= g.flares_heard) continue;
            heard = std::max(heard, f.start);
            if (player < 16 && (f.players >> player & 1u)) Raise(ECS::kNull, f.position);
        }
        g.flares_heard = heard;
    }
}

} // namespace Rendering::Alerts
