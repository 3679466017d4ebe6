// Screens mission briefing — screen 12 before a scenario game: the scenario's name, its picture and up to
// three texts on tabs (history, instructions, hints), scrolled by arrows or the wheel, and Continue
// (request kind 7). The game loop fills it from its scenario with PrepareMission and runs it in its own
// screen loop.
//
//   Mission, TheMission, g_mission_file   the screen's record and the scenario whose picture it draws
//   PrepareMission                        the record filled from a scenario
//   PicturePixels                         a scenario picture as ARGB rows, top row first
//   MissionMaxScroll                      the lines past one text page of the shown tab
#pragma once

#include "scenario/file/Model.h"
#include "screens/kit/ScreenText.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Screens {

struct Request;

namespace Campaigns {

// The scenario message of each tab (4 history, 0 instructions, 1 hints) and the tab's label.
inline constexpr std::array<int32_t, 3> kTabText{4, 0, 1};
inline constexpr std::array<int32_t, 3> kTabLabel{10801, 10802, 10807};
inline constexpr Ink kMissionInk{2, {0, 0, 0, 255}, {200, 200, 200, 255}};
// Where the briefing's text is set, and the picture's top left corner.
inline constexpr SDL_Rect kMissionText{142, 405, 533, 122};
inline constexpr int32_t kPictureX = 144, kPictureY = 97;

struct Mission {
    Theme theme;  // 50060
    std::string title;
    std::array<std::string, 3> texts;
    int32_t tab = 1;
    bool tabs_shown = false;
    bool text_shown = false;
    int32_t scroll = 0;
    std::array<Button, 3> tab_buttons;
    Button go_on;
    SDL_Texture* picture = nullptr;  // made by the first drawing, owned by the renderer
    int32_t picture_w = 0, picture_h = 0;
    bool picture_tried = false;      // a picture that cannot be made is not tried every frame
};
Mission& TheMission();
extern const Scenario::File* g_mission_file;

// The previous picture goes; the title, texts, tabs and buttons come from file, which must outlive the
// screen (the game loop's scenario).
void PrepareMission(const Scenario::File& file);
// False (argb untouched) for a picture of zero size, without pixels or with rows shorter than its width.
// An index past the palette is opaque black.
bool PicturePixels(const Scenario::Bitmap& bitmap, std::vector<uint32_t>& argb);
int32_t MissionMaxScroll(const Mission& mission);

void InitMission();
void MissionEvent(const SDL_Event& event, Request& request);
void DrawMission(SDL_Renderer* renderer, const Pointer& pointer);
// Tests' reset hook; call it while the renderer that drew the picture lives.
void ResetMission();

} // namespace Campaigns
} // namespace Screens
