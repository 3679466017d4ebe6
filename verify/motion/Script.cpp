// The computer players' rule language in use: scripts read and bound to the data, the standard scripts
// of the game-data archive chosen as a game chooses them, and small staged games in which one computer
// seat's rules must act on the world (a town, talk, allies' blows, a scout's waits, the Hardest's gift,
// relics, retasking, explorers, mining camps and forward builders). The first step that fails decides.
#include "verify/motion/Index.h"
#include "verify/motion/ComputerFixtures.h"
#include "verify/motion/ScriptChecks.h"
#include "verify/kit/Shared.h"

#include "ai/Brains.h"
#include "ai/brain/Census.h"
#include "ai/brain/Think.h"
#include "ai/plan/Facts.h"
#include "ai/plan/Placement.h"
#include "ai/plan/Things.h"
#include "ai/script/Compile.h"
#include "ai/script/Standard.h"
#include "ai/script/Strategic.h"
#include "ai/script/Words.h"
#include "core/Commands.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Random.h"
#include "core/Rules.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/buildings/Placement.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Relics.h"
#include "sim/match/Chat.h"
#include "sim/match/Execute.h"
#include "sim/match/Techs.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Verify {

// The file's own helpers, named apart from those of the files a unity build joins to it.
namespace ScriptSteps {

using AI::Lang::FindStrategic;
// These are resolved from the scripts' own names at compile time, so a staged game can index
// mind.strategic directly or hand the number to SetStrategic without a lookup while it runs.
constexpr AI::Lang::SN kHitsBeforeAllianceChange = FindStrategic("sn-hits-before-alliance-change");
constexpr AI::Lang::SN kPercentCivilianExplorers = FindStrategic("sn-percent-civilian-explorers");
constexpr AI::Lang::SN kCapCivilianExplorers = FindStrategic("sn-cap-civilian-explorers");
constexpr AI::Lang::SN kNumberExploreGroups = FindStrategic("sn-number-explore-groups");
constexpr AI::Lang::SN kFoodGathererPercentage = FindStrategic("sn-food-gatherer-percentage");
constexpr AI::Lang::SN kWoodGathererPercentage = FindStrategic("sn-wood-gatherer-percentage");
constexpr AI::Lang::SN kUseByTypeMaxGathering = FindStrategic("sn-use-by-type-max-gathering");
constexpr AI::Lang::SN kRetaskGatherAmount = FindStrategic("sn-retask-gather-amount");
constexpr AI::Lang::SN kPercentHalfExploration = FindStrategic("sn-percent-half-exploration");
constexpr AI::Lang::SN kStoneDropsiteDistance = FindStrategic("sn-stone-dropsite-distance");
constexpr AI::Lang::SN kNumberForwardBuilders = FindStrategic("sn-number-forward-builders");

// One rule that always holds and does nothing. With it loaded, what the seat does comes from its
// strategic numbers and the brain's own work, not from anything a rule ordered.
constexpr const char* kDoNothing = "(defrule (true) => (do-nothing))\n";

// The raw value carries 32 fraction bits, so 1 << 31 is half a tile: HalfPast(10) is 10.5, the
// middle of tile 10. PlaceNear uses it to stand units in the middle of a tile and not on its
// corner.
Core::Fixed32 HalfPast(int tile) { return Core::Fixed32{Core::Fixed32::FromInt(tile).raw + (int64_t{1} << 31)}; }
// The shift drops the 32 fraction bits and rounds downwards: 10.5 gives 10 and -0.5 gives -1,
// which is the tile the point lies in.
int Whole(Core::Fixed32 c) { return static_cast<int>(c.raw >> 32); }

// One staged game of a computer seat: the world and its setup, started from the default setup with
// player 1 a computer, and that seat's brain. Both go with the game, on every way out.
struct Staged {
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup = Core::DefaultSetup();
    // Points into the Brains kept in the world's registry context and owns nothing. It is null
    // until Start succeeds and must not be used once the world is gone.
    AI::Brain* brain = nullptr;

    // Only the setup is touched here. A caller makes its own changes to the setup between
    // construction and Start, because Start is where the world is built from it.
    Staged() { setup.players[1].computer = 1; }
    Staged(const Staged&) = delete;
    Staged& operator=(const Staged&) = delete;
    // The command queue is shared by the whole process, not owned by the world. Orders still
    // waiting when a staged game ends, early returns included, would otherwise be there when the
    // next game starts.
    ~Staged() { Core::CommandQueue::Get().PopAllCommands(); }

