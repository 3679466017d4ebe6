// The diplomacy dialog: every player with civilisation and stance; the local player's choices of stance,
// pending tributes and the allied-victory flag, turned into commands on confirmation.

#include "dialogs/DialogParts.h"

#include "core/CommandQueue.h"
#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "screens/kit/ScreenText.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/match/Tribute.h"
#include "sim/world/Simulation.h"
#include "ui/MessageLines.h"
#include "ui/TextRenderer.h"
#include "ui/UnitPanel.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace GameDialogs {

namespace {

constexpr uint32_t kStyleDiplomacy = 50014;
constexpr SDL_Color kWhiteDiplomacy{255, 255, 255, 255};
constexpr SDL_Color kBlackDiplomacy{0, 0, 0, 255};
constexpr int32_t kFont = 3;
// The layout's text lines stand 16 pixels apart (the two-line heading, the rows' texts in their 30).
constexpr int32_t kLine = 15;

// The dialog's rectangles, shifted by the theme's offset. Drawing and hit tests both take them
// from here, so what is seen and what is clicked move together.
struct Geometry {
    int32_t x = 0, y = 0;
    // Rows are 30 apart but stance buttons are 39 high, so neighbouring ones overlap by 9 pixels.
    // The eighth row's buttons span 342 to 381 and also reach into the allied-victory box, which
    // starts at 375.
    int32_t RowY(size_t k) const { return y + 132 + 30 * static_cast<int32_t>(k); }
    SDL_Rect Stance(size_t k, size_t j) const { return {x + kDipStanceX[j], RowY(k), 39, 39}; }
    SDL_Rect Column(size_t k, size_t j) const { return {x + kDipTributeX[j], RowY(k), 34, 30}; }
    SDL_Rect AlliedBox() const { return {x + 340, y + 375, 39, 39}; }
    SDL_Rect Help() const { return {x + 428, y + 381, 28, 28}; }
    SDL_Rect Bottom(size_t i) const { return {x + kDipBottomX[i], y + 419, 214, 28}; }
};

Geometry OfDiplomacy(const Screens::Theme& t) { return Geometry{t.offset_x, t.offset_y}; }

void ClickDiplomacy() { HAL::Audio::Play(static_cast<int32_t>(kClick)); }

// Font 3, at a size whose lines fit the layout's when its face is set larger.
int32_t TextFont() {
    // The size is a percentage: a face 20 pixels high gives 100 * 15 / 20 = 75. It does not go
    // below 25, so a very tall face can still exceed the line.
    const int32_t h = Rendering::Text::Height(kFont);
    if (h <= kLine) return kFont;
    return Rendering::Text::Scaled(kFont, std::max(25, 100 * kLine / h));
}

void Heading(SDL_Renderer* renderer, int32_t x, int32_t y, int32_t id, Screens::Align align) {
    Screens::DrawText(renderer, TextFont(), x, y, Core::Strings::Get(id), kBlackDiplomacy, kBlackDiplomacy, align, false);
}

void Light(SDL_Renderer* renderer, int32_t x, int32_t y, const std::string& text, Screens::Align align) {
    Screens::DrawText(renderer, TextFont(), x, y, text, kWhiteDiplomacy, kBlackDiplomacy, align, true);
}

// The text cut at a character, with "..." after it, where it would run past width.
std::string Fit(int32_t font, std::string text, int32_t width) {
    // Text that fits is returned unchanged; the dots count towards the width only once something
    // has to be cut.
    if (Rendering::Text::Width(font, text) <= width) return text;
    // Each pass removes one whole UTF-8 character: cut steps back over continuation bytes
    // (10xxxxxx) to the lead byte. For a final two-byte character both bytes go, so no broken
    // sequence is left. The text shrinks every time, so the loop ends; if nothing fits, the dots
    // alone are returned.
    while (!text.empty()) {
        size_t cut = text.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
        if (Rendering::Text::Width(font, text + "...") <= width) break;
    }
    return text + "...";
}

// A name keeps to its plate, clear of the civilisation's column: on one line when it fits, else on two
// lines of a smaller face, cut with "..." only when even those do not hold it.
void DrawName(SDL_Renderer* renderer, int32_t x, int32_t top, const std::string& name) {
    // The plate starts at x + 35 and so ends at x + 139, before the civilisation text placed at x
    // + 186. Two lines of at most 12 pixels each take 24 of the row's 30.
    constexpr int32_t kPlate = 104, kHalf = 12;
    if (Rendering::Text::Width(TextFont(), name) <= kPlate) {
        Light(renderer, x, top + 6, name, 0);
        return;
    }
    const int32_t h = std::max(1, Rendering::Text::Height(kFont));
    // Same percentage rule as TextFont, but for 12 pixels: a height of 16 gives 1200 / 16 = 75,
    // again with 25 as the least.
    const int32_t small = h <= kHalf ? kFont : Rendering::Text::Scaled(kFont, std::max(25, 100 * kHalf / h));
    std::vector<std::string_view> lines;
    Rendering::Text::Wrap(small, name, kPlate, lines);
    bool fits = lines.size() == 2;
    // Each wrapped line is measured as well, since the number of lines alone does not show that
    // both stay within the plate.
    for (std::string_view line : lines) fits = fits && Rendering::Text::Width(small, line) <= kPlate;
    if (!fits) {
        Light(renderer, x, top + 6, Fit(TextFont(), name, kPlate), 0);
        return;
    }
    for (size_t i = 0; i < 2; ++i)
        Screens::DrawText(renderer, small, x, top + kHalf * static_cast<int32_t>(i), std::string(lines[i]), kWhiteDiplomacy, kBlackDiplomacy, 0, true);
}

// Any stance other than 0 and 1 gets the third string, matching how ReloadDiplomacy folds stances
// into columns.
int32_t StanceString(uint8_t stance) { return stance == 0 ? 9853 : stance == 1 ? 9854 : 9855; }

} // namespace

