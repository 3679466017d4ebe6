// The thing array is made on the first call of Table; two threads that make that call at once must
// get the one finished array. Built alone with the thing table (scripts/ci/40-tsan.sh), this test
// makes the program's first call, under ThreadSanitizer.
#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

#include "ai/script/Things.h"

namespace {

using namespace AI::Lang;

TEST(ThingTable, FirstCallFromTwoThreadsGivesOneFinishedArray) {
  std::latch start(2);
  const std::array<Thing, kThingCount>* seen[2] = {};
  int rows_as_written[2] = {};
  auto look = [&](int i) {
    start.arrive_and_wait();
    const auto& table = Table();
    seen[i] = &table;
    for (int row = 0; row < kThingCount; ++row)
      rows_as_written[i] += table[static_cast<std::size_t>(row)] == kThings[static_cast<std::size_t>(row)].thing;
  };
  std::thread a(look, 0), b(look, 1);
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(rows_as_written[0], kThingCount);
  EXPECT_EQ(rows_as_written[1], kThingCount);
}

} // namespace
