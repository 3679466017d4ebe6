#include "net/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace Save {

bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit, const char** why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Non-blocking, so that opening a FIFO with no writer returns at once; the check of what was opened
    // follows on the descriptor itself, so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse("the file cannot be opened");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return refuse("the file is too large");
    }
    std::vector<uint8_t> out(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // The file may have grown since its size was taken: read on, never past the limit.
            if (out.size() >= limit) {
                uint8_t probe = 0;
                ssize_t n;
                do n = ::read(fd, &probe, 1); while (n < 0 && errno == EINTR);
                if (n > 0) {
                    ::close(fd);
                    return refuse("the file is too large");
                }
                break;
            }
            const uint64_t grown = out.size() + (out.size() < 65536 ? 65536 : out.size());
            out.resize(static_cast<size_t>(grown < limit ? grown : limit));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the end, or an error: keep what was read
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    bytes = std::move(out);
    return true;
}

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    fs::path partial(path);
    partial += ".partial";
    std::error_code error;
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        if (stream && size > 0) stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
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
        size_t cut = most;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    const size_t first = out.find_first_not_of(" .");
    if (first == std::string::npos) return {};
    const size_t last = out.find_last_not_of(" .");
    return out.substr(first, last - first + 1);
}

} // namespace Save
