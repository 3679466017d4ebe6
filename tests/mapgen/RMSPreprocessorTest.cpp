#include "mapgen/RMSParser.h"

#include "core/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Core::RMSParser;

// Lines as "token token|token", the shape the tables below are written in.
std::string Joined(const Lines& lines) {
    std::string out;
    for (const Line& line : lines) {
        if (!out.empty()) out += '|';
        for (size_t t = 0; t < line.size(); ++t) out += (t ? " " : "") + line[t];
    }
    return out;
}

// Resources by id; remembers every id it was asked for.
struct FakeArchive {
    std::map<uint32_t, std::string> texts;
    std::vector<uint32_t> asked;

    Fetch AsFetch() {
        return [this](uint32_t id, std::string& text) {
            asked.push_back(id);
            auto it = texts.find(id);
            if (it == texts.end()) return false;
            text = it->second;
            return true;
        };
    }
};

std::string Expanded(std::string_view text, const std::vector<std::string>& defines = {}, uint64_t seed = 1,
                Fetch fetch = {}) {
    Preprocessor pre;
    pre.defines.insert(defines.begin(), defines.end());
    pre.seed = seed;
    pre.fetch = std::move(fetch);
    Lines lines;
    Expand(text, pre, lines);
    for (const Line& line : lines) {
        EXPECT_FALSE(line.empty()) << text;
        for (const std::string& token : line) EXPECT_FALSE(token.empty()) << text;
    }
    return Joined(lines);
}

struct Case {
    const char* text;
    const char* lines;
};

