// The reader against files made by the test builder from the layout's tables: every version text, body
// version and trigger version reads to the record the builder expects; every damage gives its reason
// and leaves the caller's record as it was.
#include "scenario/file/Bytes.h"
#include "scenario/file/CampaignFile.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Sections.h"
#include "tests/TempFolder.h"
#include "tests/CountingAllocator.h"
#include "tests/scenario/file/Builder.h"

#include "core/Strings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

using fm_test::scenario::Build;
using fm_test::scenario::Built;
using fm_test::scenario::FirstDifference;
using fm_test::scenario::Recipe;
using fm_test::scenario::Wrap;

// Makes scenario and campaign files, reads them through Read, Expand, ReadBounded and Load, and
// compares the outcome with an expected record or an exact reason. Most tests follow one path: a
// Recipe is changed, Build turns it into the file's bytes, the plain body and the expected record,
// and Read parses the bytes. Damaged files come from recipe fields with impossible values, from
// bodies cut or extended and wrapped again, and from spoiled container bytes. Records and output
// buffers are often filled beforehand, so that a failed call which writes to them is noticed.
const char* const kVersions[] = {"1.14", "1.15", "1.16", "1.17", "1.18", "1.19", "1.20", "1.21", "1.22"};
// Body versions in hundredths, so 122 is a 1.22 body. They are combined freely with the version
// texts above, because the two are stored separately and need not agree.
const int kBodies[] = {114, 115, 116, 117, 120, 122, 124, 130};


TEST(ScenarioRead, EveryVersionTextBodyAndTriggerVersionReadsToTheBuiltRecord) {
    int files = 0;
    for (const char* version : kVersions)
        for (int body : kBodies)
            for (int trigger = 10; trigger <= 16; ++trigger) {
                Recipe r;
                r.version = version, r.body = body, r.trigger = trigger;
                const Built b = Build(r, 1);
                Scenario::File file;
                std::string why;
                ASSERT_TRUE(Scenario::Read(b.file, file, &why)) << version << " body " << body << " trigger " << trigger << ": " << why;
                // FirstDifference gives an empty string when the records agree; otherwise its text
                // shows up in the failure message.
                ASSERT_EQ(FirstDifference(file, b.expect), "") << version << " body " << body << " trigger " << trigger;
                // Expand is the stored header and the inflated body.
                std::vector<uint8_t> expanded;
                ASSERT_TRUE(Scenario::Expand(b.file, expanded, &why)) << why;
                // This comes to 8 + H, where H is the header length stored at byte 4, lowest byte
                // first. The two bytes read here are enough for headers below 65536 bytes: 0x2C
                // and 0x01 give 44 + 256 = 300, so head is 308.
                const size_t head = b.file.size() - (b.file.size() - 8 - (b.file[4] | b.file[5] << 8));
                std::vector<uint8_t> want(b.file.begin(), b.file.begin() + ptrdiff_t(head));
                want.insert(want.end(), b.body.begin(), b.body.end());
                ASSERT_EQ(expanded, want);
                ++files;
            }
    // 504 combinations; the count shows that no loop was skipped or left early.
    EXPECT_EQ(files, 9 * 8 * 7);
}

