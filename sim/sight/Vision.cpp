/*
 * Keeps per-tile player masks of sight and exploration, and answers from them whether a tile or an
 * entity shows. Each step, sources of sight are compared with what the tables already hold, and
 * only the differences are taken off or put on through per-player counts. Those counts drive
 * ownSight; visible follows it, and is widened from it last when sight is shared. Setup has to
 * come first, and the first update after it sizes the derived tables. The queries only read, so
 * between updates they answer from the state the last one left.
 */
#include "sim/Data.h"
#include "sim/sight/Vision.h"

#include "core/RuleTables.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/BuildingComponents.h"
#include "sim/sight/Fog.h"
#include "sim/UnitComponents.h"

#include <algorithm>

namespace ECS::Vision {

namespace {

using Components::TileOf;

// Resource slots that switch shared sight on.
constexpr int kAlliedSight = 50;
constexpr int kOthersSight = 183;

// Players from 16 up have no bit in the 16-bit mask, and a shift by 32 or more is undefined, so
// callers bound the player number first.
constexpr uint16_t Bit(int p) { return static_cast<uint16_t>(1u << p); }

// Both factors are widened before the product, so large sizes do not overflow an int.
size_t TileCount(const Map& map) { return static_cast<size_t>(map.width) * static_cast<size_t>(map.height); }

// Has to pass before a coordinate becomes an index: on a map 100 wide, (100, 2) would give 300,
// which is tile (0, 3).
bool OnMap(const Map& map, int x, int y) {
    return x >= 0 && y >= 0 && x < map.width && y < map.height;
}

// Everything derived made anew from nothing; the lasting masks are held to the map's size first so that
// restored masks of the wrong length can never be indexed out of range.
void Rebuild(Map& map) {
    const size_t n = TileCount(map);
    // Resize keeps the entries already there, unlike the assigns below, so what players explored
    // survives the rebuild.
    map.explored.resize(n, 0);
    map.ownSight.assign(n, 0);
    map.visible.assign(n, 0);
    // Swapping with an empty vector gives the memory back, and the size of 0 makes Add allocate
    // the table again at the player's first source.
    for (std::vector<uint16_t>& table : map.cover) std::vector<uint16_t>().swap(table);
    // With the counts back at zero no slot may still claim to be on the tables; the entity walk
    // then adds each seer as new instead of removing sight that is no longer counted.
    map.slots.clear();
    map.active.clear();
    // An empty previous list makes live flares count as a change, so the same update puts them
    // back on the tables.
    map.previousFlares.clear();
    map.currentFlares.clear();
    map.sharingApplied = 0;
}

// Entries c of the two byte tables of a set list: the players i whose set meets the players of c.
struct ByteTables {
    const uint16_t* low;   // 256 entries, then the high byte's 256
    // A set meets the mask exactly when it meets its low or its high byte, so two look-ups replace
    // a loop over 16 players. Mask 0x0102 reads low[2] and low[257].
    uint16_t Of(uint16_t mask) const { return static_cast<uint16_t>(low[mask & 0xFF] | low[256 + (mask >> 8)]); }
};

// Turns the sets round: sets[i] names the players i receives from, while entry c names the players
// who receive from c. If player 1 receives from player 2, sets[1] is 4, and each low entry whose
// index contains 4 gains bit 1, so low[4] holds 2.
void FillTables(const std::array<uint16_t, kPlayers>& sets, uint16_t* low) {
    uint16_t* high = low + 256;
    for (int c = 0; c < 256; ++c) {
        low[c] = 0;
        high[c] = 0;
        for (int i = 0; i < kPlayers; ++i) {
            if (sets[i] & c) low[c] |= Bit(i);
            if (sets[i] & (c << 8)) high[c] |= Bit(i);
        }
    }
}

// Expects ownSight to be final for this step, since visible is overwritten from it. The tables are
// refilled only when the sets differ from those they were made for.
void Share(Map& map, const ShareSets& sets) {
    if (!map.shareTablesMade || !(map.shareTablesOf == sets)) {
        FillTables(sets.sight, map.shareTables.data());
        FillTables(sets.exploration, map.shareTables.data() + 512);
        map.shareTablesOf = sets;
        map.shareTablesMade = 1;
    }
    const ByteTables sight{map.shareTables.data()};
    const ByteTables exploration{map.shareTables.data() + 512};
    const size_t n = TileCount(map);
    uint16_t* visible = map.visible.data();
    uint16_t* explored = map.explored.data();
    const uint16_t* own = map.ownSight.data();
    for (size_t t = 0; t < n; ++t) {
        // Starts from own sight, not from visible, so borrowed sight is not passed on: if 1
        // receives from 2 and 2 from 3, player 1 does not get what only 3 sees. With low[4] = 2, a
        // tile seen by player 2 alone (mask 4) becomes 6, players 1 and 2.
        const uint16_t seen = static_cast<uint16_t>(own[t] | sight.Of(own[t]));
        visible[t] = seen;
        // Exploration does chain, unlike sight: a bit gained here is part of the mask that the
        // next sharing step reads. Bits are only ever added.
        explored[t] = static_cast<uint16_t>(explored[t] | seen | exploration.Of(explored[t]));
    }
}

void GatherFlares(const Registry& registry, Map& map) {
    map.currentFlares.clear();
    const Flares::Log* log = Flares::Read(registry);
    if (!log) return;
    const uint64_t tick = Events::TickOf(registry);
    for (const Flares::Flare& f : log->flares) {
        // Radius 0 is dropped here because EachTile would still cover the flare's own tile.
        if (f.radius < 1 || !Flares::Live(f, tick)) continue;
        map.currentFlares.push_back(Map::Seer{EntityFromRaw(0), TileOf(f.position.x), TileOf(f.position.y),
                                              f.radius, f.players, -1, 0});
    }
}

} // namespace

// Leaves ownSight empty, so on a map with tiles the first Update finds a size mismatch and
// rebuilds. With reveal All, Update returns before that, and the masks filled here stay as they
// are.
void Setup(Registry& registry, int width, int height, Core::Reveal reveal) {
    Map& map = registry.Ctx().Emplace<Map>();
    map.width = std::max(width, 0);
    map.height = std::max(height, 0);
    map.reveal = reveal;
    const size_t n = TileCount(map);
    const bool explored = reveal == Core::Reveal::Explored || reveal == Core::Reveal::All;
    map.explored.assign(n, explored ? 0xFFFF : 0);
    map.visible.assign(n, reveal == Core::Reveal::All ? 0xFFFF : 0);
}

const Map* MapOf(const Registry& registry) { return registry.Ctx().Find<Map>(); }
Map* MapOf(Registry& registry) { return registry.Ctx().Find<Map>(); }

// Writes ownSight, visible and explored without a size check, so they must already match the map;
// Update sees to that before its first call.
void Add(const ECS::Data& data, Map& map, const Map::Seer& seer) {
    const size_t n = TileCount(map);
    for (int p = 0; p < kPlayers; ++p) {
        if (!(seer.players & Bit(p))) continue;
        std::vector<uint16_t>& cover = map.cover[p];
        if (cover.size() != n) cover.assign(n, 0);
        const uint16_t bit = Bit(p);
        EachTile(data, map, seer, [&](int32_t t) {
            // Only the first source on a tile sets the bits. With two sources the count is 2, and
            // taking one off leaves 1 and the bit in place.
            if (cover[t]++ == 0) {
                map.ownSight[t] |= bit;
                map.visible[t] |= bit;
                map.explored[t] |= bit;
            }
        });
    }
}

// Works out the tiles again from the seer, so it must be given the very values that were added;
// that is why slots and previousFlares keep them.
void Remove(const ECS::Data& data, Map& map, const Map::Seer& seer) {
    const size_t n = TileCount(map);
    for (int p = 0; p < kPlayers; ++p) {
        if (!(seer.players & Bit(p))) continue;
        std::vector<uint16_t>& cover = map.cover[p];
        if (cover.size() != n) continue;  // the player never had a source on these tables
        const uint16_t clear = static_cast<uint16_t>(~Bit(p));
        EachTile(data, map, seer, [&](int32_t t) {
            // A count of 0 must not be lowered, as it would wrap to 65535 and hold the tile in
            // sight.
            if (cover[t] == 0) return;
            if (--cover[t] == 0) {
                map.ownSight[t] &= clear;
                map.visible[t] &= clear;
            }
        });
    }
}

ShareSets SharingOf(const Registry& registry) {
    ShareSets sets;
    for (uint8_t i = 1; i <= 8; ++i) {
        const Players::Player* pi = Players::Find(registry, i);
        if (!pi) continue;
        const bool allied = Players::Resource(*pi, kAlliedSight).raw > 0;
        const bool others = Players::Resource(*pi, kOthersSight).raw > 0;
        if (!allied && !others) continue;
        for (uint8_t j = 1; j <= 8; ++j) {
            if (j == i || !Players::Find(registry, j)) continue;
            // Stance 0 has to hold in both directions; a one-sided 0 falls to the branch for other
            // players.
            const bool mutual = Diplomacy::StanceOf(registry, i, j) == 0 && Diplomacy::StanceOf(registry, j, i) == 0;
            if (mutual) {
                if (allied) {
                    sets.sight[i] |= Bit(j);
                    sets.exploration[i] |= Bit(j);
                }
            } else if (others) {
                // No exploration set is needed for spied sight to last: Share adds what is seen
                // now to explored, but older exploration of that player is not handed over.
                sets.sight[i] |= Bit(j);
            }
        }
    }
    return sets;
}

void Update(Registry& registry) {
    Map* found = MapOf(registry);
    if (!found || found->reveal == Core::Reveal::All) return;
    Map& map = *found;
    if (map.ownSight.size() != TileCount(map) || map.explored.size() != TileCount(map) ||
        map.visible.size() != TileCount(map))
        Rebuild(map);

    // Counted in unsigned arithmetic because signed overflow is undefined. 0 is skipped after a
    // wrap, since it marks a slot not in use.
    map.generation = static_cast<int32_t>(static_cast<uint32_t>(map.generation) + 1u);
    if (map.generation == 0) map.generation = 1;
    const int32_t generation = map.generation;

    // Entities' sight: unchanged seers only get their slot stamped.
    registry.View<Components::Transform, Components::Sight, Components::Owner>().Each(
        [&](Entity e, const Components::Transform& transform, const Components::Sight& sight,
            const Components::Owner& owner) {
            // An entity that passes to player 0 is no longer stamped, so the sweep below takes its
            // old sight off.
            if (owner.player < 1 || owner.player >= kPlayers) return;
            const Components::Identity* identity = registry.TryGet<Components::Identity>(e);
            // Whatever affects the covered tiles or their viewer is part of the seer, so a move, a
            // new range or a new owner shows up as a difference. A finished building changes
            // footprintOnly from 1 to 0 and so goes from its footprint to its disc.
            Map::Seer seer{e,
                           TileOf(transform.position.x),
                           TileOf(transform.position.y),
                           sight.range,
                           Bit(owner.player),
                           identity ? identity->unit : -1,
                           static_cast<uint8_t>(identity && sight.unfinished &&
                                                registry.Has<Components::Building>(e))};
            const uint32_t index = IndexOf(e);
            // Grown before the reference is taken, since resizing may move the slots.
            if (index >= map.slots.size()) map.slots.resize(index + 1);
            Map::Slot& slot = map.slots[index];
            if (slot.generation != 0) {
                // The entity is compared too, so a different one under the same index first has
                // its predecessor's sight removed. Tiles covered before and after may drop to 0
                // and return to 1, which no query sees in between.
                if (!(slot.seer == seer)) {
                    Remove(ECS::Data::Of(registry), map, slot.seer);
                    Add(ECS::Data::Of(registry), map, seer);
                    slot.seer = seer;
                }
            } else {
                map.active.push_back(index);
                Add(ECS::Data::Of(registry), map, seer);
                slot.seer = seer;
            }
            slot.generation = generation;
        });

    // Slots not confirmed this update lost their sight or their entity.
    for (size_t i = 0; i < map.active.size();) {
        Map::Slot& slot = map.slots[map.active[i]];
        if (slot.generation == generation) {
            ++i;
            continue;
        }
        Remove(ECS::Data::Of(registry), map, slot.seer);
        slot.generation = 0;
        // The last index fills the gap and i stays put, so the moved one is checked next: dropping
        // 4 from {4, 7, 9} leaves {9, 7} and goes on with 9.
        map.active[i] = map.active.back();
        map.active.pop_back();
    }

    GatherFlares(registry, map);
    if (map.currentFlares != map.previousFlares) {
        for (const Map::Seer& s : map.previousFlares) Remove(ECS::Data::Of(registry), map, s);
        for (const Map::Seer& s : map.currentFlares) Add(ECS::Data::Of(registry), map, s);
        // After the swap previousFlares again holds exactly what is on the tables, ready to be
        // removed at the next change.
        std::swap(map.currentFlares, map.previousFlares);
    }

    const ShareSets sets = SharingOf(registry);
    // Testing the sight sets is enough, because SharingOf fills exploration only together with
    // sight.
    const bool sharing = std::any_of(sets.sight.begin(), sets.sight.end(), [](uint16_t s) { return s != 0; });
    if (sharing) {
        Share(map, sets);
        map.sharingApplied = 1;
    } else if (map.sharingApplied) {
        // Drops the borrowed bits once when sharing ends; from then on Add and Remove alone keep
        // visible equal to ownSight.
        map.visible = map.ownSight;
        map.sharingApplied = 0;
    }
}

bool Visible(const Map* map, uint8_t player, int x, int y) {
    if (!map) return true;
    if (!OnMap(*map, x, y) || player >= kPlayers) return false;
    if (map->visibleEverywhere & Bit(player)) return true;
    const size_t t = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(map->width);
    // The size is tested because restored masks may be shorter than the map until an update
    // rebuilds them.
    return t < map->visible.size() && (map->visible[t] & Bit(player));
}

bool Visible(const Registry& registry, uint8_t player, int x, int y) {
    return Visible(MapOf(registry), player, x, y);
}

bool Explored(const Map* map, uint8_t player, int x, int y) {
    if (!map) return true;
    if (!OnMap(*map, x, y) || player >= kPlayers) return false;
    // Seeing everywhere counts as explored without touching the explored masks, so switching it
    // off also takes back this answer.
    if ((map->exploredEverywhere | map->visibleEverywhere) & Bit(player)) return true;
    const size_t t = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(map->width);
    return t < map->explored.size() && (map->explored[t] & Bit(player));
}

bool Explored(const Registry& registry, uint8_t player, int x, int y) {
    return Explored(MapOf(registry), player, x, y);
}

void Explore(Registry& registry, uint8_t player, int x, int y, int radius) {
    Map* map = MapOf(registry);
    if (!map || player >= kPlayers || radius < 0) return;
    // May run before the first update, so the mask is brought to size here. The bits are written
    // directly with no cover count, so no later removal of a source undoes them.
    if (map->explored.size() != TileCount(*map)) map->explored.resize(TileCount(*map), 0);
    const Map::Seer seer{EntityFromRaw(0), x, y, radius, Bit(player), -1, 0};
    const uint16_t bit = Bit(player);
    EachTile(ECS::Data::Of(registry), *map, seer, [&](int32_t t) { map->explored[t] |= bit; });
}

void ToggleSeeAll(Registry& registry, uint8_t player) {
    Map* map = MapOf(registry);
    if (!map || player >= kPlayers) return;
    // The tile masks are untouched and stay up to date meanwhile, so a second call brings back
    // ordinary sight at once.
    map->visibleEverywhere ^= Bit(player);
}

bool Shows(const Registry& registry, uint8_t player, Entity entity) {
    return Shows(LooksFor(registry, player), entity);
}

Looks LooksFor(const Registry& registry, uint8_t player) {
    Looks l;
    l.registry = &registry;
    l.player = player;
    l.map = MapOf(registry);
    l.copies = registry.FindStorage<Components::Doppelganger>();
    l.parts = registry.FindStorage<Components::PartOf>();
    l.owners = registry.FindStorage<Components::Owner>();
    l.buildings = registry.FindStorage<Components::Building>();
    l.transforms = registry.FindStorage<Components::Transform>();
    l.remembered = registry.FindStorage<Components::Remembered>();
    l.identities = registry.FindStorage<Components::Identity>();
    l.healths = registry.FindStorage<Components::Health>();
    return l;
}

namespace {

// A missing storage reads the same as an entity without the component, so the checks below need no
// separate test.
template <class T>
const T* In(const Storage<T>* storage, Entity e) {
    return storage ? storage->TryGet(e) : nullptr;
}

} // namespace

bool Shows(const Looks& l, Entity entity) {
    const uint8_t player = l.player;
    // Has to come first: a copy has no Owner, and the later rules could show it to players it was
    // not made for.
    if (const Components::Doppelganger* copy = In(l.copies, entity)) return copy->player == player;
    // A piece is judged by its whole, so both appear and vanish together; if the whole is no
    // longer valid, the piece is judged by itself.
    Entity e = entity;
    if (const Components::PartOf* part = In(l.parts, entity))
        if (l.registry->Valid(part->whole)) e = part->whole;

    const Components::Owner* owner = In(l.owners, e);
    return ShowsWhole(l, e, owner, owner ? In(l.buildings, e) : nullptr);
}

bool ShowsWhole(const Looks& l, Entity e, const Components::Owner* owner, const Components::Building* building) {
    const uint8_t player = l.player;
    if (owner) {
        if (owner->player == player) return true;
        // Sight is not consulted here: a building that does not hold its footprint stays hidden
        // from players who are not allied, even on a tile they see.
        if (building && !building->footprintHeld) return Diplomacy::Allied(*l.registry, player, owner->player);
    }

    const Components::Transform* transform = In(l.transforms, e);
    if (!transform || !l.map) return true;
    const int x = TileOf(transform->position.x), y = TileOf(transform->position.y);
    if (Visible(l.map, player, x, y)) return true;
    // From here on the tile is explored but out of sight, and the remaining checks decide what
    // stays drawn from memory.
    if (!Explored(l.map, player, x, y)) return false;
    // The player already has a picture of this entity, so showing the original as well would draw
    // both and give away its present state.
    if (const Components::Remembered* remembered = In(l.remembered, e))
        if (player < kPlayers && (remembered->players & Bit(player))) return false;
    if (const Components::Identity* identity = In(l.identities, e))
        if (const Core::Rules::UnitRules* rules = ECS::Data::Of(*l.registry).Unit(identity->unit))
            return rules->fog_visibility != 0;
    // Without unit rules, only things that are unowned or belong to player 0 stay drawn, and only
    // if they have no Health; an object of player 0 with Health disappears.
    return (!owner || owner->player == 0) && !(l.healths && l.healths->Contains(e));
}

} // namespace ECS::Vision
