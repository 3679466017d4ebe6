/*
 * Prints four members of the document, the rules of units, civs, techs and effects, by walking the
 * loaded DatFile and writing straight to one shared Out. DumpRules is the entry point; each
 * section opens a Seq, writes an entry per kept record and closes it. Nested Seqs write to the
 * same Out, so an inner one must be closed before its parent takes the next item, and each key
 * must be followed by one value. Units, techs and effects are objects keyed by slot index, so
 * dropped slots leave gaps, while civs form an array whose entries carry their index as "id".
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/DatFile.h"

#include <algorithm>

namespace tablesmith {

namespace {

// Takes a list of any length: two values for a size, three for a displacement. A value that is not
// finite becomes null in its place, so the others keep their positions.
void Floats3(Out& out, std::initializer_list<float> values) {
    Seq list = Seq::Inline(out, '[');
    for (const float v : values) {
        list.item();
        out.f3(v);
    }
    list.close();
}

// [Type, Amount, Paid] of each entry with a type.
template <typename Entries> void Costs(Out& out, const Entries& entries) {
    Seq list = Seq::Inline(out, '[');
    for (const auto& c : entries) {
        // The test comes before item(), because item() writes the separator: entries of types 0,
        // -1 and 3 give two triples joined by one ", ".
        if (c.Type < 0) continue;
        list.item();
        const int32_t triple[3] = {c.Type, c.Amount, c.Paid};
        IntArray(out, triple);
    }
    list.close();
}

void AttackList(Out& out, const tamber::unit::AttackOrArmorList& entries) {
    Seq list = Seq::Inline(out, '[');
    for (const tamber::unit::AttackOrArmor& a : entries) {
        list.item();
        // The braces refuse a narrowing conversion, so a field made wider than int16 stops the
        // build here instead of losing its high bits.
        const int16_t pair[2] = {a.Class, a.Amount};
        IntArray(out, pair);
    }
    list.close();
}

// Each task is an array without keys: four integers, two floats at three decimals, then five
// integers, eleven in all. Readers can tell the values apart only by position, so inserting or
// moving one shifts the meaning of those after it.
void RuleTasks(Out& out, const std::vector<tamber::Task>& tasks) {
    Seq list = Seq::Inline(out, '[');
    for (const tamber::Task& t : tasks) {
        list.item();
        Seq task = Seq::Inline(out, '[');
        for (const int16_t v : {t.ActionType, t.ClassID, t.UnitID, t.ResourceIn}) {
            task.item();
            out.i(v);
        }
        task.item();
        out.f3(t.WorkRange);
        task.item();
        out.f3(t.WorkValue1);
        // A braced list in a range-for needs one element type, so each field is converted to int32
        // first; these braces too reject a type that doesn't fit.
        for (const int32_t v : {int32_t{t.ResourceOut}, int32_t{t.CarryingGraphicID}, int32_t{t.AutoSearchTargets},
                                int32_t{t.MovingGraphicID}, int32_t{t.ProceedingGraphicID}}) {
            task.item();
            out.i(v);
        }
        task.close();
    }
    list.close();
}

// Writes one unit as a single-line object. No key depends on the unit's type, so each unit printed
// has the same keys in the same order, which is the order of the calls below. The values come from
// the unit itself and from the parts that combat(), creatable(), building(), moving() and action()
// return.
void RuleUnit(Out& out, const tamber::DatFile& file, const tamber::Unit& u) {
    const tamber::unit::Combat& combat = u.combat();
    const tamber::unit::Creatable& creatable = u.creatable();
    const tamber::unit::Building& building = u.building();

    Seq o = Seq::Inline(out, '{');
    o.text("name", u.Name);
    o.i("type", u.Type);
    o.i("class", u.Class);
    o.i("hp", u.HitPoints);
    o.f3("los", u.LineOfSight);
    o.i("garrison", u.GarrisonCapacity);
    o.key("size");
    Floats3(out, {u.Size[0], u.Size[1]});
    o.f3("speed", u.Speed);
    o.f3("rotation", u.moving().RotationSpeed);
    o.i("dead_unit", u.DeadUnitID);
    o.i("dying_graphic", u.DyingGraphic);
    o.i("undead_graphic", u.UndeadGraphic);
    o.key("standing");
    // The list type is spelled out because IntArray is a template and can't deduce its Range from
    // a bare braced list.
    IntArray(out, std::initializer_list<int16_t>{u.StandingGraphic.first, u.StandingGraphic.second});
    o.i("walking", u.moving().WalkingGraphic);
    o.i("enabled", u.Enabled);
    o.i("hide_in_editor", u.HideInEditor);
    o.i("hero", creatable.HeroMode);
    o.i("can_be_built_on", u.CanBeBuiltOn);
    o.i("terrain_restriction", u.TerrainRestriction);
    o.key("placement_side_terrain");
    IntArray(out, std::initializer_list<int16_t>{u.PlacementSideTerrain.first, u.PlacementSideTerrain.second});
    o.key("placement_terrain");
    IntArray(out, std::initializer_list<int16_t>{u.PlacementTerrain.first, u.PlacementTerrain.second});
    o.i("hill_mode", u.HillMode);
    o.i("fog_visibility", u.FogVisibility);
    o.i("interaction", u.InteractionMode);
    o.i("combat_level", u.CombatLevel);
    o.i("minimap_mode", u.MinimapMode);
    o.u("minimap_colour", u.MinimapColor);
    o.i("carry", u.ResourceCapacity);
    o.f3("decay", u.ResourceDecay);

    o.key("storage");
    // Costs doesn't serve here, since the amount is a float between two integers: type 4, amount
    // 5.5 and paid 1 print as [4, 5.500, 1]. Entries with a negative type are dropped before
    // item(), so they leave no stray separator.
    Seq storage = Seq::Inline(out, '[');
    for (const auto& s : u.ResourceStorages) {
        if (s.Type < 0) continue;
        storage.item();
        Seq entry = Seq::Inline(out, '[');
        entry.item();
        out.i(s.Type);
        entry.item();
        out.f3(s.Amount);
        entry.item();
        out.i(s.Paid);
        entry.close();
    }
    storage.close();

    o.key("damage_graphics");
    Seq damage = Seq::Inline(out, '[');
    for (const tamber::unit::DamageGraphic& d : u.DamageGraphics) {
        damage.item();
        const int16_t triple[3] = {d.GraphicID, d.DamagePercent, d.ApplyMode};
        IntArray(out, triple);
    }
    damage.close();

    o.key("sounds");
    // Gathers sounds held in three places, the unit, its action part and its building part, under
    // one object. Both `o` and `sounds` write to `out`, so close() must come before the next key
    // of `o`.
    Seq sounds = Seq::Inline(out, '{');
    sounds.i("select", u.SelectionSound);
    sounds.i("dying", u.DyingSound);
    sounds.i("train", u.TrainSound);
    sounds.i("damage", u.DamageSound);
    sounds.i("attack", u.action().AttackSound);
    sounds.i("move", u.action().MoveSound);
    sounds.i("construction", building.ConstructionSound);
    sounds.close();

    o.f3("search_radius", u.action().SearchRadius);
    o.f3("work_rate", u.action().WorkRate);
    o.key("attacks");
    AttackList(out, combat.Attacks);
    o.key("armours");
    AttackList(out, combat.Armours);
    o.i("base_armour", combat.BaseArmor);
    o.i("terrain_defense", combat.DefenseTerrainBonus);
    o.f3("max_range", combat.MaxRange);
    o.f3("min_range", combat.MinRange);
    o.f3("blast_width", combat.BlastWidth);
    o.i("blast_level", combat.BlastAttackLevel);
    o.f3("reload", combat.ReloadTime);
    o.i("projectile", combat.ProjectileUnitID);
    o.i("accuracy", combat.AccuracyPercent);
    o.f3("dispersion", combat.AccuracyDispersion);
    o.i("frame_delay", combat.FrameDelay);
    o.key("displacement");
    Floats3(out, {combat.GraphicDisplacement[0], combat.GraphicDisplacement[1], combat.GraphicDisplacement[2]});
    o.i("attack_graphic", combat.AttackGraphic);
    o.i("break_off_combat", combat.BreakOffCombat);

    o.key("missile");
    Seq missile = Seq::Inline(out, '{');
    missile.i("type", u.Missile.ProjectileType);
    missile.i("smart", u.Missile.SmartMode);
    missile.i("hit", u.Missile.HitMode);
    missile.i("vanish", u.Missile.VanishMode);
    missile.i("area", u.Missile.AreaEffectSpecials);
    missile.f3("arc", u.Missile.ProjectileArc);
    missile.close();

    o.key("costs");
    Costs(out, creatable.ResourceCosts);
    o.i("train_time", creatable.TrainTime);
    o.i("train_loc", creatable.TrainLocationID);
    o.i("button", creatable.ButtonID);
    o.f3("missiles", creatable.TotalProjectiles);
    o.i("max_missiles", creatable.MaxTotalProjectiles);
    o.key("missile_area");
    Floats3(out, {creatable.ProjectileSpawningArea[0], creatable.ProjectileSpawningArea[1],
                  creatable.ProjectileSpawningArea[2]});
    o.i("secondary_projectile", creatable.SecondaryProjectileUnit);
    o.i("garrison_graphic", creatable.GarrisonGraphic);
    o.i("construction_graphic", building.ConstructionGraphicID);
    o.i("tech", building.TechID);
    o.i("head_unit", building.HeadUnit);
    o.i("stack_unit", building.StackUnitID);
    o.i("transform_unit", building.TransformUnit);
    o.i("foundation_terrain", building.FoundationTerrainID);
    o.i("garrison_type", building.GarrisonType);
    o.f3("garrison_heal", building.GarrisonHealRate);
    o.i("adjacent_mode", building.AdjacentMode);
    o.i("name_string", u.LanguageDLLName);
    o.i("help_string", u.LanguageDLLHelp);
    o.i("icon", u.IconID);
    o.key("tasks");
    // TasksOf gets the file as well as the unit, so the list is chosen there and not read from a
    // field of `u` here.
    RuleTasks(out, TasksOf(file, u));
    o.close();
}

// Writes one unit per position, taken from the first two civs only. The unit of civ 1 is
// preferred, and that of civ 0 fills in where civ 1 has no usable one.
void RulesUnits(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::Block(out, '{');
    // Without civs there is no Civs[0] to refer to; the section is then still opened and closed,
    // giving an empty object.
    if (!file.Civs.empty()) {
        const tamber::SlotList<tamber::Unit>& gaia = file.Civs[0].Units;
        const tamber::SlotList<tamber::Unit>* first = file.Civs.size() >= 2 ? &file.Civs[1].Units : nullptr;
        // The two lists may differ in length, so the loop runs to the longer: with 3 and 5 slots
        // it visits positions 0 to 4, and the last two can come only from the list of 5.
        const size_t positions = std::max(gaia.size(), first != nullptr ? first->size() : 0);
        for (size_t i = 0; i < positions; ++i) {
            const tamber::Unit* u = nullptr;
            // Each bound is tested before its list is indexed, as `i` may lie past the end of the
            // shorter one.
            if (first != nullptr && i < first->size() && Usable((*first)[i]))
                u = &(*first)[i];
            else if (i < gaia.size() && Usable(gaia[i]))
                u = &gaia[i];
            // Skipping before key() keeps separators right, and the key is the position itself: if
            // only 0 and 2 are usable, the keys are "0" and "2".
            if (u == nullptr) continue;
            section.key(i);
            RuleUnit(out, file, *u);
        }
    }
    section.close();
}

// Writes every civ, none skipped, so an entry's place in the array equals its "id".
// `units.enabled` is indexed by the same number and must hold an element for each civ of the file.
void CivRules(Out& out, const tamber::DatFile& file, const CivUnits& units) {
    Seq section = Seq::LineLed(out, '[', 4);
    for (size_t c = 0; c < file.Civs.size(); ++c) {
        const tamber::Civ& civ = file.Civs[c];
        section.item();
        Seq o = Seq::Inline(out, '{');
        o.key("id");
        out.z(c);
        o.text("name", civ.Name);
        o.i("tech_tree", civ.TechTreeID);
        o.i("team_bonus", civ.TeamBonusID);
        o.i("icon_set", civ.IconSet);
        o.key("unique_techs");
        IntArray(out, civ.UniqueUnitsTechs);
        o.key("enabled");
        IntArray(out, units.enabled[c]);
        o.key("resources");
        Seq resources = Seq::Inline(out, '[');
        // No value is left out, so the index in the array is the index in civ.Resources; one that
        // is not finite is printed as null.
        for (const float r : civ.Resources) {
            resources.item();
            out.f3(r);
        }
        resources.close();
        o.close();
    }
    section.close();
}

void Techs(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::Block(out, '{');
    for (size_t i = 0; i < file.Techs.size(); ++i) {
        const tamber::Tech& t = file.Techs[i];
        // Both conditions must hold for a slot to be dropped: a nameless tech with effect 0 is
        // written, and so is a named one with effect -1.
        if (t.Name.empty() && t.EffectID < 0) continue;
        section.key(i);
        Seq o = Seq::Inline(out, '{');
        o.text("name", t.Name);
        o.key("required");
        Seq required = Seq::Inline(out, '[');
        for (const int16_t r : t.RequiredTechs) {
            // Negative entries are left out, so 5, -1, 9 prints as [5, 9]. The count below is
            // printed as stored and is not derived from this list's length.
            if (r < 0) continue;
            required.item();
            out.i(r);
        }
        required.close();
        o.i("required_count", t.RequiredTechCount);
        o.key("costs");
        Costs(out, t.ResourceCosts);
        o.i("civ", t.Civ);
        o.i("full_tech_mode", t.FullTechMode);
        o.i("location", t.ResearchLocation);
        o.i("time", t.ResearchTime);
        o.i("effect", t.EffectID);
        o.i("type", t.Type);
        o.i("icon", t.IconID);
        o.i("button", t.ButtonID);
        o.u("name_string", t.LanguageDLLName);
        o.i("help_string", t.LanguageDLLHelp);
        o.u("description_string", t.LanguageDLLDescription);
        o.close();
    }
    section.close();
}

void Effects(Out& out, const tamber::DatFile& file) {
    Seq section = Seq::Block(out, '{');
    for (size_t i = 0; i < file.Effects.size(); ++i) {
        const tamber::Effect& e = file.Effects[i];
        // A slot goes only when it has neither name nor commands. The "effect" number of a tech is
        // printed without looking here, so it may name a key that this object lacks.
        if (e.Name.empty() && e.EffectCommands.empty()) continue;
        section.key(i);
        Seq o = Seq::Inline(out, '{');
        o.text("name", e.Name);
        o.key("commands");
        Seq commands = Seq::Inline(out, '[');
        for (const tamber::EffectCommand& c : e.EffectCommands) {
            commands.item();
            Seq command = Seq::Inline(out, '[');
            // Type is converted to int16 so that the list has one element type. With the amount
            // after them, each command is an array of five values told apart by position.
            for (const int16_t v : {int16_t{c.Type}, c.TargetUnit, c.UnitClassID, c.AttributeID}) {
                command.item();
                out.i(v);
            }
            command.item();
            out.f3(c.Amount);
            command.close();
        }
        commands.close();
        o.close();
    }
    section.close();
}

} // namespace

// The call order fixes the order of the members. The section functions write only a value and no
// name of their own, so each needs its NextMember call directly before it.
void DumpRules(Out& out, const tamber::DatFile& file, const CivUnits& units) {
    NextMember(out, "rules_units");
    RulesUnits(out, file);
    NextMember(out, "civ_rules");
    CivRules(out, file, units);
    NextMember(out, "techs");
    Techs(out, file);
    NextMember(out, "effects");
    Effects(out, file);
}

} // namespace tablesmith
