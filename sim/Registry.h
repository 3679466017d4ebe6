// ECS::Registry — the entity registry every world keeps its units, buildings, trees, projectiles and fog
// copies in: entities, one sparse-set storage per component type, views over several storages,
// construction / update / destruction signals, and the context objects of the match.
//
// Orders here are part of the game's rules: walk orders decide which entity acts first and which ids
// are reused, so identical worlds need identical registry semantics. Every order below is exact.
//
//   1. Entity         u32: low 20 bits index, high 12 bits version; kNull = 0xFFFFFFFF; type ids
//   2. Signal         free functions with a context pointer, called in connection order
//   3. SparseSet      packed entity array (appended, swap and pop) and paged sparse index
//   4. Storage<T>     one per component type; tags (empty types) keep no values; walked last to first
//   5. View<...>      several components, optional exclusions, driven by the smallest storage
//   6. Context        one object per type, owned by the registry
//   7. Registry       entities and their pool (last freed, first reused; given ids for restores),
//                     components, storages, views, signals, context
//
// One thread at a time per registry; registries share nothing, so several may live side by side.
//
// Walks and views go from the last packed element to the first, so the element being visited may be
// removed (its component, or the entity itself destroyed) during the walk. Removing any other element
// that has not been visited yet makes the walk meet the moved last element twice; elements added
// during a walk are not visited. Nothing of this is ever undefined behaviour: a walk whose storage
// shrank under it continues at the new end.
//
// Type ids are a per-process index handed out on first use of a type (no RTTI); nothing iterates by
// them, so their order never reaches the simulation. Storages are iterated in creation order, which a
// world fixes when it is made (sim/WorldTypes.h).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ECS {

// ---------------------------------------------------------------------------------------------------
// 1. Entity
// ---------------------------------------------------------------------------------------------------

enum class Entity : uint32_t {};

inline constexpr uint32_t kIndexBits = 20;
inline constexpr uint32_t kIndexMask = 0xFFFFF;     // index 0xFFFFF is the null's and never handed out
inline constexpr uint32_t kVersionMask = 0xFFF;     // version 0xFFF is the null's and never handed out
inline constexpr uint32_t kMaxEntities = 0xFFFFF;   // indices 0 to 0xFFFFE
inline constexpr Entity kNull{0xFFFFFFFFu};

constexpr uint32_t RawOf(Entity e) { return static_cast<uint32_t>(e); }
constexpr Entity EntityFromRaw(uint32_t raw) { return Entity{raw}; }
// Low 20 bits; 0xFFFFF for the null entity.
constexpr uint32_t IndexOf(Entity e) { return RawOf(e) & kIndexMask; }
// High 12 bits; 0 to 0xFFE for every entity the registry hands out.
constexpr uint32_t VersionOf(Entity e) { return RawOf(e) >> kIndexBits; }
// index and version are masked to their 20 and 12 bits.
constexpr Entity MakeEntity(uint32_t index, uint32_t version) {
    return Entity{(index & kIndexMask) | ((version & kVersionMask) << kIndexBits)};
}
// The version a reused index gets: v + 1, and 0 after 0xFFE (0xFFF would be the null's).
constexpr uint32_t NextVersion(uint32_t v) {
    const uint32_t n = (v + 1) & kVersionMask;
    return n == kVersionMask ? 0 : n;
}

// Per-type index, handed out on first use in this process; the same in every registry.
namespace Detail {
inline uint32_t NextTypeIndex() {
    static std::atomic<uint32_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed);
}
template <class T>
uint32_t TypeIndex() {
    static const uint32_t index = NextTypeIndex();
    return index;
}
} // namespace Detail

template <class T>
uint32_t TypeIndexOf() { return Detail::TypeIndex<std::remove_cv_t<T>>(); }

// The qualified name of T as the compiler spells it ("ECS::Components::Health"), for messages only.
template <class T>
constexpr std::string_view TypeNameOf() {
    constexpr std::string_view pretty = __PRETTY_FUNCTION__;
    constexpr std::size_t start = pretty.find("T = ") + 4;
    constexpr std::size_t end = pretty.find_first_of(";]", start);
    return pretty.substr(start, end - start);
}

