// The tablesmith program: reads one rules file as the classic dialect and prints its document.
#pragma once

#include <cstdio>

namespace tamber {
class DatFile;
}

namespace tablesmith {

// The usage line, without its newline.
inline constexpr const char* kUsage = "usage: tablesmith <realms2.dat>";

// Runs the program on argv (argv[1] the rules file; further arguments ignored), loading it into `file`
// (an empty DatFile, which keeps the records afterwards) and printing the document on `out`, messages
// on `err`. Answers the exit status: 2 with the usage line when no path is given, 1 with "failed to read
// <path>: <reason>" when the load throws, 1 with "failed to write the document: <reason>" when `out`
// refuses bytes (a full disk, a closed pipe), else 0.
int Run(int argc, char** argv, std::FILE* out, std::FILE* err, tamber::DatFile& file);

// The same with a file of its own, freed before it returns.
int Run(int argc, char** argv, std::FILE* out, std::FILE* err);

} // namespace tablesmith
