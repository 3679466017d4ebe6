// Victory checks: conquest, a Wonder kept for its years and one that fell, relics kept for their years,
// resignation and deleting one's own units ("victory"); the countdowns that follow the map size, two
// Wonders side by side and relics passed to an ally ("wondercount"); the lobby's time limit and score
// goal carried through the setup's encoding and played out ("lobbyvictory").
#include "verify/play/Index.h"
#include "verify/play/PlayRules.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "net/Wire.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/UnitService.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Execute.h"
#include "sim/match/Victory.h"

#include <cstdio>
#include <vector>

namespace Verify {

// Collected first, so the kills' changes to the storages never disturb the walk.
void Wipe(ECS::Simulation& world, uint8_t player) {
    ECS::Registry& r = world.registry;
    std::vector<ECS::Entity> all;
    for (ECS::Entity e : r.View<ECS::Components::Owner, ECS::Components::Health>())
        if (r.Get<ECS::Components::Owner>(e).player == player) all.push_back(e);
    // The list was taken before the first kill, so an entity on it may be gone by its turn; each
    // is checked for validity again before it is killed.
    for (ECS::Entity e : all)
        if (r.Valid(e)) ECS::Mortality::Kill(r, world.grid, e);
}

namespace {

using ECS::Entity;
namespace C = ECS::Components;

// `winners` holds one bit for each player: with 6 (binary 110), players 1 and 2 have won, since 6
// >> 1 & 1 and 6 >> 2 & 1 are both 1. A null state reads as not won, here and for the defeated and
// game-over readings, so a test that demands "not over" has to check the pointer itself.
bool WonVictory(const ECS::Victory::State* v, uint8_t p) { return v && (v->winners >> p & 1u); }
bool OutVictory(const ECS::Victory::State* v, uint8_t p) { return v && (v->defeated >> p & 1u); }
bool OverVictory(const ECS::Victory::State* v) { return v && v->gameOver; }

// The fixed-point number has 32 fraction bits, and 0x80000000 is one half of a tile, so this
// rounds to the nearest whole tile with halves going up: 12.25 gives 12 and 12.5 gives 13.
int TileOfVictory(Core::Fixed32 c) { return static_cast<int>((c.raw + 0x80000000LL) >> 32); }

// A finished building below and round the player's Town Center, rows 4 to 19 under it, each row as wide
// as it is far; the null entity when the Town Center is gone or nothing fits. `centre` finds the Town
// Center: "victory" takes the suite's, "wondercount" walks the view itself.
Entity RaiseBelow(ECS::Simulation& world, Entity centre, uint8_t player, int32_t unit) {
    // The null test comes first because the component lookups after it need a real entity. Callers
    // can therefore pass on a failed search for the Town Center, or a negative unit id, and get
    // the null entity back.
    if (centre == ECS::kNull || unit < 0 || !world.registry.Has<C::Transform>(centre)) return ECS::kNull;
    const Vector2D at = world.registry.Get<C::Transform>(centre).position;
    const int cx = TileOfVictory(at.x), cy = TileOfVictory(at.y);
    // Each row is tried from left to right, 2i - 1 tiles wide. For a Town Center at tile (60, 60)
    // the first row is y 64 with x 56 to 64, and the last is y 79 with x 41 to 79. The first tile
    // that fits settles the search, so a second building of the same kind lands on a later one.
    for (int i = 5; i <= 20; ++i) {
        const int y = cy + i - 1;
        for (int x = cx - i + 1; x <= cx + i - 1; ++x)
            if (ECS::Buildings::CanPlace(world.grid, unit, x, y))
                return ECS::Buildings::Place(world.registry, world.grid, unit, player, x, y, true);
    }
    return ECS::kNull;
}

Entity RaiseVictory(ECS::Simulation& world, uint8_t player, int32_t unit) {
    return RaiseBelow(world, TownCenterOf(world, player), player, unit);
}

// The copy of "wondercount": its own walk for the Town Center.
Entity RaiseByView(ECS::Simulation& world, uint8_t player, int32_t unit) {
    const ECS::Registry& r = world.registry;
    const int32_t tc = UnitId(world, "RTWC");
    Entity centre = ECS::kNull;
    // The first match in the view's order is taken. When there is none, `centre` stays null and
    // RaiseBelow hands the null entity on.
    for (Entity e : r.View<C::Identity, C::Owner>())
        if (r.Get<C::Identity>(e).unit == tc && r.Get<C::Owner>(e).player == player) {
            centre = e;
            break;
        }
    return RaiseBelow(world, centre, player, unit);
}

std::vector<Entity> RelicsVictory(const ECS::Simulation& world) {
    const ECS::Registry& r = world.registry;
    const int32_t relic = UnitId(world, "RELIC");
    std::vector<Entity> out;
    // Asking for a Transform as well limits the list to relics lying on the map. A relic that has
    // gone through Keep has lost its Transform and is not found again, so callers take this list
    // before they shelter any.
    for (Entity e : r.View<C::Identity, C::Transform>())
        if (r.Get<C::Identity>(e).unit == relic) out.push_back(e);
    return out;
}

// The relic into the building's shrine, off the map.
void Keep(ECS::Registry& r, Entity building, Entity relic) {
    // The shrine component is added when the first relic comes in, so a monastery that has been
    // given none may have no shrine at all. Code that reads the shrine directly has to make sure
    // of it first, as RelicsToAlly does.
    if (!r.Has<C::RelicShrine>(building)) r.Emplace<C::RelicShrine>(building);
    r.Get<C::RelicShrine>(building).relics.push_back(relic);
    if (r.Has<C::Transform>(relic)) r.Remove<C::Transform>(relic);
}

// The checks run from the weakest to the strongest: a destroyed handle fails at Valid before a
// component is asked for, and an entity still in the registry with no hit points left counts as
// dead.
bool Lives(const ECS::Registry& r, Entity e) { return r.Valid(e) && r.Has<C::Health>(e) && r.Get<C::Health>(e).hitPoints > 0; }

// Entities at zero hit points can still be in the storages after a kill, so the hit points decide
// and not mere presence.
bool HasLiving(const ECS::Registry& r, uint8_t player) {
    for (Entity e : r.View<C::Owner, C::Health>())
        if (r.Get<C::Owner>(e).player == player && r.Get<C::Health>(e).hitPoints > 0) return true;
    return false;
}

// Buildings are passed over, so the result is a unit. Hit points are not looked at here; Deleting
// uses this on a freshly started game.
Entity FirstUnitVictory(const ECS::Registry& r, uint8_t player) {
    for (Entity e : r.View<C::Owner, C::Health>())
        if (r.Get<C::Owner>(e).player == player && !r.Has<C::Building>(e)) return e;
    return ECS::kNull;
}

const char* Conquest() {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "the default game did not start";
    Step(world, 124);
    // The state's pointer is read once and used again after later steps, so it has to go on
    // pointing at the live state of the match. The first look proves that the game does not end by
    // itself, which would make the win after the wipe meaningless.
    const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
    if (!v || v->gameOver) return "a game was over before anyone had lost anything";
    Wipe(world, 2);
    Step(world, 186);
    if (!OutVictory(v, 2)) return "a player with nothing left was not defeated";
    if (!OverVictory(v) || !WonVictory(v, 1)) return "the last player standing did not win";
    return nullptr;
}

const char* WonderKept() {
    Core::GameSetup setup = Core::DefaultSetup();
    // At 16 ms a step and five seconds a year, the figures CountBySize checks, one year is 5000 ms
    // or about 313 steps. The step counts below are chosen around that number.
    setup.wonder_years = 1;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the Wonder game did not start";
    const int32_t wonder = UnitId(world, "WNDR");
    const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
    const Entity first = RaiseVictory(world, 1, wonder);
    if (first == ECS::kNull) return "no ground to raise a Wonder on";
    // 186 steps are 2976 ms, well short of the year, so the Wonder is lost with its countdown part
    // run.
    Step(world, 186);
    if (!v || OverVictory(v)) return "a Wonder won before its years were up";
    ECS::Buildings::Destroy(world.registry, world.grid, first, true);
    // Together with the 186 steps before it this makes 496 steps, or 7936 ms. A countdown that
    // went on without its Wonder would have finished by now.
    Step(world, 310);
    if (OverVictory(v)) return "a Wonder destroyed before its time still won";
    if (RaiseVictory(world, 1, wonder) == ECS::kNull) return nullptr;  // nowhere for a second: the rest stands
    // 248 steps are 3968 ms, short of a year for a new count. Had the first Wonder's 2976 ms been
    // carried over, the sum of 6944 ms would already have won.
    Step(world, 248);
    if (OverVictory(v)) return "a new Wonder carried on the lost one's count";
    // The second Wonder has now stood for 496 steps, or 7936 ms, so its own year is over. Player 2
    // must be marked defeated as well, not merely left without the win.
    Step(world, 248);
    if (!OverVictory(v) || !WonVictory(v, 1) || !OutVictory(v, 2)) return "a Wonder that stood its years did not win";
    return nullptr;
}

const char* RelicsKept() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.relic_years = 1;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the relic game did not start";
    ECS::Registry& r = world.registry;
    const Entity monastery = RaiseVictory(world, 2, UnitId(world, "CRCH"));
    const std::vector<Entity> relics = RelicsVictory(world);
    if (monastery == ECS::kNull || relics.empty()) return "no monastery or no relics to try";
    // All relics but the last go in. Writing the bound as i + 1 < size keeps the unsigned
    // arithmetic from wrapping. With a single relic on the map the loop does nothing, and the
    // first half then tests a monastery that holds none.
    for (size_t i = 0; i + 1 < relics.size(); ++i) Keep(r, monastery, relics[i]);
    const ECS::Victory::State* v = ECS::Victory::Read(r);
    // 496 steps are 7936 ms, longer than the one year set above, so a countdown that wrongly ran
    // on an incomplete set would have finished. The same wait after the last relic is long enough
    // for the true one.
    Step(world, 496);
    if (!v || OverVictory(v)) return "holding most of the relics won the game";
    Keep(r, monastery, relics.back());
    Step(world, 496);
    if (!OverVictory(v) || !WonVictory(v, 2)) return "holding every relic for its years did not win";
    return nullptr;
}

const char* ResignationVictory() {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "the default game did not start";
    ECS::Registry& r = world.registry;
    Step(world, 62);
    // Counted before the order is given, because afterwards an empty side would prove nothing: it
    // has to have had something to lose.
    int n = 0;
    for (Entity e : r.View<C::Owner, C::Health>())
        if (r.Get<C::Owner>(e).player == 2 && r.Get<C::Health>(e).hitPoints > 0) ++n;
    // Handled alone: what the order did to the match is judged before any step runs.
    Handle(world, Core::Command{Core::ResignCommand{2}});
    const ECS::Victory::State* v = ECS::Victory::Read(r);
    if (n == 0) return "player 2 had nothing to lose before resigning";
    if (!OutVictory(v, 2)) return "a player that resigned was not out of the game";
    if (HasLiving(r, 2)) return "a player that resigned kept units or buildings";
    // Resigning has already put player 2 out; these steps give the match time to notice that one
    // player is left and declare the winner.
    Step(world, 124);
    if (!OverVictory(v) || !WonVictory(v, 1)) return "the player left after a resignation did not win";
    return nullptr;
}

const char* Deleting() {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "the default game did not start";
    const ECS::Registry& r = world.registry;
    const Entity own = FirstUnitVictory(r, 1), theirs = FirstUnitVictory(r, 2);
    if (own == ECS::kNull || theirs == ECS::kNull) return "no units to delete";
    // Both orders are given by player 1, first against player 2's unit and then against player 1's
    // own. The refused order alone could pass if deleting did nothing at all, so the second proves
    // that the command works.
    Handle(world, Core::Command{Core::DeleteCommand{static_cast<Core::EntityId>(theirs), 1}});
    Handle(world, Core::Command{Core::DeleteCommand{static_cast<Core::EntityId>(own), 1}});
    if (!Lives(r, theirs)) return "a player deleted another player's unit";
    if (Lives(r, own)) return "a unit its owner deleted did not die";
    return nullptr;
}

// Player p's Wonder countdown, or a figure no countdown has when there is no state.
int64_t Countdown(const ECS::Victory::State* v, uint8_t p) { return v ? v->wonderMs[p] : -1; }

const char* CountBySize() {
    const Core::GameSetup base = Core::DefaultSetup();
    // Zero or less in the setup leaves the years to the map's size. A default with fixed years
    // would hide that choice, so it fails here before a world is started.
    if (base.wonder_years > 0 || base.relic_years > 0) return "a map size's Wonder and relic years are not the original's";
    Core::GameSetup setup = base;
    setup.map_tiles = 200;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the Normal map did not start";
    if (RaiseByView(world, 1, UnitId(world, "WNDR")) == ECS::kNull) return "no ground for a Wonder";
    constexpr int kWonderSteps = 62;
    Step(world, kWonderSteps);
    // The countdown starts at the full 300 years on its first step and loses a step's 16 ms on each after;
    // the reading may sit up to 100 ms either side of that.
    constexpr int64_t kExpected = 1500000 - 16 * (kWonderSteps - 1);
    const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
    // The unsigned cast tests both ends of the range at once. The expected reading is 1500000 - 16
    // * 61 = 1499024, so 1498924 to 1499124 pass as 0 to 200, while 1498923 gives -1, which wraps
    // to a huge number and fails. The missing state is caught before it.
    if (!v || static_cast<uint64_t>(Countdown(v, 1) - (kExpected - 100)) > 200)
        return "a Wonder's countdown is not 300 years of five seconds on a Normal map";
    return nullptr;
}

const char* TwoWonders() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.wonder_years = 2;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the Wonder game did not start";
    const int32_t wonder = UnitId(world, "WNDR");
    if (RaiseByView(world, 1, wonder) == ECS::kNull) return "no ground for player 1's Wonder";
    // Two years are 10000 ms, or 625 steps. Player 1's Wonder gets a lead of 186 steps, so the two
    // countdowns must be kept apart for the right one to finish first.
    Step(world, 186);
    if (RaiseByView(world, 2, wonder) == ECS::kNull) return "no ground for player 2's Wonder";
    Step(world, 310);
    const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
    if (!v || OverVictory(v) || !(v->wonderRunning >> 1 & 1u) || !(v->wonderRunning >> 2 & 1u))
        return "two players' Wonders are not both counting";
    // Player 1's Wonder has now stood for 744 steps, or 11904 ms, and is past its two years.
    // Player 2's has 558 steps, or 8928 ms, and is not, so a win for player 2 here would be wrong.
    Step(world, 248);
    if (!OverVictory(v) || !WonVictory(v, 1) || WonVictory(v, 2)) return "the first Wonder finished did not win at its time";
    return nullptr;
}