class Registry;

// ---------------------------------------------------------------------------------------------------
// 2. Signal
// ---------------------------------------------------------------------------------------------------

// A handler: the registry, the entity concerned, and the context pointer given at connection.
using Handler = void (*)(Registry& registry, Entity entity, void* context);

class Signal {
public:
    // Adds (fn, context) after the handlers already connected; false (nothing changes) when that exact
    // pair is connected already. A handler connected while the signal fires is first called next time.
    bool Connect(Handler fn, void* context = nullptr);
    // Removes (fn, context); false when it is not connected. Safe from inside a handler: a handler
    // disconnected during a firing is not called for the rest of that firing.
    bool Disconnect(Handler fn, void* context = nullptr);
    // Number of connected handlers.
    uint32_t Size() const;

private:
    friend class Registry;
    void Fire(Registry& registry, Entity e);
    struct Slot { Handler fn; void* context; };
    std::vector<Slot> slots_;
    uint32_t depth_ = 0;
    bool dirty_ = false;
};

// ---------------------------------------------------------------------------------------------------
// 3. SparseSet
// ---------------------------------------------------------------------------------------------------

class SparseSet {
public:
    static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;

    SparseSet() = default;
    SparseSet(const SparseSet&) = delete;
    SparseSet& operator=(const SparseSet&) = delete;
    SparseSet(SparseSet&&) = default;
    SparseSet& operator=(SparseSet&&) = default;

    // Elements held.
    uint32_t Size() const { return static_cast<uint32_t>(packed_.size()); }
    bool Empty() const { return packed_.empty(); }
    // True only for that exact index and version; false for kNull.
    [[gnu::always_inline]] bool Contains(Entity e) const { return PositionOf(e) != kNoPosition; }
    // Position in the packed array, kNoPosition when absent. Always inline: every system's walk asks
    // it of several storages per entity, and the call cost more than the look-up.
    [[gnu::always_inline]] uint32_t PositionOf(Entity e) const {
        const uint32_t raw = RawOf(e);
        const uint32_t page = (raw & kIndexMask) >> kPageBits;
        if (page >= pages_.size() || !pages_[page]) return kNoPosition;
        const uint32_t entry = pages_[page][raw & kPageMask];
        if (entry == kNoPosition || ((entry ^ raw) >> kIndexBits) != 0) return kNoPosition;
        return entry & kIndexMask;
    }
    // The packed array, first element to last (the order in which elements were appended, as changed
    // by swap and pop); the walk order is its reverse.
    std::span<const Entity> Entities() const { return packed_; }

private:
    friend class Registry;
    template <class> friend class Storage;
    template <class, class> friend class View;

    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;

    // Precondition: e is absent and its index is not the null's. Answers its position (the end).
    uint32_t Append(Entity e);
    // Moves the last element into pos and drops the last; precondition pos < Size().
    void SwapAndPop(uint32_t pos);
    void Clear();

    std::vector<Entity> packed_;
    // Per index: position | version << 20, kNoPosition when absent; pages of 4096 made on first use.
    std::vector<std::unique_ptr<uint32_t[]>> pages_;
};

// ---------------------------------------------------------------------------------------------------
// 4. Storage<T>
// ---------------------------------------------------------------------------------------------------

namespace Detail {
struct NoValues {};
template <class T, class... A>
T MakeValue(A&&... a) {
    if constexpr (std::is_constructible_v<T, A...>) return T(std::forward<A>(a)...);
    else return T{std::forward<A>(a)...};
}
template <class T, class... A>
T* New(A&&... a) {
    if constexpr (std::is_constructible_v<T, A...>) return new T(std::forward<A>(a)...);
    else return new T{std::forward<A>(a)...};
}
} // namespace Detail

