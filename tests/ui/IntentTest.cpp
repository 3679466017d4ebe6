// The right click: its intent under the mouse (cursor and hint), the orders of a right press on the
// world and on the minimap, armed orders, and the one-button mouse's left click.
#include "tests/ui/InputFixture.h"

#include "sim/buildings/Buildings.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"
#include "ui/InputParts.h"
#include "ui/InterfaceLayout.h"
#include "ui/Minimap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace InputTest;

constexpr int32_t kGoldMine = 831;
constexpr int32_t kSheep = 826;
constexpr int32_t kFarm = 50;
// Has to be the dead unit that the rules give kFarm; the test of the farm's remains asserts this
// before it relies on it.
constexpr int32_t kDeadFarm = 846;

// Fixture that adds map objects, carcasses and loaded villagers to the shared input fixture, and
// reads back what the manager decides. Expected points come from the manager's own conversions, so
// the texts of commands can be compared exactly.
class Intent : public Input {
public:
    using Input::Place;
    // Asks the manager's TileOf rather than the Transform, so the tests aim at the very point that
    // the code under test takes for the entity.
    float X(ECS::Entity e) {
        float x = 0, y = 0;
        Core::InputManager::Parts::TileOf(Reg(), e, x, y);
        return x;
    }
    float Y(ECS::Entity e) {
        float x = 0, y = 0;
        Core::InputManager::Parts::TileOf(Reg(), e, x, y);
        return y;
    }
    // Depends on the camera of the moment: after LookAt the pixel has to be taken anew, as the
    // tower test does.
    SDL_Point At(ECS::Entity e) { return Screen(X(e), Y(e)); }
    // A map object as the map makes them: position, art, a resource, no health.
    ECS::Entity Object(int32_t unit, float x, float y, Core::ResourceType kind) {
        ECS::Registry& r = Reg();
        const ECS::Entity e = r.Create();
        const C::Vector2D at{Fx(x), Fx(y)};
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        r.Emplace<C::Identity>(e, unit);
        // Owner 0 is neither player 1 nor player 2, so the object is nobody's to command.
        r.Emplace<C::Owner>(e, uint8_t(0));
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = 0, .priority = 0, .holdsGround = 0, .group = 0});
        r.Emplace<C::Resource>(e, C::Resource{.kind = uint8_t(kind), .amount = 500});
        return e;
    }
    ECS::Entity Carcass(int32_t of, float x, float y) {
        // The object gets -1 for its unit, so the corpse's sourceUnit alone tells which animal it
        // was. The hints for a deer and a sheep differ by it.
        const ECS::Entity e = Object(-1, x, y, Core::ResourceType::Food);
        C::Corpse corpse;
        corpse.sourceUnit = of;
        Reg().Emplace<C::Corpse>(e, corpse);
        return e;
    }
    ECS::Entity Carrier(float x, float y, int32_t wood) {
        const ECS::Entity v = Spawn(kVillager, 1, x, y, true);
        // The load is kept per resource and kind names the one being carried; both are set to wood
        // so that they agree. The villager is spawned selected.
        C::Worker& w = Reg().Get<C::Worker>(v);
        w.kind = uint8_t(Core::ResourceType::Wood);
        w.carried[size_t(Core::ResourceType::Wood)] = wood;
        return v;
    }
    // The intent with the mouse at p.
    std::pair<int, int> IntentAt(SDL_Point p) {
        Motion(p.x, p.y);
        // Wipes the hint of an earlier call, so a value read back was written by this decision,
        // and -1 means that no hint is shown.
        Rendering::HudState().hint = -1;
        IM::UpdateIntent(*world, renderer);
        return {IM::Get().cursor, Rendering::HudState().hint};
    }
    std::string Point(float x, float y) { return Pt(Fx(x), Fx(y)); }
    // The ground point a press at p gives, as a command point.
    std::string GroundPoint(SDL_Point p) {
        // A click has whole pixels, so Screen(23, 21) need not lead back to exactly 23, 21. The
        // expected point is therefore taken from the pixel, by the conversion the manager uses.
        float gx = 0, gy = 0;
        Core::InputManager::Parts::GroundAt(*world, renderer, p.x, p.y, gx, gy);
        return Point(gx, gy);
    }
};