const char* RelicsToAlly() {
    Core::GameSetup setup = Core::DefaultSetup();
    // Player 3 stands alone on team 2, so the allies 1 and 2 on team 1 still have an opponent and
    // the match is not decided before the relics are.
    setup.players[3].present = 1;
    setup.players[3].civilisation = 1;
    setup.players[3].team = 2;
    setup.players[3].computer = 0;
    setup.players[3].name.clear();
    setup.players[1].team = 1;
    setup.players[2].team = 1;
    setup.relic_years = 2;
    ECS::Simulation world;
    if (!StartGame(world, setup)) return "the three-player game did not start";
    ECS::Registry& r = world.registry;
    const int32_t crch = UnitId(world, "CRCH");
    const Entity m1 = RaiseByView(world, 1, crch), m2 = RaiseByView(world, 2, crch);
    const std::vector<Entity> relics = RelicsVictory(world);
    if (m1 == ECS::kNull || m2 == ECS::kNull || relics.empty()) return "no monasteries or no relics to try";
    for (Entity relic : relics) Keep(r, m1, relic);
    Step(world, 186);
    // The relics are copied to the ally's shrine and cleared from the first one with no step
    // between. The match therefore never sees them missing or held twice when it next looks.
    if (!r.Has<C::RelicShrine>(m2)) r.Emplace<C::RelicShrine>(m2);
    r.Get<C::RelicShrine>(m2).relics = r.Get<C::RelicShrine>(m1).relics;
    r.Get<C::RelicShrine>(m1).relics.clear();
    Step(world, 310);
    const ECS::Victory::State* v = ECS::Victory::Read(r);
    if (!v || OverVictory(v)) return "holding the relics won before their time";
    // The relics have been held for 744 steps, or 11904 ms, past the two years. Since the handover
    // it is 558 steps, or 8928 ms, so a count begun afresh would not have finished. Both allies
    // must win together.
    Step(world, 248);
    if (!OverVictory(v) || !WonVictory(v, 1) || !WonVictory(v, 2)) return "the relics' count started again when they passed to an ally";
    return nullptr;
}

