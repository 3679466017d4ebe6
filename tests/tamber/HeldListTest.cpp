#include "deps/tamberutils/src/core/HeldList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using List = tamber::HeldList<std::string>;
using Model = std::vector<std::string>;

Model Values(const List& list) { return Model(list.begin(), list.end()); }

// Every change applied to a held list and to a vector alike: the values agree after each step, and an
// empty list holds no vector of its own.
TEST(HeldList, BehavesAsAVectorThroughEveryChange) {
    struct Step {
        const char* name;
        void (*onList)(List&);
        void (*onModel)(Model&);
    };
    const Step steps[] = {
        {"push", [](List& l) { l.push_back("a"); }, [](Model& m) { m.push_back("a"); }},
        {"push own value", [](List& l) { l.push_back(l[0]); }, [](Model& m) { m.push_back(m[0]); }},
        {"grow", [](List& l) { l.resize(5); }, [](Model& m) { m.resize(5); }},
        {"write", [](List& l) { l[4] = "e", l.front() = "f"; }, [](Model& m) { m[4] = "e", m.front() = "f"; }},
        {"pop", [](List& l) { l.pop_back(); }, [](Model& m) { m.pop_back(); }},
        {"to none", [](List& l) { l.resize(0); }, [](Model& m) { m.resize(0); }},
        {"from a list", [](List& l) { l = {"x", "y"}; }, [](Model& m) { m = {"x", "y"}; }},
        {"own vector", [](List& l) { l.own().insert(l.own().begin(), "w"); }, [](Model& m) { m.insert(m.begin(), "w"); }},
        {"copy of itself", [](List& l) { l = std::as_const(l); }, [](Model& m) { m = std::as_const(m); }},
        {"clear", [](List& l) { l.clear(); }, [](Model& m) { m.clear(); }},
        {"from an empty list", [](List& l) { l = {}; }, [](Model& m) { m = {}; }},
    };
    List list;
    Model model;
    for (const Step& step : steps) {
        step.onList(list);
        step.onModel(model);
        EXPECT_EQ(Values(list), model) << step.name;
        EXPECT_EQ(list.get(), model) << step.name;
        EXPECT_EQ(list.size(), model.size()) << step.name;
        if (model.empty()) {
            EXPECT_EQ(list.data(), nullptr) << step.name;
        }
    }
}

// Copies own their values; a move takes them and leaves the source empty and usable.
TEST(HeldList, CopiesAndMovesOwnTheirValues) {
    for (size_t count : {size_t(0), size_t(1), size_t(3)}) {
        SCOPED_TRACE(count);
        List source;
        source.resize(count);
        for (std::string& s : source) s = "v";
        List copy = source;
        if (count > 0) copy[0] = "changed";
        EXPECT_EQ(Values(source), Model(count, "v"));
        List moved = std::move(source);
        EXPECT_EQ(Values(moved), Model(count, "v"));
        EXPECT_TRUE(source.empty());
        source.push_back("again");
        EXPECT_EQ(Values(source), Model({"again"}));
        List assigned{"z"};
        assigned = copy;
        EXPECT_EQ(Values(assigned), Values(copy));
        if (count > 0) {
            EXPECT_NE(assigned.data(), copy.data());
        }
    }
}

} // namespace
