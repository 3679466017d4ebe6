// Unit lines: a numbered, named list of unit ids (the rules file carries them above version 40 only).
// The same format in every game version: ID, uint16 name length, name, uint16 id count, ids.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

class UnitLine : public ISerializable {
public:
    ~UnitLine() override = default;

    // the record's bytes; the name length counts no terminating zero, a zero length leaves Name as it was
    void serializeObject() override;
    // true when ID, Name and UnitIDs are equal; else prints the first difference
    bool compareTo(const UnitLine& other) const;

    int16_t ID = -1;
    std::string Name;
    std::vector<int16_t> UnitIDs;
};

} // namespace tamber
