/*
 * Turns a mission's Plan into a finished scenario: the map, the players' towns and troops, and the
 * triggers that tell its story. State adds the time limits to the plan's texts, Lay builds
 * everything that stands on the map, and Story writes the triggers. They must run in that order,
 * because Lay copies the texts into the file and Story aims its triggers at the object ids Lay
 * keeps in Made. Seat i of the plan is player i + 1 throughout.
 */
#include "tools/samples/disc/Missions.h"

#include <algorithm>

namespace SampleDisc {

Made Lay(const Plan& plan, const std::function<void(Builder&)>& before) {
    Made m{Builder(plan.stem + ".scn", plan.side, plan.first_id), {}, {}, {}};
    // -1 means the player has no town centre; Story tests for it before it makes a victory or
    // defeat condition.
    m.centre.fill(-1);
    Builder& b = m.b;
    Scenario::File& f = b.File();
    // All of Lay's chance comes from this one sequence, so a draw added, dropped or moved changes
    // everything placed after it.
    Rng rng(plan.seed);
    const int32_t W = plan.side;

    f.texts[0].text = plan.intro;
    f.texts[1].text = plan.hints;
    f.texts[2].text = plan.win;
    f.texts[3].text = plan.loss;
    f.texts[4].text = plan.history;
    for (size_t i = 0; i < plan.seats.size(); ++i) {
        const Seat& s = plan.seats[i];
        b.Seat(static_cast<int>(i + 1), s.name, s.civ, s.age, s.human);
    }
    // Stances are stored for each direction, so an alliance has to be written on both sides.
    for (const auto& [a, c] : plan.allies) {
        f.players[static_cast<size_t>(a)].stances[static_cast<size_t>(c)] = 0;
        f.players[static_cast<size_t>(c)].stances[static_cast<size_t>(a)] = 0;
        f.players[static_cast<size_t>(a)].allied_victory = 1;
        f.players[static_cast<size_t>(c)].allied_victory = 1;
    }

    // Ground: a lake away from every seat, a few hills, patches of other grass.
    if (plan.lake) {
        // Of 24 random spots the lake takes the one whose nearest seat is farthest away. Squared
        // distances are enough for comparing, and best starts at -1 so that the first spot is
        // taken even if it lies on a seat.
        int32_t lx = W / 2, ly = W / 2, best = -1;
        for (int32_t k = 0; k < 24; ++k) {
            const int32_t x = rng.In(W / 6, W - W / 6), y = rng.In(W / 6, W - W / 6);
            int32_t nearest = 1 << 30;
            for (const Seat& s : plan.seats) nearest = std::min(nearest, (s.x - x) * (s.x - x) + (s.y - y) * (s.y - y));
            if (nearest > best) best = nearest, lx = x, ly = y;
        }
        // On a map of side 120 the radius is 8: water where d is at most 64, then beach where it
        // is at most 100.
        const int32_t r = std::max(4, W / 14);
        for (int32_t y = ly - r - 2; y <= ly + r + 2; ++y)
            for (int32_t x = lx - r - 2; x <= lx + r + 2; ++x) {
                const int32_t d = (x - lx) * (x - lx) + (y - ly) * (y - ly);
                if (d <= r * r) b.Paint(x, y, Ground::kWater);
                else if (d <= (r + 2) * (r + 2)) b.Paint(x, y, Ground::kBeach);
            }
        for (int32_t k = 0; k < 6; ++k) {
            // Half the radius on each axis keeps the fish in the water: with r = 8 the farthest is
            // (4, 4), and 32 is below 64.
            const int32_t x = lx + rng.In(-r / 2, r / 2), y = ly + rng.In(-r / 2, r / 2);
            b.PutNear(0, Unit::kFish, x, y, 0);
        }
    }
    // One draw a declarator: the order of a call's arguments is the compiler's.
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t x = rng.In(0, W - 1), y = rng.In(0, W - 1), height = rng.In(2, 4), step = rng.In(2, 4);
        b.Hill(x, y, height, step);
    }
    for (int32_t k = 0; k < 10; ++k) {
        const int32_t x = rng.In(0, W - 1), y = rng.In(0, W - 1), r = rng.In(3, 7);
        const uint8_t t = k % 3 == 0 ? Ground::kGrass2 : k % 3 == 1 ? Ground::kGrass3 : Ground::kDirt;
        // Only plain grass is repainted, so the lake, its beach and earlier patches keep their
        // terrain.
        for (int32_t v = y - r; v <= y + r; ++v)
            for (int32_t u = x - r; u <= x + r; ++u)
                if (b.TerrainAt(u, v) == Ground::kGrass && (u - x) * (u - x) + (v - y) * (v - y) <= r * r) b.Paint(u, v, t);
    }
    // The caller's own pieces go in once the ground is shaped but before any town, so the seats'
    // buildings are placed around them.
    if (before) before(b);

