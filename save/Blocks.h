// The per-type readers and writers of a saved game's image, each one function over an Io of the two
// directions (Out writes, In reads back and holds the values the step relies on against their ranges):
// the component bodies and their checks, the component stores, and the context blocks' fields. Only
// save/Save.cpp includes it; Save.cpp holds the block table, the header and the whole-file calls.
#pragma once

#include "ai/Brains.h"
#include "ai/brain/Brain.h"
#include "core/Random.h"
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
#include "sim/movement/Sharing.h"
#include "sim/world/WorldTypes.h"
#include "sim/sight/Fog.h"
#include "sim/sight/Vision.h"
#include "sim/units/Market.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace Save::Blocks {

using ECS::Entity;
namespace W = Net::Wire;
namespace C = ECS::Components;

// Handed to Items for the land and the boat groups of a brain alike; it bounds the count that is
// read, not the one written.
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
    // The bytes go out in the machine's own layout and order, so the size and field order of T are
    // part of the file's format.
    w.bytes.insert(w.bytes.end(), image, image + sizeof(T));
}

// Mirrors In method for method, so that a block written once against Io compiles for both. A
// method added to one is needed in the other, or the blocks that call it no longer build.
struct Out {
    // Tested with if constexpr, so code that names the reader is never compiled for Out, which has
    // none.
    static constexpr bool kReading = false;
    W::Writer& w;

    void U8(const uint8_t& v) { w.U8(v); }
    void U16(const uint16_t& v) { w.U16(v); }
    void U32(const uint32_t& v) { w.U32(v); }
    // Signed values travel as their unsigned bit pattern: -1 goes out as 0xFFFFFFFF and In casts
    // it back to -1.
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
        // The count comes first and the records follow with nothing between them, which lets In
        // copy them back in one piece.
        w.U32(static_cast<uint32_t>(v.size()));
        for (const T& item : v) PutImage(w, item);
    }
    // A counted list whose items are written field by field; `least` is the fewest bytes one takes.
    template <class T, class Fn>
    void Items(const std::vector<T>& v, size_t /*least*/, Fn each, uint32_t /*most*/ = UINT32_MAX) {
        w.U32(static_cast<uint32_t>(v.size()));
        // The cast is there because the callbacks take a plain reference, as reading needs one;
        // run with Out they only read the item.
        for (const T& item : v) each(*this, const_cast<T&>(item));
    }
    // Checks belong to reading, so a block may call Range in either direction and nothing happens
    // here.
    void Range(bool, const char*) {}
};

// Two kinds of failure are kept apart: r.ok turns false when the bytes run short or a count cannot
// be true, and bad names a value that was read whole but lies out of range. Callers must look at
// both before they use what was read.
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
        // Tested before the copy, because memcpy takes the bytes straight from the buffer and
        // bypasses the reader's own methods.
        if (r.Left() < ::Save::Images::Bytes<T>()) { r.ok = false; return; }
        std::memcpy(&v, r.bytes.data() + r.position, sizeof(T));
        r.position += sizeof(T);
    }
    template <class T>
    void Images(std::vector<T>& v) {
        const uint32_t n = r.U32();
        // The division avoids the overflow a product could have: with 100 bytes left and records
        // of 12, a count above 8 is refused. As this comes before the resize, a damaged count
        // cannot ask for a huge allocation.
        if (!r.ok || n > r.Left() / ::Save::Images::Bytes<T>()) { r.ok = false; return; }
        v.resize(n);
        // An empty vector may have a null data pointer, which memcpy must not be given even for no
        // bytes.
        if (n > 0) std::memcpy(v.data(), r.bytes.data() + r.position, size_t{n} * sizeof(T));
        r.position += uint64_t{n} * sizeof(T);
    }
    // A count above `most` is taken as `most`; a count whose items cannot fit is refused unmade.
    template <class T, class Fn>
    void Items(std::vector<T>& v, size_t least, Fn each, uint32_t most = UINT32_MAX) {
        uint32_t n = r.U32();
        // The least size must be above 0 and no greater than the smallest real item, or a sound
        // list near the end of the file would be refused. A smaller figure only makes the test
        // looser.
        if (!r.ok || n > r.Left() / least) { r.ok = false; return; }
        if (n > most) n = most;
        // Items already in the vector stay and are written over, so the callback has to set each
        // field that matters.
        v.resize(n);
        for (T& item : v) each(*this, item);
    }
    // Only while the bytes last: what a cut leaves is zeros, and the cut is the reason then.
    void Range(bool fine, const char* what) {
        // Only the first reason is kept; later ones may just follow from it.
        if (!fine && !bad && r.ok) bad = what;
    }
};

