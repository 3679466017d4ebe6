#include "save/Save.h"

#include "ai/Brains.h"
#include "ai/brain/Brain.h"
#include "core/Random.h"
#include "net/Files.h"
#include "net/Wire.h"
#include "save/Images.h"
#include "scenario/file/Model.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Cheats.h"
#include "sim/match/Chat.h"
#include "sim/Data.h"
#include "sim/world/Digest.h"
#include "sim/match/Diplomacy.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/Players.h"
#include "sim/match/Score.h"
#include "sim/world/Simulation.h"
#include "sim/match/Standing.h"
#include "sim/Timeline.h"
#include "sim/match/Victory.h"
#include "sim/world/WorldTypes.h"
#include "sim/sight/Fog.h"
#include "sim/sight/Vision.h"
#include "sim/units/Market.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <utility>

namespace Save {

namespace {

using ECS::Entity;
namespace W = Net::Wire;
namespace C = ECS::Components;

constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
// Raised whenever the order or encoding of the blocks changes without a record changing size. 2: the
// records' padding became zero fields (a file of revision 1 may hold values the g++ build cut short).
constexpr uint64_t kLayoutRevision = 2;
constexpr uint32_t kMostRows = 256;       // groups in a group list
constexpr uint32_t kMostLists = 64;       // lists in a list of entity lists
constexpr size_t kChatBytes = 65;         // longest chat line

// ---- The two directions ---------------------------------------------------------------------------
// Every block is one function over an Io: Out writes the fields it is given, In reads them back into
// the same places and holds the values the step relies on against their ranges (Range). Out is given
// the world's objects through const_cast and never changes them.

template <class T>
void PutImage(W::Writer& w, const T& value) {
    // Bytes<T> holds that T has no byte outside its fields, so the image is the fields alone.
    const auto* image = reinterpret_cast<const unsigned char*>(&value);
    w.bytes.insert(w.bytes.end(), image, image + sizeof(T));
}

struct Out {
    static constexpr bool kReading = false;
    W::Writer& w;

    void U8(const uint8_t& v) { w.U8(v); }
    void U16(const uint16_t& v) { w.U16(v); }
    void U32(const uint32_t& v) { w.U32(v); }
    void I32(const int32_t& v) { w.U32(static_cast<uint32_t>(v)); }
    void U64(const uint64_t& v) { w.U64(v); }
    void I64(const int64_t& v) { w.U64(static_cast<uint64_t>(v)); }
    void Fixed(const Core::Fixed32& v) { I64(v.raw); }
    void Ent(const Entity& e) { w.U32(ECS::RawOf(e)); }
    void Text(const std::string& s) { w.Text(s); }
    template <class T>
    void Image(const T& v) { (void)::Save::Images::Bytes<T>(); PutImage(w, v); }
    template <class T>
    void Images(const std::vector<T>& v) {
        (void)::Save::Images::Bytes<T>();
        w.U32(static_cast<uint32_t>(v.size()));
        for (const T& item : v) PutImage(w, item);
    }
    // A counted list whose items are written field by field; `least` is the fewest bytes one takes.
    template <class T, class Fn>
    void Items(const std::vector<T>& v, size_t /*least*/, Fn each, uint32_t /*most*/ = UINT32_MAX) {
        w.U32(static_cast<uint32_t>(v.size()));
        for (const T& item : v) each(*this, const_cast<T&>(item));
    }
    void Range(bool, const char*) {}
};

struct In {
    static constexpr bool kReading = true;
    W::Reader& r;
    const char* bad = nullptr;  // the first value out of its range

