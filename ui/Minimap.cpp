#include "ui/Minimap.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "render/Ground.h"
#include "render/Renderer.h"
#include "sim/Components.h"
#include "sim/Events.h"
#include "sim/Flares.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/sight/Fog.h"
#include "sim/sight/Vision.h"
#include "sim/units/Mortality.h"
#include "sim/units/Orders.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "ui/Alerts.h"
#include "ui/InterfaceLayout.h"
#include "ui/ProductionQueue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Rendering::UIRenderer {

namespace {

using ECS::Entity;
namespace C = ECS::Components;

struct Layer {
    SDL_Texture* texture = nullptr;
    SDL_Renderer* owner = nullptr;
    int32_t w = 0, h = 0;
};

// What the dots of a layer are drawn from: a layer drawn for the same key shows them all. The units'
// layer follows the steps (within one nothing a dot reads changes) and a fingerprint of where every
// entity stands and whose it is (what the editor changes between steps); the objects' layer, which
// seldom changes, follows the fingerprint of everything whether an object shows reads, with the local
// player's sight at the objects' tiles, and the steps only while an object has an owner or a whole.
struct DotsKey {
    const ECS::Registry* registry = nullptr;
    uint64_t tick = 0;
    const ECS::Vision::Map* map = nullptr;
    int32_t generation = 0, reveal = 0;
    uint16_t seen_all = 0, explored_all = 0;
    int32_t mode = 0;
    uint8_t local = 0;
    int32_t w = 0, h = 0, map_w = 0, map_h = 0;
    uint32_t game = 0;
    uint64_t print = 0;
    bool operator==(const DotsKey&) const = default;
};

// A pair of layers drawn in turn: a layer the last frame laid over it may still be queued for drawing,
// and waiting for that to end before its pixels could be replaced costs more than the drawing.
struct DotLayer {
    std::array<Layer, 2> pair;
    int32_t turn = 0;    // the one that holds the dots
    DotsKey key;
    bool drawn = false;  // it holds the dots of `key`, all of them
};

struct MinimapState {
    Layer ground;
    int cached_revision = -1;
    uint32_t cached_game = 0;
    Layer fog;
    uint32_t fog_drawn = 0;  // ms; 0 never
    uint32_t fog_game = 0;
    bool lit = false;        // flare phase
    uint32_t flipped = 0;
    DotLayer objects, units;  // the dots, kMargin pixels beyond the minimap on every side
    // A world that changes only by steps: the objects' print last found, for the key and step it was
    // found at.
    struct {
        bool found = false;
        DotsKey at;
        uint64_t print = 0;
    } stepped;
};

// The largest dot reaches 32 pixels beyond its centre, and a centre on the map lies on the minimap; a
// frame with a dot beyond that draws the dots into the frame.
constexpr int32_t kMargin = 34;

MinimapState& State() {
    static MinimapState s;
    return s;
}

SDL_Color Palette(uint64_t index, uint8_t alpha = 255) {
    const HAL::PaletteColor c = HAL::GraphicCache::Get().GetPaletteColor(index);
    return SDL_Color{c.r, c.g, c.b, alpha};
}
uint64_t PaletteIndex(int32_t v) { return static_cast<uint64_t>(static_cast<uint32_t>(v)); }

bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

float Tiles(Core::Fixed32 c) { return static_cast<float>(static_cast<double>(c.raw) / 4294967296.0); }

// Makes the layer's texture at w x h when it has none of that size (or of another renderer); false when
// it cannot be made.
bool Ensure(Layer& layer, SDL_Renderer* sdl, int32_t w, int32_t h, bool& remade,
            uint32_t format = SDL_PIXELFORMAT_ABGR8888) {
    remade = false;
    if (layer.texture && layer.owner == sdl && layer.w == w && layer.h == h) return true;
    if (layer.texture && layer.owner == sdl) SDL_DestroyTexture(layer.texture);
    layer = Layer{};
    remade = true;
    layer.texture = SDL_CreateTexture(sdl, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!layer.texture) return false;
    SDL_SetTextureBlendMode(layer.texture, SDL_BLENDMODE_BLEND);
    layer.owner = sdl;
    layer.w = w;
    layer.h = h;
    return true;
}

// The sample grid of both layers: every step-th tile, as a rectangle of the texture.
struct MinimapSamples {
    int32_t step = 1;
    float cw = 1, ch = 1;
};
MinimapSamples SampleGrid(int32_t map_w, int32_t map_h, int32_t w_px, int32_t h_px) {
    MinimapSamples s;
    s.step = w_px < 4 ? map_w : std::max(1, map_w / (w_px / 2));
    s.step = std::max(1, s.step);
    s.cw = std::max(1.0f, static_cast<float>(w_px) * static_cast<float>(s.step) / static_cast<float>(map_w));
    s.ch = std::max(1.0f, static_cast<float>(s.step) * static_cast<float>(h_px) / static_cast<float>(map_h));
    return s;
}

// The layers are drawn on the processor into one buffer and handed over whole: tens of thousands of
// one-pixel rectangles queued one by one cost the renderer far more than the upload.
std::vector<uint32_t>& LayerPixels() {
    static std::vector<uint32_t> pixels;
    return pixels;
}

// A layer's pixel: its bytes in the order the driver keeps them (red first), so that the upload is a
// copy, not a conversion.
uint32_t Packed(SDL_Color c) {
    return (uint32_t(c.a) << 24) | (uint32_t(c.b) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.r);
}

// The pixels whose centres the rectangle covers, as the renderer fills them.
void FillPixels(std::vector<uint32_t>& pixels, int32_t w, int32_t h, const SDL_FRect& r, uint32_t value) {
    const int32_t x0 = std::max(0, int32_t(std::ceil(r.x - 0.5f))), x1 = std::min(w, int32_t(std::ceil(r.x + r.w - 0.5f)));
    const int32_t y0 = std::max(0, int32_t(std::ceil(r.y - 0.5f))), y1 = std::min(h, int32_t(std::ceil(r.y + r.h - 0.5f)));
    for (int32_t y = y0; y < y1; ++y)
        std::fill(pixels.begin() + ptrdiff_t(y) * w + x0, pixels.begin() + ptrdiff_t(y) * w + std::max(x0, x1), value);
}

// One rectangle per sample tile in the colour colour_of gives (none where it gives false), cleared to
// transparent first, into the layer's texture.
template <class Colour>
void DrawSamples(const Layer& layer, const Physics::Grid& grid, Colour colour_of) {
    const int32_t w_px = layer.w, h_px = layer.h;
    const MinimapSamples s = SampleGrid(grid.width, grid.height, w_px, h_px);
    const SDL_FRect area{0, 0, static_cast<float>(w_px), static_cast<float>(h_px)};
    std::vector<uint32_t>& pixels = LayerPixels();
    pixels.assign(size_t(w_px) * size_t(h_px), 0);
    for (int32_t y = 0; y < grid.height; y += s.step)
        for (int32_t x = 0; x < grid.width; x += s.step) {
            SDL_Color c{};
            if (!colour_of(x, y, c)) continue;
            const SDL_FPoint p = MinimapProject(area, float(x), float(y), grid.width, grid.height);
            FillPixels(pixels, w_px, h_px, SDL_FRect{p.x - s.cw / 2, p.y, s.cw, s.ch}, Packed(c));
        }
    SDL_UpdateTexture(layer.texture, nullptr, pixels.data(), w_px * 4);
}

// Dots of several colours gathered by colour and filled one call per colour at the end of a group.
struct Buckets {
    struct Bucket {
        SDL_Color colour;
        std::vector<SDL_FRect> rects;
    };
    std::vector<Bucket> list;
    size_t used = 0;

