/*
 * Converts table decimals to fixed point by way of whole thousandths, leaving the floating-point
 * work in ThousandthsOf.
 */
#include "core/Fixed32.h"

#include <cmath>
#include <limits>

namespace Core {

int32_t ThousandthsOf(double v) {
    if (std::isnan(v)) return 0;
    const double scaled = v * 1000.0;
    // Half away from zero; std::round does exactly that.
    const double rounded = std::round(scaled);
    // Clamped before the cast, because converting an out-of-range double to int32_t is undefined;
    // 3000000.0 scales to 3e9 and gives 2147483647.
    if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

Fixed32 FromDecimal(double v) { return FromThousandths(ThousandthsOf(v)); }

} // namespace Core