    // Null when the world started with a brain for the seat.
    const char* Start() {
        if (!StartGame(*world, setup)) return "no brain for the computer seat";
        AI::Brains* brains = world->registry.Ctx().Find<AI::Brains>();
        if (!brains || brains->brains.empty()) return "no brain for the computer seat";
        // The first brain is taken as that of seat 1. This leans on seat 1 being the only computer
        // in the setup; a staged game with a second computer seat would have to pick its brain by
        // player.
        brain = &brains->brains.front();
        return nullptr;
    }
    // "main" of one file compiled into the brain; its mind reset, scaled by the setup when asked. True
    // when the compile was clean.
    bool Compile(const std::string& main, bool scaled) {
        // The program is replaced first because the mind is then reset to its rule count. The
        // reset is also why callers write stances and strategic numbers after this call and not
        // before it.
        brain->program = CompileFiles({{"main", main}}, {}, 0);
        AI::Reset(brain->mind, brain->program.rules.size(), scaled ? &setup : nullptr);
        return brain->program.errors.empty();
    }
    ECS::Registry& Registry() { return world->registry; }
    void Steps(int n) { Step(*world, n); }
    int32_t Goal(int n) const { return brain->mind.goals[static_cast<size_t>(n)]; }
    // A player that does not exist reads as -1, so a missing seat can be told apart from one whose
    // stock is empty.
    int64_t StockOf(uint8_t player, Core::ResourceType type) const {
        const ECS::Players::Player* p = ECS::Players::Find(world->registry, player);
        return p ? ECS::Players::Stock(*p, type) : -1;
    }
};

// The first villager of the player in the view of Worker and Owner; the null entity when none.
ECS::Entity WorkerOf(const ECS::Registry& r, uint8_t player) {
    for (ECS::Entity e : r.View<ECS::Components::Worker, ECS::Components::Owner>())
        if (r.Get<ECS::Components::Owner>(e).player == player) return e;
    return ECS::kNull;
}

// The player's newest building: the first the view of Building and Owner yields.
ECS::Entity NewestBuilding(const ECS::Registry& r, uint8_t player) {
    for (ECS::Entity e : r.View<ECS::Components::Building, ECS::Components::Owner>())
        if (r.Get<ECS::Components::Owner>(e).player == player) return e;
    return ECS::kNull;
}

// ---- Town sub-checks ---------------------------------------------------------------------------

const char* Talk(bool locked) {
    // The rules report through goals, which the check reads back from the mind: goal 1 for the
    // stance they see, goal 2 for a taunt heard, goal 3 for the scores. With teams locked only the
    // stance is judged and the rest is skipped.
    Staged game;
    game.setup.lock_teams = locked ? 1 : 0;
    if (const char* why = game.Start()) return why;
    // The first rule disables itself so that the stance is set and the line said once. The others
    // stay live and are tried again at later thinks, which lets the taunt rule fire long after the
    // script was loaded.
    const std::string main = std::string("(defrule (true) => (set-stance 2 ally) (chat-to-all \"well met\") (disable-self))\n") +
                             "(defrule (stance-toward 2 ally) => (set-goal 1 1))\n" +
                             "(defrule (taunt-detected 2 7) => (set-goal 2 1))\n" +
                             "(defrule (current-score > 100) (players-score 2 > 100) => (set-goal 3 1))\n";
    if (!game.Compile(main, false)) return "the talking script did not load";
    // Steps run at 62 to the second, the rate IdleLimit divides by, so 124 steps give the rules
    // two seconds to think and their orders time to take effect.
    game.Steps(124);
    const uint8_t stance = ECS::Diplomacy::StanceOf(game.Registry(), 1, 2);
    // Stance 0 is allied. Under the lock both sides must agree: the game's diplomacy must not have
    // become allied, and the rules must not believe that it did.
    if (locked) {
        if (stance == 0) return "set-stance changed a stance with teams locked";
        if (game.Goal(1) != 0) return "the rules saw a stance the lock refused";
        return nullptr;
    }
    if (game.Goal(3) != 1) return "the score facts did not read the game's score";
    if (stance != 0) return "set-stance did not reach the game's diplomacy";
    if (game.Goal(1) != 1) return "the rules did not see their own stance";
    bool heard = false;
    // The recipients are a bit mask by player number, so player 2 is bit 1 << 2, that is 4. One
    // matching line anywhere in the log is enough, whatever else was said.
    if (const ECS::Chat::Log* log = ECS::Chat::Read(game.Registry()))
        for (const ECS::Chat::Line& line : log->lines)
            heard = heard || (line.sender == 1 && line.text == "well met" && (line.recipients & (1u << 2)) != 0);
    if (!heard) return "what the rules said did not reach the human player";
    // Looked at before the taunt is sent; otherwise a goal set for some other reason would pass
    // for the taunt being heard.
    if (game.Goal(2) != 0) return "a taunt was detected before anyone typed it";
    // Handled alone: the rules see the order's effect at their next think, with no step of delay.
    Handle(*game.world, Core::ChatCommand{0, 0, "7", 2});
    game.Steps(124);
    if (game.Goal(2) != 1) return "a taunt a person typed did not reach the rules";
    return nullptr;
}

// Seats 1 and 2 share a team and the limit is set to 5 hits. Four blows must leave the alliance
// standing and five must end it, but five with teams locked must not. CheckAllyHits runs these
// three cases.
const char* AllyHits(bool locked, int blows, bool broken) {
    Staged game;
    game.setup.players[1].team = 1;
    game.setup.players[2].team = 1;
    game.setup.lock_teams = locked ? 1 : 0;
    if (const char* why = game.Start()) return why;
    game.Compile(kDoNothing, true);
    // Compile has just reset the mind, so its own stance toward player 2 is put to allied by hand,
    // in line with the world's team. The check on the world's stance below confirms the other
    // half.
    game.brain->mind.stances[2] = 0;
    AI::SetStrategic(game.brain->mind, kHitsBeforeAllianceChange, 5, &game.setup);
    ECS::Registry& r = game.Registry();
    if (ECS::Diplomacy::StanceOf(r, 1, 2) != 0) return "the team did not start allied";
    const ECS::Entity mine = WorkerOf(r, 1), theirs = WorkerOf(r, 2);
    if (mine == ECS::kNull || theirs == ECS::kNull) return "no villagers to strike and be struck";
    game.Steps(62);
    for (int i = 0; i < blows; ++i) {
        // Each blow does a single point and is followed by a step of its own, so the blows arrive
        // as separate hits over time and not as one burst within a step.
        ECS::Combat::Hurt(r, game.world->grid, mine, Core::Fixed32::FromInt(1), theirs, 2);
        game.Steps(1);
    }
    game.Steps(124);
    const uint8_t stance = ECS::Diplomacy::StanceOf(r, 1, 2);
    // Stance 3 is the broken alliance. A case that must break asks for exactly 3, while a case
    // that must hold only rules 3 out.
    if (broken && stance != 3) return "a computer player stayed allied to an ally that struck it too often";
    if (!broken && stance == 3) return "a computer player turned on an ally too soon, or with teams locked";
    return nullptr;
}

// Three moments are timed by stepping the world one step at a time: the scout sets out, it stops,
// and it sets out again. A long limit is judged from the first departure and a short one from the
// arrival, since in the long case the walk itself counts toward the limit.
const char* IdleLimit(int limit) {
    Staged game;
    if (const char* why = game.Start()) return why;
    // One explore group is asked for so that the scout is sent out at all; the idle limit under
    // test is written into the rule's text. The rule disables itself after setting both.
    game.Compile("(defrule (true) => (set-strategic-number sn-number-explore-groups 1) (set-strategic-number "
                 "sn-consecutive-idle-unit-limit " + std::to_string(limit) + ") (disable-self))\n",
                 true);
    ECS::Registry& r = game.Registry();
    const int32_t scoutUnit = Core::ConfigManager::Get().GetUnitIdByName("SCOUT");
    ECS::Entity scout = ECS::kNull;
    // The loop does not stop at a match, so with several scouts the last one in the view is
    // followed.
    for (ECS::Entity e : r.View<ECS::Components::Identity, ECS::Components::Owner>())
        if (r.Get<ECS::Components::Owner>(e).player == 1 && r.Get<ECS::Components::Identity>(e).unit == scoutUnit)
            scout = e;
    if (scout == ECS::kNull) return "no scout";
    // Walking means that waypoints remain: next is the index of the coming one, and next equal to
    // the size means the path is used up. The component is looked up on every call because it may
    // be added or removed between steps.
    auto walking = [&] {
        const ECS::Components::Path* path = r.TryGet<ECS::Components::Path>(scout);
        return path && path->next < path->waypoints.size();
    };
    // 14880 steps are 240 seconds. The count runs on through all three waits, so this bounds the
    // whole journey and not each leg.
    constexpr int kCap = 14880;
    constexpr const char* kNever = "the scout never went on from the first point it reached";
    int steps = 0;
    while (!walking()) {
        if (steps >= kCap) return kNever;
        game.Steps(1);
        ++steps;
    }
    const int start = steps;
    while (walking()) {
        if (steps >= kCap) return kNever;
        game.Steps(1);
        ++steps;
    }
    const int arrival = steps;
    while (!walking()) {
        if (steps >= kCap) return kNever;
        game.Steps(1);
        ++steps;
    }
    const int restart = steps;
    if (limit == 60) {
        // Whole seconds, rounded down. Seconds from 59 to 62 therefore admit 3658 to 3905 steps
        // between the two departures, a little slack around the limit of 60 for the brain thinking
        // only now and then.
        const int seconds = (restart - start) / 62;
        if (seconds < 59 || seconds > 62) {
            std::fprintf(stderr, "[script] the scout set out at step %d and again at %d\n", start, restart);
            return "the scout was not sent on sn-consecutive-idle-unit-limit after it was sent";
        }
    } else if (restart - arrival > 247) {
        // With a limit of 1 the scout may stand for at most 247 steps, just under four seconds,
        // before it goes on.
        std::fprintf(stderr, "[script] the scout arrived at step %d and went on at %d\n", arrival, restart);
        return "the scout waited longer than sn-consecutive-idle-unit-limit at a point";
    }
    return nullptr;
}

// Difficulty 0 is the Hardest and the only one with a gift: 500 of each resource at the start, and
// food again when the age is reached. Player 2 starts from the same setup without a gift, so its
// stock serves as the baseline.
const char* HardestGift(int difficulty) {
    Staged game;
    game.setup.difficulty = difficulty;
    if (const char* why = game.Start()) return why;
    const int gift = difficulty == 0 ? 500 : 0;
    for (Core::ResourceType type : {Core::ResourceType::Food, Core::ResourceType::Wood, Core::ResourceType::Stone,
                                    Core::ResourceType::Gold})
        if (game.StockOf(1, type) != game.StockOf(2, type) + gift) return "a computer player did not start with the Hardest's gift";
    // Food is read after the start gift has been judged, so the second comparison measures only
    // what completing the technology adds.
    const int64_t food = game.StockOf(1, Core::ResourceType::Food);
    int32_t tech = -1;
    if (const ECS::Players::Player* p = ECS::Players::Find(game.Registry(), 1)) {
        // The technology's id is kept in the whole part of one of the player's resources. It is
        // taken only when the rules know a technology by that id; otherwise tech stays -1.
        const int32_t id = static_cast<int32_t>(ECS::Players::Resource(*p, 25).raw >> 32);
        if (Core::Rules::Tech(id)) tech = id;
    }
    // Completed directly, with no cost or research time and with no step run since the food was
    // read. Nothing is gathered or spent in between, so the food must differ by exactly the gift:
    // 500 at difficulty 0, nothing at difficulty 1.
    ECS::Techs::Complete(game.Registry(), 1, tech, ECS::kNull);
    if (game.StockOf(1, Core::ResourceType::Food) != food + gift)
        return "a computer player was not given the Hardest's gift on reaching the Feudal Age";
    return nullptr;
}

// ---- The classic scripts -----------------------------------------------------------------------

// The game-data archive's texts by id; false while it is closed.
bool ArchiveText(uint32_t id, std::string& text) {
    const HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    return cache.game_data_open && HAL::DrsReadText(cache.game_data, id, text);
}

// The first error of a program read from the archive, its control characters shown as '?'.
void SayFirstError(const AI::Script::Program& program) {
    // The program must have at least one error, as front() on an empty list is undefined; both
    // callers test for that first.
    std::string text = program.errors.front();
    // The cast matters where char is signed: a byte of 0x80 or above would be negative, compare
    // below 0x20 and be turned into '?' although it is no control character.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    std::fprintf(stderr, "[script] %s\n", text.c_str());
}

// A file counts as loaded only when its name matches exactly, spaces and case included.
bool Loaded(const AI::Script::Program& program, const char* name) {
    return std::find(program.files.begin(), program.files.end(), name) != program.files.end();
}

// The standard script of seat 1 compiled as a game compiles it, and judged; the last failing judgement
// leaves its message.
AI::Script::Program LoadOriginal(const Core::GameSetup& setup, const char*& message) {
    // A seed of 0 is replaced by 1 before the generator is made. With the seed taken from the
    // setup, the same setup draws the same random loads on every run.
    Core::Random random(setup.seed == 0 ? 1 : setup.seed);
    AI::Script::Program program = AI::Load(setup, 1, random, ArchiveText);
    // The message is written only on failure and never cleared, so a caller starts it at null and
    // may carry it through several loads. A program with errors still goes through the checks
    // below, which may replace the message with their own.
    if (!program.errors.empty()) {
        SayFirstError(program);
        message = "the original's AI scripts did not load cleanly";
    }
    if (program.files.empty() || program.files.front() != AI::kStandardScript)
        message = "the original's AI did not start at randomgame";
    // A program needs at least 200 rules to pass. This catches a load that reports no error but
    // stops short of most of the files.
    if (program.rules.size() <= 199) message = "the original's AI loaded too few rules";
    return program;
}

// One setup is changed step by step and loaded again after each change: civilisation, difficulty,
// map, then game mode. A value set in one part stays for the later ones unless they set it again,
// so the order of the parts matters.
const char* CheckOriginal() {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = 1;
    const char* message = nullptr;
    for (int civ = 1; civ <= 13 && !message; ++civ) {
        setup.players[1].civilisation = civ;
        LoadOriginal(setup, message);
    }
    if (message) return message;

    // Load draws its random numbers itself, so here the environment is built by hand and each draw
    // in a compile gives the same roll. Five difficulties, two lock settings and six rolls make 60
    // compiles, which reach files that one seed might never pick.
    for (int difficulty = 0; difficulty <= 4; ++difficulty)
        for (int locked = 0; locked <= 1; ++locked)
            for (int roll : {0, 12, 22, 27, 40, 95}) {
                Core::GameSetup copy = setup;
                copy.difficulty = difficulty;
                copy.lock_teams = static_cast<uint8_t>(locked);
                AI::Script::Environment env;
                env.symbols = AI::Symbols(copy, 1);
                env.read = AI::NameReader(ArchiveText);
                env.random = [roll] { return roll; };
                const AI::Script::Program program = AI::Script::Compile(std::string(AI::kStandardScript), env);
                if (!program.errors.empty()) {
                    SayFirstError(program);
                    return "a file the original's AI loads at random did not load cleanly";
                }
            }

    // Back to civilisation 1, the one whose symbol is looked for next; the first loop left the
    // seat at 13.
    setup.players[1].civilisation = 1;
    std::vector<std::string> symbols = AI::Symbols(setup, 1);
    const auto briton = std::find(symbols.begin(), symbols.end(), "BRITON-CIV");
    if (briton == symbols.end()) return "a seat's scripts are not loaded under its civilisation";
    // The same symbols are compiled with the civilisation's symbol and without it. Fewer rules
    // without it shows that the scripts really branch on the symbol; an equal count would mean
    // that it is passed in but never used.
    const int withCiv = RulesFor(symbols);
    symbols.erase(std::find(symbols.begin(), symbols.end(), "BRITON-CIV"));
    if (RulesFor(symbols) >= withCiv) return "the civilisation's symbol loads none of its rules";

    // Only the two ends of the scale are kept for comparison: difficulty 0 must load more rules
    // than 4, and the market file must come with 0 and not with 4. Those between need only load
    // cleanly.
    size_t hardest = 0, easiest = 0;
    bool marketHardest = false, marketEasiest = false;
    for (int difficulty = 0; difficulty <= 4; ++difficulty) {
        setup.difficulty = difficulty;
        const AI::Script::Program program = LoadOriginal(setup, message);
        if (message) return message;
        if (difficulty == 0) {
            hardest = program.rules.size();
            marketHardest = Loaded(program, "quillane market");
        } else if (difficulty == 4) {
            easiest = program.rules.size();
            marketEasiest = Loaded(program, "quillane market");
        }
    }
    if (easiest >= hardest || !marketHardest || marketEasiest) {
        std::fprintf(stderr, "[script] rules hardest %zu easiest %zu, market %d %d\n", hardest, easiest,
                     marketHardest ? 1 : 0, marketEasiest ? 1 : 0);
        return "the difficulty did not decide what the original's AI loads";
    }

    // Kept at the Hardest while the maps change, so that a difference in the files loaded comes
    // from the map and not from the difficulty.
    setup.difficulty = 0;
    for (size_t i = 0; i < 15; ++i) {
        const std::string map(AI::Lang::kMapTypeNames[i]);
        setup.map_script = map;
        const AI::Script::Program program = LoadOriginal(setup, message);
        if (message) return message;
        const bool land = map == "arabia" || map == "black-forest" || map == "fortress" || map == "gold-rush" ||
                          map == "highland";
        // Equality is the failure in both directions: a land map that loads the fishing file gives
        // true == true, and any other map that lacks it gives false == false.
        if (Loaded(program, "quillane fishboat") == land) {
            std::fprintf(stderr, "[script] map %s\n", map.c_str());
            return "the map did not decide whether the fishing fleet is loaded";
        }
    }

    setup.map_script = "Arabia";
    setup.death_match = 1;
    setup.starting_resources = 4;
    {
        const AI::Script::Program program = LoadOriginal(setup, message);
        // Asked before the general message so that a missing Death Match file is named as such,
        // even when the load failed in some other way too.
        if (!Loaded(program, "quillane deathmatch")) return "Death Match did not load Quillane's deathmatch rules";
        if (message) return message;
    }
    // Regicide is added on top of what is already set; Death Match is still on from the step
    // above.
    setup.starting_resources = 0;
    setup.regicide = 1;
    LoadOriginal(setup, message);
    return message;
}

// ---- Staged sub-checks of relics, gatherers, explorers, camps and forward builders ------------------

const char* Relics(int difficulty, int32_t relicUnit, int32_t monkUnit) {
    // Run at difficulty 1, where the Monk must bring the relic in, and at 4, where it must leave
    // it alone. Only the first goes on to the second half, in which the relics are moved by hand
    // to the enemy's Monastery to test the fact enemy-captured-relics.
    Staged game;
    game.setup.difficulty = difficulty;
    if (const char* why = game.Start()) return why;
    ECS::Registry& r = game.Registry();
    const ECS::Entity monastery = RaiseMonastery(*game.world, 1);
    if (monastery == ECS::kNull) return "no room for a Monastery";
    // The Monastery has just been raised, so it is the newest building, and its place is where the
    // relic and the Monk are set out, four tiles to either side.
    const ECS::Entity newest = NewestBuilding(r, 1);
    if (newest == ECS::kNull || !r.Has<ECS::Components::Transform>(newest)) return "no room for a Monastery";
    // Copied and not held by reference, because placing the units below adds Transform components
    // and may move the storage.
    const ECS::Components::Vector2D at = r.Get<ECS::Components::Transform>(newest).position;
    const int x = Whole(at.x), y = Whole(at.y);
    const ECS::Entity relic = PlaceNear(*game.world, relicUnit, 0, x + 4, y + 2);
    const ECS::Entity monk = relic == ECS::kNull ? ECS::kNull : PlaceNear(*game.world, monkUnit, 1, x - 4, y + 2);
    if (relic == ECS::kNull || monk == ECS::kNull) return "no room for the relic or the Monk";
    if (!game.Compile("(defrule (enemy-captured-relics) => (set-goal 1 1))\n", false))
        return "the relics script did not load";
    game.brain->mind.stances[2] = 2;
    constexpr const char* kFetched = "a computer player at Easiest fetched a relic";
    bool kept = false;
    // Up to 3720 steps, one minute. The loop ends as soon as a relic is held; at difficulty 4 that
    // is already the failure, so passing there takes the full minute.
    for (int i = 0; i < 3720 && !kept; ++i) {
        if (ECS::Relics::Held(r, monastery) > 0) {
            if (difficulty == 4) return kFetched;
            kept = true;
            break;
        }
        game.Steps(1);
    }
    if (difficulty == 4) {
        // A relic without a Transform is no longer lying on the map, so one that has been picked
        // up but not yet housed also counts as fetched.
        if (ECS::Relics::Held(r, monastery) > 0 || !r.Has<ECS::Components::Transform>(relic)) return kFetched;
        return nullptr;
    }
    // Not just any relic will do: the shrine must hold exactly one, and it must be the one placed
    // beside the Monastery.
    const ECS::Components::RelicShrine* shrine = r.TryGet<ECS::Components::RelicShrine>(monastery);
    if (!shrine || shrine->relics.size() != 1 || shrine->relics.front() != relic)
        return "a computer player's idle Monk did not put the relic it saw in the Monastery";
    if (game.Goal(1) != 0) return "enemy-captured-relics held with the relic in the player's own Monastery";
    const ECS::Entity theirs = RaiseMonastery(*game.world, 2);
    if (theirs == ECS::kNull) return "no room for the enemy's Monastery";
    // Emptied first, so that the relic is not listed in two shrines once it is added to the
    // enemy's.
    r.Get<ECS::Components::RelicShrine>(monastery).relics.clear();
    std::vector<ECS::Entity> relics;
    // Every relic on the map is wanted, not only the placed one, since the fact is to hold when
    // the enemy has them all. The entities are gathered into a list first because the next loop
    // changes components, which should not happen while a storage is being walked.
    if (const ECS::Storage<ECS::Components::Identity>* ids = r.FindStorage<ECS::Components::Identity>()) {
        const auto entities = ids->Entities();
        const auto values = ids->Values();
        // Counting down from size with i - 1 as the index keeps the unsigned counter from wrapping
        // below zero, and an empty storage runs no turn at all.
        for (size_t i = entities.size(); i > 0; --i)
            if (values[i - 1].unit == relicUnit) relics.push_back(entities[i - 1]);
    }
    for (ECS::Entity e : relics) {
        r.Remove<ECS::Components::Transform>(e);
        // A newly raised Monastery may have no shrine component yet. It is added once, on the
        // first relic, and then looked up afresh for each push.
        if (!r.Has<ECS::Components::RelicShrine>(theirs)) r.Emplace<ECS::Components::RelicShrine>(theirs);
        r.Get<ECS::Components::RelicShrine>(theirs).relics.push_back(e);
    }
    game.Steps(124);
    if (game.Goal(1) != 1) return "enemy-captured-relics did not hold with every relic in the enemy's Monastery";
    return nullptr;
}

const char* CheckRelics() {
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    const int32_t monastery = config.GetUnitIdByName("CRCH"), monk = config.GetUnitIdByName("MONKX"),
                  relic = config.GetUnitIdByName("RELIC");
    // A name the data lacks gives a negative id, and nothing can be staged without all three
    // units.
    if (monastery < 0 || monk < 0 || relic < 0) return "no Monastery, Monk or relic in the data";
    for (int difficulty : {1, 4})
        if (const char* why = Relics(difficulty, relic, monk)) return why;
    return nullptr;
}

// All villagers are first put on food and then, five seconds later, wanted on wood, with a retask
// amount of 10. With byType 1 they must stay on their food; with 0 they must all have left it by
// the end.
const char* Retask(int byType) {
    Staged game;
    if (const char* why = game.Start()) return why;
    game.Compile(kDoNothing, true);
    AI::Mind& mind = game.brain->mind;
    mind.stances[2] = 2;
    // Exploring is switched off altogether so that no villager is taken from gathering; one out
    // exploring would distort the counts at the end.
    mind.strategic[kPercentCivilianExplorers] = 0;
    mind.strategic[kCapCivilianExplorers] = 0;
    mind.strategic[kNumberExploreGroups] = 0;
    AI::SetStrategic(mind, kFoodGathererPercentage, 100, &game.setup);
    mind.strategic[kWoodGathererPercentage] = 0;
    AI::SetStrategic(mind, kUseByTypeMaxGathering, byType, &game.setup);
    AI::SetStrategic(mind, kRetaskGatherAmount, 10, &game.setup);
    game.Steps(310);
    // The shares are swapped while the villagers are at work. The 5580 steps that follow are 90
    // seconds, time for them to hand in loads and be given new work.
    mind.strategic[kFoodGathererPercentage] = 0;
    AI::SetStrategic(mind, kWoodGathererPercentage, 100, &game.setup);
    game.Steps(5580);
    int food = 0, other = 0;
    const ECS::Registry& r = game.Registry();
    for (ECS::Entity e : r.View<ECS::Components::Worker, ECS::Components::Owner>()) {
        const ECS::Components::Worker& w = r.Get<ECS::Components::Worker>(e);
        // Workers with an own_unit, and those in state 0, are left out: only villagers with work
        // in hand are counted, by the resource kind they are on.
        if (r.Get<ECS::Components::Owner>(e).player != 1 || w.own_unit >= 0 || w.state == 0) continue;
        (w.kind == static_cast<uint8_t>(Core::ResourceType::Food) ? food : other) += 1;
    }
    // Three on food are enough, which leaves room for a villager that is between jobs at that
    // moment, but not one may have gone over to other work.
    if (byType == 1 && (food < 3 || other != 0)) {
        std::fprintf(stderr, "[script] on food %d, on other work %d\n", food, other);
        return "a villager was moved off its food before handing in all of it";
    }
    if (byType == 0 && food != 0) {
        std::fprintf(stderr, "[script] on food %d, on other work %d\n", food, other);
        return "a villager that had handed in its retask amount was kept on its food";
    }
    return nullptr;
}

const char* CheckRetask() {
    for (int byType : {1, 0})
        if (const char* why = Retask(byType)) return why;
    return nullptr;
}

// The expected count depends on the half-exploration number and on how many villagers there are:
// 30 gives two explorers, 0 gives one, and 30 with a lone villager and the cap at 0 still gives
// one.
const char* Explorers(int half, bool alone, size_t expected) {
    Staged game;
    if (const char* why = game.Start()) return why;
    game.Compile(kDoNothing, true);
    AI::SetStrategic(game.brain->mind, kPercentHalfExploration, half, &game.setup);
    ECS::Registry& r = game.Registry();
    if (alone) {
        game.brain->mind.strategic[kCapCivilianExplorers] = 0;
        // The villagers to remove are listed first and destroyed afterwards, since destroying
        // entities inside the loop would change the storages the view is walking. The first one
        // found is spared.
        std::vector<ECS::Entity> extra;
        bool first = true;
        for (ECS::Entity e : r.View<ECS::Components::Worker, ECS::Components::Owner>()) {
            if (r.Get<ECS::Components::Owner>(e).player != 1) continue;
            if (!first) extra.push_back(e);
            first = false;
        }
        for (ECS::Entity e : extra) r.Destroy(e);
    }
    game.Steps(124);
    if (game.brain->explorers.size() != expected) {
        std::fprintf(stderr, "[script] half %d alone %d: %zu explorers\n", half, alone ? 1 : 0,
                     game.brain->explorers.size());
        return "the civilian explorers were not counted as the game counts them";
    }
    return nullptr;
}

const char* CheckExplorers() {
    struct Case {
        int half;
        bool alone;
        size_t expected;
    };
    for (const Case& c : {Case{30, false, 2}, Case{0, false, 1}, Case{30, true, 1}})
        if (const char* why = Explorers(c.half, c.alone, c.expected)) return why;
    return nullptr;
}

const char* CheckCamps() {
    Staged game;
    // A camp goes only by a resource the seat has seen: with the gold unseen from the stone, either
    // distance would put the camp by the stone.
    game.setup.reveal = Core::Reveal::Explored;
    if (const char* why = game.Start()) return why;
    game.Compile(kDoNothing, true);
    ECS::Registry& r = game.Registry();
    // Taken for the seat's home and its villagers. The home point is where the distance to stone
    // and gold is measured from.
    AI::Census census = AI::Take(r, 1);
    const ECS::Entity stone = NearestResource(r, static_cast<uint8_t>(Core::ResourceType::Stone), census.home);
    const ECS::Entity gold = NearestResource(r, static_cast<uint8_t>(Core::ResourceType::Gold), census.home);
    if (stone == ECS::kNull || gold == ECS::kNull || census.villagers.empty()) return "no stone, gold or villager";
    Handle(*game.world, Core::GatherCommand{ECS::RawOf(census.villagers.front()), ECS::RawOf(stone), 1});
    // The countdown is set far beyond the 2480 steps that follow, to keep the brain from giving
    // the villager other work during those 40 seconds.
    game.brain->countdown = 1 << 30;
    game.Steps(2480);
    // The first census describes the world as it was before the villager walked to the stone, so
    // it is taken again, together with the world record the turn needs.
    census = AI::Take(r, 1);
    AI::Brains& brains = *r.Ctx().Find<AI::Brains>();
    AI::Take(r, 1, nullptr, nullptr, brains.world);
    // A turn put together by hand lets the walk fact and the placement be asked directly, without
    // waiting for a think to reach them.
    AI::Turn turn{r, game.world->grid, brains, *game.brain, game.brain->program, game.brain->mind, brains.world,
                  census, &game.setup, 1, brains.clock, {}};
    const int64_t walk = AI::Facts::DropWalk(turn, static_cast<int>(Core::ResourceType::Stone));
    // The two distances tried below are 3 and 100. If the walk were 3 tiles or less, neither would
    // be exceeded and both would give the same answer, so the check could not tell anything.
    if (walk <= 3) {
        std::fprintf(stderr, "[script] the stone's walk to a drop site is %lld tiles\n", static_cast<long long>(walk));
        return "the stone was not far enough from a drop site to tell";
    }
    const int row = AI::Lang::FindThing("mining-camp");
    const int32_t civ = game.setup.players[1].civilisation;
    const int32_t camp = row < 0 ? -1 : AI::Things::Slot(r, brains.world, 1, AI::Lang::Table()[static_cast<size_t>(row)], civ);
    const ECS::Components::Vector2D stoneAt = r.Get<ECS::Components::Transform>(stone).position;
    const ECS::Components::Vector2D goldAt = r.Get<ECS::Components::Transform>(gold).position;
    // The walk exceeds 3, so with that limit the camp belongs by the stone. With 100 the walk is
    // acceptable and the stone gives no reason for a camp, so it must go elsewhere.
    for (int distance : {3, 100}) {
        AI::SetStrategic(game.brain->mind, kStoneDropsiteDistance, distance, &game.setup);
        int32_t x = 0, y = 0;
        if (!AI::Placement::Site(turn, camp, false, x, y)) return "no site for a mining camp";
        const ECS::Components::Vector2D site{Core::Fixed32::FromInt(x), Core::Fixed32::FromInt(y)};
        // The site is by the stone when it is nearer to it than to the gold: 4 from the stone and
        // 20 from the gold is by the stone. An equal distance counts as not by the stone.
        const bool byStone = Shore::Apart(site, goldAt) > Shore::Apart(site, stoneAt);
        if (distance == 3 && !byStone) return "a mining camp was not put by the stone its miners walk far from";
        if (distance == 100 && byStone)
            return "a mining camp was put by the stone with its miners walking no further than the rules like";
    }
    return nullptr;
}

// Follows one villager through the whole role: set aside before anything is to be built, sent to
// the site when a rule asks, and returned to ordinary work once the number is 0.
const char* CheckForwardBuilders() {
    Staged game;
    if (const char* why = game.Start()) return why;
    // Civilian exploring is turned off so that it does not compete for the villager. The second
    // rule waits for game time 10, after the builder has been looked at, and sets goal 1 so that
    // it asks for one barracks only, even after that site is deleted.
    const std::string main = std::string("(defrule (true) => (set-strategic-number sn-number-forward-builders 1) "
                                         "(set-strategic-number sn-percent-civilian-explorers 0) (set-strategic-number "
                                         "sn-cap-civilian-explorers 0) (disable-self))\n") +
                             "(defrule (goal 1 0) (game-time >= 10) (can-build barracks) => (build-forward barracks) "
                             "(set-goal 1 1))\n";
    if (!game.Compile(main, true)) return "the forward builders script did not load";
    game.brain->mind.stances[2] = 2;
    ECS::Registry& r = game.Registry();
    game.Steps(310);
    if (game.brain->forwardBuilders.size() != 1) return "sn-number-forward-builders 1 kept no villager aside";
    const ECS::Entity builder = game.brain->forwardBuilders.front();
    const ECS::Components::Worker* worker = r.TryGet<ECS::Components::Worker>(builder);
    if (!worker) return "sn-number-forward-builders 1 kept no villager aside";
    if (worker->state == 2) return "the forward builder went on gathering";
    // Stepped singly so that the loop stops on the very step the rule fires. One more step is then
    // enough to find the builder with its site, before much else can happen to it.
    for (int i = 0; i < 620 && game.Goal(1) == 0; ++i) game.Steps(1);
    if (game.Goal(1) != 1) return "build-forward was never asked for";
    game.Steps(1);
    // Looked up again after every run of steps, since a pointer into component storage may not
    // survive changes to the world.
    worker = r.TryGet<ECS::Components::Worker>(builder);
    const ECS::Entity site = worker ? worker->site : ECS::kNull;
    // The handle is tested for null, then for being alive, and only then asked for its component;
    // a site that is gone would otherwise be read through a stale handle.
    if (site == ECS::kNull || !r.Valid(site) || !r.Has<ECS::Components::Building>(site))
        return "build-forward did not send the forward builder";
    // Both ties are cut at once: no forward builder is wanted any more and its site is deleted.
    // Ten seconds later the brain must have dropped it from the list and given it work, which
    // states 1 to 3 stand for.
    game.brain->mind.strategic[kNumberForwardBuilders] = 0;
    Handle(*game.world, Core::DeleteCommand{ECS::RawOf(site), 1});
    game.Steps(620);
    if (!game.brain->forwardBuilders.empty()) return "a forward builder was kept with none asked for";
    worker = r.TryGet<ECS::Components::Worker>(builder);
    if (!worker || worker->state < 1 || worker->state > 3) return "a forward builder let go did not go back to work";
    return nullptr;
}

} // namespace ScriptSteps

