// What the command panel and the keyboard ask for: panel buttons, control groups, the game hotkeys and
// the jumps that select one entity and centre the camera on it. Everything acts for Core::g_local and
// reaches the world as commands pushed to the process-wide queue; only Selectable is written here.
#include "ui/InputManager.h"

#include "core/CommandQueue.h"
#include "core/ConfigManager.h"
#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "platform/Clock.h"
#include "render/Renderer.h"
#include "sim/Components.h"
#include "sim/EntityFacts.h"
#include "sim/Players.h"
#include "sim/buildings/Population.h"
#include "sim/world/Simulation.h"
#include "sim/buildings/Buildings.h"
#include "sim/buildings/Production.h"
#include "sim/combat/Combat.h"
#include "sim/units/Duties.h"
#include "sim/units/Selection.h"
#include "sim/units/Workers.h"
#include "ui/Alerts.h"
#include "ui/CommandPanel.h"
#include "ui/Wants.h"
#include "ui/GameSounds.h"
#include "ui/Hotkeys.h"
#include "ui/InterfaceLayout.h"
#include "ui/MessageLines.h"
#include "ui/ProductionQueue.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace Core::InputManager {

namespace {

namespace C = ECS::Components;
using Rendering::UIRenderer::Command;
using Rendering::UIRenderer::CommandKind;

// Each mask joins the left and right bits of SDL's modifier state, so either key of a pair counts.
constexpr uint16_t kModShift = 0x0003;
constexpr uint16_t kModCtrl = 0x00C0;
constexpr uint16_t kModAlt = 0x0300;
constexpr uint16_t kModGui = 0x0C00;
// A second press 499 ms after the first counts as double, one at 500 ms does not.
constexpr uint32_t kDoublePressMs = 500;
// Serves twice: HandleHotkey asks for this many units while Shift is held, and RunCommand accepts
// no higher count.
constexpr int32_t kTrainRepeat = 5;

struct GoTo {
    int32_t item;
    std::string_view name;  // the unit card's name
};
// The names are compared whole with the unit card's name, so a different spelling finds no
// building. Items 28 and 29 both lead to the same name.
constexpr std::array<GoTo, 15> kGoTo = {{
    {28, "Town Center"},   {29, "Town Center"}, {30, "Market"},     {34, "Barracks"},   {35, "Archery Range"},
    {36, "Stable"},        {37, "Siege Workshop"}, {38, "Dock"},    {39, "Monastery"},  {40, "Blacksmith"},
    {41, "Mill"},          {42, "University"},  {49, "Castle"},     {50, "Mining Camp"}, {51, "Lumber Camp"},
}};

void PushOrder(Core::Command&& command) { Core::CommandQueue::Get().PushCommand(std::move(command)); }

// The raw value is what orders carry in place of the entity, and also what Cycle sorts by.
Core::EntityId OrderId(ECS::Entity e) { return ECS::RawOf(e); }

// An entity without an Owner belongs to nobody and gives false.
bool LocalOwns(const ECS::Registry& registry, ECS::Entity e) {
    const C::Owner* owner = registry.TryGet<C::Owner>(e);
    return owner && owner->player == Core::g_local;
}

// Selected entities of the local player in the Selectable storage's walk order (last made first), the
// one order every list of this file is given in.
std::vector<ECS::Entity> SelectedOwn(const ECS::Registry& registry) {
    std::vector<ECS::Entity> out;
    registry.View<C::Selectable>().Each([&](ECS::Entity e, const C::Selectable& s) {
        if (s.selected && LocalOwns(registry, e)) out.push_back(e);
    });
    return out;
}

// Keeps the order of the input, so an order for a group lists its units as SelectedOwn found them.
std::vector<Core::EntityId> OrderIds(const std::vector<ECS::Entity>& entities) {
    std::vector<Core::EntityId> out;
    out.reserve(entities.size());
    for (const ECS::Entity e : entities) out.push_back(OrderId(e));
    return out;
}

// Only posts the line. Whether the command ends there is up to the caller: a missing resource ends
// it, a full population does not.
void Refuse(int32_t string) { Rendering::Messages::Post(Rendering::Messages::Format(string, ""), Rendering::Messages::kWhite); }

// Population room a trained unit takes: its cost entries that are not paid from the stockpile.
int64_t PopulationOf(const Core::Rules::UnitRules& unit) {
    // The clamp keeps a count from the rules within kMaxCosts before it is used as an index.
    const int32_t count = std::clamp<int32_t>(unit.cost_count, 0, Core::Rules::kMaxCosts);
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!unit.costs[static_cast<size_t>(i)].paid) sum += unit.costs[static_cast<size_t>(i)].amount;
    return sum;
}

