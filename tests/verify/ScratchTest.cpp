// The suite's private scratch folder: never shared, no planted link followed, gone on every way out.
#include "verify/kit/Scratch.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at the test's own folder while it lives, then put back.
class ScratchTest : public testing::Test {
protected:
    void SetUp() override {
        // The value is copied before setenv runs, because the pointer from getenv may not survive
        // a change to the environment.
        if (const char* old = std::getenv("TMPDIR")) saved = old;
        root = fm_test::TestFolder();
        setenv("TMPDIR", root.c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            setenv("TMPDIR", saved->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Counts direct entries only, so a folder left behind counts as one whatever it holds.
    size_t Entries() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(root)) ++n;
        return n;
    }
    // Empty when TMPDIR was not set at all, which TearDown must tell apart from a variable set to
    // an empty text.
    std::optional<std::string> saved;
    std::string root;
};

TEST_F(ScratchTest, TwoFoldersNeverShareANameAndOnlyTheirOwnerMayEnter) {
    // Both live at once, so the second cannot simply take over a name the first has given up.
    const Verify::Scratch a, b;
    ASSERT_TRUE(a.Ready()) << a.Why();
    ASSERT_TRUE(b.Ready()) << b.Why();
    EXPECT_NE(a.Folder(), b.Folder());
    EXPECT_EQ(fs::path(a.Folder()).parent_path(), fs::path(root));
    struct stat info {};
    ASSERT_EQ(::stat(a.Folder().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: everything for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The same file name in each is two files.
    ASSERT_TRUE(a.Claim("fieldmarch_verify.mgl"));
    ASSERT_TRUE(b.Claim("fieldmarch_verify.mgl"));
    EXPECT_NE(a.Path("fieldmarch_verify.mgl"), b.Path("fieldmarch_verify.mgl"));
}

TEST_F(ScratchTest, ALeftOverLinkAtAScratchNameIsNotFollowed) {
    const std::string target = root + "/victim";
    { std::ofstream(target) << "keep"; }
    const Verify::Scratch scratch;
    ASSERT_TRUE(scratch.Ready());
    // The link is planted once the folder exists, since its name is not known earlier. Claim must
    // refuse a name that is already there, even one that is a link.
    fs::create_symlink(target, scratch.Path("fieldmarch_verify.mgl"));
    EXPECT_FALSE(scratch.Claim("fieldmarch_verify.mgl"));
    ASSERT_TRUE(scratch.Claim("other.mgl"));
    EXPECT_FALSE(scratch.Claim("other.mgl")) << "a name is claimed once";
    std::ifstream in(target);
    std::string text;
    in >> text;
    // Opening the link for writing would have emptied the file behind it.
    EXPECT_EQ(text, "keep");
}

TEST_F(ScratchTest, TheFolderGoesOnAThrownOrEarlyReturnedPath) {
    std::string folder;
    auto early = [&](bool leave) {
        const Verify::Scratch scratch;
        // The name is kept outside the lambda so that it can be looked up after the destructor has
        // run.
        folder = scratch.Folder();
        EXPECT_TRUE(scratch.Claim("a"));
        // A file inside an inner folder means that removing only the direct files would not be
        // enough.
        fs::create_directory(scratch.Path("inner"));
        { std::ofstream(scratch.Path("inner/b")) << "x"; }
        if (leave) return false;
        throw std::runtime_error("fails midway");
    };
    EXPECT_FALSE(early(true));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_THROW(early(false), std::runtime_error);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(ScratchTest, AFolderThatCannotBeMadeSaysWhy) {
    // The parent does not exist, and the folder must neither create it nor settle somewhere else.
    setenv("TMPDIR", (root + "/missing").c_str(), 1);
    const Verify::Scratch scratch;
    EXPECT_FALSE(scratch.Ready());
    // Only the start is compared, because the reason after it comes from the system.
    EXPECT_EQ(scratch.Why().rfind("no scratch folder: ", 0), 0u) << scratch.Why();
    EXPECT_FALSE(scratch.Claim("a"));
}

} // namespace
