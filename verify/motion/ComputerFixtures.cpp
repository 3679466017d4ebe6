// The computer-player fixtures and the script bench. A fixture's world starts as any game does; only
// then are the computer seats' programs replaced by the fixture's text and their minds reset.
#include "verify/motion/ComputerFixtures.h"
#include "verify/kit/Shared.h"

#include "ai/plan/Planners.h"
#include "ai/script/Compile.h"
#include "ai/script/Standard.h"
#include "core/Commands.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Execute.h"
#include "sim/sight/Vision.h"

#include <string>
#include <utility>

namespace Verify {

namespace {

// Indexes into a mind's strategic numbers. The first is set through SetStrategic with the
// fixture's setup, the second is written straight into the array by Allies::Open.
constexpr int kGroupFormDistanceComputerFixtures = 121, kCoopShareInformation = 103;

// "main" (or any name) reads as `text`; rolls are 0.
AI::Script::Environment TextOnly(const std::string& text) {
    // The environment is returned, so the reader keeps its own copy of the text. As it answers to
    // whatever name it is asked for, a fixture's text must not load another file: it would be
    // handed itself.
    AI::Script::Environment env;
    env.read = [text](const std::string&, std::string& out) {
        out = text;
        return true;
    };
    env.random = [] { return 0; };
    return env;
}

// The brains live in the context of the world's registry, so the pointer is good only as long as
// that world. Null when the context holds none.
AI::Brains* BrainsOf(ECS::Simulation& world) { return world.registry.Ctx().Find<AI::Brains>(); }

// The brain's program becomes the text's compile and its mind starts afresh; false when the text left
// an error (a fixture's own text that does not compile would judge the wrong rules).
bool Rewire(AI::Brain& brain, const std::string& text, const Core::GameSetup& setup) {
    // The program comes first because the mind is reset for its number of rules. Whatever a caller
    // stored in the mind before this is lost, so stances and strategic numbers are set afterwards.
    // On false the new program is already in place.
    brain.program = CompileText(text);
    AI::Reset(brain.mind, brain.program.rules.size(), &setup);
    return brain.program.errors.empty();
}

// One half in Fixed32 is 1 << 31 raw: tile 12 becomes 12.5.
Core::Fixed32 HalfPastComputerFixtures(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }

// Spearmen of the player on half tiles in the rows 4 to 13 below the start, every second column, until
// `want` stand; appended to `out` when given. The number placed.
int PlaceSpearmen(ECS::Simulation& world, uint8_t player, std::pair<int, int> start, int want,
                  std::vector<ECS::Entity>* out) {
    // On open ground six spearmen fill row 4 with five, at columns -4, -2, 0, 2 and 4 from the
    // start, and put the sixth in row 5 at column -5. Blocked tiles and refused placements are
    // skipped without being counted, so the caller must compare the result with what it wanted.
    const int32_t spearman = UnitId(world, "SPRMN");
    int placed = 0;
    for (int k = 4; k <= 13 && placed < want; ++k)
        for (int l = -k; l <= k && placed < want; l += 2) {
            const int tx = start.first + l, ty = start.second + k;
            // The map test has to come first: rows up to 13 below a start near the edge may lie
            // outside the grid.
            if (!world.grid.OnMap(tx, ty) || !world.grid.GetTile(tx, ty).landPassable) continue;
            const ECS::Entity e = ECS::ScenarioWorld::Place(world.registry, world.grid, spearman, player,
                                                            {HalfPastComputerFixtures(tx), HalfPastComputerFixtures(ty)}, Core::Fixed32{}, 0);
            if (e == ECS::kNull) continue;
            ++placed;
            if (out) out->push_back(e);
        }
    return placed;
}

// The world started from the fixture's setup exactly as a game starts; false when the start failed.
bool StartComputerFixtures(std::unique_ptr<ECS::Simulation>& world, const Core::GameSetup& setup) {
    return StartGame(*world, setup);
}

} // namespace

// Compiles with no symbols defined, so an #load-if-defined block in a fixture's text is not taken.
AI::Script::Program CompileText(const std::string& text) { return AI::Script::Compile("main", TextOnly(text)); }

// ---- Town ---------------------------------------------------------------------------------------

const char* Town::Open(bool explore, const char* script) {
    // The world starts first, since the brain exists only after that. Then the brain gets the
    // fixture's program, then stances and numbers that the reset would have wiped, and last the
    // spearmen and the explored land. No step is run here, so a caller can still change numbers
    // before the first planning.
    setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.difficulty = 0;
    // The work sits in a lambda called on the spot, so that its early returns all reach the one
    // clean-up below.
    const char* why = [&]() -> const char* {
        if (!StartComputerFixtures(world, setup)) return "no brain for the computer seat";
        AI::Brains* brains = BrainsOf(*world);
        if (!brains || brains->brains.empty()) return "no brain for the computer seat";
        brain = &brains->brains.front();
        // A null script is read as an empty text, because a std::string must not be built from a
        // null pointer.
        if (!Rewire(*brain, script ? script : "", setup)) return "the fixture's script did not compile";
        // Stance 2 makes player 2 an enemy to this mind; CheckPasses uses the same value for the
        // seat that any-enemy matches.
        brain->mind.stances[2] = 2;
        AI::SetStrategic(brain->mind, kGroupFormDistanceComputerFixtures, 10, &setup);
        if (world->starts.empty() || PlaceSpearmen(*world, 1, world->starts[0], 6, &spearmen) < 6)
            return "no room for the spearmen";
        // Skipped without a complaint when the map has no second start, so a check that relies on
        // a known enemy would then fail by its own verdict.
        if (explore && world->starts.size() > 1)
            ECS::Vision::Explore(world->registry, 1, world->starts[1].first, world->starts[1].second, 10);
        return nullptr;
    }();
    if (why) {
        // The handles and the brain pointer refer to the old world and go before it does. A fresh,
        // unstarted world takes its place, so world stays non-null after a failed Open while brain
        // is null.
        spearmen.clear();
        brain = nullptr;
        world = std::make_unique<ECS::Simulation>();
    }
    return why;
}

// Counts present aims, not arrivals or past fights: a spearman on the march counts, and one whose
// target has just died does not until it picks another.
int Town::Attacking() const {
    const ECS::Registry& r = world->registry;
    int n = 0;
    for (ECS::Entity e : spearmen) {
        if (!r.Valid(e)) continue;
        const ECS::Components::Combat* c = r.TryGet<ECS::Components::Combat>(e);
        if (!c || c->target == ECS::kNull || !r.Valid(c->target)) continue;
        const ECS::Components::Owner* o = r.TryGet<ECS::Components::Owner>(c->target);
        if (o && o->player == 2) ++n;
    }
    return n;
}

// ---- Allies -------------------------------------------------------------------------------------

const char* Allies::Open() {
    // Seats 1 and 3 are computers on team 1, and seat 2 is alone on team 2. Player 1 gets the
    // spearmen the checks look at, and player 3 plays the ally whose knowledge or help is tested.
    setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    setup.players[1].team = 1;
    setup.players[2].team = 2;
    setup.players[3].present = 1;
    setup.players[3].computer = 1;
    setup.players[3].team = 1;
    setup.difficulty = 0;
    const char* why = [&]() -> const char* {
        if (!StartComputerFixtures(world, setup)) return "no brains for the two computers";
        AI::Brains* brains = BrainsOf(*world);
        // Exactly two, so a brain given to seat 2 fails here instead of being taken for the ally
        // below.
        if (!brains || brains->brains.size() != 2) return "no brains for the two computers";
        for (AI::Brain& b : brains->brains) {
            if (!Rewire(b, kIdleScript, setup)) return "the fixture's script did not compile";
            AI::SetStrategic(b.mind, kGroupFormDistanceComputerFixtures, 10, &setup);
            // Sharing starts off in both minds, written directly so that no scaling touches it. A
            // check that wants it turns it on for the brain that should tell.
            b.mind.strategic[kCoopShareInformation] = 0;
            (b.seat == 1 ? first : second) = &b;
        }
        // More than two starts are needed because the ally's soldiers stand at starts[2].
        if (!first || !second || world->starts.size() <= 2) return "no third seat";
        if (PlaceSpearmen(*world, 1, world->starts[0], 6, &spearmen) < 6) return "no room for the spearmen";
        // The ally's two spearmen are not recorded. They are fewer than the 4 or 5 soldiers of the
        // attack group KnownEnemy expects, which leaves the ally with something unfinished to send
        // when it is called for help.
        if (PlaceSpearmen(*world, 3, world->starts[2], 2, nullptr) < 2) return "no room for the spearmen";
        return nullptr;
    }();
    if (why) {
        // Clears what points into the failed world before replacing it, as Town::Open does.
        spearmen.clear();
        first = second = nullptr;
        world = std::make_unique<ECS::Simulation>();
    }
    return why;
}

// Both brain pointers lead into the world's registry, so they are dropped first and the world is
// freed last.
Allies::~Allies() {
    spearmen.clear();
    first = second = nullptr;
    setup = Core::GameSetup{};
    world.reset();
}

// ---- Harbour ------------------------------------------------------------------------------------

const char* Harbour::Open(int32_t unit, int count) {
    // Starts an Islands game, puts a Dock of player 1 on the shore within 40 tiles of its start,
    // and sets `count` ships of the given unit on the water around it. On success ships holds
    // exactly that many, which lets a check take ships.front() without asking.
    setup = Core::DefaultSetup();
    setup.map_script = "Islands";
    setup.players[1].computer = 1;
    setup.difficulty = 0;
    const char* why = [&]() -> const char* {
        if (!StartComputerFixtures(world, setup)) return "no brain for the computer seat";
        AI::Brains* brains = BrainsOf(*world);
        if (!brains || brains->brains.empty()) return "no brain for the computer seat";
        brain = &brains->brains.front();
        if (!Rewire(*brain, kIdleScript, setup)) return "the fixture's script did not compile";
        ECS::Simulation& w = *world;
        const int32_t dockUnit = UnitId(w, "DOCK");
        int x = 0, y = 0;
        // A negative id means the tables have no such unit, and it must be caught before the shore
        // search uses it. The search writes the spot into x and y.
        if (w.starts.empty() || dockUnit < 0 ||
            !Shore::NearestSpot(w.grid, dockUnit, w.starts[0].first, w.starts[0].second, 40, x, y))
            return "no room for a Dock";
        dock = ECS::Buildings::Place(w.registry, w.grid, dockUnit, 1, x, y, true);
        if (dock == ECS::kNull) return "no room for a Dock";
        const int sea = Shore::Sea(w);
        const Vector2D at = w.registry.Get<ECS::Components::Transform>(dock).position;
        // Rounds the Dock's position to the nearest whole tile, so 20.25 gives 20 and 20.5 gives
        // 21. The search squares are centred there.
        const int dx = static_cast<int>((at.x.raw + (int64_t{1} << 31)) >> 32);
        const int dy = static_cast<int>((at.y.raw + (int64_t{1} << 31)) >> 32);
        // Searches growing squares around the Dock, from 2 to 11 tiles, so the ships end up as
        // near to it as the water allows. Columns go by twos from the left edge: h = 2 looks at
        // offsets -2, 0 and 2, h = 3 at -3, -1, 1 and 3. All three loops watch the count and stop
        // once enough ships stand.
        for (int h = 2; h <= 11 && static_cast<int>(ships.size()) < count; ++h)
            for (int ty = dy - h; ty <= dy + h && static_cast<int>(ships.size()) < count; ++ty)
                for (int tx = dx - h; tx <= dx + h && static_cast<int>(ships.size()) < count; tx += 2) {
                    if (!w.grid.OnMap(tx, ty)) continue;
                    const Physics::Tile& t = w.grid.GetTile(tx, ty);
                    // The tile's layers are a bit set: for sea layer 3 the test reads bit 3, the
                    // mask 8. A sea of 0 or less ends the test before the shift, which is
                    // undefined for a negative count. Tiles that can also be walked are refused,
                    // so ships stay off the beach.
                    if (sea <= 0 || !((t.layers >> sea) & 1u) || t.landPassable) continue;
                    const ECS::Entity e = ECS::ScenarioWorld::Place(w.registry, w.grid, unit, 1, Centre(tx, ty),
                                                                    Core::Fixed32{}, 0);
                    if (e != ECS::kNull) ships.push_back(e);
                }
        if (static_cast<int>(ships.size()) < count) return "no water beside the Dock for the ships";
        return nullptr;
    }();
    if (why) {
        // The ships, the Dock and the brain all belong to the failed world and are let go before
        // it is replaced.
        ships.clear();
        dock = ECS::kNull;
        brain = nullptr;
        world = std::make_unique<ECS::Simulation>();
    }
    return why;
}

// Same order as for Allies: first the handles and the pointer into the world, then the world
// itself.
Harbour::~Harbour() {
    ships.clear();
    dock = ECS::kNull;
    brain = nullptr;
    setup = Core::GameSetup{};
    world.reset();
}

// ---- The script bench ---------------------------------------------------------------------------

Bench::Bench(AI::Script::Program compiled)
    : program(std::move(compiled)),
      turn{registry, grid, brains, brain, program, mind, view, census, &setup, 1, 0, {}} {
    // Counts the rules of the member, since the parameter was moved from. The turn holds the
    // address of this bench's own setup, so later changes to the setup are seen by the next pass,
    // and a bitwise copy of the bench would still look at the first one's setup.
    AI::Reset(mind, program.rules.size(), nullptr);
    // Stance 0 for itself and player 3, 2 for player 2: one ally and one enemy, so the ally and
    // enemy wildcards in a script have a single match each.
    mind.stances[1] = 0;
    mind.stances[2] = 2;
    mind.stances[3] = 0;
    view.seat = 1;
    // Builds the view by hand, as there is no started world to take it from. Players 1 and 3 are
    // computers and player 2 is human, which gives player-human and player-computer different
    // answers for the enemy and the ally.
    for (int p = 1; p <= 3; ++p) {
        view.players[static_cast<size_t>(p)].present = 1;
        view.players[static_cast<size_t>(p)].inPlay = 1;
        view.players[static_cast<size_t>(p)].computer = p != 2 ? 1 : 0;
        setup.players[static_cast<size_t>(p)].present = 1;
    }
    // Outside a scenario CheckStrategicNumbers expects this level to leave the scaled numbers as
    // written, so scripts on the bench read back what they set.
    setup.difficulty = 1;
    brain.seat = 1;
}

// Compiles from "main" with an in-memory set of files. A name that is not in the map makes the
// reader return false. The roll is the same for every load-random in the text, so the chosen file
// is known beforehand.
AI::Script::Program CompileFiles(const std::map<std::string, std::string>& files,
                                 const std::vector<std::string>& symbols, int roll) {
    AI::Script::Environment env;
    env.symbols = symbols;
    // The map is held by reference, which is enough here because the environment does not outlive
    // this call.
    env.read = [&files](const std::string& name, std::string& text) {
        const auto it = files.find(name);
        if (it == files.end()) return false;
        text = it->second;
        return true;
    };
    env.random = [roll] { return roll; };
    return AI::Script::Compile("main", env);
}

// Gives the first match in the program's list. -999 stands for a name that was not defined, which
// CheckReader uses to prove that a file was not loaded, so a script should not define a constant
// with that value.
int ConstantOf(const AI::Script::Program& program, const std::string& name) {
    for (const auto& [key, value] : program.named_constants)
        if (key == name) return value;
    return -999;
}

// Counts the rules the standard script yields for the given symbols, reading its files out of the
// game's data. The reader fails while that data is not open, and the open flag is tested before
// the data is touched.
int RulesFor(const std::vector<std::string>& symbols) {
    AI::Script::Environment env;
    env.symbols = symbols;
    env.read = AI::NameReader([](uint32_t id, std::string& text) {
        const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
        return cache.game_data_open && HAL::DrsReadText(cache.game_data, id, text);
    });
    env.random = [] { return 0; };
    return static_cast<int>(AI::Script::Compile(std::string(AI::kStandardScript), env).rules.size());
}

namespace {

// The player's first building in view order; the null entity when it has none.
ECS::Entity ReferenceOf(const ECS::Registry& r, uint8_t player) {
    for (ECS::Entity e : r.View<ECS::Components::Building, ECS::Components::Owner>())
        if (r.Get<ECS::Components::Owner>(e).player == player) return e;
    return ECS::kNull;
}

// The whole-number parts of the entity's position.
std::pair<int, int> WholeOf(const ECS::Registry& r, ECS::Entity e) {
    // The shift drops the fraction downwards: 12.75 gives 12. Harbour::Open rounds to the nearest
    // tile instead, so the two may differ by one for the same building.
    const Vector2D at = r.Get<ECS::Components::Transform>(e).position;
    return {static_cast<int>(at.x.raw >> 32), static_cast<int>(at.y.raw >> 32)};
}

} // namespace

// Searches the rows above the player's first building and places the unit at the first spot that
// takes it. The null entity comes back when there is no building, when nothing fits, or when the
// placement itself fails; it does not go on to a further spot after that.
ECS::Entity RaiseNearTown(ECS::Simulation& world, int32_t unit, uint8_t player) {
    const ECS::Entity town = ReferenceOf(world.registry, player);
    if (town == ECS::kNull || !world.registry.Has<ECS::Components::Transform>(town)) return ECS::kNull;
    const auto [x, y] = WholeOf(world.registry, town);
    // A widening wedge: i = 6 tries row y - 5 from column x - 5 to x + 5, and i = 14 ends with row
    // y - 13 from x - 13 to x + 13.
    for (int i = 6; i <= 14; ++i)
        for (int j = 1 - i; j <= i - 1; ++j)
            if (ECS::Buildings::CanPlace(world.grid, unit, x + j, y - i + 1))
                return ECS::Buildings::Place(world.registry, world.grid, unit, player, x + j, y - i + 1, true);
    return ECS::kNull;
}

// ---- The sub-checks -----------------------------------------------------------------------------

namespace {

namespace SN {
// Indexes into mind.strategic. The checks write a number by its script name and read it back here,
// so an index that does not match its name shows up as a wrong value.
constexpr int kMinimumAttackGroupSize = 6, kPercentEnemySightedResponse = 8, kEnemySightedResponseDistance = 9,
              kNumberAttackGroups = 19, kNumberExploreGroupsComputerFixtures = 22, kMaximumExploreGroupSize = 24,
              kNumberBoatAttackGroups = 31, kInitialAttackDelay = 66, kFoodGathererPercentageComputerFixtures = 73,
              kMinimumBoarHuntGroupSize = 111, kPercentAttackSoldiers = 118, kDoNotScale = 120, kGroupFormDistanceComputerFixtures = 121;
}

// The newline after each line matters to the reader: a comment runs from its semicolon to the end
// of the line, and without the break it would swallow the rule that follows, as in the "inner"
// file of CheckReader.
std::string LinesComputerFixtures(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) (out += line) += '\n';
    return out;
}

// Looks for the code anywhere in an error's text, so the wording and the place named around it may
// change.
bool HasError(const AI::Script::Program& p, const char* code) {
    for (const std::string& e : p.errors)
        if (e.find(code) != std::string::npos) return true;
    return false;
}

} // namespace

