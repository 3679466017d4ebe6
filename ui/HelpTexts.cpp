/*
 * Draws the command panel's buttons and the help box for whatever the mouse is over. DrawHelpText
 * tries the command buttons, the top bar, the minimap buttons and finally a hint left by other
 * code; CommandHelp builds the text for a command, LayoutRich wraps it, HelpBox sizes the box from
 * the line count, and Darken stipples its background. HotkeyItemFor ties a unit to its hotkey
 * entry by comparing names with hotkey captions. One static HelpState keeps those matches and the
 * stipple texture, which belongs to a single renderer.
 */
#include "ui/HelpTexts.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Techs.h"
#include "ui/CommandPanel.h"
#include "ui/Format.h"
#include "ui/InterfaceLayout.h"
#include "ui/PanelParts.h"
#include "ui/TextRenderer.h"
#include "ui/Wants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace Rendering {

namespace {

using UIRenderer::Command;
using UIRenderer::CommandKind;

// By bar button, as the game loop opens them: objectives, technology tree, chat, diplomacy, game menu.
constexpr std::array<int32_t, 5> kBarHelp = {4913, 41101, 4914, 4915, 4945};
// String id of the text that shows a button's hotkey; its %s takes the letter, and without a %s no
// hotkey is added to the help.
constexpr int32_t kHotkeyTemplate = 19732;
// Size of the per-group match cache, so valid hotkey groups are 0 to 13.
constexpr int32_t kGroups = 14;
// MatchItem looks at no more than this many distinct items of a group.
constexpr size_t kMaxItems = 64;

// Halves go away from zero: an 18 pixel line at scale 1.25 is 22.5 and becomes 23.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(v)); }

// A unit without rules uses the unit sheet, as do the two classes of type 80 that are excluded
// here.
uint32_t SheetFor(const Core::Rules::UnitRules* u, const Core::ArtTables& art) {
    const bool building = u && u->type == 80 && u->unit_class != 51 && u->unit_class != 54;
    return static_cast<uint32_t>(building ? art.building_icon_slp : art.unit_icon_slp);
}

// For each group, items maps a unit to its matched hotkey item, with -1 stored for no match. The
// stipple is valid only with the renderer in stipple_for, so the two must change together.
struct HelpState {
    std::array<std::map<int32_t, int32_t>, kGroups> items;
    SDL_Texture* stipple = nullptr;
    SDL_Renderer* stipple_for = nullptr;
};
HelpState& HelpTextsState() {
    static HelpState state;
    return state;
}

bool StartsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// The first table row of (group, item); null when none.
const Core::Hotkeys::Entry* FirstEntry(int32_t group, int32_t item) {
    for (const Core::Hotkeys::Entry& e : Core::Hotkeys::Table())
        if (e.group == group && e.item == item) return &e;
    return nullptr;
}

// Finds the group's item whose caption names the unit, first by equality and then by whole words
// at the start or end of the name. Returns -1 for an empty name, an empty group or no match.
int32_t MatchItem(int32_t group, const std::string& name) {
    if (name.empty()) return -1;
    std::vector<int32_t> items;
    for (const Core::Hotkeys::Entry& e : Core::Hotkeys::Table()) {
        if (e.group != group || std::find(items.begin(), items.end(), e.item) != items.end()) continue;
        items.push_back(e.item);
        if (items.size() == kMaxItems) break;
    }
    if (items.empty()) return -1;
    std::vector<std::vector<std::string_view>> names;
    names.reserve(items.size());
    // FirstEntry cannot return null here, as each item was just taken from the same table and
    // group. The names are views into the caption texts, which must outlive them.
    for (const int32_t item : items) names.push_back(CaptionNames(Core::Strings::Get(FirstEntry(group, item)->string)));
    // Equality is tried on every item before any partial match. Otherwise a unit called \"Light
    // Knight\" could go to an earlier item \"Knight\", because its name ends in that word.
    for (size_t i = 0; i < items.size(); ++i)
        for (const std::string_view n : names[i])
            if (n == name) return items[i];
    const std::string_view unit = name;
    for (size_t i = 0; i < items.size(); ++i)
        for (const std::string_view n : names[i])
            if ((unit.size() > n.size() && StartsWith(unit, n) && unit[n.size()] == ' ') ||
                (unit.size() > n.size() && EndsWith(unit, n) && unit[unit.size() - n.size() - 1] == ' '))
                return items[i];
    return -1;
}

// Replaces the first "%d" with the number; a text without one is kept as it stands.
std::string WithPrice(const std::string& text, int32_t price) {
    if (text.find("%d") == std::string::npos) return text;
    return Format(text, {price});
}

// Appends the pending word, together with the spaces in front of it, to the last line, and clears
// it. The list must already hold a line. With width 100 and 80 used, a word of 30 starts a new
// line and loses its leading spaces.
void FlushHelpWord(std::string& word, int32_t base, bool bold, bool italic, int32_t width, int32_t& line_width,
           std::vector<RichLine>& lines) {
    if (word.empty()) return;
    int32_t font = base;
    if (bold) font = Text::Bold(font);
    if (italic) font = Text::Italic(font);
    int32_t w = Text::Width(font, word);
    // A word wider than the box is left whole when the line is still empty; breaking there would
    // only add a blank line above it.
    if (line_width > 0 && line_width + w > width) {
        lines.emplace_back();
        line_width = 0;
        const size_t first = word.find_first_not_of(' ');
        word.erase(0, first == std::string::npos ? word.size() : first);
        w = Text::Width(font, word);
    }
    RichLine& line = lines.back();
    if (!word.empty()) {
        // Text in the same font extends the last run, so a line holds a new run only where the
        // font changes.
        if (!line.empty() && line.back().font == font) line.back().text += word;
        else line.push_back(RichRun{word, font});
    }
    line_width += w;
    word.clear();
}

} // namespace