TEST_F(Intent, AFoundationIsBuiltByTheVillagersOnly) {
    const ECS::Entity v1 = Spawn(kVillager, 1, 18, 18, true), v2 = Spawn(kVillager, 1, 18, 19, true);
    const ECS::Entity soldier = Spawn(kSoldier, 1, 19, 18, true);
    // The last argument leaves the house unfinished, which makes it a site to build on rather than
    // a standing building.
    const ECS::Entity site = Place(kHouse, 1, 22, 22, false);
    RightClick(At(site));
    const C::Vector2D pos = Reg().Get<C::Transform>(site).position;
    // Positions are fixed-point numbers with 32 fraction bits, so the shift keeps the whole tile:
    // 22.5 would give 22.
    const std::string tile = std::to_string(pos.x.raw >> 32) + "," + std::to_string(pos.y.raw >> 32);
    // The soldier is selected too but gets no order at all, not even a walk to the site.
    EXPECT_EQ(Texts(Queued()), "Build " + Id(v1) + " u70 " + tile + " p1\nBuild " + Id(v2) + " u70 " + tile + " p1\n");
    EXPECT_EQ(Flashing(), std::vector<ECS::Entity>{site});
    (void)soldier;
}

TEST_F(Intent, AnOwnTownCenterTakesLoadsAndTheIdleRepairOrWalk) {
    struct Case {
        const char* what;
        bool damaged;
    };
    for (const Case c : {Case{"whole", false}, Case{"damaged", true}}) {
        SCOPED_TRACE(c.what);
        // Without this the second round would still hold the selected villagers of the first and
        // order them as well.
        Reg().Clear();
        const ECS::Entity carrier = Carrier(18, 18, 10);
        const ECS::Entity idle = Spawn(kVillager, 1, 18, 19, true);
        const ECS::Entity tc = Place(kTownCenter, 1, 23, 23);
        if (c.damaged) Reg().Get<C::Health>(tc).hitPoints = Reg().Get<C::Health>(tc).maximum / 2;
        RightClick(At(tc));
        // The loaded villager delivers in both rounds: a load to drop off comes before repairing,
        // even at a damaged centre.
        std::string want = "DropOff " + Id(carrier) + " " + Id(tc) + " p1\n";
        if (c.damaged) want += "Repair [" + Id(idle) + "] " + Id(tc) + " p1\n";
        else want += "Move " + Id(idle) + " " + Point(X(tc), Y(tc)) + " p1\n";
        // The comparison is exact, so the order of the commands counts too: the delivery is queued
        // before what the idle villager does.
        EXPECT_EQ(Texts(Queued()), want);
        EXPECT_EQ(Flashing(), std::vector<ECS::Entity>{tc});
    }
}

