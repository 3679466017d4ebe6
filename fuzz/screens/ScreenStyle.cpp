// Any bytes as a style resource: never a crash, every field in its range, and a theme made from it.
#include "screens/kit/Theme.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Screens::Style s = Screens::ParseStyle(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const int32_t b : s.backgrounds)
        if (b < 0) std::abort();
    if (s.palette_file <= 0 || s.cursor_file <= 0 || s.button_file < 0) std::abort();
    if (s.text_color1.a != 255 || s.state_color2.a != 255) std::abort();
    const Screens::Theme t = Screens::MakeThemeFrom(s, 1920, 1080, true);
    if (t.background != s.backgrounds[2] || (Screens::ShadedKey(t) >> 24) > 100) std::abort();
    return 0;
}
