/*
 * Checks that technology and civilisation records are measured, written and read back alike across
 * the game versions. The expected length of a record's own fields is counted by hand from the
 * version number, so a mistake shared by the size and the write still shows. A filled record is
 * written to a string, read into a fresh object and written again, and both strings must match.
 * Further tests cover comparison messages, empty unit slots, units that outlive the civilisation
 * they were read with, and limits such as a full-width name or a count too large for its field.
 */
#include "tests/tamber/MessageText.h"
#include "tests/tamber/RecordBytes.h"
#include "tests/tamber/Support.h"

#include "deps/tamberutils/src/dat/Civ.h"
#include "deps/tamberutils/src/dat/Research.h"

#include <gtest/gtest.h>

using namespace tamber_test;
using tamber::Civ;
using tamber::Tech;

namespace {

using tambertest::kVersions;
using tambertest::V;
// Versions in which a name costs 4 bytes plus its characters. Both ranges are inclusive: 15 and 24
// belong to them, 16 and 23 do not.
bool techDebugNames(int v) { return (v >= 8 && v <= 15) || (v >= 24 && v <= 40); }

// A technology's length from its fields' versions.
size_t techBytes(int v, const std::string& name, const std::string& name2) {
    // Four or six required technologies of 2 bytes, three costs of 5 bytes, six 2-byte fields and
    // one single byte. For version 19 that is 12 + 15 + 12 + 1 = 40, and the three additions below
    // bring it to 60.
    size_t n = (v <= 16 ? 4 : 6) * 2 + 3 * 5 + 6 * 2 + 1;
    if (v >= 18) n += 4;
    if (v >= 4) n += 4;
    if (v >= 5) n += 12;
    // An empty name is its 2-byte length alone, with no NUL. "Loom" takes 2 + 4 + 1 = 7 bytes.
    auto plain = [](const std::string& s) { return 2 + (s.empty() ? 0 : s.size() + 1); };
    // Here an empty name still costs its 4 bytes and "Loom" costs 8. The second name is counted
    // from version 41 on only, so in these versions it adds nothing.
    if (techDebugNames(v)) n += 4 + name.size();
    else n += plain(name) + (v >= 41 ? plain(name2) : 0);
    if (v >= 38 && v <= 40) n += 1;
    return n;
}

// Costs 0 and 2 and the Civ field keep their defaults, which later tests rely on when they expect
// -1 there.
Tech techFixture() {
    Tech t;
    t.setGameVersion(GameVersion::Classic);
    t.RequiredTechs = {1, 2, 3, 4, 5, 6};
    t.ResourceCosts[1].Type = 2;
    t.ResourceCosts[1].Amount = 150;
    t.ResourceCosts[1].Paid = 1;
    t.RequiredTechCount = 2;
    t.ResearchTime = 60;
    t.EffectID = 9;
    t.HotKey = 16123;
    t.Name = "Loom";
    t.Name2 = "loom2";
    return t;
}

} // namespace

TEST(Technologies, SizeWriteAndReadAgreeInEveryVersion) {
    for (int v = 0; v < kVersions; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        for (const char* name : {"", "Loom"}) {
            Tech t = techFixture();
            t.Name = name;
            // Must follow the fixture, which is set up for Classic with six required technologies:
            // up to version 16 the list has to shrink to four before the size is taken.
            t.setGameVersion(V(v));
            const size_t want = techBytes(v, t.Name, t.Name2);
            EXPECT_EQ(t.objectSize(), want);
            const std::string bytes = written(t, V(v));
            // An assertion rather than an expectation, because reading back a string of the wrong
            // length would only add misleading failures.
            ASSERT_EQ(bytes.size(), want);
            Tech back;
            EXPECT_EQ(readFrom(back, bytes, V(v)), want);
            // Writing the read copy again catches a field that was consumed but not stored.
            EXPECT_EQ(written(back, V(v)), bytes);
        }
    }
    // Version 19: 60 bytes of fields, NameLength 5, four characters and a NUL.
    Tech t = techFixture();
    const std::string bytes = written(t, GameVersion::Classic);
    EXPECT_EQ(bytes.size(), 67u);
    EXPECT_EQ(bytes.substr(60), le<uint16_t>(5) + std::string("Loom\0", 5));
    // Cost 0 starts after the six required technologies, 6 * 2 = 12 bytes in. The fixture leaves
    // it alone, so it shows the defaults: type -1, amount 0, paid 0.
    EXPECT_EQ(bytes.substr(12, 5), le<int16_t>(-1) + le<int16_t>(0) + std::string(1, '\0'));
    EXPECT_EQ(bytes.substr(41, 2), le<int16_t>(9));
}

