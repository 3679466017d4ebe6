// The stress check: a large eight-player game on the coast filled with armies, towers, fleets and
// skirmishes plays 3720 steps with the stage timing on, and prints what each stage of the step cost.
#include "verify/motion/Index.h"
#include "verify/kit/Shared.h"
#include "verify/motion/Unattended.h"

#include "core/Costs.h"
#include "core/GameSetup.h"

#include <cstdio>
#include <memory>
#include <string>

namespace Verify {

bool CheckStress() {
    auto world = std::make_unique<ECS::Simulation>();
    if (!StartGame(*world, Stress::Preset())) {
        std::printf("stress=the world did not start\n");
        return false;
    }
    const Stress::Counts counts = Stress::Populate(*world);

    constexpr int kSteps = 3720;
    Core::Costs::Record& costs = Core::Costs::Get();
    const uint8_t wasOn = costs.on;
    costs.on = 1;
    Core::Costs::ClearTotals();
    Step(*world, kSteps);
    costs.on = wasOn;
    const Core::Costs::Record taken = costs;
    Core::Costs::ClearTotals();

    // A fill that made nothing would time an idle game: judged before the figures are read.
    const char* why = nullptr;
    if (counts.army == 0) why = "the fill raised no army";
    else if (counts.skirmish == 0) why = "the fill raised no skirmish";
    else if (counts.fleet == 0) why = "the fill raised no fleet on a coastal map";
    else if (taken.steps != kSteps) why = "the stress game did not run every step";
    const long long steps = taken.steps > 0 ? taken.steps : 1;
    long long sum = 0;
    for (int64_t t : taken.total) sum += t;
    std::string line = "stress=";
    line += why ? why : "ok";
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, " army=%d skirmish=%d fleet=%d entities=%zu tick_us=%lld worst_us=%lld routes=%lld expansions=%lld",
                  counts.army, counts.skirmish, counts.fleet, world->registry.Pool().size(), sum / steps,
                  static_cast<long long>(taken.worst_step), static_cast<long long>(taken.routes),
                  static_cast<long long>(taken.expansions));
    line += buffer;
    for (int part = 0; part < Core::Costs::kPartCount; ++part) {
        std::snprintf(buffer, sizeof buffer, " %s=%lld/%lld", Core::Costs::Name(part),
                      static_cast<long long>(taken.total[part]) / steps, static_cast<long long>(taken.worst[part]));
        line += buffer;
    }
    world.reset();
    std::printf("%s\n", line.c_str());
    return !why;
}

} // namespace Verify
