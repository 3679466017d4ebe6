// Rendering::FogRenderer — the fog of war of the local player over the terrain and the ground-level
// entities: ground never explored in solid black, ground explored but out of sight in a stipple of
// black pixels, the borders softened by the edge shapes of the mask atlas (render/EdgeTables.h). The
// fog is drawn as textured triangles following the ground's elevation into a layer of its own, thinned
// by the fog layer's pattern (render/Sprites.h), and laid over the world: two geometry calls and one
// pattern copy when the view or the fog changed (clipped to the pixels a change of tile states alters
// when nothing else changed), one layer copy every frame.
//
// Tile states: 0 unexplored, 1 explored, 2 in sight, 3 off the map. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ECS { struct Simulation; }
namespace ECS::Vision { struct Map; }
namespace Physics { struct Grid; }

namespace Rendering {

struct Renderer;

namespace FogRenderer {

inline constexpr uint8_t kUnexplored = 0;
inline constexpr uint8_t kExplored = 1;
inline constexpr uint8_t kInSight = 2;
inline constexpr uint8_t kOffMap = 3;

// Triangles of the fog's two layers: the stipple's and the black's.
struct Geometry {
    std::vector<SDL_Vertex> fog_vertices;
    std::vector<int32_t> fog_indices;
    std::vector<SDL_Vertex> black_vertices;
    std::vector<int32_t> black_indices;
};

struct State {
    std::string data_dir = "../assets/original/Data/";  // where TileEdge.Dat and BlkEdge.Dat lie
    uint8_t tables_tried = 0;
    uint8_t tables_loaded = 0;
    SDL_Texture* atlas = nullptr;
    // The drawn range (x0 .. x1 - 1, y0 .. y1 - 1) and its state grid with a margin of one tile.
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<uint8_t> grid;
    Geometry whole;  // of the last drawing of the whole layer
    Geometry part;   // of the last part drawn again over it
    // The fog drawn last, kept while nothing it was drawn from changes: the view, the tile states and
    // the ground's levels under the drawn range. Only a change draws the fog's geometry anew.
    SDL_Texture* drawn = nullptr;
    int32_t drawn_width = 0, drawn_height = 0;
    float drawn_camera_x = 0, drawn_camera_y = 0, drawn_zoom = 0;
    uint8_t drawn_black = 0;
    std::vector<uint8_t> drawn_grid;
    std::vector<int32_t> drawn_levels;
    std::vector<int32_t> levels;  // this frame's levels, compared with drawn_levels
    uint8_t drawn_empty = 0;     // the last drawing had no triangle
    int32_t redrawn = 0;         // drawings of the geometry since Forget (for tests and benchmarks)
    int32_t redrawn_part = 0;    // of them, those that drew only the part a change of tile states alters
    uint8_t drawn_whole = 0;     // the layer holds the last drawing in full (a part may be drawn over it)
    uint8_t unlaid = 0;          // the last drawing's layer could not be made: no black was laid
    // The layer is laid over the frame only where its triangles touch: rectangles of whole blocks of
    // kBlock pixels, made with each drawing.
    static constexpr int32_t kBlock = 32;
    std::vector<SDL_Vertex> cover_vertices;
    std::vector<int32_t> cover_indices;
    std::vector<uint8_t> cover_blocks;  // the blocks laid, row by row
};
State& Get();

// Draws the fog of Core::g_local over the current render target, which the caller scaled to the zoom.
void Draw(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl);

// The opaque black the next Draw lays over ground never explored, for the layers drawn under it to
// leave out: the vision map and player it reads, map null when this frame has no such black (another
// reveal, the whole map explored, no mask atlas, a layer that could not be made last time; the atlas
// is made here when not tried yet).
struct Veil {
    const ECS::Vision::Map* map = nullptr;
    uint8_t player = 0;
};
Veil VeilOf(ECS::Simulation& world, SDL_Renderer* sdl);

// Whether the veil covers every tile of x0 .. x1 - 1 by y0 .. y1 - 1 (never explored and not in sight,
// or off the map) and their ground stays within the margins Draw gives raised tiles (levels 0 to 8).
bool Veiled(const Veil& veil, const Physics::Grid& grid, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Destroys the mask atlas and the fog layer, clears the flags, the layer size, the grid and the
// geometry; the next Draw reads the tables again.
void Forget();

// Appends one tile's triangles showing mask cell to the geometry (opaque black vertices, positions
// ((wx - camera) x zoom), following the ground's corner levels).
void AddTile(std::vector<SDL_Vertex>& vertices, std::vector<int32_t>& indices, const Physics::Grid& grid, int32_t x,
             int32_t y, int32_t cell, float camera_x, float camera_y, float zoom);

// The shape index of the neighbours of (x, y) in the state grid whose state is in `set` (bit s for
// state s); a neighbour off the map counts as `edge_off` for edges, `corner_off` for corners.
int32_t NeighbourShape(const State& s, int32_t x, int32_t y, uint8_t set, bool edge_off, bool corner_off);

} // namespace FogRenderer
} // namespace Rendering
