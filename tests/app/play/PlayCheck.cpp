// play_check — checks a screenshot of an unattended game by properties of its picture, never against a
// stored image: regions from the interface layout, colours from the sample palette. One line of
// measured figures for each check on standard output; exit status 0 when every check holds, 1 when one
// fails, 2 for a picture or table that cannot be read or an unknown check.
//
//   play_check SHOT.bmp TERRAIN_JSON CHECK...
//     start          terrain colours over much of the view (the explored ground round the town; the
//                    rest is black), interface art above and below it, the local colours (slot 0) near
//                    the view's centre
//     dark           the view's corners black (unexplored ground beyond a zoomed-out town), colours
//                    of slot 0 in its middle
//     players A B    colours of slots A and B both in the view
//     bars N         at least N health-bar pixels (pure green, and pure red for the hit points lost) in
//                    the view
//     panel SHARE    at least that share of the panel left of the minimap is not panel art (cards,
//                    buttons)
//     site X Y       a building stands round frame point (X, Y): most of the box about it is neither
//                    ground nor black
//     nearer OTHER.bmp X Y
//                    the health bars' centroid (the selected units) lies nearer frame point (X, Y)
//                    here than in OTHER.bmp
//     marker OTHER.bmp X Y SHARE
//                    a move marker round frame point (X, Y): at least that share of the box about it in the
//                    marker's ink, and more of it than in OTHER.bmp (the same ground before the order)
//     grown S OTHER.bmp FACTOR
//                    at least FACTOR times as many pixels of slot S's colours in the view's lower two
//                    thirds as in OTHER.bmp (the same town earlier: new buildings and units; the band
//                    above holds the message lines, which a player's colour may ink)
//     changed OTHER.bmp SHARE X,Y,W,H...
//                    at least that share of one of the frame boxes differs from OTHER.bmp
//     topbar         each stockpile figure (white) stands on one plain colour (no ornament, course or
//                    frame edge behind it) with an icon just left of it, and each bar button carries a
//                    word (its label ink at least 16 pixels wide), not a bare digit
//     slots          no slot square (the wells' bevel inks) in the bottom panel outside the command
//                    panel, the unit area and the minimap's corner: a widened frame repeats none
#include "tools/samples/SamplePalette.h"
#include "ui/InterfaceLayout.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

bool Load(const char* path, Picture& out) {
    SDL_Surface* raw = SDL_LoadBMP(path);
    if (!raw) {
        std::fprintf(stderr, "[Check] %s: %s\n", path, SDL_GetError());
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(raw);
    if (!s || s->w <= 0 || s->h <= 0) {
        if (s) SDL_FreeSurface(s);
        std::fprintf(stderr, "[Check] %s: not a picture\n", path);
        return false;
    }
    out.w = s->w;
    out.h = s->h;
    out.rgb.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) out.rgb[static_cast<size_t>(y) * static_cast<size_t>(s->w) + static_cast<size_t>(x)] = row[x] & 0xFFFFFF;
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

// The owner colours of each slot: the eight shades of its ramp in the sample palette.
// The interface inks the picture checks of the frame tell apart.
struct Inks {
    std::set<uint32_t> hues;   // the icon backgrounds' and the panel trims' run
    uint32_t gold = 0;         // the buttons' label ink
    uint32_t bevel_light = 0, bevel_dark = 0;
};

bool Ramps(const char* terrain, std::vector<std::set<uint32_t>>& slots, std::set<uint32_t>& panel,
           std::set<uint32_t>& ground, uint32_t& flash, Inks& inks) {
    std::ifstream in(terrain, std::ios::binary);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("player_ramps") || !doc["player_ramps"].is_array()) {
        std::fprintf(stderr, "[Check] %s: no player ramps\n", terrain);
        return false;
    }
    std::vector<int32_t> ramps, minimap;
    for (const auto& v : doc["player_ramps"])
        if (v.is_number_integer()) ramps.push_back(v.get<int32_t>());
    if (doc.contains("player_minimap") && doc["player_minimap"].is_array())
        for (const auto& v : doc["player_minimap"])
            if (v.is_number_integer()) minimap.push_back(v.get<int32_t>());
    const std::vector<Samples::Rgb> palette = Samples::SamplePalette(ramps, minimap);
    const auto pack = [](Samples::Rgb c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; };
    slots.assign(ramps.size(), {});
    for (size_t s = 0; s < ramps.size(); ++s)
        for (int32_t v = 0; v < Samples::kRampShades; ++v)
            if (ramps[s] + v >= 0 && ramps[s] + v < 256) slots[s].insert(pack(palette[size_t(ramps[s] + v)]));
    flash = pack(palette[Samples::Ink8::kFlash]);
    for (int i = 0; i < Samples::Ink8::kHues; ++i) inks.hues.insert(pack(palette[size_t(Samples::Ink8::kHue0 + i)]));
    inks.gold = pack(palette[Samples::Ink8::kTextGold]);
    inks.bevel_light = pack(palette[Samples::Ink8::kButtonLight]);
    inks.bevel_dark = pack(palette[Samples::Ink8::kButtonDark]);
    for (int i = Samples::Ink8::kPanel; i <= Samples::Ink8::kTextGold; ++i) panel.insert(pack(palette[size_t(i)]));
    // The ground's inks: grass, leaves, sand, earth, rock, water, mud and snow; no figure or building colour.
    const std::pair<int, int> ground_inks[] = {{100, 115}, {121, 150}, {151, 156}, {171, 175}};
    for (const auto& [from, to] : ground_inks)
        for (int i = from; i <= to; ++i) ground.insert(pack(palette[size_t(i)]));
    return true;
}