    std::vector<SDL_FRect>& For(SDL_Color c) {
        for (size_t i = 0; i < used; ++i)
            if (Same(list[i].colour, c)) return list[i].rects;
        if (used == list.size()) list.emplace_back();
        list[used].colour = c;
        list[used].rects.clear();
        return list[used++].rects;
    }
    void Flush(FillBatch& batch) {
        FillBatch::Flush(batch);
        for (size_t i = 0; i < used; ++i) {
            batch.colour = list[i].colour;
            FillBatch::Rects().swap(list[i].rects);
            FillBatch::Flush(batch);
            FillBatch::Rects().swap(list[i].rects);
        }
        used = 0;
    }
};

Buckets& DotBuckets() {
    static Buckets b;
    return b;
}

bool GroundColour(const Physics::Grid& grid, int32_t x, int32_t y, SDL_Color& out) {
    const Core::ConfigManager::TerrainArt& art = Core::ConfigManager::Get().GetTerrainArt(grid.GetTile(x, y).terrain);
    const std::array<int32_t, 3>& shades = art.minimap_shades;
    const float light = Ground::Light(grid, x, y);
    const int32_t shade = light > 0.25f ? shades[0] : light < -0.25f ? shades[2] : shades[1];
    out = Palette(PaletteIndex(shade));
    return true;
}

SDL_FRect DotRect(const SDL_FRect& rect, const Physics::Grid& grid, C::Vector2D at, int32_t size) {
    const SDL_FPoint p = MinimapProject(rect, Tiles(at.x), Tiles(at.y), grid.width, grid.height);
    const float x = std::floor(p.x) - static_cast<float>(size / 2), y = std::floor(p.y) - static_cast<float>(size / 2);
    return SDL_FRect{x, y, static_cast<float>(size), static_cast<float>(size)};
}

// A dot of the batch's colour; a change of colour fills what was collected.
void Dot(const SDL_FRect& rect, const Physics::Grid& grid, FillBatch& batch, SDL_Color colour, C::Vector2D at,
         int32_t size) {
    if (!Same(colour, batch.colour)) {
        FillBatch::Flush(batch);
        batch.colour = colour;
    }
    FillBatch::Rects().push_back(DotRect(rect, grid, at, size));
}

// A dot gathered with the others of its colour.
void Dot(const SDL_FRect& rect, const Physics::Grid& grid, Buckets& buckets, SDL_Color colour, C::Vector2D at,
         int32_t size) {
    buckets.For(colour).push_back(DotRect(rect, grid, at, size));
}

// 2 for a unit; for a building twice its card's footprint, at least 3, and 3 without one.
int32_t DotSize(int32_t unit, bool building) {
    if (!building) return 2;
    const Core::ConfigManager::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(unit);
    if (!card || card->footprint <= 0) return 3;
    return std::max(3, static_cast<int32_t>(std::min<int64_t>(2 * int64_t(card->footprint), 64)));
}

// The storages' entities, places and owners, hashed; with the sizes of those a dot reads membership of.
// Four lanes in turn, so that the multiplications of neighbouring values need not wait for each other.
uint64_t Fingerprint(const ECS::Registry& registry) {
    std::array<uint64_t, 4> lane{1469598103934665603ull, 1469598103934665603ull ^ 1, 1469598103934665603ull ^ 2,
                                 1469598103934665603ull ^ 3};
    const auto mix = [](uint64_t& h, uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    if (const ECS::Storage<C::Transform>* t = registry.FindStorage<C::Transform>()) {
        const std::span<const Entity> entities = t->Entities();
        const std::span<const C::Transform> values = t->Values();
        for (size_t i = 0; i < entities.size(); ++i) {
            mix(lane[0], ECS::RawOf(entities[i]));
            mix(lane[1], uint64_t(values[i].position.x.raw));
            mix(lane[2], uint64_t(values[i].position.y.raw));
        }
    }
    if (const ECS::Storage<C::Owner>* o = registry.FindStorage<C::Owner>()) {
        const std::span<const Entity> entities = o->Entities();
        const std::span<const C::Owner> values = o->Values();
        for (size_t i = 0; i < entities.size(); ++i) mix(lane[3], uint64_t(ECS::RawOf(entities[i])) << 8 | values[i].player);
    }
    const auto size = [&](const auto* storage) { mix(lane[3], storage ? storage->Size() : 0); };
    size(registry.FindStorage<C::Dying>());
    size(registry.FindStorage<C::Corpse>());
    size(registry.FindStorage<C::Doppelganger>());
    size(registry.FindStorage<C::MinimapMarker>());
    size(registry.FindStorage<C::Building>());
    size(registry.FindStorage<C::Worker>());
    size(registry.FindStorage<C::Identity>());
    size(registry.FindStorage<C::PartOf>());
    size(registry.FindStorage<C::Remembered>());
    size(registry.FindStorage<C::Health>());
    uint64_t h = lane[0];
    for (size_t i = 1; i < lane.size(); ++i) mix(h, lane[i]);
    return h;
}

// The buckets' dots into the pixels of a layer whose top-left lies at (x0, y0) of the frame, in the order
// their flush fills them, and emptied; false when a dot reaches past the layer.
bool FillBuckets(Buckets& buckets, std::vector<uint32_t>& pixels, int32_t w, int32_t h, float x0, float y0) {
    bool inside = true;
    for (size_t i = 0; i < buckets.used; ++i) {
        const uint32_t value = Packed(buckets.list[i].colour);
        for (const SDL_FRect& r : buckets.list[i].rects) {
            const SDL_FRect at{r.x - x0, r.y - y0, r.w, r.h};
            inside = inside && at.x >= 0 && at.y >= 0 && at.x + at.w <= float(w) && at.y + at.h <= float(h);
            FillPixels(pixels, w, h, at, value);
        }
    }
    buckets.used = 0;
    return inside;
}

void Cross(SDL_Renderer* sdl, SDL_FPoint c, float r) {
    SDL_RenderDrawLineF(sdl, c.x - r, c.y - r, c.x + r, c.y + r);
    SDL_RenderDrawLineF(sdl, c.x - r, c.y + r, c.x + r, c.y - r);
}

void SetColour(SDL_Renderer* sdl, SDL_Color c) { SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a); }

void DrawAlerts(SDL_Renderer* sdl, const SDL_FRect& rect, const Physics::Grid& grid, uint32_t now) {
    const bool clipped = SDL_RenderIsClipEnabled(sdl);
    SDL_Rect before{};
    SDL_RenderGetClipRect(sdl, &before);
    const SDL_Rect clip{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                        static_cast<int>(rect.h)};
    SDL_RenderSetClipRect(sdl, &clip);
    for (const Alerts::Alert& a : Alerts::Ring().alerts) {
        if (!a.active) continue;
        const Alerts::Stage* stage = Alerts::StageAt(now - a.start);
        if (!stage) continue;
        SetColour(sdl, Palette(stage->colour));
        const SDL_FPoint p = MinimapProject(rect, Tiles(a.position.x), Tiles(a.position.y), grid.width, grid.height);
        const int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
        for (int32_t r : {stage->size, stage->size - 1}) {
            if (r < 0) continue;
            const SDL_Rect square{cx - r, cy - r, 2 * r + 1, 2 * r + 1};
            SDL_RenderDrawRect(sdl, &square);
        }
    }
    SDL_RenderSetClipRect(sdl, clipped ? &before : nullptr);
}

void DrawFlares(SDL_Renderer* sdl, const SDL_FRect& rect, const ECS::Simulation& world, uint32_t now) {
    MinimapState& st = State();
    if (now - st.flipped > 332) {
        st.lit = !st.lit;
        st.flipped = now;
    }
    const ECS::Flares::Log* flares = ECS::Flares::Read(world.registry);
    const ECS::Events::Log* events = ECS::Events::Read(world.registry);
    if (!flares || !events || flares->flares.empty()) return;
    const uint8_t local = Core::g_local;
    if (local > 15) return;
    SetColour(sdl, Palette(st.lit ? 69 : 255));
    for (const ECS::Flares::Flare& f : flares->flares) {
        if (!(f.players & (1u << local)) || f.start > events->tick) continue;
        // In 64 bits: a flare from long ago must not wrap round into a live one.
        const uint64_t age = events->tick - f.start;
        if (age > (uint64_t(1) << 40) || static_cast<int64_t>(age) * ECS::Flares::kTickMs >= f.lifetime) continue;
        Cross(sdl, MinimapProject(rect, Tiles(f.position.x), Tiles(f.position.y), world.grid.width, world.grid.height), 4);
    }
}

void DrawViewOutline(SDL_Renderer* sdl, const SDL_FRect& rect, const Physics::Grid& grid, const Renderer& renderer,
                     const SDL_FRect& view) {
    const float zoom = renderer.zoom > 0 ? renderer.zoom : 1;
    const float xs[4] = {view.x, view.x + view.w, view.x + view.w, view.x};
    const float ys[4] = {view.y, view.y, view.y + view.h, view.y + view.h};
    SDL_FPoint line[5];
    for (int i = 0; i < 4; ++i) {
        const float wx = xs[i] / zoom + renderer.camera_x, wy = ys[i] / zoom + renderer.camera_y;
        const float tx = (wx / 48 + wy / 24) / 2, ty = (wy / 24 - wx / 48) / 2;
        line[i] = MinimapProject(rect, tx, ty, grid.width, grid.height);
    }
    line[4] = line[0];
    SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
    SDL_RenderDrawLinesF(sdl, line, 5);
}

// The looks' player's sight and exploration of a tile, as Vision::Visible and Explored answer them,
// from the map's masks packed to one bit a tile on first use: the minimap asks them of thousands of
// objects a step, at tiles all over the map, and the packed bits stay in the cache where the masks,
// after a step, do not.
struct TileSight {
    const ECS::Vision::Map* map = nullptr;
    const ECS::Data* data = nullptr;
    uint16_t bit = 0;  // 0 for a player the map holds no bit for: nothing seen, nothing explored
    bool all_visible = false, all_explored = false;

