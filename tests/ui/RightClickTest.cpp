// A right click's one decision, with no window: for each selection and target the cursor that the
// frame's pass shows there and the commands a right press there pushes, checked against each other.
#include "tests/ui/InputFixture.h"

#include "core/LocalPlayer.h"
#include "core/Strings.h"
#include "sim/match/Diplomacy.h"
#include "sim/combat/Monks.h"
#include "sim/units/Resources.h"
#include "ui/InputParts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace InputTest;

// Passed as the unit number to Unit, with owner 0, to put the relic of the monk's row on the map.
constexpr int32_t kRelic = 837;
constexpr int32_t kTransport = 545;

// The cursor kinds of the input manager's record.
enum Shown : int { kPlain = 0, kAttack = 1, kWork = 2, kMonkCursor = 3, kGarrison = 4, kBoard = 5, kBuild = 6 };

namespace Parts = Core::InputManager::Parts;

// What a row clicks: a window point, and the entity whose art counts as lying under it. On open
// ground art is kNull. The point holds just for the camera position at which it was worked out, so
// nothing may move the camera between making a Target and using it.
struct Target {
    SDL_Point p;
    ECS::Entity art;
};

// One started world serves the whole table, and Fresh empties it between rows. The helpers are
// public because the row lambdas reach them through a RightClickTable reference, and C++ does not
// let the derived test class use protected members that way.
class RightClickTable : public testing::Test {
protected:
    // The order matters: the tables must be loaded before Data::Make copies the current ones into
    // the world's data, and the strings and the profile are saved before anything here or in a row
    // changes them, since TearDown puts those copies back.
    void SetUp() override {
        ASSERT_TRUE(LoadWorldTables());
        saved_texts = Core::Strings::Texts();
        ASSERT_TRUE(Core::Strings::LoadFile(Core::Strings::Texts(), PanelTest::SampleDir() + "strings.json"));
        saved_profile = Core::Profile::Current();
        Rendering::ResetInterfaceState();
        Rendering::ResetState();
        Rendering::Messages::Reset();
        Core::CommandQueue::Get().PopAllCommands();
        data = ECS::Data::Make(Core::Tables::Current());
        Core::GameSetup setup;
        setup.reveal = Core::Reveal::All;
        // Player 0 owns the map's things (trees, deer, relic), player 1 is the local one that
        // gives the orders, player 2 is the enemy and player 3 the ally.
        for (uint8_t p = 0; p <= 3; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = p == 0 ? 0 : 1;
        }
        world = std::make_unique<ECS::Simulation>();
        ASSERT_TRUE(ECS::Start::ForTest(*world, setup, data));
        Core::g_local = 1;
        // A stance is set for one direction per call, so an alliance between 1 and 3 takes both
        // calls.
        ECS::Diplomacy::SetStance(Reg(), 1, 3, ECS::Diplomacy::Stance::Ally);
        ECS::Diplomacy::SetStance(Reg(), 3, 1, ECS::Diplomacy::Stance::Ally);
    }
    // The command queue, messages, interface state, input record, key modifiers, profile and
    // strings outlive the fixture's own members, so each is put back here; otherwise a later test
    // in the same process would start with what the last row left.
    void TearDown() override {
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
        Rendering::ResetState();
        Rendering::ResetInterfaceState();
        IM::Get() = IM::Record{};
        SDL_SetModState(KMOD_NONE);
        Core::Profile::Current() = saved_profile;
        Core::Strings::Texts() = saved_texts;
        world.reset();
    }

public:
    // An empty map again, the camera on (20, 20), nothing armed or being placed.
    void Fresh() {
        // Runs before every row, because the rows share one world. A selected unit left over from
        // the row before would be given orders too and add its commands to the expected list.
        Reg().Clear();
        IM::Get() = IM::Record{};
        IM::Get().frame_w = 1024;
        IM::Get().frame_h = 768;
        renderer = Rendering::Renderer{};
        IM::LookAt(renderer, 20, 20);
        // The Alt row sets the modifier state through SDL, where it stays until changed; without
        // this the rows after it would be decided as if Alt were still held.
        SDL_SetModState(KMOD_NONE);
        // One row turns one-click garrison on. Restoring the profile undoes that, and the next
        // line then switches the option off whatever the saved profile held, so the villager and
        // soldier rows do not depend on it.
        Core::Profile::Current() = saved_profile;
        Core::Profile::Current().one_click_garrison = 0;
        Core::CommandQueue::Get().PopAllCommands();
        Rendering::Messages::Reset();
    }

