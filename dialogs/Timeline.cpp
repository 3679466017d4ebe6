/*
 * Turns the recorded unit counts of the present players into a stacked band graph and draws it
 * with its axes, marks, legend and names. DrawTimeline first calls Build, which refreshes the one
 * shared Layout only when the world's serial, its tick or the presence of the icon art has
 * changed. Build runs in a fixed order: FitSamples sets the width, ClearCells sizes the grid by
 * it, WalkSamples fills columns through KeepSample and Heights, PlaceEvents finds columns by
 * sample, and MakeMarks and Runs read the finished cells. The layout holds coordinates without the
 * origin, which is added while drawing.
 */
#include "dialogs/Timeline.h"

#include "core/Strings.h"
#include "dialogs/Statistics.h"
#include "platform/GraphicCache.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "ui/InterfaceFrame.h"
#include "ui/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Achievements {

namespace {

constexpr int32_t kFont = 11;
// First pixel row below the bands: a full column ends at 408, just above the white axis that
// starts at 409.
constexpr int32_t kBottomLine = kGraphTop + kGraphHeight;  // 409
constexpr SDL_Rect kPanel{30, 35, 750, 451};

// Indexed by event kind minus one; -1 means the kind has no icon. Kind 1 gives frame 1, kind 4
// gives frame 7.
constexpr std::array<int32_t, 20> kIconFrames{1, 2, -1, 7, 8, 0, 0, 13, 0, 1, 3, 0, 0, 10, 11, 0, 0, 0, 12, 9};

// Two string ids, drawn one above the other, and the frame of kMarks shown to their left.
struct Legend {
    int32_t first = 0;
    int32_t second = 0;
    int32_t frame = 0;
};
constexpr std::array<Legend, 7> kLegend{{{11360, 11363, 0},
                                         {11361, 11363, 1},
                                         {11362, 11363, 2},
                                         {11352, 11355, 7},
                                         {11352, 11356, 8},
                                         {11353, 11357, 3},
                                         {11354, 11358, 9}}};

// A run joins the one before it when it continues it to the right at the same height: a flat stretch of
// a band is one rectangle.
void Push(std::vector<SDL_Rect>& runs, const SDL_Rect& r) {
    if (!runs.empty()) {
        // Only the newest run is compared. That is enough because each player and shade has its
        // own list and Runs goes through the pixel columns from left to right.
        SDL_Rect& last = runs.back();
        if (last.x + last.w == r.x && last.y == r.y && last.h == r.h) {
            last.w += r.w;
            return;
        }
    }
    runs.push_back(r);
}

// A sample packs two 16-bit counts, civilians low and soldiers high: 0x00030005 is 5 civilians and
// 3 soldiers.
int32_t Civilians(ECS::Timeline::Sample s) { return int32_t(s & 0xFFFFu); }
int32_t Soldiers(ECS::Timeline::Sample s) { return int32_t(s >> 16); }

// Band heights of column c for the listed players, top to bottom.
void Heights(Layout& layout, int32_t c, int32_t x) {
    // Heights needs civilians, units and total already set in every player's cell of the column.
    // KeepSample sets them in a pass of its own before the call.
    const size_t n = layout.players.size();
    int32_t a = 0;
    double r = 0;
    bool any = false;
    for (size_t j = 0; j < n; ++j) any = any || layout.cells[size_t(c) + size_t(layout.width) * j].units > 0;
    for (size_t j = 0; j < n; ++j) {
        // Cells lie player after player, each player's columns together: column c of player j is
        // at c + width * j.
        Cell& cell = layout.cells[size_t(c) + size_t(layout.width) * j];
        int32_t h = 0;
        // All bands but the last are scaled; the last takes what is left, so the column is filled
        // exactly. Were the graph 100 high with three equal players, the first two would get 33
        // each and the last 34.
        if (j + 1 < n) {
            if (cell.units > 0) {
                const int64_t scaled = int64_t{kGraphHeight} * cell.units;
                // A player with units is part of the total, so the divisor is above zero here. The
                // product is 64-bit because height times units could overflow 32 bits.
                h = int32_t(scaled / cell.total);
                if (h < 2) {
                    // Two pixels at least keep a tiny player visible. The extra is taken from the
                    // bands further down, which the clamp below may cut to nothing.
                    h = 2;
                } else {
                    // The fraction the division dropped is carried, so the bands add up down the column.
                    r += double(scaled % cell.total) / double(cell.total);
                    if (r >= 1) ++h, r -= 1;
                }
                if (a + h > kGraphHeight) h = std::max(kGraphHeight - a, 0);
            }
        } else {
            h = any ? kGraphHeight - a : 0;
        }
        cell.x = x;
        cell.top = a + kGraphTop;
        cell.height = h;
        a += h;
        if (cell.units > 0) {
            // The civilian share, rounded, is the light upper part: 1 civilian of 4 units in a
            // band 10 high gives 2.5 + 0.5, so 3 light and 7 dark. It is at least one pixel even
            // without civilians, but never more than the band.
            cell.light = std::min(std::max(int32_t(double(cell.civilians) / double(cell.units) * h + 0.5), 1), h);
            cell.dark = h - cell.light;
        } else {
            cell.light = cell.dark = 0;
        }
    }
}

// The one-pixel runs of pixel column px between this column's cells and the next's, d pixels apart.
void Blend(Layout& layout, int32_t c, int32_t next, int32_t p, int32_t d, int32_t px) {
    // Works out one pixel column when samples are more than a pixel apart: p of d steps from this
    // sample's heights to the next one's. The bands are stacked again from the top, so each starts
    // where the one above ended.
    const size_t n = layout.players.size();
    int32_t y = kGraphTop;
    double s = 0;
    bool any = false;
    for (size_t k = 0; k < n; ++k) any = any || layout.cells[size_t(c) + size_t(layout.width) * k].height > 0;
    for (size_t k = 0; k < n; ++k) {
        const Cell& here = layout.cells[size_t(c) + size_t(layout.width) * k];
        const Cell& there = layout.cells[size_t(next) + size_t(layout.width) * k];
        const double t = double(p) / double(d);
        int32_t height = 0;
        // A band absent in this column gets no interpolated height, even if the next column has
        // one: it appears only when that column is reached.
        if (here.height >= 1) {
            const int32_t h0 = here.height == 1 ? 2 : here.height;
            if (d == 1) {
                height = h0;
            } else {
                // Linear between the two heights, with 2 as the least on either side. From 10 to
                // 20 with p = 1 and d = 4 it gives 12.5: 12 pixels now, and the half goes into s
                // for this band or one below.
                const double w = t * (std::max(there.height, 2) - h0) + h0;
                height = int32_t(w);
                s += w - height;
            }
            if (s >= 1) ++height, s -= 1;
        }
        height = std::min(height, kBottomLine - y);
        // The last band closes the column down to the bottom line, taking up whatever rounding
        // left over.
        if (k + 1 == n && any) height = kBottomLine - y;
        height = std::max(height, 0);
        int32_t light = 0;
        if (here.light < 1) {
            // With no light part here but one in the next column, a single light pixel leads over
            // to it.
            light = there.light < 1 ? 0 : 1;
        } else {
            const int32_t l0 = here.light == 1 ? 2 : here.light;
            light = d == 1 ? l0 : std::max(int32_t(t * (std::max(there.light, 2) - l0) + l0), 1);
        }
        // Light and height are interpolated separately, so light could come out larger; without
        // this the dark run would start below the band.
        light = std::min(light, height);
        if (light > 0) Push(layout.runs[k][0], SDL_Rect{px, y, 1, light});
        if (height - light > 0) Push(layout.runs[k][1], SDL_Rect{px, y + light, 1, height - light});
        y += height;
    }
}

void Runs(Layout& layout) {
    const size_t n = layout.players.size();
    for (int32_t c = 0; c < layout.width; ++c) {
        const bool last = c + 1 == layout.width;
        // The x is the same for every player of a column, so the first player's cells are enough
        // to measure the distance to the next column.
        const int32_t x = layout.cells[size_t(c)].x;
        // The last column has no neighbour and reaches to the right edge of the graph, one pixel
        // at least.
        const int32_t d = last ? std::max(kGraphRight - x + 1, 1) : layout.cells[size_t(c) + 1].x - x;
        for (int32_t p = 0; p < d; ++p) {
            // At one pixel per sample there is nothing between two samples, and the cells are
            // drawn as they are. Otherwise Blend fills the gap, the last column being blended with
            // itself.
            if (layout.pixels_per_sample <= 1.0f) {
                for (size_t k = 0; k < n; ++k) {
                    const Cell& cell = layout.cells[size_t(c) + size_t(layout.width) * k];
                    if (cell.light > 0) Push(layout.runs[k][0], SDL_Rect{x + p, cell.top, 1, cell.light});
                    if (cell.dark > 0) Push(layout.runs[k][1], SDL_Rect{x + p, cell.top + cell.light, 1, cell.dark});
                }
            } else {
                Blend(layout, c, last ? c : c + 1, p, d, x + p);
            }
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// 1. Layout
// ---------------------------------------------------------------------------------------------------

int32_t IconFrame(int32_t kind) {
    // Kinds outside the table answer frame 0, not -1, so a caller cannot take 0 as a sign of a
    // known kind.
    if (kind >= 1 && kind <= 20) return kIconFrames[size_t(kind - 1)];
    return 0;
}

MarkArt MarkArtOf(const Screens::Theme& theme) {
    MarkArt art;
    const HAL::GraphicAtlas* atlas = HAL::GraphicCache::Get().GetInterfaceAtlas(kMarks, uint32_t(theme.palette_file));
    // Empty sizes make Build lay out the marks without icons. Once the art is there, its icons
    // flag differs and the layout is built again.
    if (!atlas) return art;
    for (const HAL::GraphicFrame& f : atlas->frames) art.sizes.push_back(SDL_Point{f.width, f.height});
    return art;
}

namespace {

using Record = ECS::Timeline::Record;

const Record* RecordOf(const Layout& layout, const ECS::Timeline::Table* table, size_t j) {
    // Null when the world has no timeline table; callers then treat the player as having no
    // samples or events.
    return table ? &table->records[layout.players[j]] : nullptr;
}

// How the longest timeline, f samples, fits the graph's columns: the samples to drop, one in every q,
// and the pixels per kept sample.
struct Fit {
    int64_t f = 0;
    // Zero when the samples fit; WalkSamples then drops none and does not use q.
    int64_t excess = 0;
    double q = 0;
    // After FitSamples at least 1: a crowded graph loses samples instead of showing columns
    // narrower than a pixel.
    float v = 0;
};

// 3-4. The longest timeline, and how many of its samples must go so that it fits.
Fit FitSamples(Layout& layout, const ECS::Timeline::Table* table) {
    Fit fit;
    for (size_t j = 0; j < layout.players.size(); ++j)
        if (const Record* rec = RecordOf(layout, table, j)) fit.f = std::max<int64_t>(fit.f, int64_t(rec->samples.size()));
    layout.has_data = fit.f > 0;
    if (fit.f > 0) {
        fit.v = float(kGraphColumns) / float(fit.f);
        if (fit.v < 1) {
            fit.excess = fit.f - kGraphColumns;
            layout.width = kGraphColumns;
            fit.v = 1;
            // One sample in every q goes. With 700 columns and 980 samples, 280 are in excess and
            // q is 3.5.
            fit.q = double(fit.f) / double(fit.f - kGraphColumns);
        } else {
            layout.width = int32_t(fit.f);
        }
    } else {
        // Without samples, one empty column as wide as the graph stands in, so the later steps
        // have a cell to work on; has_data stays false and no bands are made.
        fit.f = 1, layout.width = 1, fit.v = float(kGraphColumns);
    }
    layout.pixels_per_sample = fit.v;
    return fit;
}

// 5. The cells, their storage kept from the last build.
void ClearCells(Layout& layout) {
    layout.cells.resize(size_t(layout.width) * layout.players.size());
    for (Cell& cell : layout.cells) {
        // The event list is moved out before the reset and put back empty, so its memory is used
        // again; the plain assignment would give it up.
        std::vector<ECS::Timeline::Event> events = std::move(cell.events);
        events.clear();
        cell = Cell{};
        cell.events = std::move(events);
    }
}

// Samples that carry an event are never dropped: their indices, ascending.
const std::vector<int64_t>& CarriedSamples(const Layout& layout, const ECS::Timeline::Table* table, int64_t f) {
    // The reference handed out is to this thread's single list and holds only until the next call.
    thread_local std::vector<int64_t> carried;
    carried.clear();
    for (size_t j = 0; j < layout.players.size(); ++j)
        if (const Record* rec = RecordOf(layout, table, j))
            for (const ECS::Timeline::Event& e : rec->events)
                if (e.sample >= 0 && e.sample < f) carried.push_back(e.sample);
    // WalkSamples moves through the list with one forward cursor and counts what is left of it, so
    // it must be ascending and without duplicates.
    std::sort(carried.begin(), carried.end());
    carried.erase(std::unique(carried.begin(), carried.end()), carried.end());
    return carried;
}

// One kept sample u into column c: every player's cell, its heights at x.
void KeepSample(Layout& layout, const ECS::Timeline::Table* table, int64_t u, int32_t c, int32_t x) {
    const size_t n = layout.players.size();
    // The total over all players has to be known before any height can be scaled, hence two
    // passes. A player whose record ends before u counts as zero.
    int32_t total = 0;
    for (size_t j = 0; j < n; ++j) {
        const Record* rec = RecordOf(layout, table, j);
        if (rec && u < int64_t(rec->samples.size())) {
            const ECS::Timeline::Sample s = rec->samples[size_t(u)];
            total += Civilians(s) + Soldiers(s);
        }
    }
    for (size_t j = 0; j < n; ++j) {
        Cell& cell = layout.cells[size_t(c) + size_t(layout.width) * j];
        cell.sample = int32_t(u);
        cell.total = total;
        const Record* rec = RecordOf(layout, table, j);
        if (rec && u < int64_t(rec->samples.size())) {
            const ECS::Timeline::Sample s = rec->samples[size_t(u)];
            cell.civilians = Civilians(s), cell.military = Soldiers(s), cell.units = cell.civilians + cell.military;
        }
    }
    Heights(layout, c, x);
}

// 6-7. The walk over the samples, dropping the excess evenly; the columns made and, in tick_columns, the
// columns that carry a tick.
int32_t WalkSamples(Layout& layout, const ECS::Timeline::Table* table, const Fit& fit,
                    const std::vector<int64_t>& carried, std::vector<uint8_t>& tick_columns) {
    // Counted in kept columns, not samples: a width of 121 gives a step of 10 and ticks at columns
    // 0, 10, 20 and so on to 120.
    const int32_t tick_step = std::max(layout.width < 12 ? 1 : (layout.width - 1) / 12, 1);
    const int32_t v_whole = int32_t(fit.v);
    const float v_fraction = fit.v - float(v_whole);
    // Samples kept between two drops. For q = 3.5 this is 2, and the fraction 0.5 makes every
    // second run 3, so on average one in 3.5 is dropped.
    const int64_t base_kept = std::max<int64_t>(int64_t(fit.q) - 1, 1);
    const double q_fraction = fit.q - std::floor(fit.q);
    int64_t kept_run = base_kept, kept = 0, drops = 0;
    double drop_acc = 0;
    float x_acc = 0;
    int32_t x = kGraphLeft, ticks = 0, c = 0;
    bool tick = true;
    size_t next_carried = 0;
    tick_columns.assign(size_t(layout.width), 0);
    for (int64_t u = 0; u < fit.f && c < layout.width; ++u) {
        while (next_carried < carried.size() && carried[next_carried] < u) ++next_carried;
        const bool carries = next_carried < carried.size() && carried[next_carried] == u;
        // Behind the even spacing (samples with events kept where a drop was due), or with no more columns
        // left than samples with events: drop at once, so that no event falls off the end.
        const int64_t carried_left = int64_t(carried.size() - next_carried);
        // The first test compares with an even pace: of 980 samples with 280 in excess, two drops
        // are due by sample 7, so having made none counts as behind.
        const bool behind = drops + 1 < u * fit.excess / fit.f || layout.width - c <= carried_left;
        // A sample with an event passes even when a drop is due, and the drops stop at the excess,
        // which leaves just as many samples as there are columns.
        if (fit.excess > 0 && !carries && drops < fit.excess && (kept >= kept_run || behind)) {
            drop_acc += q_fraction;
            if (drop_acc >= 1) kept_run = base_kept + 1, drop_acc -= 1;
            else kept_run = base_kept;
            ++drops, kept = 0;
            continue;
        }
        KeepSample(layout, table, u, c, x);
        tick_columns[size_t(c)] = tick ? 1 : 0;
        x += v_whole;
        // The fraction of a pixel is carried: at 3.5 pixels per sample the columns lie 3 and 4
        // pixels apart in turn.
        x_acc += v_fraction;
        if (x_acc >= 1) ++x, x_acc -= 1;
        ++ticks;
        tick = ticks >= tick_step;
        if (tick) ticks = 0;
        ++kept, ++c;
    }
    return c;  // a walk cut short by too few drops leaves the rest as it was made
}

// Each event to the column showing its sample, in stored order; the ticks after them.
void PlaceEvents(Layout& layout, const ECS::Timeline::Table* table, int32_t columns,
                 const std::vector<uint8_t>& tick_columns) {
    for (size_t j = 0; j < layout.players.size(); ++j) {
        const Record* rec = RecordOf(layout, table, j);
        if (!rec) continue;
        for (const ECS::Timeline::Event& e : rec->events) {
            const int32_t kind = int32_t(e.kind);
            // These two kinds are shown only with mark 1.
            if ((kind == 11 || kind == 12) && e.mark != 1) continue;
            // Binary search for the first column whose sample is not below the event's. It reads
            // the first player's cells, since all players share a column's sample, and stops at
            // the columns made, beyond which samples are not in order.
            int32_t lo = 0, hi = columns;
            while (lo < hi) {
                const int32_t mid = (lo + hi) / 2;
                if (layout.cells[size_t(mid)].sample < e.sample) lo = mid + 1;
                else hi = mid;
            }
            if (lo < columns && layout.cells[size_t(lo)].sample == e.sample)
                layout.cells[size_t(lo) + size_t(layout.width) * j].events.push_back(e);
        }
    }
    for (int32_t k = 0; k < columns; ++k) {
        if (!tick_columns[size_t(k)]) continue;
        ECS::Timeline::Event e{};
        e.kind = static_cast<ECS::Timeline::Kind>(kTickKind);
        e.sample = layout.cells[size_t(k)].sample;
        // Ticks belong to no player and are put in the first player's cells, so each column gives
        // one axis label.
        layout.cells[size_t(k)].events.push_back(e);
    }
}

// 8. Marks, with an icon where the art is known and the band is tall enough to hold it.
void MakeMarks(Layout& layout, const MarkArt& art, bool icons) {
    for (int32_t k = 0; k < layout.width; ++k) {
        for (size_t j = 0; j < layout.players.size(); ++j) {
            const Cell& cell = layout.At(j, k);
            for (const ECS::Timeline::Event& e : cell.events) {
                Mark m;
                m.kind = int32_t(e.kind), m.sample = e.sample, m.x = cell.x, m.top = cell.top, m.height = cell.height,
                m.total = cell.total;
                const int32_t frame = IconFrame(m.kind);
                // Kinds 6, 7 and 12 are left without an icon although the table gives them a
                // frame.
                if (icons && frame >= 0 && size_t(frame) < art.sizes.size() && m.kind != 6 && m.kind != 7 && m.kind != 12) {
                    const int32_t w = art.sizes[size_t(frame)].x, hf = art.sizes[size_t(frame)].y;
                    // An icon that would stick out of the graph on the left or right is left off;
                    // the mark itself stays.
                    if (w > 0 && hf > 0 && m.x + w / 2 <= kGraphRight + 1 && m.x - w / 2 > kGraphLeft - 1) {
                        m.icon_x = m.x - w / 2;
                        // The icon may be up to two pixels taller than the band. It is centred: a
                        // band at 100, 30 high, with an icon 20 high gives 15 + 100 - 10 = 105.
                        if (m.height + 2 >= hf) m.with_icon = true, m.icon_y = m.height / 2 + m.top - hf / 2;
                    }
                }
                layout.marks.push_back(m);
            }
        }
    }
}

} // namespace

bool Build(Layout& layout, const ECS::Simulation& world, const MarkArt& art) {
    const bool icons = !art.sizes.empty();
    // The same world at the same tick gives the same picture, so repeated draws of a paused or
    // finished game cost nothing here. False means the layout was kept.
    if (layout.serial == world.grid.serial && layout.tick == int64_t(world.tick) && layout.icons == icons) return false;
    ++layout.builds;
    layout.serial = world.grid.serial;
    layout.tick = int64_t(world.tick);
    layout.icons = icons;
    layout.players.clear();
    layout.marks.clear();
    for (auto& pair : layout.runs) pair[0].clear(), pair[1].clear();
    for (uint8_t p = 1; p <= 8; ++p)
        if (ECS::Players::Find(world.registry, p)) layout.players.push_back(p);
    const ECS::Timeline::Table* table = ECS::Timeline::Read(world.registry);
    if (layout.players.empty()) {
        layout.has_data = false, layout.width = 1, layout.pixels_per_sample = float(kGraphColumns);
        // The cells are not resized on this path, so their old events are cleared by hand.
        for (Cell& cell : layout.cells) cell.events.clear();
        return true;
    }
    const Fit fit = FitSamples(layout, table);
    ClearCells(layout);
    const std::vector<int64_t>& carried = CarriedSamples(layout, table, fit.f);
    thread_local std::vector<uint8_t> tick_columns;
    const int32_t columns = WalkSamples(layout, table, fit, carried, tick_columns);
    PlaceEvents(layout, table, columns, tick_columns);
    MakeMarks(layout, art, icons);
    // 9. Runs.
    if (layout.has_data) Runs(layout);
    return true;
}

Layout& TimelineLayout() {
    // Lives as long as the program, so the vectors keep their memory from build to build.
    static Layout layout;
    return layout;
}

void ResetTimeline() { TimelineLayout() = Layout{}; }

// ---------------------------------------------------------------------------------------------------
// 2. Colours
// ---------------------------------------------------------------------------------------------------

Shades Shade(uint8_t player) {
    const int32_t slot = ColourSlot(player);
    // ColourSlot can answer more than the eight shaded slots; those players get white for both
    // parts.
    if (slot < 0 || slot >= 8) return {kWhite, kWhite};
    return kShades[size_t(slot)];
}

// ---------------------------------------------------------------------------------------------------
// 3. Drawing
// ---------------------------------------------------------------------------------------------------

void FillRuns(SDL_Renderer* renderer, SDL_Point origin, const std::vector<SDL_Rect>& runs, SDL_Color colour) {
    if (runs.empty()) return;
    thread_local std::vector<SDL_Rect> scratch;
    // The origin is added to a copy because the runs stay in the layout for later draws; shifting
    // them in place would move the bands further each time.
    scratch.assign(runs.begin(), runs.end());
    for (SDL_Rect& r : scratch) r.x += origin.x, r.y += origin.y;
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255);
    SDL_RenderFillRects(renderer, scratch.data(), int(scratch.size()));
}

void Fill(SDL_Renderer* renderer, SDL_Point origin, int32_t x1, int32_t y1, int32_t x2, int32_t y2, SDL_Color colour) {
    // Both corners are included and may come in either order: x from 30 to 779 is 750 pixels wide.
    const SDL_Rect r{origin.x + std::min(x1, x2), origin.y + std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, 255);
    SDL_RenderFillRect(renderer, &r);
}

std::string SampleTime(int32_t sample) {
    const int64_t seconds = int64_t{std::max(sample, 0)} * ECS::Timeline::kSampleSeconds;
    int64_t minutes = seconds < 60 ? 0 : seconds / 60, hours = 0;
    // Whole hours are taken out of the minutes: 5400 seconds are 90 minutes, then 1 hour and 30,
    // shown as "1:30". A negative sample counts as 0.
    if (seconds >= 3600) hours = seconds / 3600, minutes -= hours * 60;
    char text[48];
    std::snprintf(text, sizeof text, "%1ld:%02ld", long(hours), long(minutes));
    return text;
}

void DrawTimeline(SDL_Renderer* renderer, const Screens::Theme& theme, const ECS::Simulation& world, SDL_Point origin) {
    if (!renderer) return;
    Layout& layout = TimelineLayout();
    Build(layout, world, MarkArtOf(theme));

    // 1-2. The panel and its background tiles.
    const SDL_Rect panel{origin.x + kPanel.x, origin.y + kPanel.y, kPanel.w, kPanel.h};
    // Tiles at the right and bottom edges may reach past the panel; the clip cuts them off.
    SDL_RenderSetClipRect(renderer, &panel);
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    if (const HAL::GraphicAtlas* tile = cache.GetInterfaceAtlas(kTimelineTile, uint32_t(theme.palette_file));
        tile && tile->texture && !tile->frames.empty()) {
        const HAL::GraphicFrame& f = tile->frames[0];
        // The loops below step by the tile's size and would not end with a size of zero.
        if (f.width > 0 && f.height > 0) {
            const SDL_Rect src{f.x, f.y, f.width, f.height};
            for (int32_t dy = 0; dy <= kPanel.h - 1; dy += f.height)
                for (int32_t dx = 0; dx <= kPanel.w - 1; dx += f.width) {
                    const SDL_Rect dst{panel.x + dx, panel.y + dy, f.width, f.height};
                    SDL_RenderCopy(renderer, tile->texture, &src, &dst);
                }
        }
    }
    // 3. Its bevel.
    Fill(renderer, origin, 31, 35, 779, 35, theme.bevel[0]);
    // Two nested one-pixel frames: the top and right sides use bevel entries 0 and 1, the left and
    // bottom 5 and 4, outer line first.
    Fill(renderer, origin, 779, 36, 779, 484, theme.bevel[0]);
    Fill(renderer, origin, 32, 36, 778, 36, theme.bevel[1]);
    Fill(renderer, origin, 778, 37, 778, 483, theme.bevel[1]);
    Fill(renderer, origin, 30, 485, 779, 485, theme.bevel[5]);
    Fill(renderer, origin, 30, 35, 30, 484, theme.bevel[5]);
    Fill(renderer, origin, 31, 484, 777, 484, theme.bevel[4]);
    Fill(renderer, origin, 31, 36, 31, 482, theme.bevel[4]);
    // 4. Axes.
    const SDL_Color black = Snap(theme, kBlack), white = Snap(theme, kWhite);
    Fill(renderer, origin, 65, 60, 759, 60, black);
    Fill(renderer, origin, 759, 60, 759, 413, black);
    // The white axes come after the black lines and cover them where they meet in the corners.
    Fill(renderer, origin, 65, 409, 759, 413, white);
    Fill(renderer, origin, 65, 60, 69, 413, white);
    Fill(renderer, origin, 40, 60, 65, 61, white);
    // 5. Captions.
    Rendering::Text::Draw(renderer, kFont, origin.x + 38, origin.y + 417, Core::Strings::Get(11351), white);
    Rendering::Text::Draw(renderer, kFont, origin.x + 38, origin.y + 432, Core::Strings::Get(11350), white);
    Rendering::Text::Draw(renderer, kFont, origin.x + 40, origin.y + 41, Core::Strings::Get(11364), white);
    // 6. Bands.
    for (size_t j = 0; j < layout.players.size(); ++j) {
        const Shades shades = Shade(layout.players[j]);
        FillRuns(renderer, origin, layout.runs[j][0], Snap(theme, shades.light));
        FillRuns(renderer, origin, layout.runs[j][1], Snap(theme, shades.dark));
    }
    // 7. Marks and the axis labels.
    if (layout.has_data) {
        for (const Mark& m : layout.marks) {
            // Kinds up to 2 draw a black line down the whole of their band.
            if (m.kind <= 2 && m.height > 0) Fill(renderer, origin, m.x, m.top, m.x, m.top + m.height - 1, black);
            if (m.with_icon) Shape(renderer, theme, kMarks, IconFrame(m.kind), m.icon_x, m.icon_y);
        }
        const int32_t w = std::max(Rendering::Text::Width(kFont, "x"), 1);
        for (const Mark& m : layout.marks) {
            if (m.kind != kTickKind) continue;
            const std::string total = std::to_string(m.total);
            // Moves the label left by half its digits, rounded down: for "125" at x = 300 with w =
            // 6 it starts at 300 - 6 - 2 = 292.
            const int32_t label_x = m.x - w * (int32_t(total.size()) / 2) - 2;
            // The labels share their two lines with the captions at the left, so those starting
            // too near to them are left out.
            if (label_x <= 176) continue;
            Rendering::Text::Draw(renderer, kFont, origin.x + label_x, origin.y + 417, total, white);
            Rendering::Text::Draw(renderer, kFont, origin.x + label_x, origin.y + 432, SampleTime(m.sample), white);
        }
    }
    // 8. Legend.
    for (size_t i = 0; i < kLegend.size(); ++i) {
        const int32_t x = 61 + 103 * int32_t(i);
        // Shape adds the theme's origin itself, so it takes plain frame coordinates where the text
        // calls need the origin added.
        Shape(renderer, theme, kMarks, kLegend[i].frame, x - 14, 460);
        Rendering::Text::Draw(renderer, kFont, origin.x + x, origin.y + 454, Core::Strings::Get(kLegend[i].first), white);
        Rendering::Text::Draw(renderer, kFont, origin.x + x, origin.y + 466, Core::Strings::Get(kLegend[i].second), white);
    }
    // 9. The names beside the first column.
    for (size_t j = 0; j < layout.players.size() && !layout.cells.empty(); ++j) {
        const Cell& first = layout.At(j, 0);
        if (first.height <= 0) continue;
        // Centres the two text lines, 32 pixels together, on the band: top 100 and height 50 give
        // 109. On a band lower than 32 they stick out evenly above and below.
        const int32_t y = first.top + (first.height - 32) / 2;
        const SDL_Rect label{origin.x + 66, origin.y + y, 170, 32};
        SDL_Rect clip;
        // The clip keeps a long name within 170 pixels and inside the panel. Setting it replaces
        // the panel's clip, which is therefore restored after each name.
        if (!SDL_IntersectRect(&label, &panel, &clip)) continue;
        SDL_RenderSetClipRect(renderer, &clip);
        const uint8_t player = layout.players[j];
        Rendering::Text::Draw(renderer, kFont, label.x, label.y, Rendering::UIRenderer::PlayerName(world, player), black);
        const ECS::Players::Player* record = ECS::Players::Find(world.registry, player);
        if (record && record->civilisation >= 0 && record->civilisation < 1000)
            Rendering::Text::Draw(renderer, kFont, label.x, label.y + 16, Core::Strings::Get(10230 + record->civilisation), black);
        SDL_RenderSetClipRect(renderer, &panel);
    }
    // 10.
    SDL_RenderSetClipRect(renderer, nullptr);
}

} // namespace Achievements
