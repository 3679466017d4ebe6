/*
 * Checks that effect and tech tree records keep their exact binary form across game versions. Most
 * tests fill a record, write it to bytes, read it back and compare lengths, bytes and contents;
 * others pin default bytes, resizing on a version change and the text printed when two records
 * differ. The helpers in the unnamed namespace build the sample records and compute the expected
 * lengths. The version must be set before a record is sized or its last slots are filled, because
 * it decides list lengths and name encoding.
 */
#include "tests/tamber/MessageText.h"
#include "tests/tamber/RecordBytes.h"
#include "tests/tamber/Support.h"

#include "deps/tamberutils/src/dat/Techage.h"
#include "deps/tamberutils/src/dat/TechTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tamber_test;
using tamber::BuildingConnection;
using tamber::Effect;
using tamber::EffectCommand;
using tamber::ResearchConnection;
using tamber::TechTree;
using tamber::TechTreeAge;
using tamber::UnitConnection;

namespace {

using tambertest::kVersions;
using tambertest::V;
bool debugNames(int v) { return (v >= 8 && v <= 15) || (v >= 24 && v <= 40); }

// Size, bytes written and bytes consumed by a read agree with `want`, and the read writes back alike.
template <typename R> void expectConsistent(R record, int v, size_t want, const char* what) {
    // The record is taken by value, so setting the version here resizes a copy and leaves the
    // caller's record as it was.
    SCOPED_TRACE(testing::Message() << what << " in version " << v);
    record.setGameVersion(V(v));
    EXPECT_EQ(record.objectSize(), want);
    const std::string bytes = written(record, V(v));
    EXPECT_EQ(bytes.size(), want);
    R back;
    EXPECT_EQ(readFrom(back, bytes, V(v)), want);
    EXPECT_EQ(written(back, V(v)), bytes);
    // Equal bytes alone would miss a field that is never written, so the records themselves are
    // compared too.
    EXPECT_TRUE(back.compareTo(record));
}

Effect effectFixture() {
    Effect e;
    e.Name = "Forging";
    // Each command gets its own values: type 6 has target 10, class -7, attribute 54 and amount 9.
    // Multiples of 1.5 are exact in a float, so they survive the round trip unchanged.
    for (int8_t type = 0; type < 7; ++type) {
        EffectCommand c;
        c.Type = type;
        c.TargetUnit = static_cast<int16_t>(4 + type);
        c.UnitClassID = static_cast<int16_t>(-1 - type);
        c.AttributeID = static_cast<int16_t>(9 * type);
        c.Amount = 1.5f * type;
        e.EffectCommands.push_back(c);
    }
    return e;
}

// The three id lists hold 1, 2 and 3 entries.
template <typename Node> void fillIds(Node& node) {
    // The requires test is false for a node type without that list, so one helper serves them all.
    // A unit node has only Units and ends up with 2 ids, the others with 1 + 2 + 3 = 6.
    if constexpr (requires { node.Buildings; }) node.Buildings = {10};
    node.Units = {20, 21};
    if constexpr (requires { node.Techs; }) node.Techs = {30, 31, 32};
}
template <typename Node> size_t idEntries(const Node& node) {
    size_t n = node.Units.size();
    if constexpr (requires { node.Buildings; }) n += node.Buildings.size();
    if constexpr (requires { node.Techs; }) n += node.Techs.size();
    return n;
}

// Record lengths by version range, as the layout states them.
size_t rangeBytes(int v, size_t upTo17, size_t mid, size_t spinOff, size_t ids) {
    // Up to version 17 the id lists have a fixed length already included in the figure, so ids is
    // ignored. Later each id adds 4 bytes: an age with 6 ids takes 118 + 24 = 142 bytes in version
    // 18 and 218 + 24 = 242 in version 41.
    if (v <= 17) return upTo17;
    return (v <= 40 ? mid : spinOff) + 4 * ids;
}

} // namespace

TEST(Effects, SizeWriteAndReadAgreeInEveryVersion) {
    for (int v = 0; v < kVersions; ++v) {
        const Effect e = effectFixture();
        // A debug name costs a 4-byte prefix plus its characters, a fixed one 31 bytes whatever
        // its length. With a 2-byte count and seven 11-byte commands, "Forging" gives 4 + 7 + 2 +
        // 77 = 90 bytes or 31 + 2 + 77 = 110.
        const size_t name = debugNames(v) ? 4 + e.Name.size() : 31;
        expectConsistent(e, v, name + 2 + 11 * e.EffectCommands.size(), "effect with seven commands");
        expectConsistent(Effect(), v, debugNames(v) ? 6 : 33, "empty effect");
    }
}

