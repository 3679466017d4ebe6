// A test-side RIFF AVI writer: one video stream and an optional sound stream, the "movi" chunks in the
// order given, optionally grouped into "rec " lists, and an "idx1" index with relative or absolute
// offsets (or none). Only the fields the reader and the independent judge need are filled.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace TestAvi {

// The base of the offsets written to "idx1": Relative counts from the "movi" id, Absolute from the
// first byte of the file. None leaves the whole index chunk out.
enum class Index { None, Relative, Absolute };

struct Packet {
    int32_t stream = 0;      // 0 video, 1 sound
    std::string suffix;      // "dc", "db", "wb", "pc" ...
    std::vector<uint8_t> bytes;
};

struct Movie {
    uint32_t handler = 0x30355649;  // "IV50"
    int32_t width = 64, height = 48;
    uint32_t rate = 15, scale = 1;
    bool sound = false;
    uint16_t format_tag = 1, channels = 1, bits = 8;
    uint32_t sample_rate = 22050;
    std::vector<Packet> packets;
    Index index = Index::Relative;
    // With nesting also set, these lists lie inside the innermost nested one. Zero or less means
    // no grouping.
    int32_t rec_every = 0;           // > 0: every this many packets go into one "rec " list
    int32_t nesting = 0;             // > 0: the "movi" chunks sit this many "rec " lists deep
    // Has no effect without an index or without packets.
    bool bad_last_entry = false;     // the last index entry points past the "movi" list
};

// Shifts instead of copying memory, so the bytes are little-endian on any host: 0x30355649 becomes
// 49 56 35 30, which reads "IV50".
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Copies exactly four characters, so id must have at least four; anything longer is cut.
inline void PutId(std::vector<uint8_t>& b, const char* id) { b.insert(b.end(), id, id + 4); }
inline void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Opens a chunk: writes its id and a size to be patched; returns where the size stands.
inline size_t Begin(std::vector<uint8_t>& b, const char* id) {
    PutId(b, id);
    Put32(b, 0);
    return b.size() - 4;
}
// The size runs from just after the size field to the present end of the buffer, so inner chunks
// must be ended before the one around them. It is patched before the padding: a 3-byte payload
// records 3, then gets one zero byte so that the next chunk starts at an even offset.
inline void End(std::vector<uint8_t>& b, size_t size_at) {
    Set32(b, size_at, uint32_t(b.size() - size_at - 4));
    if (b.size() & 1) b.push_back(0);
}

