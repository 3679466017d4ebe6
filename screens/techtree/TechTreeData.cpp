/*
 * Turns the JSON text of the technology tree into typed records, finds records by id and holds the
 * one shared master tree. ParseTree hands each top-level list to the Reader, whose List makes one
 * record per element and calls back into the field readers. The Reader carries the first fault
 * through all of them, so the callbacks need no checks of their own. LoadMaster fetches the bytes,
 * parses them into a local tree and moves that into the master only on success. Pointers from the
 * lookups point into the tree's own vectors.
 */
#include "screens/techtree/TechTreeData.h"

#include "core/Files.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>

namespace Screens::TechTreeLayout {

namespace {

using Json = nlohmann::json;

// The reader's faults end the read: the first one is kept and every later read is skipped.
struct Reader {
    // Empty means no fault so far, so every message passed to Fail must have some text.
    std::string fault;
    // Runs on across the List calls of one Reader, which makes kMaxRecords a limit on the whole
    // file rather than on one list.
    size_t records = 0;

    bool Failed() const { return !fault.empty(); }
    void Fail(std::string why) {
        if (fault.empty()) fault = std::move(why);
    }

    // An integer member: absent keeps the default; a fraction is cut toward zero.
    bool Int(const Json& value, int32_t& out, const char* what) {
        if (value.is_number_integer()) {
            // The library stores a parsed integer without a minus sign as unsigned. Testing it as
            // uint64_t before narrowing means 4294967295 is refused instead of turning into -1.
            if (value.is_number_unsigned()) {
                const uint64_t v = value.get<uint64_t>();
                if (v > uint64_t(std::numeric_limits<int32_t>::max())) return Fail(std::string(what) + " out of range"), false;
                out = int32_t(v);
                return true;
            }
            const int64_t v = value.get<int64_t>();
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                return Fail(std::string(what) + " out of range"), false;
            out = int32_t(v);
            return true;
        }
        if (value.is_number_float()) {
            // Cutting comes before the range test, so 2147483647.9 passes as 2147483647 and -0.5
            // becomes 0. The test must come before the cast, because converting a double that does
            // not fit int32_t is undefined. An integer too large for 64 bits is parsed as a float
            // and is refused here too.
            const double v = std::trunc(value.get<double>());
            if (!std::isfinite(v) || v < double(std::numeric_limits<int32_t>::min()) ||
                v > double(std::numeric_limits<int32_t>::max()))
                return Fail(std::string(what) + " out of range"), false;
            out = int32_t(v);
            return true;
        }
        Fail(std::string(what) + " is not a number");
        return false;
    }

    void Member(const Json& element, const char* key, int32_t& out) {
        if (Failed()) return;
        // Only an absent key keeps the default. An explicit null reaches Int and is a fault,
        // unlike in the list readers, where null counts as missing.
        const auto it = element.find(key);
        if (it != element.end()) Int(*it, out, key);
    }

    // A list of integers; missing or null is empty.
    void Ints(const Json& element, const char* key, std::vector<int32_t>& out) {
        if (Failed()) return;
        const auto it = element.find(key);
        if (it == element.end() || it->is_null()) return;
        if (!it->is_array()) return Fail(std::string(key) + " is not a list");
        if (it->size() > kMaxList) return Fail(std::string(key) + " too long");
        // The length was checked above, so the file cannot make this reserve more than kMaxList
        // entries.
        out.reserve(it->size());
        for (const Json& v : *it) {
            int32_t n = 0;
            // Entries already appended stay in out, which does no harm: List drops the record and
            // ParseTree drops the tree.
            if (!Int(v, n, key)) return;
            out.push_back(n);
        }
    }

