/*
 * Gives a check a private folder under TMPDIR, or /tmp when that is unset or empty, and removes it
 * with its contents on destruction; if creation fails, folder_ stays empty and why_ holds the
 * reason.
 */
#include "verify/kit/Scratch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Verify {

Scratch::Scratch() {
    const char* temp = std::getenv("TMPDIR");
    std::string base = temp && *temp ? temp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/fieldmarch-verify-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        why_ = std::string("no scratch folder: ") + std::strerror(errno);
        return;
    }
    folder_ = name.data();
}

Scratch::~Scratch() {
    if (folder_.empty()) return;
    std::error_code error;  // what cannot be removed stays; a destructor has no one to tell
    std::filesystem::remove_all(folder_, error);
}

std::string Scratch::Path(std::string_view name) const { return folder_ + "/" + std::string(name); }

bool Scratch::Claim(std::string_view name) const {
    if (folder_.empty()) return false;
    // O_EXCL makes this fail when the name already exists, even as a link.
    const int fd = ::open(Path(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace Verify
