// Rendering::TextRecord — the test mode in which every text drawn is written down with the box it was
// given and the extent it was measured at, and the faults a person would see in one frame: a text past
// its box or the frame, two texts over each other, a marked choice drawn like an unmarked one, a
// placeholder in place of wording. Off unless FM_TEXT_RECORD names a file (or Start is called); the
// text renderer adds to it, the widgets say which box and which choice a text belongs to. Main thread.
//
//   Box, Choice     scopes the widgets open round their texts; the innermost box counts
//   NewFrame        forgets the texts of the frame just shown
//   Faults          the faults of one frame's texts, one short line each, in drawing order
//   Capture         at a screenshot: the frame's texts and faults into the named file, the faults on stderr
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Rendering::TextRecord {

struct Drawn {
    SDL_Rect extent{};  // x, top, summed advances, ascent + descent (pixels of the game frame)
    SDL_Rect box{};     // the box it was given; w 0 when it was placed at a point only
    int32_t font = 0;
    SDL_Color colour{};
    uint32_t look = 0;   // what else tells a marked choice: the widget's own value (its fill, its frame)
    int8_t marked = -1;  // -1 no choice, 0 an unmarked choice, 1 the marked one
    SDL_Rect clip{};    // the renderer's clip when one was set: a scrolled view shows only what lies in it
    const void* target = nullptr;  // the render target it was drawn on: frame texts share one
    std::string text;
};

// Turns recording on for the rest of the run; FM_TEXT_RECORD in the environment does the same.
void Start();
// Recording off again (tests), the frame forgotten.
void Stop();
bool On();
// One text drawn: its ink's bounds (w 0 for a text with no ink), font, colour and target.
void Add(const SDL_Rect& ink, int32_t font, std::string_view text, SDL_Color colour, const void* target,
         const SDL_Rect& clip);
// A piece of art a text of another widget must not lie on (a sign, a plate); its own label is drawn
// in a Box of the same rectangle.
void Art(const SDL_Rect& rect);
// An opaque piece drawn over the frame (a dialog's background, an open list): the texts drawn before
// it under its rectangle are hidden and leave the record.
void Cover(const SDL_Rect& rect);
void NewFrame();
const std::vector<Drawn>& Frame();
const std::vector<SDL_Rect>& FrameArt();

// Texts drawn while one lives belong to rect (nested: the inner one).
struct Box {
    explicit Box(const SDL_Rect& rect);
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
};
// Texts drawn while one lives are one entry of a choice, marked or not; look is the widget's own sign.
struct Choice {
    Choice(bool marked, uint32_t look);
    ~Choice();
    Choice(const Choice&) = delete;
    Choice& operator=(const Choice&) = delete;
};

// True for a text that stands in for wording: "Editor 10682", "Panel text 12", "Message 3", or a text
// equal to the stand-in caption its string id carries.
bool Placeholder(std::string_view text);

// The faults of one frame of width x height: at most a few per kind, each "kind: detail".
std::vector<std::string> Faults(const std::vector<Drawn>& texts, const std::vector<SDL_Rect>& art, int32_t width,
                                int32_t height);

// At a screenshot of width x height: when recording, writes the frame's texts and faults to the file
// FM_TEXT_RECORD names (appended, headed by label) and says each fault on stderr as "[Text] fault: ...".
// The number of faults.
int32_t Capture(std::string_view label, int32_t width, int32_t height);

} // namespace Rendering::TextRecord
