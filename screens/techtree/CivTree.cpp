/*
 * Derives one civilisation's tree from the master tree and then marks it for the player looking at
 * it. RulesFor flattens the rules tables into plain commands. ForCiv turns those commands into
 * statuses on a copy of the master, passes unavailability on through the slots, then sets line
 * modes and chain depths age by age. MarkViewer works on that finished tree, since it reads the
 * statuses ForCiv left. Records are found through an index of list positions, so the lists must
 * keep their size and order while an index is in use.
 */
#include "screens/techtree/CivTree.h"

#include <cmath>
#include <map>

namespace Screens::TechTreeLayout {

namespace {

// The first record of each id, by kind: ids never change while a tree is derived.
struct Index {
    std::map<int32_t, size_t> ages, buildings, units, researches;

    template <typename List>
    static void Fill(std::map<int32_t, size_t>& map, const List& list) {
        // emplace leaves an existing key alone, so with ids 5, 7, 5 the key 5 stays at position 0.
        // The later duplicate cannot be reached by id, though loops over the list still visit it.
        for (size_t i = 0; i < list.size(); ++i) map.emplace(list[i].id, i);
    }
    explicit Index(const Tree& t) {
        Fill(ages, t.ages);
        Fill(buildings, t.buildings);
        Fill(units, t.units);
        Fill(researches, t.researches);
    }
    static int64_t Find(const std::map<int32_t, size_t>& map, int32_t id) {
        const auto it = map.find(id);
        return it == map.end() ? -1 : int64_t(it->second);
    }
};

// Turns the -1 of Index::Find into a null pointer, so callers chain the two and test one result.
// The return type follows the list: a const list gives a pointer to const.
template <typename List>
auto At(List& list, int64_t i) -> decltype(&list.front()) {
    return i < 0 ? nullptr : &list[size_t(i)];
}

// The status of the first record of a slot's kind and id; 0 when there is none.
int32_t SlotStatus(const Tree& t, const Index& index, const Slot& s) {
    switch (s.kind) {
    case kAgeSlot: { const auto* r = At(t.ages, Index::Find(index.ages, s.id)); return r ? r->status : 0; }
    case kBuildingSlot: { const auto* r = At(t.buildings, Index::Find(index.buildings, s.id)); return r ? r->status : 0; }
    case kUnitSlot: { const auto* r = At(t.units, Index::Find(index.units, s.id)); return r ? r->status : 0; }
    case kResearchSlot: { const auto* r = At(t.researches, Index::Find(index.researches, s.id)); return r ? r->status : 0; }
    default: return 0;
    }
}

// One pass in list order, changing the list it reads: a status set here is seen by later records
// of the same list, but earlier ones are not visited again.
template <typename List>
void RequirementPass(Tree& t, const Index& index, List& list) {
    for (auto& record : list) {
        for (const Slot& s : record.slots) {
            if (SlotStatus(t, index, s) == kUnavailable) {
                record.status = kUnavailable;
                break;
            }
        }
    }
}

// The chain walk from one record: every record reached through the follower lists within age A gets its
// depth. Walked with a stack of its own, so chains of any length from a file cannot overflow the call
// stack; a record once given a depth is never entered again, which ends cycles.
template <typename List, typename Followers>
void Follow(List& list, const std::map<int32_t, size_t>& map, int64_t start, int32_t age, int32_t depth,
            Followers followers) {
    struct Frame {
        size_t record;
        // Position of the next follower to try, so a record resumes where it stopped once a
        // follower's own chain is done.
        size_t next;
        int32_t depth;
    };
    std::vector<Frame> stack;
    const auto enter = [&](int64_t i, int32_t d) {
        if (i < 0) return;
        auto& r = list[size_t(i)];
        if (r.location > 0 || AgeOf(r.slots) != age) return;
        // The depth is set before the push, because it is also the visited mark: a cycle leading
        // back here is refused by the test above. Entered with depth 1, the start record gets 2
        // and its followers 3.
        r.location = d + 1;
        stack.push_back({size_t(i), 0, d + 1});
    };
    enter(start, depth);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const std::vector<int32_t>& next = followers(list[top.record]);
        if (top.next >= next.size()) {
            stack.pop_back();
            continue;
        }
        // The id is copied and the cursor moved on before entering: enter may grow the stack,
        // which leaves top dangling, so nothing may use top after that call.
        const int32_t id = next[top.next++];
        enter(Index::Find(map, id), top.depth);
    }
}

// Takes away the units a technology would have given. Type 2 hits unit a whatever b says; type 3
// hits the upgrade's target, so a = 4, b = 24 makes 24 unavailable and leaves 4 as it was.
void ApplyTechCommands(Tree& t, const Index& index, const std::vector<Command>& commands) {
    for (const Command& c : commands) {
        int32_t unit = c.type == 2 ? c.a : c.type == 3 ? c.b : -1;
        if (c.type != 2 && c.type != 3) continue;
        if (auto* u = At(t.units, Index::Find(index.units, unit))) u->status = kUnavailable;
    }
}

} // namespace

