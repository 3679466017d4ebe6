// The writer: canonical "1.18" files of the test builder come back byte for byte; files of every other
// version, body and trigger version read back with only the documented losses and are then at the
// writer's fixpoint; what a "1.18" file cannot hold is refused with a reason; a failed save keeps the
// old file.
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "tests/TempFolder.h"
#include "tests/scenario/file/Builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using fm_test::scenario::Build;
using fm_test::scenario::Built;
using fm_test::scenario::FirstDifference;
using fm_test::scenario::Recipe;

// A refusal fails the running test with the writer's reason but does not stop it, since
// EXPECT_TRUE goes on. The caller then gets whatever bytes there are, so one that goes on to read
// them should first check that they are not empty.
std::vector<uint8_t> Written(const Scenario::File& file) {
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(Scenario::Write(file, bytes, &why)) << why;
    return bytes;
}

std::vector<uint8_t> Expanded(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    std::string why;
    EXPECT_TRUE(Scenario::Expand(bytes, out, &why)) << why;
    return out;
}

// Like Written, this reports a failure and still returns, so a scenario that failed to read shows
// up again in the comparison that follows.
Scenario::File ReadBack(const std::vector<uint8_t>& bytes) {
    Scenario::File file;
    std::string why;
    EXPECT_TRUE(Scenario::Read(bytes, file, &why)) << why;
    return file;
}

// The body of a written file, inflated (after the header).
std::vector<uint8_t> Body(const std::vector<uint8_t>& bytes) {
    // The header length is taken from the packed bytes but used on the expanded ones. That works
    // because the header stands unpacked, at the same offsets, in both.
    const auto expanded = Expanded(bytes);
    // The length word at offset 4 counts the header bytes after itself, hence the 8 for the
    // version text and the word. With a length of 20 the body starts at byte 28. Two bytes of the
    // word are read, so the header must stay under 65536 bytes.
    const size_t h = 8 + (size_t(bytes[4]) | size_t(bytes[5]) << 8);
    return std::vector<uint8_t>(expanded.begin() + ptrdiff_t(h), expanded.end());
}

// Reads little-endian on any host. The bytes are widened before the shift, because a byte of 0x80
// or more moved up 24 bits would not fit a signed int. The caller must leave four bytes from the
// offset on.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// What a rewrite as "1.18" (body 1.2, triggers 1.6) keeps of a scenario read from any version.
Scenario::File AfterRewrite(Scenario::File f) {
    // "1.19" and "1.22" victory blocks end in one more word than a "1.18" record has room for.
    const int32_t number = Scenario::VersionNumber(f.version);
    // The number has to be taken before the version is overwritten below, or this cut would never
    // happen. Each tail must hold at least 4 bytes, because the size is unsigned and would wrap.
    if (number == 1135 || number == 1160)
        for (auto& settings : f.kept.settings) settings.tail.resize(settings.tail.size() - 4);
    f.version = "1.18";
    // The exact float changes only together with the version. A file already at 120 keeps the bits
    // it was read with, which a plain assignment would hide from the comparison. The pattern is
    // the float nearest to 1.2.
    if (f.body_version_hundredths != 120) f.body_version_hundredths = 120, f.kept.body_version = std::bit_cast<float>(0x3F99999Au);
    if (f.trigger_version_tenths != 16) f.trigger_version_tenths = 16, f.kept.trigger_version = 1.6;
    f.texts[5] = Scenario::Text{};
    for (size_t p = 1; p <= 8; ++p) {
        // Players 1 to 8 own slots 0 to 7, and the slot's copy has the first and third amounts
        // swapped: 100, 200, 300, 400 becomes 300, 200, 100, 400. The copy is rebuilt from the
        // player, so a differing one in the source file is lost.
        const auto& s = f.players[p].stockpiles;
        auto& words = f.kept.slots[p - 1].stockpiles;
        words[0] = uint32_t(s[2]), words[1] = uint32_t(s[1]), words[2] = uint32_t(s[0]), words[3] = uint32_t(s[3]);
    }
    for (auto& slot : f.kept.slots) {
        // The slots hold fixed-length lists, so short ones are filled up with -1 and long ones
        // cut. A list of 12 technologies gets 18 fillers.
        slot.disabled_techs.resize(30, -1);
        slot.disabled_units.resize(30, -1);
        slot.disabled_buildings.resize(20, -1);
    }
    for (auto& player : f.players) {
        // The player's own lists hold just the real entries. They are cut to the same limits as
        // the slots but never filled up.
        if (player.disabled_techs.size() > 30) player.disabled_techs.resize(30);
        if (player.disabled_units.size() > 30) player.disabled_units.resize(30);
        if (player.disabled_buildings.size() > 20) player.disabled_buildings.resize(20);
        // Any negative holder means none and comes back as -1, while 0 stays, being a valid object
        // id.
        for (auto& unit : player.units)
            if (unit.garrison < 0) unit.garrison = -1;
    }
    // An order list of the wrong length is replaced by the plain sequence: three effects with an
    // order of two give 0, 1, 2. One of the right length is kept as it is, whatever its entries.
    auto identity = [](std::vector<int32_t>& order, size_t n) {
        if (order.size() == n) return;
        order.clear();
        for (size_t k = 0; k < n; ++k) order.push_back(int32_t(k));
    };
    for (auto& trigger : f.triggers) {
        identity(trigger.effect_order, trigger.effects.size());
        identity(trigger.condition_order, trigger.conditions.size());
        for (auto& effect : trigger.effects) {
            // A list of selected objects decides the count. Without a list, a positive count
            // decides the list, so a count of 3 becomes three entries of -1. With no list and a
            // count of zero or less, both stay as they are.
            if (!effect.selected.empty()) effect.selected_count = int32_t(effect.selected.size());
            else if (effect.selected_count > 0) effect.selected.assign(size_t(effect.selected_count), -1);
        }
    }
    identity(f.trigger_order, f.triggers.size());
    // A block that is present has a fixed size, so a shorter one gains zero bytes up to 396 and a
    // longer one is cut.
    if (f.kept.block_present != 0) f.kept.block.resize(396, '\0');
    // When the section is present but nothing was kept for it, the rewrite still has four zero
    // bytes there, and these are read back as the kept content.
    if (f.kept.files_present != 0 && f.kept.included_files.empty()) f.kept.included_files = std::string(4, '\0');
    return f;
}

