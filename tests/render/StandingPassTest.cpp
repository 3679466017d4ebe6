/*
 * Checks the drawing and picking of a world's entities through the draw list that both share. Put
 * places an entity, List or Draw fills the list, and Of finds an entity's records in it; a
 * record's mark is an index into Marks. DrawGroundLevel fills the list and DrawStanding draws from
 * it later, so the list can outlive the entities it names. PickAt searches the same list but asks
 * the registry as well. The last tests call the outline search alone, on lists made by hand.
 */
#include "tests/render/EntityArt.h"

#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using fm_test::entity_art::EntityPass;
using namespace fm_test::entity_art;
using fm_test::Argb;
using fm_test::Picture;
using Rendering::RenderEntry;
namespace ER = Rendering::EntityRenderer;

// The float rectangle is cut down to whole pixels, so callers pass positions and sizes whose
// fractions do not matter.
int64_t CountIn(const Picture& p, const SDL_FRect& r, uint32_t colour) {
    return fm_test::CountOf(p, SDL_Rect{int(r.x), int(r.y), int(r.w), int(r.h)}, colour);
}

TEST_F(EntityPass, AVillagerBehindATallHouseShowsItsOutlineInItsOwnersColour) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const uint32_t owner = Argb(cache.GetPaletteColor(cache.PaletteIndexForPlayer(2, 4)));
    struct Case {
        const char* what;
        int32_t occluder;  // none: -1
        bool outlined;
    };
    // The third case separates covering from height: the block stands in the same place as the
    // house, but at 64 pixels it is too low to call for an outline.
    for (const Case c : {Case{"behind a house", kHouse, true}, Case{"in the open", -1, false},
                         Case{"behind a 64-pixel block", kLow, false}}) {
        SCOPED_TRACE(c.what);
        world.registry.Clear();
        // Depth is the sum of both tile axes, so the villager has 5 + 5 = 10 and the occluder at
        // (6, 6) has 12 and is drawn over it.
        const ECS::Entity villager = Put(5, 5, kWalker, 2);
        if (c.occluder >= 0) Put(6, 6, c.occluder, 1);
        const Picture p = Draw();
        ASSERT_EQ(Of(villager).size(), 1u);
        const RenderEntry v = Of(villager)[0];
        EXPECT_EQ(v.outline_texture != nullptr, c.outlined);
        // The outline bands at the villager's sides, where the house covers them.
        const SDL_FRect sides{v.destination.x, v.destination.y + 8, 2, 20};
        EXPECT_EQ(CountIn(p, sides, owner) > 0, c.outlined);
        // The whole frame is counted as well, so in the cases without an outline the owner's
        // colour may not turn up anywhere else.
        EXPECT_EQ(fm_test::CountOf(p, p.All(), owner) > 0, c.outlined);
    }
}

TEST_F(EntityPass, PickingHitsSilhouettesTopmostFirst) {
    ECS::Registry& r = world.registry;
    const ECS::Entity soldier = Put(3, 3, kSoldier);
    r.Emplace<C::Animation>(soldier);
    r.Emplace<C::Health>(soldier, C::Health{10, 10, {}});
    r.Emplace<C::Selectable>(soldier);
    const ECS::Entity hall = Put(3, 8, kSoldier);  // the same picture, as a building: exact test
    r.Emplace<C::Health>(hall, C::Health{10, 10, {}});
    r.Emplace<C::Building>(hall);
    r.Emplace<C::Selectable>(hall);
    List();
    ASSERT_EQ(Of(soldier).size(), 1u);
    ASSERT_EQ(Of(hall).size(), 1u);
    // The two entities share one picture and differ in how they are tested: the soldier answers
    // for points near its art too, while the building answers only for its drawn pixels.
    EXPECT_TRUE(ER::PickedByArt(r, soldier));
    EXPECT_FALSE(ER::PickedByArt(r, hall));
    struct Case {
        float column, row;  // frame pixel
        bool soldier, hall;
    };
    // Legs in columns 4-7 and 12-15 of a 20 x 40 frame.
    for (const Case c : {Case{5, 20, true, true}, Case{2, 20, true, false}, Case{9.5f, 20, true, false},
                         Case{-2, 20, false, false}, Case{5, -2, true, false}, Case{5, -4, false, false},
                         Case{18.5f, 39, true, false}}) {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        const RenderEntry s = Of(soldier)[0], h = Of(hall)[0];
        // At (2, 20) the point is two columns left of a leg, so the soldier is hit and the hall is
        // not. The gap between the legs at 9.5 gives the same answer. Two rows above the frame
        // still count for the soldier, four rows do not.
        EXPECT_EQ(ER::PickAt(r, s.destination.x + c.column, s.destination.y + c.row), c.soldier ? soldier : ECS::kNull);
        EXPECT_EQ(ER::PickAt(r, h.destination.x + c.column, h.destination.y + c.row), c.hall ? hall : ECS::kNull);
    }
    // Not a number picks nothing; a destroyed entity is passed over.
    EXPECT_EQ(ER::PickAt(r, std::nanf(""), 0), ECS::kNull);
    const RenderEntry s = Of(soldier)[0];
    // The list is not rebuilt after this, so the soldier's record is still in it. PickAt has to
    // find out from the registry that the entity is gone.
    r.Destroy(soldier);
    EXPECT_EQ(ER::PickAt(r, s.destination.x + 5, s.destination.y + 20), ECS::kNull);
}

