// The grown game: eight computer seats on the standard scripts, 240 tiles, 30 game minutes (a world
// whose script does not compile fails the benchmark). Times are the stepping thread's processor time.
//   ComputerPlayersThirtyMinutes   the computer players' stage of every step (through the stage probe):
//                                  the median, p99 and worst think, the thinks over 2 ms, the worst of
//                                  each five minutes, and the stage's share of the steps. Beside it, the
//                                  whole step: median, p99, worst and the steps over 8.3 ms (the frame).
//                                  Goals: no think over 2 ms, no step over 8.3 ms. The first play's
//                                  steps over 8.3 ms by their costliest stage (over_by_<stage>) and
//                                  the stages of its worst step (worst_step_<stage>_us), with its route
//                                  searches and their expansions, say where; the grid's derived tables
//                                  made whole (labellings_whole, passages_whole) and in part beside.
//                                  The first play's five worst thinks are printed (step, seat, the time
//                                  of each part of the think, its route searches, the derived tables it
//                                  brought up to date); the worst one's parts of 100 µs or more are
//                                  counters too (worst_think_<part>_us), and thinks_labelling_whole
//                                  counts the thinks that labelled a layer's regions whole.
//   GrownGamePoolAgainstOne        the same game played twice in lockstep, one world's searches on the
//                                  caller alone and the other's on the pool, so that both meet the same
//                                  load: each one's median, p99 and worst step, by thread and by the
//                                  clock. Goal: the pool's worst no worse than the one thread's. The two
//                                  must stay the same game (their digests are compared every minute).
#include "bench/Figure.h"
#include "bench/SampleData.h"
#include "bench/ai/brain/ComputerSeats.h"
#include "core/Costs.h"
#include "core/Threads.h"
#include "sim/map/Regions.h"
#include "sim/world/Digest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kThinkGoalUs = 2000, kFrameUs = 8300;
constexpr int kWindowMinutes = 5;

const char* const kPartNames[AI::kThinkParts] = {"census", "world_view", "rules", "news", "economy", "claims",
                                                 "relics", "military", "navy", "explore", "refresh"};

// One think taken apart: where its time went and what route searches it made.
struct ThinkCost {
  int step = 0;
  uint8_t seat = 0;
  double total = 0, parts[AI::kThinkParts] = {};
  int64_t routes = 0, expansions = 0;
  // The grid's derived tables the think brought up to date (its first look after a grid change pays).
  uint64_t labellings = 0, labellingsWhole = 0, passages = 0, passagesWhole = 0;
};

// The think under way, its part and when that began; the worst thinks so far, costliest first.
struct ThinkTiming {
  int step = 0;
  ThinkCost current;
  int part = -1;
  double partBegan = 0;
  int64_t routes = 0, expansions = 0;
  const Physics::Grid* grid = nullptr;
  Pathfinding::CacheWork caches;
  int thinksLabellingWhole = 0;
  std::vector<ThinkCost> worst;
};

constexpr size_t kWorstKept = 5;

void ThinkMark(uint8_t seat, int part, void* context) {
  ThinkTiming& t = *static_cast<ThinkTiming*>(context);
  const double now = Bench::ThreadMicros();
  const Core::Costs::Record& costs = Core::Costs::Get();
  if (t.part >= 0) t.current.parts[t.part] += now - t.partBegan;
  if (part == static_cast<int>(AI::ThinkPart::Census)) {
    t.current = ThinkCost{t.step, seat};
    t.routes = costs.routes;
    t.expansions = costs.expansions;
    if (t.grid) t.caches = Pathfinding::CacheWorkDone(*t.grid);
  }
  t.part = part;
  t.partBegan = now;
  if (part != AI::kThinkParts) return;
  t.part = -1;
  ThinkCost& c = t.current;
  for (double v : c.parts) c.total += v;
  c.routes = costs.routes - t.routes;
  c.expansions = costs.expansions - t.expansions;
  if (t.grid) {
    const Pathfinding::CacheWork& done = Pathfinding::CacheWorkDone(*t.grid);
    c.labellings = done.labellings - t.caches.labellings;
    c.labellingsWhole = done.wholeLabellings - t.caches.wholeLabellings;
    c.passages = done.passages - t.caches.passages;
    c.passagesWhole = done.wholePassages - t.caches.wholePassages;
    t.thinksLabellingWhole += c.labellingsWhole > 0 ? 1 : 0;
  }
  const auto costlier = [](const ThinkCost& a, const ThinkCost& b) { return a.total > b.total; };
  t.worst.insert(std::upper_bound(t.worst.begin(), t.worst.end(), c, costlier), c);
  if (t.worst.size() > kWorstKept) t.worst.pop_back();
}

