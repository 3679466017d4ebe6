// Every object the game can meet, placed for every player and civilisation in every age on an
// editor-made map, must draw something when its art is in the graphics archive; objects whose art the
// installed data lacks are counted apart.
#include "verify/play/Index.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "editor/Files.h"
#include "platform/Drs.h"
#include "platform/Slp.h"
#include "scenario/Setup.h"
#include "scenario/file/CampaignFile.h"
#include "scenario/file/Reader.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/BuildingService.h"
#include "sim/Players.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Verify {

namespace {

using namespace ECS::Components;

// Collects object ids from the rules and the listed scenarios, then starts one game for each pair
// of age and civilisation set. In each game one player's objects at a time are laid out on a
// spaced grid, stepped once, judged and removed, so that the next player's objects use the same
// cells. An object passes when its own sprite, a part of it or its changed ground shows. One that
// shows nothing is looked up in the graphics tables, which decides whether it counts as a failure
// or as art missing from the archive. Only failures make the result false.
constexpr const char* kDemo = "../original_game_1999/GOODIES/DEMO.SCN";
constexpr std::array<const char*, 5> kCampaignsObjectArt = {
    "../assets/original/Campaign/cam1.cpn", "../assets/original/Campaign/cam2.cpn",
    "../assets/original/Campaign/cam3.cpn", "../assets/original/Campaign/cam4.cpn",
    "../assets/original/Campaign/cam8.cpn"};

// The sheet has a frame with a size.
bool Present(const HAL::DrsArchive& archive, int32_t slp) {
    // The test comes before the cast to unsigned, which would turn -1 into sheet number
    // 4294967295.
    if (slp < 0) return false;
    for (const HAL::SlpFrameHeader& h : HAL::SlpReadHeaders(archive, static_cast<uint32_t>(slp)))
        if (h.width != 0 && h.height != 0) return true;
    return false;
}

void GatherObjectArt(const Scenario::File& file, std::set<int32_t>& set) {
    for (const Scenario::Player& p : file.players)
        for (const Scenario::Unit& u : p.units) set.insert(u.type);
}

// Joins two sources: the rules' units that are present and not hidden in the editor, and whatever
// units the demo and the campaigns place. The second brings in types the editor hides. A file that
// does not load adds nothing, and the set drops repeats and keeps the ids ascending.
std::set<int32_t> ObjectSet() {
    std::set<int32_t> set;
    const int32_t slots = static_cast<int32_t>(Core::Rules::Get().units.size());
    for (int32_t id = 0; id < slots; ++id)
        if (const Core::Rules::UnitRules* r = Core::Rules::Unit(id))
            if (r->present && !r->hide_in_editor) set.insert(id);
    Scenario::File demo;
    if (Scenario::Load(kDemo, -1, demo)) GatherObjectArt(demo, set);
    for (const char* path : kCampaignsObjectArt) {
        Scenario::Campaign cam;
        if (!Scenario::LoadCampaign(path, cam)) continue;
        // Each member scenario is loaded by its index within the campaign file, while the demo
        // above, a single scenario, is loaded with -1.
        for (size_t m = 0; m < cam.members.size(); ++m) {
            Scenario::File member;
            if (Scenario::Load(path, static_cast<int>(m), member)) GatherObjectArt(member, set);
        }
    }
    return set;
}

// A shadow alone does not count as drawing. Pieces are read up to `count`, bounded by the array's
// size as well.
bool SpriteDraws(const ECS::Registry& r, ECS::Entity e, const HAL::DrsArchive& archive) {
    if (const Sprite* s = r.TryGet<Sprite>(e))
        if (!s->shadow && s->art >= 0 && Present(archive, s->art)) return true;
    if (const SpritePieces* p = r.TryGet<SpritePieces>(e))
        for (int32_t i = 0; i < p->count && i < static_cast<int32_t>(p->pieces.size()); ++i)
            if (p->pieces[static_cast<size_t>(i)].art >= 0 && Present(archive, p->pieces[static_cast<size_t>(i)].art))
                return true;
    return false;
}

// Tries the cheapest evidence first: the entity's own sprite, then entities whose PartOf names it
// as their whole, then the ground. `kept` is the terrain read before the object was placed.
bool DrawsSomething(const ECS::Simulation& world, ECS::Entity e, Core::TerrainType kept, const HAL::DrsArchive& archive) {
    const ECS::Registry& r = world.registry;
    if (SpriteDraws(r, e, archive)) return true;
    if (const ECS::Storage<PartOf>* parts = r.FindStorage<PartOf>()) {
        const auto ids = parts->Entities();
        for (size_t i = ids.size(); i-- > 0;)
            if (parts->Get(ids[i]).whole == e && SpriteDraws(r, ids[i], archive)) return true;
    }
    const Identity* id = r.TryGet<Identity>(e);
    const Core::Rules::UnitRules* rules = id ? Core::Rules::Unit(id->unit) : nullptr;
    Core::TerrainType ground{};
    // An object of class 49 with a foundation ground may have no sprite at all; it counts as drawn
    // when the terrain under it is no longer the one kept from before.
    if (rules && rules->unit_class == 49 && ECS::Buildings::FoundationGround(ECS::Data::Of(r), *rules, ground)) {
        const Transform* t = r.TryGet<Transform>(e);
        if (t && world.grid.GetTile(TileOf(t->position.x), TileOf(t->position.y)).terrain != kept) return true;
    }
    return false;
}

// Asks whether the object could have drawn, going by the tables instead of the entity: the
// standing graphic of the player's own version of the unit, that graphic's deltas, annexes, then
// the building body for ages 1 to 4 in this civilisation.
bool ArtOnDisc(const ECS::Registry& r, uint8_t player, int32_t unit, int32_t civ, const HAL::DrsArchive& archive) {
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    const auto& table = config.graphic_table;
    auto slpOf = [&](int32_t g) {
        return g >= 0 && static_cast<size_t>(g) < table.size() ? table[static_cast<size_t>(g)].slp : -1;
    };
    const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(r, player, unit);
    if (rules) {
        const int32_t standing = rules->standing;
        if (Present(archive, slpOf(standing))) return true;
        // A delta with a negative graphic stands for the standing graphic itself.
        for (const Core::Media::Delta& d : Core::Media::DeltasOf(standing))
            if (Present(archive, slpOf(d.graphic < 0 ? standing : d.graphic))) return true;
    }
    // Having annexes is enough here; their own sheets are not looked up.
    if (const auto* annexes = config.GetAnnexes(unit); annexes && !annexes->empty()) return true;
    for (int32_t age = 1; age <= 4; ++age)
        if (Present(archive, slpOf(config.GetBuildingArt(unit, age, civ).body))) return true;
    return false;
}

struct PlacedObjectArt {
    int32_t unit;
    ECS::Entity entity;
    Core::TerrainType terrain;
};

} // namespace

