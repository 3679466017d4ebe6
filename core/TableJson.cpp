/*
 * Turns JSON files into typed values without letting a wrong type or an out-of-range number
 * through. One path loads a whole document with ParseFile and reads it through Fields; the other,
 * ParseFlat, streams an object of objects into sorted entries read with FlatInt and FlatText. Both
 * paths share IntOf for integers and kNull for absent members, so a missing member and an explicit
 * null both give the default. Fields gathers failures instead of stopping, and callers have to
 * look at ok after their reads.
 */
#include "core/TableJson.h"

#include "core/Numbers.h"
#include "core/Tables.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

namespace Core::TableJson {

namespace {

// Lookups that return a reference need an object that outlives the call; a default-constructed
// Json is null.
const Json kNull;

} // namespace

bool ReadFile(const std::string& path, std::string& out) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads in pieces of 65536 bytes. The last, short piece sets the fail state, yet gcount is
    // above zero, so it is still appended: 65546 bytes arrive as 65536, then 10, then 0, which
    // ends the loop.
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) out.append(chunk, static_cast<size_t>(in.gcount()));
    // Reaching the end of the file also sets the fail state, so only bad() tells a real read error
    // from a normal finish.
    return !in.bad();
}

FileState ParseFile(const std::string& path, Json& out, uint64_t* hash) {
    out = nullptr;
    std::string bytes;
    // The probe exists to tell the two failures apart, since ReadFile answers false for both. A
    // read that fails after the probe succeeded is reported as DoesNotParse.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return FileState::CannotOpen;
    probe.close();
    if (!ReadFile(path, bytes)) return FileState::DoesNotParse;
    Json parsed = Json::parse(bytes, nullptr, false);
    if (parsed.is_discarded()) return FileState::DoesNotParse;
    // Taken from the raw bytes, so a change in spacing alone also counts as different input. On
    // failure the caller's hash is left as it was.
    if (hash) *hash = Tables::HashBytes(bytes);
    out = std::move(parsed);
    return FileState::Parsed;
}

bool OpenTable(const std::string& path, Json& out, const char* cannot_open, std::string* why, uint64_t* hash) {
    const FileState s = ParseFile(path, out, hash);
    if (s == FileState::Parsed) return true;
    if (s == FileState::CannotOpen) std::cerr << cannot_open << path << std::endl;
    if (why) *why = s == FileState::CannotOpen ? "cannot open the file" : "the file does not parse";
    return false;
}

void SayStopped(const char* tag, const std::string& path, const std::string& why) {
    std::cerr << tag << path << ": " << why << "; what was read before it stays" << std::endl;
}

bool OpenReader(const std::string& path, Json& out, const char* tag, const char* cannot_open, std::string* why,
                uint64_t* hash) {
    const FileState s = ParseFile(path, out, hash);
    if (s == FileState::Parsed) return true;
    if (s == FileState::CannotOpen) std::cerr << cannot_open << path << std::endl;
    else SayStopped(tag, path, "the file does not parse");
    if (why) *why = s == FileState::CannotOpen ? "cannot open the file" : "the file does not parse";
    return false;
}

bool LeadingInt(std::string_view key, int32_t& out) { return LeadingInt32(key, out); }

