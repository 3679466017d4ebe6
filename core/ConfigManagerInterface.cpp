// interface.json: unit cards, trained-at lists, interface-wide values, and help texts.
#include "core/ConfigManager.h"
#include "core/ArtText.h"

#include "core/TableJson.h"
#include "core/Tables.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace Core {

using TableJson::Json;

namespace {

// Reads the interface document into unit cards, labels, icon numbers and names, and expands tags
// in help texts. ReadCard fills one card, and ApplyInterface collects the cards with everything
// else in locals and writes them to the tables only if no fault was found. It then derives the
// list of units trained at each building from the full set of cards. ExpandHelp takes its wording
// from the labels and resource names, so the interface data should be loaded before it is used.
ArtTables::UnitInterface ReadCard(TableJson::Fields& f, const Json& u) {
    ArtTables::UnitInterface c;
    if (!f.NeedObject(u, "a unit card")) return c;
    c.icon = f.Int(u, "icon", -1);
    c.button = f.Int(u, "button", -1);
    c.train_location = f.Int(u, "train_loc", -1);
    c.train_time = f.Int(u, "train_time", 0);
    c.population = f.Int(u, "population", 0);
    const Json& costs = TableJson::Member(u, "costs");
    if (!costs.is_null() && f.NeedSequence(costs, "\"costs\""))
        for (const Json& pair : costs) {
            if (!f.NeedArray(pair, "a cost")) break;
            if (pair.size() < 2) continue;  // a pair cut short names nothing
            const int32_t resource = f.IntValue(pair[0], -1);
            const int32_t amount = f.IntValue(pair[1], 0);
            // The resource number is the index into costs, so numbers outside 0 to 3 are dropped
            // without a fault. The pairs [0, 60], [3, 20], [5, 1] set costs[0] to 60 and costs[3]
            // to 20; a repeated resource keeps its last amount.
            if (resource >= 0 && resource <= 3) c.costs[static_cast<size_t>(resource)] = amount;
        }
    c.hp = f.Int(u, "hp", 0);
    c.attack = f.Int(u, "attack", 0);
    c.melee_armour = f.Int(u, "melee_armour", 0);
    c.pierce_armour = f.Int(u, "pierce_armour", 0);
    c.range = f.Int(u, "range", 0);
    c.line_of_sight = f.Int(u, "line_of_sight", 0);
    c.interface_kind = f.Int(u, "interface_kind", 0);
    c.footprint = f.Int(u, "footprint", 0);
    c.construction_graphic = f.Int(u, "construction_graphic", -1);
    c.dead_unit = f.Int(u, "dead_unit", -1);
    const Json& drops = TableJson::Member(u, "drop_sites");
    if (!drops.is_null() && f.NeedArray(drops, "\"drop_sites\""))
        for (const Json& d : drops) c.drop_sites.push_back(f.IntValue(d, -1));
    c.work_rate = f.Decimal(u, "work_rate", Fixed32{});
    c.carry_capacity = f.Int(u, "carry_capacity", 0);
    const Json& stores = TableJson::Member(u, "stores");
    // Anything but exactly two values leaves the default stores in place and does not fail the
    // card.
    if (!stores.is_null() && f.NeedArray(stores, "\"stores\"") && stores.size() == 2)
        c.stores = {f.IntValue(stores[0], -1), f.IntValue(stores[1], 0)};
    c.unit_type = f.Int(u, "unit_type", 0);
    c.unit_class = f.Int(u, "unit_class", -1);
    c.headroom = f.Int(u, "headroom", 0);
    const Json& outline = TableJson::Member(u, "outline");
    if (!outline.is_null() && f.NeedArray(outline, "\"outline\"") && outline.size() == 2) {
        double a = 0.2, b = 0.2;
        if (!TableJson::NumberOf(outline[0], a) || !TableJson::NumberOf(outline[1], b)) f.Fail("\"outline\" holds a value that is not a number");
        // Stored in the opposite order to the file: the second value goes first. An outline of
        // [0.5, 1.0] becomes {1.0, 0.5}.
        c.outline = {TableJson::ClampedFloat(b), TableJson::ClampedFloat(a)};
    }
    c.hp_bar_height = TableJson::ClampedFloat(f.Number(u, "hp_bar_height", 2.0));
    c.selection_effect = f.Int(u, "selection_effect", 0);
    c.obstruction = f.Int(u, "obstruction", 5);
    c.name = f.Text(u, "name", {});
    c.help = f.Text(u, "help", {});
    return c;
}

// What both the file and the text loader do with the document: the earlier tables unchanged on failure.
bool ApplyInterface(ArtTables& t, const Json& doc, uint64_t hash, std::string* why) {
    TableJson::Fields f;
    // Starts from the current numbers, so a document without "icon_slp" or "hud_slp_base" leaves
    // them as they are. Once one of those objects is present, a number missing inside it becomes 0
    // instead.
    std::array<int32_t, 5> slps{t.unit_icon_slp, t.building_icon_slp, t.command_icon_slp, t.research_icon_slp, t.interface_slp_base};
    std::vector<std::string> civs;
    std::vector<std::pair<std::string, std::string>> label_rows;
    // Also seeded from the current names: a list of two replaces the first two and keeps the
    // others, and items past the fourth are ignored.
    std::array<std::string, 4> names = t.resource_names;
    std::vector<std::pair<int32_t, ArtTables::UnitInterface>> cards;
    try {
        if (f.NeedObject(doc, "interface.json")) {
            const Json& icon = TableJson::Member(doc, "icon_slp");
            if (!icon.is_null() && f.NeedObject(icon, "\"icon_slp\"")) {
                slps[0] = f.Int(icon, "unit", 0);
                slps[1] = f.Int(icon, "building", 0);
                slps[2] = f.Int(icon, "command", 0);
                slps[3] = f.Int(icon, "research", 0);
            }
            const Json& hud = TableJson::Member(doc, "hud_slp_base");
            if (!hud.is_null() && f.NeedObject(hud, "\"hud_slp_base\"")) slps[4] = f.Int(hud, "1280x1024", 0);
            const Json& civ_list = TableJson::Member(doc, "civs");
            if (!civ_list.is_null() && f.NeedSequence(civ_list, "\"civs\""))
                for (const Json& c : civ_list) {
                    if (!f.NeedObject(c, "a civilisation")) break;
                    civs.push_back(f.Text(c, "name", {}));
                }
            const Json& label_map = TableJson::Member(doc, "labels");
            if (!label_map.is_null() && f.NeedObject(label_map, "\"labels\""))
                for (const auto& [key, text] : label_map.items()) label_rows.emplace_back(key, f.TextValue(text));
            const Json& res = TableJson::Member(doc, "resource_names");
            if (!res.is_null() && f.NeedArray(res, "\"resource_names\""))
                for (size_t i = 0; i < res.size() && i < 4; ++i) names[i] = f.TextValue(res[i]);
            const Json& units = TableJson::Member(doc, "units");
            if (!units.is_null() && f.NeedObject(units, "\"units\""))
                for (const auto& [key, u] : units.items()) {
                    int32_t id = 0;
                    if (!f.KeyId(key, id)) break;
                    cards.emplace_back(id, ReadCard(f, u));
                    if (!f.ok) break;
                }
        }
    } catch (const nlohmann::json::exception& e) {
        // An exception from the JSON library becomes an ordinary fault, so it takes the same exit
        // as a failed check and t stays untouched.
        f.Fail(e.what());
    }
    if (!f.ok) {
        if (why) *why = f.reason;
        return false;
    }

    t.unit_icon_slp = slps[0];
    t.building_icon_slp = slps[1];
    t.command_icon_slp = slps[2];
    t.research_icon_slp = slps[3];
    t.interface_slp_base = slps[4];
    for (std::string& c : civs) t.civ_names.push_back(std::move(c));
    for (auto& [key, text] : label_rows) t.labels[key] = std::move(text);
    t.resource_names = std::move(names);
    for (auto& [id, card] : cards) t.unit_interfaces[id] = std::move(card);
    // Rebuilt from the cards, so a replaced card or a repeated id never lists a unit twice.
    t.trained_at.clear();
    // Walks all the cards held, not just those in this document, so units from an earlier load
    // stay in the lists. A negative train location means the unit is listed nowhere.
    for (const auto& [id, card] : t.unit_interfaces)
        if (card.train_location >= 0) t.trained_at[card.train_location].push_back(id);
    for (auto& [building, list] : t.trained_at)
        std::sort(list.begin(), list.end(), [&t](int32_t a, int32_t b) {
            // Ordered by button, then by id, which makes the result independent of the order the
            // cards are walked in. Units 7 and 4 on button 1 and unit 9 on button 0 come out as 9,
            // 4, 7. The at calls find their cards because each id was taken from this same map.
            const int32_t ba = t.unit_interfaces.at(a).button, bb = t.unit_interfaces.at(b).button;
            return ba != bb ? ba < bb : a < b;
        });
    std::cout << "[ConfigManager] Loaded interface data for " << t.unit_interfaces.size() << " units." << std::endl;
    t.Announce(Tables::Table::Interface, hash);
    return true;
}

} // namespace

