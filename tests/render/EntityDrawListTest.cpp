/*
 * Tests how entities, click markers, flashes and selection marks become draw records, and how
 * those records look once drawn. A test places entities with Put, changes their components, calls
 * List to build the records or Draw to build and paint them, and then picks out an entity's
 * records with Of. The order matters, since Of, Entries and Marks show what the last build left.
 * Known sheet colours let a single frame pixel tell which sheet and frame was drawn. Markers and
 * flashes run on the held clock, so time passes only through Advance.
 */
#include "tests/render/EntityArt.h"

#include "sim/combat/Garrisons.h"

#include <climits>
#include <cmath>

namespace {

using fm_test::entity_art::EntityPass;
using namespace fm_test::entity_art;
using Rendering::RenderEntry;
using fm_test::Argb;
using fm_test::Picture;

// The 256 facings fall into 8 angles of 32. Facing 96 is angle 3; facing 160 is angle 5, which is
// shown as 8 - 5 = 3 mirrored. The sheet that stores all 8 angles must give the same result, so
// its angle 5 stays unused here.
TEST_F(EntityPass, FacingPicksTheStoredAngleAndMirrorsTheOtherHalf) {
    struct Case {
        uint8_t facing;
        int32_t angle;
        bool mirrored;
    };
    for (const int32_t sheet : {kWalker, kWalkerFull}) {
        for (const Case c : {Case{160, 3, true}, Case{96, 3, false}, Case{0, 0, false}, Case{224, 1, true}, Case{128, 4, false}}) {
            SCOPED_TRACE(std::to_string(sheet) + " facing " + std::to_string(c.facing));
            // Each case uses the same spot, so the entity of the case before has to go or its
            // pixels could be the ones read.
            world.registry.Clear();
            const ECS::Entity e = Put(3, 3, sheet);
            C::Sprite& s = SpriteOf(e);
            s.oriented = 1;
            s.angleCount = 8;
            s.facing = c.facing;
            const Picture frame = Draw();
            const std::vector<RenderEntry> got = Of(e);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].frame, c.angle);
            EXPECT_EQ(got[0].mirrored, c.mirrored ? 1 : 0);
            // Building the list also writes the chosen angle and the mirror flag back into the
            // sprite component.
            EXPECT_EQ(s.renderValueA, c.angle);
            EXPECT_EQ(s.renderFlag, c.mirrored ? 1 : 0);
            // The angle's own colour is what reaches the frame.
            EXPECT_EQ(frame.At(int32_t(got[0].anchor_x), int32_t(got[0].anchor_y) - 20), Colour(10 + c.angle));
        }
    }
}

TEST_F(EntityPass, AnIndexPastTheStoredAnglesTakesTheLastOne) {
    // Five angles stored, but the sprite claims 16: index 6 of 16 is past them.
    const ECS::Entity e = Put(3, 3, kWalker);
    // Facing 96 of 256 is 96 * 16 / 256 = 6. The sheet has frames 0 to 4, so frame 4 is taken, and
    // 6 lies in the first half of 16, so nothing is mirrored.
    C::Sprite& s = SpriteOf(e);
    s.oriented = 1;
    s.angleCount = 16;
    s.facing = 96;
    List();
    ASSERT_EQ(Of(e).size(), 1u);
    EXPECT_EQ(Of(e)[0].frame, 4);
    EXPECT_EQ(Of(e)[0].mirrored, 0);
}