// ---- What the tests also judge ------------------------------------------------------------------

const char* CheckWords(std::span<const AI::Lang::ThingRow> rows, const Core::Rules::Tables& tables) {
    // Each word's binding is followed into the loaded data, and the name found there is compared
    // with the one the row expects. Rows with no expected name are passed over, and the first
    // mismatch ends the check.
    for (const AI::Lang::ThingRow& row : rows) {
        if (row.display_name.empty()) continue;
        const AI::Lang::Thing& thing = row.thing;
        std::string_view bound;
        if (thing.kind == AI::Lang::ThingKind::Research) {
            // The index is checked at both ends before use, so a word bound to nothing is reported
            // and not read outside the table.
            if (thing.tech < 0 || static_cast<size_t>(thing.tech) >= tables.tech_texts.size())
                return "a research word binds to no technology";
            bound = tables.tech_texts[static_cast<size_t>(thing.tech)].name;
        } else {
            // A word for a whole line is judged by its first unit, one for a single stage by the
            // unit in that slot. A stage outside the slots yields -1, which the next test reports
            // as bound to no unit.
            const int32_t unit = thing.whole_line ? thing.units[0]
                                 : thing.stage >= 0 && thing.stage < AI::Lang::kThingUnitSlots
                                     ? thing.units[static_cast<size_t>(thing.stage)]
                                     : -1;
            if (unit < 0 || static_cast<size_t>(unit) >= tables.unit_texts.size()) return "a unit word binds to no unit";
            bound = tables.unit_texts[static_cast<size_t>(unit)].label;
        }
        if (bound != row.display_name) {
            // Printed with explicit lengths because a string_view need not end in a null
            // character.
            std::fprintf(stderr, "[script] %.*s is %.*s\n", static_cast<int>(thing.name.size()), thing.name.data(),
                         static_cast<int>(bound.size()), bound.data());
            return "a word binds to the wrong dat entry";
        }
    }
    return nullptr;
}

