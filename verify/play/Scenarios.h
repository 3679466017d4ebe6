// What the scenario check shares with its tests: the one verdict of its sub-checks, the campaign
// table, and the judges that read a scenario file in memory (the tests feed them spoiled copies).
//
//   Verdict        the first failure of a sequence; empty while all is well
//   kCampaigns     the five campaign files in the check's order
//   CheckDemoFile  what the reader made of the demonstration scenario, field by field
//   Tally, Judge   one scenario's version and its trigger kinds, counted toward the disc's totals
//   Printable, SweepSeconds   what the sweep prints of a file's name; its variable read
#pragma once

#include "scenario/file/Model.h"

#include <array>
#include <cstdint>
#include <string>

namespace Verify {

struct Verdict {
    std::string text;
    bool Ok() const { return text.empty(); }
    // The message is kept only when nothing failed before it.
    void Fail(const std::string& message) {
        if (text.empty()) text = message;
    }
    void Expect(bool condition, const std::string& message) {
        if (!condition) Fail(message);
    }
};

inline constexpr const char* kDemoPath = "../original_game_1999/GOODIES/DEMO.SCN";
inline constexpr std::array<const char*, 5> kCampaigns = {
    "../assets/original/Campaign/cam1.cpn", "../assets/original/Campaign/cam2.cpn",
    "../assets/original/Campaign/cam3.cpn", "../assets/original/Campaign/cam4.cpn",
    "../assets/original/Campaign/cam8.cpn"};

void CheckDemoFile(Verdict& verdict, const Scenario::File& file);

// Kinds the trigger runtime carries out.
bool CarriedCondition(int32_t kind);
bool CarriedEffect(int32_t kind);

struct Tally {
    int scenarios = 0, triggers = 0, conditions = 0, effects = 0;
    std::string notCarried;  // the last kind met that the runtime does not carry out
};
// One file counted, its version judged under `name`.
void Judge(Verdict& verdict, Tally& tally, const Scenario::File& file, const std::string& name);

// A name read from a file as a terminal or a log may show it: control bytes and broken UTF-8 as '?',
// cut to at most 64 bytes on a character's end.
std::string Printable(const std::string& text);
// The seconds RSG_SCENARIO_SWEEP asks for: a whole decimal number from 0 to 3600; anything else is 0,
// said once on standard error.
int64_t SweepSeconds(const char* value);

} // namespace Verify
