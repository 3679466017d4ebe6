/*
 * Makes the entities of a scenario's objects and takes them out of the world again. Place looks up
 * the unit's rules and chooses between a cliff piece, a building, a living unit and a plain map
 * object. It expects grid coordinates, so a scenario has to go through Turned, or the matching
 * inline turns, beforehand. PlaceObject and Remove both ask Blocks about the tile, so a change to
 * that test affects closing and reopening alike.
 */
#include "scenario/world/ScenarioWorld.h"

#include "core/RuleTables.h"
#include "mapgen/Cliffs.h"
#include "mapgen/ObjectArt.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Garrisons.h"
#include "sim/map/Grid.h"
#include "sim/units/Allegiance.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Sight.h"
#include "sim/units/Units.h"

#include <algorithm>

namespace ECS::ScenarioWorld {

namespace {

using Components::Vector2D;
using Core::Fixed32;

constexpr int64_t kPiRaw = 0x3243F7058;  // pi as the program's Fixed32
constexpr uint8_t kStorageKind[4] = {0, 1, 3, 2};  // rules' storage kind -> Core::ResourceType

bool In(const auto& set, int32_t v) { return std::find(set.begin(), set.end(), v) != set.end(); }

bool OffGrid(const Physics::Grid& grid, Vector2D p) {
    return !grid.OnMap(Components::TileOf(p.x), Components::TileOf(p.y));
}

// Whether an object of the unit holds a resource, and which.
bool Worth(const Data& data, int32_t unit, Core::ResourceType& kind, int32_t& amount) {
    // An entry in this table wins over the unit's own storage, whatever amount it gives.
    const auto& gaia = data.art->gaia_resources;
    if (auto it = gaia.find(unit); it != gaia.end() && it->second.resource >= 0) {
        kind = static_cast<Core::ResourceType>(it->second.resource);
        amount = it->second.amount;
        return true;
    }
    const Core::Rules::UnitRules* rules = data.Unit(unit);
    if (!rules || rules->storage_count <= 0) return false;
    // The count comes from the rules data, so it is capped at the size of the array.
    const int count = std::min<int>(rules->storage_count, static_cast<int>(rules->storage.size()));
    for (int i = 0; i < count; ++i) {
        const Core::Rules::UnitStorage& s = rules->storage[static_cast<size_t>(i)];
        // The first usable slot decides and later ones are ignored. The range 0 to 3 also guards
        // the index into kStorageKind.
        if (s.mode != 0 || s.resource < 0 || s.resource > 3 || s.amount.raw <= 0) continue;
        kind = static_cast<Core::ResourceType>(kStorageKind[s.resource]);
        // The low 32 bits are the fraction, so 150.75 is stored as 150.
        amount = static_cast<int32_t>(s.amount.raw >> 32);
        return true;
    }
    return false;
}

// Place calls this for objects of player 0. Class 58 is in the list and stays untouched, while
// class 59 gets the component. The Has test avoids adding it twice.
void MayBeTaken(Registry& registry, Entity entity, const Core::Rules::UnitRules& rules) {
    if ((rules.unit_class > 58 || !In(kNeverCapturable, rules.unit_class)) && !registry.Has<Components::Capturable>(entity))
        registry.Emplace<Components::Capturable>(entity);
}

Entity PlaceCliff(Registry& registry, Physics::Grid& grid, int32_t unit, Vector2D position, int32_t variant) {
    const Data& data = Data::Of(registry);
    const Core::ArtTables::UnitGraphic idle = data.art->GetUnitGraphicById(unit, "idle_graphic0");
    // Checked before anything is blocked or created, so a null result leaves grid and registry as
    // they were.
    if (idle.slp < 0) return kNull;
    Core::Cliffs::Block(grid, unit, position.x, position.y);
    const Entity e = registry.Create();
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    registry.Emplace<Components::Identity>(e, Components::Identity{unit});
    registry.Emplace<Components::Owner>(e, Components::Owner{0});
    Components::Sprite sprite;
    sprite.art = idle.slp;
    // A cliff piece does not animate: variant picks the one frame it shows.
    sprite.fixedFrame = variant;
    sprite.frameCount = 1;
    sprite.angleCount = 8;
    sprite.frameMs = 100;
    sprite.facing = 0;
    registry.Emplace<Components::Sprite>(e, sprite);
    return e;
}

// Makes an object that is neither spawned as a unit nor built as a building. It creates the entity
// in every case; missing art merely leaves it without a picture.
Entity PlaceObject(Registry& registry, Physics::Grid& grid, int32_t unit, uint8_t player, Vector2D position,
                   Fixed32 facing, int32_t variant) {
    const Data& data = Data::Of(registry);
    const Core::Rules::UnitRules* rules = data.Unit(unit);
    Core::ArtTables::ObjectArt art = data.art->GetObjectArt(unit);
    const Core::ArtTables::UnitGraphic idle = data.art->GetUnitGraphicById(unit, "idle_graphic0");
    // The idle graphic stands in where the object art is unusable. Raising both counts to at least
    // 1 makes the substitute pass the frame test below.
    if ((art.slp < 0 || art.frame_count <= 0) && idle.slp >= 0) {
        art.unit_id = unit;
        art.slp = idle.slp;
        art.frame_count = std::max(idle.frame_count, 1);
        art.angle_count = std::max(idle.angle_count, 1);
        art.frame_ms = data.art->GetFrameMs(idle.id, 0);
    }
    const Entity e = registry.Create();
    registry.Emplace<Components::Transform>(e, Components::Transform{position, position});
    if (art.slp < 0 || art.frame_count <= 0) {
        registry.Emplace<Components::Identity>(e, Components::Identity{unit});
    } else {
        art.unit_id = unit;
        // The generator is shared through the context, so each object draws on from the last. If
        // there is none, one is created with the fixed seed 1 and stays for later objects.
        Core::Random* random = registry.Ctx().Find<Core::Random>();
        if (!random) random = &registry.Ctx().Emplace<Core::Random>(1);
        Core::MapGenerator::PlaceObjectArt(registry, e, art, *random);
        if (idle.id >= 0 && !data.media->DeltasOf(idle.id).empty())
            Systems::AnimationSystem::ResolvePieces(registry, e, idle.id);
        if (Components::Sprite* sprite = registry.TryGet<Components::Sprite>(e)) {
            // With a single frame per angle, the angles serve as variants: variant 10 of 8 angles
            // shows frame 2. Art with several frames and angles is turned to the facing instead.
            if (art.frame_count <= 1) sprite->fixedFrame = variant % std::max(art.angle_count, 1);
            else if (art.angle_count > 1) sprite->facing = Heading(facing);
        }
    }
    if (player != 0) {
        registry.EmplaceOrReplace<Components::Owner>(e, Components::Owner{player});
        // Sight counts whole tiles: 4.5 gives 4, and anything below 1 gives no Sight at all.
        if (rules && (rules->los.raw >> 32) > 0)
            registry.EmplaceOrReplace<Components::Sight>(e, Components::Sight{.range = static_cast<int32_t>(rules->los.raw >> 32), .unfinished = 0});
    }
    Core::ResourceType kind{};
    int32_t amount = 0;
    if (Worth(data, unit, kind, amount))
        registry.EmplaceOrReplace<Components::Resource>(e, Components::Resource{.kind = static_cast<uint8_t>(kind), .amount = amount});
    // An object without Health closes its own tile here. Remove opens it under the same condition,
    // so the two must stay in step.
    if (!registry.Has<Components::Health>(e) && Blocks(data, unit)) {
        const int tx = Components::TileOf(position.x), ty = Components::TileOf(position.y);
        grid.SetWalkable(tx, ty, false);
        if (rules && rules->unit_class == 15 && grid.OnMap(tx, ty)) grid.tiles[static_cast<size_t>(tx + ty * grid.width)].tree = 1;
    }
    return e;
}

} // namespace

// Scales a half turn to 128 steps and shifts the result by 96, wrapping at 256. A facing of 0
// gives -96, which is 160 as a byte; a facing of exactly kPiRaw gives 128 - 96 = 32.
uint8_t Heading(Fixed32 facing) {
    // Multiplied as unsigned because signed overflow would be undefined for a very large facing.
    const int64_t scaled = static_cast<int64_t>(static_cast<uint64_t>(facing.raw) * 128u);
    // Shifting up by 32 bits keeps the fraction through the division. For a half turn the product
    // already needs about 73 bits, hence the 128-bit type.
    const __int128 wide = static_cast<__int128>(scaled) * (static_cast<__int128>(1) << 32);
    const int64_t quotient = static_cast<int64_t>(wide / kPiRaw);
    return static_cast<uint8_t>((quotient >> 32) - 96);
}

Scenario::File Turned(const Scenario::File& file) {
    Scenario::File out = file;
    const int64_t w = file.width, h = file.height;
    out.width = file.height;
    out.height = file.width;
    const size_t cells = static_cast<size_t>(w * h);
    // Tables whose size does not match the map stay in their copied order, since turning them
    // would index out of bounds.
    if (w > 0 && h > 0 && file.terrain.size() == cells && file.elevation.size() == cells) {
        for (int64_t y = 0; y < h; ++y)
            for (int64_t x = 0; x < w; ++x) {
                // On a map 4 wide and 3 high, tile (1, 2) is read from index 1 + 2 * 4 = 9 and
                // becomes tile (2, 2) of a map 3 wide, index 2 + 2 * 3 = 8.
                const size_t from = static_cast<size_t>(x + y * w), to = static_cast<size_t>(y + (w - 1 - x) * h);
                out.terrain[to] = file.terrain[from];
                out.elevation[to] = file.elevation[from];
            }
    }
    // Positions turn with W - x, tiles with W - 1 - x, and the two agree: on a map 4 wide, x = 1.5
    // becomes y = 2.5, just as tile 1 becomes tile 2.
    for (Scenario::Player& p : out.players) {
        for (Scenario::Unit& u : p.units) TurnPosition(w, u.x, u.y);
        TurnPosition(w, p.camera_x, p.camera_y);
    }
    const auto tile = [w](int32_t& x, int32_t& y) { TurnTile(w, x, y); };
    if (out.view_x >= 0 && out.view_y >= 0) tile(out.view_x, out.view_y);
    const auto area = [w](Scenario::Area& a) {
        // An area with an unset corner is left alone; on a map 4 wide, turning -1 would yield 4
        // and the area would no longer look unset.
        if (a.x0 < 0 || a.y0 < 0 || a.x1 < 0 || a.y1 < 0) return;
        const Scenario::Area old = a;
        // The corners turn one by one, which reverses their order on one axis: on a map 10 wide, x
        // from 2 to 5 becomes y0 = 7 and y1 = 4.
        a = {old.y0, static_cast<int32_t>(w - 1 - old.x0), old.y1, static_cast<int32_t>(w - 1 - old.x1)};
    };
    for (Scenario::Trigger& t : out.triggers) {
        for (Scenario::Condition& c : t.conditions) area(c.area);
        for (Scenario::Effect& e : t.effects) {
            if (e.location_x >= 0 && e.location_y >= 0) tile(e.location_x, e.location_y);
            area(e.area);
        }
    }
    return out;
}

// The number's own entry comes first, then its substitute from kDrawsAs, then Grass1. Number 15,
// if the table lacks it, is looked up as 1.
Core::TerrainType TerrainOf(const Data& data, int32_t number) {
    Core::TerrainType t{};
    if (data.art->TerrainForRmsId(number, t)) return t;
    for (const auto& [from, as] : kDrawsAs)
        if (from == number && data.art->TerrainForRmsId(as, t)) return t;
    return Core::TerrainType::Grass1;
}

// Whatever holds a resource obstructs its tile; for the rest the interface entry decides, and a
// unit without one leaves the tile open.
bool Blocks(const Data& data, int32_t unit) {
    Core::ResourceType kind{};
    int32_t amount = 0;
    if (Worth(data, unit, kind, amount)) return true;
    const Core::ArtTables::UnitInterface* card = data.art->GetUnitInterface(unit);
    return card && card->obstruction == 2;
}

Entity Place(Registry& registry, Physics::Grid& grid, int32_t unit, uint8_t player, Vector2D position, Fixed32 facing,
             int32_t variant) {
    const Data& data = Data::Of(registry);
    const Core::Rules::UnitRules* rules = data.Unit(unit);
    if (!rules || !rules->present) return kNull;
    if (OffGrid(grid, position)) return kNull;
    // Tested ahead of the building and unit branches, so a cliff class goes to PlaceCliff whatever
    // its type.
    if (rules->unit_class == 34) return PlaceCliff(registry, grid, unit, position, variant);
    if (Core::Rules::IsBuilding(*rules)) {
        const Core::ArtTables::UnitInterface* card = data.art->GetUnitInterface(unit);
        // A building with no footprint to lay out becomes a map object. For the others, position
        // is reduced to its tile, and facing and variant are not used.
        if (card && card->footprint > 0) {
            const Entity b = Buildings::Place(registry, grid, unit, player, Components::TileOf(position.x),
                                              Components::TileOf(position.y), true);
            if (b != kNull && player == 0) MayBeTaken(registry, b, *rules);
            return b;
        }
        return PlaceObject(registry, grid, unit, player, position, facing, variant);
    }
    // Type 70 is spawned as a unit unless it belongs to player 0 and is of a wild class: class 9
    // is a map object for player 0 but a unit for player 2. Of type 80, classes 51 and 54 alone
    // are spawned.
    const bool spawn = rules->type == 70 ? (player != 0 || rules->unit_class > 58 || !In(kWildClasses, rules->unit_class))
                                          : rules->type == 80 && (rules->unit_class == 51 || rules->unit_class == 54);
    if (!spawn) return PlaceObject(registry, grid, unit, player, position, facing, variant);
    const Entity u = Units::Spawn(registry, unit, player, position);
    if (u == kNull) return kNull;
    if (Components::Sprite* sprite = registry.TryGet<Components::Sprite>(u)) sprite->facing = Heading(facing);
    if (player == 0) MayBeTaken(registry, u, *rules);
    return u;
}

void Remove(Registry& registry, Physics::Grid& grid, Entity entity) {
    if (!registry.Valid(entity)) return;
    if (registry.Has<Components::Building>(entity)) {
        Buildings::Destroy(registry, grid, entity, true);
        return;
    }
    if (const Components::Garrison* g = registry.TryGet<Components::Garrison>(entity)) {
        // A copy is needed, because each nested Remove erases its entity from this very list
        // through the Garrisoned branch below.
        const std::vector<Entity> inside = g->inside;
        for (Entity e : inside) Remove(registry, grid, e);
    }
    if (const Components::Garrisoned* in = registry.TryGet<Components::Garrisoned>(entity)) {
        if (registry.Valid(in->holder))
            if (Components::Garrison* holder = registry.TryGet<Components::Garrison>(in->holder))
                std::erase(holder->inside, entity);
    }
    if (const Components::Identity* id = registry.TryGet<Components::Identity>(entity)) {
        const int32_t unit = id->unit;
        // One that is already Dying is left out, so it is not taken off its owner's count twice.
        // Without an Owner the count is player 0's.
        if (!registry.Has<Components::Dying>(entity)) {
            const Components::Owner* owner = registry.TryGet<Components::Owner>(entity);
            Players::Contribute(registry, owner ? owner->player : 0, unit, 2, -1);
        }
        // Mirrors the end of PlaceObject: the tree mark goes and the tile can be walked on again.
        // Entities with Health did not close a tile there, so they open none here.
        if (!registry.Has<Components::Health>(entity) && Blocks(Data::Of(registry), unit))
            if (const Components::Transform* t = registry.TryGet<Components::Transform>(entity)) {
                const int tx = Components::TileOf(t->position.x), ty = Components::TileOf(t->position.y);
                if (grid.OnMap(tx, ty)) {
                    grid.tiles[static_cast<size_t>(tx + ty * grid.width)].tree = 0;
                    grid.SetWalkable(tx, ty, true);
                }
            }
    }
    // Comes last, since the steps above still read the entity's components.
    registry.Destroy(entity);
}

} // namespace ECS::ScenarioWorld
