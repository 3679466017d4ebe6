/*
 * Draws the fixed interface over the game picture: bar art and figures, the bottom panel with
 * minimap buttons, clock, countdowns, scores and cursor. DrawInterface runs a frame's pass in
 * painting order; the two bars go through DrawPart, which is handed a callback and an untyped
 * context pointer that the callback casts back. Positions come from LayoutFor and frames from
 * GraphicCache atlases. ArtPieces plans how the panel art is cut and widened to the frame, and
 * DrawArtPart copies that plan. Countdowns and ScoreLines gather and order data without drawing,
 * so the draw functions only place text.
 */
#include "ui/InterfaceFrame.h"

#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/GraphicCache.h"
#include "platform/Window.h"
#include "render/Renderer.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "ui/CommandPanel.h"
#include "ui/Format.h"
#include "ui/HelpTexts.h"
#include "ui/InputManager.h"
#include "ui/MessageLines.h"
#include "ui/Minimap.h"
#include "ui/ProductionQueue.h"
#include "ui/TextRenderer.h"
#include "ui/UnitPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace Rendering {

namespace {

using namespace Core::Hud;

// Indexed by top bar slot, giving the ResourceType value: slot 0 shows resource 1, slot 1 resource
// 0. The slot number itself, not the resource, picks the icon frame and the layout column.
constexpr std::array<int32_t, 4> kOrder = {1, 0, 2, 3};  // wood, food, gold, stone
// Read by CursorFrame at kind - 1, since kind 0 has no entry. A new cursor kind needs an entry
// here and a higher upper bound there.
constexpr std::array<int32_t, 12> kCursorFrames = {4, 3, 5, 14, 16, 7, 18, 11, 9, 10, 15, 18};
constexpr SDL_Color kFrameWhite{255, 255, 255, 255};
constexpr SDL_Color kBlack{0, 0, 0, 255};

// The player's text size is a percentage held to 100 to 200 here, so a profile value outside that
// range cannot shrink or blow up the panel lines.
int32_t PanelFont() { return Text::Scaled(kPanelFont, std::clamp(Core::Profile::Current().text_size, 100, 200)); }

// The frame size being drawn, else the current target's.
SDL_Point InterfaceFrameSize(SDL_Renderer* sdl) {
    // CurrentFrame wins when both its sides are positive. Otherwise the output size is read first
    // and a bound render target's texture size then replaces it; with no renderer the result is 0
    // by 0.
    if (CurrentFrame.width > 0 && CurrentFrame.height > 0) return SDL_Point{CurrentFrame.width, CurrentFrame.height};
    int w = 0, h = 0;
    if (sdl) SDL_GetRendererOutputSize(sdl, &w, &h);
    if (sdl && SDL_GetRenderTarget(sdl)) SDL_QueryTexture(SDL_GetRenderTarget(sdl), nullptr, nullptr, &w, &h);
    return SDL_Point{w, h};
}

// Frame `frame` of an interface sheet at (x, y); nothing when the art is missing.
void DrawSheetFrame(SDL_Renderer* sdl, uint32_t slp, int32_t frame, int32_t x, int32_t y) {
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(slp);
    // The negative test has to come before the cast: as a size_t, -1 would become a huge index. A
    // frame beyond the sheet is skipped as quietly as a missing sheet.
    if (!atlas || !atlas->texture || frame < 0 || static_cast<size_t>(frame) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[static_cast<size_t>(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect from{f.x, f.y, f.width, f.height};
    const SDL_Rect to{x, y, f.width, f.height};
    SDL_RenderCopy(sdl, atlas->texture, &from, &to);
}

// Half-open test: the left and top edges count as inside, the right and bottom ones do not, so two
// buttons that touch never both claim a pixel. With x 10 and w 20, columns 10 to 29 match.
bool Within(SDL_Point p, int32_t x, int32_t y, int32_t w, int32_t h) {
    return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}

void DrawRight(SDL_Renderer* sdl, int32_t font, int32_t right, int32_t y, const std::string& text, SDL_Color c) {
    Text::Draw(sdl, font, right - Text::Width(font, text), y, text, c);
}

// Each slot's icon stands just left of its figure, never past the slot before it.
void DrawStockpileIcon(SDL_Renderer* sdl, const HudLayout& layout, int32_t slot, const std::string& figure,
                       int32_t font) {
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kStockpileIconSlp);
    if (!atlas || !atlas->texture || slot < 0 || static_cast<size_t>(slot) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[static_cast<size_t>(slot)];
    // The right edges of the slots lie in consecutive layout entries from kWoodRight on, so slot -
    // 1 is the neighbour to the left. Slot 0 has no neighbour and starts 2 pixels from the frame's
    // edge.
    const int32_t left = slot == 0 ? 2 : layout[kWoodRight + slot - 1] + 4;
    // With a right edge at 100, a figure 30 wide and an icon 20 wide, the icon goes to 100 - 30 -
    // 3 - 20 = 47, or to left when that is further right.
    const int32_t x = std::max(left, layout[kWoodRight + slot] - Text::Width(font, figure) - 3 - f.width);
    DrawSheetFrame(sdl, kStockpileIconSlp, slot, x, (layout[kTopBarHeight] - 2 - f.height) / 2);
}

// The bar's face for a slot's figure: its own where the figure fits right of the icon, else the first
// smaller face that does, so a long figure never runs over its icon.
int32_t FigureFont(const HudLayout& layout, int32_t slot, const std::string& figure) {
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kStockpileIconSlp);
    const int32_t icon = atlas && slot >= 0 && static_cast<size_t>(slot) < atlas->frames.size()
                             ? atlas->frames[static_cast<size_t>(slot)].width
                             : 0;
    // The same left limit and 3 pixel gap as in DrawStockpileIcon; change them together. For a
    // previous edge at 30, a right edge at 100 and a 20 pixel icon, left is 34 and room is 43, and
    // a figure exactly 43 wide puts the icon at 34.
    const int32_t left = slot == 0 ? 2 : layout[kWoodRight + slot - 1] + 4;
    const int32_t room = layout[kWoodRight + slot] - left - icon - 3;
    for (const int32_t font : {3, 15, 14, 13, 12})
        if (Text::Width(font, figure) <= room) return font;
    // A figure wider than the room in all the listed faces still gets the last one, so the caller
    // has a face to draw with in any case.
    return 12;
}

// A figure in its face, its baseline on the bar font's.
void DrawFigure(SDL_Renderer* sdl, const HudLayout& layout, int32_t slot, int32_t right, int32_t y,
                const std::string& figure) {
    // Chosen once and handed to both the icon and the text: the icon is placed from the figure's
    // width, which must be measured in the face that is drawn.
    const int32_t font = FigureFont(layout, slot, figure);
    DrawStockpileIcon(sdl, layout, slot, figure, font);
    // y is the top of a line in font 3. If font 3 has an ascent of 14 and the chosen face one of
    // 11, the text starts 3 pixels lower and both baselines fall on y + 14.
    DrawRight(sdl, font, right, y + Text::Ascent(3) - Text::Ascent(font), figure, kFrameWhite);
}

// DrawPart callback for the top bar; context must be the ECS::Simulation that DrawTopBar passes.
// The art goes down first because the resource frame, figures and buttons are painted over it.
void TopBarPart(SDL_Renderer* sdl, int32_t lw, int32_t h, void* context) {
    ECS::Simulation& world = *static_cast<ECS::Simulation*>(context);
    const HudLayout layout = LayoutFor(lw, h);
    DrawArtPart(sdl, world, lw, h, true);
    DrawSheetFrame(sdl, kResourceFrameSlp, 0, layout[kResourceFrameX], layout[kResourceFrameY]);
    // A figure whose font stands taller than the bar's row is raised so its digits (about three quarters
    // of the font's size above the baseline) lie in the middle of the bar above its trim.
    const int32_t figures_y = std::min(layout[kNumbersY], (layout[kTopBarHeight] - 2) / 2 - Text::Ascent(3) +
                                                              Text::PixelSize(3) * 3 / 8);

    const uint8_t local = Core::g_local;
    const ECS::Players::Player* player = ECS::Players::Find(world.registry, local);
    for (size_t slot = 0; slot < kOrder.size(); ++slot) {
        // A local player missing from the registry shows zeros instead of leaving the slots blank.
        const int64_t stock =
            player ? ECS::Players::Stock(*player, static_cast<Core::ResourceType>(kOrder[slot])) : 0;
        const int32_t s = static_cast<int32_t>(slot);
        DrawFigure(sdl, layout, s, layout[kWoodRight + s], figures_y, std::to_string(stock));
    }
    const std::string population = std::to_string(ECS::Population::Used(world.registry, local)) + "/" +
                                   std::to_string(ECS::Population::Capacity(world.registry, local));
    // Population is slot 4: its icon and room are worked out from kWoodRight + 4, while the text
    // is aligned to kPopulationRight. The two entries have to agree for the icon to stand beside
    // its figure.
    DrawFigure(sdl, layout, 4, layout[kPopulationRight], figures_y, population);

    const int32_t tech = ECS::Techs::AgeTech(world.registry, local, ECS::Techs::Age(world.registry, local));
    // Without loaded rules the label falls back to kNone; an empty label draws nothing.
    const std::string& age = world.data && world.data->rules ? world.data->TechLabel(tech) : Core::Strings::kNone;
    if (!age.empty()) {
        // Within the bar, above its trim, as the figures stand.
        const int32_t centre = (layout[kAgeLeft] + layout[kAgeRight]) / 2;
        Text::DrawShadowed(sdl, 3, centre - Text::Width(3, age) / 2, std::min(layout[kAgeY], figures_y), age);
    }

    bool left = false;
    const SDL_Point mouse = Mouse(&left);
    for (int32_t i = 0; i < 5; ++i) {
        // Button positions are stored as x, y pairs, hence the step of two entries for each
        // button.
        const int32_t x = layout[kBarButton0X + 2 * i], y = layout[kBarButton0Y + 2 * i];
        const bool pressed = left && Within(mouse, x, y, kBarButtonWidth, kBarButtonHeight);
        // The held-down picture of a button is the frame right after its normal one in the sheet.
        DrawSheetFrame(sdl, kBarButtonSlp, kBarButtonFrame[static_cast<size_t>(i)] + (pressed ? 1 : 0), x, y);
    }
}

// What DrawBottomPanel hands through DrawPart's untyped pointer. It owns nothing and lives on that
// function's stack, so it must not be kept after the call returns.
struct BottomContext {
    ECS::Simulation* world;
    Renderer* renderer;
    bool by_steps;
};

// DrawPart callback for the bottom panel; context must be a BottomContext. Art comes first, then
// the command panel, the unit panel or cards, the minimap, and last the buttons around it.
void BottomPanelPart(SDL_Renderer* sdl, int32_t lw, int32_t h, void* context) {
    BottomContext& c = *static_cast<BottomContext*>(context);
    ECS::Simulation& world = *c.world;
    const HudLayout layout = LayoutFor(lw, h);
    DrawArtPart(sdl, world, lw, h, false);
    DrawCommandPanel(world, sdl, lw, h);
    std::array<UIRenderer::SelectionCard, 2> cards;
    // At most two cards are asked for, just to learn whether there is more than one. The array's
    // contents are not used further: a count of 0 or 1 leads to the unit panel, 2 to
    // DrawSelectionCards.
    if (UIRenderer::BuildSelectionCards(world, lw, cards.data(), 2) < 2) DrawUnitPanel(world, sdl, lw, h);
    else DrawSelectionCards(world, sdl, lw, h);
    const SDL_FRect map{float(layout[kMinimapX]), float(layout[kMinimapY]), float(layout[kMinimapWidth]),
                        float(layout[kMinimapHeight])};
    const SDL_FRect frame = CurrentFrame.width > 0 && CurrentFrame.height > 0
                                ? SDL_FRect{0, 0, float(CurrentFrame.width), float(CurrentFrame.height)}
                                : SDL_FRect{0, 0, float(lw), float(h)};
    UIRenderer::DrawMinimapIn(world, *c.renderer, sdl, map, frame, c.by_steps);

    const HudStateRecord& state = HudState();
    bool left = false;
    const SDL_Point mouse = Mouse(&left);
    const uint32_t sheet = static_cast<uint32_t>(layout[kMinimapButtonSlp]);
    for (int32_t i = 0; i < 8; ++i) {
        // Outside the advanced state only buttons 1, 3 and 4 are drawn. The index still selects
        // the frame and position, so the others leave their places empty and nothing moves up.
        if (!state.advanced && i != 1 && i != 3 && i != 4) continue;
        const int32_t f = kMinimapButtonFrame[static_cast<size_t>(i)];
        const int32_t x = layout[kMinimapButton0X + 2 * i], y = layout[kMinimapButton0Y + 2 * i];
        const SDL_Point size = UIRenderer::MinimapButtonSize(lw, i);
        int32_t shown = f;
        // A held button takes precedence over the mode. Otherwise buttons 5, 6 and 7 act as a set
        // that mirrors minimap_mode: mode 0 gives button 5 frame 9, mode 2 gives button 6 frame
        // 11, mode 1 gives button 7 frame 5, and the two not chosen show the even frame before.
        if (left && Within(mouse, x, y, size.x, size.y)) shown = i == 5 ? 9 : f + 1;
        else if (i == 5) shown = state.minimap_mode == 0 ? 9 : 8;
        else if (i == 6) shown = state.minimap_mode == 2 ? 11 : 10;
        else if (i == 7) shown = state.minimap_mode == 1 ? 5 : 4;
        DrawSheetFrame(sdl, sheet, shown, x, y);
    }
}

} // namespace

// Civilisations 0 and 1 share the first sheet, 2 takes the next, 12 the one at offset 11, and 13
// or more all take offset 12. So 13 consecutive ids starting at panel_art are in use.
uint32_t ArtSlp(int32_t panel_art, int32_t civilisation) {
    int32_t offset = 0;
    if (civilisation >= 13) offset = 12;
    else if (civilisation >= 2) offset = civilisation - 1;
    return static_cast<uint32_t>(panel_art + offset);
}

// Plans the copies for one bar as pairs of art and frame rectangles. The art is cut at column g:
// what lies left stays, what lies right moves to the frame's right edge, and the gap is filled
// from the art itself. Cuts come from the table layout picked by h alone; w only sets the gap.
// Empty when the art has no size or no rows for this bar.
std::vector<ArtPiece> ArtPieces(int32_t w, int32_t h, int32_t aw, int32_t ah, bool top) {
    std::vector<ArtPiece> pieces;
    if (aw <= 0 || ah <= 0) return pieces;
    const HudLayout& base = kLayouts[static_cast<size_t>(BaseIndex(h))];
    // The dividing row lies halfway between the top bar's lower edge and the panel's top, in the
    // clear middle of the art, so neither bar's paint is cut. Edges at 30 and 830 give row 430.
    const int32_t mid = std::clamp((base[kPanelTop] + base[kTopBarHeight]) / 2, 0, ah);
    const int32_t g = std::clamp(top ? base[kAgeRight] - 60 : base[kUnitAreaX] + base[kUnitAreaWidth] + 2, 0, aw);
    const int32_t r0 = top ? 0 : mid;
    const int32_t rows = top ? mid : ah - mid;
    if (rows <= 0) return pieces;
    // Extra width to fill. A frame 1600 wide over art of 1280 gives 320, so the right part shifts
    // by 320. A frame narrower than the art gives 0: nothing is shifted or squeezed.
    const int32_t e = std::max(0, w - aw);
    if (g > 0) pieces.push_back({SDL_Rect{0, r0, g, rows}, SDL_Rect{0, r0, g, rows}});
    if (aw > g) pieces.push_back({SDL_Rect{g, r0, aw - g, rows}, SDL_Rect{g + e, r0, aw - g, rows}});
    if (e > 0) {
        // The bottom strip is cut above the unit area, where the panel's border and its ornament run
        // without wells (the command panel's columns would repeat empty slots); below that the gap
        // takes the plain panel left of the unit area, stretched.
        const int32_t strip = top ? 50 : 40;
        const int32_t column = std::clamp(top ? base[kAgeRight] - 60 : base[kUnitAreaX], 0, aw);
        const int32_t width = std::min(strip, aw - column);
        const int32_t s0 = std::min(top ? 0 : base[kPanelTop], ah);
        const int32_t s1 = std::min(top ? base[kTopBarHeight] : base[kHeight], ah);
        const int32_t band = top ? s1 : std::clamp(base[kUnitAreaY], s0, s1);
        // The width test also keeps the loop finite, since x advances by width.
        if (width > 0 && band > s0)
            for (int32_t x = g; x < g + e; x += width) {
                // The last copy is cut to what remains, so it ends where the shifted right part
                // begins: a gap of 90 with a 40 pixel strip is filled by 40, 40 and 10.
                const int32_t cut = std::min(width, g + e - x);
                pieces.push_back({SDL_Rect{column, s0, cut, band - s0}, SDL_Rect{x, s0, cut, band - s0}});
            }
        const int32_t plain = std::clamp(base[kUnitAreaX] - 3, 0, aw - 1);
        // One art column is widened to e, while the height stays the same. DrawArtPart depends on
        // equal heights to copy a piece by its painted rows.
        if (!top && s1 > band) pieces.push_back({SDL_Rect{plain, band, 1, s1 - band}, SDL_Rect{g, band, e, s1 - band}});
    }
    // A frame taller than its art (1080 rows over art of 1024) would leave the panel's last rows empty:
    // the art's last row is stretched over them.
    if (!top && h > ah) {
        // The count is taken before the loop because the loop appends to the same vector; the
        // added pieces must not be visited.
        const size_t drawn = pieces.size();
        for (size_t i = 0; i < drawn; ++i) {
            // A copy, not a reference: push_back may move the vector's storage while p is still
            // being read.
            const ArtPiece p = pieces[i];
            // Only pieces that reach the art's bottom row are continued. For 1080 rows over 1024,
            // row 1023 is stretched over the 56 rows from 1024 on, with the same columns as the
            // piece above.
            if (p.from.y + p.from.h != ah) continue;
            pieces.push_back({SDL_Rect{p.from.x, ah - 1, p.from.w, 1}, SDL_Rect{p.to.x, ah, p.to.w, h - ah}});
        }
    }
    return pieces;
}

void DrawArtPart(SDL_Renderer* sdl, ECS::Simulation& world, int32_t w, int32_t h, bool top) {
    const HudLayout layout = LayoutFor(w, h);
    const ECS::Players::Player* player = ECS::Players::Find(world.registry, Core::g_local);
    // No player record counts as civilisation 0, which yields the first sheet.
    const uint32_t slp = ArtSlp(layout[kPanelArt], player ? player->civilisation : 0);
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(slp);
    if (!atlas || !atlas->texture || atlas->frames.empty()) return;
    const HAL::GraphicFrame& f = atlas->frames[0];
    // The art is as tall as the frame and clear between the bars: only the rows that hold paint are
    // copied, which leaves the picture as it was.
    for (const ArtPiece& piece : ArtPieces(w, h, f.width, f.height, top)) {
        const std::vector<std::pair<int32_t, int32_t>>& runs = PaintedRows(*atlas, piece.from);
        if (runs.empty()) continue;
        // A piece stretched in height has no one-to-one match between art rows and frame rows, so
        // it is copied whole instead of run by run.
        if (piece.from.h != piece.to.h) {
            const SDL_Rect from{f.x + piece.from.x, f.y + piece.from.y, piece.from.w, piece.from.h};
            SDL_RenderCopy(sdl, atlas->texture, &from, &piece.to);
            continue;
        }
        for (const auto& [first, rows] : runs) {
            // Runs count from the top of the piece, so first is added to both the art row and the
            // frame row. Widths are taken separately from each side, which lets the one-column
            // filler stretch across the gap.
            const SDL_Rect from{f.x + piece.from.x, f.y + piece.from.y + first, piece.from.w, rows};
            const SDL_Rect to{piece.to.x, piece.to.y + first, piece.to.w, rows};
            SDL_RenderCopy(sdl, atlas->texture, &from, &to);
        }
    }
}

// A tick counts as 16 ms of game time, whatever the speed. Tick 5000 is 80000 ms, and at 150
// percent the text is "00:01:20 (1.5)".
std::string ClockText(uint64_t tick, int32_t speed_percent) {
    // Beyond this the hours would not fit the line; no game runs that long.
    const long t = static_cast<long>(std::min<uint64_t>(tick, uint64_t{1} << 40) * 16);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld (%3.1f)", t / 3600000, (t / 60000) % 60, (t / 1000) % 60,
                  speed_percent / 100.0);
    return buffer;
}

namespace UIRenderer {

int32_t YearsLeft(int32_t remaining_ms) {
    if (remaining_ms < 0) return 0;
    // Rounds up at 5000 ms a year, so a running count does not show 0 early: 1 and 5000 give 1,
    // 5001 gives 2, 0 gives 0. The sum is made in 64 bits because adding 4999 near the int32_t
    // limit would overflow.
    return static_cast<int32_t>((int64_t{remaining_ms} + 4999) / 5000);
}

// Wonder counts come first, shortest time on top, then the relic count. Empty without a victory
// state or once the game is over.
std::vector<Count> Countdowns(const ECS::Simulation& world) {
    std::vector<Count> lines;
    const ECS::Victory::State* state = ECS::Victory::Read(world.registry);
    if (!state || state->gameOver) return lines;
    for (uint8_t p = 1; p <= 8; ++p)
        if (state->wonderRunning & (1u << p)) lines.push_back(Count{p, state->wonderMs[p], 11301});
    // A stable sort keeps players with equal time in number order, so their lines do not swap
    // places between frames.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Count& a, const Count& b) { return a.remaining_ms < b.remaining_ms; });
    // Added after the sort so that it stays last however little time it has left.
    lines.push_back(Count{state->relicHolder, state->relicMs, 11302});
    // A relicHolder of 0 means there is no count to show. Wonder lines start at player 1, so only
    // the relic line can be dropped here.
    std::erase_if(lines, [](const Count& c) { return c.player == 0; });
    return lines;
}

std::vector<Line> ScoreLines(const ECS::Simulation& world) {
    std::vector<Line> lines;
    for (uint8_t p = 1; p <= 8; ++p) {
        if (!world.setup.players[p].present) continue;
        const ECS::Score::Record* record = ECS::Score::Of(world.registry, p);
        if (!record) continue;
        Line line{p, record->total, ECS::Score::TeamAverage(world.registry, p), p};
        // The team is named after the lowest-numbered present player who shares victory with p,
        // else p itself. If 2 and 5 share victory, both lines carry team 2, which keeps them
        // together when averages tie.
        for (uint8_t q = 1; q < p; ++q)
            if (world.setup.players[q].present && ECS::Diplomacy::SharesVictory(world.registry, q, p)) {
                line.team = q;
                break;
            }
        lines.push_back(line);
    }
    // Highest first by average, then team, score and player number. Player numbers are unique, so
    // no two lines compare equal and the order is the same in each frame.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (a.average != b.average) return a.average > b.average;
        if (a.team != b.team) return a.team > b.team;
        if (a.score != b.score) return a.score > b.score;
        return a.player > b.player;
    });
    return lines;
}

