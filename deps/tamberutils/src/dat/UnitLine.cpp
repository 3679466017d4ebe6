/*
 * Serialises and compares a named list of unit ids, each variable part preceded by its own count.
 */
#include "deps/tamberutils/src/dat/UnitLine.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/UnitLine";
}

void UnitLine::serializeObject() {
    serialize<int16_t>(ID);
    uint16_t nameLength = 0;
    serializeSize<uint16_t>(nameLength, Name.size());
    // Name is raw bytes after its length: a 5-byte name with 3 ids makes 2 + 2 + 5 + 2 + 6 = 17
    // bytes.
    if (nameLength > 0) serialize<std::string>(Name, nameLength);
    uint16_t unitIDCount = 0;
    serializeSize<uint16_t>(unitIDCount, UnitIDs.size());
    serialize<int16_t>(UnitIDs, unitIDCount);
}

bool UnitLine::compareTo(const UnitLine& other) const {
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(Name);
    TAMBER_COMPARE_VECTOR(UnitIDs);
    return true;
}

} // namespace tamber
