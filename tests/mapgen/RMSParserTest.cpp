/*
 * Checks the path from a script text to its model of sections, commands and attributes. The parsed
 * result is flattened to one string by the two Dump overloads and compared with an expected
 * string, so a table row can state a whole model. Most tests go through ParseText; the one with
 * size defines calls RMSParser::Parse itself, and another hands ready-split lines to Build. The
 * lookups Value, Attribute and Find are read from hand-built commands or parsed scripts, and the
 * last test measures the size bound with and without includes.
 */
#include "mapgen/RMSParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Core;

// Attributes are commands too, so the block is printed by recursion. A command with an empty block
// prints like one without a block, which is why the "{" and "}" row below expects a plain "c".
std::string Dump(const RMSCommand& c) {
    std::string out = c.name;
    for (const std::string& a : c.args) out += " " + a;
    if (c.attributes.empty()) return out;
    out += "[";
    for (size_t i = 0; i < c.attributes.size(); ++i) out += (i ? ", " : "") + Dump(c.attributes[i]);
    return out + "]";
}

// "<name>: command; command[attribute, attribute] / <name>: ..."
std::string Dump(const RMSScript& s) {
    std::string out;
    for (const RMSSection& section : s.sections) {
        // Each section writes at least its brackets and colon, so the output is empty only before
        // the first one.
        if (!out.empty()) out += " / ";
        out += "<" + section.name + ">:";
        // The blank comes with the first command, so a section without commands ends at its colon,
        // as in "<A>: / <B>: x".
        for (size_t i = 0; i < section.commands.size(); ++i) out += (i ? "; " : " ") + Dump(section.commands[i]);
    }
    return out;
}

// Seed and defines are fixed, so the result depends on the text and the fetch alone. The default
// fetch is empty, and includes are then skipped.
RMSScript ParseText(std::string_view text, const RMSParser::Fetch& fetch = {}) {
    return RMSParser::Parse(text, 1, fetch, "test", {});
}

// Position decides how a line is read. Commands before the first header are dropped, and "<>" is
// no header, so the x below it goes too. A "{" opens a block only on a line of its own after a
// command. Inside a block even "<B>" or a second "{" is an attribute, and the end of the text
// closes what is still open.
TEST(RMSParser, SectionsCommandsAndAttributeBlocks) {
    struct Case {
        const char* text;
        const char* model;
    } const cases[] = {
        {"create_land\n<LAND_GENERATION>\nbase_terrain 1", "<LAND_GENERATION>: base_terrain 1"},
        {"<A> extra\nx", "<A>: x"},
        {"<>\nx\n<B>\ny", "<B>: y"},
        {"<A>\ncreate_object\n{\nnumber_of_objects 5\n}", "<A>: create_object[number_of_objects 5]"},
        // A brace at the end of the command line is an argument and opens nothing.
        {"<A>\ncreate_object{number_of_objects 5}", "<A>: create_object {; number_of_objects 5 }"},
        {"<A>\ncreate_object {\nnumber_of_objects 5\n}", "<A>: create_object {; number_of_objects 5"},
        // A "}" after a value ends that line, not the block.
        {"<A>\nc\n{\na 1 }\nb 2\n}\nd", "<A>: c[a 1 }, b 2]; d"},
        {"<A>\nc\n{\n{\na\n}", "<A>: c[{, a]"},
        {"<A>\nc\n{", "<A>: c"},
        {"<A>\nc\n{\na 1", "<A>: c[a 1]"},
        {"<A>\nc\n{\n}\nd", "<A>: c; d"},
        {"<A>\n}\n{\nc", "<A>: c"},
        {"<A>\nc\n{\n<B>\n}", "<A>: c[<B>]"},
        {"<A>\nx\n<A>\ny", "<A>: x / <A>: y"},
        {"<A>\n<B>\nx", "<A>: / <B>: x"},
        {"<a>b\n<\n<>", ""},
        {"<A>\n\n\n  x   1  \n", "<A>: x 1"},
        {"", ""},
        {"/* only a comment", ""},
    };
    for (const auto& c : cases) {
        const RMSScript s = ParseText(c.text);
        EXPECT_EQ(Dump(s), c.model) << c.text;
        EXPECT_EQ(s.name, "test");
    }
}

