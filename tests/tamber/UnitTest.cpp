#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "deps/tamberutils/src/dat/Unit.h"
#include "tests/tamber/UnitFixtures.h"
#include "tests/tamber/RecordBytes.h"

using tamber::GameVersion;
using tamber::Unit;
using namespace unit_fixtures;

namespace {

const uint8_t kTypes[] = {10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90, 200};

using tambertest::V;

template <class T> T At(const std::string& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

uint64_t SizeOf(tamber::ISerializable& record, int version) {
    record.setGameVersion(V(version));
    return record.objectSize();
}

// Every type in every version: the bytes written read back into a copy of the unit without changing it
// (every stored field survives and the read ends exactly where the write did), read into a fresh unit
// they write the same bytes again (every stored field was really read), and sizing counts those bytes.
TEST(UnitRecord, EveryTypeRoundTripsInEveryVersion) {
    for (int version = 0; version <= 42; ++version) {
        for (uint8_t type : kTypes) {
            if (version <= 4 && type % 10 != 0) continue;
            SCOPED_TRACE("version " + std::to_string(version) + " type " + std::to_string(type));
            Unit original = FilledUnit(type);
            const std::string bytes = RecordBytesOf(original, version);
            EXPECT_EQ(SizeOf(original, version), bytes.size());

            Unit copy = original;
            EXPECT_TRUE(ReadInto(copy, bytes, version));
            EXPECT_TRUE(copy.compareTo(original));

            Unit fresh;
            EXPECT_TRUE(ReadInto(fresh, bytes, version));
            EXPECT_EQ(RecordBytesOf(fresh, version), bytes);
            EXPECT_EQ(fresh.Type, type);
        }
    }
}

// The tail after the common fields is exactly the parts that the type selects, each of the size its
// own class gives in that version.
TEST(UnitRecord, TypeSelectsTheParts) {
    for (int version : {0, 5, 17, 19, 26, 38, 40, 41}) {
        Unit unit = FilledUnit(10);
        const uint64_t common = SizeOf(unit, version);
        const uint64_t moving = SizeOf(unit.moving(), version), action = SizeOf(unit.action(), version),
                       combat = SizeOf(unit.combat(), version), creatable = SizeOf(unit.creatable(), version),
                       building = SizeOf(unit.building(), version);
        struct Case {
            uint8_t type;
            uint64_t tail;
        } cases[] = {{90, 0},
                     {10, 0},
                     {20, 4},
                     {30, 4 + moving},
                     {40, 4 + moving + action},
                     {50, 4 + moving + action + combat},
                     {60, 4 + moving + action + combat + 9},
                     {70, 4 + moving + action + combat + creatable},
                     {80, 4 + moving + action + combat + creatable + building},
                     {200, 4 + moving + action + combat + creatable}};
        for (const Case& c : cases) {
            if (version <= 4 && c.type % 10 != 0) continue;
            unit.Type = c.type;
            EXPECT_EQ(RecordBytesOf(unit, version).size(), common + c.tail) << "version " << version << " type " << int(c.type);
        }
    }
}

TEST(UnitRecord, SizesOfAnEmptyUnit) {
    struct Case {
        int version;
        uint64_t bytes;
    } cases[] = {{19, 156}, {8, 148}, {41, 165}};
    for (const Case& c : cases) {
        Unit unit;
        EXPECT_EQ(SizeOf(unit, c.version), c.bytes) << "version " << c.version;
        EXPECT_EQ(RecordBytesOf(unit, c.version).size(), c.bytes) << "version " << c.version;
    }
}

// The common fields of the record, row by row: the width each takes in a version (0 when absent).
// Summed per version, they must give the size of a unit of type 10 with no name and no damage graphics.
TEST(UnitRecord, CommonFieldsByVersion) {
    using Row = int (*)(int);
    const Row rows[] = {
        [](int) { return 1; },                                                   // Type
        [](int v) { return v <= 7 || (v >= 16 && v <= 23) || v >= 41 ? 2 : 0; }, // NameLength
        [](int) { return 2; },                                                   // ID
        [](int v) { return v >= 38 && v <= 40 ? 4 : 2; },                        // LanguageDLLName
        [](int v) { return v >= 38 && v <= 40 ? 4
                           : v >= 4           ? 2
                                              : 0; },              // LanguageDLLCreation
        [](int) { return 2; },                                                      // Class
        [](int v) { return v >= 18 ? 4 : 2; },                                      // StandingGraphic
        [](int) { return 2 + 2 + 1 + 2 + 4 + 1 + 12 + 2; },                         // DyingGraphic .. TrainSound
        [](int v) { return v >= 16 ? 2 : 0; },                                      // DamageSound
        [](int) { return 2; },                                                      // DeadUnitID
        [](int v) { return (v >= 13 && v <= 15) || (v >= 30 && v <= 40) ? 2 : 0; }, // BloodUnitID
        [](int) { return 1 + 1 + 2 + 1 + 2 + 1; },                                  // SortNumber .. Enabled
        [](int v) { return v >= 19 ? 1 : 0; },                                      // Disabled
        [](int v) { return v >= 2 ? 4 : 0; },                                       // PlacementSideTerrain
        [](int) {
            return 4 + 8 + 1 + 1 + 2 + 1 + 2 + 4 + 1 + 1 + 1 + 1 + 1 + 4 + 1;
        },                                                            // PlacementTerrain .. MinimapColor
        [](int v) { return v >= 5 ? 4 + 4 + 4 + 1 + 1 + 1 + 1 : 0; }, // LanguageDLLHelp .. ResourceGatherGroup
        [](int v) { return v >= 16 ? 1 : 0; },                        // OcclusionMode
        [](int v) { return v == 14 || v == 15 || v >= 17 ? 2 : 0; },  // Obstruction pair
        [](int v) { return v >= 20 ? 1 + 1 + 2 : 0; },                // Trait, Civilization, Nothing
        [](int v) { return v >= 5 ? 1 + 1 + 8 + 4 : 0; },             // SelectionEffect .. HPBarHeight
        [](int v) { return v >= 27 && v <= 40 ? 8 : 0; },             // reserved words
        [](int) { return 3 * 7 + 1 + 2 + 2; },                        // storages, damage-graphic count, two sounds
        [](int v) { return v >= 26 && v <= 40 ? 16 : 0; },            // four 32-bit sound ids
        [](int) { return 1 + 1; },                                    // OldAttackReaction, ConvertTerrain
        [](int v) { return (v >= 8 && v <= 15) || (v >= 24 && v <= 40) ? 4 : 0; }, // debug-string name
        [](int v) { return v >= 41 ? 2 + 2 + 1 : 0; },    // Name2Length, Unitline, MinTechLevel
        [](int v) { return v >= 6 ? 2 : 0; },             // CopyID
        [](int v) { return v >= 17 ? 2 : 0; },            // BaseID
        [](int v) { return v >= 12 && v <= 15 ? 2 : 0; }, // TelemetryID
    };
    for (int version = 0; version <= 42; ++version) {
        uint64_t expected = 0;
        for (Row row : rows) expected += row(version);
        Unit unit;
        EXPECT_EQ(RecordBytesOf(unit, version).size(), expected) << "version " << version;
    }
}

TEST(UnitRecord, ClassicOffsets) {
    Unit unit = FilledUnit(10);
    unit.Name.clear();
    unit.DamageGraphics.clear();
    const std::string bytes = RecordBytesOf(unit, 19);
    ASSERT_EQ(bytes.size(), 156u);
    EXPECT_EQ(At<uint8_t>(bytes, 0), 10);
    EXPECT_EQ(At<int16_t>(bytes, 3), unit.ID);
    EXPECT_EQ(At<uint16_t>(bytes, 5), unit.LanguageDLLName);
    EXPECT_EQ(At<int16_t>(bytes, 13), unit.StandingGraphic.second);
    EXPECT_EQ(At<float>(bytes, 22), unit.LineOfSight);
    EXPECT_EQ(At<float>(bytes, 35), unit.Size[2]);
    EXPECT_EQ(At<int8_t>(bytes, 53), unit.Disabled);
    EXPECT_EQ(At<float>(bytes, 86), unit.MultipleAttributeMode);
    EXPECT_EQ(At<int32_t>(bytes, 99), unit.HotKey);
    EXPECT_EQ(At<uint8_t>(bytes, 107), unit.OcclusionMode);
    EXPECT_EQ(At<int8_t>(bytes, 109), unit.ObstructionClass);
    EXPECT_EQ(At<float>(bytes, 120), unit.HPBarHeight);
    EXPECT_EQ(At<int16_t>(bytes, 124), unit.ResourceStorages[0].Type);
    EXPECT_EQ(At<int8_t>(bytes, 144), unit.ResourceStorages[2].Paid);
    EXPECT_EQ(At<uint8_t>(bytes, 145), 0);
    EXPECT_EQ(At<int16_t>(bytes, 154), unit.BaseID);
}

TEST(UnitRecord, NameForms) {
    Unit unit;
    unit.Name = "Archer";
    const std::string classic = RecordBytesOf(unit, 19);
    EXPECT_EQ(At<uint16_t>(classic, 1), 7);
    EXPECT_EQ(classic.substr(152, 7), std::string("Archer\0", 7));

    const std::string remaster = RecordBytesOf(unit, 24);
    const size_t at = remaster.find("Archer");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(At<uint16_t>(remaster, at - 4), 0x0A60);
    EXPECT_EQ(At<uint16_t>(remaster, at - 2), 6);
    EXPECT_EQ(At<int16_t>(remaster, at + 6), unit.CopyID);

    // a zero length reads no characters and keeps the name held
    Unit empty;
    const std::string noName = RecordBytesOf(empty, 19);
    Unit named;
    named.Name = "kept";
    ReadInto(named, noName, 19);
    EXPECT_EQ(named.Name, "kept");
}

TEST(UnitRecord, ObstructionAndOcclusionByVersion) {
    struct Case {
        int version;
        bool occlusion, obstruction;
    } cases[] = {{13, false, false}, {14, false, true}, {15, false, true},
                 {16, true, false},  {17, true, true},  {19, true, true}};
    for (const Case& c : cases) {
        Unit unit;
        unit.OcclusionMode = 77;
        unit.ObstructionType = 88;
        unit.ObstructionClass = 99;
        Unit back;
        EXPECT_TRUE(ReadInto(back, RecordBytesOf(unit, c.version), c.version));
        EXPECT_EQ(back.OcclusionMode, c.occlusion ? 77 : 0) << c.version;
        EXPECT_EQ(back.ObstructionType, c.obstruction ? 88 : 0) << c.version;
        EXPECT_EQ(back.ObstructionClass, c.obstruction ? 99 : 0) << c.version;
    }
}

TEST(UnitRecord, OldVersionsStoreTheTypeInTens) {
    Unit unit = FilledUnit(70);
    const std::string bytes = RecordBytesOf(unit, 3);
    EXPECT_EQ(At<uint8_t>(bytes, 0), 7);
    EXPECT_EQ(unit.Type, 70);
    Unit back;
    EXPECT_TRUE(ReadInto(back, bytes, 3));
    EXPECT_EQ(back.Type, 70);
    EXPECT_EQ(back.creatable().TrainTime, unit.creatable().TrainTime);
    // and sizing counts one byte for it
    EXPECT_EQ(SizeOf(unit, 3), bytes.size());
}

// A type with a last digit would come back as another type, and the reader would expect other parts
// than those written: writing refuses it before any byte.
TEST(UnitRecord, OldVersionsRefuseATypeThatIsNoMultipleOfTen) {
    for (int version = 0; version <= 4; ++version) {
        for (uint8_t type : {75, 21, 255}) {
            Unit unit = FilledUnit(type);
            unit.setGameVersion(V(version));
            std::ostringstream out;
            EXPECT_THROW(unit.writeObject(out), std::runtime_error) << "version " << version;
            EXPECT_TRUE(out.str().empty());
            EXPECT_EQ(unit.Type, type);
        }
    }
    Unit later = FilledUnit(75);
    EXPECT_NO_THROW(RecordBytesOf(later, 5));
}

TEST(UnitRecord, LanguageIdsOfSixteenBits) {
    Unit unit;
    unit.LanguageDLLName = 70000;
    unit.LanguageDLLCreation = 70001;
    const std::string classic = RecordBytesOf(unit, 19);
    EXPECT_EQ(At<uint16_t>(classic, 5), 4464);
    EXPECT_EQ(unit.LanguageDLLName, 4464);
    EXPECT_EQ(unit.LanguageDLLCreation, 4465);

    unit.LanguageDLLName = 70000;
    SizeOf(unit, 19);
    EXPECT_EQ(unit.LanguageDLLName, 4464);

    unit.LanguageDLLName = 70000;
    const std::string wide = RecordBytesOf(unit, 39);
    EXPECT_EQ(At<int32_t>(wide, 3), 70000);
    EXPECT_EQ(unit.LanguageDLLName, 70000);
    Unit back;
    ReadInto(back, wide, 39);
    EXPECT_EQ(back.LanguageDLLName, 70000);

    unit.LanguageDLLName = 0xFFFF; // widened without sign
    Unit unsignedBack;
    ReadInto(unsignedBack, RecordBytesOf(unit, 19), 19);
    EXPECT_EQ(unsignedBack.LanguageDLLName, 65535);
}

TEST(UnitRecord, ReservedWordsAreFixed) {
    const std::string fixed("\xfe\xff\xff\xff\0\0\0\0", 8);
    Unit unit;
    for (int version : {27, 33, 40}) {
        const std::string bytes = RecordBytesOf(unit, version);
        // the two words directly follow HPBarHeight, 4 bytes before the first storage entry's type
        const size_t at = bytes.find(fixed);
        ASSERT_NE(at, std::string::npos) << "version " << version;
        EXPECT_EQ(At<int16_t>(bytes, at + 8), unit.ResourceStorages[0].Type);
        // whatever stands there is dropped on reading and written as -2 and 0 again
        std::string edited = bytes;
        edited.replace(at, 8, std::string("\x11\x22\x33\x44\x55\x66\x77\x08", 8));
        Unit changed;
        EXPECT_TRUE(ReadInto(changed, edited, version));
        EXPECT_EQ(RecordBytesOf(changed, version), bytes) << "version " << version;
    }
    for (int version : {19, 26, 41}) EXPECT_EQ(RecordBytesOf(unit, version).find(fixed), std::string::npos);
}

TEST(UnitRecord, ReadResizesDamageGraphics) {
    Unit unit = FilledUnit(10);
    unit.DamageGraphics.resize(3);
    const std::string bytes = RecordBytesOf(unit, 19);
    Unit longer = FilledUnit(10);
    longer.DamageGraphics.resize(7);
    ReadInto(longer, bytes, 19);
    EXPECT_EQ(longer.DamageGraphics.size(), 3u);
    EXPECT_EQ(longer.DamageGraphics[2].GraphicID, -1);
}

TEST(UnitRecord, CutShortInput) {
    Unit unit = FilledUnit(80);
    const std::string bytes = RecordBytesOf(unit, 19);
    for (size_t keep : {size_t(0), size_t(40), bytes.size() / 2, bytes.size() - 20}) {
        Unit back;
        back.setGameVersion(V(19));
        std::istringstream in(bytes.substr(0, keep));
        EXPECT_THROW(back.readObject(in), std::ios_base::failure) << keep;
    }
}

TEST(UnitRecord, ClassNames) {
    struct Case {
        int16_t id;
        int version;
        const char* name;
    } cases[] = {{18, 16, "Priest"},        {18, 17, "Monk"},         {23, 10, "Chariot Archer"},
                 {23, 19, "Conquistador"},  {35, 16, "Chariot"},      {39, 0, "Slinger"},
                 {39, 19, "Gate"},          {0, 19, "Archer"},        {61, 42, "Controlled Animal"},
                 {62, 19, "Unknown class"}, {-1, 5, "Unknown class"}, {-1, 40, "Unknown class"}};
    for (const Case& c : cases) EXPECT_EQ(Unit::className(c.id, V(c.version)), c.name) << c.id;
    EXPECT_EQ(&Unit::className(62, V(1)), &Unit::className(-7, V(30)));
}

TEST(UnitRecord, FreshUnitDefaults) {
    Unit unit;
    EXPECT_EQ(unit.Type, 10);
    EXPECT_EQ(unit.LanguageDLLHelp, 105000);
    EXPECT_EQ(unit.EditorSelectionColour, 52);
    EXPECT_EQ(unit.action().DropSites, std::vector<int16_t>({-1, -1}));
    EXPECT_EQ(unit.combat().BaseArmor, 1000);
    EXPECT_EQ(unit.creatable().ButtonID, -1);
    EXPECT_EQ(unit.moving().MinCollisionSizeMultiplier, 1.0f);
}

// A read gives a fresh unit exactly the parts its type carries in the file, so a unit costs what its
// type needs; writing a unit back makes none it does not write.
TEST(UnitParts, AReadHoldsExactlyThePartsTheTypeCarries) {
    for (int version : {0, 19, 38, 41}) {
        for (uint8_t type : kTypes) {
            if (version <= 4 && type % 10 != 0) continue;
            SCOPED_TRACE("version " + std::to_string(version) + " type " + std::to_string(type));
            Unit filled = FilledUnit(type);
            const std::string bytes = RecordBytesOf(filled, version);
            Unit fresh;
            ASSERT_TRUE(ReadInto(fresh, bytes, version));
            const bool acts = type != 90;
            EXPECT_EQ(fresh.holdsMoving(), acts && type >= 30);
            EXPECT_EQ(fresh.holdsAction(), acts && type >= 40);
            EXPECT_EQ(fresh.holdsCombat(), acts && type >= 50);
            EXPECT_EQ(fresh.holdsCreatable(), acts && type >= 70);
            EXPECT_EQ(fresh.holdsBuilding(), type == 80);

            Unit bare;
            bare.Type = type;
            if (type < 30 || type == 90) {
                RecordBytesOf(bare, version);
                EXPECT_FALSE(bare.holdsMoving() || bare.holdsAction() || bare.holdsCombat() ||
                             bare.holdsCreatable() || bare.holdsBuilding());
            }
        }
    }
}

// A part a unit does not hold reads as the part a held one would be had it never been changed: the
// default of the unit's version (an action's drop sites follow the version), equal in every comparison,
// and reading it makes nothing.
TEST(UnitParts, AnAbsentPartReadsAsTheDefaultOfTheUnitsVersion) {
    std::vector<int> versions = {-1, 43, 99};
    for (int v = 0; v <= tamber::kLastGameVersion; ++v) versions.push_back(v);
    for (int version : versions) {
        SCOPED_TRACE("version " + std::to_string(version));
        Unit absent;
        absent.setGameVersion(V(version));
        Unit held = absent;
        held.moving();
        held.action();
        held.combat();
        held.creatable();
        held.building();
        const Unit& view = absent;
        EXPECT_EQ(view.action().DropSites, held.action().DropSites);
        EXPECT_EQ(view.action().getDropSiteCount(), held.action().getDropSiteCount());
        EXPECT_EQ(view.moving().getGameVersion(), V(version));
        EXPECT_EQ(view.building().getGameVersion(), V(version));
        EXPECT_TRUE(absent.compareTo(held));
        EXPECT_TRUE(held.compareTo(absent));
        EXPECT_FALSE(absent.holdsMoving() || absent.holdsAction() || absent.holdsCombat() ||
                     absent.holdsCreatable() || absent.holdsBuilding());
    }
    // An action keeps two drop sites at version 0 until its version first changes, one after.
    Unit fresh;
    fresh.setGameVersion(V(0));
    EXPECT_EQ(static_cast<const Unit&>(fresh).action().DropSites.size(), 2u);
    Unit returned;
    returned.setGameVersion(V(38));
    returned.setGameVersion(V(0));
    tamber::unit::Action travelled;
    travelled.setGameVersion(V(38));
    travelled.setGameVersion(V(0));
    EXPECT_EQ(static_cast<const Unit&>(returned).action().DropSites, travelled.DropSites);
    Unit atZero;
    atZero.setGameVersion(V(0));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(returned.compareTo(atZero));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DropSites"), std::string::npos);
}

// Copies and moves carry their own parts: a change to one never shows in the other.
TEST(UnitParts, CopiesOwnTheirParts) {
    Unit original = FilledUnit(80);
    Unit copy = original;
    copy.building().TechID = static_cast<int16_t>(original.building().TechID + 1);
    copy.combat().Attacks.clear();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(copy.compareTo(original));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(original.combat().Attacks.empty());
    copy = original;
    EXPECT_TRUE(copy.compareTo(original));
    Unit moved = std::move(copy);
    EXPECT_TRUE(moved.compareTo(original));
    Unit assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.holdsBuilding());
    EXPECT_TRUE(assigned.compareTo(original));
}

// A changed field in the unit or in any part ends the comparison with that field's message, whatever
// part the type carries in the file.
TEST(UnitRecord, CompareNamesTheChangedFieldOfEachPart) {
    struct Case {
        const char* field;
        void (*change)(Unit&);
        const char* tail;
    } cases[] = {
        {"HitPoints", [](Unit& u) { u.HitPoints = 5; }, " (5 vs. other "},
        {"Name2", [](Unit& u) { u.name2() = "x"; }, " (x vs. other Swordsman Two)"},
        {"Size", [](Unit& u) { u.Size[1] = 2.5f; }, " (this y 2.5 vs. other "},
        {"StandingGraphic", [](Unit& u) { u.StandingGraphic.second = 7; }, " (this second 7 vs. other "},
        {"Type", [](Unit& u) { u.Type = 'A'; }, " (A vs. other \x14)"},
        {"DamageGraphics", [](Unit& u) { u.DamageGraphics.pop_back(); }, ""},
        {"TurnRadius", [](Unit& u) { u.moving().TurnRadius = 1.25f; }, " (1.25 vs. other "},
        {"MinCollisionSizeMultiplier", [](Unit& u) { u.moving().MinCollisionSizeMultiplier = 3; }, ""},
        {"WorkRate", [](Unit& u) { u.action().WorkRate = -1; }, ""},
        {"DropSites", [](Unit& u) { u.action().DropSites.push_back(4); }, ""},
        {"WwiseMoveSoundID", [](Unit& u) { u.action().WwiseMoveSoundID = 9; }, " (9 vs. other "},
        {"BaseArmor", [](Unit& u) { u.combat().BaseArmor = 3; }, ""},
        {"GraphicDisplacement", [](Unit& u) { u.combat().GraphicDisplacement[2] = 0.125f; }, " (this z 0.125 vs. other "},
        {"ProjectileArc", [](Unit& u) { u.Missile.ProjectileArc = 0.75f; }, " (0.75 vs. other "},
        {"VanishMode", [](Unit& u) { u.Missile.VanishMode = ' '; }, " (  vs. other "},
        {"HeroMode", [](Unit& u) { u.creatable().HeroMode = ' '; }, ""},
        {"TechID", [](Unit& u) { u.building().TechID = 1; }, ""},
        {"WwiseTransformSoundID", [](Unit& u) { u.building().WwiseTransformSoundID = 4; }, ""},
    };
    for (const Case& c : cases) {
        Unit changed = FilledUnit(20); // a type whose file carries none of the parts
        const Unit original = FilledUnit(20);
        c.change(changed);
        testing::internal::CaptureStdout();
        const bool equal = changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(equal) << c.field;
        EXPECT_TRUE(PointsAtComparison(message, c.field)) << message;
        EXPECT_NE(message.find(c.tail), std::string::npos) << message;
    }
    Unit a = FilledUnit(20), b = FilledUnit(20);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(a.compareTo(b));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(UnitRecord, CompareMessagesOfLists) {
    const Unit original = FilledUnit(80);
    {
        Unit changed = original;
        changed.DamageGraphics.push_back({});
        testing::internal::CaptureStdout();
        changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(PointsAtComparison(message, "DamageGraphics")) << message;
        EXPECT_NE(message.find("DamageGraphics size differs, this 3 vs 2 at ../deps/tamberutils/src/dat/Unit:"),
                  std::string::npos);
    }
    {
        // an element's own message, then the list's line
        Unit changed = original;
        changed.DamageGraphics[1].ApplyMode = ' ';
        testing::internal::CaptureStdout();
        changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        const size_t split = message.find('\n') + 1;
        EXPECT_TRUE(PointsAtComparison(message.substr(0, split), "ApplyMode")) << message;
        EXPECT_NE(message.find("../deps/tamberutils/src/dat/unit/DamageGraphic:"), std::string::npos);
        EXPECT_TRUE(PointsAtComparison(message.substr(split), "DamageGraphics")) << message;
        EXPECT_NE(message.find("DamageGraphics vector differs in ../deps/tamberutils/src/dat/Unit:"),
                  std::string::npos);
    }
    {
        // resource entries tell their mismatch on the error stream, the list its line on standard output
        Unit changed = original;
        changed.ResourceStorages[2].Paid = 0;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        changed.compareTo(original);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, "Paid mismatch\n");
        EXPECT_TRUE(PointsAtComparison(message, "ResourceStorages")) << message;
    }
    {
        Unit changed = original;
        changed.combat().Attacks[1].Amount = 2;
        testing::internal::CaptureStdout();
        changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        const size_t split = message.find('\n') + 1;
        EXPECT_EQ(message.substr(0, split).find("Amount differs in ../deps/tamberutils/src/dat/unit/AttackOrArmor:"),
                  0u);
        EXPECT_TRUE(PointsAtComparison(message.substr(split), "Attacks")) << message;
    }
    {
        Unit changed = original;
        changed.building().Annexes[3].Misplacement.second = 9.5f;
        testing::internal::CaptureStdout();
        changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        const size_t split = message.find('\n') + 1;
        EXPECT_TRUE(PointsAtComparison(message.substr(0, split), "Misplacement")) << message;
        EXPECT_NE(message.find("(this second 9.5 vs. other "), std::string::npos);
        EXPECT_TRUE(PointsAtComparison(message.substr(split), "Annexes")) << message;
    }
    {
        Unit changed = original;
        changed.building().LootingTable[5] = 0;
        testing::internal::CaptureStdout();
        changed.compareTo(original);
        EXPECT_TRUE(PointsAtComparison(testing::internal::GetCapturedStdout(), "LootingTable"));
    }
    {
        Unit changed = original;
        changed.creatable().ProjectileSpawningArea[0] = 0;
        testing::internal::CaptureStdout();
        changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_EQ(message.find("ProjectileSpawningArea vector differs in ../deps/tamberutils/src/dat/unit/Creatable:"),
                  0u);
    }
}

TEST(UnitRecord, NaNNeverCompares) {
    Unit a, b;
    a.Speed = b.Speed = std::numeric_limits<float>::quiet_NaN();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Speed differs in"), 0u);
}

} // namespace

