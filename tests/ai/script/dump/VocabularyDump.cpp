// Prints every table of the script vocabulary as the program holds it, one row a line, the columns
// separated by tabs, for a comparison with an independent transcription (check_vocabulary.py).
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>

#include "ai/script/Signatures.h"
#include "ai/script/Strategic.h"
#include "ai/script/Things.h"
#include "ai/script/Words.h"

namespace {

using namespace AI::Lang;

// A string_view carries its length and need not end in a zero byte, so the text is written by
// size; a plain %s could run past its end.
void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Callers name Enum explicitly, as in Codes<RelOp>, because template deduction does not see
// through the conversion from an array to a span. The pair {RelOp::Less, "Less"} under the table
// "relop" prints relop, the compiled number of Less, then Less.
template <class Enum>
void Codes(const char* table, std::span<const std::pair<Enum, std::string_view>> names) {
  for (const auto& [code, name] : names) {
    std::printf("%s\t%d\t", table, static_cast<int>(code));
    Print(name);
    Print("\n");
  }
}

// The id column is the row's position in the table, so reordering the rows changes the output. The
// inner loop prints every entry of params and does not stop at count, which has its own column
// before them.
void Signatures(const char* table, std::span<const Signature> rows) {
  for (std::size_t id = 0; id < rows.size(); ++id) {
    const Signature& s = rows[id];
    std::printf("%s\t%zu\t", table, id);
    Print(s.name);
    std::printf("\t%d", static_cast<int>(s.count));
    for (Param p : s.params) std::printf("\t%d", static_cast<int>(p));
    Print("\n");
  }
}

// The row opens with the fixed tag "word" and then the table's name, so row 0 of kAges starts
// word, kAges, 0.
void Words(const char* table, std::span<const Word> rows) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    std::printf("word\t%s\t%zu\t", table, row);
    Print(rows[row].name);
    std::printf("\t%d\n", static_cast<int>(rows[row].value));
  }
}

// These tables hold bare names, so the position is the only number printed and no value column
// follows.
void Names(const char* table, std::span<const std::string_view> rows) {
  for (std::size_t row = 0; row < rows.size(); ++row) {
    std::printf("name\t%s\t%zu\t", table, row);
    Print(rows[row]);
    Print("\n");
  }
}

// Each enumerator beside the name it is spelled with, so that the printed codes are the compiled ones.
constexpr std::pair<ThingKind, std::string_view> kKinds[] = {
    {ThingKind::Unit, "Unit"}, {ThingKind::Building, "Building"}, {ThingKind::Research, "Research"},
    {ThingKind::Age, "Age"}, {ThingKind::MyUniqueUnit, "MyUniqueUnit"},
    {ThingKind::MyEliteUniqueUnit, "MyEliteUniqueUnit"}, {ThingKind::MyUniqueUnitLine, "MyUniqueUnitLine"},
    {ThingKind::MyUniqueUnitUpgrade, "MyUniqueUnitUpgrade"},
};
// The list is kept by hand: an enumerator added to Param still compiles without an entry here, but
// its code is then absent from the dump.
constexpr std::pair<Param, std::string_view> kParams[] = {
    {Param::Number, "Number"}, {Param::RelOp, "RelOp"}, {Param::Player, "Player"}, {Param::Unit, "Unit"},
    {Param::Building, "Building"}, {Param::Research, "Research"}, {Param::Age, "Age"}, {Param::Civ, "Civ"},
    {Param::Difficulty, "Difficulty"}, {Param::MapType, "MapType"}, {Param::MapSize, "MapSize"},
    {Param::Resource, "Resource"}, {Param::Commodity, "Commodity"}, {Param::Stance, "Stance"},
    {Param::StartingResources, "StartingResources"}, {Param::StrategicNumber, "StrategicNumber"},
    {Param::Text, "Text"}, {Param::WallType, "WallType"}, {Param::DifficultyParameter, "DifficultyParameter"},
    {Param::VictoryCondition, "VictoryCondition"}, {Param::EventType, "EventType"}, {Param::None, "None"},
};
// The name differs from the vocabulary's own kRelOps, which main also prints; with the
// using-directive above, a second kRelOps here would make that use ambiguous.
constexpr std::pair<RelOp, std::string_view> kRelOpCodes[] = {
    {RelOp::Less, "Less"}, {RelOp::LessOrEqual, "LessOrEqual"}, {RelOp::Greater, "Greater"},
    {RelOp::GreaterOrEqual, "GreaterOrEqual"}, {RelOp::Equal, "Equal"}, {RelOp::NotEqual, "NotEqual"},
};
constexpr std::pair<Logic, std::string_view> kLogicCodes[] = {
    {Logic::And, "And"}, {Logic::Or, "Or"}, {Logic::Not, "Not"},
    {Logic::Nand, "Nand"}, {Logic::Nor, "Nor"}, {Logic::Xor, "Xor"},
};

} // namespace

int main() {
  Codes<ThingKind>("thingkind", kKinds);
  for (std::size_t row = 0; row < kThings.size(); ++row) {
    const ThingRow& r = kThings[row];
    const Thing& t = r.thing;
    std::printf("thing\t%zu\t", row);
    Print(t.name);
    std::printf("\t%d", static_cast<int>(t.kind));
    // All unit slots are printed, and unit_count follows as a separate column.
    for (std::int32_t unit : t.units) std::printf("\t%d", static_cast<int>(unit));
    // The flag becomes 1 or 0, and the closing tab leads into the display name.
    std::printf("\t%d\t%d\t%d\t%d\t", static_cast<int>(t.unit_count), static_cast<int>(t.stage),
                t.whole_line ? 1 : 0, static_cast<int>(t.tech));
    Print(r.display_name);
    Print("\n");
  }
  Codes<Param>("param", kParams);
  Signatures("fact", kFacts);
  Signatures("action", kActions);
  for (std::size_t id = 0; id < kStrategic.size(); ++id) {
    std::printf("sn\t%zu\t", id);
    Print(kStrategic[id].name);
    std::printf("\t%d\n", static_cast<int>(kStrategic[id].value));
  }
  // This row has no id column. Its number is what FindStrategic returns for the alias, so the
  // lookup itself is exercised.
  Print("sn-alias\t");
  Print(kStrategicAlias);
  std::printf("\t%d\n", static_cast<int>(FindStrategic(kStrategicAlias)));
  Codes<RelOp>("relop", kRelOpCodes);
  Codes<Logic>("logic", kLogicCodes);
  // The label is typed apart from the array it describes, so both must change together in the
  // calls below.
  Words("kRelOps", kRelOps);
  Words("kLogic", kLogic);
  Words("kWildcards", kWildcards);
  Words("kVariables", kVariables);
  Words("kCivs", kCivs);
  Names("kCivSymbols", kCivSymbols);
  Names("kMapTypeNames", kMapTypeNames);
  Words("kAges", kAges);
  Words("kDifficulties", kDifficulties);
  Words("kMapSizes", kMapSizes);
  Words("kResources", kResources);
  Words("kStances", kStances);
  Words("kStartingResources", kStartingResources);
  Words("kDifficultyParameters", kDifficultyParameters);
  Words("kVictoryConditions", kVictoryConditions);
  Words("kEventTypes", kEventTypes);
  // Output may still sit in the stdio buffer here; flushing it explicitly lets a failure of that
  // last write become exit status 1.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
