// What a scenario carries into a game. "scenarioversion": a scenario read at an older version is
// written as 1.18. "scenariovictory": the victory mode reaches the setup, and score, time-limit and
// relic goals end the game as set. "advancedbuttons": Use Advanced Buttons turns the interface's
// advanced commands on, and Play Sound without a file plays its sound id from the game data.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "editor/Files.h"
#include "scenario/Setup.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/Triggers.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Players.h"
#include "sim/buildings/Placement.h"
#include "sim/match/Score.h"
#include "sim/match/Victory.h"
#include "ui/GameSounds.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Verify {

namespace {

// The queue is shared by the whole process, so orders left by one game would be carried out in the
// next.
void DrainScenarioVersion() { (void)Core::CommandQueue::Get().PopAllCommands(); }

// A finished building for the player on the first tile that takes it, in rings below each of the
// player's Town Centers; the null entity when none fits.
ECS::Entity Raise(ECS::Simulation& world, uint8_t player, int32_t unit) {
    using namespace ECS::Components;
    const int32_t tc = UnitId(world, "RTWC");
    // Gathered before anything is placed, so that the new building does not add to the storages
    // while the view walks them.
    std::vector<ECS::Entity> centres;
    for (ECS::Entity e : world.registry.View<Identity, Owner, Transform>())
        if (world.registry.Get<Identity>(e).unit == tc && world.registry.Get<Owner>(e).player == player)
            centres.push_back(e);
    for (ECS::Entity e : centres) {
        const Vector2D at = world.registry.Get<Transform>(e).position;
        // Adding half before the shift rounds to the nearest tile: 10.25 gives 10 and 10.5 gives
        // 11.
        const int tx = static_cast<int>((at.x.raw + 0x80000000LL) >> 32);
        const int ty = static_cast<int>((at.y.raw + 0x80000000LL) >> 32);
        // Each pass tries one row, farther down and wider than the last: r = 6 tries y = ty + 5
        // with x from tx - 5 to tx + 5, and r = 25 tries y = ty + 24 with x up to 24 either side.
        // The first rows are left out to keep off the Town Center.
        for (int r = 6; r <= 25; ++r) {
            const int y = ty + r - 1;
            for (int x = tx - (r - 1); x <= tx + (r - 1); ++x)
                if (ECS::Buildings::CanPlace(world.grid, unit, x, y))
                    return ECS::Buildings::Place(world.registry, world.grid, unit, player, x, y, true);
        }
    }
    return ECS::kNull;
}

// A game of the victory kind with the goal set and a Castle raised for player 2, two steps run.
bool StartScenarioVersion(ECS::Simulation& world, Core::VictoryKind kind, const ECS::Victory::Goal& goal) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.victory_kind = kind;
    DrainScenarioVersion();
    if (!StartGame(world, setup)) return false;
    // The goal is kept in the registry, so it is set once the game has been started there.
    ECS::Victory::SetGoal(world.registry, goal);
    // The Castle puts player 2 ahead on score, which the score and time-limit games rely on to
    // know their winner. Its result is not looked at here; the score game compares the two scores.
    Raise(world, 2, UnitId(world, "CSTL"));
    Step(world, 2);
    return true;
}

// A player with no score record counts as 0.
int32_t ScoreOf(const ECS::Registry& registry, uint8_t player) {
    const ECS::Score::Record* r = ECS::Score::Of(registry, player);
    return r ? r->total : 0;
}

// A world with no victory state yet counts as not over.
bool Over(const ECS::Simulation& world) {
    const ECS::Victory::State* s = ECS::Victory::Read(world.registry);
    return s && s->gameOver;
}
bool WonScenarioVersion(const ECS::Simulation& world, uint8_t player) {
    const ECS::Victory::State* s = ECS::Victory::Read(world.registry);
    // One bit for each player number: winners of 4, binary 100, means that player 2 won and player
    // 1 did not. The shift is done before the mask.
    return s && s->gameOver && (s->winners >> player & 1u);
}

