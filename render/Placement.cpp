/*
 * Turns the player's pointer into the ghost of what is being placed. Collect converts the mouse
 * position to a ground tile, then takes one of two paths: walls and gates get their tiles from
 * Walls::Ghost, other buildings get an origin from OriginTile and their pictures from annexes or
 * BodySlp. Both paths end in AddPiece, which drops what cannot be drawn. An outline is filled on
 * the building path alone. Collect appends to the list it is given, so the caller empties that
 * list between frames.
 */
#include "render/Placement.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "platform/Window.h"
#include "render/Ground.h"
#include "render/InputRecord.h"
#include "render/Renderer.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Techs.h"
#include "sim/art/Art.h"
#include "sim/Footprints.h"
#include "sim/buildings/Walls.h"

#include <algorithm>
#include <cmath>

namespace Rendering::Placement {

namespace C = ECS::Components;

std::vector<Piece>& Pieces() {
    static std::vector<Piece> pieces;
    return pieces;
}

namespace {

// raw counts steps of 1/2^32, so 6442450944 becomes 1.5.
float ToFloat(Core::Fixed32 f) { return float(double(f.raw) / 4294967296.0); }

// A tile from a float, held well inside i32 so a wild pointer cannot overflow the conversion.
int32_t TileFrom(float v) { return int32_t(std::clamp(std::floor(v), -1.0e9f, 1.0e9f)); }

// A piece without a usable picture is skipped silently, so the list can end up shorter than the
// tiles or annexes offered.
void AddPiece(std::vector<Piece>& pieces, int32_t slp, int32_t frame, float x, float y, bool allowed, bool main) {
    if (slp < 0) return;
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    const HAL::GraphicAtlas* atlas = cache.GetAtlas(uint32_t(slp));
    // The sign of frame is tested before the cast, since a negative value would turn into a huge
    // size_t.
    if (!atlas || frame < 0 || size_t(frame) >= atlas->frames.size() || atlas->frames[size_t(frame)].width <= 0) return;
    const HAL::ArtPlace place = cache.Art(uint32_t(slp), Core::g_local);
    if (!place.texture) return;
    pieces.push_back(Piece{atlas, place, frame, x, y, uint8_t(allowed), uint8_t(main)});
}

// The body graphic's SLP of a building without annexes: its art for the next age, the placed unit's, the
// later ages', then the rules' standing graphic; -1 when none gives one.
int32_t BodySlp(const ECS::Registry& reg, uint8_t player, int32_t placed, int32_t art) {
    const Core::ArtTables& cfg = Core::ConfigManager::Get();
    const int32_t age = ECS::Techs::Age(reg, player);
    const ECS::Players::Player* p = ECS::Players::Find(reg, player);
    const int32_t civ = p && p->civilisation > 0 ? p->civilisation : 1;
    // The g < 0 tests make the first graphic found win. At age 1 the order is art at 2, placed at
    // 2, then art at 3 and 4; from age 3 on, the loop has nothing left to try.
    int32_t g = cfg.GetBuildingArt(art, age + 1, civ).body;
    if (g < 0) g = cfg.GetBuildingArt(placed, age + 1, civ).body;
    for (int32_t a = age + 2; g < 0 && a <= 4; ++a) g = cfg.GetBuildingArt(art, a, civ).body;
    if (g < 0)
        if (const Core::Rules::UnitRules* rules = ECS::Players::UnitOf(reg, player, art)) g = rules->standing;
    // g is an index into the graphic table, not yet an SLP, so it is checked against the table's
    // size before use.
    if (g < 0 || size_t(g) >= cfg.graphic_table.size()) return -1;
    return cfg.graphic_table[size_t(g)].slp;
}

} // namespace

bool OriginTile(const ECS::Data& data, int32_t unit, float x, float y, int32_t& tile_x, int32_t& tile_y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, ECS::Buildings::PlacedUnit(data, unit));
    // Subtracting the footprint's middle and rounding picks the origin whose middle is nearest the
    // pointer. With minX 0 and maxX 1, x 10.3 gives origin 10 (middle 10.5), and 9.9 gives 9
    // (middle 9.5).
    tile_x = TileFrom(x - float(f.minX + f.maxX) * 0.5f + 0.5f);
    tile_y = TileFrom(y - float(f.minY + f.maxY) * 0.5f + 0.5f);
    return true;
}

