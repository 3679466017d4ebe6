#include "mapgen/MapMath.h"

#include <cfloat>
#include <cstdint>

// Wider intermediate floats (x87) would round differently from machine to machine.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in float");

namespace Core::MapMath {

namespace {

// pi / 2 in three parts; the first two have few enough bits that k times them is exact for the
// quadrant counts reached below 1e5.
constexpr float kHalfPi1 = 1.5703125f;
constexpr float kHalfPi2 = 4.837512969970703125e-4f;
constexpr float kHalfPi3 = 7.54978995489188216e-8f;
constexpr float kTwoOverPi = 0.636619772367581343f;
constexpr float kLimit = 8388608.0f;  // 2^23

// Minimax polynomials on [-pi/4, pi/4].
float SinPoly(float r) {
    const float z = r * r;
    return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
}
float CosPoly(float r) {
    const float z = r * r;
    return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
}

// x = k pi/2 + r with |r| <= about pi/4; the quadrant k mod 4 goes to q.
float Reduce(float x, int& q) {
    const float scaled = x * kTwoOverPi;
    const int32_t k = static_cast<int32_t>(scaled >= 0.0f ? scaled + 0.5f : scaled - 0.5f);
    const float kf = static_cast<float>(k);
    q = static_cast<int>(static_cast<uint32_t>(k) & 3u);
    return ((x - kf * kHalfPi1) - kf * kHalfPi2) - kf * kHalfPi3;
}

// NaN or an infinity: out becomes NaN.
bool Unusable(float x, float& out) {
    if (x == x && x - x == 0.0f) return false;
    out = x - x;
    return true;
}

} // namespace

float Sin(float x) {
    float nan = 0.0f;
    if (Unusable(x, nan)) return nan;
    if (x > kLimit || x < -kLimit) return 0.0f;
    int q = 0;
    const float r = Reduce(x, q);
    switch (q) {
    case 0: return SinPoly(r);
    case 1: return CosPoly(r);
    case 2: return -SinPoly(r);
    default: return -CosPoly(r);
    }
}

float Cos(float x) {
    float nan = 0.0f;
    if (Unusable(x, nan)) return nan;
    if (x > kLimit || x < -kLimit) return 1.0f;
    int q = 0;
    const float r = Reduce(x, q);
    switch (q) {
    case 0: return CosPoly(r);
    case 1: return -SinPoly(r);
    case 2: return -CosPoly(r);
    default: return SinPoly(r);
    }
}

} // namespace Core::MapMath
