/*
 * Checks how game events and flares become minimap alerts and caption lines for the local player.
 * Some tests raise alerts or hand over single events directly, then count the active slots of the
 * alert ring and the message lines; the test of the defeated player also runs the whole frame
 * pass, which picks up flares and emitted events from the registry. The ring, message lines,
 * interface state, caption texts, unit cards and clock are shared by the whole process, so the
 * fixture resets or saves them before each test and restores them afterwards.
 */
#include "ui/Alerts.h"

#include "core/ConfigManager.h"
#include "core/Strings.h"
#include "platform/Clock.h"
#include "render/EntityDrawList.h"
#include "sim/Flares.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "sim/movement/Navigation.h"
#include "tests/sim/match/MatchFixture.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"

#include <gtest/gtest.h>

namespace {

namespace A = Rendering::Alerts;
namespace C = ECS::Components;
using Kind = ECS::Events::Kind;

// The barracks and villager ids are used as they stand; 5000 gets its unit card from SetUp.
constexpr int32_t kAlertBarracks = 4, kAlertWall = 5000, kAlertVillager = 83;

// Whole numbers convert exactly to fixed point, so positions can be compared with plain equality.
C::Vector2D AlertAt(int64_t x, int64_t y) { return {Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)}; }

// The match world with player 1 local, a held clock, captions on and caption entries of its own.
class Alerts : public MatchTest::World {
protected:
    // The texts and cards are copied before anything changes them, and the match starts last, when
    // the captions and the wall's card are in place.
    void SetUp() override {
        MatchTest::World::SetUp();
        saved_texts = Core::Strings::Texts();
        saved_cards = Core::ConfigManager::Get().unit_interfaces;
        Rendering::ResetInterfaceState();
        A::Reset();
        Rendering::Messages::Reset();
        // With the clock held, start times are exact: an alert raised now starts at 50000, and one
        // raised after advancing 500 starts at 50500.
        HAL::Clock::Hold(50000);
        for (int32_t id : {37158, 37159, 37160, 37161, 37162, 37163, 37164})
            Core::Strings::Texts()[id] = "caption " + std::to_string(id) + " %s";
        Core::ConfigManager::UnitInterface wall;
        wall.unit_class = 27;
        Core::ConfigManager::Get().unit_interfaces[kAlertWall] = wall;
        Start();
    }
    // Puts back the shared state, lets the clock run again and leaves the base world's teardown
    // for last, the reverse of SetUp.
    void TearDown() override {
        Core::ConfigManager::Get().unit_interfaces = saved_cards;
        Core::Strings::Texts() = saved_texts;
        Rendering::ResetInterfaceState();
        A::Reset();
        Rendering::Messages::Reset();
        HAL::Clock::Release();
        MatchTest::World::TearDown();
    }
    // `Thing` alone leaves an entity without a place in the world; the transform added here gives
    // it one, with the same point for both of its values.
    ECS::Entity Placed(int32_t unit, uint8_t owner, C::Vector2D at) {
        const ECS::Entity e = Thing(unit, owner);
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        return e;
    }
    size_t Lines() const { return Rendering::Messages::S().lines.size(); }
    // Counts the slots in use, not the alerts ever raised: a refresh or an overwritten slot does
    // not add to it.
    int32_t Active() const {
        int32_t n = 0;
        for (const A::Alert& a : A::Ring().alerts) n += a.active;
        return n;
    }

    Core::Strings::Table saved_texts;
    std::unordered_map<int32_t, Core::ConfigManager::UnitInterface> saved_cards;
};

