// Resource entries: a resource type, an amount and a third value. Units hold three as storages
// (ResourceValue<float, signed char>, 7 bytes), creatable parts and technologies three as costs
// (ResourceValue<short, short>, 6 bytes; Resource<short, signed char>, 5 bytes). The same bytes in every
// game version: Type (int16), Amount (A), Paid (B); the owners carry no count. A Resource is a member
// record; a ResourceValue is the same entry as a plain value (no vtable, no version: 8 bytes for a unit's
// storage, 6 for a cost), whose owner serialises its three fields in that order.
#pragma once

#include <cstdint>
#include <iostream>

#include "deps/tamberutils/src/core/ISerializable.h"

namespace tamber {

template <class R> bool sameResource(const R& a, const R& b);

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
    bool compareTo(const Resource& other) const { return sameResource(*this, other); }

    int16_t Type = -1; // -1: an empty entry
    A Amount = 0;
    B Paid = 0;
};

template <class A, class B> struct ResourceValue {
    // as Resource::compareTo
    bool compareTo(const ResourceValue& other) const { return sameResource(*this, other); }

    A Amount = 0; // first, so the entry packs into 8 bytes
    int16_t Type = -1; // -1: an empty entry
    B Paid = 0;
};

// Whether two entries hold the same three values; else names the first that differs on the error
// stream.
template <class R> bool sameResource(const R& a, const R& b) {
    const char* mismatch = a.Type != b.Type          ? "Type mismatch"
                           : !(a.Amount == b.Amount) ? "Amount mismatch"
                           : a.Paid != b.Paid        ? "Paid mismatch"
                                                     : nullptr;
    if (mismatch == nullptr) return true;
    std::cerr << mismatch << std::endl;
    return false;
}

} // namespace tamber
