// Screens::TechTreeLayout records — the technology tree as techtree.json lists it: ages, buildings,
// units and researches with their requirement slots and follower lists, read into one Tree; and the
// process-wide master tree, read once and copied by everything that shows a civilisation's tree.
//
//   1. Records     Slot, AgeRecord, BuildingRecord, UnitRecord, ResearchRecord, Tree, the status values
//   2. Reading     ParseTree (the only reader of the file's format), AgeOf, the First* lookups
//   3. Master      Master, LoadMaster, ResetMaster
//
// The file is hostile input: a member of the wrong type, a slot that is not two integers, a top level
// that is no object, more than kMaxRecords records or a list longer than kMaxList refuse the whole file
// with a reason, and the master stays empty. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Screens::TechTreeLayout {

// ---------------------------------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------------------------------

// Slot kinds and status values.
enum SlotKind : int32_t { kAgeSlot = 0, kBuildingSlot = 1, kUnitSlot = 2, kResearchSlot = 3 };
enum Status : int32_t { kEmpty = 1, kNotYet = 2, kUnavailable = 3, kResearching = 4, kAvailable = 5 };

struct Slot {
    int32_t kind = 0;
    int32_t id = 0;
    bool operator==(const Slot&) const = default;
};

struct AgeRecord {
    int32_t id = -1;
    int32_t status = kNotYet;
    std::vector<int32_t> buildings;  // enter the tree in this age
    std::vector<int32_t> units;
    std::vector<int32_t> techs;
    std::vector<Slot> slots;
    bool operator==(const AgeRecord&) const = default;
};

struct BuildingRecord {
    int32_t id = -1;
    int32_t status = kNotYet;
    int32_t line_mode = 0;
    std::vector<int32_t> buildings;  // the next buildings of its line
    std::vector<int32_t> units;      // made here
    std::vector<int32_t> techs;      // researched here
    std::vector<Slot> slots;
    int32_t location = 0;            // chain depth, derived per civilisation
    int32_t name_string = -1;
    int32_t icon = -1;
    std::string name;
    bool operator==(const BuildingRecord&) const = default;
};

struct UnitRecord {
    int32_t id = -1;
    int32_t status = kNotYet;
    int32_t line_mode = 0;
    int32_t upper_building = -1;     // the building in whose column it stands
    int32_t required_research = -1;
    std::vector<int32_t> units;      // its upgrades
    std::vector<Slot> slots;
    int32_t location = 0;
    int32_t name_string = -1;
    int32_t icon = -1;
    std::string name;
    bool operator==(const UnitRecord&) const = default;
};

struct ResearchRecord {
    int32_t id = -1;
    int32_t status = kNotYet;
    int32_t line_mode = 0;
    int32_t upper_building = -1;
    std::vector<int32_t> buildings;
    std::vector<int32_t> units;
    std::vector<int32_t> techs;      // follower researches
    std::vector<Slot> slots;
    int32_t location = 0;
    int32_t name_string = -1;
    int32_t icon = -1;
    std::string name;
    bool operator==(const ResearchRecord&) const = default;
};

// A value: copying duplicates every record.
struct Tree {
    std::vector<AgeRecord> ages;
    std::vector<BuildingRecord> buildings;
    std::vector<UnitRecord> units;
    std::vector<ResearchRecord> researches;
    int32_t civ = -1;  // the civilisation it was derived for; -1 in the master
    bool operator==(const Tree&) const = default;
};

// ---------------------------------------------------------------------------------------------------
// 2. Reading
// ---------------------------------------------------------------------------------------------------

inline constexpr const char* kPath = "../assets/extracted_data/techtree.json";
inline constexpr size_t kMaxRecords = 4096;        // of all four kinds together
inline constexpr size_t kMaxList = 256;            // ids of one list, slots of one record (the sample needs 23)
inline constexpr size_t kMaxFileBytes = 16u << 20;

// The file's text into out (replaced only on success). Missing members take their defaults, a number
// with a fraction its integer part. False with a short reason on any fault named above.
bool ParseTree(std::string_view text, Tree& out, std::string* reason = nullptr);

// The age a record belongs to: the id of its first age slot, -1 without one.
int32_t AgeOf(const std::vector<Slot>& slots);

// The first record of a kind with the id; null when there is none.
const AgeRecord* FirstAge(const Tree& tree, int32_t id);
BuildingRecord* FirstBuilding(Tree& tree, int32_t id);
const BuildingRecord* FirstBuilding(const Tree& tree, int32_t id);
UnitRecord* FirstUnit(Tree& tree, int32_t id);
const UnitRecord* FirstUnit(const Tree& tree, int32_t id);
ResearchRecord* FirstResearch(Tree& tree, int32_t id);
const ResearchRecord* FirstResearch(const Tree& tree, int32_t id);

// ---------------------------------------------------------------------------------------------------
// 3. Master
// ---------------------------------------------------------------------------------------------------

// The process-wide master tree: empty until a load succeeds.
const Tree& Master();

// Reads the file into the master while the master has no ages; a file that cannot be opened or is
// refused writes one "[TechTree] " line to standard error and leaves the master as it was.
void LoadMaster(const std::string& path = kPath);

// The master emptied (tests).
void ResetMaster();

} // namespace Screens::TechTreeLayout
