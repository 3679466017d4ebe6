// The body compressor on arbitrary bytes: zlib's raw inflation gives them back exactly, the stream ends
// at its last byte, a second call gives the same stream, and the size stays within what nine-bit
// literals cost.
#include "scenario/file/Deflate.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> packed = Scenario::Deflate(data, size);
    if (packed.size() > size + size / 8 + 3) std::abort();
    std::vector<uint8_t> back(size + 1);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) std::abort();
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = uInt(packed.size());
    zs.next_out = back.data();
    zs.avail_out = uInt(back.size());
    const int code = inflate(&zs, Z_FINISH);
    const size_t got = back.size() - zs.avail_out;
    const bool whole = code == Z_STREAM_END && zs.avail_in == 0;
    inflateEnd(&zs);
    if (!whole || got != size || (size > 0 && !std::equal(data, data + size, back.begin()))) std::abort();
    if (Scenario::Deflate(data, size) != packed) std::abort();
    return 0;
}
