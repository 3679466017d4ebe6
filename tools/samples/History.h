// Samples::History — the history screen's texts of the sample set: an index "history.txt" naming the
// topics by their title and file numbers, and short essays of our own about the game's world, with bold
// and italic marks, one Latin-1 accented byte and one overlong word, as the classic files hold them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Samples {

inline constexpr const char* kHistoryFolder = "assets/original/History/";

// (file name, bytes) of the index and each topic file, in writing order.
std::vector<std::pair<std::string, std::string>> HistoryFiles();

} // namespace Samples
