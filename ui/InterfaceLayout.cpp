/*
 * Turns a frame size into positions for the interface and answers hit tests against them. A base
 * table is picked by frame height and widened to the frame's width, and a HudSpace adds the user's
 * size setting, giving the top bar and the panel each a logical width and a scale. DrawPart draws
 * a scaled part into a canvas texture at logical size and stretches it onto the frame, while
 * ToSpace takes frame points back the other way, so drawing and hit tests share the same
 * coordinates. The cache, canvases, active space and HUD switches live in function statics that
 * ResetInterfaceState puts back to their defaults.
 */
#include "ui/InterfaceLayout.h"

#include "core/Profile.h"
#include "platform/GraphicCache.h"
#include "platform/Window.h"
#include "render/Renderer.h"
#include "ui/HelpTexts.h"
#include "ui/Minimap.h"

#include <algorithm>
#include <cmath>

namespace Rendering {

namespace {

std::array<HudLayout, 3> MakeBaseLayouts() {
    std::array<HudLayout, 3> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i].v = Core::Hud::kBaseTables[i];
    return out;
}

// One widened table with the frame size it was made for. Only slots with used set are compared, so
// a fresh slot cannot match a request for 0 x 0.
struct CachedLayout {
    int32_t w = 0;
    int32_t h = 0;
    bool used = false;
    HudLayout layout;
};

// An offscreen target of logical size w x h. It does not record which SDL renderer made it, so
// ResetInterfaceState has to run before that renderer is replaced.
struct Canvas {
    SDL_Texture* texture = nullptr;
    int32_t w = 0;
    int32_t h = 0;
};

struct LayoutState {
    std::array<CachedLayout, 12> cache{};
    int32_t last = -1;   // the slot filled last
    std::array<Canvas, 2> canvases{};
    // Set only while DrawPart's callback draws into a canvas. It points at the caller's HudSpace,
    // so it must not outlive that call.
    const UIRenderer::HudSpace* space = nullptr;
};

LayoutState& L() {
    static LayoutState state;
    return state;
}

// Sizes below 100 count as 100 and sizes above 200 as 200, so a part is never shrunk.
int32_t ClampSize(int32_t percent) { return std::clamp(percent, 100, 200); }

// The column where the panel art is split for widening, in the base table's art.
int32_t SplitColumn(const HudLayout& base, bool above_split) {
    using namespace Core::Hud;
    // Above the split row the gap opens 60 columns left of the age text's right edge; below it, 2
    // columns past the unit area.
    return above_split ? base[kAgeRight] - 60 : base[kUnitAreaX] + base[kUnitAreaWidth] + 2;
}

} // namespace

const std::array<HudLayout, 3> kLayouts = MakeBaseLayouts();

int BaseIndex(int32_t h) { return Core::Hud::BaseIndexForHeight(h); }
int32_t SplitRow(int32_t h) { return Core::Hud::kSplitRows[static_cast<size_t>(BaseIndex(h))]; }

// With no height the base table is chosen by width and returned unwidened. Otherwise the fields
// marked in kWidened move right by the extra width: with a base 1280 wide and w = 1600 they gain
// 320 and the rest stay. A frame narrower than the base gains 0. The result is a copy, so it stays
// valid after its cache slot is refilled.
HudLayout LayoutFor(int32_t w, int32_t h) {
    if (h <= 0) return kLayouts[static_cast<size_t>(Core::Hud::BaseIndexForWidth(w))];
    const HudLayout& base = kLayouts[static_cast<size_t>(BaseIndex(h))];
    const int32_t c = base[Core::Hud::kWidth];
    if (w == c) return base;
    LayoutState& s = L();
    for (const CachedLayout& slot : s.cache)
        if (slot.used && slot.w == w && slot.h == h) return slot.layout;
    // Slots are refilled in turn: last starts at -1, so the first fill takes slot 0, and after
    // slot 11 the oldest entry is overwritten.
    s.last = (s.last + 1) % static_cast<int32_t>(s.cache.size());
    CachedLayout& slot = s.cache[static_cast<size_t>(s.last)];
    slot.w = w;
    slot.h = h;
    slot.used = true;
    slot.layout = base;
    // Frames this wide are far beyond any screen; the clamp keeps the sums in range.
    const int32_t e = static_cast<int32_t>(std::clamp<int64_t>(int64_t{w} - c, 0, 1 << 24));
    for (int i = 0; i < Core::Hud::kFieldCount; ++i)
        if (Core::Hud::kWidened[static_cast<size_t>(i)]) slot.layout.v[static_cast<size_t>(i)] += e;
    return slot.layout;
}

