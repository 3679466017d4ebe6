/*
 * Implements the entity store: signals, the sparse sets that index components, the context objects
 * and the entity pool. The pool keeps live identifiers in its first live_ places and freed ones
 * behind them, with position_ mapping an entity's index back to its place. Destroy strips the
 * components first and only then retires the identifier under a new version. Handlers and
 * destructors may call back in, so several steps are ordered to leave consistent state before
 * foreign code runs.
 */
#include "sim/Registry.h"

namespace ECS {

// --- Signal --------------------------------------------------------------------------------------

bool Signal::Connect(Handler fn, void* context) {
    // The function and context together identify a connection, so one function may be connected
    // again with another context.
    for (const Slot& s : slots_)
        if (s.fn == fn && s.context == context) return false;
    slots_.push_back(Slot{fn, context});
    return true;
}

bool Signal::Disconnect(Handler fn, void* context) {
    for (auto it = slots_.begin(); it != slots_.end(); ++it) {
        if (it->fn != fn || it->context != context) continue;
        if (depth_ > 0) {
            // A firing is walking the list: leave a hole and close it when the firing ends.
            it->fn = nullptr;
            dirty_ = true;
        } else {
            slots_.erase(it);
        }
        return true;
    }
    return false;
}

uint32_t Signal::Size() const {
    uint32_t n = 0;
    for (const Slot& s : slots_) n += s.fn != nullptr;
    return n;
}

void Signal::Fire(Registry& registry, Entity e) {
    if (slots_.empty()) return;
    ++depth_;
    // Taken before the walk, so a handler connected during this firing is first called by the next
    // one.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied because a handler may call Connect, which can reallocate slots_ under a
        // reference.
        const Slot s = slots_[i];
        if (s.fn) s.fn(registry, e, s.context);
    }
    // Firings can nest; only the outermost closes the holes, since erasing earlier would shift
    // slots an outer walk has yet to reach.
    if (--depth_ == 0 && dirty_) {
        std::erase_if(slots_, [](const Slot& s) { return s.fn == nullptr; });
        dirty_ = false;
    }
}

// --- SparseSet -----------------------------------------------------------------------------------

uint32_t SparseSet::Append(Entity e) {
    const uint32_t raw = RawOf(e);
    const uint32_t page = (raw & kIndexMask) >> kPageBits;
    if (page >= pages_.size()) pages_.resize(page + 1);
    if (!pages_[page]) {
        pages_[page] = std::make_unique<uint32_t[]>(std::size_t{1} << kPageBits);
        // make_unique zero-fills, and 0 would read as position 0 with version 0, so each entry has
        // to be marked empty.
        std::fill_n(pages_[page].get(), std::size_t{1} << kPageBits, kNoPosition);
    }
    const uint32_t pos = static_cast<uint32_t>(packed_.size());
    packed_.push_back(e);
    // One word holds the position in the index bits and the entity's version in the bits above.
    pages_[page][raw & kPageMask] = pos | (raw & ~kIndexMask);
    return pos;
}

void SparseSet::SwapAndPop(uint32_t pos) {
    const uint32_t gone = RawOf(packed_[pos]);
    const uint32_t last = RawOf(packed_.back());
    packed_[pos] = packed_.back();
    // Written before the removed entity's entry: when pos is the last place both are the same
    // entry, and it must end as kNoPosition. Removing place 0 of A, B, C leaves C, B.
    pages_[(last & kIndexMask) >> kPageBits][last & kPageMask] = pos | (last & ~kIndexMask);
    pages_[(gone & kIndexMask) >> kPageBits][gone & kPageMask] = kNoPosition;
    packed_.pop_back();
}

void SparseSet::Clear() {
    packed_.clear();
    pages_.clear();
}

// --- Context -------------------------------------------------------------------------------------

Context::~Context() { Clear(); }

void Context::Put(uint32_t type, void* object, void (*destroy)(void*)) {
    if (slots_.size() <= type) slots_.resize(type + 1);
    Slot old = slots_[type];
    // Installed before the old object is destroyed, so a destructor that looks up this type finds
    // the replacement.
    slots_[type] = Slot{object, destroy};
    if (old.object) {
        // The replacement takes the old one's place in the order.
        old.destroy(old.object);
    } else {
        order_.push_back(type);
    }
}

bool Context::Drop(uint32_t type) {
    if (type >= slots_.size() || !slots_[type].object) return false;
    const Slot old = slots_[type];
    // Emptied before destroy runs, so a nested Drop of the same type returns false instead of
    // destroying twice.
    slots_[type] = Slot{};
    std::erase(order_, type);
    old.destroy(old.object);
    return true;
}

// Drops the newest first and rereads the list each time, so an object put in by a destructor is
// dropped as well.
void Context::Clear() {
    while (!order_.empty()) Drop(order_.back());
}

void Context::Swap(Context& other) {
    slots_.swap(other.slots_);
    order_.swap(other.order_);
}

// --- Registry ------------------------------------------------------------------------------------

Registry::~Registry() {
    // Context objects may refer to components; they go first. No signals fire on teardown.
    context_.Clear();
    for (std::size_t i = slots_.size(); i > 0; --i) slots_[i - 1].free(slots_[i - 1].storage);
}