CivRules RulesFor(const Core::Rules::Tables& tables, int32_t civ) {
    CivRules rules;
    const auto copy = [](const Core::Rules::Effect* effect, std::vector<Command>& out) {
        if (!effect) return;
        for (const Core::Rules::EffectCommand& c : effect->commands)
            out.push_back({c.type, c.a, c.b, float(c.d.ToDouble())});
    };
    if (const Core::Rules::CivRules* record = Core::Rules::CivIn(tables, civ))
        copy(Core::Rules::EffectIn(tables, record->tech_tree), rules.civ_effects);
    // Both lists get one entry per technology slot, so a technology's id is its index. An empty
    // slot keeps civilisation 0 and no commands, which ForCiv passes over.
    rules.tech_civs.assign(tables.techs.size(), 0);
    rules.tech_effects.assign(tables.techs.size(), {});
    for (size_t i = 0; i < tables.techs.size(); ++i) {
        const Core::Rules::TechRules* tech = Core::Rules::TechIn(tables, int32_t(i));
        if (!tech) continue;
        rules.tech_civs[i] = tech->civ;
        copy(Core::Rules::EffectIn(tables, tech->effect), rules.tech_effects[i]);
    }
    return rules;
}

Tree ForCiv(const Tree& master, int32_t civ, const CivRules& rules) {
    Tree t = master;
    t.civ = civ;
    // Built from the copy, not the master. From here on no record is added, removed or given
    // another id, which keeps the stored positions valid.
    const Index index(t);

    for (const Command& c : rules.civ_effects) {
        if (c.type == 2) {
            // Enabling gives only kNotYet; raising it to kAvailable is left to MarkViewer. The
            // command does not say whether the id is a building or a unit, so both lists are
            // tried.
            const int32_t status = c.b == 1 ? kNotYet : kUnavailable;
            if (auto* b = At(t.buildings, Index::Find(index.buildings, c.a))) b->status = status;
            if (auto* u = At(t.units, Index::Find(index.units, c.a))) u->status = status;
        } else if (c.type == 102) {
            const double cut = std::trunc(double(c.d));
            // Checked before the cast, since converting a double outside the int32 range is
            // undefined. Written as a negated test so that NaN is skipped too; 22.9 has already
            // become 22.
            if (!(cut >= -2147483648.0 && cut <= 2147483647.0)) continue;
            const int32_t tech = int32_t(cut);
            if (tech == -1) continue;
            // A technology with a research record is marked itself. One without a record can only
            // show through its effect, so the units that effect gives are taken away instead.
            if (auto* r = At(t.researches, Index::Find(index.researches, tech))) r->status = kUnavailable;
            else if (tech >= 0 && size_t(tech) < rules.tech_effects.size())
                ApplyTechCommands(t, index, rules.tech_effects[size_t(tech)]);
        }
    }
    // Technologies owned by another civilisation: for civ 4, a slot owned by 7 loses its units,
    // while slots owned by 0 or 4 are left alone. Both sizes bound the loop because the rules come
    // from the caller.
    for (size_t i = 0; i < rules.tech_civs.size() && i < rules.tech_effects.size(); ++i)
        if (rules.tech_civs[i] >= 1 && rules.tech_civs[i] != civ) ApplyTechCommands(t, index, rules.tech_effects[i]);

    // Buildings go first, so a unit whose slot names a building taken away here is taken away by
    // the next call, and researches then see the outcome of both.
    RequirementPass(t, index, t.buildings);
    RequirementPass(t, index, t.units);
    RequirementPass(t, index, t.researches);

    // Comes after the requirement passes, so the loss of these two buildings is not passed on to
    // records that need them.
    if (civ == 3) {
        for (int32_t id : {117, 487})
            if (auto* b = At(t.buildings, Index::Find(index.buildings, id))) b->status = kUnavailable;
    }
    // Zero means not yet placed. Follow and the head searches below skip a record with a positive
    // location, so values copied from the master must be cleared first.
    for (auto& b : t.buildings) b.location = 0;
    for (auto& u : t.units) u.location = 0;
    for (auto& r : t.researches) r.location = 0;

    // The spelled-out return type hands back a reference; a deduced one would copy the list at
    // each step of the walk.
    const auto techs_of = [](const ResearchRecord& r) -> const std::vector<int32_t>& { return r.techs; };
    const auto units_of = [](const UnitRecord& u) -> const std::vector<int32_t>& { return u.units; };
    const auto buildings_of = [](const BuildingRecord& b) -> const std::vector<int32_t>& { return b.buildings; };
    for (size_t a = 0; a < t.ages.size(); ++a) {
        const int32_t age = t.ages[a].id;
        const std::vector<int32_t> techs = t.ages[a].techs;
        const std::vector<int32_t> units = t.ages[a].units;
        const std::vector<int32_t> buildings = t.ages[a].buildings;

        for (int32_t id : techs)
            if (auto* r = At(t.researches, Index::Find(index.researches, id))) r->line_mode = 4;
        for (int32_t id : techs) {
            auto* r = At(t.researches, Index::Find(index.researches, id));
            if (!r || r->location > 0) continue;
            // A head requires no research of the same age and upper building. If B requires A and
            // both match, B is no head here and gets its depth through A's follower list.
            bool head = true;
            for (const Slot& s : r->slots) {
                if (s.kind != kResearchSlot) continue;
                const auto* p = At(t.researches, Index::Find(index.researches, s.id));
                if (p && AgeOf(p->slots) == age && p->upper_building == r->upper_building) head = false;
            }
            if (!head) continue;
            r->location = 1;
            const std::vector<int32_t> next = r->techs;
            const int32_t upper = r->upper_building;
            for (int32_t f : next) {
                const int64_t i = Index::Find(index.researches, f);
                // The building is compared only for the head's direct followers; further down the
                // chain Follow checks the age alone.
                if (i >= 0 && t.researches[size_t(i)].upper_building == upper)
                    Follow(t.researches, index.researches, i, age, 1, techs_of);
            }
        }

        // Set in a loop of its own, so units that are no head or already have a depth get their
        // mode too.
        for (int32_t id : units)
            if (auto* u = At(t.units, Index::Find(index.units, id))) u->line_mode = u->required_research >= 0 ? 3 : 2;
        for (int32_t id : units) {
            auto* u = At(t.units, Index::Find(index.units, id));
            if (!u || u->location > 0) continue;
            bool head = true;
            for (const Slot& s : u->slots) {
                if (s.kind != kUnitSlot) continue;
                const auto* p = At(t.units, Index::Find(index.units, s.id));
                if (p && AgeOf(p->slots) == age && p->upper_building == u->upper_building) head = false;
            }
            if (!head) continue;
            u->location = 1;
            const std::vector<int32_t> next = u->units;
            const int32_t upper = u->upper_building;
            for (int32_t f : next) {
                const int64_t i = Index::Find(index.units, f);
                if (i >= 0 && t.units[size_t(i)].upper_building == upper) Follow(t.units, index.units, i, age, 1, units_of);
            }
        }

        for (int32_t id : buildings) {
            auto* b = At(t.buildings, Index::Find(index.buildings, id));
            if (!b) continue;
            // Mode 6 is for a building that leads to no unit, technology or building, mode 5 for
            // the others. It is set before the location test, so buildings already placed by a
            // chain get it as well.
            b->line_mode = b->units.empty() && b->techs.empty() && b->buildings.empty() ? 6 : 5;
            if (b->location > 0) continue;
            bool head = true;
            for (const Slot& s : b->slots) {
                if (s.kind != kBuildingSlot) continue;
                const auto* p = At(t.buildings, Index::Find(index.buildings, s.id));
                // Unlike researches and units, buildings are compared by age alone.
                if (p && AgeOf(p->slots) == age) head = false;
            }
            if (!head) continue;
            b->location = 1;
            const std::vector<int32_t> next = b->buildings;
            // An unknown follower id arrives as -1, which Follow ignores.
            for (int32_t f : next)
                Follow(t.buildings, index.buildings, Index::Find(index.buildings, f), age, 1, buildings_of);
        }
    }
    return t;
}

