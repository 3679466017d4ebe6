// A stream buffer whose read window the serialisation core may copy from directly: a field that lies
// wholly inside the bytes already buffered is taken without a virtual call; anything else goes
// through the buffer's ordinary reads.
#pragma once

#include <cstddef>
#include <cstring>
#include <streambuf>

namespace tamber {

class WindowedStreamBuf : public std::streambuf {
public:
    // Copies `bytes` into `into` and moves past them when that many are buffered now; else false and
    // nothing changes.
    bool take(void* into, size_t bytes) {
        if (static_cast<size_t>(egptr() - gptr()) < bytes) return false;
        std::memcpy(into, gptr(), bytes);
        gbump(static_cast<int>(bytes));
        return true;
    }
    // The buffered bytes not yet read, and moving past `bytes` of them (at most those buffered).
    const char* readPosition() const { return gptr(); }
    const char* readEnd() const { return egptr(); }
    void skip(size_t bytes) { gbump(static_cast<int>(bytes)); }
};

} // namespace tamber
