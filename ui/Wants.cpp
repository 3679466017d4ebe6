/*
 * Turns unmet prerequisites and short stock into help lines. Missing collects a technology's unmet
 * prerequisites and asks NameOf for a name for each; NameOf may call Missing again for an
 * automatic technology, so the two recurse, up to kDepth. Unmet and WantsText both start that walk
 * at depth 0, so the flag and the "Needs" line agree. The costs are compared with the stock
 * afterwards and may add a second line.
 */
#include "ui/Wants.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "ui/CommandPanel.h"
#include "ui/Format.h"
#include "ui/PanelParts.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Rendering::UIRenderer {

namespace {

constexpr int32_t kNeeds = 47101;       // "Needs %s."
constexpr int32_t kNeedsSome = 47102;   // "%d of %s" (how many of the listed)
constexpr int32_t kLacks = 47103;       // "Lacks %s."
constexpr int32_t kAnd = 47104;         // the word between the last two names
constexpr int kDepth = 4;               // automatic technologies that wait on others, as the Feudal Age's

// State 2 counts as researched; an id outside the player's table counts as not done.
bool Done(const ECS::Players::Player& p, int32_t tech) {
    return tech >= 0 && static_cast<size_t>(tech) < p.techs.size() && p.techs[static_cast<size_t>(tech)].state == 2;
}

// With kAnd reading "and", three names give "A, B and C", two give "A and B", and an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " " + Core::Strings::Get(kAnd) + " " : ", ";
        out += names[i];
    }
    return out;
}

std::string Missing(const ECS::Data& data, const ECS::Players::Player& p, int32_t tech, int depth);

// A prerequisite by what the player sees: the building whose completion grants it, the requirements of
// an automatic technology, or the technology's own name.
std::string NameOf(const ECS::Data& data, const ECS::Players::Player& p, int32_t tech, int depth) {
    for (size_t u = 0; u < p.units.size(); ++u)
        if (p.units[u].present && p.units[u].type == 80 && p.units[u].tech == tech) {
            const std::string& name = data.art->GetUnitName(static_cast<int32_t>(u));
            if (!name.empty()) return name;
        }
    const Core::Rules::TechRules* rules = data.Tech(tech);
    // A negative location marks an automatic technology, so what it waits for is named instead of
    // the technology itself. The depth test ends the walk even if requirements form a loop: at
    // depth 4 the technology's own text is used.
    if (rules && rules->location < 0 && rules->required_listed > 0 && depth < kDepth) {
        const std::string inner = Missing(data, p, tech, depth + 1);
        if (!inner.empty()) return inner;
    }
    if (tech >= 0 && static_cast<size_t>(tech) < data.rules->tech_texts.size()) {
        const Core::Rules::TechText& text = data.rules->tech_texts[static_cast<size_t>(tech)];
        return text.label.empty() ? text.name : text.label;
    }
    return {};
}

// What the technology still waits for: every unmet prerequisite when all are needed, else "n of" the
// listed ones; empty when its prerequisites are met.
std::string Missing(const ECS::Data& data, const ECS::Players::Player& p, int32_t tech, int depth) {
    const Core::Rules::TechRules* rules = data.Tech(tech);
    if (!rules) return {};
    // Keeps the loop's index inside the fixed required array, whatever count the rules carry.
    const int listed = std::clamp(rules->required_listed, 0, Core::Rules::kMaxRequired);
    int met = 0;
    std::vector<int32_t> unmet;
    for (int i = 0; i < listed; ++i) {
        const int32_t r = rules->required[static_cast<size_t>(i)];
        if (Done(p, r)) ++met;
        else unmet.push_back(r);
    }
    // required_count may be smaller than the number listed. With four listed, two required and one
    // met, still is 1 and three are unmet, so the text becomes "1 of A, B and C". With all four
    // required and none met, still equals the unmet count and the plain list is returned.
    const int still = rules->required_count - met;
    if (still <= 0 || unmet.empty()) return {};
    std::vector<std::string> names;
    for (int32_t r : unmet) {
        std::string n = NameOf(data, p, r, depth);
        // Different prerequisites may resolve to the same name, which is then listed once; those
        // without a name are left out.
        if (!n.empty() && std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
    }
    if (names.empty()) return {};
    if (static_cast<size_t>(still) >= unmet.size()) return Joined(names);
    return Format(Core::Strings::Get(kNeedsSome), {static_cast<int32_t>(still), Joined(names)});
}

} // namespace

bool Unmet(const ECS::Simulation& world, const Command& command) {
    if (command.kind != CommandKind::Research) return false;
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, Core::g_local);
    return p && !Missing(*world.data, *p, command.tech, 0).empty();
}

std::string WantsText(const ECS::Simulation& world, const Command& command) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, Core::g_local);
    if (!p || (command.kind != CommandKind::Unit && command.kind != CommandKind::Research)) return {};
    std::string out;
    std::array<int32_t, 4> need{};
    if (command.kind == CommandKind::Research) {
        const std::string missing = Missing(*world.data, *p, command.tech, 0);
        if (!missing.empty()) out = Format(Core::Strings::Get(kNeeds), {missing});
        if (command.tech >= 0 && static_cast<size_t>(command.tech) < p->techs.size()) {
            const ECS::Players::TechState& t = p->techs[static_cast<size_t>(command.tech)];
            StockpileCosts(t.costs.data(), t.costCount, need);
        }
    } else if (const Core::Rules::UnitRules* u = ECS::Players::UnitOf(world.registry, Core::g_local, command.unit)) {
        StockpileCosts(u->costs.data(), u->cost_count, need);
    }
    std::vector<std::string> short_of;
    for (size_t type = 0; type < need.size(); ++type) {
        // A need of 100 against a stock of 60 lists 40; a stock that covers the need gives zero or
        // less and is skipped.
        const int64_t lack = need[type] - ECS::Players::Stock(*p, static_cast<Core::ResourceType>(type));
        if (lack > 0) short_of.push_back(std::to_string(lack) + " " + world.data->art->resource_names[type]);
    }
    if (!short_of.empty()) {
        if (!out.empty()) out += "\n";
        out += Format(Core::Strings::Get(kLacks), {Joined(short_of)});
    }
    return out;
}

} // namespace Rendering::UIRenderer
