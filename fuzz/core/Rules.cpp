// The text of rules.json through the rules parser, into tables of its own.
#include "core/Rules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Core::Rules::Tables tables;
    std::string reason;
    Core::Rules::Parse(std::string_view(reinterpret_cast<const char*>(data), size), tables, &reason);
    return 0;
}
