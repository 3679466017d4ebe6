/*
 * Serialises, compares and versions unit types, and supplies the shared default parts that stand
 * in for those a unit does not hold. One walk in serializeObject serves every operation: the
 * version picks the fields of the common head, then Type picks how many parts follow. Access
 * through a const unit falls back to a default part, while the walk uses the non-const accessors
 * and so creates the parts it reaches. A unit's version must be set before its parts are made,
 * because each new part starts from it.
 */
#include "deps/tamberutils/src/dat/Unit.h"

#include <array>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "deps/tamberutils/src/core/Compare.h"

namespace tamber {

namespace {

constexpr const char* kSource = "../deps/tamberutils/src/dat/Unit";

// versions whose names are a uint16 length and plain characters; the others use debug strings
bool nameHasLength(int version) { return version <= 7 || (version >= 16 && version <= 23) || version >= 41; }

// The terminating zero is counted, so "Monk" gives 5. An empty name gives 0 rather than 1, which
// lets the walk leave out its characters altogether.
uint16_t lengthWithZero(std::string_view name) { return name.empty() ? 0 : static_cast<uint16_t>(name.size() + 1); }

} // namespace

// Returns a reference that stays valid for the rest of the run, so callers can hand it on as if
// the unit held the part. Versions with a known number come from a prebuilt table, others from a
// map that grows on demand.
template <typename P> const P& Unit::defaultPart(GameVersion version) {
    // Built once, on the first call for each P. Giving every entry its version repeats what
    // Held::make does to a new part, so a default and a freshly made part read the same.
    static const std::array<P, kLastGameVersion + 1> known = [] {
        std::array<P, kLastGameVersion + 1> parts;
        for (int32_t v = 0; v <= kLastGameVersion; ++v) parts[v].setGameVersion(static_cast<GameVersion>(v));
        return parts;
    }();
    const int32_t number = versionNumber(version);
    // The table is never changed after its initialisation, so this path needs no lock. The range
    // check also keeps negative numbers from indexing it.
    if (number >= 0 && number <= kLastGameVersion) return known[number];
    // Numbers of no dialect: rare, each made once and kept (a map's nodes never move).
    static std::mutex guard;
    static std::map<int32_t, P> others;
    const std::lock_guard<std::mutex> lock(guard);
    // try_emplace constructs a part only when the number is new. The lock is still held while the
    // version is set, so no other thread can get the part before it is ready.
    auto [at, made] = others.try_emplace(number);
    if (made) at->second.setGameVersion(version);
    return at->second;
}

// The template's body is visible only in this source file, while heldOr in the header uses it from
// anywhere. A new kind of optional part needs its own line here, or other files that use it will
// not link.
template const unit::Moving& Unit::defaultPart<unit::Moving>(GameVersion);
template const unit::Action& Unit::defaultPart<unit::Action>(GameVersion);
template const unit::Combat& Unit::defaultPart<unit::Combat>(GameVersion);
template const unit::Creatable& Unit::defaultPart<unit::Creatable>(GameVersion);
template const unit::Building& Unit::defaultPart<unit::Building>(GameVersion);

void Unit::setGameVersion(GameVersion version) {
    // A fresh Action keeps its two drop sites at version 0 until its version first changes; one that
    // comes back to 0 from another version has one. Only a held part can remember that path.
    if (version == GameVersion::None && gameVersion != GameVersion::None) action();
    // This has to come after the action() call above: a part is made with the unit's current
    // version. Going from 5 to 0, the Action is made at 5 and then told 0 below; made after this
    // line, it would start at 0 and never see the change.
    ISerializable::setGameVersion(version);
    // Parts not held need nothing: the next const access looks up the default for the new version.
    if (unit::Moving* part = moving_.get()) part->setGameVersion(version);
    if (unit::Action* part = action_.get()) part->setGameVersion(version);
    if (unit::Combat* part = combat_.get()) part->setGameVersion(version);
    if (unit::Creatable* part = creatable_.get()) part->setGameVersion(version);
    if (unit::Building* part = building_.get()) part->setGameVersion(version);
}

void Unit::serializeLow16(int32_t& id) {
    // The cast keeps the low 16 bits and the way back never gives a negative id: 70000 becomes
    // 4464 and -1 becomes 65535. Since the result is stored in every operation, even sizing or
    // writing alters an id outside 0 to 65535.
    uint16_t low = static_cast<uint16_t>(id);
    serialize<uint16_t>(low);
    id = low;
}

void Unit::serializeObject() {
    const int version = static_cast<int>(gameVersion);
    const bool lengthForm = nameHasLength(version);
    const bool wideLanguageIds = version >= 38 && version <= 40;

    if (version <= 4) {
        // A type that loses its last digit would make the reader expect other parts than those written.
        if (operation() == OpWrite && Type % 10 != 0)
            throw std::runtime_error("unit type " + std::to_string(Type) +
                                     " is not a multiple of ten, which this game version cannot store");
        // Type 80 is stored as 8 and comes back as 80. Only a write refuses other values; sizing
        // does not throw, as the byte takes the same room whatever it holds.
        uint8_t stored = static_cast<uint8_t>(Type / 10);
        serialize<uint8_t>(stored);
        // Type must be restored before the walk goes on, since the tests at the end use it to
        // choose the parts.
        if (operation() == OpRead) Type = static_cast<uint8_t>(stored * 10);
    } else {
        serialize<uint8_t>(Type);
    }
    uint16_t nameLength = 0;
    // The length stands well ahead of its characters, so it is kept in a local until the walk
    // reaches them. On a read it is what tells how many bytes to take there.
    if (lengthForm) serializeSize<uint16_t>(nameLength, lengthWithZero(Name));
    serialize<int16_t>(ID);
    if (wideLanguageIds) {
        serialize<int32_t>(LanguageDLLName);
        serialize<int32_t>(LanguageDLLCreation);
    } else {
        serializeLow16(LanguageDLLName);
        // Where a version lacks a field, the walk skips it and the member keeps the value it had;
        // this holds for the version tests below as well.
        if (version >= 4) serializeLow16(LanguageDLLCreation);
    }
    serialize<int16_t>(Class);
    serialize<int16_t>(StandingGraphic.first);
    if (version >= 18) serialize<int16_t>(StandingGraphic.second);
    serialize<int16_t>(DyingGraphic);
    serialize<int16_t>(UndeadGraphic);
    serialize<int8_t>(UndeadMode);
    serialize<int16_t>(HitPoints);
    serialize<float>(LineOfSight);
    serialize<int8_t>(GarrisonCapacity);
    for (float& extent : Size) serialize<float>(extent);
    serialize<int16_t>(TrainSound);
    if (version >= 16) serialize<int16_t>(DamageSound);
    serialize<int16_t>(DeadUnitID);
    // A higher version number does not mean a superset of fields: this one is in 15, missing from
    // 16 to 29 and back in 30. Each new field needs its own ranges rather than a single lower
    // bound.
    if ((version >= 13 && version <= 15) || (version >= 30 && version <= 40)) serialize<int16_t>(BloodUnitID);
    serialize<int8_t>(SortNumber);
    serialize<int8_t>(CanBeBuiltOn);
    serialize<int16_t>(IconID);
    serialize<int8_t>(HideInEditor);
    serialize<int16_t>(OldPortraitPict);
    serialize<int8_t>(Enabled);
    if (version >= 19) serialize<int8_t>(Disabled);
    if (version >= 2) {
        serialize<int16_t>(PlacementSideTerrain.first);
        serialize<int16_t>(PlacementSideTerrain.second);
    }
    serialize<int16_t>(PlacementTerrain.first);
    serialize<int16_t>(PlacementTerrain.second);
    serialize<float>(ClearanceSize.first);
    serialize<float>(ClearanceSize.second);
    serialize<int8_t>(HillMode);
    serialize<int8_t>(FogVisibility);
    serialize<int16_t>(TerrainRestriction);
    serialize<int8_t>(FlyMode);
    serialize<int16_t>(ResourceCapacity);
    serialize<float>(ResourceDecay);
    serialize<int8_t>(BlastDefenseLevel);
    serialize<int8_t>(CombatLevel);
    serialize<int8_t>(InteractionMode);
    serialize<int8_t>(MinimapMode);
    serialize<int8_t>(InterfaceKind);
    serialize<float>(MultipleAttributeMode);
    serialize<uint8_t>(MinimapColor);
    if (version >= 5) {
        serialize<int32_t>(LanguageDLLHelp);
        serialize<int32_t>(LanguageDLLHotKeyText);
        serialize<int32_t>(HotKey);
        serialize<int8_t>(Recyclable);
        serialize<int8_t>(CanBeGathered);
        serialize<int8_t>(CreateDoppelgangerOnDeath);
        serialize<int8_t>(ResourceGatherGroup);
    }
    if (version >= 16) serialize<uint8_t>(OcclusionMode);
    // Version 16 has the occlusion byte above but not these two, hence the gap in the condition.
    if (version == 14 || version == 15 || version >= 17) {
        serialize<int8_t>(ObstructionType);
        serialize<int8_t>(ObstructionClass);
    }
    if (version >= 20) {
        serialize<uint8_t>(Trait);
        serialize<int8_t>(Civilization);
        serialize<int16_t>(Nothing);
    }
    // The same test as for the help and hotkey fields, but it cannot be merged with it: the fields
    // of versions 14 and later lie between the two groups in the file.
    if (version >= 5) {
        serialize<int8_t>(SelectionEffect);
        serialize<uint8_t>(EditorSelectionColour);
        serialize<float>(OutlineSize.first);
        serialize<float>(OutlineSize.second);
        serialize<float>(HPBarHeight);
    }
    if (version >= 27 && version <= 40) {
        // fixed on writing; what was read there is dropped
        int32_t reserved1 = -2;
        int32_t reserved2 = 0;
        serialize<int32_t>(reserved1);
        serialize<int32_t>(reserved2);
    }
    for (auto& storage : ResourceStorages) {
        serialize<int16_t>(storage.Type);
        serialize<float>(storage.Amount);
        serialize<int8_t>(storage.Paid);
    }
    uint8_t damageGraphicCount = 0;
    // The count is a single byte, so 255 graphics is the most a record can describe. It must go
    // before the records, because a read takes their number from it.
    serializeSize<uint8_t>(damageGraphicCount, DamageGraphics.size());
    serializePlainRecords(DamageGraphics, damageGraphicCount);
    serialize<int16_t>(SelectionSound);
    serialize<int16_t>(DyingSound);
    if (version >= 26 && version <= 40) {
        serialize<uint32_t>(WwiseTrainSoundID);
        serialize<uint32_t>(WwiseDamageSoundID);
        serialize<uint32_t>(WwiseSelectionSoundID);
        serialize<uint32_t>(WwiseDyingSoundID);
    }
    serialize<int8_t>(OldAttackReaction);
    serialize<int8_t>(ConvertTerrain);
    if (lengthForm) {
        if (nameLength > 0) serializeFixedText(Name, nameLength);
    } else {
        serializeDebugText(Name);
    }
    if (version >= 41) {
        uint16_t name2Length = 0;
        // Unlike the first name, the second has its length directly before its characters.
        serializeSize<uint16_t>(name2Length, lengthWithZero(name2_));
        if (name2Length > 0) serializeFixedText(name2_, name2Length);
        serialize<int16_t>(Unitline);
        serialize<int8_t>(MinTechLevel);
    }
    if (version >= 6) serialize<int16_t>(CopyID);
    if (version >= 17) serialize<int16_t>(BaseID);
    if (version >= 12 && version <= 15) serialize<int16_t>(TelemetryID);

    // 90 is tested by itself because it would pass every "less than" test below and pull in Speed
    // and the parts up to Creatable.
    if (Type == 90 || Type < 20) return;
    serialize<float>(Speed);
    // The tests form a ladder, each return ending the record for the lower types. Type 40 gets
    // Speed, Moving and Action; type 70 gets those plus Combat and Creatable.
    if (Type < 30) return;
    // In this non-const method moving() is the accessor that creates the part, so even sizing or
    // writing leaves the unit holding its own copy. The same goes for the four other optional
    // parts below.
    serialize(moving());
    if (Type < 40) return;
    serialize(action());
    if (Type < 50) return;
    serialize(combat());
    // Only type 60 has this block, and the next test then ends its record; 70 and 80 go from
    // Combat straight to Creatable.
    if (Type == 60) serialize<unit::Missile>(Missile);
    if (Type < 70) return;
    serialize(creatable());
    if (Type == 80) serialize(building());
}

// Fields are compared by kind, not in file order, and the order settles which difference is
// reported when there are several. Fields that the unit's version does not store count as well, so
// two units can differ here and still write the same bytes.
bool Unit::compareTo(const Unit& other) const {
    TAMBER_COMPARE_PART(ClearanceSize, first, x);
    TAMBER_COMPARE_PART(ClearanceSize, second, y);
    TAMBER_COMPARE_PART(OutlineSize, first, x);
    TAMBER_COMPARE_PART(OutlineSize, second, y);
    // The elements are compared one by one so that a difference is reported by axis, as for the x
    // and y of the pairs above.
    if (!compare::part("Size", "x", kSource, __LINE__, Size[0], other.Size[0])) return false;
    if (!compare::part("Size", "y", kSource, __LINE__, Size[1], other.Size[1])) return false;
    if (!compare::part("Size", "z", kSource, __LINE__, Size[2], other.Size[2])) return false;
    TAMBER_COMPARE(HPBarHeight);
    TAMBER_COMPARE(LineOfSight);
    TAMBER_COMPARE(MultipleAttributeMode);
    TAMBER_COMPARE(ResourceDecay);
    TAMBER_COMPARE(Speed);
    TAMBER_COMPARE(BaseID);
    TAMBER_COMPARE(BloodUnitID);
    TAMBER_COMPARE(Class);
    TAMBER_COMPARE(CopyID);
    TAMBER_COMPARE(DamageSound);
    TAMBER_COMPARE(DeadUnitID);
    TAMBER_COMPARE(DyingGraphic);
    TAMBER_COMPARE(DyingSound);
    TAMBER_COMPARE(HitPoints);
    TAMBER_COMPARE(ID);
    TAMBER_COMPARE(IconID);
    TAMBER_COMPARE(Nothing);
    TAMBER_COMPARE(OldPortraitPict);
    TAMBER_COMPARE(ResourceCapacity);
    TAMBER_COMPARE(SelectionSound);
    TAMBER_COMPARE(TelemetryID);
    TAMBER_COMPARE(TerrainRestriction);
    TAMBER_COMPARE(TrainSound);
    TAMBER_COMPARE(UndeadGraphic);
    TAMBER_COMPARE(Unitline);
    TAMBER_COMPARE(HotKey);
    TAMBER_COMPARE(LanguageDLLHelp);
    TAMBER_COMPARE(LanguageDLLHotKeyText);
    TAMBER_COMPARE(BlastDefenseLevel);
    TAMBER_COMPARE(CanBeBuiltOn);
    TAMBER_COMPARE(CanBeGathered);
    TAMBER_COMPARE(Civilization);
    TAMBER_COMPARE(CombatLevel);
    TAMBER_COMPARE(ConvertTerrain);
    TAMBER_COMPARE(CreateDoppelgangerOnDeath);
    TAMBER_COMPARE(Disabled);
    TAMBER_COMPARE(Enabled);
    TAMBER_COMPARE(FlyMode);
    TAMBER_COMPARE(FogVisibility);
    TAMBER_COMPARE(GarrisonCapacity);
    TAMBER_COMPARE(HideInEditor);
    TAMBER_COMPARE(HillMode);
    TAMBER_COMPARE(InteractionMode);
    TAMBER_COMPARE(InterfaceKind);
    TAMBER_COMPARE(MinTechLevel);
    TAMBER_COMPARE(MinimapMode);
    TAMBER_COMPARE(ObstructionClass);
    TAMBER_COMPARE(ObstructionType);
    TAMBER_COMPARE(OldAttackReaction);
    TAMBER_COMPARE(Recyclable);
    TAMBER_COMPARE(ResourceGatherGroup);
    TAMBER_COMPARE(SelectionEffect);
    TAMBER_COMPARE(SortNumber);
    TAMBER_COMPARE(Type);
    TAMBER_COMPARE(UndeadMode);
    TAMBER_COMPARE_PART(PlacementSideTerrain, first, first);
    TAMBER_COMPARE_PART(PlacementSideTerrain, second, second);
    TAMBER_COMPARE_PART(PlacementTerrain, first, first);
    TAMBER_COMPARE_PART(PlacementTerrain, second, second);
    TAMBER_COMPARE_PART(StandingGraphic, first, first);
    TAMBER_COMPARE_PART(StandingGraphic, second, second);
    TAMBER_COMPARE(Name);
    // Called directly to report the name without the private member's trailing underscore.
    if (!compare::field("Name2", kSource, __LINE__, name2_, other.name2_)) return false;
    TAMBER_COMPARE_ARRAY(ResourceStorages);
    TAMBER_COMPARE_VECTOR(DamageGraphics);
    TAMBER_COMPARE(LanguageDLLCreation);
    TAMBER_COMPARE(LanguageDLLName);
    TAMBER_COMPARE(WwiseDamageSoundID);
    TAMBER_COMPARE(WwiseDyingSoundID);
    TAMBER_COMPARE(WwiseSelectionSoundID);
    TAMBER_COMPARE(WwiseTrainSoundID);
    TAMBER_COMPARE(EditorSelectionColour);
    TAMBER_COMPARE(MinimapColor);
    TAMBER_COMPARE(OcclusionMode);
    TAMBER_COMPARE(Trait);
    // Both units are const here, so the accessors create nothing and use the default part of each
    // unit's own version. A unit holding an unchanged part thus equals one holding none. The chain
    // stops at the first part that differs.
    return moving().compareTo(other.moving()) && action().compareTo(other.action()) &&
           combat().compareTo(other.combat()) && Missile.compareTo(other.Missile) &&
           creatable().compareTo(other.creatable()) && building().compareTo(other.building());
}

// Looks the id up in the older names first when the version calls for it, then in the general
// table. The result is a reference, which is why both tables and the fallback text are static:
// they have to outlive the call.
const std::string& Unit::className(int16_t classId, GameVersion version) {
    static const std::map<int16_t, std::string> oldNames = {
        {18, "Priest"}, {23, "Chariot Archer"}, {35, "Chariot"}, {39, "Slinger"}};
    static const std::map<int16_t, std::string> knownNames = {
        {0, "Archer"},
        {1, "Artifact"},
        {2, "Trade Boat"},
        {3, "Building"},
        {4, "Civilian"},
        {5, "Ocean Fish"},
        {6, "Infantry"},
        {7, "Berry Bush"},
        {8, "Stone Mine"},
        {9, "Prey Animal"},
        {10, "Predator Animal"},
        {11, "Miscellaneous"},
        {12, "Cavalry"},
        {13, "Siege Weapon"},
        {14, "Terrain"},
        {15, "Tree"},
        {16, "Tree Stump"},
        {17, "Healer"},
        {18, "Monk"},
        {19, "Trade Cart"},
        {20, "Transport Boat"},
        {21, "Fishing Boat"},
        {22, "Warship"},
        {23, "Conquistador"},
        {24, "War Elephant"},
        {25, "Hero"},
        {26, "Elephant Archer"},
        {27, "Wall"},
        {28, "Phalanx"},
        {29, "Domestic Animal"},
        {30, "Flag"},
        {31, "Deep Sea Fish"},
        {32, "Gold Mine"},
        {33, "Shore Fish"},
        {34, "Cliff"},
        {35, "Petard"},
        {36, "Cavalry Archer"},
        {37, "Doppelganger"},
        {38, "Bird"},
        {39, "Gate"},
        {40, "Salvage Pile"},
        {41, "Resource Pile"},
        {42, "Relic"},
        {43, "Monk with Relic"},
        {44, "Hand Cannoneer"},
        {45, "Two Handed Swordsman"},
        {46, "Pikeman"},
        {47, "Scout"},
        {48, "Ore Mine"},
        {49, "Farm"},
        {50, "Spearman"},
        {51, "Packed Unit"},
        {52, "Tower"},
        {53, "Boarding Boat"},
        {54, "Unpacked Siege Unit"},
        {55, "Ballista"},
        {56, "Raider"},
        {57, "Cavalry Raider"},
        {58, "Livestock"},
        {59, "King"},
        {60, "Misc Building"},
        {61, "Controlled Animal"},
    };
    static const std::string unknownString = "Unknown class";
    // The older table only overrides: id 18 is "Priest" in version 16 and "Monk" in 17, while id
    // 0, absent from it, falls through to "Archer" in both.
    if (static_cast<int>(version) <= 16) {
        const auto old = oldNames.find(classId);
        if (old != oldNames.end()) return old->second;
    }
    const auto known = knownNames.find(classId);
    // Both branches are const std::string objects, so the expression yields a reference to one of
    // them. With a string literal in place of unknownString it would make a temporary, and the
    // returned reference would dangle.
    return known == knownNames.end() ? unknownString : known->second;
}

} // namespace tamber