// Walks a packed array from its last element to its first, tolerating removal of the current one.
class WalkIterator {
public:
    using value_type = Entity;
    using difference_type = std::ptrdiff_t;
    WalkIterator() = default;
    WalkIterator(const SparseSet* set, uint32_t remaining) : set_(set), remaining_(remaining) {}
    Entity operator*() const { return set_->Entities()[remaining_ - 1]; }
    WalkIterator& operator++() {
        --remaining_;
        if (remaining_ > set_->Size()) remaining_ = set_->Size();
        return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return remaining_ == 0; }

private:
    const SparseSet* set_ = nullptr;
    uint32_t remaining_ = 0;
};

template <class T>
class Storage {
public:
    using Component = T;
    // Empty types keep no values; Get answers one shared instance of the tag.
    static constexpr bool kTag = std::is_empty_v<T>;

    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    uint32_t Size() const { return set_.Size(); }
    bool Empty() const { return set_.Empty(); }
    bool Contains(Entity e) const { return set_.Contains(e); }
    // Packed entities, first to last (saves write them in this order).
    std::span<const Entity> Entities() const { return set_.Entities(); }
    // Values in packed order, parallel to Entities(); not for tags.
    std::span<const T> Values() const requires(!kTag) { return values_; }
    // The same values to change in place, as Each's would be, for a walk that adds and removes nothing.
    std::span<T> ValuesInPlace() requires(!kTag) { return values_; }
    const SparseSet& Set() const { return set_; }

    // Precondition Contains(e): asserts in debug builds; otherwise answers a scratch value reset to T{}
    // (writes to it are lost).
    T& Get(Entity e) {
        const uint32_t pos = set_.PositionOf(e);
        assert(pos != SparseSet::kNoPosition && "Get of an absent component");
        if (pos == SparseSet::kNoPosition) return Scratch();
        return At(pos);
    }
    const T& Get(Entity e) const { return const_cast<Storage*>(this)->Get(e); }
    // Null when absent.
    T* TryGet(Entity e) {
        const uint32_t pos = set_.PositionOf(e);
        return pos == SparseSet::kNoPosition ? nullptr : &At(pos);
    }
    const T* TryGet(Entity e) const { return const_cast<Storage*>(this)->TryGet(e); }

    // fn(Entity, T&) or fn(Entity), last packed element first; the current element may be removed.
    template <class Fn>
    void Each(Fn fn) {
        for (uint32_t i = set_.Size(); i > 0;) {
            --i;
            if (i >= set_.Size()) { i = set_.Size(); continue; }
            const Entity e = set_.packed_[i];
            if constexpr (std::is_invocable_v<Fn&, Entity, T&>) fn(e, At(i));
            else fn(e);
        }
    }
    template <class Fn>
    void Each(Fn fn) const {
        for (uint32_t i = set_.Size(); i > 0;) {
            --i;
            if (i >= set_.Size()) { i = set_.Size(); continue; }
            const Entity e = set_.packed_[i];
            if constexpr (std::is_invocable_v<Fn&, Entity, const T&>) fn(e, const_cast<Storage*>(this)->At(i));
            else fn(e);
        }
    }
    // Range-for over the entities in walk order (last packed first).
    WalkIterator begin() const { return WalkIterator(&set_, set_.Size()); }
    std::default_sentinel_t end() const { return {}; }

private:
    friend class Registry;
    template <class, class> friend class View;

    T& At(uint32_t pos) {
        if constexpr (kTag) { (void)pos; return tag_; }
        else return values_[pos];
    }
    T& Scratch() {
        if constexpr (kTag) return tag_;
        else { scratch_ = T{}; return scratch_; }
    }
    template <class... A>
    void Append(Entity e, A&&... args) {
        set_.Append(e);
        if constexpr (!kTag) values_.push_back(Detail::MakeValue<T>(std::forward<A>(args)...));
    }
    void ErasePosition(uint32_t pos) {
        if constexpr (!kTag) {
            if (pos + 1 != values_.size()) values_[pos] = std::move(values_.back());
            values_.pop_back();
        }
        set_.SwapAndPop(pos);
    }
    void Clear() {
        set_.Clear();
        if constexpr (!kTag) values_.clear();
    }

