/*
 * Reads a rules.json into a Tables value and keeps one such value for the whole process. Load
 * reads the file, Parse turns its text into fresh tables through ReadDocument, and the finished
 * set replaces the held one in a single pointer swap, so a file that fails leaves the earlier
 * rules in force. One Reader travels through the member readers; a reader that fails answers false
 * and its caller stops there. The lookups take an id and work on given tables or, through Get, on
 * the held ones.
 */
#include "core/Rules.h"

#include "core/Numbers.h"
#include "core/TableJson.h"
#include "core/Tables.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <memory>
#include <mutex>
#include <iostream>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <utility>

namespace Core::Rules {

namespace {

// The default object keeps members in a std::map, so keys are visited in byte order ("10" before "2");
// an insertion-ordered object would change which of two equal ids wins.
using TableJson::Json;

// Swapped whole by a load, so a world that keeps the tables it started on keeps them unchanged.
std::shared_ptr<const Tables>& Held() {
    // Starts as an empty set rather than null, so Get can dereference it before the first Load and
    // the lookups find nothing.
    static std::shared_ptr<const Tables> tables = std::make_shared<const Tables>();
    return tables;
}

// Guards the pointer in Held, not the tables behind it: those are const, so readers go through
// them without a lock.
std::mutex& HeldMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reader remembers the first failure and where it happened; every step answers false after it.
struct Reader {
    // The record being read, such as "unit 83"; empty while none is open.
    std::string where;
    std::string error;

    // Keeps the first message and answers false, so a check and its failure fit in one expression.
    // With where at "unit 83" and a wrong "hp", the text begins with unit 83, a colon and then the
    // quoted key.
    bool Fail(const std::string& what) {
        if (error.empty()) error = where.empty() ? what : where + ": " + what;
        return false;
    }
};

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// A JSON number (a fraction truncated towards zero) or a boolean, within 32 bits.
bool ToInt(const Json& v, int32_t& out) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1 : 0;
        return true;
    }
    // Tested before the signed branch because is_number_integer holds for unsigned values too, and
    // reading a very large one as int64_t could turn it negative.
    if (v.is_number_unsigned()) {
        const uint64_t n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(kMax)) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    if (v.is_number_integer()) {
        const int64_t n = v.get<int64_t>();
        if (n < kMin || n > kMax) return false;
        out = static_cast<int32_t>(n);
        return true;
    }
    if (v.is_number_float()) {
        // Truncation comes before the range test: -2.7 gives -2, 2147483647.9 still fits as
        // 2147483647, and 2147483648.0 is refused. The test must precede the cast, which is
        // undefined for a double outside the target's range.
        const double d = std::trunc(v.get<double>());
        if (!std::isfinite(d) || d < static_cast<double>(kMin) || d > static_cast<double>(kMax)) return false;
        out = static_cast<int32_t>(d);
        return true;
    }
    return false;
}

// A boolean is no number here, so true passes through ToInt as 1 but fails where a decimal is
// wanted.
bool ToDouble(const Json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return true;
}

bool ToDecimal(const Json& v, Fixed32& out) {
    double d = 0;
    if (!ToDouble(v, d)) return false;
    out = FromDecimal(d);
    return true;
}

// An id key read like strtol: leading blanks and a sign allowed, trailing characters ignored; false
// without digits or beyond 32 bits.
bool KeyToId(std::string_view key, int64_t& out) {
    int32_t id = 0;
    if (!LeadingInt32(key, id)) return false;
    out = id;
    return true;
}

// Member readers: an absent key leaves the default; a present one of the wrong type fails.
bool Int(Reader& r, const Json& obj, const char* key, int32_t& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    // ToInt leaves out alone when it refuses, and Fail answers false, so the result is true only
    // for a value that was read.
    return ToInt(*it, out) || r.Fail(Quoted(key) + " is not a whole number within 32 bits");
}

bool Flag(Reader& r, const Json& obj, const char* key, uint8_t& out) {
    // Starts from the present value, so an absent key leaves the flag as it was; a present 5 or
    // true becomes 1.
    int32_t v = out;
    if (!Int(r, obj, key, v)) return false;
    out = v != 0 ? 1 : 0;
    return true;
}

bool Decimal(Reader& r, const Json& obj, const char* key, Fixed32& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    return ToDecimal(*it, out) || r.Fail(Quoted(key) + " is not a number");
}

bool Text(Reader& r, const Json& obj, const char* key, std::string& out) {
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) return r.Fail(Quoted(key) + " is not a text");
    out = it->get<std::string>();
    return true;
}

