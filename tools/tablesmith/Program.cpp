#include "tools/tablesmith/Program.h"

#include "deps/tamberutils/src/dat/DatFile.h"
#include "tools/tablesmith/Sections.h"

#include <cerrno>
#include <cstring>
#include <exception>

namespace tablesmith {

int Run(int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (argc < 2) {
        std::fprintf(err, "%s\n", kUsage);
        return 2;
    }
    const char* path = argv[1];
    tamber::DatFile file;
    file.setGameVersion(tamber::GameVersion::Classic);
    try {
        file.load(path);
    } catch (const std::exception& e) {
        std::fprintf(err, "failed to read %s: %s\n", path, e.what());
        return 1;
    }
    Out document(out);
    errno = 0;
    WriteDocument(document, file);
    if (!document.finish()) {
        const int code = errno;
        std::fprintf(err, "failed to write the document: %s\n", code != 0 ? std::strerror(code) : "write error");
        return 1;
    }
    return 0;
}

} // namespace tablesmith