bool Collect(ECS::Simulation& world, const Renderer& renderer, std::vector<Piece>& pieces, Outline& outline) {
    const Core::InputManager::Record& input = Core::InputManager::Get();
    if (!input.placing) return false;
    const ECS::Registry& reg = world.registry;
    const ECS::Data& data = ECS::Data::Of(reg);
    const Core::ArtTables& cfg = Core::ConfigManager::Get();
    const int32_t placed = ECS::Buildings::PlacedUnit(data, input.place_unit);
    if (placed < 0) return false;
    const Core::ArtTables::UnitInterface* card = cfg.GetUnitInterface(placed);
    if (!card) return false;
    const uint8_t player = Core::g_local;
    const int32_t art = ECS::Players::ArtOf(reg, player, placed);

    int32_t mx = input.mouse_x, my = input.mouse_y;
    if (HAL::g_main) HAL::g_main->ToGame(input.mouse_x, input.mouse_y, mx, my);
    const float zoom = renderer.zoom > 0 ? renderer.zoom : 1.0f;
    // Dividing by the zoom and adding the camera gives world pixels: mouse 400 at zoom 0.5 with
    // the camera at 100 is 900.
    const Ground::Spot at = Ground::Pick(world.grid, float(mx) / zoom + renderer.camera_x, float(my) / zoom + renderer.camera_y);
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return false;
    // Tiles are centred on whole numbers, so adding a half before the floor finds the nearest: 7.4
    // gives 7, 7.6 gives 8.
    const int32_t px = TileFrom(at.x + 0.5f), py = TileFrom(at.y + 0.5f);

    const bool line = ECS::Walls::IsWall(data, placed) || ECS::Walls::IsGate(data, placed);
    if (line) {
        // Until a wall is started, both ends are the pointer's tile.
        const int32_t sx = input.wall_started ? input.wall_x : px, sy = input.wall_started ? input.wall_y : py;
        const bool gate = ECS::Walls::IsGate(data, placed);
        const std::vector<ECS::Walls::GhostTile> tiles =
            ECS::Walls::Ghost(reg, world.grid, player, input.place_unit, sx, sy, px, py);
        // Each tile carries its own placeable flag, so one line can mix allowed and refused
        // pieces.
        for (size_t i = 0; i < tiles.size(); ++i) {
            const ECS::Walls::GhostTile& t = tiles[i];
            AddPiece(pieces, t.slp, t.frame, float(t.x) + ToFloat(t.offsetX), float(t.y) + ToFloat(t.offsetY),
                     t.placeable != 0, i == 0 && gate);
        }
        return true;
    }

    int32_t ox = px, oy = py;
    // The result can be ignored: a position that is not finite has already returned above.
    OriginTile(data, placed, at.x, at.y, ox, oy);
    const ECS::Buildings::Footprint f = ECS::Buildings::FootprintOf(data, ECS::Buildings::PlacedUnit(data, placed));
    const float cx = float(f.minX + f.maxX) * 0.5f, cy = float(f.minY + f.maxY) * 0.5f;
    // One answer covers the whole site, so all the building's pieces share it.
    const bool allowed = ECS::Walls::SiteOpen(reg, world.grid, player, input.place_unit, ox, oy);
    const std::vector<Core::ArtTables::Annex>* annexes = cfg.GetAnnexes(art);
    if (!annexes) annexes = cfg.GetAnnexes(placed);
    if (annexes && !annexes->empty()) {
        for (const Core::ArtTables::Annex& a : *annexes) {
            if (a.shadow) continue;
            const int32_t slp = ECS::Buildings::PieceGraphic(reg, player, a);
            // Either the placed unit or its art may be named by the annex, directly or as its
            // counterpart.
            const bool main = a.unit == placed || a.unit == art || a.counterpart == placed || a.counterpart == art;
            // dx and dy are measured from the footprint's middle, hence cx and cy on top of the
            // origin.
            AddPiece(pieces, slp, 0, float(ox) + a.dx + cx, float(oy) + a.dy + cy, allowed, main);
        }
    } else {
        AddPiece(pieces, BodySlp(reg, player, placed, art), 0, float(ox) + cx, float(oy) + cy, allowed, true);
    }

    if (card->selection_effect & 1) {
        const C::Vector2D origin{Core::Fixed32::FromInt(ox), Core::Fixed32::FromInt(oy)};
        const ECS::Buildings::Bounds box = ECS::Buildings::FootprintBounds(data, origin, placed);
        const float bx = (ToFloat(box.minX) + ToFloat(box.maxX)) * 0.5f;
        const float by = (ToFloat(box.minY) + ToFloat(box.maxY)) * 0.5f;
        SelectionMark& m = outline.mark;
        m = SelectionMark{};
        // The usual tile projection, relative to the camera at zoom 1: a middle at (10, 4) lies at
        // (288, 336) before the camera and the ground's height are taken off. Screen y grows
        // downwards, so subtracting the height lifts the mark on raised ground.
        m.x = int32_t(std::lround((bx - by) * 48 - renderer.camera_x));
        m.y = int32_t(std::lround((bx + by) * 24 - renderer.camera_y - Ground::HeightPx(world.grid, bx, by)));
        m.size_a = card->outline[0];
        m.size_b = card->outline[1];
        m.ellipse = card->obstruction == 5 ? 1 : 0;
        const HAL::PaletteColor c = HAL::GraphicCache::Get().GetPaletteColor(allowed ? 133 : 36);
        m.r = c.r;
        m.g = c.g;
        m.b = c.b;
        // bx + by grows down the screen, as the projection's y does.
        outline.depth = bx + by;
        // shown is set here and not cleared anywhere in Collect, so the caller must pass a fresh
        // outline.
        outline.shown = true;
    }
    return true;
}

} // namespace Rendering::Placement
