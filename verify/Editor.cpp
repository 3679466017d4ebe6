// The scenario editor: every classic scenario written back and compared inflated, a campaign rebuilt
// from its members, and the editor's own tools driven as a user's clicks would drive them.
#include "verify/Checks.h"
#include "verify/EditorCheck.h"
#include "verify/Scenarios.h"
#include "verify/Scratch.h"
#include "verify/Shared.h"

#include "scenario/campaign/Campaign.h"
#include "scenario/file/CampaignFile.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Verify {

// An index of 0 or more picks one member out of the campaign at path; a negative one, as used for
// DEMO.SCN, takes the whole file, up to kMostScenarioBytes. Only the second way shortens the
// reader's "cannot open the file", and it matches that text exactly, so a change of wording there
// must be made here too.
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

// Gives the first difference as a phrase for Difference to put after "player N's", or an empty
// string when the two are equal. The unit counts are compared first because the loop indexes b's
// units by a's count.
std::string PlayerDifference(const Scenario::Player& a, const Scenario::Player& b) {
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
    // The fields with phrases of their own have matched by now, so whatever the players' own
    // equality still finds is put down to the AI.
    if (!(a == b)) return "AI";
    return {};
}

} // namespace

// Names the first part in which two scenarios differ, or returns an empty string when they are
// equal. The particular parts come before the whole-file comparison, so that a failure points at
// one unit or trigger; a new field needs its own test above that last one to get its own phrase.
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
    // Equal counts here keep the loop below within b's triggers.
    if (a.trigger_byte != b.trigger_byte || a.triggers.size() != b.triggers.size()) return "the trigger count";
    for (size_t i = 0; i < a.triggers.size(); ++i)
        if (!(a.triggers[i] == b.triggers[i])) return "trigger " + std::to_string(i);
    if (a.trigger_order != b.trigger_order) return "the triggers' order";
    // Slots are reported from 0 but settings from player 1, so settings[0] is player 1's. A
    // difference in neither list gets the general phrase.
    if (!(a.kept == b.kept)) {
        for (size_t i = 0; i < a.kept.slots.size(); ++i)
            if (!(a.kept.slots[i] == b.kept.slots[i])) return "slot " + std::to_string(i) + " of the kept";
        for (size_t i = 0; i < a.kept.settings.size(); ++i)
            if (!(a.kept.settings[i] == b.kept.settings[i])) return "player " + std::to_string(i + 1) + "'s kept settings";
        return "the kept header";
    }
    // Catches a field that File's equality covers but no test above names.
    if (!(a == b)) return "something else";
    return {};
}

// Compares twice: first the parsed scenarios, whose difference can be named, then the inflated
// bytes, which also show what parsing drops. The packed sizes are only added up, since two packers
// may pack the same content differently. A failure at any step returns before the tally is
// touched, so identical counts complete successes only.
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
    // When one file is the beginning of the other, the loop stops at the shorter length: 5000
    // bytes read and 4990 written, equal so far, are said to part at byte 4990 of 5000.
    if (asRead != asWritten) {
        const size_t shorter = std::min(asRead.size(), asWritten.size());
        size_t at = 0;
        while (at < shorter && asRead[at] == asWritten[at]) ++at;
        return verdict.Fail(shown + " written is not the file read: they part at byte " + std::to_string(at) + " of " +
                            std::to_string(asRead.size()) + " (" + std::to_string(asWritten.size()) + " written)");
    }
    ++tally.identical;
    tally.packedByEditor += bytes.size();
    tally.packedByWriter += written.size();
}

namespace {

// DEMO.SCN and the 31 members expected in the campaigns together.
inline constexpr int kClassicScenarios = 32;

// A sub-check's own verdict joined to the check's: its first failure becomes the line's when nothing failed
// before; else it is said on standard error so that a fault behind an earlier one is still seen.
template <typename Run>
void SubCheck(Verdict& verdict, Run run) {
    Verdict own;
    run(own);
    if (own.Ok()) return;
    if (verdict.Ok()) verdict.Fail(own.text);
    else std::fprintf(stderr, "[editor] also: %s\n", own.text.c_str());
}

// Null when the player has no units. The pointer goes into the vector, so adding a unit to that
// player may leave it dangling.
Scenario::Unit* FirstUnit(Scenario::File& f, int player) {
    auto& units = f.players[static_cast<size_t>(player)].units;
    return units.empty() ? nullptr : &units.front();
}

// Writes and reads back; false with the reason when either fails.
bool Again(const Scenario::File& in, Scenario::File& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!Scenario::Write(in, bytes, &why)) return false;
    // Starts from defaults, whatever the caller's File held before.
    out = Scenario::File{};
    return Scenario::Read(bytes, out, &why);
}

