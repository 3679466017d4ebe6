#include "platform/Avi.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/platform/AviWriter.h"
#include "tests/platform/Judge.h"

namespace {

using HAL::Avi::Chunk;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

// A short movie with sound: odd sizes exercise the padding, sound chunks sit between the frames.
TestAvi::Movie Sample() {
    TestAvi::Movie m;
    m.sound = true;
    const size_t sizes[] = {301, 40, 41, 1000, 2, 77};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        m.packets.push_back({0, i % 2 ? "dc" : "db", Bytes(sizes[i], uint8_t(i))});
        m.packets.push_back({1, "wb", Bytes(100 + i * 3, uint8_t(50 + i))});
    }
    return m;
}

struct Opened {
    HAL::Avi::File file;
    std::string error;
    bool ok = false;
};

std::unique_ptr<Opened> OpenBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
    EXPECT_TRUE(TestAvi::Save(path, bytes));
    auto o = std::make_unique<Opened>();
    o->ok = HAL::Avi::Open(path, o->file, o->error);
    return o;
}

// The index ffprobe gives for one stream; its packet positions are those of the chunk data.
std::vector<Chunk> JudgeChunks(const std::string& path, int stream) {
    std::vector<Chunk> out;
    for (const Judge::Packet& p : Judge::Packets(path))
        if (p.stream == stream) out.push_back({uint64_t(p.pos), uint32_t(p.size)});
    return out;
}

TEST(AviTest, IndexMatchesTheJudgeForEveryWayOfListingChunks) {
    FM_NEED_JUDGE();
    struct Case {
        const char* name;
        TestAvi::Index index;
        int32_t rec_every;
    } cases[] = {
        {"relative", TestAvi::Index::Relative, 0},
        {"absolute", TestAvi::Index::Absolute, 0},
        {"walk", TestAvi::Index::None, 0},
        {"rec_lists", TestAvi::Index::None, 2},
        {"rec_lists_indexed", TestAvi::Index::Relative, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAvi::Movie m = Sample();
        m.index = c.index;
        m.rec_every = c.rec_every;
        const std::string path = Judge::TempPath(c.name);
        auto o = OpenBytes(TestAvi::Write(m), path);
        ASSERT_TRUE(o->ok) << o->error;
        EXPECT_EQ(o->file.frames, JudgeChunks(path, 0));
        EXPECT_EQ(o->file.audio, JudgeChunks(path, 1));
        uint64_t bytes = 0;
        uint32_t largest = 0;
        for (const Chunk& a : o->file.audio) bytes += a.size;
        for (const Chunk& a : o->file.audio) largest = std::max(largest, a.size);
        for (const Chunk& f : o->file.frames) largest = std::max(largest, f.size);
        EXPECT_EQ(o->file.audio_bytes, bytes);
        EXPECT_EQ(o->file.largest, largest);
        // Every listed chunk reads back the bytes written.
        std::vector<uint8_t> data;
        size_t frame = 0;
        for (const TestAvi::Packet& p : m.packets) {
            if (p.stream != 0) continue;
            ASSERT_TRUE(HAL::Avi::Read(o->file, o->file.frames[frame++], data));
            EXPECT_EQ(data, p.bytes);
        }
        std::remove(path.c_str());
    }
}

TEST(AviTest, HeadersGiveTheVideoAndSoundFields) {
    TestAvi::Movie m = Sample();
    m.width = 321;
    m.height = 241;
    m.rate = 30000;
    m.scale = 1001;
    m.channels = 2;
    m.bits = 16;
    m.sample_rate = 44100;
    auto o = OpenBytes(TestAvi::Write(m), Judge::TempPath("a"));
    ASSERT_TRUE(o->ok) << o->error;
    const HAL::Avi::File& f = o->file;
    EXPECT_EQ(f.handler, HAL::Avi::FourCC('I', 'V', '5', '0'));
    EXPECT_EQ(f.width, 321);
    EXPECT_EQ(f.height, 241);
    EXPECT_EQ(f.rate, 30000u);
    EXPECT_EQ(f.scale, 1001u);
    EXPECT_EQ(f.microseconds_per_frame, 33366u);
    EXPECT_EQ(f.format_tag, 1);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.sample_rate, 44100);
    EXPECT_EQ(f.bits_per_sample, 16);
    EXPECT_EQ(f.block_align, 4);

    m.scale = 0;
    auto zero = OpenBytes(TestAvi::Write(m), Judge::TempPath("b"));
    ASSERT_TRUE(zero->ok);
    EXPECT_EQ(zero->file.scale, 1u);
}

