// The scenario editor: every classic scenario written back and compared inflated, a campaign rebuilt
// from its members, and the editor's own tools driven as a user's clicks would drive them.
#include "verify/play/Index.h"
#include "verify/play/EditorCheck.h"
#include "verify/play/Scenarios.h"
#include "verify/kit/Scratch.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/Panels.h"
#include "editor/State.h"
#include "editor/Tools.h"
#include "mapgen/Cliffs.h"
#include "platform/GraphicCache.h"
#include "scenario/Setup.h"
#include "scenario/campaign/Campaign.h"
#include "scenario/file/CampaignFile.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "scenario/world/ScenarioWorld.h"
#include "scenario/world/Triggers.h"
#include "sim/CombatComponents.h"
#include "sim/buildings/Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Verify {

// Proves scenario reading, writing and editing by doing each and comparing the outcome with what
// was put in. ReadBytes fetches raw bytes from a plain file when the index is negative and from a
// campaign member otherwise; RoundTrip parses, writes and parses them again, and Difference names
// the first part that changed. The later checks load the demonstration scenario into an
// Editor::State and call the editor's functions on it, then look in both the file and the built
// world. Editing's stages share one state and must run in order. CheckEditor runs everything and
// gathers the failures into one Verdict.
bool ReadBytes(const std::string& path, int index, std::vector<uint8_t>& bytes, std::string& reason) {
    if (index >= 0) return Scenario::ReadCampaignScenario(path, index, bytes, &reason);
    std::string why;
    if (!Scenario::ReadWhole(path, Scenario::kMostScenarioBytes, bytes, &why)) {
        reason = why == "cannot open the file" ? "cannot open" : why;
        return false;
    }
    return true;
}

namespace {

// Gives a short phrase for the first difference found, or an empty string when the players are
// equal. Difference puts the player's number in front of it.
std::string PlayerDifference(const Scenario::Player& a, const Scenario::Player& b) {
    // The counts are compared before the units themselves, since the loop below indexes both lists
    // with the same position.
    if (a.units.size() != b.units.size()) return "unit count";
    for (size_t i = 0; i < a.units.size(); ++i) {
        const Scenario::Unit &u = a.units[i], &v = b.units[i];
        if (u.x != v.x || u.y != v.y || u.z != v.z || u.id != v.id || u.type != v.type || u.state != v.state ||
            u.rotation != v.rotation || u.frame != v.frame || u.garrison != v.garrison || u.x_bits != v.x_bits ||
            u.y_bits != v.y_bits || u.z_bits != v.z_bits || u.rotation_bits != v.rotation_bits)
            return "unit " + std::to_string(u.id);
    }
    if (a.name != b.name || a.name_id != b.name_id) return "name";
    if (a.active != b.active || a.human != b.human || a.civ != b.civ) return "seat";
    if (a.stockpiles != b.stockpiles) return "stockpiles";
    if (a.age != b.age || a.colour != b.colour) return "age or colour";
    if (a.stances != b.stances) return "stance";
    if (a.allied_victory != b.allied_victory || a.camera_x != b.camera_x || a.camera_y != b.camera_y)
        return "allied victory or camera";
    if (a.disabled_techs != b.disabled_techs || a.disabled_units != b.disabled_units ||
        a.disabled_buildings != b.disabled_buildings)
        return "disables";
    // The whole-player comparison comes last and catches whatever the tests above did not name. A
    // field added to Scenario::Player would therefore be reported as AI until it gets a test of
    // its own.
    if (!(a == b)) return "AI";
    return {};
}

} // namespace

// Goes through the file part by part so that a failure names a place, and returns an empty string
// for equal files. The order decides the message: when a version and a unit both differ, just the
// versions are reported.
std::string Difference(const Scenario::File& a, const Scenario::File& b) {
    if (a.version != b.version || a.body_version_hundredths != b.body_version_hundredths ||
        a.trigger_version_tenths != b.trigger_version_tenths)
        return "the versions";
    if (a.save_time != b.save_time || a.header_instructions != b.header_instructions ||
        a.header_players != b.header_players)
        return "the plain header";
    if (a.next_unit_id != b.next_unit_id || a.name != b.name) return "the next unit id or name";
    for (size_t i = 0; i < a.texts.size(); ++i)
        if (!(a.texts[i] == b.texts[i])) return "text " + std::to_string(i);
    if (a.cinematics != b.cinematics) return "the cinematics";
    if (!(a.instructions_map == b.instructions_map)) return "the instructions map";
    for (size_t p = 0; p < a.players.size(); ++p) {
        const std::string phrase = PlayerDifference(a.players[p], b.players[p]);
        if (!phrase.empty()) return "player " + std::to_string(p) + "'s " + phrase;
    }
    if (!(a.victory == b.victory) || a.all_techs != b.all_techs) return "the victory";
    if (a.view_x != b.view_x || a.view_y != b.view_y) return "the view";
    if (a.width != b.width || a.height != b.height || a.terrain != b.terrain) return "the terrain";
    if (a.elevation != b.elevation) return "the elevation";
    // Equal trigger counts are settled here because the next loop reads both lists by the same
    // index.
    if (a.trigger_byte != b.trigger_byte || a.triggers.size() != b.triggers.size()) return "the trigger count";
    for (size_t i = 0; i < a.triggers.size(); ++i)
        if (!(a.triggers[i] == b.triggers[i])) return "trigger " + std::to_string(i);
    if (a.trigger_order != b.trigger_order) return "the triggers' order";
    if (!(a.kept == b.kept)) {
        for (size_t i = 0; i < a.kept.slots.size(); ++i)
            if (!(a.kept.slots[i] == b.kept.slots[i])) return "slot " + std::to_string(i) + " of the kept";
        // The kept settings count from the first player at index 0, unlike the players list above,
        // whose index is the player number itself; hence the one added in the message.
        for (size_t i = 0; i < a.kept.settings.size(); ++i)
            if (!(a.kept.settings[i] == b.kept.settings[i])) return "player " + std::to_string(i + 1) + "'s kept settings";
        return "the kept header";
    }
    // A last comparison of the whole files, so that a field without its own test still makes them
    // unequal.
    if (!(a == b)) return "something else";
    return {};
}

// Compares twice. The parsed files come first, as their difference can be named; the inflated
// bytes come second and catch what the parser does not keep. Packed bytes are not compared,
// because two compressors may pack the same content differently.
void RoundTrip(Verdict& verdict, const std::vector<uint8_t>& bytes, const std::string& name, RoundTrips& tally) {
    const std::string shown = Printable(name);
    Scenario::File a, b;
    std::string why;
    if (!Scenario::Read(bytes, a, &why)) return verdict.Fail(shown + " unread: " + why);
    std::vector<uint8_t> written;
    if (!Scenario::Write(a, written, &why)) return verdict.Fail(shown + " written is unreadable: " + why);
    if (!Scenario::Read(written, b, &why)) return verdict.Fail(shown + " written is unreadable: " + why);
    const std::string part = Difference(a, b);
    if (!part.empty()) return verdict.Fail(shown + " written and read again differs in " + part);
    std::vector<uint8_t> asRead, asWritten;
    if (!Scenario::Expand(bytes, asRead, &why) || !Scenario::Expand(written, asWritten, &why))
        return verdict.Fail(shown + " does not inflate: " + why);
    if (asRead != asWritten) {
        const size_t shorter = std::min(asRead.size(), asWritten.size());
        // Finds the first byte that differs. When one file is merely the beginning of the other,
        // the loop stops at the shorter length, and the two sizes in the message tell the rest.
        size_t at = 0;
        while (at < shorter && asRead[at] == asWritten[at]) ++at;
        return verdict.Fail(shown + " written is not the file read: they part at byte " + std::to_string(at) + " of " +
                            std::to_string(asRead.size()) + " (" + std::to_string(asWritten.size()) + " written)");
    }
    // Reached just when both comparisons held, so the packed totals cover the identical scenarios
    // and no others.
    ++tally.identical;
    tally.packedByEditor += bytes.size();
    tally.packedByWriter += written.size();
}