inline std::vector<uint8_t> Write(const Movie& m) {
    std::vector<uint8_t> b;
    const size_t riff = Begin(b, "RIFF");
    PutId(b, "AVI ");
    const size_t hdrl = Begin(b, "LIST");
    PutId(b, "hdrl");
    const size_t avih = Begin(b, "avih");
    // Microseconds per frame, in 64 bits so that a large scale does not overflow the product: 15 /
    // 1 gives 66666. A rate of 0 divides by 1 instead.
    Put32(b, uint32_t(1000000ull * m.scale / (m.rate ? m.rate : 1)));
    for (int i = 0; i < 3; ++i) Put32(b, 0);
    Put32(b, 0);  // frames, filled by nobody: the reader does not use it
    Put32(b, 0);
    Put32(b, m.sound ? 2 : 1);
    Put32(b, 0);
    Put32(b, uint32_t(m.width));
    Put32(b, uint32_t(m.height));
    for (int i = 0; i < 4; ++i) Put32(b, 0);
    End(b, avih);

    size_t frames = 0;
    // Sound packets do not count: the video header's length is in frames.
    for (const Packet& p : m.packets) frames += p.stream == 0;
    {
        const size_t strl = Begin(b, "LIST");
        PutId(b, "strl");
        const size_t strh = Begin(b, "strh");
        PutId(b, "vids");
        Put32(b, m.handler);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, m.scale);
        Put32(b, m.rate);
        Put32(b, 0);
        Put32(b, uint32_t(frames));
        Put32(b, 0);
        Put32(b, 0xFFFFFFFF);
        Put32(b, 0);
        Put16(b, 0); Put16(b, 0); Put16(b, uint32_t(m.width)); Put16(b, uint32_t(m.height));
        End(b, strh);
        const size_t strf = Begin(b, "strf");
        // The size of this bitmap header itself: the fields up to the end of the strf chunk add up
        // to 40 bytes.
        Put32(b, 40);
        Put32(b, uint32_t(m.width));
        Put32(b, uint32_t(m.height));
        Put16(b, 1);
        Put16(b, 24);
        Put32(b, m.handler);
        Put32(b, uint32_t(m.width * m.height * 3));
        for (int i = 0; i < 4; ++i) Put32(b, 0);
        End(b, strf);
        End(b, strl);
    }
    if (m.sound) {
        const size_t strl = Begin(b, "LIST");
        PutId(b, "strl");
        const size_t strh = Begin(b, "strh");
        PutId(b, "auds");
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        // Bytes per sample over all channels: 1 for 8-bit mono, 4 for 16-bit stereo. It serves as
        // the scale, and the rate below is multiplied by it, so rate / scale comes back to the
        // sample rate: 88200 / 4 = 22050.
        const uint32_t align = m.channels * m.bits / 8u;
        Put32(b, align);
        Put32(b, m.sample_rate * align);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, 0xFFFFFFFF);
        Put32(b, align);
        for (int i = 0; i < 2; ++i) Put32(b, 0);
        End(b, strh);
        const size_t strf = Begin(b, "strf");
        Put16(b, m.format_tag);
        Put16(b, m.channels);
        Put32(b, m.sample_rate);
        Put32(b, m.sample_rate * align);
        Put16(b, align);
        Put16(b, m.bits);
        Put16(b, 0);
        End(b, strf);
        End(b, strl);
    }
    End(b, hdrl);

    const size_t movi = Begin(b, "LIST");
    // Taken before the "movi" id is written, so an ungrouped first chunk has the relative offset
    // 4. Each list opened before it adds 12.
    const size_t movi_data = b.size();
    PutId(b, "movi");
    std::vector<size_t> nested;
    for (int32_t i = 0; i < m.nesting; ++i) {
        nested.push_back(Begin(b, "LIST"));
        PutId(b, "rec ");
    }
    struct Entry { std::string id; size_t at; uint32_t size; };
    std::vector<Entry> entries;
    size_t rec = 0;
    for (size_t i = 0; i < m.packets.size(); ++i) {
        // Five packets with rec_every 2 make lists of 2, 2 and 1. The first packet has no earlier
        // list to close.
        if (m.rec_every > 0 && i % size_t(m.rec_every) == 0) {
            if (i > 0) End(b, rec);
            rec = Begin(b, "LIST");
            PutId(b, "rec ");
        }
        const Packet& p = m.packets[i];
        // Stream 0 with "dc" gives "00dc". The suffix needs two characters, because PutId takes
        // four in all.
        const std::string id = (p.stream < 10 ? "0" : "") + std::to_string(p.stream) + p.suffix;
        // Noted before Begin, so the index points at the chunk's id and not at its data. The size
        // leaves out the padding byte.
        entries.push_back({id, b.size(), uint32_t(p.bytes.size())});
        const size_t c = Begin(b, id.c_str());
        b.insert(b.end(), p.bytes.begin(), p.bytes.end());
        End(b, c);
    }
    // The loop leaves its last list open. Without packets none was opened and rec is still 0,
    // where End would overwrite the "RIFF" id.
    if (m.rec_every > 0 && !m.packets.empty()) End(b, rec);
    for (auto at = nested.rbegin(); at != nested.rend(); ++at) End(b, *at);
    End(b, movi);
    if (m.index != Index::None) {
        const size_t idx = Begin(b, "idx1");
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            PutId(b, e.id.c_str());
            // The key frame flag, set on every packet, sound included.
            Put32(b, 0x10);
            size_t offset = m.index == Index::Relative ? e.at - movi_data : e.at;
            // Adds 1048576 bytes, which lands past the list as long as the list is shorter than
            // that.
            if (m.bad_last_entry && i + 1 == entries.size()) offset += 1u << 20;
            Put32(b, uint32_t(offset));
            Put32(b, e.size);
        }
        End(b, idx);
    }
    End(b, riff);
    return b;
}

// Replaces an existing file. A path that cannot be opened leaves the stream failed, so the result
// is false.
inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace TestAvi
