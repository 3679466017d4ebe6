// A record that is a whole file: it opens a path and reads itself from it, and writes itself to a
// path. The rules file derives from it (and brackets its format with a Compressor).
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"

#include <fstream>
#include <string>

namespace tamber {

class IFile : public ISerializable {
public:
    IFile() = default;
    ~IFile() override;

    void setFileName(const std::string& name) { fileName = name; }
    const std::string& getFileName() const { return fileName; }

    // load(fileName); throws "Load: File name not set" when there is none.
    void load();
    // Closes a file still open, opens `name` for binary input and reads the record from it; the file
    // stays open until freelock, the next load or destruction. Throws
    // "Can't read file \"<name>\": <system reason>" when it can't be opened (nothing read).
    virtual void load(const std::string& name);
    // saveAs(fileName); throws "Save: File name not set" when there is none.
    void save();
    // Writes the record to `name` (truncated), leaves fileName alone. Throws
    // "Can't write to file: \"<name>\"" when it can't be opened, or when the bytes did not reach
    // the file (so a full disk never passes as saved).
    virtual void saveAs(const std::string& name);
    // Discards what load read; nothing here.
    virtual void unload();
    // Closes the file that load left open.
    void freelock();

protected:
    std::string fileName;
    std::ifstream fileIn;
};

} // namespace tamber
