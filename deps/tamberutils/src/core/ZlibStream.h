// Raw-deflate streams over zlib (RFC 1951, window bits -15, no header, no trailer, no header
// detection). InflateStream pulls compressed bytes from another stream buffer and hands out the
// inflated ones; DeflateStream takes bytes and pushes a raw deflate stream into another buffer.
// Both keep 1 MiB buffers for input and output. zlib's own memory comes from operator new, so it
// counts wherever the program measures its allocations.
//
// Failures raise ZlibError (a std::ios_base::failure): set-up ("zlib: Z_MEM_ERROR: ..."), corrupt
// data, and inflated output beyond the stream's size cap ("zlib: inflated data exceeds N bytes").
// The cap is a fixed number of bytes, and optionally also a floor plus a ratio times the compressed
// bytes pulled so far (for sources whose size is not known up front).
// The istream/ostream wrappers set their exception mask to badbit, so a failure inside the buffer
// travels out of the read or write that met it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>

#include <zlib.h>

#include "deps/tamberutils/src/core/ReadWindow.h"

namespace tamber {

inline constexpr size_t kZlibBufferBytes = size_t{1} << 20;       // 1 MiB, each direction
inline constexpr int kRawDeflateWindowBits = -15;

// Stream buffer inflating a raw deflate stream read from `source` (not owned). The end of the
// deflate stream is the end of input; compressed input that runs out first ends input too.
class InflateStreamBuf : public WindowedStreamBuf {
public:
    // Throws ZlibError when zlib can't be set up. `limit`: most inflated bytes handed out (bytes);
    // `ratio` above 0 adds the cap `floor` + ratio x compressed bytes pulled from `source` so far.
    InflateStreamBuf(std::streambuf* source, uint64_t limit, size_t bufferBytes = kZlibBufferBytes,
                     uint64_t floor = 0, uint64_t ratio = 0);
    ~InflateStreamBuf() override;
    InflateStreamBuf(const InflateStreamBuf&) = delete;
    InflateStreamBuf& operator=(const InflateStreamBuf&) = delete;

    // Inflated bytes handed out so far.
    uint64_t inflatedBytes() const { return total_; }
    // Most inflated bytes still to come (bytes): the fixed cap less what came, plus what is buffered.
    uint64_t bytesLeftAtMost() const { return limit_ - total_ + static_cast<uint64_t>(egptr() - gptr()); }

protected:
    int_type underflow() override;

private:
    std::streambuf* source_;
    z_stream zs_{};
    size_t bufferBytes_;
    std::unique_ptr<char[]> in_;
    std::unique_ptr<char[]> out_;
    uint64_t total_ = 0;
    uint64_t limit_;
    uint64_t floor_;
    uint64_t ratio_;
    uint64_t compressedIn_ = 0;
    bool ended_ = false;
    bool sourceDone_ = false;
};

// Stream buffer deflating into `sink` (not owned). finish() ends the deflate stream; the destructor
// finishes it too when nobody did, dropping any error (destructors don't throw).
class DeflateStreamBuf : public std::streambuf {
public:
    // Throws ZlibError when zlib can't be set up (for example a level outside -1..9).
    explicit DeflateStreamBuf(std::streambuf* sink, int level = Z_DEFAULT_COMPRESSION,
                              size_t bufferBytes = kZlibBufferBytes);
    ~DeflateStreamBuf() override;
    DeflateStreamBuf(const DeflateStreamBuf&) = delete;
    DeflateStreamBuf& operator=(const DeflateStreamBuf&) = delete;

    // Compresses what is buffered, writes the final block and hands every byte to the sink. Throws
    // ZlibError, or std::runtime_error "Invalid output stream" when the sink takes fewer bytes.
    void finish();
    // Forgets the sink without writing anything more (after a failed write, when the sink may be gone).
    void abandon();

protected:
    int_type overflow(int_type c) override;
    // Compresses what is buffered without ending the stream (no flush marker, so the output stays
    // one plain raw deflate stream).
    int sync() override;

private:
    void deflateInput(int flush);

    std::streambuf* sink_;
    z_stream zs_{};
    size_t bufferBytes_;
    std::unique_ptr<char[]> in_;
    std::unique_ptr<char[]> out_;
    bool finished_ = false;
};

// Input stream over an InflateStreamBuf; its bad flag raises the buffer's exception.
class InflateStream : public std::istream {
public:
    InflateStream(std::streambuf* source, uint64_t limit, uint64_t floor = 0, uint64_t ratio = 0);
    InflateStreamBuf& buffer() { return buf_; }

private:
    InflateStreamBuf buf_;
};

// Output stream over a DeflateStreamBuf; its bad flag raises the buffer's exception.
class DeflateStream : public std::ostream {
public:
    explicit DeflateStream(std::streambuf* sink, int level = Z_DEFAULT_COMPRESSION);
    // Flushes this stream and ends the deflate stream (DeflateStreamBuf::finish).
    void finish();
    // Forgets the sink without writing anything more (DeflateStreamBuf::abandon).
    void abandon();

private:
    DeflateStreamBuf buf_;
};

} // namespace tamber
