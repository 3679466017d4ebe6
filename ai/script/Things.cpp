#include "ai/script/Things.h"

namespace AI::Lang {

// A row left out of kThings would leave a default-made row at the end.
static_assert(kThings[kThingCount - 1].thing.name == "ri-stonecutting");

const std::array<Thing, kThingCount>& Table() {
  // A local static: its initialisation runs once, and a second thread that calls meanwhile waits for
  // the finished array.
  static const std::array<Thing, kThingCount> table = [] {
    std::array<Thing, kThingCount> things{};
    for (std::size_t row = 0; row < things.size(); ++row) things[row] = kThings[row].thing;
    return things;
  }();
  return table;
}

} // namespace AI::Lang
