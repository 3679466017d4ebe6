// A saved game is a hostile file: every refusal of Save::Read with its reason, a cut anywhere, one
// changed byte of what the digest covers, values out of range, and the file written whole or not at all.
#include "tests/save/Games.h"

#include "net/Files.h"
#include "net/Wire.h"
#include "sim/match/Chat.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/world/WorldTypes.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Production.h"
#include "sim/movement/Navigation.h"
#include "sim/movement/Sharing.h"
#include "sim/units/Market.h"
#include "sim/units/Orders.h"
#include "sim/units/Resources.h"
#include "sim/units/Sight.h"
#include "sim/units/Units.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using save_test::Refusal;
using save_test::Saved;

// One small game for all: a 60-tile map of four seats, two of them computers, 30 steps in.
ECS::Simulation& Game() {
    // Built on the first call and then shared by reference, so a test that changes this game must
    // put it back before it ends, or the tests after it save another world.
    static std::unique_ptr<ECS::Simulation> game = [] {
        auto g = save_test::Started(save_test::Computers(60));
        for (int i = 0; i < 30; ++i) save_test::Step(*g);
        return g;
    }();
    return *game;
}

// Taken once, at the first call, and kept for all tests. Tests edit copies of it; one that needs
// the pool as it stands now calls Saved(Game()) instead.
const std::vector<uint8_t>& Image() {
    static const std::vector<uint8_t> bytes = Saved(Game());
    return bytes;
}

// Finds the offset just past the setup by writing the same setup again and counting its bytes. The
// 28 in front cover the opening bytes, the version at 8, the build's print at 12 and the tables'
// print at 20. A field added to that head moves this number and the fixed offsets in the tests
// below.
size_t SetupEnd() {
    Net::Wire::Writer w;
    Net::Wire::Write(w, Game().setup);
    return 28 + w.bytes.size();
}

// Between the setup and the entity pool lie 12 fixed bytes and 8 for each start, so four starts
// would put the pool 44 bytes past SetupEnd().
size_t PoolAt() { return SetupEnd() + 8 + 4 + 8 * Game().starts.size(); }

// Writes the low byte first, as the file does: 0x0102 becomes 02 01 00 00. Nothing checks the
// bounds, so `at` + 4 must not pass the end of `b`.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The image of the game with one change to the world, the world put back after.
std::vector<uint8_t> SavedWith(const std::function<void(ECS::Simulation&)>& change,
                               const std::function<void(ECS::Simulation&)>& undo) {
    // The bytes are taken between change and undo, so their digest is that of the changed world. A
    // reader can refuse such an image only by checking the values themselves. Saved reports a
    // failed write without throwing, so the undo still runs.
    change(Game());
    std::vector<uint8_t> bytes = Saved(Game());
    undo(Game());
    return bytes;
}

// The image with only the first byte that `change` alters in the stores carried over, so the stored
// digest stays that of the unchanged world. The unchanged world is saved anew: a test that made and
// destroyed an entity has grown the pool since Image() was taken.
std::vector<uint8_t> OneByteOf(const std::vector<uint8_t>& changed) {
    std::vector<uint8_t> bytes = Saved(Game());
    // The search below compares by position, so it needs images of equal length: a change may
    // alter a value but not add or remove anything.
    EXPECT_EQ(changed.size(), bytes.size());
    // Stops before the last eight bytes, the digest, which differ too and must stay the old ones.
    // One byte is enough even when a value carries over: 255 to 256 alters two bytes, and carrying
    // over the first alone gives 0, still not the saved value.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (bytes[i] != changed[i]) {
            bytes[i] = changed[i];
            return bytes;
        }
    ADD_FAILURE() << "the change did not reach the image";
    return bytes;
}

// Takes the first entity with every component the tests change. It must belong to player 1,
// because the undo steps write owner 1 back as a fixed value.
ECS::Entity AUnit() {
    ECS::Registry& r = Game().registry;
    for (ECS::Entity e : r.Storage<ECS::Components::Identity>().Entities())
        if (r.Has<ECS::Components::Health, ECS::Components::Transform, ECS::Components::Owner, ECS::Components::Sight>(e) &&
            r.Get<ECS::Components::Owner>(e).player == 1)
            return e;
    ADD_FAILURE() << "no unit of player 1";
    return ECS::kNull;
}

// The base for the tests below: a refusal there can be put down to the edit only if the unedited
// image is taken.
TEST(SaveRefusal, TheSavedImageIsTaken) { EXPECT_EQ(Refusal(Image()), ""); }