    explicit TileSight(const ECS::Vision::Looks& l) : map(l.map) {
        if (l.registry) data = &ECS::Data::Of(*l.registry);
        if (!map || l.player >= ECS::Vision::kPlayers) return;
        bit = uint16_t(1u << l.player);
        all_visible = (map->visibleEverywhere & bit) != 0;
        all_explored = ((map->exploredEverywhere | map->visibleEverywhere) & bit) != 0;
    }
    // -1 off the map, else the tile's index.
    int64_t At(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= map->width || y >= map->height) return -1;
        return int64_t(x) + int64_t(y) * int64_t(map->width);
    }
    bool Visible(int64_t t) const {
        if (t < 0 || bit == 0) return false;
        if (all_visible) return true;
        Pack();
        return (Packed()[0][size_t(t) >> 6] >> (size_t(t) & 63)) & 1;
    }
    bool Explored(int64_t t) const {
        if (t < 0 || bit == 0) return false;
        if (all_explored) return true;
        Pack();
        return (Packed()[1][size_t(t) >> 6] >> (size_t(t) & 63)) & 1;
    }

private:
    mutable bool packed = false;
    // This sight's own packing: two worlds' sights never share it.
    mutable std::array<std::vector<uint64_t>, 2> bits;
    std::array<std::vector<uint64_t>, 2>& Packed() const { return bits; }
    // Bit t of word t / 64: the tile's mask holds the player's bit (a tile past the mask's end: not).
    void Pack() const {
        if (packed) return;
        packed = true;
        const size_t tiles = size_t(map->width) * size_t(map->height), words = (tiles + 63) / 64;
        const std::array<const std::vector<uint16_t>*, 2> masks{&map->visible, &map->explored};
        for (size_t k = 0; k < 2; ++k) {
            std::vector<uint64_t>& out = Packed()[k];
            out.assign(words, 0);
            const std::vector<uint16_t>& mask = *masks[k];
            const size_t n = std::min(tiles, mask.size());
            const uint16_t* from = mask.data();
            size_t i = 0;
#if defined(__SSE2__)
            // Sixteen tiles at a time: a byte a tile, its sign the tile's bit, gathered by the mask move.
            const __m128i want = _mm_set1_epi16(int16_t(bit)), none = _mm_setzero_si128();
            for (; i + 64 <= n; i += 64) {
                uint64_t word = 0;
                for (size_t j = 0; j < 64; j += 16) {
                    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + j));
                    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + j + 8));
                    const __m128i clear = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, want), none),
                                                          _mm_cmpeq_epi16(_mm_and_si128(b, want), none));
                    word |= uint64_t(uint16_t(~_mm_movemask_epi8(clear))) << j;
                }
                out[i >> 6] = word;
            }
