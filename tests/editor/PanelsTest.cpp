// The map, players, options, cinematics and victory panels: what each sets is in the file a save writes
// and the editor's open reads back; generation's seeds, grounds and start tiles; the computer-player
// files and the names that are never read; hostile values clamped; the two victory numberings.
#include "tests/editor/PanelsFixture.h"

#include "core/Rules.h"
#include "editor/Tools.h"
#include "scenario/Setup.h"
#include "screens/kit/Folders.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using editor_test::At;
using editor_test::Blank;
using editor_test::Choose;
using editor_test::Click;
using editor_test::EditorTest;
using editor_test::OnTab;
using editor_test::Reopened;
using editor_test::Shown;
using editor_test::TypeInto;

// Works the panels as a user would, pressing and typing at offsets from the panel's corner, and
// checks what lands in the scenario held by the state. The order is Open, then OnTab, which lays
// the tab out and loads its fields, then the clicks; several tests finish with Reopened, so a
// value that a panel sets but the save loses is caught as well. Generated maps are compared
// through a reduced picture of ground and objects. The last tests turn to the victory modes, the
// sample computer-player scripts and a scenario full of impossible values.
struct MapPicture {
    uint32_t width = 0;
    std::vector<uint8_t> terrain, elevation;
    std::vector<std::array<int64_t, 4>> objects;  // player, type, x, y
    bool operator==(const MapPicture&) const = default;
};

// Ids are left out, so two maps that differ only in their numbering count as equal. Positions are
// taken as raw fixed-point values, which makes the comparison exact, and the order of the objects
// within each player counts too.
MapPicture PictureOf(const Scenario::File& f) {
    MapPicture m{f.width, f.terrain, f.elevation, {}};
    for (size_t p = 0; p < 9; ++p)
        for (const Scenario::Unit& u : f.players[p].units) m.objects.push_back({int64_t(p), u.type, u.x.raw, u.y.raw});
    return m;
}

// Index 0 is counted along with the eight players, so a map without objects has none there either.
size_t Objects(const Scenario::File& f) {
    size_t n = 0;
    for (const Scenario::Player& p : f.players) n += p.units.size();
    return n;
}

// GoogleTest allows one capture of a stream at a time, so fn must not capture output itself and
// must not call Reopened, which captures stderr.
void Quietly(const std::function<void()>& fn) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

// The base for the generation tests, with things that must go and things that must stay. The two
// objects have to vanish when a map is generated; the trigger and the message have to survive. The
// objects hold ids 0 and 1, so next_unit_id has to be 2 for new ids not to repeat them.
Scenario::File TwoPlayers() {
    Scenario::File f = Blank(60, 60);
    for (size_t p = 1; p <= 8; ++p) f.players[p].active = p <= 2 ? 1 : 0;
    f.players[1].units.push_back(editor_test::Object(0, 83, 10.5, 12.5));
    f.players[0].units.push_back(editor_test::Object(1, 411, 20.5, 20.5));
    f.next_unit_id = 2;
    Scenario::Trigger t;
    t.name = "Kept";
    f.triggers.push_back(t);
    f.texts[0].text = "Hold the ford.";
    return f;
}

TEST_F(EditorTest, ABlankMapOfEachGroundHasItsTerrainAndNoObjectsAndSurvivesTheSave) {
    editor_test::PrefHome home;
    for (const int32_t ground : {0, 1, 3}) {
        editor_test::Open(state, TwoPlayers());
        OnTab(state, 1);
        // Kind 0 is the blank map and size 0 is 120 tiles a side. The scenario starts at 60 by 60,
        // so the new size also proves that the map was replaced.
        state.map_kind = 0;
        state.map_size = 0;
        // The ground drop-down's rows are grounds 0, 1 and 3.
        ASSERT_TRUE(Choose(state, At(state, 180, 66, 250, 22), ground == 0 ? 0 : ground == 1 ? 1 : 2));
        EXPECT_EQ(state.ground, ground);
        Quietly([&] { Click(state, At(state, 190, 96, 220, 38)); });
        EXPECT_EQ(state.file.width, 120u);
        EXPECT_EQ(state.file.height, 120u);
        EXPECT_EQ(Objects(state.file), 0u) << ground;
        EXPECT_EQ(state.modified, 1);
        // The ground is an index into kPaintTerrains, not a terrain number itself, so the expected
        // byte is looked up there. Ground 2 has no row in the list, which is why row 2 means
        // ground 3.
        const uint8_t want = uint8_t(Editor::kPaintTerrains[size_t(ground)].terrain);
        EXPECT_TRUE(std::all_of(state.file.terrain.begin(), state.file.terrain.end(), [&](uint8_t t) { return t == want; }));
        const Scenario::File back = Reopened(state);
        EXPECT_EQ(back.width, 120u);
        EXPECT_EQ(back.terrain, state.file.terrain);
        EXPECT_EQ(back.triggers.size(), 1u);
        EXPECT_EQ(back.texts[0].text, "Hold the ford.");
        EXPECT_EQ(Objects(back), 0u);
    }
}

