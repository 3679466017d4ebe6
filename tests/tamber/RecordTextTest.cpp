/*
 * Holds RecordText against std::string: the same text is assigned, moved, read, written and sized
 * through both, and results, bytes and error messages must agree. OneText carries either form,
 * followed by one byte that shows where reading stopped. ReadOne runs it plain or through the
 * inflater, with or without an active arena, and returns an Outcome that can be compared. The
 * arena test adds the ownership rules, which depend on which arena is active when a text is made
 * and on texts that outlive it.
 */
#include "deps/tamberutils/src/core/RecordText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/core/RecordMemory.h"
#include "tests/tamber/Support.h"

namespace {

using tamber::RecordArena;
using tamber_test::le;
using tamber_test::Packed;
using tamber::RecordText;

// The explicit length 9 keeps the embedded NUL; built from the literal alone, the string would end
// after "with".
const std::string kTexts[] = {"", "a", std::string("with\0zero", 9), std::string(59, 'n'), std::string(5000, 'L')};

// A record text reads and changes as the string it holds, for its own text as the argument too.
TEST(RecordText, ReadsAsAString) {
    for (const std::string& s : kTexts) {
        SCOPED_TRACE(s.size());
        RecordText t;
        t = s;
        EXPECT_EQ(t.size(), s.size());
        EXPECT_EQ(t.empty(), s.empty());
        EXPECT_EQ(std::string_view(t), s);
        EXPECT_TRUE(t == s);
        EXPECT_TRUE(t == RecordText(s));
        EXPECT_EQ(t == "other", s == "other");
        std::ostringstream printed;
        printed << t;
        EXPECT_EQ(printed.str(), s);
        // Copies the text onto itself, so the assignment may not release the characters before it
        // has read them.
        t = std::as_const(t);
        EXPECT_EQ(t.view(), s);
        // The view points into the text being assigned to, so the old characters must stay valid
        // until they are copied.
        t = t.view();
        EXPECT_EQ(t.view(), s);
        // The argument now starts in the middle of the text's own characters, so source and target
        // overlap: nine characters give the five from index 4 on.
        t = t.view().substr(t.size() / 2);
        EXPECT_EQ(t.view(), s.substr(s.size() / 2));
        t = "literal";
        EXPECT_EQ(t, "literal");
        t.clear();
        EXPECT_TRUE(t.empty());
        // A cleared text holds no block at all, so data() is null and not a pointer to an empty
        // string.
        EXPECT_EQ(t.data(), nullptr);
    }
}

// Text made while an arena is active lives there; copies, and moves out of arena text, own their
// characters on the heap and outlive the arena; a move of heap text takes its block; text set once the
// arena is no longer active is on the heap.
TEST(RecordText, ArenaTextAndOwnCopies) {
    for (const std::string& s : kTexts) {
        SCOPED_TRACE(s.size());
        // Declared outside the arena's block so that they are still there when the arena has been
        // destroyed.
        RecordText copied, moved, assigned, edited;
        {
            auto arena = std::make_unique<RecordArena>();
            // Declared after the arena so that they are destroyed before it, while their
            // characters still exist.
            RecordText inArena, other;
            {
                const RecordArena::Scope scope(arena.get());
                inArena = s;
                other = RecordText(s);
                // The arena is still active at this point, yet the copy has to own heap
                // characters.
                copied = inArena;
                assigned = std::move(other);
            }
            // An empty text needs no characters, so it does not count as arena text even when it
            // was set while the arena was active.
            EXPECT_EQ(inArena.inArena(), !s.empty());
            EXPECT_FALSE(copied.inArena());
            EXPECT_FALSE(assigned.inArena());
            moved = std::move(inArena);
            EXPECT_FALSE(moved.inArena());
            edited = inArena; // arena text stays with its owner after a move
            edited = edited.view().substr(0, s.size() / 2);
            EXPECT_FALSE(edited.inArena());
        }
        // The arena is gone by now, so a text still pointing into it would read released memory
        // here.
        EXPECT_EQ(copied, s);
        EXPECT_EQ(moved, s);
        EXPECT_EQ(assigned, s);
        EXPECT_EQ(edited, s.substr(0, s.size() / 2));

        RecordText heap(s);
        const char* block = heap.data();
        RecordText taken(std::move(heap));
        // The same address before and after shows that the block was handed over and not copied.
        EXPECT_EQ(taken.data(), block);
        EXPECT_TRUE(heap.empty());
    }
}

// One text read and written through either string type in either form, then one byte: the record
// text's forms give the std::string forms' results, messages and bytes.
struct OneText : tamber::ISerializable {
    // The tests set the form before any read, write or size call, because the choice of branch
    // depends on it. Both texts start as "kept", so a read that leaves its text alone can be told
    // from one that empties it.
    bool debug = false;
    bool record = false;
    size_t length = 0;
    std::string plain = "kept";
    RecordText text{std::string_view("kept")};
    int8_t after = 0;

