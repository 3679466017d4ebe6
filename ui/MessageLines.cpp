/*
 * Turns game events, chat, trigger output and relic changes into timed text lines, and draws them
 * with three instruction slots over the world view. Update compares each source with a read
 * position or last value kept in the shared State, so what was taken in once is not announced
 * again; Hear words the events, and lines enter the list through Post. Draw reads that list and
 * also clears slots that ran out and ends a review that timed out. Reset puts the read positions
 * back to zero, so after a load SkipToEnd has to run before the next Update, or the old log
 * entries would be announced.
 */
#include "ui/MessageLines.h"

#include "core/ConfigManager.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "platform/Music.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Chat.h"
#include "sim/Components.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Standing.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "ui/Format.h"
#include "ui/InterfaceLayout.h"
#include "ui/TextRenderer.h"
#include "ui/UnitPanel.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace Rendering::Messages {

namespace C = ECS::Components;
using Kind = ECS::Events::Kind;

// Built on first use. Reset assigns over the same object, so references to it stay valid.
State& S() {
    static State s;
    return s;
}

namespace {

// The difference is taken unsigned and read as signed, so it survives the tick counter's wrap:
// expiry 5 at now 4294967290 gives 11, still live. An expiry equal to now is over, and expiries
// must lie less than 2^31 ms ahead.
bool Live(uint32_t expiry, uint32_t now) { return static_cast<int32_t>(expiry - now) > 0; }

// An entry filled with its arguments, cut on a character boundary.
std::string Entry(int32_t id, std::initializer_list<FormatArg> args) {
    return Rendering::Format(Core::Strings::Get(id), args, kMaxTextBytes);
}

// May return null when neither source has a setup; Years copes with that.
const Core::GameSetup* SetupFor(const ECS::Registry& registry) {
    if (const ECS::Victory::State* v = ECS::Victory::Read(registry)) return &v->setup;
    return ECS::Standing::SetupOf(registry);
}

// The countdown's years: the setup's when above 0, else by map size.
int32_t Years(const ECS::Registry& registry, bool relics) {
    const Core::GameSetup* setup = SetupFor(registry);
    const int32_t set = setup ? (relics ? setup->relic_years : setup->wonder_years) : 0;
    if (set > 0) return set;
    // Without a setup 120 tiles are assumed, which gives 200 years. The limits below are
    // exclusive: 199 tiles give 200 years, 200 give 300, and 240 or more give 400.
    const int32_t tiles = setup ? setup->map_tiles : 120;
    if (tiles < 200) return 200;
    if (tiles < 220) return 300;
    if (tiles < 240) return 350;
    return 400;
}

// Both players have records and share a team that is not 0.
bool SameTeam(const ECS::Registry& registry, uint8_t a, uint8_t b) {
    const ECS::Players::Player* pa = ECS::Players::Find(registry, a);
    const ECS::Players::Player* pb = ECS::Players::Find(registry, b);
    return pa && pb && pa->team != 0 && pa->team == pb->team;
}

bool WonderUnit(int32_t unit) { return Audio::Notices::IsWonder(unit); }

} // namespace

SDL_Color PlayerColour(uint8_t player) {
    const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const HAL::PaletteColor c = cache.GetPaletteColor(cache.PaletteIndexForPlayer(player, 4));
    return SDL_Color{c.r, c.g, c.b, 255};
}

// A text repeated while it is live among the last 7 lines takes over the earlier expiry, so
// repeating does not prolong it: posted at 1000 ms and again at 5000 ms, both end at 11000 ms.
void Post(const std::string& text, SDL_Color colour) {
    State& s = S();
    const uint32_t now = HAL::Clock::Ticks();
    uint32_t expiry = now + kLineMs;
    const size_t from = s.lines.size() > 7 ? s.lines.size() - 7 : 0;
    for (size_t i = from; i < s.lines.size(); ++i) {
        if (s.lines[i].text == text && Live(s.lines[i].expiry, now)) {
            expiry = s.lines[i].expiry;
            break;
        }
    }
    s.lines.push_back(Line{text, colour, expiry});
    while (s.lines.size() > kMaxLines) s.lines.pop_front();
    // A new line ends scrolling back. This also keeps the offset within the list, since lines are
    // removed from the front only here.
    s.review_offset = 0;
}

