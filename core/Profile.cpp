/*
 * Turns the player's preference text into an Options value and back, and holds the one copy the
 * process shares. Reading goes from Load through Parse, which hands each line to ApplyLine and
 * repairs unusable values once the last line is in; writing goes from Format into a temporary file
 * that Save renames into place. The keys ApplyLine knows and those Format writes must stay the
 * same set, or a setting is lost between two runs. Current sits on top and loads once, at the
 * first call that names a folder.
 */
#include "core/Profile.h"

#include "core/Files.h"
#include "core/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <mutex>

namespace Core::Profile {

namespace {

// A line longer than this is cut; no real setting comes near it, and a hostile file cannot make us hold
// more than one such line.
constexpr size_t kMaxLine = 4096;
// Only this much of a file is read.
constexpr size_t kMaxFile = 1u << 20;


// A tab does not count: a line with a tab after its key is taken as one unknown key and ignored.
bool IsBlank(char c) { return c == ' '; }

struct IntKey { const char* key; int32_t Options::*field; };
struct FlagKey { const char* key; uint8_t Options::*field; };

// Each row ties a key to its member. A new setting takes a field in Options, a row here or in
// kFlagKeys, and a line in Format.
constexpr IntKey kIntKeys[] = {
    {"screen_width", &Options::screen_width},   {"screen_height", &Options::screen_height},
    {"music_volume", &Options::music_volume},   {"sound_volume", &Options::sound_volume},
    {"scroll_speed", &Options::scroll_speed},   {"game_speed", &Options::game_speed},
    {"graphics_detail", &Options::graphics_detail}, {"top_bar_size", &Options::top_bar_size},
    {"panel_size", &Options::panel_size},       {"text_size", &Options::text_size},
    {"connection", &Options::connection},
};
constexpr FlagKey kFlagKeys[] = {
    {"two_button_mouse", &Options::two_button_mouse},     {"one_click_garrison", &Options::one_click_garrison},
    {"audio_taunts", &Options::audio_taunts},             {"no_selection_limit", &Options::no_selection_limit},
    {"production_queue", &Options::production_queue},     {"widescreen", &Options::widescreen},
};

// A blank line or an unknown key changes nothing. A key that comes twice leaves its last value,
// apart from recent_game, which adds an entry each time.
void ApplyLine(Options& o, std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t key_end = i;
    while (key_end < line.size() && !IsBlank(line[key_end])) ++key_end;
    const std::string_view key = line.substr(i, key_end - i);
    if (key.empty()) return;
    std::string_view value = line.substr(key_end);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);