struct Count {
    int64_t all = 0, hits = 0;
    double sx = 0, sy = 0;  // sums of the hits' positions
    double Share() const { return all > 0 ? double(hits) / double(all) : 0; }
};

template <class Test>
Count Scan(const Picture& p, SDL_Rect r, Test test) {
    Count c;
    for (int y = std::max(0, r.y); y < std::min(p.h, r.y + r.h); ++y)
        for (int x = std::max(0, r.x); x < std::min(p.w, r.x + r.w); ++x) {
            ++c.all;
            if (test(p.At(x, y))) {
                ++c.hits;
                c.sx += x;
                c.sy += y;
            }
        }
    return c;
}

SDL_Rect Middle(SDL_Rect v, int half_w, int half_h) {
    return {v.x + v.w / 2 - half_w, v.y + v.h / 2 - half_h, 2 * half_w, 2 * half_h};
}

bool Report(const char* shot, const std::string& check, const std::string& figures, bool ok) {
    std::printf("[Check] %s %s: %s: %s\n", shot, check.c_str(), figures.c_str(), ok ? "ok" : "FAILED");
    return ok;
}

std::string Percent(double share) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f%%", share * 100);
    return b;
}

// The top bar at scale 1: for each of the five slots, the figure's white ink, the colours within its box, and
// the icon pixels (none of the panel's, the trims', white or black) within 24 pixels left of it; for each
// bar button the width of its label ink.
struct BarReading {
    std::vector<std::string> faults;
    std::string figures;
};

BarReading ReadTopBar(const Picture& p, const Inks& inks, const std::set<uint32_t>& panel) {
    using namespace Core::Hud;
    BarReading r;
    const Rendering::HudLayout layout = Rendering::LayoutFor(p.w, p.h);
    const int32_t bar = std::min(p.h, layout[kTopBarHeight]);
    for (int32_t slot = 0; slot < 5; ++slot) {
        const int32_t right = layout[kWoodRight + slot];
        const int32_t left = slot == 0 ? 0 : layout[kWoodRight + slot - 1] + 2;
        int32_t x0 = p.w, x1 = -1, y0 = bar, y1 = -1;
        for (int32_t y = 0; y < bar; ++y)
            for (int32_t x = std::max(0, left); x <= std::min(p.w - 1, right + 1); ++x)
                if (p.At(x, y) == 0xFFFFFF) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        const std::string name = "slot " + std::to_string(slot);
        if (x1 < x0) {
            r.faults.push_back(name + ": no figure");
            continue;
        }
        std::set<uint32_t> behind;
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                if (p.At(x, y) != 0xFFFFFF) behind.insert(p.At(x, y));
        const Count icon = Scan(p, {x0 - 24, 0, 24, bar}, [&](uint32_t c) {
            return c != 0xFFFFFF && c != 0 && !panel.count(c) && !inks.hues.count(c);
        });
        r.figures += (r.figures.empty() ? "" : ", ") + name + " figure " + std::to_string(x0) + ".." +
                     std::to_string(x1) + " on " + std::to_string(behind.size()) + " colour(s), icon " +
                     std::to_string(icon.hits) + " px";
        if (behind.size() != 1) r.faults.push_back(name + ": the figure crosses the bar's art");
        if (icon.hits < 30) r.faults.push_back(name + ": no icon left of the figure");
    }
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t bx = layout[kBarButton0X + 2 * i], by = layout[kBarButton0Y + 2 * i];
        int32_t x0 = p.w, x1 = -1;
        for (int32_t y = std::max(0, by); y < std::min(p.h, by + kBarButtonHeight); ++y)
            for (int32_t x = std::max(0, bx); x < std::min(p.w, bx + kBarButtonWidth); ++x)
                if (p.At(x, y) == inks.gold) x0 = std::min(x0, x), x1 = std::max(x1, x);
        const int32_t width = x1 < x0 ? 0 : x1 - x0 + 1;
        r.figures += ", button " + std::to_string(i) + " label " + std::to_string(width) + " px";
        if (width < 16) r.faults.push_back("button " + std::to_string(i) + ": no word");
    }
    return r;
}

