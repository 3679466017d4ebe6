/*
 * Gathers and prints what the document says about units and civilisations. GatherCivUnits walks
 * the units of all civilisations once and returns graphic ids, enabled units and buildings;
 * WriteCivBuildings prints from that result, while the other writers read the data file's records
 * directly. WriteUnits prints the usable units of civilisation 1 in full, and WriteGaiaArt prints
 * a shorter record for the units of civilisation 0 whose standing graphic has an SLP.
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/DatFile.h"

#include <cstdint>
#include <string_view>

namespace tablesmith {

namespace {

// The task list of units without a unit header.
const std::vector<tamber::Task> kNoTasks;

// Unit type of buildings.
constexpr uint8_t kBuildingType = 80;
// Attack and armour class of pierce damage.
constexpr int16_t kPierceClass = 3;

// The last entry of class 3 wins, not the first or the sum: class and amount pairs {3, 2}, {4, 1},
// {3, 5} give 5. Without such an entry the result is 0.
int16_t PierceArmour(const tamber::Unit& u) {
    int16_t amount = 0;
    for (const tamber::unit::AttackOrArmor& a : u.combat().Armours)
        if (a.Class == kPierceClass) amount = a.Amount;
    return amount;
}

// The walk over every unit waits on memory: each record is reached through its slot's pointer, and its
// parts, name and damage graphics through further pointers. Ask for a record's lines some units ahead,
// and for what its pointers lead to once those lines are likely in.
constexpr size_t kRecordsAhead = 16;
// Must stay below kRecordsAhead, since a record's lines have to be on their way before its
// pointers are read. Record 40 is asked for at step 24, its parts at step 32, and it is used at
// step 40.
constexpr size_t kPartsAhead = 8;

// Steps through the record by 64 bytes, the usual size of a cache line. A prefetch is only a hint,
// so leaving it out would change the speed and not the result.
void FetchRecord(const tamber::Unit& u) {
    const char* at = reinterpret_cast<const char*>(&u);
    for (size_t k = 0; k < sizeof(tamber::Unit); k += 64) __builtin_prefetch(at + k);
}

// Reads the record itself to find the addresses, so it would wait on memory if FetchRecord had not
// run some units before. The addresses match what GatherCivUnits reads; a further part used in
// that walk would need its own line here.
void FetchParts(const tamber::Unit& u) {
    __builtin_prefetch(u.Name.data());
    __builtin_prefetch(u.DamageGraphics.data());
    __builtin_prefetch(&u.combat().AttackGraphic);
    __builtin_prefetch(&u.moving().WalkingGraphic);
    __builtin_prefetch(&u.building().ConstructionGraphicID);
}

// The match is case-sensitive and needs the hyphen: "OLD-TOWER" is retired, "Old-Tower" and
// "OLDER" are not.
bool IsRetired(const tamber::Unit& u) { return std::string_view(u.Name).starts_with("OLD-"); }

// The first standing graphic when it indexes the graphics (the full count, never narrowed).
bool StandsOnGraphic(const tamber::Unit& u, size_t graphicCount) {
    const int16_t g = u.StandingGraphic.first;
    // The id is widened instead of the count being narrowed: a count of 40000 would turn negative
    // as an int16_t, and no id would pass.
    return g >= 0 && static_cast<size_t>(g) < graphicCount;
}

void Pair3(Out& out, float x, float y) {
    Seq pair = Seq::Inline(out, '[');
    pair.item();
    out.f3(x);
    pair.item();
    out.f3(y);
    pair.close();
}

void WriteTasks(Out& out, const std::vector<tamber::Task>& tasks) {
    Seq list = Seq::Inline(out, '[');
    for (const tamber::Task& t : tasks) {
        list.item();
        Seq o = Seq::Inline(out, '{');
        o.i("action", t.ActionType);
        o.i("class", t.ClassID);
        o.i("unit", t.UnitID);
        o.i("resource_in", t.ResourceIn);
        o.i("moving", t.MovingGraphicID);
        o.i("proceeding", t.ProceedingGraphicID);
        o.i("working", t.WorkingGraphicID);
        o.i("carrying", t.CarryingGraphicID);
        o.f4("work_range", t.WorkRange);
        o.f4("work_rate", t.WorkValue1);
        o.f4("work_value2", t.WorkValue2);
        o.close();
    }
    list.close();
}

// The nested lists write to the same stream as the object, so each one is closed before the object
// gets its next key.
void WriteUnit(Out& out, const tamber::DatFile& file, const tamber::Unit& u) {
    Seq o = Seq::Inline(out, '{');
    o.text("name", u.Name);
    o.i("icon", u.IconID);
    o.i("button", u.creatable().ButtonID);
    o.i("train_loc", u.creatable().TrainLocationID);
    o.i("train_time", u.creatable().TrainTime);
    o.i("interface_kind", u.InterfaceKind);
    o.i("hp", u.HitPoints);
    o.i("unit_type", u.Type);
    o.i("unit_class", u.Class);
    o.i("attack", u.combat().DisplayedAttack);
    o.i("melee_armour", u.combat().DisplayedMeleeArmour);
    o.i("pierce_armour", PierceArmour(u));
    o.key("range");
    out.truncated(u.combat().DisplayedRange);
    o.key("line_of_sight");
    out.truncated(u.LineOfSight);
    o.i("attack_graphic", u.combat().AttackGraphic);
    o.i("dead_unit", u.DeadUnitID);
    o.i("construction_graphic", u.building().ConstructionGraphicID);
    o.key("clearance");
    Pair3(out, u.ClearanceSize.first, u.ClearanceSize.second);
    o.key("outline");
    Pair3(out, u.OutlineSize.first, u.OutlineSize.second);
    o.f3("hp_bar_height", u.HPBarHeight);
    o.i("selection_effect", u.SelectionEffect);
    o.i("obstruction", u.ObstructionType);
    o.i("name_string", u.LanguageDLLName);
    o.i("help_string", u.LanguageDLLHelp);

    o.key("annexes");
    Seq annexes = Seq::Inline(out, '[');
    for (const tamber::unit::BuildingAnnex& a : u.building().Annexes) {
        // A negative unit ID marks an unused annex; the ones after it are still read.
        if (a.UnitID < 0) continue;
        annexes.item();
        Seq annex = Seq::Inline(out, '{');
        annex.i("unit", a.UnitID);
        annex.f4("dx", a.Misplacement.first);
        annex.f4("dy", a.Misplacement.second);
        annex.close();
    }
    annexes.close();

    o.key("costs");
    Seq costs = Seq::Inline(out, '[');
    for (const auto& c : u.creatable().ResourceCosts) {
        // A cost needs a type of 0 or more and a positive amount: type 0 with 60 is kept, type -1
        // with 60 and type 3 with 0 are not.
        if (c.Type < 0 || c.Amount <= 0) continue;
        costs.item();
        const int16_t pair[2] = {c.Type, c.Amount};
        IntArray(out, pair);
    }
    costs.close();

    o.f4("work_rate", u.action().WorkRate);
    o.i("carry_capacity", u.ResourceCapacity);

    o.key("storage");
    Seq storage = Seq::Inline(out, '[');
    for (const auto& s : u.ResourceStorages) {
        // Only the type decides here, so an amount of 0 is printed, unlike in WriteGaiaUnit.
        if (s.Type < 0) continue;
        storage.item();
        Seq entry = Seq::Inline(out, '{');
        entry.i("type", s.Type);
        entry.f3("amount", s.Amount);
        entry.i("mode", s.Paid);
        entry.close();
    }
    storage.close();

    o.key("drop_sites");
    Seq drops = Seq::Inline(out, '[');
    for (const int16_t site : u.action().DropSites) {
        if (site < 0) continue;
        drops.item();
        out.i(site);
    }
    drops.close();

    o.key("tasks");
    // Tasks are looked up by ID in the file's unit headers and not taken from the unit, so units
    // with the same ID share one list.
    WriteTasks(out, TasksOf(file, u));
    o.close();
}

// Expects g to be the graphic that the unit's first standing graphic indexes; WriteGaiaArt checks
// the index before it calls.
void WriteGaiaUnit(Out& out, const tamber::Unit& u, const tamber::Graphic& g) {
    Seq o = Seq::Inline(out, '{');
    o.text("name", u.Name);
    o.i("graphic", u.StandingGraphic.first);
    o.i("slp", g.SLP);
    // Counts of 0 stand for one frame, one angle; the product of two uint16 can pass int32.
    const uint32_t frames = uint32_t{g.FrameCount == 0 ? uint16_t{1} : g.FrameCount} *
                            uint32_t{g.AngleCount == 0 ? uint16_t{1} : g.AngleCount};
    // The largest product, 65535 * 65535 = 4294836225, still fits uint32. With 10 frames and 0
    // angles this prints 10, while frame_count and angle_count below keep the raw 10 and 0.
    o.u("frames", frames);
    o.i("name_string", u.LanguageDLLName);
    o.i("help_string", u.LanguageDLLHelp);
    o.i("icon", u.IconID);
    o.i("hp", u.HitPoints);
    o.key("outline");
    Pair3(out, u.OutlineSize.first, u.OutlineSize.second);
    o.f3("hp_bar_height", u.HPBarHeight);
    o.i("selection_effect", u.SelectionEffect);
    o.i("obstruction", u.ObstructionType);
    o.i("attack", u.combat().DisplayedAttack);
    o.i("melee_armour", u.combat().DisplayedMeleeArmour);
    o.i("pierce_armour", PierceArmour(u));
    o.key("line_of_sight");
    out.truncated(u.LineOfSight);
    o.u("frame_count", g.FrameCount);
    o.u("angle_count", g.AngleCount);
    o.f4("frame_duration", g.FrameDuration);
    o.u("minimap", u.MinimapColor);
    o.u("unit_type", u.Type);
    o.key("storage");
    Seq storage = Seq::Inline(out, '[');
    for (const auto& s : u.ResourceStorages) {
        // The negated test drops a NaN amount as well, which a test for `<= 0` would let through.
        if (s.Type < 0 || !(s.Amount > 0)) continue;
        storage.item();
        Seq pair = Seq::Inline(out, '[');
        pair.item();
        out.i(s.Type);
        pair.item();
        out.truncated(s.Amount);
        pair.close();
    }
    storage.close();
    o.close();
}

} // namespace

bool Usable(const tamber::Unit& unit) { return unit.ID >= 0 && !unit.Name.empty(); }

// Returns a reference into `file` or to the shared empty list, so it must not outlive the file's
// headers. With 3 headers, ID 2 gives the last one's tasks and ID 3 the empty list.
const std::vector<tamber::Task>& TasksOf(const tamber::DatFile& file, const tamber::Unit& unit) {
    if (unit.ID < 0 || static_cast<size_t>(unit.ID) >= file.UnitHeaders.size()) return kNoTasks;
    return file.UnitHeaders[static_cast<size_t>(unit.ID)].TaskList;
}

// The walk fills the lists per civilisation and marks graphic ids; the last loop turns the marks
// into the set. The order of the tests inside the walk matters: an enabled unit needs just an ID,
// a building also a name, and reachable graphics a name that isn't retired. A retired building can
// therefore still be listed under its civilisation.
CivUnits GatherCivUnits(const tamber::DatFile& file) {
    CivUnits units;
    // Sized up front so that a civilisation without units still has its entry, which keeps the
    // index equal to the civilisation's number.
    units.enabled.resize(file.Civs.size());
    units.buildings.resize(file.Civs.size());
    // Ids are 16-bit in every record: mark them in a bitmap, then build the set in order at once.
    std::vector<bool> seen(size_t{1} << 16);
    // Shifts ids so that negative ones get a bit too and the order is kept: -32768 goes to bit 0,
    // -1 to bit 32767 and 0 to bit 32768. An id outside 16 bits goes straight into the set.
    auto add = [&](int32_t id) {
        if (id >= INT16_MIN && id <= INT16_MAX) seen[static_cast<size_t>(id - INT16_MIN)] = true;
        else units.reachableGraphics.insert(id);
    };
    for (size_t c = 0; c < file.Civs.size(); ++c) {
        std::vector<int16_t>& enabled = units.enabled[c];
        std::vector<std::pair<int16_t, int16_t>>& buildings = units.buildings[c];
        const tamber::SlotList<tamber::Unit>& list = file.Civs[c].Units;
        for (size_t i = 0; i < list.size(); ++i) {
            // The bounds keep the look-ahead inside the list; near its end there is nothing
            // further to ask for.
            if (i + kRecordsAhead < list.size()) FetchRecord(list[i + kRecordsAhead]);
            if (i + kPartsAhead < list.size()) FetchParts(list[i + kPartsAhead]);
            const tamber::Unit& u = list[i];
            if (u.ID < 0) continue;
            if (u.Enabled != 0) enabled.push_back(u.ID);
            if (u.Name.empty()) continue;
            if (c > 0 && u.Type == kBuildingType && StandsOnGraphic(u, file.Graphics.size()))
                buildings.emplace_back(u.ID, u.StandingGraphic.first);
            if (IsRetired(u)) continue;
            // Ids aren't checked against the graphics here, so a -1 ends up in the set too and
            // whoever reads the set has to test each id.
            add(u.StandingGraphic.first);
            add(u.StandingGraphic.second);
            add(u.DyingGraphic);
            add(u.combat().AttackGraphic);
            add(u.moving().WalkingGraphic);
            add(u.moving().RunningGraphic);
            add(u.building().ConstructionGraphicID);
            for (const tamber::unit::DamageGraphic& d : u.DamageGraphics) add(d.GraphicID);
        }
    }
    // Going up through the bits gives ascending ids, so end() is a good hint and saves the search
    // for each insertion; bit 32773 becomes id 5. The hint affects speed only, and the set stays
    // sorted even if larger ids are already in it.
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i]) units.reachableGraphics.insert(units.reachableGraphics.end(), static_cast<int32_t>(i) + INT16_MIN);
    return units;
}

void WriteUnits(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::Block(out, '{');
    if (file.Civs.size() >= 2) {
        for (const tamber::Unit& u : file.Civs[1].Units) {
            if (!Usable(u)) continue;
            // The key is the record's own ID, not its slot as in the unit table.
            section.keyId(u.ID);
            WriteUnit(out, file, u);
        }
    }
    section.close();
}

void WriteCivBuildings(Out& out, const CivUnits& units) {
    Seq section = Seq::Inline(out, '{');
    // A civilisation without buildings still gets its key, with an empty object.
    for (size_t c = 1; c < units.buildings.size(); ++c) {
        section.key(c);
        Seq civ = Seq::Inline(out, '{');
        for (const auto& [id, graphic] : units.buildings[c]) {
            civ.keyId(id);
            out.i(graphic);
        }
        civ.close();
    }
    section.close();
}

// Starting at 1 shifts the positions: civilisation 1 is element 0 of the array. WriteCivResources
// shifts in the same way, so the two arrays line up.
void WriteCivs(Out& out, const std::vector<tamber::Civ>& civs) {
    Seq section = Seq::Inline(out, '[');
    for (size_t c = 1; c < civs.size(); ++c) {
        section.item();
        out.text(civs[c].Name);
    }
    section.close();
}

void WriteCivResources(Out& out, const std::vector<tamber::Civ>& civs) {
    Seq section = Seq::Inline(out, '[');
    for (size_t c = 1; c < civs.size(); ++c) {
        section.item();
        Seq values = Seq::Inline(out, '[');
        for (const float r : civs[c].Resources) {
            values.item();
            out.g(r);
        }
        values.close();
    }
    section.close();
}

// Asks for no name, unlike WriteUnits, so an unnamed unit with art is printed too.
void WriteGaiaArt(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::Block(out, '{');
    if (!file.Civs.empty()) {
        for (const tamber::Unit& u : file.Civs[0].Units) {
            if (u.ID < 0 || !StandsOnGraphic(u, file.Graphics.size())) continue;
            // In range because StandsOnGraphic has just passed for this unit.
            const tamber::Graphic& g = file.Graphics[static_cast<size_t>(u.StandingGraphic.first)];
            if (g.SLP < 0) continue;
            section.keyId(u.ID);
            WriteGaiaUnit(out, u, g);
        }
    }
    section.close();
}

} // namespace tablesmith
