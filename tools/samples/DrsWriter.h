// Samples::Drs — writes resource archives: numbered entries grouped into typed tables, in the layout the
// game's archive reader takes (56 bytes of identification, u32 table count, u32 first-entry offset, the
// table records {u32 kind, u32 entry-list offset, u32 entry count}, the entry lists {u32 id, u32 offset,
// u32 size}, then the entries' bytes, each table's entries in the order given).
#pragma once

#include "tools/samples/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

struct DrsEntryIn {
    uint32_t id = 0;
    Bytes bytes;
};

struct DrsTableIn {
    uint32_t kind = 0;  // four characters, low byte first (DrsKind); the reader does not look at it
    std::vector<DrsEntryIn> entries;
};

inline constexpr uint32_t kDrsMaxTablesOut = 64;  // the most tables a reader takes

// The kind tag of four characters, first character in the low byte.
constexpr uint32_t DrsKind(const char (&tag)[5]) {
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
           uint32_t(uint8_t(tag[3])) << 24;
}

// The archive's bytes; "" in reason on success. Refused (empty bytes and a reason): more than 64 tables,
// an id used twice (readers keep only the first), or a file past 4 GiB.
Bytes DrsBytes(const std::vector<DrsTableIn>& tables, std::string& reason);

} // namespace Samples