std::string TopBar(const Picture& p, const Inks& inks, const std::set<uint32_t>& panel) {
    const BarReading r = ReadTopBar(p, inks, panel);
    std::string text = r.figures;
    for (const std::string& f : r.faults) text += "; " + f;
    return text;
}

bool TopBarHolds(const Picture& p, const Inks& inks, const std::set<uint32_t>& panel) {
    return ReadTopBar(p, inks, panel).faults.empty();
}

// The slot wells' bevel inks in the bottom panel (at scale 1) outside the command panel, the unit area
// and the minimap's corner (from the leftmost of the minimap and its buttons to the frame's right edge).
Count StraySlots(const Picture& p, const Inks& inks) {
    using namespace Core::Hud;
    const Rendering::HudLayout l = Rendering::LayoutFor(p.w, p.h);
    const SDL_Rect command{l[kCommandX] - 2, l[kCommandY] - 2, 4 * l[kCommandColumnPitch] + 42, 2 * l[kCommandRowPitch] + 42};
    const SDL_Rect unit{l[kUnitAreaX] - 1, l[kUnitAreaY] - 1, l[kUnitAreaWidth] + 2, l[kUnitAreaHeight] + 2};
    int32_t corner = l[kMinimapX] - 4;
    for (int32_t i = 0; i < 8; ++i) corner = std::min(corner, l[kMinimapButton0X + 2 * i] - 4);
    Count c;
    for (int32_t y = std::max(0, l[kPanelTop]); y < p.h; ++y)
        for (int32_t x = 0; x < std::min(p.w, corner); ++x) {
            const SDL_Point at{x, y};
            if (SDL_PointInRect(&at, &command) || SDL_PointInRect(&at, &unit)) continue;
            ++c.all;
            const uint32_t v = p.At(x, y);
            if (v == inks.bevel_light || v == inks.bevel_dark) ++c.hits;
        }
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: play_check SHOT.bmp TERRAIN_JSON CHECK...\n");
        return 2;
    }
    Picture p;
    std::vector<std::set<uint32_t>> slots;
    std::set<uint32_t> panel, ground;
    uint32_t flash = 0;
    Inks inks;
    if (!Load(argv[1], p) || !Ramps(argv[2], slots, panel, ground, flash, inks) || slots.size() < 2) return 2;
    const SDL_Rect view = Rendering::UIRenderer::ViewRect(p.w, p.h);
    const auto black = [](uint32_t c) { return c == 0; };
    const auto slot = [&](size_t s) { return [&slots, s](uint32_t c) { return s < slots.size() && slots[s].count(c) > 0; }; };
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        const std::string check = argv[i];
        if (check == "start") {
            const Count terrain = Scan(p, view, [&](uint32_t c) { return ground.count(c) > 0; });
            const SDL_Rect top{0, 0, p.w, view.y}, bottom{0, view.y + view.h, p.w, p.h - view.y - view.h};
            const Count bar = Scan(p, top, [&](uint32_t c) { return panel.count(c) > 0; });
            const Count desk = Scan(p, bottom, [&](uint32_t c) { return panel.count(c) > 0; });
            const Count own = Scan(p, Middle(view, 160, 120), slot(0));
            const bool holds = terrain.Share() >= 0.35 && bar.Share() >= 0.5 && desk.Share() >= 0.5 && own.hits >= 400;
            ok = Report(argv[1], check,
                        "view " + std::to_string(view.w) + "x" + std::to_string(view.h) + " terrain " + Percent(terrain.Share()) +
                            ", top bar art " + Percent(bar.Share()) + ", panel art " + Percent(desk.Share()) +
                            ", local colours near the centre " + std::to_string(own.hits) + " px",
                        holds) && ok;
        } else if (check == "dark") {
            const int cw = view.w / 8, ch = view.h / 8;
            const SDL_Rect corners[4] = {{view.x, view.y, cw, ch}, {view.x + view.w - cw, view.y, cw, ch},
                                         {view.x, view.y + view.h - ch, cw, ch},
                                         {view.x + view.w - cw, view.y + view.h - ch, cw, ch}};
            double least = 1;
            for (const SDL_Rect& r : corners) least = std::min(least, Scan(p, r, black).Share());
            const Count own = Scan(p, Middle(view, view.w / 4, view.h / 4), slot(0));
            ok = Report(argv[1], check, "darkest corner " + Percent(least) + " black, local colours in the middle " +
                                            std::to_string(own.hits) + " px",
                        least >= 0.98 && own.hits >= 10) && ok;
        } else if (check == "players" && i + 2 < argc) {
            const size_t a = std::strtoul(argv[i + 1], nullptr, 10), b = std::strtoul(argv[i + 2], nullptr, 10);
            i += 2;
            const Count ca = Scan(p, view, slot(a)), cb = Scan(p, view, slot(b));
            ok = Report(argv[1], check, "slot " + std::to_string(a) + " " + std::to_string(ca.hits) + " px, slot " +
                                            std::to_string(b) + " " + std::to_string(cb.hits) + " px",
                        ca.hits >= 40 && cb.hits >= 40) && ok;
        } else if (check == "bars" && i + 1 < argc) {
            const long want = std::strtol(argv[++i], nullptr, 10);
            const Count g = Scan(p, view, [](uint32_t c) { return c == 0x00FF00 || c == 0xFF0000; });
            ok = Report(argv[1], check, std::to_string(g.hits) + " health-bar px, " + std::to_string(want) + " wanted",
                        g.hits >= want) && ok;
        } else if (check == "panel" && i + 1 < argc) {
            const double want = std::atof(argv[++i]);
            const int top = view.y + view.h;
            const Count busy = Scan(p, {0, top, p.w * 2 / 3, p.h - top}, [&](uint32_t c) { return !panel.count(c); });
            ok = Report(argv[1], check, Percent(busy.Share()) + " of the panel is not its art, " + Percent(want) + " wanted",
                        busy.Share() >= want) && ok;
        } else if (check == "site" && i + 2 < argc) {
            const int x = std::atoi(argv[i + 1]), y = std::atoi(argv[i + 2]);
            i += 2;
            const Count built = Scan(p, {x - 40, y - 20, 80, 40}, [&](uint32_t c) { return !black(c) && !ground.count(c); });
            ok = Report(argv[1], check, Percent(built.Share()) + " of the box round " + std::to_string(x) + "," +
                                            std::to_string(y) + " is neither ground nor black",
                        built.Share() >= 0.5) && ok;
        } else if (check == "nearer" && i + 3 < argc) {
            Picture before;
            if (!Load(argv[i + 1], before) || before.w != p.w || before.h != p.h) return 2;
            const double tx = std::atof(argv[i + 2]), ty = std::atof(argv[i + 3]);
            i += 3;
            const auto bar = [](uint32_t c) { return c == 0x00FF00; };
            const Count now = Scan(p, view, bar), then = Scan(before, view, bar);
            if (now.hits == 0 || then.hits == 0) {
                ok = Report(argv[1], check, "no health bars", false) && ok;
                continue;
            }
            const double d0 = std::hypot(then.sx / double(then.hits) - tx, then.sy / double(then.hits) - ty);
            const double d1 = std::hypot(now.sx / double(now.hits) - tx, now.sy / double(now.hits) - ty);
            char figures[128];
            std::snprintf(figures, sizeof figures, "the bars' centroid %.0f px from the point before, %.0f after", d0, d1);
            ok = Report(argv[1], check, figures, d1 + 4 < d0) && ok;
        } else if (check == "marker" && i + 4 < argc) {
            Picture before;
            if (!Load(argv[i + 1], before) || before.w != p.w || before.h != p.h) return 2;
            const int x = std::atoi(argv[i + 2]), y = std::atoi(argv[i + 3]);
            const double want = std::atof(argv[i + 4]);
            i += 4;
            // The marker is a diamond ring about 36 x 18 pixels at its largest, shrinking as it fades.
            const SDL_Rect box{x - 30, y - 18, 60, 36};
            const auto ink = [flash](uint32_t c) { return c == flash; };
            const Count now = Scan(p, box, ink), then = Scan(before, box, ink);
            ok = Report(argv[1], check, Percent(now.Share()) + " of the box round " + std::to_string(x) + "," +
                                            std::to_string(y) + " in the marker's ink, " + Percent(then.Share()) +
                                            " before, " + Percent(want) + " wanted",
                        now.Share() >= want && now.hits > then.hits) && ok;
        } else if (check == "grown" && i + 3 < argc) {
            const size_t s = std::strtoul(argv[i + 1], nullptr, 10);
            Picture before;
            if (!Load(argv[i + 2], before) || before.w != p.w || before.h != p.h) return 2;
            const double factor = std::atof(argv[i + 3]);
            i += 3;
            const SDL_Rect lower{view.x, view.y + view.h / 3, view.w, view.h - view.h / 3};
            const Count now = Scan(p, lower, slot(s)), then = Scan(before, lower, slot(s));
            char figures[160];
            std::snprintf(figures, sizeof figures, "slot %zu: %lld px, %lld px before, %.2f times wanted", s,
                          static_cast<long long>(now.hits), static_cast<long long>(then.hits), factor);
            ok = Report(argv[1], check, figures, then.hits > 0 && double(now.hits) >= factor * double(then.hits)) && ok;
        } else if (check == "changed" && i + 3 < argc) {
            Picture before;
            const char* other = argv[i + 1];
            if (!Load(other, before) || before.w != p.w || before.h != p.h) return 2;
            const double want = std::atof(argv[i + 2]);
            i += 2;
            std::string figures;
            bool any = false;
            while (i + 1 < argc && std::strchr(argv[i + 1], ',')) {
                SDL_Rect box{};
                if (std::sscanf(argv[++i], "%d,%d,%d,%d", &box.x, &box.y, &box.w, &box.h) != 4) {
                    std::fprintf(stderr, "[Check] changed: a box is X,Y,W,H: %s\n", argv[i]);
                    return 2;
                }
                Count differ;
                for (int y = std::max(0, box.y); y < std::min(p.h, box.y + box.h); ++y)
                    for (int x = std::max(0, box.x); x < std::min(p.w, box.x + box.w); ++x) {
                        ++differ.all;
                        if (p.At(x, y) != before.At(x, y)) ++differ.hits;
                    }
                any = any || (differ.all > 0 && differ.Share() >= want);
                figures += (figures.empty() ? "" : ", ") + Percent(differ.Share()) + " of " + argv[i];
            }
            if (figures.empty()) {
                std::fprintf(stderr, "[Check] changed: no box\n");
                return 2;
            }
            ok = Report(argv[1], check, figures + " differs from " + other + ", " + Percent(want) + " wanted in one", any) && ok;
        } else if (check == "topbar") {
            ok = Report(argv[1], check, TopBar(p, inks, panel), TopBarHolds(p, inks, panel)) && ok;
        } else if (check == "slots") {
            const Count wells = StraySlots(p, inks);
            ok = Report(argv[1], check, std::to_string(wells.hits) + " px of slot bevels outside the command panel",
                        wells.hits == 0) && ok;
        } else {
            std::fprintf(stderr, "[Check] unknown check or missing values: %s\n", check.c_str());
            return 2;
        }
    }
    return ok ? 0 : 1;
}
