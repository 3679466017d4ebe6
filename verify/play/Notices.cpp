// "notices": one default game, stage after stage, each judged by the notices its events leave in the
// world's log: a sheep claimed from nature, a farm run out, a Wonder begun (and shown to everyone),
// production halted for want of houses (once, and anew after it resumed), a research at its building,
// Spies known as Spies, a site found taken (left as it was, unrefunded, its builder idle), a relic
// picked up.
#include "verify/play/Index.h"
#include "verify/play/PlayRules.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "core/Types.h"
#include "sim/BuildingComponents.h"
#include "sim/BuildingService.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitService.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Animals.h"
#include "sim/match/Techs.h"
#include "sim/sight/Vision.h"

#include <cstdio>
#include <functional>

namespace Verify {

// Looks for the centre of a clear square reaching `margin` tiles each way, so a margin of 5 asks
// for 11 by 11 tiles. The lambda judges one candidate and RingSpot supplies the candidates;
// callers use outX and outY only when the result is true.
bool OpenGround(const Physics::Grid& grid, int x, int y, int margin, int& outX, int& outY) {
    auto open = [&](int cx, int cy) {
        for (int ty = cy - margin; ty <= cy + margin; ++ty)
            for (int tx = cx - margin; tx <= cx + margin; ++tx) {
                // Tested before the tile is fetched, so a square hanging over the map's edge is
                // refused without reading outside the grid.
                if (!grid.OnMap(tx, ty)) return false;
                const Physics::Tile& t = grid.GetTile(tx, ty);
                if (!t.landPassable || t.obstructed) return false;
            }
        return true;
    };
    return RingSpot(open, x, y, 8, 39, outX, outY);
}

namespace {

namespace C = ECS::Components;
using ECS::Entity;
using ECS::Events::Event;
using EventKind = ECS::Events::Kind;

// Steps until the predicate accepts a notice of the kind from the step just run; false after `steps`
// steps or at once without a log.
bool Hears(ECS::Simulation& world, EventKind kind, int steps, const std::function<bool(const Event&)>& accepts) {
    for (int i = 0; i < steps; ++i) {
        world.Update(ECS::kStepMs);
        const ECS::Events::Log* log = ECS::Events::Read(world.registry);
        if (!log) return false;
        // The log can hold notices of earlier ticks too; without the tick comparison an old one
        // could satisfy a wait it has nothing to do with.
        for (const Event& e : log->events)
            if (e.tick == log->tick && e.kind == kind && accepts(e)) return true;
    }
    return false;
}

// The notices of the kind for the player over `steps` steps (fewer when the log is missing).
int Told(ECS::Simulation& world, EventKind kind, uint8_t player, int steps) {
    // Unlike Hears, this does not stop at the first match but runs every step, which is how a
    // notice given twice is caught: the callers expect exactly 1 or 0.
    int n = 0;
    for (int i = 0; i < steps; ++i) {
        world.Update(ECS::kStepMs);
        const ECS::Events::Log* log = ECS::Events::Read(world.registry);
        if (!log) return n;
        for (const Event& e : log->events)
            if (e.tick == log->tick && e.kind == kind && e.player == player) ++n;
    }
    return n;
}

// Player 1's Town Center met last in the walk of buildings.
Entity TownCentre(const ECS::Simulation& world) {
    const ECS::Registry& r = world.registry;
    const int32_t centre = UnitId(world, "RTWC");
    Entity found = ECS::kNull;
    for (Entity e : r.View<C::Building, C::Identity, C::Owner>())
        if (r.Get<C::Identity>(e).unit == centre && r.Get<C::Owner>(e).player == 1) found = e;
    return found;
}

// Player 1's population headroom, put back on every way out of the stage that empties it.
struct Headroom {
    // Must not be null and must stay valid until the guard ends, because the destructor writes
    // through it.
    ECS::Players::Player* player;
    Core::Fixed32 saved;
    explicit Headroom(ECS::Players::Player* p) : player(p), saved(ECS::Players::Resource(*p, 4)) {}
    Headroom(const Headroom&) = delete;
    Headroom& operator=(const Headroom&) = delete;
    // Puts back the amount read at construction, whatever Set was last given.
    ~Headroom() { ECS::Players::SetResource(*player, 4, saved); }
    void Set(Core::Fixed32 v) { ECS::Players::SetResource(*player, 4, v); }
};

// The stages share one world and the fields below. Sheep has to run first, since it picks the
// villager and records its home, and the later stages order that villager about and place things
// relative to that spot.
struct Stages {
    ECS::Simulation& world;
    Entity villager = ECS::kNull;
    Vector2D home{};
    int vx = 0, vy = 0;

