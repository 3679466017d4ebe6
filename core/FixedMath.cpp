#include "core/FixedMath.h"

#include <cmath>

namespace Core::FixedMath {

Fixed32 Sqrt(Fixed32 x) {
    const int64_t raw = x.raw;
    if (raw <= 0) return Fixed32{0};
    // The double is only a guess; the two loops below make the root exact whatever it was.
    int64_t n = static_cast<int64_t>(std::sqrt(static_cast<double>(raw)));
    if (n > kMaxRoot) n = kMaxRoot;
    while (n * n > raw) --n;
    while (n < kMaxRoot && (n + 1) * (n + 1) <= raw) ++n;
    return Fixed32{n << 16};
}

int WorldVectorToHeading(Fixed32 x, Fixed32 y) {
    // Rotated by 45 degrees so that heading 0 lies along +U; 65 bits needed, hence 128.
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
    // |u| < 2^66 and kTan < 2^33, so the products stay well inside 128 bits.
    int lo = 0, hi = 32;
    // Here 0 <= v <= u. With u below 2^64 (every vector on a map) each product is one 64 x 64 multiply.
    if ((u >> 64) == 0) {
        const unsigned __int128 su = static_cast<uint64_t>(u), sv = static_cast<unsigned __int128>(static_cast<uint64_t>(v)) << 32;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (sv < su * static_cast<uint64_t>(kTan[static_cast<size_t>(mid)])) hi = mid;
            else lo = mid + 1;
        }
        return h + lo;
    }
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (v * (static_cast<__int128>(1) << 32) < u * kTan[static_cast<size_t>(mid)]) hi = mid;
        else lo = mid + 1;
    }
    return h + lo;
}

} // namespace Core::FixedMath
