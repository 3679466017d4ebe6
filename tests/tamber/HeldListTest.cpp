/*
 * Checks that HeldList behaves like a std::vector while keeping no vector when it is empty. One
 * test applies the same chain of changes to a list and a plain vector and compares them after each
 * step. The other checks that copies are independent and that a moved-from list can be used again.
 */
#include "deps/tamberutils/src/core/HeldList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using HeldStrings = tamber::HeldList<std::string>;
using HeldModel = std::vector<std::string>;

HeldModel Values(const HeldStrings& list) { return HeldModel(list.begin(), list.end()); }

// Every change applied to a held list and to a vector alike: the values agree after each step, and an
// empty list holds no vector of its own.
TEST(HeldList, BehavesAsAVectorThroughEveryChange) {
    struct Step {
        const char* name;
        void (*onList)(HeldStrings&);
        void (*onModel)(HeldModel&);
    };
    // The steps build on one another, so their order matters: indexing and popping need the
    // elements pushed before. The values run from a, to a a, to five entries, then f a with two
    // empty strings after the pop.
    const Step steps[] = {
        {"push", [](HeldStrings& l) { l.push_back("a"); }, [](HeldModel& m) { m.push_back("a"); }},
        {"push own value", [](HeldStrings& l) { l.push_back(l[0]); }, [](HeldModel& m) { m.push_back(m[0]); }},
        {"grow", [](HeldStrings& l) { l.resize(5); }, [](HeldModel& m) { m.resize(5); }},
        {"write", [](HeldStrings& l) { l[4] = "e", l.front() = "f"; }, [](HeldModel& m) { m[4] = "e", m.front() = "f"; }},
        {"pop", [](HeldStrings& l) { l.pop_back(); }, [](HeldModel& m) { m.pop_back(); }},
        {"to none", [](HeldStrings& l) { l.resize(0); }, [](HeldModel& m) { m.resize(0); }},
        {"from a list", [](HeldStrings& l) { l = {"x", "y"}; }, [](HeldModel& m) { m = {"x", "y"}; }},
        {"own vector", [](HeldStrings& l) { l.own().insert(l.own().begin(), "w"); }, [](HeldModel& m) { m.insert(m.begin(), "w"); }},
        {"copy of itself", [](HeldStrings& l) { l = std::as_const(l); }, [](HeldModel& m) { m = std::as_const(m); }},
        {"clear", [](HeldStrings& l) { l.clear(); }, [](HeldModel& m) { m.clear(); }},
        {"from an empty list", [](HeldStrings& l) { l = {}; }, [](HeldModel& m) { m = {}; }},
    };
    HeldStrings list;
    HeldModel model;
    for (const Step& step : steps) {
        step.onList(list);
        step.onModel(model);
        EXPECT_EQ(Values(list), model) << step.name;
        EXPECT_EQ(list.get(), model) << step.name;
        EXPECT_EQ(list.size(), model.size()) << step.name;
        if (model.empty()) {
            // A std::vector need not return null when empty, so this is checked on the list alone.
            EXPECT_EQ(list.data(), nullptr) << step.name;
        }
    }
}

// Copies own their values; a move takes them and leaves the source empty and usable.
TEST(HeldList, CopiesAndMovesOwnTheirValues) {
    // Zero is the case without a vector, one and three the cases with one.
    for (size_t count : {size_t(0), size_t(1), size_t(3)}) {
        SCOPED_TRACE(count);
        HeldStrings source;
        source.resize(count);
        for (std::string& s : source) s = "v";
        HeldStrings copy = source;
        if (count > 0) copy[0] = "changed";
        EXPECT_EQ(Values(source), HeldModel(count, "v"));
        HeldStrings moved = std::move(source);
        EXPECT_EQ(Values(moved), HeldModel(count, "v"));
        EXPECT_TRUE(source.empty());
        source.push_back("again");
        EXPECT_EQ(Values(source), HeldModel({"again"}));
        // Starts with a value so that the assignment has something to replace, also when the copy
        // is empty.
        HeldStrings assigned{"z"};
        assigned = copy;
        EXPECT_EQ(Values(assigned), Values(copy));
        // Two empty lists both return null from data(), so different storage can be expected only
        // when there are values.
        if (count > 0) {
            EXPECT_NE(assigned.data(), copy.data());
        }
    }
}

} // namespace
