// AI, the think loop of every step (ai/plan/Think.cpp) and the planners a think calls in order: the rule
// pass, economy (ai/plan/Economy.h), scouting, military (ai/plan/Military.cpp; Weigh in ai/plan/Weigh.h)
// and navy (ai/plan/Navy.cpp).
#pragma once

#include "ai/brain/Think.h"
#include "ai/plan/Economy.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ECS::Vision {
struct Looks;
}

namespace AI {

// Stage 5: the AI clock, the players' ages, each brain's countdown; a due brain thinks: its news, then
// the planners below in order (ai/plan/Think.cpp). ms is taken as 16 whatever it says.
void Update(ECS::Registry& registry, Physics::Grid& grid, int ms);

// One pass over the script's rules in order: each enabled rule whose conditions all hold runs its
// actions; disable-self turns the rule off after its last action. The this-any slots live for one rule.
void Pass(Turn& turn);
// A program that came from elsewhere (a saved game, a peer) is checked once before it runs: one that
// breaks an invariant of a compiled program, or whose enabled list does not fit it, is dropped with a
// notice, and the brain plays on without a script. True when the program stays.
bool Admit(Brain& brain, const Core::GameSetup* setup);


namespace Scouting {
// Reserves the land explore groups from idle soldiers (no villagers, monks or attack group members) and
// the boat explore groups from the idle war boats the boat attack groups can spare at their least size,
// and takes the explorers out of the census lists for this think.
void Claim(Turn& turn);
// The unit walks (a waypoint ahead) or fights (a Combat whose state is not 0).
bool Busy(const ECS::Registry& registry, ECS::Entity e);
// The next unexplored land point on widening rings round home (the brain's scout radius and direction
// walk on); false after 64 fruitless steps, twice over: the ring's own points, then each drawn in along
// its ray to open land.
bool NextPoint(Turn& turn, std::int32_t& x, std::int32_t& y);
// The nearest tile of the boat's water body (its layer and region) that the seat has not explored, on
// rings of 8, 16, ... tiles round it in the 16 ring directions; false when none.
bool NearestUnexploredWater(Turn& turn, ECS::Entity boat, std::int32_t& x, std::int32_t& y);
} // namespace Scouting

namespace Military {
// Once a think: the land and boat attack groups (set up to the strategic numbers, filled, gathered,
// launched at the weighed targets, ferried over water, sent exploring), then the town's defence
// (answering attacks, warning allies, the town threat, the war-boat guard, the gather defence).
void Run(Turn& turn);
// Once the seat has ten land soldiers or more and every enemy in play is beaten (two fighters at most, or
// a fifth of those soldiers), the groups not being ferried give way and every land soldier strikes the
// nearest thing a beaten side keeps that the conquest rule counts and that still wants men (a fighter
// three soldiers, another unit one, a building those whose blows of 3 or more would raze it in 40
// seconds), else the
// nearest such thing at all, else the nearest piece of wall it can reach; a soldier already striking
// such a thing keeps it. Rams take buildings only. False, nothing done, when some enemy in play is not
// beaten or the seat has fewer soldiers.
bool Finish(Turn& turn);
// Tiles round home the town's hands watch: the script's town size and 4, 14 at least.
std::int64_t TownReach(const Turn& turn);
// Once a think with a town centre: a strike on the town its soldiers cannot meet, in the first two ages,
// is met by the villagers near home together, a share of them to each raider; one too large for that
// rings the bell (first age, or just reached the second with no soldier) until the guards and the
// villagers outside can meet what is left, or 20 quiet seconds pass (ai/plan/Town.cpp).
void Bell(Turn& turn);
// Once a think with a town centre and more than eight villagers: each enemy site going up that the
// seat sees within its town (the script's town size and 4 tiles, 14 at least) and that no standing
// enemy shooter covers gets three villagers for each enemy villager building it (three with none,
// eight at most), the nearest free ones (not fighting or building), each at the nearest builder, else
// at the site; eight villagers always stay at work.
void Uproot(Turn& turn);
// The census military units (war boats exactly when boats) in no group, placed, and no monks when the
// game's difficulty is above 2.
std::vector<ECS::Entity> Free(const Turn& turn, bool boats);
// Up to n of the first 40 free units standing together round the best-surrounded seed, taken out of free.
std::vector<ECS::Entity> Cluster(const Turn& turn, std::vector<ECS::Entity>& free, std::size_t n);
// No waypoint ahead and no fight under way (the negation of Scouting::Busy).
bool Idle(const ECS::Registry& registry, ECS::Entity e);
// The group's first placed member; null when none stands on the map.
ECS::Entity Lead(const Turn& turn, const Group& group);
// The land group holding e, else the boat group; null when none.
const Group* GroupOf(const Turn& turn, ECS::Entity e);
// e sits inside a living transport of the group.
bool Aboard(const ECS::Registry& registry, const Group& group, ECS::Entity e);
// e belongs to a player 1-8 other than the seat whom the seat's mind holds as enemy.
bool Hostile(const Turn& turn, ECS::Entity e);
// The census military units that are no war boats and in no launched group (state or ferry not 0).
std::vector<ECS::Entity> Defenders(const Turn& turn);
// Members over all land groups / all boat groups, forming ones included.
std::int64_t AttackingSoldiers(const Turn& turn);
std::int64_t AttackingBoats(const Turn& turn);
} // namespace Military

namespace Knowledge {
// The seat sees the entity (ECS::Vision::Shows), or an allied computer player (ally both ways) that
// shares its information (sn-coop-share-information 1) sees it.
bool Sees(const Turn& turn, ECS::Entity e);
// The same rule over the explored tiles.
bool Explored(const Turn& turn, int x, int y);
// The looks of the seat and of every seat sharing with it as Sees takes them, found once for a walk
// over many entities: one look is a handful of storage look-ups, and a weighing asks thousands.
std::vector<ECS::Vision::Looks> SharedLooks(const Turn& turn);
} // namespace Knowledge

namespace Navy {
// Each idle fishing ship is sent to the shoal cheapest to work from it (the sail there plus three times
// the haul to the nearest finished dock that takes its catch; ties to the smaller entity), skipping
// foreign shoals, those beyond sn-maximum-fish-boat-drop-distance of a dock (when it is not negative)
// and those its water does not reach. A ship without such a dock stays idle; one with a dock but no
// shoal to work that stands within 3 tiles of a dock sails 6 tiles off, out of the way of the ships the
// dock trains.
void Run(Turn& turn);

// A land group's crossing: Waiting while it is carried, Landed once all of it that could cross stands
// on the far shore (the rest have left it), Failed when none got across (the members left are those
// at home).
enum class Ferried : std::uint8_t { Waiting, Landed, Failed };
// A land group whose target lies across water takes in every group still forming or exploring on its
// shore and the free soldiers there; with at least ten soldiers (or no room for more) it boards the
// seat's idle transports with room, aimed at the known enemy building nearest it. False, nothing
// boarding, when it waits for more or there is no transport.
bool Board(Turn& turn, Group& g);
// A beaten side's last buildings lie over water from some of the soldiers razing it: those left on
// their own shore, five or more and no crossing under way, board as a new group to join the razing.
// True when a crossing set out.
bool FerryStranded(Turn& turn, const std::vector<ECS::Entity>& stranded);
// One think of a crossing under way (ferry 1 or 2): the transports sail when full or when nobody is
// still boarding, land at the target's nearest shore and go back for those left, until all are over.
Ferried Ferry(Turn& turn, Group& g);
} // namespace Navy

} // namespace AI
