// The view, the interface and the maps: the camera's zoom, the help box, the terrain's pattern cells,
// the lobby's map scripts and drop-down lists, what lies on the ground, and the verdicts written around
// the measures of colours, art pages and marks.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"
#include "verify/play/View.h"
#include "verify/play/ArtChecks.h"

#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "render/EntityDrawList.h"
#include "render/Renderer.h"
#include "render/TerrainCompose.h"
#include "sim/CombatComponents.h"
#include "sim/UnitService.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "platform/Palette.h"
#include "platform/Slp.h"
#include "ui/HelpTexts.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Verify {

// The list comes by value, so the clicks here leave the caller's own untouched. An empty list
// passes, since there is no choice to miss.
bool EveryChoiceClickable(Screens::DropDown d) {
    constexpr int32_t kScreen = 600;
    const int32_t n = static_cast<int32_t>(d.items.size());
    for (int32_t i = 0; i < n; ++i) {
        // The list is shut before each choice and opened again by a click just inside its box, so
        // each row is reached the way a player would reach it. The opening click has to be
        // accepted and leave the list open.
        d.open = false;
        if (!Screens::ClickDropDown(d, d.rect.x + 2, d.rect.y + 2, kScreen) || !d.open) return false;
        const SDL_Rect r = Screens::DropDownItemRect(d, i, kScreen);
        // A row may end exactly at the bottom edge, at 600, but not a pixel beyond, where it could
        // not be clicked.
        if (r.y < 0 || r.y + r.h > kScreen) return false;
        // The click's answer is ignored; the list's own state is the proof. It must show this
        // choice and be shut again.
        Screens::ClickDropDown(d, r.x + 2, r.y + r.h / 2, kScreen);
        if (d.selected != i || d.open) return false;
    }
    return true;
}

int32_t StandingSlp(const std::string& name) {
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    const int32_t unit = config.GetUnitIdByName(name);
    // An unknown name and a unit without an idle graphic both come back as -1, so callers have a
    // single value to test for a missing graphic.
    if (unit < 0) return -1;
    const int32_t slp = config.GetUnitGraphicById(unit, "idle_graphic0").slp;
    return slp > 0 ? slp : -1;
}

namespace {

// ---- The measures behind the verdicts ----

// The colours of players 1 to 4 as a started world settled them: the person choosing `colour` (-1 for
// none) in seat 1, computers in seats 2 to 4 asking for their own seat's colour; -1 each when the world
// would not start.
void Begin(int32_t colour, int32_t (&colours)[4], bool& built) {
    built = true;
    // The outputs are set to -1 before anything can fail, so an early return leaves figures that
    // no settled colour would match.
    for (int32_t& c : colours) c = -1;
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].colour = colour;
    for (int seat = 2; seat <= 4; ++seat) {
        Core::PlayerSetup& p = setup.players[static_cast<size_t>(seat)];
        p = Core::PlayerSetup{};
        p.present = 1;
        p.civilisation = seat;
        p.computer = 1;
        // Each computer asks for the colour one below its seat number, so seat 2 asks for 1. That
        // is the very colour CheckColours lets the person choose in its first run, which forces
        // the clash under test.
        p.colour = seat - 1;
        p.starting_age = -1;
    }
    ECS::Simulation world;
    if (!StartGame(world, setup)) return;
    // Read from the world's own setup and not from the local one, because the clashes between
    // seats are settled while the game starts.
    for (int seat = 1; seat <= 4; ++seat) colours[seat - 1] = world.setup.players[static_cast<size_t>(seat)].colour;
    // The command queue is shared by the whole program. Emptying it keeps orders left by this
    // world from reaching the next one that is started.
    Core::CommandQueue::Get().PopAllCommands();
}
// These paths are relative to the working directory, so the checks that open them have to be run
// from a directory beside `assets`.
constexpr const char* kGraphics = "../assets/original/Data/graphics.drs";
constexpr const char* kMainPalette = "../assets/original/interfac_extracted/50500.bina";
constexpr const char* kInterface = "../assets/original/Data/interfac.drs";
constexpr const char* kGameData = "../assets/original/Data/gamedata.drs";

