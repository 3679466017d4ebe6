// The production overview and the production slots of one building, on a started world of the match
// rules: which entries the queues give and in what order, which progress wins, the strip's layout and
// hit test, the slots a panel has room for; and the batch of filled rectangles.
#include "ui/ProductionQueue.h"

#include "core/LocalPlayer.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "render/Renderer.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "tests/SdlWindow.h"
#include "tests/sim/match/MatchFixture.h"
#include "tests/ui/MatchWorld.h"
#include "ui/InterfaceFrame.h"
#include "ui/InterfaceLayout.h"
#include "ui/TextRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

namespace {

using namespace Rendering;
using namespace Rendering::UIRenderer;
namespace C = ECS::Components;

constexpr int32_t kSword = 0, kGreatsword = 1, kArcher = 2, kBarracks = 4;

// A barracks of the player with the queue (unit ids; a negative id -t queues technology t).
ECS::Entity Barracks(ECS::Registry& r, uint8_t player, std::initializer_list<int32_t> items, int32_t progress = 0,
                     uint8_t complete = 1) {
    const ECS::Entity e = r.Create();
    r.Emplace<C::Identity>(e, kBarracks);
    r.Emplace<C::Owner>(e, player);
    C::Building b;
    b.complete = complete;
    r.Emplace<C::Building>(e, b);
    C::ProductionQueue q;
    for (int32_t id : items) q.items[size_t(q.count++)] = id < 0 ? C::QueueItem{.id = -id, .tech = 1} : C::QueueItem{.id = id, .tech = 0};
    q.progress = progress;
    r.Emplace<C::ProductionQueue>(e, q);
    return e;
}

class Overview : public MatchTest::World {
protected:
    void SetUp() override {
        MatchTest::World::SetUp();
        saved = Core::Profile::Current();
        ResetInterfaceState();
        Core::g_local = 1;
        Start();
    }
    void TearDown() override {
        Core::Profile::Current() = saved;
        ResetInterfaceState();
        Core::ResetLocalPlayer();
    }
    void TrainTime(uint8_t player, int32_t unit, int32_t seconds) { P(player).units.Edit(size_t(unit)).train_time = seconds; }
    int32_t Entries() { return QueueOverview(r, entries); }

    Core::Profile::Options saved;
    UIRenderer::Overview entries{};
};

TEST_F(Overview, LeadersFirstWithTheMoreAdvancedProgressThenTheWaiting) {
    TrainTime(1, kArcher, 30);
    Barracks(r, 1, {kArcher, kArcher, kArcher}, 6000);
    Barracks(r, 1, {kArcher, kGreatsword, kGreatsword}, 12000);
    Barracks(r, 2, {kSword, kSword}, 100);                 // another player's
    Barracks(r, 1, {kSword}, 100, 0);                      // unfinished
    ASSERT_EQ(Entries(), 2);
    EXPECT_EQ(entries[0].kind, 0);
    EXPECT_EQ(entries[0].id, kArcher);
    EXPECT_EQ(entries[0].waiting, 0);
    EXPECT_EQ(entries[0].count, 4);
    EXPECT_EQ(entries[0].progress, 12000);
    EXPECT_EQ(entries[0].total, 30000);
    EXPECT_EQ(entries[1].id, kGreatsword);
    EXPECT_EQ(entries[1].waiting, 1);
    EXPECT_EQ(entries[1].count, 2);
    EXPECT_EQ(entries[1].total, 0);
}

TEST_F(Overview, ResearchesComeBeforeUnitsInEachPass) {
    Barracks(r, 1, {kSword, -101, kArcher});
    Barracks(r, 1, {-101});
    ASSERT_EQ(Entries(), 4);
    const std::pair<uint8_t, uint8_t> want[] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}};  // (kind, waiting)
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[size_t(i)].kind, want[i].first) << i;
        EXPECT_EQ(entries[size_t(i)].waiting, want[i].second) << i;
    }
    EXPECT_EQ(entries[0].id, 101);
    EXPECT_EQ(entries[2].id, 101);
    EXPECT_EQ(entries[3].id, kArcher);
}

