// The input manager's fixture: a hidden window whose 1024 x 768 game frame fills it (so translated
// positions are the pushed ones), a world of two seats on the sample tables with the map revealed, a
// camera centred on tile (20, 20), and helpers that push SDL events through the window's translation
// into the input manager and pop what it queued for the world.
#pragma once

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/Profile.h"
#include "core/Media.h"
#include "platform/Clock.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/units/Units.h"
#include "tests/SdlWindow.h"
#include "tests/ui/PanelFixture.h"
#include "ui/InputManager.h"
#include "ui/MessageLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace InputTest {

namespace C = ECS::Components;
namespace IM = Core::InputManager;

// The unit and building types the input tests place.
constexpr int32_t kSoldier = 74;
constexpr int32_t kVillager = 83;
constexpr int32_t kHouse = 70;
constexpr int32_t kTownCenter = 109;
constexpr int32_t kTower = 79;
constexpr int32_t kTree = 348;
constexpr int32_t kDeer = 827;
constexpr int32_t kMonk = 125;

// Ids go in the order given, separated by spaces: 3 and 7 make "[3 7]", and an empty list makes
// "[]". Order therefore matters when two command texts are compared.
inline std::string Ids(const std::vector<Core::EntityId>& ids) {
    std::string s = "[";
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? " " : "") + std::to_string(ids[i]);
    return s + "]";
}

// Prints the raw fixed-point integers, so a comparison is exact and has no rounding to hide a
// difference. Fx scales by 2^32, so a coordinate of 1.5 appears as 6442450944.
inline std::string Pt(Core::Fixed32 x, Core::Fixed32 y) {
    return "(" + std::to_string(x.raw) + "," + std::to_string(y.raw) + ")";
}

// One queued command as a line: its kind and every field the input manager fills.
inline std::string CommandText(const Core::Command& command) {
    // The visitor is instantiated for each command kind, and if constexpr keeps just the branch
    // that fits, since the kinds have different fields. A kind without a branch reaches the last
    // else and prints its index alone: two such commands with different fields, even different
    // players, read the same.
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            // Built before the kind is known, so each kind in the variant must have a player field
            // or this does not compile.
            const std::string p = " p" + std::to_string(c.player);
            if constexpr (std::is_same_v<T, Core::MoveCommand>) return "Move " + std::to_string(c.unit) + " " + Pt(c.x, c.y) + p;
            else if constexpr (std::is_same_v<T, Core::GatherCommand>)
                return "Gather " + std::to_string(c.worker) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::AttackCommand>)
                return "Attack " + std::to_string(c.attacker) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::BuildCommand>)
                return "Build " + std::to_string(c.builder) + " u" + std::to_string(c.unit_id) + " " +
                       std::to_string(c.tile_x) + "," + std::to_string(c.tile_y) + p;
            else if constexpr (std::is_same_v<T, Core::RallyCommand>)
                return "Rally " + std::to_string(c.building) + " " + Pt(c.x, c.y) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::FormationMoveCommand>)
                return "FormationMove " + Ids(c.units) + " " + Pt(c.x, c.y) + " f" + std::to_string(int(c.formation)) + p;
            else if constexpr (std::is_same_v<T, Core::WaypointCommand>)
                return "Waypoint " + Ids(c.units) + " " + Pt(c.x, c.y) + " f" + std::to_string(int(c.formation)) + p;
            else if constexpr (std::is_same_v<T, Core::GarrisonCommand>)
                return "Garrison " + std::to_string(c.unit) + " " + std::to_string(c.holder) + p;
            else if constexpr (std::is_same_v<T, Core::DropOffCommand>)
                return "DropOff " + std::to_string(c.worker) + " " + std::to_string(c.drop_site) + p;
            else if constexpr (std::is_same_v<T, Core::RepairCommand>)
                return "Repair " + Ids(c.units) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::WallCommand>)
                return "Wall " + Ids(c.builders) + " u" + std::to_string(c.unit_id) + " " + std::to_string(c.tile_x0) + "," +
                       std::to_string(c.tile_y0) + "-" + std::to_string(c.tile_x1) + "," + std::to_string(c.tile_y1) + p;
            else if constexpr (std::is_same_v<T, Core::FlareCommand>) return "Flare " + Pt(c.x, c.y) + p;
            else if constexpr (std::is_same_v<T, Core::PatrolCommand>) return "Patrol " + Ids(c.units) + " " + Pt(c.x, c.y) + p;
            else if constexpr (std::is_same_v<T, Core::GuardCommand>)
                return "Guard " + Ids(c.units) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::FollowCommand>)
                return "Follow " + Ids(c.units) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::HealCommand>)
                return "Heal " + std::to_string(c.monk) + " " + std::to_string(c.target) + p;
            else if constexpr (std::is_same_v<T, Core::CancelTrainCommand>)
                return "CancelTrain " + std::to_string(c.building) + " " + std::to_string(c.queue_slot) + p;
            else return "command " + std::to_string(Core::CommandIndex<T>());
        },
        static_cast<const Core::CommandVariant&>(command));
}