// Kind 2 generates from the typed seed, kind 1 draws one and writes it into the text. Each run
// starts from the scenario the last one left, so equal pictures also show that the old objects are
// replaced and not added to.
TEST_F(EditorTest, ATypedSeedGivesTheSameMapEveryTimeAndTheDrawnSeedIsShownForRepeating) {
    editor_test::Open(state, TwoPlayers());
    state.map_size = 0;
    state.map_kind = 2;
    state.seed_text = "123";
    Quietly([&] { Editor::Generate(state); });
    const MapPicture first = PictureOf(state.file);
    EXPECT_GE(first.objects.size(), 6u);
    EXPECT_EQ(state.file.triggers.size(), 1u);
    EXPECT_EQ(state.file.texts[0].text, "Hold the ford.");
    // Ids go on from the file's next id, each once.
    std::set<int32_t> ids;
    // The insert fails on an id already present, in whichever player's list it stands. The lowest
    // id has to be 2, the next_unit_id of the starting scenario.
    for (const Scenario::Player& p : state.file.players)
        for (const Scenario::Unit& u : p.units) EXPECT_TRUE(ids.insert(u.id).second);
    EXPECT_EQ(*ids.begin(), 2);
    Quietly([&] { Editor::Generate(state); });
    EXPECT_TRUE(PictureOf(state.file) == first);

    // A seed text without digits reads as 0, the same as "0"; digits before other bytes count.
    state.seed_text = "";
    Quietly([&] { Editor::Generate(state); });
    const MapPicture zero = PictureOf(state.file);
    EXPECT_FALSE(zero == first);
    // Reading stops at the first byte that is no digit, so "0x12" gives 0 and not 18, and the map
    // has to equal the one from the empty text.
    state.seed_text = "0x12";
    Quietly([&] { Editor::Generate(state); });
    EXPECT_TRUE(PictureOf(state.file) == zero);

    // Kind 1 draws a seed and shows it; kind 2 on that text makes the same map again.
    state.map_kind = 1;
    Quietly([&] { Editor::Generate(state); });
    // An assertion, since std::stoul below throws on an empty text. The drawn seed stays under
    // 100000, so the text has five digits at most.
    ASSERT_FALSE(state.seed_text.empty());
    EXPECT_TRUE(std::all_of(state.seed_text.begin(), state.seed_text.end(), [](char c) { return c >= '0' && c <= '9'; }));
    EXPECT_LT(std::stoul(state.seed_text), 100000u);
    const MapPicture drawn = PictureOf(state.file);
    state.map_kind = 2;
    Quietly([&] { Editor::Generate(state); });
    EXPECT_TRUE(PictureOf(state.file) == drawn);
}

TEST_F(EditorTest, GeneratedStartTilesGoToTheActivePlayersInOrder) {
    Scenario::File f = TwoPlayers();
    // Players 1 and 3 are active with a gap between them, so start tiles handed out by player
    // number would differ from tiles handed out in order. The inactive player 2 gets a camera of 7
    // that generation has to leave alone.
    for (size_t p = 1; p <= 8; ++p) f.players[p].active = p == 1 || p == 3 ? 1 : 0;
    f.players[2].camera_x = Core::Fixed32::FromInt(7);
    editor_test::Open(state, f);
    state.map_size = 0;
    state.map_kind = 2;
    state.seed_text = "77";
    Quietly([&] { Editor::Generate(state); });
    // Each active player's camera lies among its own starting objects: player 3 took the second tile.
    for (const size_t p : {size_t(1), size_t(3)}) {
        const Scenario::Player& pl = state.file.players[p];
        ASSERT_FALSE(pl.units.empty()) << p;
        // Starts far above any distance on the map, then keeps the shortest straight line from the
        // player's camera to one of its objects. That has to be under 6 tiles.
        double near = 1e9;
        for (const Scenario::Unit& u : pl.units)
            near = std::min(near, std::hypot(u.x.ToDouble() - pl.camera_x.ToDouble(), u.y.ToDouble() - pl.camera_y.ToDouble()));
        EXPECT_LT(near, 6.0) << p;
    }
    EXPECT_TRUE(state.file.players[2].units.empty());
    EXPECT_EQ(state.file.players[2].camera_x, Core::Fixed32::FromInt(7));
    // The scenario's opening view is player 1's camera as whole tiles; the cast drops the
    // fraction, so 14.5 would give 14.
    EXPECT_EQ(state.file.view_x, int32_t(state.file.players[1].camera_x.ToDouble()));
    EXPECT_EQ(state.file.view_y, int32_t(state.file.players[1].camera_y.ToDouble()));
}

