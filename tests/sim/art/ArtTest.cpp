/*
 * Checks which graphics a building and its pieces show when it is placed, refreshed for a new age
 * or completed. The tests place buildings in the fixture's world and read the sprites back, both
 * from the building and from the entities whose PartOf names it. Cases the sample data cannot show
 * get a changed copy of the table set, built in memory. Such a set goes to the world through Use
 * before anything is placed, or straight into an ECS::Data for functions that need no world.
 */
#include "sim/art/Art.h"

#include "core/ConfigManager.h"
#include "core/Media.h"
#include "sim/match/Techs.h"
#include "sim/art/ArtLayers.h"
#include "core/ArtText.h"
#include "tests/sim/Tables.h"
#include "tests/sim/buildings/BuildingWorld.h"

#include <memory>
#include <string>

namespace {

using namespace BuildingTest;
namespace B = ECS::Buildings;
namespace W = ECS::Walls;

// Turns piece entities into plain values, so one comparison covers the whole list: a missing,
// extra or reordered piece fails as surely as a wrong field.
struct Art : World {
    struct Piece {
        Vector2D at;
        int32_t art;
        int32_t index;
        uint8_t shadow, flip;
        int32_t cropWidth;
        friend bool operator==(const Piece&, const Piece&) = default;
    };
    // The building's pieces, in PartOf pool order.
    std::vector<Piece> PiecesOf(Entity building) {
        std::vector<Piece> out;
        for (Entity e : Pieces(building)) {
            const C::Sprite& s = r.Get<C::Sprite>(e);
            // The expected lists below follow this order: position, art, piece index, shadow,
            // flip, crop width.
            out.push_back({r.Get<C::Transform>(e).position, s.art, s.piece, s.shadow, s.flip, s.cropWidth});
        }
        return out;
    }
};

Vector2D Half(double x, double y) { return {Core::FromDecimal(x), Core::FromDecimal(y)}; }

// The sample tables with the unit and graphic tables replaced by small ones (the members of units.json
// and graphics.json as text), built in memory.
Core::Tables::Set WithArtTables(const std::string& units, const std::string& graphics) {
    // The set holds its art by shared pointer, so the art is cloned before parsing. Parsing into
    // the shared object would change the sample tables for the tests that run later.
    Core::Tables::Set set = Core::Tables::Current();
    auto art = std::make_shared<Core::ArtTables>(*set.art);
    std::string why;
    // The parser's output is caught and dropped to keep the test log readable; the reason for a
    // failure still arrives through why.
    testing::internal::CaptureStdout();
    const bool ok = Core::ParseExtractedData(*art, "{" + units + "}", "{" + graphics + "}", &why);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << why;
    set.art = std::move(art);
    // The replaced text is folded into the hash, so the changed set does not keep the hash of the
    // sample it was copied from.
    set.hash = Core::Tables::Fold(set.hash, Core::Tables::HashBytes(units + graphics));
    return set;
}

// The sample tables with the building art replaced (the loader adds to what it holds), built in memory.
Core::Tables::Set WithBuildingArt(const std::string& text) {
    Core::Tables::Set set = Core::Tables::Current();
    auto art = std::make_shared<Core::ArtTables>(*set.art);
    // Without this the sample's rows would stay beside the new ones, and an age left out of the
    // text would still find art.
    art->building_art.clear();
    std::string why;
    testing::internal::CaptureStdout();
    const bool ok = Core::ParseBuildingArt(*art, text, &why);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << why;
    set.art = std::move(art);
    set.hash = Core::Tables::Fold(set.hash, Core::Tables::HashBytes(text));
    return set;
}

TEST_F(Art, AnnexPiecesAroundTheBuilding) {
    const Entity centre = B::Place(r, grid, kTownCentre, 1, 20, 20, true);
    EXPECT_EQ(r.Get<C::Sprite>(centre).art, 12180) << "the unshifted annex is its own sprite";
    EXPECT_EQ(r.Get<C::Sprite>(centre).piece, 1);
    // The building's own sprite took piece 1, so pieces 2 and 0 are left, at offsets (1.5, 1.5)
    // and (-1, -1) from tile 20, 20. Pool order is not index order.
    EXPECT_EQ(PiecesOf(centre), (std::vector<Piece>{{Half(21.5, 21.5), 27280, 2, 0, 0, 0}, {At(19, 19), 27260, 0, 0, 0, 0}}));

    // The counterpart's idle graphic ..._N2 is shown as ..._N5; the shadow annex takes the body's shadow.
    const Entity castle = B::Place(r, grid, kCastle, 2, 10, 10, true);
    EXPECT_EQ(r.Get<C::Sprite>(castle).art, 11640);
    // Pieces 3 and 1 share graphic 27307, 1.5 tiles to either side of the castle; the one at 8.5
    // is flipped and cropped to 64.
    EXPECT_EQ(PiecesOf(castle), (std::vector<Piece>{{Half(8.5, 10), 27307, 3, 0, 1, 64},
                                                    {At(10, 10), 11648, 2, 1, 0, 0},
                                                    {Half(11.5, 10), 27307, 1, 0, 0, 0}}));
    // Pieces stand round the building's tile even when it stands off the tile's centre.
    r.Get<C::Transform>(castle).position = Half(10.3, 9.8);
    // The tile is the nearest one, not the cut-off position: 9.8 counts as 10, where dropping the
    // fraction would give 9. The shadow is still second in the list after the rebuild.
    B::RefreshArt(r, castle);
    EXPECT_EQ(PiecesOf(castle)[1].at, At(10, 10));
}

TEST_F(Art, RefreshArtSwapsTheBodyForTheAge) {
    const Entity barracks = B::Place(r, grid, kBarracks, 1, 20, 20, true);
    const Entity castle = B::Place(r, grid, kCastle, 1, 10, 10, true);
    const Entity site = B::Place(r, grid, kBarracks, 1, 30, 30, false);
    const Entity foreign = B::Place(r, grid, kBarracks, 2, 5, 30, true);
    EXPECT_EQ(r.Get<C::Sprite>(barracks).art, 30252);
    ASSERT_EQ(PiecesOf(barracks).size(), 1u);
    EXPECT_EQ(PiecesOf(barracks)[0].art, 10248) << "the art's shadow";
    EXPECT_EQ(PiecesOf(barracks)[0].shadow, 1);

    ECS::Players::SetResource(P(1), 6, Fixed32::FromInt(2));  // castle age
    // The barracks of player 2 is left out on purpose: it shows that a refresh removes the pieces
    // of the building it is given and no others.
    for (Entity e : {barracks, castle, site}) B::RefreshArt(r, e);
    EXPECT_EQ(r.Get<C::Sprite>(barracks).art, 30254);
    // A refresh that only added pieces would give 2 here and 6 for the castle.
    EXPECT_EQ(PiecesOf(barracks).size(), 1u) << "the old pieces are gone";
    EXPECT_EQ(PiecesOf(castle).size(), 3u);
    EXPECT_EQ(PiecesOf(castle)[0].art, 27307);
    EXPECT_EQ(r.Get<C::Sprite>(site).art, 10244) << "a site keeps its construction art";
    EXPECT_EQ(r.Get<C::Sprite>(foreign).art, 30252);
    EXPECT_EQ(PiecesOf(foreign).size(), 1u) << "other buildings' pieces stay";
}

TEST_F(Art, ALaterAgesArtIsUsedButNeverAnEarlierOne) {
    // The age keys are one above the value in resource 6: the castle age is 2 there and "3" here.
    // The barracks has art from key 3 only, the house from key 1 only, so one has to look forward
    // and the other runs out.
    Use(WithBuildingArt(R"({"civ_arch": {"1": "W"},
                            "art": {"12": {"3": {"W": {"body": 30254, "shadow": 10248}}},
                                    "70": {"1": {"": {"body": 31400, "shadow": 11408}}}}})"));
    const Entity barracks = B::Place(r, grid, kBarracks, 1, 20, 20, true);
    EXPECT_EQ(r.Get<C::Sprite>(barracks).art, 30254) << "the dark age has none: the castle age's";
    const Entity early = B::Place(r, grid, kHouse, 1, 10, 10, true);
    EXPECT_EQ(r.Get<C::Sprite>(early).art, 31400);
    // With resource 6 at 1 the search starts at key 2. The house has nothing there or later, and
    // its row for key 1 must not be used.
    ECS::Players::SetResource(P(1), 6, Fixed32::FromInt(1));
    const Entity later = B::Place(r, grid, kHouse, 1, 30, 30, true);
    EXPECT_EQ(r.Get<C::Sprite>(later).art, 11400) << "no art from this age on: its standing graphic, no shadow";
    EXPECT_TRUE(Pieces(later).empty());
}

TEST_F(Art, SiteArtAndItsPiecesGiveWayToTheFinishedArt) {
    Core::Tables::Set set = Core::Tables::Current();
    auto media = std::make_shared<Core::Media::Lists>(*set.media);
    // Deltas are indexed by graphic id, so the list needs 10245 entries to reach 10244, the
    // barracks' construction graphic. Every other graphic is left without deltas.
    media->deltas.assign(10245, {});
    media->deltas[10244] = {{10240, 5, 5, 0}, {30253, 0, 0, 0}, {10248, 1, 1, 0}};
    set.media = media;
    Use(set);
    const Entity site = B::Place(r, grid, kBarracks, 2, 20, 20, false);
    // The handles are taken before completion. Asking Pieces again afterwards would list the
    // finished art's pieces and could not show that these are gone.
    const std::vector<Entity> pieces = Pieces(site);
    ASSERT_EQ(pieces.size(), 2u) << "a delta without art makes no piece";
    for (Entity p : pieces) {
        EXPECT_EQ(r.Get<C::Sprite>(p).followsParent, 1);
        EXPECT_EQ(r.Get<C::Transform>(p).position, At(20, 20)) << "the delta's offsets are not used";
        EXPECT_EQ(r.Get<C::Owner>(p).player, 2);
    }
    r.Get<C::Building>(site).progress = Fixed32::FromInt(1);
    B::Complete(r, grid, site);
    for (Entity p : pieces) EXPECT_FALSE(r.Valid(p));
    EXPECT_EQ(r.Get<C::Sprite>(site).art, 30252);
    EXPECT_EQ(r.Get<C::Sprite>(site).progressFrames, 0);
}

TEST_F(Art, PieceGraphicRaisesAgeNumbersInNames) {
    // Graphics 10 to 14 are the idle graphics of the units above, 20 to 23 the possible results.
    // P_N12 is there to catch an N9 wrongly raised by three: that would return 9 instead of the
    // fallback.
    Use(WithArtTables(R"("1": {"id": 1, "name": "A", "idle_graphic0": 10}, "2": {"id": 2, "name": "B", "idle_graphic0": 11},
                         "3": {"id": 3, "name": "C", "idle_graphic0": 12}, "4": {"id": 4, "name": "D", "idle_graphic0": 13},
                         "5": {"id": 5, "name": "E"}, "6": {"id": 6, "name": "F", "idle_graphic0": 14})",
                      R"("10": {"name": "P_N2", "slp_id": 110}, "11": {"name": "P_N3x", "slp_id": 111},
                         "12": {"name": "Q_N4", "slp_id": 112}, "13": {"name": "P_N9", "slp_id": 113},
                         "14": {"name": "R_N2", "slp_id": -1},
                         "20": {"name": "P_N5", "slp_id": 520}, "21": {"name": "P_N6x", "slp_id": 621},
                         "22": {"name": "Q_N7", "slp_id": -1}, "23": {"name": "P_N12", "slp_id": 9})"));
    struct Case {
        const char* what;
        int32_t counterpart, unit;
        int32_t expected;
    };
    // Three is added to the number after _N, and the graphic of the new name supplies the result.
    // A counterpart that leads nowhere does not fall back to the unit: unit 1 has SLP 110, yet the
    // cases with counterparts 5 and 6 expect 99. The annex unit's graphic is used as it is, so
    // P_N3x gives 111 and not 621.
    const Case cases[] = {
        {"N2 raised to N5", 1, -1, 520},
        {"N3 and one more character raised to N6", 2, -1, 621},
        {"the raised graphic has no SLP", 3, 7, 99},
        {"N9 is no age number", 4, -1, 99},
        {"a counterpart without an idle graphic", 5, 1, 99},
        {"a counterpart whose idle graphic has no SLP", 6, 1, 99},
        {"the annex unit's idle graphic", -1, 2, 111},
        {"an annex unit without art", -1, 5, 99},
        {"neither", -1, -1, 99},
    };
    for (const Case& c : cases) {
        Core::ConfigManager::Annex annex;
        annex.counterpart = c.counterpart;
        annex.unit = c.unit;
        // No graphic in the tables has SLP 99, so this value in a result can only be the annex's
        // own fallback.
        annex.slp = 99;
        EXPECT_EQ(B::PieceGraphic(r, 1, annex), c.expected) << c.what;
    }
}

TEST_F(Art, AgeVariantsByName) {
    std::shared_ptr<const ECS::Data> data = SimTest::DataNow();
    // The digits at the end of the name are dropped and the unit with the remaining name is the
    // answer, so HOUS2 leads to the house. A unit that is no variant, or an id out of range, gives
    // -1.
    EXPECT_EQ(B::AgeVariantOf(*data, 824), kHouse) << "HOUS2";
    EXPECT_EQ(B::AgeVariantOf(*data, 823), kTownCentre) << "RTWC2";
    EXPECT_EQ(B::AgeVariantOf(*data, kHouse), -1);
    EXPECT_EQ(B::AgeVariantOf(*data, -3), -1);
    data = ECS::Data::Make(WithArtTables(R"("1": {"id": 1, "name": "123"}, "2": {"id": 2, "name": "NONE4"}, "3": {"id": 3, "name": ""})", ""));
    EXPECT_EQ(B::AgeVariantOf(*data, 1), -1) << "digits only";
    EXPECT_EQ(B::AgeVariantOf(*data, 2), -1) << "no unit of that name";
    EXPECT_EQ(B::AgeVariantOf(*data, 3), -1);
}

TEST_F(Art, ComposeSpreadsAGraphicIntoSortedLayers) {
    Core::Tables::Set set = WithArtTables("", R"("1": {"slp_id": 101, "frame_count": 3, "angle_count": 1, "layer": 20},
                                                 "2": {"slp_id": 102, "frame_count": 0, "angle_count": 1, "layer": 12},
                                                 "3": {"slp_id": 103, "frame_count": 1, "angle_count": 1, "layer": 5},
                                                 "4": {"slp_id": 104, "frame_count": 1, "angle_count": 0, "layer": 20},
                                                 "5": {"slp_id": -1, "frame_count": 1, "angle_count": 1, "layer": 20},
                                                 "6": {"slp_id": 106, "frame_count": 1, "angle_count": 1, "layer": 12})");
    auto media = std::make_shared<Core::Media::Lists>();
    media->deltas.assign(7, {});
    // Nine rows come to four layers and one shadow. Graphic 4 drops out for its angle count of 0,
    // 5 for its missing SLP and 99 because it does not exist. Graphic 3 differs from 6 in its
    // layer, 5 instead of 12, and becomes the shadow.
    media->deltas[1] = {{-1, 0, 0, 0}, {2, 5, 5, 0}, {3, 0, 0, 0}, {1, 0, 0, 0}, {1, 7, 0, 0},
                                {4, 0, 0, 0}, {5, 0, 0, 0}, {99, 0, 0, 0}, {6, 1, 1, 0}};
    set.media = media;
    const std::shared_ptr<const ECS::Data> data = ECS::Data::Make(set);
    std::vector<W::Layer> layers;
    int32_t shadow = -1;
    W::Compose(*data, 1, layers, shadow);
    // Layers are sorted by layer number, and equal numbers keep the order of the deltas: 102
    // before 106, then 101 at 0 before 101 at 7. Graphic 2 has a frame count of 0 and still gets
    // one frame.
    EXPECT_EQ(layers, (std::vector<W::Layer>{{102, 1, 100, 12, 5, 5}, {106, 1, 100, 12, 1, 1}, {101, 3, 100, 20, 0, 0},
                                             {101, 3, 100, 20, 7, 0}}));
    EXPECT_EQ(shadow, 103);

    layers.clear();
    shadow = 42;
    W::Compose(*data, 6, layers, shadow);
    EXPECT_EQ(layers, (std::vector<W::Layer>{{106, 1, 100, 12, 0, 0}})) << "no deltas: the graphic alone";
    // Compose adds to the list it is given and does not empty it: the layer of graphic 6 is still
    // there after this call.
    W::Compose(*data, 3, layers, shadow);
    EXPECT_EQ(layers.size(), 1u);
    EXPECT_EQ(shadow, 42) << "a shadow passed in is kept";
    W::Compose(*data, -1, layers, shadow);
    W::Compose(*data, 1000, layers, shadow);
    EXPECT_EQ(layers.size(), 1u);
}

TEST_F(Art, OwnArtTriesTheAgesInOrder) {
    const std::shared_ptr<const ECS::Data> data = ECS::Data::Make(
        WithBuildingArt(R"({"civ_arch": {"1": "W"}, "art": {"5": {"2": {"W": {"body": 7, "shadow": 8}}, "3": {"W": {"body": 9}}}}})"));
    // Unit 5 has rows for ages 2 and 3 only. The earlier one wins, so the body is 7 and not 9.
    const Core::ConfigManager::BuildingArt art = W::OwnArt(*data, 5, 1);
    EXPECT_EQ(art.body, 7);
    EXPECT_EQ(art.shadow, 8);
    EXPECT_EQ(W::OwnArt(*data, 6, 1), (Core::ConfigManager::BuildingArt{-1, -1, {-1, -1, -1}}));
}

TEST_F(Art, PartAtBelongsToTheBuilding) {
    const Entity house = B::Place(r, grid, kHouse, 3, 20, 20, true);
    C::Sprite sprite;
    sprite.art = 5;
    const Entity part = W::PartAt(r, house, Half(1.5, 2), sprite);
    EXPECT_EQ(r.Get<C::Transform>(part).position, Half(1.5, 2));
    // The previous position is set as well, so a new part starts without any movement behind it.
    EXPECT_EQ(r.Get<C::Transform>(part).previous, Half(1.5, 2));
    EXPECT_EQ(r.Get<C::Sprite>(part).art, 5);
    EXPECT_EQ(r.Get<C::Owner>(part).player, 3);
    EXPECT_EQ(r.Get<C::PartOf>(part).whole, house);
    // A whole without an Owner is allowed; its part then belongs to player 0.
    const Entity bare = r.Create();
    EXPECT_EQ(r.Get<C::Owner>(W::PartAt(r, bare, At(0, 0), sprite)).player, 0);
}

} // namespace