std::string PlayerName(const ECS::Simulation& world, uint8_t player) {
    if (player < world.setup.players.size() && !world.setup.players[player].name.empty())
        return world.setup.players[player].name;
    // The qualifier is needed: inside UIRenderer the plain name finds this function first and
    // hides the outer one.
    return Rendering::PlayerName(world.registry, player);
}

SDL_Color PlayerTextColour(uint8_t player) {
    static constexpr std::array<SDL_Color, 9> kColours = {{{255, 255, 255, 255}, {64, 128, 255, 255},
                                                           {255, 64, 64, 255}, {64, 255, 64, 255},
                                                           {255, 255, 64, 255}, {64, 255, 255, 255},
                                                           {255, 64, 255, 255}, {192, 192, 192, 255},
                                                           {255, 160, 64, 255}}};
    // Entry 0, white, also serves numbers above 8.
    return kColours[player < kColours.size() ? player : 0];
}

void DrawClock(ECS::Simulation& world, SDL_Renderer* sdl) {
    if (!HudState().show_clock) return;
    const SDL_Point frame = InterfaceFrameSize(sdl);
    const SDL_Rect view = ViewRect(frame.x, frame.y);
    const std::string text = ClockText(world.tick, HudState().game_speed);
    const int32_t font = PanelFont();
    const int32_t x = TextScaled(4), y = view.y + TextScaled(4);
    // The black copy, one pixel right and down, has to be drawn before the white one to lie behind
    // it as a shadow.
    Text::Draw(sdl, font, x + 1, y + 1, text, kBlack);
    Text::Draw(sdl, font, x, y, text, kFrameWhite);
}

