// The hotkey matcher, the hotkey item of Unit buttons, a button's help text, the rich text layout and
// the help box, without a window.
#include "tests/ui/PanelFixture.h"
#include "tests/ui/TextFixture.h"

#include "core/Profile.h"
#include "sim/match/Techs.h"
#include "ui/Hotkeys.h"

#include <gtest/gtest.h>

namespace {

using Rendering::UIRenderer::Command;
using K = Rendering::UIRenderer::CommandKind;
namespace UI = Rendering::UIRenderer;

// Swaps the process-wide hotkey table for the test's and puts it back.
struct HotkeyTable {
    // The old rows are copied in the initialiser, before the body overwrites them. The help state
    // is reset at both swaps because item lookups are remembered, and an answer worked out from
    // one table would otherwise be given for the next.
    explicit HotkeyTable(std::vector<Core::Hotkeys::Entry> rows) : saved(Core::Hotkeys::Table()) {
        Core::Hotkeys::Table() = std::move(rows);
        Rendering::ResetHelpState();
    }
    // Runs on each way out of the test, an ASSERT's early return included, so the swapped rows do
    // not reach later tests.
    ~HotkeyTable() {
        Core::Hotkeys::Table() = saved;
        Rendering::ResetHelpState();
    }
    std::vector<Core::Hotkeys::Entry> saved;
};

// Builds a row field by field. The defaults give a binding without modifiers, and with no caption,
// since string is then -1 and not an id in the string table.
Core::Hotkeys::Entry Entry(int32_t group, int32_t item, int32_t key, uint8_t ctrl = 0, uint8_t alt = 0,
                           uint8_t shift = 0, int32_t string = -1, std::string letter = "") {
    Core::Hotkeys::Entry e;
    e.group = group;
    e.item = item;
    e.key = key;
    e.ctrl = ctrl;
    e.alt = alt;
    e.shift = shift;
    e.string = string;
    e.letter = std::move(letter);
    return e;
}

// Makes a key press without a window or event queue. The scancode stays unknown unless a case sets
// it, so what matches in most cases can come only from the keycode and modifiers.
SDL_KeyboardEvent HelpKey(SDL_Keycode sym, uint16_t mod = KMOD_NONE, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
    SDL_KeyboardEvent k{};
    k.type = SDL_KEYDOWN;
    k.state = SDL_PRESSED;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    k.keysym.scancode = scan;
    return k;
}

TEST(Hotkeys, KeyPressMatchesByKeycodeAndModifiers) {
    // The key column holds codes of its own, not SDL keycodes: 'B' is 66 while SDLK_b is 98, so a
    // match needs the translation checked in the next test. Item 5 has two rows, and either one is
    // enough to fire it.
    const HotkeyTable table({
        Entry(0, 0, 13),                  // Return
        Entry(0, 1, 'B'),                 // plain
        Entry(0, 2, 'B', 0, 0, 1),        // with Shift
        Entry(0, 3, 'B', 1),              // with Ctrl or the system key
        Entry(0, 4, 'A', 0, 1),           // with Alt
        Entry(0, 5, 'F'), Entry(0, 5, 112),  // F or F1
        Entry(0, 6, 999),                 // no key has this code
        Entry(0, 7, 109), Entry(0, 8, 190), Entry(0, 9, '7'),
    });
    struct Case {
        int32_t item;
        SDL_KeyboardEvent key;
        bool fires;
    };
    // Ctrl and Alt must agree exactly with the row, while Shift is only demanded, not forbidden.
    // So B with Shift fires both item 1 and item 2, and Ctrl+Shift+B still fires item 3, but
    // Ctrl+Alt+B does not. For item 6, code 999 has no key, and that must not count as equal to an
    // event whose own keycode is SDLK_UNKNOWN.
    const Case cases[] = {
        {0, HelpKey(SDLK_RETURN), true},
        {0, HelpKey(SDLK_KP_ENTER), true},
        {1, HelpKey(SDLK_KP_ENTER), false},
        {1, HelpKey(SDLK_b), true},
        {1, HelpKey(SDLK_b, KMOD_LSHIFT), true},
        {1, HelpKey(SDLK_b, KMOD_LCTRL), false},
        {1, HelpKey(SDLK_b, KMOD_RGUI), false},
        {1, HelpKey(SDLK_b, KMOD_LALT), false},
        {1, HelpKey(SDLK_c), false},
        {2, HelpKey(SDLK_b), false},
        {2, HelpKey(SDLK_b, KMOD_RSHIFT), true},
        {3, HelpKey(SDLK_b), false},
        {3, HelpKey(SDLK_b, KMOD_RCTRL), true},
        {3, HelpKey(SDLK_b, KMOD_LGUI), true},
        {3, HelpKey(SDLK_b, KMOD_LCTRL | KMOD_LSHIFT), true},
        {3, HelpKey(SDLK_b, KMOD_LCTRL | KMOD_LALT), false},
        {4, HelpKey(SDLK_a, KMOD_RALT), true},
        {4, HelpKey(SDLK_a), false},
        {5, HelpKey(SDLK_f), true},
        {5, HelpKey(SDLK_F1), true},
        {5, HelpKey(SDLK_F2), false},
        {6, HelpKey(SDLK_UNKNOWN), false},
        {6, HelpKey(SDLK_RETURN), false},
        {7, HelpKey(SDLK_KP_MINUS), true},
        {7, HelpKey(SDLK_MINUS), false},
        {8, HelpKey(SDLK_PERIOD), true},
        {9, HelpKey(SDLK_7), true},
        {9, HelpKey(SDLK_KP_7), false},
        // The keycode decides, not the key's place on the board.
        {1, HelpKey(SDLK_b, KMOD_NONE, SDL_SCANCODE_N), true},
        {1, HelpKey(SDLK_n, KMOD_NONE, SDL_SCANCODE_B), false},
        {42, HelpKey(SDLK_b), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Core::Hotkeys::Is(c.key, 0, c.item), c.fires)
            << "item " << c.item << " key " << c.key.keysym.sym << " mod " << c.key.keysym.mod;
    EXPECT_FALSE(Core::Hotkeys::Is(HelpKey(SDLK_b), 1, 1)) << "another group";
}

TEST(Hotkeys, CodesTranslateToTheirKeys) {
    // Letters turn into SDL's lower-case keycodes, so 65 gives SDLK_a, which is 97. The unknown
    // ones include codes just past a range, 91 after Z and 124 after F12, as well as 35 in a gap
    // between two known codes, a negative code and a huge one.
    const std::pair<int32_t, SDL_Keycode> pairs[] = {
        {13, SDLK_RETURN}, {32, SDLK_SPACE},  {48, SDLK_0},       {57, SDLK_9},      {65, SDLK_a},
        {90, SDLK_z},      {33, SDLK_PAGEUP}, {34, SDLK_PAGEDOWN}, {36, SDLK_HOME},  {37, SDLK_LEFT},
        {38, SDLK_UP},     {39, SDLK_RIGHT},  {40, SDLK_DOWN},    {46, SDLK_DELETE}, {107, SDLK_KP_PLUS},
        {109, SDLK_KP_MINUS}, {112, SDLK_F1}, {123, SDLK_F12},    {188, SDLK_COMMA}, {190, SDLK_PERIOD},
        {191, SDLK_SLASH}, {0, SDLK_UNKNOWN}, {35, SDLK_UNKNOWN}, {91, SDLK_UNKNOWN}, {124, SDLK_UNKNOWN},
        {-13, SDLK_UNKNOWN}, {1 << 30, SDLK_UNKNOWN},
    };
    for (const auto& [code, key] : pairs) EXPECT_EQ(Core::Hotkeys::KeycodeFor(code), key) << code;
}

TEST(HotkeyCaption, SplitsIntoNames) {
    using V = std::vector<std::string_view>;
    // A caption is cut at its bracket, so in "Build A (x), Build B" the B is lost. The rest is
    // split at commas, and empty parts and "etc." are dropped. Leading "Build " and "Create " are
    // taken off repeatedly, which leaves "Ram" from "Build Create Ram"; the blank belongs to the
    // prefix, so a bare "Create" stays a name.
    const std::pair<const char*, V> cases[] = {
        {"Build Dock, Build Mill (near the water)", {"Dock", "Mill"}},
        {"Create Galley, etc.", {"Galley"}},
        {"Create Militia, Man-at-Arms, Long Swordsman", {"Militia", "Man-at-Arms", "Long Swordsman"}},
        {"Build A (x), Build B", {"A"}},
        {", , etc., X", {"X"}},
        {"Build ", {}},
        {"Create", {"Create"}},
        {"", {}},
        {"Build Create Ram", {"Ram"}},
    };
    for (const auto& [caption, names] : cases) EXPECT_EQ(Rendering::CaptionNames(caption), names) << caption;
}

// Adds nothing to the panel fixture; the class exists to give these tests a suite name of their
// own.
class HotkeyItem : public PanelTest::Panel {};

TEST_F(HotkeyItem, UnitNamesMatchCaptionsExactlyThenByWord) {
    Core::Strings::Table& t = Core::Strings::Texts();
    t[90001] = "Build Dock, Build Mill (near the water)";
    t[90002] = "Create Galley, etc.";
    t[90003] = "Create Archer";
    std::vector<Core::Hotkeys::Entry> rows;
    // Both groups get the same rows, so a unit without a caption that gets 1 in group 13 owes it
    // to the group's fallback and not to a row.
    for (const int32_t g : {7, 13}) {
        rows.push_back(Entry(g, 0, 'D', 0, 0, 0, 90001, "D"));
        rows.push_back(Entry(g, 4, 'G', 0, 0, 0, 90002, "G"));
        // If this caption were read, unit 4 would match item 4 exactly; the expected answer of 5
        // below shows that it is skipped.
        rows.push_back(Entry(g, 4, 'H', 0, 0, 0, 90003, "H"));  // a second binding: its caption is not read
        rows.push_back(Entry(g, 5, 'A', 0, 0, 0, 90003, "A"));
    }
    const HotkeyTable table(rows);
    struct Case {
        int32_t group, unit, item;
    };
    // A whole name is matched first, then a caption name that ends the unit's name after a blank:
    // "Cavalry Archer" ends in " Archer" and gets 5. "Galleon" merely begins like "Galley" and
    // gets -1.
    const Case cases[] = {
        {7, 45, 0},    // Dock
        {7, 68, 0},    // Mill
        {7, 539, 4},   // Galley
        {7, 21, 4},    // War Galley: ends in " Galley"
        {7, 442, -1},  // Galleon
        {7, 4, 5},     // Archer
        {7, 39, 5},    // Cavalry Archer
        {7, 492, -1},  // Arbalest
        {13, 8, 1},    // the castle's group answers 1 for a unit no caption names
        {13, 4, 5},
        {11, 4, -1},   // a group without rows
        {14, 4, -1},
        {-1, 4, -1},
        {7, 99999, -1},  // no card, no name
    };
    for (const Case& c : cases) EXPECT_EQ(Rendering::HotkeyItemFor(c.group, c.unit), c.item) << c.group << " " << c.unit;
    // Worked out once: a changed caption does not change a cached answer.
    t[90003] = "Create Arbalest";
    // The new caption would now name unit 492 and no longer unit 4. Both keep their first answers,
    // so a failed lookup is remembered just as a successful one is.
    EXPECT_EQ(Rendering::HotkeyItemFor(7, 4), 5);
    EXPECT_EQ(Rendering::HotkeyItemFor(7, 492), -1);
}

class HelpText : public PanelTest::Panel {};

TEST_F(HelpText, StringTableTextsWithPricesAndHotkeys) {
    Core::Strings::Table& t = Core::Strings::Texts();
    // The template of the hotkey part. The key's letter replaces %s, and the result is put after
    // the help text with a blank between them.
    t[19732] = "(Hotkey: %s)";
    t[4905] = "Stop";
    t[41072] = "Sell 100 wood at 100% less";
    t[41076] = "Buy 100 wood for %d gold (%s)";
    t[4911] = "Cancel %n%x";
    Command stop;
    stop.kind = K::Stop;
    stop.help = 4905;
    // The hotkey table is not swapped in this test, so the expected "S" depends on the binding the
    // process-wide table already has for group 0, item 5.
    stop.hotkey_group = 0;
    stop.hotkey_item = 5;
    EXPECT_EQ(UI::CommandHelp(*world, stop), "Stop (Hotkey: S)");
    Command sell;
    sell.kind = K::Sell;
    sell.help = 41072;
    // A price is set although the text has no %d, to show that the "% l" in "100% less" is left
    // alone and not taken for a conversion.
    sell.price = 87;
    EXPECT_EQ(UI::CommandHelp(*world, sell), "Sell 100 wood at 100% less") << "no \"%d\": the text as it stands";
    Command buy = sell;
    buy.kind = K::Buy;
    buy.help = 41076;
    buy.price = 130;
    // The price goes in for %d by plain replacement. The %s stays as it is, since no argument
    // belongs to it.
    EXPECT_EQ(UI::CommandHelp(*world, buy), "Buy 100 wood for 130 gold (%s)");
    Command cancel;
    cancel.kind = K::Cancel;
    cancel.help = 4911;
    EXPECT_EQ(UI::CommandHelp(*world, cancel), "Cancel %n%x") << "a text is never a printf format";

    // Copied from stop, so its hotkey is still set; an empty help text has to suppress the hotkey
    // part too.
    Command none = stop;
    none.help = -1;
    EXPECT_EQ(UI::CommandHelp(*world, none), "") << "no help, no hotkey part";
    // Item 63 has no binding to show, so the whole bracketed part is left out and not printed with
    // an empty key.
    Command unbound = stop;
    unbound.hotkey_item = 63;
    EXPECT_EQ(UI::CommandHelp(*world, unbound), "Stop");
    t[19732] = "(Hotkey)";
    EXPECT_EQ(UI::CommandHelp(*world, stop), "Stop") << "a template without %s adds nothing";
}

TEST_F(HelpText, UnitAndResearchHelpsAreExpanded) {
    Core::Strings::Texts()[19732] = "(Hotkey: %s)";
    Building(109);
    const std::vector<Command> panel = Build();
    // Fatal checks, because the lines after them read panel[0] and expect it to be the button that
    // trains unit 83.
    ASSERT_FALSE(panel.empty());
    ASSERT_EQ(panel[0].unit, 83);
    const std::string villager = UI::CommandHelp(*world, panel[0]);
    EXPECT_NE(villager.find("Villager"), std::string::npos) << villager;
    EXPECT_NE(villager.find("50"), std::string::npos) << "its food cost: " << villager;
    // The <cost> marker must have been replaced by the price and not merely followed by it.
    EXPECT_EQ(villager.find("<cost>"), std::string::npos) << villager;
    EXPECT_TRUE(villager.ends_with(" (Hotkey: C)")) << villager;

    // No help id is set: for a research button the text is found through tech. The <b> tags stay
    // in the result, as they are turned into fonts later, by LayoutRich.
    Command loom;
    loom.kind = K::Research;
    loom.tech = 22;
    EXPECT_EQ(UI::CommandHelp(*world, loom), "Research <b>Loom<b> (25 s) Cost: 50 Gold") << "its time and price";
    // Spies need the Castle Age and their price: met here, so the help is the spies' text alone.
    for (const int32_t age : {ECS::Techs::kFeudalAge, ECS::Techs::kCastleAge}) ECS::Techs::Complete(world->registry, 1, age, ECS::kNull);
    Rich();
    const int32_t treason = Rendering::TreasonButton(*data);
    ASSERT_GE(treason, 0);
    // The technology is found by asking Spies about each id, so the test does not depend on its
    // number. The first one accepted is checked and the loop ends.
    for (size_t id = 0; id < data->rules->techs.size(); ++id)
        if (ECS::Techs::Spies(*data, int32_t(id))) {
            loom.tech = int32_t(id);
            EXPECT_EQ(UI::CommandHelp(*world, loom), Core::Strings::Get(41113));
            break;
        }
    // One below the first id, one past the last and one far beyond: each must give an empty text
    // and not an index outside the table.
    for (const int32_t bad : {-1, int32_t(data->rules->tech_texts.size()), 1 << 30}) {
        loom.tech = bad;
        EXPECT_EQ(UI::CommandHelp(*world, loom), "") << bad;
    }
    // The button has a hotkey, but a unit without a card has no help text, so the hotkey part must
    // not appear alone.
    Command nobody;
    nobody.kind = K::Unit;
    nobody.unit = 99999;
    nobody.hotkey_group = 4;
    nobody.hotkey_item = 1;
    EXPECT_EQ(UI::CommandHelp(*world, nobody), "");
}

// A button that cannot be used now ends its help with what it still needs: the requirements of its
// technology, by the buildings that grant them, and the stock it lacks.
TEST_F(HelpText, AButtonThatCannotBeUsedSaysWhy) {
    Building(109);
    Command feudal;
    feudal.kind = K::Research;
    feudal.tech = 101;
    Command castle = feudal;
    castle.tech = 102;
    Command villager;
    villager.kind = K::Unit;
    villager.unit = 83;
    // Returns what follows the last line break, or an empty string if the help is a single line.
    // It reads world at the time of the call, so it sees the match that the loop below has just
    // begun.
    const auto wants = [&](const Command& c) {
        const std::string help = UI::CommandHelp(*world, c);
        const size_t line = help.rfind('\n');
        return line == std::string::npos ? std::string() : help.substr(line + 1);
    };
    // An empty last means that nothing is missing. The check then looks for the absence of "Needs"
    // and "Lacks", as the final line may be some other part of the help.
    struct Case {
        const char* what;
        std::vector<int32_t> researched;
        int32_t food;
        const Command* button;
        std::string last;
    };
    // A shortage is the price less the stock: 500 - 120 = 380 food for the first age and 50 - 30 =
    // 20 for a villager. A requirement already met lowers the count and leaves the list, so
    // technology 121 turns "2 of" three camps into "1 of" the two others.
    const Case cases[] = {
        {"no camp", {}, 5000, &feudal, "Needs 2 of Mill, Lumber Camp and Mining Camp."},
        {"a mill", {121}, 5000, &feudal, "Needs 1 of Lumber Camp and Mining Camp."},
        {"two camps", {121, 123}, 5000, &feudal, ""},
        {"two camps, short of food", {121, 123}, 120, &feudal, "Lacks 380 Food."},
        {"the age before", {}, 5000, &castle, "Needs Feudal Age."},
        {"a villager unpaid", {}, 30, &villager, "Lacks 20 Food."},
        {"a villager paid", {}, 50, &villager, ""},
    };
    for (const Case& c : cases) {
        // Each case begins a new match, or technologies completed by an earlier case would still
        // count. The building and the stock have to be set up again after it.
        Begin(data);
        Building(109);
        ECS::Players::SetResource(Me(), 0, Core::Fixed32::FromInt(c.food));
        // Kept plentiful so that food is the one stock that a case can run short of.
        ECS::Players::SetResource(Me(), 3, Core::Fixed32::FromInt(5000));
        for (int32_t t : c.researched) ECS::Techs::Complete(world->registry, 1, t, ECS::kNull);
        const std::string last = wants(*c.button);
        if (c.last.empty()) EXPECT_TRUE(last.find("Needs") == std::string::npos && last.find("Lacks") == std::string::npos)
            << c.what << ": " << last;
        else EXPECT_EQ(last, c.last) << c.what;
    }
    // Both at once: the requirement, then the stock.
    Begin(data);
    // With no food at all, the shortage equals the full price of 500.
    ECS::Players::SetResource(Me(), 0, Core::Fixed32());
    const std::string help = UI::CommandHelp(*world, feudal);
    EXPECT_NE(help.find("\nNeeds 2 of Mill, Lumber Camp and Mining Camp.\nLacks 500 Food."), std::string::npos) << help;
}

class RichText : public UiTest::TextTest {
protected:
    // The base fixture has to be set up before fonts are loaded. If font 0 has no width the
    // failure is fatal, and gtest does not run the test's body.
    void SetUp() override {
        UiTest::TextTest::SetUp();
        Fonts({{"Arial", "12", ""}});
        ASSERT_GT(Rendering::Text::Width(0, "x"), 0) << "no font";
    }
    // Filled by LayoutRich and used again for call after call; each call replaces what the last
    // one left, and its return value is the number of lines.
    std::vector<Rendering::RichLine> lines;
};

TEST_F(RichText, BoldTagsMakeRunsAndOtherTagsAreText) {
    const int32_t base = 0, bold = Rendering::Text::Bold(0), italic = Rendering::Text::Italic(0);
    // If bold fell back to the base font, the font checks below could not tell the runs apart.
    ASSERT_NE(base, bold);
    // A tag toggles its style, so the second <b> ends the bold run. The tags themselves do not
    // appear in the text, which leaves three runs on one line.
    ASSERT_EQ(Rendering::LayoutRich("Train <b>Villager<b> now", base, 1000, lines), 1);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(lines[0][0].text, "Train ");
    EXPECT_EQ(lines[0][0].font, base);
    EXPECT_EQ(lines[0][1].text, "Villager");
    EXPECT_EQ(lines[0][1].font, bold);
    EXPECT_EQ(lines[0][2].text, " now");
    EXPECT_EQ(lines[0][2].font, base);

    ASSERT_EQ(Rendering::LayoutRich("<i>so<i> <x>a < b<", base, 1000, lines), 1);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0].text, "so");
    EXPECT_EQ(lines[0][0].font, italic);
    EXPECT_EQ(lines[0][1].text, " <x>a < b<") << "an unknown tag and a lone < are text";
    EXPECT_EQ(lines[0][1].font, base);
    // The closing form is not a tag here, so the style opened by <b> lasts to the end and the line
    // stays one bold run.
    ASSERT_EQ(Rendering::LayoutRich("<b>x</b> y", base, 1000, lines), 1);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].text, "x</b> y") << "only <b> and <i> toggle";
    EXPECT_EQ(lines[0][0].font, bold);

    ASSERT_EQ(Rendering::LayoutRich("one\ntwo\n\n", base, 1000, lines), 2) << "empty lines at the end go";
    EXPECT_EQ(lines[1][0].text, "two");
    // Text that leaves nothing to draw gives no lines at all, so lines[0] must not be read after
    // such a call.
    EXPECT_EQ(Rendering::LayoutRich("", base, 1000, lines), 0);
    EXPECT_EQ(Rendering::LayoutRich("   ", base, 1000, lines), 0);
}

