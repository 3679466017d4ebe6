// The job-unit look-ups cache answers derived from the tables; a load of the tables must refresh them,
// also when the first question came before any table was there.
#include "../Tables.h"

#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/terrain/Animation.h"
#include "sim/units/Villagers.h"

#include <gtest/gtest.h>

using ECS::Villagers::VillagerJob;

namespace {

TEST(VillagerCache, AnswersFollowEachLoadOfTheTables) {
    // Tables without job units: a question now must not stay the answer for the rest of the process.
    SimTest::LoadNames(R"("1": {"name": "OTHER", "id": 1})");
    SimTest::LoadCards(R"("1": {"name": "other"})");
    EXPECT_EQ(ECS::Villagers::UnitId(VillagerJob::Lumberjack, false), -1);
    ECS::Registry r;
    const ECS::Entity e = r.Create();
    r.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{83});
    ECS::Components::Animation& a = r.Emplace<ECS::Components::Animation>(e);
    a.villagerJob = VillagerJob::Lumberjack;
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 83);  // no job unit: its own

    const uint64_t before = Core::Tables::Generation();
    SimTest::LoadNames(R"("123": {"name": "VMLUM", "id": 123}, "124": {"name": "VFLUM", "id": 124})");
    EXPECT_GT(Core::Tables::Generation(), before);
    EXPECT_EQ(ECS::Villagers::UnitId(VillagerJob::Lumberjack, false), 123);
    EXPECT_EQ(ECS::Villagers::UnitId(VillagerJob::Lumberjack, true), 124);
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 83);  // the job unit has no card yet
    SimTest::LoadCards(R"("123": {"name": "lumberjack"})");
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 123);

    // Reloaded without the job units: the answers go back.
    SimTest::LoadNames(R"("1": {"name": "OTHER", "id": 1})");
    EXPECT_EQ(ECS::Villagers::UnitId(VillagerJob::Lumberjack, false), -1);
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 83);
}

} // namespace
