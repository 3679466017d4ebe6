/*
 * Decodes archive sheets and turns them into SDL textures. Interface and terrain sheets each get
 * an atlas texture of their own, while the main graphics archive's atlases hold only layout and
 * coverage. Their visible layers are drawn on demand by Art, Shadow and Outline, which go through
 * LayerPlace and Place into pages shared by many sheets. Results are cached, failures included,
 * until Shutdown. Init has to come before these lookups, because it sets the renderer, the size
 * limits and the main palette. A separate manager keeps textures loaded from image files by name.
 */
#include "platform/GraphicCache.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace HAL {

namespace {

// Frame rectangles packed on shelves of width shelf; the atlas height, or 0 with no frame of a size.
int32_t Pack(const std::vector<SlpFrameHeader>& headers, int32_t shelf, std::vector<GraphicFrame>& frames) {
    // Frames go left to right with one pixel between them, and a new shelf starts one row below
    // the tallest frame of the last. With a shelf of 100, frames of 60x10 and 50x20 land at (0, 0)
    // and (0, 11), because 61 + 50 exceeds 100, and the height returned is 31.
    frames.assign(headers.size(), GraphicFrame{});
    int64_t x = 0;
    int64_t y = 0;
    int64_t h = 0;
    for (size_t i = 0; i < headers.size(); ++i) {
        const SlpFrameHeader& f = headers[i];
        // A frame without a size keeps its zeroed slot, so positions in frames still match the
        // frame numbers in the archive; DrawLayer skips it by its zero width.
        if (f.width <= 0 || f.height <= 0) continue;
        if (x + f.width > shelf) {
            y += h + 1;
            x = 0;
            h = 0;
        }
        frames[i] = GraphicFrame{static_cast<int32_t>(x), static_cast<int32_t>(y), f.width, f.height, f.hotspot_x, f.hotspot_y};
        x += f.width + 1;
        h = std::max<int64_t>(h, f.height);
    }
    // Clamped instead of wrapped, so an absurd layout still looks too tall to the limit tests in
    // Layout.
    return static_cast<int32_t>(std::min<int64_t>(y + h, INT32_MAX));
}

void Destroy(SDL_Texture*& texture) {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
}

} // namespace

// Here x and y count from the frame's own corner. Bits run along the atlas rows, not the frame's:
// in an atlas 100 wide, point (3, 2) of a frame at (10, 5) is bit 7 * 100 + 13 = 713, which is bit
// 1 of byte 89. An empty mask or a point outside the frame answers false.
bool GraphicAtlas::Covers(int32_t frame, int32_t x, int32_t y) const {
    if (coverage.empty() || frame < 0 || static_cast<size_t>(frame) >= frames.size() || x < 0 || y < 0) return false;
    const GraphicFrame& f = frames[static_cast<size_t>(frame)];
    if (x >= f.width || y >= f.height) return false;
    const uint64_t bit = uint64_t(f.y + y) * uint64_t(width) + uint64_t(f.x + x);
    if (bit / 8 >= coverage.size()) return false;
    return (coverage[bit / 8] >> (bit % 8)) & 1;
}

GraphicCache& GraphicCache::Get() {
    static GraphicCache cache;
    return cache;
}

bool GraphicCache::Init(SDL_Renderer* r, const std::string& archive_path, const std::string& palette_path) {
    renderer = r;
    SDL_RendererInfo info{};
    // A renderer may report no maximum at all (zero), which is treated like having no renderer:
    // the default sizes apply.
    if (!r || SDL_GetRendererInfo(r, &info) != 0 || info.max_texture_width <= 0 || info.max_texture_height <= 0) {
        texture_limit = kDefaultTextureLimit;
        first_page_side = kFirstPageSide;
        page_side = kPageSide;
        largest_page_side = kLargestPageSide;
    } else {
        // Pages start out square, so the smaller of the two maxima bounds both sides, and each
        // page size is cut down to it.
        const int32_t m = std::min(info.max_texture_width, info.max_texture_height);
        texture_limit = m;
        first_page_side = m >= kFirstPageSide ? kFirstPageSide : m;
        page_side = std::min(m, kPageSide);
        largest_page_side = std::min(m, kLargestPageSide);
    }
    render_targets = r && SDL_RenderTargetSupported(r);
    if (!DrsOpen(archive_path, graphics)) return false;
    if (!LoadJascPalette(palette_path, main_palette)) return false;
    // Set only once both the archive and the palette have loaded; a failure of either returns
    // before this.
    ready = true;
    std::printf("[HAL] GraphicCache ready: %zu SLPs, %zu palette entries.\n", graphics.entries.size(), main_palette.size());
    return true;
}

bool GraphicCache::OpenInterface(const std::string& path) {
    interface_open = DrsOpen(path, interface_archive);
    if (interface_open) std::printf("[HAL] Interface archive: %zu files.\n", interface_archive.entries.size());
    return interface_open;
}

bool GraphicCache::OpenGameData(const std::string& path) {
    game_data_open = DrsOpen(path, game_data);
    if (game_data_open) std::printf("[HAL] Game data archive: %zu scripts.\n", game_data.entries.size());
    return game_data_open;
}

// Frees the pages that GrowLastPage replaced. Places fetched earlier in a frame may still name
// them, so call this only after that frame has been presented.
void GraphicCache::DestroyRetired() {
    for (SDL_Texture*& t : retired) Destroy(t);
    retired.clear();
}