namespace {

inline constexpr int kClassicScenarios = 32;

// A sub-check's own verdict joined to the check's: its first failure becomes the line's when nothing failed
// before; else it is said on standard error so that a fault behind an earlier one is still seen.
template <typename Run>
void SubCheck(Verdict& verdict, Run run) {
    // A fresh verdict lets the sub-check ask Ok() about its own work. EditingLater does so before
    // its cliff joins, and an earlier check's failure would otherwise make it skip them.
    Verdict own;
    run(own);
    if (own.Ok()) return;
    if (verdict.Ok()) verdict.Fail(own.text);
    else std::fprintf(stderr, "[editor] also: %s\n", own.text.c_str());
}

// The pointer goes into the player's unit vector, so it holds until that vector grows or shrinks.
// The player index is not tested, while an empty list gives null.
Scenario::Unit* FirstUnit(Scenario::File& f, int player) {
    auto& units = f.players[static_cast<size_t>(player)].units;
    return units.empty() ? nullptr : &units.front();
}

// Writes and reads back; false with the reason when either fails.
bool Again(const Scenario::File& in, Scenario::File& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!Scenario::Write(in, bytes, &why)) return false;
    // Starting from an empty File keeps anything left by an earlier read from passing for data
    // just read. When the write fails, out is left as the caller gave it.
    out = Scenario::File{};
    return Scenario::Read(bytes, out, &why);
}

void Edits(Verdict& verdict, const std::vector<uint8_t>& bytes) {
    Scenario::File a;
    std::string why;
    if (!Scenario::Read(bytes, a, &why)) return verdict.Fail("DEMO.SCN unread for editing: " + why);
    // The edits below use the first unit of players 1 and 2, unit 5 of player 0 and trigger 2, so
    // these sizes are tested before anything is indexed. Fewer than 30 disabled technologies means
    // the list holds at most 30 after one is added.
    if (a.players[1].units.empty() || a.players[2].units.empty() || a.players[0].units.size() < 6 || a.triggers.size() < 3 ||
        a.players[3].disabled_techs.size() >= 30)
        return verdict.Fail("DEMO.SCN lacks the units and triggers the edits change");
    {
        Scenario::File b = a, c;
        // The raw value has 32 fraction bits, so 0x4000000 is 2^26 / 2^32 = 1/64 of a tile. This
        // tests the comparison as well: Difference has to notice so small a move, or its silence
        // elsewhere would prove little.
        FirstUnit(b, 1)->x.raw += 0x4000000;
        Again(b, c, why);
        verdict.Expect(!Difference(a, c).empty(), "a unit moved went unnoticed by the comparison");
        verdict.Expect(FirstUnit(c, 1) && FirstUnit(c, 1)->x == FirstUnit(b, 1)->x,
                       "a unit moved by 1/64 of a tile came back elsewhere");
    }
    // The remaining edits all go into one copy and through one write, so they are also tested
    // together; the untouched original in a serves as the reference at the end.
    Scenario::File b = a;
    // The strings are UTF-8, two bytes for an accented letter and three for a curly quote. Text
    // that is cut or converted badly on the way to the file and back would no longer match.
    b.players[2].name = "Bretagne \xC3\xA0 l'\xC3\xA9t\xC3\xA9";
    b.texts[1].text = "Build \xE2\x80\x9Cwalls\xE2\x80\x9D";
    b.players[1].stockpiles[0] = 1234;
    b.players[1].stances[2] = 1;
    b.players[3].disabled_techs.push_back(101);
    b.players[3].age = 2;
    Scenario::Unit placed;
    // In 32.32 fixed point 0x1480000000 is 20.5 and 0x1E80000000 is 30.5, the middle of file tile
    // (20, 30). The rotation 0x300000000 further down is 3.
    placed.x = Core::Fixed32::FromRaw(0x1480000000);
    placed.y = Core::Fixed32::FromRaw(0x1E80000000);
    placed.z = Core::Fixed32::FromRaw(0);
    // The id is taken from the file's counter and the counter moves on, which keeps ids unique.
    // The counter itself is compared after reading back.
    placed.id = static_cast<int32_t>(b.next_unit_id++);
    placed.type = 83;
    placed.state = 2;
    placed.rotation = Core::Fixed32::FromRaw(0x300000000);
    b.players[2].units.push_back(placed);
    b.players[0].units[5].rotation = Core::Fixed32::FromRaw(0x20000000);
    Scenario::Trigger made;
    made.enabled = 1;
    made.looping = 0;
    made.description_id = -1;
    made.name = "Made in the editor";
    Scenario::Condition timer;
    timer.kind = 10;
    timer.timer = 30;
    made.conditions.push_back(timer);
    Scenario::Effect task;
    task.kind = 12;
    task.source_player = 2;
    task.location_x = 40;
    task.location_y = 41;
    task.text = "Go";
    const std::vector<int32_t> chosen = {placed.id, b.players[2].units.front().id};
    // The count of selected units is not set here, yet the trigger read back must report 2, so the
    // count has to follow from this list during writing or reading.
    task.selected = chosen;
    made.effects.push_back(task);
    b.triggers.push_back(made);

    Scenario::File d;
    if (!Again(b, d, why)) return verdict.Fail("an edited DEMO.SCN written is unreadable: " + why);
    verdict.Expect(d.players[2].name == b.players[2].name, "an accented name did not survive");
    verdict.Expect(d.texts[1].text == b.texts[1].text, "curly quotes in a text did not survive");
    verdict.Expect(d.players[1].stockpiles[0] == 1234 && d.players[1].stances[2] == 1, "a stockpile or stance was lost");
    verdict.Expect(d.players[3].disabled_techs == b.players[3].disabled_techs && d.players[3].age == 2,
                   "a disabled technology or an age was lost");
    const auto& last = d.players[2].units;
    verdict.Expect(!last.empty() && last.back().x.raw == 0x1480000000 && last.back().y.raw == 0x1E80000000 &&
                       last.back().type == 83 && last.back().rotation.raw == 0x300000000 && last.back().id == placed.id &&
                       d.next_unit_id == b.next_unit_id,
                   "a placed unit came back wrong");
    verdict.Expect(d.players[0].units.size() > 5 && d.players[0].units[5].rotation.raw == 0x20000000, "a turned unit was lost");
    // The new trigger was appended without touching trigger_order, so equal sizes show that its
    // place in the order was supplied on the way through the file.
    bool trigger = !d.triggers.empty() && d.trigger_order.size() == d.triggers.size();
    if (trigger) {
        const Scenario::Trigger& t = d.triggers.back();
        trigger = t.name == "Made in the editor" && t.conditions.size() == 1 && t.conditions[0].timer == 30 &&
                  t.effects.size() == 1 && t.effects[0].selected == chosen && t.effects[0].location_x == 40 &&
                  t.effects[0].location_y == 41 && t.effects[0].text == "Go" && t.effects[0].selected_count == 2;
    }
    verdict.Expect(trigger, "a trigger made in the editor came back wrong");
    // Samples of what was left alone: player 4, the third trigger and the terrain must equal the
    // original, which would expose a write that shifts neighbouring data.
    verdict.Expect(d.players[4] == a.players[4] && d.triggers.size() > 2 && d.triggers[2] == a.triggers[2] &&
                       d.terrain == a.terrain,
                   "an edit disturbed what was not edited");
}

