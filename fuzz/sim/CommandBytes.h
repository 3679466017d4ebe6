// CommandBytes — bytes read as Core::Command values in the commands' wire layout: the kind byte (the
// variant index, 0 to 42), then the struct's fields in order, little-endian, with no padding: an entity
// and an int as 4 bytes, a Core::Fixed32 as its raw 8 bytes, a byte, flag, formation or player as 1, an
// entity list as a 2-byte count and that many entities, a text as a 2-byte length and its bytes. Train
// and Research carry their list before the player byte, which ends every kind.
//
// Nothing is judged here beyond the bytes themselves (the orders stage judges the values); a count is
// read only against the bytes left, so no input allocates more than it holds.
#pragma once

#include "core/Commands.h"
#include "core/Fixed32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace CommandBytes {

// A cursor over bytes whose ok flag, once cleared by a read past the end, stays cleared; failed reads
// give zero.
struct Reader {
    const uint8_t* at = nullptr;
    size_t left = 0;
    bool ok = true;

    uint64_t Little(size_t n) {
        if (!ok || left < n) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t{at[i]} << (8 * i);
        at += n;
        left -= n;
        return v;
    }
    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    Core::Fixed32 Fixed() { return Core::Fixed32::FromRaw(static_cast<int64_t>(Little(8))); }
    Core::Formation Shape() { return static_cast<Core::Formation>(U8()); }
    std::vector<Core::EntityId> List() {
        const size_t n = U16();
        std::vector<Core::EntityId> out;
        if (!ok || n > left / 4) {
            ok = false;
            return out;
        }
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) out.push_back(U32());
        return out;
    }
    std::string Text() {
        const size_t n = U16();
        if (!ok || n > left) {
            ok = false;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return out;
    }
};

