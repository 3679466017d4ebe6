#include "deps/tamberutils/src/core/SlotList.h"
#include "deps/tamberutils/src/core/RecordMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts live records, so a slot list that destroys a record twice or never shows it.
struct Counted {
    static inline int live = 0;
    std::string text = "default";
    Counted() { ++live; }
    Counted(const Counted& other) : text(other.text) { ++live; }
    Counted(Counted&& other) noexcept : text(std::move(other.text)) { ++live; }
    Counted& operator=(const Counted&) = default;
    ~Counted() { --live; }
};

using CountedSlots = tamber::SlotList<Counted>;

TEST(SlotList, RecordsKeepTheirAddressWhileOthersAreMade) {
    (void)CountedSlots{}.empty();
    {
        CountedSlots list;
        list.resize(5000);
        EXPECT_EQ(std::as_const(list)[1].text, "default"); // the vacant record exists from here on
        const int vacant = Counted::live;
        std::vector<const Counted*> made;
        for (size_t i = 0; i < list.size(); i += 3) {
            Counted& record = list.fill(i);
            record.text = "slot " + std::to_string(i);
            made.push_back(&record);
        }
        // Blocks grow as records come; none of the records made first moved.
        for (size_t k = 0, i = 0; i < list.size(); i += 3, ++k) {
            EXPECT_EQ(&list[i], made[k]) << i;
            EXPECT_EQ(list[i].text, "slot " + std::to_string(i));
        }
        EXPECT_EQ(Counted::live - vacant, static_cast<int>(made.size()));
        list.clear();
        EXPECT_EQ(Counted::live, vacant);
    }
}