TEST(Effects, CommandBytesAndNames) {
    EffectCommand c;
    c.Type = 5;
    // The two bytes of this value differ, so a swapped byte order would show.
    c.TargetUnit = 0x0102;
    c.UnitClassID = -2;
    c.AttributeID = 0x0304;
    c.Amount = -0.25f;
    EXPECT_EQ(written(c, GameVersion::Classic),
              le<int8_t>(5) + le<int16_t>(0x0102) + le<int16_t>(-2) + le<int16_t>(0x0304) + le<float>(-0.25f));

    Effect e;
    // A name of 31 characters fills the fixed field and leaves no room for a terminator, so the
    // reader has to stop at the field's end. The 40-character name below is cut to 31 without an
    // error.
    e.Name = std::string(31, 'a');
    Effect back;
    readFrom(back, written(e, GameVersion::Classic), GameVersion::Classic);
    EXPECT_EQ(back.Name, e.Name);
    e.Name = std::string(40, 'b');
    readFrom(back, written(e, GameVersion::Classic), GameVersion::Classic);
    EXPECT_EQ(back.Name, std::string(31, 'b'));
    // Versions 23 and 41 fixed, 24 and 40 debug strings.
    for (int v : {23, 41}) EXPECT_EQ(written(e, V(v)).size(), 33u) << v;
    for (int v : {24, 40}) EXPECT_EQ(written(e, V(v)).size(), 2u + 2 + 40 + 2) << v;
}

TEST(Effects, ReadingOverALongerListKeepsExactlyTheCount) {
    Effect three;
    three.EffectCommands.resize(3);
    const std::string bytes = written(three, GameVersion::Classic);
    // The target already holds seven commands. Reading three must shrink the list, not append to
    // it or leave the old tail behind.
    Effect held = effectFixture();
    readFrom(held, bytes, GameVersion::Classic);
    EXPECT_EQ(held.EffectCommands.size(), 3u);
    EXPECT_TRUE(held.compareTo(three));
}

TEST(Effects, ComparisonNamesTheFirstDifference) {
    Effect a = effectFixture();
    Effect b = a;
    // NaN is unequal even to itself, so setting it on both sides still counts as a difference. The
    // element reports first, then the vector that contains it.
    b.EffectCommands[2].Amount = std::numeric_limits<float>::quiet_NaN();
    a.EffectCommands[2].Amount = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(a.compareTo(b)); }),
              "Amount differs in ../deps/tamberutils/src/dat/TechageEffect:# (nan vs. other nan)\n"
              "EffectCommands vector differs in ../deps/tamberutils/src/dat/Techage:#\n");
    b = a;
    // With 7 against 6 commands only the size line is printed; no element is reported.
    b.EffectCommands.pop_back();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(a.compareTo(b)); }),
              "EffectCommands size differs, this 7 vs 6 at ../deps/tamberutils/src/dat/Techage:#\n");
    b = a;
    b.Name = "Smithing";
    EXPECT_EQ(printed([&] { EXPECT_FALSE(a.compareTo(b)); }),
              "Name differs in ../deps/tamberutils/src/dat/Techage:# (Forging vs. other Smithing)\n");
}

TEST(Effects, TooManyCommandsAreRefusedRatherThanCut) {
    Effect e;
    // 0x10000 is one more than a 16-bit count can hold; cut to 16 bits it would be written as 0.
    e.EffectCommands.resize(0x10000);
    std::ostringstream out(std::ios::binary);
    e.setGameVersion(GameVersion::Classic);
    EXPECT_THROW(e.writeObject(out), std::runtime_error);
    EXPECT_EQ(e.EffectCommands.size(), 0x10000u);
    // Nothing may reach the stream before the count is checked, or a refused effect would leave a
    // partial record behind.
    EXPECT_TRUE(out.str().empty());
}

