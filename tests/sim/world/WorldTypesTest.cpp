// A world's storages are those of its type list, made in the list's order when the world is made,
// whatever runs in it afterwards.
#include "tests/sim/MatchWorld.h"

#include "core/CommandQueue.h"
#include "core/Commands.h"
#include "core/Tables.h"
#include "sim/Events.h"
#include "sim/match/Standing.h"
#include "sim/Registry.h"
#include "sim/world/WorldTypes.h"
#include "sim/art/Animation.h"
#include "sim/sight/Fog.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"
#include "sim/units/Sight.h"
#include "sim/units/Units.h"
#include "sim/units/Workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace ECS;
using namespace MatchWorld;
using Core::Fixed32;

namespace {

// The types come out in the order EachStorage visits them and are left unsorted, because the tests
// compare that order as well as the contents. A storage without entities must be visited too: a
// fresh world is expected to give the whole list.
std::vector<uint32_t> StorageTypes(const Registry& r) {
    std::vector<uint32_t> out;
    r.EachStorage([&](uint32_t type, std::string_view, std::span<const Entity>) { out.push_back(type); });
    return out;
}

// Makes the same walk as StorageTypes, so the names line up with its types. Each view is copied
// into a string of its own; the result serves only the failure message below.
std::vector<std::string> StorageNames(const Registry& r) {
    std::vector<std::string> out;
    r.EachStorage([&](uint32_t, std::string_view name, std::span<const Entity>) { out.emplace_back(name); });
    return out;
}

TEST(WorldTypes, AWorldIsMadeWithEveryListedStorageInListOrder) {
    const std::vector<uint32_t>& listed = WorldTypes::ComponentTypes();
    ASSERT_EQ(listed.size(), WorldTypes::Size<WorldTypes::SavedComponents>::kValue +
                                 WorldTypes::Size<WorldTypes::DerivedComponents>::kValue);
    // adjacent_find sees only neighbours, so equal types must be brought together first. A copy is
    // sorted because the listed order itself is compared below.
    std::vector<uint32_t> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a type listed twice";

    Simulation a;
    EXPECT_EQ(StorageTypes(a.registry), listed);
    // Pins the head of the list to a named type; the comparison above would still hold if the list
    // and the storages were reordered together.
    EXPECT_EQ(StorageTypes(a.registry).front(), TypeIndexOf<Components::Animation>());
    // A world that code touches in another order before stepping keeps the list's order.
    Simulation b;
    // Worker is touched first here, so storages made on first use would put it at the front
    // instead of Animation.
    b.registry.Emplace<Components::Worker>(b.registry.Create());
    b.registry.View<Components::Sight, Components::Owner>();
    EXPECT_EQ(StorageTypes(b.registry), listed);
}

// A refused start names what it lacks, and a saved game finds each context type's block, by these names.
TEST(WorldTypes, EveryContextTypeIsListedOnceByANameOfItsOwn) {
    const std::vector<WorldTypes::ContextEntry>& entries = WorldTypes::ContextEntries();
    ASSERT_EQ(entries.size(), WorldTypes::Size<WorldTypes::SavedContext>::kValue +
                                  WorldTypes::Size<WorldTypes::DerivedContext>::kValue);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_GT(std::string_view(entries[i].name).size(), 0u) << "entry " << i;
        // Starting at i + 1 compares each pair once and never an entry with itself. EXPECT_STRNE
        // compares the characters, so equal names at different addresses also fail.
        for (size_t j = i + 1; j < entries.size(); ++j) {
            EXPECT_NE(entries[i].type, entries[j].type) << entries[i].name << " and " << entries[j].name;
            EXPECT_STRNE(entries[i].name, entries[j].name);
        }
    }
}

// The command queue is process-wide, so whatever an earlier test left in it is dropped before each
// test here.
class BusyWorld : public testing::Test {
protected:
    void SetUp() override {
        LoadTables();
        Core::CommandQueue::Get().PopAllCommands();
    }
};