// Resource types and slots differ in the last two: gold is type 2 but slot 3, stone type 3 but
// slot 2. The -1 does not arise from this dialog, whose kTributeKind holds just 0 to 3.
int32_t TributeSlot(uint8_t kind) {
    switch (kind) {
    case 0: return 0;  // food
    case 1: return 1;  // wood
    case 2: return 3;  // gold
    case 3: return 2;  // stone
    default: return -1;
    }
}

// DrawDiplomacy and DiplomacyEvent both index rows by this order, so a change here moves the
// picture and the clicks together. The local player is skipped in the loop so that it is not
// listed twice.
std::vector<uint8_t> DiplomacyRows(const ECS::Registry& registry) {
    std::vector<uint8_t> rows;
    const uint8_t local = Core::g_local;
    if (ECS::Players::Find(registry, local)) rows.push_back(local);
    for (uint8_t p = 1; p <= 8; ++p)
        if (p != local && ECS::Players::Find(registry, p)) rows.push_back(p);
    return rows;
}

void ReloadDiplomacy(State& s, const ECS::Registry& registry) {
    const uint8_t local = Core::g_local;
    for (uint8_t i = 0; i <= 8; ++i) {
        const uint8_t stance = ECS::Diplomacy::StanceOf(registry, local, i);
        // The state keeps a column index, not the stance itself: 0 and 1 stay, and 3 becomes 2.
        // kDipStances turns it back on confirmation, so the two must agree.
        s.stances[i] = stance == 0 ? 0 : stance == 1 ? 1 : 2;
        s.tributes[i] = {};
    }
    // Along with the stances this is the starting point for the player's edits; confirmation
    // compares them with the world again and sends what differs.
    s.allied_victory = ECS::Diplomacy::AlliedVictory(registry, local);
}

