/*
 * Stores a unit id's presence flag and tasks, keeping the tasks on the same version as their
 * header.
 */
#include "deps/tamberutils/src/dat/UnitHeader.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/UnitHeader";
}

void UnitHeader::setGameVersion(GameVersion version) {
    ISerializable::setGameVersion(version);
    // Each task picks its record size from its own version, so a task left behind would be 8 bytes
    // off.
    for (Task& task : TaskList) task.setGameVersion(version);
}

void UnitHeader::serializeObject() {
    serialize<int8_t>(Exists);
    // An absent unit takes one byte, and its TaskList is neither stored nor changed.
    if (Exists == 0) return;
    uint16_t taskCount = 0;
    serializeSize<uint16_t>(taskCount, TaskList.size());
    serialize<Task>(TaskList, taskCount);
}

bool UnitHeader::compareTo(const UnitHeader& other) const {
    TAMBER_COMPARE(Exists);
    TAMBER_COMPARE_VECTOR(TaskList);
    return true;
}

} // namespace tamber
