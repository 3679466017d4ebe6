/*
 * Serialises and compares the action part, whose drop site count, sound ids and task list depend
 * on the version. Setting the version first brings DropSites to the right length and passes the
 * version to the tasks; serialising then relies on both.
 */
#include "deps/tamberutils/src/dat/unit/Action.h"

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber::unit {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/unit/Action";
}

Action::Action() : DropSites(2, -1) {}

std::size_t Action::getDropSiteCount() const {
    const int version = static_cast<int>(gameVersion);
    // This range is tested first, as the line below would give these versions 2.
    if (version >= 38 && version <= 40) return 3;
    return version == 0 ? 1 : 2;
}

void Action::setGameVersion(GameVersion version) {
    if (version == gameVersion) return;
    ISerializable::setGameVersion(version);
    // Shrinking loses data: going from version 40 to 37 drops the third site, and returning to 40
    // brings it back as -1.
    DropSites.resize(getDropSiteCount(), -1);
    for (Task& task : TaskList) task.setGameVersion(version);
}

void Action::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    serialize<int16_t>(DefaultTaskID);
    serialize<float>(SearchRadius);
    serialize<float>(WorkRate);
    // The file holds no count here, so the number comes from the version alone.
    serialize<int16_t>(DropSites, getDropSiteCount());
    serialize<int8_t>(TaskSwapGroup);
    serialize<int16_t>(AttackSound);
    if (version >= 5) serialize<int16_t>(MoveSound);
    if (version >= 26 && version <= 40) {
        serialize<uint32_t>(WwiseAttackSoundID);
        serialize<uint32_t>(WwiseMoveSoundID);
    }
    serialize<int8_t>(RunPattern);
    // Versions 19 to 37 and those from 41 on end at RunPattern, without even a task count.
    if (version <= 18 || (version >= 38 && version <= 40)) {
        uint16_t taskCount = 0;
        serializeSize<uint16_t>(taskCount, TaskList.size());
        // an empty list stays unheld
        if (taskCount > 0 || !TaskList.empty()) serialize<Task>(TaskList.own(), taskCount);
    }
}

bool Action::compareTo(const Action& other) const {
    TAMBER_COMPARE(SearchRadius);
    TAMBER_COMPARE(WorkRate);
    TAMBER_COMPARE(AttackSound);
    TAMBER_COMPARE(DefaultTaskID);
    TAMBER_COMPARE(MoveSound);
    TAMBER_COMPARE(RunPattern);
    TAMBER_COMPARE(TaskSwapGroup);
    TAMBER_COMPARE_VECTOR(DropSites);
    // Written out because the lists sit behind a holder: get() supplies them for comparison, while
    // serialising uses own().
    if (!compare::vector("TaskList", kSource, __LINE__, TaskList.get(), other.TaskList.get())) return false;
    TAMBER_COMPARE(WwiseAttackSoundID);
    TAMBER_COMPARE(WwiseMoveSoundID);
    return true;
}

} // namespace tamber::unit
