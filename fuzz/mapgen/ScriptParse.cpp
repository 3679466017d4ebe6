// Script texts into the model: the input is split at NUL bytes, the first part being the script and
// part n the text the archive holds under id n, so includes (and includes of includes) get fuzzed too.
#include "mapgen/RMSParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void CheckCommand(const Core::RMSCommand& c, bool attribute) {
    Check(!c.name.empty());
    Check(!attribute || c.attributes.empty());
    for (const std::string& a : c.args) Check(!a.empty());
    (void)c.Value(0, 0);
    (void)c.Value(c.args.size(), 0);
    for (const Core::RMSCommand& a : c.attributes) {
        CheckCommand(a, true);
        // The first of a name answers; a bare one is a flag.
        const Core::RMSCommand* first = c.Find(a.name);
        Check(first != nullptr);
        Check(c.Attribute(a.name, -5) == (first->args.empty() ? 1 : first->Value(0, -5)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t end = input.find('\0', start);
        parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const Core::RMSParser::Fetch fetch = [&](uint32_t id, std::string& text) {
        if (id == 0 || id >= parts.size()) return false;
        text.assign(parts[id]);
        return true;
    };

    Core::RMSParser::Lines tokens;
    Core::RMSParser::Tokenize(parts[0], tokens);
    for (const Core::RMSParser::Line& line : tokens) {
        Check(!line.empty());
        for (size_t t = 0; t < line.size(); ++t) {
            Check(!line[t].empty());
            for (char c : line[t]) Check(!Blank(c));
            // A brace is a token of its own and the last of its line.
            if (line[t].find_first_of("{}") != std::string::npos) Check(line[t].size() == 1 && t + 1 == line.size());
        }
    }

    const Core::RMSScript script = Core::RMSParser::Parse(parts[0], size, fetch, "fuzz", {"TINY_MAP"});
    for (const Core::RMSSection& section : script.sections) {
        Check(!section.name.empty());
        for (const Core::RMSCommand& c : section.commands) {
            Check(c.name != "{" && c.name != "}");
            CheckCommand(c, false);
        }
    }
    return 0;
}
