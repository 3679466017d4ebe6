// A command line through the launch options: the bytes split at NUL into arguments.
#include "app/Launch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args = {"fieldmarch"};
    args.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back() += static_cast<char>(data[i]);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    App::Launch launch;  // not MakeLaunch: no profile folder is read
    App::ParseFlags(static_cast<int>(argv.size()), argv.data(), launch);
    return 0;
}
