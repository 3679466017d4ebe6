#include "tests/sim/MatchWorld.h"

#include "sim/Timeline.h"
#include "sim/sight/Vision.h"
#include "sim/units/Units.h"

#include <gtest/gtest.h>

using namespace ECS;
using namespace MatchWorld;
using Core::Fixed32;

namespace {

class ScoreTest : public testing::Test {
protected:
    void SetUp() override { LoadTables(); }
};

const Score::Record& RecordOf(World& w, uint8_t p) { return *Score::Of(w.r, p); }

TEST_F(ScoreTest, FieldsOfAScriptedGameState) {
    World w(SetupOf(2));
    for (int k = 0; k < 3; ++k) ASSERT_NE(Units::Spawn(w.r, kVillager, 1, {Fixed32::FromInt(5 + k), Fixed32::FromInt(5)}), kNull);
    Score::BuildingFinished(w.r, 1, kTownCentre);
    Score::Start(w.r);
    Score::Update(w.r);
    // Start: the tenth of each stockpile (200, 200, 200, 100) and the fifth of 3 x 50 + 375.
    const Score::Record& start = RecordOf(w, 1);
    EXPECT_EQ(start.military, 0);
    EXPECT_EQ(start.technology, 0);
    EXPECT_EQ(start.society, 0);
    EXPECT_EQ(start.economy, 20 + 20 + 20 + 10 + 105);
    EXPECT_EQ(start.total, start.economy);
    EXPECT_EQ(start.largestCivilians, 3);
    EXPECT_EQ(start.survived, 1);
    EXPECT_EQ(start.ageTimes[0], -1);

    // Every statistic slot distinct, read back through its own field.
    const std::pair<int, int32_t Score::Record::*> copies[] = {
        {20, &Score::Record::unitsKilled}, {154, &Score::Record::unitsLost}, {43, &Score::Record::buildingsRazed},
        {155, &Score::Record::buildingsLost}, {41, &Score::Record::conversions}, {101, &Score::Record::tradeIncome},
        {53, &Score::Record::tributeTally}, {171, &Score::Record::tributeReceived}, {21, &Score::Record::technologies},
        {174, &Score::Record::wonders}, {173, &Score::Record::castles}, {7, &Score::Record::relics},
        {100, &Score::Record::relicGold}, {22, &Score::Record::explored}};
    int32_t v = 11;
    for (const auto& [slot, field] : copies) w.SetSlot(2, slot, v++);
    for (int k = 0; k < 4; ++k) w.SetSlot(2, 166 + k, 90 + k);
    w.SetSlot(2, 0, 9);      // a stockpile of 9 adds nothing
    w.SetSlot(2, 1, 10);     // 10 adds 1
    w.SetSlot(2, 2, -40);    // negative: 0
    w.SetSlot(2, 3, 0);
    w.SetSlot(2, 170, 57);   // military 11
    w.SetSlot(2, 99, 50);    // research 10
    w.SetSlot(2, 184, 650);  // society 130
    w.SetSlot(2, 175, 18 + 20);  // tribute sent 20 beyond the 18 received: + 2
    Score::Update(w.r);
    const Score::Record& r = RecordOf(w, 2);
    v = 11;
    for (const auto& [slot, field] : copies) EXPECT_EQ(r.*field, v++) << "slot " << slot;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(r.gathered[k], 90 + k);
    EXPECT_EQ(r.military, 11);
    EXPECT_EQ(r.economy, 1 + 2);
    EXPECT_EQ(r.technology, 10 + 10 * 24);  // explored percentage 24 from the table above
    EXPECT_EQ(r.society, 130);
    EXPECT_EQ(r.total, 11 + 3 + 250 + 130);
    w.SetSlot(2, 175, 18 + 9);  // 9 beyond: nothing
    Score::Update(w.r);
    EXPECT_EQ(RecordOf(w, 2).economy, 1);
}

TEST_F(ScoreTest, ValueTalliesComeAndGo) {
    World w(SetupOf(1));
    const auto owned = [&] { return w.Slot(1, 98).Whole(); };
    const Entity house = w.Building(1, kHouse, false);
    EXPECT_EQ(owned(), 0);  // a foundation is worth nothing
    Score::Removed(w.r, house);
    EXPECT_EQ(owned(), 0);
    w.r.Get<Components::Building>(house).complete = 1;
    Score::BuildingFinished(w.r, 1, kHouse);
    EXPECT_EQ(owned(), 25);
    EXPECT_EQ(w.Slot(1, 165).Whole(), 25);
    Score::BuildingFinished(w.r, 1, kSpire);  // stacked: nothing booked
    EXPECT_EQ(owned(), 25);
    Score::Removed(w.r, house);
    EXPECT_EQ(owned(), 0);
    EXPECT_EQ(w.Slot(1, 165).Whole(), 0);

    Score::Start(w.r);
    const Entity castle = w.Building(1, kCastle);
    Score::BuildingFinished(w.r, 1, kCastle);
    EXPECT_EQ(w.Slot(1, 173).Whole(), 1);
    EXPECT_EQ(w.Slot(1, 184).Whole(), 650);
    EXPECT_EQ(owned(), 0);
    Score::Removed(w.r, castle);  // 650 off slot 98 stops at 0; society stays
    EXPECT_EQ(owned(), 0);
    Score::Update(w.r);
    EXPECT_EQ(RecordOf(w, 1).society, 130);
    const auto& events = Timeline::Read(w.r)->records[1].events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Timeline::Kind::CastleFinished);
    EXPECT_EQ(events[0].value, 1);

