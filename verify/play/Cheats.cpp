// "cheats": typed lines taken for the right cheat (case and outer blanks ignored, inner blanks kept), no
// cheat in a game that does not allow them, and what each cheat does: the four stockpiles, the map
// revealed and the fog lifted (each a switch), instant building, the two special units, one player
// destroyed, the game won, every enemy destroyed and the typist itself.
#include "verify/play/Index.h"
#include "verify/play/PlayRules.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "core/Types.h"
#include "sim/BuildingComponents.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Cheats.h"
#include "sim/match/Execute.h"
#include "sim/match/Victory.h"
#include "sim/sight/Vision.h"

#include <array>
#include <cstdio>
#include <string>

namespace Verify {

namespace {

namespace C = ECS::Components;

// These phrases are named because they are typed in the checks and also quoted in the failure
// messages.
constexpr const char* kFood = "bread and honey";
constexpr const char* kReveal = "open atlas";
constexpr const char* kFog = "clear skies";

// Each line with the code Recognise must give; 0 is no cheat. Outer blanks and case do not matter,
// but inner blanks do: "gildedpurse" gives 0. The player's digit goes into the code, so "torpedo3"
// gives 103, while "torpedo9" names no player that can be hit and gives 0.
constexpr std::array<CheatLine, 18> kLines = {{
    {kFood, 1},
    {"LUMBERJACK", 2},
    {"  gilded purse ", 3},
    {"rock on", 4},
    {kReveal, 5},
    {kFog, 6},
    {"aegis", 7},
    {"natural wonders", 8},
    {"i r winner", 9},
    {"black death", 10},
    {"wimpywimpywimpy", 11},
    {"how do you turn this on", 12},
    {"to smithereens", 13},
    {"torpedo3", 103},
    {"gildedpurse", 0},
    {"torpedo9", 0},
    {"hello", 0},
    {"i love the monkey head", 0},
}};

// The line typed by the player: recognised, then carried out at once, no queue and no step.
void Cheat(ECS::Simulation& world, uint8_t player, std::string_view line) {
    // The command carries the code, not the text, so an unknown line is handed on as code 0.
    Handle(world, Core::CheatCommand{ECS::Cheats::Recognise(line), player});
}

// The player's food, or -1 when there is no such player.
int64_t Food(const ECS::Simulation& world, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, player);
    return p ? ECS::Players::Stock(*p, Core::ResourceType::Food) : -1;
}

// Bit p of the mask stands for player p, so a mask of 8 means player 3. Without a victory state
// nobody is out.
bool Out(const ECS::Victory::State* v, uint8_t p) { return v && (v->defeated >> p & 1u); }
bool Won(const ECS::Victory::State* v, uint8_t p) { return v && (v->winners >> p & 1u); }

// Cheats are on and a third player is added, so that destroying player 3 still leaves player 2 as
// an enemy, and destroying every enemy has two to reach. The seat is reset first so that nothing
// of its default stays.
Core::GameSetup CheatsSetup() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.cheats = 1;
    Core::PlayerSetup& third = setup.players[3];
    third = Core::PlayerSetup{};
    third.present = 1;
    third.civilisation = 1;
    return setup;
}

std::string Said(const char* phrase, const char* rest) { return std::string(phrase) + rest; }

// The villager's build of a House beside it, with instant building on: steps until the House stands,
// counting the steps the villager spends at its work.
bool RaisedAtOnce(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    ECS::Entity villager = ECS::kNull;
    // The first worker found that belongs to player 1 will do.
    for (ECS::Entity e : r.View<C::Worker, C::Owner, C::Transform>())
        if (r.Get<C::Owner>(e).player == 1) {
            villager = e;
            break;
        }
    if (villager == ECS::kNull) return false;
    const Vector2D at = r.Get<C::Transform>(villager).position;
    // Rounds to the nearest tile by adding one half in raw units and dropping the 32 fraction
    // bits: 10.75 becomes 11.25, then 11.
    const int rx = static_cast<int>((at.x.raw + 0x80000000LL) >> 32), ry = static_cast<int>((at.y.raw + 0x80000000LL) >> 32);
    const int32_t house = UnitId(world, "HOUS");
    int hx = 0, hy = 0;
    bool found = false;
    // Tries rows further and further from the villager, each wider than the last: d = 4 tests y =
    // ry + 3 with x from rx - 3 to rx + 3, and d = 12 reaches 11 tiles out. The first spot that
    // can be built on ends both loops.
    for (int d = 4; d <= 12 && !found; ++d)
        for (int x = rx - d + 1; x <= rx + d - 1 && !found; ++x)
            if (ECS::Buildings::CanPlace(world.grid, house, x, ry + d - 1)) {
                hx = x;
                hy = ry + d - 1;
                found = true;
            }
    // Handled alone: the foundation stands before the step that is watched.
    Handle(world, Core::BuildCommand{ECS::RawOf(villager), house, hx, hy, 1});
    int busy = 0;
    // Looks for a finished House of player 1 by unit and owner, not by the foundation's entity.
    auto standing = [&] {
        for (ECS::Entity e : r.View<C::Building, C::Identity, C::Owner>())
            if (r.Get<C::Identity>(e).unit == house && r.Get<C::Owner>(e).player == 1 && r.Get<C::Building>(e).complete == 1)
                return true;
        return false;
    };
    bool up = false;
    // The bound gives the villager time to walk to the site; walking is not counted as work.
    for (int i = 0; i < 1860 && !up; ++i) {
        world.Update(ECS::kStepMs);
        // The villager is checked anew at each step, since it may be gone or no longer a worker.
        if (r.Valid(villager) && r.Has<C::Worker>(villager) && r.Get<C::Worker>(villager).working != 0) ++busy;
        up = standing();
    }
    // Two working steps at most are allowed; a House raised at the normal pace would keep the
    // villager at work for longer.
    return up && busy <= 2;
}