    void U8(uint8_t& v) { v = r.U8(); }
    void U16(uint16_t& v) { v = r.U16(); }
    void U32(uint32_t& v) { v = r.U32(); }
    void I32(int32_t& v) { v = static_cast<int32_t>(r.U32()); }
    void U64(uint64_t& v) { v = r.U64(); }
    void I64(int64_t& v) { v = static_cast<int64_t>(r.U64()); }
    void Fixed(Core::Fixed32& v) { I64(v.raw); }
    void Ent(Entity& e) { e = ECS::EntityFromRaw(r.U32()); }
    void Text(std::string& s) { s = r.Text(); }
    // Whole or not at all: a short image leaves the value as it was.
    template <class T>
    void Image(T& v) {
        if (r.Left() < ::Save::Images::Bytes<T>()) { r.ok = false; return; }
        std::memcpy(&v, r.bytes.data() + r.position, sizeof(T));
        r.position += sizeof(T);
    }
    template <class T>
    void Images(std::vector<T>& v) {
        const uint32_t n = r.U32();
        if (!r.ok || n > r.Left() / ::Save::Images::Bytes<T>()) { r.ok = false; return; }
        v.resize(n);
        if (n > 0) std::memcpy(v.data(), r.bytes.data() + r.position, size_t{n} * sizeof(T));
        r.position += uint64_t{n} * sizeof(T);
    }
    // A count above `most` is taken as `most`; a count whose items cannot fit is refused unmade.
    template <class T, class Fn>
    void Items(std::vector<T>& v, size_t least, Fn each, uint32_t most = UINT32_MAX) {
        uint32_t n = r.U32();
        if (!r.ok || n > r.Left() / least) { r.ok = false; return; }
        if (n > most) n = most;
        v.resize(n);
        for (T& item : v) each(*this, item);
    }
    // Only while the bytes last: what a cut leaves is zeros, and the cut is the reason then.
    void Range(bool fine, const char* what) {
        if (!fine && !bad && r.ok) bad = what;
    }
};

constexpr bool Player(uint32_t p) { return p < Core::kMaxPlayers; }
constexpr bool Flag(uint8_t v) { return v <= 1; }

// ---- Component bodies -----------------------------------------------------------------------------
// A record image unless the record holds a list; In's checks keep what the step indexes with in range.

template <class Io, class T>
void Body(Io& io, T& v) { io.Image(v); }

template <class Io>
void Body(Io& io, C::Garrison& g) {
    io.Images(g.inside);
    io.U8(g.bellRung);
}

template <class Io>
void Body(Io& io, C::RelicShrine& s) {
    io.Images(s.relics);
    io.Fixed(s.goldCarry);
}

template <class Io>
void Body(Io& io, C::Path& p) {
    io.Images(p.waypoints);
    io.U64(p.next);
    io.Image(p.destination);
    io.U8(p.destinationSet);
    io.Fixed(p.speedCap);
    io.Ent(p.target);
    io.Fixed(p.range);
    io.U8(p.reroutes);
    io.U8(p.detours);
    io.U8(p.sent);
}

struct Bounds {
    int32_t units = 0;  // unit ids of the world's rules
};

template <class T>
void Check(In&, const Bounds&, const T&) {}
void Check(In& in, const Bounds& b, const C::Identity& v) { in.Range(v.unit >= -1 && v.unit < b.units, "a unit id outside the rules"); }
void Check(In& in, const Bounds&, const C::Owner& v) { in.Range(Player(v.player), "an owner above 8"); }
void Check(In& in, const Bounds&, const C::RulesOf& v) { in.Range(Player(v.player), "a rules player above 8"); }
void Check(In& in, const Bounds&, const C::Resource& v) { in.Range(v.kind < 4, "a resource kind above 3"); }
void Check(In& in, const Bounds&, const C::Waypoints& v) { in.Range(v.count <= C::Waypoints::kMax, "more than 10 waypoints"); }
void Check(In& in, const Bounds&, const C::ProductionQueue& v) {
    in.Range(v.count >= 0 && static_cast<size_t>(v.count) <= v.items.size(), "a production queue count outside 0 to 15");
    in.Range(Flag(v.started) && Flag(v.waiting), "a production flag other than 0 or 1");
}
void Check(In& in, const Bounds&, const C::SpritePieces& v) {
    in.Range(v.count >= 0 && static_cast<size_t>(v.count) <= v.pieces.size(), "a sprite piece count outside 0 to 8");
}
void Check(In& in, const Bounds& b, const C::Projectile& v) {
    in.Range(v.attackCount >= 0 && static_cast<size_t>(v.attackCount) <= v.attacks.size(), "a projectile attack count outside 0 to 12");
    in.Range(Player(v.owner), "a projectile owner above 8");
    in.Range(v.projectileUnit >= -1 && v.projectileUnit < b.units, "a unit id outside the rules");
}
void Check(In& in, const Bounds&, const C::Doppelganger& v) {
    in.Range(Player(v.player) && Player(v.owner), "a fog copy's player above 8");
}
void Check(In& in, const Bounds&, const C::Animation& v) {
    in.Range(v.requested < v.graphics.size() && v.shown < v.graphics.size(), "an animation kind above 5");
}
void Check(In& in, const Bounds&, const C::Worker& v) {
    in.Range(v.kind < 4 && v.state <= 5, "a worker's kind or state out of range");
    in.Range(Flag(v.working) && Flag(v.drop_ordered) && Flag(v.on_field), "a worker flag other than 0 or 1");
}
void Check(In& in, const Bounds&, const C::Combat& v) { in.Range(v.state <= 2 && v.stance <= 3, "a combat state or stance out of range"); }
void Check(In& in, const Bounds&, const C::Selectable& v) {
    in.Range(Flag(v.selected) && v.group >= 0 && v.group <= 9, "a selection flag or control group out of range");
}
void Check(In& in, const Bounds&, const C::Flier& v) { in.Range(v.phase <= 2, "a flight phase above 2"); }
void Check(In& in, const Bounds&, const C::Duty& v) { in.Range(v.kind <= 2, "a duty kind above 2"); }
void Check(In& in, const Bounds&, const C::InFormation& v) { in.Range(static_cast<uint8_t>(v.formation) <= 3, "a formation above 3"); }
void Check(In& in, const Bounds&, const C::Building& v) {
    in.Range(Flag(v.complete) && Flag(v.footprintHeld), "a building flag other than 0 or 1");
}
void Check(In& in, const Bounds&, const C::Gate& v) { in.Range(Flag(v.locked) && Flag(v.open), "a gate flag other than 0 or 1"); }
void Check(In& in, const Bounds&, const C::Path& v) { in.Range(Flag(v.destinationSet) && Flag(v.sent), "a path flag other than 0 or 1"); }

template <class... T>
void EachComponent(ECS::WorldTypes::List<T...>, auto&& visit) {
    (visit.template operator()<T>(), ...);
}

void PutStores(W::Writer& w, const ECS::Registry& registry) {
    Out out{w};
    EachComponent(ECS::WorldTypes::SavedComponents{}, [&]<class T>() {
        const ECS::Storage<T>* s = registry.FindStorage<T>();
        if (!s) { w.U32(0); return; }
        w.U32(s->Size());
        const std::span<const Entity> entities = s->Entities();
        for (size_t i = 0; i < entities.size(); ++i) {
            w.U32(ECS::RawOf(entities[i]));
            if constexpr (!ECS::Storage<T>::kTag) Body(out, const_cast<T&>(s->Values()[i]));
        }
    });
}

void GetStores(In& in, ECS::Registry& registry, const Bounds& bounds) {
    W::Reader& r = in.r;
    EachComponent(ECS::WorldTypes::SavedComponents{}, [&]<class T>() {
        const uint32_t n = r.U32();
        if (!r.ok || n > r.Left() / 4) { r.ok = false; return; }
        ECS::Storage<T>& s = registry.Storage<T>();
        for (uint32_t i = 0; i < n && r.ok && !in.bad; ++i) {
            const Entity e = ECS::EntityFromRaw(r.U32());
            if (ECS::IndexOf(e) == ECS::kIndexMask) continue;  // the null entity carries nothing
            T value{};
            if constexpr (!ECS::Storage<T>::kTag) Body(in, value);
            if (!r.ok) return;
            in.Range(registry.Valid(e), "a component of an entity that is not live");
            in.Range(!s.Contains(e), "an entity twice in one store");
            if constexpr (!ECS::Storage<T>::kTag) Check(in, bounds, value);
            if (in.bad) return;
            registry.Emplace<T>(e, std::move(value));
        }
    });
}

// ---- Context blocks -------------------------------------------------------------------------------

// The counts of a row's fixed lists, which the step walks the lists by.
bool RowCountsFit(const Core::Rules::UnitRules& u) {
    const auto fits = [](int32_t count, size_t size) { return count >= 0 && static_cast<size_t>(count) <= size; };
    return fits(u.storage_count, u.storage.size()) && fits(u.damage_graphic_count, u.damage_graphics.size()) &&
           fits(u.attack_count, u.attacks.size()) && fits(u.armour_count, u.armours.size()) &&
           fits(u.cost_count, u.costs.size()) && fits(u.annex_count, u.annexes.size()) &&
           fits(u.task_count, u.tasks.size());
}

template <class Io>
void UnitRows(Io& io, ECS::Players::UnitRows& rows) {
    // Only the rows a player changed: the others are the world's, which the tables hash names.
    if constexpr (!Io::kReading) {
        uint32_t changed = 0;
        for (int32_t k : rows.own) changed += k >= 0 ? 1 : 0;
        io.U32(changed);
        for (size_t id = 0; id < rows.own.size(); ++id) {
            if (rows.own[id] < 0) continue;
            io.U32(static_cast<uint32_t>(id));
            io.Image(rows.changed[static_cast<size_t>(rows.own[id])]);
        }
    } else {
        const uint32_t n = io.r.U32();
        if (!io.r.ok || n > io.r.Left() / (4 + ::Save::Images::Bytes<Core::Rules::UnitRules>())) { io.r.ok = false; return; }
        rows.own.assign(rows.shared ? rows.shared->units.size() : 0, -1);
        rows.changed.clear();
        for (uint32_t i = 0; i < n && io.r.ok; ++i) {
            const uint32_t id = io.r.U32();
            Core::Rules::UnitRules row{};
            io.Image(row);
            io.Range(id < rows.own.size() && rows.own[id] < 0, "a player's unit rules of an unknown unit");
            io.Range(RowCountsFit(row), "a player's unit rules with a count past its list");
            if (io.bad || !io.r.ok) return;
            rows.own[id] = static_cast<int32_t>(rows.changed.size());
            rows.changed.push_back(row);
        }
    }
}

template <class Io>
void PlayersBlock(Io& io, ECS::Players::Table& table) {
    for (ECS::Players::Player& player : table.players) {
        const size_t slots = player.resources.size(), arts = player.art.size(), techs = player.techs.size();
        const uint8_t number = player.player;
        io.U8(player.active);
        io.U8(player.player);
        io.I32(player.civilisation);
        io.U8(player.team);
        io.Images(player.resources);
        UnitRows(io, player.units);
        io.Images(player.art);
        io.Images(player.techs);
        io.U8(player.firstPercentage);
        io.U8(player.secondPercentage);
        if constexpr (Io::kReading) {
            if (!io.r.ok) return;
            io.Range(player.player == number && Flag(player.active), "a player record out of place");
            io.Range(player.team <= 8 && player.firstPercentage <= 100 && player.secondPercentage <= 100,
                     "a player's team or percentage out of range");
            // The lists are indexed by slot, unit and technology id: they keep the lengths a start gives.
            io.Range(player.resources.size() == slots && player.art.size() == arts && player.techs.size() == techs,
                     "a player's lists of another length than the rules give");
            for (int32_t art : player.art) io.Range(art >= -1 && art < static_cast<int32_t>(arts), "an art id outside the rules");
            for (const ECS::Players::TechState& t : player.techs)
                io.Range(t.state <= 3 && t.costCount >= 0 && static_cast<size_t>(t.costCount) <= t.costs.size(),
                         "a technology state out of range");
        }
    }
    io.I32(table.populationLimit);
}

template <class Io>
void VictoryHead(Io& io, ECS::Victory::State& v) {
    io.U8(v.gameOver);
    io.U16(v.defeated);
    io.U16(v.winners);
    io.U16(v.wonderRunning);
    io.Image(v.wonderMs);
    io.U8(v.relicHolder);
    io.I32(v.relicMs);
    if constexpr (Io::kReading) io.Range(Flag(v.gameOver) && Player(v.relicHolder), "a victory state out of range");
}

template <class Io>
void VictoryRest(Io& io, ECS::Victory::State& v) {
    if constexpr (Io::kReading) {
        if (!W::Read(io.r, v.setup)) io.r.ok = false;
    } else {
        W::Write(io.w, v.setup);
    }
    io.I32(v.checkMs);
    io.I32(v.wonderUnit);
    io.I32(v.relicUnit);
    io.I32(v.kingUnit);
    io.Image(v.goal);
}

template <class Io>
void VisionBlock(Io& io, ECS::Vision::Map& m, const Physics::Grid& grid) {
    io.I32(m.width);
    io.I32(m.height);
    io.U8(reinterpret_cast<uint8_t&>(m.reveal));
    io.Images(m.explored);
    io.Images(m.visible);
    io.U16(m.exploredEverywhere);
    io.U16(m.visibleEverywhere);
    if constexpr (Io::kReading) {
        const size_t tiles = grid.tiles.size();
        io.Range(m.width == grid.width && m.height == grid.height && m.explored.size() == tiles &&
                     m.visible.size() == tiles && static_cast<uint8_t>(m.reveal) <= 2,
                 "a vision map of another size than the map");
    }
}

template <class Io>
void Group(Io& io, AI::Group& g) {
    io.Images(g.members);
    io.Ent(g.target);
    io.I32(g.spare);
    io.Images(g.transports);
    io.I32(g.ferry);
    io.I32(g.ferryRounds);
    io.I32(g.size);
    io.I32(g.state);
    io.U8(g.urgent);
    io.I32(g.gatherTries);
    io.U8(g.charging);
    io.I64(g.since);
    io.I32(g.spotX);
    io.I32(g.spotY);
}

template <class Io>
void EntityLists(Io& io, std::vector<std::vector<Entity>>& lists) {
    io.Items(lists, 4, [](auto& io2, std::vector<Entity>& list) { io2.Images(list); }, kMostLists);
}

template <class Io>
void BrainBlock(Io& io, AI::Brain& b) {
    AI::Mind& m = b.mind;
    const size_t rules = m.enabled.size();
    io.Image(b.random.state);
    io.I32(b.countdown);
    io.Images(m.enabled);
    io.Image(m.goals);
    io.Image(m.strategic);
    io.Image(m.timers);
    io.I32(m.randomNumber);
    io.Image(m.escrowPercent);
    io.Image(m.escrow);
    io.Image(m.stockBaseline);
    io.U8(m.baselineTaken);
    io.Image(m.taunts);
    io.Image(m.events);
    io.Image(m.signals);
    io.Image(m.stances);
    io.Image(m.difficultyParameters);
    io.I32(m.doctrine);
    io.I32(m.age);
    io.I64(m.ageTime);
    io.Image(m.resourceFound);
    io.Image(m.tributeTotals);
    io.Image(m.tributeMemory);
    io.Items(b.groups, 4, [](auto& io2, AI::Group& g) { Group(io2, g); }, kMostRows);
    io.U8(b.attacksAllowed);
    io.U8(b.attacked);
    io.I64(b.lastShareTime);
    io.U8(b.targetPlayer);
    io.I64(b.lastGatherTime);
    io.Items(b.boatGroups, 4, [](auto& io2, AI::Group& g) { Group(io2, g); }, kMostRows);
    io.Images(b.explorers);
    io.Images(b.gathering);
    io.Images(b.forwardBuilders);
    io.Image(b.allyHits);
    EntityLists(io, b.exploreGroups);
    EntityLists(io, b.boatExploreGroups);
    io.I64(b.scoutSentTime);
    io.Images(b.exploreTimes);
    io.Images(b.boatExploreTimes);
    io.Ent(b.huntTarget);
    io.Images(b.huntGroup);
    io.I32(b.scoutRadius);
    io.I32(b.scoutDirection);
    io.I64(b.threatTime);
    io.Ent(b.threat);
    io.I64(b.newsMark);
    io.I64(b.chatMark);
    io.U8(b.resigned);
    io.I32(b.wallCentreX);
    io.I32(b.wallCentreY);
    io.I32(b.wallPerimeter);
    if constexpr (Io::kReading) {
        if (!io.r.ok) return;
        io.Range(m.enabled.size() == rules, "a computer player's rules of another count than its script");
        for (uint8_t s : m.stances) io.Range(s <= 3, "a computer player's stance above 3");
        io.Range(Player(b.targetPlayer) && Flag(b.resigned), "a computer player's target or flag out of range");
    }
}

template <class Io>
void BrainsBlock(Io& io, AI::Brains& brains) {
    uint32_t count = static_cast<uint32_t>(brains.brains.size());
    io.U32(count);
    if constexpr (Io::kReading) {
        // The saved setup makes the brains: a file of other seats is not this game.
        if (count != brains.brains.size()) { io.r.ok = false; return; }
    }
    for (AI::Brain& b : brains.brains) {
        uint8_t seat = b.seat;
        io.U8(seat);
        if constexpr (Io::kReading) {
            if (seat != b.seat) io.r.ok = false;
        }
        BrainBlock(io, b);
        if constexpr (Io::kReading) {
            if (!io.r.ok) return;
        }
    }
    io.I64(brains.clock);
    io.I32(brains.shareLeader);
    io.Image(brains.sharedGoals);
    io.Image(brains.ages);
    io.Image(brains.ageTimes);
    io.Items(brains.chat, 17, [](auto& io2, AI::ChatLine& line) {
        io2.I64(line.time);
        io2.U8(line.sender);
        io2.U16(line.audience);
        io2.I32(line.stringId);
        io2.Text(line.text);
    });
}

template <class Io>
void DiplomacyBlock(Io& io, ECS::Diplomacy::Table& t) {
    io.Image(t.stance);
    io.Image(t.alliedVictory);
    io.U8(t.locked);
    if constexpr (Io::kReading) {
        for (const auto& row : t.stance)
            for (uint8_t s : row) io.Range(s <= 3, "a stance above 3");
    }
}

template <class Io>
void ChatBlock(Io& io, ECS::Chat::Log& log) {
    io.Items(log.lines, 18, [](auto& io2, ECS::Chat::Line& line) {
        io2.U64(line.tick);
        io2.U8(line.sender);
        io2.U16(line.recipients);
        io2.U8(line.audience);
        io2.Text(line.text);
        io2.I32(line.taunt);
        if constexpr (std::decay_t<decltype(io2)>::kReading)
            io2.Range(Player(line.sender) && line.audience <= 2 && line.text.size() <= kChatBytes &&
                          line.taunt >= 0 && line.taunt <= 30,
                      "a chat line out of range");
    });
}

template <class Io>
void FlaresBlock(Io& io, ECS::Flares::Log& log) {
    io.I32(log.lifetime);
    io.Images(log.flares);
    if constexpr (Io::kReading)
        for (const ECS::Flares::Flare& f : log.flares) io.Range(Player(f.player), "a flare of a player above 8");
}

template <class Io>
void FogBlock(Io& io, ECS::Fog::Memory& memory, const Physics::Grid& grid) {
    for (std::vector<ECS::Fog::Ground>& ground : memory.ground) {
        io.Images(ground);
        if constexpr (Io::kReading) {
            int32_t last = -1;
            for (const ECS::Fog::Ground& g : ground) {
                io.Range(g.tile > last && static_cast<size_t>(g.tile) < grid.tiles.size(),
                         "a remembered tile off the map or out of order");
                last = g.tile;
            }
        }
    }
    io.I32(memory.changeNumber);
}

template <class Io>
void TimelineBlock(Io& io, ECS::Timeline::Table& t) {
    for (ECS::Timeline::Record& record : t.records) {
        io.Images(record.samples);
        io.Images(record.events);
        io.I32(record.seconds);
        io.U8(record.inBattle);
        io.Fixed(record.battleWeight);
        io.Image(record.last);
        io.Image(record.killedValue);
        io.Image(record.razedValue);
    }
}

template <class Io>
void EventsBlock(Io& io, ECS::Events::Log& log) {
    io.U64(log.tick);
    io.Images(log.events);
    if constexpr (Io::kReading)
        for (const ECS::Events::Event& e : log.events)
            io.Range(Player(e.player) && Player(e.otherPlayer), "a notice of a player above 8");
}

template <class Io>
void TriggerState(Io& io, ECS::Triggers::State& s) {
    const size_t triggers = s.status.size();
    io.I64(s.ticks);
    io.Images(s.status);
    io.U32(s.countdown_ms);
    io.Images(s.placed);
    io.Image(s.goals);
    io.Image(s.signals);
    for (std::vector<Entity>& selection : s.selections) io.Images(selection);
    io.Images(s.locked_gates);
    io.Images(s.numbers);
    io.U16(s.pending_victory);
    if constexpr (Io::kReading)
        io.Range(!io.r.ok || s.status.size() == triggers, "trigger records of another count than the scenario's");
}

template <class Io>
void TriggerDisplay(Io& io, ECS::Triggers::Display& d) {
    io.Items(d.lines, 42, [](auto& io2, ECS::Triggers::Shown& line) {
        io2.I64(line.stamp);
        io2.U8(line.kind);
        io2.U8(line.player);
        io2.I32(line.trigger_index);
        io2.I32(line.string_id);
        io2.Text(line.text);
        io2.Text(line.sound_file);
        io2.I32(line.sound_id);
        io2.I32(line.display_time);
        io2.I32(line.panel_position);
        io2.I32(line.x);
        io2.I32(line.y);
        if constexpr (std::decay_t<decltype(io2)>::kReading)
            io2.Range(line.kind <= 5 && Player(line.player), "a trigger line out of range");
    });
}

template <class Io>
void WarningsBlock(Io& io, ECS::Combat::Warnings& w) {
    io.Items(w.pairs, 8, [](auto& io2, std::pair<Entity, Entity>& pair) {
        io2.Ent(pair.first);
        io2.Ent(pair.second);
    });
}

// ---- The context blocks of an image ---------------------------------------------------------------
// Every type of ECS::WorldTypes::SavedContext has a Block: its fields, what Write does with a world that
// lacks it, and what Read reads it over. The image holds them in the order of kContextBlocks.

enum class Absent : uint8_t {
    Refused,  // Write refuses a world without it
    Default,  // a world without it is written as a default-made one
    Flagged,  // a U8 tells whether it follows (0 for a world without it)
    Follows,  // there only where the flagged block before it is; a default-made one when the world lacks it
};

// Fresh: a default-made object. Start: a copy of the freshly started world's (which a type made at start
// must have), so that what the file does not carry keeps its start value.
enum class Over : uint8_t { Fresh, Start };

template <class T>
struct Block;  // left undefined: a saved context type without one does not build

template <>
struct Block<Core::Random> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, Core::Random& v, const Physics::Grid&, int) { io.U64(v.state); }
};
template <>
struct Block<ECS::Combat::HuntRandom> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Combat::HuntRandom& v, const Physics::Grid&, int) { io.U64(v.state); }
};
template <>
struct Block<ECS::Formations::Groups> {
    static constexpr Absent kAbsent = Absent::Default;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Formations::Groups& v, const Physics::Grid&, int) { io.I32(v.next); }
};
template <>
struct Block<ECS::Players::Table> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Start;
    static void Fields(auto& io, ECS::Players::Table& v, const Physics::Grid&, int) { PlayersBlock(io, v); }
};
// In two parts, the cheat toggles between them.
template <>
struct Block<ECS::Victory::State> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Start;
    static constexpr int kParts = 2;
    static void Fields(auto& io, ECS::Victory::State& v, const Physics::Grid&, int part) {
        if (part == 0) VictoryHead(io, v);
        else VictoryRest(io, v);
    }
};
template <>
struct Block<ECS::Cheats::Toggles> {
    static constexpr Absent kAbsent = Absent::Default;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Cheats::Toggles& v, const Physics::Grid&, int) {
        io.U16(v.instantBuild);
        io.U16(v.commandNature);
    }
};
template <>
struct Block<ECS::Vision::Map> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Vision::Map& v, const Physics::Grid& grid, int) { VisionBlock(io, v, grid); }
};
template <>
struct Block<AI::Brains> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Start;
    static void Fields(auto& io, AI::Brains& v, const Physics::Grid&, int) { BrainsBlock(io, v); }
};
template <>
struct Block<ECS::Market::Prices> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Market::Prices& v, const Physics::Grid&, int) { io.Image(v.prices); }
};
template <>
struct Block<ECS::Diplomacy::Table> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Diplomacy::Table& v, const Physics::Grid&, int) { DiplomacyBlock(io, v); }
};
template <>
struct Block<ECS::Chat::Log> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Chat::Log& v, const Physics::Grid&, int) { ChatBlock(io, v); }
};
template <>
struct Block<ECS::Flares::Log> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Flares::Log& v, const Physics::Grid&, int) { FlaresBlock(io, v); }
};
template <>
struct Block<ECS::Fog::Memory> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Fog::Memory& v, const Physics::Grid& grid, int) { FogBlock(io, v, grid); }
};
template <>
struct Block<ECS::Score::Table> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Score::Table& v, const Physics::Grid&, int) {
        io.Image(v.records);
        io.I32(v.gameMs);
        io.I32(v.secondMs);
    }
};
template <>
struct Block<ECS::Timeline::Table> {
    static constexpr Absent kAbsent = Absent::Refused;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Timeline::Table& v, const Physics::Grid&, int) { TimelineBlock(io, v); }
};
template <>
struct Block<ECS::Events::Log> {
    static constexpr Absent kAbsent = Absent::Default;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Events::Log& v, const Physics::Grid&, int) { EventsBlock(io, v); }
};
template <>
struct Block<ECS::Triggers::State> {
    static constexpr Absent kAbsent = Absent::Flagged;
    static constexpr Over kOver = Over::Start;
    static void Fields(auto& io, ECS::Triggers::State& v, const Physics::Grid&, int) { TriggerState(io, v); }
};
template <>
struct Block<ECS::Triggers::Display> {
    static constexpr Absent kAbsent = Absent::Follows;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Triggers::Display& v, const Physics::Grid&, int) { TriggerDisplay(io, v); }
};
template <>
struct Block<ECS::Combat::Warnings> {
    static constexpr Absent kAbsent = Absent::Default;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Combat::Warnings& v, const Physics::Grid&, int) { WarningsBlock(io, v); }
};