// Raises 0 to 4 fill slots 0 to 4, and the flag must still be clear before the fifth. That raise
// sends `next` back to 0 and sets the flag, so the sixth alert replaces the oldest, in slot 0, and
// leaves slot 1 alone.
TEST_F(Alerts, TheRingWrapsAfterFive) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(A::Ring().wrapped);
        A::Raise(ECS::kNull, AlertAt(i, i));
    }
    EXPECT_TRUE(A::Ring().wrapped);
    EXPECT_EQ(A::Ring().next, 0);
    A::Raise(ECS::kNull, AlertAt(9, 9));
    EXPECT_EQ(A::Ring().latest, 0);
    EXPECT_EQ(A::Ring().cursor, 0);
    EXPECT_EQ(A::Ring().alerts[0].position, AlertAt(9, 9));
    EXPECT_EQ(A::Ring().alerts[1].position, AlertAt(1, 1));
}

// A second raise for the latest entity moves its alert and restarts its time in the same slot.
// Once `b` has an alert, `a` is no longer the latest and takes a third slot, so `next` goes from 1
// to 3.
TEST_F(Alerts, TheSameEntityRefreshesOnlyWhileItIsTheLatest) {
    const ECS::Entity a = Thing(kAlertVillager, 1), b = Thing(kAlertVillager, 1);
    A::Raise(a, AlertAt(1, 1));
    HAL::Clock::Advance(500);
    A::Raise(a, AlertAt(2, 2));
    EXPECT_EQ(A::Ring().next, 1);
    EXPECT_EQ(A::Ring().alerts[0].start, 50500u);
    EXPECT_EQ(A::Ring().alerts[0].position, AlertAt(2, 2));
    A::Raise(b, AlertAt(3, 3));
    A::Raise(a, AlertAt(4, 4));
    EXPECT_EQ(A::Ring().next, 3);
    // Null entities (flares, farms) never refresh.
    A::Raise(ECS::kNull, AlertAt(5, 5));
    A::Raise(ECS::kNull, AlertAt(5, 5));
    // The two null raises took slots 3 and 4 even though their positions are equal, which fills
    // the ring.
    EXPECT_EQ(A::Ring().next, 0);
    EXPECT_TRUE(A::Ring().wrapped);
}

TEST_F(Alerts, CompletedBuildingsButNotWalls) {
    const ECS::Entity barracks = Placed(kAlertBarracks, 1, AlertAt(20, 20));
    A::Take(r, {.kind = Kind::BuildingFinished, .tick = 0, .entity = barracks, .other = ECS::kNull, .player = 1, .value = kAlertBarracks, .position = AlertAt(20, 20)}, 1, false);
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(Lines(), 1u);
    // The fallback (0, 0) differs from the event's position, so this can only match if the
    // barracks itself was located.
    EXPECT_EQ(A::Ring().alerts[0].position, A::WhereIs(r, barracks, AlertAt(0, 0)));
    const ECS::Entity wall = Placed(kAlertWall, 1, AlertAt(30, 30));
    A::Take(r, {.kind = Kind::BuildingFinished, .tick = 0, .entity = wall, .other = ECS::kNull, .player = 1, .value = kAlertWall, .position = AlertAt(30, 30)}, 1, false);
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(Lines(), 1u);
    // Another player's building is none of ours.
    A::Take(r, {.kind = Kind::BuildingFinished, .tick = 0, .entity = barracks, .other = ECS::kNull, .player = 2, .value = kAlertBarracks, .position = AlertAt(20, 20)}, 1, false);
    EXPECT_EQ(Active(), 1);
}

TEST_F(Alerts, CaptionsOffLeaveTheMinimapOnly) {
    Rendering::HudState().captions = 0;
    A::Take(r, {.kind = Kind::AnimalClaimed, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = -1, .position = AlertAt(7, 7)}, 1, false);
    EXPECT_EQ(Active(), 1);
    EXPECT_EQ(Lines(), 0u);
    Rendering::HudState().captions = 1;
    A::Take(r, {.kind = Kind::RelicPickedUp, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = -1, .position = AlertAt(7, 7)}, 1, false);
    ASSERT_EQ(Lines(), 1u);
    // The event has no entity to name, so the `%s` is replaced by nothing and the blank before it
    // stays.
    EXPECT_EQ(Rendering::Messages::S().lines[0].text, "caption 37164 ");
}

