/*
 * Loads the file named by argv[1], prints its document through one buffered Out and turns a load
 * exception or a refused write into exit status 1.
 */
#include "tools/tablesmith/Program.h"

#include "deps/tamberutils/src/dat/DatFile.h"
#include "tools/tablesmith/Sections.h"

#include <cstring>
#include <exception>

namespace tablesmith {

int Run(int argc, char** argv, std::FILE* out, std::FILE* err, tamber::DatFile& file) {
    if (argc < 2) {
        std::fprintf(err, "%s\n", kUsage);
        return 2;
    }
    const char* path = argv[1];
    file.setGameVersion(tamber::GameVersion::Classic);
    try {
        file.load(path);
    } catch (const std::exception& e) {
        std::fprintf(err, "failed to read %s: %s\n", path, e.what());
        return 1;
    }
    Out document(out);
    WriteDocument(document, file);
    // Text still in the buffer goes out only here, so a full disk may first show at this call, and
    // its result decides the status.
    if (!document.finish()) {
        const int code = document.error();
        std::fprintf(err, "failed to write the document: %s\n", code != 0 ? std::strerror(code) : "write error");
        return 1;
    }
    return 0;
}

int Run(int argc, char** argv, std::FILE* out, std::FILE* err) {
    tamber::DatFile file;
    return Run(argc, argv, out, err, file);
}

} // namespace tablesmith
