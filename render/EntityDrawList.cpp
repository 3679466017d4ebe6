/*
 * Turns the state of the world into a sorted list of draw records once a frame, then draws the
 * shadows and the ground-level sprites from it. DrawGroundLevel drives this: it fills a Pass with
 * the frame's view, fog and clock, lets it append records for entities, markers, flags, overlays
 * and placement ghosts, sorts them, and queues the flat part. Standing records stay in the shared
 * list undrawn. Records refer to selection marks by index, so both lists are emptied and refilled
 * together. Tables derived from the art configuration are built on first use and last until
 * ResetEntityState.
 */
#include "render/EntityDrawList.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Media.h"
#include "platform/Clock.h"
#include "platform/GraphicCache.h"
#include "render/ArtOnDemand.h"
#include "render/Ground.h"
#include "render/MarkRings.h"
#include "render/Placement.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/StandingPass.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Serial.h"
#include "sim/world/Simulation.h"
#include "sim/art/Animation.h"
#include "sim/buildings/Buildings.h"
#include "sim/Footprints.h"
#include "sim/buildings/Walls.h"
#include "sim/combat/Garrisons.h"
#include "sim/movement/Navigation.h"
#include "sim/sight/Fog.h"
#include "sim/sight/Vision.h"
#include "sim/units/Orders.h"
#include "sim/units/Selection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace Rendering {

namespace C = ECS::Components;

// Set by DrawGroundLevel to the world's tick times 16, so it follows the simulation and not the
// wall clock.
uint64_t g_game_ms = 0;
const ECS::Registry* g_list_registry = nullptr;
// The serial goes with the registry pointer, because a later registry can be given the same
// address.
uint64_t g_list_world = 0;

// The list lives from one DrawGroundLevel to the next. A record's mark field is an index into
// Marks(), so emptying one list without the other would leave wrong indices.
std::vector<RenderEntry>& Entries() {
    static std::vector<RenderEntry> entries;
    return entries;
}
std::vector<SelectionMark>& Marks() {
    static std::vector<SelectionMark> marks;
    return marks;
}
std::vector<Marker>& Markers() {
    static std::vector<Marker> markers;
    return markers;
}
std::array<FlashSlot, kFlashSlots>& Flashes() {
    static std::array<FlashSlot, kFlashSlots> flashes{};
    return flashes;
}

namespace {

// Entities whose flash is in its lit phase this frame. DrawGroundLevel refills it from the slots
// before any entity is visited.
std::vector<ECS::Entity>& Flashing() {
    static std::vector<ECS::Entity> flashing;
    return flashing;
}

// SLP -> the SLP of its graphic's shadow graphic, from the first graphic (by id) of that SLP that has one.
struct ShadowTable {
    bool built = false;
    std::map<int32_t, int32_t> by_slp;
};
ShadowTable& Shadows() {
    static ShadowTable table;
    return table;
}

int32_t ShadowSlpOf(int32_t slp) {
    ShadowTable& t = Shadows();
    if (!t.built) {
        // Set before the scan, so a configuration without shadows is not searched again for each
        // sprite.
        t.built = true;
        const Core::ArtTables& cfg = Core::ConfigManager::Get();
        const std::vector<Core::ArtTables::UnitGraphic>& table = cfg.graphic_table;
        for (size_t g = 0; g < table.size(); ++g) {
            if (table[g].slp < 0) continue;
            const auto found = cfg.shadow_graphics.find(int32_t(g));
            if (found == cfg.shadow_graphics.end()) continue;
            const int32_t s = found->second;
            // The shadow is given as a graphic id, not a sheet, so it has to index the same table
            // and name a sheet there.
            if (s < 0 || size_t(s) >= table.size() || table[size_t(s)].slp < 0) continue;
            // emplace keeps the entry already there, which is what makes the lowest graphic id
            // win.
            t.by_slp.emplace(table[g].slp, table[size_t(s)].slp);
        }
    }
    const auto found = t.by_slp.find(slp);
    return found == t.by_slp.end() ? -1 : found->second;
}

// Per SLP: 0 unknown, 1 ground level, 2 standing; and the layer of its first graphic.
struct SlpTable {
    bool built = false;
    std::vector<uint8_t> ground;
    // Read for every sprite a frame: sheets in the ground table's range by index, the rest by key.
    std::vector<int32_t> first_layer;  // 0 where no graphic names the sheet
    // Holds every sheet a graphic names, huge ids included; LayerOfSlp turns to it past the end of
    // first_layer.
    std::map<int32_t, int32_t> layer;
};
SlpTable& Slps() {
    static SlpTable table;
    return table;
}
// One pass over the graphics fills all three tables. They differ on sheets shared by several
// graphics: the ground class takes the highest value found, the layer that of the first graphic.
SlpTable& BuiltSlps() {
    SlpTable& t = Slps();
    if (t.built) return t;
    t.built = true;
    const std::vector<Core::ArtTables::UnitGraphic>& table = Core::ConfigManager::Get().graphic_table;
    // Every graphic id counts (the loader keeps them to 65535): the remains' graphics lie far up the table.
    for (size_t g = 0; g < table.size(); ++g) {
        const int32_t slp = table[g].slp;
        if (slp < 0) continue;
        // Sheet ids come from a file: a huge one would ask for a huge table, so those stay unknown.
        if (slp < (1 << 20)) {
            if (size_t(slp) >= t.ground.size()) t.ground.resize(size_t(slp) + 1, 0);
            // Layers up to 10 count as ground and 11 upwards as standing. Because of the max, one
            // standing graphic makes the whole sheet standing, whatever the order of the graphics.
            t.ground[size_t(slp)] = std::max<uint8_t>(t.ground[size_t(slp)], table[g].layer <= 10 ? 1 : 2);
        }
        // The insertion succeeds for a sheet's first graphic alone, so later ones cannot overwrite
        // the vector either. Gaps in the vector hold 0, the same answer LayerOfSlp gives for an
        // unknown sheet.
        if (t.layer.emplace(slp, table[g].layer).second && slp < (1 << 20)) {
            if (size_t(slp) >= t.first_layer.size()) t.first_layer.resize(size_t(slp) + 1, 0);
            t.first_layer[size_t(slp)] = table[g].layer;
        }
    }
    return t;
}

// Each fault is said once for the run, not once a frame.
bool said_depth = false;
bool said_frame = false;

void Once(bool& said, const char* line) {
    if (said) return;
    said = true;
    std::fprintf(stderr, "[Render] %s\n", line);
}

// The raw value has 32 fraction bits, so 6442450944 becomes 1.5. The division is done in double so
// that precision is lost just once, in the final narrowing.
float ToFloat(Core::Fixed32 f) { return float(double(f.raw) / 4294967296.0); }

// The texture holding an atlas row: the band of a banded sheet, else the place's page.
SDL_Texture* TextureAt(const HAL::ArtPlace& place, int32_t row) {
    if (place.bands && !place.bands->empty()) {
        SDL_Texture* texture = nullptr;
        // Needs the bands in rising order of first_row: the last one starting at or before the row
        // wins. With bands at 0 and 2048, row 3000 gets the second. A row before the first band
        // gives null.
        for (const HAL::ArtBand& b : *place.bands) {
            if (b.first_row > row) break;
            texture = b.texture;
        }
        return texture;
    }
    return place.texture;
}

SDL_Rect RectOf(const HAL::GraphicFrame& f) { return SDL_Rect{f.x, f.y, f.width, f.height}; }

// The stored angle of a facing: n angles round the circle, those past the half drawn mirrored.
int64_t AngleIndex(int32_t n, uint8_t facing, bool& mirrored) {
    if (n <= 1) return 0;
    // Rounds to the nearest angle; the modulo wraps facings just short of a full turn back to 0.
    // With n = 8, facing 64 gives 2, facing 250 gives 8 and so 0, and facing 192 gives 6, which is
    // past the half and becomes 2 mirrored.
    int64_t index = ((int64_t(n) * facing + 128) >> 8) % n;
    if (index > n / 2) {
        index = n - index;
        // The flag is set here but not cleared, so callers have to pass it in as false.
        mirrored = true;
    }
    return index;
}

// A frame of zero width is an empty place in the sheet and counts as not drawable.
bool FrameUsable(const HAL::GraphicAtlas* atlas, int32_t frame) {
    return atlas && frame >= 0 && size_t(frame) < atlas->frames.size() && atlas->frames[size_t(frame)].width > 0;
}

// The context of one frame, with methods that append to Entries() and Marks(). DrawGroundLevel
// fills the first six members by position, so their order here matters, and sets the others by
// name. It holds references, so it must not outlive the call that makes it.
struct Pass {
    ECS::Simulation& world;
    ECS::Registry& reg;
    Renderer& renderer;
    HAL::GraphicCache& cache;
    const Core::ArtTables& cfg;
    const ECS::Data& data;
    const ECS::Vision::Map* fog = nullptr;  // null: nothing is fogged
    ECS::Vision::Looks looks{};             // the local player's, found once a pass
    uint8_t local = 0;
    // In the units of ScreenX and ScreenY, which are pixels before zoom, relative to the camera.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;   // the view box
    SDL_Color flash{255, 255, 255, 255};
    // Read once for the frame, so animations and ages in one list agree with each other.
    uint32_t now = 0;

