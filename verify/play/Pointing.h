// What the interface checks share to drive the game's own input: the process-wide state they change,
// kept and put back; a camera pointed at a tile; mouse events as a window would send them; one entity
// selected; and one ground-level pass of the world so that the pointer finds the art under it.
//
//   KeptInterface      the profile, the input manager's record and the interface state, put back on exit
//   Camera, CameraOn   a camera record; one that shows a tile at the frame's centre
//   MouseButton, MouseMotion   left-button and motion events, every other field zero
//   SelectOnly         every Selectable's byte set to whether it is the entity
//   GroundPass         one ground-level pass from far away on an 8 x 8 software canvas
#pragma once

#include "core/Profile.h"
#include "render/EntityDrawList.h"
#include "render/InputRecord.h"
#include "render/Renderer.h"
#include "sim/Registry.h"
#include "sim/UnitComponents.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceLayout.h"

#include <SDL.h>

#include <cstdint>

namespace Verify {

// Kept as it was when made and put back when it goes, on every way out of a check, so that no check's
// line depends on the checks run before it.
struct KeptInterface {
    Core::Profile::Options profile = Core::Profile::Current();
    Core::InputManager::Record input = Core::InputManager::Get();
    Rendering::HudStateRecord hud = Rendering::HudState();

    KeptInterface() = default;
    KeptInterface(const KeptInterface&) = delete;
    KeptInterface& operator=(const KeptInterface&) = delete;
    ~KeptInterface() {
        Core::Profile::Current() = profile;
        Core::InputManager::Get() = input;
        Rendering::HudState() = hud;
    }
};

inline Rendering::Renderer Camera(float x, float y, float zoom, float width, float height) {
    Rendering::Renderer r;
    r.camera_x = r.target_x = x;
    r.camera_y = r.target_y = y;
    r.zoom = r.target_zoom = zoom;
    r.view_width = width;
    r.view_height = height;
    return r;
}

// The tile (x, y) shows at the centre of a frame of w x h at the zoom.
inline Rendering::Renderer CameraOn(float x, float y, float zoom, int32_t w, int32_t h) {
    return Camera((x - y) * 48 - static_cast<float>(w) / 2 / zoom, (x + y) * 24 - static_cast<float>(h) / 2 / zoom,
                  zoom, static_cast<float>(w), static_cast<float>(h));
}

inline SDL_Event MouseButton(uint32_t type, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MouseMotion(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline void SelectOnly(ECS::Registry& registry, ECS::Entity entity) {
    if (ECS::Storage<ECS::Components::Selectable>* s = registry.FindStorage<ECS::Components::Selectable>())
        s->Each([&](ECS::Entity e, ECS::Components::Selectable& sel) { sel.selected = e == entity ? 1 : 0; });
}

// The pointer finds entities by the art the last ground pass drew; without a canvas the pass is left out.
inline void GroundPass(ECS::Simulation& world) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* canvas = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (surface && canvas) {
        Rendering::Renderer far = Camera(-1000000.0f, -1000000.0f, 1.0f, 1600, 900);
        far.target_x = far.target_y = 0;
        Rendering::EntityRenderer::DrawGroundLevel(world, far, canvas, 1.0f);
    }
    if (canvas) SDL_DestroyRenderer(canvas);
    if (surface) SDL_FreeSurface(surface);
}

} // namespace Verify