template <class B>
constexpr int kPartsOf = [] {
    if constexpr (requires { B::kParts; }) return B::kParts;
    else return 1;
}();

// kContextBlocks as places in SavedContext: the entry of each block, and which of its type's parts it is.
struct Slot {
    uint32_t entry = UINT32_MAX;  // none: the name is not a saved context type's
    int part = 0;
};
constexpr size_t kBlocks = std::size(kContextBlocks);

template <class... E>
constexpr uint32_t EntryNamed(std::string_view name, ECS::WorldTypes::List<E...>) {
    uint32_t at = 0, found = UINT32_MAX;
    ((found = std::string_view(E::kName) == name ? at : found, ++at), ...);
    return found;
}

constexpr int TimesListed(std::string_view name) {
    int n = 0;
    for (std::string_view block : kContextBlocks) n += block == name ? 1 : 0;
    return n;
}

constexpr std::array<Slot, kBlocks> kSlots = [] {
    std::array<Slot, kBlocks> out{};
    for (size_t k = 0; k < kBlocks; ++k) {
        out[k].entry = EntryNamed(kContextBlocks[k], ECS::WorldTypes::SavedContext{});
        for (size_t j = 0; j < k; ++j) out[k].part += kContextBlocks[j] == kContextBlocks[k] ? 1 : 0;
    }
    return out;
}();