    // Seats: the town, its villagers, the troops beside it.
    for (size_t i = 0; i < plan.seats.size(); ++i) {
        const Seat& s = plan.seats[i];
        const int p = static_cast<int>(i + 1);
        if (s.town) {
            m.centre[static_cast<size_t>(p)] = b.BuildNear(p, Unit::kTownCentre, s.x, s.y, 6);
            // The town grows with its villagers: 12 of them give 3 + 2 = 5 houses and, below, 2 +
            // 2 = 4 farms.
            const int32_t houses = 3 + s.villagers / 5;
            for (int32_t k = 0; k < houses; ++k) b.BuildNear(p, Unit::kHouse, s.x, s.y, 16);
            for (int32_t unit : {Unit::kMill, Unit::kLumberCamp, Unit::kBarracks}) b.BuildNear(p, unit, s.x, s.y, 16);
            if (s.age >= 1)
                for (int32_t unit : {Unit::kBlacksmith, Unit::kStable, Unit::kArchery, Unit::kMarket}) b.BuildNear(p, unit, s.x, s.y, 18);
            if (s.age >= 2) b.BuildNear(p, Unit::kCastle, s.x, s.y, 20);
            for (int32_t k = 0; k < 2 + s.villagers / 6; ++k) b.BuildNear(p, Unit::kFarm, s.x, s.y, 18);
            b.BuildNear(p, Unit::kWatchTower, s.x + 8, s.y + 8, 8);
        }
        for (int32_t k = 0; k < s.villagers; ++k) b.PutNear(p, k % 2 ? Unit::kVillagerF : Unit::kVillager, s.x, s.y + 4, 14);
        // The troops in a block beside the town (or where the seat stands).
        const bool beside = s.town && s.camp_x < 0;
        // A camp given in the plan wins. Otherwise a seat with a town puts its troops 8 tiles
        // toward the middle of the map (on a side of 120, x = 100 gives 92 and x = 30 gives 38),
        // and a seat without one puts them on its own spot.
        const int32_t tx = std::clamp(s.camp_x >= 0 ? s.camp_x : beside ? s.x + (s.x < W / 2 ? 8 : -8) : s.x, 2, W - 3);
        const int32_t ty = std::clamp(s.camp_y >= 0 ? s.camp_y : beside ? s.y + (s.y < W / 2 ? 8 : -8) : s.y, 2, W - 3);
        int32_t troops = 0;
        for (const auto& [unit, count] : s.troops) troops += count;
        // Finds the smallest edge whose inner square holds the troops: 30 troops need edge 8,
        // since 5 * 5 is too few and 6 * 6 is enough. The spare room allows for tiles already
        // taken.
        int32_t edge = 3;
        while ((edge - 2) * (edge - 2) < troops) ++edge;
        const Rect camp{std::max(0, tx - edge / 2), std::max(0, ty - edge / 2), std::min(W - 1, tx + edge / 2),
                        std::min(W - 1, ty + edge / 2)};
        m.camp[static_cast<size_t>(p)] = camp;
        for (const auto& [unit, count] : s.troops) {
            int32_t placed = b.Troop(p, unit, camp, count, &m.army[static_cast<size_t>(p)]);
            // Troops that found no room in the camp, which the map's edge may have cut short, are
            // placed one by one around its centre. Their ids join the army too, or Raid would
            // leave them behind.
            for (; placed < count; ++placed) {
                const int32_t id = b.PutNear(p, unit, tx, ty, 20);
                if (id >= 0) m.army[static_cast<size_t>(p)].push_back(id);
            }
        }
        b.Camera(p, s.x, s.y);
    }

