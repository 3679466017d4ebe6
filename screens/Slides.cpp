/*
 * Plays timed items on three planes of palette indices held in one shared State: background is
 * only read, layer holds items at full strength, and canvas is what gets shown. Advance first
 * moves items through their phases by the clock, then does the pixel work those phases ask for;
 * Draw turns canvas into a texture. An item's level also signals between the two steps: 0 while
 * appearing means not yet laid into layer, 1 means laid but not yet blended, and 100 while
 * disappearing means the fade-out has just begun. Stop ends the show but leaves its data in place,
 * which Reset empties.
 */
#include "screens/Slides.h"

#include "core/Files.h"
#include "platform/Audio.h"
#include "platform/Slp.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <utility>

namespace Screens::Slides {

SDL_Renderer* g_renderer = nullptr;
bool g_intro_armed = true;

State& S() {
    static State state;
    return state;
}

namespace {

// Blend walks all three planes with one offset, so each must hold exactly kPlane bytes. When one
// does not, blending and text are skipped while the items' phases still run.
bool Full(const State& s) {
    return s.background.size() == kPlane && s.layer.size() == kPlane && s.canvas.size() == kPlane;
}

SDL_Rect RectOf(const Item& item) { return SDL_Rect{item.x, item.y, item.w, item.h}; }

// Each folder ends in a slash because FindIn joins folder and name by plain concatenation.
const std::vector<std::string> kNarrationFolders = {"../assets/original/Sound/campaign/",
                                                    "../original_game_1999/GAME/SOUND/CAMPAIGN/"};

// The text laid into the layer in the nearest palette colour: wrapped into a render target, read back,
// every pixel of alpha 128 or more drawn.
void LayText(State& s, const Item& item) {
    SDL_Renderer* r = g_renderer;
    const int32_t font = FontOf(item.index);
    const int32_t tw = std::max(1, item.w - 1), th = std::max(1, item.h - 1);
    std::vector<std::string_view> lines;
    Rendering::Text::Wrap(font, item.text, item.w < 2 ? 1 : item.w - 1, lines);
    SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (!target) return;
    // Both are saved because the renderer may be in the middle of a frame. The viewport belongs to
    // the current target, so below the target is put back first and the viewport after it.
    SDL_Texture* before = SDL_GetRenderTarget(r);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(r, &viewport);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
    if (SDL_SetRenderTarget(r, target) == 0) {
        // Cleared to alpha 0 so that only glyph pixels can pass the alpha test in LayPixels. The
        // text is drawn white because only its alpha is used; the ink comes from the item's
        // colour.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
        SDL_RenderClear(r);
        const int32_t top = Rendering::Text::GdiAscent(font) - Rendering::Text::Ascent(font);
        const int32_t step = Rendering::Text::GdiHeight(font);
        for (size_t j = 0; j < lines.size(); ++j) {
            // Worked out in 64 bits so that a long text cannot overflow, and the loop stops at the
            // first line that would start below the box.
            const int64_t y = int64_t(top) + int64_t(j) * step;
            if (y >= th) break;
            Rendering::Text::Draw(r, font, 0, int32_t(y), lines[j], SDL_Color{255, 255, 255, 255});
        }
        std::vector<uint32_t> read(size_t(tw) * size_t(th), 0);
        const SDL_Rect all{0, 0, tw, th};
        if (SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, read.data(), tw * 4) == 0)
            LayPixels(s, item, read, tw, th);
    }
    SDL_SetRenderTarget(r, before);
    SDL_RenderSetViewport(r, &viewport);
    SDL_DestroyTexture(target);
}

bool NarrationPlays() {
    HAL::Audio::DeviceLock lock;
    return HAL::Audio::g_device.narration.audible;
}

// Step 1 for one item at time t.
void Phases(State& s, Item& it, int64_t t) {
    // The end is summed in 64 bits, so a large start plus duration cannot wrap.
    const int64_t start = it.start, end = int64_t(it.start) + it.duration, f = s.fade;
    const bool visual = it.kind == kText || it.kind == kPicture;
    if (it.phase == kWaiting) {
        if (t < start) return;
        if (visual) {
            it.phase = kAppearing;
            it.level = 0;
            // An item first seen after its end skips the fade-in and is never laid into layer.
            if (t >= end) it.phase = kDisappearing, it.level = 100;
        } else if (it.kind == kNarration) {
            // Done is the default, so a missing file, a missing device or a channel that fails to
            // start simply drops the narration. Only a successful start turns it into kShown.
            it.phase = kDone;
            if (s.narration && HAL::Audio::g_device.id) {
                const std::string path = FindIn(kNarrationFolders, it.name);
                if (!path.empty() && HAL::Audio::StartChannel(HAL::Audio::g_device.narration, path, false)) {
                    it.phase = kShown;
                    it.stamp = int32_t(t);
                }
            }
        } else {
            it.phase = t >= end ? kDone : kShown;
        }
        return;
    }
    if (it.kind == kNarration) {
        // The channel is polled about once a second rather than on every call, since asking takes
        // the audio device's lock. The stamp is moved on after each check.
        if (it.phase == kShown && t - it.stamp >= 1000) {
            if (!HAL::Audio::g_device.id || !NarrationPlays()) it.phase = kDone;
            it.stamp = int32_t(t);
        }
        return;
    }
    if (!visual) {
        if (it.phase == kShown && t >= end) it.phase = kDone;
        return;
    }
    if (it.phase == kAppearing && t < end) {
        // Level 0 is left alone because the item is not in layer yet. The integer division makes
        // steps of ten: with a fade of 400 ms, 100 ms in gives 1000 / 400 = 2, so level 21, and
        // 400 ms gives 101, which Advance takes as complete.
        if (it.level > 0 && f > 0) it.level = int32_t((t - start) * 10 / f * 10 + 1);
    } else if ((it.phase == kAppearing || it.phase == kShown) && t >= end) {
        it.phase = kDisappearing;
        it.level = 100;
    } else if (it.phase == kDisappearing && it.level <= 99) {
        // Steps down from 99, timed from the item's end: with a fade of 400 ms, 100 ms after the
        // end gives 99 - 20 = 79. The last step before the fade runs out is 9, so 0 is reached
        // only when it is over, and Advance then removes the item.
        it.level = (f > 0 && t - end < f) ? int32_t(99 - (t - end) * 10 / f * 10) : 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// 2. Files
// ---------------------------------------------------------------------------------------------------

std::string BaseName(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FindIn(const std::vector<std::string>& folders, const std::string& name) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
        return {};
    std::string lower = name, upper = name;
    // The cast matters: std::tolower and std::toupper are undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& folder : folders)
        for (const std::string* candidate : {&std::as_const(lower), &std::as_const(upper), &name}) {
            // The error_code form keeps a failed lookup from throwing, so an unreadable folder
            // only moves the search on. symlink_status looks at a link itself and does not follow
            // it.
            std::error_code ec;
            const std::string path = folder + *candidate;
            if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) && !ec) return path;
        }
    return {};
}

std::string Media(const std::string& name) {
    return FindIn({"../assets/original/Campaign/media/", "../original_game_1999/GAME/CAMPAIGN/MEDIA/"}, name);
}

bool LoadSlp(const std::string& path, HAL::DrsArchive& archive) {
    // Emptied before the path is checked, so after a failed load no entry of the previous file is
    // left to decode. Stamp asks for the same id 1 that is set below.
    archive.bytes.clear();
    archive.mapped.reset();
    archive.entries.clear();
    if (path.empty() || !Save::ReadBytes(path, archive.bytes, kMostFileBytes)) return false;
    archive.entries[1] = HAL::DrsEntry{0, uint32_t(archive.bytes.size())};
    return true;
}

// ---------------------------------------------------------------------------------------------------
// 3. Planes
// ---------------------------------------------------------------------------------------------------

SDL_Rect Clip(const SDL_Rect& rect) {
    // 64-bit sums keep x + w from overflowing. A rectangle at x = -10 with w = 50 becomes x = 0, w
    // = 40; at x = 790 it keeps w = 10. A negative size counts as empty.
    const int64_t x0 = std::max<int64_t>(rect.x, 0), y0 = std::max<int64_t>(rect.y, 0);
    const int64_t w = std::max<int64_t>(0, std::min<int64_t>(int64_t(rect.x) + rect.w, kWidth) - x0);
    const int64_t h = std::max<int64_t>(0, std::min<int64_t>(int64_t(rect.y) + rect.h, kHeight) - y0);
    // Both sizes become 0 even if only one was, so callers' row loops do not run at all, and the
    // corner is held within the canvas edges.
    if (w == 0 || h == 0) return SDL_Rect{int32_t(std::min<int64_t>(x0, kWidth)), int32_t(std::min<int64_t>(y0, kHeight)), 0, 0};
    return SDL_Rect{int32_t(x0), int32_t(y0), int32_t(w), int32_t(h)};
}

void Copy(const std::vector<uint8_t>& from, std::vector<uint8_t>& to, const SDL_Rect& rect) {
    if (from.size() != kPlane || to.size() != kPlane) return;
    const SDL_Rect c = Clip(rect);
    for (int32_t y = c.y; y < c.y + c.h; ++y) {
        const size_t at = size_t(y) * kWidth + size_t(c.x);
        std::copy_n(from.begin() + ptrdiff_t(at), c.w, to.begin() + ptrdiff_t(at));
    }
}

void Blend(State& s, const SDL_Rect& rect, int32_t level) {
    if (!Full(s) || s.blend.size() < kBlendBytes) return;
    // Five percent per table: level 21 picks table 4, level 99 picks 19, and levels outside 0 to
    // 99 are held to the first or last table.
    const int32_t table = level > 99 ? 19 : std::max(0, level) / 5;
    const uint8_t* lookup = s.blend.data() + size_t(table) * 65536;
    const SDL_Rect c = Clip(rect);
    for (int32_t y = c.y; y < c.y + c.h; ++y) {
        const size_t at = size_t(y) * kWidth + size_t(c.x);
        const uint8_t* top = s.layer.data() + at;
        const uint8_t* bottom = s.background.data() + at;
        uint8_t* out = s.canvas.data() + at;
        // Reads only layer and background, so blending the same area again at another level starts
        // afresh instead of adding to the previous mix.
        for (int32_t x = 0; x < c.w; ++x) out[x] = lookup[size_t(top[x]) << 8 | bottom[x]];
    }
}

bool Stamp(const HAL::DrsArchive& archive, int32_t frame, int32_t x, int32_t y, std::vector<uint8_t>& plane,
           int32_t* w, int32_t* h) {
    HAL::SlpFrame f;
    if (frame < 0 || !HAL::SlpDecodeFrame(archive, 1, uint32_t(frame), f)) return false;
    // The size is reported before the plane is checked, so an item gets its rectangle even when
    // there is no plane to draw on.
    if (w) *w = f.width;
    if (h) *h = f.height;
    if (plane.size() != kPlane) return true;
    const int64_t left = int64_t(x) - f.hotspot_x, top = int64_t(y) - f.hotspot_y;
    for (int32_t row = 0; row < f.height; ++row) {
        const int64_t py = top + row;
        if (py < 0 || py >= kHeight) continue;
        // Limits the columns to those on the canvas: with left = -5 drawing starts at column 5,
        // and with left = 790 a frame 20 wide stops after column 9.
        const int64_t c0 = std::max<int64_t>(0, -left), c1 = std::min<int64_t>(f.width, kWidth - left);
        for (int64_t col = c0; col < c1; ++col) {
            const size_t src = size_t(row) * size_t(f.width) + size_t(col);
            if (f.coverage[src]) plane[size_t(py) * kWidth + size_t(left + col)] = f.colour[src];
        }
    }
    return true;
}

void LayPixels(State& s, const Item& item, const std::vector<uint32_t>& argb, int32_t w, int32_t h) {
    if (s.layer.size() != kPlane || w <= 0 || h <= 0 || argb.size() < size_t(w) * size_t(h)) return;
    const uint8_t ink = Nearest(s.palette, item.colour);
    // The clipped box is in canvas coordinates, so the item's corner is subtracted to find the
    // source pixel: with item.x = -3, canvas column 0 reads source column 3.
    const SDL_Rect box = Clip(SDL_Rect{item.x, item.y, w, h});
    for (int32_t y = box.y; y < box.y + box.h; ++y)
        for (int32_t x = box.x; x < box.x + box.w; ++x)
            if ((argb[size_t(y - item.y) * size_t(w) + size_t(x - item.x)] >> 24) >= 128)
                s.layer[size_t(y) * kWidth + size_t(x)] = ink;
}

uint8_t Nearest(const HAL::Palette& palette, SDL_Color colour) {
    int64_t best = -1;
    size_t at = 0;
    for (size_t i = 0; i < palette.size() && i < 256; ++i) {
        const int64_t dr = int64_t(palette[i].r) - colour.r, dg = int64_t(palette[i].g) - colour.g,
                      db = int64_t(palette[i].b) - colour.b;
        const int64_t d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index on a tie; -1 marks that nothing has been
        // compared yet.
        if (best < 0 || d < best) best = d, at = i;
    }
    return uint8_t(at);
}

int32_t FontOf(int32_t code) {
    if (code >= 0 && code < int32_t(kGame.size())) return Rendering::Text::GameFont(kGame[size_t(code)]);
    return kOtherFont;
}

// ---------------------------------------------------------------------------------------------------
// 4. Playing
// ---------------------------------------------------------------------------------------------------

void Reset(State& s) {
    // Assigning a fresh State would drop the texture pointer without destroying the texture, so it
    // is carried over together with its renderer. The fresh state is dirty, so the next Draw
    // converts again.
    SDL_Texture* texture = s.texture;
    SDL_Renderer* owner = s.texture_renderer;
    std::vector<uint32_t> pixels = std::move(s.pixels);
    s = State{};
    s.texture = texture;
    s.texture_renderer = owner;
    s.pixels = std::move(pixels);
}

void Advance(uint32_t elapsed_ms) {
    State& s = S();
    if (!s.active) return;
    if (!s.finished) {
        const int64_t t = elapsed_ms;
        for (Item& it : s.items) Phases(s, it, t);
        // The rest of this call still runs, so the pixel work for the current time is completed
        // before later calls skip it.
        if (s.end >= 0 && t > s.end) s.finished = true;
        const bool planes = Full(s);
        // Removal comes before laying new items. At level 0 the rectangle is restored from
        // background in layer too, which would wipe out a new item already laid there in the same
        // call.
        if (s.mode == 1) {
            for (Item& it : s.items) {
                if (it.phase != kDisappearing || !(it.kind == kText || it.kind == kPicture)) continue;
                // The first step of a fade-out. A fade under 2 ms goes straight to 0, so the item
                // vanishes in this call.
                if (it.level == 100) it.level = s.fade < 2 ? 0 : 99;
                if (it.level > 0) {
                    Blend(s, RectOf(it), it.level);
                } else {
                    Copy(s.background, s.canvas, RectOf(it));
                    Copy(s.background, s.layer, RectOf(it));
                    it.phase = kDone;
                }
                s.dirty = true;
            }
        }
        for (Item& it : s.items) {
            if (it.kind != kPicture || it.phase != kAppearing || it.level != 0) continue;
            // Clears earlier items out of layer before the new picture. Pictures are handled
            // before texts, so a text starting in the same call is not wiped by this.
            if (s.mode == 2 && planes) s.layer = s.background;
            // The result is not checked: a frame that does not decode leaves the item's size as it
            // was, and the item still goes through its phases.
            Stamp(s.pictures, it.index, it.x, it.y, s.layer, &it.w, &it.h);
            it.level = s.fade < 2 ? 100 : 1;
        }
        for (Item& it : s.items) {
            if (it.kind != kText || it.phase != kAppearing || it.level != 0) continue;
            if (g_renderer && planes) LayText(s, it);
            it.level = s.fade < 2 ? 100 : 1;
        }
        if (s.mode == 1) {
            for (Item& it : s.items) {
                if (it.phase != kAppearing || it.level <= 1) continue;
                if (it.level < 100) {
                    Blend(s, RectOf(it), it.level);
                } else {
                    // Full strength is copied rather than looked up, so the finished item shows
                    // exact layer colours whatever the last blend table holds.
                    Copy(s.layer, s.canvas, RectOf(it));
                    it.phase = kShown;
                }
                s.dirty = true;
            }
        } else {
            // In this mode, items fading in together are drawn as one area: the union of their
            // clipped rectangles, at the level of the last such item in the list.
            bool any = false;
            SDL_Rect all{0, 0, 0, 0};
            int32_t level = 0;
            for (Item& it : s.items) {
                if (it.phase != kAppearing || it.level <= 1) continue;
                const SDL_Rect r = Clip(RectOf(it));
                if (!any) {
                    all = r;
                } else if (r.w > 0 && r.h > 0) {
                    if (all.w == 0 || all.h == 0) all = r;
                    else SDL_UnionRect(&all, &r, &all);
                }
                any = true;
                level = it.level;
                if (it.level >= 100) it.phase = kShown;
            }
            if (any) {
                if (level < 100) Blend(s, all, level);
                else Copy(s.layer, s.canvas, all);
                s.dirty = true;
            }
        }
    }
    if (s.narration && HAL::Audio::g_device.id) HAL::Audio::DecodeAhead(HAL::Audio::g_device.narration, 1.0f);
}

void Draw(SDL_Renderer* renderer) {
    State& s = S();
    if (!s.active || !renderer) return;
    // A texture of another renderer went with it.
    if (s.texture_renderer != renderer) s.texture = nullptr;
    if (!s.texture) {
        s.texture_renderer = renderer;
        s.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        if (!s.texture) return;
        // A new texture has no defined contents, so it must be filled even if canvas has not
        // changed.
        s.dirty = true;
    }
    if (s.dirty) {
        s.pixels.resize(kPlane);
        uint32_t lookup[256];
        for (size_t i = 0; i < 256; ++i) {
            // Indices beyond a short palette take a default colour, so any canvas byte is a valid
            // index into the lookup.
            const HAL::PaletteColor c = i < s.palette.size() ? s.palette[i] : HAL::PaletteColor{};
            lookup[i] = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        }
        if (s.canvas.size() == kPlane)
            for (size_t i = 0; i < kPlane; ++i) s.pixels[i] = lookup[s.canvas[i]];
        else
            std::fill(s.pixels.begin(), s.pixels.end(), lookup[0]);
        SDL_UpdateTexture(s.texture, nullptr, s.pixels.data(), kWidth * 4);
        s.dirty = false;
    }
    const SDL_Rect to{0, 0, kWidth, kHeight};
    SDL_RenderCopy(renderer, s.texture, nullptr, &to);
}

void Stop() {
    State& s = S();
    // The flag is cleared after the channel is stopped, so a second Stop does not touch the
    // channel again.
    if (s.narration) HAL::Audio::StopChannel(HAL::Audio::g_device.narration);
    s.narration = false;
    s.active = false;
    s.finished = true;
}

} // namespace Screens::Slides