// The preference folder's "AI" with two listed scripts (one without its ".per") and a ".per" elsewhere.
struct AiFolder {
    // Members are built before the constructor's body runs and destroyed in reverse order, so the
    // preference home is in place before the first file is written and goes last.
    editor_test::PrefHome home;
    fs::path folder;
    AiFolder() {
        folder = fs::path(fm_test::TestFile("xdg")) / "Fieldmarch" / "AI";
        fs::create_directories(folder / "sub");
        // Each unnamed stream creates its file and closes it at the end of the statement, so the
        // files are complete when the constructor returns. The scripts that must not be read hold
        // "secret", which would show up in the text if one were.
        std::ofstream(folder / "Alpha.ai");
        std::ofstream(folder / "Alpha.per") << "(defrule (true) => (disable-self))\n";
        std::ofstream(folder / "Lonely.ai");
        std::ofstream(folder / "sub" / "Deep.ai");
        std::ofstream(folder / "sub" / "Deep.per") << "secret";
        std::ofstream(fs::path(fm_test::TestFile("xdg")) / "Fieldmarch" / "Outside.per") << "secret";
    }
};

TEST_F(EditorTest, TheComputerPlayerListAndWhichEntryAPlayerHas) {
    AiFolder ai;
    const std::vector<std::string> files = Editor::AiFiles();
    // At least two, as other folders may add entries; the preference folder's two come first, in
    // name order.
    ASSERT_GE(files.size(), 2u);
    EXPECT_EQ(files[0], "Alpha");
    EXPECT_EQ(files[1], "Lonely");
    editor_test::Open(state, Blank(40, 40));
    Scenario::Player& p = state.file.players[1];
    struct Case {
        const char* name;
        const char* script;
        int32_t want;
    };
    // Entry 0 is no script and entry 1 the "; None" script, so listed file k is entry k + 2: Alpha
    // 2, Lonely 3. A name decides by itself, whatever the script says, as Lonely with "x" shows.
    // What matches no entry gives -1: a script without a name, or a name that is not listed.
    for (const Case& c : {Case{"", "", 0}, Case{"", "; None\n", 1}, Case{"", "(defrule)", -1}, Case{"Alpha", "", 2},
                          Case{"Lonely", "x", 3}, Case{"Nobody", "", -1}, Case{"sub/Deep", "", -1}}) {
        p.ai_name = c.name;
        p.ai_script = c.script;
        EXPECT_EQ(Editor::PersonalityOf(state, 1), c.want) << c.name << "|" << c.script;
    }
    // Only a listed stem is read: no folder, no "..", no other extension's file.
    std::string text = "kept";
    for (const char* name : {"sub/Deep", "../Outside", "Deep", "Nobody", ""}) {
        // A refusal must leave the caller's text as it was, so a failed read cannot wipe a script
        // the player already has.
        EXPECT_FALSE(Editor::ReadAiScript(name, text)) << name;
        EXPECT_EQ(text, "kept");
    }
    ASSERT_TRUE(Editor::ReadAiScript("Alpha", text));
    EXPECT_EQ(text, "(defrule (true) => (disable-self))\n");
    // A script past the size limit is not read.
    { std::ofstream(ai.folder / "Alpha.per") << std::string(Editor::kMostAiScript + 1, ';'); }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Editor::ReadAiScript("Alpha", text));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[Editor] "), std::string::npos);
    // Nor is a FIFO in the script's place waited on: it is refused at once.
    std::filesystem::remove(ai.folder / "Alpha.per");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. Without a check of the file's type the read would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo((ai.folder / "Alpha.per").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Editor::ReadAiScript("Alpha", text));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Alpha.per: not a regular file"), std::string::npos);
    EXPECT_EQ(text, "(defrule (true) => (disable-self))\n");
}

