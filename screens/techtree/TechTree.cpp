/*
 * Keeps, feeds and paints the technology tree screen from one shared state. An open call resets
 * that state; Rebuild derives the tree of the chosen civilisation and sets the dirty flag; the
 * next Draw lays the tree out, fits the fonts and then paints. In game the world is first read in
 * Draw, as OpenInGame only leaves a request. HandleEvent and Draw compute control rectangles from
 * the same helpers, so both must be given the same window size for clicks to land on what is seen.
 */
#include "screens/techtree/TechTree.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "screens/kit/ScreenText.h"
#include "screens/kit/Theme.h"
#include "screens/kit/Widgets.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "ui/Hotkeys.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <optional>

namespace Screens::TechTree {

namespace Layout = Screens::TechTreeLayout;

namespace {

constexpr uint32_t kNodeFrames = 50339;
constexpr uint32_t kBackground = 50341;
constexpr uint32_t kLegend = 50342;
constexpr uint32_t kChooserArrow = 50606;
constexpr uint32_t kScrollArrows = 53004;
constexpr uint32_t kStyle = 50007;
constexpr int32_t kClickSound = 50301;
// Also the width kept free at the plan's right end for the second age overlay.
constexpr int32_t kTileWidth = 150;
constexpr int32_t kButtonStep = 512;
// Civilisation ids run from 1 to this number, while rows and names count from 0: id 1 is row 0.
constexpr int32_t kCivs = 13;

State g_state;
// The one size of the node names of the plan in use: the largest in which every name fits its node.
int32_t g_node_font = 10;

// The theme made for the last size asked.
struct ThemeCache {
    std::optional<Theme> theme;
    int32_t w = 0, h = 0;
} g_theme;

// Remakes the theme only when the size changes or after Reset. The reference points into the
// cache, so a later call with another size changes what it shows.
const Theme& SinTheme(int32_t w, int32_t h) {
    if (!g_theme.theme || g_theme.w != w || g_theme.h != h) {
        g_theme.theme = MakeTheme(kStyle, w, h, false);
        g_theme.w = w;
        g_theme.h = h;
    }
    return *g_theme.theme;
}

bool On(const SDL_Rect& r, int32_t x, int32_t y) { return Hit(r, x, y); }

const std::string& Text(int32_t id) { return Core::Strings::Get(id); }

// The font, or a smaller size of it, in which every line of text fits width and whose ascent fits the
// line's room: the fonts of a data set need not suit the tree's 64-pixel nodes.
int32_t Fit(int32_t font, std::string_view text, int32_t width, int32_t ascent) {
    int32_t f = font;
    // Tries 100, 90, down to 40 percent of the font asked for. When even 40 does not fit, that
    // size is returned anyway, so the caller gets a font but the text may overrun.
    for (int32_t percent = 100; percent >= 40; percent -= 10) {
        f = Rendering::Text::Scaled(font, percent);
        bool fits = Rendering::Text::Ascent(f) <= ascent;
        // Measures line by line and stops at the first one too wide. Without a line feed, end is
        // npos and substr takes all that is left.
        for (std::string_view rest = text; fits;) {
            const size_t end = rest.find('\n');
            fits = Rendering::Text::Width(f, rest.substr(0, end)) <= width;
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
        if (fits) return f;
    }
    return f;
}

// A frame of an interface picture in the main palette with its hotspot at (x, y); a player of -1 draws
// no player-colour layer.
void BlitTo(SDL_Renderer* renderer, uint32_t picture, int32_t frame, int32_t x, int32_t y, int32_t player,
            const SDL_Rect* clip = nullptr) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const HAL::GraphicAtlas* atlas = cache.GetInterfaceAtlas(picture, HAL::kMainPaletteId);
    // A missing picture or a frame outside the atlas draws nothing, so callers need not check
    // first.
    if (!atlas || !atlas->texture || frame < 0 || size_t(frame) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[size_t(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    SDL_Rect src{f.x, f.y, f.width, f.height};
    SDL_Rect dst{x - f.hotspot_x, y - f.hotspot_y, f.width, f.height};
    if (clip) {
        SDL_Rect cut{};
        if (!SDL_IntersectRect(&dst, clip, &cut)) return;
        // The source moves by as much as the destination was cut, which keeps the art in place.
        // With dst.x 10, width 20 and a clip starting at 14, src.x grows by 4 and the width
        // becomes 16.
        src.x += cut.x - dst.x;
        src.y += cut.y - dst.y;
        src.w = cut.w;
        src.h = cut.h;
        dst = cut;
    }
    SDL_RenderCopy(renderer, atlas->texture, &src, &dst);
    // The layer is copied with the atlas's own source rectangle, so it must have the same
    // arrangement of frames as the atlas.
    if (player >= 0)
        if (SDL_Texture* layer = cache.GetInterfacePlayerLayer(picture, player)) SDL_RenderCopy(renderer, layer, &src, &dst);
}

SDL_Point FrameSize(uint32_t picture, int32_t frame) {
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(picture, HAL::kMainPaletteId);
    // A missing frame gives -1 for both sides; Draw tests x for a negative value before using the
    // size.
    if (!atlas || frame < 0 || size_t(frame) >= atlas->frames.size()) return {-1, -1};
    return {atlas->frames[size_t(frame)].width, atlas->frames[size_t(frame)].height};
}

void DrawLine(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t baseline, std::string_view text, SDL_Color ink) {
    // Text::Draw takes the top of the text. Subtracting the ascent keeps the baseline fixed when
    // Fit has chosen a smaller size.
    Rendering::Text::Draw(renderer, font, x, baseline - Rendering::Text::Ascent(font), text, ink);
}

// Lines split at line feeds, line k with its baseline at y + 12 + 18 k, in a font Fit for the panel.
void DrawPanel(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color ink) {
    int32_t k = 0;
    while (true) {
        const size_t end = text.find('\n');
        DrawLine(renderer, font, x + 5, y + 12 + 18 * k, text.substr(0, end), ink);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        ++k;
    }
}

// The legend's and the title's panels: font, place, text and width. Panels reach to the legend column's
// edge (16 pixels in), the two samples' labels to the next.
struct Panel {
    // The size to start from. The fitted one is kept in the state's panel_fonts under the same
    // index.
    int32_t font;
    SDL_Point at;
    std::string text;
    int32_t width;
};
// Called once per layout to fit the fonts and again in each Draw to paint, matched by index alone.
// The order must therefore be the same for both, and the count must suit panel_fonts.
std::array<Panel, 8> Panels(const Geometry& g, int32_t civ) {
    const int32_t edge = g.label_x - 16;
    std::string bonus = Text(20149 + civ);
    // Searches from the start after each removal until no tag is left; the text has to be clean
    // before it is measured and split into lines.
    for (size_t at; (at = bonus.find("<b>")) != std::string::npos;) bonus.erase(at, 3);
    return {{
        {11, {g.legend_left_x, g.legend_top_y}, Text(20124), g.legend_right_x - g.legend_left_x},
        {11, {g.legend_right_x, g.legend_top_y}, Text(20128), edge - g.legend_right_x},
        {11, {g.legend_x, g.legend_y[0]}, Text(20121), edge - g.legend_x},
        {11, {g.legend_x, g.legend_y[1]}, Text(20122), edge - g.legend_x},
        {11, {g.legend_x, g.legend_y[2]}, Text(20120), edge - g.legend_x},
        {11, g.legend_last, Text(20119), edge - g.legend_last.x},
        {5, g.title, Text(20125), edge - g.title.x},
        {5, g.bonus, bonus, edge - g.bonus.x},
    }};
}

void Fill(SDL_Renderer* renderer, const SDL_Rect& r, SDL_Color c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    SDL_RenderFillRect(renderer, &r);
}

// Two one-pixel rings; the first look lights the top and right edges.
void Bevel2(SDL_Renderer* renderer, const Theme& theme, const SDL_Rect& r, bool first_look) {
    // Ring 0 is the outer one. In the first look the top and right take colours 5 then 4, the left
    // and bottom 0 then 1; the other look swaps them. Left and bottom are filled last and so own
    // the corners they share with the top and right.
    for (int32_t k = 0; k < 2; ++k) {
        const SDL_Color tr = first_look ? theme.bevel[size_t(5 - k)] : theme.bevel[size_t(k)];
        const SDL_Color bl = first_look ? theme.bevel[size_t(k)] : theme.bevel[size_t(5 - k)];
        Fill(renderer, {r.x + k, r.y + k, r.w - 2 * k, 1}, tr);
        Fill(renderer, {r.x + r.w - 1 - k, r.y + k, 1, r.h - 2 * k}, tr);
        Fill(renderer, {r.x + k, r.y + k, 1, r.h - 2 * k}, bl);
        Fill(renderer, {r.x + k, r.y + r.h - 1 - k, r.w - 2 * k, 1}, bl);
    }
}

uint32_t IconSheet(int32_t kind) {
    const Core::ConfigManager& cm = Core::ConfigManager::Get();
    return uint32_t(kind == Layout::kBuildingNode ? cm.building_icon_slp
                    : kind == Layout::kResearchNode ? cm.research_icon_slp
                                                    : cm.unit_icon_slp);
}

void DrawNodePic(SDL_Renderer* renderer, const Layout::Tree& tree, const Layout::Node& n, int32_t sx, int32_t sy) {
    const int32_t x = sx + n.x, y = sy + n.y;
    // Frames come in pairs, normal then dim: 0 for buildings, 2 for units, 4 for research. A
    // research node that is not yet available thus gets frame 5.
    const int32_t base = n.line_mode == 2 || n.line_mode == 3 ? 2 : n.line_mode == 4 ? 4 : 0;
    const bool dim = n.status == Layout::kNotYet || n.status == Layout::kUnavailable || n.status == Layout::kResearching;
    BlitTo(renderer, kNodeFrames, base + (dim ? 1 : 0), x, y, -1);
    uint32_t sheet = 0;
    int32_t icon = -1;
    if (n.kind == Layout::kBuildingNode) {
        const Core::ConfigManager& cm = Core::ConfigManager::Get();
        // The wall and tower upgrades have no building icon of their own in the classic sheets, which
        // show them with research pictures; a record that names its icon is drawn with it.
        const auto* b = Layout::FirstBuilding(tree, n.id);
        if (b && b->icon >= 0) sheet = IconSheet(n.kind), icon = b->icon;
        else if (n.id == 155) sheet = uint32_t(cm.research_icon_slp), icon = 46;
        else if (n.id == 234) sheet = uint32_t(cm.research_icon_slp), icon = 76;
        else if (n.id == 235) sheet = uint32_t(cm.research_icon_slp), icon = 16;
        else if (n.id == 236) sheet = uint32_t(cm.building_icon_slp), icon = 42;
    } else if (n.kind == Layout::kResearchNode) {
        if (const auto* r = Layout::FirstResearch(tree, n.id)) sheet = IconSheet(n.kind), icon = r->icon;
    } else if (const auto* u = Layout::FirstUnit(tree, n.id)) {
        sheet = IconSheet(n.kind), icon = u->icon;
    }
    // With no record, sheet is still 0 and the node keeps an empty frame. The icon gets the colour
    // layer of player 1, whoever is watching.
    if (sheet != 0 && icon >= 0) BlitTo(renderer, sheet, icon, x + 14, y + 3, 1);
    // Goes on last so that it lies over the icon.
    if (n.status == Layout::kUnavailable) BlitTo(renderer, kNodeFrames, 6, x, y, -1);
}

// A node's name: its string when it has one, else the record's own; empty without a record.
std::string_view NodeName(const Layout::Tree& tree, const Layout::Node& n) {
    // The string id is the record's name_string plus the offset for its kind. An empty string
    // falls back to the record's name. The result is a view, not a copy, so it must not be kept
    // across a Rebuild.
    const auto pick = [](const auto* r, int32_t offset) -> std::string_view {
        if (!r) return {};
        if (r->name_string >= 0) {
            const std::string& t = Text(r->name_string + offset);
            if (!t.empty()) return t;
        }
        return r->name;
    };
    if (n.kind == Layout::kResearchNode) return pick(Layout::FirstResearch(tree, n.id), 10000);
    if (n.kind == Layout::kBuildingNode) return pick(Layout::FirstBuilding(tree, n.id), 9000);
    return pick(Layout::FirstUnit(tree, n.id), 9000);
}

// The largest size of font 10 in which the first two lines of every name of the plan fit a node.
int32_t NodeFont(const Layout::Tree& tree, const Layout::Plan& plan) {
    int32_t best = 10, size = Rendering::Text::PixelSize(10);
    const auto consider = [&](const Layout::Node& n) {
        std::string_view text = NodeName(tree, n);
        const size_t feed = text.find('\n');
        // Cuts at the second line feed, because DrawNodeText shows two lines and a longer third
        // one must not shrink the font of the whole plan.
        if (feed != std::string_view::npos) text = text.substr(0, text.find('\n', feed + 1));
        // 60 is the 64-pixel node less the 2-pixel text inset on each side; 13 is the ascent
        // DrawNodeText makes room for.
        const int32_t f = Fit(10, text, 60, 13);
        // Sizes are compared in pixels, as font ids need not be in order of size. Keeping the
        // smallest fit gives one size that suits the names considered.
        if (Rendering::Text::PixelSize(f) < size) best = f, size = Rendering::Text::PixelSize(f);
    };
    for (const Layout::Column& c : plan.columns) {
        if (c.main) consider(c.node);
        // Empty cells and passages carry no name and are left out, just as Draw skips them.
        for (const Layout::Node& n : c.cells)
            if (n.kind != Layout::kNoNode && n.kind != Layout::kPassage) consider(n);
    }
    return best;
}

void DrawNodeText(SDL_Renderer* renderer, const Layout::Tree& tree, const Layout::Node& n, int32_t sx, int32_t sy) {
    const std::string_view text = NodeName(tree, n);
    const int32_t x = sx + n.x, y = sy + n.y;
    const size_t feed = text.find('\n');
    const std::string_view first = text.substr(0, feed);
    const std::string_view rest = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
    const int32_t font = g_node_font;
    // Lowers a smaller font so its baseline stays put: with an ascent of 10, drop is 3 and the
    // first line starts at y + 37, its baseline at y + 47 as with an ascent of 13.
    const int32_t drop = 13 - Rendering::Text::Ascent(font);
    const SDL_Color white{255, 255, 255, 255};
    Rendering::Text::Draw(renderer, font, x + 2, y + 34 + drop, first, white);
    if (!rest.empty()) Rendering::Text::Draw(renderer, font, x + 2, y + 49 + drop, rest.substr(0, rest.find('\n')), white);
}

// An unknown civilisation such as -1 becomes 1, so there is a tree to build and civ - 1 is a
// usable row.
int32_t ClampCiv(int32_t civ) { return std::clamp(civ, 1, kCivs); }

void NamesFromStrings() {
    // Starting from an empty list drops the suffixes SetupTechTree may have added to the old
    // names.
    g_state.civ_names.clear();
    for (int32_t i = 1; i <= kCivs; ++i) g_state.civ_names.push_back(Text(10230 + i));
}

void Close() {
    g_state.open = false;
    g_state.list_open = false;
}

// The local player's data from the world, and the suffixes of the civilisations in play.
void SetupTechTree(const ECS::Registry* world) {
    State& s = g_state;
    NamesFromStrings();
    if (world) {
        // Set before Rebuild, which falls back to the shared rules only when none are held.
        s.rules = ECS::Data::Of(*world).rules;
        s.viewer = {};
        const ECS::Players::Player* me = ECS::Players::Find(*world, Core::g_local);
        if (me) {
            s.player_civ = s.viewer.civ = me->civilisation;
            s.viewer.research.reserve(me->techs.size());
            // Translates the player's states into those MarkViewer reads: 1 becomes 2 (being
            // researched), 2 becomes 3 (researched), all others 0. The position in the list stays
            // the technology's id.
            for (const ECS::Players::TechState& t : me->techs)
                s.viewer.research.push_back(t.state == 1 ? 2 : t.state == 2 ? 3 : 0);
            s.viewer.units.reserve(me->units.size());
            for (size_t id = 0; id < me->units.size(); ++id) s.viewer.units.push_back(me->units[id].enabled);
            s.player_age = int32_t(ECS::Players::Resource(*me, 6).Whole());
        } else {
            // With no local player, -1 matches no civilisation, so no tree is treated as the
            // player's own, even though the line below shows civilisation 1.
            s.player_civ = s.player_age = -1;
        }
        s.civ = ClampCiv(s.player_civ);
        if (s.in_game) {
            for (int32_t i = 1; i <= kCivs; ++i) {
                std::string& name = s.civ_names[size_t(i - 1)];
                if (me && i == s.player_civ) {
                    name += Text(20126);
                    continue;
                }
                for (uint8_t p = 1; p <= 8; ++p) {
                    if (p == Core::g_local) continue;
                    const ECS::Players::Player* other = ECS::Players::Find(*world, p);
                    if (other && other->civilisation == i && ECS::Diplomacy::Allied(*world, Core::g_local, p)) {
                        name += Text(20127);
                        // One suffix is enough: two allies with the same civilisation must not add
                        // it twice.
                        break;
                    }
                }
            }
        }
    }
    Rebuild();
}

} // namespace

State& S() { return g_state; }

// g_node_font is not reset here. Both ways of opening lead to a Rebuild, and the layout after it
// sets the font anew.
void Reset() {
    g_state = State{};
    g_theme = {};
}

// Only the height picks the layout: up to 600 the defaults of Geometry, 601 to 768 the middle set,
// above that the large one. A height of 720 therefore uses the middle set.
Geometry GeometryFor(int32_t h) {
    Geometry g;
    if (h <= 600) return g;
    if (h <= 768) {
        // overlay is the first of five frames, one for each age from 0 to 4: 3 to 7 here, 8 to 12
        // in the large set.
        g.frame = 0, g.overlay = 3;
        g.label_x = 345, g.label_right = 152, g.label_y = 33;
        g.chooser = {65, 85}, g.title = {65, 65}, g.bonus = {40, 120};
        g.legend_left_x = 45, g.legend_right_x = 135, g.legend_top_y = 550;
        g.legend_x = 188, g.legend_y = {593, 615, 637};
        g.legend_last = {148, 674};
        g.metrics = {64, 500, 150, 1.28f};
        return g;
    }
    g.frame = 1, g.overlay = 8;
    g.label_x = 450, g.label_right = 150, g.label_y = 25;
    g.chooser = {70, 90}, g.title = {70, 70}, g.bonus = {40, 125};
    g.legend_left_x = 50, g.legend_right_x = 150, g.legend_top_y = 814;
    g.legend_x = 200, g.legend_y = {855, 878, 901};
    g.legend_last = {155, 939};
    g.metrics = {64, 600, 150, 1.7066667f};
    return g;
}

// Anchored to the window, so it stays put while the tree scrolls. At 1024 by 768 it begins at 919,
// 746.
SDL_Rect CloseRect(int32_t w, int32_t h) { return {w - 105, h - 22, 100, 20}; }
// The art's knob under the Close button's right end: the label is centred in the bar before it.
constexpr int32_t kCloseKnob = 22;
SDL_Rect ScrollLeftRect(int32_t w, int32_t h) { return {w - 280, h - 22, 50, 20}; }
SDL_Rect ScrollRightRect(int32_t w, int32_t h) { return {w - 220, h - 22, 50, 20}; }

// Moves with the page, so the clickable area follows the drawn chooser. The width of 230 covers
// the 211-pixel box, a one-pixel gap and the 18-pixel arrow.
SDL_Rect ChooserRect(int32_t h) {
    const Geometry g = GeometryFor(h);
    return {g_state.scroll_x + g.chooser.x, g_state.scroll_y + g.chooser.y, 230, 25};
}

SDL_Rect ListRowRect(int32_t h, int32_t row) {
    const SDL_Rect c = ChooserRect(h);
    // 27 is the chooser's height of 25 plus the list's 2-pixel border, and 226 is the list's width
    // less both borders. Row 3 starts 81 pixels below the chooser's top.
    return {c.x + 2, c.y + 27 + 18 * row, 226, 18};
}

void OpenPregame(int32_t civ) {
    Reset();
    g_state.open = true;
    g_state.civ = ClampCiv(civ);
    // No civilisation is the player's yet: none is shown as if it were; the list asks which to see.
    g_state.random = civ < 1;
    g_state.list_open = civ < 1;
    NamesFromStrings();
    Rebuild();
}

void OpenInGame() {
    // Must come first, since it would wipe the flags set below. No world is at hand here, so the
    // tree is not built until the first Draw passes one to SetupTechTree.
    Reset();
    g_state.open = true;
    g_state.in_game = true;
    g_state.needs_setup = true;
}

void Rebuild() {
    State& s = g_state;
    Layout::LoadMaster();
    // Rules taken from the world stay in use. If the shared ones are missing too, empty rules are
    // passed and no command touches the master's statuses.
    if (!s.rules) s.rules = Core::Rules::Shared();
    const Layout::CivRules rules = s.rules ? Layout::RulesFor(*s.rules, s.civ) : Layout::CivRules{};
    // Starts again from the master each time, so nothing taken away for the previous civilisation
    // carries over.
    s.tree = Layout::ForCiv(Layout::Master(), s.civ, rules);
    Layout::MarkViewer(s.tree, s.in_game && s.player_civ == s.civ, s.viewer.research, s.viewer.units);
    s.dirty = true;
}

void Scroll(int32_t dx, int32_t w, int32_t h) {
    State& s = g_state;
    // Limits the offset to the range from w - width to 0: a plan 3000 wide in a window of 1024
    // stops at -1976. The cap at 0 comes last, so a plan narrower than the window stays at the
    // left edge. The sums are made in 64 bits so they cannot overflow.
    const int64_t x = std::max(int64_t{s.scroll_x} + dx, int64_t{w} - s.layout.width);
    s.scroll_x = int32_t(std::min<int64_t>(0, x));
    // No input moves the page vertically; this only brings the offset back into range.
    s.scroll_y = int32_t(std::min<int64_t>(0, std::max(int64_t{s.scroll_y}, int64_t{h} - s.layout.height)));
}

void KeyScroll(bool left, bool right, uint32_t now, int32_t w, int32_t h) {
    State& s = g_state;
    const int32_t direction = left ? 1 : right ? -1 : 0;
    if (direction == 0) {
        s.key_scrolling = false;
        return;
    }
    // The first frame with a key held only starts the timer, so movement begins with a later
    // frame.
    if (!s.key_scrolling) {
        s.key_scrolling = true;
        s.key_time = now;
        return;
    }
    // Unsigned subtraction gives the right interval even when the tick counter has wrapped round.
    const uint32_t elapsed = now - s.key_time;
    // Returns without touching key_time, so short frames add up until 27 ms have passed.
    if (elapsed <= 26) return;
    s.key_time = now;
    // 32 pixels for each 27 ms: 27 gives 32, 54 gives 64, and from 108 ms on the step stays at
    // 128, so a slow frame does not make the tree leap.
    const int32_t step = std::min(128, int32_t(double(elapsed) / 27.0 * 32.0));
    Scroll(direction * step, w, h);
}

// Returns 0 when the screen is closed, 2 when this event closed it, and 1 otherwise. While open it
// takes events it has no use for as well.
int32_t HandleEvent(const SDL_Event& e, int32_t w, int32_t h) {
    State& s = g_state;
    if (!s.open) return 0;
    if (e.type == SDL_MOUSEMOTION) {
        s.pointer_x = e.motion.x;
        s.pointer_y = e.motion.y;
        return 1;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (e.button.button != SDL_BUTTON_LEFT) return 1;
        s.held = true;
        s.pointer_x = e.button.x;
        s.pointer_y = e.button.y;
        const int32_t x = s.pointer_x, y = s.pointer_y;
        // While the list is open a left click closes it, wherever it lands, and goes no further: a
        // button under the pointer is not pressed by the same click.
        if (s.list_open) {
            s.list_open = false;
            HAL::Audio::Play(kClickSound);
            for (int32_t r = 0; r < int32_t(s.civ_names.size()); ++r) {
                if (!On(ListRowRect(h, r), x, y)) continue;
                // Cleared before the test below. After opening with no civilisation, civ is
                // already 1, and choosing row 0 must still end the undecided display although
                // nothing is rebuilt.
                s.random = false;
                if (r + 1 == s.civ) break;
                s.civ = r + 1;
                // The new plan may have another width, so it is shown from its start. Choosing the
                // civilisation already shown keeps the place.
                s.scroll_x = s.scroll_y = 0;
                Rebuild();
                break;
            }
        } else if (On(ChooserRect(h), x, y)) {
            HAL::Audio::Play(kClickSound);
            s.list_open = true;
            s.pressed = kChooser;
        } else {
            // A press only notes the control; the action waits for the release.
            s.pressed = On(CloseRect(w, h), x, y) ? kClose
                      : On(ScrollLeftRect(w, h), x, y) ? kScrollLeft
                      : On(ScrollRightRect(w, h), x, y) ? kScrollRight
                                                        : kNoControl;
        }
        return 1;
    }
    if (e.type == SDL_MOUSEBUTTONUP) {
        if (e.button.button != SDL_BUTTON_LEFT) return 1;
        s.held = false;
        s.pointer_x = e.button.x;
        s.pointer_y = e.button.y;
        const int32_t p = s.pressed;
        // Cleared whatever happens next, so letting go outside the control that was pressed
        // cancels it.
        s.pressed = kNoControl;
        if (p == kScrollLeft || p == kScrollRight) {
            const SDL_Rect r = p == kScrollLeft ? ScrollLeftRect(w, h) : ScrollRightRect(w, h);
            if (On(r, s.pointer_x, s.pointer_y)) {
                HAL::Audio::Play(kClickSound);
                // A positive step moves the page to the right and so uncovers what lies to the
                // left, the same sign KeyScroll uses.
                Scroll(p == kScrollLeft ? kButtonStep : -kButtonStep, w, h);
            }
        } else if (p == kClose && On(CloseRect(w, h), s.pointer_x, s.pointer_y)) {
            HAL::Audio::Play(kClickSound);
            Close();
            return 2;
        }
        return 1;
    }
    if (e.type == SDL_KEYDOWN) {
        const bool escape = e.key.keysym.sym == SDLK_ESCAPE;
        const bool hotkey = Core::Hotkeys::Is(e.key, 1, 43);
        // Escape closes an open list first and needs a second press to leave the screen; the
        // hotkey leaves at once.
        if (s.list_open && escape) {
            s.list_open = false;
            return 1;
        }
        if (escape || hotkey) {
            Close();
            return 2;
        }
        return 1;
    }
    return 1;
}

void Draw(SDL_Renderer* renderer, const ECS::Registry* world, int32_t w, int32_t h) {
    State& s = g_state;
    if (!s.open || !renderer) return;
    if (s.needs_setup) {
        s.needs_setup = false;
        SetupTechTree(world);
    }
    const Geometry g = GeometryFor(h);
    // Layout and text measuring are done only after a Rebuild or a change of window size; other
    // frames reuse the stored plan and fonts.
    if (s.dirty || w != s.laid_w || h != s.laid_h) {
        Layout::Viewer viewer;
        viewer.civ = s.civ;
        viewer.player_civ = s.in_game ? s.player_civ : -1;
        viewer.player = s.in_game && s.civ == s.player_civ ? &s.viewer.research : nullptr;
        s.layout = Layout::Build(s.tree, g.metrics, viewer);
        // Needs the new plan, since it measures the names of the nodes that are in it.
        g_node_font = NodeFont(s.tree, s.layout);
        for (int32_t i = 1; i <= 4; ++i)
            s.age_fonts[size_t(i - 1)] = Fit(6, Text(20109 + i) + "\n" + Text(20114), 124, 13);
        const std::array<Panel, 8> panels = Panels(g, s.civ);
        // The 5 pixels taken off match the indent DrawPanel gives each line.
        for (size_t i = 0; i < panels.size(); ++i)
            s.panel_fonts[i] = Fit(panels[i].font, panels[i].text, panels[i].width - 5, 13);
        std::string names;
        // Joined by line feeds, the names are measured by Fit as lines of one text, which gives a
        // single font for the whole list.
        for (const std::string& n : s.civ_names) names += n + "\n";
        s.row_font = Fit(5, names, 200, 12);
        s.close_font = Fit(4, Text(20101), CloseRect(w, h).w - kCloseKnob - 8, 13);
        s.dirty = false;
        s.laid_w = w;
        s.laid_h = h;
    }
    // Arrow keys are read as held or not in each frame, so scrolling does not depend on the
    // keyboard's repeat rate.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const bool left = keys && keys[SDL_SCANCODE_LEFT];
    const bool right = keys && keys[SDL_SCANCODE_RIGHT] && !left;
    KeyScroll(left, right, HAL::Clock::Ticks(), w, h);
    // A step of 0 only applies the limits. It must come before the offsets are read below, because
    // a new layout or window size can leave the old offset out of range.
    Scroll(0, w, h);

    const int32_t sx = s.scroll_x, sy = s.scroll_y;
    const Layout::Plan& plan = s.layout;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // One tile more than the whole divisions covers the remainder: a plan 1000 wide takes 7 tiles,
    // reaching 1050.
    for (int32_t i = 0; i <= plan.width / kTileWidth; ++i) {
        const int32_t x = sx + kTileWidth * i;
        if (x > w || x + kTileWidth < 0) continue;
        BlitTo(renderer, kBackground, g.frame, x, sy, -1);
    }
    BlitTo(renderer, kLegend, g.frame, sx, sy, -1);
    const bool own = s.in_game && s.civ == s.player_civ;
    // The player's age is used only on their own tree and only within 0 to 4, the frames each
    // overlay set has. Any other view shows age 4.
    const int32_t age = own && s.player_age >= 0 && s.player_age <= 4 ? s.player_age : 4;
    const SDL_Point legend = FrameSize(kLegend, g.frame);
    // Places the overlay directly after the legend picture; 340 stands in when that frame is
    // missing.
    const int32_t o = legend.x < 0 ? 340 : legend.x;
    BlitTo(renderer, kLegend, g.overlay + age, sx + o, sy, -1);
    BlitTo(renderer, kLegend, g.overlay + age, sx + plan.width - kTileWidth, sy, -1);

    // Nodes: pictures of the buildings, of the cells, then their texts; only what the screen shows.
    const auto shown = [&](const Layout::Node& n) {
        if (n.x < 0 || n.y < 0) return false;
        const int32_t x = sx + n.x, y = sy + n.y;
        // The margin of 64 is a node's size, so one partly past the left or top edge is still
        // drawn.
        return x >= -64 && x <= w && y >= -64 && y <= h;
    };
    const Layout::Tree& tree = s.tree;
    // The nodes scroll under the frame's edges: a clip to the frame says so.
    const SDL_Rect view{0, 0, w, h};
    SDL_RenderSetClipRect(renderer, &view);
    // Even passes take the columns' main nodes, odd ones the cells. All pictures come before any
    // text, so a neighbour's picture cannot cover a name.
    for (int32_t pass = 0; pass < 4; ++pass) {
        for (const Layout::Column& c : plan.columns) {
            if (pass % 2 == 0) {
                if (!c.main || !shown(c.node)) continue;
                if (pass == 0) DrawNodePic(renderer, tree, c.node, sx, sy);
                else DrawNodeText(renderer, tree, c.node, sx, sy);
            } else {
                for (const Layout::Node& n : c.cells) {
                    if (n.kind == Layout::kNoNode || n.kind == Layout::kPassage || !shown(n)) continue;
                    if (pass == 1) DrawNodePic(renderer, tree, n, sx, sy);
                    else DrawNodeText(renderer, tree, n, sx, sy);
                }
            }
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    for (const Layout::LineRect& l : plan.lines) {
        // A line's ends may come in either order, so they are sorted first. Both ends belong to
        // the line, hence the + 1 below: equal x values give a line one pixel wide.
        const int32_t x0 = std::min(l.x1, l.x2) + sx, x1 = std::max(l.x1, l.x2) + sx;
        const int32_t y0 = std::min(l.y1, l.y2) + sy, y1 = std::max(l.y1, l.y2) + sy;
        if (x1 < 0 || x0 > w || y1 < 0 || y0 > h) continue;
        const SDL_Rect r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        SDL_RenderFillRect(renderer, &r);
    }

    const Theme& theme = SinTheme(w, h);
    const SDL_Color black{0, 0, 0, 255};
    for (int32_t i = 1; i <= std::min(plan.age_count, 4); ++i) {
        const int32_t y0 = plan.age_top[size_t(i - 1)], y1 = plan.age_top[size_t(i)];
        const int32_t label = s.age_fonts[size_t(i - 1)];
        // Starts from the middle of the age's band. The last term lowers a font with an ascent
        // under 12, so the baseline is the same for each fitted size.
        const int32_t top = sy + y0 + (y1 - y0) / 2 + g.label_y + (12 - Rendering::Text::Ascent(label));
        for (const int32_t x : {sx + g.label_x + 75, sx + (plan.width - g.label_right) + 75}) {
            DrawText(renderer, label, x, top, Text(20109 + i), black, black, 1, false);
            DrawText(renderer, label, x, top + 17, Text(20114), black, black, 1, false);
        }
    }
    const std::array<Panel, 8> panels = Panels(g, s.civ);
    for (size_t i = 0; i < panels.size(); ++i)
        DrawPanel(renderer, s.panel_fonts[i], sx + panels[i].at.x, sy + panels[i].at.y, panels[i].text, black);

    // The chooser, then its list over everything but the buttons.
    const int32_t cx = sx + g.chooser.x, cy = sy + g.chooser.y;
    Bevel2(renderer, theme, {cx, cy, 211, 25}, true);
    const int32_t row_font = s.row_font;
    if (s.random) DrawLine(renderer, row_font, cx + 7, cy + 15, Text(10230), black);
    else if (s.civ - 1 < int32_t(s.civ_names.size()))
        DrawLine(renderer, row_font, cx + 7, cy + 15, s.civ_names[size_t(s.civ - 1)], black);
    const SDL_Rect arrow{cx + 212, cy, 18, 25};
    // The arrow looks sunk only while the press that began on the chooser is held and the pointer
    // is over the arrow itself.
    const bool down = s.held && s.pressed == kChooser && On(arrow, s.pointer_x, s.pointer_y);
    Bevel2(renderer, theme, arrow, !down);
    const SDL_Point af = FrameSize(kChooserArrow, 14 + (down ? 1 : 0));
    // The inside of the arrow button less its 2-pixel bevel, so larger art cannot paint over the
    // edge.
    const SDL_Rect arrow_clip{cx + 214, cy + 2, 14, 21};
    if (af.x >= 0)
        BlitTo(renderer, kChooserArrow, 14 + (down ? 1 : 0), (18 - af.x) / 2 + cx + 212, cy + (25 - af.y) / 2, -1, &arrow_clip);
    if (s.list_open) {
        const int32_t n = int32_t(s.civ_names.size());
        const SDL_Rect box{cx, cy + 25, 230, n * 18 + 4};
        Fill(renderer, box, {145, 145, 145, 255});
        // The row of the current civilisation is marked until the pointer is over another row.
        int32_t lit = s.civ - 1;
        for (int32_t r = 0; r < n; ++r)
            if (On(ListRowRect(h, r), s.pointer_x, s.pointer_y)) lit = r;
        for (int32_t r = 0; r < n; ++r) {
            const SDL_Rect row = ListRowRect(h, r);
            if (r == lit) Bevel2(renderer, theme, row, false);
            DrawLine(renderer, row_font, cx + 7, row.y + 12, s.civ_names[size_t(r)], black);
        }
        Bevel2(renderer, theme, box, false);
    }

    // The order must match the values of kClose, kScrollLeft and kScrollRight, because the loop
    // index is compared with s.pressed.
    const SDL_Rect buttons[3] = {CloseRect(w, h), ScrollLeftRect(w, h), ScrollRightRect(w, h)};
    for (int32_t b = 0; b < 3; ++b) {
        const SDL_Rect& r = buttons[b];
        const bool hover = On(r, s.pointer_x, s.pointer_y);
        // The sunk look goes when the pointer slides off, which agrees with HandleEvent doing
        // nothing on a release there.
        const bool pressed = s.pressed == b && hover;
        DrawShaded(renderer, theme, r);
        DrawBevel(renderer, theme, r, pressed);
        const int32_t shift = pressed ? 1 : 0;
        if (b == kClose) {
            DrawTextIn(renderer, s.close_font, {r.x + shift, r.y + shift, r.w - kCloseKnob, r.h}, Text(20101),
                       hover ? theme.ink_focus1 : theme.ink_text1, hover ? theme.ink_focus2 : theme.ink_text2, true);
        } else {
            BlitTo(renderer, kScrollArrows, b == kScrollLeft ? 1 : 0, r.x + r.w / 2 - 4 + shift, r.y + r.h / 2 - 8 + shift, -1);
        }
    }
}

} // namespace Screens::TechTree
