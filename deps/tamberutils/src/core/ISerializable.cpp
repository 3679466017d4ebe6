/*
 * Drives one serializeObject through three operations: measuring, reading and writing. The public
 * entry points objectSize, readObject and writeObject put a SerialRun on the stack, and the field
 * methods look at the active run to decide whether to add to its size, fill the field or send it
 * out. Reads go through a cursor into a window where there is one, and otherwise through the
 * stream. The run's consumed count and the cursor's progress together tell how much input can be
 * left, which lets oversized counts be refused early.
 */
#include "deps/tamberutils/src/core/ISerializable.h"

#include "deps/tamberutils/src/core/RecordText.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace tamber {

uint64_t ISerializable::objectSize() {
    SerialRun run;
    run.op = OpSize;
    SerialRunScope scope(*this, &run);
    serializeObject();
    return run.size;
}

void ISerializable::setGameVersion(GameVersion v) { gameVersion = v; }

// Measures by seeking to the end and back, so the position is restored even when the end can't be
// found. At 100 in a 250-byte stream the answer is 150.
uint64_t streamBytesLeft(std::streambuf& buffer) {
    const std::streampos at = buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (at == std::streampos(-1)) return kUnknownBytesLeft;
    const std::streampos end = buffer.pubseekoff(0, std::ios_base::end, std::ios_base::in);
    buffer.pubseekpos(at, std::ios_base::in);
    if (end == std::streampos(-1) || end < at) return kUnknownBytesLeft;
    return static_cast<uint64_t>(end - at);
}

void ISerializable::readObject(std::istream& in) {
    SerialRun run;
    run.in = &in;
    run.op = OpRead;
    SerialRunScope scope(*this, &run);
    // Reading starts at the beginning of the stream wherever it stood, and the budget is measured
    // from there.
    in.seekg(0);
    if (in.good() && in.rdbuf() != nullptr) run.readBudget = streamBytesLeft(*in.rdbuf());
    serializeObject();
    run.closeCursor();
}

uint64_t ISerializable::bytesLeftAtMost() const {
    const SerialRun* run = SerialRun::active;
    if (run == nullptr || run->readBudget == kUnknownBytesLeft) return kUnknownBytesLeft;
    // Bytes already taken through the cursor but not yet added to consumed. With a budget of
    // 1,000, 600 consumed and a cursor 50 past the window's position, 350 are left.
    const uint64_t pending = run->next != nullptr ? static_cast<uint64_t>(run->next - run->window->readPosition()) : 0;
    const uint64_t consumed = run->consumed + pending;
    // Clamped because the unsigned subtraction would otherwise wrap to a huge number.
    return run->readBudget - std::min(run->readBudget, consumed);
}

void ISerializable::requireBytes(uint64_t count, uint64_t each) const {
    const uint64_t left = bytesLeftAtMost();
    if (left == kUnknownBytesLeft || each == 0) return;
    // Dividing avoids an overflow of count * each. With 100 bytes left and 8 per element, 12 pass
    // and 13 throw.
    if (count > left / each) throw StreamError("Premature end of input");
}

void ISerializable::writeObject(std::ostream& out) {
    SerialRun run;
    run.out = &out;
    run.op = OpWrite;
    SerialRunScope scope(*this, &run);
    serializeObject();
}

void ISerializable::serializeSubObject(ISerializable* root) {
    // The version must be set first, since the byte format depends on it. No new run is started:
    // the sub-object continues in the active one.
    setGameVersion(root->gameVersion);
    serializeObject();
}

void ISerializable::failRead() const {
    // A missing stream is as unusable as a broken one; never dereference it.
    const std::istream* in = input();
    if (in == nullptr) throw StreamError("Invalid input stream");
    // A short read sets both the end and fail bits, so the end is tested first to get the more
    // precise message.
    if (in->eof()) throw StreamError("Premature end of input");
    throw StreamError("Invalid input stream");
}

void ISerializable::checkWrite() const {
    const std::ostream* out = output();
    if (out == nullptr || !out->good()) throw std::runtime_error("Invalid output stream");
}