// The place maps hold bare texture pointers, and some places point into band_lists, so they are
// cleared along with the pages. The archives' bytes and the loaded palettes are left as they are,
// but the open flags fall, so the archives must be opened again before use.
void GraphicCache::Shutdown() {
    DestroyRetired();
    for (std::vector<Page>& pool : pools) {
        for (Page& page : pool) Destroy(page.texture);
        pool.clear();
    }
    for (SDL_Texture*& t : dedicated) Destroy(t);
    dedicated.clear();
    art_places.clear();
    shadow_places.clear();
    outline_places.clear();
    band_lists.clear();
    for (auto& [key, atlas] : interface_atlases) Destroy(atlas.texture);
    for (auto& [key, atlas] : terrain_atlases) Destroy(atlas.texture);
    for (auto& [key, atlas] : graphics_atlases) Destroy(atlas.texture);
    for (auto& [key, layer] : interface_player_layers) Destroy(layer);
    graphics_atlases.clear();
    interface_atlases.clear();
    terrain_atlases.clear();
    interface_player_layers.clear();
    ready = false;
    interface_open = false;
    terrain_open = false;
    game_data_open = false;
}

void GraphicCache::RendererGone(SDL_Renderer* gone) {
    if (!gone || gone != renderer) return;
    // The renderer took its textures with it: forget the handles so that Shutdown never frees them twice.
    retired.clear();
    // Handles inside maps and pages are nulled in place, which makes Destroy pass over them when
    // Shutdown walks the same containers. The plain lists are just emptied.
    for (auto& [key, atlas] : interface_atlases) atlas.texture = nullptr;
    for (auto& [key, atlas] : terrain_atlases) atlas.texture = nullptr;
    for (auto& [key, atlas] : graphics_atlases) atlas.texture = nullptr;
    for (auto& [key, layer] : interface_player_layers) layer = nullptr;
    for (std::vector<Page>& pool : pools)
        for (Page& page : pool) page.texture = nullptr;
    dedicated.clear();
    Shutdown();
    renderer = nullptr;
}

void GraphicCache::Reset() {
    // Must come first: the assignment below overwrites the texture handles, and nothing could free
    // them afterwards.
    Shutdown();
    *this = GraphicCache();
}

// Ids above 0xFFFFFF carry a shade in their top byte and the base palette in the low 24 bits:
// 0x02000005 is palette 5 shaded by 2. The masked id cannot take that branch again, so the
// recursion is one level deep.
const Palette& GraphicCache::InterfacePalette(uint32_t id) {
    if (id == kMainPaletteId) return main_palette;
    const auto found = interface_palettes.find(id);
    if (found != interface_palettes.end()) return found->second;
    Palette palette;
    if (id > 0xFFFFFF) {
        palette = ShadePalette(InterfacePalette(id & 0xFFFFFF), static_cast<int32_t>(id >> 24));
    } else {
        std::string text;
        if (interface_open && DrsReadText(interface_archive, id, text)) {
            palette = ParsePaletteEntry(text);
            // The palette is replaced whole, not padded: DrawLayer wraps indices by the palette's
            // size, so a short one would give wrong colours without any sign of it.
            if (!palette.empty() && palette.size() < kPaletteColours) {
                std::fprintf(stderr, "[HAL] Palette %u has only %zu colours; the main palette stands in\n", id,
                             palette.size());
                palette.clear();
            }
        }
        // The substitute is stored under the requested id, so a missing or short entry is read and
        // reported once, not at each lookup.
        if (palette.empty()) palette = main_palette;
    }
    return interface_palettes.emplace(id, std::move(palette)).first->second;
}

// Player 0 has a fixed slot and numbers outside 0 to 15 fall back to slot 0. Otherwise a chosen
// slot wins over the default of player - 1, so player 3 with nothing chosen (a negative entry)
// gets slot 2.
int32_t GraphicCache::ColourSlot(int32_t player) const {
    if (player == 0) return 6;
    if (player < 0 || player > 15) return 0;
    const int32_t chosen = colour_slots[static_cast<size_t>(player)];
    return chosen >= 0 ? chosen : player - 1;
}

// The shade is capped at 7 and added to the start of the slot's ramp: a ramp starting at 32 with
// value 9 gives 39. Without a ramp for the slot, the base is 16 times the player, so player 2 with
// value 3 gives 35. The result is not bounded by the palette, so users take it modulo the
// palette's size.
uint64_t GraphicCache::PaletteIndexForPlayer(int32_t player, uint8_t value) const {
    const uint64_t shade = std::min<uint8_t>(value, 7);
    const int32_t slot = ColourSlot(player);
    if (static_cast<size_t>(slot) < player_ramps.size())
        return static_cast<uint64_t>(static_cast<int64_t>(player_ramps[static_cast<size_t>(slot)])) + shade;
    return static_cast<uint64_t>(16 * static_cast<int64_t>(player)) + shade;
}

PaletteColor GraphicCache::GetPaletteColor(uint64_t index) const {
    // White stands in for an empty palette, which would otherwise mean a division by zero in the
    // modulo below.
    if (main_palette.empty()) return PaletteColor{255, 255, 255};
    return main_palette[index % main_palette.size()];
}

bool GraphicCache::Layout(const DrsArchive& archive, uint32_t slp_id, bool with_texture, GraphicAtlas& atlas,
                          bool say) const {
    // Only the frame headers are read here and no pixels are decoded, which is what makes
    // InterfaceFrameSize cheap.
    const std::vector<SlpFrameHeader> headers = SlpReadHeaders(archive, slp_id);
    // Two columns are held back for the one-pixel border DrawLayer can add on each side, so that a
    // bordered sheet still fits the page's width.
    int32_t shelf = page_side > 0 ? std::min(page_side - 2, kAtlasWidth) : kAtlasWidth;
    // A frame wider than a shelf widens the atlas to hold it.
    for (const SlpFrameHeader& f : headers) shelf = std::max(shelf, f.width);
    const int32_t limit = texture_limit > 0 ? texture_limit : kDefaultTextureLimit;
    int32_t height = Pack(headers, shelf, atlas.frames);
    if (with_texture) {
        // Trades height for width until one texture can hold the sheet. With a limit of 4096, a
        // shelf of 1024 that packs to 6000 rows is repacked at 2048, roughly halving the height.
        // Sheets without a texture of their own skip this, because LayerPlace can cut them into
        // bands instead.
        while (height > limit && int64_t{2} * shelf <= limit) {
            shelf *= 2;
            height = Pack(headers, shelf, atlas.frames);
        }
    }
    if (headers.empty() || height <= 0) return false;
    // Damaged records can lay out any number of tall frames; the mask and surfaces stay bounded.
    if (int64_t{shelf} * height > kAtlasMaxPixels) {
        if (say) std::fprintf(stderr, "[HAL] SLP %u lays out %dx%d, too large for an atlas\n", slp_id, shelf, height);
        return false;
    }
    atlas.width = shelf;
    atlas.height = height;
    return true;
}

