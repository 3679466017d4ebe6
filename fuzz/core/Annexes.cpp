// An annex file through the annex loader.
#include "core/ConfigManager.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::cout.setstate(std::ios::failbit);  // the loaders' success lines
    std::cerr.setstate(std::ios::failbit);
    const std::string path = FuzzCore::ScratchFile("Annexes.json", data, size);
    Core::ConfigManager tables;
    tables.LoadAnnexes(path);
    return 0;
}
