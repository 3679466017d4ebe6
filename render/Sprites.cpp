/*
 * Keeps two off-screen layers, one for the fog and one for stippling, with pattern textures of the
 * same size that thin them. Each set lives in a function static and is remade by its Ensure call
 * when the size differs. For stippling, Ensure comes first, Begin turns drawing to the layer, the
 * caller draws silhouettes, and End tints them, thins them and copies them to the earlier target.
 * For the fog only the textures and blend modes are provided, and the caller does the drawing.
 */
#include "render/Sprites.h"

#include "render/MarkRings.h"
#include "render/Renderer.h"

#include <cmath>
#include <vector>

namespace Rendering {

namespace {

// A w x h pattern texture, opaque white where opaque(x, y) and transparent elsewhere; null on failure.
template <typename Opaque>
SDL_Texture* PatternTexture(SDL_Renderer* sdl, int32_t w, int32_t h, Opaque opaque) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    for (int32_t y = 0; y < h; ++y) {
        // Rows are stepped by pitch, which may be wider than w pixels. The two pixel values used
        // read the same in any byte order.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch));
        for (int32_t x = 0; x < w; ++x) row[x] = opaque(x, y) ? 0xFFFFFFFFu : 0u;
    }
    SDL_UnlockSurface(surface);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(sdl, surface);
    SDL_FreeSurface(surface);
    // The mode is stored on the texture, so a plain SDL_RenderCopy of the pattern thins the
    // target's alpha.
    if (texture) SDL_SetTextureBlendMode(texture, MultiplyAlphaMode());
    return texture;
}

SDL_Texture* LayerTexture(SDL_Renderer* sdl, int32_t w, int32_t h) {
    SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

void Destroy(SDL_Texture*& t) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

} // namespace

SDL_BlendMode MultiplyAlphaMode() {
    static const SDL_BlendMode mode =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                   SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    return mode;
}

SDL_BlendMode EraseMode() {
    static const SDL_BlendMode mode =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                   SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    return mode;
}

SDL_BlendMode TintMode() {
    // Where destination alpha is 255 the draw colour arrives whole, where it is 0 the pixel turns
    // black; alpha stays as it was, so empty pixels remain invisible.
    static const SDL_BlendMode mode =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    return mode;
}

FogLayer& FogLayerState() {
    static FogLayer state;
    return state;
}

bool EnsureLayer(SDL_Renderer* sdl, int32_t w, int32_t h) {
    FogLayer& s = FogLayerState();
    if (s.layer && s.pattern && s.width == w && s.height == h) return true;
    // Releasing first frees a pair of the wrong size, or the survivor of a half failed attempt, so
    // the next call can try again.
    ReleaseFogLayer();
    if (!sdl || w <= 0 || h <= 0) return false;
    s.layer = LayerTexture(sdl, w, h);
    s.width = w;
    s.height = h;
    s.pattern = PatternTexture(sdl, w, h, [](int32_t x, int32_t y) { return ((x + y) & 1) == 0; });
    return s.layer && s.pattern;
}

void ReleaseFogLayer() {
    FogLayer& s = FogLayerState();
    Destroy(s.layer);
    Destroy(s.pattern);
    s.width = s.height = 0;
}

namespace Stipple {

State& Get() {
    static State state;
    return state;
}

bool Ensure(SDL_Renderer* sdl, int32_t w, int32_t h) {
    State& g = Get();
    if (g.layer && g.patterns[0] && g.patterns[1] && g.width == w && g.height == h) return true;
    Release();
    if (!sdl || w <= 0 || h <= 0) return false;
    g.layer = LayerTexture(sdl, w, h);
    g.width = w;
    g.height = h;
    // Even rows set x = 1, 5, 9 and odd rows x = 3, 7, 11: one pixel in four, shifted by two from
    // row to row.
    g.patterns[0] = PatternTexture(sdl, w, h, [](int32_t x, int32_t y) {
        return (y % 2 == 0 && x % 4 == 1) || (y % 2 == 1 && x % 4 == 3);
    });
    g.patterns[1] = PatternTexture(sdl, w, h, [](int32_t x, int32_t y) { return ((x + y) & 1) == 1; });
    return g.layer && g.patterns[0] && g.patterns[1];
}

bool Begin(SDL_Renderer* sdl) {
    State& g = Get();
    // Refusing a second Begin keeps saved_target from being overwritten with the layer itself.
    if (!sdl || !g.layer || g.drawing) return false;
    float sy = 1;
    SDL_RenderGetScale(sdl, &g.saved_scale, &sy);
    g.saved_target = SDL_GetRenderTarget(sdl);
    g.drawing = true;
    SDL_SetRenderTarget(sdl, g.layer);
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SetZoom(sdl, g.saved_scale);
    return true;
}

// Quads waiting in SpriteBatch must be flushed before this, or they miss the layer and land on the
// restored target.
void End(SDL_Renderer* sdl, Pattern pattern, SDL_Color colour) {
    State& g = Get();
    if (!sdl || !g.drawing) return;
    g.drawing = false;
    SetZoom(sdl, 1);
    SDL_SetRenderDrawBlendMode(sdl, TintMode());
    SDL_SetRenderDrawColor(sdl, colour.r, colour.g, colour.b, 255);
    SDL_RenderFillRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    if (SDL_Texture* p = g.patterns[pattern == Pattern::Half ? 1 : 0]) SDL_RenderCopy(sdl, p, nullptr, nullptr);
    SDL_SetRenderTarget(sdl, g.saved_target);
    SetZoom(sdl, 1);
    SDL_RenderCopy(sdl, g.layer, nullptr, nullptr);
    SetZoom(sdl, g.saved_scale);
    g.saved_target = nullptr;
}

// Clearing drawing makes an End that comes after this return at once. Ensure calls this when the
// size differs, so the size must not change between Begin and End.
void Release() {
    State& g = Get();
    Destroy(g.layer);
    Destroy(g.patterns[0]);
    Destroy(g.patterns[1]);
    g.width = g.height = 0;
    g.saved_target = nullptr;
    g.drawing = false;
}

} // namespace Stipple

void ResetLayers() {
    ReleaseFogLayer();
    Stipple::Release();
    MarkRings::Release();
}

} // namespace Rendering
