// The input manager's events: click against box, the selection limit and its order, priorities of
// buildings and units, Shift boxes, double clicks, placement clicks, the keys and the camera, the
// minimap, and events that name nothing.
#include "tests/ui/InputFixture.h"

#include "render/Ground.h"
#include "render/Placement.h"
#include "ui/InputParts.h"
#include "sim/units/Workers.h"
#include "ui/CommandPanel.h"
#include "ui/InterfaceLayout.h"
#include "ui/Minimap.h"
#include "ui/UnitPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace InputTest;

// This unit and kFarmer have ids other than kVillager's, yet both must count as villagers: the
// double click test first checks that each carries a Worker component.
constexpr int32_t kLumberjack = 811;
constexpr int32_t kFarmer = 803;
constexpr int32_t kWall = 72;

using InputEvents = Input;

TEST_F(InputEvents, ABoxOfFourPixelsIsAClickAndFiveABox) {
    // A click selects whatever is under it, an enemy too; a box only own entities.
    struct Case {
        // How far the press lies left of and above the release, in window pixels.
        int dx, dy;
        bool click;
    };
    // The limit holds for each axis by itself, not for the diagonal: 4 by 4 is still a click
    // though its diagonal is about 5.7 pixels, while 5 by 0 is already a box.
    const Case cases[] = {{4, 4, true}, {4, 0, true}, {0, 4, true}, {5, 0, false}, {0, 5, false}, {5, 5, false}};
    // Player 2 owns the house, which is what tells the two outcomes apart: a click selects it and
    // a box passes it over.
    const ECS::Entity enemy = Place(kHouse, 2, 20, 20);
    float hx = 0, hy = 0;
    ASSERT_TRUE(Core::InputManager::Parts::TileOf(Reg(), enemy, hx, hy));
    for (const Case& c : cases) {
        // A click of an earlier round may have left the house selected, so it is let go first and
        // the result belongs to this drag alone.
        Select(enemy, false);
        const SDL_Point foot = Screen(hx, hy);
        Drag(SDL_Point{foot.x - c.dx, foot.y - c.dy}, foot);
        EXPECT_EQ(Selected(enemy), c.click) << c.dx << " x " << c.dy;
        // The release clears the box in either outcome; a box left active would go on with the
        // next motion.
        EXPECT_EQ(IM::Get().box_active, 0);
    }
    EXPECT_TRUE(Queued().empty());
}

TEST_F(InputEvents, ABoxTakesTheFirstFortyInRegistryOrderOrAllWithoutTheLimit) {
    std::vector<ECS::Entity> soldiers;
    // The soldiers stand a tenth of a tile apart, from x = 20 to x = 24.9, so the box drawn below
    // from 20 to 25 with ten pixels to spare holds all fifty.
    for (int i = 0; i < 50; ++i) soldiers.push_back(Spawn(kSoldier, 1, 20 + 0.1f * float(i), 20));
    const SDL_Point a = Screen(20, 20), b = Screen(25, 20);
    struct Case {
        uint8_t unlimited;
        size_t want;
    };
    // The third case turns the limit on again after fifty were selected. It shows that the setting
    // is read at each box and that a new box replaces the old selection instead of adding to it.
    for (const Case c : {Case{0, 40}, Case{1, 50}, Case{0, 40}}) {
        Core::Profile::Current().no_selection_limit = c.unlimited;
        Drag(SDL_Point{a.x - 10, a.y - 10}, SDL_Point{b.x + 10, b.y + 10});
        const std::vector<ECS::Entity> got = SelectedList();
        ASSERT_EQ(got.size(), c.want) << "limit off: " << int(c.unlimited);
        // The same events pick the same units: the first made, in the registry's order.
        EXPECT_EQ(got, std::vector<ECS::Entity>(soldiers.begin(), soldiers.begin() + long(c.want)));
    }
}

