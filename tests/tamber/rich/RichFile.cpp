/*
 * Fills a DatFile in memory with small, repeatable values computed mostly from loop indices, one
 * helper for each section of the file. The sections refer to each other by index: graphics name
 * the three sounds, techs name effects 3 to 5, and civilisations name effects 0 to 2, so changing
 * the size of one table can break another. Unit headers and units go through a write and read at
 * the Classic version first, so they hold just what such a file can carry. The unit headers and
 * the civilisations' unit lists share the slot count kRichUnitSlots. The terrain count of
 * TerrainRestriction is static state, set before the first restriction is built, and the version
 * of the whole file is set last.
 */
#include "tests/tamber/RichFile.h"

#include "tests/tamber/TerrainBytes.h"
#include "tests/tamber/UnitFixtures.h"

#include <sstream>

namespace tamber_test {
namespace {

using tamber::GameVersion;

// Goes into both the file's own count and the static count of TerrainRestriction, and bounds the
// loop that fills the arrays, so the three agree. The terrain block repeats the number as a
// literal 32 and has to be changed with it.
constexpr uint16_t kTerrainsPerRestriction = 32;

// `record` as a version-19 file holds it: written and read back into a fresh record, so the fields
// the version (or a unit's Type) does not carry take their defaults.
template <typename R> R asVersion19(const R& record) {
    // The record is const and setting the version changes it, so the work is done on a copy.
    R copy = record;
    copy.setGameVersion(GameVersion::Classic);
    // One stream serves both ways: writing moves the put position and leaves the get position at
    // the start, so no rewind is needed before reading. The binary flag keeps bytes that look like
    // line ends unchanged.
    std::stringstream bytes(std::ios::in | std::ios::out | std::ios::binary);
    copy.writeObject(bytes);
    R back;
    // The reading side must know the version before readObject, because the version decides which
    // fields are expected in the bytes.
    back.setGameVersion(GameVersion::Classic);
    back.readObject(bytes);
    return back;
}

// Makes four terrain restrictions with their two pointer lists, then eight player colours. The
// lists are appended to, so the file is expected to arrive empty.
void fillHead(tamber::DatFile& f) {
    f.FileVersion = "VER 5.7";
    f.TerrainsUsed1 = kTerrainsPerRestriction;
    // A static setting, made before any restriction is constructed: the loop below indexes the
    // restriction's arrays straight after construction, without sizing them here.
    tamber::TerrainRestriction::setTerrainCount(kTerrainsPerRestriction);
    for (int r = 0; r < 4; ++r) {
        tamber::TerrainRestriction restriction;
        for (int t = 0; t < kTerrainsPerRestriction; ++t) {
            // Mixes zeros with other multipliers, shifted by one terrain from one restriction to
            // the next. With r = 0, terrain 3 gives 0 by the first test, terrain 4 gives 0.5 * 0 =
            // 0, and terrain 5 gives 0.5 * 1 = 0.5.
            restriction.PassableBuildableDmgMultiplier[t] = (t + r) % 3 == 0 ? 0.0f : 0.5f * (t % 4);
            tamber::TerrainPassGraphic& pass = restriction.TerrainPassGraphics[t];
            // The factors 100, 200 and 300 keep the three sprite IDs apart once r is above 0: r =
            // 2, t = 5 gives 205, 405 and 605. For r = 0 all three equal t.
            pass.ExitTileSpriteID = 100 * r + t;
            pass.WalkTileSpriteID = 200 * r + t;
            pass.WalkSpriteRate = 3 * t + r;
            pass.OtherTileSpriteID = 300 * r + t;
        }
        f.TerrainRestrictions.push_back(restriction);
        // Both pointer lists run parallel to TerrainRestrictions, one entry for each. The values
        // step by 4, so r = 3 gives 0x1000C here and 0x2000C below.
        f.FloatPtrTerrainTables.push_back(0x10000 + 4 * r);
        f.TerrainPassGraphicPointers.push_back(0x20000 + 4 * r);
    }
    // From UnitOutlineColor on, the fields start ten apart and p stops at 7, so their ranges do
    // not overlap (100 to 107, 110 to 117 and so on) and two swapped fields would be noticed.
    for (int p = 0; p < 8; ++p) {
        tamber::PlayerColour c;
        c.ID = p;
        c.PlayerColorBase = 16 * p;
        c.UnitOutlineColor = 100 + p;
        c.UnitSelectionColor1 = 110 + p;
        c.UnitSelectionColor2 = 120 + p;
        c.PaletteBase = 130 + p;
        c.MinimapColor2 = 140 + p;
        c.MinimapColor3 = 150 + p;
        c.StatisticsText = 160 + p;
        f.PlayerColours.push_back(c);
    }
}

// Makes three sounds with one, two and three items, so list lengths differ from sound to sound.
void fillSounds(tamber::DatFile& f) {
    const char* files[] = {"hit1.wav", "hit2.wav", "bell.wav", "horn.wav", "hooves.wav"};
    for (int s = 0; s < 3; ++s) {
        tamber::Sound sound;
        sound.ID = static_cast<int16_t>(s);
        sound.PlayDelay = static_cast<int16_t>(10 * s);
        sound.CacheTime = 300000 + s;
        for (int i = 0; i <= s; ++i) {
            tamber::SoundItem item;
            // The highest index is s + i = 2 + 2 = 4, the last of the five names; a fourth sound
            // would read past the array.
            item.FileName = files[s + i];
            item.ResourceID = 5000 + 10 * s + i;
            // Integer division shares out 100 per cent: 100, then 50 each, then 33 each, which
            // adds up to 99.
            item.Probability = static_cast<int16_t>(100 / (s + 1));
            // The first item of each sound gets -1 and later ones 0 and 1, so negative values are
            // stored as well.
            item.Civilization = static_cast<int16_t>(i - 1);
            item.IconSet = static_cast<int16_t>(s - 1);
            sound.Items.push_back(item);
        }
        f.Sounds.push_back(sound);
    }
}

// Six slots; 2 and 4 are empty.
void fillGraphics(tamber::DatFile& f) {
    for (int g = 0; g < 6; ++g) {
        const bool present = g != 2 && g != 4;
        // An empty slot has pointer 0 but still gets a default Graphic at the end of the loop, so
        // both lists stay indexed by slot. Slot 5 gets 0x30050.
        f.GraphicPointers.push_back(present ? 0x30000 + 16 * g : 0);
        tamber::Graphic graphic;
        if (present) {
            graphic.Name = "graphic" + std::to_string(g);
            graphic.FileName = "art" + std::to_string(g);
            graphic.SLP = 2000 + g;
            graphic.Layer = static_cast<int8_t>(g);
            // Gives -1 for even slots and 0 for odd ones.
            graphic.PlayerColor = static_cast<int8_t>(g % 2 - 1);
            graphic.Coordinates[0] = static_cast<int16_t>(-g);
            graphic.Coordinates[3] = static_cast<int16_t>(g);
            // The remainder keeps the reference within the three sounds made by fillSounds.
            graphic.SoundID = static_cast<int16_t>(g % 3);
            graphic.FrameCount = static_cast<uint16_t>(10 + g);
            graphic.AngleCount = static_cast<uint16_t>(1 + g % 3);
            graphic.SpeedMultiplier = 1.0f;
            graphic.FrameDuration = 0.125f;
            // Uses the two fields set above, so it has to come after them. Slot 3 has 13 frames of
            // 0.125, which makes 1.625 exactly.
            graphic.AnimationDuration = graphic.FrameDuration * graphic.FrameCount;
            graphic.ReplayDelay = 0.5f * g;
            graphic.SequenceType = static_cast<uint8_t>(g);
            graphic.ID = static_cast<int16_t>(g);
            graphic.EditorFlag = static_cast<int8_t>(g % 2);
            // Slots 0 and 3 get no deltas, slot 1 gets one and slot 5 gets two. The deltas name
            // graphics 0 and 1, both of which are present.
            for (int d = 0; d < g % 3; ++d) {
                tamber::GraphicDelta delta;
                delta.GraphicID = static_cast<int16_t>(d);
                delta.OffsetX = static_cast<int16_t>(4 * d);
                delta.OffsetY = static_cast<int16_t>(-4 * d);
                graphic.Deltas.push_back(delta);
            }
            // Slot 3 alone has angle sounds. Its AngleCount is 1 + 3 % 3 = 1, so the loop below
            // adds one entry; the flag and the list have to agree.
            graphic.AngleSoundsUsed = g == 3 ? 1 : 0;
            if (graphic.AngleSoundsUsed)
                for (int a = 0; a < graphic.AngleCount; ++a) {
                    tamber::GraphicAngleSound sound;
                    sound.FrameNum = static_cast<int16_t>(a);
                    sound.SoundID = static_cast<int16_t>(a % 3);
                    graphic.AngleSounds.push_back(sound);
                }
        }
        f.Graphics.push_back(graphic);
    }
}

void fillTerrainBlock(tamber::TerrainBlock& b) {
    // Set before the loops below, which fill the terrain and byte containers at whatever size they
    // have by then.
    b.setGameVersion(GameVersion::Classic);
    b.MapWidth = 120;
    b.MapHeight = 120;
    b.WorldWidth = 120;
    b.WorldHeight = 120;
    b.MapMaxX = 119.0f;
    b.MapMaxY = 119.0f;
    b.MapMaxXplus1 = 120.0f;
    b.MapMaxYplus1 = 120.0f;
    b.TerrainsUsed2 = 32;
    b.BordersUsed = 16;
    b.MaxTerrain = 32;
    b.TileWidth = 96;
    b.TileHeight = 48;
    // The two half sizes are written out, not computed, and must follow any change of TileWidth
    // and TileHeight.
    b.TileHalfWidth = 48;
    b.TileHalfHeight = 24;
    b.ElevHeight = 12;
    b.FogFlag = 1;
    for (size_t i = 0; i < std::size(b.TileSizes); ++i) {
        b.TileSizes[i].Width = 96;
        b.TileSizes[i].Height = static_cast<int16_t>(48 + i);
        // Cycles through -1, 0 and 1. The index is unsigned, so for i = 0 the subtraction wraps
        // round to the largest size_t, and the cast brings it back to -1.
        b.TileSizes[i].DeltaY = static_cast<int16_t>(i % 3 - 1);
    }
    for (size_t t = 0; t < b.Terrains.size(); ++t) b.Terrains[t] = tambertest::makeTerrain(19, static_cast<int>(t));
    for (size_t t = 0; t < std::size(b.TerrainBorders); ++t)
        b.TerrainBorders[t] = tambertest::makeBorder(19, static_cast<int>(t));
    // The cast folds indices above 127 into negative values; an index of 200, for example, would
    // be stored as -56.
    for (size_t i = 0; i < b.SomeBytes.size(); ++i) b.SomeBytes[i] = static_cast<int8_t>(i);
    for (size_t i = 0; i < b.SomeInt32.size(); ++i) b.SomeInt32[i] = static_cast<int32_t>(1000 * i);
}

// Two maps, each with all four placement lists.
void fillRandomMaps(tamber::RandomMaps& maps) {
    maps.RandomMapsPtr = 0x40000;
    for (int m = 0; m < 2; ++m) {
        // Gives each map its own thousand, so the same field differs between maps: BorderSouthWest
        // is 1002 in the first and 2002 in the second.
        const int k = 1000 * (m + 1);
        tamber::MapInfo map;
        map.MapID = m;
        map.BorderSouthWest = k + 2;
        map.BorderNorthEast = k + 4;
        map.BorderUsage = k + 6;
        map.BaseTerrain = m;
        map.LandCoverage = 60 + m;
        map.MapLandsPtr = k + 11;
        map.MapTerrainsPtr = k + 12;
        map.MapUnitsPtr = k + 13;
        map.MapElevationsPtr = k + 14;
        // Map m gets m + 1 entries in each of its four lists, so the first map has lists of one
        // and the second lists of two.
        for (int i = 0; i <= m; ++i) {
            tamber::MapLand land;
            land.LandID = i;
            land.Terrain = m + i;
            land.BaseX = 10 * i;
            land.Zone = static_cast<int8_t>(i);
            map.MapLands.push_back(land);
            tamber::MapTerrain terrain;
            terrain.Proportion = 20 + i;
            terrain.Terrain = 9 + i;
            map.MapTerrains.push_back(terrain);
            tamber::MapUnit unit;
            unit.Unit = 4 + i;
            unit.HostTerrain = m;
            unit.ObjectsPerGroup = 3 + i;
            unit.PlayerID = i;
            map.MapUnits.push_back(unit);
            tamber::MapElevation elevation;
            elevation.Proportion = 5 + i;
            elevation.BaseElevation = 1 + i;
            map.MapElevations.push_back(elevation);
        }
        maps.Maps.push_back(map);
    }
}

// Effect 0 and 1 are the two civilisations' tech trees, 2 a team bonus, 3 onwards the techs' effects;
// together they hold every command type.
void fillEffects(tamber::DatFile& f) {
    const int8_t types[] = {0, 1, 2, 3, 4, 5, 6, 101, 102, 103};
    const char* names[] = {"Tree A", "Tree B", "Team bonus", "Loom", "Forging", "Wheel"};
    for (int e = 0; e < 6; ++e) {
        tamber::Effect effect;
        effect.Name = names[e];
        for (int c = 0; c < 2 + e; ++c) {
            tamber::EffectCommand command;
            // Effect e holds 2 + e commands and starts at position 2 * e of the list, wrapping at
            // ten. Effect 3 takes positions 6, 7, 8, 9 and 0; effects 0 to 3 together already
            // reach all ten types.
            command.Type = types[(2 * e + c) % std::size(types)];
            // Exactly one of TargetUnit and UnitClassID is set: commands 0, 3 and 6 name class 6,
            // the others name unit c.
            command.TargetUnit = static_cast<int16_t>(c % 3 == 0 ? -1 : c);
            command.UnitClassID = static_cast<int16_t>(c % 3 == 0 ? 6 : -1);
            command.AttributeID = static_cast<int16_t>(c % 4);
            // Multiples of a quarter are exact in a float, so they compare equal after a write and
            // read. Effect 2, command 3 gives 0.25 * 3 * 4 = 3.
            command.Amount = 0.25f * (e + 1) * (c + 1);
            effect.EffectCommands.push_back(command);
        }
        f.Effects.push_back(effect);
    }
}

void fillUnitHeaders(tamber::DatFile& f) {
    // Declared outside the loop, so the tasks of all headers are made from one Distinct instead of
    // each header starting again at 900.
    unit_fixtures::Distinct d{900};
    for (int id = 0; id < kRichUnitSlots; ++id) {
        tamber::UnitHeader header;
        // Slots 1, 5, 9 and so on have no unit and keep an empty task list. Of the others, slot 0
        // has no tasks, slot 2 has two and slot 4 has one.
        header.Exists = id % 4 == 1 ? 0 : 1;
        if (header.Exists != 0)
            for (int t = 0; t < id % 3; ++t) header.TaskList.push_back(unit_fixtures::FilledTask(d));
        f.UnitHeaders.push_back(asVersion19(header));
    }
}

// Nature (no tech tree) and two civilisations; every civilisation leaves slots 3 and 7 empty (nature
// also 10 and 11), and the present slots run through every unit type.
void fillCivs(tamber::DatFile& f) {
    // Shifting the type by the civilisation number covers what the empty slots hide: nature misses
    // types 40 and 80 at slots 3 and 7, and the first civilisation supplies them at slots 2 and 6.
    const uint8_t types[] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const char* names[] = {"Gaia", "Northmen", "Southmen"};
    for (int c = 0; c < 3; ++c) {
        tamber::Civ civ;
        civ.PlayerType = static_cast<int8_t>(c == 0 ? 0 : 1);
        civ.Name = names[c];
        // These index the effects of fillEffects: civilisation 1 uses tree 0, civilisation 2 uses
        // tree 1 and, on the next line, team bonus 2. Nature has -1 for both.
        civ.TechTreeID = static_cast<int16_t>(c == 0 ? -1 : c - 1);
        civ.TeamBonusID = static_cast<int16_t>(c == 2 ? 2 : -1);
        for (int r = 0; r < 6; ++r) civ.Resources.push_back(c == 0 ? 0.0f : 100.0f * (r + 1) + c);
        civ.IconSet = static_cast<int8_t>(c);
        for (int slot = 0; slot < kRichUnitSlots; ++slot) {
            const bool present = slot != 3 && slot != 7 && !(c == 0 && slot >= 10);
            civ.UnitPointers.push_back(present ? 0x50000 + 0x100 * slot + c : 0);
            if (!present) {
                // A default Unit holds the place of the empty slot. Without it the later units
                // would move down and no longer match UnitPointers or their own ID.
                civ.Units.emplace_back();
                continue;
            }
            // Slot 9 of civilisation 1 takes types[10 % 9], which is 20. The second argument
            // differs for each slot and civilisation, since slots are 50 apart and c stays below
            // 3.
            tamber::Unit unit = unit_fixtures::FilledUnit(types[(slot + c) % std::size(types)], 50 * slot + c);
            // The identity fields replace whatever FilledUnit put there, and are set before the
            // round trip so that they pass through the file form too.
            unit.ID = static_cast<int16_t>(slot);
            unit.CopyID = static_cast<int16_t>(slot);
            unit.Civilization = static_cast<int8_t>(c);
            civ.Units.push_back(asVersion19(unit));
        }
        f.Civs.push_back(civ);
    }
}

void fillTechs(tamber::DatFile& f) {
    const char* names[] = {"Loom", "Forging", "Wheel", ""};
    for (int t = 0; t < 4; ++t) {
        tamber::Tech tech;
        tech.setGameVersion(GameVersion::Classic);
        // Tech t requires all techs before it, so tech 3 requires 0, 1 and 2 and no tech depends
        // on itself or a later one. RequiredTechCount has to match.
        for (int r = 0; r < t; ++r) tech.RequiredTechs[r] = static_cast<int16_t>(r);
        tech.RequiredTechCount = static_cast<int16_t>(t);
        for (int k = 0; k < 3; ++k) {
            // The first t cost entries are used and the rest are marked with type -1 and amount 0.
            // Tech 2 costs 50 of type 0 and 100 of type 1.
            tech.ResourceCosts[k].Type = static_cast<int16_t>(k < t ? k : -1);
            tech.ResourceCosts[k].Amount = static_cast<short>(k < t ? 50 * (k + 1) : 0);
            tech.ResourceCosts[k].Paid = static_cast<signed char>(k < t ? 1 : 0);
        }
        tech.Civ = static_cast<int16_t>(t == 2 ? 1 : -1);
        tech.FullTechMode = static_cast<int16_t>(t % 2);
        tech.ResearchLocation = static_cast<int16_t>(t == 3 ? -1 : 5);
        tech.LanguageDLLName = static_cast<uint16_t>(7000 + t);
        tech.LanguageDLLDescription = static_cast<uint16_t>(8000 + t);
        tech.ResearchTime = static_cast<int16_t>(25 * (t + 1));
        // Techs 0 to 2 point at effects 3 to 5, which bear the same names; tech 3 has no effect.
        tech.EffectID = static_cast<int16_t>(t == 3 ? -1 : 3 + t);
        tech.Type = static_cast<int16_t>(t % 2);
        tech.IconID = static_cast<int16_t>(t);
        tech.ButtonID = static_cast<int8_t>(t + 1);
        tech.LanguageDLLHelp = 107000 + t;
        tech.LanguageDLLTechTree = 150000 + t;
        tech.HotKey = 16000 + t;
        tech.Name = names[t];
        f.Techs.push_back(tech);
    }
}

// The seven values all differ, so a value read into the wrong field would show.
void fillRules(tamber::DatFile& f) {
    f.TimeSlice = 16;
    f.UnitKillRate = 2;
    f.UnitKillTotal = 40;
    f.UnitHitPointRate = 3;
    f.UnitHitPointTotal = 500;
    f.RazingKillRate = 4;
    f.RazingKillTotal = 60;
}

void fillTechTree(tamber::TechTree& tree) {
    tree.TotalUnitTechGroups = 3;
    // Age a lists a + 1 buildings and as many units, numbered from 4, and fills index a of the
    // fixed arrays. The first age has no techs; the later ones list tech a - 1.
    for (int a = 0; a < 3; ++a) {
        tamber::TechTreeAge age;
        age.setGameVersion(GameVersion::Classic);
        age.ID = a + 1;
        age.Status = 2;
        for (int i = 0; i <= a; ++i) {
            age.Buildings.push_back(i);
            age.Units.push_back(4 + i);
        }
        if (a > 0) age.Techs.push_back(a - 1);
        age.Common.SlotsUsed = a + 1;
        age.Common.UnitResearch[a] = 4 + a;
        age.Common.Mode[a] = 1;
        age.NumBuildingLevels = static_cast<int8_t>(a + 1);
        age.BuildingsPerZone[a] = static_cast<int8_t>(a + 2);
        age.GroupLengthPerZone[a] = static_cast<int8_t>(a + 3);
        age.MaxAgeLength = static_cast<int8_t>(a + 4);
        age.LineMode = a;
        tree.TechTreeAges.push_back(age);
    }
    // The two building nodes share most of their lists and differ in ID, status, own building and
    // enabling research, which is -1 for the first and tech 1 for the second.
    for (int b = 0; b < 2; ++b) {
        tamber::BuildingConnection node;
        node.setGameVersion(GameVersion::Classic);
        node.ID = b;
        node.Status = static_cast<int8_t>(2 + b);
        node.Buildings = {b + 1};
        node.Units = {4, 5};
        node.Techs = {0};
        node.Common.SlotsUsed = 2;
        node.Common.UnitResearch[0] = 4;
        node.Common.Mode[0] = 1;
        node.LocationInAge = static_cast<int8_t>(b + 1);
        node.UnitsTechsTotal = {1, 2, 3, 4, 5};
        node.UnitsTechsFirst = {0, 1, 0, 1, 0};
        node.LineMode = b;
        node.EnablingResearch = b == 1 ? 1 : -1;
        tree.BuildingConnections.push_back(node);
    }
    for (int u = 0; u < 3; ++u) {
        tamber::UnitConnection node;
        node.setGameVersion(GameVersion::Classic);
        node.ID = 4 + u;
        node.UpperBuilding = u % 2;
        node.Common.SlotsUsed = 1;
        node.Common.UnitResearch[1] = 4 + u;
        node.VerticalLine = u;
        // Links a unit to the one before it: node 5 lists unit 4 and node 6 lists unit 5. The
        // first node, 4, keeps its list as constructed.
        if (u > 0) node.Units = {4 + u - 1};
        node.LocationInAge = u + 1;
        node.RequiredResearch = u == 2 ? 1 : -1;
        node.LineMode = 2;
        node.EnablingResearch = u == 1 ? 0 : -1;
        tree.UnitConnections.push_back(node);
    }
    for (int r = 0; r < 2; ++r) {
        tamber::ResearchConnection node;
        node.setGameVersion(GameVersion::Classic);
        node.ID = r;
        node.UpperBuilding = r;
        node.Buildings = {r};
        node.Techs = {r + 1};
        node.Common.SlotsUsed = 1;
        node.Common.Mode[2] = 2;
        node.VerticalLine = r + 1;
        node.LocationInAge = 2;
        node.LineMode = 1;
        tree.ResearchConnections.push_back(node);
    }
}

} // namespace


// Expects a newly made file: the helpers append to its lists, so a second call on the same object
// would double them.
void fillRichFile(tamber::DatFile& file) {
    fillHead(file);
    fillSounds(file);
    fillGraphics(file);
    fillTerrainBlock(file.TerrainBlock);
    fillRandomMaps(file.RandomMaps);
    fillEffects(file);
    fillUnitHeaders(file);
    fillCivs(file);
    fillTechs(file);
    fillRules(file);
    fillTechTree(file.TechTree);
    // Comes last, when all sections are in place; sounds, graphics and effects, for instance, were
    // filled above without a version of their own.
    file.setGameVersion(GameVersion::Classic);
}

} // namespace tamber_test