// The array under key, or null when absent (fails when present but no array).
const Json* ArrayMember(Reader& r, const Json& obj, const char* key) {
    // Null has two meanings, so the caller looks at r.error next: empty means the key is absent
    // and the default stands, otherwise the read failed. This works because reading ends at the
    // first error, so none can be left over from before.
    const auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    if (!it->is_array()) {
        r.Fail(Quoted(key) + " is not an array");
        return nullptr;
    }
    return &*it;
}

// An entry of a list that must be an array of at least n values.
bool Entry(Reader& r, const Json& e, size_t n, const char* key) {
    // Has to pass before IntAt or DecimalAt touches the entry: they index without a check, and
    // reading a const Json array past its end is undefined. Callers rely on || stopping at the
    // first failure to keep that order.
    if (!e.is_array()) return r.Fail("an entry of " + Quoted(key) + " is not an array");
    if (e.size() < n) return r.Fail("an entry of " + Quoted(key) + " has fewer than " + std::to_string(n) + " values");
    return true;
}

bool IntAt(Reader& r, const Json& arr, size_t i, const char* key, int32_t& out) {
    return ToInt(arr[i], out) || r.Fail("a value of " + Quoted(key) + " is not a whole number within 32 bits");
}

bool DecimalAt(Reader& r, const Json& arr, size_t i, const char* key, Fixed32& out) {
    return ToDecimal(arr[i], out) || r.Fail("a value of " + Quoted(key) + " is not a number");
}

// A fixed-shape array of n decimals ("size", "displacement" ...), read only when present.
template <size_t N>
bool Decimals(Reader& r, const Json& obj, const char* key, std::array<Fixed32, N>& out) {
    // Values past the N wanted ones are ignored. A failure midway leaves the first ones written,
    // and Parse then drops the whole set.
    const Json* arr = ArrayMember(r, obj, key);
    if (arr == nullptr) return r.error.empty();
    if (arr->size() < N) return r.Fail(Quoted(key) + " has fewer than " + std::to_string(N) + " values");
    for (size_t i = 0; i < N; ++i)
        if (!DecimalAt(r, *arr, i, key, out[i])) return false;
    return true;
}

template <size_t N>
bool Ints(Reader& r, const Json& obj, const char* key, std::array<int32_t, N>& out) {
    const Json* arr = ArrayMember(r, obj, key);
    if (arr == nullptr) return r.error.empty();
    if (arr->size() < N) return r.Fail(Quoted(key) + " has fewer than " + std::to_string(N) + " values");
    for (size_t i = 0; i < N; ++i)
        if (!IntAt(r, *arr, i, key, out[i])) return false;
    return true;
}

// [resource, amount] or [resource, amount, paid], at most kMaxCosts.
bool CostsRules(Reader& r, const Json& obj, std::array<Cost, kMaxCosts>& out, int32_t& count) {
    const Json* arr = ArrayMember(r, obj, "costs");
    if (arr == nullptr) return r.error.empty();
    count = 0;
    for (const Json& e : *arr) {
        // Entries past the third are dropped unread, without an error.
        if (count == kMaxCosts) break;
        int32_t resource = 0, amount = 0, paid = 0;
        if (!Entry(r, e, 2, "costs") || !IntAt(r, e, 0, "costs", resource) || !IntAt(r, e, 1, "costs", amount))
            return false;
        // [0, 50, 1] is 50 food taken from the stock. [4, 1] has no third value, so paid stays 0
        // and the entry is a requirement of one population room.
        if (e.size() >= 3 && !IntAt(r, e, 2, "costs", paid)) return false;
        out[count++] = Cost{.resource = static_cast<int16_t>(resource), .amount = static_cast<int16_t>(amount), .paid = static_cast<uint8_t>(paid != 0)};
    }
    return true;
}

bool ClassAmounts(Reader& r, const Json& obj, const char* key, std::array<ClassAmount, kMaxClassAmounts>& out,
                  int32_t& count) {
    // Serves attacks and armours alike; key picks the list and names it in messages. File order is
    // kept because ClassValue answers the first match: for [[4, 6], [4, 9]] class 4 is worth 6.
    const Json* arr = ArrayMember(r, obj, key);
    if (arr == nullptr) return r.error.empty();
    count = 0;
    for (const Json& e : *arr) {
        if (count == kMaxClassAmounts) break;
        int32_t cls = 0, amount = 0;
        if (!Entry(r, e, 2, key) || !IntAt(r, e, 0, key, cls) || !IntAt(r, e, 1, key, amount)) return false;
        out[count++] = ClassAmount{static_cast<int16_t>(cls), static_cast<int16_t>(amount)};
    }
    return true;
}

