// The trigger tab: the column of triggers and their conditions and effects, the panel of the chosen one's
// fields, and the picks on the map that fill places, areas and objects.
#include "editor/Panels.h"

#include "core/Rules.h"
#include "core/Strings.h"
#include "editor/Files.h"
#include "editor/Interface.h"
#include "editor/Tools.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Editor {

namespace {

// Fields are numbered from 1 and bits from 0, so field 1 is bit 0 and field 16 is bit 15 (0x8000).
// The field must be 1 to 32 to fit the 32-bit mask.
constexpr uint32_t B(int j) { return 1u << (j - 1); }
// The mask of fields a to b, both ends included: Span(10, 13) sets bits 9 to 12, which is 0x1E00.
// It is 0 when a is above b.
constexpr uint32_t Span(int a, int b) {
    uint32_t m = 0;
    for (int j = a; j <= b; ++j) m |= B(j);
    return m;
}

// Bit j - 1: the kind uses field j (c1.., e1..).
constexpr std::array<uint32_t, kConditionKinds> kConditionUse = {
    0,
    B(3) | Span(10, 13),
    B(3) | B(4),
    B(1) | B(5) | B(6) | B(14) | B(15),
    B(1) | B(5) | B(6) | B(14) | B(15),
    B(1) | B(5) | B(6) | Span(10, 13) | B(14) | B(15),
    B(3),
    B(3) | B(6),
    B(1) | B(2) | B(6),
    B(6) | B(7),
    B(8),
    B(3),
    B(16),
    B(6),
    B(3) | B(4) | B(5) | B(14) | B(15),
    B(3),
    B(3),
    B(6) | B(7),
    B(1) | B(3),
    B(1),
};
// Indexed by effect kind, with the same bit rule as the condition table but its own field numbers:
// field 8 is the timer for a condition and the source player for an effect. Several controls share
// one spot in the panel (fields 1, 3, 10, 12, 14 and 21 all draw at 4, 60), so a kind given two of
// them would draw one over the other.
constexpr std::array<uint32_t, kEffectKinds> kEffectUse = {
    0,
    B(4) | B(8) | B(9),
    B(8) | B(10),
    B(8) | B(11) | B(12),
    B(8) | B(12),
    B(2) | B(3) | B(8) | B(9),
    B(5),
    B(5),
    B(14),
    B(14),
    B(1) | B(8),
    B(7) | B(8) | B(15) | B(16),
    B(5) | B(6) | B(7) | B(8) | Span(15, 22),
    B(8),
    B(5) | B(7) | B(8) | Span(17, 22),
    B(5) | B(7) | B(8) | Span(17, 22),
    B(8) | B(15) | B(16),
    B(5) | B(7) | B(8) | Span(15, 22),
    B(5) | B(7) | B(8) | B(9) | Span(17, 22),
    B(5) | B(15) | B(16),
    B(11) | B(12) | B(13) | B(23),
    B(23),
    B(5) | B(7) | B(8) | Span(17, 22),
    0,
};

// Rows in the order the drop shows them; the second number is what goes into the scenario. Rows
// can be reordered freely, but changing a value changes what is written to the file.
constexpr std::array<Valued, 12> kAttributes = {{{10332, 0}, {10333, 1}, {10331, 3}, {10334, 2}, {10335, 11},
                                                 {10370, 43}, {10371, 41}, {10372, 44}, {10374, 40}, {10375, 21},
                                                 {10376, 20}, {10377, 37}}};
// The same first four rows as kAttributes, offered instead of the full list to effect kind 5.
constexpr std::array<Valued, 4> kTributes = {{{10332, 0}, {10333, 1}, {10331, 3}, {10334, 2}}};
// The values skip 2, so an effect that holds 2 shows row 0 and keeps its 2 until a row is picked.
constexpr std::array<Valued, 3> kStances = {{{10701, 0}, {10702, 1}, {10703, 3}}};
constexpr std::array<Valued, 5> kObjectKinds = {{{10101, -1}, {10760, 2}, {10761, 3}, {10762, 4}, {10763, 1}}};
// These values are not written to the scenario; they are the filter numbers ByType takes.
constexpr std::array<Valued, 4> kListTypes = {{{10765, 1}, {10766, 2}, {10767, 3}, {10768, 4}}};

// Indexes into state.trigger_fields, the text being typed. LoadTriggerFields views that array as
// exactly 11 strings, so a new entry here needs the array enlarged too.
enum TriggerText : size_t {
    kName, kDescription, kDescriptionId, kDescriptionOrder, kMessage, kMessageId, kSoundFile, kSoundId, kAmount,
    kTimer, kDisplayLine
};

// Ids and their texts, the empty choice first.
struct Choices {
    // Parallel to names: the same row in both is one choice, so they must grow together.
    std::vector<int32_t> ids;
    std::vector<std::string> names;
};

// Built on the first call and kept for the rest of the run, so the rules and strings must be
// loaded before the panel is first drawn. Row 0 is the empty choice with id -1. Technologies that
// are absent or have no label are left out, so a row number is not a technology number and IdDrop
// has to translate.
const Choices& TechChoices() {
    static const Choices c = [] {
        Choices out{{-1}, {Core::Strings::Get(10101)}};
        const Core::Rules::Tables& t = Core::Rules::Get();
        for (size_t k = 0; k < t.techs.size(); ++k) {
            const std::string& label = Core::Rules::TechLabel(int32_t(k));
            if (!t.techs[k].present || label.empty()) continue;
            out.ids.push_back(int32_t(k));
            out.names.push_back(label);
        }
        return out;
    }();
    return c;
}

// All five lists are made together on the first call and then kept. List 2 takes type 80, list 3
// heroes of type 70, list 4 every other type, and lists 0 and 1 the type 70 units that are not
// heroes. A filter outside 0 to 4 is clamped: 7 gives list 4.
const Choices& ByType(int32_t filter) {
    static const std::array<Choices, 5> lists = [] {
        std::array<Choices, 5> out;
        const Core::Rules::Tables& t = Core::Rules::Get();
        for (size_t f = 0; f < 5; ++f) {
            out[f] = Choices{{-1}, {Core::Strings::Get(10101)}};
            for (size_t k = 0; k < t.units.size() && k < t.unit_texts.size(); ++k) {
                const Core::Rules::UnitRules& u = t.units[k];
                const std::string& label = t.unit_texts[k].label;
                if (!u.present || u.hide_in_editor || label.empty()) continue;
                const bool fits = f == 2   ? u.type == 80
                                  : f == 3 ? u.type == 70 && u.hero
                                  : f == 4 ? u.type != 70 && u.type != 80
                                           : u.type == 70 && !u.hero;
                if (!fits) continue;
                out[f].ids.push_back(int32_t(k));
                out[f].names.push_back(label);
            }
        }
        return out;
    }();
    return lists[size_t(std::clamp(filter, 0, 4))];
}

// Row n is number n in both lists, which lets NumberedDrop store the row as the value. The lists
// differ in length: 0 to 254 for conditions, 0 to 255 for effects.
const std::vector<std::string>& Numbered(bool effects) {
    static const std::array<std::vector<std::string>, 2> lists = [] {
        std::array<std::vector<std::string>, 2> out;
        for (int32_t n = 0; n <= 254; ++n) out[0].push_back(Core::Strings::Get(10773) + " " + std::to_string(n));
        for (int32_t n = 0; n <= 255; ++n) out[1].push_back(Core::Strings::Get(10708) + " " + std::to_string(n));
        return out;
    }();
    return lists[effects ? 1 : 0];
}

// Row 0 is the empty choice and row k + 1 is class k. The 64 strings from 10400 to 10463 give
// classes 0 to 63, the range Group checks against.
const std::vector<std::string>& Classes() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out = {Core::Strings::Get(10101)};
        for (int32_t id = 10400; id <= 10463; ++id) out.push_back(Core::Strings::Get(id));
        return out;
    }();
    return list;
}

