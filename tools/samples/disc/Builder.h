// SampleDisc::Builder — one scenario of the synthetic disc laid out in the world's orientation: the
// generator thinks in world tiles (what a player sees, and what the checks name) and the builder writes
// file tiles, file positions and file areas. World tile (x, y) is file tile (W - 1 - y, x) on a map W
// tiles wide; a unit stands in the middle of its tile, a building on its footprint's corner.
//
//   Builder    the file, a map of taken tiles and the next object id
//   Rng        a small deterministic generator for scatter (the same bytes on every build)
//   Rect       a rectangle of world tiles, corners included
//   Chronicle  a mission's timed story lines, as many triggers, conditions and effects as asked for (the
//              disc's totals are met with them)
#pragma once

#include "scenario/file/Model.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace SampleDisc {

// Sample rules' unit ids.
namespace Unit {
inline constexpr int32_t kVillager = 83, kVillagerF = 800, kScout = 448, kMonk = 125, kTradeCart = 128;
inline constexpr int32_t kKing = 859, kMilitia = 74, kManAtArms = 75, kLongSword = 77, kSpearman = 93;
inline constexpr int32_t kPikeman = 358, kArcher = 4, kCrossbow = 24, kSkirmisher = 7, kCavArcher = 39;
inline constexpr int32_t kKnight = 38, kCavalier = 283, kLightCav = 546, kCamel = 329, kRam = 35;
inline constexpr int32_t kMangonel = 280, kScorpion = 279, kGalley = 539, kFishingShip = 13, kTradeCog = 17;
inline constexpr int32_t kTownCentre = 109, kHouse = 70, kFarm = 50, kMill = 68, kLumberCamp = 562;
inline constexpr int32_t kMiningCamp = 584, kDock = 45, kMarket = 84, kBarracks = 12, kArchery = 87;
inline constexpr int32_t kStable = 101, kSiegeWorkshop = 49, kBlacksmith = 103, kMonastery = 104;
inline constexpr int32_t kUniversity = 209, kCastle = 82, kWatchTower = 79, kPalisade = 72, kStoneWall = 117;
inline constexpr int32_t kOak = 411, kPine = 348, kJungle = 349, kSnowPine = 350, kPalm = 833;
inline constexpr int32_t kGold = 831, kStone = 832, kForage = 830, kFish = 835, kSheep = 826, kDeer = 827;
inline constexpr int32_t kBoar = 48, kWolf = 829, kHawk = 836, kRelic = 837;
} // namespace Unit

// File terrain numbers.
namespace Ground {
inline constexpr uint8_t kGrass = 0, kWater = 1, kBeach = 2, kShallows = 4, kGrass4 = 5, kDirt = 6;
inline constexpr uint8_t kGrass3 = 9, kForest = 10, kGrass2 = 12, kDesert = 13, kPineForest = 18;
inline constexpr uint8_t kSnowForest = 19, kJungle = 20, kPalmForest = 21, kDeepWater = 22;
} // namespace Ground