// Builds a scenario from an empty File instead of altering one that was read, so the writer gets
// no help from kept header data or earlier contents.
void NewFile(Verdict& verdict) {
    Scenario::File f;
    f.version = "1.18";
    f.body_version_hundredths = 120;
    f.trigger_version_tenths = 16;
    f.width = f.height = 72;
    f.terrain.assign(72 * 72, 0);
    f.elevation.assign(72 * 72, 0);
    // Index 730 is row 10, column 10 on a map 72 wide (10 * 72 + 10). One raised tile in a flat
    // field shows a shifted or emptied elevation layer.
    f.elevation[730] = 2;
    f.header_players = 2;
    f.next_unit_id = 1;
    // Seats 1 to 8 are filled and index 0 keeps its defaults. Two seats are active and the first
    // is human; a player has stance 0 towards itself and 3 towards the others.
    for (size_t p = 1; p <= 8; ++p) {
        Scenario::Player& player = f.players[p];
        player.civ = 1;
        player.active = p <= 2;
        player.human = p == 1;
        player.colour = static_cast<int32_t>(p) - 1;
        player.age = 0;
        player.stockpiles = {200, 200, 200, 200};
        for (size_t q = 1; q <= 8; ++q) player.stances[q] = q == p ? 0 : 3;
    }
    Scenario::Unit tc;
    // Raw 0x1400000000 is 20 exactly, a tile corner. The unit takes id 0, below the file's next id
    // of 1.
    tc.x = tc.y = Core::Fixed32::FromRaw(0x1400000000);
    tc.id = 0;
    tc.type = 109;
    tc.state = 2;
    f.players[1].units.push_back(tc);
    Scenario::File g;
    std::string why;
    if (!Again(f, g, why)) return verdict.Fail("a new scenario written is unreadable: " + why);
    verdict.Expect(g.width == 72 && g.elevation.size() > 730 && g.elevation[730] == 2 && g.players[1].units.size() == 1 &&
                       g.players[1].units[0].type == 109 && g.players[2].active && !g.players[3].active &&
                       g.players[1].stances[2] == 3 && g.version == "1.18" && g.body_version_hundredths == 120 &&
                       g.trigger_version_tenths == 16,
                   "a new scenario came back wrong");
}

// Tests the writer against a campaign that exists, byte for byte, and then against a new one of
// two scenarios that is written to the scratch folder and read back.
void CampaignWriter(Verdict& verdict, const Scratch& scratch) {
    const std::string path = kCampaigns[0];
    Scenario::Campaign cam;
    std::string why;
    if (!Scenario::LoadCampaign(path, cam, &why)) return verdict.Fail("cam1.cpn unread for the campaign writer: " + why);
    std::vector<Scenario::CampaignScenario> list;
    for (size_t i = 0; i < cam.members.size(); ++i) {
        Scenario::CampaignScenario member{cam.members[i].name, cam.members[i].file_name, {}};
        Scenario::ReadCampaignScenario(path, static_cast<int>(i), member.bytes);
        list.push_back(std::move(member));
    }
    std::vector<uint8_t> file;
    if (!Scenario::ReadWhole(path, Scenario::kMostCampaignBytes, file, &why))
        return verdict.Fail("cam1.cpn unread for the campaign writer: " + why);
    // The name starts at byte 4 and its field ends at byte 259. What follows the name there is
    // zeroed before comparing, so leftovers in the padding do not count: for a name of 11
    // characters, bytes 15 to 259. The index also stops at the end of a short file.
    for (size_t i = cam.name.size() + 4; i <= 259 && i < file.size(); ++i) file[i] = 0;
    verdict.Expect(Scenario::CampaignBytes(cam.name, list) == file,
                   "the first campaign, written again from its scenarios, is not the file its general's story came in");

    std::vector<uint8_t> demo;
    ReadBytes(kDemoPath, -1, demo, why);
    // The second part takes the first member of the list, so an empty campaign has to end here.
    if (list.empty()) return verdict.Fail("a campaign written did not read back as it was made");
    const std::vector<Scenario::CampaignScenario> two = {{"DEMO", "DEMO.SCN", demo}, list.front()};
    const std::string out = scratch.Path("campaign-check.cpn");
    Scenario::Campaign back;
    std::vector<uint8_t> second;
    // The steps are chained so that a failure skips the rest. Member 1 is read back by its index,
    // which also tests that the writer recorded where the second scenario lies behind the first.
    const bool ok = scratch.Ready() && Scenario::WriteCampaign(out, "My Campaign", two) &&
                    Scenario::LoadCampaign(out, back, &why) && back.name == "My Campaign" && back.members.size() == 2 &&
                    back.members[0].file_name == "DEMO.SCN" && back.members[1].name == list.front().name &&
                    Scenario::ReadCampaignScenario(out, 1, second) && second == list.front().bytes;
    // Removed before the result is judged, so a failed check leaves no campaign file behind.
    std::remove(out.c_str());
    verdict.Expect(ok, "a campaign written did not read back as it was made");
}


// ---- the editor's own tools, on the demonstration scenario ----

using ECS::Components::Identity;
using ECS::Components::Owner;
using ECS::Components::Transform;

size_t ObjectCount(const Scenario::File& f) {
    size_t n = 0;
    for (const auto& p : f.players) n += p.units.size();
    return n;
}
// Returns a pointer into a player's unit vector, or null for an unknown id. Placing or deleting
// things can move those units, so callers look the object up again after an edit.
const Scenario::Unit* ObjectOf(const Scenario::File& f, int32_t id) {
    for (const auto& p : f.players)
        for (const auto& u : p.units)
            if (u.id == id) return &u;
    return nullptr;
}
// The entity of the last map entry that shows object id n.
ECS::Entity EntityOfObject(const Editor::State& state, int32_t n) {
    ECS::Entity out = ECS::kNull;
    for (const auto& [e, ref] : state.entities)
        if (ref.object == n) out = e;
    return out;
}
bool Valid(const Editor::State& state, ECS::Entity e) { return state.world && e != ECS::kNull && state.world->registry.Valid(e); }
// The match is exact, with no tolerance: the editor is expected to put a thing on whole world
// coordinates. A missing or dead entity counts as not being there.
bool AtEditor(const ECS::Registry& r, ECS::Entity e, int32_t x, int32_t y) {
    const Transform* t = e != ECS::kNull && r.Valid(e) ? r.TryGet<Transform>(e) : nullptr;
    return t && t->position.x == Core::Fixed32::FromInt(x) && t->position.y == Core::Fixed32::FromInt(y);
}
// The world tile under the middle of the map view.
bool MiddleTile(const Editor::State& state, int32_t& tx, int32_t& ty) {
    // World tiles have whole numbers at their middles, so rounding to the nearest gives the tile:
    // 12.4 is tile 12 and 12.6 is tile 13. When the view shows no ground the outputs keep their
    // old values.
    float x = 0, y = 0;
    const SDL_Rect& v = state.view;
    if (!Editor::WorldAt(state, v.x + v.w / 2, v.y + v.h / 2, x, y)) return false;
    tx = static_cast<int32_t>(std::lround(x));
    ty = static_cast<int32_t>(std::lround(y));
    return true;
}
// The list entry of a data name chosen; its unit id, or -1 with nothing changed.
int32_t Choose(Editor::State& state, const char* name) {
    // list_choice counts from one, so the first entry of list_types is choice 1. The list must
    // have been filled for the wanted kind beforehand, because the name is looked for in what it
    // holds now.
    const int32_t id = Core::ConfigManager::Get().GetUnitIdByName(name);
    const auto at = std::find(state.list_types.begin(), state.list_types.end(), id);
    if (id < 0 || at == state.list_types.end()) return -1;
    state.list_choice = static_cast<int32_t>(at - state.list_types.begin()) + 1;
    return id;
}
// The colour tables every built editor world fills, process-wide, put back on every way out.
struct EditorState {
    Editor::State state;
    ~EditorState() {
        HAL::GraphicCache::Get().colour_slots.fill(-1);
        Core::ConfigManager::Get().player_colour_slots.fill(-1);
    }
};
// With build off just the file is loaded and no world is made, which is enough for checks that
// look at the file alone, as Personalities does. A true result does not promise a world, so
// callers that need one test state.world.
bool OpenDemo(Editor::State& state, std::string& why, bool build = true) {
    if (!Scenario::Load(kDemoPath, -1, state.file, &why)) return false;
    if (build) {
        Editor::Layout(state);
        Editor::BuildWorld(state, false);
    }
    return true;
}

} // namespace

