// Opens arbitrary bytes as a movie file and reads every chunk it lists: no crash, no read outside the
// buffers and no allocation beyond what the file holds.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/core/ScratchFile.h"
#include "platform/Avi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzCore::ScratchFile("input.avi", data, size);
    HAL::Avi::File file;
    std::string error;
    if (HAL::Avi::Open(path, file, error)) {
        std::vector<uint8_t> bytes;
        for (const HAL::Avi::Chunk& c : file.frames) HAL::Avi::Read(file, c, bytes);
        for (const HAL::Avi::Chunk& c : file.audio) HAL::Avi::Read(file, c, bytes);
        if (file.largest > size) __builtin_trap();
    }
    return 0;
}
