#include "screens/techtree/TechTreeLayout.h"

#include <algorithm>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

namespace Screens::TechTreeLayout {

namespace {

struct Cell {
    int32_t id = -1;
    int32_t status = kEmpty;
    int32_t kind = kNoNode;
    int32_t line_mode = 0;
    uint8_t linked = 0;
    int32_t parent = -1;
    int32_t parent_age = -1;
    int32_t parent_slot = -1;
};

struct Work {
    int32_t building = -1;
    int32_t age = -1;
    int32_t status = kEmpty;
    int32_t line_mode = 0;
    int32_t location = 0;
    bool has_followers = false;
    std::array<int32_t, 5> followers{-1, -1, -1, -1, -1};
    bool has_required = false;
    int32_t required = -1;
    bool main = false;
    std::array<Cell, kAges * kSlots> cells{};
};

// Hand-placed chain heads: a unit or research at a column offset from the building's first.
struct Head {
    int32_t building;
    bool research;
    int32_t id;
    int32_t offset;
};
constexpr Head kHeads[] = {
    {45, false, 13, 0}, {45, false, 17, 0}, {45, false, 529, 0}, {45, false, 545, 1}, {45, false, 527, 1},
    {45, false, 539, 2},
    {49, false, 280, 0}, {49, false, 35, 1}, {49, false, 279, 2},
    {84, true, 19, 0}, {84, true, 15, 0}, {84, true, 23, 1}, {84, false, 128, 2},
    {101, false, 329, 0}, {101, false, 38, 1}, {101, false, 448, 2},
    {104, true, 316, 0}, {104, true, 230, 0}, {104, true, 252, 1}, {104, true, 233, 1}, {104, true, 231, 2},
    {104, true, 45, 2}, {104, true, 319, 3}, {104, false, 125, 4},
    {584, true, 278, 0}, {584, true, 55, 1},
};

// A placement chain deeper than this places nothing a grid of 25 cells could still show; the bound ends
// chains that come back to themselves through other ages, which no cell being taken would end.
constexpr int32_t kMaxChain = 64;

// Steps of placement work. A node that finds no cell still walks its followers, so a file whose followers
// fan out across alternating ages would take work exponential in its layers; once the steps are spent the
// nodes still unplaced take the first free cells of their age, unlinked. The sample takes under a thousand.
constexpr int64_t kMaxSteps = 1 << 16;

bool SevenColumns(int32_t civ) { return civ == 11; }

struct Placer {
    Tree& tree;
    std::vector<Work>& columns;
    std::set<int32_t> placed_units, placed_researches;
    int64_t budget = 0;

    // One step of work taken from the budget; false once it is spent, and from then on.
    bool Spend() {
        if (budget <= 0) return false;
        --budget;
        return true;
    }

    // The age index of an age id: its position among the first five ages.
    std::optional<int32_t> AgeIndex(int32_t age) const {
        for (size_t i = 0; i < tree.ages.size() && i < size_t(kAges); ++i)
            if (tree.ages[i].id == age) return int32_t(i);
        return std::nullopt;
    }

    bool ColumnOf(int32_t b, int32_t building) const {
        return b >= 0 && size_t(b) < columns.size() && columns[size_t(b)].building == building;
    }

    // Kind-generic access to a unit's or research's follower list and record.
    template <typename R>
    static const std::vector<int32_t>& Followers(const R& r) {
        if constexpr (std::is_same_v<R, UnitRecord>) return r.units;
        else return r.techs;
    }
    template <typename R>
    const R* FirstOf(int32_t id) const {
        if constexpr (std::is_same_v<R, UnitRecord>) return FirstUnit(std::as_const(tree), id);
        else return FirstResearch(std::as_const(tree), id);
    }
    template <typename R>
    std::set<int32_t>& PlacedOf() {
        if constexpr (std::is_same_v<R, UnitRecord>) return placed_units;
        else return placed_researches;
    }
    // Whether a follower stands in building: the first building of its upper_building is it.
    bool StandsIn(int32_t upper, int32_t building) const {
        const BuildingRecord* b = FirstBuilding(std::as_const(tree), upper);
        return b && b->id == building;
    }

