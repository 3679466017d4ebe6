/*
 * Builds two small scenarios in memory and saves them. Both start from the same mirrored ground,
 * which fixes the object ids of towns, villagers and resources; each scenario then adds its texts,
 * extra units and triggers. Small helpers make conditions, effects and triggers with just the
 * fields they need, and the triggers refer to objects by id, so an id changed where a unit is
 * placed must change in the triggers too. Texts are filled in before the triggers that copy them.
 * Saving comes last and stops at the first failure.
 */
#include "tools/samples/scenarios/Scenarios.h"

#include "scenario/file/Writer.h"

#include <utility>
#include <vector>

namespace SampleScenarios {

namespace {

using Core::Fixed32;

// Sample rules' unit ids.
constexpr int32_t kTownCentre = 109, kVillagerM = 83, kVillagerF = 800, kScout = 448, kHouse = 70;
// Resources belong to player 0, while the units on the other two lines go to the two seats.
constexpr int32_t kTree = 833, kGold = 831, kStone = 832, kForage = 830, kSheep = 826, kRelic = 837;
constexpr int32_t kTower = 79, kKnight = 38, kSpearman = 74, kArcher = 4, kRam = 35;

// Side of the square map in tiles. The river columns, the raid area and most positions are
// literals chosen for 32, so changing this alone would not rescale the map.
constexpr uint32_t kSide = 32;
constexpr uint8_t kGrass = 0, kWater = 1, kShallows = 4;

// Half tiles are exact in binary, so halves keep placement on whole and half tiles.
Fixed32 Tiles(int halves) { return Fixed32::FromRaw(int64_t{halves} << 31); }

// Positions are given in half tiles: 17 means 8.5, the middle of tile 8, and 12 means 6, a tile's
// edge. The owner is not stored here; it follows from the player whose list the unit is put in.
Scenario::Unit Object(int32_t id, int32_t type, int xHalves, int yHalves) {
    Scenario::Unit u;
    u.id = id;
    u.type = type;
    u.x = Tiles(xHalves);
    u.y = Tiles(yHalves);
    return u;
}

// A meadow split north to south by a river with a ford in the middle; seat 1 in the west, seat 2 in the
// east, each with a town centre, three villagers, a scout, a house and its own wood, gold, stone, forage
// and sheep; a relic on the ford's east bank.
Scenario::File Ground(const char* name) {
    Scenario::File f;
    f.version = "1.18";
    f.name = name;
    f.width = f.height = kSide;
    // Both grids are row by row, indexed x + y * kSide, and must hold kSide * kSide entries before
    // the loops below write into them.
    f.terrain.assign(kSide * kSide, kGrass);
    f.elevation.assign(kSide * kSide, 0);
    // The river is two tiles wide, columns 15 and 16, so it sits evenly about the middle line x =
    // 16. Rows 14 to 17 are shallows, the only crossing between the halves.
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 15; x <= 16; ++x) f.terrain[x + y * kSide] = (y >= 14 && y <= 17) ? kShallows : kWater;
    // A raised 6 x 6 corner at the map's origin. It has no mirror image in the east, unlike the
    // seats.
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) f.elevation[x + y * kSide] = 1;

