// The 43 command bodies, one line each: the struct's fields in wire order. Writing and reading walk the
// same line, so the two directions cannot drift apart.
#include "net/Wire.h"

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

namespace Net::Wire {

namespace {

using namespace Core;

// Strips const so that one Each overload serves both directions: C is a const command when Write
// visits it and a mutable one when Take fills it.
template <class C, class T>
concept Is = std::is_same_v<std::remove_const_t<C>, T>;

// f(field) for a plain field, f.Flag(field) for a truth value, f.Low2(field) for the Form command's
// formation, which reads as its low two bits.
template <class F, Is<MoveCommand> C> void Each(F& f, C& c) { f(c.unit); f(c.x); f(c.y); f(c.player); }
// Each field is its own statement, which fixes the order of the bytes. Reordering, adding or
// removing one changes the wire format for both directions at once, and both ends must agree on
// it.
template <class F, Is<GatherCommand> C> void Each(F& f, C& c) { f(c.worker); f(c.target); f(c.player); }
template <class F, Is<AttackCommand> C> void Each(F& f, C& c) { f(c.attacker); f(c.target); f(c.player); }
template <class F, Is<BuildCommand> C> void Each(F& f, C& c) { f(c.builder); f(c.unit_id); f(c.tile_x); f(c.tile_y); f(c.player); }
template <class F, Is<DeleteCommand> C> void Each(F& f, C& c) { f(c.entity); f(c.player); }
template <class F, Is<TrainCommand> C> void Each(F& f, C& c) { f(c.building); f(c.unit_id); f(c.buildings); f(c.player); }
template <class F, Is<CancelTrainCommand> C> void Each(F& f, C& c) { f(c.building); f(c.queue_slot); f(c.player); }
template <class F, Is<ResearchCommand> C> void Each(F& f, C& c) { f(c.building); f(c.tech_id); f(c.buildings); f(c.player); }
template <class F, Is<RallyCommand> C> void Each(F& f, C& c) { f(c.building); f(c.x); f(c.y); f(c.target); f(c.player); }
template <class F, Is<FormationMoveCommand> C> void Each(F& f, C& c) { f(c.units); f(c.x); f(c.y); f(c.formation); f(c.player); }
template <class F, Is<StanceCommand> C> void Each(F& f, C& c) { f(c.unit); f(c.stance); f(c.player); }
template <class F, Is<StopCommand> C> void Each(F& f, C& c) { f(c.unit); f(c.player); }
template <class F, Is<GarrisonCommand> C> void Each(F& f, C& c) { f(c.unit); f(c.holder); f(c.player); }
template <class F, Is<UngarrisonCommand> C> void Each(F& f, C& c) { f(c.holder); f(c.player); }
template <class F, Is<TownBellCommand> C> void Each(F& f, C& c) { f(c.building); f(c.player); }
template <class F, Is<PatrolCommand> C> void Each(F& f, C& c) { f(c.units); f(c.x); f(c.y); f(c.player); }
template <class F, Is<GuardCommand> C> void Each(F& f, C& c) { f(c.units); f(c.target); f(c.player); }
template <class F, Is<FollowCommand> C> void Each(F& f, C& c) { f(c.units); f(c.target); f(c.player); }
template <class F, Is<HealCommand> C> void Each(F& f, C& c) { f(c.monk); f(c.target); f(c.player); }
template <class F, Is<RelicCommand> C> void Each(F& f, C& c) { f(c.monk); f(c.target); f(c.player); }
template <class F, Is<UnloadCommand> C> void Each(F& f, C& c) { f(c.transport); f(c.x); f(c.y); f(c.player); }
template <class F, Is<ResignCommand> C> void Each(F& f, C& c) { f(c.player); }
// buy goes through Flag, so it travels as 0 or 1 whatever nonzero value the struct holds.
template <class F, Is<MarketCommand> C> void Each(F& f, C& c) { f(c.market); f(c.resource); f(c.batches); f.Flag(c.buy); f(c.player); }
template <class F, Is<TradeCommand> C> void Each(F& f, C& c) { f(c.trader); f(c.target); f(c.player); }
template <class F, Is<TributeCommand> C> void Each(F& f, C& c) { f(c.recipient); f(c.resource); f(c.amount); f(c.player); }
template <class F, Is<DiplomacyCommand> C> void Each(F& f, C& c) { f(c.other_player); f(c.stance); f(c.player); }
template <class F, Is<AlliedVictoryCommand> C> void Each(F& f, C& c) { f.Flag(c.on); f(c.player); }
template <class F, Is<ChatCommand> C> void Each(F& f, C& c) { f(c.audience); f(c.recipient); f(c.text); f(c.player); }
template <class F, Is<FlareCommand> C> void Each(F& f, C& c) { f(c.x); f(c.y); f(c.player); }
template <class F, Is<WallCommand> C> void Each(F& f, C& c) {
    f(c.builders); f(c.unit_id); f(c.tile_x0); f(c.tile_y0); f(c.tile_x1); f(c.tile_y1); f(c.player);
}
template <class F, Is<GateCommand> C> void Each(F& f, C& c) { f(c.gate); f.Flag(c.locked); f(c.player); }
template <class F, Is<RepairCommand> C> void Each(F& f, C& c) { f(c.units); f(c.target); f(c.player); }
template <class F, Is<PackCommand> C> void Each(F& f, C& c) { f(c.units); f.Flag(c.pack); f(c.player); }
template <class F, Is<CheatCommand> C> void Each(F& f, C& c) { f(c.code); f(c.player); }
template <class F, Is<ComputerResourceCommand> C> void Each(F& f, C& c) { f(c.resource); f(c.amount); f(c.player); }
template <class F, Is<SelectionCommand> C> void Each(F& f, C& c) { f(c.units); f(c.player); }
template <class F, Is<WaypointCommand> C> void Each(F& f, C& c) { f(c.units); f(c.x); f(c.y); f(c.formation); f(c.player); }
template <class F, Is<TreasonCommand> C> void Each(F& f, C& c) { f(c.entity); f(c.player); }
template <class F, Is<DropOffCommand> C> void Each(F& f, C& c) { f(c.worker); f(c.drop_site); f(c.player); }
template <class F, Is<BackToWorkCommand> C> void Each(F& f, C& c) { f(c.building); f(c.player); }
// Low2 masks only when reading: a formation byte of 6 arrives as 2, since 6 & 3 is 2.
template <class F, Is<FormCommand> C> void Each(F& f, C& c) { f(c.units); f.Low2(c.formation); f(c.player); }
template <class F, Is<DisbandCommand> C> void Each(F& f, C& c) { f(c.units); f(c.player); }
template <class F, Is<DifficultyCommand> C> void Each(F& f, C& c) { f(c.which); f(c.value); f(c.player); }

// The writing visitor for Each; the type of a field selects the overload and with it the width on
// the wire. Unit lists and texts can be refused, and the refusal is remembered in fits while the
// remaining fields are still written, because Write removes the whole command afterwards.
struct Out {
    Writer& w;
    // Combined with &=, so one refused field keeps it false even if later ones fit.
    bool fits = true;
    void operator()(uint32_t v) { w.U32(v); }
    // The bits travel unchanged, so -1 is sent as 0xFFFFFFFF and the cast in In turns it back into
    // -1.
    void operator()(int32_t v) { w.U32(static_cast<uint32_t>(v)); }
    void operator()(uint8_t v) { w.U8(v); }
    // Sends the raw 64-bit value, so a coordinate arrives bit for bit with no rounding.
    void operator()(Fixed32 v) { w.U64(static_cast<uint64_t>(v.raw)); }
    void operator()(Formation v) { w.U8(static_cast<uint8_t>(v)); }
    void operator()(const std::vector<EntityId>& v) { fits &= Units(w, v); }
    void operator()(const std::string& v) { fits &= w.Text(v); }
    void Flag(uint8_t v) { w.U8(v != 0 ? 1 : 0); }
    void Low2(Formation v) { w.U8(static_cast<uint8_t>(v)); }
};

// The reading mirror of Out: each overload must consume exactly what its counterpart there writes,
// or the fields after it are read from the wrong place. No field reports failure by itself; Take
// looks at the reader's ok once at the end.
struct In {
    Reader& r;
    void operator()(uint32_t& v) { v = r.U32(); }
    void operator()(int32_t& v) { v = static_cast<int32_t>(r.U32()); }
    void operator()(uint8_t& v) { v = r.U8(); }
    void operator()(Fixed32& v) { v = Fixed32::FromRaw(static_cast<int64_t>(r.U64())); }
    // Keeps the whole byte, unlike Low2, so the value may be one that Formation does not name.
    void operator()(Formation& v) { v = static_cast<Formation>(r.U8()); }
    void operator()(std::vector<EntityId>& v) { v = Units(r); }
    void operator()(std::string& v) { v = r.Text(); }
    // Folds every nonzero byte into 1, so a flag has a single true value after reading, as it has
    // after writing.
    void Flag(uint8_t& v) { v = r.U8() != 0 ? 1 : 0; }
    void Low2(Formation& v) { v = static_cast<Formation>(r.U8() & 3); }
};

// Reads the body of alternative I. The emplace replaces whatever command held before any byte is
// read, so when this returns false command already has the new kind and perhaps only some of its
// fields.
template <size_t I>
bool Take(Reader& r, Command& command) {
    auto& body = command.emplace<I>();
    In in{r};
    Each(in, body);
    return r.ok;
}

using TakeFn = bool (*)(Reader&, Command&);

// Expands to &Take<0>, &Take<1> and so on, which puts the reader for each variant alternative at
// its own index.
template <size_t... I>
constexpr std::array<TakeFn, kCommandKinds> Takers(std::index_sequence<I...>) {
    return {&Take<I>...};
}

// Emplace needs its index at compile time, while the kind arrives at run time; this table bridges
// the two and is itself built at compile time.
constexpr std::array<TakeFn, kCommandKinds> kTake = Takers(std::make_index_sequence<kCommandKinds>());

} // namespace

// Appends the kind byte and the body. The kind is the variant's index, so the order of the
// alternatives is part of the wire format, and moving one renumbers the commands. On false, w has
// the length it had before the call.
bool Write(Writer& w, const Command& command) {
    // Taken before the kind byte, so that the rollback removes that byte as well.
    const size_t start = w.bytes.size();
    w.U8(static_cast<uint8_t>(command.index()));
    Out out{w};
    // The cast hands std::visit the variant type itself. The body arrives const, which Is allows
    // for.
    std::visit([&out](const auto& body) { Each(out, body); }, static_cast<const CommandVariant&>(command));
    if (!out.fits) w.bytes.resize(start);
    return out.fits;
}

// Reads a body whose kind the caller already knows. The bound is checked on the full 64-bit value
// before it indexes the table, and an unknown kind leaves both the reader and command untouched.
bool TakeIndex(Reader& r, uint64_t kind, Command& command) {
    if (kind >= kCommandKinds) return false;
    return kTake[kind](r, command);
}

// The counterpart of Write: the kind byte first, then the body it selects.
bool Read(Reader& r, Command& command) {
    const uint8_t kind = r.U8();
    // Without this check, whatever U8 returns for a missing byte would be taken as a real kind.
    if (!r.ok) return false;
    return TakeIndex(r, kind, command);
}

} // namespace Net::Wire
