// Standard output sent to /dev/null while a Quiet lives: the loaders' progress lines (printf and
// std::cout alike) would drown the benchmarks' figures.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace Bench {

struct Quiet {
    int saved = -1;
    Quiet() {
        std::cout.flush();
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO), close(null);
    }
    ~Quiet() {
        std::cout.flush();
        std::fflush(stdout);
        if (saved >= 0) dup2(saved, STDOUT_FILENO), close(saved);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
};

} // namespace Bench
