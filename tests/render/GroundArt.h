// The game folder's ground art for the terrain suites: terrain.json's art records, the graphics cache
// on the game folder's archives with the terrain archive open, and the blend masks' path.
#pragma once

#include "core/ConfigManager.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "render/TerrainCompose.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fm_test {

inline std::filesystem::path GameFolder() { return std::filesystem::path(FM_GAME_DIR); }

// terrain.json read once for the process (the art records never change between tests).
inline bool GroundTables() {
    static const bool ok =
        Core::ConfigManager::Get().LoadTerrainData((GameFolder() / "assets/extracted_data/terrain.json").string());
    return ok;
}

// The cache on renderer with the game folder's archives, the terrain archive open, and Compose's masks
// taken from the game folder.
inline bool OpenGroundArt(SDL_Renderer* renderer) {
    const std::filesystem::path data = GameFolder() / "assets/original";
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (!GroundTables()) return false;
    if (!cache.Init(renderer, (data / "Data/graphics.drs").string(), (data / "interfac_extracted/50500.bina").string()))
        return false;
    cache.terrain_open = HAL::DrsOpen((data / "Data/terrain.drs").string(), cache.terrain);
    Rendering::Composer().masks_path = (GameFolder() / "assets/sprites/terrain/blendmasks.png").string();
    return cache.terrain_open;
}

// Every pixel of texture copied unblended into a picture.
inline Picture TexturePixels(SDL_Renderer* r, SDL_Texture* texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    SDL_Texture* before = SDL_GetRenderTarget(r);
    SDL_SetRenderTarget(r, target);
    SDL_RenderSetScale(r, 1, 1);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, texture, nullptr, nullptr);
    SDL_SetTextureBlendMode(texture, mode);
    Picture p = ReadBack(r, target);
    SDL_SetRenderTarget(r, before);
    SDL_DestroyTexture(target);
    return p;
}

} // namespace fm_test