    void Slots(const Json& element, std::vector<Slot>& out) {
        if (Failed()) return;
        const auto it = element.find("slots");
        if (it == element.end() || it->is_null()) return;
        if (!it->is_array()) return Fail("slots is not a list");
        if (it->size() > kMaxList) return Fail("slots too long");
        out.reserve(it->size());
        for (const Json& pair : *it) {
            // The size test guards the two index reads below, since indexing a const array past
            // its end is undefined. The kind is not compared with SlotKind, so any int32_t value
            // is stored.
            if (!pair.is_array() || pair.size() != 2) return Fail("a slot is not two integers");
            Slot s;
            if (!Int(pair[0], s.kind, "slot") || !Int(pair[1], s.id, "slot")) return;
            out.push_back(s);
        }
    }

    void Name(const Json& element, std::string& out) {
        if (Failed()) return;
        const auto it = element.find("name");
        // An absent name stays empty, while null is refused because it is not a string.
        if (it == element.end()) return;
        if (!it->is_string()) return Fail("name is not a text");
        out = it->get<std::string>();
    }

    // The elements of one top-level list, each read into a fresh record.
    template <typename Record, typename ReadOne>
    void List(const Json& top, const char* key, std::vector<Record>& out, ReadOne read) {
        if (Failed()) return;
        const auto it = top.find(key);
        if (it == top.end() || it->is_null()) return;
        if (!it->is_array()) return Fail(std::string(key) + " is not a list");
        for (const Json& element : *it) {
            // Counted before the element is read: record 4096 is accepted and record 4097 refuses
            // the file, whichever lists they are in.
            if (++records > kMaxRecords) return Fail("more than " + std::to_string(kMaxRecords) + " records");
            if (!element.is_object()) return Fail(std::string("an element of ") + key + " is not an object");
            Record r;
            read(element, r);
            // The callback returns nothing, so a fault inside it shows only here. Leaving now
            // keeps a half-read record out of the list.
            if (Failed()) return;
            out.push_back(std::move(r));
        }
    }
};

} // namespace

bool ParseTree(std::string_view text, Tree& out, std::string* reason) {
    const auto fail = [&](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    // LoadMaster applies the same limit while reading, but text from another caller meets it first
    // here.
    if (text.size() > kMaxFileBytes) return fail("file larger than " + std::to_string(kMaxFileBytes) + " bytes");
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which the next line tests.
    const Json top = Json::parse(text.begin(), text.end(), nullptr, false);
    if (top.is_discarded()) return fail("not valid json");
    if (!top.is_object()) return fail("top level is not an object");
    Reader r;
    Tree fresh;
    // The four lists are read in a fixed order, and the first fault met is the one reported. Keys
    // not asked for are ignored.
    r.List(top, "ages", fresh.ages, [&](const Json& e, AgeRecord& a) {
        r.Member(e, "id", a.id);
        r.Member(e, "status", a.status);
        r.Ints(e, "buildings", a.buildings);
        r.Ints(e, "units", a.units);
        r.Ints(e, "techs", a.techs);
        r.Slots(e, a.slots);
    });
    r.List(top, "buildings", fresh.buildings, [&](const Json& e, BuildingRecord& b) {
        r.Member(e, "id", b.id);
        r.Member(e, "status", b.status);
        r.Member(e, "line_mode", b.line_mode);
        r.Ints(e, "buildings", b.buildings);
        r.Ints(e, "units", b.units);
        r.Ints(e, "techs", b.techs);
        r.Slots(e, b.slots);
        r.Member(e, "location", b.location);
        r.Member(e, "name_string", b.name_string);
        r.Member(e, "icon", b.icon);
        r.Name(e, b.name);
    });
    r.List(top, "units", fresh.units, [&](const Json& e, UnitRecord& u) {
        r.Member(e, "id", u.id);
        r.Member(e, "status", u.status);
        r.Member(e, "line_mode", u.line_mode);
        r.Member(e, "upper_building", u.upper_building);
        r.Member(e, "required_research", u.required_research);
        r.Ints(e, "units", u.units);
        r.Slots(e, u.slots);
        r.Member(e, "location", u.location);
        r.Member(e, "name_string", u.name_string);
        r.Member(e, "icon", u.icon);
        r.Name(e, u.name);
    });
    r.List(top, "researches", fresh.researches, [&](const Json& e, ResearchRecord& t) {
        r.Member(e, "id", t.id);
        r.Member(e, "status", t.status);
        r.Member(e, "line_mode", t.line_mode);
        r.Member(e, "upper_building", t.upper_building);
        r.Ints(e, "buildings", t.buildings);
        r.Ints(e, "units", t.units);
        r.Ints(e, "techs", t.techs);
        r.Slots(e, t.slots);
        r.Member(e, "location", t.location);
        r.Member(e, "name_string", t.name_string);
        r.Member(e, "icon", t.icon);
        r.Name(e, t.name);
    });
    if (r.Failed()) return fail(r.fault);
    // Reached only without a fault, so a refused text leaves the caller's tree untouched. The new
    // tree's civ is still -1, as it is not read from the file.
    out = std::move(fresh);
    return true;
}

// Order matters when there are several age slots: {1, 12}, {0, 2}, {0, 3} gives 2.
int32_t AgeOf(const std::vector<Slot>& slots) {
    for (const Slot& s : slots)
        if (s.kind == kAgeSlot) return s.id;
    return -1;
}

namespace {
// One search for const and non-const lists: the return type follows the list, so a const Tree
// yields pointers to const records. With duplicate ids the earliest record wins. The pointer is
// good only until that vector reallocates or its tree is replaced.
template <typename List>
auto First(List& list, int32_t id) -> decltype(&list.front()) {
    for (auto& r : list)
        if (r.id == id) return &r;
    return nullptr;
}
} // namespace

const AgeRecord* FirstAge(const Tree& tree, int32_t id) { return First(tree.ages, id); }
BuildingRecord* FirstBuilding(Tree& tree, int32_t id) { return First(tree.buildings, id); }
const BuildingRecord* FirstBuilding(const Tree& tree, int32_t id) { return First(tree.buildings, id); }
UnitRecord* FirstUnit(Tree& tree, int32_t id) { return First(tree.units, id); }
const UnitRecord* FirstUnit(const Tree& tree, int32_t id) { return First(tree.units, id); }
ResearchRecord* FirstResearch(Tree& tree, int32_t id) { return First(tree.researches, id); }
const ResearchRecord* FirstResearch(const Tree& tree, int32_t id) { return First(tree.researches, id); }

namespace {
// Built on the first call, and writable only within this source file; Master hands it out as
// const.
Tree& MasterTree() {
    static Tree master;
    return master;
}
} // namespace

const Tree& Master() { return MasterTree(); }

void LoadMaster(const std::string& path) {
    // Loaded means having ages. Once that holds, a call with a different path does nothing until
    // ResetMaster, while a file that parsed without ages is read again on the next call.
    if (!MasterTree().ages.empty()) return;
    // The one bounded reader: a FIFO or a folder in the file's place is refused at once, a larger file
    // without being read.
    std::vector<uint8_t> bytes;
    const char* why = nullptr;
    if (!Save::ReadBytes(path, bytes, kMaxFileBytes, &why)) {
        if (why == Save::kCannotOpen) std::cerr << "[TechTree] Cannot open " << path << "\n";
        else std::cerr << "[TechTree] " << path << " refused: " << why << "\n";
        return;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::string reason;
    Tree fresh;
    if (!ParseTree(text, fresh, &reason)) {
        std::cerr << "[TechTree] " << path << " refused: " << reason << "\n";
        return;
    }
    // The contents change but the object stays, so a reference from Master remains valid and sees
    // the new tree.
    MasterTree() = std::move(fresh);
}

// Record pointers taken from the master dangle after this, though references to the Tree itself do
// not. The next LoadMaster reads its file again.
void ResetMaster() { MasterTree() = Tree{}; }

} // namespace Screens::TechTreeLayout
