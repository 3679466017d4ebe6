// Unit types: identity, names, hit points, sizes, graphics, sounds, placement, resource storage and damage
// graphics, then, by Type, the parts the file carries: Speed from 20, Moving from 30, Action from 40,
// Combat from 50, the missile block at exactly 60, Creatable from 70, Building at exactly 80; type 90 and
// types below 20 carry none.
//
// A unit holds a part of its own only once it is needed: a read or write of a Type that carries the part,
// or an edit through the part's non-const accessor. A part it does not hold reads as the default part of
// the unit's version, exactly as a held part that was never changed would, and costs one null pointer.
// Parts and names made while a record arena is active (a civilisation's read) are cut from it. The 9-byte
// missile block and up to four damage graphics are held in place by every unit.
//
// Name forms: a uint16 length (name plus one zero byte) right after Type and the characters after
// ConvertTerrain in versions 0 to 7, 16 to 23 and 41 on; a debug string at the late place in 8 to 15 and
// 24 to 40. Versions 0 to 4 store Type divided by ten; writing a Type that is not a multiple of ten there
// throws std::runtime_error, since the reader would expect other parts. LanguageDLLName and (from
// version 4) LanguageDLLCreation are uint16 in the file except in 38 to 40, and every operation in those
// versions leaves them holding their low 16 bits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/core/RecordMemory.h"
#include "deps/tamberutils/src/core/RecordText.h"
#include "deps/tamberutils/src/dat/Resource.h"
#include "deps/tamberutils/src/dat/unit/Action.h"
#include "deps/tamberutils/src/dat/unit/Building.h"
#include "deps/tamberutils/src/dat/unit/Combat.h"
#include "deps/tamberutils/src/dat/unit/Creatable.h"
#include "deps/tamberutils/src/dat/unit/DamageGraphic.h"
#include "deps/tamberutils/src/dat/unit/Missile.h"
#include "deps/tamberutils/src/dat/unit/Moving.h"

namespace tamber {

class Unit : public ISerializable {
public:
    ~Unit() override = default;

    // stores the version and hands it to the held Moving, Action, Combat, Creatable and Building, in that
    // order (the storages get it when they are serialised)
    void setGameVersion(GameVersion version) override;
    // the record's bytes by the current operation, the parts chosen by Type; throws std::runtime_error when
    // writing versions 0 to 4 with a Type that is not a multiple of ten (before any byte is written)
    void serializeObject() override;
    // true when every member and every part (held or default) is equal, whatever Type and version; else
    // prints the first difference
    bool compareTo(const Unit& other) const;

    // The unit's own part, or the default part of its version when it holds none.
    const unit::Moving& moving() const { return heldOr(moving_); }
    const unit::Action& action() const { return heldOr(action_); }
    const unit::Combat& combat() const { return heldOr(combat_); }
    const unit::Creatable& creatable() const { return heldOr(creatable_); }
    const unit::Building& building() const { return heldOr(building_); }
    // The unit's own part, made first (the default part of its version) when it holds none.
    unit::Moving& moving() { return own(moving_); }
    unit::Action& action() { return own(action_); }
    unit::Combat& combat() { return own(combat_); }
    unit::Creatable& creatable() { return own(creatable_); }
    unit::Building& building() { return own(building_); }
    // The second name (versions 41 and later, as are Unitline and MinTechLevel).
    const RecordText& name2() const { return name2_; }
    RecordText& name2() { return name2_; }
    // Whether the unit holds a part of its own.
    bool holdsMoving() const { return moving_.get() != nullptr; }
    bool holdsAction() const { return action_.get() != nullptr; }
    bool holdsCombat() const { return combat_.get() != nullptr; }
    bool holdsCreatable() const { return creatable_.get() != nullptr; }
    bool holdsBuilding() const { return building_.get() != nullptr; }
    // display name of a unit class; versions up to 16 use the older names of 18, 23, 35 and 39;
    // "Unknown class" for an id neither table holds
    static const std::string& className(int16_t classId, GameVersion version);

