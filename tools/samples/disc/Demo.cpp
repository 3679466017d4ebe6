// DEMO.SCN: Aldmere, a walled kingdom in the middle of the map, between the Ashen Vale in the west, the
// Saltmarsh traders in the north-west, Thornwood in the south and the small Fenwick Hold by the north
// lake. Aldmere's carts trade with Saltmarsh from the first second; a rider who crosses into the Vale's
// border country is warned, and the Vale marches on him.
#include "tools/samples/disc/Disc.h"
#include "tools/samples/disc/Builder.h"

namespace SampleDisc {

namespace {

constexpr int32_t kSide = 168;  // scenario check: 168 by 168
constexpr int32_t kMarketId = 10391, kFarmId = 7556;

// The Vale's border country: the "Warning from p4" area, the file's (65, 0) to (81, 23); the check's
// villager stands at the world's (10, 97).
constexpr Rect kBorder{0, 86, 23, 102};
// Ground the editor check works on: its cliff cells (file tiles 30 to 68 by 24 to 38), its water and
// forest brushes and the row where it looks for open grass.
constexpr Rect kEditorCliffs{20, 95, 42, 140}, kEditorWater{26, 26, 34, 34}, kEditorForest{17, 17, 23, 23};
constexpr Rect kEditorSpots{8, 8, 44, 16};
constexpr Rect kValeArmy{28, 40, 46, 56};  // "P4 declares war" sends what stands here
constexpr Rect kAldmereField{136, 56, 162, 100}, kThornwoodField{95, 125, 115, 160}, kSaltmarshGuard{50, 18, 62, 32};

// Forests: (region, terrain).
struct Wood {
    Rect region;
    uint8_t terrain;
    int32_t blobs;
};
constexpr Wood kWoods[] = {
    {{0, 105, 18, 167}, Ground::kPineForest, 26},  {{44, 70, 86, 112}, Ground::kForest, 34},
    {{88, 104, 166, 118}, Ground::kForest, 30},    {{120, 104, 150, 118}, Ground::kJungle, 6},
    {{128, 0, 167, 48}, Ground::kSnowForest, 30},  {{44, 118, 88, 167}, Ground::kForest, 40},
    {{60, 150, 88, 167}, Ground::kPalmForest, 8},  {{0, 0, 16, 40}, Ground::kForest, 14},
    {{118, 122, 167, 167}, Ground::kForest, 16},
};

const std::vector<int32_t> kArmyMix = {Unit::kKnight, Unit::kCrossbow, Unit::kPikeman, Unit::kLongSword,
                                       Unit::kCavArcher, Unit::kSkirmisher, Unit::kRam, Unit::kMangonel};

// Player p's town: its town centre on (x, y) first, then the buildings, round it.
int32_t Town(Builder& b, int p, int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& buildings) {
    const int32_t centre = b.Build(p, Unit::kTownCentre, x, y);
    for (const auto& [unit, count] : buildings)
        for (int32_t k = 0; k < count; ++k) b.BuildNear(p, unit, x, y, 30);
    return centre;
}

// Fills player p's list to `total` objects with soldiers on the field, in turn of the mix.
void Muster(Builder& b, int p, const Rect& field, size_t total) {
    size_t k = 0;
    while (b.Count(p) < total) {
        const int32_t unit = kArmyMix[k++ % kArmyMix.size()];
        if (b.Troop(p, unit, field, 1) == 0) break;
    }
}

// Gold, stone, forage and sheep for a town.
void Stores(Builder& b, int32_t x, int32_t y, Rng& rng) {
    // One draw a statement: the order of a call's arguments is the compiler's.
    const int32_t dx = rng.In(-12, 12);
    int32_t dy = rng.In(8, 12);
    if (rng.Below(2) == 0) dy = -dy;
    for (int32_t k = 0; k < 6; ++k) b.PutNear(0, Unit::kGold, x + dx + k % 3, y + dy + k / 3, 8);
    for (int32_t k = 0; k < 5; ++k) b.PutNear(0, Unit::kStone, x - dx + k % 3, y - dy + k / 3, 8);
    for (int32_t k = 0; k < 6; ++k) b.PutNear(0, Unit::kForage, x + dy + k % 3, y - dx + k / 3, 8);
    for (int32_t k = 0; k < 6; ++k) b.PutNear(0, Unit::kSheep, x - dy + k, y + dx, 8);
}

} // namespace

namespace {

// Players, stances and texts.
void DemoSeats(Builder& b) {
    Scenario::File& f = b.File();
    // Players, by the scenario check's table: active 1 to 5, only 1 human; civilisations 2, 9, 2, 5, 4;
    // starting ages 4, 3, 0, 3, 2.
    b.Seat(1, "Aldmere", 2, 4, true);
    Scenario::Player& thorn = b.Seat(2, "Thornwood", 9, 3, false);
    b.Seat(3, "Fenwick Hold", 2, 0, false);
    Scenario::Player& vale = b.Seat(4, "Ashen Vale", 5, 3, false);
    b.Seat(5, "Saltmarsh", 4, 2, false);
    vale.stockpiles = {650, 400, 223, 120};  // scenario check: player 4's stockpiles, food wood stone gold
    // Editor check (personalities): Thornwood plays a personality of its own.
    thorn.ai_name = "Thornwood";
    thorn.ai_script =
        "; Thornwood keeps its villages fed and its gates manned.\n"
        "(defconst wanted-villagers 40)\n"
        "(defrule (unit-type-count villager < wanted-villagers) (can-train villager) => (train villager))\n"
        "(defrule (housing-headroom < 4) (can-build house) => (build house))\n"
        "(defrule (can-train spearman) => (train spearman))\n"
        "(defrule (true) => (chat-to-all \"Thornwood stands.\") (disable-self))\n";
    // Stances as stored: 0 ally, 1 neutral, 3 enemy. Scenario check: 1 toward 4 is 3, 4 toward 1 is 0.
    const auto both = [&](int a, int c, uint8_t s) {
        f.players[static_cast<size_t>(a)].stances[static_cast<size_t>(c)] = s;
        f.players[static_cast<size_t>(c)].stances[static_cast<size_t>(a)] = s;
    };
    both(2, 3, 0);
    for (int p = 1; p <= 4; ++p) both(p, 5, 1);
    f.players[1].stances[4] = 3;
    f.players[4].stances[1] = 0;

    f.texts[0].text = "Aldmere has grown rich on the salt road. Keep the carts moving to the Saltmarsh market, "
                      "stay out of the Ashen Vale's border country unless you mean war, and bring down "
                      "Thornwood's castle in the south within ten minutes, before its relief host comes up.";
    f.texts[1].text = "Walls hold only where they are manned. The Vale's riders watch the river fords in the west. "
                      "Send the rams and the mangonels against the castle with the whole host.";
    f.texts[2].text = "Thornwood's castle has fallen and the south is Aldmere's.";
    f.texts[3].text = "Thornwood's relief host has come up from the south. Aldmere's army turns for home and the war is lost.";
    f.texts[4].text = "For a hundred years the salt road ran from the marsh to the hills, and the realms along "
                      "it kept an uneasy peace.";
    f.players[2].units.reserve(260);
}

void DemoGround(Builder& b) {
    // The map: grass, a lake in the north with a beach, hills away from the towns (slopes of one).
    for (int32_t y = 6; y <= 37; ++y)
        for (int32_t x = 93; x <= 127; ++x) {
            const int32_t dx = x - 110, dy = y - 21;
            const int32_t d = dx * dx * 4 + dy * dy * 5;
            if (d <= 1100) b.Paint(x, y, Ground::kWater);
            else if (d <= 1400) b.Paint(x, y, Ground::kBeach);
        }
    b.Hill(62, 130, 4, 3);
    b.Hill(8, 132, 3, 2);
    b.Hill(40, 155, 3, 3);
    b.Hill(150, 158, 2, 3);
    b.Hill(150, 75, 2, 4);
    b.Hill(80, 8, 3, 2);

    for (const Rect& r : {kBorder, kEditorCliffs, kEditorWater, kEditorForest, kEditorSpots}) b.Keep(r);

}

// Aldmere's walled town and host's heart; its trade carts' ids.
std::vector<int32_t> Aldmere(Builder& b) {
    Scenario::File& f = b.File();
    // Aldmere (player 1): the town centre first (the editor's map copy starts from player 1's first
    // object), the farm the scenario check looks for (object 7556 at (93.5, 102.5)), a market, a castle.
    Town(b, 1, 110, 80, {});
    {
        Scenario::Unit farm;
        farm.type = Unit::kFarm;
        farm.x = Core::Fixed32::FromRaw(0x5D80000000);  // 93.5
        farm.y = Core::Fixed32::FromRaw(0x6680000000);  // 102.5
        farm.id = kFarmId;
        farm.state = 2;
        f.players[1].units.push_back(farm);
        b.TakeRect({100, 72, 104, 76});
    }
    b.Build(1, Unit::kMarket, 120, 64);
    b.Build(1, Unit::kCastle, 124, 92);
    // The wall round the town, open in the middle of each side.
    const Rect wall{90, 56, 132, 100};
    for (int32_t x = wall.x0; x <= wall.x1; ++x)
        for (int32_t y : {wall.y0, wall.y1})
            if (x < 107 || x > 113) b.Build(1, Unit::kStoneWall, x, y);
    for (int32_t y = wall.y0 + 1; y < wall.y1; ++y)
        for (int32_t x : {wall.x0, wall.x1})
            if (y < 75 || y > 81) b.Build(1, Unit::kStoneWall, x, y);
    for (const auto& [x, y] : {std::pair{89, 55}, {133, 55}, {89, 101}, {133, 101}}) b.Build(1, Unit::kWatchTower, x, y);
    for (const auto& [unit, count] : std::vector<std::pair<int32_t, int32_t>>{
             {Unit::kFarm, 11}, {Unit::kHouse, 18}, {Unit::kMill, 1}, {Unit::kBarracks, 1}, {Unit::kArchery, 1},
             {Unit::kStable, 1}, {Unit::kBlacksmith, 1}, {Unit::kMonastery, 1}, {Unit::kUniversity, 1},
             {Unit::kSiegeWorkshop, 1}, {Unit::kLumberCamp, 1}, {Unit::kMiningCamp, 1}})
        for (int32_t k = 0; k < count; ++k) b.BuildNear(1, unit, 110, 80, 20);
    for (int32_t k = 0; k < 60; ++k) b.PutNear(1, k % 2 ? Unit::kVillagerF : Unit::kVillager, 110, 86, 12);
    std::vector<int32_t> carts;
    for (int32_t k = 0; k < 6; ++k) carts.push_back(b.PutNear(1, Unit::kTradeCart, 116, 64, 6));
    for (int32_t k = 0; k < 4; ++k) b.PutNear(1, Unit::kMonk, 112, 92, 8);
    for (int32_t k = 0; k < 2; ++k) b.PutNear(1, Unit::kScout, 108, 58, 6);

    return carts;
}

struct Realms {
    int32_t valeCentre = -1, thornCastle = -1;
};

Realms Neighbours(Builder& b) {
    // Saltmarsh (player 5): its market, object 10391, at the file's (128, 65), the world's tile (65, 40).
    b.Build(5, Unit::kMarket, 65, 40, kMarketId);
    Town(b, 5, 76, 28, {{Unit::kHouse, 8}, {Unit::kMill, 1}, {Unit::kBlacksmith, 1}});
    for (int32_t k = 0; k < 25; ++k) b.PutNear(5, k % 2 ? Unit::kVillagerF : Unit::kVillager, 76, 34, 10);
    for (int32_t k = 0; k < 10; ++k) b.PutNear(5, Unit::kTradeCart, 68, 44, 8);

    // Fenwick Hold (player 3): six in all.
    b.Build(3, Unit::kTownCentre, 150, 22);
    b.PutNear(3, Unit::kVillager, 150, 27, 4);
    b.PutNear(3, Unit::kVillagerF, 151, 27, 4);
    b.PutNear(3, Unit::kVillager, 152, 27, 4);
    b.PutNear(3, Unit::kScout, 145, 22, 4);
    b.PutNear(3, Unit::kScout, 155, 22, 4);

    // The Ashen Vale (player 4): the army that marches when Aldmere crosses the border, then the town.
    std::vector<int32_t> none;
    b.Troop(4, Unit::kKnight, {kValeArmy.x0, kValeArmy.y0, kValeArmy.x1, kValeArmy.y0 + 3}, 60);
    b.Troop(4, Unit::kCrossbow, {kValeArmy.x0, kValeArmy.y0 + 4, kValeArmy.x1, kValeArmy.y0 + 7}, 60);
    const int32_t valeCentre = Town(b, 4, 14, 62, {{Unit::kHouse, 12}, {Unit::kBarracks, 1}, {Unit::kStable, 1},
                                                   {Unit::kArchery, 1}, {Unit::kMill, 1}, {Unit::kFarm, 6}});
    for (int32_t k = 0; k < 40; ++k) b.PutNear(4, k % 2 ? Unit::kVillagerF : Unit::kVillager, 16, 70, 12);
    b.Troop(4, Unit::kPikeman, {kValeArmy.x0, kValeArmy.y0 + 8, kValeArmy.x1, kValeArmy.y1}, 265 - static_cast<int32_t>(b.Count(4)));

    // Thornwood (player 2): the castle whose fall wins the game.
    const int32_t thornCastle = b.Build(2, Unit::kCastle, 140, 136);
    Town(b, 2, 124, 146, {{Unit::kHouse, 12}, {Unit::kBarracks, 1}, {Unit::kStable, 1}, {Unit::kArchery, 1},
                          {Unit::kMill, 1}, {Unit::kFarm, 5}, {Unit::kWatchTower, 3}});
    for (int32_t k = 0; k < 40; ++k) b.PutNear(2, k % 2 ? Unit::kVillagerF : Unit::kVillager, 124, 152, 12);
    Muster(b, 2, kThornwoodField, 253);

    // The rest of Aldmere's host, east of its wall.
    Muster(b, 1, kAldmereField, 665);
    // Saltmarsh's guard.
    Muster(b, 5, kSaltmarshGuard, 89);

    return {valeCentre, thornCastle};
}

void DemoNature(Builder& b, Rng& rng) {
    // Nature: stores by every town, game in the open, fish in the lake, relics, then the forests' trees
    // to nature's 4352 objects (the scenario check's count).
    for (const auto& [x, y] : {std::pair{110, 80}, {76, 28}, {14, 62}, {124, 146}, {150, 22}, {60, 90}, {150, 120}})
        Stores(b, x, y, rng);
    for (int32_t k = 0; k < 24; ++k) { const int32_t x = rng.In(20, 160), y = rng.In(20, 160); b.PutNear(0, Unit::kDeer, x, y, 10); }
    for (int32_t k = 0; k < 8; ++k) { const int32_t x = rng.In(20, 160), y = rng.In(20, 160); b.PutNear(0, Unit::kBoar, x, y, 10); }
    for (int32_t k = 0; k < 8; ++k) { const int32_t x = rng.In(10, 60), y = rng.In(110, 160); b.PutNear(0, Unit::kWolf, x, y, 10); }
    for (int32_t k = 0; k < 6; ++k) { const int32_t x = rng.In(10, 160), y = rng.In(10, 160); b.PutNear(0, Unit::kHawk, x, y, 10); }
    for (const auto& [x, y] : {std::pair{84, 60}, {40, 112}, {150, 60}, {100, 150}, {60, 10}}) b.PutNear(0, Unit::kRelic, x, y, 6);
    for (int32_t y = 10; y <= 33; y += 3)
        for (int32_t x = 98; x <= 122; x += 4)
            if (b.TerrainAt(x, y) == Ground::kWater) b.Put(0, Unit::kFish, x, y);

    for (const Wood& w : kWoods)
        for (int32_t k = 0; k < w.blobs; ++k) {
            const int32_t cx = rng.In(w.region.x0, w.region.x1), cy = rng.In(w.region.y0, w.region.y1);
            const int32_t r = rng.In(2, 5);
            for (int32_t y = cy - r; y <= cy + r; ++y)
                for (int32_t x = cx - r; x <= cx + r; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r + 1 && w.region.Holds(x, y) && b.Free(x, y))
                        b.Paint(x, y, w.terrain);
        }
    const size_t trees = 4352 - b.Count(0);
    size_t grown = 0;
    for (int32_t y = 0; y < kSide && grown < trees; ++y)
        for (int32_t x = 0; x < kSide && grown < trees; ++x) {
            const uint8_t t = b.TerrainAt(x, y);
            if (t != Ground::kForest && (t < Ground::kPineForest || t > Ground::kPalmForest)) continue;
            b.Put(0, Builder::TreeOf(t), x, y);
            ++grown;
        }

    b.Camera(1, 110, 80);
    b.Camera(2, 124, 146);
    b.Camera(3, 150, 22);
    b.Camera(4, 14, 62);
    b.Camera(5, 76, 28);

}

void DemoTriggers(Builder& b, const std::vector<int32_t>& carts, const Realms& realms) {
    Scenario::File& f = b.File();
    const int32_t valeCentre = realms.valeCentre, thornCastle = realms.thornCastle;
    // The six triggers, in the order the scenario check walks them.
    Scenario::Effect trade = Effect(12);
    trade.source_player = 1;
    trade.selected = carts;
    trade.location_object = kMarketId;
    f.triggers.push_back(Trigger("Task p1 Trade units", {Timer(1)},
                                 {Research(4, 140), trade, Chat(5, "The Saltmarsh market is open to Aldmere's carts.")}));
    f.triggers.push_back(Trigger("Warning from p4", {InArea(b, 1, kBorder)},
                                 {Instructions("Riders of the Ashen Vale bar the ford: this is our border country. "
                                               "Turn back, Aldmere, or answer for it.", 10, 47018, "d1a")}));
    f.triggers.push_back(Trigger("P4 declares war", {InArea(b, 1, kBorder)},
                                 {Stance(4, 1, 3), MoveTo(b, 4, kValeArmy, 17, 82),
                                  Chat(4, "You were warned. The Vale rides.")}));
    f.triggers.push_back(Trigger("p4 gives up", {Destroyed(valeCentre)},
                                 {Stance(4, 1, 0), Tribute(4, 1, 3, 200),
                                  Instructions("The Ashen Vale sues for peace and sends gold for it.", 10)}));
    f.triggers.push_back(Trigger("Thornwood falls", {Destroyed(thornCastle)},
                                 {Instructions(f.texts[2].text, 10), Victory(1)}));
    // Thornwood's relief host comes up from the south after ten minutes: the siege must be over by then.
    f.triggers.push_back(Trigger("The relief comes", {Timer(10 * 60)}, {Instructions(f.texts[3].text, 10), Victory(2)}));
    f.triggers[4].objective = 1;
    f.triggers[4].objective_order = 1;
    f.triggers[4].description = "Bring down Thornwood's castle.";
    f.triggers[0].objective = 1;
    f.triggers[0].objective_order = 2;
    f.triggers[0].description = "Keep the carts on the salt road.";
}

} // namespace

Scenario::File Demo() {
    Builder b("DEMO.SCN", kSide, 4800);
    b.Reserve(kMarketId);
    b.Reserve(kFarmId);
    Rng rng(168);
    DemoSeats(b);
    DemoGround(b);
    const std::vector<int32_t> carts = Aldmere(b);
    const Realms realms = Neighbours(b);
    DemoNature(b, rng);
    DemoTriggers(b, carts, realms);
    return b.Finish();
}

} // namespace SampleDisc