TEST_F(EntityPass, AlphaPlacesAWalkerBetweenItsTwoPositions) {
    const ECS::Entity e = Put(4, 2, kHouse);
    // Put sets both positions to the same point; moving the previous one back to (2, 2) gives
    // alpha a path of two tiles along x.
    world.registry.Get<C::Transform>(e).previous = C::Vector2D{Core::Fixed32::FromInt(2), Core::Fixed32::FromInt(2)};
    struct Case {
        float alpha, x, y;
    };
    // Alpha 0 is the previous position and 0.5 lies halfway, at x = 3. A NaN must count as 0
    // rather than spread into the coordinates.
    for (const Case c : {Case{0, 2, 2}, Case{0.5f, 3, 2}, Case{std::nanf(""), 2, 2}}) {
        SCOPED_TRACE(c.alpha);
        List(c.alpha);
        ASSERT_EQ(Of(e).size(), 1u);
        // One tile is 48 pixels across and 24 down per axis, and the fixture's camera at (-320,
        // -100) adds 320 and 100. For (3, 2) the anchor is (368, 220) and the depth 5.
        EXPECT_FLOAT_EQ(Of(e)[0].anchor_x, (c.x - c.y) * 48 + 320);
        EXPECT_FLOAT_EQ(Of(e)[0].anchor_y, (c.x + c.y) * 24 + 100);
        EXPECT_FLOAT_EQ(Of(e)[0].depth, c.x + c.y);
    }
}

