/*
 * Draws the main menu and turns clicks on its signs and submenu rows into screen changes or
 * requests to the caller. A press stores the sign or row under the pointer in the shared Menu()
 * state, and the release acts if it is still over the same one. The single player, multiplayer and
 * editor submenus exclude one another, and opening the single player one first looks up which of
 * its rows have files behind them. While the multiplayer overlay is open it sees events before the
 * menu does.
 */
#include "screens/MainMenu.h"

#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "screens/CampaignLists.h"
#include "screens/FileList.h"
#include "screens/Screens.h"
#include "screens/Setup.h"
#include "screens/kit/ScreenText.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <string>
#include <string_view>
#include <vector>

namespace Screens {

namespace {

constexpr int32_t kPressedSound = 50300, kClickSoundMainMenu = 50301;
constexpr int32_t kHelpX = 395, kHelpY = 505, kHelpWidth = 372;

// Can be null; SignAt then finds no sign, and DrawMainMenu still writes the labels without
// pictures.
const HAL::GraphicAtlas* SignAtlas() { return HAL::GraphicCache::Get().GetInterfaceAtlas(kSignArt, kSignPalette); }

SDL_Rect RowRect(int32_t y) { return SDL_Rect{kSubX, y, kSubW, kSubH}; }

// Cases 0, 1 and 4 toggle a submenu and close the other two, since they share the same space and
// SubAt can serve one at a time.
void SignAction(int32_t sign, Request& request) {
    MainMenu& m = Menu();
    switch (sign) {
    case 0:
        m.single_open = !m.single_open;
        // Looked up on opening, before the rows are next drawn, so their enabled state reflects
        // the files present now.
        if (m.single_open) FindSingleRows();
        m.editor_open = false;
        Multiplayer::CloseMenu();
        break;
    case 1:
        m.single_open = m.editor_open = false;
        if (Multiplayer::M().open) Multiplayer::CloseMenu();
        else Multiplayer::OpenMenu();
        break;
    case 2: Open(kCreditsScreen); break;
    case 3:
        // The map is prepared before its screen opens.
        Campaigns::PrepareMap(8, true);
        Open(kMapScreen);
        break;
    case 4:
        m.editor_open = !m.editor_open;
        m.single_open = false;
        Multiplayer::CloseMenu();
        break;
    case 5: Open(kHistoryScreen); break;
    case 6: Open(kOptionsScreen); break;
    case 7: request.kind = Request::kQuit; break;
    default: break;
    }
}

// Row numbers follow kSingleItems. Rows 4 to 6 need files, and MainMenuEvent checks SubEnabled
// before calling this.
void SingleAction(int32_t row) {
    switch (row) {
    case 0: Open(kBookScreen); break;
    case 1: Setup::OpenSingle(0); break;
    case 2: Setup::OpenSingle(1); break;
    case 3: Setup::OpenSingle(2); break;
    case 4: Open(kCustomScreen); break;
    case 5: Open(kScenarioScreen); break;
    case 6: OpenFileList(false); break;
    default: break;
    }
}

// The first two rows are left to the caller through the request; the third is a screen of its own.
void EditorAction(int32_t row, Request& request) {
    switch (row) {
    case 0: request.kind = Request::kEditorNew; break;
    case 1: request.kind = Request::kEditorOpen; break;
    case 2: Open(kCampaignEditorScreen); break;
    default: break;
    }
}

void DrawSubRows(SDL_Renderer* renderer, const Theme& theme, const SubItem* rows, size_t n, bool single,
                 const Pointer& pointer) {
    const MainMenu& m = Menu();
    for (size_t i = 0; i < n; ++i) {
        Button b;
        b.rect = RowRect(rows[i].y);
        b.label = Core::Strings::Get(rows[i].label);
        b.font = 0;
        // SubEnabled speaks of single player rows, so it must not be applied to the editor's,
        // which share the same indices.
        b.enabled = !single || SubEnabled(int32_t(i));
        const bool held = pointer.held && m.pressed_sub == int32_t(i);
        DrawButton(renderer, theme, b, StateOf(b, pointer.x, pointer.y, held));
    }
}

} // namespace

MainMenu& Menu() {
    static MainMenu menu;
    return menu;
}

int32_t SignAt(int32_t x, int32_t y) {
    const HAL::GraphicAtlas* atlas = SignAtlas();
    if (!atlas) return -1;
    for (int32_t i = 0; i < int32_t(kMainItems.size()); ++i) {
        const MainItem& item = kMainItems[size_t(i)];
        // The hit shape is the pointed-at picture, one after the item's base frame, even when
        // another picture or none is showing. This keeps the clickable area from changing with the
        // state.
        const int32_t f = item.frame + 1;
        if (f >= int32_t(atlas->frames.size())) continue;
        const HAL::GraphicFrame& frame = atlas->frames[size_t(f)];
        // Turns the screen position into one inside the frame, the reverse of the placement in
        // DrawMainMenu. With the item at 100 and a hotspot of 10 the picture starts at 90, so a
        // pointer at 95 is column 5. Where signs overlap, the lower index wins.
        if (atlas->Covers(f, x - item.x + frame.hotspot_x, y - item.y + frame.hotspot_y)) return i;
    }
    return -1;
}

// The result is an index into the open submenu's own table, so it means nothing without knowing
// which one is open. Right and bottom edges are exclusive.
int32_t SubAt(int32_t x, int32_t y) {
    const MainMenu& m = Menu();
    if (x < kSubX || x >= kSubX + kSubW) return -1;
    auto row_of = [y](const SubItem* rows, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (y >= rows[i].y && y < rows[i].y + kSubH) return int32_t(i);
        return -1;
    };
    if (m.single_open) return row_of(kSingleItems.data(), kSingleItems.size());
    if (m.editor_open) return row_of(kEditorItems.data(), kEditorItems.size());
    return -1;
}

void FindSingleRows() {
    MainMenu& m = Menu();
    m.have_custom = !Campaigns::CustomCampaigns().empty();
    m.have_scenarios = !Campaigns::ScenarioFiles().empty();
    m.have_saves = !FilesIn(SavedGamesDir(), {".gam", ".mgl"}).empty();
}

bool SubEnabled(int32_t row) {
    const MainMenu& m = Menu();
    if (row == 4) return m.have_custom;
    if (row == 5) return m.have_scenarios;
    if (row == 6) return m.have_saves;
    return true;
}

// Submenu rows come before the overlay, and the overlay before the signs. An overlay spot without
// help gives 0 and falls through to the sign beneath.
int32_t HelpAt(int32_t x, int32_t y) {
    const MainMenu& m = Menu();
    const int32_t sub = SubAt(x, y);
    if (sub >= 0) return m.single_open ? kSingleItems[size_t(sub)].help : kEditorItems[size_t(sub)].help;
    if (Multiplayer::M().open && !Multiplayer::M().dialog_open && !Multiplayer::M().notice.open) {
        if (const int32_t help = Multiplayer::HelpAt(x, y)) return help;
    }
    const int32_t sign = SignAt(x, y);
    return sign >= 0 ? kMainItems[size_t(sign)].help : 0;
}

// The pointer outranks an open submenu: pressed, then pointed at, then open. The pressed picture
// needs the press to have begun on this sign. A result of -1 draws nothing, leaving the background
// as it is.
int32_t SignFrame(int32_t sign, const Pointer& pointer) {
    const MainMenu& m = Menu();
    const MainItem& item = kMainItems[size_t(sign)];
    const bool under = SignAt(pointer.x, pointer.y) == sign;
    if (under && m.pressed_sign == sign && pointer.held) return item.frame + 2;
    if (under) return item.frame + 1;
    if (sign == 0 && m.single_open) return kSingleOpenFrame;
    if (sign == 1 && Multiplayer::M().open) return kOverlayOpenFrame;
    if (sign == 4 && m.editor_open) return kEditorOpenFrame;
    return -1;
}

void DrawMainMenu(SDL_Renderer* renderer, const Pointer& pointer) {
    const MainMenu& m = Menu();
    const Theme& theme = m.theme;
    DrawBackground(renderer, theme);
    const HAL::GraphicAtlas* atlas = SignAtlas();
    for (int32_t i = 0; i < int32_t(kMainItems.size()); ++i) {
        const MainItem& item = kMainItems[size_t(i)];
        const int32_t f = SignFrame(i, pointer);
        // The rectangle stays empty when no picture is drawn; otherwise it records where the
        // picture went for the label's text record below.
        SDL_Rect sign{};
        if (f >= 0 && atlas && atlas->texture && f < int32_t(atlas->frames.size())) {
            const HAL::GraphicFrame& frame = atlas->frames[size_t(f)];
            if (frame.width > 0 && frame.height > 0) {
                const SDL_Rect from{frame.x, frame.y, frame.width, frame.height};
                const SDL_Rect to{item.x - frame.hotspot_x, item.y - frame.hotspot_y, frame.width, frame.height};
                SDL_RenderCopy(renderer, atlas->texture, &from, &to);
                sign = to;
                Rendering::TextRecord::Art(sign);
            }
        }
        const Rendering::TextRecord::Box box(sign);
        DrawText(renderer, 3, item.lx, item.ly, Core::Strings::Get(item.label), theme.ink_text1, theme.ink_text2, 1, true);
    }
    if (const int32_t help = HelpAt(pointer.x, pointer.y)) {
        const std::string& text = Core::Strings::Get(help);
        const int32_t pitch = Rendering::Text::Height(3);
        int32_t y = kHelpY;
        std::vector<std::string_view> lines;
        size_t from = 0;
        // Each newline starts a new paragraph, wrapped by itself. For "ab\ncd" the starts are 0
        // and 3; the last end is 5, so the next start is 6, past the size, and the loop stops. The
        // wrapped views point into text, which outlives them.
        while (from <= text.size()) {
            const size_t end = std::min(text.find('\n', from), text.size());
            lines.clear();
            Rendering::Text::Wrap(3, std::string_view(text).substr(from, end - from), kHelpWidth, lines);
            for (const std::string_view line : lines) {
                DrawText(renderer, 3, kHelpX, y, line, theme.ink_text1, theme.ink_text2, 0, true);
                y += pitch;
            }
            from = end + 1;
        }
    }
    if (m.editor_open) {
        DrawText(renderer, 0, 607, 8, Core::Strings::Get(9504), theme.ink_text1, theme.ink_text2, 1, true);
        DrawSubRows(renderer, theme, kEditorItems.data(), kEditorItems.size(), false, pointer);
    }
    if (m.single_open) {
        DrawText(renderer, 0, 607, 8, Core::Strings::Get(9500), theme.ink_text1, theme.ink_text2, 1, true);
        DrawText(renderer, 3, 607, 32, Core::Profile::Current().name, theme.ink_text1, theme.ink_text2, 1, true);
        DrawSubRows(renderer, theme, kSingleItems.data(), kSingleItems.size(), true, pointer);
    }
    if (Multiplayer::M().open) Multiplayer::Draw(renderer, pointer);
    DrawCloseBox(renderer, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
}

void MainMenuEvent(const SDL_Event& event, Request& request) {
    MainMenu& m = Menu();
    Multiplayer::Menu& overlay = Multiplayer::M();
    // Events the overlay does not take go on to the menu, so the signs still work while it is
    // open.
    if (overlay.open && Multiplayer::HandleEvent(event, request)) return;
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        m.pressed_sign = SignAt(x, y);
        m.pressed_sub = SubAt(x, y);
        if (m.pressed_sign >= 0) HAL::Audio::Play(kPressedSound);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        // The press is copied and cleared before any return, so it cannot pair with a later
        // release.
        const int32_t pressed_sign = m.pressed_sign, pressed_sub = m.pressed_sub;
        m.pressed_sign = m.pressed_sub = -1;
        if (Hit(kCloseBox, x, y)) {
            HAL::Audio::Play(kClickSoundMainMenu);
            request.kind = Request::kQuit;
            return;
        }
        const int32_t sign = SignAt(x, y);
        if (sign >= 0 && sign == pressed_sign) {
            SignAction(sign, request);
            return;
        }
        const int32_t sub = SubAt(x, y);
        if (sub >= 0 && sub == pressed_sub) {
            if (m.editor_open) {
                HAL::Audio::Play(kClickSoundMainMenu);
                // The editor submenu closes before its action; the single player one stays open
                // behind the screen it leads to. A disabled single player row ignores the click
                // without a sound.
                m.editor_open = false;
                EditorAction(sub, request);
            } else if (m.single_open && SubEnabled(sub)) {
                HAL::Audio::Play(kClickSoundMainMenu);
                SingleAction(sub);
            }
        }
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        // With a dialog or notice up, escape must not close the overlay underneath it. Otherwise
        // it closes whichever submenu is open and does not quit.
        const bool overlay_busy = overlay.open && (overlay.dialog_open || overlay.notice.open);
        if (overlay_busy) return;
        m.single_open = m.editor_open = false;
        if (overlay.open) Multiplayer::CloseMenu();
    }
}

// Assigns a fresh value to the same static object, so references from Menu() stay valid while the
// theme, flags and pressed state start over.
void ResetMainMenu() { Menu() = MainMenu{}; }

} // namespace Screens
