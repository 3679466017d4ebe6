// The sample tables a fuzz target's worlds start on, loaded once into the process-wide tables; the
// targets run from the repository's root.
#pragma once

#include "core/Tables.h"

#include <cstdio>
#include <string>

namespace FuzzTables {

inline bool Loaded() {
    static const bool loaded = [] {
        const bool ok = Core::Tables::LoadFolder("assets/extracted_data").all;
        if (!ok) std::fprintf(stderr, "[Fuzz] run from the repository's root: the sample tables are missing\n");
        return ok;
    }();
    return loaded;
}

} // namespace FuzzTables