TEST_F(EditorTest, ThePlayersPanelSetsEachFieldAndTheFileKeepsThem) {
    AiFolder ai;
    Scenario::File f = Blank(40, 40);
    f.players[2].units.push_back(editor_test::Object(0, 83, 10.5, 12.5));
    f.next_unit_id = 1;
    editor_test::Open(state, f);
    OnTab(state, 3);
    // This list starts at player 1, so row 1 is player 2. Choosing whom to edit changes nothing in
    // the scenario, hence modified stays 0.
    ASSERT_TRUE(Choose(state, At(state, 4, 2, 150, 20), 1));  // player 2
    EXPECT_EQ(state.chosen_player, 2);
    EXPECT_EQ(state.modified, 0);

    // The count: players 1 to 3 active, the count stored, the world not rebuilt.
    const ECS::Simulation* before = state.world.get();
    // Row 2 means a count of 3, stored both in header_players and as the active flag of players 1
    // to 3.
    ASSERT_TRUE(Choose(state, At(state, 4, 52, 150, 22), 2));
    for (size_t p = 1; p <= 8; ++p) EXPECT_EQ(state.file.players[p].active, p <= 3 ? 1 : 0) << p;
    EXPECT_EQ(state.file.header_players, 3u);
    EXPECT_EQ(state.world.get(), before);
    EXPECT_EQ(state.modified, 1);

    // Colour 9 shows 7 and stays 9 until one is chosen; civilisation and colour rebuild the world.
    state.file.players[2].colour = 9;
    // The list shows the stored 9 held to its last entry, but opening it must not write that back.
    // Clearing open_target then shuts the list without a choice.
    EXPECT_EQ(Shown(state, At(state, 200, 110, 150, 20)), 7);
    state.ui.open_target = nullptr;
    EXPECT_EQ(state.file.players[2].colour, 9);
    // An ASSERT inside the lambda leaves only the lambda, not the test, so the checks that follow
    // run even if the list did not open.
    Quietly([&] { ASSERT_TRUE(Choose(state, At(state, 200, 110, 150, 20), 4)); });
    EXPECT_EQ(state.file.players[2].colour, 4);
    EXPECT_NE(state.world.get(), before);
    before = state.world.get();
    // Civilisations count from 1 in the file, so row 5 stores 6, while a colour's row is the
    // stored value itself.
    Quietly([&] { ASSERT_TRUE(Choose(state, At(state, 640, 66, 150, 20), 5)); });
    EXPECT_EQ(state.file.players[2].civ, 6);
    EXPECT_NE(state.world.get(), before);
    // The scenario holds one object, so one entity after two rebuilds shows that the old ones were
    // dropped.
    EXPECT_EQ(state.entities.size(), 1u);

    ASSERT_TRUE(Choose(state, At(state, 4, 100, 170, 22), 3));
    ASSERT_TRUE(Choose(state, At(state, 640, 22, 150, 20), 1));
    EXPECT_EQ(state.file.players[2].human, 1);
    TypeInto(state, At(state, 200, 22, 70, 20), "150");
    TypeInto(state, At(state, 200, 66, 70, 20), "250");
    TypeInto(state, At(state, 275, 22, 70, 20), "350");
    // A lone "-" is no number and stores 0. The four fields do not stand in the order of the
    // stockpile array: 350, typed third, ends up last, and this 0 ends up third.
    TypeInto(state, At(state, 275, 66, 70, 20), "-");
    TypeInto(state, At(state, 400, 22, 125, 20), "Oda");
    TypeInto(state, At(state, 400, 68, 125, 20), "4021");
    EXPECT_EQ(state.file.players[2].name_id, 4021);
    // An emptied name id stores -1, not 0, the same as for a message's id.
    TypeInto(state, At(state, 400, 68, 125, 20), "");
    EXPECT_EQ(state.file.players[2].name_id, -1);

    // The computer player: an unknown stored name is an extra last entry until another is chosen.
    const SDL_Rect script = At(state, 400, 110, 330, 22);
    state.file.players[2].ai_name = "Ghost";
    state.file.players[2].ai_script = "(defrule)";
    // The stored name is in no folder, so it gets an entry behind all the others and the list
    // shows that one. The player's own choice is thus visible instead of appearing as none.
    const int32_t extra = Shown(state, script);
    ASSERT_FALSE(state.ui.open_items.empty());
    EXPECT_EQ(state.ui.open_items.back(), "Ghost");
    EXPECT_EQ(extra, int32_t(state.ui.open_items.size()) - 1);
    state.ui.open_target = nullptr;
    // A listed file whose ".per" is missing: nothing changes, one line.
    state.modified = 0;
    testing::internal::CaptureStderr();
    // Row 3 is file 1, Lonely. Choose reports that the list opened, not that the choice was
    // accepted, so the refusal is read from the unchanged name, the modified flag and the log
    // line.
    ASSERT_TRUE(Choose(state, script, 3));  // Lonely
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(state.file.players[2].ai_name, "Ghost");
    EXPECT_EQ(state.modified, 0);
    EXPECT_NE(err.find("[Editor] "), std::string::npos);
    // The first and the last match at the same place mean that the line was written exactly once.
    EXPECT_EQ(err.find("[Editor] "), err.rfind("[Editor] "));
    ASSERT_TRUE(Choose(state, script, 2));  // Alpha
    EXPECT_EQ(state.file.players[2].ai_name, "Alpha");
    EXPECT_EQ(state.file.players[2].ai_script, "(defrule (true) => (disable-self))\n");
    Shown(state, script);
    EXPECT_EQ(std::count(state.ui.open_items.begin(), state.ui.open_items.end(), "Ghost"), 0);
    state.ui.open_target = nullptr;

    // Read back before the script is cleared below, so the file is checked with Alpha's name and
    // text in it.
    const Scenario::File back = Reopened(state);
    const Scenario::Player& p = back.players[2];
    EXPECT_EQ(back.header_players, 3u);
    EXPECT_EQ(p.active, 1);
    EXPECT_EQ(p.age, 3);
    EXPECT_EQ(p.human, 1);
    EXPECT_EQ(p.civ, 6);
    EXPECT_EQ(p.colour, 4);
    EXPECT_EQ(p.name, "Oda");
    EXPECT_EQ(p.name_id, -1);
    EXPECT_EQ(p.stockpiles, (std::array<int32_t, 4>{150, 250, 0, 350}));  // food, wood, stone, gold
    EXPECT_EQ(p.ai_name, "Alpha");
    EXPECT_EQ(p.ai_script, "(defrule (true) => (disable-self))\n");
    EXPECT_EQ(back.players[4].active, 0);

    // Entries 1 and 0: the empty script, then none.
    ASSERT_TRUE(Choose(state, script, 1));
    EXPECT_EQ(state.file.players[2].ai_script, "; None\n");
    EXPECT_TRUE(state.file.players[2].ai_name.empty());
    ASSERT_TRUE(Choose(state, script, 0));
    EXPECT_TRUE(state.file.players[2].ai_script.empty());
}

