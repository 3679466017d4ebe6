/*
 * Works out which command buttons the panel shows for the entity the local player commands.
 * BuildCommands picks one case from the input state and the entity's components, and that case's
 * helper places buttons through Place, where the first to claim a slot keeps it; the filled slots
 * are then copied out in slot order. The open build page and the entity it belongs to live in
 * HudState between calls, so another selection returns to page 0. A SelectionMemo lets repeated
 * questions about the selection share one answer while it lives. Refusal names the resource a unit
 * or research button is short of.
 */
#include "ui/CommandPanel.h"

#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "sim/Components.h"
#include "sim/Players.h"
#include "sim/world/Simulation.h"
#include "sim/match/Spies.h"
#include "sim/match/Standing.h"
#include "sim/match/Techs.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Gates.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Combat.h"
#include "sim/combat/Garrisons.h"
#include "sim/combat/Monks.h"
#include "sim/combat/Packing.h"
#include "sim/combat/Relics.h"
#include "sim/movement/Formations.h"
#include "sim/units/Market.h"
#include "sim/units/Selection.h"
#include "sim/Villagers.h"
#include "sim/units/Workers.h"
#include "ui/HelpTexts.h"
#include "ui/InputManager.h"
#include "ui/InterfaceLayout.h"
#include "ui/PanelParts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace Rendering {

namespace {

using UIRenderer::Command;
using UIRenderer::CommandKind;
namespace C = ECS::Components;

// The four stance tables run in step, indexed by the stance value itself: stance 2 has help 4922,
// hotkey item 10, icon 11 and lit icon 51.
constexpr std::array<int32_t, 4> kStanceHelp = {4933, 4934, 4922, 4935};
constexpr std::array<int32_t, 4> kStanceKey = {8, 9, 10, 11};
constexpr std::array<int32_t, 4> kIconStances = {9, 10, 11, 50};
constexpr std::array<int32_t, 4> kIconStancesLit = {53, 52, 51, 54};
// Formation value shown by each button, left to right. The formation tables below are indexed by
// button, not by value: the second button (i = 1) sends formation 2 and uses help 41020 and icon
// 43.
constexpr std::array<uint8_t, 4> kFormationOrder = {0, 2, 1, 3};
constexpr std::array<int32_t, 4> kFormationHelp = {41021, 41020, 41022, 41023};
constexpr std::array<int32_t, 4> kFormationKey = {2, 1, 3, 4};
constexpr std::array<int32_t, 4> kIconFormations = {40, 43, 63, 62};
constexpr std::array<int32_t, 4> kIconFormationsLit = {65, 66, 68, 67};
// Resource index of each market column. The help and icon tables below are indexed by resource,
// not by column: column 0 trades resource 1, so it takes sell help 41072, buy help 41076 and icon
// 18.
constexpr std::array<int32_t, 3> kTradeOrder = {1, 0, 2};
constexpr std::array<int32_t, 3> kSellHelp = {41073, 41072, 41074};
constexpr std::array<int32_t, 3> kBuyHelp = {41077, 41076, 41078};
constexpr std::array<int32_t, 3> kIconCommodity = {19, 18, 21};

struct Group {
    std::string_view name;
    int32_t group;
};
// Names are matched exactly against the interface card's name, so a card named otherwise gives its
// building's unit buttons no hotkey.
constexpr std::array<Group, 9> kGroups = {{{"Town Center", 4},
                                           {"Dock", 5},
                                           {"Barracks", 6},
                                           {"Archery Range", 7},
                                           {"Stable", 8},
                                           {"Siege Workshop", 9},
                                           {"Monastery", 10},
                                           {"Market", 11},
                                           {"Castle", 13}}};

struct Short {
    Core::ResourceType type;
    int32_t string;
};
// The order is the order of reporting: Refusal stops at the first resource that is short.
constexpr std::array<Short, 4> kShort = {{{Core::ResourceType::Food, 3001},
                                          {Core::ResourceType::Wood, 3002},
                                          {Core::ResourceType::Stone, 3003},
                                          {Core::ResourceType::Gold, 3004}}};

// The unit_class values that are offered the garrison button; GarrisonButton goes through them one
// by one.
constexpr std::array<int32_t, 15> kGarrisonClasses = {0, 4, 6, 12, 18, 36, 43, 44, 45, 46, 47, 50, 56, 57, 59};
constexpr uint32_t kGarrisonSheet = 51000;
constexpr int32_t kGarrisonFrame = 14;
constexpr int32_t kNoHotkey = -1;

// The panel being built: fifteen slots by slot number - 1, and what placing needs.
struct Panel {
    // A slot counts as empty while its frame is negative. Both Place and the final copy in
    // BuildCommands go by that.
    UIRenderer::Commands slots;
    HudLayout layout;
    uint32_t command_sheet = 0;
    uint32_t research_sheet = 0;
};

// Places a command in a free slot; null when the slot is outside 1 .. 15 or taken. Actions come
// enabled and lit.
Command* Place(Panel& panel, int32_t slot, CommandKind kind, uint32_t sheet, int32_t frame, int32_t help,
               int32_t group, int32_t item) {
    // Slot numbers also come from the rule tables (u.button, rec->button), so a number out of
    // range is possible and must not index the array.
    if (slot < 1 || slot > UIRenderer::kCommandSlots) {
        // The static flag keeps one bad button from repeating the message each time the panel is
        // built.
        static bool said = false;
        if (!said) {
            said = true;
            std::fprintf(stderr, "[Panel] A button in slot %d is left out: slots are 1 to 15\n", slot);
        }
        return nullptr;
    }
    Command& c = panel.slots[static_cast<size_t>(slot - 1)];
    // First come, first served: the order in which the helpers place buttons decides who gets a
    // contested slot. Callers must therefore check for null before setting more fields.
    if (c.frame >= 0) return nullptr;
    const int32_t i = slot - 1;
    // Five columns, counted from the upper left: slot 8 gives i = 7, so column 2 and row 1, both
    // counted from 0.
    c.x = static_cast<float>(panel.layout[Core::Hud::kCommandX] + (i % 5) * panel.layout[Core::Hud::kCommandColumnPitch]);
    c.y = static_cast<float>(panel.layout[Core::Hud::kCommandY] + (i / 5) * panel.layout[Core::Hud::kCommandRowPitch]);
    c.w = c.h = 40;
    c.slot = slot;
    c.kind = kind;
    c.sheet = sheet;
    c.frame = frame;
    c.help = help;
    c.hotkey_group = group;
    c.hotkey_item = item;
    c.enabled = 1;
    c.lit = 1;
    return &c;
}

Command* Action(Panel& panel, int32_t slot, CommandKind kind, int32_t frame, int32_t help, int32_t group = kNoHotkey,
                int32_t item = kNoHotkey) {
    return Place(panel, slot, kind, panel.command_sheet, frame, help, group, item);
}

// The garrison button has its own sheet, so it goes to Place directly. Without a hotkey both group
// and item are kNoHotkey.
void Garrison(Panel& panel, bool hotkey) {
    Place(panel, 5, CommandKind::Garrison, kGarrisonSheet, kGarrisonFrame, 41068, hotkey ? 0 : kNoHotkey,
          hotkey ? 11 : kNoHotkey);
}

// The rules of the local player's units, or the world's without a player record.
struct Rules {
    const ECS::Data& data;
    const ECS::Players::Player* player;