// The script given must set goal 2 when it orders the building and goal 1 when it counts it. The
// game starts in age 2 with extra wood and stone, so neither age nor cost stands in the way.
const char* TownCenterWith(const std::string& main) {
    ScriptSteps::Staged game;
    game.setup.starting_age = 2;
    // A computer lays a Town Center 14 to 40 tiles out and, like any player, only on ground it has
    // explored; its first think comes long before its start sight (8 tiles) could reach that far.
    game.setup.reveal = Core::Reveal::Explored;
    if (const char* why = game.Start()) return why;
    if (ECS::Players::Player* p = ECS::Players::Find(game.Registry(), 1)) {
        ECS::Players::AddStock(*p, Core::ResourceType::Wood, 1000);
        ECS::Players::AddStock(*p, Core::ResourceType::Stone, 1000);
    }
    game.Compile(main, false);
    game.brain->mind.stances[2] = 2;
    // At most 187 steps, about three seconds, and the loop stops on the step that sets goal 2.
    // Goal 1 is read with no further step, so the building must be counted within the same think
    // that ordered it.
    for (int i = 0; i < 187 && game.Goal(2) == 0; ++i) game.Steps(1);
    if (game.Goal(2) != 1) return "a Castle Age computer player could not build a Town Center";
    if (game.Goal(1) != 1) return "a Town Center going up was not counted as one";
    return nullptr;
}

