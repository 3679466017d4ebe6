// tablesmith end to end on a large rules file (nature and 39 civilisations of 6000 unit slots, one in
// ten empty, 30000 graphics: about 78 MB inflated), beside plain raw inflation of the same file so the
// parsing and printing cost shows apart from the inflation; the document alone; and the CPU time and
// peak memory of the program run on it (with their ratios to inflation and to the inflated size), and
// on a file of about 300 MB inflated. The files are written under $TMPDIR (the system's temporary
// folder when it is unset) and removed at exit. FM_TABLESMITH in the environment names another build
// of the program to run instead of this build's (to compare two builds on the same file).
#include "deps/tamberutils/src/dat/DatFile.h"
#include "tools/tablesmith/Sections.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kCivs = 40;
constexpr int kSlots = 6000;
constexpr int kGraphics = 30000;
constexpr int kHugeCivs = 160; // about 300 MB inflated

// Deterministic noise, so the file deflates about as poorly as real rules files do.
struct Noise {
    uint32_t x = 2463534242u;
    uint32_t next() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    }
    float real() { return static_cast<float>(next() % 100000) / 100.0f; }
    int16_t small() { return static_cast<int16_t>(next() % 2000); }
    std::string letters(size_t n) {
        std::string text(n, 'a');
        for (char& c : text) c = static_cast<char>('a' + next() % 26);
        return text;
    }
};

void FillLarge(tamber::DatFile& f, int civs) {
    Noise noise;
    f.FileVersion = "VER 5.7";
    f.TerrainsUsed1 = 32;
    tamber::TerrainRestriction::setTerrainCount(32);
    f.TerrainRestrictions.resize(12);
    f.FloatPtrTerrainTables.assign(12, 1);
    f.TerrainPassGraphicPointers.assign(12, 1);
    f.PlayerColours.resize(8);
    f.Sounds.resize(700);
    for (size_t s = 0; s < f.Sounds.size(); ++s) {
        f.Sounds[s].Items.resize(2);
        for (auto& item : f.Sounds[s].Items) item.FileName = "snd" + std::to_string(s) + ".wav";
    }
    f.Graphics.resize(kGraphics);
    f.GraphicPointers.assign(kGraphics, 1);
    for (int g = 0; g < kGraphics; ++g) {
        tamber::Graphic& graphic = f.Graphics[g];
        graphic.Name = "graphic_" + std::to_string(g);
        graphic.FileName = "g" + std::to_string(g) + ".slp";
        graphic.SLP = 1000 + g;
        graphic.FrameCount = static_cast<uint16_t>(1 + noise.next() % 30);
        graphic.AngleCount = 8;
        graphic.FrameDuration = noise.real();
        graphic.AnimationDuration = graphic.FrameDuration * graphic.FrameCount;
        graphic.SpeedMultiplier = noise.real();
        graphic.ReplayDelay = noise.real();
        graphic.SoundID = static_cast<int16_t>(g % 2 == 0 ? g % 700 : -1);
        graphic.Deltas.resize(g % 3);
    }
    f.Effects.resize(900);
    for (size_t e = 0; e < f.Effects.size(); ++e) {
        f.Effects[e].Name = "effect " + std::to_string(e);
        f.Effects[e].EffectCommands.resize(4);
    }
    f.UnitHeaders.resize(kSlots);
    for (size_t h = 0; h < f.UnitHeaders.size(); h += 2) f.UnitHeaders[h].TaskList.resize(3);
    const uint8_t types[] = {10, 20, 30, 40, 50, 60, 70, 80};
    f.Civs.resize(civs);
    for (int c = 0; c < civs; ++c) {
        tamber::Civ& civ = f.Civs[c];
        civ.Name = "civ " + std::to_string(c);
        civ.Resources.assign(198, 1.5f);
        civ.Units.resize(kSlots);
        civ.UnitPointers.assign(kSlots, 0);
        for (int s = 0; s < kSlots; ++s) {
            if (s % 10 == 9) continue;  // empty slots as real files have them
            civ.UnitPointers[s] = 1;
            tamber::Unit& u = civ.Units[s];
            u.Type = types[s % std::size(types)];
            u.ID = static_cast<int16_t>(s);
            u.Name = "unit_" + std::to_string(s) + "_" + noise.letters(49);
            u.StandingGraphic = {static_cast<int16_t>((7 * s) % kGraphics), -1};
            u.DyingGraphic = static_cast<int16_t>((7 * s + 1) % kGraphics);
            u.HitPoints = noise.small();
            u.LineOfSight = noise.real();
            u.Size = {noise.real(), noise.real(), noise.real()};
            u.ClearanceSize = {noise.real(), noise.real()};
            u.OutlineSize = {noise.real(), noise.real()};
            u.LanguageDLLHelp = static_cast<int32_t>(noise.next() % 200000);
            u.Speed = noise.real();
            u.moving().RotationSpeed = noise.real();
            u.action().WorkRate = noise.real();
            u.action().SearchRadius = noise.real();
            u.combat().MaxRange = noise.real();
            u.combat().ReloadTime = noise.real();
            u.combat().DisplayedAttack = noise.small();
            u.creatable().TrainTime = noise.small();
            u.creatable().RearAttackModifier = noise.real();
            u.creatable().FlankAttackModifier = noise.real();
            u.creatable().TotalProjectiles = noise.real();
            for (float& a : u.creatable().ProjectileSpawningArea) a = noise.real();
            u.DamageGraphics.resize(s % 3 + 1);
            for (auto& d : u.DamageGraphics) d.GraphicID = noise.small();
            u.combat().Armours.resize(3);
            u.combat().Attacks.resize(4);
            for (auto& a : u.combat().Attacks) a.Amount = noise.small();
            for (auto& a : u.combat().Armours) a.Amount = noise.small();
            u.action().DropSites.assign(2, noise.small());
        }
    }
    f.Techs.resize(600);
    for (size_t t = 0; t < f.Techs.size(); ++t) f.Techs[t].Name = "tech " + std::to_string(t);
    f.setGameVersion(tamber::GameVersion::Classic);
}

