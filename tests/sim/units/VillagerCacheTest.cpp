// The job-unit look-ups are derived from the tables when a world's data is made: a change of the tables
// afterwards changes no data made before it, and data made after it answers for the new tables, also
// when the first data came before any job unit was there.
#include "../Tables.h"

#include "sim/Components.h"
#include "sim/Registry.h"
#include "sim/art/Animation.h"
#include "sim/Villagers.h"

#include <gtest/gtest.h>

using ECS::Components::VillagerJob;

namespace {

TEST(VillagerCache, AnswersAreThoseOfTheTablesTheDataWasMadeOn) {
    SimTest::Built tables;
    tables.Names(R"("1": {"name": "OTHER", "id": 1})");
    tables.Cards(R"("1": {"name": "other"})");
    const std::shared_ptr<const ECS::Data> without = tables.Data();
    EXPECT_EQ(ECS::Villagers::UnitId(*without, VillagerJob::Lumberjack, false), -1);
    ECS::Registry r;
    SimTest::Attach(r, nullptr, without);
    const ECS::Entity e = r.Create();
    r.Emplace<ECS::Components::Identity>(e, ECS::Components::Identity{83});
    ECS::Components::Animation& a = r.Emplace<ECS::Components::Animation>(e);
    a.villagerJob = VillagerJob::Lumberjack;
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 83);  // no job unit: its own

    tables.Names(R"("123": {"name": "VMLUM", "id": 123}, "124": {"name": "VFLUM", "id": 124})");
    const std::shared_ptr<const ECS::Data> named = tables.Data();
    EXPECT_EQ(ECS::Villagers::UnitId(*named, VillagerJob::Lumberjack, false), 123);
    EXPECT_EQ(ECS::Villagers::UnitId(*named, VillagerJob::Lumberjack, true), 124);
    EXPECT_EQ(ECS::Villagers::UnitId(*without, VillagerJob::Lumberjack, false), -1) << "made before the load";
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 83) << "the world keeps its data";
    SimTest::Attach(r, nullptr, named);
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 83);  // the job unit has no card yet
    tables.Cards(R"("123": {"name": "lumberjack"})");
    SimTest::Attach(r, nullptr, tables.Data());
    EXPECT_EQ(ECS::Villagers::DisplayUnit(r, e), 123);

    // Without the job units again: data made now answers as before them.
    tables.Names(R"("1": {"name": "OTHER", "id": 1})");
    EXPECT_EQ(ECS::Villagers::UnitId(*tables.Data(), VillagerJob::Lumberjack, false), -1);
    EXPECT_EQ(ECS::Villagers::UnitId(*named, VillagerJob::Lumberjack, false), 123);
}

} // namespace
