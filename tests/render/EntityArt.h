// The entity passes' fixture: a graphics archive and palette of the test's own, made with the sample
// writers (every sheet's look is known here, whatever the generated samples draw), the graphics table
// naming them, a world of hand-placed entities, and a frame to draw into.
#pragma once

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Rules.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "render/StandingPass.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Selection.h"
#include "tests/SdlWindow.h"
#include "tests/TempFolder.h"
#include "tools/samples/DrsWriter.h"
#include "tools/samples/PaletteWriter.h"
#include "tools/samples/SlpWriter.h"
#include "ui/InputManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

namespace fm_test::entity_art {

namespace C = ECS::Components;

// Sheets of the fixture archive, and the graphics naming them (graphic id = SLP id unless noted).
inline constexpr int32_t kWalker = 100;      // 8 angles, only 0..4 stored; angle a in colour 10 + a
inline constexpr int32_t kWalkerFull = 101;  // the same with all 8 angles stored
inline constexpr int32_t kHouse = 200;       // 100 x 100 block in colour 50, its own shadow plane below
inline constexpr int32_t kHouseShadow = 201; // a separate shadow sheet
inline constexpr int32_t kLow = 300;         // a 40 x 64 block in colour 60
inline constexpr int32_t kFlat = 400;        // a ground-level sheet (layer 5)
inline constexpr int32_t kTall = 500;        // two 300 x 300 frames on shelves of their own, cut into bands on small pages
inline constexpr int32_t kSoldier = 600;     // two 4-pixel legs 8 pixels apart, outline pixels round them
inline constexpr int32_t kWall = 700;        // 16 frames of a 20 x 30 block in colours 120 + frame
inline constexpr int32_t kMarker = 2961;
inline constexpr int32_t kFlag = 2962;

// Palette index i is (i, 37 i mod 256, 255 - i): the red channel names the index.
inline uint32_t Colour(int32_t index) {
    const uint8_t i = uint8_t(index);
    return Argb(i, uint8_t(i * 37), uint8_t(255 - i));
}

inline Samples::SlpPicture Block(int32_t w, int32_t h, int32_t hx, int32_t hy, uint8_t colour) {
    Samples::SlpPicture p = Samples::BlankPicture(w, h, hx, hy);
    std::fill(p.kind.begin(), p.kind.end(), Samples::Pixel::Colour);
    std::fill(p.value.begin(), p.value.end(), colour);
    return p;
}

// A villager-sized body with a two-pixel outline band down each side (outline pixels are drawn only in
// the outline layer) and player shades in its middle rows.
inline Samples::SlpPicture Walker(uint8_t colour) {
    Samples::SlpPicture p = Block(20, 40, 10, 38, colour);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x : {0, 1, 18, 19}) p.kind[size_t(y * 20 + x)] = Samples::Pixel::Outline;
    return p;
}

inline std::vector<Samples::DrsEntryIn> Sheets() {
    using Samples::SlpPicture;
    std::vector<std::pair<int32_t, std::vector<SlpPicture>>> sheets;
    std::vector<SlpPicture> half, full;
    for (int a = 0; a < 8; ++a) {
        if (a <= 4) half.push_back(Walker(uint8_t(10 + a)));
        full.push_back(Walker(uint8_t(10 + a)));
    }
    sheets.push_back({kWalker, half});
    sheets.push_back({kWalkerFull, full});
    SlpPicture house = Block(100, 100, 50, 80, 50);
    for (int32_t y = 90; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) house.kind[size_t(y * 100 + x)] = Samples::Pixel::Shadow;
    sheets.push_back({kHouse, {house}});
    SlpPicture shadow = Samples::BlankPicture(60, 20, 30, 10);
    std::fill(shadow.kind.begin(), shadow.kind.end(), Samples::Pixel::Shadow);
    sheets.push_back({kHouseShadow, {shadow}});
    sheets.push_back({kLow, {Block(40, 64, 20, 60, 60)}});
    sheets.push_back({kFlat, {Block(40, 20, 20, 10, 70), Block(40, 20, 20, 10, 71)}});
    sheets.push_back({kTall, {Block(300, 300, 150, 290, 80), Block(300, 300, 150, 290, 81)}});
    SlpPicture soldier = Samples::BlankPicture(20, 40, 10, 38);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x : {4, 5, 6, 7, 12, 13, 14, 15}) {
            soldier.kind[size_t(y * 20 + x)] = Samples::Pixel::Colour;
            soldier.value[size_t(y * 20 + x)] = 90;
        }
    sheets.push_back({kSoldier, {soldier}});
    std::vector<SlpPicture> wall;
    for (int f = 0; f < 16; ++f) wall.push_back(Block(20, 30, 10, 25, uint8_t(120 + f)));
    sheets.push_back({kWall, wall});
    std::vector<SlpPicture> marker;
    for (int f = 0; f < 4; ++f) marker.push_back(Block(8, 8, 4, 4, uint8_t(100 + f)));
    sheets.push_back({kMarker, marker});
    sheets.push_back({kFlag, {Block(6, 12, 0, 12, 110), Block(6, 12, 0, 12, 111)}});
    std::vector<Samples::DrsEntryIn> out;
    for (auto& [id, frames] : sheets) {
        std::string reason;
        out.push_back(Samples::DrsEntryIn{uint32_t(id), Samples::SlpBytes(frames, reason)});
        EXPECT_EQ(reason, "") << id;
    }
    return out;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