bool Storage(Reader& r, const Json& obj, UnitRules& u) {
    const Json* arr = ArrayMember(r, obj, "storage");
    if (arr == nullptr) return r.error.empty();
    u.storage_count = 0;
    for (const Json& e : *arr) {
        if (u.storage_count == kMaxStorage) break;
        int32_t resource = 0, mode = 0;
        Fixed32 amount;
        // The order is resource, amount, mode, and all three are required; the amount alone keeps
        // its fraction.
        if (!Entry(r, e, 3, "storage") || !IntAt(r, e, 0, "storage", resource) ||
            !DecimalAt(r, e, 1, "storage", amount) || !IntAt(r, e, 2, "storage", mode))
            return false;
        // Set by field name because padding lies between the fields: a list by position would run
        // into pad0.
        u.storage[u.storage_count++] = UnitStorage{.resource = static_cast<int16_t>(resource), .amount = amount, .mode = static_cast<uint8_t>(mode)};
    }
    return true;
}

bool DamageGraphics(Reader& r, const Json& obj, UnitRules& u) {
    const Json* arr = ArrayMember(r, obj, "damage_graphics");
    if (arr == nullptr) return r.error.empty();
    u.damage_graphic_count = 0;
    for (const Json& e : *arr) {
        if (u.damage_graphic_count == kMaxDamageGraphics) break;
        int32_t graphic = 0, percent = 0, mode = 0;
        // The order is graphic, damage percent, apply mode.
        if (!Entry(r, e, 3, "damage_graphics") || !IntAt(r, e, 0, "damage_graphics", graphic) ||
            !IntAt(r, e, 1, "damage_graphics", percent) || !IntAt(r, e, 2, "damage_graphics", mode))
            return false;
        u.damage_graphics[u.damage_graphic_count++] =
            DamageGraphic{static_cast<int16_t>(graphic), static_cast<uint8_t>(percent), static_cast<uint8_t>(mode)};
    }
    return true;
}

bool Annexes(Reader& r, const Json& obj, UnitRules& u) {
    const Json* arr = ArrayMember(r, obj, "annexes");
    if (arr == nullptr) return r.error.empty();
    u.annex_count = 0;
    for (const Json& e : *arr) {
        if (u.annex_count == kMaxAnnexes) break;
        UnitAnnex a;
        if (!Entry(r, e, 3, "annexes") || !IntAt(r, e, 0, "annexes", a.unit) || !DecimalAt(r, e, 1, "annexes", a.dx) ||
            !DecimalAt(r, e, 2, "annexes", a.dy))
            return false;
        u.annexes[u.annex_count++] = a;
    }
    return true;
}

// A task array holds 6 to 11 values; the optional tail is read as far as the array reaches.
bool Tasks(Reader& r, const Json& obj, UnitRules& u) {
    const Json* arr = ArrayMember(r, obj, "tasks");
    if (arr == nullptr) return r.error.empty();
    u.task_count = 0;
    for (const Json& e : *arr) {
        if (u.task_count == kMaxTasks) break;
        // A fresh record for each entry, so a short array leaves the optional fields at their
        // defaults rather than at the previous task's values.
        UnitTask t;
        if (!Entry(r, e, 6, "tasks") || !IntAt(r, e, 0, "tasks", t.ActionType) || !IntAt(r, e, 1, "tasks", t.ClassID) ||
            !IntAt(r, e, 2, "tasks", t.UnitID) || !IntAt(r, e, 3, "tasks", t.ResourceIn) ||
            !DecimalAt(r, e, 4, "tasks", t.WorkRange) || !DecimalAt(r, e, 5, "tasks", t.WorkValue1))
            return false;
        // Seven values reach ResourceOut, eight CarryingGraphicID and nine the search flag.
        if (e.size() > 6 && !IntAt(r, e, 6, "tasks", t.ResourceOut)) return false;
        if (e.size() > 7 && !IntAt(r, e, 7, "tasks", t.CarryingGraphicID)) return false;
        if (e.size() >= 9) {
            int32_t autoSearch = 0;
            if (!IntAt(r, e, 8, "tasks", autoSearch)) return false;
            t.AutoSearchTargets = autoSearch != 0 ? 1 : 0;
        }
        // The last two ids come as a pair: an array of ten values leaves both at -1 and its tenth
        // value unread.
        if (e.size() >= 11 && (!IntAt(r, e, 9, "tasks", t.MovingGraphicID) || !IntAt(r, e, 10, "tasks", t.ProceedingGraphicID)))
            return false;
        u.tasks[u.task_count++] = t;
    }
    return true;
}