#endif
            for (; i < n; ++i) out[i >> 6] |= uint64_t((from[i] & bit) != 0) << (i & 63);
        }
    }
};

// Whether an object shows to the looks' player, as Vision::Shows answers it; for one with no copy, piece
// or owner but nature (a tree, a mine) read in place.
bool ObjectShows(const ECS::Vision::Looks& l, const TileSight& sight, Entity e, const C::Transform& t) {
    // Nature's objects other than buildings go by the tile alone, as those with no owner do.
    const C::Owner* owner = l.owners ? l.owners->TryGet(e) : nullptr;
    const bool plain = !(l.copies && l.copies->Contains(e)) && !(l.parts && l.parts->Contains(e)) &&
                       (!owner || (owner->player == 0 && l.player != 0 && !(l.buildings && l.buildings->Contains(e))));
    if (!plain || !sight.map || !sight.data || !l.transforms) return ECS::Vision::Shows(l, e);
    const int64_t tile = sight.At(C::TileOf(t.position.x), C::TileOf(t.position.y));
    if (sight.Visible(tile)) return true;
    if (!sight.Explored(tile)) return false;
    // Explored, out of sight: hidden when remembered by the player, else as its unit's rules say, else
    // shown unless it lives.
    if (const C::Remembered* r = l.remembered ? l.remembered->TryGet(e) : nullptr)
        if (r->players & sight.bit) return false;
    if (const C::Identity* id = l.identities ? l.identities->TryGet(e) : nullptr)
        if (const Core::Rules::UnitRules* rules = sight.data->Unit(id->unit)) return rules->fog_visibility != 0;
    return !(l.healths && l.healths->Contains(e));
}

