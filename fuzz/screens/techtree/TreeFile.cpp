// Any bytes as techtree.json: never a crash; a file that reads keeps within the caps, and its tree goes
// through the civilisation step and the layout as the screen would take it.
#include "screens/techtree/CivTree.h"
#include "screens/techtree/TechTreeLayout.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Screens::TechTreeLayout;
    Tree tree;
    if (!ParseTree(std::string_view(reinterpret_cast<const char*>(data), size), tree)) {
        if (!tree.ages.empty() || !tree.buildings.empty() || tree.civ != -1) std::abort();
        return 0;
    }
    if (tree.ages.size() + tree.buildings.size() + tree.units.size() + tree.researches.size() > kMaxRecords) std::abort();
    CivRules rules;
    rules.civ_effects = {{2, 4, 0, 0}, {102, 0, 0, 22}};
    rules.tech_civs.assign(64, 0);
    rules.tech_effects.assign(64, {});
    rules.tech_civs[7] = 2;
    rules.tech_effects[7] = {{2, 5, 1, 0}, {3, 5, 6, 0}};
    for (const int32_t civ : {3, 11}) {
        Tree t = ForCiv(tree, civ, rules);
        MarkViewer(t, civ == 3, std::vector<uint8_t>(64, 3), std::vector<uint8_t>(64, 1));
        const Plan p = Build(t, {64, 490, 150, 1.0f}, {civ, civ, nullptr});
        if (p.columns.size() > kChainA.size() + kChainB.size() + 11) std::abort();
        if (p.age_count != int32_t(t.ages.size())) std::abort();
    }
    return 0;
}
