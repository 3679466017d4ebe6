// HAL::GraphicCache — the one place where archive art becomes textures. It owns the graphics,
// interface, terrain and game-data archives, the palettes and every texture made from sprite art, builds
// atlases on first request and keeps them, failures included, until Shutdown.
//
//   1. Records      GraphicFrame, GraphicAtlas, Layer
//   2. The cache    fields, Get, Init, OpenInterface, OpenGameData, Shutdown, RendererGone
//   3. Palettes     InterfacePalette, PaletteIndexForPlayer, ColourSlot, GetPaletteColor
//   4. Atlases      AtlasFrom, GetAtlas, GetInterfaceAtlas, GetInterfacePlayerLayer, DrawLayer, TextureOf
//   5. Art pages    ArtPlace, ArtBand; Art, Shadow, Outline, LayerPlace, Place, Fit; the frame's
//                   placing budget: Placed, PlaceDue, NewPlaceFrame
//   6. Textures     TextureManager: loose PNG and JPEG images by name
//
// Atlas layout: frames in frame order on shelves of width W (page side - 2, at most kAtlasWidth), one
// empty column between frames and one empty row between shelves; a frame wider than W widens the atlas to
// that frame, so coverage rows and painted surfaces always hold it. Failures are answers (null, false);
// input, output and texture failures write one "[HAL] " line. Main thread only.
#pragma once

#include "platform/Drs.h"
#include "platform/Palette.h"
#include "platform/Slp.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace HAL {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

inline constexpr int32_t kFirstPageSide = 1024;
inline constexpr int32_t kPageSide = 2048;
inline constexpr int32_t kLargestPageSide = 4096;
inline constexpr int32_t kAtlasWidth = 2046;
inline constexpr int32_t kDefaultTextureLimit = 16384;  // when the renderer does not say
inline constexpr uint32_t kMainPaletteId = 50500;
inline constexpr int64_t kAtlasMaxPixels = int64_t{1} << 28;  // larger layouts are refused (a 32 MiB mask)

// Where one frame lies in its atlas, in atlas pixels; all zero for a frame without a size.
struct GraphicFrame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotspot_x = 0;
    int32_t hotspot_y = 0;
};

struct GraphicAtlas {
    SDL_Texture* texture = nullptr;     // null: coverage only, too large for a texture, or nothing drawn
    std::vector<GraphicFrame> frames;   // one per sheet frame, in frame order
    int32_t width = 0;
    int32_t height = 0;
    bool valid = false;                 // false only for a cached failure, never handed out
    bool has_player_pixels = false;
    std::vector<uint8_t> coverage;      // bit y x width + x, least significant first, ceil(w x h / 8) bytes
    uint64_t serial = 0;                // new for every atlas made, for what is worked out from one

    // The coverage bit of pixel (x, y) of frame; false outside the frame, for no frame or no coverage.
    bool Covers(int32_t frame, int32_t x, int32_t y) const;
};

// What DrawLayer paints.
enum class Layer : uint8_t {
    Colour = 0,    // drawn pixels that are not player-coloured, from the given palette
    Player = 1,    // only the player-colour pixels, in the player's colours
    Whole = 2,     // both
    Shadow = 3,    // the shadow plane, opaque black
    Outline = 4,   // the outline plane, opaque white
    Coverage = 5,  // nothing: the coverage mask and player flag alone
};

// One band of a sheet cut along its shelves: atlas row r of the band lies at page row r + y_offset.
struct ArtBand {
    int32_t first_row = 0;           // atlas row of the band's first shelf
    SDL_Texture* texture = nullptr;  // null when the band could not be placed
    int32_t x = 0;                   // page column of atlas column 0
    int32_t y_offset = 0;
};

// Where a painted sheet lies on the art pages. Fetch it each time it is drawn: a page's texture is
// replaced when the page grows, and a place kept from before names the old one.
struct ArtPlace {
    SDL_Texture* texture = nullptr;  // null: nothing to draw
    int32_t x = 0;                   // page column of atlas column 0
    int32_t y = 0;                   // page row of atlas row 0
    const std::vector<ArtBand>* bands = nullptr;  // set for a sheet cut into bands (the first band's above)

