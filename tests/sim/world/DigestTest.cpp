/*
 * Compares the world digest with a second calculation that lays out the same values as bytes and
 * hashes them apart. DigestWorld supplies a small registry, the tests alter it, and
 * ReferenceDigest then walks that same registry, so a changed feed order or a changed set of
 * hashed fields shows up as a mismatch. A table of single alterations also states for each whether
 * the hash should move at all. Market prices and cheat toggles live in the registry's context and
 * fall back to fixed defaults when absent, so a default record and no record hash alike.
 */
#include "sim/world/Digest.h"

#include "sim/match/Cheats.h"
#include "sim/Components.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/sight/Fog.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Market.h"
#include "sim/units/Mortality.h"
#include "sim/units/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace ECS;
using Core::Fixed32;
using Components::Health;
using Components::Identity;
using Components::Owner;
using Components::Transform;

namespace {

// A plain byte-wise FNV-1a written apart from the digest's own code.
struct Reference {
    std::vector<uint8_t> bytes;
    // Each value takes eight bytes, lowest first, whatever its own width: a stance of 3 becomes 03
    // and seven zero bytes. Shifting keeps that order independent of the host's byte order.
    void Put(uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Widening to int64_t first copies the sign into the upper half, so -1 is fed as eight 0xFF
    // bytes. Going through uint32_t would leave the upper four bytes zero and give another hash.
    void PutSigned(int32_t v) { Put(static_cast<uint64_t>(static_cast<int64_t>(v))); }
    // The xor precedes the multiply, as FNV-1a demands, and the unsigned product wraps modulo
    // 2^64. With no bytes the start value comes back unchanged.
    uint64_t Hash() const {
        uint64_t h = 0x14650FB0739D0383ull;
        for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
        return h;
    }
};

// The digest recomputed from the registry's own ascending walk and the raw context records.
uint64_t ReferenceDigest(const Registry& r) {
    Reference ref;
    for (Entity e : r.Entities()) {
        const Identity* id = r.TryGet<Identity>(e);
        // Identity decides whether an entity counts. Without one, even its Transform or Owner is
        // left out, which is why the fog copy further down must not move the hash.
        if (!id) continue;
        ref.Put(RawOf(e));
        ref.PutSigned(id->unit);
        // Absent components are skipped with no placeholder, so an entity with only an Identity
        // feeds just two values. The previous position is not fed.
        if (const Transform* t = r.TryGet<Transform>(e)) {
            ref.Put(static_cast<uint64_t>(t->position.x.raw));
            ref.Put(static_cast<uint64_t>(t->position.y.raw));
        }
        if (const Health* h = r.TryGet<Health>(e)) ref.PutSigned(h->hitPoints);
        if (const Owner* o = r.TryGet<Owner>(e)) ref.Put(o->player);
    }
    const Players::Table* table = r.Ctx().Find<Players::Table>();
    const Diplomacy::Table* dip = r.Ctx().Find<Diplomacy::Table>();
    // Without a player table this loop adds nothing. Inactive slots are skipped as p but still
    // appear as q, so each active player feeds nine stances.
    for (int p = 0; table && p < 9; ++p) {
        const Players::Player& pl = table->players[p];
        if (!pl.active) continue;
        // Only the first four resource slots count, and a shorter list reads as 0 there. Slot 4
        // and above can change without touching the hash.
        for (int s = 0; s < 4; ++s) ref.Put(static_cast<uint64_t>(s < static_cast<int>(pl.resources.size()) ? pl.resources[s].raw : 0));
        for (int q = 0; q < 9; ++q) {
            uint8_t stance;
            // The order of the cases matters: a player's stance to itself is 0 and any pairing
            // with nature is 3, whatever a table says. Only then is the table asked, and without
            // one two active players on the same nonzero team get 0, others 3.
            if (p == q) stance = 0;
            else if (p == 0 || q == 0) stance = 3;
            else if (dip) stance = dip->stance[p][q];
            else stance = table->players[q].active && pl.team != 0 && pl.team == table->players[q].team ? 0 : 3;
            ref.Put(stance);
        }
        // The flag is reduced to 0 or 1, so a stored 7 feeds 1. Without a table, belonging to any
        // nonzero team counts as a set flag.
        ref.Put(dip ? (dip->alliedVictory[p] != 0) : (pl.team != 0));
    }
    const Market::Prices* prices = r.Ctx().Find<Market::Prices>();
    for (int i = 0; i < 3; ++i) ref.PutSigned(prices ? prices->prices[i] : (i == 2 ? 130 : 100));
    const Cheats::Toggles* toggles = r.Ctx().Find<Cheats::Toggles>();
    ref.Put(toggles ? toggles->instantBuild : 0);
    ref.Put(toggles ? toggles->commandNature : 0);
    return ref.Hash();
}

// The stock holds raw fixed-point values, and slots beyond it stay zero. It must not be longer
// than kMinResourceSlots, since the loop writes by index and does not grow the list.
Players::Player Active(uint8_t number, uint8_t team, std::vector<int64_t> stock) {
    Players::Player p;
    p.active = 1;
    p.player = number;
    p.team = team;
    p.resources.assign(Players::kMinResourceSlots, Fixed32{});
    for (size_t i = 0; i < stock.size(); ++i) p.resources[i] = Fixed32::FromRaw(stock[i]);
    return p;
}

// Coordinates are raw with 32 fractional bits: 0x500000000 is 5.0 and -0x180000000 is -1.5.
// Current and previous position start equal.
Entity Unit(Registry& r, int32_t unit, int64_t x, int64_t y, int32_t hp, uint8_t owner) {
    const Entity e = r.Create();
    r.Emplace<Identity>(e, unit);
    r.Emplace<Transform>(e, Components::Vector2D{Fixed32::FromRaw(x), Fixed32::FromRaw(y)},
                         Components::Vector2D{Fixed32::FromRaw(x), Fixed32::FromRaw(y)});
    r.Emplace<Health>(e, hp, hp, Fixed32{});
    r.Emplace<Owner>(e, owner);
    return e;
}

// Units of several shapes, three players (one of them nature, one inactive slot between).
struct DigestWorld {
    Registry r;
    Entity soldier, tree, bare;
    DigestWorld() {
        soldier = Unit(r, 74, 0x500000000, -0x180000000, 45, 1);
        tree = r.Create();
        r.Emplace<Identity>(tree, 411);
        r.Emplace<Transform>(tree);
        r.Emplace<Components::Resource>(tree, Components::Resource{.kind = 1, .amount = 100});
        bare = r.Create();
        // The negative unit id, like the -3 hit points of the next unit, makes the sign extension
        // matter in the comparison.
        r.Emplace<Identity>(bare, -1);
        Unit(r, 83, 0x700000000, 0x300000000, -3, 3);
        Players::Table& t = r.Ctx().Emplace<Players::Table>();
        t.players[0] = Active(0, 0, {1, 2, 3, 4});
        // Whole, negative, wide and tiny raw amounts together catch a feed that rounds to whole
        // units or drops the upper 32 bits.
        t.players[1] = Active(1, 2, {Fixed32::FromInt(200).raw, -7, 0x123456789, 5});
        t.players[3] = Active(3, 2, {9, 9, 9, 9});
    }
};

// The stances and flags that DigestWorld's teams give without a table (players 1 and 3 on team 2).
Diplomacy::Table TeamStances() {
    Diplomacy::Table d;
    for (auto& row : d.stance) row.fill(3);
    for (int p = 0; p < 9; ++p) d.stance[p][p] = 0;
    // Both directions are set because the digest reads each player's row separately; stance[1][3]
    // and stance[3][1] are two independent values.
    d.stance[1][3] = d.stance[3][1] = 0;
    d.alliedVictory[1] = d.alliedVictory[3] = 1;
    return d;
}

TEST(Digest, EmptyWorldIsTheStartValueFedWithTheDefaults) {
    Registry empty;
    Reference ref;
    // Three prices and two toggles make 40 bytes. With no player table, nothing stands before
    // them.
    for (int32_t v : {100, 100, 130}) ref.PutSigned(v);
    ref.Put(0);
    ref.Put(0);
    EXPECT_EQ(Digest::Of(empty), ref.Hash());
    // The fixed number catches a change made to the digest and to Reference alike, which the
    // comparison above would let through.
    EXPECT_EQ(Digest::Of(empty), 0x6C0E354D8B16B3E1ull);
}

TEST(Digest, MatchesAnIndependentRecomputation) {
    DigestWorld w;
    EXPECT_EQ(Digest::Of(w.r), ReferenceDigest(w.r));  // stances from the teams
    Diplomacy::Table& d = w.r.Ctx().Emplace<Diplomacy::Table>();
    // This also writes 1 on the diagonal and in nature's row and column, where the digest must
    // still feed 0 and 3.
    for (auto& row : d.stance) row.fill(1);
    d.stance[1][3] = 0;
    d.alliedVictory[3] = 7;
    w.r.Ctx().Emplace<Market::Prices>(std::array<int32_t, 3>{-5, 240, 77});
    // 0x8002 has a bit above the low byte, so a feed that cut the toggle to eight bits would
    // disagree.
    w.r.Ctx().Emplace<Cheats::Toggles>(uint16_t{0x8002}, uint16_t{0x10});
    EXPECT_EQ(Digest::Of(w.r), ReferenceDigest(w.r));
}

// Entities whose identity storage holds them far from ascending order, with recycled indices of every
// version byte: the digest still feeds them by ascending raw identifier.
TEST(Digest, FeedsEntitiesByRawIdentifierWhateverTheStorageOrder) {
    DigestWorld w;
    std::vector<Entity> made;
    for (int i = 0; i < 600; ++i) made.push_back(w.r.Create());
    // One index made again 256 times: version 256 is the only identifier with a top byte, and below it
    // its bits read as version 0, so ordering by the lower bytes alone puts it among the first.
    Entity again = made[7];
    // Each round relies on the registry handing back the index just freed, raising its version by
    // one. The assertion on version 256 below confirms it.
    for (int i = 0; i < 256; ++i) {
        w.r.Destroy(again);
        again = w.r.Create();
    }
    made[7] = again;
    // Slots 0, 3, 6 and so on are renewed once. Slot 7 is no multiple of 3, so it keeps its
    // version 256.
    for (size_t i = 0; i < made.size(); i += 3) {
        w.r.Destroy(made[i]);
        made[i] = w.r.Create();
    }
    ASSERT_EQ(VersionOf(made[7]), 256u);
    // Identities given in a scattered order, some taken away again (the storage swaps and pops).
    for (size_t k = 0; k < made.size(); ++k) {
        // 389 shares no factor with 600, so the steps visit each slot exactly once: 0, 389, 178,
        // 567 and onward.
        const size_t i = (k * 389) % made.size();
        w.r.Emplace<Identity>(made[i], int32_t(i));
        if (i % 5 == 0) w.r.Emplace<Owner>(made[i], uint8_t(i % 9));
    }
    for (size_t i = 0; i < made.size(); i += 11) w.r.Remove<Identity>(made[i]);
    const auto packed = w.r.FindStorage<Identity>()->Entities();
    // If the storage happened to be in order already, the comparison after this would prove
    // nothing about sorting.
    ASSERT_FALSE(std::is_sorted(packed.begin(), packed.end(), [](Entity a, Entity b) { return RawOf(a) < RawOf(b); }));
    EXPECT_EQ(Digest::Of(w.r), ReferenceDigest(w.r));
}

TEST(Digest, Sensitivities) {
    struct Case {
        const char* what;
        std::function<void(DigestWorld&)> change;
        // True when the change must alter the hash, false when it must leave it as it was.
        bool counts;
    };
    const std::vector<Case> cases = {
        {"a move of one raw unit in x", [](DigestWorld& w) { w.r.Get<Transform>(w.soldier).position.x.raw += 1; }, true},
        {"a move of one raw unit in y", [](DigestWorld& w) { w.r.Get<Transform>(w.soldier).position.y.raw -= 1; }, true},
        {"the previous position", [](DigestWorld& w) { w.r.Get<Transform>(w.soldier).previous.x.raw += 99; }, false},
        {"a fog copy", [](DigestWorld& w) {
             const Entity copy = w.r.Create();
             w.r.Emplace<Transform>(copy, w.r.Get<Transform>(w.soldier));
             w.r.Emplace<Components::Doppelganger>(copy, Components::Doppelganger{.player = 2, .owner = 1, .source = w.soldier, .unit = 74,
                                                   .position = w.r.Get<Transform>(w.soldier).position, .main = 1});
         }, false},
        {"an entity with only an identity", [](DigestWorld& w) { w.r.Emplace<Identity>(w.r.Create(), 5); }, true},
        {"a recycled index", [](DigestWorld& w) {
             const Entity old = w.soldier;
             w.r.Destroy(old);
             const Entity again = Unit(w.r, 74, 0x500000000, -0x180000000, 45, 1);
             // The rebuilt soldier has the same index and the same values, so only the version
             // within the raw identifier can account for a new hash.
             ASSERT_EQ(IndexOf(again), IndexOf(old));
             ASSERT_NE(again, old);
         }, true},
        {"one hit point", [](DigestWorld& w) { w.r.Get<Health>(w.soldier).hitPoints -= 1; }, true},
        {"the maximum hit points", [](DigestWorld& w) { w.r.Get<Health>(w.soldier).maximum += 1; }, false},
        {"the owner", [](DigestWorld& w) { w.r.Get<Owner>(w.soldier).player = 3; }, true},
        {"a unit id", [](DigestWorld& w) { w.r.Get<Identity>(w.bare).unit = 0; }, true},
        {"a path", [](DigestWorld& w) { w.r.Emplace<Components::Path>(w.soldier); }, false},
        {"a death timer", [](DigestWorld& w) { w.r.Emplace<Components::Dying>(w.soldier, 500); }, false},
        {"a tree's wood", [](DigestWorld& w) { w.r.Get<Components::Resource>(w.tree).amount -= 1; }, false},
        {"a notice", [](DigestWorld& w) {
             Events::Setup(w.r);
             Events::Emit(w.r, Events::Event{});
         }, false},
        {"one raw unit of gold", [](DigestWorld& w) { w.r.Ctx().Find<Players::Table>()->players[1].resources[3].raw += 1; }, true},
        {"nature's food", [](DigestWorld& w) { w.r.Ctx().Find<Players::Table>()->players[0].resources[0].raw += 1; }, true},
        {"housing room", [](DigestWorld& w) { w.r.Ctx().Find<Players::Table>()->players[1].resources[4].raw += 1; }, false},
        {"a team, and so a stance", [](DigestWorld& w) { w.r.Ctx().Find<Players::Table>()->players[3].team = 4; }, true},
        {"the team stances as a table", [](DigestWorld& w) { w.r.Ctx().Emplace<Diplomacy::Table>(TeamStances()); }, false},
        {"one stance in the table", [](DigestWorld& w) {
             // Starting from the table that hashes like the teams leaves the single changed stance
             // as the only difference from the untouched world.
             Diplomacy::Table d = TeamStances();
             d.stance[3][1] = 1;
             w.r.Ctx().Emplace<Diplomacy::Table>(d);
         }, true},
        {"an allied-victory flag", [](DigestWorld& w) { w.r.Ctx().Find<Players::Table>()->players[1].team = 0; }, true},
        {"a market price", [](DigestWorld& w) { w.r.Ctx().Emplace<Market::Prices>(std::array<int32_t, 3>{100, 101, 130}); }, true},
        {"the default prices", [](DigestWorld& w) { w.r.Ctx().Emplace<Market::Prices>(); }, false},
        {"a cheat toggle", [](DigestWorld& w) { w.r.Ctx().Emplace<Cheats::Toggles>(uint16_t{0}, uint16_t{2}); }, true},
        {"the default toggles", [](DigestWorld& w) { w.r.Ctx().Emplace<Cheats::Toggles>(); }, false},
        {"an inactive record", [](DigestWorld& w) { w.r.Ctx().Find<Players::Table>()->players[5].resources.assign(4, Fixed32::FromInt(1)); }, false},
    };
    for (const Case& c : cases) {
        // A fresh world per case keeps one change from hiding or causing the effect of the next.
        DigestWorld w;
        const uint64_t before = Digest::Of(w.r);
        c.change(w);
        EXPECT_EQ(Digest::Of(w.r) != before, c.counts) << c.what;
        // A hash that moves could still move wrongly, so the altered world is also recomputed.
        EXPECT_EQ(Digest::Of(w.r), ReferenceDigest(w.r)) << c.what;
    }
}

TEST(Digest, CreationOrderDoesNotCountOnlyTheIdentifiers) {
    auto fill = [](Registry& r, const std::vector<uint32_t>& order) {
        for (uint32_t index : order) {
            // Asking for exact identifiers gives both registries the same set, with index 1 at
            // version 3, while the creation order differs.
            const Entity e = r.Create(MakeEntity(index, index == 1 ? 3 : 0));
            ASSERT_NE(e, kNull);
            r.Emplace<Owner>(e, static_cast<uint8_t>(index));
            r.Emplace<Identity>(e, static_cast<int32_t>(10 + index));
            r.Emplace<Health>(e, static_cast<int32_t>(index * 7), 0, Fixed32{});
        }
    };
    Registry a, b;
    fill(a, {0, 1, 2, 3});
    fill(b, {3, 1, 0, 2});
    // The first stored entities are index 0 and index 3, which shows that the two storages really
    // are ordered differently.
    ASSERT_NE(a.Storage<Identity>().Entities()[0], b.Storage<Identity>().Entities()[0]);
    EXPECT_EQ(Digest::Of(a), Digest::Of(b));
}

TEST(Digest, PlayersWithoutARecordAddNothing) {
    Registry r;
    Players::Table& t = r.Ctx().Emplace<Players::Table>();
    t.players[2].resources.assign(256, Fixed32::FromInt(5));  // inactive
    t.players[2].team = 1;
    // Even a table with a filled but inactive slot must equal a bare registry: neither the table's
    // presence nor its 256 amounts may leave a trace.
    EXPECT_EQ(Digest::Of(r), Digest::Of(Registry{}));
}

} // namespace