bool Sounds(Reader& r, const Json& obj, UnitSounds& s) {
    const auto it = obj.find("sounds");
    // A value that is not an object is passed over like an absent one, unlike the array members,
    // which are refused.
    if (it == obj.end() || !it->is_object()) return true;
    const std::pair<const char*, int16_t UnitSounds::*> keys[] = {
        {"select", &UnitSounds::select}, {"dying", &UnitSounds::dying},   {"train", &UnitSounds::train},
        {"damage", &UnitSounds::damage}, {"attack", &UnitSounds::attack}, {"move", &UnitSounds::move},
        {"construction", &UnitSounds::construction},
    };
    for (const auto& [key, field] : keys) {
        // Set anew for each key, so an event the object leaves out ends as -1, no sound.
        int32_t v = -1;
        if (!Int(r, *it, key, v)) return false;
        s.*field = static_cast<int16_t>(v);
    }
    return true;
}

bool Missile(Reader& r, const Json& obj, UnitRules& u) {
    const auto it = obj.find("missile");
    if (it == obj.end() || !it->is_object()) return true;
    const std::pair<const char*, uint8_t MissileBehaviour::*> keys[] = {
        {"type", &MissileBehaviour::type}, {"smart", &MissileBehaviour::smart}, {"hit", &MissileBehaviour::hit},
        {"vanish", &MissileBehaviour::vanish}, {"area", &MissileBehaviour::area},
    };
    for (const auto& [key, field] : keys) {
        int32_t v = 0;
        if (!Int(r, *it, key, v)) return false;
        u.missile.*field = static_cast<uint8_t>(v);
    }
    // The arc sits in the same object as the five byte members but is a decimal kept in UnitRules
    // itself, so it is read apart from them.
    return Decimal(r, *it, "arc", u.missile_arc);
}

