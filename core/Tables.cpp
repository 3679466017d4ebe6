/*
 * Keeps a load counter, by which Current knows its Set is stale, and one hash per table. Loaded
 * updates both; ContentHash folds the hashes into one number under the mutex.
 */
#include "core/Tables.h"

#include <array>
#include <atomic>
#include <mutex>

namespace Core::Tables {

namespace {

constexpr uint64_t kStart = 0xCBF29CE484222325ull;
constexpr uint64_t kPrime = 0x100000001B3ull;

struct State {
    std::atomic<uint64_t> generation{0};
    std::mutex mutex;
    std::array<uint64_t, static_cast<size_t>(Table::Count)> hashes{};
};

State& Shared() {
    static State state;
    return state;
}

} // namespace

uint64_t Fold(uint64_t h, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        // Shifting makes the result independent of the machine's byte order: 0x0102 goes in as 02,
        // 01, then six zeros.
        h ^= (value >> (8 * i)) & 0xFF;
        h *= kPrime;
    }
    return h;
}

uint64_t Generation() { return Shared().generation.load(std::memory_order_acquire); }

uint64_t ContentHash() {
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    uint64_t h = kStart;
    for (uint64_t table : s.hashes) h = Fold(h, table);
    return h;
}

void Loaded(Table table, uint64_t fileHash) {
    const size_t at = static_cast<size_t>(table);
    if (at >= static_cast<size_t>(Table::Count)) return;
    State& s = Shared();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // A zero slot means no annexes yet, so folding begins at kStart; the same file loaded
        // twice is folded in twice.
        s.hashes[at] = table == Table::Annexes ? Fold(s.hashes[at] ? s.hashes[at] : kStart, fileHash) : fileHash;
    }
    // Moved on after the hash is stored, so a thread that sees the new generation finds the new
    // hash too.
    s.generation.fetch_add(1, std::memory_order_acq_rel);
}

uint64_t HashBytes(std::string_view bytes) {
    uint64_t h = kStart;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= kPrime;
    }
    return h;
}

} // namespace Core::Tables