// One set of files is compiled under different symbols and rolls, and the constants left behind
// tell which branches and files were read. The last step runs the compiled rules on a bench to
// show that a rule from a loaded file follows the rule before it.
const char* CheckReader() {
    std::map<std::string, std::string> files{
        {"main", LinesComputerFixtures({
                     "(defconst seven 7)",
                     "#load-if-defined ALPHA",
                     "(defconst branch 1)",
                     "  #load-if-not-defined BETA",
                     "  (defconst nested 2)",
                     "  #else",
                     "  (defconst nested 3)",
                     "  #end-if",
                     "#else",
                     "(defconst branch 9)",
                     "(load \"never\")",
                     "#end-if",
                     "(load-random 30 \"low\" 50 \"high\" \"fallback\")",
                     "(defrule (true) => (set-goal 1 seven) (chat-local-to-self \"a; b\") (disable-self))",
                     "(load \"inner\")",
                     "(defrule (bogus-fact) => (do-nothing))",
                     "(defrule (goal 1 not-a-constant) => (do-nothing))",
                 })},
        {"inner", LinesComputerFixtures({"; a comment ( with a parenthesis", "(defrule (goal 1 7) => (set-goal 2 branch))"})},
        {"low", "(defconst picked 1)"},
        {"high", "(defconst picked 2)"},
        {"fallback", "(defconst picked 3)"},
        {"never", "(defconst never 1)"},
    };
    // ALPHA is defined, so branch becomes 1 and its #else, with the load of "never", is skipped.
    // BETA is not, so nested becomes 2. Roll 45 is past the 30 of "low" but within 30 + 50, so
    // "high" is loaded and picked is 2.
    const AI::Script::Program p = CompileFiles(files, {"ALPHA"}, 45);
    if (ConstantOf(p, "branch") != 1) return "#load-if-defined took the wrong branch";
    if (ConstantOf(p, "nested") != 2) return "a nested #load-if-not-defined took the wrong branch";
    if (ConstantOf(p, "never") != -999) return "a file loaded inside a branch not taken";
    if (ConstantOf(p, "picked") != 2) return "load-random loaded the wrong file for its roll";
    // Four rules are written, three in main and one in inner. The one with the unknown fact and
    // the one with the unknown word are dropped, which leaves two and must not stop the reading.
    if (p.rules.size() != 2) return "the reader kept the wrong rules";
    if (p.errors.size() != 2 || !HasError(p, "ERR2003") || !HasError(p, "ERR2005"))
        return "an unknown fact or word was not refused, or more was";
    if (p.strings.size() != 1 || p.strings[0] != "a; b") return "a semicolon in a string was read as a comment";
    // Roll 90 lies beyond the 80 that the two weights cover, so the file without a weight is
    // taken; roll 10 lies within the first 30.
    if (ConstantOf(CompileFiles(files, {"ALPHA"}, 90), "picked") != 3) return "load-random missed its default file";
    if (ConstantOf(CompileFiles(files, {"ALPHA"}, 10), "picked") != 1) return "load-random missed its first file";
    // With both symbols defined, the outer branch is still taken while the inner one turns to its
    // #else.
    if (ConstantOf(CompileFiles(files, {"ALPHA", "BETA"}, 45), "nested") != 3)
        return "#else under #load-if-not-defined was not taken";
    if (ConstantOf(CompileFiles(files, {}, 45), "branch") != 9) return "#else was not taken";
    Bench bench(p);
    AI::Pass(bench.turn);
    // The first rule puts seven, that is 7, into goal 1. The rule from "inner" tests for that
    // value in the same pass and writes branch, that is 1, into goal 2.
    if (bench.mind.goals[1] != 7 || bench.mind.goals[2] != 1) return "a rule did not see the goal the rule before it set";
    return nullptr;
}

