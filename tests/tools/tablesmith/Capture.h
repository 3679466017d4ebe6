// Prints into memory: a C stream over a growing buffer, read back as one string.
#pragma once

#include "tools/tablesmith/Json.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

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

// UTF-8 of a name whose bytes above 0x7F lie in 0xA0 to 0xFF, where the classic code page and
// Latin-1 agree (an independent decoding for the tests' own names); "?" marks a byte outside.
inline std::string Latin1ToUtf8(std::string_view raw) {
    std::string s;
    for (const char c : raw) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            s += c;
        } else if (b >= 0xA0) {
            s += static_cast<char>(0xC0 | (b >> 6));
            s += static_cast<char>(0x80 | (b & 0x3F));
        } else {
            s += '?';
        }
    }
    return s;
}

} // namespace tablesmith_test