TEST(Technologies, RequiredTechsFollowTheVersion) {
    Tech fresh;
    fresh.setGameVersion(GameVersion::Classic);
    EXPECT_EQ(fresh.RequiredTechs, std::vector<int16_t>(6, -1));
    Tech t = techFixture();
    t.setGameVersion(GameVersion::Trial3);
    // Going to a version with four slots drops the last entries and keeps the first four in order.
    EXPECT_EQ(t.RequiredTechs, (std::vector<int16_t>{1, 2, 3, 4}));
    Tech back;
    readFrom(back, written(t, GameVersion::ClassicPreview), GameVersion::ClassicPreview);
    EXPECT_EQ(back.RequiredTechs.size(), 4u);
}

TEST(Technologies, Comparison) {
    const Tech a = techFixture();
    Tech b = a;
    // A differing element gives two messages on two channels: the field name on stderr and the
    // vector's own line in the captured print.
    b.ResourceCosts[0].Paid = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(a.compareTo(b)); }),
              "ResourceCosts vector differs in ../deps/tamberutils/src/dat/Research:#\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Paid mismatch\n");
    b = a;
    // EffectID and Civ both differ, yet only Civ is reported: the comparison stops at the first
    // difference, and Civ is checked before EffectID.
    b.EffectID = 3;
    b.Civ = 4;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(a.compareTo(b)); }),
              "Civ differs in ../deps/tamberutils/src/dat/Research:# (-1 vs. other 4)\n");
    b = a;
    b.RequiredTechs.pop_back();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(a.compareTo(b)); }),
              "RequiredTechs size differs, this 6 vs 5 at ../deps/tamberutils/src/dat/Research:#\n");
    b = a;
    b.TrailingByte = 1; // left to the rules file's comparison
    EXPECT_TRUE(a.compareTo(b));
}

TEST(Civilisations, SlotsWithGapsAndVersionFields) {
    for (int v = 0; v < kVersions; ++v) {
        SCOPED_TRACE(testing::Message() << "version " << v);
        Civ c;
        c.Name = "Northmen";
        c.Name2 = "north";
        c.TechTreeID = 4;
        c.TeamBonusID = 5;
        c.UniqueUnitsTechs[2] = 8;
        c.Resources = {1.5f, 2.5f};
        c.IconSet = 3;
        // A zero pointer marks slot 1 as empty. The slot count stays 3, but no unit record follows
        // for it.
        c.UnitPointers = {7, 0, 9};
        c.Units.resize(3);
        c.setGameVersion(V(v));
        c.Units[0].ID = 0;
        c.Units[2].ID = 2;
        c.Units[2].Name = "scout";
        c.Units[1].ID = 55; // an empty slot: not in the file
        const std::string bytes = written(c, V(v));
        tamber::Unit u0 = c.Units[0], u2 = c.Units[2];
        // In order: a flag byte, the name, the resource count, TechTreeID, TeamBonusID, Name2 with
        // UniqueUnitsTechs, two floats, IconSet, the slot count, three 4-byte pointers and the two
        // present units. Version 19 has 1 + 20 + 2 + 2 + 2 + 8 + 1 + 2 + 12 = 50 bytes before the
        // units.
        size_t want = 1 + (techDebugNames(v) ? 4 + 8 : 20) + 2 + (v >= 2 ? 2 : 0) + (v >= 18 ? 2 : 0) +
                      (v >= 41 ? 20 + 8 : 0) + 8 + 1 + 2 + 12 + u0.objectSize() + u2.objectSize();
        EXPECT_EQ(bytes.size(), want);
        EXPECT_EQ(c.objectSize(), want);
        Civ back;
        EXPECT_EQ(readFrom(back, bytes, V(v)), want);
        ASSERT_EQ(back.Units.size(), 3u);
        EXPECT_EQ(back.Units[1].ID, -1);
        EXPECT_EQ(back.Units[2].Name, "scout");
        // Fields that a version does not carry must come back with their defaults, not with the
        // values set above.
        EXPECT_EQ(back.TechTreeID, v >= 2 ? 4 : -1);
        EXPECT_EQ(back.TeamBonusID, v >= 18 ? 5 : -1);
        EXPECT_EQ(back.Name2, v >= 41 ? "north" : "");
        EXPECT_EQ(back.UniqueUnitsTechs[2], v >= 41 ? 8 : -1);
        EXPECT_EQ(written(back, V(v)), bytes);
        // The empty slot alone still makes the two differ (where every other field is in the file).
        if (v >= 41) {
            EXPECT_EQ(printed([&] { EXPECT_FALSE(back.compareTo(c)); }),
                  "ID differs in ../deps/tamberutils/src/dat/Unit:# (-1 vs. other 55)\n"
                  "Units vector differs in ../deps/tamberutils/src/dat/Civ:#\n");
        }
    }
}

