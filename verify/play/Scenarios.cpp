// "scenario": the demonstration scenario and the five campaigns read field by field, started and
// played as their triggers say; a scenario game saved, loaded and recorded; the campaign progress book.
// One verdict runs through every sub-check and keeps the first failure.
#include "verify/play/Index.h"
#include "verify/play/Scenarios.h"
#include "verify/kit/Scratch.h"
#include "verify/kit/Shared.h"

#include "ai/brain/Brain.h"
#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "net/Recording.h"
#include "save/Save.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/campaign/Progress.h"
#include "scenario/file/Reader.h"
#include "scenario/Setup.h"
#include "scenario/world/Triggers.h"
#include "sim/Ages.h"
#include "sim/Players.h"
#include "sim/Stances.h"
#include "sim/UnitService.h"
#include "sim/match/Techs.h"
#include "sim/match/Victory.h"
#include "sim/world/Digest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Verify {

using std::to_string;

// Compares parsed scenario and campaign files with fixed expected values, then starts short games
// from them and inspects the world after a set number of steps. CheckScenario runs the sub-checks
// in order and stops at the first that fails, so later ones build on facts proved earlier, such as
// trigger counts and map sizes. The command queue is shared by the whole process, which is why
// games are bracketed by DrainScenarios. World positions are the file's map given a quarter turn:
// on a map n tiles wide, file tile (x, y) becomes grid tile (y, n - 1 - x). Sixty-two steps count
// as one second.
bool CarriedCondition(int32_t kind) { return kind >= 0 && kind < 20 && ((0xEBF7Au >> kind) & 1u) != 0; }
// Kinds 1 to 21 and 23 count as carried out, so 0, 22 and everything from 24 up do not. Judge uses
// this to find an effect in the files that the game would not perform.
bool CarriedEffect(int32_t kind) { return (kind >= 1 && kind <= 21) || kind == 23; }

// Adds one loaded file to the running tally, which CheckFiles compares with its totals after the
// last file. Only a wrong version goes to the verdict here; a kind that is not carried out is
// merely noted in the tally.
void Judge(Verdict& verdict, Tally& tally, const Scenario::File& file, const std::string& name) {
    ++tally.scenarios;
    if (file.version != "1.18" || file.body_version_hundredths != 120 || file.trigger_version_tenths != 16)
        verdict.Fail(name + " is not version 1.18 / 1.20 / 1.6");
    for (const Scenario::Trigger& t : file.triggers) {
        ++tally.triggers;
        for (const Scenario::Condition& c : t.conditions) {
            ++tally.conditions;
            // The mask in CarriedCondition has a bit for each kind from 0 to 19, and the bits for
            // 0, 2, 7, 14 and 16 are clear. Kind 5, which the demonstration's warning uses, has
            // its bit set. A later find overwrites an earlier one, so the message names the last
            // such kind met.
            if (!CarriedCondition(c.kind)) tally.notCarried = "condition " + to_string(c.kind);
        }
        for (const Scenario::Effect& e : t.effects) {
            ++tally.effects;
            if (!CarriedEffect(e.kind)) tally.notCarried = "effect " + to_string(e.kind);
        }
    }
}

// Makes text from a file fit to print: well-formed UTF-8 is copied, every other byte becomes a
// question mark, and the result is at most 64 bytes long.
std::string Printable(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size() && out.size() < 64) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length: 110xxxxx means two bytes, 1110xxxx three,
        // 11110xxx four. A stray continuation byte or any other pattern gives 0 and is rejected.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test must come before the loop below, which reads the following bytes; a
        // sequence cut off by the end of the string is refused without reading past it.
        bool good = len > 0 && i + len <= s.size();
        for (size_t k = 1; good && k < len; ++k) good = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
        // Control characters, line breaks and tabs included, are refused although they are valid
        // single bytes, so a name cannot break up the line it is printed on.
        if (good && len == 1 && (c < 0x20 || c == 0x7F)) good = false;
        if (good && len >= 3) {
            uint32_t cp = c & (len == 3 ? 0x0F : 0x07);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            // Refuses overlong forms, surrogates and values above the Unicode range. For example
            // E0 80 80 decodes to 0, below the 0x800 a three-byte form must reach, so it is
            // rejected.
            good = (len == 3 ? cp >= 0x800 : cp >= 0x10000) && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (good && len == 2) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9 and pass; C2 85 gives 0x85 and is
            // refused.
            const uint32_t cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            good = cp >= 0xA0;  // neither overlong nor one of the C1 controls
        }
        // Stops before a character that would not fit whole, so the output never ends in half a
        // sequence. With 62 bytes written, a three-byte character ends the text at 62.
        if (good && out.size() + len > 64) break;
        if (!good) {
            out += '?';
            // Only one byte is skipped after a bad one, so decoding can pick up again at the very
            // next byte. C2 85 therefore yields two question marks, since 85 alone is no lead byte
            // either.
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    return out;
}

// Reads the sweep length as a plain decimal from 0 to 3600. Anything else is reported on stderr
// and gives 0, which the caller cannot tell from a written 0: in both cases the sweep still runs,
// just without extra time.
int64_t SweepSeconds(const char* value) {
    // strtoll does not clear errno when it succeeds, so an old error would otherwise look like an
    // overflow in this number.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(value, &end, 10);
    const bool digits = value[0] >= '0' && value[0] <= '9';  // no sign, no blank
    // "12x" fails because the parse stops at the x, an empty value fails the digit test, and a
    // number too large for long long sets errno. The digit test is needed as strtoll itself would
    // accept " 5", "+5" and "-5".
    if (!digits || errno != 0 || *end != '\0' || n > 3600) {
        std::fprintf(stderr, "[Verify] RSG_SCENARIO_SWEEP ignored: %s\n", Printable(value).c_str());
        return 0;
    }
    return n;
}