    SparseSet set_;
    std::conditional_t<kTag, Detail::NoValues, std::vector<T>> values_;
    std::conditional_t<kTag, Detail::NoValues, T> scratch_{};
    std::conditional_t<kTag, T, Detail::NoValues> tag_{};
    Signal construct_, update_, destroy_;
};

// ---------------------------------------------------------------------------------------------------
// 5. View
// ---------------------------------------------------------------------------------------------------

template <class... T> struct TypeList {};
template <class... T> struct ExcludeList {};
// Pass as registry.View<A, B>(ECS::Exclude<C, D>).
template <class... T> inline constexpr ExcludeList<T...> Exclude{};

template <class Include, class Excluded> class View;

// Entities that have every I and none of the X. Driven by the smallest I storage at the moment a walk
// starts (the first named on equal sizes), walked from its last packed element to its first. Empty
// when an I storage is missing; a missing X storage excludes nothing. I may be const-qualified.
template <class... I, class... X>
class View<TypeList<I...>, ExcludeList<X...>> {
    static_assert(sizeof...(I) > 0, "a view names at least one component");
    template <class C>
    using StoragePtr = std::conditional_t<std::is_const_v<C>, const Storage<std::remove_const_t<C>>*,
                                          Storage<C>*>;

public:
    View(StoragePtr<I>... included, std::array<const SparseSet*, sizeof...(X)> excluded)
        : storages_(included...), excluded_(excluded) {}

    // The storage that drives a walk now; null when one is missing.
    const SparseSet* Driver() const {
        const std::array<const SparseSet*, sizeof...(I)> sets = Sets();
        const SparseSet* best = nullptr;
        for (const SparseSet* s : sets) {
            if (!s) return nullptr;
            if (!best || s->Size() < best->Size()) best = s;
        }
        return best;
    }
    // Upper bound of the entities a walk meets: the driver's size (0 when a storage is missing).
    uint32_t SizeHint() const { const SparseSet* d = Driver(); return d ? d->Size() : 0; }
    // Has every I and no X.
    bool Contains(Entity e) const {
        const std::array<const SparseSet*, sizeof...(I)> sets = Sets();
        for (const SparseSet* s : sets)
            if (!s || !s->Contains(e)) return false;
        for (const SparseSet* s : excluded_)
            if (s && s->Contains(e)) return false;
        return true;
    }
    // Precondition Contains(e), as Storage::Get. C is one of I, with its const.
    template <class C>
    decltype(auto) Get(Entity e) const { return std::get<StoragePtr<C>>(storages_)->Get(e); }

    // fn(Entity, I&...) or fn(Entity), in view order; the current entity may lose components or die.
    template <class Fn>
    void Each(Fn fn) const { EachImpl(fn, std::index_sequence_for<I...>{}); }

    class Iterator {
    public:
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const View* view, const SparseSet* driver)
            : view_(view), driver_(driver), remaining_(driver ? driver->Size() : 0) { Settle(); }
        Entity operator*() const { return driver_->Entities()[remaining_ - 1]; }
        Iterator& operator++() { --remaining_; Settle(); return *this; }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return remaining_ == 0; }

    private:
        void Settle() {
            if (!driver_) return;
            for (;;) {
                if (remaining_ > driver_->Size()) remaining_ = driver_->Size();
                if (remaining_ == 0 || view_->Contains(driver_->Entities()[remaining_ - 1])) return;
                --remaining_;
            }
        }
        const View* view_ = nullptr;
        const SparseSet* driver_ = nullptr;
        uint32_t remaining_ = 0;
    };
    // Range-for over the entities in view order.
    Iterator begin() const { return Iterator(this, Driver()); }
    std::default_sentinel_t end() const { return {}; }