// The last argument of `Take` says whether the local player is out. First single events are passed
// with it set, then `Update` works it out from the victory state.
TEST_F(Alerts, ADefeatedPlayerKeepsBlinksAndFlaresOnly) {
    const ECS::Entity v = Placed(kAlertVillager, 1, AlertAt(5, 5));
    // Emptied so that a blink found later can only come from the events of this test.
    Rendering::Flashes() = {};
    // In an OwnerChanged event `player` is the new owner and `value` the old one, so player 2 with
    // value 1 is a loss for us, and the reverse further down is a gain.
    const ECS::Events::Event quiet[] = {
        {.kind = Kind::Trained, .tick = 0, .entity = v, .other = ECS::kNull, .player = 1, .value = kAlertVillager, .position = AlertAt(5, 5)},
        {.kind = Kind::AnimalClaimed, .tick = 0, .entity = v, .other = ECS::kNull, .player = 1, .value = -1, .position = AlertAt(5, 5)},
        {.kind = Kind::ResourceExhausted, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 50, .position = AlertAt(5, 5)},
        {.kind = Kind::RelicPickedUp, .tick = 0, .entity = v, .other = ECS::kNull, .player = 1, .value = -1, .position = AlertAt(5, 5)},
        {.kind = Kind::OwnerChanged, .tick = 0, .entity = v, .other = ECS::kNull, .player = 2, .value = 1, .position = AlertAt(5, 5)},  // lost to player 2
    };
    for (const ECS::Events::Event& e : quiet) A::Take(r, e, 1, true);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(Lines(), 0u);
    // A gained unit still blinks.
    A::Take(r, {.kind = Kind::OwnerChanged, .tick = 0, .entity = v, .other = ECS::kNull, .player = 1, .value = 2, .position = AlertAt(5, 5)}, 1, true);
    bool blinking = false;
    for (const auto& f : Rendering::Flashes()) blinking |= f.entity == v;
    EXPECT_TRUE(blinking);
    // Flares still come through the frame's pass, also when the player is out.
    if (!ECS::Victory::Read(r)) ECS::Victory::Setup(r, setup);
    // `Read` only tells whether the state exists; to change it, the test takes it from the
    // registry's context.
    ECS::Victory::State* victory = r.Ctx().Find<ECS::Victory::State>();
    ASSERT_NE(victory, nullptr);
    // One bit for each player, by number: bit 1 is the local player.
    victory->defeated |= 1u << 1;
    if (!ECS::Flares::Read(r)) ECS::Flares::Setup(r);
    ECS::Flares::Log* flares = r.Ctx().Find<ECS::Flares::Log>();
    ASSERT_NE(flares, nullptr);
    ECS::Flares::Flare f;
    f.start = 1;
    // Also a mask by player number: 0b110 reaches players 1 and 2, 0b100 only player 2.
    f.players = 0b110;
    f.position = AlertAt(8, 8);
    flares->flares.push_back(f);
    flares->flares.push_back(f);
    flares->flares.back().start = 2;
    flares->flares.push_back(f);
    flares->flares.back().start = 3;
    flares->flares.back().players = 0b100;  // not for us
    // A notice of ours in the same pass stays silent: the player is out.
    ECS::Events::BeginTick(r);
    ECS::Events::Emit(r, {.kind = Kind::RelicPickedUp, .tick = 0, .entity = v, .other = ECS::kNull, .player = 1, .value = -1, .position = AlertAt(5, 5)});
    A::Update(r, 1);
    EXPECT_EQ(Active(), 2);
    EXPECT_EQ(Lines(), 0u);
    // The mark also moves past the third flare, which was not for us, so it is not looked at
    // again.
    EXPECT_EQ(A::Ring().flares_heard, 3u);
    EXPECT_EQ(A::Ring().events_heard, ECS::Events::Read(r)->tick);
    // Nothing new has arrived, so a second pass must not raise the same two flares again.
    A::Update(r, 1);
    EXPECT_EQ(Active(), 2);
    // Once back in the game, a new notice of ours is taken.
    victory->defeated = 0;
    // `events_heard` stands at the tick already read, so the new notice goes out under a freshly
    // begun tick.
    ECS::Events::BeginTick(r);
    ECS::Events::Emit(r, {.kind = Kind::RelicPickedUp, .tick = 0, .entity = v, .other = ECS::kNull, .player = 1, .value = -1, .position = AlertAt(5, 5)});
    A::Update(r, 1);
    // Two flares and the new notice. The notice silenced during the defeat is not made up for, or
    // there would be four alerts and two lines.
    EXPECT_EQ(Active(), 3);
    EXPECT_EQ(Lines(), 1u);
}

