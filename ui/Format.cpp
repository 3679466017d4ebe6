/*
 * Fills in %s and %d in one left-to-right pass over the format, then cuts the result to the byte
 * limit.
 */
#include "ui/Format.h"

namespace Rendering {

std::string Format(std::string_view format, std::initializer_list<FormatArg> args, size_t max_bytes) {
    std::string out;
    const FormatArg* next = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            ++i;
            continue;
        }
        const char kind = format[i + 1];
        if (kind == '%') {
            out += '%';
        } else if ((kind == 's' || kind == 'd') && next != args.end()) {
            if (next->is_text) out.append(next->text);
            else out += std::to_string(next->number);
            ++next;
        } else {
            out.append(format.substr(i, 2));
        }
        i += 2;
    }
    if (out.size() > max_bytes) {
        // Continuation bytes (10xxxxxx) are stepped over backwards: for "é" (C3 A9) and a limit of
        // 1, out[1] is A9, so cut falls to 0 and no half character remains.
        size_t cut = max_bytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out.resize(cut);
    }
    return out;
}

} // namespace Rendering
