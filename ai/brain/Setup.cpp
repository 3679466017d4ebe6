/*
 * Creates the computer players for a new game and gives them a scenario's own scripts. Setup
 * builds one Brain per present computer seat in ascending order and stores them in the registry's
 * context; UseScenario must come after it, since it only changes brains already there. Both load a
 * program, log its first error and call Reset, which sizes the rule switches and sends the default
 * strategic numbers through SetStrategic, where difficulty and limits are applied.
 */
#include "ai/brain/Think.h"

#include "scenario/file/Model.h"
#include "sim/Registry.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace AI {

namespace {

struct Factors {
  int groups = 100;     // SN 6, 13, 32, 33
  int responses = 100;  // SN 8, 9, 19, 31
  int shares = 100;     // SN 118, 119
  int delay = 0;        // added to SN 66
};

// Difficulties outside 1 to 4 change nothing, as every factor is then 100 and the delay 0.
Factors FactorsOf(const Core::GameSetup& setup) {
  const bool scenario = !setup.scenario_path.empty();
  switch (setup.difficulty) {
    case 1: return scenario ? Factors{80, 80, 100, 0} : Factors{};
    case 2: return {75, 60, 75, scenario ? 600 : 240};
    case 3: return {50, 40, 50, scenario ? 1200 : 900};
    case 4: return {25, 20, 25, scenario ? 1800 : 1260};
    default: return {};
  }
}

// Rounds down but never below 1: 10 at 75 gives 7, and 3 at 25 gives 0, raised to 1.
int Scaled(int v, int factor) {
  return std::max<int>(1, static_cast<int>(static_cast<int64_t>(v) * factor / 100));
}

void LogErrors(std::uint8_t seat, const std::string* name, const Script::Program& program) {
  if (program.errors.empty()) return;
  if (name)
    std::fprintf(stderr, "[AI] Player %u (%s): %zu script errors, the first: %s\n", unsigned{seat}, name->c_str(),
                 program.errors.size(), program.errors.front().c_str());
  else
    std::fprintf(stderr, "[AI] Player %u: %zu script errors, the first: %s\n", unsigned{seat}, program.errors.size(),
                 program.errors.front().c_str());
}

std::uint8_t QueuesAhead(const Script::Program& program) {
  for (const auto& [name, value] : program.named_constants)
    if (name == "queue-ahead") return value == 1 ? 1 : 0;
  return 0;
}

} // namespace

// Scaling comes before the limits, and swapping them changes results: SN 9 set to 100 at
// difficulty 2 scales to 60 and is cut to 50, while limiting first would end at 30.
void SetStrategic(Mind& mind, Lang::SN id, int value, const Core::GameSetup* setup) {
  if (id < 0 || id >= Lang::kStrategicCount) return;
  auto& sn = mind.strategic;
  sn[static_cast<size_t>(id)] = value;
  // Zero and negative values are never scaled, and SN 120 at 1 turns scaling off for values set
  // after it.
  if (setup && value > 0 && sn[120] != 1) {
    const Factors f = FactorsOf(*setup);
    switch (id) {
      case 6: case 13: case 32: case 33: sn[static_cast<size_t>(id)] = Scaled(value, f.groups); break;
      case 8: case 9: case 19: case 31: sn[static_cast<size_t>(id)] = Scaled(value, f.responses); break;
      case 118: case 119: sn[static_cast<size_t>(id)] = Scaled(value, f.shares); break;
      case 66: sn[66] = static_cast<int32_t>(static_cast<int64_t>(value) + f.delay); break;
      default: break;
    }
  }
  int32_t& v = sn[static_cast<size_t>(id)];
  switch (id) {
    case 73: case 74: case 75: case 76: v = std::clamp<int32_t>(v, 0, 100); break;
    case 9: v = std::min<int32_t>(v, 50); break;
    case 23: case 24: if (v > 0) v = 1; break;
    case 111: v = std::min<int32_t>(v, 8); break;
    case 121: v = std::min<int32_t>(v, 30); break;
    default: break;
  }
}

