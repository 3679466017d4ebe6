// Each stage's share of the counted steps, as the step's own stage timing (core/Costs.h) summed them:
// a counter "share_<stage>" for every stage of at least `least` of the whole.
#pragma once

#include "core/Costs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Bench {

inline void ReportStageShares(benchmark::State& state, const Core::Costs::Record& costs, double least = 0.01) {
    int64_t whole = 0;
    for (int p = 0; p < Core::Costs::kPartCount; ++p) whole += costs.total[p];
    if (whole <= 0) return;
    for (int p = 0; p < Core::Costs::kPartCount; ++p) {
        const double share = static_cast<double>(costs.total[p]) / static_cast<double>(whole);
        if (share >= least) state.counters[std::string("share_") + Core::Costs::Name(p)] = share;
    }
}

} // namespace Bench
