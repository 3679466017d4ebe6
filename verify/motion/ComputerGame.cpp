// The computer-player games: two identical games of two computer seats kept in lock-step ("ai"), one
// game per difficulty against a human who advances at a fixed minute ("pace"), and the per-minute trace
// of a seat. The environment's figures are read whole or refused: a typo must not turn a game of 24
// minutes into one of none, nor one of days.
#include "verify/motion/AIGame.h"
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"
#include "verify/motion/Unattended.h"

#include "ai/brain/Brain.h"
#include "ai/brain/Census.h"
#include "ai/script/Strategic.h"
#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/art/WallPieces.h"
#include "sim/match/Techs.h"
#include "sim/world/Digest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Verify {

namespace {

// A variable's whole number within [low, high]; true with `out` untouched when the variable is unset,
// false when its text is anything but such a number.
bool WholeFromEnv(const char* name, long long low, long long high, long long& out) {
    const char* text = std::getenv(name);
    if (!text) return true;
    // strtoll finds no digits in an empty text and returns 0 with end on the terminator, so
    // without this test an empty variable would read as a valid 0.
    if (*text == '\0') return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // refuse a good number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text has to be used up: "24" passes, while "24m" stops at the m and is refused.
    // Leading blanks and a sign are accepted, as strtoll skips them.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    out = v;
    return true;
}

// The variable's presence is what counts: an empty value or "0" turns the trace on as well.
bool Tracing() { return std::getenv("RSG_AI_TRACE") != nullptr; }

// The map name as the map tables read it: its letters alone.
std::string LettersOf(const char* text) {
    // Digits, blanks and underscores drop out, so "Black_Forest 2" gives "BlackForest"; a text
    // without letters gives an empty name.
    std::string out;
    for (const char* c = text; *c; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z')) out += *c;
    return out;
}

struct AISettings {
    Core::GameSetup setup;
    int32_t minutes = 24;
};

// Null with the settings, else the line's message for the variable that holds no fit number.
const char* ReadAISettings(AISettings& s) {
    s.setup = Core::DefaultSetup();
    s.setup.players[1].computer = 1;
    s.setup.players[2].computer = 1;
    s.setup.difficulty = 0;
    // These stand for the variables that are unset, so an unset seed means 42 here, whatever
    // DefaultSetup holds; Paced falls back on the setup's own seed instead.
    long long difficulty = 0, seed = 42, minutes = 24;
    if (!WholeFromEnv("RSG_AI_DIFFICULTY", 0, 4, difficulty)) return "RSG_AI_DIFFICULTY is not a difficulty from 0 to 4";
    // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing.
    if (!WholeFromEnv("RSG_AI_SEED", 0, 4294967295LL, seed)) return "RSG_AI_SEED is not a seed from 0 to 4294967295";
    if (!WholeFromEnv("RSG_AI_MINUTES", 0, 600, minutes)) return "RSG_AI_MINUTES is not a number of minutes from 0 to 600";
    if (const char* map = std::getenv("RSG_AI_MAP")) s.setup.map_script = LettersOf(map);
    s.setup.difficulty = static_cast<int32_t>(difficulty);
    s.setup.seed = static_cast<uint32_t>(seed);
    s.minutes = static_cast<int32_t>(minutes);
    return nullptr;
}

// Starts two worlds from one setup and runs them minute by minute. The first supplies all the
// figures and the walls; the second serves for comparison. The first failed test decides the
// message, and figures stays as the caller had it when a game does not start.
const char* JudgeAI(AISettings& s, AIGame::Progress& figures) {
    auto a = std::make_unique<ECS::Simulation>();
    auto b = std::make_unique<ECS::Simulation>();
    if (!StartGame(*a, s.setup) || !StartGame(*b, s.setup)) return "the computer players' game did not start";
    AIGame::Progress progress;
    bool differ = false;
    const bool trace = Tracing();
    for (int32_t m = 1; m <= s.minutes; ++m) {
        AIGame::Minute(*a, m, progress, b.get());
        // The flag stays set once the digests part, even if they agree again later. The game still
        // runs to its end, so the figures are complete and a failure of growth, age or army is
        // reported ahead of this one.
        if (ECS::Digest::Of(a->registry) != ECS::Digest::Of(b->registry)) differ = true;
        if (trace) {
            AIGame::Trace(a->registry, m, 1);
            AIGame::Trace(a->registry, m, 2);
        }
    }
    if (trace)
        std::printf("AI trained p1 %d p2 %d, struck %d, feudal %d/%d\n", progress.trained[1], progress.trained[2],
                    progress.buildingStruck ? 1 : 0, progress.feudalMinute[1], progress.feudalMinute[2]);
    // Handed out before the tests, so that the caller can print the figures of a failed game too.
    figures = progress;
    for (uint8_t p = 1; p <= 2; ++p) {
        if (progress.mostVillagers[p] < 20) return "a computer player never grew its town";
        // -1 marks an age not reached and has to be tested first: it is below 18 and would pass
        // the limit on the next line. Minute 18 itself still passes, 19 does not.
        if (progress.feudalMinute[p] == -1) return "a computer player never reached the Feudal Age";
        if (progress.feudalMinute[p] > 18) return "a hardest computer player reached the Feudal Age late";
        if (progress.trained[p] < 5) return "a computer player never raised an army";
    }
    if (differ) return "two identical games played by the computer came out differently";
    if (!progress.buildingStruck) return "neither computer player ever attacked the other's town";
    // WallsOnPerimeter adds to this count without resetting it, so it must start at 0.
    int gates = 0;
    if (const char* why = AIGame::WallsOnPerimeter(*a, gates)) return why;
    if (gates == 0) return "no computer player walled its town with a gate";
    return nullptr;
}

// One game of a human (player 1, given its next age at minute 7) against a computer of the difficulty.
const char* Paced(int difficulty, int& feudal) {
    Core::GameSetup setup = Core::DefaultSetup();
    setup.players[1].computer = 0;
    setup.players[2].computer = 1;
    setup.difficulty = difficulty;
    long long seed = setup.seed;
    if (!WholeFromEnv("RSG_AI_SEED", 0, 4294967295LL, seed)) return "RSG_AI_SEED is not a seed from 0 to 4294967295";
    setup.seed = static_cast<uint32_t>(seed);
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, setup)) return "the computer players' game did not start";
    ECS::Registry& r = world->registry;
    // Difficulties 3 and 4 must wait for the human and then follow by minute 9; 1 and 2 merely
    // have to reach the age by minute 22.
    const bool easy = difficulty >= 3;
    const int32_t last = easy ? 9 : 22;
    AIGame::Progress progress;
    // The loop needs no bound of its own: the block at its end returns at the last minute or as
    // soon as the computer has the age.
    for (int32_t m = 1;; ++m) {
        // Four grants, before minutes 1 to 4, give an easy computer 4000 of resource 0 in all; the
        // harder ones get none.
        if (easy && m < 5)
            if (ECS::Players::Player* p2 = ECS::Players::Find(r, 2))
                ECS::Players::AddResource(*p2, 0, Core::Fixed32::FromInt(1000));
        // This runs before minute 7 is played. An age recorded in an earlier minute would already
        // have ended the loop, so the technology's own state is checked here, before the human is
        // given the age.
        if (easy && m == 7) {
            const int32_t theirs = ECS::Techs::AgeTech(r, 2, 1);
            const ECS::Players::Player* p2 = ECS::Players::Find(r, 2);
            // A negative index or one beyond the player's table skips the check.
            if (theirs >= 0 && p2 && static_cast<size_t>(theirs) < p2->techs.size()) {
                const uint8_t state = p2->techs[static_cast<size_t>(theirs)].state;
                if (state == 1 || state == 2) {
                    feudal = progress.feudalMinute[2];
                    return "an easy computer player advanced before the human";
                }
            }
            const int32_t ours = ECS::Techs::AgeTech(r, 1, 1);
            if (ours >= 0) ECS::Techs::Complete(r, 1, ours, ECS::kNull);
        }
        AIGame::Minute(*world, m, progress);
        if (Tracing()) AIGame::Trace(r, m, 2);
        const int32_t f = progress.feudalMinute[2];
        if (m == last || f != -1) {
            feudal = f;
            if (!easy) return f == -1 ? "a hard or moderate computer player reached the Feudal Age late" : nullptr;
            if (f == -1) return "an easy computer player did not follow the human into the Feudal Age";
            // For an easy computer 7, 8 and 9 pass: the human has the age from the start of minute
            // 7, so 6 or less means the computer went first.
            return f <= 6 ? "an easy computer player advanced before the human" : nullptr;
        }
    }
}

} // namespace

