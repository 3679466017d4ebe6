// Core::ConfigManager — the process-wide art and interface tables (Core::ArtTables) read once at
// start-up and only read afterwards (the player colour slots excepted). The interface, the loaders and
// the tools reach it through Get; a world takes a copy when it is started (Core::Tables::Current) and
// never reads this object, so the simulation may not include this header.
#pragma once

#include "core/ArtTables.h"

namespace Core {

struct ConfigManager : ArtTables {
    // The one object, made on first use.
    static ConfigManager& Get();

    ConfigManager() = default;
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;
};

} // namespace Core
