/*
 * Builds a Scenario::File in memory from calls made in world tiles. Ground has to be painted
 * before anything is placed by search, because the free-tile test reads the terrain as well as the
 * taken marks. Placements share those marks and the id sets, so each one narrows what later ones
 * can use, and Finish hands back a completed copy. The free functions after the class fill
 * condition, effect and trigger records, and Chronicle appends a run of story triggers to a file.
 */
#include "tools/samples/disc/Builder.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace SampleDisc {

using Core::Fixed32;

// Fits and Build turn this side into cleared ground. Watch towers, palisades and stone walls fall
// to the default of 1, so they get no margin and can stand side by side.
int32_t FootprintOf(int32_t unit) {
    switch (unit) {
    case Unit::kTownCentre: return 5;
    case Unit::kHouse: case Unit::kMill: case Unit::kLumberCamp: case Unit::kMiningCamp: return 2;
    case Unit::kMarket: case Unit::kCastle: return 4;
    case Unit::kFarm: case Unit::kDock: case Unit::kBarracks: case Unit::kArchery: case Unit::kStable:
    case Unit::kSiegeWorkshop: case Unit::kBlacksmith: case Unit::kMonastery: case Unit::kUniversity: return 3;
    default: return 1;
    }
}

// One-tile buildings have to be named here, since their footprint is the same as a unit's.
bool IsBuilding(int32_t unit) {
    return FootprintOf(unit) > 1 || unit == Unit::kWatchTower || unit == Unit::kPalisade || unit == Unit::kStoneWall;
}

// Slots 1 to 8 all get defaults, seated or not: colour p - 1, stance 0 towards themselves and 3
// towards the rest. Seat later changes only the fields it is given.
Builder::Builder(const std::string& name, int32_t side, int32_t firstId) : side_(side), next_(firstId) {
    file_.version = "1.18";
    file_.body_version_hundredths = 120;
    file_.trigger_version_tenths = 16;
    file_.name = name;
    file_.width = file_.height = static_cast<uint32_t>(side);
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    file_.terrain.assign(cells, Ground::kGrass);
    file_.elevation.assign(cells, 0);
    // Same size as the file's grids but ordered by Index, not FileIndex, so an index into one is
    // wrong for the other.
    taken_.assign(cells, 0);
    for (int p = 1; p <= 8; ++p) {
        Scenario::Player& pl = file_.players[static_cast<size_t>(p)];
        pl.colour = p - 1;
        pl.stances.fill(3);
        pl.stances[static_cast<size_t>(p)] = 0;
        pl.stockpiles = {200, 200, 100, 100};
    }
}

// Steps past reserved ids and ids already placed explicitly. Starting at 100 with 101 reserved,
// two calls give 100 and 102.
int32_t Builder::NextId() {
    while (reserved_.count(next_) || used_.count(next_)) ++next_;
    return next_++;
}

// The reference points into the builder's own file, so changes made through it before Finish reach
// the result.
Scenario::Player& Builder::Seat(int p, const std::string& name, int32_t civ, int32_t age, bool human) {
    Scenario::Player& pl = file_.players[static_cast<size_t>(p)];
    pl.active = 1;
    pl.human = human ? 1 : 0;
    pl.name = name;
    pl.civ = civ;
    pl.age = age;
    return pl;
}

void Builder::Paint(int32_t x, int32_t y, uint8_t terrain) {
    if (OnMap(x, y)) file_.terrain[FileIndex(x, y)] = terrain;
}

void Builder::PaintRect(const Rect& r, uint8_t terrain) {
    for (int32_t y = r.y0; y <= r.y1; ++y)
        for (int32_t x = r.x0; x <= r.x1; ++x) Paint(x, y, terrain);
}

// Off the map reads as water, which makes Land false there without a bounds check of its own.
uint8_t Builder::TerrainAt(int32_t x, int32_t y) const {
    return OnMap(x, y) ? file_.terrain[FileIndex(x, y)] : Ground::kWater;
}

// Keeps the higher level, so overlapping hills merge whatever order they are raised in.
void Builder::Raise(int32_t x, int32_t y, uint8_t level) {
    if (OnMap(x, y)) file_.elevation[FileIndex(x, y)] = std::max(file_.elevation[FileIndex(x, y)], level);
}

// With height 3 and step 2, distances 0 and 1 give level 3, 2 and 3 give 2, 4 and 5 give 1, and 6
// gives 0, which is skipped. The step divides, so it must be at least 1.
void Builder::Hill(int32_t cx, int32_t cy, int32_t height, int32_t step) {
    const int32_t reach = height * step;
    for (int32_t y = cy - reach; y <= cy + reach; ++y)
        for (int32_t x = cx - reach; x <= cx + reach; ++x) {
            const int32_t d = std::max(std::abs(x - cx), std::abs(y - cy));
            const int32_t level = height - d / step;
            if (level > 0) Raise(x, y, static_cast<uint8_t>(level));
        }
}

