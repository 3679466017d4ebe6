// The serialisation core of the rules-file library. Every record, and the rules file itself, derives
// from tamber::ISerializable and describes its byte format once, in serializeObject, as a sequence of
// the primitives below. The same sequence reads the record (OpRead), writes it (OpWrite) or counts the
// bytes a write would produce (OpSize), by the record's current operation.
//
// The state of one read, write or size (streams, operation, byte count) is a SerialRun that the
// outermost readObject, writeObject or objectSize holds on its stack for its duration, as the run in
// progress on its thread; the records it passes through serialise into that run. A record itself
// carries only its game version (and the vtable pointer).
//
//   Operations     objectSize, readObject, writeObject, setGameVersion, serializeSubObject
//   Primitives     serialize (scalar, member record, counted vector of scalars or of records, fixed
//                  array, fixed-length string), serializeSize (count field), serializeDebugString,
//                  serializeFixedText / serializeDebugText (record text), serializePlainRecords
//                  (short lists of plain records), readString / writeString, read / write, tellg,
//                  isOperation
//   Helpers        strnlen, resizeCopyingFirst
//
// Byte forms: little-endian raw bytes, packed, no tags. A debug string is the uint16 marker 0x0A60,
// a uint16 length L and L bytes. A fixed-length string of N bytes is zero-padded and is read cut at
// its first zero byte.
//
// Failures are exceptions (Errors.h): "Premature end of input" and "Invalid input stream"
// (StreamError, a std::ios_base::failure) before a read on a stream at its end or in error;
// "Invalid output stream" (std::runtime_error) before a write on a stream in error. The check
// precedes each primitive, so a short read stores what arrived (rest zero) and the next primitive
// throws. Warnings on count mismatches go to standard error and writing goes on.
//
// Hostile counts: no count decides an allocation up front. A run knows the most bytes its input can
// still yield (the rest of a seekable stream, the inflation cap of an inflating one): a scalar vector
// longer than one chunk whose count needs more, or a record vector counting more records than that
// many bytes, throws "Premature end of input" before anything is allocated. Scalar vectors longer than kVectorChunkBytes
// are read chunk by chunk and a short read before the count throws at once; record vectors reserve
// at most kRecordReserveBytes up front and grow one record as each arrives (records already present
// are read over). A read through a WindowedStreamBuf (the inflater) takes each field, count and short
// text that is already buffered straight from its window, through the run's cursor. A write of a
// scalar vector shorter than its count throws "Vector shorter than its count".
//
// Writing a record (outline):
//     void serializeObject() override {
//         serialize<int16_t>(ID);
//         uint16_t count;
//         serializeSize<uint16_t>(count, Items.size());
//         if (gameVersion >= GameVersion::First) serialize<int32_t>(CacheTime);
//         serialize<SoundItem>(Items, count);
//     }
#pragma once