    // Whether x may start at slot a of column b in age g: answered for the last cell its chain of first
    // followers in the building reaches.
    template <typename R>
    bool CanPlace(const R* x, int32_t a, int32_t b, const AgeRecord* g, int32_t building) {
        const size_t limit = std::max(tree.units.size(), tree.researches.size()) + 1;
        for (size_t step = 0;; ++step) {
            const std::optional<int32_t> e = AgeIndex(g->id);
            if (!e || !ColumnOf(b, building)) return false;
            const bool free = columns[size_t(b)].cells[size_t(*e * kSlots + a)].kind == kNoNode;
            const R* f = nullptr;
            for (int32_t id : Followers(*x)) {
                if (!Spend()) return false;
                const R* r = FirstOf<R>(id);
                if (r && StandsIn(r->upper_building, building)) {
                    f = r;
                    break;
                }
            }
            if (!f || step >= limit) return free;
            x = f;
            if (AgeOf(f->slots) == g->id) {
                if (++a > 4) return false;
            } else {
                g = FirstAge(tree, AgeOf(f->slots));
                if (!g) return free;
                a = 0;
            }
        }
    }

    template <typename R>
    void Place(const R* x, int32_t pa, int32_t ps, int32_t parent, int32_t s, int32_t c, int32_t last,
               std::optional<int32_t> fixed, int32_t building, const AgeRecord* g, int32_t chain) {
        if (chain > kMaxChain || !x || !g || c < 0 || s >= kSlots || !Spend()) return;
        const std::optional<int32_t> e = AgeIndex(g->id);
        if (!e || !ColumnOf(c, building) || PlacedOf<R>().count(x->id)) return;
        const size_t k = size_t(*e * kSlots + s);
        const int32_t kind = std::is_same_v<R, UnitRecord> ? kUnitNode : kResearchNode;
        const auto write = [&](Cell& cell, bool linked) {
            cell.id = x->id;
            cell.status = x->status;
            cell.line_mode = std::is_same_v<R, UnitRecord> && x->id == 83 ? 2 : x->line_mode;
            cell.kind = kind;
            if (linked) {
                cell.linked = 1;
                cell.parent = parent;
                cell.parent_age = pa;
                cell.parent_slot = ps;
            } else {
                cell.linked = 0;
                cell.parent = -1;
                cell.parent_age = -1;
                cell.parent_slot = -1;
            }
            PlacedOf<R>().insert(x->id);
        };
        int32_t d = 0;
        if (!fixed) {
            for (int32_t col = c;; ++col) {
                if (size_t(col) >= columns.size()) return;
                Cell& cell = columns[size_t(col)].cells[k];
                if (cell.id < 1 && cell.kind == kNoNode) {
                    write(cell, false);
                    d = col;
                    break;
                }
                if (col == last) {
                    d = last;
                    break;
                }
            }
        } else {
            d = *fixed;
            if (d < 0 || size_t(d) >= columns.size()) return;
            Work& w = columns[size_t(d)];
            if (w.cells[k].id <= 0) {
                write(w.cells[k], true);
                // The ages between parent and follower are kept clear; a node already placed there stays.
                for (int32_t age = std::max(pa + 1, 0); age < *e; ++age)
                    for (int32_t slot = 0; slot < kSlots; ++slot)
                        if (w.cells[size_t(age * kSlots + slot)].kind == kNoNode) w.cells[size_t(age * kSlots + slot)].kind = kPassage;
            }
        }
        // The followers that stand in this building; the age researches follow only one another.
        const bool age_research = !std::is_same_v<R, UnitRecord> && x->id >= 101 && x->id <= 104;
        bool first = true;
        const int32_t own_age = g->id;
        const std::vector<int32_t> next = Followers(*x);
        for (int32_t id : next) {
            if (!Spend()) return;
            const R* f = FirstOf<R>(id);
            if (!f || !StandsIn(f->upper_building, building)) continue;
            if (age_research && !(f->id >= 101 && f->id <= 104)) continue;
            const bool same_age = AgeOf(f->slots) == own_age;
            const AgeRecord* fg = same_age ? g : FirstAge(tree, AgeOf(f->slots));
            if (first) {
                first = false;
                columns[size_t(d)].cells[k].linked = 1;
                if (!fg) continue;
                Place(f, *e, same_age ? s : 0, x->id, same_age ? s + 1 : 0, c, last, d, building, fg, chain + 1);
            } else if (c != last && last >= 0) {
                if (!fg) continue;
                Place(f, *e, same_age ? s : 0, x->id, same_age ? s + 1 : 0, c + 1, last, std::nullopt, building, fg,
                      chain + 1);
            }
        }
    }

