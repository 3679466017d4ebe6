/*
 * Turns a RIFF AVI file into lists of video and audio chunk positions, leaving the chunk contents
 * on disk. Open makes one pass over the top-level chunks, reading the stream headers and noting
 * where the movie data and the index lie. Chunks are listed after that pass, from the index when
 * it checks out, else by walking the movie data, because sorting a chunk by kind needs the stream
 * kinds from the headers. Parse carries those kinds and the File being filled through the helpers.
 * Reads share the File's one stream and move its position, so two threads must not use the same
 * File at once.
 */
#include "platform/Avi.h"

#include <algorithm>
#include <cstring>

namespace HAL::Avi {
namespace {

constexpr uint32_t kRiff = FourCC('R', 'I', 'F', 'F');
constexpr uint32_t kAvi = FourCC('A', 'V', 'I', ' ');
constexpr uint32_t kList = FourCC('L', 'I', 'S', 'T');
constexpr uint32_t kHdrl = FourCC('h', 'd', 'r', 'l');
constexpr uint32_t kStrl = FourCC('s', 't', 'r', 'l');
constexpr uint32_t kMovi = FourCC('m', 'o', 'v', 'i');
constexpr uint32_t kRec = FourCC('r', 'e', 'c', ' ');
constexpr uint32_t kIdx1 = FourCC('i', 'd', 'x', '1');
constexpr uint32_t kAvih = FourCC('a', 'v', 'i', 'h');
constexpr uint32_t kStrh = FourCC('s', 't', 'r', 'h');
constexpr uint32_t kStrf = FourCC('s', 't', 'r', 'f');
constexpr uint32_t kVids = FourCC('v', 'i', 'd', 's');
constexpr uint32_t kAuds = FourCC('a', 'u', 'd', 's');

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The caller
// must have checked that four bytes are there.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// RIFF chunks start at even offsets, so an odd size is followed by one pad byte: a 7-byte chunk
// takes 7 + 8 = 15 bytes, and the next starts 16 after it.
uint64_t Even(uint64_t n) { return n + (n & 1); }

// The stream number of a chunk id whose first two characters are decimal digits, else -1.
int32_t StreamOf(uint32_t id) {
    // The first character sits in the lowest byte, so "01wb" gives a = 0, b = 1 and stream 1.
    const int32_t a = int32_t(id & 0xFF) - '0', b = int32_t(id >> 8 & 0xFF) - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
    return a * 10 + b;
}

uint32_t Suffix(uint32_t id) { return id >> 16; }
constexpr uint32_t kDb = 'd' | 'b' << 8, kDc = 'd' | 'c' << 8, kWb = 'w' | 'b' << 8;

// Keeps a listed size from promising more bytes than the file holds past the chunk's data start.
uint32_t HeldBytes(const File& file, uint64_t data, uint32_t size) {
    return data >= file.end ? 0 : uint32_t(std::min<uint64_t>(size, file.end - data));
}

// Any kind but 1 is filed as audio, so callers must drop kind 0 first. The size is stored as the
// file claims it; Read and HeldBytes apply the limit later.
void Add(Parse& parse, int32_t kind, uint64_t data, uint32_t size) {
    File& f = *parse.file;
    if (kind == 1) {
        f.frames.push_back({data, size});
    } else {
        f.audio.push_back({data, size});
        f.audio_bytes += size;
    }
}

// One "strl" list in memory: its kind, and the video or sound fields it carries.
void ReadStreamList(Parse& parse, const uint8_t* p, uint64_t n) {
    File& f = *parse.file;
    int32_t kind = 0;
    uint32_t handler = 0;
    for (uint64_t at = 0; at + 8 <= n;) {
        const uint32_t id = U32(p + at), size = U32(p + at + 4);
        // A chunk claiming more than the list still holds ends the scan, and fields already taken
        // stay. The loop condition guarantees at + 8 <= n, so the subtraction cannot wrap.
        if (size > n - at - 8) break;
        const uint8_t* d = p + at + 8;
        if (id == kStrh && size >= 48) {
            const uint32_t type = U32(d);
            if (type == kVids) {
                kind = 1;
                handler = U32(d + 4);
                f.handler = handler;
                f.scale = U32(d + 20) == 0 ? 1 : U32(d + 20);
                f.rate = U32(d + 24);
            } else if (type == kAuds) {
                kind = 2;
            }
        } else if (id == kStrf && kind == 1 && size >= 20) {
            f.width = int32_t(U32(d + 4));
            f.height = int32_t(U32(d + 8));
            // Falls back to the compression code of the bitmap header when the stream header names
            // no codec.
            if (handler == 0) f.handler = U32(d + 16);
        } else if (id == kStrf && kind == 2 && size >= 16) {
            f.format_tag = U16(d);
            f.channels = U16(d + 2);
            f.sample_rate = int32_t(U32(d + 4));
            f.block_align = U16(d + 12);
            f.bits_per_sample = U16(d + 14);
        }
        // The sum is made in 64 bits, so a size near 4 GiB cannot wrap and send the scan
        // backwards.
        at += Even(uint64_t(size) + 8);
    }
    // Unknown streams are pushed too, as 0: a chunk id's number is an index into kinds, and
    // skipping one would shift every later stream.
    parse.kinds.push_back(kind);
}

void ReadHeaderList(Parse& parse, const uint8_t* p, uint64_t n) {
    for (uint64_t at = 0; at + 8 <= n;) {
        const uint32_t id = U32(p + at), size = U32(p + at + 4);
        if (size > n - at - 8) break;
        const uint8_t* d = p + at + 8;
        if (id == kAvih && size >= 40) {
            parse.file->microseconds_per_frame = U32(d);
        } else if (id == kList && size >= 4 && U32(d) == kStrl) {
            ReadStreamList(parse, d + 4, size - 4);
        }
        at += Even(uint64_t(size) + 8);
    }
}

// Lists the chunks an idx1 index names; false when the index cannot be used.
bool ReadIndex(Parse& parse, const std::vector<uint8_t>& index, uint64_t movi, uint64_t movi_end) {
    File& f = *parse.file;
    // An entry is 16 bytes: id at 0, offset at 8, size at 12. The division ignores a cut-off last
    // entry.
    const uint64_t entries = index.size() / 16;
    uint64_t first = entries;
    for (uint64_t i = 0; i < entries && first == entries; ++i)
        if (KindOf(parse, U32(&index[i * 16])) != 0) first = i;
    if (first == entries) return false;
    const uint32_t first_id = U32(&index[first * 16]), first_offset = U32(&index[first * 16 + 8]);
    uint64_t base = 0;
    uint8_t probe[4];
    // Index offsets may count from the "movi" code or from the start of the file. The first usable
    // entry decides: with movi = 2008 and its chunk at 2012, offset 4 matches here, while offset
    // 2012 matches in the second probe.
    if (ReadAt(f.stream, movi + first_offset, probe, 4) && U32(probe) == first_id)
        base = movi;
    else if (ReadAt(f.stream, first_offset, probe, 4) && U32(probe) == first_id)
        base = 0;
    else
        return false;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint8_t* e = &index[i * 16];
        const int32_t kind = KindOf(parse, U32(e));
        if (kind == 0) continue;
        const uint64_t at = base + U32(e + 8);
        const uint32_t size = U32(e + 12);
        // One entry reaching past the list discredits the whole index. Entries added before it
        // remain in the File, and Open clears them.
        if (at + size + 8 > movi_end) return false;
        Add(parse, kind, at + 8, size);
    }
    // An index that lists only sound is refused as well, so that the walk can look for frames.
    return !f.frames.empty();
}

}  // namespace

