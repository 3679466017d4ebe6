// Samples::Png — writes RGBA pictures as PNG files (8 bits a channel, no interlace, zlib-compressed rows
// with no filter), for the terrain blend masks and for pictures the tests save for a person to look at.
#pragma once

#include "tools/samples/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

// rgba holds width x height x 4 bytes, rows top to bottom. Empty bytes and a reason for a bad size or a
// compression failure.
Bytes PngBytes(int32_t width, int32_t height, const std::vector<uint8_t>& rgba, std::string& reason);

} // namespace Samples