// The dots of the objects, units and remembered buildings, gathered by colour.
struct Dots {
    const ECS::Registry& registry;
    const Physics::Grid& grid;
    const SDL_FRect& to;
    int32_t mode;
    // Every dot asks whether the local player sees its entity: the storages that needs found once.
    ECS::Vision::Looks looks;
    TileSight sight{looks};
    const ECS::Storage<C::Building>* buildings = registry.FindStorage<C::Building>();
    const ECS::Storage<C::Worker>* workers = registry.FindStorage<C::Worker>();
    const ECS::Storage<C::Identity>* identities = registry.FindStorage<C::Identity>();
    std::array<SDL_Color, 256> player_colour{};
    std::array<bool, 256> known{};

    SDL_Color ColourOf(uint8_t player) {
        if (!known[player]) player_colour[player] = MinimapColour(player), known[player] = true;
        return player_colour[player];
    }
    void Objects(Buckets& buckets) {
        registry.View<C::Transform, C::MinimapMarker>().Each([&](Entity e, const C::Transform& t, const C::MinimapMarker& m) {
            if (ObjectShows(looks, sight, e, t)) Dot(to, grid, buckets, Palette(m.colour), t.position, 2);
        });
    }
    void Units(Buckets& buckets) {
        const auto unit = [&](Entity e, const C::Transform& t, const C::Owner& o) {
            if (o.player == 0) return;
            const bool building = buildings && buildings->Contains(e);
            const bool mixed = building || (workers && workers->Contains(e));
            if ((mode == 1 && mixed) || (mode == 2 && !mixed)) return;
            if (!ECS::Vision::Shows(looks, e)) return;
            const C::Identity* id = identities ? identities->TryGet(e) : nullptr;
            Dot(to, grid, buckets, ColourOf(o.player), t.position, DotSize(id ? id->unit : -1, building));
        };
        const ECS::Storage<C::Owner>* owners = looks.owners;
        const ECS::Storage<C::Transform>* places = looks.transforms;
        if (!owners || !places || owners->Size() >= places->Size() || owners != registry.FindStorage<C::Owner>() ||
            places != registry.FindStorage<C::Transform>()) {
            registry.View<C::Transform, C::Owner>(ECS::Exclude<C::Dying, C::Corpse>).Each(unit);
            return;
        }
        // The owners drive the view's walk: the same walk, nature's entities (most of them trees) passed
        // over before their place and state are looked up.
        const ECS::Storage<C::Dying>* dying = registry.FindStorage<C::Dying>();
        const ECS::Storage<C::Corpse>* corpses = registry.FindStorage<C::Corpse>();
        const std::span<const Entity> entities = owners->Entities();
        const std::span<const C::Owner> values = owners->Values();
        for (size_t i = entities.size(); i > 0;) {
            --i;
            if (values[i].player == 0) continue;
            const Entity e = entities[i];
            const C::Transform* t = places->TryGet(e);
            if (!t || (dying && dying->Contains(e)) || (corpses && corpses->Contains(e))) continue;
            unit(e, *t, values[i]);
        }
    }
    void Remembered(Buckets& buckets, uint8_t local) {
        registry.View<C::Doppelganger>().Each([&](Entity, const C::Doppelganger& d) {
            if (!d.main || d.player != local || d.owner == 0) return;
            Dot(to, grid, buckets, ColourOf(d.owner), d.position, DotSize(d.unit, true));
        });
    }
};

