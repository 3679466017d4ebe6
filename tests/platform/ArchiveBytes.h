// Byte builders for archive fixtures: little-endian numbers appended one by one, and an archive of one
// table laid out the plain way (header, table record, entry list, entry bytes).
#pragma once

#include "platform/Drs.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace fm_test {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void PutU32(Bytes& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

inline void SetU32(Bytes& b, size_t at, uint32_t v) {
    for (int s = 0; s < 4; ++s) b[at + s] = uint8_t(v >> (8 * s));
}

// One table holding the entries in order, their bytes after the entry list.
inline Bytes DrsOf(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
    Bytes b(56, 'x');
    PutU32(b, 1);
    PutU32(b, 0);
    PutU32(b, 0x20706C73);
    PutU32(b, 76);
    PutU32(b, uint32_t(entries.size()));
    uint32_t at = 76 + 12 * uint32_t(entries.size());
    for (const auto& [id, bytes] : entries) {
        PutU32(b, id);
        PutU32(b, at);
        PutU32(b, uint32_t(bytes.size()));
        at += uint32_t(bytes.size());
    }
    for (const auto& e : entries) b.insert(b.end(), e.second.begin(), e.second.end());
    return b;
}

inline HAL::DrsArchive ArchiveOf(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
    HAL::DrsArchive archive;
    archive.bytes = DrsOf(entries);
    HAL::DrsIndex(archive);
    return archive;
}

} // namespace fm_test
