#include "core/TableJson.h"

#include "core/Numbers.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

namespace Core::TableJson {

namespace {

const Json kNull;

} // namespace

FileState ParseFile(const std::string& path, Json& out) {
    out = nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileState::CannotOpen;
    Json parsed = Json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), nullptr, false);
    if (parsed.is_discarded() || in.bad()) return FileState::DoesNotParse;
    out = std::move(parsed);
    return FileState::Parsed;
}

bool OpenTable(const std::string& path, Json& out, const char* cannot_open, std::string* why) {
    const FileState s = ParseFile(path, out);
    if (s == FileState::Parsed) return true;
    if (s == FileState::CannotOpen) std::cerr << cannot_open << path << std::endl;
    if (why) *why = s == FileState::CannotOpen ? "cannot open the file" : "the file does not parse";
    return false;
}

bool LeadingInt(std::string_view key, int32_t& out) { return LeadingInt32(key, out); }

bool CanonicalId(std::string_view key, int64_t& out) {
    if (key.empty() || key.size() > 18) return false;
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
        const int64_t n = v.get<int64_t>();
        if (n < lo || n > hi) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    case Json::value_t::number_unsigned: {
        const uint64_t n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    case Json::value_t::number_float: {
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
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1.0 : 0.0;
        return true;
    }
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

const Json& Member(const Json& obj, const char* key) {
    if (!obj.is_object()) return kNull;
    auto it = obj.find(key);
    return it == obj.end() ? kNull : *it;
}

void Fields::Fail(std::string why) {
    if (ok) reason = std::move(why);
    ok = false;
}

int32_t Fields::Int(const Json& obj, const char* key, int32_t def) {
    const Json& v = Member(obj, key);
    if (v.is_null()) return def;
    int32_t out = def;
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
    Fail("the key \"" + key.substr(0, 32) + "\" is not an id");
    return false;
}

} // namespace Core::TableJson