// Recovers the cliff layout from the entities that stand for it: a unit and frame are matched
// against the known pieces, and the piece's links are stored under the cell it stands in. Two
// pieces in one cell leave one entry, so the size of the map counts cells.
std::map<std::pair<int32_t, int32_t>, Links> CliffCells(const ECS::Simulation& world) {
    std::map<std::pair<int32_t, int32_t>, Links> out;
    const int64_t H = world.grid.height;
    for (ECS::Entity e : world.registry.View<Identity, Transform, ECS::Components::Sprite>()) {
        const int32_t unit = world.registry.Get<Identity>(e).unit;
        const int32_t frame = world.registry.Get<ECS::Components::Sprite>(e).fixedFrame;
        for (const Core::Cliffs::Piece& piece : Core::Cliffs::kPieces) {
            // A piece can be drawn by either of two unit and frame pairs, and both lead to the
            // same links.
            if (!((piece.unit == unit && piece.frame == frame) || (piece.secondUnit == unit && piece.secondFrame == frame)))
                continue;
            // A match outside units 264 to 273 ends the search without an entry, so that entity is
            // left out of the map.
            if (piece.unit < 264 || piece.unit > 273) break;
            const Vector2D p = world.registry.Get<Transform>(e).position;
            const int64_t hx = (p.x.raw * 2) >> 32, hy = (p.y.raw * 2) >> 32;
            // A cell is three tiles, or six half tiles, wide, and its first axis runs against
            // world y. At height 120 a piece at world (31, 79) has hx = 62 and hy = 158, giving cx
            // = (240 - 158 - 1) / 6 = 13 and cy = 63 / 6 = 10.
            const int64_t cx = (2 * H - hy - 1) / 6, cy = (hx + 1) / 6;
            out[{static_cast<int32_t>(cx), static_cast<int32_t>(cy)}] = piece.key;
            break;
        }
    }
    return out;
}

