/*
 * Turns the bytes of a scenario file into a File: a plain header, then a compressed body that is
 * inflated piece by piece as it is read. Load fetches the bytes from a file or a campaign, Read
 * sets the default trigger memory, and ReadBounded does the work. It passes one cursor through
 * player data, map, units, player settings and triggers, in the order they are stored. The
 * sections find their place only by what was read before them, so a field read with the wrong size
 * shifts all that follows. Details depend both on the file version and on the body version, which
 * are separate numbers.
 */
#include "scenario/file/Reader.h"

#include "core/Files.h"
#include "core/Strings.h"
#include "scenario/file/Bytes.h"
#include "scenario/file/CampaignFile.h"
#include "scenario/file/Encoding.h"
#include "scenario/file/Sections.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace Scenario {

namespace {

constexpr int32_t kSeparator = -99;

// The separators are checkpoints: if an earlier block was read with the wrong length, the value
// here is unlikely to be -99, and the failure is reported near its cause.
void Separator(Bytes& in, const char* reason) {
    const int32_t value = in.I32();
    // A read that already failed is not reported as a missing separator.
    if (in.ok && value != kSeparator) in.Fail(reason);
}

// The disables: three lists of 16 counts and 16 arrays of L ids each (no counts before 1.18).
void ReadDisables(Bytes& in, File& file, int32_t v) {
    struct List {
        int length;
        bool counted;
    };
    std::vector<List> lists;
    // The layout follows the body version: one uncounted list of 20 or 30 techs up to 1.17, then
    // three counted lists, whose arrays grow to 60 ids from 1.30 on.
    if (v <= 114) lists = {{20, false}};
    else if (v <= 117) lists = {{30, false}};
    else if (v <= 129) lists = {{30, true}, {30, true}, {20, true}};
    else lists = {{60, true}, {60, true}, {60, true}};
    if (v >= 123) in.Skip(4);
    for (size_t list = 0; list < lists.size(); ++list) {
        std::array<uint32_t, 16> counts{};
        if (lists[list].counted)
            for (auto& c : counts) c = in.U32();
        for (int i = 0; i < 16; ++i) {
            Kept::Slot& slot = file.kept.slots[size_t(i)];
            auto& stored = list == 0 ? slot.disabled_techs : list == 1 ? slot.disabled_units : slot.disabled_buildings;
            // The whole array is kept, with the entries past the count, since the file stores its
            // full length whatever the count says.
            stored = Ints(in, lists[list].length);
            // Without counts there is no telling how many entries are in use, so the players' own
            // lists stay empty for these versions.
            if (!lists[list].counted) continue;
            if (i < 8) {
                Player& player = file.players[size_t(i) + 1];
                auto& used = list == 0 ? player.disabled_techs : list == 1 ? player.disabled_units : player.disabled_buildings;
                // The count is limited to the array: a stored count of 45 over 30 ids uses 30,
                // where the iterator would otherwise run past the end.
                const size_t n = std::min<uint64_t>(counts[size_t(i)], stored.size());
                used.assign(stored.begin(), stored.begin() + ptrdiff_t(n));
            } else {
                slot.disabled_counts[list] = counts[size_t(i)];
            }
        }
    }
}

// The instructions map: a bitmap information header, the palette and the pixels; kept as read too.
void ReadInstructionsMap(Bytes& in, File& file) {
    Kept& kept = file.kept;
    Bitmap& map = file.instructions_map;
    std::string copy;
    // The cursor copies what it reads into copy from here on, so the stored form can be kept
    // beside the decoded one.
    in.tap = &copy;
    const uint32_t header_size = in.U32();
    const uint32_t width = in.U32();
    const uint32_t height = in.U32();
    in.U16();
    const uint16_t bits = in.U16();
    in.U32();
    const uint32_t image_size = in.U32();
    in.U32();
    in.U32();
    const uint32_t colours = in.U32();
    in.U32();
    if (in.ok && (header_size != 40 || bits != 8)) {
        // The tap points at a local string and must be cleared on this way out too.
        in.tap = nullptr;
        in.Fail("an instructions map of an unsupported format");
        return;
    }
    // A zero size in the header falls back on the size stored ahead of the map, which is why
    // ReadPlayerData reads that one first.
    map.width = int32_t(width != 0 ? width : kept.map_width);
    // A negative height marks a bitmap stored top row first; only its magnitude is used.
    // Subtracting as unsigned is defined even for 0x80000000.
    const uint32_t absolute = int32_t(height) < 0 ? 0u - height : height;
    map.height = int32_t(absolute != 0 ? absolute : kept.map_height);
    const uint32_t pixel_count = image_size != 0 ? image_size : uint32_t(map.width) * uint32_t(map.height);
    // Zero colours means the full palette of an 8-bit bitmap, 256 entries.
    const uint32_t entries = colours != 0 ? colours : 256;
    // Entries are added one by one rather than reserved, so a huge colour count costs no more
    // memory than the bytes that are there.
    for (uint32_t i = 0; i < entries && in.ok; ++i) {
        const uint32_t quad = in.U32();
        // The bytes are blue, green, red and an unused one: 10 20 30 FF reads as 0xFF302010 and is
        // stored as 0x00302010.
        if (in.ok) map.palette.push_back(quad & 0x00FFFFFFu);
    }
    const std::string pixels = in.Raw(pixel_count);
    map.pixels.assign(pixels.begin(), pixels.end());
    in.tap = nullptr;
    if (in.ok) kept.map_bytes = std::move(copy);
}

// The file stores sixteen slots, while the game has nature and eight players. Slot i below 8 fills
// player i + 1, slots 8 to 15 go to Kept, and nature has no slot here.
void ReadPlayerData(Bytes& in, File& file) {
    const int32_t v = file.body_version_hundredths;
    Kept& kept = file.kept;
    auto& slots = kept.slots;
    auto& players = file.players;
    for (int i = 0; i < 16; ++i) {
        slots[size_t(i)].raw_name = in.Raw(256);
        // Utf8 stops at the first zero byte, so the padding of the 256-byte field does not reach
        // the player's name; raw_name still holds it.
        if (i < 8) players[size_t(i) + 1].name = Encoding::Utf8(slots[size_t(i)].raw_name);
    }
    if (v >= 116)
        for (int i = 0; i < 16; ++i) (i < 8 ? players[size_t(i) + 1].name_id : slots[size_t(i)].name_id) = in.I32();
    for (int i = 0; i < 16; ++i) {
        // Initialisers in one declaration run from left to right, so the three words are read in
        // file order. As arguments of one call their order would not be fixed.
        const uint32_t active = in.U32(), human = in.U32(), civ = in.U32();
        slots[size_t(i)].seat_extra = in.U32();
        if (i < 8) {
            Player& p = players[size_t(i) + 1];
            p.active = active != 0;
            p.human = human != 0;
            p.civ = int32_t(civ);
        } else {
            slots[size_t(i)].active = active;
            slots[size_t(i)].human = human;
            slots[size_t(i)].civ = civ;
        }
    }
    kept.seat_tail_byte = in.U8();
    const uint16_t records = in.U16();
    kept.seat_tail_word = in.U16();
    kept.seat_tail_long = in.U32();
    // The product is taken in 64 bits; with at most 65535 records it stays below 2 MB.
    kept.seat_tail_records = in.Raw(uint64_t(records) * 28);
    file.name = Str16(in);
    if (v >= 116)
        for (int t = 0; t < 5; ++t) file.texts[size_t(t)].string_id = in.I32();
    // The sixth text came with body version 1.22; its id directly follows the other five, and its
    // text is read in the loop below.
    if (v >= 122) file.texts[5].string_id = in.I32();
    const int text_count = v >= 122 ? 6 : 5;
    for (int t = 0; t < text_count; ++t) {
        Text& text = file.texts[size_t(t)];
        text.text = Str16(in, &text.bare_nul);
        if (!text.text.empty()) text.bare_nul = 0;
    }
    for (auto& cinematic : file.cinematics) cinematic = Str16(in);
    kept.map_flag = in.U32();
    kept.map_width = in.U32();
    kept.map_height = in.U32();
    kept.map_word = in.U16();
    if (kept.map_flag != 0 && in.ok) ReadInstructionsMap(in, file);
    // All sixteen names are stored ahead of the scripts, so they wait here until the loop over the
    // slots hands them out.
    std::array<std::string, 16> ai_names;
    for (auto& name : ai_names) name = Str16(in);
    for (auto& slot : slots) slot.name2 = Str16(in);
    for (auto& slot : slots) slot.name3 = Str16(in);
    for (int i = 0; i < 16; ++i) {
        Kept::Slot& slot = slots[size_t(i)];
        // The three lengths stand together before the three runs, so all of them have to be read
        // before the first run.
        const uint32_t a = in.U32(), b = in.U32(), c = in.U32();
        slot.blob1 = in.Raw(a);
        slot.blob2 = in.Raw(b);
        if (i < 8) {
            players[size_t(i) + 1].ai_script = in.Raw(c);
            players[size_t(i) + 1].ai_name = std::move(ai_names[size_t(i)]);
        } else {
            slot.ai_script = in.Raw(c);
            slot.ai_name = std::move(ai_names[size_t(i)]);
        }
    }
    // Versions below 1.14 are refused before this point, so the test means "later than 1.14".
    if (v != 114)
        for (int i = 0; i < 16; ++i) (i < 8 ? players[size_t(i) + 1].ai_type : slots[size_t(i)].ai_type) = in.U8();
    Separator(in, "no separator before the stockpiles");
    for (auto& slot : slots) {
        // Older bodies have four words for each slot; the last two then stay 0. The players' own
        // stockpiles are filled later, by ReadUnits.
        const int words = v >= 117 ? 6 : 4;
        for (int w = 0; w < words; ++w) slot.stockpiles[size_t(w)] = in.U32();
        if (v >= 124) in.Skip(4);
    }
    Separator(in, "no separator before the victory conditions");
    Victory& victory = file.victory;
    victory.conquest = in.U32() != 0;
    kept.victory_extra[0] = in.U32();
    victory.relics = in.I32();
    kept.victory_extra[1] = in.U32();
    victory.explored = in.I32();
    kept.victory_extra[2] = in.U32();
    victory.all_conditions = in.U32() != 0;
    victory.mode = in.I32();
    victory.score = in.I32();
    victory.time = in.I32();
    in.Skip(1024);
    // Kept as raw bytes; the stances of the players are taken from the player settings instead.
    for (auto& slot : slots) slot.diplomacy_bytes = in.Raw(720);
    Separator(in, "no separator before the allied victories");
    for (int i = 0; i < 16; ++i) {
        const uint32_t allied = in.U32();
        if (i < 8) players[size_t(i) + 1].allied_victory = allied != 0;
        else slots[size_t(i)].allied_victory = allied;
    }
    ReadDisables(in, file, v);
    kept.disables_extra[0] = in.U32();
    kept.disables_extra[1] = in.U32();
    file.all_techs = in.U32() != 0;
    for (int i = 0; i < 16; ++i) (i < 8 ? players[size_t(i) + 1].age : slots[size_t(i)].age) = in.I32();
    Separator(in, "no separator before the view");
    // Before body version 1.19 no view is stored, and both coordinates keep their -1.
    if (v >= 119) {
        file.view_x = in.I32();
        file.view_y = in.I32();
    }
    if (v >= 121) in.Skip(4);
    if (v >= 124) in.Skip(16);
}

void ReadMap(Bytes& in, File& file) {
    file.width = in.U32();
    file.height = in.U32();
    if (file.width < 1 || file.width > 1024 || file.height < 1 || file.height > 1024) {
        // Also when the body ended right before the size: the failed reads gave 0.
        in.why = nullptr;
        in.Fail("an impossible map size");
        return;
    }
    // Both sides are at most 1024, so there are at most 1048576 tiles and the two arrays below
    // stay small.
    const size_t tiles = size_t(file.width) * file.height;
    file.terrain.assign(tiles, 0);
    file.elevation.assign(tiles, 0);
    constexpr size_t kChunk = 16384;  // tiles taken at once
    for (size_t t = 0; t < tiles && in.ok;) {
        // Taking the tiles in pieces means the cursor never has to provide the whole map at once:
        // 40000 tiles are taken as 16384, 16384 and 7232.
        const size_t n = std::min(kChunk, tiles - t);
        const uint8_t* p = in.Take(n * 3);
        if (!p) break;
        for (size_t k = 0; k < n; ++k, ++t) {
            // A tile is three bytes; the first two are the terrain and the elevation, and the
            // third is not kept.
            file.terrain[t] = p[3 * k];
            file.elevation[t] = p[3 * k + 1];
        }
    }
}

// Reads one record from exactly 27 bytes, or 29 with a frame; the caller must have made sure they
// are there. The float patterns are kept beside the converted values, as the conversion drops what
// 32.32 cannot hold.
Unit ReadUnit(const uint8_t* p, bool has_frame, bool keep_zero) {
    auto u32 = [&](int at) {
        // Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more
        // would shift into the sign.
        return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
    };
    Unit unit;
    unit.x_bits = u32(0);
    unit.y_bits = u32(4);
    unit.z_bits = u32(8);
    unit.x = Encoding::FixedFromBits(unit.x_bits);
    unit.y = Encoding::FixedFromBits(unit.y_bits);
    unit.z = Encoding::FixedFromBits(unit.z_bits);
    unit.id = int32_t(u32(12));
    unit.type = int32_t(uint32_t(p[16]) | uint32_t(p[17]) << 8);
    unit.state = p[18];
    unit.rotation_bits = u32(19);
    unit.rotation = Encoding::FixedFromBits(unit.rotation_bits);
    // The frame sits between the rotation and the holder, so it moves the holder from offset 23 to
    // 25.
    int at = 23;
    if (has_frame) {
        unit.frame = int32_t(uint32_t(p[23]) | uint32_t(p[24]) << 8);
        at = 25;
    }
    const uint32_t garrison = u32(at);
    // In older files a stored 0 means no holder, so a holder whose id really is 0 needs this
    // marker. With keep_zero a plain 0 is already that id.
    if (garrison == kHolderZero) unit.garrison = 0;
    else unit.garrison = garrison == 0 && !keep_zero ? -1 : int32_t(garrison);
    return unit;
}

// FixedFromBits turns NaN and infinity into 0 and limits the magnitude to below 2^30, so the cast
// to int32_t cannot overflow.
int32_t Whole(uint32_t bits) { return int32_t(Encoding::FixedFromBits(bits).Whole()); }

void ReadUnits(Bytes& in, File& file, int32_t number) {
    Kept& kept = file.kept;
    kept.unit_sections = in.U32();
    // Checked at once, because this count drives the loop over the unit lists further down.
    if (kept.unit_sections > 17) {
        in.Fail("an impossible number of players' units");
        return;
    }
    for (int p = 1; p <= 8; ++p) {
        Player& player = file.players[size_t(p)];
        Kept::Slot& slot = kept.slots[size_t(p) - 1];
        for (int r = 0; r < 4; ++r) player.stockpiles[size_t(r)] = Whole(in.U32());
        // After the four stockpiles the block differs by version: 4 more bytes for 1120, 8 for
        // 1130 and 12 for the rest. For 1120 the single word belongs in the second place, not the
        // first.
        if (number == 1120) {
            slot.resource_extra[1] = in.U32();
        } else if (number == 1160) {
            slot.resource_extra[0] = in.U32();
            in.Skip(8);
        } else {
            slot.resource_extra[0] = in.U32();
            slot.resource_extra[1] = in.U32();
            if (number != 1130) in.Skip(4);
        }
    }
    const bool has_frame = file.version != "1.14";
    // "1.20" and "1.21" share the number 1140 but treat a zero holder differently, so the number
    // alone cannot decide.
    const bool keep_zero = number > 1140 || file.version == "1.21";
    const uint64_t record = has_frame ? 29 : 27;
    for (uint32_t list = 0; list < kept.unit_sections; ++list) {
        if (!in.ok) return;
        const uint32_t n = in.U32();
        // The limit has to come before the reserve below, which would otherwise allocate for
        // whatever count the file claims.
        if (n > 100000) {
            in.Fail("an impossible number of units");
            return;
        }
        std::vector<Unit> units;
        units.reserve(n);
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* p = in.Take(record);
            if (!p) return;
            units.push_back(ReadUnit(p, has_frame, keep_zero));
        }
        // List 0 is nature's and lists 1 to 8 the players'. Further lists are read through to
        // reach the next section, but their units are dropped.
        if (list <= 8) file.players[list].units = std::move(units);
    }
}

