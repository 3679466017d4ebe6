#include "deps/tamberutils/src/core/SmallList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using List = tamber::SmallList<int16_t, 3>;
using Model = std::vector<int16_t>;

// Every change applied to a small list and to a vector alike: the values agree after each step, on
// both sides of the move from in place to the heap, and for the list's own values as arguments.
TEST(SmallList, BehavesAsAVectorThroughEveryChange) {
    struct Step {
        const char* name;
        void (*onList)(List&);
        void (*onModel)(Model&);
    };
    const Step steps[] = {
        {"push in place", [](List& l) { l.push_back(1); }, [](Model& m) { m.push_back(1); }},
        {"push to full", [](List& l) { l.push_back(2), l.push_back(3); }, [](Model& m) { m.push_back(2), m.push_back(3); }},
        {"push beyond", [](List& l) { l.push_back(4); }, [](Model& m) { m.push_back(4); }},
        {"push own value", [](List& l) { l.push_back(l[0]); }, [](Model& m) { m.push_back(m[0]); }},
        {"grow with a value", [](List& l) { l.resize(40, l.back()); }, [](Model& m) { m.resize(40, m.back()); }},
        {"shrink", [](List& l) { l.resize(2); }, [](Model& m) { m.resize(2); }},
        {"pop", [](List& l) { l.pop_back(); }, [](Model& m) { m.pop_back(); }},
        {"grow with zeros", [](List& l) { l.resize(5); }, [](Model& m) { m.resize(5); }},
        {"write", [](List& l) { l[4] = -7, l.front() = 9; }, [](Model& m) { m[4] = -7, m.front() = 9; }},
        {"assign own value", [](List& l) { l.assign(6, l[4]); }, [](Model& m) { m.assign(6, m[4]); }},
        {"clear", [](List& l) { l.clear(); }, [](Model& m) { m.clear(); }},
        {"from a list", [](List& l) { l = {5, 6}; }, [](Model& m) { m = {5, 6}; }},
        {"copy of itself", [](List& l) { l = std::as_const(l); }, [](Model& m) { m = std::as_const(m); }},
    };
    List list;
    Model model;
    for (const Step& step : steps) {
        step.onList(list);
        step.onModel(model);
        EXPECT_EQ(list, model) << step.name;
        EXPECT_EQ(Model(list.begin(), list.end()), model) << step.name;
        EXPECT_GE(list.capacity(), list.size()) << step.name;
    }
}

// Copies and moves own their values, whether those are in place or on the heap; a moved-from list is
// empty and usable.
TEST(SmallList, CopiesAndMovesOwnTheirValues) {
    for (size_t count : {size_t(0), size_t(2), size_t(3), size_t(4), size_t(100)}) {
        SCOPED_TRACE(count);
        List source(count, 8);
        List copy = source;
        if (count > 0) copy[0] = 1;
        EXPECT_EQ(source, Model(count, 8));
        List moved = std::move(source);
        EXPECT_EQ(moved, Model(count, 8));
        EXPECT_TRUE(source.empty());
        source.push_back(2);
        EXPECT_EQ(source, Model({2}));
        List assigned{7};
        assigned = std::move(moved);
        EXPECT_EQ(assigned, Model(count, 8));
        assigned = copy;
        EXPECT_EQ(assigned, copy);
        EXPECT_FALSE(assigned == source);
    }
}

// Short lists stay in place: up to N values cost the list nothing more than its own bytes.
TEST(SmallList, ShortListsStayInPlace) {
    List list{1, 2, 3};
    const void* inPlace = list.data();
    EXPECT_GE(static_cast<const void*>(list.data()), static_cast<const void*>(&list));
    EXPECT_LT(static_cast<const void*>(list.data()), static_cast<const void*>(&list + 1));
    list.push_back(4);
    EXPECT_NE(static_cast<const void*>(list.data()), inPlace);
    EXPECT_EQ(list, Model({1, 2, 3, 4}));
}

} // namespace
