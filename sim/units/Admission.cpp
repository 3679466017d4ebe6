// The door of the orders: every field of a command that is not an entity is held to its range here,
// before any handler reads it. Entities are left to the handlers, which look each one up anyway (and
// whose rules for who may command what differ by kind).
#include "sim/units/OrderHandlers.h"
#include "sim/units/Orders.h"

#include "sim/Components.h"
#include "sim/BuildingService.h"
#include "sim/Registry.h"
#include "sim/CombatComponents.h"
#include "sim/BuildingComponents.h"
#include "sim/map/Grid.h"

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace ECS::Orders {

namespace {

// Answers yes or no to a whole command before it is carried out. Admissible tests the issuer, then
// std::visit picks the Door overload for the command's type, and that overload joins the small
// range tests below. Nothing is clamped or changed: one field out of range refuses the entire
// command.
constexpr uint8_t kMostPlayer = 8;
// The longest text the command encoding can carry (its U16 length).
constexpr size_t kMostText = 0xFFFF;

// The number is unsigned, so only the top needs a test. 0 passes, and callers that must exclude it
// do so themselves.
bool Player(uint8_t p) { return p <= kMostPlayer; }
// Counts entries, not distinct units: duplicates use up the limit, and an empty list passes.
bool List(const std::vector<Core::EntityId>& units) { return units.size() <= kMaxCommandUnits; }
bool Tile(const Physics::Grid& grid, int32_t x, int32_t y) { return grid.OnMap(x, y); }
// A position is judged by the tile it falls in, so it meets the same map bounds as a tile command.
bool Point(const Physics::Grid& grid, Core::Fixed32 x, Core::Fixed32 y) {
    return grid.OnMap(Components::TileOf(x), Components::TileOf(y));
}
// An enum can hold a number that names no enumerator, so the raw byte is compared. This relies on
// Split keeping the highest value.
bool Shape(Core::Formation f) { return static_cast<uint8_t>(f) <= static_cast<uint8_t>(Core::Formation::Split); }

// One overload for each command type. The grid is held by reference, so a Door must not outlive
// it.
struct Door {
    const Physics::Grid& grid;

    bool operator()(const Core::MoveCommand& c) const { return Point(grid, c.x, c.y); }
    bool operator()(const Core::GatherCommand&) const { return true; }
    bool operator()(const Core::AttackCommand&) const { return true; }
    // Only negative ids are refused here; whether the id names a unit is not asked.
    bool operator()(const Core::BuildCommand& c) const { return c.unit_id >= 0 && Tile(grid, c.tile_x, c.tile_y); }
    bool operator()(const Core::DeleteCommand&) const { return true; }
    bool operator()(const Core::TrainCommand& c) const { return c.unit_id >= 0 && List(c.buildings); }
    // The slot is signed, so both ends are tested; the last one allowed is kQueueSize - 1.
    bool operator()(const Core::CancelTrainCommand& c) const {
        return c.queue_slot >= 0 && c.queue_slot < Production::kQueueSize;
    }
    bool operator()(const Core::ResearchCommand& c) const { return c.tech_id >= 0 && List(c.buildings); }
    bool operator()(const Core::RallyCommand& c) const { return Point(grid, c.x, c.y); }
    bool operator()(const Core::FormationMoveCommand& c) const {
        return List(c.units) && Point(grid, c.x, c.y) && Shape(c.formation);
    }
    bool operator()(const Core::StanceCommand& c) const { return c.stance < Components::kStanceCount; }
    bool operator()(const Core::StopCommand&) const { return true; }
    bool operator()(const Core::GarrisonCommand&) const { return true; }
    bool operator()(const Core::UngarrisonCommand&) const { return true; }
    bool operator()(const Core::TownBellCommand&) const { return true; }
    bool operator()(const Core::PatrolCommand& c) const { return List(c.units) && Point(grid, c.x, c.y); }
    bool operator()(const Core::GuardCommand& c) const { return List(c.units); }
    bool operator()(const Core::FollowCommand& c) const { return List(c.units); }
    bool operator()(const Core::HealCommand&) const { return true; }
    bool operator()(const Core::RelicCommand&) const { return true; }
    bool operator()(const Core::UnloadCommand& c) const { return Point(grid, c.x, c.y); }
    bool operator()(const Core::ResignCommand&) const { return true; }
    // Resources 0 to 2 only, where a tribute also takes 3. Batches of 1 and 5 pass, 0 and 6 do
    // not.
    bool operator()(const Core::MarketCommand& c) const { return c.resource <= 2 && c.batches >= 1 && c.batches <= 5; }
    bool operator()(const Core::TradeCommand&) const { return true; }
    // Player alone would let recipient 0 through, so the lower bound is added. An amount of 0 is
    // refused too.
    bool operator()(const Core::TributeCommand& c) const {
        return c.recipient >= 1 && Player(c.recipient) && c.resource <= 3 && c.amount >= 1;
    }
    // Stances 0, 1 and 3 pass; 2 is a gap in the range and is refused.
    bool operator()(const Core::DiplomacyCommand& c) const {
        return Player(c.other_player) && (c.stance <= 1 || c.stance == 3);
    }
    bool operator()(const Core::AlliedVictoryCommand&) const { return true; }
    // The recipient matters only for audience 2: a recipient of 200 passes with audience 0 and is
    // refused with audience 2.
    bool operator()(const Core::ChatCommand& c) const {
        return c.audience <= 2 && (c.audience != 2 || Player(c.recipient)) && c.text.size() <= kMostText;
    }
    bool operator()(const Core::FlareCommand& c) const { return Point(grid, c.x, c.y); }
    // Only the second end follows the pointer, which may leave the map: Walls::Lay holds it to the map.
    bool operator()(const Core::WallCommand& c) const {
        return List(c.builders) && c.unit_id >= 0 && Tile(grid, c.tile_x0, c.tile_y0);
    }
    bool operator()(const Core::GateCommand&) const { return true; }
    bool operator()(const Core::RepairCommand& c) const { return List(c.units); }
    bool operator()(const Core::PackCommand& c) const { return List(c.units); }
    bool operator()(const Core::CheatCommand&) const { return true; }
    // Needs its own lower bound on the resource, as a negative one would pass the upper test.
    bool operator()(const Core::ComputerResourceCommand& c) const {
        return c.resource >= 0 && c.resource <= 3 && c.amount >= 1;
    }
    bool operator()(const Core::SelectionCommand& c) const { return List(c.units); }
    bool operator()(const Core::WaypointCommand& c) const {
        return List(c.units) && Point(grid, c.x, c.y) && Shape(c.formation);
    }
    bool operator()(const Core::TreasonCommand&) const { return true; }
    bool operator()(const Core::DropOffCommand&) const { return true; }
    bool operator()(const Core::BackToWorkCommand&) const { return true; }
    // OnForm repeats both of these tests, so a change to either limit has to be made in both
    // places.
    bool operator()(const Core::FormCommand& c) const { return List(c.units) && Shape(c.formation); }
    bool operator()(const Core::DisbandCommand& c) const { return List(c.units); }
    bool operator()(const Core::DifficultyCommand& c) const { return c.which <= 1; }
};

} // namespace

// The empty variant must be tested first: std::visit throws on one, and the short-circuit keeps
// IssuerOf from being called with it.
bool Admissible(const Physics::Grid& grid, const Core::Command& command) {
    if (command.valueless_by_exception() || !Player(Core::IssuerOf(command))) return false;
    // The Door is a temporary that lives just for this call, which keeps its grid reference valid.
    return std::visit(Door{grid}, command);
}

} // namespace ECS::Orders