// The paths outlive the strings that static destruction tears down before the exit handler.
char largeAtExit[256];
char hugeAtExit[256];

std::string WriteFile(const char* tag, int civs, char (&removeAtExit)[256]) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    const std::string p =
        ((error ? std::filesystem::path("/tmp") : folder) / ("tablesmith_bench_" + std::to_string(getpid()) + tag + ".dat"))
            .string();
    {
        tamber::DatFile f;
        FillLarge(f, civs);
        f.saveAs(p);
    }
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", p.c_str());
    return p;
}

// The large file, written once into the temporary folder.
const std::string& LargeFile() {
    static const std::string path = [] {
        std::string p = WriteFile("", kCivs, largeAtExit);
        std::atexit([] { std::remove(largeAtExit); });
        return p;
    }();
    return path;
}

// The file of about 300 MB inflated, written on first use.
const std::string& HugeFile() {
    static const std::string path = [] {
        std::string p = WriteFile("_huge", kHugeCivs, hugeAtExit);
        std::atexit([] { std::remove(hugeAtExit); });
        return p;
    }();
    return path;
}

// The whole file in one read.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    std::string bytes(size > 0 ? size_t(size) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

size_t Inflate(const std::string& packed, std::string& into) {
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    size_t total = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(into.data());
        z.avail_out = static_cast<uInt>(into.size());
        rc = inflate(&z, Z_NO_FLUSH);
        total += into.size() - z.avail_out;
    }
    inflateEnd(&z);
    return total;
}

void BM_RawInflation(benchmark::State& state) {
    const std::string packed = FileBytes(LargeFile());
    std::string buffer(1 << 20, '\0');
    size_t inflated = 0;
    for (auto _ : state) benchmark::DoNotOptimize(inflated = Inflate(packed, buffer));
    state.counters["packed_MiB"] = static_cast<double>(packed.size()) / (1 << 20);
    state.counters["inflated_MiB"] = static_cast<double>(inflated) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inflated));
}
BENCHMARK(BM_RawInflation)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        tamber::DatFile f;
        f.setGameVersion(tamber::GameVersion::Classic);
        f.load(LargeFile());
        benchmark::DoNotOptimize(f.Civs.size());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// A stream that drops what is written to it and counts the bytes.