HudLayout LayoutFor(int32_t w) { return LayoutFor(w, CurrentFrame.height); }

HudStateRecord& HudState() {
    static HudStateRecord state;
    return state;
}

// The textures are destroyed before the state is overwritten, since that drops the only pointers
// to them. Call it while their SDL renderer still exists, because destroying the renderer frees
// its textures too, and never from inside a DrawPart callback, which relies on the active space.
void ResetInterfaceState() {
    LayoutState& s = L();
    for (Canvas& canvas : s.canvases)
        if (canvas.texture) SDL_DestroyTexture(canvas.texture);
    s = LayoutState{};
    HudState() = HudStateRecord{};
    UIRenderer::ForgetMinimap();
    ResetHelpState();
}

namespace UIRenderer {

SDL_Point HudSpace::ToSpace(int32_t x, int32_t y) const {
    if (scale == 1.0f) return SDL_Point{x, y};
    const int32_t sx = static_cast<int32_t>(std::floor(static_cast<double>(x) / scale));
    // The panel hangs from the bottom edge, so its rows are measured up from there. With height
    // 1080 and scale 1.5, y = 1000 is 80 rows up, 80 / 1.5 rounds up to 54, and the row is 1026;
    // in the top bar's space the same y gives 666.
    const int32_t sy = bottom ? height - static_cast<int32_t>(std::ceil(static_cast<double>(height - y) / scale))
                              : static_cast<int32_t>(std::floor(static_cast<double>(y) / scale));
    return SDL_Point{sx, sy};
}

HudSpace SpaceFor(int32_t w, int32_t h, int32_t size_percent, bool bottom) {
    const int32_t size = ClampSize(size_percent);
    const int32_t c = kLayouts[static_cast<size_t>(BaseIndex(h))][Core::Hud::kWidth];
    const int64_t wide = std::max<int64_t>(w, 0);
    // The width divided by the size, rounded up, but never below the base width, as the layout
    // cannot shrink. For w = 1920, size 200 and a base of 1280, 960 is raised to 1280.
    const int32_t logical = static_cast<int32_t>(std::max<int64_t>(c, (wide * 100 + size - 1) / size));
    HudSpace space;
    space.height = h;
    space.bottom = bottom ? 1 : 0;
    if (logical < w) {
        space.width = logical;
        // Taken from the widths rather than the size setting, so the stretched part fills the
        // frame exactly: 1920 / 1280 gives 1.5 even though 200 was asked for.
        space.scale = static_cast<float>(w) / static_cast<float>(logical);
    } else {
        space.width = w;
        space.scale = 1;
    }
    return space;
}

HudSpace PanelSpace(int32_t w, int32_t h) { return SpaceFor(w, h, Core::Profile::Current().panel_size, true); }
HudSpace TopSpace(int32_t w, int32_t h) { return SpaceFor(w, h, Core::Profile::Current().top_bar_size, false); }

// The world's area between the top bar and the panel, in frame pixels. Each edge is scaled from
// its own side: with h = 1080, a panel top at 900 and scale 1.5, the panel takes 270 rows and the
// view ends at 810. Without a height, a 4:3 frame is assumed.
SDL_Rect ViewRect(int32_t w, int32_t h) {
    if (h <= 0) h = w * 3 / 4;
    const HudSpace top = TopSpace(w, h);
    const HudSpace panel = PanelSpace(w, h);
    const int32_t top_y =
        static_cast<int32_t>(std::lround(LayoutFor(top.width, h)[Core::Hud::kTopBarHeight] * double(top.scale)));
    const int32_t panel_top = LayoutFor(panel.width, h)[Core::Hud::kPanelTop];
    const int32_t bottom_y = static_cast<int32_t>(std::lround(h - (h - panel_top) * double(panel.scale)));
    return SDL_Rect{0, top_y, w, bottom_y - top_y};
}

// Takes logical coordinates and reads the layout for the current frame's height. The field index
// steps by 2 because each button's X and Y lie next to each other in the table.
int32_t BarButtonAt(int32_t lw, int32_t x, int32_t y) {
    const HudLayout layout = LayoutFor(lw);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t bx = layout[Core::Hud::kBarButton0X + 2 * i];
        const int32_t by = layout[Core::Hud::kBarButton0Y + 2 * i];
        if (x >= bx && x < bx + Core::Hud::kBarButtonWidth && y >= by && y < by + Core::Hud::kBarButtonHeight)
            return i;
    }
    return -1;
}

