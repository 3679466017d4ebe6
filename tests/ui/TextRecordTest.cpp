/*
 * Checks the bookkeeping of drawn texts and the judge that finds visual faults in them. The first
 * test hands made-up records straight to Faults, so it needs no renderer and no recording. The
 * placeholder test works through the global string table. The last one follows the recorder
 * itself: Start, NewFrame, nested Box and Choice scopes around Add, then Frame, Cover and Stop.
 * The table and the recorded frame are shared state, so the order of the calls matters.
 */
#include "core/Strings.h"
#include "ui/TextRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rendering::TextRecord::Drawn;

constexpr SDL_Color kCream{231, 218, 185, 255};
constexpr SDL_Color kRecordWhite{255, 255, 255, 255};
constexpr SDL_Color kRecordGold{206, 182, 34, 255};  // the sample themes' marked ink on their palette

// The defaults match what the recorder stores for a text outside any scope: a box of width 0 and
// marked -1, meaning it belongs to no choice.
Drawn DrawnText(std::string text, SDL_Rect ink, SDL_Rect box = {}, SDL_Color ink_colour = kCream, int8_t marked = -1,
           uint32_t look = 0) {
    Drawn d;
    d.text = std::move(text);
    d.extent = ink;
    d.box = box;
    d.colour = ink_colour;
    d.marked = marked;
    d.look = look;
    return d;
}

// The kinds of the faults, in order ("overlap", "past its box", ...).
std::vector<std::string> Kinds(const std::vector<Drawn>& texts, const std::vector<SDL_Rect>& art = {}) {
    std::vector<std::string> kinds;
    // A fault reads "kind: details"; only the part before the colon is kept, so the cases don't
    // depend on the details. The frame is 800 x 600 throughout.
    for (const std::string& f : Rendering::TextRecord::Faults(texts, art, 800, 600)) kinds.push_back(f.substr(0, f.find(':')));
    return kinds;
}

TEST(TextRecord, FaultsAreWhatAPersonWouldSeeWrong) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<Drawn> texts;
        std::vector<SDL_Rect> art;
        V faults;
    };
    // Edges are x + w and y + h. The digit ends at 463 + 11 = 474 against its box's 466, a fault;
    // "Map" sticks out one pixel on each side (455 to 467 against 456 to 466) and passes. "Units"
    // and "Time" share row 519 and overlap, while "Gold" and "Stone" share just column 39 and
    // pass. The sign's own caption has the art's rectangle as its box and is not blamed for lying
    // on it; the heading has no box and is.
    const Case cases[] = {
        {"a label inside its button", {DrawnText("Cancel", {220, 560, 41, 11}, {217, 551, 163, 35})}, {}, {}},
        {"a digit past a list ten pixels wide", {DrawnText("4", {463, 189, 11, 15}, {456, 187, 10, 20})}, {}, {"past its box"}},
        {"a pixel of slack at the box's edge", {DrawnText("Map", {455, 90, 12, 15}, {456, 87, 10, 20})}, {}, {}},
        {"a line off the screen's left edge", {DrawnText("Seven short tales", {-15, 39, 820, 31})}, {}, {"past the frame"}},
        {"past the frame is said once, not also past its box",
         {DrawnText("Wide", {700, 10, 150, 12}, {690, 0, 100, 30})}, {}, {"past the frame"}},
        {"two captions one pixel over each other",
         {DrawnText("Units", {152, 504, 51, 16}), DrawnText("Time", {150, 519, 51, 16})}, {}, {"overlap"}},
        {"two lines a font height apart", {DrawnText("first", {10, 10, 40, 12}), DrawnText("second", {10, 22, 50, 12})}, {}, {}},
        {"a text and its own shadow or redraw",
         {DrawnText("Quit", {59, 566, 44, 19}), DrawnText("Quit", {58, 567, 44, 19})}, {}, {}},
        {"texts side by side touching at one column",
         {DrawnText("Gold", {10, 10, 30, 12}), DrawnText("Stone", {39, 10, 30, 12})}, {}, {}},
        {"a marked size in white among cream",
         {DrawnText("800 x 600", {326, 168, 78, 12}, {}, kCream, 0), DrawnText("1024 x 768", {462, 168, 87, 12}, {}, kRecordWhite, 1)},
         {},
         {"marked like unmarked"}},
        {"a marked size in gold among cream",
         {DrawnText("800 x 600", {326, 168, 78, 12}, {}, kCream, 0), DrawnText("1024 x 768", {462, 168, 87, 12}, {}, kRecordGold, 1)},
         {},
         {}},
        {"a marked row on its own fill",
         {DrawnText("Internet", {441, 102, 114, 13}, {}, kCream, 0, 0), DrawnText("Local", {440, 123, 110, 12}, {}, kRecordWhite, 1, 1)},
         {},
         {}},
        {"placeholders of the editor, the panels and the messages",
         {DrawnText("Editor 10682", {35, 518, 98, 12}), DrawnText("Panel text 4309", {35, 540, 98, 12}),
          DrawnText("Message 9004", {35, 560, 98, 12}), DrawnText("Editor", {200, 518, 40, 12})},
         {},
         {"placeholder", "placeholder", "placeholder"}},
        {"a heading across another sign",
         {DrawnText("Choose a connection", {383, 72, 222, 20}), DrawnText("Single Player", {303, 25, 138, 20}, {290, 10, 160, 120})},
         {{290, 10, 160, 120}},
         {"on another's art"}},
        {"a text without ink is not judged", {DrawnText("", {900, 900, 0, 0})}, {}, {}},
        {"a node scrolled wholly off the frame is not seen", {DrawnText("Dark Age", {3077, 109, 57, 14})}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so an extra fault or a different order fails too.
        EXPECT_EQ(Kinds(c.texts, c.art), c.faults);
    }
}