namespace {

// The civilisation, age and number of placed objects one player must have in the file.
// CheckDemoFile judges civ and age for players 1 to 5 only, but the object count for all nine.
struct DemoSeat {
    int32_t civ, age;
    size_t units;
};
// Players 0 to 8 as the file must hold them (nature's civilisation and age are not judged).
constexpr DemoSeat kDemoSeats[9] = {{0, 0, 4352}, {2, 4, 665}, {9, 3, 253}, {2, 0, 6}, {5, 3, 265},
                                    {4, 2, 89},  {0, 0, 0},    {0, 0, 0},   {0, 0, 0}};

// Empties the process-wide command queue and throws the commands away, so that what one game left
// behind cannot be carried out in the next.
void DrainScenarios() { (void)Core::CommandQueue::Get().PopAllCommands(); }

// A scenario's setup with no computer player in any slot.
Core::GameSetup Quiet(Core::GameSetup setup) {
    // The setup is a copy, so a caller can still check the computer seats of its own. Without
    // computer players, the changes in the world come from the triggers and from what the check
    // itself does.
    for (auto& p : setup.players) p.computer = 0;
    return setup;
}

// Points into the trigger state of the registry, or is null when the game has no trigger state or
// the index is past its end. Fired and On turn that null into false, so a missing trigger reads as
// neither fired nor enabled.
const ECS::Triggers::Status* StatusOf(const ECS::Registry& registry, uint64_t i) {
    const ECS::Triggers::State* state = ECS::Triggers::Read(registry);
    return state && i < state->status.size() ? &state->status[i] : nullptr;
}
bool Fired(const ECS::Registry& registry, uint64_t i) {
    const auto* s = StatusOf(registry, i);
    return s && s->fired;
}
bool On(const ECS::Registry& registry, uint64_t i) {
    const auto* s = StatusOf(registry, i);
    return s && s->enabled;
}
// Looks for one displayed line that matches in every field. Its text must also be the string
// table's text for that id and not be empty; otherwise an id missing from the table could match a
// blank line.
bool ShownLine(const ECS::Registry& registry, uint8_t kind, int32_t id, std::string_view sound, int32_t trigger) {
    const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(registry);
    if (!display) return false;
    for (const ECS::Triggers::Shown& line : display->lines)
        if (line.kind == kind && line.string_id == id && line.sound_file == sound && line.trigger_index == trigger &&
            !line.text.empty() && line.text == Core::Strings::Get(id))
            return true;
    return false;
}

size_t PlacedCount(const ECS::Registry& registry) {
    const ECS::Triggers::State* state = ECS::Triggers::Read(registry);
    return state ? state->placed.size() : 0;
}

// Entities of the player standing on the area's tiles (a position's tile is its rounded value).
int CountIn(const ECS::Registry& registry, uint8_t player, const Scenario::Area& area) {
    // The corners of an area may come in either order, so they are sorted first. Both ends are
    // included in the count.
    const int64_t x0 = std::min(area.x0, area.x1), x1 = std::max(area.x0, area.x1);
    const int64_t y0 = std::min(area.y0, area.y1), y1 = std::max(area.y0, area.y1);
    int n = 0;
    using namespace ECS::Components;
    for (ECS::Entity e : registry.View<Identity, Owner, Transform>()) {
        if (registry.Get<Owner>(e).player != player) continue;
        const Vector2D at = registry.Get<Transform>(e).position;
        // Positions are fixed-point with 32 fraction bits, so adding half a unit before the shift
        // rounds to the nearest tile: 64.5 becomes 65, while 64.25 stays 64.
        const int64_t tx = (at.x.raw + 0x80000000LL) >> 32, ty = (at.y.raw + 0x80000000LL) >> 32;
        if (tx >= x0 && tx <= x1 && ty >= y0 && ty <= y1) ++n;
    }
    return n;
}

int CountUnits(const ECS::Registry& registry, int32_t unit, uint8_t player) {
    int n = 0;
    using namespace ECS::Components;
    for (ECS::Entity e : registry.View<Identity, Owner>())
        if (registry.Get<Identity>(e).unit == unit && registry.Get<Owner>(e).player == player) ++n;
    return n;
}

// Compares the raw fixed-point values exactly, without tolerance, so it suits objects that have
// not yet moved. The null and validity tests come first because the component lookups need a live
// entity.
bool Standing(const ECS::Registry& registry, ECS::Entity e, int64_t x, int64_t y) {
    using ECS::Components::Transform;
    if (e == ECS::kNull || !registry.Valid(e) || !registry.Has<Transform>(e)) return false;
    const Vector2D at = registry.Get<Transform>(e).position;
    return at.x.raw == x && at.y.raw == y;
}
// Gives -1 for an entity without an Identity, which matches no real unit. It does not test that
// the entity is valid; callers put Standing before it in the same condition, and that test does.
int32_t UnitOf(const ECS::Registry& registry, ECS::Entity e) {
    return registry.Has<ECS::Components::Identity>(e) ? registry.Get<ECS::Components::Identity>(e).unit : -1;
}
int OwnerOfScenarios(const ECS::Registry& registry, ECS::Entity e) {
    return registry.Has<ECS::Components::Owner>(e) ? registry.Get<ECS::Components::Owner>(e).player : -1;
}

// An ordinary unit of the rules (a living unit) that the file does not keep inside a building.
bool Walker(const Scenario::Unit& u) {
    const Core::Rules::UnitRules* rules = Core::Rules::Unit(u.type);
    return rules && rules->type == 70 && u.garrison < 0;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The trigger's name as the file gives it, for the messages.
std::string NameOf(const Scenario::File& file, size_t i) {
    return i < file.triggers.size() ? file.triggers[i].name : "trigger " + to_string(i);
}

// A campaign's member name (stem), or the fallback when the campaign does not read.
std::string StemOf(const char* path, int index, const char* fallback) {
    Scenario::Campaign c;
    if (Scenario::LoadCampaign(path, c) && index < static_cast<int>(c.members.size()))
        return c.members[static_cast<size_t>(index)].name;
    return fallback;
}

// The hero of the first campaign: its escort's name as the string table gives it, less "'s Escort".
std::string HeroOf(const Scenario::File& file) {
    const std::string escort = Scenario::Show(file.players[1].name, file.players[1].name_id);
    const std::string tail = "'s Escort";
    // The name must be longer than the tail, so something is left after the cut. A name without
    // the tail comes back whole, and CheckCampaigns relies on that to notice it.
    if (escort.size() > tail.size() && escort.compare(escort.size() - tail.size(), tail.size(), tail) == 0)
        return escort.substr(0, escort.size() - tail.size());
    return escort;
}

// True only if something follows the prefix: "1. " by itself fails, so a title that is a bare
// number does not pass. Starting rfind at 0 limits the search to the beginning of the string.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0 && s.size() > std::string(prefix).size(); }

} // namespace

// Judges the parsed file alone, before any game is built from it. DemoGame later checks that the
// same values arrive in the world, so a failure here points to the reader and one there to the
// setup.
void CheckDemoFile(Verdict& v, const Scenario::File& f) {
    v.Expect(f.width == 168 && f.height == 168, "DEMO.SCN is not 168 by 168");
    for (size_t i = 1; i <= 8; ++i) {
        const Scenario::Player& p = f.players[i];
        const std::string who = "DEMO.SCN's player " + to_string(i);
        v.Expect(p.active == (i <= 5 ? 1 : 0), who + " active wrongly");
        v.Expect(p.human == (i == 1 ? 1 : 0), who + " human wrongly");
        if (i <= 5) {
            v.Expect(p.civ == kDemoSeats[i].civ, who + " civ wrong");
            v.Expect(p.age == kDemoSeats[i].age, who + " age wrong");
        }
    }
    for (size_t j = 0; j <= 8; ++j) {
        const size_t n = f.players[j].units.size();
        v.Expect(n == kDemoSeats[j].units, "DEMO.SCN's player " + to_string(j) + " has " + to_string(n) +
                                               " units, not " + to_string(kDemoSeats[j].units));
    }
    const std::array<int32_t, 4> stock = {650, 400, 223, 120};
    // DemoGame finds two of these again in the running game: the first, 650, as player 4's food
    // and the third, 223, as its stone.
    v.Expect(f.players[4].stockpiles == stock, "DEMO.SCN's player 4 stockpiles wrong");
    // Stances run one way: player 1 already holds 3 towards player 4, while player 4 holds 0
    // towards player 1. The second value has to start at 0, because DemoGame expects a trigger to
    // change it to 3.
    v.Expect(f.players[1].stances[4] == 3 && f.players[4].stances[1] == 0, "DEMO.SCN's stances wrong");
    // Searches every player's list, so an object filed under the wrong owner is found and refused
    // rather than reported as absent. The first object with the id settles the answer.
    const auto placed = [&](int32_t id, size_t player, int32_t unit, int64_t x, int64_t y) {
        for (size_t j = 0; j <= 8; ++j)
            for (const Scenario::Unit& u : f.players[j].units)
                if (u.id == id) return j == player && u.type == unit && u.x.raw == x && u.y.raw == y;
        return false;
    };
    // The upper 32 bits are whole tiles: 0x80 is 128 and 0x41 is 65. In the farm's values below,
    // the lower half 0x80000000 adds one half, so 0x5D80000000 is 93.5.
    v.Expect(placed(10391, 5, 84, 0x8000000000LL, 0x4100000000LL),
             "DEMO.SCN's unit 10391 is not player 5's Market at (128, 65)");
    v.Expect(placed(7556, 1, 50, 0x5D80000000LL, 0x6680000000LL),
             "DEMO.SCN's unit 7556 is not player 1's Farm at (93.5, 102.5)");
    v.Expect(f.triggers.size() == 6, "DEMO.SCN has not 6 triggers");
    // Expect only records the failure and carries on, so this return is what keeps the code below
    // from indexing a trigger that is not there.
    if (f.triggers.size() != 6) return;
    const Scenario::Trigger& t = f.triggers[1];
    const Scenario::Area area{65, 0, 81, 23};
    v.Expect(t.conditions.size() == 1 && t.conditions[0].kind == 5 && t.conditions[0].amount == 1 &&
                 t.conditions[0].player == 1 && t.conditions[0].area == area,
             "DEMO.SCN's \"Warning from p4\" condition misread");
    v.Expect(t.effects.size() == 1 && t.effects[0].kind == 20 && t.effects[0].string_id == 47018 &&
                 t.effects[0].sound_file == "d1a" && t.effects[0].display_time == 10,
             "DEMO.SCN's \"Warning from p4\" effect misread");
    v.Expect(t.name == "Warning from p4", "DEMO.SCN's trigger 1 is not \"Warning from p4\"");
}

namespace {

// Loads every scenario once and tallies them all. One unreadable file ends the check at once, as
// the totals could no longer come out right.
void CheckFiles(Verdict& v) {
    Tally tally;
    Scenario::File demo;
    std::string error;
    // The index -1 stands for a scenario file of its own; a campaign's members are loaded with
    // their index from 0.
    if (!Scenario::Load(kDemoPath, -1, demo, &error)) {
        v.Fail("DEMO.SCN unread: " + error);
        return;
    }
    Judge(v, tally, demo, "DEMO.SCN");
    for (const char* path : kCampaigns) {
        Scenario::Campaign campaign;
        if (!Scenario::LoadCampaign(path, campaign, &error)) {
            v.Fail(std::string(path) + " unread: " + error);
            return;
        }
        for (size_t k = 0; k < campaign.members.size(); ++k) {
            Scenario::File file;
            if (!Scenario::Load(path, static_cast<int>(k), file, &error)) {
                v.Fail(campaign.members[k].file_name + " unread: " + error);
                return;
            }
            Judge(v, tally, file, campaign.members[k].file_name);
        }
    }
    // The demonstration scenario counts as one, so the five campaigns must hold 31 members between
    // them.
    v.Expect(tally.scenarios == 32, "not 32 scenarios on the disc: " + to_string(tally.scenarios));
    v.Expect(tally.triggers == 576 && tally.conditions == 570 && tally.effects == 1202,
             "the triggers counted " + to_string(tally.triggers) + "/" + to_string(tally.conditions) + "/" +
                 to_string(tally.effects) + ", not 576/570/1202");
    v.Expect(tally.notCarried.empty(), "a " + tally.notCarried + " the disc uses is not carried out");
}

// The sample disc's first campaign, by its title in the string table.
constexpr std::string_view kFirstCampaignTitle = "The Long Road";

void CheckCampaigns(Verdict& v) {
    std::string error;
    Scenario::Campaign cam1;
    if (!Scenario::LoadCampaign(kCampaigns[0], cam1, &error)) {
        v.Fail("cam1.cpn unread: " + error);
        return;
    }
    const auto& m = cam1.members;
    // The empty case is caught here, and in the condition below the size test stands before m[0]
    // and m[5] are used, so a short campaign fails the check instead of reading past the end.
    const std::string stem = m.empty() ? "" : m[0].name;
    v.Expect(cam1.name == "cam1" && m.size() == 6 && !stem.empty() && m[0].file_name == stem + ".scn" &&
                 m[5].file_name == m[5].name + ".scn" && !m[5].name.empty(),
             "cam1.cpn's contents misread");
    // Member indexes start at 0 but the titles count from 1, so index 5 must have a title
    // beginning with "6. ".
    const Scenario::CampaignStrings ids = Scenario::StringsOf(cam1);
    // The titles are the string table's: each must be there, and the scenario titles numbered.
    v.Expect(ids.label == 34928 && Core::Strings::Get(ids.title) == kFirstCampaignTitle &&
                 StartsWith(Core::Strings::Get(Scenario::ScenarioString(cam1, 0)), "1. ") &&
                 StartsWith(Core::Strings::Get(Scenario::ScenarioString(cam1, 5)), "6. "),
             "cam1's campaign strings wrong");
    Scenario::Campaign cam8;
    if (!Scenario::LoadCampaign(kCampaigns[4], cam8, &error)) {
        v.Fail("cam8.cpn unread: " + error);
        return;
    }
    const Scenario::CampaignStrings ids8 = Scenario::StringsOf(cam8);
    // The title must differ from the first campaign's, which shows that the string ids are worked
    // out for each campaign and not shared. Seven members make index 6 the last one.
    v.Expect(cam8.members.size() == 7 && !Core::Strings::Get(ids8.title).empty() &&
                 Core::Strings::Get(ids8.title) != Core::Strings::Get(ids.title) &&
                 StartsWith(Core::Strings::Get(Scenario::ScenarioString(cam8, 6)), "7. "),
             "cam8's strings wrong");

    Scenario::File f;
    if (!Scenario::Load(kCampaigns[0], 0, f, &error)) {
        v.Fail(stem + " unread: " + error);
        return;
    }
    v.Expect(f.width == 144 && f.height == 144, stem + " is not 144 by 144");
    // Indexed by player number; the entry for 0 is a filler, since the loop starts at 1.
    const int32_t civs[7] = {0, 2, 2, 2, 2, 2, 1};
    for (size_t i = 1; i <= 6; ++i)
        v.Expect(f.players[i].active && f.players[i].civ == civs[i] && f.players[i].human == (i == 1),
                 stem + "'s player " + to_string(i) + " misread");
    v.Expect(!f.players[7].active, stem + "'s player 7 active");
    // These are the file's own coordinates. CheckFirstMission expects the same point after the
    // turn, at (80, 2).
    v.Expect(f.view_x == 141 && f.view_y == 80, stem + "'s view is not on (141, 80)");
    v.Expect(f.texts[0].string_id == 44706 && !Core::Strings::Get(44706).empty() &&
                 Scenario::Show(f.texts[0].text, 44706) == Core::Strings::Get(44706) && f.texts[1].string_id == 44707,
             stem + "'s instructions misread");
    // HeroOf cuts the tail and this line puts it back, so the comparison fails when the name never
    // had it. The tail is nine characters long, so a size above 9 means that a hero's name stands
    // before it.
    const std::string escort = HeroOf(f) + "'s Escort";
    v.Expect(Scenario::Show(f.players[1].name, f.players[1].name_id) == escort && escort.size() > 9,
             stem + "'s player 1 is not " + escort);
}

// The demonstration game: the map turned, the objects in their places, the triggers firing when they
// should, then a saved and loaded twin kept in step.
void DemoGame(Verdict& v) {
    Core::GameSetup setup = Core::DefaultSetup();
    std::string error;
    if (!Scenario::SetupFor(kDemoPath, -1, setup, &error)) {
        v.Fail("DEMO.SCN gave no lobby: " + error);
        return;
    }
    const auto& s = setup.players;
    // Tested on the setup as it came from the file, since Quiet clears the computer seats in the
    // copy that starts the game.
    v.Expect(!s[1].computer && s[2].computer && s[5].computer && !s[6].present && s[4].civilisation == 5 &&
                 s[1].starting_age == 4 && setup.map_tiles == 168,
             "DEMO.SCN's lobby wrong");
    Scenario::File file;
    if (!Scenario::Load(kDemoPath, -1, file, &error)) {
        v.Fail("DEMO.SCN unread: " + error);
        return;
    }
    ECS::Simulation a;
    if (!StartGame(a, Quiet(setup))) {
        v.Fail("DEMO.SCN's game could not be started");
        return;
    }
    const ECS::Registry& r = a.registry;
    const Physics::Grid& g = a.grid;
    v.Expect(g.width == 168 && g.height == 168, "DEMO.SCN's world is not 168 by 168");
    size_t fileForest = 0, gridForest = 0;
    // The file uses five terrain numbers for forest, 10 and 18 to 21, and the grid a single one,
    // 13. Only the totals are compared, so the turn of the map does not matter here; at least one
    // tile is required so that two empty counts cannot agree.
    for (uint8_t t : file.terrain) fileForest += (t == 10 || (t >= 18 && t <= 21)) ? 1 : 0;
    for (const auto& tile : g.tiles) gridForest += static_cast<int>(tile.terrain) == 13 ? 1 : 0;
    v.Expect(fileForest >= 1 && fileForest == gridForest,
             "DEMO.SCN's forest tiles " + to_string(gridForest) + ", the file's " + to_string(fileForest));
    // The sizes are settled first because the loops index both maps with a fixed 168. Once turned
    // is false, both loops end.
    bool turned = g.width == 168 && g.height == 168 && file.elevation.size() == 168u * 168u;
    for (int y = 0; turned && y < 168; ++y)
        for (int x = 0; turned && x < 168; ++x)
            turned = g.GetTile(x, y).elevation == file.elevation[static_cast<size_t>(x * 168 + (167 - y))];
    v.Expect(turned, "DEMO.SCN's elevation not the file's");
    size_t units = 0;
    // Nature and the five active players add up to 4352 + 665 + 253 + 6 + 265 + 89 = 5630 objects,
    // and each must have been placed.
    for (size_t j = 0; j <= 5; ++j) units += file.players[j].units.size();
    const size_t placed = PlacedCount(r);
    v.Expect(placed == units, "DEMO.SCN placed " + to_string(placed) + " of " + to_string(units) + " units");
    // The farm stands at (93.5, 102.5) in the file, in the middle of tile (93, 102). Turned, that
    // is x = 102 and y = 167 - 93 = 74, a whole number because the grid has its tile centres
    // there.
    const ECS::Entity farm = ECS::Triggers::EntityOf(r, 7556);
    v.Expect(Standing(r, farm, 102LL << 32, 74LL << 32) && UnitOf(r, farm) == 50 && OwnerOfScenarios(r, farm) == 1,
             "DEMO.SCN's farm 7556 not on its tile, the file's (93, 102) turned to (102, 74)");
    // The market lies on a tile corner in the file, so the turn gives (64.5, 39.5). It is expected
    // on whole tiles with the halves rounded up, at (65, 40).
    const ECS::Entity market = ECS::Triggers::EntityOf(r, 10391);
    v.Expect(Standing(r, market, 65LL << 32, 40LL << 32) && OwnerOfScenarios(r, market) == 5,
             "DEMO.SCN's market 10391 not on its tile, the file's (128, 65) turned to (65, 40)");
    int walkers = 0;
    for (const Scenario::Unit& u : file.players[1].units) {
        if (walkers >= 50) break;
        if (!Walker(u)) continue;
        ++walkers;
        const ECS::Entity e = ECS::Triggers::EntityOf(r, u.id);
        // The same turn without rounding, since walking units keep their exact place: x is the
        // file's y less one half, and y is 167.5 less the file's x. This holds only until the
        // first step, after which units may move.
        const int64_t x = u.y.raw - 0x80000000LL, y = (int64_t{167} << 32) + 0x80000000LL - u.x.raw;
        v.Expect(Standing(r, e, x, y) && UnitOf(r, e) == u.type, "DEMO.SCN's unit " + to_string(u.id) + " not where the file put it");
    }
    // Makes sure the loop above really compared fifty units; a list with few or no walkers would
    // otherwise pass without testing anything.
    v.Expect(walkers >= 50, "DEMO.SCN has too few units of player 1 to check");
    const ECS::Players::Player* p4 = ECS::Players::Find(r, 4);
    namespace Slots = ECS::Players::Slots;
    v.Expect(p4 && p4->civilisation == 5 && ECS::Players::Resource(*p4, Slots::kFood) == Core::Fixed32::FromInt(650) &&
                 ECS::Players::Resource(*p4, Slots::kStone) == Core::Fixed32::FromInt(223),
             "DEMO.SCN's player 4 does not start as the file says");
    v.Expect(ECS::Techs::Age(r, 2) == 3 && ECS::Techs::Age(r, 3) == 0 && ECS::Techs::Age(r, 5) == 2,
             "DEMO.SCN's players not in their ages");
    v.Expect(ECS::Diplomacy::StanceOf(r, 1, 4) == 3 && ECS::Diplomacy::StanceOf(r, 4, 1) == 0,
             "DEMO.SCN's stances not the file's");
    // Checked before the first step, so that finding the technology afterwards proves the trigger
    // granted it.
    v.Expect(!ECS::Techs::Researched(r, 4, 140), "player 4 has Guard Tower before its trigger");

    DrainScenarios();
    // 124 steps are two seconds of game time.
    Step(a, 124);
    // A trigger that has fired is expected to be switched off too, so both flags are tested.
    v.Expect(Fired(r, 0) && !On(r, 0), "DEMO.SCN's \"Task p1 Trade units\" did not fire");
    v.Expect(ECS::Techs::Researched(r, 4, 140), "\"Task p1 Trade units\" did not research Guard Tower");
    bool trading = false;
    for (ECS::Entity e : r.View<ECS::Components::Trader, ECS::Components::Owner>())
        trading = trading || r.Get<ECS::Components::Owner>(e).player == 1;
    v.Expect(trading, "\"Task p1 Trade units\" sent no trade unit to trade");
    // Both triggers must be waiting, enabled but not fired, while nobody is near. Without this,
    // their firing after the villager appears would prove nothing about their conditions.
    v.Expect(On(r, 1) && On(r, 2) && !Fired(r, 1) && !Fired(r, 2),
             "DEMO.SCN's warnings fired with nobody near " + Scenario::Show(file.players[4].name, file.players[4].name_id));

    const int32_t villager = Core::ConfigManager::Get().GetUnitIdByName("VMBAS");
    // Grid tile (10, 97) is file tile (70, 10), because 167 - 97 = 70. That lies inside the area
    // of "Warning from p4", which runs from 65 to 81 and from 0 to 23.
    if (villager >= 0) ECS::Units::Spawn(a.registry, villager, 1, Centre(10, 97));
    Step(a, 124);
    v.Expect(Fired(r, 1) && ShownLine(r, 0, 47018, "d1a", 1),
             "\"Warning from p4\" did not show its instruction when player 1 came near");
    v.Expect(Fired(r, 2) && ECS::Diplomacy::StanceOf(r, 4, 1) == 3,
             "\"P4 declares war\" did not make player 4 player 1's enemy");
    bool marching = false;
    {
        using namespace ECS::Components;
        for (ECS::Entity e : r.View<Path, Owner, Transform>()) {
            if (r.Get<Owner>(e).player != 4) continue;
            const Path& path = r.Get<Path>(e);
            if (!path.destinationSet) continue;
            // The difference of two positions has 32 fraction bits and its square has 64, so even
            // one tile squared is too large for int64_t. Hence the 128-bit type.
            const __int128 dx = path.destination.x.raw - (int64_t{17} << 32);
            const __int128 dy = path.destination.y.raw - (int64_t{82} << 32);
            const __int128 d2 = ((dx * dx) >> 32) + ((dy * dy) >> 32);
            // Accepts a destination within two tiles of the target, as the squared distance may be
            // at most 4. One tile off both ways gives 2 and passes; three tiles off one way gives
            // 9 and does not.
            marching = marching || d2 <= (__int128{4} << 32);
        }
    }
    v.Expect(marching, "\"P4 declares war\" sent none of player 4's army to the file's (85, 17), the grid's (17, 82)");
    v.Expect(On(r, 3) && !Fired(r, 3), "\"p4 gives up\" fired with nobody on its ground");

    std::vector<uint8_t> bytes;
    ECS::Simulation b;
    // The twin is never passed to StartGame; it gets the game data here and its whole state from
    // the save.
    UseGameData(b);
    std::string why;
    // An empty reason means success. The branch below fills in a general message when the read
    // fails without giving one, so a failure cannot go unnoticed.
    if (!Save::Write(a, bytes)) why = "the save could not be written";
    else if (!Save::Read(b, bytes, &why) && why.empty()) why = "the save could not be read";
    if (!why.empty()) {
        v.Fail("a scenario game did not save and load: " + why);
        DrainScenarios();
        return;
    }
    const ECS::Triggers::State* sa = ECS::Triggers::Read(a.registry);
    const ECS::Triggers::State* sb = ECS::Triggers::Read(b.registry);
    // The null tests come before anything is dereferenced, and the status lists must be equally
    // long before the loop below indexes both with one counter.
    bool same = sa && sb && sa->status.size() == sb->status.size() && sa->placed.size() == sb->placed.size() &&
                ECS::Triggers::ScenarioOf(b.registry) && ECS::Triggers::ReadDisplay(a.registry) &&
                ECS::Triggers::ReadDisplay(b.registry) &&
                ECS::Triggers::ReadDisplay(a.registry)->lines.size() == ECS::Triggers::ReadDisplay(b.registry)->lines.size();
    for (size_t i = 0; same && i < sa->status.size(); ++i)
        same = sa->status[i].enabled == sb->status[i].enabled && sa->status[i].fired == sb->status[i].fired &&
               sa->status[i].timer_ms == sb->status[i].timer_ms;
    v.Expect(same, "the loaded scenario game's triggers are not the saved ones");
    // Both games take 186 steps side by side and are compared after every thirtieth, beginning
    // with the first. The loop ends at the first difference, as a drifted game would not come back
    // into step.
    for (int k = 0; k < 186 && v.Ok(); ++k) {
        a.Update(ECS::kStepMs);
        b.Update(ECS::kStepMs);
        if (k % 30 == 0)
            v.Expect(ECS::Digest::Of(a.registry) == ECS::Digest::Of(b.registry),
                     "the loaded scenario game drifted from the one never stopped");
    }
    DrainScenarios();
}

// Plays the first mission on three difficulties, each in a fresh world. All three test the trigger
// that clears the camp; only 3, placed last, goes on to the timed trigger, the hero's death and
// the end of the game.
void CheckFirstMission(Verdict& v) {
    const char* path = kCampaigns[0];
    const std::string stem = StemOf(path, 0, "cam1.cpn's first scenario");
    Core::GameSetup setup = Core::DefaultSetup();
    std::string error;
    Scenario::File file;
    if (!Scenario::SetupFor(path, 0, setup, &error) || !Scenario::Load(path, 0, file, &error)) {
        v.Fail(stem + " gave no lobby: " + error);
        return;
    }
    const std::string hero = HeroOf(file);
    const std::string escort = hero + "'s escort";
    const std::string campers = Scenario::Show(file.players[2].name, file.players[2].name_id);
    const Scenario::Area camp{65, 62, 69, 65};
    for (int c : {2, 4, 3}) {
        setup.difficulty = c;
        ECS::Simulation w;
        if (!StartGame(w, Quiet(setup))) {
            v.Fail(stem + "'s game could not be started");
            return;
        }
        const ECS::Registry& r = w.registry;
        const int before = CountIn(r, 2, camp);
        v.Expect(before > 0, stem + " has no " + campers + " on the camp's ground");
        // The map is 144 tiles wide, so the file's (141, 80) turns to x = 80 and y = 143 - 141 =
        // 2.
        v.Expect(!w.starts.empty() && w.starts[0].first == 80 && w.starts[0].second == 2,
                 stem + "'s game does not open on " + escort + ", the file's (141, 80) turned");
        v.Expect(!ECS::Techs::Researched(r, 1, 374), escort + " has tech 374 before its trigger");
        DrainScenarios();
        Step(w, 2);
        // Two steps are enough for the trigger to act, and too few for much else to happen, so a
        // changed count can be put down to it.
        const int after = CountIn(r, 2, camp);
        if (c == 2)
            v.Expect(after == before && !Fired(r, 31), Quoted(NameOf(file, 31)) + " fired on Moderate");
        else
            v.Expect(after == 0 && Fired(r, 31),
                     Quoted(NameOf(file, 31)) + " left the camp's " + campers + " on difficulty " + to_string(c));
        if (c != 3) continue;
        // Together with the two steps above this makes 126, just over two seconds, so a
        // three-second timer must not have run out. The next 124 bring the total to 250, about
        // four seconds, and it must have.
        Step(w, 124);
        v.Expect(!Fired(r, 18) && !ECS::Techs::Researched(r, 1, 374), Quoted(NameOf(file, 18)) + " fired before its 3 s");
        Step(w, 124);
        v.Expect(Fired(r, 18) && ECS::Techs::Researched(r, 1, 374) && ECS::Techs::Researched(r, 1, 375) && On(r, 25),
                 Quoted(NameOf(file, 18)) + " did not research 374 and 375 and turn " + Quoted(NameOf(file, 25)) + " on");
        const ECS::Entity h = ECS::Triggers::EntityOf(r, 6817);
        if (h == ECS::kNull) {
            v.Fail(stem + "'s " + hero + " (6817) is not in the world");
            DrainScenarios();
            return;
        }
        // The death is brought about directly, without a fight, so the trigger that waits for it
        // is tested at a known moment.
        ECS::Mortality::Kill(w.registry, w.grid, h);
        Step(w, 124);
        v.Expect(Fired(r, 13) && ShownLine(r, 0, 44722, "j1n", 13) && On(r, 33),
                 hero + "'s death did not fire " + Quoted(NameOf(file, 13)));
        const ECS::Victory::State* vs = ECS::Victory::Read(r);
        // The game must still be going on at this point; otherwise the ending checked below could
        // have come from the death itself and not from the later trigger.
        v.Expect(vs && !vs->gameOver, "the game ended before " + Quoted(NameOf(file, 33)));
        Step(w, 496);
        // The victory state is looked up again after the eight seconds of play. Its masks have one
        // bit for each player number: 2 is player 1, 4 is player 2 and 64 is player 6.
        vs = ECS::Victory::Read(r);
        v.Expect(Fired(r, 33) && vs && vs->gameOver && (vs->defeated & 2u) && (vs->winners & 4u) && (vs->winners & 64u),
                 Quoted(NameOf(file, 33)) + " did not end the game with players 2 and 6 the winners");
        DrainScenarios();
    }
}

// Starts each campaign scenario with its computer players left in, because the brains hold the
// scripts under test. No step is run: a script must already be loaded when the game has started.
void CheckScripts(Verdict& v) {
    int own = 0;
    for (const char* path : kCampaigns) {
        Scenario::Campaign campaign;
        if (!Scenario::LoadCampaign(path, campaign) || campaign.members.empty()) continue;
        for (size_t k = 0; k < campaign.members.size() && v.Ok(); ++k) {
            Core::GameSetup setup = Core::DefaultSetup();
            if (!Scenario::SetupFor(path, static_cast<int>(k), setup)) continue;
            const std::string name = campaign.members[k].file_name;
            ECS::Simulation w;
            DrainScenarios();
            (void)StartGame(w, setup);
            const Scenario::File* file = ECS::Triggers::ScenarioOf(w.registry);
            const AI::Brains* brains = w.registry.Ctx().Find<AI::Brains>();
            // The result of StartGame is not looked at; a start that left no scenario or no brains
            // is caught here.
            if (!file || !brains) {
                v.Fail(name + " built no scenario or no brains");
                DrainScenarios();
                return;
            }
            for (const AI::Brain& brain : brains->brains) {
                const uint8_t p = brain.seat;
                // The seat is tested before it is used as an index into the file's nine players.
                // Seats without a script in the file are passed over.
                if (p > 8 || file->players[p].ai_script.empty()) continue;
                ++own;
                const auto& prog = brain.program;
                const std::string who = name + "'s player " + to_string(p);
                v.Expect(!prog.files.empty() && prog.files[0] == "scenario", who + " does not play its own script");
                // Having rules and having no errors are separate demands, since a script may load
                // without complaint and still be empty.
                v.Expect(!prog.rules.empty() && prog.errors.empty(),
                         who + "'s script did not load: " + (prog.errors.empty() ? "no rules" : prog.errors[0]));
            }
            DrainScenarios();
        }
    }
    // Counts the seats really tested, so the check cannot pass just because no file carried a
    // script.
    v.Expect(own >= 1, "no campaign seat has a script of its own");
}

// Follows a chain of triggers in the second campaign: two units arrive, a timer starts, a
// repeating trigger makes camels, and another one stops it.
void CheckLoop(Verdict& v) {
    const char* path = kCampaigns[1];
    const std::string stem = StemOf(path, 0, "cam2.cpn's first scenario");
    Core::GameSetup setup = Core::DefaultSetup();
    std::string error;
    Scenario::File file;
    if (!Scenario::SetupFor(path, 0, setup, &error) || !Scenario::Load(path, 0, file, &error)) {
        v.Fail(stem + " gave no lobby: " + error);
        return;
    }
    ECS::Simulation w;
    if (!StartGame(w, Quiet(setup))) {
        v.Fail(stem + "'s game could not be started");
        return;
    }
    const ECS::Registry& r = w.registry;
    // Player 1's camels are counted before any trigger runs, so those already on the map are not
    // taken for the loop's work.
    const int before = CountUnits(r, 329, 1);
    const int32_t knight = Core::ConfigManager::Get().GetUnitIdByName("KNGHT");
    if (knight >= 0) {
        ECS::Units::Spawn(w.registry, knight, 1, Centre(80, 133));
        ECS::Units::Spawn(w.registry, knight, 1, Centre(55, 43));
    }
    DrainScenarios();
    Step(w, 186);
    // After three seconds trigger 1 must be enabled but still waiting, which shows that its timer
    // runs from the moment it is turned on.
    v.Expect(Fired(r, 7) && Fired(r, 0) && On(r, 1) && !Fired(r, 1),
             stem + "'s " + Quoted(NameOf(file, 7)) + " did not turn on " + Quoted(NameOf(file, 1)) + " and its timer");
    Step(w, 310);
    v.Expect(Fired(r, 1) && On(r, 5) && On(r, 6), Quoted(NameOf(file, 1)) + " did not start the camels");
    // Twenty-five seconds, longer than the loop's twenty, so the stop must have come and the final
    // count no longer depends on when it is taken.
    Step(w, 1550);
    const int made = CountUnits(r, 329, 1) - before;
    v.Expect(Fired(r, 6) && !On(r, 5), Quoted(NameOf(file, 6)) + " did not stop them");
    // One a second over twenty seconds makes 20, or 21 when the first and the last moment both
    // count.
    v.Expect(made == 20 || made == 21,
             "the camel loop made " + to_string(made) + " camels in its 20 seconds, not one a second");
    DrainScenarios();
}

// Counts the cliff pieces in a freshly started world and has CliffsJoin look at how they meet. No
// step is run, since both are settled once the game has started.
void CliffStep(Verdict& v) {
    const std::string stem = StemOf(kCampaigns[2], 1, "cam3.cpn's second scenario");
    Core::GameSetup setup = Core::DefaultSetup();
    if (!Scenario::SetupFor(kCampaigns[2], 1, setup)) {
        v.Fail(stem + " gave no lobby");
        return;
    }
    ECS::Simulation w;
    if (!StartGame(w, Quiet(setup))) {
        v.Fail(stem + "'s game could not be started");
        return;
    }
    int cliffs = 0;
    for (ECS::Entity e : w.registry.View<ECS::Components::Identity>()) {
        const int32_t unit = w.registry.Get<ECS::Components::Identity>(e).unit;
        // Unit numbers 264 to 273, both included, are the cliff pieces.
        cliffs += unit >= 264 && unit <= 273 ? 1 : 0;
    }
    v.Expect(cliffs == 218, stem + " placed " + to_string(cliffs) + " of its 218 cliff pieces");
    // CliffsJoin returns null when it finds nothing wrong, otherwise the text of the fault.
    if (const char* fault = CliffsJoin(w)) v.Fail(stem + "'s cliffs: " + fault);
    DrainScenarios();
}

// With no opponent present, a rule that gives victory to the last player standing would be met
// from the first step. Three seconds of play must leave such a game running.
void OnePlayerStep(Verdict& v) {
    const char* path = kCampaigns[4];
    const std::string stem = StemOf(path, 1, "cam8.cpn's second scenario");
    Core::GameSetup setup = Core::DefaultSetup();
    if (!Scenario::SetupFor(path, 1, setup)) {
        v.Fail(stem + " gave no lobby");
        return;
    }
    v.Expect(setup.players[1].present && !setup.players[2].present, stem + " is not a game for one");
    ECS::Simulation w;
    if (!StartGame(w, Quiet(setup))) {
        v.Fail(stem + "'s game could not be started");
        return;
    }
    DrainScenarios();
    Step(w, 186);
    const ECS::Victory::State* vs = ECS::Victory::Read(w.registry);
    v.Expect(vs && !vs->gameOver, "a scenario for one player was won by conquest at once");
    DrainScenarios();
}

void CheckRecorded(Verdict& v) {
    Core::GameSetup setup = Core::DefaultSetup();
    if (!Scenario::SetupFor(kDemoPath, -1, setup)) {
        v.Fail("DEMO.SCN gave no lobby to record");
        return;
    }
    // Made quiet before it is stored in the recording, so the replay starts from the very same
    // setup as the game that was recorded.
    setup = Quiet(setup);
    const Scratch scratch;
    if (!scratch.Ready()) {
        v.Fail(scratch.Why());
        return;
    }
    Save::Recording recording;
    recording.setup = setup;
    recording.seat = 1;
    ECS::Simulation a;
    a.takesProcessQueue = true;
    if (!StartGame(a, setup)) {
        v.Fail("DEMO.SCN's game could not be started to record");
        return;
    }
    const ECS::Entity farm = ECS::Triggers::EntityOf(a.registry, 7556);
    ECS::Entity mover = ECS::kNull;
    // Takes the first walking unit of player 1 as the one to be moved. If there is none, mover
    // stays null and no move is sent.
    if (const Scenario::File* f = ECS::Triggers::ScenarioOf(a.registry))
        for (const Scenario::Unit& u : f->players[1].units)
            if (Walker(u)) {
                mover = ECS::Triggers::EntityOf(a.registry, u.id);
                break;
            }
    DrainScenarios();
    Core::CommandQueue& queue = Core::CommandQueue::Get();
    for (int i = 0; i < 310; ++i) {
        // The farm is selected at step 20 and the unit is sent three tiles along x at step 40. The
        // two commands take different ways through the recording: the selection must reach the
        // triggers, and the move must change the world.
        if (i == 20) queue.PushCommand(Core::SelectionCommand{{ECS::RawOf(farm)}, 1});
        if (i == 40 && mover != ECS::kNull && a.registry.Has<ECS::Components::Transform>(mover)) {
            Vector2D at = a.registry.Get<ECS::Components::Transform>(mover).position;
            at.x.raw += int64_t{3} << 32;
            queue.PushCommand(Core::MoveCommand{ECS::RawOf(mover), at.x, at.y, 1});
        }
        // The order matters: the commands are noted for the coming tick while they are still in
        // the queue, then the step is taken, then the result is witnessed. The replay below uses
        // the same number, its own tick plus one, before each step.
        Save::TakeTurn(recording, a.tick + 1);
        a.Update(ECS::kStepMs);
        Save::Witness(recording, a);
    }
    DrainScenarios();
    const std::string file = scratch.Path("fieldmarch_verify_scenario.mgl");
    Save::Recording read;
    // The file is read back only if it was written. It is then deleted before any result is
    // judged, so that a failed check leaves no recording behind.
    const bool survived = Save::WriteRecording(recording, file) && Save::ReadRecording(file, read);
    std::remove(file.c_str());
    if (!survived) {
        v.Fail("a recorded scenario game did not survive its file");
        return;
    }
    // The age of 3 is the one the file gives player 4, so the lobby's seats must survive the trip
    // as well as the path.
    v.Expect(read.setup.scenario_path == kDemoPath && read.setup.players[4].starting_age == 3,
             "the recording's lobby lost its scenario");
    ECS::Simulation b;
    b.takesProcessQueue = true;
    if (!StartGame(b, read.setup)) {
        v.Fail("the recorded scenario game could not be started again");
        DrainScenarios();
        return;
    }
    uint64_t position = 0;
    size_t next = 0;
    bool matched = true;
    for (int i = 0; i < 310; ++i) {
        Save::Replay(read, position, b.tick + 1);
        b.Update(ECS::kStepMs);
        // After the first mismatch the comparing ends but the stepping goes on, so that both games
        // have taken 310 steps when they are compared at the end.
        if (!matched) continue;
        while (next < read.witnesses.size() && read.witnesses[next].tick < b.tick) ++next;
        // Compares only on a tick that has a witness; older ones were skipped just above. The
        // digests of the two finished games are compared afterwards, whatever the witnesses
        // covered.
        if (next < read.witnesses.size() && read.witnesses[next].tick == b.tick)
            matched = read.witnesses[next].digest == ECS::Digest::Of(b.registry);
    }
    DrainScenarios();
    v.Expect(matched && ECS::Digest::Of(a.registry) == ECS::Digest::Of(b.registry),
             "the recorded scenario game played back is not the game recorded");
    const ECS::Triggers::State* state = ECS::Triggers::Read(b.registry);
    // The farm is looked up by its file id in the replay's own registry, so the recorded selection
    // must point to the right object there and not just to some number.
    v.Expect(state && state->selections[1].size() == 1 && state->selections[1][0] == ECS::Triggers::EntityOf(b.registry, 7556),
             "the recorded selection did not reach the replay's triggers");
}

// Works on a book in a scratch directory, so no real player's progress is touched. The steps build
// on one another: a new book, one win, the last win, then writing and reading back.
void CheckProgress(Verdict& v) {
    namespace P = Scenario::Progress;
    const Scratch scratch;
    if (!scratch.Ready()) {
        v.Fail(scratch.Why());
        return;
    }
    const std::string path = scratch.Path("fieldmarch_verify_campaigns.txt");
    P::Book book = P::Load(path);
    bool fresh = book.empty() && P::Unlocked(book, "Verify", "cam1") == 1;
    for (const P::Record& r : book) fresh = fresh && !(r.player == "Verify" && r.campaign == "cam1" && r.unlocked > 1);
    v.Expect(fresh, "a new player's campaign does not open on its first scenario alone");
    P::MarkWon(book, "Verify", "cam1", 0, 6);
    // The last test asks for a player who has won nothing and must still get 1, which shows that a
    // win is kept for one player alone.
    v.Expect(P::Unlocked(book, "Verify", "cam1") == 2 && P::Won(book, "Verify", "cam1", 0) &&
                 !P::Won(book, "Verify", "cam1", 1) && P::Unlocked(book, "Other", "cam1") == 1,
             "winning the first scenario did not open the second, and only for its player");
    // Winning the last of six scenarios must open all six and no seventh.
    P::MarkWon(book, "Verify", "cam1", 5, 6);
    if (!P::Save(book, path)) {
        v.Fail("the progress record was not written");
        return;
    }
    const P::Book again = P::Load(path);
    // The wins are kept as bits by scenario index: 0 and 5 give 1 + 32 = 33. A single record must
    // come back, since both wins belong to the same player and campaign.
    v.Expect(again.size() == 1 && again[0].unlocked == 6 && again[0].won == 33,
             "the progress record did not come back as written");
    std::remove(path.c_str());
}

// Plays every scenario for a while and prints a line about each, for a person to read. It takes no
// verdict and cannot make the check fail; an unreadable scenario is reported and passed over.
void Sweep(int64_t seconds) {
    struct Member {
        std::string path;
        int index;
    };
    std::vector<Member> entries = {{kDemoPath, -1}};
    for (const char* path : kCampaigns) {
        Scenario::Campaign c;
        if (!Scenario::LoadCampaign(path, c)) continue;
        for (size_t k = 0; k < c.members.size(); ++k) entries.push_back({path, static_cast<int>(k)});
    }
    // The longest sweep allowed, 3600 seconds, comes to 223200 further steps for each scenario.
    const int64_t more = seconds * 62;
    for (const Member& entry : entries) {
        Scenario::File file;
        Core::GameSetup setup = Core::DefaultSetup();
        if (!Scenario::Load(entry.path, entry.index, file) || !Scenario::SetupFor(entry.path, entry.index, setup)) {
            std::printf("sweep %s:%d unread\n", entry.path.c_str(), entry.index);
            continue;
        }
        // The computer players stay in here, unlike in most of the checks, so the sweep shows the
        // scenarios as they would be played.
        ECS::Simulation w;
        (void)StartGame(w, setup);
        const size_t placed = PlacedCount(w.registry);
        size_t units = file.players[0].units.size();
        // Nature always counts, and the others only if active, so the printed total is what the
        // game is expected to place and not all that the file lists.
        for (size_t p = 1; p <= 8; ++p) units += file.players[p].active ? file.players[p].units.size() : 0;
        DrainScenarios();
        Step(w, 186);
        const ECS::Victory::State* vs = ECS::Victory::Read(w.registry);
        // Copied before the further steps, so the printed value still tells who was out after
        // three seconds. Bit 1 is player 1, so 0x2 means that player 1 alone was defeated.
        const unsigned defeated = vs ? vs->defeated : 0u;
        for (int64_t k = 0; k < more; ++k) w.Update(ECS::kStepMs);
        vs = ECS::Victory::Read(w.registry);
        std::string list;
        int fired = 0;
        for (size_t i = 0; i < file.triggers.size(); ++i)
            if (Fired(w.registry, i)) {
                // Trigger names come straight from the file, so they pass through Printable before
                // they reach the terminal.
                list += " [" + Printable(file.triggers[i].name) + "]";
                ++fired;
            }
        const std::string name = entry.index < 0 ? "DEMO.SCN" : Printable(file.name);
        std::printf("sweep %-20s placed %zu/%zu, defeated at 3 s 0x%x, %s, fired %d/%zu:%s\n", name.c_str(), placed,
                    units, defeated, vs && vs->gameOver ? "over" : "playing", fired, file.triggers.size(), list.c_str());
        DrainScenarios();
    }
}

} // namespace

// Returns true only if every sub-check passed, and prints one line with "ok" or the failure. The
// early checks of the files must come first, because the game checks use trigger and player
// indexes that are only known to exist once the files have been judged.
bool CheckScenario() {
    Verdict v;
    // Runs only when the variable is set, and before the checks. A value that SweepSeconds refuses
    // still gives a sweep, with just the three seconds each scenario gets anyway.
    if (const char* sweep = std::getenv("RSG_SCENARIO_SWEEP")) Sweep(SweepSeconds(sweep));
    CheckFiles(v);
    if (v.Ok()) {
        Scenario::File demo;
        std::string error;
        if (!Scenario::Load(kDemoPath, -1, demo, &error)) v.Fail("DEMO.SCN unread: " + error);
        if (v.Ok()) CheckDemoFile(v, demo);
        if (v.Ok()) CheckCampaigns(v);
    }
    if (v.Ok()) DemoGame(v);
    if (v.Ok()) CheckFirstMission(v);
    if (v.Ok()) CheckScripts(v);
    if (v.Ok()) CheckLoop(v);
    if (v.Ok()) CliffStep(v);
    if (v.Ok()) OnePlayerStep(v);
    if (v.Ok()) CheckRecorded(v);
    if (v.Ok()) CheckProgress(v);
    // Some of the early returns leave without draining, so the queue is emptied once more before
    // whatever runs next in this process.
    DrainScenarios();
    std::printf("scenario=%s\n", v.Ok() ? "ok" : v.text.c_str());
    return v.Ok();
}

} // namespace Verify