void MarkViewer(Tree& t, bool own_view, const std::vector<uint8_t>& research, const std::vector<uint8_t>& units) {
    if (!own_view) {
        const auto all = [](auto& list) {
            for (auto& r : list)
                if (r.status != kUnavailable) r.status = kAvailable;
        };
        all(t.ages);
        all(t.buildings);
        all(t.units);
        all(t.researches);
        return;
    }
    const auto may_make = [&](int32_t id) { return id >= 0 && size_t(id) < units.size() && units[size_t(id)] != 0; };
    // An id beyond the player's list gives -1, which matches neither state tested below, so the
    // record keeps its status.
    const auto state = [&](int32_t id) -> int32_t {
        return id >= 0 && size_t(id) < research.size() ? research[size_t(id)] : -1;
    };
    // Buildings come first because the unit loop reads their new status through upper_building.
    for (auto& b : t.buildings) {
        if (b.id < 0) continue;
        if (b.id == 109) b.status = kAvailable;
        else if (b.status != kUnavailable) b.status = may_make(b.id) ? kAvailable : kNotYet;
    }
    const Tree& view = t;
    for (auto& u : t.units) {
        if (u.id < 0) continue;
        // A unit that needs no research becomes available only if it is permitted, still kNotYet,
        // and its upper building is available. One marked unavailable stays so.
        if (u.required_research <= -1) {
            if (may_make(u.id) && u.status == kNotYet) {
                const BuildingRecord* b = FirstBuilding(view, u.upper_building);
                if (b && b->status == kAvailable) u.status = kAvailable;
            }
        } else {
            // Here the research state decides alone: 2 or 3 replaces whatever status the unit had,
            // and other states leave it.
            const int32_t s = state(u.required_research);
            if (s == 2) u.status = kResearching;
            else if (s == 3) u.status = kAvailable;
        }
    }
    for (auto& r : t.researches) {
        if (r.id < 0) continue;
        const int32_t s = state(r.id);
        if (s == 2) r.status = kResearching;
        else if (s == 3) r.status = kAvailable;
    }
}

} // namespace Screens::TechTreeLayout
