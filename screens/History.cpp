/*
 * Lets the player browse history topics: a list of titles on the left, the text of the chosen one
 * on the right. An index file gives titles and file names, and choosing a title reads its file,
 * converts it and wraps it into lines of positioned, single-font runs. The state lives in one
 * static HistoryScreen that OpenHistory fills, HistoryEvent scrolls and DrawHistory paints.
 * Wrapping is done once per topic, so drawing just picks the visible lines. Missing files give
 * empty text rather than an error.
 */
#include "screens/History.h"

#include "core/Files.h"
#include "core/Numbers.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "screens/Screens.h"
#include "ui/TextRecord.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Screens {

namespace {

constexpr SDL_Color kBlackHistory{0, 0, 0, 255};
constexpr int32_t kClickSoundHistory = 50301;

int32_t FontOfHistory(bool bold, bool italic) { return bold && italic ? 17 : bold ? 3 : italic ? 16 : 5; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A name from the index may not climb out of the history folder or name another.
bool SafeName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Gathers a word and places it on the current line or the next. A word may hold several runs, so a
// font change in its middle does not allow a break there. lines starts with one empty line, which
// keeps lines.back() valid.
struct Layout {
    std::vector<HistoryLine> lines{HistoryLine{}};
    int32_t x = 0;
    int32_t space = 0;
    HistoryLine word;  // measured once, when placed

    void Place() {
        if (word.empty()) return;
        int32_t word_width = 0;
        for (const HistoryRun& run : word) word_width += Rendering::Text::Width(run.font, run.text);
        // The gap counts only between words, so a line does not begin with one. Were the width
        // 110, x at 90, a space of 5 and a word of 20 would reach 115 and move to a new line. A
        // word too wide for the column stays whole on its own line.
        if (x > 0) {
            x += space;
            if (x + word_width > kHistoryWidth) lines.emplace_back(), x = 0;
        }
        for (HistoryRun& run : word) {
            run.x = x;
            x += Rendering::Text::Width(run.font, run.text);
            lines.back().push_back(std::move(run));
        }
        word.clear();
    }
};

void ClickHistory() { HAL::Audio::Play(kClickSoundHistory); }

int32_t MaxList(const HistoryScreen& h) { return std::max(0, int32_t(h.titles.size()) - kHistoryRows); }
int32_t MaxText(const HistoryScreen& h) { return std::max(0, int32_t(h.lines.size()) - kHistoryLines); }
// At least 1, because HistoryEvent divides the drag distance by it.
int32_t LinePitch() { return std::max(1, Rendering::Text::Height(5)); }

} // namespace

HistoryScreen& HistoryState() {
    static HistoryScreen state;
    return state;
}

// Turns single-byte text into UTF-8 and drops carriage returns, so the parsers meet bare line
// feeds. A file that cannot be read gives an empty string.
std::string ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!Save::ReadBytes(path, bytes, kHistoryLimit)) return {};
    std::string text;
    text.reserve(bytes.size());
    for (const uint8_t b : bytes) {
        if (b == 13) continue;
        // Bytes from 0x80 up become two: 0xE9 turns into 0xC3 0xA9, the UTF-8 form of U+00E9.
        if (b >= 0x80) {
            text += char(0xC0 | (b >> 6));
            text += char(0x80 | (b & 0x3F));
        } else {
            text += char(b);
        }
    }
    return text;
}

// Lets "history.txt" find "HISTORY.TXT" where the file system tells case apart. Without a match
// the plain path comes back and the read that follows fails. folder must end in a separator, as
// the name is simply appended.
std::string FileInAnyCase(const std::string& folder, const std::string& name) {
    const std::string want = Lower(name);
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        if (Lower(it->path().filename().string()) == want) return it->path().string();
    return folder + name;
}