uint32_t IconSheetFor(int32_t unit) { return SheetFor(Core::Rules::Unit(unit), Core::ConfigManager::Get()); }

uint32_t IconSheetFor(const ECS::Data& data, int32_t unit) { return SheetFor(data.Unit(unit), *data.art); }

// Draws the frame scaled to dst, then the player-coloured layer over it from the same source
// rectangle. A missing atlas, a negative frame or an empty frame draws nothing.
void DrawIcon(SDL_Renderer* sdl, uint32_t sheet, int32_t frame, const SDL_Rect& dst, int32_t player, uint8_t shade) {
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(sheet);
    if (!atlas || !atlas->texture || frame < 0) return;
    if (static_cast<size_t>(frame) >= atlas->frames.size()) {
        // One flag serves all sheets, so a bad icon drawn every frame is reported once per run
        // instead of flooding the log.
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "[Panel] Icon %d is past the %zu frames of sheet %u: drawn without it\n", frame,
                         atlas->frames.size(), sheet);
        }
        return;
    }
    const HAL::GraphicFrame& f = atlas->frames[static_cast<size_t>(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect from{f.x, f.y, f.width, f.height};
    SDL_SetTextureColorMod(atlas->texture, shade, shade, shade);
    SDL_RenderCopy(sdl, atlas->texture, &from, &dst);
    // The colour modulation stays with the texture, and the atlas is shared by all icons of the
    // sheet, so it is put back for the next one to draw.
    SDL_SetTextureColorMod(atlas->texture, 255, 255, 255);
    if (SDL_Texture* layer = HAL::GraphicCache::Get().GetInterfacePlayerLayer(sheet, player)) {
        SDL_SetTextureColorMod(layer, shade, shade, shade);
        SDL_RenderCopy(sdl, layer, &from, &dst);
        SDL_SetTextureColorMod(layer, 255, 255, 255);
    }
}

// Splits a hotkey caption into the names it covers. \"Create Archer, Skirmisher, etc. (Range)\"
// loses the remark and the verb and yields \"Archer\" and \"Skirmisher\". The results are slices
// of the caller's text and are valid only as long as it is.
std::vector<std::string_view> CaptionNames(std::string_view caption) {
    std::vector<std::string_view> names;
    const size_t remark = caption.find(" (");
    if (remark != std::string_view::npos) caption = caption.substr(0, remark);
    while (true) {
        const size_t comma = caption.find(", ");
        std::string_view n = caption.substr(0, comma);
        if (n.size() > 5 && StartsWith(n, "Build ")) n.remove_prefix(6);
        if (n.size() > 6 && StartsWith(n, "Create ")) n.remove_prefix(7);
        if (!n.empty() && n != "etc.") names.push_back(n);
        if (comma == std::string_view::npos) break;
        caption.remove_prefix(comma + 2);
    }
    return names;
}

// Matches the unit's interface name once per group and remembers the answer, failures included.
// Later changes to the captions or the hotkey table therefore show only after ResetHelpState.
int32_t HotkeyItemFor(int32_t group, int32_t unit) {
    if (group < 0 || group >= kGroups) return -1;
    std::map<int32_t, int32_t>& cache = HelpTextsState().items[static_cast<size_t>(group)];
    if (const auto it = cache.find(unit); it != cache.end()) return it->second;
    const Core::ArtTables::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(unit);
    int32_t item = MatchItem(group, card ? card->name : std::string());
    // Units that match nothing in group 13 share its item 1 instead of staying without a hotkey.
    if (item < 0 && group == 13) item = 1;
    cache.emplace(unit, item);
    return item;
}

// Breaks text into lines of font runs no wider than width where words allow, and returns the line
// count, which is 0 for blank text. Each word is collected with the spaces before it and flushed
// when a space, a newline or a style tag ends it.
int32_t LayoutRich(std::string_view text, int32_t base_font, int32_t width, std::vector<RichLine>& lines) {
    lines.assign(1, RichLine{});
    std::string word;
    int32_t line_width = 0;
    bool bold = false, italic = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            const size_t close = text.find('>', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                // The same tag switches its style on and off again. Anything else in angle
                // brackets, or a bracket that is never closed, is kept as plain text.
                if (name == "b" || name == "i") {
                    // The word so far must be flushed before the style flips, or it would be
                    // measured and drawn in the new font.
                    FlushHelpWord(word, base_font, bold, italic, width, line_width, lines);
                    (name == "b" ? bold : italic) = !(name == "b" ? bold : italic);
                    i = close;
                    continue;
                }
            }
            word += c;
        } else if (c == '\n') {
            FlushHelpWord(word, base_font, bold, italic, width, line_width, lines);
            lines.emplace_back();
            line_width = 0;
        } else if (c == ' ') {
            // Only the first space after a word flushes it; further ones gather in front of the
            // next word, so their width counts when that word is fitted.
            if (!word.empty() && word.back() != ' ') FlushHelpWord(word, base_font, bold, italic, width, line_width, lines);
            word += c;
        } else {
            word += c;
        }
    }
    FlushHelpWord(word, base_font, bold, italic, width, line_width, lines);
    // Strips leading spaces from every line, removing runs made only of spaces. Blank lines
    // between paragraphs stay; those at the end are dropped so they add no height to the box.
    for (RichLine& line : lines)
        while (!line.empty()) {
            std::string& t = line.front().text;
            const size_t first = t.find_first_not_of(' ');
            if (first != std::string::npos) {
                t.erase(0, first);
                break;
            }
            line.erase(line.begin());
        }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return static_cast<int32_t>(lines.size());
}

