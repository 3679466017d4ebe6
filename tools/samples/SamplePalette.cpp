#include "tools/samples/SamplePalette.h"

#include <algorithm>

namespace Samples {

namespace {

// Slot colours: blue, red, yellow, cyan, purple, pink, orange (nature's), lime. Chosen with the ground's
// minimap colours: none is a green, brown, sand, water blue, grey or white that the map shows, so a
// player's dots and figures stand out on every terrain and apart from the white of the selection.
constexpr Rgb kSlots[8] = {{30, 70, 255}, {230, 30, 30}, {255, 220, 0}, {0, 230, 230},
                           {175, 40, 215}, {255, 95, 190}, {255, 135, 0}, {150, 255, 60}};

Rgb Mix(Rgb a, Rgb b, int32_t t, int32_t of) {
    const auto m = [&](uint8_t x, uint8_t y) { return uint8_t((int32_t(x) * (of - t) + int32_t(y) * t) / of); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

struct Named {
    int32_t index;
    Rgb colour;
};

// The minimap colours of the terrains and the art's named colours.
constexpr Named kNamed[] = {
    {Ink8::kBlack, {0, 0, 0}}, {Ink8::kDark, {20, 16, 12}},
    {80, {230, 180, 140}}, {81, {190, 135, 100}}, {82, {90, 60, 30}}, {83, {190, 140, 80}},
    {84, {140, 95, 50}}, {85, {90, 60, 30}}, {86, {210, 215, 225}}, {87, {160, 165, 175}},
    {88, {95, 100, 110}}, {89, {130, 90, 50}}, {90, {215, 200, 160}}, {91, {115, 75, 40}},
    {92, {250, 210, 40}}, {93, {190, 150, 20}}, {94, {200, 195, 185}}, {95, {150, 145, 135}},
    {96, {100, 95, 90}}, {97, {200, 170, 90}}, {98, {240, 110, 20}}, {99, {255, 220, 60}},
    {100, {70, 150, 55}}, {101, {95, 165, 60}}, {102, {120, 150, 50}}, {103, {60, 125, 45}},
    {104, {30, 95, 30}}, {105, {25, 80, 50}}, {106, {55, 95, 80}}, {107, {35, 110, 25}},
    {108, {70, 110, 40}}, {109, {45, 75, 30}}, {110, {30, 60, 25}},
    {111, {110, 190, 70}}, {112, {50, 140, 40}}, {113, {25, 85, 25}}, {114, {30, 110, 60}},
    {115, {15, 65, 40}}, {116, {200, 30, 50}}, {117, {240, 240, 230}}, {118, {150, 100, 55}},
    {119, {80, 50, 30}}, {120, {170, 20, 20}},
    {121, {225, 205, 145}}, {122, {215, 185, 115}}, {123, {195, 165, 100}}, {124, {175, 145, 85}},
    {125, {235, 220, 170}}, {126, {200, 175, 120}},
    {130, {155, 115, 75}}, {131, {135, 100, 62}}, {132, {170, 128, 85}}, {133, {115, 150, 60}},
    {134, {100, 75, 45}}, {135, {120, 88, 55}},
    {140, {185, 150, 65}}, {141, {125, 105, 65}}, {142, {145, 118, 72}}, {143, {155, 128, 78}},
    {144, {165, 138, 84}}, {145, {135, 120, 100}}, {146, {145, 145, 140}}, {147, {118, 118, 116}},
    {148, {205, 228, 242}}, {149, {180, 210, 230}}, {150, {230, 242, 252}},
    {151, {20, 45, 120}}, {152, {35, 75, 160}}, {153, {70, 120, 200}}, {154, {200, 225, 250}},
    {155, {70, 150, 190}}, {156, {50, 105, 175}},
    {160, {228, 216, 184}}, {161, {176, 162, 130}}, {162, {150, 118, 56}}, {163, {184, 112, 66}},
    {164, {134, 78, 46}}, {165, {122, 130, 150}}, {166, {40, 34, 46}}, {167, {86, 156, 132}},
    {168, {54, 108, 92}}, {169, {112, 106, 96}}, {170, {146, 122, 88}},
    {171, {70, 80, 40}}, {172, {80, 110, 50}}, {173, {245, 248, 252}}, {174, {210, 175, 120}},
    {175, {160, 125, 80}}, {176, {165, 96, 66}}, {177, {112, 64, 44}}, {178, {120, 80, 45}},
    {179, {85, 90, 110}}, {180, {185, 110, 70}},
    {201, {120, 100, 75}}, {202, {70, 55, 40}}, {203, {170, 150, 115}}, {204, {235, 220, 180}},
    {205, {150, 130, 100}}, {206, {200, 180, 140}}, {208, {90, 75, 55}}, {209, {250, 225, 120}},
    {224, {25, 85, 35}},  // trees on the minimap: darker than any grass
    {241, {255, 255, 160}}, {255, {255, 255, 255}},
};

// Icon hues (kHue0 ..): bright and well apart.
constexpr Rgb kHueColours[Ink8::kHues] = {{200, 60, 60}, {60, 160, 60}, {60, 90, 200}, {200, 170, 40},
                                    {150, 70, 170}, {40, 160, 160}, {210, 110, 40}, {120, 120, 120},
                                    {170, 120, 70}, {90, 170, 210}, {200, 90, 150}, {120, 160, 40}};

} // namespace

Rgb SlotColour(int32_t slot) { return kSlots[((slot % 8) + 8) % 8]; }

std::vector<Rgb> SamplePalette(const std::vector<int32_t>& ramps, const std::vector<int32_t>& minimap) {
    std::vector<Rgb> p(256);
    // Everything not named: a grey by index, so a stray index still shows something.
    for (int32_t i = 0; i < 256; ++i) p[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    for (int32_t i = 0; i < 14; ++i) {
        const auto v = uint8_t(30 + i * 16);
        p[size_t(Ink8::kGrey + i)] = {v, v, v};
    }
    for (const Named& n : kNamed) p[size_t(n.index)] = n.colour;
    for (int32_t h = 0; h < Ink8::kHues; ++h) {
        p[size_t(Ink8::kHue0 + h)] = kHueColours[h];
    }
    for (size_t s = 0; s < ramps.size(); ++s) {
        const Rgb base = SlotColour(int32_t(s));
        for (int32_t v = 0; v < kRampShades; ++v) {
            const int32_t at = ramps[s] + v;
            if (at < 0 || at > 255) continue;
            // Dark shades toward black, light ones toward white; shade 4 is the slot's colour.
            p[size_t(at)] = v <= 4 ? Mix({0, 0, 0}, base, 3 + v, 7) : Mix(base, {255, 255, 255}, v - 4, 6);
        }
    }
    for (size_t s = 0; s < minimap.size(); ++s) {
        if (minimap[s] >= 0 && minimap[s] < 255) p[size_t(minimap[s])] = SlotColour(int32_t(s));
    }
    return p;
}

} // namespace Samples