// Searches rows 5 to 13 tiles above the player's newest building, each wider than the last: row 5
// covers x - 4 to x + 4, row 13 covers x - 12 to x + 12. The first spot that can be built on is
// used. The null entity means no such unit, no building to start from, or no room.
ECS::Entity RaiseMonastery(ECS::Simulation& world, uint8_t player) {
    const int32_t unit = Core::ConfigManager::Get().GetUnitIdByName("CRCH");
    const ECS::Entity newest = ScriptSteps::NewestBuilding(world.registry, player);
    if (unit < 0 || newest == ECS::kNull || !world.registry.Has<ECS::Components::Transform>(newest)) return ECS::kNull;
    const ECS::Components::Vector2D at = world.registry.Get<ECS::Components::Transform>(newest).position;
    const int x = ScriptSteps::Whole(at.x), y = ScriptSteps::Whole(at.y);
    for (int r = 5; r <= 13; ++r)
        for (int c = x - (r - 1); c <= x + (r - 1); ++c)
            if (ECS::Buildings::CanPlace(world.grid, unit, c, y - r))
                return ECS::Buildings::Place(world.registry, world.grid, unit, player, c, y - r, true);
    return ECS::kNull;
}

// Searches ten rows downwards from y + 2, widening by a tile each side per row: x - 2 to x + 2 at
// first, x - 11 to x + 11 at last. The null entity means that no tile would do.
ECS::Entity PlaceNear(ECS::Simulation& world, int32_t unit, uint8_t player, int x, int y) {
    const ECS::Registry& r = world.registry;
    // A tile is crowded when an entity with a position stands on it or on one of its eight
    // neighbours. This keeps the placed unit clear of others, at the cost of going through the
    // positioned entities for each tile tried.
    auto crowded = [&](int c, int row) {
        for (ECS::Entity e : r.View<ECS::Components::Transform>()) {
            const ECS::Components::Vector2D at = r.Get<ECS::Components::Transform>(e).position;
            const int X = ScriptSteps::Whole(at.x), Y = ScriptSteps::Whole(at.y);
            if (X - c <= 1 && c - X <= 1 && Y - row <= 1 && row - Y <= 1) return true;
        }
        return false;
    };
    for (int k = 0; k <= 9; ++k) {
        const int row = y + 2 + k;
        for (int c = x - 2 - k; c <= x + 2 + k; ++c) {
            // The map test comes first because the tile is only read when it exists, and the scan
            // through the entities comes last because it costs the most.
            if (!world.grid.OnMap(c, row) || !world.grid.GetTile(c, row).landPassable || crowded(c, row)) continue;
            const ECS::Entity made = ECS::ScenarioWorld::Place(world.registry, world.grid, unit, player,
                                                               {ScriptSteps::HalfPast(c), ScriptSteps::HalfPast(row)},
                                                               Core::Fixed32{}, 0);
            // A placement may be refused even on a tile that passed the tests; the search then
            // goes on to the next one.
            if (made != ECS::kNull) return made;
        }
    }
    return ECS::kNull;
}