// Covers the box with a 64 by 64 checkerboard of opaque black and clear pixels, which hides half
// of what lies beneath. The texture is built on first use and again when the renderer changes.
void Darken(SDL_Renderer* sdl, const SDL_Rect& box) {
    HelpState& s = HelpTextsState();
    if (s.stipple_for != sdl) {
        if (s.stipple) SDL_DestroyTexture(s.stipple);
        s.stipple = nullptr;
        // Set before the texture is made, so a failed creation is not repeated on every frame; the
        // box is then left undarkened.
        s.stipple_for = sdl;
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)) {
            for (int32_t r = 0; r < 64; ++r) {
                uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + r * surface->pitch);
                for (int32_t c = 0; c < 64; ++c) row[c] = (r + c) % 2 == 0 ? 0xFF000000u : 0u;
            }
            s.stipple = SDL_CreateTextureFromSurface(sdl, surface);
            SDL_FreeSurface(surface);
            if (s.stipple) SDL_SetTextureBlendMode(s.stipple, SDL_BLENDMODE_BLEND);
        }
    }
    if (!s.stipple || box.w <= 0 || box.h <= 0) return;
    // Rounds down to a multiple of 64, for negative positions too: 70 gives 64 and -10 gives -64.
    // Tiles are thus fixed to the screen, and the pattern does not shift when the box moves or
    // grows.
    const int32_t x0 = box.x >= 0 ? box.x / 64 * 64 : -((-box.x + 63) / 64) * 64;
    const int32_t y0 = box.y >= 0 ? box.y / 64 * 64 : -((-box.y + 63) / 64) * 64;
    for (int32_t y = y0; y < box.y + box.h; y += 64)
        for (int32_t x = x0; x < box.x + box.w; x += 64) {
            const SDL_Rect tile{x, y, 64, 64};
            SDL_Rect cut;
            if (!SDL_IntersectRect(&tile, &box, &cut)) continue;
            // The visible part relative to its tile, so edge tiles are cropped rather than
            // squeezed.
            const SDL_Rect from{cut.x - x, cut.y - y, cut.w, cut.h};
            SDL_RenderCopy(sdl, s.stipple, &from, &cut);
        }
}

