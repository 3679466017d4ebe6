// Resource entries: a resource type, an amount and a third value. Units hold three as storages
// (Resource<float, signed char>, 7 bytes), creatable parts and technologies three as costs
// (Resource<short, short>, 6 bytes; Resource<short, signed char>, 5 bytes). The same bytes in every
// game version; the owners serialise them as member records and carry no count.
#pragma once

#include <cstdint>
#include <iostream>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

template <class A, class B> class Resource : public ISerializable {
public:
    ~Resource() override = default;

    // stores the version; nothing in the format depends on it
    void setGameVersion(GameVersion version) override { ISerializable::setGameVersion(version); }
    // Type (int16), Amount (A), Paid (B)
    void serializeObject() override {
        serialize<int16_t>(Type);
        serialize<A>(Amount);
        serialize<B>(Paid);
    }
    // true when all three are equal; else "Type mismatch", "Amount mismatch" or "Paid mismatch" on the
    // error stream (a NaN amount never matches)
    bool compareTo(const Resource& other) const {
        const char* mismatch = Type != other.Type          ? "Type mismatch"
                               : !(Amount == other.Amount) ? "Amount mismatch"
                               : Paid != other.Paid        ? "Paid mismatch"
                                                           : nullptr;
        if (mismatch == nullptr) return true;
        std::cerr << mismatch << std::endl;
        return false;
    }

    int16_t Type = -1; // -1: an empty entry
    A Amount = 0;
    B Paid = 0;
};

} // namespace tamber
