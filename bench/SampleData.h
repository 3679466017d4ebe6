// The benchmarks' one way to the sample tables: every table of assets/extracted_data loaded once per
// process. A missing optional table is said by its loader; the answer is false only when the rules or
// the unit and graphic tables did not load.
#pragma once

#include "core/Memory.h"
#include "core/Tables.h"
#include "core/Threads.h"
#include "sim/Data.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Bench {

inline bool LoadSample() {
    static const bool loaded = [] {
        // The heap and the pool held ready as the game holds them from its start.
        Core::Memory::Keep(Core::Memory::kGame);
        Core::Threads::Ready();
        std::string why;
        const bool ok = Core::Tables::LoadFolder(std::string(FM_SOURCE_DIR) + "/assets/extracted_data", &why).required;
        if (!ok) std::fprintf(stderr, "[Bench] sample tables: %s\n", why.c_str());
        return ok;
    }();
    return loaded;
}

// A world's data on the process-wide tables as they stand now.
inline std::shared_ptr<const ECS::Data> DataNow() { return ECS::Data::Make(Core::Tables::Current()); }

} // namespace Bench
