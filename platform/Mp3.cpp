#include "platform/Mp3.h"

#include <mpg123.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace HAL::Mp3 {
namespace {

// Bit rates in kbit/s by [MPEG-1 ? 0 : 1][layer - 1][index 1..14].
constexpr int32_t kBitRates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
constexpr int32_t kRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for MPEG-2, quartered for 2.5

constexpr uint64_t kHeaderBytes = 4;
constexpr uint64_t kId3Bytes = 10;

bool SameStream(const FrameHeader& a, const FrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

bool TrailingTag(const uint8_t* data, uint64_t left) {
    if (left < 3) return false;
    return std::memcmp(data, "TAG", 3) == 0 || std::memcmp(data, "APE", 3) == 0 ||
           std::memcmp(data, "LYR", 3) == 0;
}

// The length of an ID3v2 tag at data (header, body and footer), or 0 when there is none.
uint64_t Id3Length(const uint8_t* data, uint64_t size) {
    if (size < kId3Bytes || std::memcmp(data, "ID3", 3) != 0) return 0;
    if (data[3] == 0xFF || data[4] == 0xFF) return 0;
    uint64_t body = 0;
    for (int i = 6; i < 10; ++i) {
        if (data[i] & 0x80) return 0;  // sizes are 7 bits a byte
        body = (body << 7) | data[i];
    }
    const uint64_t footer = (data[5] & 0x10) ? kId3Bytes : 0;
    return kId3Bytes + body + footer;
}

// Whether the frame ending at end is followed by what a real frame is followed by: a frame of the same
// stream, a trailing tag, the end of the data, or the start of another stream (a frame whose own
// successor confirms it).
bool Confirmed(const uint8_t* data, uint64_t size, const FrameHeader& header, uint64_t end) {
    FrameHeader next;
    if (end + kHeaderBytes > size || TrailingTag(data + end, size - end)) return true;
    if (!ParseHeader(data + end, next)) return false;
    if (SameStream(header, next)) return true;
    const uint64_t after = end + static_cast<uint64_t>(next.bytes);
    FrameHeader third;
    if (after > size) return false;
    return after + kHeaderBytes > size || (ParseHeader(data + after, third) && SameStream(next, third));
}

void OpenLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

bool ParseHeader(const uint8_t* data, FrameHeader& out) {
    if (data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return false;
    const int32_t version_bits = (data[1] >> 3) & 3;  // 0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1
    const int32_t layer_bits = (data[1] >> 1) & 3;    // 0 reserved, 1 layer III, 2 layer II, 3 layer I
    const int32_t rate_index = (data[2] >> 2) & 3;
    const int32_t bit_index = data[2] >> 4;
    if (version_bits == 1 || layer_bits == 0 || rate_index == 3 || bit_index == 0 || bit_index == 15)
        return false;
    FrameHeader h;
    h.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
    h.layer = 4 - layer_bits;
    h.rate = kRates[rate_index] >> (h.version == 1 ? 0 : h.version == 2 ? 1 : 2);
    h.channels = (data[3] >> 6) == 3 ? 1 : 2;
    const int32_t bits = kBitRates[h.version == 1 ? 0 : 1][h.layer - 1][bit_index] * 1000;
    const int32_t padding = (data[2] >> 1) & 1;
    if (h.layer == 1)
        h.bytes = (12 * bits / h.rate + padding) * 4;
    else if (h.layer == 3 && h.version != 1)
        h.bytes = 72 * bits / h.rate + padding;
    else
        h.bytes = 144 * bits / h.rate + padding;
    if (h.bytes < static_cast<int32_t>(kHeaderBytes)) return false;
    out = h;
    return true;
}

Decoder::Decoder(Decoder&& other) noexcept
    : handle(std::exchange(other.handle, nullptr)), pcm(std::move(other.pcm)),
      channels(std::exchange(other.channels, 0)), rate(std::exchange(other.rate, 0)) {}

Decoder& Decoder::operator=(Decoder&& other) noexcept {
    if (this != &other) {
        if (handle) mpg123_delete(handle);
        handle = std::exchange(other.handle, nullptr);
        pcm = std::move(other.pcm);
        channels = std::exchange(other.channels, 0);
        rate = std::exchange(other.rate, 0);
    }
    return *this;
}

Decoder::~Decoder() {
    if (handle) mpg123_delete(handle);
}

bool Reset(Decoder& decoder) {
    OpenLibrary();
    decoder.pcm.clear();
    decoder.channels = 0;
    decoder.rate = 0;
    if (!decoder.handle) {
        int error = MPG123_OK;
        mpg123_handle* handle = mpg123_new(nullptr, &error);
        if (!handle) return false;
        // Whole frames are fed one by one, so no read-ahead is needed; every rate and channel count is
        // decoded as it is, to signed 16-bit samples, never resampled.
        mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_READAHEAD, 0.0);
        mpg123_param(handle, MPG123_RESYNC_LIMIT, 0, 0.0);
        mpg123_format_none(handle);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        decoder.handle = handle;
    }
    mpg123_close(decoder.handle);
    if (mpg123_open_feed(decoder.handle) != MPG123_OK) {
        mpg123_delete(decoder.handle);
        decoder.handle = nullptr;
        return false;
    }
    return true;
}

Frame DecodeFrame(Decoder& decoder, const uint8_t* data, uint64_t size) {
    Frame frame;
    decoder.pcm.clear();
    if (!data || size == 0) return frame;

    uint64_t start = Id3Length(data, size);
    if (start >= size) return frame;  // a tag that fills (or claims more than) the rest
    FrameHeader header;
    uint64_t at = start;
    for (;; ++at) {
        if (at + kHeaderBytes > size) return frame;
        if (!ParseHeader(data + at, header)) continue;
        const uint64_t end = at + static_cast<uint64_t>(header.bytes);
        if (end > size) continue;
        if (Confirmed(data, size, header, end)) break;
    }
    frame.frame_bytes = at + static_cast<uint64_t>(header.bytes);

    if (!decoder.handle && !Reset(decoder)) return frame;
    if (mpg123_feed(decoder.handle, data + at, static_cast<size_t>(header.bytes)) != MPG123_OK) return frame;
    // One frame in gives at most one frame out; the loop also takes the format announcement.
    for (int round = 0; round < 4; ++round) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(decoder.handle, &number, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) break;
        // Asked every time: a reopened stream of an unchanged format is not announced again.
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(decoder.handle, &rate, &channels, &encoding) != MPG123_OK) break;
        if (decoder.channels != channels || decoder.rate != rate) {
            decoder.pcm.clear();  // one call's samples all have the format reported
            decoder.rate = static_cast<int32_t>(rate);
            decoder.channels = channels;
        }
        if (audio && bytes > 0 && decoder.channels > 0) {
            const size_t values = bytes / 2;
            const size_t old = decoder.pcm.size();
            decoder.pcm.resize(old + values);
            std::memcpy(decoder.pcm.data() + old, audio, values * 2);
        }
    }
    if (decoder.channels > 0 && !decoder.pcm.empty()) {
        decoder.pcm.resize(decoder.pcm.size() - decoder.pcm.size() % static_cast<size_t>(decoder.channels));
        frame.samples = static_cast<int32_t>(decoder.pcm.size() / static_cast<size_t>(decoder.channels));
        frame.channels = decoder.channels;
        frame.rate = decoder.rate;
    }
    if (frame.samples == 0) decoder.pcm.clear();
    return frame;
}

} // namespace HAL::Mp3
