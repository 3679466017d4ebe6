/*
 * Checks the entity registry: how identifiers are handed out and reused, how components are stored
 * and walked, when signals fire, and what the context holds. The pool keeps the live identifiers
 * first and the freed ones behind them in a waiting line. Each storage is packed, so a removal
 * moves its last entry into the hole, and walks run from the last entry to the first. Many
 * expected orders below follow from these rules and are worked out by hand. A simple model with
 * the same rules is also run against the registry over a long random sequence.
 */
#include "sim/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace RegistryTest {

struct Position { int x = 0; };
struct Speed { int v = 0; };
struct Health { int hp = 0; };
// Having no members is what makes its storage a tag storage, which keeps membership and no values.
struct Marked {};  // a tag

using ECS::Entity;
using ECS::MakeEntity;
using ECS::Registry;

// Goes through FindStorage, so looking does not create the storage, and a registry that never had
// a Position gives an empty list.
std::vector<Entity> Walk(const Registry& r) {
    std::vector<Entity> out;
    if (const auto* s = r.FindStorage<Position>())
        for (Entity e : *s) out.push_back(e);
    return out;
}

template <class ViewT>
std::vector<Entity> Collect(const ViewT& view) {
    std::vector<Entity> out;
    for (Entity e : view) out.push_back(e);
    return out;
}

// Builds the expected identifiers. Comments below write E(1, 1) as 1v1, index 1 in version 1.
Entity E(uint32_t index, uint32_t version = 0) { return MakeEntity(index, version); }

// --- Short sequences, orders derived by hand --------------------------------------------------------

// c: create; d k: destroy the k-th made; a k: add Position to it; r k: remove Position from it.
struct Sequence {
    const char* name;
    const char* steps;
    std::vector<Entity> made;       // what every c answered, in order
    std::vector<Entity> walk;       // the Position walk afterwards
    // Holds the live identifiers first, then the freed ones in the order in which they will be
    // reused, already one version up.
    std::vector<Entity> pool;       // Pool() afterwards
    uint32_t live;
};

// Destroying swaps the entity with the last live one and shortens the live part, which puts it
// first in the waiting line. From [0 1 2], d0 gives [2 1 | 0v1] and d2 then gives [1 | 2v1 0v1],
// so the next three creations answer 2v1, 0v1 and the new index 3.
TEST(Registry, ShortSequencesGiveHandDerivedIdsAndOrders) {
    const std::vector<Sequence> cases = {
        {"new indices count up", "c c c", {E(0), E(1), E(2)}, {}, {E(0), E(1), E(2)}, 3},
        {"a freed index comes back one version up", "c c c d1 c", {E(0), E(1), E(2), E(1, 1)}, {},
         {E(0), E(2), E(1, 1)}, 3},
        // Destroying 0 swaps it with the last live (2); destroying 2 then puts 2 first in line.
        {"last freed, first reused", "c c c d0 d2 c c c", {E(0), E(1), E(2), E(2, 1), E(0, 1), E(3)}, {},
         {E(1), E(2, 1), E(0, 1), E(3)}, 4},
        {"a walk runs from the last added to the first", "c c c a2 a0 a1", {E(0), E(1), E(2)},
         {E(1), E(0), E(2)}, {E(0), E(1), E(2)}, 3},
        // Packed [0 1 2]; removing 0 moves 2 into its place: [2 1].
        {"removal moves the last into the hole", "c c c a0 a1 a2 r0", {E(0), E(1), E(2)}, {E(1), E(2)},
         {E(0), E(1), E(2)}, 3},
        // Packed [0 1 2 3]; destroying 1 gives [0 3 2]; the new 1v1 is appended.
        {"destroy removes the component; the reused id joins at the end", "c c c c a0 a1 a2 a3 d1 c a4",
         {E(0), E(1), E(2), E(3), E(1, 1)}, {E(1, 1), E(2), E(3), E(0)}, {E(0), E(3), E(2), E(1, 1)}, 4},
        {"re-adding after removal appends", "c c a0 a1 r0 a0", {E(0), E(1)}, {E(0), E(1)}, {E(0), E(1)}, 2},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.name);
        Registry r;
        std::vector<Entity> made;
        const std::string steps = c.steps;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const char op = steps[i];
            if (op == ' ') continue;
            if (op == 'c') { made.push_back(r.Create()); continue; }
            // Takes one digit and steps over it, so a sequence can name only the first ten
            // entities made. The number counts creations and is not an entity index: after a
            // reuse, a4 in the sixth case means 1v1.
            const int k = steps[++i] - '0';
            ASSERT_LT(k, static_cast<int>(made.size()));
            if (op == 'd') {
                EXPECT_TRUE(r.Destroy(made[k]));
            } else if (op == 'a') {
                // The value is the entity's place in made, which the last loop uses to check that
                // values moved along with their entities.
                r.Emplace<Position>(made[k], k);
            } else if (op == 'r') {
                EXPECT_TRUE(r.Remove<Position>(made[k]));
            }
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(Walk(r), c.walk);
        EXPECT_EQ(std::vector<Entity>(r.Pool().begin(), r.Pool().end()), c.pool);
        EXPECT_EQ(r.EntityCount(), c.live);
        // Storage creates what is missing, unlike the lookup in Walk, so it comes after the other
        // checks. In cases without a Position the loop has nothing to visit.
        for (Entity e : r.Storage<Position>()) {  // values travel with their entities
            const auto k = std::find(made.begin(), made.end(), e) - made.begin();
            EXPECT_EQ(r.Get<Position>(e).x, k);
        }
    }
}

