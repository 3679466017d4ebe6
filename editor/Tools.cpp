#include "editor/Tools.h"

namespace Editor {

void FillUnitList(State& state) {
    state.list_types.clear();
    state.list_texts.clear();
}

void Place(State&, float, float) {}
void Delete(State&, ECS::Entity) {}
void Rotate(State&, ECS::Entity) {}
std::vector<Ref> Inside(const State&, ECS::Entity) { return {}; }
void DeleteInside(State&, const Ref&) {}

void SnapAt(const State&, float x, float y, int32_t, float& sx, float& sy) {
    sx = x;
    sy = y;
}

void PaintAt(State&, int32_t, int32_t) {}
void CliffDown(State&, int32_t, int32_t, bool) {}
void CliffDrag(State&, int32_t, int32_t) {}
void CliffUp(State&) {}
void LayCopy(State&, int32_t, int32_t) {}
void TriggerPick(State&, float, float) {}

} // namespace Editor