// The colour a decoded pixel is drawn in for the player, as the cache paints it.
HAL::PaletteColor Expected(const HAL::SlpFrame& f, size_t i, const HAL::Palette& palette, int32_t player) {
    const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    // The neutral player 0 has a fixed slot. Players 1 to 15 take the cache's slot, and one with a
    // negative slot there falls back to the player's number less one, so player 3 gets slot 2.
    // Other numbers keep slot 0.
    int32_t slot = 0;
    if (player == 0) slot = 6;
    else if (player >= 1 && player <= 15) {
        slot = cache.colour_slots[static_cast<size_t>(player)];
        if (slot < 0) slot = player - 1;
    }
    const std::vector<int32_t>& ramps = Core::ConfigManager::Get().player_ramps;
    // A slot beyond the configured ramps gives base 0 and does not read past the vector.
    const int32_t base = slot >= 0 && static_cast<size_t>(slot) < ramps.size() ? ramps[static_cast<size_t>(slot)] : 0;
    const uint8_t pc = f.player.size() > i ? f.player[i] : 0;
    // A nonzero player shade is counted from the ramp's base and capped at 7: on a base of 16,
    // shade 3 gives entry 19 and shade 9 gives 23. Zero means an ordinary pixel, which uses its
    // own palette index. The sum is made in 64 bits so that a large base cannot overflow it.
    const int64_t index = pc != 0 ? int64_t{base} + std::min<int32_t>(pc, 7) : int64_t{f.colour[i]};
    if (palette.empty()) return {};
    // The index is wrapped into the palette's size, and the empty palette has already returned
    // above, so the division never meets a zero.
    return palette[static_cast<size_t>(index % static_cast<int64_t>(palette.size()))];
}

// The page a frame's rows are copied from, and the rectangle on it.
SDL_Texture* PageOf(const HAL::ArtPlace& art, const SDL_Rect& frame, const SDL_Rect& want, SDL_Rect& source) {
    if (art.bands && !art.bands->empty()) {
        const HAL::ArtBand* band = nullptr;
        // The last band that begins at or above the frame's top row wins, which relies on the
        // bands being in ascending order. With bands starting at rows 0 and 2000, a frame at row
        // 2500 belongs to the second.
        for (const HAL::ArtBand& b : *art.bands)
            if (b.first_row <= frame.y) band = &b;
        if (!band) return nullptr;
        // The offset is applied to the wanted rectangle, but the band was chosen by the frame
        // itself. A ring reaching one row above the frame would otherwise pick the band before it
        // when the frame starts a new band.
        source = SDL_Rect{want.x + band->x, want.y + band->y_offset, want.w, want.h};
        return band->texture;
    }
    source = art.On(want);
    return art.texture;
}

// The page's pixels under the rectangle, copied unblended into a w x h texture and read back (ABGR8888).
bool CopyOut(SDL_Renderer* renderer, SDL_Texture* page, const SDL_Rect& source, int32_t w, int32_t h,
             std::vector<uint8_t>& pixels) {
    if (!page || w <= 0 || h <= 0) return false;
    // A texture has to be a render target before the renderer can copy a page into it and read the
    // result back.
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return false;
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, t);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    // Without blending the page's alpha arrives exactly as stored, so transparent pixels can be
    // told from drawn ones. Blending is switched on again straight after the copy, for ordinary
    // drawing from the page.
    SDL_SetTextureBlendMode(page, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, page, &source, nullptr);
    SDL_SetTextureBlendMode(page, SDL_BLENDMODE_BLEND);
    pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // Pixels are read from the current target, so this has to come before the old target is put
    // back. The target is restored before the temporary texture is destroyed, whether or not the
    // reading worked.
    const bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer, before);
    SDL_DestroyTexture(t);
    return read;
}

// Each pixel of a w x h block against the frame shifted by `ring`: drawn pixels in the player's colours
// and opaque, the rest transparent.
bool Matches(const std::vector<uint8_t>& pixels, int32_t w, int32_t h, int32_t ring, const HAL::SlpFrame& f,
             const HAL::Palette& palette, int32_t player) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            // Block coordinates are turned into frame coordinates. With a ring of 1 around a 10 x
            // 20 frame the block is 12 x 22: its pixel (1, 1) is the frame's (0, 0), and its pixel
            // (11, 5) falls at column 10, outside the frame.
            const int32_t fx = x - ring, fy = y - ring;
            const bool inside = fx >= 0 && fy >= 0 && fx < f.width && fy < f.height;
            // Outside the frame the index is left at 0 and not computed, since a negative
            // coordinate cast to an unsigned size would become huge.
            const size_t i = inside ? static_cast<size_t>(fy) * static_cast<size_t>(f.width) + static_cast<size_t>(fx) : 0;
            // Pixels in the ring, or that the SLP leaves uncovered, must have zero alpha; their
            // colour does not matter. A ring pixel with alpha means that a neighbour on the page
            // has spilled over. Coverage shorter than the frame counts as uncovered.
            if (!inside || f.coverage.size() <= i || f.coverage[i] == 0) {
                if (p[3] != 0) return false;
                continue;
            }
            const HAL::PaletteColor c = Expected(f, i, palette, player);
            // On a little-endian machine ABGR8888 lies in memory as red, green, blue, alpha, which
            // is why the bytes are compared in that order.
            if (p[0] != c.r || p[1] != c.g || p[2] != c.b || p[3] != 255) return false;
        }
    return true;
}