constexpr bool Player(uint32_t p) { return p < Core::kMaxPlayers; }
// Flags are stored as bytes, so a file can hold 2 to 255 there, which code that compares with 1
// would take wrongly.
constexpr bool Flag(uint8_t v) { return v <= 1; }

// ---- Component bodies -----------------------------------------------------------------------------
// A record image unless the record holds a list; In's checks keep what the step indexes with in range.

template <class Io, class T>
void Body(Io& io, T& v) { io.Image(v); }

// Garrison holds a vector, whose own bytes are pointers and mean nothing in a file, so its fields
// go one by one. The order of the calls is the format: both directions run the same lines, and
// moving one breaks files already written.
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

// With no waypoints a path takes 52 bytes, a part of the 93 that SharedWalksBlock gives as the
// least size of a walk. A field added here changes that figure too.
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

// Limits that come from the world and not from a component's type. The default of 0 units lets
// through only the unit id -1.
struct Bounds {
    int32_t units = 0;  // unit ids of the world's rules
};

// The fallback for components with nothing to check; the plain overloads below win over it. A new
// component whose values index a table needs its own overload, as without one it is accepted in
// silence.
template <class T>
void Check(In&, const Bounds&, const T&) {}
// With 3 units in the rules, -1, 0, 1 and 2 pass. The id -1 is let through beside the real ones,
// so it must not be used as an index unchecked.
inline void Check(In& in, const Bounds& b, const C::Identity& v) { in.Range(v.unit >= -1 && v.unit < b.units, "a unit id outside the rules"); }
inline void Check(In& in, const Bounds&, const C::Owner& v) { in.Range(Player(v.player), "an owner above 8"); }
inline void Check(In& in, const Bounds&, const C::RulesOf& v) { in.Range(Player(v.player), "a rules player above 8"); }
inline void Check(In& in, const Bounds&, const C::Resource& v) { in.Range(v.kind < 4, "a resource kind above 3"); }
inline void Check(In& in, const Bounds&, const C::Waypoints& v) { in.Range(v.count <= C::Waypoints::kMax, "more than 10 waypoints"); }
// The count is signed, so it is held against 0 before the cast; a negative one would turn into a
// huge size. The same pattern serves the sprite pieces and the projectile's attacks.
inline void Check(In& in, const Bounds&, const C::ProductionQueue& v) {
    in.Range(v.count >= 0 && static_cast<size_t>(v.count) <= v.items.size(), "a production queue count outside 0 to 15");
    in.Range(Flag(v.started) && Flag(v.waiting), "a production flag other than 0 or 1");
}
inline void Check(In& in, const Bounds&, const C::SpritePieces& v) {
    in.Range(v.count >= 0 && static_cast<size_t>(v.count) <= v.pieces.size(), "a sprite piece count outside 0 to 8");
}
inline void Check(In& in, const Bounds& b, const C::Projectile& v) {
    in.Range(v.attackCount >= 0 && static_cast<size_t>(v.attackCount) <= v.attacks.size(), "a projectile attack count outside 0 to 12");
    in.Range(Player(v.owner), "a projectile owner above 8");
    in.Range(v.projectileUnit >= -1 && v.projectileUnit < b.units, "a unit id outside the rules");
}
inline void Check(In& in, const Bounds&, const C::Doppelganger& v) {
    in.Range(Player(v.player) && Player(v.owner), "a fog copy's player above 8");
}
// Both values index the graphics array, so its length is the limit.
inline void Check(In& in, const Bounds&, const C::Animation& v) {
    in.Range(v.requested < v.graphics.size() && v.shown < v.graphics.size(), "an animation kind above 5");
}
inline void Check(In& in, const Bounds&, const C::Worker& v) {
    in.Range(v.kind < 4 && v.state <= 5, "a worker's kind or state out of range");
    in.Range(Flag(v.working) && Flag(v.drop_ordered) && Flag(v.on_field), "a worker flag other than 0 or 1");
}
inline void Check(In& in, const Bounds&, const C::Combat& v) { in.Range(v.state <= 2 && v.stance <= 3, "a combat state or stance out of range"); }
inline void Check(In& in, const Bounds&, const C::Selectable& v) {
    in.Range(Flag(v.selected) && v.group >= 0 && v.group <= 9, "a selection flag or control group out of range");
}
inline void Check(In& in, const Bounds&, const C::Flier& v) { in.Range(v.phase <= 2, "a flight phase above 2"); }
inline void Check(In& in, const Bounds&, const C::Duty& v) { in.Range(v.kind <= 2, "a duty kind above 2"); }
// The enum is compared as its byte, because the image read can hold a value that names no
// enumerator.
inline void Check(In& in, const Bounds&, const C::InFormation& v) { in.Range(static_cast<uint8_t>(v.formation) <= 3, "a formation above 3"); }
inline void Check(In& in, const Bounds&, const C::Building& v) {
    in.Range(Flag(v.complete) && Flag(v.footprintHeld), "a building flag other than 0 or 1");
}
inline void Check(In& in, const Bounds&, const C::Gate& v) { in.Range(Flag(v.locked) && Flag(v.open), "a gate flag other than 0 or 1"); }
inline void Check(In& in, const Bounds&, const C::Path& v) { in.Range(Flag(v.destinationSet) && Flag(v.sent), "a path flag other than 0 or 1"); }

