/*
 * These functions keep one dialog at a time over a running game and turn clicks and keys into
 * answers for the game loop. All of them share the State behind S(): Open prepares a dialog and
 * stores its number, Draw paints that dialog, and HandleEvent routes input to its handler, which
 * changes the number or leaves a result. Events carry no frame size, so Draw stores it first and
 * the hit tests lay out the same rectangles from it. Themes are built on demand and kept per style
 * and size, which lets drawing and hit testing ask for them freely.
 */
#include "dialogs/GameDialogs.h"

#include "core/Strings.h"
#include "dialogs/DialogParts.h"
#include "dialogs/OptionsDialog.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "screens/kit/Folders.h"
#include "screens/kit/ScreenText.h"
#include "screens/kit/Theme.h"
#include "screens/techtree/TechTree.h"
#include "sim/world/Simulation.h"
#include "ui/Hotkeys.h"
#include "ui/InterfaceLayout.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <tuple>

namespace GameDialogs {

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kBlack{0, 0, 0, 255};
constexpr uint32_t kMenuStyle = 50015;
// The click after the end of the game counts once this long after it.
constexpr uint32_t kGameOverWaitMs = 1500;
constexpr int32_t kGameOverFont = 8;        // the largest face
constexpr int32_t kGameOverHintFont = 1;
constexpr int32_t kGameOverHint = 47110;    // "Click to see the statistics of the game."

int32_t g_w = 0;
int32_t g_h = 0;

// A kept theme matches only on the exact style and frame size, so a resize adds an entry and the
// older ones stay until ForgetThemes.
struct ThemeKey {
    uint32_t style = 0;
    int32_t w = 0, h = 0;
};
struct Kept {
    ThemeKey key;
    Screens::Theme theme;
};

// A deque keeps every theme at its place as more are made.
std::deque<Kept>& Themes() {
    static std::deque<Kept> themes;
    return themes;
}

// Centres a box 15 pixels narrower and 8 lower than the picture itself. For style 50015 (293 x
// 299) in a 1024 x 768 frame the origin is ((1024 - 278) / 2, (768 - 291) / 2) = (373, 238).
Screens::Theme Placed(uint32_t style, int32_t w, int32_t h) {
    Screens::Theme t = Screens::MakeTheme(style, w, h, true);
    const DialogArt& art = ArtOf(style);
    t.offset_x = (w - (art.width - 15)) / 2;
    t.offset_y = (h - (art.height - 8)) / 2;
    return t;
}

void Click() { HAL::Audio::Play(static_cast<int32_t>(kClick)); }

// Buttons act on the release; the press only sets State::held, which gives the pressed look.
bool LeftRelease(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT; }

// Takes its rectangles from MenuButtonRect, as MenuEvent does, so what is drawn and what can be
// clicked stay the same.
void DrawMenu(SDL_Renderer* renderer, const State& s, int32_t w, int32_t h) {
    const Screens::Theme& theme = MenuTheme(w, h);
    Screens::DrawBackground(renderer, theme);
    for (int32_t i = 0; i < 8; ++i) {
        Screens::Button b;
        b.rect = MenuButtonRect(w, h, i);
        b.label = Core::Strings::Get(kMenuButtons[static_cast<size_t>(i)].label);
        Screens::DrawButton(renderer, theme, b, Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held));
    }
}

