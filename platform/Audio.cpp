/*
 * Plays sound effects, two streamed MP3 channels and a movie's sound through one SDL output
 * device. Effects are decoded and converted to the device format once, kept in g_device and played
 * by a fixed set of voices; music and narration are decoded a little ahead into SDL streams. Mix,
 * which SDL calls on its own thread, adds all of these into the output buffer. What Mix shares
 * with the other functions is therefore changed under a DeviceLock, while files, decoders and the
 * clip maps are used outside the callback only. Open has to succeed before Play can start
 * anything, and Close ends all playback and drops the clips.
 */
#include "platform/Audio.h"

#include "core/Files.h"
#include "platform/GraphicCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace HAL::Audio {

Device g_device;

namespace {

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

constexpr uint16_t kWavPcm = 1;
constexpr int64_t kResamplerPush = 4096;  // frames of silence after resampled input
constexpr uint16_t kWavFloat = 3;
constexpr uint16_t kWavExtensible = 0xFFFE;

// The low byte of an SDL format code is its width in bits, so AUDIO_S16LSB gives 2 and
// AUDIO_F32LSB gives 4.
int32_t SampleBytes(uint16_t format) { return SDL_AUDIO_BITSIZE(format) / 8; }

// Reads a whole file into out; false when it cannot be opened (or is no regular file), or is larger
// than kMaxFileBytes.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& reason) {
    const char* why = nullptr;
    if (Save::ReadBytes(path, out, kMaxFileBytes, &why)) return true;
    reason = why == Save::kTooLarge ? why : "cannot open the file";
    return false;
}

// A voice without a clip counts as a free slot, for Start as well as for Mix.
void SetIdle(Voice& voice) { voice = Voice{}; }

// The stream from (format, channels, rate) to the device format, or null.
SDL_AudioStream* StreamFrom(uint16_t format, int32_t channels, int32_t rate) {
    const SDL_AudioSpec& spec = g_device.spec;
    return SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, spec.format, spec.channels, spec.freq);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Device
// ---------------------------------------------------------------------------------------------------

DeviceLock::DeviceLock() : id(g_device.id) {
    if (id) SDL_LockAudioDevice(id);
}

DeviceLock::~DeviceLock() {
    if (id) SDL_UnlockAudioDevice(id);
}

bool IsPlaying(int32_t sound) {
    if (sound < 0) return false;
    // Mix frees voices on the audio thread as they run out, so the scan needs the lock.
    DeviceLock lock;
    for (const Voice& voice : g_device.voices)
        if (voice.clip && voice.sound == sound) return true;
    return false;
}

bool Open(const std::string& archive_path) {
    if (g_device.id) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "[Audio] No audio: " << SDL_GetError() << "\n";
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = kFormat;
    want.channels = kChannels;
    want.samples = kBufferSamples;
    want.callback = Mix;
    SDL_AudioSpec got{};
    // The last argument allows no changes, so SDL converts by itself if the hardware differs and
    // Mix can count on the format asked for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (id == 0) {
        std::cerr << "[Audio] No output device: " << SDL_GetError() << "\n";
        return false;
    }
    // SDL opens a device paused. The spec and id are stored before the unpause, so the first
    // callback and every DeviceLock already find them in place.
    g_device.spec = got;
    g_device.id = id;
    SDL_PauseAudioDevice(id, 0);

    // The archives are opened once per run; a second opening of the device finds them in place.
    if (g_device.owned_archives.empty()) {
        auto archive = std::make_unique<DrsArchive>();
        // Small, and read whole: mapped, the sanitised build's leak check failed at the program's end while
        // the audio and the rasteriser's threads ran.
        if (DrsOpen(archive_path, *archive, false)) {
            // Put in front, so Load looks here before the interface archive. The list holds a
            // plain pointer; moving the unique_ptr into owned_archives leaves the archive at the
            // same address. If the archive does not open, the device still works and the next
            // opening tries again.
            g_device.archives.insert(g_device.archives.begin(), archive.get());
            g_device.owned_archives.push_back(std::move(archive));
        }
    }
    GraphicCache& cache = GraphicCache::Get();
    // Close leaves the archive list alone, so without the search each reopening would add the
    // interface archive once more.
    if (cache.interface_open &&
        std::find(g_device.archives.begin(), g_device.archives.end(), &cache.interface_archive) == g_device.archives.end())
        g_device.archives.push_back(&cache.interface_archive);
    return true;
}

