// The independent judge of the movie tests: Debian's ffprobe and ffmpeg, run as programs on files the
// tests write. Nothing of them is linked; a test that needs them skips when they are absent.
#pragma once

#include <gtest/gtest.h>

#include "tests/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Judge {

inline bool Have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A file name private to this test, in the test's own temporary folder (removed when the test ends).
inline std::string TempPath(const std::string& tag) { return fm_test::TestFile(tag); }

// Standard output of a shell command; false when it could not run or exited non-zero.
inline bool Run(const std::string& command, std::string& out) {
    out.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    return pclose(pipe) == 0;
}

// One packet as ffprobe lists it.
struct Packet {
    int stream = 0;
    long long pos = 0;  // file offset ffprobe gives the packet
    long long size = 0;
};

inline std::vector<Packet> Packets(const std::string& path) {
    std::string out;
    std::vector<Packet> packets;
    if (!Run("ffprobe -v error -show_entries packet=stream_index,pos,size -of csv=p=0 '" + path + "'", out))
        return packets;
    size_t at = 0;
    while (at < out.size()) {
        const size_t line_end = out.find('\n', at);
        const std::string line = out.substr(at, line_end == std::string::npos ? std::string::npos : line_end - at);
        at = line_end == std::string::npos ? out.size() : line_end + 1;
        Packet p;
        if (std::sscanf(line.c_str(), "%d,%lld,%lld", &p.stream, &p.size, &p.pos) == 3) packets.push_back(p);
    }
    return packets;
}

// The whole video of an AVI decoded to raw yuv410p frames, concatenated.
inline bool DecodeYuv410(const std::string& avi, std::vector<uint8_t>& yuv) {
    const std::string raw = avi + ".yuv";
    std::string out;
    const bool ran = Run("ffmpeg -v error -y -i '" + avi + "' -fps_mode passthrough -f rawvideo -pix_fmt yuv410p '" + raw + "' 2>&1", out);
    std::ifstream in(raw, std::ios::binary);
    yuv.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(raw.c_str());
    if (!ran || !out.empty()) ADD_FAILURE() << "ffmpeg: " << out;
    return ran;
}

}  // namespace Judge

#define FM_NEED_JUDGE()                                                               \
    do {                                                                              \
        if (!Judge::Have("ffmpeg") || !Judge::Have("ffprobe"))                         \
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/install-deps.sh)"; \
    } while (0)