// Moves the offset within 0 to size - 1, in 64 bits so that a huge delta cannot overflow: with 5
// lines, offset 3 and delta 4 give 4. Each call restarts the review's time, even when the offset
// stays the same.
void Review(int32_t delta) {
    State& s = S();
    const int64_t max = s.lines.empty() ? 0 : static_cast<int64_t>(s.lines.size()) - 1;
    const int64_t offset = std::clamp<int64_t>(static_cast<int64_t>(s.review_offset) + delta, 0, max);
    s.review_offset = static_cast<int32_t>(offset);
    s.review_time = HAL::Clock::Ticks();
}

// Also sets local_game back to true, so a value set before the call is lost.
void Reset() { S() = State{}; }

std::string Format(int32_t id, const std::string& argument) { return Entry(id, {argument}); }

bool IsWonder(const ECS::Registry& registry, ECS::Entity entity) {
    // The event may be heard after its entity is gone; then the answer is false and the caller
    // posts nothing.
    if (entity == ECS::kNull || !registry.Valid(entity)) return false;
    const C::Identity* identity = registry.TryGet<C::Identity>(entity);
    return identity && registry.Has<C::Building>(entity) && WonderUnit(identity->unit);
}

// Chooses the string by how the viewing player stands to the event's player, and posts it in
// white. Events that do not concern the viewer leave without a line.
void Hear(const ECS::Registry& registry, const ECS::Events::Event& e, uint8_t player) {
    const auto name = [&](uint8_t p) { return Rendering::PlayerName(registry, p); };
    const auto post = [](const std::string& text) { Post(text, kWhite); };
    switch (e.kind) {
    case Kind::BuildingFinished:
        if (!IsWonder(registry, e.entity)) return;
        if (e.player == player) post(Entry(3020, {Years(registry, false)}));
        else post(Entry(SameTeam(registry, e.player, player) ? 3021 : 3022, {name(e.player), Years(registry, false)}));
        return;
    case Kind::ResearchFinished: {
        // Independent of the age notice below: one finished technology is tested for both.
        if (e.player != player && ECS::Techs::Spies(ECS::Data::Of(registry), e.value) &&
            ECS::Diplomacy::StanceOf(registry, e.player, player) == 3)
            post(Entry(3099, {}));
        for (int i = 1; i <= 3; ++i) {
            const int32_t tech = ECS::Techs::AgeTech(registry, e.player, i);
            // A negative id means no match, even if the event's value is negative too. Ages 1 to 3
            // use strings 3036 to 3038.
            if (tech >= 0 && tech == e.value) {
                post(Entry(3035 + i, {name(e.player)}));
                break;
            }
        }
        return;
    }
    case Kind::Died:
        if (!IsWonder(registry, e.entity)) return;
        if (e.player == player) post(Entry(3023, {}));
        else post(Entry(3024, {name(e.player)}));
        return;
    case Kind::PlayerOut:
        post(Entry(3014, {name(e.player)}));
        return;
    case Kind::TributePaid: {
        if (e.player != player) return;
        // The string ids do not follow the order of the values: 0 gives 3016, 1 gives 3015, 2
        // gives 3017, and other values give 3009.
        const int32_t id = e.value == 0 ? 3016 : e.value == 1 ? 3015 : e.value == 2 ? 3017 : 3009;
        post(Entry(id, {name(e.otherPlayer), e.amount}));
        return;
    }
    case Kind::DiplomacyChanged: {
        // Only the player the change is aimed at hears of it.
        if (e.otherPlayer != player || e.player == player) return;
        const int32_t id = e.value == 0 ? 3026 : e.value == 1 ? 3025 : 3027;
        post(Entry(id, {name(e.player)}));
        return;
    }
    case Kind::ConstructionBegun:
        // Here the value carries the unit id, so the entity is not looked up.
        if (!WonderUnit(e.value)) return;
        if (e.player == player) post(Entry(3058, {}));
        else post(Entry(3019, {name(e.player)}));
        return;
    case Kind::ProductionHalted:
        if (e.player == player) post(Entry(e.amount != 0 ? 3076 : 3075, {}));
        return;
    case Kind::SiteTaken:
        if (e.player == player) post(Entry(3094, {}));
        return;
    case Kind::Treason:
        if (e.player != player && ECS::Diplomacy::StanceOf(registry, e.player, player) == 3) post(Entry(37166, {}));
        return;
    default:
        return;
    }
}