constexpr bool EveryBlockNamesASavedType() {
    for (const Slot& s : kSlots)
        if (s.entry == UINT32_MAX) return false;
    return true;
}
static_assert(EveryBlockNamesASavedType(), "a name in Save::kContextBlocks is no saved context type's");

template <class... E>
constexpr bool NamesOfTheirOwn(ECS::WorldTypes::List<E...> list) {
    uint32_t at = 0;
    return ((EntryNamed(E::kName, list) == at++) && ...);
}
static_assert(NamesOfTheirOwn(ECS::WorldTypes::SavedContext{}), "two saved context types by one name");

// A saved context type has its Block and is listed once for each of its parts.
template <class E>
constexpr bool HasItsBlocks() {
    using B = Block<typename E::Type>;
    static_assert(sizeof(B) > 0, "a saved context type without a Block");
    static_assert(TimesListed(E::kName) == kPartsOf<B>, "a saved context type without its blocks in Save::kContextBlocks");
    return true;
}
template <class... E>
constexpr bool EverySavedTypeListed(ECS::WorldTypes::List<E...>) {
    return (HasItsBlocks<E>() && ...);
}
static_assert(EverySavedTypeListed(ECS::WorldTypes::SavedContext{}));

template <size_t I, class... E>
auto EntryOf(ECS::WorldTypes::List<E...>) -> std::tuple_element_t<I, std::tuple<E...>>;
// The world-types entry of block K.
template <size_t K>
using BlockEntry = decltype(EntryOf<kSlots[K].entry>(ECS::WorldTypes::SavedContext{}));