// The filter of the unit list is a setting of the panel, not of the scenario. One value serves
// conditions and effects alike and stays as it was when another item is chosen.
int32_t& ListType() {
    static int32_t list_type = 1;
    return list_type;
}

template <size_t N>
std::vector<std::string> TableNames(const std::array<Valued, N>& table) {
    std::vector<std::string> out;
    for (const Valued& v : table) out.push_back(Core::Strings::Get(v.string_id));
    return out;
}

// A drop over (string, value) rows: shows the last row holding the field's value (row 0 when none).
template <size_t N>
bool TableDrop(Ui& ui, const SDL_Rect& rect, const std::array<Valued, N>& table, int32_t& field, int32_t& slot) {
    int32_t shown = 0;
    // The loop runs on after a match, which is why the last matching row wins. A value missing
    // from the table shows row 0, but the field itself is untouched until a row is picked.
    for (size_t r = 0; r < N; ++r)
        if (table[r].value == field) shown = int32_t(r);
    if (!DropShown(ui, rect, TableNames(table), shown, slot)) return false;
    field = table[size_t(std::clamp(slot, 0, int32_t(N) - 1))].value;
    return true;
}

// Works like TableDrop, but over ids. An id that is not in the list shows the empty row without
// being overwritten, so a unit hidden by the current filter keeps its place in the scenario until
// the user picks another.
bool IdDrop(Ui& ui, const SDL_Rect& rect, const Choices& choices, int32_t& field, int32_t& slot) {
    const auto found = std::find(choices.ids.begin(), choices.ids.end(), field);
    const int32_t shown = found == choices.ids.end() ? 0 : int32_t(found - choices.ids.begin());
    if (!DropShown(ui, rect, choices.names, shown, slot)) return false;
    field = choices.ids[size_t(std::clamp(slot, 0, int32_t(choices.ids.size()) - 1))];
    return true;
}

// The negative test comes first because -1 means no choice and would turn into a huge number in
// the size_t cast.
bool ChosenTrigger(const State& state) {
    return state.trigger_choice >= 0 && size_t(state.trigger_choice) < state.file.triggers.size();
}

// The pointer leads into the trigger vector, so adding or removing a trigger makes it stale; ask
// again after either.
Scenario::Trigger* Chosen(State& state) {
    return ChosenTrigger(state) ? &state.file.triggers[size_t(state.trigger_choice)] : nullptr;
}

// item_choice numbers the rows of one list, conditions first and effects after them. With 2
// conditions and 3 effects, items 0 and 1 are conditions, so this answers null for 2 and above.
Scenario::Condition* ChosenCondition(State& state) {
    Scenario::Trigger* t = Chosen(state);
    if (!t || state.item_choice < 0 || size_t(state.item_choice) >= t->conditions.size()) return nullptr;
    return &t->conditions[size_t(state.item_choice)];
}

// Takes the number of conditions off the item number: with 2 conditions, item 4 is effects[2].
// Null when the item is a condition or lies past the last effect.
Scenario::Effect* ChosenEffect(State& state) {
    Scenario::Trigger* t = Chosen(state);
    if (!t || state.item_choice < 0) return nullptr;
    const size_t k = size_t(state.item_choice);
    if (k < t->conditions.size() || k - t->conditions.size() >= t->effects.size()) return nullptr;
    return &t->effects[k - t->conditions.size()];
}

std::string Decimal(int32_t n) { return std::to_string(n); }

