// Bytes as player commands carried out on a small started world: two seats with their starting towns on
// a 32-tile grass map (the entities of a fresh world are numbered from 0 in the order the start makes
// them, so small entity values name real units). The input is a run of (step byte, command in the wire
// layout of fuzz/sim/CommandBytes.h) pairs; each command goes into the world's inbox before step
// (step byte % 4) + 1, and the world runs four steps. Run from the repository's root (scripts/fuzz.sh
// does): the sample tables are read from assets/. Checks that every unit (whatever has Health) stays on the map.
#include "fuzz/SampleTables.h"
#include "fuzz/sim/CommandBytes.h"
#include "sim/Components.h"
#include "sim/world/Simulation.h"
#include "sim/movement/Navigation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 32, kSteps = 4;

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

bool Start(ECS::Simulation& world) {
    Core::GameSetup setup;
    setup.seed = 7;
    setup.map_tiles = kSide;
    setup.players[0].present = 1;
    setup.players[0].civilisation = 0;
    for (int p = 1; p <= 2; ++p) {
        setup.players[p].present = 1;
        setup.players[p].civilisation = 1;
    }
    return world.BeginStart(setup) && world.FinishStart({{8, 8}, {24, 24}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzTables::Loaded()) __builtin_trap();
    std::vector<std::pair<int, Core::Command>> commands;
    CommandBytes::Reader reader{data, size};
    while (reader.ok && reader.left > 0) {
        const int step = reader.U8() % kSteps;
        Core::Command command;
        if (!CommandBytes::Decode(reader, command)) break;
        commands.emplace_back(step, std::move(command));
    }
    const auto world = std::make_unique<ECS::Simulation>();
    Check(Start(*world));
    for (int step = 0; step < kSteps; ++step) {
        for (const auto& [due, command] : commands)
            if (due == step) world->inbox.PushCommand(Core::Command(command));
        world->Update(ECS::kStepMs);
    }
    ECS::Registry& r = world->registry;
    r.View<ECS::Components::Transform, ECS::Components::Health>().Each([&](ECS::Entity, const auto& t, const auto&) {
        const int32_t x = ECS::Components::TileOf(t.position.x), y = ECS::Components::TileOf(t.position.y);
        Check(x >= 0 && y >= 0 && x < kSide && y < kSide);
    });
    return 0;
}