// Simple members go through tables that pair a key with a member pointer, arrays and nested
// objects through readers of their own. An absent key keeps what u already holds, so the caller
// passes a fresh record.
bool ReadUnit(Reader& r, const Json& obj, UnitRules& u, UnitText& text) {
    if (!obj.is_object()) return r.Fail("not an object");
    // A new whole-number rule needs a field in UnitRules and a row here. The key need not match
    // the field: "class" fills unit_class, class being a reserved word in C++.
    static const std::pair<const char*, int32_t UnitRules::*> kInts[] = {
        {"type", &UnitRules::type},
        {"class", &UnitRules::unit_class},
        {"hp", &UnitRules::hp},
        {"garrison", &UnitRules::garrison},
        {"dead_unit", &UnitRules::dead_unit},
        {"dying_graphic", &UnitRules::dying_graphic},
        {"walking", &UnitRules::walking},
        {"terrain_restriction", &UnitRules::terrain_restriction},
        {"hill_mode", &UnitRules::hill_mode},
        {"fog_visibility", &UnitRules::fog_visibility},
        {"interaction", &UnitRules::interaction},
        {"obstruction", &UnitRules::obstruction},
        {"combat_level", &UnitRules::combat_level},
        {"minimap_mode", &UnitRules::minimap_mode},
        {"carry", &UnitRules::carry},
        {"base_armour", &UnitRules::base_armour},
        {"terrain_defense", &UnitRules::terrain_defense},
        {"blast_level", &UnitRules::blast_level},
        {"projectile", &UnitRules::projectile},
        {"accuracy", &UnitRules::accuracy},
        {"frame_delay", &UnitRules::frame_delay},
        {"attack_graphic", &UnitRules::attack_graphic},
        {"train_time", &UnitRules::train_time},
        {"train_loc", &UnitRules::train_loc},
        {"button", &UnitRules::button},
        {"max_missiles", &UnitRules::max_missiles},
        {"secondary_projectile", &UnitRules::secondary_projectile},
        {"garrison_graphic", &UnitRules::garrison_graphic},
        {"construction_graphic", &UnitRules::construction_graphic},
        {"tech", &UnitRules::tech},
        {"head_unit", &UnitRules::head_unit},
        {"stack_unit", &UnitRules::stack_unit},
        {"transform_unit", &UnitRules::transform_unit},
        {"foundation_terrain", &UnitRules::foundation_terrain},
        {"garrison_type", &UnitRules::garrison_type},
        {"adjacent_mode", &UnitRules::adjacent_mode},
        {"icon", &UnitRules::icon},
    };
    static const std::pair<const char*, uint8_t UnitRules::*> kFlags[] = {
        {"enabled", &UnitRules::enabled},
        {"hide_in_editor", &UnitRules::hide_in_editor},
        {"hero", &UnitRules::hero},
        {"can_be_built_on", &UnitRules::can_be_built_on},
    };
    // These keep their fractions; a rule read through kInts instead would be cut towards zero.
    static const std::pair<const char*, Fixed32 UnitRules::*> kDecimals[] = {
        {"los", &UnitRules::los},
        {"speed", &UnitRules::speed},
        {"rotation", &UnitRules::rotation},
        {"decay", &UnitRules::decay},
        {"search_radius", &UnitRules::search_radius},
        {"work_rate", &UnitRules::work_rate},
        {"max_range", &UnitRules::max_range},
        {"min_range", &UnitRules::min_range},
        {"blast_width", &UnitRules::blast_width},
        {"reload", &UnitRules::reload},
        {"dispersion", &UnitRules::dispersion},
        {"missiles", &UnitRules::missiles},
        {"garrison_heal", &UnitRules::garrison_heal},
    };
    if (!Text(r, obj, "name", text.name) || !Text(r, obj, "label", text.label)) return false;
    for (const auto& [key, field] : kInts)
        if (!Int(r, obj, key, u.*field)) return false;
    for (const auto& [key, field] : kFlags)
        if (!Flag(r, obj, key, u.*field)) return false;
    for (const auto& [key, field] : kDecimals)
        if (!Decimal(r, obj, key, u.*field)) return false;

    // One array in the file but two fields in the record; starting from the fields' own values
    // keeps them when the key is absent.
    std::array<Fixed32, 2> size{u.size_x, u.size_y};
    if (!Decimals(r, obj, "size", size)) return false;
    u.size_x = size[0];
    u.size_y = size[1];

    // The file gives a list and the first graphic is the one kept; an empty list is refused, as
    // there would be nothing to take.
    if (const Json* standing = ArrayMember(r, obj, "standing")) {
        if (standing->empty()) return r.Fail("\"standing\" has no value");
        if (!IntAt(r, *standing, 0, "standing", u.standing)) return false;
    } else if (!r.error.empty()) {
        return false;
    }

    // && stops at the first reader that fails, so the order decides which error of a bad file is
    // reported, not what a good file yields.
    const bool read = Ints(r, obj, "placement_side_terrain", u.placement_side_terrain) &&
                      Ints(r, obj, "placement_terrain", u.placement_terrain) &&
                      Decimals(r, obj, "displacement", u.displacement) &&
                      Decimals(r, obj, "missile_area", u.missile_area) && Decimals(r, obj, "clearance", u.clearance) &&
                      Storage(r, obj, u) && DamageGraphics(r, obj, u) && Sounds(r, obj, u.sounds) &&
                      ClassAmounts(r, obj, "attacks", u.attacks, u.attack_count) &&
                      ClassAmounts(r, obj, "armours", u.armours, u.armour_count) && Missile(r, obj, u) &&
                      CostsRules(r, obj, u.costs, u.cost_count) && Annexes(r, obj, u) && Tasks(r, obj, u);
    if (!read) return false;
    // Set last, once the record is complete. UnitIn answers null for a slot without it, which is
    // how the gaps between ids stay hidden.
    u.present = 1;
    return true;
}

bool ReadTech(Reader& r, const Json& obj, TechRules& t, TechText& text) {
    if (!obj.is_object()) return r.Fail("not an object");
    if (!Text(r, obj, "name", text.name) || !Text(r, obj, "label", text.label) || !Text(r, obj, "help", text.help))
        return false;
    if (const Json* required = ArrayMember(r, obj, "required")) {
        t.required_listed = 0;
        for (const Json& v : *required) {
            // Tested before the value is read, since ToInt writes straight into the slot and the
            // array has room for kMaxRequired.
            if (t.required_listed == kMaxRequired) break;
            if (!ToInt(v, t.required[t.required_listed]))
                return r.Fail("a value of \"required\" is not a whole number within 32 bits");
            ++t.required_listed;
        }
    } else if (!r.error.empty()) {
        return false;
    }
    // required_count comes from the file and is not derived from required_listed: three ids listed
    // with a count of 2 ask for two of the three.
    static const std::pair<const char*, int32_t TechRules::*> kInts[] = {
        {"required_count", &TechRules::required_count},
        {"civ", &TechRules::civ},
        {"location", &TechRules::location},
        {"time", &TechRules::time},
        {"effect", &TechRules::effect},
        {"type", &TechRules::type},
        {"icon", &TechRules::icon},
        {"button", &TechRules::button},
    };
    for (const auto& [key, field] : kInts)
        if (!Int(r, obj, key, t.*field)) return false;
    if (!CostsRules(r, obj, t.costs, t.cost_count)) return false;
    t.present = 1;
    return true;
}

