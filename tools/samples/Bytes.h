// Samples::Bytes — what every writer of the sample data stands on: little-endian numbers appended to a
// byte list, and a file written so that no half-written file is ever left under its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Samples {

using Bytes = std::vector<uint8_t>;

inline void PutU8(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); }

inline void PutU16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void PutU32(Bytes& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

// Overwrites the four bytes at `at` (which must lie inside b) with v, little-endian.
inline void SetU32(Bytes& b, size_t at, uint32_t v) {
    for (int s = 0; s < 4; ++s) b[at + s] = uint8_t(v >> (8 * s));
}

inline void PutText(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }

// Writes bytes to path through a temporary name beside it and a rename, making missing parent folders.
// "" on success, else the reason; on failure nothing is left under path or the temporary name.
std::string WriteFileReplacing(const std::string& path, const Bytes& bytes);

} // namespace Samples
