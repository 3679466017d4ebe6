/*
 * Turns a File into the bytes of a "1.18" scenario file and puts them on disk. Write builds the
 * body in one Out sink, in the fixed order player data, map, objects, player settings, triggers,
 * and the header in a second, then joins version text, header length, header and deflated body.
 * Current values from File are combined with the kept fields, which supply what File does not hold
 * elsewhere. The first failure sticks in the sink and keeps later sections from running. Save
 * writes the result beside the target and renames it into place.
 */
#include "scenario/file/Writer.h"

#include "scenario/file/Deflate.h"
#include "scenario/file/Encoding.h"
#include "scenario/file/Sections.h"

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>

namespace Scenario {

namespace {

constexpr int32_t kSeparatorWriter = -99;
constexpr uint32_t kBodyVersionBits = 0x3F99999Au;  // the float 1.2
constexpr uint32_t kMostUnits = 100000;              // of one player, as the reader takes them
constexpr uint32_t kMostLists = 17;
constexpr uint32_t kMostSide = 1024;

void F32(Out& out, Core::Fixed32 value) { out.U32(Encoding::BitsFromFixed(value)); }

// The stored bits while they still stand for the value, else the float nearest to it.
uint32_t FloatBits(uint32_t stored, Core::Fixed32 value) {
    // Several floats can convert to the same Fixed32, so encoding an unchanged value afresh could
    // alter its bits in the file. Comparing the converted values shows whether the stored bits are
    // still current.
    return Encoding::FixedFromBits(stored) == value ? stored : Encoding::BitsFromFixed(value);
}

void PlayerNames(Out& out, const File& file) {
    for (size_t p = 1; p <= 16; ++p) {
        const Kept::Slot& slot = file.kept.slots[p - 1];
        // The raw field goes back whole while it still decodes to the player's name, which keeps
        // its exact 256 bytes. A changed name, or a raw field of another length, is encoded anew.
        if (p <= 8 && !(slot.raw_name.size() == 256 && Encoding::Utf8(slot.raw_name) == file.players[p].name)) {
            std::string name = Encoding::Cp1252(file.players[p].name);
            // Cutting at 255 leaves room for at least one zero byte: a name of 300 bytes gives 255
            // of them and one zero.
            out.Fixed(std::string_view(name).substr(0, 255), 256);
        } else {
            out.Fixed(slot.raw_name, 256);
        }
    }
}

// Technologies, units and buildings: 16 counts, then 16 arrays of m ids, players' lists over the slots'.
void Disables(Out& out, const File& file) {
    const uint32_t lengths[3] = {30, 30, 20};
    for (size_t list = 0; list < 3; ++list) {
        auto player_list = [&](size_t p) -> const std::vector<int32_t>& {
            const Player& player = file.players[p];
            return list == 0 ? player.disabled_techs : list == 1 ? player.disabled_units : player.disabled_buildings;
        };
        auto slot_list = [&](size_t p) -> const std::vector<int32_t>& {
            const Kept::Slot& slot = file.kept.slots[p - 1];
            return list == 0 ? slot.disabled_techs : list == 1 ? slot.disabled_units : slot.disabled_buildings;
        };
        const uint32_t m = lengths[list];
        // The count is capped at m like the array below, so 35 disabled technologies give a count
        // of 30 and the first 30 ids.
        for (size_t p = 1; p <= 16; ++p)
            out.U32(p <= 8 ? uint32_t(std::min<size_t>(m, player_list(p).size())) : file.kept.slots[p - 1].disabled_counts[list]);
        for (size_t p = 1; p <= 16; ++p) {
            // The kept array is the base and the player's list covers its front. With m = 20, a
            // kept 1, 2, 3 and a player's list 5, 7, the array is 5, 7, 3 and seventeen times -1,
            // while the count says 2.
            std::vector<int32_t> ids = slot_list(p);
            ids.resize(m, -1);
            if (p <= 8) {
                const auto& used = player_list(p);
                std::copy_n(used.begin(), std::min<size_t>(m, used.size()), ids.begin());
            }
            for (int32_t id : ids) out.I32(id);
        }
    }
}

// The body head and the player data.
void WritePlayerData(Out& out, const File& file) {
    const Kept& kept = file.kept;
    const auto& players = file.players;
    const auto& slots = kept.slots;
    out.U32(file.next_unit_id);
    // A version that still reads as 1.20 keeps its exact stored bits; any other is replaced by
    // 1.2, since the body is written in that layout.
    out.U32(file.body_version_hundredths == 120 ? std::bit_cast<uint32_t>(kept.body_version) : kBodyVersionBits);

    PlayerNames(out, file);
    for (size_t p = 1; p <= 16; ++p) out.I32(p <= 8 ? players[p].name_id : slots[p - 1].name_id);
    for (size_t p = 1; p <= 16; ++p) {
        const Kept::Slot& slot = slots[p - 1];
        if (p <= 8) {
            out.U32(players[p].active != 0), out.U32(players[p].human != 0), out.I32(players[p].civ);
        } else {
            out.U32(slot.active), out.U32(slot.human), out.U32(slot.civ);
        }
        out.U32(slot.seat_extra);
    }
    // The records are 28 bytes each and their number goes into a u16: 56 kept bytes are written as
    // 2. A failure does not stop this function, but Write then discards the whole body.
    if (kept.seat_tail_records.size() % 28 != 0) out.Fail("kept seat records that are not whole");
    if (kept.seat_tail_records.size() / 28 > 65535) out.Fail("more kept seat records than the file can count");
    out.U8(kept.seat_tail_byte);
    out.U16(uint32_t(kept.seat_tail_records.size() / 28));
    out.U16(kept.seat_tail_word);
    out.U32(kept.seat_tail_long);
    out.Raw(kept.seat_tail_records);

    Bare16(out, file.name);
    for (size_t t = 0; t < 5; ++t) out.I32(file.texts[t].string_id);
    for (size_t t = 0; t < 5; ++t) Str16(out, Stored(file.texts[t].text, file.texts[t].bare_nul != 0));
    for (const auto& cinematic : file.cinematics) Bare16(out, cinematic);
    out.U32(kept.map_flag), out.U32(kept.map_width), out.U32(kept.map_height), out.U16(kept.map_word);
    // The flag, sizes and word above are written in either case; only the bytes depend on the
    // flag.
    if (kept.map_flag != 0) out.Raw(kept.map_bytes);

    for (size_t p = 1; p <= 16; ++p) Bare16(out, p <= 8 ? players[p].ai_name : slots[p - 1].ai_name);
    for (size_t p = 1; p <= 16; ++p) Bare16(out, slots[p - 1].name2);
    for (size_t p = 1; p <= 16; ++p) Bare16(out, slots[p - 1].name3);
    for (size_t p = 1; p <= 16; ++p) {
        const Kept::Slot& slot = slots[p - 1];
        const ByteRun& script = p <= 8 ? players[p].ai_script : slot.ai_script;
        // Runs of 4 GiB would not fit their counts; the body's own limit refuses them first.
        out.U32(uint32_t(slot.blob1.size())), out.U32(uint32_t(slot.blob2.size())), out.U32(uint32_t(script.size()));
        out.Raw(slot.blob1), out.Raw(slot.blob2), out.Raw(script);
    }
    for (size_t p = 1; p <= 16; ++p) out.U8(p <= 8 ? players[p].ai_type : slots[p - 1].ai_type);

    out.I32(kSeparatorWriter);
    for (size_t p = 1; p <= 16; ++p) {
        const Kept::Slot& slot = slots[p - 1];
        if (p <= 8) {
            const auto& s = players[p].stockpiles;
            // This section stores the first three stockpiles in reverse: 100, 200, 300, 400 goes
            // out as 300, 200, 100, 400. WriteUnits writes the same four again as floats, in plain
            // order.
            out.I32(s[2]), out.I32(s[1]), out.I32(s[0]), out.I32(s[3]);
            out.U32(slot.stockpiles[4]), out.U32(slot.stockpiles[5]);
        } else {
            for (uint32_t word : slot.stockpiles) out.U32(word);
        }
    }

    out.I32(kSeparatorWriter);
    const Victory& victory = file.victory;
    out.U32(victory.conquest != 0), out.U32(kept.victory_extra[0]);
    out.I32(victory.relics), out.U32(kept.victory_extra[1]);
    out.I32(victory.explored), out.U32(kept.victory_extra[2]);
    out.U32(victory.all_conditions != 0), out.I32(victory.mode), out.I32(victory.score), out.I32(victory.time);
    // A full 16 by 16 table, of which only pairs of two different players from 1 to 8 hold real
    // stances. Row 2 takes stances[5] in column 5, but 3 in column 2 (itself) and in column 9.
    for (size_t i = 1; i <= 16; ++i)
        for (size_t j = 1; j <= 16; ++j) out.U32(i <= 8 && j <= 8 && i != j ? players[i].stances[j] : 3u);
    for (const auto& slot : slots) out.Fixed(slot.diplomacy_bytes, 720);

    out.I32(kSeparatorWriter);
    // Written here as a u32 of 0 or 1; WritePlayerSettings stores the same field again as a byte,
    // unnormalised.
    for (size_t p = 1; p <= 16; ++p) out.U32(p <= 8 ? uint32_t(players[p].allied_victory != 0) : slots[p - 1].allied_victory);
    Disables(out, file);
    out.U32(kept.disables_extra[0]), out.U32(kept.disables_extra[1]), out.U32(file.all_techs != 0);
    for (size_t p = 1; p <= 16; ++p) out.I32(p <= 8 ? players[p].age : slots[p - 1].age);
    out.I32(kSeparatorWriter);
    out.I32(file.view_x), out.I32(file.view_y);
}

void WriteMap(Out& out, const File& file) {
    // The reader takes at most 1024 by 1024 tiles; a size of 0 writes none (and reads back refused).
    if (file.width > kMostSide || file.height > kMostSide) {
        out.Fail("a map larger than 1024 by 1024 tiles");
        return;
    }
    out.U32(file.width), out.U32(file.height);
    // The limit above keeps this to 1048576 tiles, or 3 MiB at three bytes each.
    const size_t tiles = size_t(file.width) * file.height;
    out.bytes.reserve(out.bytes.size() + 3 * tiles);
    for (size_t t = 0; t < tiles; ++t) {
        // Terrain or elevation shorter than the map is filled with 0, so the number of bytes
        // always matches the size written before them.
        out.U8(t < file.terrain.size() ? file.terrain[t] : 0);
        out.U8(t < file.elevation.size() ? file.elevation[t] : 0);
        out.U8(0);
    }
}

void WriteUnits(Out& out, const File& file) {
    const Kept& kept = file.kept;
    // As many lists as were read, and never so few that a player's objects would be left out.
    uint32_t lists = kept.unit_sections;
    // With 3 sections read and objects added to player 6, lists becomes 7; players 3 to 5 then get
    // lists too, empty if they have no objects.
    for (uint32_t p = 0; p <= 8; ++p)
        if (!file.players[p].units.empty()) lists = std::max(lists, p + 1);
    if (lists > kMostLists) {
        out.Fail("more than 17 lists of objects");
        return;
    }
    out.U32(lists);
    for (size_t p = 1; p <= 8; ++p) {
        for (size_t r = 0; r < 4; ++r) F32(out, Core::Fixed32::FromInt(file.players[p].stockpiles[r]));
        out.U32(kept.slots[p - 1].resource_extra[0]), out.U32(kept.slots[p - 1].resource_extra[1]);
    }
    for (uint32_t s = 0; s < lists; ++s) {
        // File has no objects for lists past 8, so each is written as an empty one to match the
        // number of lists announced above.
        if (s > 8) {
            out.U32(0);
            continue;
        }
        const auto& units = file.players[s].units;
        if (units.size() > kMostUnits) {
            out.Fail("more than 100000 objects of one player");
            return;
        }
        out.U32(uint32_t(units.size()));
        for (const Unit& u : units) {
            out.U32(FloatBits(u.x_bits, u.x)), out.U32(FloatBits(u.y_bits, u.y)), out.U32(FloatBits(u.z_bits, u.z));
            out.I32(u.id);
            out.U16(uint32_t(u.type) & 0xFFFF);
            out.U8(u.state);
            out.U32(FloatBits(u.rotation_bits, u.rotation));
            out.U16(uint32_t(u.frame) & 0xFFFF);
            // A holder of -1 is written as 0, holder 0 as 0x80000000, and holder 57 as 57.
            out.U32(u.garrison < 0 ? 0u : u.garrison == 0 ? kHolderZero : uint32_t(u.garrison));
        }
    }
}

// The length of a kept victory block in a "1.18" record, read from the block itself: a block kept from
// a "1.19" or "1.22" file ends in one word more, which a "1.18" reader would take for the next record.
size_t VictoryBlockLength(Out& out, const ByteRun& tail) {
    if (tail.size() < 9) {
        out.Fail("a kept victory block that is cut short");
        return 0;
    }
    // Each byte passes through uint8_t because a signed char of 0x80 or more would otherwise
    // spread its sign over the higher bytes.
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(tail[at])) | uint32_t(uint8_t(tail[at + 1])) << 8 | uint32_t(uint8_t(tail[at + 2])) << 16 |
               uint32_t(uint8_t(tail[at + 3])) << 24;
    };
    const int32_t t = RoundHalfAway(double(std::bit_cast<float>(word(0))) * 10.0);
    const uint32_t conditions = word(4);
    // This bound also keeps the length below small, at most 9 + 4400 + 16 bytes.
    if (conditions > 100) {
        out.Fail("a kept victory block with an impossible number of conditions");
        return 0;
    }
    // The 9 bytes are the version, the count and the flag byte. Version 1.0 without conditions
    // takes 9 + 8 = 17, and version 1.1 with two conditions takes 9 + 88 + 8 + 8 = 113.
    size_t length = 9 + 44 * size_t(conditions);
    if (t > 9) length += 8;
    if (t > 9 && t != 10) length += 8;
    if (tail.size() < length) {
        out.Fail("a kept victory block that is cut short");
        return 0;
    }
    return length;
}