bool ReadEffect(Reader& r, const Json& obj, Effect& effect) {
    if (!obj.is_object()) return r.Fail("not an object");
    if (const Json* commands = ArrayMember(r, obj, "commands")) {
        // Commands are appended, so the caller passes an empty Effect. Unlike costs or tasks, the
        // list is not cut at a fixed length.
        effect.commands.reserve(commands->size());
        for (const Json& e : *commands) {
            EffectCommand c;
            double d = 0;
            if (!Entry(r, e, 5, "commands") || !IntAt(r, e, 0, "commands", c.type) || !IntAt(r, e, 1, "commands", c.a) ||
                !IntAt(r, e, 2, "commands", c.b) || !IntAt(r, e, 3, "commands", c.c))
                return false;
            // Entry has made sure that index 4 exists. The value is kept twice, as a fixed-point
            // decimal and as a whole number: 2.5 gives d_whole 3, -2.5 gives -3.
            if (!ToDouble(e[4], d)) return r.Fail("a value of \"commands\" is not a number");
            c.d = FromDecimal(d);
            // Halves away from zero, clamped to 32 bits like the thousandths.
            const double whole = std::round(d);
            // The limits are tested first because casting a double beyond 32 bits is undefined;
            // 3e9 ends as 2147483647.
            c.d_whole = whole >= 2147483647.0    ? std::numeric_limits<int32_t>::max()
                        : whole <= -2147483648.0 ? std::numeric_limits<int32_t>::min()
                                                 : static_cast<int32_t>(whole);
            effect.commands.push_back(c);
        }
    } else if (!r.error.empty()) {
        return false;
    }
    effect.present = 1;
    return true;
}

bool ReadCiv(Reader& r, const Json& obj, CivRules& civ) {
    if (!obj.is_object()) return r.Fail("a civilisation is not an object");
    const auto id = obj.find("id");
    // The id stands inside the record rather than as its key, so it is read first and later
    // messages can name it. The is_number test keeps out a boolean, which ToInt would take as 0 or
    // 1.
    if (id == obj.end() || !id->is_number() || !ToInt(*id, civ.id)) return r.Fail("a civilisation has no numeric \"id\"");
    r.where = "civ " + std::to_string(civ.id);
    if (!Text(r, obj, "name", civ.name) || !Int(r, obj, "tech_tree", civ.tech_tree) ||
        !Int(r, obj, "team_bonus", civ.team_bonus))
        return false;
    // A value's position is its resource slot, so the whole list is kept in file order.
    if (const Json* resources = ArrayMember(r, obj, "resources")) {
        civ.resources.reserve(resources->size());
        for (const Json& v : *resources) {
            Fixed32 f;
            if (!ToDecimal(v, f)) return r.Fail("a value of \"resources\" is not a number");
            civ.resources.push_back(f);
        }
    } else if (!r.error.empty()) {
        return false;
    }
    // Ids are stored as written; whether a unit with that id exists is not looked at here.
    if (const Json* enabled = ArrayMember(r, obj, "enabled")) {
        civ.enabled.reserve(enabled->size());
        for (const Json& v : *enabled) {
            int32_t unit = 0;
            if (!ToInt(v, unit)) return r.Fail("a value of \"enabled\" is not a whole number within 32 bits");
            civ.enabled.push_back(unit);
        }
    } else if (!r.error.empty()) {
        return false;
    }
    return true;
}

// Visits an object keyed by id in byte order of its keys; negative ids are skipped, ids above kMaxId
// refused before any list grows. fill(id, value) reads one member.
template <typename Fill>
bool ForEachId(Reader& r, const Json& doc, const char* member, const char* what, Fill fill) {
    const auto it = doc.find(member);
    if (it == doc.end()) return true;
    if (!it->is_object()) return r.Fail(Quoted(member) + " is not an object");
    // Ids do not arrive in rising order, so fill has to accept one that lies below the present end
    // of its list.
    for (const auto& [key, value] : it->items()) {
        int64_t id = 0;
        if (!KeyToId(key, id)) return r.Fail(std::string(what) + " key " + Quoted(key) + " is not a 32-bit number");
        // The value under a skipped id is not read either, so a wrong type inside it does not
        // refuse the file.
        if (id < 0) continue;
        if (id > kMaxId)
            return r.Fail(std::string(what) + " id " + std::to_string(id) + " is above " + std::to_string(kMaxId));
        r.where = std::string(what) + " " + std::to_string(id);
        if (!fill(static_cast<size_t>(id), value)) return false;
        // Cleared so that a bad key after this record is not reported under its name. On failure
        // it may stay set, since Fail has built its message by then.
        r.where.clear();
    }
    return true;
}

