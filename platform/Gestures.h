// HAL::Touch and HAL::Pad — the pointer gestures a loop reads besides the mouse: a pending two-finger
// pinch (a zoom factor about a centre) and pan (pixels the fingers dragged), whether the pointer is a
// mouse or a finger, and a game pad's connection, zoom-mode switch and stick lean. Loops hand every raw
// event to Note before translating it, then take what gathered. Main thread only.
//
//   Note              an event's share: finger and gesture events, mouse motion, pads added and removed
//   TakePinch, TakePan the pending pinch (1 for none) and pan, reset as they are taken
//   PointerIsMouse    false after a finger touched, true again after the mouse moved
//   Pad::Start, Pad::Stop  SDL's pad subsystem for a loop that reads pads
//   Pad::Connected, Pad::ZoomMode, Pad::Lean   the first pad, its shoulder-held zoom mode, a stick's lean
#pragma once

#include <SDL.h>

namespace HAL {

namespace Touch {

void Note(const SDL_Event& event);
// The factor since the last take (1 when none); centre in window pixels.
float TakePinch(float& centre_x, float& centre_y);
void TakePan(float& x, float& y);
bool PointerIsMouse();

} // namespace Touch

namespace Pad {

// SDL's pad subsystem started (its pads then arrive as added events for Note); false when it cannot be,
// and the pad code stays idle. Stop closes the open pad first, then quits what Start started.
bool Start();
void Stop();
bool Connected();
// While the left shoulder button is held the right stick zooms instead of moving.
bool ZoomMode();
// The stick's lean on two axes, each -1 .. 1 with a dead zone near the centre; 0, 0 without a pad.
SDL_FPoint Lean(SDL_GameControllerAxis x, SDL_GameControllerAxis y);

} // namespace Pad

} // namespace HAL