bool ArtTables::LoadInterfaceData(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenTable(path, doc, "[ConfigManager] Failed to open interface data: ", why, &hash)) return false;
    return ApplyInterface(*this, doc, hash, why);
}

// Parsing runs without exceptions, so malformed text shows up as a discarded document and the
// tables are not touched.
bool ParseInterfaceData(ArtTables& tables, std::string_view text, std::string* why) {
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        if (why) *why = "the text does not parse";
        return false;
    }
    return ApplyInterface(tables, doc, Tables::HashBytes(text), why);
}

// Null when the unit has no card. The pointer leads to the stored card, so a later load that
// replaces the card changes what it shows.
const ArtTables::UnitInterface* ArtTables::GetUnitInterface(int32_t unit_id) const {
    auto it = unit_interfaces.find(unit_id);
    return it == unit_interfaces.end() ? nullptr : &it->second;
}

// Returns a reference to the card's own name, or to the shared kNone when the unit has no card.
const std::string& ArtTables::GetUnitName(int32_t unit_id) const {
    auto it = unit_interfaces.find(unit_id);
    return it == unit_interfaces.end() ? kNone : it->second.name;
}

const std::string& ArtTables::LabelFor(const std::string& key) const {
    auto it = labels.find(key);
    return it == labels.end() ? kNone : it->second;
}