    size_t Count() const { return data.rules->units.size(); }
    const Core::Rules::UnitRules* Unit(int32_t id) const {
        if (id < 0) return nullptr;
        if (!player) return data.Unit(id);
        // Ids are counted over the shared table, so the player's own table is checked for length
        // before it is indexed.
        if (static_cast<size_t>(id) >= player->units.size()) return nullptr;
        const Core::Rules::UnitRules& u = player->units[static_cast<size_t>(id)];
        return u.present ? &u : nullptr;
    }
    // Without a player record nothing can be paid for, so the buttons come out disabled.
    uint8_t CanPay(const Core::Rules::UnitRules& u) const {
        return player && ECS::Players::CanPay(*player, u.costs.data(), u.cost_count) ? 1 : 0;
    }
    const ECS::Players::TechState* Tech(int32_t id) const {
        if (!player || id < 0 || static_cast<size_t>(id) >= player->techs.size()) return nullptr;
        return &player->techs[static_cast<size_t>(id)];
    }
    // Uses the costs in the player's own technology state, the same ones Refusal reads, so the
    // disabled button and its reason agree.
    uint8_t CanPayTech(int32_t id) const {
        const ECS::Players::TechState* t = Tech(id);
        return t && ECS::Players::CanPay(*player, t->costs.data(), t->costCount) ? 1 : 0;
    }
};

// One button for a unit to build (build 1) or to train (build 0). The slot comes from the unit's
// rules; where two units share it, the one placed first stays. Place leaves the button enabled and
// lit, so both are set again here: enabled says whether it can be paid for, lit is the caller's
// choice.
void UnitButton(Panel& panel, const Rules& rules, int32_t id, const Core::Rules::UnitRules& u, uint8_t build,
                uint8_t lit, int32_t group) {
    const int32_t item = group >= 0 ? HotkeyItemFor(group, id) : kNoHotkey;
    Command* c = Place(panel, u.button, CommandKind::Unit, IconSheetFor(rules.data, id), u.icon, -1, group, item);
    if (!c) return;
    c->unit = id;
    c->build = build;
    c->lit = lit;
    c->enabled = rules.CanPay(u);
}

// Build pages: every enabled unit the builder places, of one page when page is 0 or more.
void BuildList(Panel& panel, const Rules& rules, int32_t builder, int32_t page) {
    const Core::ArtTables& art = *rules.data.art;
    for (size_t id = 0; id < rules.Count(); ++id) {
        const int32_t unit = static_cast<int32_t>(id);
        const Core::Rules::UnitRules* u = rules.Unit(unit);
        if (!u || !u->enabled || u->train_loc != builder) continue;
        // The page number is compared directly with the card's interface_kind, so the values 2 and
        // 10 set by VillagerMainPage must be kinds found in the art tables. A unit without a card
        // appears on no page, but still appears when page is -1.
        if (page >= 0) {
            const Core::ArtTables::UnitInterface* card = art.GetUnitInterface(unit);
            if (!card || card->interface_kind != page) continue;
        }
        UnitButton(panel, rules, unit, *u, 1, 1, 3);
    }
}

// Page 0 of a villager. The page buttons only carry the page to open; the list itself is built by
// BuildCommands once state.command_page holds that number.
void VillagerMainPage(Panel& panel) {
    if (Command* c = Action(panel, 1, CommandKind::Page, 30, 41061, 0, 0)) c->page = 2;
    if (Command* c = Action(panel, 2, CommandKind::Page, 31, 41062, 0, 1)) c->page = 10;
    Action(panel, 3, CommandKind::Repair, 33, 4927, 0, 2);
    Action(panel, 4, CommandKind::Delete, 59, 4941, 0, 12);
    Garrison(panel, true);
    Action(panel, 10, CommandKind::Stop, 3, 4905, 0, 5);
}

void DeleteAndGarrison(Panel& panel, const ECS::Registry& registry, ECS::Entity e) {
    Action(panel, 4, CommandKind::Delete, 59, 4941, 0, 12);
    if (GarrisonButton(registry, e)) Garrison(panel, true);
}

// Buttons of a unit with Combat that is not a building. The caller must have checked for Combat,
// as the stance is read with Get. Also writes the entity's formation, or 0 for none, to HudState,
// but only when the advanced buttons are shown.
void Military(Panel& panel, const ECS::Registry& registry, ECS::Entity e, int32_t own_selected) {
    HudStateRecord& state = HudState();
    const bool packs = ECS::Packing::Packs(registry, e);
    // Value 1 marks packing; the already packed case in BuildCommands sends 0. The button takes
    // slot 2, where Guard would go, and units that pack get none of Patrol, Guard and Follow.
    if (packs)
        if (Command* c = Action(panel, 2, CommandKind::Pack, 12, 41055, 0, 7)) c->value = 1;
    // Without the advanced flag the panel ends here with Stop, Delete and perhaps Garrison, and
    // state.formation keeps its earlier value.
    if (!state.advanced) {
        Action(panel, 10, CommandKind::Stop, 3, 4905, 0, 5);
        DeleteAndGarrison(panel, registry, e);
        return;
    }
    if (!packs) {
        Action(panel, 1, CommandKind::Patrol, 6, 4938, 12, 5);
        Action(panel, 2, CommandKind::Guard, 7, 4936, 12, 6);
        Action(panel, 3, CommandKind::Follow, 8, 4937, 12, 7);
    }
    const uint8_t stance = registry.Get<C::Combat>(e).stance;
    // Slots 6 to 9 hold stances 0 to 3, with the current one drawn from the lit icons.
    for (size_t i = 0; i < 4; ++i) {
        const int32_t frame = i == stance ? kIconStancesLit[i] : kIconStances[i];
        if (Command* c = Action(panel, 6 + static_cast<int32_t>(i), CommandKind::Stance, frame, kStanceHelp[i], 12,
                                kStanceKey[i]))
            c->value = static_cast<int32_t>(i);
    }
    const C::InFormation* formation = registry.TryGet<C::InFormation>(e);
    state.formation = formation ? static_cast<uint8_t>(formation->formation) : 0;
    // Formations are offered in slots 11 to 14 only for two or more selected units. Disband below
    // has no such condition, so a single selected unit that is still in a formation can leave it.
    if (own_selected > 1)
        for (size_t i = 0; i < 4; ++i) {
            const bool lit = formation && static_cast<uint8_t>(formation->formation) == kFormationOrder[i];
            const int32_t frame = lit ? kIconFormationsLit[i] : kIconFormations[i];
            if (Command* c = Action(panel, 11 + static_cast<int32_t>(i), CommandKind::Formation, frame,
                                    kFormationHelp[i], 12, kFormationKey[i]))
                c->value = kFormationOrder[i];
        }
    if (formation) Action(panel, 15, CommandKind::Disband, 39, 41006);
    DeleteAndGarrison(panel, registry, e);
}

void PlainUnit(Panel& panel, const ECS::Registry& registry, const Rules& rules, ECS::Entity e) {
    // A monk carrying a relic gets neither Convert nor Heal. For the others the tasks in the
    // unit's rules decide which of the two it has.
    if (registry.Has<C::Monk>(e) && !registry.Has<C::RelicBearer>(e) && rules.player) {
        const C::Identity* id = registry.TryGet<C::Identity>(e);
        const Core::Rules::UnitRules* u =
            id ? ECS::Players::UnitOf(registry, ECS::Players::RulesPlayer(registry, e), id->unit) : nullptr;
        if (u) {
            bool converts = false, heals = false;
            // The count is capped because the tasks array holds no more than kMaxTasks entries.
            const int32_t tasks = std::min<int32_t>(u->task_count, Core::Rules::kMaxTasks);
            for (int32_t i = 0; i < tasks; ++i) {
                converts = converts || u->tasks[static_cast<size_t>(i)].ActionType == 104;
                heals = heals || u->tasks[static_cast<size_t>(i)].ActionType == 105;
            }
            // Heal moves up when Convert is not shown: a unit with both tasks has Heal in slot 2,
            // but in slot 1 while resource 67 is zero.
            int32_t next = 1;
            if (converts && ECS::Players::Resource(*rules.player, 67) > Core::Fixed32()) {
                Action(panel, 1, CommandKind::Convert, 14, 4925, 0, 10);
                next = 2;
            }
            if (heals) Action(panel, next, CommandKind::Heal, 15, 4924, 0, 9);
        }
    }
    if (ECS::Garrisons::IsTransport(registry, e) && ECS::Garrisons::Count(registry, e) > 0)
        Action(panel, 1, CommandKind::Unload, 17, 4907, 0, 6);
    Action(panel, 10, CommandKind::Stop, 3, 4905, 0, 5);
    DeleteAndGarrison(panel, registry, e);
}

// A full building (more than 14 waiting) is lit still when an alike finished one has room.
bool Lit(const ECS::Registry& registry, ECS::Entity e) {
    const C::ProductionQueue* queue = registry.TryGet<C::ProductionQueue>(e);
    // A building without a queue counts as having room, and so does one with exactly 14 waiting.
    if (!queue || queue->count <= 14) return true;
    // Kept between calls to reuse its memory; its contents mean something only after the Alike
    // call that follows.
    static std::vector<ECS::Entity> alike;
    ECS::Selection::Alike(registry, Core::g_local, e, alike);
    for (const ECS::Entity other : alike) {
        const C::Building* b = registry.TryGet<C::Building>(other);
        if (!b || !b->complete) continue;
        const C::ProductionQueue* q = registry.TryGet<C::ProductionQueue>(other);
        if (!q || q->count <= 14) return true;
    }
    return false;
}

// Buttons of a building, or of an entity with an Identity that fits none of the other cases. The
// order of the blocks settles contested slots: trained units first, then the gather point,
// technologies, the next age, and the garrison, bell and treason buttons.
void Production(Panel& panel, ECS::Simulation& world, const Rules& rules, ECS::Entity e) {
    const ECS::Registry& registry = world.registry;
    const ECS::Data& data = rules.data;
    const C::Identity* identity = registry.TryGet<C::Identity>(e);
    const int32_t U = identity ? identity->unit : -1;
    const C::Building* building = registry.TryGet<C::Building>(e);
    // An entity without a Building component counts as operational; a building must be complete.
    // Being unfinished closes the large block below and the gate button, while the market part
    // asks IsMarket instead.
    const bool operational = !building || building->complete;
    // Shared by the unit and technology buttons: a full queue dims them, whereas a lack of
    // resources disables them.
    const uint8_t lit = operational && Lit(registry, e) ? 1 : 0;
    const int32_t group = HotkeyGroupOfBuilding(*data.art, U);
    const uint8_t local = Core::g_local;

    if (operational && U >= 0) {
        bool trains = false;
        for (size_t id = 0; id < rules.Count(); ++id) {
            const int32_t unit = static_cast<int32_t>(id);
            const Core::Rules::UnitRules* u = rules.Unit(unit);
            if (!u || !u->enabled || u->train_loc != U) continue;
            trains = true;
            UnitButton(panel, rules, unit, *u, 0, lit, group);
        }
        // A gather point makes sense only where something is trained, so a building with no
        // enabled unit of its own gets no such button.
        if (trains) Action(panel, 5, CommandKind::GatherPoint, 45, 4944, 0, 13);

        for (size_t t = 0; t < data.rules->techs.size(); ++t) {
            const int32_t tech = static_cast<int32_t>(t);
            const Core::Rules::TechRules* rec = data.Tech(tech);
            if (!rec || rec->location != U || !ECS::Techs::Available(registry, local, tech)) continue;
            if (Command* c = Place(panel, rec->button, CommandKind::Research, panel.research_sheet, rec->icon, -1,
                                   kNoHotkey, kNoHotkey)) {
                c->tech = tech;
                c->lit = lit;
                c->enabled = rules.CanPayTech(tech);
            }
        }

        // Finds the first age step not yet researched and shows it dimmed if it belongs to this
        // building and its state is 0. Should the loop above have placed that technology already,
        // its slot is taken, Place returns null and the usable button stays.
        for (int step = 1; step <= 3; ++step) {
            const int32_t age = ECS::Techs::AgeTech(registry, local, step);
            if (age < 0 || ECS::Techs::Researched(registry, local, age)) continue;
            const Core::Rules::TechRules* rec = data.Tech(age);
            const ECS::Players::TechState* state = rules.Tech(age);
            if (rec && rec->location == U && state && state->state == 0)
                if (Command* c = Place(panel, rec->button, CommandKind::Research, panel.research_sheet, rec->icon, -1,
                                       kNoHotkey, kNoHotkey)) {
                    c->tech = age;
                    c->lit = 0;
                    c->enabled = 0;  // shown ahead of its requirements, which its help names
                }
            // Only the next age is previewed, even when it belongs to another building and nothing
            // was placed.
            break;
        }

        if (ECS::Garrisons::Count(registry, e) > 0) {
            Action(panel, 10, CommandKind::Ungarrison, 2, 41014);
            const Core::Rules::UnitRules* own = rules.Unit(U);
            if (U == 109 || U == 82 || (own && own->unit_class == 52)) {
                // The back-to-work button needs at least one occupant of class 4, so the search
                // stops at the first. Each occupant is looked up in the rules of its own
                // RulesPlayer.
                bool villagers = false;
                if (const C::Garrison* g = registry.TryGet<C::Garrison>(e))
                    for (const ECS::Entity inside : g->inside) {
                        const C::Identity* in = registry.TryGet<C::Identity>(inside);
                        const Core::Rules::UnitRules* r =
                            in ? ECS::Players::UnitOf(registry, ECS::Players::RulesPlayer(registry, inside), in->unit)
                               : nullptr;
                        if (r && r->unit_class == 4) {
                            villagers = true;
                            break;
                        }
                    }
                if (villagers) Action(panel, 9, CommandKind::BackToWork, 64, 41015, 4, 7);
            }
        }

        if (ECS::Garrisons::HasBell(registry, e)) {
            const C::Garrison* g = registry.TryGet<C::Garrison>(e);
            const bool rung = g && g->bellRung;
            // The value tells the state at the time of building the panel: 1 while the bell has
            // been rung, with frame 61 in place of 49.
            if (Command* c = Action(panel, 15, CommandKind::TownBell, rung ? 61 : 49, 41111, 4, 6))
                c->value = rung ? 1 : 0;
        }

        const Core::GameSetup* setup = ECS::Standing::SetupOf(registry);
        const C::Owner* owner = registry.TryGet<C::Owner>(e);
        // Offered only in regicide games, at the local player's own building whose unit matches
        // the setup's castle unit name, or CSTL when the setup gives none.
        if (setup && setup->regicide && owner && owner->player == local &&
            U == data.art->GetUnitIdByName(setup->castle_unit ? setup->castle_unit : "CSTL")) {
            // No technology grants spies: no Treason, and nothing to say.
            const int32_t slot = TreasonButton(data);
            if (slot >= 0)
                if (Command* c = Action(panel, slot, CommandKind::Treason, 58, 41112))
                    c->enabled = ECS::Spies::CanTreason(registry, local) ? 1 : 0;
        }
    }

    if (ECS::Market::IsMarket(registry, e, local)) {
        // Labels for the sell row (slot 6) and the buy row (slot 11). Frame 0 is there only so
        // that the slot counts as filled; the text comes from the label string, and enabled 0
        // keeps it from acting as a button.
        if (Command* c = Action(panel, 6, CommandKind::Label, 0, -1)) {
            c->sheet = 0;
            c->label = 20650;
            c->enabled = 0;
        }
        if (Command* c = Action(panel, 11, CommandKind::Label, 0, -1)) {
            c->sheet = 0;
            c->label = 20652;
            c->enabled = 0;
        }
        const ECS::Players::Player* p = rules.player;
        const Core::Fixed32 batch = Core::Fixed32::FromInt(100);
        // Each column puts Sell in the middle row and Buy right below it: column 0 is resource 1
        // in slots 7 and 12.
        for (size_t col = 0; col < 3; ++col) {
            const int32_t r = kTradeOrder[col];
            const size_t ri = static_cast<size_t>(r);
            if (Command* c = Action(panel, 7 + static_cast<int32_t>(col), CommandKind::Sell, kIconCommodity[ri],
                                    kSellHelp[ri])) {
                c->value = r;
                c->price = ECS::Market::SellPrice(registry, local, r);
                // Selling needs a whole batch of 100 in stock, whatever the price; 99 leaves the
                // button disabled. Buying needs the price in gold instead, so a price of 130 asks
                // for 130 gold.
                c->enabled = p && ECS::Players::Resource(*p, r) >= batch ? 1 : 0;
            }
            if (Command* c = Action(panel, 12 + static_cast<int32_t>(col), CommandKind::Buy, kIconCommodity[ri],
                                    kBuyHelp[ri])) {
                c->value = r;
                c->price = ECS::Market::BuyPrice(registry, local, r);
                c->enabled =
                    p && ECS::Players::Resource(*p, ECS::Players::Slots::kGold) >= Core::Fixed32::FromInt(c->price) ? 1 : 0;
            }
        }
    }

    if (operational)
        if (const C::Gate* gate = registry.TryGet<C::Gate>(e)) {
            const bool locked = gate->locked != 0;
            // The value is the state to change to, not the present one: a locked gate shows frame
            // 48 and sends 0 to unlock.
            if (Command* c = Action(panel, 1, CommandKind::GateLock, locked ? 48 : 47, locked ? 41105 : 41104))
                c->value = locked ? 0 : 1;
        }
}

// Counts the selected units of the player, leaving out buildings; Military uses it to decide on
// the formation buttons.
int32_t OwnSelected(const ECS::Registry& registry, uint8_t local) {
    int32_t n = 0;
    registry.View<C::Selectable, C::Owner>(ECS::Exclude<C::Building>)
        .Each([&](ECS::Entity, const C::Selectable& s, const C::Owner& o) { n += s.selected && o.player == local; });
    return n;
}

} // namespace

