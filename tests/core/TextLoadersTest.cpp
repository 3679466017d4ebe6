// The art loaders that read text (tests build their tables in memory) and their file loaders are one
// reader: the same document gives the same tables, a malformed one changes nothing, and a table object
// of a test's own never moves the process-wide tables' generation on.
#include "core/ArtTables.h"
#include "core/ArtText.h"
#include "core/Tables.h"
#include "tests/core/TablesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Core::ArtTables;
using TablesTest::Capture;
using TablesTest::SampleData;

// Reads a whole file in binary mode, so the text loaders see exactly the bytes on disk. A file
// that cannot be opened gives an empty text, which the test rules out before using it.
std::string Text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a loaded table answers, as one comparable text.
std::string UnitsImage(const ArtTables& t) {
    // Sizes and a few lookups stand in for the full tables, so a difference in a row that is not
    // sampled here goes unseen.
    return std::to_string(t.unit_entries.size()) + " " + std::to_string(t.graphic_table.size()) + " " +
           std::to_string(t.graphic_entry_count) + " " + std::to_string(t.GetUnitIdByName("VMBAS")) + " " +
           std::to_string(t.GetSlpIdForUnitName("VMBAS")) + " " + t.GetUnitDatName(83);
}
// The tables are hashed maps: their rows are compared sorted.
std::string Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    std::string s;
    // Each row gets a leading space, which also parts the rows from whatever the callers put in
    // front.
    for (const std::string& r : rows) s += " " + r;
    return s;
}
std::string CardsImage(const ArtTables& t) {
    std::vector<std::string> rows;
    for (const auto& [id, card] : t.unit_interfaces) rows.push_back(std::to_string(id) + ":" + card.name + ":" + card.help);
    // The "@" keeps these rows apart from the cards above, as both begin with a number: building
    // 12 with 3 units gives "@12:3".
    for (const auto& [building, units] : t.trained_at) rows.push_back("@" + std::to_string(building) + ":" + std::to_string(units.size()));
    return std::to_string(t.unit_icon_slp) + " " + t.resource_names[0] + Sorted(rows);
}
std::string ArtImage(const ArtTables& t) {
    std::vector<std::string> rows;
    // A row reads key:body/shadow, so swapped body and shadow numbers would change the image.
    for (const auto& [key, art] : t.building_art) rows.push_back(key + ":" + std::to_string(art.body) + "/" + std::to_string(art.shadow));
    return std::to_string(t.building_art_top_age) + Sorted(rows);
}

// One kind of table with everything the test needs to run it; the function members give the three
// kinds, whose loaders take different arguments, one common shape.
struct Loader {
    const char* what;
    std::function<bool(ArtTables&)> file;                      // the file loader on the sample file
    std::function<bool(ArtTables&, std::string*)> text;       // the text loader on the same bytes
    std::function<bool(ArtTables&, std::string*)> malformed;  // the text loader on a broken document
    // Turns the tables into text, so that a single comparison serves all kinds.
    std::function<std::string(const ArtTables&)> image;
};

TEST(TextLoaders, GiveWhatTheFileLoadersGiveAndChangeNothingOnAMalformedText) {
    // Read once and captured by reference in the lambdas below, so these texts must outlive the
    // loaders array.
    const std::string units = Text(SampleData("units.json")), graphics = Text(SampleData("graphics.json"));
    const std::string cards = Text(SampleData("interface.json")), art = Text(SampleData("buildings.json"));
    ASSERT_FALSE(units.empty() || graphics.empty() || cards.empty() || art.empty());
    // The broken documents fail in different ways: good units are paired with graphics that are
    // cut short, the cards are cut short, and the building art parses but holds a number under
    // "art".
    const Loader loaders[] = {
        {"units and graphics",
         [](ArtTables& t) { return t.LoadExtractedData(SampleData("units.json"), SampleData("graphics.json")); },
         [&](ArtTables& t, std::string* why) { return Core::ParseExtractedData(t, units, graphics, why); },
         [&](ArtTables& t, std::string* why) { return Core::ParseExtractedData(t, units, "{\"1\": ", why); }, UnitsImage},
        {"interface cards", [](ArtTables& t) { return t.LoadInterfaceData(SampleData("interface.json")); },
         [&](ArtTables& t, std::string* why) { return Core::ParseInterfaceData(t, cards, why); },
         [](ArtTables& t, std::string* why) { return Core::ParseInterfaceData(t, "{\"units\": [", why); }, CardsImage},
        {"building art", [](ArtTables& t) { return t.LoadBuildingArt(SampleData("buildings.json")); },
         [&](ArtTables& t, std::string* why) { return Core::ParseBuildingArt(t, art, why); },
         [](ArtTables& t, std::string* why) { return Core::ParseBuildingArt(t, "{\"art\": 5}", why); }, ArtImage},
    };
    for (const Loader& l : loaders) {
        // New tables for each row, so nothing from one kind of data can carry over into the next.
        ArtTables fromFile, fromText;
        bool fileOk = false, textOk = false;
        std::string why;
        // Taken before both loads, so the check below covers the file loader as well as the text
        // loader.
        const uint64_t generation = Core::Tables::Generation();
        Capture([&] {
            // The results leave through outer variables, because an assertion inside the lambda
            // would end only the lambda and let the test go on with unloaded tables.
            fileOk = l.file(fromFile);
            textOk = l.text(fromText, &why);
        });
        ASSERT_TRUE(fileOk) << l.what;
        ASSERT_TRUE(textOk) << l.what << ": " << why;
        EXPECT_EQ(Core::Tables::Generation(), generation) << l.what << ": a test's own tables are no load";
        EXPECT_EQ(l.image(fromText), l.image(fromFile)) << l.what;

        // The image comes from tables that are already filled: a reader that cleared them before
        // failing would be caught, which empty tables could not show.
        const std::string before = l.image(fromText);
        why.clear();
        // Starts as true, so the check passes only if the loader really answered false.
        bool brokenOk = true;
        Capture([&] { brokenOk = l.malformed(fromText, &why); });
        EXPECT_FALSE(brokenOk) << l.what;
        EXPECT_FALSE(why.empty()) << l.what;
        EXPECT_EQ(l.image(fromText), before) << l.what << ": a failed read changes nothing";
    }
}

} // namespace
