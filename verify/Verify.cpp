#include "verify/Verify.h"

#include <cstdio>

namespace Verify {

int Run(int32_t) {
    std::fprintf(stderr, "[Verify] The verification suite is not built yet; no check can run.\n");
    return -1;
}

} // namespace Verify
