// "diplomacy": two short games. With teams locked: the stances the teams set, kept against orders, the
// team bonuses reaching the team alone, the team mate's home on the map and a team winning together.
// With free diplomacy: a one-sided stance told once, soldiers by their owner's stance in four
// skirmishes, sight shared through Cartography and mutual alliance (and what stays of it), and allies
// winning together only when both chose allied victory.
#include "verify/play/Index.h"
#include "verify/play/PlayRules.h"
#include "verify/kit/Shared.h"

#include "core/CommandQueue.h"
#include "core/GameSetup.h"
#include "sim/CombatComponents.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitService.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/sight/Vision.h"

#include <cstdio>
#include <vector>

namespace Verify {

namespace {

namespace C = ECS::Components;
using ECS::Entity;

// Raw fractions of a tile, about 1/3 and 1/5 of 2^32, that set units down off the tile's corner
// and centre.
constexpr int64_t kThird = 0x55555555, kFifth = 0x33333333;
// The stance values as the diplomacy command takes them; 2 is not used here.
constexpr uint8_t kAlly = 0, kNeutral = 1, kEnemy = 3;

// Gives -1 for a unit that is gone, which is below any count taken while it lived, so a killed
// unit also passes as hurt.
int HpDiplomacy(const ECS::Registry& r, Entity e) { return r.Valid(e) && r.Has<C::Health>(e) ? r.Get<C::Health>(e).hitPoints : -1; }
bool Fighting(const ECS::Registry& r, Entity e, Entity target) {
    return r.Valid(e) && r.Has<C::Combat>(e) && r.Get<C::Combat>(e).state != 0 && r.Get<C::Combat>(e).target == target;
}
// False for a unit that is gone, so asking whether a soldier is idle also proves that it is still
// there.
bool IdleDiplomacy(const ECS::Registry& r, Entity e) { return r.Valid(e) && r.Has<C::Combat>(e) && r.Get<C::Combat>(e).state == 0; }

// The centre nearest (x, y) on square rings up to 29 of a 7 x 5 patch of land; false, x and y as they
// were, when none.
bool OpenPatch(const Physics::Grid& grid, int& x, int& y) { return OpenRing(grid, x, y, 0, 29, 3, 2); }

bool OverDiplomacy(const ECS::Victory::State* v) { return v && v->gameOver; }
// Bit p stands for player p: a mask of 6 means players 1 and 2. Without a state the answer is no.
bool WonDiplomacy(const ECS::Victory::State* v, uint8_t p) { return v && (v->winners >> p & 1u); }
bool OutDiplomacy(const ECS::Victory::State* v, uint8_t p) { return v && (v->defeated >> p & 1u); }

// Sets how who regards other; the command takes the other player first and the one giving the
// order last.
void StanceDiplomacy(ECS::Simulation& world, uint8_t who, uint8_t other, uint8_t stance) {
    Order(world, Core::DiplomacyCommand{other, stance, who});
}

// The first message stays. Failing with null changes nothing, which lets CheckDiplomacy pass on
// the result of Locked as it is.
struct FindingDiplomacy {
    const char* why = nullptr;
    void Fail(const char* message) {
        if (!why) why = message;
    }
};

// The unit's sight in whole tiles by the player's own rules, bonuses included, or -1 when the
// player has no such unit.
int32_t SightOf(const ECS::Registry& r, uint8_t player, int32_t unit) {
    const Core::Rules::UnitRules* u = ECS::Players::UnitOf(r, player, unit);
    return u ? static_cast<int32_t>(u->los.Whole()) : -1;
}
// The player's resource 77 as a raw value. The lowest number stands for a missing player, so it
// cannot be mistaken for a real amount or for the 0 of Civ77.
int64_t Raw77(const ECS::Registry& r, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(r, player);
    return p ? ECS::Players::Resource(*p, 77).raw : INT64_MIN;
}
// What the civilisation's own data gives for resource 77, with 0 when the civilisation is missing
// or its list is too short; the base against which a bonus is measured.
int64_t Civ77(const ECS::Simulation& world, int32_t civ) {
    const Core::Rules::CivRules* c = world.data->Civ(civ);
    return c && c->resources.size() > 77 ? c->resources[77].raw : 0;
}

// Returns the first failure, or null when all is well. Stances and bonuses are checked before the
// first long run of steps, and player 3 is wiped out last because that ends the game.
const char* Locked(ECS::Simulation& world) {
    ECS::Registry& r = world.registry;
    using ECS::Diplomacy::StanceOf;
    if (StanceOf(r, 1, 2) != kAlly || StanceOf(r, 2, 1) != kAlly || StanceOf(r, 1, 3) != kEnemy || StanceOf(r, 3, 2) != kEnemy)
        return "the lobby's teams did not set the stances";
    if (!ECS::Diplomacy::AlliedVictory(r, 1) || ECS::Diplomacy::AlliedVictory(r, 3)) return "a team did not choose allied victory";
    // Three orders that locked teams must refuse: an ally outside the team, an enemy within it,
    // and allied victory turned off by player 2.
    StanceDiplomacy(world, 1, 3, kAlly);
    StanceDiplomacy(world, 1, 2, kEnemy);
    Order(world, Core::AlliedVictoryCommand{0, 2});
    if (StanceOf(r, 1, 3) != kEnemy || StanceOf(r, 1, 2) != kAlly || !ECS::Diplomacy::AlliedVictory(r, 2))
        return "a stance changed with teams locked";
    const int32_t knight = UnitId(world, "KNGHT");
    const Core::Rules::UnitRules* rules = world.data->Unit(knight);
    // Sight from the shared data, before any player's bonus. Players 1 and 2 must see exactly 2
    // tiles further, while player 3 stays at this value.
    const int32_t K = rules ? static_cast<int32_t>(rules->los.Whole()) : -1;
    if (!rules || SightOf(r, 1, knight) != K + 2 || SightOf(r, 2, knight) != K + 2) return "a team did not get the Franks' team bonus";
    // The raw 0x200000000 is 2.0 with 32 fraction bits, so player 2 must hold its civilisation's
    // amount plus 2.
    if (!ECS::Players::Find(r, 1) || Raw77(r, 2) != Civ77(world, 2) + 0x200000000LL) return "a team did not get the Teutons' team bonus";
    if (SightOf(r, 3, knight) != K || Raw77(r, 3) != Civ77(world, 7)) return "a player on no team got a team bonus";
    if (world.starts.size() < 2) return "a team-mate's Town Center was not on the map at the start";
    // Starts are counted from 0, so this is the home of player 2. It is looked at before the long
    // run of steps, so that no scouting can have uncovered it.
    const auto [sx, sy] = world.starts[1];
    if (!ECS::Vision::Explored(r, 1, sx, sy)) return "a team-mate's Town Center was not on the map at the start";
    if (ECS::Vision::Explored(r, 3, sx, sy)) return "an enemy's Town Center was on the map at the start";
    Step(world, 124);
    Wipe(world, 3);
    // The defeat and the win are not expected at once; these steps give the game time to find
    // them.
    Step(world, 186);
    const ECS::Victory::State* v = ECS::Victory::Read(r);
    if (!OverDiplomacy(v) || !WonDiplomacy(v, 1) || !WonDiplomacy(v, 2) || !OutDiplomacy(v, 3)) return "a team did not win together";
    return nullptr;
}

// Skirmish ground k of the free game: open ground from (mx, my + 12k - 24), nature's fighters within 20
// tiles of it taken away; false when there is none.
bool GroundDiplomacy(ECS::Simulation& world, int mx, int my, int k, int& x, int& y) {
    // Moves each ground 12 tiles along y, so that the skirmishes keep apart: k from 0 to 3 starts
    // the search at -24, -12, 0 and +12 from the middle.
    x = mx;
    y = my + 12 * k - 24;
    if (!OpenPatch(world.grid, x, y)) return false;
    ECS::Registry& r = world.registry;
    // Gathered first and destroyed afterwards, so that the view is not changed while it is being
    // walked.
    std::vector<Entity> wild;
    for (Entity e : r.View<C::Combat, C::Owner, C::Transform>()) {
        if (r.Get<C::Owner>(e).player != 0) continue;
        const Vector2D at = r.Get<C::Transform>(e).position;
        const int64_t dx = at.x.Whole() - x, dy = at.y.Whole() - y;
        // Compares squares, 20 * 20 = 400, in whole tiles: an animal 12 by 16 tiles away is just
        // within reach.
        if (dx * dx + dy * dy <= 400) wild.push_back(e);
    }
    for (Entity e : wild) r.Destroy(e);
    return true;
}

// Adds raw fractions to a tile: x = 10 with kThird gives about 10.33.
Vector2D AtDiplomacy(int x, int y, int64_t fx, int64_t fy) {
    return {Core::Fixed32::FromRaw(Core::Fixed32::FromInt(x).raw + fx), Core::Fixed32::FromRaw(Core::Fixed32::FromInt(y).raw + fy)};
}

struct UnitsDiplomacy {
    int32_t spearman, villager;
};

// An unknown unit id is negative and gives no entity instead of reaching Spawn.
Entity Put(ECS::Simulation& world, int32_t unit, uint8_t player, Vector2D at) {
    return unit < 0 ? ECS::kNull : ECS::Units::Spawn(world.registry, unit, player, at);
}

// One long game whose steps depend on their order. Stances set for one skirmish carry over to the
// next, and each skirmish has new ground and new units. Players 2 and 3 go on regarding player 1
// as an enemy until the alliance near the end, which the third and fourth skirmishes need.
void Free(ECS::Simulation& world, FindingDiplomacy& v) {
    ECS::Registry& r = world.registry;
    using ECS::Diplomacy::StanceOf;
    const UnitsDiplomacy u{UnitId(world, "SPRMN"), UnitId(world, "VMBAS")};
    if (world.starts.size() < 2) return v.Fail("no open ground to fight on");
    // Halfway between the homes of players 1 and 2, then moved to open land; all four grounds are
    // measured from here.
    int mx = (world.starts[0].first + world.starts[1].first) / 2, my = (world.starts[0].second + world.starts[1].second) / 2;
    if (!OpenPatch(world.grid, mx, my)) return v.Fail("no open ground to fight on");
    // The same order is given three times, but the change may be told just once. Only events of
    // the log's current tick are counted, so an old one still in the log is not counted again.
    int told = 0;
    for (int i = 0; i < 3; ++i) {
        StanceDiplomacy(world, 1, 2, kNeutral);
        if (const ECS::Events::Log* log = ECS::Events::Read(r))
            for (const ECS::Events::Event& e : log->events)
                if (e.tick == log->tick && e.kind == ECS::Events::Kind::DiplomacyChanged && e.player == 1 && e.otherPlayer == 2) ++told;
    }
    if (StanceOf(r, 1, 2) != kNeutral) return v.Fail("a stance did not change by order");
    // A stance belongs to the one who sets it: player 2 must still regard player 1 as an enemy.
    if (StanceOf(r, 2, 1) != kEnemy) return v.Fail("changing one stance changed the other player's");
    if (told != 1) return v.Fail("a stance set again as it was was told again");

    int x = 0, y = 0;
    if (!GroundDiplomacy(world, mx, my, 0, x, y)) return v.Fail("no ground for the first skirmish");
    // The soldier and the villager stand two tiles apart, so the stance and not the distance
    // decides whether there is a fight.
    Entity S = Put(world, u.spearman, 1, AtDiplomacy(x - 1, y, kThird, kFifth));
    const Entity V = Put(world, u.villager, 2, AtDiplomacy(x + 1, y, kThird, kFifth));
    int h = HpDiplomacy(r, V);
    Step(world, 248);
    if (HpDiplomacy(r, V) != h || !IdleDiplomacy(r, S)) return v.Fail("a soldier attacked a neutral's villager on sight");
    // The same pair again: with nothing changed but the stance, the villager must now lose hit
    // points.
    StanceDiplomacy(world, 1, 2, kEnemy);
    Step(world, 248);
    if (HpDiplomacy(r, V) >= h) v.Fail("a soldier left an enemy's villager alone");
    // Peace has to stop a fight already begun, not just prevent a new one.
    StanceDiplomacy(world, 1, 2, kAlly);
    Step(world, 124);
    if (!v.why && !IdleDiplomacy(r, S)) v.Fail("a soldier fought on against a new ally");
    if (v.why) return;

    // Player 1 is now neutral to player 2 and allied to player 3. The next three skirmishes rely
    // on this.
    StanceDiplomacy(world, 1, 2, kNeutral);
    StanceDiplomacy(world, 1, 3, kAlly);
    if (!GroundDiplomacy(world, mx, my, 1, x, y)) return v.Fail("no ground for the second skirmish");
    S = Put(world, u.spearman, 1, AtDiplomacy(x - 1, y, kThird, kFifth));
    const Entity V3 = Put(world, u.villager, 3, AtDiplomacy(x + 1, y, kThird, kFifth));
    h = HpDiplomacy(r, V3);
    // An order to attack an ally must do nothing: the villager stays unhurt and the soldier idle.
    Give(world, Core::AttackCommand{ECS::RawOf(S), ECS::RawOf(V3), 1});
    Step(world, 248);
    if (HpDiplomacy(r, V3) != h || !IdleDiplomacy(r, S)) return v.Fail("a soldier attacked an ally's villager when ordered");
    // Put down only after the refused order, so that it cannot disturb that check. A neutral is
    // left alone on sight but may be attacked when ordered.
    const Entity V2 = Put(world, u.villager, 2, AtDiplomacy(x, y + 2, kThird, kFifth));
    const int h2 = HpDiplomacy(r, V2);
    Give(world, Core::AttackCommand{ECS::RawOf(S), ECS::RawOf(V2), 1});
    Step(world, 248);
    if (HpDiplomacy(r, V2) >= h2) return v.Fail("a soldier ordered at a neutral's did not attack");

    if (!GroundDiplomacy(world, mx, my, 2, x, y)) return v.Fail("no ground for the third skirmish");
    S = Put(world, u.spearman, 1, AtDiplomacy(x - 1, y, kThird, kFifth));
    // Player 2 regards player 1 as an enemy, while player 1 is neutral in return. The second
    // soldier must therefore begin the fight, and the first may only answer it.
    const Entity S2 = Put(world, u.spearman, 2, AtDiplomacy(x + 1, y, kThird, kFifth));
    Step(world, 186);
    if (!Fighting(r, S2, S)) return v.Fail("an enemy's soldier did not attack on sight");
    if (!Fighting(r, S, S2)) return v.Fail("a soldier did not defend itself against a neutral's");

    if (!GroundDiplomacy(world, mx, my, 3, x, y)) return v.Fail("no ground for the fourth skirmish");
    S = Put(world, u.spearman, 1, AtDiplomacy(x - 1, y, kThird, kFifth));
    const Entity S3 = Put(world, u.spearman, 3, AtDiplomacy(x + 1, y, kThird, kFifth));
    // The soldier must lose hit points and still be idle, which shows that it was struck and chose
    // not to answer because player 1 regards player 3 as an ally.
    h = HpDiplomacy(r, S);
    Step(world, 186);
    if (!Fighting(r, S3, S) || HpDiplomacy(r, S) >= h) return v.Fail("a player regarding an ally as an enemy did not attack it");
    if (!IdleDiplomacy(r, S)) return v.Fail("a soldier struck back at a player its owner regards as an ally");

    StanceDiplomacy(world, 1, 2, kAlly);
    StanceDiplomacy(world, 2, 1, kAlly);
    const int W = world.grid.width, H = world.grid.height;
    // Tiles 6 in from each edge: with W = 120 the last column is 119, and W - 7 is 113. The first
    // corner that neither player has explored is taken.
    const int corners[4][2] = {{6, 6}, {W - 7, 6}, {6, H - 7}, {W - 7, H - 7}};
    int cx = -1, cy = -1;
    for (const auto& c : corners)
        if (cx < 0 && !ECS::Vision::Explored(r, 1, c[0], c[1]) && !ECS::Vision::Explored(r, 2, c[0], c[1])) {
            cx = c[0];
            cy = c[1];
        }
    // An alliance counts only when both players have set it, which the two orders above have just
    // done.
    const bool allied = ECS::Diplomacy::Allied(r, 1, 2);
    if (cx < 0) return v.Fail(allied ? "no corner of the map left unexplored" : "two players allied each way are not allies");
    // Player 2 gets to know this corner without a unit standing there, so what is explored can be
    // told from what is seen.
    ECS::Vision::Explore(r, 2, cx, cy, 2);
    const auto [ax, ay] = world.starts[1];
    const auto [ox, oy] = world.starts[0];
    if (!allied) return v.Fail("two players allied each way are not allies");
    if (ECS::Vision::Visible(r, 1, ax, ay) || ECS::Vision::Explored(r, 1, ax, ay)) return v.Fail("an ally's town was seen before Cartography");
    // Completed directly for player 1 alone, with no building given; player 2 must gain nothing
    // from it.
    ECS::Techs::Complete(r, 1, 19, ECS::kNull);
    Step(world, 1);
    if (!ECS::Vision::Visible(r, 1, ax, ay) || !ECS::Vision::Explored(r, 1, ax, ay)) return v.Fail("Cartography did not share an ally's sight");
    // The corner must come over as explored but not visible, since player 2 does not see it now
    // either.
    if (!ECS::Vision::Explored(r, 1, cx, cy) || ECS::Vision::Visible(r, 1, cx, cy))
        return v.Fail("Cartography did not share what an ally had explored");
    if (ECS::Vision::Visible(r, 2, ox, oy)) return v.Fail("an ally without Cartography saw through the researcher's eyes");
    // Player 1 keeps its own stance and the technology, yet loses the shared sight, because
    // sharing needs the ally's stance as well. What it has explored stays known.
    StanceDiplomacy(world, 2, 1, kNeutral);
    if (ECS::Vision::Visible(r, 1, ax, ay)) return v.Fail("sight was shared with a player who no longer regards it as an ally");
    if (!ECS::Vision::Explored(r, 1, ax, ay)) return v.Fail("ground once seen through an ally's eyes was forgotten");

    // The alliance is restored so that, once player 3 is gone, only allies are left. Without teams
    // nobody has chosen allied victory, and the game must go on.
    StanceDiplomacy(world, 2, 1, kAlly);
    Wipe(world, 3);
    Step(world, 186);
    const ECS::Victory::State* state = ECS::Victory::Read(r);
    if (!OutDiplomacy(state, 3)) return v.Fail("the wiped-out player was not defeated");
    if (OverDiplomacy(state)) return v.Fail("allies won together without choosing allied victory");
    // Turned on for player 1 first and for player 2 later, to show that one choice is not enough.
    Order(world, Core::AlliedVictoryCommand{1, 1});
    Step(world, 124);
    // The state was read once before these orders, so it must keep its place in the registry while
    // the game runs on.
    if (OverDiplomacy(state)) v.Fail("allies won together when only one chose allied victory");
    Order(world, Core::AlliedVictoryCommand{1, 2});
    Step(world, 124);
    if (!v.why && (!OverDiplomacy(state) || !WonDiplomacy(state, 1) || !WonDiplomacy(state, 2))) v.Fail("allies who chose allied victory did not win together");
}

} // namespace

// The setup that the chat checks use as well. Player 3 never joins a team; with teams, players 1
// and 2 form team 1 and stances are locked, and without them everyone stands alone and may change
// stances.
Core::GameSetup ThreeSeats(bool teams) {
    Core::GameSetup setup = Core::DefaultSetup();
    Core::PlayerSetup& third = setup.players[3];
    third = Core::PlayerSetup{};
    third.present = 1;
    third.civilisation = 7;
    setup.players[1].team = teams ? 1 : 0;
    setup.players[2].team = teams ? 1 : 0;
    setup.lock_teams = teams ? 1 : 0;
    return setup;
}

// The free game is skipped when the locked one failed. Each world ends with its block, and the
// shared queue is emptied after it so that no command reaches the next game.
bool CheckDiplomacy() {
    FindingDiplomacy v;
    {
        ECS::Simulation world;
        if (!StartGame(world, ThreeSeats(true))) v.Fail("the locked game did not start");
        else v.Fail(Locked(world));
    }
    Core::CommandQueue::Get().PopAllCommands();
    if (!v.why) {
        ECS::Simulation world;
        if (!StartGame(world, ThreeSeats(false))) v.Fail("the free game did not start");
        else Free(world, v);
    }
    Core::CommandQueue::Get().PopAllCommands();
    std::printf("diplomacy=%s\n", v.why ? v.why : "ok");
    return v.why == nullptr;
}

} // namespace Verify