// Most behaviours report through a goal number of their own, so a failed pass points at its rule.
// The bench is passed at clock 0, 9500, 10000 and 11000, and the goals are cleared by hand in
// between, because rules here mostly set goals and a value would otherwise survive from the pass
// before.
const char* CheckPasses() {
    const std::string main = LinesComputerFixtures({
        "(defrule (true) => (set-goal 6 1) (disable-self))",
        "(defrule (goal 6 1) => (set-goal 6 2) (set-goal 7 9))",
        "(defrule (true) => (enable-timer 1 10) (disable-self))",
        "(defrule (timer-triggered 1) => (set-goal 8 1) (disable-timer 1))",
        "(defrule (or (goal 10 1) (goal 10 2)) => (set-goal 11 1))",
        "(defrule (nor (goal 10 1) (goal 10 2)) => (set-goal 12 1))",
        "(defrule (and (goal 10 1) (not (goal 10 2))) => (set-goal 13 1))",
        "(defrule (nand (goal 10 1) (goal 10 1)) => (set-goal 14 1))",
        "(defrule (xor (goal 10 1) (goal 10 3)) => (set-goal 15 1))",
        "(defrule (strategic-number sn-minimum-water-body-size-for-dock == 300) => (set-goal 16 1))",
        "(defrule (difficulty <= moderate) (difficulty > hardest) => (set-goal 17 1))",
        "(defrule (player-human any-enemy) => (set-stance this-any-enemy neutral))",
        "(defrule (player-computer every-ally) => (set-goal 18 1))",
        "(defrule (player-human every-ally) => (set-goal 19 1))",
        "(defrule (game-time >= 9) => (set-goal 20 1))",
        "(defrule (true) => (set-strategic-number sn-camp-max-distance 35))",
        "(defrule (strategic-number sn-camp-max-distance > 30) => (set-goal 21 1))",
        "(defrule (true) => (chat-to-player-using-id every-ally 22406) (disable-self))",
        "(defrule (taunt-detected any-computer 218) => (set-goal 22 1) (acknowledge-taunt this-any-computer 218))",
    });
    Bench bench(CompileFiles({{"main", main}}, {}, 0));
    // Nineteen rules are written above. A dropped one would leave its goal at 0, which some of the
    // tests below would take for a right answer, so the count is checked first.
    if (bench.program.rules.size() != 19 || !bench.program.errors.empty()) return "the pass script did not load";
    // Gives the ally in seat 3 a brain of its own, the one place where a chat to every-ally can
    // arrive.
    AI::Brain ally;
    ally.seat = 3;
    bench.brains.brains.push_back(std::move(ally));
    // A taunt from player 3 is planted before the pass. The last rule must find it and then clear
    // it through this-any-computer.
    bench.mind.taunts[3].Set(218);
    const auto& g = bench.mind.goals;
    AI::Pass(bench.turn);
    // The chat with number 22406 must arrive as taunt 201, filed under player 1 as its sender.
    if (!bench.brains.brains[0].mind.taunts[1].Test(201)) return "a chat that is a number did not reach an ally as a taunt";
    if (g[22] != 1 || bench.mind.taunts[3].Test(218)) return "a taunt was not detected and acknowledged";
    // Rule one sets goal 6 to 1, rule two sees it at once, turns it into 2 and sets goal 7 to 9.
    if (g[6] != 2 || g[7] != 9) return "rule order: the second rule missed the first's goal";
    if (g[8] != 0) return "a timer triggered before its time";
    // Goal 10 is 0, so neither comparison holds: nor and nand are true, while or, and and xor are
    // false.
    if (g[12] != 1 || g[14] != 1 || g[11] != 0 || g[13] != 0 || g[15] != 0) return "the logic is wrong (all goals clear)";
    if (g[16] != 1) return "a strategic number did not start at the guide's default";
    if (g[17] != 1) return "the difficulty facts compare the wrong way round";
    // The rule turns the stance towards player 2 from 2 to 1, the value for neutral.
    if (bench.mind.stances[2] != 1) return "this-any-enemy did not carry the player any-enemy matched";
    // Player 3 is the one ally and a computer, so goal 18 is set and goal 19 stays clear.
    if (g[18] != 1 || g[19] != 0) return "every-* wildcards are wrong";
    if (g[20] != 0) return "game-time is wrong";
    if (g[21] != 1) return "a strategic number set was not read back";

    // With goal 7 cleared, a second run of the first rule would show: it would put goal 6 back to
    // 1, and rule two would write the 9 again.
    bench.mind.goals[7] = 0;
    // Now the first comparison holds and the others do not. Or, and and xor become true, nor
    // false, and nand false because it is given the true comparison twice.
    bench.mind.goals[10] = 1;
    for (int i = 11; i <= 15; ++i) bench.mind.goals[static_cast<size_t>(i)] = 0;
    // The clock is in milliseconds: 9500 satisfies game-time >= 9 but is short of the 10 seconds
    // the timer was given at clock 0.
    bench.turn.clock = 9500;
    AI::Pass(bench.turn);
    if (g[6] != 2 || g[7] != 0) return "a rule ran again after disable-self";
    if (g[8] != 0) return "a timer triggered before its time";
    if (g[11] != 1 || g[13] != 1 || g[15] != 1 || g[12] != 0 || g[14] != 0) return "the logic is wrong (goal 10 set)";
    if (g[20] != 1) return "game-time is wrong";

    // Exactly ten seconds after the timer was enabled, so the limit itself must already trigger
    // it.
    bench.turn.clock = 10000;
    AI::Pass(bench.turn);
    if (g[8] != 1) return "a timer did not trigger at its time";
    // The rule that saw the timer also disabled it. Goal 8 is cleared, so a 1 after the next pass
    // could only come from the timer firing again.
    bench.mind.goals[8] = 0;
    bench.turn.clock = 11000;
    AI::Pass(bench.turn);
    if (g[8] != 0) return "a disabled timer still triggered";
    return nullptr;
}