    ECS::Registry& R() { return world.registry; }
    void Push(Core::Command c) { Give(world, std::move(c)); }

    // Sets the villager down one tile from a sheep of player 0 instead of walking it there, waits
    // for the claim, then returns it home. Both searches keep the last match they meet.
    const char* Sheep() {
        ECS::Registry& r = R();
        for (Entity e : r.View<C::Worker, C::Owner>())
            if (r.Get<C::Owner>(e).player == 1 && r.Has<C::Transform>(e)) villager = e;
        Entity sheep = ECS::kNull;
        for (Entity e : r.View<C::Owner, C::Transform>())
            if (r.Get<C::Owner>(e).player == 0 && ECS::Animals::Herdable(r, e)) sheep = e;
        if (villager == ECS::kNull || sheep == ECS::kNull) return "no villager or no sheep of Gaia's";
        home = r.Get<C::Transform>(villager).position;
        vx = static_cast<int>(home.x.Whole());
        vy = static_cast<int>(home.y.Whole());
        Vector2D beside = r.Get<C::Transform>(sheep).position;
        beside.x = beside.x + Core::Fixed32::FromInt(1);
        r.Get<C::Transform>(villager).position = beside;
        // The previous position is moved along with the current one, here and on the way back, so
        // that the jump leaves no distance between the two.
        r.Get<C::Transform>(villager).previous = beside;
        const bool heard = Hears(world, EventKind::AnimalClaimed, 186, [&](const Event& e) {
            return e.entity == sheep && e.player == 1 && e.value == 0;
        });
        // Up to 186 steps have passed, so the villager is checked again before it is touched. It
        // goes home whether or not the claim was heard, as the later sites are chosen around that
        // place.
        if (r.Valid(villager) && r.Has<C::Transform>(villager)) {
            r.Get<C::Transform>(villager).position = home;
            r.Get<C::Transform>(villager).previous = home;
        }
        return heard ? nullptr : "a sheep claimed was not told";
    }

    // Places a finished farm, for a villager at tile (50, 50) on (56, 44), and sends the villager
    // to work it. The 3720 steps are only a ceiling, as Hears returns with the first matching
    // notice.
    const char* Farm() {
        const int32_t unit = UnitId(world, "FARM");
        const Entity farm = unit < 0 ? ECS::kNull : ECS::Buildings::Place(R(), world.grid, unit, 1, vx + 6, vy - 6, true);
        if (farm == ECS::kNull) return "a farm could not be placed";
        // With a single unit left the farm runs out soon after the work begins, not after a full
        // harvest.
        if (R().Has<C::Resource>(farm)) R().Get<C::Resource>(farm).amount = 1;
        Push(Core::GatherCommand{ECS::RawOf(villager), ECS::RawOf(farm), 1});
        const bool heard = Hears(world, EventKind::ResourceExhausted, 3720, [&](const Event& e) {
            return e.entity == farm && e.player == 1 && e.value == unit;
        });
        return heard ? nullptr : "a farm run out was not told";
    }

    // The site is placed unfinished, and the order to repair it is what sends the villager to
    // begin it. The notice must name this very building, its owner and its unit id.
    const char* Wonder() {
        int wx = 0, wy = 0;
        const int32_t unit = UnitId(world, "WNDR");
        if (unit < 0 || !OpenGround(world.grid, vx, vy, 5, wx, wy)) return "a Wonder's site could not be placed";
        const Entity wonder = ECS::Buildings::Place(R(), world.grid, unit, 1, wx, wy, false);
        if (wonder == ECS::kNull) return "a Wonder's site could not be placed";
        // Taken before the order is given: had another player already explored the site, finding
        // it explored afterwards would prove nothing about the Wonder's announcement.
        bool seenBefore = false;
        for (uint8_t p = 2; p <= 8; ++p)
            if (ECS::Players::Find(R(), p) && ECS::Vision::Explored(R(), p, wx, wy)) seenBefore = true;
        Push(Core::RepairCommand{{ECS::RawOf(villager)}, ECS::RawOf(wonder), 1});
        const bool heard = Hears(world, EventKind::ConstructionBegun, 3720, [&](const Event& e) {
            return e.entity == wonder && e.player == 1 && e.value == unit;
        });
        if (!heard) return "a Wonder begun was not told";
        if (seenBefore) return "a Wonder's site was seen by the others before it was begun";
        // Numbers 2 to 8 cover the possible opponents, and those without a player record are
        // skipped.
        for (uint8_t p = 2; p <= 8; ++p)
            if (ECS::Players::Find(R(), p) && !ECS::Vision::Explored(R(), p, wx, wy)) return "a Wonder begun is not seen by every player";
        return nullptr;
    }

