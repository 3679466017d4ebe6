/*
 * Prints the tech tree as one nested object: the total group count, then four lists of nodes.
 * WriteTechTree lays down the outer braces and the separators as raw text, and NodeList opens each
 * list and hands its records one by one to the writer for their type. The node writers share Slots
 * and Lists for the fields their records have in common.
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/TechTree.h"

namespace tablesmith {

namespace {

// Adds to an object the caller still has open, so it must run before that object's close(). Where
// it is called decides where the fields appear.
void Slots(Seq& o, const tamber::techtree::Common& common) {
    Out& out = o.out();
    o.i("slots", common.SlotsUsed);
    o.key("slot_ids");
    IntArray(out, common.UnitResearch);
    o.key("slot_modes");
    IntArray(out, common.Mode);
}

// Fits node types that have all three lists. Unit connections go without it, as Unit prints a
// units list alone.
template <typename Node> void Lists(Seq& o, const Node& node) {
    Out& out = o.out();
    o.key("buildings");
    IntArray(out, node.Buildings);
    o.key("units");
    IntArray(out, node.Units);
    o.key("techs");
    IntArray(out, node.Techs);
}

void Age(Out& out, const tamber::TechTreeAge& a) {
    Seq o = Seq::Inline(out, '{');
    o.i("id", a.ID);
    o.i("status", a.Status);
    Lists(o, a);
    Slots(o, a.Common);
    o.i("building_levels", a.NumBuildingLevels);
    o.key("buildings_per_zone");
    IntArray(out, a.BuildingsPerZone);
    o.key("group_length_per_zone");
    IntArray(out, a.GroupLengthPerZone);
    o.i("max_age_length", a.MaxAgeLength);
    o.i("line_mode", a.LineMode);
    o.close();
}

void Building(Out& out, const tamber::BuildingConnection& b) {
    Seq o = Seq::Inline(out, '{');
    o.i("id", b.ID);
    o.i("status", b.Status);
    Lists(o, b);
    Slots(o, b.Common);
    o.i("location_in_age", b.LocationInAge);
    o.key("units_techs_total");
    IntArray(out, b.UnitsTechsTotal);
    o.key("units_techs_first");
    IntArray(out, b.UnitsTechsFirst);
    o.i("line_mode", b.LineMode);
    o.i("enabling_research", b.EnablingResearch);
    o.close();
}

void Unit(Out& out, const tamber::UnitConnection& u) {
    Seq o = Seq::Inline(out, '{');
    o.i("id", u.ID);
    o.i("status", u.Status);
    o.i("upper_building", u.UpperBuilding);
    Slots(o, u.Common);
    o.i("vertical_line", u.VerticalLine);
    o.key("units");
    IntArray(out, u.Units);
    o.i("location_in_age", u.LocationInAge);
    o.i("required_research", u.RequiredResearch);
    o.i("line_mode", u.LineMode);
    o.i("enabling_research", u.EnablingResearch);
    o.close();
}

void Research(Out& out, const tamber::ResearchConnection& r) {
    Seq o = Seq::Inline(out, '{');
    o.i("id", r.ID);
    o.i("status", r.Status);
    o.i("upper_building", r.UpperBuilding);
    Lists(o, r);
    Slots(o, r.Common);
    o.i("vertical_line", r.VerticalLine);
    o.i("location_in_age", r.LocationInAge);
    o.i("line_mode", r.LineMode);
    o.close();
}

// Writes no separator before the key, so the caller must put ",\n" between two lists. An empty
// vector still gives the key and an array without items.
template <typename Record, typename Writer>
void NodeList(Out& out, const char* name, const std::vector<Record>& records, Writer write) {
    out.raw("    \"");
    out.raw(name);
    out.raw("\": ");
    Seq list = Seq::LineLed(out, '[', 6);
    for (const Record& r : records) {
        list.item();
        write(out, r);
    }
    list.close();
}

} // namespace

// The closing brace is indented by two spaces, the depth at which NextMember starts a key, while
// the lists' keys sit at four.
void WriteTechTree(Out& out, const tamber::TechTree& tree) {
    out.raw("{\n    \"total_groups\": ");
    out.i(tree.TotalUnitTechGroups);
    out.raw(",\n");
    NodeList(out, "ages", tree.TechTreeAges, Age);
    out.raw(",\n");
    NodeList(out, "buildings", tree.BuildingConnections, Building);
    out.raw(",\n");
    NodeList(out, "units", tree.UnitConnections, Unit);
    out.raw(",\n");
    NodeList(out, "researches", tree.ResearchConnections, Research);
    out.raw("\n  }");
}

} // namespace tablesmith