void DrawTimePanels(ECS::Simulation& world, SDL_Renderer* sdl) {
    const std::vector<Count> lines = Countdowns(world);
    if (lines.empty()) return;
    const SDL_Point frame = InterfaceFrameSize(sdl);
    const SDL_Rect view = ViewRect(frame.x, frame.y);
    const int32_t font = PanelFont();
    int32_t r = 0;
    for (const Count& line : lines) {
        const std::string text = Format(Core::Strings::Get(line.string_id), {YearsLeft(line.remaining_ms)}, 96);
        const int32_t x = frame.x - TextScaled(4) - Text::Width(font, text);
        const int32_t y = view.y + TextScaled(24 + 20 * r);
        Text::Draw(sdl, font, x + 1, y + 1, text, kBlack);
        Text::Draw(sdl, font, x, y, text, PlayerTextColour(line.player));
        ++r;
    }
}

void DrawScores(ECS::Simulation& world, SDL_Renderer* sdl) {
    if (!HudState().show_scores) return;
    const std::vector<Line> lines = ScoreLines(world);
    if (lines.empty()) return;
    const ECS::Victory::State* state = ECS::Victory::Read(world.registry);
    const SDL_Point frame = InterfaceFrameSize(sdl);
    const SDL_Rect view = ViewRect(frame.x, frame.y);
    const int32_t font = PanelFont();
    const int32_t right = view.x + view.w - TextScaled(4) - TextScaled(3);
    // Lines a font height apart at least, so a face taller than the row neither overlaps the next line
    // nor hangs below the view into the panel.
    const int32_t pitch = std::max(TextScaled(20), Text::Height(font) + TextScaled(3) + 1);
    // The block is built up from the bottom of the view. Unscaled, with a pitch of 20, three lines
    // and a view ending at 800, the lines start at 736, 756 and 776 and the block ends at 796.
    int32_t y = view.y + view.h - TextScaled(4) - pitch * static_cast<int32_t>(lines.size());
    for (const Line& line : lines) {
        std::string text;
        if (state && (state->wonderRunning & (1u << line.player))) text += Core::Strings::Get(3106);
        if (state && state->relicHolder == line.player) text += Core::Strings::Get(3107);
        if (!text.empty()) text += ' ';
        text += PlayerName(world, line.player);
        text += Format(": %d/%d", {line.score, line.average});
        const SDL_Color colour = PlayerTextColour(line.player);
        const int32_t width = Text::Width(font, text);
        const int32_t x = right - width, ty = y + TextScaled(3);
        Text::DrawOutlined(sdl, font, x, ty, text, colour, kBlack);
        if (state && (state->defeated & (1u << line.player))) {
            // A defeated player's line is struck through. The bar is placed up from the baseline
            // by the font's strike position and spans the full text, marks included.
            const SDL_Rect bar{x, ty + Text::Ascent(font) - Text::StrikePosition(font), width,
                               Text::StrikeThickness(font)};
            SDL_SetRenderDrawColor(sdl, colour.r, colour.g, colour.b, colour.a);
            SDL_RenderFillRect(sdl, &bar);
        }
        y += pitch;
    }
}