// Block K of the world; false when the world lacks what a saved game cannot do without. `flagged`: whether
// the last flagged block was there.
template <size_t K>
bool PutBlock(Out& o, const ECS::Context& ctx, const Physics::Grid& grid, bool& flagged) {
    using T = typename BlockEntry<K>::Type;
    using B = Block<T>;
    const T* held = ctx.Find<T>();
    if constexpr (B::kAbsent == Absent::Flagged) {
        flagged = held != nullptr;
        o.w.U8(flagged ? 1 : 0);
    }
    if constexpr (B::kAbsent == Absent::Follows)
        if (!flagged) return true;
    if (held) {
        B::Fields(o, const_cast<T&>(*held), grid, kSlots[K].part);
        return true;
    }
    if constexpr (B::kAbsent == Absent::Default || B::kAbsent == Absent::Follows) {
        T none{};
        B::Fields(o, none, grid, kSlots[K].part);
    }
    return B::kAbsent != Absent::Refused;
}

// Block K into `ctx`, over `start` (the freshly started world's) where its Block says so; false when the
// start lacks an object it must have made.
template <size_t K>
bool GetBlock(In& in, ECS::Context& ctx, const ECS::Context& start, const Physics::Grid& grid, bool& flagged) {
    using E = BlockEntry<K>;
    using T = typename E::Type;
    using B = Block<T>;
    constexpr int part = kSlots[K].part;
    if constexpr (B::kAbsent == Absent::Flagged) flagged = in.r.U8() != 0;
    if constexpr (B::kAbsent == Absent::Flagged || B::kAbsent == Absent::Follows)
        if (!flagged) return true;
    T* into = nullptr;
    if constexpr (part > 0) {
        into = ctx.Find<T>();  // made by its first part
    } else if constexpr (B::kOver == Over::Start) {
        const T* begun = start.Find<T>();
        if (!begun && E::kMade == ECS::WorldTypes::Made::AtStart) return false;
        into = begun ? &ctx.Emplace<T>(*begun) : &ctx.Emplace<T>();
    } else {
        into = &ctx.Emplace<T>();
    }
    B::Fields(in, *into, grid, part);
    return true;
}

