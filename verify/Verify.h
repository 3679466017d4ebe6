// Verify — the verification suite that "--verify" runs without a window.
//
//   Run            the checks RSG_VERIFY_ONLY selects (all when unset), in their fixed order, one line
//                  each on standard output; 0 when every one passed, 3 otherwise
//   Stress, AIGame::Trace   what the game loop uses for unattended runs (verify/motion/Unattended.h)
#pragma once

#include "verify/motion/Unattended.h"

#include <cstdint>

namespace Verify {

// The selection: unset, every check; set (even to ""), the checks whose name framed by commas occurs in
// the value framed by commas, case for case. 3 also when the value selects nothing or holds a word that
// names no check (each said on standard error). The tick count goes to the determinism check.
int Run(int32_t ticks);

} // namespace Verify
