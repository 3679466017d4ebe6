/*
 * Prints two flat tables of raw record fields, one for the graphics and one for the units of
 * civilisation 0, each as an object keyed by slot index. DumpTables writes them in that order,
 * putting the separator and key before each. Names and IDs aren't tested here, only whether the
 * slot is used, so unnamed records appear too.
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/DatFile.h"

namespace tablesmith {

namespace {

// Slot i holds a record unless its pointer is zero; slots beyond the pointer table always count.
bool SlotUsed(const std::vector<int32_t>& pointers, size_t i) { return i >= pointers.size() || pointers[i] != 0; }

void GraphicTable(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::LineLed(out, '{', 4);
    for (size_t i = 0; i < file.Graphics.size(); ++i) {
        // Skipped slots leave gaps in the keys: pointers {5, 0, 7} with four graphics give the
        // keys 0, 2 and 3, the last because it lies beyond the pointers.
        if (!SlotUsed(file.GraphicPointers, i)) continue;
        const tamber::Graphic& g = file.Graphics[i];
        section.key(i);
        Seq o = Seq::Inline(out, '{');
        o.text("name", g.Name);
        o.text("filename", g.FileName);
        o.i("slp_id", g.SLP);
        o.u("frame_count", g.FrameCount);
        o.u("angle_count", g.AngleCount);
        o.i("layer", g.Layer);
        o.close();
    }
    section.close();
}

void UnitTable(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::LineLed(out, '{', 4);
    if (!file.Civs.empty()) {
        const tamber::Civ& gaia = file.Civs[0];
        for (size_t i = 0; i < gaia.Units.size(); ++i) {
            if (!SlotUsed(gaia.UnitPointers, i)) continue;
            const tamber::Unit& u = gaia.Units[i];
            section.key(i);
            Seq o = Seq::Inline(out, '{');
            o.text("name", u.Name);
            // Prints the slot index again, not the record's own ID field, so it equals the key.
            o.key("id");
            out.z(i);
            o.u("type", u.Type);
            o.i("class", u.Class);
            o.i("hp", u.HitPoints);
            o.i("idle_graphic0", u.StandingGraphic.first);
            o.i("idle_graphic1", u.StandingGraphic.second);
            o.i("dying_graphic", u.DyingGraphic);
            o.i("walking_graphic0", u.moving().WalkingGraphic);
            o.i("construction_graphic", u.building().ConstructionGraphicID);
            o.close();
        }
    }
    section.close();
}

} // namespace

void DumpTables(Out& out, const tamber::DatFile& file) {
    NextMember(out, "graphic_table");
    GraphicTable(out, file);
    NextMember(out, "unit_table");
    UnitTable(out, file);
}

} // namespace tablesmith
