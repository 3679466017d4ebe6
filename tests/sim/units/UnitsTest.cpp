/*
 * Checks how units come into being, how they change kind, and which entity the selection answers
 * for. The spawn cases edit a player's rule rows, make units from them and read back the parts and
 * values those rows led to. The change-of-kind cases damage a unit, turn it into another and
 * compare what was rescaled with what had to stay. The selection cases build small crowds whose
 * order of creation matters, because the walk meets the last made entity first, and then compare
 * the real look-up with a plain walk over random crowds.
 */
#include "UnitsWorld.h"

#include "sim/EntityFacts.h"
#include "sim/combat/Monks.h"
#include "sim/art/Animation.h"
#include "sim/units/Selection.h"
#include "sim/units/Sight.h"

namespace {

using namespace UnitsTest;
using namespace ECS::Components;

// Which behaviour parts a new unit carries follows from its rules alone.
TEST(Spawn, GivesTheWorkerFighterAndMonkPartsTheRulesCallFor) {
    LoadSampleTables();
    // The own unit and capacity are compared only in rows with worker set, so the zeros in the
    // soldier, monk and animal rows are not expectations.
    struct Case { const char* what; int32_t unit; bool worker; int32_t ownUnit; int32_t capacity; bool combat; bool monk; };
    const Case cases[] = {
        {"villager", kVillager, true, -1, 10, true, false},
        {"fishing ship: gathers with its own unit and its carry", kFishingShip, true, kFishingShip, 15, false, false},
        {"spearman", kSpearman, false, 0, 0, true, false},
        {"monk", kMonk, false, 0, 0, false, true},
        {"wolf", kWolf, false, 0, 0, true, false},
        {"deer", kDeer, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        World w;
        const Entity e = w.Spawn(c.unit, 1);
        ASSERT_TRUE(w.r.Valid(e)) << c.what;
        // An assertion that ends the test is needed here, since the lines below fetch the Worker
        // part and must not run for a unit that lacks it.
        ASSERT_EQ(w.r.Has<Worker>(e), c.worker) << c.what;
        if (c.worker) {
            EXPECT_EQ(w.r.Get<Worker>(e).own_unit, c.ownUnit) << c.what;
            EXPECT_EQ(w.r.Get<Worker>(e).capacity, c.capacity) << c.what;
            EXPECT_EQ(w.r.Get<Worker>(e).state, 0) << c.what;
        }
        EXPECT_EQ(w.r.Has<Combat>(e), c.combat) << c.what;
        if (c.combat) {
            EXPECT_EQ(w.r.Get<Combat>(e).state, 0) << c.what;
        }
        ASSERT_EQ(w.r.Has<Monk>(e), c.monk) << c.what;
        if (c.monk) {
            EXPECT_EQ(w.r.Get<Monk>(e).faith, Fixed32::FromInt(100));
            EXPECT_EQ(w.r.Get<Monk>(e).target, ECS::kNull);
        }
        EXPECT_FALSE(w.r.Has<Path>(e)) << c.what;
        EXPECT_EQ(w.r.Get<Selectable>(e).selected, 0);
        EXPECT_EQ(w.r.Get<Selectable>(e).priority, 1);
        EXPECT_EQ(w.r.Get<Selectable>(e).holdsGround, 1);
        EXPECT_EQ(w.r.Get<Selectable>(e).group, 0);
    }
}

TEST(Spawn, FallsBackOnPlainValuesAndReadsOnlyTheListedTasks) {
    LoadSampleTables();
    World w;
    // The reference leads to player 1's own row in this world, so edits made before a spawn shape
    // that unit and leave the shared sample rules as they were.
    Core::Rules::UnitRules& spear = w.RulesCopy(kSpearman);
    spear.hp = 0;
    // Half a tile of sight has a whole part of 0, yet the unit ends with a range of 5, just as 0
    // hit points end as 25.
    spear.los = Core::FromDecimal(0.5);
    spear.reload = Fixed32{};
    const Entity e = w.Spawn(kSpearman, 1);
    EXPECT_EQ(w.r.Get<Health>(e).hitPoints, 25);
    EXPECT_EQ(w.r.Get<Health>(e).maximum, 25);
    EXPECT_EQ(w.r.Get<Sight>(e).range, 5);
    EXPECT_FALSE(w.r.Has<Combat>(e)) << "an attack without a reload time does not fight";

    // A gather task beyond the task count is not looked at.
    Core::Rules::UnitRules& knight = w.RulesCopy(kKnight);
    // The index equals the task count, so the gather task lies in the first slot past the listed
    // ones. Raising the count by one below brings that same slot into the list, and the next
    // knight becomes a worker.
    knight.tasks[static_cast<size_t>(knight.task_count)].ActionType = 5;
    EXPECT_FALSE(w.r.Has<Worker>(w.Spawn(kKnight, 1)));
    knight.task_count += 1;
    EXPECT_TRUE(w.r.Has<Worker>(w.Spawn(kKnight, 1)));
}

TEST(Spawn, MarksFemaleVillagersByTheirArtName) {
    LoadSampleTables();
    World w;
    const Entity man = w.Spawn(kVillager, 1), woman = w.Spawn(kVillagerF, 1);
    EXPECT_EQ(w.r.Get<Animation>(man).female, 0);
    EXPECT_EQ(w.r.Get<Animation>(woman).female, 1);
    EXPECT_EQ(w.r.Get<Animation>(woman).villagerJob, VillagerJob::Plain);
    // A villager without special work has the job Plain, while a unit that is no villager has
    // None; the two values must not be mixed up.
    EXPECT_EQ(w.r.Get<Animation>(w.Spawn(kSpearman, 1)).villagerJob, VillagerJob::None);
}

TEST(Spawn, MakesNothingWithoutRulesOrArt) {
    LoadSampleTables();
    World w;
    // The count is taken first so that an entity created and then left behind by a refused spawn
    // would show, even though the call returned null.
    const uint32_t before = w.r.EntityCount();
    // The spawn function is called directly because the world's own helper reports a null result
    // as a failure.
    EXPECT_EQ(ECS::Units::Spawn(w.r, 9999, 1, At(3, 3)), ECS::kNull);
    EXPECT_EQ(ECS::Units::Spawn(w.r, -1, 1, At(3, 3)), ECS::kNull);
    EXPECT_EQ(w.r.EntityCount(), before);
}

// Hit points keep their share of the maximum, truncated, never below 1.
TEST(Become, RescalesHitPointsToTheNewMaximum) {
    LoadSampleTables();
    // The new value is old points times new maximum divided by old maximum. For 60 of 80 turned
    // into a maximum of 120 that is 60 * 120 / 80 = 90, and for 1 of 80 turned into 40 it is 0.5,
    // which truncates to 0 and is raised to 1.
    struct Case { int32_t from; int32_t hp; int32_t to; int32_t expected; };
    // The bombard has 80 hit points, the cavalry 120, the spearman 40.
    const Case cases[] = {
        {kBombard, 60, kCavalry, 90},
        {kBombard, 1, kSpearman, 1},
        {kBombard, 80, kSpearman, 40},
        {kBombard, 79, kCavalry, 118},   // 118.5 truncated
        {kCavalry, 1, kBombard, 1},      // 0.66 raised to 1
    };
    for (const Case& c : cases) {
        World w;
        const Entity e = w.Spawn(c.from, 1);
        w.r.Get<Health>(e).hitPoints = c.hp;
        // The expected maximum comes from the player's row, the same one the sight check below
        // uses, and not from a number fixed in the case.
        const int32_t maximum = w.RulesCopy(c.to).hp;
        ECS::Units::Become(w.r, e, c.to);
        EXPECT_EQ(w.r.Get<Identity>(e).unit, c.to);
        EXPECT_EQ(w.r.Get<Health>(e).maximum, maximum);
        EXPECT_EQ(w.r.Get<Health>(e).hitPoints, c.expected) << c.from << " at " << c.hp << " -> " << c.to;
        EXPECT_EQ(w.r.Get<Sight>(e).range, w.RulesCopy(c.to).los.Whole());
    }
}

TEST(Become, KeepsTheEntityAndItsPartsAndMovesPopulation) {
    LoadSampleTables();
    World w;
    // A place other than the helper's default of (10, 10) makes the later position check tell a
    // kept position from a reset one.
    const Entity e = w.Spawn(kBombard, 1, 12, 13);
    // No rule of the bombard is involved in this part; it is added by hand to show that a change
    // of kind leaves foreign parts alone too.
    w.r.Emplace<Capturable>(e);
    ECS::Animals::Unsurveyed& unsurveyed = w.r.Ctx().Emplace<ECS::Animals::Unsurveyed>();
    // Slot 11 holds 1 here for the bombard. The monk takes its place head for head, so the slot
    // must read 1 again afterwards, neither 0 nor 2.
    const Core::Fixed32 before = ECS::Players::Resource(*ECS::Players::Find(w.r, 1), 11);
    // A spawned monk would carry Monk and no Combat. The changed bombard keeps Combat and gains no
    // Monk, which shows that parts are settled at spawn and not at a change of kind.
    ECS::Units::Become(w.r, e, kMonk);
    EXPECT_EQ(w.Position(e), At(12, 13));
    EXPECT_EQ(w.r.Get<Owner>(e).player, 1);
    EXPECT_TRUE(w.r.Has<Combat>(e)) << "Become adds and removes no part";
    EXPECT_FALSE(w.r.Has<Monk>(e));
    EXPECT_TRUE(w.r.Has<Capturable>(e));
    EXPECT_EQ(unsurveyed.flag, 1);
    EXPECT_EQ(before, Fixed32::FromInt(1)) << "the bombard counts one head";
    EXPECT_EQ(ECS::Players::Resource(*ECS::Players::Find(w.r, 1), 11), before) << "one unit for one: the same population";

    // Refused: the same unit, an id without rules, an entity without Owner.
    const int32_t hp = w.r.Get<Health>(e).hitPoints;
    ECS::Units::Become(w.r, e, kMonk);
    ECS::Units::Become(w.r, e, 9999);
    EXPECT_EQ(w.r.Get<Identity>(e).unit, kMonk);
    EXPECT_EQ(w.r.Get<Health>(e).hitPoints, hp);
    // This refusal comes last because the entity stays without an owner from here on.
    w.r.Remove<Owner>(e);
    ECS::Units::Become(w.r, e, kSpearman);
    EXPECT_EQ(w.r.Get<Identity>(e).unit, kMonk);
}

// ---------------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------------

struct Picked {
    World w;
    // Replaces the part if there is one and adds it otherwise: spawned units already carry a
    // Selectable, while buildings made by the world helper have none.
    Entity Select(Entity e) {
        w.r.EmplaceOrReplace<Selectable>(e, Selectable{.selected = 1, .priority = 1, .holdsGround = 1, .group = 0});
        return e;
    }
    // Starts from a finished building and clears the complete flag alone. Progress and hit points
    // stay full, so the flag is what makes it a foundation for the selection.
    Entity Foundation(int32_t unit, uint8_t player) {
        const Entity e = w.Building(unit, player);
        w.r.Get<Building>(e).complete = 0;
        return e;
    }
};

TEST(Selection, OrdersGoToAUnitOrFinishedBuildingBeforeAFoundation) {
    LoadSampleTables();
    {
        // Walked last to first: the villager, made last, comes first.
        Picked p;
        const Entity barracks = p.Select(p.w.Building(kBarracks, 1));
        const Entity villager = p.Select(p.w.Spawn(kVillager, 1));
        EXPECT_EQ(ECS::Selection::Commanded(p.w.r, 1), villager);
        // Clearing the flag in place keeps the storage order, so the second answer differs because
        // of the selection alone.
        p.w.r.Get<Selectable>(villager).selected = 0;
        EXPECT_EQ(ECS::Selection::Commanded(p.w.r, 1), barracks);
    }
    {
        // A foundation met first gives way to a finished building of its kind only.
        Picked p;
        // Made in this order, they are met as foundation, villager, finished barracks. The
        // foundation is remembered, the villager is of another kind and is skipped, and the
        // barracks of the same kind wins.
        const Entity finished = p.Select(p.w.Building(kBarracks, 1));
        const Entity villager = p.Select(p.w.Spawn(kVillager, 1));
        const Entity foundation = p.Select(p.Foundation(kBarracks, 1));
        EXPECT_EQ(ECS::Selection::Commanded(p.w.r, 1), finished);
        p.w.r.Get<Selectable>(finished).selected = 0;
        EXPECT_EQ(ECS::Selection::Commanded(p.w.r, 1), foundation) << "the villager met after the foundation does not win";
        (void)villager;
    }
    {
        Picked p;
        // With the villager made second it is met first, and a unit met before any foundation is
        // taken at once.
        const Entity foundation = p.Select(p.Foundation(kBarracks, 1));
        const Entity villager = p.Select(p.w.Spawn(kVillager, 1));
        EXPECT_EQ(ECS::Selection::Commanded(p.w.r, 1), villager) << "met before the foundation";
        (void)foundation;
    }
}

TEST(Selection, AnEnemySelectedAloneIsInspectedButNotCommanded) {
    LoadSampleTables();
    Picked p;
    const Entity enemy = p.Select(p.w.Spawn(kSpearman, 2));
    // Without this unit the null answer could mean merely that the player owns nothing.
    p.w.Spawn(kSpearman, 1);  // own but not selected
    EXPECT_EQ(ECS::Selection::Commanded(p.w.r, 1), ECS::kNull);
    EXPECT_EQ(ECS::Selection::Inspected(p.w.r, 1), enemy);
    // The enemy stays selected here, so the answer shows that a selected unit of the player's own
    // goes before it.
    const Entity own = p.Select(p.w.Spawn(kSpearman, 1));
    EXPECT_EQ(ECS::Selection::Inspected(p.w.r, 1), own);
    World empty;
    EXPECT_EQ(ECS::Selection::Inspected(empty.r, 1), ECS::kNull);
}

// The commanded entity against the plain walk of a view over Selectable and Owner, on crowds where
// either storage is the smaller (so either drives the walk), with foundations and kinds mixed in.
TEST(Selection, CommandedIsTheFirstOfAViewsWalkWhicheverStorageDrivesIt) {
    // The reference answer, written as one pass: the first finished entity wins unless a
    // foundation came before it. From then on only a finished entity of the foundation's kind can
    // win, and if none follows the foundation itself is returned.
    const auto plain = [](const ECS::Registry& r, uint8_t player) {
        Entity foundation = ECS::kNull;
        for (Entity e : r.View<Selectable, Owner>()) {
            if (!r.Get<Selectable>(e).selected || r.Get<Owner>(e).player != player) continue;
            const Building* b = r.TryGet<Building>(e);
            const bool unfinished = b && b->complete != 1;
            if (foundation == ECS::kNull) {
                if (!unfinished) return e;
                foundation = e;
            } else if (!unfinished && ECS::UnitOf(r, e) == ECS::UnitOf(r, foundation)) {
                return e;
            }
        }
        return foundation;
    };
    struct Case {
        int32_t selectable_share;  // of 8: the entities with a Selectable; the rest own an Owner alone
        int32_t owner_share;
    };
    for (const Case c : {Case{8, 3}, Case{3, 8}, Case{8, 8}, Case{5, 6}}) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::to_string(c.selectable_share) + "/" + std::to_string(c.owner_share) + " seed " + std::to_string(seed));
            ECS::Registry r;
            // Unsigned arithmetic wraps, so each seed gives the same crowd on every run and a
            // failing trace can be repeated.
            uint32_t state = seed * 2654435761u;
            const auto next = [&state](uint32_t n) {
                // The low bits of such a generator repeat after short periods, so eight of them
                // are dropped before the remainder is taken.
                state = state * 1664525u + 1013904223u;
                return (state >> 8) % n;
            };
            for (int32_t i = 0; i < 300; ++i) {
                const Entity e = r.Create();
                // A draw below the share gives the part: a share of 3 means three in eight, a
                // share of 8 means every entity. About one in nine of those is selected.
                if (int32_t(next(8)) < c.selectable_share) r.Emplace<Selectable>(e, Selectable{.selected = uint8_t(next(9) == 0)});
                if (int32_t(next(8)) < c.owner_share) r.Emplace<Owner>(e, Owner{uint8_t(1 + next(3))});
                if (next(4) == 0) r.Emplace<Identity>(e, Identity{.unit = int32_t(next(3))});
                if (next(5) == 0) {
                    Building b;
                    b.complete = uint8_t(next(2));
                    r.Emplace<Building>(e, b);
                }
                // Deaths move the last packed entities into the holes, as a game's do.
                if (const Entity d = r.Pool()[next(uint32_t(r.Pool().size()))]; next(7) == 0 && r.Valid(d)) r.Destroy(d);
            }
            // Owners are drawn from 1 to 3, so player 4 owns nothing and both walks must end with
            // null.
            for (const uint8_t player : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(4)})
                EXPECT_EQ(ECS::Selection::Commanded(r, player), plain(r, player)) << int(player);
        }
    }
}

TEST(Selection, AlikeListsTheOtherSelectedBuildingsOfTheKind) {
    LoadSampleTables();
    Picked p;
    const Entity a = p.Select(p.w.Building(kBarracks, 1));
    const Entity b = p.Select(p.Foundation(kBarracks, 1));
    const Entity c = p.Select(p.w.Building(kBarracks, 1));
    p.w.Building(kBarracks, 1);                  // not selected
    p.Select(p.w.Building(kBarracks, 2));        // another player's
    p.Select(p.w.Building(kFarm, 1));            // another kind
    const Entity villager = p.Select(p.w.Spawn(kVillager, 1));
    // The list starts with a stale entry, which must be gone afterwards; the same holds for the
    // two buildings it carries into the second call.
    std::vector<Entity> out{villager};
    ECS::Selection::Alike(p.w.r, 1, c, out);
    // The building asked about is left out, a foundation of its kind counts, and the order is that
    // of creation.
    EXPECT_EQ(out, (std::vector<Entity>{a, b}));
    ECS::Selection::Alike(p.w.r, 1, villager, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