private:
    std::array<const SparseSet*, sizeof...(I)> Sets() const {
        return std::apply([](auto*... s) { return std::array<const SparseSet*, sizeof...(I)>{(s ? &s->set_ : nullptr)...}; },
                          storages_);
    }
    template <class Fn, std::size_t... K>
    void EachImpl(Fn& fn, std::index_sequence<K...>) const {
        const SparseSet* driver = Driver();
        if (!driver) return;
        for (uint32_t i = driver->Size(); i > 0;) {
            --i;
            if (i >= driver->Size()) { i = driver->Size(); continue; }
            const Entity e = driver->packed_[i];
            std::array<uint32_t, sizeof...(I)> pos{};
            bool all = true;
            // The driver holds e at i: only the other storages are looked up.
            ((all = all && (pos[K] = &std::get<K>(storages_)->set_ == driver ? i
                                                                          : std::get<K>(storages_)->set_.PositionOf(e)) !=
                               SparseSet::kNoPosition),
             ...);
            if (!all) continue;
            bool barred = false;
            for (const SparseSet* s : excluded_)
                if (s && s->Contains(e)) { barred = true; break; }
            if (barred) continue;
            if constexpr (std::is_invocable_v<Fn&, Entity, I&...>)
                fn(e, const_cast<Storage<std::remove_const_t<I>>*>(std::get<K>(storages_))->At(pos[K])...);
            else fn(e);
        }
    }

    std::tuple<StoragePtr<I>...> storages_;
    std::array<const SparseSet*, sizeof...(X)> excluded_;
};

// ---------------------------------------------------------------------------------------------------
// 6. Context
// ---------------------------------------------------------------------------------------------------

class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    // Makes the T (from args, aggregate or constructor) and answers it; an existing T is replaced
    // (made first, so args may refer to it, then the old one is dropped; pointers to it go stale).
    template <class T, class... A>
    T& Emplace(A&&... args) {
        T* made = Detail::New<T>(std::forward<A>(args)...);
        Put(TypeIndexOf<T>(), made, [](void* p) { delete static_cast<T*>(p); });
        return *made;
    }
    // Null when there is no T.
    template <class T>
    T* Find() { const uint32_t t = TypeIndexOf<T>(); return t < slots_.size() ? static_cast<T*>(slots_[t].object) : nullptr; }
    template <class T>
    const T* Find() const { return const_cast<Context*>(this)->Find<T>(); }
    template <class T>
    bool Contains() const { return Find<T>() != nullptr; }
    // Drops the T; false when there was none.
    template <class T>
    bool Erase() { return Drop(TypeIndexOf<T>()); }
    // Number of objects held.
    uint32_t Size() const { return static_cast<uint32_t>(order_.size()); }
    // The type index of every object held, in the order they were made.
    std::span<const uint32_t> Types() const { return order_; }
    // Drops every object, the last made first.
    void Clear();

private:
    friend class Registry;
    struct Slot { void* object = nullptr; void (*destroy)(void*) = nullptr; };
    void Put(uint32_t type, void* object, void (*destroy)(void*));
    bool Drop(uint32_t type);
    void Swap(Context& other);
    std::vector<Slot> slots_;       // by type index
    std::vector<uint32_t> order_;   // type indices in the order they were made
};

// ---------------------------------------------------------------------------------------------------
// 7. Registry
// ---------------------------------------------------------------------------------------------------

class Registry {
public:
    Registry() = default;
    ~Registry();
    // A world and its context objects refer to the registry by address: it never moves.
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    Registry(Registry&&) = delete;
    Registry& operator=(Registry&&) = delete;