// Gives the cache the same ramps that Expected reads from the configuration. It is called after
// Init and before the first art is asked for, so that what is painted and what is expected start
// from the same figures.
void SetRamps() {
    HAL::GraphicCache::Get().player_ramps = Core::ConfigManager::Get().player_ramps;
}

void CloseCache() {
    // The cache is one object shared by the program and its textures belong to the renderer it was
    // started with. It is therefore shut down while that renderer still exists, and the game data
    // is opened again for whatever runs next.
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    cache.Shutdown();
    cache.OpenGameData(kGameData);
}

// Draws the villager from its page, crowds the cache with up to 300 other graphics until the page
// has to grow, then checks that the earlier art still matches its decoded frames. A fault is kept
// in `why` and the later stages are skipped, so the clean-up at the end is reached on each path.
const char* PagesOn(SDL_Renderer* renderer, int32_t& pages, bool& grew) {
    pages = 0;
    grew = false;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const int32_t s = Core::ConfigManager::Get().GetUnitGraphicById(83, "idle_graphic0").slp;
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 64, 64);
    HAL::DrsArchive archive;
    HAL::Palette palette;
    const char* why = nullptr;
    // The conditions run in order and stop at the first failure. The negative graphic id is
    // refused here too, before it is cast to an unsigned one further on.
    if (!target || !cache.Init(renderer, kGraphics, kMainPalette) || !HAL::DrsOpen(kGraphics, archive) ||
        !HAL::LoadJascPalette(kMainPalette, palette) || s < 0)
        why = "no renderer or no art";
    const HAL::GraphicAtlas* atlas = nullptr;
    HAL::SlpFrame decoded;
    if (!why) {
        SetRamps();
        atlas = cache.GetAtlas(static_cast<uint32_t>(s));
        if (!atlas || atlas->frames.empty() || !HAL::SlpDecodeFrame(archive, static_cast<uint32_t>(s), 0, decoded))
            why = "no villager art";
    }
    if (!why) {
        const uint32_t villager = static_cast<uint32_t>(s);
        // The frame is copied by value, so it stays good for the second comparison after hundreds
        // of other atlases have been loaded.
        const HAL::GraphicFrame frame0 = atlas->frames[0];
        // The page's texture is remembered as it is now. After the crowding, a different texture
        // for the same art is the sign that the page was replaced by a larger one.
        SDL_Texture* first = cache.Art(villager, 1).texture;
        for (int32_t player = 1; player <= 2 && !why; ++player)
            if (!Verify::DrawsAsDecoded(renderer, cache.Art(villager, player), frame0, decoded, palette, player))
                why = "a villager drawn from its page is not its SLP frame in its player's colours";
        std::vector<uint32_t> ids;
        for (const auto& [id, entry] : archive.entries) ids.push_back(id);
        // Sorted so that graphics are placed in the same order on each run, whatever order the
        // archive's table gives; which page grows, and when, then stays repeatable.
        std::sort(ids.begin(), ids.end());
        // A target and a zoom of the kind a frame in progress would have are set before anything
        // is placed. Growing a page has to draw into other textures, and must put both back as it
        // found them.
        SDL_SetRenderTarget(renderer, target);
        SDL_RenderSetScale(renderer, 0.5f, 0.5f);
        std::vector<uint32_t> placed;
        for (uint32_t id : ids) {
            // Graphics without an atlas or a texture are passed over and do not count towards the
            // 300.
            if (placed.size() >= 300) break;
            if (id == villager || !cache.GetAtlas(id)) continue;
            if (cache.Art(id, 1).texture) placed.push_back(id);
        }
        float sx = 0, sy = 0;
        SDL_RenderGetScale(renderer, &sx, &sy);
        // Comparing floats exactly is sound here, since 0.5 has an exact binary form and should
        // come back unchanged.
        const bool kept = SDL_GetRenderTarget(renderer) == target && sx == 0.5f && sy == 0.5f;
        SDL_RenderSetScale(renderer, 1.0f, 1.0f);
        SDL_SetRenderTarget(renderer, nullptr);
        std::vector<SDL_Texture*> distinct;
        // The textures are asked for afresh once the placing is done, because one noted earlier
        // may since have been replaced as its page grew. Two graphics on one page give the same
        // texture, so the distinct ones are the number of pages.
        for (uint32_t id : placed) {
            SDL_Texture* t = cache.Art(id, 1).texture;
            if (std::find(distinct.begin(), distinct.end(), t) == distinct.end()) distinct.push_back(t);
        }
        pages = static_cast<int32_t>(distinct.size());
        grew = cache.Art(villager, 1).texture != first;
        if (!why) {
            // Up to 300 graphics have to fit on at most 8 pages; with a texture for each, the
            // count would be near 300. A fault found before the crowding keeps its place and is
            // not overwritten here.
            if (pages > 8) why = "graphics' art did not share pages";
            else if (!grew) why = "a page never grew as art was placed on it";
            else if (!kept) why = "placing art changed the frame's target or zoom";
        }
        // The same comparison as before the crowding, now on the larger page: it fails if growing
        // lost the villager's pixels or left its place pointing at the wrong spot.
        for (int32_t player = 1; player <= 2 && !why; ++player)
            if (!Verify::DrawsAsDecoded(renderer, cache.Art(villager, player), frame0, decoded, palette, player))
                why = "a villager drawn from its page after it grew is not its SLP frame";
        for (uint32_t id : placed) {
            if (why) break;
            const HAL::GraphicAtlas* a = cache.GetAtlas(id);
            HAL::SlpFrame f;
            // Graphics whose first frame is empty or cannot be decoded offer nothing to compare
            // and are skipped, not counted as faults.
            if (!a || a->frames.empty() || a->frames[0].width <= 0 || !HAL::SlpDecodeFrame(archive, id, 0, f)) continue;
            if (!Verify::DrawsAsDecoded(renderer, cache.Art(id, 1), a->frames[0], f, palette, 1))
                why = "a graphic placed as its page grew is not its SLP frame";
        }
    }
    CloseCache();
    if (target) SDL_DestroyTexture(target);
    return why;
}
// Counts of pixels in exactly pure white, green and red. A blended or shaded pixel falls into none
// of them.
struct CountsView {
    int32_t white = 0, green = 0, red = 0;
};
// A selection outline and its hit point bar drawn at the zoom, as a unit's or a building's, counted.
CountsView Drawn(SDL_Renderer* renderer, SDL_Surface* surface, float zoom, bool unit) {
    CountsView n;
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderSetScale(renderer, zoom, zoom);
    Rendering::SelectionMark mark;
    // The position is in world units, so it is divided by the zoom to land on pixel 80, the middle
    // of the 160-pixel surface: 80 at zoom 1 and 200 at zoom 0.4.
    mark.x = mark.y = static_cast<int32_t>(80 / zoom);
    mark.size_a = mark.size_b = unit ? 0.2f : 1.5f;
    mark.ellipse = unit ? 1 : 0;
    mark.bar = 1;
    mark.bar_height = 2.0f;
    // Half the hit points are left, so the bar should be half green and half red, and CheckMarks
    // can demand equal counts.
    mark.hit_points = 20;
    mark.maximum = 40;
    mark.group = 0;
    std::vector<SDL_Point> points;
    Rendering::DrawOutline(renderer, mark, points);
    Rendering::DrawHealthBar(renderer, mark);
    // SDL may hold drawing back in a batch. Presenting flushes it to the surface, which must
    // happen before the pixels are read below.
    SDL_RenderPresent(renderer);
    SDL_RenderSetScale(renderer, 1.0f, 1.0f);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    for (int32_t y = 0; y < surface->h; ++y)
        for (int32_t x = 0; x < surface->w; ++x) {
            // Rows are stepped by the surface's pitch, which may be wider than its visible width.
            // It is divided by 4 because the pitch is in bytes and the pixels are 32 bits each.
            const uint32_t v = static_cast<const uint32_t*>(surface->pixels)[static_cast<size_t>(y) * static_cast<size_t>(surface->pitch / 4) + static_cast<size_t>(x)];
            uint8_t r = 0, g = 0, b = 0;
            SDL_GetRGB(v, surface->format, &r, &g, &b);
            if (r == 255 && g == 255 && b == 255) ++n.white;
            else if (r == 255 && g == 0 && b == 0) ++n.red;
            else if (r == 0 && g == 255 && b == 0) ++n.green;
        }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return n;
}
// The tall graphics cut into bands of a renderer whose largest texture is `limit`, each frame drawn as
// its SLP from the band holding its top row; with `ui`, the interface picture within the limit too.
const char* DrawnWithin(int32_t limit, bool ui, int32_t& bands) {
    bands = 0;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    // The surface can be tiny because nothing is judged on it; CopyOut draws into textures of its
    // own.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    HAL::DrsArchive archive;
    HAL::Palette palette;
    const char* why = nullptr;
    if (!renderer || !cache.Init(renderer, kGraphics, kMainPalette) || !HAL::DrsOpen(kGraphics, archive) ||
        !HAL::LoadJascPalette(kMainPalette, palette) || !cache.OpenInterface(kInterface))
        why = "no renderer or no art";
    if (!why) {
        const int32_t u = cache.texture_limit;
        // The cache is held to `limit` when that is below what the renderer reports, or when it
        // reports no limit (0). With 2048 asked of a renderer reporting 8192, the largest page
        // becomes 2048. Otherwise the renderer's own figure stands, and the page sizes are cut to
        // fit it. This has to be set before the first art is asked for, since pages are made by
        // these sizes.
        if (limit < u || u <= 0) {
            cache.first_page_side = 1024;
            cache.page_side = 2048;
            cache.largest_page_side = limit;
            cache.texture_limit = limit;
        } else {
            cache.first_page_side = u < 1024 ? u : 1024;
            cache.page_side = std::min(u, 2048);
            cache.largest_page_side = u;
        }
        SetRamps();
        for (uint32_t id : {1237u, 4338u}) {
            const HAL::GraphicAtlas* atlas = cache.GetAtlas(id);
            if (!atlas) {
                if (ui) cache.GetInterfaceAtlas(50612);
                why = "no art for the tall graphics";
                break;
            }
            const HAL::ArtPlace art = cache.Art(id, 1);
            // The bands are counted for the printed figure. Art that fits on one page has none,
            // and PageOf then takes its ordinary texture.
            if (art.bands) bands += static_cast<int32_t>(art.bands->size());
            for (size_t i = 0; i < atlas->frames.size() && !why; ++i) {
                const HAL::GraphicFrame& fr = atlas->frames[i];
                HAL::SlpFrame f;
                if (!HAL::SlpDecodeFrame(archive, id, static_cast<uint32_t>(i), f)) {
                    why = "a graphic taller than the renderer's textures does not draw as its SLP";
                    break;
                }
                // An empty frame has no pixels to copy and is passed over, but only after its SLP
                // has proved readable.
                if (fr.width <= 0) continue;
                const SDL_Rect rect{fr.x, fr.y, fr.width, fr.height};
                SDL_Rect source{};
                // The frame is both what chooses the band and what is copied, so there is no ring
                // and Matches gets 0. Neighbours on the page are not looked at here, unlike in
                // DrawsAsDecoded.
                SDL_Texture* page = PageOf(art, rect, rect, source);
                std::vector<uint8_t> pixels;
                if (!CopyOut(renderer, page, source, fr.width, fr.height, pixels) ||
                    !Matches(pixels, fr.width, fr.height, 0, f, palette, 1))
                    why = "a graphic taller than the renderer's textures does not draw as its SLP";
            }
            if (why) break;
        }
        if (!why && ui) {
            const HAL::GraphicAtlas* a = cache.GetInterfaceAtlas(50612, HAL::kMainPaletteId);
            // Both sides of the texture are held to the limit, since a renderer refuses a texture
            // that is too large either way.
            if (!a || !a->texture || a->height > limit || a->width > limit)
                why = "an interface graphic is not within the renderer's textures";
        }
    }
    CloseCache();
    // The cache has already let go of its textures above. The renderer goes next and its surface
    // last, because a software renderer draws into that surface for as long as it exists.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    return why;
}

