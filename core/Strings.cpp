#include "core/Strings.h"

#include "core/Numbers.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace Core {

namespace {

bool Fail(std::string* reason, const char* why) {
    if (reason) *reason = why;
    return false;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = std::move(buffer).str();
    return true;
}


} // namespace

namespace Strings {

Table& Texts() {
    static Table table;
    return table;
}

const std::string& Get(int32_t id) {
    const Table& t = Texts();
    const auto it = t.find(id);
    return it == t.end() ? kNone : it->second;
}

bool Parse(Table& table, std::string_view json, std::string* reason) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) return Fail(reason, "the file does not parse");
    if (!doc.is_object()) return Fail(reason, "the file is not an object");
    // The sorted object visits names in byte order, which decides which of two equal ids wins.
    for (const auto& [name, value] : doc.items()) {
        if (!value.is_string()) continue;
        table[LeadingInt32OrZero(name)] = value.get<std::string>();
    }
    return true;
}

bool LoadFile(Table& table, const std::string& path, std::string* reason) {
    std::string text;
    if (!ReadWhole(path, text)) {
        std::fprintf(stderr, "[Strings] Cannot open %s\n", path.c_str());
        return Fail(reason, "the file cannot be opened");
    }
    return Parse(table, text, reason);
}

bool Load(const std::string& path, std::string* reason) { return LoadFile(Texts(), path, reason); }

} // namespace Strings

namespace Hotkeys {

namespace {

bool ReadInt(const nlohmann::json& row, const char* key, int32_t& out) {
    const auto it = row.find(key);
    if (it == row.end()) return true;
    if (!it->is_number_integer()) return false;
    if (it->is_number_unsigned()) {
        const uint64_t v = it->get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    const int64_t v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ReadFlag(const nlohmann::json& row, const char* key, uint8_t& out) {
    const auto it = row.find(key);
    if (it == row.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>() ? 1 : 0;
    return true;
}

bool ReadText(const nlohmann::json& row, const char* key, std::string& out) {
    const auto it = row.find(key);
    if (it == row.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

std::vector<Entry>& Table() {
    static std::vector<Entry> list;
    return list;
}

bool Parse(std::vector<Entry>& list, std::string_view json, std::string* reason) {
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) return Fail(reason, "the file does not parse");
    if (!doc.is_object()) return Fail(reason, "the file is not an object");
    std::vector<Entry> rows;
    const auto defaults = doc.find("defaults");
    if (defaults != doc.end()) {
        if (!defaults->is_array()) return Fail(reason, "\"defaults\" is not an array");
        rows.reserve(defaults->size());
        for (const nlohmann::json& row : *defaults) {
            if (!row.is_object()) return Fail(reason, "a hotkey row is not an object");
            Entry e;
            if (!ReadInt(row, "group", e.group) || !ReadInt(row, "item", e.item) || !ReadInt(row, "key", e.key) ||
                !ReadFlag(row, "ctrl", e.ctrl) || !ReadFlag(row, "alt", e.alt) || !ReadFlag(row, "shift", e.shift) ||
                !ReadInt(row, "string", e.string) || !ReadText(row, "letter", e.letter))
                return Fail(reason, "a hotkey row has a member of the wrong type");
            rows.push_back(std::move(e));
        }
    }
    list = std::move(rows);
    if (list.empty()) std::fprintf(stderr, "[Hotkeys] No default hotkeys: none could be read from REALMS2.EXE\n");
    return true;
}

bool LoadFile(std::vector<Entry>& list, const std::string& path, std::string* reason) {
    std::string text;
    if (!ReadWhole(path, text)) {
        std::fprintf(stderr, "[Hotkeys] Failed to open %s\n", path.c_str());
        return Fail(reason, "the file cannot be opened");
    }
    return Parse(list, text, reason);
}

bool Load(const std::string& path, std::string* reason) { return LoadFile(Table(), path, reason); }

} // namespace Hotkeys

} // namespace Core
