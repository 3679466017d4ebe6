// A saved game goes on as the game that never stopped: the same digest, tick and entity pool at once,
// the same digest at every one of the next 1000 steps, the same identifiers for entities made later,
// and the same bytes when saved again.
#include "tests/save/Games.h"

#include "ai/brain/Brain.h"
#include "save/Images.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Cheats.h"
#include "sim/Events.h"
#include "sim/world/WorldTypes.h"

#include <gtest/gtest.h>

namespace {

using save_test::Blank;
using save_test::Saved;
using save_test::Step;

constexpr int kLater = 1000;

// The sizes are asserted first because std::equal takes only the start of b's pool and would read
// past its end if b were shorter. A failed ASSERT leaves just this helper, so the caller goes on
// unless it checks for the failure itself.
void ExpectSamePool(const ECS::Registry& a, const ECS::Registry& b) {
    ASSERT_EQ(a.EntityCount(), b.EntityCount());
    ASSERT_EQ(a.Pool().size(), b.Pool().size());
    EXPECT_TRUE(std::equal(a.Pool().begin(), a.Pool().end(), b.Pool().begin()));
}

// Saves `game`, restores it into a blank world and steps both on; answers the restored world.
std::unique_ptr<ECS::Simulation> GoOnTogether(ECS::Simulation& game, bool scenario, bool script) {
    // The save is taken before either world moves on, so the checks up to the loop compare both
    // worlds at the very tick of the save.
    const std::vector<uint8_t> bytes = Saved(game);
    auto restored = Blank(scenario);
    std::string why;
    // The function returns a value, and gtest's ASSERT macros need a void function. So a failed
    // read is recorded here and the code goes on.
    EXPECT_TRUE(Save::Read(*restored, bytes, &why)) << why;
    EXPECT_EQ(restored->tick, game.tick);
    EXPECT_EQ(restored->starts, game.starts);
    EXPECT_EQ(ECS::Digest::Of(restored->registry), ECS::Digest::Of(game.registry));
    ExpectSamePool(restored->registry, game.registry);
    // Comparing inside EXPECT_TRUE keeps a mismatch to one short message; EXPECT_EQ would print
    // both byte vectors.
    EXPECT_TRUE(Saved(*restored) == bytes) << "saving the restored world gives other bytes";

    // Both worlds take the same step with the same script flag, so any difference must come from
    // the restore. The loop ends early once the test holds a fatal failure, for example from
    // ExpectSamePool above.
    for (int i = 0; i < kLater && !testing::Test::HasFatalFailure(); ++i) {
        Step(game, script);
        Step(*restored, script);
        const uint64_t want = ECS::Digest::Of(game.registry), got = ECS::Digest::Of(restored->registry);
        // The first difference ends the loop. Every later step would most likely differ too, and
        // the tick where the games part is the useful one.
        if (want != got) {
            ADD_FAILURE() << "the restored game parts at tick " << game.tick;
            break;
        }
    }
    // The pools are compared before the Create calls below, which change them. Those calls add two
    // entities to each world, so both worlds leave this function altered, but in the same way.
    ExpectSamePool(restored->registry, game.registry);
    EXPECT_EQ(restored->registry.Create(), game.registry.Create());
    EXPECT_EQ(restored->registry.Create(), game.registry.Create());
    return restored;
}

TEST(SavedGame, ComputerPlayersGameGoesOnAsIfItNeverStopped) {
    auto game = save_test::Started(save_test::Computers());
    for (int i = 0; i < 600; ++i) Step(*game);
    const AI::Brains* brains = game->registry.Ctx().Find<AI::Brains>();
    ASSERT_TRUE(brains);
    // Two brains must exist before the save; if both lists were empty, the comparison after the
    // restore would hold and prove nothing.
    ASSERT_EQ(brains->brains.size(), 2u);
    auto restored = GoOnTogether(*game, false, true);
    const AI::Brains* after = restored->registry.Ctx().Find<AI::Brains>();
    ASSERT_TRUE(after);
    // The game's brains are looked up again here, since both worlds have taken up to 1000 steps
    // since the first lookup. This compares the computer players' state directly, beside the
    // digest of the registry.
    EXPECT_TRUE(after->brains == game->registry.Ctx().Find<AI::Brains>()->brains) << "the computer players parted";
    EXPECT_EQ(after->clock, game->registry.Ctx().Find<AI::Brains>()->clock);
}

TEST(SavedGame, ScenarioGameKeepsItsTriggersAndGoesOn) {
    auto game = save_test::Started(save_test::TrialsSetup(), true);
    for (int i = 0; i < 400; ++i) Step(*game, false);
    const ECS::Triggers::State* state = ECS::Triggers::Read(game->registry);
    // Without trigger state in the running game, the comparison below would have nothing to
    // compare.
    ASSERT_TRUE(state);
    auto restored = GoOnTogether(*game, true, false);
    const ECS::Triggers::State* a = ECS::Triggers::Read(game->registry);
    const ECS::Triggers::State* b = ECS::Triggers::Read(restored->registry);
    ASSERT_TRUE(a && b);
    // The loop indexes both lists by a's length, so equal sizes are a precondition and not just
    // another check.
    ASSERT_EQ(a->status.size(), b->status.size());
    for (size_t i = 0; i < a->status.size(); ++i) {
        EXPECT_EQ(a->status[i].fired, b->status[i].fired) << "trigger " << i;
        EXPECT_EQ(a->status[i].timer_ms, b->status[i].timer_ms) << "trigger " << i;
    }
    EXPECT_EQ(a->ticks, b->ticks);
    EXPECT_TRUE(restored->registry.Ctx().Find<Scenario::File>()) << "the scenario is carried over";
}

// Every saved component type: a store that did not write its type would come back empty.
template <class... T>
void ExpectEveryStore(const ECS::Registry& a, const ECS::Registry& b, ECS::WorldTypes::List<T...>) {
    // The lambda runs once for each type of the list. A failed ASSERT returns from that one call
    // only, so the remaining types are still checked and each failure names its own type.
    const auto one = [&]<class C>() {
        const ECS::Storage<C>* sa = a.FindStorage<C>();
        const ECS::Storage<C>* sb = b.FindStorage<C>();
        ASSERT_TRUE(sa && sb) << ECS::TypeNameOf<C>();
        // A store that is empty in both worlds would pass the checks below without showing that
        // its type is saved, so the fixture must hold at least one of each.
        EXPECT_GT(sa->Size(), 0u) << ECS::TypeNameOf<C>() << " is not in the fixture";
        ASSERT_EQ(sa->Size(), sb->Size()) << ECS::TypeNameOf<C>();
        // Entities are compared position by position: the same set in another order fails.
        EXPECT_TRUE(std::equal(sa->Entities().begin(), sa->Entities().end(), sb->Entities().begin()))
            << ECS::TypeNameOf<C>() << " keeps another order";
    };
    (one.template operator()<T>(), ...);
}

// Gives a new entity with a default component to each listed type that has none yet, which is what
// ExpectEveryStore needs to find every store filled. Types the game already uses are left as they
// are.
template <class... T>
void GiveMissing(ECS::Registry& r, ECS::WorldTypes::List<T...>) {
    const auto one = [&]<class C>() {
        if (r.Storage<C>().Size() > 0) return;
        r.Emplace<C>(r.Create());
    };
    (one.template operator()<T>(), ...);
}

TEST(SavedGame, EveryStoreOfTheListComesBackInItsOrder) {
    auto game = save_test::Started(save_test::Computers(60));
    for (int i = 0; i < 50; ++i) Step(*game);
    ECS::Registry& r = game->registry;
    GiveMissing(r, ECS::WorldTypes::SavedComponents{});
    // Lists inside records, and an entity released between live ones.
    const ECS::Entity holder = r.Create(), gone = r.Create(), walker = r.Create();
    // The list names another entity and the holder itself, so identifiers inside a record must
    // come back unchanged, as must their order.
    r.Emplace<ECS::Components::Garrison>(holder).inside = {walker, holder};
    // The released entity lies between two live ones, so the pool has a gap that the restored
    // world must reproduce to hand out the same identifiers later.
    r.Destroy(gone);
    ECS::Components::Path& path = r.Emplace<ECS::Components::Path>(walker);
    path.waypoints = {{Core::Fixed32::FromInt(3), Core::Fixed32::FromInt(4)}, {Core::Fixed32::FromInt(5), Core::Fixed32::FromInt(6)}};
    path.detours = 3;
    path.sent = 1;

    const std::vector<uint8_t> bytes = Saved(*game);
    auto restored = Blank();
    std::string why;
    ASSERT_TRUE(Save::Read(*restored, bytes, &why)) << why;
    ExpectEveryStore(r, restored->registry, ECS::WorldTypes::SavedComponents{});
    ExpectSamePool(r, restored->registry);
    // The path is compared before either world steps, because `path` refers to the live component
    // of the running game and a step may change it.
    const ECS::Components::Path* back = restored->registry.TryGet<ECS::Components::Path>(walker);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->waypoints, path.waypoints);
    EXPECT_EQ(back->detours, 3);
    EXPECT_EQ(restored->registry.Get<ECS::Components::Garrison>(holder).inside, (std::vector<ECS::Entity>{walker, holder}));
    EXPECT_TRUE(Saved(*restored) == bytes) << "saving the restored world gives other bytes";
    // Both go on alike with every store filled, and hand out the same identifiers.
    for (int i = 0; i < kLater; ++i) {
        Step(*game);
        Step(*restored);
        if (ECS::Digest::Of(r) != ECS::Digest::Of(restored->registry)) {
            ADD_FAILURE() << "the restored game parts at tick " << game->tick;
            break;
        }
    }
    EXPECT_EQ(restored->registry.Create(), r.Create());
}