TEST(Registry, ValidOnlyForTheExactLiveIdentifier) {
    Registry r;
    const Entity a = r.Create();
    EXPECT_TRUE(r.Valid(a));
    EXPECT_FALSE(r.Valid(ECS::kNull));
    // The index is live but the version is not the current one. The next line asks for an index
    // that was never handed out.
    EXPECT_FALSE(r.Valid(E(0, 1)));
    EXPECT_FALSE(r.Valid(E(1)));
    EXPECT_TRUE(r.Destroy(a));
    EXPECT_FALSE(r.Valid(a));
    EXPECT_FALSE(r.Destroy(a));  // twice: nothing
    const Entity b = r.Create();
    EXPECT_EQ(b, E(0, 1));
    // The old identifier stays invalid although its index is in use again, because the versions
    // differ.
    EXPECT_FALSE(r.Valid(a));
    EXPECT_FALSE(r.Destroy(ECS::kNull));
}

TEST(Registry, VersionWrapsWithinTwelveBitsSkippingTheNullVersion) {
    Registry r;
    Entity e = r.Create();
    // With a single entity, each round frees index 0 and takes it back one version higher, up to
    // the last usable version. ASSERT stops at the first mismatch, as every later round would fail
    // too.
    for (uint32_t expected = 1; expected <= 0xFFE; ++expected) {
        r.Destroy(e);
        e = r.Create();
        ASSERT_EQ(e, E(0, expected));
    }
    r.Destroy(e);
    e = r.Create();
    // This equals the very first identifier, so an identifier is unique only within 4095 lives of
    // its index.
    EXPECT_EQ(e, E(0, 0));  // 0xFFE + 1 wraps to 0, never 0xFFF
    EXPECT_NE(e, ECS::kNull);
    EXPECT_EQ(ECS::NextVersion(0xFFE), 0u);
    EXPECT_EQ(ECS::NextVersion(0), 1u);
}

TEST(Registry, EntitiesComeInAscendingRawIdentifier) {
    Registry r;
    for (int i = 0; i < 4; ++i) r.Create();
    r.Destroy(E(1));
    r.Destroy(E(2));
    // The pool is now [0 3 | 2v1 1v1], so index 2, the last one freed, comes back first.
    EXPECT_EQ(r.Create(), E(2, 1));
    r.Create();  // 1v1
    // Version bits are the high bits: index 3 version 0 comes before index 1 version 1.
    EXPECT_EQ(r.Entities(), (std::vector<Entity>{E(0), E(3), E(1, 1), E(2, 1)}));
}

TEST(Registry, IndicesRunOutAtTheNullIndex) {
    Registry r;
    // Asking for the highest index fills the pool up to it in one step. One entity is live and all
    // the lower indices wait in line, which the loop below then uses up.
    EXPECT_EQ(r.Create(E(ECS::kMaxEntities - 1)), E(ECS::kMaxEntities - 1));
    EXPECT_EQ(r.Pool().size(), ECS::kMaxEntities);
    while (r.EntityCount() < ECS::kMaxEntities) ASSERT_NE(r.Create(), ECS::kNull);
    EXPECT_EQ(r.Create(), ECS::kNull);
    EXPECT_EQ(r.Create(E(ECS::kIndexMask)), ECS::kNull);
}

// --- Oracle: an independent model of the pool and the storages --------------------------------------

struct Model {
    std::vector<Entity> pool;  // same layout the registry promises: first `live` live, then the line
    // Splits the pool: entries before this position are live, entries from it on wait for reuse.
    uint32_t live = 0;
    std::vector<Entity> packed;  // Position storage

    // Both ways end with live moving up by one, either over the first waiting entry or over a new
    // one just appended.
    Entity Create() {
        if (live < pool.size()) return pool[live++];
        pool.push_back(E(static_cast<uint32_t>(pool.size())));
        return pool[live++];
    }
    // Expects a live entity, since the search has no other end than finding it. The version goes
    // up as soon as it is freed, so the waiting line already holds the identifiers of the next
    // use.
    void Destroy(Entity e) {
        Remove(e);
        std::size_t at = 0;
        while (pool[at] != e) ++at;
        pool[at] = E(IndexOf(e), ECS::NextVersion(VersionOf(e)));
        // The freed entry takes the place of the last live one, and shortening the live part makes
        // it first in line. This is where the rule of last freed, first reused comes from.
        std::swap(pool[at], pool[live - 1]);
        --live;
    }
    bool Has(Entity e) const { return std::find(packed.begin(), packed.end(), e) != packed.end(); }
    // Does nothing for an absent entity. Otherwise the last entry overwrites the hole, so [0 1 2
    // 3] without 1 becomes [0 3 2].
    void Remove(Entity e) {
        auto it = std::find(packed.begin(), packed.end(), e);
        if (it == packed.end()) return;
        *it = packed.back();
        packed.pop_back();
    }
};