TEST(SaveRefusal, ForeignAndOtherBuildsFilesAreRefused) {
    // Seven bytes end just before the version at byte 8, so the file is too short even for its
    // opening mark.
    std::vector<uint8_t> seven(Image().begin(), Image().begin() + 7);
    EXPECT_EQ(Refusal(seven), Save::kNotASave);
    std::vector<uint8_t> foreign = Image();
    foreign[3] = 'X';
    EXPECT_EQ(Refusal(foreign), Save::kNotASave);
    // The rest of the image stays whole, so the version number alone must be enough for the
    // refusal, both for the whole game and for its setup.
    for (uint32_t version : {11u, 13u}) {
        std::vector<uint8_t> other = Image();
        PutU32(other, 8, version);
        EXPECT_EQ(Refusal(other), Save::kOtherBuild) << version;
        Core::GameSetup setup;
        EXPECT_FALSE(Save::ReadSetup(other, setup)) << version;
    }
    Core::GameSetup setup;
    EXPECT_FALSE(Save::ReadSetup(seven, setup));
    EXPECT_FALSE(Save::ReadSetup(foreign, setup));
    std::vector<uint8_t> print = Image();
    // Flipping a bit changes the byte whatever it held. Byte 12 is the first after the version,
    // and a mismatch there gives the same reason as another version.
    print[12] ^= 0x10;
    EXPECT_EQ(Refusal(print), Save::kOtherBuild);
    EXPECT_FALSE(Save::ReadSetup(print, setup));
    std::vector<uint8_t> tables = Image();
    // Byte 20 starts the tables' print, which has a reason of its own, apart from that of another
    // build.
    tables[20] ^= 0x01;
    EXPECT_EQ(Refusal(tables), Save::kOtherTables);
}

TEST(SaveRefusal, ADamagedSetupIsTheLobbys) {
    // Three bytes short of the setup's end, so the head passes and the setup itself breaks off.
    // That has its own reason, unlike a cut further on.
    std::vector<uint8_t> inside(Image().begin(), Image().begin() + static_cast<long>(SetupEnd()) - 3);
    EXPECT_EQ(Refusal(inside), Save::kLobbyDamaged);
    Core::GameSetup setup;
    EXPECT_FALSE(Save::ReadSetup(inside, setup));
    // Ending right after the setup: its setup reads, the game does not.
    std::vector<uint8_t> headOnly(Image().begin(), Image().begin() + static_cast<long>(SetupEnd()));
    EXPECT_TRUE(Save::ReadSetup(headOnly, setup));
    EXPECT_EQ(setup.seed, Game().setup.seed);
    EXPECT_EQ(Refusal(headOnly), Save::kCutShort);
}

TEST(SaveRefusal, ACutAnywhereAfterTheSetupIsCutShort) {
    const std::vector<uint8_t>& bytes = Image();
    const size_t from = SetupEnd();
    // The cuts fall in different parts: inside the fixed bytes after the setup, inside the pool's
    // second count, among the pool's entries and in the middle of the file. The last 300 bytes are
    // tiles and digest; 9 takes the whole digest and one byte more, 1 only the digest's last byte.
    for (size_t keep : {from + 4, PoolAt() + 6, PoolAt() + 200, bytes.size() / 3, bytes.size() / 2,
                        bytes.size() - 9000, bytes.size() - 300, bytes.size() - 9, bytes.size() - 1}) {
        // The sizes are unsigned, so on an image under 9000 bytes the subtraction would wrap to a
        // huge number. This stops the test before an iterator is made from it.
        ASSERT_LT(keep, bytes.size());
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(keep));
        EXPECT_EQ(Refusal(cut), Save::kCutShort) << "cut at " << keep << " of " << bytes.size();
    }
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end(), {1, 2, 3});
    EXPECT_EQ(Refusal(longer), "") << "bytes after the digest are never read";
}

TEST(SaveRefusal, AMapOfAnotherSizeIsRefused) {
    std::vector<uint8_t> bytes = Image();
    const size_t tiles = Game().grid.tiles.size();
    // Counts back from the end: 8 bytes of digest, 16 for each tile, then the 4 of the tile count.
    // With 3600 tiles the count stands 57612 bytes before the end.
    const size_t countAt = bytes.size() - 8 - 16 * tiles - 4;
    PutU32(bytes, countAt, static_cast<uint32_t>(tiles - 1));
    // One tile's 16 bytes go along with the lowered count, so the file is still consistent in
    // itself and the digest is still found at its end. Only the comparison with the map's own size
    // can refuse it.
    bytes.erase(bytes.end() - 8 - 16, bytes.end() - 8);
    EXPECT_EQ(Refusal(bytes), Save::kWrongMapSize);
}

