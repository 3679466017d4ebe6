/*
 * Connects a record to a file on disk: load opens the path and hands the stream to readObject, and
 * saveAs hands a fresh stream to writeObject. The input stream is a member that outlives load,
 * while the output stream lasts for one call.
 */
#include "deps/tamberutils/src/core/IFile.h"

#include "deps/tamberutils/src/core/Errors.h"

#include <cerrno>
#include <cstring>

namespace tamber {

IFile::~IFile() {
    if (fileIn.is_open()) fileIn.close();
}

void IFile::load() {
    if (fileName.empty()) throw StreamError("Load: File name not set");
    // Passes a copy, because the callee assigns fileName while still holding a reference to its
    // argument.
    load(std::string(fileName));
}

void IFile::load(const std::string& name) {
    if (fileIn.is_open()) fileIn.close();
    fileName = name;
    errno = 0;
    fileIn.clear();
    fileIn.open(fileName, std::ios::in | std::ios::binary);
    if (fileIn.bad() || fileIn.fail()) {
        // Taken before close, which may change errno.
        const int reason = errno;
        fileIn.close();
        throw StreamError("Can't read file \"" + fileName + "\": " + std::strerror(reason));
    }
    readObject(fileIn);
}

void IFile::save() {
    if (fileName.empty()) throw StreamError("Save: File name not set");
    saveAs(fileName);
}

void IFile::saveAs(const std::string& name) {
    std::ofstream out(name, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) throw StreamError("Can't write to file: \"" + name + "\"");
    writeObject(out);
    // Buffered bytes may fail to reach the file until they are flushed, so the state is tested
    // after this.
    out.flush();
    if (!out.good()) throw StreamError("Can't write to file: \"" + name + "\"");
    out.close();
}

void IFile::unload() {}

void IFile::freelock() {
    if (fileIn.is_open()) fileIn.close();
}

} // namespace tamber