// Gives "ok" or the first failure as a string literal, so the pointer stays good after the return.
// A failure may leave orders queued, which the caller drains.
const char* Victory() {
    for (const auto& [mode, kind] : {std::pair{2, Core::VictoryKind::Score}, std::pair{3, Core::VictoryKind::TimeLimit},
                                     std::pair{4, Core::VictoryKind::Custom}}) {
        // A fresh file and setup for each mode, so a kind set by the mode before cannot pass for
        // this one.
        Scenario::File file;
        Core::GameSetup setup = Core::DefaultSetup();
        file.victory.mode = mode;
        Scenario::SetupFor(file, setup);
        if (setup.victory_kind != kind) return "a scenario's victory mode did not reach its game";
    }
    {
        ECS::Victory::Goal goal;
        // Set out of reach first, to show that the game goes on while nobody has the score.
        goal.scoreGoal = 1000000;
        ECS::Simulation w;
        if (!StartScenarioVersion(w, Core::VictoryKind::Score, goal)) return "the game could not be started";
        Step(w, 62);
        if (Over(w)) return "a score game was won below its score";
        const int32_t mine = ScoreOf(w.registry, 1), theirs = ScoreOf(w.registry, 2);
        if (theirs <= mine) return "a Castle did not raise its player's score";
        // Lowered to exactly what player 2 has. Player 1 was just found to have less, so only
        // player 2 may win, and reaching the goal must be enough without passing it.
        goal.scoreGoal = theirs;
        ECS::Victory::SetGoal(w.registry, goal);
        Step(w, 2);
        if (!WonScenarioVersion(w, 2) || WonScenarioVersion(w, 1)) return "a score game was not won at its score";
        DrainScenarioVersion();
    }
    {
        ECS::Victory::Goal goal;
        goal.timeLimit = 10;
        ECS::Simulation w;
        if (!StartScenarioVersion(w, Core::VictoryKind::TimeLimit, goal)) return "the game could not be started";
        // With the two steps already run this makes 250, when the game must still be on; 124 more
        // make 374, when it must be over. The limit has to fall between the two.
        Step(w, 248);
        if (Over(w)) return "a time limit game ended before its time";
        Step(w, 124);
        if (!WonScenarioVersion(w, 2) || WonScenarioVersion(w, 1)) return "a time limit game was not won by the highest score at its time";
        DrainScenarioVersion();
    }
    // Both rounds give player 1 the one relic needed, with conquest off. Round 0 needs any one
    // condition, so the relic wins. Round 1 also asks for 100 explored and for all conditions
    // together, so the relic alone must not end the game.
    for (int round = 0; round < 2; ++round) {
        ECS::Victory::Goal goal;
        goal.conquest = 0;
        goal.relicsNeeded = 1;
        goal.exploredNeeded = round == 0 ? 0 : 100;
        goal.allConditions = round == 0 ? 0 : 1;
        ECS::Simulation w;
        if (!StartScenarioVersion(w, Core::VictoryKind::Custom, goal)) return "the game could not be started";
        const ECS::Entity shrine = Raise(w, 1, UnitId(w, "CRCH"));
        const int32_t relicUnit = UnitId(w, "RELIC");
        ECS::Entity relic = ECS::kNull;
        using namespace ECS::Components;
        for (ECS::Entity e : w.registry.View<Identity, Transform>())
            if (relic == ECS::kNull && w.registry.Get<Identity>(e).unit == relicUnit) relic = e;
        if (shrine == ECS::kNull || relic == ECS::kNull) return "no monastery or relic to try";
        Step(w, 62);
        if (Over(w)) return "a custom game was won with no relic held";
        // The relic is put in the shrine by hand, with no unit to carry it: the component is added
        // if the building lacks it, the relic goes on its list, and losing its Transform takes it
        // off the map.
        if (!w.registry.Has<RelicShrine>(shrine)) w.registry.Emplace<RelicShrine>(shrine);
        w.registry.Get<RelicShrine>(shrine).relics.push_back(relic);
        w.registry.Remove<Transform>(relic);
        Step(w, 2);
        if (round == 0 && !WonScenarioVersion(w, 1)) return "a custom game was not won by its relics";
        if (round == 1 && Over(w)) return "a custom game asking for all its conditions was won by one";
        DrainScenarioVersion();
    }
    return "ok";
}