TEST_F(Overview, AHeadWaitingForRoomListsAllAsWaitingWithoutABar) {
    TrainTime(1, kSword, 21);
    const ECS::Entity b = Barracks(r, 1, {kSword, kSword, kArcher}, 4000);
    r.Get<C::ProductionQueue>(b).waiting = 1;
    ASSERT_EQ(Entries(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[size_t(i)].waiting, 1);
        EXPECT_EQ(entries[size_t(i)].total, 0);
        EXPECT_EQ(entries[size_t(i)].progress, 0);
    }
    EXPECT_EQ(entries[0].count, 2);
}

TEST_F(Overview, LongTrainingTimesAreComparedWithoutOverflow) {
    // 60 000 ms x 50 000 ms passes 2^31: the larger fraction done must still win, whichever comes first.
    TrainTime(1, kSword, 60);
    for (const auto& [first, second] : {std::pair{40000, 50000}, std::pair{50000, 40000}}) {
        for (ECS::Entity e : std::vector<ECS::Entity>(QueueingBuildings(r))) r.Destroy(e);
        Barracks(r, 1, {kSword}, first);
        Barracks(r, 1, {kSword}, second);
        ASSERT_EQ(Entries(), 1);
        EXPECT_EQ(entries[0].count, 2);
        EXPECT_EQ(entries[0].progress, 50000);
        EXPECT_EQ(entries[0].total, 60000);
    }
    // A zero time is no bar; the longest times still compare without overflow.
    for (ECS::Entity e : std::vector<ECS::Entity>(QueueingBuildings(r))) r.Destroy(e);
    TrainTime(1, kSword, 0);
    Barracks(r, 1, {kSword}, 5000);
    ASSERT_EQ(Entries(), 1);
    EXPECT_EQ(entries[0].total, 0);
    TrainTime(1, kSword, INT32_MAX);
    Barracks(r, 1, {kSword}, INT32_MAX - 1);
    ASSERT_EQ(Entries(), 1);
    EXPECT_EQ(entries[0].total, INT32_MAX);
    EXPECT_EQ(entries[0].progress, INT32_MAX - 1);
}

TEST_F(Overview, PastFortyEightEntriesTheRestIsNeitherListedNorClickable) {
    for (int32_t b = 0; b < 4; ++b) {
        const ECS::Entity e = Barracks(r, 1, {});
        C::ProductionQueue& q = r.Get<C::ProductionQueue>(e);
        for (int32_t i = 0; i < 15; ++i) q.items[size_t(q.count++)] = C::QueueItem{.id = 100 + 15 * b + i, .tech = 0};
    }
    ASSERT_EQ(Entries(), kOverviewEntries);
    const OverviewLayout l = LayOverview(800, 600);
    QueueEntry out;
    auto cell = [&](int32_t i) {
        return SDL_Point{l.x0 + l.pitch * (i % l.columns) + 1, l.y0 + l.pitch * (i / l.columns) + 1};
    };
    const SDL_Point last = cell(47), past = cell(48);
    EXPECT_EQ(QueueEntryAt(*sim, 800, 600, last.x, last.y, out), 47);
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(QueueEntryAt(*sim, 800, 600, past.x, past.y, out), -1);
    // Between two icons, and with the option off, nothing.
    EXPECT_EQ(QueueEntryAt(*sim, 800, 600, l.x0 + l.size, l.y0 + 1, out), -1);
    Core::Profile::Current().production_queue = 0;
    EXPECT_EQ(QueueEntryAt(*sim, 800, 600, last.x, last.y, out), -1);
}

TEST_F(Overview, TheStripsLayoutAtThreeFrameSizes) {
    const SDL_Rect view = ViewRect(800, 600);
    OverviewLayout l = LayOverview(800, 600);
    EXPECT_EQ(l.x0, 2);
    EXPECT_EQ(l.y0, view.y + 2);
    EXPECT_EQ(l.size, 36);
    EXPECT_EQ(l.pitch, 37);
    EXPECT_EQ(l.columns, (400 - 2) / 37);
    // A top bar at 150 % of a 1920-wide frame: logical 1280, so everything by 1.5.
    Core::Profile::Current().top_bar_size = 150;
    l = LayOverview(1920, 1080);
    EXPECT_EQ(l.x0, 3);
    EXPECT_EQ(l.size, 54);
    EXPECT_EQ(l.pitch, 56);
    EXPECT_EQ(l.y0, ViewRect(1920, 1080).y + 3);
    EXPECT_EQ(l.columns, (960 - 3) / 56);
    // A frame too narrow for one icon still has one column.
    Core::Profile::Current().top_bar_size = 100;
    EXPECT_EQ(LayOverview(40, 600).columns, 1);
}