TEST(TextRecord, AStandInCaptionOfTheTablesIsAPlaceholderAndWordingIsNot) {
    Core::Strings::Table& table = Core::Strings::Texts();
    // The table outlives the test, so a copy is put back at the end. The checks between are
    // EXPECTs, which carry on after a failure and still reach the restore.
    const Core::Strings::Table kept = table;
    table[3914] = "Hint 3914";
    table[3915] = "Hint 3915 of the town";
    table[3916] = "Build a house";
    EXPECT_TRUE(Rendering::TextRecord::Placeholder("Hint 3914"));
    EXPECT_FALSE(Rendering::TextRecord::Placeholder("Hint 3915 of the town"));
    EXPECT_FALSE(Rendering::TextRecord::Placeholder("Build a house"));
    EXPECT_FALSE(Rendering::TextRecord::Placeholder("Hint 3917")) << "an id the table does not hold as its caption";
    EXPECT_FALSE(Rendering::TextRecord::Placeholder("Population 4/5"));
    table = kept;
}

TEST(TextRecord, BoxesNestAndACoverHidesWhatLiesUnderIt) {
    namespace R = Rendering::TextRecord;
    R::Start();
    R::NewFrame();
    {
        // The box applies to each Add until the guard leaves its scope, when the enclosing box
        // counts again. It needs a name: an unnamed temporary would end on the same line.
        const R::Box outer({0, 0, 400, 300});
        R::Add({10, 10, 30, 12}, 0, "outer", kCream, nullptr, {});
        {
            const R::Box inner({100, 100, 50, 20});
            // Texts added while this lives get marked 1 and look 7.
            const R::Choice choice(true, 7);
            R::Add({101, 102, 30, 12}, 0, "inner", kRecordWhite, nullptr, {});
        }
        R::Add({10, 30, 30, 12}, 0, "outer again", kCream, nullptr, {});
    }
    R::Add({500, 500, 30, 12}, 0, "loose", kCream, nullptr, {});
    const std::vector<Drawn>& frame = R::Frame();
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[0].box.w, 400);
    EXPECT_EQ(frame[1].box.x, 100);
    EXPECT_EQ(frame[1].marked, 1);
    EXPECT_EQ(frame[1].look, 7u);
    EXPECT_EQ(frame[2].box.w, 400);
    EXPECT_EQ(frame[2].marked, -1);
    EXPECT_EQ(frame[3].box.w, 0);
    // An open list over the first two: they are hidden, the rest stay.
    R::Cover({0, 0, 200, 25});
    // Touching is enough to hide: this covers only the top left corner of "inner", columns 101 to
    // 104 and rows 102 to 104.
    R::Cover({95, 95, 10, 10});
    ASSERT_EQ(R::Frame().size(), 2u);
    EXPECT_EQ(R::Frame()[0].text, "outer again");
    // A clip that hides a text whole leaves it unjudged; one it cuts is judged by what shows.
    std::vector<Drawn> scrolled = {DrawnText("Dark Age", {3077, 109, 57, 14}), DrawnText("Galley", {780, 433, 40, 9})};
    // "Galley" runs to 820, but the clip cuts it at 800, so it is not past the frame.
    scrolled[0].clip = scrolled[1].clip = {0, 0, 800, 600};
    EXPECT_TRUE(R::Faults(scrolled, {}, 800, 600).empty());
    R::NewFrame();
    EXPECT_TRUE(R::Frame().empty());
    R::Stop();
    // The frame was already emptied by NewFrame, so the next check proves that Add records nothing
    // after Stop.
    R::Add({1, 1, 5, 5}, 0, "after", kCream, nullptr, {});
    EXPECT_TRUE(R::Frame().empty());
}

} // namespace
