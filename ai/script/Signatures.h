// AI::Lang, facts and actions: the keywords of a rule's conditions (facts) and consequences (actions),
// each with the kinds of its up to four arguments. A fact's or action's id is its row, and compiled
// programs store ids, so the order of the rows is part of their meaning. Constant data.
//
//   1. Param, Signature       the kind of one argument; one keyword with its arguments
//   2. kFacts, kActions       the 107 facts and the 54 actions
//   3. FindFact, FindAction   a keyword's id
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace AI::Lang {

// ---- 1. Records -----------------------------------------------------------------------------------

// The kind of one argument; one byte. What the compiled program keeps for each is told beside it.
enum class Param : std::uint8_t {
  Number = 0,               // an integer or named constant: the number
  RelOp = 1,                // a word of kRelOps: the RelOp code 0-5
  Player = 2,               // 0-8, a wildcard (100 + value) or, in actions, a variable (200 + value)
  Unit = 3,                 // a thing of kind Unit or a unique-unit word (not the upgrade): its row
  Building = 4,             // a thing of kind Building: its row
  Research = 5,             // a thing of kind Research, Age or MyUniqueUnitUpgrade: its row
  Age = 6,                  // a word of kAges, or a number: the age
  Civ = 7,                  // a word of kCivs: the civilisation id
  Difficulty = 8,           // a word of kDifficulties: 0-4
  MapType = 9,              // a word of kMapTypeNames: its row 0-15
  MapSize = 10,             // a word of kMapSizes: 0-5
  Resource = 11,            // a word of kResources: 0-3
  Commodity = 12,           // a resource word, as a market commodity: 0-3
  Stance = 13,              // a word of kStances: 0-2
  StartingResources = 14,   // a word of kStartingResources: 0-2
  StrategicNumber = 15,     // a strategic-number name or its alias: the id 0-129
  Text = 16,                // a quoted text: its index among the program's texts
  WallType = 17,            // palisade-wall, stone-wall, fortified-wall or stone-wall-line: row 25-28
  DifficultyParameter = 18, // a word of kDifficultyParameters: 0 or 1
  VictoryCondition = 19,    // a word of kVictoryConditions: 0-4
  EventType = 20,           // the word of kEventTypes: 0
  None = 21,                // no argument
};

inline constexpr int kMaxParams = 4;

// One fact or action. Only the first `count` kinds mean anything; a keyword without arguments holds
// None in all four, the others hold Number (0) beyond `count`.
struct Signature {
  std::string_view name;                  // the keyword, lower case
  std::array<Param, kMaxParams> params{};
  std::int32_t count = 0;                 // 0-4
};

namespace Rows {

template <class... Kinds>
constexpr Signature Sig(std::string_view name, Kinds... kinds) {
  static_assert(sizeof...(kinds) <= kMaxParams);
  Signature s{name, {}, static_cast<std::int32_t>(sizeof...(kinds))};
  if constexpr (sizeof...(kinds) == 0) {
    s.params = {Param::None, Param::None, Param::None, Param::None};
  } else {
    std::size_t i = 0;
    ((s.params[i++] = kinds), ...);
  }
  return s;
}

} // namespace Rows

// ---- 2. The tables --------------------------------------------------------------------------------

inline constexpr int kFactCount = 107;
inline constexpr int kActionCount = 54;

// `true` and `false` first, then alphabetical. A RelOp argument is always the second-to-last: the fact
// compares what it measures with the last argument under it.
inline constexpr std::array<Signature, kFactCount> kFacts{{
    Rows::Sig("true"),                                                                              // 0
    Rows::Sig("false"),
    Rows::Sig("attack-soldier-count", Param::RelOp, Param::Number),
    Rows::Sig("attack-warboat-count", Param::RelOp, Param::Number),
    Rows::Sig("building-available", Param::Building),
    Rows::Sig("building-count", Param::RelOp, Param::Number),                                       // 5
    Rows::Sig("building-count-total", Param::RelOp, Param::Number),
    Rows::Sig("building-type-count", Param::Building, Param::RelOp, Param::Number),
    Rows::Sig("building-type-count-total", Param::Building, Param::RelOp, Param::Number),
    Rows::Sig("can-afford-building", Param::Building),
    Rows::Sig("can-afford-complete-wall", Param::Number, Param::WallType),                          // 10
    Rows::Sig("can-afford-research", Param::Research),
    Rows::Sig("can-afford-unit", Param::Unit),
    Rows::Sig("can-build", Param::Building),
    Rows::Sig("can-build-gate", Param::Number),
    Rows::Sig("can-build-gate-with-escrow", Param::Number),                                         // 15
    Rows::Sig("can-build-wall", Param::Number, Param::WallType),
    Rows::Sig("can-build-wall-with-escrow", Param::Number, Param::WallType),
    Rows::Sig("can-build-with-escrow", Param::Building),
    Rows::Sig("can-buy-commodity", Param::Commodity),
    Rows::Sig("can-research", Param::Research),                                                     // 20
    Rows::Sig("can-research-with-escrow", Param::Research),
    Rows::Sig("can-sell-commodity", Param::Commodity),
    Rows::Sig("can-spy"),
    Rows::Sig("can-spy-with-escrow"),
    Rows::Sig("can-train", Param::Unit),                                                            // 25
    Rows::Sig("can-train-with-escrow", Param::Unit),
    Rows::Sig("cc-players-building-count", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("cc-players-building-type-count", Param::Player, Param::Building, Param::RelOp, Param::Number),
    Rows::Sig("cc-players-unit-count", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("cc-players-unit-type-count", Param::Player, Param::Unit, Param::RelOp, Param::Number),  // 30
    Rows::Sig("cheats-enabled"),
    Rows::Sig("civ-selected", Param::Civ),
    Rows::Sig("civilian-population", Param::RelOp, Param::Number),
    Rows::Sig("commodity-buying-price", Param::Commodity, Param::RelOp, Param::Number),
    Rows::Sig("commodity-selling-price", Param::Commodity, Param::RelOp, Param::Number),            // 35
    Rows::Sig("current-age", Param::RelOp, Param::Age),
    Rows::Sig("current-age-time", Param::RelOp, Param::Number),
    Rows::Sig("current-score", Param::RelOp, Param::Number),
    Rows::Sig("death-match-game"),
    Rows::Sig("defend-soldier-count", Param::RelOp, Param::Number),                                 // 40
    Rows::Sig("defend-warboat-count", Param::RelOp, Param::Number),
    Rows::Sig("difficulty", Param::RelOp, Param::Difficulty),
    Rows::Sig("doctrine", Param::Number),
    Rows::Sig("dropsite-min-distance", Param::Resource, Param::RelOp, Param::Number),
    Rows::Sig("enemy-buildings-in-town"),                                                           // 45
    Rows::Sig("enemy-captured-relics"),
    Rows::Sig("escrow-amount", Param::Resource, Param::RelOp, Param::Number),
    Rows::Sig("event-detected", Param::EventType, Param::Number),
    Rows::Sig("food-amount", Param::RelOp, Param::Number),
    Rows::Sig("game-time", Param::RelOp, Param::Number),                                            // 50
    Rows::Sig("goal", Param::Number, Param::Number),
    Rows::Sig("gold-amount", Param::RelOp, Param::Number),
    Rows::Sig("housing-headroom", Param::RelOp, Param::Number),
    Rows::Sig("idle-farm-count", Param::RelOp, Param::Number),
    Rows::Sig("map-size", Param::MapSize),                                                          // 55
    Rows::Sig("map-type", Param::MapType),
    Rows::Sig("military-population", Param::RelOp, Param::Number),
    Rows::Sig("player-computer", Param::Player),
    Rows::Sig("player-human", Param::Player),
    Rows::Sig("player-in-game", Param::Player),                                                     // 60
    Rows::Sig("player-number", Param::Player),
    Rows::Sig("player-resigned", Param::Player),
    Rows::Sig("player-valid", Param::Player),
    Rows::Sig("players-building-count", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("players-building-type-count", Param::Player, Param::Building, Param::RelOp, Param::Number),  // 65
    Rows::Sig("players-civ", Param::Player, Param::Civ),
    Rows::Sig("players-civilian-population", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("players-current-age", Param::Player, Param::RelOp, Param::Age),
    Rows::Sig("players-current-age-time", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("players-military-population", Param::Player, Param::RelOp, Param::Number),           // 70
    Rows::Sig("players-population", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("players-score", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("players-stance", Param::Player, Param::Stance),
    Rows::Sig("players-tribute", Param::Player, Param::Resource, Param::RelOp, Param::Number),
    Rows::Sig("players-tribute-memory", Param::Player, Param::Resource, Param::RelOp, Param::Number),  // 75
    Rows::Sig("players-unit-count", Param::Player, Param::RelOp, Param::Number),
    Rows::Sig("players-unit-type-count", Param::Player, Param::Unit, Param::RelOp, Param::Number),
    Rows::Sig("population", Param::RelOp, Param::Number),
    Rows::Sig("population-cap", Param::RelOp, Param::Number),
    Rows::Sig("population-headroom", Param::RelOp, Param::Number),                                  // 80
    Rows::Sig("random-number", Param::RelOp, Param::Number),
    Rows::Sig("regicide-game"),
    Rows::Sig("research-available", Param::Research),
    Rows::Sig("research-completed", Param::Research),
    Rows::Sig("resource-found", Param::Resource),                                                   // 85
    Rows::Sig("shared-goal", Param::Number, Param::Number),
    Rows::Sig("sheep-and-forage-too-far"),
    Rows::Sig("soldier-count", Param::RelOp, Param::Number),
    Rows::Sig("stance-toward", Param::Player, Param::Stance),
    Rows::Sig("starting-age", Param::RelOp, Param::Age),                                            // 90
    Rows::Sig("starting-resources", Param::RelOp, Param::StartingResources),
    Rows::Sig("stone-amount", Param::RelOp, Param::Number),
    Rows::Sig("strategic-number", Param::StrategicNumber, Param::RelOp, Param::Number),
    Rows::Sig("taunt-detected", Param::Player, Param::Number),
    Rows::Sig("timer-triggered", Param::Number),                                                    // 95
    Rows::Sig("town-under-attack"),
    Rows::Sig("unit-available", Param::Unit),
    Rows::Sig("unit-count", Param::RelOp, Param::Number),
    Rows::Sig("unit-count-total", Param::RelOp, Param::Number),
    Rows::Sig("unit-type-count", Param::Unit, Param::RelOp, Param::Number),                         // 100
    Rows::Sig("unit-type-count-total", Param::Unit, Param::RelOp, Param::Number),
    Rows::Sig("victory-condition", Param::VictoryCondition),
    Rows::Sig("wall-completed-percentage", Param::Number, Param::RelOp, Param::Number),
    Rows::Sig("wall-invisible-percentage", Param::Number, Param::RelOp, Param::Number),
    Rows::Sig("warboat-count", Param::RelOp, Param::Number),                                        // 105
    Rows::Sig("wood-amount", Param::RelOp, Param::Number),
}};

// `do-nothing` first, then alphabetical, except that chat-local-to-self follows
// chat-local-using-range.
inline constexpr std::array<Signature, kActionCount> kActions{{
    Rows::Sig("do-nothing"),                                                                        // 0
    Rows::Sig("acknowledge-event", Param::EventType, Param::Number),
    Rows::Sig("acknowledge-taunt", Param::Player, Param::Number),
    Rows::Sig("attack-now"),
    Rows::Sig("build", Param::Building),
    Rows::Sig("build-forward", Param::Building),                                                    // 5
    Rows::Sig("build-gate", Param::Number),
    Rows::Sig("build-wall", Param::Number, Param::WallType),
    Rows::Sig("buy-commodity", Param::Commodity),
    Rows::Sig("cc-add-resource", Param::Resource, Param::Number),
    Rows::Sig("chat-local", Param::Text),                                                           // 10
    Rows::Sig("chat-local-using-id", Param::Number),
    Rows::Sig("chat-local-using-range", Param::Number, Param::Number),
    Rows::Sig("chat-local-to-self", Param::Text),
    Rows::Sig("chat-to-all", Param::Text),
    Rows::Sig("chat-to-all-using-id", Param::Number),                                               // 15
    Rows::Sig("chat-to-all-using-range", Param::Number, Param::Number),
    Rows::Sig("chat-to-allies", Param::Text),
    Rows::Sig("chat-to-allies-using-id", Param::Number),
    Rows::Sig("chat-to-allies-using-range", Param::Number, Param::Number),
    Rows::Sig("chat-to-enemies", Param::Text),                                                      // 20
    Rows::Sig("chat-to-enemies-using-id", Param::Number),
    Rows::Sig("chat-to-enemies-using-range", Param::Number, Param::Number),
    Rows::Sig("chat-to-player", Param::Player, Param::Text),
    Rows::Sig("chat-to-player-using-id", Param::Player, Param::Number),
    Rows::Sig("chat-to-player-using-range", Param::Player, Param::Number, Param::Number),            // 25
    Rows::Sig("chat-trace", Param::Number),
    Rows::Sig("clear-tribute-memory", Param::Player, Param::Resource),
    Rows::Sig("delete-building", Param::Building),
    Rows::Sig("delete-unit", Param::Unit),
    Rows::Sig("disable-self"),                                                                      // 30
    Rows::Sig("disable-timer", Param::Number),
    Rows::Sig("enable-timer", Param::Number, Param::Number),
    Rows::Sig("enable-wall-placement", Param::Number),
    Rows::Sig("generate-random-number", Param::Number),
    Rows::Sig("log", Param::Text),                                                                  // 35
    Rows::Sig("log-trace", Param::Number),
    Rows::Sig("release-escrow", Param::Resource),
    Rows::Sig("research", Param::Research),
    Rows::Sig("resign"),
    Rows::Sig("sell-commodity", Param::Commodity),                                                  // 40
    Rows::Sig("set-difficulty-parameter", Param::DifficultyParameter, Param::Number),
    Rows::Sig("set-doctrine", Param::Number),
    Rows::Sig("set-escrow-percentage", Param::Resource, Param::Number),
    Rows::Sig("set-goal", Param::Number, Param::Number),
    Rows::Sig("set-shared-goal", Param::Number, Param::Number),                                     // 45
    Rows::Sig("set-signal", Param::Number),
    Rows::Sig("set-stance", Param::Player, Param::Stance),
    Rows::Sig("set-strategic-number", Param::StrategicNumber, Param::Number),
    Rows::Sig("spy"),
    Rows::Sig("taunt", Param::Number),                                                              // 50
    Rows::Sig("taunt-using-range", Param::Number, Param::Number),
    Rows::Sig("train", Param::Unit),
    Rows::Sig("tribute-to-player", Param::Player, Param::Resource, Param::Number),                  // 53
}};

// ---- 3. Lookups -----------------------------------------------------------------------------------

// The id of the first fact named exactly `name` (case-sensitive), or -1. Logic words are no facts.
constexpr int FindFact(std::string_view name) {
  for (int id = 0; id < kFactCount; ++id)
    if (kFacts[static_cast<std::size_t>(id)].name == name) return id;
  return -1;
}

// The id of the first action named exactly `name` (case-sensitive), or -1.
constexpr int FindAction(std::string_view name) {
  for (int id = 0; id < kActionCount; ++id)
    if (kActions[static_cast<std::size_t>(id)].name == name) return id;
  return -1;
}

} // namespace AI::Lang