void Update(const ECS::Registry& registry, uint8_t player) {
    State& s = S();
    const uint32_t now = HAL::Clock::Ticks();

    if (const ECS::Events::Log* log = ECS::Events::Read(registry)) {
        if (log->tick < s.events_heard) s.events_heard = 0;  // a new world
        for (const ECS::Events::Event& e : log->events)
            if (e.tick > s.events_heard) Hear(registry, e, player);
        // The log's own tick is stored, not the newest event's. Events of a tick must therefore be
        // in the log before Update reads it.
        s.events_heard = log->tick;
    }

    if (const ECS::Chat::Log* chat = ECS::Chat::Read(registry)) {
        uint64_t newest = 0;
        for (const ECS::Chat::Line& l : chat->lines) newest = std::max(newest, l.tick);
        // A newest line older than the read position means another game's log, so reading starts
        // over: position 500 with newest 40 goes back to 0.
        if (newest < s.chat_heard) s.chat_heard = 0;
        // The new position is gathered apart, because raising chat_heard inside the loop would
        // drop the second of two lines with the same tick.
        uint64_t heard = s.chat_heard;
        for (const ECS::Chat::Line& l : chat->lines) {
            if (l.tick <= s.chat_heard) continue;
            heard = std::max(heard, l.tick);
            // The range test comes first to keep the shift within the 16 player bits. Recipients 5
            // reaches players 0 and 2.
            if (player > 15 || !(l.recipients >> player & 1u)) continue;
            Post(Rendering::PlayerName(registry, l.sender) + ": " + l.text, PlayerColour(l.sender));
        }
        s.chat_heard = heard;
    }

    if (const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(registry)) {
        int64_t newest = 0;
        for (const ECS::Triggers::Shown& l : display->lines) newest = std::max(newest, l.stamp);
        if (newest < s.display_heard) s.display_heard = 0;
        int64_t heard = s.display_heard;
        for (const ECS::Triggers::Shown& l : display->lines) {
            if (l.stamp <= s.display_heard) continue;
            heard = std::max(heard, l.stamp);
            // Positions outside the three slots go to the nearest one: -1 to slot 0, 7 to slot 2.
            Instruction& slot = s.instructions[static_cast<size_t>(std::clamp(l.panel_position, 0, 2))];
            switch (static_cast<ECS::Triggers::Show>(l.kind)) {
            case ECS::Triggers::Show::Instructions:
                slot.text = l.text;
                slot.shown = true;
                // The cap of 2000000 s is 2000000000 ms, just under the 2^31 ms that Live can tell
                // from the past.
                slot.until = l.display_time > 0
                                 ? now + static_cast<uint32_t>(std::min(l.display_time, 2000000)) * 1000u
                                 : 0;
                break;
            case ECS::Triggers::Show::ClearInstructions: slot = Instruction{}; break;
            case ECS::Triggers::Show::Chat:
                // Player 0 addresses everyone; another number reaches only that player, in that
                // player's colour.
                if (l.player == 0) Post(l.text, kWhite);
                else if (l.player == player) Post(l.text, PlayerColour(player));
                break;
            case ECS::Triggers::Show::AdvancedButtons: Rendering::HudState().advanced = 1; break;
            default: break;
            }
        }
        s.display_heard = heard;
    }

    if (const ECS::Victory::State* v = ECS::Victory::Read(registry)) {
        if (v->relicHolder != s.relic_holder) {
            if (v->relicHolder != 0) {
                // The holder is compared directly as well, since SameTeam is false for a player on
                // team 0.
                const bool ours = v->relicHolder == player || SameTeam(registry, v->relicHolder, player);
                Post(Entry(ours ? 3028 : 3029, {Years(registry, true)}), kWhite);
            } else {
                Post(Entry(3030, {}), kWhite);
            }
            s.relic_holder = v->relicHolder;
        }
    }
}

// Moves only the read positions and the relic holder; posted lines and slots stay. Chat and
// display positions are cleared first, so that a higher one from the previous game does not
// survive.
void SkipToEnd(const ECS::Registry& registry) {
    State& s = S();
    if (const ECS::Events::Log* log = ECS::Events::Read(registry)) s.events_heard = log->tick;
    s.chat_heard = 0;
    if (const ECS::Chat::Log* chat = ECS::Chat::Read(registry))
        for (const ECS::Chat::Line& l : chat->lines) s.chat_heard = std::max(s.chat_heard, l.tick);
    s.display_heard = 0;
    if (const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(registry))
        for (const ECS::Triggers::Shown& l : display->lines) s.display_heard = std::max(s.display_heard, l.stamp);
    const ECS::Victory::State* v = ECS::Victory::Read(registry);
    s.relic_holder = v ? v->relicHolder : 0;
}

