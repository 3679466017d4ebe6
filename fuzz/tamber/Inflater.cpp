// The inflating stream on arbitrary bytes: it ends in its output or a zlib failure, and what it hands
// out is exactly what zlib's own inflation of the same bytes gives.
#include "deps/tamberutils/src/core/ZlibStream.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ios>
#include <sstream>
#include <string>

namespace {

constexpr size_t kMostOutput = size_t{8} << 20;

// zlib in one pass over all the input; false when it reports corrupt data.
bool zlibInflate(const std::string& packed, std::string& out) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) std::abort();
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    char chunk[4096];
    int code = Z_OK;
    while (code == Z_OK && out.size() <= kMostOutput) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        code = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    return code == Z_OK || code == Z_STREAM_END || code == Z_BUF_ERROR;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the output buffer size: tiny buffers are where bytes went missing.
    const size_t bufferBytes = size_t{1} + (data[0] % 8 == 0 ? 65536 : data[0] % 17);
    const std::string packed(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string expected;
    const bool valid = zlibInflate(packed, expected);

    std::stringbuf source(packed, std::ios::in | std::ios::binary);
    std::string got;
    bool failed = false;
    try {
        tamber::InflateStreamBuf inflating(&source, kMostOutput, bufferBytes);
        char chunk[4096];
        for (;;) {
            const std::streamsize n = inflating.sgetn(chunk, sizeof chunk);
            if (n <= 0) break;
            got.append(chunk, static_cast<size_t>(n));
        }
    } catch (const std::ios_base::failure&) {
        failed = true;
    }
    if (expected.size() > kMostOutput) return 0; // the cap stopped one of the two
    if (valid && (failed || got != expected)) std::abort();
    if (!valid && !failed) std::abort();
    return 0;
}