void Close() {
    if (!g_device.id) return;
    // The streams go first, while the id is still set: CloseMovieAudio returns at once when it is
    // 0, and the locks would do nothing.
    StopChannel(g_device.music);
    StopChannel(g_device.narration);
    CloseMovieAudio();
    // Once the device is closed the callback no longer runs, so the voices can be reset without a
    // lock. They point into the clip maps, which are therefore emptied last.
    SDL_CloseAudioDevice(g_device.id);
    g_device.id = 0;
    for (Voice& voice : g_device.voices) SetIdle(voice);
    g_device.clips.clear();
    g_device.mp3_clips.clear();
}

// ---------------------------------------------------------------------------------------------------
// Clips
// ---------------------------------------------------------------------------------------------------

bool ReadWav(const uint8_t* bytes, uint64_t size, WavSound& out, std::string& reason) {
    out = WavSound{};
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        reason = "not a wave file";
        return false;
    }
    // The RIFF length is not trusted: the chunks are walked within the bytes there are.
    const uint8_t* fmt = nullptr;
    uint32_t fmt_bytes = 0;
    const uint8_t* data = nullptr;
    uint64_t data_bytes = 0;
    // Chunks follow one another as a 4-byte name, a 4-byte length and a body padded to an even
    // size. A 5-byte chunk at 12 has its body at 20 and its successor at 26. The arithmetic is
    // 64-bit, so a length near the 32-bit limit moves past the end and stops the walk instead of
    // wrapping. The first chunk of each kind counts, in either order.
    for (uint64_t at = 12; at + 8 <= size;) {
        const uint8_t* chunk = bytes + at;
        const uint64_t length = U32(chunk + 4);
        const uint64_t body = at + 8;
        const uint64_t there = std::min<uint64_t>(length, size - body);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !fmt) {
            fmt = bytes + body;
            fmt_bytes = static_cast<uint32_t>(there);
        } else if (std::memcmp(chunk, "data", 4) == 0 && !data) {
            data = bytes + body;
            data_bytes = there;  // a data chunk cut short plays what is there
        }
        at = body + length + (length & 1);
    }
    // The fields read below reach up to byte 15 of the chunk.
    if (!fmt || fmt_bytes < 16) {
        reason = "no format chunk";
        return false;
    }
    if (!data) {
        reason = "no data chunk";
        return false;
    }
    uint16_t tag = U16(fmt);
    const int32_t channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4);
    const int32_t bits = U16(fmt + 14);
    // In the extensible form the real sample format lies in an extension of at least 22 bytes,
    // which brings the chunk to 40 bytes. The tag is replaced by the one found there, so the
    // choice of format below serves both forms.
    if (tag == kWavExtensible) {
        if (fmt_bytes < 40 || U16(fmt + 16) < 22) {
            reason = "extensible format chunk cut short";
            return false;
        }
        tag = U16(fmt + 24);  // the first two bytes of the sub-format identifier
    }
    if (channels < 1 || channels > 8) {
        reason = "unsupported channel count";
        return false;
    }
    if (rate < 1000 || rate > 384000) {
        reason = "unsupported sample rate";
        return false;
    }
    uint16_t format = 0;
    int32_t width = 0;  // bytes per sample in the file
    // 24-bit samples take 3 bytes in the file but are announced as 32-bit, because SDL has no
    // 24-bit format; they are widened further down.
    if (tag == kWavPcm && bits == 8) format = AUDIO_U8, width = 1;
    else if (tag == kWavPcm && bits == 16) format = AUDIO_S16LSB, width = 2;
    else if (tag == kWavPcm && bits == 24) format = AUDIO_S32LSB, width = 3;
    else if (tag == kWavPcm && bits == 32) format = AUDIO_S32LSB, width = 4;
    else if (tag == kWavFloat && bits == 32) format = AUDIO_F32LSB, width = 4;
    else {
        reason = "unsupported sample format";
        return false;
    }
    // Only whole frames count: 1003 bytes of 16-bit stereo make 250 frames and the last 3 bytes
    // are dropped.
    const uint64_t frame = static_cast<uint64_t>(width) * static_cast<uint64_t>(channels);
    const uint64_t frames = data_bytes / frame;
    const uint64_t out_bytes = frames * static_cast<uint64_t>(channels) * static_cast<uint64_t>(SampleBytes(format));
    // Measured after widening, where 24-bit data grows by a third, because Convert takes the byte
    // count as an int32_t.
    if (out_bytes > static_cast<uint64_t>(INT32_MAX)) {
        reason = "the sound is too long";
        return false;
    }
    out.format = format;
    out.channels = channels;
    out.rate = static_cast<int32_t>(rate);
    out.bytes = static_cast<uint32_t>(out_bytes);
    if (width == 3) {
        out.widened.resize(out_bytes);
        const uint64_t samples = frames * static_cast<uint64_t>(channels);
        for (uint64_t i = 0; i < samples; ++i) {
            const uint8_t* s = data + 3 * i;
            uint8_t* d = out.widened.data() + 4 * i;
            // The three bytes move to the top of a little-endian 32-bit sample, which keeps the
            // sign bit in place: 0x123456 becomes 0x12345600.
            d[0] = 0, d[1] = s[0], d[2] = s[1], d[3] = s[2];
        }
        out.data = out.widened.data();
    } else {
        // Here data points into the caller's bytes, which must stay alive for as long as out is
        // used.
        out.data = data;
    }
    return true;
}

