// Core::Command — everything a player does to the world, as one of 43 plain structs. The variant's
// index is fixed by the order below and is also the command's code on the wire; the network, recorded
// games and the orders stage all rely on it.
//
// Shared conventions of the structs:
//   - an object is named by its EntityId (the registry's raw 32-bit entity value), kNoEntity for none;
//   - a point is x then y as Core::Fixed32, in tiles; a tile is two i32 tile coordinates;
//   - a unit or technology id is the i32 key of the rules tables;
//   - a group is a vector of EntityId in the order the issuer listed them;
//   - the issuing player (1..8) is the last field, except that Train and Research keep their list of
//     further buildings after it (the codec writes the list first so the player byte stays last).
// Lists and texts are owned by value, so a command is a self-contained value.
#pragma once

#include "core/Fixed32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Core {

// The registry's raw entity value (low 20 bits index, high 12 bits version); core/ does not see the registry.
using EntityId = uint32_t;
inline constexpr EntityId kNoEntity = 0xFFFFFFFFu;

// Formation kind of the FormationMove, Waypoint and Form commands; other byte values may arrive.
enum class Formation : uint8_t { Line = 0, Staggered = 1, Box = 2, Split = 3 };

struct MoveCommand { EntityId unit = kNoEntity; Fixed32 x, y; uint8_t player = 0; };
struct GatherCommand { EntityId worker = kNoEntity; EntityId target = kNoEntity; uint8_t player = 0; };
// Attacks, or converts, the target.
struct AttackCommand { EntityId attacker = kNoEntity; EntityId target = kNoEntity; uint8_t player = 0; };
// Lays a foundation of unit_id at the tile and builds it.
struct BuildCommand { EntityId builder = kNoEntity; int32_t unit_id = -1; int32_t tile_x = 0, tile_y = 0; uint8_t player = 0; };
struct DeleteCommand { EntityId entity = kNoEntity; uint8_t player = 0; };
// buildings: further buildings among which the handler may choose.
struct TrainCommand { EntityId building = kNoEntity; int32_t unit_id = -1; uint8_t player = 0; std::vector<EntityId> buildings; };
struct CancelTrainCommand { EntityId building = kNoEntity; int32_t queue_slot = 0; uint8_t player = 0; };
struct ResearchCommand { EntityId building = kNoEntity; int32_t tech_id = -1; uint8_t player = 0; std::vector<EntityId> buildings; };
// A target equal to the building removes the rally point.
struct RallyCommand { EntityId building = kNoEntity; Fixed32 x, y; EntityId target = kNoEntity; uint8_t player = 0; };
struct FormationMoveCommand { std::vector<EntityId> units; Fixed32 x, y; Formation formation = Formation::Line; uint8_t player = 0; };
// Stance 0..3; other values are ignored by the handler.
struct StanceCommand { EntityId unit = kNoEntity; uint8_t stance = 0; uint8_t player = 0; };
struct StopCommand { EntityId unit = kNoEntity; uint8_t player = 0; };
struct GarrisonCommand { EntityId unit = kNoEntity; EntityId holder = kNoEntity; uint8_t player = 0; };
struct UngarrisonCommand { EntityId holder = kNoEntity; uint8_t player = 0; };
struct TownBellCommand { EntityId building = kNoEntity; uint8_t player = 0; };
// Between each unit's position and the point.
struct PatrolCommand { std::vector<EntityId> units; Fixed32 x, y; uint8_t player = 0; };
struct GuardCommand { std::vector<EntityId> units; EntityId target = kNoEntity; uint8_t player = 0; };
struct FollowCommand { std::vector<EntityId> units; EntityId target = kNoEntity; uint8_t player = 0; };
struct HealCommand { EntityId monk = kNoEntity; EntityId target = kNoEntity; uint8_t player = 0; };
// Target: the relic to fetch, or the monastery to put it into.
struct RelicCommand { EntityId monk = kNoEntity; EntityId target = kNoEntity; uint8_t player = 0; };
struct UnloadCommand { EntityId transport = kNoEntity; Fixed32 x, y; uint8_t player = 0; };
struct ResignCommand { uint8_t player = 0; };
// Buy (buy != 0) or sell 1..5 batches of resource 0..2; other values are ignored by the handler.
struct MarketCommand { EntityId market = kNoEntity; uint8_t resource = 0; uint8_t batches = 0; uint8_t buy = 0; uint8_t player = 0; };
struct TradeCommand { EntityId trader = kNoEntity; EntityId target = kNoEntity; uint8_t player = 0; };
// player is the sender.
struct TributeCommand { uint8_t recipient = 0; uint8_t resource = 0; int32_t amount = 0; uint8_t player = 0; };
// Stance towards other_player: 0 ally, 1 neutral, 3 enemy.
struct DiplomacyCommand { uint8_t other_player = 0; uint8_t stance = 0; uint8_t player = 0; };
struct AlliedVictoryCommand { uint8_t on = 0; uint8_t player = 0; };
// Audience 0 everyone, 1 the player's allies, 2 the recipient alone.
struct ChatCommand { uint8_t audience = 0; uint8_t recipient = 0; std::string text; uint8_t player = 0; };
struct FlareCommand { Fixed32 x, y; uint8_t player = 0; };
// A wall of unit_id along the line between the two tiles.
struct WallCommand { std::vector<EntityId> builders; int32_t unit_id = -1; int32_t tile_x0 = 0, tile_y0 = 0, tile_x1 = 0, tile_y1 = 0; uint8_t player = 0; };
struct GateCommand { EntityId gate = kNoEntity; uint8_t locked = 0; uint8_t player = 0; };
// Villagers build or repair the target.
struct RepairCommand { std::vector<EntityId> units; EntityId target = kNoEntity; uint8_t player = 0; };
// pack 1 packs, 0 unpacks.
struct PackCommand { std::vector<EntityId> units; uint8_t pack = 0; uint8_t player = 0; };
struct CheatCommand { int32_t code = 0; uint8_t player = 0; };
// Adds amount (> 0) of resource 0..3 to a computer player; ignored for a human seat.
struct ComputerResourceCommand { int32_t resource = 0; int32_t amount = 0; uint8_t player = 0; };
// The player's current selection, kept for scenario triggers.
struct SelectionCommand { std::vector<EntityId> units; uint8_t player = 0; };
// Appends a waypoint, or starts walking when idle.
struct WaypointCommand { std::vector<EntityId> units; Fixed32 x, y; Formation formation = Formation::Line; uint8_t player = 0; };
// Treason on the entity's owner.
struct TreasonCommand { EntityId entity = kNoEntity; uint8_t player = 0; };
struct DropOffCommand { EntityId worker = kNoEntity; EntityId drop_site = kNoEntity; uint8_t player = 0; };
// Villagers garrisoned in the building return to their work.
struct BackToWorkCommand { EntityId building = kNoEntity; uint8_t player = 0; };
struct FormCommand { std::vector<EntityId> units; Formation formation = Formation::Line; uint8_t player = 0; };
struct DisbandCommand { std::vector<EntityId> units; uint8_t player = 0; };
// which 0 "ability-to-dodge-missiles", 1 "ability-to-maintain-distance"; value cut to 100; other which ignored.
struct DifficultyCommand { uint8_t which = 0; uint8_t value = 0; uint8_t player = 0; };