// Runs the same script at several levels and compares the stored numbers with a table. It
// separates three effects: scaling by difficulty, the bounds that hold at any level, and the
// defaults a reset mind starts with.
const char* CheckStrategicNumbers() {
    const std::string main = LinesComputerFixtures({
        "(defrule (true) => (set-strategic-number sn-minimum-attack-group-size 10) (set-strategic-number "
        "sn-number-attack-groups 5) (set-strategic-number sn-number-boat-attack-groups 0) (set-strategic-number "
        "sn-percent-enemy-sighted-response 50) (set-strategic-number sn-enemy-sighted-response-distance 100) "
        "(set-strategic-number sn-percent-attack-soldiers 100) (set-strategic-number sn-initial-attack-delay 100) "
        "(set-strategic-number sn-food-gatherer-percentage 150) (set-strategic-number sn-maximum-explore-group-size "
        "3) (set-strategic-number sn-minimum-boar-hunt-group-size 10) (set-strategic-number sn-group-form-distance "
        "40) (disable-self))",
    });
    // A row gives the conditions first and then the values expected after the script has asked for
    // group size 10, 5 groups, 50 percent response, distance 100, 100 percent of soldiers and a
    // delay of 100.
    struct Level {
        int difficulty;
        bool scenario, unscaled;
        int groupSize, groups, sighted, distance, soldiers, delay;
    };
    // At difficulty 2 the group size 10 becomes 7 and the delay 100 becomes 340; the second row
    // shows both untouched with scaling turned off. The distance is 50 even there, so the cut from
    // 100 comes from a bound and not from the level. The same difficulty 1 gives 10 in a plain
    // game and 8 in a scenario.
    static constexpr Level kLevels[] = {
        {2, false, false, 7, 3, 30, 50, 75, 340},   {2, false, true, 10, 5, 50, 50, 100, 100},
        {1, false, false, 10, 5, 50, 50, 100, 100}, {1, true, false, 8, 4, 40, 50, 100, 100},
        {4, true, false, 2, 1, 10, 20, 25, 1900},
    };
    for (const Level& row : kLevels) {
        Bench bench(CompileFiles({{"main", main}}, {}, 0));
        if (!bench.program.errors.empty()) return "the strategic numbers script did not load";
        bench.setup.difficulty = row.difficulty;
        if (row.scenario) bench.setup.scenario_path = "test.scn";  // marks a scenario game; never opened
        // Set before the pass, so it is already in force when the script's rule sets the other
        // numbers.
        if (row.unscaled) AI::SetStrategic(bench.mind, SN::kDoNotScale, 1, &bench.setup);
        bench.turn.clock = 1000;
        AI::Pass(bench.turn);
        const auto& n = bench.mind.strategic;
        if (n[SN::kMinimumAttackGroupSize] != row.groupSize || n[SN::kNumberAttackGroups] != row.groups)
            return "the attack group numbers were not scaled for the difficulty as the game scales them";
        if (n[SN::kPercentEnemySightedResponse] != row.sighted || n[SN::kEnemySightedResponseDistance] != row.distance)
            return "the enemy-sighted response was not scaled for the difficulty as the game scales it";
        if (n[SN::kPercentAttackSoldiers] != row.soldiers) return "the percent of soldiers sent to attack was not scaled";
        if (n[SN::kInitialAttackDelay] != row.delay) return "the initial attack delay was not lengthened for the difficulty";
        // A script turns a planner off with 0, so scaling must not lift it, at whatever level.
        if (n[SN::kNumberBoatAttackGroups] != 0) return "a strategic number set to 0 was scaled";
        // These do not depend on the row: 150 becomes 100, 3 becomes 1, 10 becomes 8 and 40
        // becomes 30 in all five.
        if (n[SN::kFoodGathererPercentageComputerFixtures] != 100 || n[SN::kMaximumExploreGroupSize] != 1 ||
            n[SN::kMinimumBoarHuntGroupSize] != 8 || n[SN::kGroupFormDistanceComputerFixtures] != 30)
            return "a strategic number was not kept in the game's bounds";
    }
    // Here no script runs. The values come from the reset alone, so a fixture that sets nothing at
    // this level plans with a group size of 3, one attack group and 75 percent of its soldiers.
    Core::GameSetup setup;
    setup.difficulty = 2;
    AI::Mind mind{};
    AI::Reset(mind, 0, &setup);
    if (mind.strategic[SN::kMinimumAttackGroupSize] != 3 || mind.strategic[SN::kNumberAttackGroups] != 1 ||
        mind.strategic[SN::kPercentAttackSoldiers] != 75 || mind.strategic[SN::kMaximumExploreGroupSize] != 1)
        return "the default strategic numbers were not set as the game sets them";
    return nullptr;
}