// Forest terrains count as no ground to stand on, so Free rejects them and the searches pass them
// by.
bool Builder::Land(int32_t x, int32_t y) const {
    switch (TerrainAt(x, y)) {
    case Ground::kGrass: case Ground::kGrass2: case Ground::kGrass3: case Ground::kGrass4: case Ground::kDirt:
    case Ground::kDesert: case Ground::kBeach: case Ground::kShallows: return true;
    default: return false;
    }
}

void Builder::TakeRect(const Rect& r) {
    for (int32_t y = r.y0; y <= r.y1; ++y)
        for (int32_t x = r.x0; x <= r.x1; ++x) Take(x, y);
}

// Every object goes through here. Recording the id keeps NextId from giving it out again, and the
// highest one sets the file's next unit id in Finish.
int32_t Builder::Add(int p, Scenario::Unit u, int32_t id) {
    u.id = id >= 0 ? id : NextId();
    u.state = 2;
    used_.insert(u.id);
    highest_ = std::max(highest_, u.id);
    file_.players[static_cast<size_t>(p)].units.push_back(u);
    return u.id;
}

// Places without asking whether the tile is free; PutNear and Troop test that first.
int32_t Builder::Put(int p, int32_t unit, int32_t x, int32_t y, int32_t id) {
    Scenario::Unit u;
    u.type = unit;
    // Shifting an odd number by 31 gives a half in 32.32 fixed point. On a map 120 wide, row 10
    // gives 219 halves, or 109.5: the middle of file tile 109.
    u.x = Fixed32::FromRaw(int64_t{2 * side_ - 1 - 2 * y} << 31);
    u.y = Fixed32::FromRaw(int64_t{2 * x + 1} << 31);
    // Facings in eighths of a turn, by place, so that a crowd does not all look one way.
    u.rotation = Fixed32::FromRaw(((x * 7 + y * 3) % 8) * (int64_t{0x3243F6A88} / 4));
    Take(x, y);
    return Add(p, u, id);
}

// Searches square rings outwards, so the first free tile met is nearest by the larger of the two
// axis distances.
int32_t Builder::PutNear(int p, int32_t unit, int32_t x, int32_t y, int32_t radius) {
    for (int32_t r = 0; r <= radius; ++r)
        for (int32_t v = y - r; v <= y + r; ++v)
            for (int32_t u = x - r; u <= x + r; ++u) {
                // Skips the inside of the square, which smaller rings have already tried.
                if (std::max(std::abs(u - x), std::abs(v - y)) != r || !Free(u, v)) continue;
                return Put(p, unit, u, v);
            }
    return -1;
}

// Half the side is rounded down and applied both ways, then a margin is added: a house of 2 needs
// 5 x 5 free tiles, a town centre of 5 needs 7 x 7. Tiles off the map are not free, so buildings
// keep clear of the edge.
bool Builder::Fits(int32_t unit, int32_t x, int32_t y) const {
    const int32_t n = FootprintOf(unit), margin = n > 1 ? 1 : 0;
    for (int32_t v = y - n / 2 - margin; v <= y + n / 2 + margin; ++v)
        for (int32_t u = x - n / 2 - margin; u <= x + n / 2 + margin; ++u)
            if (!Free(u, v)) return false;
    return true;
}

// The ground taken must be the same square that Fits tested, so a change to the margin has to be
// made in both.
int32_t Builder::Build(int p, int32_t unit, int32_t x, int32_t y, int32_t id) {
    if (!Fits(unit, x, y)) return -1;
    const int32_t n = FootprintOf(unit), margin = n > 1 ? 1 : 0;
    TakeRect({x - n / 2 - margin, y - n / 2 - margin, x + n / 2 + margin, y + n / 2 + margin});
    Scenario::Unit u;
    u.type = unit;
    // Whole coordinates, not the half-tile ones Put uses: this is the corner between file tiles.
    u.x = Fixed32::FromInt(side_ - y);
    u.y = Fixed32::FromInt(x);
    return Add(p, u, id);
}

// Same ring search as PutNear, but each candidate must have room for the whole building and its
// margin.
int32_t Builder::BuildNear(int p, int32_t unit, int32_t x, int32_t y, int32_t radius) {
    for (int32_t r = 0; r <= radius; ++r)
        for (int32_t v = y - r; v <= y + r; ++v)
            for (int32_t u = x - r; u <= x + r; ++u) {
                if (std::max(std::abs(u - x), std::abs(v - y)) != r || !Fits(unit, u, v)) continue;
                return Build(p, unit, u, v);
            }
    return -1;
}

