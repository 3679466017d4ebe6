// Rendering::Messages — the chat and notice lines over the world view, and the three instruction slots
// of scenario triggers. Lines vanish 10 s after posting; the newest 100 can be scrolled back to.
// Main thread only.
//
//   S, Line, Instruction     the process-wide state
//   Post, Review, Reset      a line; scrolling back; a game's start
//   Update, Hear             the frame's notices, chat, trigger lines and relic news; one notice
//   Format, IsWonder         a string-table entry filled in; whether an entity is the Wonder
//   Draw                     the slots and lines, over the world view
#pragma once

#include "sim/Events.h"
#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace ECS { struct Simulation; }

namespace Rendering::Messages {

inline constexpr size_t kMaxLines = 100;
inline constexpr uint32_t kLineMs = 10000;
inline constexpr uint32_t kReviewMs = 10000;
// Bytes a printed notice is cut to.
inline constexpr size_t kMaxTextBytes = 255;
inline constexpr SDL_Color kWhite{255, 255, 255, 255};

struct Line {
    std::string text;  // UTF-8
    SDL_Color colour{255, 255, 255, 255};
    uint32_t expiry = 0;  // SDL ms; shown while expiry - now > 0
};

struct Instruction {
    std::string text;
    uint32_t until = 0;  // SDL ms; 0 no limit
    bool shown = false;
};

struct State {
    std::deque<Line> lines;  // oldest first
    std::array<Instruction, 3> instructions{};
    int64_t display_heard = 0;
    uint64_t events_heard = 0;
    uint64_t chat_heard = 0;
    uint8_t relic_holder = 0;
    int32_t review_offset = 0;
    uint32_t review_time = 0;
    bool local_game = true;  // told by the game loop at a game's start
};

// The process-wide state.
State& S();

void Post(const std::string& text, SDL_Color colour);
void Review(int32_t delta);
void Reset();

// Everything new in the world for the local player since the last call.
void Update(const ECS::Registry& registry, uint8_t player);
// One notice as lines for the player.
void Hear(const ECS::Registry& registry, const ECS::Events::Event& event, uint8_t player);

// The string-table entry id filled with the one text argument, cut to 255 bytes on a character boundary.
std::string Format(int32_t id, const std::string& argument);
bool IsWonder(const ECS::Registry& registry, ECS::Entity entity);

// The player's chat colour: shade 4 of the player's ramp in the main palette.
SDL_Color PlayerColour(uint8_t player);

// After a saved game is loaded: the read positions at the logs' ends, so nothing old is announced.
void SkipToEnd(const ECS::Registry& registry);

// q: the height the production overview took at the view's top.
void Draw(ECS::Simulation& world, SDL_Renderer* sdl, int32_t q);

} // namespace Rendering::Messages