    bool InBox(float sx, float sy) const { return sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1; }

    // One tile along x goes 48 right and 24 down, one along y goes 48 left and 24 down. With the
    // camera at 0 and flat ground at height 0, tile (10, 4) lands at (288, 336).
    float ScreenX(float x, float y) const { return (x - y) * 48 - renderer.camera_x; }
    float ScreenY(float x, float y) const {
        return (x + y) * 24 - renderer.camera_y - Ground::HeightPx(world.grid, x, y);
    }

    // A record enters the list only with a finite depth, so the sort always has a total order.
    void Add(const RenderEntry& entry) {
        if (!std::isfinite(entry.depth)) {
            Once(said_depth, "a draw record whose depth is not a number was left out");
            return;
        }
        Entries().push_back(entry);
    }

    // Answers 1 when the local player does not currently see the entity's tile. Without a fog map,
    // or without a position, the answer is 0.
    uint8_t FoggedOf(ECS::Entity e) const {
        if (!fog || e == ECS::kNull) return 0;
        ECS::Entity whole = e;
        // A part is judged by the tile of its whole, so the parts of one building do not fog
        // separately.
        if (const C::PartOf* part = reg.TryGet<C::PartOf>(e); part && reg.Valid(part->whole)) whole = part->whole;
        const C::Transform* t = reg.TryGet<C::Transform>(whole);
        if (!t) return 0;
        return ECS::Vision::Visible(fog, local, C::TileOf(t->position.x), C::TileOf(t->position.y)) ? 0 : 1;
    }

    bool IsFlashing(ECS::Entity e) const {
        const std::vector<ECS::Entity>& f = Flashing();
        return std::find(f.begin(), f.end(), e) != f.end();
    }

    // Appends the ring and hit-point bar data for an entity and returns its index for
    // RenderEntry::mark. A mark is made for selected and for flashing entities alike, but the bar
    // is for selected ones alone.
    int32_t CollectMark(ECS::Entity e, float sx, float sy, bool selected, bool flashing) {
        SelectionMark m;
        const C::Identity* id = reg.TryGet<C::Identity>(e);
        if (id && ECS::Walls::IsGate(data, id->unit)) {
            const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, id->unit);
            // Moves a gate's mark from its anchor to the middle of its footprint. Bounds 0 to 3 in
            // x and 0 to 0 in y give (1.5, 0), which shifts the mark by 72 right and 36 down.
            const float ox = float(f.minX + f.maxX) * 0.5f, oy = float(f.minY + f.maxY) * 0.5f;
            sx += (ox - oy) * 48;
            sy += (ox + oy) * 24;
        }
        m.x = int32_t(std::lround(sx));
        m.y = int32_t(std::lround(sy));
        bool allowed = true;
        if (id) {
            const C::Owner* owner = reg.TryGet<C::Owner>(e);
            const int32_t art = ECS::Players::ArtOf(reg, owner ? owner->player : 0, id->unit);
            // The player's own art for the unit is tried first, then the plain unit id. With
            // neither, the mark keeps its default sizes.
            const Core::ArtTables::UnitInterface* card = cfg.GetUnitInterface(art);
            if (!card) card = cfg.GetUnitInterface(id->unit);
            if (card) {
                m.size_a = card->outline[0];
                m.size_b = card->outline[1];
                m.ellipse = card->obstruction == 5 ? 1 : 0;
                m.bar_height = card->hp_bar_height;
                const int32_t se = card->selection_effect;
                // This governs the bar alone; the mark itself is still added for other selection
                // effects.
                allowed = se == 0 || se == 1 || se == 5;
            }
        }
        if (const C::Health* h = reg.TryGet<C::Health>(e)) {
            m.hit_points = h->hitPoints;
            m.maximum = h->maximum;
            m.bar = allowed && selected ? 1 : 0;
        }
        const C::Selectable* sel = reg.TryGet<C::Selectable>(e);
        m.group = selected && sel ? sel->group : 0;
        // The flash colour replaces the mark's default colour, also when the entity is selected.
        if (flashing) {
            m.r = flash.r;
            m.g = flash.g;
            m.b = flash.b;
        }
        Marks().push_back(m);
        return int32_t(Marks().size() - 1);
    }