// The list names entities of the world it was drawn from: another world, even one made where a gone
// world stood and handing out the same ids, picks nothing from it until it is drawn itself.
TEST_F(EntityPass, PickingAnswersOnlyForTheWorldTheListWasDrawnFrom) {
    // Makes the same entity with the same components in whichever registry it is given, so that
    // the two worlds differ in nothing but their identity.
    const auto soldierIn = [](ECS::Registry& r) {
        const ECS::Entity e = r.Create();
        const C::Vector2D at{Core::Fixed32::FromInt(3), Core::Fixed32::FromInt(3)};
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        C::Sprite s;
        s.art = kSoldier;
        s.angleCount = 1;
        r.Emplace<C::Sprite>(e, s);
        r.Emplace<C::Owner>(e, C::Owner{1});
        r.Emplace<C::Selectable>(e);
        return e;
    };
    const ECS::Entity here = soldierIn(world.registry);
    List();
    ASSERT_EQ(Of(here).size(), 1u);
    // Column 5, row 20 lies on a leg, so the point is a sure hit whenever the list is allowed to
    // answer.
    const float x = Of(here)[0].destination.x + 5, y = Of(here)[0].destination.y + 20;
    ASSERT_EQ(ER::PickAt(world.registry, x, y), here);

    // An optional keeps its value inside itself, so after reset and emplace the new Simulation
    // stands at the same address as the old one. Comparing addresses could not tell the two apart.
    std::optional<ECS::Simulation> other;
    other.emplace();
    const ECS::Entity there = soldierIn(other->registry);
    ASSERT_EQ(there, here) << "the fault shows only when the other world hands out the same id";
    struct Step {
        const char* what;
        bool drawOther, remake;
        ECS::Entity inWorld, inOther;
    };
    // The steps build on one another. After the second the list belongs to the other world, so
    // world itself picks nothing. In the third that world is replaced without a new draw, and the
    // list then answers for neither of them.
    for (const Step c : {Step{"the other world not drawn yet", false, false, here, ECS::kNull},
                         Step{"the other world drawn", true, false, ECS::kNull, there},
                         Step{"a world made where the drawn one stood", false, true, ECS::kNull, ECS::kNull}}) {
        SCOPED_TRACE(c.what);
        if (c.remake) {
            other.reset();
            other.emplace();
            ASSERT_EQ(soldierIn(other->registry), there);
        }
        // The null SDL renderer is enough here, because only the list this call leaves behind is
        // wanted, not a picture.
        if (c.drawOther) Rendering::EntityRenderer::DrawGroundLevel(*other, renderer, nullptr, 0);
        EXPECT_EQ(ER::PickAt(world.registry, x, y), c.inWorld);
        EXPECT_EQ(ER::PickAt(other->registry, x, y), c.inOther);
    }
}

