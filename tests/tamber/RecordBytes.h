// Hand-built record bytes and the read / write / size round trip the record tests share.
#pragma once

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "deps/tamberutils/src/core/GameVersion.h"

namespace tambertest {

// Little-endian bytes laid out field by field, the way the tests read the formats.
struct Bytes {
    std::string data;

    template <class T> Bytes& put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        data.append(raw, sizeof(T));
        return *this;
    }
    Bytes& i8(int v) { return put<int8_t>(static_cast<int8_t>(v)); }
    Bytes& u8(int v) { return put<uint8_t>(static_cast<uint8_t>(v)); }
    Bytes& i16(int v) { return put<int16_t>(static_cast<int16_t>(v)); }
    Bytes& u16(int v) { return put<uint16_t>(static_cast<uint16_t>(v)); }
    Bytes& i32(int32_t v) { return put<int32_t>(v); }
    Bytes& u32(uint32_t v) { return put<uint32_t>(v); }
    Bytes& f32(float v) { return put<float>(v); }
    // N bytes: the text, then zeros (cut at N).
    Bytes& fixed(const std::string& text, std::size_t n)
    {
        std::string block(n, '\0');
        std::memcpy(block.data(), text.data(), std::min(n, text.size()));
        data += block;
        return *this;
    }
    Bytes& debug(const std::string& text) { return u16(0x0A60).u16(static_cast<int>(text.size())).raw(text); }
    Bytes& raw(const std::string& bytes)
    {
        data += bytes;
        return *this;
    }
};

inline tamber::GameVersion V(int v) { return static_cast<tamber::GameVersion>(v); }
// How many dialects a record is read and written in.
inline constexpr int kVersions = tamber::kLastGameVersion + 1;

template <class R> std::string written(R& record)
{
    std::ostringstream out;
    record.writeObject(out);
    return out.str();
}

// Reads `bytes` into `record` in version v and expects every byte consumed.
template <class R> void readAll(R& record, int v, const std::string& bytes)
{
    record.setGameVersion(V(v));
    std::istringstream in(bytes);
    record.readObject(in);
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size())) << "version " << v;
}

// bytes -> read -> write gives the same bytes, and the size operation agrees.
template <class R> void expectRoundTrip(R& record, int v, const std::string& bytes)
{
    readAll(record, v, bytes);
    EXPECT_EQ(record.objectSize(), bytes.size()) << "version " << v;
    EXPECT_EQ(written(record), bytes) << "version " << v;
}

// compareTo without its message when equal; the message becomes the failure text otherwise.
template <class R> testing::AssertionResult same(const R& a, const R& b)
{
    testing::internal::CaptureStdout();
    const bool equal = a.compareTo(b);
    const std::string message = testing::internal::GetCapturedStdout();
    if (equal)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << message;
}

} // namespace tambertest