// Shared by the three atlas caches, which differ in archive, key and palette. The returned pointer
// belongs to the map and is null for a sheet that could not be laid out. A non-null atlas may
// still have a null texture, so callers that draw must test it.
template <typename Key>
const GraphicAtlas* GraphicCache::AtlasFrom(const DrsArchive& archive, std::unordered_map<Key, GraphicAtlas>& map,
                                            Key key, uint32_t slp_id, const Palette& palette, bool with_texture) {
    const auto found = map.find(key);
    if (found != map.end()) return found->second.valid ? &found->second : nullptr;
    GraphicAtlas atlas;
    if (!Layout(archive, slp_id, with_texture, atlas, true)) {
        // An invalid atlas is stored as a marker, so a damaged or absent sheet is not read and
        // reported again at every request.
        map.emplace(key, GraphicAtlas{});
        return nullptr;
    }
    const int32_t shelf = atlas.width, height = atlas.height;
    const int32_t limit = texture_limit > 0 ? texture_limit : kDefaultTextureLimit;
    static uint64_t made = 0;
    atlas.serial = ++made;
    bool paint = with_texture;
    if (paint && (shelf > limit || height > limit)) {
        std::fprintf(stderr, "[HAL] No texture takes a %dx%d graphic\n", shelf, height);
        // Falling back to the Coverage layer keeps the layout and the hit mask usable: DrawLayer
        // then returns no surface, TextureOf passes the null on, and the atlas is still marked
        // valid.
        paint = false;
    }
    SDL_Surface* surface = DrawLayer(archive, slp_id, atlas, paint ? Layer::Colour : Layer::Coverage, 0, palette, 0,
                                     &atlas.coverage, &atlas.has_player_pixels);
    atlas.texture = TextureOf(surface);
    atlas.valid = true;
    return &map.emplace(key, std::move(atlas)).first->second;
}

// The template's body is in this source file, so other sources can link only to the instantiations
// named here; a new key type needs its own.
template const GraphicAtlas* GraphicCache::AtlasFrom<uint32_t>(const DrsArchive&, std::unordered_map<uint32_t, GraphicAtlas>&,
                                                               uint32_t, uint32_t, const Palette&, bool);
template const GraphicAtlas* GraphicCache::AtlasFrom<uint64_t>(const DrsArchive&, std::unordered_map<uint64_t, GraphicAtlas>&,
                                                               uint64_t, uint32_t, const Palette&, bool);

const GraphicAtlas* GraphicCache::GetAtlas(uint32_t slp_id) {
    // No texture is made: the atlas gives frame places and coverage, while the pixels reach the
    // screen through Art, Shadow and Outline.
    return AtlasFrom(graphics, graphics_atlases, slp_id, slp_id, main_palette, false);
}

const GraphicAtlas* GraphicCache::GetTerrainAtlas(uint32_t slp_id) {
    if (!terrain_open) return nullptr;
    return AtlasFrom(terrain, terrain_atlases, slp_id, slp_id, main_palette, true);
}

const GraphicAtlas* GraphicCache::GetInterfaceAtlas(uint32_t slp_id, uint32_t palette_id) {
    if (!interface_open) return nullptr;
    // The palette fills the upper 32 bits and the sheet the lower, so no two pairs collide:
    // palette 1 with sheet 50 is 4294967346. InterfaceFrameSize has to build the same key.
    const uint64_t key = uint64_t{palette_id} << 32 | slp_id;
    return AtlasFrom(interface_archive, interface_atlases, key, slp_id, InterfacePalette(palette_id), true);
}

// Answers with the size of frame 0. An atlas already made is used, and otherwise the sheet is only
// laid out, with nothing cached and no message printed; any complaint is left to the call that
// really makes the atlas. On false, width and height are unchanged.
bool GraphicCache::InterfaceFrameSize(uint32_t slp_id, uint32_t palette_id, int32_t& width, int32_t& height) {
    if (!interface_open) return false;
    const auto found = interface_atlases.find(uint64_t{palette_id} << 32 | slp_id);
    GraphicAtlas laid;
    const GraphicAtlas* atlas = &laid;
    if (found != interface_atlases.end()) {
        if (!found->second.valid) return false;
        atlas = &found->second;
    } else if (!Layout(interface_archive, slp_id, true, laid, false)) {
        return false;
    }
    if (atlas->frames.empty()) return false;
    width = atlas->frames[0].width;
    height = atlas->frames[0].height;
    return true;
}

SDL_Texture* GraphicCache::GetInterfacePlayerLayer(uint32_t slp_id, int32_t player) {
    if (!interface_open) return nullptr;
    // Keyed by colour slot instead of player, so a changed slot choice gets a new layer: sheet 50
    // in slot 2 is 50 * 256 + 3 = 12803.
    const uint64_t key = uint64_t{slp_id} * 256 + static_cast<uint64_t>(ColourSlot(player) + 1);
    const auto found = interface_player_layers.find(key);
    if (found != interface_player_layers.end()) return found->second;
    SDL_Texture* texture = nullptr;
    const GraphicAtlas* atlas = GetInterfaceAtlas(slp_id);
    if (atlas && atlas->has_player_pixels)
        texture = TextureOf(DrawLayer(interface_archive, slp_id, *atlas, Layer::Player, player, main_palette, 0,
                                      nullptr, nullptr));
    // A null is stored as well, so a sheet without player pixels is not examined again.
    interface_player_layers.emplace(key, texture);
    return texture;
}