TEST_F(EntityPass, StandingArtIsPickedBeforeGroundArtAndPiecesAnswerForTheirWhole) {
    ECS::Registry& r = world.registry;
    const ECS::Entity wall = r.Create();
    const ECS::Entity piece = Put(3, 3, kLow);
    // The wall has no sprite and so no record of its own. It can be picked only through this
    // piece, whose record has to be answered with the whole.
    r.Emplace<C::PartOf>(piece, C::PartOf{wall});
    // A ground-level picture drawn later (nearer) at the same point.
    const ECS::Entity flat = Put(3, 3, kFlat);
    r.Emplace<C::Selectable>(flat);
    List();
    ASSERT_EQ(Of(flat).size(), 1u);
    const RenderEntry f = Of(flat)[0];
    // The ground picture comes later in depth order, but standing art is asked first, so the piece
    // wins. The answer is the wall, although neither it nor the piece is selectable.
    EXPECT_EQ(ER::PickAt(r, f.anchor_x, f.anchor_y), wall);
    // Without a whole, an entity that is not selectable is passed over, down to the ground art.
    r.Destroy(wall);
    EXPECT_EQ(ER::PickAt(r, f.anchor_x, f.anchor_y), flat);
}

TEST_F(EntityPass, ArtOffsetCentresEvenFootprintsAndLeavesGatesAlone) {
    Card(70).footprint = 2;
    Card(71).footprint = 3;
    Card(72).footprint = 2;
    // Unit 72 has the same footprint of 2 as unit 70; its class is the only thing set differently,
    // and that alone takes the offset away.
    Rule(72).unit_class = 39;
    Use();
    ECS::Registry& r = world.registry;
    struct Case {
        int32_t unit;
        float dx;
    };
    for (const Case c : {Case{70, -0.5f}, Case{71, 0}, Case{72, 0}}) {
        SCOPED_TRACE(c.unit);
        const ECS::Entity b = Put(10, 10, kHouse);
        r.Emplace<C::Identity>(b, C::Identity{c.unit});
        r.Emplace<C::Building>(b);
        // Both start at 9 so that a result of 0 has to be written by ArtOffset and cannot be a
        // value left untouched.
        float dx = 9, dy = 9;
        ER::ArtOffset(r, b, dx, dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dx);
        // A piece takes its whole's offset; a piece of nothing gets none.
        const ECS::Entity piece = r.Create();
        r.Emplace<C::PartOf>(piece, C::PartOf{b});
        ER::ArtOffset(r, piece, dx, dy);
        EXPECT_EQ(dx, c.dx);
        // The piece still names b after this, so the next call meets a whole that no longer exists
        // and has to give 0.
        r.Destroy(b);
        ER::ArtOffset(r, piece, dx, dy);
        EXPECT_EQ(dx, 0);
    }
    // The draw list puts a 2 x 2 building half a tile up both axes.
    const ECS::Entity b = Put(10, 10, kHouse);
    r.Emplace<C::Identity>(b, C::Identity{70});
    r.Emplace<C::Building>(b);
    List();
    ASSERT_EQ(Of(b).size(), 1u);
    // Without the offset the depth would be 10 + 10 = 20; half a tile off each axis makes it 9.5 +
    // 9.5 = 19.
    EXPECT_FLOAT_EQ(Of(b)[0].depth, 19);
}

// The house at (5, 5) is out of sight and veiled, while the unit at (6, 6) is in sight and drawn
// over it. The veil has to stay on the house's pixels and not fall on the unit covering them.
TEST_F(EntityPass, AVeiledBuildingNeverDarkensTheUnitInFrontOfIt) {
    ECS::Registry& r = world.registry;
    ECS::Vision::Setup(r, 120, 120, Core::Reveal::Normal);
    ECS::Vision::Map* map = ECS::Vision::MapOf(r);
    // The visible array runs row by row, so tile (6, 6) is at 6 + 6 * 120 = 726, and each player
    // has one bit in the tile's value. Other players' bits are kept by the or.
    map->visible[size_t(6 + 6 * 120)] |= uint16_t(1u << 1);  // the unit's tile in sight of player 1
    const ECS::Entity house = Put(5, 5, kHouse, 1);
    const ECS::Entity unit = Put(6, 6, kWalker, 1);
    const Picture p = Draw();
    ASSERT_EQ(Of(house).size(), 1u);
    ASSERT_EQ(Of(unit).size(), 1u);
    EXPECT_EQ(Of(house)[0].fogged, 1);
    EXPECT_EQ(Of(unit)[0].fogged, 0);
    const SDL_FRect u = Of(unit)[0].destination;
    // The unit's body (inside its outline bands) is whole, though it stands over the house.
    const SDL_FRect body{u.x + 2, u.y, 16, 40};
    // All 640 pixels have to keep the body's colour; a single black one would mean that the veil
    // reached the unit.
    EXPECT_EQ(CountIn(p, body, Colour(10)), 16 * 40);
    // The house is veiled on every other pixel away from the unit.
    const SDL_FRect h = Of(house)[0].destination;
    const SDL_FRect corner{h.x, h.y, 20, 20};
    // The corner has 20 * 20 = 400 pixels. Half of them black and half in the house's own colour
    // is what a pattern on every other pixel leaves.
    EXPECT_EQ(CountIn(p, corner, Argb(0, 0, 0)), 200);
    EXPECT_EQ(CountIn(p, corner, Colour(50)), 200);

    // With everything revealed nothing is veiled.
    map->reveal = Core::Reveal::All;
    const Picture all = Draw();
    EXPECT_EQ(Of(house)[0].fogged, 0);
    EXPECT_EQ(CountIn(all, corner, Colour(50)), 400);
}