TEST(Registry, MatchesAnIndependentModelOverRandomSequences) {
    // A fixed start makes every run repeat the same steps, so a failure can be reproduced. It must
    // not be 0, since shifts and exclusive ors would keep a zero state at zero.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    const auto next = [&s](uint32_t bound) {
        s ^= s >> 12; s ^= s << 25; s ^= s >> 27;
        // The shift keeps the upper 31 bits, and the remainder brings them below bound, which
        // therefore must not be 0.
        return static_cast<uint32_t>((s * 0x2545F4914F6CDD1Dull) >> 33) % bound;
    };
    Registry r;
    Model m;
    for (int step = 0; step < 4000; ++step) {
        // Of ten values, three create, two destroy, three add a Position and two remove one.
        const uint32_t op = next(10);
        // With nothing alive the step always creates, which also keeps next from being called with
        // a bound of 0 below.
        if (op < 3 || m.live == 0) {
            ASSERT_EQ(r.Create(), m.Create());
            continue;
        }
        const Entity e = m.pool[next(m.live)];
        if (op < 5) {
            r.Destroy(e);
            m.Destroy(e);
        } else if (op < 8) {
            // Emplace on an entity that already has the component breaks its precondition, so the
            // model is asked first.
            if (!m.Has(e)) {
                // The raw identifier as value lets the last loop notice a value that ended up with
                // the wrong entity.
                r.Emplace<Position>(e, static_cast<int>(RawOf(e)));
                m.packed.push_back(e);
            }
        } else {
            // The model is asked before it removes its own entry, so the answer is whether the
            // component was there.
            EXPECT_EQ(r.Remove<Position>(e), m.Has(e));
            m.Remove(e);
        }
    }
    ASSERT_EQ(std::vector<Entity>(r.Pool().begin(), r.Pool().end()), m.pool);
    ASSERT_EQ(r.EntityCount(), m.live);
    // Reversed, because the model lists the storage in packed order and a walk starts at its end.
    const std::vector<Entity> walk(m.packed.rbegin(), m.packed.rend());
    EXPECT_EQ(Walk(r), walk);
    for (Entity e : walk) EXPECT_EQ(r.Get<Position>(e).x, static_cast<int>(RawOf(e)));
}

// --- Given identifiers and the pool of a saved world ------------------------------------------------

TEST(Registry, RestoredPoolHandsOutTheSameIdentifiersAsTheOriginal) {
    Registry a;
    for (int i = 0; i < 8; ++i) a.Create();
    // After these steps the pool is [0 7 2 6v1 4 | 3v1 1v1 5v1], with live entries out of index
    // order and three indices waiting, so a copy that lost the order would be noticed.
    for (uint32_t i : {5u, 1u, 6u}) a.Destroy(E(i));
    a.Create();
    a.Destroy(E(3));

    Registry b;
    std::string reason;
    // The pool and the live count together are the whole state of identifiers; no components are
    // involved.
    ASSERT_TRUE(b.RestorePool(a.Pool(), a.EntityCount(), &reason)) << reason;
    EXPECT_EQ(b.Entities(), a.Entities());
    // Six creations go past the waiting line: 3v1, 1v1 and 5v1 come back first, then the new
    // indices 8, 9 and 10.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.Create(), a.Create());
    b.Destroy(E(0));
    a.Destroy(E(0));
    EXPECT_EQ(b.Create(), a.Create());
}

