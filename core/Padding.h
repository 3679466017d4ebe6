// Core::Pad — the bytes a record would leave to the compiler between or after its fields, as a field
// of its own. A record saved as a byte image (save/Images.h) names its padding this way, so the same
// record is the same bytes on every compiler. A Pad is always zero (declared `= {}`, so an initialisation
// by field names may leave it out), and no value converts to it: a record initialised by position whose
// values would reach a pad does not build.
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
