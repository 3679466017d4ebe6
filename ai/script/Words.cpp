#include "ai/script/Words.h"

namespace AI::Lang {

bool Lookup(const std::array<Word, 5>& table, std::string_view word, std::int32_t& out) {
  const int row = FindWord(table, word);
  if (row < 0) return false;
  out = table[static_cast<std::size_t>(row)].value;
  return true;
}

std::string_view CivSymbol(std::int32_t civ) {
  if (civ < 0 || civ >= static_cast<std::int32_t>(kCivSymbols.size())) return {};
  return kCivSymbols[static_cast<std::size_t>(civ)];
}

bool Compare(std::int32_t left, RelOp op, std::int32_t right) {
  switch (op) {
    case RelOp::Less: return left < right;
    case RelOp::LessOrEqual: return left <= right;
    case RelOp::Greater: return left > right;
    case RelOp::GreaterOrEqual: return left >= right;
    case RelOp::Equal: return left == right;
    case RelOp::NotEqual: return left != right;
  }
  return false;  // a code from outside the six: a compiled program never holds one, a damaged one might
}

} // namespace AI::Lang
