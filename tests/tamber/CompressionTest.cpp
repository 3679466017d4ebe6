/*
 * Checks that record files are written and read as raw deflate streams, and that damaged,
 * oversized or memory-starved work ends in a defined failure. Plain zlib serves as the independent
 * reference: its helpers inflate what the library wrote and deflate what the library must load.
 * The sample sound file goes through RawMode for its uncompressed bytes and through saveAs and
 * load for the packed ones, and the two are held against each other. Later tests push fields of
 * mixed width across the inflater's buffer and compare cut packed reads with plain reads of the
 * same bytes.
 */
#include "tests/tamber/AllocationGuard.h"
#include "tests/TempFolder.h"
#include "tests/tamber/Support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tamber_test;

namespace {

std::string tempPath(const std::string& name) { return fm_test::TestFile(name); }

std::string slurpSound(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spitSound(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Plain zlib, raw deflate both ways.
std::string zlibInflateRaw(const std::string& in) {
    z_stream zs{};
    // Negative window bits select raw deflate with no zlib header or checksum; 15 is the full 32
    // KB window, so streams made with a smaller window inflate as well.
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    std::string out;
    char buf[4096];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    int code = Z_OK;
    // Anything but Z_OK ends the loop: Z_STREAM_END for a whole stream, or Z_BUF_ERROR once cut
    // input leaves inflate with nothing to do, so it cannot spin forever.
    while (code == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        code = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    }
    EXPECT_EQ(code, Z_STREAM_END);
    inflateEnd(&zs);
    return out;
}

std::string zlibDeflateRaw(const std::string& in, int level = 6) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs an initialised stream and gives the worst-case size, so one deflate call
    // with Z_FINISH is enough; total_out then trims the string to what was written.
    std::string out(deflateBound(&zs, static_cast<uLong>(in.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

void fillSample(SoundFile& f) {
    f.setGameVersion(GameVersion::Classic);
    for (int i = 0; i < 200; ++i) {
        tamber::Sound s;
        s.ID = static_cast<int16_t>(i);
        s.CacheTime = 1000 * i;
        s.Items.resize(i % 4);
        for (auto& item : s.Items) {
            item.FileName = "snd" + std::to_string(i) + ".wav";
            item.ResourceID = 10000 + i;
        }
        f.Sounds.push_back(s);
    }
    f.setGameVersion(GameVersion::Classic);
}

std::string rawSoundBytes(SoundFile& f) {
    // RawMode makes writeObject leave out the compression. It is cleared again so that a later
    // saveAs on the same object packs its output.
    f.RawMode = true;
    std::ostringstream out(std::ios::binary);
    f.writeObject(out);
    f.RawMode = false;
    return out.str();
}

std::string rawSample() {
    SoundFile f;
    fillSample(f);
    return rawSoundBytes(f);
}

bool sameSounds(const SoundFile& a, const SoundFile& b) {
    if (a.Sounds.size() != b.Sounds.size() || a.FileVersion != b.FileVersion) return false;
    for (size_t i = 0; i < a.Sounds.size(); ++i)
        if (!a.Sounds[i].compareTo(b.Sounds[i])) return false;
    return true;
}

// Only an ios_base::failure is turned into text; any other exception passes through and fails the
// test, so the kind of failure is checked along with its wording.
template <typename F> std::string failureText(F&& f) {
    try {
        f();
    } catch (const std::ios_base::failure& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(Compression, ALibraryFileIsOnePlainRawDeflateStream) {
    SoundFile f;
    fillSample(f);
    const std::string path = tempPath("written.dat");
    f.saveAs(path);
    const std::string raw = rawSoundBytes(f);
    EXPECT_EQ(zlibInflateRaw(slurpSound(path)), raw);
    EXPECT_EQ(f.objectSize(), raw.size()) << "sizing counts uncompressed bytes";

    SoundFile back;
    back.setGameVersion(GameVersion::Classic);
    back.load(path);
    EXPECT_TRUE(sameSounds(f, back));
    std::filesystem::remove(path);
}

TEST(Compression, RawDeflateFromPlainZlibLoads) {
    SoundFile f;
    fillSample(f);
    const std::string raw = rawSoundBytes(f);
    for (int level : {0, 1, 9}) {
        const std::string path = tempPath("plain.dat");
        spitSound(path, zlibDeflateRaw(raw, level));
        SoundFile back;
        back.setGameVersion(GameVersion::Classic);
        back.load(path);
        EXPECT_TRUE(sameSounds(f, back)) << level;
        std::filesystem::remove(path);
    }
}

TEST(Compression, CorruptOrCutDataFailsAsAnInputFailure) {
    const std::string good = zlibDeflateRaw(rawSample());
    const std::string path = tempPath("bad.dat");
    std::string bad = good;
    // The low three bits of 0xFF are the last-block flag and block type 3, which deflate reserves,
    // so the first byte is already invalid.
    for (size_t i = 0; i < 8; ++i) bad[i] = '\xFF'; // an invalid block type
    // Read as raw deflate, 0x78 has low bits 000 and opens a stored block, whose length must be
    // confirmed by its complement in the bytes after it.
    const std::string header = std::string("\x78\x9C", 2) + good; // a zlib header is no raw deflate
    const std::string inputs[] = {bad, header, good.substr(0, good.size() / 2), good.substr(0, 3), std::string()};
    for (const std::string& bytes : inputs) {
        spitSound(path, bytes);
        SoundFile back;
        back.setGameVersion(GameVersion::Classic);
        const std::string text = failureText([&] { back.load(path); });
        // Which text appears depends on where the data gives out: in zlib itself, in a fixed-size
        // field or in a string.
        EXPECT_TRUE(text.rfind("zlib: ", 0) == 0 || text == "Premature end of input" || text == "Short read of string")
            << text;
    }
    std::filesystem::remove(path);
}

TEST(Compression, InflatedSizeIsCapped) {
    // The limit is static and so shared by the loads of the whole program; it must be put back or
    // later tests would run under 64 KB.
    const uint64_t saved = tamber::Compressor::inflateLimit();
    tamber::Compressor::setInflateLimit(1 << 16);
    SoundFile big;
    fillSample(big);
    // The 9800 default sounds added here push the raw size past the limit, and being alike they
    // pack well, so the cap has to count inflated bytes rather than the file's size.
    big.Sounds.resize(10000);
    const std::string path = tempPath("big.dat");
    spitSound(path, zlibDeflateRaw(rawSoundBytes(big)));
    SoundFile back;
    back.setGameVersion(GameVersion::Classic);
    EXPECT_EQ(failureText([&] { back.load(path); }), "zlib: inflated data exceeds 65536 bytes");
    tamber::Compressor::setInflateLimit(saved);
    EXPECT_EQ(failureText([&] { back.load(path); }), "(no failure)");
    std::filesystem::remove(path);
}

TEST(Compression, DecompressCopiesTheInflatedBytes) {
    const std::string raw = rawSample();
    std::istringstream in(zlibDeflateRaw(raw), std::ios::binary);
    std::ostringstream out(std::ios::binary);
    tamber::Compressor::decompress(in, out);
    EXPECT_EQ(out.str(), raw);

    std::istringstream empty(zlibDeflateRaw(""), std::ios::binary);
    std::ostringstream nothing;
    tamber::Compressor::decompress(empty, nothing);
    EXPECT_EQ(nothing.str(), "");

    std::istringstream broken(zlibDeflateRaw(raw), std::ios::binary);
    broken.setstate(std::ios::failbit);
    std::ostringstream sink;
    EXPECT_EQ(failureText([&] { tamber::Compressor::decompress(broken, sink); }), "Can't read decompress source");
}

TEST(RecordFiles, PathsNamesAndFailures) {
    SoundFile f;
    fillSample(f);
    EXPECT_EQ(failureText([&] { f.load(); }), "Load: File name not set");
    EXPECT_EQ(failureText([&] { f.save(); }), "Save: File name not set");
    EXPECT_EQ(failureText([&] { f.load("/nonexistent/dir/realms.dat"); }),
              "Can't read file \"/nonexistent/dir/realms.dat\": No such file or directory");
    // load stores the path before it tries to open it, so the name stays after a failure.
    EXPECT_EQ(f.getFileName(), "/nonexistent/dir/realms.dat");
    EXPECT_EQ(failureText([&] { f.saveAs("/nonexistent/dir/out.dat"); }),
              "Can't write to file: \"/nonexistent/dir/out.dat\"");
    // A full disk is no successful save.
    if (std::filesystem::exists("/dev/full")) {
        // Writes to this Linux device fail with no space left, which may surface only when
        // buffered data is flushed.
        EXPECT_THROW(f.saveAs("/dev/full"), std::runtime_error);
    }

    const std::string first = tempPath("first.dat"), second = tempPath("second.dat");
    f.saveAs(first);
    SoundFile g;
    g.setGameVersion(GameVersion::Classic);
    g.load(first);
    g.saveAs(second);
    EXPECT_EQ(g.getFileName(), first) << "saveAs leaves the loaded path";
    g.Sounds.resize(3);
    // save goes to the loaded path, first, so first ends with 3 sounds and second keeps 200.
    g.save();
    SoundFile h;
    h.setGameVersion(GameVersion::Classic);
    h.load(second);
    EXPECT_EQ(h.Sounds.size(), 200u);
    h.load(first); // the second file is closed before the first opens
    EXPECT_EQ(h.Sounds.size(), 3u);
    h.freelock();
    std::filesystem::remove(first);
    std::filesystem::remove(second);
}

// A record bracketed by the compressor, with zlib's memory refused at its set-up.
struct Starved : tamber::ISerializable {
    tamber::Compressor compressor{this};
    int32_t value = 5;
    void serializeObject() override {
        {
            // The inner braces disarm the ceiling as soon as beginCompression returns or throws,
            // so the error handling and the test itself can allocate again.
            alloc_guard::Ceiling ceiling(2048); // the stream object fits, zlib's state does not
            compressor.beginCompression();
        }
        serialize<int32_t>(value);
        compressor.endCompression();
    }
};

TEST(Compression, AFailedSetUpThrowsAndLeavesTheStreamAlone) {
    Starved reader;
    // The stream is valid and holds 9, so a value still at 5 proves that nothing was read after
    // the failed set-up.
    std::istringstream in(zlibDeflateRaw(le<int32_t>(9)), std::ios::binary);
    testing::internal::CaptureStderr();
    EXPECT_EQ(failureText([&] { reader.readObject(in); }), "zlib: Z_MEM_ERROR: insufficient memory");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zlib decompression failed with error code: zlib: Z_MEM_ERROR: insufficient memory\n");
    EXPECT_EQ(reader.value, 5);

    Starved writer;
    std::ostringstream out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(failureText([&] { writer.writeObject(out); }), "zlib: Z_MEM_ERROR: insufficient memory");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Zlib compression failed with error code: zlib: Z_MEM_ERROR: insufficient memory\n");
    EXPECT_EQ(out.str(), "");
}

} // namespace

namespace {

// Fields of 1, 2, 4 and 9 bytes in turn, past two window lengths of the inflater, so fields end on,
// and cross, every boundary of its buffer.
struct Mixed : tamber::ISerializable {
    std::vector<uint32_t> values;
    void serializeObject() override {
        uint32_t count = 0;
        serializeSize<uint32_t>(count, values.size());
        // When reading, count has just come from the stream and sizes the list; when writing, the
        // list already has its values and assigning would wipe them.
        if (isOperation(OpRead)) values.assign(count, 0);
        for (size_t i = 0; i < values.size(); ++i) {
            uint32_t& v = values[i];
            // Four values take 1 + 2 + 4 + 9 = 16 bytes. The 1- and 2-byte cases go through a
            // local of the field's width and store it back, which leaves a written value unchanged
            // only if it fits that width.
            switch (i % 4) {
            case 0: {
                uint8_t b = static_cast<uint8_t>(v);
                serialize<uint8_t>(b);
                v = b;
                break;
            }
            case 1: {
                uint16_t h = static_cast<uint16_t>(v);
                serialize<uint16_t>(h);
                v = h;
                break;
            }
            case 2: serialize<uint32_t>(v); break;
            default: {
                std::array<uint8_t, 9> wide{};
                std::memcpy(wide.data(), &v, sizeof v);
                serialize(wide);
                std::memcpy(&v, wide.data(), sizeof v);
                break;
            }
            }
        }
    }
};

} // namespace

TEST(Compression, FieldsAcrossTheInflaterWindowReadBackExactly) {
    Packed<Mixed> source;
    uint32_t x = 12345;
    // The values average 4 bytes, so this many of them fill two buffers: if the buffer had 4096
    // bytes, 2 * 4096 / 4 = 2048 values would make 8192 bytes, and the 7 extra go past that.
    for (size_t i = 0; i < 2 * tamber::kZlibBufferBytes / 4 + 7; ++i) {
        x = x * 1103515245u + 12345u;
        // Each value is cut to its field's width beforehand; otherwise writing would change source
        // itself through the store-back in serializeObject.
        const uint32_t widths[] = {0xFFu, 0xFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        source.record.values.push_back(x & widths[i % 4]);
    }
    std::ostringstream out(std::ios::binary);
    source.writeObject(out);
    const std::string packed = out.str();

    Packed<Mixed> back;
    std::istringstream in(packed, std::ios::binary);
    back.readObject(in);
    EXPECT_EQ(back.record.values, source.record.values);

    // Read raw, the same bytes give the same values: the window and the stream agree.
    std::ostringstream plain(std::ios::binary);
    source.record.writeObject(plain);
    Mixed direct;
    std::istringstream rawIn(plain.str(), std::ios::binary);
    direct.readObject(rawIn);
    EXPECT_EQ(direct.values, source.record.values);
}

// Bytes in memory that a stream can go back to the start of but cannot measure, as the inflater
// cannot: a plain read of them knows no more of its bytes left than an inflated one does.
struct UnmeasuredBytes : std::streambuf {
    explicit UnmeasuredBytes(std::string b) : bytes(std::move(b)) { rewind(); }
    void rewind() { setg(bytes.data(), bytes.data(), bytes.data() + bytes.size()); }
    pos_type seekpos(pos_type at, std::ios_base::openmode) override {
        // Position 0 is the only seek that works; -1 is the stream library's mark for failure.
        if (at != pos_type(0)) return pos_type(off_type(-1));
        rewind();
        return at;
    }
    // tellg asks through this function, so with -1 from every call the reader cannot learn how
    // many bytes are left.
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(off_type(-1)); }
    std::string bytes;
};

// Fields, fixed strings and counts read through the inflater end as the same bytes read plainly end:
// cut anywhere, both reads fail with the same text and hold the same records (a short read keeps
// what arrived), and whole, both hold the whole file.
TEST(Compression, ACutInflatedReadEndsAsThePlainReadOfTheSameBytes) {
    const std::string raw = rawSample();
    std::vector<size_t> cuts;
    for (size_t k = 0; k < 40; ++k) cuts.push_back(k);
    for (size_t k = 40; k < raw.size(); k += 89) cuts.push_back(k);
    cuts.push_back(raw.size() - 1);
    cuts.push_back(raw.size());
    for (const size_t k : cuts) {
        const std::string bytes = raw.substr(0, k);
        SoundFile plain;
        plain.setGameVersion(GameVersion::Classic);
        plain.RawMode = true;
        UnmeasuredBytes plainBytes(bytes);
        std::istream plainIn(&plainBytes);
        const std::string plainText = failureText([&] { plain.readObject(plainIn); });

        SoundFile packed;
        packed.setGameVersion(GameVersion::Classic);
        // The cut bytes are deflated into a complete stream, so zlib finds no fault and only the
        // records run out of data.
        std::istringstream packedIn(zlibDeflateRaw(bytes), std::ios::binary);
        const std::string packedText = failureText([&] { packed.readObject(packedIn); });

        EXPECT_EQ(packedText, plainText) << "cut at " << k;
        EXPECT_TRUE(sameSounds(packed, plain)) << "cut at " << k;
        // Without this check two reads that failed alike on the whole file would pass.
        if (k == raw.size()) {
            EXPECT_EQ(plainText, "(no failure)");
        }
    }
}