TEST_F(Overview, ABuildingsSlotsMergeEqualUnitsAndStopAtTheAreasEdge) {
    const ECS::Entity three = Barracks(r, 1, {kSword, kSword, kSword});
    Slots slots{};
    ASSERT_EQ(BuildQueueSlotsFor(r, three, 800, slots), 1);
    EXPECT_EQ(slots[0].count, 3);
    EXPECT_EQ(slots[0].index, 2);
    EXPECT_EQ(slots[0].id, kSword);

    // Researches never merge; a unit after them starts a slot of its own.
    const ECS::Entity mixed = Barracks(r, 1, {-101, -101, kSword, kSword, kArcher});
    ASSERT_EQ(BuildQueueSlotsFor(r, mixed, 1280, slots), 4);
    EXPECT_EQ(slots[2].count, 2);
    EXPECT_EQ(slots[2].index, 3);
    EXPECT_EQ(slots[3].id, kArcher);
    EXPECT_EQ(slots[3].index, 4);

    // 15 different items: as many 41-px slots as fit left of the unit area's right edge.
    const ECS::Entity full = Barracks(r, 1, {});
    C::ProductionQueue& q = r.Get<C::ProductionQueue>(full);
    for (int32_t i = 0; i < 15; ++i) q.items[size_t(q.count++)] = C::QueueItem{.id = 100 + i, .tech = 0};
    const HudLayout layout = LayoutFor(800, 600);
    const int32_t right = layout[Core::Hud::kUnitAreaX] + layout[Core::Hud::kUnitAreaWidth];
    int32_t fit = 0;
    while (fit < 15 && layout[Core::Hud::kOwnerX] + 41 * fit - 6 + 39 < right) ++fit;
    ASSERT_GT(fit, 0);
    ASSERT_LT(fit, 15);
    ASSERT_EQ(BuildQueueSlotsFor(r, full, 800, slots), fit);
    for (int32_t i = 0; i < fit; ++i) {
        EXPECT_EQ(slots[size_t(i)].rect.x, float(layout[Core::Hud::kOwnerX] + 41 * i - 6));
        EXPECT_EQ(slots[size_t(i)].rect.y, float(layout[Core::Hud::kPortraitY] - 2));
        EXPECT_LE(slots[size_t(i)].rect.x + 40, float(right));
    }
    // A queue whose count says more than it holds reads only its 15 items; no queue, no slots.
    q.count = 1000;
    EXPECT_EQ(BuildQueueSlotsFor(r, full, 800, slots), fit);
    q.count = -3;
    EXPECT_EQ(BuildQueueSlotsFor(r, full, 800, slots), 0);
    EXPECT_EQ(BuildQueueSlotsFor(r, ECS::kNull, 800, slots), 0);
    EXPECT_EQ(BuildQueueSlotsFor(r, Thing(kSword, 1), 800, slots), 0);
}

// The strip drawn on the GL renderer, with fonts.
class OverviewPicture : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        fm_test::SdlWindow::SetUp();
        saved_texts = Core::Strings::Texts();
        saved_options = Core::Profile::Current();
        before = std::filesystem::current_path();
        ResetInterfaceState();
        OpenFrame(800, 600);
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), std::string(FM_SOURCE_DIR) + "/assets/extracted_data/strings.json"));
        std::filesystem::current_path(std::filesystem::path(FM_GAME_DIR) / "run");
        Text::Init(win.renderer);
        ASSERT_TRUE(UiTest::StartMatchWorld(*world, data));
        SDL_SetRenderTarget(win.renderer, win.game_frame);
    }
    void TearDown() override {
        Text::ResetState();
        ResetInterfaceState();
        std::filesystem::current_path(before);
        Core::Strings::Texts() = saved_texts;
        Core::Profile::Current() = saved_options;
        fm_test::SdlWindow::TearDown();
    }
    fm_test::Picture Draw(int32_t& height) {
        SDL_SetRenderDrawColor(win.renderer, 1, 2, 3, 255);
        SDL_RenderClear(win.renderer);
        DrawClock(*world, win.renderer);
        height = DrawQueueOverview(*world, win.renderer, 800, 600);
        return GameFrame();
    }

    Core::Strings::Table saved_texts;
    Core::Profile::Options saved_options;
    std::filesystem::path before;
    std::shared_ptr<const ECS::Data> data;
    std::unique_ptr<ECS::Simulation> world = std::make_unique<ECS::Simulation>();
};

