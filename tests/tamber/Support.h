// Small helpers of the record-library tests: a record whose format is a lambda, byte helpers and a
// compressed test file of sounds.
#pragma once

#include "deps/tamberutils/src/core/Compressor.h"
#include "deps/tamberutils/src/core/IFile.h"
#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/Sound.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tamber_test {

using tamber::GameVersion;

// A record whose format is whatever the test says, with every primitive reachable.
struct Probe : tamber::ISerializable {
    std::function<void(Probe&)> format;
    explicit Probe(std::function<void(Probe&)> f = {}) : format(std::move(f)) {}
    void serializeObject() override {
        if (format) format(*this);
    }
    // Runs `body` as a read of `in` (null: a read whose stream is missing) outside readObject.
    template <typename F> void readingFrom(std::istream* in, F body) {
        tamber::SerialRun run;
        run.in = in;
        run.op = OpRead;
        tamber::SerialRunScope scope(*this, &run);
        body();
    }
    // Takes the input stream away from the read in progress.
    void dropInput() { currentRun()->in = nullptr; }
    using ISerializable::isOperation;
    using ISerializable::read;
    using ISerializable::readString;
    using ISerializable::serialize;
    using ISerializable::serializeDebugString;
    using ISerializable::serializeSize;
    using ISerializable::strnlen;
    using ISerializable::tellg;
    using ISerializable::write;
    using ISerializable::writeString;
};

// A record followed by two trailing bytes: input cut anywhere before the last byte must throw (a
// read running short in the very last primitive is reported by nothing).
template <typename R> struct Framed : tamber::ISerializable {
    R record;
    uint8_t trailer[2] = {0x5A, 0xA5};
    void serializeObject() override {
        serialize<R>(record);
        serialize<uint8_t>(trailer[0]);
        serialize<uint8_t>(trailer[1]);
    }
};

// A record read and written through whole-stream raw deflate.
template <typename R> struct Packed : tamber::ISerializable {
    R record;
    tamber::Compressor compressor{this};
    void serializeObject() override {
        compressor.beginCompression();
        serialize<R>(record);
        compressor.endCompression();
    }
};

inline std::string bytesOf(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

template <typename T> std::string le(T value) { return bytesOf(&value, sizeof value); }

// Bytes that writeObject produces for `record` in version v.
template <typename R> std::string written(R& record, GameVersion v) {
    record.setGameVersion(v);
    std::ostringstream out(std::ios::binary);
    record.writeObject(out);
    return out.str();
}

// Reads `record` from `bytes` in version v; answers the bytes consumed.
template <typename R> size_t readFrom(R& record, const std::string& bytes, GameVersion v) {
    record.setGameVersion(v);
    std::istringstream in(bytes, std::ios::binary);
    record.readObject(in);
    in.clear();
    return static_cast<size_t>(in.tellg());
}

// A compressed record file: an 8-byte version text, a uint16 count, sounds. RawMode skips the
// compression, so the same class gives the raw bytes to compare with.
class SoundFile : public tamber::IFile {
public:
    std::string FileVersion = "VER 5.7";
    std::vector<tamber::Sound> Sounds;
    bool RawMode = false;

    void setGameVersion(GameVersion v) override {
        ISerializable::setGameVersion(v);
        for (tamber::Sound& s : Sounds) s.setGameVersion(v);
    }
    void serializeObject() override {
        if (!RawMode) compressor.beginCompression();
        serialize<std::string>(FileVersion, 8);
        uint16_t count = 0;
        serializeSize<uint16_t>(count, Sounds.size());
        serialize<tamber::Sound>(Sounds, count);
        if (!RawMode) compressor.endCompression();
    }

private:
    tamber::Compressor compressor{this};
};

} // namespace tamber_test
