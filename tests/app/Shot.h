// A screenshot the built program wrote, read back as 0xRRGGBB pixels for the picture checks.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace app_test {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// An empty shot when the file is missing or not a picture SDL reads.
inline Shot LoadShot(const std::filesystem::path& path) {
    Shot p;
    SDL_Surface* raw = SDL_LoadBMP(path.string().c_str());
    if (!raw) return p;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return p;
    p.w = s->w, p.h = s->h;
    p.px.resize(size_t(p.w) * size_t(p.h));
    for (int y = 0; y < p.h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        for (int x = 0; x < p.w; ++x) p.px[size_t(y) * size_t(p.w) + size_t(x)] = row[x] & 0xFFFFFFu;
    }
    SDL_FreeSurface(s);
    return p;
}

} // namespace app_test
