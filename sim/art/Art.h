// ECS::Buildings art — the sprites a building is drawn from: its own Sprite and the piece entities round
// it (annexes, shadows, site pieces), each tied to it by a PartOf. Made when a site is placed
// (SpawnSiteArt), when a building is finished (SpawnArt) and again when its owner's age or technologies
// change the art (RefreshArt); DestroyPieces takes the pieces away.
//
//   SpawnSiteArt    the construction graphic as the building's sprite, its deltas as pieces
//   SpawnArt        annex pieces, else the building art of the owner's age (a later age when missing)
//   RefreshArt      a finished building's art made afresh
//   DestroyPieces   every piece whose PartOf names the building
//   PieceGraphic    the SLP an annex piece shows for a player
//   AgeVariantOf    the base unit of an age-numbered unit name
#pragma once

#include "core/ArtTables.h"
#include "sim/Data.h"
#include "core/RuleTables.h"
#include "sim/Registry.h"

#include <cstdint>

namespace ECS::Buildings {

// The site's art: a construction graphic with an SLP (the head unit's first, else its own) becomes the
// building's sprite, walked through by progress over frames x angles (frames alone for unit 70), with a
// piece per delta that follows the sprite's frame; without one an unseen sprite. Walls choose their site
// frames afterwards.
void SpawnSiteArt(Registry& registry, Entity building, const Core::Rules::UnitRules& rules);
// The art of a finished building (other than a gate or wall piece): its annex pieces (body shadow from
// the shadow table, counterparts and unit graphics through PieceGraphic; the first unshifted annex is
// its own sprite), else its body and shadow from the building art of the owner's age + 1, trying later
// ages up to 4, else its standing graphic. Nothing is drawn for graphics missing from the tables.
void SpawnArt(Registry& registry, Entity building);
// For a valid, complete building with Identity and Transform: pieces and sprite removed, SpawnArt again.
// A foundation or an entity that is no building is left alone.
void RefreshArt(Registry& registry, Entity building);
// Destroys every entity whose PartOf names the building, in PartOf pool order from the last.
void DestroyPieces(Registry& registry, Entity building);
// The SLP of an annex piece for the player: a counterpart's idle graphic, raised from an age number N2,
// N3, N4 to N5, N6, N7 in its name when such a graphic exists, else the annex's slp; else the annex
// unit's idle graphic; else the annex's slp.
int32_t PieceGraphic(const Registry& registry, uint8_t player, const Core::ArtTables::Annex& annex);
// The unit named as this unit's internal name without its trailing digits; -1 for a negative id, a name
// without trailing digits or of digits only, or no such unit.
int32_t AgeVariantOf(const ECS::Data& data, int32_t unit);

} // namespace ECS::Buildings