// Pairs titles 20311 to 20399 with files 20411 to 20499 by offset: 20315 and 20415 both land in
// slot 4. Topics keep the order in which their titles appear; the file line may come before or
// after.
void ParseHistoryIndex(std::string_view text, std::vector<std::string>& titles, std::vector<std::string>& files) {
    titles.clear();
    files.clear();
    // One title and one file per number, the first of each: an index that repeats a number must not
    // multiply its entries.
    constexpr size_t kNumbers = 89;
    std::vector<std::string> title_of(kNumbers), file_of(kNumbers);
    std::vector<bool> has_title(kNumbers), has_file(kNumbers);
    std::vector<size_t> order;
    while (!text.empty()) {
        const size_t feed = text.find('\n');
        const std::string_view line = text.substr(0, feed);
        text = feed == std::string_view::npos ? std::string_view{} : text.substr(feed + 1);
        int64_t n = 0;
        if (!Core::LeadingInteger(line, n)) continue;
        const size_t open = line.find('"');
        if (open == std::string_view::npos) continue;
        const size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos) continue;
        const std::string_view quoted = line.substr(open + 1, close - open - 1);
        // The flag, not an empty string, marks a number as taken, so an empty quoted title still
        // claims its place.
        if (n >= 20311 && n <= 20399 && !has_title[size_t(n - 20311)]) {
            has_title[size_t(n - 20311)] = true;
            title_of[size_t(n - 20311)] = quoted;
            order.push_back(size_t(n - 20311));
        } else if (n >= 20411 && n <= 20499 && !has_file[size_t(n - 20411)]) {
            has_file[size_t(n - 20411)] = true;
            file_of[size_t(n - 20411)] = quoted;
        }
    }
    for (const size_t k : order) {
        // A title without a file is left out, which keeps titles and files the same length and
        // index.
        if (!has_file[k]) continue;
        titles.push_back(title_of[k]);
        files.push_back(file_of[k].find('.') == std::string::npos ? file_of[k] + ".txt" : file_of[k]);
    }
}

// Splits at spaces, tabs and line feeds, so a run of blanks counts as one gap. Multi-byte UTF-8
// characters pass through whole, as their bytes match none of the characters tested for.
std::vector<HistoryLine> LayOutHistory(std::string_view text) {
    Layout l;
    bool bold = false, italic = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The tags are switches: the first <B> turns bold on and the next turns it off. Any other
        // use of < is ordinary text.
        if (c == '<' && i + 2 < text.size() && text[i + 2] == '>' &&
            (text[i + 1] == 'B' || text[i + 1] == 'b' || text[i + 1] == 'I' || text[i + 1] == 'i')) {
            if (text[i + 1] == 'B' || text[i + 1] == 'b') bold = !bold;
            else italic = !italic;
            i += 2;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            // The finished word is placed with the gap from before it; the width of this blank is
            // stored afterwards for the next word.
            l.Place();
            if (c == '\n') l.lines.emplace_back(), l.x = 0;
            l.space = Rendering::Text::Width(FontOfHistory(bold, italic), " ");
            continue;
        }
        const int32_t font = FontOfHistory(bold, italic);
        if (l.word.empty() || l.word.back().font != font) l.word.push_back(HistoryRun{0, font, {}});
        l.word.back().text += c;
    }
    l.Place();
    // A member is not moved implicitly on return, so without std::move the lines would be copied.
    return std::move(l.lines);
}

// Clears text and scroll first, so a topic out of range leaves an empty page instead of the
// previous text.
void LoadHistoryTopic(HistoryScreen& h) {
    h.lines.clear();
    h.text_scroll = 0;
    if (h.topic < 0 || size_t(h.topic) >= h.files.size()) return;
    const std::string& name = h.files[size_t(h.topic)];
    h.lines = LayOutHistory(SafeName(name) ? ReadFile(FileInAnyCase(h.folder, name)) : std::string{});
}

void OpenHistory() {
    HistoryScreen& h = HistoryState();
    if (!h.theme_made) {
        h.theme = MakeTheme(50062, 800, 600, false);
        h.theme_made = true;
    }
    ParseHistoryIndex(ReadFile(FileInAnyCase(h.folder, "history.txt")), h.titles, h.files);
    // Holds even for an empty index, since LoadHistoryTopic checks the range itself.
    h.topic = 0;
    h.list_scroll = 0;
    h.held = h.dragged = false;
    LoadHistoryTopic(h);
    h.back = Button{{564, 560, 196, 30}, Core::Strings::Get(20300), 0, true, true};
}

