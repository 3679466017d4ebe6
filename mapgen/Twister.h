// Core::Twister — the 32-bit Mersenne twister (624 words, standard seeding) of the built-in map
// generator, written out here so that every build draws the same stream from one seed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Core {

struct Twister {
    static constexpr int kWords = 624;
    static constexpr int kShift = 397;

    std::array<uint32_t, kWords> words{};
    int next = kWords;  // index of the word drawn next; kWords: regenerate first

    explicit Twister(uint32_t seed = 5489u) {
        words[0] = seed;
        for (int i = 1; i < kWords; ++i) {
            const uint32_t prev = words[static_cast<size_t>(i - 1)];
            words[static_cast<size_t>(i)] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
        }
    }

    // The next 32-bit output.
    uint32_t operator()() {
        if (next >= kWords) Regenerate();
        uint32_t y = words[static_cast<size_t>(next++)];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    void Regenerate() {
        for (int i = 0; i < kWords; ++i) {
            const uint32_t y = (words[static_cast<size_t>(i)] & 0x80000000u) |
                               (words[static_cast<size_t>((i + 1) % kWords)] & 0x7FFFFFFFu);
            words[static_cast<size_t>(i)] =
                words[static_cast<size_t>((i + kShift) % kWords)] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        next = 0;
    }
};

} // namespace Core