// Paints one layer of a whole sheet into a new surface that the caller owns, and fills the mask
// and the player flag on the way if asked. Colour paints the covered pixels that belong to no
// player, Player only those that do, and Whole both; Shadow and Outline use planes of their own.
// Coverage makes no surface, so its result is null even on success.
SDL_Surface* GraphicCache::DrawLayer(const DrsArchive& archive, uint32_t slp_id, const GraphicAtlas& atlas, Layer layer,
                                     int32_t player, const Palette& palette, int32_t border,
                                     std::vector<uint8_t>* coverage, bool* has_player) {
    if (atlas.height <= 0 || atlas.width <= 0 || atlas.frames.empty()) return nullptr;
    border = border ? 1 : 0;
    int64_t width = atlas.width;
    if (border) {
        int64_t right = 0;
        for (const GraphicFrame& f : atlas.frames) right = std::max<int64_t>(right, int64_t{f.x} + f.width);
        // A bordered sheet is trimmed to the columns its frames reach, plus one on each side:
        // frames ending at column 300 on a 1024 shelf make it 302 wide, which saves page space.
        width = right + 2;
    }
    const int64_t height = int64_t{atlas.height} + 2 * border;
    SDL_Surface* surface = nullptr;
    if (layer != Layer::Coverage) {
        if (width > INT32_MAX || height > INT32_MAX) return nullptr;
        surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                 SDL_PIXELFORMAT_RGBA32);
        if (!surface) {
            std::fprintf(stderr, "[HAL] No surface for SLP %u: %s\n", slp_id, SDL_GetError());
            return nullptr;
        }
        SDL_FillRect(surface, nullptr, 0);
    }
    const uint64_t atlas_width = static_cast<uint64_t>(atlas.width);
    // One bit per atlas pixel, rounded up to whole bytes: 10 x 3 pixels need 30 bits, so 4 bytes.
    // Rows are not padded, and Covers counts on that.
    if (coverage) coverage->assign((atlas_width * static_cast<uint64_t>(atlas.height) + 7) / 8, 0);
    if (has_player) *has_player = false;
    bool painted = false;
    SlpFrame frame;
    // Through plain pointers, the planes and palettes looked up once: this loop touches every pixel of
    // every sheet a game starts with, and where the library is not optimised each vector index is a call.
    const bool player_layer = layer == Layer::Player || layer == Layer::Whole;
    const bool colour_layer = layer == Layer::Colour || layer == Layer::Whole;
    const PaletteColor* const mains = main_palette.data();
    const size_t mains_size = main_palette.size();
    const PaletteColor* const colours = palette.data();
    const size_t colours_size = palette.size();
    uint8_t* const bits = coverage ? coverage->data() : nullptr;
    for (size_t i = 0; i < atlas.frames.size(); ++i) {
        const GraphicFrame& place = atlas.frames[i];
        if (place.width == 0) continue;
        // A frame that cannot be decoded leaves its place transparent, and the rest of the sheet
        // is still drawn.
        if (!SlpDecodeFrame(archive, slp_id, static_cast<uint32_t>(i), frame) || frame.height == 0) continue;
        // The atlas was packed from the same records; a frame that does not fit its place is not drawn.
        if (frame.width != place.width || frame.height != place.height) continue;
        const uint8_t* const players = frame.player.data();
        const uint8_t* const covered = frame.coverage.data();
        const uint8_t* const indices = frame.colour.data();
        const uint8_t* const shadows = frame.shadow.data();
        const uint8_t* const outlines = frame.outline.data();
        for (int32_t row = 0; row < frame.height; ++row) {
            // The surface's row, at the frame's first column (RGBA bytes).
            uint8_t* const line = surface ? static_cast<uint8_t*>(surface->pixels) +
                                                (border + place.y + row) * int64_t{surface->pitch} +
                                                (border + place.x) * int64_t{4}
                                          : nullptr;
            for (int32_t col = 0; col < frame.width; ++col) {
                const size_t p = size_t(row) * size_t(frame.width) + size_t(col);
                const uint8_t v = players[p];
                if (covered[p]) {
                    // The mask is addressed without the border, which shifts only the surface;
                    // Covers would miss by a pixel otherwise.
                    const uint64_t bit = uint64_t(place.y + row) * atlas_width + uint64_t(place.x + col);
                    if (bits) bits[bit / 8] |= uint8_t(1u << (bit % 8));
                    if (has_player && v) *has_player = true;
                }
                if (!line) continue;
                uint8_t r = 0, g = 0, b = 0;  // the shadow's black unless a colour is chosen
                if (player_layer && v) {
                    if (mains_size == 0) continue;
                    // Player shades come from the main palette even when the sheet is drawn with
                    // another one, because the ramps are positions in the main palette.
                    const PaletteColor& c = mains[PaletteIndexForPlayer(player, v) % mains_size];
                    r = c.r, g = c.g, b = c.b;
                } else if (colour_layer && covered[p] && !v) {
                    if (colours_size == 0) continue;
                    const PaletteColor& c = colours[indices[p] % colours_size];
                    r = c.r, g = c.g, b = c.b;
                } else if (layer == Layer::Outline && outlines[p]) {
                    r = g = b = 255;
                } else if (!(layer == Layer::Shadow && shadows[p])) {
                    continue;
                }
                uint8_t* const out = line + int64_t{col} * 4;
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out[3] = 255;
                painted = true;
            }
        }
    }
    // A layer with no pixels gives null instead of a blank surface, so a sheet without shadows,
    // for instance, takes up no room on a page.
    if (!painted) {
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

// Takes over the surface and frees it on every path, so callers must not touch it afterwards. Null
// in gives null out without a message, as an empty layer is no error.
SDL_Texture* GraphicCache::TextureOf(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (texture_limit > 0 && (surface->w > texture_limit || surface->h > texture_limit)) {
        std::fprintf(stderr, "[HAL] No texture takes a %dx%d graphic\n", surface->w, surface->h);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (!texture) std::fprintf(stderr, "[HAL] Texture failed: %s\n", renderer ? SDL_GetError() : "no renderer");
    SDL_FreeSurface(surface);
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

// ---------------------------------------------------------------------------------------------------
// Art pages
// ---------------------------------------------------------------------------------------------------

SDL_Rect ArtPlace::On(const SDL_Rect& r) const {
    // Maps a rectangle in atlas coordinates to texture coordinates. Bands must be sorted by
    // first_row; the last one starting at or above the rectangle's top is used. With bands from
    // rows 0 and 500, the second having y_offset -499, row 620 becomes 121. The result then refers
    // to that band's texture, which can differ from the place's own.
    if (bands && !bands->empty()) {
        const ArtBand* band = nullptr;
        for (const ArtBand& b : *bands) {
            if (b.first_row > r.y) break;
            band = &b;
        }
        if (band) return SDL_Rect{r.x + band->x, r.y + band->y_offset, r.w, r.h};
    }
    return SDL_Rect{r.x + x, r.y + y, r.w, r.h};
}

// Finds room under a skyline: spans from left to right that together cover the page's width, each
// with its first free row. A block rests on the highest span beneath it, and the lowest such
// position wins, the leftmost on a tie. On an empty 100x100 page, a 60x20 block goes to (0, 0); a
// 30x10 block would then start at row 20 on the left but at row 0 from column 60, so it goes to
// (60, 0).
bool GraphicCache::Fit(Page& page, int32_t w, int32_t h, SDL_Rect& out) {
    std::vector<Span>& line = page.skyline;
    if (line.empty() || w <= 0 || h <= 0) return false;
    size_t best = line.size();
    int64_t best_y = INT64_MAX;
    for (size_t i = 0; i < line.size(); ++i) {
        const int64_t right = int64_t{line[i].x} + w;
        // Spans are ordered by x, so once one start runs past the right edge, all later ones do
        // too.
        if (right > page.width) break;
        int64_t y = 0;
        for (size_t j = i; j < line.size() && line[j].x < right; ++j) y = std::max<int64_t>(y, line[j].y);
        if (y + h <= page.height && y < best_y) {
            best = i;
            best_y = y;
        }
    }
    if (best == line.size()) return false;
    const int32_t x = line[best].x;
    const int32_t y = static_cast<int32_t>(best_y);
    const int32_t right = x + w;  // within the page width, checked above
    std::vector<Span> next;
    next.reserve(line.size() + 2);
    next.insert(next.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(best));
    next.push_back(Span{x, y + h, w});
    // Spans wholly under the block disappear and one sticking out on the right is cut. Any gap
    // left below the block is lost for good, since only the upper outline is recorded.
    for (size_t j = best; j < line.size(); ++j) {
        const Span& s = line[j];
        const int32_t end = s.x + s.width;
        if (end <= right) continue;
        if (s.x < right) next.push_back(Span{right, s.y, end - right});
        else next.push_back(s);
    }
    line.clear();
    // Neighbours at equal height are joined, which keeps the list short and lets a wide block
    // start at the joined span.
    for (const Span& s : next) {
        if (!line.empty() && line.back().y == s.y) line.back().width += s.width;
        else line.push_back(s);
    }
    out = SDL_Rect{x, y, w, h};
    return true;
}

namespace {

// Cached places hold bare texture pointers, so every one naming the old page has to be redirected
// when that page is replaced.
void Swap(std::unordered_map<uint32_t, ArtPlace>& places, SDL_Texture* from, SDL_Texture* to) {
    for (auto& [key, place] : places)
        if (place.texture == from) place.texture = to;
}

// A transparent static RGBA texture with alpha blending, or null.
// The renderer's drawing state, kept while a page is drawn into and given back after.
struct DrawState {
    SDL_Renderer* r;
    SDL_Texture* target;
    float sx = 1, sy = 1;
    SDL_Rect viewport{}, clip{};
    bool clipped;
    uint8_t cr = 0, cg = 0, cb = 0, ca = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    // Only reads the state, apart from the scale it changes briefly; the caller has to call
    // Restore itself, as no destructor does it.
    explicit DrawState(SDL_Renderer* renderer) : r(renderer), target(SDL_GetRenderTarget(renderer)) {
        SDL_RenderGetScale(r, &sx, &sy);
        SDL_RenderGetViewport(r, &viewport);
        clipped = SDL_RenderIsClipEnabled(r);
        // The clip read and put back at scale 1, in pixels: through a fractional scale it could lose a row.
        SDL_RenderSetScale(r, 1, 1);
        SDL_RenderGetClipRect(r, &clip);
        SDL_RenderSetScale(r, sx, sy);
        SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
        SDL_GetRenderDrawBlendMode(r, &mode);
    }
    // The texture as the target, at scale 1, cleared to transparent.
    void ClearInto(SDL_Texture* t) const {
        SDL_SetRenderTarget(r, t);
        SDL_RenderSetScale(r, 1, 1);
        SDL_RenderSetViewport(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
    }
    void Restore() const {
        // The target goes first because SDL switches viewport, clip and scale along with it, and
        // would undo values set earlier. The viewport was read under the old scale, so it is put
        // back only after that scale is.
        SDL_SetRenderTarget(r, target);
        SDL_RenderSetScale(r, 1, 1);
        SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
        SDL_RenderSetScale(r, sx, sy);
        SDL_RenderSetViewport(r, &viewport);
        SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
        SDL_SetRenderDrawBlendMode(r, mode);
    }
};

// The caller owns the texture. A render target is cleared by drawing, so the renderer's state is
// saved and given back around it; a static texture has zeros uploaded instead.
SDL_Texture* ClearTexture(SDL_Renderer* renderer, int32_t w, int32_t h, bool targets) {
    if (!renderer) return nullptr;
    // A new texture's pixels are undefined; the unused parts of a page must read transparent. A render
    // target is cleared on the device, without a page of zeros made and uploaded.
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                       targets ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    if (targets) {
        const DrawState state(renderer);
        state.ClearInto(t);
        state.Restore();
        return t;
    }
    ClearRows(t, w, h);
    return t;
}

// The last page of the pool grown once by a copy on the device; false when it may not or cannot grow.
bool GrowLastPage(GraphicCache& cache, GraphicCache::Pool pool) {
    std::vector<GraphicCache::Page>& pages = cache.pools[size_t(pool)];
    if (!cache.render_targets || !cache.renderer || pages.empty()) return false;
    GraphicCache::Page& page = pages.back();
    // Width and height double in turn, so a page is square or twice as wide as high: 512x512
    // becomes 1024x512, then 1024x1024.
    const int64_t w = page.height < page.width ? page.width : int64_t{page.width} * 2;
    const int64_t h = page.height < page.width ? int64_t{page.height} * 2 : page.height;
    if (std::max(w, h) > cache.PoolLimit(pool)) return false;
    SDL_Renderer* r = cache.renderer;
    SDL_Texture* grown = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, int(w), int(h));
    if (!grown) return false;
    SDL_SetTextureBlendMode(grown, SDL_BLENDMODE_BLEND);

    const DrawState state(r);
    state.ClearInto(grown);
    // The old pixels must arrive unchanged. Blending would scale their colours by alpha, so it is
    // switched off for the copy and then back on, since the old page may still be drawn this
    // frame.
    SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_NONE);
    const SDL_Rect old{0, 0, page.width, page.height};
    SDL_RenderCopy(r, page.texture, nullptr, &old);
    SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
    state.Restore();

    // The old page was copied to the top left corner, so the coordinates in places and bands stay
    // right and only their texture pointers change.
    SDL_Texture* before = page.texture;
    Swap(cache.art_places, before, grown);
    Swap(cache.shadow_places, before, grown);
    Swap(cache.outline_places, before, grown);
    for (std::vector<ArtBand>& list : cache.band_lists)
        for (ArtBand& band : list)
            if (band.texture == before) band.texture = grown;
    // Still named by places fetched before; drawable until the frame is presented.
    cache.retired.push_back(before);
    // A wider page gains an empty span on the right, such as columns 512 to 1023 after growing
    // from 512. Extra height needs no new span, because Fit compares against page.height.
    if (w > page.width) page.skyline.push_back(GraphicCache::Span{page.width, 0, page.width});
    page.texture = grown;
    page.width = int32_t(w);
    page.height = int32_t(h);
    return true;
}

} // namespace

// Takes over the surface and frees it whatever happens. Room is sought in order of cost: an
// existing page, the last page grown, a new page, and finally a texture for this block alone. The
// block is expected to carry a one-pixel border, and the place returned is the corner inside it.
ArtPlace GraphicCache::Place(Pool pool, SDL_Surface* surface) {
    if (!surface) return {};
    const int32_t w = surface->w;
    const int32_t h = surface->h;
    const int32_t side = std::max(w, h);
    const int32_t limit = PoolLimit(pool);
    std::vector<Page>& pages = pools[size_t(pool)];
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{};
    for (Page& page : pages) {
        if (Fit(page, w, h, rect)) {
            texture = page.texture;
            break;
        }
    }
    if (!texture && side <= limit) {
        // Keeps growing until the block fits or GrowLastPage refuses, which it does at the pool's
        // limit at the latest.
        while (GrowLastPage(*this, pool)) {
            if (Fit(pages.back(), w, h, rect)) {
                texture = pages.back().texture;
                break;
            }
        }
    }
    if (!texture && side <= limit) {
        // A page that cannot be a render target can never be grown later, so it starts at the full
        // limit. Otherwise it starts small and doubles only until the block fits: a side of 700
        // turns 512 into 1024.
        int32_t page_side_now = limit;
        if (render_targets) {
            page_side_now = std::max(1, first_page_side);
            while (page_side_now < side) page_side_now *= 2;
        }
        if (SDL_Texture* t = ClearTexture(renderer, page_side_now, page_side_now, render_targets)) {
            pages.push_back(Page{t, page_side_now, page_side_now, {Span{0, 0, page_side_now}}});
            if (Fit(pages.back(), w, h, rect)) texture = t;
        }
    }
    // Reached by blocks too large for the pool's pages, or when no page could be made. The texture
    // is listed in dedicated so that Shutdown can free it.
    if (!texture && side <= texture_limit) {
        if (SDL_Texture* t = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h)
                                      : nullptr) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            dedicated.push_back(t);
            texture = t;
            rect = SDL_Rect{0, 0, w, h};
        }
    }
    if (!texture) {
        std::fprintf(stderr, "[HAL] No texture takes a %dx%d block: %s\n", w, h, renderer ? SDL_GetError() : "no renderer");
        SDL_FreeSurface(surface);
        return {};
    }
    SDL_UpdateTexture(texture, &rect, surface->pixels, surface->pitch);
    SDL_FreeSurface(surface);
    // Stepping over the border lets atlas coordinates be added to the place directly, as
    // ArtPlace::On does.
    return ArtPlace{texture, rect.x + 1, rect.y + 1, nullptr};
}

