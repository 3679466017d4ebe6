// The objectives dialog: the scenario's objective triggers in description order (reached ones struck
// through) or its instructions, a hints tab, and on a generated map the victory condition.

#include "dialogs/DialogParts.h"

#include "core/Strings.h"
#include "platform/Audio.h"
#include "scenario/file/Reader.h"
#include "scenario/world/Triggers.h"
#include "screens/kit/ScreenText.h"
#include "sim/WorldSetup.h"
#include "sim/world/Simulation.h"
#include "ui/TextRenderer.h"

#include <algorithm>

namespace GameDialogs {

namespace {

constexpr uint32_t kStyleObjectives = 50016;
constexpr SDL_Color kBlackObjectives{0, 0, 0, 255};

// HasHints tests the very text that ObjectiveRows shows, so the tabs appear only when the hints
// page has something on it.
std::string HintsText(const Scenario::File& file) { return Scenario::Show(file.texts[1].text, file.texts[1].string_id); }

// Holds the last wrapped rows with everything they were built from; CachedObjectiveRows compares
// these fields and rebuilds on any difference. It covers one tab at a time, so changing tabs
// rebuilds too.
struct RowCache {
    const void* scenario = nullptr;
    int32_t tab = -1;
    int32_t victory = -1;
    int32_t font_height = -1;
    std::vector<uint8_t> status;  // enabled | fired << 1 of every trigger
    // Tells a missing trigger state from one without triggers, since status is empty in both
    // cases.
    bool has_state = false;
    // False until the first build, so a fresh cache can't pass as a match for a world without a
    // scenario.
    bool valid = false;
    std::vector<ObjectiveLine> rows;
};
RowCache g_rows;

// DrawObjectives writes the same arrow offsets out itself (425 with 66 and 405), so a change here
// has to be made there as well.
SDL_Rect Up(const Screens::Theme& t) { return {t.offset_x + 425, t.offset_y + 66, 20, 20}; }
SDL_Rect Down(const Screens::Theme& t) { return {t.offset_x + 425, t.offset_y + 405, 20, 20}; }
SDL_Rect Close(const Screens::Theme& t) { return {t.offset_x + 270, t.offset_y + 445, 145, 30}; }
SDL_Rect Tab(const Screens::Theme& t, size_t i) {
    return {t.offset_x + kObjTabs[i].x, t.offset_y + kObjTabs[i].y, kObjTabs[i].w, kObjTabs[i].h};
}

// The highest first row that still fills the page: 30 rows on a page of 17 give 13. The count is
// made signed before subtracting, so 10 rows give -7 and then 0.
int32_t MaxScroll(size_t rows) { return std::max<int32_t>(0, static_cast<int32_t>(rows) - ObjectivePage()); }

} // namespace

// Each regicide text lies 26 above its plain one, for example 9823 and 9849. Without a setup the
// answer is that of the default case without regicide.
int32_t VictoryText(const ECS::Simulation& world) {
    const Core::GameSetup* setup = ECS::Standing::SetupOf(world.registry);
    if (!setup) return 9820;
    const bool regicide = setup->regicide != 0;
    switch (setup->victory_kind) {
    case Core::VictoryKind::Conquest: return regicide ? 9849 : 9823;
    case Core::VictoryKind::TimeLimit: return regicide ? 9847 : 9821;
    case Core::VictoryKind::Score: return regicide ? 9848 : 9822;
    default: return regicide ? 9846 : 9820;
    }
}

bool HasHints(const ECS::Simulation& world) {
    const Scenario::File* file = ECS::Triggers::ScenarioOf(world.registry);
    return file && !HintsText(*file).empty();
}

// Gathers whole texts first, then wraps them all to the panel width, so one text may become
// several rows with the same struck flag.
std::vector<ObjectiveLine> ObjectiveRows(const ECS::Simulation& world, int32_t tab) {
    std::vector<ObjectiveLine> lines;
    const ECS::Registry& registry = world.registry;
    if (const Scenario::File* file = ECS::Triggers::ScenarioOf(registry)) {
        if (tab == 1) {
            lines.push_back({" ", false});
            lines.push_back({Core::Strings::Get(10911), false});
            lines.push_back({HintsText(*file), false});
        } else {
            // Objectives() reads a trigger's state only where the state has an entry for its index.
            for (const ECS::Triggers::Objective& o : ECS::Triggers::Objectives(registry)) {
                // Of the four states, neither enabled nor fired is hidden, and fired but no longer
                // enabled is struck. A trigger that has fired and is still enabled shows plain, as
                // it isn't finished.
                if (!o.enabled && !o.fired) continue;
                lines.push_back({o.text, o.fired && !o.enabled});
                lines.push_back({" ", false});
            }
            // The instructions stand in only when no objective was shown; each shown one added two
            // lines, so empty means none.
            if (lines.empty()) {
                lines.push_back({" ", false});
                lines.push_back({Scenario::Show(file->texts[0].text, file->texts[0].string_id), false});
            }
        }
    } else {
        lines.push_back({" ", false});
        lines.push_back({Core::Strings::Get(VictoryText(world)), false});
    }
    std::vector<ObjectiveLine> rows;
    for (const ObjectiveLine& line : lines) {
        const std::vector<std::string_view> wrapped = Screens::PanelLines(20, line.text, kObjectiveWidth, true);
        // A text that wraps to nothing still takes a row, which keeps the spacing.
        if (wrapped.empty()) rows.push_back({std::string(), line.struck});
        // Copied into strings, because lines is gone after the return and the cache keeps the
        // rows.
        for (std::string_view w : wrapped) rows.push_back({std::string(w), line.struck});
    }
    return rows;
}

// Spares drawing and scrolling from wrapping the text anew each time. The reference leads into the
// cache, so the next call that rebuilds, or ForgetObjectiveRows, changes what it shows.
const std::vector<ObjectiveLine>& CachedObjectiveRows(const ECS::Simulation& world, int32_t tab) {
    const ECS::Registry& registry = world.registry;
    const Scenario::File* file = ECS::Triggers::ScenarioOf(registry);
    const ECS::Triggers::State* state = ECS::Triggers::Read(registry);
    RowCache& c = g_rows;
    // The font height belongs to the key because the line breaks depend on the font's size.
    bool same = c.valid && c.scenario == file && c.tab == tab && c.has_state == (state != nullptr) &&
                c.font_height == Rendering::Text::Height(20);
    // The victory text appears only in games without a scenario, so only there can it make the
    // rows stale.
    if (same && !file) same = c.victory == VictoryText(world);
    if (same && state) {
        same = c.status.size() == state->status.size();
        // Stops at the first difference. A trigger that fires and is switched off goes from 1 to
        // 2, which rebuilds the rows and strikes it through. The packing must match the one that
        // fills status below.
        for (size_t i = 0; same && i < state->status.size(); ++i)
            same = c.status[i] == (state->status[i].enabled | state->status[i].fired << 1);
    }
    if (same) return c.rows;
    c.scenario = file;
    c.tab = tab;
    c.has_state = state != nullptr;
    c.font_height = Rendering::Text::Height(20);
    c.victory = file ? -1 : VictoryText(world);
    c.status.clear();
    if (state)
        for (const ECS::Triggers::Status& st : state->status)
            c.status.push_back(static_cast<uint8_t>(st.enabled | st.fired << 1));
    c.rows = ObjectiveRows(world, tab);
    c.valid = true;
    return c.rows;
}

void ForgetObjectiveRows() { g_rows = RowCache{}; }

// A font without a height still gives 3, so ObjectivePage never divides by zero.
int32_t ObjectivePitch() {
    const int32_t gdi = Rendering::Text::GdiHeight(20);
    return gdi > 0 ? gdi + 3 : 3;
}

// The 359 pixels run from the first row at 66 to 425, the lower edge of the down arrow. A font
// height of 18 gives a pitch of 21 and 17 rows.
int32_t ObjectivePage() { return 359 / ObjectivePitch(); }

void DrawObjectives(SDL_Renderer* renderer, ECS::Simulation& world, int32_t w, int32_t h) {
    State& s = S();
    const Screens::Theme& theme = GameDialogTheme(kStyleObjectives, w, h);
    const int32_t x = theme.offset_x, y = theme.offset_y;
    const bool hints = HasHints(world);
    // Written back to the state, so the event handler doesn't go on counting rows of a tab that
    // can't be shown.
    if (!hints) s.tab = 0;
    const int32_t tab = std::clamp(s.tab, 0, 1);
    Screens::DrawBackground(renderer, theme);
    Screens::DrawPanelText(renderer, 1, SDL_Rect{x + 40, y + 18, 396, 40},
                           Core::Strings::Get(kObjTabLabel[static_cast<size_t>(tab)]), 1, 1, false,
                           Screens::Ink{2, theme.ink_text1, theme.ink_text2}, 0, 0);

    const std::vector<ObjectiveLine>& rows = CachedObjectiveRows(world, tab);
    const int32_t pitch = ObjectivePitch(), page = ObjectivePage();
    for (int32_t k = 0; k < page; ++k) {
        // In 64 bits, so a large scroll plus k can't overflow; a scroll past the end just draws no
        // rows.
        const int64_t i = int64_t(std::max(0, s.scroll)) + k;
        if (i >= static_cast<int64_t>(rows.size())) break;
        const ObjectiveLine& row = rows[static_cast<size_t>(i)];
        const int32_t font = row.struck ? 26 : 20;
        const int32_t top = y + 66 + k * pitch;
        // Each row hangs on a baseline taken from the font's GDI ascent, and the drawing ascent is
        // taken off again because Draw wants the text's top. The strike bar is measured from the
        // same baseline and so stays on the letters in font 26.
        const int32_t baseline = top + Rendering::Text::GdiAscent(font);
        Rendering::Text::Draw(renderer, font, x + 45, baseline - Rendering::Text::Ascent(font), row.text, kBlackObjectives);
        const int32_t width = Rendering::Text::Width(26, row.text);
        if (row.struck && width > 0 && Rendering::Text::Height(26) > 0) {
            const SDL_Rect bar{x + 45, baseline - Rendering::Text::StrikePosition(26), width,
                               std::max(1, Rendering::Text::StrikeThickness(26))};
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer, &bar);
        }
    }
    // Arrows appear only when the rows overflow the page. Clicks at their places do no harm
    // otherwise, as MaxScroll is then 0.
    if (page < static_cast<int32_t>(rows.size())) {
        Screens::DrawButtonArt(renderer, theme, Screens::kArtUp, x + 425, y + 66);
        Screens::DrawButtonArt(renderer, theme, Screens::kArtDown, x + 425, y + 405);
    }
    if (hints) {
        // Both tabs in one font, the one the wider label fits in (the tabs are of one size).
        const std::string& first = Core::Strings::Get(kObjTabLabel[0]);
        const std::string& second = Core::Strings::Get(kObjTabLabel[1]);
        const std::string& wider = Rendering::Text::Width(6, first) >= Rendering::Text::Width(6, second) ? first : second;
        const int32_t font = FittedFont(6, wider, kObjTabs[0].w - 12, kObjTabs[0].h - 12);
        for (size_t i = 0; i < 2; ++i) {
            const SDL_Rect r = Tab(theme, i);
            DrawArt(renderer, kObjTabPicture, kObjTabFrame[i], r.x, r.y, 0);
            // The current tab keeps its own ink even under the pointer; only the other one lights
            // up.
            const SDL_Color ink = static_cast<int32_t>(i) == tab         ? theme.ink_state1
                                  : Screens::Hit(r, s.pointer_x, s.pointer_y) ? theme.ink_focus1
                                                                              : theme.ink_text1;
            const std::string& label = Core::Strings::Get(kObjTabLabel[i]);
            Screens::DrawTextIn(renderer, font, r, label, ink, theme.ink_text2, true);
        }
    }
    Screens::Button close;
    close.rect = Close(theme);
    close.label = Core::Strings::Get(4001);
    const Screens::State look = Screens::StateOf(close, s.pointer_x, s.pointer_y, s.held);
    // The close button is drawn lit when idle, so only a look other than kNormal passes through
    // unchanged.
    Screens::DrawButton(renderer, theme, close, look == Screens::kNormal ? Screens::kHovered : look);
}