TEST_F(InputEvents, ABoxPrefersUnitsToBuildingsAndShiftDropsTheBuildings) {
    // The houses are made before the soldiers, so they come first in the registry. When the first
    // box still yields only soldiers, that is the preference for units and not the order of
    // creation.
    const ECS::Entity h1 = Place(kHouse, 1, 22, 18), h2 = Place(kHouse, 1, 25, 18);
    const ECS::Entity s1 = Spawn(kSoldier, 1, 20, 20), s2 = Spawn(kSoldier, 1, 21, 21);
    // On screen x - y counts 48 pixels a step: 17 - 23 = -6 puts this soldier 288 pixels left of
    // the ones at 20,20 and 21,21, whose boxes reach at most 20 pixels that way.
    const ECS::Entity far = Spawn(kSoldier, 1, 17, 23);  // outside every box below
    const SDL_Point houses_a = Screen(22, 18), houses_b = Screen(25, 18);
    const SDL_Point units_a = Screen(20, 20), units_b = Screen(21, 21);
    // The corners are the least and the greatest of the four points, since on the slanted grid the
    // soldiers lie left of the houses although their tile x differs only a little.
    const SDL_Point all_a{std::min(houses_a.x, units_a.x) - 20, std::min(houses_a.y, units_a.y) - 20};
    const SDL_Point all_b{std::max(houses_b.x, units_b.x) + 20, std::max(houses_b.y, units_b.y) + 20};

    Drag(all_a, all_b);
    EXPECT_EQ(SelectedList(), (std::vector<ECS::Entity>{s1, s2})) << "soldiers and houses: the soldiers";

    Drag(SDL_Point{houses_a.x - 10, houses_a.y - 10}, SDL_Point{houses_b.x + 10, houses_b.y + 10});
    EXPECT_EQ(SelectedList(), (std::vector<ECS::Entity>{h1, h2})) << "only houses: the houses";

    // Shift adds the soldiers and lets the houses go; a unit selected before stays.
    Select(far);
    // SDL's mouse events carry no modifier keys, so Shift is set in SDL's own keyboard state. That
    // state is global and has to be cleared after the drag, or later clicks would count as Shift
    // clicks.
    SDL_SetModState(KMOD_LSHIFT);
    Drag(SDL_Point{units_a.x - 10, units_a.y - 10}, SDL_Point{units_b.x + 10, units_b.y + 10});
    SDL_SetModState(KMOD_NONE);
    // Before this drag both houses and the far soldier were selected. Shift keeps the soldier
    // because it is a unit, and drops the houses because the box brought units in.
    EXPECT_FALSE(Selected(h1));
    EXPECT_FALSE(Selected(h2));
    EXPECT_TRUE(Selected(s1) && Selected(s2) && Selected(far));
}

TEST_F(InputEvents, ADoubleClickOnAVillagerSelectsEveryOwnVisibleVillagerWhateverItsJob) {
    const ECS::Entity clicked = Spawn(kVillager, 1, 20, 20);
    const ECS::Entity lumber = Spawn(kLumberjack, 1, 21, 20);
    const ECS::Entity farmer = Spawn(kFarmer, 1, 19, 21);
    const ECS::Entity away = Spawn(kVillager, 1, 60, 60);    // outside the frame
    const ECS::Entity foreign = Spawn(kVillager, 2, 20, 21);  // not own
    const ECS::Entity soldier = Spawn(kSoldier, 1, 21, 21, true);  // another kind: let go
    // The rest of the test is about villagers with a job, so it stops here if the rules give one
    // of these units no Worker component.
    ASSERT_TRUE(Reg().Has<C::Worker>(lumber) && Reg().Has<C::Worker>(farmer));
    Drawn();
    // The second argument makes this a double click; the clicks further down use the default, a
    // single one.
    LeftClick(OnArt(20, 20), 2);
    EXPECT_TRUE(Selected(clicked) && Selected(lumber) && Selected(farmer));
    EXPECT_FALSE(Selected(away));
    EXPECT_FALSE(Selected(foreign));
    EXPECT_FALSE(Selected(soldier));

    // A single click takes the one; Ctrl adds and removes own units one at a time.
    LeftClick(OnArt(20, 20));
    EXPECT_EQ(SelectedList(), std::vector<ECS::Entity>{clicked});
    SDL_SetModState(KMOD_LCTRL);
    // The soldier was let go by the double click, so Ctrl adds it here. The same key on the
    // villager, already selected, removes it next and leaves the soldier alone.
    LeftClick(OnArt(21, 21));
    EXPECT_EQ(SelectedList(), (std::vector<ECS::Entity>{clicked, soldier}));
    LeftClick(OnArt(20, 20));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(SelectedList(), std::vector<ECS::Entity>{soldier});
}

