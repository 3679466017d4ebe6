/*
 * Turns an archive file into an id-to-range index over its bytes, and reads entries and
 * little-endian numbers from them. DrsOpen clears the archive, fills it from a mapping or a whole
 * read, and hands it to DrsIndex, which checks records before storing them. Lookups depend on that
 * index, so bytes replaced by hand need DrsIndex again.
 */
#include "platform/Drs.h"

#include "core/Files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace HAL {

namespace {

// Checks no bounds: callers must have shown that at + 4 lies within the bytes. Bytes 2C 01 00 00
// give 300.
uint32_t U32At(const uint8_t* bytes, uint64_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The file mapped read-only, with the same refusals as Save::ReadBytes; false and *why on a refusal, or
// false with *why null where it cannot be mapped (read it whole instead).
bool Map(const std::string& path, DrsArchive& archive, const char** why) {
    *why = nullptr;
    // O_NONBLOCK keeps the open from waiting on a pipe with no writer; the fstat below then
    // refuses it as not regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = Save::kCannotOpen;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) *why = Save::kNotRegular;
    else if (st.st_size < 0 || uint64_t(st.st_size) > kDrsMostBytes) *why = Save::kTooLarge;
    void* at = MAP_FAILED;
    const uint64_t size = *why ? 0 : uint64_t(st.st_size);
    // An empty file is not mapped, since mmap fails on length zero; it returns false with no
    // reason and is read whole.
    if (size > 0) at = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return false;
    // The mapping outlives the closed descriptor and is unmapped when the last shared copy goes.
    archive.mapped = std::shared_ptr<const uint8_t>(static_cast<const uint8_t*>(at), [size](const uint8_t* p) {
        ::munmap(const_cast<uint8_t*>(p), size_t(size));
    });
    archive.mapped_size = size;
    return true;
}

} // namespace

bool DrsIndex(DrsArchive& archive) {
    archive.entries.clear();
    const uint8_t* bytes = archive.Data();
    const uint64_t length = archive.Size();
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
            // Only this entry is dropped, not the archive. The sum is taken in 64 bits, as two
            // large 32-bit values could wrap to a small one.
            if (uint64_t{offset} + size > length) continue;
            archive.entries.try_emplace(id, DrsEntry{offset, size});
        }
    }
    return true;
}

bool DrsOpen(const std::string& path, DrsArchive& archive, bool map) {
    archive.bytes.clear();
    archive.mapped.reset();
    archive.mapped_size = 0;
    archive.entries.clear();
    const char* why = nullptr;
    // The whole read is tried only if Map gave no reason; a file it refused is not opened again.
    if (!(map && Map(path, archive, &why)) && (why || !Save::ReadBytes(path, archive.bytes, kDrsMostBytes, &why))) {
        if (why == Save::kCannotOpen)
            std::fprintf(stderr, "[HAL] Cannot open DRS: %s\n", path.c_str());
        else
            std::fprintf(stderr, "[HAL] Cannot read DRS: %s (%s)\n", path.c_str(), why);
        return false;
    }
    if (archive.Size() < kDrsHeaderBytes) {
        archive.bytes.clear();
        archive.mapped.reset();
        archive.mapped_size = 0;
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
    // Tested again because the archive's bytes may have changed since it was indexed.
    if (!entry || uint64_t{entry->offset} + entry->size > archive.Size()) return false;
    const auto* start = reinterpret_cast<const char*>(archive.Data()) + entry->offset;
    out.assign(start, entry->size);
    return true;
}

bool ReadU32(const std::vector<uint8_t>& bytes, uint64_t position, uint32_t& out) {
    // Subtracting after the first test avoids the wrap that position + 4 could have near the top
    // of the range.
    if (position > bytes.size() || bytes.size() - position < 4) return false;
    out = U32At(bytes.data(), position);
    return true;
}

} // namespace HAL
