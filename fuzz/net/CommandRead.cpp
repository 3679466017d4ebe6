// Bytes as a run of player commands, as a turn message or a recording brings them: read one after
// another until one fails. Each command that reads is written again; what that gives must read back
// and write the same bytes once more.
#include "net/Wire.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Net::Wire::Reader r(bytes);
    while (r.Left() > 0) {
        const uint64_t at = r.position;
        Core::Command c;
        if (!Net::Wire::Read(r, c)) {
            // An unknown kind stops right behind its byte with the flag set; anything else clears it.
            if (r.ok && r.position != at + 1) __builtin_trap();
            return 0;
        }
        Net::Wire::Writer once;
        if (!Net::Wire::Write(once, c) || once.bytes.size() != r.position - at) __builtin_trap();
        Net::Wire::Reader again(once.bytes);
        Core::Command back;
        if (!Net::Wire::Read(again, back) || back.index() != c.index()) __builtin_trap();
        Net::Wire::Writer twice;
        if (!Net::Wire::Write(twice, back) || twice.bytes != once.bytes) __builtin_trap();
    }
    return 0;
}