// Follows two selected entities from their cards to the marks and on to the pixels. A third one is
// selectable but not selected and must get no mark.
TEST_F(EntityPass, SelectedEntitiesGetARingABarAndABadge) {
    ECS::Registry& r = world.registry;
    Card(83).outline = {0.3f, 0.3f};
    Card(83).obstruction = 2;  // a diamond
    Card(84).selection_effect = 2;  // no bar
    Use();
    const ECS::Entity a = Put(3, 3, kWalker), b = Put(6, 3, kWalker);
    r.Emplace<C::Identity>(a, C::Identity{83});
    r.Emplace<C::Identity>(b, C::Identity{84});
    for (const ECS::Entity e : {a, b}) {
        // Health of 5 out of 10 fills exactly half the bar, which fixes where green ends and red
        // begins.
        r.Emplace<C::Health>(e, C::Health{5, 10, {}});
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 3});
    }
    const ECS::Entity idle = Put(9, 3, kWalker);
    r.Emplace<C::Selectable>(idle);
    const Picture p = Draw();
    ASSERT_EQ(Rendering::Marks().size(), 2u);
    // The mark field is an index into Marks, or -1 for an entity without one, so it must be
    // checked before it is used like this.
    const Rendering::SelectionMark ma = Rendering::Marks()[size_t(Of(a)[0].mark)];
    const Rendering::SelectionMark mb = Rendering::Marks()[size_t(Of(b)[0].mark)];
    EXPECT_EQ(Of(idle)[0].mark, -1);
    EXPECT_EQ(ma.ellipse, 0);
    EXPECT_FLOAT_EQ(ma.size_a, 0.3f);
    EXPECT_EQ(ma.bar, 1);
    EXPECT_EQ(mb.bar, 0);
    // Nothing sets an obstruction on card 84, and its ring is an ellipse; card 83 with its value
    // of 2 gets the diamond.
    EXPECT_EQ(mb.ellipse, 1);
    EXPECT_EQ(ma.group, 3);
    EXPECT_EQ(ma.x, int32_t(std::lround(Of(a)[0].anchor_x)));
    // Half the bar green, half red, above the ring.
    const int32_t top = int32_t(std::floor(float(ma.y) - (0.6f + 2.0f) * 24));
    // The bar is 24 pixels wide, from ma.x - 12 to ma.x + 11, so these two checks read its first
    // and last columns. Its top lies (0.3 + 0.3 + 2) * 24 = 62.4 pixels above the mark's centre,
    // rounded up the screen.
    EXPECT_EQ(p.At(ma.x - 12, top), Argb(0, 255, 0));
    EXPECT_EQ(p.At(ma.x + 11, top), Argb(255, 0, 0));
    // The ring is drawn under its sprite; its right corner lies beyond the sprite's sides.
    EXPECT_GT(fm_test::CountOf(p, SDL_Rect{ma.x + 26, ma.y - 2, 5, 5}, Argb(255, 255, 255)), 0);
    // The ring reaches (0.3 + 0.3) * 48 = 28.8 pixels to the right. The box from 26 to 30
    // therefore meets its corner, and the one from 32 to 36 lies past it.
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{ma.x + 32, ma.y - 2, 5, 5}, Argb(255, 255, 255)), 0);
}

} // namespace