#include "deps/tamberutils/src/core/Errors.h"
#include "deps/tamberutils/src/core/GameVersion.h"
#include "deps/tamberutils/src/core/ReadWindow.h"
#include "deps/tamberutils/src/core/SmallList.h"

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tamber {

static_assert(std::endian::native == std::endian::little, "the byte forms are the host's little-endian bytes");

class Compressor;
class RecordArena;
class RecordText;
struct SerialRun;

// Bytes left answer for a stream whose size can't be learnt.
inline constexpr uint64_t kUnknownBytesLeft = UINT64_MAX;
// Bytes from the stream buffer's read position to its end, by seeking (and back); kUnknownBytesLeft
// when it can't seek.
uint64_t streamBytesLeft(std::streambuf& buffer);

class ISerializable {
public:
    enum Operation : int32_t { OpNone = -1, OpRead = 0, OpWrite = 1, OpSize = 2 };

    // Largest block a counted vector read allocates before its bytes have arrived (bytes).
    static constexpr size_t kVectorChunkBytes = size_t{1} << 20;
    // Most room a record vector read reserves before its records have arrived (bytes).
    static constexpr size_t kRecordReserveBytes = size_t{16} << 10;

    ISerializable() = default;
    ISerializable(const ISerializable&) = default;
    ISerializable(ISerializable&&) = default;
    ISerializable& operator=(const ISerializable&) = default;
    ISerializable& operator=(ISerializable&&) = default;
    virtual ~ISerializable() = default;

    // Bytes that writeObject would produce now (uncompressed); runs serializeObject under OpSize.
    virtual uint64_t objectSize();
    // Stores v; records with members or version-sized arrays override it to pass v on.
    virtual void setGameVersion(GameVersion v);
    // The record's byte format for the current operation.
    virtual void serializeObject() = 0;

    // Reads the record from `in`, after seeking it to its start (position 0).
    void readObject(std::istream& in);
    // Writes the record to `out`.
    void writeObject(std::ostream& out);
    // Serialises this member record in the enclosing record's run, with its version.
    void serializeSubObject(ISerializable* root);

    GameVersion getGameVersion() const { return gameVersion; }
    // The operation of the run in progress on this thread; OpNone outside any.
    Operation getOperation() const { return operation(); }

protected:
    // Runs the stream check of the current operation, then answers whether it is `op`; under no
    // operation (-1) answers false without a check.
    bool isOperation(Operation op) const;

    // Scalar (1-, 2- or 4-byte trivially copyable value), or a member record (inline format).
    template <typename T> void serialize(T& field);
    // Counted vector: of scalars / plain structs (count x sizeof(T) raw bytes) or of records (each
    // record's format; reading resizes to count, writing warns and resizes to count).
    template <typename T> void serialize(std::vector<T>& list, size_t count);
    // Counted list of scalars kept in place while short: as a vector of scalars.
    template <typename T, size_t N> void serialize(SmallList<T, N>& list, size_t count) { serializeScalarVector(list, count); }
    // Fixed array of N scalars: N x sizeof(T) bytes.
    template <typename T, size_t N> void serialize(T (&list)[N]);
    template <typename T, size_t N> void serialize(std::array<T, N>& list);
    // Fixed-length string of `length` bytes, written serialize<std::string>(Name, 30): zero-padded
    // on writing (text of `length` bytes or more fills all of it), cut at the first zero on reading.
    template <typename T>
        requires std::same_as<T, std::string>
    void serialize(T& text, size_t length) { serializeFixedString(text, length); }
    // Count field of width sizeof(T): reads it, or sets it to `size` narrowed to T and writes/sizes it.
    template <typename T> void serializeSize(T& count, size_t size);
    // Debug string: marker, uint16 length (size modulo 65536), characters; a read of length 0 keeps
    // the string as it was.
    void serializeDebugString(std::string& text);

    // `length` bytes cut at the first zero byte; "" for length 0 or input already at its end.
    // Throws "Failed to read string" (bad stream) or "Short read of string" (input ended inside).
    std::string readString(size_t length);
    // Exactly `length` bytes: the text's first bytes, then zeros. No stream check.
    void writeString(std::string_view text, size_t length);

    // One value read with the read check, whatever the operation; missing bytes are zero.
    template <typename T> T read();
    // One value written with the write check, whatever the operation.
    template <typename T> void write(const T& value);

    // Under OpRead the input position (after the read check); otherwise 0.
    std::streampos tellg() const;

    // Bytes before the first zero byte, at most `limit`; 0 for null.
    static size_t strnlen(const char* text, size_t limit);

    // The stream checks; throw as the header describes.
    void checkRead() const;
    void checkWrite() const;
    void checkStream() const;

    // The current run's operation (OpNone outside a run), input and output streams (null when none).
    Operation operation() const;
    std::istream* input() const;
    std::ostream* output() const;
    // Adds `bytes` to the current size count (OpSize only).
    void addSize(uint64_t bytes);
    // Most bytes the current read's input can still yield; kUnknownBytesLeft when not known.
    uint64_t bytesLeftAtMost() const;
    // Throws "Premature end of input" when `count` x `each` bytes exceed what the current read's
    // input can still yield.
    void requireBytes(uint64_t count, uint64_t each) const;
    // The run in progress on this thread; null outside any.
    static SerialRun* currentRun();

    GameVersion gameVersion = GameVersion::None;

    // Record text (RecordText.h) in the fixed-length and debug string forms, as the std::string forms
    // above; a read makes the text in the active record arena when there is one.
    void serializeFixedText(RecordText& text, size_t length);
    void serializeDebugText(RecordText& text);
    // Counted list of plain records kept in place while short, each sizeof(T) raw bytes (T is packed as
    // the file is): read and written as a record vector is (a count the bytes left can't back throws
    // before anything is allocated, a short read throws at once, a write warns of a list longer than
    // its count and cuts it), sized by the list's own length.
    template <typename T, size_t N> void serializePlainRecords(SmallList<T, N>& list, size_t count);

private:
    void serializeFixedString(std::string& text, size_t length);
    // Bytes that arrived (the stream's state set as a read of the stream would set it).
    size_t readRaw(void* into, size_t bytes) const;
    size_t readRawThroughStream(void* into, size_t bytes) const;
    // readRaw when the cursor does not hold the bytes: from the window or the stream, then the
    // cursor opens on what is buffered.
    size_t readRawPastCursor(void* into, size_t bytes) const;
    // A scalar field of `bytes` bytes under the current operation, for every case but a read from the
    // window: a read stores the bytes that arrive after the read check, the rest zero.
    void serializeScalar(void* field, size_t bytes);
    [[noreturn]] void failRead() const;
    void writeRaw(const void* from, size_t bytes) const;
    template <typename T> void serializeMember(T& member);
    template <typename L> void serializeScalarVector(L& list, size_t count);
    template <typename T> void serializeRecordVector(std::vector<T>& list, size_t count);
    static void warnVectorSize(const char* which, size_t size, size_t count);
};

// One read, write or size: the streams (not owned), the operation and the bytes counted so far; for
// a read, the most bytes `in` could yield when it was set and the bytes read from it since.
struct SerialRun {
    std::istream* in = nullptr;
    std::ostream* out = nullptr;
    ISerializable::Operation op = ISerializable::OpNone;
    uint64_t size = 0;
    uint64_t readBudget = kUnknownBytesLeft;
    uint64_t consumed = 0;
    // `in`'s buffer when its window may be read directly (null: through the stream only), and `in`
    // itself as the state it reads.
    WindowedStreamBuf* window = nullptr;
    const std::ios* windowState = nullptr;
    // The window's unread bytes as of the last read, [next, end), taken without the buffer's own
    // bookkeeping; open only while `in` is good. The buffer's position and `consumed` catch up when
    // it closes, before anything else reads the stream. Empty (both null) when not reading.
    const char* next = nullptr;
    const char* end = nullptr;

    // `bytes` from the open cursor when it holds them; else false and nothing changes.
    bool take(void* into, size_t bytes) {
        if (static_cast<size_t>(end - next) < bytes) return false;
        std::memcpy(into, next, bytes);
        next += bytes;
        return true;
    }
    // One value from the open cursor (as take), stored as its own type so that the stores of a
    // record's fields leave the cursor in registers.
    template <typename T> bool takeValue(T& into) {
        if (static_cast<size_t>(end - next) < sizeof(T)) return false;
        T value;
        std::memcpy(&value, next, sizeof(T));
        into = value;
        next += sizeof(T);
        return true;
    }
    // Hands the bytes taken back to the buffer's bookkeeping and closes the cursor.
    void closeCursor() {
        if (next == nullptr) return;
        const size_t taken = static_cast<size_t>(next - window->readPosition());
        window->skip(taken);
        consumed += taken;
        next = end = nullptr;
    }
    // Opens the cursor on the window's unread bytes while the stream is good.
    void openCursor() {
        if (window == nullptr || windowState->rdstate() != std::ios_base::goodbit) return;
        next = window->readPosition();
        end = window->readEnd();
    }
    // Room shared by the many small records the run reads (made by the first owner that asks).
    std::shared_ptr<RecordArena> pool;

    // The run in progress on this thread (not owned; it lives on the stack of whoever began it).
    static inline thread_local SerialRun* active = nullptr;
};

inline SerialRun* ISerializable::currentRun() { return SerialRun::active; }
inline ISerializable::Operation ISerializable::operation() const {
    const SerialRun* run = SerialRun::active;
    return run != nullptr ? run->op : OpNone;
}
inline std::istream* ISerializable::input() const {
    SerialRun* run = SerialRun::active;
    if (run == nullptr) return nullptr;
    run->closeCursor();
    return run->in;
}
inline std::ostream* ISerializable::output() const {
    const SerialRun* run = SerialRun::active;
    return run != nullptr ? run->out : nullptr;
}
inline size_t ISerializable::readRaw(void* into, size_t bytes) const {
    if (SerialRun::active->take(into, bytes)) return bytes;
    return readRawPastCursor(into, bytes);
}
inline void ISerializable::checkRead() const {
    // The state only changes through the stream, so an open cursor need not close for it.
    const SerialRun* run = SerialRun::active;
    if (run == nullptr || run->in == nullptr || run->in->rdstate() != std::ios_base::goodbit) failRead();
}
inline void ISerializable::checkStream() const {
    const Operation op = operation();
    if (op == OpRead) checkRead();
    else if (op == OpWrite) checkWrite();
}
inline void ISerializable::addSize(uint64_t bytes) {
    if (SerialRun* run = SerialRun::active; run != nullptr) run->size += bytes;
}

// Makes `run` the run in progress on this thread, serialising `record` (the outermost record of the
// run), for the scope's life, and the run before it again however the scope ends.
struct SerialRunScope {
    SerialRunScope(ISerializable&, SerialRun* run) : saved(SerialRun::active) { SerialRun::active = run; }
    ~SerialRunScope() { SerialRun::active = saved; }
    SerialRunScope(const SerialRunScope&) = delete;
    SerialRunScope& operator=(const SerialRunScope&) = delete;
    SerialRun* saved;
};

// Resizes `list` to `count`, surplus records destroyed and new ones copies of the first record, or
// default records when the list is empty (there is no first record to copy).
template <typename T> void resizeCopyingFirst(std::vector<T>& list, size_t count) {
    if (list.size() >= count) {
        list.resize(count);
        return;
    }
    if (list.empty()) {
        list.resize(count);
        return;
    }
    const T first = list.front();
    list.resize(count, first);
}

// ---------------------------------------------------------------------------------------------------
// Template definitions.

template <typename T> [[gnu::always_inline]] inline void ISerializable::serialize(T& field) {
    if constexpr (std::is_base_of_v<ISerializable, T>) {
        serializeMember(field);
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "scalar fields travel as raw bytes");
        // Most fields of a read lie inside the inflater's window: a copy from the cursor, no call.
        if (SerialRun* run = SerialRun::active; run != nullptr && run->takeValue(field)) return;
        serializeScalar(&field, sizeof(T));
    }
}

