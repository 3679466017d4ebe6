// The rules-file reader on arbitrary bytes, both as a compressed file and as raw (uncompressed) bytes:
// every input ends in a loaded file or an input failure, never a crash or an unbounded allocation.
#include "deps/tamberutils/src/dat/DatFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void readAs(const std::string& bytes, bool raw, tamber::GameVersion version) {
    tamber::DatFile file;
    file.RawMode = raw;
    file.setGameVersion(version);
    std::istringstream in(bytes, std::ios::binary);
    try {
        file.readObject(in);
    } catch (const std::exception&) {
        // Any failure with its line is a right answer for hostile bytes.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        std::cout.setstate(std::ios::badbit);
        std::cerr.setstate(std::ios::badbit);
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    // The first byte picks the version, so every dialect's shapes get their share.
    const auto version = static_cast<tamber::GameVersion>(data[0] % (tamber::kLastGameVersion + 1));
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    readAs(bytes, true, version);
    readAs(bytes, false, tamber::GameVersion::Classic);
    return 0;
}
