// "spies": the Spies technology priced by the enemy's villagers and showing what the enemy sees, offered
// in a random-map game but not in Death Match or Regicide; Treason in Regicide at 400 gold, marking the
// enemy King for ten seconds; and the computer player's can-spy facts and its spy action.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Brain.h"
#include "ai/brain/Think.h"
#include "ai/script/Compile.h"
#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "core/Types.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/match/Spies.h"
#include "sim/match/Techs.h"
#include "sim/sight/Vision.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Verify {

namespace {

namespace C = ECS::Components;

// The player's state of the technology; 3 (disabled) counts for a player without a record.
int StateOf(const ECS::Registry& r, uint8_t player, int32_t tech) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    if (!p || tech < 0 || static_cast<size_t>(tech) >= p->techs.size()) return 3;
    return p->techs[static_cast<size_t>(tech)].state;
}

// The amount of the last price entry in use of the player's copy that asks for gold; -1 when none.
int64_t GoldPrice(const ECS::Registry& r, uint8_t player, int32_t tech) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    if (!p || tech < 0 || static_cast<size_t>(tech) >= p->techs.size()) return -1;
    const ECS::Players::TechState& t = p->techs[static_cast<size_t>(tech)];
    int64_t price = -1;
    for (int i = 0; i < t.costCount && i < static_cast<int>(t.costs.size()); ++i)
        if (t.costs[static_cast<size_t>(i)].resource == 3) price = t.costs[static_cast<size_t>(i)].amount;
    return price;
}

// A player without a record has 0, so sums over the seats need no test of their own.
int64_t WholeSpies(const ECS::Registry& r, uint8_t player, int slot) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    return p ? ECS::Players::Resource(*p, slot).Whole() : 0;
}
void SetGold(ECS::Registry& r, uint8_t player, int64_t gold) {
    if (ECS::Players::Player* p = ECS::Players::Find(r, player)) ECS::Players::SetResource(*p, 3, Core::Fixed32::FromInt(gold));
}

// Player 1's Treason notices of the step just run.
int Treasons(const ECS::Registry& r) {
    const ECS::Events::Log* log = ECS::Events::Read(r);
    if (!log) return 0;
    // Events of earlier ticks may still be in the log, so the tick is compared; a caller adding up
    // a run has to read the count once after each step, or notices are missed or counted twice.
    int n = 0;
    for (const ECS::Events::Event& e : log->events)
        if (e.kind == ECS::Events::Kind::Treason && e.player == 1 && e.tick == log->tick) ++n;
    return n;
}

// Stance 0 is the allied one, and it must hold both ways: a player who is allied to us while we
// are not to him still counts towards the price of Spies.
bool MutualAllies(const ECS::Registry& r, uint8_t a, uint8_t b) {
    return ECS::Diplomacy::StanceOf(r, a, b) == 0 && ECS::Diplomacy::StanceOf(r, b, a) == 0;
}

// One short game of a computer seat (player 1, Regicide) playing the script, with the gold given and part
// of it escrowed: the Treason notices of its 186 steps and its goal 1. Null when the game could be
// played, else why not.
const char* ComputerSpy(const std::string& script, int32_t gold, int32_t escrow, int32_t& count, int32_t& goal) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.regicide = 1;
    setup.players[1].computer = 1;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the computer's game did not start";
    AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
    if (!brains || brains->brains.empty()) return "no brain for the computer seat";
    AI::Script::Environment env;
    // Whatever file name is asked for, the script text is the answer, so "main" compiles to the
    // given rules; the constant random number keeps the games repeatable.
    env.read = [&script](const std::string&, std::string& out) {
        out = script;
        return true;
    };
    env.random = [] { return 0; };
    AI::Brain& brain = brains->brains.front();
    brain.program = AI::Script::Compile("main", env);
    // The mind is reset with the number of rules of the program just compiled, so this has to
    // follow Compile. Escrow and gold are written after it, where the reset cannot undo them.
    AI::Reset(brain.mind, brain.program.rules.size(), &world.setup);
    brain.mind.escrow[static_cast<size_t>(Core::ResourceType::Gold)] = escrow;
    SetGold(world.registry, 1, gold);
    // The caller passes the same variable for several games, so the count starts afresh here.
    count = 0;
    for (int i = 0; i < 186; ++i) {
        world.Update(ECS::kStepMs);
        count += Treasons(world.registry);
    }
    goal = brain.mind.goals[1];
    return nullptr;
}