// The average tile position of those entities that have a Transform; false when none has.
bool AveragePosition(const ECS::Registry& registry, const std::vector<ECS::Entity>& entities, float& x, float& y) {
    // Entities without a Transform count neither in the sums nor in n: x at 10 and 20 plus one
    // entity without a position gives 15, not 10.
    double sx = 0, sy = 0;
    int64_t n = 0;
    for (const ECS::Entity e : entities) {
        const C::Transform* t = registry.TryGet<C::Transform>(e);
        if (!t) continue;
        sx += t->position.x.ToDouble();
        sy += t->position.y.ToDouble();
        ++n;
    }
    if (n == 0) return false;
    x = static_cast<float>(sx / static_cast<double>(n));
    y = static_cast<float>(sy / static_cast<double>(n));
    return true;
}

void LookAtEntity(Rendering::Renderer& renderer, const ECS::Registry& registry, ECS::Entity e) {
    const C::Transform* t = registry.TryGet<C::Transform>(e);
    if (t) LookAt(renderer, static_cast<float>(t->position.x.ToDouble()), static_cast<float>(t->position.y.ToDouble()));
}

// Exactly the chosen entity is selected.
void SelectOnly(ECS::Registry& registry, ECS::Entity chosen) {
    // Clears the mark on everything else, whoever owns it. Control group digits stay as they are.
    registry.View<C::Selectable>().Each([&](ECS::Entity e, C::Selectable& s) { s.selected = e == chosen ? 1 : 0; });
}

// The cycle every jump shares: the next candidate above the remembered one by raw value (unsigned), else
// the smallest. A remembered entity that has died, or whose index now names another entity, no longer
// says where the cycle stands, so it starts over. Null when there is no candidate; `last` is kept then.
ECS::Entity Cycle(const ECS::Registry& registry, std::vector<ECS::Entity>& candidates, ECS::Entity& last) {
    if (candidates.empty()) return ECS::kNull;
    std::sort(candidates.begin(), candidates.end(),
              [](ECS::Entity a, ECS::Entity b) { return ECS::RawOf(a) < ECS::RawOf(b); });
    // With candidates 3, 7 and 12, a last of 7 gives 12, and a last of 12 gives 3 again. A
    // remembered entity that is alive but no longer a candidate still marks the place: a last of 5
    // gives 7.
    const ECS::Entity from = registry.Valid(last) ? last : ECS::kNull;
    ECS::Entity chosen = candidates.front();
    if (from != ECS::kNull)
        for (const ECS::Entity e : candidates)
            if (ECS::RawOf(e) > ECS::RawOf(from)) {
                chosen = e;
                break;
            }
    last = chosen;
    return chosen;
}

// The common end of every jump: choose, select, speak if wanted, move the camera. With no
// candidates the selection and the camera stay as they were.
void Jump(ECS::Simulation& world, Rendering::Renderer& renderer, std::vector<ECS::Entity>& candidates,
          ECS::Entity& last, bool voice) {
    const ECS::Entity chosen = Cycle(world.registry, candidates, last);
    if (chosen == ECS::kNull) return;
    // Must come before the voice, which is handed only the registry and the player and so learns
    // of the chosen entity through the selection alone.
    SelectOnly(world.registry, chosen);
    if (voice) Audio::Voices::Selected(world.registry, Core::g_local);
    LookAtEntity(renderer, world.registry, chosen);
}