// A press may become a click or a drag, and which one is settled by movement, so clicks are
// carried out on release.
void HistoryEvent(const SDL_Event& e) {
    HistoryScreen& h = HistoryState();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) return;
        h.held = true, h.dragged = false;
        h.drag_in_list = e.button.x < 300;
        h.drag_start_y = e.button.y;
        h.drag_start_scroll = h.drag_in_list ? h.list_scroll : h.text_scroll;
        return;
    case SDL_MOUSEMOTION: {
        if (!h.held) return;
        const int32_t d = e.motion.y - h.drag_start_y;
        // Movement under 7 pixels still counts as a click. Once passed, the drag stays a drag even
        // if the pointer returns to its start.
        if (d >= 7 || d <= -7) h.dragged = true;
        if (!h.dragged) return;
        // The content follows the pointer: dragging down 30 pixels moves the list back two rows.
        // Measuring from the scroll at the press keeps rounding from adding up.
        if (h.drag_in_list) h.list_scroll = std::clamp(h.drag_start_scroll + d / -15, 0, MaxList(h));
        else h.text_scroll = std::clamp(h.drag_start_scroll - d / LinePitch(), 0, MaxText(h));
        return;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) return;
        const bool dragged = h.dragged;
        h.held = h.dragged = false;
        if (dragged) return;
        const int32_t x = e.button.x, y = e.button.y;
        if (Hit(h.back.rect, x, y)) {
            ClickHistory();
            Open(kMainScreen);
        } else if (Hit(kHistoryList, x, y)) {
            // Inverts the row positions of DrawHistory: y = 50 is the third visible row, index 2,
            // and with a scroll of 4 it picks topic 6.
            const int32_t row = (y - 14) / 15 + h.list_scroll;
            if (row >= 0 && size_t(row) < h.titles.size()) {
                h.topic = row;
                LoadHistoryTopic(h);
                ClickHistory();
            }
        }
        return;
    }
    case SDL_MOUSEWHEEL:
        // The pointer's last x decides which side scrolls, split at 300 like the drag. A notch
        // moves the text three lines but the list one row.
        if (S().x >= 300) h.text_scroll = std::clamp(h.text_scroll - 3 * e.wheel.y, 0, MaxText(h));
        else h.list_scroll = std::clamp(h.list_scroll - e.wheel.y, 0, MaxList(h));
        return;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) Open(kMainScreen);
        return;
    default: return;
    }
}

void DrawHistory(SDL_Renderer* renderer, const Pointer& p) {
    HistoryScreen& h = HistoryState();
    // Repeats the check of OpenHistory, so drawing works even after ResetHistory has dropped the
    // theme.
    if (!h.theme_made) {
        h.theme = MakeTheme(50062, 800, 600, false);
        h.theme_made = true;
    }
    DrawBackground(renderer, h.theme);
    for (int32_t r = 0; r < kHistoryRows; ++r) {
        const int32_t i = h.list_scroll + r;
        if (i < 0 || size_t(i) >= h.titles.size()) break;
        const SDL_Rect row{14, 14 + 15 * r, 106, 15};
        const Rendering::TextRecord::Box box(row);
        // The open topic's colour takes precedence over the hover colour.
        const SDL_Color ink = i == h.topic ? h.theme.ink_focus1 : Hit(row, p.x, p.y) ? h.theme.ink_text1 : kBlackHistory;
        Rendering::Text::Draw(renderer, 2, 14, 14 + 15 * r, h.titles[size_t(i)], ink);
    }
    const int32_t pitch = Rendering::Text::Height(5);
    const Rendering::TextRecord::Box column({330, 80, kHistoryWidth, kHistoryLines * pitch});
    for (int32_t j = 0; j < kHistoryLines; ++j) {
        const int32_t i = h.text_scroll + j;
        if (i < 0 || size_t(i) >= h.lines.size()) break;
        // Run positions are relative to the column, so its left edge, 330, is added here.
        for (const HistoryRun& run : h.lines[size_t(i)])
            Rendering::Text::Draw(renderer, run.font, 330 + run.x, 80 + j * pitch, run.text, kBlackHistory);
    }
    DrawButton(renderer, h.theme, h.back, StateOf(h.back, p.x, p.y, p.held));
}

void ResetHistory() { HistoryState() = HistoryScreen{}; }

} // namespace Screens
