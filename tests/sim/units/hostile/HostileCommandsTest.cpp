// Commands as a hostile peer would send them: every kind with its worst values, carried out by the step
// of a started sample world. A refused command must leave the world exactly as no command leaves it, and
// no command may make the step hold more than a few MiB. A wall dragged off the map is laid along the
// line held to the map.
#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "fuzz/sim/CommandBytes.h"
#include "sim/Components.h"
#include "sim/world/Digest.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Walls.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"
#include "sim/match/Execute.h"
#include "tests/CountingAllocator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Core::Fixed32;
using ECS::Entity;
namespace C = ECS::Components;

constexpr int kSide = 48;
constexpr size_t kMostBytes = 4u << 20;  // what one step may hold beyond the world, hostile command or not

void LoadSampleTables() {
    const std::string d = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
    Core::ConfigManager& cm = Core::ConfigManager::Get();
    testing::internal::CaptureStdout();
    bool ok = Core::Rules::Load(d + "rules.json") && cm.LoadExtractedData(d + "units.json", d + "graphics.json");
    ok = ok && cm.LoadInterfaceData(d + "interface.json") && cm.LoadAnimations(d + "animations.json");
    ok = ok && cm.LoadTerrainData(d + "terrain.json") && cm.LoadBuildingArt(d + "buildings.json");
    ok = ok && cm.LoadShadows(d + "shadows.json") && cm.LoadAnnexes(d + "annexes.dat.json");
    ok = ok && Core::Media::Load(d + "media.json");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok);
}

// Two seats with their starting towns on a flat grass map, the start as a game makes it.
std::unique_ptr<ECS::Simulation> Started() {
    auto world = std::make_unique<ECS::Simulation>();
    Core::GameSetup setup;
    setup.seed = 11;
    setup.map_tiles = kSide;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= 2; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    testing::internal::CaptureStdout();
    const bool ok = world->BeginStart(setup) && world->FinishStart({{12, 12}, {36, 36}});
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    return world;
}

// The player's first entity of the unit, by entity number; kNoEntity when it has none.
Core::EntityId First(const ECS::Registry& r, uint8_t player, const char* name) {
    const int32_t unit = Core::ConfigManager::Get().GetUnitIdByName(name);
    Core::EntityId found = Core::kNoEntity;
    r.View<C::Identity, C::Owner>().Each([&](Entity e, const C::Identity& id, const C::Owner& o) {
        if (id.unit == unit && o.player == player && ECS::RawOf(e) < found) found = ECS::RawOf(e);
    });
    return found;
}

// The shape of each kind's body in wire order: E entity, I int, F fixed, B byte (or flag, or formation),
// L entity list, T text, P the issuing player.
constexpr const char* kShapes[Core::kCommandKinds] = {
    "EFFP",    "EEP",  "EEP",   "EIIIP", "EP",  "EILP", "EIP", "EILP", "EFFEP", "LFFBP", "EBP",
    "EP",      "EEP",  "EP",    "EP",    "LFFP", "LEP", "LEP", "EEP",  "EEP",   "EFFP",  "P",
    "EBBBP",   "EEP",  "BBIP",  "BBP",   "BP",  "BBTP", "FFP", "LIIIIIP", "EBP", "LEP", "LBP",
    "IP",      "IIP",  "LP",    "LFFBP", "EP",  "EEP",  "EP",  "LBP",  "LP",    "BBP"};

enum Kind : size_t { kResign = 21, kChat = 27, kFlare = 28, kAlliedVictory = 26, kCheat = 33, kSelection = 35, kDifficulty = 42 };

// One set of worst values, put into every field of its type.
struct Worst {
    const char* name;
    Core::EntityId entity;
    int32_t integer;
    int64_t fixed;        // raw
    uint8_t byte;
    Core::EntityId listed;
    size_t listLength;    // beyond the encoding's 65535 the list is grown after decoding
    size_t textLength;
    uint8_t player;
};

