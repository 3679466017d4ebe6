// Rendering — the composition of one chunk of terrain (8 x 8 tiles) into a texture for the chunk cache:
// each tile's art (a variant chosen by position), the art of neighbouring terrains of higher blend
// priority cut by the blend masks over its edges and corners, and raised tiles mapped onto a
// five-vertex shape lifted by their corners' levels and shaded by the slope light.
//
// The ground drawn is the ground as g_viewer last saw it (ECS::Fog::GroundSeen) when g_registry is
// set. The blend masks are one image of 97 x 49 cells: column = mask (0 .. 30), row = mode.
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Core { struct ArtTables; }
namespace ECS { class Registry; }
namespace Physics { struct Grid; }

namespace Rendering {

// A chunk's box in chunk pixel space (top corner of tile (x, y) at ((x - y) x 48, (x + y) x 24)).
struct ChunkBox {
    float x = 0;
    float y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
ChunkBox BoxOf(int32_t cx, int32_t cy);

inline constexpr int32_t kTileW = 97;
inline constexpr int32_t kTileH = 49;
inline constexpr int32_t kMasks = 31;
inline constexpr int32_t kMaxBlends = 512;  // a chunk draws at most this many
inline constexpr int32_t kBlendSheetW = 1960, kBlendSheetH = 1300;
inline constexpr int32_t kHillSheetW = 792, kHillSheetH = 408;

extern ECS::Registry* g_registry;  // whose remembered ground Compose draws; null: the grid's
extern uint8_t g_viewer;

// One frame of a terrain's atlas; texture null when there is no art.
struct TerrainTile {
    SDL_Texture* texture = nullptr;
    SDL_Rect source{0, 0, 0, 0};
};

// The variant frame of a terrain of `frames` frames at (x, y): 0 for one frame; else the f x f pattern
// of the largest f with f x f <= frames.
int32_t VariantIndex(int32_t frames, int32_t x, int32_t y);
// The edge-mask variant of a tile, (7x + 13y) mod 4.
int32_t BlendVariant(int32_t x, int32_t y);
// The mask row by the two blend types (clamped to 0 .. 7); 0 when the row is not below mask_sets.
int32_t GetBlendMode(int32_t own_type, int32_t neighbour_type, int32_t mask_sets);
// The mask rows of a mask image of width x height: height / 49 when taller than 97, else 1; 0 when
// the image cannot hold 31 masks of one row (no blends).
int32_t MaskSetsOf(int32_t width, int32_t height);

// One blend as planned: the neighbour terrain, its mask and mode.
struct BlendPlan {
    int32_t terrain = 0;
    int32_t mask = 0;
    int32_t mode = 0;
    friend bool operator==(const BlendPlan&, const BlendPlan&) = default;
};
// The blends over tile (x, y) of terrain own whose neighbours i (dx -1,0,1,1,1,0,-1,-1; dy
// -1,-1,-1,0,1,1,1,0) have terrains neighbours[i] (-1 off the map), appended to out in drawing order:
// lower priority first, each terrain's edge blend, then its lone corners.
void PlanBlends(const Core::ArtTables& art, int32_t own, const int32_t neighbours[8], int32_t x, int32_t y,
                int32_t mask_sets, std::vector<BlendPlan>& out);

namespace TerrainRenderer {
// The tile art of a terrain at (x, y): empty for an unknown terrain, one without art, a closed terrain
// archive, a missing atlas or frame.
TerrainTile GetTerrainTile(int32_t type, int32_t x, int32_t y);
} // namespace TerrainRenderer

// The state Compose keeps for the process.
struct ComposeState {
    std::string masks_path = "../assets/sprites/terrain/blendmasks.png";
    SDL_Texture* masks = nullptr;  // owned by the texture manager
    uint8_t masks_tried = 0;
    int32_t mask_sets = 1;
    SDL_Texture* blend_sheet = nullptr;
    SDL_Texture* hill_sheet = nullptr;
    // What the last Compose did, for the benchmark and the tests.
    int32_t last_blends = 0;      // blends planned (drawn: at most kMaxBlends)
    int32_t last_raised = 0;
    int32_t last_laid = 0;        // tiles laid, and of them without art
    int32_t last_bare = 0;
};
ComposeState& Composer();

// Clears target to transparent black and draws chunk (cx, cy) into it relative to box at scale 1;
// leaves the target set to it. The caller saves and restores the render state.
void Compose(SDL_Renderer* sdl, const Physics::Grid& grid, int32_t cx, int32_t cy, const ChunkBox& box,
             SDL_Texture* target);

// Destroys the sheets and forgets the masks (tests' reset; the masks texture is the texture manager's).
void ResetCompose();

} // namespace Rendering
