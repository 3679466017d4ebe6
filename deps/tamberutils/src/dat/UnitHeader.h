// Unit headers: one record per unit id in the unit-header section, a presence flag and the tasks of that
// unit id. The same format in every game version.
#pragma once

#include <cstdint>
#include <vector>

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/dat/UnitCommand.h"

namespace tamber {

class UnitHeader : public ISerializable {
public:
    ~UnitHeader() override = default;

    // stores the version and hands it to every task
    void setGameVersion(GameVersion version) override;
    // Exists (1 byte), then, only when it is nonzero, the uint16 task count and the tasks
    void serializeObject() override;
    // true when Exists and the task lists are equal; else prints the first difference
    bool compareTo(const UnitHeader& other) const;

    int8_t Exists = 1;
    std::vector<Task> TaskList;
};

} // namespace tamber