struct Timing {
  double began = 0;
  double stage = 0;  // microseconds of the computer players' stage of the last step
  int thinks = 0;    // brains that thought in it
  std::vector<int32_t> countdowns;
};

void Probe(ECS::Simulation& world, int stage, void* context) {
  Timing& t = *static_cast<Timing*>(context);
  const AI::Brains* brains = world.registry.Ctx().Find<AI::Brains>();
  if (stage == 5) {
    t.countdowns.clear();
    if (brains)
      for (const AI::Brain& b : brains->brains) t.countdowns.push_back(b.countdown);
    t.began = Bench::ThreadMicros();
  }
  if (stage == 6) {
    t.stage = Bench::ThreadMicros() - t.began;
    // A brain whose beat came had its countdown raised by the period; one that waits, lowered.
    t.thinks = 0;
    if (brains)
      for (size_t i = 0; i < brains->brains.size() && i < t.countdowns.size(); ++i)
        t.thinks += brains->brains[i].countdown > t.countdowns[i];
  }
}

struct Spread {
  double median = 0, p99 = 0, worst = 0, over = 0;
};

Spread SpreadOf(std::vector<double> v, double limit) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p99 = v[v.size() * 99 / 100];
  s.worst = v.back();
  s.over = static_cast<double>(v.end() - std::upper_bound(v.begin(), v.end(), limit));
  return s;
}

void Report(benchmark::State& state, const std::string& name, const Spread& s, const char* overName) {
  state.counters[name + "_median_us"] = s.median;
  state.counters[name + "_p99_us"] = s.p99;
  state.counters[name + "_worst_us"] = s.worst;
  if (overName) state.counters[overName] = s.over;
}

// One play of the grown game: each step's time, its computer players' stage and its thinks.
struct Play {
  std::vector<double> step, stage;
  std::vector<int> thinks;
  double entities = 0;
  int overBy[Core::Costs::kPartCount] = {};         // steps over 8.3 ms by their costliest stage
  int64_t worstStages[Core::Costs::kPartCount] = {};  // the stages of the worst step, µs
  Pathfinding::CacheWork caches;                     // the grid's derived tables, made whole or in part
  int64_t worstRoutes = 0, worstExpansions = 0;      // the worst step's route searches and their expansions
  int thinksLabellingWhole = 0;                      // thinks that labelled a layer's regions whole
  std::vector<ThinkCost> worstThinks;                // costliest first
};

bool PlayGrownGame(Play& play, std::string& why) {
  auto world = Bench::StartComputerSeats(why);
  if (!world) return false;
  Timing timing;
  world->registry.Ctx().Emplace<ECS::StageProbe>(ECS::StageProbe{&Probe, &timing});
  for (std::vector<double>* v : {&play.step, &play.stage}) v->assign(Bench::kGrownSteps, 0);
  play.thinks.assign(Bench::kGrownSteps, 0);
  Core::Costs::Record& costs = Core::Costs::Get();
  costs.on = 1;
  ThinkTiming thinkTiming;
  thinkTiming.grid = &world->grid;
  world->registry.Ctx().Emplace<AI::ThinkProbe>(AI::ThinkProbe{&ThinkMark, &thinkTiming});
  double worst = 0;
  for (int i = 0; i < Bench::kGrownSteps; ++i) {
    thinkTiming.step = i + 1;
    const int64_t routes = costs.routes, expansions = costs.expansions;
    const double begin = Bench::ThreadMicros();
    world->Update(ECS::kStepMs);
    const double spent = Bench::ThreadMicros() - begin;
    play.step[static_cast<size_t>(i)] = spent;
    play.stage[static_cast<size_t>(i)] = timing.stage;
    play.thinks[static_cast<size_t>(i)] = timing.thinks;
    if (spent > kFrameUs)
      ++play.overBy[std::max_element(std::begin(costs.current), std::end(costs.current)) - std::begin(costs.current)];
    if (spent > worst) {
      worst = spent;
      std::copy(std::begin(costs.current), std::end(costs.current), std::begin(play.worstStages));
      play.worstRoutes = costs.routes - routes;
      play.worstExpansions = costs.expansions - expansions;
    }
  }
  costs.on = 0;
  world->registry.Ctx().Erase<AI::ThinkProbe>();
  play.worstThinks = thinkTiming.worst;
  play.thinksLabellingWhole = thinkTiming.thinksLabellingWhole;
  play.entities = static_cast<double>(world->registry.EntityCount());
  play.caches = Pathfinding::CacheWorkDone(world->grid);
  return true;
}

