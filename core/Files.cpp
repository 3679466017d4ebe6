#include "core/Files.h"

#include "core/Memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace Save {

namespace {

// Whether the file begins with magic, read where it lies without moving the descriptor's position.
bool BeginsWith(int fd, std::string_view magic) {
    char head[64];
    if (magic.size() > sizeof head) return false;
    size_t got = 0;
    while (got < magic.size()) {
        const ssize_t n = ::pread(fd, head + got, magic.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return std::memcmp(head, magic.data(), magic.size()) == 0;
}

} // namespace

bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes, uint64_t limit, const char** why,
               std::string_view magic) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Non-blocking, so that opening a FIFO with no writer returns at once; the check of what was opened
    // follows on the descriptor itself, so nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return refuse(kCannotOpen);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(kNotRegular);
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return refuse(kTooLarge);
    }
    // A file of another kind costs no more than its first bytes, however large it is.
    if (!magic.empty() && !BeginsWith(fd, magic)) {
        ::close(fd);
        return refuse(kWrongKind);
    }
    std::vector<uint8_t> out;
    // A whole archive's buffer is tens of megabytes of fresh pages: the kernel takes them in one call.
    out.reserve(static_cast<size_t>(st.st_size));
    Core::Memory::Populate(out.data(), out.capacity());
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // The file may have grown since its size was taken: a byte more is probed for before the
            // buffer grows (growing a whole archive's buffer to find the end would fill it twice over).
            uint8_t probe = 0;
            ssize_t n;
            do n = ::read(fd, &probe, 1); while (n < 0 && errno == EINTR);
            if (n <= 0) break;
            if (out.size() >= limit) {
                ::close(fd);
                return refuse(kTooLarge);
            }
            const uint64_t grown = out.size() + (out.size() < 65536 ? 65536 : out.size());
            out.resize(static_cast<size_t>(grown < limit ? grown : limit));
            out[got++] = probe;
            continue;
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

} // namespace Save