    ECS::Registry& Reg() { return world->registry; }
    ECS::Entity Unit(int32_t unit, uint8_t player, float x, float y, bool selected = false) {
        return InputTest::SpawnIn(*world, unit, player, x, y, selected);
    }
    ECS::Entity Building(int32_t unit, uint8_t player, int x, int y, bool complete = true, bool selected = false) {
        return InputTest::PlaceIn(*world, unit, player, x, y, complete, selected);
    }
    // A map object: position, a resource, no health.
    ECS::Entity Object(int32_t unit, float x, float y, Core::ResourceType kind) {
        const ECS::Entity e = Reg().Create();
        const C::Vector2D at{Fx(x), Fx(y)};
        Reg().Emplace<C::Transform>(e, C::Transform{at, at});
        Reg().Emplace<C::Identity>(e, unit);
        // Owner 0, as for the deer and the relic, so the object belongs to none of players 1 to 3.
        Reg().Emplace<C::Owner>(e, uint8_t(0));
        Reg().Emplace<C::Selectable>(e, C::Selectable{.selected = 0, .priority = 0, .holdsGround = 0, .group = 0});
        Reg().Emplace<C::Resource>(e, C::Resource{.kind = uint8_t(kind), .amount = 500});
        return e;
    }
    // Projects a tile onto the window for flat ground, with no zoom factor: one tile along x goes
    // 48 px right and 24 px down, one along y goes 48 px left and 24 px down. Tile (22, 20) lands
    // at (96, 1008) before the camera offset is taken off.
    SDL_Point Screen(float x, float y) const {
        return SDL_Point{static_cast<int>(std::lround((x - y) * 48 - renderer.camera_x)),
                         static_cast<int>(std::lround((x + y) * 24 - renderer.camera_y))};
    }
    // The target under the mouse, the camera on it: its art would be picked there.
    Target At(ECS::Entity e) {
        // The position is read back from the entity, so a building is clicked where TileOf places
        // it and not at the numbers it was spawned with. LookAt has to come before Screen, which
        // subtracts the camera position.
        float x = 0, y = 0;
        Core::InputManager::Parts::TileOf(Reg(), e, x, y);
        IM::LookAt(renderer, x, y);
        return Target{Screen(x, y), e};
    }
    Target Ground(float x, float y) {
        IM::LookAt(renderer, x, y);
        return Target{Screen(x, y), ECS::kNull};
    }
    // The one decision at p with the target's art under it, as the frame's draw list gives it.
    Parts::RightClick Decided(const Target& t) {
        // SpotAt works out the spot from the point; the art is then overwritten by hand, because
        // no frame has been drawn from which it could be picked. The modifiers come from SDL,
        // which is how the Alt row reaches the decision.
        Parts::ClickSpot spot = Parts::SpotAt(*world, renderer, t.p.x, t.p.y);
        spot.art = t.art;
        return Parts::DecideRightClick(*world, spot, uint16_t(SDL_GetModState()));
    }
    // The cursor the frame's pass shows with the mouse at p.
    int CursorAt(SDL_Point p) {
        // UpdateIntent takes no point, so the mouse goes in through the shared input record and
        // the cursor comes back out of the same record.
        IM::Record& r = IM::Get();
        r.mouse_x = p.x;
        r.mouse_y = p.y;
        r.mouse_inside = 1;
        IM::UpdateIntent(*world, renderer);
        return r.cursor;
    }
    // The commands a right press at p pushes.
    std::vector<Core::Command> PressAt(SDL_Point p) {
        // The queue is emptied first so that the result holds this press's commands alone, and
        // emptied again by the return. Nothing ticks the world, so the commands are not carried
        // out and the entities they name are still there for CursorFor to look up.
        Core::CommandQueue::Get().PopAllCommands();
        Core::InputManager::Parts::RightPress(*world, renderer, p.x, p.y, uint16_t(SDL_GetModState()));
        return Core::CommandQueue::Get().PopAllCommands();
    }