TEST(SaveRefusal, OneChangedByteOfWhatTheDigestCoversIsNotTheWorldSaved) {
    const ECS::Entity e = AUnit();
    ECS::Registry& r = Game().registry;
    struct Case {
        const char* what;
        std::function<void(ECS::Simulation&)> change, undo;
        bool covered;
    };
    // Kept because the identity case overwrites the id with 0 or 1, from which the old one could
    // not be worked out.
    const int32_t unit = r.Get<ECS::Components::Identity>(e).unit;
    const std::vector<Case> cases = {
        {"identity", [&](auto&) { r.Get<ECS::Components::Identity>(e).unit = unit == 0 ? 1 : 0; },
         [&](auto&) { r.Get<ECS::Components::Identity>(e).unit = unit; }, true},
        {"position", [&](auto&) { r.Get<ECS::Components::Transform>(e).position.x.raw += 1; },
         [&](auto&) { r.Get<ECS::Components::Transform>(e).position.x.raw -= 1; }, true},
        {"hit points", [&](auto&) { r.Get<ECS::Components::Health>(e).hitPoints += 1; },
         [&](auto&) { r.Get<ECS::Components::Health>(e).hitPoints -= 1; }, true},
        {"owner", [&](auto&) { r.Get<ECS::Components::Owner>(e).player = 2; },
         [&](auto&) { r.Get<ECS::Components::Owner>(e).player = 1; }, true},
        {"sight, which the digest leaves out", [&](auto&) { r.Get<ECS::Components::Sight>(e).range += 1; },
         [&](auto&) { r.Get<ECS::Components::Sight>(e).range -= 1; }, false},
    };
    for (const Case& c : cases) {
        // SavedWith has already put the world back when OneByteOf saves it again, so the two
        // images differ only by this case's change. The sight case shows the limit of the digest:
        // that byte is altered and the save is still taken.
        const std::vector<uint8_t> bytes = OneByteOf(SavedWith(c.change, c.undo));
        EXPECT_EQ(Refusal(bytes), c.covered ? Save::kNotTheSameWorld : "") << c.what;
    }
}

