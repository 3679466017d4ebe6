// The command panel: which buttons a monk, a transport, a Barracks, a trebuchet, a villager and a Town
// Center with someone inside get, in which place, with which icon and on which hotkey; a gather point
// set on its own building clears it; and the help of a button ends with its hotkey.
#include "verify/play/Index.h"
#include "verify/play/Pointing.h"
#include "verify/kit/Shared.h"

#include "core/ConfigManager.h"
#include "core/GameSetup.h"
#include "core/LocalPlayer.h"
#include "scenario/world/ScenarioWorld.h"
#include "sim/CombatComponents.h"
#include "sim/UnitComponents.h"
#include "sim/combat/Garrisons.h"
#include "sim/match/Execute.h"
#include "sim/units/Selection.h"
#include "ui/CommandPanel.h"
#include "ui/HelpTexts.h"
#include "ui/Hotkeys.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace Verify {

namespace {

namespace C = ECS::Components;
using Rendering::UIRenderer::Command;
using Rendering::UIRenderer::CommandKind;

// Places units and buildings beside player 1's start, selects them in turn and reads the command
// panel that results, keeping for each button a small report of place, icon and hotkey. The
// reports are all gathered first and judged afterwards, in a chain where the first fault gives the
// verdict. Order matters while gathering, because putting a villager inside a transport or a Town
// Center changes what the next panel offers. Gather points are tested by handling orders directly.
// The help check builds the villager's panel twice, once as selected and once on the page of
// buildings, and compares the endings of the help texts.
struct ButtonReport {
    bool found = false;
    bool hotkey = false;
    int32_t index = -1;
    int32_t slot = -1;
    uint32_t sheet = 0;
    int32_t frame = -1;
};

// The length is tested first: for a shorter text the subtraction would wrap round and substr would
// throw. With the 11 characters of "(Hotkey: B)" a text of 30 is compared from position 19.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

} // namespace

// The last button of the kind on the commanded entity's panel, and whether a press of the key (an SDL
// key code, 0 for none) means its hotkey.
static ButtonReport Button(ECS::Simulation& world, CommandKind kind, int32_t key) {
    Rendering::UIRenderer::Commands panel{};
    const int32_t n = Rendering::UIRenderer::BuildCommands(world, 1024, panel.data());
    // Only the fields set here describe the press; the rest, modifiers included, stay zero, so the
    // key is pressed alone.
    SDL_KeyboardEvent press{};
    press.type = SDL_KEYDOWN;
    press.state = SDL_PRESSED;
    press.keysym.sym = key;
    ButtonReport out;
    for (int32_t i = 0; i < n; ++i) {
        const Command& c = panel[static_cast<size_t>(i)];
        // There is no break after a match, so a later button of the same kind overwrites the
        // report. When none matches, `found` stays false and the numbers keep their defaults.
        if (c.kind != kind) continue;
        out.found = true;
        out.index = i;
        out.slot = c.slot;
        out.sheet = c.sheet;
        out.frame = c.frame;
        // A negative group means the button has no hotkey, and the key is then not compared at
        // all.
        out.hotkey = c.hotkey_group >= 0 && Core::Hotkeys::Is(press, c.hotkey_group, c.hotkey_item);
    }
    return out;
}