TEST(ScenarioRead, LayoutsThatVersionsAndRecipesSwitch) {
    struct Case {
        const char* what;
        Recipe recipe;
    };
    std::vector<Case> cases;
    // Each case starts again from the default recipe, so its change stands alone.
    auto add = [&](const char* what, auto change) {
        Recipe r;
        change(r);
        cases.push_back({what, r});
    };
    add("no instructions map", [](Recipe& r) { r.instructions_map = false; });
    add("instructions map of 256 colours stored as 0", [](Recipe& r) { r.map_colours = 0; });
    add("no object lists", [](Recipe& r) { r.lists = 0; });
    // 17 is the largest number of lists accepted; DamagedFiles shows 18 being refused.
    add("17 object lists, 9 to 16 dropped", [](Recipe& r) { r.lists = 17; });
    add("empty object lists", [](Recipe& r) { r.units_per_list = 0; });
    // 100000 is the last length accepted for a list, and 100001 is refused among the damaged
    // files. The 1024 map side, the 100 victory conditions and the 64 fields below sit on their
    // limits in the same way.
    add("100 000 objects in each list", [](Recipe& r) { r.units_per_list = 100000, r.lists = 2; });
    add("1024 by 1024 map", [](Recipe& r) { r.width = 1024, r.height = 1024; });
    add("1 by 1 map", [](Recipe& r) { r.width = 1, r.height = 1; });
    add("100 victory conditions", [](Recipe& r) { r.victory_conditions = 100; });
    add("no triggers", [](Recipe& r) { r.triggers = 0; });
    add("effect of 64 fields", [](Recipe& r) { r.effect_fields = 64; });
    add("effect of 30 fields", [](Recipe& r) { r.effect_fields = 30; });
    // The selected count is field 4, counted from 0, so a record with fields 0 to 3 ends just
    // before it and no list of objects can follow.
    add("effect of 4 fields, so no selected objects", [](Recipe& r) { r.effect_fields = 4; });
    add("condition of 64 fields", [](Recipe& r) { r.condition_fields = 64; });
    add("condition of 0 fields", [](Recipe& r) { r.condition_fields = 0; });
    add("no block, no included files", [](Recipe& r) { r.block = false, r.included_files = 0; });
    add("three included files", [](Recipe& r) { r.included_files = 3; });
    add("selected count 0", [](Recipe& r) { r.selected_count = 0; });
    add("a 1.21 text over a 1.22 body", [](Recipe& r) { r.version = "1.21", r.body = 122; });
    for (const Case& c : cases) {
        const Built b = Build(c.recipe, 1);
        Scenario::File file;
        std::string why;
        ASSERT_TRUE(Scenario::Read(b.file, file, &why)) << c.what << ": " << why;
        EXPECT_EQ(FirstDifference(file, b.expect), "") << c.what;
    }
}

TEST(ScenarioRead, GarrisonZeroAndFramesFollowTheVersionText) {
    for (const char* version : kVersions) {
        Recipe r;
        // The text alone changes here; the body version stays at the recipe's default, so any
        // difference in the results comes from the text.
        r.version = version;
        const Built b = Build(r);
        Scenario::File file;
        ASSERT_TRUE(Scenario::Read(b.file, file));
        const Scenario::Unit& first = file.players[0].units[0];   // stored garrison 0
        const Scenario::Unit& second = file.players[0].units[1];  // stored garrison 0 too (its id - 1)
        // Under 1.21 and 1.22 a stored 0 stays 0; under the older texts it is read as -1.
        const bool keeps = std::string(version) == "1.21" || std::string(version) == "1.22";
        EXPECT_EQ(first.garrison, keeps ? 0 : -1) << version;
        // A stored value other than 0 comes through unchanged under every text.
        EXPECT_EQ(file.players[1].units[1].garrison, 3) << version;
        EXPECT_EQ(second.frame, std::string(version) == "1.14" ? 0 : 1) << version;
    }
}

// A file and the reason it must give.
struct Damage {
    const char* reason;
    std::vector<uint8_t> file;
};

// The bytes of a literal, zero bytes included.
template <size_t N>
std::vector<uint8_t> ReaderBytes(const char (&s)[N]) { return std::vector<uint8_t>(s, s + N - 1); }