// Each section is optional, and an absent one leaves its list empty. Sections are not checked
// against each other, so an id that points into another list may name an empty slot.
bool ReadDocument(Reader& r, const Json& doc, Tables& t) {
    if (!doc.is_object()) return r.Fail("the document is not an object");

    if (const auto it = doc.find("terrain_restrictions"); it != doc.end()) {
        if (!it->is_array()) return r.Fail("\"terrain_restrictions\" is not an array");
        t.terrain_restrictions.reserve(it->size());
        for (const Json& row : *it) {
            if (!row.is_array()) return r.Fail("a terrain restriction is not an array");
            // Row r of the file becomes row r here. Rows may differ in length, so the bound for a
            // terrain number is that of its own row.
            std::vector<int32_t>& values = t.terrain_restrictions.emplace_back();
            values.reserve(row.size());
            for (const Json& v : row) {
                int32_t n = 0;
                if (!ToInt(v, n)) return r.Fail("a terrain restriction value is not a whole number within 32 bits");
                values.push_back(n);
            }
        }
    }

    const bool units = ForEachId(r, doc, "units", "unit", [&](size_t id, const Json& v) {
        // Both lists grow together to stay parallel. If id 125 comes first it makes 126 slots, of
        // which 0 to 124 have present 0 until their own keys come; id 4 after it needs no growth.
        if (t.units.size() <= id) {
            t.units.resize(id + 1);
            t.unit_texts.resize(id + 1);
        }
        // A later key naming the same id ("07" then "7") replaces the earlier record whole.
        t.units[id] = UnitRules{};
        t.unit_texts[id] = UnitText{};
        // The references are taken after the resize, which may have moved the elements.
        return ReadUnit(r, v, t.units[id], t.unit_texts[id]);
    });
    if (!units) return false;

    const bool techs = ForEachId(r, doc, "techs", "tech", [&](size_t id, const Json& v) {
        if (t.techs.size() <= id) {
            t.techs.resize(id + 1);
            t.tech_texts.resize(id + 1);
        }
        t.techs[id] = TechRules{};
        t.tech_texts[id] = TechText{};
        return ReadTech(r, v, t.techs[id], t.tech_texts[id]);
    });
    if (!techs) return false;

    const bool effects = ForEachId(r, doc, "effects", "effect", [&](size_t id, const Json& v) {
        if (t.effects.size() <= id) t.effects.resize(id + 1);
        // The reset matters because ReadEffect appends: without it, two keys for one id would join
        // their commands.
        t.effects[id] = Effect{};
        return ReadEffect(r, v, t.effects[id]);
    });
    if (!effects) return false;

    if (const auto it = doc.find("civs"); it != doc.end()) {
        if (!it->is_array()) return r.Fail("\"civs\" is not an array");
        for (const Json& e : *it) {
            CivRules civ;
            // Otherwise the previous civilisation's name would stand in front of an error met
            // before this one's id is known.
            r.where.clear();
            if (!ReadCiv(r, e, civ)) return false;
            // Comes after the whole record is read, so a negative id is dropped but a wrong type
            // beside it still refuses the file.
            if (civ.id < 0) continue;
            if (civ.id > kMaxId) return r.Fail("the id is above " + std::to_string(kMaxId));
            const size_t id = static_cast<size_t>(civ.id);
            // The bound above keeps this at 65536 slots or fewer. A second record with the same id
            // replaces the first.
            if (t.civs.size() <= id) t.civs.resize(id + 1);
            t.civs[id] = std::move(civ);
        }
    }
    return true;
}

} // namespace

// The reference lives as long as something holds that set, and Held lets go of it at the next
// Load. Code that must span a load keeps a Shared pointer instead.
const Tables& Get() { return *Shared(); }

// The copy is made under the lock because Load may be replacing the pointer at that moment.
// Whoever holds the copy keeps that set alive and unchanged after later loads.
std::shared_ptr<const Tables> Shared() {
    std::lock_guard<std::mutex> lock(HeldMutex());
    return Held();
}

const UnitRules* UnitIn(const Tables& tables, int32_t id) {
    const auto& units = tables.units;
    // The sign is tested before the cast, which would turn -1 into a huge index; -1 is an ordinary
    // input, as the records use it for none.
    if (id < 0 || static_cast<size_t>(id) >= units.size() || units[id].present == 0) return nullptr;
    return &units[id];
}

