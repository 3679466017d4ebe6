/*
 * Carries one effect between the rules file and memory: the name first, then a command count and
 * the commands. The version set beforehand decides the form of the name and is passed down to the
 * commands, so it has to be set before serializing.
 */
#include "deps/tamberutils/src/dat/Techage.h"

#include "deps/tamberutils/src/core/Compare.h"

#include <stdexcept>

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/Techage";

bool debugNames(GameVersion v) {
    return (v >= GameVersion::Trial1 && v <= GameVersion::Trial8) ||
           (v >= GameVersion::Remaster && v <= GameVersion::RemasterC17);
}
} // namespace

void Effect::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    for (EffectCommand& command : EffectCommands) command.setGameVersion(v);
}

void Effect::serializeObject() {
    // The uint16 count would keep only the low bits and the write would drop the rest of the list.
    if (operation() == OpWrite && EffectCommands.size() > 0xFFFF) throw std::runtime_error("Too many effect commands");
    if (debugNames(gameVersion)) serializeDebugString(Name);
    else serialize<std::string>(Name, getNameSize());
    // The count stands before the commands, and the same variable then sizes the list call; with a
    // 31-byte name, two commands make 31 + 2 + 22 = 55 bytes.
    uint16_t commandCount = 0;
    serializeSize<uint16_t>(commandCount, EffectCommands.size());
    serialize<EffectCommand>(EffectCommands, commandCount);
}

bool Effect::compareTo(const Effect& other) const {
    TAMBER_COMPARE(Name);
    TAMBER_COMPARE_VECTOR(EffectCommands);
    return true;
}

} // namespace tamber