bool CheckObjectArt() {
    const std::set<int32_t> objects = ObjectSet();
    HAL::DrsArchive archive;
    if (!HAL::DrsOpen("../assets/original/Data/graphics.drs", archive)) {
        std::printf("objectart=graphics.drs unread\n");
        return false;
    }
    std::vector<std::string> noArt, notOnDisc;
    std::set<std::pair<int32_t, int32_t>> noArtSeen;
    std::set<int32_t> notOnDiscSeen;
    int32_t placed = 0;
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    for (int32_t age = 0; age <= 3; ++age)
        for (int32_t c : {1, 9}) {
            // The file is declared before the world, so it outlives the world that points at it.
            auto file = std::make_unique<Scenario::File>(Editor::NewFile());
            file->width = file->height = 240;
            file->terrain.assign(240u * 240u, 0);
            file->elevation.assign(240u * 240u, 0);
            // Index 0 is player 0, with civilisation 0. With c = 1 players 1 to 8 get 1 to 8; with
            // c = 9 they get 9 to 13 and then 1, 2, 3, as (9 + 4) % 13 + 1 = 1. The two rounds
            // together cover civilisations 1 to 13.
            const std::array<int32_t, 9> civs = {0, c, c + 1, c + 2, c + 3, c + 4,
                                                 (c + 4) % 13 + 1, (c + 5) % 13 + 1, (c + 6) % 13 + 1};
            for (size_t p = 0; p < file->players.size(); ++p) {
                file->players[p].units.clear();
                if (p == 0) continue;
                file->players[p].active = 1;
                file->players[p].age = age;
                file->players[p].civ = civs[p];
            }
            Core::GameSetup setup = Core::DefaultSetup();
            Scenario::SetupFor(*file, setup);
            if (setup.scenario_path.empty()) setup.scenario_path = "<editor>";
            auto world = std::make_unique<ECS::Simulation>();
            // The world borrows the file just for the start; the pointer is cleared straight
            // after, whether or not the game started.
            world->scenario = file.get();
            const bool started = StartGame(*world, setup);
            world->scenario = nullptr;
            if (!started) continue;
            ECS::Registry& r = world->registry;
            // Cells are 6 tiles wide and 12 tiles are held back for the margins: a grid 240 wide
            // gives (240 - 12) / 6 = 38 columns.
            const int32_t k = (world->grid.width - 12) / 6;
            // Player 0 is judged in the first age only, the others in each age.
            for (uint8_t p = age == 0 ? 0 : 1; p <= 8; ++p) {
                std::vector<PlacedObjectArt> records;
                int32_t n = 0;
                for (int32_t unit : objects) {
                    const int32_t col = n % k, row = n / k;
                    // Counted even when the placing below fails, so an object has the same cell
                    // for each player. With 38 columns, object 40 falls in column 2, row 1.
                    ++n;
                    // Must be read before the placing, which can change the ground.
                    const Core::TerrainType kept = world->grid.GetTile(6 * col + 7, 6 * row + 7).terrain;
                    // The centre of a tile in 32.32 fixed point: column 2 gives 6 * 2 + 6 = 18,
                    // and the added 1 << 31 is the half, so x is 18.5.
                    const Vector2D at{Core::Fixed32::FromRaw((int64_t{6 * col + 6} << 32) + (int64_t{1} << 31)),
                                      Core::Fixed32::FromRaw((int64_t{6 * row + 6} << 32) + (int64_t{1} << 31))};
                    const ECS::Entity e = ECS::ScenarioWorld::Place(r, world->grid, unit, p, at, Core::Fixed32{}, 0);
                    if (e != ECS::kNull) records.push_back({unit, e, kept});
                }
                Step(*world, 1);
                const ECS::Players::Player* player = ECS::Players::Find(r, p);
                // Resource 6 holds the age counted from 0 in its whole part, so 2 is reported as
                // age 3. It goes into the message only.
                const int32_t shownAge = player && player->resources.size() > 6 ? static_cast<int32_t>(player->resources[6].raw >> 32) + 1 : 1;
                const int32_t civ = civs[p];
                for (const PlacedObjectArt& rec : records) {
                    // Counts before the validity test, so an object that vanished during the step
                    // is still counted as placed, though not judged.
                    ++placed;
                    if (!r.Valid(rec.entity)) continue;
                    if (DrawsSomething(*world, rec.entity, rec.terrain, archive)) continue;
                    const std::string text = config.GetUnitDatName(rec.unit) + "(" + std::to_string(rec.unit) + ") civ " +
                                             std::to_string(civ) + " age " + std::to_string(shownAge);
                    if (ArtOnDisc(r, p, rec.unit, civ, archive)) {
                        // A failure is listed once for each unit and civilisation, with the first
                        // age that showed it; absent art is listed once for each unit, whatever
                        // the civilisation.
                        if (noArtSeen.insert({rec.unit, civ}).second) noArt.push_back(text);
                    } else if (notOnDiscSeen.insert(rec.unit).second) {
                        notOnDisc.push_back(text);
                    }
                }
                for (const PlacedObjectArt& rec : records) ECS::ScenarioWorld::Remove(r, world->grid, rec.entity);
            }
        }
    if (std::getenv("RSG_OBJECTART_ALL")) {
        for (const std::string& s : noArt) std::printf("  no art: %s\n", s.c_str());
        for (const std::string& s : notOnDisc) std::printf("  none on the CD: %s\n", s.c_str());
    }
    if (noArt.empty()) {
        std::printf("objectart=ok objects=%zu placed=%d none_on_cd=%zu\n", objects.size(), placed, notOnDisc.size());
        return true;
    }
    std::string list;
    // Names at most 12 failures; with 13 or more the line ends in ", ...".
    for (size_t i = 0; i < noArt.size() && i < 12; ++i) list += (i ? ", " : "") + noArt[i];
    std::printf("objectart=%zu objects draw nothing: %s%s\n", noArt.size(), list.c_str(), noArt.size() >= 13 ? ", ..." : "");
    return false;
}

} // namespace Verify