namespace {

using Cells = std::map<std::pair<int32_t, int32_t>, Links>;
Links LinksOf(const Cells& cells, int32_t cx, int32_t cy) {
    const auto f = cells.find({cx, cy});
    // An empty cell reads as four zeros, the same as a piece without links. Checks that a piece is
    // gone therefore use count on the map and not this.
    return f == cells.end() ? Links{0, 0, 0, 0} : f->second;
}
void Joined(Verdict& verdict, const ECS::Simulation& world, const char* prefix) {
    // CliffsJoin gives null when the pieces fit together, and otherwise a message that is prefixed
    // to say at which stage it happened.
    if (const char* m = CliffsJoin(world)) verdict.Fail(std::string(prefix) + m);
}

// What Editing carries from its first stages to its later ones.
struct Spots {
    // The coordinates are world tiles and -1 means not found. EditingFirst fills these in, and
    // EditingLater looks for the same things in the saved file and in the game started from it.
    int32_t W = 0;
    int32_t v2x = -1, v2y = -1, v2id = -1;
    int32_t tcx = -1, tcy = -1, tcObject = -1, tcUnit = -1;
};

// The editor's world and view, and units and a building placed, turned and deleted.
void EditingFirst(Verdict& verdict, Editor::State& s, Spots& k) {
    const int32_t W = k.W = static_cast<int32_t>(s.file.width);
    ECS::Simulation& world = *s.world;
    const size_t things = ObjectCount(s.file);
    verdict.Expect(s.entities.size() == things, "the editor's world holds " + std::to_string(s.entities.size()) +
                                                    " of DEMO.SCN's " + std::to_string(things) + " things");
    {
        // World y is the file's x mirrored: on a map 120 wide, file x 40.5 is world y 79. The
        // value is worked out here independently and must come back as 40.5 from ToFilePosition.
        const float w = static_cast<float>(W) - 40.5f - 0.5f;
        const Core::Fixed32 wy = Core::Fixed32::FromRaw(static_cast<int64_t>(static_cast<double>(w) * 4294967296.0));
        Core::Fixed32 fx, fy;
        Editor::ToFilePosition(W, Core::Fixed32::FromInt(0), wy, fx, fy);
        verdict.Expect(std::fabs(fx.ToDouble() - 40.5) < 0.001, "the editor's turn between the file and the world is not ScenarioWorld's");
    }
    int32_t tx = 0, ty = 0;
    const bool middle = MiddleTile(s, tx, ty);
    // File column is W - 1 - ty, so W - ty is one too many and the allowed range is 0 to 2. The
    // other axis is not mirrored and allows -1 to 1; both come to one tile either way.
    verdict.Expect(middle && W - ty - s.file.view_x >= 0 && W - ty - s.file.view_x <= 2 && tx - s.file.view_y >= -1 &&
                       tx - s.file.view_y <= 1,
                   "the editor does not open on the view DEMO.SCN was saved with");
    {
        const SDL_Rect& v = s.view;
        const float cx = v.x + v.w * 0.5f, cy = v.y + v.h * 0.5f;
        // Sets the camera's targets to where it already is, so that no movement still under way is
        // mixed into the zoom being tested.
        auto hold = [&] {
            s.camera.target_x = s.camera.camera_x;
            s.camera.target_y = s.camera.camera_y;
            s.camera.target_zoom = s.camera.zoom;
        };
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        hold();
        s.camera.ZoomBy(0.5f, cx, cy, true);
        bool kept = s.camera.zoom < 1 && MiddleTile(s, ax, ay) && ax == tx && ay == ty;
        hold();
        s.camera.ZoomBy(2.f, cx, cy, true);
        // Halving and then doubling is exact in floating point, so the zoom can be compared with 1
        // directly. The middle tile must be the same after both steps.
        kept = kept && s.camera.zoom == 1 && MiddleTile(s, bx, by) && bx == tx && by == ty;
        verdict.Expect(middle && kept, "zooming the editor's view moved the tile under its middle");
    }
    s.list_kind = 1;
    Editor::FillUnitList(s);
    const int32_t villager = Choose(s, "VMBAS");
    verdict.Expect(villager >= 0, "the Units list has no villager");
    k.tcUnit = Core::ConfigManager::Get().GetUnitIdByName("RTWC");

    const Physics::Grid& grid = world.grid;
    int32_t vx = -1, vy = -1;
    bool first = false, second = false, town = false;
    // Accepts open ground: passable in the world and terrain 0 in the file. World tile (x, y) is
    // file column W - 1 - y and row x, and the range is tested before the file is indexed.
    auto candidate = [&](int32_t x, int32_t y) {
        const int64_t fx = W - 1 - y, fy = x;
        if (fx < 0 || fx >= W || fy < 0 || fy >= int64_t(s.file.height)) return false;
        return grid.GetTile(x, y).landPassable && s.file.terrain[size_t(fx + fy * W)] == 0;
    };
    if (grid.height > 20 && grid.width > 20)
        for (int32_t y = 10; y < grid.height - 10 && !(second && town); ++y)
            for (int32_t x = 10; x < grid.width - 10 && !(second && town); ++x) {
                // Once both villagers have their tiles, the Town Center is sought more than six
                // tiles further along x, which keeps its footprint off the second villager. The
                // scan stays ten tiles from the edges and stops at the first fit.
                if (second && x > k.v2x + 6) {
                    if (ECS::Buildings::CanPlace(grid, k.tcUnit, x, y)) k.tcx = x, k.tcy = y, town = true;
                    continue;
                }
                if (!candidate(x, y)) continue;
                if (!first) vx = x, vy = y, first = true;
                else if (!second) k.v2x = x, k.v2y = y, second = true;
            }

    s.units_player = 2;
    // The next free id is read before placing, which predicts the id the new villager must get and
    // gives a name to find it by afterwards.
    const int32_t n = static_cast<int32_t>(s.file.next_unit_id);
    // The click is deliberately off the middle of the tile, and the villager still has to land on
    // it exactly.
    Editor::Place(s, vx + 0.2f, vy - 0.3f);
    // Fetched anew after each placement, because adding a unit can move the vector's contents and
    // leave an older pointer dangling.
    auto last2 = [&]() -> const Scenario::Unit* {
        const auto& u = s.file.players[2].units;
        return u.empty() ? nullptr : &u.back();
    };
    const Scenario::Unit* u = last2();
    // The expected place is the middle of the mirrored tile. On a map 120 wide, world tile (31,
    // 79) becomes file x 40 + 0.5 and file y 31 + 0.5.
    verdict.Expect(first && u && u->type == villager && u->id == n &&
                       u->x == Core::Fixed32::FromRaw((int64_t(W - 1 - vy) << 32) + (int64_t{1} << 31)) &&
                       u->y == Core::Fixed32::FromRaw((int64_t(vx) << 32) + (int64_t{1} << 31)),
                   "a placed villager is not in the file in the middle of the file's tile");
    const ECS::Entity ve = EntityOfObject(s, n);
    verdict.Expect(Valid(s, ve) && AtEditor(world.registry, ve, vx, vy) && world.registry.TryGet<Owner>(ve) &&
                       world.registry.Get<Owner>(ve).player == 2,
                   "a placed villager is not in the world on the tile clicked, player 2's");
    Editor::Rotate(s, ve);
    u = last2();
    // Rotation is held in radians, and an eighth of a turn is pi / 4, about 0.785398. The
    // tolerance allows for rounding in fixed point.
    verdict.Expect(u && std::fabs(static_cast<double>(u->rotation.raw) / 4294967296.0 - 0.785398) < 0.001,
                   "a villager turned is not an eighth of a turn round");
    Editor::Place(s, k.v2x - 0.4f, k.v2y + 0.4f);
    u = last2();
    k.v2id = u && u->type == villager ? u->id : -1;
    verdict.Expect(n < k.v2id, "a second villager was not placed");

    s.list_kind = 2;
    Editor::FillUnitList(s);
    verdict.Expect(Choose(s, "RTWC") == k.tcUnit, "the Buildings list has no Town Center");
    // A building of an even side stands on the corner of its file tile, one of an odd side on its middle, as
    // a unit does; the click falls inside the spot's tile either way, off its middle.
    const bool even = Editor::FootprintOf(k.tcUnit) > 0 && Editor::FootprintOf(k.tcUnit) % 2 == 0;
    if (even) Editor::Place(s, k.tcx - 0.7f, k.tcy - 0.7f);
    else Editor::Place(s, k.tcx + 0.2f, k.tcy - 0.3f);
    u = last2();
    // On a map 120 wide with the spot at world (50, 60), an even side expects file position (60,
    // 50) and an odd side expects (59.5, 50.5).
    const int64_t half = even ? 0 : int64_t{1} << 31;
    const bool tcFile = town && u && u->type == k.tcUnit &&
                        u->x == Core::Fixed32::FromRaw((int64_t(W - k.tcy - (even ? 0 : 1)) << 32) + half) &&
                        u->y == Core::Fixed32::FromRaw((int64_t(k.tcx) << 32) + half);
    // The id is kept just when the file holds the building in the right place. Otherwise it stays
    // -1, and the later look at the saved file fails as well.
    k.tcObject = tcFile ? u->id : -1;
    verdict.Expect(tcFile, "a Town Center placed is not in the file on the file's corner");
    verdict.Expect(AtEditor(world.registry, EntityOfObject(s, k.tcObject), k.tcx, k.tcy),
                   "a Town Center placed is not in the world on the tile clicked");

    const size_t c = s.entities.size();
    // The entity is looked up while the map still lists it; after the deletion the object id leads
    // nowhere, and the handle is needed to see that it died.
    const ECS::Entity gone = EntityOfObject(s, n);
    Editor::Delete(s, gone);
    verdict.Expect(!ObjectOf(s.file, n) && !Valid(s, gone) && s.entities.size() + 1 == c,
                   "a deleted villager is still in the file or the world");

}

// Water, forest and a hill painted, in the file and the world alike.
void EditingTerrain(Verdict& verdict, Editor::State& s, const Spots& k) {
    const int32_t W = k.W;
    // Turns a world tile into an index of the file's layers. With W = 120, world tile (30, 28) is
    // column 91 of row 30, index 3691.
    auto fileAt = [&](int32_t x, int32_t y) -> size_t { return size_t(int64_t(W - 1 - y) + int64_t(x) * W); };
    const Core::TerrainType water = ECS::ScenarioWorld::TerrainOf(*s.world->data, 1);
    s.terrain_tool = 1;
    s.brush_size = 2;
    s.terrain_choice = 3;
    Editor::Paint(s, 30, 30);
    bool painted = true;
    for (int32_t y = 29; y <= 31; ++y)
        for (int32_t x = 29; x <= 31; ++x)
            painted = painted && s.file.terrain[fileAt(x, y)] == 1 && s.world->grid.GetTile(x, y).terrain == water;
    // The brush covers 29 to 31 on both axes, so the tile just beyond it must not have become
    // water; without this a brush that is too large would pass.
    painted = painted && s.file.terrain[fileAt(30, 28)] != 1;
    verdict.Expect(painted, "water painted did not cover three tiles across in the file and the world");

    s.brush_size = 1;
    s.terrain_choice = 2;
    Editor::Paint(s, 20, 20);
    bool tree = false;
    // The tree belongs to player 0 and stands in the middle of the painted tile: world (20, 20) is
    // file column W - 21 and row 20, each with a half added.
    for (const auto& t : s.file.players[0].units)
        tree = tree || (t.type == 411 && t.x == Core::Fixed32::FromRaw((int64_t(W - 21) << 32) + (int64_t{1} << 31)) &&
                        t.y == Core::Fixed32::FromRaw((int64_t{20} << 32) + (int64_t{1} << 31)));
    if (s.world->grid.width > 20 && s.world->grid.height > 20) tree = tree && !s.world->grid.GetTile(20, 20).landPassable;
    verdict.Expect(tree, "forest painted grew no tree");

    s.terrain_tool = 2;
    s.elevation_choice = 3;
    Editor::Paint(s, 100, 100);
    const auto& e = s.file.elevation;
    const int32_t H = static_cast<int32_t>(s.file.height);
    bool hill = e[fileAt(100, 100)] == 3;
    // Looks at every tile's right and lower neighbour, which covers each side-by-side pair once.
    // No step may exceed one level anywhere on the map, so raising a tile to 3 must also have
    // raised the ground round it. Diagonal pairs are not tested.
    if (W >= 2 && H >= 2)
        for (int32_t y = 0; y + 1 < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const int v = e[size_t(x + y * W)];
                if (x + 1 < W && std::abs(v - e[size_t(x + 1 + y * W)]) > 1) hill = false;
                if (std::abs(v - e[size_t(x + (y + 1) * W)]) > 1) hill = false;
            }
    const Physics::Grid& g = s.world->grid;
    hill = hill && g.GetTile(100, 100).elevation == 3 && g.GetTile(101, 100).elevation == e[fileAt(101, 100)] &&
           g.GetTile(100, 99).elevation == e[fileAt(100, 99)];
    verdict.Expect(hill, "a hill raised is not level 3 with slopes of one");
}

void EditingLater(Verdict& verdict, Editor::State& s, Spots& k, const std::string& path) {
    const int32_t W = k.W;
    s.terrain_tool = 3;
    // Remembered so that the pieces already in the scenario can be told from those laid below.
    const Cells before = CliffCells(*s.world);
    auto natureCount = [&] { return s.file.players[0].units.size(); };
    const size_t nature = natureCount();
    const int32_t Hg = s.world->grid.height;
    // Plays one stroke of the mouse: a press at the first point, a drag to each further one, then
    // the release.
    auto line = [&](std::initializer_list<std::pair<int32_t, int32_t>> drags) {
        auto it = drags.begin();
        Editor::CliffDown(s, it->first, it->second, true);
        for (++it; it != drags.end(); ++it) Editor::CliffDrag(s, it->first, it->second);
        Editor::CliffUp(s);
    };
    // An L of six cells: (31, W - 32) is cell (10, 10), (31, W - 41) is (13, 10) and (37, W - 41)
    // is (13, 12). The second stroke adds five, from (20, 10) by way of (22, 10) to (22, 8),
    // bending the other way.
    if (s.world && W > 31 && Hg > 31) line({{31, W - 32}, {31, W - 41}, {37, W - 41}});
    if (s.world && W > 61 && Hg > 31) line({{31, W - 62}, {31, W - 68}, {25, W - 68}});
    // The four links point towards +cx, +cy, -cx and -cy, with 0 for no neighbour. The sign is
    // shared by both ends of a link and differs between the two strokes, whose bends go opposite
    // ways.
    const Cells expected = {{{10, 10}, {1, 0, 0, 0}}, {{11, 10}, {1, 0, 1, 0}},  {{12, 10}, {1, 0, 1, 0}},
                            {{13, 10}, {0, 1, 1, 0}}, {{13, 11}, {0, 1, 0, 1}},  {{13, 12}, {0, 0, 0, 1}},
                            {{20, 10}, {1, 0, 0, 0}}, {{21, 10}, {1, 0, 1, 0}},  {{22, 8}, {0, -1, 0, 0}},
                            {{22, 9}, {0, -1, 0, -1}}, {{22, 10}, {0, 0, 1, -1}}};
    Cells laid;
    for (const auto& [cell, links] : CliffCells(*s.world))
        if (!before.count(cell)) laid[cell] = links;
    // A cliff already standing in one of these cells would be filtered out of laid, so the ground
    // is first shown to be free.
    for (const auto& [cell, links] : expected)
        verdict.Expect(!before.count(cell), "DEMO.SCN has a cliff where the check lays one");
    // Besides the shapes, the file must have gained exactly one thing of player 0 for each of the
    // eleven cells.
    verdict.Expect(laid == expected && natureCount() == nature + 11,
                   "cliffs dragged out are not the original's pieces (" + std::to_string(laid.size()) + " of 11 laid)");
    // Skipped after a failure, since wrong pieces would not join either and the first message says
    // more.
    if (verdict.Ok()) Joined(verdict, *s.world, "cliffs laid in the editor: ");
    bool corner = false;
    // This is the bend of the first stroke, cell (13, 10), at file (40.5, 31.5). The rotation
    // 0xF00000000 is 15, equal to the frame.
    for (const auto& u : s.file.players[0].units)
        corner = corner || (u.type == 264 && u.frame == 15 && u.rotation.raw == 0xF00000000 && u.state == 2 &&
                            u.x.raw == 0x2880000000 && u.y.raw == 0x1F80000000);
    verdict.Expect(corner, "a cliff corner laid is not in the file where the original stands it");
    {
        Scenario::File mongols;
        size_t cliffs = 0;
        bool written = Scenario::Load(kCampaigns[2], 1, mongols);
        if (written)
            for (const auto& u : mongols.players[0].units)
                if (u.type >= 264 && u.type <= 273) {
                    ++cliffs;
                    // A campaign scenario serves as the witness for how cliffs are stored: the
                    // frame repeated as the rotation, and state 2. The fixed count of 218 keeps
                    // the test from passing on a map where no cliffs were found.
                    written = written && u.rotation == Core::Fixed32::FromInt(u.frame) && u.state == 2;
                }
        verdict.Expect(written && cliffs == 218, "Mongols_scn2's cliffs are not as the editor writes its own");
    }
    if (s.world->grid.width > 31 && W - 38 >= 0 && W - 38 < Hg)
        verdict.Expect(!s.world->grid.GetTile(31, W - 38).landPassable, "a cliff laid does not block its ground");

    if (s.world && W > 40 && Hg > 37) {
        // The press falls on cell (13, 12), the end of the first stroke, and the drag runs to (15,
        // 12). The old end must gain a link towards +cx and keep the one it had.
        line({{37, W - 41}, {37, W - 47}});
        const Cells now = CliffCells(*s.world);
        verdict.Expect(LinksOf(now, 13, 12) == Links{1, 0, 0, 1} && LinksOf(now, 14, 12) == Links{1, 0, 1, 0} &&
                           LinksOf(now, 15, 12) == Links{0, 0, 1, 0},
                       "a cliff pressed on at its end did not go on from it");
    }
    if (s.world && W > 64 && Hg > 37) {
        // Runs along cx = 21 from cy 12 to 8, straight through the row of the second stroke. Cell
        // (21, 10) goes to the new cliff, (20, 10) disappears, and (22, 10) loses its link to the
        // cut side while keeping the other.
        line({{37, W - 65}, {25, W - 65}});
        const Cells now = CliffCells(*s.world);
        verdict.Expect(LinksOf(now, 21, 12) == Links{0, 0, 0, 1} && LinksOf(now, 21, 11) == Links{0, 1, 0, 1} &&
                           LinksOf(now, 21, 10) == Links{0, 1, 0, 1} && LinksOf(now, 21, 9) == Links{0, 1, 0, 1} &&
                           LinksOf(now, 21, 8) == Links{0, 1, 0, 0} && !now.count({20, 10}) &&
                           LinksOf(now, 22, 10) == Links{0, 0, 0, -1} && LinksOf(now, 22, 9) == Links{0, -1, 0, -1},
                       "a cliff dragged across another did not cut it as the original does");
        if (verdict.Ok()) Joined(verdict, *s.world, "cliffs crossed in the editor: ");
    }
    if (s.world && W > 37 && Hg > 31) {
        // The last argument false rubs out instead of laying. Tile (31, W - 38) is in cell (12,
        // 10), so its neighbours (11, 10) and (13, 10) must each drop the link that pointed to it.
        Editor::CliffDown(s, 31, W - 38, false);
        Editor::CliffUp(s);
        const Cells now = CliffCells(*s.world);
        verdict.Expect(!now.count({12, 10}) && LinksOf(now, 11, 10) == Links{0, 0, 1, 0} &&
                           LinksOf(now, 13, 10) == Links{0, 1, 0, 0},
                       "a cliff rubbed out did not end the pieces either side");
        if (verdict.Ok()) Joined(verdict, *s.world, "cliffs rubbed out in the editor: ");
        verdict.Expect(s.world->grid.OnMap(31, W - 38) && s.world->grid.GetTile(31, W - 38).landPassable,
                       "a cliff rubbed out still blocks its ground");
    }
    // Counted after the laying, cutting and rubbing out, as the number the Test game has to match.
    const size_t K = CliffCells(*s.world).size();

    Editor::CentreOn(s, 40, 70);
    int32_t ex = 0, ey = 0;
    // The tile is read back from the view and not taken from the call above, because it is
    // compared with the start position of the Test game later on.
    verdict.Expect(MiddleTile(s, ex, ey), "the map view shows no ground");
    if (!Editor::SaveTo(s, path, true)) verdict.Fail("the editor could not save " + path);
    std::string why;
    Scenario::File saved;
    if (!Scenario::Load(path, -1, saved, &why)) {
        verdict.Fail("the editor's scenario is unreadable: " + why);
    } else {
        Scenario::File again;
        Again(saved, again, why);
        // What was saved must survive another write and read unchanged. A difference here would
        // mean that saving does not settle.
        verdict.Expect(Difference(saved, again).empty(), "the editor's scenario saved twice differs");
        auto fileAt = [&](int32_t x, int32_t y) { return size_t(int64_t(W - 1 - y) + int64_t(x) * W); };
        verdict.Expect(k.tcObject >= 0 && ObjectOf(saved, k.tcObject) && saved.terrain[fileAt(30, 30)] == 1 &&
                           saved.elevation[fileAt(100, 100)] == 3,
                       "the editor's scenario lost an edit in saving");
    }

    Core::GameSetup setup = Core::DefaultSetup();
    if (!Scenario::SetupFor(path, -1, setup, &why)) {
        verdict.Fail("the editor's scenario makes no game: " + why);
    } else {
        // Starts a game from the saved file, as the Test button's outcome would be seen, and
        // compares it with the editor's world, which is still open in s.
        ECS::Simulation g;
        StartGame(g, setup);
        const ECS::Registry& r = g.registry;
        bool town = false;
        for (ECS::Entity e : r.View<Identity, Owner, Transform>())
            town = town || (r.Get<Identity>(e).unit == k.tcUnit && r.Get<Owner>(e).player == 2 && AtEditor(r, e, k.tcx, k.tcy));
        const Core::TerrainType water = ECS::ScenarioWorld::TerrainOf(*g.data, 1);
        verdict.Expect(town && g.grid.OnMap(100, 100) && g.grid.GetTile(30, 30).terrain == water &&
                           g.grid.GetTile(100, 100).elevation == 3,
                       "the Test game lacks the editor's Town Center, its water or its hill where the editor showed them");
        // The saved view becomes the first start of the game; one tile of difference on either
        // axis is allowed for rounding.
        verdict.Expect(setup.players[1].present && !g.starts.empty() && std::abs(g.starts[0].first - ex) <= 1 &&
                           std::abs(g.starts[0].second - ey) <= 1,
                       "the Test game does not open on the view the editor was left on");
        verdict.Expect(AtEditor(r, ECS::Triggers::EntityOf(r, k.v2id), k.v2x, k.v2y),
                       "a villager placed in the editor does not stand where it was clicked in the Test game");
        int j = 0, d = 0;
        for (const auto& [e, ref] : s.entities) {
            // Things missing from either world are passed over and not counted as differences, so
            // the check further down also requires more than 100 compared pairs. Positions must
            // agree exactly.
            if (!Valid(s, e)) continue;
            const ECS::Entity ge = ECS::Triggers::EntityOf(r, ref.object);
            const Transform* a = s.world->registry.TryGet<Transform>(e);
            const Transform* b = ge != ECS::kNull && r.Valid(ge) ? r.TryGet<Transform>(ge) : nullptr;
            if (!a || !b) continue;
            ++j;
            if (a->position.x != b->position.x || a->position.y != b->position.y) ++d;
        }
        verdict.Expect(j > 100 && d == 0, std::to_string(d) + " of " + std::to_string(j) +
                                              " things stand elsewhere in the Test game than in the editor");
        verdict.Expect(CliffCells(g).size() == K, "the Test game lacks the editor's cliffs");
        if (verdict.Ok()) Joined(verdict, g, "the editor's cliffs in the Test game: ");
    }

    // From here the state holds a generated map instead of the demonstration scenario, so this
    // comes after the comparisons that need the old one. The seed is fixed.
    s.map_kind = 2;
    s.map_size = 0;
    s.map_script = 0;
    s.seed_text = "7";
    Editor::Generate(s);
    size_t T = 0, C = 0;
    for (const auto& p : s.file.players)
        for (const auto& u : p.units) ++T, C += u.type == k.tcUnit;
    // T counts the things in the file and must equal the number in the world; at least two must be
    // Town Centers.
    verdict.Expect(s.file.width == 120 && T > 100 && C >= 2 && T == s.entities.size(),
                   "a random map generated has " + std::to_string(T) + " things, " + std::to_string(C) + " Town Centers, " +
                       std::to_string(s.entities.size()) + " in the world");
    if (s.world) {
        verdict.Expect(!CliffCells(*s.world).empty(), "a random Arabia generated has no cliffs");
        if (verdict.Ok()) Joined(verdict, *s.world, "a random map's cliffs in the editor: ");
    }
    Scenario::File generated;
    verdict.Expect(Editor::SaveTo(s, path, true) && Scenario::Load(path, -1, generated) && generated.width == 120,
                   "a random map generated does not save");
}

void Editing(Verdict& verdict, const Scratch& scratch) {
    EditorState held;
    Editor::State& s = held.state;
    std::string why;
    if (!OpenDemo(s, why)) return verdict.Fail("DEMO.SCN unread for the editor: " + why);
    if (!s.world) return verdict.Fail("the editor built no world for DEMO.SCN");
    Spots k;
    // The order matters: the second stage paints on the map the first one edited, and the last one
    // saves the result and looks for the Town Center, the water and the hill in it.
    EditingFirst(verdict, s, k);
    EditingTerrain(verdict, s, k);
    // Asked after the first two stages, which write nothing, so they still run when there is no
    // scratch folder.
    if (!scratch.Ready()) return verdict.Fail(scratch.Why());
    const std::string path = scratch.Path("editor-check.scn");
    EditingLater(verdict, s, k, path);
    std::remove(path.c_str());
}

void MapCopying(Verdict& verdict) {
    EditorState held;
    Editor::State& s = held.state;
    std::string why;
    if (!OpenDemo(s, why)) return verdict.Fail("DEMO.SCN unread for Map Copy: " + why);
    if (s.file.players[1].units.empty()) return verdict.Fail("DEMO.SCN has no unit of player 1 to copy");
    const int32_t W = static_cast<int32_t>(s.file.width), H = static_cast<int32_t>(s.file.height);
    const Scenario::Unit& first = s.file.players[1].units.front();
    const int32_t x = static_cast<int32_t>(first.x.raw >> 32), y = static_cast<int32_t>(first.y.raw >> 32);
    // Three tiles either side by two either side, an area of 7 x 5, cut back where the unit stands
    // near an edge of the map. At least that one unit lies inside.
    const int32_t x0 = std::max(x - 3, 0), y0 = std::max(y - 2, 0), x1 = std::min(x + 3, W - 1), y1 = std::min(y + 2, H - 1);
    s.area_chosen = 1;
    s.area = {x0, y0, x1, y1};
    // A marker in the area's first corner, followed through the copy, the turn and the paste to
    // show the orientation at each step.
    s.file.terrain[size_t(x0 + y0 * W)] = 22;
    Editor::CopyArea(s);
    size_t i = 0, g = 0;
    for (size_t p = 0; p < s.file.players.size(); ++p)
        for (const auto& u : s.file.players[p].units)
            if (u.garrison < 0 && u.x >= Core::Fixed32::FromInt(x0) && u.x < Core::Fixed32::FromInt(x1 + 1) &&
                u.y >= Core::Fixed32::FromInt(y0) && u.y < Core::Fixed32::FromInt(y1 + 1))
                ++i, g += p == 0;
    const int32_t cw = x1 - x0 + 1, ch = y1 - y0 + 1;
    verdict.Expect(s.clipboard_width == cw && s.clipboard_height == ch && s.clipboard_terrain.size() == size_t(cw * ch) &&
                       s.clipboard_terrain[0] == 22 && s.clipboard_objects.size() == i && i >= 1,
                   "Map Copy did not copy the area's ground and things");
    Editor::TurnCopy(s, 1);
    const int32_t tw = s.clipboard_width, th = s.clipboard_height;
    // A turn swaps the sides and takes the first corner to the end of the first row. A copy of 7 x
    // 5 becomes 5 x 7, with the marker at index 4.
    verdict.Expect(tw == ch && th == cw && s.clipboard_terrain.size() == size_t(tw * th) &&
                       s.clipboard_terrain[size_t(tw - 1)] == 22,
                   "Map Copy's Rotate Right did not turn the copy");
    const size_t total = ObjectCount(s.file);
    const uint32_t n = s.file.next_unit_id;
    s.paste_owner_mode = 1;
    s.paste_player = 3;
    Editor::LayCopy(s, W / 2, H / 2);
    // The copy is laid with its middle on the given tile. A turned copy of 5 x 7 on a map 120
    // square starts at column 58 and row 57, which puts the marker at column 62.
    const int64_t row = H / 2 - th / 2, column = W / 2 - tw / 2 + tw - 1;
    verdict.Expect(row >= 0 && row < H && column >= 0 && column < W && s.file.terrain[size_t(column + row * W)] == 22,
                   "Map Copy did not lay the copy's ground");
    size_t fresh = 0;
    // New ids start at the value the counter had before pasting, which tells the pasted things of
    // player 3 from those already there.
    for (const auto& u : s.file.players[3].units) fresh += u.id >= int32_t(n);
    verdict.Expect(ObjectCount(s.file) == total + i && fresh == i - g && s.file.next_unit_id == n + i,
                   "Map Copy did not lay the copy's things as player 3's with new ids, Gaia's kept");
    verdict.Expect(s.entities.size() == ObjectCount(s.file), "the editor's world was not built again with the copy's things");
}

void Garrisoning(Verdict& verdict) {
    EditorState held;
    Editor::State& s = held.state;
    std::string why;
    if (!OpenDemo(s, why)) return verdict.Fail("DEMO.SCN unread for garrisons: " + why);
    if (!s.world) return verdict.Fail("DEMO.SCN has no Town Center of player 1 for garrisons");
    const ECS::Registry& r = s.world->registry;
    const int32_t tcUnit = Core::ConfigManager::Get().GetUnitIdByName("RTWC");
    ECS::Entity tc = ECS::kNull;
    int32_t h = -1;
    for (const auto& [e, ref] : s.entities)
        if (ref.player == 1 && r.Valid(e) && r.TryGet<Identity>(e) && r.Get<Identity>(e).unit == tcUnit) tc = e, h = ref.object;
    if (tc == ECS::kNull || !r.TryGet<Transform>(tc)) return verdict.Fail("DEMO.SCN has no Town Center of player 1 for garrisons");
    const Vector2D at = r.Get<Transform>(tc).position;
    s.units_player = 1;
    s.list_kind = 1;
    Editor::FillUnitList(s);
    Choose(s, "VMBAS");
    const int32_t n = static_cast<int32_t>(s.file.next_unit_id);
    // Clicking exactly where the building stands asks for the villager to go inside, which the
    // file records as the holder's id in garrison.
    Editor::Place(s, static_cast<float>(at.x.ToDouble()), static_cast<float>(at.y.ToDouble()));
    const Scenario::Unit* v = ObjectOf(s.file, n);
    verdict.Expect(v && v->garrison == h, "a villager placed on a Town Center was not put inside it in the file");
    bool inside = false;
    for (const auto& [e, ref] : s.entities)
        if (ref.object == n) inside = s.world->registry.Valid(e) && s.world->registry.Has<ECS::Components::Garrisoned>(e);
    verdict.Expect(inside, "a villager put inside a Town Center stands in the editor's world");
    s.units_tool = 4;
    s.selected = tc;
    const std::vector<Editor::Ref> held_in = Editor::Inside(s, tc);
    // Exactly one is expected, so the chosen Town Center must have been empty before the villager
    // went in.
    verdict.Expect(held_in.size() == 1 && held_in[0].object == n, "the Garrison list did not name the villager inside");
    Editor::DeleteInside(s, Editor::Ref{1, n});
    verdict.Expect(!ObjectOf(s.file, n) && (s.selected == ECS::kNull || Editor::Inside(s, s.selected).empty()),
                   "Garrison Delete did not take the villager out of the scenario");
    const size_t count = s.file.players[1].units.size();
    const int32_t ram = Choose(s, "BTRAM");
    if (ram < 0) return verdict.Fail("no ram in the editor's unit list");
    // The selection is looked up again after the deletion and may be gone; the remembered position
    // of the Town Center then stands in for it.
    const Transform* holder = s.selected != ECS::kNull && s.world->registry.Valid(s.selected)
                                  ? s.world->registry.TryGet<Transform>(s.selected)
                                  : nullptr;
    const Vector2D there = holder ? holder->position : at;
    Editor::Place(s, static_cast<float>(there.x.ToDouble()), static_cast<float>(there.y.ToDouble()));
    bool in = false;
    for (const auto& u : s.file.players[1].units) in = in || u.garrison == h;
    // The ram may be refused or may stand outside, so the count may rise by one or stay. What must
    // not happen is a unit of player 1 that names the Town Center as its holder.
    verdict.Expect(!in && s.file.players[1].units.size() <= count + 1, "a ram was put inside a Town Center");
}

void Personalities(Verdict& verdict) {
    EditorState held;
    Editor::State& s = held.state;
    std::string why;
    if (!OpenDemo(s, why, false)) return verdict.Fail("DEMO.SCN unread for personalities: " + why);
    const int32_t own = Editor::PersonalityOf(s, 2);
    // Choices 0 and 1 are Standard and None, tested below, so a scenario with its own personality
    // must show as something else: -1 or an entry from 2 upwards.
    verdict.Expect(own == -1 || own >= 2, "a scenario's own personality was not shown as itself");
    s.file.players[2].ai_name.clear();
    s.file.players[2].ai_script.clear();
    // The fields are changed here directly and not through the editor's panel, so the state is
    // marked as modified by hand.
    s.modified = 1;
    verdict.Expect(Editor::PersonalityOf(s, 2) == 0 && s.file.players[2].ai_script.empty(),
                   "Standard did not leave player 2 to the game's own computer player");
    s.file.players[3].ai_name.clear();
    // None is stored as a script holding just this comment line with an empty name, while Standard
    // leaves both empty. The save below must keep the two apart.
    s.file.players[3].ai_script = "; None\n";
    s.modified = 1;
    verdict.Expect(Editor::PersonalityOf(s, 3) == 1, "None was not set for player 3");
    Scenario::File r;
    verdict.Expect(Again(s.file, r, why) && r.players[3].ai_script == "; None\n" && r.players[2].ai_script.empty(),
                   "a personality did not survive a save");
}

} // namespace

