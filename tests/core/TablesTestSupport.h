// Shared helpers of the table tests: fixture paths, scratch files and captured output.
#pragma once

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

#include <fstream>
#include <string>

namespace TablesTest {

inline std::string Fixture(const std::string& name) { return std::string(FM_SOURCE_DIR) + "/tests/core/fixtures/tables/" + name; }

inline std::string SampleData(const std::string& name) { return std::string(FM_SOURCE_DIR) + "/assets/extracted_data/" + name; }

// Writes text to a scratch file in the running test's folder and answers its path.
inline std::string Scratch(const std::string& text, const std::string& tag = "") {
    const std::string path = fm_test::TestFile("scratch" + tag + ".json");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Output of one call: what went to standard output and to standard error.
struct Output {
    std::string out, err;
};

template <class F>
Output Capture(F&& f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    Output o;
    o.out = testing::internal::GetCapturedStdout();
    o.err = testing::internal::GetCapturedStderr();
    return o;
}

} // namespace TablesTest