// Searches the units of each player in turn and answers the first with this id, or null. The
// answer points into the file's unit list and holds only until that list changes.
const Scenario::Unit* ObjectById(const State& state, int32_t id) {
    for (const Scenario::Player& p : state.file.players)
        for (const Scenario::Unit& u : p.units)
            if (u.id == id) return &u;
    return nullptr;
}

void CentreOnObject(State& state, int32_t id) {
    const Scenario::Unit* u = ObjectById(state, id);
    if (!u) return;
    // The file's axes are turned against the world's: world x is file y, and world y runs against
    // file x. The halves take a tile centre in the file to a whole world number: on a map 100
    // wide, file (10.5, 20.5) becomes world (20, 89). TriggerPick makes the reverse trip.
    CentreOn(state, float(u->y.ToDouble() - 0.5), float(double(state.file.width) - u->x.ToDouble() - 0.5));
}

void CentreOnArea(State& state, const Scenario::Area& a) {
    const double w = double(state.file.width);
    // The middle of the area, turned to world axes as above. Area corners are tile numbers, so the
    // flip is width - 1 - x: on a map 100 wide, x from 10 to 13 gives (200 - 10 - 13 - 2) / 2 =
    // 87.5. Dividing by 2.0 keeps the half tile.
    CentreOn(state, float((a.y0 + a.y1) / 2.0), float((2 * w - a.x0 - a.x1 - 2) / 2.0));
}

// Where a labelled field stands in the panel: its label at (x, y), label_w wide and label_h high, and its
// control's box right under it.
struct FieldPlace {
    // Filled by position in the calls, so the order of the members matters. The box starts at y +
    // label_h: {4, 60, 200, 200} puts the label at 60 and the box at 80.
    int32_t x, y, label_w, box_w, box_h = 20, label_h = 20;
};

// A field's label (string id) and its control's box with the control's help; the box, for the control.
SDL_Rect Labelled(Ui& ui, At at, FieldPlace p, int32_t label, int32_t help) {
    Label(ui, In(at, p.x, p.y, p.label_w, p.label_h), Core::Strings::Get(label));
    const SDL_Rect box = In(at, p.x, p.y + p.label_h, p.box_w, p.box_h);
    Help(ui, box, help);
    return box;
}

// A typed number in the trigger field `slot`, read into value (fallback when it holds no number).
void NumberField(State& state, Ui& ui, SDL_Rect box, int32_t slot, int32_t digits, int32_t fallback, int32_t& value) {
    // The typed text lives in trigger_fields and is not rebuilt from value on each draw, so
    // whoever changes the choice must call LoadTriggerFields, or the box keeps the previous item's
    // number.
    if (Field(ui, box, state.trigger_fields[slot], digits, true)) {
        value = TypedNumber(state.trigger_fields[slot], fallback);
        state.modified = 1;
    }
}

// The two buttons of a pick: arm it, and go to what the field names.
bool PickButtons(State& state, Ui& ui, At at, int32_t dy, int32_t arm, int32_t go, int32_t pick, bool can_go,
                 int32_t arm_help, int32_t go_help) {
    // A pair is 40 high in a fixed column, and the callers space pairs 47 apart at 2, 49 and 96.
    // Two pairs given the same dy would cover each other.
    const SDL_Rect arm_rect = In(at, 385, dy, 175, 20), go_rect = In(at, 385, dy + 20, 175, 20);
    Help(ui, arm_rect, arm_help);
    if (Button(ui, arm_rect, Core::Strings::Get(arm), state.pick_mode == pick)) {
        state.pick_mode = pick;
        // An area pick may have been left after its first corner, and a finished one leaves this
        // set to 1. Without the reset the next area pick would take its first click as the second
        // corner.
        state.first_corner_set = 0;
    }
    Help(ui, go_rect, go_help);
    return Button(ui, go_rect, Core::Strings::Get(go), can_go, false);
}

// A negative number in any corner means no area has been picked; the caller uses this to decide
// whether there is somewhere to go.
bool AreaSet(const Scenario::Area& a) { return a.x0 >= 0 && a.y0 >= 0 && a.x1 >= 0 && a.y1 >= 0; }

// Conditions and effects share the kAmount text. That works because one item is chosen at a time
// and LoadTriggerFields fills the text from it.
void Amount(State& state, Ui& ui, At at, int32_t& value) {
    const SDL_Rect r = Labelled(ui, at, {385, 96, 150, 90}, 10731, 30748);
    NumberField(state, ui, r, kAmount, 6, 0, value);
}

// Shown for a condition's timer and for an effect's display time, which share the kTimer text. It
// stands where PlayerField does, so a kind can use only one of the two.
void Timer(State& state, Ui& ui, At at, int32_t& value) {
    const SDL_Rect r = Labelled(ui, at, {230, 2, 150, 90}, 10723, 30735);
    NumberField(state, ui, r, kTimer, 6, 0, value);
}

// The static slot can serve each condition and effect in turn because the row shown is worked out
// from value on every call.
void ResourceTriggerPanel(State& state, Ui& ui, At at, int32_t& value) {
    static int32_t slot = 0;
    const SDL_Rect r = Labelled(ui, at, {4, 60, 200, 200}, 10734, 30751);
    if (TableDrop(ui, r, kAttributes, value, slot)) state.modified = 1;
}

void PlayerField(State& state, Ui& ui, At at, int32_t& value) {
    const SDL_Rect r = Labelled(ui, at, {230, 2, 150, 150}, 10743, 30722);
    if (PlayerDrop(ui, r, value)) state.modified = 1;
}