    // Players 1 and 2 are the seats; slot 0 is nature, which collects the resources of both halves
    // over the two passes.
    for (int p = 1; p <= 2; ++p) {
        Scenario::Player& pl = f.players[static_cast<size_t>(p)];
        pl.active = 1;
        pl.human = p == 1;
        pl.civ = 1;
        pl.name = p == 1 ? "Westmarch" : "Eastmarch";
        pl.colour = p - 1;
        pl.stockpiles = {200, 200, 100, 100};  // food, wood, stone, gold
        // Every stance is set to 3 first, then the player's stance towards itself is put back to
        // 0. The order matters, as the fill would overwrite it.
        pl.stances.fill(3);
        pl.stances[static_cast<size_t>(p)] = 0;
        // Mirrored about the river: the west seat's x in halves is h, the east seat's 64 - h.
        const auto x = [p](int h) { return p == 1 ? h : 2 * static_cast<int>(kSide) - h; };
        // Ids of a seat start at 100 or 200, so the two never collide. Ids from base + 10 on are
        // left for the scenarios' own troops.
        const int32_t base = p * 100;
        pl.camera_x = Tiles(x(12));
        pl.camera_y = Tiles(32);
        // Player 1's town centre takes the fixed id 1 that triggers name, while player 2's takes
        // 200. With x(12) they stand at tiles 6 and 26, since 64 - 12 = 52 halves.
        pl.units = {Object(p == 1 ? kTownCentreId : base, kTownCentre, x(12), 32),
                    Object(base + 1, kVillagerM, x(17), 29), Object(base + 2, kVillagerF, x(17), 33),
                    Object(base + 3, kVillagerM, x(17), 37), Object(base + 4, kScout, x(19), 27),
                    Object(base + 5, kHouse, x(8), 22)};
        Scenario::Player& nature = f.players[0];
        // Nature's ids run from 1100 for the west's resources and from 1200 for the east's, clear
        // of the seats' ids and of the relic's 2000.
        const int32_t n = 1000 + p * 100;
        // Two rows of three trees: in the west at x halves 3, 5, 7 and y halves 49 and 51, each in
        // the middle of its own tile.
        for (int i = 0; i < 6; ++i) nature.units.push_back(Object(n + i, kTree, x(3 + 2 * (i % 3)), 49 + 2 * (i / 3)));
        nature.units.push_back(Object(n + 10, kGold, x(21), 45));
        nature.units.push_back(Object(n + 11, kGold, x(23), 45));
        nature.units.push_back(Object(n + 12, kStone, x(5), 13));
        nature.units.push_back(Object(n + 13, kForage, x(21), 19));
        nature.units.push_back(Object(n + 14, kSheep, x(15), 41));
        nature.units.push_back(Object(n + 15, kSheep, x(16), 42));
    }
    // Half tiles 37 and 31 are tile 18.5, 15.5: level with the ford and just past the river's last
    // column. It stands outside the loop because there is one relic, not one per seat.
    f.players[0].units.push_back(Object(2000, kRelic, 37, 31));
    // The same spot as player 1's camera, but in whole tiles: 6 and 16 against 12 and 32 halves.
    f.view_x = 6;
    f.view_y = 16;
    return f;
}

// The caller fills the fields that its kind reads; the others keep the model's defaults.
Scenario::Condition Condition(int32_t kind) {
    Scenario::Condition c;
    c.kind = kind;
    return c;
}

// Counterpart of Condition for effects, with the same rule: set what the kind needs and leave the
// rest at its default.
Scenario::Effect Effect(int32_t kind) {
    Scenario::Effect e;
    e.kind = kind;
    return e;
}

// Shows a text for a number of seconds. The text is taken by value, so callers can pass a
// scenario's own text and keep it.
Scenario::Effect Instructions(std::string text, int32_t seconds) {
    Scenario::Effect e = Effect(20);
    e.text = std::move(text);
    e.display_time = seconds;
    return e;
}

// The location is in whole tiles, not the half tiles that Object takes: 9, 15 here is the spot
// Object would call 18, 30.
Scenario::Effect Create(int32_t player, int32_t unit, int32_t x, int32_t y) {
    Scenario::Effect e = Effect(11);
    e.source_player = player;
    e.unit_id = unit;
    e.location_x = x;
    e.location_y = y;
    return e;
}

// Leaves the trigger without an objective and not looping unless the model's defaults say
// otherwise; callers set those fields on the result.
Scenario::Trigger Trigger(std::string name, std::vector<Scenario::Condition> conditions,
                          std::vector<Scenario::Effect> effects) {
    Scenario::Trigger t;
    t.name = std::move(name);
    t.conditions = std::move(conditions);
    t.effects = std::move(effects);
    return t;
}

