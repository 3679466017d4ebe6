/*
 * Builds the stance table from the teams of the setup and changes it on command. The changing
 * commands share one pattern: check the table, the lock and the seats, write the value, then emit
 * an event. ApplyTeamBonuses reads the setup instead of the table and works through
 * Effects::Apply, so the player records must exist before it is called.
 */
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"

#include "core/RuleTables.h"
#include "sim/match/Effects.h"
#include "sim/Events.h"
#include "sim/Players.h"

#include <algorithm>
#include <vector>

namespace ECS::Diplomacy {

namespace {

bool Seat(const Registry& registry, uint8_t p) {
    return p >= 1 && p <= 8 && Players::Find(registry, p) != nullptr;
}

void PostChange(Registry& registry, uint8_t player, int32_t value, uint8_t other) {
    Events::Event e;
    e.kind = Events::Kind::DiplomacyChanged;
    e.player = player;
    e.value = value;
    e.otherPlayer = other;
    Events::Emit(registry, e);
}

} // namespace

Table& Setup(Registry& registry, const Core::GameSetup& setup) {
    Table t;
    for (int j = 1; j <= 8; ++j) t.stance[0][j] = 3;
    for (int i = 1; i <= 8; ++i) {
        const uint8_t team = setup.players[i].team;
        t.stance[i][0] = 3;
        for (int j = 1; j <= 8; ++j) {
            if (j == i) continue;
            // Team 0 means no team, so two players both on 0 are enemies: teams 1, 1, 0, 0 make
            // players 1 and 2 allies but 3 and 4 enemies.
            t.stance[i][j] = team != 0 && team == setup.players[j].team ? 0 : 3;
        }
        t.alliedVictory[i] = team != 0 ? 1 : 0;
    }
    t.locked = setup.lock_teams;
    return registry.Ctx().Emplace<Table>(t);
}

bool SetStance(Registry& registry, uint8_t a, uint8_t b, Stance s) {
    Table* t = registry.Ctx().Find<Table>();
    if (!t || t->locked || a == b || !Seat(registry, a) || !Seat(registry, b)) return false;
    const uint8_t value = static_cast<uint8_t>(s);
    if (value == 2 || value > 3) return false;
    if (t->stance[a][b] == value) return true;
    t->stance[a][b] = value;
    PostChange(registry, a, value, b);
    return true;
}

bool SetAlliedVictory(Registry& registry, uint8_t p, uint8_t on) {
    Table* t = registry.Ctx().Find<Table>();
    if (!t || t->locked || !Seat(registry, p)) return false;
    const uint8_t flag = on != 0 ? 1 : 0;
    // Both sides are compared as zero or not zero. Unlike SetStance, a request that changes
    // nothing answers false.
    if ((t->alliedVictory[p] != 0) == (flag != 0)) return false;
    t->alliedVictory[p] = flag;
    PostChange(registry, p, flag, p);
    return true;
}

void ApplyTeamBonuses(Registry& registry, const Core::GameSetup& setup) {
    for (int i = 1; i <= 8; ++i) {
        const Core::PlayerSetup& own = setup.players[i];
        if (!own.present || own.team == 0) continue;
        // Starts anew for each receiving player: team mates with bonuses 5, 5 and 7 give that
        // player 5 once and 7 once.
        std::vector<int32_t> applied;
        for (int j = 1; j <= 8; ++j) {
            const Core::PlayerSetup& mate = setup.players[j];
            if (!mate.present || mate.team != own.team) continue;
            const Core::Rules::CivRules* civ = ECS::Data::Of(registry).Civ(mate.civilisation);
            if (!civ) continue;
            const int32_t bonus = civ->team_bonus;
            if (bonus < 0 || std::find(applied.begin(), applied.end(), bonus) != applied.end()) continue;
            applied.push_back(bonus);
            // Additions and multiplications build on the present values, so running this function
            // twice would give the bonuses twice.
            Effects::Apply(registry, static_cast<uint8_t>(i), bonus);
        }
    }
}

} // namespace ECS::Diplomacy
