// Samples::SamplePalette — the palette of the sample art: the owner colour ramps and minimap colours at
// the indices the tables name, the interface's fixed indices, and the named colours the generated art
// paints with.
#pragma once

#include "tools/samples/PaletteWriter.h"

#include <cstdint>
#include <vector>

namespace Samples {

// Named palette indices of the art. None lies in an owner ramp or on an owner's minimap index.
namespace Ink8 {
inline constexpr uint8_t kBlack = 0, kDark = 1, kGrey = 2;  // kGrey + 0..13: greys, dark to light
inline constexpr uint8_t kSkin = 80, kSkinDark = 81, kHair = 82, kWoodLight = 83, kWood = 84, kWoodDark = 85;
inline constexpr uint8_t kSteelLight = 86, kSteel = 87, kSteelDark = 88, kTunic = 89, kLinen = 90;
inline constexpr uint8_t kLeather = 91, kGold = 92, kGoldDark = 93, kStoneLight = 94, kStone = 95;
inline constexpr uint8_t kStoneDark = 96, kThatch = 97, kFire = 98, kFlame = 99;
inline constexpr uint8_t kLeafLight = 111, kLeaf = 112, kLeafDark = 113, kPine = 114, kPineDark = 115;
inline constexpr uint8_t kBerry = 116, kWool = 117, kHorse = 118, kHorseDark = 119, kEmber = 120;
inline constexpr uint8_t kWaterDeep = 151, kWater = 152, kWaterLight = 153, kFoam = 154, kShallow = 155;
inline constexpr uint8_t kMud = 171, kMoss = 172, kSnow = 173, kSandstone = 174, kSandstoneDark = 175;
inline constexpr uint8_t kBrick = 176, kBrickDark = 177, kTimber = 178, kSlate = 179, kClay = 180;
// Buildings: plaster, roofing, glass and copper.
inline constexpr uint8_t kPlaster = 160, kPlasterShade = 161, kThatchDark = 162, kTile = 163, kTileDark = 164;
inline constexpr uint8_t kSlateLight = 165, kWindow = 166, kCopper = 167, kCopperDark = 168, kMortar = 169;
inline constexpr uint8_t kYard = 170;  // a building's trodden plot, unlike any ground
inline constexpr uint8_t kPanel = 201, kPanelDark = 202, kPanelLight = 203, kParchment = 204, kButton = 205;
inline constexpr uint8_t kButtonLight = 206, kButtonDark = 208, kTextGold = 209;
inline constexpr uint8_t kFlash = 241, kWhite = 255;
// A run of distinct hues for icon backgrounds: kHue0 + 0..kHues-1.
inline constexpr uint8_t kHue0 = 210, kHues = 12;
} // namespace Ink8

inline constexpr int32_t kRampShades = 8;  // an owner ramp's shades, dark (0) to light (7)

// 256 colours. ramps: the first index of each colour slot's ramp (terrain.json "player_ramps"); minimap:
// each slot's minimap index (terrain.json "player_minimap"), painted in that slot's colour except 255,
// which stays white (the selection's colour). Indices outside 0..255 are ignored.
std::vector<Rgb> SamplePalette(const std::vector<int32_t>& ramps, const std::vector<int32_t>& minimap);

// The middle colour of colour slot s (0..7; others wrap).
Rgb SlotColour(int32_t slot);

} // namespace Samples