    // --- Entities ---------------------------------------------------------------------------------
    // The most recently freed index with its version one higher, else the next new index with version
    // 0; kNull when all 0xFFFFF indices are live.
    Entity Create();
    // Exactly `hint` (restoring a saved world). Already live: answers it. kNull, changing nothing, when
    // hint's index is the null's, its version is 0xFFF, or the index lives with another version.
    // A freed index leaves the line of freed indices and the others keep their order, so the last freed
    // is still the first reused. An index beyond the pool: the indices below it not yet in the pool
    // join the end of the line, lowest first, with version 0.
    Entity Create(Entity hint);
    // Removes every component (destruction signals fire, latest-made storage first), then frees the
    // index; false (nothing happens) when e is not valid. Precondition: destruction handlers neither
    // destroy e nor add components to it forever (a component added to it meanwhile is removed too).
    bool Destroy(Entity e);
    // True only while that exact index and version live; false for kNull.
    bool Valid(Entity e) const {
        const uint32_t index = IndexOf(e);
        if (index >= position_.size()) return false;
        const uint32_t pos = position_[index];
        return pos < live_ && pool_[pos] == e;
    }
    // Live entities.
    uint32_t EntityCount() const { return live_; }
    // Every live entity in ascending raw identifier (version bits included), as a copy.
    std::vector<Entity> Entities() const;
    // The pool: every identifier ever made, live and freed, in pool order: the first EntityCount()
    // live, then the freed ones, each with the version it gets when reused, in the order Create hands
    // them out. When all are live, Create answers index Pool().size() with version 0.
    std::span<const Entity> Pool() const { return pool_; }
    // Makes the pool exactly `ids` with its first `live` live (the inverse of Pool()). Only into a
    // registry that never made an entity; false with a reason, changing nothing, when it did, when
    // live exceeds the count, or when the indices are not 0 to count - 1 once each with versions
    // below 0xFFF.
    bool RestorePool(std::span<const Entity> ids, uint32_t live, std::string* reason = nullptr);
    // Destroys every live entity, the last in pool order first (so the pool keeps its order and the
    // next Create answers the first pool identifier, one version up). Storages, signals and context
    // stay.
    void Clear();
    // Trades everything (entities, storages with their signals, context) with `other`; both stay
    // where they are in memory.
    void Swap(Registry& other);

    // --- Components -------------------------------------------------------------------------------
    // Adds T (from args) at the end of its storage, then fires its construction signal. Preconditions
    // (assert in debug builds): e is valid and has no T. Otherwise: an invalid e gets nothing and a
    // scratch value is answered; an e that has T has it replaced, as Replace.
    template <class T, class... A>
    T& Emplace(Entity e, A&&... args) {
        return EmplaceIn(Storage<T>(), e, std::forward<A>(args)...);
    }
    // Emplace into T's storage found before (`s` is this registry's): a loop that adds many of one type,
    // and code that must not compile a storage's making for each type it adds (the saved-game reader).
    // Always inline: an unoptimised file then compiles Emplace as it did before EmplaceIn was split off.
    template <class T, class... A>
    [[gnu::always_inline]] T& EmplaceIn(ECS::Storage<T>& s, Entity e, A&&... args) {
        if (!Valid(e)) {
            assert(false && "Emplace on an invalid entity");
            return s.Scratch();
        }
        if (const uint32_t pos = s.set_.PositionOf(e); pos != SparseSet::kNoPosition) {
            assert(false && "Emplace of a component the entity has");
            return *ReplaceAt(s, e, pos, std::forward<A>(args)...);
        }
        s.Append(e, std::forward<A>(args)...);
        s.construct_.Fire(*this, e);
        return AfterSignal(s, e);
    }
    // Replace when e has T (update signal), else Emplace (construction signal). Invalid e as Emplace.
    template <class T, class... A>
    T& EmplaceOrReplace(Entity e, A&&... args) {
        ECS::Storage<T>& s = Storage<T>();
        if (const uint32_t pos = s.set_.PositionOf(e); pos != SparseSet::kNoPosition)
            return *ReplaceAt(s, e, pos, std::forward<A>(args)...);
        return Emplace<T>(e, std::forward<A>(args)...);
    }
    // Replaces e's T in place (same packed position) and fires the update signal, never destruction
    // or construction. Null, nothing happening, when e has no T.
    template <class T, class... A>
    T* Replace(Entity e, A&&... args) {
        ECS::Storage<T>* s = FindStorage<T>();
        if (!s) return nullptr;
        const uint32_t pos = s->set_.PositionOf(e);
        if (pos == SparseSet::kNoPosition) return nullptr;
        return ReplaceAt(*s, e, pos, std::forward<A>(args)...);
    }
    // fn(T&) changes e's T in place, then the update signal fires. Null, nothing called, without T.
    template <class T, class Fn>
    T* Patch(Entity e, Fn&& fn) {
        ECS::Storage<T>* s = FindStorage<T>();
        T* value = s ? s->TryGet(e) : nullptr;
        if (!value) return nullptr;
        fn(*value);
        s->update_.Fire(*this, e);
        return s->TryGet(e);
    }
    // Fires the destruction signal, then moves the storage's last element into e's place; false when e
    // has no T (a missing storage is not made).
    template <class T>
    bool Remove(Entity e) {
        ECS::Storage<T>* s = FindStorage<T>();
        return s && RemoveFrom(*s, e);
    }
    // Precondition Has<T>(e), as Storage::Get (debug assert; else a scratch value).
    template <class T>
    T& Get(Entity e) {
        if (ECS::Storage<T>* s = FindStorage<T>()) return s->Get(e);
        assert(false && "Get without a storage");
        return Storage<T>().Scratch();
    }
    template <class T>
    const T& Get(Entity e) const {
        if (const ECS::Storage<T>* s = FindStorage<T>()) return s->Get(e);
        assert(false && "Get without a storage");
        static const T kNone{};
        return kNone;
    }
    // Null when e has no T (a missing storage is not made).
    template <class T>
    T* TryGet(Entity e) { ECS::Storage<T>* s = FindStorage<T>(); return s ? s->TryGet(e) : nullptr; }
    template <class T>
    const T* TryGet(Entity e) const { const ECS::Storage<T>* s = FindStorage<T>(); return s ? s->TryGet(e) : nullptr; }
    // True when e has every T (false for an invalid e; missing storages are not made).
    template <class... T>
    bool Has(Entity e) const { return (... && HasOne<T>(e)); }