// Calls visit once per type, in the order of the list. That order is the only thing that tells the
// stores apart in the file, so PutStores and GetStores must walk the same list.
template <class... T>
void EachComponent(ECS::WorldTypes::List<T...>, auto&& visit) {
    (visit.template operator()<T>(), ...);
}

inline void PutStores(W::Writer& w, const ECS::Registry& registry) {
    Out out{w};
    EachComponent(ECS::WorldTypes::SavedComponents{}, [&]<class T>() {
        const ECS::Storage<T>* s = registry.FindStorage<T>();
        // A store that was never made is written like an empty one, with a count of 0, so the
        // sequence of stores keeps its length.
        if (!s) { w.U32(0); return; }
        w.U32(s->Size());
        const std::span<const Entity> entities = s->Entities();
        for (size_t i = 0; i < entities.size(); ++i) {
            // Each row is the raw handle and then the body, taken from the same index in the two
            // arrays. A tag component has no value, so its row is the 4 bytes of the handle alone.
            w.U32(ECS::RawOf(entities[i]));
            if constexpr (!ECS::Storage<T>::kTag) Body(out, const_cast<T&>(s->Values()[i]));
        }
    });
}

// Into a registry whose storages ECS::WorldTypes::MakeStorages made: found, not made, which spares this
// file the code of a storage's making for each type (at -O0 under the sanitizers, a third of its time).
inline void GetStores(In& in, ECS::Registry& registry, const Bounds& bounds) {
    // The entities must be live again in the registry before this runs, as each row is held
    // against it.
    W::Reader& r = in.r;
    EachComponent(ECS::WorldTypes::SavedComponents{}, [&]<class T>() {
        const uint32_t n = r.U32();
        ECS::Storage<T>* s = registry.FindStorage<T>();
        // Each row takes at least the 4 bytes of its handle, which bounds the count. The return
        // leaves only this type's visit, but with r.ok false the types after it stop here as well.
        if (!r.ok || n > r.Left() / 4 || !s) { r.ok = false; return; }
        for (uint32_t i = 0; i < n && r.ok && !in.bad; ++i) {
            const Entity e = ECS::EntityFromRaw(r.U32());
            if (ECS::IndexOf(e) == ECS::kIndexMask) continue;  // the null entity carries nothing
            // Made anew for each row, so nothing carries over from the entity before.
            T value{};
            if constexpr (!ECS::Storage<T>::kTag) Body(in, value);
            // A cut row is dropped before its values are judged, as the missing bytes are the
            // reason then.
            if (!r.ok) return;
            in.Range(registry.Valid(e), "a component of an entity that is not live");
            in.Range(!s->Contains(e), "an entity twice in one store");
            if constexpr (!ECS::Storage<T>::kTag) Check(in, bounds, value);
            // The row is stored only after all its checks have passed. Later types see in.bad in
            // their loop condition and store nothing either.
            if (in.bad) return;
            registry.EmplaceIn(*s, e, std::move(value));
        }
    });
}

// ---- Context blocks -------------------------------------------------------------------------------

