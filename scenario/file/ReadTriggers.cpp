/*
 * Reads the last part of the scenario body: the trigger version, the triggers with their effects
 * and conditions, the display orders, and a tail that some file versions have. The trigger version
 * in tenths, t, decides which fields are present, while the tail depends on the file's own
 * version. The functions share one cursor, whose failure ends their loops, and one memory budget,
 * which is drawn down across all triggers.
 */
#include "scenario/file/Sections.h"

#include <bit>

namespace Scenario {

namespace {

// The comparison comes before the subtraction because the budget is unsigned and would wrap to a
// huge allowance.
bool Charge(Bytes& in, uint64_t& budget, uint64_t bytes) {
    if (bytes > budget) {
        in.Fail(kTooMuchMemory);
        return false;
    }
    budget -= bytes;
    return true;
}

// A count of at most 10000 records, else the reason.
uint32_t Count(Bytes& in, const char* reason) {
    const uint32_t n = in.U32();
    if (in.ok && n > 10000) in.Fail(reason);
    // A failed cursor gives 0, so the caller's loop over the records does not start.
    return in.ok ? n : 0;
}

void ReadEffect(Bytes& in, Effect& effect, int32_t t) {
    effect.kind = in.I32();
    uint32_t fields = 16;
    // Up to version 1.0 the record has a fixed 16 fields; later ones store their own count.
    if (t > 10) {
        fields = in.U32();
        if (in.ok && fields > 64) {
            in.Fail("an effect with an impossible field count");
            return;
        }
    }
    for (uint32_t i = 0; i < fields && in.ok; ++i) {
        const int32_t value = in.I32();
        // Fields past the 23 known ones are still read, so that the cursor stays in step with the
        // texts that follow, but their values are dropped.
        if (i < uint32_t(kEffectFields)) Field(effect, int(i)) = value;
    }
    effect.text = Str32(in, &effect.text_bare_nul);
    // The flag is kept only for a text that decoded to nothing; with a real text it would carry no
    // information.
    if (!effect.text.empty()) effect.text_bare_nul = 0;
    effect.sound_file = Str32(in, &effect.sound_bare_nul);
    if (!effect.sound_file.empty()) effect.sound_bare_nul = 0;
    // The length of this list is field 4 of the same record, so it can be used only once that
    // field has been read; -1 and 0 mean no list.
    if (t > 11 && fields > 4 && effect.selected_count > 0) effect.selected = Ints(in, effect.selected_count);
}

void ReadCondition(Bytes& in, Condition& condition, int32_t t) {
    condition.kind = in.I32();
    uint32_t fields = 13;
    if (t > 10) {
        fields = in.U32();
        if (in.ok && fields > 64) {
            in.Fail("a condition with an impossible field count");
            return;
        }
    }
    for (uint32_t i = 0; i < fields && in.ok; ++i) {
        const int32_t value = in.I32();
        if (i < uint32_t(kConditionFields)) Field(condition, int(i)) = value;
    }
}

void ReadTrigger(Bytes& in, Trigger& trigger, int32_t t, uint64_t& budget) {
    trigger.enabled = in.U32() != 0;
    trigger.looping = in.U8() != 0;
    trigger.description_id = in.I32();
    trigger.objective = in.U8() != 0;
    trigger.objective_order = in.I32();
    if (t > 15) trigger.spare = in.I32();
    trigger.description = Str32(in);
    trigger.name = Str32(in);
    // Charged before the effects are read, so long texts in many triggers count towards the same
    // limit.
    if (!Charge(in, budget, trigger.description.size() + trigger.name.size())) return;
    // Records are added as they are read, so memory follows the bytes that are there, not the counts.
    const uint32_t effects = Count(in, "an impossible number of effects");
    for (uint32_t e = 0; e < effects && in.ok; ++e) {
        Effect& effect = trigger.effects.emplace_back();
        ReadEffect(in, effect, t);
        Charge(in, budget, sizeof(Effect) + effect.text.size() + effect.sound_file.size() + 4 * effect.selected.size());
    }
    if (t > 12 && in.ok) trigger.effect_order = Ints(in, effects);
    const uint32_t conditions = Count(in, "an impossible number of conditions");
    for (uint32_t c = 0; c < conditions && in.ok; ++c) {
        ReadCondition(in, trigger.conditions.emplace_back(), t);
        Charge(in, budget, sizeof(Condition));
    }
    if (t > 12 && in.ok) {
        trigger.condition_order = Ints(in, conditions);
        // Covers both order lists at 4 bytes an entry: 3 effects and 2 conditions cost 20 bytes.
        Charge(in, budget, 4 * (uint64_t(effects) + conditions));
    }
}

} // namespace

bool ReadTriggers(Bytes& in, File& file, int32_t number, uint64_t& budget) {
    file.kept.trigger_version = std::bit_cast<double>(in.U64());
    // Rounded rather than truncated, so that a stored version slightly below 1.6 still gives 16.
    const int32_t t = RoundHalfAway(file.kept.trigger_version * 10.0);
    file.trigger_version_tenths = t;
    if (t > 14) file.trigger_byte = in.U8();
    const uint32_t count = Count(in, "an impossible number of triggers");
    // The resize allocates all the triggers at once, so its cost is charged first; a refused
    // charge leaves the list empty.
    if (in.ok && Charge(in, budget, uint64_t(count) * sizeof(Trigger))) file.triggers.resize(count);
    for (auto& trigger : file.triggers) {
        if (!in.ok) break;
        ReadTrigger(in, trigger, t, budget);
    }
    if (t > 13 && in.ok) file.trigger_order = Ints(in, count);
    if (!in.ok) {
        // A more exact reason set earlier, such as the memory limit, is left in place.
        if (!in.why) in.why = "damaged triggers";
        return false;
    }
    // The tail of "1.18" and later bodies.
    if (number >= 1130 && file.version != "1.17") {
        Kept& kept = file.kept;
        kept.files_present = in.U32();
        kept.block_present = in.U32();
        if (kept.block_present != 0) kept.block = in.Raw(396);
        if (kept.files_present != 0) {
            std::string copy;
            // While the tap is set, the bytes read are also collected in copy. It has to be
            // cleared before copy goes out of scope.
            in.tap = &copy;
            const uint32_t files = in.U32();
            for (uint32_t f = 0; f < files && in.ok; ++f) {
                // Each entry is two runs with their lengths in front; the file count has no limit
                // of its own, and a failed cursor ends the loop.
                in.Skip(in.U32());
                in.Skip(in.U32());
            }
            in.tap = nullptr;
            if (in.ok) kept.included_files = std::move(copy);
        }
        if (!in.ok) {
            if (!in.why) in.why = kCutShort;
            return false;
        }
    }
    return true;
}

} // namespace Scenario
