// App::SlideFiles — the readers of a campaign slide show's files and the filling of the slide player's
// state from them (screens/Slides.h), and the clock the slide loop runs on.
//
//   Description, ReadDescription   the background description (.sin)
//   FitPalette                     a palette cut or padded to 256 colours
//   InflateBlend                   the blend tables (.bln): a raw deflate stream, inflated to a bound
//   Utf8From1252, Tokens, ReadScript   the script (.mm)
//   Prepare                        every file of a show into the state, in order; a show missing or
//                                  breaking a required file is skipped, a broken one named on one line
//   SlideClock, g_slide_clock      what RunSlides measures and advances by
//
// Every file is hostile input: whole-file reads are bounded (Screens::Slides::kMostFileBytes), the
// inflation stops at what the tables need, numbers saturate instead of overflowing, and every item the
// script places is clipped to the canvas (dropped when nothing is left of it).
#pragma once

#include "screens/Slides.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace App::SlideFiles {

inline constexpr size_t kBlendStream = 4 + Screens::Slides::kBlendBytes;  // a header word, then the tables

struct Description {
    std::string background;           // the background picture's file name, ".slp" included
    std::string palette;              // the palette's file name, ".pal" included (empty with a number)
    int32_t palette_number = 0;       // an interface palette, when at least 1
    SDL_Color text{0, 0, 0, 255};     // the default text colour
};

// One setting per line, the later of a key given twice winning; unknown keys ignored. File names keep
// their last path component and get their extension unless they have it already.
Description ReadDescription(std::string_view text);

// The first 256 colours, padded with black to 256.
void FitPalette(HAL::Palette& palette);

// The 20 tables of a raw deflate stream: at most kBlendStream + 1 bytes are inflated, the header word
// skipped and what follows the tables ignored. False, tables empty, for a stream that is broken or gives
// fewer than kBlendStream bytes.
bool InflateBlend(const std::vector<uint8_t>& stream, std::vector<uint8_t>& tables);

// Windows-1252 text as UTF-8 (the five unassigned bytes as the control characters of their values).
std::string Utf8From1252(std::string_view text);

// A script line cut at tabs, carriage returns and spaces; a token that begins with a double quote runs
// to the next one (both dropped) or to the line's end.
std::vector<std::string> Tokens(std::string_view line);

// The items of a script in file order. fade: the show's fade time (shortens texts and pictures by it and
// 100 ms); colour: the description's text colour.
std::vector<Screens::Slides::Item> ReadScript(std::string_view text, int32_t fade, SDL_Color colour);

// The show's files into state (reset first, texture kept, narration switch kept); true when the state is
// active and ready to play, false (state inactive, finished) when the show is skipped: silently for a
// missing file, with one "[App] " line naming a file that is there but cannot be used (the palette reader
// speaks for the palette).
bool Prepare(const Screens::Slides::Show& show, Screens::Slides::State& state);

// The slide loop's clock and its step of the player; a test puts its own to see the steps.
struct SlideClock {
    std::chrono::steady_clock::time_point (*now)();
    void (*advance)(uint32_t elapsed_ms);
};
extern SlideClock g_slide_clock;
extern const SlideClock kSteadySlideClock;

} // namespace App::SlideFiles