// Makes edits directly on a parsed DEMO.SCN, writes and reads the result, and checks each edit as
// well as some parts left alone. The small move is tried on a copy of its own, so that Difference
// is tested against a single change.
void Edits(Verdict& verdict, const std::vector<uint8_t>& bytes) {
    Scenario::File a;
    std::string why;
    if (!Scenario::Read(bytes, a, &why)) return verdict.Fail("DEMO.SCN unread for editing: " + why);
    // The edits and checks below index players[0].units[5] and triggers[2] and take the first unit
    // of players 1 and 2, so DEMO.SCN must hold at least these.
    if (a.players[1].units.empty() || a.players[2].units.empty() || a.players[0].units.size() < 6 || a.triggers.size() < 3 ||
        a.players[3].disabled_techs.size() >= 30)
        return verdict.Fail("DEMO.SCN lacks the units and triggers the edits change");
    {
        Scenario::File b = a, c;
        // Raw values carry 32 fraction bits: 0x4000000 is 2^26, and 2^26 / 2^32 is 1/64 of a tile.
        // So small a step is lost if a coordinate is rounded on the way out or back.
        FirstUnit(b, 1)->x.raw += 0x4000000;
        Again(b, c, why);
        verdict.Expect(!Difference(a, c).empty(), "a unit moved went unnoticed by the comparison");
        verdict.Expect(FirstUnit(c, 1) && FirstUnit(c, 1)->x == FirstUnit(b, 1)->x,
                       "a unit moved by 1/64 of a tile came back elsewhere");
    }
    Scenario::File b = a;
    // Text is held as UTF-8: \xC3\xA0 is an accented a, \xC3\xA9 an accented e. A hex escape takes
    // in all hex digits after it, so the character following one must not be 0-9 or a-f.
    b.players[2].name = "Bretagne \xC3\xA0 l'\xC3\xA9t\xC3\xA9";
    b.texts[1].text = "Build \xE2\x80\x9Cwalls\xE2\x80\x9D";
    b.players[1].stockpiles[0] = 1234;
    b.players[1].stances[2] = 1;
    b.players[3].disabled_techs.push_back(101);
    b.players[3].age = 2;
    Scenario::Unit placed;
    // 0x1480000000 is 0x14.8, that is 20.5, and y below is 30.5: the middle of a tile both ways.
    placed.x = Core::Fixed32::FromRaw(0x1480000000);
    placed.y = Core::Fixed32::FromRaw(0x1E80000000);
    placed.z = Core::Fixed32::FromRaw(0);
    // Takes the next free id and moves the counter on, as the file must agree on both; the check
    // below compares the unit's id and next_unit_id.
    placed.id = static_cast<int32_t>(b.next_unit_id++);
    placed.type = 83;
    placed.state = 2;
    placed.rotation = Core::Fixed32::FromRaw(0x300000000);
    b.players[2].units.push_back(placed);
    // One eighth, so a fraction of a rotation has to survive, where the placed unit's is a whole
    // 3.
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
    // One unit new to the file and one it already had. selected_count is not set here, yet must
    // read back as 2.
    const std::vector<int32_t> chosen = {placed.id, b.players[2].units.front().id};
    task.selected = chosen;
    made.effects.push_back(task);
    // trigger_order is left as it was, one entry short; the check below wants it as long as the
    // trigger list after reading back.
    b.triggers.push_back(made);

    Scenario::File d;
    if (!Again(b, d, why)) return verdict.Fail("an edited DEMO.SCN written is unreadable: " + why);
    verdict.Expect(d.players[2].name == b.players[2].name, "an accented name did not survive");
    verdict.Expect(d.texts[1].text == b.texts[1].text, "curly quotes in a text did not survive");
    verdict.Expect(d.players[1].stockpiles[0] == 1234 && d.players[1].stances[2] == 1, "a stockpile or stance was lost");
    verdict.Expect(d.players[3].disabled_techs == b.players[3].disabled_techs && d.players[3].age == 2,
                   "a disabled technology or an age was lost");
    const auto& last = d.players[2].units;
    // The unit was appended last, so finding it at the back also shows that the units kept their
    // order.
    verdict.Expect(!last.empty() && last.back().x.raw == 0x1480000000 && last.back().y.raw == 0x1E80000000 &&
                       last.back().type == 83 && last.back().rotation.raw == 0x300000000 && last.back().id == placed.id &&
                       d.next_unit_id == b.next_unit_id,
                   "a placed unit came back wrong");
    verdict.Expect(d.players[0].units.size() > 5 && d.players[0].units[5].rotation.raw == 0x20000000, "a turned unit was lost");
    bool trigger = !d.triggers.empty() && d.trigger_order.size() == d.triggers.size();
    if (trigger) {
        const Scenario::Trigger& t = d.triggers.back();
        trigger = t.name == "Made in the editor" && t.conditions.size() == 1 && t.conditions[0].timer == 30 &&
                  t.effects.size() == 1 && t.effects[0].selected == chosen && t.effects[0].location_x == 40 &&
                  t.effects[0].location_y == 41 && t.effects[0].text == "Go" && t.effects[0].selected_count == 2;
    }
    verdict.Expect(trigger, "a trigger made in the editor came back wrong");
    verdict.Expect(d.players[4] == a.players[4] && d.triggers.size() > 2 && d.triggers[2] == a.triggers[2] &&
                       d.terrain == a.terrain,
                   "an edit disturbed what was not edited");
}

