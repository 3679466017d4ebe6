// The bytes of one fuzzer input as a file, for the loaders that read a path: one scratch file per
// process and name, rewritten for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace FuzzCore {

inline std::string ScratchFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = "/tmp/fm_fuzz_" + std::to_string(::getpid()) + "_" + name;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace FuzzCore
