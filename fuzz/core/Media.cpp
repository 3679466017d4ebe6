// media.json through the media loader.
#include "core/Media.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <iostream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A stream with failbit set drops whatever is written to it.
    std::cout.setstate(std::ios::failbit);
    std::cerr.setstate(std::ios::failbit);
    // Empty input still leaves an empty file to load.
    Core::Media::Load(FuzzCore::ScratchFile("media.json", data, size));
    return 0;
}
