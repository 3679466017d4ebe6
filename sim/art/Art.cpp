/*
 * Dresses building entities from the art tables. SpawnArt sends a finished building down one of
 * four paths: gate, wall piece, annex list, or the body art of the owner's age. Each path puts at
 * most one Sprite on the building itself and makes further entities tied to it by PartOf for the
 * rest. These paths add pieces without looking for old ones, so RefreshArt calls DestroyPieces
 * before it spawns again. Two kinds of number run through the code: graphic ids, which index the
 * graphic table, and the SLP numbers read from its records, with a negative value meaning nothing
 * to draw.
 */
#include "sim/Data.h"
#include "sim/art/Art.h"

#include "core/MediaLists.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/Ages.h"
#include "sim/art/ArtLayers.h"
#include "sim/BuildingComponents.h"
#include "sim/art/WallPieces.h"
#include "sim/BuildingService.h"
#include "sim/Registry.h"
#include "sim/Footprints.h"
#include "sim/art/Animation.h"
#include "sim/movement/Navigation.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace ECS::Buildings {

namespace {

using Core::ArtTables;
using Components::Sprite;
using Components::Vector2D;

// Upper end of BodyArt's search, which starts one above the player's age: at age 1 it tries 2, 3
// and 4, at age 4 it tries none and falls through to the standing graphic.
constexpr int32_t kLastAge = 4;
constexpr int32_t kHouseUnit = 70;  // its site art walks through the frames of one facing only

// Points into the shared table rather than copying the record; null for an id outside it.
const ArtTables::UnitGraphic* GraphicOf(const ECS::Data& data, int32_t g) {
    const std::vector<ArtTables::UnitGraphic>& table = (*data.art).graphic_table;
    if (g < 0 || static_cast<size_t>(g) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(g)];
}

// Gives -1 for an id outside the table, so callers need just one sign test for both a bad id and a
// graphic without art.
int32_t SlpOf(const ECS::Data& data, int32_t g) {
    const ArtTables::UnitGraphic* graphic = GraphicOf(data, g);
    return graphic ? graphic->slp : -1;
}

// A fresh sprite showing the SLP.
Sprite Fresh(int32_t slp) {
    Sprite s;
    s.art = slp;
    s.shown = 1;
    return s;
}

// The art of exactly that age, own architecture before generic; an empty record when the age has none.
ArtTables::BuildingArt ArtOfAge(const ECS::Data& data, int32_t unit, int32_t age, int32_t civ) {
    const ArtTables& config = (*data.art);
    // Keys read unit:age:architecture, so unit 70 at age 2 has the stem "70:2:". The generic
    // record is stored under the stem alone, with nothing after the last colon.
    const std::string stem = std::to_string(unit) + ':' + std::to_string(age) + ':';
    // An own-architecture record wins as soon as it exists, even when its body is negative; the
    // generic one is then not looked at and BodyArt moves on to the next age.
    if (auto own = config.building_art.find(stem + config.CivArchitecture(civ)); own != config.building_art.end())
        return own->second;
    if (auto generic = config.building_art.find(stem); generic != config.building_art.end()) return generic->second;
    return {};
}

// The graphics.json name of a graphic id; empty when it has none.
std::string GraphicName(const ECS::Data& data, int32_t g) {
    const ArtTables& config = (*data.art);
    if (g < 0 || static_cast<size_t>(g) >= config.graphic_names.size()) return {};
    return config.graphic_names[static_cast<size_t>(g)];
}

// The SLP of the graphic named so; -1 when there is none.
int32_t SlpNamed(const ECS::Data& data, const std::string& name) {
    const ArtTables& config = (*data.art);
    const auto key = config.graphic_keys_by_name.find(name);
    if (key == config.graphic_keys_by_name.end()) return -1;
    // Graphic keys are their ids.
    int64_t id = 0;
    for (char c : key->second) {
        // The range test runs before each multiplication, so the 64-bit id can grow to about ten
        // times INT32_MAX at most and cannot overflow.
        if (c < '0' || c > '9' || id > INT32_MAX) return -1;
        id = id * 10 + (c - '0');
    }
    // An empty key would leave id at 0 and pass for graphic 0, hence its own test.
    if (key->second.empty() || static_cast<uint64_t>(id) >= config.graphic_table.size()) return -1;
    const int32_t slp = config.graphic_table[static_cast<size_t>(id)].slp;
    return slp >= 0 ? slp : -1;
}

// The age digits PieceGraphic may raise; adding 3 to them gives 5 to 7, so the result is still a
// single character.
bool AgeDigit(char c) { return c >= '2' && c <= '4'; }

// Works in two passes. The first looks for the body's shadow, because a shadow annex may stand in
// the list before the body it belongs to; the second makes the sprites.
void AnnexArt(Registry& registry, Entity e, uint8_t p, Vector2D at,
              const std::vector<ArtTables::Annex>& annexes) {
    const ArtTables& config = (*ECS::Data::Of(registry).art);
    int32_t bodyShadow = -1;
    for (const ArtTables::Annex& annex : annexes) {
        if (annex.shadow) continue;
        const int32_t slp = PieceGraphic(registry, p, annex);
        if (slp < 0) continue;
        // The first body piece with an entry in the shadow table decides, and its shadow then
        // serves for all shadow annexes of this building. Without such an entry each shadow annex
        // resolves its own graphic.
        if (auto s = config.shadow_graphics.find(slp); s != config.shadow_graphics.end()) {
            bodyShadow = s->second;
            break;
        }
    }
    // Pieces stand round the building's tile, whatever fraction its position has.
    const Vector2D tile{Components::SnapToTileCentre(at.x), Components::SnapToTileCentre(at.y)};
    bool ownTaken = false;
    // Counts drawn pieces only: an annex skipped for want of art leaves no gap, and the piece kept
    // on the building itself takes a number too.
    int32_t n = 0;
    for (const ArtTables::Annex& annex : annexes) {
        const int32_t slp = annex.shadow && bodyShadow >= 0 ? bodyShadow : PieceGraphic(registry, p, annex);
        if (slp < 0) continue;
        Sprite sprite = Fresh(slp);
        sprite.shadow = annex.shadow ? 1 : 0;
        sprite.flip = annex.flip;
        sprite.piece = n++;
        // A width of 0 means the annex has no source rectangle, and the sprite keeps its default
        // crop.
        if (annex.src[2] > 0) {
            sprite.cropX = annex.src[0];
            sprite.cropY = annex.src[1];
            sprite.cropWidth = annex.src[2];
            sprite.cropHeight = annex.src[3];
        }
        // The offsets are compared raw, so just an exact zero counts as unshifted. Further
        // unshifted annexes become parts of their own, as they would otherwise overwrite the
        // building's Sprite.
        if (!ownTaken && !annex.shadow && annex.dx_exact.raw == 0 && annex.dy_exact.raw == 0) {
            registry.EmplaceOrReplace<Sprite>(e, sprite);
            ownTaken = true;
            continue;
        }
        Walls::PartAt(registry, e, {tile.x + annex.dx_exact, tile.y + annex.dy_exact}, sprite);
    }
}

int32_t GraphicSlp(const ECS::Data& data, int32_t graphic) {
    const auto& table = (*data.art).graphic_table;
    if (graphic < 0 || static_cast<size_t>(graphic) >= table.size()) return -1;
    return table[static_cast<size_t>(graphic)].slp;
}

// Civilisation 1 stands in for a player without a record, as in BodyArt.
int32_t CivOf(const Registry& registry, uint8_t player) {
    const Players::Player* record = Players::Find(registry, player);
    return record ? record->civilisation : 1;
}

// A gate draws one layer of its closed (or open) body through SpritePieces, a shadow part at its middle
// and the composed standing graphics of its annexes (the leaves) round the middle.
void GateArt(Registry& registry, Entity e, uint8_t owner, int32_t unit, Vector2D at) {
    const Core::Rules::UnitRules* found = Players::UnitOf(registry, owner, unit);
    if (!found) return;
    // Held by value, since the loop below asks for other units' rules and creates entities while
    // still reading the annexes from it.
    const Core::Rules::UnitRules rules = *found;
    const int32_t civ = CivOf(registry, owner);
    const Footprint f = FootprintOf(ECS::Data::Of(registry), unit);
    // With 32 fraction bits, a shift of 31 is the sum already halved: extents -1 and 2 add up to 1
    // and give 0.5. The middle can thus fall on half a tile.
    const Core::Fixed32 mx = Core::Fixed32::FromRaw((int64_t{f.minX} + f.maxX) << 31);
    const Core::Fixed32 my = Core::Fixed32::FromRaw((int64_t{f.minY} + f.maxY) << 31);
    const Vector2D middle{at.x + mx, at.y + my};
    const ArtTables::BuildingArt art = Walls::OwnArt(ECS::Data::Of(registry), Players::ArtOf(registry, owner, unit), civ);
    const int32_t closed = GraphicSlp(ECS::Data::Of(registry), art.body);
    // A gate without a transform unit uses the closed art for both states.
    int32_t open = closed;
    if (rules.transform_unit >= 0)
        open = GraphicSlp(ECS::Data::Of(registry), Walls::OwnArt(ECS::Data::Of(registry), Players::ArtOf(registry, owner, rules.transform_unit), civ).body);
    // Added only when missing, so a refresh keeps the open flag and an open gate is redrawn open.
    if (!registry.Has<Components::Gate>(e)) registry.Emplace<Components::Gate>(e, Components::Gate{});
    Components::Gate& gate = registry.Get<Components::Gate>(e);
    gate.closedSlp = closed;
    gate.openSlp = open;
    // An open gate whose open graphic is missing is drawn closed rather than not at all.
    const int32_t shown = gate.open != 0 && open >= 0 ? open : closed;
    registry.EmplaceOrReplace<Sprite>(e, Fresh(shown));
    Components::SpritePieces pieces;
    pieces.pieces[0].art = shown;
    pieces.pieces[0].frames = 1;
    pieces.pieces[0].angles = 1;
    // Moves the piece from the entity's position to the footprint's middle in screen pixels: one
    // tile along x is 48 across and 24 down, one along y is -48 across and 24 down. A middle of
    // (0.5, 0.5) gives offsets 0 and 24.
    pieces.pieces[0].offsetX = static_cast<int32_t>(((mx - my) * Core::Fixed32::FromInt(48)).Whole());
    pieces.pieces[0].offsetY = static_cast<int32_t>(((mx + my) * Core::Fixed32::FromInt(24)).Whole());
    pieces.pieces[0].order = 0;
    pieces.count = 1;
    registry.EmplaceOrReplace<Components::SpritePieces>(e, pieces);
    if (art.body >= 0 && art.shadow >= 0) {
        Sprite shadow = Fresh(GraphicSlp(ECS::Data::Of(registry), art.shadow));
        shadow.shadow = 1;
        shadow.shadowArt = -1;
        shadow.piece = -1;
        Walls::PartAt(registry, e, middle, shadow);
    }
    // Keeps the loop inside the fixed annexes array whatever count the rules hold.
    const int count = std::clamp<int>(rules.annex_count, 0, Core::Rules::kMaxAnnexes);
    for (int i = 0; i < count; ++i) {
        const Core::Rules::UnitAnnex annex = rules.annexes[static_cast<size_t>(i)];
        const Core::Rules::UnitRules* part = Players::UnitOf(registry, owner, annex.unit);
        if (!part) continue;
        std::vector<Walls::Layer> layers;
        // Starts at -1 for each annex, because Compose fills in a shadow only while the value is
        // negative.
        int32_t shadowSlp = -1;
        Walls::Compose(ECS::Data::Of(registry), part->standing, layers, shadowSlp);
        for (size_t j = 0; j < layers.size(); ++j) {
            Sprite sprite = Fresh(layers[j].slp);
            sprite.frameCount = layers[j].frames;
            sprite.frameMs = layers[j].frameMs;
            sprite.piece = static_cast<int32_t>(j);
            sprite.layered = 1;
            // One layer carries the shadow, else it would be drawn once per layer. After Compose's
            // sort this is the lowest one.
            if (j == 0) sprite.shadowArt = shadowSlp;
            // The annex offset is turned a quarter: dx 1, dy 0 lands one tile down the y axis from
            // the middle, at (0, -1), and dx 0, dy 1 lands at (1, 0).
            Walls::PartAt(registry, e, {middle.x + annex.dy, middle.y - annex.dx}, sprite);
        }
    }
}

// A finished wall piece: its composed body, facing the piece its neighbours give it.
void WallArt(Registry& registry, Entity e, uint8_t owner, int32_t unit) {
    const ArtTables::BuildingArt art = Walls::OwnArt(ECS::Data::Of(registry), Players::ArtOf(registry, owner, unit), CivOf(registry, owner));
    if (art.body < 0) return;
    std::vector<Walls::Layer> layers;
    int32_t shadowSlp = -1;
    Walls::Compose(ECS::Data::Of(registry), art.body, layers, shadowSlp);
    // A shadow named by the building art takes precedence over one Compose found among the deltas.
    if (GraphicSlp(ECS::Data::Of(registry), art.shadow) >= 0) shadowSlp = GraphicSlp(ECS::Data::Of(registry), art.shadow);
    if (layers.empty()) return;
    // The clamp bounds the facing set below: piece 3 gives 96 and piece 4 gives 128, which still
    // fits the 8-bit field.
    const int32_t piece = std::clamp(Walls::PieceOf(registry, e), 0, 4);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    const Vector2D at = t ? t->position : Vector2D{};
    for (size_t i = 0; i < layers.size(); ++i) {
        Sprite sprite = Fresh(layers[i].slp);
        sprite.frameCount = layers[i].frames;
        sprite.frameMs = layers[i].frameMs;
        sprite.piece = static_cast<int32_t>(i);
        sprite.layered = 1;
        sprite.facing = static_cast<uint8_t>(piece * 32);
        // The lowest layer becomes the building's own Sprite and carries the shadow; the others
        // are separate parts at the same position.
        if (i == 0) {
            sprite.shadowArt = shadowSlp;
            registry.EmplaceOrReplace<Sprite>(e, sprite);
        } else {
            Walls::PartAt(registry, e, at, sprite);
        }
    }
}

// Age and civilisation come from p, the player whose rules apply, while the standing graphic is
// looked up with the owner's rules.
void BodyArt(Registry& registry, Entity e, uint8_t owner, uint8_t p, int32_t unit, int32_t a, Vector2D at) {
    const Players::Player* record = Players::Find(registry, p);
    const int32_t civ = record ? record->civilisation : 1;
    const int32_t age = Techs::Age(registry, p);
    // In order of preference: the player's art unit, the unit itself, then the base-named units of
    // both. Each is searched through all remaining ages before the next is tried, so a later age
    // of the first beats the next age of the second.
    const int32_t candidates[4] = {a, unit, AgeVariantOf(ECS::Data::Of(registry), a), AgeVariantOf(ECS::Data::Of(registry), unit)};
    int32_t body = -1, shadow = -1;
    for (int32_t c : candidates) {
        if (c < 0) continue;
        // Counted in 64 bits so that adding 1 to the age cannot overflow.
        for (int64_t k = int64_t{age} + 1; k <= kLastAge && body < 0; ++k) {
            if (k < 1) continue;
            const ArtTables::BuildingArt art = ArtOfAge(ECS::Data::Of(registry), c, static_cast<int32_t>(k), civ);
            if (art.body >= 0) {
                body = art.body;
                shadow = art.shadow;
            }
        }
        if (body >= 0) break;
    }
    // Reached when no candidate has a body at a later age. The shadow stays -1 here, so a standing
    // graphic is drawn without a shadow piece.
    if (body < 0) {
        for (int32_t c : {a, unit}) {
            const Core::Rules::UnitRules* rules = Players::UnitOf(registry, owner, c);
            if (rules && SlpOf(ECS::Data::Of(registry), rules->standing) >= 0) {
                body = rules->standing;
                break;
            }
        }
    }
    const int32_t slp = SlpOf(ECS::Data::Of(registry), body);
    if (slp < 0) return;
    registry.EmplaceOrReplace<Sprite>(e, Fresh(slp));
    const int32_t shadowSlp = SlpOf(ECS::Data::Of(registry), shadow);
    if (shadowSlp < 0) return;
    Sprite s = Fresh(shadowSlp);
    s.shadow = 1;
    s.piece = -1;
    const Entity piece = registry.Create();
    registry.Emplace<Components::Transform>(piece, Components::Transform{at, at});
    registry.Emplace<Sprite>(piece, s);
    registry.Emplace<Components::PartOf>(piece, Components::PartOf{e});
}

} // namespace

