// Tables for the simulation's tests: small ones built in memory from a few lines of the tables' own
// documents (Built, RulesData), and the process-wide tables as a world's data (DataNow) for the fixtures
// that load the sample data set.
#pragma once

#include "core/ArtTables.h"
#include "core/ArtText.h"
#include "core/RuleTables.h"
#include "core/Rules.h"
#include "core/Tables.h"
#include "sim/Data.h"
#include "sim/Registry.h"
#include "sim/map/Grid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace SimTest {

// Tables a test builds in memory and hands its worlds (Start::ForTest, Attach): a rules document's
// units, unit names and interface cards, each call replacing that table; what a test never gives stays
// empty. Nothing goes through files or the process-wide tables, so no other test's load shows through.
struct Built {
    Core::Rules::Tables rules;
    Core::ArtTables art;
    uint64_t hash = 0;  // folded over every text given, so two different builds name different tables

    // The rules of the document (its "units" object as text).
    void Rules(const std::string& units) { RulesText("{\"units\": {" + units + "}}"); }
    // The rules of a whole rules document.
    void RulesText(const std::string& text) {
        Core::Rules::Tables parsed;
        std::string reason;
        ASSERT_TRUE(Core::Rules::Parse(text, parsed, &reason)) << reason;
        rules = std::move(parsed);
        Fold(text);
    }
    // The interface cards (interface.json "units" as text); the fixture stands for the whole table.
    void Cards(const std::string& units) {
        const std::string text = "{\"units\": {" + units + "}}";
        art.unit_interfaces.clear();
        std::string reason;
        testing::internal::CaptureStdout();
        const bool ok = Core::ParseInterfaceData(art, text, &reason);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << reason;
        Fold(text);
    }
    // The unit names (units.json as text; graphics empty).
    void Names(const std::string& units) { NamesText("{" + units + "}", "{}"); }
    // The unit and graphic tables of whole units.json and graphics.json documents.
    void NamesText(const std::string& units, const std::string& graphics) {
        std::string reason;
        testing::internal::CaptureStdout();
        const bool ok = Core::ParseExtractedData(art, units, graphics, &reason);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << reason;
        Fold(units);
        Fold(graphics);
    }
    // A world's data on copies of the tables as they stand: later calls change no data handed out.
    std::shared_ptr<const ECS::Data> Data() const {
        Core::Tables::Set set;
        set.rules = std::make_shared<const Core::Rules::Tables>(rules);
        set.art = std::make_shared<const Core::ArtTables>(art);
        set.hash = hash;
        return ECS::Data::Make(std::move(set));
    }

private:
    void Fold(const std::string& text) { hash = Core::Tables::Fold(hash, Core::Tables::HashBytes(text)); }
};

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