TEST(TechTreeRecords, SizeWriteAndReadAgreeInEveryVersion) {
    for (int v = 0; v < kVersions; ++v) {
        // These lengths fit 4 bytes plus 8 per slot, with 5, 10 or 20 slots: 4 + 5 * 8 = 44, 4 +
        // 10 * 8 = 84, 4 + 20 * 8 = 164.
        const size_t slots = v <= 17 ? 44 : v <= 40 ? 84 : 164;
        tamber::techtree::Common common;
        common.SlotsUsed = 3;
        // The version comes first because it sizes the slot lists; only then is back() the last
        // slot of this version.
        common.setGameVersion(V(v));
        common.UnitResearch.back() = 77;
        expectConsistent(common, v, slots, "slot block");

        TechTreeAge age;
        age.ID = 2;
        fillIds(age);
        age.setGameVersion(V(v));
        age.BuildingsPerZone.back() = 4;
        age.Common.Mode.front() = 6;
        if (v <= 17) { // the fixed lists carry 40 entries, whatever they held
            age.Buildings.resize(40);
            age.Units.resize(40);
            age.Techs.resize(40);
        }
        expectConsistent(age, v, rangeBytes(v, 544, 118, 218, 6), "age");

        BuildingConnection building;
        fillIds(building);
        building.UnitsTechsFirst[4] = 3;
        UnitConnection unit;
        fillIds(unit);
        unit.VerticalLine = 8;
        ResearchConnection research;
        fillIds(research);
        research.LineMode = 9;
        // The fixed form needs exactly 40 entries in each list: a shorter list is refused on
        // writing, and reading returns 40, so an unpadded original would not match.
        if (v <= 17) {
            for (auto* list : {&building.Buildings, &building.Units, &building.Techs, &unit.Units,
                               &research.Buildings, &research.Units, &research.Techs})
                list->resize(40);
        }
        expectConsistent(building, v, rangeBytes(v, 551, 111, 191, 6), "building node");
        expectConsistent(unit, v, rangeBytes(v, 234, 114, 194, 2), "unit node");
        expectConsistent(research, v, rangeBytes(v, 548, 108, 188, 6), "research node");

        TechTree tree;
        tree.TechTreeAges = {age, age};
        tree.BuildingConnections = {building};
        tree.UnitConnections = {unit, unit, unit};
        tree.ResearchConnections = {research};
        // The head is one count byte per list, with one more byte after version 40, and a 4-byte
        // group total. Version 20 gives 8 + 2 * 142 + 135 + 3 * 122 + 132 = 925 bytes for the
        // whole tree.
        const size_t head = v > 40 ? 9 : 8;
        expectConsistent(tree, v,
                         head + 2 * rangeBytes(v, 544, 118, 218, 6) + rangeBytes(v, 551, 111, 191, 6) +
                             3 * rangeBytes(v, 234, 114, 194, 2) + rangeBytes(v, 548, 108, 188, 6),
                         "tree");
    }
}

TEST(TechTreeRecords, DefaultBytes) {
    TechTree tree;
    // The explicit length is needed because the text contains zero bytes, which would otherwise
    // end it at once. The 1 is the default of TotalUnitTechGroups.
    EXPECT_EQ(written(tree, GameVersion::Classic), std::string("\0\0\0\0\1\0\0\0", 8));
    EXPECT_EQ(written(tree, GameVersion::SpinOff), std::string("\0\0\0\0\0\1\0\0\0", 9));

    UnitConnection unit;
    // VerticalLine, the -1 after the 84-byte slot block, starts at -1 here but at 0 in a research
    // node. The single zero byte after it is the id count, with no ids following.
    std::string want = le<int32_t>(-1) + le<int8_t>(2) + le<int32_t>(-1) + std::string(84, '\0') +
                       le<int32_t>(-1) + std::string(1, '\0') + le<int32_t>(0) + le<int32_t>(-1) +
                       le<int32_t>(0) + le<int32_t>(-1);
    EXPECT_EQ(written(unit, GameVersion::Classic), want);

    ResearchConnection research;
    const std::string r = written(research, GameVersion::Classic);
    ASSERT_EQ(r.size(), 108u);
    EXPECT_EQ(r.substr(96, 4), le<int32_t>(0)); // VerticalLine
    BuildingConnection building;
    const std::string b = written(building, GameVersion::Classic);
    EXPECT_EQ(b.substr(b.size() - 4), le<int32_t>(0)); // EnablingResearch

    TechTreeAge age;
    const std::string a = written(age, GameVersion::Classic);
    ASSERT_EQ(a.size(), 118u);
    EXPECT_EQ(a.substr(5, 1) + a.substr(6, 1) + a.substr(7, 1), std::string(3, '\0'));
}