void ReadPlayerSettings(Bytes& in, File& file, int32_t number) {
    Kept& kept = file.kept;
    kept.settings_count = in.U32();
    // Eight records are read whatever settings_count says; the count is only kept.
    for (int p = 1; p <= 8 && in.ok; ++p) {
        Player& player = file.players[size_t(p)];
        Kept::Settings& settings = kept.settings[size_t(p) - 1];
        const uint16_t name_length = in.U16();
        settings.raw_name = in.Raw(name_length);
        player.camera_x = Encoding::FixedFromBits(in.U32());
        player.camera_y = Encoding::FixedFromBits(in.U32());
        settings.word1 = in.U16();
        settings.word2 = in.U16();
        in.U8();
        const uint16_t stance_count = in.U16();
        // The stances array has nine places and the loop below reads one byte for each, so another
        // count would put the cursor out of step.
        if (in.ok && stance_count != 9) {
            in.Fail("a diplomacy table not of Gaia and eight players");
            return;
        }
        for (auto& stance : player.stances) stance = in.U8();
        in.Skip(36);
        player.colour = in.I32();
        std::string tail;
        // The rest of the record is measured by reading it while the tap collects its bytes, as
        // its length is not stored.
        in.tap = &tail;
        const int32_t t = RoundHalfAway(double(std::bit_cast<float>(in.U32())) * 10.0);
        const uint32_t conditions = in.U32();
        in.U8();
        // The limit stops a wild count before the skip of 44 bytes for each condition.
        if (in.ok && conditions > 100) {
            in.tap = nullptr;
            in.Fail("an impossible number of victory conditions");
            return;
        }
        in.Skip(uint64_t(conditions) * 44);
        if (t > 9) in.Skip(8);
        // Eight bytes are added above version 0.9 and eight more above 1.0. With 2 conditions, t =
        // 20 and file version "1.20", the tail is 9 + 88 + 16 = 113 bytes.
        if (t > 9 && t != 10) in.Skip(8);
        if (number == 1135 || number == 1160) in.Skip(4);
        // Cleared before the test below, since tail ends with this turn of the loop on either way
        // out.
        in.tap = nullptr;
        if (!in.ok) return;
        settings.tail = std::move(tail);
    }
}