// Opens the pool's first page at a size meant for the whole area, sparing the repeated copies of
// growing into it. From 512x512, an area of 600000 passes 1024x512 (524288) and settles on
// 1024x1024. It does nothing if the pool already has a page or the usual first page is large
// enough, and it stops at the limit, leaving any further need to Place.
void GraphicCache::ReservePage(Pool pool, int64_t area) {
    std::vector<Page>& pages = pools[size_t(pool)];
    if (!pages.empty() || !renderer || !render_targets || area <= 0) return;
    const int64_t limit = PoolLimit(pool);
    int64_t w = std::max(1, first_page_side), h = w;
    if (w * h >= area || w > limit) return;
    // The sizes GrowLastPage steps through: the width doubled, then the height.
    while (w * h < area) {
        const int64_t next_w = h < w ? w : w * 2, next_h = h < w ? h * 2 : h;
        if (std::max(next_w, next_h) > limit) break;
        w = next_w, h = next_h;
    }
    if (SDL_Texture* t = ClearTexture(renderer, int32_t(w), int32_t(h), true))
        pages.push_back(Page{t, int32_t(w), int32_t(h), {Span{0, 0, int32_t(w)}}});
}

int64_t GraphicCache::PlaceArea(uint32_t slp_id) {
    const GraphicAtlas* atlas = GetAtlas(slp_id);
    if (!atlas || atlas->frames.empty()) return 0;
    int64_t right = 0;
    for (const GraphicFrame& f : atlas->frames) right = std::max<int64_t>(right, int64_t{f.x} + f.width);
    // Matches the bordered sheet DrawLayer makes for one layer: frames reaching column 300 in an
    // atlas 200 high take 302 * 202 = 61004 pixels.
    return (right + 2) * (int64_t{atlas->height} + 2);
}