TEST_F(Intent, ATowerOutOfRangePostsWhyAndOtherwiseGetsAGatherPoint) {
    // The last two arguments make the tower finished and selected, so it is the only one that
    // could take the order.
    const ECS::Entity tower = Place(kTower, 1, 20, 20, true, true);
    const ECS::Entity enemy = Spawn(kSoldier, 2, 34, 20);
    // The enemy is 14 tiles from the tower, so the view is moved to it to bring the press into the
    // frame.
    IM::LookAt(renderer, 34, 20);
    RightClick(At(enemy));
    EXPECT_EQ(Texts(Queued()), "");
    EXPECT_EQ(Lines(), std::vector<std::string>{Core::Strings::Get(3068)});
    // Were the text missing from the table, the check above would compare two empty lines and say
    // nothing about the reason posted.
    ASSERT_FALSE(Core::Strings::Get(3068).empty());

    // In range it shoots; on open ground it takes a gather point.
    const ECS::Entity near = Spawn(kSoldier, 2, 24, 20);
    IM::LookAt(renderer, 22, 20);
    RightClick(At(near));
    // This soldier is four tiles away, against fourteen for the first, and is within the tower's
    // range.
    EXPECT_EQ(Texts(Queued()), "Attack " + Id(tower) + " " + Id(near) + " p1\n");
    const SDL_Point open = Screen(21, 23);
    RightClick(open);
    EXPECT_EQ(Texts(Queued()), "Rally " + Id(tower) + " " + GroundPoint(open) + " 4294967295 p1\n");
    // The count stays at the one line from the first click: neither the attack nor the gather
    // point posts anything.
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(Intent, OpenGroundMovesOneFormsSeveralAndShiftAppends) {
    const ECS::Entity a = Spawn(kSoldier, 1, 20, 20, true);
    const SDL_Point open = Screen(23, 21);
    RightClick(open);
    // Each expectation names just the commands given since the last call to Queued, so the move
    // does not show up again in the next text.
    EXPECT_EQ(Texts(Queued()), "Move " + Id(a) + " " + GroundPoint(open) + " p1\n");
    const ECS::Entity b = Spawn(kSoldier, 1, 20, 21, true);
    RightClick(open);
    // The selection is walked from its last entity to its first.
    EXPECT_EQ(Texts(Queued()), "FormationMove [" + Id(b) + " " + Id(a) + "] " + GroundPoint(open) + " f0 p1\n");
    // The formation chosen in the panel travels with the order, as f0 before and f2 now. Shift
    // changes the command itself, from FormationMove to Waypoint.
    Rendering::HudState().formation = 2;
    SDL_SetModState(KMOD_LSHIFT);
    RightClick(open);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(Texts(Queued()), "Waypoint [" + Id(b) + " " + Id(a) + "] " + GroundPoint(open) + " f2 p1\n");
    // There is one marker for each of the three clicks, not one for each unit ordered.
    EXPECT_EQ(Rendering::Markers().size(), 3u);
}

TEST_F(Intent, TheMinimapNeverTargetsAnEntity) {
    const ECS::Entity soldier = Spawn(kSoldier, 1, 20, 20, true);
    const ECS::Entity tc = Place(kTownCenter, 1, 24, 24, true, true);
    const SDL_FRect map = Rendering::UIRenderer::MinimapRect(Rendering::UIRenderer::PanelSpace(1024, 768).width, 768);
    // The projected point is cut to whole pixels and then turned back into a tile position, so tx
    // and ty are what a press at p really names, a little off 60, 60. The enemy and the tree are
    // put exactly there.
    const SDL_FPoint f = Rendering::UIRenderer::MinimapProject(map, 60, 60, world->grid.width, world->grid.height);
    const SDL_Point p{int(f.x), int(f.y)};
    float tx = 0, ty = 0;
    ASSERT_TRUE(Rendering::UIRenderer::MinimapUnproject(map, float(p.x), float(p.y), world->grid.width,
                                                        world->grid.height, tx, ty));
    // An enemy and a tree stand right at the point.
    Spawn(kSoldier, 2, tx, ty);
    Object(kTree, tx, ty, Core::ResourceType::Wood);
    const float camera = renderer.camera_x;
    RightClick(p);
    // The selected town centre takes a gather point and the soldier a plain move, both to the bare
    // position; neither command names the enemy or the tree.
    EXPECT_EQ(Texts(Queued()), "Rally " + Id(tc) + " " + Point(tx, ty) + " 4294967295 p1\nMove " + Id(soldier) + " " +
                                   Point(tx, ty) + " p1\n");
    // A left press here would move the view; the right press gives orders and leaves the camera
    // where it is.
    EXPECT_EQ(renderer.camera_x, camera);
}

TEST_F(Intent, ALeftClickOfTheOneButtonMouseIsARightClick) {
    const ECS::Entity soldier = Spawn(kSoldier, 1, 20, 20, true);
    const ECS::Entity enemy = Spawn(kSoldier, 2, 21, 21);
    Drawn();
    const SDL_Point p = OnArt(21, 21);
    EXPECT_EQ(IntentAt(p), (std::pair<int, int>{1, 3901}));
    RightClick(p);
    // Kept as the yardstick: the left click below has to queue the very same text.
    const std::string right = Texts(Queued());
    EXPECT_EQ(right, "Attack " + Id(soldier) + " " + Id(enemy) + " p1\n");

    // With this setting at 0 the left button gives orders, so the click neither selects the enemy
    // nor lets the soldier go.
    Core::Profile::Current().two_button_mouse = 0;
    LeftClick(p);
    EXPECT_EQ(Texts(Queued()), right);
    EXPECT_TRUE(Selected(soldier));
    EXPECT_FALSE(Selected(enemy));
    // With two buttons the left click selects the enemy instead.
    Core::Profile::Current().two_button_mouse = 1;
    LeftClick(p);
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(Selected(enemy));
}

TEST_F(Intent, HintsOfWhatLiesUnderTheMouse) {
    struct Case {
        const char* what;
        // Called anew for each case, after the registry was cleared, so the entity it returns
        // belongs to the current case.
        std::function<ECS::Entity(Intent&)> make;
        int selection;  // 0 nothing, 1 a villager, 2 a soldier
        int cursor, hint;
    };
    const auto mine = [](Intent& t) { return t.Object(kGoldMine, 22, 20, Core::ResourceType::Gold); };
    const auto tree = [](Intent& t) { return t.Object(kTree, 22, 20, Core::ResourceType::Wood); };
    const auto deer = [](Intent& t) { return t.Carcass(kDeer, 22, 20); };
    const auto sheep = [](Intent& t) { return t.Carcass(kSheep, 22, 20); };
    // Place is called on an Intent reference from outside that class, which the public using
    // declaration in the fixture allows.
    const auto foe = [](Intent& t) { return t.Place(kHouse, 2, 22, 20); };
    // The same object answers differently by who is selected. The gold mine gives a villager
    // cursor 2 with hint 3912, an empty selection hint 3825 with the plain cursor, and a soldier
    // no hint at all.
    const Case cases[] = {
        {"a gold mine, villager", mine, 1, 2, 3912},   {"a gold mine, nothing", mine, 0, 0, 3825},
        {"a gold mine, soldier", mine, 2, 0, -1},      {"a tree, villager", tree, 1, 2, 3908},
        {"a deer carcass, nothing", deer, 0, 0, 3826}, {"a deer carcass, villager", deer, 1, 2, 3910},
        {"a sheep carcass, nothing", sheep, 0, 0, 3829}, {"an enemy house, soldier", foe, 2, 1, 3902},
        {"an enemy house, nothing", foe, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Objects stand at 22, 20 in every case and selected units at 18, 18, so leftovers would
        // lie on top of each other under the mouse.
        Reg().Clear();
        IM::Get().pending = IM::PendingOrder::None;
        if (c.selection == 1) Spawn(kVillager, 1, 18, 18, true);
        if (c.selection == 2) Spawn(kSoldier, 1, 18, 18, true);
        const ECS::Entity e = c.make(*this);
        EXPECT_EQ(IntentAt(At(e)), (std::pair<int, int>{c.cursor, c.hint}));
    }
    // An armed order shows its own cursor whatever lies there; over the panel nothing shows.
    IM::Get().pending = IM::PendingOrder::Patrol;
    // The enemy house of the last case still stands here with nothing selected, which gave cursor
    // 0 and no hint a moment ago; the armed order alone makes the difference.
    EXPECT_EQ(IntentAt(Screen(22, 20)), (std::pair<int, int>{7, 3073}));
    // y = 760 is in the panel along the bottom of a frame 768 high. The order stays armed, but its
    // cursor is not shown there.
    EXPECT_EQ(IntentAt(SDL_Point{500, 760}), (std::pair<int, int>{0, -1}));
}

// The frame decides its intent again only when something it reads may have changed: the pointer, the
// world's step or input taken since; otherwise it shows the last decision again.
TEST_F(Intent, TheFrameDecidesAgainWhenThePointerTheStepOrTheInputChanged) {
    // Each change is made alone, to show that it is enough by itself to make the frame decide
    // again.
    enum Change { kPointer, kStep, kInput, kArmed };
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"the pointer moved", kPointer}, {"a step ran", kStep}, {"input was taken", kInput}, {"an order was armed", kArmed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reg().Clear();
        IM::Get().pending = IM::PendingOrder::None;
        const ECS::Entity v = Spawn(kVillager, 1, 18, 18, true);
        const SDL_Point p = At(Object(kTree, 22, 20, Core::ResourceType::Wood));
        Motion(p.x, p.y);
        Rendering::HudState().hint = -1;
        // The first call has to decide: a selected villager over a tree gives cursor 2 and hint
        // 3908.
        IM::FrameIntent(*world, renderer);
        EXPECT_EQ(IM::Get().cursor, 2);
        EXPECT_EQ(Rendering::HudState().hint, 3908);
        // Nothing the frame watches changed: the last decision is shown again, hint included.
        Reg().Get<C::Selectable>(v).selected = 0;
        Rendering::HudState().hint = -1;
        // The villager was let go by writing its component, which the frame does not watch. A new
        // decision would no longer give cursor 2, so getting it here proves that the old one was
        // shown again.
        IM::FrameIntent(*world, renderer);
        EXPECT_EQ(IM::Get().cursor, 2);
        EXPECT_EQ(Rendering::HudState().hint, 3908);
        switch (c.change) {
        // Written to the record without an event, so no input is counted and only the comparison
        // of the pointer can notice it.
        case kPointer: IM::Get().mouse_x = p.x + 40; break;
        case kStep: world->Update(ECS::kStepMs); break;
        // The motion goes to the point where the mouse already is: the pointer stays equal and the
        // event itself is what counts.
        case kInput: Motion(p.x, p.y); break;
        case kArmed: IM::Get().pending = IM::PendingOrder::Patrol; break;
        }
        IM::FrameIntent(*world, renderer);
        const int shown = IM::Get().cursor;
        // This one decides unconditionally and so supplies the true answer to compare the frame's
        // with.
        IM::UpdateIntent(*world, renderer);
        EXPECT_EQ(shown, IM::Get().cursor) << "the frame shows what is decided now";
        // Guards the check above: if a fresh decision were still 2, a frame that only repeated
        // itself would pass as well.
        EXPECT_NE(shown, 2);
    }
}

TEST_F(Intent, TheRemainsOfAnOwnFarmAreSownAgain) {
    const ECS::Entity v = Spawn(kVillager, 1, 18, 18, true);
    // What an exhausted farm leaves: an own object of its dead unit, no building.
    ECS::Registry& r = Reg();
    const ECS::Entity remains = r.Create();
    const C::Vector2D at{Fx(22), Fx(21)};
    r.Emplace<C::Transform>(remains, C::Transform{at, at});
    r.Emplace<C::Identity>(remains, kDeadFarm);
    r.Emplace<C::Owner>(remains, uint8_t(1));
    const Core::Rules::UnitRules* farm = data->Unit(kFarm);
    // The dead unit is the link from the remains back to the farm. Without it the villager would
    // have nothing to sow here, so the test stops if the rules differ.
    ASSERT_TRUE(farm && farm->dead_unit == kDeadFarm);
    ASSERT_TRUE(ECS::Buildings::LaysCrop(*data, *farm)) << "a farm for villagers";
    EXPECT_EQ(IntentAt(Screen(22.3f, 21.2f)), (std::pair<int, int>{2, 3930}));
    // Near the footprint's corner, farther from the remains than any unit is looked for.
    EXPECT_EQ(IntentAt(Screen(20.6f, 19.6f)), (std::pair<int, int>{2, 3930}));
    RightClick(Screen(22.3f, 21.2f));
    // The command names the farm, unit 50, and not the dead unit 846, on the tile where the
    // remains lie.
    EXPECT_EQ(Texts(Queued()), "Build " + Id(v) + " u50 22,21 p1\n");
    // Another player's remains are no farm of ours: the villager walks there.
    r.Get<C::Owner>(remains).player = 2;
    RightClick(Screen(22.3f, 21.2f));
    const std::vector<Core::Command> q = Queued();
    // The index below needs exactly one command; an empty queue would otherwise be read out of
    // bounds.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Core::MoveCommand>(q[0]));
}

TEST_F(Intent, ArmedOrdersAreGivenByTheNextClickAndDisarmed) {
    const ECS::Entity soldier = Spawn(kSoldier, 1, 20, 20, true);
    const ECS::Entity villager = Spawn(kVillager, 1, 20, 21, true);
    const ECS::Entity monk = Spawn(kMonk, 1, 21, 20, true);  // no weapon: no patrol
    // The monk is there to be left out of the patrol, which holds only while the rules give it no
    // Combat component. The villager has one and patrols along with the soldier.
    ASSERT_FALSE(Reg().Has<C::Combat>(monk));
    const SDL_Point open = Screen(23, 21);
    IM::Get().pending = IM::PendingOrder::Patrol;
    LeftClick(open);
    EXPECT_EQ(Texts(Queued()), "Patrol [" + Id(soldier) + " " + Id(villager) + "] " + GroundPoint(open) + " p1\n");
    EXPECT_EQ(IM::Get().pending, IM::PendingOrder::None);

    IM::Get().pending = IM::PendingOrder::Flare;
    // The right button gives an armed order too. Three units are selected, yet there is a single
    // flare that names none of them, and nobody is sent walking.
    RightClick(open);
    EXPECT_EQ(Texts(Queued()), "Flare " + GroundPoint(open) + " p1\n");

    // Repair on open ground finds nothing: disarmed, nothing queued.
    IM::Get().pending = IM::PendingOrder::Repair;
    LeftClick(open);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(IM::Get().pending, IM::PendingOrder::None);
    const ECS::Entity house = Place(kHouse, 1, 24, 18);
    // One hit point leaves the house damaged, so there is something to repair.
    Reg().Get<C::Health>(house).hitPoints = 1;
    IM::Get().pending = IM::PendingOrder::Repair;
    LeftClick(At(house));
    // Of the three selected only the villager is sent; the soldier and the monk get nothing
    // instead.
    EXPECT_EQ(Texts(Queued()), "Repair [" + Id(villager) + "] " + Id(house) + " p1\n");
}

TEST_F(Intent, OrdersNeverNameAStaleOrForeignEntity) {
    const ECS::Entity mine = Spawn(kSoldier, 1, 20, 20, true);
    const ECS::Entity theirs = Spawn(kSoldier, 2, 20, 21, true);  // selected, but not the player's
    const ECS::Entity target = Spawn(kSoldier, 2, 22, 20);
    // Destroyed right before the click with no step between, so a target remembered from earlier
    // would still be named. The press finds open ground and becomes a move.
    Reg().Destroy(target);
    const SDL_Point p = Screen(22, 20);
    RightClick(p);
    const std::vector<Core::Command> q = Queued();
    EXPECT_EQ(Texts(q), "Move " + Id(mine) + " " + GroundPoint(p) + " p1\n");
    (void)theirs;
    // Nothing of the player's selected: nothing at all.
    Select(mine, false);
    // The foreign soldier is still selected here, so the selection is not empty, but it holds
    // nobody the player may order.
    RightClick(p);
    EXPECT_TRUE(Queued().empty());
}

} // namespace