void DrawMessageBox(SDL_Renderer* renderer, const State& s, int32_t w, int32_t h) {
    const Screens::Theme& theme = MenuTheme(w, h);
    Screens::DrawBackground(renderer, theme);
    // rest below is a view into this string, so it has to be a named local that outlives the loop.
    const std::string question = QuestionText(s.message);
    std::vector<std::string_view> lines;
    int32_t k = 0;
    const int32_t pitch = Rendering::Text::Height(20);
    std::string_view rest = question;
    // One pass for each part between line feeds, while k counts rows across all parts. For "a\nb"
    // the first pass finds the feed at 1, draws "a" and drops two characters; the second finds
    // none, takes the whole rest and ends. An empty text still makes one pass.
    while (true) {
        const size_t feed = rest.find('\n');
        Rendering::Text::Wrap(20, rest.substr(0, feed), 233, lines);
        for (std::string_view line : lines) {
            Rendering::Text::Draw(renderer, 20, theme.offset_x + 30, theme.offset_y + 80 + k * pitch, line, kBlack);
            ++k;
        }
        if (feed == std::string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    for (const bool first : {true, false}) {
        Screens::Button b;
        b.rect = ConfirmButton(theme, first);
        b.label = Core::Strings::Get(first ? 4003 : 4004);
        Screens::DrawButton(renderer, theme, b, Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held));
    }
}

void MenuEvent(State& s, const SDL_Event& e) {
    if (!LeftRelease(e)) return;
    for (int32_t i = 0; i < 8; ++i) {
        if (!Screens::Hit(MenuButtonRect(g_w, g_h, i), e.button.x, e.button.y)) continue;
        Click();
        const MenuButton& entry = kMenuButtons[static_cast<size_t>(i)];
        // The table row picks one of three paths. Label 9271 has no question but a dialog, so
        // statistics open at once; 9275 has neither, so the menu just closes with kNoResult; 9273
        // has question 9283, so kToMenus waits in pending until the message box is answered.
        if (entry.confirm == -1 && entry.dialog != kNone) {
            Open(entry.dialog);
        } else if (entry.confirm == -1) {
            s.dialog = kNone;
            s.result = entry.result;
        } else {
            s.dialog = kMessageBox;
            s.message = entry.confirm;
            s.pending = entry.result;
        }
        return;
    }
}

// The first button turns the pending answer into the result the loop reads. The second goes back
// to the game menu and leaves pending as it is, since MenuEvent writes it again whenever it opens
// the box.
void MessageBoxEvent(State& s, const SDL_Event& e) {
    if (!LeftRelease(e)) return;
    const Screens::Theme& theme = MenuTheme(g_w, g_h);
    if (Screens::Hit(ConfirmButton(theme, true), e.button.x, e.button.y)) {
        Click();
        s.dialog = kNone;
        s.result = s.pending;
    } else if (Screens::Hit(ConfirmButton(theme, false), e.button.x, e.button.y)) {
        Click();
        s.dialog = kGameMenu;
    }
}

// The dialog hotkeys, while no dialog is open.
bool Hotkey(State& s, const SDL_KeyboardEvent& key) {
    using Core::Hotkeys::Is;
    // The first match wins, so F10 opens the menu before any of the Is tests is tried. A key that
    // matches nothing returns false and goes on to the end-of-game test in HandleEvent.
    if (key.keysym.sym == SDLK_F10) Open(kGameMenu);
    else if (Is(key, 1, 61)) s.paused = !s.paused;
    else if (Is(key, 1, 57)) Open(kDiplomacy);
    else if (Is(key, 1, 59)) Open(kObjectives);
    else if (Is(key, 1, 60)) Open(kChatTo);
    else if (Is(key, 1, 43)) Open(kTechTree);
    else if (Is(key, 1, 62)) Open(kSaveGame);
    else if (Is(key, 1, 20)) Open(kChat);
    else return false;
    return true;
}

} // namespace

const DialogArt& ArtOf(uint32_t style) {
    for (const DialogArt& a : kDialogArt)
        if (a.style == style) return a;
    // Index 4 is style 50018's row, so the order of kDialogArt matters here.
    return kDialogArt[4];
}

State& S() {
    static State state;
    return state;
}

// The frame size stays 0 x 0 until the next Draw, so an event that comes before it is tested
// against a layout for an empty frame. Kept themes survive, as they depend on style and size and
// not on the game.
void Reset() {
    S() = State{};
    g_w = g_h = 0;
    // The row cache knows its scenario by address only, and a new game's scenario could lie at the
    // old one.
    ForgetObjectiveRows();
}

int32_t FrameW() { return g_w; }
int32_t FrameH() { return g_h; }

// The preparation runs before s.dialog changes, so the helpers called here still see the previous
// dialog in the state.
void Open(Dialog dialog) {
    State& s = S();
    switch (dialog) {
    case kOptions: OpenOptionsDialog(); break;
    case kStatistics: Achievements::Open(s.stats); break;
    case kTechTree: Screens::TechTree::OpenInGame(); break;
    // Open gets no world to read the stances from, so it leaves a flag and the next Draw loads
    // them.
    case kDiplomacy: s.refresh_diplomacy = true; break;
    case kChatTo:
    case kChat: OpenChat(s); break;
    case kSaveGame: OpenSave(s, Screens::SavedGamesDir()); break;
    default: break;
    }
    // A number outside 0 to 10 leaves the current dialog, tab and scroll alone.
    if (dialog < kNone || dialog > kChat) return;
    s.dialog = dialog;
    s.tab = s.scroll = 0;
}

