/*
 * Compiles the command variant's copies, moves, destruction and its constructor from each struct
 * once, and reads the issuing player of any command. One macro list drives the constructor
 * instantiations, and a static_assert holds that list to the variant's order. The player lookup is
 * built from the variant's indices, not from the list.
 */
#include "core/Commands.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace Core {

Command::Command() noexcept = default;
Command::Command(const Command& other) = default;
Command::Command(Command&& other) noexcept = default;
Command& Command::operator=(const Command& other) = default;
Command& Command::operator=(Command&& other) noexcept = default;
Command::~Command() = default;

template <class T>
    requires kAlternativeOf<T, CommandVariant>
Command::Command(T alternative) : CommandVariant(std::move(alternative)) {}

// Every alternative, in the variant's order.
#define FM_COMMAND_STRUCTS(X) \
    X(MoveCommand) \
    X(GatherCommand) \
    X(AttackCommand) \
    X(BuildCommand) \
    X(DeleteCommand) \
    X(TrainCommand) \
    X(CancelTrainCommand) \
    X(ResearchCommand) \
    X(RallyCommand) \
    X(FormationMoveCommand) \
    X(StanceCommand) \
    X(StopCommand) \
    X(GarrisonCommand) \
    X(UngarrisonCommand) \
    X(TownBellCommand) \
    X(PatrolCommand) \
    X(GuardCommand) \
    X(FollowCommand) \
    X(HealCommand) \
    X(RelicCommand) \
    X(UnloadCommand) \
    X(ResignCommand) \
    X(MarketCommand) \
    X(TradeCommand) \
    X(TributeCommand) \
    X(DiplomacyCommand) \
    X(AlliedVictoryCommand) \
    X(ChatCommand) \
    X(FlareCommand) \
    X(WallCommand) \
    X(GateCommand) \
    X(RepairCommand) \
    X(PackCommand) \
    X(CheatCommand) \
    X(ComputerResourceCommand) \
    X(SelectionCommand) \
    X(WaypointCommand) \
    X(TreasonCommand) \
    X(DropOffCommand) \
    X(BackToWorkCommand) \
    X(FormCommand) \
    X(DisbandCommand) \
    X(DifficultyCommand)
// The constructor template's body is visible in this file alone, so a struct without its
// instantiation here would fail to link wherever it is turned into a Command.
#define FM_MADE_FROM(T) template Command::Command(T);
FM_COMMAND_STRUCTS(FM_MADE_FROM)
#undef FM_MADE_FROM
#define FM_LISTED(T) T,
namespace {
// FM_LISTED leaves a comma after every name, so the list needs a closing type; CommandsAndEnd
// appends the same one to the real variant before the two are compared.
struct CommandListEnd {};
template <class V>
struct CommandsAndEnd;
template <class... A>
struct CommandsAndEnd<std::variant<A...>> { using Type = std::variant<A..., CommandListEnd>; };
static_assert(std::is_same_v<std::variant<FM_COMMAND_STRUCTS(FM_LISTED) CommandListEnd>,
                             CommandsAndEnd<CommandVariant>::Type>,
              "the list above is not the variant's alternatives in order");
} // namespace
#undef FM_LISTED
#undef FM_COMMAND_STRUCTS

namespace {

// One reader per alternative, indexed by the wire code.
template <size_t... I>
uint8_t PlayerOf(const Command& c, std::index_sequence<I...>) {
    using Read = uint8_t (*)(const Command&);
    static constexpr Read kRead[] = {[](const Command& v) { return std::get_if<I>(&v)->player; }...};
    return kRead[c.index()](c);
}

} // namespace

uint8_t IssuerOf(const Command& c) {
    return PlayerOf(c, std::make_index_sequence<kCommandKinds>());
}

} // namespace Core