struct Writer {
    std::vector<uint8_t> bytes;
    void Little(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
};

// The command of the kind with the worst values, through the wire decoder.
Core::Command Make(size_t kind, const Worst& w) {
    Writer out;
    out.Little(kind, 1);
    const size_t wireList = std::min<size_t>(w.listLength, 0xFFFF), wireText = std::min<size_t>(w.textLength, 0xFFFF);
    for (const char* f = kShapes[kind]; *f; ++f) {
        switch (*f) {
        case 'E': out.Little(w.entity, 4); break;
        case 'I': out.Little(static_cast<uint32_t>(w.integer), 4); break;
        case 'F': out.Little(static_cast<uint64_t>(w.fixed), 8); break;
        case 'B': out.Little(w.byte, 1); break;
        case 'L':
            out.Little(wireList, 2);
            for (size_t i = 0; i < wireList; ++i) out.Little(w.listed, 4);
            break;
        case 'T':
            out.Little(wireText, 2);
            for (size_t i = 0; i < wireText; ++i) out.Little('x', 1);
            break;
        case 'P': out.Little(w.player, 1); break;
        }
    }
    CommandBytes::Reader reader{out.bytes.data(), out.bytes.size()};
    Core::Command command;
    EXPECT_TRUE(CommandBytes::Decode(reader, command)) << "kind " << kind;
    EXPECT_EQ(reader.left, 0u) << "kind " << kind << ": the shape and the decoder disagree";
    EXPECT_EQ(command.index(), kind);
    EXPECT_EQ(Core::IssuerOf(command), w.player) << "kind " << kind;
    std::visit(
        [&](auto& c) {
            auto grow = [&](std::vector<Core::EntityId>& list) { list.resize(w.listLength, w.listed); };
            if constexpr (requires { c.units; }) grow(c.units);
            if constexpr (requires { c.buildings; }) grow(c.buildings);
            if constexpr (requires { c.builders; }) grow(c.builders);
            if constexpr (requires { c.text; }) c.text.resize(w.textLength, 'x');
        },
        command);
    return command;
}

// Whether the values leave the kind anything to refuse for: a player-1 resignation or allied-victory flag
// is a fair command whatever else it holds, and with fair values in range only the entities may make a
// command fail (the kinds that name none would be carried out).
bool Hostile(size_t kind, const Worst& w, bool fairRanges, bool ownEntities) {
    if (w.player >= 1 && w.player <= 8 && (kind == kResign || kind == kAlliedVictory)) return false;
    if (fairRanges && w.player <= 8 &&
        (kind == kChat || kind == kFlare || kind == kCheat || kind == kDifficulty || kind == kSelection))
        return false;
    if (ownEntities && w.player <= 8) {
        // Own entities and nothing else to spoil: the command is a fair one.
        bool spoilable = false;
        for (const char* f = kShapes[kind]; *f; ++f) spoilable = spoilable || (*f != 'E' && *f != 'P');
        if (!spoilable) return false;
    }
    return true;
}

TEST(HostileCommands, EveryKindWithItsWorstValuesChangesNothingAndHoldsLittle) {
    LoadSampleTables();
    std::unique_ptr<ECS::Simulation> quiet = Started(), fed = Started();
    const ECS::Registry& r = fed->registry;
    const Core::EntityId own = First(r, 1, "VMBAS"), foreign = First(r, 2, "VMBAS"), foreignCentre = First(r, 2, "RTWC");
    ASSERT_NE(own, Core::kNoEntity);
    ASSERT_NE(foreign, Core::kNoEntity);
    ASSERT_NE(foreignCentre, Core::kNoEntity);
    const int64_t on = Fixed32::FromInt(20).raw, off = Fixed32::FromInt(-1).raw, far = Fixed32::FromInt(1000000).raw;
    struct Case {
        Worst w;
        bool fairRanges, ownEntities;
    };
    const Case cases[] = {
        {{"nulls and lows", Core::kNoEntity, INT32_MIN, INT64_MIN, 255, Core::kNoEntity, 0, 0, 1}, false, false},
        {{"another player's, highs, 100 000 long", foreign, INT32_MAX, INT64_MAX, 4, foreign, 100000, 100000, 1}, false, false},
        {{"own, issued by seat 9", own, 0, on, 0, own, 1, 5, 9}, true, true},
        {{"own, issued by player 255", own, 5, on, 1, own, 2, 5, 255}, true, true},
        {{"stale ids, one tile off the map", 0x0000FFFFu, -1, off, 9, 0x0000FFFFu, 1000, 65, 1}, false, false},
        {{"own, out of range", own, INT32_MAX, far, 255, own, 100000, 100000, 1}, false, true},
        {{"another player's villager, fair ranges", foreign, 20, on, 1, foreign, 1, 2, 1}, true, false},
        {{"another player's town centre, fair ranges", foreignCentre, 20, on, 0, foreignCentre, 3, 2, 1}, true, false},
    };

    size_t rows = 0, worstBytes = 0;
    std::string worstRow;
    for (const Case& c : cases) {
        for (size_t kind = 0; kind < Core::kCommandKinds; ++kind) {
            if (!Hostile(kind, c.w, c.fairRanges, c.ownEntities)) continue;
            ++rows;
            Core::Command command = Make(kind, c.w);
            quiet->Update(ECS::kStepMs);
            fed->inbox.PushCommand(std::move(command));
            const size_t before = Counting::Mark();
            fed->Update(ECS::kStepMs);
            const size_t held = Counting::Peak() - before;
            if (held > worstBytes) {
                worstBytes = held;
                worstRow = std::string(c.w.name) + ", kind " + std::to_string(kind);
            }
            EXPECT_LE(held, kMostBytes) << c.w.name << ", kind " << kind;
            if (ECS::Digest::Of(fed->registry) != ECS::Digest::Of(quiet->registry)) {
                ADD_FAILURE() << c.w.name << ", kind " << kind << ": the refused command changed the world";
                quiet = Started();
                fed = Started();
            }
        }
    }
    // Worst values beside real ids, which the generic rows cannot name: each would be carried out (or
    // would overflow) but for the one field out of its range.
    auto id = [](const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); };
    const Core::EntityId centre = First(r, 1, "RTWC");
    const Fixed32 farOff = Fixed32::FromInt(1000000), before0 = Fixed32::FromInt(-1);
    const std::vector<std::pair<const char*, Core::Command>> named = {
        {"a wall from corner to corner of the i32 range",
         Core::WallCommand{{own}, id("WALL"), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 1}},
        {"a gate at INT32_MAX", Core::BuildCommand{own, id("GTAX2"), INT32_MAX, INT32_MAX, 1}},
        {"a house at INT32_MIN", Core::BuildCommand{own, id("HOUS"), INT32_MIN, INT32_MIN, 1}},
        {"a move to a point before the map", Core::MoveCommand{own, before0, before0, 1}},
        {"a patrol far off the map", Core::PatrolCommand{{own}, farOff, Fixed32::FromInt(5), 1}},
        {"a rally point far off the map", Core::RallyCommand{centre, farOff, farOff, Core::kNoEntity, 1}},
        {"a flare far off the map", Core::FlareCommand{farOff, farOff, 1}},
        {"a villager trained beside 100 000 listed buildings",
         Core::TrainCommand{centre, id("VMBAS"), 1, std::vector<Core::EntityId>(100000, foreignCentre)}},
        {"a chat line of 100 000 bytes", Core::ChatCommand{0, 0, std::string(100000, 'x'), 1}},
        {"a cancel of queue slot INT32_MIN", Core::CancelTrainCommand{centre, INT32_MIN, 1}},
        {"a tribute of resource 255", Core::TributeCommand{2, 255, INT32_MAX, 1}},
    };
    for (const auto& [what, command] : named) {
        ++rows;
        quiet->Update(ECS::kStepMs);
        fed->inbox.PushCommand(Core::Command(command));
        const size_t before = Counting::Mark();
        fed->Update(ECS::kStepMs);
        const size_t held = Counting::Peak() - before;
        if (held > worstBytes) {
            worstBytes = held;
            worstRow = what;
        }
        EXPECT_LE(held, kMostBytes) << what;
        if (ECS::Digest::Of(fed->registry) != ECS::Digest::Of(quiet->registry)) {
            ADD_FAILURE() << what << ": the refused command changed the world";
            quiet = Started();
            fed = Started();
        }
    }
    EXPECT_GT(rows, 8 * 30u);
    std::printf("[HostileCommands] %zu rows; the most one step held: %zu bytes (%s)\n", rows, worstBytes,
                worstRow.c_str());
}

