/*
 * Checks the binary layout, defaults and comparison messages of tasks, unit headers and unit
 * lines. The fixtures fill a record, write it in a given version and read the bytes back into
 * another record, which is then compared by compareTo or by writing it again. Layouts are pinned
 * by total size, by field offsets or by literal bytes, so a field moved or resized shows even when
 * reading and writing still agree. Differences found by compareTo are printed to stdout, so those
 * tests capture it around a single comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>

#include "deps/tamberutils/src/dat/UnitCommand.h"
#include "deps/tamberutils/src/dat/UnitHeader.h"
#include "deps/tamberutils/src/dat/UnitLine.h"
#include "tests/tamber/UnitFixtures.h"

using tamber::Task;
using tamber::UnitHeader;
using tamber::UnitLine;
using namespace unit_fixtures;

namespace {

TEST(Task, SizeAndRoundTripInEveryVersion) {
    Distinct d;
    const Task filled = FilledTask(d);
    for (int version = 0; version <= 42; ++version) {
        Task task = filled;
        const std::string bytes = RecordBytesOf(task, version);
        // Versions 26 to 40 add 8 bytes, the two 32-bit Wwise ids, to the 59 bytes of the others.
        // The loop crosses both edges, 25 to 26 and 40 to 41.
        EXPECT_EQ(bytes.size(), version >= 26 && version <= 40 ? 67u : 59u) << version;
        EXPECT_EQ(task.objectSize(), bytes.size());
        // Starts from the filled task because a read leaves fields the version lacks as they were.
        // Only then can compareTo succeed in the 59-byte versions too.
        Task copy = filled;
        EXPECT_TRUE(ReadInto(copy, bytes, version));
        EXPECT_TRUE(copy.compareTo(filled));
        // A default task loses the ids that short versions do not store, so it is compared by its
        // bytes and not with compareTo.
        Task fresh;
        EXPECT_TRUE(ReadInto(fresh, bytes, version));
        EXPECT_EQ(RecordBytesOf(fresh, version), bytes);
        if (bytes.size() == 59) {
            EXPECT_EQ(fresh.WwiseResourceDepositSoundID, 0u);
        }
    }
}

TEST(Task, Offsets) {
    Distinct d;
    Task task = FilledTask(d);
    // Version 30 lies in the long range, so the Wwise ids are in the bytes as well.
    const std::string bytes = RecordBytesOf(task, 30);
    auto at = [&](size_t offset, auto value) {
        // Takes the width to read from the field's own type. The copy by memcpy matters because
        // offsets such as 5 and 21 are not aligned for direct access.
        decltype(value) stored;
        std::memcpy(&stored, bytes.data() + offset, sizeof stored);
        return stored == value;
    };
    EXPECT_TRUE(at(5, task.ActionType));
    EXPECT_TRUE(at(21, task.WorkValue1));
    EXPECT_TRUE(at(34, task.SearchWaitTime));
    EXPECT_TRUE(at(44, task.TargetDiplomacy));
    EXPECT_TRUE(at(57, task.ResourceDepositSoundID));
    EXPECT_TRUE(at(63, task.WwiseResourceDepositSoundID));
}

TEST(Task, Defaults) {
    const Task t;
    // Ids and resources default to -1, not 0, so a default task refers to nothing by accident of a
    // zero index.
    for (int16_t v : {t.ID, t.ClassID, t.UnitID, t.TerrainID, t.ResourceIn, t.ResourceMultiplier, t.ResourceOut,
                      t.UnusedResource, t.MovingGraphicID, t.ProceedingGraphicID, t.WorkingGraphicID,
                      t.CarryingGraphicID, t.ResourceGatheringSoundID, t.ResourceDepositSoundID})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(t.TaskType, 1);
    EXPECT_EQ(t.ActionType, 0);
    EXPECT_EQ(t.WorkRange, 0);
    EXPECT_EQ(t.WwiseResourceGatheringSoundID, 0u);
}

TEST(Task, ActionTypeNames) {
    struct Case {
        int16_t type;
        const char* name;
    } cases[] = {{0, "None"},
                 {1, "Move to"},
                 {14, "Velmar Siege Tower Ability"},
                 {125, "Unpack & Attack"},
                 {151, "Velmar Feitoria Ability"},
                 {10002, "Wheel"},
                 {15, "Unknown class"},
                 {99, "Unknown class"},
                 {-1, "Unknown class"}};
    for (const Case& c : cases) EXPECT_EQ(Task::actionTypeName(c.type), c.name) << c.type;
}

TEST(Task, CompareMessages) {
    Task a, b;
    // NaN is unequal even to itself, so two tasks that both hold it in the same field count as
    // different.
    a.WorkRange = b.WorkRange = std::numeric_limits<float>::quiet_NaN();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(b));
    const std::string nan = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(PointsAtComparison(nan, "WorkRange")) << nan;
    EXPECT_NE(nan.find("../deps/tamberutils/src/dat/UnitCommand:"), std::string::npos);

    // the 32-bit ids compare in every version, also where the file lacks them
    Task c, e;
    c.WwiseResourceGatheringSoundID = 5;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.compareTo(e));
    const std::string message = testing::internal::GetCapturedStdout();
    // The message gives this record's value first and the other's second, hence 5 before 0.
    EXPECT_TRUE(PointsAtComparison(message, "WwiseResourceGatheringSoundID")) << message;
    EXPECT_NE(message.find(" (5 vs. other 0)\n"), std::string::npos);
}

TEST(UnitHeader, Forms) {
    Distinct d;
    UnitHeader absent;
    absent.Exists = 0;
    absent.TaskList = {FilledTask(d)};
    // An absent header is a single zero byte. The task in its list is not written, and the size
    // below leaves it out as well.
    EXPECT_EQ(RecordBytesOf(absent, 19), std::string(1, '\0'));
    absent.setGameVersion(static_cast<tamber::GameVersion>(19));
    EXPECT_EQ(absent.objectSize(), 1u);

    UnitHeader back;
    EXPECT_TRUE(ReadInto(back, RecordBytesOf(absent, 19), 19));
    EXPECT_EQ(back.Exists, 0);
    EXPECT_TRUE(back.TaskList.empty());

    UnitHeader empty;
    // A default header exists: one byte 1, then a 16-bit count of 0. The length 3 is passed
    // because the literal contains zero bytes.
    EXPECT_EQ(RecordBytesOf(empty, 19), std::string("\x01\0\0", 3));

    UnitHeader full;
    full.TaskList = {FilledTask(d), FilledTask(d), FilledTask(d)};
    for (int version : {19, 30}) {
        const std::string bytes = RecordBytesOf(full, version);
        // One byte for Exists and two for the count precede the tasks: 3 + 3 * 59 = 180 in version
        // 19 and 3 + 3 * 67 = 204 in version 30.
        EXPECT_EQ(bytes.size(), 3 + 3 * (version == 30 ? 67u : 59u));
        UnitHeader fresh;
        EXPECT_TRUE(ReadInto(fresh, bytes, version));
        EXPECT_EQ(fresh.TaskList.size(), 3u);
        EXPECT_EQ(RecordBytesOf(fresh, version), bytes);
        // Filled beforehand for the same reason as with single tasks: version 19 does not store
        // the Wwise ids, and the tasks already in the list keep theirs.
        UnitHeader copy = full;
        EXPECT_TRUE(ReadInto(copy, bytes, version));
        EXPECT_TRUE(copy.compareTo(full));
    }
}

TEST(UnitHeader, CompareMessages) {
    Distinct d;
    UnitHeader a;
    a.TaskList = {FilledTask(d), FilledTask(d)};
    UnitHeader shorter = a;
    shorter.TaskList.pop_back();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a.compareTo(shorter));
    // Expecting position 0 means the size difference is the first thing printed, with no message
    // of a single task before it.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find(
                  "TaskList size differs, this 2 vs 1 at ../deps/tamberutils/src/dat/UnitHeader:"),
              0u);

    UnitHeader changed = a;
    changed.TaskList[1].GatherType = 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(changed.compareTo(a));
    const std::string message = testing::internal::GetCapturedStdout();
    // Two lines are expected, the task's own difference first and the list's after it. Without a
    // newline, npos + 1 wraps to 0 and the first part would be empty.
    const size_t split = message.find('\n') + 1;
    EXPECT_TRUE(PointsAtComparison(message.substr(0, split), "GatherType")) << message;
    EXPECT_TRUE(PointsAtComparison(message.substr(split), "TaskList")) << message;
}

TEST(UnitLine, Forms) {
    UnitLine fresh;
    EXPECT_EQ(fresh.ID, -1);
    EXPECT_TRUE(fresh.Name.empty() && fresh.UnitIDs.empty());

    UnitLine line;
    line.ID = 4;
    line.Name = "abc";
    line.UnitIDs = {7, -2};
    const std::string bytes = RecordBytesOf(line, 42);
    // ID 4, name length 3, "abc", count 2, then 7 and -2 as little-endian 16-bit values: 2 + 2 + 3
    // + 2 + 4 = 13 bytes.
    EXPECT_EQ(bytes, std::string("\x04\0\x03\0abc\x02\0\x07\0\xfe\xff", 13));
    EXPECT_EQ(line.objectSize(), 13u);
    UnitLine back;
    EXPECT_TRUE(ReadInto(back, bytes, 42));
    EXPECT_TRUE(back.compareTo(line));

    UnitLine unnamed;
    // The default ID -1 is stored as ff ff, followed by a name length and a count of zero.
    EXPECT_EQ(RecordBytesOf(unnamed, 0), std::string("\xff\xff\0\0\0\0", 6));

    // a zero byte inside the name ends it on reading
    std::string cut = bytes;
    // Byte 5 is the "b": two bytes of ID and two of length come before the name. The stored length
    // stays 3.
    cut[5] = '\0';
    EXPECT_TRUE(ReadInto(back, cut, 42));
    EXPECT_EQ(back.Name, "a");

    UnitLine other = line;
    other.UnitIDs[1] = 3;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(other.compareTo(line));
    const std::string message = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(PointsAtComparison(message, "UnitIDs")) << message;
    // Position 0 again: the vector's message is the first output, so ID and Name, which are equal,
    // print nothing before it.
    EXPECT_EQ(message.find("UnitIDs vector differs in ../deps/tamberutils/src/dat/UnitLine:"), 0u);
}

} // namespace