// For example, a name "TOWER3" is looked up as "TOWER". The two tests after the trimming reject a
// name that lost nothing and one that lost everything.
int32_t AgeVariantOf(const ECS::Data& data, int32_t unit) {
    if (unit < 0) return -1;
    const ArtTables& config = (*data.art);
    std::string name = config.GetUnitDatName(unit);
    size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    if (end == name.size() || end == 0) return -1;
    name.resize(end);
    return config.GetUnitIdByName(name);
}

int32_t PieceGraphic(const Registry& registry, uint8_t player, const ArtTables::Annex& annex) {
    const ArtTables& config = (*ECS::Data::Of(registry).art);
    // A counterpart settles the matter: every branch in here returns, so annex.unit is not
    // consulted when both are set.
    if (annex.counterpart >= 0) {
        const ArtTables::UnitGraphic g =
            config.GetUnitGraphicById(Players::ArtOf(registry, player, annex.counterpart), "idle_graphic0");
        if (g.slp < 0) return annex.slp;
        std::string name = GraphicName(ECS::Data::Of(registry), g.id);
        const size_t n = name.size();
        size_t digit = std::string::npos;
        // The age digit may be the last character or be followed by exactly one more: "AN3"
        // becomes "AN6" and "AN3X" becomes "AN6X".
        if (n >= 2 && name[n - 2] == 'N' && AgeDigit(name[n - 1])) digit = n - 1;
        else if (n >= 3 && name[n - 3] == 'N' && AgeDigit(name[n - 2])) digit = n - 2;
        if (digit == std::string::npos) return annex.slp;
        name[digit] = static_cast<char>(name[digit] + 3);
        const int32_t raised = SlpNamed(ECS::Data::Of(registry), name);
        // Without a raised graphic the annex's own slp is shown, not the counterpart's unraised
        // one.
        return raised >= 0 ? raised : annex.slp;
    }
    if (annex.unit >= 0) {
        const ArtTables::UnitGraphic g =
            config.GetUnitGraphicById(Players::ArtOf(registry, player, annex.unit), "idle_graphic0");
        if (g.slp >= 0) return g.slp;
    }
    return annex.slp;
}