// Compares the price of Spies with the enemies' villagers, then completes the technology and looks
// for a change in what player 1 sees at one enemy villager's tile.
const char* PriceAndSight(int32_t spies) {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "the random map game did not start";
    ECS::Registry& r = world.registry;
    world.Update(ECS::kStepMs);
    int64_t n = 0;
    for (uint8_t p = 2; p <= 8; ++p)
        if (ECS::Players::Find(r, p) && !MutualAllies(r, 1, p)) n += WholeSpies(r, p, 37);
    // The factor stays within 1 and 150, so an enemy without villagers still costs the base once.
    // With a base of 200 and two enemies of three villagers each, n is 6 and player 1's copy must
    // ask for 1200 gold.
    n = std::clamp<int64_t>(n, 1, 150);
    ECS::Entity villager = ECS::kNull;
    for (ECS::Entity e : r.View<C::Worker, C::Owner, C::Transform>()) {
        const uint8_t owner = r.Get<C::Owner>(e).player;
        if (owner != 1 && !ECS::Diplomacy::Allied(r, 1, owner)) villager = e;
    }
    const Core::Rules::TechRules* rules = world.data->Tech(spies);
    const int64_t base = rules && rules->cost_count > 0 ? rules->costs[0].amount : 0;
    if (StateOf(r, 1, spies) == 3) return "Spies is not offered in a random map game";
    if (base * n != GoldPrice(r, 1, spies)) return "Spies does not cost its price for each enemy villager";
    if (villager == ECS::kNull) return "no enemy villager to spy on";
    const Vector2D at = r.Get<C::Transform>(villager).position;
    const int vx = static_cast<int>(at.x.Whole()), vy = static_cast<int>(at.y.Whole());
    // The tile has to be dark beforehand, or seeing it afterwards would prove nothing about Spies.
    if (ECS::Vision::Visible(r, 1, vx, vy)) return "an enemy villager was seen before Spies";
    // The technology is completed outright, with no building and no research time; the step after
    // it lets the sight be worked out anew.
    ECS::Techs::Complete(r, 1, spies, ECS::kNull);
    world.Update(ECS::kStepMs);
    if (!ECS::Vision::Visible(r, 1, vx, vy)) return "Spies does not show what an enemy sees";
    return nullptr;
}

// Both games start with the same stockpile setting and differ in the Death Match flag, so the pair
// shows that the mode takes Spies away and the stockpile does not.
const char* Offered(int32_t spies) {
    {
        Core::GameSetup setup = Core::DefaultSetup();
        setup.death_match = 1;
        setup.starting_resources = 4;
        ECS::Simulation world;
        if (!StartGame(world, setup)) return "the Death Match game did not start";
        if (StateOf(world.registry, 1, spies) != 3) return "Spies is offered in Death Match";
    }
    Core::GameSetup setup = Core::DefaultSetup();
    setup.starting_resources = 4;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the stockpiled game did not start";
    if (StateOf(world.registry, 1, spies) == 3) return "Spies is taken from a random map game for its stockpiles";
    return nullptr;
}

// A flare of player 1's, seen by it, of ten seconds, shown no more than ten seconds ago, on the tile.
bool Marked(const ECS::Registry& r, int kx, int ky) {
    const ECS::Flares::Log* flares = ECS::Flares::Read(r);
    const uint64_t now = ECS::Events::TickOf(r);
    if (!flares) return false;
    // A tick is 16 ms, so the mark counts up to 624 ticks after its start (9984 ms) and no longer
    // at 625 (10000 ms). The start is compared first because the difference is unsigned and would
    // wrap for a flare still to come.
    for (const ECS::Flares::Flare& f : flares->flares)
        if ((f.players >> 1 & 1u) && f.player == 1 && f.lifetime == 10000 && f.start <= now && (now - f.start) * 16 < 10000 &&
            f.position.x.Whole() == kx && f.position.y.Whole() == ky)
            return true;
    return false;
}
// Whether a flare of whatever player is still within its own lifetime; a negative lifetime is
// raised to 0, since the cast would otherwise make it enormous.
bool AnyLasting(const ECS::Registry& r) {
    const ECS::Flares::Log* flares = ECS::Flares::Read(r);
    const uint64_t now = ECS::Events::TickOf(r);
    if (!flares) return false;
    for (const ECS::Flares::Flare& f : flares->flares)
        if (f.start <= now && (now - f.start) * 16 < static_cast<uint64_t>(std::max(f.lifetime, 0))) return true;
    return false;
}

