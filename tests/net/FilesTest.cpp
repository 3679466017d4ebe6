// Reading a whole file: what comes back, and what is refused without waiting on it.
#include "core/Files.h"
#include "tests/CountingAllocator.h"
#include "tests/TempFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using FileBytes = std::vector<uint8_t>;

std::string Written(const std::string& name, const std::string& content) {
    const std::string path = fm_test::TestFile(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(ReadBytes, GivesEveryByteOfAFile) {
    FileBytes b = {9, 9};
    ASSERT_TRUE(Save::ReadBytes(Written("empty", ""), b));
    EXPECT_TRUE(b.empty());
    ASSERT_TRUE(Save::ReadBytes(Written("crlf", "\r\n"), b));
    EXPECT_EQ(b, (FileBytes{0x0D, 0x0A}));
    // Larger than the first read's buffer.
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(Save::ReadBytes(Written("big", big), b));
    EXPECT_EQ(std::string(b.begin(), b.end()), big);
}

TEST(ReadBytes, RefusesWhatIsNoRegularFileOrTooLargeAndKeepsTheBytes) {
    const std::string fifo = fm_test::TestFile("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with bytes waiting in it: held open for writing (and reading, so the open does not wait).
    const std::string fed = fm_test::TestFile("fed");
    ASSERT_EQ(::mkfifo(fed.c_str(), 0600), 0);
    const int feeder = ::open(fed.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(feeder, 0);
    ASSERT_EQ(::write(feeder, "0123456789", 10), 10);
    struct Case {
        const char* what;
        std::string path;
        uint64_t limit;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"a missing file", fm_test::TestFile("missing"), Save::kReadLimit, "the file cannot be opened"},
        {"a folder", fm_test::TestFolder().string(), Save::kReadLimit, "not a regular file"},
        {"a FIFO without a writer", fifo, Save::kReadLimit, "not a regular file"},
        {"a FIFO fed by a writer", fed, Save::kReadLimit, "not a regular file"},
        {"an endless device", "/dev/zero", Save::kReadLimit, "not a regular file"},
        {"a file over the limit", Written("eleven", "01234567890"), 10, "the file is too large"},
        // A regular file whose size says 0 and which holds more: it grows past the limit while read.
        {"a file that grows while read", "/proc/self/status", 16, "the file is too large"},
    };
    for (const Case& c : cases) {
        FileBytes b = {1, 2, 3};
        const char* why = nullptr;
        EXPECT_FALSE(Save::ReadBytes(c.path, b, c.limit, &why)) << c.what;
        EXPECT_EQ(b, (FileBytes{1, 2, 3})) << c.what;
        EXPECT_STREQ(why, c.why) << c.what;
    }
    ::close(feeder);
    FileBytes b;
    EXPECT_TRUE(Save::ReadBytes(Written("ten", "0123456789"), b, 10)) << "a file of the limit is taken";
    EXPECT_EQ(b.size(), 10u);
    // Growth within the limit is read to its end, past the size taken at the start.
    ASSERT_TRUE(Save::ReadBytes("/proc/self/status", b, 1 << 20));
    EXPECT_NE(std::string(b.begin(), b.end()).find("\nPid:"), std::string::npos);
}

// A file is told by its first bytes before the rest is read: a large file of another kind costs no
// memory beyond them (200 MB of a sparse file here), a file shorter than the kind's mark is that kind's
// refusal too, and a file that begins with it is read whole.
TEST(ReadBytes, TheKindIsToldFromTheFirstBytesBeforeTheRest) {
    constexpr std::string_view kMark = "VYRCSAVE";
    const std::string large = fm_test::TestFile("large.gam");
    {
        const int fd = ::open(large.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{200} << 20), 0);
        ::close(fd);
    }
    const size_t before = Counting::Mark();
    FileBytes b = {1, 2, 3};
    const char* why = nullptr;
    EXPECT_FALSE(Save::ReadBytes(large, b, Save::kReadLimit, &why, kMark));
    EXPECT_EQ(why, Save::kWrongKind);
    EXPECT_EQ(b, (FileBytes{1, 2, 3}));
    EXPECT_LT(Counting::Peak() - before, size_t{1} << 20) << "the 200 MB were never read";
    EXPECT_TRUE(Save::ReadBytes(large, b, Save::kReadLimit, &why)) << "without a mark it is any file";
    EXPECT_EQ(b.size(), size_t{200} << 20);
    b.clear();
    b.shrink_to_fit();

    struct Case {
        const char* what;
        std::string content;
        bool taken;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"shorter than the mark", "VYRC", false},
        {"the mark changed in its last byte", "VYRCSAVF and more", false},
        {"the mark alone", "VYRCSAVE", true},
        {"the mark and more", "VYRCSAVE and more", true},
    };
    for (const Case& c : cases) {
        FileBytes got = {7};
        why = nullptr;
        EXPECT_EQ(Save::ReadBytes(Written("kind", c.content), got, Save::kReadLimit, &why, kMark), c.taken) << c.what;
        if (c.taken) EXPECT_EQ(std::string(got.begin(), got.end()), c.content) << c.what;
        else EXPECT_EQ(why, Save::kWrongKind) << c.what;
    }
}

} // namespace
