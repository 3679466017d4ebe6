// Bytes as a saved game, restored into a blank world. An input that begins with the saved-game magic
// is read as it is; any other is a run of edits to the image of a small started world (two seats
// on a 32-tile map, 8 steps in): U32 the length it is cut to (modulo its length + 1), then pairs of
// U32 offset and the byte put there, so the fuzzer reaches past the header and fingerprint at once.
// Run from the repository's root (scripts/fuzz.sh does): the sample tables are read from assets/.
// A setup of a map above 64 tiles a side is passed over: its start alone would take the time.
#include "fuzz/SampleTables.h"
#include "save/Save.h"
#include "sim/world/Simulation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<uint8_t>& Image() {
    static const std::vector<uint8_t> image = [] {
        Core::GameSetup setup;
        setup.seed = 7;
        setup.map_tiles = 32;
        setup.players[0].present = 1;
        setup.players[0].civilisation = 0;
        for (int p = 1; p <= 2; ++p) {
            setup.players[p].present = 1;
            setup.players[p].civilisation = 1;
        }
        auto world = std::make_unique<ECS::Simulation>();
        std::vector<uint8_t> bytes;
        if (!world->Init(setup)) __builtin_trap();
        for (int i = 0; i < 8; ++i) world->Update(ECS::kStepMs);
        if (!Save::Write(*world, bytes)) __builtin_trap();
        return bytes;
    }();
    return image;
}

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzTables::Loaded()) __builtin_trap();
    std::vector<uint8_t> bytes;
    if (size >= 8 && std::memcmp(data, Save::kSaveMagic, 8) == 0) {
        bytes.assign(data, data + size);
    } else {
        bytes = Image();
        if (size >= 4) bytes.resize(U32(data) % (bytes.size() + 1));
        for (size_t at = 4; at + 5 <= size && !bytes.empty(); at += 5) bytes[U32(data + at) % bytes.size()] = data[at + 4];
    }
    Core::GameSetup setup;
    if (Save::ReadSetup(bytes, setup) && setup.map_tiles > 64) return 0;
    auto world = std::make_unique<ECS::Simulation>();
    std::string why;
    if (Save::Read(*world, bytes, &why)) {
        // What was taken saves again.
        std::vector<uint8_t> again;
        if (!Save::Write(*world, again)) __builtin_trap();
    } else if (why.empty()) {
        __builtin_trap();
    }
    return 0;
}
