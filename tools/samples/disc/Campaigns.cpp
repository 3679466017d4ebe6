// The five campaigns of the synthetic disc. Each member is a playable scenario of the sample world; the
// members the verification checks play have their triggers at the indices the checks walk:
//   cam1 "The Long Road"        Lady Wren's journey to the Abbey (member 0: the hero, the difficulty
//                               trigger, the charts, the loss)
//   cam2 "The Salt Caravans"    the Guild's caravans (member 0: the betrayal, the camel loop)
//   cam3 "The Horse Lords"      the steppe riders (member 1, Mongols_scn2: 218 cliff pieces)
//   cam4 "The Iron Coast"       wars along the shore
//   cam8 "Tales of the Marches" seven short tales (member 1: a scenario for one player)
#include "tools/samples/disc/Disc.h"
#include "tools/samples/disc/Missions.h"

#include "mapgen/Cliffs.h"

#include <algorithm>
#include <stdexcept>

namespace SampleDisc {

namespace {

using Core::Fixed32;

// String ids of the sample table (assets/tools/make_text_tables.py).
constexpr int32_t kInstructionsId = 44706, kHintsId = 44707, kWrenFallsId = 44722, kEscortNameId = 44730;
constexpr int32_t kHeroId = 6817;

Seat Town(std::string name, int32_t civ, int32_t age, int32_t x, int32_t y, int32_t villagers,
          std::vector<std::pair<int32_t, int32_t>> troops, bool human = false) {
    Seat s;
    s.name = std::move(name);
    s.civ = civ;
    s.age = age;
    s.x = x;
    s.y = y;
    s.villagers = villagers;
    s.troops = std::move(troops);
    s.human = human;
    return s;
}

Seat Band(std::string name, int32_t civ, int32_t age, int32_t x, int32_t y, std::vector<std::pair<int32_t, int32_t>> troops,
          bool human = false) {
    Seat s = Town(std::move(name), civ, age, x, y, 0, std::move(troops), human);
    s.town = false;
    return s;
}

// The stakes of a member: player 1's army, rams with it, waits by its ally's town (seat index `ally`, -1
// none) on the side that faces the enemy (seat index `enemy`); the enemy's host, riders and rams, camps
// apart and marches on player 1 after three minutes for every enemy town it must burn; `deadline`
// minutes to win.
void Stakes(Plan& plan, size_t enemy = 1, int ally = 2, int32_t deadline = 15) {
    constexpr int32_t kInLine = 12, kAside = 36;  // tiles
    Seat& me = plan.seats.front();
    Seat& them = plan.seats[enemy];
    me.troops.push_back({Unit::kRam, 8});
    if (ally > 0 && static_cast<size_t>(ally) < plan.seats.size()) {
        const Seat& friendly = plan.seats[static_cast<size_t>(ally)];
        me.camp_x = friendly.x;
        me.camp_y = friendly.y + (them.y > friendly.y ? 12 : -12);
    }
    int32_t towns = 0;
    for (size_t i = 1; i < plan.seats.size(); ++i) {
        const int p = static_cast<int>(i + 1);
        const bool allied = std::any_of(plan.allies.begin(), plan.allies.end(),
                                        [&](const auto& a) { return (a.first == 1 && a.second == p) || (a.first == p && a.second == 1); });
        towns += plan.seats[i].town && !allied ? 1 : 0;
    }
    // Two towns apart are two marches for the rams: a host marching at three minutes outran them.
    plan.raid = 3 * std::max(1, towns);
    // Enough villagers that the computer does not give up when its host is spent.
    them.villagers = std::max(them.villagers, 15);
    them.troops.push_back({Unit::kKnight, 8});
    them.troops.push_back({Unit::kRam, 4});
    // The host camps away from its town, on the corner of the map between the two towns; towns in one
    // column (or row) put that corner in the enemy's town, so it camps beside the line between them.
    them.camp_x = me.x;
    them.camp_y = them.y;
    if (std::abs(me.x - them.x) < kInLine) {
        them.camp_x = them.x + (2 * them.x > plan.side ? -kAside : kAside);
        them.camp_y = (me.y + them.y) / 2;
    } else if (std::abs(me.y - them.y) < kInLine) {
        them.camp_x = (me.x + them.x) / 2;
        them.camp_y = them.y + (2 * them.y > plan.side ? -kAside : kAside);
    }
    plan.deadline = deadline;
    State(plan, them.name);
}

Scenario::File Ordinary(Plan plan, bool hero = false) {
    Stakes(plan);
    Made m = Lay(plan, [&](Builder& b) {
        if (hero) b.Put(1, Unit::kKing, plan.seats[0].x, plan.seats[0].y + 2);
    });
    const int32_t heroId = hero ? m.b.File().players[1].units.front().id : -1;
    Story(m, plan, heroId);
    return m.b.Finish();
}

// cam1, member 0: Lady Wren's escort at the top of the map, the Grey Company's camp on the road, the
// Abbey in the west. Trigger indices as the first-mission check walks them: 13, 18, 25, 31, 33.
Scenario::File FordAtHarrowmere() {
    Plan plan;
    plan.stem = "Wren_scn1";
    plan.side = 144;  // campaign check: 144 by 144
    plan.seed = 101;
    plan.first_id = 6500;
    plan.lake = false;
    plan.intro = "Lady Wren must reach the Abbey of Saint Veyl before the autumn storms, in fifteen minutes. "
                 "Take her escort down the long road, through the ford at Harrowmere, and keep her alive.";
    plan.hints = "The Grey Company holds a camp on the road south of the ford. The Abbey lies to the west. After "
                 "three minutes the Black Barons ride out of the south for the lady herself: do not wait for them.";
    plan.win = "Lady Wren is safe within the Abbey's walls.";
    plan.loss = "Lady Wren is dead and her escort scattered. The road is lost.";
    plan.history = "The Long Road runs from the northern hills to the Abbey of Saint Veyl.";
    // Campaign check: players 1 to 6 with civilisations 2, 2, 2, 2, 2, 1; only player 1 human.
    plan.seats = {Band("Lady Wren's Escort", 2, 1, 80, 6, {{Unit::kKnight, 10}, {Unit::kCrossbow, 8}}, true),
                  Town("The Grey Company", 2, 1, 36, 104, 14, {{Unit::kLongSword, 10}, {Unit::kArcher, 8}}),
                  Town("Harrowmere", 2, 1, 112, 48, 12, {{Unit::kSpearman, 6}}),
                  Town("Oakhollow", 2, 1, 114, 112, 12, {{Unit::kSpearman, 6}, {Unit::kArcher, 4}}),
                  Town("The Abbey of Saint Veyl", 2, 1, 22, 30, 8, {{Unit::kMonk, 4}}),
                  Town("The Black Barons", 1, 2, 100, 132, 12, {{Unit::kKnight, 20}, {Unit::kCavArcher, 10}})};
    plan.allies = {{1, 5}, {2, 6}};
    // The Grey Company's camp, which the easier difficulties take away: the world's (65, 62) to (69, 65).
    const Rect camp{65, 62, 69, 65};
    Made m = Lay(plan, [&](Builder& b) {
        b.Reserve(kHeroId);
        b.Put(1, Unit::kKing, 80, 4, kHeroId);  // the hero, object 6817
        // The escort sets out from its lodgings at the head of the road: a band without a roof of its own
        // would start with no room for the people it has.
        for (int k = 0; k < 4; ++k) b.BuildNear(1, Unit::kHouse, 86, 8, 10);
        b.Troop(2, Unit::kSpearman, camp, 8);
        b.Troop(2, Unit::kArcher, camp, 6);
    });
    Builder& b = m.b;
    Scenario::File& f = b.File();
    f.texts[0].string_id = kInstructionsId;  // campaign check: instructions under 44706, the next text 44707
    f.texts[1].string_id = kHintsId;
    Scenario::Player& escort = f.players[1];
    escort.name_id = kEscortNameId;  // campaign check: "Lady Wren's Escort" by its string
    escort.age = 1;
    b.Camera(1, 80, 2);  // campaign check: the view (141, 80), the world's start tile (80, 2)

    const Rect harrow{100, 36, 124, 60}, road{70, 40, 90, 50}, oak{102, 100, 126, 124}, abbey{10, 18, 34, 42};
    const Rect ford{56, 20, 70, 28}, barons{88, 120, 112, 143};
    Scenario::Condition wrenAtAbbey = InArea(b, 1, abbey, 1, Unit::kKing);
    Scenario::Condition campEmpty = Condition(4);
    campEmpty.player = 2;
    campEmpty.amount = 0;
    campEmpty.area = b.AreaOf(camp);
    Scenario::Effect removeCamp = Effect(15);
    removeCamp.source_player = 2;
    removeCamp.area = b.AreaOf(camp);
    Scenario::Effect bells = Effect(4);
    bells.source_player = 1;
    bells.sound_file = "bells";
    // The Barons ride for Lady Wren herself.
    Scenario::Effect baronsRide = Effect(12);
    baronsRide.source_player = 6;
    baronsRide.selected = m.army[6];
    baronsRide.location_object = kHeroId;
    Scenario::Effect greyScouts = Create(b, 2, Unit::kScout, 60, 70);

    std::vector<Scenario::Trigger> t(34);
    t[0] = Trigger("The road begins", {}, {Instructions(plan.intro, 20, kInstructionsId)});
    t[1] = Trigger("Harrowmere's welcome", {InArea(b, 1, harrow)},
                   {Instructions("Harrowmere opens its granaries to Lady Wren's escort.", 10), Tribute(3, 1, 0, 300)});
    t[2] = Trigger("Hints", {Timer(45)}, {Instructions(plan.hints, 15, kHintsId)});
    t[3] = Trigger("Wolves on the road", {InArea(b, 1, road)},
                   {Create(b, 0, Unit::kWolf, 84, 46), Create(b, 0, Unit::kWolf, 86, 47),
                    Instructions("Wolves! Keep the lady behind the knights.", 8)});
    t[4] = Trigger("Oakhollow joins", {InArea(b, 1, oak)},
                   {Stance(4, 1, 0), Stance(1, 4, 0), Chat(4, "Oakhollow's spears are Lady Wren's.")});
    t[5] = Trigger("The Abbey's bells", {Timer(120)}, {bells, Instructions("Far to the west the Abbey's bells ring for vespers.", 8)});
    t[6] = Trigger("Grey Company scouts", {Timer(150)}, {greyScouts, Chat(2, "A lady on the road, and rich. Find her.")});
    t[7] = Trigger("Supplies", {Timer(200)}, {Tribute(0, 1, 1, 200), Instructions("A wood cart from the hills has caught up with the escort.", 8)});
    t[8] = Trigger("Night falls", {Timer(300)}, {Instructions("Night falls on the long road. Make camp and keep watch.", 10)});
    t[9] = Trigger("The ford held", {InArea(b, 1, ford)},
                   {Create(b, 1, Unit::kSpearman, 62, 22), Create(b, 1, Unit::kSpearman, 63, 22),
                    Instructions("The ford's keepers join the escort.", 8)});
    t[10] = Trigger("The Barons ride", {Timer(180)}, {baronsRide, Chat(6, "Ride for the escort, and bring me the lady.")});
    t[11] = Trigger("Harrowmere burns", {Destroyed(m.centre[3])}, {Instructions("Harrowmere burns behind us.", 10)});
    t[12] = Trigger("Reinforcements", {Timer(240)},
                    {Create(b, 1, Unit::kKnight, 80, 10), Create(b, 1, Unit::kKnight, 81, 10),
                     Instructions("Two knights of the hills have ridden after the escort.", 8)});
    t[13] = Trigger("Lady Wren falls", {Destroyed(kHeroId)},
                    {Instructions("Lady Wren has fallen. Her escort scatters and the road is lost.", 10, kWrenFallsId, "j1n"),
                     Enable(33)});
    t[14] = Trigger("The Abbey in sight", {InArea(b, 1, {abbey.x0 - 10, abbey.y0 - 10, abbey.x1 + 10, abbey.y1 + 10}, 1, Unit::kKing)},
                    {Instructions("The Abbey's towers rise over the trees.", 8)});
    t[15] = Trigger("Victory", {wrenAtAbbey}, {Instructions(plan.win, 10), Victory(1)});
    t[15].objective = 1;
    t[15].objective_order = 1;
    t[15].description = "Bring Lady Wren to the Abbey of Saint Veyl.";
    t[16] = Trigger("The camp is empty", {campEmpty},
                    {Instructions("The Grey Company's camp on the road stands empty.", 8), Tribute(0, 1, 3, 100)});
    t[17] = Trigger("The Barons' warning", {InArea(b, 1, barons)}, {Chat(6, "These are the Barons' lands. Go back north.")});
    t[18] = Trigger("The Abbey's charts", {Timer(3)},
                    {Research(1, 374), Research(1, 375), Enable(25),
                     Instructions("The Abbey's shipwrights send their charts: boats at the ford will be ready sooner.", 10)});
    t[19] = Trigger("Oakhollow falls", {Destroyed(m.centre[4])}, {Instructions("Oakhollow has fallen to the Barons.", 10)});
    t[20] = Trigger("Market day", {Timer(480)}, {Tribute(0, 1, 3, 150), Instructions("Harrowmere's market day brings gold.", 8)});
    t[21] = Trigger("Relic of Saint Veyl", {InArea(b, 1, {66, 66, 78, 78})}, {Instructions("A relic of the saint lies by the road.", 8)});
    t[22] = Trigger("The Grey Company gathers", {Timer(420)}, {MoveTo(b, 2, m.camp[2], 66, 60), Chat(2, "To the road!")});
    t[23] = Trigger("Fog on the river", {Timer(540)}, {Instructions("Fog lies on the river; the fords are hard to see.", 10)});
    t[24] = Trigger("The Barons' tribute", {Timer(600)}, {Tribute(4, 6, 3, 100), Chat(6, "Oakhollow pays, or Oakhollow burns.")});
    t[25] = Trigger("Boats at the ford", {Timer(60)},
                    {Instructions("The boats are ready at the ford.", 10), Chat(3, "Harrowmere's boatmen wait for the lady.")});
    t[25].enabled = 0;
    t[26] = Trigger("Pilgrims", {Timer(660)}, {Create(b, 5, Unit::kMonk, 24, 40), Instructions("Pilgrims walk out to meet the escort.", 8)});
    t[27] = Trigger("The Barons' spies", {Timer(720)}, {Chat(6, "She is on the western road.")});
    t[28] = Trigger("Second night", {Timer(780)}, {Instructions("A second night on the road. The Abbey is close.", 10)});
    t[29] = Trigger("The Company broken", {Destroyed(m.centre[2])},
                    {Instructions("The Grey Company's hall is burned.", 10), Tribute(0, 1, 3, 300)});
    t[30] = Trigger("Storm clouds", {Timer(900)}, {Instructions("Storm clouds gather in the west. Hurry.", 10)});
    // Difficulty 3 and 4 (the easier ones) take the camp away at the start.
    Scenario::Condition easy = Condition(19);
    easy.amount = 3;
    t[31] = Trigger("Easy difficulty", {easy}, {removeCamp});
    t[32] = Trigger("The Company retreats", {Timer(960)}, {Chat(2, "Back to the hills; the lady is too well guarded.")});
    t[33] = Trigger("You lose 2", {Timer(4)}, {Instructions(plan.loss, 10), Victory(2), Victory(6)});
    t[33].enabled = 0;
    f.triggers = std::move(t);
    f.triggers.push_back(Trigger("The storms break", {Timer(15 * 60)},
                                 {Instructions("The autumn storms have closed the road. " + plan.loss, 10), Victory(2), Victory(6)}));
    return b.Finish();
}

// cam2, member 0: the Guild's knights must reach the River Realm's two forts; the Realm turns on them,
// comes back with units, and a caravan of camels leaves the Guild's town, one a second for 20 seconds.
Scenario::File CaravanRoad() {
    Plan plan;
    plan.stem = "Caravan_scn1";
    plan.side = 144;
    plan.seed = 201;
    plan.intro = "The Salt Guild needs the River Realm's forts for its caravans. Send a knight to the fort "
                 "of the south ford and one to the fort of the north hills.";
    plan.hints = "The River Realm is an old friend and a fickle one. Keep your town guarded.";
    plan.win = "The Dunmoor raiders are beaten and the caravan road is open.";
    plan.loss = "The Guild's hall has fallen.";
    plan.history = "Salt comes up the river and goes out on camels; whoever holds the forts holds the road.";
    plan.seats = {Town("The Salt Guild", 4, 2, 110, 104, 16, {{Unit::kKnight, 6}, {Unit::kCrossbow, 6}}, true),
                  Town("The River Realm", 6, 2, 36, 110, 14, {{Unit::kSpearman, 8}, {Unit::kArcher, 6}}),
                  Town("Dunmoor Raiders", 3, 1, 30, 24, 12, {{Unit::kLightCav, 8}, {Unit::kMilitia, 8}}),
                  Town("Highcliff", 5, 1, 120, 28, 10, {{Unit::kSpearman, 6}})};
    plan.allies = {{1, 2}};
    Stakes(plan, 2, 1, 20);
    const Rect southFort{77, 130, 83, 136}, northFort{52, 40, 58, 46};  // the check's knights: (80, 133), (55, 43)
    Made m = Lay(plan, [&](Builder& b) {
        b.Keep(southFort);
        b.Keep(northFort);
        b.Keep({104, 94, 118, 100});  // the caravan's yard
    });
    Builder& b = m.b;
    Scenario::File& f = b.File();
    std::vector<Scenario::Trigger> t(8);
    t[0] = Trigger("The caravan road", {Timer(1)}, {Instructions(plan.intro, 20)});
    t[1] = Trigger("New units from Egypt", {Timer(3)},
                   {Stance(2, 1, 0), Stance(1, 2, 0), Create(b, 1, Unit::kKnight, 108, 96), Create(b, 1, Unit::kKnight, 109, 96),
                    Enable(5), Enable(6), Instructions("The River Realm repents and sends riders. The caravan can leave.", 10)});
    t[1].enabled = 0;
    t[2] = Trigger("Hints", {Timer(30)}, {Instructions(plan.hints, 15)});
    t[3] = Trigger("Raiders sighted", {InArea(b, 1, {18, 12, 42, 36})}, {Instructions("Dunmoor's raiders camp in the north-west.", 10)});
    t[4] = Trigger("Highcliff's toll", {Timer(300)}, {Tribute(1, 4, 3, 50), Chat(4, "Highcliff takes its toll of every caravan.")});
    t[5] = Trigger("Camel caravan", {}, {Create(b, 1, Unit::kCamel, 111, 97)});
    t[5].enabled = 0;
    t[5].looping = 1;
    t[6] = Trigger("stops p1 camels", {Timer(20)},
                   {Disable(5), Instructions("Twenty camels stand ready in the yard. The caravan is complete.", 10)});
    t[6].enabled = 0;
    t[7] = Trigger("Egypt betrays you", {InArea(b, 1, southFort, 1, Unit::kKnight), InArea(b, 1, northFort, 1, Unit::kKnight)},
                   {Stance(2, 1, 3), Instructions("The River Realm shuts its forts on the Guild's knights!", 10), Enable(1)});
    f.triggers = std::move(t);
    Story(m, plan);
    f.triggers.erase(f.triggers.begin() + 8, f.triggers.begin() + 10);  // the Story's opening and hints: ours are above
    return b.Finish();
}

// cam3, member 1: the steppe riders come down through cliff country; nine cliffs of 218 pieces in all,
// laid cell by cell from the map generator's piece table (rotation = frame, state 2, as an editor lays
// them).
Scenario::File CliffCountry() {
    Plan plan;
    plan.stem = "Mongols_scn2";
    plan.side = 144;
    plan.seed = 302;
    plan.lake = false;
    plan.intro = "The riders must come down from the cliff country to the river towns. Find the passes "
                 "between the cliffs and take Stonebridge.";
    plan.hints = "The cliffs cannot be climbed: ride round their ends.";
    plan.win = "Stonebridge has fallen and the river lies open to the riders.";
    plan.loss = "The riders' camp is burned.";
    plan.history = "Nine cliffs bar the way from the high steppe to the river.";
    plan.seats = {Town("The Horse Lords", 8, 2, 120, 20, 14, {{Unit::kCavArcher, 12}, {Unit::kLightCav, 8}}, true),
                  Town("Stonebridge", 3, 2, 120, 118, 16, {{Unit::kPikeman, 10}, {Unit::kCrossbow, 8}}),
                  Town("Kharum", 10, 1, 124, 70, 10, {{Unit::kSpearman, 8}})};
    plan.allies = {};
    Stakes(plan, 1, -1, 20);
    const int32_t lengths[9] = {26, 25, 24, 24, 24, 24, 24, 24, 23};  // 218 pieces
    Made m = Lay(plan, [&](Builder& b) {
        const int32_t W = b.Side();
        for (int k = 0; k < 9; ++k) {
            // Along cy from 2, the even cliffs turning along cx for their last four cells.
            std::vector<std::pair<int32_t, int32_t>> cells;
            const int32_t cx = 3 + 5 * k, turn = k % 2 == 0 ? 4 : 0;
            for (int32_t i = 0; i < lengths[k] - turn; ++i) cells.emplace_back(cx, 2 + i);
            for (int32_t i = 1; i <= turn; ++i) cells.emplace_back(cx + i, cells.back().second);
            std::vector<std::array<int8_t, 4>> keys(cells.size(), std::array<int8_t, 4>{0, 0, 0, 0});
            for (size_t i = 0; i + 1 < cells.size(); ++i) {
                const auto a = cells[i], c = cells[i + 1];
                const int sa = c.first > a.first ? 0 : c.first < a.first ? 2 : c.second > a.second ? 1 : 3;
                const int sb = (sa + 2) % 4;
                for (int8_t v : {int8_t{1}, int8_t{-1}}) {
                    std::array<int8_t, 4> tried = keys[i];
                    tried[static_cast<size_t>(sa)] = v;
                    if (Core::Cliffs::PieceOf(tried) < 0) continue;
                    keys[i][static_cast<size_t>(sa)] = v;
                    keys[i + 1][static_cast<size_t>(sb)] = v;
                    break;
                }
            }
            for (size_t i = 0; i < cells.size(); ++i) {
                const int32_t row = Core::Cliffs::PieceOf(keys[i]);
                if (row < 0) throw std::logic_error("a cliff piece the table lacks");
                const Core::Cliffs::Piece& piece = Core::Cliffs::kPieces[static_cast<size_t>(row)];
                const bool second = piece.secondUnit >= 0 && i % 2 == 1;
                Scenario::Unit u;
                u.type = second ? piece.secondUnit : piece.unit;
                u.frame = second ? piece.secondFrame : piece.frame;
                u.rotation = Fixed32::FromInt(u.frame);
                const auto [cx0, cy0] = cells[i];
                u.x = Fixed32::FromRaw(int64_t{6 * cx0 + piece.rowOffset} << 31);
                u.y = Fixed32::FromRaw(int64_t{6 * cy0 + piece.columnOffset} << 31);
                u.id = b.NextId();
                u.state = 2;
                b.File().players[0].units.push_back(u);
                // The cell's ground, and a tile round it, is the cliff's.
                for (int32_t fx = 3 * cx0 - 1; fx <= 3 * cx0 + 3; ++fx)
                    for (int32_t fy = 3 * cy0 - 1; fy <= 3 * cy0 + 3; ++fy) b.Take(fy, W - 1 - fx);
            }
        }
    });
    Story(m, plan);
    Builder& b = m.b;
    // Ids handed out inside the cliff step are past the builder's own record of the highest: keep them.
    Scenario::File out = b.Finish();
    uint32_t next = out.next_unit_id;
    for (const Scenario::Player& p : out.players)
        for (const Scenario::Unit& u : p.units) next = std::max(next, static_cast<uint32_t>(u.id + 1));
    out.next_unit_id = next;
    return out;
}

// cam8, member 1: a rider alone in the marches; no one to conquer, three places to find.
Scenario::File LoneRider() {
    Plan plan;
    plan.stem = "Marches_scn2";
    plan.side = 96;
    plan.seed = 802;
    plan.intro = "The king's riders carry his word to the three beacons of the marches. The beacons must be lit "
                 "together: send a rider to every hill. No enemy rides here; take the time you need.";
    plan.hints = "The beacons stand on the hills in the east, the south and the far west. Each of your three "
                 "riders can hold one.";
    plan.win = "All three beacons burn. The marches are warned.";
    plan.loss = "";
    plan.history = "When the beacons burn, every hold of the marches bars its gates.";
    plan.seats = {Town("The King's Rider", 1, 1, 20, 20, 4, {{Unit::kScout, 1}, {Unit::kKnight, 2}}, true)};
    Made m = Lay(plan);
    Builder& b = m.b;
    Scenario::File& f = b.File();
    const Rect east{70, 14, 84, 28}, south{40, 70, 54, 84}, west{4, 74, 16, 90};
    f.triggers.push_back(Trigger("Opening", {}, {Instructions(plan.intro, 20)}));
    f.triggers.push_back(Trigger("Hints", {Timer(30)}, {Instructions(plan.hints, 15)}));
    f.triggers.push_back(Trigger("East beacon", {InArea(b, 1, east)}, {Instructions("The east beacon is lit.", 8), Enable(5)}));
    f.triggers.push_back(Trigger("South beacon", {InArea(b, 1, south)}, {Instructions("The south beacon is lit.", 8), Enable(6)}));
    f.triggers.push_back(Trigger("West beacon", {InArea(b, 1, west)}, {Instructions("The west beacon is lit.", 8), Enable(7)}));
    for (int k = 0; k < 3; ++k) {
        Scenario::Trigger lit = Trigger("Beacon " + std::to_string(k + 1) + " burns", {}, {Tribute(0, 1, 0, 100)});
        lit.enabled = 0;
        f.triggers.push_back(lit);
    }
    // The beacons burn together: a rider stands on each hill at once.
    Scenario::Trigger all = Trigger("All beacons", {InArea(b, 1, east), InArea(b, 1, south), InArea(b, 1, west)},
                                    {Instructions(plan.win, 10), Victory(1)});
    all.objective = 1;
    all.description = "Light the three beacons together: a rider on every hill.";
    f.triggers.push_back(all);
    // Each lit beacon leaves a watch tower on its hill.
    f.triggers[5].effects.push_back(Create(b, 1, Unit::kWatchTower, 78, 20));
    f.triggers[6].effects.push_back(Create(b, 1, Unit::kWatchTower, 48, 78));
    f.triggers[7].effects.push_back(Create(b, 1, Unit::kWatchTower, 10, 82));
    return b.Finish();
}


// Scripts the campaign seats bring along (a short real script each).
const char* const kGuard =
    "; Holds the town and trains what it can.\n"
    "(defconst wanted-villagers 25)\n"
    "(defrule (unit-type-count villager < wanted-villagers) (can-train villager) => (train villager))\n"
    "(defrule (housing-headroom < 3) (can-build house) => (build house))\n"
    "(defrule (can-train archer) => (train archer))\n";
const char* const kRaider =
    "; Raiders: horsemen first, and a word to everyone.\n"
    "(defrule (can-train light-cavalry) => (train light-cavalry))\n"
    "(defrule (can-train villager) (unit-type-count villager < 15) => (train villager))\n"
    "(defrule (true) => (chat-to-all \"The raiders ride at dawn.\") (disable-self))\n";

const std::vector<std::pair<int32_t, int32_t>> kSmall = {{Unit::kSpearman, 6}, {Unit::kArcher, 4}};
const std::vector<std::pair<int32_t, int32_t>> kHost = {{Unit::kKnight, 6}, {Unit::kCrossbow, 6}, {Unit::kPikeman, 6}};

// One campaign of the disc: its members' goals ("" where a mission of its own stands) and what its
// ordinary members share. In the texts "{}" is the member's goal. Member k's ordinary number is
// k - offset: its side is side + step * (number % cycle), its seed seed + number.
struct Book {
    const char* file;
    const char* prefix;  // the members' stems are the prefix and the member's number from 1
    std::vector<const char*> goals;
    int offset;
    int32_t side, step, cycle;
    uint64_t seed;
    const char *intro, *hints, *win, *loss, *history;
    std::vector<Seat> seats;
    int woodAt;  // the ordinary number whose forests are of the other wood
    uint8_t wood;
    bool hero;
    int scriptAt, scriptSeat;  // the ordinary number and seat that bring a script of their own; -1 none
    const char* script;
    Scenario::File (*special)();  // the member whose goal is ""
};

std::string Told(const char* text, const char* goal) {
    std::string s(text);
    const size_t at = s.find("{}");
    return at == std::string::npos ? s : s.replace(at, 2, goal);
}

const std::vector<Book>& Books() {
    static const std::vector<Book> books = {
        {"cam1", "Wren_scn", {"", "the Mill of Ember Brook", "the Saltwood", "the Pass of Thorns", "the Abbey's gate",
                              "the Abbey of Saint Veyl"},
         1, 112, 8, 2, 110, "Lady Wren's road leads on to {}. Keep her safe and clear the way.",
         "The Grey Company follows at a distance; watch the forest edges.", "Lady Wren has passed {}.",
         "Lady Wren has fallen.",
         "The Grey Company has sworn that Lady Wren will never reach the Abbey; its halls stand along the road.",
         {Town("Lady Wren's Escort", 2, 1, 20, 20, 8, {{Unit::kKnight, 10}, {Unit::kCrossbow, 6}, {Unit::kPikeman, 6}}, true),
          Town("The Grey Company", 2, 1, 90, 90, 12, kHost), Town("Harrowmere", 2, 1, 90, 20, 8, kSmall)},
         1, Ground::kPineForest, true, -1, 0, nullptr, FordAtHarrowmere},
        {"cam2", "Caravan_scn", {"", "the Dunmoor raiders' hall", "Highcliff's toll fort", "the salt pans of the delta",
                                 "the marsh road", "the River Realm's throne"},
         1, 104, 8, 3, 210, "The Guild's next caravan must pass {}. Clear it.", "Camels carry salt, not swords: guard them.",
         "The caravans pass {} in peace.", "The Guild's hall has fallen.",
         "Salt comes up the river and goes out on camels; the Dunmoor raiders live off the road between.",
         {Town("The Salt Guild", 4, 2, 24, 80, 12, kHost, true), Town("Dunmoor Raiders", 3, 1, 80, 24, 12, kHost),
          Town("The River Realm", 6, 2, 80, 84, 10, kSmall)},
         2, Ground::kPalmForest, false, 1, 2, kRaider, CaravanRoad},
        {"cam3", "Mongols_scn", {"the high steppe", "", "the river towns", "the walled city", "the southern passes",
                                 "the last khan's tent"},
         0, 112, 0, 1, 300, "The riders of the steppe ride for {}.",
         "Horse archers strike and ride away; do not let the spears catch them.", "The riders hold {}.",
         "The riders' camp is burned.",
         "For a hundred winters the riders kept to the high steppe; this year the grass failed, and they ride down.",
         {Town("The Horse Lords", 8, 2, 20, 56, 10, {{Unit::kCavArcher, 10}, {Unit::kLightCav, 6}}, true),
          Town("Stonebridge", 3, 2, 92, 30, 12, kHost), Town("Kharum", 10, 1, 92, 90, 10, kSmall)},
         0, Ground::kSnowForest, false, -1, 0, nullptr, CliffCountry},
        {"cam4", "Coast_scn", {"the harbour of Gullholm", "the iron mines", "the lighthouse", "the sea wall",
                               "the pirates' island", "the Iron Coast's crown"},
         0, 104, 8, 3, 400, "The coast's free towns fight for {}.",
         "Iron for the smiths, timber for the ships: the coast needs both.", "The free towns hold {}.",
         "Your town has fallen to the sea lords.",
         "The sea lords came over the water with iron and fire; the free towns of the coast stand together or not at all.",
         {Town("The Free Towns", 7, 1, 24, 24, 12, kHost, true), Town("The Sea Lords", 11, 2, 84, 84, 14, kHost),
          Town("Gullholm", 12, 1, 84, 24, 10, kSmall)},
         3, Ground::kJungle, false, 0, 3, kGuard, nullptr},
        {"cam8", "Marches_scn", {"the Miller's Feud", "", "the Stolen Bell", "the Winter Siege", "the Two Brothers",
                                 "the Drowned Ford", "the Last Beacon"},
         0, 96, 8, 3, 800, "A tale of the marches: {}.", "The marches are small: every village counts.",
         "So ends the tale of {}.", "The tale ends badly for your hold.",
         "In the border marches every hold has a rival one valley over, and every quarrel is a war.",
         {Town("Your Hold", 1, 1, 20, 20, 10, kSmall, true), Town("The Rival Hold", 5, 1, 76, 76, 10, kSmall),
          Town("The Free Village", 9, 0, 76, 20, 6, {{Unit::kMilitia, 4}})},
         3, Ground::kSnowForest, false, 4, 2, kGuard, LoneRider},
    };
    return books;
}

// An ordinary member of a book, by its ordinary number.
Scenario::File Ordinary(const Book& book, int number, const char* goal) {
    Plan p;
    p.stem = book.prefix + std::to_string(number + book.offset + 1);
    p.side = book.side + book.step * (number % book.cycle);
    p.seed = book.seed + static_cast<uint64_t>(number);
    p.intro = Told(book.intro, goal);
    p.hints = book.hints;
    p.win = Told(book.win, goal);
    p.loss = book.loss;
    p.history = book.history;
    p.seats = book.seats;
    p.allies = {{1, 3}};
    p.wood = number == book.woodAt ? book.wood : Ground::kForest;
    Scenario::File file = Ordinary(p, book.hero);
    if (number == book.scriptAt) file.players[static_cast<size_t>(book.scriptSeat)].ai_script = book.script;
    return file;
}

} // namespace

std::vector<Campaign> Campaigns() {
    std::vector<Campaign> all;
    for (const Book& book : Books()) {
        Campaign c{book.file, {}};
        for (size_t k = 0; k < book.goals.size(); ++k) {
            const std::string stem = book.prefix + std::to_string(k + 1);
            const int number = static_cast<int>(k) - book.offset;
            c.members.push_back({stem, *book.goals[k] ? Ordinary(book, number, book.goals[k]) : book.special()});
        }
        all.push_back(std::move(c));
    }

    // The chronicles, so that the disc holds 576 triggers, 570 conditions and 1202 effects in all (the
    // scenario check's totals, DEMO.SCN's six triggers counted in).
    Counts have = CountOf(Demo());
    std::vector<Scenario::File*> files;
    for (Campaign& c : all)
        for (Member& m : c.members) {
            const Counts n = CountOf(m.file);
            have.triggers += n.triggers;
            have.conditions += n.conditions;
            have.effects += n.effects;
            files.push_back(&m.file);
        }
    const int64_t t = 576 - have.triggers, cn = 570 - have.conditions, e = 1202 - have.effects;
    if (t < static_cast<int64_t>(files.size()) || cn < 0 || e < t)
        throw std::logic_error("the campaigns already hold more triggers than the disc has: " + std::to_string(have.triggers) +
                               " triggers, " + std::to_string(have.conditions) + " conditions, " +
                               std::to_string(have.effects) + " effects");
    const std::vector<std::string> lines = {
        "A traveller brings news from the hills: the harvest was good.",
        "Rain for three days. The roads are mud.",
        "A peddler sells salt and tells of war in the south.",
        "The smiths ask for more iron.",
        "Scouts report smoke beyond the river.",
        "A messenger rides in: hold fast, help is coming.",
        "The granaries are full for the winter.",
        "An old soldier offers his sword for bread.",
        "The wells run low; the people look to the river.",
        "A fair is held in the town square.",
        "Wolves were heard near the sheep pens.",
        "The chapel bell is recast and rings again.",
    };
    const int64_t n = static_cast<int64_t>(files.size());
    for (int64_t k = 0; k < n; ++k) {
        const auto share = [&](int64_t total) { return total / n + (k < total % n ? 1 : 0); };
        Chronicle(*files[static_cast<size_t>(k)], share(t), share(cn), share(e), lines, 9000 + static_cast<uint64_t>(k));
    }
    return all;
}

} // namespace SampleDisc