void Technology(State& state, Ui& ui, At at, int32_t& value) {
    static int32_t slot = 0;
    const SDL_Rect r = Labelled(ui, at, {4, 60, 200, 200}, 10732, 30749);
    if (IdDrop(ui, r, TechChoices(), value, slot)) state.modified = 1;
}

void Group(State& state, Ui& ui, At at, int32_t& value, int32_t help) {
    static int32_t slot = 0;
    const SDL_Rect r = Labelled(ui, at, {4, 60, 200, 200}, 10756, help);
    // Class -1 is row 0 and class 63 is row 64. A number outside -1 to 63 shows as row -1, no row
    // of the list, rather than as some other class. Picking row r stores r - 1.
    if (DropShown(ui, r, Classes(), value < -1 || value > 63 ? -1 : value + 1, slot)) {
        value = slot - 1;
        state.modified = 1;
    }
}

void ObjectKind(State& state, Ui& ui, At at, int32_t& value, int32_t help) {
    static int32_t slot = 0;
    const SDL_Rect r = Labelled(ui, at, {230, 103, 150, 150}, 10757, help);
    if (TableDrop(ui, r, kObjectKinds, value, slot)) state.modified = 1;
}

void UnitType(State& state, Ui& ui, At at, int32_t& value) {
    static int32_t slot = 0;
    const SDL_Rect filter = Labelled(ui, at, {230, 60, 150, 150}, 10764, 30746);
    // The filter comes first so that a new choice already applies to the list drawn below it. Its
    // result is dropped on purpose: the filter is not saved, so changing it does not mark the
    // scenario as modified.
    ValuedDrop(ui, filter, kListTypes, ListType());
    const SDL_Rect r = Labelled(ui, at, {4, 103, 200, 200}, 10730, 30747);
    if (IdDrop(ui, r, ByType(ListType()), value, slot)) state.modified = 1;
}

void NumberedDrop(State& state, Ui& ui, At at, int32_t label, int32_t help, bool effects, int32_t& value) {
    // One slot for each of the two lists, since they differ in length and meaning.
    static std::array<int32_t, 2> slots{};
    const SDL_Rect r = Labelled(ui, at, {4, 60, 200, 200}, label, help);
    if (DropShown(ui, r, Numbered(effects), std::max(0, value), slots[effects ? 1 : 0])) {
        value = slots[effects ? 1 : 0];
        state.modified = 1;
    }
}

void TriggerFields(State& state, Ui& ui, At at, Scenario::Trigger& t) {
    const SDL_Rect name = Labelled(ui, at, {2, 4, 175, 175, 22, 22}, 10718, 30725);
    if (Field(ui, name, state.trigger_fields[kName], 128, false)) {
        t.name = state.trigger_fields[kName];
        state.modified = 1;
    }
    const SDL_Rect id = Labelled(ui, at, {2, 48, 175, 175, 22, 22}, 10720, 30724);
    // An emptied box stores -1, meaning no string id, and LoadTriggerFields shows a negative id as
    // an empty box again. The order below falls back to 0 instead.
    NumberField(state, ui, id, kDescriptionId, 10, -1, t.description_id);
    const SDL_Rect order = Labelled(ui, at, {2, 92, 175, 175, 22, 22}, 10770, 30730);
    NumberField(state, ui, order, kDescriptionOrder, 6, 0, t.objective_order);
    const SDL_Rect box = Labelled(ui, at, {180, 2, 200, 200, 100, 22}, 10719, 30723);
    if (TextBox(ui, box, state.trigger_fields[kDescription])) {
        t.description = state.trigger_fields[kDescription];
        state.modified = 1;
    }
    // One row per yes/no setting. The flag pointer leads into the trigger being drawn, so the
    // table is made anew on each call and cannot be static.
    struct Flag {
        int32_t dy, label;
        uint8_t* flag;
        int32_t on, off, on_help, off_help;
    };
    const std::array<Flag, 3> flags = {{{4, 10769, &t.objective, 10754, 10755, 30731, 30732},
                                        {48, 10750, &t.enabled, 10751, 10752, 30726, 30727},
                                        {92, 10753, &t.looping, 10754, 10755, 30728, 30729}}};
    for (const Flag& f : flags) {
        Label(ui, In(at, 390, f.dy, 180, 22), Core::Strings::Get(f.label));
        const SDL_Rect on = In(at, 390, f.dy + 22, 60, 22), off = In(at, 450, f.dy + 22, 60, 22);
        Help(ui, on, f.on_help);
        // Each setting is a pair of buttons, and the one matching the stored value is marked. Any
        // value but 0 counts as on, while a click writes exactly 1.
        if (Button(ui, on, Core::Strings::Get(f.on), *f.flag != 0)) {
            *f.flag = 1;
            state.modified = 1;
        }
        Help(ui, off, f.off_help);
        if (Button(ui, off, Core::Strings::Get(f.off), *f.flag == 0)) {
            *f.flag = 0;
            state.modified = 1;
        }
    }
}

