// Rendering::UIRenderer — the minimap in its rectangle of the bottom panel: the ground in its terrain
// colours with slope shading and the local player's fog (two layers cached in textures and redrawn only
// when something changed), dots for objects, units, buildings and remembered buildings, the selection
// with rally marks, alerts, flares and the outline of what the camera shows.
//
//   DrawMinimapIn       the whole minimap into a rectangle of the current target
//   MinimapRect         the layout's minimap rectangle for a frame
//   MinimapProject, MinimapUnproject   tile <-> minimap point; the one is the exact inverse of the other
//   MinimapColour       a player's dot colour
//   GameSerial          the interface's count of games started; the layers follow it
//   MinimapDotLayers    whether the dots come from layers kept between changes of the world
//
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace ECS { struct Simulation; }

namespace Rendering {

struct Renderer;

namespace UIRenderer {

// The minimap into rect of the current render target; view is the part of the game frame that shows
// the world (frame pixels). Nothing for a rectangle below one pixel either way. by_steps: the world
// changes only through its steps between frames (a game), so a frame after no step shows the dots the
// last one found; otherwise (the editor) each frame compares where every entity stands and whose it is.
void DrawMinimapIn(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl, const SDL_FRect& rect,
                   const SDL_FRect& view, bool by_steps = false);

// The minimap rectangle of the layout for a frame of w x h.
SDL_FRect MinimapRect(int32_t w, int32_t h);

// Where tile position (tx, ty) of a map of map_w x map_h tiles lies in rect.
SDL_FPoint MinimapProject(const SDL_FRect& rect, float tx, float ty, int32_t map_w, int32_t map_h);
// The tile position under point (px, py) of rect; false outside the diamond or for an empty rectangle.
// A point on the diamond's edge is inside.
bool MinimapUnproject(const SDL_FRect& rect, float px, float py, int32_t map_w, int32_t map_h, float& tx,
                      float& ty);

// A player's minimap colour: "player_minimap" of terrain.json at the player's colour slot (the slot rule
// of the graphics cache), palette index 0 when the slot lies outside that list.
SDL_Color MinimapColour(uint8_t player);

// Counts the games started; the ground and fog layers are redrawn when it changes.
uint32_t& GameSerial();

// Whether the dots of objects, units and remembered buildings are kept in layers, drawn again only when
// the world changed (on); off, they are drawn into the frame each time, as the layers must show them.
bool& MinimapDotLayers();

// Lets go of the cached layers; destroys them while their renderer lives (destroy true).
void ForgetMinimap(bool destroy = true);

} // namespace UIRenderer
} // namespace Rendering