std::FILE* CountingSink(size_t& bytes) {
    cookie_io_functions_t calls{};
    calls.write = [](void* cookie, const char*, size_t size) -> ssize_t {
        *static_cast<size_t*>(cookie) += size;
        return static_cast<ssize_t>(size);
    };
    return fopencookie(&bytes, "w", calls);
}

// The document alone: the file loaded once, printed each iteration.
void BM_Document(benchmark::State& state) {
    tamber::DatFile f;
    f.setGameVersion(tamber::GameVersion::Classic);
    f.load(LargeFile());
    size_t bytes = 0;
    std::FILE* sink = CountingSink(bytes);
    for (auto _ : state) {
        tablesmith::Out out(sink);
        tablesmith::WriteDocument(out, f);
        out.finish();
    }
    std::fclose(sink);
    const double document = static_cast<double>(bytes) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["document_MiB"] = document / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Document)->Unit(benchmark::kMillisecond);

void BM_LoadAndPrint(benchmark::State& state) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    long document = 0;
    for (auto _ : state) {
        tamber::DatFile f;
        f.setGameVersion(tamber::GameVersion::Classic);
        f.load(LargeFile());
        tablesmith::Out out(sink);
        tablesmith::WriteDocument(out, f);
        out.finish();
        document = std::ftell(sink);
    }
    std::fclose(sink);
    (void)document;
}
BENCHMARK(BM_LoadAndPrint)->Unit(benchmark::kMillisecond);

// A child's peak memory as the kernel counts it starts from its parent's high-water mark, and this
// process grows large making and loading the files; so the program is started by a small launcher
// forked while this process is still small (before main), which reports each run's status, CPU time
// and peak memory back through a pipe. The launcher runs plain inflation as a process of its own too,
// so that the two are measured alike: start, reading the file and all, as the kernel counts them.
struct Spawned {
    int status = 0;
    long peakKiB = 0;
    double cpuSeconds = 0;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteText(int fd, const std::string& text) {
    const uint32_t size = uint32_t(text.size());
    return WriteAll(fd, &size, sizeof size) && WriteAll(fd, text.data(), size);
}

bool ReadText(int fd, std::string& text) {
    uint32_t size = 0;
    if (!ReadAll(fd, &size, sizeof size) || size > (1u << 16)) return false;
    text.resize(size);
    return ReadAll(fd, text.data(), size);
}

// The program name that asks the launcher for plain inflation of the file instead of a program.
constexpr const char* kInflation = "";

// A forked child's whole run: the file read a MiB at a time and inflated into a 1 MiB window, the
// least a program that reads the file through must do; ends with 0 when the stream ended well.
[[noreturn]] void InflateAndEnd(const std::string& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) _exit(1);
    static unsigned char input[1 << 20], window[1 << 20];
    z_stream z{};
    inflateInit2(&z, -15);
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0) {
            z.avail_in = static_cast<uInt>(std::fread(input, 1, sizeof input, in));
            z.next_in = input;
            if (z.avail_in == 0) break;
        }
        z.next_out = window;
        z.avail_out = sizeof window;
        rc = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    std::fclose(in);
    _exit(rc == Z_STREAM_END ? 0 : 1);
}