TEST(AviTest, AnUnusableIndexFallsBackToWalkingTheList) {
    TestAvi::Movie m = Sample();
    m.index = TestAvi::Index::None;
    auto walked = OpenBytes(TestAvi::Write(m), Judge::TempPath("walk"));
    ASSERT_TRUE(walked->ok);
    m.index = TestAvi::Index::Relative;
    m.bad_last_entry = true;
    auto bad = OpenBytes(TestAvi::Write(m), Judge::TempPath("bad"));
    ASSERT_TRUE(bad->ok) << bad->error;
    // The index is longer than the walk by the idx1 chunk only, so the positions agree.
    EXPECT_EQ(bad->file.frames, walked->file.frames);
    EXPECT_EQ(bad->file.audio, walked->file.audio);
    EXPECT_EQ(bad->file.audio_bytes, walked->file.audio_bytes);
    EXPECT_EQ(bad->file.frames.size(), 6u);
}

// The walk keeps its own stack of the lists it is in: nesting as deep as a file can make it never
// reaches the call stack, and past the bound the file is refused with its reason.
TEST(AviTest, NestedRecListsAreWalkedUpToTheirBoundAndRefusedBeyond) {
    TestAvi::Movie m = Sample();
    m.index = TestAvi::Index::None;
    auto flat = OpenBytes(TestAvi::Write(m), Judge::TempPath("flat"));
    ASSERT_TRUE(flat->ok) << flat->error;
    struct Case {
        int32_t nesting;
        bool ok;
    } cases[] = {{1, true}, {int32_t(HAL::Avi::kMostNestedLists), true},
                 {int32_t(HAL::Avi::kMostNestedLists) + 1, false}, {30000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nesting);
        m.nesting = c.nesting;
        const std::string path = Judge::TempPath("nested");
        auto o = OpenBytes(TestAvi::Write(m), path);
        ASSERT_EQ(o->ok, c.ok) << o->error;
        if (c.ok) {
            ASSERT_EQ(o->file.frames.size(), flat->file.frames.size());
            ASSERT_EQ(o->file.audio.size(), flat->file.audio.size());
            // The chunks are the same, each 12 bytes further on per list entered.
            const uint64_t shift = 12 * uint64_t(c.nesting);
            for (size_t i = 0; i < o->file.frames.size(); ++i) {
                EXPECT_EQ(o->file.frames[i].position, flat->file.frames[i].position + shift);
                EXPECT_EQ(o->file.frames[i].size, flat->file.frames[i].size);
            }
            EXPECT_EQ(o->file.audio_bytes, flat->file.audio_bytes);
        } else {
            EXPECT_EQ(o->error, path + " nests its rec lists deeper than 64");
        }
    }
    // After a list ends the walk goes on at the level it entered it from: sibling lists, three deep.
    m.nesting = 3;
    m.rec_every = 2;
    auto grouped = OpenBytes(TestAvi::Write(m), Judge::TempPath("grouped"));
    ASSERT_TRUE(grouped->ok) << grouped->error;
    EXPECT_EQ(grouped->file.frames.size(), flat->file.frames.size());
    EXPECT_EQ(grouped->file.audio.size(), flat->file.audio.size());
}