bool ReadAt(std::ifstream& stream, uint64_t position, void* buffer, uint64_t n) {
    // A read that hit the file's end leaves error bits set, and seeking would then fail; clearing
    // them keeps one bad read from spoiling the next.
    stream.clear();
    stream.seekg(std::streamoff(position));
    stream.read(static_cast<char*>(buffer), std::streamsize(n));
    return !stream.fail() && !stream.bad();
}

bool Read(File& file, const Chunk& chunk, std::vector<uint8_t>& bytes) {
    // Refused before resizing: a chunk past the file's end would otherwise allocate what it claims.
    if (chunk.position > file.end || chunk.size > file.end - chunk.position) return false;
    bytes.resize(chunk.size);
    return chunk.size == 0 || ReadAt(file.stream, chunk.position, bytes.data(), chunk.size);
}

// Number and suffix must agree: with kinds {1, 2}, "01wb" is audio, but "00wb" gives 0 because
// stream 0 is video.
int32_t KindOf(const Parse& parse, uint32_t id) {
    const int32_t stream = StreamOf(id);
    if (stream < 0 || size_t(stream) >= parse.kinds.size()) return 0;
    const int32_t kind = parse.kinds[size_t(stream)];
    const uint32_t suffix = Suffix(id);
    if (kind == 1 && (suffix == kDb || suffix == kDc)) return 1;
    if (kind == 2 && suffix == kWb) return 2;
    return 0;
}