    // The plain placement, for when the budget is spent: x in the first free cell of its age in columns
    // c..last, without links.
    template <typename R>
    void PlacePlain(const R* x, int32_t c, int32_t last) {
        const std::optional<int32_t> e = AgeIndex(AgeOf(x->slots));
        if (!e || PlacedOf<R>().count(x->id)) return;
        for (int32_t col = std::max(c, 0); col <= last && size_t(col) < columns.size(); ++col)
            for (int32_t slot = 0; slot < kSlots; ++slot) {
                Cell& cell = columns[size_t(col)].cells[size_t(*e * kSlots + slot)];
                if (cell.id >= 1 || cell.kind != kNoNode) continue;
                cell.id = x->id;
                cell.status = x->status;
                cell.line_mode = std::is_same_v<R, UnitRecord> && x->id == 83 ? 2 : x->line_mode;
                cell.kind = std::is_same_v<R, UnitRecord> ? kUnitNode : kResearchNode;
                PlacedOf<R>().insert(x->id);
                return;
            }
    }

    template <typename R>
    void PlaceHead(int32_t id, int32_t c, int32_t last, int32_t building) {
        const R* x = FirstOf<R>(id);
        if (!x) return;
        const AgeRecord* g = FirstAge(tree, AgeOf(x->slots));
        if (!g || c < 0) return;
        if (CanPlace(x, 0, c, g, building)) Place(x, 0, 0, -1, 0, c, last, std::nullopt, building, g, 0);
    }
};

// The first and last column of each building's consecutive columns.
using Runs = std::vector<std::pair<int32_t, int32_t>>;

// 2. Columns: each building of the two chains in order, one column or its fixed number of them.
std::vector<Work> Columns(Tree& tree) {
    std::vector<Work> work;
    const auto make_columns = [&](int32_t id) {
        BuildingRecord* b = FirstBuilding(tree, id);
        if (!b) return;
        switch (id) {
        case 72: case 79: case 117: case 155: case 234: case 235: case 236: case 487: case 598: b->line_mode = 6; break;
        default: break;
        }
        if (id == 236) b->location = 2;
        if (!FirstAge(std::as_const(tree), AgeOf(b->slots))) return;
        int32_t count = 1, main = 0;
        if (id == 82) count = 6, main = 2;
        if (id == 45) count = SevenColumns(tree.civ) ? 7 : 6, main = SevenColumns(tree.civ) ? 3 : 2;
        int32_t required = -1;
        for (const Slot& s : b->slots)
            if (s.kind == kBuildingSlot) {
                required = s.id;
                break;
            }
        for (int32_t i = 0; i < count; ++i) {
            Work w;
            w.building = b->id;
            w.age = AgeOf(b->slots);
            w.status = b->status;
            w.line_mode = b->line_mode;
            w.location = b->location;
            w.has_followers = !b->buildings.empty();
            for (size_t f = 0; f < 5 && f < b->buildings.size(); ++f) w.followers[f] = b->buildings[f];
            w.has_required = required >= 0;
            w.required = w.has_required ? required : -1;
            w.main = i == main;
            work.push_back(w);
        }
    };
    for (int32_t id : kChainB) make_columns(id);
    for (int32_t id : kChainA) make_columns(id);

    return work;
}

Runs RunsOf(const std::vector<Work>& work) {
    Runs runs;
    for (int32_t i = 0; i < int32_t(work.size()); ++i) {
        if (i == 0 || work[size_t(i)].building != work[size_t(i) - 1].building) runs.push_back({i, i});
        else runs.back().second = i;
    }

    return runs;
}

// 3. Placement: the hand-placed heads, then each building's own units and researches age by age.
void PlaceNodes(Placer& placer, Tree& tree, const std::vector<Work>& work, const Runs& runs) {
    // The units and researches of a building's lists it places itself: not placed yet, not left out, and
    // (unless followers_too) no follower of another in its own building, which comes with its chain.
    const auto own_unit = [&](const UnitRecord* u, int32_t id, bool followers_too) {
        if (!u || placer.placed_units.count(u->id)) return false;
        if (id == 82 && u->status == kUnavailable && u->id != 331) return false;
        if (id == 45 && (u->id == 250 || u->id == 533) && !SevenColumns(tree.civ)) return false;
        if (followers_too) return true;
        for (const Slot& sl : u->slots) {
            if (sl.kind != kUnitSlot) continue;
            const UnitRecord* p = FirstUnit(std::as_const(tree), sl.id);
            if (p && p->upper_building == u->upper_building) return false;
        }
        return true;
    };
    const auto own_research = [&](const ResearchRecord* r, bool followers_too) {
        if (!r || placer.placed_researches.count(r->id)) return false;
        if (r->id == 102 || r->id == 103 || r->id == 104) return false;
        if (followers_too) return true;
        for (const Slot& sl : r->slots) {
            if (sl.kind != kResearchSlot) continue;
            const ResearchRecord* p = FirstResearch(std::as_const(tree), sl.id);
            if (p && p->upper_building == r->upper_building) return false;
        }
        return true;
    };
    for (const auto& [s, e] : runs) {
        const int32_t id = work[size_t(s)].building;
        const BuildingRecord* b = FirstBuilding(std::as_const(tree), id);
        for (const Head& h : kHeads) {
            if (h.building != id) continue;
            if (h.research) placer.PlaceHead<ResearchRecord>(h.id, s + h.offset, e, id);
            else placer.PlaceHead<UnitRecord>(h.id, s + h.offset, e, id);
        }
        if (id == 45 && SevenColumns(tree.civ)) placer.PlaceHead<UnitRecord>(250, s + 3, e, id);
        for (int32_t w = s; w <= e; ++w) {
            for (const AgeRecord& age : tree.ages) {
                for (int32_t uid : b->units) {
                    if (!placer.Spend()) break;
                    const UnitRecord* u = FirstUnit(std::as_const(tree), uid);
                    if (!u || AgeOf(u->slots) != age.id || !own_unit(u, id, false)) continue;
                    if (placer.CanPlace(u, 0, w, &age, id))
                        placer.Place(u, 0, 0, -1, 0, w, e, std::nullopt, id, &age, 0);
                }
                for (int32_t rid : b->techs) {
                    if (!placer.Spend()) break;
                    const ResearchRecord* r = FirstResearch(std::as_const(tree), rid);
                    if (!r || AgeOf(r->slots) != age.id || !own_research(r, false)) continue;
                    if (placer.CanPlace(r, 0, w, &age, id))
                        placer.Place(r, 0, 0, -1, 0, w, e, std::nullopt, id, &age, 0);
                }
            }
        }
    }
    // Spent: what is left of each building's lists takes the plain placement.
    if (placer.budget <= 0) {
        for (const auto& [s, e] : runs) {
            const int32_t id = work[size_t(s)].building;
            const BuildingRecord* b = FirstBuilding(std::as_const(tree), id);
            for (int32_t uid : b->units) {
                const UnitRecord* u = FirstUnit(std::as_const(tree), uid);
                if (own_unit(u, id, true)) placer.PlacePlain(u, s, e);
            }
            for (int32_t rid : b->techs) {
                const ResearchRecord* r = FirstResearch(std::as_const(tree), rid);
                if (own_research(r, true)) placer.PlacePlain(r, s, e);
            }
        }
    }

}

// 4. Output columns: the work's columns and cells as the plan's, the viewer's researched buildings shown
// available.
void OutputColumns(Plan& plan, const std::vector<Work>& work, const Tree& tree, const Viewer& viewer) {
    const bool own = viewer.player && viewer.player_civ == viewer.civ;
    const auto researched = [&](int32_t tech) {
        return own && tech >= 0 && size_t(tech) < viewer.player->size() && (*viewer.player)[size_t(tech)] == 3;
    };
    for (const Work& w : work) {
        Column c;
        c.building = w.building;
        c.age = w.age;
        c.location = w.location;
        c.main = w.main ? 1 : 0;
        c.has_followers = w.has_followers ? 1 : 0;
        c.followers = w.followers;
        c.node.id = w.building;
        c.node.kind = w.main ? kBuildingNode : kNoNode;
        c.node.status = w.status;
        c.node.line_mode = w.line_mode;
        c.node.location = w.location;
        c.node.age = w.age;
        c.node.linked = w.has_required ? 1 : 0;
        c.node.parent = w.has_required ? w.required : -1;
        const int32_t tech = w.building == 155 ? 194 : w.building == 234 ? 140 : w.building == 235 ? 63
                           : w.building == 236 ? 64 : -1;
        if (tech >= 0 && researched(tech)) c.node.status = kAvailable;
        for (size_t k = 0; k < c.cells.size(); ++k) {
            const Cell& from = w.cells[k];
            Node& n = c.cells[k];
            n.id = from.id;
            n.kind = from.kind;
            n.status = from.status;
            n.line_mode = from.line_mode;
            n.linked = from.linked;
            n.parent = from.parent;
            n.parent_age = from.parent_age;
            n.parent_slot = from.parent_slot;
            if (from.kind == kUnitNode) {
                if (const UnitRecord* u = FirstUnit(tree, from.id)) n.location = u->location, n.age = AgeOf(u->slots);
            } else if (from.kind == kResearchNode) {
                if (const ResearchRecord* r = FirstResearch(tree, from.id))
                    n.location = r->location, n.age = AgeOf(r->slots);
            }
            if (viewer.civ == 4 && n.id == 5) {
                if (viewer.player_civ != 4) n.status = kAvailable;
                else if (n.status != kAvailable) n.status = kNotYet;
            }
        }
        plan.columns.push_back(c);
    }

}

// 5. Age bands: each age's band as tall as its tallest column, the bands' tops.
void AgeBands(Plan& plan, const Tree& tree, const Metrics& m) {
    plan.age_count = int32_t(tree.ages.size());
    float total = 0;
    for (int32_t k = 1; k <= std::min(plan.age_count, kAges); ++k) {
        const int32_t age = tree.ages[size_t(k - 1)].id;
        int32_t band = 0;
        for (const Column& c : plan.columns) {
            int32_t h = c.age == age ? 72 * c.location : 0;
            for (int32_t slot = 0; slot < kSlots; ++slot) {
                const int32_t kind = c.cells[size_t((k - 1) * kSlots + slot)].kind;
                if (kind == kUnitNode || kind == kResearchNode) h += 72;
            }
            band = std::max(band, h);
        }
        const float gap = total + 7.0f * m.scale;
        total = gap + float(band) * m.scale;
        plan.age_top[size_t(k)] = int32_t(total);
    }

}

// 6. x: the columns side by side, a gap between buildings; the number of runs.
int32_t PlaceXs(Plan& plan, const Metrics& m) {
    int32_t run_count = 0;
    for (size_t i = 0; i < plan.columns.size(); ++i) {
        if (i == 0 || plan.columns[i].building != plan.columns[i - 1].building) ++run_count;
        Column& c = plan.columns[i];
        c.x = m.origin_x + 20 * run_count + 67 * int32_t(i);
        c.node.x = c.x;
        for (Node& n : c.cells) n.x = c.x;
    }

    return run_count;
}

// 7. y: each node in its age's band, below its building's own node in that building's age.
void PlaceYs(Plan& plan, const Placer& placer, const Metrics& m) {
    const auto index_of = [&](int32_t age) { return placer.AgeIndex(age); };
    for (Column& c : plan.columns) {
        const std::optional<int32_t> own_index = index_of(c.age);
        if (c.main) {
            c.node.y = own_index ? int32_t(float(plan.age_top[size_t(*own_index)]) +
                                           float(72 * (c.location - 1) + 6) * m.scale)
                                 : int32_t(6.0f * m.scale);
        }
        bool found = false;
        for (size_t k = 0; k < c.cells.size(); ++k) {
            Node& n = c.cells[k];
            if (!found && n.kind != kNoNode) {
                found = true;
                c.first_age = int32_t(k) / kSlots;
                c.first_slot = int32_t(k) % kSlots;
            }
            if (n.kind != kUnitNode && n.kind != kResearchNode) continue;
            const int32_t row = int32_t(k) / kSlots;
            const std::optional<int32_t> i = index_of(n.age);
            const int32_t r = own_index && *own_index == row ? 72 * c.location : 0;
            n.y = i ? int32_t(float(plan.age_top[size_t(*i)]) + float(r + 72 * (n.location - 1) + 6) * m.scale)
                    : int32_t(6.0f * m.scale);
        }
    }

}

// 8. Size and centring. An empty plan still keeps one gap.
void SizeAndCentre(Plan& plan, const Metrics& m, int32_t run_count, int32_t civ) {
    plan.width = m.origin_x + m.margin + 67 * int32_t(plan.columns.size()) + 3 + 20 * std::max(1, run_count);
    plan.height = plan.age_top[size_t(std::min(plan.age_count, kAges))];
    for (Column& c : plan.columns)
        if (c.building == 82 || (c.building == 45 && !SevenColumns(civ))) c.node.x += 33;

}

// 9. Merges: two pairs of buildings share one column's place, the columns after them closing up.
void Merges(Plan& plan) {
    for (const auto& [a, b] : {std::pair{598, 236}, std::pair{72, 155}}) {
        int32_t ia = -1, ib = -1;
        for (int32_t i = 0; i < int32_t(plan.columns.size()) && (ia < 0 || ib < 0); ++i) {
            if (ia < 0 && plan.columns[size_t(i)].building == a) ia = i;
            if (ib < 0 && plan.columns[size_t(i)].building == b) ib = i;
        }
        if (ia < 0 || ib < 0) continue;
        const int32_t diff = plan.columns[size_t(ib)].x - plan.columns[size_t(ia)].x;
        if (diff <= 0) continue;
        const int32_t ax = plan.columns[size_t(ia)].x;
        for (int32_t i = ia; i <= ib; ++i) plan.columns[size_t(i)].x = ax, plan.columns[size_t(i)].node.x = ax;
        for (size_t i = size_t(ib) + 1; i < plan.columns.size(); ++i) {
            Column& c = plan.columns[i];
            c.x -= diff;
            c.node.x -= diff;
            for (Node& n : c.cells)
                if (n.kind == kUnitNode || n.kind == kResearchNode) n.x -= diff;
        }
        plan.width += 20 - diff;
    }

}

// 10. Connectors: from parent to child in a column, the bars from a building to its columns' first cells,
// and from a building to each building that follows it.
void Connectors(Plan& plan, const Metrics& m, const Runs& runs) {
    const int32_t half = m.node_size / 2;
    const int32_t below = m.node_size + 1, bar = m.node_size + 4, bar2 = m.node_size + 5;
    for (const Column& c : plan.columns) {
        for (const Node& n : c.cells) {
            if (n.linked != 1 || n.parent < 0 || (n.kind != kUnitNode && n.kind != kResearchNode)) continue;
            const int32_t p = n.parent_age * kSlots + n.parent_slot;
            if (p < 0 || p >= kAges * kSlots) continue;
            const Node& parent = c.cells[size_t(p)];
            if (parent.kind != kUnitNode && parent.kind != kResearchNode) continue;
            plan.lines.push_back({parent.x + half, parent.y + below, parent.x + half + 1, n.y - 1});
        }
    }
    const auto first_cell = [](const Column& c) -> const Node& {
        return c.cells[size_t(c.first_age * kSlots + c.first_slot)];
    };
    for (const auto& [s, e] : runs) {
        const Column* head = nullptr;
        for (int32_t i = s; i <= e && !head; ++i)
            if (plan.columns[size_t(i)].main) head = &plan.columns[size_t(i)];
        if (!head || head->node.line_mode != 5) continue;
        const int32_t bx = head->node.x, by = head->node.y;
        plan.lines.push_back({bx + half, by + below, bx + half + 1, by + bar});
        // Columns with nothing in them get no drop (it would run from the bar up off the plan), and the
        // bar ends at the outermost drops or the stub, so no part of it leads nowhere.
        int32_t left = bx + half, right = bx + half + 1;
        std::vector<LineRect> drops;
        for (int32_t i = s; i <= e; ++i) {
            const Node& f = first_cell(plan.columns[size_t(i)]);
            if (f.kind != kUnitNode && f.kind != kResearchNode) continue;
            drops.push_back({f.x + 32, by + bar2, f.x + 33, f.y - 1});
            left = std::min(left, f.x + 32);
            right = std::max(right, f.x + 33);
        }
        plan.lines.push_back({left, by + bar, right, by + bar2});
        plan.lines.insert(plan.lines.end(), drops.begin(), drops.end());
    }
    for (const Column& c : plan.columns) {
        if (!c.main || !c.has_followers) continue;
        if (c.building == 72 || c.building == 598 || c.building == 487 || c.building == 235) continue;
        const int32_t bx = c.node.x, by = c.node.y;
        for (int32_t f : c.followers) {
            if (f < 0) break;
            const Column* to = nullptr;
            for (const Column& o : plan.columns)
                if (o.building == f && o.main) {
                    to = &o;
                    break;
                }
            if (!to) continue;
            const int32_t fx = to->node.x, fy = to->node.y;
            plan.lines.push_back({bx + half, by + below, bx + half + 1, by + bar});
            plan.lines.push_back({bx + half, by + bar, fx + half + 1, by + bar2});
            plan.lines.push_back({fx + half, by + bar2, fx + half + 1, fy - 1});
        }
    }
}

} // namespace

Plan Build(const Tree& source, const Metrics& m, const Viewer& viewer) {
    Tree tree = source;
    Plan plan;
    std::vector<Work> work = Columns(tree);
    const Runs runs = RunsOf(work);
    Placer placer{tree, work, {}, {}, kMaxSteps};
    PlaceNodes(placer, tree, work, runs);
    OutputColumns(plan, work, tree, viewer);
    AgeBands(plan, tree, m);
    const int32_t run_count = PlaceXs(plan, m);
    PlaceYs(plan, placer, m);
    SizeAndCentre(plan, m, run_count, tree.civ);
    Merges(plan);
    Connectors(plan, m, runs);
    return plan;
}

} // namespace Screens::TechTreeLayout