const char* Buttons() {
    Scenario::File file = Editor::NewFile();
    Scenario::Trigger buttons;
    // Neither trigger is given a condition, so both can fire as soon as the game runs.
    buttons.enabled = 1;
    buttons.name = "advanced";
    Scenario::Effect use;
    use.kind = 23;
    buttons.effects.push_back(use);
    file.triggers.push_back(buttons);
    // The first id from 0 to 999 that yields a sound for civilisation 1 is taken; it stays -1 when
    // there is none, which is reported at the end.
    int32_t sound = -1;
    for (int32_t i = 0; i < 1000 && sound < 0; ++i)
        if (Audio::SoundTable::Pick(i, 1) >= 0) sound = i;
    Scenario::Trigger play;
    play.enabled = 1;
    play.name = "sound";
    Scenario::Effect effect;
    effect.kind = 4;
    effect.source_player = 1;
    effect.sound_id = sound;
    play.effects.push_back(effect);
    file.triggers.push_back(play);

    Core::GameSetup setup = Core::DefaultSetup();
    Scenario::SetupFor(file, setup);
    Core::GameSetup copy = setup;
    // Filled in only when the setup came without a path; the scenario itself reaches the game
    // through the world's pointer.
    if (copy.scenario_path.empty()) copy.scenario_path = "<editor>";
    ECS::Simulation w;
    w.scenario = &file;
    DrainScenarioVersion();
    const bool started = StartGame(w, copy);
    // The pointer is needed only while the game starts. It is cleared before the result is looked
    // at, so the world does not keep the address of a local on either way out.
    w.scenario = nullptr;
    if (!started) return "the scenario game could not be started";
    // Cleared after the start and before the steps, so that a flag already on cannot pass for the
    // effect's work.
    Rendering::HudState().advanced = 0;
    Step(w, 124);
    // The flag is read only after this update for player 1, which goes through what the triggers
    // left in the registry.
    Rendering::Messages::Update(w.registry, 1);
    const bool advanced = Rendering::HudState().advanced != 0;
    DrainScenarioVersion();
    bool played = false;
    if (const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(w.registry)) {
        const ECS::Players::Player* one = ECS::Players::Find(w.registry, 1);
        for (const ECS::Triggers::Shown& line : display->lines) {
            if (line.kind != static_cast<uint8_t>(ECS::Triggers::Show::Sound)) continue;
            // A line that names a file or has no valid id counts as -1, which cannot equal the
            // pick of a sound that was found.
            const int32_t a = line.sound_file.empty() && line.sound_id >= 0
                                  ? Audio::SoundTable::Pick(line.sound_id, one ? one->civilisation : -1)
                                  : -1;
            const int32_t b = Audio::SoundTable::Pick(sound, 1);
            played = played || a == b;
        }
    }
    if (!advanced) return "Use Advanced Buttons did not turn the advanced commands on";
    // Tested before the played flag, because with no sound found both picks could be -1 and match.
    if (sound < 0) return "the dat has no sound to play";
    return played ? "ok" : "Play Sound with no file did not play its dat sound";
}

} // namespace

bool CheckScenarioVersion() {
    Scenario::File file = Editor::NewFile();
    file.version = "1.14";
    // The bits of 1.14 as a float and of 1.4 as a double, copied in unchanged so that no rounding
    // comes between. They agree with the 114 hundredths and 14 tenths set below.
    const uint32_t bodyBits = 0x3F91EB85u;
    const uint64_t triggerBits = 0x3FF6666666666666ull;
    std::memcpy(&file.kept.body_version, &bodyBits, sizeof bodyBits);
    std::memcpy(&file.kept.trigger_version, &triggerBits, sizeof triggerBits);
    file.body_version_hundredths = 114;
    file.trigger_version_tenths = 14;
    std::vector<uint8_t> bytes;
    const bool written = Scenario::Write(file, bytes);
    // The label is the file's first four bytes. A failed or too short write leaves it empty, which
    // then fails as a wrong label instead of being read past its end.
    const std::string label = written && bytes.size() >= 4 ? std::string(bytes.begin(), bytes.begin() + 4) : "";
    const char* verdict = "ok";
    Scenario::File again;
    if (label != "1.18")
        verdict = "a scenario written at 1.18 is labelled another version";
    else if (!Scenario::Read(bytes, again))
        verdict = "a scenario written again could not be read";
    else if (again.version != "1.18" || again.body_version_hundredths != 120 || again.trigger_version_tenths != 16)
        verdict = "a scenario written again reads back at another version";
    std::string shown;
    // Bytes outside printable ASCII are shown as question marks, so a bad label cannot break the
    // report's line.
    for (char c : label) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    std::printf("scenarioversion=%s label=%s\n", verdict, shown.c_str());
    return std::strcmp(verdict, "ok") == 0;
}

bool CheckScenarioVictory() {
    const char* verdict = Victory();
    DrainScenarioVersion();
    std::printf("scenariovictory=%s\n", verdict);
    // The text is compared, not the pointer, since equal literals need not share an address.
    return std::strcmp(verdict, "ok") == 0;
}

bool CheckAdvancedButtons() {
    // The flag, the message lines and the sound table's generator are process-wide: the check puts
    // back what it changes.
    const uint8_t kept = Rendering::HudState().advanced;
    const Rendering::Messages::State lines = Rendering::Messages::S();
    // Copied before the sounds are picked and put back after, so the check does not shift the
    // draws that come later.
    const uint32_t draws = Audio::SoundTable::g_rng();
    // The early returns inside come back through here, so what was kept is put back on failure as
    // well.
    const char* verdict = Buttons();
    Rendering::HudState().advanced = kept;
    Rendering::Messages::S() = lines;
    Audio::SoundTable::g_rng() = draws;
    DrainScenarioVersion();
    std::printf("advancedbuttons=%s\n", verdict);
    return std::strcmp(verdict, "ok") == 0;
}

} // namespace Verify
