// The game's own drawing on software renderers, measured by its pixels: a composed chunk halved as the
// terrain does zoomed out (four copies a pixel apart) keeps what a plain shrink keeps and leaves no gap
// to its neighbour; a trebuchet shows its silhouette behind a Castle and not in the open.
#include "verify/play/ArtChecks.h"
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "platform/GraphicCache.h"
#include "render/EntityDrawList.h"
#include "render/FogRenderer.h"
#include "render/Renderer.h"
#include "render/StandingPass.h"
#include "scenario/world/ScenarioWorld.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace Verify {

// Draws synthetic images and a live game scene with SDL's software renderer, then judges the
// result from pixels read back or from a counter. Chunks makes two images meeting along a
// diagonal, Shrunk halves them both ways on a render target, and Pair compares the four results.
// Outline starts a game, clears the ground near the first start and counts silhouettes before and
// after a Castle is placed. A failure travels upwards as a fixed string, null meaning success;
// CheckHalve and CheckOutline own the surface and renderer, print one line and return whether that
// string stayed null.
std::vector<uint32_t> Shrunk(SDL_Renderer* renderer, std::span<const uint32_t> pixels, bool chunked) {
    constexpr int kSide = 97, kHalf = 48;
    std::vector<uint32_t> out(static_cast<size_t>(kHalf) * kHalf, 0);
    if (pixels.size() < static_cast<size_t>(kSide) * kSide) return out;
    SDL_Texture* source = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, kHalf, kHalf);
    if (source && target) {
        SDL_UpdateTexture(source, nullptr, pixels.data(), kSide * 4);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        if (chunked) {
            static constexpr SDL_Rect kShifted[4] = {{1, 1, 96, 96}, {1, 0, 96, 96}, {0, 1, 96, 96}, {0, 0, 96, 96}};
            for (const SDL_Rect& r : kShifted) SDL_RenderCopy(renderer, source, &r, nullptr);
        } else {
            const SDL_Rect whole{0, 0, 96, 96};
            SDL_RenderCopy(renderer, source, &whole, nullptr);
        }
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, out.data(), kHalf * 4);
        SDL_SetRenderTarget(renderer, nullptr);
    }
    if (source) SDL_DestroyTexture(source);
    if (target) SDL_DestroyTexture(target);
    return out;
}