TEST(ScenarioWrite, CanonicalFilesComeBackByteForByte) {
    // Each change runs on top of the canonical recipe and before the build, so a case states only
    // what differs from the defaults.
    const struct {
        const char* what;
        std::function<void(Recipe&)> change;
    } cases[] = {
        {"the builder's defaults", [](Recipe&) {}},
        {"no instructions map, no block, no included files", [](Recipe& r) { r.instructions_map = false, r.block = false, r.included_files = 0; }},
        {"three included files, no triggers", [](Recipe& r) { r.included_files = 3, r.triggers = 0; }},
        {"a larger map and many objects", [](Recipe& r) { r.width = 120, r.height = 97, r.units_per_list = 40, r.triggers = 7; }},
    };
    for (const auto& c : cases) {
        Recipe r;
        r.version = "1.18", r.body = 120, r.trigger = 16, r.canonical = true;
        c.change(r);
        const Built b = Build(r);
        Scenario::File file = ReadBack(b.file);
        // The reader is checked against the builder first. Otherwise a reading error could be
        // taken for a writing one, or be cancelled out by it.
        ASSERT_EQ(FirstDifference(file, b.expect), "") << c.what;
        const auto rewritten = Written(file);
        // Compared after inflating, because two packed streams can differ and still hold the same
        // content.
        EXPECT_EQ(Expanded(rewritten), Expanded(b.file)) << c.what;
        EXPECT_EQ(FirstDifference(ReadBack(rewritten), file), "") << c.what;
    }
}