void SpawnSiteArt(Registry& registry, Entity e, const Core::Rules::UnitRules& rules) {
    const ArtTables::UnitGraphic* chosen = nullptr;
    if (const Core::Rules::UnitRules* head = rules.head_unit >= 0 ? ECS::Data::Of(registry).Unit(rules.head_unit) : nullptr) {
        // The head unit's graphic counts only when it has an SLP; otherwise the unit's own is
        // taken, which may be null and is tested again below.
        const ArtTables::UnitGraphic* g = GraphicOf(ECS::Data::Of(registry), head->construction_graphic);
        if (g && g->slp >= 0) chosen = g;
    }
    if (!chosen) chosen = GraphicOf(ECS::Data::Of(registry), rules.construction_graphic);
    Sprite sprite;
    if (chosen && chosen->slp >= 0) {
        sprite.art = chosen->slp;
        sprite.shown = 1;
        const Components::Identity* id = registry.TryGet<Components::Identity>(e);
        const int64_t frames = chosen->frame_count;
        // 3 frames at 8 angles give a run of 24, but 3 for unit 70. The product is taken in 64
        // bits, and the clamp keeps at least one frame for a graphic that stores none.
        const int64_t run = id && id->unit == kHouseUnit ? frames : frames * std::max(chosen->angle_count, 1);
        sprite.progressFrames = static_cast<int32_t>(std::clamp<int64_t>(run, 1, INT32_MAX));
        const Components::Transform* t = registry.TryGet<Components::Transform>(e);
        const Vector2D at = t ? t->position : Vector2D{};
        const uint8_t owner = OwnerOf(registry, e);
        // A copy: creating the pieces may not invalidate the walk.
        const std::vector<Core::Media::Delta> deltas = ECS::Data::Of(registry).media->DeltasOf(chosen->id);
        for (const Core::Media::Delta& d : deltas) {
            const int32_t slp = SlpOf(ECS::Data::Of(registry), d.graphic);
            if (slp < 0) continue;
            Sprite piece = Fresh(slp);
            piece.shadow = 1;
            piece.piece = -1;
            // Ties the shadow's frame to the building's sprite, so both show the same stage of the
            // work.
            piece.followsParent = 1;
            const Entity p = registry.Create();
            registry.Emplace<Components::Transform>(p, Components::Transform{at, at});
            registry.Emplace<Sprite>(p, piece);
            registry.Emplace<Components::Owner>(p, Components::Owner{owner});
            registry.Emplace<Components::PartOf>(p, Components::PartOf{e});
        }
    }
    // Set even when no graphic was found. It replaces the whole Sprite, so it has to come before
    // the call for walls, whose choice of frames it would wipe out.
    registry.EmplaceOrReplace<Sprite>(e, sprite);
    Walls::SiteArt(registry, e);
}

