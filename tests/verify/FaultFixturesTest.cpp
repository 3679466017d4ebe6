// The faults the saved-game and recording checks must be seen to catch, on a small started world: a
// save with one byte of a component changed is refused by its digest, and a recording that lost one
// tick's orders parts from its witnesses on playback.
#include "net/Recording.h"
#include "save/Save.h"
#include "sim/UnitComponents.h"
#include "sim/world/Digest.h"
#include "sim/world/Simulation.h"
#include "tests/sim/Tables.h"
#include "tests/verify/SampleTables.h"

#include "core/GameSetup.h"
#include "core/Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace C = ECS::Components;

class Faults : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(VerifyTest::LoadSampleTables());
        setup = Core::DefaultSetup();
        setup.map_tiles = 48;
    }
    // Each call builds a new world from the same setup, so a playback begins where the recording
    // began. The function returns a value, so a failed Init is reported by an EXPECT and the world
    // is handed back all the same.
    std::unique_ptr<ECS::Simulation> Started() {
        auto world = std::make_unique<ECS::Simulation>();
        testing::internal::CaptureStdout();
        const bool ok = world->Init(setup);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        return world;
    }
    // Gives the first worker of the player in the registry's order, or kNull if there is none,
    // which callers check before using it.
    static ECS::Entity VillagerOf(ECS::Registry& registry, uint8_t player) {
        for (ECS::Entity e : registry.View<C::Worker, C::Owner>())
            if (registry.Get<C::Owner>(e).player == player) return e;
        return ECS::kNull;
    }
    Core::GameSetup setup;
};

TEST_F(Faults, ASaveWithOneComponentByteChangedIsRefusedByItsDigest) {
    auto world = Started();
    const ECS::Entity v = VillagerOf(world->registry, 1);
    ASSERT_NE(v, ECS::kNull);
    // A position no other value of the image shares, so that its bytes are found in the component body.
    constexpr int64_t kMark = 0x000000135A5AC3C1LL;
    world->registry.Get<C::Transform>(v).position.x.raw = kMark;
    // The mark has to survive this tick to be found in the image, so the villager must not be
    // walking. The mark lies about 19.35 tiles along x, inside the 48-tile map.
    world->Update(ECS::kStepMs);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Save::Write(*world, bytes));
    uint8_t mark[8];
    std::memcpy(mark, &kMark, sizeof mark);  // little-endian, as the image stores it
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(mark), std::end(mark));
    ASSERT_NE(at, bytes.end()) << "the villager's position is not in the image";

    std::string reason;
    {
        // The untouched image must load first, so that the refusal further down can only come from
        // the changed byte.
        ECS::Simulation good;
        EXPECT_TRUE(Save::Read(good, bytes, &reason)) << reason;
    }
    *at ^= 0x01;
    // The flip turns the lowest byte from C1 to C0 and moves the villager by 2^-32 of a tile. That
    // is still an ordinary position, so the load has to notice it by the digest and not by a range
    // check.
    ECS::Simulation spoiled;
    EXPECT_FALSE(Save::Read(spoiled, bytes, &reason));
    EXPECT_EQ(reason, Save::kNotTheSameWorld);
}

TEST_F(Faults, ARecordingThatLostOneTicksOrdersPartsFromItsWitnesses) {
    auto world = Started();
    const ECS::Entity v = VillagerOf(world->registry, 1);
    ASSERT_NE(v, ECS::kNull);
    Save::Recording recording;
    recording.setup = setup;
    for (int i = 0; i < 300; ++i) {
        if (i == 5) {
            Core::Fixed32 x = world->registry.Get<C::Transform>(v).position.x;
            const Core::Fixed32 y = world->registry.Get<C::Transform>(v).position.y;
            x.raw += int64_t{5} << 32;
            world->inbox.PushCommand(Core::MoveCommand{ECS::RawOf(v), x, y, 1});
        }
        // The order matters: the orders are taken before Update, under the number of the tick
        // about to run, and the witness is taken after it, from the state they led to.
        Save::TakeTurn(recording, world->tick + 1, world->inbox);
        world->Update(ECS::kStepMs);
        Save::Witness(recording, *world);
    }
    // Of 300 ticks only the one with an order leaves an entry, so clearing the turns later drops
    // exactly that move.
    ASSERT_EQ(recording.turns.size(), 1u);
    ASSERT_FALSE(recording.witnesses.empty());

    auto parted = [&](const Save::Recording& played) {
        auto p = Started();
        Save::Playback playback;
        uint64_t first = 0;
        for (int i = 0; i < 300; ++i) {
            // The playback keeps the order of the recording: fill the inbox for the coming tick,
            // update, then compare. Compare gives 0 while the worlds agree, and only the first
            // other answer is kept.
            Save::Replay(played, playback.position, p->tick + 1, p->inbox);
            p->Update(ECS::kStepMs);
            const uint64_t at = Save::Compare(played, playback, *p);
            if (at && !first) first = at;
        }
        return first;
    };
    EXPECT_EQ(parted(recording), 0u) << "the faithful playback";
    Save::Recording dropped = recording;
    dropped.turns.clear();
    // Without the move the villager never sets off, and the difference must show at the very first
    // witness, not only at some later one.
    EXPECT_EQ(parted(dropped), recording.witnesses.front().tick);
}

} // namespace