TEST(ScenarioWrite, EveryVersionReadsBackWithOnlyTheDocumentedLosses) {
    const char* const versions[] = {"1.14", "1.15", "1.16", "1.17", "1.18", "1.19", "1.20", "1.21", "1.22"};
    const int bodies[] = {114, 116, 117, 120, 122, 124, 130};
    for (const char* version : versions)
        for (int body : bodies)
            for (int trigger : {10, 11, 12, 13, 14, 15, 16}) {
                Recipe r;
                // Nine versions, seven bodies and seven trigger versions make 441 files. The
                // recipe is not marked canonical here, so the rewrite is held against AfterRewrite
                // and not against the input bytes.
                r.version = version, r.body = body, r.trigger = trigger;
                const std::string what = std::string(version) + " body " + std::to_string(body) + " trigger " + std::to_string(trigger);
                const Scenario::File read = ReadBack(Build(r, 1).file);
                const auto once = Written(read);
                // Stops at a refused write, whose empty result would otherwise be passed on to the
                // reader.
                ASSERT_FALSE(once.empty()) << what;
                const Scenario::File back = ReadBack(once);
                ASSERT_EQ(FirstDifference(back, AfterRewrite(read)), "") << what;
                // One write reaches the fixpoint: the next one gives the same bytes.
                ASSERT_EQ(Written(back), once) << what;
            }
}

TEST(ScenarioWrite, ANewScenarioWritesTheDefaultLayout) {
    const Scenario::File fresh;
    const auto bytes = Written(fresh);
    // The version text, then 20 as the little-endian count of the header bytes that follow.
    const std::vector<uint8_t> head = {'1', '.', '1', '8', 20, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(head.size())), head);
    const auto body = Body(bytes);
    EXPECT_EQ(U32At(body, 4), 0x3F99999Au);
    // The name table is 16 entries of 256 bytes from offset 8, so it ends before 4104. It stays
    // zero although the settings records below carry default names.
    for (size_t k = 8; k < 8 + 16 * 256; ++k) ASSERT_EQ(body[k], 0) << "name byte " << k;
    const std::string text(body.begin(), body.end());
    for (int p = 1; p <= 8; ++p) {
        // Its settings record: the name, then the default victory block right after the colour.
        const std::string name = std::string("\x09\x00", 2) + "Player " + std::to_string(p) + std::string(1, '\0');
        const size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << p;
        // The fields between name and victory block add up to 64 bytes. With the 11 bytes of the
        // name and its length, the block starts 75 bytes after the match.
        const size_t tail = at + name.size() + 8 + 4 + 1 + 2 + 9 + 36 + 4;
        // The block opens with the float 1.0, lowest byte first, and the other 13 bytes are zero.
        EXPECT_EQ(text.substr(tail, 17), std::string("\x00\x00\x80\x3F", 4) + std::string(13, '\0')) << p;
    }
    // The body ends in the trigger section of no triggers and the tail 1, 0, 0.
    std::string end;
    const uint64_t version = std::bit_cast<uint64_t>(1.6);
    // The double is laid down lowest byte first. With the 5, 4 and 8 bytes added next, the
    // expected end is 25 bytes long.
    for (int k = 0; k < 8; ++k) end += char(version >> (8 * k));
    end += std::string(5, '\0') + std::string("\x01\0\0\0", 4) + std::string(8, '\0');
    EXPECT_EQ(text.substr(text.size() - end.size()), end);

    Scenario::File file;
    std::string why;
    // The writer accepts a scenario without a map but the reader does not, so a fresh scenario
    // needs a size before it can make the round trip.
    EXPECT_FALSE(Scenario::Read(bytes, file, &why));
    EXPECT_EQ(why, "an impossible map size");

    // With a map it reads, and one write takes it to the fixpoint.
    Scenario::File sized;
    sized.width = 2, sized.height = 3;
    sized.terrain = {1, 2, 3};  // the rest of the tiles is written as 0
    const Scenario::File back = ReadBack(Written(sized));
    EXPECT_EQ(back.terrain, (std::vector<uint8_t>{1, 2, 3, 0, 0, 0}));
    // Settings index 4 belongs to player 5, and the raw name keeps its terminator, hence 9 bytes
    // for 8 letters.
    EXPECT_EQ(back.kept.settings[4].raw_name, std::string("Player 5", 9));
    EXPECT_EQ(FirstDifference(ReadBack(Written(back)), back), "");
}

