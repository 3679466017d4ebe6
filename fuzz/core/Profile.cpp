// The text of profile.txt through the profile parser, and what it read back through the formatter.
#include "core/Profile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Core::Profile::Options read = Core::Profile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = Core::Profile::Format(read);
    Core::Profile::Parse(text);
    return 0;
}