// Gathers the damaged files roughly in the order of the layout: container, body head, player data,
// map and objects, settings, triggers, tail. The test reports a row by its index in this table,
// since many rows share a reason.
std::vector<Damage> DamagedFiles() {
    std::vector<Damage> table;
    // Builds a complete file from a changed recipe, so the container is sound and the damage lies
    // in the body.
    auto recipe = [&](const char* reason, auto change) {
        Recipe r;
        change(r);
        table.push_back({reason, Build(r, 1).file});
    };
    // Wraps body bytes given by hand, for bodies that end early or carry extra bytes.
    auto body = [&](const char* reason, const std::string& version, const std::string& bytes) {
        table.push_back({reason, Wrap(version, bytes)});
    };
    const std::vector<uint8_t> good = Build(Recipe{}).file;
    // The container.
    table.push_back({"not a scenario", std::vector<uint8_t>(good.begin(), good.begin() + 11)});
    // Long enough to be a scenario, but the text starts with 2. The next two rows start with "1."
    // and get the reason for an unknown version instead.
    table.push_back({"not a scenario", ReaderBytes("2.00\4\0\0\0abcdefgh")});
    table.push_back({"a scenario version this reader does not know", ReaderBytes("1.13\0\0\0\0abcd")});
    table.push_back({"a scenario version this reader does not know", ReaderBytes("1.9x\0\0\0\0abcd")});
    // The header claims 0xF0 = 240 bytes, and four follow.
    table.push_back({"the header is cut short", ReaderBytes("1.18\xF0\0\0\0abcd")});
    // The largest length: adding the 8 bytes before the header in 32 bits would wrap round to 7
    // and seem to fit. The literal is split because "a" would otherwise be taken as a further
    // digit of the last \xFF.
    table.push_back({"the header is cut short", ReaderBytes("1.18\xFF\xFF\xFF\xFF" "abcd")});
    {
        std::vector<uint8_t> broken = good;
        broken.back() ^= 0xFF, broken[broken.size() - 2] ^= 0x5A;
        broken.resize(broken.size() - 3);
        table.push_back({"the scenario's data does not inflate", broken});
    }
    // The low three bits of 0x07 announce a final block of type 3, which DEFLATE reserves, so
    // inflation fails at the first block.
    table.push_back({"the scenario's data does not inflate", ReaderBytes("1.18\0\0\0\0\x07\x07\x07\x07")});
    // An empty body is refused by Read, although Expand accepts the same file in a later test.
    table.push_back({"the scenario's data does not inflate", Wrap("1.18", "")});
    // The body head.
    body("the file is cut short", "1.18", std::string("\1\0\0\0", 4));
    {
        // Four bytes and then a version just under 1.14: the version is refused before any player
        // data is needed.
        fm_test::scenario::Writer w;
        w.U32(1), w.F32(1.13f);
        body("player data older than 1.14 (Realm Saga) is not read", "1.18", w.bytes);
    }
    // Player data.
    recipe("no separator before the stockpiles", [](Recipe& r) { r.separator[0] = -98; });
    recipe("no separator before the victory conditions", [](Recipe& r) { r.separator[1] = 99; });
    recipe("no separator before the allied victories", [](Recipe& r) { r.separator[2] = 0; });
    recipe("no separator before the view", [](Recipe& r) { r.separator[3] = -98; });
    // The bit depth and the header size are each enough to refuse the map, with the same reason.
    recipe("an instructions map of an unsupported format", [](Recipe& r) { r.map_bits = 4; });
    recipe("an instructions map of an unsupported format", [](Recipe& r) { r.map_header = 124; });
    recipe("the file is cut short", [](Recipe& r) { r.cut = 8 + 16 * 256 + 300; });
    recipe("the file is cut short", [](Recipe& r) { r.cut = 8 + 16 * 256 + 16 * 4 + 16 * 16 + 2000; });
    // Map and objects.
    recipe("an impossible map size", [](Recipe& r) { r.width = 1025, r.height = 10; });
    {
        // A body that ends right before the map's size: its reads give 0.
        const Built b = Build(Recipe{});
        body("an impossible map size", "1.18", b.body.substr(0, b.map_at));
        // One of the two sizes is there and the other is read past the end as 0, so the size check
        // still gives the reason.
        body("an impossible map size", "1.18", b.body.substr(0, b.map_at + 4));
        // Both sizes and five more bytes are there, so the size check passes and the reading stops
        // further on.
        body("the file is cut short", "1.18", b.body.substr(0, b.map_at + 8 + 5));
    }
    recipe("an impossible map size", [](Recipe& r) { r.width = 0, r.height = 10; });
    recipe("an impossible map size", [](Recipe& r) { r.width = 10, r.height = 1025; });
    recipe("an impossible number of players' units", [](Recipe& r) { r.lists = 18; });
    recipe("an impossible number of units", [](Recipe& r) { r.list_length = 100001; });
    // The length is within its limit, so the reader goes on to the objects and runs out of data.
    // The row with 10000 triggers below does the same for its own limit.
    recipe("the file is cut short", [](Recipe& r) { r.list_length = 100000; });
    // Player settings.
    recipe("a diplomacy table not of Gaia and eight players", [](Recipe& r) { r.stance_count = 8; });
    recipe("an impossible number of victory conditions", [](Recipe& r) { r.victory_conditions = 101; });
    // Triggers.
    recipe("an impossible number of triggers", [](Recipe& r) { r.trigger_count = 10001; });
    recipe("the file is cut short", [](Recipe& r) { r.trigger_count = 10000; });
    recipe("an impossible number of effects", [](Recipe& r) { r.effect_count = 10001; });
    recipe("an impossible number of conditions", [](Recipe& r) { r.condition_count = 10001; });
    recipe("an effect with an impossible field count", [](Recipe& r) { r.effect_fields = 65; });
    recipe("a condition with an impossible field count", [](Recipe& r) { r.condition_fields = 65; });
    recipe("an impossible list", [](Recipe& r) { r.selected_count = 100001; });
    // As a signed 32-bit number this length is -2147483648.
    recipe("a string of negative length", [](Recipe& r) { r.name_length = 0x80000000u; });
    // The largest positive length passes the sign check and must then be refused because the data
    // ends first.
    recipe("the file is cut short", [](Recipe& r) { r.name_length = 0x7FFFFFFFu; });
    recipe("bytes left over after the triggers", [](Recipe& r) { r.padding = 1; });
    // 3 MiB of padding, to show that a long remainder gives the same reason as the single byte
    // above.
    recipe("bytes left over after the triggers", [](Recipe& r) { r.padding = 3u << 20; });
    recipe("bytes left over after the triggers", [](Recipe& r) { r.version = "1.17", r.padding = 8; });
    {
        // The tail of 1.18 and later: cut inside the included files.
        Recipe r;
        const Built b = Build(r);
        body("the file is cut short", "1.18", b.body.substr(0, b.body.size() - 3));
        // The same body as a 1.17 file lacks nothing, but its tail is then left over.
        Recipe old;
        old.version = "1.17";
        const Built o = Build(old);
        std::string tail = o.body;
        tail.append(std::string("\0\0\0\0\0\0\0\0", 8));
        // The 1.18 text calls for the included files' tail, which a body built for 1.17 does not
        // have.
        body("the file is cut short", "1.18", o.body);
        body("bytes left over after the triggers", "1.17", tail);
    }
    return table;
}

