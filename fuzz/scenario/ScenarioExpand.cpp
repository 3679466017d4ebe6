// Scenario::Expand on arbitrary bytes: a refusal with a reason, or the stored header followed by exactly
// what zlib's own one-pass inflation of the rest gives.
#include "scenario/file/Reader.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> out;
    std::string why;
    if (!Scenario::Expand(bytes, out, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    const size_t head = 8 + (size_t(data[4]) | size_t(data[5]) << 8 | size_t(data[6]) << 16 | size_t(data[7]) << 24);
    if (out.size() < head || !std::equal(data, data + head, out.begin())) std::abort();
    // zlib over the rest, into a buffer as large as Expand's answer and one byte more.
    std::vector<uint8_t> want(out.size() - head + 1);
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) std::abort();
    zs.next_in = const_cast<Bytef*>(data + head);
    zs.avail_in = uInt(size - head);
    zs.next_out = want.data();
    zs.avail_out = uInt(want.size());
    const int code = inflate(&zs, Z_FINISH);
    const size_t got = want.size() - zs.avail_out;
    inflateEnd(&zs);
    if (code != Z_STREAM_END || got != out.size() - head || !std::equal(want.begin(), want.begin() + ptrdiff_t(got), out.begin() + ptrdiff_t(head)))
        std::abort();
    return 0;
}