const char* TimeAndScore() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.victory_kind = Core::VictoryKind::TimeLimit;
    setup.time_limit = 10;
    setup.score_goal = 7000;
    Net::Wire::Writer out;
    const bool wrote = Net::Wire::Write(out, setup);
    Net::Wire::Reader in(out.bytes, 0);
    Core::GameSetup back;
    // Reading is tried only when writing succeeded, and the reader's own flag is looked at after
    // it, so a short or damaged encoding fails even if the two numbers happen to be right.
    if (!wrote || !Net::Wire::Read(in, back) || !in.ok || back.time_limit != 10 || back.score_goal != 7000)
        return "the lobby's Time and Score are lost in the setup's encoding";
    {
        ECS::Simulation world;
        if (!StartGame(world, setup)) return "the time limit game did not start";
        // With a limit of 10 the game must still be running after 248 steps and be over after 372.
        // Which player wins depends on their scores, so either is accepted, but an end with no
        // winner is not.
        Step(world, 248);
        const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
        if (!v || OverVictory(v)) return "a lobby's time limit game ended before its time";
        Step(world, 124);
        if (!OverVictory(v) || (!WonVictory(v, 1) && !WonVictory(v, 2))) return "a lobby's time limit game did not end at its time";
    }
    Core::GameSetup scored = Core::DefaultSetup();
    scored.victory_kind = Core::VictoryKind::Score;
    scored.score_goal = 1;
    ECS::Simulation world;
    if (!StartGame(world, scored)) return "the score game did not start";
    // A goal of 1 is low enough to be met as soon as scores are first judged, so two steps are
    // enough. Player 1 has to be among the winners.
    Step(world, 2);
    const ECS::Victory::State* v = ECS::Victory::Read(world.registry);
    if (!OverVictory(v) || !WonVictory(v, 1)) return "a lobby's score game was not won at its score";
    return nullptr;
}

// A null fault means the check passed, the convention that the parts above share. The line is
// printed either way, as name=ok or name=fault.
bool Report(const char* name, const char* fault) {
    std::printf("%s=%s\n", name, fault ? fault : "ok");
    return fault == nullptr;
}

// The parts in order, each run while every one before it passed.
const char* FirstFault(std::initializer_list<const char* (*)()> parts) {
    for (auto part : parts)
        if (const char* fault = part()) return fault;
    return nullptr;
}

} // namespace

bool CheckVictory() { return Report("victory", FirstFault({Conquest, WonderKept, RelicsKept, ResignationVictory, Deleting})); }
bool CheckWonderCount() { return Report("wondercount", FirstFault({CountBySize, TwoWonders, RelicsToAlly})); }
bool CheckLobbyVictory() { return Report("lobbyvictory", TimeAndScore()); }

} // namespace Verify