void WritePlayerSettings(Out& out, const File& file) {
    const Kept& kept = file.kept;
    out.U32(kept.settings_count);
    for (size_t p = 1; p <= 8; ++p) {
        const Player& player = file.players[p];
        const Kept::Settings& settings = kept.settings[p - 1];
        if (settings.raw_name.empty()) Str16(out, "Player " + std::to_string(p) + std::string(1, '\0'));
        else Str16(out, settings.raw_name);
        F32(out, player.camera_x), F32(out, player.camera_y);
        out.U16(settings.word1), out.U16(settings.word2);
        out.U8(player.allied_victory);
        // The count is fixed, so the loop over stances must write exactly 9 bytes.
        out.U16(9);
        for (uint8_t stance : player.stances) out.U8(stance);
        for (size_t j = 0; j <= 8; ++j)
            out.U32(j == 0 ? 0u : j == p ? 1u : player.stances[j] == 0 ? 2u : player.stances[j] == 1 ? 3u : 4u);
        out.I32(player.colour);
        if (settings.tail.empty()) {
            // Victory version 1.0, no conditions, the flag byte and the two words that 1.0 brings.
            out.Raw(std::string_view("\x00\x00\x80\x3F", 4));
            out.Raw(std::string(13, '\0'));
        } else {
            // On a damaged block the length is 0, so nothing is appended and the sink carries the
            // failure.
            out.Raw(std::string_view(settings.tail).substr(0, VictoryBlockLength(out, settings.tail)));
        }
    }
}

} // namespace