class EntityPass : public SdlWindow {
protected:
    void SetUp() override {
        SdlWindow::SetUp();
        saved_ = std::make_unique<Core::ArtTables>(static_cast<const Core::ArtTables&>(Core::ConfigManager::Get()));
        Core::InputManager::Get() = Core::InputManager::Record{};
        OpenFrame(640, 480);
        std::string reason;
        const std::string archive = TestFile("graphics.drs"), palette = TestFile("main.pal");
        ASSERT_TRUE(WriteFile(archive, Samples::DrsBytes({{Samples::DrsKind("slp "), Sheets()}}, reason))) << reason;
        std::vector<Samples::Rgb> colours;
        for (int i = 0; i < 256; ++i) colours.push_back(Samples::Rgb{uint8_t(i), uint8_t(i * 37), uint8_t(255 - i)});
        const std::string text = Samples::JascPaletteText(colours);
        ASSERT_TRUE(WriteFile(palette, std::vector<uint8_t>(text.begin(), text.end())));
        ASSERT_TRUE(InitCache(archive, palette));

        Core::ArtTables& cfg = Core::ConfigManager::Get();
        cfg.graphic_table.assign(3000, Core::ArtTables::UnitGraphic{});
        for (const auto [id, frames, angles, layer] :
             std::initializer_list<std::array<int32_t, 4>>{{kWalker, 1, 8, 20}, {kWalkerFull, 1, 8, 20}, {kHouse, 1, 1, 20},
                                                          {kHouseShadow, 1, 1, 5}, {kLow, 1, 1, 20}, {kFlat, 2, 1, 5},
                                                          {kTall, 2, 1, 20}, {kSoldier, 1, 1, 20}, {kWall, 1, 1, 20}, {kMarker, 4, 1, 20},
                                                          {kFlag, 2, 1, 20}})
            cfg.graphic_table[size_t(id)] = Core::ArtTables::UnitGraphic{id, id, frames, angles, layer};
        renderer.view_width = 640;
        renderer.view_height = 480;
        renderer.camera_x = -320;
        renderer.camera_y = -100;
        HAL::Clock::Hold(10000);
        Core::g_local = 1;
    }

    void TearDown() override {
        static_cast<Core::ArtTables&>(Core::ConfigManager::Get()) = *saved_;
        Core::InputManager::Get() = Core::InputManager::Record{};
        SdlWindow::TearDown();
    }

    // The world's tables: units with interface cards (footprint size, outline, selection effect) and
    // rules (class, damage and garrison graphics) as the test sets them, then Use.
    void Use() {
        Core::Tables::Set set;
        set.rules = std::make_shared<const Core::Rules::Tables>(rules);
        set.art = std::make_shared<const Core::ArtTables>(static_cast<const Core::ArtTables&>(Core::ConfigManager::Get()));
        world.TakeSetup(Core::GameSetup{}, ECS::Data::Make(std::move(set)));
    }
    Core::Rules::UnitRules& Rule(int32_t unit) {
        if (rules.units.size() <= size_t(unit)) rules.units.resize(size_t(unit) + 1);
        rules.units[size_t(unit)].present = 1;
        return rules.units[size_t(unit)];
    }
    Core::ArtTables::UnitInterface& Card(int32_t unit) { return Core::ConfigManager::Get().unit_interfaces[unit]; }

    // An entity at (x, y) tiles showing sheet slp, owned by player.
    ECS::Entity Put(float x, float y, int32_t slp, uint8_t player = 1) {
        ECS::Registry& r = world.registry;
        const ECS::Entity e = r.Create();
        const C::Vector2D at{Core::Fixed32{int64_t(double(x) * 4294967296.0)}, Core::Fixed32{int64_t(double(y) * 4294967296.0)}};
        r.Emplace<C::Transform>(e, C::Transform{at, at});
        C::Sprite s;
        s.art = slp;
        s.angleCount = 1;
        r.Emplace<C::Sprite>(e, s);
        r.Emplace<C::Owner>(e, C::Owner{player});
        return e;
    }
    C::Sprite& SpriteOf(ECS::Entity e) { return world.registry.Get<C::Sprite>(e); }

    // The records of entity e, in list order.
    std::vector<Rendering::RenderEntry> Of(ECS::Entity e) {
        std::vector<Rendering::RenderEntry> out;
        for (const Rendering::RenderEntry& r : Rendering::Entries())
            if (r.entity == e) out.push_back(r);
        return out;
    }

    // Builds the list only (no drawing).
    void List(float alpha = 0) { Rendering::EntityRenderer::DrawGroundLevel(world, renderer, nullptr, alpha); }

    // Both passes into the game frame at the renderer's zoom, over a black ground.
    Picture Draw(float alpha = 0) {
        SDL_Renderer* sdl = win.renderer;
        SDL_SetRenderTarget(sdl, win.game_frame);
        SDL_RenderSetScale(sdl, 1, 1);
        SDL_RenderSetViewport(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        Rendering::SetZoom(sdl, renderer.zoom);
        Rendering::EntityRenderer::DrawGroundLevel(world, renderer, sdl, alpha);
        Rendering::EntityRenderer::DrawStanding(renderer, sdl);
        Rendering::SetZoom(sdl, 1);
        return GameFrame();
    }

    ECS::Simulation world;
    Rendering::Renderer renderer;
    Core::Rules::Tables rules;

private:
    std::unique_ptr<Core::ArtTables> saved_;
};

} // namespace fm_test::entity_art