// Both loops test the count, so placing stops at once when it is reached. A crowded rectangle
// gives fewer than asked, and ids are appended to whatever the list already holds.
int32_t Builder::Troop(int p, int32_t unit, const Rect& r, int32_t count, std::vector<int32_t>* ids) {
    int32_t n = 0;
    for (int32_t y = r.y0; y <= r.y1 && n < count; ++y)
        for (int32_t x = r.x0; x <= r.x1 && n < count; ++x) {
            if (!Free(x, y)) continue;
            const int32_t id = Put(p, unit, x, y);
            if (ids) ids->push_back(id);
            ++n;
        }
    return n;
}

int32_t Builder::TreeOf(uint8_t terrain) {
    switch (terrain) {
    case Ground::kPineForest: return Unit::kPine;
    case Ground::kSnowForest: return Unit::kSnowPine;
    case Ground::kJungle: return Unit::kJungle;
    case Ground::kPalmForest: return Unit::kPalm;
    default: return Unit::kOak;
    }
}

// Uses the same tile-middle position as Put; the file's view takes whole tiles instead.
void Builder::Camera(int p, int32_t x, int32_t y) {
    Scenario::Player& pl = file_.players[static_cast<size_t>(p)];
    pl.camera_x = Fixed32::FromRaw(int64_t{2 * side_ - 1 - 2 * y} << 31);
    pl.camera_y = Fixed32::FromRaw(int64_t{2 * x + 1} << 31);
    if (p == 1) {
        file_.view_x = FileX(y);
        file_.view_y = x;
    }
}

// Rows run backwards in the file, so y1 gives the lower x. On a map 100 wide, rows 10 to 20 become
// file x 79 to 89.
Scenario::Area Builder::AreaOf(const Rect& r) const { return {FileX(r.y1), r.x0, FileX(r.y0), r.x1}; }

// Works on a copy, so the builder can go on being used and finished again.
Scenario::File Builder::Finish() {
    Scenario::File out = file_;
    // With nothing placed, highest_ is still -1 and this gives 0.
    out.next_unit_id = static_cast<uint32_t>(highest_ + 1);
    uint32_t active = 0;
    for (int p = 1; p <= 8; ++p) active += out.players[static_cast<size_t>(p)].active;
    out.header_players = active;
    out.header_instructions = out.texts[0].text;
    return out;
}

// The kind number decides what a record is; the helpers below set only the fields their kind uses.
Scenario::Condition Condition(int32_t kind) {
    Scenario::Condition c;
    c.kind = kind;
    return c;
}

Scenario::Effect Effect(int32_t kind) {
    Scenario::Effect e;
    e.kind = kind;
    return e;
}

Scenario::Trigger Trigger(std::string name, std::vector<Scenario::Condition> conditions,
                          std::vector<Scenario::Effect> effects) {
    Scenario::Trigger t;
    t.name = std::move(name);
    t.conditions = std::move(conditions);
    t.effects = std::move(effects);
    return t;
}

Scenario::Condition Timer(int32_t seconds) {
    Scenario::Condition c = Condition(10);
    c.timer = seconds;
    return c;
}

Scenario::Condition Destroyed(int32_t object) {
    Scenario::Condition c = Condition(6);
    c.object = object;
    return c;
}

// Takes the builder because the area must be turned into file tiles for that map's side.
Scenario::Condition InArea(const Builder& b, int32_t player, const Rect& r, int32_t amount, int32_t unit) {
    Scenario::Condition c = Condition(5);
    c.player = player;
    c.amount = amount;
    c.unit_id = unit;
    c.area = b.AreaOf(r);
    return c;
}

Scenario::Effect Instructions(std::string text, int32_t seconds, int32_t stringId, std::string sound) {
    Scenario::Effect e = Effect(20);
    e.text = std::move(text);
    e.display_time = seconds;
    e.string_id = stringId;
    e.sound_file = std::move(sound);
    return e;
}

Scenario::Effect Chat(int32_t player, std::string text) {
    Scenario::Effect e = Effect(3);
    e.source_player = player;
    e.text = std::move(text);
    return e;
}

Scenario::Effect Victory(int32_t player) {
    Scenario::Effect e = Effect(13);
    e.source_player = player;
    return e;
}

// The index is the trigger's place in the file's list, so inserting triggers ahead of it would
// break the link.
Scenario::Effect Enable(int32_t trigger) {
    Scenario::Effect e = Effect(8);
    e.trigger_index = trigger;
    return e;
}

Scenario::Effect Disable(int32_t trigger) {
    Scenario::Effect e = Effect(9);
    e.trigger_index = trigger;
    return e;
}

Scenario::Effect Create(const Builder& b, int32_t player, int32_t unit, int32_t x, int32_t y) {
    Scenario::Effect e = Effect(11);
    e.source_player = player;
    e.unit_id = unit;
    b.Location(e, x, y);
    return e;
}