namespace {

// A default game with player 1 a computer, started; null when it started, else why not.
const char* StartComputerGame(ECS::Simulation& world, Core::GameSetup& setup) {
    setup.players[1].computer = 1;
    return StartGame(world, setup) ? nullptr : "the world did not start";
}

// The pointer leads into the vector of brains inside the world and must not outlive either. In
// these games player 1 is the computer seat, so the first brain is taken as its own.
AI::Brain* FirstBrainComputerFixtures(ECS::Simulation& world) {
    AI::Brains* brains = BrainsOf(world);
    return brains && !brains->brains.empty() ? &brains->brains.front() : nullptr;
}

// -1 for a missing player, so that it cannot be mistaken for an empty stock of 0.
int64_t StockOfComputerFixtures(const ECS::Simulation& world, uint8_t player, Core::ResourceType type) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, player);
    return p ? ECS::Players::Stock(*p, type) : -1;
}

} // namespace

// Reads a freshly started game through one rule pass run by hand. No step comes before it, so the
// expected numbers are the opening ones: one Town Center, three villagers, a scout, 200 food, 200
// wood and 100 gold.
const char* CheckWorld() {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    if (const char* why = StartComputerGame(*world, setup)) return why;
    const std::string main = LinesComputerFixtures({
        "(defrule (can-train villager) => (set-goal 1 1))",
        "(defrule (building-type-count town-center == 1) (building-type-count-total house == 0) => (set-goal 2 1))",
        "(defrule (unit-type-count villager == 3) (civilian-population == 3) => (set-goal 3 1))",
        "(defrule (military-population == 1) (unit-type-count scout-cavalry-line == 1) => (set-goal 4 1))",
        "(defrule (current-age == dark-age) (not (can-research feudal-age)) (can-research ri-loom) => (set-goal 5 1))",
        "(defrule (food-amount == 200) (wood-amount == 200) (players-civ 2 frankish) (civ-selected teutonic) => (set-goal 6 1))",
        "(defrule (map-type arabia) (map-size tiny) (population-cap == 75) => (set-goal 7 1))",
        "(defrule (can-build house) => (build house) (train villager))",
        "(defrule (unit-type-count-total villager == 4) (building-type-count-total house == 1) => (set-goal 8 1))",
        "(defrule (can-train villager) => (set-goal 9 1))",
        "(defrule (true) => (cc-add-resource gold 500) (disable-self))",
        "(defrule (gold-amount == 600) => (set-goal 10 1))",
    });
    const AI::Script::Program program = CompileFiles({{"main", main}}, {}, 0);
    if (!program.errors.empty() || program.rules.size() != 12) return "the world script did not load";
    AI::Brains* brains = BrainsOf(*world);
    if (!brains || brains->brains.empty()) return "no brain for the computer seat";
    AI::Brain& brain = brains->brains.front();
    brain.program = program;
    AI::Reset(brain.mind, 12, nullptr);
    brain.mind.stances[2] = 2;
    // The census and the view in brains->world are what the facts read, so both are taken before
    // the turn is put together.
    AI::Census census = AI::Take(world->registry, 1);
    AI::Take(world->registry, 1, nullptr, nullptr, brains->world);
    AI::Turn turn{world->registry, world->grid, *brains, brain, brain.program, brain.mind, brains->world, census,
                  &setup, 1, 0, {}};
    AI::Pass(turn);
    const auto& g = brain.mind.goals;
    if (g[1] != 1) return "can-train villager is false at the start";
    if (g[2] != 1) return "the building counts are wrong at the start";
    if (g[3] != 1) return "the villager counts are wrong at the start";
    if (g[4] != 1) return "the scout is not the military population";
    if (g[5] != 1) return "the research facts are wrong at the start";
    if (g[6] != 1) return "the stock or civilisation facts are wrong";
    if (g[7] != 1) return "the lobby facts are wrong";
    // Rule order carries this: the eighth rule builds and trains, and the ninth must already count
    // 3 + 1 villagers and one house in the same pass.
    if (g[8] != 1) return "build and train did not show in the totals of the same pass";
    // The same question was true in the first rule. By the tenth, the villager just queued keeps
    // the Town Center busy.
    if (g[9] != 0) return "can-train villager held with the Town Center busy";
    // The opening 100 gold plus the 500 asked for must read as 600 in the very next rule.
    if (g[10] != 1) return "cc-add-resource gave the computer player nothing";
    // Handled alone: the order's effect is what the next rule pass reads.
    Handle(*world, Core::ComputerResourceCommand{2, 500, 2});
    // The command names player 2, a human, so its gold must still be the opening 100.
    if (StockOfComputerFixtures(*world, 2, Core::ResourceType::Gold) != 100) return "a human seat was given the computer's cheat";
    // Looks past the facts at the world itself, since the totals could be right without a real
    // order. No step is run in between, so one house and one queued unit of player 1 must exist
    // already.
    int houses = 0, queued = 0;
    const ECS::Registry& r = world->registry;
    for (ECS::Entity e : r.View<ECS::Components::Building, ECS::Components::Identity, ECS::Components::Owner>()) {
        if (r.Get<ECS::Components::Owner>(e).player != 1) continue;
        if (r.Get<ECS::Components::Identity>(e).unit == 70) ++houses;
        if (const auto* q = r.TryGet<ECS::Components::ProductionQueue>(e)) queued += q->count;
    }
    if (houses != 1 || queued != 1) return "build and train gave no orders";
    return nullptr;
}