    if (key == "name") {
        o.name = std::string(value);
        return;
    }
    if (key == "recent_game") {
        // The address ends at the first blank and the rest is the name: "recent_game host My game"
        // gives address "host" and name "My game". The list runs newest first, so the entries
        // dropped past kMaxRecentGames are the oldest.
        const size_t blank = value.find(' ');
        if (blank == std::string_view::npos || o.recent_games.size() >= kMaxRecentGames) return;
        o.recent_games.push_back({std::string(value.substr(blank + 1)), std::string(value.substr(0, blank))});
        return;
    }
    // A value without digits sets 0, not the default: "music_volume" alone gives 0 rather than 7.
    for (const IntKey& k : kIntKeys)
        if (key == k.key) { o.*k.field = LeadingInt32OrZero(value); return; }
    for (const FlagKey& k : kFlagKeys)
        if (key == k.key) { o.*k.field = LeadingInt32OrZero(value) != 0 ? 1 : 0; return; }
}

bool AllowedScreen(int32_t w, int32_t h) {
    return (w == 800 && h == 600) || (w == 1024 && h == 768) || (w == 1280 && h == 1024);
}

std::string EnvironmentName() {
    for (const char* var : {"USER", "USERNAME"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    // Nobody named: the setup row, the seats and the chat still show someone.
    return "Player";
}

// The answer is false in every case, so Save can return it directly.
bool Fail(std::string* reason, const std::string& path, const char* why) {
    if (reason) *reason = why;
    std::fprintf(stderr, "[ConfigManager] Cannot save the profile %s: %s\n", path.c_str(), why);
    return false;
}

} // namespace

std::string FilePath(std::string_view folder) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + "profile.txt";
}

Options Parse(std::string_view text) {
    Options o;
    while (!text.empty()) {
        // Without a final line break find answers npos; substr then takes the rest of the text and
        // the loop ends after it.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.size() > kMaxLine) line = line.substr(0, kMaxLine);
        ApplyLine(o, line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    // 250 becomes 200 and 0 becomes 100. This waits for the last line, so it acts on the value
    // that won.
    o.top_bar_size = std::clamp(o.top_bar_size, 100, 200);
    o.panel_size = std::clamp(o.panel_size, 100, 200);
    o.text_size = std::clamp(o.text_size, 100, 200);
    if (o.name.empty()) o.name = EnvironmentName();
    // Width and height go back together: screen_width 800 without a height gives 800x768, which is
    // no allowed pair, and so 1024x768.
    if (!AllowedScreen(o.screen_width, o.screen_height)) {
        o.screen_width = 1024;
        o.screen_height = 768;
    }
    return o;
}

Options Load(std::string_view folder) {
    // Through the one bounded reader: a profile.txt that is a FIFO, a folder or too large gives the
    // defaults instead of a start that waits or fills the memory.
    std::vector<uint8_t> bytes;
    const char* why = nullptr;
    // A file that cannot be opened, as before the first save, passes without a word; other
    // refusals are told.
    if (!Save::ReadBytes(FilePath(folder), bytes, kMaxFile, &why) && why != Save::kCannotOpen)
        std::fprintf(stderr, "[ConfigManager] The profile %s is not read: %s\n", FilePath(folder).c_str(), why);
    return Parse(std::string(bytes.begin(), bytes.end()));
}

std::string Format(const Options& o) {
    std::string out;
    auto line = [&](const char* key, const std::string& value) {
        out += key;
        out += ' ';
        out += value;
        out += '\n';
    };
    auto number = [&](const char* key, int64_t v) { line(key, std::to_string(v)); };
    line("name", o.name);
    number("screen_width", o.screen_width);
    number("screen_height", o.screen_height);
    number("music_volume", o.music_volume);
    number("sound_volume", o.sound_volume);
    number("scroll_speed", o.scroll_speed);
    number("game_speed", o.game_speed);
    number("two_button_mouse", o.two_button_mouse ? 1 : 0);
    number("one_click_garrison", o.one_click_garrison ? 1 : 0);
    number("audio_taunts", o.audio_taunts ? 1 : 0);
    number("graphics_detail", o.graphics_detail);
    number("widescreen", o.widescreen ? 1 : 0);
    number("no_selection_limit", o.no_selection_limit ? 1 : 0);
    number("production_queue", o.production_queue ? 1 : 0);
    number("top_bar_size", o.top_bar_size);
    number("panel_size", o.panel_size);
    number("text_size", o.text_size);
    number("connection", o.connection);
    // The address goes first because it holds no blank and so marks where the name begins.
    for (const RecentGame& g : o.recent_games) line("recent_game", g.address + " " + g.name);
    return out;
}

bool Save(const Options& options, std::string_view folder, std::string* reason) {
    const std::string path = FilePath(folder);
    const std::string temporary = path + ".tmp";
    const std::string text = Format(options);
    // The folder is made by the first save, so a program that only reads its profile leaves none.
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folder), error);
        // create_directories also answers false for a folder that exists already, so the error
        // code is tested instead.
        if (error) return Fail(reason, path, "the folder cannot be made");
    }
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return Fail(reason, path, "the file cannot be created");
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fwrite may only have filled a buffer; the close writes the rest, so a full disk can show
    // first here. It runs whatever fwrite answered, so the handle is released either way.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        std::remove(temporary.c_str());
        return Fail(reason, path, "the file cannot be written");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Fail(reason, path, "the file cannot be replaced");
    }
    return true;
}

namespace {

// The options start as Parse gives them for an empty text, so a call before any folder is pinned
// already sees a player name.
struct Pinned {
    std::mutex mutex;
    bool pinned = false;
    std::string folder;
    Options options = Parse({});
};

Pinned& Shared() {
    static Pinned state;
    return state;
}

} // namespace

Options& Current(std::string_view folder) {
    Pinned& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Comes before the pin test, so a call without a folder leaves the pin open for a later one
    // that names it.
    if (folder.empty()) return s.options;
    if (!s.pinned) {
        s.options = Load(folder);
        s.folder = std::string(folder);
        s.pinned = true;
    } else if (FilePath(folder) != FilePath(s.folder)) {
        // The built paths are compared, not the folder texts, so "save" and "save/" count as the
        // same folder.
        std::cerr << "[Profile] The profile folder is " << s.folder << " already; " << folder << " is not used"
                  << std::endl;
    }
    return s.options;
}

std::string PinnedFolder() {
    Pinned& s = Shared();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.folder;
}

} // namespace Core::Profile
