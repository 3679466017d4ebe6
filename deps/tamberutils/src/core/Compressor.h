// Whole-file raw-deflate compression of a record. For one read or one write, beginCompression puts
// an inflating input stream (or a deflating output stream) in place of the record's own stream, so
// the record's serializeObject sees uncompressed bytes while the file holds one raw deflate stream;
// endCompression ends the deflate stream and hands the record's own input stream back. Sizing is
// untouched (it counts uncompressed bytes).
//
// The inflated size of one stream is capped in proportion to its compressed size, so a small hostile
// file can't make the reader hold unbounded data while a large valid one is never refused for its
// size: at most kInflateFloor + kInflateRatio x the compressed bytes (rules files deflate to a third
// or so; a ratio of 64 leaves a wide margin, and deflate itself reaches about 1032). Where the
// source's size can't be learnt by seeking, the same cap applies to the compressed bytes pulled so
// far. setInflateLimit adds a fixed cap below that (none by default).
#pragma once

#include "deps/tamberutils/src/core/ISerializable.h"
#include "deps/tamberutils/src/core/ZlibStream.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

namespace tamber {

class Compressor {
public:
    static constexpr uint64_t kInflateRatio = 64;                // inflated per compressed byte
    static constexpr uint64_t kInflateFloor = uint64_t{16} << 20; // bytes any stream may yield
    static constexpr uint64_t kNoInflateLimit = UINT64_MAX;

    // Binds the record whose streams are swapped (may be null for decompress).
    explicit Compressor(ISerializable* target);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // OpRead: inflating stream in place of the target's input. OpWrite: deflating stream in place of
    // its output. Anything else: nothing. Throws when the stream can't be set up (nothing swapped).
    void beginCompression();
    // OpRead: stopDecompression. OpWrite: stopCompression. Anything else: nothing.
    void endCompression();

    // New inflating stream over savedIn's buffer. On a zlib set-up failure writes
    // "Zlib decompression failed with error code: <text>" to the error stream, leaves the inflater
    // empty and rethrows; a missing saved stream throws "Invalid input stream".
    void startDecompression();
    // New deflating stream over savedOut's buffer; failures as above with
    // "Zlib compression failed with error code: ", a missing stream throws "Invalid output stream".
    void startCompression();
    // Gives the target its input stream back and releases the inflater.
    void stopDecompression();
    // Ends the deflate stream (final block, every byte into savedOut's buffer), releases the
    // deflater. Throws when the bytes can't be handed on. Leaves the target's output stream alone.
    void stopCompression();
    // After a failed write: gives the target its output stream back and drops the deflater without
    // writing another byte, so nothing later flushes into a stream that may be gone.
    void abandonCompression();

    // Inflates the raw deflate stream in `in` into `out`, in 4096-byte chunks. Throws
    // "Can't read decompress source" when `in` is in error at a chunk, ZlibError on corrupt data;
    // an `out` in error ends the copy silently. An empty deflate stream writes nothing.
    static void decompress(std::istream& in, std::ostream& out);

    // A fixed cap on the inflated bytes of every stream (bytes), below the proportional one; beyond
    // it reading throws ZlibError. kNoInflateLimit at program start.
    static void setInflateLimit(uint64_t bytes) { inflate_limit_ = bytes; }
    static uint64_t inflateLimit() { return inflate_limit_; }
    // The cap on a stream of `compressed` bytes: the proportional one, or the fixed one if lower.
    static uint64_t inflateLimitFor(uint64_t compressed);

private:
    ISerializable* target;
    std::istream* savedIn = nullptr;
    std::shared_ptr<InflateStream> inflater;
    std::ostream* savedOut = nullptr;
    std::shared_ptr<DeflateStream> deflater;

    static inline uint64_t inflate_limit_ = kNoInflateLimit;
};

} // namespace tamber