void DrawDiplomacy(SDL_Renderer* renderer, const ECS::Simulation& world, int32_t w, int32_t h) {
    const State& s = S();
    const ECS::Registry& registry = world.registry;
    const Screens::Theme& theme = GameDialogTheme(kStyleDiplomacy, w, h);
    const Geometry g = OfDiplomacy(theme);
    const int32_t x = g.x, y = g.y;
    Screens::DrawBackground(renderer, theme);
    DrawTitle(renderer, theme, kStyleDiplomacy, 9851);
    Heading(renderer, x + 35, y + 109, 9862, 0);
    Heading(renderer, x + 186, y + 109, 9852, 1);
    Heading(renderer, x + 265, y + 93, 9865, 1);
    Heading(renderer, x + 265, y + 109, 9866, 1);
    Heading(renderer, x + 427, y + 93, 9864, 1);
    for (size_t j = 0; j < 3; ++j) Heading(renderer, x + kDipStanceHeadX[j], y + 109, 9853 + static_cast<int32_t>(j), 1);

    // Locked affects the stance buttons and the allied-victory flag; tributes can still be given.
    const bool locked = ECS::Diplomacy::Locked(registry);
    const uint8_t local = Core::g_local;
    const std::vector<uint8_t> rows = DiplomacyRows(registry);
    for (size_t k = 0; k < rows.size(); ++k) {
        const uint8_t u = rows[k];
        const int32_t top = g.RowY(k);
        DrawArt(renderer, kBadgePicture, 0, x + 34, top, u);
        DrawName(renderer, x + 35, top, Rendering::PlayerName(registry, u));
        const ECS::Players::Player* record = ECS::Players::Find(registry, u);
        if (record) Light(renderer, x + 186, top + 6, Core::Strings::Get(10230 + record->civilisation), 1);
        if (u != local) {
            // This is the other player's stance towards the local one. The buttons beside it show
            // the opposite direction, as currently chosen in the dialog and not yet sent.
            Light(renderer, x + 265, top + 6, Core::Strings::Get(StanceString(ECS::Diplomacy::StanceOf(registry, u, local))), 1);
            for (size_t j = 0; j < 3; ++j) {
                const bool chosen = s.stances[u] == j;
                int32_t frame = chosen ? 6 : 4;
                // Frames 4 and 6 are the plain and the chosen button, and one more is the pressed
                // look: a chosen button held under the pointer is 7. A locked game shows no
                // pressed look, as its clicks have no effect.
                if (s.held && !locked)
                    frame = 4 + (chosen ? 2 : 0) + (Screens::Hit(g.Stance(k, j), s.pointer_x, s.pointer_y) ? 1 : 0);
                Screens::DrawButtonArt(renderer, theme, frame, x + kDipStanceX[j], top);
            }
            for (size_t j = 0; j < 4; ++j) {
                const SDL_Rect c = g.Column(k, j);
                DrawArt(renderer, kTributePicture, kDipTributeFrame[j], c.x, c.y, 1);
                // A pending amount is written over the resource picture; zero leaves the picture
                // bare.
                if (s.tributes[u][j] > 0)
                    Screens::DrawTextIn(renderer, TextFont(), c, std::to_string(s.tributes[u][j]), kWhiteDiplomacy, kBlackDiplomacy, true);
            }
        } else if (record) {
            for (size_t j = 0; j < 4; ++j) {
                // The local player's row shows its stock where the others have tributes. kOwnStock
                // lists the types in the same column order as kTributeKind, so column 2 is stone
                // in every row.
                const int64_t stock = ECS::Players::Stock(*record, static_cast<Core::ResourceType>(kOwnStock[j]));
                Light(renderer, x + kDipTributeX[j] + 17, top + 6, std::to_string(stock), 1);
            }
        }
    }
    Screens::DrawButtonArt(renderer, theme, s.allied_victory ? Screens::kArtTick : 0, x + 340, y + 375);
    Light(renderer, x + 386, y + 386, Core::Strings::Get(9857), 0);

    Screens::Button help;
    help.rect = g.Help();
    help.label = "?";
    Screens::DrawButton(renderer, theme, help, Screens::StateOf(help, s.pointer_x, s.pointer_y, s.held));
    for (size_t i = 0; i < 3; ++i) {
        Screens::Button b;
        b.rect = g.Bottom(i);
        b.label = Core::Strings::Get(i == 0 ? 9858 : i == 1 ? 9859 : 9275);
        const Screens::State look = Screens::StateOf(b, s.pointer_x, s.pointer_y, s.held);
        // The confirm button looks hovered while idle, marking it as the default; the other two
        // keep their own look.
        Screens::DrawButton(renderer, theme, b, i == 0 && look == Screens::kNormal ? Screens::kHovered : look);
    }
}