    // An atlas rectangle (from GetAtlas of the sheet) in page coordinates.
    SDL_Rect On(const SDL_Rect& atlas_rect) const;
};

// ---------------------------------------------------------------------------------------------------
// 2. The cache
// ---------------------------------------------------------------------------------------------------

struct GraphicCache {
    // Art pages: the pool a sheet goes to, one page of a pool and its skyline.
    enum class Pool : uint8_t { Art = 0, Shadow = 1, Outline = 2 };
    // Columns x .. x + width - 1 are in use from the page top down to row y - 1.
    struct Span {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
    };
    struct Page {
        SDL_Texture* texture = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        std::vector<Span> skyline;  // ordered by x, covering the width without gaps
    };


    SDL_Renderer* renderer = nullptr;
    DrsArchive graphics;
    Palette main_palette;
    std::vector<int32_t> player_ramps;   // first palette index of each colour slot's ramp of shades
    std::array<int32_t, 16> colour_slots;  // slot chosen for players 0..15, -1 none
    bool ready = false;
    std::unordered_map<uint32_t, GraphicAtlas> graphics_atlases;  // coverage only
    std::vector<SDL_Texture*> retired;   // destroyed after the next presented frame
    int32_t first_page_side = kFirstPageSide;
    int32_t page_side = kPageSide;
    int32_t largest_page_side = kLargestPageSide;
    int32_t texture_limit = kDefaultTextureLimit;
    bool render_targets = false;
    DrsArchive interface_archive;
    bool interface_open = false;
    std::unordered_map<uint64_t, GraphicAtlas> interface_atlases;  // palette id x 2^32 + sheet id
    std::unordered_map<uint32_t, Palette> interface_palettes;
    std::unordered_map<uint64_t, SDL_Texture*> interface_player_layers;  // sheet x 256 + slot + 1
    DrsArchive terrain;
    bool terrain_open = false;
    std::unordered_map<uint32_t, GraphicAtlas> terrain_atlases;
    DrsArchive game_data;
    bool game_data_open = false;
    std::unordered_map<uint32_t, ArtPlace> art_places;      // SLP << 8 | colour slot + 1 (0: no player pixels)
    std::unordered_map<uint32_t, ArtPlace> shadow_places;   // by SLP
    std::unordered_map<uint32_t, ArtPlace> outline_places;  // by SLP
    std::array<std::vector<Page>, 3> pools;
    std::vector<SDL_Texture*> dedicated;   // single sheets that fit no page
    std::deque<std::vector<ArtBand>> band_lists;  // never moves an element: places point into it

    // What placing sheets for the first time may cost a frame, and what it cost: a sheet is painted and
    // uploaded whole, some milliseconds each, so a frame that meets many new sheets spreads them over
    // the frames after it (the renderer asks PlaceDue before it places one it could do without).
    struct PlaceFigures {
        int64_t spent_us = 0;   // painting and uploading new sheets
        int32_t placed = 0;     // sheets (of any pool) placed
        int32_t waiting = 0;    // sheets the renderer put off to a later frame
    };
    int64_t place_budget_us = 3000;
    bool place_paced = false;           // a game's frames run (NewPlaceFrame): the budget holds; else none
    uint64_t place_spent = 0;           // performance-counter ticks this frame
    PlaceFigures place_now;             // this frame's, spent_us filled by NewPlaceFrame
    PlaceFigures place_last;            // the last finished frame's
    PlaceFigures place_worst;           // the frame that spent most since the counters were set back
    PlaceFigures place_total;           // every frame's since then

    GraphicCache() { colour_slots.fill(-1); }

    // The one cache, made empty on first use.
    static GraphicCache& Get();

    // Stores renderer and takes page sizes from its largest texture, opens the graphics archive and
    // loads the main palette; true, ready set and "[HAL] GraphicCache ready: " logged, when both work.
    bool Init(SDL_Renderer* renderer, const std::string& archive_path, const std::string& palette_path);

    // Open an archive into its record (cleared first) and set its open flag to the answer.
    bool OpenInterface(const std::string& path);
    bool OpenGameData(const std::string& path);

