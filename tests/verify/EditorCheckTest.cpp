// The editor check must be seen to judge: a scenario packed another way still round-trips (the comparison is
// of inflated bytes), a cut one is named unread, each part of two scenarios is named in its order, and the
// cliff cells of a world are read from the pieces that stand in it.
#include "verify/play/EditorCheck.h"

#include "scenario/file/Reader.h"
#include "sim/ArtComponents.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

#ifdef FM_SAMPLES_DIR
std::vector<uint8_t> DemoBytes() {
    std::vector<uint8_t> bytes;
    std::string why;
    // An EXPECT, because gtest's ASSERT macros can only be used in functions returning void. After
    // a failed read the caller is the one to stop, as the round-trip test does when the bytes are
    // empty.
    EXPECT_TRUE(Verify::ReadBytes(std::string(FM_SAMPLES_DIR) + "/original_game_1999/GOODIES/DEMO.SCN", -1, bytes, why)) << why;
    return bytes;
}

// The same scenario with its body in stored blocks: no compression at all, the same inflated bytes.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> expanded;
    EXPECT_TRUE(Scenario::Expand(file, expanded));
    uint32_t header = 0;
    std::memcpy(&header, file.data() + 4, 4);
    // The length at offset 4 does not include the first eight bytes of the file, hence the + 8.
    // The bytes up to there are copied as they stand. The loop reads on from the same offset in
    // the expanded form, which therefore has to begin with the same plain header.
    const size_t lead = size_t{header} + 8;
    std::vector<uint8_t> out(file.begin(), file.begin() + static_cast<long>(lead));
    for (size_t at = lead; at < expanded.size();) {
        // The length field of a stored block has 16 bits, so one block holds at most 65535 bytes.
        // A body of 100000 bytes becomes blocks of 65535 and 34465.
        const size_t n = std::min<size_t>(65535, expanded.size() - at);
        // The lowest bit marks the last block and the zero type bits mean stored. The length and
        // its complement follow, low byte first: 34465 is 0x86A1, written A1 86 and then 5E 79. An
        // inflater rejects the block if the two do not match.
        out.push_back(at + n == expanded.size() ? 1 : 0);
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n));
        out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), expanded.begin() + static_cast<long>(at), expanded.begin() + static_cast<long>(at + n));
        at += n;
    }
    return out;
}

TEST(EditorCheck, RoundTripComparesInflatedBytesAndNamesACutFile) {
    const std::vector<uint8_t> demo = DemoBytes();
    ASSERT_FALSE(demo.empty());
    const std::vector<uint8_t> stored = Stored(demo);
    // If both files were packed alike, the round trip below would prove nothing about comparing
    // inflated bytes.
    ASSERT_NE(stored, demo);
    Verify::Verdict v;
    Verify::RoundTrips tally;
    Verify::RoundTrip(v, stored, "STORED.SCN", tally);
    EXPECT_EQ(v.text, "");
    EXPECT_EQ(tally.identical, 1);
    // The size of the file as handed in is tallied next to that of the rewritten one. The
    // rewritten one must be smaller, since the input was not compressed at all.
    EXPECT_EQ(tally.packedByEditor, stored.size());
    EXPECT_LT(tally.packedByWriter, stored.size());

    const std::vector<uint8_t> cut(demo.begin(), demo.begin() + static_cast<long>(demo.size() / 2));
    Verify::Verdict w;
    // The control character in the name must come out as a question mark in the message. The same
    // tally is passed again, so the count staying at one shows that an unread file is not taken
    // for identical.
    Verify::RoundTrip(w, cut, "CUT\x01.SCN", tally);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the wording of the reason open.
    EXPECT_EQ(w.text.rfind("CUT?.SCN unread: ", 0), 0u) << w.text;
    EXPECT_EQ(tally.identical, 1);
}

