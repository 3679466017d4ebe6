#include "platform/Drs.h"

#include "core/Files.h"

#include <cstdio>

namespace HAL {

namespace {

uint32_t U32At(const std::vector<uint8_t>& bytes, uint64_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

} // namespace

bool DrsIndex(DrsArchive& archive) {
    archive.entries.clear();
    const std::vector<uint8_t>& bytes = archive.bytes;
    const uint64_t length = bytes.size();
    if (length < kDrsHeaderBytes) return false;
    const uint32_t tables = U32At(bytes, 56);
    if (tables > kDrsMaxTables) return false;
    for (uint32_t i = 0; i < tables; ++i) {
        const uint64_t record = kDrsHeaderBytes + uint64_t{kDrsRecordBytes} * i;
        if (record + kDrsRecordBytes > length) return false;
        const uint64_t list = U32At(bytes, record + 4);
        const uint64_t count = U32At(bytes, record + 8);
        // The whole list must lie in the file; checking its end once also bounds the loop below. A
        // table of no entries has no list to read, wherever its offset points.
        if (count != 0 && list + kDrsRecordBytes * count > length) return false;
        for (uint64_t j = 0; j < count; ++j) {
            const uint64_t at = list + kDrsRecordBytes * j;
            const uint32_t id = U32At(bytes, at);
            const uint32_t offset = U32At(bytes, at + 4);
            const uint32_t size = U32At(bytes, at + 8);
            if (uint64_t{offset} + size > length) continue;
            archive.entries.try_emplace(id, DrsEntry{offset, size});
        }
    }
    return true;
}

bool DrsOpen(const std::string& path, DrsArchive& archive) {
    archive.bytes.clear();
    archive.entries.clear();
    const char* why = nullptr;
    if (!Save::ReadBytes(path, archive.bytes, kDrsMostBytes, &why)) {
        if (why == Save::kCannotOpen)
            std::fprintf(stderr, "[HAL] Cannot open DRS: %s\n", path.c_str());
        else
            std::fprintf(stderr, "[HAL] Cannot read DRS: %s (%s)\n", path.c_str(), why);
        return false;
    }
    if (archive.bytes.size() < kDrsHeaderBytes) {
        archive.bytes.clear();
        return false;
    }
    return DrsIndex(archive);
}

const DrsEntry* DrsEntryOf(const DrsArchive& archive, uint32_t id) {
    const auto found = archive.entries.find(id);
    return found == archive.entries.end() ? nullptr : &found->second;
}

bool DrsReadText(const DrsArchive& archive, uint32_t id, std::string& out) {
    const DrsEntry* entry = DrsEntryOf(archive, id);
    if (!entry || uint64_t{entry->offset} + entry->size > archive.bytes.size()) return false;
    const auto* start = reinterpret_cast<const char*>(archive.bytes.data()) + entry->offset;
    out.assign(start, entry->size);
    return true;
}

bool ReadU32(const std::vector<uint8_t>& bytes, uint64_t position, uint32_t& out) {
    if (position > bytes.size() || bytes.size() - position < 4) return false;
    out = U32At(bytes, position);
    return true;
}

} // namespace HAL
