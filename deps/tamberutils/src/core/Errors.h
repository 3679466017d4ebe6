// Exceptions of the rules-file library. Input and file problems are std::ios_base::failure with the
// error code std::io_errc::stream; output problems and a missing game version are std::runtime_error.
// what() is exactly the library's text ("Premature end of input"), with no suffix of the error code.
#pragma once

#include <ios>
#include <stdexcept>
#include <string>

namespace tamber {

// An input or file failure; what() answers the text given, verbatim.
class StreamError : public std::ios_base::failure {
public:
    explicit StreamError(const std::string& text)
        : std::ios_base::failure(text, std::io_errc::stream), text_(text) {}
    const char* what() const noexcept override { return text_.what(); }

private:
    std::runtime_error text_; // shares its text on copy without throwing
};

// A failure reported by the deflate library (or the inflated-size cap); what() is "zlib: " and the
// library's report.
class ZlibError : public StreamError {
public:
    using StreamError::StreamError;
};

} // namespace tamber