TEST(EditorCheck, DifferenceNamesTheFirstPartInItsOrder) {
    Scenario::File a;
    ASSERT_TRUE(Scenario::Read(DemoBytes(), a));
    // The changes below reach into player 1's first unit and the first trigger, which would be
    // undefined on empty lists.
    ASSERT_FALSE(a.players[1].units.empty());
    ASSERT_FALSE(a.triggers.empty());
    EXPECT_EQ(Verify::Difference(a, a), "");
    struct Row {
        const char* phrase;
        std::function<void(Scenario::File&)> change;
    };
    // The phrase holds the unit's own id, so it is built from the file. The string must outlive
    // the rows, because a row keeps only the pointer from c_str().
    const std::string unit = "player 1's unit " + std::to_string(a.players[1].units.front().id);
    // In the comparison's order: each change applied on top of all those after it must be the one named.
    const std::vector<Row> rows = {
        {"the versions", [](Scenario::File& f) { f.trigger_version_tenths += 1; }},
        {"the plain header", [](Scenario::File& f) { f.header_players += 1; }},
        {"the next unit id or name", [](Scenario::File& f) { f.name += "x"; }},
        {"text 1", [](Scenario::File& f) { f.texts[1].string_id += 1; }},
        {"the cinematics", [](Scenario::File& f) { f.cinematics[3] += "x"; }},
        {"the instructions map", [](Scenario::File& f) { f.instructions_map.width += 1; }},
        {"player 0's unit count", [](Scenario::File& f) { f.players[0].units.pop_back(); }},
        {unit.c_str(), [](Scenario::File& f) { f.players[1].units.front().rotation_bits ^= 1; }},
        {"player 1's name", [](Scenario::File& f) { f.players[1].name_id += 1; }},
        {"player 1's seat", [](Scenario::File& f) { f.players[1].civ += 1; }},
        {"player 1's stockpiles", [](Scenario::File& f) { f.players[1].stockpiles[3] += 1; }},
        {"player 1's age or colour", [](Scenario::File& f) { f.players[1].colour += 1; }},
        {"player 1's stance", [](Scenario::File& f) { f.players[1].stances[8] ^= 1; }},
        {"player 1's allied victory or camera", [](Scenario::File& f) { f.players[1].camera_y.raw += 1; }},
        {"player 1's disables", [](Scenario::File& f) { f.players[1].disabled_buildings.push_back(1); }},
        {"player 1's AI", [](Scenario::File& f) { f.players[1].ai_type ^= 1; }},
        {"player 2's stance", [](Scenario::File& f) { f.players[2].stances[1] ^= 1; }},
        {"the victory", [](Scenario::File& f) { f.all_techs ^= 1; }},
        {"the view", [](Scenario::File& f) { f.view_y += 1; }},
        {"the terrain", [](Scenario::File& f) { f.terrain.back() ^= 1; }},
        {"the elevation", [](Scenario::File& f) { f.elevation.back() ^= 1; }},
        {"the trigger count", [](Scenario::File& f) { f.trigger_byte ^= 1; }},
        {"trigger 0", [](Scenario::File& f) { f.triggers[0].name += "x"; }},
        {"the triggers' order", [](Scenario::File& f) { f.trigger_order.push_back(0); }},
        {"slot 3 of the kept", [](Scenario::File& f) { f.kept.slots[3].seat_extra += 1; }},
        {"player 2's kept settings", [](Scenario::File& f) { f.kept.settings[1].word1 += 1; }},
        {"the kept header", [](Scenario::File& f) { f.kept.map_word += 1; }},
    };
    Scenario::File b = a;
    // Goes from the last row to the first while b gathers the changes. At row i every later part
    // differs too, and the answer must still be row i; at row 0 all the changes are in place and
    // the versions must be named. The index is tested before it is lowered, so the unsigned value
    // does not wrap inside the body.
    for (size_t i = rows.size(); i-- > 0;) {
        rows[i].change(b);
        EXPECT_EQ(Verify::Difference(a, b), rows[i].phrase) << "row " << i;
        // A fresh copy with this one change shows that the part is noticed by itself, without help
        // from the differences gathered in b.
        Scenario::File alone = a;
        rows[i].change(alone);
        EXPECT_EQ(Verify::Difference(a, alone), rows[i].phrase) << "row " << i << " alone";
    }
}
#endif

TEST(EditorCheck, CliffCellsAreReadFromThePiecesStanding) {
    ECS::Simulation world;
    const int32_t H = world.grid.height;
    // A piece at the middle of file cell (cx, cy), in half tiles.
    auto put = [&](int32_t unit, int32_t frame, int32_t cx, int32_t cy) {
        const ECS::Entity e = world.registry.Create();
        world.registry.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{unit});
        ECS::Components::Transform t;
        // A shift by 31 makes the values half tiles, so x is 3 * cy + 1 tiles and y is H - 2 - 3 *
        // cx. Cell (4, 7) stands at x = 22, y = H - 14. The file's cy runs along the world's x,
        // and its cx runs backwards along y.
        t.position = {Core::Fixed32::FromRaw(int64_t(6 * cy + 2) << 31), Core::Fixed32::FromRaw(int64_t(2 * H - 4 - 6 * cx) << 31)};
        world.registry.Emplace<ECS::Components::Transform>(e, t);
        ECS::Components::Sprite s;
        s.fixedFrame = frame;
        world.registry.Emplace<ECS::Components::Sprite>(e, s);
    };
    put(264, 16, 4, 7);   // an end
    put(264, 5, 5, 7);    // a straight by its second frame
    put(268, 6, 6, 7);    // a corner
    put(411, 0, 7, 7);    // a tree: no cliff
    put(264, 99, 8, 7);   // a frame no piece has
    const auto cells = Verify::CliffCells(world);
    // Five pieces stand but only three cells are expected: neither the tree nor the unknown frame
    // may leave an entry, not even an empty one. The whole maps are compared, so an extra cell
    // fails the test just as a wrong link does.
    const std::map<std::pair<int32_t, int32_t>, Verify::Links> expected = {
        {{4, 7}, {1, 0, 0, 0}}, {{5, 7}, {1, 0, 1, 0}}, {{6, 7}, {0, 0, 1, -1}}};
    EXPECT_EQ(cells, expected);
}

} // namespace
