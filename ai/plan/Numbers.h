// AI, a strategic number read by its name, the name checked when the program is compiled.
#pragma once

#include "ai/brain/Brain.h"
#include "ai/script/Strategic.h"

#include <cstdint>

namespace AI {

struct SnName {
  Lang::SN id;
  // An unknown name does not compile: the throw cannot run in a constant expression.
  consteval SnName(const char* name) : id(Lang::FindStrategic(name)) {
    if (id < 0) throw "no such strategic number";
  }
};

inline std::int32_t Sn(const Mind& mind, SnName n) { return mind.strategic[static_cast<std::size_t>(n.id)]; }

} // namespace AI