TEST_F(EntityPass, TheViewBoxBoundIsInsideAndOnePixelBeyondIsNot) {
    // At tile (0, 0) the anchor is simply the camera negated, so camera_x = -840 puts it at 840,
    // the last position inside, and -841 puts it one pixel outside.
    const ECS::Entity e = Put(0, 0, kHouse);
    struct Case {
        float camera_x, camera_y;
        bool drawn;
    };
    // The box runs from -200 to 640 + 200 across and to 480 + 200 down.
    for (const Case c : {Case{-840, 0, true}, Case{-841, 0, false}, Case{200, 0, true}, Case{201, 0, false},
                         Case{0, -680, true}, Case{0, -681, false}, Case{0, 200, true}, Case{0, 201, false}}) {
        SCOPED_TRACE(std::to_string(c.camera_x) + ", " + std::to_string(c.camera_y));
        renderer.camera_x = c.camera_x;
        renderer.camera_y = c.camera_y;
        List();
        EXPECT_EQ(Of(e).size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(EntityPass, TheDrawOrderIsDepthLayerPageThenEntityId) {
    // These are made-up addresses used only as sort keys, the first lower than the second. They
    // are not textures and must not reach a draw call.
    SDL_Texture* page_a = reinterpret_cast<SDL_Texture*>(uintptr_t{0x1000});
    SDL_Texture* page_b = reinterpret_cast<SDL_Texture*>(uintptr_t{0x2000});
    auto entry = [&](float depth, int32_t layer, SDL_Texture* page, uint32_t id) {
        RenderEntry r;
        r.depth = depth;
        r.layer = layer;
        r.texture = page;
        r.entity = ECS::EntityFromRaw(id);
        return r;
    };
    struct Case {
        RenderEntry a, b;
        bool before;
    };
    // In the first four rows the deciding key says one thing and a later key the opposite: depth 1
    // goes before depth 2 although its layer, page and id are all higher. That fixes the rank of
    // the keys, not just that they are used.
    const Case cases[] = {
        {entry(1, 50, page_b, 9), entry(2, 0, page_a, 1), true},
        {entry(2, 0, page_a, 1), entry(1, 50, page_b, 9), false},
        {entry(1, -5, page_b, 9), entry(1, 3, page_a, 1), true},
        {entry(1, 3, page_a, 9), entry(1, 3, page_b, 1), true},
        {entry(1, 3, page_a, 1), entry(1, 3, page_a, 2), true},
        {entry(1, 3, page_a, 2), entry(1, 3, page_a, 1), false},
        // A marker (null entity, all bits set) after any entity at the same depth, layer and page.
        {entry(1, 3, page_a, 0x7FFFFFFF), entry(1, 3, page_a, 0xFFFFFFFF), true},
        {entry(1, 3, page_a, 0xFFFFFFFF), entry(1, 3, page_a, 0x7FFFFFFF), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Rendering::DrawsBefore(cases[i].a, cases[i].b), cases[i].before) << i;

    // Two entities on one spot and page come out by id, whatever the registry's order.
    const ECS::Entity first = Put(5, 5, kHouse), second = Put(5, 5, kHouse);
    List();
    const std::vector<RenderEntry>& list = Rendering::Entries();
    ASSERT_EQ(list.size(), 2u);
    // The ids decide here because depth, layer and page are equal; comparing raw values keeps the
    // test free of assumptions about how the registry hands them out.
    EXPECT_EQ(list[0].entity, ECS::RawOf(first) < ECS::RawOf(second) ? first : second);
}

TEST_F(EntityPass, AShadowOnlySpriteCarriesOnlyItsShadow) {
    const ECS::Entity e = Put(3, 3, kHouseShadow);
    // The sheet holds nothing but shadow pixels, so the record has a shadow texture and no body.
    SpriteOf(e).shadow = 1;
    Draw();
    ASSERT_EQ(Of(e).size(), 1u);
    const RenderEntry r = Of(e)[0];
    EXPECT_NE(r.shadow_texture, nullptr);
    EXPECT_EQ(r.texture, nullptr);
    // A missing body normally gives a placeholder box, so the width must be 0 here: this sprite
    // has art, it just has no body.
    EXPECT_EQ(r.box_width, 0);
    // The sheet's hotspot is (30, 10), and the picture's corner is the anchor minus the hotspot.
    EXPECT_FLOAT_EQ(r.shadow_destination.x, r.anchor_x - 30);
    EXPECT_FLOAT_EQ(r.shadow_destination.y, r.anchor_y - 10);
}

TEST_F(EntityPass, ALiftRaisesTheSpriteOverItsShadow) {
    // The house is named as its own shadow graphic, so body and shadow share one hotspot and the
    // lift of 40 is the only difference between the two rectangles.
    Core::ConfigManager::Get().shadow_graphics[kHouse] = kHouse;
    Core::ConfigManager::Get().shadow_graphics[kLow] = kHouseShadow;
    const ECS::Entity bird = Put(3, 3, kHouse);
    SpriteOf(bird).lift = 40;
    const ECS::Entity low = Put(6, 3, kLow);
    SpriteOf(low).flip = 1;
    List();
    ASSERT_EQ(Of(bird).size(), 1u);
    const RenderEntry b = Of(bird)[0];
    ASSERT_NE(b.shadow_texture, nullptr);
    EXPECT_FLOAT_EQ(b.shadow_destination.y - b.destination.y, 40);
    EXPECT_FLOAT_EQ(b.shadow_destination.x, b.destination.x);
    // The shadow graphic that was looked up is stored in the sprite, together with a flag that the
    // lookup has been done.
    EXPECT_EQ(SpriteOf(bird).shadowArt, kHouse);
    EXPECT_EQ(SpriteOf(bird).shadowKnown, 1);
    // A separate shadow sheet is never mirrored with its sprite.
    ASSERT_EQ(Of(low).size(), 1u);
    EXPECT_EQ(Of(low)[0].mirrored, 1);
    EXPECT_NE(Of(low)[0].shadow_texture, nullptr);
    EXPECT_EQ(Of(low)[0].shadow_mirrored, 0);
}

TEST_F(EntityPass, MissingArtBecomesABoxAndTheRestOfTheListDraws) {
    const ECS::Entity missing = Put(2, 2, 7777);          // no such sheet in the archive
    const ECS::Entity past = Put(3, 3, kHouse);           // a frame past its sheet
    // The house sheet has frame 0 alone, so frame 5 lies past its end and must be treated like a
    // sheet that does not exist.
    SpriteOf(past).fixedFrame = 5;
    SpriteOf(past).colour = 0xFF00FF00u;
    const ECS::Entity fine = Put(8, 2, kLow);
    const Picture frame = Draw();
    for (const ECS::Entity e : {missing, past}) {
        ASSERT_EQ(Of(e).size(), 1u);
        EXPECT_EQ(Of(e)[0].texture, nullptr);
        EXPECT_EQ(Of(e)[0].box_width, 32);
    }
    const RenderEntry box = Of(past)[0];
    // The placeholder box takes the sprite's own colour, here opaque green, and covers the anchor.
    EXPECT_EQ(frame.At(int32_t(box.anchor_x), int32_t(box.anchor_y)), Argb(0, 255, 0));
    ASSERT_EQ(Of(fine).size(), 1u);
    EXPECT_EQ(frame.At(int32_t(Of(fine)[0].anchor_x), int32_t(Of(fine)[0].anchor_y) - 30), Colour(60));
}

TEST_F(EntityPass, WildSpriteFieldsFromASavedGameDrawABoxOrFrameZero) {
    struct Case {
        int32_t fixed, frame, frames, angles;
        uint8_t oriented;
        bool box;
    };
    // Extreme values must neither overflow into a valid frame nor index outside the sheet. Frame
    // numbers that are too large or negative give the box; an impossible angle count with frame 0
    // still draws the picture.
    for (const Case c : {Case{INT32_MAX, 1, 1, 1, 0, true}, Case{INT32_MIN, -1, 1, 1, 0, true},
                         Case{0, INT32_MAX, INT32_MAX, INT32_MAX, 1, true}, Case{0, -7, 1, 8, 1, true},
                         Case{0, 0, 1, INT32_MIN, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.fixed) + " " + std::to_string(c.frame) + " " + std::to_string(c.angles));
        world.registry.Clear();
        const ECS::Entity e = Put(3, 3, kWalker);
        C::Sprite& s = SpriteOf(e);
        s.fixedFrame = c.fixed;
        s.frame = c.frame;
        s.frameCount = c.frames;
        s.angleCount = c.angles;
        s.oriented = c.oriented;
        s.facing = 200;
        List();
        ASSERT_EQ(Of(e).size(), 1u);
        EXPECT_EQ(Of(e)[0].texture == nullptr, c.box);
    }
    // Pieces of any size or frame count draw only the pieces that exist.
    world.registry.Clear();
    const ECS::Entity e = Put(3, 3, kWalker);
    C::SpritePieces pieces;
    // The count claims far more pieces than are filled in. One record is expected in the end: the
    // first piece points past its sheet and is dropped, and the second is usable.
    pieces.count = 99;
    pieces.pieces[0] = C::SpritePiece{kWalker, INT32_MAX, INT32_MAX, 0, 0, 100};
    pieces.pieces[1] = C::SpritePiece{kHouse, 1, 1, 5, 0, 80};
    world.registry.Emplace<C::SpritePieces>(e, pieces);
    SpriteOf(e).frame = INT32_MAX;
    SpriteOf(e).facing = 200;  // the first piece's angle is far past its sheet
    SpriteOf(e).lift = 40;
    List();
    ASSERT_EQ(Of(e).size(), 1u);
    // A piece's layer is added to the layer of the sprite's own sheet, not of the piece's sheet.
    EXPECT_EQ(Of(e)[0].layer, 80 + Rendering::LayerOfSlp(kWalker));
    // The piece is shifted 5 pixels right, and the house hotspot of (50, 80) is then taken off.
    EXPECT_FLOAT_EQ(Of(e)[0].destination.x, Of(e)[0].anchor_x + 5 - 50);
    EXPECT_FLOAT_EQ(Of(e)[0].destination.y, Of(e)[0].anchor_y - 80);  // layer 80 is not lifted
}

TEST_F(EntityPass, AMarkOfAWildSizeDrawsNothing) {
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    // Both zooms are tried because marks are drawn differently when zoomed out, as the test of
    // one-pixel marks further down shows.
    for (const float zoom : {1.0f, 0.4f}) {
        Rendering::SetZoom(win.renderer, zoom);
        for (const float size : {1e9f, std::nanf(""), -1e30f}) {
            for (const uint8_t ellipse : {uint8_t(0), uint8_t(1)}) {
                Rendering::SelectionMark m;
                m.x = m.y = 100;
                m.size_a = size;
                m.ellipse = ellipse;
                // A fresh vector each time: points left over from an earlier size would otherwise
                // make the emptiness check meaningless.
                std::vector<SDL_Point> scratch;
                Rendering::DrawOutline(win.renderer, m, scratch);
                EXPECT_TRUE(scratch.empty());
            }
        }
    }
    Rendering::SetZoom(win.renderer, 1);
}

TEST_F(EntityPass, OverlaysShowDamageOnBuildingsAndGarrisonsOnAnything) {
    Core::ArtTables& cfg = Core::ConfigManager::Get();
    // Each overlay graphic uses a different sheet, so the atlas pointer in a record is enough to
    // tell which overlay it is.
    cfg.graphic_table[2950] = {2950, kLow, 1, 1, 20};
    cfg.graphic_table[2951] = {2951, kTall, 2, 1, 20};
    cfg.graphic_table[2952] = {2952, kSoldier, 1, 1, 20};
    Core::Rules::UnitRules& house = Rule(70);
    // The second number is the damage from which a graphic applies. At 60 of 100 hit points the
    // damage is 40, so the graphic for 25 shows and the one for 50 does not.
    house.damage_graphics[0] = {2950, 25};
    house.damage_graphics[1] = {2951, 50};
    house.damage_graphic_count = 2;
    house.garrison_graphic = 2952;
    Rule(83).garrison_graphic = 2952;
    // A threshold of 0 on a unit that is not a building: with 10 of 100 hit points left it must
    // still show no damage overlay.
    Rule(83).damage_graphics[0] = {2950, 0};
    Rule(83).damage_graphic_count = 1;
    // Use copies the rules and the art tables into the world, so it has to follow the edits above;
    // later changes to them would not be seen.
    Use();
    ECS::Registry& r = world.registry;
    const HAL::GraphicAtlas* low = HAL::GraphicCache::Get().GetAtlas(kLow);
    const HAL::GraphicAtlas* soldier = HAL::GraphicCache::Get().GetAtlas(kSoldier);
    auto overlays = [&](ECS::Entity e) {
        std::vector<const HAL::GraphicAtlas*> out;
        for (const RenderEntry& x : Of(e))
            if (x.layer == 1000) out.push_back(x.atlas);
        return out;
    };
    auto building = [&](float x, int32_t hp) {
        const ECS::Entity e = Put(x, 3, kHouse);
        r.Emplace<C::Identity>(e, C::Identity{70});
        r.Emplace<C::Health>(e, C::Health{hp, 100, {}});
        C::Building b;
        b.complete = 1;
        r.Emplace<C::Building>(e, b);
        // An empty garrison, so that the building's garrison graphic must stay away.
        r.Emplace<C::Garrison>(e);
        return e;
    };
    const ECS::Entity whole = building(2, 100);
    const ECS::Entity hurt = building(6, 60);
    const ECS::Entity carrier = Put(9, 3, kWalker);
    r.Emplace<C::Identity>(carrier, C::Identity{83});
    r.Emplace<C::Health>(carrier, C::Health{10, 100, {}});
    C::Garrison held;
    // The entity inside has no sprite, so it adds no record of its own.
    held.inside.push_back(r.Create());
    r.Emplace<C::Garrison>(carrier, held);
    List();
    EXPECT_TRUE(overlays(whole).empty());
    EXPECT_EQ(overlays(hurt), std::vector<const HAL::GraphicAtlas*>{low});  // damage 40: thresholds 25 and 50
    EXPECT_EQ(overlays(carrier), std::vector<const HAL::GraphicAtlas*>{soldier});
    for (const RenderEntry& x : Of(hurt))
        if (x.layer == 1000) {
            // An overlay is sorted 3 beyond the building's own depth of 6 + 3, which puts it after
            // the body.
            EXPECT_FLOAT_EQ(x.depth, 6 + 3 + 3);
        }
}

TEST_F(EntityPass, TheEleventhMarkerDropsTheOldest) {
    // The markers carry their number as x, so the first and last left show that number 0 was
    // dropped and the order kept.
    for (int i = 0; i < 11; ++i) Rendering::EntityRenderer::AddMoveMarker(float(i), 1);
    ASSERT_EQ(Rendering::Markers().size(), 10u);
    EXPECT_EQ(Rendering::Markers().front().x, 1);
    EXPECT_EQ(Rendering::Markers().back().x, 10);
    // Each is drawn in its frame of graphic 2961 until its four frames have played (60 ms each).
    List();
    int32_t drawn = 0;
    // Markers have no entity, so the null entity is what tells their records apart from the rest.
    for (const RenderEntry& x : Rendering::Entries()) drawn += x.entity == ECS::kNull && x.frame == 0;
    EXPECT_EQ(drawn, 10);
    // The List call above started the animation. Four frames of 60 ms end at 240 ms, so at 239 the
    // markers must still be there and one millisecond later they must be gone.
    HAL::Clock::Advance(239);
    List();
    EXPECT_EQ(Rendering::Markers().size(), 10u);
    HAL::Clock::Advance(1);
    List();
    EXPECT_TRUE(Rendering::Markers().empty());
}

TEST_F(EntityPass, AMarkerPlaysFromTheFirstFrameThatShowsIt) {
    // The click's frame can come long after the click on a slow machine: the marker still starts whole.
    Rendering::EntityRenderer::AddMoveMarker(4, 4);
    HAL::Clock::Advance(1000);
    // Calling this also builds the list, and the first call is what starts the marker's time.
    const auto frames = [&] {
        List();
        std::vector<int32_t> shown;
        for (const RenderEntry& x : Rendering::Entries())
            if (x.entity == ECS::kNull) shown.push_back(x.frame);
        return shown;
    };
    // The 1000 ms spent waiting would be far past the end if time ran from the click. Counted from
    // this call, 130 ms is frame 130 / 60 = 2, and 240 ms is the end.
    EXPECT_EQ(frames(), std::vector<int32_t>{0});
    HAL::Clock::Advance(130);
    EXPECT_EQ(frames(), std::vector<int32_t>{2});
    HAL::Clock::Advance(110);
    EXPECT_TRUE(frames().empty());
}

TEST_F(EntityPass, AFlashBlinksForOneAndAHalfSeconds) {
    const ECS::Entity e = Put(3, 3, kHouse);
    world.registry.Emplace<C::Selectable>(e);
    const HAL::PaletteColor c = HAL::GraphicCache::Get().GetPaletteColor(241);
    Rendering::EntityRenderer::Flash(world.registry, e, false);
    struct Case {
        uint32_t at;
        bool shown;
    };
    uint32_t now = 0;
    for (const Case k : {Case{100, true}, Case{300, false}, Case{600, true}, Case{1280, false}, Case{1501, false}}) {
        SCOPED_TRACE(k.at);
        // The times in the table count from the start of the flash, while Advance takes a step, so
        // the time already passed is subtracted.
        HAL::Clock::Advance(k.at - now);
        now = k.at;
        List();
        ASSERT_EQ(Of(e).size(), 1u);
        // The field is an index into Marks(), and a negative value means the entity has no mark in
        // this frame.
        EXPECT_EQ(Of(e)[0].mark >= 0, k.shown);
        if (k.shown) {
            const Rendering::SelectionMark& m = Rendering::Marks()[size_t(Of(e)[0].mark)];
            EXPECT_EQ(Argb(m.r, m.g, m.b), Argb(c));
        }
    }
    EXPECT_EQ(Rendering::Flashes()[7].active, 0);
}

TEST_F(EntityPass, EightBusyFlashSlotsTakeOnlyAnExclusiveFlash) {
    std::vector<ECS::Entity> es;
    for (int i = 0; i < 9; ++i) es.push_back(Put(float(i), 0, kHouse));
    for (int i = 0; i < 8; ++i) Rendering::EntityRenderer::Flash(world.registry, es[size_t(i)], false);
    const auto before = Rendering::Flashes();
    // With all eight slots busy, an ordinary ninth flash is dropped and the slots keep their
    // entities.
    Rendering::EntityRenderer::Flash(world.registry, es[8], false);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Rendering::Flashes()[i].entity, before[i].entity);
        EXPECT_EQ(Rendering::Flashes()[i].active, 1);
    }
    // An exclusive flash ends the others first, so it finds room even when the slots are full.
    Rendering::EntityRenderer::Flash(world.registry, es[8], true);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(Rendering::Flashes()[i].active, 0);
    EXPECT_EQ(Rendering::Flashes()[7].active, 1);
    EXPECT_EQ(Rendering::Flashes()[7].entity, es[8]);
    // A destroyed entity stops flashing and gets no mark.
    world.registry.Destroy(es[8]);
    List();
    EXPECT_EQ(Rendering::Flashes()[7].active, 0);
    EXPECT_TRUE(Rendering::Marks().empty());
}

TEST_F(EntityPass, TheHealthBarSplitsGreenAndRed) {
    struct Case {
        int32_t hp;
        int32_t green;
    };
    // Green is 24 * hit points / maximum, kept within 0 to 24, but any living unit gets at least
    // one pixel: 1 of 100 would be 0.24 and still shows 1.
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{-5, 0}, Case{50, 12}, Case{100, 24}, Case{250, 24}}) {
        SCOPED_TRACE(c.hp);
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        Rendering::SetZoom(win.renderer, 1);
        SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
        SDL_RenderClear(win.renderer);
        Rendering::SelectionMark m;
        m.x = 100;
        m.y = 100;
        m.bar = 1;
        m.hit_points = c.hp;
        m.maximum = 100;
        Rendering::DrawHealthBar(win.renderer, m);
        const Picture p = GameFrame();
        // The bar's top is floor(100 - 57.6) = 42, so it covers rows 42 and 43 and, being 24 wide
        // and centred on x = 100, columns 88 to 111.
        const int32_t top = int32_t(std::floor(100 - (0.4f + 2.0f) * 24));
        for (int32_t x = 88; x < 112; ++x)
            for (int32_t y = top; y < top + 2; ++y)
                EXPECT_EQ(p.At(x, y), x < 88 + c.green ? Argb(0, 255, 0) : Argb(255, 0, 0)) << x << "," << y;
        // The pixels just left, right and below must stay black, which fixes the bar's size
        // exactly.
        EXPECT_EQ(p.At(87, top), Argb(0, 0, 0));
        EXPECT_EQ(p.At(112, top), Argb(0, 0, 0));
        EXPECT_EQ(p.At(100, top + 2), Argb(0, 0, 0));
    }
}

