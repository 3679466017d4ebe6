// Reading the JSON data tables: opening and parsing a file, turning keys into ids and reading typed
// fields with defaults, for the loaders of ConfigManager, Media and their neighbours.
//
//   ReadFile       a whole file's bytes
//   ParseFile      open + parse; tells "cannot open" apart from "does not parse"
//   LeadingInt     a key as the leading decimal integer ("12.5" is 12, " -3x" is -3)
//   CanonicalId    a key only when it is exactly a non-negative decimal ("7", never "07" or "+7")
//   Fields         typed reads with defaults; a value of the wrong type clears ok and keeps a reason
//   FlatTable      an object of objects read in one pass, without the whole document in memory
//
// Every table is hostile input: nothing here throws, reads past an array or converts a number that does
// not fit its type. Loaders read into scratch records through Fields, test ok once, and only then change
// their tables, so a file that fails halfway changes nothing.
#pragma once

#include "core/Fixed32.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Core::TableJson {

using Json = nlohmann::json;  // sorted objects: members come in ascending byte order of their keys

// Largest id a table that grows a list to id + 1 accepts.
inline constexpr int32_t kMaxListId = 65535;

enum class FileState { Parsed, CannotOpen, DoesNotParse };

// The whole file's bytes into out; false when it cannot be opened or read.
bool ReadFile(const std::string& path, std::string& out);

// Reads and parses the whole file into out; out is left null unless Parsed. When parsed, hash (when
// given) gets Core::Tables::HashBytes of the file's bytes.
FileState ParseFile(const std::string& path, Json& out, uint64_t* hash = nullptr);

// ParseFile as every table loader answers it: true when parsed; a file that cannot be opened is
// reported on stderr as cannot_open followed by the path; a file that does not parse fails silently.
// why (optional) gets the short reason.
bool OpenTable(const std::string& path, Json& out, const char* cannot_open, std::string* why,
               uint64_t* hash = nullptr);

// The readers of the start-up (shadows, animations, strings, hotkeys, the computer players' table) stop
// at a fault and keep what they read before it; this says so in one line on stderr:
// "<tag><path>: <why>; what was read before it stays".
void SayStopped(const char* tag, const std::string& path, const std::string& why);

// OpenTable for those readers: a file that does not parse is said with SayStopped.
bool OpenReader(const std::string& path, Json& out, const char* tag, const char* cannot_open, std::string* why,
                uint64_t* hash = nullptr);

// The leading decimal integer of a key: blanks, an optional sign, digits; the rest ignored. False when
// there are no digits or the value leaves the i32 range.
bool LeadingInt(std::string_view key, int32_t& out);

// True only for a key that is a canonical non-negative decimal of at most 18 digits (so the caller
// can tell a huge id from a key that is no id).
bool CanonicalId(std::string_view key, int64_t& out);

// An i32 from a JSON value: integers in range, numbers with a fraction truncated towards zero (when the
// result fits), true/false as 1/0. False for anything else; out untouched then.
bool IntOf(const Json& v, int32_t& out);

// A double from a JSON number or true/false. False for anything else.
bool NumberOf(const Json& v, double& out);

// The double as a float, a value past float's range held at its edge (a plain conversion of such a
// value is undefined behaviour).
float ClampedFloat(double d);

// Typed reads of object members with defaults. The first failure clears ok and records its reason;
// later reads still answer their defaults, so a loader tests ok once at the end.
struct Fields {
    bool ok = true;
    std::string reason;

    // Records a failure (the first reason stays).
    void Fail(std::string why);

    // The member's integer, def when the member is absent or obj is not an object.
    int32_t Int(const Json& obj, const char* key, int32_t def);
    // The member's number, def when absent.
    double Number(const Json& obj, const char* key, double def);
    // The member's number through the thousandths rule, def when absent.
    Fixed32 Decimal(const Json& obj, const char* key, Fixed32 def);
    // true/false (or an integer, non-zero true), def when absent.
    bool Flag(const Json& obj, const char* key, bool def);
    // The member's text, def when absent.
    std::string Text(const Json& obj, const char* key, const std::string& def);

    // An i32 of a value that must be one; def (and a failure) otherwise.
    int32_t IntValue(const Json& v, int32_t def);
    // A text value; def (and a failure) otherwise.
    std::string TextValue(const Json& v);
    // Fails unless v is an object; answers whether it is.
    bool NeedObject(const Json& v, const char* what);
    // Fails unless v is an array; answers whether it is.
    bool NeedArray(const Json& v, const char* what);
    // Fails unless v is an array or an object (whose values are then taken in key order).
    bool NeedSequence(const Json& v, const char* what);
    // The key's id through LeadingInt; fails on a key that is not a number.
    bool KeyId(const std::string& key, int32_t& out);
};

// A member of obj or null: never throws, also when obj is not an object.
const Json& Member(const Json& obj, const char* key);

// A table shaped as an object of objects (units.json, graphics.json), read by a streaming parse so
// that its size in memory is its entries' and not a whole document's. Entries, and the members of each,
// come in ascending byte order of their keys, a repeated key keeping its last value: the order and the
// values ParseFile's document gives.
struct FlatEntry {
    std::string key;
    bool object = false;                               // false when the entry's value is no object
    std::vector<std::pair<std::string, Json>> members; // scalars as read; a nested list or object as []
    // The member's value, null when absent.
    const Json& Member(std::string_view name) const;
};
struct FlatTable {
    bool object = false;             // false when the document is no object (entries then empty)
    std::vector<FlatEntry> entries;
};
// Parses the bytes; false (out unchanged) when they are no JSON document.
bool ParseFlat(std::string_view bytes, FlatTable& out);
// Fields' reads of an entry's members, with the same defaults and failures.
int32_t FlatInt(Fields& f, const FlatEntry& entry, const char* key, int32_t def);
std::string FlatText(Fields& f, const FlatEntry& entry, const char* key);

} // namespace Core::TableJson