namespace {

using fm_test::entity_art::EntityPass;
using namespace fm_test::entity_art;
using fm_test::Argb;
using fm_test::Picture;
using Rendering::RenderEntry;

// The rows the interface paints over (Renderer::shown_area): a sprite, ring or bar wholly beneath them
// is not sent, a sprite the edge cuts through is drawn whole, at every zoom.
TEST_F(EntityPass, NothingWhollyUnderTheInterfaceIsSentAndWhatTheEdgeCutsIsDrawnWhole) {
    ECS::Registry& r = world.registry;
    Card(83);
    Use();
    // The first stands at height (3 + 3) * 24 = 144 and the second at (4 + 6) * 24 = 240, which
    // leaves room for an edge that cuts the one and hides the other with its bar.
    const ECS::Entity cut = Put(3, 3, kWalker), under = Put(4, 6, kWalker);
    for (const ECS::Entity e : {cut, under}) {
        r.Emplace<C::Identity>(e, C::Identity{83});
        r.Emplace<C::Health>(e, C::Health{5, 10, {}});
        r.Emplace<C::Selectable>(e, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    }
    // Gives the frame pixels that a rectangle in map units touches at a zoom: near sides are
    // rounded down and far sides up, so partly covered pixels count. From x = 3 with width 20 at
    // zoom 1.25 that is 3.75 to 28.75, hence 3 to 29 and a width of 26.
    const auto pixels = [](const SDL_FRect& d, float zoom) {
        const int32_t x0 = int32_t(std::floor(d.x * zoom)), y0 = int32_t(std::floor(d.y * zoom));
        return SDL_Rect{x0, y0, int32_t(std::ceil((d.x + d.w) * zoom)) - x0, int32_t(std::ceil((d.y + d.h) * zoom)) - y0};
    };
    const auto lit = [](const Picture& p, const SDL_Rect& box) {
        return box.w * box.h - fm_test::CountOf(p, box, Argb(0, 0, 0));
    };
    for (const float zoom : {1.0f, 0.5f, 1.25f}) {
        SCOPED_TRACE(zoom);
        renderer.zoom = renderer.target_zoom = zoom;
        // An empty area means that nothing is covered, so this first picture is the reference for
        // the second.
        renderer.shown_area = SDL_Rect{};
        const Picture whole = Draw();
        ASSERT_EQ(Of(cut).size(), 1u);
        ASSERT_EQ(Of(under).size(), 1u);
        // The records and the mark are copied because the second Draw fills the lists again, while
        // the places measured here are still needed after it.
        const RenderEntry a = Of(cut)[0], b = Of(under)[0];
        ASSERT_GE(b.mark, 0);
        const Rendering::SelectionMark m = Rendering::Marks()[size_t(b.mark)];
        const float bar_top = std::floor(float(m.y) - (m.size_a + m.size_b + m.bar_height) * 24);
        const SDL_Rect sprite = pixels(a.destination, zoom), gone = pixels(b.destination, zoom);
        const SDL_Rect bar = pixels(SDL_FRect{float(m.x) - 12, bar_top, 24, 2}, zoom);
        const int32_t edge = sprite.y + sprite.h / 2;
        // These conditions keep the checks below from passing for nothing: the hidden sprite and
        // its bar must lie clearly below the edge, and both must show pixels in the reference
        // picture.
        ASSERT_GT(std::min(gone.y, bar.y), edge + 2);
        ASSERT_GT(lit(whole, gone), 0);
        ASSERT_GT(lit(whole, bar), 0);

        renderer.shown_area = SDL_Rect{0, 0, 640, edge};
        const Picture shown = Draw();
        // The sprite's own pixels past the edge stay (the front of its ring there, wholly past it, goes:
        // the game's clip takes it anyway).
        int64_t past = 0, lost = 0;
        for (int32_t y = edge; y < sprite.y + sprite.h; ++y)
            for (int32_t x = sprite.x; x < sprite.x + sprite.w; ++x) {
                const uint32_t was = whole.At(x, y);
                // Black is background and white is the ring, whose front part may disappear below
                // the edge. Only the sprite's own colours are compared.
                if (was == Argb(0, 0, 0) || was == Argb(255, 255, 255)) continue;
                ++past;
                lost += shown.At(x, y) != was;
            }
        // At least one sprite pixel has to lie past the edge, otherwise a loss of 0 would say
        // nothing.
        EXPECT_GT(past, 0);
        EXPECT_EQ(lost, 0);
        // Above the edge the two pictures have to match exactly, so leaving things out may not
        // change what stays in view.
        EXPECT_EQ(fm_test::Differs(whole, shown, SDL_Rect{0, 0, 640, edge}), 0);
        EXPECT_EQ(lit(shown, gone), 0);
        EXPECT_EQ(lit(shown, bar), 0);
    }
    renderer.shown_area = SDL_Rect{};
}

TEST_F(EntityPass, FlagsStandAtTheRallyPointAndEveryWaypointOfOwnSelectedUnits) {
    ECS::Registry& r = world.registry;
    const HAL::GraphicAtlas* flag = HAL::GraphicCache::Get().GetAtlas(kFlag);
    // Flags belong to no entity, so a record counts as one when it has the flag's atlas and a null
    // entity. Depth and anchor_x together tell where it stands.
    auto flags = [&] {
        std::vector<std::pair<float, float>> out;
        for (const RenderEntry& x : Rendering::Entries())
            if (x.atlas == flag && x.entity == ECS::kNull) out.push_back({x.depth, x.anchor_x});
        return out;
    };
    const ECS::Entity barracks = Put(3, 3, kHouse, 1);
    r.Emplace<C::Selectable>(barracks, C::Selectable{.selected = 1, .priority = 2, .holdsGround = 0, .group = 0});
    r.Emplace<C::RallyPoint>(barracks, C::RallyPoint{.point = C::Vector2D{Core::Fixed32::FromInt(6), Core::Fixed32::FromInt(4)}, .target = ECS::kNull});
    const ECS::Entity walker = Put(8, 8, kWalker, 1);
    r.Emplace<C::Selectable>(walker, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    C::Path path;
    path.destination = C::Vector2D{Core::Fixed32::FromInt(9), Core::Fixed32::FromInt(9)};
    path.destinationSet = 1;
    r.Emplace<C::Path>(walker, path);
    C::Waypoints w;
    w.points[0] = C::Vector2D{Core::Fixed32::FromInt(10), Core::Fixed32::FromInt(10)};
    w.points[1] = C::Vector2D{Core::Fixed32::FromInt(11), Core::Fixed32::FromInt(10)};
    w.count = 2;
    r.Emplace<C::Waypoints>(walker, w);
    // Another player's selected building shows no flag.
    const ECS::Entity theirs = Put(4, 6, kHouse, 2);
    r.Emplace<C::Selectable>(theirs, C::Selectable{.selected = 1, .priority = 2, .holdsGround = 0, .group = 0});
    // Were this flag drawn, it would appear as depth 2 + 2 = 4 at x = 320 and break the comparison
    // below.
    r.Emplace<C::RallyPoint>(theirs, C::RallyPoint{.point = C::Vector2D{Core::Fixed32::FromInt(2), Core::Fixed32::FromInt(2)}, .target = ECS::kNull});
    List();
    std::vector<std::pair<float, float>> got = flags();
    // Sorting leaves the order of the flags in the list out of the check; only their places count.
    std::sort(got.begin(), got.end());
    // Each pair is the tile's x + y and then (x - y) * 48 + 320, with 320 as half the frame's
    // width. The rally point (6, 4) gives 10 and 416, the path's destination (9, 9) gives 18 and
    // 320, and the waypoints (10, 10) and (11, 10) give 20 and 21.
    const std::vector<std::pair<float, float>> want = {{10, 2 * 48 + 320}, {18, 320}, {20, 320}, {21, 48 + 320}};
    EXPECT_EQ(got, want);
    // A waypoint count past the list's room reads only the room.
    r.Get<C::Waypoints>(walker).count = 200;
    List();
    // One flag for the rally point, one for the destination and ten for waypoints. The array has
    // room for ten, so the two set above gain eight more and the count of 200 is not followed past
    // the end.
    EXPECT_EQ(flags().size(), 4u + 8u);
    r.Get<C::Selectable>(walker).selected = 0;
    r.Get<C::Selectable>(barracks).selected = 0;
    List();
    EXPECT_TRUE(flags().empty());
}

TEST_F(EntityPass, ASelectedGroupShowsItsBadgeBesideTheMark) {
    std::vector<Samples::SlpPicture> badges;
    // Each of the nine badges has its own colour, so the colour found in the frame tells which
    // badge was drawn.
    for (int g = 0; g < 9; ++g) badges.push_back(Block(8, 10, 0, 0, uint8_t(130 + g)));
    std::string reason;
    std::vector<Samples::DrsEntryIn> sheets;
    sheets.push_back(Samples::DrsEntryIn{Rendering::kGroupBadgeSheet, Samples::SlpBytes(badges, reason)});
    const std::string path = fm_test::TestFile("interfac.drs");
    ASSERT_TRUE(WriteFile(path, Samples::DrsBytes({{Samples::DrsKind("slp "), sheets}}, reason))) << reason;
    ASSERT_TRUE(HAL::GraphicCache::Get().OpenInterface(path));
    ECS::Registry& r = world.registry;
    const ECS::Entity e = Put(3, 3, kFlat);
    r.Emplace<C::Selectable>(e, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 3});
    const ECS::Entity none = Put(8, 3, kFlat);
    r.Emplace<C::Selectable>(none, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 12});  // no such group
    const Picture p = Draw();
    // The entity with group 12 still has its mark; only the badge is missing, since the sheet has
    // nine pictures.
    ASSERT_EQ(Rendering::Marks().size(), 2u);
    const Rendering::SelectionMark m = Rendering::Marks()[size_t(Of(e)[0].mark)];
    const int32_t x = m.x - int32_t(std::lround((m.size_a + m.size_b) * 48)) - 6, y = m.y - 7;
    // Groups count from 1 and pictures from 0, so group 3 shows picture 2 in colour 130 + 2 = 132.
    // All 8 * 10 = 80 pixels have to be at this place, and the next check finds no others in the
    // frame.
    EXPECT_EQ(fm_test::CountOf(p, SDL_Rect{x, y, 8, 10}, Colour(132)), 80);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), Colour(132)), 80);
    for (int g = 0; g < 9; ++g)
        if (g != 2) EXPECT_EQ(fm_test::CountOf(p, p.All(), Colour(130 + g)), 0) << g;
}

} // namespace