TEST(RMSPreprocessor, TokensLinesAndComments) {
    const Case cases[] = {
        {"a /* c */ b", "a b"},
        {"a/* c */b", "ab"},                 // a comment without blanks joins the words
        {"a /* one\ntwo */ b", "a b"},       // a comment over two lines joins them into one
        {"a{b", "a {|b"},
        {"x }\n", "x }"},
        {"{}", "{|}"},
        {"a { b", "a {|b"},
        {"x\r\n\r\n\ny", "x|y"},
        {"a\tb\vc\fd  e", "a b c d e"},
        {"a /* never closed\nb", "a"},
        {"a /*/ b */ c", "a c"},              // the opening star does not close the comment
        {"a / b * c */ d", "a / b * c */ d"}, // outside a comment, slash, star and */ are ordinary
        {"a/**/b", "ab"},
        {"\xC3\xA9t\xC3\xA9 \xFF", "\xC3\xA9t\xC3\xA9 \xFF"},
        {"", ""},
        {" \t\n\r\n", ""},
        {"/* nothing but a comment */", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Expanded(c.text), c.lines) << c.text;
}

TEST(RMSPreprocessor, ConstantsReplaceEveryTokenButTheFirst) {
    const Case cases[] = {
        {"#const A 12\ncreate_land A A", "create_land 12 12"},
        {"#const A 1\nA 1", "A 1"},
        {"#const B 12x\n#const C +\nx B C", "x B C"},
        {"#const D -7\nx D\n#const D 3\nx D", "x -7|x 3"},
        {"#const E +4\nx E", "x 4"},
        {"#const F 007\nx F", "x 7"},
        {"#const G 99999999999\n#const H -99999999999\nx G H", "x 2147483647 -2147483648"},
        {"#const I\n#const J\nx I J", "x I J"},
        {"#const K 5 extra\nx K", "x 5"},
        {"#const L 5\n#const M L\nx M", "x M"},       // the value is never a constant's name
        {"#const N 5\nx N4 n N", "x N4 n 5"},         // whole tokens, case-sensitive
        {"x P\n#const P 2\nx P", "x P|x 2"},          // from its line on
        {"#CONST Q 1\nx Q", "#CONST Q 1|x Q"},        // not a directive
        {"#const R 1 /* a comment */\nx R", "x 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expanded(c.text), c.lines) << c.text;
}

TEST(RMSPreprocessor, ConditionalBlocksOnTheDefines) {
    const std::vector<std::string> tiny{"TINY_MAP"};
    const Case cases[] = {
        {"if TINY_MAP\na\nelseif TINY_MAP\nb\nelse\nc\nendif\nd", "a|d"},
        {"if LARGE_MAP\na\nelseif TINY_MAP\nb\nelse\nc\nendif", "b"},
        {"if LARGE_MAP\na\nelseif HUGE_MAP\nb\nelse\nc\nendif", "c"},
        {"if LARGE_MAP\nif TINY_MAP\na\nendif\nb\nendif\nc", "c"},  // blocks nest inside inactive ones
        {"if TINY_MAP\nif LARGE_MAP\na\nelse\nb\nendif\nc\nendif", "b|c"},
        {"if LARGE_MAP\n#define X\nendif\nif X\na\nendif", ""},
        {"if LARGE_MAP\n#const A 1\nendif\nx A", "x A"},
        {"#define X\nif X\na\nendif", "a"},
        {"#define\nif\na\nelse\nb\nendif", "b"},
        {"if tiny_map\na\nendif", ""},
        {"if TINY_MAP\na\nelse\nb\nelse\nc\nendif", "a"},
        {"if LARGE_MAP\na\nelse\nb\nelse\nc\nendif", "b"},
        {"if TINY_MAP\na\nelseif TINY_MAP\nb\nendif", "a"},
        {"endif\na\nelse\nb\nelseif TINY_MAP\nc\nend_random\nd", "a|b|c|d"},  // nothing open: ignored
        {"if TINY_MAP\na", "a"},
        {"if LARGE_MAP\na", ""},
        {"if TINY_MAP\npercent_chance 50\na\nendif", "a"},  // not a random block
        {"if TINY_MAP\na\nend_random\nb", "a|b"},            // either closing word closes either block
        {"if TINY_MAP TINY_MAP\na\nendif", "a"},
        {"x if\nx endif", "x if|x endif"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expanded(c.text, tiny), c.lines) << c.text;
}

// 100 one-percent branches, each leaving its index: the line left is the roll.
std::string Ladder(const char* tag) {
    std::string s = "start_random\n";
    for (int i = 0; i < 100; ++i) s += "percent_chance 1\n" + std::string(tag) + " " + std::to_string(i) + "\n";
    return s + "end_random\n";
}

// The roll a random block opened below `open` others draws, worked out from the generator alone.
int32_t ExpectedRoll(uint64_t seed, uint64_t open) {
    Core::Random r((open + 1) * 0x9E3779B97F4A7C15ull ^ seed);
    return static_cast<int32_t>(r.NextInt(100));
}

TEST(RMSPreprocessor, RandomBlocksRollTheFirstDrawOfTheirDepthsGenerator) {
    const uint64_t seeds[] = {0, 1, 2, 12345, 0xFFFFFFFFull, 0x9E3779B97F4A7C15ull /* state 0, taken as 1 */};
    for (uint64_t seed : seeds) {
        const std::string outer = "b " + std::to_string(ExpectedRoll(seed, 0));
        const std::string inner = "c " + std::to_string(ExpectedRoll(seed, 1));
        EXPECT_EQ(Expanded(Ladder("b"), {}, seed), outer) << seed;
        // One block deeper, the second depth's generator; the enclosing block is an if here.
        EXPECT_EQ(Expanded("#define D\nif D\n" + Ladder("c") + "endif", {}, seed), inner) << seed;
        // Two in a row at the top level roll the same; a block nested in one rolls its own depth.
        EXPECT_EQ(Expanded(Ladder("b") + Ladder("b"), {}, seed), outer + "|" + outer) << seed;
        EXPECT_EQ(Expanded("start_random\npercent_chance 100\n" + Ladder("c") + "end_random", {}, seed), inner) << seed;
        EXPECT_EQ(RandomBlockRoll(seed, 1), ExpectedRoll(seed, 1));
    }
}

TEST(RMSPreprocessor, ConsecutiveBlocksChooseTheSameBranchPosition) {
    const std::string block = "start_random\npercent_chance 50\nX 1\npercent_chance 50\nX 2\nend_random\n";
    auto tagged = [&](char tag) {
        std::string s = block;
        s[s.find('X')] = tag;
        s[s.rfind('X')] = tag;
        return s;
    };
    std::map<std::string, int> seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        const std::string out = Expanded(tagged('a') + tagged('b'), {}, seed);
        ASSERT_TRUE(out == "a 1|b 1" || out == "a 2|b 2") << seed << ": " << out;
        ++seen[out];
    }
    EXPECT_EQ(seen.size(), 2u);  // both branches come up over the seeds
}

uint64_t SeedRolling(int32_t roll) {
    for (uint64_t seed = 1; seed < 100000; ++seed)
        if (ExpectedRoll(seed, 0) == roll) return seed;
    ADD_FAILURE() << "no seed rolls " << roll;
    return 0;
}

TEST(RMSPreprocessor, PercentChanceRangesFollowEachOther) {
    const uint64_t seed70 = SeedRolling(70);
    const Case cases[] = {
        {"start_random\npercent_chance 30\na\npercent_chance 30\nb\npercent_chance 30\nc\nend_random", "c"},
        {"start_random\npercent_chance 30\na\npercent_chance 30\nb\nend_random\nd", "d"},  // past the last range
        {"start_random\npercent_chance 30\na\npercent_chance 30\nb\nelse\ne\nend_random", "e"},
        {"start_random\npercent_chance 70\na\npercent_chance 1\nb\nend_random", "b"},       // 70 <= roll < 71
        {"start_random\npercent_chance 71\na\npercent_chance 29\nb\nelse\ne\nend_random", "a"},
        {"start_random\npercent_chance 71x\na\nend_random", "a"},                            // leading digits
        {"start_random\npercent_chance\na\npercent_chance x\nb\npercent_chance 71\nc\nend_random", "c"},
        {"start_random\npercent_chance -10\na\npercent_chance 81\nb\nend_random", "b"},     // [-10, 71[
        {"start_random\npercent_chance 99999999999\na\npercent_chance 99999999999\nb\nend_random", "a"},
        {"start_random\na\npercent_chance 100\nb\nend_random", "b"},  // before the first chance: nothing
        {"start_random\nelse\ne\nend_random", "e"},
        {"#define T\nstart_random\nelseif T\nf\nelse\ne\nend_random", "f"},  // elseif acts on either kind
        {"start_random\npercent_chance 100\nstart_random\nend_random\na\nend_random", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expanded(c.text, {}, seed70), c.lines) << c.text;
}

TEST(RMSPreprocessor, IncludesExpandInPlaceThroughTheFetch) {
    FakeArchive archive;
    archive.texts[54000] = "c\n#const TREE 4\n#define FOREST";
    EXPECT_EQ(Expanded("a\n#include_drs random_map.def 54000\nb TREE\nif FOREST\nf\nendif", {}, 1, archive.AsFetch()),
              "a|c|b 4|f");
    EXPECT_EQ(archive.asked, std::vector<uint32_t>{54000});

    archive.asked.clear();
    const Case cases[] = {
        {"#include_drs 54000 7", "c"},                // only the first number counts
        {"#include_drs x.def 54000x -1", ""},         // -1 is id 0xFFFFFFFF
        {"#include_drs x.def", ""},
        {"#include_drs", ""},
        {"#include_drs 8\nz", "z"},                   // not in the archive
        {"if NOPE\n#include_drs 54000\nendif", ""},   // inactive: not fetched
        {"#include_drs 99999999999", ""},             // clamped to 2147483647
    };
    for (const Case& c : cases) EXPECT_EQ(Expanded(c.text, {}, 1, archive.AsFetch()), c.lines) << c.text;
    EXPECT_EQ(archive.asked, (std::vector<uint32_t>{54000, 0xFFFFFFFFu, 8, 2147483647u}));
}

TEST(RMSPreprocessor, IncludedTextsKeepBlockStacksOfTheirOwn) {
    FakeArchive archive;
    archive.texts[1] = "endif\nc\nif NOPE\nhidden";  // its endif cannot close the outer block
    EXPECT_EQ(Expanded("if TINY_MAP\n#include_drs 1\na\nelse\nb\nendif\nd", {"TINY_MAP"}, 1, archive.AsFetch()),
              "c|a|d");
    // A random block at the top of an included text rolls at the first depth, wherever the include is.
    const uint64_t seed = 99;
    archive.texts[2] = Ladder("r");
    EXPECT_EQ(Expanded("start_random\npercent_chance 100\n#include_drs 2\nend_random", {}, seed, archive.AsFetch()),
              "r " + std::to_string(ExpectedRoll(seed, 0)));
}

TEST(RMSPreprocessor, IncludesNestFourDeepAtMost) {
    FakeArchive archive;
    for (uint32_t id = 1; id <= 6; ++id)
        archive.texts[id] = "t " + std::to_string(id) + "\n#include_drs " + std::to_string(id + 1);
    EXPECT_EQ(Expanded("o\n#include_drs 1\ne", {}, 1, archive.AsFetch()), "o|t 1|t 2|t 3|t 4|e");
    EXPECT_EQ(archive.asked, (std::vector<uint32_t>{1, 2, 3, 4}));

    // An expansion that starts deeper has fewer levels left.
    Preprocessor pre;
    pre.fetch = archive.AsFetch();
    pre.depth = 3;
    Lines lines;
    Expand("#include_drs 1", pre, lines);
    EXPECT_EQ(Joined(lines), "t 1");
    EXPECT_EQ(pre.depth, 3);
}

TEST(RMSPreprocessor, WithoutAFetchIncludesAreSkipped) {
    EXPECT_EQ(Expanded("a\n#include_drs x.def 54000\nb"), "a|b");
}

TEST(RMSPreprocessor, ExpandAppendsToWhatTheListHolds) {
    Preprocessor pre;
    Lines lines{{"kept"}};
    Expand("a\nb", pre, lines);
    Expand("c", pre, lines);
    EXPECT_EQ(Joined(lines), "kept|a|b|c");
}

TEST(RMSPreprocessor, TheBudgetBoundsSelfIncludingTexts) {
    // Each include names itself fifty times: 50^4 texts without a bound.
    FakeArchive archive;
    std::string self = "x\n";
    for (int i = 0; i < 50; ++i) self += "#include_drs 1\n";
    archive.texts[1] = self;
    Preprocessor pre;
    pre.fetch = archive.AsFetch();
    Lines lines;
    Expand("#include_drs 1\nafter", pre, lines);
    EXPECT_TRUE(pre.spent);
    EXPECT_EQ(pre.budget, 0u);
    EXPECT_LE(archive.asked.size(), kMaxScriptBytes / self.size() + 1);
    EXPECT_LE(lines.size(), kMaxScriptBytes / self.size() + 1);
    EXPECT_TRUE(lines.empty() || Joined(lines).find("after") == std::string::npos);

    // Spent stays spent: nothing more is appended.
    const size_t before = lines.size();
    Expand("y", pre, lines);
    EXPECT_EQ(lines.size(), before);
}

} // namespace