// Tries Treason one gold short, then with plenty, and takes all its readings before judging them,
// so the verdicts at the end follow their own order and not that of the events.
const char* RegicideSpies(int32_t spies) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.regicide = 1;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the Regicide game did not start";
    ECS::Registry& r = world.registry;
    world.Update(ECS::kStepMs);
    const ECS::Entity castle = Find(r, 1, UnitId(world, setup.castle_unit));
    const int32_t kingUnit = UnitId(world, setup.king_unit);
    ECS::Entity king = ECS::kNull;
    for (uint8_t p = 2; p <= 8 && king == ECS::kNull; ++p)
        if (ECS::Players::Find(r, p) && ECS::Diplomacy::StanceOf(r, 1, p) != 0) king = Find(r, p, kingUnit);
    if (StateOf(r, 1, spies) != 3) return "Spies is offered in Regicide";
    if (castle == ECS::kNull || king == ECS::kNull || !r.Has<C::Transform>(king)) return "no Castle of ours or no enemy King";
    // One gold below the price. The result of the call is not used; instead the notices of the
    // next 62 steps, about a second, are counted, which also catches a Treason done late.
    SetGold(r, 1, 399);
    ECS::Spies::Treason(r, castle, 1);
    int early = 0;
    for (int i = 0; i < 62; ++i) {
        world.Update(ECS::kStepMs);
        early += Treasons(r);
    }
    SetGold(r, 1, 1000);
    // The King's tile is read after those steps, just before the second call, so the mark and the
    // sight are looked for where he stands now. Whether we already see it must be noted before
    // Treason.
    const Vector2D at = r.Get<C::Transform>(king).position;
    const int kx = static_cast<int>(at.x.Whole()), ky = static_cast<int>(at.y.Whole());
    const bool seenBefore = ECS::Vision::Visible(r, 1, kx, ky);
    const bool done = ECS::Spies::Treason(r, castle, 1);
    world.Update(ECS::kStepMs);
    const bool marked = Marked(r, kx, ky);
    const bool seenAfter = ECS::Vision::Visible(r, 1, kx, ky);
    // Read one step after the deed, before the long wait could change the stock: 1000 - 400 = 600.
    const int64_t gold = WholeSpies(r, 1, 3);
    // 682 steps are 10912 ms, enough for a mark of 10000 ms to run out.
    Step(world, 682);
    const bool lasting = AnyLasting(r);
    if (early != 0) return "Treason was done without its gold";
    if (gold != 600 || !done) return "Treason did not take its 400 gold";
    if (!marked) return "Treason did not mark an enemy King for us";
    if (!seenAfter || seenBefore) return "Treason did not show us an enemy King's ground";
    if (lasting) return "Treason's mark outlasted ten seconds";
    return nullptr;
}

// Three games around the price of 400. With 1000 gold the rule fires, and disable-self keeps it to
// one Treason although 600 would pay for another. With 500 gold and 200 of it in escrow, 300 is
// free, so can-spy must fail. In the third game the same 300 fails can-spy while the full 500
// satisfies can-spy-with-escrow, and goal 1 is set.
const char* Computer() {
    const std::string spy = "(defrule (can-spy) => (spy) (disable-self))\n";
    int32_t count = 0, goal = 0;
    if (const char* why = ComputerSpy(spy, 1000, 0, count, goal)) return why;
    if (count != 1) return "a computer player that could spy did not do Treason once";
    if (const char* why = ComputerSpy(spy, 500, 200, count, goal)) return why;
    if (count != 0) return "a computer player did Treason with its escrowed gold";
    const std::string escrowed = "(defrule (can-spy-with-escrow) (not (can-spy)) => (set-goal 1 1) (disable-self))\n";
    if (const char* why = ComputerSpy(escrowed, 500, 200, count, goal)) return why;
    if (goal != 1) return "can-spy-with-escrow did not count the escrowed gold";
    return nullptr;
}

// Finds the technology's number in the rules, as the parts take it as their argument, and stops at
// the first part that fails.
const char* JudgeSpies() {
    int32_t spies = -1;
    {
        ECS::Simulation probe;  // the tables alone: no map is made
        probe.TakeSetup(Core::DefaultSetup());
        const size_t techs = probe.data->rules ? probe.data->rules->techs.size() : 0;
        for (size_t j = 0; j < techs && spies < 0; ++j)
            if (ECS::Techs::Spies(*probe.data, static_cast<int32_t>(j))) spies = static_cast<int32_t>(j);
    }
    if (spies < 0) return "no Spies in the data";
    for (auto part : {PriceAndSight, Offered, RegicideSpies}) {
        const char* why = part(spies);
        // The command queue is shared by the whole process, so it is emptied after each part, also
        // a failed one, before the next world could run commands left in it. CheckSpies does the
        // same after the computer's games.
        Core::CommandQueue::Get().PopAllCommands();
        if (why) return why;
    }
    return Computer();
}

} // namespace

bool CheckSpies() {
    const char* why = JudgeSpies();
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("spies=%s\n", why ? why : "ok");
    return why == nullptr;
}

} // namespace Verify