    // Nature: stores by every town, game, relics, forests with a tree on every forest tile.
    for (const Seat& s : plan.seats) {
        // Size and sign are drawn apart so that each offset is 6 to 10 tiles either way and never
        // falls on the town itself.
        const int32_t ax = rng.In(6, 10), sx = rng.Below(2), ay = rng.In(6, 10), sy = rng.Below(2);
        const int32_t dx = sx ? ax : -ax, dy = sy ? ay : -ay;
        // The four stores lie a quarter turn apart around the seat. With dx = 7 and dy = -9, gold
        // starts at (7, -9), stone at (-7, 9), forage at (-9, -7) and sheep at (9, 7).
        for (int32_t k = 0; k < 5; ++k) b.PutNear(0, Unit::kGold, s.x + dx + k % 3, s.y + dy + k / 3, 8);
        for (int32_t k = 0; k < 4; ++k) b.PutNear(0, Unit::kStone, s.x - dx + k % 2, s.y - dy + k / 2, 8);
        for (int32_t k = 0; k < 5; ++k) b.PutNear(0, Unit::kForage, s.x + dy + k % 3, s.y - dx + k / 3, 8);
        for (int32_t k = 0; k < 4; ++k) b.PutNear(0, Unit::kSheep, s.x - dy + k, s.y + dx, 8);
    }
    const auto scatter = [&](int32_t unit) {
        const int32_t x = rng.In(4, W - 5), y = rng.In(4, W - 5);
        b.PutNear(0, unit, x, y, 8);
    };
    for (int32_t k = 0; k < W / 8; ++k) scatter(k % 3 ? Unit::kDeer : Unit::kBoar);
    for (int32_t k = 0; k < 3; ++k) scatter(Unit::kWolf);
    b.PutNear(0, Unit::kRelic, W / 2, W / 2, 10);
    scatter(Unit::kHawk);
    for (int32_t k = 0; k < plan.forests; ++k) {
        const int32_t cx = rng.In(0, W - 1), cy = rng.In(0, W - 1), r = rng.In(2, 5);
        bool nearSeat = false;
        // Keeps a wood's rim at least 14 tiles from every seat: with r = 4, a centre 17 tiles away
        // is dropped and one 18 away stays. A dropped wood is not drawn again, so plan.forests is
        // an upper limit.
        for (const Seat& s : plan.seats)
            nearSeat = nearSeat || std::max(std::abs(s.x - cx), std::abs(s.y - cy)) < 14 + r;
        if (nearSeat) continue;
        for (int32_t y = cy - r; y <= cy + r; ++y)
            for (int32_t x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + 1 && b.Free(x, y)) b.Paint(x, y, plan.wood);
    }
    // Trees come last, in one pass over the whole map, so forest painted by the caller's hook gets
    // its trees as well.
    for (int32_t y = 0; y < W; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const uint8_t t = b.TerrainAt(x, y);
            if (t == Ground::kForest || (t >= Ground::kPineForest && t <= Ground::kPalmForest)) b.Put(0, Builder::TreeOf(t), x, y);
        }
    return m;
}

namespace {

// The enemy's host marches on player 1's `target` (its town centre or its hero).
void Raid(Made& m, const Plan& plan, int enemy, int32_t target) {
    // Uses the same effect type as the demo's trade task: the selected objects are sent to the
    // target object. The army list must therefore be filled by Lay first. plan.raid is in minutes
    // and Timer takes seconds, so 8 becomes 480.
    Builder& b = m.b;
    const Seat& them = plan.seats[static_cast<size_t>(enemy - 1)];
    std::vector<Scenario::Effect> effects = {Chat(enemy, them.name + " rides! Burn their town!")};
    Scenario::Effect host = Effect(12);
    host.source_player = enemy;
    host.selected = m.army[static_cast<size_t>(enemy)];
    host.location_object = target;
    effects.push_back(host);
    effects.push_back(Instructions(them.name + "'s host is marching on you!", 10));
    b.File().triggers.push_back(Trigger(them.name + " marches", {Timer(plan.raid * 60)}, std::move(effects)));
}

} // namespace

// Changes the plan in place, so a second call would repeat the sentences. Story picks the enemy by
// seat order; the name passed here fits the triggers only if it belongs to the first seat not
// allied with player 1.
void State(Plan& plan, const std::string& enemy) {
    if (plan.deadline > 0)
        plan.intro += " You have " + std::to_string(plan.deadline) + " minutes.";
    if (plan.raid > 0)
        plan.hints += " After " + std::to_string(plan.raid) + " minutes " + enemy +
                      "'s host marches on you: strike first, and strike at the town centre.";
}

