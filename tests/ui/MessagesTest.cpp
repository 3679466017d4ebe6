/*
 * Checks the interface's message lines in three groups: how they are kept, how they are drawn and
 * which arguments their string entries take. The first group puts events, chat and trigger lines
 * into a bare world's logs, lets Update or Hear turn them into lines, and reads the outcome from
 * M::S(). That state outlives a world and is shared by both fixtures, so each resets it before and
 * after a test. Both hold the clock at 100000 ms, which makes expiry times exact. Update moves its
 * read positions on, so a test's order of Step, Emit and Update decides what counts as new.
 */
#include "ui/MessageLines.h"

#include "core/Strings.h"
#include "platform/Clock.h"
#include "scenario/world/Triggers.h"
#include "sim/match/Chat.h"
#include "sim/Events.h"
#include "sim/world/Simulation.h"
#include "ui/UnitPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace M = Rendering::Messages;
using Kind = ECS::Events::Kind;

// A bare world with the logs the lines read, a held clock and string entries of its own; everything
// put back afterwards.
struct MessagesTest : testing::Test {
    ECS::Simulation world;
    // The text each changed entry had before the test; an empty one stands for an entry to be
    // removed again.
    std::map<int32_t, std::string> saved;

    void SetUp() override {
        M::Reset();
        HAL::Clock::Hold(100000);
        ECS::Events::Setup(world.registry);
        ECS::Chat::Setup(world.registry);
        // Display() below dereferences what it finds, so the object must be in the registry's
        // context before a test body runs.
        world.registry.Ctx().Emplace<ECS::Triggers::Display>();
    }
    void TearDown() override {
        for (auto& [id, text] : saved) {
            if (text.empty()) Core::Strings::Texts().erase(id);
            else Core::Strings::Texts()[id] = text;
        }
        M::Reset();
        HAL::Clock::Release();
    }
    void SetString(int32_t id, const std::string& text) {
        // Only the first call for an id keeps the old text; a second would otherwise save the
        // test's own text as the original.
        if (!saved.count(id)) saved[id] = Core::Strings::Get(id);
        Core::Strings::Texts()[id] = text;
    }
    void Emit(ECS::Events::Event e) { ECS::Events::Emit(world.registry, e); }
    void Step() { ECS::Events::BeginTick(world.registry); }
    ECS::Triggers::Display& Display() { return *world.registry.Ctx().Find<ECS::Triggers::Display>(); }
    // back() on an empty list is undefined, so a marker is returned that also reads well in a
    // failure.
    std::string Last() const { return M::S().lines.empty() ? std::string("<none>") : M::S().lines.back().text; }
};

TEST_F(MessagesTest, TheQueueKeepsTheNewestHundred) {
    for (int i = 0; i <= 100; ++i) M::Post("line " + std::to_string(i), M::kWhite);
    ASSERT_EQ(M::S().lines.size(), 100u);
    EXPECT_EQ(M::S().lines.front().text, "line 1");
    EXPECT_EQ(M::S().lines.back().text, "line 100");
}

TEST_F(MessagesTest, ARepeatedTextVanishesWithItsEarlierCopy) {
    M::Post("the same", M::kWhite);
    HAL::Clock::Advance(3000);
    M::Post("the same", M::kWhite);
    M::Post("another", M::kWhite);
    ASSERT_EQ(M::S().lines.size(), 3u);
    EXPECT_EQ(M::S().lines[0].expiry, 110000u);
    // The copy posted at 103000 takes over the first one's expiry of 110000 instead of getting
    // 113000, so both go together; "another" gets its own full 10 s.
    EXPECT_EQ(M::S().lines[1].expiry, 110000u);
    EXPECT_EQ(M::S().lines[2].expiry, 113000u);
    // Once the first copy has expired, the same text starts a fresh 10 s.
    HAL::Clock::Advance(8000);
    M::Post("the same", M::kWhite);
    EXPECT_EQ(M::S().lines.back().expiry, 121000u);
}