// Also forgets the hotkey matches. It has to run while the renderer still exists, because SDL
// frees a renderer's textures along with it.
void ResetHelpState() {
    HelpState& s = HelpTextsState();
    if (s.stipple) SDL_DestroyTexture(s.stipple);
    s = HelpState{};
}

void DrawCommandPanel(ECS::Simulation& world, SDL_Renderer* sdl, int32_t logical_width, int32_t /*height*/) {
    UIRenderer::Commands commands;
    const int32_t n = UIRenderer::BuildCommands(world, logical_width, commands.data());
    bool left = false;
    const SDL_Point mouse = Mouse(&left);
    for (int32_t i = 0; i < n; ++i) {
        const Command& c = commands[static_cast<size_t>(i)];
        const int32_t x = static_cast<int32_t>(c.x), y = static_cast<int32_t>(c.y);
        if (c.kind == CommandKind::Label) {
            const std::string& text = Core::Strings::Get(c.label);
            // Labels have no icon or frame; the text is centred in a 40 by 40 cell.
            Text::DrawShadowed(sdl, 7, x + (40 - Text::Width(7, text)) / 2, y + (40 - Text::Height(7)) / 2, text);
            continue;
        }
        const int32_t w = static_cast<int32_t>(c.w), h = static_cast<int32_t>(c.h);
        const bool pressed = left && mouse.x >= x && mouse.x < x + w && mouse.y >= y && mouse.y < y + h;
        DrawIcon(sdl, c.sheet, c.frame, SDL_Rect{x + 2, y + 2, 36, 36}, Core::g_local, c.lit ? 255 : 110);
        if (!c.enabled && (c.kind == CommandKind::Unit || c.kind == CommandKind::Research)) {
            // Not to be had now (unpaid, or waiting for a requirement): a red veil, so it never passes
            // for a button that only waits for a free slot in its queue.
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(sdl, 150, 0, 0, 120);
            const SDL_Rect veil{x + 2, y + 2, 36, 36};
            SDL_RenderFillRect(sdl, &veil);
        }
        // Drawn after the icon and the veil, so the button's edge is not tinted red.
        Bevel(sdl, x, y, pressed);
        if (c.price >= 0) {
            const std::string price = std::to_string(c.price);
            const int32_t px = x + 3 + (pressed ? 1 : 0), py = y + 2 + (pressed ? 1 : 0);
            // Four black copies shifted diagonally form an outline that keeps the white price
            // readable on any icon.
            for (const SDL_Point d : {SDL_Point{-1, -1}, SDL_Point{-1, 1}, SDL_Point{1, -1}, SDL_Point{1, 1}})
                Text::Draw(sdl, 7, px + d.x, py + d.y, price, SDL_Color{0, 0, 0, 255});
            Text::Draw(sdl, 7, px, py, price, SDL_Color{255, 255, 255, 255});
        }
    }
}