void ConditionFields(State& state, Ui& ui, At at, Scenario::Condition& c) {
    // Takes the field numbers of the use tables, from 1, while ConditionUses counts from 0.
    const auto uses = [&](int j) { return ConditionUses(c.kind, j - 1); };
    if (uses(1)) {
        // For kind 19 the amount is one of five named levels rather than a typed number. Row and
        // amount are the same, 0 to 4, and a stored amount outside that is shown as the nearest
        // end.
        if (std::clamp(c.kind, 0, kConditionKinds - 1) == 19) {
            static const std::vector<std::string> levels = Range(11216, 11220);
            static int32_t slot = 0;
            const SDL_Rect r = Labelled(ui, at, {230, 2, 150, 150}, 10774, 30764);
            if (DropShown(ui, r, levels, std::clamp(c.amount, 0, 4), slot)) {
                c.amount = slot;
                state.modified = 1;
            }
        } else {
            Amount(state, ui, at, c.amount);
        }
    }
    if (uses(2)) ResourceTriggerPanel(state, ui, at, c.resource);
    // The field test must stay on the left: PickButtons draws as well as answers, so it may run
    // only for kinds that have the field. Its answer is the go button; arming the pick happens
    // inside it.
    if (uses(3) && PickButtons(state, ui, at, 2, 10726, 10727, kPickObject, c.object >= 0, 30740, 30741))
        CentreOnObject(state, c.object);
    if (uses(4) && PickButtons(state, ui, at, 49, 10728, 10729, kPickTarget, c.target_object >= 0, 30742, 30743))
        CentreOnObject(state, c.target_object);
    if (uses(5)) UnitType(state, ui, at, c.unit_id);
    if (uses(6)) PlayerField(state, ui, at, c.player);
    if (uses(7)) Technology(state, ui, at, c.technology);
    if (uses(8)) Timer(state, ui, at, c.timer);
    // Fields 10 to 13 are the four corners of one area and are set together in the table, so
    // testing the first is enough.
    if (uses(10) && PickButtons(state, ui, at, 49, 10724, 10725, kPickArea, AreaSet(c.area), 30736, 30737))
        CentreOnArea(state, c.area);
    if (uses(14)) Group(state, ui, at, c.unit_class, 30760);
    if (uses(15)) ObjectKind(state, ui, at, c.combat_level, 30761);
    if (uses(16)) NumberedDrop(state, ui, at, 10772, 30763, false, c.ai_signal);
}

void EffectFields(State& state, Ui& ui, At at, Scenario::Effect& e) {
    const int32_t kind = std::clamp(e.kind, 0, kEffectKinds - 1);
    const auto uses = [&](int j) { return EffectUses(e.kind, j - 1); };
    if (uses(1)) NumberedDrop(state, ui, at, 10739, 30759, true, e.ai_goal);
    if (uses(2)) Amount(state, ui, at, e.amount);
    if (uses(3)) {
        // Kind 5 offers just the four rows of kTributes; other kinds with this field get the full
        // list. Both write the same resource field.
        if (kind == 5) {
            const SDL_Rect r = Labelled(ui, at, {4, 60, 200, 200}, 10744, 30752);
            if (ValuedDrop(ui, r, kTributes, e.resource)) state.modified = 1;
        } else {
            ResourceTriggerPanel(state, ui, at, e.resource);
        }
    }
    if (uses(4)) {
        static int32_t slot = 0;
        const SDL_Rect r = Labelled(ui, at, {385, 2, 150, 150}, 10738, 30758);
        if (TableDrop(ui, r, kStances, e.stance, slot)) state.modified = 1;
    }
    // Fields 5 and 6 share one pair of buttons, and kind 12 has both, so they are tested together
    // to draw the pair once.
    if (uses(5) || uses(6)) {
        // Changes only the two captions; the pick and the stored list are the same for all kinds.
        const bool gates = kind == 6 || kind == 7;
        if (PickButtons(state, ui, at, 2, gates ? 10745 : 10758, gates ? 10746 : 10759, kPickObjects, !e.selected.empty(),
                        30744, 30745))
            CentreOnObject(state, e.selected.front());
    }
    if (uses(7)) UnitType(state, ui, at, e.unit_id);
    if (uses(8)) PlayerField(state, ui, at, e.source_player);
    if (uses(9)) {
        const SDL_Rect r = Labelled(ui, at, {230, 45, 150, 150}, 10733, 30750);
        if (PlayerDrop(ui, r, e.target_player)) state.modified = 1;
    }
    if (uses(10)) Technology(state, ui, at, e.technology);
    if (uses(11)) {
        const SDL_Rect box = Labelled(ui, at, {230, 45, 150, 330, 60}, 10737, 30756);
        if (TextBox(ui, box, state.trigger_fields[kMessage])) {
            e.text = state.trigger_fields[kMessage];
            state.modified = 1;
        }
        const SDL_Rect id = Labelled(ui, at, {385, 2, 120, 120}, 10720, 30757);
        NumberField(state, ui, id, kMessageId, 10, -1, e.string_id);
    }
    if (uses(12)) {
        const SDL_Rect file = Labelled(ui, at, {4, 60, 200, 200}, 10736, 30754);
        if (Field(ui, file, state.trigger_fields[kSoundFile], 64, false)) {
            e.sound_file = state.trigger_fields[kSoundFile];
            state.modified = 1;
        }
        const SDL_Rect id = Labelled(ui, at, {4, 103, 150, 90}, 10747, 30755);
        NumberField(state, ui, id, kSoundId, 6, -1, e.sound_id);
    }
    if (uses(13)) Timer(state, ui, at, e.display_time);
    if (uses(14)) {
        static int32_t slot = 0;
        // Made again on each draw because triggers can be added, renamed and moved. Row 0 is no
        // trigger and row k + 1 is trigger k.
        std::vector<std::string> names = {Core::Strings::Get(10101)};
        for (const Scenario::Trigger& t : state.file.triggers) names.push_back(t.name);
        const SDL_Rect r = Labelled(ui, at, {4, 60, 200, 200}, 10742, 30753);
        // With 3 triggers there are 4 rows: index -1 shows row 0, index 2 row 3, and index 3 fails
        // the test and shows -1, no row, instead of a wrong trigger.
        const int32_t shown = e.trigger_index >= -1 && e.trigger_index + 1 < int32_t(names.size()) ? e.trigger_index + 1 : -1;
        if (DropShown(ui, r, names, shown, slot)) {
            e.trigger_index = slot - 1;
            state.modified = 1;
        }
    }
    // Field 15 stands for the pair 15 and 16, and both coordinates must be set before there is a
    // place to go. The point is turned to world axes like an area's middle; the widening to
    // int64_t keeps the subtraction signed.
    if (uses(15) && PickButtons(state, ui, at, 96, 10748, 10749, kPickPoint, e.location_x >= 0 && e.location_y >= 0,
                                30738, 30739))
        CentreOn(state, float(e.location_y), float(int64_t(state.file.width) - 1 - e.location_x));
    // Fields 17 to 20 are the corners of the area, tested by the first as for conditions.
    if (uses(17) && PickButtons(state, ui, at, 49, 10724, 10725, kPickArea, AreaSet(e.area), 30736, 30737))
        CentreOnArea(state, e.area);
    if (uses(21)) Group(state, ui, at, e.unit_class, 30760);
    if (uses(22)) ObjectKind(state, ui, at, e.combat_level, 30761);
    if (uses(23)) {
        const SDL_Rect r = Labelled(ui, at, {510, 2, 90, 40}, 10771, 30762);
        NumberField(state, ui, r, kDisplayLine, 1, 0, e.panel_position);
    }
}