SDL_Point MinimapButtonSize(int32_t lw, int32_t i) {
    if (i < 0 || i >= 8) return SDL_Point{0, 0};
    const HudLayout layout = LayoutFor(lw);
    const HAL::GraphicAtlas* atlas =
        HAL::GraphicCache::Get().GetInterfaceAtlas(static_cast<uint32_t>(layout[Core::Hud::kMinimapButtonSlp]));
    const size_t frame = static_cast<size_t>(kMinimapButtonFrame[static_cast<size_t>(i)]);
    // The button is as large as its art, so the clickable area follows the sheet; without usable
    // art it is 25 x 25.
    if (atlas && frame < atlas->frames.size() && atlas->frames[frame].width > 0 && atlas->frames[frame].height > 0)
        return SDL_Point{atlas->frames[frame].width, atlas->frames[frame].height};
    return SDL_Point{25, 25};
}

int32_t MinimapButtonAt(int32_t lw, int32_t x, int32_t y) {
    const HudLayout layout = LayoutFor(lw);
    const bool advanced = HudState().advanced != 0;
    for (int32_t i = 0; i < 8; ++i) {
        // Until the advanced switch is on, only buttons 1, 3 and 4 react; button 4 is the one that
        // flips that switch.
        if (!advanced && i != 1 && i != 3 && i != 4) continue;
        const SDL_Point size = MinimapButtonSize(lw, i);
        const int32_t bx = layout[Core::Hud::kMinimapButton0X + 2 * i];
        const int32_t by = layout[Core::Hud::kMinimapButton0Y + 2 * i];
        if (x >= bx && x < bx + size.x && y >= by && y < by + size.y) return i;
    }
    return -1;
}

// Buttons 2 to 7 change the HUD state here and return 0. Button 1 changes nothing and returns 1,
// leaving the action to the caller. Other indices, including the -1 of a miss, do nothing.
int32_t ActivateMinimapButton(int32_t i) {
    HudStateRecord& s = HudState();
    switch (i) {
    case 1: return 1;
    case 2: s.show_scores = s.show_scores ? 0 : 1; break;
    case 3: s.captions = s.captions ? 0 : 1; break;
    case 4: s.advanced = s.advanced ? 0 : 1; break;
    case 5: s.minimap_mode = 0; break;
    case 6: s.minimap_mode = 2; break;
    case 7: s.minimap_mode = 1; break;
    default: break;
    }
    return 0;
}

// Works in logical coordinates. Where the art has a coverage mask, its painted pixels decide, so a
// transparent spot counts only if a button lies there. In the widening gap, or without a mask, the
// top bar and panel rows of the layout decide instead.
bool PointOverHud(int32_t lw, int32_t h, int32_t x, int32_t y) {
    using namespace Core::Hud;
    if (x < 0 || y < 0 || x >= lw || y >= h) return false;
    const HudLayout layout = LayoutFor(lw, h);
    const HudLayout& base = kLayouts[static_cast<size_t>(BaseIndex(h))];
    bool art_decides = false;
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(static_cast<uint32_t>(layout[kPanelArt]));
    if (atlas && !atlas->coverage.empty() && !atlas->frames.empty()) {
        const int32_t e = lw - base[kWidth];
        const int32_t f = SplitColumn(base, y < SplitRow(h));
        // With e = 320 and f = 700, columns 700 to 1019 are the gap, which has no counterpart in
        // the art frame. Column 1100 lies in the shifted right part and is looked up at art column
        // 780.
        if (!(e > 0 && x >= f && x < f + e)) {
            art_decides = true;
            if (atlas->Covers(0, x >= f + e && e > 0 ? x - e : x, y)) return true;
        }
    }
    if (!art_decides && (y < layout[kTopBarHeight] || y >= layout[kPanelTop])) return true;
    return BarButtonAt(lw, x, y) >= 0 || MinimapButtonAt(lw, x, y) >= 0;
}

// Takes frame pixels. The two parts may have different scales, so the point is converted for each
// one and counts only on that part's side of the split row.
bool OverInterface(int32_t w, int32_t h, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const int32_t split = SplitRow(h);
    const HudSpace top = TopSpace(w, h);
    const SDL_Point t = top.ToSpace(x, y);
    if (t.y < split && PointOverHud(top.width, h, t.x, t.y)) return true;
    const HudSpace panel = PanelSpace(w, h);
    const SDL_Point p = panel.ToSpace(x, y);
    return p.y >= split && PointOverHud(panel.width, h, p.x, p.y);
}

} // namespace UIRenderer