ECS::Entity NearestResource(const ECS::Registry& registry, uint8_t kind, ECS::Components::Vector2D point) {
    ECS::Entity best = ECS::kNull;
    Core::Fixed32 nearest{};
    for (ECS::Entity e : registry.View<ECS::Components::Resource, ECS::Components::Transform>()) {
        if (registry.Get<ECS::Components::Resource>(e).kind != kind) continue;
        const Core::Fixed32 d = Shore::Apart(registry.Get<ECS::Components::Transform>(e).position, point);
        // The test for null lets the first match in, as nearest starts at zero and nothing could
        // be less than that. The strict comparison keeps the earlier of two at equal distance.
        if (best == ECS::kNull || d < nearest) {
            best = e;
            nearest = d;
        }
    }
    return best;
}

// ---- The check ----------------------------------------------------------------------------------

namespace ScriptSteps {

// The rules run in order within one think. With one Town Center standing, the first orders another
// and sets goal 2; the second then sees a count of 2 and sets goal 1. If the foundation were not
// counted, the first rule would still hold at the next think and order again.
const char* TownCenter() {
    return TownCenterWith(
        "(defrule (can-build town-center) (building-type-count-total town-center == 1) => (build town-center) "
        "(set-goal 2 1))\n"
        "(defrule (building-type-count-total town-center == 2) => (set-goal 1 1))\n");
}
const char* CheckTalk() {
    for (bool locked : {false, true})
        if (const char* why = Talk(locked)) return why;
    return nullptr;
}
const char* CheckAllyHits() {
    struct Case {
        bool locked;
        int blows;
        bool broken;
    };
    // One blow short of the limit, the limit itself, and the limit with teams locked.
    for (const Case& c : {Case{false, 4, false}, Case{false, 5, true}, Case{true, 5, false}})
        if (const char* why = AllyHits(c.locked, c.blows, c.broken)) return why;
    return nullptr;
}
const char* CheckIdleLimit() {
    for (int limit : {60, 1})
        if (const char* why = IdleLimit(limit)) return why;
    return nullptr;
}
const char* CheckHardestGift() {
    for (int difficulty : {0, 1})
        if (const char* why = HardestGift(difficulty)) return why;
    return nullptr;
}
const char* Words() { return CheckWords(AI::Lang::kThings, Core::Rules::Get()); }

} // namespace ScriptSteps

// The steps run in the order listed, and each gives null or a message. The messages can outlive
// the staged game they came from because those made here are string literals. The verdict goes to
// standard output as a single line, the details to standard error.
bool CheckScript() {
    using namespace ScriptSteps;
    const char* (*const steps[])() = {
        CheckReader,   CheckPasses,   CheckStrategicNumbers, Words,          ScriptSteps::CheckOriginal,
        CheckWorld,    TownCenter,    ScriptSteps::CheckTalk, ScriptSteps::CheckAllyHits, CheckTrading,
        CheckExploring, ScriptSteps::CheckIdleLimit, ScriptSteps::CheckRelics, ScriptSteps::CheckRetask,
        ScriptSteps::CheckExplorers, ScriptSteps::CheckCamps, ScriptSteps::CheckHardestGift,
        ScriptSteps::CheckForwardBuilders,
    };
    const char* why = nullptr;
    for (auto step : steps) {
        why = step();
        // Emptied after every step, including those that do not use Staged, and before the result
        // is looked at, so the queue is clear even when the loop stops on a failure.
        Core::CommandQueue::Get().PopAllCommands();
        if (why) break;
    }
    std::printf("script=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
