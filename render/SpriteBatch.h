// Rendering::SpriteBatch — textured quads gathered into runs that share a texture and a blend mode, each
// run sent as one geometry call: a draw call a run instead of one a sprite. A quad's colour is what the
// texture's colour and alpha modulation would give a copy. Anything else drawn between two quads must
// come after Flush, or it lands under quads queued before it. Main thread only.
#pragma once

#include <SDL.h>

namespace Rendering::SpriteBatch {

// src of texture to dst (in the renderer's scaled coordinates, as a copy takes them), mirrored left to
// right when set, in colour with blend mode; the run so far is flushed first when either differs.
void Add(SDL_Renderer* sdl, SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored,
         SDL_Color colour, SDL_BlendMode mode);
// As Add, in the texture's own modulation and blend mode.
void Copy(SDL_Renderer* sdl, SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored);
// The queued run drawn; nothing when none is queued.
void Flush(SDL_Renderer* sdl);
// The runs sent since the last call (for benchmarks), and reset.
int32_t TakeRuns();

// A pass whose quads may be drawn out of turn: a quad joins the last run of its texture and blend mode
// when nothing queued after that run overlaps it, so every two overlapping things keep their order and
// the picture is the one drawn in turn. Overlap is judged by boxes on a grid of cells (coarse, so some
// boxes apart count as overlapping: more runs, never a wrong order). Other drawing steps keep their
// place, each with the box it may touch. One pass at a time; Draw ends it.
using Step = void (*)(SDL_Renderer* sdl, const void* what);
// The pass over the area the target shows: a quad wholly outside it is dropped, a box beyond it is
// counted in the edge cells.
void Begin(const SDL_FRect& area);
// A quad of the pass, as Add.
void Queue(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored, SDL_Color colour,
           SDL_BlendMode mode);
// As Queue, in the texture's own modulation and blend mode.
void QueueCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored);
// step(sdl, what) in its place, touching nothing outside box.
void QueueStep(const SDL_FRect& box, Step step, const void* what);
// Everything queued since Begin, in runs.
void Draw(SDL_Renderer* sdl);

} // namespace Rendering::SpriteBatch