// The end of the game where a player looks: the notice large on a band of the game menu's art across the
// world view, and once a click leads on, a line under it that says so.
void DrawGameOver(SDL_Renderer* renderer, const State& s, int32_t w, int32_t h) {
    const SDL_Rect v = Rendering::UIRenderer::ViewRect(w, h);
    const std::string& notice = Core::Strings::Get(s.game_over_text);
    const std::string& hint = Core::Strings::Get(kGameOverHint);
    const int32_t big = Rendering::Text::Height(kGameOverFont), small = Rendering::Text::Height(kGameOverHintFont);
    const int32_t wide = std::max(Rendering::Text::Width(kGameOverFont, notice), Rendering::Text::Width(kGameOverHintFont, hint));
    // The band is the wider text plus 120, at least 200 and otherwise at most the view less 20: a
    // text of 300 in a view of 1024 gives 420. The inner max keeps the upper limit from falling
    // below 200, because std::clamp needs its limits in order; a view of 180 gives a band of 200.
    const int32_t bw = std::clamp(wide + 120, 200, std::max(200, v.w - 20)), bh = big + small + 40;
    // The band's middle lies a third of the way down the view: with a view 600 high and a band of
    // 80 it starts 200 - 40 = 160 below the view's top.
    const SDL_Rect band{v.x + (v.w - bw) / 2, v.y + v.h / 3 - bh / 2, bw, bh};
    // A copy, because the tiling and origin set next must not reach the kept theme that the menu
    // draws with.
    Screens::Theme art = MenuTheme(w, h);
    art.tiled = true;
    art.offset_x = band.x;
    art.offset_y = band.y;
    Screens::BlitBackground(renderer, art, static_cast<uint32_t>(art.palette_file), band);
    const SDL_Color edges[2] = {kBlack, SDL_Color{200, 160, 64, 255}};
    // Two one-pixel outlines, black on the rim and the lighter colour one pixel inside it.
    for (int32_t i = 0; i < 2; ++i) {
        SDL_SetRenderDrawColor(renderer, edges[i].r, edges[i].g, edges[i].b, 255);
        const SDL_Rect edge{band.x + i, band.y + i, band.w - 2 * i, band.h - 2 * i};
        SDL_RenderDrawRect(renderer, &edge);
    }
    const int32_t cx = band.x + band.w / 2;
    Screens::DrawText(renderer, kGameOverFont, cx, band.y + 14, notice, kWhite, kBlack, 1, true);
    // HandleEvent makes the same test, so the hint shows just while a click would be taken; at
    // exactly 1500 ms it is still too early for both.
    if (!s.game_over_clicked && HAL::Clock::Ticks() - s.game_over_time > kGameOverWaitMs)
        Screens::DrawText(renderer, kGameOverHintFont, cx, band.y + 22 + big, hint, kWhite, kBlack, 1, true);
}

void Draw(SDL_Renderer* renderer, ECS::Simulation& world, int32_t w, int32_t h) {
    State& s = S();
    g_w = w;
    g_h = h;
    // The end notice and the pause text give way to an open dialog and return when it closes.
    if (s.game_over_text >= 0 && s.dialog == kNone) DrawGameOver(renderer, s, w, h);
    if (s.paused && s.dialog == kNone) {
        const SDL_Rect v = Rendering::UIRenderer::ViewRect(w, h);
        Screens::DrawTextIn(renderer, 1, SDL_Rect{v.x + (v.w - 600) / 2, v.y + (v.h - 60) / 2, 600, 60},
                            Core::Strings::Get(9001), kWhite, kBlack, true);
    }
    switch (s.dialog) {
    case kGameMenu: DrawMenu(renderer, s, w, h); break;
    case kOptions: DrawOptionsDialog(renderer, w, h); break;
    case kObjectives: DrawObjectives(renderer, world, w, h); break;
    case kDiplomacy:
        // Loaded once per opening. Doing it every frame would overwrite the choices the player has
        // pending in the dialog.
        if (s.refresh_diplomacy) {
            ReloadDiplomacy(s, world.registry);
            s.refresh_diplomacy = false;
        }
        DrawDiplomacy(renderer, world, w, h);
        break;
    case kChatTo: DrawChat(renderer, world, w, h); break;
    case kChat: DrawChatLine(renderer, w, h); break;
    case kMessageBox: DrawMessageBox(renderer, s, w, h); break;
    case kSaveGame: DrawSave(renderer, w, h); break;
    case kTechTree: Screens::TechTree::Draw(renderer, &world.registry, w, h); break;
    case kStatistics:
        s.stats.over = s.game_over_text >= 0;
        // A campaign game needs both a scenario path and a campaign index of 0 or more; one alone
        // doesn't count.
        s.stats.campaign = !world.setup.scenario_path.empty() && world.setup.campaign_index >= 0;
        s.stats.restart = s.local_game;
        Achievements::Draw(renderer, world, w, h, s.stats, s.pointer_x, s.pointer_y, s.held);
        break;
    default: break;
    }
}

