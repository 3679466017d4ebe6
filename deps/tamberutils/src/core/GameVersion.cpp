/*
 * Turns dialect numbers into families and names, and version texts into dialect numbers. The
 * functions share no state and don't call one another; what ties them together is the numbering of
 * GameVersion, which the range limits, the digit arithmetic and the order of the name table all
 * rely on. A change to that numbering has to be made in all three places.
 */
#include "deps/tamberutils/src/core/GameVersion.h"

#include <iostream>

namespace tamber {

Game gameOf(GameVersion v) {
    const int32_t n = versionNumber(v);
    if (n <= 7) return Game::FirstGame;
    if (n <= 20) return Game::ClassicGame;
    if (n <= 40) return Game::LaterGame;
    return Game::SpinOffGame;
}

GameVersion gameVersionFromString(const std::string& text) {
    // The length test makes the fixed indexes below valid. In a text ending in 5.7, index 4 holds
    // '5' and index 6 holds '7'; the other five characters are not compared.
    if (text.size() != 7) {
        std::cerr << "Invalid length of version, " << text.size() << " vs expected " << 7 << '\n';
        return GameVersion::None;
    }
    const char major = text[4];
    const char minor = text[6];
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(major)) {
        // Prints the distance from '0' as well as the character, so 'A' shows as 17 (65 - 48).
        std::cerr << "Invalid major version '" << (static_cast<int>(major) - static_cast<int>('0')) << "' ("
                  << major << ") in name " << text << '\n';
        return GameVersion::None;
    }
    if (!isDigit(minor)) {
        std::cerr << "Invalid minor version in name " << text << '\n';
        return GameVersion::None;
    }
    const int ma = major - '0';
    const int mi = minor - '0';
    // Zero works as "no match" because no known pair of digits maps to it.
    int found = 0;
    // Offsets join runs of minor versions to the numbering: 4.5 gives 5 + 10 = 15, 6.3 gives 3 +
    // 26 = 29 and 7.4 gives 4 + 36 = 40. A pair outside the runs, such as 4.6, leaves found at 0.
    if (ma == 3 && mi == 9) found = 9;
    else if (ma == 4 && mi <= 5) found = mi + 10;
    else if (ma == 5 && mi == 7) found = 20;
    else if (ma == 5 && mi == 8) found = 24;
    else if (ma == 5 && mi == 9) found = 25;
    else if (ma == 6) found = mi + 26;
    else if (ma == 7 && mi <= 4) found = mi + 36;
    if (found == 0) {
        std::cout << "Unknown game version " << text << '\n';
        return GameVersion::None;
    }
    return static_cast<GameVersion>(found);
}

std::string versionName(GameVersion v) {
    // Indexed by version number, so order matters. A surplus entry fails to compile, but a lacking
    // one leaves a null pointer at the end, which must not reach the std::string returned below.
    static const char* const kNames[kLastGameVersion + 1] = {
        "None",
        "Test",
        "Early build (Alda)",
        "Early build (Bram)",
        "Early build (Cora)",
        "First game beta",
        "First game",
        "First game expansion",
        "Trial build (Dario)",
        "Trial build 2 (Dario)",
        "Trial build 3 (Dario)",
        "Trial build 4 (Dario)",
        "Trial build 5 (Dario)",
        "Trial build 6 (Dario)",
        "Trial build 7 (Dario)",
        "Trial build 8 (Dario)",
        "Classic game preview",
        "Classic game alpha",
        "Classic game beta",
        "Classic game",
        "Classic game expansion",
        "Expansion with terrain patch",
        "Expansion with community patch",
        "Expansion modification",
        "Remastered edition",
        "Remastered edition C3",
        "Remastered edition C4",
        "Remastered edition Ck",
        "Remastered edition C5",
        "Remastered edition C6",
        "Later remastered edition C7",
        "Later remastered edition C8",
        "Later remastered edition C9",
        "Later remastered edition C10",
        "Later remastered edition C11",
        "Later remastered edition C12",
        "Later remastered edition C13",
        "Later remastered edition C14",
        "Later remastered edition C15",
        "Later remastered edition C16",
        "Later remastered edition C17",
        "Spin-off game",
        "Spin-off game expansion",
    };
    const int32_t n = versionNumber(v);
    // The enum's int8_t can hold numbers outside the table, so both bounds are tested before
    // indexing.
    if (n < 0) return "Invalid game version " + std::to_string(n);
    if (n > kLastGameVersion) return "Unknown game version " + std::to_string(n);
    return kNames[n];
}

} // namespace tamber