// After the triggers at a and b traded places, effects follow them.
void Renamed(State& state, int32_t a, int32_t b) {
    for (Scenario::Trigger& t : state.file.triggers)
        for (Scenario::Effect& e : t.effects) {
            // The else matters: with a = 2 and b = 3, an index just changed from 2 to 3 would
            // otherwise be changed straight back.
            if (e.trigger_index == a) e.trigger_index = b;
            else if (e.trigger_index == b) e.trigger_index = a;
        }
}

// The vectors are already in the order shown, so both order lists become 0, 1, 2 and so on. Needed
// after an erase, which would leave a list one entry too long and holding a number past the end.
void Orders(Scenario::Trigger& t) {
    t.condition_order.resize(t.conditions.size());
    for (size_t k = 0; k < t.conditions.size(); ++k) t.condition_order[k] = int32_t(k);
    t.effect_order.resize(t.effects.size());
    for (size_t k = 0; k < t.effects.size(); ++k) t.effect_order[k] = int32_t(k);
}

} // namespace

// Here field counts from 0, one less than in the tables. Kind 2 uses fields 3 and 4, mask 1100 in
// binary, so field 2 answers true and field 1 false. A field out of range answers false; a kind
// out of range is read as the nearest valid one.
bool ConditionUses(int32_t kind, int32_t field) {
    return field >= 0 && field < 16 && (kConditionUse[size_t(std::clamp(kind, 0, kConditionKinds - 1))] >> field & 1u);
}

// The effect counterpart, with 23 fields. TriggerPick asks for field 5 here, which is field 6 of
// the table and is set for kind 12 alone.
bool EffectUses(int32_t kind, int32_t field) {
    return field >= 0 && field < 23 && (kEffectUse[size_t(std::clamp(kind, 0, kEffectKinds - 1))] >> field & 1u);
}

// Copies the chosen trigger and item into the text boxes; call it whenever the choice or an item's
// kind changes. The trigger's own texts are filled even when an item is chosen, so going back to
// the trigger's panel needs no reload. Negative ids become empty text, which NumberField reads
// back as -1. Negative amounts and times show as 0, but the stored number changes only when
// something is typed.
void LoadTriggerFields(State& state) {
    Scenario::Trigger* t = Chosen(state);
    if (!t) return;
    std::array<std::string, 11>& f = state.trigger_fields;
    f[kName] = t->name;
    f[kDescription] = t->description;
    f[kDescriptionId] = t->description_id < 0 ? std::string() : Decimal(t->description_id);
    f[kDescriptionOrder] = Decimal(t->objective_order);
    if (const Scenario::Condition* c = ChosenCondition(state)) {
        f[kAmount] = Decimal(std::max(0, c->amount));
        f[kTimer] = Decimal(std::max(0, c->timer));
    } else if (const Scenario::Effect* e = ChosenEffect(state)) {
        f[kMessage] = e->text;
        f[kMessageId] = e->string_id < 0 ? std::string() : Decimal(e->string_id);
        f[kSoundFile] = e->sound_file;
        f[kAmount] = Decimal(std::max(0, e->amount));
        f[kTimer] = Decimal(std::max(0, e->display_time));
        f[kSoundId] = e->sound_id < 0 ? std::string() : Decimal(e->sound_id);
        f[kDisplayLine] = Decimal(std::max(0, e->panel_position));
    }
}

void AddTrigger(State& state) {
    Scenario::Trigger t;
    t.enabled = 1;
    t.looping = 0;
    t.description_id = -1;
    t.objective = 0;
    t.objective_order = 0;
    // Numbered by the count before the push, so the first is "Trigger 0". Effects refer to
    // triggers by index, so the name is only a label.
    t.name = "Trigger " + Decimal(int32_t(state.file.triggers.size()));
    state.file.triggers.push_back(std::move(t));
    state.trigger_choice = int32_t(state.file.triggers.size()) - 1;
    state.item_choice = -1;
    state.trigger_panel = 1;
    state.modified = 1;
    LoadTriggerFields(state);
}

