// Verify — the verification suite that "--verify" runs without a window.
//
//   Run   the selected checks for a number of ticks, one line each; 0 when all passed, 3 otherwise
#pragma once

#include <cstdint>

namespace Verify {

// Not built yet: says so and answers -1, the failed start-up.
int Run(int32_t ticks);

} // namespace Verify