TEST_F(EntityPass, ZoomedOutMarksStayOneScreenPixelWide) {
    SDL_Renderer* sdl = win.renderer;
    SDL_SetRenderTarget(sdl, win.game_frame);
    Rendering::SetZoom(sdl, 1);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    // At zoom 0.5 a line one world pixel wide could fall between screen pixels, so marks are drawn
    // thicker in world units to keep the ring whole.
    Rendering::SetZoom(sdl, 0.5f);
    Rendering::SelectionMark m;
    m.x = 400;
    m.y = 400;
    m.size_a = m.size_b = 1;
    m.ellipse = 0;
    m.bar = 1;
    m.hit_points = m.maximum = 10;
    std::vector<SDL_Point> scratch;
    Rendering::DrawOutline(sdl, m, scratch);
    Rendering::DrawHealthBar(sdl, m);
    // World point (400, 400) is screen point (200, 200) in the frame read below.
    Rendering::SetZoom(sdl, 1);
    const Picture p = GameFrame();
    // The diamond (world corners 96 pixels out, screen 48) is drawn with 2 x 2 world squares: every
    // screen row between its top and bottom corners holds ring pixels on both sides.
    for (int32_t y = 200 - 23; y <= 200 + 23; ++y) {
        int32_t left = 0, right = 0;
        for (int32_t x = 100; x < 200; ++x) left += p.At(x, y) == Argb(255, 255, 255);
        for (int32_t x = 200; x < 300; ++x) right += p.At(x, y) == Argb(255, 255, 255);
        EXPECT_GT(left, 0) << y;
        EXPECT_GT(right, 0) << y;
    }
    // The bar is 4 world pixels tall: 2 screen rows.
    int32_t rows = 0;
    // The bar is full, so it is green across, and column 200 passes through its middle above the
    // mark.
    for (int32_t y = 0; y < 200; ++y) rows += p.At(200, y) == Argb(0, 255, 0);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(scratch.empty(), false);
}

