// Missions from the menus in the built program: the first place of a campaign map and the first row of
// the scenario list each start their scenario's world in the game frame.
#include "tests/app/Program.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using app_test::Has;
using app_test::Ran;

const fs::path kRun = app_test::kGame / "run";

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

} // namespace