void BuildingJump(ECS::Simulation& world, Rendering::Renderer& renderer, std::string_view name) {
    const ECS::Registry& registry = world.registry;
    const Core::ConfigManager& config = Core::ConfigManager::Get();
    std::vector<ECS::Entity> candidates;
    registry.View<C::Building, C::Identity, C::Transform, C::Selectable>().Each([&](ECS::Entity e) {
        if (!LocalOwns(registry, e)) return;
        const Core::ConfigManager::UnitInterface* card = config.GetUnitInterface(registry.Get<C::Identity>(e).unit);
        if (card && card->name == name) candidates.push_back(e);
    });
    // One remembered entity serves all building names, so changing the name does not restart the
    // cycle: after a Barracks with raw value 40, a jump among Markets 12 and 55 goes to 55.
    Jump(world, renderer, candidates, Get().last_goto, false);
}

// Walks the alert ring from the newest alert towards older ones.
void AlertJump(Rendering::Renderer& renderer) {
    Rendering::Alerts::State& ring = Rendering::Alerts::Ring();
    const auto slot_ok = [](int32_t s) { return s >= 0 && s < static_cast<int32_t>(Rendering::Alerts::State{}.alerts.size()); };
    int32_t taken = -1;
    // An active alert under the cursor goes first; otherwise the walk begins at the latest one.
    // When neither slot is usable the camera and the cursor stay put.
    if (slot_ok(ring.cursor) && ring.alerts[static_cast<size_t>(ring.cursor)].active) taken = ring.cursor;
    else if (slot_ok(ring.latest)) taken = ring.latest;
    if (taken < 0) return;
    // The cursor is left on the next older slot for the following press. Below slot 0 a wrapped
    // ring goes on at its last slot, while one that never wrapped returns to the latest: with
    // alerts in slots 0 to 2 the presses visit 2, 1, 0 and 2 again.
    ring.cursor = taken - 1;
    if (ring.cursor < 0) ring.cursor = ring.wrapped ? static_cast<int32_t>(ring.alerts.size()) - 1 : ring.latest;
    const C::Vector2D at = ring.alerts[static_cast<size_t>(taken)].position;
    LookAt(renderer, static_cast<float>(at.x.ToDouble()), static_cast<float>(at.y.ToDouble()));
}

// HandleHotkey passes only the keys 1 to 9, whose SDL key codes are their ASCII characters, so
// digit is 1 to 9. That leaves 0 free to mean no group. With Ctrl or the GUI key the selection
// becomes the group, without them the group is recalled.
bool ControlGroup(const SDL_KeyboardEvent& key, ECS::Simulation& world, Rendering::Renderer& renderer) {
    ECS::Registry& registry = world.registry;
    const int32_t digit = static_cast<int32_t>(key.keysym.sym) - '0';
    const uint16_t mod = key.keysym.mod;
    if (mod & (kModCtrl | kModGui)) {
        const std::vector<ECS::Entity> own = SelectedOwn(registry);
        // Storing an empty selection leaves the old group intact instead of emptying it.
        if (own.empty()) return true;
        // The new group replaces the old one: former members that are not selected fall back to 0.
        // As group is a single field, a unit stored under 3 leaves the group it was in before.
        registry.View<C::Selectable>().Each([&](ECS::Entity e, C::Selectable& s) {
            const bool member = s.selected && LocalOwns(registry, e);
            if (member) s.group = digit;
            else if (s.group == digit) s.group = 0;
        });
        return true;
    }
    Record& r = Get();
    const uint32_t now = HAL::Clock::Ticks();
    // Unsigned difference: a clock that wrapped still measures forwards.
    const bool twice = r.last_group == digit && now - r.last_group_ticks < kDoublePressMs;
    // Written only after the comparison above, or each press would match itself and count as
    // double. A third quick press is measured against the second and centres the camera again.
    r.last_group = digit;
    r.last_group_ticks = now;
    // Only own members answer: a unit converted away keeps its digit but is no longer the player's.
    std::vector<ECS::Entity> members;
    registry.View<C::Selectable, C::Transform>().Each([&](ECS::Entity e, const C::Selectable& s, const C::Transform&) {
        if (s.group == digit && LocalOwns(registry, e)) members.push_back(e);
    });
    // Recalling an empty group keeps the current selection.
    if (!members.empty()) {
        // Shift adds the members to the selection; without it everything that is not a member is
        // deselected.
        const bool add = (mod & kModShift) != 0;
        registry.View<C::Selectable>().Each([&](ECS::Entity e, C::Selectable& s) {
            const bool member = std::find(members.begin(), members.end(), e) != members.end();
            if (member) s.selected = 1;
            else if (!add) s.selected = 0;
        });
        float x = 0, y = 0;
        // The camera goes to the middle of the group itself, even when Shift has kept other units
        // selected.
        if (twice && AveragePosition(registry, members, x, y)) LookAt(renderer, x, y);
    }
    Audio::Voices::Selected(registry, Core::g_local);
    return true;
}

} // namespace