TEST_F(EditorTest, TheOptionListsRefuseAFullListAndOfferEachNameOnce) {
    editor_test::Open(state, Blank(40, 40));
    OnTab(state, 7);
    const SDL_Rect add = At(state, 510, 50, 30, 20), right = At(state, 550, 50, 240, 98);
    const Core::Rules::Tables& rules = Core::Rules::Get();
    for (const int32_t kind : {0, 1, 2}) {
        state.options_kind = kind;
        const Editor::OptionChoices& c = Editor::OptionLists(state);
        ASSERT_GT(c.full.size(), 2u) << kind;
        // Each name once, under the lowest id that has it; none of the player's list offered.
        std::map<std::string, int32_t> lowest;
        // The ids run upward and a name already present is skipped, so each name keeps its lowest
        // id. Kind 2 lists technologies; the other two kinds both draw on the unit table. Entries
        // without a label are left out.
        for (size_t k = 0; k < (kind == 2 ? rules.techs.size() : rules.units.size()); ++k) {
            const std::string label = kind == 2 ? Core::Rules::TechLabel(int32_t(k)) : rules.unit_texts[k].label;
            if (!label.empty() && !lowest.count(label)) lowest[label] = int32_t(k);
        }
        std::set<std::string> seen;
        for (size_t i = 0; i < c.full.size(); ++i) {
            EXPECT_TRUE(seen.insert(c.full_names[i]).second) << c.full_names[i];
            EXPECT_EQ(lowest[c.full_names[i]], c.full[i]) << c.full_names[i];
        }
        // Filled to the capacity by add-all; one more add does nothing.
        const size_t offered = c.full.size();
        Click(state, At(state, 510, 100, 30, 20));
        const std::vector<int32_t>& list = Editor::OptionList(state, kind);
        const size_t capacity = Editor::kOptionCapacity[size_t(kind)];
        EXPECT_EQ(list.size(), std::min(capacity, offered)) << kind;
        Editor::OptionLists(state);
        // Selects the first offered row, so the add button has something to work on; without a
        // selection it would do nothing and the capacity would go untested.
        state.options_right = 0;
        Click(state, add);
        EXPECT_EQ(list.size(), std::min(capacity, offered)) << kind;
        Click(state, At(state, 510, 125, 30, 20));
        EXPECT_TRUE(list.empty());
    }
    // One added by its row; switching the kind resets the rows so add does nothing.
    state.options_kind = 1;
    state.options_right_first = 0;
    // Headless, a list row is one pixel high: the top row is at y + 2.
    state.options_right = -1;
    Editor::HandleEvent(state, editor_test::Press(right.x + 10, right.y + 2));
    EXPECT_EQ(state.options_right, 0);
    Click(state, add);
    ASSERT_EQ(state.file.players[1].disabled_units.size(), 1u);
    EXPECT_EQ(Editor::OptionLists(state).disabled_names.size(), 1u);
    // The kind buttons stand 180 apart, so the third one, kind 2, is at 260 + 360 = 620. A
    // selected row belongs to the list of the old kind, so the switch has to reset it to -1, or
    // add would take an unrelated technology.
    Click(state, At(state, 260 + 180 * 2, 2, 20, 20));
    EXPECT_EQ(state.options_kind, 2);
    EXPECT_EQ(state.options_right, -1);
    Click(state, add);
    EXPECT_TRUE(state.file.players[1].disabled_techs.empty());
    // A hostile id in a file is listed by its number.
    state.file.players[1].disabled_techs = {99999};
    // The id has no entry in the tables, so it must not be used as an index for a label. The
    // number stays visible, and it survives the save below.
    EXPECT_EQ(Editor::OptionLists(state).disabled_names.front(), "99999");

    Click(state, At(state, 4, 30, 20, 20));
    EXPECT_EQ(state.file.all_techs, 1);
    const Scenario::File back = Reopened(state);
    EXPECT_EQ(back.all_techs, 1);
    EXPECT_EQ(back.players[1].disabled_units, state.file.players[1].disabled_units);
    EXPECT_EQ(back.players[1].disabled_techs, std::vector<int32_t>{99999});
}

