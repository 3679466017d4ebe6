// The program's exit statuses and messages, running the built binary: the usage line, files that can't
// be read, and standard output that refuses the document (a full disk, a reader that went away).
#include "tests/tools/tablesmith/Run.h"
#include "tests/tamber/RichFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

using tablesmith_test::RunResult;
using tablesmith_test::RunTablesmith;
using tablesmith_test::TempPath;

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Program, StatusesAndMessages) {
    const std::string missing = TempPath("missing.dat");
    const std::string garbage = TempPath("garbage.dat");
    const std::string empty = TempPath("empty.dat");
    WriteBytes(garbage, "this is no rules file\n");
    WriteBytes(empty, "");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // the whole error stream, or its start when it ends in a system's reason
        bool prefix;
    };
    const Case cases[] = {
        {{}, 2, "usage: tablesmith <realms2.dat>\n", false},
        {{missing}, 1, "failed to read " + missing + ": Can't read file \"" + missing + "\": ", true},
        {{garbage}, 1, "failed to read " + garbage + ": zlib: ", true},
        {{empty}, 1, "failed to read " + empty + ": ", true},
        // Further arguments are ignored.
        {{missing, "--extra"}, 1, "failed to read " + missing + ": ", true},
    };
    for (const Case& c : cases) {
        const RunResult r = RunTablesmith(c.args);
        const std::string what = c.args.empty() ? "no path" : c.args[0];
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, "") << what;
        if (c.prefix) {
            EXPECT_TRUE(r.err.starts_with(c.err)) << what << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
    std::remove(garbage.c_str());
    std::remove(empty.c_str());
}

struct Written : ::testing::Test {
    std::string path = TempPath("rules.dat");
    void SetUp() override {
        tamber::DatFile file;
        tamber_test::fillRichFile(file);
        file.saveAs(path);
    }
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(Written, SuccessPrintsOneDocumentAndNothingElse) {
    const RunResult r = RunTablesmith({path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(nlohmann::json::accept(r.out));
}

TEST_F(Written, FullDiskEndsWithStatusOne) {
    const RunResult r = RunTablesmith({path}, -1, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("failed to write the document: ")) << r.err;
}

TEST_F(Written, ClosedPipeEndsWithStatusOne) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);  // nobody reads: every write fails, and the signal must not end the run
    const RunResult r = RunTablesmith({path}, ends[1]);
    close(ends[1]);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("failed to write the document: ")) << r.err;
}

} // namespace