// ---- The header -----------------------------------------------------------------------------------

template <class... T>
void FeedSizes(uint64_t& h, ECS::WorldTypes::List<T...>) {
    const auto feed = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) { h ^= (v >> (8 * i)) & 0xFF; h *= kFnvPrime; }
    };
    (feed(std::is_empty_v<T> ? 0 : sizeof(T)), ...);
}

// The magic, version and fingerprint; false (the position past what was read) when they are not this
// build's. `foreign` tells a foreign file from another build's.
bool Header(W::Reader& r, bool& foreign) {
    foreign = r.bytes.size() < 8 || std::memcmp(r.bytes.data(), kSaveMagic, 8) != 0;
    if (foreign) return false;
    r.position = 8;
    if (r.U32() != kSaveVersion) return false;
    return r.U64() == Fingerprint() && r.ok;
}

const char* OutOfRange(const char* what) {
    thread_local std::string text;
    text = std::string(kOutOfRange) + ": " + what;
    return text.c_str();
}

} // namespace

uint64_t Fingerprint() {
    static const uint64_t value = [] {
        uint64_t h = kFnvStart;
        FeedSizes(h, ECS::WorldTypes::SavedComponents{});
        FeedSizes(h, ECS::WorldTypes::List<Core::Rules::UnitRules, ECS::Players::TechState, ECS::Score::Record,
                                           ECS::Timeline::Event, ECS::Flares::Flare, ECS::Events::Event,
                                           ECS::Fog::Ground, ECS::Triggers::Status, ECS::Triggers::Placed,
                                           Physics::Tile, AI::Timer, AI::Brain::Gathering, ECS::Victory::Goal,
                                           AI::Mind>{});
        h ^= kSaveVersion * 0x9E3779B97F4A7C15ull + kLayoutRevision;
        return h * kFnvPrime;
    }();
    return value;
}

