/*
 * Swaps the stream of the active SerialRun for a zlib one, so a record's serializeObject runs
 * unchanged between beginCompression and endCompression. The run's own stream waits in savedIn or
 * savedOut, which the start methods wrap and the stop methods clear. Which pair of methods runs
 * depends on the operation of the active run. decompress reuses the inflating half on plain
 * streams, with no record or run involved.
 */
#include "deps/tamberutils/src/core/Compressor.h"

#include "deps/tamberutils/src/core/Errors.h"

#include <algorithm>
#include <iostream>

namespace tamber {

Compressor::Compressor(ISerializable* serializable) : target(serializable) {}

Compressor::~Compressor() {
    deflater.reset();
    inflater.reset();
}

void Compressor::beginCompression() {
    if (target == nullptr || SerialRun::active == nullptr) return;
    switch (SerialRun::active->op) {
    case ISerializable::OpRead:
        // The cursor points into the old window, so it has to be settled before the stream and
        // window beneath it change.
        SerialRun::active->closeCursor();
        savedIn = SerialRun::active->in;
        // This can throw, so it runs before any field of the run is replaced.
        startDecompression();
        SerialRun::active->in = inflater.get();
        SerialRun::active->window = &inflater->buffer();
        SerialRun::active->windowState = inflater.get();
        // From here the budget counts inflated bytes. consumed restarts at zero because
        // bytesLeftAtMost subtracts it from the budget, and both must be in the same unit.
        SerialRun::active->readBudget = inflater->buffer().bytesLeftAtMost();
        SerialRun::active->consumed = 0;
        break;
    case ISerializable::OpWrite:
        savedOut = SerialRun::active->out;
        startCompression();
        SerialRun::active->out = deflater.get();
        break;
    default: break;
    }
}

void Compressor::endCompression() {
    if (target == nullptr || SerialRun::active == nullptr) return;
    switch (SerialRun::active->op) {
    case ISerializable::OpRead: stopDecompression(); break;
    case ISerializable::OpWrite: stopCompression(); break;
    default: break;
    }
}

uint64_t Compressor::inflateLimitFor(uint64_t compressed) {
    // Tests by division because the sum below could wrap past 64 bits. For 1,000 compressed bytes
    // the cap is 16,777,216 + 64,000 = 16,841,216, unless the fixed limit is lower.
    if (compressed > (kNoInflateLimit - kInflateFloor) / kInflateRatio) return inflate_limit_;
    return std::min(inflate_limit_, kInflateFloor + kInflateRatio * compressed);
}

void Compressor::startDecompression() {
    inflater.reset();
    if (savedIn == nullptr || savedIn->rdbuf() == nullptr) throw StreamError("Invalid input stream");
    try {
        const uint64_t compressed = streamBytesLeft(*savedIn->rdbuf());
        if (compressed != kUnknownBytesLeft)
            inflater = std::make_shared<InflateStream>(savedIn->rdbuf(), inflateLimitFor(compressed));
        else
            inflater = std::make_shared<InflateStream>(savedIn->rdbuf(), inflate_limit_, kInflateFloor, kInflateRatio);
    } catch (const ZlibError& e) {
        std::cerr << "Zlib decompression failed with error code: " << e.what() << std::endl;
        throw;
    }
}

void Compressor::startCompression() {
    deflater.reset();
    if (savedOut == nullptr || savedOut->rdbuf() == nullptr) throw std::runtime_error("Invalid output stream");
    try {
        deflater = std::make_shared<DeflateStream>(savedOut->rdbuf());
    } catch (const ZlibError& e) {
        std::cerr << "Zlib compression failed with error code: " << e.what() << std::endl;
        throw;
    }
}

void Compressor::stopDecompression() {
    if (target != nullptr && SerialRun::active != nullptr) {
        SerialRun::active->closeCursor();
        SerialRun::active->in = savedIn;
        SerialRun::active->window = nullptr;
        SerialRun::active->windowState = nullptr;
        // The counts so far were of inflated bytes and say nothing about the outer stream, so the
        // budget becomes unknown and requireBytes stops refusing counts.
        SerialRun::active->readBudget = kUnknownBytesLeft;
    }
    savedIn = nullptr;
    inflater.reset();
}

void Compressor::stopCompression() {
    savedOut = nullptr;
    // Moved to a local first, so the member is already empty if finish throws.
    std::shared_ptr<DeflateStream> ending = std::move(deflater);
    if (ending) ending->finish();
}

void Compressor::abandonCompression() {
    if (deflater) deflater->abandon();
    deflater.reset();
    if (target != nullptr && SerialRun::active != nullptr && savedOut != nullptr) SerialRun::active->out = savedOut;
    savedOut = nullptr;
}

void Compressor::decompress(std::istream& in, std::ostream& out) {
    Compressor local(nullptr);
    local.savedIn = &in;
    local.startDecompression();
    char chunk[4096];
    // An inflated size of 5,000 gives chunks of 4,096 and 904, the short one setting eof. An exact
    // 4,096 leaves eof unset, and the next read of 0 bytes ends the loop.
    while (!local.inflater->eof()) {
        if (!out.good()) break;
        if (!in.good()) throw StreamError("Can't read decompress source");
        local.inflater->read(chunk, sizeof chunk);
        const std::streamsize got = local.inflater->gcount();
        if (got == 0) break;
        out.write(chunk, got);
    }
    local.inflater.reset();
}

} // namespace tamber