TEST(ScenarioRead, EveryDamageGivesItsReasonAndLeavesTheRecordAsItWas) {
    Scenario::File before;
    ASSERT_TRUE(Scenario::Read(Build(Recipe{}).file, before));
    int row = 0;
    for (const Damage& d : DamagedFiles()) {
        // Starts from a filled record rather than an empty one, so a failed read that clears or
        // partly fills it is caught by the comparison below.
        Scenario::File file = before;
        std::string why;
        EXPECT_FALSE(Scenario::Read(d.file, file, &why)) << "row " << row;
        EXPECT_EQ(why, d.reason) << "row " << row;
        EXPECT_TRUE(file == before) << "row " << row;
        ++row;
    }
}

TEST(ScenarioRead, HeaderFieldsAreOptionalAndNeverFail) {
    fm_test::scenario::Recipe r;
    const Built b = Build(r);
    // Replace the header by H = 0, then by one whose instructions count has its sign bit set.
    const uint32_t h = uint32_t(b.file[4] | b.file[5] << 8);
    const std::vector<uint8_t> stream(b.file.begin() + 8 + h, b.file.end());
    // Puts a new header in front of the same compressed body. The length is written from the
    // header itself, so the container stays consistent and only the header's contents vary.
    auto with_header = [&](const std::string& header) {
        fm_test::scenario::Writer w;
        w.Raw("1.18"), w.U32(uint32_t(header.size())), w.Raw(header);
        std::vector<uint8_t> out(w.bytes.begin(), w.bytes.end());
        out.insert(out.end(), stream.begin(), stream.end());
        return out;
    };
    Scenario::File file;
    ASSERT_TRUE(Scenario::Read(with_header(""), file));
    EXPECT_EQ(file.kept.header_kind, 0u);
    EXPECT_EQ(file.save_time, 0u);
    EXPECT_EQ(file.header_players, 0u);
    fm_test::scenario::Writer negative;
    // Reading the header stops at the count with its sign bit set: the 5 before it is kept as the
    // save time, while the 17 and 8 after it are not taken up, so the extra value and the player
    // count stay 0.
    negative.U32(2), negative.U32(5), negative.U32(0x80000000u), negative.U32(17), negative.U32(8);
    ASSERT_TRUE(Scenario::Read(with_header(negative.bytes), file));
    EXPECT_EQ(file.save_time, 5u);
    EXPECT_EQ(file.header_instructions, "");
    EXPECT_EQ(file.kept.header_extra, 0u);
    EXPECT_EQ(file.header_players, 0u);
    fm_test::scenario::Writer bare;
    // A text made of a single zero byte reads as empty, and a flag in the record tells it from a
    // text of no bytes. The 99 at the end lies beyond the known fields and does no harm.
    bare.U32(2), bare.U32(5), bare.Str32(std::string(1, '\0')), bare.U32(17), bare.U32(8), bare.U32(99);
    ASSERT_TRUE(Scenario::Read(with_header(bare.bytes), file));
    EXPECT_EQ(file.kept.header_bare_nul, 1);
    EXPECT_EQ(file.header_players, 8u);
}