// The briefing's picture of the trials: the meadow, the river with its ford, the western town and the
// eastern tower. Rows are stored bottom-up, as the file keeps them.
Scenario::Bitmap FordPicture() {
    constexpr int32_t w = 240, h = 150;
    // These are indices into the palette below, so the two lists must keep the same order and
    // length.
    enum : uint8_t { kMeadow, kLight, kRiver, kSand, kTown, kTowerWall, kRoof, kInk };
    Scenario::Bitmap b;
    b.width = w, b.height = h;
    b.palette = {0x3C6E2A, 0x5A8C3A, 0x2A5AA0, 0xC8B478, 0x2850C8, 0xB43228, 0x8C8C8C, 0x141414};
    b.pixels.assign(size_t(w * h), kMeadow);
    // Callers count y from the top; the flip stores it bottom-up, so y = 0 lands in row 149 and y
    // = 149 in row 0. Points outside the picture are dropped.
    auto put = [&](int32_t x, int32_t y, uint8_t c) {
        if (x >= 0 && x < w && y >= 0 && y < h) b.pixels[size_t((h - 1 - y) * w + x)] = c;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // A fixed arithmetic pattern scatters lighter specks over the grass, so each run draws
            // the same picture. The river is painted after it and covers the specks.
            if (((x * 7 + y * 13) ^ (x * y)) % 11 == 0) put(x, y, kLight);
            // The centre shifts one pixel per five rows: 105 at the top, 120 at y = 75, 134 at the
            // bottom. Nine pixels either side make a band 19 wide.
            const int32_t river = 120 + (y - 75) / 5;  // the river bends a little to the east downstream
            if (x >= river - 9 && x <= river + 9) put(x, y, y >= 66 && y <= 84 ? kSand : kRiver);
        }
    auto box = [&](int32_t x0, int32_t y0, int32_t bw, int32_t bh, uint8_t c) {
        for (int32_t y = y0; y < y0 + bh; ++y)
            for (int32_t x = x0; x < x0 + bw; ++x)
                put(x, y, x == x0 || y == y0 || x == x0 + bw - 1 || y == y0 + bh - 1 ? uint8_t{kInk} : c);
    };
    // Roofs are drawn after their walls because they overlap them: this town's top row is y = 60,
    // which is also the roof's last row.
    box(30, 60, 34, 28, kTown);   // the town centre
    box(36, 50, 22, 11, kRoof);
    box(76, 100, 14, 12, kTown);  // a house
    box(186, 58, 16, 34, kTowerWall);
    box(183, 52, 22, 8, kRoof);
    return b;
}

// The file keeps its picture as written bytes: a 40-byte bitmap information header, the palette's
// quads and the rows. The reader makes the Bitmap from them.
void KeepPicture(Scenario::File& f, const Scenario::Bitmap& b) {
    std::string bytes;
    // Lowest byte first, as the bitmap format wants. A palette entry 0x3C6E2A thus becomes 2A 6E
    // 3C 00: blue, green, red and a zero.
    auto u32 = [&](uint32_t v) {
        for (int32_t k = 0; k < 4; ++k) bytes.push_back(char((v >> (8 * k)) & 0xFF));
    };
    auto u16 = [&](uint32_t v) {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char((v >> 8) & 0xFF));
    };
    // Size of header, width, height, one plane, 8 bits a pixel, no compression, then the size of
    // the pixels. With the line below, the fields add up to exactly 40 bytes.
    u32(40), u32(uint32_t(b.width)), u32(uint32_t(b.height)), u16(1), u16(8), u32(0), u32(uint32_t(b.pixels.size()));
    u32(0), u32(0), u32(uint32_t(b.palette.size())), u32(0);
    for (const uint32_t quad : b.palette) u32(quad);
    // Bitmap rows are padded to a multiple of four bytes. The width of 240 already is one, so the
    // pixels go in as they are; another width would need padding here.
    bytes.append(b.pixels.begin(), b.pixels.end());
    f.kept.map_flag = 1;
    f.kept.map_width = uint32_t(b.width);
    f.kept.map_height = uint32_t(b.height);
    f.kept.map_bytes = std::move(bytes);
    // The decoded picture is kept beside its bytes, so both forms must come from the same bitmap.
    f.instructions_map = b;
}

// The skirmish's armies: the west's by its town, with rams; the east's camped in the south-east corner,
// from where it rides on the west's town after two minutes. Object ids 10 on from the seat's.
std::vector<int32_t> Armies(Scenario::File& f) {
    // Collects the ids of player 2's troops alone, for the trigger that sends them off.
    std::vector<int32_t> east;
    for (int p = 1; p <= 2; ++p) {
        Scenario::Player& pl = f.players[static_cast<size_t>(p)];
        const auto x = [p](int h) { return p == 1 ? h : 2 * static_cast<int>(kSide) - h; };
        int32_t id = p * 100 + 10;
        for (int k = 0; k < 5; ++k) {
            // West: a column at tile x 11.5, two tiles apart. East: a row along y = 3, from x = 29
            // down to 21.
            if (p == 1) pl.units.push_back(Object(id++, k < 3 ? kSpearman : kArcher, x(23), 24 + 4 * k));
            else pl.units.push_back(Object(id++, k < 3 ? kSpearman : kArcher, x(6 + 4 * k), 6));
            // The id was already advanced when the unit was made, so the unit just added is id -
            // 1.
            if (p == 2) east.push_back(id - 1);
        }
        // The west gets three rams, the east one ram and two knights. Ids carry on from the first
        // loop, giving 115 to 117 and 215 to 217.
        for (int k = 0; k < 3; ++k) {
            if (p == 1) pl.units.push_back(Object(id++, kRam, x(27), 26 + 5 * k));
            else pl.units.push_back(Object(id++, k == 0 ? kRam : kKnight, x(8 + 5 * k), 11));
            if (p == 2) east.push_back(id - 1);
        }
    }
    return east;
}