// A walk over sparse slots reads each as its record or the vacant one; the look-ahead of the walk meets
// empty slots 16 ahead all along (under the undefined-behaviour checks a step from a null slot stops it).
TEST(SlotList, AWalkOverSparseSlotsReadsEverySlot) {
    struct Case {
        const char* name;
        size_t slots, every;
    } cases[] = {{"one in three held", 60, 3}, {"one in twenty held", 80, 20}, {"none held", 40, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CountedSlots list = [&] {
            CountedSlots l;
            l.resize(c.slots);
            for (size_t i = 0; c.every != 0 && i < c.slots; i += c.every) l.fill(i).text = std::to_string(i);
            return l;
        }();
        size_t i = 0;
        for (const Counted& record : list) {
            const bool held = c.every != 0 && i % c.every == 0;
            EXPECT_EQ(list.holds(i), held) << i;
            EXPECT_EQ(record.text, held ? std::to_string(i) : "default") << i;
            ++i;
        }
        EXPECT_EQ(i, c.slots);
    }
}

TEST(SlotList, ShapeChangesDestroyExactlyTheRecordsTheyDrop) {
    struct Case {
        const char* name;
        void (*change)(CountedSlots&);
        size_t size;
        std::vector<size_t> held;
    };
    const Case cases[] = {
        {"vacate", [](CountedSlots& l) { l.vacate(2); }, 6, {0, 4}},
        {"vacate an empty slot", [](CountedSlots& l) { l.vacate(1); }, 6, {0, 2, 4}},
        {"shrink", [](CountedSlots& l) { l.resize(3); }, 3, {0, 2}},
        {"grow", [](CountedSlots& l) { l.resize(9); }, 9, {0, 2, 4}},
        {"clear", [](CountedSlots& l) { l.clear(); }, 0, {}},
        {"assign", [](CountedSlots& l) { l.assign(2, Counted{}); }, 2, {0, 1}},
        {"push", [](CountedSlots& l) { l.push_back(Counted{}); }, 7, {0, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        CountedSlots list;
        list.resize(6);
        for (size_t i : {0, 2, 4}) list.fill(i).text = "kept";
        const int before = Counted::live - 3;
        c.change(list);
        ASSERT_EQ(list.size(), c.size) << c.name;
        size_t held = 0;
        for (size_t i = 0; i < list.size(); ++i) held += list.holds(i) ? 1 : 0;
        EXPECT_EQ(held, c.held.size()) << c.name;
        for (size_t i : c.held) EXPECT_TRUE(list.holds(i)) << c.name << " slot " << i;
        EXPECT_EQ(Counted::live - before, static_cast<int>(c.held.size())) << c.name;
    }
}

TEST(SlotList, CopiesAndMovesOwnTheirRecords) {
    CountedSlots list;
    list.resize(4);
    list.fill(1).text = "one";
    list.fill(3).text = "three";
    CountedSlots copy = list;
    copy.fill(1).text = "changed";
    EXPECT_EQ(list[1].text, "one");
    EXPECT_FALSE(copy.holds(0));
    EXPECT_EQ(copy[3].text, "three");
    const Counted* three = &list[3];
    CountedSlots moved = std::move(list);
    EXPECT_EQ(&moved[3], three); // a move takes the blocks, records stay where they are
    EXPECT_TRUE(list.empty());
    list = moved;
    EXPECT_EQ(list[3].text, "three");
    EXPECT_NE(&list[3], three);
    // An empty slot reads as the default record and is not made by reading.
    EXPECT_EQ(std::as_const(moved)[0].text, "default");
    EXPECT_FALSE(moved.holds(0));
}

TEST(SlotList, ReservedRoomTakesEveryRecordInOneBlock) {
    CountedSlots list;
    list.resize(3000);
    list.reserveRecords(3000);
    const Counted* first = &list.fill(0);
    for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(&list.fill(i), first + i) << i;
}

// Pieces of an arena are aligned as asked and never overlap, within a block and across the blocks it
// grows, a piece larger than any block included.
TEST(RecordArena, PiecesAreAlignedAndApart) {
    tamber::RecordArena arena;
    struct Piece {
        unsigned char* at;
        size_t bytes;
    };
    std::vector<Piece> pieces;
    const size_t sizes[] = {1, 9, 328, 56, 4096, 3, 176};
    const size_t aligns[] = {1, 2, 8, 16};
    for (size_t i = 0; i < 40000; ++i) {
        const size_t bytes = i == 20000 ? (size_t{40} << 20) : sizes[i % std::size(sizes)];
        const size_t align = aligns[i % std::size(aligns)];
        auto* at = static_cast<unsigned char*>(arena.allocate(bytes, align));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % align, 0u) << i;
        std::memset(at, static_cast<int>(i & 0xFF), bytes);
        pieces.push_back({at, bytes});
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        EXPECT_EQ(p.at[0], static_cast<unsigned char>(i & 0xFF)) << i;
        EXPECT_EQ(p.at[p.bytes - 1], static_cast<unsigned char>(i & 0xFF)) << i;
    }
}

// Records made while the list's arena is active live there; the list keeps the arena alive after every
// other owner is gone and destroys each record once; outside the arena's scope it makes its own.
TEST(SlotList, RecordsMadeWhileItsArenaIsActiveLiveThere) {
    const int before = Counted::live;
    {
        CountedSlots list;
        list.resize(6);
        {
            auto arena = std::make_shared<tamber::RecordArena>();
            list.keepArena(arena);
            const tamber::RecordArena::Scope scope(arena.get());
            for (size_t i = 0; i < 4; ++i) list.fill(i).text = "pooled " + std::to_string(i);
            EXPECT_EQ(&list[1], &list[0] + 1);
        }
        EXPECT_NE(list.arena(), nullptr);
        list.fill(5).text = "own block";
        list.vacate(2);
        CountedSlots copy = list;
        EXPECT_EQ(copy.arena(), nullptr);
        EXPECT_FALSE(list.holds(2));
        EXPECT_EQ(Counted::live - before, 2 * 4);
        EXPECT_EQ(list[3].text, "pooled 3");
        EXPECT_EQ(copy[3].text, "pooled 3");
        list.clear();
        EXPECT_EQ(list.arena(), nullptr);
        EXPECT_EQ(copy[1].text, "pooled 1");
    }
    EXPECT_EQ(Counted::live, before);
}

} // namespace
