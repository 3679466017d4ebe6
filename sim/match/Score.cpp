/*
 * Derives each player's score and statistics from the resource slots. Setup must run first and
 * after the players exist: it creates the tables that Start, Advance and Update look for, and they
 * do nothing without them. Advance only moves the clocks; Update recounts the population, takes
 * the once-a-second samples when due, and then rebuilds the records from the slots. Of and
 * TeamAverage read those records, so they show the state of the last Update.
 */
#include "sim/Data.h"
#include "sim/match/Score.h"

#include "sim/Components.h"
#include "sim/Stances.h"
#include "sim/Players.h"
#include "sim/Timeline.h"
#include "sim/match/Victory.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Missiles.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"

#include <algorithm>
#include <span>
#include <vector>

namespace ECS::Score {

namespace {

enum class ClassKind : uint8_t { None, Civilian, Military };

// By the rules' unit class: who counts as a civilian (slot 37) and who as a soldier (slot 40).
constexpr std::array<ClassKind, 256> MakeClassKinds() {
    // Value-initialised, so every class not listed below is None, the enumerator with value 0.
    std::array<ClassKind, 256> kinds{};
    for (int c : {2, 4, 19, 20, 21}) kinds[c] = ClassKind::Civilian;
    for (int c : {0, 6, 12, 13, 22, 23, 24, 26, 28, 35, 36, 44, 45, 46, 47, 50, 51, 53, 54, 55, 56, 57})
        kinds[c] = ClassKind::Military;
    return kinds;
}
constexpr std::array<ClassKind, 256> kClassKinds = MakeClassKinds();

ClassKind KindOf(int32_t unitClass) {
    // Classes outside the table count as None instead of reading past its end.
    if (unitClass < 0 || unitClass >= static_cast<int32_t>(kClassKinds.size())) return ClassKind::None;
    return kClassKinds[static_cast<size_t>(unitClass)];
}

int64_t WholeOf(const Players::Player& p, int slot) { return Players::Resource(p, slot).Truncated(); }
// A negative slot scores 0 instead of taking points away; 47 gives 9, as the fraction is dropped.
int64_t Fifth(const Players::Player& p, int slot) { const int64_t w = WholeOf(p, slot); return w < 0 ? 0 : w / 5; }
int64_t Tenth(const Players::Player& p, int slot) { const int64_t w = WholeOf(p, slot); return w < 0 ? 0 : w / 10; }
int32_t Field(int64_t v) { return static_cast<int32_t>(v); }

// Declared ahead because CountPopulation calls it before its definition.
void SetCounts(Registry& registry, const std::array<std::array<int64_t, 2>, 9>& counts);

// Recounts from scratch on each call instead of tracking births and deaths, so the slots cannot
// drift from the world. In counts, column 0 holds civilians and column 1 soldiers; row 0 stays
// unused.
void CountPopulation(Registry& registry) {
    std::array<std::array<int64_t, 2>, 9> counts{};
    const Players::Table* table = registry.Ctx().Find<Players::Table>();
    // The kind of each (unit, player) met, looked up in the rules once a walk: the armies of a battle
    // stand mixed in the storages, so the last pair seen seldom answers the next.
    constexpr uint8_t kUnknown = 0xFF;
    std::vector<uint8_t> kinds;
    const auto kindOf = [&](const Components::Identity& id, uint8_t player) {
        ClassKind kind = ClassKind::None;
        // Nine columns per unit id, one for each player 0 to 8: unit 4 of player 2 sits at 4 * 9 +
        // 2 = 38. A negative id gets index 0 but is kept from using it by the tests around the
        // memo.
        const size_t at = id.unit >= 0 ? static_cast<size_t>(id.unit) * 9 + player : 0;
        if (id.unit >= 0 && at < kinds.size() && kinds[at] != kUnknown) {
            kind = static_cast<ClassKind>(kinds[at]);
        } else {
            // The player's own copy of the rules decides when there is a player table, so one unit
            // id may be of different kinds for two players.
            const Core::Rules::UnitRules* rules =
                table ? Players::UnitOf(*table, player, id.unit) : ECS::Data::Of(registry).Unit(id.unit);
            kind = rules ? KindOf(rules->unit_class) : ClassKind::None;
            // Ids far past the rules' rows are asked each time rather than grow the memo without bound.
            if (id.unit >= 0 && id.unit < 4096) {
                // The gap is filled with kUnknown, not 0, since 0 would read as a remembered None.
                // With ids below 4096 the memo stays within 4096 * 9 = 36864 bytes.
                if (at >= kinds.size()) kinds.resize(at + 1, kUnknown);
                kinds[at] = static_cast<uint8_t>(kind);
            }
        }
        return kind;
    };
    // Sums need no order: the owners are walked first and nature's (most of the world: trees, mines)
    // passed over before anything else is looked up, and what counts for nobody (buildings) before the
    // corpse and missile marks.
    const Storage<Components::Owner>* owners = registry.FindStorage<Components::Owner>();
    const Storage<Components::Identity>* identities = registry.FindStorage<Components::Identity>();
    // Zeros are still written, so that counts from an earlier walk do not linger in the slots.
    if (!owners || !identities) return SetCounts(registry, counts);
    const Storage<Components::Corpse>* corpses = registry.FindStorage<Components::Corpse>();
    const Storage<Components::Projectile>* projectiles = registry.FindStorage<Components::Projectile>();
    // The two spans run in parallel: values[i] is the owner of entities[i].
    const std::span<const Entity> entities = owners->Entities();
    const std::span<const Components::Owner> values = owners->Values();
    for (size_t i = 0; i < entities.size(); ++i) {
        const uint8_t player = values[i].player;
        // Also keeps player a valid row of counts and a valid memo column.
        if (player < 1 || player > 8) continue;
        const Entity e = entities[i];
        const Components::Identity* id = identities->TryGet(e);
        if (!id) continue;
        const ClassKind kind = kindOf(*id, player);
        // A storage that was never created means that no entity carries that mark.
        if (kind == ClassKind::None || (corpses && corpses->Contains(e)) || (projectiles && projectiles->Contains(e))) continue;
        ++counts[player][kind == ClassKind::Civilian ? 0 : 1];
    }
    SetCounts(registry, counts);
}

void SetCounts(Registry& registry, const std::array<std::array<int64_t, 2>, 9>& counts) {
    for (uint8_t i = 1; i <= 8; ++i) {
        Players::Player* p = Players::Find(registry, i);
        if (!p) continue;
        Players::SetResource(*p, Slots::kCivilians, Core::Fixed32::FromInt(counts[i][0]));
        Players::SetResource(*p, Slots::kSoldiers, Core::Fixed32::FromInt(counts[i][1]));
    }
}

// Slot 22 of every existing player: the percentage of tiles whose explored mask holds its bit, exact
// to 32 fraction bits and rounded down; 100 on a revealed map. The everywhere masks do not count.
void ExploredShares(Registry& registry) {
    const Vision::Map* map = Vision::MapOf(registry);
    // Leaves the slot as it was, and keeps the division by tiles from meeting a zero.
    if (!map || map->width <= 0 || map->height <= 0) return;
    // Widened before the multiplication, so the product is formed in 64 bits.
    const int64_t tiles = int64_t{map->width} * map->height;
    // Every player's count from one walk of the map.
    std::array<int64_t, 9> explored{};
    if (map->reveal == Core::Reveal::Normal)
        for (uint16_t mask : map->explored)
            for (int i = 1; i <= 8; ++i) explored[i] += (mask >> i) & 1u;
    for (uint8_t i = 1; i <= 8; ++i) {
        Players::Player* p = Players::Find(registry, i);
        if (!p) continue;
        Core::Fixed32 share = Core::Fixed32::FromInt(100);
        // Multiplication binds before the shift: 3600 of 14400 tiles give 360000 / 14400 = 25,
        // scaled by 2^32. The 128-bit step is needed because the scaled value leaves 64 bits once
        // explored * 100 reaches 2^31, at about 21.5 million tiles.
        if (map->reveal == Core::Reveal::Normal)
            share = Core::Fixed32::FromRaw(static_cast<int64_t>((static_cast<__int128>(explored[i]) * 100 << 32) / tiles));
        Players::SetResource(*p, Slots::kExplored, share);
    }
}

// Most fields are overwritten from the slots at each call. The two largest counts are kept as
// running maxima, so the record must survive from one Update to the next.
void Compute(Record& r, const Players::Player& p) {
    r.military = Field(Fifth(p, Slots::kDestroyedValue));
    int64_t economy = Tenth(p, 0) + Tenth(p, 1) + Tenth(p, 2) + Tenth(p, 3) + Fifth(p, Slots::kValueOwned);
    const int64_t tributeBalance = WholeOf(p, Slots::kTributeSent) - WholeOf(p, Slots::kTributeReceived);
    // Only a surplus of tribute sent counts: 300 sent and 50 received add 25. A surplus of 9 or
    // less adds nothing, and having received more than was sent costs nothing.
    if (tributeBalance > 9) economy += tributeBalance / 10;
    r.economy = Field(economy);
    int64_t technology = Fifth(p, Slots::kResearchSpending);
    // Ten points for each whole percent explored: 37.9 percent gives 370. A negative slot is left
    // out instead of lowering the score.
    if (Players::Resource(p, Slots::kExplored) >= Core::Fixed32{}) technology += 10 * WholeOf(p, Slots::kExplored);
    r.technology = Field(technology);
    r.society = Field(Fifth(p, Slots::kLandmarksValue));
    // The first operand is 64-bit, which carries the whole sum in 64 bits until Field narrows it.
    r.total = Field(int64_t{r.military} + r.economy + r.technology + r.society);
    r.unitsKilled = Field(WholeOf(p, 20));
    r.unitsLost = Field(WholeOf(p, 154));
    r.buildingsRazed = Field(WholeOf(p, 43));
    r.buildingsLost = Field(WholeOf(p, 155));
    r.conversions = Field(WholeOf(p, 41));
    // The peak is only as fine as the calls: an army gained and lost between two updates is not
    // seen.
    r.largestArmy = std::max(r.largestArmy, Field(WholeOf(p, Slots::kSoldiers)));
    for (int k = 0; k < 4; ++k) r.gathered[k] = Field(WholeOf(p, 166 + k));
    r.tradeIncome = Field(WholeOf(p, 101));
    r.tributeTally = Field(WholeOf(p, 53));
    r.tributeReceived = Field(WholeOf(p, Slots::kTributeReceived));
    r.explored = Field(WholeOf(p, Slots::kExplored));
    r.technologies = Field(WholeOf(p, 21));
    r.wonders = Field(WholeOf(p, Slots::kWonders));
    r.castles = Field(WholeOf(p, Slots::kCastles));
    r.relics = Field(WholeOf(p, Slots::kRelics));
    r.relicGold = Field(WholeOf(p, 100));
    r.largestCivilians = std::max(r.largestCivilians, Field(WholeOf(p, Slots::kCivilians)));
    r.survived = WholeOf(p, Slots::kSurvived) != 0 ? 1 : 0;
}

} // namespace

void Setup(Registry& registry) {
    registry.Ctx().Emplace<Table>();
    registry.Ctx().Emplace<Timeline::Table>();
    // The survived slot is raised here and cleared in Update on defeat; nothing else in this code
    // sets it.
    for (uint8_t i = 1; i <= 8; ++i)
        if (Players::Player* p = Players::Find(registry, i))
            Players::SetResource(*p, Slots::kSurvived, Core::Fixed32::FromInt(1));
}

void Start(Registry& registry) {
    if (!registry.Ctx().Contains<Table>()) return;
    // Counted first, so that the opening timeline reading sees the population slots already
    // filled.
    CountPopulation(registry);
    Timeline::Table* timeline = registry.Ctx().Find<Timeline::Table>();
    if (!timeline) return;
    for (uint8_t i = 1; i <= 8; ++i)
        if (const Players::Player* p = Players::Find(registry, i)) Timeline::Read(timeline->records[i], *p);
}

void Advance(Registry& registry, int ms) {
    Table* t = registry.Ctx().Find<Table>();
    if (!t) return;
    // Clocks restored from a saved game may stand anywhere: wrap rather than overflow.
    t->gameMs = static_cast<int32_t>(static_cast<uint32_t>(t->gameMs) + static_cast<uint32_t>(ms));
    // The second clock is cut back in Update, while gameMs keeps running and serves as the time
    // stamp for the timeline.
    t->secondMs = static_cast<int32_t>(static_cast<uint32_t>(t->secondMs) + static_cast<uint32_t>(ms));
}

void Update(Registry& registry) {
    Table* t = registry.Ctx().Find<Table>();
    if (!t) return;
    // Must precede Compute, which reads the civilian and soldier slots written here.
    CountPopulation(registry);
    if (t->secondMs >= 1000) {
        // The remainder is carried over, so sampling does not drift. A clock at 2350 becomes 350
        // and gives one sample, not two.
        t->secondMs %= 1000;
        Timeline::OncePerSecond(registry, t->gameMs);
        ExploredShares(registry);
    }
    const Victory::State* victory = Victory::Read(registry);
    for (uint8_t i = 1; i <= 8; ++i) {
        Players::Player* p = Players::Find(registry, i);
        if (!p) continue;
        // Cleared before Compute so that the record shows the defeat in the same update.
        if (victory && (victory->defeated >> i & 1u)) Players::SetResource(*p, Slots::kSurvived, Core::Fixed32{});
        Compute(t->records[i], *p);
    }
}

const Record* Of(const Registry& registry, uint8_t player) {
    const Table* t = registry.Ctx().Find<Table>();
    // The bound protects the index into records; player 0 passes it and depends on whether Find
    // knows a record for it.
    if (!t || player > 8 || !Players::Find(registry, player)) return nullptr;
    return &t->records[player];
}

// Averages the totals of the player and the allies who share the allied victory setting. Without
// that setting the player's own total is returned, and 0 without a record.
int32_t TeamAverage(const Registry& registry, uint8_t player) {
    const Record* own = Of(registry, player);
    if (!own) return 0;
    if (!Diplomacy::AlliedVictory(registry, player)) return own->total;
    int64_t sum = own->total;
    int64_t count = 1;
    for (uint8_t q = 1; q <= 8; ++q) {
        if (q == player) continue;
        const Record* other = Of(registry, q);
        // The ally must have allied victory switched on as well; one who has not is left out of
        // both sum and count.
        if (!other || !Diplomacy::Allied(registry, player, q) || !Diplomacy::AlliedVictory(registry, q)) continue;
        sum += other->total;
        ++count;
    }
    const int64_t quotient = sum / count;
    // Division truncates towards zero, so a negative sum with a remainder is lowered by one to
    // round down: -7 / 2 gives -3, then -4, while 7 / 2 stays 3.
    return static_cast<int32_t>(sum % count != 0 && sum < 0 ? quotient - 1 : quotient);
}


} // namespace ECS::Score
