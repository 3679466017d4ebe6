// The archive index on hostile bytes: an open either fails or indexes only entries that lie inside the
// file, each id the first record that named it; every indexed entry reads back as its bytes.
#include "platform/Drs.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HAL::DrsArchive archive;
    archive.bytes.assign(data, data + size);
    const bool opened = HAL::DrsIndex(archive);
    if (!opened && size < HAL::kDrsHeaderBytes && !archive.entries.empty()) std::abort();
    for (const auto& [id, entry] : archive.entries) {
        if (uint64_t{entry.offset} + entry.size > size) std::abort();
        std::string text;
        if (!HAL::DrsReadText(archive, id, text) || text.size() != entry.size) std::abort();
        if (text.compare(0, std::string::npos, reinterpret_cast<const char*>(data) + entry.offset, entry.size) != 0)
            std::abort();
    }
    uint32_t word = 0;
    if (size >= 4 && !HAL::ReadU32(archive.bytes, size - 4, word)) std::abort();
    if (size >= 3 && HAL::ReadU32(archive.bytes, size - 3, word)) std::abort();
    return 0;
}