bool Walk(Parse& parse, uint64_t from, uint64_t to) {
    File& f = *parse.file;
    // The lists entered and not yet left: where each ends, and where its parent goes on after it. A
    // stack of our own rather than recursion, so the file's nesting never reaches the call stack.
    struct Entered {
        uint64_t end, after;
    };
    std::vector<Entered> lists;
    uint64_t p = from, end = to;
    for (;;) {
        if (p + 8 > end) {
            if (lists.empty()) return true;
            // Resumes after the list in its parent. If that lies past the parent's end too, the
            // next round leaves the parent as well.
            p = lists.back().after;
            lists.pop_back();
            end = lists.empty() ? to : lists.back().end;
            continue;
        }
        uint8_t h[12];
        // Twelve bytes cover the chunk header and a list's type code; for other chunks the last
        // four are not looked at.
        if (!ReadAt(f.stream, p, h, 12)) return true;
        const uint32_t id = U32(h), size = U32(h + 4);
        const uint64_t after = p + Even(uint64_t(size) + 8);
        if (id == kList && U32(h + 8) == kRec) {
            if (lists.size() == kMostNestedLists) return false;
            // A list cannot reach beyond the one around it, whatever size it claims; after still
            // follows the claimed size.
            const uint64_t inner = std::min<uint64_t>(end, p + 8 + size);
            lists.push_back({inner, after});
            p += 12;
            end = inner;
            continue;
        }
        if (const int32_t kind = KindOf(parse, id); kind != 0) Add(parse, kind, p + 8, size);
        p = after;
    }
}

bool Open(const std::string& path, File& file, std::string& error) {
    file.stream.close();
    file = File{};
    file.stream.open(path, std::ios::binary);
    if (!file.stream.is_open()) {
        error = "cannot open " + path;
        return false;
    }
    file.stream.seekg(0, std::ios::end);
    const std::streamoff length = file.stream.tellg();
    const uint64_t file_size = length < 0 ? 0 : uint64_t(length);
    uint8_t h[12];
    if (!ReadAt(file.stream, 0, h, 12) || U32(h) != kRiff || U32(h + 8) != kAvi) {
        error = path + " is not an AVI";
        return false;
    }
    // The RIFF size leaves out its own 8-byte header: a size of 792 in a 1000-byte file gives an
    // end of 800, and what follows is ignored.
    file.end = std::min<uint64_t>(file_size, uint64_t(U32(h + 4)) + 8);
    const uint64_t end = file.end;

    Parse parse{&file, {}};
    bool movi_found = false;
    uint64_t movi = 0, movi_end = 0;
    std::vector<uint8_t> index;
    if (end >= 20) {
        for (uint64_t p = 12; p + 8 <= end;) {
            if (!ReadAt(file.stream, p, h, 12)) break;
            const uint32_t id = U32(h), size = U32(h + 4), type = U32(h + 8);
            if (id == kList && size >= 4 && type == kHdrl) {
                // The list's own size is not trusted beyond the file's end.
                const uint64_t held = p + 12 >= end ? 0 : std::min<uint64_t>(size - 4, end - (p + 12));
                std::vector<uint8_t> list(held);
                if (held != 0 && !ReadAt(file.stream, p + 12, list.data(), held)) break;
                ReadHeaderList(parse, list.data(), held);
            } else if (id == kList && type == kMovi) {
                movi_found = true;
                // Points at the "movi" code itself, 8 past the list's start, since index offsets
                // may be relative to it; the walk begins 4 further on, at the first chunk.
                movi = p + 8;
                movi_end = std::min<uint64_t>(p + 8 + size, end);
            } else if (id == kIdx1) {
                const uint64_t held = p + 8 >= end ? 0 : std::min<uint64_t>(size, end - (p + 8));
                index.resize(held);
                // A failed read leaves the index empty, which leads to the walk below.
                if (held != 0 && !ReadAt(file.stream, p + 8, index.data(), held)) index.clear();
            }
            p += Even(uint64_t(size) + 8);
        }
    }
    if (file.width < 1 || file.rate == 0) {
        error = path + " has no video stream";
        return false;
    }
    if (!movi_found) {
        error = path + " has no movi list";
        return false;
    }
    if (index.size() < 16 || !ReadIndex(parse, index, movi, movi_end)) {
        // A refused index may already have listed some chunks, and the walk would list them a
        // second time.
        file.frames.clear();
        file.audio.clear();
        file.audio_bytes = 0;
        if (!Walk(parse, movi + 4, movi_end)) {
            error = path + " nests its rec lists deeper than " + std::to_string(kMostNestedLists);
            return false;
        }
    }
    if (file.frames.empty()) {
        error = path + " has no video frames";
        return false;
    }
    // Must follow the listing, which collects sound of any format, and precede the search for the
    // largest chunk.
    if (file.format_tag != 1) {
        file.audio.clear();
        file.audio_bytes = 0;
    }
    // Counted only now: the player reserves for the chunks it reads, not for sound it drops.
    for (const std::vector<Chunk>* kept : {&file.frames, &file.audio})
        for (const Chunk& c : *kept) file.largest = std::max(file.largest, HeldBytes(file, c.position, c.size));
    return true;
}

}  // namespace HAL::Avi
