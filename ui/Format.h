// Rendering::Format — the one formatter for format strings that come from the string table. Such a
// string is data: "%s" and "%d" take the given arguments in order (each printed as what it is, a number
// in decimal or a text), "%%" is a percent sign, and any other conversion, or one with no argument
// left, is printed as it stands. Nothing is ever read that was not given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Rendering {

struct FormatArg {
    FormatArg(int64_t n) : number(n) {}
    FormatArg(int32_t n) : number(n) {}
    FormatArg(std::string_view t) : text(t), is_text(true) {}
    FormatArg(const char* t) : text(t ? t : ""), is_text(true) {}
    FormatArg(const std::string& t) : text(t), is_text(true) {}

    int64_t number = 0;
    std::string_view text;
    bool is_text = false;
};

// The format with its arguments filled in, cut to at most max_bytes bytes (never inside a UTF-8
// sequence).
std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                   size_t max_bytes = static_cast<size_t>(-1));

} // namespace Rendering
