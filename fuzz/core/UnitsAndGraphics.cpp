// units.json and graphics.json through their loader: the input up to its first zero byte is the units
// file, the rest the graphics file; then the look-ups over whatever loaded.
#include "core/ConfigManager.h"

#include "ScratchFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::cout.setstate(std::ios::failbit);
    std::cerr.setstate(std::ios::failbit);
    const uint8_t* split = std::find(data, data + size, uint8_t{0});
    const size_t first = static_cast<size_t>(split - data);
    const std::string units = FuzzCore::ScratchFile("units.json", data, first);
    const std::string graphics =
        FuzzCore::ScratchFile("graphics.json", split + (first < size ? 1 : 0), size - first - (first < size ? 1 : 0));
    Core::ConfigManager tables;
    if (tables.LoadExtractedData(units, graphics)) {
        for (const auto& entry : tables.unit_entries) {
            tables.GetUnitIdByName(entry.name);
            tables.GetUnitGraphic(entry.name, "idle_graphic0");
            tables.GetUnitGraphicById(entry.Int("id"), "dying_graphic");
        }
    }
    return 0;
}
