// "chat": whom a line reaches (everyone, the sender's allies by the sender's own stances, one player),
// taunts read from bare numbers, lines dropped (blank, misaddressed, from a defeated player), the cut to
// 65 bytes, flares shown to the sender and its allies for exactly their life, and with teams locked a
// private line going to an ally only. Typed text is compared as bytes and never printed.
#include "verify/play/Index.h"
#include "verify/play/PlayRules.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "sim/Flares.h"
#include "sim/match/Chat.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace Verify {

namespace {

// A typed line and the number TauntOf must read from it; 0 means the line is no taunt.
struct Taunt {
    std::string_view text;
    int32_t number;
};
// Numbers from 1 to 30 count, with outer blanks dropped and one leading slash or exclamation mark
// allowed: " !3 " gives 3, but "!!1", "1!" and "31" give 0.
constexpr std::array<Taunt, 16> kTaunts = {{
    {"1", 1}, {"30", 30}, {" 14 ", 14}, {"31", 0}, {"0", 0}, {"11a", 0}, {"gg", 0}, {"/11", 11},
    {"!11", 11}, {" !3 ", 3}, {"!", 0}, {"/", 0}, {"!0", 0}, {"!!1", 0}, {"/31", 0}, {"1!", 0},
}};

// Audience 0 is everyone, 1 the sender's allies and 2 the single player named by recipient; the
// last argument is the sender.
void Say(ECS::Simulation& world, uint8_t audience, uint8_t recipient, std::string text, uint8_t player) {
    Order(world, Core::ChatCommand{audience, recipient, std::move(text), player});
}

size_t Lines(const ECS::Simulation& world) {
    const ECS::Chat::Log* log = ECS::Chat::Read(world.registry);
    return log ? log->lines.size() : 0;
}
// Null when nothing is logged. The pointer leads into the log itself, so callers fetch it again
// after a line is sent.
const ECS::Chat::Line* Last(const ECS::Simulation& world) {
    const ECS::Chat::Log* log = ECS::Chat::Read(world.registry);
    return log && !log->lines.empty() ? &log->lines.back() : nullptr;
}

// Keeps the first failure and ignores later ones, so a check may run on after failing without
// hiding the cause.
struct Finding {
    const char* why = nullptr;
    void Fail(const char* message) {
        if (!why) why = message;
    }
};

// Recipients are a mask with bit p for player p: 14 is 2 + 4 + 8, players 1, 2 and 3. The steps
// build on each other: the stance set first decides the later masks, and the resignation of player
// 3 is what bars its last line and flare.
void FirstGame(ECS::Simulation& world, Finding& v) {
    // Player 1 takes player 2 as an ally, but not the other way round, so the two lines to allies
    // below must give different masks.
    Order(world, Core::DiplomacyCommand{2, 0, 1});
    Say(world, 0, 0, "Wood, please", 1);
    const ECS::Chat::Line* l = Last(world);
    if (!l || l->sender != 1 || l->recipients != 14 || l->text != "Wood, please" || l->taunt != 0)
        return v.Fail("a message to everyone did not reach everyone");
    Say(world, 1, 0, "attack now", 1);
    l = Last(world);
    if (!l || l->recipients != 6) return v.Fail("a message to allies did not reach just the sender's allies");
    // Player 2 has chosen no ally, so its line reaches itself alone: bit 2, value 4. Read from
    // player 1's stance it would be 6.
    Say(world, 1, 0, "anyone?", 2);
    l = Last(world);
    if (!l || l->recipients != 4) return v.Fail("allies were taken from the other player's stance");
    // The sender sees its own private line too: players 1 and 3 give 2 + 8 = 10.
    Say(world, 2, 3, "surrender", 1);
    l = Last(world);
    if (!l || l->recipients != 10) return v.Fail("a message to one player did not reach just that player");
    for (const Taunt& t : kTaunts)
        if (ECS::Chat::TauntOf(t.text) != t.number) v.Fail("a taunt was misread");
    Say(world, 0, 0, "30", 2);
    l = Last(world);
    if (!v.why && (!l || l->taunt != 30 || l->text != "30")) return v.Fail("a taunt sent was not logged as one");
    // The next four lines must leave this count alone: a blank one, one to the sender itself, one
    // to player 0 and one to an audience, 7, that is not known.
    const size_t before = Lines(world);
    Say(world, 0, 0, "   ", 1);
    Say(world, 2, 1, "me", 1);
    Say(world, 2, 0, "Gaia", 1);
    Say(world, 7, 0, "who", 1);
    if (Lines(world) != before) v.Fail("an empty or misaddressed message was logged");
    Say(world, 0, 0, std::string(100, 'x'), 1);
    l = Last(world);
    if (!v.why && (!l || l->text.size() != 65)) return v.Fail("a long message was not cut to 65");
    Order(world, Core::ResignCommand{3});
    // Counted after the resignation, so that whatever the resignation may log is not taken for
    // player 3's line.
    const size_t after = Lines(world);
    Say(world, 0, 0, "I quit", 3);
    if (Lines(world) != after) return v.Fail("a defeated player chatted");
    if (v.why) return;
    // Raw values with 32 fraction bits: 0x28 and 0x32 above them are 40 and 50.
    const Core::Fixed32 fx{0x2800000000LL}, fy{0x3200000000LL};
    Order(world, Core::FlareCommand{fx, fy, 1});
    const ECS::Flares::Log* flares = ECS::Flares::Read(world.registry);
    if (!flares || flares->flares.empty()) return v.Fail("a flare went up unlogged");
    const ECS::Flares::Flare f = flares->flares.back();
    if (f.players != 6) return v.Fail("a flare was not shown to just the sender and its allies");
    if (f.position.x.raw != fx.raw || f.position.y.raw != fy.raw) return v.Fail("a flare went up somewhere else");
    if (flares->lifetime != 7000) return v.Fail("a flare's life is not the dat's seven seconds");
    // Tests both sides of the end: still shown 437 after its start, gone at 438.
    if (!ECS::Flares::Live(f, f.start + 437) || ECS::Flares::Live(f, f.start + 438)) return v.Fail("a flare did not show for exactly its life");
    const size_t count = flares->flares.size();
    Order(world, Core::FlareCommand{fx, fy, 3});
    flares = ECS::Flares::Read(world.registry);
    if (!flares || flares->flares.size() != count) v.Fail("a defeated player sent a flare");
}

// Players 1 and 2 share a team and player 3 has none, so the first line must be dropped and the
// next two logged, two more than before.
void SecondGame(ECS::Simulation& world, Finding& v) {
    const size_t before = Lines(world);
    Say(world, 2, 3, "psst", 1);
    if (Lines(world) != before) return v.Fail("a private message went to a non-ally with teams locked");
    Say(world, 2, 2, "psst", 1);
    Say(world, 0, 0, "hello all", 1);
    if (Lines(world) != before + 2) v.Fail("with teams locked, a message to an ally or to all did not go");
}

} // namespace

// The second game is played only when the first found nothing wrong.
bool CheckChat() {
    Finding v;
    {
        ECS::Simulation world;
        if (!StartGame(world, ThreeSeats(false))) v.Fail("the first game did not start");
        else FirstGame(world, v);
    }
    // The queue is shared by all worlds, so it is emptied before the next game can pick up
    // leftover commands.
    Core::CommandQueue::Get().PopAllCommands();
    if (!v.why) {
        ECS::Simulation world;
        if (!StartGame(world, ThreeSeats(true))) v.Fail("the second game did not start");
        else SecondGame(world, v);
    }
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("chat=%s\n", v.why ? v.why : "ok");
    return v.why == nullptr;
}

} // namespace Verify