TEST_F(RichText, WordThatDoesNotFitStartsANewLineWithoutItsBlank) {
    // The exact width of the whole text is the limit: at w both words fit, one pixel less forces
    // the break. The blank at the break belongs to neither line.
    const int32_t w = Rendering::Text::Width(0, "aaa bbb");
    ASSERT_EQ(Rendering::LayoutRich("aaa bbb", 0, w, lines), 1);
    ASSERT_EQ(Rendering::LayoutRich("aaa bbb", 0, w - 1, lines), 2);
    EXPECT_EQ(lines[0][0].text, "aaa");
    EXPECT_EQ(lines[1][0].text, "bbb");
    // A word wider than the box stays on its line; the next word moves on.
    ASSERT_EQ(Rendering::LayoutRich("wwwwwwwwww x", 0, 5, lines), 2);
    EXPECT_EQ(lines[0][0].text, "wwwwwwwwww");
    EXPECT_EQ(lines[1][0].text, "x");
    // The wide word does not fit on a line of its own either, yet it still moves down once, and is
    // not cut or moved again.
    ASSERT_EQ(Rendering::LayoutRich("x wwwwwwwwww", 0, 5, lines), 2);
    EXPECT_EQ(lines[1][0].text, "wwwwwwwwww");
}

TEST_F(RichText, CaptionsOffDrawsNothingAndTheHintIsCleared) {
    // The fixture's surface is exchanged for one of the full window size. Text state goes first,
    // while its renderer still exists, then the renderer, then the surface it draws into; Init
    // below binds the text code to the new renderer.
    Rendering::Text::ResetState();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr);
    ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), PanelTest::SampleDir() + "strings.json"));
    Rendering::Text::Init(sdl);
    ASSERT_GT(Rendering::Text::Width(Rendering::Text::Scaled(5, 100), "x"), 0) << "no help font";
    Rendering::ResetInterfaceState();
    Core::Strings::Texts()[90010] = "A hint of <b>what<b> a click does";
    ECS::Simulation world;
    for (const uint8_t captions : {uint8_t(0), uint8_t(1)}) {
        // The grey of 200 is 0xC8, so an untouched pixel reads 0xFFC8C8C8 and each pixel with
        // another value was drawn on.
        SDL_SetRenderDrawColor(sdl, 200, 200, 200, 255);
        SDL_RenderClear(sdl);
        Rendering::HudState().captions = captions;
        // Set again in each round, because drawing resets the hint to -1 even when captions are
        // off and nothing is painted.
        Rendering::HudState().hint = 90010;
        UI::DrawHelpText(world, sdl, 1024, 768);
        EXPECT_EQ(Rendering::HudState().hint, -1);
        const int64_t untouched = Count(0xFFC8C8C8u);
        if (!captions) {
            EXPECT_EQ(untouched, int64_t(1024) * 768);
            continue;
        }
        // Darkened and written inside the help box alone.
        const SDL_Rect box = UI::HelpBox(1, 1024, 768);
        int64_t changed_inside = 0;
        const std::vector<uint32_t> p = Pixels();
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x) changed_inside += p[size_t(y) * 1024 + size_t(x)] != 0xFFC8C8C8u;
        // More than half of the box must differ, which calls for the darkened background and not
        // just the glyphs.
        EXPECT_GT(changed_inside, int64_t(box.w) * box.h / 2);
        // Nothing outside the box but the line's text, whose glyphs may hang below its 18 rows.
        const int32_t text_bottom = box.y + 2 + Rendering::Text::Height(Rendering::Text::Scaled(5, 100)) + 1;
        // One spare pixel on the left and right, and a bottom at whichever lies lower, the box's
        // edge or the text's.
        const SDL_Rect allowed{box.x - 1, box.y, box.w + 2, std::max(box.y + box.h, text_bottom) - box.y};
        int64_t outside = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                // SDL_PointInRect leaves out the right and bottom edges, which agrees with the
                // half-open loops over the box above.
                const SDL_Point at{x, y};
                outside += p[size_t(y) * 1024 + size_t(x)] != 0xFFC8C8C8u && !SDL_PointInRect(&at, &allowed);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(Count(0xFFFFFFFFu), 0) << "white text";
    }
    Rendering::ResetInterfaceState();
}

