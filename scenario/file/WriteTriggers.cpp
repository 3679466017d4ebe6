/*
 * Appends the trigger section and the tail of a scenario body to the shared Out sink.
 * WriteTriggers takes the triggers in turn, and each one writes its own fields, then its effects
 * and its conditions, each list followed by its order. Counts past the reader's limits fail the
 * sink instead of being cut. Bytes appended before a failure stay in the sink, so a caller has to
 * look at Ok() before using them.
 */
#include "scenario/file/Sections.h"

#include "scenario/file/Encoding.h"

#include <algorithm>
#include <bit>

namespace Scenario {

namespace {

// The counts the reader accepts, so that what is written reads back.
constexpr size_t kMostRecords = 10000;
constexpr int32_t kMostSelected = 100000;

// A trigger's description and name always end in a terminator; an effect's texts only when they had one.
void Text32(Out& out, const std::string& text, bool bare_nul) { Str32(out, Stored(text, bare_nul)); }

void WriteEffect(Out& out, const Effect& effect) {
    out.I32(effect.kind);
    out.U32(uint32_t(kEffectFields));
    // With no ids held, the stored count stands: a selected_count of 3 writes 3 here and three ids
    // of -1 at the end, while a negative one is written as it is and no ids follow.
    const int32_t selected = effect.selected.empty() ? effect.selected_count : int32_t(std::min<size_t>(effect.selected.size(), INT32_MAX));
    if (selected > kMostSelected) {
        out.Fail("an effect acting on more than 100000 objects");
        return;
    }
    // Ids written as -1 for want of stored ones cost memory the effect itself does not hold.
    if (selected > 0 && out.bytes.size() + 4 * uint64_t(selected) > kMostBody) {
        out.Fail(kBodyTooLarge);
        return;
    }
    // Field 4 is the number of ids that follow the two texts, so the count worked out above
    // replaces whatever Field returns for it.
    for (int i = 0; i < kEffectFields; ++i) out.I32(i == 4 ? selected : Field(effect, i));
    Text32(out, effect.text, effect.text_bare_nul != 0);
    Text32(out, effect.sound_file, effect.sound_bare_nul != 0);
    for (int32_t k = 0; k < selected; ++k) out.I32(size_t(k) < effect.selected.size() ? effect.selected[size_t(k)] : -1);
}

void WriteCondition(Out& out, const Condition& condition) {
    out.I32(condition.kind);
    out.U32(uint32_t(kConditionFields));
    for (int i = 0; i < kConditionFields; ++i) out.I32(Field(condition, i));
}

void WriteTrigger(Out& out, const Trigger& trigger) {
    if (trigger.effects.size() > kMostRecords) out.Fail("a trigger of more than 10000 effects");
    if (trigger.conditions.size() > kMostRecords) out.Fail("a trigger of more than 10000 conditions");
    if (!out.Ok()) return;
    out.U32(trigger.enabled != 0);
    out.U8(trigger.looping != 0);
    out.I32(trigger.description_id);
    out.U8(trigger.objective != 0);
    out.I32(trigger.objective_order);
    out.I32(trigger.spare);
    Text32(out, trigger.description, true);
    Text32(out, trigger.name, true);
    out.U32(uint32_t(trigger.effects.size()));
    for (const Effect& effect : trigger.effects) WriteEffect(out, effect);
    Order(out, trigger.effect_order, uint32_t(trigger.effects.size()));
    out.U32(uint32_t(trigger.conditions.size()));
    for (const Condition& condition : trigger.conditions) WriteCondition(out, condition);
    Order(out, trigger.condition_order, uint32_t(trigger.conditions.size()));
}

// The kept list of included files must be one whole list: a u32 count and as many pairs of counted runs.
bool WholeFileList(const ByteRun& list) {
    Bytes in(reinterpret_cast<const uint8_t*>(list.data()), list.size());
    const uint32_t files = in.U32();
    // The loop ends once the cursor fails, so a huge count in a short list does not keep it
    // running. Bytes left over after the last pair also refuse the list, because pos must land
    // exactly on the end.
    for (uint32_t f = 0; f < files && in.ok; ++f) {
        in.Skip(in.U32());
        in.Skip(in.U32());
    }
    return in.ok && in.pos == list.size();
}

} // namespace

// A list left over from before an edit is dropped whole: 3 indices for n = 2 are replaced by 0, 1.
void Order(Out& out, const std::vector<int32_t>& list, uint32_t n) {
    if (list.size() == n) {
        for (int32_t index : list) out.I32(index);
    } else {
        for (uint32_t k = 0; k < n; ++k) out.U32(k);
    }
}

void WriteTriggers(Out& out, const File& file) {
    const Kept& kept = file.kept;
    if (file.triggers.size() > kMostRecords) {
        out.Fail("more than 10000 triggers");
        return;
    }
    out.U64(file.trigger_version_tenths == 16 ? std::bit_cast<uint64_t>(kept.trigger_version) : std::bit_cast<uint64_t>(1.6));
    out.U8(file.trigger_byte);
    out.U32(uint32_t(file.triggers.size()));
    for (const Trigger& trigger : file.triggers) {
        WriteTrigger(out, trigger);
        // Checked after each trigger, so an oversized body stops growing here and not only at the
        // end of Write.
        if (out.bytes.size() > kMostBody) out.Fail(kBodyTooLarge);
        if (!out.Ok()) return;
    }
    Order(out, file.trigger_order, uint32_t(file.triggers.size()));
    out.U32(kept.files_present);
    out.U32(kept.block_present);
    if (kept.block_present != 0) out.Fixed(kept.block, 396);
    if (kept.files_present != 0) {
        if (kept.included_files.empty()) {
            // The flag already written promises a list, so a zero count stands in for one that was
            // not kept.
            out.U32(0);
        } else if (!WholeFileList(kept.included_files)) {
            out.Fail("a kept list of included files that is damaged");
        } else {
            out.Raw(kept.included_files);
        }
    }
}

} // namespace Scenario