// Plays four games after the table and returns the first failure, or "ok". Cheats that end the
// game or destroy their typist get a game of their own or come last, because nothing could be
// checked after them.
std::string JudgeCheats() {
    for (const CheatLine& l : kLines)
        if (ECS::Cheats::Recognise(l.line) != l.code) return "a chat line was taken for the wrong cheat";
    {
        ECS::Simulation world;
        // The default setup leaves cheats off, so here the food must stay as it is.
        if (!StartGame(world, Core::DefaultSetup())) return "the world did not start";
        const int64_t f = Food(world, 1);
        Cheat(world, 1, kFood);
        if (Food(world, 1) != f) return "a cheat worked in a game that does not allow them";
    }
    Core::CommandQueue::Get().PopAllCommands();
    {
        ECS::Simulation world;
        if (!StartGame(world, CheatsSetup())) return "the world did not start";
        const ECS::Registry& r = world.registry;
        const int64_t f = Food(world, 1);
        Cheat(world, 1, kFood);
        if (Food(world, 1) != f + 1000) return Said(kFood, " did not give 1,000 food");
        // A tile near the far corner that neither player 1 nor player 2 may see by itself, or the
        // checks below would fail.
        const int t = world.grid.width - 3;
        Cheat(world, 1, kReveal);
        // Revealing explores the tile but must not make it visible; that is left to the fog cheat.
        if (!ECS::Vision::Explored(r, 1, t, t) || ECS::Vision::Visible(r, 1, t, t)) return Said(kReveal, " did not explore the map");
        Cheat(world, 1, kReveal);
        if (ECS::Vision::Explored(r, 1, t, t)) return Said(kReveal, " again did not hide the map");
        Cheat(world, 1, kFog);
        // The lifted fog is judged after one step, whereas the revealed map is judged without one.
        world.Update(ECS::kStepMs);
        if (!ECS::Vision::Visible(r, 1, t, t)) return Said(kFog, " did not lift the fog");
        if (ECS::Vision::Visible(r, 2, t, t)) return Said(kFog, " lifted another player's fog");
        Cheat(world, 1, "aegis");
        const bool raised = RaisedAtOnce(world);
        // Typed again to switch instant building off before the result is judged, so the later
        // checks run without it.
        Cheat(world, 1, "aegis");
        if (!raised) return "aegis did not raise a House at once";
        Cheat(world, 1, "how do you turn this on");
        Cheat(world, 1, "to smithereens");
        if (Count(r, 1, UnitId(world, "COBRA")) != 1) return "how do you turn this on gave no Cobra car";
        if (Count(r, 1, UnitId(world, "HDSQD")) != 1) return "to smithereens gave no Saboteur";
        Cheat(world, 1, "torpedo3");
        // Gives the game time to notice that player 3 has nothing left; player 2 must survive for
        // the win that follows.
        Step(world, 124);
        const ECS::Victory::State* v = ECS::Victory::Read(r);
        if (!Out(v, 3)) return "torpedo3 did not destroy player 3";
        if (Out(v, 2)) return "torpedo3 destroyed player 2";
        Cheat(world, 1, "i r winner");
        // Read with no step in between: this cheat must decide the game at once.
        v = ECS::Victory::Read(r);
        if (!Won(v, 1) || !Out(v, 2)) return "i r winner did not win the game";
    }
    Core::CommandQueue::Get().PopAllCommands();
    {
        ECS::Simulation world;
        if (!StartGame(world, CheatsSetup())) return "the world did not start";
        Cheat(world, 1, "black death");
        Step(world, 124);
        const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
        if (!v || !Out(v, 2) || !Out(v, 3) || Out(v, 1)) return "black death did not destroy every enemy";
    }
    Core::CommandQueue::Get().PopAllCommands();
    {
        ECS::Simulation world;
        if (!StartGame(world, CheatsSetup())) return "the world did not start";
        // Typed by player 2, so a cheat that wrongly hit player 1 would show.
        Cheat(world, 2, "wimpywimpywimpy");
        const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
        if (!v || !Out(v, 2) || Out(v, 1)) return "wimpywimpywimpy did not destroy its typist";
    }
    return "ok";
}

} // namespace

// The view stays valid for the whole run, as the table is a constant of the program.
std::span<const CheatLine> CheatLines() { return kLines; }

bool CheckCheats() {
    const std::string verdict = JudgeCheats();
    // JudgeCheats returns early on a failure and skips its own clearing, so the shared queue is
    // emptied here as well.
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("cheats=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
