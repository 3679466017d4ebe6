/*
 * Shows a scenario's briefing before play: a title, up to three tabs of text and a picture.
 * PrepareMission fills the one shared Mission from the scenario file, MissionEvent changes its tab
 * and scroll, and DrawMission renders it, building the picture's texture on the first draw because
 * that needs the renderer. ResetMission frees the texture and forgets the file.
 */
#include "screens/Briefing.h"

#include "core/Strings.h"
#include "platform/Audio.h"
#include "scenario/file/Reader.h"
#include "screens/Campaigns.h"
#include "screens/Screens.h"
#include "ui/TextRenderer.h"

#include <algorithm>

namespace Screens::Campaigns {

// Borrowed, not owned: the file given to PrepareMission must outlive its use here, since
// MakePicture reads it as late as the first draw.
const Scenario::File* g_mission_file = nullptr;

namespace {

constexpr int32_t kClickSoundBriefing = 50301;
constexpr SDL_Rect kUpBriefing{675, 405, 20, 20};
constexpr SDL_Rect kDownBriefing{675, 507, 20, 20};
constexpr SDL_Rect kTitle{3, 12, 794, 40};
constexpr int32_t kWrapWidth = 521;

int32_t PageLinesBriefing() { return kMissionText.h / std::max(1, Rendering::Text::GdiHeight(6) + 3); }

int32_t LinesOf(const Mission& m) {
    // The clamp keeps a tab number outside 0 to 2 from indexing past the texts.
    return int32_t(PanelLines(6, m.texts[size_t(std::clamp(m.tab, 0, 2))], kWrapWidth, true).size());
}

// Clearing picture_tried as well lets MakePicture try again for the next scenario.
void DropPicture(Mission& m) {
    if (m.picture) SDL_DestroyTexture(m.picture);
    m.picture = nullptr;
    m.picture_w = m.picture_h = 0;
    m.picture_tried = false;
}

void MakePicture(SDL_Renderer* renderer, Mission& m) {
    if (m.picture || m.picture_tried || !g_mission_file) return;
    // Set before anything can fail, so an unusable picture is tried once and not on each frame.
    m.picture_tried = true;
    const Scenario::Bitmap& bitmap = g_mission_file->instructions_map;
    std::vector<uint32_t> argb;
    if (!PicturePixels(bitmap, argb)) return;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bitmap.width, bitmap.height);
    if (!texture) return;
    // The pitch is in bytes, four for each ARGB pixel. On failure the texture is freed here
    // because m.picture does not hold it yet.
    if (SDL_UpdateTexture(texture, nullptr, argb.data(), bitmap.width * 4) != 0) {
        SDL_DestroyTexture(texture);
        return;
    }
    m.picture = texture;
    m.picture_w = bitmap.width;
    m.picture_h = bitmap.height;
}

// The shown tab: the background under it shaded, a pressed bevel, and its label one pixel down and right.
void DrawCurrentTab(SDL_Renderer* renderer, const Theme& theme, const Button& tab) {
    BlitBackground(renderer, theme, ShadedKey(theme), tab.rect);
    DrawBevel(renderer, theme, tab.rect, true);
    const SDL_Rect moved{tab.rect.x + 1, tab.rect.y + 1, tab.rect.w, tab.rect.h};
    DrawTextIn(renderer, tab.font, moved, tab.label, theme.ink_state1, theme.ink_state2, true);
}

} // namespace

Mission& TheMission() {
    static Mission mission;
    return mission;
}

// Turns palette indices into opaque ARGB, top row first. On failure argb is left as it was.
bool PicturePixels(const Scenario::Bitmap& bitmap, std::vector<uint32_t>& argb) {
    const int64_t w = bitmap.width, h = bitmap.height;
    // The picture is drawn at its own size: anything past the game frame is no briefing picture.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || bitmap.pixels.empty()) return false;
    // The row length is derived from the data, so padding is included: 24 bytes over 3 rows give 8
    // per row, even for a picture 5 pixels wide. Data too short for the width is refused.
    const int64_t stride = int64_t(bitmap.pixels.size()) / h;
    if (stride < w) return false;
    std::vector<uint32_t> out(size_t(w * h));
    for (int64_t i = 0; i < h; ++i) {
        // Rows are stored bottom first: with 3 rows of 8 bytes, output row 0 reads from offset 16.
        const uint8_t* row = bitmap.pixels.data() + size_t((h - 1 - i) * stride);
        for (int64_t x = 0; x < w; ++x) {
            const uint8_t p = row[x];
            // An index past the palette becomes black instead of reading beyond it.
            const uint32_t rgb = p < bitmap.palette.size() ? bitmap.palette[p] & 0xFFFFFFu : 0u;
            out[size_t(i * w + x)] = 0xFF000000u | rgb;
        }
    }
    argb = std::move(out);
    return true;
}

int32_t MissionMaxScroll(const Mission& m) { return std::max(0, LinesOf(m) - PageLinesBriefing()); }

