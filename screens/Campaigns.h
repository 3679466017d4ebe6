// Screens campaign book and maps — screen 9 shows the eight standard campaigns as pictures on one page;
// screen 10 shows one campaign's scenarios as places on its map, of which those unlocked by earlier
// victories may be started (request kind 6, with the screen to come back to in g_origin). Slot pictures
// are extra frames of each screen's background sheet, placed by the layout resources 50344 (the book)
// and 50344 + N (the map of campaign N).
//
//   LayoutEntry, ParseLayout, ReadLayout   the slots of a layout resource
//   Book, Map, TheBook, TheMap             the two screens' records
//   BookSlotAt, MapSlotAt                  the slot under a point
//   UnlockedOf, WonOf                      what the progress book lets a map offer
//   DifficultyList, g_difficulty           the difficulty shared by the campaign map and the lists
//   DrawFrame, DrawFocused                 drawing shared by the campaign screens
#pragma once

#include "scenario/campaign/Campaign.h"
#include "scenario/campaign/Progress.h"
#include "screens/kit/Widgets.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Screens {

struct Request;

namespace Campaigns {

struct LayoutEntry {
    int32_t x = -1, y = -1;  // hit rectangle origin and where the slot's picture is drawn; x < 0: no slot
    int32_t w = 0, h = 0;
    int32_t label_x = 0, label_y = 0, label_w = 0, label_h = 0;
    friend bool operator==(const LayoutEntry&, const LayoutEntry&) = default;
};
// A line's index past this is ignored like a malformed line: a resource cannot grow the list without end.
inline constexpr int32_t kMostSlots = 64;

std::vector<LayoutEntry> ParseLayout(std::string_view text);
// Empty when the interface archive is closed or has no such entry.
std::vector<LayoutEntry> ReadLayout(uint32_t id);

struct Book {
    Theme theme;                       // 50267
    std::vector<LayoutEntry> layout;   // 50344; entry k - 1 is campaign k
    bool present[9] = {};              // present[k]: the file of campaign k exists
    int32_t pressed = 0;               // campaign slot under the press, 0 none
    Button back;
};

struct Map {
    Theme theme;                       // 50250 + N
    int32_t number = 1;
    bool tutorial = false;
    Scenario::Campaign campaign;
    bool loaded = false;
    std::vector<LayoutEntry> layout;   // 50344 + N; entry i is scenario i
    int32_t unlocked = 0;
    std::vector<bool> won;
    int32_t pressed = -1;
    DropDown difficulty;
    Button back;
};

Book& TheBook();
Map& TheMap();

extern int32_t g_difficulty;  // 0..4 as the setup takes it; drop-down index 4 - g_difficulty

std::string CampaignPath(int32_t n);
int32_t BookSlotAt(const Book& book, int32_t x, int32_t y);
int32_t MapSlotAt(const Map& map, int32_t x, int32_t y);

// Campaign 8 (the tutorial) offers up to seven whatever the book says; the others what the book unlocks
// for the player, never past count.
int32_t UnlockedOf(int32_t number, int32_t count, const Scenario::Progress::Book& book, const std::string& player,
                   const std::string& campaign);
std::vector<bool> WonOf(int32_t count, const Scenario::Progress::Book& book, const std::string& player,
                        const std::string& campaign);

DropDown DifficultyList(const SDL_Rect& rect);
void DrawFrame(SDL_Renderer* renderer, const Theme& theme, int32_t frame, int32_t x, int32_t y);
void DrawFocused(SDL_Renderer* renderer, const Theme& theme, const Button& button, const Pointer& pointer);

// Init's part: the book's theme and layout.
void InitBook();
void PrepareBook();
void BookEvent(const SDL_Event& event, Request& request);
void DrawBook(SDL_Renderer* renderer, const Pointer& pointer);
void MapEvent(const SDL_Event& event, Request& request);
void DrawMap(SDL_Renderer* renderer, const Pointer& pointer);

// Tests' reset hook.
void ResetCampaigns();

} // namespace Campaigns
} // namespace Screens
