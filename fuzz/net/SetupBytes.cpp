// Bytes as a game setup, as a lobby message or a file header brings one. A setup that reads is written
// again; what that gives must read back and write the same bytes once more.
#include "net/Wire.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Net::Wire::Reader r(bytes);
    Core::GameSetup setup;
    const char* why = nullptr;
    if (!Net::Wire::Read(r, setup, &why)) {
        if (r.ok || why == nullptr) __builtin_trap();
        return 0;
    }
    Net::Wire::Writer once;
    if (!Net::Wire::Write(once, setup)) __builtin_trap();
    Net::Wire::Reader again(once.bytes);
    Core::GameSetup back;
    if (!Net::Wire::Read(again, back) || again.position != once.bytes.size()) __builtin_trap();
    Net::Wire::Writer twice;
    if (!Net::Wire::Write(twice, back) || twice.bytes != once.bytes) __builtin_trap();
    return 0;
}