TEST_F(MessagesTest, ReviewStaysWithinTheLines) {
    for (int i = 0; i < 3; ++i) M::Post(std::to_string(i), M::kWhite);
    M::Review(5);
    // With three lines the offset ends at 2, since at least the oldest line has to stay in view;
    // five steps back are cut to that.
    EXPECT_EQ(M::S().review_offset, 2);
    EXPECT_EQ(M::S().review_time, 100000u);
    M::Review(-10);
    EXPECT_EQ(M::S().review_offset, 0);
    M::Reset();
    // With no lines, a limit of size - 1 would be -1, so the offset has to stay at 0.
    M::Review(3);  // no lines at all
    EXPECT_EQ(M::S().review_offset, 0);
    M::Post("a", M::kWhite);
    M::Review(1);
    M::Post("b", M::kWhite);  // a new line ends the review
    EXPECT_EQ(M::S().review_offset, 0);
}

TEST_F(MessagesTest, InstructionSlotsFollowTheTriggerLines) {
    using Show = ECS::Triggers::Show;
    const auto add = [&](int64_t stamp, Show kind, int32_t slot, int32_t seconds, const char* text) {
        ECS::Triggers::Shown l;
        l.stamp = stamp;
        l.kind = static_cast<uint8_t>(kind);
        l.panel_position = slot;
        l.display_time = seconds;
        l.text = text;
        Display().lines.push_back(l);
    };
    // A display time of 0 holds the text until a clear line comes, and until stays 0; 4 seconds
    // end at 100000 + 4000 = 104000. Positions 7 and 9 both land in slot 2, and -1 in slot 0.
    add(1, Show::Instructions, 7, 0, "held");
    add(2, Show::Instructions, -1, 4, "timed");
    M::Update(world.registry, 1);
    const auto& slots = M::S().instructions;
    EXPECT_TRUE(slots[2].shown);
    EXPECT_EQ(slots[2].text, "held");
    EXPECT_EQ(slots[2].until, 0u);
    EXPECT_TRUE(slots[0].shown);
    EXPECT_EQ(slots[0].until, 104000u);
    // Taken once only; a clear line empties its slot.
    M::Update(world.registry, 1);
    add(3, Show::ClearInstructions, 9, 0, "");
    M::Update(world.registry, 1);
    EXPECT_FALSE(slots[2].shown);
    EXPECT_EQ(slots[2].text, "");
    EXPECT_TRUE(slots[0].shown);
    EXPECT_EQ(M::S().display_heard, 3);
}

TEST_F(MessagesTest, TriggerChatGoesToEveryoneOrItsPlayerOnly) {
    // Player 0 addresses everyone. The line for player 2 stands in the middle, which shows that a
    // skipped line does not stop the one after it.
    for (uint8_t p : {0, 2, 1}) {
        ECS::Triggers::Shown l;
        l.stamp = static_cast<int64_t>(Display().lines.size()) + 1;
        l.kind = static_cast<uint8_t>(ECS::Triggers::Show::Chat);
        l.player = p;
        l.text = "to " + std::to_string(p);
        Display().lines.push_back(l);
    }
    M::Update(world.registry, 1);
    ASSERT_EQ(M::S().lines.size(), 2u);
    EXPECT_EQ(M::S().lines[0].text, "to 0");
    EXPECT_EQ(M::S().lines[1].text, "to 1");
}

TEST_F(MessagesTest, ChatReachesOnlyItsRecipients) {
    ECS::Chat::Log& log = *world.registry.Ctx().Find<ECS::Chat::Log>();
    // The third value has one bit for each recipient: 0b1100 names players 2 and 3, 0b1110 adds
    // player 1, the one reading. Only the second line gets through, with its sender's name in
    // front.
    log.lines.push_back({1, 2, 0b1100, 1, "team only", 0});
    log.lines.push_back({2, 3, 0b1110, 0, "to all", 0});
    M::Update(world.registry, 1);
    ASSERT_EQ(M::S().lines.size(), 1u);
    EXPECT_EQ(M::S().lines[0].text, Rendering::PlayerName(world.registry, 3) + ": to all");
    EXPECT_EQ(M::S().chat_heard, 2u);
    M::Update(world.registry, 1);
    EXPECT_EQ(M::S().lines.size(), 1u);
}