void SpawnArt(Registry& registry, Entity e) {
    const Components::Identity* id = registry.TryGet<Components::Identity>(e);
    const Components::Transform* t = registry.TryGet<Components::Transform>(e);
    if (!id || !t) return;
    const int32_t unit = id->unit;
    // Unit and position are copied out first: the paths below create entities with Transforms,
    // which may move the storage these pointers lead into.
    const Vector2D at = t->position;
    const uint8_t owner = OwnerOf(registry, e);
    const uint8_t p = Players::RulesPlayer(registry, e);
    const int32_t a = Players::ArtOf(registry, p, unit);
    const ArtTables& config = (*ECS::Data::Of(registry).art);
    // The class comes from the shared rules, not the player's. A unit missing there skips the gate
    // and wall tests and goes on to annexes or body art.
    if (const Core::Rules::UnitRules* global = ECS::Data::Of(registry).Unit(unit)) {
        if (global->unit_class == Walls::kGateClass) return GateArt(registry, e, owner, unit, at);
        if (Walls::IsWall(ECS::Data::Of(registry), unit)) return WallArt(registry, e, owner, unit);
    }
    const std::vector<ArtTables::Annex>* annexes = nullptr;
    // The same order of preference as in BodyArt; the first unit with an annex list wins, and body
    // art is used only when none has one.
    for (int32_t c : {a, unit, AgeVariantOf(ECS::Data::Of(registry), a), AgeVariantOf(ECS::Data::Of(registry), unit)})
        if (!annexes && c >= 0) annexes = config.GetAnnexes(c);
    if (annexes) {
        const std::vector<ArtTables::Annex> list = *annexes;
        AnnexArt(registry, e, p, at, list);
    } else {
        BodyArt(registry, e, owner, p, unit, a, at);
    }
}

void RefreshArt(Registry& registry, Entity e) {
    if (!registry.Valid(e) || !registry.Has<Components::Identity>(e) || !registry.Has<Components::Transform>(e)) return;
    const Components::Building* b = registry.TryGet<Components::Building>(e);
    // Keeps a site's construction art in place until the building is complete.
    if (!b || b->complete != 1) return;
    // Old pieces go first, else the new ones would be drawn on top of them. The Sprite goes too,
    // because a path that finds no graphic returns without setting one and would leave the old art
    // showing.
    DestroyPieces(registry, e);
    registry.Remove<Sprite>(e);
    SpawnArt(registry, e);
}

void DestroyPieces(Registry& registry, Entity e) {
    // Gathered first and destroyed after the walk, because destroying an entity removes its PartOf
    // from the very pool being walked.
    std::vector<Entity> pieces;
    if (Storage<Components::PartOf>* parts = registry.FindStorage<Components::PartOf>()) {
        parts->Each([&](Entity piece, Components::PartOf& p) {
            if (p.whole == e) pieces.push_back(piece);
        });
    }
    for (Entity piece : pieces) registry.Destroy(piece);
}

} // namespace ECS::Buildings