TEST(HelpBox, BottomStaysAsLinesGrow) {
    // A copy of the process-wide options, put back by the last line. The checks in between are the
    // non-fatal EXPECT kind, so that line is reached even when one fails; an ASSERT would return
    // before it.
    const Core::Profile::Options saved = Core::Profile::Current();
    struct Frame {
        int32_t w, h, panel;
        int32_t line;
    };
    // The row height follows the panel size and not the window: 18 * 150 / 100 = 27, while the
    // same 1920 x 1080 window at 100 keeps 18.
    const Frame frames[] = {{1024, 768, 100, 18}, {800, 600, 100, 18}, {1920, 1080, 150, 27}, {1920, 1080, 100, 18}};
    for (const Frame& f : frames) {
        Core::Profile::Current().panel_size = f.panel;
        // The box for no lines holds just the fixed margin and serves as the baseline. Since the
        // bottom stays put, each further line moves the top up by one row, 27 pixels at a panel
        // size of 150.
        const SDL_Rect none = UI::HelpBox(0, f.w, f.h);
        for (int32_t lines = 1; lines <= 6; ++lines) {
            const SDL_Rect box = UI::HelpBox(lines, f.w, f.h);
            EXPECT_EQ(box.y + box.h, none.y + none.h) << f.w << " x " << f.h << " lines " << lines;
            EXPECT_EQ(box.h, none.h + lines * f.line) << f.w << " x " << f.h;
            EXPECT_EQ(box.x, none.x);
            EXPECT_EQ(box.w, none.w);
        }
        EXPECT_GT(none.w, 0);
        EXPECT_LE(none.x + none.w, f.w);
        EXPECT_LE(none.y + none.h, f.h);
    }
    // At scale 1 the box keeps the layout's own help box bottom.
    Core::Profile::Current().panel_size = 100;
    // This ties the box to the layout's values, where the loop above compares boxes only with each
    // other. Two lines give 2 * 18 + 4 = 40 pixels, so the margin is 4 at this scale.
    const Rendering::HudLayout layout = Rendering::LayoutFor(1024, 768);
    const SDL_Rect box = UI::HelpBox(2, 1024, 768);
    EXPECT_EQ(box.y + box.h, layout[Core::Hud::kHelpBoxY] + layout[Core::Hud::kHelpBoxHeight]);
    EXPECT_EQ(box.x, layout[Core::Hud::kHelpBoxX]);
    EXPECT_EQ(box.h, 2 * 18 + 4);
    Core::Profile::Current() = saved;
}

} // namespace
