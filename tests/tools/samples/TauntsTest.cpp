// The chat's taunts of the sample set: each call rendered as a short, loud, falling voice of its own, and
// (where the build had an MP3 encoder) encoded under the name the taunt table reads, so that a chat line
// holding its number plays it.
#include "platform/Mp3.h"
#include "platform/Music.h"
#include "tools/samples/Music.h"
#include "tools/samples/Taunts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Tests the taunts first as rendered samples and then as the files built from them. The second
// test reads each MP3 with TauntBytes, where a missing file reads as an empty string and fails the
// check after it, decodes it frame by frame and compares its length and loudness with a fresh
// rendering. It then points the game's taunt table at the folder and looks each file up by its
// number.
std::string TauntBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Taunts, EachIsAShortCallOfItsOwn) {
    std::set<int32_t> numbers;
    // Holds whole renderings, so two taunts with exactly the same samples are caught even if their
    // names and numbers differ.
    std::set<std::vector<int16_t>> calls;
    for (const Samples::Taunt& taunt : Samples::Taunts()) {
        SCOPED_TRACE(taunt.name);
        EXPECT_TRUE(numbers.insert(taunt.number).second);
        EXPECT_GE(taunt.number, 1);
        EXPECT_LE(taunt.number, 30);
        const std::vector<int16_t> samples = Samples::RenderTaunt(taunt);
        const double seconds = double(samples.size()) / Samples::kMusicRate;
        EXPECT_GT(seconds, 0.3);
        EXPECT_LT(seconds, 1.5);
        int32_t peak = 0;
        for (const int16_t v : samples) peak = std::max(peak, std::abs(int32_t(v)));
        EXPECT_GT(peak, 20000);
        EXPECT_LT(std::abs(int32_t(samples.front())) + std::abs(int32_t(samples.back())), 200) << "faded in and out";
        EXPECT_TRUE(calls.insert(samples).second) << "the same as another";
    }
    // Numbers below ten are padded to two digits in the file name.
    EXPECT_EQ(Samples::TauntFileName({7, "Ahh"}), "07 Ahh");
    // A taunt the renderer has no call for gives no samples.
    EXPECT_TRUE(Samples::RenderTaunt({29, "Nothing"}).empty());
}

TEST(Taunts, TheEncodedFilesDecodeAndFillTheTauntTable) {
    const fs::path folder = fs::path(FM_SAMPLES_DIR) / "assets/original/Taunt";
    // The streamed music folder stands for the encoder here: without it the MP3 files aren't
    // expected either, and the test is skipped instead of failing.
    if (!fs::exists(fs::path(FM_SAMPLES_DIR) / "original_game_1999/GAME/SOUND/STREAM")) GTEST_SKIP() << "built without an MP3 encoder";
    for (const Samples::Taunt& taunt : Samples::Taunts()) {
        SCOPED_TRACE(taunt.name);
        const std::string bytes = TauntBytes(folder / (Samples::TauntFileName(taunt) + ".mp3"));
        ASSERT_FALSE(bytes.empty());
        HAL::Mp3::Decoder decoder;
        ASSERT_TRUE(HAL::Mp3::Reset(decoder));
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        uint64_t at = 0, samples = 0;
        int32_t rate = 0, loud = 0;
        while (at < bytes.size()) {
            const HAL::Mp3::Frame f = HAL::Mp3::DecodeFrame(decoder, data + at, bytes.size() - at);
            // A frame of no bytes would leave the position where it is and loop for ever.
            if (f.frame_bytes == 0) break;
            at += f.frame_bytes;
            samples += uint64_t(f.samples);
            if (f.rate) rate = f.rate;
            for (const int16_t v : decoder.pcm) loud = std::max(loud, std::abs(int32_t(v)));
        }
        ASSERT_GT(rate, 0);
        // The tolerance leaves room for the padding an MP3 encoder adds, since it works in whole
        // frames.
        EXPECT_NEAR(double(samples) / rate, double(Samples::RenderTaunt(taunt).size()) / Samples::kMusicRate, 0.15);
        EXPECT_GT(loud, 12000);
    }
    // Both globals are put back at the end so that later tests see them unchanged. The checks in
    // between are EXPECT, because a fatal one would return before the restoring lines.
    const auto taunts = Audio::Notices::g_taunts;
    const std::string sounds = Audio::Notices::g_scenario_sounds;
    Audio::Notices::SetTauntFolder(folder.string());
    for (const Samples::Taunt& taunt : Samples::Taunts())
        EXPECT_EQ(fs::path(Audio::Notices::g_taunts[size_t(taunt.number)]).filename(), Samples::TauntFileName(taunt) + ".mp3");
    Audio::Notices::g_taunts = taunts;
    Audio::Notices::g_scenario_sounds = sounds;
}

} // namespace
