// The areas' indexes (verify/<area>/Index.h) against the tree: every line names the file that defines its
// check, every row of the run order is indexed once and runs the function its line names, and every check
// an area defines is indexed. The judge reads texts, so planted faults show it bites.
#include "verify/kit/Shared.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the indexes, the run order and the areas' sources into one Tree of texts, and has Judge
// compare them in both directions and return the faults as lines. One test expects no fault from
// the real tree, and another compares the row names read from the text with those of
// Verify::RunOrder(). The Planted cases each change one text in memory and expect a certain fault,
// so the files on disk stay untouched.
const char* const kAreas[] = {"rules", "motion", "play"};

// One index line taken apart. The area comes from the index it stood in, the rest from the line:
// "combat" in the rules index gives CheckCombat, combat and Combat.cpp.
struct Entry {
    std::string area, function, row, file, proves;
};

struct Tree {
    std::map<std::string, std::string> indexes;  // area -> Index.h
    std::string runOrder;                        // verify/RunOrder.cpp
    std::map<std::string, std::string> sources;  // "<area>/<File>.cpp" -> text
};

// A file that cannot be opened reads as empty text, not as an error. An empty index then shows up
// in Judge through the checks it no longer lists.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Tree ReadTree() {
    Tree tree;
    const fs::path verify = fs::path(FM_SOURCE_DIR) / "verify";
    tree.runOrder = Read(verify / "RunOrder.cpp");
    for (const char* area : kAreas) {
        tree.indexes[area] = Read(verify / area / "Index.h");
        // Only .cpp files directly in the area's folder are taken, and a missing folder throws.
        // Judge builds the same "<area>/<File>.cpp" keys to look them up.
        for (const fs::directory_entry& e : fs::directory_iterator(verify / area))
            if (e.path().extension() == ".cpp")
                tree.sources[std::string(area) + "/" + e.path().filename().string()] = Read(e.path());
    }
    return tree;
}

// Whether a line of the text begins the definition of the function.
bool Defines(const std::string& text, const std::string& function) {
    // The bracket ends the name, so CheckWall is not found in CheckWalls. The first line has no
    // newline before it and needs its own test; indented or commented lines do not match.
    const std::string head = "bool " + function + "(";
    return text.rfind(head, 0) == 0 || text.find("\n" + head) != std::string::npos;
}

// Every fault of the tree, one line each; none when the indexes hold.
std::vector<std::string> Judge(const Tree& tree) {
    std::vector<std::string> faults;
    std::vector<Entry> entries;
    // The form is strict: a name beginning with Check, two spaces before the comment, the row in
    // quotes, a .cpp file, a colon and some text after it.
    const std::regex line(R"re(^bool (Check\w+)\([^)]*\);  // "(\w+)" (\w+\.cpp): (.+)$)re");
    for (const auto& [area, text] : tree.indexes) {
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("bool ", 0) != 0) continue;
            std::smatch m;
            if (!std::regex_match(l, m, line)) {
                faults.push_back(area + ": a declaration out of the index's form: " + l);
                // A malformed line makes no entry, so its row is also reported further down as
                // being in no index.
                continue;
            }
            entries.push_back({area, m[1], m[2], m[3], m[4]});
        }
    }
    // A list and not a map, so that a row standing twice in the run order is kept twice and can be
    // counted. The pattern steps over a nullptr between name and function.
    std::vector<std::pair<std::string, std::string>> rows;  // row, function
    const std::regex row(R"re(\{"(\w+)", (?:nullptr, )?(\w+)\})re");
    for (std::sregex_iterator it(tree.runOrder.begin(), tree.runOrder.end(), row), end; it != end; ++it)
        rows.emplace_back((*it)[1], (*it)[2]);

    for (const Entry& e : entries) {
        const auto source = tree.sources.find(e.area + "/" + e.file);
        if (source == tree.sources.end())
            faults.push_back(e.row + ": the index names " + e.area + "/" + e.file + ", which does not exist");
        else if (!Defines(source->second, e.function))
            faults.push_back(e.row + ": " + e.area + "/" + e.file + " does not define " + e.function);
        const auto ran = std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == e.row; });
        if (ran == 0) faults.push_back(e.row + ": not in the run order");
        if (ran > 1) faults.push_back(e.row + ": in the run order " + std::to_string(ran) + " times");
        // Every row of that name is compared, so a second copy calling another function is caught
        // as well.
        for (const auto& [name, function] : rows)
            if (name == e.row && function != e.function)
                faults.push_back(e.row + ": the run order calls " + function + ", the index names " + e.function);
    }
    // The way back: a row no index line names cannot be found by walking the entries.
    for (const auto& r : rows) {
        const std::string& name = r.first;
        const auto indexed = std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.row == name; });
        if (indexed == 0) faults.push_back(name + ": in the run order but in no index");
        if (indexed > 1) faults.push_back(name + ": indexed " + std::to_string(indexed) + " times");
    }
    // A check an area defines but no index lists would be run by nobody, or run unlisted.
    for (const auto& source : tree.sources) {
        const std::string& path = source.first;
        std::istringstream in(source.second);
        for (std::string l; std::getline(in, l);) {
            if (l.rfind("bool Check", 0) != 0 || l.find('(') == std::string::npos) continue;
            // Skips the five characters of "bool " and stops before the bracket: "bool CheckMoat()
            // {" has it at 14, which leaves the nine of CheckMoat.
            const std::string function = l.substr(5, l.find('(') - 5);
            const bool listed = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
                // The path must match too. An index line naming the wrong file does not cover the
                // definition in the right one.
                return e.function == function && e.area + "/" + e.file == path;
            });
            if (!listed) faults.push_back(path + " defines " + function + ", which no index lists there");
        }
    }
    return faults;
}