bool CheckEditor() {
    Verdict verdict;
    Scratch scratch;
    RoundTrips tally;
    std::vector<uint8_t> demo;
    std::string why;
    if (ReadBytes(kDemoPath, -1, demo, why)) {
        tally.read = 1;
        RoundTrip(verdict, demo, "DEMO.SCN", tally);
    } else {
        // An empty buffer is the sign that the demonstration scenario could not be read, and it
        // keeps Edits from running further down.
        demo.clear();
        verdict.Fail("DEMO.SCN unread: " + why);
    }
    for (const char* path : kCampaigns) {
        Scenario::Campaign cam;
        if (!Scenario::LoadCampaign(path, cam, &why)) {
            verdict.Fail(std::string(path) + " unread: " + why);
            // An unreadable campaign is reported and passed over, so the others are still tested;
            // the totals below then fall short too.
            continue;
        }
        for (size_t i = 0; i < cam.members.size(); ++i) {
            std::vector<uint8_t> bytes;
            if (ReadBytes(path, static_cast<int>(i), bytes, why)) {
                ++tally.read;
                RoundTrip(verdict, bytes, cam.members[i].file_name, tally);
            } else {
                verdict.Fail(Printable(cam.members[i].file_name) + " unread: " + why);
            }
        }
    }
    // Both totals must reach 32. Comparing them just with each other would let a campaign that
    // lost a scenario pass.
    if (tally.identical != kClassicScenarios || tally.read != kClassicScenarios)
        verdict.Fail(std::to_string(tally.identical) + " of " + std::to_string(tally.read) +
                     " scenarios written back identical");
    // The sub-checks each build their own state, so a failure in one does not stop the next, and
    // SubCheck decides where its message goes.
    if (!demo.empty()) SubCheck(verdict, [&](Verdict& v) { Edits(v, demo); });
    SubCheck(verdict, [&](Verdict& v) { NewFile(v); });
    SubCheck(verdict, [&](Verdict& v) { Editing(v, scratch); });
    SubCheck(verdict, [&](Verdict& v) { MapCopying(v); });
    SubCheck(verdict, [&](Verdict& v) { Garrisoning(v); });
    SubCheck(verdict, [&](Verdict& v) { Personalities(v); });
    SubCheck(verdict, [&](Verdict& v) { CampaignWriter(v, scratch); });
    if (verdict.Ok())
        std::printf("[editor] %d scenarios written back byte-identical inflated; %zu bytes packed by the editor, %zu by the writer\n",
                    tally.identical, static_cast<size_t>(tally.packedByEditor), static_cast<size_t>(tally.packedByWriter));
    // Printed on success and failure alike, with the text of the verdict in place of ok when
    // something went wrong.
    std::printf("editor=%s\n", verdict.Ok() ? "ok" : verdict.text.c_str());
    return verdict.Ok();
}

} // namespace Verify
