/*
 * Pins the behaviour of the serialization primitives by running small lambda formats against
 * in-memory streams. A format handed to readWith or writeWith becomes a Probe, which calls it back
 * while a read or write is in progress; results leave through variables the lambda captures. Sizes
 * come from objectSize on a Probe with the same kind of format, so written bytes and computed size
 * can be held against each other. Failures go through thrown, which turns an exception into its
 * text and family, and count warnings are caught from stderr around a single write.
 */
#include "tests/tamber/Support.h"

#include "deps/tamberutils/src/dat/PlayerColour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace tamber_test;
using tamber::ISerializable;

namespace {

// Runs `format` as a read of `bytes`.
void readWith(const std::string& bytes, std::function<void(Probe&)> format) {
    // The Probe lives only for this call, so a format must store what it reads in captured
    // variables that outlive it.
    Probe p(std::move(format));
    std::istringstream in(bytes, std::ios::binary);
    p.readObject(in);
}

// Runs `format` as a write and returns the bytes; a format may change the captured values while
// writing, as the count tests below show.
std::string writeWith(std::function<void(Probe&)> format) {
    Probe p(std::move(format));
    std::ostringstream out(std::ios::binary);
    p.writeObject(out);
    return out.str();
}

// The text of what `f` throws, "" when it throws nothing; `kind` names the exception family.
template <typename F> std::string thrown(F&& f, std::string* kind = nullptr) {
    try {
        // ios_base::failure derives from runtime_error, so its handler has to come first. With the
        // order swapped, stream failures would be reported as "runtime_error".
        f();
    } catch (const std::ios_base::failure& e) {
        if (kind) *kind = e.code() == std::io_errc::stream ? "failure/stream" : "failure/other";
        return e.what();
    } catch (const std::runtime_error& e) {
        if (kind) *kind = "runtime_error";
        return e.what();
    }
    // Reached only when nothing was thrown; "none" tells that apart from an exception whose text
    // is empty.
    if (kind) *kind = "none";
    return "";
}

TEST(SerializationCore, FailuresCarryTheirExactTexts) {
    struct Case { const char* what; std::function<void()> run; const char* text; const char* kind; };
    // The first case reads twice on purpose: a read running short is noticed by the primitive
    // after it, so a single read of empty input would not throw.
    const Case cases[] = {
        {"scalar read at the end of input",
         [] { readWith("", [](Probe& p) { int32_t v; p.serialize<int32_t>(v); p.serialize<int32_t>(v); }); },
         "Premature end of input", "failure/stream"},
        {"read on a stream in error",
         [] {
             // The input holds more bytes than the int16 needs, so the failure can come only from
             // the stream state set before readObject.
             Probe p([](Probe& q) { int16_t v; q.serialize<int16_t>(v); });
             std::istringstream in("abcd");
             in.setstate(std::ios::failbit);
             p.readObject(in);
         },
         "Invalid input stream", "failure/stream"},
        {"write on a stream in error",
         [] {
             Probe p([](Probe& q) { int16_t v = 1; q.serialize<int16_t>(v); });
             std::ostringstream out;
             out.setstate(std::ios::badbit);
             p.writeObject(out);
         },
         "Invalid output stream", "runtime_error"},
        {"string read on a broken stream",
         [] {
             // An istream catches what its buffer throws and sets badbit instead. The "disk gone"
             // text is therefore lost, and readString must report the bad stream under its own
             // text.
             struct Broken : std::streambuf {
                 int_type underflow() override { throw std::runtime_error("disk gone"); }
             } broken;
             std::istream in(&broken);
             Probe p;
             // readingFrom sets up the read without readObject, so readString is the first library
             // call to meet the broken buffer.
             p.readingFrom(&in, [&] { (void)p.readString(4); });
         },
         "Failed to read string", "failure/stream"},
        {"string cut short", [] { readWith("ab", [](Probe& p) { std::string s; p.serialize<std::string>(s, 4); }); },
         "Short read of string", "failure/stream"},
        {"vector shorter than its count",
         [] { writeWith([](Probe& p) { std::vector<int16_t> v{1, 2}; p.serialize<int16_t>(v, 5); }); },
         "Vector shorter than its count", "runtime_error"},
        {"read whose stream went missing",
         [] {
             // The stream vanishes after the read has begun, with four bytes still unread, so the
             // check has to happen in the primitive and not only at the start of readObject.
             readWith("abcd", [](Probe& p) {
                 p.dropInput();
                 int8_t v;
                 p.serialize<int8_t>(v);
             });
         },
         "Invalid input stream", "failure/stream"},
    };
    for (const Case& c : cases) {
        std::string kind;
        EXPECT_EQ(thrown(c.run, &kind), c.text) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
    }
}

TEST(SerializationCore, StringPrimitivesWithoutAStreamThrow) {
    // No run is in progress here, so the string primitives have neither an input nor an output to
    // work on.
    Probe p;
    EXPECT_EQ(thrown([&] { (void)p.readString(3); }), "Invalid input stream");
    EXPECT_EQ(thrown([&] { p.writeString("abc", 3); }), "Invalid output stream");
}

TEST(SerializationCore, ShortReadStoresWhatArrivedAndTheNextPrimitiveThrows) {
    int32_t first = 7;
    int16_t second = 0;
    Probe p([&](Probe& q) {
        q.serialize<int32_t>(first);
        q.serialize<int16_t>(second);
    });
    // Two bytes for a four-byte read: 11 22 land in the low half and give 0x2211. The explicit
    // length keeps the input binary, and the int16 that follows is what throws.
    std::istringstream in(std::string("\x11\x22", 2), std::ios::binary);
    EXPECT_EQ(thrown([&] { p.readObject(in); }), "Premature end of input");
    EXPECT_EQ(first, 0x2211);
    // The very last primitive of a read running short is reported by nothing.
    Probe last([&](Probe& q) { q.serialize<int32_t>(first); });
    std::istringstream cut(std::string("\x01", 1), std::ios::binary);
    EXPECT_NO_THROW(last.readObject(cut));
    EXPECT_EQ(first, 1);
}

TEST(SerializationCore, FixedLengthStrings) {
    struct Case { std::string file; std::string want; };
    // Reading cuts at the first zero byte: a, 0, b, c gives "a" and the rest of the field is
    // dropped. A field of 30 characters without a zero keeps its full length.
    const Case reads[] = {
        {std::string("abc") + std::string(27, '\0'), "abc"},
        {std::string(30, 'x'), std::string(30, 'x')},
        {std::string("a\0bc", 4) + std::string(26, 'z'), "a"},
    };
    for (const Case& c : reads) {
        std::string got = "old";
        readWith(c.file, [&](Probe& p) { p.serialize<std::string>(got, 30); });
        EXPECT_EQ(got, c.want);
    }
    struct Write { std::string text; std::string bytes; };
    // Writing fills the field exactly: "abc" gets 27 zero bytes, and 40 characters are cut to 30
    // with no terminator.
    const Write writes[] = {
        {"abc", std::string("abc") + std::string(27, '\0')},
        {std::string(40, 'q'), std::string(30, 'q')},
        {"", std::string(30, '\0')},
    };
    for (const Write& w : writes) {
        std::string text = w.text;
        EXPECT_EQ(writeWith([&](Probe& p) { p.serialize<std::string>(text, 30); }), w.bytes);
        // The size follows the field length, so it is 30 for the empty text and for the 40
        // characters alike.
        Probe sizer([&](Probe& p) { p.serialize<std::string>(text, 30); });
        EXPECT_EQ(sizer.objectSize(), 30u);
    }
    // Length 0 or input already at its end: empty, no throw.
    std::string a = "x", b = "x";
    readWith("", [&](Probe& p) {
        a = p.readString(0);
        p.read<int8_t>(); // meets the end
        b = p.readString(5);
    });
    EXPECT_EQ(a, "");
    EXPECT_EQ(b, "");
}

TEST(SerializationCore, DebugStrings) {
    std::string text = "walk.slp";
    const std::string bytes = writeWith([&](Probe& p) { p.serializeDebugString(text); });
    // A marker, a 16-bit length and the text without a terminator: 2 + 2 + 8 = 12 bytes for
    // "walk.slp".
    EXPECT_EQ(bytes, le<uint16_t>(0x0A60) + le<uint16_t>(8) + "walk.slp");
    Probe sizer([&](Probe& p) { p.serializeDebugString(text); });
    EXPECT_EQ(sizer.objectSize(), bytes.size());

    // Any marker passes; length 0 keeps the string.
    std::string got = "keep";
    readWith(le<uint16_t>(0xFFFF) + le<uint16_t>(0), [&](Probe& p) { p.serializeDebugString(got); });
    EXPECT_EQ(got, "keep");
    readWith(le<uint16_t>(0x1234) + le<uint16_t>(3) + "new", [&](Probe& p) { p.serializeDebugString(got); });
    EXPECT_EQ(got, "new");
}

TEST(SerializationCore, CountMismatchesWarnOnWriting) {
    std::vector<int16_t> five{1, 2, 3, 4, 5};
    testing::internal::CaptureStderr();
    // Too many scalars is a warning, not an exception: the first three are written. The opposite
    // case, a vector shorter than its count, throws.
    const std::string bytes = writeWith([&](Probe& p) { p.serialize<int16_t>(five, 3); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning!: vector size differs len!5 3\n");
    EXPECT_EQ(bytes, le<int16_t>(1) + le<int16_t>(2) + le<int16_t>(3));

    std::vector<tamber::PlayerColour> colours(5);
    // Numbered IDs make the five records differ from each other.
    for (int i = 0; i < 5; ++i) colours[i].ID = i;
    testing::internal::CaptureStderr();
    const std::string records = writeWith([&](Probe& p) {
        p.setGameVersion(GameVersion::Classic);
        p.serialize<tamber::PlayerColour>(colours, 3);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning!: vector size differs size!5 3\n");
    // Unlike a list of scalars, which is only checked for its bytes above, a list of records is
    // itself cut to the count by writing. Records beyond it are gone from memory afterwards.
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(records.size(), 3u * 36);
}

TEST(SerializationCore, CountFieldsKeepTheirLowBits) {
    // 70000 does not fit a uint16: 70000 - 65536 = 4464. That wrapped count is stored in the file
    // and then drives the list, which loses the other 65536 records with a warning.
    std::vector<tamber::PlayerColour> colours(70000);
    uint16_t count = 0;
    testing::internal::CaptureStderr();
    const std::string bytes = writeWith([&](Probe& p) {
        p.setGameVersion(GameVersion::Classic);
        p.serializeSize<uint16_t>(count, colours.size());
        p.serialize<tamber::PlayerColour>(colours, count);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning!: vector size differs size!70000 4464\n");
    EXPECT_EQ(count, 4464);
    EXPECT_EQ(colours.size(), 4464u);
    EXPECT_EQ(bytes.size(), 2u + 4464 * 36);
    EXPECT_EQ(bytes.substr(0, 2), le<uint16_t>(4464));
}

TEST(SerializationCore, OperationsAndPositions) {
    // isOperation makes the stream check first, even when asked about another operation.
    EXPECT_EQ(thrown([] {
                  // The one byte serves the first read and the second meets the end. Asking about
                  // OpSize during a read would answer false, yet the pending error is thrown
                  // first.
                  readWith("x", [](Probe& q) {
                      q.read<int8_t>();
                      q.read<int8_t>(); // runs into the end
                      q.isOperation(ISerializable::OpSize);
                  });
              }),
              "Premature end of input");
    // Before any operation nothing happens and isOperation answers false without a check.
    Probe idle;
    EXPECT_FALSE(idle.isOperation(ISerializable::OpRead));
    EXPECT_EQ(idle.tellg(), std::streampos(0));

    // Starts at -1 so that the expected 2, the position after one int16, can come only from tellg.
    std::streampos at = -1;
    readWith("abcdef", [&](Probe& q) { q.read<int16_t>(); at = q.tellg(); });
    EXPECT_EQ(at, std::streampos(2));
    // A null pointer counts as length 0, a zero byte ends the count, and the limit ends it when no
    // zero comes first.
    EXPECT_EQ(Probe::strnlen(nullptr, 5), 0u);
    EXPECT_EQ(Probe::strnlen("ab\0c", 4), 2u);
    EXPECT_EQ(Probe::strnlen("abcd", 3), 3u);
}

TEST(SerializationCore, FixedArraysAndMemberRecords) {
    int16_t table[30];
    for (int i = 0; i < 30; ++i) table[i] = static_cast<int16_t>(i * 3 - 40);
    // No count is passed; it comes from the array type, 30 elements of 2 bytes making 60.
    const std::string bytes = writeWith([&](Probe& p) { p.serialize(table); });
    ASSERT_EQ(bytes.size(), 60u);
    int16_t back[30] = {};
    readWith(bytes, [&](Probe& p) { p.serialize(back); });
    EXPECT_EQ(std::memcmp(table, back, sizeof table), 0);

    // A member record inherits the version and counts its bytes into the enclosing size.
    tamber::PlayerColour colour;
    // The version is set on the outer record only and reaches the colour when serialize runs, here
    // during objectSize. The colour's version is therefore checked after the size.
    Probe outer([&](Probe& p) { p.serialize<tamber::PlayerColour>(colour); });
    outer.setGameVersion(GameVersion::ClassicPreview);
    EXPECT_EQ(outer.objectSize(), 36u);
    EXPECT_EQ(colour.getGameVersion(), GameVersion::ClassicPreview);
}

TEST(SerializationCore, LongVectorsReadInChunksAndRoundTrip) {
    // Over one chunk, so the growing read path carries real data.
    const size_t n = ISerializable::kVectorChunkBytes / 4 * 2 + 123;
    std::vector<int32_t> values(n);
    // Multiplying by an odd number and keeping the low 32 bits gives each index its own value, so
    // a chunk lost, repeated or misplaced would show.
    for (size_t i = 0; i < n; ++i) values[i] = static_cast<int32_t>(i * 2654435761u);
    uint32_t count = 0;
    const std::string bytes = writeWith([&](Probe& p) {
        p.serializeSize<uint32_t>(count, values.size());
        p.serialize<int32_t>(values, count);
    });
    // Starts with stale values, which the read must replace rather than append to.
    std::vector<int32_t> back{9, 9, 9};
    readWith(bytes, [&](Probe& p) {
        // On reading, the count comes from the file, so the 0 passed as the current size has no
        // effect.
        p.serializeSize<uint32_t>(count, 0);
        p.serialize<int32_t>(back, count);
    });
    EXPECT_EQ(back, values);
    // A short vector within one chunk behaves as any short read: zeros, no throw of its own.
    std::vector<int16_t> small;
    // Two bytes arrive for three int16 values: the first is 5, the others are zero. Nothing throws
    // because no primitive follows.
    readWith(le<int16_t>(5), [&](Probe& p) { p.serialize<int16_t>(small, 3); });
    EXPECT_EQ(small, (std::vector<int16_t>{5, 0, 0}));
}

TEST(SerializationCore, GrowingAListCopiesItsFirstRecordOrMakesDefaults) {
    std::vector<tamber::PlayerColour> list;
    // An empty list has no first record to copy, so growing it makes default ones.
    tamber::resizeCopyingFirst(list, 3);
    ASSERT_EQ(list.size(), 3u);
    tamber::PlayerColour fresh;
    for (const auto& c : list) EXPECT_TRUE(c.compareTo(fresh));
    list[0].ID = 42;
    // Only the added slots, 3 and 4, copy record 0 with its ID 42; record 1 was there before and
    // keeps -1.
    tamber::resizeCopyingFirst(list, 5);
    EXPECT_EQ(list[4].ID, 42);
    EXPECT_EQ(list[1].ID, -1);
    tamber::resizeCopyingFirst(list, 2);
    EXPECT_EQ(list.size(), 2u);
}

} // namespace