// The counts of a row's fixed lists, which the step walks the lists by.
inline bool RowCountsFit(const Core::Rules::UnitRules& u) {
    // The sign is tested first, so that the cast cannot turn a negative count into a large one.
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
        // An entry of own is an index into changed, or -1 where the player still uses the shared
        // row; only the others are counted and written.
        for (int32_t k : rows.own) changed += k >= 0 ? 1 : 0;
        io.U32(changed);
        for (size_t id = 0; id < rows.own.size(); ++id) {
            if (rows.own[id] < 0) continue;
            io.U32(static_cast<uint32_t>(id));
            io.Image(rows.changed[static_cast<size_t>(rows.own[id])]);
        }
    } else {
        const uint32_t n = io.r.U32();
        // A row is a 4-byte id and one image, and the count is bounded by how many of those fit in
        // the bytes left.
        if (!io.r.ok || n > io.r.Left() / (4 + ::Save::Images::Bytes<Core::Rules::UnitRules>())) { io.r.ok = false; return; }
        // The length comes from the shared rules, so rows.shared must be set before the read;
        // without it the list is empty and each saved row is refused.
        rows.own.assign(rows.shared ? rows.shared->units.size() : 0, -1);
        rows.changed.clear();
        for (uint32_t i = 0; i < n && io.r.ok; ++i) {
            const uint32_t id = io.r.U32();
            Core::Rules::UnitRules row{};
            io.Image(row);
            // A unit listed twice is refused too, because its entry is no longer -1 the second
            // time.
            io.Range(id < rows.own.size() && rows.own[id] < 0, "a player's unit rules of an unknown unit");
            io.Range(RowCountsFit(row), "a player's unit rules with a count past its list");
            // Must come before the next line, where an id outside the list would write past its
            // end.
            if (io.bad || !io.r.ok) return;
            // The index is the size before the push: if the first saved row is for unit 83,
            // own[83] becomes 0 and the row lands at changed[0].
            rows.own[id] = static_cast<int32_t>(rows.changed.size());
            rows.changed.push_back(row);
        }
    }
}

template <class Io>
void PlayersBlock(Io& io, ECS::Players::Table& table) {
    for (ECS::Players::Player& player : table.players) {
        // Taken before the read overwrites the lists: the table must already be set up for this
        // game, and these lengths are what the file is held to.
        const size_t slots = player.resources.size(), arts = player.art.size(), techs = player.techs.size();
        // The number this place in the table had before the read, so a file with its players in
        // another order is refused.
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
            // On a cut file the players after this one stay as they were.
            if (!io.r.ok) return;
            io.Range(player.player == number && Flag(player.active), "a player record out of place");
            io.Range(player.team <= 8 && player.firstPercentage <= 100 && player.secondPercentage <= 100,
                     "a player's team or percentage out of range");
            // The lists are indexed by slot, unit and technology id: they keep the lengths a start gives.
            io.Range(player.resources.size() == slots && player.art.size() == arts && player.techs.size() == techs,
                     "a player's lists of another length than the rules give");
            // The art list maps ids to ids, so its own length is the limit for its values; -1
            // passes as well.
            for (int32_t art : player.art) io.Range(art >= -1 && art < static_cast<int32_t>(arts), "an art id outside the rules");
            for (const ECS::Players::TechState& t : player.techs)
                io.Range(t.state <= 3 && t.costCount >= 0 && static_cast<size_t>(t.costCount) <= t.costs.size(),
                         "a technology state out of range");
        }
    }
    io.I32(table.populationLimit);
}

// The victory state is split over two functions; both are needed to carry it whole, and each must
// be called at the same place in writing and reading.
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
        // The setup has a wire format of its own. If its reader refuses, the whole file is marked
        // failed, since the position after it can no longer be relied on.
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
    // The enum is read and written in place through a byte reference, which needs it to be one
    // byte wide; the check below limits it to 0 to 2.
    io.U8(reinterpret_cast<uint8_t&>(m.reveal));
    io.Images(m.explored);
    io.Images(m.visible);
    io.U16(m.exploredEverywhere);
    io.U16(m.visibleEverywhere);
    if constexpr (Io::kReading) {
        const size_t tiles = grid.tiles.size();
        // Both maps hold one entry per tile and are indexed like the grid, so the grid has to be
        // restored before this block is read.
        io.Range(m.width == grid.width && m.height == grid.height && m.explored.size() == tiles &&
                     m.visible.size() == tiles && static_cast<uint8_t>(m.reveal) <= 2,
                 "a vision map of another size than the map");
    }
}