// As one string, an unexpected fault is printed in full by the comparison with "", and a planted
// one can be searched for.
std::string Joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
}

TEST(Index, EveryLineHoldsToTheTree) {
    const Tree tree = ReadTree();
    ASSERT_EQ(tree.indexes.size(), 3u);
    EXPECT_EQ(Joined(Judge(tree)), "");
}

TEST(Index, TheRunOrderReadIsTheRunOrderBuilt) {
    // The judge reads RunOrder.cpp's text; the rows the program runs must be those it read.
    const Tree tree = ReadTree();
    // The names are compared in order, so a swapped pair fails. The pattern knows nothing of
    // comments: a row commented out in the text would be read but not built, and would show here.
    const std::regex row(R"re(\{"(\w+)", )re");
    std::vector<std::string> read;
    for (std::sregex_iterator it(tree.runOrder.begin(), tree.runOrder.end(), row), end; it != end; ++it)
        read.push_back((*it)[1]);
    std::vector<std::string> built;
    for (const Verify::Row& r : Verify::RunOrder()) built.push_back(r.name);
    EXPECT_EQ(read, built);
}

// One planted fault a case: the text replaced in the named file and the fault the judge must report.
struct Plant {
    const char* name;
    const char* where;  // "index:<area>", "order", or "<area>/<File>.cpp"
    const char* from;
    const char* to;
    const char* fault;
};

// googletest finds this by the argument's type, so it must stay in Plant's namespace; it prints
// the case's name in place of raw bytes.
void PrintTo(const Plant& p, std::ostream* os) { *os << p.name; }

class Planted : public testing::TestWithParam<Plant> {};

TEST_P(Planted, IsReported) {
    const Plant& p = GetParam();
    Tree tree = ReadTree();
    const std::string where = p.where;
    // A reference into this test's own copy of the tree. A key that does not exist gives an empty
    // text, which the assertion below then turns into a failure.
    std::string& text = where == "order"                  ? tree.runOrder
                        : where.rfind("index:", 0) == 0 ? tree.indexes[where.substr(6)]
                                                         : tree.sources[where];
    const size_t at = text.find(p.from);
    // When the tree's wording moves on, the case fails here and names the text to look for,
    // instead of judging a tree with nothing planted.
    ASSERT_NE(at, std::string::npos) << p.from;
    text.replace(at, std::string(p.from).size(), p.to);
    const std::string faults = Joined(Judge(tree));
    // Searched for, not compared whole, because one plant can raise several faults: with combat's
    // line pointing to Walls.cpp, the definition in Combat.cpp is unlisted too.
    EXPECT_NE(faults.find(p.fault), std::string::npos) << faults;
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Index, Planted,
    testing::Values(
        Plant{"wrong_file", "index:rules", "// \"combat\" Combat.cpp:", "// \"combat\" Walls.cpp:",
              "combat: rules/Walls.cpp does not define CheckCombat"},
        Plant{"no_such_file", "index:play", "// \"net\" Net.cpp:", "// \"net\" Network.cpp:",
              "net: the index names play/Network.cpp, which does not exist"},
        Plant{"wrong_area", "index:motion", "// \"water\" Water.cpp:", "// \"water\" Fog.cpp:",
              "water: the index names motion/Fog.cpp, which does not exist"},
        Plant{"missing_from_order", "order", "{\"walls\", CheckWalls},", "", "walls: not in the run order"},
        Plant{"twice_in_order", "order", "{\"walls\", CheckWalls},", "{\"walls\", CheckWalls}, {\"walls\", CheckWalls},",
              "walls: in the run order 2 times"},
        Plant{"order_calls_another", "order", "{\"walls\", CheckWalls},", "{\"walls\", CheckGatePlace},",
              "walls: the run order calls CheckGatePlace, the index names CheckWalls"},
        Plant{"unindexed_row", "index:motion", "bool CheckStress();", "// bool CheckStress();",
              "stress: in the run order but in no index"},
        Plant{"indexed_twice", "index:play", "bool CheckChat();", "bool CheckChat();  // \"chat\" Chat.cpp: again\nbool CheckChat();",
              "chat: indexed 2 times"},
        Plant{"out_of_form", "index:play", "bool CheckChat();  // \"chat\" Chat.cpp:", "bool CheckChat();  // chat, Chat.cpp:",
              "play: a declaration out of the index's form"},
        Plant{"defined_unlisted", "rules/Walls.cpp", "bool CheckWalls() {", "bool CheckMoat() { return true; }\nbool CheckWalls() {",
              "rules/Walls.cpp defines CheckMoat, which no index lists there"}),
    [](const testing::TestParamInfo<Plant>& info) { return std::string(info.param.name); });

} // namespace
