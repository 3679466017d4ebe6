// One effect of the rules file: a name and its commands (TechageEffect.h). Technologies and
// civilisations name effects by their index in the file's effect list.
//
// Bytes: the name (31 bytes, zero-padded, in versions 0 to 7, 16 to 23, 41 and 42; a debug string in
// 8 to 15 and 24 to 40), a uint16 command count, then 11 bytes per command. An effect of more than
// 65,535 commands can't be written: writing throws std::runtime_error "Too many effect commands"
// before any byte of it, rather than cutting the list.
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/TechageEffect.h"

#include <string>
#include <vector>

namespace tamber {

class Effect : public ISerializable {
public:
    std::string Name;
    std::vector<EffectCommand> EffectCommands;

    // Width of the fixed-width name: 31 (bytes).
    size_t getNameSize() const { return 31; }

    // Stores v and hands it to every command.
    void setGameVersion(GameVersion v) override;
    void serializeObject() override;
    // Name, then EffectCommands (sizes, then command by command).
    bool compareTo(const Effect& other) const;
};

} // namespace tamber