bool CheckButtons() {
    const KeptInterface kept;
    ECS::Simulation world;
    if (!StartGame(world, Core::DefaultSetup()) || world.starts.empty()) {
        std::printf("buttons=the units and buildings could not be placed\n");
        return false;
    }
    Step(world, 1);
    ECS::Registry& r = world.registry;
    const int sx = world.starts.front().first, sy = world.starts.front().second;
    // Gives kNull for a name the configuration does not know, so a missing unit and a failed
    // placing are caught by the same test below. The offsets are in tiles from the start; the half
    // puts the object on the tile's centre, so a start at 50 with dx 6 gives 56.5.
    auto place = [&](const char* name, int dx, int dy) {
        const int32_t unit = Core::ConfigManager::Get().GetUnitIdByName(name);
        if (unit < 0) return ECS::kNull;
        constexpr int64_t kHalf = int64_t{1} << 31;
        const Vector2D at{Core::Fixed32::FromRaw(Core::Fixed32::FromInt(sx + dx).raw + kHalf),
                          Core::Fixed32::FromRaw(Core::Fixed32::FromInt(sy + dy).raw + kHalf)};
        return ECS::ScenarioWorld::Place(r, world.grid, unit, 1, at, Core::Fixed32{}, 0);
    };
    const ECS::Entity monk1 = place("MONKX", 6, 0), monk2 = place("MONKX", 6, 2), transport = place("XPORT", 8, 4),
                      villager1 = place("VMBAS", 7, 4), barracks = place("BRKS", -8, 6),
                      packed = place("PTREB", 4, -6), trebuchet = place("TREBU", 6, -6);
    for (ECS::Entity e : {monk1, monk2, transport, villager1, barracks, packed, trebuchet})
        if (e == ECS::kNull) {
            std::printf("buttons=the units and buildings could not be placed\n");
            return false;
        }
    // The second monk is made a bearer with no relic entity behind it, so the test for the missing
    // Heal button rests on the component being there. The first monk is left alone for the
    // ordinary case.
    C::RelicBearer& bearer = r.Has<C::RelicBearer>(monk2) ? r.Get<C::RelicBearer>(monk2) : r.Emplace<C::RelicBearer>(monk2);
    bearer.relic = ECS::kNull;
    bearer.formerUnit = -1;
    SelectOnly(r, monk1);
    const ButtonReport a = Button(world, CommandKind::Convert, 'c'), b = Button(world, CommandKind::Heal, 'e');
    SelectOnly(r, monk2);
    const ButtonReport c = Button(world, CommandKind::Heal, 'e');
    SelectOnly(r, transport);
    // The empty transport has to be read before the villager goes in; the same selection is then
    // read again with a passenger.
    const ButtonReport d = Button(world, CommandKind::Unload, 'l');
    ECS::Garrisons::PutInside(r, villager1, transport);
    const ButtonReport e = Button(world, CommandKind::Unload, 'l');
    SelectOnly(r, barracks);
    const ButtonReport f = Button(world, CommandKind::GatherPoint, 'i');
    SelectOnly(r, packed);
    // Both forms of the trebuchet carry a button of the same kind, Pack. It is the key that tells
    // them apart: U for the packed one, P for the other.
    const ButtonReport g = Button(world, CommandKind::Pack, 'u');
    SelectOnly(r, trebuchet);
    const ButtonReport h = Button(world, CommandKind::Pack, 'p');
    const int32_t townCentre = UnitId(world, "RTWC");
    ECS::Entity tc = ECS::kNull;
    // Looks for the Town Center player 1 already has from the start of the game. With several, the
    // last one visited is used.
    for (ECS::Entity x : r.View<C::Identity, C::Owner>())
        if (r.Get<C::Identity>(x).unit == townCentre && r.Get<C::Owner>(x).player == 1) tc = x;
    // A second villager is needed because the first is inside the transport. Its Garrison button
    // is read while it still stands outside.
    const ECS::Entity villager2 = place("VMBAS", 3, 6);
    SelectOnly(r, villager2);
    const ButtonReport i = Button(world, CommandKind::Garrison, 'g');
    // If the block below is skipped these reports stay not found, which would satisfy the Delete
    // test. The chain cannot get that far: either the missing Town Center or the missing Back to
    // Work button is reported before it.
    ButtonReport j, k, l, m;
    if (tc != ECS::kNull && villager2 != ECS::kNull) {
        ECS::Garrisons::PutInside(r, villager2, tc);
        SelectOnly(r, tc);
        j = Button(world, CommandKind::BackToWork, 0);
        k = Button(world, CommandKind::Ungarrison, 0);
        l = Button(world, CommandKind::TownBell, 0);
        m = Button(world, CommandKind::Delete, SDLK_DELETE);
    }
    const char* why = nullptr;
    // `index` counts from 0 in the order the panel lists its buttons, while `slot` counts from 1,
    // so index 0 is the first button and slot 9 the ninth place.
    if (!a.found || !a.hotkey || a.index != 0) why = "a Monk has no Convert button first on C";
    else if (!b.found || !b.hotkey || b.index != 1) why = "a Monk has no Heal button second on E";
    else if (c.found) why = "a Monk carrying a relic offers to heal";
    else if (d.found) why = "an empty transport offers to unload";
    else if (!e.found || !e.hotkey) why = "a loaded transport has no Unload button on L";
    else if (!f.found || !f.hotkey) why = "a Barracks has no Set Gather Point button on I";
    else if (!g.found || !g.hotkey) why = "a packed trebuchet's Unpack is not on U";
    else if (!h.found || !h.hotkey) why = "a trebuchet's Pack is not on P";
    else if (!i.found || !i.hotkey || i.sheet != 51000 || i.frame != 14)
        why = "a villager's Garrison is not the cursor sheet's door on G";
    else if (tc == ECS::kNull) why = "no Town Center of ours";
    else if (!j.found || j.slot != 9 || j.frame != 64)
        why = "a Town Center with a villager inside has no Back to Work in the ninth slot";
    else if (!k.found || k.slot != 10 || k.frame != 2) why = "a Town Center's Ungarrison is not in the tenth slot";
    else if (!l.found || l.slot != 15) why = "a Town Center's bell is not in the last slot";
    else if (m.found) why = "a building offers a delete button";
    if (!why) {
        const Vector2D at = r.Get<C::Transform>(barracks).position;
        const Core::EntityId raw = ECS::RawOf(barracks);
        // Four tiles along x from the Barracks and with no target entity, so the point lies on
        // open map and not on the building.
        const Core::RallyCommand away{raw, at.x + Core::Fixed32::FromInt(4), at.y, Core::kNoEntity, 1};
        // Handled alone: the rally point is read straight after each order.
        Handle(world, away);
        // Kept now because the next order is expected to take the component away. Without this, a
        // rally point that was never set would look the same as one that was cleared.
        const bool set = r.Has<C::RallyPoint>(barracks);
        // This order gives the Barracks' own position and names the Barracks as its target.
        Handle(world, Core::RallyCommand{raw, at.x, at.y, raw, 1});
        if (!set) why = "a gather point was not set";
        else if (r.Has<C::RallyPoint>(barracks)) why = "a gather point set on its building stayed";
    }
    std::printf("buttons=%s\n", why ? why : "ok");
    return !why;
}