    // Destroys every texture and empties the atlas and layer caches, the art pages and their places;
    // clears ready and the open flags. The archives' bytes, the palettes and the page sizes stay.
    void Shutdown();

    // Shutdown, then everything back to a new cache's values (archives, palettes, sizes, renderer): the
    // tests' hook that keeps one test's cache out of the next.
    void Reset();

    // The window destroyed renderer (and with it every texture): drops the handles without destroying
    // them, as Shutdown does otherwise. Nothing when renderer is not the cache's.
    void RendererGone(SDL_Renderer* gone);

    // Destroys the retired textures; called at the end of each presented frame.
    void DestroyRetired();

    // -----------------------------------------------------------------------------------------------
    // 3. Palettes
    // -----------------------------------------------------------------------------------------------

    // 50500: the main palette; above 0xFFFFFF: the palette of the low 24 bits shaded by the top byte;
    // else the interface archive's palette entry, or the main palette when it has none or fewer than
    // 256 colours ("[HAL] " line). Built once; the reference lives as long as the cache.
    const Palette& InterfacePalette(uint32_t id);

    // The colour slot of player: 0 -> 6, outside 1..15 -> 0, the chosen slot, else player - 1.
    int32_t ColourSlot(int32_t player) const;

    // Palette index of a player-colour pixel of value v: ramp start of the slot + min(v, 7), or
    // 16 x player + shade when the slot has no ramp.
    uint64_t PaletteIndexForPlayer(int32_t player, uint8_t value) const;

    // The main palette's colour at index modulo its length; white when it is empty.
    PaletteColor GetPaletteColor(uint64_t index) const;

    // -----------------------------------------------------------------------------------------------
    // 4. Atlases
    // -----------------------------------------------------------------------------------------------

    // The atlas of sheet slp_id under key in map, built on first request (with a texture when asked);
    // null for a cached failure: no sheet, no frames, no frame with a size, a layout above kAtlasMaxPixels
    // ("[HAL] " line). A sheet too large for a texture keeps frames and coverage, without texture.
    template <typename Key>
    const GraphicAtlas* AtlasFrom(const DrsArchive& archive, std::unordered_map<Key, GraphicAtlas>& map, Key key,
                                  uint32_t slp_id, const Palette& palette, bool with_texture);

    // AtlasFrom's layout of sheet slp_id into atlas (frames, width, height), nothing painted or cached;
    // false where AtlasFrom caches a failure (its "[HAL] " line written when say).
    bool Layout(const DrsArchive& archive, uint32_t slp_id, bool with_texture, GraphicAtlas& atlas, bool say) const;

    // A graphics sheet's frame layout and coverage, without texture.
    const GraphicAtlas* GetAtlas(uint32_t slp_id);

    // A terrain sheet's atlas with texture in the main palette; null while the terrain archive is closed.
    const GraphicAtlas* GetTerrainAtlas(uint32_t slp_id);

    // An interface sheet's atlas with texture in palette palette_id (non-player pixels only); null, and
    // nothing cached, while the interface archive is closed.
    const GraphicAtlas* GetInterfaceAtlas(uint32_t slp_id, uint32_t palette_id = kMainPaletteId);

    // The first frame's size in GetInterfaceAtlas's atlas, without painting one when none is made yet (a
    // screen's layout is worked out long before it is first drawn); false where that atlas is null.
    bool InterfaceFrameSize(uint32_t slp_id, uint32_t palette_id, int32_t& width, int32_t& height);

    // The player-colour pixels of an interface sheet in player's colours, laid out as its atlas; null
    // (cached) when it has none. Players of one colour slot share one texture.
    SDL_Texture* GetInterfacePlayerLayer(uint32_t slp_id, int32_t player);

    // Paints every frame of sheet slp_id at its atlas position (shifted by border, 0 or 1) into a new
    // RGBA surface the caller owns; layer Coverage makes none. Fills coverage and has_player when given.
    // Null when nothing was painted or no surface could be made.
    SDL_Surface* DrawLayer(const DrsArchive& archive, uint32_t slp_id, const GraphicAtlas& atlas, Layer layer,
                           int32_t player, const Palette& palette, int32_t border, std::vector<uint8_t>* coverage,
                           bool* has_player);