TEST_F(MessagesTest, NoticesBecomeLinesForTheLocalPlayer) {
    SetString(3009, "%s sends you %d stone");
    SetString(3016, "%s sends you %d food");
    SetString(3014, "%s is out");
    SetString(3075, "no houses");
    SetString(3076, "no houses for several");
    struct Case {
        ECS::Events::Event event;
        std::string line;  // "" nothing posted
    };
    const std::string giver = Rendering::PlayerName(world.registry, 2);
    // The value of a tribute selects the entry: 3 gives the stone text 3009 and 0 the food text
    // 3016. For halted production the amount decides between 3075 at 0 and 3076 at 2.
    const Case cases[] = {
        {{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 3, .position = {}, .amount = 100, .otherPlayer = 2}, giver + " sends you 100 stone"},
        {{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = 0, .position = {}, .amount = 5, .otherPlayer = 2}, giver + " sends you 5 food"},
        {{.kind = Kind::TributePaid, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 3, .value = 3, .position = {}, .amount = 100, .otherPlayer = 2}, ""},  // to someone else
        {{.kind = Kind::PlayerOut, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2}, giver + " is out"},
        {{.kind = Kind::ProductionHalted, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = -1, .position = {}, .amount = 0}, "no houses"},
        {{.kind = Kind::ProductionHalted, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1, .value = -1, .position = {}, .amount = 2}, "no houses for several"},
        {{.kind = Kind::ProductionHalted, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2, .value = -1, .position = {}, .amount = 0}, ""},
        {{.kind = Kind::Attacked, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 1}, ""},
    };
    for (const Case& c : cases) {
        // Without the reset, a case that should post nothing would find the previous case's line.
        M::Reset();
        M::Hear(world.registry, c.event, 1);
        if (c.line.empty()) EXPECT_TRUE(M::S().lines.empty()) << "kind " << int(c.event.kind);
        else EXPECT_EQ(Last(), c.line) << "kind " << int(c.event.kind);
    }
}

TEST_F(MessagesTest, UpdateTakesEachNoticeOnceAndStartsAgainInANewWorld) {
    SetString(3014, "%s is out");
    Step();
    Emit({.kind = Kind::PlayerOut, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2});
    M::Update(world.registry, 1);
    // Two more ticks pass without events: the second Update moves the read position to 3 and must
    // not repeat the notice.
    Step();
    Step();
    M::Update(world.registry, 1);
    EXPECT_EQ(M::S().lines.size(), 1u);
    EXPECT_EQ(M::S().events_heard, 3u);
    // A fresh log (a new world) falls below the read position: its notices are read from the start.
    ECS::Events::Setup(world.registry);
    Step();
    Emit({.kind = Kind::PlayerOut, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 3});
    M::Update(world.registry, 1);
    EXPECT_EQ(M::S().lines.size(), 2u);
}

TEST_F(MessagesTest, AfterALoadNothingOldIsAnnounced) {
    SetString(3014, "%s is out");
    Step();
    Emit({.kind = Kind::PlayerOut, .tick = 0, .entity = ECS::kNull, .other = ECS::kNull, .player = 2});
    // The mask 0b110 includes player 1, so without SkipToEnd both this line and the notice that
    // player 2 is out would be announced.
    world.registry.Ctx().Find<ECS::Chat::Log>()->lines.push_back({1, 2, 0b110, 0, "old", 0});
    M::SkipToEnd(world.registry);
    M::Update(world.registry, 1);
    EXPECT_TRUE(M::S().lines.empty());
}

