/*
 * Samples each player's army and civilians every 25 seconds and notes battles and other events.
 * OncePerSecond drives the sampling: it compares tally slots with the values stored at the
 * previous sample and starts, extends or ends a battle. An ended battle of enough weight goes
 * through Note, which also limits how many battles are kept. The state lives in the registry
 * context's Table, one Record per player.
 */
#include "sim/Timeline.h"

#include "sim/Players.h"

#include <algorithm>

namespace ECS::Timeline {

namespace {

// The named indices below follow this order: kKilledValue = 5 is slot 170. Reordering one without
// the other mixes up the tallies.
constexpr std::array<int, 10> kLastSlots = {43, 172, 155, 153, 20, 170, 154, 152, 164, 165};
// Indices into Record::last.
constexpr int kRazedValue = 1, kBuildingsLostValue = 3, kKilledValue = 5, kLostValue = 7;
constexpr int kUnitsValue = 8, kBuildingsValue = 9;
constexpr int kKilledValueFirst = 110, kRazedValueFirst = 126;
constexpr int kSoldiers = 40, kCivilians = 37;

// 0.15 as the data tables would hold it: the 3/20 share of one period truncates to exactly this, so a
// battle of one such share is noted.
constexpr Core::Fixed32 kNotedWeight = Core::FromThousandths(150);

int32_t WholeOf(const Players::Player& p, int slot) {
    return static_cast<int32_t>(Players::Resource(p, slot).Truncated());
}

// The player whose tallies against grew most since they were stored (the first on a tie); with
// nothing owned at the last sample, the first whose tallies grew at all. 0 when none grew.
int32_t MainOpponent(const Record& r, const Players::Player& p, int64_t owned) {
    int32_t best = 0;
    int64_t bestQ = 0;
    for (int j = 0; j < 8; ++j) {
        const int64_t q = (int64_t{WholeOf(p, kKilledValueFirst + j)} - r.killedValue[j]) +
                          (int64_t{WholeOf(p, kRazedValueFirst + j)} - r.razedValue[j]);
        if (q <= 0) continue;
        if (owned <= 0) return j + 1;
        if (q > bestQ) {
            bestQ = q;
            best = j + 1;
        }
    }
    return best;
}

} // namespace

void Note(Registry& registry, uint8_t player, Kind kind, int time, int value, Core::Fixed32 amount, int mark) {
    Table* table = registry.Ctx().Find<Table>();
    if (!table || player < 1 || player > 8) return;
    Record& r = table->records[player];
    if (r.samples.empty()) return;
    Event e{.kind = kind, .sample = static_cast<int32_t>(r.samples.size()), .time = time, .value = value, .amount = amount, .mark = mark};
    if (kind == Kind::Battle) e.mark = 1;
    r.events.insert(r.events.begin(), e);
    if (kind != Kind::Battle) return;

    std::vector<size_t> battles;  // newest first
    for (size_t i = 0; i < r.events.size(); ++i)
        if (r.events[i].kind == Kind::Battle) battles.push_back(i);
    if (battles.size() <= static_cast<size_t>(kMaxBattles)) return;
    // battles[0] is the new battle and the default to go. Weights 0.5 (new), 0.3, 0.4, 0.2
    // (oldest) drop the 0.3; with a new one of 0.25 neither 0.3 nor 0.4 is lighter, so the new one
    // goes.
    size_t drop = battles[0];
    for (size_t k = 1; k < static_cast<size_t>(kMaxBattles); ++k) {
        const Event& candidate = r.events[battles[k]];
        if (candidate.amount < e.amount && (drop == battles[0] || candidate.amount < r.events[drop].amount))
            drop = battles[k];
    }
    r.events.erase(r.events.begin() + static_cast<std::ptrdiff_t>(drop));
}

void Read(Record& record, const Players::Player& player) {
    const int64_t soldiers = Players::Resource(player, kSoldiers).Truncated();
    const int64_t civilians = Players::Resource(player, kCivilians).Truncated();
    // 12 soldiers and 30 civilians pack to 0x000C001E. Each count keeps only its low 16 bits, so
    // 65536 reads as 0.
    Sample s = 0;
    if (soldiers + civilians >= 0)
        s = (static_cast<uint32_t>(soldiers & 0xFFFF) << 16) | static_cast<uint32_t>(civilians & 0xFFFF);
    record.samples.push_back(s);
}

void OncePerSecond(Registry& registry, int time) {
    Table* table = registry.Ctx().Find<Table>();
    if (!table) return;
    for (uint8_t i = 1; i <= 8; ++i) {
        const Players::Player* p = Players::Find(registry, i);
        if (!p) continue;
        Record& r = table->records[i];
        // From 0, calls 1 to 24 only count; the 25th finds 24 + 1 above the limit, takes 24 off
        // and goes on to sample.
        if (r.seconds + 1 <= kSampleSeconds - 1) {
            ++r.seconds;
            continue;
        }
        r.seconds -= kSampleSeconds - 1;
        Read(r, *p);

        std::array<int32_t, 10> now{};
        for (size_t k = 0; k < now.size(); ++k) now[k] = WholeOf(*p, kLastSlots[k]);
        // What the player owned at the previous sample, since last is replaced only further down.
        const int64_t owned = int64_t{r.last[kUnitsValue]} + r.last[kBuildingsValue];
        const int64_t destroyed = (int64_t{now[kKilledValue]} - r.last[kKilledValue]) +
                                  (int64_t{now[kRazedValue]} - r.last[kRazedValue]);
        const int64_t fought = destroyed + (int64_t{now[kLostValue]} - r.last[kLostValue]) +
                               (int64_t{now[kBuildingsLostValue]} - r.last[kBuildingsLostValue]);

        // With 1000 owned, 120 destroyed is enough (120 * 25 = 3000). Losses alone open no battle
        // but add to its weight: 120 destroyed and 30 lost make 0.15, just enough to be noted.
        if (owned > 0 && destroyed * kSampleSeconds >= owned * 3) {
            r.inBattle = 1;
            r.battleWeight += Core::Fixed32::FromInt(fought) / Core::Fixed32::FromInt(owned);
        } else if (r.inBattle) {
            // Must come before the tallies below are stored, as MainOpponent compares against the
            // old ones.
            if (r.battleWeight >= kNotedWeight)
                Note(registry, i, Kind::Battle, time, MainOpponent(r, *p, owned), r.battleWeight, 0);
            r.inBattle = 0;
            r.battleWeight = Core::Fixed32{};
        }
        r.last = now;
        // Held still during a battle, so at its end MainOpponent sees the growth over the whole
        // battle, not just the last 25 seconds.
        if (!r.inBattle) {
            for (int j = 0; j < 8; ++j) {
                r.killedValue[j] = WholeOf(*p, kKilledValueFirst + j);
                r.razedValue[j] = WholeOf(*p, kRazedValueFirst + j);
            }
        }
    }
}

const Table* Read(const Registry& registry) { return registry.Ctx().Find<Table>(); }

} // namespace ECS::Timeline