// Runs one button, whether clicked or reached by its hotkey. Unit and Research first pass the
// checks for requirements and resources; then the switch either pushes orders to the queue or
// notes in the Record what is to be placed or targeted next. count matters only for training.
void RunCommand(ECS::Simulation& world, const Command& command, int32_t count) {
    ECS::Registry& registry = world.registry;
    Record& r = Get();
    const uint8_t local = Core::g_local;
    // Without a player entry these checks are skipped, and only the button's lit flag holds Unit
    // and Research back.
    if (ECS::Players::Find(registry, local) &&
        (command.kind == CommandKind::Unit || command.kind == CommandKind::Research)) {
        if (Rendering::UIRenderer::Unmet(world, command)) {
            const std::string wants = Rendering::UIRenderer::WantsText(world, command);
            // Only the first line of the text is posted; without a line break find gives npos and
            // substr takes the whole text.
            Rendering::Messages::Post(wants.substr(0, wants.find('\n')), Rendering::Messages::kWhite);
            return;
        }
        // Comes after the requirements, so a button lacking both a requirement and a resource
        // reports the requirement.
        if (const int32_t refusal = Rendering::UIRenderer::Refusal(world, command); refusal >= 0) {
            Refuse(refusal);
            return;
        }
        if (command.kind == CommandKind::Unit && !command.build) {
            // The queue waits for houses, so a full population only says so.
            if (const Core::Rules::UnitRules* u = ECS::Players::UnitOf(registry, local, command.unit)) {
                // Example: with 49 of 50 used, a unit taking 1 gives 50 > 50, which is false, and
                // nothing is said; with 50 used the message appears. A unit that takes no room
                // stays silent even above the limit. Either way the order is still given.
                const int64_t takes = PopulationOf(*u);
                if (takes > 0 && ECS::Population::Used(registry, local) + takes > ECS::Population::Capacity(registry, local))
                    Refuse(3005);
            }
        }
    }

    // Null when the commanded entity is not a building; the kinds that address a building then
    // push nothing.
    const ECS::Entity building = Rendering::UIRenderer::SelectedBuilding(world);
    // A lambda, so that the list is gathered only by the two kinds that send it, Unit and
    // Research.
    const auto alike = [&] {
        std::vector<ECS::Entity> others;
        ECS::Selection::Alike(registry, local, building, others);
        return OrderIds(others);
    };
    switch (command.kind) {
    case CommandKind::Unit:
        // Repeats the panel's rule that a dim button does nothing, which the checks above do not
        // cover when there is no player entry.
        if (!command.lit) return;
        if (command.build) {
            // Placing pushes no order yet; the Record only remembers that a building is being
            // placed, and which.
            r.placing = 1;
            r.place_unit = command.unit;
        } else if (building != ECS::kNull) {
            // Gathered once, as the same list goes with each repeated order. The loop pushes one
            // order per unit: a count of 5 gives five, 9 is held to five, and 0 or less gives
            // none.
            const std::vector<Core::EntityId> others = alike();
            for (int32_t i = 0; i < std::clamp(count, 0, kTrainRepeat); ++i)
                PushOrder(Core::TrainCommand{OrderId(building), command.unit, local, others});
        }
        return;
    case CommandKind::Research:
        if (command.lit && building != ECS::kNull) PushOrder(Core::ResearchCommand{OrderId(building), command.tech, local, alike()});
        return;
    case CommandKind::Page:
        Rendering::UIRenderer::OpenBuildMenu(world, command.page);
        return;
    case CommandKind::Delete:
        // A commanded building is deleted alone, whatever else is selected; otherwise each
        // selected entity of the player gets its own order.
        if (building != ECS::kNull) PushOrder(Core::DeleteCommand{OrderId(building), local});
        else
            for (const ECS::Entity e : SelectedOwn(registry)) PushOrder(Core::DeleteCommand{OrderId(e), local});
        return;
    case CommandKind::Stance:
        for (const ECS::Entity e : SelectedOwn(registry))
            PushOrder(Core::StanceCommand{OrderId(e), static_cast<uint8_t>(command.value), local});
        return;
    case CommandKind::Formation:
        // One order carries the whole list, unlike Stance, which sends one per unit. The mask
        // keeps the value within 0 to 3, so 5 becomes 1.
        PushOrder(Core::FormCommand{OrderIds(SelectedOwn(registry)), static_cast<Core::Formation>(command.value & 3), local});
        return;
    case CommandKind::Disband:
        PushOrder(Core::DisbandCommand{OrderIds(SelectedOwn(registry)), local});
        return;
    case CommandKind::Stop:
        for (const ECS::Entity e : SelectedOwn(registry)) PushOrder(Core::StopCommand{OrderId(e), local});
        return;
    case CommandKind::Ungarrison:
        if (building != ECS::kNull) PushOrder(Core::UngarrisonCommand{OrderId(building), local});
        return;
    case CommandKind::TownBell:
        if (building != ECS::kNull) PushOrder(Core::TownBellCommand{OrderId(building), local});
        return;
    // Kinds that still need a target only set pending and push nothing. There is one such field,
    // so a new choice replaces the one before.
    case CommandKind::Patrol: r.pending = PendingOrder::Patrol; return;
    case CommandKind::Guard: r.pending = PendingOrder::Guard; return;
    case CommandKind::Follow: r.pending = PendingOrder::Follow; return;
    case CommandKind::Garrison: r.pending = PendingOrder::Garrison; return;
    case CommandKind::Repair: r.pending = PendingOrder::Repair; return;
    // Both kinds send the same order with the resource in value; they differ only in the flag, 1
    // for Buy and 0 for Sell.
    case CommandKind::Sell:
    case CommandKind::Buy:
        if (building != ECS::kNull)
            PushOrder(Core::MarketCommand{OrderId(building), static_cast<uint8_t>(command.value), 1,
                                     static_cast<uint8_t>(command.kind == CommandKind::Buy ? 1 : 0), local});
        return;
    case CommandKind::GateLock:
        // The order goes to every selected entity of the player; nothing here picks out the gates.
        // Comparing with 1 turns any other value, the default -1 included, into 0, where a plain
        // cast would make 255 of it.
        for (const ECS::Entity e : SelectedOwn(registry))
            PushOrder(Core::GateCommand{OrderId(e), static_cast<uint8_t>(command.value == 1 ? 1 : 0), local});
        return;
    case CommandKind::Pack: {
        const std::vector<ECS::Entity> own = SelectedOwn(registry);
        // Sent as one order for the whole selection, and not at all when that is empty.
        if (!own.empty()) PushOrder(Core::PackCommand{OrderIds(own), static_cast<uint8_t>(command.value == 1 ? 1 : 0), local});
        return;
    }
    case CommandKind::Treason:
        if (building != ECS::kNull) PushOrder(Core::TreasonCommand{OrderId(building), local});
        return;
    case CommandKind::Convert: r.pending = PendingOrder::Convert; return;
    case CommandKind::Heal: r.pending = PendingOrder::Heal; return;
    case CommandKind::Unload: r.pending = PendingOrder::Unload; return;
    case CommandKind::GatherPoint: r.pending = PendingOrder::GatherPoint; return;
    case CommandKind::ClearGatherPoint:
        // Also ends a gather point choice that was begun but not finished.
        r.pending = PendingOrder::None;
        if (building != ECS::kNull) {
            // Clearing is expressed as an ordinary rally order whose point and target are the
            // building itself.
            const C::Vector2D at = ECS::PositionOf(registry, building);
            PushOrder(Core::RallyCommand{OrderId(building), at.x, at.y, OrderId(building), local});
        }
        return;
    // Resets interface state only: placing, a started wall and the pending order. No order is
    // pushed, so nothing already sent to the queue is taken back.
    case CommandKind::Cancel:
        r.placing = 0;
        r.wall_started = 0;
        r.pending = PendingOrder::None;
        return;
    case CommandKind::BackToWork:
        if (building != ECS::kNull) PushOrder(Core::BackToWorkCommand{OrderId(building), local});
        return;
    case CommandKind::Label:
        return;
    }
}