    // Adds one record for each drawable piece. base is a copy holding the shared depth, anchor,
    // fog and selection, so the pieces stay together in the sort and their layer decides the order
    // among them.
    void Pieces(ECS::Entity e, const C::Sprite& s, const C::SpritePieces& pieces, RenderEntry base, bool flashing) {
        const int32_t player = ColourOf(reg, e);
        // The count is separate from the array's size, so it is cut to what the array can hold.
        const int32_t count = std::min(pieces.count, int32_t(pieces.pieces.size()));
        bool marked = false;
        for (int32_t i = 0; i < count; ++i) {
            const C::SpritePiece& p = pieces.pieces[size_t(i)];
            if (p.art < 0) continue;
            const HAL::GraphicAtlas* atlas = cache.GetAtlas(uint32_t(p.art));
            if (!atlas) continue;
            const HAL::ArtPlace art = cache.Art(uint32_t(p.art), player);
            HAL::ArtPlace shadow;
            // A sheet without an art texture may still have a shadow; such a piece becomes a
            // record with a shadow and no sprite. With neither, the piece is skipped.
            if (!art.texture) {
                shadow = cache.Shadow(uint32_t(p.art));
                if (!shadow.texture) continue;
            }
            const DrawnFrame drawn = PieceFrameOf(s, p);
            const bool mirrored = drawn.mirrored;
            const int64_t wide = drawn.frame;
            if (wide < 0 || wide >= int64_t(atlas->frames.size())) continue;
            const int32_t frame = int32_t(wide);
            if (!FrameUsable(atlas, frame)) continue;
            const HAL::GraphicFrame& fr = atlas->frames[size_t(frame)];
            // Pieces of order 87 or less ignore the sprite's lift and stay on the ground while the
            // others rise.
            const float lift = p.order > 87 ? float(s.lift) : 0.0f;
            // Mirroring turns the frame round inside its own width, so the hotspot is measured
            // from the other side: width 60 with hotspot 20 gives 40.
            const float hx = mirrored ? float(fr.width - fr.hotspot_x) : float(fr.hotspot_x);
            const SDL_FRect dest{base.anchor_x + float(p.offsetX) - hx, base.anchor_y + float(p.offsetY) - float(fr.hotspot_y) - lift,
                                 float(fr.width), float(fr.height)};
            RenderEntry r = base;
            if (!art.texture) {
                r.shadow_texture = TextureAt(shadow, fr.y);
                r.shadow_source = shadow.On(RectOf(fr));
                r.shadow_destination = dest;
                r.shadow_mirrored = mirrored;
                r.layer = base.layer;
                Add(r);
                continue;
            }
            r.texture = TextureAt(art, fr.y);
            r.source = art.On(RectOf(fr));
            r.destination = dest;
            r.mirrored = mirrored;
            r.layer = p.order + base.layer;
            r.ground_level = GroundLevel(p.art) ? 1 : 0;
            r.player = player;
            r.atlas = atlas;
            r.frame = frame;
            const HAL::ArtPlace outline = cache.Outline(uint32_t(p.art));
            if (outline.texture) {
                r.outline_texture = TextureAt(outline, fr.y);
                r.outline_source = outline.On(RectOf(fr));
            }
            // The mark goes on the first piece drawn with its own art, so an entity of many pieces
            // gets one ring and one bar. Shadow-only pieces have left the loop body by now and
            // cannot carry it.
            if (!marked && (r.selected || flashing)) {
                r.mark = CollectMark(e, r.anchor_x, r.anchor_y, r.selected, flashing);
                marked = true;
            }
            Add(r);
        }
    }

    // A sheet not placed yet and past the frame's budget: another of the unit's own sheets stands in, at
    // the first frame of the facing, until the wanted one is placed.
    void StandIn(ECS::Entity e, const C::Sprite& s, int32_t player, const HAL::GraphicAtlas*& atlas, int32_t& sheet,
                 int32_t& drawn, bool& mirrored) {
        const ArtOnDemand::StandIn in = ArtOnDemand::For(reg, e, s.art, player);
        // An art without a kind names an exact sheet, frame and mirroring, which are taken as they
        // are. If its frame is not usable, the caller's values stay as they were.
        if (in.art >= 0 && in.kind < 0) {
            if (const HAL::GraphicAtlas* last = cache.GetAtlas(uint32_t(in.art)); last && FrameUsable(last, in.frame)) {
                atlas = last;
                sheet = in.art;
                drawn = in.frame;
                mirrored = in.mirrored;
            }
            return;
        }
        // With a kind, the sheet belongs to one of the entity's animations, and the frame is
        // worked out below from that animation's own counts.
        const C::Animation* set = in.kind >= 0 ? reg.TryGet<C::Animation>(e) : nullptr;
        const HAL::GraphicAtlas* other = set ? cache.GetAtlas(uint32_t(in.art)) : nullptr;
        if (!other) return;
        const int64_t per = std::max(set->frames[size_t(in.kind)], 1);
        // How many angles the sheet really holds, at least one. With 30 frames at 10 an angle
        // there are 3, so a wanted index 4 is cut to 2 and frame 20 is drawn.
        const int64_t stored = std::max<int64_t>(int64_t(other->frames.size()) / per, 1);
        bool flip = false;
        const int64_t index = std::min(AngleIndex(set->angles[size_t(in.kind)], s.facing, flip), stored - 1);
        atlas = other;
        sheet = in.art;
        drawn = int32_t(index * per);
        mirrored = flip;
    }