TEST(SaveRefusal, ValuesOutOfRangeAreRefused) {
    const ECS::Entity e = AUnit();
    ECS::Registry& r = Game().registry;
    using Change = std::function<void(ECS::Simulation&)>;
    struct Case {
        const char* what;
        Change change, undo;
    };
    // Shared by `with`, which sets it, and `drop`, which destroys it. This works because SavedWith
    // runs one case's change and undo in full before the next case starts.
    ECS::Entity extra = ECS::kNull;
    // Makes a change that adds an entity carrying one bad component. `fill` is captured by copy
    // because the returned change outlives this call; `extra` and the registry are captured by
    // reference and live as long as the test.
    const auto with = [&](auto fill) -> Change {
        return [&, fill](ECS::Simulation&) {
            extra = r.Create();
            fill(extra);
        };
    };
    const Change drop = [&](ECS::Simulation&) { r.Destroy(extra); };
    ECS::Players::Player& one = *ECS::Players::Find(r, 1);
    ECS::Diplomacy::Table& diplomacy = *r.Ctx().Find<ECS::Diplomacy::Table>();
    const int32_t lastArt = one.art.back();
    ECS::Players::UnitRows rows;
    const uint8_t stance = diplomacy.stance[1][2];
    // A route the next step keeps for a walk waiting, from `start`.
    ECS::Navigation::SharedWalks& shared = r.Ctx().Emplace<ECS::Navigation::SharedWalks>();
    // A full copy, so that `unkeep` restores the routes, the waiting count and the stamp together.
    const ECS::Navigation::SharedWalks before = shared;
    // Each use spoils one thing: keep(-1, 1) starts off the map with a good flag, keep(8, 2)
    // starts on the map with a bad one.
    const auto keep = [&](int startX, uint8_t flag) -> Change {
        return [&, startX, flag](ECS::Simulation& g) {
            const auto at = [](int x, int y) { return ECS::Components::Vector2D{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)}; };
            ECS::Components::Path path;
            path.waypoints = {at(9, 9), at(12, 9)};
            path.destination = at(12, 9);
            path.destinationSet = flag;
            shared.walks.assign(1, ECS::Navigation::SharedWalk{at(startX, 9), at(12, 9), 0, Core::Fixed32::FromInt(1), path});
            shared.waiting = 1;
            shared.Stamp(g.grid);
        };
    };
    const Change unkeep = [&](ECS::Simulation&) { shared = before; };
    // Some undo steps write a fixed value, such as owner 1, team 0 or percentage 100, so the
    // shared game must hold those values before the case runs.
    const std::vector<Case> cases = {
        {"owner 9", [&](auto&) { r.Get<ECS::Components::Owner>(e).player = 9; },
         [&](auto&) { r.Get<ECS::Components::Owner>(e).player = 1; }},
        {"unit id past the rules", [&](auto&) { r.Get<ECS::Components::Identity>(e).unit += 1 << 20; },
         [&](auto&) { r.Get<ECS::Components::Identity>(e).unit -= 1 << 20; }},
        {"resource kind 7", with([&](ECS::Entity x) { r.Emplace<ECS::Components::Resource>(x).kind = 7; }), drop},
        {"11 waypoints", with([&](ECS::Entity x) { r.Emplace<ECS::Components::Waypoints>(x).count = 11; }), drop},
        {"16 queued", with([&](ECS::Entity x) { r.Emplace<ECS::Components::ProductionQueue>(x).count = 16; }), drop},
        {"negative queue", with([&](ECS::Entity x) { r.Emplace<ECS::Components::ProductionQueue>(x).count = -1; }), drop},
        {"9 sprite pieces", with([&](ECS::Entity x) { r.Emplace<ECS::Components::SpritePieces>(x).count = 9; }), drop},
        {"animation kind 6", with([&](ECS::Entity x) { r.Emplace<ECS::Components::Animation>(x).shown = 6; }), drop},
        {"path flag 2", with([&](ECS::Entity x) { r.Emplace<ECS::Components::Path>(x).destinationSet = 2; }), drop},
        {"rules of player 12", with([&](ECS::Entity x) { r.Emplace<ECS::Components::RulesOf>(x).player = 12; }), drop},
        {"team 9", [&](auto&) { one.team = 9; }, [&](auto&) { one.team = 0; }},
        {"a unit row of 13 attacks", [&](auto&) { rows = one.units; one.units.Edit(4).attack_count = 13; },
         [&](auto&) { one.units = rows; }},
        {"percentage 101", [&](auto&) { one.firstPercentage = 101; }, [&](auto&) { one.firstPercentage = 100; }},
        {"a shorter art list", [&](auto&) { one.art.pop_back(); }, [&](auto&) { one.art.push_back(lastArt); }},
        {"stance 7", [&](auto&) { diplomacy.stance[1][2] = 7; }, [&](auto&) { diplomacy.stance[1][2] = stance; }},
        {"a kept route off the map", keep(-1, 1), unkeep},
        {"a kept route's path flag 2", keep(8, 2), unkeep},
        {"chat of player 12",
         [&](auto&) { r.Ctx().Find<ECS::Chat::Log>()->lines.push_back(ECS::Chat::Line{0, 12, 1, 0, "hi", 0}); },
         [&](auto&) { r.Ctx().Find<ECS::Chat::Log>()->lines.pop_back(); }},
    };
    for (const Case& c : cases) {
        const std::string why = Refusal(SavedWith(c.change, c.undo));
        // rfind from position 0 asks whether the reason starts with kOutOfRange, which leaves room
        // for details after it.
        EXPECT_EQ(why.rfind(Save::kOutOfRange, 0), 0u) << c.what << ": " << why;
    }
    EXPECT_EQ(Refusal(Saved(Game())), "") << "every change was put back";
}

TEST(SaveRefusal, ADamagedPoolIsRefused) {
    const size_t at = PoolAt();
    const std::vector<uint8_t>& bytes = Image();
    // The last byte is widened before the shift because a value of 128 or more, moved up by 24
    // bits, would not fit a signed int.
    const uint32_t total = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
    ASSERT_GT(total, 2u);
    // The pool starts with its total, then the live count at +4, then entries of 4 bytes from +8.
    // These three images claim more live entities than the total, list the first entry twice, and
    // put an index with all 20 bits set in the first entry.
    std::vector<uint8_t> tooLive = bytes;
    PutU32(tooLive, at + 4, total + 1);
    std::vector<uint8_t> twice = bytes;
    std::memcpy(&twice[at + 8 + 4], &twice[at + 8], 4);
    std::vector<uint8_t> nullIndex = bytes;
    PutU32(nullIndex, at + 8, 0xFFFFF);
    for (const std::vector<uint8_t>* b : {&tooLive, &twice, &nullIndex}) {
        const std::string why = Refusal(*b);
        EXPECT_EQ(why.rfind(Save::kOutOfRange, 0), 0u) << why;
    }
    std::vector<uint8_t> huge = bytes;
    // Some 4.29 billion entries of 4 bytes would need about 16 GiB, so the count has to be held
    // against the bytes left before anything is made for it.
    PutU32(huge, at, 0xFFFFFFF0u);
    EXPECT_EQ(Refusal(huge), Save::kCutShort) << "a count the bytes cannot hold makes nothing";
}

