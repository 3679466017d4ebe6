// The chat dialog (ticks per player, allies, enemies, everybody) and the one-line chat over the world;
// both end in SendChat, which lets the cheat recogniser see the line first.

#include "dialogs/DialogParts.h"

#include "core/CommandQueue.h"
#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/GraphicCache.h"
#include "screens/kit/ScreenText.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/WorldSetup.h"
#include "sim/match/Cheats.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceLayout.h"
#include "ui/TextRenderer.h"
#include "ui/UnitPanel.h"

#include <algorithm>

namespace GameDialogs {

namespace {

constexpr uint32_t kStyleChat = 50017;
constexpr SDL_Color kBlackChat{0, 0, 0, 255};

void ClickChat() { HAL::Audio::Play(static_cast<int32_t>(kClick)); }

// Row is an index into Others, not a player number. Ticks are 39 high at a pitch of 30, so
// neighbours share 9 pixels; even row 7 ends at 102 + 210 + 39 = 351, above the buttons at 360.
SDL_Rect Tick(const Screens::Theme& t, size_t row) {
    return {t.offset_x + 40, t.offset_y + 102 + 30 * static_cast<int32_t>(row), 39, 39};
}

bool Enter(const SDL_Event& e) {
    return e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER);
}

// Acts on the release of the left button and tests the ticks, the three presets, Send and Cancel
// in that order; false leaves the event untaken.
bool ChatClick(State& s, const SDL_Event& e, const ECS::Simulation& world) {
    if (e.type != SDL_MOUSEBUTTONUP || e.button.button != SDL_BUTTON_LEFT) return false;
    const ECS::Registry& registry = world.registry;
    const Screens::Theme& theme = GameDialogTheme(kStyleChat, FrameW(), FrameH());
    const std::array<SDL_Rect, 6> r = ChatRects(theme);
    const int32_t px = e.button.x, py = e.button.y;
    // Built by the same call as in DrawChat, so row i means the same player in both. With local
    // player 2 and players 1 to 3 in the game, row 1 is player 3.
    const std::vector<uint8_t> others = Others(registry);
    for (size_t i = 0; i < others.size(); ++i) {
        // Rows are tried from the top, so a click in the strip two ticks share goes to the upper
        // one.
        if (!Screens::Hit(Tick(theme, i), px, py)) continue;
        ClickChat();
        s.recipients[others[i]] = !s.recipients[others[i]];
        return true;
    }
    for (size_t k = 0; k < 3; ++k) {
        if (!Screens::Hit(r[k], px, py)) continue;
        ClickChat();
        for (const uint8_t p : others) {
            const bool allied = ECS::Diplomacy::Allied(registry, Core::g_local, p);
            // A preset overwrites the ticks of all others instead of adding to them: 0 leaves the
            // allies, 1 the rest, 2 everybody. It uses the same Allied test as SendChat, so the
            // allies preset is recognised there as one group.
            s.recipients[p] = k == 0 ? allied : k == 1 ? !allied : true;
        }
        return true;
    }
    if (Screens::Hit(r[4], px, py)) {
        ClickChat();
        SendChat(world, s.chat.text, s.recipients);
        // The dialog closes whether or not SendChat queued anything, for instance with an empty
        // line or no tick set.
        s.dialog = kNone;
        return true;
    }
    if (Screens::Hit(r[5], px, py)) {
        ClickChat();
        s.dialog = kNone;
        return true;
    }
    return false;
}

} // namespace

std::vector<uint8_t> Others(const ECS::Registry& registry) {
    std::vector<uint8_t> others;
    for (uint8_t p = 1; p <= 8; ++p)
        if (p != Core::g_local && ECS::Players::Find(registry, p)) others.push_back(p);
    return others;
}

// DrawChat and ChatClick pick these by index, so the order must stay: 0 to 2 presets, 3 the text
// field, 4 Send, 5 Cancel.
std::array<SDL_Rect, 6> ChatRects(const Screens::Theme& t) {
    const int32_t x = t.offset_x, y = t.offset_y;
    return {{{x + 40, y + 360, 163, 30},
             {x + 213, y + 360, 163, 30},
             {x + 386, y + 360, 163, 30},
             {x + 40, y + 405, 511, 26},
             {x + 125, y + 459, 160, 30},
             {x + 305, y + 459, 160, 30}}};
}

void OpenChat(State& s) {
    // Fills index 0 and the local player's entry too; they do no harm because SendChat looks up
    // only the players of Others.
    s.recipients.fill(true);
    s.chat.text.clear();
    s.chat.font = 20;
    s.chat.limit = kChatLimit;
    s.chat.active = true;
}