    // Builds the record of one entity in stages: cheap culling, visibility, then one of three
    // forms (pieces, a bare shadow, or a sprite with its shadow and outline). The culls come first
    // because most of the cost lies in the atlas and component lookups after them.
    void Entity(ECS::Entity e, const C::Transform& t, C::Sprite& s, float alpha) {
        // alpha 0 gives the previous position and 1 the current one, so movement looks smooth
        // between simulation ticks.
        float x = ToFloat(t.previous.x) + (ToFloat(t.position.x) - ToFloat(t.previous.x)) * alpha;
        float y = ToFloat(t.previous.y) + (ToFloat(t.position.y) - ToFloat(t.previous.y)) * alpha;
        const float sx0 = (x - y) * 48 - renderer.camera_x;
        // A rough test with wide margins, made before the art offset and ground height are known.
        // There is no test against the lower edge, because ground height is subtracted from screen
        // y and can lift a point from below the view into it.
        if (sx0 + 384 < x0 || sx0 - 384 > x1 || (x + y) * 24 - renderer.camera_y + 192 < y0) return;
        float dx = 0, dy = 0;
        EntityRenderer::ArtOffset(reg, e, dx, dy);
        x += dx;
        y += dy;
        const float sx = ScreenX(x, y), sy = ScreenY(x, y);
        if (!InBox(sx, sy)) return;
        if (!ECS::Vision::Shows(looks, e)) return;

        RenderEntry r;
        // The depth uses the point after the art offset and leaves height out, so a hill does not
        // change what stands in front of what.
        r.depth = x + y;
        r.entity = e;
        r.anchor_x = sx;
        r.anchor_y = sy;
        r.layer = LayerOfSlp(s.art);
        const C::Selectable* sel = reg.TryGet<C::Selectable>(e);
        r.selected = sel ? sel->selected : 0;
        const bool flashing = IsFlashing(e);
        r.fogged = FoggedOf(e);

        if (const C::SpritePieces* pieces = reg.TryGet<C::SpritePieces>(e)) {
            // An entity with pieces ends here even when its count is 0; its own sprite art is not
            // used as a fallback.
            if (pieces->count >= 1) Pieces(e, s, *pieces, r, flashing);
            return;
        }

        const HAL::GraphicAtlas* atlas = s.art >= 0 ? cache.GetAtlas(uint32_t(s.art)) : nullptr;
        // Without an atlas the count passed is -1, which tells FrameOf not to limit the angle.
        const DrawnFrame chosen = FrameOf(s, atlas ? int64_t(atlas->frames.size()) : -1);
        const int64_t wide = chosen.frame;
        bool mirrored = chosen.mirrored;
        // Wide results are squeezed into 32 bits; a negative one becomes -1, which FrameUsable
        // rejects.
        const int32_t frame = int32_t(std::clamp<int64_t>(wide, -1, INT32_MAX));
        // Written back into the component, which is why the sprite is not const here. Culled
        // entities and those with pieces keep the values they had.
        s.renderValueA = frame;
        s.renderFlag = mirrored ? 1 : 0;

        // A sprite that is itself a shadow uses frame 0 of its sheet and gets neither mark nor
        // placeholder box. If its art is not ready it is left out.
        if (s.shadow) {
            if (!atlas || atlas->frames.empty() || atlas->frames[0].width <= 0) return;
            const HAL::ArtPlace place = cache.Shadow(uint32_t(s.art));
            if (!place.texture) return;
            HAL::GraphicFrame fr = atlas->frames[0];
            // Cutting the frame moves the hotspot by the same amount, so the remaining part stays
            // where it was on screen: hotspot 30 with a crop at 10 becomes 20.
            if (s.cropWidth > 0) {
                fr.x += s.cropX;
                fr.y += s.cropY;
                fr.width = s.cropWidth;
                fr.height = s.cropHeight;
                fr.hotspot_x -= s.cropX;
                fr.hotspot_y -= s.cropY;
            }
            const float hx = mirrored ? float(fr.width - fr.hotspot_x) : float(fr.hotspot_x);
            r.shadow_texture = TextureAt(place, fr.y);
            r.shadow_source = place.On(RectOf(fr));
            r.shadow_destination = SDL_FRect{sx - hx, sy - float(fr.hotspot_y), float(fr.width), float(fr.height)};
            r.shadow_mirrored = mirrored;
            Add(r);
            return;
        }

        r.player = ColourOf(reg, e);
        // Kept apart from frame because StandIn may replace them, while the shadow further down
        // still follows the sprite's own frame.
        int32_t sheet = s.art, drawn = frame;
        // Asked also for sprites with no art id. One that has an id but no atlas goes straight to
        // the placeholder box.
        if (atlas || s.art < 0) StandIn(e, s, r.player, atlas, sheet, drawn, mirrored);
        const HAL::ArtPlace place = atlas ? cache.Art(uint32_t(sheet), r.player) : HAL::ArtPlace{};
        if (!place.texture || !FrameUsable(atlas, drawn)) {
            // Reported when the sheet is placed but the frame is not in it; a sheet still without
            // a texture gives a box silently.
            if (atlas && place.texture) Once(said_frame, "a sprite frame past its sheet is drawn as a box");
            r.box_colour = s.colour;
            r.box_width = float(s.placeholderWidth);
            r.box_height = float(s.placeholderHeight);
        } else {
            const HAL::GraphicFrame& fr = atlas->frames[size_t(drawn)];
            const float hx = mirrored ? float(fr.width - fr.hotspot_x) : float(fr.hotspot_x);
            r.texture = TextureAt(place, fr.y);
            r.source = place.On(RectOf(fr));
            r.ground_level = GroundLevel(sheet) ? 1 : 0;
            r.atlas = atlas;
            r.frame = drawn;
            r.mirrored = mirrored;
            // lift raises the sprite here but is left out of the shadow's destination below, so
            // the shadow stays on the ground.
            r.destination = SDL_FRect{sx - hx, sy - float(fr.hotspot_y) - float(s.lift), float(fr.width), float(fr.height)};
            ArtOnDemand::Drawn(e, sheet, drawn, mirrored, r.player);
            const HAL::ArtPlace outline = cache.Outline(uint32_t(sheet));
            if (outline.texture) {
                r.outline_texture = TextureAt(outline, fr.y);
                r.outline_source = outline.On(RectOf(fr));
            }
            // The answer, -1 for none included, is kept in the sprite to spare a map search each
            // frame. It holds for the art at that moment, so changing the art requires clearing
            // shadowKnown.
            if (!s.shadowKnown) {
                s.shadowArt = ShadowSlpOf(s.art);
                s.shadowKnown = 1;
            }
            if (s.shadowArt >= 0) {
                const HAL::GraphicAtlas* satlas = cache.GetAtlas(uint32_t(s.shadowArt));
                const HAL::ArtPlace splace = satlas ? cache.Shadow(uint32_t(s.shadowArt)) : HAL::ArtPlace{};
                if (satlas && splace.texture && !satlas->frames.empty()) {
                    // A shadow sheet may have fewer frames than the sprite's; past its end frame 0
                    // is used. A frame of -1 turns into a huge size_t and also ends at 0.
                    const size_t sf = size_t(frame) < satlas->frames.size() ? size_t(frame) : 0;
                    const HAL::GraphicFrame& sfr = satlas->frames[sf];
                    if (sfr.width > 0) {
                        // A separate shadow sheet is drawn unmirrored; the mirroring is followed
                        // just when the shadow lies in the sprite's own sheet.
                        const bool smirror = s.shadowArt == s.art && mirrored;
                        const float shx = smirror ? float(sfr.width - sfr.hotspot_x) : float(sfr.hotspot_x);
                        r.shadow_texture = TextureAt(splace, sfr.y);
                        r.shadow_source = splace.On(RectOf(sfr));
                        r.shadow_destination = SDL_FRect{sx - shx, sy - float(sfr.hotspot_y), float(sfr.width), float(sfr.height)};
                        r.shadow_mirrored = smirror ? 1 : 0;
                    }
                }
            }
        }
        // Outside the branches above, so an entity drawn as a box also gets its mark.
        if (r.selected || flashing) r.mark = CollectMark(e, sx, sy, r.selected, flashing);
        Add(r);
    }