TEST_F(BusyWorld, NoStorageOrContextOffTheListAppears) {
    Core::GameSetup setup = SetupOf(2);
    setup.cheats = 1;
    World w(setup);
    Vision::Setup(w.r, w.grid.width, w.grid.height, Core::Reveal::Normal);
    Fog::Setup(w.r);
    // Owners alternate, player 1 for even k and 2 for odd, and each spot gets four units: k = 3
    // puts them at (19, 15) for player 2.
    for (int k = 0; k < 6; ++k) {
        const Components::Vector2D at{Fixed32::FromInt(10 + 3 * k), Fixed32::FromInt(12 + k)};
        for (int32_t unit : {kVillager, kMilitia, kMonk, kSheep}) Units::Spawn(w.r, unit, static_cast<uint8_t>(1 + k % 2), at);
    }
    w.Building(1, kTownCentre);
    w.Building(2, kHouse, false);
    w.Building(2, kFarm, false);
    for (int k = 0; k < 5; ++k) {
        const Entity dying = w.Unit(1, kMilitia, 30 + k, 30);
        w.r.Emplace<Components::Dying>(dying, 16 * k + 5);
        const Entity remains = w.Unit(0, kSheep, 40 + k, 30);
        Components::Corpse c;
        // Lifetimes are staggered from 80 to 400 ms, so the corpses don't all start with the same
        // time left. Only k = 1 and 3 also carry a resource, which covers remains with and without
        // one.
        c.msLeft = c.msTotal = 80 * (k + 1);
        w.r.Emplace<Components::Corpse>(remains, c);
        if (k % 2) w.r.Emplace<Components::Resource>(remains, Components::Resource{.kind = 0, .amount = 50});
    }
    for (int step = 0; step < 120; ++step) {
        if (step % 10 == 0) {
            // Division comes before the remainder, so the code cycles through 1 to 4: step 50
            // gives 1 + 5 % 4 = 2. These commands are pushed before Update and rely on
            // setup.cheats being set.
            w.sim->inbox.PushCommand(Core::CheatCommand{.code = 1 + step / 10 % 4, .player = 1});
            w.sim->inbox.PushCommand(Core::CheatCommand{.code = 12, .player = 2});  // a unit at its town centre
            w.sim->inbox.PushCommand(Core::ChatCommand{.audience = 0, .recipient = 0, .text = "hello", .player = 1});
        }
        w.sim->Update(kStepMs);
    }
    // Guards against a hollow pass: 37 entities are placed above, and the world must still be well
    // filled after the run.
    ASSERT_GT(w.r.EntityCount(), 30u);

    // Equality is exact, so a storage added during the run fails as surely as a missing or moved
    // one. The lambda runs only on failure.
    EXPECT_EQ(StorageTypes(w.r), WorldTypes::ComponentTypes()) << [&] {
        std::string names;
        for (const std::string& n : StorageNames(w.r)) names += n + " ";
        return names;
    }();
    const std::vector<uint32_t>& context = WorldTypes::ContextTypes();
    // The check below goes one way: a held type must be listed, but a listed type may be absent.
    // An empty context would pass it, hence this minimum.
    ASSERT_GT(w.r.Ctx().Size(), 8u);
    for (uint32_t type : w.r.Ctx().Types())
        EXPECT_NE(std::find(context.begin(), context.end(), type), context.end()) << "context type " << type;
}

TEST_F(BusyWorld, AStartedWorldKeepsOneSetupAndOneClock) {
    Core::GameSetup setup = SetupOf(2);
    setup.regicide = 1;
    World w(setup);
    EXPECT_EQ(w.sim->TablesHash(), Tables()->hash) << "the hash of the tables it was started on";
    EXPECT_NE(w.sim->TablesHash(), 0u);
    // The stages read the world's own copy, not one of their own.
    ASSERT_EQ(Standing::SetupOf(w.r), &w.sim->setup);
    // Writing through the simulation and reading back through the registry shows that both reach
    // the same object; a copy would still say 1.
    w.sim->setup.regicide = 0;
    EXPECT_EQ(Standing::SetupOf(w.r)->regicide, 0);

    // The notice log counts the world's steps, also when it was made after the world had run.
    Simulation late;
    // Five steps pass before the log exists and one after, so a log counting from its own setup
    // would lag behind late.tick.
    for (int i = 0; i < 5; ++i) late.Update(kStepMs);
    Events::Setup(late.registry);
    late.Update(kStepMs);
    EXPECT_EQ(Events::TickOf(late.registry), late.tick);
    for (int i = 0; i < 3; ++i) w.sim->Update(kStepMs);
    EXPECT_EQ(Events::TickOf(w.r), w.sim->tick);
}

} // namespace