void Registry::SwapPool(uint32_t a, uint32_t b) {
    if (a == b) return;
    std::swap(pool_[a], pool_[b]);
    position_[IndexOf(pool_[a])] = a;
    position_[IndexOf(pool_[b])] = b;
}

// The freed identifier at pos becomes live; the ones waiting before it keep their order in the line.
void Registry::TakeFromLine(uint32_t pos) {
    const Entity taken = pool_[pos];
    // Shifts rather than swaps because Create takes from the front of the line: with A, B live and
    // C, D, E waiting, taking E leaves A, B, E live and C, D waiting in order.
    for (uint32_t at = pos; at > live_; --at) {
        pool_[at] = pool_[at - 1];
        position_[IndexOf(pool_[at])] = at;
    }
    pool_[live_] = taken;
    position_[IndexOf(taken)] = live_;
    ++live_;
}

Entity Registry::Create() {
    // The waiting identifier already carries the version Destroy gave it; the last one destroyed
    // is the first reused.
    if (live_ < pool_.size()) return pool_[live_++];
    if (pool_.size() >= kMaxEntities) return kNull;
    const uint32_t index = static_cast<uint32_t>(pool_.size());
    pool_.push_back(MakeEntity(index, 0));
    position_.push_back(index);
    ++live_;
    return pool_.back();
}

Entity Registry::Create(Entity hint) {
    const uint32_t index = IndexOf(hint);
    if (index == kIndexMask || VersionOf(hint) == kVersionMask) return kNull;
    const uint32_t end = static_cast<uint32_t>(pool_.size());
    if (index < end) {
        const uint32_t pos = position_[index];
        // A live index is never taken over: the same identifier is handed back, another version
        // gives kNull.
        if (pos < live_) return pool_[pos] == hint ? hint : kNull;
        pool_[pos] = hint;
        TakeFromLine(pos);
        return hint;
    }
    position_.resize(index + 1);
    pool_.push_back(hint);
    position_[index] = end;
    TakeFromLine(end);
    // Fills the skipped indices so that the pool holds each index below its size once. With
    // indices 0 and 1 present and a hint of index 5, indices 2, 3 and 4 join the end of the line
    // at version 0.
    for (uint32_t added = end; added < index; ++added) {
        position_[added] = static_cast<uint32_t>(pool_.size());
        pool_.push_back(MakeEntity(added, 0));
    }
    return hint;
}

bool Registry::Destroy(Entity e) {
    if (!Valid(e)) return false;
    // Latest-made storage first; repeated when a destruction handler gave the entity something new.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::size_t i = slots_.size(); i > 0; --i) {
            StorageSlot& slot = slots_[i - 1];
            // remove stands left of the || so that it runs even when removed is already true.
            if (slot.set->Contains(e)) removed = slot.remove(*this, slot.storage, e) || removed;
        }
    }
    // A handler may have destroyed the entity itself; retiring it again would shrink live_ twice.
    if (!Valid(e)) return true;
    const uint32_t pos = position_[IndexOf(e)];
    // The new version makes every identifier still held for the old entity fail Valid.
    pool_[pos] = MakeEntity(IndexOf(e), NextVersion(VersionOf(e)));
    SwapPool(pos, live_ - 1);
    --live_;
    return true;
}

std::vector<Entity> Registry::Entities() const {
    std::vector<Entity> out(pool_.begin(), pool_.begin() + live_);
    // Pool order depends on past destructions; sorting removes that dependence.
    std::sort(out.begin(), out.end());
    return out;
}

bool Registry::RestorePool(std::span<const Entity> ids, uint32_t live, std::string* reason) {
    const auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // A registry whose entities were all destroyed is refused too, since their freed identifiers
    // remain in the pool.
    if (!pool_.empty()) return fail("the registry already made entities");
    if (ids.size() > kMaxEntities) return fail("the entity pool is too large");
    if (live > ids.size()) return fail("the entity pool counts more live entities than it holds");
    std::vector<uint32_t> position(ids.size(), SparseSet::kNoPosition);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const uint32_t index = IndexOf(ids[i]);
        if (index >= ids.size() || VersionOf(ids[i]) == kVersionMask)
            return fail("an entity identifier of the pool is out of range");
        // With the range test above, this makes the indices a permutation: three identifiers must
        // carry 0, 1 and 2 in some order. Members change only after the whole list passes, so a
        // failure leaves the registry as it was.
        if (position[index] != SparseSet::kNoPosition) return fail("an entity index appears twice in the pool");
        position[index] = static_cast<uint32_t>(i);
    }
    pool_.assign(ids.begin(), ids.end());
    position_ = std::move(position);
    live_ = live;
    return true;
}

// Freed identifiers stay in the pool with raised versions, and context objects are untouched.
// live_ is reread each round, so entities created by handlers go too.
void Registry::Clear() {
    while (live_ > 0) Destroy(pool_[live_ - 1]);
}

void Registry::Swap(Registry& other) {
    // pool_, position_ and live_ describe one state and must move together.
    pool_.swap(other.pool_);
    position_.swap(other.position_);
    std::swap(live_, other.live_);
    byType_.swap(other.byType_);
    slots_.swap(other.slots_);
    context_.Swap(other.context_);
}

} // namespace ECS