// A read places the units and their parts in room the civilisations share; whatever leaves a read
// civilisation (a moved civilisation, a moved or copied unit, a copy) stays whole after every
// civilisation of that read is gone.
TEST(Civilisations, ReadUnitsOutliveTheirCivilisation) {
    Civ c;
    c.UnitPointers = {1, 1, 0, 1};
    c.Units.resize(4);
    for (size_t i : {size_t(0), size_t(1), size_t(3)}) {
        tamber::Unit& u = c.Units[i];
        u.Type = static_cast<uint8_t>(i == 3 ? 60 : 80);
        u.ID = static_cast<int16_t>(i);
        u.Name = "unit with a name too long to stay in place " + std::to_string(i);
        u.combat().Attacks.resize(9, {3, static_cast<int16_t>(i)});
        u.building().Annexes[2].UnitID = static_cast<int16_t>(40 + i);
        u.Missile.ProjectileArc = 0.5f;
    }
    const std::string bytes = written(c, GameVersion::Classic);
    // The reference is itself a read of the same bytes, so the checks below compare one read with
    // another and not with the hand-built source.
    Civ expected;
    readFrom(expected, bytes, GameVersion::Classic);

    tamber::Unit movedUnit, copiedUnit;
    Civ movedCiv, copiedCiv;
    {
        Civ first, second;
        readFrom(first, bytes, GameVersion::Classic);
        readFrom(second, bytes, GameVersion::Classic);
        movedUnit = std::move(first.Units[1]);
        // Unit 3 has to be copied before the next line moves its whole civilisation away.
        copiedUnit = second.Units[3];
        movedCiv = std::move(second);
        // Unit 1 has already been moved out of this source, so only units 0 and 3 of the copy are
        // compared later.
        copiedCiv = first;
        // The copy was taken just before, so it must keep nine attacks while this one grows to
        // ten.
        first.Units[0].combat().Attacks.push_back({1, 1}); // a change after the read still lands
        EXPECT_EQ(first.Units[0].combat().Attacks.size(), 10u);
    }
    EXPECT_TRUE(movedCiv.compareTo(expected));
    EXPECT_TRUE(movedUnit.compareTo(expected.Units[1]));
    EXPECT_TRUE(copiedUnit.compareTo(expected.Units[3]));
    EXPECT_TRUE(copiedCiv.Units[0].compareTo(expected.Units[0]));
    EXPECT_TRUE(copiedCiv.Units[3].compareTo(expected.Units[3]));
    EXPECT_EQ(written(movedCiv, GameVersion::Classic), bytes);
    // The slot a unit was moved out of keeps a whole record; reading into it again works.
    EXPECT_EQ(readFrom(movedCiv, bytes, GameVersion::Classic), bytes.size());
    EXPECT_TRUE(movedCiv.compareTo(expected));
}

TEST(Civilisations, EdgeLayouts) {
    Civ c;
    // Twenty characters fill the fixed name field completely and leave no room for a terminator,
    // so the read must stop at the width.
    c.Name = std::string(20, 'n');
    const std::string bytes = written(c, GameVersion::Classic);
    // No resources: IconSet right after TeamBonusID; no slots: the record ends with the count.
    EXPECT_EQ(bytes, le<int8_t>(1) + std::string(20, 'n') + le<uint16_t>(0) + le<int16_t>(-1) + le<int16_t>(-1) +
                         le<int8_t>(0) + le<uint16_t>(0));
    Civ back;
    readFrom(back, bytes, GameVersion::Classic);
    EXPECT_EQ(back.Name, std::string(20, 'n'));

    Civ big;
    // 0x10000 is 65536, one more than the 16-bit resource count can hold.
    big.Resources.resize(0x10000);
    std::ostringstream out(std::ios::binary);
    big.setGameVersion(GameVersion::Classic);
    EXPECT_THROW(big.writeObject(out), std::runtime_error);
    // The count has to be checked before the first byte goes out, so that a refused record leaves
    // no partial output.
    EXPECT_TRUE(out.str().empty());
}
