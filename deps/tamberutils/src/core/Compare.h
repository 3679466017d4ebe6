// The messages of every record's compareTo. A comparison stops at the first difference, prints one
// line on standard output (flushed) and answers false; equal fields answer true. Floats differ when
// they compare unequal (a NaN differs from everything); 8-bit fields print as their character.
//
//   field    "<Field> differs in <Source>:<Line> (<this> vs. other <other>)"
//   part     as field with " (this first ", " (this second ", " (this x " ... in place of " ("
//   size     "<Field> size differs, this <n> vs <m> at <Source>:<Line>"
//   element  "<Field> vector differs in <Source>:<Line>" (after the element's own line for records)
//
// Source is the record's source path without extension, "../deps/tamberutils/src/dat/Sound"; Line is
// the line of the comparison, so call sites use the macros below, which pass __LINE__ and return
// false from the enclosing compareTo:
//     TAMBER_COMPARE(ID);                  scalar or string member against other.ID
//     TAMBER_COMPARE_VECTOR(Items);        size, then elements (records through their compareTo)
//     TAMBER_COMPARE_PART(Pos, first, x);  one component, printed as " (this x "
#pragma once

#include "deps/tamberutils/src/core/SlotList.h"
#include "deps/tamberutils/src/core/SmallList.h"

#include <cstddef>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

namespace tamber::compare {

template <typename T> bool same(const T& a, const T& b) { return a == b; }

template <typename T> bool field(const char* name, const char* source, int line, const T& a, const T& b) {
    if (same(a, b)) return true;
    std::cout << name << " differs in " << source << ':' << line << " (" << a << " vs. other " << b << ')'
              << std::endl;
    return false;
}

// One component of a pair or triple; `which` is first, second, x, y or z.
template <typename T>
bool part(const char* name, const char* which, const char* source, int line, const T& a, const T& b) {
    if (same(a, b)) return true;
    std::cout << name << " differs in " << source << ':' << line << " (this " << which << ' ' << a
              << " vs. other " << b << ')' << std::endl;
    return false;
}

inline void sizeLine(const char* name, const char* source, int line, size_t a, size_t b) {
    std::cout << name << " size differs, this " << a << " vs " << b << " at " << source << ':' << line << std::endl;
}

inline void vectorLine(const char* name, const char* source, int line) {
    std::cout << name << " vector differs in " << source << ':' << line << std::endl;
}

// Sizes, then element by element: records by their own compareTo (its message first), scalars
// without values.
template <typename T>
bool list(const char* name, const char* source, int line, const T* a, size_t na, const T* b, size_t nb) {
    if (na != nb) {
        sizeLine(name, source, line, na, nb);
        return false;
    }
    for (size_t i = 0; i < na; ++i) {
        bool equal;
        if constexpr (std::is_class_v<T>) equal = a[i].compareTo(b[i]);
        else equal = same(a[i], b[i]);
        if (!equal) {
            vectorLine(name, source, line);
            return false;
        }
    }
    return true;
}

template <typename T>
bool vector(const char* name, const char* source, int line, const std::vector<T>& a, const std::vector<T>& b) {
    return list(name, source, line, a.data(), a.size(), b.data(), b.size());
}

template <typename T, size_t N>
bool vector(const char* name, const char* source, int line, const SmallList<T, N>& a, const SmallList<T, N>& b) {
    return list(name, source, line, a.data(), a.size(), b.data(), b.size());
}

// Slot lists as vectors: every slot, empty ones as the default record.
template <typename T>
bool vector(const char* name, const char* source, int line, const SlotList<T>& a, const SlotList<T>& b) {
    if (a.size() != b.size()) {
        sizeLine(name, source, line, a.size(), b.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a.holds(i) && !b.holds(i)) continue;
        if (!a[i].compareTo(b[i])) {
            vectorLine(name, source, line);
            return false;
        }
    }
    return true;
}

// A fixed array: elements only (its size is the format's).
template <typename T, size_t N>
bool array(const char* name, const char* source, int line, const T (&a)[N], const T (&b)[N]) {
    return list(name, source, line, a, N, b, N);
}

} // namespace tamber::compare

// Each expects `other` (the record compared with) and a `kSource` text in scope.
#define TAMBER_COMPARE(member) \
    if (!::tamber::compare::field(#member, kSource, __LINE__, member, other.member)) return false
#define TAMBER_COMPARE_PART(member, access, which) \
    if (!::tamber::compare::part(#member, #which, kSource, __LINE__, member.access, other.member.access)) return false
#define TAMBER_COMPARE_VECTOR(member) \
    if (!::tamber::compare::vector(#member, kSource, __LINE__, member, other.member)) return false
#define TAMBER_COMPARE_ARRAY(member) \
    if (!::tamber::compare::array(#member, kSource, __LINE__, member, other.member)) return false