// Prints one result line whatever happens. When a setting is refused no game is played, and the
// line shows the figures of a fresh Progress.
bool CheckAI() {
    AISettings settings;
    AIGame::Progress f;
    const char* why = ReadAISettings(settings);
    if (!why) why = JudgeAI(settings, f);
    std::printf("ai=%s villagers=%d/%d feudal=%d/%d trained=%d/%d struck=%d\n", why ? why : "ok", f.mostVillagers[1],
                f.mostVillagers[2], f.feudalMinute[1], f.feudalMinute[2], f.trained[1], f.trained[2],
                f.buildingStruck ? 1 : 0);
    return why == nullptr;
}

bool CheckPace() {
    // Indexed by difficulty, so slot 0 is never played or printed. The loop stops at the first
    // failure, and difficulties not reached keep -1.
    int feudal[5] = {0, -1, -1, -1, -1};
    const char* why = nullptr;
    for (int d = 1; d <= 4 && !why; ++d) why = Paced(d, feudal[d]);
    if (Tracing())
        std::printf("AI pace: feudal hard %d moderate %d easy %d easiest %d\n", feudal[1], feudal[2], feudal[3], feudal[4]);
    std::printf("pace=%s feudal=%d/%d/%d/%d\n", why ? why : "ok", feudal[1], feudal[2], feudal[3], feudal[4]);
    return why == nullptr;
}