TEST_F(EditorTest, TheCameraButtonsSetAndShowAPlayersStart) {
    editor_test::Open(state, Blank(40, 40));
    OnTab(state, 7);
    Editor::CentreOn(state, 10, 25);
    ASSERT_TRUE(Choose(state, At(state, 4, 2, 150, 20), 0));
    // Stores the centre of the view as player 1's start. Each fixed-point number has 32 fraction
    // bits, so adding 1 << 31 means half a tile: the start is (14.5, 10.5), the middle of the
    // tile, while view_x and view_y keep the whole tile (14, 10).
    Click(state, At(state, 4, 103, 150, 22));
    const Scenario::Player& p = state.file.players[1];
    // World (10, 25) is file tile (40 - 1 - 25, 10).
    EXPECT_EQ(p.camera_x, Core::Fixed32::FromRaw((int64_t{14} << 32) + (int64_t{1} << 31)));
    EXPECT_EQ(p.camera_y, Core::Fixed32::FromRaw((int64_t{10} << 32) + (int64_t{1} << 31)));
    EXPECT_EQ(state.file.view_x, 14);
    EXPECT_EQ(state.file.view_y, 10);
    // Moves the view away first, so the second button has to bring it back for the checks below to
    // hold.
    Editor::CentreOn(state, 30, 5);
    Click(state, At(state, 4, 125, 150, 22));
    float x = 0, y = 0;
    Editor::WorldAt(state, state.view.x + state.view.w / 2, state.view.y + state.view.h / 2, x, y);
    // The start was stored at a tile's middle, so the view may come back up to half a tile off;
    // 0.6 allows that and a little rounding.
    EXPECT_NEAR(x, 10, 0.6);
    EXPECT_NEAR(y, 25, 0.6);
    const Scenario::File back = Reopened(state);
    EXPECT_EQ(back.players[1].camera_x, p.camera_x);
    EXPECT_EQ(back.view_x, 14);
}

TEST_F(EditorTest, CinematicsKeepAnUnknownNameAndClearThePicture) {
    Scenario::File f = Blank(40, 40);
    f.cinematics = {"", "nowhere_movie", "", "map_picture"};
    editor_test::Open(state, f);
    OnTab(state, 9);
    // The drop-downs stand 44 apart, and the second belongs to cinematics[1]. A name found in no
    // folder is kept as a last extra entry until another is chosen.
    const SDL_Rect second = At(state, 4, 22 + 44, 220, 22);
    const int32_t shown = Shown(state, second);
    ASSERT_FALSE(state.ui.open_items.empty());
    EXPECT_EQ(state.ui.open_items.back(), "nowhere_movie");
    EXPECT_EQ(shown, int32_t(state.ui.open_items.size()) - 1);
    state.ui.open_target = nullptr;
    ASSERT_TRUE(Choose(state, second, 0));
    EXPECT_TRUE(state.file.cinematics[1].empty());
    // The picture's list reads 1 while a name is stored; taking entry 0 empties it.
    EXPECT_EQ(Shown(state, At(state, 250, 22, 220, 22)), 1);
    state.ui.open_target = nullptr;
    ASSERT_TRUE(Choose(state, At(state, 250, 22, 220, 22), 0));
    EXPECT_TRUE(state.file.cinematics[3].empty());
    const Scenario::File back = Reopened(state);
    EXPECT_TRUE(back.cinematics[1].empty());
    EXPECT_TRUE(back.cinematics[3].empty());
}