// One layout for land and boat groups. A group with empty lists takes 54 bytes; the callers give 4
// as the least, which is a looser bound but still a true one.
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
    // The least size of 4 is the count an empty inner list still takes.
    io.Items(lists, 4, [](auto& io2, std::vector<Entity>& list) { io2.Images(list); }, kMostLists);
}

template <class Io>
void BrainBlock(Io& io, AI::Brain& b) {
    AI::Mind& m = b.mind;
    // The number of rules the script gave this brain, kept from before the read; enabled has one
    // entry per rule and must come back with the same length.
    const size_t rules = m.enabled.size();
    // With the generator's state restored, the next number drawn is the one the saved game would
    // have drawn.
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
    io.I64(b.volleySince);
    io.I64(b.volleyLast);
    io.Ent(b.threat);
    io.I64(b.newsMark);
    io.I64(b.chatMark);
    io.U8(b.resigned);
    io.I32(b.wallCentreX);
    io.I32(b.wallCentreY);
    io.I32(b.wallPerimeter);
    if constexpr (Io::kReading) {
        // On a cut file the lists may be short for that reason alone, so none of the checks below
        // are made.
        if (!io.r.ok) return;
        io.Range(m.enabled.size() == rules, "a computer player's rules of another count than its script");
        for (uint8_t s : m.stances) io.Range(s <= 3, "a computer player's stance above 3");
        io.Range(Player(b.targetPlayer) && Flag(b.resigned), "a computer player's target or flag out of range");
    }
}

template <class Io>
void BrainsBlock(Io& io, AI::Brains& brains) {
    uint32_t count = static_cast<uint32_t>(brains.brains.size());
    // Reading changes only the local count, never the number of brains: they must stand ready,
    // made from the setup, before this runs.
    io.U32(count);
    if constexpr (Io::kReading) {
        // The saved setup makes the brains: a file of other seats is not this game.
        if (count != brains.brains.size()) { io.r.ok = false; return; }
    }
    for (AI::Brain& b : brains.brains) {
        // A local copy, so reading can compare the saved seat with the brain's own without
        // overwriting it.
        uint8_t seat = b.seat;
        io.U8(seat);
        if constexpr (Io::kReading) {
            if (seat != b.seat) io.r.ok = false;
        }
        BrainBlock(io, b);
        if constexpr (Io::kReading) {
            // Stops at the first brain that fails; the ones after it and the fields they share
            // stay untouched.
            if (!io.r.ok) return;
        }
    }
    io.I64(brains.clock);
    io.I32(brains.shareLeader);
    io.Image(brains.sharedGoals);
    io.Image(brains.ages);
    io.Image(brains.ageTimes);
    // The 17 bytes are 8 for the time, 1 for the sender, 2 for the audience, 4 for the string id
    // and 2 for the length of an empty text.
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
        // Both the stance table and the allied victories go as one image of fixed size, so there
        // is no length to test, only the stances themselves.
        for (const auto& row : t.stance)
            for (uint8_t s : row) io.Range(s <= 3, "a stance above 3");
    }
}

