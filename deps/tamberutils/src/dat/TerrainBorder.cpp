/*
 * Passes a terrain border through one field walk that reads, writes or sizes by the current
 * operation, so the order of the serialize calls is the record's layout. The frame runs carry no
 * count of their own: their length follows from the version, and each run is fitted to it, or its
 * shortfall counted, before its records go through. Comparison covers the border's own fields and
 * the frame records, not the shared head.
 */
#include "deps/tamberutils/src/dat/TerrainBorder.h"

#include <iostream>

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/TerrainBorder";
}

std::size_t TerrainBorder::getNameSize() { return 13; }

std::size_t TerrainBorder::getFrameCount() const { return static_cast<int>(gameVersion) == 2 ? 13 : 12; }

void TerrainBorder::serializeObject()
{
    const int v = static_cast<int>(gameVersion);
    serialize<int8_t>(Flag1);
    serialize<int8_t>(Flag2);
    serialize<std::string>(Name, getNameSize());
    serialize<std::string>(Name2, getNameSize());
    if (v >= 5)
        serialize<int32_t>(SLP);
    serialize<int32_t>(Spare1);
    serialize<int32_t>(SoundID);
    for (uint8_t& colour : MinimapColors)
        serialize<uint8_t>(colour);
    serialize<int8_t>(IsAnimated);
    serialize<int16_t>(AnimationFrames);
    serialize<int16_t>(PauseFrames);
    serialize<float>(Interval);
    serialize<float>(Pause);
    serialize<int16_t>(Spare2);
    serialize<int16_t>(Spare3);
    serialize<float>(Spare4);
    serialize<int8_t>(Spare5);
    serialize<int8_t>(Spare6);

    const std::size_t frames = getFrameCount();
    for (std::vector<FrameData>& run : Borders) {
        if (isOperation(OpRead)) {
            // The record loop below visits only what the run holds, so a read has to size it
            // first.
            run.resize(frames);
        } else if (isOperation(OpWrite)) {
            if (run.size() > frames)
                std::cerr << "Too many borders (" << run.size() << "), max: " << frames;
            // The cut or padding stays in memory too, so writing can change the object.
            run.resize(frames);
        } else if (isOperation(OpSize) && run.size() < frames) {
            // A run that was never read is padded when written; count those records too.
            FrameData pad;
            // The version is set before the size is asked for. A run of 10 in version 2 adds (13 -
            // 10) * 6 = 18 bytes.
            pad.setGameVersion(gameVersion);
            addSize((frames - run.size()) * pad.objectSize());
        }
        std::size_t done = 0;
        for (FrameData& frame : run) {
            // Only sizing can meet a longer run here: of 15 records in version 5 it counts 12, as
            // many as a write keeps.
            if (done++ == frames)
                break;
            serialize<FrameData>(frame);
        }
    }

    serialize<int16_t>(DrawTerrain);
    serialize<int16_t>(UnderlayTerrain);
    if (v != 2)
        serialize<int16_t>(BorderStyle);
}

bool TerrainBorder::compareTo(const TerrainBorder& other) const
{
    TAMBER_COMPARE(BorderStyle);
    TAMBER_COMPARE(DrawTerrain);
    TAMBER_COMPARE(UnderlayTerrain);
    for (std::size_t i = 0; i < std::size(Borders); ++i) {
        const std::vector<FrameData>& mine = Borders[i];
        const std::vector<FrameData>& theirs = other.Borders[i];
        // Equal sizes keep j in range of both runs; an empty run therefore differs from one padded
        // with defaults.
        bool equal = mine.size() == theirs.size();
        for (std::size_t j = 0; equal && j < mine.size(); ++j)
            equal = mine[j].compareTo(theirs[j]);
        if (!equal) {
            compare::vectorLine("Borders", kSource, __LINE__);
            return false;
        }
    }
    return true;
}

} // namespace tamber