// The game is played `plays` times (the argument) and each step counts at the least of its times: the
// plays do the same work, so what one of them took more was the machine's (a shared or virtual machine
// charges a thread for time it did not run), not the game's. The first play's own worsts are beside.
void ComputerPlayersThirtyMinutes(benchmark::State& state) {
  if (!Bench::LoadSample()) {
    state.SkipWithError("sample tables missing");
    return;
  }
  const int plays = static_cast<int>(std::max<int64_t>(state.range(0), 1));
  Play least, first;
  for (auto _ : state) {
    for (int k = 0; k < plays; ++k) {
      Play play;
      std::string why;
      if (!PlayGrownGame(play, why)) {
        state.SkipWithError(why.c_str());
        return;
      }
      if (k == 0) {
        least = first = play;
        continue;
      }
      if (play.thinks != least.thinks) {
        state.SkipWithError("the plays of the game thought apart");
        return;
      }
      for (size_t i = 0; i < play.step.size(); ++i) {
        least.step[i] = std::min(least.step[i], play.step[i]);
        least.stage[i] = std::min(least.stage[i], play.stage[i]);
      }
    }
  }
  const auto thinksOf = [](const Play& p, std::vector<double>* windows) {
    std::vector<double> out;
    for (size_t i = 0; i < p.stage.size(); ++i) {
      if (p.thinks[i] == 0) continue;
      // The seats' beats are staggered: a thinking step holds one think (most_thinks_in_a_step says).
      const double think = p.stage[i] / p.thinks[i];
      out.push_back(think);
      if (!windows) continue;
      double& window = (*windows)[std::min(windows->size() - 1, i / (p.stage.size() / windows->size()))];
      window = std::max(window, think);
    }
    return out;
  };
  std::vector<double> windows(Bench::kGrownMinutes / kWindowMinutes, 0);
  const std::vector<double> thinks = thinksOf(least, &windows);
  Report(state, "think", SpreadOf(thinks, kThinkGoalUs), "thinks_over_2ms");
  state.counters["thinks"] = static_cast<double>(thinks.size());
  state.counters["most_thinks_in_a_step"] = *std::max_element(least.thinks.begin(), least.thinks.end());
  state.counters["worst_think_step"] = static_cast<double>(
      std::max_element(least.stage.begin(), least.stage.end()) - least.stage.begin() + 1);
  for (size_t w = 0; w < windows.size(); ++w)
    state.counters["think_worst_us_min" + std::to_string(w * kWindowMinutes) + "_" + std::to_string((w + 1) * kWindowMinutes)] = windows[w];
  double ai = 0, all = 0;
  for (size_t i = 0; i < least.step.size(); ++i) ai += least.stage[i], all += least.step[i];
  state.counters["think_share_of_steps"] = all > 0 ? ai / all : 0;
  const Spread steps = SpreadOf(least.step, kFrameUs);
  Report(state, "step", steps, "steps_over_8_3ms");
  Bench::SayFigure({"grown game, worst step (least of the plays)", "step_worst_us", steps.worst / 1e3,
                    kFrameUs / 1e3, "ms", "the Time column is the whole run"});
  state.counters["worst_step"] = static_cast<double>(std::max_element(least.step.begin(), least.step.end()) - least.step.begin() + 1);
  const Spread firstThinks = SpreadOf(thinksOf(first, nullptr), kThinkGoalUs), firstSteps = SpreadOf(first.step, kFrameUs);
  state.counters["first_play_think_worst_us"] = firstThinks.worst;
  state.counters["first_play_thinks_over_2ms"] = firstThinks.over;
  state.counters["first_play_step_worst_us"] = firstSteps.worst;
  state.counters["first_play_steps_over_8_3ms"] = firstSteps.over;
  for (int p = 0; p < Core::Costs::kPartCount; ++p) {
    if (first.overBy[p] > 0) state.counters[std::string("over_by_") + Core::Costs::Name(p)] = first.overBy[p];
    if (first.worstStages[p] >= 500) state.counters[std::string("worst_step_") + Core::Costs::Name(p) + "_us"] = static_cast<double>(first.worstStages[p]);
  }
  for (const ThinkCost& c : first.worstThinks) {
    std::string line = "worst think: step " + std::to_string(c.step) + " seat " + std::to_string(c.seat) + " " +
                       std::to_string(static_cast<int>(c.total)) + " us, routes " + std::to_string(c.routes) + " (" +
                       std::to_string(c.expansions) + " expansions):";
    for (int p = 0; p < AI::kThinkParts; ++p)
      if (c.parts[p] >= 20) line += std::string(" ") + kPartNames[p] + " " + std::to_string(static_cast<int>(c.parts[p]));
    line += "; labellings " + std::to_string(c.labellings) + " (" + std::to_string(c.labellingsWhole) + " whole), passages " +
            std::to_string(c.passages) + " (" + std::to_string(c.passagesWhole) + " whole)";
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  if (!first.worstThinks.empty()) {
    const ThinkCost& c = first.worstThinks.front();
    state.counters["worst_think_at_step"] = c.step;
    state.counters["worst_think_seat"] = c.seat;
    state.counters["worst_think_routes"] = static_cast<double>(c.routes);
    state.counters["worst_think_expansions"] = static_cast<double>(c.expansions);
    for (int p = 0; p < AI::kThinkParts; ++p)
      if (c.parts[p] >= 100) state.counters[std::string("worst_think_") + kPartNames[p] + "_us"] = c.parts[p];
  }
  state.counters["worst_step_routes"] = static_cast<double>(first.worstRoutes);
  state.counters["worst_step_expansions"] = static_cast<double>(first.worstExpansions);
  state.counters["labellings"] = static_cast<double>(first.caches.labellings);
  state.counters["labellings_whole"] = static_cast<double>(first.caches.wholeLabellings);
  state.counters["passages"] = static_cast<double>(first.caches.passages);
  state.counters["passages_whole"] = static_cast<double>(first.caches.wholePassages);
  state.counters["thinks_labelling_whole"] = first.thinksLabellingWhole;
  state.counters["entities"] = least.entities;
  state.counters["plays"] = plays;
  state.counters["threads"] = Core::Threads::Count();
}
BENCHMARK(ComputerPlayersThirtyMinutes)->Arg(2)->ArgName("plays")->Iterations(1)->Unit(benchmark::kMillisecond);

void GrownGamePoolAgainstOne(benchmark::State& state) {
  if (!Bench::LoadSample()) {
    state.SkipWithError("sample tables missing");
    return;
  }
  const int pool = Core::Threads::Count();
  if (pool < 2) {
    state.SkipWithError("one core allowed: the pool has no helpers");
    return;
  }
  const int steps = static_cast<int>(state.range(0)) * 60 * 1000 / ECS::kStepMs;
  std::vector<double> thread[2], wall[2];
  for (auto _ : state) {
    std::string why;
    std::unique_ptr<ECS::Simulation> worlds[2] = {Bench::StartComputerSeats(why), Bench::StartComputerSeats(why)};
    if (!worlds[0] || !worlds[1]) {
      state.SkipWithError(why.c_str());
      return;
    }
    for (int k = 0; k < 2; ++k) {
      thread[k].reserve(static_cast<size_t>(steps));
      wall[k].reserve(static_cast<size_t>(steps));
    }
    for (int i = 0; i < steps; ++i) {
      // Which world steps first alternates, so that neither always meets the other's leftovers.
      for (int turn = 0; turn < 2; ++turn) {
        const int k = (i + turn) % 2;
        Core::Threads::SetCount(k == 0 ? 1 : pool);
        const auto start = std::chrono::steady_clock::now();
        const double begin = Bench::ThreadMicros();
        worlds[k]->Update(ECS::kStepMs);
        thread[k].push_back(Bench::ThreadMicros() - begin);
        wall[k].push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      }
      if ((i + 1) % (60 * 1000 / ECS::kStepMs) == 0 && ECS::Digest::Of(worlds[0]->registry) != ECS::Digest::Of(worlds[1]->registry)) {
        Core::Threads::SetCount(pool);
        state.SkipWithError(("the pool's game parted from the one thread's at step " + std::to_string(i + 1)).c_str());
        return;
      }
    }
  }
  Core::Threads::SetCount(pool);
  // A step one world took far longer than the other's same step: the machine's doing when it falls on
  // either side alike, the pool's when on the pool's side mostly.
  double poolOver = 0, oneOver = 0;
  for (size_t i = 0; i < thread[0].size() && i < thread[1].size(); ++i) {
    poolOver += thread[1][i] > thread[0][i] + 2000 ? 1 : 0;
    oneOver += thread[0][i] > thread[1][i] + 2000 ? 1 : 0;
  }
  state.counters["pool_steps_2ms_over_one"] = poolOver;
  state.counters["one_steps_2ms_over_pool"] = oneOver;
  for (int k = 0; k < 2; ++k)
    state.counters[std::string(k == 0 ? "one" : "pool") + "_worst_step"] =
        static_cast<double>(std::max_element(thread[k].begin(), thread[k].end()) - thread[k].begin() + 1);
  const char* names[2] = {"one", "pool"};
  for (int k = 0; k < 2; ++k) {
    Report(state, std::string(names[k]) + "_step", SpreadOf(thread[k], kFrameUs), nullptr);
    Report(state, std::string(names[k]) + "_wall", SpreadOf(wall[k], kFrameUs), nullptr);
  }
  state.counters["pool_threads"] = pool;
}
// The argument: the game minutes played (30 grows the game; fewer for a quicker look).
BENCHMARK(GrownGamePoolAgainstOne)->Arg(10)->Arg(Bench::kGrownMinutes)->ArgName("minutes")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