// The hotkey group comes from the name on the unit's interface card, not from its id. Returns -1
// without a card or a match, which UnitButton takes as no hotkey.
int32_t HotkeyGroupOfBuilding(const Core::ArtTables& art, int32_t unit) {
    const Core::ArtTables::UnitInterface* card = art.GetUnitInterface(unit);
    if (!card) return -1;
    for (const Group& g : kGroups)
        if (g.name == card->name) return g.group;
    return -1;
}

// The button slot of the first technology that ECS::Techs::Spies accepts, or -1 if there is none.
// The search runs once per table set, and a result of -1 is remembered too.
int32_t TreasonButton(const ECS::Data& data) {
    // Kept per table set: the tables a process plays on change only between games.
    static const Core::Rules::Tables* made_for = nullptr;
    static uint64_t made_hash = 0;
    static int32_t slot = -1;
    // The address alone would not do: a new table set may be allocated where a freed one was, so
    // the hash is compared as well. The stored pointer is only compared, never followed.
    if (made_for != data.rules.get() || made_hash != data.hash) {
        made_for = data.rules.get();
        made_hash = data.hash;
        slot = -1;
        for (size_t t = 0; t < data.rules->techs.size(); ++t)
            if (ECS::Techs::Spies(data, static_cast<int32_t>(t))) {
                const Core::Rules::TechRules* rec = data.Tech(static_cast<int32_t>(t));
                slot = rec ? rec->button : -1;
                break;
            }
    }
    return slot;
}