// The zooming goes through float divisions, so results are compared within a hundredth and not
// exactly.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

Rendering::Renderer ZoomRenderer(float x, float y) {
    Rendering::Renderer r;
    // The camera and its target start equal, as do the two zooms, so the view is at rest and any
    // difference after ZoomBy comes from that call.
    r.camera_x = r.target_x = x;
    r.camera_y = r.target_y = y;
    r.zoom = r.target_zoom = 1.0f;
    r.view_width = 1600;
    r.view_height = 900;
    return r;
}

} // namespace

bool DrawsAsDecoded(SDL_Renderer* renderer, const HAL::ArtPlace& art, const HAL::GraphicFrame& frame,
                    const HAL::SlpFrame& decoded, const HAL::Palette& palette, int32_t player) {
    // The block is one pixel larger on each side than the frame. That ring must come back
    // transparent, so the check also fails when art is packed against its neighbour or the place
    // is off by a pixel.
    const int32_t w = frame.width + 2, h = frame.height + 2;
    const SDL_Rect rect{frame.x, frame.y, frame.width, frame.height};
    const SDL_Rect grown{frame.x - 1, frame.y - 1, w, h};
    SDL_Rect source{};
    SDL_Texture* page = PageOf(art, rect, grown, source);
    std::vector<uint8_t> pixels;
    // The pixels are compared only if they could be read; a failed copy counts as a mismatch.
    return CopyOut(renderer, page, source, w, h, pixels) && Matches(pixels, w, h, 1, decoded, palette, player);
}