namespace {

// Two units that differ in exactly one field, for every field of the unit, its parts, lists and tasks
// in turn: the comparison finds each difference and its first line names a field at the source line
// that compares it. (The creatable part's extra fields take no part in comparisons and are not drawn.)
TEST(UnitRecord, EveryFieldTakesPartInTheComparison) {
    int draws = 0;
    const Unit original = FilledUnit(80, -1, &draws);
    ASSERT_GT(draws, 250);
    for (int k = 0; k < draws; ++k) {
        const Unit changed = FilledUnit(80, k);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool equal = changed.compareTo(original);
        const std::string message = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(equal) << "draw " << k;
        const std::string first = message.substr(0, message.find('\n') + 1);
        EXPECT_TRUE(PointsAtComparison(first, first.substr(0, first.find(' ')))) << "draw " << k << ": " << message;
        EXPECT_TRUE(original.compareTo(Unit(original)));
    }
}

} // namespace

namespace {

// Counts and lengths that do not fit their fields: the narrowed count is written, the list is cut to it
// with the size warning, and the file stays readable.
TEST(UnitRecord, OversizedListsAndNames) {
    Unit unit;
    unit.DamageGraphics.resize(300);
    testing::internal::CaptureStderr();
    const std::string bytes = RecordBytesOf(unit, 19);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning!: vector size differs size!300 44\n");
    EXPECT_EQ(unit.DamageGraphics.size(), 44u);
    EXPECT_EQ(bytes.size(), 156u + 44 * 5);
    Unit back;
    EXPECT_TRUE(ReadInto(back, bytes, 19));
    EXPECT_EQ(back.DamageGraphics.size(), 44u);

    Unit named;
    named.Name = std::string(65535, 'n'); // its length plus one is 0 in 16 bits: written as empty
    const std::string empty = RecordBytesOf(named, 19);
    EXPECT_EQ(empty.size(), 156u);
    EXPECT_EQ(At<uint16_t>(empty, 1), 0);
}

// A filled record against a fresh one: the first message is the first member of each comparison order.
TEST(UnitRecord, ComparisonOrderStartsWhereItShould) {
    const Unit filled = FilledUnit(80);
    const Unit fresh;
    struct Case {
        const char* field;
        bool (*compare)(const Unit&, const Unit&);
    } cases[] = {
        {"ClearanceSize", [](const Unit& a, const Unit& b) { return a.compareTo(b); }},
        {"MaxYawPerSecondMoving", [](const Unit& a, const Unit& b) { return a.moving().compareTo(b.moving()); }},
        {"SearchRadius", [](const Unit& a, const Unit& b) { return a.action().compareTo(b.action()); }},
        {"SearchWaitTime",
         [](const Unit& a, const Unit& b) { return a.action().TaskList[0].compareTo(b.action().TaskList[1]); }},
        {"AccuracyDispersion", [](const Unit& a, const Unit& b) { return a.combat().compareTo(b.combat()); }},
        {"ProjectileArc", [](const Unit& a, const Unit& b) { return a.Missile.compareTo(b.Missile); }},
        {"FlankAttackModifier", [](const Unit& a, const Unit& b) { return a.creatable().compareTo(b.creatable()); }},
        {"GarrisonHealRate", [](const Unit& a, const Unit& b) { return a.building().compareTo(b.building()); }},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const bool equal = c.compare(filled, std::string(c.field) == "SearchWaitTime" ? filled : fresh);
        const std::string message = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(equal) << c.field;
        EXPECT_TRUE(PointsAtComparison(message, c.field)) << message;
    }
}

} // namespace