    // A graphic drawn at a tile point (markers and flags): standing, never mirrored.
    void GraphicAt(int32_t g, float x, float y, int32_t frame, int32_t player) {
        const std::vector<Core::ArtTables::UnitGraphic>& table = cfg.graphic_table;
        if (g < 0 || size_t(g) >= table.size() || table[size_t(g)].slp < 0) return;
        const int32_t slp = table[size_t(g)].slp;
        const HAL::GraphicAtlas* atlas = cache.GetAtlas(uint32_t(slp));
        if (!atlas || frame < 0 || size_t(frame) >= atlas->frames.size()) return;
        const HAL::ArtPlace place = cache.Art(uint32_t(slp), player);
        const HAL::GraphicFrame& fr = atlas->frames[size_t(frame)];
        // Frames less than two pixels wide are treated as empty.
        if (!place.texture || fr.width < 2) return;
        const float sx = ScreenX(x, y), sy = ScreenY(x, y);
        if (!InBox(sx, sy)) return;
        RenderEntry r;
        r.depth = x + y;
        r.texture = TextureAt(place, fr.y);
        r.source = place.On(RectOf(fr));
        r.atlas = atlas;
        r.frame = frame;
        r.player = player;
        r.anchor_x = sx;
        r.anchor_y = sy;
        r.destination = SDL_FRect{sx - float(fr.hotspot_x), sy - float(fr.hotspot_y), float(fr.width), float(fr.height)};
        Add(r);
    }

    // At least 1, also for an unknown graphic, because the result is used as a divisor.
    int32_t FrameCountOf(int32_t g) const {
        const std::vector<Core::ArtTables::UnitGraphic>& table = cfg.graphic_table;
        if (g < 0 || size_t(g) >= table.size()) return 1;
        return std::max(table[size_t(g)].frame_count, 1);
    }

    void MarkersAndFlags() {
        std::vector<Marker>& markers = Markers();
        // At least 1, since ages are divided by it.
        const uint32_t mt = uint32_t(std::max(cfg.GetFrameMs(kMarkerGraphic, 60), 1));
        const uint32_t mn = uint32_t(FrameCountOf(kMarkerGraphic));
        // A marker plays from the first frame that shows it: on a slow frame the click's own frame comes
        // later than the marker's whole animation, and a player would never see the order acknowledged.
        for (Marker& m : markers)
            if (!m.drawn) m = Marker{m.x, m.y, now, true};
        // Finished markers go before the drawing, which keeps the frame number below the count: at
        // 60 ms and 10 frames a marker leaves at age 600. The unsigned subtraction still gives the
        // right age when the tick counter wraps round.
        markers.erase(std::remove_if(markers.begin(), markers.end(),
                                     [&](const Marker& m) { return (now - m.tick) / mt >= mn; }),
                      markers.end());
        for (const Marker& m : markers) GraphicAt(kMarkerGraphic, m.x, m.y, int32_t((now - m.tick) / mt), local);

        const uint32_t ft = uint32_t(std::max(cfg.GetFrameMs(kFlagGraphic, 100), 1));
        // Taken from the clock alone, so the flags wave in step: at 100 ms and 8 frames, time 1250
        // gives 12 and so frame 4.
        const int32_t frame = int32_t((now / ft) % uint32_t(FrameCountOf(kFlagGraphic)));
        reg.View<const C::RallyPoint, const C::Selectable, const C::Owner>().Each(
            [&](ECS::Entity, const C::RallyPoint& rp, const C::Selectable& sel, const C::Owner& o) {
                // Flags show for the local player's own selected entities; selected ones of
                // another player get none.
                if (!sel.selected || o.player != local) return;
                GraphicAt(kFlagGraphic, ToFloat(rp.point.x), ToFloat(rp.point.y), frame, o.player);
            });
        reg.View<const C::Waypoints, const C::Selectable, const C::Owner>().Each(
            [&](ECS::Entity e, const C::Waypoints& w, const C::Selectable& sel, const C::Owner& o) {
                if (!sel.selected || o.player != local) return;
                // The current destination is not taken from the waypoint list, so it gets its own
                // flag before the waypoints.
                if (const C::Path* path = reg.TryGet<C::Path>(e); path && path->destinationSet)
                    GraphicAt(kFlagGraphic, ToFloat(path->destination.x), ToFloat(path->destination.y), frame, o.player);
                const size_t n = std::min<size_t>(w.count, w.points.size());
                for (size_t i = 0; i < n; ++i)
                    GraphicAt(kFlagGraphic, ToFloat(w.points[i].x), ToFloat(w.points[i].y), frame, o.player);
            });
    }

