/*
 * Prints the terrains and the damage multipliers of the terrain restrictions. WriteTerrains picks
 * the records and passes each to WriteTerrain, which prints its fields and the map objects placed
 * on it. Restrictions are plain nested arrays without keys, so nothing may be skipped there: a
 * position in the output is the position in the record.
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/TerrainBlock.h"
#include "deps/tamberutils/src/dat/TerrainRestriction.h"

#include <algorithm>

namespace tablesmith {

namespace {

// The kinds of map objects a terrain can hold.
constexpr int kTerrainObjectSlots = 30;

void WriteTerrain(Out& out, const tamber::Terrain& t) {
    Seq o = Seq::Inline(out, '{');
    o.text("name", t.Name);
    o.i("slp", t.SLP);
    o.i("sound", t.SoundID);
    o.key("minimap");
    IntArray(out, t.MinimapColors);
    o.i("is_water", t.IsWater);
    o.i("passable", t.PassableTerrain);
    o.i("impassable", t.ImpassableTerrain);
    o.i("draw_as", t.TerrainToDraw);
    o.i("animated", t.IsAnimated);
    o.i("anim_frames", t.AnimationFrames);
    o.i("pause_frames", t.PauseFrames);
    o.f4("interval", t.Interval);
    o.f4("pause", t.Pause);
    o.i("blend_priority", t.BlendPriority);
    o.i("blend_type", t.BlendType);
    o.key("objects");
    Seq objects = Seq::Inline(out, '[');
    // The count comes from the record, so it is capped: 45 gives 30 slots, and a negative count
    // gives none.
    const int used = std::min<int>(t.NumberOfTerrainUnitsUsed, kTerrainObjectSlots);
    for (int k = 0; k < used; ++k) {
        // Unit 0 counts as an empty slot, like a negative ID; the slots after it are still looked
        // at.
        if (t.TerrainUnitID[k] <= 0) continue;
        objects.item();
        Seq slot = Seq::Inline(out, '{');
        slot.i("unit", t.TerrainUnitID[k]);
        slot.i("density", t.TerrainUnitDensity[k]);
        slot.i("centering", t.TerrainUnitCentering[k]);
        slot.close();
    }
    objects.close();
    o.close();
}

} // namespace

void WriteTerrains(Out& out, const tamber::TerrainBlock& block) {
    Seq section = Seq::Block(out, '{');
    for (size_t i = 0; i < block.Terrains.size(); ++i) {
        const tamber::Terrain& t = block.Terrains[i];
        // A terrain is dropped only when both are missing: SLP -1 with a name stays, and so does
        // SLP 0 without one.
        if (t.SLP < 0 && t.Name.empty()) continue;
        section.key(i);
        WriteTerrain(out, t);
    }
    section.close();
}

void WriteTerrainRestrictions(Out& out, const std::vector<tamber::TerrainRestriction>& restrictions) {
    Seq section = Seq::Inline(out, '[');
    for (const tamber::TerrainRestriction& r : restrictions) {
        section.item();
        Seq factors = Seq::Inline(out, '[');
        for (const float f : r.PassableBuildableDmgMultiplier) {
            factors.item();
            out.f3(f);
        }
        factors.close();
    }
    section.close();
}

} // namespace tablesmith