// The objects' layer, the alerts and the units' layer over the minimap, the layers drawn anew when what
// they show changed; false when the dots cannot come from layers this frame (a minimap at a fraction of
// a pixel or at a scale, a layer that cannot be made, a dot off the layer), and nothing was drawn.
// The layer of the pair with the dots of `key`, drawn by fill (into pixels all clear, false when a dot
// reaches past the layer) when the one drawn last was not of that key; null when it cannot be had.
template <class Fill>
Layer* Refreshed(DotLayer& d, const DotsKey& key, SDL_Renderer* sdl, Fill fill) {
    const bool kept = d.drawn && key == d.key;
    if (!kept) d.turn ^= 1;
    Layer& layer = d.pair[size_t(d.turn)];
    bool remade = false;
    if (!Ensure(layer, sdl, key.w, key.h, remade)) {
        d.drawn = false;
        return nullptr;
    }
    if (!kept || remade) {
        d.key = key;
        std::vector<uint32_t>& pixels = LayerPixels();
        pixels.assign(size_t(key.w) * size_t(key.h), 0);
        d.drawn = fill(pixels);
        if (d.drawn) SDL_UpdateTexture(layer.texture, nullptr, pixels.data(), key.w * 4);
    }
    return d.drawn ? &layer : nullptr;
}

// The objects' print: where each object that shows stands and its colour, in the order they are drawn.
// The layer shows nothing else, so a layer drawn for the same print shows the same dots; an object
// that changes hands or moves in or out of sight within a step changes it, and nothing else does.
uint64_t ObjectsPrint(const ECS::Registry& registry, const ECS::Vision::Looks& looks, const TileSight& sight) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    registry.View<C::Transform, C::MinimapMarker>().Each([&](Entity e, const C::Transform& t, const C::MinimapMarker& m) {
        if (!ObjectShows(looks, sight, e, t)) return;
        mix(uint64_t(t.position.x.raw));
        mix(uint64_t(t.position.y.raw) ^ uint64_t(m.colour) << 56);
    });
    return h;
}