// One line per command in queue order, each ended by a newline; no commands give an empty string.
// A test can thus check kinds, fields, order and count in one comparison.
inline std::string Texts(const std::vector<Core::Command>& commands) {
    std::string s;
    for (const Core::Command& c : commands) s += CommandText(c) + "\n";
    return s;
}

// The same decimal form CommandText gives the ids in a command, for building the expected text
// from an entity.
inline std::string Id(ECS::Entity e) { return std::to_string(ECS::RawOf(e)); }

// A tile coordinate as the input manager puts it into a command.
inline Core::Fixed32 Fx(float v) { return Core::Fixed32::FromRaw(static_cast<int64_t>(double(v) * 4294967296.0)); }

// A unit or a finished (or unfinished) building made for a test, selected or not; a null entity fails
// the test.
inline ECS::Entity SpawnIn(ECS::Simulation& world, int32_t unit, uint8_t player, float x, float y, bool selected) {
    const ECS::Entity e = ECS::Units::Spawn(world.registry, unit, player, C::Vector2D{Fx(x), Fx(y)});
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded and
    // the code goes on. That is why the null entity is tested again before its component is
    // touched, and why a caller can still receive kNull.
    EXPECT_NE(e, ECS::kNull) << "unit " << unit;
    if (e != ECS::kNull) world.registry.Get<C::Selectable>(e).selected = selected ? 1 : 0;
    return e;
}
inline ECS::Entity PlaceIn(ECS::Simulation& world, int32_t unit, uint8_t player, int x, int y, bool complete,
                           bool selected) {
    // Takes whole tiles, unlike SpawnIn's fractional position, and needs the world's grid as well
    // as its registry.
    const ECS::Entity e = ECS::Buildings::Place(world.registry, world.grid, unit, player, x, y, complete);
    EXPECT_NE(e, ECS::kNull) << "building " << unit;
    if (e != ECS::kNull) world.registry.Get<C::Selectable>(e).selected = selected ? 1 : 0;
    return e;
}

// The panel's tables and what the world's placement, art and sight read besides, once per process.
inline bool LoadWorldTables() {
    // The static's initialiser runs on the first call and its result is kept, a failure included:
    // later calls return the same answer without reading the files again.
    static const bool loaded = [] {
        if (!PanelTest::LoadSample()) return false;
        const std::string dir = PanelTest::SampleDir();
        Core::ConfigManager& cm = Core::ConfigManager::Get();
        std::string why;
        // The chain stops at the first loader that fails, so no later one runs and can replace the
        // reason printed below.
        const bool ok = cm.LoadTerrainData(dir + "terrain.json", &why) && cm.LoadAnimations(dir + "animations.json", &why) &&
                        cm.LoadShadows(dir + "shadows.json", &why) && cm.LoadAnnexes(dir + "annexes.dat.json", &why) &&
                        cm.LoadBuildingArt(dir + "buildings.json", &why) && Core::Media::Load(dir + "media.json", &why);
        if (!ok) std::fprintf(stderr, "[Test] sample tables: %s\n", why.c_str());
        return ok;
    }();
    return loaded;
}