bool CheckZoom() {
    const char* why = nullptr;
    Rendering::Renderer r1 = ZoomRenderer(1000, 500);
    r1.ZoomBy(0.9090909f, 300, 200);
    // An eased step changes the target zoom and leaves the current one at 1. The point under the
    // pointer is the world's (300 + 1000, 200 + 500) = (1300, 700). At 0.909 the pointer spans 330
    // and 220, so the target has to move to about (970, 480) to keep it there.
    if (!Near(r1.target_zoom, 0.9090909f) || r1.zoom != 1.0f) why = "an eased step did not set the zoom to come";
    else if (!Near(300 / r1.target_zoom + r1.target_x, 1300) || !Near(200 / r1.target_zoom + r1.target_y, 700))
        why = "zooming moved the point under the pointer";
    if (!why) {
        // Forty steps in each direction go far beyond both limits, so the target must rest on
        // them. The comparison is exact because a clamped value is the limit itself and not the
        // result of a sum.
        for (int i = 0; i < 40; ++i) r1.ZoomBy(0.5f, 300, 200);
        if (r1.target_zoom != 0.4f) why = "the view zoomed out past its limit";
        for (int i = 0; i < 40; ++i) r1.ZoomBy(2.0f, 300, 200);
        if (!why && r1.target_zoom != 1.25f) why = "the view zoomed in past its limit";
    }
    if (!why) {
        Rendering::Renderer r2 = ZoomRenderer(0, 0);
        // With the last argument true the zoom takes effect in the call, so the current camera is
        // judged and not the target. At 0.8 the point spans 375 and 250, which puts the camera at
        // (-75, -50).
        r2.ZoomBy(0.8f, 300, 200, true);
        if (!Near(r2.zoom, 0.8f) || !Near(300 / r2.zoom + r2.camera_x, 300) || !Near(200 / r2.zoom + r2.camera_y, 200))
            why = "a pinch did not zoom the view at once about the fingers";
    }
    std::printf("zoom=%s\n", why ? why : "ok");
    return !why;
}