TEST_F(EditorTest, TheVictoryPanelKeepsOddGoalsAndClampsWhatIsTicked) {
    Scenario::File f = Blank(40, 40);
    f.victory.mode = 2;
    f.victory.score = 12500;
    editor_test::Open(state, f);
    OnTab(state, 6);
    const SDL_Rect score = At(state, 190, 40, 130, 22);
    // 12500 is not among the listed goals, so the list falls back to its first entry, 14000, while
    // the file keeps the odd number. Only a choice overwrites it: row 2 is 12000.
    EXPECT_EQ(Shown(state, score), 0);
    EXPECT_EQ(state.ui.open_items[0], "14000");
    state.ui.open_target = nullptr;
    EXPECT_EQ(state.file.victory.score, 12500);
    ASSERT_TRUE(Choose(state, score, 2));
    EXPECT_EQ(state.file.victory.score, 12000);

    // The modes stand 20 apart, so mode n is at 18 + 20 * n. Modes 2 and 3 show their lists at the
    // same place, but each writes its own field, score or time.
    Click(state, At(state, 14, 18 + 20 * 3, 20, 18));
    EXPECT_EQ(state.file.victory.mode, 3);
    ASSERT_TRUE(Choose(state, At(state, 190, 40, 220, 22), 1));
    EXPECT_EQ(state.file.victory.time, 13000);

    Click(state, At(state, 14, 18 + 20 * 4, 20, 18));
    EXPECT_EQ(state.file.victory.mode, 4);
    // The relic check with its text at 0 stores 1; the explored check takes its text clamped to 100.
    state.victory_texts = {"0", "250"};
    // The first text belongs to the relics and the second to the explored share. Ticking with a 0
    // has to store at least 1, since 0 is how the file says that the condition is off.
    Click(state, At(state, 190, 58, 20, 18));
    EXPECT_EQ(state.file.victory.relics, 1);
    Click(state, At(state, 190, 38, 20, 18));
    EXPECT_EQ(state.file.victory.explored, 100);
    // Typing goes through the texts; an emptied text would read 0 and untick the check.
    state.victory_texts = {"", ""};
    TypeInto(state, At(state, 370, 38, 50, 18), "999");
    EXPECT_EQ(state.file.victory.explored, 100);
    // With the text already empty, the backspaces that TypeInto sends first have nothing to delete
    // and so cannot untick the condition on the way to "40".
    state.victory_texts[1].clear();
    TypeInto(state, At(state, 370, 38, 50, 18), "40");
    EXPECT_EQ(state.file.victory.explored, 40);
    TypeInto(state, At(state, 370, 58, 50, 18), "5");
    EXPECT_EQ(state.file.victory.relics, 5);
    Click(state, At(state, 190, 18, 20, 18));
    EXPECT_EQ(state.file.victory.conquest, 0);
    Click(state, At(state, 430, 38, 20, 18));
    EXPECT_EQ(state.file.victory.all_conditions, 1);
    const Scenario::File back = Reopened(state);
    EXPECT_EQ(back.victory.mode, 4);
    EXPECT_EQ(back.victory.relics, 5);
    EXPECT_EQ(back.victory.explored, 40);
    EXPECT_EQ(back.victory.conquest, 0);
    EXPECT_EQ(back.victory.all_conditions, 1);
    // The time and score goals are still saved under mode 4, so changing the mode does not lose
    // what was set for another one.
    EXPECT_EQ(back.victory.time, 13000);
    EXPECT_EQ(back.victory.score, 12000);
    // Unticking stores 0.
    Click(state, At(state, 190, 58, 20, 18));
    EXPECT_EQ(state.file.victory.relics, 0);
}

TEST(VictoryNumbering, TheFileAndTheSetupNumberScoreAndTimeLimitTheOtherWayRound) {
    struct Case {
        int32_t mode;
        Core::VictoryKind kind;
    };
    // The two functions have to undo each other for all five modes. The kinds are compared by
    // enumerator and not by number, so the table holds whatever values the enum gives them.
    for (const Case& c : {Case{0, Core::VictoryKind::Standard}, Case{1, Core::VictoryKind::Conquest},
                          Case{2, Core::VictoryKind::Score}, Case{3, Core::VictoryKind::TimeLimit},
                          Case{4, Core::VictoryKind::Custom}}) {
        EXPECT_EQ(Scenario::VictoryKindOf(c.mode), c.kind) << c.mode;
        EXPECT_EQ(Scenario::VictoryModeOf(c.kind), c.mode) << c.mode;
    }
    // A mode outside 0 to 4, negative ones included, falls back to Standard, so a damaged scenario
    // still gets a victory rule.
    for (const int32_t hostile : {-1, 5, 1 << 30}) EXPECT_EQ(Scenario::VictoryKindOf(hostile), Core::VictoryKind::Standard);
    Scenario::File f;
    f.victory.mode = 3;
    Core::GameSetup setup;
    Scenario::SetupFor(f, setup);
    EXPECT_EQ(setup.victory_kind, Core::VictoryKind::TimeLimit);
}

} // namespace