TEST_F(MessagesTest, EntriesAreFilledSafelyAndCutOnACharacterBoundary) {
    // Conversions the entry was not meant to have print as they stand.
    SetString(3014, "%s %n %x %d%%");
    // The %s is filled and %% becomes one percent sign; %d stays as text because no number was
    // given.
    EXPECT_EQ(M::Format(3014, "Ann"), "Ann %n %x %d%");
    // A name of two-byte characters cut at 255 bytes ends on a whole character.
    SetString(3014, "xy%s");
    std::string name;
    for (int i = 0; i < 200; ++i) name += "\xc3\xa9";
    const std::string out = M::Format(3014, name);
    // The full text of 2 + 400 bytes exceeds the limit of 255. That leaves 253 for two-byte
    // characters, so 126 of them fit and the text ends at 2 + 252 = 254.
    EXPECT_EQ(out.size(), 254u);
    EXPECT_EQ(out.substr(0, 4), "xy\xc3\xa9");
    EXPECT_EQ(static_cast<unsigned char>(out.back()), 0xa9);
    // A missing entry gives an empty line.
    EXPECT_EQ(M::Format(999999, "Ann"), "");
}

TEST_F(MessagesTest, NotTheWonderWithoutAValidEntity) {
    EXPECT_FALSE(M::IsWonder(world.registry, ECS::kNull));
    const ECS::Entity e = world.registry.Create();
    // The handle outlives its entity, as in a death notice read after the removal, so its validity
    // has to be checked before its components are looked at.
    world.registry.Destroy(e);
    EXPECT_FALSE(M::IsWonder(world.registry, e));
    M::Hear(world.registry, {.kind = Kind::Died, .tick = 0, .entity = e, .other = ECS::kNull, .player = 1, .value = 5}, 1);
    EXPECT_TRUE(M::S().lines.empty());
}

} // namespace

#include "tests/ui/TextFixture.h"
#include "ui/InterfaceLayout.h"

namespace {

// The lines drawn by the software renderer into an 800 x 600 frame.
class MessagesDrawing : public UiTest::TextTest {
protected:
    void SetUp() override {
        UiTest::TextTest::SetUp();
        // The renderer draws into the surface and so goes first. Both are replaced because the
        // tests measure rows of an 800 x 600 frame.
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr) << SDL_GetError();
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        std::vector<std::array<std::string, 3>> fonts(21, {"Arial", "12", ""});
        fonts[20] = {"Arial", "20", ""};
        Fonts(fonts, UiTest::GameFonts());
        Rendering::Messages::Reset();
        HAL::Clock::Hold(100000);
    }
    void TearDown() override {
        Rendering::Messages::Reset();
        HAL::Clock::Release();
        UiTest::TextTest::TearDown();
    }
    // Bright pixels of the line row `row` (0 the bottom one) at text size 100.
    int32_t Row(int32_t row) {
        const std::vector<uint32_t> px = Pixels();
        // With the view starting at y 25, row 0 begins at 25 + 21 + 140 = 186 and each older line
        // stands 20 higher, row 1 at 166.
        const int32_t top = Rendering::UIRenderer::ViewRect(800, 600).y + 21 + 7 * 20 - row * 20;
        // A pixel counts as bright when its red part is above 192, which leaves out the faint
        // edges of the letters.
        int32_t n = 0;
        for (int32_t y = std::max(top, 0); y < top + 20 && y < 600; ++y)
            for (int32_t x = 0; x < 400; ++x) n += (px[size_t(y) * 800 + size_t(x)] & 0xff0000) > 0xc00000;
        return n;
    }
    void DrawFrame() {
        Clear();
        Rendering::Messages::Draw(world, sdl, 0);
    }
    ECS::Simulation world;
};

TEST_F(MessagesDrawing, LiveLinesThenExpiredThenReviewed) {
    Rendering::Messages::Post("Older line", Rendering::Messages::kWhite);
    Rendering::Messages::Post("Newer line", Rendering::Messages::kWhite);
    DrawFrame();
    EXPECT_GT(Row(0), 0);
    EXPECT_GT(Row(1), 0);
    EXPECT_EQ(Row(2), 0);
    // Expired lines are not drawn ...
    HAL::Clock::Advance(10001);
    DrawFrame();
    EXPECT_EQ(Row(0) + Row(1), 0);
    // ... but reviewing one line back shows the older one alone at the bottom.
    Rendering::Messages::Review(1);
    DrawFrame();
    EXPECT_GT(Row(0), 0);
    EXPECT_EQ(Row(1), 0);
    // Ten seconds after the last scroll the view snaps back.
    HAL::Clock::Advance(10000);
    DrawFrame();
    // Draw itself clears the offset once ten seconds have passed since the scroll at 110001. The
    // lines have long expired by then, so row 0 is empty again.
    EXPECT_EQ(Rendering::Messages::S().review_offset, 0);
    EXPECT_EQ(Row(0), 0);
}

