/*
 * Puts a whole file in place through a neighbouring temporary file, and strips typed text down to
 * what can stand in a file name.
 */
#include "net/Files.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace Save {

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fs::path partial(path);
    partial += ".partial";
    std::error_code error;
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        if (stream && size > 0) stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes the buffer, so a full disk shows in the stream state here, before the
        // rename can replace the old file.
        if (stream) stream.close();
        if (!stream) {
            fs::remove(partial, error);
            return false;
        }
    }
    fs::rename(partial, fs::path(path), error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

std::string FileNamePart(const std::string& name, size_t most) {
    std::string out;
    for (unsigned char ch : name) {
        if (ch < 0x20 || ch == 0x7F) continue;
        if (std::strchr("/\\:*?\"<>|", ch) != nullptr) continue;
        out.push_back(static_cast<char>(ch));
    }
    for (size_t at; (at = out.find("..")) != std::string::npos;) out.erase(at, 2);
    if (out.size() > most) {
        // out[cut] is the first byte to go; while it continues a sequence the cut moves back. With
        // most = 4, "abc" plus a two-byte letter has its continuation byte at 4, so the cut falls
        // to 3 and leaves "abc".
        size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    // Trimming follows the cut, which may itself leave a blank or dot at the end.
    const size_t first = out.find_first_not_of(" .");
    if (first == std::string::npos) return {};
    const size_t last = out.find_last_not_of(" .");
    return out.substr(first, last - first + 1);
}

} // namespace Save