void DrawTopBar(ECS::Simulation& world, SDL_Renderer* sdl) {
    if (!sdl) return;
    const SDL_Point frame = InterfaceFrameSize(sdl);
    const HudSpace space = TopSpace(frame.x, frame.y);
    DrawPart(sdl, frame.x, space, 0, &TopBarPart, &world);
}

void DrawBottomPanel(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl, bool by_steps) {
    if (!sdl) return;
    const SDL_Point frame = InterfaceFrameSize(sdl);
    const HudSpace space = PanelSpace(frame.x, frame.y);
    // A local is enough as long as the callback runs inside DrawPart; the pointer is dead once
    // this function returns.
    BottomContext context{&world, &renderer, by_steps};
    DrawPart(sdl, frame.x, space, 1, &BottomPanelPart, &context);
}

int32_t CursorFrame(uint8_t kind) {
    // Kind 0 and kinds above 12 fall back to frame 0; kind 1 reads entry 0 and gives frame 4.
    return kind >= 1 && kind <= 12 ? kCursorFrames[kind - 1u] : 0;
}

void DrawCursor(ECS::Simulation&, SDL_Renderer* sdl, uint8_t kind) { DrawCursor(sdl, kind); }

void DrawCursor(SDL_Renderer* sdl, uint8_t kind) {
    if (!sdl) return;
    const SDL_Point mouse = Mouse();
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kCursorSlp);
    const size_t frame = static_cast<size_t>(CursorFrame(kind));
    if (atlas && atlas->texture && frame < atlas->frames.size() && atlas->frames[frame].width > 0) {
        const HAL::GraphicFrame& f = atlas->frames[frame];
        const SDL_Rect from{f.x, f.y, f.width, f.height};
        // The frame is moved back by its hotspot so that this pixel, not the corner, lies on the
        // mouse: hotspot (5, 3) at mouse (100, 100) draws from (95, 97).
        const SDL_Rect to{mouse.x - f.hotspot_x, mouse.y - f.hotspot_y, f.width, f.height};
        SDL_RenderCopy(sdl, atlas->texture, &from, &to);
        return;
    }
    // Without usable cursor art a white cross of 21 pixels a side marks the mouse. The draw colour
    // is saved and put back so that later drawing is not affected.
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(sdl, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    SDL_RenderDrawLine(sdl, mouse.x - 10, mouse.y, mouse.x + 10, mouse.y);
    SDL_RenderDrawLine(sdl, mouse.x, mouse.y - 10, mouse.x, mouse.y + 10);
    SDL_SetRenderDrawColor(sdl, r, g, b, a);
}

