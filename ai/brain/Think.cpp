/*
 * Supplies the small steps a think is made of: giving an order, re-reading what the order may have
 * changed, writing a command as text and reading a chat line as a taunt. Issue carries a command
 * out on the registry at once, so the stock and population held in the census may be out of date
 * until Refresh copies them again. When the registry's context holds a Tap, Issue also records the
 * seat and the text from Describe before the command runs. The state shared between the steps is
 * the Turn, whose issued count tells a reader whether orders have gone out since it last looked.
 */
#include "ai/brain/Think.h"

#include "ai/script/Things.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/units/Orders.h"
#include "sim/match/Execute.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>

namespace AI {

// The row is found at compile time, so a call costs one table read. The first of the thing's unit
// slots is the answer.
int32_t MonasteryUnit() {
  constexpr int row = Lang::FindThing("monastery");
  if constexpr (row < 0) return -1;
  else return Lang::Table()[static_cast<size_t>(row)].units[0];
}

// "105" gives 105 and "007" gives 7. A minus sign is accepted, but only "-0" passes with one, as
// 0; "-5" parses to -5 and fails the range test at the end. Spaces, a plus sign or any other
// character give -1.
int TauntNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') { negative = true; ++i; }
  // Catches both the empty text and a lone minus sign, which would otherwise pass through the loop
  // as 0.
  if (i == text.size()) return -1;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    // The cap keeps a long run of digits from overflowing. Once n reaches 1000 it stays there, and
    // 1000 is still outside 0 to 255, so "99999999999999999999" is refused like "1000".
    n = std::min<int64_t>(n * 10 + (text[i] - '0'), 1000);
  }
  if (negative) n = -n;
  return n >= 0 && n <= 255 ? static_cast<int>(n) : -1;
}

// Copies the stock and population only: the census's sites, idle villagers and builder count stay
// as they are, so an action that changes those must update them itself. A seat without a player
// leaves the census untouched.
void Refresh(Turn& turn) {
  const ECS::Players::Player* p = ECS::Players::Find(turn.registry, turn.seat);
  if (!p) return;
  // The index is cast straight to Core::ResourceType, so census.stock is in that order. An amount
  // too large for 32 bits is stored as the nearest limit instead of wrapping round.
  for (int r = 0; r < 4; ++r)
    turn.census.stock[static_cast<size_t>(r)] = static_cast<int32_t>(
        std::clamp<int64_t>(ECS::Players::Stock(*p, static_cast<Core::ResourceType>(r)), INT32_MIN, INT32_MAX));
  turn.census.populationUsed = ECS::Population::Used(turn.registry, turn.seat);
  turn.census.populationCapacity = ECS::Population::Capacity(turn.registry, turn.seat);
}

// Does not report whether the order took effect, and counts it in either case. A caller that needs
// the outcome must read the world again, as SetStance does with the diplomacy table.
void Issue(Turn& turn, const Core::Command& command) {
  ++turn.issued;
  if (Tap* tap = turn.registry.Ctx().Find<Tap>()) {
    // Both lists grow together, so entry i of seats belongs to entry i of lines.
    tap->seats.push_back(turn.seat);
    tap->lines.push_back(Describe(command));
  }
  ECS::Orders::Execute(turn.registry, turn.grid, command);
}