TEST(SavedGame, SavedContextOfTheListIsInTheRestoredWorld) {
    auto game = save_test::Started(save_test::Computers(60));
    for (int i = 0; i < 20; ++i) Step(*game);
    auto restored = Blank();
    std::string why;
    ASSERT_TRUE(Save::Read(*restored, Saved(*game), &why)) << why;
    for (const ECS::WorldTypes::ContextEntry& entry : ECS::WorldTypes::ContextEntries()) {
        // Only the entries marked AtStart must be present in every started world; the others are
        // passed over.
        if (entry.made != ECS::WorldTypes::Made::AtStart) continue;
        const auto& types = restored->registry.Ctx().Types();
        EXPECT_NE(std::find(types.begin(), types.end(), entry.type), types.end()) << entry.name;
    }
}

} // namespace

namespace {

// Two worlds started and played alike, one after the other, give one file: no byte of it is left to
// what the memory held before (the padding of a record is a field of its own, save/Images.h).
TEST(SavedGame, TwoWorldsPlayedAlikeGiveTheSameBytes) {
    const auto played = [] {
        auto game = save_test::Started(save_test::Computers(60));
        for (int i = 0; i < 1200; ++i) Step(*game);
        return game;
    };
    auto first = played();
    // The bytes are copied out before the first world is freed, so they outlive it for the
    // comparison at the end.
    const std::vector<uint8_t> bytes = Saved(*first);
    first.reset();  // the second world's records are made in what the first one left
    auto second = played();
    const ECS::Storage<ECS::Components::ProductionQueue>* queues = second->registry.FindStorage<ECS::Components::ProductionQueue>();
    // A world without production queues would leave those records out of the comparison, so at
    // least one must exist.
    ASSERT_TRUE(queues && queues->Size() > 0) << "the fixture trains nothing";
    EXPECT_TRUE(Saved(*second) == bytes) << "two worlds played alike give other files";
}

} // namespace