// Pushes the samples through a temporary SDL stream and collects the result as 16-bit samples in
// the device's rate and channels. The clip is changed only on success, so a failure leaves it as
// it was. Zero bytes succeed and give an empty clip.
bool Convert(Clip& clip, uint16_t format, int32_t channels, int32_t rate, const uint8_t* data, int32_t bytes) {
    if (channels < 1 || channels > 8 || rate <= 0 || bytes < 0 || (bytes > 0 && !data)) return false;
    const SDL_AudioSpec& spec = g_device.spec;
    const int64_t frame = int64_t(SampleBytes(format)) * channels;
    if (frame <= 0) return false;
    const int64_t frames = bytes / frame;
    // Refused before converting, so a hostile rate cannot make a huge clip.
    if (frames * spec.freq / rate > int64_t(kMaxClipSeconds) * spec.freq) return false;
    SDL_AudioStream* stream = StreamFrom(format, channels, rate);
    if (!stream) return false;
    bool ok = true;
    if (frames > 0) ok = SDL_AudioStreamPut(stream, data, static_cast<int>(frames * frame)) == 0;
    // SDL's resampler keeps its last input frames back even when flushed; silence pushes them through,
    // and the result is cut to the length the rates give.
    int64_t keep = -1;
    if (ok && rate != spec.freq && frames > 0) {
        // Unsigned 8-bit audio is silent at 0x80; the other formats ReadWav yields are silent at
        // 0.
        const std::vector<uint8_t> silence(static_cast<size_t>(kResamplerPush * frame), format == AUDIO_U8 ? 0x80 : 0);
        ok = SDL_AudioStreamPut(stream, silence.data(), static_cast<int>(silence.size())) == 0;
        // Counted in samples, not frames: 1000 frames at 22050 Hz on a 44100 Hz stereo device make
        // 2000 frames, so 4000 samples are kept and the converted silence behind them is cut off.
        keep = frames * spec.freq / rate * spec.channels;
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        const int available = SDL_AudioStreamAvailable(stream);
        std::vector<int16_t> samples(static_cast<size_t>(std::max(available, 0)) / 2);
        const int got = samples.empty() ? 0 : SDL_AudioStreamGet(stream, samples.data(), static_cast<int>(samples.size() * 2));
        if (got < 0) ok = false;
        else {
            samples.resize(static_cast<size_t>(got) / 2);
            if (keep >= 0 && samples.size() > static_cast<size_t>(keep)) samples.resize(static_cast<size_t>(keep));
            clip.samples = std::move(samples);
        }
    }
    SDL_FreeAudioStream(stream);
    return ok;
}

