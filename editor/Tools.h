// The editor's map tools — placing, deleting, moving, rotating and looking inside objects; painting terrain
// and elevation; cliffs; copying and pasting map areas — and the placeable-object list. The interface and
// the loop call them from here. Every tool changes the file first, then the live world; a tile or object
// the file, the grid or the world cannot take is skipped on its own.
#pragma once

#include "core/Fixed32.h"
#include "editor/State.h"
#include "sim/Registry.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Editor {

struct PaintTerrain {
    int32_t terrain;    // scenario terrain number
    int32_t name;       // string id
};
inline constexpr std::array<PaintTerrain, 19> kPaintTerrains = {{
    {0, 10621}, {6, 10622}, {10, 10623}, {1, 10624}, {24, 10645}, {13, 10625}, {20, 10626}, {19, 10628}, {4, 10627},
    {22, 10629}, {23, 10644}, {12, 10640}, {9, 10641}, {11, 10642}, {3, 10643}, {25, 10646}, {14, 10648}, {18, 10649},
    {5, 10650},
}};
// Terrains that grow trees: {scenario terrain number, tree unit type}.
inline constexpr std::array<std::array<int32_t, 2>, 5> kGrows = {{{10, 411}, {13, 351}, {18, 348}, {19, 350}, {20, 349}}};

// Answers the number of list rows (the empty row first).
int32_t FillUnitList(State& state);
void Place(State& state, float x, float y);
void Delete(State& state, ECS::Entity entity);
void Rotate(State& state, ECS::Entity entity);
// The scenario objects held inside an object's entity, as references.
std::vector<Ref> Inside(const State& state, ECS::Entity entity);
void DeleteInside(State& state, const Ref& held);
// The world position an object of footprint f is placed at for a world position (a tile centre for
// footprint 0 or odd, a tile corner for an even one).
void SnapAt(const State& state, float x, float y, int32_t footprint, float& sx, float& sy);
// The same snap as the object's file position.
void SnapFile(const State& state, float x, float y, int32_t footprint, Core::Fixed32& fx, Core::Fixed32& fy);

// A brush at a frame point; a brush centred on a world tile with the current terrain tool.
void PaintAt(State& state, int32_t sx, int32_t sy);
void Paint(State& state, int32_t x, int32_t y);
// The trees of world tile (x, y) after it was painted with scenario terrain number `terrain`.
void Regrow(State& state, int32_t x, int32_t y, int32_t terrain);

void CliffDown(State& state, int32_t x, int32_t y, bool raise);
void CliffDrag(State& state, int32_t x, int32_t y);
void CliffUp(State& state);
// The link pattern of the cliff cell (cx, cy) of the file, sides +x, +y, -x, -y; zeros without a piece.
std::array<int8_t, 4> CliffLinks(const State& state, int32_t cx, int32_t cy);

void CopyArea(State& state);
// 0 a quarter turn one way, 1 the other way, 2 mirrored across x, 3 across y.
void TurnCopy(State& state, int32_t turn);
void LayCopy(State& state, int32_t fx, int32_t fy);

// The placing preview of the units tab.
void DrawPlacing(const State& state, SDL_Renderer* sdl);

// What a click on the map picks for a trigger field while a pick is under way.
void TriggerPick(State& state, float x, float y);

} // namespace Editor