// Much of what the input manager works with is process-wide (its record, the command queue, texts,
// profile, interface state), so SetUp resets or saves it and TearDown clears or restores it. A
// test usually spawns entities, calls Drawn if it will click on their art, sends events, then
// reads Queued, Lines, Flashing or the selection.
class Input : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        ASSERT_TRUE(LoadWorldTables());
        // The copy must be taken before LoadFile writes to the same table, or TearDown would put
        // the sample texts back instead of the earlier ones.
        saved_texts = Core::Strings::Texts();
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), PanelTest::SampleDir() + "strings.json"));
        saved_profile = Core::Profile::Current();
        Rendering::ResetInterfaceState();
        Rendering::ResetState();
        Rendering::Messages::Reset();
        IM::Get() = IM::Record{};
        Core::CommandQueue::Get().PopAllCommands();
        HAL::Clock::Hold(100000);
        // A fatal failure inside OpenFrame returns from OpenFrame alone; this wrapper makes it end
        // SetUp too.
        ASSERT_NO_FATAL_FAILURE(OpenFrame(1024, 768));
        const std::string art = std::string(FM_GAME_DIR) + "/assets/original/";
        ASSERT_TRUE(InitCache(art + "Data/graphics.drs", art + "interfac_extracted/50500.bina"));
        // Built from the current tables, so it has to come after LoadWorldTables.
        data = ECS::Data::Make(Core::Tables::Current());
        world = std::make_unique<ECS::Simulation>();
        Core::GameSetup setup;
        setup.reveal = Core::Reveal::All;
        // Slot 0 is present besides seats 1 and 2; it keeps civilisation 0 while both seats get 1.
        for (uint8_t p = 0; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        ASSERT_TRUE(ECS::Start::ForTest(*world, setup, data));
        Core::g_local = 1;
        // Set after the record was replaced above, which would have wiped it. The size is the one
        // given to OpenFrame and repeated in Drawn, so the three change together.
        IM::Get().frame_w = 1024;
        IM::Get().frame_h = 768;
        IM::LookAt(renderer, 20, 20);
    }
    void TearDown() override {
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
        // The frame size, the layers and the lists a drawn frame left, while their renderer lives.
        Rendering::ResetState();
        Rendering::ResetInterfaceState();
        IM::Get() = IM::Record{};
        // SDL keeps the modifier state for the whole process, so a Shift or Ctrl set by one test
        // would otherwise still be held in the next.
        SDL_SetModState(KMOD_NONE);
        Core::Profile::Current() = saved_profile;
        Core::Strings::Texts() = saved_texts;
        // The world is destroyed before the base class takes down the window.
        world.reset();
        fm_test::SdlWindow::TearDown();
    }

    ECS::Registry& Reg() { return world->registry; }

    ECS::Entity Spawn(int32_t unit, uint8_t player, float x, float y, bool selected = false) {
        return SpawnIn(*world, unit, player, x, y, selected);
    }
    ECS::Entity Place(int32_t unit, uint8_t player, int x, int y, bool complete = true, bool selected = false) {
        return PlaceIn(*world, unit, player, x, y, complete, selected);
    }
    // Writes the component directly, so a selection can be arranged without sending events or
    // queuing commands.
    void Select(ECS::Entity e, bool on = true) { Reg().Get<C::Selectable>(e).selected = on ? 1 : 0; }
    bool Selected(ECS::Entity e) { return Reg().Get<C::Selectable>(e).selected != 0; }
    std::vector<ECS::Entity> SelectedList() {
        std::vector<ECS::Entity> out;
        // The result follows the storage's order, which need not be the order of selection.
        for (ECS::Entity e : Reg().Storage<C::Selectable>().Entities())
            if (Reg().Get<C::Selectable>(e).selected) out.push_back(e);
        return out;
    }

    // The game-frame pixel tile (x, y) is drawn at (flat ground).
    SDL_Point Screen(float x, float y) const {
        // A step in tile x goes 48 pixels right and 24 down, a step in y 48 left and 24 down; the
        // camera is subtracted before the zoom is applied. With zoom 1 and the camera at (-512,
        // 576), tile (20, 20) lands on (512, 384), the middle of the frame, and tile (21, 20) on
        // (560, 408).
        const float z = renderer.zoom;
        return SDL_Point{static_cast<int>(std::lround(((x - y) * 48 - renderer.camera_x) * z)),
                         static_cast<int>(std::lround(((x + y) * 24 - renderer.camera_y) * z))};
    }

    // The frame's draw list, which clicks pick units from by their art.
    void Drawn() {
        // Call this after placing or moving entities and before clicking on them: the list shows
        // the world as it was at the call. Animation runs first because the drawing needs the
        // sprites' art.
        renderer.view_width = 1024;
        renderer.view_height = 768;
        ECS::Systems::AnimationSystem::Update(Reg(), 0);  // the sprites take their art
        Rendering::EntityRenderer::DrawGroundLevel(*world, renderer, nullptr, 0);
    }
    // A pixel of a standing unit's art: a little above its foot.
    SDL_Point OnArt(float x, float y) const {
        // Screen y grows downwards, so subtracting goes up: a foot at (512, 384) gives (512, 369).
        // The 15 pixels are not scaled by the zoom.
        const SDL_Point p = Screen(x, y);
        return SDL_Point{p.x, p.y - 15};
    }

    // The event is taken by value, so translation can change it without altering the caller's
    // copy.
    void Send(SDL_Event e) {
        win.TranslateEvent(e);
        IM::ProcessEvent(e, *world, renderer);
    }
    // Only builds the event; Send delivers it. Fields not set here, such as the window id, stay
    // zero.
    static SDL_Event Button(uint32_t type, uint8_t button, int x, int y, uint8_t clicks = 1) {
        SDL_Event e{};
        e.type = type;
        e.button.type = type;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // The held-button mask and the relative movement stay zero, even in a drag, so the event
    // itself does not tell that a button is down.
    void Motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        Send(e);
    }
    void Press(uint8_t button, SDL_Point p, uint8_t clicks = 1) { Send(Button(SDL_MOUSEBUTTONDOWN, button, p.x, p.y, clicks)); }
    void Release(uint8_t button, SDL_Point p, uint8_t clicks = 1) { Send(Button(SDL_MOUSEBUTTONUP, button, p.x, p.y, clicks)); }
    // For a double click, send one click with a count of 1 and then another with 2, as SDL numbers
    // them.
    void LeftClick(SDL_Point p, uint8_t clicks = 1) {
        Press(SDL_BUTTON_LEFT, p, clicks);
        Release(SDL_BUTTON_LEFT, p, clicks);
    }
    // The pointer jumps to the end in a single motion event, with no positions between.
    void Drag(SDL_Point from, SDL_Point to) {
        Press(SDL_BUTTON_LEFT, from);
        Motion(to.x, to.y);
        Release(SDL_BUTTON_LEFT, to);
    }
    // Sends the press alone; a test that needs the button up again calls Release.
    void RightClick(SDL_Point p) { Press(SDL_BUTTON_RIGHT, p); }
    // The modifier goes into this event only, not into SDL's global state; code that asks
    // SDL_GetModState needs SDL_SetModState as well. The scancode stays zero.
    static SDL_Event Key(uint32_t type, SDL_Keycode sym, uint16_t mod = KMOD_NONE, uint8_t repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    // Reading empties the queue, so a second call returns just what was queued since; keep the
    // result if it is checked twice.
    std::vector<Core::Command> Queued() { return Core::CommandQueue::Get().PopAllCommands(); }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (const Rendering::Messages::Line& l : Rendering::Messages::S().lines) out.push_back(l.text);
        return out;
    }
    std::vector<ECS::Entity> Flashing() {
        std::vector<ECS::Entity> out;
        // Inactive slots are skipped, as their entity is not flashing now.
        for (const Rendering::FlashSlot& f : Rendering::Flashes())
            if (f.active) out.push_back(f.entity);
        return out;
    }

    Core::Strings::Table saved_texts;
    Core::Profile::Options saved_profile;
    std::shared_ptr<const ECS::Data> data;
    std::unique_ptr<ECS::Simulation> world;
    Rendering::Renderer renderer;
};

} // namespace InputTest
