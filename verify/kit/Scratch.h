// Scratch: the private folder a check writes its files into. Made with mkdtemp under $TMPDIR (else
// /tmp), mode 0700, so no other suite running beside this one shares a name with it and no planted
// link stands in it; the folder and all it holds go when the Scratch does, on every way out.
//
//   Scratch()   the folder made; Ready() false with Why() ("no scratch folder: <reason>") when it could not be
//   Path        a file name inside it (the name kept as the check gives it)
//   Claim       that file created empty with exclusive creation, no link followed; false when it exists
#pragma once

#include <string>
#include <string_view>

namespace Verify {

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool Ready() const { return !folder_.empty(); }
    const std::string& Why() const { return why_; }
    const std::string& Folder() const { return folder_; }
    std::string Path(std::string_view name) const;
    bool Claim(std::string_view name) const;

private:
    std::string folder_;
    std::string why_;
};

} // namespace Verify