bool Write(const ECS::Simulation& world, std::vector<uint8_t>& out) {
    W::Writer w;
    w.bytes.assign(kSaveMagic, kSaveMagic + 8);
    w.U32(kSaveVersion);
    w.U64(Fingerprint());
    w.U64(world.TablesHash());
    if (!W::Write(w, world.setup)) return false;
    w.U64(world.tick);
    w.U32(static_cast<uint32_t>(world.starts.size()));
    for (const auto& [x, y] : world.starts) {
        w.U32(static_cast<uint32_t>(x));
        w.U32(static_cast<uint32_t>(y));
    }
    const std::span<const Entity> pool = world.registry.Pool();
    w.U32(static_cast<uint32_t>(pool.size()));
    w.U32(world.registry.EntityCount());
    for (Entity e : pool) w.U32(ECS::RawOf(e));
    PutStores(w, world.registry);

    Out o{w};
    bool flagged = false;
    const bool whole = [&]<size_t... K>(std::index_sequence<K...>) {
        return (PutBlock<K>(o, world.registry.Ctx(), world.grid, flagged) && ...);
    }(std::make_index_sequence<kBlocks>{});
    if (!whole) return false;
    const std::vector<uint8_t> tiles = Physics::TilesToBytes(world.grid.tiles);
    w.U32(static_cast<uint32_t>(world.grid.tiles.size()));
    w.bytes.insert(w.bytes.end(), tiles.begin(), tiles.end());
    w.U64(ECS::Digest::Of(world.registry));
    if (!w.ok) return false;
    out = std::move(w.bytes);
    return true;
}

