/*
 * Judges the game one step at a time. Setup puts a single State in the registry context. Update
 * then puts out players without a king when regicide is on, applies the rule of the chosen victory
 * kind, and about once a second runs the conquest check. Victories go through WinFor, which ends
 * the game and sorts the players still taking part into winners and losers; Declare does the same
 * for a mask of players. The defeated mask links the steps: a player put out by an earlier one is
 * passed over by the later ones.
 */
#include "sim/match/Victory.h"

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/Timeline.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Relics.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace ECS::Victory {

namespace {

constexpr int kKillsOfFirst = 68;  // slot 68 + p: units of player p the slot's owner killed

// Bit 0 stays unused so that a player's number is its bit: player 1 is 2 and player 8 is 256,
// which is why the masks need 16 bits.
uint16_t Bit(uint8_t p) { return static_cast<uint16_t>(1u << p); }

State* Find(Registry& registry) { return registry.Ctx().Find<State>(); }

// The range test comes first, so the slot array is read only for 1 to 8.
bool Present(const State& s, uint8_t p) { return p >= 1 && p <= 8 && s.setup.players[p].present != 0; }
bool TakesPart(const State& s, uint8_t p) { return Present(s, p) && !(s.defeated & Bit(p)); }

// Countdowns come from setups and saved games of any size: lengths are worked out in 64 bits and held
// within the i32 the state keeps.
int32_t Clamped(int64_t ms) { return static_cast<int32_t>(std::clamp<int64_t>(ms, INT32_MIN, INT32_MAX)); }
// The result may fall below zero. Wonders relies on that to tell which of several ended countdowns
// ran out earliest.
int32_t CountDown(int32_t left, int ms) { return Clamped(int64_t{left} - ms); }

// Countdown years by map size when the setup gives none.
int64_t DefaultYears(int32_t tiles) {
    // Each bound belongs to the next band: 220 tiles is not below 220, so it gets 350 years, which
    // is 1,750,000 ms.
    if (tiles < 200) return 200;
    if (tiles < 220) return 300;
    if (tiles < 240) return 350;
    return 400;
}

void Notice(Registry& registry, Events::Kind kind, uint8_t player) {
    Events::Event e;
    e.kind = kind;
    e.player = player;
    Events::Emit(registry, e);
}

int32_t GameMs(const Registry& registry) {
    const Score::Table* t = registry.Ctx().Find<Score::Table>();
    return t ? t->gameMs : 0;
}

// Marks p out: defeated bit, notice 7 and a timeline note naming, among the other players q, the first
// with the most of its own units killed by itself (slot 68 + q of q), and that number; player 1 with 0
// when no one has any.
void Out(Registry& registry, State& s, uint8_t p) {
    // Nothing here tests whether p is already out; callers do, since a second call would post the
    // notice and the note again.
    s.defeated |= Bit(p);
    Notice(registry, Events::Kind::PlayerOut, p);
    int32_t killer = 1;
    int64_t most = 0;
    for (uint8_t q = 1; q <= 8; ++q) {
        const Players::Player* other = q == p ? nullptr : Players::Find(registry, q);
        if (!other) continue;
        const int64_t kills = Players::Resource(*other, kKillsOfFirst + q).Whole();
        if (kills > most) {
            most = kills;
            killer = q;
        }
    }
    Timeline::Note(registry, p, Timeline::Kind::PutOut, GameMs(registry), killer,
                   Core::Fixed32::FromInt(most), 0);
}

// Ends the game for w and whoever shares victory with it. The winner goes through the same
// SharesVictory test as the others, so it wins because that holds between a player and itself.
void WinFor(Registry& registry, State& s, uint8_t w) {
    s.gameOver = 1;
    for (uint8_t i = 1; i <= 8; ++i) {
        // A player defeated earlier stays defeated even when its ally wins: it gets neither a
        // winner bit nor a second notice.
        if (!Present(s, i) || (s.defeated & Bit(i))) continue;
        if (Diplomacy::SharesVictory(registry, i, w)) {
            s.winners |= Bit(i);
            Notice(registry, Events::Kind::PlayerWon, i);
        } else {
            Out(registry, s, i);
        }
    }
}

// Destroys everything p owns, lowest entity first; a building's destruction may already have taken
// units inside it, so each is tested again at its turn.
void Eliminate(Registry& registry, Physics::Grid& grid, uint8_t p) {
    // The entities are gathered before the first one is destroyed, because destruction can change
    // the storage the view is walking.
    std::vector<Entity> owned;
    registry.View<Components::Owner>().Each([&](Entity e, Components::Owner& o) {
        if (o.player == p) owned.push_back(e);
    });
    // Sorting makes the order depend on the entity values alone and not on how the storage happens
    // to be arranged.
    std::sort(owned.begin(), owned.end(), [](Entity a, Entity b) { return RawOf(a) < RawOf(b); });
    for (Entity e : owned) {
        if (!registry.Valid(e)) continue;
        if (registry.Has<Components::Building>(e)) {
            Buildings::Destroy(registry, grid, e, true);
            continue;
        }
        // Entities without Health, or with no hit points left, are passed over, so a unit already
        // dying is not killed twice.
        const Components::Health* h = registry.TryGet<Components::Health>(e);
        if (h && h->hitPoints > 0) Mortality::Kill(registry, grid, e);
    }
}

// Alive, or inside a holder that is.
bool InPlay(const Registry& registry, Entity e) {
    // For a garrisoned unit only the holder is asked; the unit's own state is not looked at.
    if (const Components::Garrisoned* g = registry.TryGet<Components::Garrisoned>(e))
        return registry.Valid(g->holder) && Combat::Alive(registry, g->holder);
    return Combat::Alive(registry, e);
}

bool HasKing(const Registry& registry, const State& s, uint8_t k) {
    if (s.kingUnit < 0) return false;
    bool found = false;
    // One king is enough. The walk goes on after a match, but found then skips the remaining
    // tests. A king inside a living holder counts through InPlay.
    registry.View<Components::Identity, Components::Owner>().Each(
        [&](Entity e, const Components::Identity& id, const Components::Owner& o) {
            if (!found && id.unit == s.kingUnit && o.player == k && InPlay(registry, e)) found = true;
        });
    return found;
}


// Works in three stages: note which players still have something that counts, put out those who
// have nothing, then end the game if the survivors all share victory. Players put out here keep
// what they still own, such as uncounted units, because Eliminate is not called.
void ConquestCheck(Registry& registry, State& s) {
    uint16_t inPlay = 0;
    registry.View<Components::Identity, Components::Owner>().Each(
        [&](Entity e, const Components::Identity& id, const Components::Owner& o) {
            // A player whose bit is set needs no further proof, so its other entities skip the
            // costlier tests below.
            if (o.player == 0 || o.player > 8 || (inPlay & Bit(o.player))) return;
            if (InPlay(registry, e) && !Planned(registry, e) && Counted(ECS::Data::Of(registry), id.unit))
                inPlay |= Bit(o.player);
        });
    std::vector<uint8_t> listed;
    for (uint8_t k = 1; k <= 8; ++k) {
        if (!TakesPart(s, k)) continue;
        if (inPlay & Bit(k)) listed.push_back(k);
        else Out(registry, s, k);
    }
    // The last players fell in the same check, so the game ends with no new winner.
    if (listed.empty()) {
        s.gameOver = 1;
        return;
    }
    // Every pair is tested, since sharing between 1 and 2 and between 2 and 5 does not prove it
    // between 1 and 5. A lone survivor has no pairs and passes straight through.
    for (size_t a = 0; a < listed.size(); ++a)
        for (size_t b = a + 1; b < listed.size(); ++b)
            if (!Diplomacy::SharesVictory(registry, listed[a], listed[b])) return;
    // Present counts defeated players too. The survivor of a two-player game therefore wins, while
    // a game set up with one player goes on.
    int present = 0;
    for (uint8_t k = 1; k <= 8; ++k) present += Present(s, k) ? 1 : 0;
    // The last listed player fits as the winner: WinFor asks SharesVictory(i, w), and the loop
    // above has asked exactly that, in that order, for each survivor before it.
    if (present > 1) WinFor(registry, s, listed.back());
}

// True when a Wonder countdown ended and its owner won.
bool Wonders(Registry& registry, State& s, int ms) {
    if (s.wonderUnit < 0) return false;
    uint16_t holders = 0;
    registry.View<Components::Building, Components::Identity>().Each(
        [&](Entity e, const Components::Building& b, const Components::Identity& id) {
            // Only a finished, living Wonder holds a countdown; one still being built does not
            // start it.
            if (b.complete != 1 || id.unit != s.wonderUnit || !Combat::Alive(registry, e)) return;
            const uint8_t owner = OwnerOf(registry, e);
            if (owner >= 1 && owner <= 8 && !(s.defeated & Bit(owner))) holders |= Bit(owner);
        });
    uint8_t candidate = 0;
    for (uint8_t k = 1; k <= 8; ++k) {
        // Losing the last Wonder wipes the countdown, so a later one starts again from the full
        // length.
        if (!(holders & Bit(k))) {
            s.wonderRunning &= static_cast<uint16_t>(~Bit(k));
            s.wonderMs[k] = 0;
            continue;
        }
        if (s.wonderRunning & Bit(k)) {
            s.wonderMs[k] = CountDown(s.wonderMs[k], ms);
            // The countdown furthest below zero wins, because it ended first within the step. With
            // player 2 at -4 and player 5 at -12 the candidate becomes 5; on equal values the
            // lower number stays. All players are counted down before WinFor runs, so the loop
            // order does not decide.
            if (s.wonderMs[k] <= 0 && (candidate == 0 || s.wonderMs[k] < s.wonderMs[candidate])) candidate = k;
            continue;
        }
        s.wonderRunning |= Bit(k);
        // With 100 years in the setup and a step of 16 ms the countdown starts at 500,000 - 16 =
        // 499,984. It is not tested for its end until the next step.
        s.wonderMs[k] = s.setup.wonder_years > 0 ? Clamped(int64_t{s.setup.wonder_years} * kYearMs - ms)
                                                  : Clamped(DefaultYears(s.setup.map_tiles) * kYearMs);
    }
    if (candidate == 0) return false;
    WinFor(registry, s, candidate);
    return true;
}

// True when the relic countdown ended and its holder won.
bool RelicsHeld(Registry& registry, State& s, int ms) {
    // Returns false so that each failed condition can reset and leave in one statement. Holder 0
    // makes the next hold start a full countdown.
    auto reset = [&s] {
        s.relicHolder = 0;
        s.relicMs = 0;
        return false;
    };
    if (s.relicUnit < 0) return reset();
    const Storage<Components::RelicShrine>* shrines = registry.FindStorage<Components::RelicShrine>();
    if (!shrines || shrines->Empty()) return reset();
    int64_t kept = 0;
    uint8_t holder = 0;
    bool shared = true;
    shrines->Each([&](Entity e, const Components::RelicShrine& shrine) {
        if (shrine.relics.empty()) return;
        const uint8_t owner = OwnerOf(registry, e);
        // Empty shrines have already returned, so kept is 0 only at the first shrine with relics.
        // Its owner becomes the holder the later owners are compared with.
        if (kept == 0) holder = owner;
        else if (!Diplomacy::SharesVictory(registry, owner, holder)) shared = false;
        kept += static_cast<int64_t>(shrine.relics.size());
    });
    if (kept == 0 || !shared) return reset();
    int64_t relics = 0;
    registry.View<Components::Identity>().Each([&](Entity, const Components::Identity& id) {
        if (id.unit == s.relicUnit) ++relics;
    });
    // A relic lying loose or being carried is counted among the units but not in a shrine, so the
    // totals differ and the countdown is cleared.
    if (relics != kept) return reset();

    if (s.relicHolder != holder) {
        // When the hold passes between players who share victory, the time already served is kept.
        // A holder without that tie to the previous one starts over.
        if (s.relicHolder == 0 || !Diplomacy::SharesVictory(registry, s.relicHolder, holder)) {
            s.relicHolder = holder;
            const int64_t years = s.setup.relic_years > 0 ? s.setup.relic_years : DefaultYears(s.setup.map_tiles);
            // With no years in the setup and a map of 200 tiles this is 300 years, so 1,500,000 -
            // 16 = 1,499,984 ms after a step of 16.
            s.relicMs = Clamped(years * kYearMs - ms);
            return false;
        }
        s.relicHolder = holder;
    }
    s.relicMs = CountDown(s.relicMs, ms);
    if (s.relicMs > 0) return false;
    WinFor(registry, s, holder);
    return true;
}

int64_t TotalOf(const Registry& registry, uint8_t p) {
    const Score::Record* r = Score::Of(registry, p);
    return r ? r->total : 0;
}

// True when the time limit was reached (with or without a winner).
bool TimeUp(Registry& registry, State& s) {
    const Score::Table* t = registry.Ctx().Find<Score::Table>();
    // A limit of 1200 ends the game at 600,000 ms. The product is taken in 64 bits because a large
    // limit times 500 would overflow 32. Without a score table there is no clock, so the limit is
    // not reached.
    if (s.goal.timeLimit <= 0 || !t || int64_t{s.goal.timeLimit} * 500 > t->gameMs) return false;
    uint8_t best = 0;
    int64_t bestScore = 0;
    for (uint8_t k = 1; k <= 8; ++k) {
        if (!TakesPart(s, k)) continue;
        const int64_t score = TotalOf(registry, k);
        // The test for best == 0 accepts the first player whatever its score, even 0. After that
        // only a strictly higher total replaces it, so a tie goes to the lower number.
        if (best == 0 || score > bestScore) {
            best = k;
            bestScore = score;
        }
    }
    if (best == 0) s.gameOver = 1;
    else WinFor(registry, s, best);
    return true;
}

// The lowest-numbered player at the goal wins, not the one with the most: with a goal of 1000,
// player 3 on 1000 comes before player 4 on 1500.
bool ScoreReached(Registry& registry, State& s) {
    if (s.goal.scoreGoal <= 0) return false;
    for (uint8_t k = 1; k <= 8; ++k) {
        if (!TakesPart(s, k) || TotalOf(registry, k) < s.goal.scoreGoal) continue;
        WinFor(registry, s, k);
        return true;
    }
    return false;
}

// Counts the conditions the goal sets and those that c meets, then compares the two counts at the
// end.
bool CustomMet(const Registry& registry, const State& s, uint8_t c) {
    int set = 0, met = 0;
    if (s.goal.conquest != 0) {
        ++set;
        bool all = true;
        // Conquest here means that no player still taking part is outside c's alliance. It relies
        // on defeats marked elsewhere and looks at no units itself.
        for (uint8_t k = 1; k <= 8; ++k)
            if (TakesPart(s, k) && !Diplomacy::SharesVictory(registry, k, c)) all = false;
        met += all ? 1 : 0;
    }
    if (s.goal.relicsNeeded > 0) {
        ++set;
        int64_t count = 0;
        if (const Storage<Components::RelicShrine>* shrines = registry.FindStorage<Components::RelicShrine>())
            shrines->Each([&](Entity e, const Components::RelicShrine& shrine) {
                // Relics in the shrines of c and its allies are pooled, and those still on a
                // bearer count as well.
                if (Diplomacy::SharesVictory(registry, OwnerOf(registry, e), c))
                    count += static_cast<int64_t>(shrine.relics.size());
            });
        if (const Storage<Components::RelicBearer>* bearers = registry.FindStorage<Components::RelicBearer>())
            bearers->Each([&](Entity e) {
                if (Diplomacy::SharesVictory(registry, OwnerOf(registry, e), c)) ++count;
            });
        met += count >= s.goal.relicsNeeded ? 1 : 0;
    }
    if (s.goal.exploredNeeded > 0) {
        ++set;
        bool reached = false;
        for (uint8_t k = 1; k <= 8; ++k) {
            if (!TakesPart(s, k) || !Diplomacy::SharesVictory(registry, k, c)) continue;
            const Score::Record* r = Score::Of(registry, k);
            // One ally must reach the figure alone; shares are not added. With 50 needed, allies
            // at 30 and 40 do not meet it.
            if (r && r->explored >= s.goal.exploredNeeded) reached = true;
        }
        met += reached ? 1 : 0;
    }
    // Without this, a goal with no conditions and allConditions set would compare 0 with 0 and win
    // at once.
    if (set == 0) return false;
    return s.goal.allConditions ? met == set : met > 0;
}

bool Custom(Registry& registry, State& s) {
    for (uint8_t c = 1; c <= 8; ++c) {
        if (!TakesPart(s, c) || !CustomMet(registry, s, c)) continue;
        WinFor(registry, s, c);
        return true;
    }
    return false;
}

} // namespace

void Setup(Registry& registry, const Core::GameSetup& setup) {
    State s;
    s.setup = setup;
    s.goal.scoreGoal = setup.score_goal;
    s.goal.timeLimit = setup.time_limit;
    // ECS::Data and its art tables must be in place before Setup is called, since the unit names
    // are looked up here.
    const Core::ArtTables& config = (*ECS::Data::Of(registry).art);
    s.wonderUnit = config.GetUnitIdByName("WNDR");
    s.relicUnit = config.GetUnitIdByName("RELIC");
    s.kingUnit = config.GetUnitIdByName("KINGX");
    registry.Ctx().Emplace<State>(std::move(s));
}

void SetGoal(Registry& registry, const Goal& goal) {
    // Only the goal changes; running countdowns and the defeated mask are kept.
    if (State* s = Find(registry)) s->goal = goal;
}

const State* Read(const Registry& registry) { return registry.Ctx().Find<State>(); }

// The order matters: regicide comes first, so a player who has just lost its king cannot win by
// the kind's rule in the same step. A rule that returns true has ended the game, and the early
// return keeps the conquest check from judging it again.
void Update(Registry& registry, Physics::Grid& grid, int ms) {
    State* s = Find(registry);
    if (!s || s->gameOver) return;

    if (s->setup.regicide) {
        for (uint8_t k = 1; k <= 8; ++k) {
            if (!TakesPart(*s, k) || HasKing(registry, *s, k)) continue;
            // Out comes before Eliminate, so the player already counts as defeated while its
            // possessions fall. Neither ends the game; the conquest check later finds who is left.
            Out(registry, *s, k);
            Eliminate(registry, grid, k);
        }
    }

    switch (s->setup.victory_kind) {
    case Core::VictoryKind::Standard:
        if (Wonders(registry, *s, ms) || RelicsHeld(registry, *s, ms)) return;
        break;
    case Core::VictoryKind::Conquest:
        break;
    case Core::VictoryKind::TimeLimit:
        if (TimeUp(registry, *s)) return;
        break;
    case Core::VictoryKind::Score:
        if (ScoreReached(registry, *s)) return;
        break;
    case Core::VictoryKind::Custom:
        if (Custom(registry, *s)) return;
        break;
    }

    s->checkMs = CountDown(s->checkMs, ms);
    if (s->checkMs > 0) return;
    // The overshoot is not carried over. With steps of 16 ms, 62 steps leave 8 ms and the 63rd
    // gives -8, so a check comes every 1008 ms.
    s->checkMs = kCheckMs;
    ConquestCheck(registry, *s);
}

// A site no builder has begun holds no ground and no enemy sees it: it cannot keep its owner in the
// game, or a beaten side would stay in for good behind a plan no one can strike at.
bool Planned(const Registry& registry, Entity e) {
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    return b && b->complete == 0 && b->footprintHeld == 0;
}

bool Counted(const ECS::Data& data, int32_t unit) {
    const Core::Rules::UnitRules* rules = data.Unit(unit);
    // A unit without rules counts, so gaps in the data keep a player in instead of putting it out.
    if (!rules) return true;
    switch (rules->unit_class) {
    case 2: case 19: case 20: case 21: case 27: case 39: case 49: return false;
    default: return true;
    }
}

void Resign(Registry& registry, Physics::Grid& grid, uint8_t player) {
    State* s = Find(registry);
    // The defeated test makes a repeated resignation do nothing, so the notice is posted once.
    if (!s || player < 1 || player > 8 || (s->defeated & Bit(player))) return;
    s->defeated |= Bit(player);
    Notice(registry, Events::Kind::PlayerOut, player);
    Eliminate(registry, grid, player);
}

void Declare(Registry& registry, uint16_t mask) {
    State* s = Find(registry);
    if (!s || s->gameOver) return;
    s->gameOver = 1;
    for (uint8_t i = 1; i <= 8; ++i) {
        if (!TakesPart(*s, i)) continue;
        bool shares = false;
        // The mask players need not take part themselves: mask 0x24 names 2 and 5, and either one
        // can carry a living ally to victory. An empty mask puts everyone out.
        for (uint8_t j = 1; j <= 8 && !shares; ++j)
            shares = (mask & Bit(j)) && Diplomacy::SharesVictory(registry, j, i);
        if (shares) {
            s->winners |= Bit(i);
            Notice(registry, Events::Kind::PlayerWon, i);
        } else {
            Out(registry, *s, i);
        }
    }
}

void Win(Registry& registry, uint8_t player) {
    if (State* s = Find(registry)) WinFor(registry, *s, player);
}

void Begun(Registry& registry, Entity building) {
    const State* s = Read(registry);
    if (!s || s->wonderUnit < 0) return;
    const Components::Identity* id = registry.TryGet<Components::Identity>(building);
    if (!id || id->unit != s->wonderUnit) return;
    const Components::Transform* at = registry.TryGet<Components::Transform>(building);
    Vision::Map* map = Vision::MapOf(registry);
    if (!at || !map) return;
    Buildings::ForEachFootprintTile(ECS::Data::Of(registry), id->unit, Components::TileOf(at->position.x), Components::TileOf(at->position.y),
                                    [map](int x, int y) {
                                        // A footprint can reach over the map's edge. Negative
                                        // values must be dropped before the casts below, which
                                        // would turn them into huge indices.
                                        if (x < 0 || y < 0 || x >= map->width || y >= map->height) return;
                                        const size_t tile = static_cast<size_t>(x) + static_cast<size_t>(y) * map->width;
                                        // 0x1FE is bits 1 to 8, the same bits Bit gives the
                                        // players. Or-ing keeps whatever else the tile holds.
                                        if (tile < map->explored.size()) map->explored[tile] |= 0x1FE;
                                    });
}

} // namespace ECS::Victory
