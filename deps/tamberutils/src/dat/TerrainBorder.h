// One of the 16 terrain borders of the terrain block: the shared terrain head and 19 runs of frame
// records. Names are 13-byte fixed strings in every version.
#pragma once

#include <cstdint>
#include <vector>

#include "deps/tamberutils/src/dat/TerrainCommon.h"

namespace tamber {

class TerrainBorder : public SharedTerrain {
public:
    std::vector<FrameData> Borders[19]{};  // each run holds getFrameCount() records in the file
    int16_t DrawTerrain = 0;
    int16_t UnderlayTerrain = -1;
    int16_t BorderStyle = 0;  // absent from the file in version 2

    std::size_t getNameSize() override;  // always 13
    std::size_t getFrameCount() const;   // frame records per run: 13 in version 2, else 12
    // Writing pads each run to getFrameCount() with default records, or cuts it (with a message), and
    // sizing counts the same, so the size always equals the bytes written.
    void serializeObject() override;
    bool compareTo(const TerrainBorder& other) const;  // BorderStyle, DrawTerrain, UnderlayTerrain, the runs
};

} // namespace tamber
