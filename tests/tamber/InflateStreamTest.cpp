// The inflating stream buffer against zlib's own one-shot inflation of the same raw deflate stream,
// over output buffer sizes from 1 byte to 1 MiB: whatever the buffer, every inflated byte comes out.
#include "deps/tamberutils/src/core/ZlibStream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string deflateRawAt(const std::string& in, int level) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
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

// zlib in one call, the output buffer as large as the original data.
std::string oneShotInflate(const std::string& packed, size_t expected) {
    z_stream zs{};
    EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
    std::string out(expected + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    inflateEnd(&zs);
    return out;
}

std::string throughBuffer(const std::string& packed, size_t bufferBytes) {
    std::stringbuf source(packed, std::ios::in | std::ios::binary);
    tamber::InflateStreamBuf inflating(&source, UINT64_MAX, bufferBytes);
    std::string out;
    char chunk[65536];
    for (;;) {
        const std::streamsize got = inflating.sgetn(chunk, sizeof chunk);
        if (got <= 0) break;
        out.append(chunk, static_cast<size_t>(got));
    }
    EXPECT_EQ(inflating.inflatedBytes(), out.size());
    return out;
}

// Deterministic bytes that deflate only partly (short repeats among noise).
std::string mixedBytes(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = (x & 3) != 0 ? static_cast<char>('a' + (x >> 8) % 4) : static_cast<char>(x >> 16);
    }
    return s;
}

struct Case {
    const char* what;
    std::string data;
    int level;
};

// Every size up to `dense`; above it powers of two with their neighbours and every `stride`-th size.
std::vector<size_t> bufferSizes(size_t dense, size_t stride) {
    std::set<size_t> sizes;
    for (size_t n = 1; n <= dense; ++n) sizes.insert(n);
    for (size_t p = 1; p <= (size_t{1} << 20); p <<= 1) {
        sizes.insert(p - 1 > 0 ? p - 1 : 1);
        sizes.insert(p);
        if (p + 1 <= (size_t{1} << 20)) sizes.insert(p + 1);
    }
    for (size_t n = dense; n <= (size_t{1} << 20); n += stride) sizes.insert(n);
    return {sizes.begin(), sizes.end()};
}

TEST(InflateStream, SmallStreamsComeOutWholeThroughEveryBufferSize) {
    const Case cases[] = {
        {"empty", "", 6},
        {"one byte", "x", 6},
        {"three bytes", "abc", 6},
        {"a run", std::string(700, 'A'), 9},
        {"mixed", mixedBytes(3000), 6},
        {"stored", mixedBytes(2000), 0},
    };
    for (const Case& c : cases) {
        const std::string packed = deflateRawAt(c.data, c.level);
        const std::string expected = oneShotInflate(packed, c.data.size());
        ASSERT_EQ(expected, c.data) << c.what;
        // Past the inflated size every buffer behaves alike: all sizes up to 4 KiB, then the sample.
        for (size_t bytes : bufferSizes(4096, 65521)) {
            const std::string got = throughBuffer(packed, bytes);
            ASSERT_EQ(got.size(), expected.size()) << c.what << ", buffer of " << bytes;
            ASSERT_EQ(got, expected) << c.what << ", buffer of " << bytes;
        }
    }
}

TEST(InflateStream, StreamsPastOneMebibyteComeOutWholeThroughSampledBufferSizes) {
    const Case cases[] = {
        {"a run one past 1 MiB", std::string((size_t{1} << 20) + 1, 'A'), 6},
        {"mixed one past 1 MiB", mixedBytes((size_t{1} << 20) + 1), 6},
    };
    for (const Case& c : cases) {
        const std::string packed = deflateRawAt(c.data, c.level);
        const std::string expected = oneShotInflate(packed, c.data.size());
        ASSERT_EQ(expected, c.data) << c.what;
        // Tiny buffers cost one zlib call per byte: all sizes to 32, then the sample.
        for (size_t bytes : bufferSizes(32, 65521)) {
            const std::string got = throughBuffer(packed, bytes);
            ASSERT_EQ(got.size(), expected.size()) << c.what << ", buffer of " << bytes;
            ASSERT_EQ(got, expected) << c.what << ", buffer of " << bytes;
        }
    }
}

TEST(InflateStream, ACutStreamEndsWithoutInventingBytes) {
    const std::string data = mixedBytes(50000);
    const std::string packed = deflateRawAt(data, 6);
    for (size_t keep : {size_t{0}, size_t{1}, packed.size() / 2, packed.size() - 1}) {
        for (size_t bytes : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
            std::string got;
            try {
                got = throughBuffer(packed.substr(0, keep), bytes);
            } catch (const std::ios_base::failure&) {
                continue; // a cut inside a block may read as corrupt data
            }
            // The last byte may hold no more than the end-of-block code.
            if (keep <= packed.size() / 2) {
                EXPECT_LT(got.size(), data.size()) << keep << ", " << bytes;
            }
            EXPECT_EQ(got, data.substr(0, got.size())) << keep << ", " << bytes;
        }
    }
}

} // namespace