namespace {

TEST(SavedGame, ObjectsAWorldMayLackComeBackAsTheirDefaults) {
    auto game = save_test::Started(save_test::Computers(60));
    for (int i = 0; i < 10; ++i) Step(*game);
    ECS::Context& ctx = game->registry.Ctx();
    // The objects are erased after the last step and saved with no step between, so nothing can
    // make them again before the save.
    ctx.Erase<ECS::Formations::Groups>();
    ctx.Erase<ECS::Cheats::Toggles>();
    ctx.Erase<ECS::Events::Log>();
    ctx.Erase<ECS::Triggers::State>();
    ctx.Erase<ECS::Combat::Warnings>();
    auto restored = Blank();
    std::string why;
    ASSERT_TRUE(Save::Read(*restored, Saved(*game), &why)) << why;
    const ECS::Context& back = restored->registry.Ctx();
    ASSERT_TRUE(back.Find<ECS::Formations::Groups>() && back.Find<ECS::Cheats::Toggles>() && back.Find<ECS::Events::Log>());
    // The default here is 1, not 0, so a restore that merely filled the missing object with zeros
    // would fail.
    EXPECT_EQ(back.Find<ECS::Formations::Groups>()->next, 1);
    EXPECT_EQ(back.Find<ECS::Cheats::Toggles>()->instantBuild, 0);
    EXPECT_EQ(back.Find<ECS::Events::Log>()->tick, 0u);
    EXPECT_TRUE(back.Find<ECS::Events::Log>()->events.empty());
    EXPECT_FALSE(back.Find<ECS::Triggers::State>()) << "a game without triggers has none after a load";
}

} // namespace