void Draw(ECS::Simulation&, SDL_Renderer* sdl, int32_t q) {
    if (!sdl) return;
    State& s = S();
    const uint32_t now = HAL::Clock::Ticks();
    int32_t fw = 0, fh = 0;
    if (SDL_GetRendererOutputSize(sdl, &fw, &fh) != 0 || fw <= 0 || fh <= 0) return;
    const int32_t sz = std::clamp(Core::Profile::Current().text_size, 100, 200);
    // Scales by the text size in percent, rounding halves up: 58 at 125 percent is 72.5 and
    // becomes 73.
    const auto scale = [sz](int32_t k) { return (k * sz + 50) / 100; };
    const SDL_Rect view = UIRenderer::ViewRect(fw, fh);
    const int32_t top = view.y + q;
    const SDL_Color black{0, 0, 0, 255};

    // 1. Instruction slots.
    const int32_t big = Text::Scaled(20, sz);
    std::vector<std::string_view> wrapped;
    for (int32_t k = 0; k < 3; ++k) {
        Instruction& slot = s.instructions[static_cast<size_t>(k)];
        if (!slot.shown) continue;
        if (slot.until != 0 && !Live(slot.until, now)) {
            slot = Instruction{};
            continue;
        }
        // The slot's text set as large as lets all of it fit the slot's band (slots are 60 pixels apart),
        // no larger than two lines of the message font.
        const int32_t width = std::min(view.w - 2 * scale(4), scale(622));
        const int32_t room = scale(58);
        int32_t font = big;
        // Shrinks the font in steps of 10 percent until a line is at most 24 units high and all
        // lines fit the band. If none does, the 30 percent font stays and the drawing loop cuts
        // the rest.
        for (int32_t percent = 100; percent >= 30; percent -= 10) {
            font = Text::Scaled(20, sz * percent / 100);
            wrapped.clear();
            Text::Wrap(font, slot.text, width, wrapped);
            const int32_t h = Text::Height(font);
            if (h <= scale(24) && static_cast<int32_t>(wrapped.size()) * h <= room) break;
        }
        const int32_t line_h = Text::Height(font);
        // At size 100 the slots start 35, 95 and 155 pixels below top.
        const int32_t y0 = top + (34 * sz + 50 + 60 * sz * k) / 100 + (sz + 50) / 100;
        for (size_t i = 0; i < wrapped.size(); ++i) {
            // The larger of the two limits lets the first line through even when it is taller than
            // the band.
            if (static_cast<int32_t>(i + 1) * line_h > std::max(room, line_h)) break;
            Text::DrawOutlined(sdl, font, view.x + scale(4), y0 + static_cast<int32_t>(i) * line_h, wrapped[i], kWhite, black);
        }
    }

    // 2. Reviewing.
    const bool reviewing = s.review_offset >= 1 && now - s.review_time < kReviewMs;
    if (!reviewing) s.review_offset = 0;

    // 3. The lines, newest at the bottom row.
    if (s.lines.empty()) return;
    const int32_t font = Text::Scaled(3, sz);
    const int32_t L = scale(20);
    // Row 0 is the newest line, at the bottom; row 7 lies at top + scale(21).
    const int32_t bottom = top + scale(21) + 7 * L;
    // With 20 lines and a review offset of 3, drawing starts at index 16.
    const int64_t n = static_cast<int64_t>(s.lines.size()) - 1 - (reviewing ? s.review_offset : 0);
    // A line said again while it still stands is shown once, at the newer place.
    std::vector<const std::string*> drawn;
    int32_t row = 0;
    for (int64_t index = n; index >= 0 && index > n - 8 && row < 8; --index) {
        const Line& line = s.lines[static_cast<size_t>(index)];
        // An expired line keeps its row empty, so the lines above it do not drop down. While
        // reviewing, expiry is ignored.
        if (!reviewing && !Live(line.expiry, now)) {
            ++row;
            continue;
        }
        // A repeated text takes no row, unlike an expired line. The stored pointers stay valid
        // because the list does not change during the loop.
        if (std::any_of(drawn.begin(), drawn.end(), [&](const std::string* t) { return *t == line.text; })) continue;
        drawn.push_back(&line.text);
        Text::DrawOutlined(sdl, font, scale(4), bottom - row * L, line.text, line.colour, black);
        ++row;
    }
}

} // namespace Rendering::Messages
