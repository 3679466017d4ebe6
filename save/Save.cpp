#include "save/Save.h"

#include "save/Blocks.h"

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
#include "sim/movement/Sharing.h"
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

using namespace Blocks;

constexpr uint64_t kFnvStart = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
// Raised whenever the order or encoding of the blocks changes without a record changing size. 2: the
// records' padding became zero fields (a file of revision 1 may hold values the g++ build cut short).
// 3: the step's kept routes, after the combat warnings. 4: the brain's volley times, after its threat
// time.
constexpr uint64_t kLayoutRevision = 4;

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

template <>
struct Block<ECS::Navigation::SharedWalks> {
    static constexpr Absent kAbsent = Absent::Default;
    static constexpr Over kOver = Over::Fresh;
    static void Fields(auto& io, ECS::Navigation::SharedWalks& v, const Physics::Grid& grid, int) {
        SharedWalksBlock(io, v, grid);
    }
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
    // The kept routes were found on the map just restored: they stand on it as on the one saved.
    if (ECS::Navigation::SharedWalks* shared = world.registry.Ctx().Find<ECS::Navigation::SharedWalks>();
        shared && shared->waiting > 0)
        shared->Stamp(world.grid);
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
