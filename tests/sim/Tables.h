// Small process-wide tables for the simulation's tests: a rules document, interface cards and unit
// names are written to scratch files and loaded through the game's own loaders. Scratch names carry the
// process id, since the test runner starts many test processes at once.
#pragma once

#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "core/Tables.h"
#include "sim/Data.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

namespace SimTest {

inline std::string Scratch(const std::string& name, const std::string& text) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("fm_simtest_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path) << text;
    return path.string();
}

// Replaces the process-wide rules with the document (its "units" object as text).
inline void LoadRules(const std::string& units) {
    const std::string path = Scratch("rules.json", "{\"units\": {" + units + "}}");
    std::string reason;
    testing::internal::CaptureStdout();
    const bool ok = Core::Rules::Load(path, &reason);
    testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    ASSERT_TRUE(ok) << reason;
}

// Replaces the interface cards (interface.json "units" as text).
inline void LoadCards(const std::string& units) {
    const std::string path = Scratch("interface.json", "{\"units\": {" + units + "}}");
    std::string reason;
    // A load adds its cards to those already there; the fixture stands for the whole table.
    Core::ConfigManager::Get().unit_interfaces.clear();
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadInterfaceData(path, &reason);
    testing::internal::GetCapturedStdout();
    std::remove(path.c_str());
    ASSERT_TRUE(ok) << reason;
}

// Replaces the unit names (units.json as text; graphics empty).
inline void LoadNames(const std::string& units) {
    const std::string u = Scratch("units.json", "{" + units + "}");
    const std::string g = Scratch("graphics.json", "{}");
    std::string reason;
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadExtractedData(u, g, &reason);
    testing::internal::GetCapturedStdout();
    std::remove(u.c_str());
    std::remove(g.c_str());
    ASSERT_TRUE(ok) << reason;
}

// The whole text of a file of the source tree (relative to it); empty when it cannot be read.
inline std::string SourceText(const std::string& relative) {
    std::ifstream in(std::string(FM_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A world's data on the rules of a rules document alone (no art, interface or media tables), parsed in
// memory; null, with the reason as a test failure, when the text does not parse.
inline std::shared_ptr<const ECS::Data> RulesData(const std::string& text) {
    auto rules = std::make_shared<Core::Rules::Tables>();
    std::string why;
    if (!Core::Rules::Parse(text, *rules, &why)) {
        ADD_FAILURE() << "rules: " << why;
        return nullptr;
    }
    Core::Tables::Set set;
    set.rules = std::move(rules);
    set.hash = Core::Tables::HashBytes(text);
    return ECS::Data::Make(std::move(set));
}

// A world's data made from the process-wide tables as they stand now: made once per load generation and
// shared until the next load.
inline std::shared_ptr<const ECS::Data> DataNow() {
    static std::shared_ptr<const ECS::Data> made;
    static uint64_t madeAt = ~uint64_t{0};
    if (!made || madeAt != Core::Tables::Generation()) {
        madeAt = Core::Tables::Generation();
        made = ECS::Data::Make(Core::Tables::Current());
    }
    return made;
}

// Runs load() unless the process-wide tables are still what the last run of that load left: any other
// load moves the tables' generation on. Keeps a test program from reading the large sample files before
// every test. `at` is the caller's own record of the generation its load left.
template <class Load>
bool LoadUnlessCurrent(uint64_t& at, Load&& load) {
    if (at != 0 && at == Core::Tables::Generation()) return true;
    const bool ok = load();
    at = ok ? Core::Tables::Generation() : 0;
    return ok;
}

// Gives a registry (and grid) assembled without a start the data, as a start would.
inline void Attach(ECS::Registry& registry, Physics::Grid* grid, std::shared_ptr<const ECS::Data> data) {
    if (grid) grid->data = data.get();
    registry.Ctx().Emplace<ECS::WorldData>(ECS::WorldData{std::move(data)});
}

} // namespace SimTest
