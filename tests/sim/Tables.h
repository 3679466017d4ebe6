// Small process-wide tables for the simulation's tests: a rules document, interface cards and unit
// names are written to scratch files and loaded through the game's own loaders. Scratch names carry the
// process id, since the test runner starts many test processes at once.
#pragma once

#include "core/ConfigManager.h"
#include "core/Rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

} // namespace SimTest