void Str16(Out& out, std::string_view run) {
    if (run.size() > 65535) out.Fail("a text longer than 65535 bytes");
    // Count and bytes are cut alike, so they agree even after the failure.
    out.U16(uint32_t(std::min<size_t>(run.size(), 65535)));
    out.Raw(run.substr(0, 65535));
}

void Str32(Out& out, std::string_view run) {
    if (run.size() >= size_t{1} << 31) {
        out.Fail("a text of 2 GiB or more");
        return;
    }
    out.U32(uint32_t(run.size()));
    out.Raw(run);
}

void Bare16(Out& out, const std::string& text) { Str16(out, Encoding::Cp1252(text)); }

std::string Stored(const std::string& text, bool bare_nul) {
    if (text.empty()) return bare_nul ? std::string(1, '\0') : std::string();
    std::string stored = Encoding::Cp1252(text);
    stored += '\0';
    return stored;
}

bool Write(const File& file, std::vector<uint8_t>& out, std::string* reason) {
    Out body;
    WritePlayerData(body, file);
    if (body.Ok()) WriteMap(body, file);
    if (body.Ok()) WriteUnits(body, file);
    if (body.Ok()) WritePlayerSettings(body, file);
    if (body.Ok()) WriteTriggers(body, file);
    // Sections other than the triggers do not check the total as they grow, so the finished body
    // is measured before it is compressed.
    if (body.bytes.size() > kMostBody) body.Fail(kBodyTooLarge);

    Out header;
    header.U32(file.kept.header_kind);
    header.U32(file.save_time);
    Str32(header, Stored(file.header_instructions, file.kept.header_bare_nul != 0));
    header.U32(file.kept.header_extra);
    header.U32(file.header_players);

    // When both sinks failed, the body's reason is the one reported.
    const char* why = body.why ? body.why : header.why;
    if (why) {
        if (reason) *reason = why;
        return false;
    }
    const std::vector<uint8_t> packed = Deflate(reinterpret_cast<const uint8_t*>(body.bytes.data()), body.bytes.size());
    std::vector<uint8_t> bytes;
    bytes.reserve(8 + header.bytes.size() + packed.size());
    bytes.insert(bytes.end(), {'1', '.', '1', '8'});
    // The length covers the header only, not the version text or itself. With empty instructions
    // and no bare zero byte it is five words, 20 bytes, stored low byte first as 14 00 00 00.
    const auto h = uint32_t(header.bytes.size());
    for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(h >> (8 * k)));
    bytes.insert(bytes.end(), header.bytes.begin(), header.bytes.end());
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    // Assigned only here, so a failed Write leaves the caller's vector as it was.
    out = std::move(bytes);
    return true;
}

bool Save(const std::string& path, const File& file, std::string* reason) {
    std::vector<uint8_t> bytes;
    // Nothing on disk is touched until the whole file has been built in memory.
    if (!Write(file, bytes, reason)) return false;
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path partial = target;
    // The partial file sits in the target's own directory, so the rename need not cross file
    // systems, and the old file stays in place until the new one is complete.
    partial += ".partial";
    auto fail = [&](const char* why) {
        // The error_code overload reports through its argument instead of throwing, and its result
        // is dropped so that the caller gets the first reason.
        std::error_code ignored;
        fs::remove(partial, ignored);
        if (reason) *reason = why;
        return false;
    };
    {
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        if (!stream) return fail("cannot write the file");
        stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes what is still buffered, so a full disk may only show now; the stream is
        // therefore tested again before the rename.
        stream.close();
        if (!stream) return fail("cannot write the file");
    }
    std::error_code error;
    fs::rename(partial, target, error);
    if (error) return fail("cannot replace the file");
    return true;
}

} // namespace Scenario
