// Repair: one villager mends a Barracks at the repairer's rate and pays half its cost a hit point, a
// crew of three mends at twice that, a trebuchet is mended at a quarter pace for its gold, a repair
// stops when the wood runs out, and nobody may be set to mend an enemy's building or a ram.
#include "verify/rules/Index.h"
#include "verify/kit/Shared.h"

#include "core/GameSetup.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/CombatComponents.h"
#include "sim/Data.h"
#include "sim/Players.h"
#include "sim/UnitComponents.h"
#include "sim/UnitService.h"
#include "sim/match/Execute.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

namespace {

using ECS::Entity;
namespace C = ECS::Components;

constexpr uint8_t kRepairerSet = 11;

// Seconds of 62 ticks from the first tick the target's hit points rose to the tick it was whole; 0 when
// it was whole without rising, -1 when it is not whole after 12,400 ticks. `became` is set when a
// listed villager works in the repairer's art.
double TimeToMend(ECS::Simulation& world, Entity target, bool& became, const std::vector<Entity>& villagers) {
    ECS::Registry& r = world.registry;
    const int32_t h0 = r.Get<C::Health>(target).hitPoints;
    int d = -1;
    for (int i = 0; i < 12400; ++i) {
        world.Update(ECS::kStepMs);
        if (!r.Valid(target)) return -1;
        const C::Health& h = r.Get<C::Health>(target);
        if (d < 0 && h.hitPoints > h0) d = i;
        for (Entity v : villagers) {
            const C::Worker* w = r.Valid(v) ? r.TryGet<C::Worker>(v) : nullptr;
            const C::Animation* a = r.Valid(v) ? r.TryGet<C::Animation>(v) : nullptr;
            if (w && w->working && a && static_cast<uint8_t>(a->villagerJob) == kRepairerSet) became = true;
        }
        // Both end ticks count: a first rise at tick 100 and a whole target at tick 719 give 620
        // ticks, or 10 seconds. The rise is tested before this line, so a target mended in a
        // single tick gives 1/62 and not 0.
        if (h.hitPoints >= h.maximum) return d < 0 ? 0.0 : (i - d + 1) / 62.0;
    }
    return -1;
}

bool Within(double v, double centre, double slack) { return v >= centre - slack && v <= centre + slack; }

struct Scene {
    ECS::Simulation& world;
    int32_t barracks, villager, trebuchet, ram;
    int X, Y;
};

// Gives the fixed-point amount, so that parts of a unit charged during a repair are not lost. The
// scenes below read slot 1 for wood and slot 3 for gold.
Core::Fixed32 Slot(const ECS::Registry& r, int slot) {
    const ECS::Players::Player* p = ECS::Players::Find(r, 1);
    return p ? ECS::Players::Resource(*p, slot) : Core::Fixed32{};
}
// Positive when the stock went down. Dividing the raw difference by 2^32 turns it back into units
// of the resource.
double Spent(Core::Fixed32 before, Core::Fixed32 after) {
    return static_cast<double>(static_cast<float>(static_cast<double>(before.raw - after.raw) / 4294967296.0));
}

// Half is rounded down: a maximum of 1201 would leave 600 hit points and 601 to mend, which is why
// the scenes work out the maximum less its half. If nothing could be placed, the invalid entity is
// returned for the caller to test.
Entity Damaged(Scene& s, uint8_t player, int x, int y) {
    const Entity b = ECS::Buildings::Place(s.world.registry, s.world.grid, s.barracks, player, x, y, true);
    if (s.world.registry.Valid(b)) {
        C::Health& h = s.world.registry.Get<C::Health>(b);
        h.hitPoints = h.maximum / 2;
    }
    return b;
}

Entity Villager(Scene& s, int x, int y) { return ECS::Units::Spawn(s.world.registry, s.villager, 1, Centre(x, y)); }

// The order is given as player 1 whoever owns the target, which the last scene needs when it
// points at an enemy's Barracks.
void RepairOrder(Scene& s, const std::vector<Entity>& units, Entity target) {
    Core::RepairCommand command;
    for (Entity e : units) command.units.push_back(ECS::RawOf(e));
    command.target = ECS::RawOf(target);
    command.player = 1;
    // Handled alone: the repair handler is judged alone, its pace measured from the order on.
    Handle(s.world, command);
}

// Plays five scenes in one world and returns the first failure, or null when all pass. Villagers
// of earlier scenes are not removed, so each scene gives its orders only to villagers it spawned
// itself.
const char* Repair(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    const Physics::Grid& g = world.grid;
    Scene s{world, UnitId(world, "BRKS"), UnitId(world, "VMBAS"), UnitId(world, "PTREB"), UnitId(world, "BTRAM"), 0, 0};
    const Core::Rules::UnitRules* rb = s.barracks < 0 ? nullptr : world.data->Unit(s.barracks);
    const Core::Rules::UnitRules* rt = s.trebuchet < 0 ? nullptr : world.data->Unit(s.trebuchet);
    // The trebuchet needs two costs because its gold is read from costs[1] below.
    if (!rb || !rt || rb->cost_count < 1 || rt->cost_count < 2 || s.villager < 0 || s.ram < 0)
        return "no Barracks, villager, trebuchet or ram in the tables";
    // Fighters of player 0 are removed over the whole map, so that they cannot disturb the timed
    // repairs. They are listed first, so the view is not changed while it is being read.
    std::vector<Entity> wild;
    for (Entity e : r.View<C::Combat, C::Owner>())
        if (r.Get<C::Owner>(e).player == 0) wild.push_back(e);
    for (Entity e : wild) r.Destroy(e);

    s.X = g.width / 2;
    s.Y = g.height / 2;
    if (g.width < 2 || !OpenRing(g, s.X, s.Y, 0, g.width / 2 - 1, 12, 12)) return "no open ground";
    ECS::Players::Player* me = ECS::Players::Find(r, 1);
    if (!me) return "no player";
    ECS::Players::AddStock(*me, Core::ResourceType::Wood, 2000);
    ECS::Players::AddStock(*me, Core::ResourceType::Gold, 2000);
    const int X = s.X, Y = s.Y;
    // Held as doubles so that the rates and charges below do not lose fractions to whole-number
    // division.
    const double ab = rb->costs[0].amount, hb = rb->hp, at = rt->costs[1].amount, ht = rt->hp;

    {
        const Entity b = Damaged(s, 1, X - 5, Y - 5);
        const Entity v = Villager(s, X, Y + 4);
        if (!r.Valid(b) || !r.Valid(v)) return "no Barracks or villager for the repair";
        const int32_t most = r.Get<C::Health>(b).maximum;
        const double mended = most - most / 2;
        const Core::Fixed32 w0 = Slot(r, 1);
        RepairOrder(s, {v}, b);
        bool became = false;
        const double t = TimeToMend(world, b, became, {v});
        const double spent = Spent(w0, Slot(r, 1));
        if (t < 0) return "a villager did not mend a damaged Barracks";
        // With a maximum of 1200, 600 hit points at 12.5 a second would take 48 seconds, give or
        // take one.
        if (!Within(t, mended / 12.5, 1)) return "a villager did not mend at the repairer's rate";
        if (!became) return "a villager repairing did not become the repairer";
        // Mending the whole maximum would cost half the price. For a price of 100 and 1200 hit
        // points, mending 600 costs 100 * 600 / 2400 = 25.
        if (!Within(spent, ab * mended / (hb * 2), 1)) return "a repair was not charged half the cost a hit point";
        // TimeToMend returns in the tick the Barracks becomes whole, so the villager must have
        // stopped by the end of that same tick.
        if (r.Get<C::Worker>(v).state != 0) return "a repairer did not stop when the Barracks was whole";
    }
    {
        const Entity b = Damaged(s, 1, X + 5, Y - 5);
        const std::vector<Entity> crew{Villager(s, X, Y + 4), Villager(s, X + 1, Y + 4), Villager(s, X + 2, Y + 4)};
        if (!r.Valid(b)) return "no Barracks for the crew";
        const int32_t most = r.Get<C::Health>(b).maximum;
        RepairOrder(s, crew, b);
        bool became = false;
        const double t = TimeToMend(world, b, became, crew);
        if (t < 0) return "a crew did not mend a damaged Barracks";
        // Three villagers together make 25 a second, twice the 12.5 of one and not three times:
        // 600 hit points would take 24 seconds.
        if (!Within(t, (most - most / 2) / 25.0, 1.5)) return "a crew did not mend at the crew rate";
    }
    {
        const Entity tr = ECS::Units::Spawn(r, s.trebuchet, 1, Centre(X, Y + 8));
        const Entity v = Villager(s, X, Y + 4);
        if (!r.Valid(tr) || !r.Valid(v)) return "no trebuchet or villager for the repair";
        C::Health& h = r.Get<C::Health>(tr);
        h.hitPoints = h.maximum / 2;
        const double mended = h.maximum - h.maximum / 2;
        const Core::Fixed32 g0 = Slot(r, 3);
        RepairOrder(s, {v}, tr);
        bool became = false;
        const double t = TimeToMend(world, tr, became, {v});
        const double spent = Spent(g0, Slot(r, 3));
        if (t < 0) return "a villager did not mend a trebuchet";
        // 3.125 is a quarter of 12.5, so 75 hit points would take 24 seconds.
        if (!Within(t, mended / 3.125, 1.5)) return "a trebuchet was not mended at a quarter pace";
        if (!Within(spent, at * mended / (ht * 2), 1)) return "a trebuchet's repair was not charged its gold";
    }
    {
        const Entity b = Damaged(s, 1, X - 5, Y + 10);
        const Entity v = Villager(s, X, Y + 4);
        if (!r.Valid(b) || !r.Valid(v)) return "no Barracks or villager for the dry repair";
        const int32_t h = r.Get<C::Health>(b).hitPoints, most = r.Get<C::Health>(b).maximum;
        ECS::Players::SetResource(*ECS::Players::Find(r, 1), 1, Core::Fixed32::FromInt(5));
        RepairOrder(s, {v}, b);
        // The full 3720 ticks, 60 seconds, are run unless the Barracks becomes whole first, so a
        // repair that merely paused has time to go on and be noticed.
        for (int i = 0; i < 3720 && r.Get<C::Health>(b).hitPoints < most; ++i) world.Update(ECS::kStepMs);
        const int32_t now = r.Get<C::Health>(b).hitPoints;
        // A hit point costs ab / (2 * hb) wood, so the 5 wood set above buys 10 * hb / ab of them.
        // With 1200 hit points and a price of 100 that is 120, and a gain of 119 to 121 passes.
        const int32_t e = static_cast<int32_t>(hb * 10.0 / ab);
        const char* why = nullptr;
        if (now >= most) why = "a repair went on with no wood to pay for it";
        else if (now - h < e - 1 || now - h > e + 1) why = "a repair stopped before the wood ran out";
        else if (r.Get<C::Worker>(v).state != 0) why = "a repairer out of wood did not stop";
        // The wood is put back before the verdict is returned, so that in the next scene a refusal
        // cannot come from an empty stock.
        ECS::Players::AddStock(*ECS::Players::Find(r, 1), Core::ResourceType::Wood, 2000);
        if (why) return why;
    }
    {
        const Entity theirs = ECS::Buildings::Place(r, world.grid, s.barracks, 2, X + 5, Y + 10, true);
        const Entity ram = ECS::Units::Spawn(r, s.ram, 1, Centre(X + 3, Y + 8));
        const Entity v = Villager(s, X, Y + 4);
        if (!r.Valid(theirs) || !r.Valid(ram) || !r.Valid(v)) return "no enemy Barracks, ram or villager";
        r.Get<C::Health>(theirs).hitPoints = 100;
        r.Get<C::Health>(ram).hitPoints = 50;
        RepairOrder(s, {v}, theirs);
        // No tick runs after either order, so s1 and s2 show what the handler itself decided.
        // State 5 is the one a repairing villager would be in.
        const uint8_t s1 = r.Get<C::Worker>(v).state;
        RepairOrder(s, {v}, ram);
        const uint8_t s2 = r.Get<C::Worker>(v).state;
        if (s1 == 5) return "a villager was set to repair an enemy's building";
        if (s2 == 5) return "a villager was set to repair a ram, which the dat's tasks do not name";
    }
    return nullptr;
}

} // namespace

bool CheckRepair() {
    std::string verdict;
    {
        ECS::Simulation world;
        const char* why = StartGame(world, Core::DefaultSetup()) ? Repair(world) : "no world";
        verdict = why ? why : "ok";
    }
    std::printf("repair=%s\n", verdict.c_str());
    return verdict == "ok";
}

} // namespace Verify
