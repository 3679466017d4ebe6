// The device end to end through SDL's disk audio driver (the samples SDL wrote are read back), and the
// music, taunt and scenario-sound rules on top of it, in a folder tree of the test's own.
#include "core/ConfigManager.h"
#include "platform/Audio.h"
#include "platform/Music.h"
#include "tests/platform/AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fm_test::Bytes;
using HAL::Audio::g_device;

// Sounds and music run through a real SDL device whose disk driver writes to a file, so the tests
// can compare what was played with what went in. SetUp builds a folder tree, points SDL at the
// output file, moves into the tree and clears the music state; each test then calls Open itself,
// since some need the device closed or failing. Tests look at g_device and Music::S(), which
// outlive a test, so TearDown puts the device, the wanted format and the working folder back. It
// closes the device before SDL's audio subsystem is shut down, and leaves the tree before deleting
// it.
class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override {
        fm_test::ResetDevice();
        root_ = fm_test::AudioFolder() + "tree/";
        fs::create_directories(root_ + "work");
        fs::create_directories(stream_ = root_ + "original_game_1999/GAME/SOUND/STREAM/");
        out_ = root_ + "disk.raw";
        // SDL reads both variables when its audio starts, so they have to be set before Open.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
        old_ = fs::current_path();
        fs::current_path(root_ + "work");  // the music folder is named relative to the working folder
        Audio::Music::S() = {};
    }
    void TearDown() override {
        HAL::Audio::Close();
        // With the subsystem shut down, the next start picks its driver from the environment
        // again. Otherwise a test that names another driver could still get this one.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fm_test::ResetDevice();
        g_device.owned_archives.clear();
        // The tests read the opened format from this same field, so the wanted values are written
        // back before another test opens a device.
        g_device.spec = SDL_AudioSpec{HAL::Audio::kRate, HAL::Audio::kFormat, HAL::Audio::kChannels, 0,
                                      HAL::Audio::kBufferSamples, 0, 0, nullptr, nullptr};
        fs::current_path(old_);
        std::error_code e;
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not fail the test.
        fs::remove_all(root_, e);
    }

    // Polls up to 300 times with 10 ms between, about 3 seconds, because the sound is consumed on
    // SDL's own thread. The condition is tested before the first sleep, and false means that time
    // ran out.
    static bool WaitUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // An MP3 of the given length in the music folder; its bytes.
    Bytes Track(const std::string& name, double seconds) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(fm_test::MakeMp3(stream_ + name, 44100, 2, seconds, "-b:a 96k")) << name;
        return fm_test::ReadBytes(stream_ + name);
    }

    std::string root_, stream_, out_;
    fs::path old_;
};