TEST(SaveRefusal, EveryRefusalWorksWithoutAReason) {
    // The two reads fail at opposite ends, one at the opening bytes and one at the digest's last
    // byte, and each gets its own blank world.
    auto world = save_test::Blank();
    EXPECT_FALSE(Save::Read(*world, std::vector<uint8_t>(Image().begin(), Image().begin() + 7), nullptr));
    std::vector<uint8_t> cut(Image().begin(), Image().end() - 1);
    auto other = save_test::Blank();
    EXPECT_FALSE(Save::Read(*other, cut, nullptr));
}

TEST(SaveRefusal, AWorldWithoutMarketPricesCannotBeSaved) {
    // A world of its own, since the erased prices have no undo and the shared game would stay
    // without them.
    auto world = save_test::Started(save_test::Computers(60));
    ASSERT_TRUE(world->registry.Ctx().Erase<ECS::Market::Prices>());
    std::vector<uint8_t> out{7, 7, 7};
    EXPECT_FALSE(Save::Write(*world, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{7, 7, 7}));
}

// Write's contract over every saved context type: a world without one that a saved game cannot do
// without is refused and `out` is untouched; a world without any other is saved, and the save loads.
TEST(SaveRefusal, AWorldLackingASavedObjectIsRefusedOnlyWhenWriteSaysSo) {
    // Matched by name against each type's kName. A saved type that is not listed here is expected
    // to be optional, so a new required one must be added.
    const std::vector<std::string> needed = {"players", "victory", "vision map", "computer players", "market",
                                             "diplomacy", "chat", "flares", "fog memory", "score", "timeline",
                                             "random generator", "hunting generator"};
    const auto without = [&]<class E>() {
        auto world = save_test::Started(save_test::Computers(60));
        // The result is not checked, so a type that a fresh world never held counts as lacking
        // too.
        world->registry.Ctx().Erase<typename E::Type>();
        std::vector<uint8_t> out{7, 7, 7};
        if (std::find(needed.begin(), needed.end(), E::kName) != needed.end()) {
            EXPECT_FALSE(Save::Write(*world, out)) << E::kName;
            EXPECT_EQ(out, (std::vector<uint8_t>{7, 7, 7})) << E::kName;
            return;
        }
        // A failed ASSERT returns from this lambda only, so the types after it are still tried.
        ASSERT_TRUE(Save::Write(*world, out)) << E::kName;
        EXPECT_EQ(Refusal(out), "") << "a save without " << E::kName;
    };
    // The empty SavedContext value only carries the type list, from which E... is deduced; the
    // fold then runs the check once for each type, in list order.
    [&]<class... E>(ECS::WorldTypes::List<E...>) {
        (without.template operator()<E>(), ...);
    }(ECS::WorldTypes::SavedContext{});
}

// Separators and the leading dots are dropped, so "../../etc/passwd" shrinks to "etcpasswd". From
// ".." nothing is left and the default name steps in, while spaces and capitals stay.
TEST(SaveFile, TheTypedNameStaysInItsFolder) {
    EXPECT_EQ(Save::SaveName("/saves", "../../etc/passwd"), "/saves/etcpasswd.gam");
    EXPECT_EQ(Save::SaveName("/saves", "a\\b:c"), "/saves/abc.gam");
    EXPECT_EQ(Save::SaveName("/saves", ".."), "/saves/Saved game.gam");
    EXPECT_EQ(Save::SaveName("/saves", "Siege of Tyre"), "/saves/Siege of Tyre.gam");
}

TEST(SaveFile, ASaveThroughTheFileComesBackAndAFailedOneKeepsTheOld) {
    const std::string path = Save::SaveName(fm_test::TestFolder().string(), "first");
    ASSERT_TRUE(Save::WriteBytes(path, Image()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(Save::ReadBytes(path, back));
    EXPECT_EQ(Refusal(back), "");
    // A save that cannot be written (its partial file's place is a folder) leaves the old one whole.
    std::filesystem::create_directory(path + ".partial");
    EXPECT_FALSE(Save::WriteBytes(path, std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(Save::ReadBytes(path, back));
    EXPECT_TRUE(back == Image()) << "the old save was changed";
}

} // namespace
