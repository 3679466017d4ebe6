// Runs the tablesmith binary with its standard output on a file, a given descriptor or /dev/full, and
// collects its status, standard output and error stream.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tablesmith_test {

struct RunResult {
    int status = -1;  // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// name in the running test's own temporary folder (removed when the test ends).
inline std::string TempPath(const std::string& name) { return fm_test::TestFile(name); }

// Runs FM_TABLESMITH with `args`. Standard output goes to `outFd` when it is 0 or more, else to
// `outPath` when given, else to a temporary file that is read back into `out`.
inline RunResult RunTablesmith(const std::vector<std::string>& args, int outFd = -1, const std::string& outPath = "") {
    RunResult r;
    const std::string capture = TempPath("stdout");
    const std::string errPath = TempPath("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, (outPath.empty() ? capture : outPath).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{FM_TABLESMITH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, FM_TABLESMITH, &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (outFd < 0 && outPath.empty()) r.out = ReadWhole(capture);
    r.err = ReadWhole(errPath);
    std::remove(capture.c_str());
    std::remove(errPath.c_str());
    return r;
}

} // namespace tablesmith_test