TEST(ScenarioExpand, AcceptsAnEmptyBodyAndRefusesWhatReadRefuses) {
    std::vector<uint8_t> out{1, 2, 3};
    std::string why;
    const std::vector<uint8_t> empty = Wrap("1.18", "");
    ASSERT_TRUE(Scenario::Expand(empty, out, &why)) << why;
    const uint32_t h = uint32_t(empty[4] | empty[5] << 8);
    // With an empty body the output is the 8 + H stored bytes alone, and the three bytes put in
    // beforehand are gone.
    EXPECT_EQ(out, std::vector<uint8_t>(empty.begin(), empty.begin() + 8 + h));
    // The version is not looked at; eight bytes are enough.
    EXPECT_TRUE(Scenario::Expand(ReaderBytes("9.99\0\0\0\0\3\0"), out, &why)) << why;
    // Four bytes of version and four of length; the header is empty and the stream 3, 0 inflates
    // to nothing.
    EXPECT_EQ(out.size(), 8u);
    const std::pair<std::vector<uint8_t>, const char*> refused[] = {
        {ReaderBytes("1.18\0\0\0"), "not a scenario"},
        {ReaderBytes("1.18\x09\0\0\0abcd"), "the header is cut short"},
        {ReaderBytes("1.18\0\0\0\0\x07\x07"), "the scenario's data does not inflate"},
    };
    for (const auto& [bytes, reason] : refused) {
        // A marker value, so that the last check can tell whether a refusal touched the output.
        out = {9};
        EXPECT_FALSE(Scenario::Expand(bytes, out, &why));
        EXPECT_EQ(why, reason);
        EXPECT_EQ(out, std::vector<uint8_t>{9});
    }
}