struct Rect {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool Holds(int32_t x, int32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int32_t Below(int32_t n) { return n <= 0 ? 0 : static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
    int32_t In(int32_t lo, int32_t hi) { return lo + Below(hi - lo + 1); }
};

// The footprint side of a building of the sample rules (1 for anything else).
int32_t FootprintOf(int32_t unit);
bool IsBuilding(int32_t unit);

class Builder {
public:
    // A map `side` tiles square of grass at elevation 0; object ids start at firstId.
    Builder(const std::string& name, int32_t side, int32_t firstId);

    Scenario::File& File() { return file_; }
    int32_t Side() const { return side_; }

    // Ids never handed out by NextId (the ones the checks name, placed with an explicit id).
    void Reserve(int32_t id) { reserved_.insert(id); }
    int32_t NextId();

    // The player record, made active with these settings.
    Scenario::Player& Seat(int p, const std::string& name, int32_t civ, int32_t age, bool human);

    // Terrain and elevation of a world tile (nothing off the map).
    void Paint(int32_t x, int32_t y, uint8_t terrain);
    void PaintRect(const Rect& r, uint8_t terrain);
    uint8_t TerrainAt(int32_t x, int32_t y) const;
    void Raise(int32_t x, int32_t y, uint8_t level);
    // Hills whose height falls by one every `step` tiles away from the top (Chebyshev distance), so that
    // neighbouring tiles never differ by more than one.
    void Hill(int32_t x, int32_t y, int32_t height, int32_t step);

    bool OnMap(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < side_ && y < side_; }
    bool Land(int32_t x, int32_t y) const;  // grass, dirt, desert or shallows: ground to stand on
    bool Free(int32_t x, int32_t y) const { return OnMap(x, y) && !taken_[Index(x, y)] && Land(x, y); }
    void Take(int32_t x, int32_t y) { if (OnMap(x, y)) taken_[Index(x, y)] = 1; }
    void TakeRect(const Rect& r);
    // Tiles kept clear of everything placed by the searches below (towns' roads, the checks' ground).
    void Keep(const Rect& r) { TakeRect(r); }

    // A unit in the middle of a world tile (the tile is marked taken); the object's id.
    int32_t Put(int p, int32_t unit, int32_t x, int32_t y, int32_t id = -1);
    // A unit on the free land tile nearest (x, y) within `radius`; -1 when there is none.
    int32_t PutNear(int p, int32_t unit, int32_t x, int32_t y, int32_t radius = 40);
    // A building with its footprint's corner on whole file coordinates, on world tile (x, y), its ground
    // and a tile round it taken; -1 (nothing placed) when that ground is not free.
    int32_t Build(int p, int32_t unit, int32_t x, int32_t y, int32_t id = -1);
    // The same on the nearest tile round (x, y) where it fits; -1 when none does within `radius`.
    int32_t BuildNear(int p, int32_t unit, int32_t x, int32_t y, int32_t radius = 40);
    // Units of `unit` on every free tile of the rectangle, row by row, until `count` are placed; the
    // number placed.
    int32_t Troop(int p, int32_t unit, const Rect& r, int32_t count, std::vector<int32_t>* ids = nullptr);
    // Nature's tree for the forest terrain it grows on.
    static int32_t TreeOf(uint8_t terrain);

    // Player p's camera and, for player 1, the file's view: on world tile (x, y).
    void Camera(int p, int32_t x, int32_t y);

    // File-side values of world places.
    Scenario::Area AreaOf(const Rect& r) const;
    int32_t FileX(int32_t y) const { return side_ - 1 - y; }  // file tile x of world row y
    void Location(Scenario::Effect& e, int32_t x, int32_t y) const { e.location_x = FileX(y); e.location_y = x; }

    // Objects of player p's list.
    size_t Count(int p) const { return file_.players[static_cast<size_t>(p)].units.size(); }

    // Done: the next unit id past every id used, and the header's player count.
    Scenario::File Finish();

private:
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(side_); }
    size_t FileIndex(int32_t x, int32_t y) const { return static_cast<size_t>(FileX(y)) + static_cast<size_t>(x) * static_cast<size_t>(side_); }
    bool Fits(int32_t unit, int32_t x, int32_t y) const;
    int32_t Add(int p, Scenario::Unit u, int32_t id);

    Scenario::File file_;
    int32_t side_;
    int32_t next_;
    int32_t highest_ = -1;
    std::set<int32_t> reserved_;
    std::set<int32_t> used_;
    std::vector<uint8_t> taken_;
};

// Condition and effect records with every other field unset.
Scenario::Condition Condition(int32_t kind);
Scenario::Effect Effect(int32_t kind);
Scenario::Trigger Trigger(std::string name, std::vector<Scenario::Condition> conditions,
                          std::vector<Scenario::Effect> effects);
Scenario::Condition Timer(int32_t seconds);
Scenario::Condition Destroyed(int32_t object);
Scenario::Condition InArea(const Builder& b, int32_t player, const Rect& r, int32_t amount = 1, int32_t unit = -1);
Scenario::Effect Instructions(std::string text, int32_t seconds, int32_t stringId = -1, std::string sound = {});
Scenario::Effect Chat(int32_t player, std::string text);
Scenario::Effect Victory(int32_t player);
Scenario::Effect Enable(int32_t trigger);
Scenario::Effect Disable(int32_t trigger);
Scenario::Effect Create(const Builder& b, int32_t player, int32_t unit, int32_t x, int32_t y);
Scenario::Effect Stance(int32_t from, int32_t to, int32_t stance);
Scenario::Effect Tribute(int32_t from, int32_t to, int32_t resource, int32_t amount);
Scenario::Effect Research(int32_t player, int32_t tech);
Scenario::Effect MoveTo(const Builder& b, int32_t player, const Rect& from, int32_t x, int32_t y);

// Triggers, conditions and effects in a set of scenarios.
struct Counts {
    int64_t triggers = 0, conditions = 0, effects = 0;
};
Counts CountOf(const Scenario::File& file);

// Adds to `file` the chronicle of its story: `triggers` triggers holding `conditions` conditions and
// `effects` effects in all (effects at least triggers, conditions at most twice the triggers), timed
// well after the opening minute so that nothing of the mission's own start is disturbed. `lines` are the
// texts the chronicle tells, used in turn.
void Chronicle(Scenario::File& file, int64_t triggers, int64_t conditions, int64_t effects,
               const std::vector<std::string>& lines, uint64_t seed);

} // namespace SampleDisc
