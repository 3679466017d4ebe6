// Rendering::EntityRenderer, first pass — builds the frame's draw list from the whole world, sorts it
// back to front and draws what lies under the fog: every shadow and every sprite flat on the ground.
// The standing pass (render/StandingPass.h) draws the rest of the same list after the fog, and picking
// searches the list the last frame left behind.
//
//   RenderEntry, SelectionMark   one draw record, one selection mark
//   Entries, Marks               the frame's lists (kept between frames, emptied, never freed)
//   Markers, Flashes             move-order markers (at most 10) and flash slots (8)
//   DrawGroundLevel              the pass; AddMoveMarker, Flash for the input and the alerts
//   DrawSprite, DrawInto         one record drawn, or drawn into an off-screen layer as a silhouette
//   ColourOf, GroundLevel        whose colours an entity wears; whether an SLP lies flat on the ground
//   FrameOf, PieceFrameOf        the frame a sprite or one of its pieces is drawn with, and its mirroring
//   DrawOutline, DrawDots,       the parts of a selection mark
//   DrawHealthBar, DrawBadge
//
// Positions are world pixels relative to the camera at zoom 1 (the renderer's scale is the zoom).
// Wall-clock looks (markers, flags, flashes, overlays) run on HAL::Clock. Main thread only.
#pragma once

#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ECS { struct Simulation; }
namespace ECS::Components { struct Sprite; struct SpritePiece; }
namespace HAL { struct GraphicAtlas; }