    // One overlay graphic (or its deltas) over entity e at tile point (x, y).
    void OverlayGraphic(ECS::Entity e, int32_t g, float x, float y, float sx, float sy, bool building) {
        const std::vector<Core::ArtTables::UnitGraphic>& table = cfg.graphic_table;
        const int32_t player = ColourOf(reg, e);
        auto one = [&](int32_t graphic, int32_t k, bool delta, int32_t ox, int32_t oy) {
            if (graphic < 0 || size_t(graphic) >= table.size() || table[size_t(graphic)].slp < 0) return;
            const int32_t slp = table[size_t(graphic)].slp;
            const HAL::GraphicAtlas* atlas = cache.GetAtlas(uint32_t(slp));
            if (!atlas || atlas->frames.empty()) return;
            int32_t ms = cfg.GetFrameMs(graphic, 100);
            // A missing frame time becomes 100 for a delta and 1 for a single graphic, so the
            // division below cannot be by zero.
            if (ms <= 0) ms = delta ? 100 : 1;
            const uint32_t n = uint32_t(atlas->frames.size());
            // Each delta starts 7 frames after the one before it, so copies of one graphic do not
            // animate in step. With k = 2, time 1000, 100 ms and 8 frames, 14 + 10 = 24 gives
            // frame 0.
            const int32_t frame = int32_t((uint64_t(7) * uint64_t(k) + now / uint32_t(ms)) % n);
            const HAL::GraphicFrame& fr = atlas->frames[size_t(frame)];
            const HAL::ArtPlace place = cache.Art(uint32_t(slp), player);
            if (!place.texture || fr.width <= 0) return;
            RenderEntry r;
            // Three extra tiles of depth put the overlay in front of the building's sprites; the
            // layer then settles ties at equal depth.
            r.depth = x + y + (building ? 3.0f : 0.0f);
            r.layer = 1000;
            r.entity = e;
            r.player = player;
            r.fogged = FoggedOf(e);
            r.texture = TextureAt(place, fr.y);
            r.source = place.On(RectOf(fr));
            r.atlas = atlas;
            r.frame = frame;
            r.anchor_x = sx;
            r.anchor_y = sy;
            r.destination = SDL_FRect{sx + float(ox) - float(fr.hotspot_x), sy + float(oy) - float(fr.hotspot_y),
                                      float(fr.width), float(fr.height)};
            Add(r);
        };
        const std::vector<Core::Media::Delta>& deltas = Core::Media::DeltasOf(g);
        // Deltas replace the graphic itself; a delta with a negative graphic id stands for g,
        // drawn at the delta's offset.
        if (!deltas.empty()) {
            for (size_t k = 0; k < deltas.size(); ++k)
                one(deltas[k].graphic < 0 ? g : deltas[k].graphic, int32_t(k), true, deltas[k].x_offset, deltas[k].y_offset);
        } else {
            one(g, 0, false, 0, 0);
        }
    }

    // Adds the damage graphic, the garrison graphic or both. The two component checks come before
    // the visibility and rules lookups, so undamaged and empty entities leave early.
    void Overlay(ECS::Entity e, float alpha) {
        const C::Owner* owner = reg.TryGet<C::Owner>(e);
        const C::Identity* id = reg.TryGet<C::Identity>(e);
        const C::Transform* t = reg.TryGet<C::Transform>(e);
        if (!owner || !id || !t) return;
        const C::Building* b = reg.TryGet<C::Building>(e);
        // A building under construction gets no overlay, however low its hit points are.
        if (b && b->complete != 1) return;
        const C::Health* h = reg.TryGet<C::Health>(e);
        // Requires the Building component, so a damaged unit shows nothing here; a unit can still
        // show its garrison graphic.
        const bool damaged = b && h && h->maximum > 0 && h->hitPoints < h->maximum;
        const C::Garrison* garrison = reg.TryGet<C::Garrison>(e);
        const bool garrisoned = garrison && !garrison->inside.empty();
        if (!damaged && !garrisoned) return;
        if (!ECS::Vision::Shows(looks, e)) return;
        const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(reg, owner->player, id->unit);
        if (!rules) return;
        int32_t damage = -1;
        if (damaged) {
            // Percent of hit points lost, in 64 bits so the product cannot overflow: 1800 of 2400
            // gives 100 - 75 = 25. The division rounds down, so 299 of 300 already counts as 1.
            const int64_t d = 100 - int64_t(h->hitPoints) * 100 / h->maximum;
            int32_t threshold = -1;
            const int32_t n = std::clamp(rules->damage_graphic_count, 0, Core::Rules::kMaxDamageGraphics);
            for (int32_t i = 0; i < n; ++i) {
                const int32_t at = rules->damage_graphics[size_t(i)].damage_percent;
                // Picks the highest threshold reached, in whatever order the rules list them: with
                // 25, 50 and 75, a loss of 60 takes the graphic for 50. On equal thresholds the
                // first stays.
                if (at <= d && at > threshold) {
                    damage = rules->damage_graphics[size_t(i)].graphic;
                    threshold = at;
                }
            }
        }
        const int32_t garrison_graphic = garrisoned && rules->garrison_graphic >= 0 ? rules->garrison_graphic : -1;
        if (damage < 0 && garrison_graphic < 0) return;
        float x = 0, y = 0;
        // Buildings use their current position plus annex and art offsets. Other entities are
        // interpolated just as in Entity, so the overlay keeps to the moving sprite.
        if (b) {
            x = ToFloat(t->position.x);
            y = ToFloat(t->position.y);
            const int32_t art = ECS::Players::ArtOf(reg, owner->player, id->unit);
            const std::vector<Core::ArtTables::Annex>* annexes = cfg.GetAnnexes(art);
            if (!annexes) annexes = cfg.GetAnnexes(id->unit);
            if (annexes) {
                for (const Core::ArtTables::Annex& a : *annexes) {
                    // The list may name other units too; the first entry for this unit or its art
                    // gives the offset and ends the search.
                    if (a.unit != id->unit && a.unit != art) continue;
                    x += ToFloat(a.dx_exact);
                    y += ToFloat(a.dy_exact);
                    break;
                }
            }
            float dx = 0, dy = 0;
            EntityRenderer::ArtOffset(reg, e, dx, dy);
            x += dx;
            y += dy;
        } else {
            x = ToFloat(t->previous.x) + (ToFloat(t->position.x) - ToFloat(t->previous.x)) * alpha;
            y = ToFloat(t->previous.y) + (ToFloat(t->position.y) - ToFloat(t->previous.y)) * alpha;
        }
        const float sx = ScreenX(x, y), sy = ScreenY(x, y);
        if (!InBox(sx, sy)) return;
        if (damage >= 0) OverlayGraphic(e, damage, x, y, sx, sy, b != nullptr);
        if (garrison_graphic >= 0) OverlayGraphic(e, garrison_graphic, x, y, sx, sy, b != nullptr);
    }