bool Read(ECS::Simulation& world, const std::vector<uint8_t>& bytes, std::string* reason) {
    const auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    W::Reader r(bytes);
    bool foreign = false;
    if (!Header(r, foreign)) return fail(foreign ? kNotASave : kOtherBuild);
    const uint64_t tablesHash = r.U64();
    Core::GameSetup setup;
    if (!W::Read(r, setup)) return fail(kLobbyDamaged);
    const uint64_t tick = r.U64();
    const uint32_t startCount = r.U32();
    std::vector<std::pair<int, int>> starts;
    if (r.ok && startCount <= r.Left() / 8) {
        starts.resize(startCount);
        for (auto& [x, y] : starts) {
            x = static_cast<int32_t>(r.U32());
            y = static_cast<int32_t>(r.U32());
        }
    } else {
        r.ok = false;
    }
    if (!r.ok) return fail(kCutShort);

    std::shared_ptr<const ECS::Data> tables = world.data;
    if (tables == ECS::Data::Empty()) tables = nullptr;
    if (!world.Init(setup, tables)) return fail(kLobbyDamaged);
    if (world.TablesHash() != tablesHash) return fail(kOtherTables);

    ECS::Registry fresh;
    ECS::WorldTypes::MakeStorages(fresh);
    In in{r};
    const uint32_t total = r.U32();
    const uint32_t live = r.U32();
    if (r.ok && total <= r.Left() / 4) {
        std::vector<Entity> ids(total);
        for (Entity& e : ids) e = ECS::EntityFromRaw(r.U32());
        std::string why;
        if (r.ok && !fresh.RestorePool(ids, live, &why)) in.Range(false, "the entity pool is damaged");
    } else {
        r.ok = false;
    }
    const ECS::Data& data = *world.data;
    if (r.ok && !in.bad) GetStores(in, fresh, Bounds{static_cast<int32_t>(data.rules->units.size())});

    ECS::Context& old = world.registry.Ctx();
    ECS::Context& ctx = fresh.Ctx();
    ctx.Emplace<ECS::Standing::WorldSetup>(ECS::Standing::WorldSetup{&world.setup});
    ctx.Emplace<ECS::WorldData>(ECS::WorldData{world.data});
    bool flagged = false;
    const bool whole = [&]<size_t... K>(std::index_sequence<K...>) {
        return (GetBlock<K>(in, ctx, old, world.grid, flagged) && ...);
    }(std::make_index_sequence<kBlocks>{});
    if (!whole) return fail(kLobbyDamaged);
    if (Scenario::File* scenario = old.Find<Scenario::File>())
        ctx.Emplace<Scenario::File>(std::move(*scenario));
    const uint32_t tileCount = r.U32();
    std::vector<Physics::Tile> tiles;
    bool tilesFit = r.ok && tileCount <= r.Left() / sizeof(Physics::Tile);
    const uint64_t tilesAt = r.position;
    if (tilesFit) r.position += uint64_t{tileCount} * sizeof(Physics::Tile);
    else r.ok = false;
    const uint64_t digest = r.U64();
    // A value out of range met while the bytes lasted comes first: what follows it may be misread.
    if (in.bad) return fail(OutOfRange(in.bad));
    if (!r.ok) return fail(kCutShort);

    if (tileCount != world.grid.tiles.size()) return fail(kWrongMapSize);
    const char* why = nullptr;
    if (!Physics::TilesFromBytes(bytes.data() + tilesAt, size_t{tileCount} * sizeof(Physics::Tile), tileCount,
                                 tiles, &why) ||
        !world.grid.RestoreTiles(tiles, &why))
        return fail(OutOfRange(why ? why : "a map tile"));

    world.registry.Swap(fresh);
    world.tick = tick;
    world.starts = std::move(starts);
    if (ECS::Digest::Of(world.registry) != digest) return fail(kNotTheSameWorld);
    return true;
}

bool ReadSetup(const std::vector<uint8_t>& bytes, Core::GameSetup& setup) {
    W::Reader r(bytes);
    bool foreign = false;
    if (!Header(r, foreign)) return false;
    (void)r.U64();  // the tables hash
    return W::Read(r, setup) && r.ok;
}

std::string SaveName(const std::string& folder, const std::string& typed) {
    std::string name = FileNamePart(typed, 64);
    if (name.empty()) name = "Saved game";
    return (std::filesystem::path(folder) / (name + ".gam")).string();
}

} // namespace Save