// The order of the tests decides who gets an event: pointer tracking, the tree, hotkeys and the
// end click, the dialogs that handle their own keys, then Escape, then the rest. Moving a test up
// or down changes which keys a dialog can receive.
bool HandleEvent(const SDL_Event& e, ECS::Simulation& world) {
    State& s = S();
    // Tracked before any routing, so the hover and pressed looks are right whichever dialog is
    // open or opens next.
    if (e.type == SDL_MOUSEMOTION) {
        s.pointer_x = e.motion.x;
        s.pointer_y = e.motion.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        s.pointer_x = e.button.x;
        s.pointer_y = e.button.y;
        if (e.button.button == SDL_BUTTON_LEFT) s.held = e.type == SDL_MOUSEBUTTONDOWN;
    }
    const bool escape = e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE;

    // The tree takes every event while it shows, hotkeys included.
    if (s.dialog == kTechTree) {
        // An answer of 1 keeps the tree open; any other closes it, and the event counts as used
        // either way.
        if (Screens::TechTree::HandleEvent(e, g_w, g_h) != 1) s.dialog = kNone;
        return true;
    }
    if (s.dialog == kNone) {
        if (e.type == SDL_KEYDOWN && Hotkey(s, e.key)) return true;
        // The release of any mouse button counts here, not just the left. The clicked flag makes
        // kAfterGame go out once; later clicks fall through to the game.
        if (s.game_over_text >= 0 && !s.game_over_clicked && e.type == SDL_MOUSEBUTTONUP &&
            HAL::Clock::Ticks() - s.game_over_time > kGameOverWaitMs) {
            s.game_over_clicked = true;
            s.result = kAfterGame;
            return true;
        }
        return false;
    }

    if (s.dialog == kChatTo || s.dialog == kChat) {
        if (ChatEvent(s, e, world)) return true;
        // The one-line chat lets unused mouse motion through to the game, while the full chat
        // dialog swallows it.
        if (s.dialog == kChat) return e.type != SDL_MOUSEMOTION;
        return true;
    }
    if (s.dialog == kSaveGame) {
        SaveEvent(s, e);
        return true;
    }
    if (s.dialog == kStatistics) {
        // Set again before the handler runs, as the game may have ended since the last Draw.
        s.stats.over = s.game_over_text >= 0;
        s.stats.restart = s.local_game;
        switch (Achievements::HandleEvent(s.stats, e, g_w, g_h)) {
        case Achievements::Answer::kClose: s.dialog = kNone; break;
        case Achievements::Answer::kLeave: s.dialog = kNone, s.result = kToMenus; break;
        case Achievements::Answer::kAgain: s.dialog = kNone, s.result = kRestart; break;
        default: break;
        }
        return true;
    }
    // Chat, save, statistics and the tree have returned by now and deal with Escape in their own
    // handlers. From the message box it leads one step back to the menu, like the second button,
    // and elsewhere it closes the dialog.
    if (escape) {
        if (s.dialog == kMessageBox) s.dialog = kGameMenu;
        else s.dialog = kNone;
        return true;
    }
    switch (s.dialog) {
    case kGameMenu: MenuEvent(s, e); break;
    case kMessageBox: MessageBoxEvent(s, e); break;
    case kOptions: OptionsDialogEvent(s, e); break;
    case kObjectives: ObjectivesEvent(s, e, world); break;
    case kDiplomacy: DiplomacyEvent(s, e, world); break;
    default: break;
    }
    return true;
}

// The text id doubles as the "already over" flag, so the first outcome stands: after a victory, a
// later call with victory false still answers 9004 and plays nothing.
int32_t GameOver(bool victory, bool local) {
    State& s = S();
    if (s.game_over_text >= 0) return s.game_over_text;
    s.game_over_text = victory ? 9004 : 9005;
    s.local_game = local;
    s.game_over_time = HAL::Clock::Ticks();
    HAL::Audio::Play(victory ? 50320 : 50321);
    return s.game_over_text;
}