// Gives both players a Market, then watches the script trade for real. The first stretch covers
// prices, one sale and a tribute paid out; the second covers a tribute received and how it is
// remembered.
const char* CheckTrading() {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    setup.lock_teams = 0;
    setup.starting_age = 1;
    if (const char* why = StartComputerGame(*world, setup)) return why;
    const int32_t market = UnitId(*world, "MRKT");
    for (uint8_t player = 1; player <= 2; ++player) {
        const ECS::Entity town = ReferenceOf(world->registry, player);
        if (town == ECS::kNull || !world->registry.Has<ECS::Components::Transform>(town))
            return "no Town Center to build beside";
        const auto [x, y] = WholeOf(world->registry, town);
        ECS::Entity made = ECS::kNull;
        // Tries the rows below the Town Center, from y + 5 to y + 13, the mirror of RaiseNearTown.
        // Unlike there, a failed placement lets the search go on to the next spot.
        for (int c = 6; c <= 14 && made == ECS::kNull; ++c)
            for (int i = 1 - c; i <= c - 1 && made == ECS::kNull; ++i)
                if (ECS::Buildings::CanPlace(world->grid, market, x + i, y + c - 1))
                    made = ECS::Buildings::Place(world->registry, world->grid, market, player, x + i, y + c - 1, true);
        if (made == ECS::kNull) return "no room for a Market";
    }
    // Goals 2 and 3 work as latches: they start at 0 and are set to 1 by the rule that tests them,
    // so the sale and the tribute happen once however many passes run.
    const std::string main = LinesComputerFixtures({
        "(defrule (commodity-selling-price wood == 70) (commodity-buying-price stone == 169) => (set-goal 1 1) (disable-self))",
        "(defrule (can-sell-commodity wood) (goal 2 0) => (sell-commodity wood) (set-goal 2 1))",
        "(defrule (goal 3 0) => (tribute-to-player 2 gold 50) (set-goal 3 1))",
        "(defrule (players-tribute 2 wood >= 100) => (set-goal 4 1))",
        "(defrule (players-tribute-memory 2 wood >= 100) => (set-goal 5 1) (clear-tribute-memory 2 wood))",
        "(defrule (goal 5 1) (players-tribute-memory 2 wood == 0) (players-tribute 2 wood == 100) => (set-goal 6 1))",
    });
    AI::Brain* brain = FirstBrainComputerFixtures(*world);
    if (!brain) return "no brain for the computer seat";
    brain->program = CompileFiles({{"main", main}}, {}, 0);
    if (!brain->program.errors.empty()) return "the trading script did not load";
    AI::Reset(brain->mind, brain->program.rules.size(), nullptr);
    if (!ECS::Players::Find(world->registry, 1) || !ECS::Players::Find(world->registry, 2)) return "no players";
    // Taken before the first step, because the script trades as soon as the world moves and the
    // tests compare differences.
    const int64_t wood = StockOfComputerFixtures(*world, 1, Core::ResourceType::Wood), gold = StockOfComputerFixtures(*world, 2, Core::ResourceType::Gold);
    Step(*world, 124);
    const auto& g = brain->mind.goals;
    if (g[1] != 1) return "the price facts did not read the Market's opening prices";
    // Exactly one lot of 100 must be gone; 200 would mean that the rule sold twice.
    if (StockOfComputerFixtures(*world, 1, Core::ResourceType::Wood) != wood - 100) return "sell-commodity did not sell a lot of wood";
    if (StockOfComputerFixtures(*world, 2, Core::ResourceType::Gold) != gold + 50) return "tribute-to-player did not give the tribute";
    // Checked before player 2 gives anything, so the 1 expected below can be put down to the
    // tribute alone.
    if (g[4] != 0) return "tribute was remembered before any was given";
    Handle(*world, Core::TributeCommand{1, 1, 100, 2});
    Step(*world, 186);
    if (g[4] != 1) return "players-tribute did not see the tribute given";
    if (g[5] != 1) return "players-tribute-memory did not see the tribute given";
    // Goal 6 needs both facts in one pass: the memory back at 0 and the running total still at
    // 100.
    if (g[6] != 1) return "clear-tribute-memory did not clear only the memory";
    return nullptr;
}