// Builds a scenario from a default File rather than from one that was read, so the writer has to
// cope with fields no reader ever filled.
void NewFile(Verdict& verdict) {
    Scenario::File f;
    f.version = "1.18";
    f.body_version_hundredths = 120;
    f.trigger_version_tenths = 16;
    f.width = f.height = 72;
    f.terrain.assign(72 * 72, 0);
    f.elevation.assign(72 * 72, 0);
    // 730 is 10 * 72 + 10, the tile at 10, 10, so the index is the same whether rows or columns
    // come first.
    f.elevation[730] = 2;
    f.header_players = 2;
    f.next_unit_id = 1;
    // Seat 0 keeps its defaults. Of the eight others the first two are active and only the first
    // is human; colours count from 0, so seat 1 has colour 0.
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

// Tests the campaign writer two ways: the first campaign rebuilt from its own members must equal
// its file byte for byte, and a new campaign of two scenarios must load with the same names and
// contents.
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
    // The name field runs from byte 4 to byte 259. Bytes behind the name are not part of what
    // LoadCampaign returned, so they are cleared in the copy before comparing: a name of 10
    // characters clears 14 to 259.
    for (size_t i = cam.name.size() + 4; i <= 259 && i < file.size(); ++i) file[i] = 0;
    verdict.Expect(Scenario::CampaignBytes(cam.name, list) == file,
                   "the first campaign, written again from its scenarios, is not the file its general's story came in");

    std::vector<uint8_t> demo;
    ReadBytes(kDemoPath, -1, demo, why);
    if (list.empty()) return verdict.Fail("a campaign written did not read back as it was made");
    const std::vector<Scenario::CampaignScenario> two = {{"DEMO", "DEMO.SCN", demo}, list.front()};
    const std::string out = scratch.Path("campaign-check.cpn");
    Scenario::Campaign back;
    std::vector<uint8_t> second;
    // The order matters: nothing is written without a scratch folder, back is looked at only once
    // loaded, and second is filled before it is compared.
    const bool ok = scratch.Ready() && Scenario::WriteCampaign(out, "My Campaign", two) &&
                    Scenario::LoadCampaign(out, back, &why) && back.name == "My Campaign" && back.members.size() == 2 &&
                    back.members[0].file_name == "DEMO.SCN" && back.members[1].name == list.front().name &&
                    Scenario::ReadCampaignScenario(out, 1, second) && second == list.front().bytes;
    std::remove(out.c_str());
    verdict.Expect(ok, "a campaign written did not read back as it was made");
}

} // namespace

// Carries on after a failure, so that one unreadable campaign or scenario does not hide the state
// of the rest. The file round trips come first and fill the tally; the sub-checks follow, each
// with its own verdict.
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
        // An empty demo is the sign, further down, to leave out the edits.
        demo.clear();
        verdict.Fail("DEMO.SCN unread: " + why);
    }
    for (const char* path : kCampaigns) {
        Scenario::Campaign cam;
        if (!Scenario::LoadCampaign(path, cam, &why)) {
            verdict.Fail(std::string(path) + " unread: " + why);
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
    // Both counts are tested against the fixed number, so a campaign that fails to load or has
    // lost a member cannot pass as "all of those read".
    if (tally.identical != kClassicScenarios || tally.read != kClassicScenarios)
        verdict.Fail(std::to_string(tally.identical) + " of " + std::to_string(tally.read) +
                     " scenarios written back identical");
    if (!demo.empty()) SubCheck(verdict, [&](Verdict& v) { Edits(v, demo); });
    SubCheck(verdict, [&](Verdict& v) { NewFile(v); });
    SubCheck(verdict, [&](Verdict& v) {
        if (!scratch.Ready()) return v.Fail(scratch.Why());
        v.Fail("the editing sub-checks are not built");
    });
    SubCheck(verdict, [&](Verdict& v) { CampaignWriter(v, scratch); });
    if (verdict.Ok())
        std::printf("[editor] %d scenarios written back byte-identical inflated; %zu bytes packed by the editor, %zu by the writer\n",
                    tally.identical, static_cast<size_t>(tally.packedByEditor), static_cast<size_t>(tally.packedByWriter));
    std::printf("editor=%s\n", verdict.Ok() ? "ok" : verdict.text.c_str());
    return verdict.Ok();
}

} // namespace Verify
