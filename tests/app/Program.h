// The built program run as a subprocess in a folder laid out like the build's game folder: its status
// and what it wrote, its profile kept in the test's own temporary folder.
#pragma once

#include "../TempFolder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace app_test {

inline const std::filesystem::path kGame = FM_GAME_DIR;
// The folder the game runs in, as ./play.sh starts it.
inline const std::filesystem::path kRun = kGame / "run";
inline const std::filesystem::path kTables = std::filesystem::path(FM_SOURCE_DIR) / "assets" / "extracted_data";

struct Ran {
    int status = -1;
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs the program in the folder with the arguments, headless, sound into SDL's disk driver; environment
// entries first (an empty value unsets).
// close_after: when not empty, the program is sent SIGTERM (which SDL turns into a window close) once its
// standard output holds that text, as a player closing the window would; a program that never writes it
// is ended after two minutes, and one that ends without writing it is not waited for.
// seconds: when above 0, the program is ended after that long whatever it waits for.
// home: the folder of the profile and of what the program writes (the test's own folder when empty), so
// that two programs running at once keep apart.
inline Ran Run(const std::filesystem::path& folder, const std::string& args,
               std::map<std::string, std::string> env = {}, const std::string& close_after = {}, int seconds = 0,
               const std::filesystem::path& home = {}) {
    const std::filesystem::path temp = home.empty() ? fm_test::TestFolder() : home;
    if (!home.empty()) std::filesystem::create_directories(home);
    env.emplace("SDL_VIDEODRIVER", "offscreen");
    env.emplace("SDL_AUDIODRIVER", "disk");
    env.emplace("SDL_DISKAUDIOFILE", (temp / "disk.raw").string());
    env.emplace("XDG_DATA_HOME", (temp / "xdg").string());
    env.emplace("HOME", temp.string());
    std::string command = "cd '" + folder.string() + "' && env";
    for (const auto& [name, value] : env) command += value.empty() ? " -u " + name : " " + name + "='" + value + "'";
    const std::string out = "'" + (temp / "out").string() + "'";
    if (seconds > 0) command += " timeout " + std::to_string(seconds);
    command += " '" FM_FIELDMARCH "' " + args + " >" + out + " 2>'" + (temp / "err").string() + "'";
    if (!close_after.empty()) {
        // exec: the signal goes to the program itself, not to a shell around it.
        command.replace(command.find("&& env"), 6, "&& exec env");
        command = "(" + command + ") & p=$!; i=0; while [ $i -lt 1200 ] && kill -0 $p 2>/dev/null && ! grep -qF '" + close_after + "' " + out +
                  " 2>/dev/null; do sleep 0.1; i=$((i+1)); done; kill -TERM $p 2>/dev/null; wait $p";
    }
    const int raw = std::system(command.c_str());
    Ran r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(temp / "out");
    r.err = Slurp(temp / "err");
    return r;
}

} // namespace app_test
