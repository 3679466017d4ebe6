// The timeline stage of "score": the first reading and one every 25 seconds, events marked for the
// reading after them, battles started, weighed, kept or dropped (the three strongest), a game saved in
// the middle of a battle that ends it alike after loading, and the events a Feudal start, a resignation
// and a defeat leave.
#include "verify/play/Score.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "save/Save.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/Tallies.h"
#include "sim/Timeline.h"
#include "sim/combat/Combat.h"
#include "sim/match/Score.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"

#include <cstdint>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;
using ECS::Timeline::Kind;

// Hands out a reference into the live table, so a caller that keeps it sees every later reading
// and event. A world without the table, or a player above 8, gets an empty record instead.
const ECS::Timeline::Record& History(const ECS::Simulation& world, uint8_t player) {
    // Static, so that the reference outlives the call.
    static const ECS::Timeline::Record kEmpty;
    const ECS::Timeline::Table* t = ECS::Timeline::Read(world.registry);
    return t && player <= 8 ? t->records[player] : kEmpty;
}

bool SameEvent(const ECS::Timeline::Event& a, const ECS::Timeline::Event& b) {
    return a.kind == b.kind && a.sample == b.sample && a.time == b.time && a.value == b.value && a.amount == b.amount &&
           a.mark == b.mark;
}
// Compares the finished entries and also the running state of a battle under way, because two
// worlds that differ only there would part at a later reading.
bool SameHistory(const ECS::Timeline::Record& a, const ECS::Timeline::Record& b) {
    // Equal sizes are settled first, which keeps the loop's index within both lists.
    if (a.samples != b.samples || a.events.size() != b.events.size()) return false;
    for (size_t i = 0; i < a.events.size(); ++i)
        if (!SameEvent(a.events[i], b.events[i])) return false;
    return a.seconds == b.seconds && a.inBattle == b.inBattle && a.battleWeight == b.battleWeight && a.last == b.last &&
           a.killedValue == b.killedValue && a.razedValue == b.razedValue;
}

// Weights come out as raw 32.32 fractions in the order of the events, newest first, so comparing
// the whole list checks which battles were kept and their order.
std::vector<int64_t> Battles(const ECS::Timeline::Record& r) {
    std::vector<int64_t> out;
    for (const ECS::Timeline::Event& e : r.events)
        if (e.kind == Kind::Battle) out.push_back(e.amount.raw);
    return out;
}

// A sample packs two counts: civilians in the low 16 bits, soldiers above them.
int64_t Civilians(ECS::Timeline::Sample s) { return s & 0xFFFF; }
int64_t Soldiers(ECS::Timeline::Sample s) { return s >> 16; }
// Folds both counts into one number for the failure report: three civilians and one soldier give
// 31. It is unambiguous only while there are fewer than ten soldiers.
int64_t Reading(ECS::Timeline::Sample s) { return Soldiers(s) + Civilians(s) * 10; }

// Does nothing if the world is already at or past the tick, so the targets have to rise from stage
// to stage.
void StepTo(ECS::Simulation& world, uint64_t tick) {
    while (world.tick < tick) world.Update(ECS::kStepMs);
}

void Hurt(ECS::Simulation& w, Entity victim, int64_t damage, Entity attacker) {
    ECS::Combat::Hurt(w.registry, w.grid, victim, Core::Fixed32::FromInt(damage), attacker, -1);
}

// Adds destroyed value to player 1 without killing anything, which lets a later stage choose a
// battle's weight exactly.
void Raise170(ECS::Simulation& w, int64_t by) {
    if (ECS::Players::Player* p = ECS::Players::Find(w.registry, 1))
        ECS::Players::AddResource(*p, ECS::Score::Slots::kDestroyedValue, Core::Fixed32::FromInt(by));
}

int64_t Kind_(const ECS::Timeline::Event& e) { return static_cast<int64_t>(e.kind); }

