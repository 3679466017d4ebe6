// Where the tests write, for every test program: under $TMPDIR (the system's temporary folder when it
// is unset), in a folder of the running test's own that is made on first use and removed with all it
// holds when the test ends, passed or failed. What a program shares between its tests (files made
// once and reused) goes into the program's folder, removed when the program ends.
//
//   TestFolder     the running test's folder (the program's outside a test)
//   TestFile       a path in it
//   ProgramFolder  the program's folder
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace fm_test {

namespace temp_folder_detail {

// $TMPDIR when set to a folder, else the system's temporary folder.
inline std::filesystem::path Root() {
    std::error_code error;
    std::filesystem::path root = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : root;
}

inline std::string Clean(std::string name) {
    for (char& c : name)
        if (c == '/' || c == ' ') c = '_';
    return name;
}

// Removes each test's folder when the test ends, and the program's when the program ends.
struct Sweeper : testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override {
        if (!test.empty()) std::filesystem::remove_all(test, error);
        test.clear();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (!program.empty()) std::filesystem::remove_all(program, error);
        program.clear();
    }
    std::filesystem::path test, program;
    std::error_code error;
};

inline Sweeper& TheSweeper() {
    // The listener list owns it and deletes it after the program's end.
    static Sweeper* const sweeper = [] {
        auto* s = new Sweeper;
        testing::UnitTest::GetInstance()->listeners().Append(s);
        return s;
    }();
    return *sweeper;
}

inline std::filesystem::path Made(std::filesystem::path& slot, const std::string& name) {
    if (slot.empty()) {
        slot = Root() / name;
        std::filesystem::remove_all(slot);
        std::filesystem::create_directories(slot);
    }
    return slot;
}

}  // namespace temp_folder_detail

// The program's folder, fm_<pid>, made on first use and removed when the program ends.
inline std::filesystem::path ProgramFolder() {
    return temp_folder_detail::Made(temp_folder_detail::TheSweeper().program, "fm_" + std::to_string(::getpid()));
}

// The running test's folder, fm_<pid>_<suite>_<test>, made on first use and removed when the test ends;
// outside a test, the program's folder.
inline std::filesystem::path TestFolder() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return ProgramFolder();
    temp_folder_detail::Sweeper& s = temp_folder_detail::TheSweeper();
    return temp_folder_detail::Made(s.test, temp_folder_detail::Clean("fm_" + std::to_string(::getpid()) + "_" +
                                                                      info->test_suite_name() + "_" + info->name()));
}

// name in the running test's folder.
inline std::string TestFile(const std::string& name) { return (TestFolder() / temp_folder_detail::Clean(name)).string(); }

}  // namespace fm_test