namespace UIRenderer {

// Builds the help text in the order description, hotkey, needs. An empty description ends it
// early, so such a button shows neither its hotkey nor what it still needs.
std::string CommandHelp(const ECS::Simulation& world, const Command& command) {
    const ECS::Data& data = *world.data;
    std::string text;
    if (command.kind == CommandKind::Unit) {
        const Core::ArtTables::UnitInterface* card = data.art->GetUnitInterface(command.unit);
        // Reads the local player's own version of the unit, so costs and values are the ones that
        // apply to that player.
        const Core::Rules::UnitRules* u = ECS::Players::UnitOf(world.registry, Core::g_local, command.unit);
        if (!card || card->help.empty() || !u) return {};
        Core::ArtTables::HelpValues v;
        StockpileCosts(u->costs.data(), u->cost_count, v.costs);
        v.hp = u->hp;
        v.attack = DisplayedAttack(*u);
        v.armor = Core::Rules::ClassValue(u->armours, u->armour_count, 4, 0);
        v.pierce_armor = Core::Rules::ClassValue(u->armours, u->armour_count, 3, 0);
        v.range = static_cast<int32_t>(u->max_range.Whole());
        text = data.art->ExpandHelp(card->help, v);
    } else if (command.kind == CommandKind::Research) {
        const ECS::Players::Player* p = ECS::Players::Find(world.registry, Core::g_local);
        if (!p || command.tech < 0 || static_cast<size_t>(command.tech) >= data.rules->tech_texts.size()) return {};
        const std::string& raw = ECS::Techs::Spies(data, command.tech)
                                     ? Core::Strings::Get(41113)
                                     : data.rules->tech_texts[static_cast<size_t>(command.tech)].help;
        Core::ArtTables::HelpValues v;
        // A technology beyond the player's state list keeps the default costs instead of reading
        // past the end.
        if (static_cast<size_t>(command.tech) < p->techs.size()) {
            const ECS::Players::TechState& t = p->techs[static_cast<size_t>(command.tech)];
            StockpileCosts(t.costs.data(), t.costCount, v.costs);
        }
        text = data.art->ExpandHelp(raw, v);
    } else if (command.kind == CommandKind::Sell || command.kind == CommandKind::Buy) {
        if (command.help < 0) return {};
        text = WithPrice(Core::Strings::Get(command.help), command.price);
    } else {
        if (command.help < 0) return {};
        text = Core::Strings::Get(command.help);
    }
    if (text.empty()) return text;
    // What the button still needs closes the help, so a dimmed button always says why.
    const std::string wants = WantsText(world, command);
    const std::string tail = wants.empty() ? std::string() : "\n" + wants;
    if (command.hotkey_group < 0) return text + tail;
    const Core::Hotkeys::Entry* entry = FirstEntry(command.hotkey_group, command.hotkey_item);
    const std::string& templ = Core::Strings::Get(kHotkeyTemplate);
    if (!entry || entry->letter.empty() || templ.find("%s") == std::string::npos) return text + tail;
    return text + " " + Format(templ, {entry->letter}) + tail;
}

// Works out the box for a number of lines in frame pixels. Its bottom edge is fixed by the layout,
// so more lines make it grow upwards; x and width do not depend on the count.
SDL_Rect HelpBox(int32_t lines, int32_t frame_width, int32_t frame_height) {
    const int32_t p = std::clamp(Core::Profile::Current().panel_size, 100, 200);
    const int32_t base = frame_height <= 600 ? 800 : frame_height <= 768 ? 1024 : 1280;
    // The layout width is the frame width divided by the panel size, rounded up but not below the
    // base for this height. A 1920 by 1080 frame at 150 percent gives L = 1280 and s = 1.5, so
    // lines are 27 pixels high and margins 3.
    const int32_t L = std::max<int32_t>(base, static_cast<int32_t>((int64_t(frame_width) * 100 + p - 1) / p));
    double s = 1;
    HudLayout layout;
    if (frame_width > L) {
        s = static_cast<double>(frame_width) / L;
        layout = LayoutFor(L, frame_height);
    } else {
        layout = LayoutFor(frame_width, frame_height);
    }
    const int32_t line = Round(18 * s), margin = Round(2 * s);
    const int32_t height = lines * line + 2 * margin;
    // Scales the distance to the frame's bottom edge rather than the y position, which keeps an
    // enlarged box attached to the bottom of the screen.
    const int32_t bottom = Round(frame_height - (frame_height - (layout[Core::Hud::kHelpBoxY] +
                                                                 layout[Core::Hud::kHelpBoxHeight])) * s);
    return SDL_Rect{Round(layout[Core::Hud::kHelpBoxX] * s), bottom - height, Round(layout[Core::Hud::kHelpBoxWidth] * s),
                    height};
}

void DrawHelpText(ECS::Simulation& world, SDL_Renderer* sdl, int32_t frame_width, int32_t frame_height) {
    HudStateRecord& state = HudState();
    const SDL_Point mouse = Mouse();
    const HudSpace panel = PanelSpace(frame_width, frame_height);
    const HudSpace top = TopSpace(frame_width, frame_height);
    // Command and minimap buttons are tested in panel space and the top bar in its own, so the
    // mouse position is converted once for each.
    const SDL_Point pp = panel.ToSpace(mouse.x, mouse.y);
    const SDL_Point tp = top.ToSpace(mouse.x, mouse.y);

    std::string text;
    bool found = false;
    Commands commands;
    const int32_t n = BuildCommands(world, panel.width, commands.data());
    for (int32_t i = 0; i < n && !found; ++i) {
        const Command& c = commands[static_cast<size_t>(i)];
        if (pp.x >= c.x && pp.x < c.x + c.w && pp.y >= c.y && pp.y < c.y + c.h) {
            text = CommandHelp(world, c);
            // Set even when the command has no help, so a button under the mouse still keeps the
            // later sources from showing their text.
            found = true;
        }
    }
    if (!found) {
        const int32_t bar = BarButtonAt(top.width, tp.x, tp.y);
        if (bar >= 0 && bar < static_cast<int32_t>(kBarHelp.size())) {
            text = Core::Strings::Get(kBarHelp[static_cast<size_t>(bar)]);
            found = true;
        }
    }
    if (!found) {
        const int32_t button = MinimapButtonAt(panel.width, pp.x, pp.y);
        static constexpr std::array<int32_t, 8> kMinimapHelp = {4940, 41108, 4916, 41109, 4928, 41050, 41053, 41051};
        if (button >= 0 && button < 8) {
            int32_t id = kMinimapHelp[static_cast<size_t>(button)];
            // These three buttons have one text per state at consecutive ids: with state.advanced
            // at 1, button 4 uses 4929 instead of 4928.
            if (button == 2) id += state.show_scores;
            if (button == 3) id += state.captions;
            if (button == 4) id += state.advanced;
            text = Core::Strings::Get(id);
            found = true;
        }
    }
    if (!found && state.hint >= 0) text = Core::Strings::Get(state.hint);
    // Cleared on every call, used or not, and before the early return, so a hint lasts one frame
    // and must be set again to stay visible.
    state.hint = -1;
    if (text.empty() || !state.captions) return;

    const double s = panel.scale;
    const int32_t font = Text::Scaled(5, Round(100 * s));
    // The 18 and 2 are the same line height and margin from which HelpBox computes the height;
    // change them in both places.
    const int32_t m = Round(6 * s), top_margin = Round(2 * s), line_height = Round(18 * s);
    std::vector<RichLine> lines;
    // The box's width is needed to wrap the text and the line count to get its height, so HelpBox
    // is asked first with 0 lines and again afterwards.
    LayoutRich(text, font, HelpBox(0, frame_width, frame_height).w - 2 * m, lines);
    const SDL_Rect box = HelpBox(static_cast<int32_t>(lines.size()), frame_width, frame_height);
    Darken(sdl, box);
    int32_t y = box.y + top_margin;
    for (const RichLine& line : lines) {
        int32_t x = box.x + m;
        for (const RichRun& run : line) {
            Text::DrawShadowed(sdl, run.font, x, y, run.text);
            x += Text::Width(run.font, run.text);
        }
        y += line_height;
    }
}

} // namespace UIRenderer
} // namespace Rendering
