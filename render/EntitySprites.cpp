// The small drawing steps of the entity passes: one record, a silhouette, the parts of a selection mark.
#include "render/EntityDrawList.h"
#include "render/MarkRings.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Sprites.h"

#include "platform/GraphicCache.h"

#include <algorithm>
#include <cmath>

namespace Rendering {

namespace {

using MarkRings::kMaxMarkTiles;

// The horizontal render scale, which stands for both axes. A zero or negative scale becomes 1, so
// callers can divide by the result.
float ScaleX(SDL_Renderer* sdl) {
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    return sx > 0 ? sx : 1.0f;
}

// The comparisons are strict, so boxes that only share an edge do not meet.
bool BoxMeets(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// One buffer shared by every DrawDots call, so its capacity is kept between fills; the contents
// last only until the next call.
std::vector<SDL_FRect>& DotRects() {
    static std::vector<SDL_FRect> rects;
    return rects;
}

} // namespace

void DrawSprite(SDL_Renderer* sdl, const RenderEntry& e) {
    if (!sdl) return;
    if (e.texture) {
        SpriteBatch::Copy(sdl, e.texture, e.source, e.destination, e.mirrored);
        return;
    }
    if (e.box_width > 0 && e.box_height > 0) {
        // Sprites already batched must reach the target before this direct fill, or they would
        // land on top of the box.
        SpriteBatch::Flush(sdl);
        const uint32_t c = e.box_colour;
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        // Unpacks 0xAARRGGBB: 0x80FF0000 gives red 255, green 0, blue 0 and alpha 128.
        SDL_SetRenderDrawColor(sdl, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24));
        const SDL_FRect box{e.anchor_x - e.box_width / 2, e.anchor_y - e.box_height / 2, e.box_width, e.box_height};
        SDL_RenderFillRectF(sdl, &box);
    }
}

namespace {

// The silhouette's colour and blend mode: black over the layer, or, with erase, cut out of it.
void IntoLook(SDL_Texture* texture, bool erase, SDL_Color& colour, SDL_BlendMode& mode) {
    // A black colour modulation turns every texel black while the texture's own alpha still gives
    // the shape. These values also stand if a query below fails. The texture is only read here;
    // the look travels with the batched sprite.
    colour = SDL_Color{0, 0, 0, 255};
    mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureAlphaMod(texture, &colour.a);
    if (erase) {
        SDL_GetTextureColorMod(texture, &colour.r, &colour.g, &colour.b);
        mode = EraseMode();
    } else {
        SDL_GetTextureBlendMode(texture, &mode);
    }
}

// Runs when the queued step is drawn, not when it is queued: the mark behind the pointer must
// still be alive and unmoved then, so the list holding it must not grow or be emptied in between.
void RingStep(SDL_Renderer* sdl, const void* what) {
    static std::vector<SDL_Point> points;
    DrawOutline(sdl, *static_cast<const SelectionMark*>(what), points);
}

// The same lifetime rule holds for the record. It is queued only for records without a texture, so
// DrawSprite takes its box branch.
void BoxStep(SDL_Renderer* sdl, const void* what) { DrawSprite(sdl, *static_cast<const RenderEntry*>(what)); }

// What the mark's ring may touch, with a pixel to spare and the dots' width at a zoom below 1.
SDL_FRect RingBox(const SelectionMark& m, float scale) {
    // World pixels per screen pixel when zoomed out: at scale 0.5 a dot is 2 wide.
    const float k = scale < 1 ? 1.0f / scale : 1.0f;
    const float a = std::fabs(m.size_a) + std::fabs(m.size_b);
    // DrawOutline draws nothing for such sizes, so the box is empty too.
    if (!std::isfinite(a) || a > kMaxMarkTiles) return SDL_FRect{float(m.x), float(m.y), 0, 0};
    // With both sizes 0.2 at scale 1, a is 0.4, so the box reaches 19.2 + 3 = 22.2 pixels sideways
    // and 9.6 + 3 = 12.6 up and down.
    const float dx = a * 48 + k + 2, dy = a * 24 + k + 2;
    return SDL_FRect{float(m.x) - dx, float(m.y) - dy, 2 * dx, 2 * dy};
}

} // namespace

void DrawInto(SDL_Renderer* sdl, SDL_Texture* texture, const RenderEntry& e, bool erase) {
    if (!sdl || !texture) return;
    SDL_Color colour;
    SDL_BlendMode mode;
    IntoLook(texture, erase, colour, mode);
    SpriteBatch::Add(sdl, texture, e.source, e.destination, e.mirrored, colour, mode);
}

void QueueInto(SDL_Texture* texture, const RenderEntry& e, bool erase) {
    if (!texture) return;
    SDL_Color colour;
    SDL_BlendMode mode;
    IntoLook(texture, erase, colour, mode);
    SpriteBatch::Queue(texture, e.source, e.destination, e.mirrored, colour, mode);
}

void QueueSprite(SDL_Renderer* sdl, const RenderEntry& e, const SelectionMark* mark) {
    if (mark) {
        const float scale = ScaleX(sdl);
        // The ring is queued before the sprite so that the sprite covers it. When MarkRings does
        // not take the mark, the ring becomes a callback step, with its box telling the batch what
        // it may touch.
        if (!MarkRings::Queue(sdl, *mark, scale)) SpriteBatch::QueueStep(RingBox(*mark, scale), &RingStep, mark);
    }
    if (e.texture) {
        SpriteBatch::QueueCopy(e.texture, e.source, e.destination, e.mirrored);
    } else if (e.box_width > 0 && e.box_height > 0) {
        // One pixel wider on each side than the box that BoxStep fills.
        const SDL_FRect box{e.anchor_x - e.box_width / 2 - 1, e.anchor_y - e.box_height / 2 - 1, e.box_width + 2,
                            e.box_height + 2};
        SpriteBatch::QueueStep(box, &BoxStep, &e);
    }
}

SDL_FRect ViewArea(const Renderer& renderer) {
    const float zoom = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    const SDL_Rect& a = renderer.shown_area;
    // Without a shown area the whole view counts. Dividing by the zoom gives world pixels: a view
    // 800 wide at zoom 2 spans 400.
    if (a.w <= 0 || a.h <= 0) return SDL_FRect{0, 0, renderer.view_width / zoom, renderer.view_height / zoom};
    // Whole pixels of the frame: the rows the interface covers are clipped away anyway.
    return SDL_FRect{float(a.x) / zoom, float(a.y) / zoom, float(a.w) / zoom, float(a.h) / zoom};
}

// Fills with the draw colour and blend mode the caller has already set.
void DrawDots(SDL_Renderer* sdl, const std::vector<SDL_Point>& points, float size) {
    if (!sdl || points.empty()) return;
    SpriteBatch::Flush(sdl);
    std::vector<SDL_FRect>& rects = DotRects();
    rects.clear();
    // Each square is centred on its pixel's middle: for x = 10, size 1 covers 10 to 11 and size 2
    // covers 9.5 to 11.5.
    for (const SDL_Point& p : points)
        rects.push_back(SDL_FRect{float(p.x) + 0.5f - size / 2, float(p.y) + 0.5f - size / 2, size, size});
    SDL_RenderFillRectsF(sdl, rects.data(), int(rects.size()));
}

void DrawOutline(SDL_Renderer* sdl, const SelectionMark& m, std::vector<SDL_Point>& points) {
    if (!sdl) return;
    SpriteBatch::Flush(sdl);
    // Emptied before the size test, so a rejected mark leaves no old points behind.
    points.clear();
    const float scale = ScaleX(sdl);
    const float k = scale < 1 ? 1.0f / scale : 1.0f;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(sdl, m.r, m.g, m.b, 255);
    const float a = m.size_a, b = m.size_b, x = float(m.x), y = float(m.y);
    // Sizes come from the cards: one past any screen would only cost points.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) + std::fabs(b) > kMaxMarkTiles) return;
    if (!m.ellipse) {
        // One tile along the first map axis moves (48, 24) on screen, along the second (-48, 24).
        // With a = 1 and b = 0.5 the corners lie at (-24, -36), (72, 12), (24, 36) and (-72, -12)
        // from the centre; the fifth repeats the first to close the line.
        const SDL_FPoint corners[5] = {{x + (b - a) * 48, y - (a + b) * 24},
                                       {x + (a + b) * 48, y + (a - b) * 24},
                                       {x + (a - b) * 48, y + (a + b) * 24},
                                       {x - (a + b) * 48, y + (b - a) * 24},
                                       {x + (b - a) * 48, y - (a + b) * 24}};
        if (k <= 1) {
            SDL_RenderDrawLinesF(sdl, corners, 5);
            return;
        }
        for (int i = 0; i < 4; ++i) {
            const float dx = corners[i + 1].x - corners[i].x, dy = corners[i + 1].y - corners[i].y;
            // One step per pixel of the longer extent leaves no gaps: a side of 96 by 48 takes 96
            // steps.
            const int n = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
            // A side of no length gives one dot; going on would divide by zero.
            if (n <= 0) {
                points.push_back(SDL_Point{int(std::floor(corners[i].x)), int(std::floor(corners[i].y))});
                continue;
            }
            for (int j = 0; j <= n; ++j)
                points.push_back(SDL_Point{int(std::floor(corners[i].x + dx * float(j) / float(n))),
                                           int(std::floor(corners[i].y + dy * float(j) / float(n)))});
        }
        DrawDots(sdl, points, k);
        return;
    }
    if (!MarkRings::EllipsePoints(m, points)) return;
    if (k <= 1) SDL_RenderDrawPoints(sdl, points.data(), int(points.size()));
    else DrawDots(sdl, points, k);
}

void DrawHealthBar(SDL_Renderer* sdl, const SelectionMark& m, const SDL_FRect* within) {
    // The maximum test also guards the division below.
    if (!sdl || !m.bar || m.maximum <= 0) return;
    // With sizes 0.2 and 0.2 and bar height 2, the top is 2.4 * 24 = 57.6 above the centre,
    // rounded down to a whole pixel.
    const float top = std::floor(float(m.y) - (m.size_a + m.size_b + m.bar_height) * 24);
    const float left = float(m.x) - 12;
    const float s = ScaleX(sdl);
    // One and two screen pixels in world units, so the bar stays visible when zoomed out.
    const float thin = s < 1 ? 1 / s : 1.0f, tall = s < 1 ? 2 / s : 2.0f;
    // The spare width on both sides covers parts widened to one screen pixel, which can pass the
    // bar's ends at a very small zoom.
    if (within && !BoxMeets(SDL_FRect{left - thin, top, 24 + 2 * thin, tall}, *within)) return;
    SpriteBatch::Flush(sdl);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    if (m.hit_points <= 0) {
        const float w = s < 1 ? std::max(thin, 24.0f) : 24.0f;
        SDL_SetRenderDrawColor(sdl, 255, 0, 0, 255);
        const SDL_FRect red{left + 24 - w, top, w, tall};
        SDL_RenderFillRectF(sdl, &red);
        return;
    }
    // Hit points above the maximum count as full; 64 bits keep the product with 24 from
    // overflowing.
    const int64_t hp = std::min(m.hit_points, m.maximum);
    // 30 of 100 gives 720 / 100 = 7 green pixels. 1 of 1000 would give 0 and is raised to 1, so a
    // living entity shows some green.
    const float green = float(std::max<int64_t>(hp * 24 / m.maximum, 1));
    SDL_SetRenderDrawColor(sdl, 0, 255, 0, 255);
    const SDL_FRect g{left, top, std::max(thin, green), tall};
    SDL_RenderFillRectF(sdl, &g);
    if (green >= 24) return;
    // Red is aligned to the right end and drawn last. At scale 0.5 with 23 green pixels it is
    // still 2 wide, overlapping the green by one, so the damage stays visible.
    const float r = std::max(thin, 24 - std::max(thin, green));
    SDL_SetRenderDrawColor(sdl, 255, 0, 0, 255);
    const SDL_FRect red{left + 24 - r, top, r, tall};
    SDL_RenderFillRectF(sdl, &red);
}

void DrawBadge(SDL_Renderer* sdl, const SelectionMark& m, const SDL_FRect* within) {
    if (!sdl || m.group < 1 || m.group > 9) return;
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kGroupBadgeSheet);
    // Group n uses frame n - 1, which the sheet may not hold.
    if (!atlas || !atlas->texture || size_t(m.group - 1) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[size_t(m.group - 1)];
    if (f.width <= 0) return;
    const SDL_Rect src{f.x, f.y, f.width, f.height};
    // The sum of the sizes times 48 is the mark's half width, so the badge sits beyond its left
    // corner: sizes 0.2 and 0.2 give 19 + 6 = 25 pixels left of the centre, before the hotspot is
    // taken off.
    const SDL_FRect dst{float(m.x) - std::round((m.size_a + m.size_b) * 48) - float(f.hotspot_x) - 6,
                        float(m.y) - float(f.hotspot_y) - 7, float(f.width), float(f.height)};
    if (within && !BoxMeets(dst, *within)) return;
    SpriteBatch::Copy(sdl, atlas->texture, src, dst, false);
}

} // namespace Rendering
