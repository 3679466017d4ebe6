// Hostile counts must fail with an input failure inside bounded memory. Memory is bounded two ways:
// an allocation ceiling (AllocationGuard) that works in every build, sanitizers included, and, in
// builds without the address sanitizer (whose shadow memory needs a huge address space), a forked
// child under an address-space rlimit, where an unbounded allocation would end the child.
#include "tests/tamber/AllocationGuard.h"
#include "tests/tamber/Support.h"

#include "deps/tamberutils/src/dat/TerrainRestriction.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAMBER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAMBER_TEST_ASAN 1
#endif
#endif

using namespace tamber_test;

namespace {

constexpr size_t kCeiling = size_t{64} << 20;

// Lists counted by fields of the file, as the rules file's sections are.
struct Lists : tamber::ISerializable {
    std::vector<int32_t> Values;
    std::vector<tamber::Sound> Sounds;
    std::vector<tamber::TerrainRestriction> Restrictions;
    void serializeObject() override {
        uint32_t values = 0, sounds = 0;
        uint16_t restrictions = 0, terrains = 0;
        serializeSize<uint32_t>(values, Values.size());
        serialize<int32_t>(Values, values);
        serializeSize<uint32_t>(sounds, Sounds.size());
        serialize<tamber::Sound>(Sounds, sounds);
        serializeSize<uint16_t>(restrictions, Restrictions.size());
        serializeSize<uint16_t>(terrains, tamber::TerrainRestriction::getTerrainCount());
        tamber::TerrainRestriction::setTerrainCount(terrains);
        serialize<tamber::TerrainRestriction>(Restrictions, restrictions);
    }
};

std::string deflateRaw(const std::string& in) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(in.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct Hostile { const char* what; std::string bytes; bool compressed; };

// The texts of input that ends before its counts are met.
bool endedEarly(const std::string& text) { return text == "Premature end of input" || text == "Short read of string"; }

std::vector<Hostile> hostileInputs() {
    const std::string none32 = le<uint32_t>(0), none16 = le<uint16_t>(0);
    std::string manyItems = le<uint32_t>(0) + le<uint32_t>(0xFFFFFFFF);
    for (int i = 0; i < 3; ++i) // sounds claiming 65535 items each, with no items behind them
        manyItems += le<int16_t>(1) + le<int16_t>(0) + le<uint16_t>(0xFFFF) + le<int32_t>(0);
    return {
        {"four billion int32 values with 64 bytes behind", le<uint32_t>(0xFFFFFFFF) + std::string(64, '\1'), false},
        {"four billion sounds, three of them claiming 65535 items", manyItems, false},
        {"65535 restrictions over 65535 terrains", none32 + none32 + le<uint16_t>(0xFFFF) + le<uint16_t>(0xFFFF) +
                                                       std::string(1000, '\0'), false},
        {"a small compressed file of four billion values",
         deflateRaw(le<uint32_t>(0xFFFFFFFF) + std::string(3 << 20, '\0')), true},
        {"a small compressed file of sounds from zeros",
         deflateRaw(none32 + le<uint32_t>(0xFFFFFFFF) + le<int16_t>(0) + le<int16_t>(0) + le<uint16_t>(0xFFFF) +
                    le<int32_t>(0) + std::string(1 << 20, '\0')), true},
    };
}

// Reads one hostile input; answers the failure text, or a marker for anything else.
std::string readHostile(const Hostile& h) {
    Lists lists;
    lists.setGameVersion(GameVersion::Classic);
    Packed<Lists> packed;
    packed.setGameVersion(GameVersion::Classic);
    try {
        if (h.compressed) {
            std::istringstream deflated(h.bytes, std::ios::binary);
            packed.readObject(deflated);
        } else {
            std::istringstream in(h.bytes, std::ios::binary);
            lists.readObject(in);
        }
    } catch (const std::ios_base::failure& e) {
        tamber::TerrainRestriction::setTerrainCount(0);
        return e.what();
    } catch (const std::bad_alloc&) {
        tamber::TerrainRestriction::setTerrainCount(0);
        return "(out of memory)";
    }
    tamber::TerrainRestriction::setTerrainCount(0);
    return "(no failure)";
}

TEST(HostileInput, CountsFailWithinAnAllocationCeiling) {
    for (const Hostile& h : hostileInputs()) {
        size_t peak = 0;
        std::string text;
        {
            alloc_guard::Ceiling ceiling(kCeiling);
            text = readHostile(h);
            peak = ceiling.peakAbove();
        }
        EXPECT_TRUE(endedEarly(text)) << h.what << ": " << text;
        EXPECT_LT(peak, kCeiling) << h.what;
    }
}

TEST(HostileInput, TheInflatedSizeCapHoldsWithinTheCeiling) {
    const uint64_t saved = tamber::Compressor::inflateLimit();
    tamber::Compressor::setInflateLimit(4 << 20);
    const std::string bomb = deflateRaw(le<uint32_t>(0x7FFFFFFF) + std::string(16 << 20, '\0'));
    EXPECT_LT(bomb.size(), 64u << 10) << "a small file";
    // Read as records, the count alone already promises more than the cap lets through; inflated
    // whole, the bytes run into the cap.
    std::string counted, copied;
    {
        alloc_guard::Ceiling ceiling(32 << 20);
        std::istringstream in(bomb, std::ios::binary);
        Packed<Lists> packed;
        try {
            packed.readObject(in);
        } catch (const std::ios_base::failure& e) {
            counted = e.what();
        }
        std::istringstream again(bomb, std::ios::binary);
        std::ostringstream sink(std::ios::binary);
        try {
            tamber::Compressor::decompress(again, sink);
        } catch (const std::ios_base::failure& e) {
            copied = e.what();
        }
        EXPECT_EQ(ceiling.refused(), 0u);
    }
    tamber::Compressor::setInflateLimit(saved);
    EXPECT_EQ(counted, "Premature end of input");
    EXPECT_EQ(copied, "zlib: inflated data exceeds 4194304 bytes");
}

TEST(HostileInput, TheInflationCapScalesWithTheCompressedSize) {
    // No fixed cap: a bomb of a few kilobytes stops at the floor plus the ratio times its size.
    const std::string bomb = deflateRaw(std::string(size_t{64} << 20, '\0'));
    const uint64_t cap = tamber::Compressor::inflateLimitFor(bomb.size());
    EXPECT_EQ(cap, tamber::Compressor::kInflateFloor + tamber::Compressor::kInflateRatio * bomb.size());
    EXPECT_LT(cap, uint64_t{64} << 20);
    std::string copied;
    {
        std::istringstream in(bomb, std::ios::binary);
        std::ostringstream sink(std::ios::binary);
        try {
            tamber::Compressor::decompress(in, sink);
        } catch (const std::ios_base::failure& e) {
            copied = e.what();
        }
        EXPECT_LE(sink.str().size(), cap);
    }
    EXPECT_EQ(copied, "zlib: inflated data exceeds " + std::to_string(cap) + " bytes");
    // A large file that deflates no better than the ratio passes whatever its size.
    EXPECT_GE(tamber::Compressor::inflateLimitFor(uint64_t{100} << 20), uint64_t{6400} << 20);
}

#ifndef TAMBER_TEST_ASAN
// Address space in use now (bytes).
size_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
#endif

TEST(HostileInput, CountsFailUnderAMemoryLimit) {
#ifdef TAMBER_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than any useful limit; the allocation "
                    "ceiling test covers this build";
#else
    const std::vector<Hostile> inputs = hostileInputs();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlim_t limit = addressSpaceInUse() + (rlim_t{256} << 20);
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(10);
        for (const Hostile& h : inputs) {
            const std::string text = readHostile(h);
            if (text == "(out of memory)") _exit(2);
            if (!endedEarly(text)) _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader was killed, signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: out of memory, 3: another outcome than an input failure";
#endif
}

} // namespace