const Clip* Load(int32_t id) {
    // The entry is made before anything is loaded. If a later step fails it stays in the map with
    // no samples, so asking for the id again gives null without another attempt or another
    // message, until Close empties the map.
    auto [it, fresh] = g_device.clips.try_emplace(id);
    Clip& clip = it->second;
    if (!fresh) return clip.samples.empty() ? nullptr : &clip;
    for (const DrsArchive* archive : g_device.archives) {
        const DrsEntry* entry = archive ? DrsEntryOf(*archive, static_cast<uint32_t>(id)) : nullptr;
        if (!entry) continue;
        // The first archive that has the id decides; DrsIndex keeps every entry inside the bytes.
        WavSound wav;
        std::string reason;
        if (!ReadWav(archive->Data() + entry->offset, entry->size, wav, reason)) {
            std::cerr << "[Audio] Sound " << id << ": " << reason << "\n";
            return nullptr;
        }
        if (!Convert(clip, wav.format, wav.channels, wav.rate, wav.data, static_cast<int32_t>(wav.bytes))) {
            std::cerr << "[Audio] Sound " << id << ": cannot convert it\n";
            return nullptr;
        }
        return clip.samples.empty() ? nullptr : &clip;
    }
    return nullptr;
}

const Clip* LoadMp3(const std::string& path) {
    // Cached by path the same way as Load does by id, failures included.
    auto [it, fresh] = g_device.mp3_clips.try_emplace(path);
    Clip& clip = it->second;
    if (!fresh) return clip.samples.empty() ? nullptr : &clip;
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadFile(path, file, reason)) {
        std::cerr << "[Audio] MP3 " << path << ": " << reason << "\n";
        return nullptr;
    }
    Mp3::Decoder decoder;
    Mp3::Reset(decoder);
    std::vector<int16_t> pcm;
    int32_t channels = 0, rate = 0;
    for (uint64_t offset = 0; offset < file.size();) {
        const Mp3::Frame frame = Mp3::DecodeFrame(decoder, file.data() + offset, file.size() - offset);
        // No bytes consumed means the decoder finds nothing more, and stopping here also keeps the
        // loop from standing still. A frame that consumes bytes without giving samples is just
        // stepped over.
        if (frame.frame_bytes == 0) break;
        offset += frame.frame_bytes;
        if (frame.samples == 0) continue;
        // The first frame with sound sets the channel count and rate of the clip. Later frames
        // that differ are left out, since Convert takes one format for the whole buffer.
        if (channels == 0) channels = frame.channels, rate = frame.rate;
        if (frame.channels != channels || frame.rate != rate) continue;
        // Checked before the frame is appended, so the decoded buffer stays within the limit, and
        // so does its size in memory.
        if (pcm.size() + decoder.pcm.size() > uint64_t(kMaxClipSeconds) * uint64_t(rate) * uint64_t(channels)) {
            std::cerr << "[Audio] MP3 " << path << ": the sound is too long\n";
            return nullptr;
        }
        pcm.insert(pcm.end(), decoder.pcm.begin(), decoder.pcm.end());
    }
    if (pcm.empty() || channels <= 0 || rate <= 0) {
        std::cerr << "[Audio] MP3 " << path << ": no frame could be decoded\n";
        return nullptr;
    }
    if (!Convert(clip, kFormat, channels, rate, reinterpret_cast<const uint8_t*>(pcm.data()),
                 static_cast<int32_t>(pcm.size() * 2))) {
        std::cerr << "[Audio] MP3 " << path << ": cannot convert it\n";
        return nullptr;
    }
    return clip.samples.empty() ? nullptr : &clip;
}