const TechRules* TechIn(const Tables& tables, int32_t id) {
    const auto& techs = tables.techs;
    if (id < 0 || static_cast<size_t>(id) >= techs.size() || techs[id].present == 0) return nullptr;
    return &techs[id];
}

const Effect* EffectIn(const Tables& tables, int32_t id) {
    const auto& effects = tables.effects;
    if (id < 0 || static_cast<size_t>(id) >= effects.size() || effects[id].present == 0) return nullptr;
    return &effects[id];
}

const CivRules* CivIn(const Tables& tables, int32_t id) {
    const auto& civs = tables.civs;
    // CivRules has no present flag to test, so a gap cannot be told apart here and answers its
    // default record.
    if (id < 0 || static_cast<size_t>(id) >= civs.size()) return nullptr;
    return &civs[id];
}

const std::string& TechLabelIn(const Tables& tables, int32_t id) {
    // Static, so the returned reference stays good after the call. A gap within the list answers
    // its own empty label instead.
    static const std::string kEmpty;
    const auto& texts = tables.tech_texts;
    if (id < 0 || static_cast<size_t>(id) >= texts.size()) return kEmpty;
    return texts[id].label;
}

// Shorthands over the held tables. What they answer points into the set held at the call, so it is
// not to be kept across a Load; a world with its own tables uses the forms that take them.
const UnitRules* Unit(int32_t id) { return UnitIn(Get(), id); }
const TechRules* Tech(int32_t id) { return TechIn(Get(), id); }
const Effect* EffectById(int32_t id) { return EffectIn(Get(), id); }
const CivRules* Civ(int32_t id) { return CivIn(Get(), id); }
const std::string& TechLabel(int32_t id) { return TechLabelIn(Get(), id); }

int32_t ClassValue(const std::array<ClassAmount, kMaxClassAmounts>& list, int32_t count, int32_t unit_class,
                   int32_t fallback) {
    // A count of 0 or less reads nothing and gives the fallback; one above the array's size stops
    // at its end.
    const int32_t n = count < 0 ? 0 : (count > kMaxClassAmounts ? kMaxClassAmounts : count);
    for (int32_t i = 0; i < n; ++i)
        if (list[i].unit_class == unit_class) return list[i].amount;
    return fallback;
}

bool IsBuilding(const UnitRules& unit) { return unit.type == 80 && unit.unit_class != 51 && unit.unit_class != 54; }

bool Parse(std::string_view text, Tables& out, std::string* reason) {
    Reader r;
    // Everything is read into a local set that moves into out at the very end, so a failure leaves
    // out as it was.
    Tables fresh;
    try {
        // Bad syntax throws, while well-formed text with wrong contents comes back as false from
        // ReadDocument; both ways fill reason when one is given.
        const Json doc = Json::parse(text.begin(), text.end());
        if (!ReadDocument(r, doc, fresh)) {
            if (reason) *reason = r.error;
            return false;
        }
    } catch (const Json::exception& e) {
        if (reason) *reason = std::string("malformed json: ") + e.what();
        return false;
    } catch (const std::bad_alloc&) {
        if (reason) *reason = "out of memory";
        return false;
    }
    out = std::move(fresh);
    return true;
}

bool Load(const std::string& path, std::string* reason) {
    // Binary, so the text parsed and hashed below is the file's own bytes, without line-end
    // conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "[Rules] Cannot open " << path << "\n";
        if (reason) *reason = "cannot open the file";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    Tables fresh;
    std::string why;
    // Runs without the lock: other threads go on with the old set while the file is parsed and
    // wait at most for the pointer swap.
    if (!Parse(text, fresh, &why)) {
        std::cerr << "[Rules] Failed to read " << path << ": " << why << "\n";
        if (reason) *reason = why;
        return false;
    }
    auto made = std::make_shared<const Tables>(std::move(fresh));
    const Tables& tables = *made;
    {
        std::lock_guard<std::mutex> lock(HeldMutex());
        Held() = std::move(made);
    }
    // Reached only once the new set is in place. The hash covers the text, not the tables, so two
    // files that differ in blanks alone are different input to it.
    Core::Tables::Loaded(Core::Tables::Table::Rules, Core::Tables::HashBytes(text));
    std::cout << "[Rules] Loaded " << tables.units.size() << " unit slots, " << tables.techs.size() << " tech slots, "
              << tables.effects.size() << " effect slots, " << tables.civs.size() << " civs" << std::endl;
    return true;
}

} // namespace Core::Rules
