/*
 * Moves technologies to the researched state, applies their effects and keeps the statistics that
 * go with them. Complete and Start both go through Take, which sets the state, applies the effect
 * and calls Research for the bookkeeping. Cascade follows, because each new technology can fulfil
 * the prerequisites of automatic ones. All state lives in the player's record, its resource slots,
 * and the score and timeline tables. Start expects the player's record to exist and applies the
 * civilisation's tree before anything is researched.
 */
#include "sim/Data.h"
#include "sim/match/Techs.h"

#include "core/RuleTables.h"
#include "sim/match/Effects.h"
#include "sim/Events.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/match/Standing.h"
#include "sim/Timeline.h"

#include <algorithm>
#include <array>
#include <climits>

namespace ECS::Techs {

namespace {

using Players::Player;
namespace Slots = Players::Slots;

// Indexed by age step. The slots hold technology ids, so the player's slots decide which
// technology each step is, whereas IsAgeAdvance goes by fixed ids.
constexpr std::array<int, 4> kAgeTechResources = {Slots::kAgeTech0, Slots::kAgeTech1, Slots::kAgeTech2,
                                                  Slots::kAgeTech3};

bool IsAgeAdvance(int32_t tech) { return tech == kFeudalAge || tech == kCastleAge || tech == kImperialAge; }

bool InStates(const Player& p, int32_t tech) { return tech >= 0 && static_cast<size_t>(tech) < p.techs.size(); }

// Only state 2 counts, so a queued prerequisite does not. With three listed, two required and
// states 2, 1, 2 the answer is true; a required count of 0 is met by anyone.
bool PrerequisitesMet(const Player& p, const Core::Rules::TechRules& rules) {
    const int listed = std::clamp(rules.required_listed, 0, Core::Rules::kMaxRequired);
    int met = 0;
    for (int i = 0; i < listed; ++i)
        if (InStates(p, rules.required[i]) && p.techs[rules.required[i]].state == 2) ++met;
    return met >= rules.required_count;
}

// The bookkeeping of one research.
void Research(Registry& registry, Player& player, int32_t tech) {
    const uint8_t number = player.player;
    const Core::GameSetup* setup = Standing::SetupOf(registry);
    // On difficulty 0 a computer player receives 500 of each of the resources 0 to 3 when the
    // technology is the one an age slot names. The test on number bounds the index into the
    // setup's players.
    if (setup && setup->difficulty == 0 && number <= 8 && setup->players[number].computer) {
        for (int slot : kAgeTechResources) {
            if (Players::Resource(player, slot).Whole() != tech) continue;
            for (int s = 0; s < 4; ++s) Players::AddResource(player, s, Core::Fixed32::FromInt(500));
        }
    }

    Player* p = Players::Find(registry, number);
    const Core::Rules::TechRules* rules = ECS::Data::Of(registry).Tech(tech);
    if (!p || !rules || !InStates(*p, tech)) return;

    // Technologies without a building or a button are left out of the count and the spending, so
    // automatic ones do not inflate these statistics.
    if (rules->location >= 0 && rules->button > 0) {
        const Core::Fixed32 f = Players::Resource(*p, Slots::kResearchCostModifier);
        const bool full = IsAgeAdvance(tech) || f.raw <= 0;
        // The price comes from the player's state and not from the rules, so a spies technology is
        // counted at the price Spies::Update last wrote.
        const Players::TechState& price = p->techs[tech];
        int64_t spent = 0;
        for (int i = 0; i < std::min(price.costCount, Core::Rules::kMaxCosts); ++i) {
            const Core::Rules::Cost& c = price.costs[i];
            if (c.resource < 0 || !c.paid) continue;
            spent += full ? c.amount : ScaledCost(c.amount, f);
        }
        Players::AddResource(*p, Slots::kButtonTechs, Core::Fixed32::FromInt(1));
        Players::AddResource(*p, Slots::kTechSpending, Core::Fixed32::FromInt(std::clamp<int64_t>(spent, INT32_MIN, INT32_MAX)));
    }
    Score::Table* score = registry.Ctx().Find<Score::Table>();
    if (IsAgeAdvance(tech) && score && number <= 8) {
        // The three ids are consecutive, so 102 gives step 1. The step is both the index into
        // ageTimes and the timeline kind, so the first three kinds must remain the age advances in
        // this order.
        const int step = tech - kFeudalAge;
        score->records[number].ageTimes[step] = score->gameMs;
        Timeline::Note(registry, number, static_cast<Timeline::Kind>(step), score->gameMs, 0, Core::Fixed32{}, 0);
    }
}

// State 2, the effect, the bookkeeping.
void Take(Registry& registry, Player& p, int32_t tech) {
    // The state is set before the effect, so anything the effect looks up already finds the
    // technology researched. Callers must have made sure that tech lies within p.techs.
    p.techs[tech].state = 2;
    if (const Core::Rules::TechRules* rules = ECS::Data::Of(registry).Tech(tech)) Effects::Apply(registry, p.player, rules->effect);
    Research(registry, p, tech);
}

void Cascade(Registry& registry, uint8_t player) {
    // Passes repeat until one researches nothing, since a technology may depend on one with a
    // higher id. If 10 needs 20 and 20 needs nothing, the first pass takes 20, the second takes 10
    // and the third ends the loop.
    for (bool researched = true; researched;) {
        researched = false;
        Player* p = Players::Find(registry, player);
        if (!p) return;
        for (size_t i = 0; i < p->techs.size(); ++i) {
            const int32_t tech = static_cast<int32_t>(i);
            const Core::Rules::TechRules* rules = ECS::Data::Of(registry).Tech(tech);
            if (!rules || rules->location >= 0 || p->techs[i].state != 0 || !PrerequisitesMet(*p, *rules)) continue;
            Take(registry, *p, tech);
            researched = true;
        }
    }
}

// Commands the all-techs start skips: disabling a unit, a technology researched in a building, or an
// automatic technology that only enables or disables units.
bool AllTechsLifts(const ECS::Data& data, const Core::Rules::EffectCommand& c) {
    if (c.type == 2) return c.b == 0;
    if (c.type != 102) return false;
    const Core::Rules::TechRules* tech = data.Tech(c.d_whole);
    if (!tech) return false;
    if (tech->location >= 0) return true;
    const Core::Rules::Effect* effect = data.Effect(tech->effect);
    // The test for an empty list is needed because all_of is true for one, which would class an
    // effect without commands as one that only switches units.
    if (!effect || effect->commands.empty()) return false;
    return std::all_of(effect->commands.begin(), effect->commands.end(),
                       [](const Core::Rules::EffectCommand& e) { return e.type == 2; });
}

} // namespace

bool Researched(const Registry& registry, uint8_t player, int32_t tech) {
    const Player* p = Players::Find(registry, player);
    return p && InStates(*p, tech) && p->techs[tech].state == 2;
}

bool Available(const Registry& registry, uint8_t player, int32_t tech) {
    const Player* p = Players::Find(registry, player);
    const Core::Rules::TechRules* rules = ECS::Data::Of(registry).Tech(tech);
    return p && rules && InStates(*p, tech) && p->techs[tech].state == 0 && PrerequisitesMet(*p, *rules);
}

int32_t AgeTech(const Registry& registry, uint8_t player, int step) {
    const Player* p = Players::Find(registry, player);
    if (!p || step < 0 || step > 3) return -1;
    const int64_t tech = Players::Resource(*p, kAgeTechResources[step]).Whole();
    // The range is tested before the cast, so a large slot value cannot be cut down to the id of
    // some other technology.
    if (tech < 0 || tech > INT32_MAX || !ECS::Data::Of(registry).Tech(static_cast<int32_t>(tech))) return -1;
    return static_cast<int32_t>(tech);
}

void Complete(Registry& registry, uint8_t player, int32_t tech, Entity where) {
    Player* p = Players::Find(registry, player);
    if (!p || !InStates(*p, tech)) return;
    const uint8_t state = p->techs[tech].state;
    if (state == 3) return;
    if (state != 2) {
        Take(registry, *p, tech);
        Events::Event e;
        e.kind = Events::Kind::ResearchFinished;
        e.entity = where;
        e.player = player;
        e.value = tech;
        // The notice follows the effect and bookkeeping but precedes the cascade, whose
        // technologies go straight through Take and get no ResearchFinished here.
        Events::Emit(registry, e);
    }
    Cascade(registry, player);
}

void BuildingFinished(Registry& registry, uint8_t player, int32_t unit) {
    const Core::Rules::UnitRules* rules = Players::UnitOf(registry, player, unit);
    // An already researched technology ends the call here, so the cascade that Complete would
    // still run for it is skipped.
    if (!rules || rules->tech < 0 || Researched(registry, player, rules->tech)) return;
    Complete(registry, player, rules->tech, kNull);
}

void Start(Registry& registry, uint8_t player, int32_t startingAge, bool allTechs) {
    if (const Player* p = Players::Find(registry, player)) {
        if (const Core::Rules::CivRules* civ = ECS::Data::Of(registry).Civ(p->civilisation)) {
            if (!allTechs) {
                // The tree comes before the first cascade and the age steps, because both pass
                // over what it disables.
                Effects::Apply(registry, player, civ->tech_tree);
            } else if (const Core::Rules::Effect* tree = ECS::Data::Of(registry).Effect(civ->tech_tree)) {
                for (const Core::Rules::EffectCommand& c : tree->commands)
                    if (!AllTechsLifts(ECS::Data::Of(registry), c)) Effects::ApplyOne(registry, player, c, nullptr);
            }
        }
    }
    Cascade(registry, player);
    const int last = std::min(startingAge, 3);
    for (int step = 0; step <= last; ++step) {
        Player* p = Players::Find(registry, player);
        const int32_t tech = AgeTech(registry, player, step);
        // A step that names no usable technology ends the whole sequence, while a disabled one
        // below skips only itself.
        if (!p || tech < 0 || !InStates(*p, tech)) return;
        const uint8_t state = p->techs[tech].state;
        if (state == 3) continue;
        if (state != 2) Take(registry, *p, tech);
        // Cascading inside the loop brings in the automatic technologies of one age before the
        // next age is taken.
        Cascade(registry, player);
    }
}

int64_t ScaledCost(int64_t amount, Core::Fixed32 f) {
    using Wide = __int128;
    // f x 1000 exactly, then half up: a hostile modifier must not wrap into a small one.
    const Wide m = ((static_cast<Wide>(f.raw) * 1000) + (static_cast<Wide>(1) << 31)) >> 32;
    if (m <= 0) return 0;
    // Picks the shift that gives the factor enough binary digits. For 0.9, m is 900, and 24 is the
    // first shift to reach the floor, as 900 x 2^23 is still below it.
    constexpr Wide kFloor = 0x1f4000000;
    int c = 40;
    for (int s = 1; s <= 40; ++s) {
        if ((m << s) >= kFloor) { c = s; break; }
    }
    const Wide scaled = m << c;
    Wide q = scaled / 1000;
    const Wide rest = scaled % 1000;
    // Rounds to nearest, with an exact half going to the even value. For 0.9 the scaled value is
    // 15099494400, so q is 15099494 with rest 400 and stays.
    if (rest > 500 || (rest == 500 && (q & 1) != 0)) ++q;
    const Wide product = static_cast<Wide>(amount) * q;
    // Shifting the magnitude cuts towards zero for negative amounts too. For 150 at 0.9 the
    // product 2264924100 lies just under 135 x 2^24, hence 134; at 1.0 q is exactly 2^23 and the
    // amount is unchanged.
    const Wide magnitude = (product < 0 ? -product : product) >> c;
    const Wide result = product < 0 ? -magnitude : magnitude;
    return static_cast<int64_t>(std::clamp<Wide>(result, INT64_MIN / 2, INT64_MAX / 2));
}

bool Spies(const ECS::Data& data, int32_t tech) {
    const Core::Rules::TechRules* rules = data.Tech(tech);
    if (!rules) return false;
    const Core::Rules::Effect* effect = data.Effect(rules->effect);
    if (!effect) return false;
    // One command that raises the slot is enough; a value of 0 or less does not count.
    return std::any_of(effect->commands.begin(), effect->commands.end(), [](const Core::Rules::EffectCommand& c) {
        return c.type == 1 && c.a == Slots::kSharedSight && c.d.raw > 0;
    });
}

} // namespace ECS::Techs
