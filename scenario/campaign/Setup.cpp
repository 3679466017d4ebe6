/*
 * Builds the game setup for a match from a scenario. The path overload loads the file, notes where
 * it came from and hands the result to the File overload, which fills map size, player slots and
 * rules. Slot 0 gets fixed values; the file's players count from slot 1.
 */
#include "scenario/Setup.h"

#include "core/Strings.h"
#include "scenario/file/Reader.h"

#include <utility>

namespace Scenario {

Core::VictoryKind VictoryKindOf(int32_t mode) {
    switch (mode) {
    case 1: return Core::VictoryKind::Conquest;
    case 2: return Core::VictoryKind::Score;
    case 3: return Core::VictoryKind::TimeLimit;
    case 4: return Core::VictoryKind::Custom;
    default: return Core::VictoryKind::Standard;
    }
}

// Undoes VictoryKindOf for modes 0 to 4; an unknown mode such as 9 becomes Standard and comes back
// as 0.
int32_t VictoryModeOf(Core::VictoryKind kind) {
    switch (kind) {
    case Core::VictoryKind::Conquest: return 1;
    case Core::VictoryKind::Score: return 2;
    case Core::VictoryKind::TimeLimit: return 3;
    case Core::VictoryKind::Custom: return 4;
    default: return 0;
    }
}

void SetupFor(const File& file, Core::GameSetup& setup) {
    setup.map_tiles = int32_t(file.width);
    setup.players[0] = Core::PlayerSetup{1, 0, 0, 0, {}, -1, -1};
    // Clears leftovers from an earlier setup, since the loop below passes over inactive and absent
    // players.
    for (size_t p = 1; p < setup.players.size(); ++p) setup.players[p] = Core::PlayerSetup{};
    for (size_t p = 1; p < setup.players.size() && p < file.players.size(); ++p) {
        const Player& from = file.players[p];
        if (!from.active) continue;
        Core::PlayerSetup& slot = setup.players[p];
        slot.present = 1;
        slot.civilisation = from.civ;
        slot.team = 0;
        slot.computer = from.human ? 0 : 1;
        const std::string& shown = from.name_id >= 0 ? Core::Strings::Get(from.name_id) : Core::Strings::kNone;
        slot.name = shown.empty() ? from.name : shown;
        // The cast turns negative colours into huge values, so one comparison bounds both ends: 7
        // stays, 8 and -3 become -1.
        slot.colour = uint32_t(from.colour) < 8 ? from.colour : -1;
        slot.starting_age = from.age < 0 ? 0 : from.age;
    }
    setup.starting_resources = 0;
    setup.starting_age = 0;
    setup.victory_kind = VictoryKindOf(file.victory.mode);
    setup.regicide = 0;
    setup.lock_teams = 0;
    setup.all_techs = file.all_techs ? 1 : 0;
}

bool SetupFor(const std::string& path, int index, Core::GameSetup& setup, std::string* error) {
    File file;
    // A failed load returns before setup is touched.
    if (!Load(path, index, file, error)) return false;
    setup.scenario_path = path;
    setup.campaign_index = index < 0 ? -1 : index;
    SetupFor(file, setup);
    return true;
}

} // namespace Scenario
