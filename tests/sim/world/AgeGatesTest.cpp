// The sample rules gate by age as the sample technology tree shows: for every civilisation, a building or
// unit the tree places in age N can be had neither at the start nor in any age before N, and can be had at
// N (through the research the tree names for it, where it names one). A Dark Age villager's order to lay
// an archery range is refused; the same order stands once the Feudal Age is reached.
#include "tests/sim/buildings/BuildingWorld.h"

#include "core/ConfigManager.h"
#include "core/TableJson.h"
#include "sim/match/Execute.h"
#include "sim/match/Techs.h"
#include "sim/world/Simulation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ECS::Entity;
namespace C = ECS::Components;

constexpr int32_t kFeudal = 101, kGateCastle = 102, kImperial = 103;

// One building or unit of the tree: its age and the research the tree names for it (-1 for none).
struct Node {
    int32_t id = -1;
    int age = 0;
    int32_t research = -1;
    bool building = false;
};

std::vector<Node> TreeNodes() {
    Core::TableJson::Json tree;
    EXPECT_EQ(Core::TableJson::ParseFile(BuildingTest::SampleData("techtree.json"), tree),
              Core::TableJson::FileState::Parsed);
    std::vector<Node> out;
    for (const char* kind : {"buildings", "units"}) {
        for (const auto& r : tree[kind]) {
            Node n;
            n.id = r["id"].get<int32_t>();
            n.building = std::string(kind) == "buildings";
            for (const auto& slot : r["slots"])
                if (slot[0].get<int>() == 0) n.age = slot[1].get<int>();
            if (r.contains("required_research")) n.research = r["required_research"].get<int32_t>();
            out.push_back(n);
        }
    }
    // A building an upgrade brings is listed among its research's units.
    for (const auto& r : tree["researches"])
        for (const auto& unit : r["units"])
            for (Node& n : out)
                if (n.building && n.id == unit.get<int32_t>()) n.research = r["id"].get<int32_t>();
    return out;
}

// The research whose upgrade brings the unit, for a building the tree shows without it.
int32_t UpgradeInto(const ECS::Data& data, int32_t unit) {
    for (int32_t t = 0; t < static_cast<int32_t>(data.rules->techs.size()); ++t) {
        const Core::Rules::TechRules* tech = data.Tech(t);
        const Core::Rules::Effect* effect = tech && tech->location >= 0 ? data.Effect(tech->effect) : nullptr;
        if (!effect) continue;
        for (const Core::Rules::EffectCommand& c : effect->commands)
            if (c.type == 3 && c.b == unit) return t;
    }
    return -1;
}

int32_t Id(const char* name) { return Core::ConfigManager::Get().GetUnitIdByName(name); }

struct Game {
    std::unique_ptr<ECS::Simulation> sim = std::make_unique<ECS::Simulation>();
    bool ok = false;
    explicit Game(const std::vector<int>& civs) {
        Core::GameSetup setup;
        setup.map_tiles = 120;
        setup.players[0].present = 1;
        std::vector<std::pair<int, int>> starts;
        for (size_t i = 0; i < civs.size(); ++i) {
            setup.players[i + 1].present = 1;
            setup.players[i + 1].civilisation = static_cast<uint8_t>(civs[i]);
            starts.push_back({16 + static_cast<int>(i % 4) * 28, i < 4 ? 24 : 96});
        }
        testing::internal::CaptureStdout();
        ok = sim->BeginStart(setup) && sim->FinishStart(starts);
        testing::internal::GetCapturedStdout();
    }
    ECS::Registry& r() { return sim->registry; }
    const ECS::Players::Player& P(uint8_t p) { return *ECS::Players::Find(r(), p); }
    bool Enabled(uint8_t p, int32_t unit) {
        const ECS::Players::Player& player = P(p);
        return unit >= 0 && static_cast<size_t>(unit) < player.units.size() && player.units[unit].enabled != 0;
    }
    // Trained or laid as it is, or as the researched upgrade of a unit that is.
    bool Obtainable(uint8_t p, int32_t unit) {
        if (Enabled(p, unit)) return true;
        const ECS::Data& data = ECS::Data::Of(r());
        for (size_t t = 0; t < P(p).techs.size(); ++t) {
            if (P(p).techs[t].state != 2) continue;
            const Core::Rules::TechRules* tech = data.Tech(static_cast<int32_t>(t));
            const Core::Rules::Effect* effect = tech ? data.Effect(tech->effect) : nullptr;
            if (!effect) continue;
            for (const Core::Rules::EffectCommand& c : effect->commands)
                if (c.type == 3 && c.b == unit && Obtainable(p, c.a)) return true;
        }
        return false;
    }
    std::vector<Entity> Of(uint8_t player, int32_t unit) {
        std::vector<Entity> out;
        r().View<C::Identity, C::Owner>().Each([&](Entity e, C::Identity& id, C::Owner& owner) {
            if (id.unit == unit && owner.player == player) out.push_back(e);
        });
        return out;
    }
};