// A chat command from player 1 to recipient 3 with audience 2 and text 11 ends in "chat 2 3 '11'
// by 1", after the kind number. A command type without a branch below still yields its kind
// number, and its player if it has one.
std::string Describe(const Core::Command& command) {
  return std::visit(
      [&](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        // The number is the position of the type in the command variant, so reordering the variant
        // changes recorded text.
        std::string s = "kind " + std::to_string(command.index());
        // Positions are written as the raw integers of the fixed-point values, so two commands
        // that differ in the last bit differ in the text too.
        if constexpr (std::is_same_v<T, Core::MoveCommand>)
          s += " move " + std::to_string(c.unit) + " " + std::to_string(c.x.raw) + " " + std::to_string(c.y.raw);
        else if constexpr (std::is_same_v<T, Core::FormationMoveCommand>) {
          s += " formation";
          // The list is written without a length: the last three numbers before any "by" are x, y
          // and the formation, and all before them are units.
          for (Core::EntityId u : c.units) s += " " + std::to_string(u);
          s += " " + std::to_string(c.x.raw) + " " + std::to_string(c.y.raw) + " " +
               std::to_string(static_cast<int>(c.formation));
        } else if constexpr (std::is_same_v<T, Core::AttackCommand>)
          s += " attack " + std::to_string(c.attacker) + " " + std::to_string(c.target);
        else if constexpr (std::is_same_v<T, Core::GarrisonCommand>)
          s += " garrison " + std::to_string(c.unit) + " " + std::to_string(c.holder);
        else if constexpr (std::is_same_v<T, Core::UnloadCommand>)
          s += " unload " + std::to_string(c.transport) + " " + std::to_string(c.x.raw) + " " + std::to_string(c.y.raw);
        else if constexpr (std::is_same_v<T, Core::RelicCommand>)
          s += " relic " + std::to_string(c.monk) + " " + std::to_string(c.target);
        else if constexpr (std::is_same_v<T, Core::DiplomacyCommand>)
          s += " stance " + std::to_string(c.other_player) + " " + std::to_string(c.stance);
        else if constexpr (std::is_same_v<T, Core::GatherCommand>)
          s += " gather " + std::to_string(c.worker) + " " + std::to_string(c.target);
        else if constexpr (std::is_same_v<T, Core::StopCommand>)
          s += " stop " + std::to_string(c.unit);
        else if constexpr (std::is_same_v<T, Core::BuildCommand>)
          s += " build " + std::to_string(c.builder) + " " + std::to_string(c.unit_id) + " " + std::to_string(c.tile_x) +
               " " + std::to_string(c.tile_y);
        else if constexpr (std::is_same_v<T, Core::WallCommand>) {
          s += " wall";
          // As with the formation, the builders have no count; the five numbers after them are the
          // unit and the two end tiles.
          for (Core::EntityId u : c.builders) s += " " + std::to_string(u);
          s += " " + std::to_string(c.unit_id) + " " + std::to_string(c.tile_x0) + " " + std::to_string(c.tile_y0) + " " +
               std::to_string(c.tile_x1) + " " + std::to_string(c.tile_y1);
        } else if constexpr (std::is_same_v<T, Core::TrainCommand>)
          s += " train " + std::to_string(c.building) + " " + std::to_string(c.unit_id);
        else if constexpr (std::is_same_v<T, Core::ResearchCommand>)
          s += " research " + std::to_string(c.building) + " " + std::to_string(c.tech_id);
        else if constexpr (std::is_same_v<T, Core::DeleteCommand>)
          s += " delete " + std::to_string(c.entity);
        else if constexpr (std::is_same_v<T, Core::MarketCommand>)
          s += " market " + std::to_string(c.market) + " " + std::to_string(c.resource) + " " + std::to_string(c.batches) +
               " " + std::to_string(c.buy);
        else if constexpr (std::is_same_v<T, Core::TributeCommand>)
          s += " tribute " + std::to_string(c.recipient) + " " + std::to_string(c.resource) + " " + std::to_string(c.amount);
        else if constexpr (std::is_same_v<T, Core::ComputerResourceCommand>)
          s += " resource " + std::to_string(c.resource) + " " + std::to_string(c.amount);
        else if constexpr (std::is_same_v<T, Core::DifficultyCommand>)
          s += " difficulty " + std::to_string(c.which) + " " + std::to_string(c.value);
        else if constexpr (std::is_same_v<T, Core::TreasonCommand>)
          s += " treason " + std::to_string(c.entity);
        else if constexpr (std::is_same_v<T, Core::ResignCommand>)
          s += " resign";
        else if constexpr (std::is_same_v<T, Core::ChatCommand>)
          s += " chat " + std::to_string(c.audience) + " " + std::to_string(c.recipient) + " '" + c.text + "'";
        // The test is made for each command type at compile time, so a type without a player field
        // compiles and leaves this part out.
        if constexpr (requires { c.player; }) s += " by " + std::to_string(c.player);
        return s;
      },
      static_cast<const Core::CommandVariant&>(command));
}

} // namespace AI