bool CheckColours() {
    int32_t c[4], o[4];
    bool built = true, also = true;
    Begin(1, c, built);
    Begin(-1, o, also);
    if (!built || !also) return NotBuilt("colours");
    const char* why = nullptr;
    // The person's 1 must stand, and seat 2, which wanted it too, must fall back to 0, the lowest
    // left free; seats 3 and 4 keep 2 and 3. In the second run nobody chooses, so the colours must
    // be 0, 1, 2, 3 in seat order. The first fault found is the one reported.
    if (c[0] != 1) why = "the person's chosen colour was not kept";
    else if (c[1] == 1 || c[2] == 1 || c[3] == 1) why = "a computer player plays in the person's colour";
    else if (c[1] != 0 || c[2] != 2 || c[3] != 3)
        why = "the computer players did not take the lowest free colours in seat order";
    else if (o[0] != 0 || o[1] != 1 || o[2] != 2 || o[3] != 3)
        why = "a seat's own colour changed with nobody choosing another";
    std::printf("colours=%s\n", why ? why : "ok");
    std::printf("colours-figures red=%d,%d,%d,%d own=%d,%d,%d,%d\n", c[0], c[1], c[2], c[3], o[0], o[1], o[2], o[3]);
    return !why;
}

bool CheckPages() {
    int32_t pages = 0;
    bool grew = false;
    const char* why = nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // The software renderer needs no window or video system, so this pass can run anywhere. The
    // printed page count and growth come from it.
    if (!soft) why = "no renderer";
    else why = PagesOn(soft, pages, grew);
    if (soft) SDL_DestroyRenderer(soft);
    if (surface) SDL_FreeSurface(surface);
    bool metal = false;
    int driver = -1;
    // The search stops at the first driver named metal and leaves -1 on platforms that have none.
    for (int i = 0; i < SDL_GetNumRenderDrivers() && driver < 0; ++i) {
        SDL_RendererInfo info;
        std::memset(&info, 0, sizeof info);
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "metal") == 0) driver = i;
    }
    if (!why) {
        // Video is started only for the driver's pass and always quit again; without it the pass is skipped.
        if (driver >= 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            SDL_Window* window = SDL_CreateWindow("pages", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
            SDL_Renderer* gpu = window ? SDL_CreateRenderer(window, driver, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
                                       : nullptr;
            if (gpu) {
                int32_t own_pages = 0;
                bool own_grew = false;
                why = PagesOn(gpu, own_pages, own_grew);
                metal = !why;
                // The renderer is destroyed before its window, and the video system is quit last,
                // after both.
                SDL_DestroyRenderer(gpu);
            }
            if (window) SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    // The last figure is "ok" when the driver's pass succeeded, "-" when there was a fault on a
    // machine that has the driver, and "none" when the pass could not be run.
    std::printf("pages=%s pages=%d grew=%d metal=%s\n", why ? why : "ok", pages, grew ? 1 : 0,
                metal ? "ok" : (why && driver >= 0) ? "-" : "none");
    return !why;
}

bool CheckHelpBox() {
    static constexpr std::array<std::array<int32_t, 2>, 3> kFrames = {{{800, 600}, {1024, 768}, {1280, 1024}}};
    const char* why = nullptr;
    for (const auto& [w, h] : kFrames) {
        const SDL_Rect b0 = Rendering::UIRenderer::HelpBox(0, w, h);
        const SDL_Rect b1 = Rendering::UIRenderer::HelpBox(1, w, h);
        const SDL_Rect b2 = Rendering::UIRenderer::HelpBox(2, w, h);
        const SDL_Rect b5 = Rendering::UIRenderer::HelpBox(5, w, h);
        // One line's height is taken from the first two boxes and the others are measured by it.
        // If an empty box were 20 high and one line made it 30, two lines must give 40 and five
        // must give 70. The bottom edge must stay put, so the box grows upwards.
        const int32_t line = b1.h - b0.h;
        if (line <= 0 || b2.h != b0.h + 2 * line || b5.h != b2.h + 3 * line) why = "the help's box is not as tall as its lines";
        else if (b2.y + b2.h != b5.y + b5.h || b2.x != b5.x || b2.w != b5.w)
            why = "the help's box moved its bottom or sides with its lines";
        if (why) break;
    }
    std::printf("helpbox=%s\n", why ? why : "ok");
    return !why;
}

bool CheckMarks() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 160, 160, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    CountsView nearby, far, building;
    const char* why = nullptr;
    if (!soft) why = "no renderer";
    else {
        nearby = Drawn(soft, surface, 1.0f, true);
        far = Drawn(soft, surface, 0.4f, true);
        building = Drawn(soft, surface, 0.4f, false);
        // A bar 24 wide and 2 high has 48 pixels, and at half hit points 24 of them are green and
        // 24 red. Shrunk plainly to 0.4 each colour would cover about 4 pixels, so more than 7
        // shows that the thickness is kept. The outline may shorten with the zoom, but not below a
        // quarter of its near count, and the larger building's must not fall below the near
        // unit's.
        if (nearby.green != 24 || nearby.red != 24) why = "the hit point bar is not 24 by 2 at the world's size";
        else if (far.red <= 7 || far.green <= 7) why = "the hit point bar thins away zoomed out";
        else if (far.white < nearby.white / 4 || building.white < nearby.white)
            why = "the selection outline thins away zoomed out";
    }
    if (soft) SDL_DestroyRenderer(soft);
    if (surface) SDL_FreeSurface(surface);
    std::printf("marks=%s near=%d far=%d building=%d bar=%d/%d\n", why ? why : "ok", nearby.white, far.white,
                building.white, far.green, far.red);
    return !why;
}

bool CheckSmallTextures() {
    int32_t first = 0, second = 0;
    const char* why = DrawnWithin(2048, false, first);
    // The second run has the larger limit and adds the interface picture. It is tried when the
    // first has passed, and its band count is left out of the printed line.
    if (!why) why = DrawnWithin(4096, true, second);
    std::printf("smalltextures=%s bands=%d\n", why ? why : "ok", first);
    return !why;
}

bool CheckTerrainCell() {
    static constexpr std::array<int32_t, 4> kPeriods = {10, 8, 6, 3};
    // Each count is the square of the period above it, as 10 x 10 = 100, so a block of one period
    // each way has just as many tiles as there are cells.
    static constexpr std::array<int32_t, 4> kFrameCounts = {100, 64, 36, 9};
    static constexpr std::array<int32_t, 4> kOriginsX = {0, 1, 5, 37};
    static constexpr std::array<int32_t, 4> kOriginsY = {0, 2, 7, 91};
    const char* why = nullptr;
    for (size_t row = 0; row < kPeriods.size() && !why; ++row) {
        const int32_t p = kPeriods[row], n = kFrameCounts[row];
        // The origins are mostly not multiples of the periods, so the blocks straddle the seams of
        // the pattern. For period 3 at (5, 7), the tiles x 5 to 7 and y 7 to 9 must still give
        // each of the 9 cells once.
        for (int32_t ox : kOriginsX)
            for (int32_t oy : kOriginsY) {
                std::array<int32_t, 100> counts{};
                for (int32_t y = oy; y < oy + p; ++y)
                    for (int32_t x = ox; x < ox + p; ++x) {
                        const int32_t cell = Rendering::VariantIndex(n, x, y);
                        // The range is tested before the cell is used as an index, so a bad one is
                        // reported and never written outside the counts.
                        if (cell < 0 || cell >= n) why = "a tile draws a cell its terrain has not";
                        else ++counts[static_cast<size_t>(cell)];
                    }
                if (!why)
                    for (int32_t c = 0; c < n; ++c)
                        if (counts[static_cast<size_t>(c)] != 1) {
                            why = "a block of a terrain's pattern does not draw each of its cells once";
                            break;
                        }
            }
    }
    std::printf("terraincell=%s\n", why ? why : "ok");
    return !why;
}

bool CheckMapScripts() {
    for (const char* name : Core::kMapScripts)
        if (Core::ConfigManager::Get().RmsScriptId(name) == 0) {
            std::printf("mapscripts=the lobby's \"%s\" finds no map script\n", name);
            return false;
        }
    std::printf("mapscripts=ok\n");
    return true;
}

// Built from the same list of limits the game uses, so a limit added there is tried here as well.
// The box's place matters: it decides how much room the open list has on the 600-pixel screen.
static Screens::DropDown PopulationList() {
    Screens::DropDown d;
    d.rect = SDL_Rect{615, 233, 166, 21};
    for (int32_t limit : Core::kPopulationLimits) d.items.push_back(std::to_string(limit));
    d.selected = 2;
    d.ink = SDL_Color{255, 255, 255, 255};
    return d;
}

static Screens::DropDown MapTypeList() {
    Screens::DropDown d;
    d.rect = SDL_Rect{615, 146, 166, 21};
    for (const char* name : Core::kMapScripts) d.items.emplace_back(name);
    // This choice is added apart from Core::kMapScripts, whose names CheckMapScripts looks up, and
    // it makes the open list one row longer.
    d.items.emplace_back("Random");
    d.selected = 0;
    d.ink = SDL_Color{255, 255, 255, 255};
    return d;
}

bool CheckDropDownRows() {
    const char* why = nullptr;
    if (!EveryChoiceClickable(PopulationList())) why = "a Population choice cannot be reached in its open list";
    else if (!EveryChoiceClickable(MapTypeList())) why = "a Map Type choice cannot be reached in its open list";
    std::printf("dropdownrows=%s\n", why ? why : "ok");
    return !why;
}

bool CheckGroundLayer() {
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    const int32_t s = StandingSlp("STUMP"), b = StandingSlp("ARCHR_D"), v = StandingSlp("VMBAS");
    const int32_t oak = config.GetUnitIdByName("FOAK");
    // The tree's graphic is asked for as an object's art, while the others go through their idle
    // graphic. The name is checked first so that an unknown one gives -1 like the rest.
    const int32_t t = oak < 0 ? -1 : config.GetObjectArt(oak).slp;
    const char* why = nullptr;
    // A missing graphic is a fault of its own, so the level tests below never run on -1. Two
    // graphics must lie on the ground and two must not, so an answer that is the same for
    // everything cannot pass.
    if (s < 0 || b < 0 || v < 0 || t < 0) why = "a graphic is missing";
    else if (!Rendering::GroundLevel(s)) why = "a stump is drawn standing, over who walks there";
    else if (!Rendering::GroundLevel(b)) why = "a body is drawn standing, over who walks there";
    else if (Rendering::GroundLevel(v)) why = "a villager is drawn on the ground";
    else if (Rendering::GroundLevel(t)) why = "a tree is drawn on the ground";
    std::printf("groundlayer=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
