/*
 * Finds the files a menu can offer and turns their names into text fit to draw. A folder is either
 * a preference folder or the installed one used in its place. A list of folders is read one folder
 * at a time: each entry is tested by extension, then by kind, and what passes is sorted within its
 * folder. Duplicates are removed by resolved folder first and by full path second. File system
 * errors come back as empty or shorter lists, since the calls that read folders and links use the
 * error_code forms and do not throw.
 */
#include "screens/kit/Folders.h"

#include "platform/PrefPath.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace Screens {

namespace fs = std::filesystem;

// Only a forward slash ends the folder part here, while StemOf also cuts at a backslash.
// "maps/Big.SCN" gives ".scn", ".scn" alone gives an empty string, and "a." gives just ".".
std::string LowerExtension(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(name.substr(dot));
    // Only ASCII letters are folded, by hand, so the result does not depend on the locale and the
    // bytes of a UTF-8 name stay intact.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

namespace {

// A link is followed only when its target stays in the folder: a list of one folder must not reach
// files elsewhere through a name planted in it.
bool LinkStaysIn(const fs::path& link, const fs::path& folder) {
    std::error_code error;
    const fs::path target = fs::canonical(link, error);
    if (error) return false;
    const fs::path home = fs::canonical(folder, error);
    if (error) return false;
    // Both sides are canonical by now, so ".." and further links are already resolved. The target
    // must lie directly in the folder: one in a sub-folder is refused too.
    return target.parent_path() == home;
}

bool CountsAsFile(const fs::directory_entry& entry, const fs::path& folder) {
    std::error_code error;
    const fs::file_status own = entry.symlink_status(error);
    if (error) return false;
    if (fs::is_regular_file(own)) return true;
    // An entry whose kind could not be told is not refused yet; the status call below gets a
    // second chance to find a regular file.
    if (!fs::is_symlink(own) && own.type() != fs::file_type::unknown && own.type() != fs::file_type::none)
        return false;
    const fs::file_status followed = fs::status(entry.path(), error);
    if (error || !fs::is_regular_file(followed)) return false;
    // An entry that is no link but reached this point had an unknown kind and has just proved
    // regular, so only links need the folder test.
    return !fs::is_symlink(own) || LinkStaysIn(entry.path(), folder);
}

// Folders compared by their canonical form, so a fallback to a folder already read adds nothing.
std::string FolderKey(const std::string& folder) {
    // The weak form also accepts a path whose last parts do not exist, so a missing folder still
    // gets a key. If even that fails, the name as given serves.
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    return error ? folder : canonical.string();
}

std::string FolderOr(std::string_view name, const char* fallback) {
    std::string folder = HAL::Platform::PrefPath(name);
    return folder.empty() ? std::string(fallback) : folder;
}

} // namespace

std::vector<std::string> FilesIn(const std::string& folder, const std::vector<std::string>& extensions) {
    std::vector<std::string> paths;
    std::error_code error;
    // A missing folder sets error, while one without read permission yields an iterator already at
    // its end; both give the empty list.
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return paths;
    // The increment that takes an error replaces ++, which could throw in mid-folder. When reading
    // fails part way, the names found so far are still sorted and returned.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const std::string extension = LowerExtension(name);
        // The name is tested first because it costs no file system call, unlike CountsAsFile.
        if (extension.empty() || std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
            continue;
        if (!CountsAsFile(entry, folder)) continue;
        paths.push_back((fs::path(folder) / name).string());
    }
    // A directory is read in no set order, so without the sort the same folder could list
    // differently each time. Capitals come before small letters: "Z.scn" precedes "a.scn".
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> FilesInFolders(const std::vector<std::string>& folders, const std::vector<std::string>& extensions) {
    std::vector<std::string> files;
    std::set<std::string> folders_seen, paths_seen;
    for (const std::string& folder : folders) {
        // The empty test has to come first, so that an empty name never reaches FolderKey or takes
        // a place in the set.
        if (folder.empty() || !folders_seen.insert(FolderKey(folder)).second) continue;
        // The set gets its own copy of the path before the string is moved into the list. Order is
        // by folder and then by name, so the whole list is not sorted.
        for (std::string& path : FilesIn(folder, extensions))
            if (paths_seen.insert(path).second) files.push_back(std::move(path));
    }
    return files;
}

std::string ScenariosDir() { return FolderOr(HAL::Platform::kScenarioFolder, "../assets/original/Scenario/"); }
std::string SavedGamesDir() { return FolderOr(HAL::Platform::kSaveGameFolder, "../assets/original/SaveGame/"); }

// Decodes one character per turn and copies its bytes unchanged when it is valid and printable.
// The result can be longer than the name, as one bad byte becomes three, so the reserve is only a
// first estimate.
std::string ShownName(std::string_view name) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string shown;
    shown.reserve(name.size());
    size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        size_t length = 0;
        uint32_t code = 0;
        // A lead byte that fits no branch keeps length 0 and is invalid: 80 to BF are continuation
        // bytes, C0 and C1 could only start overlong forms, and F5 upwards lies past U+10FFFF. For
        // the bytes C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        if (lead < 0x80) length = 1, code = lead;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1Fu;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0Fu;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07u;
        // This test also keeps the loop below from reading past the end when a name stops in the
        // middle of a character.
        bool valid = length != 0 && i + length <= name.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if (valid && length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (valid && length == 4 && (code < 0x10000 || code > 0x10FFFF)) valid = false;
        if (!valid) {
            shown.append(kReplacement);
            // Only the bad byte is passed, so a good character after it survives: E2 followed by
            // "A" shows one replacement and then "A". A name ending in E2 82 shows two
            // replacements.
            i += 1;
            continue;
        }
        // A whole control character, one or two bytes, becomes one replacement.
        const bool control = code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0);
        shown.append(control ? std::string_view(kReplacement) : name.substr(i, length));
        i += length;
    }
    return shown;
}

// "maps/a.b.scn" gives "a.b", and a name that only begins with its dot, such as ".scn", is kept
// whole.
std::string StemOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    return std::string(name);
}

} // namespace Screens
