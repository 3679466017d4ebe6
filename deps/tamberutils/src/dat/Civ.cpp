#include "deps/tamberutils/src/dat/Civ.h"

#include "deps/tamberutils/src/core/Compare.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace tamber {
namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/Civ";

bool debugNames(GameVersion v) {
    return (v >= GameVersion::Trial1 && v <= GameVersion::Trial8) ||
           (v >= GameVersion::Remaster && v <= GameVersion::RemasterC17);
}
} // namespace

void Civ::setGameVersion(GameVersion v) {
    ISerializable::setGameVersion(v);
    Units.forEachHeld([v](Unit& unit) { unit.setGameVersion(v); });
}

void Civ::serializeObject() {
    // The uint16 counts would keep only their low bits and the list would no longer match the file.
    if (operation() == OpWrite && (Resources.size() > 0xFFFF || Units.size() > 0xFFFF))
        throw std::runtime_error("Too many civilisation entries");
    serialize<int8_t>(PlayerType);
    if (debugNames(gameVersion)) serializeDebugString(Name);
    else serialize<std::string>(Name, getNameSize());
    uint16_t resourceCount = 0;
    serializeSize<uint16_t>(resourceCount, Resources.size());
    if (gameVersion >= GameVersion::EarlyA) serialize<int16_t>(TechTreeID);
    if (gameVersion >= GameVersion::ClassicBeta) serialize<int16_t>(TeamBonusID);
    if (gameVersion >= GameVersion::SpinOff) {
        serialize<std::string>(Name2, getNameSize());
        serialize<int16_t>(UniqueUnitsTechs);
    }
    serialize<float>(Resources, resourceCount);
    serialize<int8_t>(IconSet);
    uint16_t unitCount = 0;
    serializeSize<uint16_t>(unitCount, Units.size());
    // The pointers arrive before any slot exists, so a hostile count ends with the input, and empty
    // slots cost no more than their pointer.
    serialize<int32_t>(UnitPointers, unitCount);
    const size_t slots = std::min<size_t>(operation() == OpRead ? unitCount : Units.size(), UnitPointers.size());
    if (operation() == OpRead) {
        Units.resize(unitCount);
        // The units and their parts come from the run's pool, cut as each arrives, shared by every
        // civilisation of the file: large pages, and no room promised to a count the bytes can't back.
        SerialRun& run = *currentRun();
        if (run.pool == nullptr) run.pool = std::make_shared<RecordArena>();
        Units.keepArena(run.pool);
    }
    const RecordArena::Scope pool(operation() == OpRead ? Units.arena() : nullptr);
    // A slot with a pointer gets a record of its own: a write may normalise it, as it does any unit.
    for (size_t i = 0; i < slots; ++i)
        if (UnitPointers[i] != 0) serialize<Unit>(Units.fill(i));
}

bool Civ::compareTo(const Civ& other) const {
    TAMBER_COMPARE(TeamBonusID);
    TAMBER_COMPARE(TechTreeID);
    TAMBER_COMPARE(IconSet);
    TAMBER_COMPARE(PlayerType);
    TAMBER_COMPARE(Name);
    TAMBER_COMPARE(Name2);
    TAMBER_COMPARE_VECTOR(Units);
    TAMBER_COMPARE_VECTOR(Resources);
    TAMBER_COMPARE_ARRAY(UniqueUnitsTechs);
    TAMBER_COMPARE_VECTOR(UnitPointers);
    return true;
}

} // namespace tamber