bool CanonicalId(std::string_view key, int64_t& out) {
    // Eighteen digits reach at most 999999999999999999, which fits int64_t, so the multiplication
    // below cannot overflow.
    if (key.empty() || key.size() > 18) return false;
    // The size test lets "0" itself through while "07" is refused.
    if (key.size() > 1 && key[0] == '0') return false;
    int64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool IntOf(const Json& v, int32_t& out) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    switch (v.type()) {
    case Json::value_t::number_integer: {
        // The library's parser gives this type to negative integers and the unsigned type to the
        // others; a Json built in code from a signed int also arrives here.
        const int64_t n = v.get<int64_t>();
        if (n < lo || n > hi) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    case Json::value_t::number_unsigned: {
        const uint64_t n = v.get<uint64_t>();
        // Compared as unsigned: converting to int64_t first would turn values above its maximum
        // negative and spoil the range test.
        if (n > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    case Json::value_t::number_float: {
        // Truncating before the range test lets 2147483647.9 pass as 2147483647, while
        // 2147483648.0 is refused.
        const double d = std::trunc(v.get<double>());
        // NaN fails both comparisons; the bounds are exact doubles.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) return false;
        out = static_cast<int32_t>(d);
        return true;
    }
    case Json::value_t::boolean: out = v.get<bool>() ? 1 : 0; return true;
    default: return false;
    }
}

bool NumberOf(const Json& v, double& out) {
    // is_number() is false for true and false, so they need their own branch ahead of it.
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1.0 : 0.0;
        return true;
    }
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

float ClampedFloat(double d) {
    constexpr double top = std::numeric_limits<float>::max();
    if (d > top) return std::numeric_limits<float>::max();
    // The lower edge is -max(), because numeric_limits<float>::min() is the smallest positive
    // normal value. NaN fails both comparisons and stays NaN through the cast.
    if (d < -top) return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

const Json& Member(const Json& obj, const char* key) {
    // The reference returned points into obj or at kNull, so it must not outlive obj. Using find
    // avoids the const operator[], which is undefined for a missing key.
    if (!obj.is_object()) return kNull;
    auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

void Fields::Fail(std::string why) {
    // Must run before ok is cleared, since ok being true is what marks this as the first failure.
    if (ok) reason = std::move(why);
    ok = false;
}

int32_t Fields::Int(const Json& obj, const char* key, int32_t def) {
    const Json& v = Member(obj, key);
    if (v.is_null()) return def;
    int32_t out = def;
    // IntOf leaves out alone when it fails, so the default is returned along with the recorded
    // failure.
    if (!IntOf(v, out)) Fail(std::string("\"") + key + "\" is not a whole number in range");
    return out;
}

double Fields::Number(const Json& obj, const char* key, double def) {
    const Json& v = Member(obj, key);
    if (v.is_null()) return def;
    double out = def;
    if (!NumberOf(v, out)) Fail(std::string("\"") + key + "\" is not a number");
    return out;
}

Fixed32 Fields::Decimal(const Json& obj, const char* key, Fixed32 def) {
    const Json& v = Member(obj, key);
    if (v.is_null()) return def;
    // d is only a scratch value; on a wrong type the default goes back as it is, without passing
    // through FromDecimal.
    double d = 0;
    if (!NumberOf(v, d)) {
        Fail(std::string("\"") + key + "\" is not a number");
        return def;
    }
    return FromDecimal(d);
}

bool Fields::Flag(const Json& obj, const char* key, bool def) {
    const Json& v = Member(obj, key);
    if (v.is_null()) return def;
    if (v.is_boolean()) return v.get<bool>();
    int32_t n = 0;
    // is_number_integer() covers signed and unsigned but not floats, so 1.0 is a failure. So is
    // 3000000000, which IntOf refuses as too large.
    if (v.is_number_integer() && IntOf(v, n)) return n != 0;
    Fail(std::string("\"") + key + "\" is not true or false");
    return def;
}

std::string Fields::Text(const Json& obj, const char* key, const std::string& def) {
    const Json& v = Member(obj, key);
    if (v.is_null()) return def;
    if (!v.is_string()) {
        Fail(std::string("\"") + key + "\" is not a text");
        return def;
    }
    return v.get<std::string>();
}

int32_t Fields::IntValue(const Json& v, int32_t def) {
    int32_t out = def;
    // Unlike Int, a null is a failure here, because the value itself is required and there is no
    // absent case.
    if (!IntOf(v, out)) Fail("a value is not a whole number in range");
    return out;
}

std::string Fields::TextValue(const Json& v) {
    if (!v.is_string()) {
        Fail("a value is not a text");
        return {};
    }
    return v.get<std::string>();
}

bool Fields::NeedObject(const Json& v, const char* what) {
    if (v.is_object()) return true;
    Fail(std::string(what) + " is not an object");
    return false;
}

bool Fields::NeedArray(const Json& v, const char* what) {
    if (v.is_array()) return true;
    Fail(std::string(what) + " is not a list");
    return false;
}

bool Fields::NeedSequence(const Json& v, const char* what) {
    if (v.is_array() || v.is_object()) return true;
    Fail(std::string(what) + " is not a list");
    return false;
}

bool Fields::KeyId(const std::string& key, int32_t& out) {
    if (LeadingInt(key, out)) return true;
    // Cuts the quoted key to 32 bytes so that a huge key cannot swell the reason; shorter keys are
    // quoted whole.
    Fail("the key \"" + key.substr(0, 32) + "\" is not an id");
    return false;
}

const Json& FlatEntry::Member(std::string_view name) const {
    // The binary search relies on members being sorted by key without repeats, which ParseFlat
    // ensures before it hands a table out. lower_bound gives the first key not less than name,
    // hence the equality test after it.
    auto it = std::lower_bound(members.begin(), members.end(), name,
                               [](const std::pair<std::string, Json>& m, std::string_view n) { return m.first < n; });
    return it != members.end() && it->first == name ? it->second : kNull;
}

namespace {

// Sorts by key and keeps the last of each run of equal keys (the one read last).
template <class T, class KeyOf>
void SortKeepingLast(std::vector<T>& items, KeyOf keyOf) {
    // Stability matters: equal keys must stay in reading order for the last of a run to be the one
    // read last. Keys b, a, b become a, b, b, and the loop then keeps a and the second b.
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return keyOf(a) < keyOf(b); });
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + 1 < items.size() && keyOf(items[i]) == keyOf(items[i + 1])) continue;
        // kept never passes i, so this overwrites only slots already examined; the test avoids
        // moving an element onto itself.
        if (kept != i) items[kept] = std::move(items[i]);
        ++kept;
    }
    items.resize(kept);
}

// Depth 1 is the document's object, 2 an entry's; anything deeper is skipped.
// The streaming parser calls these by name (no virtual calls).
struct FlatReader {
    FlatTable table;
    int depth = 0;
    // Counts nesting, so the matching end is found: [1,[2]] takes it to 1, 2, 1 and back to 0, and
    // depth stays the same throughout.
    int skip = 0;          // open lists and objects being skipped
    bool top = true;       // the next value is the document itself
    std::string pending;   // the member key last read at the current depth

    bool Scalar(Json value) {
        if (skip > 0) return true;
        if (top) { top = false; return true; }  // a document that is a scalar: no object
        if (depth == 1) {
            // A scalar where an entry's object was expected still leaves an entry, marked as no
            // object; its value is dropped.
            table.entries.push_back(FlatEntry{std::move(pending), false, {}});
        } else if (depth == 2) {
            table.entries.back().members.emplace_back(std::move(pending), std::move(value));
        }
        return true;
    }
    bool Open(bool isObject) {
        if (skip > 0) { ++skip; return true; }
        if (top) {
            top = false;
            // A document that is a list is skipped to its end with table.object left false, so it
            // parses but has no entries.
            if (!isObject) { skip = 1; return true; }
            table.object = true;
            depth = 1;
            return true;
        }
        if (depth == 1) {
            table.entries.push_back(FlatEntry{std::move(pending), isObject, {}});
            // depth stays 1 here, because the matching Close will lower skip and not depth.
            if (!isObject) { skip = 1; return true; }
            depth = 2;
            return true;
        }
        // The empty list marks the member as present but of a type no scalar read accepts, so
        // FlatInt and FlatText report a failure instead of taking the default.
        table.entries.back().members.emplace_back(std::move(pending), Json::array());
        skip = 1;
        return true;
    }
    bool Close() {
        if (skip > 0) { --skip; return true; }
        --depth;
        return true;
    }

    bool null() { return Scalar(nullptr); }
    bool boolean(bool v) { return Scalar(v); }
    bool number_integer(Json::number_integer_t v) { return Scalar(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return Scalar(v); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return Scalar(v); }
    bool string(Json::string_t& v) { return Scalar(std::move(v)); }
    bool binary(Json::binary_t&) { return Scalar(nullptr); }
    bool start_object(std::size_t) { return Open(true); }
    bool key(Json::string_t& k) {
        // The previous value moved pending away. JSON puts a key before each member value, so it
        // is set again before its next use; keys inside skipped content are not needed.
        if (skip == 0) pending = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }
    // Returning false makes sax_parse answer false rather than throw.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
};

} // namespace

bool ParseFlat(std::string_view bytes, FlatTable& out) {
    FlatReader reader;
    bool parsed = false;
    // Other exceptions, such as a failed allocation while entries grow, also become a plain false.
    try {
        parsed = Json::sax_parse(bytes.begin(), bytes.end(), &reader);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed) return false;
    // A member whose (last) value is null reads as absent in a document; the same here.
    for (FlatEntry& e : reader.table.entries) {
        // Repeats are resolved before nulls are erased. With x given as 1 and then as null, the
        // null wins and x is absent; erasing first would bring the 1 back.
        SortKeepingLast(e.members, [](const std::pair<std::string, Json>& m) -> const std::string& { return m.first; });
        std::erase_if(e.members, [](const std::pair<std::string, Json>& m) { return m.second.is_null(); });
    }
    // A repeated entry key keeps the last entry whole; members of the earlier one are not merged
    // into it.
    SortKeepingLast(reader.table.entries, [](const FlatEntry& e) -> const std::string& { return e.key; });
    // Assigned only after everything succeeded, which keeps out unchanged on failure.
    out = std::move(reader.table);
    return true;
}

int32_t FlatInt(Fields& f, const FlatEntry& entry, const char* key, int32_t def) {
    const Json& v = entry.Member(key);
    if (v.is_null()) return def;
    int32_t out = def;
    if (!IntOf(v, out)) f.Fail(std::string("\"") + key + "\" is not a whole number in range");
    return out;
}

std::string FlatText(Fields& f, const FlatEntry& entry, const char* key) {
    const Json& v = entry.Member(key);
    // There is no default parameter, so an absent text and a wrong type both return an empty
    // string; only f.ok tells them apart.
    if (v.is_null()) return {};
    if (!v.is_string()) {
        f.Fail(std::string("\"") + key + "\" is not a text");
        return {};
    }
    return v.get<std::string>();
}

} // namespace Core::TableJson
