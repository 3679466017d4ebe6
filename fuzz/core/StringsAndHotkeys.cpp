// A string table and a hotkey table through their parsers, each into a table of its own.
#include "core/Strings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Core::Strings::Table strings;
    Core::Strings::Parse(strings, text);
    std::vector<Core::Hotkeys::Entry> keys;
    Core::Hotkeys::Parse(keys, text);
    return 0;
}
