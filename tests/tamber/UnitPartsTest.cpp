/*
 * Checks how the parts of a unit record are sized, written, read and compared in format versions 0
 * to 42. A filled or default part goes through RecordBytesOf, which sets the version and writes
 * it; the bytes are measured, picked apart at known offsets, or handed to ReadInto for a second
 * object. Setting a version or writing in one can change the part itself, so the tests take copies
 * or fresh objects where an earlier version must not leak into a later check. The last two tests
 * look at the text a failed comparison prints, which comes on stderr for resource entries and on
 * stdout for the unit parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "deps/tamberutils/src/dat/Resource.h"
#include "deps/tamberutils/src/dat/Unit.h"
#include "tests/tamber/UnitFixtures.h"
#include "tests/tamber/RecordBytes.h"

using tamber::GameVersion;
using namespace tamber::unit;
using namespace unit_fixtures;

namespace {

using tambertest::V;

// (first version, last version, bytes): the size tables of the parts, without list entries
struct Span {
    // Both ends are inclusive, so a size that holds for a single version is written with the same
    // number twice, as in {39, 39, 81}.
    int from, to;
    uint64_t bytes;
};

// The first span holding the version wins. A version that no span covers gives 0, so a gap in a
// table shows up as a size mismatch in ExpectSizes and is not skipped.
uint64_t FromTable(const std::vector<Span>& table, int version) {
    for (const Span& s : table)
        if (version >= s.from && version <= s.to) return s.bytes;
    return 0;
}

// Holds the written length against the table and objectSize() against the written length. One part
// object climbs through the versions, so what a version does to it, such as resizing drop sites,
// is still there in the next. Despite its name, perEntry is the byte total of the part's list
// entries, added once and not multiplied by a count.
template <class Part> void ExpectSizes(Part part, const std::vector<Span>& table, uint64_t perEntry = 0) {
    for (int version = 0; version <= 42; ++version) {
        const std::string bytes = RecordBytesOf(part, version);
        EXPECT_EQ(bytes.size(), FromTable(table, version) + perEntry) << "version " << version;
        part.setGameVersion(V(version));
        EXPECT_EQ(part.objectSize(), bytes.size()) << "version " << version;
    }
}

TEST(UnitParts, SizesByVersion) {
    ExpectSizes(Moving{}, {{0, 17, 17}, {18, 36, 37}, {37, 40, 41}, {41, 42, 37}});
    // The step from 37 to 38 adds 4 bytes: a third drop site and the two-byte task count, which
    // versions 19 to 37 do not write.
    ExpectSizes(Action{},
                {{0, 0, 18}, {1, 4, 20}, {5, 18, 22}, {19, 25, 20}, {26, 37, 28}, {38, 40, 32}, {41, 42, 20}});
    ExpectSizes(
        Creatable{},
        {{0, 4, 23}, {5, 15, 25}, {16, 17, 60}, {18, 35, 65}, {36, 38, 69}, {39, 39, 81}, {40, 40, 83}, {41, 42, 65}});
    ExpectSizes(Building{}, {{0, 15, 16},
                             {16, 16, 78},
                             {17, 19, 80},
                             {20, 25, 82},
                             {26, 32, 90},
                             {33, 34, 92},
                             {35, 35, 94},
                             {36, 40, 98},
                             {41, 42, 82}});
    // BaseArmor takes one byte in 16 to 19 and two elsewhere, which is why 15 to 16 loses a byte
    // (58 to 57) and 19 to 20 gains one (61 to 62).
    const std::vector<Span> combat = {{0, 4, 45},   {5, 9, 57},   {10, 15, 58}, {16, 17, 57},
                                      {18, 19, 61}, {20, 38, 62}, {39, 40, 66}, {41, 42, 62}};
    ExpectSizes(Combat{}, combat);
    Combat armed;
    armed.Attacks.resize(2);
    armed.Armours.resize(3);
    // Two attacks and three armours make five entries of 4 bytes each, so every version must grow
    // by 20.
    ExpectSizes(armed, combat, 5 * 4);
    // An entry is a two-byte type, the amount and the paid flag: 2 + 4 + 1 = 7 here, then 2 + 2 +
    // 2 = 6 and 2 + 2 + 1 = 5.
    ExpectSizes(tamber::Resource<float, signed char>{}, {{0, 42, 7}});
    ExpectSizes(tamber::Resource<short, short>{}, {{0, 42, 6}});
    ExpectSizes(tamber::Resource<short, signed char>{}, {{0, 42, 5}});
}

// Each part alone, every version: the bytes read back into a copy unchanged and into a fresh part
// write the same bytes again.
template <class Part> void ExpectRoundTrips(const Part& filled) {
    for (int version = 0; version <= 42; ++version) {
        // A new copy per version keeps a change made while writing in one version out of the next.
        Part original = filled;
        const std::string bytes = RecordBytesOf(original, version);
        // Copied after the write, so it has the same version and also the fields this version does
        // not store. The read leaves those alone, and compareTo can then demand equality.
        Part copy = original;
        EXPECT_TRUE(ReadInto(copy, bytes, version)) << version;
        EXPECT_TRUE(copy.compareTo(original)) << version;
        // A fresh part keeps defaults where the version stores nothing, so it need not equal the
        // original; what it writes is compared instead.
        Part fresh;
        EXPECT_TRUE(ReadInto(fresh, bytes, version)) << version;
        EXPECT_EQ(RecordBytesOf(fresh, version), bytes) << version;
    }
}

TEST(UnitParts, EachPartRoundTrips) {
    const tamber::Unit u = FilledUnit(80);
    ExpectRoundTrips(u.moving());
    ExpectRoundTrips(u.action());
    ExpectRoundTrips(u.combat());
    ExpectRoundTrips(u.creatable());
    ExpectRoundTrips(u.building());
}

// Damage graphics are raw 5-byte entries after their one-byte count in every version, on both sides of
// the list's move from in place to the heap: each entry adds 5 bytes, the entries' bytes stand in the
// file as they stand in memory, and a read over a longer list gives exactly the entries written.
TEST(UnitParts, DamageGraphicsAreRawFiveByteEntries) {
    for (size_t count : {size_t(0), size_t(1), size_t(4), size_t(5), size_t(9)}) {
        tamber::Unit unit;
        // With at most 9 entries the percentage reaches 10 * 8 = 80, which still fits int8_t.
        for (size_t i = 0; i < count; ++i)
            unit.DamageGraphics.push_back({static_cast<int16_t>(300 + i), static_cast<int8_t>(10 * i), 1, 2});
        tamber::Unit none;
        for (int version = 0; version <= 42; ++version) {
            SCOPED_TRACE(testing::Message() << count << " entries, version " << version);
            const std::string bytes = RecordBytesOf(unit, version);
            const std::string bare = RecordBytesOf(none, version);
            ASSERT_EQ(bytes.size(), bare.size() + 5 * count);
            EXPECT_EQ(unit.objectSize(), bytes.size());
            // The two units differ in nothing but the list, so their bytes agree up to the count,
            // which is 0 in the bare one. With no entries nothing differs and the search stops at
            // the end.
            size_t at = 0; // the count byte: the first byte that differs, or where the entries would start
            while (at < bare.size() && bytes[at] == bare[at]) ++at;
            if (count > 0) {
                // Had no differing byte been found, the index and substr below would run past the
                // data, so the test stops here first.
                ASSERT_LE(at + 1 + 5 * count, bytes.size());
                EXPECT_EQ(static_cast<uint8_t>(bytes[at]), count);
                EXPECT_EQ(bytes.substr(at + 1, 5 * count), std::string(reinterpret_cast<const char*>(unit.DamageGraphics.data()), 5 * count));
            }
            // Starts with three entries more than the bytes hold, so a read that appended or
            // merely overwrote would leave the wrong size.
            tamber::Unit longer;
            longer.DamageGraphics.resize(count + 3);
            EXPECT_TRUE(ReadInto(longer, bytes, version));
            ASSERT_EQ(longer.DamageGraphics.size(), count);
            EXPECT_TRUE(longer.compareTo(unit));
            EXPECT_EQ(RecordBytesOf(longer, version), bytes);
        }
    }
}

// A read list is the unit's own: it changes after the read, across the in-place boundary, and writes
// what it holds then.
TEST(UnitParts, DamageGraphicsChangeAfterARead) {
    tamber::Unit unit;
    unit.DamageGraphics.resize(3, {7, 50, 0, 1});
    tamber::Unit back;
    ReadInto(back, RecordBytesOf(unit, 19), 19);
    // Taken before the edits, so it must still hold three entries and graphic 7 once the other
    // list has grown to five and its first graphic is 70.
    tamber::Unit copy = back;
    back.DamageGraphics.push_back({8, 75, 0, 2});
    back.DamageGraphics.push_back({9, 90, 0, 3});
    back.DamageGraphics[0].GraphicID = 70;
    EXPECT_EQ(copy.DamageGraphics.size(), 3u);
    EXPECT_EQ(copy.DamageGraphics[0].GraphicID, 7);
    tamber::Unit again;
    ReadInto(again, RecordBytesOf(back, 19), 19);
    ASSERT_EQ(again.DamageGraphics.size(), 5u);
    EXPECT_EQ(again.DamageGraphics[0].GraphicID, 70);
    EXPECT_EQ(again.DamageGraphics[4].GraphicID, 9);
    EXPECT_EQ(again.DamageGraphics[4].ApplyMode, 3);
    EXPECT_TRUE(again.compareTo(back));
}

// A count the bytes left can't back fails as the input's end, before the list takes any room; a count
// the bytes do back but that the input ends inside fails as well.
TEST(UnitParts, DamageGraphicCountsBeyondTheInput) {
    tamber::Unit unit;
    unit.DamageGraphics.resize(2);
    const std::string bytes = RecordBytesOf(unit, 19);
    tamber::Unit none;
    const std::string bare = RecordBytesOf(none, 19);
    // The search needs no bound: the count bytes are 2 and 0, so it stops there at the latest.
    size_t at = 0;
    while (bytes[at] == bare[at]) ++at;
    struct Case {
        uint8_t count;
        size_t keepAfterCount; // bytes kept after the count byte
        size_t held;           // entries the list holds when the read fails
    } cases[] = {{255, 11, 0}, {200, 10, 0}, {3, 14, 3}, {2, 9, 2}};
    // At 5 bytes an entry, 255 entries need 1275 bytes and 11 are left, so the list stays empty.
    // Three entries need 15 and 14 are left, one short: that count passes the early check, the
    // list is sized to 3, and the read fails afterwards. A failed read can therefore leave a list
    // that is already sized.
    for (const Case& c : cases) {
        std::string cut = bytes.substr(0, at + 1 + c.keepAfterCount);
        cut[at] = static_cast<char>(c.count);
        tamber::Unit back;
        back.setGameVersion(V(19));
        std::istringstream in(cut);
        try {
            back.readObject(in);
            ADD_FAILURE() << "count " << int(c.count) << " read";
        } catch (const std::ios_base::failure& e) {
            // The standard library may add its own text to what(), so the message is searched for
            // and not compared whole.
            EXPECT_NE(std::string(e.what()).find("Premature end of input"), std::string::npos) << e.what();
        }
        EXPECT_EQ(back.DamageGraphics.size(), c.held) << int(c.count);
    }
}

// Version 17 ends after the first 17 bytes of the part, before the turning fields. Reading it must
// leave those at the defaults of a fresh part, while TrackingUnitDensity, which lies inside the 17
// bytes, comes through.
TEST(UnitParts, MovingKeepsWhatTheVersionLacks) {
    const tamber::Unit u = FilledUnit(30);
    Moving moving = u.moving();
    Moving fresh;
    ReadInto(fresh, RecordBytesOf(moving, 17), 17);
    EXPECT_EQ(fresh.TurnRadius, 0);
    EXPECT_EQ(fresh.TurnRadiusSpeed, std::numeric_limits<float>::max());
    EXPECT_EQ(fresh.MinCollisionSizeMultiplier, 1.0f);
    EXPECT_EQ(fresh.TrackingUnitDensity, u.moving().TrackingUnitDensity);

    // written in 19 after a read in 40: only MinCollisionSizeMultiplier drops out
    Moving read40;
    Moving source = u.moving();
    ReadInto(read40, RecordBytesOf(source, 40), 40);
    const std::string as19 = RecordBytesOf(read40, 19);
    // MinCollisionSizeMultiplier is the last 4 of the 41 bytes in version 40, so the 37 bytes of
    // version 19 must be an exact prefix.
    EXPECT_EQ(as19, RecordBytesOf(source, 40).substr(0, 37));
}

// A version change cuts or pads the drop sites to the count of the new version: two become three
// with -1 at the end, then two, then one. What was cut does not come back.
TEST(UnitParts, ActionDropSitesFollowTheVersion) {
    Action action;
    action.DropSites = {7, 8};
    action.setGameVersion(V(39));
    EXPECT_EQ(action.DropSites, std::vector<int16_t>({7, 8, -1}));
    action.setGameVersion(V(19));
    EXPECT_EQ(action.DropSites, std::vector<int16_t>({7, 8}));
    action.setGameVersion(V(0));
    EXPECT_EQ(action.DropSites, std::vector<int16_t>({7}));

    // an unchanged version touches nothing, not even the tasks' versions
    Action same;
    same.setGameVersion(V(38));
    same.TaskList.resize(1);
    // Four entries fit no version, so they survive only if the repeated call returns without
    // resizing. The task was added after the version was set, so it too stays at its own version
    // until a real change passes one on.
    same.DropSites = {1, 2, 3, 4};
    same.setGameVersion(V(38));
    EXPECT_EQ(same.DropSites.size(), 4u);
    EXPECT_EQ(same.TaskList[0].objectSize(), 59u); // still version 0 in the task
    same.setGameVersion(V(39));
    EXPECT_EQ(same.TaskList[0].objectSize(), 67u);

    Action fresh;
    EXPECT_EQ(fresh.getDropSiteCount(), 1u); // version 0, yet two entries until a version is set
    EXPECT_EQ(fresh.DropSites.size(), 2u);
}

// Versions 4, 18, 38 and 40 store the task list, so the two written tasks replace the five already
// there. Versions 19, 25, 37 and 41 do not store it, and the five must remain.
TEST(UnitParts, ActionTaskListByVersion) {
    Action action = FilledUnit(40).action();
    for (int version : {4, 18, 38, 40}) {
        const std::string bytes = RecordBytesOf(action, version);
        Action back;
        back.TaskList.resize(5);
        EXPECT_TRUE(ReadInto(back, bytes, version));
        EXPECT_EQ(back.TaskList.size(), 2u) << version;
    }
    for (int version : {19, 25, 37, 41}) {
        Action back;
        back.TaskList.resize(5);
        ReadInto(back, RecordBytesOf(action, version), version);
        EXPECT_EQ(back.TaskList.size(), 5u) << version;
    }
    // a zero count is two zero bytes and empties the list on reading
    Action none;
    const std::string bytes = RecordBytesOf(none, 38);
    // The count stands at the very end of the part, so an empty list shows as the last two bytes.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string(2, '\0'));
    Action back = action;
    ReadInto(back, bytes, 38);
    EXPECT_TRUE(back.TaskList.empty());
    Action fresh;
    EXPECT_TRUE(ReadInto(fresh, bytes, 38));
    EXPECT_EQ(fresh.TaskList.data(), nullptr); // a zero count makes no list
    // 41 leaves the sound ids as they were
    Action kept = action;
    Action plain;
    ReadInto(kept, RecordBytesOf(plain, 41), 41);
    EXPECT_EQ(kept.WwiseAttackSoundID, action.WwiseAttackSoundID);
}

// The default of 1000 is 0x03E8, and the one-byte versions keep its low byte, 0xE8 or 232. The cut
// also lands in the object: after writing in 19, or after just setting 17 and asking for the size,
// the field itself holds 232, and a later write in a wider version would not bring 1000 back.
TEST(UnitParts, BaseArmorOfOneByte) {
    Combat combat;
    const std::string bytes = RecordBytesOf(combat, 19);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xE8);
    EXPECT_EQ(combat.BaseArmor, 232);
    Combat sized;
    sized.setGameVersion(V(17));
    sized.objectSize();
    EXPECT_EQ(sized.BaseArmor, 232);

    std::string raw = bytes;
    // 0xC8 has its top bit set: read as unsigned it is 200, while a signed read would give -56.
    raw[0] = static_cast<char>(0xC8);
    Combat back;
    ReadInto(back, raw, 19);
    EXPECT_EQ(back.BaseArmor, 200);

    for (int version : {10, 15, 20, 41}) {
        // Made anew for each version, so the value is still 1000; the two bytes come out low byte
        // first, E8 then 03.
        Combat wide;
        EXPECT_EQ(RecordBytesOf(wide, version).substr(0, 2), std::string("\xe8\x03", 2)) << version;
        EXPECT_EQ(wide.BaseArmor, 1000);
    }
}

TEST(UnitParts, MissileBlock) {
    tamber::Unit unit = FilledUnit(60);
    const std::string bytes = RecordBytesOf(unit, 19);
    // The block closes the record of this unit in version 19: five one-byte fields, then the arc
    // as a float at offset 5, 5 + 4 = 9 bytes. The float is not aligned there, so it is copied out
    // with memcpy.
    const std::string block = bytes.substr(bytes.size() - 9);
    float arc;
    std::memcpy(&arc, block.data() + 5, 4);
    const float expectedArc = unit.Missile.ProjectileArc; // a packed member binds to no reference
    EXPECT_EQ(arc, expectedArc);
    EXPECT_EQ(block[0], unit.Missile.ProjectileType);
    EXPECT_EQ(block[4], unit.Missile.AreaEffectSpecials);
}

TEST(UnitParts, CreatableExtrasSitByVersion) {
    Creatable creatable = FilledUnit(70).creatable();
    const std::string v40 = RecordBytesOf(creatable, 40);
    int16_t extraId;
    // The terms add up to 53 and follow the growth in the size table: 5 bytes come at 18 (60 to
    // 65), 4 at 36 (65 to 69) and 12 at 39 (69 to 81). Version 40 adds the two bytes of ExtraID
    // right behind them.
    std::memcpy(&extraId, v40.data() + 18 + 5 + 9 + 5 + 4 + 12, 2); // after costs, head, 16+, 18+, 36+, 39+
    EXPECT_EQ(extraId, creatable.ExtraID);

    Creatable a, b;
    b.ExtraFloat1 = 5;
    b.ExtraID = 4;
    b.ExtraInt2 = 3;
    // The extra fields are left out of the comparison, which is why FilledUnit stops counting
    // draws while it fills them.
    EXPECT_TRUE(a.compareTo(b));
}

// Copies byte by byte because the offsets are often unaligned. A value that would reach past the
// end comes back as zero, so a short record fails the comparison instead of reading outside the
// string.
template <class T> T ValueAt(const std::string& bytes, size_t offset) {
    T value{};
    if (offset + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Costs and annexes are plain entries their part writes field by field: each field stands at its own
// byte in the file's order (costs first in the creatable part; annexes after CanBurn, 10 bytes each).
TEST(UnitParts, CostsAndAnnexesStandAtTheirBytes) {
    const tamber::Unit u = FilledUnit(80);
    Creatable creatable = u.creatable();
    Building building = u.building();
    for (int version : {16, 19, 41}) {
        SCOPED_TRACE(version);
        const std::string costs = RecordBytesOf(creatable, version);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ValueAt<int16_t>(costs, 6 * i), creatable.ResourceCosts[i].Type) << i;
            EXPECT_EQ(ValueAt<int16_t>(costs, 6 * i + 2), creatable.ResourceCosts[i].Amount) << i;
            EXPECT_EQ(ValueAt<int16_t>(costs, 6 * i + 4), creatable.ResourceCosts[i].Paid) << i;
        }
        const std::string annexes = RecordBytesOf(building, version);
        // An annex is a two-byte id and two floats, 2 + 4 + 4 = 10 bytes. In version 41 the last
        // annex starts at 17 + 30 = 47, with its floats at 49 and 53.
        const size_t first = version >= 20 ? 17 : 15; // after CanBurn; SnowGraphicID from 20
        for (size_t i = 0; i < 4; ++i) {
            const BuildingAnnex& annex = building.Annexes[i];
            EXPECT_EQ(ValueAt<int16_t>(annexes, first + 10 * i), annex.UnitID) << i;
            EXPECT_EQ(ValueAt<float>(annexes, first + 10 * i + 2), annex.Misplacement.first) << i;
            EXPECT_EQ(ValueAt<float>(annexes, first + 10 * i + 6), annex.Misplacement.second) << i;
        }
        // The four annexes take 40 bytes, and from 17 on two more bytes stand before
        // TransformUnit, so it is found at 55 in version 16, 57 in 19 and 59 in 41.
        EXPECT_EQ(ValueAt<int16_t>(annexes, first + 40 + (version >= 17 ? 2 : 0)), building.TransformUnit);
    }
}

// Fields that a version does not store must keep the defaults of a fresh part: -1 for ids, 0 for
// CanBurn and the Wwise ids. The same source is written in 15, 35 and 41, so writing in an old
// version must not wipe its newer fields.
TEST(UnitParts, BuildingKeepsWhatTheVersionLacks) {
    const Building filled = FilledUnit(80).building();
    Building source = filled;
    Building back;
    EXPECT_TRUE(ReadInto(back, RecordBytesOf(source, 15), 15));
    EXPECT_EQ(back.ConstructionSound, filled.ConstructionSound);
    EXPECT_EQ(back.TechID, filled.TechID);
    EXPECT_EQ(back.CanBurn, 0);
    EXPECT_EQ(back.Annexes[0].UnitID, -1);
    EXPECT_EQ(back.HeadUnit, -1);
    EXPECT_EQ(back.PileUnit, -1);

    Building b35;
    ReadInto(b35, RecordBytesOf(source, 35), 35);
    EXPECT_EQ(b35.DestructionRubbleGraphicID, filled.DestructionRubbleGraphicID);
    EXPECT_EQ(b35.ResearchingGraphic, -1);
    Building b41;
    ReadInto(b41, RecordBytesOf(source, 41), 41);
    EXPECT_EQ(b41.SnowGraphicID, filled.SnowGraphicID);
    // Later versions do not always store more: 41 is back to 82 bytes, the size of 20 to 25, and
    // keeps SnowGraphicID but not DestructionGraphicID.
    EXPECT_EQ(b41.DestructionGraphicID, -1);
    EXPECT_EQ(b41.WwiseConstructionSoundID, 0u);
}

TEST(ResourceEntry, BitsAndMismatches) {
    tamber::Resource<float, signed char> entry;
    // A NaN with its own payload shows that the amount travels as raw bits. It is set and checked
    // through memcpy because NaN equals nothing, itself included, so a float comparison could not
    // confirm it.
    uint32_t nanBits = 0x7FC01234;
    std::memcpy(&entry.Amount, &nanBits, 4);
    entry.Paid = -1;
    const std::string bytes = RecordBytesOf(entry, 19);
    EXPECT_EQ(bytes, std::string("\xff\xff\x34\x12\xc0\x7f\xff", 7));
    tamber::Resource<float, signed char> back;
    // Written in 19 and read in 3: the layout of an entry does not depend on the version.
    ReadInto(back, bytes, 3);
    uint32_t backBits;
    std::memcpy(&backBits, &back.Amount, 4);
    EXPECT_EQ(backBits, nanBits);
    EXPECT_EQ(back.Paid, -1);

    struct Case {
        void (*change)(tamber::Resource<short, short>&);
        const char* line;
    } cases[] = {{[](tamber::Resource<short, short>& r) { r.Type = 2; }, "Type mismatch\n"},
                 {[](tamber::Resource<short, short>& r) { r.Amount = 2; }, "Amount mismatch\n"},
                 {[](tamber::Resource<short, short>& r) { r.Paid = 2; }, "Paid mismatch\n"}};
    for (const Case& c : cases) {
        tamber::Resource<short, short> a, b;
        // One field changes and the rest stay at their defaults, so exactly one line is expected.
        c.change(a);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(a.compareTo(b));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    testing::internal::CaptureStderr();
    // Even an entry compared with itself is reported as different when its amount is NaN, so equal
    // bytes do not guarantee that compareTo succeeds.
    EXPECT_FALSE(back.compareTo(back));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Amount mismatch\n");
}

// Each case changes one field of one object and returns the result of compareTo.
// PointsAtComparison then opens the source file that the message names, so the test needs the
// source tree on disk when it runs.
TEST(UnitParts, CompareMessagesNameTheirSource) {
    struct Case {
        const char* field;
        bool (*differ)();
    } cases[] = {
        {"MaxYawPerSecondStationary",
         [] {
             Moving a, b;
             b.MaxYawPerSecondStationary = 1;
             return a.compareTo(b);
         }},
        {"TrackingUnitMode",
         [] {
             Moving a, b;
             b.TrackingUnitMode = 1;
             return a.compareTo(b);
         }},
        {"TaskSwapGroup",
         [] {
             Action a, b;
             b.TaskSwapGroup = 1;
             return a.compareTo(b);
         }},
        {"TaskList",
         [] {
             Action a, b;
             b.TaskList.resize(1);
             return a.compareTo(b);
         }},
        {"AccuracyDispersion",
         [] {
             Combat a, b;
             b.AccuracyDispersion = 1;
             return a.compareTo(b);
         }},
        {"Armours",
         [] {
             Combat a, b;
             b.Armours.resize(2);
             return a.compareTo(b);
         }},
        {"SpecialAbility",
         [] {
             Creatable a, b;
             b.SpecialAbility = 1;
             return a.compareTo(b);
         }},
        {"GarrisonRepairRate",
         [] {
             Building a, b;
             b.GarrisonRepairRate = 1;
             return a.compareTo(b);
         }},
        {"UnitID",
         [] {
             BuildingAnnex a, b;
             b.UnitID = 1;
             return a.compareTo(b);
         }},
        {"DamagePercent",
         [] {
             DamageGraphic a, b;
             b.DamagePercent = 1;
             return a.compareTo(b);
         }},
        {"Class",
         [] {
             // Braces fill the members in order, so 1 against 3 is the Class and the second values
             // are equal.
             AttackOrArmor a{1, 2}, b{3, 2};
             return a.compareTo(b);
         }},
        {"SmartMode",
         [] {
             Missile a, b;
             b.SmartMode = 1;
             return a.compareTo(b);
         }},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const bool equal = c.differ();
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(equal) << c.field;
        EXPECT_TRUE(PointsAtComparison(message, c.field)) << message;
    }
}

} // namespace