    // --- Storages ---------------------------------------------------------------------------------
    // T's storage, made (empty) when missing.
    template <class T>
    ECS::Storage<T>& Storage() {
        const uint32_t t = TypeIndexOf<T>();
        if (t < byType_.size() && byType_[t]) return *static_cast<ECS::Storage<T>*>(byType_[t]);
        return MakeStorage<T>(t);
    }
    // Null when T's storage was never made.
    template <class T>
    ECS::Storage<T>* FindStorage() {
        const uint32_t t = TypeIndexOf<T>();
        return t < byType_.size() ? static_cast<ECS::Storage<T>*>(byType_[t]) : nullptr;
    }
    template <class T>
    const ECS::Storage<T>* FindStorage() const { return const_cast<Registry*>(this)->FindStorage<T>(); }
    template <class T>
    bool HasStorage() const { return FindStorage<T>() != nullptr; }
    // fn(uint32_t typeIndex, std::string_view typeName, std::span<const Entity> entities) for every
    // storage in the order the storages were made.
    template <class Fn>
    void EachStorage(Fn fn) const {
        for (const StorageSlot& slot : slots_) fn(slot.type, slot.name, slot.set->Entities());
    }

    // --- Views ------------------------------------------------------------------------------------
    // Makes missing storages, those of I in the order named, then those of X.
    template <class... I, class... X>
    ECS::View<TypeList<I...>, ExcludeList<X...>> View(ExcludeList<X...> = {}) {
        // Sequenced: the creation order of storages decides the order Destroy empties them in.
        ((void)Storage<std::remove_const_t<I>>(), ...);
        ((void)Storage<X>(), ...);
        return ECS::View<TypeList<I...>, ExcludeList<X...>>(&Storage<std::remove_const_t<I>>()...,
                                                           {&Storage<X>().set_...});
    }
    // Makes nothing: empty when an I storage is missing.
    template <class... I, class... X>
    ECS::View<TypeList<const I...>, ExcludeList<X...>> View(ExcludeList<X...> = {}) const {
        return ECS::View<TypeList<const I...>, ExcludeList<X...>>(FindStorage<std::remove_const_t<I>>()...,
                                                                 {SetOf<X>()...});
    }