namespace {

using fm_test::entity_art::EntityPass;
using namespace fm_test::entity_art;
using fm_test::Argb;
using fm_test::Picture;

// Runs the two passes by hand with a change to the registry between them. The second pass works
// from the list of the first and must drop records whose entity no longer exists.
TEST_F(EntityPass, AnEntityGoneBetweenThePassesDrawsNothingInTheSecond) {
    ECS::Registry& r = world.registry;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const uint32_t owner = Argb(cache.GetPaletteColor(cache.PaletteIndexForPlayer(2, 4)));
    const ECS::Entity villager = Put(5, 5, kWalker, 2);
    r.Emplace<C::Health>(villager, C::Health{5, 10, {}});
    r.Emplace<C::Selectable>(villager, C::Selectable{.selected = 1, .priority = 1, .holdsGround = 0, .group = 0});
    // The house covers the villager, which gives it an outline. Together with the half health and
    // the selection, the second pass then has a body, an outline and a bar that it could draw by
    // mistake.
    Put(6, 6, kHouse, 1);
    SDL_Renderer* sdl = win.renderer;
    SDL_SetRenderTarget(sdl, win.game_frame);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    Rendering::SetZoom(sdl, 1);
    Rendering::EntityRenderer::DrawGroundLevel(world, renderer, sdl, 0);
    // Without this mark the check for green pixels below would pass for the wrong reason.
    ASSERT_EQ(Rendering::Marks().size(), 1u);
    // Destroyed, and its index handed to a new entity of another version.
    r.Destroy(villager);
    const ECS::Entity next = r.Create();
    // The new entity takes over the old index, so a test of the index alone would take it for the
    // villager. Only the version tells them apart.
    ASSERT_EQ(ECS::IndexOf(next), ECS::IndexOf(villager));
    Rendering::EntityRenderer::DrawStanding(renderer, sdl);
    const Picture p = GameFrame();
    EXPECT_EQ(fm_test::CountOf(p, p.All(), Colour(10)), 0);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), owner), 0);
    EXPECT_EQ(fm_test::CountOf(p, p.All(), Argb(0, 255, 0)), 0);
    // The house is still there and has to be drawn, so the pass skips single records and does not
    // stop at the first dead one.
    EXPECT_GT(fm_test::CountOf(p, p.All(), Colour(50)), 0);
}

} // namespace

