// AI::Lang, strategic numbers: the 130 tuning numbers that scripts set and the planners read, by name,
// id and default. The id is the row, what compiled programs store and what indexes a mind's numbers.
// Constant data.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace AI::Lang {

// A strategic-number id, 0-129: the row of kStrategic.
using SN = std::int32_t;

// One row of the table. It has no id field, because its position in kStrategic is the id. It is a
// plain aggregate, so a row is written as a name and a number in that order. The names in the
// table view string literals, which live as long as the process, so a copied row stays valid
// without owning any text.
struct StrategicNumber {
  std::string_view name;   // "sn-...", lower case
  // Signed, because negative defaults occur: id 5 starts at -1 and id 55 at -25. A reader
  // therefore cannot take a negative value as a sign that a number is absent.
  std::int32_t value = 0;  // the default a mind's number takes when the mind is reset
};

// Sizes the array and bounds the search in FindStrategic, so it has to change together with the
// rows. More rows than this do not compile, but fewer do: the tail is then filled with rows that
// have an empty name and the value 0. The type is SN so that a loop over ids compares two values
// of the same type.
inline constexpr SN kStrategicCount = 130;

// The order is the numbering, so a row put in the middle moves every id after it, and
// kStrategicAliasOf has to follow if its row moves. Appending at the end leaves the existing ids
// as they are. The numbers at the right mark every fifth row and the last, to count from:
// "sn-camp-max-distance" stands three rows below 50, so its id is 53, with the default 25. The
// values share no unit or range, so each has to be read by its own name.
inline constexpr std::array<StrategicNumber, kStrategicCount> kStrategic{{
    {"sn-percent-civilian-explorers", 34},                // 0
    {"sn-percent-civilian-builders", 0},
    {"sn-percent-civilian-gatherers", 66},
    {"sn-cap-civilian-explorers", 2},
    {"sn-cap-civilian-builders", 2},
    {"sn-cap-civilian-gatherers", -1},                    // 5
    {"sn-minimum-attack-group-size", 4},
    {"sn-total-number-explorers", 4},
    {"sn-percent-enemy-sighted-response", 50},
    {"sn-enemy-sighted-response-distance", 50},
    {"sn-sentry-distance", 12},                           // 10
    {"sn-relic-return-distance", 10},
    {"sn-minimum-defend-group-size", 1},
    {"sn-maximum-attack-group-size", 10},
    {"sn-maximum-defend-group-size", 4},
    {"sn-minimum-peace-like-level", 85},                  // 15
    {"sn-percent-exploration-required", 100},
    {"sn-zero-priority-distance", 50},
    {"sn-minimum-civilian-explorers", 0},
    {"sn-number-attack-groups", 3},
    {"sn-number-defend-groups", 0},                       // 20
    {"sn-attack-group-gather-spacing", 4},
    {"sn-number-explore-groups", 0},
    {"sn-minimum-explore-group-size", 1},
    {"sn-maximum-explore-group-size", 3},
    {"sn-gold-defend-priority", 0},                       // 25
    {"sn-stone-defend-priority", 0},
    {"sn-forage-defend-priority", 0},
    {"sn-relic-defend-priority", 0},
    {"sn-town-defend-priority", 7},
    {"sn-defense-distance", 3},                           // 30
    {"sn-number-boat-attack-groups", 2},
    {"sn-minimum-boat-attack-group-size", 1},
    {"sn-maximum-boat-attack-group-size", 5},
    {"sn-number-boat-explore-groups", 1},
    {"sn-minimum-boat-explore-group-size", 1},            // 35
    {"sn-maximum-boat-explore-group-size", 2},
    {"sn-number-boat-defend-groups", 0},
    {"sn-minimum-boat-defend-group-size", 0},
    {"sn-maximum-boat-defend-group-size", 0},
    {"sn-dock-defend-priority", 0},                       // 40
    {"sn-sentry-distance-variation", 2},
    {"sn-minimum-town-size", 12},
    {"sn-maximum-town-size", 20},
    {"sn-group-commander-selection-method", 3},
    {"sn-consecutive-idle-unit-limit", 15},               // 45
    {"sn-target-evaluation-distance", 50},
    {"sn-target-evaluation-hitpoints", 0},
    {"sn-target-evaluation-damage-capability", 0},
    {"sn-target-evaluation-kills", 0},
    {"sn-target-evaluation-ally-proximity", 0},           // 50
    {"sn-target-evaluation-rof", 0},
    {"sn-target-evaluation-randomness", 0},
    {"sn-camp-max-distance", 25},
    {"sn-mill-max-distance", 100},
    {"sn-target-evaluation-attack-attempts", -25},        // 55
    {"sn-target-evaluation-range", 0},
    {"sn-defend-overlap-distance", 5},
    {"sn-scale-minimum-attack-group-size", 1},
    {"sn-scale-maximum-attack-group-size", 0},
    {"sn-attack-group-size-randomness", 1},               // 60
    {"sn-scaling-frequency", 10},
    {"sn-maximum-gaia-attack-response", 3},
    {"sn-build-frequency", 1},
    {"sn-attack-separation-time-randomness", 15},
    {"sn-attack-intelligence", 0},                        // 65
    {"sn-initial-attack-delay", 0},
    {"sn-save-scenario-information", 0},
    {"sn-special-attack-type1", -1},
    {"sn-special-attack-influence1", 0},
    {"sn-minimum-water-body-size-for-dock", 300},         // 70
    {"sn-number-build-attempts-before-skip", 25},
    {"sn-max-skips-per-attempt", 10},
    {"sn-food-gatherer-percentage", 0},
    {"sn-gold-gatherer-percentage", 0},
    {"sn-stone-gatherer-percentage", 0},                  // 75
    {"sn-wood-gatherer-percentage", 0},
    {"sn-target-evaluation-continent", 100},
    {"sn-target-evaluation-siege-weapon", 0},
    {"sn-group-leader-defense-distance", 3},
    {"sn-initial-attack-delay-type", 0},                  // 80
    {"sn-blot-exploration-map", 1},
    {"sn-blot-size", 15},
    {"sn-intelligent-gathering", 0},
    {"sn-task-ungrouped-soldiers", 1},
    {"sn-target-evaluation-boat", 0},                     // 85
    {"sn-number-enemy-objects-required", 10},
    {"sn-number-max-skip-cycles", 50},
    {"sn-retask-gather-amount", 20},
    {"sn-max-retask-gather-amount", 40},
    {"sn-max-build-plan-gatherer-percentage", 50},        // 90
    {"sn-food-dropsite-distance", 7},
    {"sn-wood-dropsite-distance", 10},
    {"sn-stone-dropsite-distance", 25},
    {"sn-gold-dropsite-distance", 7},
    {"sn-initial-exploration-required", 2},               // 95
    {"sn-random-placement-factor", 50},
    {"sn-required-forest-tiles", 10},
    {"sn-attack-diplomacy-impact", 10},
    {"sn-percent-half-exploration", 30},
    {"sn-target-evaluation-time-kill-ratio", 20},         // 100
    {"sn-target-evaluation-in-progress", 50},
    {"sn-attack-winning-player", 1},
    {"sn-coop-share-information", 1},
    {"sn-attack-winning-player-factor", 25},
    {"sn-coop-share-attacking", 1},                       // 105
    {"sn-coop-share-attacking-interval", 120},
    {"sn-percentage-explore-exterminators", 50},
    {"sn-track-player-history", 0},
    {"sn-minimum-dropsite-buffer", 25},
    {"sn-use-by-type-max-gathering", 1},                  // 110
    {"sn-minimum-boar-hunt-group-size", 5},
    {"sn-minimum-amount-for-trading", 50},
    {"sn-easiest-reaction-percentage", 100},
    {"sn-easier-reaction-percentage", 100},
    {"sn-hits-before-alliance-change", 3},                // 115
    {"sn-allow-civilian-defense", 1},
    {"sn-number-forward-builders", 0},
    {"sn-percent-attack-soldiers", 100},
    {"sn-percent-attack-boats", 100},
    {"sn-do-not-scale-for-difficulty-level", 0},          // 120
    {"sn-group-form-distance", 0},
    {"sn-ignore-attack-group-under-attack", 0},
    {"sn-gather-defense-units", 0},
    {"sn-maximum-wood-drop-distance", -1},
    {"sn-maximum-food-drop-distance", -1},                // 125
    {"sn-maximum-hunt-drop-distance", -1},
    {"sn-maximum-fish-boat-drop-distance", -1},
    {"sn-maximum-gold-drop-distance", -1},
    {"sn-maximum-stone-drop-distance", -1},               // 129
}};

// The one other name a script may use for a number, tried only after every row's own name.
inline constexpr std::string_view kStrategicAlias = "sn-minimum-forest-tiles";
// Written out and not looked up, so it must be kept equal to the row of that name, which stands
// two rows below 95. Both names lead to this one id and therefore to one stored number with the
// default 10: a script that sets it under one name changes what the other name refers to.
inline constexpr SN kStrategicAliasOf = 97;  // sn-required-forest-tiles

// The id of the first number named exactly `name` (case-sensitive), then the alias; -1 for any other
// name.
constexpr SN FindStrategic(std::string_view name) {
  // Compares row by row and stops at the first equal name, so a name listed twice would always
  // give the lower id. The ids are signed to leave room for -1, hence the cast for the array
  // index.
  for (SN id = 0; id < kStrategicCount; ++id)
    if (kStrategic[static_cast<std::size_t>(id)].name == name) return id;
  // Reached only when all rows have failed, so a row that bore the alias as its own name would win
  // over it. The -1 is no valid index: a caller has to test for it before using the result on
  // kStrategic.
  return name == kStrategicAlias ? kStrategicAliasOf : -1;
}

} // namespace AI::Lang