void RemoveTrigger(State& state) {
    if (!ChosenTrigger(state)) return;
    std::vector<Scenario::Trigger>& list = state.file.triggers;
    const int32_t gone = state.trigger_choice;
    list.erase(list.begin() + gone);
    const int32_t count = int32_t(list.size());
    for (Scenario::Trigger& t : list)
        for (Scenario::Effect& e : t.effects) {
            // Effects hold trigger indexes, which shift when one is erased. Removing trigger 1 of
            // 4 turns the indexes 0, 1, 2, 3 into 0, -1, 1, 2. The else keeps a reference just
            // cleared out of the second test.
            if (e.trigger_index == gone) e.trigger_index = -1;
            else if (e.trigger_index > gone) --e.trigger_index;
            // Also clears an index that was already past the end of the list, so no effect points
            // at a missing trigger.
            if (e.trigger_index >= count) e.trigger_index = -1;
        }
    // Keeps the same row, which now holds the next trigger, or steps back when the last one was
    // removed. An emptied list gives -1, no choice.
    state.trigger_choice = std::min(gone, count - 1);
    state.item_choice = -1;
    state.modified = 1;
    LoadTriggerFields(state);
}

void MoveTrigger(State& state, int32_t step) {
    // Only single steps are taken, because Renamed mends the references for exactly two triggers
    // that traded places.
    if (!ChosenTrigger(state) || (step != -1 && step != 1)) return;
    const int32_t a = state.trigger_choice, b = a + step;
    if (b < 0 || b >= int32_t(state.file.triggers.size())) return;
    std::swap(state.file.triggers[size_t(a)], state.file.triggers[size_t(b)]);
    Renamed(state, a, b);
    // The choice follows the moved trigger, so the same trigger and item stay chosen and the text
    // boxes need no reload.
    state.trigger_choice = b;
    state.modified = 1;
}

void TriggerColumn(State& state, Ui& ui) {
    const std::array<SDL_Rect, 14>& r = state.trigger_rects;
    std::vector<Scenario::Trigger>& triggers = state.file.triggers;
    Label(ui, r[0], Core::Strings::Get(10715));
    std::vector<std::string> names;
    names.reserve(triggers.size());
    for (const Scenario::Trigger& t : triggers) names.push_back(t.name);
    Help(ui, r[1], 30710);
    if (List(ui, r[1], names, state.trigger_choice, state.trigger_first)) {
        // The item number belonged to the previous trigger's list and could name something
        // unrelated in the new one.
        state.item_choice = -1;
        state.trigger_panel = 1;
        LoadTriggerFields(state);
    }
    const bool chosen = ChosenTrigger(state);
    Help(ui, r[2], 30714);
    if (Button(ui, r[2], "^", chosen && state.trigger_choice > 0, false)) MoveTrigger(state, -1);
    Help(ui, r[3], 30715);
    // Whether a trigger is chosen is asked again for each button, since an earlier button in the
    // same call may have changed the list or the choice.
    if (Button(ui, r[3], "v", ChosenTrigger(state) && state.trigger_choice + 1 < int32_t(triggers.size()), false))
        MoveTrigger(state, 1);
    Help(ui, r[4], 30711);
    if (Button(ui, r[4], Core::Strings::Get(10709), ChosenTrigger(state), state.trigger_panel == 1 && ChosenTrigger(state))) {
        state.trigger_panel = 1;
        state.item_choice = -1;
    }
    Help(ui, r[5], 30712);
    if (Button(ui, r[5], Core::Strings::Get(10710), true, false)) AddTrigger(state);
    Help(ui, r[6], 30713);
    if (Button(ui, r[6], Core::Strings::Get(10711), ChosenTrigger(state), false)) RemoveTrigger(state);
    // Set to 0, 1, 2 and so on at each draw, after the buttons that add, remove or move, so its
    // length and content match the vector they leave behind.
    state.file.trigger_order.resize(triggers.size());
    for (size_t k = 0; k < triggers.size(); ++k) state.file.trigger_order[k] = int32_t(k);

    Label(ui, r[7], Core::Strings::Get(10716));
    std::vector<std::string> items;
    // Conditions first, then effects: this row order is what ChosenCondition, ChosenEffect and the
    // delete button below rely on to read item_choice.
    if (Scenario::Trigger* t = Chosen(state)) {
        for (const Scenario::Condition& c : t->conditions)
            items.push_back("C: " + Core::Strings::Get(10500 + std::clamp(c.kind, 0, kConditionKinds - 1)));
        for (const Scenario::Effect& e : t->effects)
            items.push_back("E: " + Core::Strings::Get(10550 + std::clamp(e.kind, 0, kEffectKinds - 1)));
    }
    Help(ui, r[8], 30716);
    if (List(ui, r[8], items, state.item_choice, state.item_first)) {
        state.trigger_panel = 0;
        LoadTriggerFields(state);
    }
    // Taken only after the add and remove buttons, which may move or erase the triggers in memory
    // and leave an earlier pointer stale.
    Scenario::Trigger* t = Chosen(state);
    Help(ui, r[11], 30719);
    if (Button(ui, r[11], Core::Strings::Get(10712), t != nullptr, false) && t) {
        t->conditions.push_back(Scenario::Condition{});
        t->condition_order.push_back(int32_t(t->conditions.size()) - 1);
        // The new condition comes after the other conditions and before the effects, so each
        // effect's item number goes up by one.
        state.item_choice = int32_t(t->conditions.size()) - 1;
        state.trigger_panel = 0;
        state.modified = 1;
        LoadTriggerFields(state);
    }
    Help(ui, r[12], 30720);
    if (Button(ui, r[12], Core::Strings::Get(10713), t != nullptr, false) && t) {
        t->effects.push_back(Scenario::Effect{});
        t->effect_order.push_back(int32_t(t->effects.size()) - 1);
        // Effects count on from the conditions: with 2 conditions, the third effect added is item
        // 4.
        state.item_choice = int32_t(t->conditions.size() + t->effects.size()) - 1;
        state.trigger_panel = 0;
        state.modified = 1;
        LoadTriggerFields(state);
    }
    const bool item = t && state.item_choice >= 0 && size_t(state.item_choice) < t->conditions.size() + t->effects.size();
    Help(ui, r[13], 30721);
    if (Button(ui, r[13], Core::Strings::Get(10714), item, false) && item) {
        const size_t k = size_t(state.item_choice);
        if (k < t->conditions.size()) t->conditions.erase(t->conditions.begin() + std::ptrdiff_t(k));
        else t->effects.erase(t->effects.begin() + std::ptrdiff_t(k - t->conditions.size()));
        // Must follow the erase, as it takes its lengths from the vectors.
        Orders(*t);
        state.item_choice = -1;
        state.trigger_panel = 1;
        state.modified = 1;
    }
}

