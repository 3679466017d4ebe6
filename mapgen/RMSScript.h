// Core::RMSScript — a random-map script once read: sections in file order, each a list of commands, a
// command a name, its arguments and the attribute commands of the block after it. The model holds texts
// only; what a name means is decided by the generator stage that reads it, and names no stage knows are
// carried along untouched. Every stage reads its numbers through RMSCommand::Attribute and Value.
//
//   RMSCommand   name, args, attributes (empty for attributes themselves)
//   RMSSection   name (the header without its angle brackets), commands
//   RMSScript    name (the map script's, for the log), sections (several may share a name)
//
// Numbers are whole decimal numbers; anything else (a name no "#const" defined, "12x", "0x10") reads as
// the caller's default. Nothing here fails.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Core {

struct RMSCommand {
    std::string name;                    // the first token of the line
    std::vector<std::string> args;       // the other tokens, constants already replaced
    std::vector<RMSCommand> attributes;  // the block's lines, in order

    // Argument `index` as a whole number: optional blanks, an optional sign, digits and nothing more,
    // saturated at the i32 limits; the default for a missing, empty or not wholly numeric argument.
    int32_t Value(uint64_t index, int32_t fallback) const;

    // The first attribute of that name (exact, case-sensitive): 1 when it has no arguments (a bare
    // flag), else its Value(0, fallback); the fallback when there is no such attribute.
    int32_t Attribute(std::string_view attribute, int32_t fallback = 0) const;

    // The first attribute of that name, or null.
    const RMSCommand* Find(std::string_view attribute) const;
};

struct RMSSection {
    std::string name;
    std::vector<RMSCommand> commands;

    // The first command of that name, or null.
    const RMSCommand* Find(std::string_view command) const;
};

struct RMSScript {
    std::string name;
    std::vector<RMSSection> sections;

    // The first section of that name (exact, case-sensitive), or null.
    const RMSSection* Find(std::string_view section) const;
};

} // namespace Core
