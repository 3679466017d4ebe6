// ai.json through the computer players' table reader.
#include "ai/Doctrine.h"
#include "app/Data.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::cerr.setstate(std::ios::failbit);  // the reader's fault lines
    AI::Doctrine::g_fishing_maps.clear();
    App::ReadDoctrine(std::string_view(reinterpret_cast<const char*>(data), size), "ai.json");
    return 0;
}
