// The standard codebooks, checked against the judge the way they were recovered: one row at a time,
// frames coded with a guess at the row under the book's own selector go to ffmpeg, and its pictures
// are compared with ours of the same codes sent as a custom codebook. With FM_PRINT_RECOVERED=1 in the
// environment the books are also recovered from nothing, as they were first made (about a minute).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;
namespace T = HAL::Indeo5::Tables;
using HAL::Indeo5::Codebook;

bool Printing() { return std::getenv("FM_PRINT_RECOVERED") != nullptr; }

int32_t SignedOf(int32_t v) { return v & 1 ? (v + 1) / 2 : -v / 2; }

// The judge's picture of each frame, by frame index; a frame it gave no picture for is empty.
std::vector<std::optional<std::vector<uint8_t>>> JudgeEach(const std::vector<std::vector<uint8_t>>& frames,
                                                           int32_t width, int32_t height, const std::string& tag) {
    const std::string path = SaveMovie(frames, width, height, tag);
    const std::string raw = path + ".yuv", crc = path + ".crc";
    std::string out;
    Judge::Run("ffmpeg -v error -y -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt yuv410p '" + raw +
                   "' -fps_mode passthrough -pix_fmt yuv410p -f framecrc '" + crc + "' 2>&1",
               out);
    std::ifstream in(raw, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> yuv(in ? size_t(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(yuv.data()), std::streamsize(yuv.size()));
    std::ifstream lines(crc);
    std::vector<std::optional<std::vector<uint8_t>>> pictures(frames.size());
    const size_t size = size_t(width * height + 2 * ((width + 3) / 4) * ((height + 3) / 4));
    size_t at = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        long stream = 0, dts = 0;
        if (std::sscanf(line.c_str(), "%ld, %ld", &stream, &dts) != 2) continue;
        if (dts >= 0 && size_t(dts) < frames.size() && at + size <= yuv.size())
            pictures[size_t(dts)] = std::vector<uint8_t>(yuv.begin() + long(at), yuv.begin() + long(at + size));
        at += size;
    }
    std::remove(path.c_str());
    std::remove(raw.c_str());
    std::remove(crc.c_str());
    return pictures;
}

// A guess at a standard book: the rows known so far and one or two rows more; `last` says the final
// row ends the book (its codes have no closing zero bit).
struct Guess {
    int32_t book = 0;
    int32_t known_rows = 0;
    Codebook rows;
    bool last = false;
};

int32_t SymbolsIn(const Codebook& c, int32_t rows) {
    int32_t n = 0;
    for (int32_t i = 0; i < rows; ++i) n += 1 << c.extra[size_t(i)];
    return n;
}

// The guess as a book our decoder reads: a row that is not the last gets one more row after it, which
// the probe streams never use, so its codes keep their closing zero bit.
Codebook Working(const Guess& g) {
    Codebook c = g.rows;
    if (!g.last) c.extra[size_t(c.rows++)] = 0;
    return c;
}

// Block probes run on map 1: its end of block is symbol 0, the first code of every book.
constexpr int32_t kProbeMap = 1;

// The symbols of the guessed rows a probe can show: each stands for a coefficient (blocks) or a value
// (macroblocks); symbols from 256 on are not codes.
std::vector<int32_t> Shown(const Guess& g, bool block) {
    const HAL::Indeo5::RunValueMap& map = T::kRunValueMaps[kProbeMap];
    std::vector<int32_t> shown;
    const int32_t end = std::min(SymbolsIn(g.rows, g.rows.rows), 256);
    for (int32_t s = SymbolsIn(g.rows, g.known_rows); s < end; ++s)
        if (!block || (s != map.end_of_block && s != map.escape)) shown.push_back(s);
    return shown;
}

// Every way the next row (or, when a row could show nothing, the next two) may continue the known rows
// within 13-bit codes.
std::vector<Guess> Continuations(int32_t book, const Codebook& known, bool block) {
    std::vector<Guess> guesses;
    std::function<void(const Guess&)> extend = [&](const Guess& from) {
        const int32_t i = from.rows.rows;
        if (i >= 15) return;
        for (int32_t e = 0; e < 16; ++e)
            for (bool last : {false, true}) {
                if (i + e + (last ? 0 : 1) > 13) continue;
                Guess g = from;
                g.rows.extra[size_t(i)] = uint8_t(e);
                g.rows.rows = i + 1;
                g.last = last;
                if (!Shown(g, block).empty()) guesses.push_back(g);
                else if (!last && g.rows.rows == from.known_rows + 1) extend(g);
            }
    };
    Guess start;
    start.book = book;
    start.known_rows = known.rows;
    start.rows = known;
    extend(start);
    return guesses;
}

// Up to n of the symbols, spread over them with the first and the last among them, repeated to fill n.
std::vector<int32_t> Spread(const std::vector<int32_t>& symbols, size_t n) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < n; ++i) {
        if (symbols.size() <= n) out.push_back(symbols[i % symbols.size()]);
        else out.push_back(symbols[n == 1 ? 0 : i * (symbols.size() - 1) / (n - 1)]);
    }
    return out;
}