template <class Io>
void ChatBlock(Io& io, ECS::Chat::Log& log) {
    // The least size is 18: 8 + 1 + 2 + 1 for the fields before the text, 2 for an empty text and
    // 4 for the taunt.
    io.Items(log.lines, 18, [](auto& io2, ECS::Chat::Line& line) {
        io2.U64(line.tick);
        io2.U8(line.sender);
        io2.U16(line.recipients);
        io2.U8(line.audience);
        io2.Text(line.text);
        io2.I32(line.taunt);
        // The direction is taken from the type of io2, because the callback is a generic lambda;
        // decay strips the reference so that kReading can be named.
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
            // Starting at -1 makes the one comparison refuse negative tiles as well. The order is
            // strict, so duplicates fail too: tiles 4, 9, 9 are refused at the second 9.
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
    // The number of records is not in the file; both directions walk the table as it stands, so it
    // must have the same size when the game is read.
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
    // The scenario must have filled the status list before the read: its length here is the number
    // of triggers the file has to match.
    const size_t triggers = s.status.size();
    io.I64(s.ticks);
    io.Images(s.status);
    io.U32(s.countdown_ms);
    io.Images(s.placed);
    io.Image(s.goals);
    io.Image(s.signals);
    // The selections are walked without a count of their own, so their number has to be the same
    // in both directions; each one's length is free.
    for (std::vector<Entity>& selection : s.selections) io.Images(selection);
    io.Images(s.locked_gates);
    io.Images(s.numbers);
    io.U16(s.pending_victory);
    if constexpr (Io::kReading)
        io.Range(!io.r.ok || s.status.size() == triggers, "trigger records of another count than the scenario's");
}

template <class Io>
void TriggerDisplay(Io& io, ECS::Triggers::Display& d) {
    // The 42 bytes are 38 of numbers and 2 for the length of each of the two texts when empty.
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

// The routes a step kept for the walks put off to join (ECS::Navigation::Survey keeps them for the next
// step exactly when Kept): only then are they written. Read, their byGoal is made again in their order;
// Save::Read stamps them with the restored map, the one they were found on.
template <class Io>
void SharedWalksBlock(Io& io, ECS::Navigation::SharedWalks& v, const Physics::Grid& grid) {
    using Walks = ECS::Navigation::SharedWalks;
    int32_t waiting = 0;
    // Routes that were not kept for this grid count as none waiting, whatever the walks list still
    // holds.
    if constexpr (!Io::kReading) waiting = v.Kept(grid) ? v.waiting : 0;
    io.I32(waiting);
    std::vector<ECS::Navigation::SharedWalk> none;
    // Writing with nobody waiting puts out an empty list and leaves v.walks alone. Reading goes
    // into v.walks whatever the count says, so that the check below can compare the two.
    std::vector<ECS::Navigation::SharedWalk>& walks = waiting > 0 || Io::kReading ? v.walks : none;
    // A start, a goal, a layer, a radius and a path without waypoints: 93 bytes. One past the most is
    // read, to be refused.
    io.Items(walks, 93, [](auto& io2, ECS::Navigation::SharedWalk& walk) {
        io2.Fixed(walk.start.x);
        io2.Fixed(walk.start.y);
        io2.Fixed(walk.goal.x);
        io2.Fixed(walk.goal.y);
        io2.U8(walk.layer);
        io2.Fixed(walk.radius);
        Body(io2, walk.path);
    }, static_cast<uint32_t>(Walks::kMostKept + 1));
    if constexpr (Io::kReading) {
        if (!io.r.ok) return;
        v.waiting = waiting;
        // Waiting walks and kept routes must come together: either both are there or neither is. A
        // negative count is refused first.
        io.Range(waiting >= 0 && (waiting > 0) == !v.walks.empty() && v.walks.size() <= Walks::kMostKept,
                 "kept routes without walks waiting on them, or too many");
        // The joins draw lines from a route's start and corners: those lie on the map.
        const auto onMap = [&](const C::Vector2D& p) {
            // The far edges are included: on a grid 100 wide, x = 100 exactly still passes.
            return p.x.raw >= 0 && p.y.raw >= 0 && p.x <= Core::Fixed32::FromInt(grid.width) &&
                   p.y <= Core::Fixed32::FromInt(grid.height);
        };
        for (uint32_t k = 0; k < v.walks.size() && !io.bad; ++k) {
            const ECS::Navigation::SharedWalk& walk = v.walks[k];
            // The check of a path uses no limits from the world, so empty bounds will do.
            Check(io, Bounds{}, walk.path);
            bool fits = onMap(walk.start);
            for (const C::Vector2D& p : walk.path.waypoints) fits = fits && onMap(p);
            io.Range(fits, "a kept route off the map");
            // Keyed by the exact raw goal, so only walks to the very same point share an entry.
            // What is stored is the place in v.walks, in rising order; reordering that list would
            // break the links.
            v.byGoal[{walk.goal.x.raw, walk.goal.y.raw}].push_back(k);
        }
    }
}

template <class Io>
void WarningsBlock(Io& io, ECS::Combat::Warnings& w) {
    // A pair is two handles of 4 bytes each, so 8 is its exact size.
    io.Items(w.pairs, 8, [](auto& io2, std::pair<Entity, Entity>& pair) {
        io2.Ent(pair.first);
        io2.Ent(pair.second);
    });
}

} // namespace Save::Blocks