TEST(Registry, RestorePoolRefusesMalformedPools) {
    struct Case { const char* name; std::vector<Entity> ids; uint32_t live; };
    const std::vector<Case> cases = {
        {"live count beyond the pool", {E(0), E(1)}, 3},
        {"an index beyond the pool", {E(0), E(2)}, 2},
        {"an index twice", {E(0), E(0, 1)}, 1},
        {"the null version", {E(0, ECS::kVersionMask)}, 1},
        {"the null entity", {ECS::kNull}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Registry r;
        std::string reason;
        EXPECT_FALSE(r.RestorePool(c.ids, c.live, &reason));
        EXPECT_FALSE(reason.empty());
        // A refused pool leaves no trace, and the registry still hands out index 0 as a new one
        // would.
        EXPECT_TRUE(r.Pool().empty());
        EXPECT_EQ(r.Create(), E(0));
    }
    Registry used;
    used.Create();
    // The pool given here is well formed. It is refused because the registry already has an
    // entity, and the call also shows that the reason may be left out.
    EXPECT_FALSE(used.RestorePool(std::vector<Entity>{E(0)}, 1));
}

TEST(Registry, GivenIdentifiersKeepTheFreeListConsistent) {
    {
        // Beyond the pool into an empty registry: the indices below join the line, lowest first.
        Registry r;
        // Indices 0, 1 and 2 have to exist before 3 can, so they enter the waiting line in version
        // 0. The next new index is then 4.
        EXPECT_EQ(r.Create(E(3, 5)), E(3, 5));
        EXPECT_TRUE(r.Valid(E(3, 5)));
        EXPECT_EQ(r.EntityCount(), 1u);
        EXPECT_EQ(r.Create(), E(0));
        EXPECT_EQ(r.Create(), E(1));
        EXPECT_EQ(r.Create(), E(2));
        EXPECT_EQ(r.Create(), E(4));
    }
    {
        // A freed index taken by its identifier leaves the line; the others keep their order.
        Registry r;
        for (int i = 0; i < 5; ++i) r.Create();
        for (uint32_t i : {1u, 3u, 0u}) r.Destroy(E(i));  // line: 0v1 3v1 1v1
        // The version asked for need not be the one that was waiting: 1v1 leaves the line and 1v7
        // becomes live.
        EXPECT_EQ(r.Create(E(1, 7)), E(1, 7));            // line: 0v1 3v1
        EXPECT_TRUE(r.Valid(E(1, 7)));
        EXPECT_EQ(r.Create(E(1, 7)), E(1, 7));            // already live: nothing changes
        // An index that is live in another version is refused, since two live entities would
        // otherwise share it.
        EXPECT_EQ(r.Create(E(2, 4)), ECS::kNull);         // index 2 lives as 2v0
        EXPECT_EQ(r.Create(E(ECS::kIndexMask, 0)), ECS::kNull);
        EXPECT_EQ(r.Create(E(3, ECS::kVersionMask)), ECS::kNull);
        // Live are 2, 4 and 1v7; the refused calls added nothing.
        EXPECT_EQ(r.EntityCount(), 3u);
        EXPECT_EQ(r.Create(), E(0, 1));
        EXPECT_EQ(r.Create(), E(3, 1));
        EXPECT_EQ(r.Create(), E(5));
    }
    {
        // Last freed, first reused also after a given identifier: 3 then 2 come back in that order.
        Registry r;
        for (int i = 0; i < 4; ++i) r.Create();
        for (uint32_t i : {1u, 2u, 3u}) r.Destroy(E(i));  // line: 3v1 2v1 1v1
        // Takes the entry at the far end of the line, so the two before it must not change places.
        EXPECT_EQ(r.Create(E(1, 1)), E(1, 1));
        EXPECT_EQ(r.Create(), E(3, 1));
        EXPECT_EQ(r.Create(), E(2, 1));
        EXPECT_EQ(r.Create(), E(4));
    }
    {
        // Beyond the pool with a line waiting: the line keeps its order, the new indices join its end.
        Registry r;
        r.Create();
        r.Create();
        r.Destroy(E(0));
        r.Destroy(E(1));  // line: 1v1 0v1
        EXPECT_EQ(r.Create(E(4)), E(4));  // line: 1v1 0v1 2 3
        for (Entity want : {E(1, 1), E(0, 1), E(2), E(3), E(5)}) EXPECT_EQ(r.Create(), want);
        // Every index once: the pool is a permutation.
        std::vector<uint32_t> indices;
        // Versions are dropped here, as only the indices have to be complete and without repeats.
        for (Entity e : r.Pool()) indices.push_back(IndexOf(e));
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    }
}

// --- Components -------------------------------------------------------------------------------------

TEST(Registry, ComponentOperationsAndTheirEdgeAnswers) {
    Registry r;
    const Entity e = r.Create();
    const Entity other = r.Create();
    EXPECT_FALSE(r.HasStorage<Position>());
    EXPECT_EQ(r.TryGet<Position>(e), nullptr);
    EXPECT_FALSE(r.Has<Position>(e));
    EXPECT_FALSE(r.Remove<Position>(e));
    // Replace never adds. It answers null when the component is absent, whether or not the storage
    // exists, as the second call below shows.
    EXPECT_EQ(r.Replace<Position>(e, 3), nullptr);
    EXPECT_FALSE(r.HasStorage<Position>());  // none of these makes the storage

    EXPECT_EQ(r.Emplace<Position>(e, 4).x, 4);
    EXPECT_TRUE(r.HasStorage<Position>());
    EXPECT_EQ(r.Replace<Position>(other, 3), nullptr);
    ASSERT_NE(r.Replace<Position>(e, 5), nullptr);
    EXPECT_EQ(r.Get<Position>(e).x, 5);
    EXPECT_EQ(r.EmplaceOrReplace<Position>(e, 6).x, 6);
    EXPECT_EQ(r.EmplaceOrReplace<Position>(other, 7).x, 7);
    EXPECT_EQ(r.Patch<Position>(e, [](Position& p) { p.x += 10; })->x, 16);
    // The function must not be called for an absent component, and the failure inside it would
    // report that.
    EXPECT_EQ(r.Patch<Speed>(e, [](Speed&) { ADD_FAILURE(); }), nullptr);
    r.Get<Position>(e).x = 20;
    EXPECT_EQ(r.TryGet<Position>(e)->x, 20);
    EXPECT_TRUE((r.Has<Position>(e)));
    // The extra parentheses are needed because the macro would otherwise take the comma between
    // the template arguments as its own.
    EXPECT_FALSE((r.Has<Position, Speed>(e)));
    r.Emplace<Speed>(e, 1);
    EXPECT_TRUE((r.Has<Position, Speed>(e)));

    // A replace keeps the packed position.
    EXPECT_EQ(r.Storage<Position>().Entities()[0], e);
    r.Replace<Position>(e, 1);
    EXPECT_EQ(r.Storage<Position>().Entities()[0], e);

    EXPECT_TRUE(r.Remove<Position>(e));
    EXPECT_FALSE(r.Remove<Position>(e));
    EXPECT_EQ(r.TryGet<Position>(e), nullptr);
    // Removing the first entry moved the other one into its place, and its value had to move with
    // it.
    EXPECT_EQ(r.Get<Position>(other).x, 7);

    // Tags: no values, but membership and walks as any storage.
    r.Emplace<Marked>(other);
    EXPECT_TRUE(r.Has<Marked>(other));
    static_assert(ECS::Storage<Marked>::kTag && !ECS::Storage<Position>::kTag);
    EXPECT_EQ(r.Storage<Marked>().Size(), 1u);

    // Destroy removes everything; the reused index has nothing.
    r.Destroy(e);
    // The entity was the only one with a Speed, so the storage is empty but still exists.
    EXPECT_EQ(r.Storage<Speed>().Size(), 0u);
    const Entity again = r.Create();
    EXPECT_EQ(IndexOf(again), IndexOf(e));
    EXPECT_FALSE((r.Has<Speed>(again)));
    // The old identifier and the new one share an index, and neither may find the component that
    // was destroyed.
    EXPECT_FALSE(r.Has<Speed>(e));
}

TEST(Registry, AbsentComponentsAreAPreconditionNeverUndefined) {
    Registry r;
    const Entity e = r.Create();
    r.Emplace<Position>(e, 1);
    const Entity bare = r.Create();
    // In a debug build each statement runs in a child process that has to die with the given word
    // in its message. With NDEBUG it simply runs here, so its effects stay, and the two branches
    // below expect different values.
    EXPECT_DEBUG_DEATH(r.Get<Position>(bare), "absent");
    EXPECT_DEBUG_DEATH(r.Get<Health>(bare), "storage");
    EXPECT_DEBUG_DEATH(r.Emplace<Position>(ECS::kNull), "invalid");
    EXPECT_DEBUG_DEATH(r.Emplace<Position>(e, 2), "has");
#ifdef NDEBUG
    EXPECT_EQ(r.Get<Position>(e).x, 2);  // a second Emplace replaces
    EXPECT_EQ(r.Get<Position>(bare).x, 0);
    // The Emplace on the null entity created nothing, so only the two entities made above are
    // counted.
    EXPECT_EQ(r.EntityCount(), 2u);
#else
    EXPECT_EQ(r.Get<Position>(e).x, 1);  // the death tests ran in a child
#endif
}

TEST(Registry, StorageExistsFromFirstUse) {
    Registry r;
    const Registry& view = r;
    EXPECT_FALSE(r.HasStorage<Health>());
    EXPECT_TRUE(Collect(view.View<Health>()).empty());
    EXPECT_FALSE(r.HasStorage<Health>());  // a view of a const registry makes nothing
    // A view of a registry that is not const creates the storages it names, the excluded ones
    // included, even if the view itself is dropped at once.
    r.View<Health>(ECS::Exclude<Speed>);
    EXPECT_TRUE(r.HasStorage<Health>());
    EXPECT_TRUE(r.HasStorage<Speed>());
    // Asking for a signal creates the storage too, so a handler can be connected before the first
    // component is added.
    r.OnConstruct<Marked>();
    EXPECT_TRUE(r.HasStorage<Marked>());
    r.Storage<Position>();
    std::vector<std::string> names;
    r.EachStorage([&](uint32_t type, std::string_view name, std::span<const Entity> entities) {
        names.emplace_back(name);
        EXPECT_TRUE(entities.empty());
        EXPECT_NE(type, 0xFFFFFFFFu);
    });
    // Storages are visited in the order in which they were created, and the excluded Speed comes
    // right after Health.
    EXPECT_EQ(names, (std::vector<std::string>{"RegistryTest::Health", "RegistryTest::Speed", "RegistryTest::Marked",
                                               "RegistryTest::Position"}));
}

// --- Walks and views --------------------------------------------------------------------------------

struct World {
    Registry r;
    // Position on 0..5, Speed on 5 3 1 (added in that order), Health on 3, Marked on 1.
    World() {
        // Each value equals the entity's index, which lets the tests below work out expected sums
        // from the indices alone.
        for (int i = 0; i < 6; ++i) r.Emplace<Position>(r.Create(), i);
        for (uint32_t i : {5u, 3u, 1u}) r.Emplace<Speed>(E(i), static_cast<int>(i));
        r.Emplace<Health>(E(3), 30);
        r.Emplace<Marked>(E(1));
    }
};

TEST(Registry, ViewsAreDrivenByTheSmallestStorageWithExclusions) {
    World w;
    Registry& r = w.r;
    // Speed (3) drives, walked last to first: 1 3 5.
    EXPECT_EQ(Collect(r.View<Position, Speed>()), (std::vector<Entity>{E(1), E(3), E(5)}));
    EXPECT_EQ(Collect(r.View<Position, Speed>(ECS::Exclude<Health>)), (std::vector<Entity>{E(1), E(5)}));
    EXPECT_EQ(Collect(r.View<Position, Speed>(ECS::Exclude<Health, Marked>)), (std::vector<Entity>{E(5)}));
    // Position is the only included storage, so it drives, whatever the size of the excluded one.
    // The walk 5 4 3 2 1 0 loses 5, 3 and 1.
    EXPECT_EQ(Collect(r.View<Position>(ECS::Exclude<Speed>)), (std::vector<Entity>{E(4), E(2), E(0)}));
    EXPECT_EQ(Collect(r.View<Position, Speed, Health>()), (std::vector<Entity>{E(3)}));
    // An exclusion whose storage is missing excludes nothing.
    const Registry& cr = r;
    // The view is made on the const registry on purpose, because the other kind would create the
    // missing storage.
    EXPECT_EQ(Collect(cr.View<Speed>(ECS::Exclude<std::string>)), (std::vector<Entity>{E(1), E(3), E(5)}));
    EXPECT_FALSE(r.HasStorage<std::string>());

    // Equal sizes: the first named drives.
    Registry t;
    for (int i = 0; i < 3; ++i) t.Create();
    for (uint32_t i : {0u, 1u, 2u}) t.Emplace<Position>(E(i));
    for (uint32_t i : {2u, 0u, 1u}) t.Emplace<Speed>(E(i));
    // Position is packed [0 1 2] and Speed [2 0 1]. Both hold three entries, so the order of the
    // template arguments decides which of them is walked backwards.
    EXPECT_EQ(Collect(t.View<Position, Speed>()), (std::vector<Entity>{E(2), E(1), E(0)}));
    EXPECT_EQ(Collect(t.View<Speed, Position>()), (std::vector<Entity>{E(1), E(0), E(2)}));
    t.Remove<Position>(E(0));  // Position [2 1] is now smaller
    // Speed is named first but now has three entries against two, so Position drives and its [2 1]
    // is walked as 1, 2.
    EXPECT_EQ(Collect(t.View<Speed, Position>()), (std::vector<Entity>{E(1), E(2)}));

    // Each hands the components; the view's Get reaches them too.
    std::vector<int> seen;
    auto v = r.View<Position, const Speed>(ECS::Exclude<Marked>);
    v.Each([&](Entity e, Position& p, const Speed& s) {
        seen.push_back(p.x * 10 + s.v);
        EXPECT_EQ(&v.Get<Position>(e), &p);
    });
    // Entity 1 is Marked and left out. Entity 3 gives 3 * 10 + 3 and entity 5 gives 5 * 10 + 5.
    EXPECT_EQ(seen, (std::vector<int>{33, 55}));
    EXPECT_TRUE(v.Contains(E(3)));
    EXPECT_FALSE(v.Contains(E(1)));
    // The hint is the size of the driving storage, here Speed, and does not take off the excluded
    // entity, so it is an upper bound.
    EXPECT_EQ(v.SizeHint(), 3u);
}

TEST(Registry, WalksTolerateRemovalOfTheCurrentElement) {
    {
        World w;
        std::vector<Entity> seen;
        w.r.Storage<Position>().Each([&](Entity e, Position&) {
            seen.push_back(e);
            // Removing the current entry moves the last one into its place, and that one was
            // already visited, so nothing is skipped or seen twice. The packed order goes from [0
            // 1 2 3 4 5] to [0 1 2 3 5], [0 1 5 3] and [3 1 5].
            if (IndexOf(e) % 2 == 0) w.r.Remove<Position>(e);
        });
        EXPECT_EQ(seen, (std::vector<Entity>{E(5), E(4), E(3), E(2), E(1), E(0)}));
        EXPECT_EQ(Walk(w.r), (std::vector<Entity>{E(5), E(1), E(3)}));  // packed [3 1 5]
    }
    {
        World w;
        std::vector<Entity> seen;
        for (Entity e : w.r.View<Position, Speed>()) {
            seen.push_back(e);
            // Speed drives and loses its last entry each time, while Position is filled from its
            // end: [0 5 2 3 4], [0 5 2 4], [0 4 2].
            w.r.Destroy(e);  // leaves both storages
        }
        EXPECT_EQ(seen, (std::vector<Entity>{E(1), E(3), E(5)}));
        EXPECT_EQ(w.r.Storage<Speed>().Size(), 0u);
        EXPECT_EQ(Walk(w.r), (std::vector<Entity>{E(2), E(4), E(0)}));  // packed [0 4 2]
    }
    {
        // Removing the driver's current element inside Each; additions are not visited.
        World w;
        std::vector<Entity> seen;
        w.r.View<Speed, Position>().Each([&](Entity e) {
            seen.push_back(e);
            w.r.Remove<Speed>(e);
            const Entity fresh = w.r.Create();
            w.r.Emplace<Position>(fresh);
            // The new entry goes to the end of the storage, behind the place the walk has reached,
            // so a loop that adds as many as it removes still ends.
            w.r.Emplace<Speed>(fresh);
        });
        EXPECT_EQ(seen, (std::vector<Entity>{E(1), E(3), E(5)}));
        EXPECT_EQ(w.r.Storage<Speed>().Size(), 3u);
    }
    {
        // Removing visited elements along with the current one: the walk goes on at the new end.
        World w;
        std::vector<Entity> seen;
        for (Entity e : w.r.Storage<Position>()) {
            seen.push_back(e);
            // Four entries go at once, which leaves the storage shorter than the position of the
            // walk. It has to carry on with entity 1 and not read past the new end.
            if (e == E(2))
                for (uint32_t i : {2u, 5u, 4u, 3u}) w.r.Remove<Position>(E(i));  // packed [0 1]
        }
        EXPECT_EQ(seen, (std::vector<Entity>{E(5), E(4), E(3), E(2), E(1), E(0)}));
        EXPECT_EQ(Walk(w.r), (std::vector<Entity>{E(1), E(0)}));
    }
}

// --- Signals ----------------------------------------------------------------------------------------

struct Log {
    std::vector<std::string> lines;
};

// The text is a template argument because a handler is a plain function and its one context
// pointer already carries the Log. A component that cannot be read is written as a dash, which
// shows whether it is there when the signal fires.
template <const char* kWhat, class T>
void Note(Registry& r, Entity e, void* context) {
    const T* value = r.TryGet<T>(e);
    static_cast<Log*>(context)->lines.push_back(std::string(kWhat) + " " + std::to_string(IndexOf(e)) + " " +
                                                (value ? std::to_string(value->x) : "-"));
}
// A string literal cannot be a template argument, so each text needs a named array.
constexpr char kConstruct[] = "construct";
constexpr char kUpdate[] = "update";
constexpr char kDestroy[] = "destroy";
// Speed has no member x, so Note cannot be used for it.
void NoteSpeed(Registry&, Entity e, void* context) {
    static_cast<Log*>(context)->lines.push_back("destroy speed " + std::to_string(IndexOf(e)));
}

TEST(Registry, SignalsFireInOrderAndAnUpdateIsNotRemovePlusAdd) {
    Registry r;
    Log log;
    // Held in variables so that the same function can be named again when disconnecting.
    const ECS::Handler construct = Note<kConstruct, Position>, update = Note<kUpdate, Position>,
                       destroy = Note<kDestroy, Position>;
    EXPECT_TRUE(r.OnConstruct<Position>().Connect(construct, &log));
    // A connection is the pair of handler and context. The same pair is refused the second time,
    // but one handler may be connected with different contexts.
    EXPECT_FALSE(r.OnConstruct<Position>().Connect(construct, &log));  // once
    r.OnUpdate<Position>().Connect(update, &log);
    r.OnDestroy<Position>().Connect(destroy, &log);
    r.OnDestroy<Speed>().Connect(NoteSpeed, &log);  // Speed's storage is made after Position's

    const Entity a = r.Create();
    const Entity b = r.Create();
    r.Emplace<Position>(a, 1);                                  // construct, value readable
    r.Replace<Position>(a, 2);                                  // update only
    r.EmplaceOrReplace<Position>(a, 3);                         // update only
    r.EmplaceOrReplace<Position>(b, 4);                         // construct
    r.Patch<Position>(b, [](Position& p) { p.x = 5; });         // update
    r.Replace<Position>(r.Create(), 9);                         // absent: nothing
    r.Remove<Position>(b);                                      // destroy, value still readable
    r.Emplace<Speed>(a);
    // Speed's storage was made after Position's, so its line comes first, and the Position is
    // still readable with its last value 3 when its own turn comes.
    r.Destroy(a);                                               // latest-made storage first
    EXPECT_EQ(log.lines, (std::vector<std::string>{"construct 0 1", "update 0 2", "update 0 3", "construct 1 4",
                                                   "update 1 5", "destroy 1 5", "destroy speed 0",
                                                   "destroy 0 3"}));

    log.lines.clear();
    EXPECT_TRUE(r.OnConstruct<Position>().Disconnect(construct, &log));
    EXPECT_FALSE(r.OnConstruct<Position>().Disconnect(construct, &log));
    // The handler matches but the context does not, so nothing is disconnected.
    EXPECT_FALSE(r.OnUpdate<Position>().Disconnect(update, nullptr));  // another context
    // The update handler is still connected. The log stays empty because adding a component is not
    // an update.
    r.Emplace<Position>(r.Create(), 7);
    EXPECT_TRUE(log.lines.empty());
}

struct Chain {
    Log log;
    // Holds the handler that First disconnects, which the test sets to Second.
    ECS::Handler self = nullptr;
};
void First(Registry& r, Entity, void* context) {
    auto* c = static_cast<Chain*>(context);
    c->log.lines.push_back("first");
    r.OnConstruct<Position>().Disconnect(c->self, context);  // the next handler in line
    // Null is used as a second context for the same function. First reads its context as a Chain,
    // so the test adds just one Position after this: another firing would call First with null.
    r.OnConstruct<Position>().Connect(First, nullptr);        // only from the next firing on
}
void Second(Registry&, Entity, void* context) { static_cast<Chain*>(context)->log.lines.push_back("second"); }

TEST(Registry, HandlersMayDisconnectDuringAFiring) {
    Registry r;
    Chain c;
    c.self = Second;
    r.OnConstruct<Position>().Connect(First, &c);
    r.OnConstruct<Position>().Connect(Second, &c);
    r.Emplace<Position>(r.Create());
    EXPECT_EQ(c.log.lines, (std::vector<std::string>{"first"}));
    // Second is gone, and First is there once with the Chain and once with null.
    EXPECT_EQ(r.OnConstruct<Position>().Size(), 2u);  // First twice, with two contexts
}

// --- Context and several registries -----------------------------------------------------------------

struct Counted {
    int* drops;
    int value;
    // Counts every destruction, so a temporary copy made along the way would show up in the exact
    // numbers the test expects.
    ~Counted() { ++*drops; }
};

TEST(Registry, ContextHoldsOneObjectPerType) {
    // Declared before the registry because locals are destroyed in reverse order, and the
    // registry's last Counted still writes to it when it goes.
    int drops = 0;
    Registry r;
    EXPECT_EQ(r.Ctx().Find<Counted>(), nullptr);
    EXPECT_FALSE(r.Ctx().Erase<Counted>());
    r.Ctx().Emplace<Counted>(&drops, 1);
    EXPECT_EQ(r.Ctx().Find<Counted>()->value, 1);
    // A replacement may be made from the object it replaces.
    r.Ctx().Emplace<Counted>(&drops, r.Ctx().Find<Counted>()->value + 1);
    // Only the first object was dropped; the one that replaced it, with value 2, is alive.
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(r.Ctx().Find<Counted>()->value, 2);
    r.Ctx().Emplace<int>(5);
    EXPECT_EQ(r.Ctx().Size(), 2u);
    const Registry& cr = r;
    EXPECT_EQ(*cr.Ctx().Find<int>(), 5);
    EXPECT_TRUE(r.Ctx().Erase<Counted>());
    EXPECT_EQ(drops, 2);
    EXPECT_EQ(r.Ctx().Find<Counted>(), nullptr);
    r.Ctx().Emplace<Counted>(&drops, 3);
    { Registry gone; gone.Ctx().Emplace<Counted>(&drops, 4); }
    // The third drop comes from the inner registry at the end of its block. The object with value
    // 3 still lives in the outer one.
    EXPECT_EQ(drops, 3);  // a registry drops its context with it
}

TEST(Registry, SeveralRegistriesShareNothing) {
    Registry a, b;
    Log log;
    a.OnConstruct<Position>().Connect(Note<kConstruct, Position>, &log);
    for (int i = 0; i < 3; ++i) a.Create();
    a.Destroy(E(1));
    const Entity inB = b.Create();
    EXPECT_EQ(inB, E(0));
    b.Emplace<Position>(inB, 8);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(a.Has<Position>(E(0)));
    // Index 1 was freed in one registry only, so there it comes back in version 1, while the other
    // hands it out for the first time.
    EXPECT_EQ(a.Create(), E(1, 1));
    EXPECT_EQ(b.Create(), E(1));
    a.Ctx().Emplace<int>(1);
    EXPECT_EQ(b.Ctx().Find<int>(), nullptr);
    EXPECT_FALSE(b.HasStorage<Speed>());
    a.Emplace<Speed>(E(0));
    EXPECT_FALSE(b.HasStorage<Speed>());

    // Swap trades contents, never addresses.
    a.Swap(b);
    // Each registry now answers with what the other held: identifiers, components and context.
    EXPECT_EQ(a.Get<Position>(E(0)).x, 8);
    EXPECT_EQ(b.EntityCount(), 3u);
    EXPECT_TRUE(b.Has<Speed>(E(0)));
    EXPECT_EQ(*b.Ctx().Find<int>(), 1);
    // The handler was connected through a, but its storage now belongs to b, so adding there
    // writes the line.
    b.Emplace<Position>(E(2), 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"construct 2 2"}));  // signals travel with storages
}