// The pointer may leave the map while it drags a wall: the line runs to the map's edge, one tile a
// column, and both the preview and the laid wall hold to it however far the end lies.
TEST(HostileCommands, AWallDraggedOffTheMapRunsToItsEdge) {
    LoadSampleTables();
    std::unique_ptr<ECS::Simulation> world = Started();
    ECS::Registry& r = world->registry;
    const int32_t wall = Core::ConfigManager::Get().GetUnitIdByName("WALL");
    ASSERT_TRUE(ECS::Walls::IsWall(ECS::Data::Of(r), wall));
    const Core::EntityId builder = First(r, 1, "VMBAS");
    ECS::Players::Player& p1 = *ECS::Players::Find(r, 1);
    for (int slot = 0; slot < 4; ++slot) ECS::Players::AddStock(p1, static_cast<Core::ResourceType>(slot), 100000);
    ECS::Vision::Explore(r, 1, kSide / 2, kSide / 2, kSide);

    const auto ghost = ECS::Walls::Ghost(r, world->grid, 1, wall, 20, 30, INT32_MAX, 30);
    ASSERT_EQ(ghost.size(), static_cast<size_t>(kSide - 20));
    EXPECT_EQ(ghost.back().x, kSide - 1);
    const auto corners = ECS::Walls::Ghost(r, world->grid, 1, wall, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    ASSERT_EQ(corners.size(), static_cast<size_t>(kSide));
    EXPECT_EQ(corners.front().x, 0);
    EXPECT_EQ(corners.back().y, kSide - 1);

    const size_t before = Counting::Mark();
    ECS::Orders::Execute(r, world->grid, Core::WallCommand{{builder}, wall, 20, 30, INT32_MAX, 30, 1});
    EXPECT_LE(Counting::Peak() - before, kMostBytes);
    int laid = 0;
    r.View<C::Building, C::Identity, C::Transform>().Each([&](Entity, const auto&, const C::Identity& id, const C::Transform& t) {
        if (id.unit != wall) return;
        ++laid;
        EXPECT_EQ(C::TileOf(t.position.y), 30);
        EXPECT_GE(C::TileOf(t.position.x), 20);
        EXPECT_LT(C::TileOf(t.position.x), kSide);
    });
    EXPECT_EQ(laid, kSide - 20);
}

} // namespace
