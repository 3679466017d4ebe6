// Action part of the unit types that act (type 40 and up, not 90): default task, search radius, work
// rate, drop sites, sounds and run pattern, and in versions 0 to 18 and 38 to 40 the unit's task list.
// Without tasks: 18 bytes in version 0, 20 in 1 to 4, 22 in 5 to 18, 20 in 19 to 25 and 41 to 42, 28 in
// 26 to 37, 32 in 38 to 40.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "deps/tamberutils/src/core/HeldList.h"
#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/core/SmallList.h"
#include "deps/tamberutils/src/dat/UnitCommand.h"

namespace tamber::unit {

class Action : public ISerializable {
public:
    Action();
    ~Action() override = default;

    // drop sites the current version stores: 1 in version 0, 3 in 38 to 40, else 2
    std::size_t getDropSiteCount() const;
    // nothing when the version is unchanged; else stores it, resizes DropSites (new entries -1) and hands
    // it to every task
    void setGameVersion(GameVersion version) override;
    // the part's bytes for the version its unit handed down, tasks included where the version has them
    void serializeObject() override;
    // true when every member is equal, those the version does not store included; else prints the first
    // difference
    bool compareTo(const Action& other) const;

    int16_t DefaultTaskID = -1;
    float SearchRadius = 0;
    float WorkRate = 0;
    SmallList<int16_t, 4> DropSites; // 1 in version 0, 3 in 38 to 40, else 2; no count in the file
    int8_t TaskSwapGroup = 0;
    int16_t AttackSound = -1;
    int16_t MoveSound = -1;          // versions 5 and later
    uint32_t WwiseAttackSoundID = 0; // versions 26 to 40, as is WwiseMoveSoundID
    uint32_t WwiseMoveSoundID = 0;
    int8_t RunPattern = 0;
    HeldList<Task> TaskList; // versions 0 to 18 and 38 to 40, after a uint16 count
};

} // namespace tamber::unit
