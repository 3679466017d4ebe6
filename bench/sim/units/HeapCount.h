// Counts the bytes this benchmark program holds through operator new, so a benchmark can report the most
// one step held beyond what was held before it (reserved bytes count, touched or not).
#pragma once

#include <cstddef>

namespace HeapCount {

// Starts a watch: the peak is set to the bytes held now, which it returns.
size_t Mark();
// The most bytes held since the last Mark.
size_t Peak();
// Bytes held now.
size_t Live();

} // namespace HeapCount