void PrepareMission(const Scenario::File& file) {
    Mission& m = TheMission();
    // The texture belongs to the previous scenario and has to go before the new file is set.
    DropPicture(m);
    g_mission_file = &file;
    // Cuts the last four characters, the length of a dot and a three-letter extension: "m1.scn"
    // becomes "m1". A name of three characters or fewer is kept whole.
    m.title = file.name.size() > 3 ? file.name.substr(0, file.name.size() - 4) : file.name;
    int32_t present = 0;
    for (size_t t = 0; t < 3; ++t) {
        const Scenario::Text& message = file.texts[size_t(kTabText[t])];
        m.texts[t] = Scenario::Show(message.text, message.string_id);  // decoded by the reader, drawn as text
        present += m.texts[t].empty() ? 0 : 1;
    }
    // A single text needs no tabs to choose between, so they appear from two on.
    m.tabs_shown = present >= 2;
    m.text_shown = present >= 1;
    // Prefers the middle tab, then the first, then the third. With no text at all it falls back to
    // 1, and text_shown keeps the panel from being drawn.
    m.tab = !m.texts[1].empty() ? 1 : !m.texts[0].empty() ? 0 : !m.texts[2].empty() ? 2 : 1;
    m.scroll = 0;
    // The tabs start at x 5, 205 and 405, leaving 605 for the continue button.
    for (int32_t t = 0; t < 3; ++t)
        m.tab_buttons[size_t(t)] = Button{{5 + 200 * t, 560, 190, 37}, Core::Strings::Get(kTabLabel[size_t(t)]), 0,
                                          true, !m.texts[size_t(t)].empty()};
    m.go_on = Button{{605, 560, 190, 37}, Core::Strings::Get(4001), 0, true, true};
}

void InitMission() { TheMission().theme = MakeTheme(50060, 800, 600, false); }

void MissionEvent(const SDL_Event& event, Request& request) {
    Mission& m = TheMission();
    if (event.type == SDL_KEYDOWN &&
        (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_ESCAPE)) {
        request.kind = Request::kContinue;
        return;
    }
    if (event.type == SDL_MOUSEWHEEL) {
        m.scroll = std::clamp(m.scroll - event.wheel.y, 0, MissionMaxScroll(m));
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = event.button.x, y = event.button.y;
    if (Hit(m.go_on.rect, x, y)) {
        HAL::Audio::Play(kClickSoundBriefing);
        request.kind = Request::kContinue;
        return;
    }
    if (m.tabs_shown)
        for (int32_t t = 0; t < 3; ++t) {
            const Button& tab = m.tab_buttons[size_t(t)];
            // A tab without text is not shown and must not react to a click on its place.
            if (!tab.visible || !Hit(tab.rect, x, y)) continue;
            HAL::Audio::Play(kClickSoundBriefing);
            m.tab = t;
            // Each text has its own length, so the old position could lie past the end of the new
            // one.
            m.scroll = 0;
            return;
        }
    if (Hit(kUpBriefing, x, y)) m.scroll = std::max(0, m.scroll - 1);
    else if (Hit(kDownBriefing, x, y)) m.scroll = std::min(MissionMaxScroll(m), m.scroll + 1);
}

void DrawMission(SDL_Renderer* renderer, const Pointer& pointer) {
    Mission& m = TheMission();
    MakePicture(renderer, m);
    DrawBackground(renderer, m.theme);
    DrawPanelText(renderer, 1, kTitle, m.title, 1, 1, false, Ink{2, m.theme.ink_text1, m.theme.ink_text2}, 0, 0);
    if (m.picture) {
        const SDL_Rect at{kPictureX, kPictureY, m.picture_w, m.picture_h};
        SDL_RenderCopy(renderer, m.picture, nullptr, &at);
    }
    if (m.text_shown) {
        const std::string& text = m.texts[size_t(std::clamp(m.tab, 0, 2))];
        DrawPanelText(renderer, 6, kMissionText, text, 0, 0, true, kMissionInk, m.scroll, 0);
        // The arrows appear only when the text exceeds a page; MissionEvent needs no such test, as
        // the scroll limit is 0 then.
        if (LinesOf(m) > PageLinesBriefing()) {
            DrawButtonArt(renderer, m.theme, kArtUp, kUpBriefing.x, kUpBriefing.y);
            DrawButtonArt(renderer, m.theme, kArtDown, kDownBriefing.x, kDownBriefing.y);
        }
    }
    if (m.tabs_shown)
        for (int32_t t = 0; t < 3; ++t) {
            const Button& tab = m.tab_buttons[size_t(t)];
            if (!tab.visible) continue;
            if (t == m.tab) DrawCurrentTab(renderer, m.theme, tab);
            else DrawButton(renderer, m.theme, tab, StateOf(tab, pointer.x, pointer.y, pointer.held));
        }
    State state = StateOf(m.go_on, pointer.x, pointer.y, pointer.held);
    // The continue button is drawn as hovered even when the pointer is elsewhere, so it never
    // looks idle.
    if (state == kNormal) state = kHovered;
    DrawButton(renderer, m.theme, m.go_on, state);
}

void ResetMission() {
    Mission& m = TheMission();
    // Has to precede the assignment, which would overwrite the only handle to the texture and leak
    // it.
    DropPicture(m);
    m = Mission{};
    g_mission_file = nullptr;
}

} // namespace Screens::Campaigns
