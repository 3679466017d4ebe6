/*
 * Compares two attack or armour entries, class before amount, so entries that differ in both
 * report the class.
 */
#include "deps/tamberutils/src/dat/unit/AttackOrArmor.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/AttackOrArmor";
}

bool AttackOrArmor::compareTo(const AttackOrArmor& other) const {
    TAMBER_COMPARE(Class);
    TAMBER_COMPARE(Amount);
    return true;
}

} // namespace tamber::unit