// ---------------------------------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------------------------------

void Gains(float volume, float pan, int32_t& left, int32_t& right) {
    const float v = std::clamp(volume, 0.0f, 1.0f);
    const int32_t base = volume < 0.0f ? 0 : volume > 1.0f ? kFullGain : static_cast<int32_t>(256.0f * volume);
    left = right = base;
    if (pan < -1.0f) right = 0;
    else if (pan > 1.0f) left = 0;
    else if (pan > 0.0f) left = static_cast<int32_t>((1.0f - pan) * v * 256.0f);
    else if (pan < 0.0f) right = static_cast<int32_t>((1.0f + pan) * v * 256.0f);
}

bool Start(const Clip* clip, int32_t id, float volume, float pan) {
    if (!clip || clip->samples.empty()) return false;
    int32_t left = 0, right = 0;
    Gains(volume, pan, left, right);
    // Held to the end, so Mix cannot free a voice during the choice or see one half filled in.
    DeviceLock lock;
    int32_t chosen = -1;
    for (int32_t i = 0; i < kVoices; ++i)
        if (!g_device.voices[i].clip) {
            chosen = i;
            break;
        }
    if (chosen < 0) {
        // With every voice busy, the new sound takes the slot of the quietest one, but only if it
        // is louder: against a quietest sum of 160, gains of 80 + 80 are refused and 81 + 80 win.
        // When all voices are at full gain on both sides nothing lies below the starting value, so
        // chosen stays -1 and the sound is dropped.
        int32_t quietest = 2 * kFullGain;
        for (int32_t i = 0; i < kVoices; ++i) {
            const Voice& v = g_device.voices[i];
            if (v.left + v.right < quietest) quietest = v.left + v.right, chosen = i;
        }
        if (chosen < 0 || left + right <= quietest) return false;
    }
    Voice& voice = g_device.voices[chosen];
    voice.clip = clip;
    voice.position = 0;
    voice.left = left;
    voice.right = right;
    voice.sound = id;
    return true;
}

bool Play(int32_t id, float volume, float pan) {
    if (!g_device.id) return false;
    // Load runs before Start takes the lock, so decoding a sound for the first time does not hold
    // up the callback.
    return Start(Load(id), id, volume, pan);
}

void SetVolume(float volume) {
    const int32_t value = volume < 0.0f ? 0 : volume > 1.0f ? kFullGain : static_cast<int32_t>(volume * 256.0f);
    DeviceLock lock;
    // Mix applies this to the narration channel as well as to the voices.
    g_device.effects_volume = value;
}

// ---------------------------------------------------------------------------------------------------
// Channels
// ---------------------------------------------------------------------------------------------------

bool StartChannel(MusicChannel& channel, const std::string& path, bool loop) {
    // Stopping first detaches the old stream from Mix and clears decoding, so the file, offset and
    // decoder can be replaced below without a lock. If the new file cannot be read, the channel
    // simply stays stopped.
    StopChannel(channel);
    std::vector<uint8_t> file;
    std::string reason;
    if (!ReadFile(path, file, reason)) return false;  // a missing track is an ordinary answer
    channel.file = std::move(file);
    channel.offset = 0;
    channel.pass_heard = false;
    Mp3::Reset(channel.decoder);
    channel.loop = loop;
    {
        DeviceLock lock;
        channel.decoding = true;
    }
    // Half a second is decoded before the channel becomes audible, so Mix has something to take
    // from the start. A file without a playable frame leaves stream null, and the answer is false.
    DecodeAhead(channel, 0.5f);
    DeviceLock lock;
    channel.audible = channel.stream != nullptr;
    return channel.audible;
}

