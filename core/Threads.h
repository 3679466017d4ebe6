// Core::Threads — the process's one pool of helper threads, for work that splits into independent items
// whose results the caller then uses in a fixed order (route searches of one step, for one). The pool
// holds nothing of its callers between runs; what a run computes must not depend on the thread an item
// runs on, so any count of threads gives the same answers.
//
//   Count, SetCount   threads a run may use, the caller's own included (1 .. 8; at first the cores
//                     the process's affinity allows, at most 8: one helper per core beyond the caller's)
//   Run               work(i, slot) for every i in [0, n), on the caller (slot 0) and the helpers (slots
//                     1 .. Count() - 1, one thread each while the run lasts); returns when all ran
//   Start, Help,      the same run, which the caller goes on beside: Start hands the items out and
//   Finish            returns, Help runs the next one on the caller, Finish returns when all ran
//   Ready             makes the helpers now, at the start of a program
//   Rouse             wakes the helpers ahead of a run the caller is about to make
//   Await             waits for what an item of the caller's run makes, helping with the run meanwhile
//   Signal            wakes a caller asleep in Await for what an item has made before it ends
//   Relax             a short pause for a thread spinning on another
#pragma once

#include <cstddef>
#include <functional>

namespace Core::Threads {

inline constexpr int kMost = 8;

int Count();
// Clamped to 1 .. kMost; 1 runs every item on the caller.
void SetCount(int threads);

// Runs work(i, slot) for each i once, in no particular order, and returns when every item has run. No
// two threads share a slot during a run (slot < kMost), so a caller can keep scratch of its own per
// slot. A run from inside a run, or while another thread's run holds the pool, runs its items on the
// caller, in slot 0.
void Run(size_t n, const std::function<void(size_t item, int slot)>& work);

// Run in three calls, for a caller with work of its own that can use items as they are done. Start hands
// the items out, lowest index first, and returns at once: true when the run is under way, and then the
// caller must end it with Finish before it makes another run its own or lets go of what `work` reads;
// false when it ran every item on the caller already (one thread, a run inside a run, or the pool held
// by another thread's run). Help runs the next item not yet handed out on the caller (slot 0): false
// when none was left or the caller has no run under way. Finish runs what is left on the caller and
// returns when every item has run. A run the caller makes between Start and Finish runs on the caller;
// from inside an item, Help and Finish do nothing.
bool Start(size_t n, const std::function<void(size_t item, int slot)>& work);
bool Help();
void Finish();

// Makes the helpers of Count() threads now and returns once each has started (and touched its heap
// reserve, Core::Memory): the program's first runs then find them waiting.
void Ready();

// Wakes the helpers to wait awake, for up to 2 ms, for the caller's next run: a helper asleep can take
// longer to wake than a short run lasts. Changes no run's answers; nothing while another run holds
// the pool or with one thread.
void Rouse();

// Returns once ready() holds, running the items of the caller's run not yet handed out meanwhile. When
// none is left it spins for a few microseconds, then sleeps until a helper ends an item, so that a
// helper preempted in the middle of the awaited item costs the caller time but not its core. ready()
// must turn true through an item of the caller's run (or another thread: then the caller yields).
void Await(const std::function<bool()>& ready);
// The same, with work of the caller's own toward ready() that it does once no item is left to hand out
// (a part of the awaited item that its helper is not at, say): own() returns false when it found
// nothing to do.
void Await(const std::function<bool()>& ready, const std::function<bool()>& own);

// From inside an item, after it makes something a caller may be awaiting (with a release store): a
// caller asleep in Await looks again. An item that ends needs none; one that makes its results one
// by one calls it for each, so that the caller does not sleep on until the whole item ends.
void Signal();

// A short pause for a thread spinning while another thread does what it waits for.
void Relax();

} // namespace Core::Threads