// Runs one section; a failed cursor leaves its first reason, or the section's own when it holds none.
bool Section(Bytes& in, const char* fallback) {
    if (in.ok) return true;
    if (!in.why) in.why = fallback;
    return false;
}

} // namespace

// Needed because versions are stored as floats: 1.14f is slightly less than 1.14, so times 100 it
// would truncate to 113. NaN gives 0, and values outside the range are clamped, as casting them
// would be undefined.
int32_t RoundHalfAway(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

// Groups the file versions by layout. Where versions in one group still differ, as "1.14" does by
// having no unit frame, the callers compare the text. 0 means unknown and makes ReadBounded refuse
// the file.
int32_t VersionNumber(const std::string& version) {
    if (version == "1.14" || version == "1.15" || version == "1.16") return 1120;
    if (version == "1.17" || version == "1.18") return 1130;
    if (version == "1.19") return 1135;
    if (version == "1.20" || version == "1.21") return 1140;
    if (version == "1.22") return 1160;
    return 0;
}

bool Read(const std::vector<uint8_t>& bytes, File& out, std::string* reason) {
    return ReadBounded(bytes, out, reason, kMostTriggerMemory);
}

bool ReadBounded(const std::vector<uint8_t>& bytes, File& out, std::string* reason, uint64_t trigger_memory) {
    // Read into a record of its own, so that a damaged file leaves out as it was.
    File file;
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // Twelve bytes cover the version text, the header length and the first header word.
    if (bytes.size() < 12 || bytes[0] != '1' || bytes[1] != '.') return fail("not a scenario");
    file.version.assign(bytes.begin(), bytes.begin() + 4);
    const int32_t number = VersionNumber(file.version);
    if (number == 0) return fail("a scenario version this reader does not know");
    // Held in 64 bits, so that h + 8 cannot wrap even for a length of 0xFFFFFFFF.
    const uint64_t h = uint64_t(bytes[4]) | uint64_t(bytes[5]) << 8 | uint64_t(bytes[6]) << 16 | uint64_t(bytes[7]) << 24;
    if (bytes.size() < h + 8) return fail("the header is cut short");

    Bytes header(bytes.data() + 8, h);
    file.kept.header_kind = header.U32();
    if (file.version[2] > '0') file.save_time = header.U32();
    file.header_instructions = Str32(header, &file.kept.header_bare_nul);
    if (!file.header_instructions.empty()) file.kept.header_bare_nul = 0;
    file.kept.header_extra = header.U32();
    file.header_players = header.U32();

    Inflation inflation(bytes.data() + 8 + h, bytes.size() - 8 - h);
    std::vector<uint8_t> window;
    Bytes in;
    in.source = &inflation;
    in.window = &window;
    // Asks for a first byte, to tell data that does not inflate at all from a body that is damaged
    // later on.
    in.Need(1);
    if (!in.ok && inflation.produced == 0) return fail(inflation.too_large ? kTooLarge : kNoInflate);
    in = Bytes();
    in.source = &inflation;
    in.window = &window;
    // The new cursor starts at the front of the bytes the trial already inflated; without this
    // they would be lost, as the stream does not go back.
    in.data = window.data();
    in.size = window.size();

    file.next_unit_id = in.U32();
    file.kept.body_version = std::bit_cast<float>(in.U32());
    // The layout tests in the sections use this whole number, so 1.22 is compared as 122.
    file.body_version_hundredths = RoundHalfAway(double(file.kept.body_version) * 100.0);
    bool read = false;
    // Nothing is read here, but the function does not return yet: the stream still has to be
    // inflated to the end to choose the reason.
    if (!in.ok) {
    } else if (file.body_version_hundredths < 114) {
        in.Fail("player data older than 1.14 (Realm Saga) is not read");
    } else {
        // One budget serves all the triggers of the file, so many small ones are limited just like
        // a few large ones.
        uint64_t budget = trigger_memory;
        ReadPlayerData(in, file);
        read = Section(in, "damaged player data");
        // The units are read even after a bad map; the cursor has failed by then, and the one
        // check afterwards reports the map's reason.
        if (read) ReadMap(in, file), ReadUnits(in, file, number), read = Section(in, "damaged units");
        if (read) ReadPlayerSettings(in, file, number), read = Section(in, "damaged player settings");
        if (read) read = ReadTriggers(in, file, number, budget);
    }
    // The whole stream is inflated (into the window, which forgets it) before a section's failure is
    // believed: a body that does not inflate or is too large says so whatever its sections held.
    bool left_over = in.ok && in.pos < in.size;
    while (inflation.CanGo()) {
        window.clear();
        if (inflation.More(window, size_t(1) << 18) > 0) left_over = true;
    }
    // The order of these tests sets which reason wins: faults of the stream, then those of a
    // section, then surplus bytes.
    if (inflation.too_large) return fail(kTooLarge);
    if (inflation.broken) return fail(kNoInflate);
    if (!in.ok) return fail(in.why ? in.why : kCutShort);
    if (!read) return fail("damaged triggers");
    if (left_over) return fail("bytes left over after the triggers");
    // The caller's File is replaced only here, after the last test has passed.
    out = std::move(file);
    return true;
}

bool Load(const std::string& path, int index, File& out, std::string* reason) {
    std::vector<uint8_t> bytes;
    // An index of 0 or more picks a scenario inside a campaign file; a negative one means the path
    // is itself a scenario.
    if (index >= 0) {
        if (!ReadCampaignScenario(path, index, bytes, reason)) return false;
    } else if (!ReadWhole(path, kMostScenarioBytes, bytes, reason)) {
        return false;
    }
    return Read(bytes, out, reason);
}

bool ReadWhole(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string* reason) {
    const char* why = nullptr;
    if (Save::ReadBytes(path, out, limit, &why)) return true;
    // Only excess size is told apart; other failures are reported as a file that cannot be opened.
    if (reason) *reason = why == Save::kTooLarge ? "the file is too large" : "cannot open the file";
    return false;
}

// Gives the file with its header unchanged and its body inflated. The version is not checked, so
// files that Read refuses can still be expanded.
bool Expand(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (bytes.size() < 8) return fail("not a scenario");
    const uint64_t h = uint64_t(bytes[4]) | uint64_t(bytes[5]) << 8 | uint64_t(bytes[6]) << 16 | uint64_t(bytes[7]) << 24;
    if (bytes.size() < h + 8) return fail("the header is cut short");
    // Starts with the version text, the length word and the h header bytes; the body is inflated
    // into the same vector, and out changes only on success.
    std::vector<uint8_t> expanded(bytes.begin(), bytes.begin() + ptrdiff_t(h + 8));
    const char* why = nullptr;
    if (!InflateAll(bytes.data() + 8 + h, bytes.size() - 8 - h, expanded, &why)) return fail(why);
    out = std::move(expanded);
    return true;
}

// Prefers the string table's text for the id; a negative id or an empty entry falls back to the
// text stored in the file.
std::string Show(const std::string& stored, int32_t id) {
    if (id >= 0) {
        const std::string& text = Core::Strings::Get(id);
        if (!text.empty()) return text;
    }
    return stored;
}

} // namespace Scenario