    // Counts halt notices over three spells without headroom: the Town Center alone, then the
    // Barracks as well, then the Town Center again after room was given back. The expected counts
    // are 1, 0 and 1, as the notice belongs to the player's halt and not to each building.
    const char* Halted() {
        ECS::Players::Player* p1 = ECS::Players::Find(R(), 1);
        const int32_t vill = UnitId(world, "VMBAS"), spear = UnitId(world, "SPRMN");
        const Entity centre = TownCentre(world);
        int bx = 0, by = 0;
        const bool open = OpenGround(world.grid, vx, vy, 3, bx, by);
        const int32_t brks = UnitId(world, "BRKS");
        const Entity barracks = open && brks >= 0 ? ECS::Buildings::Place(R(), world.grid, brks, 1, bx, by, true) : ECS::kNull;
        if (!open || !p1 || centre == ECS::kNull || barracks == ECS::kNull) return "no Town Center or Barracks to train at";
        // Food is added so that housing, not the price, is what holds the units back.
        ECS::Players::AddStock(*p1, Core::ResourceType::Food, 1000);
        int first = 0, second = 0, third = 0;
        {
            Headroom room(p1);
            const Core::Fixed32 h = room.saved;
            room.Set(Core::Fixed32{});
            ECS::Production::Enqueue(R(), centre, vill, 1);
            first = Told(world, EventKind::ProductionHalted, 1, 124);
            ECS::Production::Enqueue(R(), barracks, spear, 1);
            second = Told(world, EventKind::ProductionHalted, 1, 124);
            // Ten places above the saved headroom let production go on. The count of this run is
            // dropped, as it only passes time so that the next halt is a new one.
            room.Set(h + Core::Fixed32::FromInt(10));
            Told(world, EventKind::ProductionHalted, 1, 124);
            room.Set(Core::Fixed32{});
            ECS::Production::Enqueue(R(), centre, vill, 1);
            // All 3720 steps are run even after the notice comes, so a repeated one would make
            // this 2 and fail.
            third = Told(world, EventKind::ProductionHalted, 1, 3720);
        }
        // The counts are judged after the guard's scope has closed, so the headroom is back before
        // any of these returns.
        if (first != 1) return "production halted for want of houses was not told once";
        if (second != 0) return "a second building halted was told again";
        if (third != 1) return "production halted anew was not told";
        return nullptr;
    }

    // Buys one tech at the Town Center and requires the notice to carry that building as well as
    // the tech's number, 22, which is Loom.
    const char* Research() {
        const Entity centre = TownCentre(world);
        ECS::Players::Player* p1 = ECS::Players::Find(R(), 1);
        if (centre == ECS::kNull || !p1) return "no Town Center to research at";
        ECS::Players::AddStock(*p1, Core::ResourceType::Gold, 500);
        ECS::Players::AddStock(*p1, Core::ResourceType::Food, 500);
        // Units left in the queue by the stage before would delay the research. They are cancelled
        // from the back, so with two waiting index 1 goes first and then 0; a refused cancel
        // breaks out, since the count would otherwise never reach zero.
        while (R().Has<C::ProductionQueue>(centre) && R().Get<C::ProductionQueue>(centre).count > 0)
            if (!ECS::Production::Cancel(R(), centre, R().Get<C::ProductionQueue>(centre).count - 1, 1)) break;
        ECS::Production::EnqueueTech(R(), centre, 22, 1);
        const bool heard = Hears(world, EventKind::ResearchFinished, 3720, [&](const Event& e) {
            return e.player == 1 && e.value == 22 && e.entity == centre;
        });
        return heard ? nullptr : "research finished was not told with its building";
    }

    // Needs no steps, as it asks the game data alone. The second question matters as much as the
    // first: a test that said yes to every tech would pass with 408 only.
    const char* Spies() {
        if (!ECS::Techs::Spies(*world.data, 408)) return "Spies is not known as Spies";
        if (ECS::Techs::Spies(*world.data, 22)) return "Loom is taken for Spies";
        return nullptr;
    }