// Three spearmen stand by the Town Center and three explore groups are asked for. The scout makes
// up one, so two groups of one soldier must go out and the third spearman must stay. Lowering the
// number to 1 must then bring the two back.
const char* CheckExploring() {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    if (const char* why = StartComputerGame(*world, setup)) return why;
    ECS::Registry& r = world->registry;
    const ECS::Entity town = ReferenceOf(r, 1);
    if (town == ECS::kNull || !r.Has<ECS::Components::Transform>(town)) return "no Town Center to stand beside";
    const auto [x, y] = WholeOf(r, town);
    const int32_t spearman = UnitId(*world, "SPRMN");
    std::vector<ECS::Entity> placed;
    // The same pattern as PlaceSpearmen, but counted from the Town Center's tile: on open ground
    // the three stand in row 4 at columns -4, -2 and 0.
    for (int i = 4; i <= 11 && placed.size() < 3; ++i)
        for (int j = -i; j <= i && placed.size() < 3; j += 2) {
            const int tx = x + j, ty = y + i;
            if (!world->grid.OnMap(tx, ty) || !world->grid.GetTile(tx, ty).landPassable) continue;
            const ECS::Entity e = ECS::ScenarioWorld::Place(r, world->grid, spearman, 1, {HalfPastComputerFixtures(tx), HalfPastComputerFixtures(ty)},
                                                            Core::Fixed32{}, 0);
            if (e != ECS::kNull) placed.push_back(e);
        }
    if (placed.size() < 3) return "no room for three spearmen";
    AI::Brain* brain = FirstBrainComputerFixtures(*world);
    if (!brain) return "no brain for the computer seat";
    brain->program = CompileFiles({{"main", LinesComputerFixtures({"(defrule (true) => (set-strategic-number sn-number-explore-groups 3) "
                                                   "(set-strategic-number sn-maximum-explore-group-size 2) (disable-self))"})}},
                                  {}, 0);
    if (!brain->program.errors.empty()) return "the exploring script did not load";
    AI::Reset(brain->mind, brain->program.rules.size(), nullptr);
    Step(*world, 186);
    const auto& groups = brain->exploreGroups;
    if (groups.size() != 2) return "sn-number-explore-groups 3 did not give two explore groups past the scout";
    // The script asks for groups of 2, but the bound seen in CheckStrategicNumbers holds the
    // maximum at 1.
    for (const auto& group : groups)
        if (group.size() != 1) return "an explore group was not one soldier";
    int out = 0;
    for (ECS::Entity e : placed) {
        bool member = false;
        for (const auto& group : groups)
            for (ECS::Entity m : group) member = member || m == e;
        const ECS::Components::Transform* t = r.TryGet<ECS::Components::Transform>(e);
        // Compares the position with the one before the last update, so it tells who is moving now
        // and not who has moved since the start.
        const bool going = t && (t->position.x != t->previous.x || t->position.y != t->previous.y);
        if (member && !going) return "a soldier of the explore group did not go out";
        if (!member && going) return "a soldier left out of the explore group went out";
        if (member) ++out;
    }
    if (out != 2) return "the explore groups did not go out";
    // Written straight into the mind. The script's rule disabled itself after its first run, so it
    // will not set the number back to 3.
    brain->mind.strategic[SN::kNumberExploreGroupsComputerFixtures] = 1;
    Step(*world, 62);
    if (!brain->exploreGroups.empty()) return "the soldiers were kept exploring when only the scout's group was asked for";
    return nullptr;
}

} // namespace Verify
