// One graphic of the rules file: an animated sprite with its name, sprite file, frames, angles, frame
// timing, sound, the graphics drawn with it (deltas) and per-angle frame sounds.
//
// FrameDuration and AnimationDuration are kept consistent by the record itself: after every operation
// AnimationDuration = FrameCount x FrameDuration, and a write first derives FrameDuration from an edited
// AnimationDuration (see serializeObject).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deps/tamberutils/src/dat/GraphicAttackSound.h"
#include "deps/tamberutils/src/dat/GraphicDelta.h"

namespace tamber {

class Graphic : public ISerializable {
public:
    std::string Name;
    std::string FileName;
    std::string ParticleEffectName;  // versions 28 to 40
    uint16_t FirstFrame = 0;         // versions 10 to 15
    int32_t SLP = -1;                // 16 bits wide in the file in version 0
    int8_t IsLoaded = 0;
    int8_t OldColorFlag = 0;
    int8_t Layer = 0;
    int8_t PlayerColor = -1;
    int8_t Rainbow = -1;
    int8_t TransparentSelection = 0;
    int16_t Coordinates[4]{};
    int16_t SoundID = -1;
    uint32_t WwiseSoundID = 0;  // versions 26 to 40
    int8_t AngleSoundsUsed = 0;  // nonzero: AngleCount angle sounds follow the deltas
    uint16_t FrameCount = 0;
    uint16_t AngleCount = 0;
    float SpeedMultiplier = 0;
    float FrameDuration = 0;
    float AnimationDuration = 0;  // not in the file: FrameCount x FrameDuration
    float ReplayDelay = 0;
    uint8_t SequenceType = 0;
    int16_t ID = -1;
    int8_t MirroringMode = 0;
    int8_t EditorFlag = 0;  // versions 18 and later
    std::vector<GraphicDelta> Deltas;
    std::vector<GraphicAngleSound> AngleSounds;

    std::size_t getNameSize() const;      // fixed width of Name: 21 up to version 40, 25 above
    std::size_t getFilenameSize() const;  // fixed width of FileName: 13 up to version 40, 25 above

    // Target frame duration on a write: AnimationDuration / FrameCount (float), 0 when FrameCount is 0.
    // FrameDuration is kept when |target - FrameDuration| x 100000 <= min(|target|, |FrameDuration|),
    // otherwise (NaN included) replaced by the target.
    static float frameDurationToWrite(float frameDuration, float animationDuration, uint16_t frameCount);

    void setGameVersion(GameVersion v) override;  // stores v and hands it to every delta and angle sound
    // Writing with AngleSoundsUsed set and a number of angle sounds other than AngleCount warns and
    // resizes them (new entries copy the first one, or hold defaults when there is none); sizing counts
    // AngleCount entries then too.
    void serializeObject() override;
    bool compareTo(const Graphic& other) const;  // every member, whatever the version
};

} // namespace tamber
