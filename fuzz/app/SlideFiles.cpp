// A slide show's script (.mm) and background description (.sin) through their readers: the first byte
// picks the reader, the rest is the file. Every item read must lie inside the canvas where it is drawn.
#include "app/SlideFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        const App::SlideFiles::Description d = App::SlideFiles::ReadDescription(text);
        if (d.palette_number < 0 || (d.palette_number > 0 && !d.palette.empty())) std::abort();
        return 0;
    }
    for (const Screens::Slides::Item& it : App::SlideFiles::ReadScript(text, data[0] & 2 ? 400 : 500, {1, 2, 3, 255})) {
        if (it.kind < 0 || it.kind > 4) std::abort();
        if (it.kind == Screens::Slides::kText &&
            (it.x < 0 || it.y < 0 || it.w <= 0 || it.h <= 0 || it.x + it.w > 800 || it.y + it.h > 600))
            std::abort();
    }
    return 0;
}