void DrawChat(SDL_Renderer* renderer, const ECS::Simulation& world, int32_t w, int32_t h) {
    State& s = S();
    const Screens::Theme& theme = GameDialogTheme(kStyleChat, w, h);
    const int32_t x = theme.offset_x, y = theme.offset_y;
    Screens::DrawBackground(renderer, theme);
    DrawTitle(renderer, theme, kStyleChat, 9832);
    Rendering::Text::Draw(renderer, 20, x + 40, y + 80, Core::Strings::Get(9831), kBlackChat);
    const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const std::vector<uint8_t> others = Others(world.registry);
    for (size_t i = 0; i < others.size(); ++i) {
        const uint8_t p = others[i];
        const SDL_Rect tick = Tick(theme, i);
        Screens::DrawButtonArt(renderer, theme, s.recipients[p] ? Screens::kArtTick : 0, tick.x, tick.y);
        const HAL::PaletteColor c = cache.GetPaletteColor(cache.PaletteIndexForPlayer(p, 4));
        Rendering::Text::DrawShadowed(renderer, 20, x + 90, tick.y + 8, Rendering::PlayerName(world.registry, p),
                                      SDL_Color{c.r, c.g, c.b, 255}, kBlackChat);
    }
    const std::array<SDL_Rect, 6> r = ChatRects(theme);
    for (size_t k = 0; k < 3; ++k) {
        Screens::Button b;
        b.rect = r[k];
        b.label = Core::Strings::Get(9833 + static_cast<int32_t>(k));
        Screens::DrawButton(renderer, theme, b, Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held));
    }
    // The field's place follows the window, so it is set at each draw. The font is set again with
    // it because DrawChatLine leaves a scaled one in the same field.
    s.chat.rect = r[3];
    s.chat.font = 20;
    Screens::DrawTextField(renderer, theme, s.chat);
    for (size_t k = 4; k < 6; ++k) {
        Screens::Button b;
        b.rect = r[k];
        b.label = Core::Strings::Get(k == 4 ? 4001 : 4002);
        const Screens::State look = Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held);
        // Send wears the hovered look while idle, which marks it as the button Enter stands for.
        Screens::DrawButton(renderer, theme, b, k == 4 && look == Screens::kNormal ? Screens::kHovered : look);
    }
}

void DrawChatLine(SDL_Renderer* renderer, int32_t w, int32_t h) {
    State& s = S();
    const int32_t size = std::clamp(Core::Profile::Current().text_size, 100, 200);
    const SDL_Rect v = Rendering::UIRenderer::ViewRect(w, h);
    // Sizes are percentages rounded to the nearest pixel: at 150 the field is 780 by 36 at x 6.
    // Its width is capped at w - 8, and x is at most 8 (at 200), so the right edge stays within
    // the window.
    s.chat.rect = SDL_Rect{(4 * size + 50) / 100, v.y + (111 * size + 50) / 100, std::min(w - 8, (520 * size + 50) / 100),
                           (24 * size + 50) / 100};
    s.chat.font = Rendering::Text::Scaled(20, size);
    // The field lies left of the dialog's centred picture: its shaded ground is tiled from a point
    // inside the picture's border, so that all of it is the one shade of wood.
    Screens::Theme theme = GameDialogTheme(kStyleChat, w, h);
    // theme is a local copy, so tiling and the moved offsets end with this draw.
    theme.tiled = true;
    theme.offset_x = s.chat.rect.x - 24;
    theme.offset_y = s.chat.rect.y - 24;
    Screens::DrawTextField(renderer, theme, s.chat);
}

void SendChat(const ECS::Simulation& world, const std::string& text, const std::array<bool, 9>& recipients) {
    const uint8_t local = Core::g_local;
    // Without a seat from 1 to 8 nothing is sent, not even a cheat.
    if (text.empty() || local < 1 || local > 8) return;
    const ECS::Registry& registry = world.registry;
    Core::CommandQueue& queue = Core::CommandQueue::Get();
    const Core::GameSetup* setup = ECS::Standing::SetupOf(registry);
    // This comes before the check for other players, so cheats also work in a game with nobody
    // else. A recognised line goes out as a cheat alone and is not shown as chat.
    if (setup && setup->cheats) {
        if (const int32_t code = ECS::Cheats::Recognise(text); code != 0) {
            queue.PushCommand(Core::CheatCommand{code, local});
            return;
        }
    }
    const std::vector<uint8_t> others = Others(registry);
    if (others.empty()) return;
    // allies stays true only while the ticks match the alliances exactly. With others 1, 3 and 4
    // and only 3 allied, ticking 3 alone keeps it true; ticking 3 and 4 makes it false and sends
    // two single messages.
    bool all = true, any = false, allies = true;
    for (const uint8_t p : others) {
        all = all && recipients[p];
        any = any || recipients[p];
        const bool ally = ECS::Diplomacy::Allied(registry, local, p);
        allies = allies && recipients[p] == ally;
    }
    // Must come before the allies case: with no allies and no ticks every comparison matches, and
    // a message to nobody would be queued.
    if (!any) return;
    // Tested before allies because both are true when everybody is allied and ticked.
    if (all) {
        queue.PushCommand(Core::ChatCommand{0, 0, text, local});
    } else if (allies) {
        queue.PushCommand(Core::ChatCommand{1, 0, text, local});
    } else {
        // Kind 2 names its recipient in the second field, so each ticked player gets a command of
        // its own; kinds 0 and 1 carry 0 there.
        for (const uint8_t p : others)
            if (recipients[p]) queue.PushCommand(Core::ChatCommand{2, p, text, local});
    }
}

bool ChatEvent(State& s, const SDL_Event& e, const ECS::Simulation& world) {
    if (Enter(e)) {
        std::array<bool, 9> everybody;
        everybody.fill(true);
        // The one-line chat shows no ticks, so it sends to everybody whatever s.recipients holds;
        // the full dialog sends to its ticks.
        SendChat(world, s.chat.text, s.dialog == kChat ? everybody : s.recipients);
        s.dialog = kNone;
        return true;
    }
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) {
        s.dialog = kNone;
        return true;
    }
    if (Screens::TypeIntoField(s.chat, e)) return true;
    // Reached only by events the text field did not take; the one-line chat has no buttons, so its
    // clicks are left to others.
    return s.dialog == kChatTo && ChatClick(s, e, world);
}

} // namespace GameDialogs
