// The scenario reader on arbitrary bytes, twice: as a whole file, and as an inflated body (the first
// byte picks the version text; the rest is deflated here and put behind a header), so that the body's
// sections are reached without the fuzzer having to make DEFLATE streams. Every input ends in a record
// or a reason, never a crash or an unbounded allocation; a record that reads keeps the reader's
// invariants, reads the same twice, and is written to a file that reads back and writes the same again.
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kVersions[] = {"1.14", "1.15", "1.16", "1.17", "1.18", "1.19", "1.20", "1.21", "1.22"};

std::vector<uint8_t> AsFile(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(kVersions[data[0] % 9], kVersions[data[0] % 9] + 4);
    file.insert(file.end(), {0, 0, 0, 0});
    z_stream zs{};
    if (deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::vector<uint8_t> packed(deflateBound(&zs, uLong(size)));
    zs.next_in = const_cast<Bytef*>(data + 1);
    zs.avail_in = uInt(size - 1);
    zs.next_out = packed.data();
    zs.avail_out = uInt(packed.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
    file.insert(file.end(), packed.begin(), packed.begin() + ptrdiff_t(zs.total_out));
    deflateEnd(&zs);
    return file;
}

void Check(const std::vector<uint8_t>& bytes) {
    Scenario::File file;
    std::string why;
    if (!Scenario::Read(bytes, file, &why)) {
        if (why.empty()) std::abort();
        return;
    }
    if (file.terrain.size() != size_t(file.width) * file.height || file.elevation.size() != file.terrain.size()) std::abort();
    if (file.kept.seat_tail_records.size() % 28 != 0) std::abort();
    for (const auto& player : file.players)
        if (player.disabled_techs.size() > 60 || player.disabled_units.size() > 60 || player.disabled_buildings.size() > 60) std::abort();
    Scenario::File again;
    if (!Scenario::Read(bytes, again) || !(again == file)) std::abort();
    // Written back it reads, and one write reaches the writer's fixpoint.
    std::vector<uint8_t> written;
    if (!Scenario::Write(file, written, &why)) {
        if (why.empty()) std::abort();
        return;
    }
    Scenario::File back;
    std::vector<uint8_t> rewritten;
    if (!Scenario::Read(written, back) || !Scenario::Write(back, rewritten) || rewritten != written) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(std::vector<uint8_t>(data, data + size));
    if (size > 0) Check(AsFile(data, size));
    return 0;
}
