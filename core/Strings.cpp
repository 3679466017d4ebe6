/*
 * Fills two process-wide containers from JSON files: texts keyed by numeric id, and a list of
 * shortcut rows. In both namespaces Load passes the shared container to LoadFile, which reads the
 * whole file into memory and hands the text to Parse. The parsers write straight into the caller's
 * container, so a fault halfway leaves the earlier entries in place. Failures reach the caller as
 * false plus an optional reason set by Fail. The shared containers have no lock, so loading must
 * finish before other threads read them.
 */
#include "core/Strings.h"

#include "core/Numbers.h"
#include "core/TableJson.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace Core {

namespace {

// Returns false in every case, so a caller can record the reason and leave in one return
// statement; a null reason is allowed.
bool Fail(std::string* reason, const std::string& why) {
    if (reason) *reason = why;
    return false;
}

// Says why a reader stopped; what it read before stays.
bool Stopped(const char* tag, const std::string& path, std::string* reason, const std::string& why) {
    std::fprintf(stderr, "%s%s: %s; what was read before it stays\n", tag, path.c_str(), why.c_str());
    return Fail(reason, why);
}

bool ReadWhole(const std::string& path, std::string& text) {
    // Binary mode hands the parser the bytes as stored, with no line-end translation. An empty
    // file still counts as read: text becomes empty and the parser then refuses it.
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
    // find on a const table keeps a lookup from inserting an empty text for an unknown id, which
    // operator[] would do. Both arms of the conditional are const std::string lvalues, so the
    // result refers to a lasting object and not to a temporary.
    const Table& t = Texts();
    const auto it = t.find(id);
    return it == t.end() ? kNone : it->second;
}

bool Parse(Table& table, std::string_view json, std::string* reason) {
    // With exceptions turned off, a syntax error yields a discarded value. The whole text is
    // parsed before the table is touched, so such an error changes no entry.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) return Fail(reason, "the file does not parse");
    if (!doc.is_object()) return Fail(reason, "the file is not an object");
    // The sorted object visits names in byte order, which decides which of two equal ids wins.
    for (const auto& [name, value] : doc.items()) {
        int64_t id = 0;
        // The name is checked before the value, so a name that is no id ends the reading even when
        // its value would have been skipped.
        if (!LeadingInteger(name, id)) return Fail(reason, "the name \"" + name.substr(0, 32) + "\" is not an id");
        if (!value.is_string()) continue;
        // Assignment overwrites, so the later name wins: "07" sorts before "7", both give id 7,
        // and the text of "7" remains. Clamping means that "2147483648" lands on id 2147483647.
        table[ClampToInt32(id)] = value.get<std::string>();
    }
    return true;
}

bool LoadFile(Table& table, const std::string& path, std::string* reason) {
    std::string text;
    if (!ReadWhole(path, text)) {
        std::fprintf(stderr, "[Strings] Cannot open %s\n", path.c_str());
        return Fail(reason, "the file cannot be opened");
    }
    // A local reason is needed because the caller's pointer may be null while the stderr line
    // still has to say why.
    std::string why;
    if (!Parse(table, text, &why)) return Stopped("[Strings] ", path, reason, why);
    return true;
}

bool Load(const std::string& path, std::string* reason) { return LoadFile(Texts(), path, reason); }

} // namespace Strings

namespace Hotkeys {

namespace {

// Whole numbers in range, fractions truncated toward zero, true and false as 1 and 0.
bool ReadInt(const nlohmann::json& row, const char* key, int32_t& out) {
    // An absent member leaves out at the default the Entry was built with. An explicit null is
    // present, so IntOf refuses it and the row fails.
    const auto it = row.find(key);
    if (it == row.end()) return true;
    return TableJson::IntOf(*it, out);
}

bool ReadFlag(const nlohmann::json& row, const char* key, uint8_t& out) {
    const auto it = row.find(key);
    if (it == row.end()) return true;
    // Stricter than ReadInt: a flag written as 1 or 0 is refused.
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
    // A parsed file replaces the list, as far as its rows can be read.
    list.clear();
    bool ok = true;
    std::string why;
    // The branches below run in this order so that defaults is compared with end() and
    // dereferenced only once doc is known to be an object.
    const auto defaults = doc.is_object() ? doc.find("defaults") : doc.end();
    if (!doc.is_object()) ok = false, why = "the file is not an object";
    else if (defaults == doc.end()) ok = false, why = "the file has no \"defaults\"";
    else if (!defaults->is_array()) ok = false, why = "\"defaults\" is not an array";
    else
        for (const nlohmann::json& row : *defaults) {
            if (!row.is_object()) {
                ok = false, why = "a hotkey row is not an object";
                break;
            }
            // A fresh Entry for each row keeps a member missing in one row from inheriting the
            // previous row's value.
            Entry e;
            // The chain stops at the first member of the wrong type. The row is appended only
            // after all eight reads succeed, so a half-read row never enters the list.
            if (!ReadInt(row, "group", e.group) || !ReadInt(row, "item", e.item) || !ReadInt(row, "key", e.key) ||
                !ReadFlag(row, "ctrl", e.ctrl) || !ReadFlag(row, "alt", e.alt) || !ReadFlag(row, "shift", e.shift) ||
                !ReadInt(row, "string", e.string) || !ReadText(row, "letter", e.letter)) {
                ok = false, why = "a hotkey row has a member of the wrong type";
                break;
            }
            list.push_back(std::move(e));
        }
    if (list.empty()) std::fprintf(stderr, "[Hotkeys] No default hotkeys: none could be read from REALMS2.EXE\n");
    // Fail runs only when ok is false, and its false becomes the result.
    return ok || Fail(reason, why);
}

bool LoadFile(std::vector<Entry>& list, const std::string& path, std::string* reason) {
    std::string text;
    if (!ReadWhole(path, text)) {
        std::fprintf(stderr, "[Hotkeys] Failed to open %s\n", path.c_str());
        return Fail(reason, "the file cannot be opened");
    }
    std::string why;
    if (!Parse(list, text, &why)) return Stopped("[Hotkeys] ", path, reason, why);
    return true;
}

bool Load(const std::string& path, std::string* reason) { return LoadFile(Table(), path, reason); }

} // namespace Hotkeys

} // namespace Core