// Works in two passes: the first copies the text and replaces the tags, the second squeezes the
// runs of spaces that replacement can leave.
std::string ArtTables::ExpandHelp(const std::string& text, const HelpValues& values) const {
    std::string expanded;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            expanded += text[i++];
            continue;
        }
        const size_t close = text.find('>', i);
        if (close == std::string::npos) {
            // A < with no > anywhere after it is ordinary text, so "a < b" comes through
            // unchanged.
            expanded += text[i++];
            continue;
        }
        const std::string tag = text.substr(i + 1, close - i - 1);
        // The whole tag is consumed before it is looked at, so a tag that matches no branch below
        // vanishes from the text.
        i = close + 1;
        // Bold and italic marks are put back as they were, for whatever draws the text. Closing
        // forms such as /b do not match and are dropped.
        if (tag == "b" || tag == "i") {
            expanded += '<' + tag + '>';
        } else if (tag == "cost") {
            // The label is written even when no cost is positive.
            expanded += LabelFor("cost");
            bool first = true;
            for (size_t r = 0; r < 4; ++r) {
                // Costs of 0 or less are left out, and first puts the comma only between items
                // that are shown. Costs of 60, 0, 20, 0 give 60 with the first resource name, a
                // comma, then 20 with the third.
                if (values.costs[r] <= 0) continue;
                if (!first) expanded += ", ";
                first = false;
                expanded += std::to_string(values.costs[r]) + ' ' + resource_names[r];
            }
        } else if (tag == "hp") {
            // The tag doubles as the label key, so renaming a tag here means renaming its entry
            // under "labels" too.
            expanded += LabelFor(tag) + std::to_string(values.hp);
        } else if (tag == "attack") {
            expanded += LabelFor(tag) + std::to_string(values.attack);
        } else if (tag == "armor") {
            expanded += LabelFor(tag) + std::to_string(values.armor);
        } else if (tag == "piercearmor") {
            expanded += LabelFor(tag) + std::to_string(values.pierce_armor);
        } else if (tag == "range") {
            expanded += LabelFor(tag) + std::to_string(values.range);
        }
    }
    // A dropped tag between two spaces leaves both behind: "a <x> b" becomes "a", two spaces and
    // "b", and this pass keeps one. Only the space character is squeezed; line breaks and tabs
    // stay as they are.
    std::string out;
    out.reserve(expanded.size());
    for (char c : expanded)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

} // namespace Core