TEST(AviTest, ChunksOfNoListedKindAreSkipped) {
    TestAvi::Movie m;
    m.index = TestAvi::Index::None;
    m.packets = {
        {0, "dc", Bytes(10, 1)},
        {0, "pc", Bytes(4, 2)},   // a palette change of the video stream
        {5, "dc", Bytes(12, 3)},  // stream number past the listed streams
        {1, "wb", Bytes(6, 4)},   // no sound stream listed
        {0, "db", Bytes(14, 5)},
    };
    auto walked = OpenBytes(TestAvi::Write(m), Judge::TempPath("walk"));
    ASSERT_TRUE(walked->ok);
    ASSERT_EQ(walked->file.frames.size(), 2u);
    EXPECT_EQ(walked->file.frames[0].size, 10u);
    EXPECT_EQ(walked->file.frames[1].size, 14u);
    EXPECT_TRUE(walked->file.audio.empty());
    m.index = TestAvi::Index::Absolute;
    auto indexed = OpenBytes(TestAvi::Write(m), Judge::TempPath("index"));
    ASSERT_TRUE(indexed->ok);
    EXPECT_EQ(indexed->file.frames, walked->file.frames);

    // Ids that do not begin with two digits: patch the first chunk's id to "x0dc".
    std::vector<uint8_t> bytes = TestAvi::Write(m);
    const std::string id = "00dc";
    const auto at = std::search(bytes.begin(), bytes.end(), id.begin(), id.end());
    ASSERT_NE(at, bytes.end());
    *at = 'x';
    auto patched = OpenBytes(bytes, Judge::TempPath("patched"));
    ASSERT_TRUE(patched->ok) << patched->error;
    ASSERT_EQ(patched->file.frames.size(), 1u);
    EXPECT_EQ(patched->file.frames[0].size, 14u);
}