// Draws one layer of a sheet and puts it on the pool's pages, whole if its height allows. A taller
// sheet is cut between shelves into bands, so no frame is split, and each band is placed
// separately, perhaps on different pages.
ArtPlace GraphicCache::LayerPlace(Pool pool, uint32_t slp_id, Layer layer, int32_t player) {
    const GraphicAtlas* atlas = GetAtlas(slp_id);
    if (!atlas) return {};
    SDL_Surface* sheet = DrawLayer(graphics, slp_id, *atlas, layer, player, main_palette, 1, nullptr, nullptr);
    if (!sheet) return {};
    const int32_t limit = PoolLimit(pool);
    if (sheet->h <= limit) return Place(pool, sheet);

    // Shelves in frame order: (first row, bottom).
    std::vector<std::pair<int32_t, int32_t>> shelves;
    for (const GraphicFrame& f : atlas->frames) {
        if (f.width <= 0) continue;
        // Pack gives all frames of a shelf the same y, so a change of y marks the next shelf.
        // Frames without a size were skipped above, as their zeroed y would look like a shelf of
        // its own.
        if (shelves.empty() || f.y != shelves.back().first) shelves.emplace_back(f.y, f.y + f.height);
        else shelves.back().second = std::max(shelves.back().second, f.y + f.height);
    }
    std::vector<ArtBand> bands;
    for (size_t i = 0; i < shelves.size();) {
        const int32_t g = shelves[i].first;
        int32_t bottom = shelves[i].second;
        // Adds shelves while the band and its two border rows stay within the limit. With a limit
        // of 1024 and shelves ending at rows 400, 900 and 1300, the first band takes two, since
        // 901 < 1024 but 1301 is not. A single shelf over the limit still forms a band, for which
        // Place tries a texture of its own.
        for (++i; i < shelves.size() && int64_t{shelves[i].second} - g + 1 < limit; ++i) bottom = shelves[i].second;
        const int32_t rows = bottom - g;
        // Without a texture until placed, and kept in the list even if that fails; otherwise On
        // would map its rows into the band before it.
        ArtBand band{g, nullptr, 0, -g};
        // Sheet row r + 1 holds atlas row r: rows g .. g + rows + 1 are the band with one row either side.
        if (rows >= 0 && int64_t{g} + rows + 2 <= sheet->h) {
            if (SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, sheet->w, rows + 2, 32, SDL_PIXELFORMAT_RGBA32)) {
                for (int32_t row = 0; row < rows + 2; ++row)
                    std::memcpy(static_cast<uint8_t*>(part->pixels) + size_t(row) * size_t(part->pitch),
                                static_cast<const uint8_t*>(sheet->pixels) + size_t(g + row) * size_t(sheet->pitch),
                                size_t(sheet->w) * 4);
                const ArtPlace placed = Place(pool, part);
                // Subtracting g turns atlas rows into page rows: a band from row 901 placed at y 1
                // has offset -900, so row 950 is drawn from 50.
                if (placed.texture) band = ArtBand{g, placed.texture, placed.x, placed.y - g};
            }
        }
        bands.push_back(band);
    }
    SDL_FreeSurface(sheet);
    if (bands.empty()) return {};
    band_lists.push_back(std::move(bands));
    // The place points at the stored list, so the list must stay at its address as long as cached
    // places exist; Shutdown drops both together.
    const std::vector<ArtBand>& kept = band_lists.back();
    return ArtPlace{kept.front().texture, kept.front().x, kept.front().y_offset, &kept};
}

