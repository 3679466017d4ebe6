// One entry of a combat part's attack or armour list: a damage class and its value. A plain 4-byte
// structure whose memory layout is its file layout; the lists move as raw runs of entries.
#pragma once

#include <cstdint>

namespace tamber::unit {

struct AttackOrArmor {
    // true when Class and Amount are equal; else prints the first difference
    bool compareTo(const AttackOrArmor& other) const;

    int16_t Class = 0;
    int16_t Amount = 0;
};

static_assert(sizeof(AttackOrArmor) == 4, "entries travel as raw 4-byte runs");

} // namespace tamber::unit
