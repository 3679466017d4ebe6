#include "platform/Drs.h"
#include "tests/platform/ArchiveBytes.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using fm_test::Bytes;
using fm_test::PutU32;
using fm_test::SetU32;

// A header for t tables, the table records appended by the caller.
Bytes Header(uint32_t tables) {
    Bytes b(56, 'h');
    PutU32(b, tables);
    PutU32(b, 0);
    return b;
}

void Table(Bytes& b, uint32_t list, uint32_t count) {
    PutU32(b, 0x61626364);
    PutU32(b, list);
    PutU32(b, count);
}

void Entry(Bytes& b, uint32_t id, uint32_t offset, uint32_t size) {
    PutU32(b, id);
    PutU32(b, offset);
    PutU32(b, size);
}

struct DrsOpened {
    bool ok;
    HAL::DrsArchive archive;
};

DrsOpened Index(Bytes bytes) {
    DrsOpened o{false, {}};
    o.archive.bytes = std::move(bytes);
    o.ok = HAL::DrsIndex(o.archive);
    return o;
}

TEST(Drs, HeaderAndTableCountEdges) {
    Bytes tables64 = Header(64);
    for (int i = 0; i < 64; ++i) Table(tables64, 0, 0);
    Bytes tables65 = Header(65);
    for (int i = 0; i < 65; ++i) Table(tables65, 0, 0);
    Bytes records_cut = Header(2);
    Table(records_cut, 0, 0);  // the second record is missing
    Bytes empty_far = Header(1);
    Table(empty_far, 0xFFFFFFF0u, 0);  // no entries: nothing to read where the list would lie
    Bytes one_far = Header(1);
    Table(one_far, 77, 1);  // one entry whose record would end a byte past the end
    one_far.resize(88, 0);
    struct Case { const char* name; Bytes bytes; bool ok; };
    const Case cases[] = {
        {"63 bytes is no archive", Bytes(63, 0), false},
        {"64 bytes with no tables", Header(0), true},
        {"64 tables accepted", tables64, true},
        {"65 tables refused", tables65, false},
        {"a table record past the end", records_cut, false},
        {"an empty table whose list lies past the end", empty_far, true},
        {"an entry list a byte past the end", one_far, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrsOpened o = Index(c.bytes);
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_TRUE(o.archive.entries.empty());
    }
}

TEST(Drs, FirstOccurrenceWinsAcrossEntriesAndTables) {
    Bytes b = Header(2);
    Table(b, 88, 2);
    Table(b, 112, 1);
    Entry(b, 7, 0, 4);   // first: wins
    Entry(b, 7, 4, 8);   // same table, later
    Entry(b, 7, 8, 12);  // second table
    const DrsOpened o = Index(b);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.archive.entries.size(), 1u);
    const HAL::DrsEntry* e = HAL::DrsEntryOf(o.archive, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->offset, 0u);
    EXPECT_EQ(e->size, 4u);
}

TEST(Drs, EntriesPastTheFileAreDroppedButAListPastTheFileFails) {
    Bytes b = Header(1);
    Table(b, 76, 4);
    Entry(b, 1, 100, 24);                  // ends exactly at the file's end (124)
    Entry(b, 2, 100, 25);                  // one byte past
    Entry(b, 3, 0xFFFFFFF0u, 0x20);        // offset + size above 2^32: truncated it would be 0x10
    Entry(b, 4, 0, 0);
    b.resize(124, 'd');
    const DrsOpened o = Index(b);
    ASSERT_TRUE(o.ok);
    EXPECT_NE(HAL::DrsEntryOf(o.archive, 1), nullptr);
    EXPECT_EQ(HAL::DrsEntryOf(o.archive, 2), nullptr);
    EXPECT_EQ(HAL::DrsEntryOf(o.archive, 3), nullptr);
    std::string text = "unchanged";
    EXPECT_TRUE(HAL::DrsReadText(o.archive, 4, text));
    EXPECT_EQ(text, "");

    // A good first table does not save an archive whose second entry list runs past the end.
    Bytes two = Header(2);
    Table(two, 88, 1);
    Table(two, 100, 2);
    Entry(two, 9, 0, 4);
    Entry(two, 10, 0, 4);  // the second table's list needs 124 bytes; the file has 112
    EXPECT_FALSE(Index(two).ok);
}

TEST(Drs, OpenReadsTheFileAndClearsWhatAnEarlierOpenIndexed) {
    const std::filesystem::path dir = fm_test::TestFolder();
    const auto write = [&](const char* name, const Bytes& bytes) {
        const std::string path = (dir / name).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    };
    const Bytes text = {'a', 0, '\r', '\n', 'b'};
    const std::string first = write("first.drs", fm_test::DrsOf({{5, text}, {6, {1}}}));
    const std::string second = write("second.drs", fm_test::DrsOf({{6, {2, 3}}}));

    HAL::DrsArchive archive;
    ASSERT_TRUE(HAL::DrsOpen(first, archive));
    // The file is mapped, not copied: a page of it is read only when an entry in it is.
    EXPECT_TRUE(archive.mapped);
    EXPECT_TRUE(archive.bytes.empty());
    std::string out;
    ASSERT_TRUE(HAL::DrsReadText(archive, 5, out));
    EXPECT_EQ(out, std::string("a\0\r\nb", 5));
    ASSERT_TRUE(HAL::DrsOpen(second, archive));
    EXPECT_EQ(archive.entries.size(), 1u);
    out = "kept";
    EXPECT_FALSE(HAL::DrsReadText(archive, 5, out));
    EXPECT_EQ(out, "kept");
    ASSERT_TRUE(HAL::DrsReadText(archive, 6, out));
    EXPECT_EQ(out, std::string("\2\3", 2));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(HAL::DrsOpen((dir / "missing.drs").string(), archive));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[HAL] Cannot open DRS: " + (dir / "missing.drs").string() + "\n");
    EXPECT_TRUE(archive.entries.empty());
    // What is no regular file is refused without waiting on it.
    const std::string fifo = (dir / "fifo.drs").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& odd : {fifo, dir.string()}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(HAL::DrsOpen(odd, archive));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[HAL] Cannot read DRS: " + odd + " (not a regular file)\n");
    }
    std::filesystem::remove_all(dir);
}

TEST(Drs, ReadU32AtTheLastWholeWord) {
    const Bytes b = {1, 2, 3, 4, 5, 6};
    uint32_t v = 0;
    EXPECT_TRUE(HAL::ReadU32(b, 2, v));
    EXPECT_EQ(v, 0x06050403u);
    v = 99;
    EXPECT_FALSE(HAL::ReadU32(b, 3, v));
    EXPECT_FALSE(HAL::ReadU32(b, UINT64_MAX - 1, v));
    EXPECT_EQ(v, 99u);
}

} // namespace