// Outside the three known operations the answer is false with no stream check. Otherwise the
// stream is checked even when the answer turns out to be false.
bool ISerializable::isOperation(Operation op) const {
    const Operation current = operation();
    if (current != OpRead && current != OpWrite && current != OpSize) return false;
    checkStream();
    return current == op;
}

size_t ISerializable::readRawPastCursor(void* into, size_t bytes) const {
    SerialRun& run = *SerialRun::active;
    // The window and stream must know how far the cursor got before either is read directly; the
    // cursor is reopened afterwards at the new position.
    run.closeCursor();
    size_t got = bytes;
    // readRawThroughStream adds to consumed itself, so the count is raised here just for bytes
    // taken from the window.
    if (run.window == nullptr || !run.window->take(into, bytes)) got = readRawThroughStream(into, bytes);
    else run.consumed += bytes;
    run.openCursor();
    return got;
}

size_t ISerializable::readRawThroughStream(void* into, size_t bytes) const {
    // Straight from the stream buffer: a sentry per field costs more than the field. The state ends
    // as a read of the stream leaves it: end and fail on a short read, bad when the buffer threw.
    SerialRun& run = *SerialRun::active;
    std::istream& in = *run.in;
    std::streamsize got = 0;
    try {
        got = in.rdbuf()->sgetn(static_cast<char*>(into), static_cast<std::streamsize>(bytes));
    } catch (...) {
        // Passes the buffer's exception on if the stream was set to throw on badbit; otherwise it
        // becomes a state bit, as in a normal istream read.
        if ((in.exceptions() & std::ios_base::badbit) != 0) throw;
        in.setstate(std::ios_base::badbit);
        return 0;
    }
    run.consumed += static_cast<uint64_t>(got);
    if (static_cast<size_t>(got) < bytes) {
        // Clears the part that did not arrive: a 4-byte field that got 1 byte has its last 3 set
        // to zero.
        std::memset(static_cast<char*>(into) + got, 0, bytes - static_cast<size_t>(got));
        in.setstate(std::ios_base::eofbit | std::ios_base::failbit);
    }
    return static_cast<size_t>(got);
}

void ISerializable::serializeScalar(void* field, size_t bytes) {
    switch (operation()) {
    case OpRead:
        checkRead();
        // A read that fails inside the stream buffer may store nothing, so the field is zeroed
        // beforehand rather than keeping its old value.
        std::memset(field, 0, bytes);
        readRaw(field, bytes);
        break;
    case OpWrite:
        checkWrite();
        writeRaw(field, bytes);
        break;
    case OpSize: SerialRun::active->size += bytes; break;
    default: break;
    }
}

// Does not test the result. A failure stays in the stream's state, where the next checkWrite finds
// it.
void ISerializable::writeRaw(const void* from, size_t bytes) const {
    SerialRun::active->out->write(static_cast<const char*>(from), static_cast<std::streamsize>(bytes));
}

void ISerializable::warnVectorSize(const char* which, size_t size, size_t count) {
    std::cerr << "Warning!: vector size differs " << which << size << ' ' << count << std::endl;
}

void ISerializable::serializeFixedString(std::string& text, size_t length) {
    switch (operation()) {
    case OpRead: text = readString(length); break;
    case OpWrite: writeString(text, length); break;
    case OpSize: SerialRun::active->size += length; break;
    default: break;
    }
}

std::string ISerializable::readString(size_t length) {
    // Returns before the window test, which a length of 0 would pass even with nothing in the
    // window.
    if (length == 0) return {};
    // Text wholly inside the window, as most names are: straight from the cursor.
    if (SerialRun* run = SerialRun::active; run != nullptr && static_cast<size_t>(run->end - run->next) >= length) {
        std::string text(run->next, strnlen(run->next, length));
        // Moves by the full field, not by the text found: "Axe" in an 8-byte field yields 3
        // characters and advances 8.
        run->next += length;
        return text;
    }
    std::istream* inStream = input();
    if (inStream == nullptr) throw StreamError("Invalid input stream");
    // A stream already at its end gives an empty text, whereas running out during the loop below
    // throws.
    if (inStream->eof()) return {};
    // Grow with the bytes that arrive, never by the length alone.
    std::string text;
    size_t done = 0;
    while (done < length) {
        const size_t n = std::min(kVectorChunkBytes, length - done);
        text.resize(done + n, '\0');
        inStream->read(text.data() + done, static_cast<std::streamsize>(n));
        // Counted before the error tests, so the run's total includes the bytes of a short read.
        if (SerialRun* run = SerialRun::active; run != nullptr) run->consumed += static_cast<uint64_t>(inStream->gcount());
        done += n;
        if (inStream->bad()) throw StreamError("Failed to read string");
        if (inStream->eof()) throw StreamError("Short read of string");
    }
    // Cuts the padding at the first zero byte. A field with none keeps its full length.
    text.resize(strnlen(text.data(), text.size()));
    return text;
}

