/*
 * Shows the scenario's closing text after a game and waits for the player to continue.
 * OpenAftermath picks the text, fills the one shared Aftermath and opens the screen; events then
 * move its scroll position or set the request to continue, and drawing reads the same state.
 * InitAftermath supplies the theme and must come before drawing.
 */
#include "screens/Aftermath.h"

#include "core/Strings.h"
#include "platform/Audio.h"
#include "screens/Campaigns.h"
#include "screens/Screens.h"
#include "screens/kit/ScreenText.h"
#include "ui/TextRenderer.h"

#include <algorithm>

namespace Screens::Campaigns {

namespace {

constexpr SDL_Rect kPanel{87, 87, 626, 426};
constexpr SDL_Rect kUp{691, 89, 20, 20};
constexpr SDL_Rect kDown{691, 491, 20, 20};

// A line takes the font height plus 3 pixels: a height of 13 gives 422 / 16 = 26 lines. The lower
// bound of 1 prevents a division by zero.
int32_t PageLines() { return 422 / std::max(1, Rendering::Text::GdiHeight(6) + 3); }

} // namespace

Aftermath& TheAftermath() {
    static Aftermath aftermath;
    return aftermath;
}

// A text of 40 lines on a 26-line page scrolls by 14 at most; one that fits gives 0.
int32_t AftermathMaxScroll(const Aftermath& a) {
    const int32_t lines = int32_t(PanelLines(6, a.text, 590, true).size());
    return std::max(0, lines - PageLines());
}

void InitAftermath() { TheAftermath().theme = MakeTheme(50052, 800, 600, false); }

void AftermathEvent(const SDL_Event& event, Request& request) {
    Aftermath& a = TheAftermath();
    if (event.type == SDL_KEYDOWN &&
        (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_ESCAPE)) {
        request.kind = Request::kContinue;
        return;
    }
    if (event.type == SDL_MOUSEWHEEL) {
        // SDL reports a wheel turned away from the user as positive, which has to lower the
        // scroll.
        a.scroll = std::clamp(a.scroll - event.wheel.y, 0, AftermathMaxScroll(a));
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = event.button.x, y = event.button.y;
    if (Hit(a.go_on.rect, x, y)) {
        HAL::Audio::Play(50301);
        request.kind = Request::kContinue;
    } else if (Hit(kUp, x, y)) {
        a.scroll = std::max(0, a.scroll - 1);
    } else if (Hit(kDown, x, y)) {
        a.scroll = std::min(AftermathMaxScroll(a), a.scroll + 1);
    }
}

void DrawAftermath(SDL_Renderer* renderer, const Pointer& pointer) {
    const Aftermath& a = TheAftermath();
    DrawBackground(renderer, a.theme);
    DrawPanelText(renderer, 1, {3, 12, 794, 40}, Core::Strings::Get(50001), 1, 1, false, kBlackInk, 0, 0);
    DrawShaded(renderer, a.theme, kPanel);
    DrawSunken2(renderer, a.theme, kPanel);
    // The panel wraps at 590 pixels, the width AftermathMaxScroll measures.
    const int32_t lines = DrawPanelText(renderer, 6, {87, 87, 606, 426}, a.text, 0, 0, true,
                                        Ink{2, a.theme.ink_text1, a.theme.ink_text2}, a.scroll, 2);
    // The arrows still take clicks when they are not drawn, but the scroll limit is then 0 and
    // nothing moves.
    if (lines > PageLines()) {
        DrawButtonArt(renderer, a.theme, kArtUp, kUp.x, kUp.y);
        DrawButtonArt(renderer, a.theme, kArtDown, kDown.x, kDown.y);
    }
    DrawFocused(renderer, a.theme, a.go_on, pointer);
}

// Clears the theme as well, so InitAftermath is needed before the next drawing.
void ResetAftermath() { TheAftermath() = Aftermath{}; }

} // namespace Screens::Campaigns

namespace Screens {

// The string table entry wins over the text in the file. When both are empty it returns false with
// the screen unopened and the shared state untouched.
bool OpenAftermath(const Scenario::File& file, bool won) {
    const Scenario::Text& message = file.texts[won ? 2 : 3];
    std::string text;
    if (message.string_id >= 0) text = Core::Strings::Get(message.string_id);
    if (text.empty()) text = message.text;
    if (text.empty()) return false;
    Campaigns::Aftermath& a = Campaigns::TheAftermath();
    a.text = text;  // decoded by the scenario reader, drawn as text only
    a.scroll = 0;
    a.go_on = Button{{305, 550, 190, 37}, Core::Strings::Get(50002), 0, true, true};
    Open(kAftermathScreen);
    return true;
}

} // namespace Screens
