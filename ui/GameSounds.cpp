/*
 * Turns what happened in the world since the last frame into sounds and keeps a list of the ones
 * that started. Update drives it: a positional pass compares visible entities with their records
 * from the previous pass, then the event, chat, flare and trigger logs are read from where the
 * last pass stopped. World sounds are picked by civilisation and placed by the camera, while
 * notices play centred at full volume. The static accessors hold the state between frames, so
 * Restart or SkipToEnd must adjust it when sound starts or a saved game is loaded.
 */
#include "ui/GameSounds.h"

#include "core/Media.h"
#include "core/Profile.h"
#include "platform/Audio.h"
#include "platform/Music.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Chat.h"
#include "sim/Data.h"
#include "sim/match/Diplomacy.h"
#include "sim/EntityFacts.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Techs.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/combat/Combat.h"
#include "sim/Components.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"
#include "sim/units/Workers.h"

#include <algorithm>
#include <cmath>

namespace Audio {

std::vector<Started>& g_started() {
    static std::vector<Started> started;
    return started;
}

ReadPositions& g_heard() {
    static ReadPositions heard;
    return heard;
}

namespace {

// An unknown player gives -1, which is also the civilisation number of generic sound items, so
// Pick then falls back to those without a special case.
int32_t CivOf(const ECS::Registry& registry, uint8_t player) {
    const ECS::Players::Player* p = ECS::Players::Find(registry, player);
    return p ? p->civilisation : -1;
}

// Unlike WorldSounds::Sound this does not check whether the id is already playing, and it records
// the start only when the device reports success.
void PlayFixed(int32_t id) {
    if (HAL::Audio::Play(id, 1.0f, 0.0f)) g_started().push_back({id, 1.0f, 0.0f});
}

} // namespace

namespace SoundTable {

uint32_t& g_rng() {
    static uint32_t state = kSeed;
    return state;
}

// Computes 48271 * state mod m, where m = 48271 * q + r. From the seed 24301 the quotient is 0, so
// the result is simply 24301 * 48271 = 1173033571. State 0 would map to 0 for good, so the state
// must stay within 1 to m - 1.
uint32_t Next(uint32_t state) {
    // Schrage's form: no product overflows 32 bits.
    constexpr uint32_t q = 44488, r = 3399, m = 2147483647;
    const uint32_t lo = 48271 * (state % q), hi = r * (state / q);
    return lo >= hi ? lo - hi : lo - hi + m;
}

// Makes a weighted draw in two walks over the set: the first sums the weights of the items in use,
// the second subtracts them until the draw falls inside one. With weights 30 and 70 and a draw of
// 45, the first item is passed, 15 remains, and the second is returned.
int32_t Pick(int32_t row, int32_t civ) {
    const Core::Media::SoundSet* set = row < 0 ? nullptr : Core::Media::PlayableSound(row);
    if (!set) return -1;
    bool own = false;
    for (const Core::Media::SoundItem& item : set->items) own |= item.civ == civ;
    // One item of the civilisation's own is enough to shut out the generic ones; the two groups
    // are never mixed in a draw.
    const int32_t use = own ? civ : -1;
    int64_t total = 0;
    for (const Core::Media::SoundItem& item : set->items)
        if (item.civ == use) total += item.probability;
    // Returning here leaves the generator untouched, and keeps the modulo below from dividing by
    // zero.
    if (total <= 0) return -1;
    uint32_t& state = g_rng();
    state = Next(state);
    int64_t g = static_cast<int64_t>(state % static_cast<uint64_t>(total));
    for (const Core::Media::SoundItem& item : set->items) {
        if (item.civ != use) continue;
        if (g < item.probability) return item.resource;
        g -= item.probability;
    }
    return -1;
}

} // namespace SoundTable

// Projects the tile to isometric world pixels and measures its offset from the view's centre in
// half-views, so 1 is the edge of the screen. The larger of the two axis offsets decides the
// volume, but only the horizontal one pans.
std::optional<Placement> PlaceAt(const Listener& listener, ECS::Components::Vector2D tiles) {
    const float hw = listener.width * 0.5f, hh = listener.height * 0.5f;
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones, before anything is divided by it.
    if (!(hw > 0) || !(hh > 0)) return std::nullopt;
    const double x = tiles.x.ToDouble(), y = tiles.y.ToDouble();
    const float sx = static_cast<float>((x - y) * 48.0), sy = static_cast<float>((x + y) * 24.0);
    const float nx = (sx - (listener.x + hw)) / hw;
    const float ny = std::fabs((sy - (listener.y + hh)) / hh);
    const float d = std::fmax(std::fabs(nx), ny);
    if (!(d < 1.4f)) return std::nullopt;
    Placement p;
    // Falls from 1 at the centre to 0.65 at the edge, then faster to 0 at 1.4 half-views. Both
    // pieces meet at 0.65 when d is 1; at d = 1.2 the volume is 0.2 * 0.65 / 0.4 = 0.325.
    p.volume = d <= 1.0f ? 1.0f - 0.35f * d : (1.4f - d) * 0.65f / 0.4f;
    p.pan = nx < -1.0f ? -0.75f : nx > 1.0f ? 0.75f : 0.75f * nx;
    return p;
}

namespace WorldSounds {

uint32_t& g_pass() {
    static uint32_t pass = 1;
    return pass;
}

std::vector<Seen>& g_seen() {
    static std::vector<Seen> seen;
    return seen;
}

// The pick comes first because the checks need its id, so the generator advances even when nothing
// is started in the end.
void Sound(int32_t row, int32_t civ, Placement placement) {
    const int32_t id = SoundTable::Pick(row, civ);
    if (id < 0 || !HAL::Audio::g_device.id) return;
    if (HAL::Audio::IsPlaying(id)) return;  // one of each at a time keeps a crowd from taking every voice
    if (!(placement.volume > 0.0f)) return;
    if (HAL::Audio::Start(HAL::Audio::Load(id), id, placement.volume, placement.pan))
        g_started().push_back({id, placement.volume, placement.pan});
}

void FrameSounds(int32_t graphic, uint8_t heading, int32_t from, int32_t to, int32_t frames, int32_t civ,
                 Placement placement) {
    const std::vector<Core::Media::AngleSounds>& angles = Core::Media::FrameSoundsOf(graphic);
    if (angles.empty() || frames <= 0) return;
    const uint32_t count = static_cast<uint32_t>(angles.size());
    // Rounds the heading to the nearest of count equal sectors. With 8 angles, heading 32 gives
    // 384 >> 8 = 1, and heading 250 gives 2128 >> 8 = 8, which the modulo wraps back to 0.
    const Core::Media::AngleSounds& angle =
        angles[count > 1 ? ((static_cast<uint32_t>(heading) * count + 128) >> 8) % count : 0];
    for (int32_t f : FramesPassed(from, to, frames))
        for (const auto& [frame, row] : angle.pairs)
            if (row >= 0 && frame == f) Sound(row, civ, placement);
}

// Steps forward round the loop from the frame after `from`. With 10 frames, going from 8 to 1
// gives n = 3 and the frames 9, 0, 1. Equal frames give nothing, so a whole loop between two
// passes goes unnoticed.
std::vector<int32_t> FramesPassed(int32_t from, int32_t to, int32_t frames) {
    std::vector<int32_t> out;
    if (frames <= 0) return out;
    const int64_t n = ((static_cast<int64_t>(to) + frames - from) % frames + frames) % frames;
    for (int64_t i = 1; i <= n; ++i) out.push_back(static_cast<int32_t>(((from + i) % frames + frames) % frames));
    return out;
}

} // namespace WorldSounds

namespace Alarms {

std::vector<Battle>& g_battles() {
    static std::vector<Battle> battles;
    return battles;
}

std::vector<Raised>& g_raised() {
    static std::vector<Raised> raised;
    return raised;
}

uint64_t& g_taken() {
    static uint64_t taken = 0;
    return taken;
}

} // namespace Alarms

namespace {

using ECS::Components::Vector2D;
using ECS::Events::Event;
using ECS::Events::Kind;

// Tests a square rather than a circle: each axis may differ by up to kBattleTiles, limit included.
// The larger coordinate is always the one subtracted from, so the differences are not negative.
bool Near(Vector2D a, Vector2D b) {
    const Core::Fixed32 limit = Core::Fixed32::FromInt(Alarms::kBattleTiles);
    const Core::Fixed32 dx = a.x > b.x ? a.x - b.x : b.x - a.x, dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return dx <= limit && dy <= limit;
}

// The battle a notice at (position, tick) belongs to; null when none is recent and near enough.
Alarms::Battle* BattleAt(Vector2D position, uint64_t tick) {
    for (Alarms::Battle& b : Alarms::g_battles())
        if (tick - b.tick <= Alarms::kBattleTicks && Near(b.position, position)) return &b;
    return nullptr;
}

// Expired battles are dropped here, which keeps the list short without a separate sweep; BattleAt
// checks the age itself and does not depend on it.
void NewBattle(Vector2D position, uint64_t tick) {
    std::vector<Alarms::Battle>& battles = Alarms::g_battles();
    std::erase_if(battles, [tick](const Alarms::Battle& b) { return tick - b.tick > Alarms::kBattleTicks; });
    battles.push_back({position, tick});
}

bool AgeTechOf(const ECS::Registry& registry, uint8_t player, int32_t tech) {
    for (int step = 1; step <= 3; ++step)
        if (ECS::Techs::AgeTech(registry, player, step) == tech) return true;
    return false;
}

constexpr uint8_t kEnemy = static_cast<uint8_t>(ECS::Diplomacy::Stance::Enemy);

// Decides what player p hears of one notice. Kinds in the first switch judge ownership case by
// case and return; whatever reaches the second switch is heard only by the player the notice
// belongs to.
void HearNotice(const ECS::Registry& registry, const Event& e, uint8_t p) {
    const bool own = e.player == p;
    switch (e.kind) {
    case Kind::Attacked: {
        if (!registry.Valid(e.entity) || !registry.Valid(e.other)) return;
        const uint8_t attacker = ECS::OwnerOf(registry, e.other);
        if (!own && attacker != p) return;
        // A fight the player takes part in on either side refreshes a nearby battle, so alarms
        // stay quiet until kBattleTicks after the last blow. Refreshed at tick 1000, it silences
        // the area through tick 1625. The battle's position stays where it began.
        if (Alarms::Battle* b = BattleAt(e.position, e.tick)) {
            b->tick = e.tick;  // the fight goes on: one alarm for it
            return;
        }
        if (!own) return;
        // A player's unit counts as a foe unless it is friendly, but a nature-owned attacker must
        // be actively hostile to the victim.
        const bool foe = attacker != 0 ? !ECS::Combat::Friendly(registry, e.entity, e.other)
                                       : ECS::Combat::Hostile(registry, e.other, e.entity);
        if (!foe) return;
        NewBattle(e.position, e.tick);
        Alarms::g_raised().push_back({e.entity, e.position, attacker, false});
        const bool town = registry.TryGet<ECS::Components::Worker>(e.entity) ||
                          registry.TryGet<ECS::Components::Building>(e.entity);
        PlayFixed(attacker == 0 ? Fixed::kNatureAlarm : town ? Fixed::kTownAlarm : Fixed::kAttackAlarm);
        return;
    }
    case Kind::ConversionBegun:
        // Shares the battle list with attacks, so a conversion near a running fight raises no
        // alarm. Unlike an attack, it does not refresh that battle.
        if (!own || BattleAt(e.position, e.tick)) return;
        NewBattle(e.position, e.tick);
        Alarms::g_raised().push_back({e.entity, e.position, ECS::OwnerOf(registry, e.other), true});
        PlayFixed(Fixed::kConversionAlarm);
        return;
    case Kind::Trained:
        if (own && e.value >= 0)
            if (const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(registry, p, e.value)) {
                const int32_t id = SoundTable::Pick(rules->sounds.train, CivOf(registry, p));
                if (id >= 0) PlayFixed(id);
            }
        return;
    case Kind::BuildingFinished:
        // No ownership test here or in the next two cases: wonder news is heard whoever the wonder
        // belongs to.
        if (Audio::Notices::IsWonder(e.value)) PlayFixed(Fixed::kWonderFinished);
        return;
    case Kind::Died:
        if (Audio::Notices::IsWonder(e.value)) PlayFixed(Fixed::kWonderLost);
        return;
    case Kind::ConstructionBegun:
        if (Audio::Notices::IsWonder(e.value)) PlayFixed(Fixed::kWonderBegun);
        return;
    case Kind::ResearchFinished:
        if (own) {
            // The player's own research is announced only when the notice names an entity.
            if (e.entity != ECS::kNull) PlayFixed(AgeTechOf(registry, p, e.value) ? Fixed::kAgeReached : Fixed::kResearched);
        } else {
            if (ECS::Techs::Spies(ECS::Data::Of(registry), e.value) && ECS::Diplomacy::StanceOf(registry, e.player, p) == kEnemy)
                PlayFixed(Fixed::kEnemySpies);
            // Any other player's age advance is heard, whatever the stance; the spies test above
            // is separate, and only that one asks for an enemy.
            if (AgeTechOf(registry, e.player, e.value)) PlayFixed(Fixed::kChat);
        }
        return;
    case Kind::OwnerChanged:
        if (own && e.value == 0) PlayFixed(Fixed::kGained);
        return;
    case Kind::Treason:
        if (!own && ECS::Diplomacy::StanceOf(registry, e.player, p) == kEnemy) PlayFixed(Fixed::kEnemySpies);
        return;
    default: break;
    }
    if (!own) return;
    switch (e.kind) {
    case Kind::MarketDeal: PlayFixed(e.amount > 0 ? Fixed::kSold : Fixed::kBought); break;
    case Kind::TributePaid: PlayFixed(Fixed::kTribute); break;
    case Kind::GateLocked: PlayFixed(Fixed::kGateLocked); break;
    case Kind::GateUnlocked: PlayFixed(Fixed::kGateUnlocked); break;
    case Kind::AnimalClaimed: PlayFixed(Fixed::kHerdClaimed); break;
    case Kind::ResourceExhausted: PlayFixed(Fixed::kFarmExhausted); break;
    case Kind::RelicPickedUp: PlayFixed(Fixed::kRelic); break;
    case Kind::ProductionHalted: PlayFixed(Fixed::kHousesNeeded); break;
    case Kind::SiteTaken: PlayFixed(Fixed::kSiteTaken); break;
    default: break;
    }
}

void PositionalPass(const ECS::Registry& registry, const Listener& listener, uint8_t p) {
    const uint32_t pass = WorldSounds::g_pass();
    std::vector<WorldSounds::Seen>& seen = WorldSounds::g_seen();
    // Live indices lie below the pool's size, so this bounds the records by what the registry can hold.
    const size_t space = std::min<size_t>(registry.Pool().size(), ECS::kMaxEntities);
    if (seen.size() < space) seen.resize(space);
    registry.View<ECS::Components::Transform, ECS::Components::Sprite, ECS::Components::Animation>().Each(
        [&](ECS::Entity e, const ECS::Components::Transform& transform, const ECS::Components::Sprite& sprite,
            const ECS::Components::Animation& animation) {
            // The screen test comes first, and entities it rejects leave their record alone. The
            // record's pass number then lags, which is how an entity coming back into view is
            // recognised below.
            const std::optional<Placement> place = PlaceAt(listener, transform.position);
            if (!place) return;
            const uint32_t index = ECS::IndexOf(e);
            if (index >= seen.size()) return;
            if (!ECS::Vision::Shows(registry, p, e)) return;
            const int32_t graphic =
                animation.shown < animation.graphics.size() ? animation.graphics[animation.shown] : -1;
            WorldSounds::Seen& record = seen[index];
            const WorldSounds::Seen old = record;
            // The record is updated before any sound is decided, from a copy of the old one, so
            // even an entity that stays silent this time has a base for the next pass.
            record = {ECS::RawOf(e), graphic, sprite.frame, pass};
            if (graphic < 0) return;
            // Requires the same full entity id and a record from the pass just before. An entity
            // that has only just come into view is therefore recorded silently instead of sounding
            // for an animation already under way.
            const bool heard = old.entity == ECS::RawOf(e) && old.pass == pass - 1;
            if (heard) {
                if (old.graphic == graphic) {
                    if (old.frame != sprite.frame && !Core::Media::FrameSoundsOf(graphic).empty())
                        WorldSounds::FrameSounds(graphic, sprite.facing, old.frame, sprite.frame, sprite.frameCount,
                                                 CivOf(registry, ECS::OwnerOf(registry, e)), *place);
                } else {
                    const int32_t civ = CivOf(registry, ECS::OwnerOf(registry, e));
                    WorldSounds::Sound(Core::Media::SoundOf(graphic), civ, *place);
                    // A new graphic starts from frame -1, so that its frame 0 can also sound; the
                    // old graphic's frame number means nothing here.
                    WorldSounds::FrameSounds(graphic, sprite.facing, -1, sprite.frame, sprite.frameCount, civ, *place);
                }
            } else if (registry.TryGet<ECS::Components::Dying>(e)) {
                // A unit that died off screen and is scrolled into view still cries once.
                WorldSounds::Sound(Core::Media::SoundOf(graphic), CivOf(registry, ECS::OwnerOf(registry, e)), *place);
            }
        });
}

} // namespace

bool TauntHeard(const ECS::Chat::Line& line) { return line.taunt > 0 && Core::Profile::Current().audio_taunts; }

namespace {

void ChatAndFlares(const ECS::Registry& registry, const ECS::Events::Log& log, uint8_t p) {
    ReadPositions& heard = g_heard();
    if (log.tick < heard.notices) heard.notices = 0;
    // Players 16 and up get an empty mask, so no chat line or flare reaches them.
    const uint32_t bit = p < 16 ? 1u << p : 0u;
    if (const ECS::Chat::Log* chat = ECS::Chat::Read(registry)) {
        for (const ECS::Chat::Line& line : chat->lines) {
            if (line.tick <= heard.notices || !(line.recipients & bit)) continue;
            // Taunts are tested before the sender, so players hear their own taunts but no chat
            // sound for their own plain lines.
            if (TauntHeard(line)) {
                // Only the folder's scanned files are ever played; the number never makes a path.
                if (line.taunt > ECS::Chat::kMaxTaunt || !HAL::Audio::g_device.id) continue;
                const std::string& path = Audio::Notices::g_taunts[static_cast<size_t>(line.taunt)];
                if (path.empty()) continue;
                if (HAL::Audio::Start(HAL::Audio::LoadMp3(path), -1, 1.0f, 0.0f)) g_started().push_back({-1, 1.0f, 0.0f});
            } else if (line.sender != p) {
                PlayFixed(Fixed::kChat);
            }
        }
    }
    if (const ECS::Flares::Log* flares = ECS::Flares::Read(registry))
        for (const ECS::Flares::Flare& f : flares->flares)
            if (f.start > heard.notices && (f.players & bit)) PlayFixed(Fixed::kFlare);
    // Moved only after both logs are read, since chat lines and flares share this position.
    heard.notices = log.tick;
}

void TriggerSounds(const ECS::Registry& registry, uint8_t p) {
    const ECS::Triggers::Display* display = ECS::Triggers::ReadDisplay(registry);
    if (!display) return;
    uint64_t newest = 0;
    for (const ECS::Triggers::Shown& l : display->lines) newest = std::max(newest, static_cast<uint64_t>(std::max<int64_t>(l.stamp, 0)));
    uint64_t& heard = g_heard().display;
    // After a load, everything already on display counts as heard. A position above every stamp
    // means the display was replaced, so reading starts from 0.
    if (heard == kSkipDisplay) heard = newest;
    else if (heard > newest) heard = 0;
    for (const ECS::Triggers::Shown& l : display->lines) {
        if (l.stamp <= 0 || static_cast<uint64_t>(l.stamp) <= heard) continue;
        // Lines for player 0 are heard by everyone.
        if (l.player != p && l.player != 0) continue;
        switch (static_cast<ECS::Triggers::Show>(l.kind)) {
        case ECS::Triggers::Show::Sound:
            if (l.sound_file.empty()) {
                if (l.sound_id >= 0) {
                    const int32_t id = SoundTable::Pick(l.sound_id, CivOf(registry, p));
                    if (id >= 0) PlayFixed(id);
                }
            } else {
                Audio::Notices::PlayScenarioSound(l.sound_file);
            }
            break;
        case ECS::Triggers::Show::Instructions:
        case ECS::Triggers::Show::Chat:
            if (!l.sound_file.empty()) Audio::Notices::PlayScenarioSound(l.sound_file);
            break;
        default: break;
        }
    }
    heard = newest;
}

} // namespace

// Runs once per frame. The positional pass needs no event log, but without one nothing after it is
// read.
void Update(const ECS::Registry& registry, const Listener& listener, uint8_t player) {
    g_started().clear();
    uint32_t& pass = WorldSounds::g_pass();
    pass = pass + 1 == 0 ? 1 : pass + 1;  // 0 is a new record's
    PositionalPass(registry, listener, player);
    const ECS::Events::Log* log = ECS::Events::Read(registry);
    if (!log) return;
    ReadPositions& heard = g_heard();
    if (log->tick < heard.events) heard.events = 0;  // a new or replaced world
    for (const Event& e : log->events)
        if (e.tick > heard.events) HearNotice(registry, e, player);
    // Set after the loop, because several events can share a tick and moving it inside would drop
    // all but the first of them.
    heard.events = log->tick;
    ChatAndFlares(registry, *log, player);
    if (HAL::Audio::g_device.id) HAL::Audio::DecodeAhead(HAL::Audio::g_device.narration, 1.0f);
    TriggerSounds(registry, player);
}

void Restart() {
    WorldSounds::g_seen().clear();
    Alarms::g_battles().clear();
    Alarms::g_raised().clear();
    // Counts entries of g_raised, so it has to be reset together with that list.
    Alarms::g_taken() = 0;
    g_heard() = ReadPositions{};
}

// Moves only the read positions. Trigger stamps are not taken from the notice tick, so display
// gets the marker, and TriggerSounds replaces it with the newest stamp at the first pass that
// finds a display.
void SkipToEnd(const ECS::Registry& registry) {
    const uint64_t tick = ECS::Events::TickOf(registry);
    g_heard().events = tick;
    g_heard().notices = tick;
    g_heard().display = kSkipDisplay;
}

} // namespace Audio