// Raw DEFLATE blocks of the bytes, ended by a full flush (so that they hold no reference into what
// follows and may be strung together) or as the stream's final block.
std::string Blocks(const std::string& in, bool last) {
    z_stream zs{};
    // Negative window bits make zlib write a raw stream, without its own header and checksum.
    // Z_RLE looks for matches at distance 1 only, which suits long runs of zeros.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_RLE);
    // A single deflate call has to take all the input and deliver all the output, so the buffer is
    // zlib's bound plus 64 bytes; it is cut to the written length afterwards.
    std::string out(deflateBound(&zs, uLong(in.size())) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// A raw-deflate stream of the bytes followed by n zero bytes, without ever holding n bytes: one
// mebibyte of zeros is compressed once and repeated.
std::string DeflateWithZeros(const std::string& head, uint64_t zeros) {
    const uint64_t mebibyte = 1 << 20;
    const std::string repeated = Blocks(std::string(mebibyte, '\0'), false);
    std::string out = Blocks(head, false);
    // Stops while between 1 byte and a whole mebibyte is left, so the final block is not empty
    // unless zeros was 0 to begin with. For 2.5 MiB it adds two repeated pieces and leaves half a
    // mebibyte; for exactly 2 MiB it adds one and leaves one.
    for (; zeros > mebibyte; zeros -= mebibyte) out += repeated;
    return out + Blocks(std::string(size_t(zeros), '\0'), true);
}

TEST(ScenarioRead, ABodyIsReadUpToTheCapAndRefusedPastIt) {
    const Built b = Build(Recipe{});
    // The number of zeros that brings the body to exactly the cap. One more takes it past.
    const uint64_t room = Scenario::kMostBody - b.body.size();
    for (const uint64_t zeros : {room, room + 1}) {
        fm_test::scenario::Writer w;
        // A header of length 0 is accepted, so the compressed body follows the first 8 bytes
        // directly.
        w.Raw("1.18"), w.U32(0), w.Raw(DeflateWithZeros(b.body, zeros));
        const std::vector<uint8_t> file(w.bytes.begin(), w.bytes.end());
        ASSERT_LT(file.size(), 1u << 20);  // a small file
        Scenario::File read;
        std::string why;
        const size_t before = Counting::Mark();
        EXPECT_FALSE(Scenario::Read(file, read, &why));
        // At the cap the whole body is inflated and the zeros count as left over; one byte more
        // and the size itself is the reason. Read fails both times, so the text is what tells the
        // two apart.
        EXPECT_EQ(why, zeros == room ? "bytes left over after the triggers" : Scenario::kTooLarge);
        // The reader held its small records and one window, never the 256 MiB it inflated.
        EXPECT_LT(Counting::Peak() - before, size_t{2} << 20);
        // Expand gives back the whole body, so at the cap it would have to hold it all; it is
        // tried only with the body that is too large.
        if (zeros == room) continue;
        std::vector<uint8_t> expanded;
        EXPECT_FALSE(Scenario::Expand(file, expanded, &why));
        EXPECT_EQ(why, Scenario::kTooLarge);
    }
}

TEST(ScenarioRead, TriggerRecordsAreBoundedByTheMemoryTheyTake) {
    Recipe r;
    r.triggers = 300;
    const Built b = Build(r, 1);
    Scenario::File file;
    std::string why;
    EXPECT_TRUE(Scenario::ReadBounded(b.file, file, &why, 1u << 20)) << why;
    // The same file with a smaller limit: 64 KiB is 65536 bytes, about 218 for each of the 300
    // triggers, and that is not enough.
    EXPECT_FALSE(Scenario::ReadBounded(b.file, file, &why, 64u << 10));
    EXPECT_EQ(why, Scenario::kTooMuchMemory);
}

std::string WrittenFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream closes when the function returns, so the bytes are in the file before the caller
    // opens the path.
    const std::string path = fm_test::TestFile(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A campaign file of whole scenario files, laid out by hand: header, directory, members back to back.
std::vector<uint8_t> CampaignOf(const std::vector<std::vector<uint8_t>>& members) {
    std::vector<uint8_t> out = {'1', '.', '0', '0'};
    // The header and the whole directory get their space first, because the members' offsets are
    // taken from the length of the output as it grows.
    out.resize(Scenario::kCampaignHeader + size_t{Scenario::kCampaignEntry} * members.size(), 0);
    // Writes a number over four existing bytes, lowest byte first, so 0x0102 becomes 2, 1, 0, 0.
    auto put = [&out](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    put(260, uint32_t(members.size()));
    for (size_t i = 0; i < members.size(); ++i) {
        const size_t entry = Scenario::kCampaignHeader + Scenario::kCampaignEntry * i;
        put(entry, uint32_t(members[i].size()));
        // Must come before the insert below: the current length is where this member is about to
        // start. After a first member of 100 bytes, the second one's offset is 100 higher.
        put(entry + 4, uint32_t(out.size()));
        out[entry + 8] = uint8_t('A' + i);
        out.insert(out.end(), members[i].begin(), members[i].end());
    }
    return out;
}

TEST(ScenarioLoad, ReadsAScenarioOrACampaignMemberAndNamesWhatItCannotRead) {
    Recipe small;
    Recipe wide = small;
    // The second scenario differs in map size and trigger count, so reading the wrong campaign
    // member cannot pass the comparison.
    wide.width = 12, wide.height = 10, wide.triggers = 3;
    const Built one = Build(small), two = Build(wide);
    const std::string scenario = WrittenFile("made.scx", one.file);
    const std::string campaign = WrittenFile("made.cpn", CampaignOf({one.file, two.file}));
    // An index of -1 reads the path as a scenario; 0 and up picks a member of a campaign.
    const struct {
        std::string path;
        int index;
        const Scenario::File* expect;
    } reads[] = {{scenario, -1, &one.expect}, {campaign, 0, &one.expect}, {campaign, 1, &two.expect}};
    for (const auto& r : reads) {
        Scenario::File file;
        std::string why;
        ASSERT_TRUE(Scenario::Load(r.path, r.index, file, &why)) << r.path << ":" << r.index << ": " << why;
        EXPECT_EQ(FirstDifference(file, *r.expect), "") << r.path << ":" << r.index;
    }

    const std::string fifo = fm_test::TestFile("fifo.scx");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so Load has
    // to refuse it without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Past the scenario limit without taking the disk: a file of holes.
    const std::string huge = WrittenFile("huge.scx", one.file);
    // One byte over the limit. The file starts with a good scenario, so its size is what gets it
    // refused.
    std::filesystem::resize_file(huge, Scenario::kMostScenarioBytes + 1);
    const struct {
        const char* what;
        std::string path;
        int index;
        const char* why;
    } refusals[] = {
        {"a missing file", (fm_test::TestFolder() / "absent.scx").string(), -1, "cannot open the file"},
        {"a folder", fm_test::TestFolder().string(), -1, "cannot open the file"},
        {"a FIFO", fifo, -1, "cannot open the file"},
        {"an endless device", "/dev/zero", -1, "cannot open the file"},
        {"an endless device as a campaign", "/dev/zero", 0, "cannot open the file"},
        {"a file over the limit", huge, -1, "the file is too large"},
        {"a campaign read as a scenario", campaign, -1, "a scenario version this reader does not know"},
        {"a missing member", campaign, 2, "the campaign has no such scenario"},
        {"a scenario read as a campaign", scenario, 0, "the campaign's contents are damaged"},
    };
    for (const auto& r : refusals) {
        Scenario::File file;
        // A mark in the caller's record, which must still be there after each refusal.
        file.name = "kept";
        std::string why;
        EXPECT_FALSE(Scenario::Load(r.path, r.index, file, &why)) << r.what;
        EXPECT_EQ(why, r.why) << r.what;
        EXPECT_EQ(file.name, "kept") << r.what;
    }
}

TEST(ScenarioShow, TheTableTextWhenTheIdHasOne) {
    // The table is shared by the whole process, so its contents are copied here and put back at
    // the end. The checks between use EXPECT, which carries on after a failure and so still
    // reaches the line that restores them.
    Core::Strings::Table saved = Core::Strings::Texts();
    Core::Strings::Texts()[4100] = "From the table";
    // An entry with empty text counts as no entry, and the stored text is shown.
    Core::Strings::Texts()[4101] = "";
    EXPECT_EQ(Scenario::Show("stored", 4100), "From the table");
    EXPECT_EQ(Scenario::Show("stored", 4101), "stored");
    EXPECT_EQ(Scenario::Show("stored", 4102), "stored");
    EXPECT_EQ(Scenario::Show("", -1), "");
    // 0 is an id like the others, while -1 falls back to the stored text.
    Core::Strings::Texts()[0] = "zero";
    EXPECT_EQ(Scenario::Show("stored", 0), "zero");
    EXPECT_EQ(Scenario::Show("stored", -1), "stored");
    Core::Strings::Texts() = saved;
}

} // namespace
