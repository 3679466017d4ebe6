// Compare messages with their source line numbers masked, so tests match whole lines exactly.
#pragma once

#include <cctype>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace tamber_test {

// Every ":<digits>" that follows a source path ("../deps/...") becomes ":#".
inline std::string withoutLines(const std::string& text) {
    std::string out;
    bool inPath = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 8, "../deps/") == 0) inPath = true;
        if (inPath && text[i] == ':' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += ":#";
            while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) ++i;
            inPath = false;
            continue;
        }
        if (text[i] == ' ' || text[i] == '\n') inPath = false;
        out += text[i];
    }
    return out;
}

// What `run` printed on standard output, line numbers masked.
inline std::string printed(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return withoutLines(testing::internal::GetCapturedStdout());
}

} // namespace tamber_test
