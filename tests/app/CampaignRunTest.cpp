// Missions from the menus in the built program: the first place of a campaign map and the first row of
// the scenario list each start their scenario's world in the game frame; a scenario's briefing comes
// before its first frame, with its text and picture where a player reads them, and a campaign mission's
// after its slides; a won mission of a custom campaign, won through its own trigger, opens the next one
// and brings the list back.
#include "tests/app/Program.h"
#include "tests/app/Shot.h"

#include "scenario/campaign/Campaign.h"
#include "scenario/file/Writer.h"
#include "tools/samples/scenarios/Scenarios.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

using app_test::kRun;

TEST(CampaignRun, AMissionStartsFromTheMapAndAScenarioFromTheList) {
    struct Case {
        const char* name;
        const char* args;
    };
    // (117, 132) lies inside the first place of the sample map of campaign 1 (its layout resource 50345);
    // (300, 560) is the scenario list's play button, its first row chosen when it opens.
    const Case cases[] = {
        {"campaign map", "--menu campaign1 --clicks '117,132'"},
        {"scenario list", "--menu scenarios --clicks '300,560'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shot = fm_test::TestFile(std::string(c.name) + ".bmp");
        const Ran r = app_test::Run(kRun, std::string(c.args) + " --screenshot '" + shot + "' --frames 3");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Has(r.out, "[Simulation] Scenario world initialized.")) << r.out << r.err;
        EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (1024x768)")) << r.out;
    }
}

using app_test::LoadShot;
using app_test::Shot;

// Pixels of the text box dark enough to be the briefing's black ink.
int64_t Ink(const Shot& shot) {
    int64_t dark = 0;
    for (int y = 405; y < 527; ++y)
        for (int x = 142; x < 675; ++x) {
            const uint32_t p = shot.At(x, y);
            dark += ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
        }
    return dark;
}

TEST(CampaignRun, AScenarioIsBriefedBeforeItsFirstFrame) {
    // The briefing pictured mid-run after a click on its picture (which does nothing); a click on its OK
    // button then starts the game.
    const std::string briefing = fm_test::TestFile("briefing.bmp");
    const std::string game = fm_test::TestFile("game.bmp");
    Ran r = app_test::Run(kRun, "--menu scenarios --clicks '300,560;400,300;shot:" + briefing + ";700,578' --screenshot '" +
                                    game + "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Briefing ")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + briefing + " (800x600)")) << r.out;
    Shot shot = LoadShot(briefing);
    ASSERT_EQ(shot.w, 800);
    EXPECT_GT(Ink(shot), 200) << "the instructions in their box";
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + game + " (1024x768)")) << "OK starts the game: " << r.out;

    // The trials carry a picture: it stands at its place in its own few colours.
    const std::string trials = fm_test::TestFile("trials.bmp");
    r = app_test::Run(kRun, "--scenario ../assets/scenario/trials.scn --clicks '400,300' --screenshot '" + trials +
                                "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Briefing trials")) << r.out;
    shot = LoadShot(trials);
    ASSERT_EQ(shot.w, 800);
    const std::set<uint32_t> palette{0x3C6E2A, 0x5A8C3A, 0x2A5AA0, 0xC8B478, 0x2850C8, 0xB43228, 0x8C8C8C, 0x141414};
    std::set<uint32_t> seen;
    int64_t own = 0;
    for (int y = 97; y < 97 + 150; ++y)
        for (int x = 144; x < 144 + 240; ++x)
            if (palette.count(shot.At(x, y))) ++own, seen.insert(shot.At(x, y));
    EXPECT_EQ(own, 240 * 150) << "the picture, whole";
    EXPECT_GE(seen.size(), 6u);
    EXPECT_GT(Ink(shot), 200);
}


TEST(CampaignRun, AMissionsOrdersFollowItsSlides) {
    // The first mission of campaign 1 opens on its slide show; Space ends it, and the mission's
    // instructions come next, kept on screen by a click on the briefing's picture.
    const std::string shot = fm_test::TestFile("orders.bmp");
    const Ran r = app_test::Run(kRun, "--menu campaign1 --clicks '117,132;key:space;400,300' --screenshot '" + shot + "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Slides c1s1_beg\n[App] Slides over\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Slides over\n[App] Briefing ")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (800x600)")) << r.out;
    const Shot picture = LoadShot(shot);
    ASSERT_EQ(picture.w, 800);
    EXPECT_GT(Ink(picture), 200) << "the instructions in their box";
}

TEST(CampaignRun, AMissionWonThroughItsTriggerOpensTheNextAndTheListComesBack) {
    // The trials' victory trigger fires a second into the game instead of at the tower's fall.
    Scenario::File mission = SampleScenarios::Trials();
    bool staged = false;
    for (Scenario::Trigger& t : mission.triggers)
        if (t.name == "The tower falls") {
            Scenario::Condition soon;
            soon.kind = 10;
            soon.timer = 1;
            t.conditions = {soon};
            staged = true;
        }
    ASSERT_TRUE(staged);
    std::vector<uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(Scenario::Write(mission, bytes, &why)) << why;
    const fs::path own = fm_test::TestFolder() / "xdg" / "Fieldmarch";
    fs::create_directories(own / "Campaign");
    ASSERT_TRUE(Scenario::WriteCampaign((own / "Campaign" / "won.cpn").string(), "Won",
                                        {{"First", "first.scn", bytes}, {"Second", "second.scn", bytes}}));
    // Play the first member, OK on its briefing, then clicks on the top bar until the game is over and
    // past its wait (the first after it ends the game; those on the aftermath touch nothing), the
    // aftermath's Continue and the statistics' exit, centred in the 1024 x 768 frame.
    std::string clicks = "300,560;700,578";
    for (int32_t i = 0; i < 40; ++i) clicks += ";10,10";
    clicks += ";400,568;822,598";
    const std::string shot = fm_test::TestFile("back.bmp");
    const Ran r = app_test::Run(kRun, "--menu custom --clicks '" + clicks + "' --screenshot '" + shot + "' --frames 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "[App] Briefing trials")) << r.out;
    EXPECT_TRUE(Has(r.out, "[App] Wrote screenshot " + shot + " (800x600)")) << "back in the menus: " << r.out;
    const std::string book = app_test::Slurp(own / "Profile" / "campaigns.txt");
    EXPECT_TRUE(Has(book, "\tWon\t2\t1")) << "the second opened, the first won: " << book;
}

} // namespace