TEST_F(InputEvents, ClicksThatNameNothingOrLieOutsideTheFrame) {
    // The soldier is selected from the start, so a right press has somebody to order and a left
    // click has a selection to lose; an empty selection would prove neither.
    const ECS::Entity s = Spawn(kSoldier, 1, 20, 20, true);
    // Far off the frame, in the bars of a letterboxed window, and at the extreme of the range: the
    // selection stays and nothing is ordered.
    for (const SDL_Point p : {SDL_Point{-5000, -5000}, SDL_Point{5000, 90000}, SDL_Point{-1, 10},
                              SDL_Point{1024, 300}, SDL_Point{2147483000, -2147483000}}) {
        // In a frame 1024 wide, x = -1 and x = 1024 are the nearest misses on either side. The
        // last point lies 647 short of the largest 32-bit integer, where a careless sum or
        // difference would overflow.
        Press(SDL_BUTTON_RIGHT, p);
        LeftClick(p);
        Motion(p.x, p.y);
        // The hover decision runs with the mouse at the same point, so it has to cope with such
        // coordinates as well as the clicks do.
        IM::UpdateIntent(*world, renderer);
        EXPECT_TRUE(Selected(s)) << p.x << ", " << p.y;
        EXPECT_EQ(IM::Get().box_active, 0);
    }
    EXPECT_TRUE(Queued().empty());
    // A box over open ground lets the selection go; so does a click on it.
    Select(s);
    // The two corners are 48 by 24 pixels apart, far above the four pixels of a click, so this is
    // a true box.
    Drag(Screen(24, 16), Screen(25, 16));
    EXPECT_TRUE(SelectedList().empty());
}

TEST_F(InputEvents, PlacingAHouseOrdersTheSelectedVillagersAndEnds) {
    const ECS::Entity v1 = Spawn(kVillager, 1, 18, 18, true), v2 = Spawn(kVillager, 1, 18, 19, true);
    Spawn(kVillager, 2, 18, 20, true);  // another player's, though selected: no order for it
    Spawn(kSoldier, 1, 17, 18, true);
    IM::Record& r = IM::Get();
    // Placement is armed by writing the record: placing turns the next left click into a site, and
    // place_unit says what is built there.
    r.placing = 1;
    r.place_unit = kHouse;
    LeftClick(Screen(22.2f, 22.4f));
    int32_t tx = 0, ty = 0;
    // The expected tile comes from the placement code itself, so the test checks who is ordered
    // and where, without repeating the rule that turns 22.2, 22.4 into an origin tile.
    ASSERT_TRUE(Rendering::Placement::OriginTile(*data, kHouse, 22.2f, 22.4f, tx, ty));
    const std::string at = std::to_string(tx) + "," + std::to_string(ty);
    // Each villager gets a Build of its own for the same tile. The selected soldier is left out
    // along with the foreign villager.
    EXPECT_EQ(Texts(Queued()), "Build " + Id(v1) + " u70 " + at + " p1\nBuild " + Id(v2) + " u70 " + at + " p1\n");
    EXPECT_EQ(r.placing, 0);

    // A site on a standing building is refused: placement goes on and nothing is queued.
    Place(kHouse, 1, 26, 26);
    r.placing = 1;
    LeftClick(Screen(26, 26));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(r.placing, 1);
}

TEST_F(InputEvents, AWallLineRunsFromThePressToTheRelease) {
    const ECS::Entity v = Spawn(kVillager, 1, 18, 18, true);
    IM::Record& r = IM::Get();
    r.placing = 1;
    r.place_unit = kWall;
    // Both ends go to the nearest tile: 21.2, 20.9 becomes 21,21 and 24.8, 21.3 becomes 25,21.
    // Cutting the fractions off would give 21,20 and 24,21 instead.
    Press(SDL_BUTTON_LEFT, Screen(21.2f, 20.9f));
    EXPECT_EQ(r.wall_started, 1);
    EXPECT_TRUE(Queued().empty()) << "the line is given on release";
    Motion(Screen(25, 21).x, Screen(25, 21).y);
    Release(SDL_BUTTON_LEFT, Screen(24.8f, 21.3f));
    EXPECT_EQ(Texts(Queued()), "Wall [" + Id(v) + "] u72 21,21-25,21 p1\n");
    EXPECT_EQ(r.placing, 0);
    EXPECT_EQ(r.wall_started, 0);
    // Without a villager selected the line ends all the same, and nothing is ordered.
    Select(v, false);
    r.placing = 1;
    // Press and release fall on the same spot, a line of a single tile.
    LeftClick(Screen(21, 21));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(r.placing, 0);
}

