// Rendering — the two off-screen layers of the entity passes and the fog, with their dither patterns:
// the fog layer (EnsureLayer: a chequer of every other pixel) and the stipple layer (Stipple: two
// patterns). Both are composited through a custom blend that multiplies the layer's alpha by the
// pattern's and keeps its colour. Layers are made on first use and remade when the view size changes.
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace Rendering {

// The fog layer: a render target of the view size and its chequer pattern (opaque white where x + y is
// even), which multiplies the layer's alpha.
struct FogLayer {
    SDL_Texture* layer = nullptr;
    SDL_Texture* pattern = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};
FogLayer& FogLayerState();

// The layer and pattern exist at w x h: true. A failed texture answers false.
bool EnsureLayer(SDL_Renderer* sdl, int32_t w, int32_t h);
// Destroys both textures and forgets the size (the fog renderer's Forget).
void ReleaseFogLayer();

// Custom blend modes, each composed once.
SDL_BlendMode MultiplyAlphaMode();  // colour = destination, alpha = destination x source alpha
SDL_BlendMode EraseMode();          // colour = destination, alpha = destination x (1 - source alpha)
SDL_BlendMode TintMode();           // colour = source x destination alpha, alpha = destination

namespace Stipple {

// Pattern 0: a staggered quarter of the pixels; pattern 1: every other pixel (x + y odd).
enum class Pattern : uint8_t { Quarter = 0, Half = 1 };

struct State {
    SDL_Texture* layer = nullptr;
    SDL_Texture* patterns[2] = {nullptr, nullptr};
    int32_t width = 0;
    int32_t height = 0;
    SDL_Texture* saved_target = nullptr;
    float saved_scale = 1;
    bool drawing = false;
};
State& Get();

// The layer and both patterns at w x h; false when any of them could not be made.
bool Ensure(SDL_Renderer* sdl, int32_t w, int32_t h);
// Makes the layer the target, cleared, at the caller's scale; silhouettes are then drawn into it.
// False (nothing changed) without a layer.
bool Begin(SDL_Renderer* sdl);
// Paints colour wherever the layer has coverage, thins it by the pattern and lays it over the saved
// target; the saved target and scale are restored.
void End(SDL_Renderer* sdl, Pattern pattern, SDL_Color colour);
// Destroys the layer and the patterns.
void Release();

} // namespace Stipple

// Tests' hook: both layers and the mark rings' page released (their textures destroyed while the
// renderer lives).
void ResetLayers();

} // namespace Rendering