template <typename T> void ISerializable::serializeMember(T& member) {
    switch (operation()) {
    case OpRead:
    case OpWrite:
        member.serializeSubObject(this);
        checkStream();
        break;
    case OpSize: member.serializeSubObject(this); break;
    default: break;
    }
}

template <typename T> void ISerializable::serialize(std::vector<T>& list, size_t count) {
    if constexpr (std::is_base_of_v<ISerializable, T>)
        serializeRecordVector(list, count);
    else
        serializeScalarVector(list, count);
}

template <typename L> void ISerializable::serializeScalarVector(L& list, size_t count) {
    using T = typename L::value_type;
    static_assert(std::is_trivially_copyable_v<T>, "vector elements travel as raw bytes");
    switch (operation()) {
    case OpRead: {
        checkRead();
        // A list within one chunk may still run short without a throw of its own, as any field may.
        if (count > kVectorChunkBytes / sizeof(T)) requireBytes(count, sizeof(T));
        if (list.size() > count) list.resize(count);
        // Grow at most one chunk ahead of the bytes that have arrived.
        const size_t chunk = std::max<size_t>(1, kVectorChunkBytes / sizeof(T));
        size_t done = 0;
        while (done < count) {
            const size_t n = std::min(chunk, count - done);
            if (list.size() < done + n) list.resize(done + n);
            const bool shortRead = readRaw(list.data() + done, n * sizeof(T)) < n * sizeof(T);
            done += n;
            if (shortRead) {
                if (done < count) {
                    list.resize(done);
                    checkRead();
                    throw StreamError("Premature end of input");
                }
                break;
            }
        }
        break;
    }
    case OpWrite:
        if (list.size() != count) warnVectorSize("len!", list.size(), count);
        checkWrite();
        if (list.size() < count) throw std::runtime_error("Vector shorter than its count");
        writeRaw(list.data(), count * sizeof(T));
        break;
    case OpSize: SerialRun::active->size += count * sizeof(T); break;
    default: break;
    }
}

