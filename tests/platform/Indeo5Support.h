// What the video tests share: frames made with the test writer, movies of them judged by ffmpeg, and
// our decoder run over the same frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Indeo5.h"
#include "tests/platform/AviWriter.h"
#include "tests/platform/Iv50Frames.h"
#include "tests/platform/Judge.h"

namespace Iv50Test {

using HAL::Indeo5::Outcome;
using HAL::Indeo5::Picture;

// Decodes the frames with our decoder; one picture per frame that gave one.
struct OurRun {
    std::vector<Picture> pictures;
    std::vector<Outcome> outcomes;
    std::vector<std::string> errors;
};

inline OurRun DecodeAll(const std::vector<std::vector<uint8_t>>& frames) {
    auto d = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*d);
    OurRun run;
    Picture picture;
    for (const auto& bytes : frames) {
        const Outcome o = HAL::Indeo5::Decode(*d, bytes.data(), bytes.size(), picture);
        run.outcomes.push_back(o);
        run.errors.push_back(d->error);
        if (o == Outcome::Picture) run.pictures.push_back(picture);
    }
    return run;
}

// The encoded frames saved as a movie of one video stream in a fresh temporary file; answers its path.
inline std::string SaveMovie(const std::vector<std::vector<uint8_t>>& frames, int32_t width, int32_t height,
                             const std::string& tag) {
    TestAvi::Movie m;
    m.width = width;
    m.height = height;
    for (const auto& f : frames) m.packets.push_back({0, "dc", f});
    const std::string path = Judge::TempPath(tag) + ".avi";
    TestAvi::Save(path, TestAvi::Write(m));
    return path;
}

// The judge's decoding of the frames as a movie, one yuv410p picture each.
inline std::vector<uint8_t> JudgeAll(const std::vector<std::vector<uint8_t>>& frames, int32_t width,
                                     int32_t height, const std::string& tag) {
    const std::string path = SaveMovie(frames, width, height, tag);
    std::vector<uint8_t> yuv;
    Judge::DecodeYuv410(path, yuv);
    std::remove(path.c_str());
    return yuv;
}

// Our picture laid out as the judge writes yuv410p: Y, then U, then V.
inline std::vector<uint8_t> Yuv410(const Picture& p) {
    std::vector<uint8_t> out = p.y;
    out.insert(out.end(), p.u.begin(), p.u.end());
    out.insert(out.end(), p.v.begin(), p.v.end());
    return out;
}

// Every picture of ours equals the judge's picture of the same index, plane by plane.
inline void ExpectSameAsJudge(const std::vector<std::vector<uint8_t>>& frames, int32_t width, int32_t height,
                              const std::string& tag) {
    const OurRun ours = DecodeAll(frames);
    for (size_t i = 0; i < ours.outcomes.size(); ++i)
        ASSERT_NE(ours.outcomes[i], Outcome::Failed) << "frame " << i << ": " << ours.errors[i];
    const std::vector<uint8_t> judged = JudgeAll(frames, width, height, tag);
    ASSERT_FALSE(ours.pictures.empty());
    const size_t size = Yuv410(ours.pictures[0]).size();
    ASSERT_EQ(judged.size(), size * ours.pictures.size()) << "pictures the judge gave";
    for (size_t i = 0; i < ours.pictures.size(); ++i) {
        const std::vector<uint8_t> mine = Yuv410(ours.pictures[i]);
        const std::vector<uint8_t> theirs(judged.begin() + long(i * size), judged.begin() + long((i + 1) * size));
        const Picture& p = ours.pictures[i];
        const size_t ys = p.y.size(), cs = p.u.size();
        auto first_difference = [&](size_t from, size_t to) {
            for (size_t k = from; k < to; ++k)
                if (mine[k] != theirs[k]) return long(k - from);
            return -1l;
        };
        EXPECT_EQ(first_difference(0, ys), -1) << "Y of picture " << i;
        EXPECT_EQ(first_difference(ys, ys + cs), -1) << "U of picture " << i;
        EXPECT_EQ(first_difference(ys + cs, ys + 2 * cs), -1) << "V of picture " << i;
    }
}

}  // namespace Iv50Test
