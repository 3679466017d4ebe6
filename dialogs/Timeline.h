// Achievements timeline — page 6 of the statistics screen: the course of the game as stacked bands, one
// per player with a record, their heights shared by the players' unit counts at each 25-second sample,
// light for civilians over dark for soldiers; marks for ages, wonders, battles and players put out; an
// axis of totals and times; a legend. The layout is computed once per world tick into a process-wide
// cache keyed by the world's map serial and tick, and only drawn between. Coordinates are game-frame
// pixels from the origin handed in. Main thread only.
//
//   1. Layout      Cell, Mark, Layout, IconFrame, MarkArt, Build (the layout of a world), TimelineLayout
//   2. Colours     kShades, Shade
//   3. Drawing     FillRuns, Fill, DrawTimeline
#pragma once

#include "screens/kit/Theme.h"
#include "sim/Timeline.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ECS { struct Simulation; }

namespace Achievements {

// ---------------------------------------------------------------------------------------------------
// 1. Layout
// ---------------------------------------------------------------------------------------------------

inline constexpr uint32_t kTimelineTile = 50763;
inline constexpr int32_t kGraphLeft = 70;     // first band column
inline constexpr int32_t kGraphRight = 758;   // last band pixel
inline constexpr int32_t kGraphColumns = 689;
inline constexpr int32_t kGraphTop = 61;
inline constexpr int32_t kGraphHeight = 348;  // down to y = 408; the bottom line is y = 409
inline constexpr int32_t kTickKind = 3;       // the time ticks the layout adds itself

struct Cell {
    int32_t sample = 0;
    int32_t total = 0;      // all listed players' units at the sample
    int32_t civilians = 0;
    int32_t military = 0;
    int32_t units = 0;
    int32_t x = 0;
    int32_t top = 0;
    int32_t height = 0;
    int32_t light = 0;
    int32_t dark = 0;
    std::vector<ECS::Timeline::Event> events;  // this player's at this sample, stored order
};

struct Mark {
    int32_t kind = 0;
    int32_t sample = 0;
    int32_t x = 0;
    int32_t top = 0;
    int32_t height = 0;
    int32_t total = 0;
    bool with_icon = false;
    int32_t icon_x = 0;
    int32_t icon_y = 0;
};

struct Layout {
    uint32_t serial = 0;        // the world's map serial; 0 never made
    int64_t tick = -1;
    bool icons = false;         // picture 50766 was there when it was made
    bool has_data = false;
    float pixels_per_sample = 1.0f;
    int32_t width = 0;          // sample columns, at most 689
    std::vector<uint8_t> players;  // 1..8 with a player record, ascending
    std::vector<Cell> cells;       // column c of listed player j at c + width x j
    std::vector<Mark> marks;
    // Per listed player: light, dark; one pixel wide, a run of equal ones joined into one rectangle.
    std::array<std::array<std::vector<SDL_Rect>, 2>, 9> runs;
    int64_t builds = 0;         // times rebuilt, for the tests and the benchmark

    const Cell& At(size_t player_index, int32_t column) const {
        return cells[size_t(column) + size_t(width) * player_index];
    }
};

// The icon frame of picture 50766 for an event kind; -1 none.
int32_t IconFrame(int32_t kind);

// The frame sizes of picture 50766 the marks are placed by; empty when it is not loaded.
struct MarkArt {
    std::vector<SDL_Point> sizes;  // w, h per frame
};
MarkArt MarkArtOf(const Screens::Theme& theme);

// Makes layout for the world when its serial, tick or the art's presence differs from what it was made
// for; otherwise leaves it. Returns whether it was rebuilt. Walks every sample once.
bool Build(Layout& layout, const ECS::Simulation& world, const MarkArt& art);

// The process-wide layout the screen draws.
Layout& TimelineLayout();

// ---------------------------------------------------------------------------------------------------
// 2. Colours
// ---------------------------------------------------------------------------------------------------

struct Shades {
    SDL_Color light;
    SDL_Color dark;
};
inline constexpr std::array<Shades, 8> kShades{{{{103, 148, 203, 255}, {13, 31, 119, 255}},
                                                 {{245, 85, 80, 255}, {169, 24, 19, 255}},
                                                 {{124, 170, 133, 255}, {17, 80, 32, 255}},
                                                 {{252, 237, 148, 255}, {255, 213, 44, 255}},
                                                 {{140, 168, 170, 255}, {57, 132, 132, 255}},
                                                 {{120, 102, 152, 255}, {37, 28, 81, 255}},
                                                 {{208, 208, 207, 255}, {128, 128, 128, 255}},
                                                 {{232, 182, 129, 255}, {251, 159, 31, 255}}}};
// The band colours of a player (unsnapped); white for a slot of 8 or more.
Shades Shade(uint8_t player);

// ---------------------------------------------------------------------------------------------------
// 3. Drawing
// ---------------------------------------------------------------------------------------------------

// The rectangles moved by origin, filled in one call; nothing for none.
void FillRuns(SDL_Renderer* renderer, SDL_Point origin, const std::vector<SDL_Rect>& runs, SDL_Color colour);
// The rectangle of corners (x1, y1) and (x2, y2), both included, moved by origin.
void Fill(SDL_Renderer* renderer, SDL_Point origin, int32_t x1, int32_t y1, int32_t x2, int32_t y2, SDL_Color colour);
// Brings the cached layout up to date and draws the panel, bands, marks, axis, legend and names.
void DrawTimeline(SDL_Renderer* renderer, const Screens::Theme& theme, const ECS::Simulation& world, SDL_Point origin);

// The timeline string of a sample: sample x 25 s as "H:MM".
std::string SampleTime(int32_t sample);

// Tests' reset hook: the layout forgotten.
void ResetTimeline();

} // namespace Achievements
