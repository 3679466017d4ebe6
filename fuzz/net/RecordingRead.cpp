// Bytes as a recorded game file. A recording that reads is written again; what that gives must read
// back and write the same bytes once more.
#include "net/Recording.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Save::Recording rec;
    const char* why = nullptr;
    if (!Save::Decode(bytes, rec, &why)) {
        if (why == nullptr) __builtin_trap();
        return 0;
    }
    std::vector<uint8_t> once;
    if (!Save::Encode(rec, once)) __builtin_trap();
    Save::Recording back;
    if (!Save::Decode(once, back)) __builtin_trap();
    std::vector<uint8_t> twice;
    if (!Save::Encode(back, twice) || twice != once) __builtin_trap();
    return 0;
}
