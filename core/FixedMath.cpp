#include "core/FixedMath.h"

namespace Core::FixedMath {

namespace {

// The count of tangents t with v x 2^32 >= u x t, for 0 <= v <= u below 2^64: the step within the
// octant. Without branches (the headings of a crowd's walkers come in no order a predictor could
// follow), and in three rounds of products made side by side rather than six one after another: the
// tangents rise, so the tests that pass are a prefix and their count places the next round.
int OctantStep(uint64_t u, uint64_t v) {
    const unsigned __int128 su = u, sv = static_cast<unsigned __int128>(v) << 32;
    const auto reaches = [&](int i) { return sv >= su * static_cast<uint64_t>(kTan[static_cast<size_t>(i)]) ? 1 : 0; };
    // Eights: the count lies in [8k, 8k + 8].
    const int eighth = 8 * (reaches(7) + reaches(15) + reaches(23));
    // Pairs within the eight: the count lies in [lo, lo + 2].
    const int lo = eighth + 2 * (reaches(eighth + 1) + reaches(eighth + 3) + reaches(eighth + 5));
    return lo + reaches(lo) + reaches(lo + 1);
}

// Any raw values: 65 bits needed, hence 128.
int WideHeading(Fixed32 x, Fixed32 y) {
    __int128 u = static_cast<__int128>(x.raw) + y.raw;
    __int128 v = static_cast<__int128>(y.raw) - x.raw;
    if (u == 0 && v == 0) return 0;
    int h = 0;
    while (!(u > 0 && v >= 0)) {
        const __int128 t = u;
        u = v;
        v = -t;
        h += 64;
    }
    if (u < v) {
        const __int128 t = u;
        u = t + v;
        v = v - t;
        h += 32;
    }
    if ((u >> 64) == 0) return h + OctantStep(static_cast<uint64_t>(u), static_cast<uint64_t>(v));
    // |u| < 2^66 and kTan < 2^33, so the products stay well inside 128 bits.
    int lo = 0, hi = 32;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (v * (static_cast<__int128>(1) << 32) < u * kTan[static_cast<size_t>(mid)]) hi = mid;
        else lo = mid + 1;
    }
    return h + lo;
}

} // namespace

int WorldVectorToHeading(Fixed32 x, Fixed32 y) {
    // Rotated by 45 degrees so that heading 0 lies along +U.
    constexpr int64_t kNarrow = int64_t{1} << 61;
    if (x.raw <= -kNarrow || x.raw >= kNarrow || y.raw <= -kNarrow || y.raw >= kNarrow) return WideHeading(x, y);
    // Every vector on a map: u and v and their quarter turns fit 63 bits, the eighth turn's sum 64.
    const int64_t u = x.raw + y.raw, v = y.raw - x.raw;
    if (u == 0 && v == 0) return 0;
    // The quarter turns that bring (u, v) to u > 0, v >= 0.
    const int quarter = (u > 0 && v >= 0) ? 0 : (u <= 0 && v > 0) ? 1 : (u < 0 && v <= 0) ? 2 : 3;
    const int64_t ru = quarter == 0 ? u : quarter == 1 ? v : quarter == 2 ? -u : -v;
    const int64_t rv = quarter == 0 ? v : quarter == 1 ? -u : quarter == 2 ? -v : u;
    const bool folded = ru < rv;
    const uint64_t fu = folded ? static_cast<uint64_t>(ru) + static_cast<uint64_t>(rv) : static_cast<uint64_t>(ru);
    const uint64_t fv = folded ? static_cast<uint64_t>(rv - ru) : static_cast<uint64_t>(rv);
    return quarter * 64 + (folded ? 32 : 0) + OctantStep(fu, fv);
}

} // namespace Core::FixedMath