    Core::Strings::Table saved_texts;
    Core::Profile::Options saved_profile;
    std::shared_ptr<const ECS::Data> data;
    std::unique_ptr<ECS::Simulation> world;
    Rendering::Renderer renderer;
};

// The name is the first word of CommandText; relic and trade commands are named here before that
// is asked. If the text has no space, find gives npos and substr keeps the whole text.
std::string CommandKindOf(const Core::Command& c) {
    if (std::holds_alternative<Core::RelicCommand>(c)) return "Relic";
    if (std::holds_alternative<Core::TradeCommand>(c)) return "Trade";
    const std::string text = CommandText(c);
    return text.substr(0, text.find(' '));
}

// Joins the names with single spaces in push order, so two attacks give "Attack Attack" and an
// empty list gives the empty string that the rows without any command expect.
std::string CommandKinds(const std::vector<Core::Command>& commands) {
    std::string s;
    for (const Core::Command& c : commands) s += (s.empty() ? "" : " ") + CommandKindOf(c);
    return s;
}

// The cursor that names what the commands do, worked out from the commands alone: a monk's attack is a
// conversion, a relic taken into a building is work, a unit put into a transport boards it. When one
// click orders several things the cursor names the strongest: building, work, attack, then a monk's.
int CursorFor(const ECS::Registry& registry, const std::vector<Core::Command>& commands, bool placing) {
    const auto entity = [](Core::EntityId id) { return ECS::EntityFromRaw(id); };
    int best = kPlain, rank = 0;
    // A strictly higher rank is needed to replace the cursor, so among equals the first command
    // wins. A soldier's attack (3) beats a monk's (2) in either order. Move, FormationMove and
    // Rally have no branch below and offer nothing, which leaves kPlain at rank 0.
    const auto offer = [&](int cursor, int r) {
        if (r > rank) {
            best = cursor;
            rank = r;
        }
    };
    for (const Core::Command& command : commands) {
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                // A build command looks the same for a new site and for an existing foundation, so
                // the caller's placing flag tells them apart: the build cursor at rank 5, or plain
                // work at rank 4.
                if constexpr (std::is_same_v<T, Core::BuildCommand>) offer(placing ? kBuild : kWork, placing ? 5 : 4);
                else if constexpr (std::is_same_v<T, Core::GatherCommand> || std::is_same_v<T, Core::RepairCommand> ||
                                   std::is_same_v<T, Core::DropOffCommand>)
                    offer(kWork, 4);
                else if constexpr (std::is_same_v<T, Core::AttackCommand>) {
                    // The command type is the same for a blow and a conversion; the attacker's
                    // Monk component decides. This is why the registry must still hold the units
                    // when the commands are judged.
                    if (registry.Has<C::Monk>(entity(c.attacker))) offer(kMonkCursor, 2);
                    else offer(kAttack, 3);
                } else if constexpr (std::is_same_v<T, Core::HealCommand>) offer(kMonkCursor, 2);
                else if constexpr (std::is_same_v<T, Core::RelicCommand>) {
                    if (registry.Has<C::Building>(entity(c.target))) offer(kWork, 4);
                    else offer(kMonkCursor, 2);
                } else if constexpr (std::is_same_v<T, Core::GarrisonCommand>) {
                    // Rank 6 stands above even building. The holder decides the cursor: a building
                    // shows the garrison one, anything else, such as the transport, the boarding
                    // one.
                    if (registry.Has<C::Building>(entity(c.holder))) offer(kGarrison, 6);
                    else offer(kBoard, 6);
                }
            },
            static_cast<const Core::CommandVariant&>(command));
    }
    return best;
}

// One case of the table. The expected kinds and cursor are written by hand, so a mistake shared by
// the decision and the press still shows up against them.
struct Row {
    const char* what;
    std::function<Target(RightClickTable&)> make;  // the world of the row; what is clicked
    const char* kinds;                           // the kinds of the commands pushed, in order
    int cursor;
};

