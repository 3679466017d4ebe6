/*
 * Writes the sections on graphics, sounds and player colours as JSON values; the caller has
 * already written each member's name. Each writer walks its table, skips entries with nothing to
 * tell and nests Seq objects for the brackets and commas. Sections keyed by table index keep an
 * entry's number even when others are skipped, while the plain lists do not.
 */
#include "tools/tablesmith/Sections.h"

#include "deps/tamberutils/src/dat/Graphic.h"
#include "deps/tamberutils/src/dat/PlayerColour.h"
#include "deps/tamberutils/src/dat/Sound.h"

#include <algorithm>

namespace tablesmith {

namespace {

// The graphic `id` names when it exists and has art; null otherwise.
const tamber::Graphic* GraphicWithSlp(const std::vector<tamber::Graphic>& graphics, int32_t id) {
    // The test for a negative id must come before the cast, which would turn -1 into a huge index.
    if (id < 0 || static_cast<size_t>(id) >= graphics.size()) return nullptr;
    const tamber::Graphic& g = graphics[static_cast<size_t>(id)];
    return g.SLP >= 0 ? &g : nullptr;
}

// The flag alone is not enough: at least one angle must name a sound. A graphic flagged but with
// negative ids throughout counts as having none.
bool AngleSoundsCount(const tamber::Graphic& g) {
    if (g.AngleSoundsUsed == 0) return false;
    return std::any_of(g.AngleSounds.begin(), g.AngleSounds.end(), [](const tamber::GraphicAngleSound& s) {
        return s.SoundID >= 0 || s.SoundID2 >= 0 || s.SoundID3 >= 0;
    });
}

// Puts the two numbers in one array so that they are written as a pair, frame first.
void FrameSound(Out& out, int16_t frame, int16_t sound) {
    const int16_t pair[2] = {frame, sound};
    IntArray(out, pair);
}

} // namespace

// The order is that of the graphic ids, ascending as the set keeps them, not of the numbers
// written. Two graphics sharing an SLP give it twice.
void WriteReachableGraphics(Out& out, const std::set<int32_t>& ids, const std::vector<tamber::Graphic>& graphics) {
    Seq section = Seq::Inline(out, '[');
    for (const int32_t id : ids) {
        const tamber::Graphic* g = GraphicWithSlp(graphics, id);
        if (g == nullptr) continue;
        // Called after the filter, so a skipped id starts no item and leaves no empty place in the
        // list.
        section.item();
        out.i(g->SLP);
    }
    section.close();
}

// Uses the same ids and the same filter as WriteReachableGraphics, so the entries of the two lists
// match one to one. Change the filter for both or neither.
void WriteMissingDetail(Out& out, const std::set<int32_t>& ids, const std::vector<tamber::Graphic>& graphics) {
    Seq section = Seq::Inline(out, '[');
    for (const int32_t id : ids) {
        const tamber::Graphic* g = GraphicWithSlp(graphics, id);
        if (g == nullptr) continue;
        section.item();
        Seq o = Seq::Inline(out, '{');
        o.i("slp", g->SLP);
        o.text("name", g->Name);
        o.close();
    }
    section.close();
}

// Covers the whole table, reachable or not. Graphics without art are dropped, so a place in this
// list is not a graphic's id.
void WriteGraphicSlps(Out& out, const std::vector<tamber::Graphic>& graphics) {
    Seq section = Seq::Inline(out, '[');
    for (const tamber::Graphic& g : graphics) {
        if (g.SLP < 0) continue;
        section.item();
        out.i(g.SLP);
    }
    section.close();
}

void WriteGraphicMs(Out& out, const std::vector<tamber::Graphic>& graphics) {
    Seq section = Seq::Inline(out, '{');
    for (size_t i = 0; i < graphics.size(); ++i) {
        const tamber::Graphic& g = graphics[i];
        // Written as a negated comparison so that a duration that is not a number is skipped along
        // with zero and negative ones.
        if (g.SLP < 0 || !(g.FrameDuration > 0)) continue;
        const std::optional<int32_t> ms = MillisecondsOf(g.FrameDuration);
        // Checked again after conversion, since the result may be empty or no longer positive. A
        // missing key therefore means no usable frame time.
        if (!ms || *ms <= 0) continue;
        section.key(i);
        out.i(*ms);
    }
    section.close();
}

// Each graphic with art gets a pair of replay delay and sequence type. Unlike the frame time, a
// delay of zero does not drop the entry.
void WriteGraphicSequence(Out& out, const std::vector<tamber::Graphic>& graphics) {
    Seq section = Seq::Inline(out, '{');
    for (size_t i = 0; i < graphics.size(); ++i) {
        const tamber::Graphic& g = graphics[i];
        if (g.SLP < 0) continue;
        section.key(i);
        Seq pair = Seq::Inline(out, '[');
        pair.item();
        out.i(MillisecondsOf(g.ReplayDelay));
        pair.item();
        out.u(g.SequenceType);
        pair.close();
    }
    section.close();
}

void WriteGraphicMedia(Out& out, const std::vector<tamber::Graphic>& graphics) {
    Seq section = Seq::Block(out, '{');
    for (size_t i = 0; i < graphics.size(); ++i) {
        const tamber::Graphic& g = graphics[i];
        const bool angleSounds = AngleSoundsCount(g);
        // Art is not asked for here: a graphic with no SLP of its own can still have deltas or
        // sounds, and is then kept.
        if (g.Deltas.empty() && g.SoundID < 0 && !angleSounds) continue;
        section.key(i);
        Seq o = Seq::Inline(out, '{');
        o.i("sound", g.SoundID);
        o.i("frames", g.FrameCount);
        o.key("angle_sounds");
        Seq angles = Seq::Inline(out, '[');
        // The key is present either way, with an empty list when no angle names a sound. Otherwise
        // all angles are written, silent ones too, so the place in the list is the angle's index.
        if (angleSounds) {
            for (const tamber::GraphicAngleSound& s : g.AngleSounds) {
                angles.item();
                Seq triple = Seq::Inline(out, '[');
                triple.item();
                FrameSound(out, s.FrameNum, s.SoundID);
                triple.item();
                FrameSound(out, s.FrameNum2, s.SoundID2);
                triple.item();
                FrameSound(out, s.FrameNum3, s.SoundID3);
                triple.close();
            }
        }
        angles.close();
        o.key("deltas");
        Seq deltas = Seq::Inline(out, '[');
        for (const tamber::GraphicDelta& d : g.Deltas) {
            deltas.item();
            const int16_t values[4] = {d.GraphicID, d.OffsetX, d.OffsetY, d.DisplayAngle};
            IntArray(out, values);
        }
        // Inner sequences are closed before the one around them, or the brackets would not match.
        deltas.close();
        o.close();
    }
    section.close();
}

void WriteSounds(Out& out, const std::vector<tamber::Sound>& sounds) {
    Seq section = Seq::Block(out, '{');
    for (size_t i = 0; i < sounds.size(); ++i) {
        const tamber::Sound& s = sounds[i];
        // A sound without items has nothing to play. Its index is simply missing, and later sounds
        // keep theirs.
        if (s.Items.empty()) continue;
        section.key(i);
        Seq o = Seq::Inline(out, '{');
        o.i("delay", s.PlayDelay);
        o.i("total", s.TotalProbability);
        o.key("items");
        Seq items = Seq::Inline(out, '[');
        for (const tamber::SoundItem& item : s.Items) {
            items.item();
            Seq it = Seq::Inline(out, '{');
            it.i("resource", item.ResourceID);
            it.i("probability", item.Probability);
            it.i("civ", item.Civilization);
            it.text("file", item.FileName);
            it.close();
        }
        items.close();
        o.close();
    }
    section.close();
}

// Colours are a plain list in table order, so each entry carries its own id instead of a key.
void WritePlayerColours(Out& out, const std::vector<tamber::PlayerColour>& colours) {
    Seq section = Seq::Inline(out, '[');
    for (const tamber::PlayerColour& c : colours) {
        section.item();
        Seq o = Seq::Inline(out, '{');
        o.i("id", c.ID);
        o.i("base", c.PlayerColorBase);
        o.i("outline", c.UnitOutlineColor);
        o.i("select1", c.UnitSelectionColor1);
        o.i("select2", c.UnitSelectionColor2);
        o.i("minimap2", c.MinimapColor2);
        o.i("minimap3", c.MinimapColor3);
        o.close();
    }
    section.close();
}

} // namespace tablesmith