// A hero id of 0 or more makes that unit the one player 1 must keep alive; a negative one leaves
// that part to the town centre.
void Story(Made& m, const Plan& plan, int32_t hero) {
    Builder& b = m.b;
    Scenario::File& f = b.File();
    const auto allied = [&](int a, int c) {
        for (const auto& [x, y] : plan.allies)
            if ((x == a && y == c) || (x == c && y == a)) return true;
        return false;
    };
    // The first ally and the first enemy in seat order speak for their side, and 0 means there is
    // none. With four seats and players 1 and 2 allied, friendly is 2 and enemy is 3; player 4
    // sends no raid, but its town centre still counts for victory.
    int enemy = 0, friendly = 0;
    for (size_t i = 1; i < plan.seats.size(); ++i) {
        const int p = static_cast<int>(i + 1);
        if (allied(1, p)) friendly = friendly ? friendly : p;
        else enemy = enemy ? enemy : p;
    }
    const Seat& me = plan.seats.front();

    f.triggers.push_back(Trigger("Opening", {}, {Instructions(plan.intro, 20)}));
    f.triggers.push_back(Trigger("Hints", {Timer(30)}, {Instructions(plan.hints, 15)}));
    if (enemy) {
        const Seat& them = plan.seats[static_cast<size_t>(enemy - 1)];
        const Rect near{them.x - 12, them.y - 12, them.x + 12, them.y + 12};
        f.triggers.push_back(Trigger("Scouts report", {InArea(b, 1, near)},
                                     {Instructions("Our scouts have found " + them.name + "'s town.", 10),
                                      Chat(enemy, "Who rides on our fields?")}));
    }
    // These riders are made when the trigger fires, so they are not in Made's army lists.
    f.triggers.push_back(Trigger("Reinforcements", {Timer(240)},
                                 {Create(b, 1, Unit::kKnight, me.x, me.y + 6), Create(b, 1, Unit::kKnight, me.x + 1, me.y + 6),
                                  Create(b, 1, Unit::kCrossbow, me.x + 2, me.y + 6),
                                  Instructions("Riders from home have reached the camp.", 10)}));
    if (friendly) {
        f.triggers.push_back(Trigger("An ally's gift", {Timer(420)},
                                     {Tribute(friendly, 1, 3, 300),
                                      Chat(friendly, plan.seats[static_cast<size_t>(friendly - 1)].name + " sends gold for the war.")}));
    }
    // One condition for each enemy town centre, all in a single trigger. Enemies without a town
    // are left out, and if none has one there is no Victory trigger.
    std::vector<Scenario::Condition> fallen;
    for (size_t i = 1; i < plan.seats.size(); ++i) {
        const int p = static_cast<int>(i + 1);
        if (!allied(1, p) && m.centre[static_cast<size_t>(p)] >= 0) fallen.push_back(Destroyed(m.centre[static_cast<size_t>(p)]));
    }
    if (!fallen.empty()) {
        Scenario::Trigger win = Trigger("Victory", fallen, {Instructions(plan.win, 10), Victory(1)});
        win.objective = 1;
        win.objective_order = 1;
        win.description = "Bring down every enemy town centre.";
        f.triggers.push_back(win);
    }
    const int32_t lost = hero >= 0 ? hero : m.centre[1];
    // The defeat hands victory to the enemy, so it needs one, as well as something to lose.
    if (lost >= 0 && enemy) {
        Scenario::Trigger loss = Trigger("Defeat", {Destroyed(lost)}, {Instructions(plan.loss, 10), Victory(enemy)});
        loss.objective = 1;
        loss.objective_order = 2;
        loss.description = hero >= 0 ? "Keep your captain alive." : "Keep your town centre standing.";
        f.triggers.push_back(loss);
    }
    if (enemy && plan.raid > 0 && lost >= 0) Raid(m, plan, enemy, lost);
    // The deadline does not depend on a hero or a town centre, so it also ends missions where
    // player 1 has neither.
    if (enemy && plan.deadline > 0) {
        f.triggers.push_back(Trigger("Time is up", {Timer(plan.deadline * 60)},
                                     {Instructions("Time has run out. " + plan.loss, 10), Victory(enemy)}));
    }
}

} // namespace SampleDisc