namespace {

using namespace ECS::Components;

// The two chunks of a pair split along the diagonal d = i - 1, which both hold.
void Chunks(int layout, int i, std::vector<uint32_t>& a, std::vector<uint32_t>& b) {
    // Row 96 and column 96 stay transparent, as the loops stop at 95. They must exist because a
    // window shifted by one pixel in Shrunk reads up to index 96.
    a.assign(97 * 97, 0);
    b.assign(97 * 97, 0);
    for (int r = 0; r < 96; ++r)
        for (int c = 0; c < 96; ++c) {
            // With layout 0 and i = 100, row 50 column 0 has d = 100 and goes to b alone, row 49
            // column 1 has d = 99 and goes to both, and row 49 column 0 has d = 98 and goes to a
            // alone. Layout 1 mirrors the slope.
            const int d = layout == 0 ? 2 * r + c : 192 - 2 * r + c;
            const uint32_t red = static_cast<uint32_t>((11 * r + 37 * c) % 256), green = static_cast<uint32_t>((53 * r + 5 * c) % 256);
            const uint32_t rg = red << 24 | green << 16 | 0xFFu;
            const size_t at = static_cast<size_t>(r) * 97 + static_cast<size_t>(c);
            if (d < i) a[at] = rg | 0x28u << 8;
            if (d >= i - 1) b[at] = rg | 0xC8u << 8;
        }
}

constexpr uint32_t Alpha(uint32_t p) { return p & 0xFFu; }

const char* Pair(SDL_Renderer* renderer, int layout, int i) {
    std::vector<uint32_t> a, b;
    Chunks(layout, i, a, b);
    const std::vector<uint32_t> a4 = Shrunk(renderer, a, true), b4 = Shrunk(renderer, b, true);
    const std::vector<uint32_t> a1 = Shrunk(renderer, a, false), b1 = Shrunk(renderer, b, false);
    auto at = [](int x, int y) { return static_cast<size_t>(y) * 48 + static_cast<size_t>(x); };
    for (int y = 2; y <= 45; ++y)
        for (int x = 2; x <= 45; ++x) {
            // Where the first chunk left nothing, the second must be opaque here and at the four
            // direct neighbours, so the seam still closes when the two are drawn one pixel out of
            // step. The loops keep two pixels from the border, which leaves those neighbours
            // inside the 48 x 48 image.
            if (Alpha(a4[at(x, y)]) == 0) {
                const int around[5][2] = {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : around)
                    if (Alpha(b4[at(n[0], n[1])]) != 0xFF) return "a gap opens between two halved chunks a pixel apart";
            }
            // The unshifted copy is drawn last in Shrunk, so an opaque pixel of the plain shrink
            // has to come through bit for bit; the shifted copies may show just where that one is
            // transparent.
            if ((Alpha(a1[at(x, y)]) == 0xFF && a1[at(x, y)] != a4[at(x, y)]) ||
                (Alpha(b1[at(x, y)]) == 0xFF && b1[at(x, y)] != b4[at(x, y)]))
                return "a halved chunk changed a pixel a plain shrink keeps";
        }
    return nullptr;
}

// The silhouettes the standing pass draws with the point in tiles at the middle of a 1024 x 768 view.
int32_t OutlinesAbout(ECS::Simulation& world, SDL_Renderer* renderer, float px, float py) {
    Rendering::Renderer view;
    view.zoom = view.target_zoom = 1.0f;
    view.view_width = 1024;
    view.view_height = 768;
    // A tile projects to 48 * (x - y) across and 24 * (x + y) down, less half the view. The point
    // (60, 50) gives a camera at -32, 2256.
    view.camera_x = view.target_x = 48 * (px - py) - 512;
    view.camera_y = view.target_y = 24 * (px + py) - 384;
    view.status.clear();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    Rendering::EntityRenderer::DrawGroundLevel(world, view, renderer, 1.0f);
    Rendering::EntityRenderer::DrawStanding(view, renderer);
    return Rendering::g_outlines_drawn;
}

const char* Outline(SDL_Renderer* renderer, int32_t& open, int32_t& hidden) {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Core::DefaultSetup()) || world->starts.empty()) return "no world";
    Step(*world, 1);
    ECS::Registry& r = world->registry;
    const int sx = world->starts[0].first, sy = world->starts[0].second;
    // The entities are gathered first and destroyed afterwards, so the registry does not change
    // while its view is being walked. The radius is 30 tiles (900 squared), and buildings are left
    // standing.
    std::vector<ECS::Entity> near;
    for (ECS::Entity e : r.View<Transform>()) {
        if (r.Has<Building>(e)) continue;
        const Vector2D p = r.Get<Transform>(e).position;
        const int64_t dx = (p.x.raw >> 32) - sx, dy = (p.y.raw >> 32) - sy;
        if (dx * dx + dy * dy < 900) near.push_back(e);
    }
    for (ECS::Entity e : near) r.Destroy(e);
    const int32_t treb = UnitId(*world, "TREBU"), castle = UnitId(*world, "CSTL");
    const ECS::Entity t = treb < 0 ? ECS::kNull
                                   : ECS::ScenarioWorld::Place(r, world->grid, treb, 1, Centre(sx + 8, sy + 8), Core::Fixed32{}, 0);
    if (t == ECS::kNull) return "no trebuchet placed";
    Step(*world, 1);
    const float px = static_cast<float>(sx + 8), py = static_cast<float>(sy + 8);
    open = OutlinesAbout(*world, renderer, px, py);
    // Three tiles further along both axes moves the Castle straight down the screen by 24 * 6 =
    // 144 pixels, which puts it in front of the trebuchet. The open count is taken before this,
    // with the same view.
    const ECS::Entity c = castle < 0 ? ECS::kNull
                                     : ECS::ScenarioWorld::Place(r, world->grid, castle, 1, Centre(sx + 11, sy + 11), Core::Fixed32{}, 0);
    if (c == ECS::kNull) return "no Castle placed";
    Step(*world, 1);
    hidden = OutlinesAbout(*world, renderer, px, py);
    if (open != 0) return "a trebuchet in the open shows its silhouette";
    if (hidden != 1) return "a trebuchet behind a Castle does not show its silhouette";
    return nullptr;
}

} // namespace

bool CheckHalve() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    const char* why = soft ? nullptr : "no renderer";
    int32_t pairs = 0;
    // Each layout runs i from 100 to 107, the break coming after the pair is tested, so a full
    // pass prints pairs=16. The first failure ends both loops.
    for (int layout = 0; layout < 2 && soft && !why; ++layout)
        for (int i = 100; !why; ++i) {
            ++pairs;
            why = Pair(soft, layout, i);
            if (i > 106) break;
        }
    if (soft) SDL_DestroyRenderer(soft);
    if (surface) SDL_FreeSurface(surface);
    std::printf("halve=%s pairs=%d\n", why ? why : "ok", pairs);
    return !why;
}

bool CheckOutline() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* soft = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    int32_t open = -1, hidden = -1;
    const char* why = nullptr;
    if (!soft || !cache.Init(soft, "../assets/original/Data/graphics.drs", "../assets/original/interfac_extracted/50500.bina"))
        why = "no renderer or no art";
    else {
        cache.player_ramps = Core::ConfigManager::Get().player_ramps;
        why = Outline(soft, open, hidden);
    }
    // The fog's state and the cache are let go while the renderer still exists, and the renderer
    // goes before the surface it draws on. The game data is then opened again, on the failing path
    // too.
    Rendering::FogRenderer::Forget();
    cache.Shutdown();
    cache.OpenGameData("../assets/original/Data/gamedata.drs");
    if (soft) SDL_DestroyRenderer(soft);
    if (surface) SDL_FreeSurface(surface);
    std::printf("outline=%s open=%d hidden=%d\n", why ? why : "ok", open, hidden);
    return !why;
}

} // namespace Verify
