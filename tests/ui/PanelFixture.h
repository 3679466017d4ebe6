// A world started on the sample tables for the command panel, with no window: the sample set loaded
// into the process-wide tables once (the panel, the hotkey matcher and the help texts read those), two
// seats, and helpers that make the selected entities the panel is built for.
#pragma once

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "core/Tables.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/world/Start.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/movement/Navigation.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "ui/CommandPanel.h"
#include "ui/HelpTexts.h"
#include "ui/InputManager.h"
#include "ui/InterfaceLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace PanelTest {

inline std::string SampleDir() { return std::string(FM_SOURCE_DIR) + "/assets/extracted_data/"; }

// Every table the panel reads, from the sample set, once per process.
inline bool LoadSample() {
    static const bool loaded = [] {
        const std::string dir = SampleDir();
        Core::ConfigManager& cm = Core::ConfigManager::Get();
        std::string why;
        const bool ok = Core::Rules::Load(dir + "rules.json", &why) &&
                        cm.LoadExtractedData(dir + "units.json", dir + "graphics.json", &why) &&
                        cm.LoadInterfaceData(dir + "interface.json", &why) &&
                        Core::Hotkeys::Load(dir + "hotkeys.json", &why);
        if (!ok) std::fprintf(stderr, "[Test] sample tables: %s\n", why.c_str());
        return ok;
    }();
    return loaded;
}

// Rules buttons the sample set must not carry, as (unit or tech, id, button) rows of a fixture table.
struct ButtonRow {
    std::string kind;
    int32_t id = -1;
    int32_t button = 0;
};
inline std::vector<ButtonRow> ButtonRows(const std::string& name) {
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/tests/ui/fixtures/" + name);
    std::vector<ButtonRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        ButtonRow row;
        if (words >> row.kind >> row.id >> row.button) rows.push_back(row);
    }
    return rows;
}

// The sample tables with the fixture's buttons written over theirs.
inline std::shared_ptr<const ECS::Data> DataWith(const std::vector<ButtonRow>& rows) {
    Core::Tables::Set set = Core::Tables::Current();
    auto rules = std::make_shared<Core::Rules::Tables>(*set.rules);
    for (const ButtonRow& r : rows) {
        if (r.kind == "unit" && r.id >= 0 && size_t(r.id) < rules->units.size()) rules->units[size_t(r.id)].button = r.button;
        if (r.kind == "tech" && r.id >= 0 && size_t(r.id) < rules->techs.size()) rules->techs[size_t(r.id)].button = r.button;
        // A unit a later age or an upgrade brings, open from the start in every civilisation.
        if (r.kind == "open")
            for (Core::Rules::CivRules& civ : rules->civs) civ.enabled.push_back(r.id);
    }
    set.rules = rules;
    set.hash ^= 0x5A5A5A5Aull;  // other tables than the sample set's
    return ECS::Data::Make(set);
}

class Panel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadSample());
        saved_texts = Core::Strings::Texts();
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), SampleDir() + "strings.json"));
        Rendering::ResetInterfaceState();
        Core::InputManager::Get() = Core::InputManager::Record{};
        Core::g_local = 1;
        Begin(ECS::Data::Make(Core::Tables::Current()));
    }
    void TearDown() override {
        Rendering::ResetInterfaceState();
        Core::InputManager::Get() = Core::InputManager::Record{};
        Core::ResetLocalPlayer();
        Core::Strings::Texts() = saved_texts;
    }

    // A fresh world of two seats (civilisation 1) on the tables.
    void Begin(std::shared_ptr<const ECS::Data> tables, uint8_t regicide = 0) {
        data = std::move(tables);
        world = std::make_unique<ECS::Simulation>();
        Core::GameSetup setup;
        setup.regicide = regicide;
        for (uint8_t p = 0; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        ASSERT_TRUE(ECS::Start::ForTest(*world, setup, data));
    }

    ECS::Players::Player& Me() { return *ECS::Players::Find(world->registry, 1); }
    // Enough of everything for every button.
    void Rich() {
        for (const auto t : {Core::ResourceType::Food, Core::ResourceType::Wood, Core::ResourceType::Gold,
                             Core::ResourceType::Stone})
            ECS::Players::AddStock(Me(), t, 5000);
    }

    // A selected unit of the owner with a position.
    ECS::Entity Unit(int32_t id, uint8_t owner = 1, bool selected = true) {
        ECS::Registry& r = world->registry;
        const ECS::Entity e = r.Create();
        r.Emplace<ECS::Components::Identity>(e, id);
        r.Emplace<ECS::Components::Owner>(e, owner);
        r.Emplace<ECS::Components::Selectable>(e, ECS::Components::Selectable{.selected = uint8_t(selected ? 1 : 0), .priority = 1, .holdsGround = 0, .group = 0});
        r.Emplace<ECS::Components::Transform>(e);
        return e;
    }
    ECS::Entity Villager() {
        const ECS::Entity e = Unit(83);
        world->registry.Emplace<ECS::Components::Worker>(e);
        return e;
    }
    ECS::Entity Fighter(int32_t id, uint8_t stance = 0, bool selected = true) {
        const ECS::Entity e = Unit(id, 1, selected);
        ECS::Components::Combat c;
        c.stance = stance;
        world->registry.Emplace<ECS::Components::Combat>(e, c);
        return e;
    }
    ECS::Entity Building(int32_t id, bool complete = true, uint8_t owner = 1, bool selected = true) {
        const ECS::Entity e = Unit(id, owner, selected);
        ECS::Components::Building b;
        b.complete = complete ? 1 : 0;
        world->registry.Emplace<ECS::Components::Building>(e, b);
        return e;
    }

    std::vector<Rendering::UIRenderer::Command> Build(int32_t width = 1024) {
        Rendering::UIRenderer::Commands out;
        const int32_t n = Rendering::UIRenderer::BuildCommands(*world, width, out.data());
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 15);
        return std::vector<Rendering::UIRenderer::Command>(out.begin(), out.begin() + n);
    }

    Core::Strings::Table saved_texts;
    std::shared_ptr<const ECS::Data> data;
    std::unique_ptr<ECS::Simulation> world;
};

} // namespace PanelTest
