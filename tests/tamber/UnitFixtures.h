// Fixtures for the unit-record tests: units with a distinct value in every field, byte helpers, and a
// check that a compare message points at a source line that really compares the named field.
#pragma once

#include <cstdint>
#include <fstream>
#include <cctype>
#include <sstream>
#include <string>

#include "deps/tamberutils/src/dat/Unit.h"

namespace unit_fixtures {

// Hands out distinct values; narrow fields get small ones so that no width in any version cuts them.
// With `perturb` set, the value of that one counted draw differs from every unperturbed one, so two
// fills differ in exactly one field; `draws` counts the draws of compared fields.
struct Distinct {
    int next = 1;
    int perturb = -1;
    int draws = 0;
    bool counting = true; // off for fields that no comparison looks at

    bool hit() { return counting && draws++ == perturb; }
    // printable, as compare messages show 8-bit fields as characters (a perturbed one is a blank)
    int8_t i8() { return static_cast<int8_t>(small()); }
    uint8_t u8() { return static_cast<uint8_t>(small()); }
    int small() {
        const int value = 33 + next++ % 94;
        return hit() ? ' ' : value;
    }
    int16_t i16() { return static_cast<int16_t>((hit() ? 5300 : 300) + next++); }
    int32_t i32() { return (hit() ? 1070000 : 70000) + next++; }
    uint32_t u32() { return (hit() ? 0x1000000u : 0x10000u) + static_cast<uint32_t>(next++); }
    float f() { return (hit() ? 0.25f : 0.5f) + static_cast<float>(next++); }
    std::string text(const char* base) { return hit() ? std::string(base) + "!" : base; }
};

inline tamber::Task FilledTask(Distinct& d) {
    tamber::Task t;
    t.TaskType = d.i16();
    t.ID = d.i16();
    t.IsDefault = d.i8();
    t.ActionType = d.i16();
    t.ClassID = d.i16();
    t.UnitID = d.i16();
    t.TerrainID = d.i16();
    t.ResourceIn = d.i16();
    t.ResourceMultiplier = d.i16();
    t.ResourceOut = d.i16();
    t.UnusedResource = d.i16();
    t.WorkValue1 = d.f();
    t.WorkValue2 = d.f();
    t.WorkRange = d.f();
    t.AutoSearchTargets = d.i8();
    t.SearchWaitTime = d.f();
    t.EnableTargeting = d.i8();
    t.CombatLevelFlag = d.i8();
    t.GatherType = d.i16();
    t.WorkFlag2 = d.i16();
    t.TargetDiplomacy = d.i8();
    t.CarryCheck = d.i8();
    t.PickForConstruction = d.i8();
    t.MovingGraphicID = d.i16();
    t.ProceedingGraphicID = d.i16();
    t.WorkingGraphicID = d.i16();
    t.CarryingGraphicID = d.i16();
    t.ResourceGatheringSoundID = d.i16();
    t.ResourceDepositSoundID = d.i16();
    t.WwiseResourceGatheringSoundID = d.u32();
    t.WwiseResourceDepositSoundID = d.u32();
    return t;
}

// A unit of the given type with a distinct value in every field and every part; the language ids and
// BaseArmor fit their narrowest widths, so a round trip in any version keeps them.
inline tamber::Unit FilledUnit(uint8_t type, int perturb = -1, int* draws = nullptr) {
    Distinct d;
    d.perturb = perturb;
    tamber::Unit u;
    u.Type = type;
    u.ID = d.i16();
    u.LanguageDLLName = 5000 + d.i16();
    u.LanguageDLLCreation = 6000 + d.i16();
    u.Class = d.i16();
    u.StandingGraphic = {d.i16(), d.i16()};
    u.DyingGraphic = d.i16();
    u.UndeadGraphic = d.i16();
    u.UndeadMode = d.i8();
    u.HitPoints = d.i16();
    u.LineOfSight = d.f();
    u.GarrisonCapacity = d.i8();
    u.Size = {d.f(), d.f(), d.f()};
    u.TrainSound = d.i16();
    u.DamageSound = d.i16();
    u.WwiseTrainSoundID = d.u32();
    u.WwiseDamageSoundID = d.u32();
    u.DeadUnitID = d.i16();
    u.BloodUnitID = d.i16();
    u.SortNumber = d.i8();
    u.CanBeBuiltOn = d.i8();
    u.IconID = d.i16();
    u.HideInEditor = d.i8();
    u.OldPortraitPict = d.i16();
    u.Enabled = d.i8();
    u.Disabled = d.i8();
    u.PlacementSideTerrain = {d.i16(), d.i16()};
    u.PlacementTerrain = {d.i16(), d.i16()};
    u.ClearanceSize = {d.f(), d.f()};
    u.HillMode = d.i8();
    u.FogVisibility = d.i8();
    u.TerrainRestriction = d.i16();
    u.FlyMode = d.i8();
    u.ResourceCapacity = d.i16();
    u.ResourceDecay = d.f();
    u.BlastDefenseLevel = d.i8();
    u.CombatLevel = d.i8();
    u.InteractionMode = d.i8();
    u.MinimapMode = d.i8();
    u.InterfaceKind = d.i8();
    u.MultipleAttributeMode = d.f();
    u.MinimapColor = d.u8();
    u.LanguageDLLHelp = d.i32();
    u.LanguageDLLHotKeyText = d.i32();
    u.HotKey = d.i32();
    u.Recyclable = d.i8();
    u.CanBeGathered = d.i8();
    u.CreateDoppelgangerOnDeath = d.i8();
    u.ResourceGatherGroup = d.i8();
    u.OcclusionMode = d.u8();
    u.ObstructionType = d.i8();
    u.ObstructionClass = d.i8();
    u.Trait = d.u8();
    u.Civilization = d.i8();
    u.Nothing = d.i16();
    u.SelectionEffect = d.i8();
    u.EditorSelectionColour = d.u8();
    u.OutlineSize = {d.f(), d.f()};
    u.HPBarHeight = d.f();
    for (auto& s : u.ResourceStorages) {
        s.Type = d.i16();
        s.Amount = d.f();
        s.Paid = d.i8();
    }
    u.DamageGraphics.resize(2);
    for (auto& g : u.DamageGraphics) {
        g.GraphicID = d.i16();
        g.DamagePercent = d.i8();
        g.OldApplyMode = d.i8();
        g.ApplyMode = d.i8();
    }
    u.SelectionSound = d.i16();
    u.DyingSound = d.i16();
    u.WwiseSelectionSoundID = d.u32();
    u.WwiseDyingSoundID = d.u32();
    u.OldAttackReaction = d.i8();
    u.ConvertTerrain = d.i8();
    u.Name = d.text("Long Swordsman");
    u.name2() = d.text("Swordsman Two");
    u.Unitline = d.i16();
    u.MinTechLevel = d.i8();
    u.CopyID = d.i16();
    u.BaseID = d.i16();
    u.TelemetryID = d.i16();
    u.Speed = d.f();

    auto& m = u.moving();
    m.WalkingGraphic = d.i16();
    m.RunningGraphic = d.i16();
    m.RotationSpeed = d.f();
    m.OldSizeClass = d.i8();
    m.TrackingUnit = d.i16();
    m.TrackingUnitMode = d.i8();
    m.TrackingUnitDensity = d.f();
    m.OldMoveAlgorithm = d.i8();
    m.TurnRadius = d.f();
    m.TurnRadiusSpeed = d.f();
    m.MaxYawPerSecondMoving = d.f();
    m.StationaryYawRevolutionTime = d.f();
    m.MaxYawPerSecondStationary = d.f();
    m.MinCollisionSizeMultiplier = d.f();

    auto& a = u.action();
    a.DefaultTaskID = d.i16();
    a.SearchRadius = d.f();
    a.WorkRate = d.f();
    a.DropSites = {d.i16(), d.i16()};
    // the part sizes its drop sites only when the version changes: start from one that has two
    a.setGameVersion(static_cast<tamber::GameVersion>(1));
    a.TaskSwapGroup = d.i8();
    a.AttackSound = d.i16();
    a.MoveSound = d.i16();
    a.WwiseAttackSoundID = d.u32();
    a.WwiseMoveSoundID = d.u32();
    a.RunPattern = d.i8();
    a.TaskList = {FilledTask(d), FilledTask(d)};

    auto& c = u.combat();
    c.BaseArmor = static_cast<int16_t>(d.u8() + 100); // fits the one-byte versions
    c.Attacks = {{d.i16(), d.i16()}, {d.i16(), d.i16()}};
    c.Armours = {{d.i16(), d.i16()}};
    c.DefenseTerrainBonus = d.i16();
    c.BonusDamageResistance = d.f();
    c.MaxRange = d.f();
    c.BlastWidth = d.f();
    c.ReloadTime = d.f();
    c.ProjectileUnitID = d.i16();
    c.AccuracyPercent = d.i16();
    c.BreakOffCombat = d.i8();
    c.FrameDelay = d.i16();
    c.GraphicDisplacement = {d.f(), d.f(), d.f()};
    c.BlastAttackLevel = d.i8();
    c.MinRange = d.f();
    c.AccuracyDispersion = d.f();
    c.AttackGraphic = d.i16();
    c.DisplayedMeleeArmour = d.i16();
    c.DisplayedAttack = d.i16();
    c.DisplayedRange = d.f();
    c.DisplayedReloadTime = d.f();

    u.Missile.ProjectileType = d.i8();
    u.Missile.SmartMode = d.i8();
    u.Missile.HitMode = d.i8();
    u.Missile.VanishMode = d.i8();
    u.Missile.AreaEffectSpecials = d.i8();
    u.Missile.ProjectileArc = d.f();

    auto& cr = u.creatable();
    for (auto& cost : cr.ResourceCosts) {
        cost.Type = d.i16();
        cost.Amount = d.i16();
        cost.Paid = d.i16();
    }
    cr.TrainTime = d.i16();
    cr.TrainLocationID = d.i16();
    cr.ButtonID = d.i8();
    cr.RearAttackModifier = d.f();
    cr.FlankAttackModifier = d.f();
    cr.CreatableType = d.i8();
    cr.HeroMode = d.i8();
    cr.GarrisonGraphic = d.i32();
    cr.TotalProjectiles = d.f();
    cr.MaxTotalProjectiles = d.i8();
    for (float& p : cr.ProjectileSpawningArea) p = d.f();
    cr.SecondaryProjectileUnit = d.i32();
    cr.SpecialGraphic = d.i32();
    cr.SpecialAbility = d.i8();
    cr.DisplayedPierceArmour = d.i16();
    cr.SpawningGraphic = d.i16();
    cr.UpgradeGraphic = d.i16();
    d.counting = false;
    cr.ExtraID = d.i16();
    cr.ExtraFloat1 = d.f();
    cr.ExtraFloat2 = d.f();
    cr.ExtraInt1 = d.i16();
    cr.ExtraInt2 = d.i16();
    d.counting = true;

    auto& b = u.building();
    b.ConstructionGraphicID = d.i16();
    b.SnowGraphicID = d.i16();
    b.DestructionGraphicID = d.i16();
    b.DestructionRubbleGraphicID = d.i16();
    b.ResearchingGraphic = d.i16();
    b.ResearchCompletedGraphic = d.i16();
    b.AdjacentMode = d.i8();
    b.GraphicsAngle = d.i16();
    b.DisappearsWhenBuilt = d.i8();
    b.StackUnitID = d.i16();
    b.FoundationTerrainID = d.i16();
    b.OldOverlayID = d.i16();
    b.TechID = d.i16();
    b.CanBurn = d.i8();
    for (auto& annex : b.Annexes)
        annex = [&] {
            tamber::unit::BuildingAnnex x;
            x.UnitID = d.i16();
            x.Misplacement = {d.f(), d.f()};
            return x;
        }();
    b.HeadUnit = d.i16();
    b.TransformUnit = d.i16();
    b.TransformSound = d.i16();
    b.ConstructionSound = d.i16();
    b.WwiseTransformSoundID = d.u32();
    b.WwiseConstructionSoundID = d.u32();
    b.GarrisonType = d.i8();
    b.GarrisonHealRate = d.f();
    b.GarrisonRepairRate = d.f();
    b.PileUnit = d.i16();
    for (auto& loot : b.LootingTable) loot = d.i8();
    if (draws) *draws = d.draws;
    return u;
}

// the bytes a record writes in a version
template <class Record> std::string RecordBytesOf(Record& record, int version) {
    record.setGameVersion(static_cast<tamber::GameVersion>(version));
    std::ostringstream out;
    record.writeObject(out);
    return out.str();
}

// reads bytes into a record in a version; answers whether the read used every byte
template <class Record> bool ReadInto(Record& record, const std::string& bytes, int version) {
    record.setGameVersion(static_cast<tamber::GameVersion>(version));
    std::istringstream in(bytes);
    record.readObject(in);
    return in.peek() == std::char_traits<char>::eof();
}

// true when the message is one line naming field in one of the compare forms, and the line it names in
// its source file really compares that field
inline bool PointsAtComparison(const std::string& message, const std::string& field) {
    if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1) return false;
    if (message.compare(0, field.size() + 1, field + " ") != 0) return false;
    const size_t path = message.find(" ../");
    if (path == std::string::npos) return false;
    const std::string form = message.substr(field.size(), path - field.size());
    const bool known = form == " differs in" || form == " vector differs in" ||
                       (form.rfind(" size differs, this ", 0) == 0 && form.size() > 24 &&
                        form.compare(form.size() - 3, 3, " at") == 0);
    const size_t colon = message.find(':', path);
    if (!known || colon == std::string::npos) return false;
    size_t end = colon + 1;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    if (end == colon + 1) return false;
    std::ifstream source(std::string(FM_SOURCE_DIR) + "/" + message.substr(path + 4, colon - path - 4) + ".cpp");
    std::string line;
    for (int n = std::stoi(message.substr(colon + 1, end - colon - 1)); n > 0 && std::getline(source, line);) --n;
    if (!source) return false;
    // the field stands there as a whole word: a macro argument or a quoted name
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = line.find(field); at != std::string::npos; at = line.find(field, at + 1)) {
        const size_t after = at + field.size();
        if ((at == 0 || !word(line[at - 1])) && (after == line.size() || !word(line[after]))) return true;
    }
    return false;
}

} // namespace unit_fixtures
