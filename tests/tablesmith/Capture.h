// Prints into memory: a C stream over a growing buffer, read back as one string.
#pragma once

#include "tools/tablesmith/Json.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace tablesmith_test {

// What `print` wrote through an Out.
inline std::string Capture(const std::function<void(tablesmith::Out&)>& print) {
    char* data = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    {
        tablesmith::Out out(f);
        print(out);
    }
    std::fclose(f);
    std::string text(data, size);
    std::free(data);
    return text;
}

} // namespace tablesmith_test
