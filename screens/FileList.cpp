/*
 * Shows the saved games and recordings of one folder and turns the chosen one into a Request, or
 * into a hosted lobby when opened for multiplayer. One static FileList holds the state:
 * OpenFileList fills it, FileListEvent tracks presses and choices, and DrawFileList paints it.
 * File paths and visible rows are parallel lists, so the selected row is also the index of the
 * path. An open notice lies over the screen and holds back its other input until dismissed.
 */
#include "screens/FileList.h"

#include "core/Files.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "save/Save.h"
#include "screens/Screens.h"
#include "screens/Setup.h"
#include "screens/kit/Folders.h"
#include "screens/kit/ScreenText.h"

#include <algorithm>

namespace Screens {

namespace {

constexpr int32_t kClickSoundFileList = 50301;
enum PressedFileList : int32_t { kOk = 0, kCancelFileList = 1, kCloseFileList = 2 };

// Gives the same numbers that FileList::pressed stores, so press and release can be compared
// directly; -1 means no control.
int32_t PressedAtFileList(const FileList& f, int32_t x, int32_t y) {
    if (Hit(f.ok.rect, x, y)) return kOk;
    if (Hit(f.cancel.rect, x, y)) return kCancelFileList;
    if (Hit(kCloseBox, x, y)) return kCloseFileList;
    return -1;
}

// A saved game hosted again as a restored lobby; the notices of the overlay when it cannot be.
void RestoreLobby(const std::string& path) {
    // The menu is opened before the file is read, so that either failure has an overlay to show
    // its notice on. Note that path refers into Files().files: the list must not be rebuilt before
    // the read.
    Open(kMainScreen);
    Multiplayer::OpenMenu();
    Net::Session& session = Multiplayer::Session();
    std::vector<uint8_t> bytes;
    Core::GameSetup setup;
    if (!Save::ReadBytes(path, bytes, Save::kMostSaveBytes, nullptr, std::string_view(Save::kSaveMagic, sizeof Save::kSaveMagic)) ||
        !Save::ReadSetup(bytes, setup)) {
        Multiplayer::OpenNoticeOf(9719);
        return;
    }
    // Moved only after ReadSetup has taken the setup from the bytes, and before the lobby opens,
    // so the session already holds the game.
    session.saved_game = std::move(bytes);
    if (!Net::OpenLobby(session, Net::kGamePort, setup, Core::Profile::Current().name, true)) {
        Multiplayer::OpenNoticeOf(9645);
        return;
    }
    Multiplayer::CloseMenu();
    Setup::OpenLobby(session);
}

} // namespace

FileList& Files() {
    static FileList files;
    return files;
}

int32_t KindOfFile(const std::string& path) {
    return LowerExtension(path) == ".mgl" ? Request::kPlayRecording : Request::kLoadGame;
}

// Reads the folder afresh on each call and starts with the first row chosen, or -1 when nothing
// was found. Any notice still open is closed.
void OpenFileList(bool multiplayer) {
    FileList& f = Files();
    f.multiplayer = multiplayer;
    f.files = FilesIn(SavedGamesDir(), {".gam", ".mgl"});
    f.list = ListBox{};
    f.list.rect = SDL_Rect{150, 100, 500, 400};
    f.list.font = 20;
    f.list.selected = f.files.empty() ? -1 : 0;
    // Adds one row per path in the same order, which is what lets FileListEvent use the row as an
    // index into files. The extension is not shown, so a game and a recording with the same stem
    // look alike.
    for (const std::string& path : f.files) f.list.items.push_back(ShownName(StemOf(path)));
    f.ok = Button{{37, 551, 160, 35}, "OK", 0, true, true};
    f.cancel = Button{{217, 551, 163, 35}, Core::Strings::Get(4002), 0, true, true};
    f.pressed = -1;
    f.notice.open = false;
    Open(kFilesScreen);
}

void TellFileList(std::string message) {
    // Has to come before OpenNotice, because opening the list closes the notice.
    OpenFileList(false);
    FileList& f = Files();
    OpenNotice(f.notice, f.notice_theme, std::move(message), Core::Strings::Get(4001));
}

void FileListEvent(const SDL_Event& event, Request& request) {
    FileList& f = Files();
    // While the notice is open every event ends here; a left release on its button, Enter or
    // Escape closes it.
    if (f.notice.open) {
        const bool on_button = event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
                               Hit(f.notice.button.rect, event.button.x, event.button.y);
        const bool key = event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_RETURN ||
                                                       event.key.keysym.sym == SDLK_KP_ENTER ||
                                                       event.key.keysym.sym == SDLK_ESCAPE);
        if (on_button || key) {
            HAL::Audio::Play(kClickSoundFileList);
            f.notice.open = false;
        }
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        f.pressed = PressedAtFileList(f, event.button.x, event.button.y);
        ClickListBox(f.list, event.button.x, event.button.y);
        return;
    }
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        Open(kMainScreen);
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t pressed = f.pressed;
    f.pressed = -1;
    const int32_t over = PressedAtFileList(f, event.button.x, event.button.y);
    // A button acts when press and release hit the same one; a press on OK released over Cancel
    // does nothing.
    if (over < 0 || over != pressed) return;
    const int32_t row = f.list.selected;
    if (over == kOk) {
        // With an empty folder the row is -1 and OK is ignored without a sound. DrawFileList greys
        // the button by the same test.
        if (row < 0 || row >= int32_t(f.files.size())) return;
        HAL::Audio::Play(kClickSoundFileList);
        const std::string& path = f.files[size_t(row)];
        const int32_t kind = KindOfFile(path);
        // Recordings are played even from the multiplayer list; just saved games become a lobby.
        if (f.multiplayer && kind == Request::kLoadGame) {
            RestoreLobby(path);
            // RestoreLobby has already opened the next screen or notice, so the caller must not
            // find a load request as well.
            request = Request{};
            return;
        }
        request.path = path;
        request.index = -1;
        request.kind = kind;
    } else if (over == kCancelFileList) {
        HAL::Audio::Play(kClickSoundFileList);
        Open(kMainScreen);
    } else if (over == kCloseFileList) {
        request.kind = Request::kQuit;
    }
}

void DrawFileList(SDL_Renderer* renderer, const Pointer& pointer) {
    const FileList& f = Files();
    const Theme& theme = f.theme;
    DrawBackground(renderer, theme);
    DrawText(renderer, 9, 400, 20, Core::Strings::Get(9223), SDL_Color{0, 0, 0, 255}, SDL_Color{0, 0, 0, 255}, 1, false);
    DrawListBox(renderer, theme, f.list, pointer.x, pointer.y);
    // Works on a copy, since the enabled flag follows the current selection and drawing leaves the
    // record unchanged.
    Button ok = f.ok;
    ok.enabled = f.list.selected >= 0 && f.list.selected < int32_t(f.files.size());
    DrawButton(renderer, theme, ok, StateOf(ok, pointer.x, pointer.y, pointer.held && f.pressed == kOk));
    DrawButton(renderer, theme, f.cancel, StateOf(f.cancel, pointer.x, pointer.y, pointer.held && f.pressed == kCancelFileList));
    DrawCloseBox(renderer, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
    DrawNotice(renderer, f.notice_theme, f.notice, pointer);
}

void ResetFileList() { Files() = FileList{}; }

} // namespace Screens
