// Core::Strings and Core::Hotkeys — the texts players see, by numeric string id (strings.json), and the
// default keyboard shortcuts (hotkeys.json). Both are process-wide, filled once at start and only read
// afterwards. Matching a key press against a hotkey belongs to the interface.
//
//   Strings::Get       the text of an id; kNone for any id without one
//   Strings::LoadFile  strings.json: an object of decimal id -> text; non-text members skipped
//   Hotkeys::Table     the shortcut rows in file order
//   Hotkeys::LoadFile  hotkeys.json: {"defaults": [row objects]}
// A reader stops at the first fault (a syntax error, a member of the wrong type, a name that is no id)
// and answers false with a short reason; what it filled before the fault stays, and LoadFile says so in
// one line on stderr naming the file. A file that cannot be opened or does not parse changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Core::Strings {

inline constexpr const char* kPath = "../assets/extracted_data/strings.json";

// The shared empty text.
inline const std::string kNone;

using Table = std::unordered_map<int32_t, std::string>;

// The process-wide table; empty until loaded.
Table& Texts();

// The text of the id in the process-wide table, or kNone; the reference lives until the process ends.
const std::string& Get(int32_t id);

// Reads the JSON text into the table, replacing the texts of the ids it names; members that are no
// texts are skipped. A name is read as its leading integer (C blanks, a sign, digits; what follows is
// ignored; beyond the i32 range it is held at its edge); of two names with one id the later in key order
// wins. False when it does not parse, is not an object or a name has no leading integer: the names
// before that one stay read.
bool Parse(Table& table, std::string_view json, std::string* reason = nullptr);

// Parse of the file; a file that cannot be opened writes "[Strings] Cannot open <path>" to stderr.
bool LoadFile(Table& table, const std::string& path, std::string* reason = nullptr);

// LoadFile into the process-wide table.
bool Load(const std::string& path = kPath, std::string* reason = nullptr);

} // namespace Core::Strings

namespace Core::Hotkeys {

inline constexpr const char* kPath = "../assets/extracted_data/hotkeys.json";

// One shortcut. (group, item) names the command; several rows may bind the same pair.
struct Entry {
    int32_t group = -1;
    int32_t item = -1;
    int32_t key = 0;       // Windows virtual-key code
    uint8_t ctrl = 0;      // the modifiers the shortcut wants
    uint8_t alt = 0;
    uint8_t shift = 0;
    int32_t string = -1;   // string id of the caption
    std::string letter;    // the key as shown to the player
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The process-wide list, in file order; empty until loaded.
std::vector<Entry>& Table();

// A text that parses empties the list, then appends the rows of its "defaults" array (absent members
// take the defaults above; numbers with a fraction are truncated). False, and the rows before the fault
// kept, when "defaults" is missing or no array, or a row or member has the wrong type; false with the
// list untouched when the text does not parse. An empty result writes "[Hotkeys] No default hotkeys:
// ..." to stderr.
bool Parse(std::vector<Entry>& list, std::string_view json, std::string* reason = nullptr);

// Parse of the file; a file that cannot be opened writes "[Hotkeys] Failed to open <path>" to stderr.
bool LoadFile(std::vector<Entry>& list, const std::string& path, std::string* reason = nullptr);

// LoadFile into the process-wide list.
bool Load(const std::string& path = kPath, std::string* reason = nullptr);

} // namespace Core::Hotkeys
