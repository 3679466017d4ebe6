// Scenario::Deflate — the raw DEFLATE compressor of scenario bodies: one final block in the fixed Huffman
// code, repeats found by hash chains over a 32 KiB window, one byte of look-ahead before a short match.
// The output depends on the input bytes alone, so the same scenario always writes the same file; any
// raw inflater (no zlib or gzip wrapping) reads it.
//
//   Deflate   bytes -> the whole stream; inputs of 2^31 bytes or more throw std::length_error
#pragma once

#include <cstdint>
#include <vector>

namespace Scenario {

std::vector<uint8_t> Deflate(const uint8_t* data, uint64_t size);

} // namespace Scenario
