// AI::Lang, things: the fixed words by which a computer-player script names units, buildings,
// researches, ages and the player's own unique unit, each bound to ids of the game rules. A compiled
// program carries a thing as its row number here, so the order of the rows is part of its meaning.
// Everything here is constant data, complete before any code runs; any thread may read it.
//
//   1. ThingKind, Thing   one word and what it binds to
//   2. kThings            the 245 rows, each with the name its entry bears in the game data
//   3. FindThing, Table   a word's row; the rows as one array of Thing
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace AI::Lang {

// ---- 1. The record --------------------------------------------------------------------------------

// What a word names; one byte. Unit rows 29-132, Building 0-28, Research 141-244, Age 137-140, and one
// row each for the unique-unit words 133-136.
enum class ThingKind : std::uint8_t {
  // Zero, so a zeroed kind reads as a unit. The values do not follow the row order, in which the
  // buildings come first.
  Unit = 0,                 // one stage of a unit line, a single unit, or a whole line
  Building = 1,             // a building, one stage of a building line, or a whole line
  // Here tech holds a technology id and units stays empty. Those ids are numbered apart from unit
  // ids: 82 is the castle among the units and chain barding among the technologies, so a number
  // means nothing without the kind of its row.
  Research = 2,             // a technology ("ri-" words)
  // Unlike in a Research row, tech is not a technology id here but the number of the age, 0 to 3.
  // Code that wants the technology behind an age cannot take it from the row.
  Age = 3,                  // the research that advances into an age
  // The rows of this kind and of the three below carry neither unit ids nor a technology id. The
  // word depends on the player's civilisation, so it can be resolved only once the player is
  // known.
  MyUniqueUnit = 4,         // the player's civilisation's unique unit
  MyEliteUniqueUnit = 5,    // its elite form
  MyUniqueUnitLine = 6,     // either form, whichever the player has reached
  // Although the word names a research, its row has tech -1, so it has to be recognised by its
  // kind and not by looking at tech.
  MyUniqueUnitUpgrade = 7,  // the research that makes the unique unit elite
};

// The longest line in kThings fills it, the five stages from militiaman to champion. Raising it
// means adding a -1 to the initialiser of units as well, since elements left out there would
// become 0 and not -1.
inline constexpr int kThingUnitSlots = 5;

// One script thing. Default-made: empty name, kind Unit, no units, stage 0, not a whole line, tech -1.
struct Thing {
  // For the rows of kThings this views a string literal, so a copied Thing shares the text and has
  // nothing to free. Whoever builds a Thing from other text must keep that text alive as long as
  // the Thing.
  std::string_view name;                 // the word, lower case
  ThingKind kind = ThingKind::Unit;
  // The order is that of the upgrades and not of the numbers: the skirmisher line is {7, 6}, where
  // 7 is the base unit and 6 the elite one. Sorting the ids would make stage point at the wrong
  // unit.
  std::array<std::int32_t, kThingUnitSlots> units{-1, -1, -1, -1, -1};  // unit ids of the word's line in upgrade order; -1 beyond unit_count
  // While a row is built this is also the next free slot, so the ids stand without gaps in slots 0
  // to unit_count - 1. A loop over the line should stop here and not at kThingUnitSlots.
  std::int32_t unit_count = 0;           // 1 a single unit or building, 2-5 a line, 0 research, age and unique-unit words
  // For "keep" this is 2, and units[2] in {79, 234, 235} is 235. A 0 alone does not prove that
  // there is a unit: research, age and unique-unit words have stage 0 too, with -1 in units[0].
  std::int32_t stage = 0;                // index in units of the stage the word names; 0 for whole-line words
  // Besides the word, the only field that separates "archer" from "archer-line": both have stage 0
  // and the same three ids. It therefore has to be tested before stage is taken as the unit meant.
  bool whole_line = false;               // the "-line" words: whichever stage of the line the player has reached
  // The kind Research does not guarantee an id, because "ri-deck-guns" carries -1 as well. Test
  // the value before using it as an index or a technology id.
  std::int32_t tech = -1;                // research: technology id; age: 0 dark to 3 imperial; else -1

  // Compares every member in turn, the name by its characters and the array with its unused slots.
  // The unused slots must therefore stay at -1, or two things with the same line would compare
  // unequal. Two words for the same unit are never equal, since their names differ.
  friend constexpr bool operator==(const Thing&, const Thing&) = default;
};

// A row of kThings: the thing, and the name that its bound unit (for a whole line, the base unit) or
// technology bears in the game data; empty where it binds to nothing there. Only checks of the game
// data read display_name.
struct ThingRow {
  Thing thing;
  // Follows the spelling of the game data and not that of the word: "militiaman" has "Militia",
  // and "ri-elite-longboat" has "Unique Heroic Viking LBT". Spelling it more neatly would make it
  // differ from the data it is checked with. FindThing does not look at it, and Table leaves it
  // out.
  std::string_view display_name;
};

// Sizes kThings, the array made by Table and the search in FindThing. A row appended at the end
// needs this raised by one, and the word in the static_assert of Things.cpp replaced by the new
// last word. More rows than this do not compile.
inline constexpr int kThingCount = 245;

// ---- 2. The rows ----------------------------------------------------------------------------------

namespace Rows {

// Builds each row of the table; the wrappers below call it with fixed values for whatever their
// sort of word does not use. All of them are constexpr and stand above kThings, because a constant
// initialiser can call only functions that are already defined. The ids are copied out of the list
// into the row, so nothing refers to the list after the call.
constexpr ThingRow Make(ThingKind kind, std::string_view name, std::initializer_list<std::int32_t> line,
                        std::int32_t stage, bool whole_line, std::int32_t tech, std::string_view display) {
  // Starting from the defaults matters, because the loop below writes only as many slots as the
  // list has ids. The rest keep the -1 that marks them as unused.
  ThingRow row{};
  row.thing.name = name;
  row.thing.kind = kind;
  // The count serves as the index and is raised after each write: {93, 358} fills slots 0 and 1
  // and ends with unit_count 2, while an empty list leaves it at 0. A sixth id would index past
  // the five slots, which is not allowed in a constant expression, so such a row in kThings stops
  // the build.
  for (std::int32_t id : line) row.thing.units[static_cast<std::size_t>(row.thing.unit_count++)] = id;
  // Taken as given and not compared with the length of the list. A row must pass a stage below its
  // number of ids, so 0 to 2 for a line of three.
  row.thing.stage = stage;
  row.thing.whole_line = whole_line;
  row.thing.tech = tech;
  row.display_name = display;
  return row;
}

// Short forms of the two kinds that One, Stage and Whole take as an argument in the table. The
// other kinds need none: Research and Age set their own, and Unique is given its kind in full.
inline constexpr ThingKind kU = ThingKind::Unit;
inline constexpr ThingKind kB = ThingKind::Building;

// A unit or building that is a line of its own.
constexpr ThingRow One(ThingKind kind, std::string_view name, std::int32_t unit, std::string_view display) {
  // The single id becomes units[0] with unit_count 1 and stage 0. Code that reads units[stage]
  // thus works alike for "castle", which gives 82, and for one stage of a longer line.
  return Make(kind, name, {unit}, 0, false, -1, display);
}
// Stage `stage` of the line `line`.
constexpr ThingRow Stage(ThingKind kind, std::string_view name, std::initializer_list<std::int32_t> line,
                         std::int32_t stage, std::string_view display) {
  // Each stage repeats the full list and changes only the index: "crossbowman" is {4, 24, 492}
  // with stage 1, hence unit 24. From any one stage a reader can thus see what comes before and
  // after it. A change to a line has to be made in all of its stage rows and in its "-line" row,
  // or the words would disagree about the line.
  return Make(kind, name, line, stage, false, -1, display);
}
// The "-line" word of `line`: any stage of it.
constexpr ThingRow Whole(ThingKind kind, std::string_view name, std::initializer_list<std::int32_t> line,
                         std::string_view display) {
  // The stage is 0 as for the base unit, so only the flag tells the two apart. The display name is
  // that of the base unit: "knight-line" has {38, 283, 569} and "Knight".
  return Make(kind, name, line, 0, true, -1, display);
}
// The empty list leaves every unit slot at -1 and unit_count at 0. The "ri-" at the start of the
// word keeps it apart from a unit of the same name: "arbalest" is the unit in row 31 and
// "ri-arbalest" the research in row 141.
constexpr ThingRow Research(std::string_view name, std::int32_t tech, std::string_view display) {
  return Make(ThingKind::Research, name, {}, 0, false, tech, display);
}
// The number of the age goes into tech, so "castle-age" stores 2, and ages can be compared by that
// number. The display name stays empty, because the row is not bound to a technology by id.
constexpr ThingRow Age(std::string_view name, std::int32_t age) {
  return Make(ThingKind::Age, name, {}, 0, false, age, "");
}
// Sets nothing but the word and the kind. The rows made here hold the same default data otherwise,
// so code that handles them has to branch on the kind.
constexpr ThingRow Unique(std::string_view name, ThingKind kind) { return Make(kind, name, {}, 0, false, -1, ""); }

} // namespace Rows

// A row put in the middle moves every number after it, and with it the meaning of programs
// compiled before and the ranges given at ThingKind. Within a line the stages stand in upgrade
// order and the "-line" word follows them: "knight", "cavalier" and "paladin" are rows 123 to 125,
// and "knight-line" is 126. The kinds stand in unbroken blocks, apart from the unique-unit words
// with one row each. The table is built during compilation, so a constant elsewhere can be taken
// from it.
inline constexpr std::array<ThingRow, kThingCount> kThings{{
    // Buildings.
    Rows::One(Rows::kB, "archery-range", 87, "Archery Range"),                            // 0
    Rows::One(Rows::kB, "barracks", 12, "Barracks"),
    Rows::One(Rows::kB, "blacksmith", 103, "Blacksmith"),
    Rows::One(Rows::kB, "bombard-tower", 236, "Bombard Tower"),
    Rows::One(Rows::kB, "castle", 82, "Castle"),
    Rows::One(Rows::kB, "dock", 45, "Dock"),                                              // 5
    Rows::One(Rows::kB, "farm", 50, "Farm"),
    Rows::One(Rows::kB, "fish-trap", 199, "Fish Trap"),
    Rows::Stage(Rows::kB, "watch-tower", {79, 234, 235}, 0, "Watch Tower"),
    Rows::Stage(Rows::kB, "guard-tower", {79, 234, 235}, 1, "Guard Tower"),
    Rows::Stage(Rows::kB, "keep", {79, 234, 235}, 2, "Keep"),                             // 10
    Rows::Whole(Rows::kB, "watch-tower-line", {79, 234, 235}, "Watch Tower"),
    Rows::One(Rows::kB, "house", 70, "House"),
    Rows::One(Rows::kB, "lumber-camp", 562, "Lumber Camp"),
    Rows::One(Rows::kB, "market", 84, "Market"),
    Rows::One(Rows::kB, "mill", 68, "Mill"),                                              // 15
    Rows::One(Rows::kB, "mining-camp", 584, "Mining Camp"),
    Rows::One(Rows::kB, "monastery", 104, "Monastery"),
    Rows::One(Rows::kB, "outpost", 598, "Outpost"),
    Rows::One(Rows::kB, "siege-workshop", 49, "Siege Workshop"),
    Rows::One(Rows::kB, "stable", 101, "Stable"),                                         // 20
    Rows::One(Rows::kB, "town-center", 109, "Town Center"),
    Rows::One(Rows::kB, "university", 209, "University"),
    Rows::One(Rows::kB, "wonder", 276, "Wonder"),
    Rows::One(Rows::kB, "gate", 487, "Gate"),
    Rows::One(Rows::kB, "palisade-wall", 72, "Palisade Wall"),                            // 25
    Rows::Stage(Rows::kB, "stone-wall", {117, 155}, 0, "Stone Wall"),
    Rows::Stage(Rows::kB, "fortified-wall", {117, 155}, 1, "Fortified Wall"),
    Rows::Whole(Rows::kB, "stone-wall-line", {117, 155}, "Stone Wall"),

    // Units.
    Rows::Stage(Rows::kU, "archer", {4, 24, 492}, 0, "Archer"),
    Rows::Stage(Rows::kU, "crossbowman", {4, 24, 492}, 1, "Crossbowman"),                 // 30
    Rows::Stage(Rows::kU, "arbalest", {4, 24, 492}, 2, "Arbalest"),
    Rows::Whole(Rows::kU, "archer-line", {4, 24, 492}, "Archer"),
    Rows::Stage(Rows::kU, "cavalry-archer", {39, 474}, 0, "Cavalry Archer"),
    Rows::Stage(Rows::kU, "heavy-cavalry-archer", {39, 474}, 1, "Heavy Cavalry Archer"),
    Rows::Whole(Rows::kU, "cavalry-archer-line", {39, 474}, "Cavalry Archer"),            // 35
    Rows::Stage(Rows::kU, "skirmisher", {7, 6}, 0, "Skirmisher"),
    Rows::Stage(Rows::kU, "elite-skirmisher", {7, 6}, 1, "Elite Skirmisher"),
    Rows::Whole(Rows::kU, "skirmisher-line", {7, 6}, "Skirmisher"),
    Rows::One(Rows::kU, "hand-cannoneer", 5, "Hand Cannoneer"),
    Rows::Stage(Rows::kU, "militiaman", {74, 75, 77, 473, 567}, 0, "Militia"),            // 40
    Rows::Stage(Rows::kU, "man-at-arms", {74, 75, 77, 473, 567}, 1, "Man-at-Arms"),
    Rows::Stage(Rows::kU, "long-swordsman", {74, 75, 77, 473, 567}, 2, "Long Swordsman"),
    Rows::Stage(Rows::kU, "two-handed-swordsman", {74, 75, 77, 473, 567}, 3, "Two-Handed Swordsman"),
    Rows::Stage(Rows::kU, "champion", {74, 75, 77, 473, 567}, 4, "Champion"),
    Rows::Whole(Rows::kU, "militiaman-line", {74, 75, 77, 473, 567}, "Militia"),          // 45
    Rows::Stage(Rows::kU, "spearman", {93, 358}, 0, "Spearman"),
    Rows::Stage(Rows::kU, "pikeman", {93, 358}, 1, "Pikeman"),
    Rows::Whole(Rows::kU, "spearman-line", {93, 358}, "Spearman"),
    Rows::Stage(Rows::kU, "berserk", {692, 694}, 0, "Berserk"),
    Rows::Stage(Rows::kU, "elite-berserk", {692, 694}, 1, "Elite Berserk"),               // 50
    Rows::Whole(Rows::kU, "berserk-line", {692, 694}, "Berserk"),
    Rows::Stage(Rows::kU, "cataphract", {40, 553}, 0, "Cataphract"),
    Rows::Stage(Rows::kU, "elite-cataphract", {40, 553}, 1, "Elite Cataphract"),
    Rows::Whole(Rows::kU, "cataphract-line", {40, 553}, "Cataphract"),
    Rows::Stage(Rows::kU, "chu-ko-nu", {73, 559}, 0, "Chu Ko Nu"),                        // 55
    Rows::Stage(Rows::kU, "elite-chu-ko-nu", {73, 559}, 1, "Elite Chu Ko Nu"),
    Rows::Whole(Rows::kU, "chu-ko-nu-line", {73, 559}, "Chu Ko Nu"),
    Rows::Stage(Rows::kU, "huskarl", {41, 555}, 0, "Huskarl"),
    Rows::Stage(Rows::kU, "elite-huskarl", {41, 555}, 1, "Elite Huskarl"),
    Rows::Whole(Rows::kU, "huskarl-line", {41, 555}, "Huskarl"),                          // 60
    Rows::Stage(Rows::kU, "janissary", {46, 557}, 0, "Janissary"),
    Rows::Stage(Rows::kU, "elite-janissary", {46, 557}, 1, "Elite Janissary"),
    Rows::Whole(Rows::kU, "janissary-line", {46, 557}, "Janissary"),
    Rows::Stage(Rows::kU, "longbowman", {8, 530}, 0, "Longbowman"),
    Rows::Stage(Rows::kU, "elite-longbowman", {8, 530}, 1, "Elite Longbowman"),           // 65
    Rows::Whole(Rows::kU, "longbowman-line", {8, 530}, "Longbowman"),
    Rows::Stage(Rows::kU, "mameluke", {282, 556}, 0, "Mameluke"),
    Rows::Stage(Rows::kU, "elite-mameluke", {282, 556}, 1, "Elite Mameluke"),
    Rows::Whole(Rows::kU, "mameluke-line", {282, 556}, "Mameluke"),
    Rows::Stage(Rows::kU, "mangudai", {11, 561}, 0, "Mangudai"),                          // 70
    Rows::Stage(Rows::kU, "elite-mangudai", {11, 561}, 1, "Elite Mangudai"),
    Rows::Whole(Rows::kU, "mangudai-line", {11, 561}, "Mangudai"),
    Rows::Stage(Rows::kU, "samurai", {291, 560}, 0, "Samurai"),
    Rows::Stage(Rows::kU, "elite-samurai", {291, 560}, 1, "Elite Samurai"),
    Rows::Whole(Rows::kU, "samurai-line", {291, 560}, "Samurai"),                         // 75
    Rows::Stage(Rows::kU, "teutonic-knight", {25, 554}, 0, "Teutonic Knight"),
    Rows::Stage(Rows::kU, "elite-teutonic-knight", {25, 554}, 1, "Elite Teutonic Knight"),
    Rows::Whole(Rows::kU, "teutonic-knight-line", {25, 554}, "Teutonic Knight"),
    Rows::Stage(Rows::kU, "throwing-axeman", {281, 531}, 0, "Throwing Axeman"),
    Rows::Stage(Rows::kU, "elite-throwing-axeman", {281, 531}, 1, "Elite Throwing Axeman"),  // 80
    Rows::Whole(Rows::kU, "throwing-axeman-line", {281, 531}, "Throwing Axeman"),
    Rows::Stage(Rows::kU, "war-elephant", {239, 558}, 0, "War Elephant"),
    Rows::Stage(Rows::kU, "elite-war-elephant", {239, 558}, 1, "Elite War Elephant"),
    Rows::Whole(Rows::kU, "war-elephant-line", {239, 558}, "War Elephant"),
    Rows::Stage(Rows::kU, "woad-raider", {232, 534}, 0, "Woad Raider"),                   // 85
    Rows::Stage(Rows::kU, "elite-woad-raider", {232, 534}, 1, "Elite Woad Raider"),
    Rows::Whole(Rows::kU, "woad-raider-line", {232, 534}, "Woad Raider"),
    Rows::One(Rows::kU, "trebuchet", 42, "Trebuchet"),
    Rows::Stage(Rows::kU, "galley", {539, 21, 442}, 0, "Galley"),
    Rows::Stage(Rows::kU, "war-galley", {539, 21, 442}, 1, "War Galley"),                 // 90
    Rows::Stage(Rows::kU, "galleon", {539, 21, 442}, 2, "Galleon"),
    Rows::Whole(Rows::kU, "galley-line", {539, 21, 442}, "Galley"),
    Rows::Stage(Rows::kU, "fire-ship", {529, 532}, 0, "Fire Ship"),
    Rows::Stage(Rows::kU, "fast-fire-ship", {529, 532}, 1, "Fast Fire Ship"),
    Rows::Whole(Rows::kU, "fire-ship-line", {529, 532}, "Fire Ship"),                     // 95
    Rows::Stage(Rows::kU, "demolition-ship", {527, 528}, 0, "Demolition Ship"),
    Rows::Stage(Rows::kU, "heavy-demolition-ship", {527, 528}, 1, "Heavy Demolition Ship"),
    Rows::Whole(Rows::kU, "demolition-ship-line", {527, 528}, "Demolition Ship"),
    Rows::Stage(Rows::kU, "cannon-galleon", {420, 691}, 0, "Cannon Galleon"),
    Rows::Stage(Rows::kU, "elite-cannon-galleon", {420, 691}, 1, "Elite Cannon Galleon"), // 100
    Rows::Whole(Rows::kU, "cannon-galleon-line", {420, 691}, "Cannon Galleon"),
    Rows::Stage(Rows::kU, "longboat", {250, 533}, 0, "Longboat"),
    Rows::Stage(Rows::kU, "elite-longboat", {250, 533}, 1, "Elite Longboat"),
    Rows::Whole(Rows::kU, "longboat-line", {250, 533}, "Longboat"),
    Rows::One(Rows::kU, "fishing-ship", 13, "Fishing Ship"),                              // 105
    Rows::One(Rows::kU, "trade-cog", 17, "Trade Cog"),
    Rows::One(Rows::kU, "transport-ship", 545, "Transport Ship"),
    Rows::One(Rows::kU, "trade-cart", 128, "Trade Cart"),
    Rows::One(Rows::kU, "monk", 125, "Monk"),
    Rows::One(Rows::kU, "villager", 83, "Villager"),                                      // 110
    Rows::Stage(Rows::kU, "battering-ram", {35, 422, 548}, 0, "Battering Ram"),
    Rows::Stage(Rows::kU, "capped-ram", {35, 422, 548}, 1, "Capped Ram"),
    Rows::Stage(Rows::kU, "siege-ram", {35, 422, 548}, 2, "Siege Ram"),
    Rows::Whole(Rows::kU, "battering-ram-line", {35, 422, 548}, "Battering Ram"),
    Rows::Stage(Rows::kU, "mangonel", {280, 550, 588}, 0, "Mangonel"),                    // 115
    Rows::Stage(Rows::kU, "onager", {280, 550, 588}, 1, "Onager"),
    Rows::Stage(Rows::kU, "siege-onager", {280, 550, 588}, 2, "Siege Onager"),
    Rows::Whole(Rows::kU, "mangonel-line", {280, 550, 588}, "Mangonel"),
    Rows::Stage(Rows::kU, "scorpion", {279, 542}, 0, "Scorpion"),
    Rows::Stage(Rows::kU, "heavy-scorpion", {279, 542}, 1, "Heavy Scorpion"),             // 120
    Rows::Whole(Rows::kU, "scorpion-line", {279, 542}, "Scorpion"),
    Rows::One(Rows::kU, "bombard-cannon", 36, "Bombard Cannon"),
    Rows::Stage(Rows::kU, "knight", {38, 283, 569}, 0, "Knight"),
    Rows::Stage(Rows::kU, "cavalier", {38, 283, 569}, 1, "Cavalier"),
    Rows::Stage(Rows::kU, "paladin", {38, 283, 569}, 2, "Paladin"),                       // 125
    Rows::Whole(Rows::kU, "knight-line", {38, 283, 569}, "Knight"),
    Rows::Stage(Rows::kU, "scout-cavalry", {448, 546}, 0, "Scout Cavalry"),
    Rows::Stage(Rows::kU, "light-cavalry", {448, 546}, 1, "Light Cavalry"),
    Rows::Whole(Rows::kU, "scout-cavalry-line", {448, 546}, "Scout Cavalry"),
    Rows::Stage(Rows::kU, "camel", {329, 330}, 0, "Camel"),                               // 130
    Rows::Stage(Rows::kU, "heavy-camel", {329, 330}, 1, "Heavy Camel"),
    Rows::Whole(Rows::kU, "camel-line", {329, 330}, "Camel"),

    // The player's own unique unit.
    Rows::Unique("my-unique-unit", ThingKind::MyUniqueUnit),
    Rows::Unique("my-elite-unique-unit", ThingKind::MyEliteUniqueUnit),
    Rows::Unique("my-unique-unit-line", ThingKind::MyUniqueUnitLine),                     // 135
    Rows::Unique("my-unique-unit-upgrade", ThingKind::MyUniqueUnitUpgrade),

    // Ages.
    Rows::Age("dark-age", 0),
    Rows::Age("feudal-age", 1),
    Rows::Age("castle-age", 2),
    Rows::Age("imperial-age", 3),                                                         // 140

    // Researches.
    Rows::Research("ri-arbalest", 237, "Arbalest"),
    Rows::Research("ri-crossbow", 100, "Crossbow"),
    Rows::Research("ri-elite-skirmisher", 98, "Elite Skirmisher"),
    Rows::Research("ri-hand-cannon", 85, "Hand Cannon"),
    Rows::Research("ri-heavy-cavalry-archer", 218, "Heavy Cavalry Archer"),               // 145
    Rows::Research("ri-champion", 264, "Champion"),
    Rows::Research("ri-long-swordsman", 207, "Long Swordsman"),
    Rows::Research("ri-man-at-arms", 222, "Man-At-Arms"),
    Rows::Research("ri-pikeman", 197, "Pikeman"),
    Rows::Research("ri-squires", 215, "Squires"),                                         // 150
    Rows::Research("ri-tracking", 90, "Tracking"),
    Rows::Research("ri-two-handed-swordsman", 217, "Two-Handed Swordsman"),
    Rows::Research("ri-blast-furnace", 75, "Blast Furnace"),
    Rows::Research("ri-bodkin-arrow", 200, "Bodkin Arrow"),
    Rows::Research("ri-bracer", 201, "Bracer"),                                           // 155
    Rows::Research("ri-chain-barding", 82, "Chain Barding Armor"),
    Rows::Research("ri-chain-mail", 76, "Chain Mail Armor"),
    Rows::Research("ri-fletching", 199, "Fletching"),
    Rows::Research("ri-forging", 67, "Forging"),
    Rows::Research("ri-iron-casting", 68, "Iron casting"),                                // 160
    Rows::Research("ri-leather-archer-armor", 212, "Leather Archer Armor"),
    Rows::Research("ri-padded-archer-armor", 211, "Padded Archer Armor"),
    Rows::Research("ri-plate-barding", 80, "Plate Barding Armor"),
    Rows::Research("ri-plate-mail", 77, "Plate Mail Armor"),
    Rows::Research("ri-ring-archer-armor", 219, "Ring Archer Armor"),                     // 165
    Rows::Research("ri-scale-barding", 81, "Scale Barding Armor"),
    Rows::Research("ri-scale-mail", 74, "Scale Mail Armor"),
    Rows::Research("ri-conscription", 315, "Conscription"),
    Rows::Research("ri-hoardings", 379, "Hoardings"),
    Rows::Research("ri-sappers", 321, "Sappers"),                                         // 170
    Rows::Research("ri-elite-berserk", 398, "Elite Berserk"),
    Rows::Research("ri-elite-cataphract", 361, "Elite Cataphract"),
    Rows::Research("ri-elite-chu-ko-nu", 362, "Elite Chu Ko Nu"),
    Rows::Research("ri-elite-huskarl", 365, "Elite Huskarl"),
    Rows::Research("ri-elite-janissary", 369, "Elite Jannisary"),                         // 175
    Rows::Research("ri-elite-longbowman", 360, "Elite Longbow"),
    Rows::Research("ri-elite-mameluke", 368, "Elite Mameluke"),
    Rows::Research("ri-elite-mangudai", 371, "Elite Mangudai"),
    Rows::Research("ri-elite-samurai", 366, "Elite Samurai"),
    Rows::Research("ri-elite-teutonic-knight", 364, "Elite Teutonic Knight"),             // 180
    Rows::Research("ri-elite-throwing-axeman", 363, "Elite Throwing Axemen"),
    Rows::Research("ri-elite-war-elephant", 367, "Elite War Elephant"),
    Rows::Research("ri-elite-woad-raider", 370, "Elite Woad Raider"),
    Rows::Research("ri-cannon-galleon", 37, "Cannon Galleon"),
    Rows::Research("ri-careening", 374, "Careening"),                                     // 185
    Rows::Research("ri-deck-guns", -1, ""),  // compiles, but binds to no technology
    Rows::Research("ri-dry-dock", 375, "Dry Dock"),
    Rows::Research("ri-elite-longboat", 372, "Unique Heroic Viking LBT"),
    Rows::Research("ri-fast-fire-ship", 246, "Fast Fire Ship"),
    Rows::Research("ri-galleon", 35, "Galleon"),                                          // 190
    Rows::Research("ri-heavy-demolition-ship", 244, "Heavy Demolition"),
    Rows::Research("ri-shipwright", 373, "Shipwright"),
    Rows::Research("ri-war-galley", 34, "War Galley"),
    Rows::Research("ri-elite-cannon-galleon", 376, "Elite Cannon Galley"),
    Rows::Research("ri-bow-saw", 203, "Bow Saw"),                                         // 195
    Rows::Research("ri-double-bit-axe", 202, "Double Bit Axe"),
    Rows::Research("ri-two-man-saw", 221, "Two Man Saw"),
    Rows::Research("ri-banking", 17, "Banking"),
    Rows::Research("ri-cartography", 19, "Cartography"),
    Rows::Research("ri-coinage", 23, "Coinage"),                                          // 200
    Rows::Research("ri-guilds", 15, "Guilds"),
    Rows::Research("ri-crop-rotation", 12, "Crop rotation"),
    Rows::Research("ri-heavy-plow", 13, "Heavy plow"),
    Rows::Research("ri-horse-collar", 14, "Horse collar"),
    Rows::Research("ri-gold-mining", 55, "Gold Mining"),                                  // 205
    Rows::Research("ri-gold-shaft-mining", 182, "Gold Shaft Mining"),
    Rows::Research("ri-stone-mining", 278, "Stone Mining"),
    Rows::Research("ri-stone-shaft-mining", 279, "Stone Shaft Mining"),
    Rows::Research("ri-atonement", 319, "Atonement"),
    Rows::Research("ri-block-printing", 230, "Block Printing"),                           // 210
    Rows::Research("ri-faith", 45, "Faith"),
    Rows::Research("ri-fervor", 252, "Fervor"),
    Rows::Research("ri-illumination", 233, "Illumination"),
    Rows::Research("ri-redemption", 316, "Redemption"),
    Rows::Research("ri-sanctity", 231, "Sanctity"),                                       // 215
    Rows::Research("ri-bombard-cannon", 188, "Bombard Cannon"),
    Rows::Research("ri-capped-ram", 96, "Capped Ram"),
    Rows::Research("ri-heavy-scorpion", 239, "Heavy Scorpion"),
    Rows::Research("ri-onager", 257, "Onager"),
    Rows::Research("ri-scorpion", 94, "Scorpion"),                                        // 220
    Rows::Research("ri-siege-onager", 320, "Siege Onager"),
    Rows::Research("ri-siege-ram", 255, "Siege Ram"),
    Rows::Research("ri-cavalier", 209, "Cavalier"),
    Rows::Research("ri-heavy-camel", 236, "Heavy Camel"),
    Rows::Research("ri-husbandry", 39, "Husbandry"),                                      // 225
    Rows::Research("ri-light-cavalry", 254, "Light Cavalry"),
    Rows::Research("ri-paladin", 265, "Paladin"),
    Rows::Research("ri-hand-cart", 249, "Hand Cart"),
    Rows::Research("ri-loom", 22, "Loom"),
    Rows::Research("ri-town-patrol", 280, "Town Patrol"),                                 // 230
    Rows::Research("ri-town-watch", 8, "Town Watch"),
    Rows::Research("ri-wheel-barrow", 213, "Wheel Barrow"),
    Rows::Research("ri-architecture", 51, "Architecture"),
    Rows::Research("ri-ballistics", 93, "Ballistics"),
    Rows::Research("ri-bombard-tower", 64, "Bombard Tower"),                              // 235
    Rows::Research("ri-chemistry", 47, "Chemistry"),
    Rows::Research("ri-fortified-wall", 194, "Fortified Wall"),
    Rows::Research("ri-guard-tower", 140, "Guard Tower"),
    Rows::Research("ri-heated-shot", 380, "Heated Shot"),
    Rows::Research("ri-keep", 63, "Keep"),                                                // 240
    Rows::Research("ri-masonry", 50, "Masonry"),
    Rows::Research("ri-murder-holes", 322, "Murder Holes"),
    Rows::Research("ri-siege-engineers", 377, "Siege Engineers"),
    Rows::Research("ri-stonecutting", 54, "Stone cutting"),                               // 244
}};

// ---- 3. Lookups -----------------------------------------------------------------------------------

// The row (0-244) of the first thing whose word is exactly `name` (case-sensitive), or -1.
constexpr int FindThing(std::string_view name) {
  // A plain search from row 0, which compares whole words: "archer" passes over "archery-range" in
  // row 0 and stops at row 29, before "archer-line" in row 32. If a word were listed twice, the
  // later row could not be found. Being constexpr, the search can also run during compilation, so
  // a fixed word can be turned into its row at no cost at run time.
  for (int row = 0; row < kThingCount; ++row)
    if (kThings[static_cast<std::size_t>(row)].thing.name == name) return row;
  // No row has this number, so a caller must test for it before indexing kThings or Table.
  // "Archer" with a capital ends here, since nothing is lower-cased on the way; that is up to the
  // caller.
  return -1;
}

// The 245 things in row order, without their display names: element FindThing(word) is what the word
// names. Made on the first call, from whichever thread, and the same array for the life of the process.
const std::array<Thing, kThingCount>& Table();

} // namespace AI::Lang