namespace {

// Records by (depth, x, y, w, h, standing): no atlas, so a tall one covers its whole box.
struct Rec {
    float depth, x, y, w, h;
    bool standing;
};

// Keeps the order of recs, and the outline search relies on depth order, so callers list their
// records from the lowest depth to the highest.
std::vector<RenderEntry> ListOf(const std::vector<Rec>& recs) {
    // Never drawn: the outline test only asks whether a record has a texture.
    SDL_Texture* const some = reinterpret_cast<SDL_Texture*>(uintptr_t{64});
    std::vector<RenderEntry> list;
    for (const Rec& r : recs) {
        RenderEntry e;
        e.depth = r.depth;
        e.destination = {r.x, r.y, r.w, r.h};
        e.texture = some;
        // The flag is turned round: a record that does not stand is a ground-level one.
        e.ground_level = r.standing ? 0 : 1;
        list.push_back(e);
    }
    return list;
}

struct HiddenCase {
    const char* name;
    std::vector<Rec> list;  // in depth order; record 0 is asked about
    bool hidden;
};

TEST(OutlineTest, OnlyATallStandingRecordCloseBehindInDepthOrderHidesOne) {
    const Rec unit{10, 100, 100, 30, 50, true};
    const HiddenCase cases[] = {
        {"a tall house drawn after it over it", {unit, {14, 80, 60, 120, 110, true}}, true},
        {"the house 12 deep is still near", {unit, {22, 80, 60, 120, 110, true}}, true},
        {"the house past 12 deep is not", {unit, {22.5f, 80, 60, 120, 110, true}}, false},
        {"a house beside it", {unit, {14, 200, 60, 120, 110, true}}, false},
        {"a house of 64 rows is not tall", {unit, {14, 80, 60, 120, 64, true}}, false},
        {"a tall ground-level record hides nothing", {unit, {14, 80, 60, 120, 110, false}}, false},
        {"short units in a crowd, then the house",
         {unit, {10, 100, 100, 30, 50, true}, {11, 95, 98, 30, 50, true}, {12, 105, 102, 30, 50, true},
          {15, 80, 60, 120, 110, true}},
         true},
        {"everything past the band is out of reach",
         {unit, {30, 100, 100, 30, 50, true}, {31, 80, 60, 120, 110, true}},
         false},
    };
    for (const HiddenCase& c : cases) {
        const std::vector<RenderEntry> list = ListOf(c.list);
        EXPECT_EQ(ER::Hidden(list, 0), c.hidden) << c.name;
        // The second form looks only through the index of tall records, and has to give the same
        // answer as the walk over the whole list.
        EXPECT_EQ(ER::Hidden(list, ER::IndexTall(list), 0), c.hidden) << c.name;
    }
}

TEST(OutlineTest, TheColumnSearchAgreesWithTheWholeOneOnACrowd) {
    // A battle's crowd in depth order: short units, with a tall record every seventh, in a few columns.
    std::vector<Rec> recs;
    // The remainders spread the positions without random numbers, so each run checks the same
    // crowd. Depth rises by 0.2 a record, so a band of 12 spans about 60 records and the list of
    // 400 reaches well past it.
    for (int32_t k = 0; k < 400; ++k) {
        const bool tall = k % 7 == 3;
        // The two patterns overlap: record 38 is tall (38 % 7 = 3) and at ground level (38 % 11 =
        // 5), so the crowd also has tall records that must hide nothing.
        recs.push_back({float(k) * 0.2f, float((k * 37) % 300), float((k * 53) % 200), tall ? 90.0f : 30.0f,
                        tall ? 100.0f : 50.0f, k % 11 != 5});
    }
    const std::vector<RenderEntry> list = ListOf(recs);
    const ER::TallIndex tall = ER::IndexTall(list);
    int32_t hidden = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // The walk over the whole list is the reference, and the indexed search is measured
        // against it for each record in turn.
        const bool whole = ER::Hidden(list, i);
        EXPECT_EQ(ER::Hidden(list, tall, i), whole) << "record " << i;
        hidden += whole ? 1 : 0;
    }
    // Both answers occur, so the agreement says something.
    EXPECT_GT(hidden, 20);
    EXPECT_LT(hidden, 380);
}

} // namespace