void DiplomacyEvent(State& s, const SDL_Event& e, const ECS::Simulation& world) {
    // While refresh_diplomacy is set clicks are dropped, so nothing can be changed or confirmed in
    // that time.
    if (e.type != SDL_MOUSEBUTTONUP || e.button.button != SDL_BUTTON_LEFT || s.refresh_diplomacy) return;
    const ECS::Registry& registry = world.registry;
    const Geometry g = OfDiplomacy(GameDialogTheme(kStyleDiplomacy, FrameW(), FrameH()));
    const int32_t px = e.button.x, py = e.button.y;
    const bool locked = ECS::Diplomacy::Locked(registry);
    const uint8_t local = Core::g_local;
    const std::vector<uint8_t> rows = DiplomacyRows(registry);

    for (size_t k = 0; k < rows.size(); ++k) {
        const uint8_t u = rows[k];
        // The local row is passed over but still counts, which keeps k in step with the rows as
        // drawn.
        if (u == local) continue;
        // Stance buttons are tested from the top row down and before the allied-victory box, so a
        // shared strip goes to the upper row and, at the eighth row, to the stance.
        if (!locked)
            for (size_t j = 0; j < 3; ++j)
                if (Screens::Hit(g.Stance(k, j), px, py)) {
                    ClickDiplomacy();
                    s.stances[u] = static_cast<uint8_t>(j);
                    return;
                }
        for (size_t j = 0; j < 4; ++j) {
            if (!Screens::Hit(g.Column(k, j), px, py)) continue;
            // For the last column kind is 2 (gold), its slot is 3 and a shortfall posts string
            // 3004.
            const uint8_t kind = kTributeKind[j];
            // Each click adds 100. The sum is formed in 64 bits, and one above the limit is passed
            // on as kMaxAmount + 1, which leaves it to Check to judge the excess.
            const int64_t more = int64_t(s.tributes[u][j]) + 100;
            const int32_t amount = more > ECS::Tribute::kMaxAmount ? ECS::Tribute::kMaxAmount + 1 : static_cast<int32_t>(more);
            switch (ECS::Tribute::Check(registry, local, u, TributeSlot(kind), amount)) {
            case ECS::Tribute::Result::Done:
                ClickDiplomacy();
                // Check works on a const registry, so nothing is paid yet: the amount is only
                // noted and goes out as a command on confirmation. With another result the earlier
                // amount stays.
                s.tributes[u][j] = amount;
                break;
            case ECS::Tribute::Result::NoMarket:
                Rendering::Messages::Post(Core::Strings::Get(9863), Rendering::Messages::kWhite);
                break;
            case ECS::Tribute::Result::CannotPay:
                // The shortfall strings run food, wood, stone, gold, as everywhere in the interface.
                Rendering::Messages::Post(Core::Strings::Get(3001 + TributeSlot(kind)), Rendering::Messages::kWhite);
                break;
            default: break;
            }
            // A hit on a column ends the event whatever the result; refusals without a case above
            // pass silently.
            return;
        }
    }
    if (!locked && Screens::Hit(g.AlliedBox(), px, py)) {
        ClickDiplomacy();
        s.allied_victory = !s.allied_victory;
        return;
    }
    if (Screens::Hit(g.Bottom(1), px, py)) {
        ClickDiplomacy();
        // Drops the pending tributes only; the chosen stances and the allied-victory flag stay,
        // and so does the dialog.
        for (auto& row : s.tributes) row = {};
        return;
    }
    if (Screens::Hit(g.Bottom(0), px, py)) {
        ClickDiplomacy();
        Core::CommandQueue& queue = Core::CommandQueue::Get();
        // Only the local seat speaks: without a record of its own it has nothing to give or change.
        if (ECS::Players::Find(registry, local)) {
            for (const uint8_t u : rows) {
                if (u == local) continue;
                // Turns the column back into a stance, so column 2 gives 3; the min keeps the
                // index inside the three entries.
                const uint8_t stance = kDipStances[std::min<size_t>(s.stances[u], 2)];
                // Compared with the world as it is now, not as it was on opening, so an unchanged
                // stance queues nothing.
                if (!locked && stance != ECS::Diplomacy::StanceOf(registry, local, u))
                    queue.PushCommand(Core::DiplomacyCommand{u, stance, local});
                // Up to four commands per player, one for each resource with a pending amount,
                // sent even when stances are locked.
                for (size_t j = 0; j < 4; ++j)  // wood, food, stone, gold
                    if (s.tributes[u][j] > 0)
                        queue.PushCommand(Core::TributeCommand{u, static_cast<uint8_t>(TributeSlot(kTributeKind[j])),
                                                               s.tributes[u][j], local});
            }
            // Queued after all rows, and only when the flag differs from the world's.
            if (!locked && s.allied_victory != ECS::Diplomacy::AlliedVictory(registry, local))
                queue.PushCommand(Core::AlliedVictoryCommand{static_cast<uint8_t>(s.allied_victory), local});
        }
        // Closes even when the local player has no record and nothing was queued.
        s.dialog = kNone;
        return;
    }
    if (Screens::Hit(g.Bottom(2), px, py)) {
        ClickDiplomacy();
        // Leaves without queueing anything, so the world keeps its stances and no tribute is paid.
        s.dialog = kNone;
    }
}

} // namespace GameDialogs