namespace AIGame {

// Checks the walls and gates of each computer seat against the square ring around its wall centre,
// stopping at the first one off it; gates then holds the count so far. A world without brains
// passes with gates unchanged.
const char* WallsOnPerimeter(const ECS::Simulation& world, int& gates) {
    const ECS::Registry& r = world.registry;
    const AI::Brains* brains = r.Ctx().Find<AI::Brains>();
    if (!brains) return nullptr;
    const ECS::Data& data = ECS::Data::Of(r);
    namespace C = ECS::Components;
    for (const AI::Brain& b : brains->brains) {
        const int R = b.wallPerimeter == 1 ? 14 : 21;
        for (ECS::Entity e : r.View<C::Building, C::Transform, C::Owner, C::Identity>()) {
            if (r.Get<C::Owner>(e).player != b.seat) continue;
            const int32_t unit = r.Get<C::Identity>(e).unit;
            const bool wall = ECS::Walls::IsWall(data, unit), gate = ECS::Walls::IsGate(data, unit);
            if (!wall && !gate) continue;
            const C::Vector2D p = r.Get<C::Transform>(e).position;
            // Adding half a tile before dropping the 32 fraction bits rounds to the nearest tile:
            // 10.25 gives 10 and 10.5 gives 11.
            const int x = static_cast<int>((p.x.raw + 0x80000000LL) >> 32), y = static_cast<int>((p.y.raw + 0x80000000LL) >> 32);
            // The larger of the two axis distances makes the ring a square, and d is the offset
            // from it. With centre (50, 50) and R 14, a piece at (64, 43) gives 14 - 14 = 0, one
            // at (63, 43) gives -1.
            const int d = std::max(std::abs(x - b.wallCentreX), std::abs(y - b.wallCentreY)) - R;
            // Gates are tested first, so a unit that counts as both wall and gate gets the gate's
            // tolerance of 2 tiles, distances 12 to 16 for R 14. A plain wall must lie exactly on
            // the ring.
            if (gate) {
                ++gates;
                if (std::abs(d) > 2) return "a computer player laid a wall off its perimeter";
            } else if (d != 0) {
                return "a computer player laid a wall off its perimeter";
            }
        }
    }
    return nullptr;
}

// Takes a fresh census and prints its line for any player; the goals, shares and buildings follow
// only for a seat that has a brain.
void Trace(const ECS::Registry& registry, int32_t minute, uint8_t player) {
    const AI::Census c = AI::Take(registry, player);
    std::printf("AI min %2d p%d age %d vil %2d (idle %d, f%d w%d g%d s%d b%d) army %d (warships %zu) fishing %zu "
                "transports %zu pop %d/%d stock f%d w%d g%d s%d bld %zu\n",
                minute, player, c.age, static_cast<int>(c.villagers.size()), static_cast<int>(c.idle.size()),
                c.gatherers[0], c.gatherers[1], c.gatherers[2], c.gatherers[3], c.builders,
                static_cast<int>(c.military.size()), c.warBoats.size(), c.fishingShips.size(), c.transports.size(),
                c.populationUsed, c.populationCapacity, c.stock[0], c.stock[1], c.stock[2], c.stock[3], c.sites.size());
    const AI::Brains* brains = registry.Ctx().Find<AI::Brains>();
    if (!brains) return;
    for (const AI::Brain& b : brains->brains) {
        if (b.seat != player) continue;
        const AI::Mind& m = b.mind;
        // Summed over all the brain's groups, whatever each is for.
        size_t members = 0;
        for (const AI::Group& g : b.groups) members += g.members.size();
        // The result of FindStrategic is used as an index without a check, so every name passed
        // here must be one it knows.
        auto sn = [&](const char* name) { return m.strategic[static_cast<size_t>(AI::Lang::FindStrategic(name))]; };
        std::printf("    goals need%d rush%d age-adv%d conflict%d parity%d attack%d | share f%d w%d g%d s%d builders "
                    "%d%% escrow f%d w%d g%d s%d (%d%%) attack group %zu\n",
                    m.goals[5], m.goals[6], m.goals[14], m.goals[16], m.goals[3], m.goals[4],
                    sn("sn-food-gatherer-percentage"), sn("sn-wood-gatherer-percentage"),
                    sn("sn-gold-gatherer-percentage"), sn("sn-stone-gatherer-percentage"),
                    sn("sn-percent-civilian-builders"), m.escrow[0], m.escrow[1], m.escrow[2], m.escrow[3],
                    m.escrowPercent[0], members);
        std::printf("    buildings:");
        // A star marks a building not yet complete, and such sites are included in the bld count
        // above.
        for (const AI::Census::Site& s : c.sites) std::printf(" %d%s", s.unit, s.complete ? "" : "*");
        std::printf("\n");
    }
}

} // namespace AIGame

} // namespace Verify
