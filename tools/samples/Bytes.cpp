/*
 * Turns a byte list into a file in four steps, open, write, close and rename, and reports the
 * first one that fails as text.
 */
#include "tools/samples/Bytes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Samples {

std::string WriteFileReplacing(const std::string& path, const Bytes& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return "cannot make the folder of " + path + ": " + ec.message();
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return "cannot write " + temporary;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show up only here. It has to run
    // even after a short write, and before the rename.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        fs::remove(temporary, ec);
        return "cannot write " + temporary;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return "cannot rename " + temporary + " to " + path;
    }
    return "";
}

} // namespace Samples