// Tries the key in a fixed order: control group digits, the panel's buttons, deleting a building,
// then the game hotkeys. The first that takes it ends the search, and true means the key was used.
bool HandleHotkey(const SDL_Event& key_event, ECS::Simulation& world, Rendering::Renderer& renderer) {
    if (key_event.type != SDL_KEYDOWN) return false;
    const SDL_KeyboardEvent& key = key_event.key;
    const uint16_t mod = key.keysym.mod;
    // Digits go first, so a panel hotkey on 1 to 9 is reached only with Alt held.
    if (key.keysym.sym >= SDLK_1 && key.keysym.sym <= SDLK_9 && !(mod & kModAlt)) return ControlGroup(key, world, renderer);

    const int32_t count = (mod & kModShift) ? kTrainRepeat : 1;
    Rendering::UIRenderer::Commands panel;
    // Built afresh for this press, so the keys fit the present selection and page. The clamp keeps
    // the loop inside the array.
    const int32_t n = std::clamp(Rendering::UIRenderer::BuildCommands(world, Get().frame_w, panel.data()), 0,
                                 Rendering::UIRenderer::kCommandSlots);
    for (int32_t i = 0; i < n; ++i) {
        const Command& c = panel[static_cast<size_t>(i)];
        // A negative group or item marks a button without a hotkey. If two buttons share a key,
        // the one in the lower slot wins.
        if (c.hotkey_group < 0 || c.hotkey_item < 0 || !Core::Hotkeys::Is(key, c.hotkey_group, c.hotkey_item)) continue;
        // The key counts as used even when the command is refused, so it cannot go on to trigger a
        // game hotkey too.
        RunCommand(world, c, count);
        return true;
    }

    // Works without a Delete button on the panel, but only for a building; units are not deleted
    // from here.
    if (Core::Hotkeys::Is(key, 0, 12) && Rendering::UIRenderer::SelectedBuilding(world) != ECS::kNull) {
        Command del;
        del.kind = CommandKind::Delete;
        RunCommand(world, del, 1);
        return true;
    }

    for (const Core::Hotkeys::Entry& e : Core::Hotkeys::Table()) {
        // Codes above 250 are mouse buttons and wheel steps (HandleMouseKey).
        if (e.group != 1 || e.key > 250 || !Core::Hotkeys::Matches(key, e)) continue;
        // The first matching entry decides: one without an item, or with an item GameCommand does
        // not know, gives false without looking further.
        if (e.item < 0) return false;
        return GameCommand(e.item, world, renderer);
    }
    return false;
}

