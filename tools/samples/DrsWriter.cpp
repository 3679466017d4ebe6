/*
 * Builds a whole resource archive in memory: a first pass checks the tables and adds up the size,
 * then the header, table records, entry lists and entry bytes are appended in that order. Offsets
 * are worked out before the data they point to is written, so the later loops must walk the tables
 * and entries in the same order.
 */
#include "tools/samples/DrsWriter.h"

#include <set>

namespace Samples {

Bytes DrsBytes(const std::vector<DrsTableIn>& tables, std::string& reason) {
    reason.clear();
    if (tables.size() > kDrsMaxTablesOut) {
        reason = std::to_string(tables.size()) + " tables, more than an archive holds";
        return {};
    }
    std::set<uint32_t> ids;
    uint64_t lists = 64 + 12 * uint64_t(tables.size());
    uint64_t end = lists;
    for (const DrsTableIn& t : tables) {
        for (const DrsEntryIn& e : t.entries) {
            if (!ids.insert(e.id).second) {
                reason = "entry " + std::to_string(e.id) + " twice";
                return {};
            }
            end += 12 + e.bytes.size();
        }
    }
    // Offsets and sizes are stored as u32, so the sum is kept in 64 bits and checked before any
    // cast.
    if (end > 0xFFFFFFFFull) {
        reason = "the archive would pass 4 GiB";
        return {};
    }
    Bytes b;
    b.reserve(size_t(end));
    PutText(b, "Fieldmarch sample archive");
    b.resize(56, 0);
    PutU32(b, uint32_t(tables.size()));
    PutU32(b, 0);  // the first entry's offset, set below
    uint64_t list_at = lists;
    for (const DrsTableIn& t : tables) {
        PutU32(b, t.kind);
        PutU32(b, uint32_t(list_at));
        PutU32(b, uint32_t(t.entries.size()));
        list_at += 12 * uint64_t(t.entries.size());
    }
    SetU32(b, 60, uint32_t(list_at));  // where the first entry's bytes begin
    // One table with entries of 5 and 7 bytes puts its list at 64 + 12 = 76 and the bytes at 76 +
    // 24 = 100, so the entries start at 100 and 105 and the file ends at 112.
    uint64_t at = list_at;
    for (const DrsTableIn& t : tables) {
        for (const DrsEntryIn& e : t.entries) {
            PutU32(b, e.id);
            PutU32(b, uint32_t(at));
            PutU32(b, uint32_t(e.bytes.size()));
            at += e.bytes.size();
        }
    }
    for (const DrsTableIn& t : tables) {
        for (const DrsEntryIn& e : t.entries) b.insert(b.end(), e.bytes.begin(), e.bytes.end());
    }
    return b;
}

} // namespace Samples
