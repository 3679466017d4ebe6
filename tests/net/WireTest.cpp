// The codec's primitives: little-endian integers, texts and entity lists, and what a read that runs out
// leaves behind.
#include "net/Wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using WireBytes = std::vector<uint8_t>;
using Net::Wire::Reader;
using Net::Wire::Writer;

TEST(Wire, IntegersAreLittleEndianAndSignedFieldsKeepTheirPattern) {
    Writer w;
    w.U32(0x12345678u);
    w.U32(static_cast<uint32_t>(int32_t{-1}));
    w.U16(0xBEEF);
    w.U64(0x0102030405060708ull);
    EXPECT_EQ(w.bytes, (WireBytes{0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE,
                              8, 7, 6, 5, 4, 3, 2, 1}));
    Reader r(w.bytes);
    EXPECT_EQ(r.U32(), 0x12345678u);
    EXPECT_EQ(static_cast<int32_t>(r.U32()), -1);
    EXPECT_EQ(r.U16(), 0xBEEF);
    EXPECT_EQ(r.U64(), 0x0102030405060708ull);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.position, w.bytes.size());
}

TEST(Wire, TextsKeepEveryByteAndTheEmptyTextIsTwoZeros) {
    Writer w;
    EXPECT_TRUE(w.Text(""));
    EXPECT_TRUE(w.Text(std::string("a\0b", 3)));
    EXPECT_EQ(w.bytes, (WireBytes{0, 0, 3, 0, 'a', 0, 'b'}));
    Reader r(w.bytes);
    EXPECT_EQ(r.Text(), "");
    EXPECT_EQ(r.Text(), std::string("a\0b", 3));
    EXPECT_TRUE(r.ok);
}

TEST(Wire, AReadThatRunsOutKeepsItsBytesAndEverythingAfterReadsZero) {
    // Two bytes left for a U32: the low half, the flag cleared, the position at the end.
    const WireBytes two = {0x34, 0x12};
    Reader r(two);
    EXPECT_EQ(r.U32(), 0x1234u);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.position, 2u);
    EXPECT_EQ(r.U8(), 0);

    const WireBytes none;
    Reader e(none);
    EXPECT_EQ(e.U64(), 0u);
    EXPECT_EQ(e.Text(), "");
    EXPECT_TRUE(Net::Wire::Units(e).empty());
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.position, 0u);
}

TEST(Wire, ATextLongerThanTheBytesLeftIsEmptyAndTheRestReadsAsZeros) {
    // The count says 5, three bytes follow: the text is empty, and the bytes behind the count are not
    // taken for the next field.
    const WireBytes b = {5, 0, 0x11, 0x22, 0x33};
    Reader r(b);
    EXPECT_EQ(r.Text(), "");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.position, 2u);
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(r.position, 2u);
}

TEST(Wire, AnEntityListCutShortKeepsItsCountOfEntries) {
    // Count 3, five bytes: the first whole, the second the one byte left, the third 0.
    const WireBytes b = {3, 0, 1, 0, 0, 0, 0x42};
    Reader r(b);
    EXPECT_EQ(Net::Wire::Units(r), (std::vector<Core::EntityId>{1, 0x42, 0}));
    EXPECT_FALSE(r.ok);
}

TEST(Wire, TheWriterRefusesTextsAndListsItsCountsCannotCarry) {
    Writer w;
    w.U8(9);
    EXPECT_TRUE(w.Text(std::string(Net::Wire::kMaxCount, 'x')));
    EXPECT_TRUE(w.ok);
    const size_t before = w.bytes.size();
    EXPECT_EQ(before, 1 + 2 + Net::Wire::kMaxCount);
    EXPECT_FALSE(w.Text(std::string(Net::Wire::kMaxCount + 1, 'x')));
    EXPECT_FALSE(Net::Wire::Units(w, std::vector<Core::EntityId>(Net::Wire::kMaxCount + 1, 7)));
    EXPECT_EQ(w.bytes.size(), before) << "a refused item appends nothing";
    EXPECT_FALSE(w.ok);
}

TEST(Wire, AClearedFlagStaysClear) {
    const WireBytes b = {1, 2, 3, 4};
    Reader r(b);
    r.ok = false;
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.position, 0u);
    EXPECT_FALSE(r.ok);
}

} // namespace