Scenario::Effect Stance(int32_t from, int32_t to, int32_t stance) {
    Scenario::Effect e = Effect(1);
    e.source_player = from;
    e.target_player = to;
    e.stance = stance;
    return e;
}

Scenario::Effect Tribute(int32_t from, int32_t to, int32_t resource, int32_t amount) {
    Scenario::Effect e = Effect(5);
    e.source_player = from;
    e.target_player = to;
    e.resource = resource;
    e.amount = amount;
    return e;
}

Scenario::Effect Research(int32_t player, int32_t tech) {
    Scenario::Effect e = Effect(2);
    e.source_player = player;
    e.technology = tech;
    return e;
}

// Both the area the units are taken from and the destination are given in world tiles and
// converted here.
Scenario::Effect MoveTo(const Builder& b, int32_t player, const Rect& from, int32_t x, int32_t y) {
    Scenario::Effect e = Effect(12);
    e.source_player = player;
    e.area = b.AreaOf(from);
    b.Location(e, x, y);
    return e;
}

Counts CountOf(const Scenario::File& file) {
    Counts c;
    for (const Scenario::Trigger& t : file.triggers) {
        ++c.triggers;
        c.conditions += static_cast<int64_t>(t.conditions.size());
        c.effects += static_cast<int64_t>(t.effects.size());
    }
    return c;
}

// Shares the totals out before building anything. For 3 triggers, 2 conditions and 7 effects, the
// conditions fall 1, 1, 0 and the story effects 2, 2, 2; the seventh effect is the second entry's
// Enable for the third.
void Chronicle(Scenario::File& file, int64_t triggers, int64_t conditions, int64_t effects,
               const std::vector<std::string>& lines, uint64_t seed) {
    if (triggers <= 0) return;
    Rng rng(seed);
    size_t line = static_cast<size_t>(rng.Below(static_cast<int32_t>(lines.size())));
    // Walks the lines in a circle from a seeded start; with no lines it gives empty text and
    // avoids dividing by zero.
    const auto next = [&] { return lines.empty() ? std::string() : lines[line++ % lines.size()]; };
    // One condition each from the first, then a second; the entries left without one are turned on by
    // the entry before them, which spends one effect of the total on that.
    std::vector<int64_t> c(static_cast<size_t>(triggers), 0), e(static_cast<size_t>(triggers), 1);
    for (int64_t k = 0; k < conditions; ++k) c[static_cast<size_t>(k % triggers)] += 1;
    // What is left after one effect for each trigger and one for each link to an entry without a
    // condition.
    int64_t spare = effects - triggers;
    for (int64_t k = 1; k < triggers; ++k)
        if (c[static_cast<size_t>(k)] == 0) --spare;
    for (int64_t k = 0; spare > 0; k = (k + 1) % triggers, --spare) e[static_cast<size_t>(k)] += 1;
    // Taken before anything is appended, so links stay right when the file already has triggers.
    const size_t first = file.triggers.size();
    int32_t minute = 2;
    for (int64_t k = 0; k < triggers; ++k) {
        Scenario::Trigger t;
        t.name = "Chronicle " + std::to_string(k + 1);
        if (c[static_cast<size_t>(k)] >= 1) t.conditions.push_back(Timer(minute * 60 + rng.Below(40)));
        for (int64_t i = 1; i < c[static_cast<size_t>(k)]; ++i) {
            // The chapter goes on only while the seat still stands.
            Scenario::Condition alive = Condition(3);
            alive.player = 1;
            alive.amount = 1;
            t.conditions.push_back(alive);
        }
        // The first entry is never turned off, since no entry before it could turn it on.
        if (k > 0 && c[static_cast<size_t>(k)] == 0) t.enabled = 0;
        for (int64_t i = 0; i < e[static_cast<size_t>(k)]; ++i) {
            switch (i % 4) {
            case 0: t.effects.push_back(Instructions(next(), 12)); break;
            case 1: t.effects.push_back(Chat(1, next())); break;
            case 2: {
                Scenario::Effect s = Effect(4);
                s.source_player = 1;
                s.sound_file = "chronicle";
                t.effects.push_back(s);
                break;
            }
            // Reached at i = 3, 7, 11, so the resource goes 0, 1, 2 and round again.
            default: t.effects.push_back(Tribute(0, 1, static_cast<int32_t>(i % 3), 50)); break;
            }
        }
        if (k + 1 < triggers && c[static_cast<size_t>(k + 1)] == 0)
            t.effects.push_back(Enable(static_cast<int32_t>(first + static_cast<size_t>(k) + 1)));
        file.triggers.push_back(std::move(t));
        // Moves on 1 to 3 minutes while the random part of a timer stays under 40 seconds, so each
        // timer is later than the one before.
        minute += 1 + rng.Below(3);
    }
}

} // namespace SampleDisc