TEST_F(AudioDevice, ASoundPlaysThroughTheDeviceSampleForSample) {
    std::vector<int16_t> ramp;
    // The left side climbs from -10000 to 10993 and the right falls from 20000 to 5005, both
    // within 16 bits. Swapped sides, a lost frame or a changed gain would all show. The first
    // value is not zero, which the search for the start below relies on.
    for (int i = 0; i < 3000; ++i) ramp.push_back(int16_t(i * 7 - 10000)), ramp.push_back(int16_t(20000 - i * 5));
    const std::string archive = root_ + "sounds.drs";
    fm_test::WriteBytes(archive, fm_test::DrsOf({{50302, fm_test::WavOf(1, 2, 44100, 16, fm_test::S16(ramp))}}));

    ASSERT_TRUE(HAL::Audio::Open(archive)) << SDL_GetError();
    ASSERT_NE(g_device.id, 0u);
    EXPECT_EQ(g_device.spec.freq, 44100);
    EXPECT_EQ(g_device.spec.format, AUDIO_S16LSB);
    EXPECT_EQ(g_device.spec.channels, 2);
    ASSERT_EQ(g_device.owned_archives.size(), 1u);
    ASSERT_FALSE(g_device.archives.empty());
    // The owned list keeps the archive alive, while the search list holds plain pointers to it.
    EXPECT_EQ(g_device.archives[0], g_device.owned_archives[0].get());

    HAL::Audio::SetVolume(1.0f);
    ASSERT_TRUE(HAL::Audio::Play(50302));
    EXPECT_TRUE(HAL::Audio::IsPlaying(50302));
    ASSERT_TRUE(WaitUntil([] { return !HAL::Audio::IsPlaying(50302); })) << "the sound ends";
    // A sound can count as ended before its last buffer reaches the file. 60 ms is more than two
    // buffers of 1024 frames at about 23 ms each, so the tail and some silence get written.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Closing first ends the writing, so the file no longer changes while it is read back.
    HAL::Audio::Close();
    EXPECT_EQ(g_device.id, 0u);
    EXPECT_TRUE(g_device.clips.empty());

    const Bytes raw = fm_test::ReadBytes(out_);
    std::vector<int16_t> written(raw.size() / 2);
    for (size_t i = 0; i < written.size(); ++i) written[i] = int16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
    size_t start = 0;
    while (start < written.size() && written[start] == 0) ++start;
    // The bound is strict: at least one value has to follow the ramp, or the check for silence
    // after it would pass on nothing.
    ASSERT_LT(start + ramp.size(), written.size()) << "the sound and silence after it were written";
    // A buffer is 1024 stereo frames, 2048 values, so the silence before the sound has to be a
    // whole number of buffers.
    EXPECT_EQ(start % (2 * 1024), 0u) << "a sound starts with a callback's buffer";
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), written.begin() + long(start))) << "full gains, full volume";
    EXPECT_TRUE(std::all_of(written.begin() + long(start + ramp.size()), written.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(AudioDevice, WithoutADeviceTheGameIsSilentAndNothingBreaks) {
    // This replaces the disk driver chosen in SetUp. SDL cannot start a driver it does not know,
    // so Open fails as on a machine without sound.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(HAL::Audio::Open(root_ + "sounds.drs"));
    const std::string said = testing::internal::GetCapturedStderr();
    // A search from position 0 only asks whether the text begins with this prefix; what follows it
    // is left open.
    EXPECT_EQ(said.rfind("[Audio] No audio: ", 0), 0u) << said;
    EXPECT_EQ(g_device.id, 0u);
    EXPECT_FALSE(HAL::Audio::Play(50302));
    HAL::Audio::SetVolume(0.5f);
    EXPECT_EQ(g_device.effects_volume, 128) << "recorded while closed";
    EXPECT_FALSE(Audio::Music::Play("OPEN.MP3", true));
    Audio::Music::Menus();
    // The mode is set even though nothing can be heard, so it tells what was asked for and not
    // what is playing.
    EXPECT_EQ(Audio::Music::S().mode, Audio::Music::kMenus);
    EXPECT_FALSE(g_device.music.audible);
    // These calls have no result to check; they only have to return with no device open. TearDown
    // calls Close once more, so closing twice has to work as well.
    HAL::Audio::CloseMovieAudio();
    HAL::Audio::Close();
}

TEST_F(AudioDevice, AMissingSoundArchiveLeavesTheDeviceOpen) {
    // Open reports on the device, not on the archive: it succeeds here, and only playing a sound
    // by its id fails. The music tests below use this to get a device without sound effects.
    ASSERT_TRUE(HAL::Audio::Open(root_ + "no-such.drs"));
    EXPECT_TRUE(g_device.owned_archives.empty());
    EXPECT_FALSE(HAL::Audio::Play(50302));
}

TEST_F(AudioDevice, TheMenuThemeKeepsPlayingAndThePlaylistRunsInTurn) {
    FM_NEED_FFMPEG();
    // The tracks differ in length and so in their bytes, which lets a comparison of the channel's
    // file tell which one is loaded.
    const Bytes open = Track("OPEN.MP3", 2.0);
    const Bytes one = Track("MUSIC1.MP3", 0.4);
    const Bytes two = Track("MUSIC2.MP3", 0.6);
    const Bytes random = Track("RANDOM.MP3", 0.3);
    ASSERT_TRUE(HAL::Audio::Open(root_ + "no-such.drs"));
    Audio::Music::State& s = Audio::Music::S();

    Audio::Music::Menus();
    EXPECT_EQ(s.mode, Audio::Music::kMenus);
    ASSERT_EQ(g_device.music.file, open);
    EXPECT_TRUE(g_device.music.loop);
    // Decoding moves the offset on from where the track began, so a restart by the second Menus
    // call would show as a changed offset.
    HAL::Audio::DecodeAhead(g_device.music, 1.5f);
    const uint64_t at = g_device.music.offset;
    Audio::Music::Menus();
    EXPECT_EQ(g_device.music.offset, at) << "not restarted while it plays";

    // Numbers outside the range on either side change neither the mode nor the track, so the theme
    // goes on.
    for (int bad : {14, -1}) {
        Audio::Music::Civ(bad);
        EXPECT_EQ(s.mode, Audio::Music::kMenus) << bad;
        EXPECT_EQ(g_device.music.file, open) << bad;
    }
    // With only the four tracks above in the folder, Civ(0) ends up on RANDOM.MP3, played once and
    // not looped.
    Audio::Music::Civ(0);
    EXPECT_EQ(s.mode, Audio::Music::kOnce);
    EXPECT_EQ(g_device.music.file, random);
    EXPECT_FALSE(g_device.music.loop);
    Audio::Music::Menus();
    EXPECT_EQ(g_device.music.file, open) << "after a one-shot track the theme starts again";

    s.mode = Audio::Music::kPlaylist;
    // The number in the next file name, counted from 1: MUSIC1.MP3 here.
    s.next = 1;
    // Track 1 plays and next becomes 2, then track 2 plays and next becomes 3. There is no
    // MUSIC3.MP3, so the third call goes back to 1 and leaves 2. The fifth call does the same,
    // hence the final 2.
    const Bytes* order[] = {&one, &two, &one, &two, &one};
    for (int i = 0; i < 5; ++i) {
        Audio::Music::NextInPlaylist();
        EXPECT_EQ(g_device.music.file, *order[i]) << "track " << i;
        EXPECT_TRUE(g_device.music.audible) << "track " << i;
    }
    EXPECT_EQ(s.next, 2);
}

TEST_F(AudioDevice, APlaylistWithoutItsFirstTrackStaysSilent) {
    FM_NEED_FFMPEG();
    const Bytes two = Track("MUSIC2.MP3", 0.3);
    fm_test::WriteBytes(stream_ + "MUSIC1.MP3", Bytes(4000, 0x42));  // present but unplayable: same answer
    ASSERT_TRUE(HAL::Audio::Open(root_ + "no-such.drs"));
    Audio::Music::State& s = Audio::Music::S();
    s.mode = Audio::Music::kPlaylist;
    // Track 1 fails and next stays 1, so each later call meets the same answer and does not move
    // on to MUSIC2.
    for (int frame = 0; frame < 3; ++frame) {
        Audio::Music::NextInPlaylist();
        EXPECT_FALSE(g_device.music.audible) << frame;
        EXPECT_EQ(s.next, 1) << frame;
    }
    fs::remove(stream_ + "MUSIC1.MP3");
    s.next = 2;
    Audio::Music::NextInPlaylist();
    EXPECT_TRUE(g_device.music.audible) << "MUSIC2 plays when asked for";
    EXPECT_EQ(s.next, 3);
    // Next is 3, which is missing, and so is the fallback to 1. The number still goes back to 1,
    // while the channel keeps the bytes of MUSIC2.
    Audio::Music::NextInPlaylist();
    EXPECT_EQ(g_device.music.file, two) << "3 and 1 are missing: nothing new starts, the channel is left alone";
    EXPECT_EQ(s.next, 1);
}

TEST_F(AudioDevice, TauntFilesAreNumberedByTheirFirstTwoDigits) {
    const std::string taunts = root_ + "assets/original/Taunt";
    // A folder whose name fits the pattern for taunt 2; only files may fill a slot, so 2 stays
    // empty.
    fs::create_directories(taunts + "/02 folder.mp3");
    // Only 01, 30 and 12 end up in a slot. 31 and 00 lie outside 1 to 30, "7 d" and "1" lack two
    // digits, and "05e" has no space after them. Of the two files for 12 the later name wins,
    // although it is written first.
    for (const char* name : {"01 a.mp3", "30 b.mp3", "31 c.mp3", "7 d.mp3", "05e.mp3", "12 y.mp3", "12 x.mp3", "00 z.mp3", "1"})
        fm_test::WriteBytes(taunts + "/" + name, {1});
    Audio::Notices::SetTauntFolder(taunts);
    EXPECT_EQ(Audio::Notices::g_scenario_sounds, root_ + "assets/original/Sound/scenario/");
    for (int n = 0; n <= 30; ++n) {
        const std::string want = n == 1 ? taunts + "/01 a.mp3" : n == 30 ? taunts + "/30 b.mp3" : n == 12 ? taunts + "/12 y.mp3" : "";
        EXPECT_EQ(Audio::Notices::g_taunts[size_t(n)], want) << "taunt " << n;
    }

    // A missing folder empties the slots filled above and does not leave old paths behind. The
    // scenario folder is worked out from the path alone, so it follows even when nothing exists
    // there.
    Audio::Notices::SetTauntFolder(root_ + "no-such/Taunt");
    for (const std::string& t : Audio::Notices::g_taunts) EXPECT_EQ(t, "");
    EXPECT_EQ(Audio::Notices::g_scenario_sounds, root_ + "no-such/Sound/scenario/");
}

TEST_F(AudioDevice, AScenarioSoundPlaysOnTheNarrationChannelByItsLowerCaseName) {
    FM_NEED_FFMPEG();
    const std::string scenario = root_ + "assets/original/Sound/scenario/";
    fs::create_directories(scenario);
    ASSERT_TRUE(fm_test::MakeMp3(scenario + "intro_a.mp3", 22050, 1, 0.3, "-b:a 32k"));
    // A playable file one level above the scenario folder. Without it "../secret" would be silent
    // merely because nothing was found, and the test would prove nothing about the refusal.
    ASSERT_TRUE(fm_test::MakeMp3(root_ + "assets/original/Sound/secret.mp3", 22050, 1, 0.3, "-b:a 32k"));
    Audio::Notices::SetTauntFolder(root_ + "assets/original/Taunt");

    Audio::Notices::PlayScenarioSound("Intro_A");
    EXPECT_FALSE(g_device.narration.audible) << "the device is closed";
    ASSERT_TRUE(HAL::Audio::Open(root_ + "no-such.drs"));
    Audio::Notices::PlayScenarioSound("Intro_A");
    EXPECT_TRUE(g_device.narration.audible);
    EXPECT_EQ(g_device.narration.file, fm_test::ReadBytes(scenario + "intro_a.mp3"));
    EXPECT_FALSE(g_device.narration.loop);
    EXPECT_FALSE(g_device.music.audible) << "the music channel is another";

    // The channel is stopped first, so that silence after each refused name cannot be confused
    // with the intro still playing.
    HAL::Audio::StopChannel(g_device.narration);
    // Both kinds of slash and a bare ".." are refused by name, before any file matters. The last
    // name is built with its length, 3, because a plain literal would end at the zero byte and
    // become a harmless "x".
    for (const std::string& name : {std::string("../secret"), std::string("a/b"), std::string("a\\b"), std::string(".."),
                                    std::string("x\0y", 3)}) {
        testing::internal::CaptureStderr();
        Audio::Notices::PlayScenarioSound(name);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("[Audio] Scenario sound name refused: ", 0), 0u) << name;
        EXPECT_FALSE(g_device.narration.audible) << name;
    }
    testing::internal::CaptureStderr();
    Audio::Notices::PlayScenarioSound("");
    Audio::Notices::PlayScenarioSound("missing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an empty or missing name is simply not heard";
    EXPECT_FALSE(g_device.narration.audible);
}

// No fixture here, since IsWonder needs the loaded unit data and no device.
TEST(AudioNotices, TheWonderIsTheUnitNamedWndr) {
    const std::string data = std::string(FM_SOURCE_DIR) + "/assets/extracted_data/";
    std::string why;
    // Keeps whatever the loader prints out of the test's output; a failure is reported through why
    // instead.
    testing::internal::CaptureStdout();
    const bool ok = Core::ConfigManager::Get().LoadExtractedData(data + "units.json", data + "graphics.json", &why);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << why;
    const int32_t wonder = Core::ConfigManager::Get().GetUnitIdByName("WNDR");
    ASSERT_GE(wonder, 0) << "the sample units have a Wonder";
    EXPECT_TRUE(Audio::Notices::IsWonder(wonder));
    // The neighbouring id and another named unit show that the match is on the one id and not on a
    // range or on any known unit.
    EXPECT_FALSE(Audio::Notices::IsWonder(wonder + 1));
    EXPECT_FALSE(Audio::Notices::IsWonder(Core::ConfigManager::Get().GetUnitIdByName("VMBAS")));
    EXPECT_FALSE(Audio::Notices::IsWonder(-1));
}

} // namespace