// Items are the numbers of hotkey group 1. The switch handles the single actions, the table after
// it the jumps to buildings; false means the item is neither.
bool GameCommand(int32_t item, ECS::Simulation& world, Rendering::Renderer& renderer) {
    Rendering::HudStateRecord& hud = Rendering::HudState();
    switch (item) {
    case 23:
    case 24:
        NextIdleVillager(world, renderer);
        return true;
    case 25:
    case 26:
        AlertJump(renderer);
        return true;
    case 27: {
        std::vector<ECS::Entity> selected;
        // Counts whatever is selected, whoever owns it, unlike SelectedOwn. With nothing selected
        // the camera stays.
        world.registry.View<C::Selectable>().Each([&](ECS::Entity e, const C::Selectable& s) {
            if (s.selected) selected.push_back(e);
        });
        float x = 0, y = 0;
        if (AveragePosition(world.registry, selected, x, y)) LookAt(renderer, x, y);
        return true;
    }
    case 31: Rendering::Messages::Review(1); return true;
    case 32: Rendering::Messages::Review(-1); return true;
    case 33: hud.show_scores = hud.show_scores ? 0 : 1; return true;
    case 45: hud.show_clock = hud.show_clock ? 0 : 1; return true;
    case 46:
        NextIdleMilitary(world, renderer);
        return true;
    // Waits for a target like the panel's pending orders and replaces any of them.
    case 48: Get().pending = PendingOrder::Flare; return true;
    // Each key sets its own mode rather than stepping through them, so pressing it again changes
    // nothing.
    case 52: hud.minimap_mode = 1; return true;
    case 53: hud.minimap_mode = 2; return true;
    case 54: hud.minimap_mode = 0; return true;
    default:
        break;
    }
    // Reached only by items the switch does not handle; an item listed in both places would never
    // get to its building.
    for (const GoTo& g : kGoTo)
        if (g.item == item) {
            BuildingJump(world, renderer, g.name);
            return true;
        }
    return false;
}