// A key frame whose 64 luma blocks each hold one symbol of the guessed rows and the end of the block,
// coded with the guessed book under the selector of the book probed (as_custom: the same codes sent
// as a custom codebook, which our decoder reads).
TestIv50::Frame BlockProbe(const Guess& g, const Codebook& working, bool as_custom) {
    TestIv50::Frame f;
    f.width = f.height = 64;
    const std::vector<int32_t> symbols = Spread(Shown(g, true), 64);
    TestIv50::Band& luma = f.bands[0];
    // Book 7 is the one a band uses without the custom-codes flag; selector 7 would announce a custom book.
    luma.flags = g.book == 7 && !as_custom ? 0x40 : 0xC0;
    luma.map = kProbeMap;
    luma.selector = as_custom ? 7 : g.book;
    luma.custom = working;
    luma.codes = &working;
    FillTiles(f, [&](int32_t p, int32_t, int32_t m) {
        TestIv50::Mb mb;
        if (p > 0) return mb;
        mb.coded = 15;
        for (int32_t b = 0; b < 4; ++b) mb.blocks.push_back({{TestIv50::Symbol(symbols[size_t(m * 4 + b)])}});
        return mb;
    });
    return f;
}

// Macroblock probes: a 256 x 256 key frame of random block levels and an inter frame whose middle 7 x 7
// macroblocks take their half-sample vectors from codes of the guessed rows (the accumulated vectors
// stay inside the reference whatever the codes); the others are empty.
constexpr int32_t kMbSide = 256;

TestIv50::Frame MbKey() {
    TestIv50::Frame f = DcKeyFrame(kMbSide, kMbSide, 7, 40);
    f.half_vectors = true;
    return f;
}

TestIv50::Frame MbProbe(const Guess& g, const Codebook& working, bool as_custom) {
    TestIv50::Frame f;
    f.width = f.height = kMbSide;
    f.half_vectors = true;
    f.type = 3;  // not kept: every probe predicts from the key frame
    f.number = 1;
    if (g.book == 7 && !as_custom) f.frame_flags = 0;
    f.mb_selector = as_custom ? 7 : g.book;
    f.mb_custom = working;
    f.mb_codes = &working;
    std::vector<int32_t> symbols = Spread(Shown(g, false), 98);
    // Each component takes the symbol that keeps its accumulated vector nearest 0.
    int32_t acc[2] = {0, 0};
    std::vector<int32_t> order;
    for (size_t slot = 0; slot < 98; ++slot) {
        int32_t& a = acc[slot % 2];
        size_t best = 0;
        for (size_t k = 1; k < symbols.size(); ++k)
            if (std::abs(a + SignedOf(symbols[k])) < std::abs(a + SignedOf(symbols[best]))) best = k;
        order.push_back(symbols[best]);
        a += SignedOf(symbols[best]);
        symbols.erase(symbols.begin() + long(best));
    }
    f.bands[1].flags = f.bands[2].flags = 0x82;
    size_t next = 0;
    FillTiles(f, [&](int32_t p, int32_t, int32_t m) {
        TestIv50::Mb mb;
        mb.inter = true;
        if (p > 0) return mb;
        const int32_t x = (m % 16) * 16, y = (m / 16) * 16;
        if (x < 64 || x > 160 || y < 64 || y > 160) {
            mb.empty = true;
            return mb;
        }
        mb.dmv_y = SignedOf(order[next++]);
        mb.dmv_x = SignedOf(order[next++]);
        return mb;
    });
    return f;
}

