// HAL::Window — the program's window and the game frame. Everything is drawn into an off-screen texture
// of a fixed size, the game frame, which Present scales into the real window with black bars around it.
//
//   1. Letterbox      where a w x h game frame lies in a W x H window (pure, no SDL needed)
//   2. Window         the SDL window, its renderer and the game frame; present, coordinates, capture
//   3. Events         TranslateEvent rewrites SDL events into game-frame coordinates (Events.cpp)
//   4. TextInput      switches the platform's text input on and off as text fields gain the focus
//
// Failures are answers (false, or nothing done) with one "[HAL] " line on the error stream; nothing here
// throws. Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace HAL {

// ---------------------------------------------------------------------------------------------------
// 1. Letterbox
// ---------------------------------------------------------------------------------------------------

// The picture of a game_w x game_h frame in a window_w x window_h window: scale s = min(H / h, W / w),
// size = w x s and h x s rounded to the nearest integer (halves away from zero), origin ((W - pw) / 2,
// (H - ph) / 2) truncated toward zero. An empty frame or window gives an empty rectangle at (0, 0).
SDL_Rect Letterbox(int32_t window_w, int32_t window_h, int32_t game_w, int32_t game_h);

// True when the picture is a whole-number enlargement of the frame, so it is sampled nearest-pixel.
bool WholeScale(const SDL_Rect& picture, int32_t game_w, int32_t game_h);

// A game width that fills a display_w x display_h display at that height: display_w x height / display_h
// rounded down to an even number, never below the 4:3 width height x 4 / 3 (also its answer for a
// display without a size).
int32_t WideWidthFor(int32_t height, int32_t display_w, int32_t display_h);

// ---------------------------------------------------------------------------------------------------
// 2. Window
// ---------------------------------------------------------------------------------------------------

// A plain record: the application shell creates the window and its accelerated renderer (render targets
// required) and fills the first two fields; SetGameSize makes the game frame.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* game_frame = nullptr;  // render target, 32-bit ARGB, game_width x game_height
    int32_t game_width = 0;
    int32_t game_height = 0;
    uint8_t scripted_pointer = 0;       // 1 once a scripted input step placed the pointer; never cleared
    int32_t scripted_x = 0;             // game-frame position of the last scripted mouse step
    int32_t scripted_y = 0;

    // (Re)creates the game frame at width x height; a window that is not full-screen is resized to
    // exactly that size. False (no game frame, "[HAL] Game frame failed: ") when it cannot be made.
    bool SetGameSize(int32_t width, int32_t height);

    // Makes the window the render target, clears it black, copies the game frame into its letterbox
    // (nearest sampling at whole-number scales, linear otherwise) and presents. The window stays the
    // render target afterwards.
    void Present();

    // Window position (window coordinates, not output pixels) -> game-frame position, floored. Positions
    // in the black bars map outside 0..w-1 / 0..h-1 and are not clamped; without a picture the position
    // is returned unchanged.
    void ToGame(int32_t x, int32_t y, int32_t& gx, int32_t& gy) const;

    // Restricts the mouse to the picture; nothing without a picture; "[HAL] " line when SDL refuses.
    void ConfineMouse() const;

    // True when the window has either full-screen flag; false without a window.
    bool FullScreen() const;

    // Full-screen: ConfineMouse; otherwise releases any confinement.
    void RenewConfinement() const;

    // A game width that fills the display at that height (see WideWidthFor): the window's size when it
    // is full-screen, else the desktop of its display; the 4:3 width without a window.
    int32_t WideWidth(int32_t height) const;

    // Saves the game frame as a BMP file (32-bit ARGB). The render target is the same afterwards. False
    // with "[HAL] Capture failed: " when there is no frame or it cannot be read or written.
    bool CaptureFrame(const std::string& path);

    // Clears g_main when it names this window, destroys the game frame, renderer and window (each set
    // to null) and ends SDL.
    void Shutdown();

    // Rewrites one event in place for handlers that work in game-frame coordinates: mouse positions
    // and motion through the letterbox, the handheld back key into Escape, window changes renew the
    // full-screen confinement. Every other event passes unchanged.
    void TranslateEvent(SDL_Event& event) const;
};

// The window in use; set by the shell after creating it, cleared by its Shutdown.
extern Window* g_main;

// ---------------------------------------------------------------------------------------------------
// 4. TextInput
// ---------------------------------------------------------------------------------------------------

namespace TextInput {

// 0 = no text wanted; any other value = text wanted (callers use Text).
enum class Kind : uint8_t { None = 0, Text = 2 };

// Starts the platform's text input when text is wanted and it is off, stops it when none is wanted and
// it is on; otherwise does nothing.
void Want(Kind kind);

} // namespace TextInput

} // namespace HAL
