// The bytes of one fuzzer input as a file, for the loaders that read a path: one scratch file per
// process and name, rewritten for every input, in a folder of the process's own under $TMPDIR (or
// /tmp) that goes when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace FuzzCore {

inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const char* temp = std::getenv("TMPDIR");
        std::filesystem::path made = std::filesystem::path(temp && *temp ? temp : "/tmp") /
                                     ("fm_fuzz_" + std::to_string(::getpid()));
        std::error_code ignored;
        std::filesystem::create_directories(made, ignored);
        return made;
    }();
    // Registered after the folder's path exists, so it runs before that path is destroyed; the fuzzer
    // ends a timed run through exit().
    static const bool removed_at_exit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }) == 0;
    (void)removed_at_exit;
    return folder;
}

inline std::string ScratchFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = (ScratchFolder() / name).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace FuzzCore