// Tops the channel's stream up to the given number of seconds and returns at once if that much is
// waiting. Mix drains the stream, so a track longer than one filling needs further calls to go on.
void DecodeAhead(MusicChannel& channel, float seconds) {
    const SDL_AudioSpec& spec = g_device.spec;
    // In bytes of the device format: 0.5 seconds at 44100 Hz stereo is 22050 * 2 * 2 = 88200.
    const int64_t target = int64_t(std::trunc(double(spec.freq) * double(seconds))) * spec.channels * 2;
    while (channel.decoding) {
        {
            // The lock is taken for single steps and released while a frame is decoded, so the
            // callback waits only briefly.
            DeviceLock lock;
            const int64_t available = channel.stream ? SDL_AudioStreamAvailable(channel.stream) : 0;
            if (available >= target) return;
        }
        if (channel.offset < channel.file.size()) {
            const Mp3::Frame frame = Mp3::DecodeFrame(channel.decoder, channel.file.data() + channel.offset,
                                                      channel.file.size() - channel.offset);
            if (frame.frame_bytes > 0) {
                channel.offset += frame.frame_bytes;
                if (frame.samples > 0) {
                    DeviceLock lock;
                    // The first frame with sound shapes the stream, which is then kept across
                    // loops. Frames with another channel count or rate are skipped, because SDL
                    // would read their samples in the wrong layout.
                    if (!channel.stream) {
                        channel.stream_channels = frame.channels;
                        channel.stream_rate = frame.rate;
                        channel.stream = StreamFrom(kFormat, frame.channels, frame.rate);
                    }
                    if (channel.stream && frame.channels == channel.stream_channels && frame.rate == channel.stream_rate) {
                        SDL_AudioStreamPut(channel.stream, channel.decoder.pcm.data(),
                                           static_cast<int>(channel.decoder.pcm.size() * 2));
                        channel.pass_heard = true;
                    }
                }
                continue;
            }
        }
        // However short the track, a loop starts it again; one pass that gave nothing would only give
        // nothing again, so that track ends.
        if (channel.loop && channel.pass_heard) {
            channel.offset = 0;
            channel.pass_heard = false;
            // The decoder carries state from frame to frame; the reset keeps the track's end from
            // affecting its beginning.
            Mp3::Reset(channel.decoder);
            continue;
        }
        if (channel.loop) std::cerr << "[Audio] A looping track holds no sound to play: it ends\n";
        DeviceLock lock;
        // The stream stays, and with it what is still waiting; Mix plays that out and then clears
        // audible itself.
        channel.decoding = false;
        return;
    }
}

void StopChannel(MusicChannel& channel) {
    SDL_AudioStream* stream = nullptr;
    {
        DeviceLock lock;
        channel.decoding = false;
        channel.audible = false;
        stream = channel.stream;
        channel.stream = nullptr;
        if (stream) SDL_FreeAudioStream(stream);
    }
    channel.file.clear();
    // clear alone would keep the memory of the whole track.
    channel.file.shrink_to_fit();
    channel.offset = 0;
}

void CloseMovieAudio() {
    if (!g_device.id) return;
    SDL_AudioStream* stream = nullptr;
    {
        DeviceLock lock;
        // Detached under the lock, so Mix can no longer reach the stream and it can be freed after
        // the lock is released.
        stream = g_device.movie_stream;
        g_device.movie_stream = nullptr;
        g_device.movie_played = 0;
    }
    if (stream) SDL_FreeAudioStream(stream);
}

// ---------------------------------------------------------------------------------------------------
// Mixer
// ---------------------------------------------------------------------------------------------------

namespace {

// Takes up to n samples of a stream into buffer; the number of samples got (0 on failure).
int64_t Take(SDL_AudioStream* stream, std::vector<int16_t>& buffer, int64_t n) {
    // The buffer grows but does not shrink, so older samples may lie behind those just taken;
    // callers must go by the returned count.
    if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
    const int got = SDL_AudioStreamGet(stream, buffer.data(), static_cast<int>(n * 2));
    return got > 0 ? got / 2 : 0;
}

} // namespace