    // Orders a building, puts an enemy house on the same tiles before the builder gets there, and
    // checks what becomes of the notice, the site, the wood and the villager.
    const char* Taken() {
        ECS::Players::Player* p1 = ECS::Players::Find(R(), 1);
        const int32_t camp = UnitId(world, "SMIL"), house = UnitId(world, "HOUS");
        // Zero stands for no enemy found, which works because the search starts at player 2. The
        // loop stops at the first player not allied with player 1.
        uint8_t enemy = 0;
        for (uint8_t p = 2; p <= 8 && !enemy; ++p)
            if (ECS::Players::Find(R(), p) && !ECS::Diplomacy::Allied(R(), 1, p)) enemy = p;
        int sx = 0, sy = 0;
        if (!enemy || !p1 || !OpenGround(world.grid, vx, vy, 3, sx, sy)) return "no enemy or open ground to try a taken site with";
        ECS::Players::AddStock(*p1, Core::ResourceType::Wood, 500);
        Push(Core::BuildCommand{ECS::RawOf(villager), camp, sx, sy, 1});
        // One step lets the order be carried out, so that the site exists and can be looked up
        // below.
        world.Update(ECS::kStepMs);
        Entity site = ECS::kNull;
        // A site whose footprint is not yet held is one that has been laid out but not begun,
        // which sets it apart from any standing building of the same kind.
        for (Entity e : R().View<C::Building, C::Identity, C::Owner>())
            if (R().Get<C::Identity>(e).unit == camp && R().Get<C::Owner>(e).player == 1 && !R().Get<C::Building>(e).footprintHeld)
                site = e;
        // Read after the order has been carried out and before the house goes up, so the price is
        // already gone and a refund would show as a difference at the end.
        const int64_t wood = ECS::Players::Resource(*p1, 1).raw;
        if (house >= 0) ECS::Buildings::Place(R(), world.grid, house, enemy, sx, sy, true);
        // Runs all 1240 steps, giving the villager time to arrive and any second notice time to
        // appear.
        const int told = Told(world, EventKind::SiteTaken, 1, 1240);
        if (site == ECS::kNull) return "a Lumber Camp ordered was not laid out";
        if (told != 1) return "a building site found taken was not told once";
        if (!R().Valid(site) || !R().Has<C::Building>(site) || R().Get<C::Building>(site).footprintHeld)
            return "a site found taken was not left as it was";
        if (ECS::Players::Resource(*p1, 1).raw != wood) return "a site found taken was refunded";
        // State 0 is the idle one; a builder still walking to the site or trying to build would
        // show another.
        if (!R().Valid(villager) || !R().Has<C::Worker>(villager) || R().Get<C::Worker>(villager).state != 0)
            return "a builder turned away was not idle";
        return nullptr;
    }

    // Spawns both parties three tiles apart on one row: with the home at (50, 50) the relic lies
    // at (44, 56) and the monk stands at (47, 56). The relic belongs to player 0 and the monk to
    // player 1.
    const char* Relic() {
        const int32_t relicUnit = UnitId(world, "RELIC"), monkUnit = UnitId(world, "MONKX");
        auto at = [&](int dx, int dy) {
            return Vector2D{home.x + Core::Fixed32::FromInt(dx), home.y + Core::Fixed32::FromInt(dy)};
        };
        const Entity relic = relicUnit < 0 ? ECS::kNull : ECS::Units::Spawn(R(), relicUnit, 0, at(-6, 6));
        const Entity monk = monkUnit < 0 ? ECS::kNull : ECS::Units::Spawn(R(), monkUnit, 1, at(-3, 6));
        // Covers both a unit name that was not found, which left a null entity, and a spawn that
        // gave none.
        if (!R().Valid(relic) || !R().Valid(monk)) return "no relic or monk to try";
        Push(Core::RelicCommand{ECS::RawOf(monk), ECS::RawOf(relic), 1});
        const bool heard = Hears(world, EventKind::RelicPickedUp, 930, [&](const Event& e) {
            // The monk is the subject of the notice and the relic its other party, so a notice
            // with the two swapped is not accepted.
            return e.entity == monk && e.other == relic && e.player == 1;
        });
        return heard ? nullptr : "a relic picked up was not told";
    }
};

// Stops at the first stage that gives a reason, because the later ones build on the world it
// leaves. The order of the list matters: Sheep sets the shared fields, and Research clears the
// queue that Halted filled.
const char* JudgeNotices() {
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup())) return "the world did not start";
    Stages s{world};
    for (auto stage : {&Stages::Sheep, &Stages::Farm, &Stages::Wonder, &Stages::Halted, &Stages::Research, &Stages::Spies,
                       &Stages::Taken, &Stages::Relic})
        if (const char* why = (s.*stage)()) return why;
    return nullptr;
}

} // namespace

bool CheckNotices() {
    const char* why = JudgeNotices();
    // The command queue is shared by the whole process, so orders still waiting when a stage ended
    // early are thrown away here and cannot reach the world of another check.
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("notices=%s\n", why ? why : "ok");
    return why == nullptr;
}

} // namespace Verify