// The alternatives of a player command, in wire-code order (0..42).
using CommandVariant = std::variant<
    MoveCommand, GatherCommand, AttackCommand, BuildCommand, DeleteCommand, TrainCommand, CancelTrainCommand,
    ResearchCommand, RallyCommand, FormationMoveCommand, StanceCommand, StopCommand, GarrisonCommand,
    UngarrisonCommand, TownBellCommand, PatrolCommand, GuardCommand, FollowCommand, HealCommand, RelicCommand,
    UnloadCommand, ResignCommand, MarketCommand, TradeCommand, TributeCommand, DiplomacyCommand,
    AlliedVictoryCommand, ChatCommand, FlareCommand, WallCommand, GateCommand, RepairCommand, PackCommand,
    CheatCommand, ComputerResourceCommand, SelectionCommand, WaypointCommand, TreasonCommand, DropOffCommand,
    BackToWorkCommand, FormCommand, DisbandCommand, DifficultyCommand>;

// One player command; index() is the wire code, 0..42. A variant in all but name: its making, copies, moves
// and destruction are compiled once, in Commands.cpp, since each of them is a visit over 43 alternatives
// that would otherwise be generated again in every file that keeps a command.
template <class T, class V>
inline constexpr bool kAlternativeOf = false;
template <class T, class... A>
inline constexpr bool kAlternativeOf<T, std::variant<A...>> = (std::is_same_v<T, A> || ...);

struct Command : CommandVariant {
    // From one of the structs above, also compiled once: the variant's constructor from an alternative
    // needs its destruction, so every file that made a command compiled that visit too.
    // By value: one instantiation a struct, whatever the argument's kind.
    template <class T>
        requires kAlternativeOf<T, CommandVariant>
    Command(T alternative);  // NOLINT: implicit, as the variant's
    using CommandVariant::operator=;
    Command() noexcept;
    Command(const Command& other);
    Command(Command&& other) noexcept;
    Command& operator=(const Command& other);
    Command& operator=(Command&& other) noexcept;
    ~Command();
};

} // namespace Core

// std::variant_size and std::variant_alternative see through the name.
namespace std {
template <>
struct variant_size<Core::Command> : variant_size<Core::CommandVariant> {};
template <size_t I>
struct variant_alternative<I, Core::Command> : variant_alternative<I, Core::CommandVariant> {};
} // namespace std

namespace Core {

inline constexpr size_t kCommandKinds = 43;
static_assert(std::variant_size_v<Command> == kCommandKinds);

// The wire code of a struct type, at compile time: CommandIndex<ChatCommand> is 27.
template <typename T, size_t I = 0>
constexpr size_t CommandIndex() {
    static_assert(I < kCommandKinds, "not a command struct");
    if constexpr (std::is_same_v<std::variant_alternative_t<I, Command>, T>) return I;
    else return CommandIndex<T, I + 1>();
}

// The issuing player of any command.
uint8_t IssuerOf(const Command& c);

} // namespace Core
