// The body compressor against zlib at level 6 (raw DEFLATE, window bits -15): on the body of a scenario
// with a 1024 by 1024 map and on 1 MiB of random bytes. Each reports its throughput over the input and
// the compressed size; ours uses only the fixed codes, so its sizes are larger by what those cost.
// The whole writer on the large scenario of the read benchmark follows.
#include "scenario/file/Deflate.h"
#include "scenario/file/Reader.h"
#include "scenario/file/Writer.h"
#include "tests/scenario/file/Builder.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

namespace {

const std::vector<uint8_t>& MapBody() {
    static const std::vector<uint8_t> body = [] {
        fm_test::scenario::Recipe r;
        r.width = 1024, r.height = 1024;
        fm_test::scenario::BodyBuilder b(r);
        b.All();
        return std::vector<uint8_t>(b.w.bytes.begin(), b.w.bytes.end());
    }();
    return body;
}

const std::vector<uint8_t>& Noise() {
    static const std::vector<uint8_t> noise = [] {
        std::mt19937 random(1);
        std::vector<uint8_t> bytes(1 << 20);
        for (auto& b : bytes) b = uint8_t(random());
        return bytes;
    }();
    return noise;
}

size_t Zlib6(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&zs, uLong(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    const size_t size = zs.total_out;
    deflateEnd(&zs);
    return size;
}

void Report(benchmark::State& state, size_t in, size_t packed) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in));
    state.counters["input_KiB"] = double(in) / 1024;
    state.counters["packed_KiB"] = double(packed) / 1024;
    state.counters["packed_per_input"] = double(packed) / double(in);
}

void Ours(benchmark::State& state, const std::vector<uint8_t>& in) {
    size_t packed = 0;
    for (auto _ : state) {
        const auto out = Scenario::Deflate(in.data(), in.size());
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, in.size(), packed);
}

void Zlib(benchmark::State& state, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out;
    size_t packed = 0;
    for (auto _ : state) {
        packed = Zlib6(in, out);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, in.size(), packed);
}

void DeflateMapBody(benchmark::State& state) { Ours(state, MapBody()); }
void ZlibLevel6MapBody(benchmark::State& state) { Zlib(state, MapBody()); }
void DeflateRandomMiB(benchmark::State& state) { Ours(state, Noise()); }
void ZlibLevel6RandomMiB(benchmark::State& state) { Zlib(state, Noise()); }
BENCHMARK(DeflateMapBody)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ZlibLevel6MapBody)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(DeflateRandomMiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ZlibLevel6RandomMiB)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole writer: a 1024 by 1024 map, 100 000 objects and 50 triggers.
void WriteLargeScenario(benchmark::State& state) {
    static const Scenario::File file = [] {
        fm_test::scenario::Recipe r;
        r.width = 1024, r.height = 1024;
        r.lists = 1, r.units_per_list = 100000;
        r.triggers = 50;
        Scenario::File read;
        Scenario::Read(fm_test::scenario::Build(r).file, read);
        return read;
    }();
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        if (!Scenario::Write(file, bytes)) state.SkipWithError("the scenario does not write");
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_MiB"] = double(size) / (1 << 20);
}
BENCHMARK(WriteLargeScenario)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