namespace {

// A new sheet placed, its time counted against the frame's budget.
template <typename Make>
ArtPlace Counted(GraphicCache& cache, Make make) {
    // Time is summed in raw counter ticks, the unit PlaceDue compares in; NewPlaceFrame converts
    // it to microseconds. A sheet that yields an empty place counts too.
    const uint64_t before = SDL_GetPerformanceCounter();
    const ArtPlace place = make();
    cache.place_spent += SDL_GetPerformanceCounter() - before;
    ++cache.place_now.placed;
    return place;
}

// The low byte is the colour slot plus one, or 0 for a sheet without player pixels, which all
// players then share. Sheet 50 in slot 2 is 12803. Eight bits go to the slot, so sheet numbers
// stay distinct only below 1 << 24.
uint32_t ArtKey(const GraphicCache& cache, uint32_t slp_id, const GraphicAtlas& atlas, int32_t player) {
    uint32_t key = slp_id << 8;
    if (atlas.has_player_pixels) key |= uint32_t(cache.ColourSlot(player) + 1) & 0xFF;
    return key;
}

} // namespace

// The lookup works without regard to the budget: a caller that wants to spread the work asks
// Placed and PlaceDue first. An empty place is cached as well, so a failed sheet is not drawn
// again.
ArtPlace GraphicCache::Art(uint32_t slp_id, int32_t player) {
    const GraphicAtlas* atlas = GetAtlas(slp_id);
    if (!atlas) return {};
    const uint32_t key = ArtKey(*this, slp_id, *atlas, player);
    const auto found = art_places.find(key);
    if (found != art_places.end()) return found->second;
    const ArtPlace place = Counted(*this, [&] { return LayerPlace(Pool::Art, slp_id, Layer::Whole, player); });
    art_places.emplace(key, place);
    return place;
}