namespace Rendering {

struct Renderer;

// One draw record; every record starts zeroed with mark -1.
struct RenderEntry {
    float depth = 0;                // tile x + tile y of the ground point: the first sort key
    ECS::Entity entity = ECS::kNull;  // null for markers, flags, ghosts and the placement outline
    SDL_Texture* texture = nullptr;
    uint8_t selected = 0;
    float anchor_x = 0, anchor_y = 0;  // the ground point on screen
    int32_t mark = -1;              // index into Marks(); -1 none
    int32_t layer = 0;              // the second sort key
    SDL_Texture* shadow_texture = nullptr;
    uint8_t shadow_mirrored = 0;
    SDL_Rect shadow_source{};
    SDL_FRect shadow_destination{};
    SDL_Texture* outline_texture = nullptr;
    SDL_Rect outline_source{};
    int32_t player = 1;
    SDL_Rect source{};
    SDL_FRect destination{};
    const HAL::GraphicAtlas* atlas = nullptr;  // coverage for the outline test and picking
    int32_t frame = 0;
    uint32_t box_colour = 0;        // 0xAARRGGBB of the plain box of an entity without art
    float box_width = 0, box_height = 0;
    uint8_t mirrored = 0;
    uint8_t ground_level = 0;       // 1: drawn under the fog by the first pass
    uint8_t fogged = 0;             // its tile is out of the local player's sight
    uint8_t ghost_kind = 0;         // 1, 2, 3: a placement ghost (allowed; refused main; refused annex)
};

// The ring, bar and badge of a selected or flashing entity.
struct SelectionMark {
    int32_t x = 0, y = 0;           // screen centre, rounded
    float size_a = 0.2f, size_b = 0.2f;  // half extents in tiles along the two map axes
    uint8_t ellipse = 1;
    uint8_t bar = 0;
    float bar_height = 2.0f;
    int32_t hit_points = 0, maximum = 0;
    int32_t group = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct Marker {
    float x = 0, y = 0;   // tiles
    uint32_t tick = 0;    // HAL::Clock::Ticks when first drawn
    bool drawn = false;
};

struct FlashSlot {
    ECS::Entity entity = ECS::kNull;
    uint32_t tick = 0;
    uint8_t active = 0;
};

inline constexpr size_t kMaxMarkers = 10;
inline constexpr size_t kFlashSlots = 8;
inline constexpr int32_t kMarkerGraphic = 2961;
inline constexpr int32_t kFlagGraphic = 2962;
inline constexpr uint32_t kGroupBadgeSheet = 50403;

std::vector<RenderEntry>& Entries();
std::vector<SelectionMark>& Marks();
std::vector<Marker>& Markers();
std::array<FlashSlot, kFlashSlots>& Flashes();
// The world's tick x 16 of the last ground pass; the ghost tint pulses on it.
extern uint64_t g_game_ms;

// Back to the start: lists, markers, flashes, the shadow and ground-level tables (tests' hook).
void ResetEntityState();

// Record a before record b in the draw order: depth, layer, page, entity id (unsigned).
bool DrawsBefore(const RenderEntry& a, const RenderEntry& b);

namespace EntityRenderer {

// alpha: the fraction of the current tick, placing moving entities between their two positions. A null
// target builds and sorts the lists without drawing.
void DrawGroundLevel(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* target, float alpha);

// A move-order marker at (x, y) tiles; the oldest goes when 10 are held.
void AddMoveMarker(float x, float y);

// Blinks entity's mark (its whole's, for a piece) for 1.5 s; exclusive clears the other flashes first.
// Dropped when all 8 slots are busy or the entity is not valid.
void Flash(const ECS::Registry& registry, ECS::Entity entity, bool exclusive);

} // namespace EntityRenderer

// With a texture: the source copied to the destination (mirrored when set). Without one: the box
// centred on the anchor, when it has a size. Otherwise nothing.
void DrawSprite(SDL_Renderer* sdl, const RenderEntry& entry);
// The record's sprite into the current target from texture, as a black silhouette or, with erase, cut
// out of it. The texture's colour and blend mode are restored.
void DrawInto(SDL_Renderer* sdl, SDL_Texture* texture, const RenderEntry& entry, bool erase);
// The same into the reordered pass of render/SpriteBatch.h (drawn by its Draw).
void QueueInto(SDL_Texture* texture, const RenderEntry& entry, bool erase);
// The record (as DrawSprite) into the reordered pass, after its mark's ring when given.
void QueueSprite(SDL_Renderer* sdl, const RenderEntry& entry, const SelectionMark* mark);
// The part of the view the world shows in (Renderer::shown_area), in the passes' coordinates (zoom 1
// pixels from the camera).
SDL_FRect ViewArea(const Renderer& renderer);

// The player whose colours the entity wears: its owner; a fog copy's source owner; else 1.
int32_t ColourOf(const ECS::Registry& registry, ECS::Entity entity);
// True when every graphic using the SLP lies at layer 10 or below (flat on the ground).
bool GroundLevel(int32_t slp);
// The draw layer of an SLP: that of the first graphic (by id) that uses it; 0 when none does.
int32_t LayerOfSlp(int32_t slp);

// The frame of its art a sprite is drawn with, and whether mirrored. An oriented sprite shows the stored
// angle its facing falls in, and the angles past the half as mirror images of those before it; `stored`
// is the number of frames its art holds (below 0: not known, no angle is held to it).
struct DrawnFrame {
    int64_t frame = 0;
    bool mirrored = false;
};
DrawnFrame FrameOf(const ECS::Components::Sprite& sprite, int64_t stored);
// The same for one piece of a sprite of several pieces, which has its own angles and frames.
DrawnFrame PieceFrameOf(const ECS::Components::Sprite& sprite, const ECS::Components::SpritePiece& piece);

// The mark's diamond or ellipse, at least one screen pixel wide at any zoom; scratch is emptied first.
void DrawOutline(SDL_Renderer* sdl, const SelectionMark& mark, std::vector<SDL_Point>& scratch);
// Squares of side size centred on the pixel centres of points, in one fill.
void DrawDots(SDL_Renderer* sdl, const std::vector<SDL_Point>& points, float size);
// The 24-pixel bar above the mark: green for the hit points left, red for the rest. With within (the
// passes' view), nothing when the bar lies wholly outside it.
void DrawHealthBar(SDL_Renderer* sdl, const SelectionMark& mark, const SDL_FRect* within = nullptr);
// The control-group number beside the mark (groups 1 to 9); within as for the bar.
void DrawBadge(SDL_Renderer* sdl, const SelectionMark& mark, const SDL_FRect* within = nullptr);

} // namespace Rendering