// Which guesses the judge agrees with: its picture of each probe equals ours of the same codes sent
// as a custom codebook. One judge run for all.
std::vector<bool> Agreed(const std::vector<Guess>& guesses, bool block, const std::string& tag) {
    std::vector<std::vector<uint8_t>> theirs, ours;
    if (!block) {
        theirs.push_back(TestIv50::Encode(MbKey()));
        ours.push_back(theirs.back());
    }
    for (const Guess& g : guesses) {
        const Codebook working = Working(g);
        theirs.push_back(TestIv50::Encode(block ? BlockProbe(g, working, false) : MbProbe(g, working, false)));
        ours.push_back(TestIv50::Encode(block ? BlockProbe(g, working, true) : MbProbe(g, working, true)));
    }
    const int32_t side = block ? 64 : kMbSide;
    const auto judged = JudgeEach(theirs, side, side, tag);
    auto d = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*d);
    HAL::Indeo5::Picture picture;
    std::vector<bool> agreed;
    for (size_t i = 0; i < ours.size(); ++i) {
        const bool made = HAL::Indeo5::Decode(*d, ours[i].data(), ours[i].size(), picture) == Outcome::Picture;
        if (!block && i == 0) continue;
        agreed.push_back(made && judged[i] && *judged[i] == Yuv410(picture));
    }
    return agreed;
}

std::string Describe(const Codebook& c) {
    std::string s = std::to_string(c.rows) + " rows:";
    for (int32_t i = 0; i < c.rows; ++i) s += " " + std::to_string(c.extra[size_t(i)]);
    return s;
}

// True when every symbol the guess shows has the same code in the guess as in the book.
bool SameCodes(const Guess& g, const Codebook& book, bool block) {
    const Codebook working = Working(g);
    for (int32_t s : Shown(g, block)) {
        TestIv50::BitWriter a, b;
        if (!TestIv50::PutCode(a, working, s) || !TestIv50::PutCode(b, book, s)) return false;
        if (a.position != b.position || a.bytes != b.bytes) return false;
    }
    return true;
}

const Codebook& Held(bool block, int32_t book) {
    return (block ? T::kBlockBooks : T::kMacroblockBooks)[size_t(book)];
}

// Block book 7's last row reaches past symbol 255: its codes there stand for nothing, for the judge
// as for us, while the last symbol before them decodes alike.
TEST(Indeo5CodebookProbeTest, CodesPastTheLastSymbolAreRefusedAsTheJudgeRefusesThem) {
    FM_NEED_JUDGE();
    Guess g;
    g.book = 7;
    g.rows = T::kBlockBooks[7];
    g.known_rows = g.rows.rows - 1;
    g.last = true;
    const std::vector<int32_t> symbols = {255, 256, 263};
    std::vector<std::vector<uint8_t>> frames;
    for (int32_t symbol : symbols) {
        TestIv50::Frame f = BlockProbe(g, T::kBlockBooks[7], false);
        f.bands[0].tiles[0].mbs[5].blocks[2].tokens = {TestIv50::Symbol(symbol)};
        frames.push_back(TestIv50::Encode(f));
    }
    const auto judged = JudgeEach(frames, 64, 64, "past_255");
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(symbols[i]);
        const OurRun ours = DecodeAll({frames[i]});
        if (symbols[i] < 256) {
            ASSERT_EQ(ours.outcomes[0], Outcome::Picture) << ours.errors[0];
            ASSERT_TRUE(judged[i].has_value());
            EXPECT_EQ(*judged[i], Yuv410(ours.pictures[0]));
            continue;
        }
        EXPECT_FALSE(judged[i].has_value());
        EXPECT_EQ(ours.outcomes[0], Outcome::Failed);
        EXPECT_EQ(ours.errors[0], "bad block code");
    }
}