ArtPlace GraphicCache::Shadow(uint32_t slp_id) {
    const auto found = shadow_places.find(slp_id);
    if (found != shadow_places.end()) return found->second;
    // The Shadow layer never looks at the player, so the sheet's id alone is the key and the 0
    // passed here has no effect.
    const ArtPlace place = Counted(*this, [&] { return LayerPlace(Pool::Shadow, slp_id, Layer::Shadow, 0); });
    shadow_places.emplace(slp_id, place);
    return place;
}

ArtPlace GraphicCache::Outline(uint32_t slp_id) {
    const auto found = outline_places.find(slp_id);
    if (found != outline_places.end()) return found->second;
    const ArtPlace place = Counted(*this, [&] { return LayerPlace(Pool::Outline, slp_id, Layer::Outline, 0); });
    outline_places.emplace(slp_id, place);
    return place;
}

bool GraphicCache::Placed(uint32_t slp_id, int32_t player) {
    const GraphicAtlas* atlas = GetAtlas(slp_id);
    // A sheet without an atlas counts as placed, because there is nothing to wait for. GetAtlas
    // may decode the sheet here, and that time is not counted.
    return !atlas || art_places.count(ArtKey(*this, slp_id, *atlas, player)) != 0;
}

// Compares ticks with the budget converted to ticks: at 10000000 ticks a second, 2000 microseconds
// allow 20000. It is asked before a sheet is placed, so the last one may overrun. A negative
// budget counts as 0, and while place_paced is false there is no limit.
bool GraphicCache::PlaceDue() const {
    return !place_paced || place_spent < SDL_GetPerformanceFrequency() * uint64_t(std::max<int64_t>(place_budget_us, 0)) / 1000000;
}

// Closes one frame's figures and opens the next, so call it once a frame. The spent time must be
// converted before place_now is copied to the last, worst and total figures, and it also switches
// pacing on for PlaceDue.
void GraphicCache::NewPlaceFrame() {
    place_now.spent_us = int64_t(place_spent * 1000000 / std::max<uint64_t>(SDL_GetPerformanceFrequency(), 1));
    place_last = place_now;
    if (place_now.spent_us >= place_worst.spent_us) place_worst = place_now;
    place_total.spent_us += place_now.spent_us;
    place_total.placed += place_now.placed;
    place_total.waiting += place_now.waiting;
    place_now = PlaceFigures{};
    place_spent = 0;
    place_paced = true;
}

void ClearRows(SDL_Texture* texture, int32_t w, int32_t h) {
    if (!texture || w <= 0 || h <= 0) return;
    // Zeros are uploaded in bands of at most 1 << 18 pixels instead of a full page's buffer: a
    // width of 2048 gives 128 rows at a time. A wider texture than that still gets one row.
    const int32_t band = std::max(1, std::min(h, int32_t((int64_t{1} << 18) / w)));
    const std::vector<uint32_t> zero(size_t(w) * size_t(band), 0);
    for (int32_t y = 0; y < h; y += band) {
        const SDL_Rect rows{0, y, w, std::min(band, h - y)};
        SDL_UpdateTexture(texture, &rows, zero.data(), w * 4);
    }
}

TextureManager& TextureManager::Get() {
    static TextureManager manager;
    return manager;
}

bool TextureManager::LoadTexture(const std::string& name, const std::string& path) {
    if (!renderer) return false;
    // A known name is a success whatever the path, so a different image under the same name is not
    // loaded.
    if (textures.count(name)) return true;
    int w = 0;
    int h = 0;
    int channels = 0;
    // Asking for four channels makes stb_image expand every format to RGBA, which the pitch of 4 *
    // w and the masks below depend on.
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "[HAL] Unable to load image %s! stb_image Error: %s\n", path.c_str(), stbi_failure_reason());
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceFrom(pixels, w, h, 32, 4 * w, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    if (!surface) {
        std::fprintf(stderr, "[HAL] Unable to create surface from %s! SDL Error: %s\n", path.c_str(), SDL_GetError());
        stbi_image_free(pixels);
        return false;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    // The surface only borrows the pixels, so it is freed before them; the texture has its own
    // copy by now.
    SDL_FreeSurface(surface);
    stbi_image_free(pixels);
    if (!texture) {
        std::fprintf(stderr, "[HAL] Unable to create texture from %s! SDL Error: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    textures.emplace(name, texture);
    return true;
}

void TextureManager::RendererGone(SDL_Renderer* gone) {
    if (!gone || gone != renderer) return;
    // The handles are dropped without being destroyed, since the renderer freed its textures when
    // it went.
    textures.clear();
    renderer = nullptr;
}

SDL_Texture* TextureManager::Find(const std::string& name) const {
    const auto found = textures.find(name);
    return found == textures.end() ? nullptr : found->second;
}

// False until OpenGameData has succeeded, and also for an unknown id; text is then unchanged.
bool GameDataText(uint32_t id, std::string& text) {
    const GraphicCache& cache = GraphicCache::Get();
    return cache.game_data_open && DrsReadText(cache.game_data, id, text);
}

} // namespace HAL
