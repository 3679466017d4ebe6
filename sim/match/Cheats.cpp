/*
 * Turns typed phrases into cheat numbers and carries those numbers out on the world. Recognise
 * needs only the text, while Apply checks the setup and the player, runs the numbered case and
 * then emits one event. The lasting switches are bit masks flipped with exclusive or, so using
 * such a cheat again turns it off. The unit cheats go through Gift, which picks a building of the
 * player and spawns at its door.
 */
#include "sim/match/Cheats.h"

#include "sim/match/Standing.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/GameSetup.h"
#include "core/Types.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Units.h"

#include <array>
#include <utility>

namespace ECS::Cheats {

namespace {

struct Code {
    std::string_view phrase;
    int32_t number;
};

// Phrases must be written in lower case, because Recognise compares them with lower-cased text.
// The numbers are the case labels in Apply, so the two must change together.
constexpr std::array<Code, 13> kCodes = {{
    {"bread and honey", 1},
    {"lumberjack", 2},
    {"gilded purse", 3},
    {"rock on", 4},
    {"open atlas", 5},
    {"clear skies", 6},
    {"aegis", 7},
    {"natural wonders", 8},
    {"i r winner", 9},
    {"black death", 10},
    {"wimpywimpywimpy", 11},
    {"how do you turn this on", 12},
    {"to smithereens", 13},
}};
constexpr std::string_view kTorpedo = "torpedo";
// Added to the digit typed: "torpedo3" gives 103, and Apply subtracts it again to find player 3.
// The phrase numbers must stay clear of 101 to 108.
constexpr int32_t kTorpedoFirst = 100;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

uint16_t Bit(uint8_t p) { return static_cast<uint16_t>(1u << (p % 16)); }

// The range test comes first, so the slot array is not indexed with a number outside 1 to 8.
bool Active(const Core::GameSetup& setup, uint8_t player) {
    return player >= 1 && player <= 8 && setup.players[player].present != 0;
}

} // namespace

int32_t Recognise(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsWhite(text[begin])) ++begin;
    while (end > begin && IsWhite(text[end - 1])) --end;
    std::string lower(text.substr(begin, end - begin));
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower.empty()) return 0;
    for (const Code& code : kCodes)
        if (lower == code.phrase) return code.number;
    // The length test admits one character after the word, so "torpedo12" and "torpedo 3" are no
    // cheats.
    if (lower.size() == kTorpedo.size() + 1 && std::string_view(lower).starts_with(kTorpedo)) {
        const char digit = lower.back();
        if (digit >= '1' && digit <= '8') return kTorpedoFirst + (digit - '0');
    }
    return 0;
}

bool Apply(Registry& registry, Physics::Grid& grid, uint8_t player, int32_t code) {
    const Core::GameSetup* setup = Standing::SetupOf(registry);
    if (!setup || !setup->cheats || !Active(*setup, player)) return false;
    Players::Player* p = Players::Find(registry, player);
    if (!p) return false;

    switch (code) {
    case 1: Players::AddStock(*p, Core::ResourceType::Food, 1000); break;
    case 2: Players::AddStock(*p, Core::ResourceType::Wood, 1000); break;
    case 3: Players::AddStock(*p, Core::ResourceType::Gold, 1000); break;
    case 4: Players::AddStock(*p, Core::ResourceType::Stone, 1000); break;
    case 5:
        if (Vision::Map* map = Vision::MapOf(registry)) map->exploredEverywhere ^= Bit(player);
        break;
    case 6: Vision::ToggleSeeAll(registry, player); break;
    case 7: TogglesOf(registry).instantBuild ^= Bit(player); break;
    case 8: TogglesOf(registry).commandNature ^= Bit(player); break;
    case 9:
        // A game already over, or a player already out, is left as it is; the cheat still counts
        // as used.
        if (const Victory::State* v = Victory::Read(registry); v && !v->gameOver && !(v->defeated >> player & 1u))
            Victory::Win(registry, player);
        break;
    case 10:
        for (uint8_t q = 1; q <= 8; ++q)
            if (q != player && Active(*setup, q) && Diplomacy::StanceOf(registry, player, q) != 0)
                Victory::Resign(registry, grid, q);
        break;
    case 11: Victory::Resign(registry, grid, player); break;
    case 12: Gift(registry, grid, player, "COBRA"); break;
    case 13: Gift(registry, grid, player, "HDSQD"); break;
    default: {
        // Refuses 0, negative numbers and 14 to 100 as well as those above 108, before the event
        // below is emitted.
        if (code <= kTorpedoFirst || code > kTorpedoFirst + 8) return false;
        const uint8_t target = static_cast<uint8_t>(code - kTorpedoFirst);
        // Naming oneself or an empty slot does nothing, yet the event still follows.
        if (target != player && Active(*setup, target)) Victory::Resign(registry, grid, target);
        break;
    }
    }

    Events::Event used;
    used.kind = Events::Kind::CheatUsed;
    used.player = player;
    used.value = code;
    Events::Emit(registry, used);
    return true;
}


Toggles& TogglesOf(Registry& registry) {
    if (Toggles* t = registry.Ctx().Find<Toggles>()) return *t;
    return registry.Ctx().Emplace<Toggles>();
}

Entity Gift(Registry& registry, Physics::Grid& grid, uint8_t player, const std::string& unitName) {
    const Core::ArtTables& config = (*ECS::Data::Of(registry).art);
    const int32_t unit = config.GetUnitIdByName(unitName);
    if (unit < 0) return kNull;
    // May be negative when the name is unknown; then no building counts as a town centre and the
    // lowest entity wins.
    const int32_t townCentre = config.GetUnitIdByName("RTWC");
    // Best so far: (not a town centre, raw entity); the least wins.
    std::pair<bool, uint32_t> best{true, 0};
    Entity chosen = kNull;
    registry.View<Components::Building, Components::Identity, Components::Owner>().Each(
        [&](Entity e, const Components::Building&, const Components::Identity& id, const Components::Owner& o) {
            if (o.player != player) return;
            // False sorts before true, so a town centre with raw entity 900 beats another building
            // with raw entity 12. The result does not depend on the order in which the view visits
            // buildings.
            const std::pair<bool, uint32_t> key{!(townCentre >= 0 && id.unit == townCentre), RawOf(e)};
            // The first building must be taken without comparing, since no key is less than the
            // starting {true, 0} unless it is a town centre's.
            if (chosen == kNull || key < best) {
                best = key;
                chosen = e;
            }
        });
    if (chosen == kNull) return kNull;
    Components::Vector2D spot;
    const uint8_t layer = static_cast<uint8_t>(Navigation::LayerOfUnit(registry, grid, player, unit));
    // The layer is that of the unit to be made, so the spot found is one that unit can stand on.
    if (!Buildings::Doorstep(registry, grid, chosen, spot, layer)) return kNull;
    const Entity made = Units::Spawn(registry, unit, player, spot);
    return made;
}

} // namespace ECS::Cheats