TEST(ScenarioWrite, ChangedMembersAreWrittenFromTheDataModel) {
    Recipe r;
    r.version = "1.18", r.body = 120, r.trigger = 16, r.canonical = true;
    Scenario::File file = ReadBack(Build(r).file);

    // A renamed player: its stored 256 bytes no longer serve; code page 1252, cut to 255 bytes.
    file.players[2].name = "\xC3\xA9l\xE2\x80\x9Cu\xE2\x80\x9D";
    file.players[3].name = std::string(300, 'x');
    // A unit moved by 1/64 of a tile, and one whose stored float is finer than the fixed point holds.
    Scenario::Unit& moved = file.players[1].units[0];
    // The scale has 32 fractional bits, so 2^26 is 1/64. The stored float x_bits is left at its
    // old value on purpose: the writer has to notice the mismatch and derive a new one.
    moved.x.raw += int64_t{1} << 26;
    Scenario::Unit& fine = file.players[1].units[1];
    // The fixed-point step is 2^-32, about 2.3e-10, so this float rounds to 0. It still agrees
    // with z, so the writer must keep its bits and not write a plain 0.
    fine.z_bits = 0x2B8CBCCCu;  // about 1e-12: a fixed-point 0
    fine.z = Core::Fixed32{0};
    // Holders: none, the object of id 0, and another.
    file.players[2].units[0].garrison = -1;
    file.players[2].units[1].garrison = 0;
    file.players[2].units[2].garrison = 5;
    // Thirty-five disabled technologies.
    file.players[4].disabled_techs.clear();
    // The entries are 900 to 934. The raw list kept in the slot is not touched, so the file can
    // only show them if the writer takes the player's list.
    for (int k = 0; k < 35; ++k) file.players[4].disabled_techs.push_back(900 + k);

    const auto bytes = Written(file);
    const auto body = Body(bytes);
    // The name of player p starts at 8 + 256 * (p - 1), which is 264 for player 2.
    const std::string name2(body.begin() + 8 + 256, body.begin() + 8 + 512);
    // The ten UTF-8 bytes become five in code page 1252, and 251 zeros fill the entry. Neither "l"
    // nor "u" is a hex digit, so the escapes before them end where they should.
    EXPECT_EQ(name2, std::string("\xE9l\x93u\x94") + std::string(251, '\0'));
    const std::string name3(body.begin() + 8 + 512, body.begin() + 8 + 768);
    EXPECT_EQ(name3, std::string(255, 'x') + std::string(1, '\0'));

    const Scenario::File back = ReadBack(bytes);
    EXPECT_EQ(back.players[2].name, file.players[2].name);
    EXPECT_EQ(back.players[3].name, std::string(255, 'x'));
    EXPECT_EQ(back.players[1].units[0].x, moved.x);
    // The stored float must follow the moved coordinate, not the bits that were read.
    EXPECT_EQ(back.players[1].units[0].x_bits, std::bit_cast<uint32_t>(float(moved.x.ToDouble())));
    EXPECT_EQ(back.players[1].units[1].z_bits, 0x2B8CBCCCu);
    EXPECT_EQ(back.players[2].units[0].garrison, -1);
    EXPECT_EQ(back.players[2].units[1].garrison, 0);
    EXPECT_EQ(back.players[2].units[2].garrison, 5);
    ASSERT_EQ(back.players[4].disabled_techs.size(), 30u);
    for (size_t k = 0; k < 30; ++k) EXPECT_EQ(back.players[4].disabled_techs[k], 900 + int32_t(k));
}