// Build gets token lines directly, without the preprocessor, so empty lines can reach it. They are
// passed over, even between a command and its "{".
TEST(RMSParser, BuildTakesLinesAsTheyCome) {
    const RMSScript s = RMSParser::Build({{"<A>"}, {}, {"c"}, {"{"}, {}, {"a", "1"}, {"}"}}, "lines");
    EXPECT_EQ(Dump(s), "<A>: c[a 1]");
    EXPECT_EQ(s.name, "lines");
}

// The fallback -99 is no row's number, so a rejected argument cannot pass for a parsed one.
// Numbers out of range are clamped and not rejected: 2147483648 gives kMax.
TEST(RMSCommand, ValueReadsWholeNumbersOnly) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char* arg;
        int32_t value;
    } cases[] = {
        {"12", 12}, {"-3", -3}, {"+4", 4}, {"0", 0}, {"007", 7}, {" 7", 7},
        {"12x", -99}, {"0x10", -99}, {"", -99}, {"-", -99}, {"+", -99}, {"7 ", -99}, {"GOLD", -99},
        {"2147483647", kMax}, {"-2147483648", kMin}, {"2147483648", kMax}, {"99999999999999999999", kMax},
        {"-99999999999", kMin},
    };
    for (const auto& c : cases) {
        // Built by hand because the preprocessor never yields an empty token or one with a blank
        // in it, and Value has to cope with both.
        const RMSCommand command{"c", {c.arg}, {}};
        EXPECT_EQ(command.Value(0, -99), c.value) << '"' << c.arg << '"';
    }
    const RMSCommand two{"c", {"x", "5"}, {}};
    EXPECT_EQ(two.Value(1, -1), 5);
    EXPECT_EQ(two.Value(2, -1), -1);
    // The largest index would wrap to 0 in a bounds check that adds one to it; it must give the
    // fallback like index 2.
    EXPECT_EQ(two.Value(std::numeric_limits<uint64_t>::max(), -1), -1);
}

TEST(RMSCommand, AttributesAnswerTheFirstOfTheirName) {
    const RMSScript s = ParseText("<OBJECTS_GENERATION>\ncreate_object GOLD\n{\n"
                                  "number_of_objects 5\nset_tight_grouping\nresource GOLD\n"
                                  "group_variance 2\ngroup_variance 9\nempty_value 3x\n}");
    ASSERT_EQ(s.sections.size(), 1u);
    ASSERT_EQ(s.sections[0].commands.size(), 1u);
    const RMSCommand& c = s.sections[0].commands[0];
    EXPECT_EQ(c.Attribute("number_of_objects", 1), 5);
    EXPECT_EQ(c.Attribute("number_of_groups", 1), 1);
    EXPECT_EQ(c.Attribute("number_of_groups"), 0);
    EXPECT_EQ(c.Attribute("set_tight_grouping", 0), 1);  // a bare attribute is a flag
    EXPECT_EQ(c.Attribute("resource", 7), 7);            // a name without a constant is not a number
    EXPECT_EQ(c.Attribute("group_variance", 0), 2);
    // "3x" is refused as a whole, so the fallback 4 comes back and not the leading 3.
    EXPECT_EQ(c.Attribute("empty_value", 4), 4);
    EXPECT_EQ(c.Attribute("NUMBER_OF_OBJECTS", 8), 8);
    EXPECT_EQ(c.Value(0, 3), 3);
    ASSERT_NE(c.Find("set_tight_grouping"), nullptr);
    EXPECT_EQ(c.Find("set_loose_grouping"), nullptr);
    // Attributes have none of their own.
    for (const RMSCommand& a : c.attributes) EXPECT_TRUE(a.attributes.empty());
}

TEST(RMSScript, FindAnswersTheFirstOfAName) {
    const RMSScript s = ParseText("<LAND_GENERATION>\nbase_terrain 1\nbase_terrain 2\n<LAND_GENERATION>\n"
                                  "base_terrain 3\n<land_generation>\nx");
    const RMSSection* land = s.Find("LAND_GENERATION");
    ASSERT_NE(land, nullptr);
    // Sections of the same name stay separate. Comparing addresses proves that the first was
    // found, and that the pointer leads into the script, so it is valid only as long as s is.
    EXPECT_EQ(land, &s.sections[0]);
    ASSERT_NE(land->Find("base_terrain"), nullptr);
    EXPECT_EQ(land->Find("base_terrain")->Value(0, 0), 1);
    EXPECT_EQ(land->Find("create_land"), nullptr);
    EXPECT_EQ(s.Find("CLIFF_GENERATION"), nullptr);
    EXPECT_EQ(s.sections.size(), 3u);
}

