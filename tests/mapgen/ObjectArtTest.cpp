/*
 * Checks what PlaceObjectArt attaches to an entity and how many random numbers it uses. The table
 * test keeps a copy of the random state from before the call and replays the draws from it, so
 * expected frames and facings are computed, not hard-coded. The other tests cover an entity that
 * already carries used components, and still art with no choice of picture. The draw count matters
 * because later draws from the same generator shift with it.
 */
#include "ScriptMaps.h"

#include "mapgen/ObjectArt.h"
#include "sim/combat/Combat.h"
#include "sim/units/Selection.h"

namespace {

using Core::ConfigManager;
using Core::MapGenerator::PlaceObjectArt;
using ObjectArt = ScriptMaps::Tables;
namespace C = ECS::Components;

// How many draws took `before` to `after` (at most 4 looked for).
int DrawsBetween(Core::Random before, const Core::Random& after) {
    // Steps its own copy until the states match, so the caller's generator is untouched. Comparing
    // before stepping makes equal states count as 0. A result of -1 matches no expected count, so
    // the test fails.
    for (int n = 0; n <= 4; ++n) {
        if (before == after) return n;
        before.NextInt(2);
    }
    return -1;
}

TEST_F(ObjectArt, DressesEachKindOfObject) {
    struct Case {
        const char* what;
        ConfigManager::ObjectArt art;
        // Which components the entity must end up with; identity also stands for Owner and
        // Selectable, which come and go with it.
        bool identity, health, combat, animated, marker;
        // Still art draws once, for the variant; animated art draws twice, for the start frame and
        // then the facing.
        int draws;
    } cases[] = {
        {"tree, 14 still variants", ConfigManager::Get().GetObjectArt(411), true, false, false, false, true, 1},
        {"wild boar, 8 facings", ConfigManager::Get().GetObjectArt(48), true, true, true, true, true, 2},
        {"sheep: hit points, no attack", ConfigManager::Get().GetObjectArt(826), true, true, false, true, true, 2},
        {"no unit", {-1, 777, 1, 3, 0, 0}, false, false, false, false, false, 1},
        {"no unit, animated, one facing", {-1, 778, 6, 1, 0, 9}, false, false, false, true, true, 2},
    };
    for (const Case& c : cases) {
        ECS::Registry registry;
        ScriptMaps::Bind(registry);
        const ECS::Entity e = registry.Create();
        Core::Random random(99);
        const Core::Random before = random;
        PlaceObjectArt(registry, e, c.art, random);
        EXPECT_EQ(DrawsBetween(before, random), c.draws) << c.what;
        EXPECT_EQ(registry.Has<C::Identity>(e), c.identity) << c.what;
        EXPECT_EQ(registry.Has<C::Owner>(e), c.identity) << c.what;
        EXPECT_EQ(registry.Has<C::Selectable>(e), c.identity) << c.what;
        EXPECT_EQ(registry.Has<C::Health>(e), c.health) << c.what;
        EXPECT_EQ(registry.Has<C::Combat>(e), c.combat) << c.what;
        EXPECT_EQ(registry.Has<C::Animation>(e), c.animated) << c.what;
        EXPECT_EQ(registry.Has<C::MinimapMarker>(e), c.marker) << c.what;
        ASSERT_TRUE(registry.Has<C::Sprite>(e)) << c.what;
        const C::Sprite& sprite = registry.Get<C::Sprite>(e);
        EXPECT_EQ(sprite.art, c.art.slp) << c.what;
        Core::Random replay = before;
        if (!c.animated) {
            // The bound is raised to at least 1, so art without variants still draws and gets
            // frame 0; three variants give frames 0 to 2.
            EXPECT_EQ(sprite.fixedFrame, static_cast<int32_t>(replay.NextInt(static_cast<uint32_t>(std::max(c.art.angle_count, 1))))) << c.what;
            continue;
        }
        EXPECT_EQ(sprite.frameCount, c.art.frame_count) << c.what;
        EXPECT_EQ(sprite.frame, static_cast<int32_t>(replay.NextInt(static_cast<uint32_t>(c.art.frame_count)))) << c.what;
        // Drawn after the frame, as the replay must keep the same order, and drawn even for art
        // with one facing, whose result is then discarded for 0. Otherwise an eighth of 3 gives
        // facing 96.
        const uint32_t eighth = replay.NextInt(8);
        EXPECT_EQ(sprite.facing, c.art.angle_count < 2 ? 0 : eighth * 32) << c.what;
        // A frame time below 1 falls back to 100 ms.
        EXPECT_EQ(sprite.frameMs, c.art.frame_ms < 1 ? 100 : c.art.frame_ms) << c.what;
        const C::Animation& a = registry.Get<C::Animation>(e);
        EXPECT_EQ(a.arts[0], c.art.slp) << c.what;
        EXPECT_EQ(a.restart, 0) << "the drawn start frame stays: " << c.what;
        // Without hit points only the first animation slot is filled; the second keeps its empty
        // values.
        if (!c.health) {
            EXPECT_EQ(a.arts[1], -1) << c.what;
            EXPECT_EQ(a.frames[1], 0) << c.what;
            EXPECT_EQ(a.angles[1], 8) << c.what;
        }
    }
}

TEST_F(ObjectArt, UnitsGetNatureOwnershipAndFreshState) {
    ECS::Registry registry;
    ScriptMaps::Bind(registry);
    const ECS::Entity boar = registry.Create();
    registry.Emplace<C::Owner>(boar, C::Owner{3});
    // Stale values on purpose: player 3 and a fight in progress against a real entity. They must
    // be replaced, not kept because the components already exist.
    C::Combat busy;
    busy.state = 2;
    busy.target = boar;
    busy.cooldownMs = 500;
    registry.Emplace<C::Combat>(boar, busy);
    Core::Random random(5);
    PlaceObjectArt(registry, boar, ConfigManager::Get().GetObjectArt(48), random);
    EXPECT_EQ(registry.Get<C::Owner>(boar).player, 0);
    EXPECT_EQ(registry.Get<C::Identity>(boar).unit, 48);
    const C::Selectable& s = registry.Get<C::Selectable>(boar);
    // Of the four fields only the priority is not zero.
    EXPECT_EQ((std::array<int32_t, 4>{s.selected, s.priority, s.holdsGround, s.group}), (std::array<int32_t, 4>{0, 1, 0, 0}));
    const C::Health& h = registry.Get<C::Health>(boar);
    EXPECT_EQ(h.hitPoints, 75);
    EXPECT_EQ(h.maximum, 75);
    const C::Combat& c = registry.Get<C::Combat>(boar);
    EXPECT_EQ(c.state, 0);
    EXPECT_EQ(c.target, ECS::kNull);
    EXPECT_EQ(c.cooldownMs, 0);
    EXPECT_EQ(c.strikeMs, -1);
    // A living unit's set comes from its art name: the boar walks with its own walking art.
    EXPECT_EQ(registry.Get<C::Animation>(boar).arts[1], ConfigManager::Get().GetUnitGraphic("BOARX", "walking_graphic0").slp);
    EXPECT_EQ(registry.Get<C::MinimapMarker>(boar).colour, 145);
}

TEST_F(ObjectArt, StillPicturesWithOneOrNoVariantDrawAndShowTheFirst) {
    for (const int angles : {0, 1}) {
        // Many seeds, because with a single one frame 0 could also come up by chance from a larger
        // range.
        for (uint64_t seed = 1; seed < 20; ++seed) {
            ECS::Registry registry;
            ScriptMaps::Bind(registry);
            const ECS::Entity e = registry.Create();
            Core::Random random(seed);
            const Core::Random before = random;
            PlaceObjectArt(registry, e, {-1, 10, 1, angles, 0, 0}, random);
            EXPECT_EQ(registry.Get<C::Sprite>(e).fixedFrame, 0);
            // The draw happens although there is nothing to choose, so the random sequence does
            // not depend on the number of variants.
            EXPECT_EQ(DrawsBetween(before, random), 1);
        }
    }
}

} // namespace