// Fills exactly length bytes: longer text is cut, shorter text is padded with zeros, and text of
// that length gets no terminator. Three characters in a 600-byte field are followed by zero blocks
// of 256, 256 and 85.
void ISerializable::writeString(std::string_view text, size_t length) {
    std::ostream* outStream = output();
    if (outStream == nullptr) throw std::runtime_error("Invalid output stream");
    static constexpr char kZeros[256] = {};
    const size_t head = std::min(length, text.size());
    outStream->write(text.data(), static_cast<std::streamsize>(head));
    for (size_t left = length - head; left > 0;) {
        const size_t n = std::min(left, sizeof kZeros);
        outStream->write(kZeros, static_cast<std::streamsize>(n));
        left -= n;
    }
}

void ISerializable::serializeDebugString(std::string& text) {
    switch (operation()) {
    case OpWrite: {
        write<uint16_t>(0x0A60);
        // Narrowed to 16 bits, and the size branch narrows the same way so that objectSize agrees
        // with what is written. A text of 5 characters takes 4 + 5 = 9 bytes.
        const uint16_t length = static_cast<uint16_t>(text.size());
        write<uint16_t>(length);
        if (length > 0) writeString(text, length);
        break;
    }
    case OpRead: {
        read<uint16_t>(); // the marker is not compared: any two bytes pass
        const uint16_t length = read<uint16_t>();
        if (length > 0) text = readString(length);
        break;
    }
    case OpSize: SerialRun::active->size += 4 + static_cast<uint16_t>(text.size()); break;
    default: break;
    }
}

std::streampos ISerializable::tellg() const {
    if (operation() == OpRead) {
        checkRead();
        return input()->tellg();
    }
    if (operation() == OpWrite) checkWrite();
    return 0;
}

// Tests the limit before the character, so a field without a zero byte is not read past its end.
size_t ISerializable::strnlen(const char* text, size_t limit) {
    if (text == nullptr) return 0;
    size_t n = 0;
    while (n < limit && text[n] != '\0') ++n;
    return n;
}

// Same bytes as serializeFixedString. Text inside the window is assigned from a view, without a
// temporary std::string; text crossing its edge goes through readString.
void ISerializable::serializeFixedText(RecordText& text, size_t length) {
    switch (operation()) {
    case OpRead: {
        // Text wholly inside the window, as most names are: straight from the cursor.
        if (SerialRun* run = SerialRun::active; length > 0 && static_cast<size_t>(run->end - run->next) >= length) {
            text = std::string_view(run->next, strnlen(run->next, length));
            run->next += length;
            break;
        }
        text = readString(length);
        break;
    }
    case OpWrite: writeString(text, length); break;
    case OpSize: SerialRun::active->size += length; break;
    default: break;
    }
}

// Keeps the layout of serializeDebugString, so a change to one format must be made in both.
// Reading goes through serializeFixedText to use its direct path from the window.
void ISerializable::serializeDebugText(RecordText& text) {
    switch (operation()) {
    case OpWrite: {
        write<uint16_t>(0x0A60);
        const uint16_t length = static_cast<uint16_t>(text.size());
        write<uint16_t>(length);
        if (length > 0) writeString(text, length);
        break;
    }
    case OpRead: {
        read<uint16_t>(); // the marker is not compared: any two bytes pass
        const uint16_t length = read<uint16_t>();
        if (length > 0) serializeFixedText(text, length);
        break;
    }
    case OpSize: SerialRun::active->size += 4 + static_cast<uint16_t>(text.size()); break;
    default: break;
    }
}

} // namespace tamber
