// Core::Random — the seeded generator of the simulation: xorshift64* with shifts 12, 25, 27 and the
// multiplier 0x2545F4914F6CDD1D. A plain value: copying it copies its future sequence.
//
// A pick among n things is NextInt(n); lo..hi is lo + NextInt(hi - lo + 1); a chance of p percent is
// NextInt(100) < p. Draws are taken by remainder, without rejection. How many draws a caller makes, and in
// which order, is part of the game's behaviour.
#pragma once

#include <cstdint>

namespace Core {

struct Random {
    uint64_t state = 1;

    // Seed 0 would stick at 0 for ever, so it is taken as 1.
    constexpr Random() = default;
    constexpr explicit Random(uint64_t seed) : state(seed == 0 ? 1 : seed) {}

    // [0, n[; n 0 gives 0 and leaves the state as it was; n 1 gives 0 but advances.
    constexpr uint32_t NextInt(uint32_t n) {
        if (n == 0) return 0;
        uint64_t s = state;
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        state = s;
        return static_cast<uint32_t>((s * 0x2545F4914F6CDD1Dull) % n);
    }

    friend constexpr bool operator==(const Random&, const Random&) = default;
};

// The world generator's and the hunting generator's seeds from the game seed.
inline constexpr uint64_t kWorldSeedMix = 0x9E3779B97F4A7C15ull;
inline constexpr uint64_t kHuntSeedMix = 0xC2B2AE3D27D4EB4Full;

} // namespace Core
