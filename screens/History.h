// Screens history screen (screen 6): the classic history texts, a list of topics at the left and the
// chosen topic's text at the right, laid out once per topic in four fonts by its bold and italic marks.
// The index names the topic files; a name that would lead out of the history folder reads as nothing.
// Main thread only.
#pragma once

#include "screens/kit/Theme.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Screens {

inline constexpr const char* kHistoryFolder = "../assets/original/History/";
inline constexpr SDL_Rect kHistoryList{14, 14, 106, 316};
// History files are read only up to this size; a larger one reads as empty.
inline constexpr uint64_t kHistoryLimit = uint64_t{4} << 20;
inline constexpr int32_t kHistoryRows = 21;
inline constexpr int32_t kHistoryLines = 30;
inline constexpr int32_t kHistoryWidth = 400;

struct HistoryRun {
    int32_t x = 0;      // pixels from the start of the line
    int32_t font = 5;   // 5 plain, 3 bold, 16 italic, 17 bold italic
    std::string text;   // UTF-8
};
using HistoryLine = std::vector<HistoryRun>;

struct HistoryScreen {
    Theme theme;
    bool theme_made = false;
    std::string folder = kHistoryFolder;  // ends with its separator (tests point it elsewhere)
    std::vector<std::string> titles;
    std::vector<std::string> files;
    int32_t topic = 0;
    int32_t list_scroll = 0;
    int32_t text_scroll = 0;
    std::vector<HistoryLine> lines;
    Button back{{564, 560, 196, 30}, {}, 0, true, true};
    bool held = false;
    bool dragged = false;
    bool drag_in_list = false;
    int32_t drag_start_y = 0;
    int32_t drag_start_scroll = 0;
};
HistoryScreen& HistoryState();

// The index's text into titles and files (both emptied first), in the order of the title lines; a number
// given twice keeps its first title and its first file.
void ParseHistoryIndex(std::string_view text, std::vector<std::string>& titles, std::vector<std::string>& files);
// A topic's text laid out into lines of at most kHistoryWidth pixels (a longer word alone on its line).
std::vector<HistoryLine> LayOutHistory(std::string_view text);

void OpenHistory();
void LoadHistoryTopic(HistoryScreen& h);
// The whole file as UTF-8: carriage returns dropped, each byte of 0x80 or more read as ISO-8859-1.
// Empty when the file cannot be read or is larger than kHistoryLimit.
std::string ReadFile(const std::string& path);
// The path of the entry of folder whose name equals name without regard to case; else folder + name.
std::string FileInAnyCase(const std::string& folder, const std::string& name);

void HistoryEvent(const SDL_Event& event);
void DrawHistory(SDL_Renderer* renderer, const Pointer& pointer);
void ResetHistory();

} // namespace Screens