TEST(TechTreeRecords, EarlyIdListsAreFortyWhateverTheCountByte) {
    UnitConnection unit;
    unit.setGameVersion(GameVersion::ClassicAlpha);
    unit.Units.assign(40, 5);
    std::string bytes = written(unit, GameVersion::ClassicAlpha);
    ASSERT_EQ(bytes.size(), 234u);
    // The count byte follows the 44-byte slot block and VerticalLine, at offset 57. The record is
    // then 58 + 40 * 4 + 16 = 234 bytes long.
    const size_t countAt = 4 + 1 + 4 + 44 + 4;
    EXPECT_EQ(bytes[countAt], '\0');
    bytes[countAt] = '\x07'; // a count byte that lies
    UnitConnection back;
    EXPECT_EQ(readFrom(back, bytes, GameVersion::ClassicAlpha), 234u);
    EXPECT_EQ(back.Units, std::vector<int32_t>(40, 5));
    // The altered count is not kept: writing puts 0 there again, although the list holds 40 ids.
    EXPECT_EQ(written(back, GameVersion::ClassicAlpha)[countAt], '\0');

    TechTreeAge readAge;
    // All count bytes are zero in this input, yet each list still comes back with 40 entries.
    EXPECT_EQ(readFrom(readAge, std::string(544, '\0'), GameVersion::ClassicAlpha), 544u);
    EXPECT_EQ(readAge.Techs.size(), 40u);
    TechTreeAge age; // lists shorter than 40 can't be written in the fixed form
    testing::internal::CaptureStderr();
    EXPECT_THROW(written(age, GameVersion::ClassicAlpha), std::runtime_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning!: vector size differs len!0 40\n");
}

TEST(TechTreeRecords, VersionChangeResizesZonesAndSlots) {
    TechTree tree;
    tree.TechTreeAges.resize(1);
    tree.BuildingConnections.resize(1);
    tree.setGameVersion(GameVersion::Classic);
    tree.TechTreeAges[0].BuildingsPerZone[9] = 9;
    tree.TechTreeAges[0].Common.UnitResearch[9] = 99;
    tree.setGameVersion(GameVersion::SpinOff);
    // This reference stays usable through the next version change, since that resizes lists inside
    // the age and not the vector that holds it.
    const TechTreeAge& age = tree.TechTreeAges[0];
    EXPECT_EQ(age.BuildingsPerZone.size(), 20u);
    EXPECT_EQ(age.BuildingsPerZone[9], 9);
    // Growing from 10 to 20 zones keeps the old values in place and fills the new ones with 0.
    EXPECT_EQ(age.BuildingsPerZone[19], 0);
    EXPECT_EQ(age.Common.UnitResearch.size(), 20u);
    EXPECT_EQ(age.Common.UnitResearch[9], 99);
    EXPECT_EQ(tree.BuildingConnections[0].Common.Mode.size(), 20u);
    // This list stays at 5 entries while the slot lists beside it grow to 20.
    EXPECT_EQ(tree.BuildingConnections[0].UnitsTechsTotal.size(), 5u);
    tree.setGameVersion(GameVersion::FirstBeta);
    EXPECT_EQ(age.BuildingsPerZone.size(), 3u);
    EXPECT_EQ(age.Common.Mode.size(), 5u);
}

TEST(TechTreeRecords, ComparisonOrder) {
    const std::string src = "../deps/tamberutils/src/dat/TechTree:#";
    TechTreeAge a, b;
    a.setGameVersion(GameVersion::Classic);
    b.setGameVersion(GameVersion::Classic);
    EXPECT_TRUE(a.compareTo(b));

    UnitConnection u1, u2;
    // Status differs as well, but only VerticalLine is printed: comparison stops at the first
    // mismatch, and its order puts VerticalLine ahead of Status. The building node below does the
    // same with EnablingResearch and ID.
    u2.Status = 5;
    u2.VerticalLine = 3;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(u1.compareTo(u2)); }),
              "VerticalLine differs in " + src + " (-1 vs. other 3)\n");
    BuildingConnection b1, b2;
    b2.ID = 4;
    b2.EnablingResearch = 6;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(b1.compareTo(b2)); }),
              "EnablingResearch differs in " + src + " (0 vs. other 6)\n");

    TechTree t1, t2;
    t1.UnitConnections.resize(1);
    t1.BuildingConnections.resize(1);
    t1.setGameVersion(GameVersion::Classic);
    t2 = t1;
    t2.UnitConnections[0].LineMode = 1;
    // Both lists now differ, and the output shows that the unit list is compared before the
    // building list.
    t2.BuildingConnections[0].LineMode = 1;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(t1.compareTo(t2)); }),
              "LineMode differs in " + src + " (0 vs. other 1)\nUnitConnections vector differs in " + src + "\n");

    // The embedded slot block speaks alone; the tree then names its list.
    t2 = t1;
    t2.UnitConnections[0].Common.Mode[3] = 1;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(t1.compareTo(t2)); }),
              "Mode vector differs in " + src + "\nUnitConnections vector differs in " + src + "\n");
    t2 = t1;
    t2.TotalUnitTechGroups = 4;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(t1.compareTo(t2)); }),
              "TotalUnitTechGroups differs in " + src + " (1 vs. other 4)\n");
}
