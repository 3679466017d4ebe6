// Serialising a few thousand records, and inflating a few MiB of raw deflate.
#include "deps/tamberutils/src/core/Compressor.h"
#include "deps/tamberutils/src/dat/PlayerColour.h"
#include "deps/tamberutils/src/dat/Sound.h"
#include "deps/tamberutils/src/dat/TerrainRestriction.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <sstream>

namespace {

using tamber::GameVersion;

// Times the record serialiser on a small container of sounds, colours and terrain restrictions,
// and the decompressor on generated data. One serializeObject describes the layout for writing,
// reading and sizing alike: a 16-bit count, then that many records, for one list after another.
// The order of these pairs is the format, so a change to it affects all three directions. The
// record benchmarks share one builder, and inputs are prepared outside the timed loops.
struct Section : tamber::ISerializable {
    std::vector<tamber::Sound> Sounds;
    std::vector<tamber::PlayerColour> Colours;
    std::vector<tamber::TerrainRestriction> Restrictions;
    void serializeObject() override {
        uint16_t n = 0;
        serializeSize<uint16_t>(n, Sounds.size());
        serialize<tamber::Sound>(Sounds, n);
        serializeSize<uint16_t>(n, Colours.size());
        serialize<tamber::PlayerColour>(Colours, n);
        serializeSize<uint16_t>(n, Restrictions.size());
        serialize<tamber::TerrainRestriction>(Restrictions, n);
    }
};

Section makeSection() {
    tamber::TerrainRestriction::setTerrainCount(32);
    Section s;
    s.Sounds.resize(3000);
    for (size_t i = 0; i < s.Sounds.size(); ++i) {
        s.Sounds[i].ID = static_cast<int16_t>(i);
        // Three items per sound, which the item count in BM_WriteRecords relies on.
        s.Sounds[i].Items.resize(3);
        for (auto& item : s.Sounds[i].Items) item.FileName = "s" + std::to_string(i) + ".wav";
    }
    s.Colours.resize(16);
    s.Restrictions.resize(40);
    s.setGameVersion(GameVersion::Classic);
    return s;
}

void BM_WriteRecords(benchmark::State& state) {
    Section s = makeSection();
    for (auto _ : state) {
        std::ostringstream out(std::ios::binary);
        s.writeObject(out);
        benchmark::DoNotOptimize(out.str().size());
    }
    // Counts each sound with its three items, plus 16 colours and 40 restrictions: 3000 * 4 + 56 =
    // 12056 records per pass.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.Sounds.size() * 4 + 56));
}
BENCHMARK(BM_WriteRecords);

void BM_ReadRecords(benchmark::State& state) {
    Section s = makeSection();
    std::ostringstream out(std::ios::binary);
    s.writeObject(out);
    const std::string bytes = out.str();
    for (auto _ : state) {
        // A new Section starts with empty lists, so each pass also pays for allocating the records
        // it reads.
        Section back;
        back.setGameVersion(GameVersion::Classic);
        std::istringstream in(bytes, std::ios::binary);
        back.readObject(in);
        benchmark::DoNotOptimize(back.Sounds.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadRecords);

void BM_SizeRecords(benchmark::State& state) {
    Section s = makeSection();
    for (auto _ : state) benchmark::DoNotOptimize(s.objectSize());
}
BENCHMARK(BM_SizeRecords);

void BM_Inflate(benchmark::State& state) {
    // A few MiB of mildly compressible bytes.
    std::string raw(4 << 20, '\0');
    uint32_t x = 12345;
    for (char& c : raw) {
        x = x * 1103515245u + 12345u;
        // Takes the upper bits, since the low bits of such a generator repeat quickly. Values stay
        // in 0 to 15, so a byte carries at most four bits of information and deflate can shrink
        // the data to roughly half.
        c = static_cast<char>((x >> 16) % 16);
    }
    z_stream zs{};
    // Negative window bits select raw deflate, with no zlib header or checksum, and a 32 KiB
    // window.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single Z_FINISH call below has room to
    // complete; the string is then cut to the bytes written.
    std::string packed(deflateBound(&zs, static_cast<uLong>(raw.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    deflate(&zs, Z_FINISH);
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    for (auto _ : state) {
        std::istringstream in(packed, std::ios::binary);
        std::ostringstream out(std::ios::binary);
        tamber::Compressor::decompress(in, out);
        benchmark::DoNotOptimize(out.str().size());
    }
    // Throughput is counted in inflated bytes, 4 MiB per pass, not in packed input.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(raw.size()));
}
BENCHMARK(BM_Inflate)->Unit(benchmark::kMillisecond);

} // namespace