TEST_F(RightClickTable, TheCursorShowsWhatThePressDoes) {
    using T = RightClickTable;
    // A villager with 10 wood. Both the kind and the carried amount are set, which is what turns
    // its click on a town centre into DropOff, where Alt gives Garrison instead.
    const auto carrier = [](T& t, float x, float y) {
        const ECS::Entity v = t.Unit(kVillager, 1, x, y, true);
        C::Worker& w = t.Reg().Get<C::Worker>(v);
        w.kind = uint8_t(Core::ResourceType::Wood);
        w.carried[size_t(Core::ResourceType::Wood)] = 10;
        return v;
    };
    // The faith is a parameter so that two rows can show that 100 and 40 give the same order and
    // cursor on an enemy.
    const auto monk = [](T& t, int32_t faith) {
        const ECS::Entity m = t.Unit(kMonk, 1, 18, 18, true);
        t.Reg().Get<C::Monk>(m).faith = Core::Fixed32::FromInt(faith);
        return m;
    };
    const Row rows[] = {
        {"villager on a tree", [](T& t) { t.Unit(kVillager, 1, 18, 18, true);
             return t.At(t.Object(kTree, 22, 20, Core::ResourceType::Wood)); }, "Gather", kWork},
        {"villager on an own foundation", [](T& t) { t.Unit(kVillager, 1, 18, 18, true);
             return t.At(t.Building(kHouse, 1, 22, 22, false)); }, "Build", kWork},
        {"villager on an own damaged house", [](T& t) { t.Unit(kVillager, 1, 18, 18, true);
             const ECS::Entity h = t.Building(kHouse, 1, 22, 22);
             // The house is complete, so it is the lowered hit points that make the click a repair
             // and not a build.
             t.Reg().Get<C::Health>(h).hitPoints = 100;
             return t.At(h); }, "Repair", kWork},
        {"carrier on an own town centre", [&](T& t) { carrier(t, 18, 18);
             return t.At(t.Building(kTownCenter, 1, 23, 23)); }, "DropOff", kWork},
        {"carrier on an own town centre, Alt", [&](T& t) { carrier(t, 18, 18);
             SDL_SetModState(KMOD_LALT);
             return t.At(t.Building(kTownCenter, 1, 23, 23)); }, "Garrison", kGarrison},
        {"villager on an own town centre, one-click garrison", [](T& t) { t.Unit(kVillager, 1, 18, 18, true);
             Core::Profile::Current().one_click_garrison = 1;
             return t.At(t.Building(kTownCenter, 1, 23, 23)); }, "Garrison", kGarrison},
        {"soldier on an own town centre", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             return t.At(t.Building(kTownCenter, 1, 23, 23)); }, "Move", kPlain},
        {"soldier on an own transport", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             return t.At(t.Unit(kTransport, 1, 22, 20)); }, "Garrison", kBoard},
        {"soldier on an enemy", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             return t.At(t.Unit(kSoldier, 2, 22, 20)); }, "Attack", kAttack},
        {"soldier on an allied soldier", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             return t.At(t.Unit(kSoldier, 3, 22, 20)); }, "Attack", kAttack},
        {"soldier on an enemy house", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             return t.At(t.Building(kHouse, 2, 22, 20)); }, "Attack", kAttack},
        {"two soldiers on open ground", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             t.Unit(kSoldier, 1, 18, 19, true);
             return t.Ground(23, 21); }, "FormationMove", kPlain},
        {"soldier on a tree", [](T& t) { t.Unit(kSoldier, 1, 18, 18, true);
             return t.At(t.Object(kTree, 22, 20, Core::ResourceType::Wood)); }, "Move", kPlain},
        {"villager and soldier on a deer", [](T& t) { t.Unit(kVillager, 1, 18, 18, true);
             t.Unit(kSoldier, 1, 18, 19, true);
             return t.At(t.Unit(kDeer, 0, 22, 20)); }, "Attack Attack", kAttack},
        {"monk on an enemy", [&](T& t) { monk(t, 100);
             return t.At(t.Unit(kSoldier, 2, 22, 20)); }, "Attack", kMonkCursor},
        {"a monk short of faith on an enemy", [&](T& t) { monk(t, 40);
             return t.At(t.Unit(kSoldier, 2, 22, 20)); }, "Attack", kMonkCursor},
        {"monk on an own wounded soldier", [&](T& t) { monk(t, 100);
             const ECS::Entity s = t.Unit(kSoldier, 1, 22, 20);
             t.Reg().Get<C::Health>(s).hitPoints = 10;
             return t.At(s); }, "Heal", kMonkCursor},
        {"monk on a relic", [&](T& t) { monk(t, 100);
             return t.At(t.Unit(kRelic, 0, 22, 20)); }, "Relic", kMonkCursor},
        {"tower on an enemy in reach", [](T& t) { t.Building(kTower, 1, 20, 20, true, true);
             return t.At(t.Unit(kSoldier, 2, 23, 20)); }, "Attack", kAttack},
        {"tower on an enemy out of reach", [](T& t) { t.Building(kTower, 1, 20, 20, true, true);
             // The target stands 14 tiles along x from the tower's spot, against 3 in the row
             // before; here no command is expected and the cursor stays plain.
             return t.At(t.Unit(kSoldier, 2, 34, 20)); }, "", kPlain},
        {"town centre on open ground: a gather point", [](T& t) { t.Building(kTownCenter, 1, 20, 20, true, true);
             return t.Ground(21, 24); }, "Rally", kPlain},
        {"town centre on a tree: a gather point there", [](T& t) { t.Building(kTownCenter, 1, 20, 20, true, true);
             return t.At(t.Object(kTree, 22, 26, Core::ResourceType::Wood)); }, "Rally", kPlain},
        // The test map has no ground a house may stand on.
        {"villager placing a house where no site is open: it walks", [](T& t) { t.Unit(kVillager, 1, 18, 18, true);
             // Placing is on, yet the expected cursor is plain: CursorFor shows the build cursor
             // for a BuildCommand, and this press yields just a Move.
             IM::Get().placing = 1;
             IM::Get().place_unit = kHouse;
             return t.Ground(23.2f, 22.1f); }, "Move", kPlain},
        {"armed conversion with a soldier and a monk on an enemy", [&](T& t) { t.Unit(kSoldier, 1, 18, 19, true);
             monk(t, 100);
             // Both units are selected but one Attack is expected, the monk's. Had the soldier
             // been ordered to attack as well, its rank 3 would have turned the cursor into
             // kAttack.
             IM::Get().pending = IM::PendingOrder::Convert;
             return t.At(t.Unit(kSoldier, 2, 22, 20)); }, "Attack", kMonkCursor},
        {"nothing selected on an enemy", [](T& t) { return t.At(t.Unit(kSoldier, 2, 22, 20)); }, "", kPlain},
        {"an enemy selected on a tree", [](T& t) { t.Unit(kVillager, 2, 18, 18, true);
             return t.At(t.Object(kTree, 22, 20, Core::ResourceType::Wood)); }, "", kPlain},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Must come before make, which spawns units, arms orders, sets keys and moves the camera;
        // called later it would wipe the row's set-up.
        Fresh();
        const Target target = row.make(*this);
        // Read before the cursor pass and the press, so that CursorFor gets the state the row set
        // up, whatever those two do to the record.
        const bool placing = IM::Get().placing != 0;
        const Parts::RightClick d = Decided(target);
        // The frame's cursor and the press itself, with no art drawn: whatever they make of the point,
        // they make the same of it.
        const int shown = CursorAt(target.p);
        const std::vector<Core::Command> pushed = PressAt(target.p);
        // A check of agreement, not of the row's expected cursor: no art is drawn here, so a click
        // on a tree or a unit may come out differently than in Decided, but the cursor and the
        // press must still match each other.
        EXPECT_EQ(shown, CursorFor(Reg(), pushed, placing)) << "the cursor and the press disagree: " << CommandKinds(pushed);
        // An armed order is given by the press itself, the decision only tells that it is armed.
        const std::vector<Core::Command>& decided = d.armed ? pushed : d.commands;
        // Kinds and order must match the row exactly, so an extra or missing command fails even
        // when the cursor would be the same.
        EXPECT_EQ(CommandKinds(decided), row.kinds);
        EXPECT_EQ(int(d.cursor), row.cursor);
        EXPECT_EQ(int(d.cursor), CursorFor(Reg(), decided, placing)) << "the decided cursor and commands disagree";
    }
}

} // namespace