void NextIdleVillager(ECS::Simulation& world, Rendering::Renderer& renderer) {
    const ECS::Registry& registry = world.registry;
    std::vector<ECS::Entity> candidates;
    registry.View<C::Worker, C::Owner, C::Transform>().Each(
        [&](ECS::Entity e, const C::Worker& w, const C::Owner& o, const C::Transform&) {
            // State 0 alone is not enough: a worker sent walking may still have it, so movement is
            // checked as well.
            if (o.player == Core::g_local && w.state == 0 && !ECS::Walking(registry, e)) candidates.push_back(e);
        });
    Jump(world, renderer, candidates, Get().last_idle_villager, true);
}

void NextIdleMilitary(ECS::Simulation& world, Rendering::Renderer& renderer) {
    const ECS::Registry& registry = world.registry;
    std::vector<ECS::Entity> candidates;
    registry.View<C::Combat, C::Owner, C::Transform>().Each(
        [&](ECS::Entity e, const C::Combat& c, const C::Owner& o, const C::Transform&) {
            // What remains after leaving out workers, buildings and units with a Duty is taken as
            // military. It is idle when its combat state is 0, it has no target and it is not
            // walking.
            if (o.player != Core::g_local || registry.Has<C::Worker>(e) || registry.Has<C::Building>(e) ||
                registry.Has<C::Duty>(e))
                return;
            if (c.state == 0 && c.target == ECS::kNull && !ECS::Walking(registry, e)) candidates.push_back(e);
        });
    Jump(world, renderer, candidates, Get().last_idle_military, true);
}

// Jumps through the buildings whose queue holds the given entry. An entry that is not waiting is
// sought in the leading run of a queue, a waiting one in the rest.
void GoToQueued(ECS::Simulation& world, Rendering::Renderer& renderer, const Rendering::UIRenderer::QueueEntry& entry) {
    const ECS::Registry& registry = world.registry;
    // Units and technologies are numbered separately, so an id matches only together with this
    // flag.
    const uint8_t tech = entry.kind == 1 ? 1 : 0;
    std::vector<ECS::Entity> candidates;
    for (const ECS::Entity b : Rendering::QueueingBuildings(registry)) {
        const C::ProductionQueue* q = registry.TryGet<C::ProductionQueue>(b);
        if (!q) continue;
        const int32_t n = std::clamp(q->count, 0, ECS::Production::kQueueSize);
        // An empty queue has no head, and the run below would otherwise start by counting one.
        if (n == 0) continue;
        const auto same = [](const C::QueueItem& a, const C::QueueItem& b2) { return a.id == b2.id && a.tech == b2.tech; };
        // The leading run: the head and the equal items right behind it; none while the head waits for room.
        int32_t lead = 0;
        if (!q->waiting) {
            lead = 1;
            while (lead < n && same(q->items[static_cast<size_t>(lead)], q->items[0])) ++lead;
        }
        // Example: a queue of A, A, B, A whose head is not waiting has lead 2. A running A is
        // sought in items 0 and 1, a waiting A in items 2 and 3. When the head waits, lead is 0
        // and the whole queue counts as waiting.
        const int32_t from = entry.waiting ? lead : 0;
        const int32_t to = entry.waiting ? n : lead;
        for (int32_t i = from; i < to; ++i) {
            const C::QueueItem& item = q->items[static_cast<size_t>(i)];
            if (item.id == entry.id && item.tech == tech) {
                candidates.push_back(b);
                // One match is enough; going on would list the building once per matching item.
                break;
            }
        }
    }
    // The remembered building is shared by all entries, so a click on another entry continues from
    // the last building reached.
    Jump(world, renderer, candidates, Get().last_queued, true);
}

} // namespace Core::InputManager
