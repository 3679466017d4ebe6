/*
 * Drives the animation system step by step on small hand-made entities and checks the sprite state
 * it leaves. Most tests put a Sprite or Animation on an entity, change the walking, work, combat
 * or construction state beside it, call Update with a step in milliseconds, then read the sprite
 * back. One Update both picks the art and runs the clock, so a sprite given new art has already
 * counted that step. Tests that need replay or piece tables place their own WorldData in the
 * registry's context before the call that reads them. ResolvePieces is called directly, without
 * Update.
 */
#include "sim/art/Animation.h"

#include "tests/sim/MotionWorld.h"
#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Tables.h"
#include "sim/Data.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Workers.h"

#include <gtest/gtest.h>

namespace {

using namespace MotionTest;
using ECS::Components::Animation;
using ECS::Components::Sprite;
namespace Anim = ECS::Systems::AnimationSystem;

// Leaves every other field at its default, which is a plain loop without pauses; callers set once,
// replayMs or a blocking field on top.
Sprite Running(int32_t frameMs, int32_t frames) {
    Sprite s;
    s.frameMs = frameMs;
    s.frameCount = frames;
    return s;
}

// The frame of a looping sprite without pauses after t ms, computed apart from the clock.
int32_t LoopFrame(int64_t t, int32_t frameMs, int32_t frames) { return static_cast<int32_t>((t / frameMs) % frames); }

// The times include 16, equal to the step, so the frame moves on at every step, and 17, just above
// it, where dropping the remainder would soon show. 400 steps make 6400 ms, so even the longest
// cycle, 333 x 16 = 5328 ms, wraps at least once.
TEST(FrameClock, LoopsMatchElapsedTimeOverATableOfTimesAndCounts) {
    for (int32_t frameMs : {16, 17, 50, 80, 100, 150, 333}) {
        for (int32_t frames : {2, 5, 10, 16}) {
            ECS::Registry registry;
            const Entity e = registry.Create();
            registry.Emplace<Sprite>(e, Running(frameMs, frames));
            for (int step = 1; step <= 400; ++step) {
                Anim::Update(registry, 16);
                ASSERT_EQ(registry.Get<Sprite>(e).frame, LoopFrame(16 * step, frameMs, frames))
                    << frameMs << " ms x " << frames << " frames, step " << step;
            }
        }
    }
}

// All three sprites share the same 16 ms steps, and each has a run of 500 ms, so step 31 (496 ms)
// is the last inside the run and step 32 (512 ms) the first past it.
TEST(FrameClock, WorkedStepsOfLoopPlayOnceAndReplay) {
    ECS::Registry registry;
    const Entity loop = registry.Create();
    registry.Emplace<Sprite>(loop, Running(100, 5));
    const Entity once = registry.Create();
    Sprite o = Running(50, 10);
    o.once = 1;
    registry.Emplace<Sprite>(once, o);
    const Entity replay = registry.Create();
    Sprite r = Running(100, 5);
    r.replayMs = 1000;
    registry.Emplace<Sprite>(replay, r);

    for (int step = 1; step <= 120; ++step) {
        Anim::Update(registry, 16);
        const Sprite& l = registry.Get<Sprite>(loop);
        if (step <= 6) { EXPECT_EQ(l.frame, 0) << step; }
        // 7 x 16 = 112 ms: one frame of 100 ms is used up and the 12 ms left over stay in
        // elapsedMs for the next frame.
        if (step == 7) {
            EXPECT_EQ(l.frame, 1);
            EXPECT_EQ(l.elapsedMs, 12);
        }
        if (step == 31) { EXPECT_EQ(l.frame, 4); }
        if (step == 32) { EXPECT_EQ(l.frame, 0); }

        const Sprite& p = registry.Get<Sprite>(once);
        if (step == 28) { EXPECT_EQ(p.frame, 8); }
        // The last frame begins at 450 ms, so step 29 (464 ms) is the first to show it, and it
        // stays on show after the run ends.
        if (step >= 29) { EXPECT_EQ(p.frame, 9) << step; }
        // Stopping waits until the last frame has had its full time: at step 31 (496 ms) the
        // sprite still runs, at step 32 (512 ms) it is stopped.
        EXPECT_EQ(p.stopped, step >= 32 ? 1 : 0) << step;

        const Sprite& q = registry.Get<Sprite>(replay);
        if (step == 31) { EXPECT_EQ(q.frame, 4); }
        // One run, then frame 0 through the 1000 ms pause; the step ending the pause counts whole.
        if (step >= 32 && step <= 100) { EXPECT_EQ(q.frame, 0) << step; }
        // Steps 33 to 95 use up the pause (63 x 16 = 1008 ms). Step 95 also counts as the first 16
        // ms of the new run, so step 100 stands at 96 ms, still frame 0, and step 101 at 112 ms.
        // The 12 ms past the first run's end are not carried over; with them frame 1 would come a
        // step early.
        if (step == 101) { EXPECT_EQ(q.frame, 1); }
    }
}

// Each sprite differs from a running one in a single field, so each condition is tested by itself.
TEST(FrameClock, LeavesAloneWhatDoesNotRunThroughIt) {
    ECS::Registry registry;
    std::vector<Entity> still;
    for (int i = 0; i < 5; ++i) {
        Sprite s = Running(50, 4);
        if (i == 0) s.stopped = 1;
        if (i == 1) s.frameCount = 1;
        if (i == 2) s.frameMs = 0;
        // This sprite has no Building and the next one no PartOf, so Update also has to cope with
        // both being absent.
        if (i == 3) s.progressFrames = 3;
        if (i == 4) s.followsParent = 1;
        const Entity e = registry.Create();
        registry.Emplace<Sprite>(e, s);
        still.push_back(e);
    }
    // 20 steps make 320 ms; a sprite of 4 frames at 50 ms that did run would stand at frame 2, not
    // 0.
    for (int step = 0; step < 20; ++step) Anim::Update(registry, 16);
    for (Entity e : still) EXPECT_EQ(registry.Get<Sprite>(e).frame, 0);
}

// An animation whose six kinds have distinct art; kinds listed in `missing` have none.
Animation ArtSet(std::initializer_list<int> missing = {}) {
    Animation a;
    for (int k = 0; k < 6; ++k) {
        // The graphic number is the key into animation_replays, while the art number is what ends
        // up in Sprite::art. Art minus 1000 gives back the kind.
        a.graphics[k] = 100 + k;
        a.arts[k] = 1000 + k;
        a.frames[k] = 4;
        a.angles[k] = 8;
        a.frameMs[k] = 50;
    }
    // Only the art is taken away; graphic, frame count and timing stay, so -1 in arts alone marks
    // a kind as missing.
    for (int k : missing) a.arts[k] = -1;
    return a;
}

// State is mostly added without clearing what came before, so each later expectation also shows
// which state wins: attack over work, and dying over both.
TEST(AnimationChoice, FollowsDyingStrikingWalkingAndWorkState) {
    World w;
    const Entity e = w.Spawn(kWalker, At(5, 5));
    w.registry.Replace<Animation>(e, ArtSet());
    auto shown = [&] {
        Anim::Update(w.registry, 16);
        return w.registry.Get<Sprite>(e).art - 1000;
    };
    EXPECT_EQ(shown(), Anim::kIdle);
    w.PathOf(e).waypoints = {At(8, 5)};
    EXPECT_EQ(shown(), Anim::kWalking);
    ECS::Components::Worker& worker = w.registry.Emplace<ECS::Components::Worker>(e);
    worker.carried[1] = 3;
    EXPECT_EQ(shown(), Anim::kCarry);
    // The load of 3 is still carried here, yet idle is shown: carry art needs a path to walk as
    // well as a load.
    w.PathOf(e).waypoints.clear();
    EXPECT_EQ(shown(), Anim::kIdle);
    w.registry.Get<ECS::Components::Worker>(e).working = 1;
    EXPECT_EQ(shown(), Anim::kWork);
    ECS::Components::Combat& combat = w.registry.Emplace<ECS::Components::Combat>(e);
    combat.swingMs = 100;
    EXPECT_EQ(shown(), Anim::kAttack);
    w.registry.Emplace<ECS::Components::Dying>(e);
    EXPECT_EQ(shown(), Anim::kDying);
}

TEST(AnimationChoice, ArtIsAppliedOnlyOnChangeOrRestart) {
    World w;
    const Entity e = w.Spawn(kWalker, At(5, 5));
    w.registry.Replace<Animation>(e, ArtSet());
    // The first of these steps applies the art and also counts its own 16 ms, which is why five
    // steps give 80 ms.
    for (int i = 0; i < 5; ++i) Anim::Update(w.registry, 16);
    EXPECT_EQ(w.registry.Get<Sprite>(e).frame, 1);  // 80 ms at 50 ms a frame: no re-apply in between
    w.registry.Get<Animation>(e).restart = 1;
    Anim::Update(w.registry, 16);
    EXPECT_EQ(w.registry.Get<Sprite>(e).frame, 0);  // applied afresh, then the clock ran 16 ms
    EXPECT_EQ(w.registry.Get<Sprite>(e).elapsedMs, 16);
}

// Three ways an animation can lack usable art, run side by side in one world.
TEST(AnimationChoice, MissingArtFallsBackWithoutApplying) {
    World w;
    // Idle art identical to the walking art: the unit stands still on its first frame.
    const Entity same = w.Spawn(kWalker, At(5, 5));
    Animation a = ArtSet();
    a.arts[Anim::kIdle] = a.arts[Anim::kWalking];
    w.registry.Replace<Animation>(same, a);
    // A fighter without attack art shows walking while it fights and walks.
    const Entity fighter = w.Spawn(kWalker, At(6, 5));
    w.registry.Replace<Animation>(fighter, ArtSet({Anim::kAttack}));
    w.registry.Emplace<ECS::Components::Combat>(fighter).swingMs = 500;
    w.PathOf(fighter).waypoints = {At(9, 5)};
    // No idle art: once it stops walking, the walking art keeps running.
    const Entity noIdle = w.Spawn(kWalker, At(7, 5));
    w.registry.Replace<Animation>(noIdle, ArtSet({Anim::kIdle}));
    w.PathOf(noIdle).waypoints = {At(9, 7)};

    for (int i = 0; i < 3; ++i) Anim::Update(w.registry, 16);
    EXPECT_EQ(w.registry.Get<Sprite>(fighter).art, 1000 + Anim::kWalking);
    EXPECT_EQ(w.registry.Get<Sprite>(noIdle).art, 1000 + Anim::kWalking);
    // Cleared only after walking art has been applied, so there is something to keep showing when
    // idle is asked for and has no art.
    w.PathOf(noIdle).waypoints.clear();
    for (int i = 0; i < 20; ++i) Anim::Update(w.registry, 16);
    EXPECT_EQ(w.registry.Get<Sprite>(same).stopped, 1);
    EXPECT_EQ(w.registry.Get<Sprite>(same).frame, 0);
    const Sprite& s = w.registry.Get<Sprite>(noIdle);
    EXPECT_EQ(s.art, 1000 + Anim::kWalking);
    // The wish and the result are kept apart: requested holds the kind the state calls for, shown
    // the kind whose art is really in the sprite.
    EXPECT_EQ(w.registry.Get<Animation>(noIdle).requested, Anim::kIdle);
    EXPECT_EQ(w.registry.Get<Animation>(noIdle).shown, Anim::kWalking);
    // 23 steps make 368 ms, which is frame 3. A restart when the path was cleared would leave 20
    // steps, 320 ms, and frame 2.
    EXPECT_EQ(s.frame, LoopFrame(16 * 23, 50, 4));  // never restarted
}

TEST(AnimationChoice, ReplayEntryStaggersTheWaitByEntity) {
    World w;
    auto art = std::make_shared<Core::ArtTables>();
    // Graphic 100 is the one ArtSet gives kind 0, the art these standing units get.
    art->animation_replays[100] = {700, 4 | 8};
    Core::Tables::Set set;
    set.art = art;
    w.registry.Ctx().Emplace<ECS::WorldData>(ECS::WorldData{ECS::Data::Make(set)});
    std::vector<Entity> units;
    for (int i = 0; i < 4; ++i) {
        units.push_back(w.Spawn(kWalker, At(2 + i, 2)));
        w.registry.Replace<Animation>(units.back(), ArtSet());
    }
    // A step of 0 ms applies the art without running the clock, so waitMs can be compared before
    // any of it is used up.
    Anim::Update(w.registry, 0);
    for (Entity e : units) {
        const Sprite& s = w.registry.Get<Sprite>(e);
        EXPECT_EQ(s.replayMs, 700);
        EXPECT_EQ(s.once, 1);
        // The wait depends on the entity's raw id alone and lies between 0 and 699, so it is
        // repeatable from run to run while units given the same art need not replay together.
        EXPECT_EQ(s.waitMs, static_cast<int32_t>((ECS::RawOf(e) * 0x9E3779B1u) % 700u));
    }
}

TEST(AnimationVillagers, JobArtFollowsTheWorkerState) {
    EXPECT_EQ(ECS::Villagers::DatName(ECS::Components::VillagerJob::Farmer, true), "VFFAR");
    EXPECT_EQ(ECS::Villagers::DatName(ECS::Components::VillagerJob::None, false), "VMBAS");
    // A job value outside the known ones falls back to the same name as None.
    EXPECT_EQ(ECS::Villagers::DatName(static_cast<ECS::Components::VillagerJob>(12), false), "VMBAS");
    using J = ECS::Components::VillagerJob;
    struct Case { uint8_t state, kind, job; J shown; };
    // State is looked at before kind: with kind 1, state 2 gives Lumberjack but state 4 gives
    // Builder, and state 0 gives Plain even with kind 2. With kind 0 in state 2, the job number 6
    // decides for Hunter.
    const Case cases[] = {
        {2, 1, 0, J::Lumberjack}, {4, 1, 0, J::Builder},  {5, 0, 0, J::Repairer}, {3, 0, 0, J::Forager},
        {1, 2, 0, J::GoldMiner},  {2, 3, 0, J::StoneMiner}, {2, 0, 6, J::Hunter}, {0, 2, 0, J::Plain},
    };
    // The cast makes the failure message print the state as a number; a uint8_t would be streamed
    // as a character.
    for (const Case& c : cases) EXPECT_EQ(ECS::Villagers::JobOf(c.state, c.kind, c.job), c.shown) << int(c.state);

    World w;
    const Entity v = w.Spawn(kWalker, At(3, 3));
    Animation& a = w.registry.Get<Animation>(v);
    // Starts from Plain, so a change to Lumberjack can only come from Update reading the Worker.
    a.villagerJob = J::Plain;
    ECS::Components::Worker& worker = w.registry.Emplace<ECS::Components::Worker>(v);
    worker.state = 2;
    worker.kind = 1;
    Anim::Update(w.registry, 16);
    EXPECT_EQ(w.registry.Get<Animation>(v).villagerJob, J::Lumberjack);
    // The kind is still 1, so this change of job comes from the state alone.
    w.registry.Get<ECS::Components::Worker>(v).state = 4;
    Anim::Update(w.registry, 16);
    EXPECT_EQ(w.registry.Get<Animation>(v).villagerJob, J::Builder);
}

TEST(AnimationConstruction, ProgressFramesAndPiecesFollowingTheirParent) {
    ECS::Registry registry;
    const Entity site = registry.Create();
    Sprite s;
    s.progressFrames = 5;
    s.firstProgressFrame = 10;
    registry.Emplace<Sprite>(site, s);
    ECS::Components::Building& b = registry.Emplace<ECS::Components::Building>(site);
    const Entity piece = registry.Create();
    Sprite ps;
    ps.followsParent = 1;
    registry.Emplace<Sprite>(piece, ps);
    registry.Emplace<ECS::Components::PartOf>(piece, ECS::Components::PartOf{site});
    struct Case { double progress; int32_t frame; };
    // The frame is 10 plus the whole part of progress x 5, held within 0 to 4: 0.5 gives 2.5 and
    // so 12, 0.99 gives 4.95 and so 14. Progress 1.0 would give 15, one past the last frame, and
    // is held at 14; a negative value is held at 10.
    for (const Case c : {Case{0.0, 10}, Case{0.5, 12}, Case{0.99, 14}, Case{1.0, 14}, Case{-0.5, 10}}) {
        registry.Get<ECS::Components::Building>(site).progress = Core::FromDecimal(c.progress);
        ECS::Systems::AnimationSystem::Update(registry, 16);
        EXPECT_EQ(registry.Get<Sprite>(site).fixedFrame, c.frame) << c.progress;
        // The piece has no Building of its own; it reaches the site through PartOf and shows the
        // same frame within the same Update, so the two are never a step apart.
        EXPECT_EQ(registry.Get<Sprite>(piece).fixedFrame, c.frame) << c.progress;
    }
    (void)b;
}

// Kept outside the test because the listeners capture nothing. The totals checked below are exact,
// so another test counting here would upset them.
int g_updates = 0;
int g_added = 0;
int g_removed = 0;

TEST(AnimationPieces, DeltasBecomePiecesReplacedInPlace) {
    auto art = std::make_shared<Core::ArtTables>();
    // Six rows, so graphic numbers 0 to 5 are valid; row 5 stays at its defaults.
    art->graphic_table.assign(6, Core::ArtTables::UnitGraphic{});
    art->graphic_table[1] = {1, 501, 0, 8, 1};   // frames 0 counts as 1
    art->graphic_table[2] = {2, -1, 4, 8, 0};    // no slp: no piece
    art->graphic_table[3] = {3, 503, 6, 1, 2};
    art->graphic_table[4] = {4, 504, 6, 0, 0};   // no angles: no piece
    auto media = std::make_shared<Core::Media::Lists>();
    media->deltas.assign(6, {});
    // Of the four deltas two survive: graphic 2 has no slp and 9 lies past the table's end.
    // Skipped deltas leave no gap, so the third one becomes pieces[1].
    media->deltas[3] = {{1, 5, -6, 0}, {2, 0, 0, 0}, {-1, 7, 8, 0}, {9, 0, 0, 0}};
    media->deltas[4] = {{2, 0, 0, 0}, {4, 0, 0, 0}};
    Core::Tables::Set set;
    set.art = art;
    set.media = media;

    ECS::Registry registry;
    registry.Ctx().Emplace<ECS::WorldData>(ECS::WorldData{ECS::Data::Make(set)});
    // Connected before the first ResolvePieces, so the component's creation is counted too.
    registry.OnUpdate<ECS::Components::SpritePieces>().Connect([](ECS::Registry&, Entity, void*) { ++g_updates; });
    registry.OnConstruct<ECS::Components::SpritePieces>().Connect([](ECS::Registry&, Entity, void*) { ++g_added; });
    registry.OnDestroy<ECS::Components::SpritePieces>().Connect([](ECS::Registry&, Entity, void*) { ++g_removed; });
    const Entity e = registry.Create();
    Anim::ResolvePieces(registry, e, 3);
    const ECS::Components::SpritePieces& pieces = registry.Get<ECS::Components::SpritePieces>(e);
    ASSERT_EQ(pieces.count, 2);
    EXPECT_EQ(pieces.pieces[0].art, 501);
    EXPECT_EQ(pieces.pieces[0].frames, 1);
    EXPECT_EQ(pieces.pieces[0].offsetX, 5);
    EXPECT_EQ(pieces.pieces[0].offsetY, -6);
    // Eight times the row's last number goes into the order: 1 + 8 = 9 here, and 3 + 16 = 19 for
    // the next piece.
    EXPECT_EQ(pieces.pieces[0].order, 1 + 8 * 1);
    EXPECT_EQ(pieces.pieces[1].art, 503);  // a negative delta graphic stands for the graphic itself
    EXPECT_EQ(pieces.pieces[1].order, 3 + 8 * 2);
    // Slots past count read as -1.
    EXPECT_EQ(pieces.pieces[2].art, -1);

    Anim::ResolvePieces(registry, e, 4);
    // Both deltas of graphic 4 are unusable, yet the component stays with a count of 0: it is
    // updated in place, not removed and added again. Only a graphic with no deltas at all takes it
    // away.
    EXPECT_EQ(registry.Get<ECS::Components::SpritePieces>(e).count, 0);
    EXPECT_EQ(g_added, 1);
    EXPECT_EQ(g_updates, 1);
    EXPECT_EQ(g_removed, 0);
    Anim::ResolvePieces(registry, e, 5);  // no deltas at all
    EXPECT_FALSE(registry.Has<ECS::Components::SpritePieces>(e));
    // Numbers below and far above the table must simply be turned down, without a lookup outside
    // it.
    Anim::ResolvePieces(registry, e, -1);
    Anim::ResolvePieces(registry, e, 1 << 30);
}

} // namespace