    void serializeObject() override {
        if (debug) {
            if (record) serializeDebugText(text);
            else serializeDebugString(plain);
        } else {
            if (record) serializeFixedText(text, length);
            else serialize<std::string>(plain, length);
        }
        // Reading this byte after the text shows that exactly the text's bytes were consumed,
        // neither fewer nor more.
        serialize<int8_t>(after);
    }
    std::string value() const { return record ? std::string(text) : plain; }
};

// Raw bytes as a record, to feed them through the inflater.
struct RawBytes : tamber::ISerializable {
    std::string bytes;
    // The length comes from the string's current size, so the bytes have to be filled in before
    // the record is written.
    void serializeObject() override { serialize<std::string>(bytes, bytes.size()); }
};

// After a failed read, value holds what the text was left with, error the message, and after stays
// 0; error is empty on success.
struct Outcome {
    std::string value;
    std::string error;
    int after = 0;
};

// Reads `input` into a fresh OneText of the given form: plain or through the inflater's window, with
// an arena active or not.
Outcome ReadOne(bool debug, size_t length, bool record, const std::string& input, bool inflated, bool arena) {
    RecordArena room;
    std::unique_ptr<RecordArena::Scope> scope;
    // The arena is active before any OneText is built, so even a text left at "kept" lives in it
    // and meets the inArena checks below. The scope is declared after the arena and so ends before
    // it.
    if (arena) scope = std::make_unique<RecordArena::Scope>(&room);
    Outcome out;
    auto fill = [&](OneText& one) {
        one.debug = debug;
        one.length = length;
        one.record = record;
    };
    try {
        if (inflated) {
            // Packing the input as raw bytes and reading it back as a OneText sends the same bytes
            // through the inflater.
            Packed<RawBytes> source;
            source.record.bytes = input;
            std::ostringstream packed(std::ios::binary);
            source.writeObject(packed);
            Packed<OneText> target;
            fill(target.record);
            std::istringstream in(packed.str(), std::ios::binary);
            try {
                target.readObject(in);
            } catch (...) {
                // The value is taken here because unwinding destroys the record; the rethrow
                // leaves the message to the outer handler.
                out.value = target.record.value();
                throw;
            }
            out.value = target.record.value();
            out.after = target.record.after;
            if (record) {
                EXPECT_EQ(target.record.text.inArena(), arena && !target.record.text.empty());
            }
        } else {
            OneText one;
            fill(one);
            std::istringstream in(input, std::ios::binary);
            try {
                one.readObject(in);
            } catch (...) {
                out.value = one.value();
                throw;
            }
            out.value = one.value();
            out.after = one.after;
            if (record) {
                EXPECT_EQ(one.text.inArena(), arena && !one.text.empty());
            }
        }
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

// Two marker bytes, a 16-bit length, then the characters. The length is not tied to the
// characters, so a test can claim ten and supply three.
std::string Debug(uint16_t length, const std::string& chars) { return std::string("\x60\x0A", 2) + le(length) + chars; }

TEST(RecordText, ReadsAsTheStringFormsDo) {
    const std::string longText(5000, 'x');
    // Inputs that succeed end in 'z', which must land in the byte after the text. The fixed field
    // of 8 consumes "her" and both zeros although the value ends at "Arc".
    struct Case {
        const char* name;
        bool debug;
        size_t length;
        std::string input;
        std::string value; // "kept" where the text stays as it was
        const char* error; // a part of the message, or "" for none
    } cases[] = {
        {"fixed", false, 6, "Archerz", "Archer", ""},
        {"fixed cut at the first zero", false, 8, std::string("Arc\0her\0z", 9), "Arc", ""},
        {"fixed of 5 000 bytes", false, 5000, longText + "z", longText, ""},
        {"fixed of no length", false, 0, "z", "", ""},
        {"fixed cut short", false, 6, "Arc", "kept", "Short read of string"},
        {"fixed on no input", false, 3, "", "kept", "Short read of string"},
        {"debug", true, 0, Debug(4, "abcd") + "z", "abcd", ""},
        {"debug of length 0 keeps", true, 0, Debug(0, "") + "z", "kept", ""},
        {"debug cut short", true, 0, Debug(10, "abc"), "kept", "Short read of string"},
        {"debug without a length", true, 0, std::string("\x60", 1), "kept", "Premature end of input"},
    };
    for (const Case& c : cases) {
        for (bool inflated : {false, true}) {
            for (bool arena : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (inflated ? ", inflated" : ", plain")
                                                << (arena ? ", arena" : ""));
                const Outcome plain = ReadOne(c.debug, c.length, false, c.input, inflated, arena);
                const Outcome text = ReadOne(c.debug, c.length, true, c.input, inflated, arena);
                EXPECT_EQ(text.value, plain.value);
                EXPECT_EQ(text.error, plain.error);
                // Comparing with the stated value as well keeps the two forms from passing by
                // being wrong in the same way.
                EXPECT_EQ(text.value, c.value);
                if (*c.error == '\0') {
                    EXPECT_EQ(text.error, "");
                    EXPECT_EQ(text.after, 'z');
                } else {
                    EXPECT_NE(text.error.find(c.error), std::string::npos) << text.error;
                }
            }
        }
    }
}

// The fixed cases cover a field longer than its text (7 for six characters), one that cuts it (3),
// and an empty text. The last case is 65539 characters long, which leaves 3 in the length field.
TEST(RecordText, WritesAndSizesAsTheStringFormsDo) {
    struct Case {
        bool debug;
        size_t length;
        std::string text;
    } cases[] = {
        {false, 7, "Archer"},       {false, 3, "Archer"},       {false, 4, ""},
        {false, 300, "padded"},     {true, 0, "abc"},           {true, 0, ""},
        {true, 0, std::string(65536 + 3, 'w')}, // the length field keeps the low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.debug ? "debug " : "fixed ") << c.length << " " << c.text.size());
        std::string bytes[2];
        uint64_t sizes[2];
        for (bool record : {false, true}) {
            OneText one;
            one.debug = c.debug;
            one.length = c.length;
            one.record = record;
            one.plain = c.text;
            one.text = c.text;
            one.after = 'z';
            std::ostringstream out(std::ios::binary);
            one.writeObject(out);
            // The flag serves as the index: slot 0 holds the std::string form's result and slot 1
            // the record text's.
            bytes[record] = out.str();
            sizes[record] = one.objectSize();
        }
        EXPECT_EQ(bytes[1], bytes[0]);
        EXPECT_EQ(sizes[1], sizes[0]);
        // The size must also match the bytes really written, since two equal sizes could both be
        // wrong.
        EXPECT_EQ(sizes[1], bytes[1].size());
    }
}

} // namespace
