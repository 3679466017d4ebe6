#include "verify/Checks.h"
#include "verify/kit/Shared.h"
#include "verify/Verify.h"

#include "core/CommandQueue.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Verify {

int RunRows(std::span<const Row> rows, const char* only, int32_t ticks) {
    const bool every = only == nullptr;
    const std::string selection = every ? std::string() : "," + std::string(only) + ",";
    auto selected = [&](const char* name) {
        return every || selection.find("," + std::string(name) + ",") != std::string::npos;
    };
    bool passed = true;
    if (!every) {
        // A word nobody bears is a mistyped selection: the run cannot pass, but the named checks still run.
        const std::string text(only);
        for (size_t start = 0; start <= text.size();) {
            size_t end = text.find(',', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            start = end + 1;
            if (word.empty()) continue;
            bool known = false;
            for (const Row& row : rows) known = known || word == row.name;
            if (!known) {
                std::fprintf(stderr, "[Verify] RSG_VERIFY_ONLY names no check \"%s\"\n", word.c_str());
                passed = false;
            }
        }
        bool any = false;
        for (const Row& row : rows) any = any || selected(row.name);
        if (!any) {
            std::fprintf(stderr, "[Verify] RSG_VERIFY_ONLY selects no check\n");
            return 3;
        }
    }
    for (const Row& row : rows) {
        if (!selected(row.name)) continue;
        const bool ok = row.counted ? row.counted(ticks) : row.check();
        std::fflush(stdout);
        passed = passed && ok;
        // Checks feed their worlds through the worlds' own inboxes; whatever reached the process-wide
        // queue (the interface's) must not reach a later check.
        Core::CommandQueue::Get().PopAllCommands();
    }
    return passed ? 0 : 3;
}

int Run(int32_t ticks) { return RunRows(RunOrder(), std::getenv("RSG_VERIFY_ONLY"), ticks); }

} // namespace Verify
