// ECS::Techs — every player's standing in the technologies of the rules: when one may be researched, the
// research of one (its state, its effect, the bookkeeping in the player's resource slots, a notice), the
// cascade that researches on its own every technology without a building once its prerequisites are met,
// the starting technologies, and the age questions.
//
//   Researched, Available, Age, AgeTech     questions (false, 0 or -1 for anything out of range)
//   Complete, BuildingFinished              research by a building, or by completing one
//   Start                                   a player's civilisation effect and age steps at game start
//   ScaledCost                              a price entry scaled by the research cost modifier
//   Spies                                   whether a technology grants the spies' sight
//
// Technology states (ECS::Players::TechState): 0 not researched, 1 queued, 2 researched, 3 disabled.
// 101, 102 and 103 are the three age advances for the bookkeeping, whatever the data says.
#pragma once

#include "sim/Ages.h"
#include "sim/Data.h"
#include "core/Fixed32.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Techs {

// Technology ids of the advances to the second, third and fourth age.
inline constexpr int32_t kFeudalAge = 101, kCastleAge = 102, kImperialAge = 103;

// The player has a record, the tech lies within its states and is researched (state 2).
bool Researched(const Registry& registry, uint8_t player, int32_t tech);
// The player has a record, the rules hold the tech, its state is 0, and at least "required_count" of its
// first min(listed, 6) prerequisites are researched. Building, price and civilisation are not looked at.
bool Available(const Registry& registry, uint8_t player, int32_t tech);
// The technology id of age step 0 to 3 (whole part of slot 58, 25, 23, 24) when the rules hold it; -1 for
// another step, without a record, or when the slot names no technology.
int32_t AgeTech(const Registry& registry, uint8_t player, int step);

// Researches the tech for the player: a disabled one changes nothing; a researched one only cascades;
// otherwise state 2, its effect, the bookkeeping, notice ResearchFinished (entity where, value tech), then
// the cascade. Nothing without a record or for a tech outside its states.
void Complete(Registry& registry, uint8_t player, int32_t tech, Entity where);
// A building of that unit id was completed: the technology its rules name ("tech" 0 or more), unless
// researched, is completed without an entity.
void BuildingFinished(Registry& registry, uint8_t player, int32_t unit);
// The starting technologies: the civilisation's "tech_tree" effect (with allTechs, its commands one by
// one without those that lift the tree's limits), the cascade, then age steps 0 to min(age, 3) that are
// not disabled, each followed by the cascade. No notices. A negative age researches no age step.
void Start(Registry& registry, uint8_t player, int32_t startingAge, bool allTechs);

// What a flagged price entry of amount whole units adds to the tech spending under research cost
// modifier f (f 0 or less is taken as 1.0 by the callers): m = f x 1000 rounded half up; nothing when m
// is 0 or less; else amount x round((m << c) / 1000) >> c with the smallest c of 1 to 40 that makes
// m << c at least 8388608000 (40 when none), the shift on the magnitude. 150 at 0.9 gives 134.
int64_t ScaledCost(int64_t amount, Core::Fixed32 f);

// The rules hold the tech and its effect, and one of the effect's commands sets or adds more than 0 to
// resource slot 183.
bool Spies(const ECS::Data& data, int32_t tech);

} // namespace ECS::Techs