#include "ai/script/Compile.h"

namespace {

// The computer players the players panel offers in the sample set: each ".ai" marker has its script, and
// each script compiles by itself, as a scenario's embedded text is compiled at the start.
TEST(ScenarioScripts, EachListedScriptCompilesWithoutErrors) {
    const std::filesystem::path folder = std::filesystem::path(FM_SOURCE_DIR) / "assets" / "ai_scenario";
    size_t scripts = 0;
    // The markers drive the loop and each script is looked up by the same stem, so a marker
    // without its ".per" ends the test there with the path named.
    for (const std::string& path : Screens::FilesIn(folder.string() + "/", {".ai"})) {
        std::ifstream in(folder / (Screens::StemOf(path) + ".per"), std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AI::Script::Environment env;
        env.constants = {{"my-player-number", 1}, {"my-civ", 1}};
        // Answers to the name "scenario" alone. A script that asked for another source would get
        // false, which holds each one to being complete in itself.
        env.read = [&](const std::string& name, std::string& out) {
            if (name != "scenario") return false;
            out = text;
            return true;
        };
        // A fixed value in place of chance makes each run compile the same program.
        env.random = [] { return 0; };
        const AI::Script::Program program = AI::Script::Compile("scenario", env);
        std::string errors;
        for (const std::string& e : program.errors) errors += e + "\n";
        EXPECT_TRUE(program.errors.empty()) << path << ":\n" << errors;
        EXPECT_GE(program.rules.size(), 3u) << path;
        ++scripts;
    }
    // Without this an empty or misplaced folder would pass, as the loop would have checked
    // nothing.
    EXPECT_GE(scripts, 3u);
}

} // namespace

namespace {

// A scenario of hostile values walked by every tab's panel: unknown names, out-of-range kinds, indices,
// colours, ages and percentages. The passes read them without harm and store nothing.
TEST_F(EditorTest, EveryPanelReadsAHostileScenarioWithoutChangingIt) {
    editor_test::PrefHome home;
    Scenario::File f = Blank(40, 40);
    Scenario::Player& p = f.players[1];
    p.ai_name = "../../etc/passwd";
    p.ai_script = "(defrule)";
    p.colour = 1 << 30;
    p.civ = -9;
    p.age = 99;
    // Five hundred entries, each an id far outside the tables, try the list's length and its
    // lookups at once.
    p.disabled_buildings.assign(500, 1 << 30);
    p.disabled_techs = {-1, 1 << 30};
    f.victory = {7, 9, -5, 250, 3, 12345, -1};
    f.cinematics = {"a/b", "..", std::string(300, 'x'), "pic"};
    Scenario::Trigger t;
    t.name = std::string(1000, 'n');
    Scenario::Condition c;
    c.kind = 1 << 30;
    c.amount = -(1 << 30);
    c.unit_class = 1 << 20;
    t.conditions.push_back(c);
    Scenario::Effect e;
    e.kind = 12;
    e.trigger_index = 77;
    // The scenario has no objects and only three triggers, so the selected ids 99 and 100 and the
    // trigger index 77 above all point at nothing.
    e.selected = {99, 100};
    e.stance = 42;
    e.resource = -3;
    t.effects.push_back(e);
    f.triggers.assign(3, t);
    editor_test::Open(state, f);
    state.chosen_player = 1;
    state.trigger_choice = 1;
    state.trigger_panel = 0;
    // Taken after Open, so anything that opening adjusts does not count as a change made by a
    // panel.
    const Scenario::File before = state.file;
    for (int32_t tab = 1; tab <= 10; ++tab) {
        OnTab(state, tab);
        // The trigger has one condition and one effect, so item 5 lies past both and stands for a
        // choice left over from a longer trigger.
        for (const int32_t item : {0, 1, 5}) {
            state.item_choice = item;
            // A user event carries no press and no key, so it runs the panel's pass alone:
            // whatever changes then was changed merely by showing it.
            Editor::HandleEvent(state, editor_test::Other());
            // A press on an empty spot of the panel and one on the map with a pick armed for nothing.
            Editor::HandleEvent(state, editor_test::Press(state.panel.x + state.panel.w - 30, state.panel.y + state.panel.h - 6));
        }
    }
    Scenario::File after = state.file;
    after.trigger_order = before.trigger_order;  // the column numbers the display order afresh
    EXPECT_TRUE(after == before);
    EXPECT_EQ(state.modified, 0);
    // The path in the name is compared with the listed stems and matches none, so it counts as an
    // unknown entry.
    EXPECT_EQ(Editor::PersonalityOf(state, 1), -1);
}

} // namespace