TEST_F(MessagesDrawing, ALineSaidAgainWhileItStandsIsShownOnce) {
    for (const char* text : {"Same words", "Same words", "Other words", "Same words"})
        Rendering::Messages::Post(text, Rendering::Messages::kWhite);
    DrawFrame();
    EXPECT_GT(Row(0), 0);
    EXPECT_GT(Row(1), 0);
    // Three of the four posts share one text, so two rows are filled and the third stays empty.
    EXPECT_EQ(Row(2), 0) << "a line stands twice";
    EXPECT_EQ(Rendering::Messages::S().lines.size(), 4u) << "every line is kept to be reviewed";
}

TEST_F(MessagesDrawing, AnInstructionIsDrawnWholeInItsSlot) {
    // Three lines at the slot font's own size: set smaller, its last word is drawn too (a change of that
    // word changes the picture), and nothing below the slot's band.
    const std::string start = "Gather wood, cross the ford and take down the watch tower of the east before the "
                              "winter comes and the river freezes over from bank to ";
    const auto draw = [&](const std::string& text, int32_t* lowest) {
        Rendering::Messages::Reset();
        Rendering::Messages::S().instructions[0] = {text, 0, true};
        DrawFrame();
        std::vector<uint32_t> px = Pixels();
        for (int32_t y = 0; y < 600; ++y)
            for (int32_t x = 0; x < 800; ++x)
                if ((px[size_t(y) * 800 + size_t(x)] & 0xffffff) == 0xffffff) *lowest = y;
        return px;
    };
    int32_t low_a = 0, low_b = 0;
    const std::vector<uint32_t> a = draw(start + "bank.", &low_a), b = draw(start + "shore.", &low_b);
    // The two texts differ only in their last word, so equal pictures would mean that it was never
    // drawn.
    EXPECT_NE(a, b) << "the instruction is cut before its last word";
    const int32_t top = Rendering::UIRenderer::ViewRect(800, 600).y;
    EXPECT_LT(std::max(low_a, low_b), top + 34 + 60 + 2) << "the instruction runs into the next slot";
}

} // namespace

#include "tests/sim/Tables.h"

namespace {

// The shipped entries take the arguments the lines give them: a name where a name is given, a number
// where a number is, and nothing else.
TEST(MessageEntries, TheShippedTableTakesTheGivenArguments) {
    Core::Strings::Table table;
    ASSERT_TRUE(Core::Strings::Parse(table, SimTest::SourceText("assets/extracted_data/strings.json")));
    const auto conversions = [&](int32_t id) {
        std::string out;
        // The letter after each percent sign is collected: "%s sends you %d stone" gives "sd". The
        // bound i + 1 < size() keeps t[++i] inside the text and also holds for an empty one.
        const std::string& t = table[id];
        for (size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i] == '%') out += t[++i];
        return out;
    };
    for (int32_t id : {3009, 3015, 3016, 3017, 3021, 3022}) EXPECT_EQ(conversions(id), "sd") << id;
    for (int32_t id : {3020, 3028, 3029, 11301, 11302}) EXPECT_EQ(conversions(id), "d") << id;
    for (int32_t id : {3014, 3019, 3024, 3025, 3026, 3027, 3036, 3037, 3038, 37157, 37158, 37159, 37160})
        EXPECT_EQ(conversions(id), "s") << id;
    for (int32_t id : {3023, 3030, 3058, 3075, 3076, 3094, 3099, 37161, 37162, 37163, 37164, 37165, 37166, 2402,
                       2012, 4309, 4310, 9473, 9853, 9855, 20607})
        EXPECT_EQ(conversions(id), "") << id;
}

} // namespace