TEST_F(InputEvents, SelectionCardsNarrowTheSelection) {
    const ECS::Entity a = Spawn(kSoldier, 1, 20, 20, true), b = Spawn(kVillager, 1, 21, 20, true);
    const ECS::Entity c = Spawn(kSoldier, 1, 22, 20, true);
    // The cards must be laid out with the panel's width for this frame, or the points would miss
    // the cards on the panel. They serve as window points because the panel's scale is 1 at 1024
    // by 768.
    const int32_t width = Rendering::UIRenderer::PanelSpace(1024, 768).width;
    std::array<Rendering::UIRenderer::SelectionCard, Rendering::UIRenderer::kMaxSelectionCards> cards{};
    // Builds the cards from the selection as it stands, so it has to run after the units are
    // selected. Five pixels in from the corner keeps the point inside the card; with no card the
    // test fails and the point lies outside the frame.
    const auto card_of = [&](ECS::Entity e) {
        const int32_t n = Rendering::UIRenderer::BuildSelectionCards(*world, width, cards.data(), int32_t(cards.size()));
        for (int32_t i = 0; i < n; ++i)
            if (cards[size_t(i)].entity == ECS::RawOf(e)) return SDL_Point{cards[size_t(i)].x + 5, cards[size_t(i)].y + 5};
        ADD_FAILURE() << "no card for " << Id(e);
        return SDL_Point{-1, -1};
    };
    struct Case {
        const char* what;
        uint16_t mods;
        ECS::Entity card;
        std::vector<ECS::Entity> after;
    };
    // The soldiers a and c share a kind and b is the villager. Ctrl on c therefore drops b, and
    // Shift on b reaches the same pair by removing just that card.
    const Case cases[] = {
        {"Ctrl keeps the card's kind", KMOD_LCTRL, c, {a, c}},
        {"Shift lets the card go", KMOD_LSHIFT, b, {a, c}},
        {"a plain click takes the card alone", KMOD_NONE, b, {b}},
    };
    for (const Case& k : cases) {
        // The case before narrowed the selection, so all three are selected again before their
        // cards are looked up.
        for (ECS::Entity e : {a, b, c}) Select(e);
        const SDL_Point p = card_of(k.card);
        SDL_SetModState(SDL_Keymod(k.mods));
        LeftClick(p);
        SDL_SetModState(KMOD_NONE);
        EXPECT_EQ(SelectedList(), k.after) << k.what;
    }
    EXPECT_TRUE(Queued().empty());
}

