// Core::MapMath — single-precision sine and cosine of the built-in map generator. Every operation is one
// rounded float operation in a fixed order (no library call, no fused multiply-add, no extended
// precision), so every build and machine computes the same bits and so the same map.
//
// Accurate to about one unit in the last place for |x| up to 1e5 radians; beyond 2^23, where a float
// angle holds no fraction of a turn, both answer as for 0. NaN and infinities answer NaN.
#pragma once

namespace Core::MapMath {

float Sin(float x);
float Cos(float x);

} // namespace Core::MapMath