// The books recovered row by row from nothing, as the tables were first made: for every book still
// open, all continuations of its known rows go to the judge, and the one it agrees with is kept.
std::array<Codebook, 8> RecoverBooks(bool block) {
    std::array<Codebook, 8> known{};
    std::array<bool, 8> open{};
    open.fill(true);
    for (int32_t round = 0; round < 16; ++round) {
        std::vector<Guess> guesses;
        for (int32_t b = 0; b < 8; ++b)
            if (open[size_t(b)]) {
                const std::vector<Guess> more = Continuations(b, known[size_t(b)], block);
                guesses.insert(guesses.end(), more.begin(), more.end());
            }
        if (guesses.empty()) break;
        const std::vector<bool> agreed = Agreed(guesses, block, "recover");
        std::array<std::vector<Guess>, 8> hits;
        for (size_t i = 0; i < guesses.size(); ++i)
            if (agreed[i]) hits[size_t(guesses[i].book)].push_back(guesses[i]);
        for (int32_t b = 0; b < 8; ++b) {
            std::vector<Guess>& h = hits[size_t(b)];
            if (!open[size_t(b)]) continue;
            std::printf("%s book %d, row %d: %zu agree", block ? "block" : "macroblock", b, known[size_t(b)].rows,
                        h.size());
            for (const Guess& g : h) std::printf(" [%s%s]", Describe(g.rows).c_str(), g.last ? " last" : "");
            std::printf("\n");
            // A row of e extra bits and a last row of e code as one last row of e + 1: the shorter is kept.
            if (h.size() == 2 && !h[0].last && h[1].last && h[0].rows.rows == h[1].rows.rows &&
                h[0].rows.extra[size_t(h[0].rows.rows - 1)] + 1 == h[1].rows.extra[size_t(h[1].rows.rows - 1)])
                h.erase(h.begin());
            if (h.size() != 1) {
                open[size_t(b)] = false;
                continue;
            }
            const bool full = SymbolsIn(h[0].rows, h[0].rows.rows) >= 256;
            known[size_t(b)] = full ? Working(h[0]) : h[0].rows;
            if (h[0].last || full) open[size_t(b)] = false;
        }
    }
    return known;
}

// Every row of every standard book, with its nearest rivals (a bit fewer or more; the other last-row
// flag), goes to the judge: it agrees with exactly the guesses whose codes are the book's.
TEST(Indeo5CodebookProbeTest, EveryRowOfTheStandardBooksIsTheOneTheJudgeAgreesWith) {
    FM_NEED_JUDGE();
    for (bool block : {true, false}) {
        SCOPED_TRACE(block ? "block books" : "macroblock books");
        std::vector<Guess> guesses;
        std::vector<bool> is_held;
        int32_t rows = 0;
        for (int32_t b = 0; b < 8; ++b) {
            const Codebook& held = Held(block, b);
            rows += held.rows;
            for (int32_t i = 0; i < held.rows; ++i) {
                Guess g;
                g.book = b;
                g.known_rows = i;
                g.rows.rows = i + 1;
                for (int32_t r = 0; r < i; ++r) g.rows.extra[size_t(r)] = held.extra[size_t(r)];
                const int32_t e = held.extra[size_t(i)];
                const bool last = i == held.rows - 1;
                for (auto [rival, rival_last] : {std::pair{e, last}, {e - 1, last}, {e + 1, last}, {e, !last}}) {
                    if (rival < 0 || rival > 15 || i + rival + (rival_last ? 0 : 1) > 13) continue;
                    g.rows.extra[size_t(i)] = uint8_t(rival);
                    g.last = rival_last;
                    if (Shown(g, block).empty()) continue;
                    guesses.push_back(g);
                    is_held.push_back(rival == e && rival_last == last);
                }
            }
        }
        const std::vector<bool> agreed = Agreed(guesses, block, block ? "rows_block" : "rows_mb");
        int32_t held_rows = 0;
        for (size_t k = 0; k < guesses.size(); ++k) {
            const Guess& g = guesses[k];
            const bool same = SameCodes(g, Held(block, g.book), block);
            EXPECT_EQ(agreed[k], same) << "book " << g.book << " guess " << Describe(g.rows) << (g.last ? " last" : "");
            held_rows += is_held[k] && same;
        }
        EXPECT_EQ(held_rows, rows) << "every held row is probed";
        if (!Printing()) continue;
        const std::array<Codebook, 8> recovered = RecoverBooks(block);
        for (int32_t b = 0; b < 8; ++b) {
            std::printf("%s book %d: %s\n", block ? "block" : "macroblock", b, Describe(recovered[size_t(b)]).c_str());
            HAL::Indeo5::VlcTable table;
            ASSERT_TRUE(HAL::Indeo5::BuildVlc(recovered[size_t(b)], table));
            EXPECT_EQ(table, HAL::Indeo5::BuiltInTables()[size_t(block ? 8 + b : b)]) << "book " << b;
        }
    }
}