const Screens::Theme& GameDialogTheme(uint32_t style, int32_t w, int32_t h) {
    std::deque<Kept>& themes = Themes();
    for (const Kept& k : themes)
        if (k.key.style == style && k.key.w == w && k.key.h == h) return k.theme;
    themes.push_back(Kept{ThemeKey{style, w, h}, Placed(style, w, h)});
    return themes.back().theme;
}

// Ends every theme reference handed out so far, so none may be held across this call.
void ForgetThemes() { Themes().clear(); }

const Screens::Theme& MenuTheme(int32_t w, int32_t h) { return GameDialogTheme(kMenuStyle, w, h); }

void DrawTitle(SDL_Renderer* renderer, const Screens::Theme& theme, uint32_t style, int32_t id) {
    const DialogArt& art = ArtOf(style);
    int32_t cx = art.title_x, ty = art.title_y;
    // Styles without a title place of their own, such as 50015, are centred on the background at
    // height 34.
    if (cx <= 0) {
        cx = Screens::BackgroundSize(theme).w / 2;
        ty = 34;
    }
    const std::string text = Core::Strings::Get(id);
    // The place is the text's centre, so half its width and 11 pixels come off. Style 50016 with a
    // text 100 wide starts at 247 - 50 = 197 across and 28 - 11 = 17 down from the origin.
    Rendering::Text::DrawShadowed(renderer, 1, theme.offset_x + cx - Rendering::Text::Width(1, text) / 2,
                                  theme.offset_y + ty - 11, text, theme.ink_text1, theme.ink_text2);
}

std::string QuestionText(int32_t id) {
    // A copy, so the mark isn't added to the string table again on each frame.
    std::string question = Core::Strings::Get(id);
    if (id == 9283) question += "?";
    return question;
}

// The buttons span 30 to 140 and 153 to 263 from the origin. Drawing and hit testing both use
// this.
SDL_Rect ConfirmButton(const Screens::Theme& theme, bool first) {
    return SDL_Rect{theme.offset_x + (first ? 30 : 153), theme.offset_y + 229, 110, 30};
}

void DrawArt(SDL_Renderer* renderer, uint32_t picture, int32_t frame, int32_t x, int32_t y, int32_t player) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const HAL::GraphicAtlas* atlas = cache.GetInterfaceAtlas(picture);
    if (!atlas || !atlas->texture || frame < 0 || static_cast<size_t>(frame) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[static_cast<size_t>(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect from{f.x, f.y, f.width, f.height};
    // The hotspot lands on (x, y): with x 100 and a hotspot_x of 10 the left edge is at 90.
    const SDL_Rect to{x - f.hotspot_x, y - f.hotspot_y, f.width, f.height};
    SDL_RenderCopy(renderer, atlas->texture, &from, &to);
    // Uses the same source rectangle, so the layer must be laid out like the atlas; it is drawn
    // second to cover the frame's own pixels.
    if (SDL_Texture* layer = cache.GetInterfacePlayerLayer(picture, player)) SDL_RenderCopy(renderer, layer, &from, &to);
}

int32_t FittedFont(int32_t font, std::string_view text, int32_t w, int32_t h) {
    const int32_t tw = Rendering::Text::Width(font, text), th = Rendering::Text::Height(font);
    if ((tw <= w && th <= h) || tw <= 0 || th <= 0) return font;
    // The tighter side decides: a text of 200 x 20 in 150 x 30 gives min(75, 150), so 75 percent.
    // Sides of zero or less count as 1, and the limit of 25 means a very long text can still stick
    // out. Text without width or height returned earlier, which keeps the divisors above 0.
    const int64_t percent = std::min<int64_t>(int64_t(100) * std::max(1, w) / tw, int64_t(100) * std::max(1, h) / th);
    return Rendering::Text::Scaled(font, static_cast<int32_t>(std::clamp<int64_t>(percent, 25, 100)));
}

// Rows are 35 apart and 30 high, leaving gaps of 5 where a click hits nothing. Button 7 starts at
// 9 + 245 = 254 below the origin.
SDL_Rect MenuButtonRect(int32_t w, int32_t h, int32_t i) {
    const Screens::Theme& theme = MenuTheme(w, h);
    return SDL_Rect{theme.offset_x + 26, theme.offset_y + 9 + 35 * i, 240, 30};
}

} // namespace GameDialogs