bool GarrisonButton(const ECS::Registry& registry, ECS::Entity entity) {
    const C::Identity* id = registry.TryGet<C::Identity>(entity);
    // Unit 700 is refused before its class is looked at.
    if (!id || id->unit == 700) return false;
    const Core::Rules::UnitRules* u = ECS::Players::UnitOf(registry, Core::g_local, id->unit);
    if (!u) return false;
    for (const int32_t cls : kGarrisonClasses)
        if (u->unit_class == cls) return true;
    return false;
}

namespace UIRenderer {

namespace {

// The known flags are separate from the entities because kNull is a valid answer: without them an
// empty selection would be searched for again on each call.
struct Memo {
    bool on = false;
    const ECS::Registry* registry = nullptr;
    uint8_t player = 0;
    bool commanded_known = false, inspected_known = false;
    ECS::Entity commanded = ECS::kNull, inspected = ECS::kNull;
};
Memo& TheMemo() {
    static Memo memo;
    return memo;
}
// Whether the live memo answers for the registry and player: the first asked.
bool Answers(Memo& m, const ECS::Registry& registry, uint8_t player) {
    if (!m.on) return false;
    // The first registry and player to ask claim the memo. Questions about another pair are worked
    // out directly and leave it untouched.
    if (!m.registry) m.registry = &registry, m.player = player;
    return m.registry == &registry && m.player == player;
}

} // namespace

// Starts with an empty memo, so nothing carries over from an earlier scope. The selection should
// not change while the object lives, as answers already stored are not refreshed.
SelectionMemo::SelectionMemo() {
    TheMemo() = Memo{};
    TheMemo().on = true;
}
// Turns the memo off as well as emptying it; from then on each call asks ECS::Selection directly.
SelectionMemo::~SelectionMemo() { TheMemo() = Memo{}; }

ECS::Entity CommandedNow(const ECS::Registry& registry, uint8_t player) {
    Memo& m = TheMemo();
    if (!Answers(m, registry, player)) return ECS::Selection::Commanded(registry, player);
    if (!m.commanded_known) m.commanded = ECS::Selection::Commanded(registry, player), m.commanded_known = true;
    return m.commanded;
}

ECS::Entity InspectedNow(const ECS::Registry& registry, uint8_t player) {
    Memo& m = TheMemo();
    if (!Answers(m, registry, player)) return ECS::Selection::Inspected(registry, player);
    if (!m.inspected_known) {
        // This call also fills the commanded half of the memo. A commanded entity is taken as the
        // inspected one, so the second search runs only when nothing is commanded.
        const ECS::Entity commanded = CommandedNow(registry, player);
        m.inspected = commanded != ECS::kNull ? commanded : ECS::Selection::Inspected(registry, player);
        m.inspected_known = true;
    }
    return m.inspected;
}

// Fills out with the buttons for the commanded entity and returns their number, 0 when nothing is
// commanded. The caller's array must have room for all fifteen slots. It also keeps HudState's
// page and entity up to date, so it is more than a query.
int32_t BuildCommands(ECS::Simulation& world, int32_t layout_width, Command* out) {
    ECS::Registry& registry = world.registry;
    HudStateRecord& state = HudState();
    const uint8_t local = Core::g_local;
    const ECS::Entity e = CommandedNow(registry, local);
    if (e == ECS::kNull) {
        state.command_page = 0;
        return 0;
    }
    const int32_t raw = static_cast<int32_t>(ECS::RawOf(e));
    // A build page belongs to the entity it was opened for; commanding another one goes back to
    // the main page.
    if (raw != state.command_entity) {
        state.command_entity = raw;
        state.command_page = 0;
    }

    const ECS::Data& data = *world.data;
    Panel panel;
    // Layout and sheets must be set before the first button, since Place and Action copy positions
    // and sheet numbers from them at once.
    panel.layout = LayoutFor(layout_width);
    panel.command_sheet = static_cast<uint32_t>(data.art->command_icon_slp);
    panel.research_sheet = static_cast<uint32_t>(data.art->research_icon_slp);
    const Rules rules{data, ECS::Players::Find(registry, local)};
    const Core::InputManager::Record& input = Core::InputManager::Get();

    // The cases run from the most pressing to the most general. While something is being placed,
    // Cancel is the only button, whatever is selected.
    if (input.placing) {
        Action(panel, 15, CommandKind::Cancel, 0, 4911);
    } else if (input.pending == Core::InputManager::PendingOrder::GatherPoint && registry.Has<C::Building>(e)) {
        Action(panel, 1, CommandKind::ClearGatherPoint, 46, 4949);
        Action(panel, 15, CommandKind::Cancel, 0, 4911);
    } else if (const C::Worker* worker = registry.TryGet<C::Worker>(e)) {
        // A worker with a unit of its own lists everything that unit builds, without pages. The
        // others go through the main page and list what the Builder unit builds.
        if (worker->own_unit >= 0) {
            BuildList(panel, rules, worker->own_unit, -1);
        } else if (state.command_page == 0) {
            VillagerMainPage(panel);
        } else {
            const int32_t builder = ECS::Villagers::UnitId(data, ECS::Villagers::VillagerJob::Builder, false);
            if (builder >= 0) BuildList(panel, rules, builder, state.command_page);
            // Goes back to the main page by setting page 0, unlike the Cancel buttons above, which
            // end a placement or a pending order.
            if (Command* c = Action(panel, 15, CommandKind::Page, 0, 4911)) c->page = 0;
        }
    } else if (ECS::Packing::Packs(registry, e) && !registry.Has<C::Combat>(e)) {
        // A unit that packs but has no Combat at present; value 0 asks for the reverse of
        // Military's 1. Stop and Delete carry no hotkeys here.
        if (Command* c = Action(panel, 1, CommandKind::Pack, 13, 41056, 0, 8)) c->value = 0;
        Action(panel, 10, CommandKind::Stop, 3, 4905);
        Action(panel, 4, CommandKind::Delete, 59, 4941);
        Garrison(panel, false);
    } else {
        const bool building = registry.Has<C::Building>(e);
        // A building with Combat must not get stances and formations, so it passes on to
        // Production.
        if (registry.Has<C::Combat>(e) && !building) {
            Military(panel, registry, e, OwnSelected(registry, local));
        } else if (!building && registry.Has<C::Identity, C::Transform>(e)) {
            PlainUnit(panel, registry, rules, e);
        } else if (building || registry.Has<C::Identity>(e)) {
            Production(panel, world, rules, e);
        }
    }

    // Closes the gaps: positions in out are not slot numbers, so users must go by each command's
    // own slot, x and y.
    int32_t n = 0;
    for (const Command& c : panel.slots)
        if (c.frame >= 0) out[n++] = c;
    return n;
}

// Stores the entity together with the page; with the page alone, the next BuildCommands could see
// a change of entity and reset it to 0.
void OpenBuildMenu(ECS::Simulation& world, int32_t page) {
    HudStateRecord& state = HudState();
    state.command_entity = static_cast<int32_t>(ECS::RawOf(ECS::Selection::Commanded(world.registry, Core::g_local)));
    state.command_page = page;
}

ECS::Entity SelectedBuilding(const ECS::Simulation& world) {
    const ECS::Entity e = CommandedNow(world.registry, Core::g_local);
    return e != ECS::kNull && world.registry.Has<C::Building>(e) ? e : ECS::kNull;
}

// Goes by the garrison figure in the unit's rules, not by who is inside, so an empty building
// qualifies too. Entities of other players never do.
bool ShowsGarrison(const ECS::Registry& registry, ECS::Entity entity) {
    const C::Owner* owner = registry.TryGet<C::Owner>(entity);
    const C::Identity* id = registry.TryGet<C::Identity>(entity);
    if (!owner || !id || owner->player != Core::g_local) return false;
    const Core::Rules::UnitRules* u =
        ECS::Players::UnitOf(registry, ECS::Players::RulesPlayer(registry, entity), id->unit);
    return u && u->garrison > 0;
}

// The string that says why a unit or research button cannot be paid for, or -1 when nothing is
// short or the command is of another kind. With 40 food and 20 gold against a cost of 50 food and
// 60 gold, both are short, but food comes first in kShort and 3001 is returned.
int32_t Refusal(const ECS::Simulation& world, const Command& command) {
    const ECS::Players::Player* p = ECS::Players::Find(world.registry, Core::g_local);
    if (!p) return -1;
    std::array<int32_t, 4> need{};
    if (command.kind == CommandKind::Unit) {
        const Core::Rules::UnitRules* u = ECS::Players::UnitOf(world.registry, Core::g_local, command.unit);
        if (!u) return -1;
        StockpileCosts(u->costs.data(), u->cost_count, need);
    } else if (command.kind == CommandKind::Research) {
        if (command.tech < 0 || static_cast<size_t>(command.tech) >= p->techs.size()) return -1;
        const ECS::Players::TechState& t = p->techs[static_cast<size_t>(command.tech)];
        StockpileCosts(t.costs.data(), t.costCount, need);
    } else {
        return -1;
    }
    // Strictly greater: a stock equal to the cost is enough.
    for (const Short& s : kShort)
        if (need[static_cast<size_t>(s.type)] > ECS::Players::Stock(*p, s.type)) return s.string;
    return -1;
}

} // namespace UIRenderer
} // namespace Rendering
