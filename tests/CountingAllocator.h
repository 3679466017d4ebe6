// Counts the bytes the program that links it holds through operator new, so a check or a benchmark can
// tell how far one call raised them (the address sanitizer answers mallinfo2 with nothing of its own heap).
#pragma once

#include <cstddef>

namespace Counting {

// Bytes held now.
size_t Live();
// Starts a watch: the peak is set to the bytes held now, which it returns.
size_t Mark();
// The most bytes held since the last Mark.
size_t Peak();

} // namespace Counting