TEST(Registry, ClearDestroysEveryEntityKeepingThePoolOrder) {
    Registry r;
    for (int i = 0; i < 4; ++i) r.Emplace<Position>(r.Create(), i);
    // The same rule applies to the Position storage, which is packed [0 3 2] afterwards. The
    // handler is connected later, so this removal is not logged.
    r.Destroy(E(1));  // pool 0 3 2 | 1v1
    Log log;
    r.OnDestroy<Position>().Connect(Note<kDestroy, Position>, &log);
    r.Ctx().Emplace<int>(3);
    r.Clear();
    // Clear works from the last live entity to the first. Each one is then already last in the
    // live part, so no swap disturbs the pool.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"destroy 2 2", "destroy 3 3", "destroy 0 0"}));
    EXPECT_EQ(r.EntityCount(), 0u);
    EXPECT_TRUE(r.Storage<Position>().Empty());
    EXPECT_NE(r.Ctx().Find<int>(), nullptr);
    // The pool kept its order 0 3 2 1 with the versions of the three cleared entities raised;
    // index 1 had its version raised before. Only then does a new index follow.
    for (Entity want : {E(0, 1), E(3, 1), E(2, 1), E(1, 1), E(4)}) EXPECT_EQ(r.Create(), want);
}

} // namespace RegistryTest