// Stages 1 to 8 and 10 on the main world, 9 on one of its own.
void RunHistory(ECS::Simulation& w, Figures& f) {
    ECS::Registry& r = w.registry;
    // Both references are held for the whole run and change under it as the world steps.
    const ECS::Timeline::Record& h1 = History(w, 1);
    const ECS::Timeline::Record& h2 = History(w, 2);
    if (h1.samples.size() != 1) return f.Fail("the history did not begin with one reading", static_cast<int64_t>(h1.samples.size()), 1);
    if (Reading(h1.samples[0]) != 31) return f.Fail("the first reading is not three villagers and a Scout", Reading(h1.samples[0]), 31);
    if (!h1.events.empty()) return f.Fail("the history began with an event", static_cast<int64_t>(h1.events.size()), 0);

    int cx = w.grid.width / 2, cy = w.grid.height / 2;
    const bool ground = Clearing(w.grid, cx, cy, 6);
    if (!ground) f.Plain("no open ground for the history");
    // Player 0's fighters within 30 tiles of the ground are removed, since a fight with the
    // soldiers raised below would upset the counts and weights. They are gathered first and
    // destroyed afterwards, so the view is not changed while it is walked.
    std::vector<Entity> wild;
    for (Entity e : r.View<C::Transform, C::Owner, C::Combat>()) {
        if (r.Get<C::Owner>(e).player != 0) continue;
        const Vector2D p = r.Get<C::Transform>(e).position;
        // The shift drops the 32 fraction bits and leaves whole tiles.
        const int64_t dx = (p.x.raw >> 32) - cx, dy = (p.y.raw >> 32) - cy;
        if (dx * dx + dy * dy < 900) wild.push_back(e);
    }
    for (Entity e : wild)
        if (r.Valid(e)) r.Destroy(e);
    // Missing ground is reported above without leaving, so the run ends here instead.
    if (!f.Ok()) return;

    const Entity s1 = Peaceful(w, "SPRMN", 2, cx + 2, cy - 1);
    const Entity s2 = Peaceful(w, "SPRMN", 2, cx + 2, cy);
    const Entity s3 = Peaceful(w, "SPRMN", 2, cx + 2, cy + 1);
    // The ticks fit steps of 16 ms: 1562 make 24992 ms, just short of 25 seconds, and 1563 make
    // 25008.
    StepTo(w, 1562);
    if (h1.samples.size() != 1) return f.Fail("a reading before the 25th second", static_cast<int64_t>(h1.samples.size()), 1);
    // Raised one tick before the reading is due, so 32 shows that the reading counts what stands
    // at that moment: three civilians and now two soldiers.
    const Entity fighter = Peaceful(w, "SPRMN", 1, cx - 2, cy);
    StepTo(w, 1563);
    if (h1.samples.size() != 2) return f.Fail("no reading at the 25th second", static_cast<int64_t>(h1.samples.size()), 2);
    if (Reading(h1.samples[1]) != 32) return f.Fail("the reading is not the civilians and soldiers then", Reading(h1.samples[1]), 32);
    if (h1.seconds != 0) return f.Fail("the seconds were not counted afresh after a reading", h1.seconds, 0);

    const ECS::Score::Table* clock = r.Ctx().Find<ECS::Score::Table>();
    // Read before the age completes and with no step between, so it is the very time the event
    // should carry.
    const int32_t c = clock ? clock->gameMs : 0;
    ECS::Techs::Complete(r, 1, 101, ECS::kNull);
    if (RaiseRing(w, "WNDR", 1, cx + 12, cy - 12, true) == ECS::kNull) return f.Plain("no ground for a Wonder");
    // The blow names player 1's soldier as attacker, so the kill counts for player 1. The battle
    // shows only at the next reading, tick 3125.
    Hurt(w, s1, 1000, fighter);
    StepTo(w, 3125);
    if (h1.events.size() != 2 || h1.events[0].kind != Kind::WonderFinished || h1.events[1].kind != Kind::SecondAge)
        return f.Fail("the Feudal Age and a Wonder are not on the history, newest first", static_cast<int64_t>(h1.events.size()), 2);
    // Readings are numbered from 0. Two had been taken when the age came, so the next one is
    // number 2.
    if (h1.events[1].sample != 2 || h1.events[1].time != c)
        return f.Fail("the age is not marked for the next reading at its time", h1.events[1].sample, 2);
    if (h1.events[0].value != 1) return f.Fail("a Wonder finished does not note its owner", h1.events[0].value, 1);
    if (!h1.inBattle) return f.Fail("a kill of 80 against 585 owned did not start a battle", 0, 1);
    // 80 / 585 is about 0.137, or 0x23023023 as a raw 32.32 fraction.
    if (h1.battleWeight.raw != 0x23023023) return f.Fail("the battle's first reading is not weighed 80 of 585", h1.battleWeight.raw, 587345955);

    // No kill falls between these two readings, so the battle ends here, and at 0.137 it is too
    // light to keep.
    StepTo(w, 4688);
    if (h1.inBattle || !Battles(h1).empty()) return f.Fail("a battle under 0.15 was kept", static_cast<int64_t>(Battles(h1).size()), 0);

    Hurt(w, s2, 1000, fighter);
    Hurt(w, s3, 1000, fighter);
    StepTo(w, 6250);
    if (!h1.inBattle) return f.Fail("two Militia killed did not start a battle", 0, 1);
    {
        // The save is made while a battle is open, so the twin can only match at tick 7813 if the
        // battle's running state was loaded too.
        ECS::Simulation twin;
        UseGameData(twin);
        std::vector<uint8_t> bytes;
        if (!Save::Write(w, bytes) || !Save::Read(twin, bytes))
            return f.Plain("the game with a battle under way would not save and load");
        for (uint8_t p : {uint8_t{1}, uint8_t{2}})
            if (!SameHistory(History(w, p), History(twin, p))) return f.Fail("a loaded game's history is not the saved one's", p, 0);
        StepTo(w, 7813);
        StepTo(twin, 7813);
        const std::vector<int64_t> b = Battles(h1);
        if (b.size() != 1) return f.Fail("a battle of 0.27 was not kept", static_cast<int64_t>(b.size()), 1);
        // Two kills of 80 make 160 / 585, about 0.27, twice the raw figure of the first battle.
        if (b[0] != 0x46046046) return f.Fail("the battle is not weighed as 160 of 585", b[0], 1174691910);
        if (h1.events[0].value != 2) return f.Fail("the battle does not name the player it destroyed most of", h1.events[0].value, 2);
        // The sixth reading, number 5, closes the battle, so its mark is for number 6.
        if (h1.events[0].mark != 1 || h1.events[0].sample != 6)
            return f.Fail("the battle is not kept, marked for the reading after it ended", h1.events[0].sample, 6);
        for (uint8_t p : {uint8_t{1}, uint8_t{2}})
            if (!SameHistory(History(w, p), History(twin, p))) return f.Fail("the loaded game's battle did not end as the saved one's", p, 0);
    }

    Raise170(w, 200);
    // Each battle takes two readings: the first finds the new value and opens it, the second finds
    // nothing more and closes it.
    StepTo(w, 9375);
    StepTo(w, 10938);
    Raise170(w, 170);
    StepTo(w, 12500);
    StepTo(w, 14063);
    // The raw weights are 170, 200 and 160 over 585, about 0.29, 0.34 and 0.27.
    if (Battles(h1) != std::vector<int64_t>{0x4A64A64A, 0x57857857, 0x46046046})
        return f.Fail("three battles are not all kept, newest first", static_cast<int64_t>(Battles(h1).size()), 3);
    Raise170(w, 300);
    StepTo(w, 15625);
    StepTo(w, 17188);
    // The newcomer weighs 300 / 585, about 0.51. The two battles just before it are 170 and 200,
    // so 170 goes, while the older 160 stays although it is lighter.
    if (Battles(h1) != std::vector<int64_t>{0x83483483, 0x57857857, 0x46046046})
        return f.Fail("a fourth battle did not push out the weaker of the two before it", static_cast<int64_t>(Battles(h1).size()), 3);
    // 90 / 585 is about 0.154, above the 0.15 floor, so this battle is dropped for being weaker
    // than the others and not for being too small.
    Raise170(w, 90);
    StepTo(w, 18750);
    StepTo(w, 20313);
    if (Battles(h1) != std::vector<int64_t>{0x83483483, 0x57857857, 0x46046046})
        return f.Fail("a battle weaker than those before it was kept", static_cast<int64_t>(Battles(h1).size()), 3);

    const Entity castle = RaiseRing(w, "CSTL", 2, cx - 12, cy + 12, true);
    const Entity wonder = RaiseRing(w, "WNDR", 1, cx + 12, cy + 12, true);
    const Entity p = Peaceful(w, "SPRMN", 2, cx, cy + 4);
    if (castle == ECS::kNull || wonder == ECS::kNull) return f.Plain("no ground for a Castle");
    // Each building falls to the other side's soldier, so the two destroyers' histories can be
    // told apart.
    Hurt(w, castle, 100000, fighter);
    Hurt(w, wonder, 100000, p);
    // One tick is enough, as these events do not wait for a reading.
    Step(w, 1);
    // Player 2's newest event is the Wonder it destroyed, so its own finished Castle comes second.
    // A finished building's event names its owner, a destroyed one's names the player who lost it.
    if (h2.events.size() < 2 || h2.events[1].kind != Kind::CastleFinished || h2.events[1].value != 2)
        return f.Fail("a Castle finished is not on its owner's history", h2.events.size() < 2 ? -1 : Kind_(h2.events[1]), 6);
    if (h1.events.empty() || h1.events[0].kind != Kind::CastleDestroyed || h1.events[0].value != 2)
        return f.Fail("a Castle brought down is not on its destroyer's history", h1.events.empty() ? -1 : Kind_(h1.events[0]), 7);
    if (h2.events[0].kind != Kind::WonderDestroyed || h2.events[0].value != 1)
        return f.Fail("a Wonder brought down is not on its destroyer's history", Kind_(h2.events[0]), 5);

    {
        Core::GameSetup setup = Core::DefaultSetup();
        // A third player is added to be the one who resigns, so that players 1 and 2 are still in
        // the game afterwards.
        setup.players[3].present = 1;
        setup.players[3].civilisation = 1;
        setup.players[3].team = 0;
        setup.players[3].computer = 0;
        setup.players[3].name.clear();
        setup.starting_age = 1;
        ECS::Simulation feudal;
        if (!StartGame(feudal, setup)) return f.Plain("the Feudal game did not start");
        const ECS::Timeline::Record& f1 = History(feudal, 1);
        if (!f1.events.empty()) return f.Fail("the starting age was noted before the first reading", static_cast<int64_t>(f1.events.size()), 0);
        const ECS::Score::Record* s = ECS::Score::Of(feudal.registry, 1);
        // Zero means the age was reached as the game began; -1 stands for a missing score record
        // and fails as well.
        const int64_t at = s ? s->ageTimes[0] : -1;
        if (at != 0) return f.Fail("the game did not begin in the Feudal Age", at, 0);
        Step(feudal, 1);
        ECS::Victory::Resign(feudal.registry, feudal.grid, 3);
        Step(feudal, 1);
        const ECS::Timeline::Record& f3 = History(feudal, 3);
        if (!f3.events.empty()) return f.Fail("a resignation was noted on the history", static_cast<int64_t>(f3.events.size()), 0);
    }

    // The mask has one bit per player number, so bit 1 makes player 1 the sole winner and leaves
    // player 2 defeated.
    ECS::Victory::Declare(r, static_cast<uint16_t>(1u << 1));
    Step(w, 1);
    if (h2.events.empty()) return f.Fail("a defeat was not noted on the history", -1, 20);
    if (h2.events[0].kind != Kind::PutOut) return f.Fail("a defeat was not noted on the history", Kind_(h2.events[0]), 20);
    // The defeat's value names the winner, and its amount is zero.
    if (h2.events[0].value != 1 || h2.events[0].amount.raw != 0)
        return f.Fail("the defeat does not name player 1 with nothing", h2.events[0].value, 1);
    if (!h1.events.empty() && h1.events[0].kind == Kind::PutOut) return f.Fail("the winner's history noted a defeat", Kind_(h1.events[0]), 0);
}

} // namespace

// The command queue is shared by the whole process. It is emptied before the run, so that leftover
// commands do not reach this world, and again once the world is gone, so that none pass to the
// next check.
void CheckHistory(Figures& f) {
    if (!f.Ok()) return;
    {
        ECS::Simulation w;
        if (!StartGame(w, Core::DefaultSetup())) {
            f.Plain("the history's game did not start");
        } else {
            (void)Core::CommandQueue::Get().PopAllCommands();
            RunHistory(w, f);
        }
    }
    (void)Core::CommandQueue::Get().PopAllCommands();
}

} // namespace Verify