TEST(RMSParser, AScriptWithItsDefinitionsSizeAndRandomBlocks) {
    const std::map<uint32_t, std::string> archive{
        {54000, "/* definitions */\n#const GRASS 0\n#const FOREST 10\n#const GOLD 66\n#const TOWN_CENTER 109"},
    };
    std::vector<uint32_t> asked;
    const RMSParser::Fetch fetch = [&](uint32_t id, std::string& text) {
        // Noted before the lookup, so an id missing from the archive would be counted as well.
        asked.push_back(id);
        auto it = archive.find(id);
        if (it == archive.end()) return false;
        text = it->second;
        return true;
    };
    const char* text = "#include_drs random_map.def 54000\n"
                       "<LAND_GENERATION>\nbase_terrain FOREST\ncreate_player_lands\n{\n  terrain_type GRASS\n"
                       "  if TINY_MAP\n  base_size 9\n  else\n  base_size 12\n  endif\n}\n"
                       "<OBJECTS_GENERATION>\ncreate_object TOWN_CENTER\n{\n  set_place_for_every_player\n}\n"
                       "create_object GOLD\n{\n  start_random\n  percent_chance 100\n  number_of_objects 7\n"
                       "  end_random\n  number_of_groups BOGUS\n}\n";
    for (const char* size : {"TINY_MAP", "HUGE_MAP"}) {
        // The seed has no influence here: percent_chance 100 covers every roll from 0 to 99.
        const RMSScript s = RMSParser::Parse(text, 77, fetch, "Highland", {size});
        EXPECT_EQ(s.name, "Highland");
        const std::string base = std::string(size) == "TINY_MAP" ? "9" : "12";
        // Constants from the included text replace arguments of commands and attributes alike:
        // FOREST becomes 10 and GRASS 0. BOGUS has no constant and stays a word, so reading it
        // below gives the fallback 2.
        EXPECT_EQ(Dump(s), "<LAND_GENERATION>: base_terrain 10; create_player_lands[terrain_type 0, base_size " +
                               base + "] / <OBJECTS_GENERATION>: create_object 109[set_place_for_every_player]; "
                               "create_object 66[number_of_objects 7, number_of_groups BOGUS]");
        const RMSCommand& gold = s.sections[1].commands[1];
        EXPECT_EQ(gold.Attribute("number_of_objects", 1), 7);
        EXPECT_EQ(gold.Attribute("number_of_groups", 2), 2);
    }
    // One fetch for each of the two parses; nothing is kept from one to the next.
    EXPECT_EQ(asked, (std::vector<uint32_t>{54000, 54000}));
}

TEST(RMSParser, ScriptsBeyondTheBoundReadAsEmpty) {
    // At the bound the text is read; one byte more and nothing of it is.
    std::string text = "<A>\nx 1\n/*";
    text += std::string(RMSParser::kMaxScriptBytes - text.size() - 2, '.') + "*/";
    ASSERT_EQ(text.size(), RMSParser::kMaxScriptBytes);
    EXPECT_EQ(Dump(ParseText(text)), "<A>: x 1");
    text += "\n";
    testing::internal::CaptureStderr();
    const RMSScript over = ParseText(text);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(over.sections.empty());
    EXPECT_EQ(over.name, "test");
    EXPECT_NE(err.find("[RMSParser] Script \"test\" is larger than"), std::string::npos) << err;

    // Includes count towards the bound too.
    const std::string definitions(RMSParser::kMaxScriptBytes / 2, ' ');
    // Half the bound in blanks adds no lines. One include fits beside the short text; two use up
    // the bound, and the script's own bytes go past it. The result is then empty, although <A>
    // stood before the includes.
    const RMSParser::Fetch fetch = [&](uint32_t, std::string& out) {
        out = definitions;
        return true;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Dump(ParseText("<A>\n#include_drs 1\nx 1", fetch)), "<A>: x 1");
    EXPECT_TRUE(ParseText("<A>\n#include_drs 1\n#include_drs 1\nx 1", fetch).sections.empty());
    testing::internal::GetCapturedStderr();
}

} // namespace
