// The tables' load generation and content hash: what caches and started worlds key on.
#include "core/ConfigManager.h"
#include "core/Rules.h"
#include "core/Tables.h"

#include "TablesTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using TablesTest::Capture;
using TablesTest::Scratch;

namespace {

// Loads text as a rules file by way of a scratch file and answers whether the load succeeded.
// Capture hands back only the output, so the result leaves the lambda through ok.
bool LoadRules(const std::string& text, const std::string& tag) {
    bool ok = false;
    const std::string path = Scratch(text, tag);
    Capture([&] { ok = Core::Rules::Load(path); });
    return ok;
}

TEST(TablesGeneration, MovesOnEverySuccessfulLoadOnly) {
    struct Case { const char* what; const char* text; bool loads; };
    const Case cases[] = {
        {"rules", R"({"units": {}})", true},
        {"broken rules", R"({"units": )", false},
        {"rules of the wrong shape", R"({"units": 3})", false},
        {"the same rules again", R"({"units": {}})", true},
    };
    for (const Case& c : cases) {
        // Read anew for each row, so every load is judged by its own step: the four rows move the
        // generation by 1, 0, 0 and 1. Loading the same rules again counts, since the number
        // follows loads and not content.
        const uint64_t before = Core::Tables::Generation();
        EXPECT_EQ(LoadRules(c.text, "_gen"), c.loads) << c.what;
        EXPECT_EQ(Core::Tables::Generation(), before + (c.loads ? 1 : 0)) << c.what;
    }
    // The art tables of the process-wide manager count; those of another object do not.
    const std::string units = Scratch(R"({"1": {"name": "A", "id": 1}})", "_units");
    const std::string graphics = Scratch("{}", "_graphics");
    uint64_t before = Core::Tables::Generation();
    Capture([&] { ASSERT_TRUE(Core::ConfigManager::Get().LoadExtractedData(units, graphics)); });
    // Only a rise is asked for here, not a step of exactly one.
    EXPECT_GT(Core::Tables::Generation(), before);
    before = Core::Tables::Generation();
    Core::ConfigManager own;
    // The same two files load into a separate object, so the only difference from the load above
    // is whose tables they fill.
    Capture([&] { ASSERT_TRUE(own.LoadExtractedData(units, graphics)); });
    EXPECT_EQ(Core::Tables::Generation(), before);
}

TEST(TablesGeneration, ContentHashNamesTheBytesLoaded) {
    ASSERT_TRUE(LoadRules(R"({"units": {}})", "_a"));
    const uint64_t first = Core::Tables::ContentHash();
    // The added space changes nothing in the parsed rules, so a differing hash shows that the raw
    // bytes are hashed and not their meaning.
    ASSERT_TRUE(LoadRules(R"({"units": {} })", "_b"));  // one byte more
    const uint64_t second = Core::Tables::ContentHash();
    EXPECT_NE(first, second);
    EXPECT_FALSE(LoadRules("not json", "_c"));            // a failed load keeps the hash
    EXPECT_EQ(Core::Tables::ContentHash(), second);
    ASSERT_TRUE(LoadRules(R"({"units": {}})", "_d"));
    EXPECT_EQ(Core::Tables::ContentHash(), first);         // the same bytes, the same hash
    // Fixed values pin the algorithm itself: the comparisons above would still hold if another
    // hash took its place, but hashes stored earlier would no longer match.
    EXPECT_EQ(Core::Tables::HashBytes(""), 0xCBF29CE484222325ull);
    // This is the 64-bit FNV-1a hash of the single byte "a".
    EXPECT_EQ(Core::Tables::HashBytes("a"), 0xAF63DC4C8601EC8Cull);
}

} // namespace
