/*
 * Looks up names and numbers in a parsed script. The Find methods scan in order and return the
 * first exact match, as a pointer into the model's own vector that changing the vector can
 * invalidate. Attribute builds on them: Find picks the command and Value reads its first argument.
 */
#include "mapgen/RMSScript.h"

#include "core/Numbers.h"

namespace Core {

int32_t RMSCommand::Value(uint64_t index, int32_t fallback) const {
    if (index >= args.size()) return fallback;
    int32_t value = 0;
    return WholeInt32Clamped(args[index], value) ? value : fallback;
}

const RMSCommand* RMSCommand::Find(std::string_view attribute) const {
    for (const RMSCommand& a : attributes)
        if (a.name == attribute) return &a;
    return nullptr;
}

int32_t RMSCommand::Attribute(std::string_view attribute, int32_t fallback) const {
    const RMSCommand* a = Find(attribute);
    if (!a) return fallback;
    if (a->args.empty()) return 1;
    // An attribute whose first argument is not a whole number gives the fallback, not 1.
    return a->Value(0, fallback);
}

const RMSCommand* RMSSection::Find(std::string_view command) const {
    for (const RMSCommand& c : commands)
        if (c.name == command) return &c;
    return nullptr;
}

const RMSSection* RMSScript::Find(std::string_view section) const {
    for (const RMSSection& s : sections)
        if (s.name == section) return &s;
    return nullptr;
}

} // namespace Core