// The objects' layer, the alerts and the units' layer over the minimap, each layer drawn anew when what
// it shows changed; false when the dots cannot come from layers this frame (a minimap at a fraction of
// a pixel or at a scale, a layer that cannot be made, a dot off the layer), and nothing was drawn.
bool DotsFromLayers(ECS::Simulation& world, SDL_Renderer* sdl, Dots& dots, uint32_t now, bool by_steps) {
    MinimapState& st = State();
    const SDL_FRect& to = dots.to;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl, &sx, &sy);
    if (!MinimapDotLayers() || sx != 1 || sy != 1 || to.x != std::floor(to.x) || to.y != std::floor(to.y)) return false;
    const int32_t w = int32_t(to.w) + 2 * kMargin, h = int32_t(to.h) + 2 * kMargin;
    const float x0 = to.x - float(kMargin), y0 = to.y - float(kMargin);
    const ECS::Registry& registry = world.registry;
    const ECS::Vision::Map* map = ECS::Vision::MapOf(registry);
    const uint8_t local = Core::g_local;
    const DotsKey common{&registry, 0, map, 0, map ? int32_t(map->reveal) : 0,
                         map ? map->visibleEverywhere : uint16_t(0), map ? map->exploredEverywhere : uint16_t(0),
                         dots.mode, local, w, h, world.grid.width, world.grid.height, GameSerial(), 0};
    Buckets& buckets = DotBuckets();

    DotsKey objects_key = common;
    if (by_steps) {
        DotsKey at = common;
        at.tick = world.tick;
        at.generation = map ? map->generation : 0;
        if (!st.stepped.found || !(st.stepped.at == at)) {
            st.stepped.print = dots.mode != 1 ? ObjectsPrint(registry, dots.looks, dots.sight) : 0;
            st.stepped.at = at;
            st.stepped.found = true;
        }
        objects_key.print = st.stepped.print;
    } else {
        st.stepped.found = false;
        objects_key.print = dots.mode != 1 ? ObjectsPrint(registry, dots.looks, dots.sight) : 0;
    }
    const Layer* objects = Refreshed(st.objects, objects_key, sdl, [&](std::vector<uint32_t>& pixels) {
        if (dots.mode != 1) dots.Objects(buckets);
        return FillBuckets(buckets, pixels, w, h, x0, y0);
    });
    DotsKey units_key = common;
    units_key.tick = world.tick;
    units_key.generation = map ? map->generation : 0;
    units_key.print = by_steps ? 0 : Fingerprint(registry);
    const Layer* units = Refreshed(st.units, units_key, sdl, [&](std::vector<uint32_t>& pixels) {
        dots.Units(buckets);
        bool inside = FillBuckets(buckets, pixels, w, h, x0, y0);
        if (dots.mode != 1) dots.Remembered(buckets, local);
        return FillBuckets(buckets, pixels, w, h, x0, y0) && inside;
    });
    if (!objects || !units) return false;
    const SDL_FRect layer{x0, y0, float(w), float(h)};
    SDL_RenderCopyF(sdl, objects->texture, nullptr, &layer);
    DrawAlerts(sdl, to, world.grid, now);
    SDL_RenderCopyF(sdl, units->texture, nullptr, &layer);
    return true;
}

} // namespace

uint32_t& GameSerial() {
    static uint32_t serial = 1;
    return serial;
}

bool& MinimapDotLayers() {
    static bool on = true;
    return on;
}

void ForgetMinimap(bool destroy) {
    MinimapState& s = State();
    if (destroy) {
        if (s.ground.texture) SDL_DestroyTexture(s.ground.texture);
        if (s.fog.texture) SDL_DestroyTexture(s.fog.texture);
        for (Layer* layer : {&s.objects.pair[0], &s.objects.pair[1], &s.units.pair[0], &s.units.pair[1]})
            if (layer->texture) SDL_DestroyTexture(layer->texture);
    }
    s = MinimapState{};
}

SDL_FRect MinimapRect(int32_t w, int32_t h) {
    const HudLayout layout = LayoutFor(w, h);
    return SDL_FRect{static_cast<float>(layout[Core::Hud::kMinimapX]), static_cast<float>(layout[Core::Hud::kMinimapY]),
                     static_cast<float>(layout[Core::Hud::kMinimapWidth]),
                     static_cast<float>(layout[Core::Hud::kMinimapHeight])};
}

SDL_FPoint MinimapProject(const SDL_FRect& rect, float tx, float ty, int32_t map_w, int32_t map_h) {
    const float u = map_w > 0 ? tx / static_cast<float>(map_w) : 0, v = map_h > 0 ? ty / static_cast<float>(map_h) : 0;
    return SDL_FPoint{rect.x + rect.w / 2 + (u - v) * rect.w / 2, rect.y + (u + v) * rect.h / 2};
}

bool MinimapUnproject(const SDL_FRect& rect, float px, float py, int32_t map_w, int32_t map_h, float& tx, float& ty) {
    if (!(rect.w > 0) || !(rect.h > 0)) return false;
    const double half_w = double(rect.w) / 2, half_h = double(rect.h) / 2;
    const double u = (double(px) - (double(rect.x) + half_w)) / half_w;
    const double v = (double(py) - double(rect.y)) / half_h;
    const double fx = (u + v) / 2, fy = (v - u) / 2;
    // A point projected onto the edge may land a rounding step outside it: the edge belongs to the map.
    constexpr double kEdge = 1e-5;
    if (!(fx >= -kEdge && fx <= 1 + kEdge && fy >= -kEdge && fy <= 1 + kEdge)) return false;
    tx = static_cast<float>(double(map_w) * std::clamp(fx, 0.0, 1.0));
    ty = static_cast<float>(double(map_h) * std::clamp(fy, 0.0, 1.0));
    return true;
}

