// The editor's map tools — placing, deleting, moving, rotating and looking inside objects; painting terrain
// and elevation; cliffs; copying and pasting map areas — and the placeable-object list. The interface and
// the loop call them from here. Not built yet: each leaves the file and the world as they are (FillUnitList
// leaves the list empty, SnapAt answers the position it is given, the questions answer nothing).
#pragma once

#include "core/Fixed32.h"
#include "editor/State.h"
#include "sim/Registry.h"

#include <cstdint>
#include <vector>

namespace Editor {

void FillUnitList(State& state);
void Place(State& state, float x, float y);
void Delete(State& state, ECS::Entity entity);
void Rotate(State& state, ECS::Entity entity);
// The scenario objects held inside an object's entity, as references.
std::vector<Ref> Inside(const State& state, ECS::Entity entity);
void DeleteInside(State& state, const Ref& held);
// The position an object of footprint f is placed at for a world position.
void SnapAt(const State& state, float x, float y, int32_t footprint, float& sx, float& sy);

void PaintAt(State& state, int32_t sx, int32_t sy);
void CliffDown(State& state, int32_t x, int32_t y, bool raise);
void CliffDrag(State& state, int32_t x, int32_t y);
void CliffUp(State& state);
void LayCopy(State& state, int32_t fx, int32_t fy);
// What a click on the map picks for a trigger field while a pick is under way.
void TriggerPick(State& state, float x, float y);

} // namespace Editor