// Wipes the whole mind, so anything else kept in it, such as the stances Setup writes, has to be
// set afterwards.
void Reset(Mind& mind, std::uint64_t ruleCount, const Core::GameSetup* setup) {
  mind = Mind{};
  // A program's rule count is bounded by what a compile can make; an absurd count is not honoured.
  mind.enabled.assign(static_cast<size_t>(std::min<std::uint64_t>(ruleCount, std::uint64_t{1} << 24)), 1);
  for (Lang::SN id = 0; id < Lang::kStrategicCount; ++id)
    SetStrategic(mind, id, Lang::kStrategic[static_cast<size_t>(id)].value, setup);
}

// The seat goes into the low byte, so seats sharing one game seed get different results: seed 1
// and seat 1 give 256 xor 162, which is 418.
std::uint64_t SeedOf(std::uint32_t seed, std::uint8_t seat) {
  const std::uint64_t s = (static_cast<std::uint64_t>(seed) << 8) ^ (161u + seat);
  return s == 0 ? 1 : s;
}

void Setup(ECS::Registry& registry, const Core::GameSetup& setup, const IdReader& ids) {
  Brains fresh;
  for (std::uint8_t k = 1; k <= 8 && k < setup.players.size(); ++k) {
    const Core::PlayerSetup& slot = setup.players[k];
    if (!slot.present || !slot.computer) continue;
    Brain b;
    b.seat = k;
    b.random = Core::Random(SeedOf(setup.seed, k));
    // Spreads the first countdowns 125 apart, from 125 for seat 1 to 1000 for seat 8.
    b.countdown = k * 125;
    b.program = Load(setup, k, b.random, ids);
    b.queuesAhead = QueuesAhead(b.program);
    LogErrors(k, nullptr, b.program);
    Reset(b.mind, b.program.rules.size(), &setup);
    for (std::uint8_t j = 0; j <= 8; ++j) {
      // Team 0 means no team, so two players both on 0 are enemies.
      const bool mate = j < setup.players.size() && setup.players[j].team != 0 && setup.players[j].team == slot.team;
      b.mind.stances[j] = (j == k || mate) ? 0 : 2;
    }
    fresh.brains.push_back(std::move(b));
  }
  registry.Ctx().Emplace<Brains>(std::move(fresh));
}

void UseScenario(ECS::Registry& registry, const Core::GameSetup& setup, const Scenario::File& file,
                 const IdReader& ids) {
  Brains* all = registry.Ctx().Find<Brains>();
  if (!all) return;
  for (Brain& b : all->brains) {
    if (b.seat >= file.players.size()) continue;
    const Scenario::Player& player = file.players[b.seat];
    if (player.ai_script.empty()) continue;
    Script::Environment env;
    env.symbols = Symbols(setup, b.seat);
    const int32_t civ = b.seat < setup.players.size() ? setup.players[b.seat].civilisation : -1;
    env.constants = {{"my-player-number", b.seat}, {"my-civ", civ}};
    if (setup.population_limit > 200) {
      env.scaled.assign(kPopulationConstants.begin(), kPopulationConstants.end());
      env.scale_numerator = setup.population_limit;
      env.scale_denominator = 200;
    }
    env.read = ScenarioReader(player.ai_script, ids);
    env.random = Rolls(b.random);
    b.program = Script::Compile("scenario", env);
    // Messages about the scenario file failing to open are removed before LogErrors, which then
    // neither counts nor prints them.
    std::erase_if(b.program.errors,
                  [](const std::string& e) { return e.find("File open failed: scenario ") != std::string::npos; });
    b.queuesAhead = QueuesAhead(b.program);
    LogErrors(b.seat, &player.name, b.program);
    Reset(b.mind, b.program.rules.size(), &setup);
  }
}

} // namespace AI