    // Adds the preview of a building being placed, after the entities. The shared piece list is
    // emptied first, so it is empty of old pieces also when there is nothing to place.
    void Ghosts() {
        std::vector<Placement::Piece>& pieces = Placement::Pieces();
        pieces.clear();
        Placement::Outline outline;
        if (!Placement::Collect(world, renderer, pieces, outline)) return;
        for (const Placement::Piece& p : pieces) {
            // Relies on Placement::Collect to hand out pieces with an atlas and a frame inside it;
            // neither is checked here.
            const HAL::GraphicFrame& fr = p.atlas->frames[size_t(p.frame)];
            RenderEntry r;
            r.depth = p.x + p.y;
            r.anchor_x = ScreenX(p.x, p.y);
            r.anchor_y = ScreenY(p.x, p.y);
            r.texture = TextureAt(p.place, fr.y);
            r.source = p.place.On(RectOf(fr));
            r.destination = SDL_FRect{r.anchor_x - float(fr.hotspot_x), r.anchor_y - float(fr.hotspot_y), float(fr.width),
                                      float(fr.height)};
            r.atlas = p.atlas;
            r.frame = p.frame;
            r.player = local;
            // 1 for an allowed piece, 2 for the main piece when refused, 3 for the other refused
            // pieces.
            r.ghost_kind = p.allowed ? 1 : (p.main ? 2 : 3);
            Add(r);
        }
        if (outline.shown) {
            Marks().push_back(outline.mark);
            // The outline has no sprite: its record carries a mark and a depth, so that the mark
            // takes its place in the sort.
            RenderEntry r;
            r.depth = outline.depth;
            r.mark = int32_t(Marks().size() - 1);
            Add(r);
        }
    }
};

} // namespace

// Sorts back to front by depth, then by layer, so a high layer does not bring a record in front of
// a nearer one. Equal textures are put side by side next, and the entity id makes the order of the
// rest steady from frame to frame.
bool DrawsBefore(const RenderEntry& a, const RenderEntry& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.layer != b.layer) return a.layer < b.layer;
    // The built-in < on unrelated pointers has no guaranteed order; std::less does give a total
    // one, which std::sort needs.
    if (a.texture != b.texture) return std::less<const void*>{}(a.texture, b.texture);
    return ECS::RawOf(a.entity) < ECS::RawOf(b.entity);
}

namespace {

// The records are large: their indices are sorted and the records moved once. The sort makes the
// same comparisons as one of the records themselves, so ties fall as they did.
void SortForDrawing(std::vector<RenderEntry>& entries) {
    // Both buffers are static to keep their memory between frames, so two sorts must not run at
    // once.
    static std::vector<uint32_t> order;
    static std::vector<RenderEntry> sorted;
    order.resize(entries.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return DrawsBefore(entries[a], entries[b]); });
    sorted.clear();
    for (const uint32_t i : order) sorted.push_back(entries[i]);
    // Exchanges the buffers but not the vector objects, so a reference to the list taken before
    // the sort now sees the sorted records.
    entries.swap(sorted);
}

} // namespace

// Drops everything that refers to a world or an art configuration. Entity handles in the flash
// slots and cached sheet numbers would otherwise be carried over to the next one.
void ResetEntityState() {
    Entries().clear();
    Marks().clear();
    Markers().clear();
    Flashes().fill(FlashSlot{});
    Flashing().clear();
    Placement::Pieces().clear();
    // A fresh table has built set to false, so the next lookup scans the configuration again.
    Shadows() = ShadowTable{};
    Slps() = SlpTable{};
    g_game_ms = 0;
    g_list_registry = nullptr;
    g_list_world = 0;
    said_depth = said_frame = false;
    ArtOnDemand::Reset();
}

// Unknown sheets answer false and are thus treated as standing.
bool GroundLevel(int32_t slp) {
    const SlpTable& t = BuiltSlps();
    return slp >= 0 && size_t(slp) < t.ground.size() && t.ground[size_t(slp)] == 1;
}

int32_t LayerOfSlp(int32_t slp) {
    const SlpTable& t = BuiltSlps();
    if (slp >= 0 && size_t(slp) < t.first_layer.size()) return t.first_layer[size_t(slp)];
    const auto found = t.layer.find(slp);
    return found == t.layer.end() ? 0 : found->second;
}

// Wide arithmetic: the fields come from saved games as well, and may hold anything.
DrawnFrame FrameOf(const C::Sprite& s, int64_t stored) {
    DrawnFrame d{int64_t(s.fixedFrame) + s.frame, s.flip != 0};
    if (!s.oriented) return d;
    d.mirrored = false;
    int64_t index = AngleIndex(s.angleCount, s.facing, d.mirrored);
    const int64_t per = std::max(s.frameCount, 1);
    // Limits the angle to what the sheet holds; a negative count means unknown and skips this.
    // With 10 frames an angle, index 2 and frame 4 give 24, but a sheet of 20 frames holds 2
    // angles, so index 1 and frame 14 are used.
    if (stored >= 0) index = std::min(index, std::max<int64_t>(stored / per, 1) - 1);
    d.frame = index * per + s.frame;
    return d;
}

