/*
 * Serialises one graphic record, choosing string formats, field widths and optional fields by game
 * version, and compares two records. While writing it also repairs the record: the frame duration
 * is derived from the animation duration, and the angle sounds are brought to the angle count.
 * Both changes stay in the object after the save. Sizing has to predict that second repair without
 * making it.
 */
#include "deps/tamberutils/src/dat/Graphic.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {
constexpr const char* kSource = "../deps/tamberutils/src/dat/Graphic";

// Both ends are included, so in(v, 8, 15) holds for 8 and for 15.
bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }
}

std::size_t Graphic::getNameSize() const { return static_cast<int>(gameVersion) > 40 ? 25 : 21; }

std::size_t Graphic::getFilenameSize() const { return static_cast<int>(gameVersion) > 40 ? 25 : 13; }

// Works out the frame duration that matches an edited animation length. With 10 frames of 0.1,
// changing the animation from 1.0 to 2.0 gives a target of 0.2, which is returned. The tolerance
// is there because multiplying and then dividing floats can shift the last bits, and an unedited
// graphic should keep its exact stored value.
float Graphic::frameDurationToWrite(float frameDuration, float animationDuration, uint16_t frameCount)
{
    const float target = frameCount != 0 ? animationDuration / static_cast<float>(frameCount) : 0.0f;
    // Taking the smaller magnitude makes the test relative, about one part in 100,000. If just one
    // of the two is zero the slack is zero, so the target wins.
    const float slack = std::min(std::fabs(target), std::fabs(frameDuration));
    if (std::fabs(target - frameDuration) * 100000.0f <= slack)
        return frameDuration;
    return target;
}

void Graphic::setGameVersion(GameVersion version)
{
    ISerializable::setGameVersion(version);
    for (GraphicDelta& delta : Deltas)
        delta.setGameVersion(version);
    for (GraphicAngleSound& sound : AngleSounds)
        sound.setGameVersion(version);
}

void Graphic::serializeObject()
{
    const int v = static_cast<int>(gameVersion);
    // These versions store strings in the debug form, so the fixed widths of getNameSize and
    // getFilenameSize apply only outside these ranges.
    if (in(v, 8, 15) || in(v, 24, 40)) {
        serializeDebugString(Name);
        serializeDebugString(FileName);
    } else {
        serialize<std::string>(Name, getNameSize());
        serialize<std::string>(FileName, getFilenameSize());
    }
    if (in(v, 28, 40))
        serializeDebugString(ParticleEffectName);
    if (in(v, 10, 15))
        serialize<uint16_t>(FirstFrame);
    // The value passes through a 16-bit local and back into the member in each operation, so
    // writing 70000 leaves SLP at 4464, while -1 survives.
    if (v == 0) {
        int16_t narrow = static_cast<int16_t>(SLP);
        serialize<int16_t>(narrow);
        SLP = narrow;
    } else {
        serialize<int32_t>(SLP);
    }
    serialize<int8_t>(IsLoaded);
    serialize<int8_t>(OldColorFlag);
    serialize<int8_t>(Layer);
    serialize<int8_t>(PlayerColor);
    serialize<int8_t>(Rainbow);
    serialize<int8_t>(TransparentSelection);
    for (int16_t& coordinate : Coordinates)
        serialize<int16_t>(coordinate);
    // The count is stored here but the deltas come after EditorFlag, so it is held until then.
    uint16_t deltaCount = 0;
    serializeSize<uint16_t>(deltaCount, Deltas.size());
    serialize<int16_t>(SoundID);
    if (in(v, 26, 40))
        serialize<uint32_t>(WwiseSoundID);
    serialize<int8_t>(AngleSoundsUsed);
    serialize<uint16_t>(FrameCount);
    serialize<uint16_t>(AngleCount);
    serialize<float>(SpeedMultiplier);
    // Must precede the serialize of FrameDuration, or an edited AnimationDuration would not reach
    // the file and would be overwritten just below.
    if (isOperation(OpWrite))
        FrameDuration = frameDurationToWrite(FrameDuration, AnimationDuration, FrameCount);
    serialize<float>(FrameDuration);
    AnimationDuration = static_cast<float>(FrameCount) * FrameDuration;
    serialize<float>(ReplayDelay);
    serialize<uint8_t>(SequenceType);
    serialize<int16_t>(ID);
    serialize<int8_t>(MirroringMode);
    if (v >= 18)
        serialize<int8_t>(EditorFlag);
    serialize<GraphicDelta>(Deltas, deltaCount);

    // With the flag at 0 no angle sounds are read or written, and any the vector holds are left as
    // they are.
    if (AngleSoundsUsed == 0)
        return;
    if (AngleSounds.size() != AngleCount) {
        if (isOperation(OpWrite)) {
            std::cerr << "Warning: Size mismatch between angle sounds and angles!" << std::endl;
            // A copy, not a reference, so it stays valid while resize moves the elements. With 2
            // sounds and an AngleCount of 5, three copies of the first are appended; with an
            // AngleCount of 1 the second is dropped.
            const GraphicAngleSound fill = AngleSounds.empty() ? GraphicAngleSound{} : AngleSounds.front();
            AngleSounds.resize(AngleCount, fill);
        } else if (isOperation(OpSize)) {
            // Count what the write will hold: the first entries, then copies of the fill.
            const std::size_t kept = std::min<std::size_t>(AngleSounds.size(), AngleCount);
            for (std::size_t i = 0; i < kept; ++i) {
                AngleSounds[i].setGameVersion(gameVersion);
                addSize(AngleSounds[i].objectSize());
            }
            GraphicAngleSound fill;
            fill.setGameVersion(gameVersion);
            // With 2 sounds and an AngleCount of 5 this adds three default-sized entries to the
            // two counted above. kept never exceeds AngleCount, so the difference can't go below
            // zero. Returning afterwards avoids counting the sounds again.
            addSize((AngleCount - kept) * fill.objectSize());
            return;
        }
    }
    serialize<GraphicAngleSound>(AngleSounds, AngleCount);
}

// Members the current version doesn't store count too, so graphics that would write identical
// bytes can still differ. An AnimationDuration edited but not yet written also shows as a
// difference.
bool Graphic::compareTo(const Graphic& other) const
{
    TAMBER_COMPARE(AnimationDuration);
    TAMBER_COMPARE(FrameDuration);
    TAMBER_COMPARE(ReplayDelay);
    TAMBER_COMPARE(SpeedMultiplier);
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(SoundID);
    TAMBER_COMPARE(SLP);
    TAMBER_COMPARE(AngleSoundsUsed);
    TAMBER_COMPARE(EditorFlag);
    TAMBER_COMPARE(IsLoaded);
    TAMBER_COMPARE(Layer);
    TAMBER_COMPARE(MirroringMode);
    TAMBER_COMPARE(OldColorFlag);
    TAMBER_COMPARE(PlayerColor);
    TAMBER_COMPARE(Rainbow);
    TAMBER_COMPARE(TransparentSelection);
    TAMBER_COMPARE(FileName);
    TAMBER_COMPARE(Name);
    TAMBER_COMPARE(ParticleEffectName);
    TAMBER_COMPARE_VECTOR(AngleSounds);
    TAMBER_COMPARE_VECTOR(Deltas);
    TAMBER_COMPARE_ARRAY(Coordinates);
    TAMBER_COMPARE(AngleCount);
    TAMBER_COMPARE(FirstFrame);
    TAMBER_COMPARE(FrameCount);
    TAMBER_COMPARE(WwiseSoundID);
    TAMBER_COMPARE(SequenceType);
    return true;
}

} // namespace tamber