// Random block codes of the default map whose runs keep inside an n x n block, now and then an escape.
std::vector<TestIv50::Token> RandomTokens(int32_t n, std::mt19937& rng) {
    const HAL::Indeo5::RunValueMap& map = T::kRunValueMaps[8];
    std::uniform_int_distribution<int32_t> symbol(0, 255), count(1, 5), value(-300, 300), coin(0, 7);
    std::vector<TestIv50::Token> tokens;
    int32_t position = -1;
    for (int32_t k = count(rng), tries = 0; int32_t(tokens.size()) < k && tries < 50; ++tries) {
        if (coin(rng) == 0) {
            const int32_t run = 1 + symbol(rng) % 4;
            if (position + run >= n * n) continue;
            tokens.push_back(TestIv50::Escape(run, value(rng)));
            position += run;
            continue;
        }
        const int32_t s = symbol(rng);
        if (s == map.end_of_block || s == map.escape || position + map.runs[size_t(s)] >= n * n) continue;
        tokens.push_back(TestIv50::Symbol(s));
        position += map.runs[size_t(s)];
    }
    if (tokens.empty()) tokens.push_back(TestIv50::Escape(1, 3));
    return tokens;
}

// A stream whose key frames each code every band with one standard block book and whose inter frames
// each take their vectors and quantiser deltas from one standard macroblock book (and their residuals
// from another block book). Book 7 is the one used without the custom-codes flags.
TEST(Indeo5CodebookProbeTest, StreamsCodedWithEveryStandardBookMatchTheJudge) {
    FM_NEED_JUDGE();
    std::vector<std::vector<uint8_t>> frames;
    std::mt19937 rng(37);
    std::uniform_int_distribution<int32_t> delta(-3, 3), mask(1, 15);
    for (int32_t book = 0; book < 8; ++book) {
        TestIv50::Frame key;
        key.width = 64;
        key.height = 48;
        key.half_vectors = book % 2 == 1;
        FillTiles(key, [&](int32_t p, int32_t, int32_t) {
            TestIv50::Mb mb;
            mb.coded = uint8_t((1 << BlocksPerMb(key, p)) - 1);
            for (int32_t b = 0; b < BlocksPerMb(key, p); ++b) mb.blocks.push_back({RandomTokens(key.block_size[p], rng)});
            return mb;
        });
        for (TestIv50::Band& band : key.bands) {
            band.selector = book;
            if (book == 7) band.flags &= uint8_t(~0x80);
        }
        frames.push_back(TestIv50::Encode(key));

        TestIv50::Frame inter = InterFrame(key, uint32_t(book), {1, true, 0, 16, 5});
        inter.mb_selector = book;
        inter.frame_flags = uint8_t((book == 7 ? 0 : 0x40) | 0x08);
        inter.bands[0].flags |= 0x04;
        inter.bands[0].global_quant = 4;
        for (int32_t p = 0; p < 3; ++p) {
            inter.bands[p].selector = (book + 3 + p) % 8;
            if (inter.bands[p].selector == 7) inter.bands[p].flags &= uint8_t(~0x80);
        }
        for (TestIv50::Tile& tile : inter.bands[0].tiles)
            for (TestIv50::Mb& mb : tile.mbs) {
                mb.delta = delta(rng);
                if (mb.empty) continue;
                mb.coded = uint8_t(mask(rng));
                for (int32_t b = 0; b < 4; ++b)
                    if (mb.coded >> b & 1) mb.blocks.push_back({RandomTokens(8, rng)});
            }
        frames.push_back(TestIv50::Encode(inter));
    }
    ExpectSameAsJudge(frames, 64, 48, "every_book");
}

}  // namespace