    uint8_t Type = 10; // in tens in versions 0 to 4
    int16_t ID = -1;
    int32_t LanguageDLLName = 5000;     // uint16 in the file except in 38 to 40
    int32_t LanguageDLLCreation = 6000; // versions 4 and later; uint16 except in 38 to 40
    int16_t Class = -1;
    std::pair<int16_t, int16_t> StandingGraphic = {-1, -1}; // second from version 18
    int16_t DyingGraphic = -1;
    int16_t UndeadGraphic = -1;
    int8_t UndeadMode = 0;
    int16_t HitPoints = 1;
    float LineOfSight = 2.0f;
    std::array<float, 3> Size = {0, 0, 0}; // x, y, z
    int16_t TrainSound = -1;
    int16_t DamageSound = -1;       // versions 16 and later
    uint32_t WwiseTrainSoundID = 0; // versions 26 to 40, as are the other three 32-bit sound ids
    uint32_t WwiseDamageSoundID = 0;
    int16_t DeadUnitID = -1;
    int16_t BloodUnitID = -1; // versions 13 to 15 and 30 to 40
    int8_t SortNumber = 0;
    int8_t CanBeBuiltOn = 0;
    int16_t IconID = -1;
    int8_t HideInEditor = 0;
    int16_t OldPortraitPict = -1;
    int8_t Enabled = 1;
    int8_t Disabled = 0;                                         // versions 19 and later
    std::pair<int16_t, int16_t> PlacementSideTerrain = {-1, -1}; // versions 2 and later
    std::pair<int16_t, int16_t> PlacementTerrain = {-1, -1};
    std::pair<float, float> ClearanceSize = {0, 0}; // x, y
    int8_t HillMode = 0;
    int8_t FogVisibility = 0;
    int16_t TerrainRestriction = 0;
    int8_t FlyMode = 0;
    int16_t ResourceCapacity = 0;
    float ResourceDecay = 0;
    int8_t BlastDefenseLevel = 0;
    int8_t CombatLevel = 0;
    int8_t InteractionMode = 0;
    int8_t MinimapMode = 0;
    int8_t InterfaceKind = 0;
    float MultipleAttributeMode = 0;
    int32_t LanguageDLLHelp = 105000; // versions 5 and later, as are the fields down to ResourceGatherGroup
    int32_t LanguageDLLHotKeyText = 155000;
    int32_t HotKey = 16000;
    int8_t Recyclable = 0;
    int8_t CanBeGathered = 0;
    int8_t CreateDoppelgangerOnDeath = 0;
    int8_t ResourceGatherGroup = 0;
    uint8_t OcclusionMode = 0;  // versions 16 and later
    int8_t ObstructionType = 0; // versions 14, 15 and 17 on, as is ObstructionClass
    int8_t ObstructionClass = 0;
    uint8_t Trait = 0; // versions 20 and later, as are Civilization and Nothing
    int8_t Civilization = 0;
    int16_t Nothing = 0;
    int8_t SelectionEffect = 1; // versions 5 and later, as are the fields down to HPBarHeight
    uint8_t EditorSelectionColour = 52;
    std::pair<float, float> OutlineSize = {0, 0}; // x, y
    float HPBarHeight = 0;
    ResourceValue<float, signed char> ResourceStorages[3]; // three entries in every version, no count
    unit::DamageGraphicList DamageGraphics;
    int16_t SelectionSound = -1;
    int16_t DyingSound = -1;
    uint32_t WwiseSelectionSoundID = 0;
    uint32_t WwiseDyingSoundID = 0;
    int8_t OldAttackReaction = 0;
    int8_t ConvertTerrain = 0;
    RecordText Name; // length form in 0 to 7, 16 to 23, 41 on; debug string otherwise
    // (declared from here on so the record packs tighter; serializeObject gives the file's order)
    float Speed = 0;          // types 20 and up, not 90
    int16_t Unitline = -1;    // versions 41 and later, as is MinTechLevel
    int16_t CopyID = -1;      // versions 6 and later
    int16_t BaseID = -1;      // versions 17 and later
    int16_t TelemetryID = -1; // versions 12 to 15
    unit::Missile Missile;    // type 60
    int8_t MinTechLevel = -1;
    int8_t GarrisonCapacity = 0;
    uint8_t MinimapColor = 0;

private:
    // One optional part: null or one of its own, copied with the unit. A part made
    // while a record arena is active lives there (marked in the pointer's low bit) and is only
    // destroyed in place; it never changes owner, so a move out of such a unit copies it to the heap.
    template <typename P> class Held {
        static_assert(alignof(P) > 1, "the low bit of the pointer marks arena room");

    public:
        Held() = default;
        Held(const Held& other) : bits_(other.get() != nullptr ? heapCopy(*other.get()) : 0) {}
        Held(Held&& other) : bits_(other.pooled() ? heapCopy(std::move(*other.get())) : std::exchange(other.bits_, 0)) {}
        Held& operator=(const Held& other) {
            if (this != &other) {
                Held copy(other);
                std::swap(bits_, copy.bits_);
            }
            return *this;
        }
        Held& operator=(Held&& other) {
            if (this != &other) {
                Held taken(std::move(other));
                std::swap(bits_, taken.bits_);
            }
            return *this;
        }
        ~Held() { drop(); }

        P* get() const { return reinterpret_cast<P*>(bits_ & ~uintptr_t{1}); }
        // The part, made and given `version` first when there is none.
        P& make(GameVersion version) {
            if (bits_ == 0) {
                RecordArena* arena = RecordArena::active();
                void* room = arena != nullptr ? arena->allocate(sizeof(P), alignof(P)) : ::operator new(sizeof(P));
                P* made;
                try {
                    made = ::new (room) P();
                } catch (...) {
                    if (arena == nullptr) ::operator delete(room);
                    throw;
                }
                bits_ = reinterpret_cast<uintptr_t>(made) | (arena != nullptr ? 1 : 0);
                if constexpr (std::is_base_of_v<ISerializable, P>) made->setGameVersion(version);
            }
            return *get();
        }

    private:
        bool pooled() const { return (bits_ & 1) != 0; }
        template <typename From> static uintptr_t heapCopy(From&& from) {
            return reinterpret_cast<uintptr_t>(new P(std::forward<From>(from)));
        }
        void drop() {
            P* part = get();
            if (part == nullptr) return;
            if (pooled()) std::destroy_at(part);
            else delete part;
            bits_ = 0;
        }

        uintptr_t bits_ = 0;
    };

    // The default part of `version`, as a fresh part reads once given that version; one per version,
    // made on first use and never changed.
    template <typename P> static const P& defaultPart(GameVersion version);
    template <typename P> const P& heldOr(const Held<P>& held) const {
        const P* part = held.get();
        return part != nullptr ? *part : defaultPart<P>(gameVersion);
    }
    template <typename P> P& own(Held<P>& held) { return held.make(gameVersion); }

    // a 32-bit id kept in a uint16 field: serialised through its low bits, then widened without sign
    void serializeLow16(int32_t& id);

    Held<unit::Moving> moving_;
    Held<unit::Action> action_;
    Held<unit::Combat> combat_;
    Held<unit::Creatable> creatable_;
    Held<unit::Building> building_;
    RecordText name2_;
};

} // namespace tamber