// SDL holds the device lock during this call, which is what makes DeviceLock elsewhere sufficient.
// Voices are summed with their gains first, then each stream is drained once, and the last loop
// applies the volumes and clips the result.
void Mix(void*, Uint8* stream, int bytes) {
    Device& d = g_device;
    const int64_t n = bytes > 0 ? bytes / 2 : 0;
    const int64_t frames = n / 2;
    if (d.accumulator.size() < static_cast<size_t>(n)) d.accumulator.resize(static_cast<size_t>(n));
    std::fill_n(d.accumulator.begin(), n, 0);
    int32_t* sum = d.accumulator.data();

    for (Voice& voice : d.voices) {
        if (!voice.clip) continue;
        const int16_t* clip = voice.clip->samples.data();
        const uint64_t s = voice.clip->samples.size();
        const uint64_t p = voice.position;
        // Frame k is mixed while p + 2k + 1 < s: (s - p) / 2 frames are left.
        const int64_t left = s > p ? static_cast<int64_t>((s - p) / 2) : 0;
        const int64_t run = std::min(frames, left);
        const int16_t* from = clip + p;
        const int32_t gl = voice.left, gr = voice.right;
        for (int64_t k = 0; k < run; ++k) {
            sum[2 * k] += from[2 * k] * gl;
            sum[2 * k + 1] += from[2 * k + 1] * gr;
        }
        voice.position = p + 2 * static_cast<uint64_t>(run);
        // Out of samples, at the latest with this buffer's last frame.
        if (voice.position + 1 >= s) SetIdle(voice);
    }

    int64_t got[2] = {0, 0};
    MusicChannel* channels[2] = {&d.music, &d.narration};
    for (int c = 0; c < 2; ++c) {
        MusicChannel& channel = *channels[c];
        if (!channel.audible || !channel.stream) continue;
        got[c] = Take(channel.stream, channel.buffer, n);
        // Getting nothing while decoding is still on only means the decoder is behind: the channel
        // is silent for this buffer and stays audible.
        if (got[c] == 0 && !channel.decoding) channel.audible = false;  // the track has played to its end
    }
    int64_t movie = 0;
    if (d.movie_stream && !d.movie_paused) {
        movie = Take(d.movie_stream, d.movie_buffer, n);
        // Counts samples, not frames, so stereo sound adds two per frame.
        d.movie_played += static_cast<uint64_t>(movie);
    }

    const int32_t e = d.effects_volume;
    const int32_t m = d.music.volume;
    // The pointers are fetched after the Take calls, which may have moved the buffers.
    const int16_t* music = d.music.buffer.data();
    const int16_t* narration = d.narration.buffer.data();
    const int16_t* film = d.movie_buffer.data();
    for (int64_t i = 0; i < n; ++i) {
        // The first division undoes the voice gain, the second the effects volume: a sample of
        // 10000 at gain 128 is summed as 1280000, becomes 5000, and with e = 128 ends as 2500.
        // Music has its own volume, narration shares e and the film is added unscaled.
        int32_t value = ((sum[i] / 256) * e) / 256;
        if (i < got[0]) value += (music[i] * m) / 256;
        if (i < got[1]) value += (narration[i] * e) / 256;
        if (i < movie) value += film[i];
        // Clipped only after everything is added, so loud sources saturate instead of wrapping:
        // 30000 + 10000 gives 32767.
        const int16_t out = static_cast<int16_t>(std::clamp(value, -32768, 32767));
        std::memcpy(stream + 2 * i, &out, 2);
    }
    // An odd byte count leaves one byte that no sample covers.
    if (bytes > 0 && (bytes & 1)) stream[bytes - 1] = 0;
}

} // namespace HAL::Audio