// The launcher's loop: a program (or kInflation) and a file in, one run of it with its output thrown
// away, the outcome back (started = 0 when it could not start); ends when the benchmark closes its pipe.
[[noreturn]] void ServeLaunches(int requests, int replies) {
    std::string program, file;
    while (ReadText(requests, program) && ReadText(requests, file)) {
        Spawned run;
        int started = 0;
        pid_t pid = -1;
        if (program == kInflation) {
            pid = fork();
            if (pid == 0) InflateAndEnd(file);
        } else {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            char* argv[] = {program.data(), file.data(), nullptr};
            if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
            posix_spawn_file_actions_destroy(&actions);
        }
        rusage usage{};
        if (pid > 0 && wait4(pid, &run.status, 0, &usage) == pid) {
            started = 1;
            run.peakKiB = usage.ru_maxrss;
            run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        if (!WriteAll(replies, &started, sizeof started) || !WriteAll(replies, &run, sizeof run)) break;
    }
    _exit(0);
}

struct Launcher {
    int requests = -1; // this process writes here
    int replies = -1;  // and reads here
};

Launcher StartLauncher() {
    int requests[2], replies[2];
    if (pipe(requests) != 0) return {};
    if (pipe(replies) != 0) {
        close(requests[0]);
        close(requests[1]);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(requests[1]);
        close(replies[0]);
        ServeLaunches(requests[0], replies[1]);
    }
    close(requests[0]);
    close(replies[1]);
    if (pid < 0) {
        close(requests[1]);
        close(replies[0]);
        return {};
    }
    return {requests[1], replies[0]};
}

const Launcher gLauncher = StartLauncher();

bool SpawnThroughLauncher(const std::string& program, const std::string& file, Spawned& run) {
    int started = 0;
    return gLauncher.requests >= 0 && WriteText(gLauncher.requests, program) &&
           WriteText(gLauncher.requests, file) && ReadAll(gLauncher.replies, &started, sizeof started) &&
           ReadAll(gLauncher.replies, &run, sizeof run) && started == 1;
}

// The middle value of a non-empty list (the mean of the middle two for an even count).
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The program as a process on `path`: its wall time here (with a run of plain inflation after each);
// its CPU time (user + system, the median of the runs) and peak resident memory as counters, beside the
// file's inflated size, the CPU time of plain inflation of it as a process of its own (the median of as
// many runs), and what the program is held to: CPU time at most twice inflation's (cpu_ratio, median
// over median), peak memory at most twice the inflated size plus 16 MiB (peak_goal_MiB).
void RunProgram(benchmark::State& state, const std::string& path) {
    long peakKiB = 0;
    std::vector<double> programSeconds;
    const char* other = std::getenv("FM_TABLESMITH");
    const std::string program = other != nullptr ? other : FM_TABLESMITH;
    std::vector<double> inflateSeconds;
    // Each run of the program is followed by one of plain inflation, so that both see the same machine.
    for (auto _ : state) {
        Spawned run, plain;
        if (!SpawnThroughLauncher(program, path, run)) {
            state.SkipWithError("tablesmith did not start");
            return;
        }
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            state.SkipWithError("tablesmith failed");
            return;
        }
        if (!SpawnThroughLauncher(kInflation, path, plain) || !WIFEXITED(plain.status) || WEXITSTATUS(plain.status) != 0) {
            state.SkipWithError("plain inflation failed");
            return;
        }
        peakKiB = std::max(peakKiB, run.peakKiB);
        programSeconds.push_back(run.cpuSeconds);
        inflateSeconds.push_back(plain.cpuSeconds);
    }
    std::string packed = FileBytes(path);
    std::string buffer(1 << 20, '\0');
    const size_t inflated = Inflate(packed, buffer);
    const double cpu = programSeconds.empty() ? 0.0 : Median(programSeconds);
    const double inflation = inflateSeconds.empty() ? 0.0 : Median(inflateSeconds);
    state.counters["inflated_MiB"] = static_cast<double>(inflated) / (1 << 20);
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    state.counters["cpu_s"] = cpu;
    state.counters["inflate_cpu_s"] = inflation;
    state.counters["cpu_ratio"] = inflation > 0 ? cpu / inflation : 0.0;
    state.counters["peak_goal_MiB"] = 2.0 * static_cast<double>(inflated) / (1 << 20) + 16.0;
}

void BM_ProgramPeakMemory(benchmark::State& state) { RunProgram(state, LargeFile()); }
BENCHMARK(BM_ProgramPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProgramOn300MB(benchmark::State& state) { RunProgram(state, HugeFile()); }
BENCHMARK(BM_ProgramOn300MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
