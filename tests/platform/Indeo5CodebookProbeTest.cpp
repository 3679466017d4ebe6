#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <functional>
#include <optional>
#include <sstream>

#include "tests/platform/Indeo5Support.h"

namespace {

using namespace Iv50Test;
namespace T = HAL::Indeo5::Tables;
using HAL::Indeo5::Codebook;

int32_t HAL_Signed(int32_t v) { return v & 1 ? (v + 1) / 2 : -v / 2; }

// The judge's picture of each frame, by frame index; a frame it gave no picture for is empty.
std::vector<std::optional<std::vector<uint8_t>>> JudgeEach(const std::vector<std::vector<uint8_t>>& frames,
                                                           int32_t width, int32_t height, const std::string& tag) {
    TestAvi::Movie m;
    m.width = width;
    m.height = height;
    for (const auto& f : frames) m.packets.push_back({0, "dc", f});
    const std::string path = Judge::TempPath(tag) + ".avi";
    TestAvi::Save(path, TestAvi::Write(m));
    const std::string raw = path + ".yuv", crc = path + ".crc";
    std::string out;
    Judge::Run("ffmpeg -v error -y -i '" + path + "' -fps_mode passthrough -f rawvideo -pix_fmt yuv410p '" + raw +
                   "' -fps_mode passthrough -pix_fmt yuv410p -f framecrc '" + crc + "' 2>&1",
               out);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> yuv{std::istreambuf_iterator<char>(in), {}};
    std::ifstream lines(crc);
    if (std::getenv("FM_SHOW")) { std::system(("cat '" + crc + "'").c_str()); std::printf("%s\n%zu\n", out.c_str(), yuv.size()); }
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
    TestIv50::Frame f = MbKey();
    f.type = 1;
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
            if (std::abs(a + HAL_Signed(symbols[k])) < std::abs(a + HAL_Signed(symbols[best]))) best = k;
        order.push_back(symbols[best]);
        a += HAL_Signed(symbols[best]);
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
        mb.dmv_y = HAL_Signed(order[next++]);
        mb.dmv_x = HAL_Signed(order[next++]);
        return mb;
    });
    return f;
}
// Which guesses the judge agrees with: its picture of each probe equals ours of the same codes sent
// as a custom codebook. One judge run for all.
std::vector<bool> Agreed(const std::vector<Guess>& guesses, bool block, const std::string& tag) {
    std::vector<std::vector<uint8_t>> theirs, ours;
    const std::vector<uint8_t> key = TestIv50::Encode(MbKey());
    for (const Guess& g : guesses) {
        const Codebook working = Working(g);
        if (block) {
            theirs.push_back(TestIv50::Encode(BlockProbe(g, working, false)));
            ours.push_back(TestIv50::Encode(BlockProbe(g, working, true)));
        } else {
            theirs.push_back(key);
            ours.push_back(key);
            theirs.push_back(TestIv50::Encode(MbProbe(g, working, false)));
            ours.push_back(TestIv50::Encode(MbProbe(g, working, true)));
        }
    }
    const int32_t side = block ? 64 : kMbSide;
    const auto judged = JudgeEach(theirs, side, side, tag);
    auto d = std::make_unique<HAL::Indeo5::Decoder>();
    HAL::Indeo5::Init(*d);
    HAL::Indeo5::Picture picture;
    std::vector<bool> agreed;
    for (size_t i = 0; i < ours.size(); ++i) {
        const bool made = HAL::Indeo5::Decode(*d, ours[i].data(), ours[i].size(), picture) == Outcome::Picture;
        if (!block && i % 2 == 0) continue;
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

// Every row of every standard book, with its nearest rivals (a bit fewer or more, the last-row flag
// flipped), goes to the judge: it agrees with exactly the guesses whose codes are the book's.
TEST(Indeo5CodebookProbeTest, EveryRowOfTheStandardBooksIsTheOneTheJudgeAgreesWith) {
    FM_NEED_JUDGE();
    for (bool block : {true, false}) {
        SCOPED_TRACE(block ? "block books" : "macroblock books");
        std::vector<Guess> guesses;
        for (int32_t b = 0; b < 8; ++b) {
            const Codebook& held = Held(block, b);
            for (int32_t i = 0; i < held.rows; ++i) {
                Guess g;
                g.book = b;
                g.known_rows = i;
                g.rows.rows = i + 1;
                for (int32_t r = 0; r < i; ++r) g.rows.extra[size_t(r)] = held.extra[size_t(r)];
                const int32_t e = held.extra[size_t(i)];
                for (int32_t rival : {e, e - 1, e + 1})
                    for (bool last : {i == held.rows - 1, i != held.rows - 1}) {
                        if (rival < 0 || rival > 15 || i + rival + (last ? 0 : 1) > 13) continue;
                        g.rows.extra[size_t(i)] = uint8_t(rival);
                        g.last = last;
                        if (!Shown(g, block).empty()) guesses.push_back(g);
                    }
            }
        }
        const std::vector<bool> agreed = Agreed(guesses, block, block ? "rows_block" : "rows_mb");
        int32_t held_rows = 0;
        for (size_t k = 0; k < guesses.size(); ++k) {
            const Guess& g = guesses[k];
            const bool same = SameCodes(g, Held(block, g.book), block);
            held_rows += same && g.rows.extra[size_t(g.known_rows)] == Held(block, g.book).extra[size_t(g.known_rows)];
            EXPECT_EQ(agreed[k], same) << "book " << g.book << " guess " << Describe(g.rows) << (g.last ? " last" : "");
        }
        EXPECT_GE(held_rows, 78);
    }
}

// Recovers books row by row from nothing: for every book still open, all continuations of its known
// rows go to the judge, and the one it agrees with is kept.
TEST(Indeo5CodebookProbeTest, Recover) {
    FM_NEED_JUDGE();
    if (!std::getenv("FM_RECOVER_BOOKS")) GTEST_SKIP() << "set FM_RECOVER_BOOKS=1 to recover the books";
    for (bool block : {true, false}) {
        std::vector<Codebook> known(8);
        std::vector<bool> open(8, true);
        open[0] = std::getenv("FM_RECOVER_BOOK0") != nullptr;
        for (int32_t round = 0; round < 16; ++round) {
            std::vector<Guess> guesses;
            for (int32_t b = 0; b < 8; ++b)
                if (open[size_t(b)]) {
                    const auto more = Continuations(b, known[size_t(b)], block);
                    guesses.insert(guesses.end(), more.begin(), more.end());
                }
            if (guesses.empty()) break;
            const std::vector<bool> agreed = Agreed(guesses, block, "recover");
            std::vector<std::vector<Guess>> hits(8);
            for (size_t i = 0; i < guesses.size(); ++i)
                if (agreed[i]) hits[size_t(guesses[i].book)].push_back(guesses[i]);
            for (int32_t b = 0; b < 8; ++b) {
                if (!open[size_t(b)]) continue;
                std::printf("%s book %d round %d: %zu agree", block ? "block" : "macroblock", b, round,
                            hits[size_t(b)].size());
                for (const Guess& g : hits[size_t(b)]) std::printf(" [%s%s]", Describe(g.rows).c_str(), g.last ? " last" : "");
                std::printf("\n");
                // A row of e extra bits and a last row of e, or one last row of e + 1: the same codes;
                // the shorter description is kept.
                if (hits[size_t(b)].size() == 2 && !hits[size_t(b)][0].last && hits[size_t(b)][1].last &&
                    hits[size_t(b)][0].rows.rows == hits[size_t(b)][1].rows.rows &&
                    hits[size_t(b)][0].rows.extra[size_t(hits[size_t(b)][0].rows.rows - 1)] + 1 ==
                        hits[size_t(b)][1].rows.extra[size_t(hits[size_t(b)][1].rows.rows - 1)])
                    hits[size_t(b)].erase(hits[size_t(b)].begin());
                if (hits[size_t(b)].size() != 1) {
                    open[size_t(b)] = false;
                    continue;
                }
                const Guess& g = hits[size_t(b)][0];
                known[size_t(b)] = g.rows;
                if (g.last || SymbolsIn(g.rows, g.rows.rows) >= 256) open[size_t(b)] = false;
            }
        }
        for (int32_t b = 0; b < 8; ++b)
            std::printf("%s book %d: %s\n", block ? "block" : "macroblock", b, Describe(known[size_t(b)]).c_str());
    }
}

}  // namespace
