// Core::Pad — the bytes a record would leave to the compiler between or after its fields, as a field
// of its own. A record saved as a byte image (save/Images.h) names its padding this way, so the same
// record is the same bytes on every compiler; a Pad is always zero, and is no value a field can be
// given by position (a record initialised by position fails to build if the count is off).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace Core {

template <size_t N>
struct Pad {
    constexpr Pad() = default;
    uint8_t bytes[N] = {};
    friend constexpr auto operator<=>(const Pad&, const Pad&) = default;
};

} // namespace Core
