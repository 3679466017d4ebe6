// What the standing checks share with the suite's tests: the table of working units that stand still on
// their way to work ("walkers") and its verdict. Only the suite's own files and its tests include it.
#pragma once

#include <cstdint>
#include <vector>

namespace Verify {

// Working units that stand still on their way: one entry per entity index (the id last seen there,
// -1 at first; its last raw position; how many samples in a row it stood there with a route ahead).
struct StillEntry {
    int64_t id = -1;
    int64_t x = 0, y = 0;
    int32_t streak = 0;
};
struct StillTable {
    std::vector<StillEntry> entries;
    int64_t stuck = 0;   // samples from the tenth unchanged one on, of units with a route ahead
    int64_t walked = 0;  // samples of units with a route ahead
};
// One sample of the entity (raw id) at the raw position, with or without a route ahead.
void SampleStill(StillTable& table, uint32_t id, int64_t x, int64_t y, bool ahead);
// Null when both games had units walk to work (100 samples each at least) and their stuck samples add up
// to 20 or fewer; else why not.
const char* WalkersVerdict(const StillTable& arabia, const StillTable& islands);

} // namespace Verify
