/*
 * Reads pull and writes push through one zlib state per buffer, with a compressed-side and a
 * plain-side array around it. A read that empties the get area enters underflow, which refills
 * input from the source and inflates until some bytes come out. Writes collect in the put area
 * until overflow, sync or finish runs deflateInput, which drains it into the sink. A deflate
 * stream is complete only after finish, so the sink has to live until then or be dropped with
 * abandon.
 */
#include "deps/tamberutils/src/core/ZlibStream.h"

#include "deps/tamberutils/src/core/Errors.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace tamber {
namespace {

const char* zlibCodeName(int code) {
    switch (code) {
    case Z_STREAM_END: return "Z_STREAM_END";
    case Z_NEED_DICT: return "Z_NEED_DICT";
    case Z_ERRNO: return "Z_ERRNO";
    case Z_STREAM_ERROR: return "Z_STREAM_ERROR";
    case Z_DATA_ERROR: return "Z_DATA_ERROR";
    case Z_MEM_ERROR: return "Z_MEM_ERROR";
    case Z_BUF_ERROR: return "Z_BUF_ERROR";
    case Z_VERSION_ERROR: return "Z_VERSION_ERROR";
    default: return "Z_UNKNOWN";
    }
}

// zlib leaves msg null for many failures, so zError's generic text for the code stands in.
[[noreturn]] void throwZlib(int code, const z_stream& zs) {
    std::string text = std::string("zlib: ") + zlibCodeName(code);
    text += ": ";
    text += zs.msg != nullptr ? zs.msg : zError(code);
    throw ZlibError(text);
}

// zlib is C code and expects null on failure, so this must not throw; the null comes back as
// Z_MEM_ERROR. The count is widened before multiplying: 65536 items of 65536 bytes would wrap to 0
// in a 32-bit uInt.
voidpf allocate(voidpf, uInt items, uInt size) {
    return ::operator new(static_cast<size_t>(items) * size, std::nothrow);
}

void release(voidpf, voidpf address) { ::operator delete(address); }

// Must run before the init call, which already allocates through these hooks.
void prepare(z_stream& zs) {
    zs.zalloc = allocate;
    zs.zfree = release;
    zs.opaque = nullptr;
}

} // namespace

InflateStreamBuf::InflateStreamBuf(std::streambuf* source, uint64_t limit, size_t bufferBytes, uint64_t floor,
                                   uint64_t ratio)
    : source_(source), bufferBytes_(bufferBytes), limit_(limit), floor_(floor), ratio_(ratio) {
    prepare(zs_);
    const int code = inflateInit2(&zs_, kRawDeflateWindowBits);
    if (code != Z_OK) throwZlib(code, zs_);
    // A constructor that throws never gets its destructor run, so zlib's state is freed here by
    // hand.
    try {
        in_ = std::make_unique<char[]>(bufferBytes_);
        out_ = std::make_unique<char[]>(bufferBytes_);
    } catch (...) {
        inflateEnd(&zs_);
        throw;
    }
    // An empty get area sends the first read to underflow.
    setg(out_.get(), out_.get(), out_.get());
}

InflateStreamBuf::~InflateStreamBuf() { inflateEnd(&zs_); }

InflateStreamBuf::int_type InflateStreamBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (!ended_) {
        if (zs_.avail_in == 0 && !sourceDone_) {
            const std::streamsize got = source_ != nullptr ? source_->sgetn(in_.get(), static_cast<std::streamsize>(bufferBytes_)) : 0;
            if (got > 0) {
                zs_.next_in = reinterpret_cast<Bytef*>(in_.get());
                zs_.avail_in = static_cast<uInt>(got);
                compressedIn_ += static_cast<uint64_t>(got);
            } else {
                sourceDone_ = true;
            }
        }
        // Even with the compressed input used up zlib may still hold output (a full window, or a
        // block it could not hand out into a small buffer): ask until it makes no more progress.
        zs_.next_out = reinterpret_cast<Bytef*>(out_.get());
        zs_.avail_out = static_cast<uInt>(bufferBytes_);
        const int code = inflate(&zs_, Z_NO_FLUSH);
        // The final call can also produce bytes; they are handed out below, and the next underflow
        // skips the loop and reports the end. Z_BUF_ERROR only means no progress was possible.
        if (code == Z_STREAM_END) ended_ = true;
        else if (code != Z_OK && code != Z_BUF_ERROR) throwZlib(code, zs_);
        const size_t produced = bufferBytes_ - zs_.avail_out;
        total_ += produced;
        uint64_t cap = limit_;
        // The division tests whether floor + ratio x input stays within the limit without
        // overflowing. With limit 1000, floor 100 and ratio 10 the bound is 90: 50 compressed
        // bytes give a cap of 600, while 91 leave it at 1000.
        if (ratio_ > 0 && compressedIn_ <= (cap - std::min(cap, floor_)) / ratio_) cap = floor_ + ratio_ * compressedIn_;
        if (total_ > cap) throw ZlibError("zlib: inflated data exceeds " + std::to_string(cap) + " bytes");
        if (produced > 0) {
            setg(out_.get(), out_.get(), out_.get() + produced);
            return traits_type::to_int_type(*gptr());
        }
        if (sourceDone_ && zs_.avail_in == 0) return traits_type::eof(); // compressed input ended early
    }
    return traits_type::eof();
}