TEST_F(InputEvents, EscapeEndsPlacementOrReturnsThePanelToItsFirstPage) {
    Spawn(kVillager, 1, 20, 20, true);
    IM::Record& r = IM::Get();
    Rendering::HudState().command_page = 2;
    r.placing = 1;
    r.pending = IM::PendingOrder::Patrol;
    // One Escape clears both the placement and the armed order, and leaves the page alone because
    // there was something to cancel.
    Send(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_EQ(r.placing, 0);
    EXPECT_EQ(r.pending, IM::PendingOrder::None);
    EXPECT_EQ(Rendering::HudState().command_page, 2);
    // With nothing left to cancel, the same key now takes the panel from page 2 to page 0.
    Send(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_EQ(Rendering::HudState().command_page, 0);
}

TEST_F(InputEvents, TheZoomKeyZoomsOncePerRepeatAndArrowsScrollEveryFrame) {
    const float before = renderer.target_zoom;
    Send(Key(SDL_KEYDOWN, SDLK_EQUALS));
    EXPECT_FLOAT_EQ(renderer.target_zoom, before * 1.1f);
    // The last argument marks a repeat. It zooms again because the held key is the one whose first
    // press zoomed.
    Send(Key(SDL_KEYDOWN, SDLK_EQUALS, KMOD_NONE, 1));
    EXPECT_FLOAT_EQ(renderer.target_zoom, before * 1.1f * 1.1f);
    // A repeat of another key does not zoom, and the current zoom only eases towards the target.
    Send(Key(SDL_KEYDOWN, SDLK_MINUS, KMOD_NONE, 1));
    EXPECT_FLOAT_EQ(renderer.target_zoom, before * 1.1f * 1.1f);
    EXPECT_FLOAT_EQ(renderer.zoom, before);
    // A first press of minus does count, and divides by 1.1 what the two presses before had
    // multiplied.
    Send(Key(SDL_KEYDOWN, SDLK_MINUS));
    EXPECT_FLOAT_EQ(renderer.target_zoom, before * 1.1f * 1.1f / 1.1f);
    // With Ctrl held the key is not taken for zooming, and no zoom key stays on record for repeats
    // to match.
    Send(Key(SDL_KEYDOWN, SDLK_EQUALS, KMOD_LCTRL));
    EXPECT_EQ(IM::Get().zoom_key, 0);

    renderer.target_zoom = renderer.zoom = 1;
    const float x0 = renderer.target_x;
    Send(Key(SDL_KEYDOWN, SDLK_RIGHT));
    // A single key press scrolls in all three frames without repeats: 800 pixels a second for 0.1
    // s is 80 a frame, 240 in all.
    for (int frame = 1; frame <= 3; ++frame) {
        IM::Update(renderer, 0.1f, 1024, 768);
        EXPECT_NEAR(renderer.target_x, x0 + 80.0f * float(frame), 1e-3f) << "frame " << frame;
    }
    Send(Key(SDL_KEYUP, SDLK_RIGHT));
    IM::Update(renderer, 0.1f, 1024, 768);
    EXPECT_NEAR(renderer.target_x, x0 + 240.0f, 1e-3f);
}

TEST_F(InputEvents, EdgeScrollingMovesBySpeedAndZoom) {
    struct Case {
        int32_t speed;
        float zoom;
        SDL_Point mouse;
        float dx, dy;  // pixels in one second
    };
    // At zoom 1 the speed quadruples every five settings: 200, 800, 3200 pixels a second. It is
    // divided by the zoom, so 0.5 gives 1600. Fifteen pixels from the edge still scroll, as y = 15
    // and x = 1009 show, and in a corner both axes run at full speed.
    const Case cases[] = {
        {5, 1.0f, {5, 300}, -800, 0},      {5, 1.0f, {1010, 300}, 800, 0}, {5, 1.0f, {500, 15}, 0, -800},
        {0, 1.0f, {500, 760}, 0, 200},     {10, 1.0f, {5, 5}, -3200, -3200}, {5, 0.5f, {1009, 300}, 1600, 0},
        {5, 1.0f, {500, 300}, 0, 0},
    };
    for (const Case& c : cases) {
        Core::Profile::Current().scroll_speed = c.speed;
        // Zoom and target are set alike, so no easing changes the zoom, and with it the speed,
        // during the ten updates.
        renderer.zoom = renderer.target_zoom = c.zoom;
        renderer.target_x = renderer.camera_x = 0;
        renderer.target_y = renderer.camera_y = 0;
        Motion(c.mouse.x, c.mouse.y);
        // Ten frames of 0.1 s make the second that dx and dy are given for; the mouse rests where
        // the motion left it.
        for (int i = 0; i < 10; ++i) IM::Update(renderer, 0.1f, 1024, 768);
        EXPECT_NEAR(renderer.target_x, c.dx, 0.05f) << "speed " << c.speed << " zoom " << c.zoom;
        EXPECT_NEAR(renderer.target_y, c.dy, 0.05f) << "speed " << c.speed << " zoom " << c.zoom;
        // Eased towards the target, never past it.
        EXPECT_LE(std::fabs(renderer.camera_x), std::fabs(c.dx) + 0.05f);
        EXPECT_LE(std::fabs(renderer.camera_y), std::fabs(c.dy) + 0.05f);
    }
}

TEST_F(InputEvents, LeavingAFullscreenWindowKeepsEdgeScrolling) {
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    Motion(3, 300);
    Send(leave);
    EXPECT_EQ(IM::Get().mouse_inside, 0) << "a window of its own size lets the mouse go";
    // The leave event took the mouse out, so it is brought back in before the full-screen check;
    // otherwise that check would start from 0.
    Motion(3, 300);
    if (SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 || !win.FullScreen())
        GTEST_SKIP() << "the video driver has no full-screen windows: " << SDL_GetError();
    Send(leave);
    EXPECT_EQ(IM::Get().mouse_inside, 1);
    const float x0 = renderer.target_x;
    // At x = 3 the mouse is within the left scrolling border, so the target still moves left after
    // the leave event.
    IM::Update(renderer, 0.5f, 1024, 768);
    EXPECT_LT(renderer.target_x, x0);
    SDL_SetWindowFullscreen(win.window, 0);
}

TEST_F(InputEvents, AMinimapPressFollowsTheMouseUntilRelease) {
    const Rendering::UIRenderer::HudSpace panel = Rendering::UIRenderer::PanelSpace(1024, 768);
    // At scale 1 panel units equal window pixels, so points of the map's rectangle can be sent as
    // mouse positions unchanged.
    ASSERT_EQ(panel.scale, 1.0f);
    const SDL_FRect map = Rendering::UIRenderer::MinimapRect(panel.width, 768);
    ASSERT_GT(map.w, 20);
    const SDL_Point centre{int(map.x + map.w / 2), int(map.y + map.h / 2)};
    const SDL_Point other{int(map.x + map.w / 2) + 10, int(map.y + map.h / 2) + 5};

    // The press moves camera and target together, so the view jumps at once instead of easing
    // there.
    Press(SDL_BUTTON_LEFT, centre);
    const float cx = renderer.camera_x, cy = renderer.camera_y;
    EXPECT_EQ(cx, renderer.target_x);
    // The map's middle tile at the frame's middle.
    const float mid_x = float(world->grid.width) / 2, mid_y = float(world->grid.height) / 2;
    // The camera is the frame's top left corner, half of 1024 by 768 before the tile in the
    // middle. On a square map the first term is 0 and cx is near -512. The tolerance is wide
    // because one minimap pixel covers many ground pixels.
    EXPECT_NEAR(cx, (mid_x - mid_y) * 48 - 512, 60.0f);
    EXPECT_NEAR(cy, (mid_x + mid_y) * 24 - 384, 60.0f);
    Motion(other.x, other.y);
    EXPECT_NE(renderer.camera_x, cx);
    const float fx = renderer.camera_x, fy = renderer.camera_y;
    Release(SDL_BUTTON_LEFT, other);
    Motion(centre.x, centre.y);
    EXPECT_EQ(renderer.camera_x, fx);
    EXPECT_EQ(renderer.camera_y, fy);
    EXPECT_EQ(IM::Get().box_active, 0);
    EXPECT_TRUE(Queued().empty());

    // An armed flare is given on the minimap instead, and the camera stays.
    IM::Get().pending = IM::PendingOrder::Flare;
    Press(SDL_BUTTON_LEFT, other);
    Release(SDL_BUTTON_LEFT, other);
    const std::vector<Core::Command> q = Queued();
    // Press and release together give one flare: the order is given once, not once for each event.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Core::FlareCommand>(q[0]));
    EXPECT_EQ(renderer.camera_x, fx);
    EXPECT_EQ(IM::Get().pending, IM::PendingOrder::None);
}

TEST_F(InputEvents, LookAtAndMinimapJumpCentreOnTheGridPoint) {
    // Traced: 18.25 * 48 - 512 = 364 and 42.75 * 24 - 384 = 642. Camera and target both get these
    // values, so nothing is left to ease.
    IM::LookAt(renderer, 30.5f, 12.25f);
    EXPECT_FLOAT_EQ(renderer.camera_x, (30.5f - 12.25f) * 48 - 512);
    EXPECT_FLOAT_EQ(renderer.camera_y, (30.5f + 12.25f) * 24 - 384);
    EXPECT_EQ(renderer.camera_x, renderer.target_x);
    EXPECT_EQ(renderer.camera_y, renderer.target_y);
    // Outside the map's diamond nothing moves.
    const SDL_FRect map = Rendering::UIRenderer::MinimapRect(Rendering::UIRenderer::PanelSpace(1024, 768).width, 768);
    // One pixel inside the rectangle's corner is still outside the diamond drawn in it, so the
    // jump finds no tile and the camera keeps its 364.
    IM::MinimapJump(renderer, *world, int(map.x) + 1, int(map.y) + 1);
    EXPECT_FLOAT_EQ(renderer.camera_x, (30.5f - 12.25f) * 48 - 512);
}

TEST_F(InputEvents, TheWheelZoomsAboutTheMouse) {
    Motion(300, 200);
    // The ground pixel under the mouse is the target plus the mouse position divided by the zoom.
    // From zoom 1 to 1.1 the target has to move by 300 - 300 / 1.1, about 27.3 pixels across, and
    // about 18.2 down, to keep that pixel in place.
    const float wx = renderer.target_x + 300 / renderer.target_zoom, wy = renderer.target_y + 200 / renderer.target_zoom;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    Send(wheel);
    EXPECT_FLOAT_EQ(renderer.target_zoom, 1.1f);
    EXPECT_NEAR(renderer.target_x + 300 / renderer.target_zoom, wx, 1e-2f);
    EXPECT_NEAR(renderer.target_y + 200 / renderer.target_zoom, wy, 1e-2f);
    // A wheel event without vertical movement, such as a sideways scroll, must not be taken for a
    // step in either direction.
    wheel.wheel.y = 0;
    Send(wheel);
    EXPECT_FLOAT_EQ(renderer.target_zoom, 1.1f);
}

} // namespace
