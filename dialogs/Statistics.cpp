/*
 * Shows the achievements screen: pages of figures per player, a timeline as the sixth page, and
 * the buttons that leave or restart. HandleEvent changes the page and arms buttons in the caller's
 * State, and its Answer tells the caller what to do next. Draw keeps no figures between frames: it
 * calls Fill to read the world, MarkBest to find the leading values, then paints pictures first
 * and texts over them. Layout rectangles are relative to the theme's origin, so pointer positions
 * are shifted before any hit test and the offset is added back when drawing. The theme is cached
 * until ResetState drops it.
 */
#include "dialogs/Statistics.h"

#include "core/Rules.h"
#include "core/Strings.h"
#include "dialogs/Timeline.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "screens/kit/Widgets.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/WorldSetup.h"
#include "sim/match/Score.h"
#include "sim/match/Victory.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cstdio>

namespace Achievements {

namespace {

constexpr int32_t kClickSound = 50301;
constexpr int32_t kHelpFont = 27;

// The fields beside the theme are the conditions it was made under. ThemeFor builds it anew as
// soon as one of them differs.
struct ThemeCache {
    bool made = false;
    int32_t width = 0;
    int32_t height = 0;
    bool archive = false;
    Screens::Theme theme;
};
ThemeCache& Themes() {
    static ThemeCache cache;
    return cache;
}

bool In(const SDL_Rect& r, int32_t x, int32_t y) { return Screens::Hit(r, x, y); }

std::string Decimal(uint32_t v) { return std::to_string(v); }

const Core::GameSetup* SetupOf(const ECS::Simulation& world) { return ECS::Standing::SetupOf(world.registry); }

// Gives 0 when there is no setup or the player is outside it, and TeamLeader reads 0 as belonging
// to no team. The player number is used directly as the index, without subtracting 1.
int32_t TeamOf(const Core::GameSetup* setup, uint8_t player) {
    if (!setup || player >= setup->players.size()) return 0;
    return setup->players[player].team;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------------------------------

void Open(State& state, int32_t page) {
    // Pages count from 1, so a request for page 0 opens page 1 and a request for 9 opens page 6.
    state.page = std::clamp(page, 1, 6);
    // A press from an earlier showing must not be completed by a release in this one.
    state.exit_armed = false;
    state.again_armed = false;
}

Answer HandleEvent(State& state, const SDL_Event& event, int32_t width, int32_t height) {
    const Screens::Theme& theme = ThemeFor(width, height);
    // Escape closes the screen only while the match is still running. Once it is over the key is
    // swallowed, and the player has to use a button.
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return state.over ? Answer::kTaken : Answer::kClose;
    if (event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return Answer::kTaken;
    if (event.button.button != SDL_BUTTON_LEFT) return Answer::kTaken;
    // The layout functions know nothing of the frame size, so the pointer is brought into their
    // coordinates first.
    const int32_t x = event.button.x - theme.offset_x, y = event.button.y - theme.offset_y;
    const bool on_exit = In(kExitButton, x, y);
    const bool again_offered = state.over && state.restart;
    const bool on_again = In(kAgainButton, x, y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        for (int32_t i = 0; i < 6; ++i) {
            if (!In(TabRect(i), x, y)) continue;
            // Pressing the tab of the open page is accepted silently. Tabs act on the press, while
            // the buttons wait for the release.
            if (state.page != i + 1) HAL::Audio::Play(kClickSound);
            state.page = i + 1;
            return Answer::kTaken;
        }
        // Each press sets both flags afresh, so one that lands on neither button also clears what
        // an earlier press had armed.
        state.exit_armed = on_exit;
        state.again_armed = again_offered && on_again;
        return Answer::kTaken;
    }
    // Both flags can be set by one press only where the two rectangles overlap. The place of the
    // release then decides: on the again button alone it restarts, anywhere on the exit button it
    // exits, and elsewhere nothing happens.
    if (state.exit_armed) {
        const bool again_armed = state.again_armed;
        // Disarmed before any of the returns below, so each press can trigger at most one action.
        state.exit_armed = state.again_armed = false;
        if (again_armed && on_again && !on_exit) {
            HAL::Audio::Play(kClickSound);
            return Answer::kAgain;
        }
        if (!on_exit) return Answer::kTaken;
        HAL::Audio::Play(kClickSound);
        return state.over ? Answer::kLeave : Answer::kClose;
    }
    // Reached when the press hit the again button alone. Sliding off before the release cancels
    // it.
    if (state.again_armed) {
        state.again_armed = false;
        if (!on_again) return Answer::kTaken;
        HAL::Audio::Play(kClickSound);
        return Answer::kAgain;
    }
    return Answer::kTaken;
}

// ---------------------------------------------------------------------------------------------------
// 2. Layout
// ---------------------------------------------------------------------------------------------------

SDL_Rect TabRect(int32_t i) { return {80 + 108 * i, 535, 100, 60}; }
// A heading's last line ends on the table's top, so that one of two lines stays above it too.
SDL_Rect HeadingRect(int32_t c) { return {140 + 95 * c, kTableTop - 36, 100, 35}; }
// The areas are 95 wide at steps of 94, so neighbours share one pixel column and the pointer finds
// no gap between them. HelpFor takes the first match, which gives the shared pixels to the left
// column.
SDL_Rect ColumnArea(int32_t k) { return {140 + 94 * k, 58, 95, 420}; }
int32_t RowY(int32_t r) { return 90 + 52 * r; }
SDL_Rect NameRect(int32_t r) { return {25, RowY(r) - 12, 110, 45}; }
SDL_Rect TeamRect(int32_t r) { return {733, RowY(r) - 1, 30, 20}; }
// Cells are wider than their step of 94 and so overlap by 11 pixels, which gives long figures more
// room. Their text is centred.
SDL_Rect CellRect(int32_t r, int32_t c) { return {140 + 94 * c, RowY(r), 105, 25}; }

// ---------------------------------------------------------------------------------------------------
// 3. Figures
// ---------------------------------------------------------------------------------------------------

std::string GameClock(int64_t ms) {
    // A negative time counts as zero. For 3725000 ms this gives 3725 seconds, split below into 62
    // minutes and 5 seconds, then into 1 hour and 2 minutes: "01:02:05".
    int64_t seconds = std::max<int64_t>(ms, 0) / 1000, minutes = 0, hours = 0;
    if (ms >= 60000) minutes = seconds / 60, seconds %= 60;
    if (ms >= 3600000) hours = minutes / 60, minutes %= 60;
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", long(hours), long(minutes), long(seconds));
    return text;
}

// Leaves out the hours until they are needed: 65000 ms gives "01:05", 3725000 gives "1:02:05" and
// 36000000 gives "10:00:00". A time of zero or less gives a single space, so an age without a time
// shows as blank.
std::string AgeClock(int64_t ms) {
    if (ms <= 0) return " ";
    const int64_t s = ms / 1000;
    char text[48];
    if (ms < 60000) std::snprintf(text, sizeof text, "%02ld:%02ld", 0L, long(s));
    else if (ms <= 3599999) std::snprintf(text, sizeof text, "%02ld:%02ld", long(s / 60), long(s % 60));
    else if (ms <= 35999999) std::snprintf(text, sizeof text, "%1ld:%02ld:%02ld", long(s / 3600), long(s / 60 % 60), long(s % 60));
    else std::snprintf(text, sizeof text, "%2ld:%02ld:%02ld", long(s / 3600), long(s / 60 % 60), long(s % 60));
    return text;
}

// The percentage is taken of the technologies open to this player, not of the whole table. It is
// rounded down: 15 researched out of 40 gives 37. A missing player, missing rules or an empty
// count all give 0.
int32_t ResearchedShare(const ECS::Simulation& world, uint8_t player, int32_t researched) {
    const ECS::Players::Player* record = ECS::Players::Find(world.registry, player);
    if (!record) return 0;
    const std::shared_ptr<const Core::Rules::Tables>& rules = ECS::Data::Of(world.registry).rules;
    if (!rules) return 0;
    const std::vector<Core::Rules::TechRules>& techs = rules->techs;
    // The rules and the player's record are separate arrays indexed alike, so only the slots that
    // both have are read.
    const size_t slots = std::min(techs.size(), record->techs.size());
    int32_t count = 0;
    for (size_t t = 0; t < slots; ++t) {
        const Core::Rules::TechRules& tech = techs[t];
        // A technology counts only if it is present, has a location and a button, and its state
        // for this player is not 3.
        if (tech.present && tech.location >= 0 && tech.button > 0 && record->techs[t].state != 3) ++count;
    }
    // The product is formed in 64 bits so that multiplying by 100 cannot overflow.
    return count == 0 ? 0 : int32_t(int64_t{researched} * 100 / count);
}

void Fill(const ECS::Simulation& world, int32_t page, Page& out) {
    // Draw passes the same Page every frame, so texts, values and marks of the previous page have
    // to go first.
    out = Page{};
    if (page < 1 || page > 5) {
        // Pages without figures still get their player numbers, but present stays false, so no row
        // is drawn.
        for (int32_t r = 0; r < kRows; ++r) out.rows[size_t(r)].player = uint8_t(r + 1);
        return;
    }
    for (int32_t r = 0; r < kRows; ++r) {
        Row& row = out.rows[size_t(r)];
        row.player = uint8_t(r + 1);
        const ECS::Score::Record* s = ECS::Score::Of(world.registry, row.player);
        // A row needs both a score record and a player. The rows without them keep their number
        // and are passed over by MarkBest and Draw.
        row.present = s && ECS::Players::Find(world.registry, row.player);
        if (!row.present) continue;
        // Fills the text and the value together and enters the column in the comparison. Columns
        // given only a text are shown but never get a best mark.
        const auto set = [&](int32_t c, int32_t field) {
            row.texts[size_t(c)] = Decimal(uint32_t(field));
            row.values[size_t(c)] = uint32_t(field);
            out.compared[size_t(c)] = true;
        };
        switch (page) {
        case 1:
            // Only the total competes on this page; the four partial scores are written as plain
            // text.
            row.texts[0] = Decimal(uint32_t(s->military));
            row.texts[1] = Decimal(uint32_t(s->economy));
            row.texts[2] = Decimal(uint32_t(s->technology));
            row.texts[3] = Decimal(uint32_t(s->society));
            set(4, s->total);
            break;
        case 2:
            set(0, s->unitsKilled), set(1, s->unitsLost), set(2, s->buildingsRazed), set(3, s->buildingsLost);
            set(4, s->conversions), set(5, s->largestArmy);
            break;
        case 3:
            for (int32_t k = 0; k < 4; ++k) set(k, s->gathered[size_t(k)]);
            set(4, s->tradeIncome);
            set(5, s->tributeTally);
            // One cell shows two figures, such as "300/120". The second half must be added after
            // set, which replaces the whole text.
            row.texts[5] += "/" + Decimal(uint32_t(s->tributeReceived));
            set(6, s->tributeReceived);
            // The received tribute competes as a column of its own but is already printed in
            // column 5, so its text is emptied and only the value remains. BestMarkX places its
            // mark beside the shared cell.
            row.texts[6].clear();
            break;
        case 4:
            // The earliest time wins here. An age without a time has the value 0, which MarkBest
            // skips, so it cannot pass for the fastest.
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t t = s->ageTimes[size_t(k)];
                row.texts[size_t(k)] = AgeClock(t);
                row.values[size_t(k)] = uint32_t(std::max(t, 0));
                out.compared[size_t(k)] = out.lower_wins[size_t(k)] = true;
            }
            set(3, s->explored);
            row.texts[3] += "%";
            set(4, s->technologies);
            // The share is for display only; the number of technologies beside it is what gets
            // compared.
            row.texts[5] = std::to_string(ResearchedShare(world, row.player, s->technologies)) + "%";
            break;
        case 5:
            set(0, s->wonders), set(1, s->castles), set(2, s->relics), set(3, s->relicGold), set(4, s->largestCivilians);
            if (s->survived != 0) row.texts[5] = Core::Strings::Get(4003);
            break;
        default: break;
        }
    }
}

// Marks every row that holds the best value, so a tie marks several: of 5, 7 and 7 both sevens are
// marked. Zero never competes, so with lower_wins the values 0, 900000 and 720000 give 720000.
// Fill must have run first.
void MarkBest(Page& page) {
    for (size_t c = 0; c < size_t(kColumns); ++c) {
        if (!page.compared[c]) continue;
        bool any = false;
        uint32_t best = 0;
        for (const Row& row : page.rows) {
            if (!row.present || row.values[c] == 0) continue;
            const uint32_t v = row.values[c];
            // The first candidate is taken unconditionally. Where the lower value wins, nothing
            // could ever fall below the starting 0.
            if (!any || (page.lower_wins[c] ? v < best : v > best)) best = v;
            any = true;
        }
        // A column holding nothing but zeros gets no mark at all.
        if (!any) continue;
        for (Row& row : page.rows) row.best[c] = row.present && row.values[c] == best;
    }
}

// Adds the whole parts of resources 170 and 172, each without its fraction. An unknown player
// gives 0, which TeamLeader treats as unable to lead.
int64_t Strength(const ECS::Simulation& world, uint8_t player) {
    const ECS::Players::Player* record = ECS::Players::Find(world.registry, player);
    if (!record) return 0;
    return ECS::Players::Resource(*record, 170).Whole() + ECS::Players::Resource(*record, 172).Whole();
}

// At most one player of a team leads: the strongest, and among equals the one with the lowest
// number. If players 2 and 5 of one team both have 40, player 2 leads. Players without a team or
// without any strength never do, while a player alone in a team needs only a strength above zero.
bool TeamLeader(const ECS::Simulation& world, uint8_t player) {
    const Core::GameSetup* setup = SetupOf(world);
    if (!setup || player < 1 || player > 8) return false;
    const int32_t team = TeamOf(setup, player);
    if (team == 0) return false;
    const int64_t own = Strength(world, player);
    if (own <= 0) return false;
    for (uint8_t other = 1; other <= 8; ++other) {
        if (other == player || TeamOf(setup, other) != team || !ECS::Players::Find(world.registry, other)) continue;
        const int64_t theirs = Strength(world, other);
        if (theirs > own || (theirs == own && other < player)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// 4. Text
// ---------------------------------------------------------------------------------------------------

void Lines(int32_t font, std::string_view text, int32_t width, Wrap wrap, std::vector<std::string_view>& lines) {
    // The lines are views into text, not copies, so the caller must keep text alive for as long as
    // it uses them. Empty text still gives one empty line, and so does the part after a final line
    // break.
    lines.clear();
    std::vector<size_t> ends;  // character ends within the rest, scratch
    size_t start = 0;
    while (true) {
        const size_t feed = text.find('\n', start);
        std::string_view piece = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        if (wrap == Wrap::kYes) {
            while (piece.size() > 1 && Rendering::Text::Width(font, piece) > width) {
                // Where each character of the rest ends, then the longest prefix that fits, shorter
                // than the whole rest, found by halving (widths grow with the prefix).
                ends.clear();
                for (size_t pos = 0; pos < piece.size();) {
                    Rendering::Text::DecodeNext(piece, pos);
                    ends.push_back(pos);
                }
                size_t lo = 0, hi = ends.size();  // prefixes of ends[0 .. lo[ fit
                while (lo < hi) {
                    const size_t mid = (lo + hi) / 2;
                    // The whole rest is refused without measuring, as the outer loop already found
                    // it too wide. This guarantees that something is left for the next line.
                    if (ends[mid] < piece.size() && Rendering::Text::Width(font, piece.substr(0, ends[mid])) <= width) lo = mid + 1;
                    else hi = mid;
                }
                // lo is now the number of prefixes that fit, so the longest of them ends at
                // ends[lo - 1].
                const size_t fits = lo == 0 ? 0 : ends[lo - 1];
                const size_t space = fits == 0 ? std::string_view::npos : piece.substr(0, fits).rfind(' ');
                size_t cut = 0;
                // Breaks after the last space that fits, leaving that space on the upper line. If
                // "Units lo" is all that fits of "Units lost", the cut is at 6 and the lines are
                // "Units " and "lost". A word with no space before the limit is split between
                // characters instead.
                if (space != std::string_view::npos) cut = space + 1;
                else cut = fits > 0 ? fits : ends[0];  // at least one whole character
                lines.push_back(piece.substr(0, cut));
                piece.remove_prefix(cut);
            }
        }
        lines.push_back(piece);
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
}

void Panel(SDL_Renderer* renderer, const Screens::Theme& theme, const SDL_Rect& rect, int32_t game_font,
           std::string_view text, V v, H h, const Ink& ink, Wrap wrap) {
    if (text.empty()) return;
    const int32_t font = Rendering::Text::GameFont(game_font);
    // Keeps its storage between calls to save allocations. The views in it are of use only during
    // this call.
    thread_local std::vector<std::string_view> lines;
    Lines(font, text, rect.w - 10, wrap, lines);
    // Two pixels of spacing are added to the font's height for each line.
    const int32_t step = Rendering::Text::Height(font) + 2;
    int32_t y = theme.offset_y + rect.y;
    // Centres the block of lines: in a height of 45 with two lines at a step of 14, the first
    // starts 22 - 14 = 8 pixels down.
    if (v == V::kMiddle) y += rect.h / 2 - step * int32_t(lines.size()) / 2;
    // The 2 takes back the spacing below the last line, so that its text ends on the lower edge of
    // the rectangle.
    if (v == V::kBottom) y += rect.h - step * int32_t(lines.size()) + 2;
    for (std::string_view line : lines) {
        // Text aligned to the left needs no width, so it is not measured.
        const int32_t w = h == H::kLeft ? 0 : Rendering::Text::Width(font, line);
        int32_t x = theme.offset_x + rect.x;
        if (h == H::kRight) x += rect.w - w - 7;
        else if (h == H::kCentre) x += rect.w / 2 - w / 2;
        if (ink.shadowed) Rendering::Text::DrawShadowed(renderer, font, x, y, line, ink.colour, ink.shadow);
        else Rendering::Text::Draw(renderer, font, x, y, line, ink.colour);
        y += step;
    }
}

// Sets the help text word by word, since bold and plain parts can share a line and have different
// widths. Each word after the first carries the spaces before it, so they are measured and drawn
// in its own font.
void HelpStrip(SDL_Renderer* renderer, const Screens::Theme& theme, std::string_view text, const Ink& ink) {
    if (text.empty()) return;
    const int32_t step = Rendering::Text::Height(kHelpFont) + 2;
    const int32_t bold_font = Rendering::Text::Bold(kHelpFont);
    int32_t x = 0, line = 0;
    bool bold = false;
    std::string word;
    const auto flush = [&] {
        if (word.empty()) return;
        const int32_t font = bold ? bold_font : kHelpFont;
        std::string_view shown = word;
        // A word moves to the next line when it would reach the limit, and its leading spaces are
        // dropped there. At x = 0 it is drawn however long it is, as a new line would give it no
        // more room.
        if (x > 0 && x + Rendering::Text::Width(font, shown) >= kHelpStrip.w - 9) {
            ++line, x = 0;
            while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
        }
        Rendering::Text::DrawShadowed(renderer, font, theme.offset_x + kHelpStrip.x + x,
                                      theme.offset_y + kHelpStrip.y + line * step, shown, ink.colour, ink.shadow);
        x += Rendering::Text::Width(font, shown);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && text.size() - i >= 3 && text.substr(i, 3) == "<b>") {
            // The pending word must be drawn before the switch, because flush picks the font from
            // bold at that moment. The same "<b>" both starts and ends bold text.
            flush();
            bold = !bold;
            // Skips two characters; the loop's own step takes the third.
            i += 2;
            continue;
        }
        if (c == '\n') {
            flush();
            ++line, x = 0;
            while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            continue;
        }
        // A space ends the word before it and then starts the next one. Further spaces join it, so
        // wider gaps are kept within a line.
        if (c == ' ' && !word.empty() && word.back() != ' ') flush();
        word += c;
    }
    // The last word has no space after it to push it out.
    flush();
}

// Expects a position relative to the theme's origin and returns a string number, or 0 for no help.
// Tabs and buttons are asked before the page's own areas.
int32_t HelpFor(const State& state, int32_t x, int32_t y) {
    const int32_t page = std::clamp(state.page, 1, 6);
    for (int32_t i = 0; i < 6; ++i)
        if (In(TabRect(i), x, y)) return 42220 + i;
    if (In(kExitButton, x, y)) return !state.over ? 42227 : state.campaign ? 42228 : 42229;
    // Tests the same condition as HandleEvent and Draw, so a button that is not offered has no
    // help either.
    if (state.over && state.restart && In(kAgainButton, x, y)) return 42226;
    if (page == 6) return In(kTimelineArea, x, y) ? 42391 : 0;
    for (int32_t k = 0; k < kColumns; ++k) {
        if (!In(ColumnArea(k), x, y)) continue;
        const PageInfo& info = kPages[size_t(page)];
        if (k < info.columns) return info.first_help + k;
        // Column 6 of page 3 has a value but no text of its own, so its area is answered
        // separately when the page's column count leaves it out.
        return page == 3 && k == 6 ? 42326 : 0;
    }
    return In(kNamesArea, x, y) ? 42390 : 0;
}

// ---------------------------------------------------------------------------------------------------
// 5. Drawing
// ---------------------------------------------------------------------------------------------------

const Screens::Theme& ThemeFor(int32_t width, int32_t height) {
    ThemeCache& cache = Themes();
    // Part of the cache key because a theme made while the interface archive was closed must be
    // made again once it is open, and the other way round.
    const bool archive = HAL::GraphicCache::Get().interface_open;
    if (!cache.made || cache.width != width || cache.height != height || cache.archive != archive) {
        cache.theme = Screens::MakeTheme(kStyle, width, height, true);
        cache.made = true, cache.width = width, cache.height = height, cache.archive = archive;
    }
    return cache.theme;
}

SDL_Color Snap(const Screens::Theme& theme, SDL_Color colour) {
    return Screens::Snap(Screens::StylePalette(theme.palette_file), colour);
}

void Shape(SDL_Renderer* renderer, const Screens::Theme& theme, uint32_t picture, int32_t frame, int32_t x, int32_t y) {
    // A picture that cannot be had is left out silently, here and in the checks below, so the rest
    // of the screen still appears.
    if (!renderer || frame < 0) return;
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(picture, uint32_t(theme.palette_file));
    if (!atlas || !atlas->texture || size_t(frame) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[size_t(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect src{f.x, f.y, f.width, f.height};
    // The frame is shifted so that its hotspot lands on the given point: with an offset of 100, x
    // = 80 and a hotspot of 5, the left edge is at 175.
    const SDL_Rect dst{theme.offset_x + x - f.hotspot_x, theme.offset_y + y - f.hotspot_y, f.width, f.height};
    SDL_RenderCopy(renderer, atlas->texture, &src, &dst);
}

int32_t ColourSlot(uint8_t player) {
    if (player == 0) return 6;
    if (player > 15) return 0;
    const int32_t slot = HAL::GraphicCache::Get().colour_slots[player];
    // A negative entry means that no slot is set, and the player's number decides: player 3 gets
    // slot 2.
    return slot < 0 ? player - 1 : slot;
}

// Only slots 0 to 7 have a figure colour; any other slot is written in white.
SDL_Color FigureColour(uint8_t player) {
    const int32_t slot = ColourSlot(player);
    return slot >= 0 && slot < 8 ? kFigureColour[size_t(slot)] : kWhite;
}

// Estimates the mark's place from the number of characters, not from the measured text. With an
// x_width of 8 a cell holds 85 / 8 = 10; a text of 4 leaves 6, half of which is 24 pixels, so in
// column 0 the mark stands at 140 - 15 + 24 = 149. Longer figures push it to the left.
int32_t BestMarkX(int32_t page, int32_t column, const Row& row, int32_t x_width) {
    const int32_t w = std::max(x_width, 1);
    // The received tribute is printed as the second half of column 5, so its mark is placed from
    // that text's length: "300/120" has 7 characters, which gives 8 * 3 + 677 = 701.
    if (page == 3 && column == 6) {
        const int32_t m = int32_t(row.texts[5].size());
        return m <= 1 ? 625 : w * (m / 2) + 677;
    }
    const int32_t d = 85 / w - int32_t(row.texts[size_t(column)].size());
    return 140 + 94 * column - 15 + (d > 1 ? w * (d / 2) : 0);
}

void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t width, int32_t height, const State& state,
          int32_t pointer_x, int32_t pointer_y, bool held) {
    if (!renderer) return;
    const Screens::Theme& theme = ThemeFor(width, height);
    // 1. The frame cleared in the background colour, the background over it.
    const HAL::Palette& palette = Screens::StylePalette(theme.palette_file);
    SDL_Color clear{0, 0, 0, 255};
    // Black remains if the theme's colour number lies outside the palette.
    if (theme.background_color < palette.size()) {
        const HAL::PaletteColor& c = palette[theme.background_color];
        clear = SDL_Color{c.r, c.g, c.b, 255};
    }
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderFillRect(renderer, nullptr);
    Screens::DrawBackground(renderer, theme);

    // 2-3.
    const int32_t page = std::clamp(state.page, 1, 6);
    const Ink normal{Snap(theme, kWhite), Snap(theme, kBlack), true};
    const Ink hover{Snap(theme, kHover), Snap(theme, kBlack), true};
    const int32_t px = pointer_x - theme.offset_x, py = pointer_y - theme.offset_y;
    // Counts from 1 like the pages, leaving 0 for no tab.
    int32_t hovered = 0;
    for (int32_t i = 0; i < 6 && hovered == 0; ++i)
        if (In(TabRect(i), px, py)) hovered = i + 1;
    const Core::GameSetup* setup = SetupOf(world);
    const ECS::Victory::State* victory = ECS::Victory::Read(world.registry);

    // 4. Tabs.
    for (int32_t i = 0; i < 6; ++i)
        Shape(renderer, theme, kTabArt, page == i + 1 ? 2 * i : 2 * i + 1, kTabArtAt[size_t(i)].x, kTabArtAt[size_t(i)].y);

    // 5-6. The figures and their marks, or the timeline.
    thread_local Page rows;
    Fill(world, page, rows);
    MarkBest(rows);
    const int32_t x_width = std::max(Rendering::Text::Width(kHelpFont, "x"), 1);
    if (state.page > 5) {
        DrawTimeline(renderer, theme, world, SDL_Point{theme.offset_x, theme.offset_y});
    } else {
        for (int32_t r = 0; r < kRows; ++r) {
            const Row& row = rows.rows[size_t(r)];
            if (!row.present) continue;
            const int32_t y = RowY(r);
            Shape(renderer, theme, kBadges, ColourSlot(row.player), 0, y - 16);
            const int32_t team = TeamOf(setup, row.player);
            // Teams 1 to 4 use frames 0 to 3, and everything else shares frame 4.
            Shape(renderer, theme, kTeamMarks, team >= 1 && team <= 4 ? team - 1 : 4, 730, y - 8);
            // The bit's position is the player number itself, so player 1 is bit 1 and not bit 0.
            const bool winner = state.over && victory && (victory->winners >> row.player & 1u);
            if (winner) Shape(renderer, theme, kMarks, kWinnerFrame, 8, y - 12);
            // Both marks belong in the same place, so a leader who has also won gets the second
            // one 17 pixels lower.
            if (TeamLeader(world, row.player)) Shape(renderer, theme, kMarks, kLeaderFrame, 8, winner ? y + 5 : y - 12);
            // Runs over all columns rather than those the page lists, because the received tribute
            // has a mark without a cell of its own.
            for (int32_t c = 0; c < kColumns; ++c)
                if (row.best[size_t(c)]) Shape(renderer, theme, kMarks, kBestFrame, BestMarkX(page, c, row, x_width), y);
        }
    }

    // 7. The texts.
    const ECS::Score::Table* score = world.registry.Ctx().Find<ECS::Score::Table>();
    Panel(renderer, theme, kTitle, 1, Core::Strings::Get(9936), V::kMiddle, H::kCentre, normal, Wrap::kYes);
    const PageInfo& info = kPages[size_t(page)];
    if (state.page <= 5) Panel(renderer, theme, kPageTitle, 4, Core::Strings::Get(info.title), V::kMiddle, H::kCentre, normal, Wrap::kYes);
    Panel(renderer, theme, kTime, 11, GameClock(score ? score->gameMs : 0), V::kTop, H::kRight, normal, Wrap::kNo);
    if (state.page <= 5) {
        Panel(renderer, theme, kNamesHeading, 29, Core::Strings::Get(9937), V::kTop, H::kLeft, normal, Wrap::kNo);
        Panel(renderer, theme, kTeamsHeading, 29, Core::Strings::Get(9945), V::kTop, H::kLeft, normal, Wrap::kNo);
        for (int32_t c = 0; c < info.columns; ++c)
            Panel(renderer, theme, HeadingRect(c), 29, Core::Strings::Get(info.first_heading + c), V::kBottom, H::kLeft, normal, Wrap::kYes);
        for (int32_t r = 0; r < kRows; ++r) {
            const Row& row = rows.rows[size_t(r)];
            if (!row.present) continue;
            Panel(renderer, theme, NameRect(r), 29, Rendering::UIRenderer::PlayerName(world, row.player), V::kMiddle, H::kLeft,
                  normal, Wrap::kYes);
            const int32_t team = TeamOf(setup, row.player);
            if (team >= 1 && team <= 4)
                Panel(renderer, theme, TeamRect(r), 29, std::to_string(team), V::kMiddle, H::kCentre, normal, Wrap::kNo);
            // Figures are drawn in the player's colour without a shadow, unlike the other texts.
            const Ink figure{Snap(theme, FigureColour(row.player)), SDL_Color{0, 0, 0, 255}, false};
            for (int32_t c = 0; c < info.columns; ++c)
                Panel(renderer, theme, CellRect(r, c), 29, row.texts[size_t(c)], V::kTop, H::kCentre, figure, Wrap::kYes);
        }
    }

    // 8. Tab labels.
    for (int32_t i = 0; i < 6; ++i)
        Panel(renderer, theme, TabRect(i), 11, Core::Strings::Get(9871 + i), V::kMiddle, H::kCentre, hovered == i + 1 ? hover : normal,
              Wrap::kYes);

    // 9. Help.
    if (const int32_t help = HelpFor(state, px, py); help != 0) HelpStrip(renderer, theme, Core::Strings::Get(help), normal);

    // 10-11. Buttons.
    const bool on_exit = In(kExitButton, px, py);
    // The pressed picture needs all three: the press began on this button, the pointer is still on
    // it, and the mouse button is down. Sliding off shows it released, just as letting go there
    // would do nothing.
    Shape(renderer, theme, kButtonArt, state.exit_armed && on_exit && held ? 1 : 0, kExitButton.x, kExitButton.y);
    const int32_t exit_label = !state.over ? 9881 : state.campaign ? 9883 : 9882;
    Panel(renderer, theme, kExitButton, 30, Core::Strings::Get(exit_label), V::kMiddle, H::kCentre, on_exit ? hover : normal, Wrap::kNo);
    // The button is drawn under the same condition that lets HandleEvent arm it.
    if (state.over && state.restart) {
        const bool on_again = In(kAgainButton, px, py);
        Shape(renderer, theme, kButtonArt, state.again_armed && on_again && held ? 1 : 0, kAgainButton.x, kAgainButton.y);
        Panel(renderer, theme, kAgainButton, 30, Core::Strings::Get(9946), V::kMiddle, H::kCentre, on_again ? hover : normal, Wrap::kNo);
    }
}

// The emptied cache makes the next ThemeFor build its theme again. References it returned earlier
// still point at this storage and see the emptied theme until then.
void ResetState() {
    Themes() = ThemeCache{};
    ResetTimeline();
}

} // namespace Achievements
