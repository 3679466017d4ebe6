// Scenario::Progress — the campaign progress book, campaigns.txt in the preference folder "Profile":
// per player name and campaign name, how many scenarios (from the first) the player may play and which
// were won. One record a line, four fields split by tabs: player name, campaign name, unlocked (signed
// decimal), won (unsigned decimal bit mask, bit i for scenario i, 0 to 31).
//
//   DefaultPath   the book's path in the preference folder (bare "campaigns.txt" when there is none)
//   Load          the book at a path; empty when it cannot be read (or passes kMostBookBytes); bad
//                 lines are skipped
//   Save          the whole book, through a temporary file that replaces the old book once complete
//   Unlocked, Won the first record of a pair (names compared byte for byte)
//   MarkWon       the unlock rule: winning scenario i opens scenario i + 1, never past the member count
//
// A name is written with its backslashes doubled and its tabs, line feeds, carriage returns and other
// control bytes as \t, \n, \r or \xHH, so no name can end its line or split its fields; Load turns them
// back (a backslash before anything else stays as it is, as in books written before names were escaped).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Scenario::Progress {

// A book larger than this is not read (and loads as empty).
inline constexpr uint64_t kMostBookBytes = uint64_t{4} << 20;

struct Record {
    std::string player;
    std::string campaign;
    int32_t unlocked = 1;  // at least 1 after Load and MarkWon
    uint32_t won = 0;
    friend bool operator==(const Record&, const Record&) = default;
};

// File order; of two records of one pair the first counts.
using Book = std::vector<Record>;

std::string DefaultPath();

Book Load(const std::string& path);

// Load and Save without the file: the book's lines read from text, and the text of a book.
Book Parse(std::string_view text);
std::string Text(const Book& book);

// False when the book could not be written whole; the file at path is then as it was.
bool Save(const Book& book, const std::string& path);

int Unlocked(const Book& book, const std::string& player, const std::string& campaign);

bool Won(const Book& book, const std::string& player, const std::string& campaign, int index);

void MarkWon(Book& book, const std::string& player, const std::string& campaign, int index, int members);

// A name as a field of the book, and back.
std::string Escaped(const std::string& name);
std::string Unescaped(const std::string& field);

} // namespace Scenario::Progress