TEST_F(EntityPass, AnSlpUsedAboveLayerTenIsStanding) {
    EXPECT_TRUE(Rendering::GroundLevel(kFlat));
    EXPECT_TRUE(Rendering::GroundLevel(kHouseShadow));
    EXPECT_FALSE(Rendering::GroundLevel(kHouse));
    // Numbers that no graphic names, below zero or far past the table, are not ground-level.
    EXPECT_FALSE(Rendering::GroundLevel(-1));
    EXPECT_FALSE(Rendering::GroundLevel(99999));
    // A second graphic now uses the shadow sheet at layer 20. One use above layer 10 is enough to
    // make the whole sheet standing.
    Core::ConfigManager::Get().graphic_table[2990] = {2990, kHouseShadow, 1, 1, 20};
    // The reset stands between the change and the next question, so that the answer is worked out
    // from the changed table.
    Rendering::ResetEntityState();
    EXPECT_FALSE(Rendering::GroundLevel(kHouseShadow));
    EXPECT_TRUE(Rendering::GroundLevel(kFlat));
    // A ground-level sprite is drawn under the fog, by the first pass; a standing one is not.
    const ECS::Entity flat = Put(3, 3, kFlat), house = Put(6, 6, kHouse);
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    Rendering::EntityRenderer::DrawGroundLevel(world, renderer, win.renderer, 0);
    const Picture p = GameFrame();
    EXPECT_EQ(Of(flat)[0].ground_level, 1);
    EXPECT_EQ(Of(house)[0].ground_level, 0);
    EXPECT_EQ(p.At(int32_t(Of(flat)[0].anchor_x), int32_t(Of(flat)[0].anchor_y)), Colour(70));
    // Only the ground pass has run, so this point, which lies inside the house's body, must still
    // be black.
    EXPECT_EQ(p.At(int32_t(Of(house)[0].anchor_x), int32_t(Of(house)[0].anchor_y) - 40), Argb(0, 0, 0));
}

TEST_F(EntityPass, ABandedSheetDrawsFromTheBandOfItsFrame) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    // Two 300 x 300 frames do not fit one 512 page side by side or stacked, which forces the sheet
    // into bands. The limits must be set before the sheet is first used.
    cache.first_page_side = cache.page_side = cache.largest_page_side = 512;
    const ECS::Entity e = Put(3, 3, kTall);
    SpriteOf(e).fixedFrame = 1;
    const Picture p = Draw();
    ASSERT_EQ(Of(e).size(), 1u);
    const RenderEntry r = Of(e)[0];
    ASSERT_NE(cache.Art(kTall, 1).bands, nullptr);
    // Colour 81 belongs to frame 1. Reading the band of frame 0 would give 80.
    EXPECT_EQ(p.At(int32_t(r.anchor_x), int32_t(r.anchor_y) - 100), Colour(81));
}

} // namespace