// The limit for "near" lies somewhere between the two distances tried: at 5 the alert names the
// barracks and sits at its centre, at 9 it names the unit and sits where it appeared.
TEST_F(Alerts, ATrainedUnitIsShownAtItsBuildingWhenNear) {
    const ECS::Entity barracks = Placed(kAlertBarracks, 1, AlertAt(20, 20));
    r.Emplace<C::ProductionQueue>(barracks);
    const C::Vector2D centre = A::WhereIs(r, barracks, AlertAt(0, 0));
    struct Case {
        int64_t dx;
        bool at_building;
    };
    for (const Case c : {Case{5, true}, Case{9, false}}) {
        // Clears the previous case's alert, so that this one is the only active alert and lands in
        // slot 0.
        A::Reset();
        // Measured from the centre that `WhereIs` gives, so `dx` is the exact distance between
        // unit and building.
        const C::Vector2D spawn{centre.x + Core::Fixed32::FromInt(c.dx), centre.y};
        const ECS::Entity unit = Placed(kAlertVillager, 1, spawn);
        A::Take(r, {.kind = Kind::Trained, .tick = 0, .entity = unit, .other = ECS::kNull, .player = 1, .value = kAlertVillager, .position = spawn}, 1, false);
        ASSERT_EQ(Active(), 1) << c.dx;
        EXPECT_EQ(A::Ring().alerts[0].entity, c.at_building ? barracks : unit) << c.dx;
        EXPECT_EQ(A::Ring().alerts[0].position, c.at_building ? centre : spawn) << c.dx;
    }
}

// The fallback is returned for an entity without a transform, for the null entity and for one that
// has been destroyed, even though its old handle is still held.
TEST_F(Alerts, WhereIsFallsBackForWhatIsNotPlaced) {
    const ECS::Entity loose = Thing(kAlertVillager, 1);
    EXPECT_EQ(A::WhereIs(r, loose, AlertAt(3, 4)), AlertAt(3, 4));
    EXPECT_EQ(A::WhereIs(r, ECS::kNull, AlertAt(3, 4)), AlertAt(3, 4));
    const ECS::Entity gone = Placed(kAlertVillager, 1, AlertAt(6, 6));
    EXPECT_EQ(A::WhereIs(r, gone, AlertAt(3, 4)), AlertAt(6, 6));
    r.Destroy(gone);
    EXPECT_EQ(A::WhereIs(r, gone, AlertAt(3, 4)), AlertAt(3, 4));
    const ECS::Entity barracks = Placed(kAlertBarracks, 1, AlertAt(20, 20));
    const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(*matchData, AlertAt(20, 20), kAlertBarracks);
    const C::Vector2D c = A::WhereIs(r, barracks, AlertAt(0, 0));
    EXPECT_GE(c.x.raw, box.minX.raw);
    EXPECT_LE(c.x.raw, box.maxX.raw);
    // Compared on raw fixed-point values: the centre must be exactly as far from one edge of the
    // footprint as from the other, with no rounding allowed.
    EXPECT_EQ(c.x.raw - box.minX.raw, box.maxX.raw - c.x.raw);
}

} // namespace
