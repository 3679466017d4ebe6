// Core::Rules, the process-wide tables — what rules.json held when it was last loaded, for the loaders,
// the interface and the tools. The simulation never reads them: a world runs on the tables it was
// started on (ECS::Data, through core/RuleTables.h); this header is barred from sim/ and mapgen/.
//
//   Get, Shared      the process-wide tables (Shared: the same object, for a world to keep)
//   Unit, Tech, EffectById, Civ, TechLabel   lookups in them (null / default for an absent id)
//   Load             reads a file and swaps the tables in only on success
#pragma once

#include "core/RuleTables.h"

#include <memory>

namespace Core::Rules {

// ---- The process-wide tables and their lookups --------------------------------------------------------

// The process-wide tables: empty until Load succeeds.
const Tables& Get();
// The same tables, shared: a load afterwards swaps in new ones and leaves these as they are.
std::shared_ptr<const Tables> Shared();

// The unit slot of an id; null for id < 0, past the end, or a slot the file did not fill.
const UnitRules* Unit(int32_t id);
// The technology slot of an id; null under the same three conditions.
const TechRules* Tech(int32_t id);
// The effect of an id; null under the same three conditions.
const Effect* EffectById(int32_t id);
// The civilisation of an id; null for id < 0 or past the end; a gap answers its default record.
const CivRules* Civ(int32_t id);
// The label of a technology; a shared empty text for id < 0 or past the end.
const std::string& TechLabel(int32_t id);

// ---- Loading ---------------------------------------------------------------------------------------

// Reads rules.json at path and on success replaces all seven lists at once, writing
// "[Rules] Loaded U unit slots, T tech slots, E effect slots, C civs" to standard output. On failure the
// tables keep what they held, a "[Rules] " line goes to standard error and reason (when given) says why.
// A success moves the tables' load generation on (Core::Tables).
bool Load(const std::string& path, std::string* reason = nullptr);

} // namespace Core::Rules