TEST(ScenarioWrite, WhatAFileCannotHoldIsRefused) {
    Recipe r;
    r.version = "1.18", r.body = 120, r.trigger = 16, r.canonical = true;
    const Scenario::File base = ReadBack(Build(r).file);
    const struct {
        const char* reason;
        std::function<void(Scenario::File&)> change;
    } cases[] = {
        {"a text longer than 65535 bytes", [](Scenario::File& f) { f.name = std::string(65536, 'n'); }},
        {"a text longer than 65535 bytes", [](Scenario::File& f) { f.texts[2].text = std::string(65535, 't'); }},  // and its terminator
        {"a text longer than 65535 bytes", [](Scenario::File& f) { f.cinematics[3] = std::string(70000, 'c'); }},
        {"a text longer than 65535 bytes", [](Scenario::File& f) { f.players[6].ai_name = std::string(65536, 'a'); }},
        {"a text longer than 65535 bytes", [](Scenario::File& f) { f.kept.settings[7].raw_name = std::string(65536, 's'); }},
        {"a map larger than 1024 by 1024 tiles", [](Scenario::File& f) { f.width = 1025; }},
        {"more than 100000 objects of one player", [](Scenario::File& f) { f.players[0].units.resize(100001); }},
        {"more than 10000 triggers", [](Scenario::File& f) { f.triggers.resize(10001); }},
        {"a trigger of more than 10000 effects", [](Scenario::File& f) { f.triggers[1].effects.resize(10001); }},
        {"an effect acting on more than 100000 objects",
         [](Scenario::File& f) { f.triggers[0].effects[1].selected.clear(), f.triggers[0].effects[1].selected_count = 100001; }},
        {"kept seat records that are not whole", [](Scenario::File& f) { f.kept.seat_tail_records.resize(27); }},
        {"a kept victory block that is cut short", [](Scenario::File& f) { f.kept.settings[2].tail.pop_back(); }},
        {"a kept list of included files that is damaged", [](Scenario::File& f) { f.kept.included_files += 'x'; }},
    };
    for (const auto& c : cases) {
        // Each case starts from a new copy, so a change cannot leak into the next one and give the
        // wrong reason.
        Scenario::File file = base;
        c.change(file);
        // The marker bytes show that a refusal leaves the caller's buffer as it was, neither
        // cleared nor half filled.
        std::vector<uint8_t> out = {1, 2, 3};
        std::string why;
        EXPECT_FALSE(Scenario::Write(file, out, &why)) << c.reason;
        EXPECT_EQ(why, c.reason);
        EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.reason;
    }
    // The limits themselves are written and read back.
    Scenario::File most = base;
    // With its terminator this text takes exactly 65535 bytes, the most a length can state. One
    // more letter is the refused case above.
    most.texts[2].text = std::string(65534, 't');
    // Only the width is at its limit. The small height keeps the map to 3072 tiles.
    most.width = 1024, most.height = 3;
    // The count is not set along with the list, so the writer has to take it from the list.
    most.triggers[0].effects[1].selected.assign(100000, 7);
    const Scenario::File back = ReadBack(Written(most));
    EXPECT_EQ(back.texts[2].text.size(), 65534u);
    EXPECT_EQ(back.width, 1024u);
    EXPECT_EQ(back.triggers[0].effects[1].selected.size(), 100000u);
}

TEST(ScenarioWrite, ASaveReplacesTheFileOnlyWhenComplete) {
    const std::string path = fm_test::TestFile("map.scx");
    Recipe r;
    r.version = "1.18", r.body = 120, r.trigger = 16, r.canonical = true;
    Scenario::File file = ReadBack(Build(r).file);
    std::string why;
    ASSERT_TRUE(Scenario::Save(path, file, &why)) << why;
    Scenario::File loaded;
    ASSERT_TRUE(Scenario::Load(path, -1, loaded, &why)) << why;
    EXPECT_EQ(FirstDifference(loaded, file), "");

    // Opens the file anew on each call, so it sees what is on disk now. Binary mode keeps line
    // endings from being translated.
    auto contents = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = contents();
    Scenario::File broken = file;
    // This save fails on content that cannot be written, while the next one fails on the disk.
    // Both must leave the old bytes in place.
    broken.name = std::string(70000, 'n');
    EXPECT_FALSE(Scenario::Save(path, broken, &why));
    EXPECT_EQ(why, "a text longer than 65535 bytes");
    EXPECT_EQ(contents(), before);

    // A folder in the way of the temporary file: nothing is written and the old file stays.
    std::filesystem::create_directory(path + ".partial");
    // The new name makes the contents differ, so a save that went through after all would show in
    // the comparison.
    file.name = "other";
    EXPECT_FALSE(Scenario::Save(path, file, &why));
    EXPECT_EQ(why, "cannot write the file");
    EXPECT_EQ(contents(), before);
    // Clears the way, so the same save can now succeed and prove that the folder was the cause of
    // the failure.
    std::filesystem::remove(path + ".partial");

    ASSERT_TRUE(Scenario::Save(path, file, &why)) << why;
    ASSERT_TRUE(Scenario::Load(path, -1, loaded, &why)) << why;
    EXPECT_EQ(loaded.name, "other");
    // A finished save leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    // A missing target folder is reported as a failed write.
    EXPECT_FALSE(Scenario::Save((fm_test::TestFolder() / "no such folder" / "map.scx").string(), file, &why));
    EXPECT_EQ(why, "cannot write the file");
}

} // namespace