    // --- Signals (make the storage) ---------------------------------------------------------------
    // After a T is added to an entity.
    template <class T>
    Signal& OnConstruct() { return Storage<T>().construct_; }
    // After an entity's T is replaced in place (Replace, Patch, EmplaceOrReplace on a present T).
    template <class T>
    Signal& OnUpdate() { return Storage<T>().update_; }
    // Before an entity's T is removed (Remove, Destroy, Clear); the value is still there to read.
    template <class T>
    Signal& OnDestroy() { return Storage<T>().destroy_; }

    // --- Context ----------------------------------------------------------------------------------
    Context& Ctx() { return context_; }
    const Context& Ctx() const { return context_; }

private:
    struct StorageSlot {
        void* storage = nullptr;
        SparseSet* set = nullptr;
        bool (*remove)(Registry&, void* storage, Entity e) = nullptr;
        void (*free)(void* storage) = nullptr;
        std::string_view name;
        uint32_t type = 0;
    };

    template <class T>
    ECS::Storage<T>& MakeStorage(uint32_t t) {
        auto made = std::make_unique<ECS::Storage<T>>();
        ECS::Storage<T>& ref = *made;
        if (byType_.size() <= t) byType_.resize(t + 1, nullptr);
        byType_[t] = made.get();
        slots_.push_back(StorageSlot{made.release(), &ref.set_,
                                     [](Registry& r, void* p, Entity e) { return r.RemoveFrom(*static_cast<ECS::Storage<T>*>(p), e); },
                                     [](void* p) { delete static_cast<ECS::Storage<T>*>(p); },
                                     TypeNameOf<T>(), t});
        return ref;
    }
    template <class X>
    const SparseSet* SetOf() const { const ECS::Storage<X>* s = FindStorage<X>(); return s ? &s->set_ : nullptr; }
    template <class T>
    bool HasOne(Entity e) const { const ECS::Storage<T>* s = FindStorage<T>(); return s && s->Contains(e); }

    template <class T, class... A>
    T* ReplaceAt(ECS::Storage<T>& s, Entity e, uint32_t pos, A&&... args) {
        if constexpr (!ECS::Storage<T>::kTag) {
            // Made first: args may refer to the value being replaced.
            T value = Detail::MakeValue<T>(std::forward<A>(args)...);
            s.values_[pos] = std::move(value);
        }
        s.update_.Fire(*this, e);
        return &AfterSignal(s, e);
    }
    // A handler may have moved or removed the value.
    template <class T>
    T& AfterSignal(ECS::Storage<T>& s, Entity e) {
        T* value = s.TryGet(e);
        return value ? *value : s.Scratch();
    }
    template <class T>
    bool RemoveFrom(ECS::Storage<T>& s, Entity e) {
        if (!s.set_.Contains(e)) return false;
        s.destroy_.Fire(*this, e);
        const uint32_t pos = s.set_.PositionOf(e);
        if (pos != SparseSet::kNoPosition) s.ErasePosition(pos);
        return true;
    }
    void SwapPool(uint32_t a, uint32_t b);
    void TakeFromLine(uint32_t pos);

    std::vector<Entity> pool_;        // first live_ live, then freed in hand-out order
    std::vector<uint32_t> position_;  // index -> position in pool_
    uint32_t live_ = 0;
    std::vector<void*> byType_;       // type index -> Storage<T>*, null when not made
    std::vector<StorageSlot> slots_;  // creation order
    Context context_;
};

// e's T through a storage found once for a walk over many entities; where there was none then, through
// the registry (the walk may have made one).
template <class T>
const T* TryGetThrough(const Registry& registry, const Storage<T>* storage, Entity e) {
    return storage ? storage->TryGet(e) : registry.TryGet<T>(e);
}

} // namespace ECS