SDL_Color MinimapColour(uint8_t player) {
    const int32_t slot = HAL::GraphicCache::Get().ColourSlot(player);
    const std::vector<int32_t>& list = Core::ConfigManager::Get().player_minimap;
    const int32_t index = slot >= 0 && static_cast<size_t>(slot) < list.size() ? list[static_cast<size_t>(slot)] : 0;
    return Palette(PaletteIndex(index));
}

void DrawMinimapIn(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl, const SDL_FRect& rect,
                   const SDL_FRect& view, bool by_steps) {
    if (!sdl || !(rect.w >= 1) || !(rect.h >= 1) || rect.w > 1 << 14 || rect.h > 1 << 14) return;
    const int32_t w_px = static_cast<int32_t>(rect.w), h_px = static_cast<int32_t>(rect.h);
    const Physics::Grid& grid = world.grid;
    if (grid.width <= 0 || grid.height <= 0) return;
    const ECS::Registry& registry = world.registry;
    MinimapState& st = State();
    const uint32_t serial = GameSerial();
    const uint32_t now = HAL::Clock::Ticks();
    const SDL_FRect to{rect.x, rect.y, static_cast<float>(w_px), static_cast<float>(h_px)};

    // 1. Ground.
    bool remade = false;
    if (!Ensure(st.ground, sdl, w_px, h_px, remade)) return;
    if (remade || st.cached_revision != grid.editCount || st.cached_game != serial) {
        st.cached_revision = grid.editCount;
        st.cached_game = serial;
        DrawSamples(st.ground, grid, [&](int32_t x, int32_t y, SDL_Color& c) { return GroundColour(grid, x, y, c); });
    }
    SDL_RenderCopyF(sdl, st.ground.texture, nullptr, &to);

    // 2. Fog, at most 250 ms behind the world.
    if (Ensure(st.fog, sdl, w_px, h_px, remade)) {
        if (remade) st.fog_drawn = 0;
        if (st.fog_game != serial) {
            st.fog_game = serial;
            st.fog_drawn = 0;
        }
        if (st.fog_drawn == 0 || now - st.fog_drawn > 250) {
            st.fog_drawn = now == 0 ? 1 : now;
            const ECS::Vision::Map* map = ECS::Vision::MapOf(registry);
            const uint8_t local = Core::g_local;
            DrawSamples(st.fog, grid, [&](int32_t x, int32_t y, SDL_Color& c) {
                if (!map || ECS::Vision::Visible(map, local, x, y)) return false;
                c = ECS::Vision::Explored(map, local, x, y) ? SDL_Color{0, 0, 0, 110} : SDL_Color{0, 0, 0, 255};
                return true;
            });
        }
        SDL_RenderCopyF(sdl, st.fog.texture, nullptr, &to);
    }

    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    const int32_t mode = HudState().minimap_mode;
    const uint8_t local = Core::g_local;
    FillBatch batch{sdl, SDL_Color{0, 0, 0, 0}};
    FillBatch::Rects().clear();
    Buckets& buckets = DotBuckets();
    Dots dots{registry, grid, to, mode, ECS::Vision::LooksFor(registry, local)};

    // 3. Objects, 4. alerts, 5. units and buildings, 6. buildings remembered in the fog: from the layers
    // while nothing they show changed, else drawn as they are gathered.
    if (!DotsFromLayers(world, sdl, dots, now, by_steps)) {
        if (mode != 1) {
            dots.Objects(buckets);
            buckets.Flush(batch);
        }
        DrawAlerts(sdl, to, grid, now);
        dots.Units(buckets);
        buckets.Flush(batch);
        if (mode != 1) {
            dots.Remembered(buckets, local);
            buckets.Flush(batch);
        }
    }

    // 7. The selection, with the rally marks of the buildings that have them.
    const SDL_Color white = Palette(255);
    registry.View<C::Transform, C::Selectable>().Each([&](Entity e, const C::Transform& t, const C::Selectable& s) {
        if (!s.selected) return;
        const C::Identity* id = registry.TryGet<C::Identity>(e);
        Dot(to, grid, batch, white, t.position, DotSize(id ? id->unit : -1, registry.Has<C::Building>(e)));
        const C::RallyPoint* rally = registry.TryGet<C::RallyPoint>(e);
        if (!rally || !id) return;
        const Core::ConfigManager::UnitInterface* card = Core::ConfigManager::Get().GetUnitInterface(id->unit);
        if (!card || (card->interface_kind != 2 && card->interface_kind != 10)) return;
        FillBatch::Flush(batch);
        SetColour(sdl, white);
        Cross(sdl, MinimapProject(to, Tiles(rally->point.x), Tiles(rally->point.y), grid.width, grid.height), 2);
    });
    FillBatch::Flush(batch);

    // 8. Flares, 9. the camera's view.
    DrawFlares(sdl, to, world, now);
    DrawViewOutline(sdl, to, grid, renderer, view);
    FillBatch::Flush(batch);
}

} // namespace Rendering::UIRenderer