void ObjectivesEvent(State& s, const SDL_Event& e, const ECS::Simulation& world) {
    const Screens::Theme& theme = GameDialogTheme(kStyleObjectives, FrameW(), FrameH());
    if (e.type == SDL_MOUSEWHEEL) {
        const size_t rows = CachedObjectiveRows(world, s.tab).size();
        // A positive wheel step moves towards the top: from row 5 a step of 2 leads to row 3. The
        // clamp then holds it between 0 and MaxScroll.
        const int64_t to = int64_t(s.scroll) - e.wheel.y;
        s.scroll = static_cast<int32_t>(std::clamp<int64_t>(to, 0, MaxScroll(rows)));
        return;
    }
    if (e.type != SDL_MOUSEBUTTONUP || e.button.button != SDL_BUTTON_LEFT) return;
    const int32_t px = e.button.x, py = e.button.y;
    if (Screens::Hit(Close(theme), px, py)) {
        HAL::Audio::Play(static_cast<int32_t>(kClick));
        s.dialog = kNone;
        return;
    }
    if (HasHints(world)) {
        // Only a click on the tab not showing counts. Scroll goes back to 0 because the other tab
        // has its own number of rows.
        if (Screens::Hit(Tab(theme, 0), px, py) && s.tab == 1) {
            HAL::Audio::Play(static_cast<int32_t>(kClick));
            s.tab = 0, s.scroll = 0;
        } else if (Screens::Hit(Tab(theme, 1), px, py) && s.tab == 0) {
            HAL::Audio::Play(static_cast<int32_t>(kClick));
            s.tab = 1, s.scroll = 0;
        }
    } else {
        s.tab = 0;
    }
    // Counted after the tab may have changed, so the limit belongs to the rows now shown.
    const size_t rows = CachedObjectiveRows(world, s.tab).size();
    // Taking the smaller value also pulls a scroll that lies past the end back to the last page
    // when the down arrow is clicked.
    if (Screens::Hit(Up(theme), px, py)) s.scroll = std::max(0, s.scroll - 1);
    else if (Screens::Hit(Down(theme), px, py)) s.scroll = std::min(s.scroll + 1, MaxScroll(rows));
}

} // namespace GameDialogs