TEST_F(OverviewPicture, TheStripLiesBelowTheClockAndItsBarsShowProgress) {
    ECS::Registry& r = world->registry;
    ECS::Players::Find(r, 1)->units.Edit(kSword).train_time = 10;
    Barracks(r, 1, {kSword, kArcher}, 5000);
    const SDL_Rect view = ViewRect(800, 600);
    constexpr uint32_t kBevelGrey = fm_test::Argb(185, 185, 185);
    for (const uint8_t clock : {0, 1}) {
        SCOPED_TRACE(int(clock));
        HudState().show_clock = clock;
        int32_t height = 0;
        const fm_test::Picture p = Draw(height);
        const OverviewLayout l = LayOverview(800, 600);
        // Two icons in a row: the first with half a green bar, the second waiting in amber.
        EXPECT_EQ(height, l.y0 + l.pitch - view.y);
        EXPECT_EQ(p.At(l.x0, l.y0), kBevelGrey);
        EXPECT_EQ(p.At(l.x0 + l.pitch, l.y0), kBevelGrey);
        const uint32_t bar = p.At(l.x0 + l.size / 4, l.y0 + l.size - 4), rest = p.At(l.x0 + 3 * l.size / 4, l.y0 + l.size - 4);
        EXPECT_GT((bar >> 8) & 0xFF, 90u) << std::hex << bar;
        EXPECT_EQ(rest, fm_test::Argb(1, 2, 3));
        const uint32_t amber = p.At(l.x0 + l.pitch + l.size / 2, l.y0 + l.size - 4);
        EXPECT_GT((amber >> 16) & 0xFF, 90u) << std::hex << amber;
        // The clock's white text ends above the strip.
        // (Looked for right of the two icons, whose bevels and counts are white too.)
        int32_t lowest = -1;
        for (int32_t y = view.y; y < view.y + 120; ++y)
            for (int32_t x = l.x0 + 2 * l.pitch; x < 400; ++x)
                if (p.At(x, y) == fm_test::Argb(255, 255, 255)) lowest = y;
        if (clock) {
            ASSERT_GE(lowest, view.y);
            EXPECT_LT(lowest, l.y0);
        } else {
            EXPECT_EQ(lowest, -1);
            EXPECT_EQ(l.y0, view.y + 2);
        }
    }
    // Nothing queued: nothing drawn, no height.
    for (ECS::Entity e : std::vector<ECS::Entity>(QueueingBuildings(r))) r.Destroy(e);
    int32_t height = -1;
    const fm_test::Picture empty = Draw(height);
    EXPECT_EQ(height, 0);
}

TEST_F(OverviewPicture, AnEmptyBatchMakesNoRendererCall) {
    SDL_SetRenderDrawColor(win.renderer, 7, 8, 9, 10);
    FillBatch batch{win.renderer, SDL_Color{200, 100, 50, 255}};
    FillBatch::Rects().clear();
    FillBatch::Flush(batch);
    uint8_t c[4] = {};
    SDL_GetRenderDrawColor(win.renderer, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(c[3], 10);
    // A full one fills every rectangle at once and is empty afterwards.
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    SDL_RenderClear(win.renderer);
    FillBatch::Rects() = {SDL_FRect{1, 1, 2, 2}, SDL_FRect{10, 10, 3, 1}};
    FillBatch::Flush(batch);
    EXPECT_TRUE(FillBatch::Rects().empty());
    const fm_test::Picture p = GameFrame();
    EXPECT_EQ(fm_test::CountOf(p, p.All(), fm_test::Argb(200, 100, 50)), 4 + 3);
}

} // namespace