    // The surface as a blending texture (the surface is freed); null for no surface, one above the
    // texture limit ("[HAL] No texture takes a WxH graphic") or a failed texture ("[HAL] " line).
    SDL_Texture* TextureOf(SDL_Surface* surface);

    // -----------------------------------------------------------------------------------------------
    // 5. Art pages
    // -----------------------------------------------------------------------------------------------

    // The player-coloured art of a graphics sheet (colour and player pixels); players of one colour
    // slot share it, and so do all players when the sheet has no player pixels. Empty, and not kept,
    // when the sheet has no atlas; any other failure is kept as an empty place.
    ArtPlace Art(uint32_t slp_id, int32_t player);
    // The shadow and the outline layer of a graphics sheet, kept by sheet.
    ArtPlace Shadow(uint32_t slp_id);
    ArtPlace Outline(uint32_t slp_id);

    // The sheet's layer painted with a one-pixel transparent border and placed in pool; a sheet taller
    // than the pool's side limit is cut into bands along its shelves.
    ArtPlace LayerPlace(Pool pool, uint32_t slp_id, Layer layer, int32_t player);
    // Puts surface (freed here) on a page of pool: an existing page, the last page grown, a new page,
    // or a texture of its own; the place skips the border. Empty, with one "[HAL] No texture takes a"
    // line, when no texture can take it.
    ArtPlace Place(Pool pool, SDL_Surface* surface);
    // The pool's first page made ahead for `area` pixels of sheets (borders included), at a size a page
    // reaches by growing and within the pool's side: a page grown in play is a new texture as large as
    // both and a copy, which on a software driver is a tenth of a second of fresh memory in one frame.
    // Nothing when the pool has a page already, pages are no render targets, or the first side holds it.
    void ReservePage(Pool pool, int64_t area);
    // The pixels sheet slp_id's layer takes on a page, its border included; 0 without an atlas.
    int64_t PlaceArea(uint32_t slp_id);
    // Skyline packing, lowest top first and leftmost among equals: the rectangle for a w x h block,
    // and the skyline updated; false when it fits nowhere on the page.
    static bool Fit(Page& page, int32_t w, int32_t h, SDL_Rect& out);

    // The sheet's player-coloured art is on a page (or failed for good): Art answers at once.
    bool Placed(uint32_t slp_id, int32_t player);
    // This frame's placing budget is not spent yet; always outside a game's frames (the editor).
    bool PlaceDue() const;
    // A new frame's budget, and the budget held from now on: this frame's figures become the last
    // frame's (and the worst one's).
    void NewPlaceFrame();

    // The largest page side of a pool.
    int32_t PoolLimit(Pool pool) const { return pool == Pool::Art ? largest_page_side : page_side; }
};

// ---------------------------------------------------------------------------------------------------
// 6. Textures
// ---------------------------------------------------------------------------------------------------

// Rows 0 .. h - 1 of a w-wide static texture made transparent, a band of rows at a time from one small
// buffer of zeros: a whole texture's worth of zeros is megabytes of fresh memory made only to be copied.
void ClearRows(SDL_Texture* texture, int32_t w, int32_t h);

struct TextureManager {
    SDL_Renderer* renderer = nullptr;
    std::unordered_map<std::string, SDL_Texture*> textures;

    static TextureManager& Get();

    // Loads the PNG or JPEG at path as a texture under name; true at once when name is loaded. False
    // without a renderer, or with one "[HAL] Unable to ... " line when decoding or SDL fails.
    bool LoadTexture(const std::string& name, const std::string& path);

    // The texture under name, or null.
    SDL_Texture* Find(const std::string& name) const;

    // The window destroyed renderer and its textures: forgets them and the renderer.
    void RendererGone(SDL_Renderer* gone);
};

// Text resource id of the cache's game-data archive (the map scripts a world generates from); false when
// the archive is not open or lacks the id. What every world the shell makes reads its map texts through.
bool GameDataText(uint32_t id, std::string& text);

} // namespace HAL