    Score::UnitCreated(w.r, 1, kMilitia);
    EXPECT_EQ(w.Slot(1, 164).Whole(), 80);  // food 60 and gold 20; population room is not paid
    Score::UnitCreated(w.r, 1, kHouse);     // a building type: nothing
    Score::UnitCreated(w.r, 5, kMilitia);   // no such player
    EXPECT_EQ(w.Slot(1, 164).Whole(), 80);
    EXPECT_EQ(Score::Value(w.r, 1, 9999), 0);
}

TEST_F(ScoreTest, PopulationHighsSurvivalAndTeamAverage) {
    World w(SetupOf(3));
    std::vector<Entity> army;
    for (int k = 0; k < 5; ++k) army.push_back(w.Unit(1, kMilitia));
    w.Unit(1, kSheep);  // neither civilian nor soldier
    Score::Update(w.r);
    EXPECT_EQ(RecordOf(w, 1).largestArmy, 5);
    for (Entity e : army) w.r.Destroy(e);
    Score::Update(w.r);
    EXPECT_EQ(w.Slot(1, 40).Whole(), 0);
    EXPECT_EQ(RecordOf(w, 1).largestArmy, 5);

    ECS::Victory::Resign(w.r, w.grid, 2);
    Score::Update(w.r);
    EXPECT_EQ(RecordOf(w, 2).survived, 0);
    EXPECT_EQ(RecordOf(w, 1).survived, 1);

    w.Ally(1, 3, true);
    w.SetSlot(1, 0, 1000);   // total 100 + 20 + 20 + 10
    w.SetSlot(3, 0, 2010);
    Score::Update(w.r);
    const int32_t t1 = RecordOf(w, 1).total, t3 = RecordOf(w, 3).total;
    EXPECT_EQ(t3 - t1, 101);
    EXPECT_EQ(Score::TeamAverage(w.r, 1), (t1 + t3) / 2);
    w.Diplomacy().alliedVictory[1] = 0;
    EXPECT_EQ(Score::TeamAverage(w.r, 1), t1);
    EXPECT_EQ(Score::TeamAverage(w.r, 7), 0);
    EXPECT_EQ(Score::Of(w.r, 9), nullptr);
}

// Each player's own rules decide who counts as a civilian or a soldier, however their units stand mixed
// in the storages: one unit id may be a soldier for one player, a civilian for a second and neither
// for a third.
TEST_F(ScoreTest, PopulationCountsEachPlayersOwnClassesOfMixedUnits) {
    World w(SetupOf(3));
    ECS::Players::Table& table = *w.r.Ctx().Find<ECS::Players::Table>();
    table.players[2].units.Edit(static_cast<size_t>(kMilitia)).unit_class = 4;   // a civilian class
    table.players[3].units.Edit(static_cast<size_t>(kMilitia)).unit_class = 11;  // neither
    table.players[3].units.Edit(static_cast<size_t>(kVillager)).unit_class = 6;  // a soldier class
    struct Expected { int64_t civilians, soldiers; };
    const Expected expected[4] = {{}, {3, 4}, {7, 0}, {0, 3}};
    // Interleaved: every unit differs in player or id from the one made before it.
    for (int k = 0; k < 4; ++k)
        for (uint8_t p = 1; p <= 3; ++p) {
            w.Unit(p, kMilitia);
            if (k < 3) w.Unit(p, kVillager);
        }
    Score::Update(w.r);
    for (uint8_t p = 1; p <= 3; ++p) {
        EXPECT_EQ(w.Slot(p, Score::Slots::kCivilians).Whole(), expected[p].civilians) << "player " << int(p);
        EXPECT_EQ(w.Slot(p, Score::Slots::kSoldiers).Whole(), expected[p].soldiers) << "player " << int(p);
    }
}

TEST_F(ScoreTest, ExploredShareOnceASecond) {
    struct Case { Core::Reveal reveal; int tilesExplored; int64_t whole; int64_t raw; };
    const Case cases[] = {
        {Core::Reveal::Normal, 4800, 33, (static_cast<int64_t>(480000) << 32) / 14400},
        {Core::Reveal::Normal, 0, 0, 0},
        {Core::Reveal::Explored, 0, 100, int64_t{100} << 32},
    };
    for (const Case& c : cases) {
        World w(SetupOf(1));
        Vision::Setup(w.r, 120, 120, c.reveal);
        Vision::Map* map = Vision::MapOf(w.r);
        for (int t = 0; t < c.tilesExplored; ++t) map->explored[t] |= 1u << 1;
        map->exploredEverywhere |= 1u << 1;  // does not count
        for (int n = 0; n < 62; ++n) {
            Score::Advance(w.r, 16);
            Score::Update(w.r);
        }
        EXPECT_EQ(w.Slot(1, 22).raw, 0);  // not before the first second
        Score::Advance(w.r, 16);
        Score::Update(w.r);
        EXPECT_EQ(w.Slot(1, 22).Whole(), c.whole);
        EXPECT_EQ(w.Slot(1, 22).raw, c.raw);
        EXPECT_EQ(RecordOf(w, 1).technology, 10 * c.whole);
    }
}

} // namespace
