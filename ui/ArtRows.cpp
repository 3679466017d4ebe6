#include "ui/InterfaceFrame.h"

#include "core/LocalPlayer.h"
#include "platform/GraphicCache.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceLayout.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace Rendering {

namespace {

// Whether row y of the part is opaque from column 0 to w: every column under a piece copied at its own
// size whose art pixel is painted. A stretched piece is left out, as its filtering could thin the edge.
bool RowOpaque(const HAL::GraphicAtlas& atlas, const std::vector<ArtPiece>& pieces, int32_t w, int32_t y,
               std::vector<uint8_t>& shown) {
    shown.assign(static_cast<size_t>(w), 0);
    for (const ArtPiece& p : pieces) {
        if (p.from.w != p.to.w || p.from.h != p.to.h || y < p.to.y || y >= p.to.y + p.to.h) continue;
        const int32_t x0 = std::max(p.to.x, 0), x1 = std::min(p.to.x + p.to.w, w);
        for (int32_t x = x0; x < x1; ++x)
            if (atlas.Covers(0, p.from.x + x - p.to.x, p.from.y + y - p.to.y)) shown[static_cast<size_t>(x)] = 1;
    }
    return std::all_of(shown.begin(), shown.end(), [](uint8_t v) { return v != 0; });
}

struct Remembered {
    uint64_t top_atlas = 0, panel_atlas = 0;
    int32_t w = 0, h = 0, top_width = 0, panel_width = 0;
    SDL_Rect area{};
};

} // namespace

int32_t OpaqueRows(const HAL::GraphicAtlas& atlas, const std::vector<ArtPiece>& pieces, int32_t w, int32_t h, bool top) {
    // Player-colour pixels are covered but left transparent in the interface art.
    if (w <= 0 || h <= 0 || atlas.has_player_pixels || atlas.coverage.empty() || atlas.frames.empty()) return 0;
    std::vector<uint8_t> shown;
    int32_t rows = 0;
    while (rows < h && RowOpaque(atlas, pieces, w, top ? rows : h - 1 - rows, shown)) ++rows;
    return rows;
}

const std::vector<std::pair<int32_t, int32_t>>& PaintedRows(const HAL::GraphicAtlas& atlas, const SDL_Rect& from) {
    using Key = std::tuple<uint64_t, int32_t, int32_t, int32_t, int32_t>;
    static std::map<Key, std::vector<std::pair<int32_t, int32_t>>> known;
    static std::vector<std::pair<int32_t, int32_t>> runs;
    const Key key{atlas.serial, from.x, from.y, from.w, from.h};
    if (atlas.serial != 0)
        if (const auto found = known.find(key); found != known.end()) return found->second;
    // A few pieces for each layout and civilisation; a long game of resizing starts afresh.
    if (known.size() >= 256) known.clear();
    runs.clear();
    for (int32_t r = 0; r < from.h; ++r) {
        bool painted = false;
        for (int32_t x = 0; x < from.w && !painted; ++x) painted = atlas.Covers(0, from.x + x, from.y + r);
        if (!painted) continue;
        if (!runs.empty() && runs.back().first + runs.back().second == r) ++runs.back().second;
        else runs.emplace_back(r, 1);
    }
    // An atlas made elsewhere than the cache (serial 0) is worked out afresh each time.
    if (atlas.serial == 0) return runs;
    return known.emplace(key, runs).first->second;
}

namespace UIRenderer {

SDL_Rect WorldArea(ECS::Simulation& world, int32_t w, int32_t h) {
    const SDL_Rect whole{0, 0, std::max(w, 0), std::max(h, 0)};
    if (w <= 0 || h <= 0) return whole;
    const ECS::Players::Player* player = ECS::Players::Find(world.registry, Core::g_local);
    const int32_t civilisation = player ? player->civilisation : 0;
    // The art of a part as DrawArtPart picks it for the part's logical width.
    const auto art_of = [&](const HudSpace& s) {
        return HAL::GraphicCache::Get().GetInterfaceAtlas(ArtSlp(LayoutFor(s.width, h)[Core::Hud::kPanelArt], civilisation));
    };
    const auto usable = [](const HAL::GraphicAtlas* a) { return a && a->texture && !a->frames.empty() && a->serial != 0; };
    const HudSpace top = TopSpace(w, h), panel = PanelSpace(w, h);
    const HAL::GraphicAtlas* top_art = art_of(top);
    const HAL::GraphicAtlas* panel_art = art_of(panel);
    if (!usable(top_art) || !usable(panel_art)) return whole;
    static Remembered last;
    if (last.top_atlas == top_art->serial && last.panel_atlas == panel_art->serial && last.w == w && last.h == h &&
        last.top_width == top.width && last.panel_width == panel.width)
        return last.area;
    // A part drawn through a scaled canvas is filtered on its way to the frame: none of its rows is taken.
    const auto rows = [&](const HudSpace& s, const HAL::GraphicAtlas& art, bool is_top) {
        if (!(s.width >= w || s.scale == 1.0f)) return 0;
        const HAL::GraphicFrame& f = art.frames[0];
        return OpaqueRows(art, ArtPieces(s.width, h, f.width, f.height, is_top), w, h, is_top);
    };
    const int32_t above = rows(top, *top_art, true), below = rows(panel, *panel_art, false);
    SDL_Rect area = whole;
    if (above + below < h) area = SDL_Rect{0, above, w, h - above - below};
    last = Remembered{top_art->serial, panel_art->serial, w, h, top.width, panel.width, area};
    return area;
}

} // namespace UIRenderer
} // namespace Rendering