// Paints one frame of interface; later calls cover earlier ones, so the bars lie over the clock,
// countdowns and scores. The cursor is not drawn here.
void DrawInterface(ECS::Simulation& world, Renderer& renderer, HAL::Window& window) {
    SDL_Renderer* sdl = window.renderer;
    if (!sdl || !window.game_frame) return;
    const auto start = std::chrono::steady_clock::now();
    // Set after the early return, so that the reset to kOtherWork at the end is always reached on
    // this path. An added return in between would have to reset it too.
    g_frame_part = kInterfacePart;
    // Named so that it lives until the function ends and spans all the drawing below; an unnamed
    // temporary would be destroyed at once.
    const SelectionMemo memo;
    const int32_t w = CurrentFrame.width, h = CurrentFrame.height;
    SetZoom(sdl, 1);
    // Drawn before the messages because they need the height it returns.
    const int32_t queue_height = DrawQueueOverview(world, renderer, sdl);
    Messages::Draw(world, sdl, queue_height);
    DrawClock(world, sdl);
    DrawTimePanels(world, sdl);
    DrawScores(world, sdl);
    // The game's world changes only through its steps.
    DrawBottomPanel(world, renderer, sdl, true);
    DrawTopBar(world, sdl);
    DrawHelpText(world, sdl, w, h);
    SDL_Point from{}, mouse{};
    if (Core::Input::DraggedBox(from, mouse)) DrawSelectionBox(sdl, from, mouse);
    if (!renderer.status.empty())
        Text::DrawShadowed(sdl, 3, (w - Text::Width(3, renderer.status)) / 2, 48, renderer.status,
                           SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    if (renderer.show_fps) {
        const std::string fps = std::to_string(renderer.frames_last_second);
        const SDL_Rect view = ViewRect(w, h);
        Text::DrawShadowed(sdl, 7, (w - Text::Width(7, fps)) / 2, view.y + 4, fps);
    }
    // Nanoseconds divided by 1000 give whole microseconds, rounded down.
    renderer.interface_us = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now() - start).count() / 1000;
    g_frame_part = kOtherWork;
}

} // namespace UIRenderer
} // namespace Rendering