// Ends the game in the given player's favour; a defeat of player 1 is written as a victory for
// player 2.
Scenario::Effect Victory(int32_t player) {
    Scenario::Effect e = Effect(13);
    e.source_player = player;
    return e;
}

// One end of the game: when the object is gone, the text is shown and the winner declared. It is
// also listed as an objective, first when player 1 wins by it and second otherwise.
Scenario::Trigger Fallen(std::string name, int32_t object, const std::string& text, int32_t winner, const char* goal) {
    Scenario::Condition c = Condition(6);
    c.object = object;
    Scenario::Trigger t = Trigger(std::move(name), {c}, {Instructions(text, 10), Victory(winner)});
    t.objective = 1;
    t.objective_order = winner == 1 ? 1 : 2;
    t.description = goal;
    return t;
}

} // namespace

// Adds the two armies and an ending for each town centre. The times in the texts repeat the timers
// below, 120 and 600 seconds, so change them together.
Scenario::File Skirmish() {
    Scenario::File f = Ground("skirmish.scn");
    f.texts[0].text = "Two marches share one ford. Hold yours and take theirs: burn the east's town centre within "
                      "ten minutes.";
    f.texts[1].text = "The east's spears camp in the south-east and ride on your town after two minutes. Send the "
                      "rams over the ford at once, with the spears to guard them.";
    f.texts[2].text = "The east's town centre burns: the ford is the west's.";
    f.texts[3].text = "The west's town centre has fallen.";
    f.texts[4].text = "The two marches have quarrelled over the ford for as long as either has kept sheep.";
    f.players[2].ai_name = "Eastmarch";
    f.victory.conquest = 1;
    const std::vector<int32_t> east = Armies(f);
    Scenario::Condition second = Condition(10);
    second.timer = 1;
    f.triggers.push_back(Trigger("Greeting", {second}, {Instructions(f.texts[0].text, 10)}));
    // 200 is the id the ground gives player 2's town centre, 2 * 100; it has no named constant.
    f.triggers.push_back(Fallen("The east falls", 200, f.texts[2].text, 1, "Burn the east's town centre."));
    f.triggers.push_back(Fallen("The west falls", kTownCentreId, f.texts[3].text, 2, "Keep your town centre standing."));
    Scenario::Condition two = Condition(10);
    two.timer = 120;
    // The order names its units by id, so it moves the eight troops listed by Armies and nothing
    // else of player 2's.
    Scenario::Effect ride = Effect(12);
    ride.source_player = 2;
    ride.selected = east;
    ride.location_object = kTownCentreId;
    f.triggers.push_back(Trigger("The east rides", {two}, {ride, Instructions("The east's spears are coming over the ford!", 8)}));
    Scenario::Condition ten = Condition(10);
    ten.timer = 600;
    f.triggers.push_back(Trigger("Time is up", {ten}, {Instructions("Ten minutes are gone. " + f.texts[3].text, 10), Victory(2)}));
    return f;
}