// Units made by turning another (the unpacked trebuchet) are never trained, so no age gates them.
bool Trained(const ECS::Data& data, const Node& n) {
    const Core::Rules::UnitRules* rules = data.Unit(n.id);
    return rules && rules->train_loc >= 0;
}

class AgeGates : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BuildingTest::LoadSampleData()); }
};

TEST_F(AgeGates, EveryCivilisationReachesEachTreeNodeInItsOwnAgeAndNotBefore) {
    std::vector<Node> nodes = TreeNodes();
    ASSERT_GT(nodes.size(), 40u);

    for (const std::vector<int>& civs : {std::vector<int>{1, 2, 3, 4, 5, 6, 7}, std::vector<int>{8, 9, 10, 11, 12, 13}}) {
        Game g(civs);
        ASSERT_TRUE(g.ok);
        const ECS::Data& data = ECS::Data::Of(g.r());
        for (Node& n : nodes)
            if (n.building && n.research < 0) n.research = UpgradeInto(data, n.id);
        for (uint8_t p = 1; p <= civs.size(); ++p) {
            SCOPED_TRACE("civilisation " + std::to_string(civs[p - 1]));
            // Another civilisation's own unit: its elite research is disabled for this one.
            auto foreign = [&](const Node& n) {
                if (n.research >= 0 && g.P(p).techs[n.research].state == 3) return true;
                for (const Node& m : nodes)
                    if (m.research >= 0 && g.P(p).techs[m.research].state == 3) {
                        const Core::Rules::TechRules* t = data.Tech(m.research);
                        const Core::Rules::Effect* e = t ? data.Effect(t->effect) : nullptr;
                        if (e)
                            for (const Core::Rules::EffectCommand& c : e->commands)
                                if (c.type == 3 && c.a == n.id) return true;
                    }
                return false;
            };
            for (int age = 1; age <= 4; ++age) {
                if (age > 1) ECS::Techs::Complete(g.r(), p, age == 2 ? kFeudal : age == 3 ? kGateCastle : kImperial, ECS::kNull);
                ASSERT_EQ(ECS::Techs::Age(g.r(), p), age - 1);
                for (const Node& n : nodes) {
                    if (!n.building && !Trained(data, n)) continue;
                    SCOPED_TRACE("age " + std::to_string(age) + ", node " + std::to_string(n.id));
                    if (foreign(n)) {
                        EXPECT_FALSE(g.Obtainable(p, n.id));
                        continue;
                    }
                    const bool ageResearch = n.research == kFeudal || n.research == kGateCastle || n.research == kImperial;
                    if (n.age > age) {
                        EXPECT_FALSE(g.Obtainable(p, n.id));
                        if (n.research >= 0 && !ageResearch) EXPECT_FALSE(ECS::Techs::Available(g.r(), p, n.research));
                    } else if (n.age == age) {
                        if (n.research >= 0 && !ageResearch && !ECS::Techs::Researched(g.r(), p, n.research)) {
                            EXPECT_FALSE(g.Obtainable(p, n.id));
                            ASSERT_TRUE(ECS::Techs::Available(g.r(), p, n.research));
                            ECS::Techs::Complete(g.r(), p, n.research, ECS::kNull);
                        }
                        EXPECT_TRUE(g.Obtainable(p, n.id));
                    }
                }
            }
        }
    }
}

TEST_F(AgeGates, ADarkAgeVillagerCannotLayAnArcheryRangeAndAFeudalOneCan) {
    Game g({1});
    ASSERT_TRUE(g.ok);
    const int32_t range = Id("ARRG");
    const std::vector<Entity> villagers = g.Of(1, Id("VMBAS"));
    ASSERT_FALSE(villagers.empty());
    ECS::Players::Player& player = *ECS::Players::Find(g.r(), 1);
    ECS::Players::SetResource(player, 1, Core::Fixed32::FromInt(1000));
    // Tiles round the town, so the refusal cannot be the ground's.
    auto layAnywhere = [&] {
        for (int y = 12; y <= 40; y += 4)
            for (int x = 4; x <= 40; x += 4) {
                ECS::Orders::Execute(g.r(), g.sim->grid, Core::BuildCommand{ECS::RawOf(villagers[0]), range, x, y, 1});
                if (!g.Of(1, range).empty()) return true;
            }
        return false;
    };

    EXPECT_FALSE(layAnywhere());
    EXPECT_EQ(ECS::Players::Resource(player, 1).Whole(), 1000);  // nothing paid

    ECS::Techs::Complete(g.r(), 1, kFeudal, ECS::kNull);
    EXPECT_TRUE(layAnywhere());
    EXPECT_EQ(g.Of(1, range).size(), 1u);
    EXPECT_LT(ECS::Players::Resource(player, 1).Whole(), 1000);
}

} // namespace