TEST(AviTest, SoundThatIsNotPcmPlaysSilent) {
    // One sound chunk larger than every frame: kept sound counts towards the largest chunk, dropped
    // sound does not, whether the chunks come from the index or from the walk.
    struct Case {
        const char* name;
        uint16_t format_tag;
        TestAvi::Index index;
        uint32_t largest;
    };
    const Case cases[] = {
        {"pcm_walk", 1, TestAvi::Index::None, 5000},
        {"pcm_indexed", 1, TestAvi::Index::Relative, 5000},
        {"adpcm_walk", 2, TestAvi::Index::None, 1000},
        {"adpcm_indexed", 2, TestAvi::Index::Relative, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAvi::Movie m = Sample();
        m.packets.push_back({1, "wb", Bytes(5000, 9)});
        m.format_tag = c.format_tag;
        m.index = c.index;
        auto o = OpenBytes(TestAvi::Write(m), Judge::TempPath(c.name));
        ASSERT_TRUE(o->ok) << o->error;
        EXPECT_EQ(o->file.format_tag, c.format_tag);
        EXPECT_EQ(o->file.audio.empty(), c.format_tag != 1);
        EXPECT_EQ(o->file.audio_bytes == 0, c.format_tag != 1);
        EXPECT_EQ(o->file.largest, c.largest);
    }
}

TEST(AviTest, ATruncatedFileOpensAndItsMissingFramesFailToRead) {
    TestAvi::Movie m = Sample();
    m.index = TestAvi::Index::Relative;
    std::vector<uint8_t> bytes = TestAvi::Write(m);
    auto whole = OpenBytes(bytes, Judge::TempPath("whole"));
    ASSERT_TRUE(whole->ok);
    // Cut in the middle of the fourth frame (1000 bytes): the index is gone, the walk lists what it can.
    const Chunk fourth = whole->file.frames[3];
    bytes.resize(size_t(fourth.position + 500));
    const std::string path = Judge::TempPath("cut");
    auto cut = OpenBytes(bytes, path);
    ASSERT_TRUE(cut->ok) << cut->error;
    ASSERT_EQ(cut->file.frames.size(), 4u);
    EXPECT_EQ(cut->file.frames[3], fourth);
    std::vector<uint8_t> data;
    EXPECT_TRUE(HAL::Avi::Read(cut->file, cut->file.frames[2], data));
    EXPECT_FALSE(HAL::Avi::Read(cut->file, cut->file.frames[3], data));
    EXPECT_LE(cut->file.largest, bytes.size());
    if (Judge::Have("ffprobe")) {
        // The judge lists the same frames up to the cut one.
        const std::vector<Chunk> judged = JudgeChunks(path, 0);
        ASSERT_GE(judged.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(cut->file.frames[i], judged[i]);
    }
}

// Sizes from a damaged file are clamped to the file's end: no allocation beyond what the file holds.
TEST(AviTest, HugeSizesAreClampedToTheFileEnd) {
    TestAvi::Movie m = Sample();
    m.index = TestAvi::Index::None;
    const std::vector<uint8_t> good = TestAvi::Write(m);
    auto find = [&](const std::vector<uint8_t>& b, const char* id) {
        return size_t(std::search(b.begin(), b.end(), id, id + 4) - b.begin());
    };
    {   // A last video chunk claiming 4 GB.
        std::vector<uint8_t> b = good;
        const size_t at = b.size();
        TestAvi::PutId(b, "00dc");
        TestAvi::Put32(b, 0xFFFFFFF0u);
        b.insert(b.end(), 16, 7);
        TestAvi::Set32(b, find(b, "movi") - 4, uint32_t(b.size() - find(b, "movi")));
        TestAvi::Set32(b, 4, uint32_t(b.size() - 8));
        auto o = OpenBytes(b, Judge::TempPath("chunk"));
        ASSERT_TRUE(o->ok) << o->error;
        ASSERT_FALSE(o->file.frames.empty());
        EXPECT_EQ(o->file.frames.back().position, at + 8);
        EXPECT_EQ(o->file.frames.back().size, 0xFFFFFFF0u);
        EXPECT_LE(o->file.largest, b.size());
        std::vector<uint8_t> data;
        EXPECT_FALSE(HAL::Avi::Read(o->file, o->file.frames.back(), data));
        EXPECT_LT(data.capacity(), b.size());
    }
    {   // The header list and an index claiming 4 GB.
        TestAvi::Movie indexed = Sample();
        std::vector<uint8_t> b = TestAvi::Write(indexed);
        TestAvi::Set32(b, find(b, "hdrl") - 4, 0xFFFFFFF0u);
        auto o = OpenBytes(b, Judge::TempPath("hdrl"));
        EXPECT_FALSE(o->ok);  // the walk cannot step over a list that claims the rest of the file
        EXPECT_EQ(o->error, Judge::TempPath("hdrl") + " has no movi list");
        std::vector<uint8_t> c = TestAvi::Write(indexed);
        TestAvi::Set32(c, find(c, "idx1") + 4, 0xFFFFFFF0u);
        auto p = OpenBytes(c, Judge::TempPath("idx1"));
        ASSERT_TRUE(p->ok) << p->error;
        EXPECT_EQ(p->file.frames.size(), 6u);
    }
}

TEST(AviTest, FailuresNameThePath) {
    const std::string missing = Judge::TempPath("missing");
    std::remove(missing.c_str());
    HAL::Avi::File file;
    std::string error;
    EXPECT_FALSE(HAL::Avi::Open(missing, file, error));
    EXPECT_EQ(error, "cannot open " + missing);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* suffix;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> wave = TestAvi::Write(Sample());
    wave[8] = 'W';
    cases.push_back({"wave", wave, " is not an AVI"});
    cases.push_back({"short", {'R', 'I', 'F', 'F', 8, 0, 0, 0, 'A', 'V', 'I', ' ', 0, 0, 0, 0}, " has no video stream"});
    TestAvi::Movie no_rate = Sample();
    no_rate.rate = 0;
    cases.push_back({"rate", TestAvi::Write(no_rate), " has no video stream"});
    std::vector<uint8_t> no_movi = TestAvi::Write(Sample());
    const std::string movi = "movi";
    *std::search(no_movi.begin(), no_movi.end(), movi.begin(), movi.end()) = 'n';
    cases.push_back({"movi", no_movi, " has no movi list"});
    TestAvi::Movie silent;
    silent.sound = true;
    silent.packets = {{1, "wb", Bytes(8, 1)}};
    cases.push_back({"frames", TestAvi::Write(silent), " has no video frames"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Judge::TempPath(c.name);
        auto o = OpenBytes(c.bytes, path);
        EXPECT_FALSE(o->ok);
        EXPECT_EQ(o->error, path + c.suffix);
    }
}

TEST(AviTest, OpenResetsWhatTheFileHeldBefore) {
    HAL::Avi::File file;
    std::string error;
    const std::string a = Judge::TempPath("a"), b = Judge::TempPath("b");
    TestAvi::Save(a, TestAvi::Write(Sample()));
    TestAvi::Movie silent = Sample();
    silent.sound = false;
    for (auto& p : silent.packets) p = {0, "dc", p.bytes};
    TestAvi::Save(b, TestAvi::Write(silent));
    ASSERT_TRUE(HAL::Avi::Open(a, file, error));
    ASSERT_TRUE(HAL::Avi::Open(b, file, error));
    EXPECT_EQ(file.frames.size(), 12u);
    EXPECT_TRUE(file.audio.empty());
    EXPECT_EQ(file.channels, 0);
}

}  // namespace