void TriggerPanel(State& state, Ui& ui, At at) {
    Scenario::Trigger* t = Chosen(state);
    if (!t) return;
    if (state.trigger_panel == 1 || state.item_choice < 0) {
        TriggerFields(state, ui, at, *t);
        return;
    }
    Scenario::Condition* c = ChosenCondition(state);
    // An item is a condition or an effect, never both, so the code below needs just one test to
    // tell them apart.
    Scenario::Effect* e = c ? nullptr : ChosenEffect(state);
    if (!c && !e) return;
    // The row is used directly as the kind, so these ranges must match the number of kinds: 20
    // strings for conditions and 24 for effects.
    static const std::vector<std::string> condition_kinds = Range(10500, 10519);
    static const std::vector<std::string> effect_kinds = Range(10550, 10573);
    static int32_t kind_slot = 0;
    const SDL_Rect kind = Labelled(ui, at, {4, 2, 200, 200}, c ? 10721 : 10722, c ? 30733 : 30734);
    if (DropShown(ui, kind, c ? condition_kinds : effect_kinds, c ? c->kind : e->kind, kind_slot)) {
        // A new kind starts from a default item, so nothing set for the old kind stays behind in
        // fields the new one does not show.
        if (c) {
            *c = Scenario::Condition{};
            c->kind = kind_slot;
        } else {
            *e = Scenario::Effect{};
            e->kind = kind_slot;
        }
        state.modified = 1;
        LoadTriggerFields(state);
        // The texts were just reloaded for the new kind; its fields are drawn on the next call.
        return;
    }
    if (c) ConditionFields(state, ui, at, *c);
    else EffectFields(state, ui, at, *e);
}

void TriggerPick(State& state, float x, float y) {
    Scenario::Trigger* t = Chosen(state);
    if (!t) {
        state.pick_mode = 0;
        return;
    }
    Scenario::Condition* c = ChosenCondition(state);
    Scenario::Effect* e = c ? nullptr : ChosenEffect(state);
    // Closes a pick that is complete. Branches that wait for another click return without calling
    // it, which leaves the mode armed.
    const auto end = [&] {
        state.pick_mode = 0;
        state.modified = 1;
    };
    if (!c && !e) {
        end();
        return;
    }
    const int32_t W = int32_t(state.file.width);
    // World to file tile, the reverse of the Centre functions. Adding a half and cutting off
    // rounds to the nearest tile: on a map 100 wide, world (20.3, 88.6) gives fy = 20 and fx = 99
    // - 89 = 10.
    const int32_t fx = W - 1 - int32_t(std::trunc(y + 0.5f)), fy = int32_t(std::trunc(x + 0.5f));
    const ECS::Entity thing = ThingAt(state, x, y);
    const auto found = state.entities.find(thing);
    // Stays -1 when nothing is under the click, or when the thing there has no entry in
    // state.entities and so no scenario object to name.
    const int32_t object = thing != ECS::kNull && found != state.entities.end() ? found->second.object : -1;
    switch (state.pick_mode) {
    case kPickArea: {
        // One of c and e is set here, because the case of neither returned above.
        Scenario::Area& a = c ? c->area : e->area;
        // The first click makes an area of a single tile and leaves the pick armed; the second
        // click sets the far corner.
        if (state.first_corner_set == 0) {
            a = Scenario::Area{fx, fy, fx, fy};
            state.first_corner_set = 1;
            return;
        }
        a.x1 = fx;
        a.y1 = fy;
        // The second corner may lie on either side of the first. Clicks at (12, 30) and then (8,
        // 35) end as x 8 to 12 and y 30 to 35.
        if (a.x0 > a.x1) std::swap(a.x0, a.x1);
        if (a.y0 > a.y1) std::swap(a.y0, a.y1);
        end();
        return;
    }
    case kPickPoint:
        if (e) {
            e->location_x = fx;
            e->location_y = fy;
            // Kinds with field 6 also remember the object under the point. Bare ground stores -1,
            // which clears an object from an earlier pick.
            if (EffectUses(e->kind, 5)) e->location_object = object;
        }
        end();
        return;
    case kPickObject:
    case kPickTarget:
    case kPickObjects:
        // A click that hits no object is ignored and the pick stays armed, so the user can try
        // again.
        if (object < 0) return;
        if (state.pick_mode == kPickObjects) {
            if (!e) {
                end();
                return;
            }
            // Clicks add to the selection one by one and the mode stays armed for more. An object
            // already in the list is not added twice, and selected_count is kept equal to the
            // list's length.
            if (std::find(e->selected.begin(), e->selected.end(), object) == e->selected.end()) e->selected.push_back(object);
            e->selected_count = int32_t(e->selected.size());
            state.modified = 1;
            return;
        }
        if (state.pick_mode == kPickObject) {
            // The same pick mode fills a different field for each: the object of a condition, the
            // location object of an effect.
            if (c) c->object = object;
            else e->location_object = object;
        } else if (c) {
            c->target_object = object;
        }
        end();
        return;
    default: state.pick_mode = 0; return;
    }
}

} // namespace Editor