template <typename T> void ISerializable::serializeRecordVector(std::vector<T>& list, size_t count) {
    switch (operation()) {
    case OpRead:
        checkStream();
        if (count > bytesLeftAtMost()) {
            // No record takes less than its default form; none of this dialect takes no bytes.
            T blank;
            blank.setGameVersion(gameVersion);
            if (blank.objectSize() > 0) requireBytes(count, 1);
        }
        if (list.size() > count) list.resize(count);
        // Room up front for short lists only, so a count the bytes can't back allocates little.
        if (count > list.capacity()) list.reserve(std::min(count, std::max<size_t>(1, kRecordReserveBytes / sizeof(T))));
        // Records already held are read over; the rest are appended one by one as they arrive.
        for (size_t i = 0; i < count; ++i) {
            if (i == list.size()) list.emplace_back();
            list[i].serializeSubObject(this);
            checkStream();
        }
        break;
    case OpWrite:
        checkStream();
        if (list.size() != count) {
            warnVectorSize("size!", list.size(), count);
            list.resize(count);
        }
        for (T& record : list) {
            record.serializeSubObject(this);
            checkStream();
        }
        break;
    case OpSize:
        for (T& record : list) record.serializeSubObject(this);
        break;
    default: break;
    }
}

template <typename T, size_t N> void ISerializable::serialize(T (&list)[N]) {
    static_assert(std::is_trivially_copyable_v<T>, "array elements travel as raw bytes");
    switch (operation()) {
    case OpRead: checkRead(); readRaw(list, N * sizeof(T)); break;
    case OpWrite: checkWrite(); writeRaw(list, N * sizeof(T)); break;
    case OpSize: SerialRun::active->size += N * sizeof(T); break;
    default: break;
    }
}

