/*
 * Follows a relic from the ground to a carrying monk, into a building and back to the ground. A
 * command puts a RelicErrand on the monk; RelicsStep then acts on it, either turning the monk into
 * the carrier unit with a RelicBearer or sending it along a Path. A carried relic has no
 * Transform, and regaining one shows that it lies in the world again. Player resource slots record
 * relics held and gold earned, and Shrine supplies the common starting scene.
 */
#include "tests/sim/units/UnitsWorld.h"

#include "sim/Footprints.h"
#include "sim/units/Mortality.h"

#include <vector>

namespace {

using namespace UnitsTest;
using namespace ECS::Components;
namespace R = ECS::Relics;

constexpr int32_t kRelicsMonastery = 104, kCarrier = 854, kRelicsTransport = 545;

void RelicsStep(World& w, int times = 1) {
    for (int i = 0; i < times; ++i) R::Update(w.r, w.grid, 16);
}

Fixed32 Slot(World& w, uint8_t player, int slot) { return ECS::Players::Resource(*ECS::Players::Find(w.r, player), slot); }

int32_t RelicsUnitOf(const World& w, Entity e) { return w.r.Get<Identity>(e).unit; }

// A monastery of player 1 at (20, 20) (box 18.5 to 21.5), a monk beside its east side and a relic by
// the monk.
struct Shrine {
    World w;
    Entity monastery, monk, relic;
    Shrine() {
        monastery = w.Building(kRelicsMonastery, 1, 20, 20);
        // Raw values are 32.32 fixed point: 0x16 above the low 32 bits is 22, and 0x80000000 in
        // the low bits adds 0.5. The monk thus stands half a tile east of the box edge at 21.5 and
        // half a tile west of the relic at 22.5, near enough for one step to finish either errand.
        monk = w.Spawn(kMonk, 1, Vector2D{Fixed32::FromRaw(0x1600000000), Fixed32::FromInt(20)});  // 22.0
        relic = w.Spawn(kRelic, 0, Vector2D{Fixed32::FromRaw(0x1680000000), Fixed32::FromInt(20)});
    }
    void Fetch() { w.Run(Core::RelicCommand{ECS::RawOf(monk), ECS::RawOf(relic), 1}); }
    void Deposit() { w.Run(Core::RelicCommand{ECS::RawOf(monk), ECS::RawOf(monastery), 1}); }
};

TEST(Relics, AMonkTakesARelicIntoAMonasteryAndTurnsBack) {
    LoadSampleTables();
    Shrine s;
    s.Fetch();
    ASSERT_TRUE(s.w.r.Has<RelicErrand>(s.monk));
    RelicsStep(s.w);
    ASSERT_TRUE(s.w.r.Has<RelicBearer>(s.monk));
    EXPECT_EQ(s.w.r.Get<RelicBearer>(s.monk).relic, s.relic);
    // The former type is kept because the deposit turns the carrier back into it.
    EXPECT_EQ(s.w.r.Get<RelicBearer>(s.monk).formerUnit, kMonk);
    EXPECT_EQ(RelicsUnitOf(s.w, s.monk), kCarrier);
    EXPECT_FALSE(s.w.r.Has<Transform>(s.relic));
    EXPECT_FALSE(s.w.r.Has<RelicErrand>(s.monk));
    EXPECT_EQ(ECS::Events::Read(s.w.r)->events.back().kind, ECS::Events::Kind::RelicPickedUp);

    s.Deposit();
    RelicsStep(s.w);
    EXPECT_FALSE(s.w.r.Has<RelicBearer>(s.monk));
    EXPECT_EQ(RelicsUnitOf(s.w, s.monk), kMonk);
    EXPECT_EQ(R::Held(s.w.r, s.monastery), 1);
    EXPECT_EQ(s.w.r.Get<ECS::Components::Owner>(s.relic).player, 1);
    EXPECT_EQ(Slot(s.w, 1, 7), Fixed32::FromInt(1));
}

TEST(Relics, AFarRelicIsWalkedToAndAnUnreachableOneGivenUp) {
    LoadSampleTables();
    Shrine s;
    s.w.r.Get<Transform>(s.relic).position = At(30, 30);
    s.Fetch();
    RelicsStep(s.w);
    ASSERT_TRUE(s.w.r.Has<Path>(s.monk));
    EXPECT_EQ(s.w.r.Get<Path>(s.monk).target, s.relic);
    EXPECT_EQ(s.w.r.Get<RelicErrand>(s.monk).attempts, 1);

    // Eight re-routes at most: every walk ends at once here.
    for (int i = 0; i < 7; ++i) {
        // Removing the path plays a walk that ended short of the relic, so each of the seven steps
        // plans again and attempts rises from 1 to 8. With 8 used up, the next ended walk drops
        // the errand.
        s.w.r.Remove<Path>(s.monk);
        RelicsStep(s.w);
    }
    EXPECT_EQ(s.w.r.Get<RelicErrand>(s.monk).attempts, 8);
    s.w.r.Remove<Path>(s.monk);
    RelicsStep(s.w);
    EXPECT_FALSE(s.w.r.Has<RelicErrand>(s.monk));
}

TEST(Relics, DepositsGoOnlyIntoFinishedBuildingsOfTheBearersOwnerThatItsTaskNames) {
    LoadSampleTables();
    struct Case { const char* name; int32_t unit; uint8_t owner; bool finished; bool expected; };
    const Case cases[] = {{"own monastery", kRelicsMonastery, 1, true, true},
                          {"foreign monastery", kRelicsMonastery, 2, true, false},
                          {"unfinished monastery", kRelicsMonastery, 1, false, false},
                          {"barracks", kBarracks, 1, true, false}};
    for (const Case& c : cases) {
        Shrine s;
        s.Fetch();
        RelicsStep(s.w);
        // Placed well away from the monk, so the accepted case shows that distance plays no part
        // in CanDeposit.
        const Entity b = s.w.Building(c.unit, c.owner, 30, 30);
        s.w.r.Get<Building>(b).complete = c.finished ? 1 : 0;
        EXPECT_EQ(R::CanDeposit(s.w.r, s.monk, b), c.expected) << c.name;
        s.w.Run(Core::RelicCommand{ECS::RawOf(s.monk), ECS::RawOf(b), 1});
        EXPECT_EQ(s.w.r.Has<RelicErrand>(s.monk), c.expected) << c.name;
    }
    // Without a carrier unit in the rules the monk stops where it is and the relic stays.
    Shrine s;
    // The carrier type comes from the global rules.
    Core::Rules::UnitRules& carrier = const_cast<Core::Rules::UnitRules&>(*Core::Rules::Unit(kCarrier));
    const int32_t cls = carrier.unit_class;
    carrier.unit_class = 3;
    s.Fetch();
    RelicsStep(s.w);
    // Put back before the expectations, since the rules are global; an early return between the
    // change and this line would leave the altered class in place.
    carrier.unit_class = cls;
    EXPECT_FALSE(s.w.r.Has<RelicErrand>(s.monk));
    EXPECT_FALSE(s.w.r.Has<RelicBearer>(s.monk));
    EXPECT_TRUE(s.w.r.Has<Transform>(s.relic));
}

TEST(Relics, AKeptRelicEarnsOneGoldIn126Steps) {
    LoadSampleTables();
    Shrine s;
    // Sets up a kept relic by hand, without errand or deposit, so the carry starts at zero and the
    // steps can be counted exactly.
    s.w.r.Remove<Transform>(s.relic);
    s.w.r.Emplace<RelicShrine>(s.monastery).relics.push_back(s.relic);
    const Fixed32 gold = Slot(s.w, 1, 3), gathered = Slot(s.w, 1, 169), stat = Slot(s.w, 1, 100);
    RelicsStep(s.w);
    // One step adds 34359738 raw, which is 0.008 gold rounded down. After 125 steps the carry is
    // 4294967250, 46 short of a whole unit of 4294967296, so no gold is paid; step 126 pays 1 and
    // leaves 34359692.
    EXPECT_EQ(s.w.r.Get<RelicShrine>(s.monastery).goldCarry.raw, 34359738);
    RelicsStep(s.w, 124);
    EXPECT_EQ(Slot(s.w, 1, 3), gold);
    RelicsStep(s.w);
    EXPECT_EQ(Slot(s.w, 1, 3), gold + Fixed32::FromInt(1));
    EXPECT_EQ(Slot(s.w, 1, 169), gathered + Fixed32::FromInt(1));
    EXPECT_EQ(Slot(s.w, 1, 100), stat + Fixed32::FromInt(1));
    EXPECT_EQ(s.w.r.Get<RelicShrine>(s.monastery).goldCarry.raw, 126 * int64_t{34359738} - (int64_t{1} << 32));
}

TEST(Relics, AFallenCarrierLeavesItsRelicWhereItFellEvenInsideATransport) {
    LoadSampleTables();
    Shrine s;
    s.Fetch();
    RelicsStep(s.w);
    ASSERT_TRUE(s.w.r.Has<RelicBearer>(s.monk));
    // Moved away from the pickup point, so the relic's new place can only come from where the
    // carrier fell.
    s.w.r.Get<Transform>(s.monk).position = At(25, 25);
    ECS::Mortality::Kill(s.w.r, s.w.grid, s.monk);
    RelicsStep(s.w);
    ASSERT_TRUE(s.w.r.Has<Transform>(s.relic));
    EXPECT_EQ(s.w.Position(s.relic), At(25, 25));
    EXPECT_EQ(s.w.r.Get<ECS::Components::Owner>(s.relic).player, 0);
    EXPECT_FALSE(s.w.r.Has<RelicBearer>(s.monk));
    const Entity other = s.w.Spawn(kMonk, 1, 24, 25);
    EXPECT_TRUE(R::CanFetch(s.w.r, other, s.relic));

    // A carrier inside a transport that sinks: the relic lies where the transport was.
    Shrine t;
    t.Fetch();
    RelicsStep(t.w);
    const Entity ship = t.w.Spawn(kRelicsTransport, 1, 8, 8);
    t.w.PutInside(t.monk, ship);
    ECS::Mortality::Kill(t.w.r, t.w.grid, ship);
    RelicsStep(t.w);
    ASSERT_TRUE(t.w.r.Has<Transform>(t.relic));
    EXPECT_EQ(t.w.Position(t.relic), At(8, 8));
}

TEST(Relics, AFallenBuildingLaysItsRelicsAlongItsFarEdgeInsideTheMap) {
    LoadSampleTables();
    struct Case { int64_t x, y; };
    for (const Case c : {Case{20, 20}, Case{46, 46}, Case{1, 1}}) {
        World w;
        const Entity b = w.Building(kRelicsMonastery, 1, c.x, c.y);
        std::vector<Entity> relics;
        w.r.Emplace<RelicShrine>(b);
        for (int k = 0; k < 3; ++k) relics.push_back(w.Spawn(kRelic, 0, 5, 5));
        for (Entity r : relics) {
            w.r.Remove<Transform>(r);
            w.r.Get<ECS::Components::Owner>(r).player = 1;
        }
        w.r.Get<RelicShrine>(b).relics = relics;
        // Matches the three relics, so the fall must take off one for each to reach zero.
        ECS::Players::SetResource(*ECS::Players::Find(w.r, 1), 7, Fixed32::FromInt(3));
        ECS::Buildings::Destroy(w.r, w.grid, b, false);
        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(ECS::Data::Of(w.r), At(c.x, c.y), kRelicsMonastery);
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(w.r.Has<Transform>(relics[k]));
            const Vector2D at = w.Position(relics[k]);
            // The row lies half a tile beyond the far edge and runs back one tile per relic. For
            // the building at (20, 20) the box ends at 21.5, giving x 22, 21 and 20 at y 22. At
            // (46, 46) it ends at 47.5, giving 48, 47 and 46 before the cap, so two relics share x
            // = 47.
            const Fixed32 wantX = box.maxX + Fixed32::FromRaw(0x80000000) - Fixed32::FromInt(k);
            const Fixed32 wantY = box.maxY + Fixed32::FromRaw(0x80000000);
            const Fixed32 top = Fixed32::FromInt(47);
            EXPECT_EQ(at.x, std::min(wantX, top)) << c.x << " relic " << k;
            EXPECT_EQ(at.y, std::min(wantY, top)) << c.y;
            EXPECT_EQ(w.r.Get<ECS::Components::Owner>(relics[k]).player, 0);
        }
        EXPECT_EQ(Slot(w, 1, 7), Fixed32{});
    }
}

} // namespace