// Each failure to set up, be it the game, the unit's id or the placing, leaves the villager at
// kNull and ends in the one message below.
bool CheckHelp() {
    const KeptInterface kept;
    ECS::Simulation world;
    const bool started = StartGame(world, Core::DefaultSetup()) && !world.starts.empty();
    const int32_t villagerUnit = started ? UnitId(world, "VMBAS") : -1;
    ECS::Entity villager = ECS::kNull;
    if (villagerUnit >= 0) {
        Step(world, 1);
        const int sx = world.starts.front().first, sy = world.starts.front().second;
        villager = ECS::ScenarioWorld::Place(world.registry, world.grid, villagerUnit, 1, Centre(sx + 4, sy + 4),
                                             Core::Fixed32{}, 0);
    }
    if (villager == ECS::kNull) {
        std::printf("help=no villager placed\n");
        return false;
    }
    SelectOnly(world.registry, villager);
    Rendering::UIRenderer::Commands panel{};
    int32_t n = Rendering::UIRenderer::BuildCommands(world, 1024, panel.data());
    std::string buildings, house;
    for (int32_t i = 0; i < n; ++i)
        if (panel[static_cast<size_t>(i)].help == 41061) {
            buildings = Rendering::UIRenderer::CommandHelp(world, panel[static_cast<size_t>(i)]);
            break;
        }
    const ECS::Entity commanded = ECS::Selection::Commanded(world.registry, Core::g_local);
    // The page is set together with the entity being commanded, and the panel must be built again
    // for the new page to take effect.
    Rendering::HudState().command_entity = static_cast<int32_t>(ECS::RawOf(commanded));
    Rendering::HudState().command_page = 2;
    panel = {};
    n = Rendering::UIRenderer::BuildCommands(world, 1024, panel.data());
    for (int32_t i = 0; i < n; ++i) {
        const Command& c = panel[static_cast<size_t>(i)];
        // Both the kind and the `build` flag are asked for, so that a button for unit 70 that does
        // not build it is passed over.
        if (c.kind == CommandKind::Unit && c.build && c.unit == 70) {
            house = Rendering::UIRenderer::CommandHelp(world, c);
            break;
        }
    }
    const char* why = nullptr;
    // An empty text means the button was not found or gave no help, and is reported apart from a
    // text with the wrong ending.
    if (buildings.empty() || house.empty()) why = "no help for the Buildings or the House button";
    else if (!EndsWith(buildings, "(Hotkey: B)") || !EndsWith(house, "(Hotkey: E)"))
        why = "a button's help does not end with its hotkey";
    std::printf("help=%s\n", why ? why : "ok");
    return !why;
}

} // namespace Verify