template <typename T, size_t N> void ISerializable::serialize(std::array<T, N>& list) {
    static_assert(std::is_trivially_copyable_v<T>, "array elements travel as raw bytes");
    switch (operation()) {
    case OpRead: checkRead(); readRaw(list.data(), N * sizeof(T)); break;
    case OpWrite: checkWrite(); writeRaw(list.data(), N * sizeof(T)); break;
    case OpSize: SerialRun::active->size += N * sizeof(T); break;
    default: break;
    }
}

template <typename T> void ISerializable::serializeSize(T& count, size_t size) {
    static_assert(std::is_integral_v<T>, "count fields are integers");
    switch (operation()) {
    case OpRead: count = read<T>(); break;
    case OpWrite:
        count = static_cast<T>(size);
        write<T>(count);
        break;
    case OpSize:
        count = static_cast<T>(size);
        SerialRun::active->size += sizeof(T);
        break;
    default: break;
    }
}

template <typename T> T ISerializable::read() {
    static_assert(std::is_trivially_copyable_v<T>, "values travel as raw bytes");
    if (SerialRun* run = SerialRun::active; run != nullptr) {
        T value;
        if (run->takeValue(value)) return value;
    }
    checkRead();
    T value{};
    readRaw(&value, sizeof(T));
    return value;
}

template <typename T> void ISerializable::write(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "values travel as raw bytes");
    checkWrite();
    writeRaw(&value, sizeof(T));
}

template <typename T, size_t N> void ISerializable::serializePlainRecords(SmallList<T, N>& list, size_t count) {
    static_assert(std::is_trivially_copyable_v<T>, "plain records travel as raw bytes");
    switch (operation()) {
    case OpRead:
        checkRead();
        // No record takes less than one byte.
        if (count > bytesLeftAtMost()) requireBytes(count, 1);
        serializeScalarVector(list, count);
        checkRead();
        break;
    case OpWrite:
        checkWrite();
        if (list.size() != count) {
            warnVectorSize("size!", list.size(), count);
            list.resize(count);
        }
        writeRaw(list.data(), count * sizeof(T));
        if (count > 0) checkWrite();
        break;
    case OpSize: SerialRun::active->size += list.size() * sizeof(T); break;
    default: break;
    }
}

} // namespace tamber
