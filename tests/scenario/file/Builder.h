// Scenario files made for the tests and the benchmark, byte by byte from the file layout's tables (not
// from the reader), with the record a correct reader must make of them alongside. The body is
// compressed by zlib itself (raw DEFLATE). Knobs damage one field at a time.
//
//   Recipe    what to build: version text, body and trigger versions, sizes, and the damage knobs
//   Build     the file's bytes, and (when asked) the expected Scenario::File
//   Body      the inflated body alone
//   Deflate   raw DEFLATE of bytes at a level
//   FirstDifference   the first member in which two records differ (empty when equal)
#pragma once

#include "core/Fixed32.h"
#include "scenario/file/Model.h"

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace fm_test::scenario {

// The defaults describe a sound "1.18" file with an 8 by 6 map, nine object lists and two
// triggers. BodyBuilder keeps a reference to the recipe, so it must outlive the builder. Several
// damage knobs change only the bytes and leave the expected record as it was, so that record is
// not a result to compare with once such a knob is set.
struct Recipe {
    std::string version = "1.18";
    // Whole numbers let the version gates compare exactly, as in V() >= 122; the floating-point
    // value is made only when it is written.
    int body = 122;     // hundredths; stored as the float body / 100
    int trigger = 16;   // tenths; stored as the double trigger / 10
    uint32_t width = 8, height = 6;
    // Lists 0 to 8 become the units of players[0] to players[8]. Further lists are written to the
    // body but have no place in the expected record.
    uint32_t lists = 9;              // object lists
    uint32_t units_per_list = 3;     // in lists 0 to 8; further lists hold 2
    bool instructions_map = true;
    int triggers = 2;
    uint32_t included_files = 1;     // pairs in the included-file list (1.18 and later)
    bool block = true;               // the 396-byte block (1.18 and later)
    // Damage: each default leaves the file sound.
    int32_t separator[4] = {-99, -99, -99, -99};  // stockpiles, victory conditions, allied victories, view
    uint16_t map_bits = 8;
    uint32_t map_header = 40;
    uint32_t map_colours = 3;  // colours used as stored; 0 means 256 entries follow
    uint16_t stance_count = 9;
    uint32_t victory_conditions = 2;
    std::optional<uint32_t> list_length;      // overrides the first list's count (nothing written for it)
    std::optional<uint32_t> trigger_count;    // overrides the written trigger count
    std::optional<uint32_t> effect_count;     // of the first trigger (nothing written for it)
    std::optional<uint32_t> condition_count;
    uint32_t effect_fields = 23;              // when the trigger version carries counts
    uint32_t condition_fields = 16;
    std::optional<uint32_t> name_length;      // the first trigger's name length, as stored
    std::optional<int32_t> selected_count;    // of the first effect
    // These zero bytes follow the trigger section and are added before the cut is applied, so a
    // cut counts them too.
    uint32_t padding = 0;                     // bytes after the section
    std::optional<size_t> cut;                // the body ends after this many bytes
    // Every byte as the writer puts it (for a "1.18" file of body 1.2 and trigger version 1.6): flags
    // 0 or 1, whole resource floats, the stance tables and allied bytes made from the stances, texts
    // with their terminators, zero third tile bytes, the kept stockpile words equal to the players'.
    bool canonical = false;
};

// Numbers go out low byte first whatever the host's byte order, because the bytes are picked by
// shifting. U32(0x0A0B0C0D) gives 0D 0C 0B 0A. Higher bits that do not fit the width are dropped.
class Writer {
  public:
    std::string bytes;
    void U8(uint32_t v) { bytes += char(v & 0xFF); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    // The low half goes first, so the eight bytes form a little-endian double: 1.0 ends in F0 3F.
    void F64(double v) {
        const auto b = std::bit_cast<uint64_t>(v);
        U32(uint32_t(b)), U32(uint32_t(b >> 32));
    }
    void Raw(const std::string& s) { bytes += s; }
    void Zeros(size_t n) { bytes.append(n, '\0'); }
    // The length counts bytes and no terminator is added; callers append one where the field
    // should hold it. The text must be shorter than 65536 bytes, since only 16 bits of the length
    // are stored.
    void Str16(const std::string& s) { U16(uint32_t(s.size())), Raw(s); }
    void Str32(const std::string& s) { U32(uint32_t(s.size())), Raw(s); }
};

inline std::string Deflate(const std::string& in, int level = 6) {
    z_stream zs{};
    // The negative window size asks zlib for raw DEFLATE, without the zlib header and checksum.
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    // The bound depends on the settings just given, so it is asked for after the init. With that
    // much room a single Z_FINISH call must reach the end of the stream, and anything else aborts.
    std::string out(deflateBound(&zs, uLong(in.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
    // The buffer was sized for the worst case, so it is cut back to the bytes produced; total_out
    // is read before deflateEnd releases the stream.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// "Name é 3" in the file's code page, and its UTF-8.
inline std::string Cp(const std::string& stem, int i) { return stem + " \xE9 " + std::to_string(i); }
// The single byte E9 becomes the pair C3 A9. The blank after it also ends the hex escape, which
// would otherwise take in a following hex digit.
inline std::string Utf(const std::string& stem, int i) { return stem + " \xC3\xA9 " + std::to_string(i); }

// A float of the file and the exact fixed-point value it stands for (multiples of 1/16 here).
inline float Sixteenths(int n) { return float(n) / 16.0f; }
// One whole unit is 2^32, so a sixteenth is 2^28. For n = 24 the float is 1.5 and the fixed value
// 24 * 2^28 = 1.5 * 2^32, with no rounding on either side.
inline Core::Fixed32 SixteenthsFixed(int n) { return Core::Fixed32{int64_t(n) * (int64_t{1} << 28)}; }

// Each section method appends to w and fills f side by side, so a change to what is written needs
// the matching change to the record. A builder serves for one body: All() only appends, and a
// second call would add another body after the first.
class BodyBuilder {
  public:
    explicit BodyBuilder(const Recipe& r) : r_(r) {}

    Writer w;
    Scenario::File f;  // what the reader must make of it
    size_t map_at = 0;  // where the map section starts in the body

    // The calls follow the order of the sections in the body and must stay so, as no section is
    // found by an offset. The cut comes last and shortens only the bytes, so f still describes the
    // full body.
    void All() {
        f.version = r_.version;
        Head();
        PlayerData();
        map_at = w.bytes.size();
        Map();
        Objects();
        Settings();
        Triggers();
        w.Zeros(r_.padding);
        if (r_.cut && *r_.cut < w.bytes.size()) w.bytes.resize(*r_.cut);
    }

  private:
    const Recipe& r_;
    int V() const { return r_.body; }
    // Turns the version text into a number that can be compared, for the parts whose layout
    // follows the text and not the body version. "1.18" gives 1130, and a text not listed here
    // gives 1160.
    int Number() const {
        const std::string& v = r_.version;
        if (v == "1.14" || v == "1.15" || v == "1.16") return 1120;
        if (v == "1.17" || v == "1.18") return 1130;
        if (v == "1.19") return 1135;
        if (v == "1.20" || v == "1.21") return 1140;
        return 1160;
    }
    // Slots count from 0 and players from 1, so Slot(i) and f.players[i + 1] are the same seat for
    // i below 8. Slots 8 to 15 have no player, and their values live in the slot alone.
    Scenario::Kept::Slot& Slot(int i) { return f.kept.slots[size_t(i)]; }

    void Head() {
        w.U32(4242);
        f.next_unit_id = 4242;
        const float body = float(r_.body) / 100.0f;
        w.F32(body);
        f.kept.body_version = body;
        f.body_version_hundredths = r_.body;
    }

    void PlayerData() {
        auto& p = f.players;
        for (int i = 0; i < 16; ++i) {  // 1: names of 256 bytes
            // The name field has a fixed size: raw_name keeps all 256 bytes with the zeros, while
            // the player's name is the converted text before the first zero.
            std::string name = Cp("Slot", i);
            name.resize(256, '\0');
            w.Raw(name);
            Slot(i).raw_name = name;
            if (i < 8) p[size_t(i) + 1].name = Utf("Slot", i);
        }
        if (V() >= 116)  // 2
            for (int i = 0; i < 16; ++i) {
                w.I32(9000 + i);
                (i < 8 ? p[size_t(i) + 1].name_id : Slot(i).name_id) = 9000 + i;
            }
        for (int i = 0; i < 16; ++i) {  // 3: seats
            // Slots 9 and 10 hold 7 and 3 in their flags. Slots without a player keep the stored
            // word, so a reader that reduces these to 1 is caught, whereas the players' flags
            // become plain true or false.
            const uint32_t active = i < 4 ? 1 : (i == 9 ? 7 : 0), human = i == 0 ? 1 : (i == 10 ? 3 : 0);
            w.U32(active), w.U32(human), w.U32(uint32_t(i + 1)), w.U32(40 + uint32_t(i));
            Slot(i).seat_extra = 40 + uint32_t(i);
            if (i < 8) {
                p[size_t(i) + 1].active = active != 0;
                p[size_t(i) + 1].human = human != 0;
                p[size_t(i) + 1].civ = i + 1;
            } else {
                Slot(i).active = active, Slot(i).human = human, Slot(i).civ = uint32_t(i + 1);
            }
        }
        w.U8(5), w.U16(2), w.U16(77), w.U32(123456);  // 4 to 7
        f.kept.seat_tail_byte = 5, f.kept.seat_tail_word = 77, f.kept.seat_tail_long = 123456;
        std::string records;
        // The 56 values run from 0 to 165 without repeating, so a block read from the wrong offset
        // cannot match.
        for (int k = 0; k < 56; ++k) records += char(k * 3);
        w.Raw(records);  // 8
        f.kept.seat_tail_records = records;
        w.Str16("scenario\xE9.scx");  // 9
        f.name = "scenario\xC3\xA9.scx";
        if (V() >= 116)
            for (int t = 0; t < 5; ++t) w.I32(700 + t), f.texts[size_t(t)].string_id = 700 + t;  // 10
        if (V() >= 122) w.I32(705), f.texts[5].string_id = 705;  // 11
        const int texts = V() >= 122 ? 6 : 5;
        for (int t = 0; t < texts; ++t) {  // 12, 13: text 3 is a lone terminator, text 1 empty
            if (t == 3) {
                // A text of one zero byte and a text of length 0 both read as empty; bare_nul
                // records which of the two was stored.
                w.Str16(std::string(1, '\0'));
                f.texts[3].bare_nul = 1;
            } else if (t == 1) {
                w.Str16("");
            } else {
                w.Str16(Cp("Text", t) + std::string(1, '\0'));
                f.texts[size_t(t)].text = Utf("Text", t);
            }
        }
        for (int c = 0; c < 4; ++c) w.Str16("movie" + std::to_string(c)), f.cinematics[size_t(c)] = "movie" + std::to_string(c);
        const uint32_t flag = r_.instructions_map ? 1 : 0;  // 15
        w.U32(flag), w.U32(5), w.U32(3), w.U16(1);
        f.kept.map_flag = flag, f.kept.map_width = 5, f.kept.map_height = 3, f.kept.map_word = 1;
        if (flag) InstructionsMap();  // 16
        // These names are written here but put into the record only in step 20, together with the
        // scripts they belong to.
        for (int i = 0; i < 16; ++i) w.Str16(Cp("Script", i));  // 17
        for (int i = 0; i < 16; ++i) w.Str16(Cp("Second", i)), Slot(i).name2 = Utf("Second", i);  // 18
        for (int i = 0; i < 16; ++i) w.Str16(Cp("Third", i)), Slot(i).name3 = Utf("Third", i);  // 19
        for (int i = 0; i < 16; ++i) {  // 20
            // The three lengths come first and then the three contents. Slot 5 gets "ff", "F" and
            // an empty script, lengths 2, 1 and 0. The script keeps its E9 byte as stored and is
            // not turned into UTF-8.
            const std::string a(size_t(i % 3), char('a' + i)), b(size_t(i % 2), char('A' + i));
            const std::string c = i % 4 == 0 ? "(defrule \xE9)" : "";
            w.U32(uint32_t(a.size())), w.U32(uint32_t(b.size())), w.U32(uint32_t(c.size()));
            w.Raw(a), w.Raw(b), w.Raw(c);
            Slot(i).blob1 = a, Slot(i).blob2 = b;
            if (i < 8) p[size_t(i) + 1].ai_script = c, p[size_t(i) + 1].ai_name = Utf("Script", i);
            else Slot(i).ai_script = c, Slot(i).ai_name = Utf("Script", i);
        }
        if (V() != 114)  // 21
            for (int i = 0; i < 16; ++i) w.U8(uint32_t(i % 3)), (i < 8 ? p[size_t(i) + 1].ai_type : Slot(i).ai_type) = uint8_t(i % 3);
        w.I32(r_.separator[0]);  // 22
        for (int i = 0; i < 16; ++i) {  // 23
            const int words = V() >= 117 ? 6 : 4;
            for (int k = 0; k < words; ++k) {
                // Canonical: players' stone, wood, food and gold (the object section's resources) first.
                const uint32_t canonical[4] = {uint32_t(-1), 200, uint32_t(101 + i), uint32_t(i + 1)};
                // The canonical values must equal what Objects() writes for player i + 1: slot 0
                // gets -1, 200, 101 and 1, matching stone -1, wood 200, food 101 and gold 1.
                // Otherwise the words are just distinct, such as 302 for slot 3, word 2.
                const uint32_t word = r_.canonical && i < 8 && k < 4 ? canonical[k] : uint32_t(100 * i + k);
                w.U32(word), Slot(i).stockpiles[size_t(k)] = word;
            }
            if (V() >= 124) w.U32(0xDEAD);
        }
        w.I32(r_.separator[1]);  // 24
        // The record has a different order: the eighth word, 4, comes first as the mode, and 11,
        // 12 and 13 go to victory_extra. The seventh word is a flag, so a stored 5 must be read as
        // 1.
        const uint32_t victory[10] = {0, 11, 3, 12, 40, 13, r_.canonical ? 1u : 5u, 4, 900, 3600};
        for (uint32_t v : victory) w.U32(v);  // 25
        f.victory = {4, 0, 3, 40, 1, 900, 3600};
        f.kept.victory_extra = {11, 12, 13};
        // The canonical table repeats the stances that Settings() writes, (i + j) % 4, so players
        // 1 and 2 get 3. Otherwise it is all zeros, which exposes a reader that takes the stances
        // from here.
        for (int i = 1; i <= 16; ++i)  // 26: the players' stances, 3 elsewhere
            for (int j = 1; j <= 16; ++j) w.U32(r_.canonical && i <= 8 && j <= 8 && i != j ? uint32_t((i + j) % 4) : r_.canonical ? 3u : 0u);
        for (int i = 0; i < 16; ++i) {  // 27
            std::string block(720, char(i));
            w.Raw(block);
            Slot(i).diplomacy_bytes = block;
        }
        w.I32(r_.separator[2]);  // 28
        for (int i = 0; i < 16; ++i) {  // 29
            // The plain form stores 2, so players must reduce it to 1 while slots 8 and up keep
            // the 2.
            const uint32_t allied = i % 2 ? (r_.canonical ? 1u : 2u) : 0u;
            w.U32(allied);
            if (i < 8) p[size_t(i) + 1].allied_victory = allied != 0;
            else Slot(i).allied_victory = allied;
        }
        Disables();  // 30
        w.U32(31), w.U32(32), w.U32(1);  // 31, 32
        f.kept.disables_extra = {31, 32};
        f.all_techs = 1;
        for (int i = 0; i < 16; ++i) w.I32(i % 4), (i < 8 ? p[size_t(i) + 1].age : Slot(i).age) = i % 4;  // 33
        w.I32(r_.separator[3]);  // 34
        if (V() >= 119) w.I32(3), w.I32(4), f.view_x = 3, f.view_y = 4;  // 35
        if (V() >= 121) w.U32(0xBEEF);  // 36
        if (V() >= 124) w.Zeros(16);    // 37
    }

    void InstructionsMap() {
        Writer m;
        m.U32(r_.map_header), m.U32(0), m.U32(uint32_t(-3)), m.U16(1), m.U16(r_.map_bits), m.U32(0), m.U32(0);
        m.U32(2835), m.U32(2835), m.U32(r_.map_colours), m.U32(0);
        const uint32_t entries = r_.map_colours ? r_.map_colours : 256;
        for (uint32_t k = 0; k < entries; ++k) {
            // Only the low 24 bits belong to the expected colour. The first entry is FF102030 and
            // the second wraps round to 00132537, so the top byte varies and must be dropped.
            const uint32_t q = 0xFF102030u + k * 0x01030507u;
            m.U32(q), f.instructions_map.palette.push_back(q & 0xFFFFFF);
        }
        // The pixels are 5 by 3 with no padding between rows, and the values 0 to 2 stay within
        // the default three colours.
        for (int k = 0; k < 15; ++k) m.U8(uint32_t(k % 3)), f.instructions_map.pixels.push_back(uint8_t(k % 3));
        f.instructions_map.width = 5;  // stored 0: the map's width
        f.instructions_map.height = 3;
        w.Raw(m.bytes);
        f.kept.map_bytes = m.bytes;
    }

    void Disables() {
        struct List {
            int length;
            bool counted;
        };
        // The body version picks the layout: one list of 20 or 30 without counts up to 117, then
        // three lists with counts. At the default 122 they hold 30, 30 and 20 ids per slot.
        // Without counts only the slots' arrays are filled and the players' lists stay empty.
        std::vector<List> lists;
        if (V() == 114) lists = {{20, false}};
        else if (V() <= 117) lists = {{30, false}};
        else if (V() <= 122) lists = {{30, true}, {30, true}, {20, true}};
        else if (V() <= 129) lists = {{30, true}, {30, true}, {20, true}};
        else lists = {{60, true}, {60, true}, {60, true}};
        if (V() >= 123) w.U32(0x5151);
        for (size_t l = 0; l < lists.size(); ++l) {
            const int length = lists[l].length;
            // Slot 2 claims more than its array holds; slot 1 none.
            auto count = [&](int i) { return i == 2 ? uint32_t(length + (r_.canonical ? 0 : 20)) : i == 1 ? 0u : uint32_t(i % 5); };
            // The sixteen counts of a list come before its sixteen arrays, and each array is
            // written at full length whatever its count says.
            if (lists[l].counted)
                for (int i = 0; i < 16; ++i) w.U32(count(i));
            for (int i = 0; i < 16; ++i) {
                std::vector<int32_t> ids;
                // The id tells where it came from: entry 2 of slot 2 in the second list is 2000 +
                // 100 + 2 = 2102.
                for (int k = 0; k < length; ++k) ids.push_back(int32_t(1000 * (int(l) + 1) + 50 * i + k));
                for (int32_t id : ids) w.I32(id);
                auto& slot = Slot(i);
                (l == 0 ? slot.disabled_techs : l == 1 ? slot.disabled_units : slot.disabled_buildings) = ids;
                if (!lists[l].counted) continue;
                if (i < 8) {
                    auto& player = f.players[size_t(i) + 1];
                    auto& used = l == 0 ? player.disabled_techs : l == 1 ? player.disabled_units : player.disabled_buildings;
                    // A count beyond the array is limited to its length: slot 2 claims 50 of 30
                    // ids, and player 3 must end up with 30.
                    used.assign(ids.begin(), ids.begin() + std::min<ptrdiff_t>(count(i), length));
                } else {
                    slot.disabled_counts[l] = count(i);
                }
            }
        }
    }

    void Map() {
        w.U32(r_.width), w.U32(r_.height);
        f.width = r_.width, f.height = r_.height;
        for (uint32_t y = 0; y < r_.height; ++y)
            for (uint32_t x = 0; x < r_.width; ++x) {
                // The factors for x and y differ, so a reader that swaps them is caught. Tile (5,
                // 2) has terrain (35 + 6) % 41 = 0 and level 7 % 5 = 2. The third byte has no
                // place in the record.
                const uint8_t terrain = uint8_t((x * 7 + y * 3) % 41), level = uint8_t((x + y) % 5);
                w.U8(terrain), w.U8(level), w.U8(r_.canonical ? 0 : 0xAA);
                f.terrain.push_back(terrain), f.elevation.push_back(level);
            }
    }

    void Objects() {
        w.U32(r_.lists);
        f.kept.unit_sections = r_.lists;
        for (int p = 1; p <= 8; ++p) {
            // 100.5 food, 200.25 wood, -0.5 stone, p gold
            if (r_.canonical) w.F32(100.0f + float(p)), w.F32(200.0f), w.F32(-1.0f), w.F32(float(p));
            else w.F32(100.5f + float(p)), w.F32(200.25f), w.F32(-0.5f), w.F32(float(p));
            // Fractions are rounded down, not towards zero: for player 1 the stored 101.5, 200.25
            // and -0.5 become 101, 200 and -1.
            f.players[size_t(p)].stockpiles = {100 + p, 200, -1, p};
            auto& extra = Slot(p - 1).resource_extra;
            // The number of extra words depends on the version: one, two or three. With a single
            // word it belongs in the second place, and where zeros follow, they are not recorded.
            if (Number() == 1120) w.U32(61), extra[1] = 61;
            else if (Number() == 1130) w.U32(60), w.U32(61), extra = {60, 61};
            else if (Number() == 1160) w.U32(60), w.U32(0), w.U32(0), extra[0] = 60;
            else w.U32(60), w.U32(61), w.U32(0), extra = {60, 61};
        }
        const bool frame = r_.version != "1.14";
        const bool keep_zero = r_.version == "1.21" || r_.version == "1.22";
        int32_t id = 0;
        for (uint32_t list = 0; list < r_.lists; ++list) {
            // Only the overriding count is written, so a reader that trusts it takes the following
            // lists as units of this one.
            if (list == 0 && r_.list_length) {
                w.U32(*r_.list_length);
                continue;
            }
            const uint32_t n = list <= 8 ? r_.units_per_list : 2;
            w.U32(n);
            for (uint32_t k = 0; k < n; ++k, ++id) {
                Scenario::Unit u;
                // Positions are whole sixteenths, which a float holds exactly. Unit 4, the second
                // in list 1, has sx = 16 + 8 + 4 = 28, or 1.75, and sy = 13, or 0.8125.
                const int sx = 16 * int(k) + 8 + id, sy = 3 * id + 1, sr = id % 50;
                u.x_bits = std::bit_cast<uint32_t>(Sixteenths(sx)), u.x = SixteenthsFixed(sx);
                u.y_bits = std::bit_cast<uint32_t>(Sixteenths(sy)), u.y = SixteenthsFixed(sy);
                u.z_bits = 0, u.z = Core::Fixed32{0};
                u.rotation_bits = std::bit_cast<uint32_t>(Sixteenths(sr)), u.rotation = SixteenthsFixed(sr);
                u.id = id;
                u.type = 0x8000 + id % 0x8000;  // above 32767: widened unsigned
                u.state = 2;
                u.frame = frame ? id % 7 : 0;
                const uint32_t garrison = k == 0 ? 0u : uint32_t(id - 1);
                // Versions "1.21" and "1.22" keep a stored 0, while the others turn it into -1.
                // That applies to unit 1 as well, whose garrison value is the id of unit 0.
                u.garrison = garrison == 0 && !keep_zero ? -1 : int32_t(garrison);
                w.U32(u.x_bits), w.U32(u.y_bits), w.U32(u.z_bits), w.U32(uint32_t(u.id)), w.U16(uint32_t(u.type));
                w.U8(u.state), w.U32(u.rotation_bits);
                if (frame) w.U16(uint32_t(u.frame));
                w.U32(garrison);
                if (list <= 8) f.players[list].units.push_back(u);
            }
        }
    }

    void Settings() {
        w.U32(9);
        f.kept.settings_count = 9;
        for (int p = 1; p <= 8; ++p) {
            auto& s = f.kept.settings[size_t(p) - 1];
            auto& player = f.players[size_t(p)];
            const std::string name = "Seat\xE9" + std::to_string(p);
            w.U16(uint32_t(name.size())), w.Raw(name);
            s.raw_name = name;
            w.F32(Sixteenths(16 * p + 8)), w.F32(Sixteenths(-4 * p));
            player.camera_x = SixteenthsFixed(16 * p + 8), player.camera_y = SixteenthsFixed(-4 * p);
            w.U16(uint32_t(p)), w.U16(uint32_t(p * 2));
            s.word1 = uint16_t(p), s.word2 = uint16_t(p * 2);
            // The plain form stores 1 for each player, although the record takes the flag from
            // PlayerData(): player 1 has 1 here but false in the record.
            w.U8(r_.canonical ? uint32_t(p % 2 == 0) : 1u);  // the allied victory of player p
            w.U16(r_.stance_count);
            for (int k = 0; k < 9; ++k) w.U8(uint32_t((p + k) % 4)), player.stances[size_t(k)] = uint8_t((p + k) % 4);
            for (int j = 0; j < 9; ++j) {
                const int stance = (p + j) % 4;
                // The canonical second table is derived from the stances: 0 for entry 0, 1 for the
                // player itself, then 2, 3 or 4 for stance 0, 1 or higher. Player 1 gets 0, 1, 4,
                // 2, 3, 4, 4, 2, 3.
                w.U32(!r_.canonical ? 0u : j == 0 ? 0u : j == p ? 1u : stance == 0 ? 2u : stance == 1 ? 3u : 4u);
            }
            w.I32(p + 10), player.colour = p + 10;
            Writer tail;
            // The three versions are spread over the players so that one file has every tail
            // length. With two conditions and version text "1.18" the tails take 97, 105 and 113
            // bytes.
            const float victory_version = p % 3 == 0 ? 0.9f : p % 3 == 1 ? 1.0f : 2.0f;
            tail.F32(victory_version), tail.U32(r_.victory_conditions), tail.U8(0);
            // At most 200 conditions are written, so a huge damaged count does not make a huge
            // body.
            for (uint32_t c = 0; c < r_.victory_conditions && c < 200; ++c)
                for (int k = 0; k < 11; ++k) tail.U32(c * 11 + uint32_t(k));
            const int t = victory_version == 0.9f ? 9 : victory_version == 1.0f ? 10 : 20;
            if (t > 9) tail.U32(1), tail.U32(2);
            if (t > 9 && t != 10) tail.U32(3), tail.U32(4);
            if (Number() == 1135 || Number() == 1160) tail.U32(5);
            w.Raw(tail.bytes);
            s.tail = tail.bytes;
        }
    }

    void Triggers() {
        const int t = r_.trigger;
        const double version = double(t) / 10.0;
        w.F64(version);
        f.kept.trigger_version = version;
        f.trigger_version_tenths = t;
        if (t > 14) w.U8(7), f.trigger_byte = 7;
        // The override changes only the stored number; the triggers written and expected still
        // follow r_.triggers.
        const uint32_t count = r_.trigger_count.value_or(uint32_t(r_.triggers));
        w.U32(count);
        f.triggers.resize(size_t(r_.triggers));
        for (int k = 0; k < r_.triggers; ++k) Trigger(k, f.triggers[size_t(k)]);
        if (t > 13) {
            // The order is reversed, 1 then 0 for two triggers, so a reader that ignores the
            // stored order is caught.
            for (int k = 0; k < r_.triggers; ++k) w.I32(r_.triggers - 1 - k), f.trigger_order.push_back(r_.triggers - 1 - k);
        }
        if (Number() >= 1130 && r_.version != "1.17") {
            // Both presence flags come first, and the block precedes the file list. The list is
            // kept as raw bytes, including its count.
            w.U32(r_.included_files ? 1 : 0), w.U32(r_.block ? 1 : 0);
            f.kept.files_present = r_.included_files ? 1 : 0;
            f.kept.block_present = r_.block ? 1 : 0;
            if (r_.block) {
                std::string block(396, '\x3C');
                w.Raw(block), f.kept.block = block;
            }
            if (r_.included_files) {
                Writer list;
                list.U32(r_.included_files);
                for (uint32_t k = 0; k < r_.included_files; ++k) list.Str32("file" + std::to_string(k)), list.Str32("body\xE9");
                w.Raw(list.bytes), f.kept.included_files = list.bytes;
            }
        }
    }

    void Trigger(int k, Scenario::Trigger& tr) {
        const int t = r_.trigger;
        tr.enabled = k % 2 == 0, tr.looping = 1, tr.description_id = 300 + k, tr.objective = 1;
        tr.objective_order = k * 10;
        const std::string end = r_.canonical ? std::string(1, '\0') : std::string();
        // The plain form stores 9, 5 and 2 where the record has 1, so a reader must treat any
        // nonzero flag as set.
        w.U32(k % 2 == 0 ? (r_.canonical ? 1u : 9u) : 0u), w.U8(r_.canonical ? 1 : 5), w.I32(300 + k), w.U8(r_.canonical ? 1 : 2), w.I32(k * 10);
        if (t > 15) w.I32(-7), tr.spare = -7;
        w.Str32(Cp("Objective", k) + end), tr.description = Utf("Objective", k);
        if (k == 0 && r_.name_length) {
            // Nothing of this trigger follows the overriding length, so the next trigger's bytes
            // stand where the name should be. The effect and condition counts below end the
            // trigger in the same way.
            w.U32(*r_.name_length);
            return;
        }
        w.Str32(Cp("Trigger", k) + std::string(1, '\0')), tr.name = Utf("Trigger", k);
        const uint32_t effects = 2, conditions = 2;
        if (k == 0 && r_.effect_count) {
            w.U32(*r_.effect_count);
            return;
        }
        w.U32(effects);
        for (uint32_t e = 0; e < effects; ++e) Effect(k, int(e), tr.effects.emplace_back());
        if (t > 12) {
            w.I32(1), w.I32(0), tr.effect_order = {1, 0};
        }
        if (k == 0 && r_.condition_count) {
            w.U32(*r_.condition_count);
            return;
        }
        w.U32(conditions);
        for (uint32_t c = 0; c < conditions; ++c) Condition(k, int(c), tr.conditions.emplace_back());
        if (t > 12) w.I32(0), w.I32(1), tr.condition_order = {0, 1};
    }

    void Effect(int k, int e, Scenario::Effect& ef) {
        const int t = r_.trigger;
        ef.kind = (k * 5 + e) % 24;
        w.I32(ef.kind);
        // Up to trigger version 1.0 there are 16 fields and no stored count; later versions write
        // the count first.
        const uint32_t fields = t > 10 ? r_.effect_fields : 16;
        if (t > 10) w.U32(fields);
        const int32_t selected = (k == 0 && e == 0 && r_.selected_count) ? *r_.selected_count : 2;
        for (uint32_t i = 0; i < fields; ++i) {
            const int32_t value = i == 4 ? selected : int32_t(10 * e + i);
            w.I32(value);
            // The record has 23 fields, so surplus ones are written but not stored, and the index
            // stays in range.
            if (i < 23) Scenario::Field(ef, int(i)) = value;
        }
        if (e == 0) w.Str32(std::string(1, '\0')), ef.text_bare_nul = 1;
        else w.Str32(Cp("Say", k) + (r_.canonical ? std::string(1, '\0') : std::string())), ef.text = Utf("Say", k);
        // The length 10 takes in the literal's own terminator after the nine letters, as the
        // canonical form needs.
        w.Str32(e == 1 ? "" : r_.canonical ? std::string("sound.wav", 10) : std::string("sound.wav"));
        ef.sound_file = e == 1 ? "" : "sound.wav";
        // Ids follow only from trigger version 1.2 on, if field 4 is present and positive. A
        // selected count of -1 is therefore stored with no ids after it.
        if (t > 11 && fields > 4 && selected > 0)
            for (int32_t s = 0; s < selected; ++s) w.I32(500 + s), ef.selected.push_back(500 + s);
    }

    void Condition(int k, int c, Scenario::Condition& co) {
        const int t = r_.trigger;
        co.kind = (k * 3 + c) % 20;
        w.I32(co.kind);
        const uint32_t fields = t > 10 ? r_.condition_fields : 13;
        if (t > 10) w.U32(fields);
        for (uint32_t i = 0; i < fields; ++i) {
            // Values start at 1, so a skipped field does not pass for a stored zero. Field 0 of
            // the second condition is 21.
            const int32_t value = int32_t(20 * c + i + 1);
            w.I32(value);
            if (i < 16) Scenario::Field(co, int(i)) = value;
        }
    }
};

// The whole file: version text, header, raw-deflated body.
inline std::vector<uint8_t> Wrap(const std::string& version, const std::string& body, int level = 6, bool canonical = false) {
    // The header is built on its own because its size in bytes goes before it; the size does not
    // count itself. The plain header takes 28 bytes, the canonical one 29 with the text's
    // terminator. Only the body is compressed.
    Writer header;
    header.U32(2), header.U32(1700000000u), header.Str32(canonical ? std::string("Header \xE9", 9) : "Header \xE9");
    header.U32(17), header.U32(8);
    Writer file;
    file.Raw(version.substr(0, 4));
    file.U32(uint32_t(header.bytes.size()));
    file.Raw(header.bytes);
    file.Raw(Deflate(body, level));
    return std::vector<uint8_t>(file.bytes.begin(), file.bytes.end());
}

// The header's fields as the reader must see them (after a default record).
inline void ExpectHeader(Scenario::File& f) {
    // These values repeat the ones Wrap() writes, so the two must change together.
    f.kept.header_kind = 2;
    f.save_time = 1700000000u;
    f.header_instructions = "Header \xC3\xA9";
    f.kept.header_extra = 17;
    f.header_players = 8;
}

// The body is kept uncompressed beside the file, and map_at is an offset into that body, not into
// the file. With a cut it may lie past the body's end.
struct Built {
    std::vector<uint8_t> file;
    std::string body;
    Scenario::File expect;
    size_t map_at = 0;
};

inline Built Build(const Recipe& r, int level = 6) {
    BodyBuilder b(r);
    b.All();
    // The bytes are compressed and copied before the record is moved out, and the header's fields
    // are added afterwards because the builder knows only the body.
    Built out{Wrap(r.version, b.w.bytes, level, r.canonical), b.w.bytes, std::move(b.f), b.map_at};
    ExpectHeader(out.expect);
    return out;
}

// Names the first member that differs, so a failure says where the reader went wrong.
inline std::string FirstDifference(const Scenario::File& a, const Scenario::File& b) {
    if (a.version != b.version) return "version";
    if (a.body_version_hundredths != b.body_version_hundredths) return "body_version_hundredths";
    if (a.trigger_version_tenths != b.trigger_version_tenths) return "trigger_version_tenths";
    if (a.save_time != b.save_time || a.header_instructions != b.header_instructions || a.header_players != b.header_players) return "header";
    if (a.next_unit_id != b.next_unit_id || a.name != b.name) return "head or name";
    if (a.texts != b.texts) return "texts";
    if (a.cinematics != b.cinematics) return "cinematics";
    if (!(a.instructions_map == b.instructions_map)) return "instructions_map";
    for (size_t p = 0; p < 9; ++p) {
        const auto& x = a.players[p];
        const auto& y = b.players[p];
        // Narrow members are compared before the whole player, so the answer names the units or
        // the disables where it can.
        if (x.units != y.units) return "players[" + std::to_string(p) + "].units";
        if (x.disabled_techs != y.disabled_techs || x.disabled_units != y.disabled_units || x.disabled_buildings != y.disabled_buildings)
            return "players[" + std::to_string(p) + "] disables";
        if (!(x == y)) return "players[" + std::to_string(p) + "]";
    }
    if (!(a.victory == b.victory)) return "victory";
    if (a.all_techs != b.all_techs || a.view_x != b.view_x || a.view_y != b.view_y) return "all_techs or view";
    if (a.width != b.width || a.height != b.height || a.terrain != b.terrain || a.elevation != b.elevation) return "map";
    if (a.trigger_byte != b.trigger_byte) return "trigger_byte";
    // The triggers both records share are compared first, so a damaged one is named before a mere
    // difference in number.
    for (size_t t = 0; t < std::min(a.triggers.size(), b.triggers.size()); ++t)
        if (!(a.triggers[t] == b.triggers[t])) return "triggers[" + std::to_string(t) + "]";
    if (a.triggers.size() != b.triggers.size()) return "trigger count";
    if (a.trigger_order != b.trigger_order) return "trigger_order";
    for (size_t s = 0; s < 16; ++s)
        if (!(a.kept.slots[s] == b.kept.slots[s])) return "kept.slots[" + std::to_string(s) + "]";
    for (size_t s = 0; s < 8; ++s)
        if (!(a.kept.settings[s] == b.kept.settings[s])) return "kept.settings[" + std::to_string(s) + "]";
    if (!(a.kept == b.kept)) return "kept";
    // The full comparison catches a difference in a member that has no check of its own above.
    return a == b ? "" : "somewhere";
}

} // namespace fm_test::scenario