DeflateStreamBuf::DeflateStreamBuf(std::streambuf* sink, int level, size_t bufferBytes)
    : sink_(sink), bufferBytes_(bufferBytes) {
    prepare(zs_);
    const int code = deflateInit2(&zs_, level, Z_DEFLATED, kRawDeflateWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK) throwZlib(code, zs_);
    try {
        in_ = std::make_unique<char[]>(bufferBytes_);
        out_ = std::make_unique<char[]>(bufferBytes_);
    } catch (...) {
        deflateEnd(&zs_);
        throw;
    }
    setp(in_.get(), in_.get() + bufferBytes_);
}

DeflateStreamBuf::~DeflateStreamBuf() {
    try {
        finish();
    } catch (...) {
        // Nothing can be reported from here; callers that care call finish() themselves.
    }
    deflateEnd(&zs_);
}

// Consumes the whole put area, then resets it, handing each filled output buffer to the sink.
void DeflateStreamBuf::deflateInput(int flush) {
    zs_.next_in = reinterpret_cast<Bytef*>(pbase());
    zs_.avail_in = static_cast<uInt>(pptr() - pbase());
    for (;;) {
        zs_.next_out = reinterpret_cast<Bytef*>(out_.get());
        zs_.avail_out = static_cast<uInt>(bufferBytes_);
        const int code = deflate(&zs_, flush);
        if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) throwZlib(code, zs_);
        const std::streamsize produced = static_cast<std::streamsize>(bufferBytes_ - zs_.avail_out);
        if (produced > 0) {
            if (sink_ == nullptr || sink_->sputn(out_.get(), produced) != produced)
                throw std::runtime_error("Invalid output stream");
        }
        if (code == Z_STREAM_END) break;
        // A full output buffer may mean zlib holds more, so only a partly filled one ends a plain
        // pass. If the output fitted exactly, the next round makes no progress and Z_BUF_ERROR
        // ends it below.
        if (flush == Z_NO_FLUSH && zs_.avail_in == 0 && zs_.avail_out != 0) break;
        if (code == Z_BUF_ERROR && zs_.avail_in == 0) break;
    }
    setp(in_.get(), in_.get() + bufferBytes_);
}

DeflateStreamBuf::int_type DeflateStreamBuf::overflow(int_type c) {
    if (finished_) return traits_type::eof();
    deflateInput(Z_NO_FLUSH);
    // deflateInput has just emptied the put area, so there is room for c.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DeflateStreamBuf::sync() {
    if (!finished_) deflateInput(Z_NO_FLUSH);
    return 0;
}

void DeflateStreamBuf::finish() {
    if (finished_) return;
    // Set before the work, so that a finish that throws is not tried again by the destructor.
    finished_ = true;
    deflateInput(Z_FINISH);
    if (sink_ != nullptr) sink_->pubsync();
}

void DeflateStreamBuf::abandon() {
    // Turns later sync, overflow and finish calls, the destructor's included, into no-ops that
    // never reach deflateInput.
    finished_ = true;
    sink_ = nullptr;
}

InflateStream::InflateStream(std::streambuf* source, uint64_t limit, uint64_t floor, uint64_t ratio)
    : std::istream(nullptr), buf_(source, limit, kZlibBufferBytes, floor, ratio) {
    // The base is built before buf_ exists, so it starts with a null buffer and badbit set. rdbuf
    // clears that state; setting the exception mask first would throw at once.
    rdbuf(&buf_);
    exceptions(std::ios_base::badbit);
}

DeflateStream::DeflateStream(std::streambuf* sink, int level) : std::ostream(nullptr), buf_(sink, level) {
    rdbuf(&buf_);
    exceptions(std::ios_base::badbit);
}

void DeflateStream::finish() {
    // Goes through sync, so a failure here also sets the stream's badbit; one in buf_.finish()
    // reaches the caller directly.
    flush();
    buf_.finish();
}

void DeflateStream::abandon() { buf_.abandon(); }

} // namespace tamber