const UIRenderer::HudSpace* CurrentSpace() { return L().space; }

// The position is in game coordinates, or in the part's logical ones while DrawPart draws into a
// canvas, so callbacks can compare it directly with their layout. A scripted pointer replaces the
// position only; the left button is still read from the real mouse.
SDL_Point Mouse(bool* left) {
    int wx = 0, wy = 0;
    const uint32_t buttons = SDL_GetMouseState(&wx, &wy);
    if (left) *left = (buttons & SDL_BUTTON_LMASK) != 0;
    SDL_Point p{wx, wy};
    if (HAL::g_main) {
        if (HAL::g_main->scripted_pointer) p = SDL_Point{HAL::g_main->scripted_x, HAL::g_main->scripted_y};
        else HAL::g_main->ToGame(wx, wy, p.x, p.y);
    }
    if (const UIRenderer::HudSpace* space = L().space) p = space->ToSpace(p.x, p.y);
    return p;
}

void DrawPart(SDL_Renderer* sdl, int32_t w, const UIRenderer::HudSpace& space, int part, PartDraw draw,
              void* context) {
    if (!sdl || !draw) return;
    const int32_t lw = space.width;
    const int32_t h = space.height;
    LayoutState& s = L();
    // An unscaled part needs no canvas and is drawn straight to the current target, with no active
    // space set.
    if (lw >= w || space.scale == 1.0f || part < 0 || part > 1) {
        draw(sdl, lw, h, context);
        return;
    }
    Canvas& canvas = s.canvases[static_cast<size_t>(part)];
    if (!canvas.texture || canvas.w != lw || canvas.h != h) {
        if (canvas.texture) SDL_DestroyTexture(canvas.texture);
        canvas.texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, lw, h);
        canvas.w = lw;
        canvas.h = h;
        if (canvas.texture) SDL_SetTextureBlendMode(canvas.texture, SDL_BLENDMODE_BLEND);
    }
    // If the texture could not be made, the part is drawn directly at its logical width, and
    // creation is tried again on the next call.
    if (!canvas.texture) {
        draw(sdl, lw, h, context);
        return;
    }
    SDL_Texture* before = SDL_GetRenderTarget(sdl);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(sdl, &viewport);
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(sdl, &mode);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(sdl, &r, &g, &b, &a);

    SDL_SetRenderTarget(sdl, canvas.texture);
    SDL_RenderSetScale(sdl, 1, 1);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    // Cleared to full transparency so that nothing of the last frame remains and the world shows
    // through wherever the part paints nothing.
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 0);
    SDL_RenderClear(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    s.space = &space;
    draw(sdl, lw, h, context);
    s.space = nullptr;
    SDL_SetRenderTarget(sdl, before);
    // The scale goes back before the viewport, because SDL reads and reports viewports in units of
    // the current scale.
    SDL_RenderSetScale(sdl, sx, sy);
    SDL_RenderSetViewport(sdl, &viewport);

    const double scale = space.scale;
    // At a whole scale such as 2 each pixel becomes an even block, so nearest keeps it sharp; at
    // 1.5 nearest would give uneven pixels, so linear is used.
    const bool whole = std::fabs(scale - std::round(scale)) < 0.001;
    SDL_SetTextureScaleMode(canvas.texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // Only the part's own side of the split row is copied, so whatever a callback draws beyond it
    // never reaches the frame.
    const int32_t d = SplitRow(h);
    if (part == 0) {
        const SDL_Rect from{0, 0, lw, d};
        const SDL_Rect to{0, 0, w, static_cast<int32_t>(std::lround(d * scale))};
        SDL_RenderCopy(sdl, canvas.texture, &from, &to);
    } else {
        // The band grows upwards from the bottom edge, matching ToSpace: with h = 1080, d = 540
        // and scale 1.5 it is 810 rows high and starts at row 270.
        const int32_t band = static_cast<int32_t>(std::lround((h - d) * scale));
        const SDL_Rect from{0, d, lw, h - d};
        const SDL_Rect to{0, h - band, w, band};
        SDL_RenderCopy(sdl, canvas.texture, &from, &to);
    }
    SDL_SetRenderDrawBlendMode(sdl, mode);
    SDL_SetRenderDrawColor(sdl, r, g, b, a);
}

} // namespace Rendering