// The body of each kind, in wire order.
inline void Body(Reader& r, Core::MoveCommand& c) { c.unit = r.U32(); c.x = r.Fixed(); c.y = r.Fixed(); c.player = r.U8(); }
inline void Body(Reader& r, Core::GatherCommand& c) { c.worker = r.U32(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::AttackCommand& c) { c.attacker = r.U32(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::BuildCommand& c) {
    c.builder = r.U32(); c.unit_id = r.I32(); c.tile_x = r.I32(); c.tile_y = r.I32(); c.player = r.U8();
}
inline void Body(Reader& r, Core::DeleteCommand& c) { c.entity = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::TrainCommand& c) {
    c.building = r.U32(); c.unit_id = r.I32(); c.buildings = r.List(); c.player = r.U8();
}
inline void Body(Reader& r, Core::CancelTrainCommand& c) { c.building = r.U32(); c.queue_slot = r.I32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::ResearchCommand& c) {
    c.building = r.U32(); c.tech_id = r.I32(); c.buildings = r.List(); c.player = r.U8();
}
inline void Body(Reader& r, Core::RallyCommand& c) {
    c.building = r.U32(); c.x = r.Fixed(); c.y = r.Fixed(); c.target = r.U32(); c.player = r.U8();
}
inline void Body(Reader& r, Core::FormationMoveCommand& c) {
    c.units = r.List(); c.x = r.Fixed(); c.y = r.Fixed(); c.formation = r.Shape(); c.player = r.U8();
}
inline void Body(Reader& r, Core::StanceCommand& c) { c.unit = r.U32(); c.stance = r.U8(); c.player = r.U8(); }
inline void Body(Reader& r, Core::StopCommand& c) { c.unit = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::GarrisonCommand& c) { c.unit = r.U32(); c.holder = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::UngarrisonCommand& c) { c.holder = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::TownBellCommand& c) { c.building = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::PatrolCommand& c) { c.units = r.List(); c.x = r.Fixed(); c.y = r.Fixed(); c.player = r.U8(); }
inline void Body(Reader& r, Core::GuardCommand& c) { c.units = r.List(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::FollowCommand& c) { c.units = r.List(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::HealCommand& c) { c.monk = r.U32(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::RelicCommand& c) { c.monk = r.U32(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::UnloadCommand& c) { c.transport = r.U32(); c.x = r.Fixed(); c.y = r.Fixed(); c.player = r.U8(); }
inline void Body(Reader& r, Core::ResignCommand& c) { c.player = r.U8(); }
inline void Body(Reader& r, Core::MarketCommand& c) {
    c.market = r.U32(); c.resource = r.U8(); c.batches = r.U8(); c.buy = r.U8(); c.player = r.U8();
}
inline void Body(Reader& r, Core::TradeCommand& c) { c.trader = r.U32(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::TributeCommand& c) {
    c.recipient = r.U8(); c.resource = r.U8(); c.amount = r.I32(); c.player = r.U8();
}
inline void Body(Reader& r, Core::DiplomacyCommand& c) { c.other_player = r.U8(); c.stance = r.U8(); c.player = r.U8(); }
inline void Body(Reader& r, Core::AlliedVictoryCommand& c) { c.on = r.U8(); c.player = r.U8(); }
inline void Body(Reader& r, Core::ChatCommand& c) { c.audience = r.U8(); c.recipient = r.U8(); c.text = r.Text(); c.player = r.U8(); }
inline void Body(Reader& r, Core::FlareCommand& c) { c.x = r.Fixed(); c.y = r.Fixed(); c.player = r.U8(); }
inline void Body(Reader& r, Core::WallCommand& c) {
    c.builders = r.List(); c.unit_id = r.I32();
    c.tile_x0 = r.I32(); c.tile_y0 = r.I32(); c.tile_x1 = r.I32(); c.tile_y1 = r.I32();
    c.player = r.U8();
}
inline void Body(Reader& r, Core::GateCommand& c) { c.gate = r.U32(); c.locked = r.U8(); c.player = r.U8(); }
inline void Body(Reader& r, Core::RepairCommand& c) { c.units = r.List(); c.target = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::PackCommand& c) { c.units = r.List(); c.pack = r.U8(); c.player = r.U8(); }
inline void Body(Reader& r, Core::CheatCommand& c) { c.code = r.I32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::ComputerResourceCommand& c) { c.resource = r.I32(); c.amount = r.I32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::SelectionCommand& c) { c.units = r.List(); c.player = r.U8(); }
inline void Body(Reader& r, Core::WaypointCommand& c) {
    c.units = r.List(); c.x = r.Fixed(); c.y = r.Fixed(); c.formation = r.Shape(); c.player = r.U8();
}
inline void Body(Reader& r, Core::TreasonCommand& c) { c.entity = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::DropOffCommand& c) { c.worker = r.U32(); c.drop_site = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::BackToWorkCommand& c) { c.building = r.U32(); c.player = r.U8(); }
inline void Body(Reader& r, Core::FormCommand& c) { c.units = r.List(); c.formation = r.Shape(); c.player = r.U8(); }
inline void Body(Reader& r, Core::DisbandCommand& c) { c.units = r.List(); c.player = r.U8(); }
inline void Body(Reader& r, Core::DifficultyCommand& c) { c.which = r.U8(); c.value = r.U8(); c.player = r.U8(); }

// The empty command of each wire code.
template <size_t... I>
Core::Command Blank(size_t kind, std::index_sequence<I...>) {
    Core::Command out;
    ((kind == I ? (out.emplace<I>(), 0) : 0), ...);
    return out;
}

// One command from the reader: false, with the reader's ok flag cleared, when its bytes end early or
// the kind byte names no kind.
inline bool Decode(Reader& r, Core::Command& out) {
    const uint8_t kind = r.U8();
    if (!r.ok || kind >= Core::kCommandKinds) {
        r.ok = false;
        return false;
    }
    out = Blank(kind, std::make_index_sequence<Core::kCommandKinds>{});
    std::visit([&](auto& command) { Body(r, command); }, out);
    return r.ok;
}

} // namespace CommandBytes
