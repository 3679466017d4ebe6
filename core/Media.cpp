/*
 * Reads media.json into four process-wide lists indexed by id, and answers lookups on them. Load
 * builds new lists beside the current ones and puts them in place only when the whole document has
 * passed, so readers see the old tables or the new ones, not a mixture. Copy hands out an
 * independent value whose member lookups follow the same rules as the free functions. References
 * and pointers from the free lookups lead into the process-wide lists, so they must not be kept
 * across a later successful Load.
 */
#include "core/Media.h"

#include "core/TableJson.h"
#include "core/Tables.h"

#include <iostream>

namespace Core::Media {

using TableJson::Json;

std::vector<std::vector<Delta>> g_deltas;
std::vector<int32_t> g_graphic_sound;
std::vector<std::vector<AngleSounds>> g_frame_sounds;
std::vector<SoundSet> g_sounds;

// The lookups return references, so their empty answer has to be an object that outlives the call.
const std::vector<Delta> kNoDeltas;
const std::vector<AngleSounds> kNoFrameSounds;

namespace {

// The id of a "graphics" or "sounds" key: negative ids are skipped (false, ok kept), ids above the cap
// fail the load, so no list ever grows past 65536 entries.
bool ListId(TableJson::Fields& f, const std::string& key, const char* what, int32_t& out) {
    // False has two meanings here, and the caller tells them apart by f.ok: still set means skip
    // this key, cleared means stop.
    if (!f.KeyId(key, out)) return false;
    if (out < 0) return false;
    if (out > TableJson::kMaxListId) {
        f.Fail(std::string("a ") + what + " id above 65535");
        return false;
    }
    return true;
}

} // namespace

bool Load(const std::string& path, std::string* why) {
    Json doc;
    uint64_t hash = 0;
    if (!TableJson::OpenTable(path, doc, "[Media] Cannot open ", why, &hash)) return false;
    // Worked on copies and swapped in whole, so a file that fails halfway leaves the tables as they were.
    auto deltas = g_deltas;
    // Starting from the current lists means that slots the file doesn't name keep what they hold.
    auto graphic_sound = g_graphic_sound;
    auto frame_sounds = g_frame_sounds;
    auto sounds = g_sounds;
    TableJson::Fields f;
    try {
        if (f.NeedObject(doc, "media.json")) {
            const Json& graphics = TableJson::Member(doc, "graphics");
            if (!graphics.is_null() && f.NeedObject(graphics, "\"graphics\""))
                for (const auto& [key, e] : graphics.items()) {
                    int32_t g = 0;
                    if (!ListId(f, key, "graphic", g)) {
                        if (!f.ok) break;
                        continue;
                    }
                    if (!f.NeedObject(e, "a graphic")) break;
                    const size_t gi = static_cast<size_t>(g);
                    // Keys may come in any order, so each list only grows: key 7 makes 8 slots,
                    // and a later key 3 finds its slot already there. Gaps are left with no
                    // deltas, no frame sounds and sound -1.
                    if (deltas.size() < gi + 1) deltas.resize(gi + 1);
                    if (graphic_sound.size() < gi + 1) graphic_sound.resize(gi + 1, -1);
                    if (frame_sounds.size() < gi + 1) frame_sounds.resize(gi + 1);
                    graphic_sound[gi] = f.Int(e, "sound", -1);
                    const Json& angles = TableJson::Member(e, "angle_sounds");
                    // A null value is passed over without failing the load, and so are null
                    // "deltas" and "items" below.
                    if (!angles.is_null() && f.NeedArray(angles, "\"angle_sounds\""))
                        for (const Json& facing : angles) {
                            if (!f.NeedArray(facing, "a facing entry")) break;
                            AngleSounds rec;
                            // Pairs past the third are ignored. A facing of [[4, 120], [9]]
                            // becomes {4, 120}, {-1, -1}, {-1, -1}.
                            for (size_t i = 0; i < 3 && i < facing.size(); ++i) {
                                const Json& pair = facing[i];
                                if (!f.NeedArray(pair, "a frame sound")) break;
                                if (pair.size() < 2) continue;  // a pair cut short stays -1, -1
                                rec.pairs[i] = {f.IntValue(pair[0], -1), f.IntValue(pair[1], -1)};
                            }
                            // Pushed even when no pair was given, because the position in this
                            // list is the facing's number.
                            frame_sounds[gi].push_back(rec);
                        }
                    const Json& list = TableJson::Member(e, "deltas");
                    if (!list.is_null() && f.NeedArray(list, "\"deltas\""))
                        for (const Json& d : list) {
                            if (!f.NeedArray(d, "a delta")) break;
                            if (d.size() < 4) continue;  // a delta cut short cannot be placed
                            // Order in the file is graphic, x, y, fourth; values after these are
                            // ignored. Pieces keep the file's order.
                            deltas[gi].push_back(Delta{f.IntValue(d[0], -1), f.IntValue(d[1], 0), f.IntValue(d[2], 0), f.IntValue(d[3], 0)});
                        }
                    // The breaks above leave only their own inner loop, so this check is what ends
                    // the walk over the graphics after a failure.
                    if (!f.ok) break;
                }
            const Json& sound_map = TableJson::Member(doc, "sounds");
            // Sounds are not looked at once the graphics have failed, so the load ends with the
            // reason already given.
            if (f.ok && !sound_map.is_null() && f.NeedObject(sound_map, "\"sounds\""))
                for (const auto& [key, e] : sound_map.items()) {
                    int32_t id = 0;
                    if (!ListId(f, key, "sound", id)) {
                        if (!f.ok) break;
                        continue;
                    }
                    if (!f.NeedObject(e, "a sound")) break;
                    const size_t si = static_cast<size_t>(id);
                    if (sounds.size() < si + 1) sounds.resize(si + 1);
                    // This reference stays good for the rest of the pass because sounds is resized
                    // only above it.
                    SoundSet& set = sounds[si];
                    // Separates a listed sound from a gap made by the resize. If the file lists
                    // only id 3, slots 0 to 2 exist but stay undefined.
                    set.defined = true;
                    set.delay = f.Int(e, "delay", 0);
                    set.total = f.Int(e, "total", 100);
                    const Json& items = TableJson::Member(e, "items");
                    if (!items.is_null() && f.NeedArray(items, "\"items\""))
                        for (const Json& it : items) {
                            if (!f.NeedObject(it, "a sound item")) break;
                            set.items.push_back(SoundItem{f.Int(it, "resource", -1), f.Int(it, "probability", 100), f.Int(it, "civ", -1)});
                        }
                    if (!f.ok) break;
                }
        }
    } catch (const nlohmann::json::exception& e) {
        f.Fail(e.what());
    }
    if (!f.ok) {
        if (why) *why = f.reason;
        return false;
    }
    // No failure return follows from here on, which is why the lists are replaced only now.
    g_deltas = std::move(deltas);
    g_graphic_sound = std::move(graphic_sound);
    g_frame_sounds = std::move(frame_sounds);
    g_sounds = std::move(sounds);
    // Comes after the four moves, so the hash is recorded only for tables that are already in
    // place.
    Tables::Loaded(Tables::Table::Media, hash);
    std::cout << "[Media] Loaded deltas and sounds for " << g_deltas.size() << " graphic slots, " << g_sounds.size()
              << " sound slots" << std::endl;
    return true;
}

namespace {

template <class T>
bool Inside(const std::vector<T>& list, int32_t id) {
    // The sign test has to come first, as a negative id would turn into a huge size_t in the cast.
    return id >= 0 && static_cast<size_t>(id) < list.size();
}

} // namespace

const std::vector<Delta>& Lists::DeltasOf(int32_t graphic) const {
    // Both arms are const vectors of the same type, so the result refers to the stored list itself
    // and not to a temporary copy.
    return Inside(deltas, graphic) ? deltas[static_cast<size_t>(graphic)] : kNoDeltas;
}

const std::vector<AngleSounds>& Lists::FrameSoundsOf(int32_t graphic) const {
    return Inside(frame_sounds, graphic) ? frame_sounds[static_cast<size_t>(graphic)] : kNoFrameSounds;
}

int32_t Lists::SoundOf(int32_t graphic) const {
    return Inside(graphic_sound, graphic) ? graphic_sound[static_cast<size_t>(graphic)] : -1;
}

const SoundSet* Lists::PlayableSound(int32_t sound) const {
    if (!Inside(sounds, sound)) return nullptr;
    const SoundSet& s = sounds[static_cast<size_t>(sound)];
    // A sound that is listed without items gets null just like a gap, so a caller that gets a
    // pointer can rely on at least one item.
    return s.defined && !s.items.empty() ? &s : nullptr;
}

// The values are matched to the members of Lists by position, so this order must follow the
// declaration. The copy is deep, and a later Load doesn't change it.
Lists Copy() { return Lists{g_deltas, g_graphic_sound, g_frame_sounds, g_sounds}; }

const std::vector<Delta>& DeltasOf(int32_t graphic) {
    // Checked against this list's own length, as are the lookups below. A change to a fallback
    // here belongs in the matching Lists method too, or a world and the process-wide tables would
    // answer differently.
    if (graphic < 0 || static_cast<size_t>(graphic) >= g_deltas.size()) return kNoDeltas;
    return g_deltas[static_cast<size_t>(graphic)];
}

const std::vector<AngleSounds>& FrameSoundsOf(int32_t graphic) {
    if (graphic < 0 || static_cast<size_t>(graphic) >= g_frame_sounds.size()) return kNoFrameSounds;
    return g_frame_sounds[static_cast<size_t>(graphic)];
}

int32_t SoundOf(int32_t graphic) {
    // An id past the end and a graphic without a sound both give -1, so callers can't tell them
    // apart.
    if (graphic < 0 || static_cast<size_t>(graphic) >= g_graphic_sound.size()) return -1;
    return g_graphic_sound[static_cast<size_t>(graphic)];
}

const SoundSet* PlayableSound(int32_t sound) {
    if (sound < 0 || static_cast<size_t>(sound) >= g_sounds.size()) return nullptr;
    const SoundSet& s = g_sounds[static_cast<size_t>(sound)];
    return s.defined && !s.items.empty() ? &s : nullptr;
}

} // namespace Core::Media