// Adds a tower, a guard and a longer chain of triggers to the shared ground. It does not use
// Armies, whose ids from 110 on would clash with the guard's 110 to 112.
Scenario::File Trials() {
    Scenario::File f = Ground("trials.scn");
    f.texts[0].text = "Gather wood, cross the ford and take down the watch tower of the east within ten minutes.";
    f.texts[1].text = "Woodcutters near the forest's edge walk less. Three hundred wood bring knights and a ram to your side: "
                      "keep them together when you cross, for the tower shoots at whatever wades. The east's "
                      "raiders come every thirty seconds, so do not leave the town bare for long.";
    f.texts[4].text = "For a generation the two marches shared the ford in peace, the west grazing its sheep on the "
                      "meadow and the east taking a toll of every cart that crossed. Then the east raised a watch "
                      "tower over the water, and its archers began to count the western herds as their own.";
    KeepPicture(f, FordPicture());
    f.texts[2].text = "The tower is down: the ford is yours.";
    f.texts[3].text = "Your town has fallen.";
    f.players[2].units.push_back(Object(kTowerId, kTower, 44, 26));
    // The west's guard: three spears by the town.
    for (int k = 0; k < 3; ++k) f.players[1].units.push_back(Object(110 + k, kSpearman, 23, 26 + 4 * k));
    f.players[2].ai_name = "Eastmarch";
    // The condition holds every time, so the rule disables itself after one message; otherwise it
    // would repeat the chat.
    f.players[2].ai_script = "(defrule (true) => (chat-to-all \"The ford is ours.\") (disable-self))\n";
    f.victory.conquest = 0;

    Scenario::Condition second = Condition(10);
    second.timer = 1;
    Scenario::Effect chat = Effect(3);
    chat.source_player = 1;
    chat.text = "Scouts report a watch tower beyond the ford.";
    f.triggers.push_back(Trigger("Greeting", {second}, {Instructions(f.texts[0].text, 10), chat}));

    // Resource 1 is wood, as in the order of the stockpiles. The seat starts with 200, so 100 more
    // are needed to reach 300.
    Scenario::Condition wood = Condition(8);
    wood.player = 1;
    wood.resource = 1;
    wood.amount = 300;
    Scenario::Trigger knights = Trigger("Wood for knights", {wood},
                                        {Create(1, kKnight, 9, 15), Create(1, kKnight, 9, 17), Create(1, kKnight, 9, 19),
                                         Create(1, kRam, 7, 17), Instructions("Three knights and a ram have come to your town.", 8)});
    knights.objective = 1;
    knights.objective_order = 1;
    knights.description = "Gather 300 wood.";
    f.triggers.push_back(knights);

    // Built by hand rather than with Fallen, which would number a victory of player 1 as objective
    // 1; here the wood objective holds that place.
    Scenario::Condition towerDown = Condition(6);
    towerDown.object = kTowerId;
    Scenario::Effect win = Effect(13);
    win.source_player = 1;
    Scenario::Trigger tower = Trigger("The tower falls", {towerDown}, {Instructions(f.texts[2].text, 10), win});
    tower.objective = 1;
    tower.objective_order = 2;
    tower.description = "Take down the watch tower beyond the ford.";
    f.triggers.push_back(tower);

    // Every 30 s a spearman of the east, and all its spearmen east of the river sent at the west's town.
    Scenario::Condition every = Condition(10);
    every.timer = 30;
    Scenario::Effect raid = Effect(12);
    raid.source_player = 2;
    raid.unit_id = kSpearman;
    // Starts at column 17, just past the river, and runs to the map's edge. The new spearman
    // appears at 25, 16, inside it, while raiders already across the water are outside it.
    raid.area = {17, 0, 31, 31};
    raid.location_object = kTownCentreId;
    Scenario::Trigger raiders = Trigger("Raiders", {every}, {Create(2, kSpearman, 25, 16), raid});
    raiders.looping = 1;
    f.triggers.push_back(raiders);

    Scenario::Condition seen = Condition(15);
    seen.object = kTowerId;
    f.triggers.push_back(Trigger("Tower in sight", {seen}, {Instructions("The watch tower is in sight.", 6)}));

    // Tests player 1's town centres by unit type and an amount of 0, where the skirmish watches
    // one object by its id.
    Scenario::Condition noTown = Condition(4);
    noTown.player = 1;
    noTown.unit_id = kTownCentre;
    noTown.amount = 0;
    Scenario::Effect loss = Effect(13);
    loss.source_player = 2;
    f.triggers.push_back(Trigger("The town falls", {noTown}, {Instructions(f.texts[3].text, 10), loss}));
    // The east's own host comes down to the ford after ten minutes: the tower must be down by then.
    Scenario::Condition ten = Condition(10);
    // Ten minutes, the limit that the instructions in texts[0] state.
    ten.timer = 600;
    f.triggers.push_back(Trigger("The east's host", {ten},
                                 {Instructions("The east's host has come down to the ford. The west must yield.", 10),
                                  Victory(2)}));
    return f;
}

// Both scenarios are built before the first is saved. If the second save fails, the first file is
// already in the folder. The names here repeat those given to Ground.
std::string Write(const std::string& folder) {
    const std::pair<const char*, Scenario::File> files[] = {{"skirmish.scn", Skirmish()}, {"trials.scn", Trials()}};
    for (const auto& [name, file] : files) {
        std::string why;
        if (!Scenario::Save(folder + "/" + name, file, &why)) return std::string(name) + ": " + why;
    }
    return {};
}

} // namespace SampleScenarios
