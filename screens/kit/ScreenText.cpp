/*
 * Works out where text goes, then hands each line to the text renderer. Single lines are placed
 * from their measured width, and paragraphs are first broken into lines. Panel text is split into
 * planning and drawing: PlanPanelText decides which lines show and where, and DrawPanelText paints
 * that plan, so a caller can learn the layout without drawing.
 */
#include "screens/kit/ScreenText.h"

#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <algorithm>

namespace Screens {

namespace {

void Line(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color fill,
          SDL_Color shadow, bool shadowed) {
    if (shadowed) Rendering::Text::DrawShadowed(renderer, font, x, y, text, fill, shadow);
    else Rendering::Text::Draw(renderer, font, x, y, text, fill);
}

} // namespace

// An align other than 1 or 2 counts as left. Centred text 101 pixels wide starts at x - 50, as the
// half is rounded down.
int32_t AlignedX(int32_t font, int32_t x, std::string_view text, Align align) {
    const int32_t width = Rendering::Text::Width(font, text);
    return align == 1 ? x - width / 2 : align == 2 ? x - width : x;
}

void DrawText(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, std::string_view text, SDL_Color fill,
              SDL_Color shadow, Align align, bool shadowed) {
    Line(renderer, font, AlignedX(font, x, text, align), y, text, fill, shadow, shadowed);
}

void DrawTextIn(SDL_Renderer* renderer, int32_t font, const SDL_Rect& rect, std::string_view text, SDL_Color fill,
                SDL_Color shadow, bool shadowed) {
    // The box has a name so that it lives until the function returns; an unnamed one would end
    // before the line is drawn.
    const Rendering::TextRecord::Box box(rect);
    // Text larger than the rectangle gives a negative margin here and stays centred, sticking out
    // on both sides.
    const int32_t x = rect.x + (rect.w - Rendering::Text::Width(font, text)) / 2;
    const int32_t y = rect.y + (rect.h - Rendering::Text::Height(font)) / 2;
    Line(renderer, font, x, y, text, fill, shadow, shadowed);
}

void DrawWrapped(SDL_Renderer* renderer, int32_t font, int32_t x, int32_t y, int32_t width, std::string_view text,
                 SDL_Color fill, SDL_Color shadow, bool shadowed) {
    if (text.empty()) return;
    std::vector<std::string_view> lines;
    Rendering::Text::Wrap(font, text, width, lines);
    const int32_t height = Rendering::Text::Height(font);
    // The box is one line taller than the text: three lines of height 16 make it 64 high.
    const Rendering::TextRecord::Box box({x, y, width, int32_t(lines.size()) * height + height});
    for (size_t i = 0; i < lines.size(); ++i)
        Line(renderer, font, x, y + int32_t(i) * height, lines[i], fill, shadow, shadowed);
}

std::vector<std::string_view> PanelLines(int32_t font, std::string_view text, int32_t width, bool wrap) {
    std::vector<std::string_view> lines;
    if (wrap) {
        Rendering::Text::Wrap(font, text, width, lines);
    } else {
        // The pieces are views into the caller's text, which must outlive them. "a\n\nb" gives
        // three lines with an empty one in the middle, which stays; "a\n" ends in an empty line,
        // which is dropped below, and an empty text ends up with no lines.
        for (;;) {
            const size_t end = text.find('\n');
            lines.push_back(text.substr(0, end));
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

PanelPlan PlanPanelText(int32_t font, const SDL_Rect& rect, std::string_view text, Align align, Down down, bool wrap,
                        int32_t first, int32_t inset) {
    PanelPlan plan;
    // Lines start 5 pixels inside the inset and right-aligned ones end 5 inside it, so taking off
    // 12 leaves 2 to spare.
    plan.lines = PanelLines(font, text, rect.w - 2 * inset - 12, wrap);
    const int32_t n = int32_t(plan.lines.size());
    const int32_t pitch = Rendering::Text::GdiHeight(font) + 3;
    int32_t begin = 0, end = n, top = 0;
    // Centred text shows all its lines, ignores first and may overflow at both ends. The last line
    // has no gap after it, hence the - 3: two lines at a pitch of 16 are 29 high, so in a
    // rectangle at y 100 and 100 high they start at 150 - 14 = 136.
    if (down == 1) {
        top = rect.y + rect.h / 2 - (n * pitch - 3) / 2;
    } else {
        begin = std::max(0, first);
        // A start past the end shows nothing, yet the plan keeps its lines, so the line count
        // stays right. An empty text leaves here as well.
        if (begin >= n) return plan;
        // Only whole lines are shown, but at least one even in a rectangle too low for it. A
        // height of 150 with inset 2 and pitch 16 holds 146 / 16 = 9.
        end = std::min(n, begin + std::max(1, (rect.h - 2 * inset) / pitch));
        top = rect.y + inset;
    }
    // The baseline where the classic screens put it.
    const int32_t lift = Rendering::Text::GdiAscent(font) - Rendering::Text::Ascent(font);
    for (int32_t i = begin; i < end; ++i, top += pitch) {
        const int32_t width = Rendering::Text::Width(font, plan.lines[size_t(i)]);
        const int32_t x = align == 1   ? rect.x + rect.w / 2 - width / 2
                          : align == 2 ? rect.x + rect.w - inset - 5 - width
                                       : rect.x + inset + 5;
        plan.shown.push_back({i, x, top + lift});
    }
    return plan;
}

// The result counts the lines of the whole text and not those drawn, so it can exceed what fits in
// the rectangle.
int32_t DrawPanelText(SDL_Renderer* renderer, int32_t font, const SDL_Rect& rect, std::string_view text, Align align,
                      Down down, bool wrap, const Ink& ink, int32_t first, int32_t inset) {
    const PanelPlan plan = PlanPanelText(font, rect, text, align, down, wrap, first, inset);
    const Rendering::TextRecord::Box box(rect);
    for (const PanelLine& l : plan.shown) {
        const std::string_view line = plan.lines[size_t(l.index)];
        if (ink.kind == 0) Rendering::Text::Draw(renderer, font, l.x, l.y, line, ink.colour);
        else if (ink.kind == 1) Rendering::Text::DrawShadowed(renderer, font, l.x, l.y, line, ink.shadow, ink.colour);
        else Rendering::Text::DrawShadowed(renderer, font, l.x, l.y, line, ink.colour, ink.shadow);
    }
    return int32_t(plan.lines.size());
}

} // namespace Screens