DrawnFrame PieceFrameOf(const C::Sprite& s, const C::SpritePiece& p) {
    DrawnFrame d;
    const int64_t index = AngleIndex(p.angles, s.facing, d.mirrored);
    const int64_t f = std::max(p.frames, 1);
    // The sprite's frame is wrapped to the piece's own length, and the double modulo keeps
    // negative frames in range: with 10 frames, 13 gives 3 and -1 gives 9. The angle is not
    // limited here; Pieces checks the result against the sheet.
    d.frame = (((int64_t(s.frame) % f) + f) % f) + index * f;
    return d;
}

// An entity without an owner takes the owner stored in its Doppelganger, unless that is 0; the
// remaining ones get player 1.
int32_t ColourOf(const ECS::Registry& registry, ECS::Entity e) {
    if (const C::Owner* o = registry.TryGet<C::Owner>(e)) return o->player;
    if (const C::Doppelganger* d = registry.TryGet<C::Doppelganger>(e); d && d->owner != 0) return d->owner;
    return 1;
}

namespace EntityRenderer {

void AddMoveMarker(float x, float y) {
    std::vector<Marker>& markers = Markers();
    while (markers.size() >= kMaxMarkers) markers.erase(markers.begin());
    // Added without a start time: MarkersAndFlags starts its clock when it first meets the marker.
    // At the limit the oldest markers have just made room.
    markers.push_back(Marker{x, y});
}

void Flash(const ECS::Registry& registry, ECS::Entity e, bool exclusive) {
    if (!registry.Valid(e)) return;
    // Flashing a part flashes the whole, since the slot stores the whole's handle.
    if (const C::PartOf* part = registry.TryGet<C::PartOf>(e); part && registry.Valid(part->whole)) e = part->whole;
    std::array<FlashSlot, kFlashSlots>& slots = Flashes();
    if (exclusive)
        for (FlashSlot& s : slots) s.active = 0;
    // Takes the last free slot. When all are active the request is dropped and the running flashes
    // go on.
    for (size_t i = slots.size(); i > 0; --i) {
        FlashSlot& s = slots[i - 1];
        if (s.active) continue;
        s = FlashSlot{e, HAL::Clock::Ticks(), 1};
        return;
    }
}

void DrawGroundLevel(ECS::Simulation& world, Renderer& renderer, SDL_Renderer* sdl, float alpha) {
    // A NaN here would spread into the interpolated positions and leave those entities out of the
    // list.
    if (!std::isfinite(alpha)) alpha = 0;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const ECS::Vision::Map* map = ECS::Vision::MapOf(world.registry);
    Pass pass{world, world.registry, renderer, cache, Core::ConfigManager::Get(), ECS::Data::Of(world.registry)};
    // No map and a fully revealed map are treated alike: both leave fog null, and FoggedOf then
    // answers 0.
    pass.fog = map && map->reveal != Core::Reveal::All ? map : nullptr;
    pass.local = Core::g_local;
    pass.looks = ECS::Vision::LooksFor(world.registry, pass.local);
    const float zoom = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    pass.x0 = -200;
    pass.y0 = -200;
    // The box is in pixels before zoom, so the view is divided by it: 1920 wide at zoom 2 gives
    // 960, plus the margin of 200.
    pass.x1 = renderer.view_width / zoom + 200;
    pass.y1 = renderer.view_height / zoom + 200;
    pass.now = HAL::Clock::Ticks();

    std::vector<RenderEntry>& entries = Entries();
    // The lists are emptied at the start and not after drawing, so the finished list remains
    // readable until the next frame.
    entries.clear();
    Marks().clear();
    Flashing().clear();
    g_list_registry = &world.registry;
    g_list_world = ECS::SerialOf(world.registry);

    for (FlashSlot& slot : Flashes()) {
        if (!slot.active) continue;
        const uint32_t age = pass.now - slot.tick;
        if (age < 1501 && world.registry.Valid(slot.entity)) {
            // The bit makes the mark blink in steps of 256 ms: lit from 0 to 255, dark from 256 to
            // 511, and so on. Up to age 1500 that gives three lit phases.
            if (!(age & 256)) Flashing().push_back(slot.entity);
        } else {
            // Reached when the time is up or the entity is gone, which frees the slot for Flash.
            slot.active = 0;
        }
    }
    const HAL::PaletteColor c = cache.GetPaletteColor(241);
    pass.flash = SDL_Color{c.r, c.g, c.b, 255};

    world.registry.View<C::Transform, C::Sprite>().Each(
        [&](ECS::Entity e, C::Transform& t, C::Sprite& s) { pass.Entity(e, t, s, alpha); });
    pass.MarkersAndFlags();
    g_game_ms = world.tick * 16;
    pass.Ghosts();
    world.registry.View<const C::Building>().Each([&](ECS::Entity e) { pass.Overlay(e, alpha); });
    // Entities with a garrison but no Building. Leaving buildings out keeps a garrisoned building
    // from getting its overlays twice.
    world.registry.View<const C::Garrison>(ECS::ExcludeList<C::Building>{}).Each([&](ECS::Entity e) { pass.Overlay(e, alpha); });

    SortForDrawing(entries);
    // Without an SDL renderer the sorted list is still complete; just the drawing is skipped.
    if (!sdl) return;

    MarkRings::NewFrame();
    SpriteBatch::Begin(ViewArea(renderer));
    // Shadows are queued in a loop of their own, ahead of the ground sprites, so a shadow from a
    // later record does not darken an earlier ground sprite.
    for (const RenderEntry& r : entries) {
        if (!r.shadow_texture) continue;
        // Shadows are drawn at 110 of 255, about 43 percent. The value is a state of the texture
        // and stays set after this call.
        SDL_SetTextureAlphaMod(r.shadow_texture, 110);
        SpriteBatch::QueueCopy(r.shadow_texture, r.shadow_source, r.shadow_destination, r.shadow_mirrored);
    }
    const std::vector<SelectionMark>& marks = Marks();
    for (const RenderEntry& r : entries) {
        if (!r.ground_level) continue;
        // The bounds check turns a record without a valid mark into a plain sprite.
        QueueSprite(sdl, r, r.mark >= 0 && size_t(r.mark) < marks.size() ? &marks[size_t(r.mark)] : nullptr);
    }
    MarkRings::Upload(sdl);
    SpriteBatch::Draw(sdl);
}

} // namespace EntityRenderer
} // namespace Rendering
