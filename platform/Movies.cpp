/*
 * Plays Indeo 5 AVI movies in the game window, several in a row or a single still picture. Open
 * prepares file, decoder, texture and sound stream; the loop in PlayOne then tops up the sound,
 * works out the playing time, decodes up to the frame due, and uploads and draws the result until
 * the movie ends or the user breaks it off. Time follows the sound while there is some left, and
 * the clock otherwise. A Player carries the state between these steps, while the sound stream and
 * its counters sit in the global audio device and are touched under its lock. Open has to succeed
 * before the other steps, and Close ends each movie but leaves the texture for the next.
 */
#include "platform/Movies.h"

#include "platform/Audio.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <time.h>

namespace Screens::Movies {

namespace {

uint64_t SdlCounter() { return SDL_GetPerformanceCounter(); }
uint64_t SdlFrequency() { return SDL_GetPerformanceFrequency(); }

// A signal can cut nanosleep short; it then writes the time left into rest, and the loop sleeps on
// with that. Any other error ends the wait. Zero or negative times return at once.
void SleepNs(int64_t ns) {
    if (ns <= 0) return;
    timespec rest{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

// A picture larger than this is no movie of the game; its texture alone would take a gigabyte.
constexpr int32_t kMostSide = 4096;

// The product is taken in 128 bits because ticks times a thousand million passes 64 bits at about
// 18 thousand million ticks, which a nanosecond counter reaches after some 18 seconds. A frequency
// of 0 counts as 1 to keep the division defined.
int64_t NanosOf(const Clock& clock, uint64_t ticks) {
    const uint64_t f = std::max<uint64_t>(clock.frequency(), 1);
    return static_cast<int64_t>(static_cast<unsigned __int128>(ticks) * 1'000'000'000u / f);
}

// Device samples a second (all channels); 0 while no device is open.
double SamplesPerSecond() {
    const HAL::Audio::Device& d = HAL::Audio::g_device;
    if (!d.id) return 0;
    return double(d.spec.freq) * double(d.spec.channels);
}

} // namespace

const Clock kSdlClock{SdlCounter, SdlFrequency, SleepNs};

// Frees the texture and the file but not the movie's sound stream, which is Close's job. The
// Player must go before the renderer does, as SDL destroys a renderer's textures along with it.
Player::~Player() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    file.stream.close();
}

// Returns the first candidate that exists, or an empty string. Both spellings are tried because
// file names may be case-sensitive. The error_code form of status keeps an unreadable path from
// throwing; it just counts as absent.
std::string Find(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string candidates[] = {
        "../assets/original/avi/" + name + ".avi", "../assets/original/AVI/" + upper + ".AVI",
        "../original_game_1999/GAME/AVI/" + upper + ".AVI", "../original_game_1999/GAME/avi/" + name + ".avi"};
    for (const std::string& path : candidates) {
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::status(path, error))) return path;
    }
    return {};
}

// Makes the player ready at frame 0 with sound already queued. A failure closes the stream and
// returns false; trouble with the sound is no failure and leaves the movie silent. The same Player
// may be opened again after Close.
bool Open(Player& player, const std::string& path, SDL_Renderer* renderer, bool want_sound, const Clock& clock) {
    std::string error;
    if (!HAL::Avi::Open(path, player.file, error)) {
        std::cerr << "[Movies] " << error << "\n";
        return false;
    }
    HAL::Avi::File& file = player.file;
    const uint32_t codec = file.handler;
    if (codec != HAL::Avi::FourCC('I', 'V', '5', '0') && codec != HAL::Avi::FourCC('i', 'v', '5', '0')) {
        std::cerr << "[Movies] " << path << " is not Indeo 5\n";
        file.stream.close();
        return false;
    }
    if (file.width < 1 || file.height < 1 || file.width > kMostSide || file.height > kMostSide) {
        std::cerr << "[Movies] " << path << ": no picture of " << file.width << "x" << file.height << "\n";
        file.stream.close();
        return false;
    }
    HAL::Indeo5::Init(player.decoder);
    player.picture = HAL::Indeo5::Picture{};
    // The reader clamps every size to the file, so this never reserves more than the file holds.
    player.chunk.reserve(static_cast<size_t>(std::min<uint64_t>(file.largest, file.end)));
    player.stopped = false;
    player.shown = false;
    player.next_frame = 0;
    player.next_audio = 0;

    // A texture of the right size is reused from the movie before; otherwise it is replaced. Its
    // size is the one the AVI header gives, which Upload later compares with the decoded picture.
    if (!player.texture || player.texture_width != file.width || player.texture_height != file.height) {
        if (player.texture) SDL_DestroyTexture(player.texture);
        player.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           file.width, file.height);
        player.texture_width = player.texture ? file.width : 0;
        player.texture_height = player.texture ? file.height : 0;
        if (!player.texture) {
            std::cerr << "[Movies] " << SDL_GetError() << "\n";
            file.stream.close();
            return false;
        }
        SDL_SetTextureScaleMode(player.texture, SDL_ScaleModeNearest);
    }

    HAL::Audio::Device& device = HAL::Audio::g_device;
    player.audio = false;
    if (want_sound && !file.audio.empty() && device.id) {
        HAL::Audio::CloseMovieAudio();
        // The channel count is narrowed to Uint8 below, hence the limit of 255. Other sample sizes
        // get no stream, so player.audio stays false and the clock alone drives the pictures.
        if (file.sample_rate > 0 && file.channels > 0 && file.channels <= 255 &&
            (file.bits_per_sample == 8 || file.bits_per_sample == 16)) {
            const SDL_AudioFormat from = file.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
            SDL_AudioStream* stream = SDL_NewAudioStream(from, static_cast<Uint8>(file.channels), file.sample_rate,
                                                         device.spec.format, device.spec.channels, device.spec.freq);
            if (stream) {
                // Stream, count and pause flag change under one lock, so no other holder of it
                // sees the new stream with the last movie's count.
                HAL::Audio::DeviceLock lock;
                device.movie_stream = stream;
                device.movie_played = 0;
                device.movie_paused = false;
                player.audio = true;
            }
        }
    }

    // Sound is queued before the start time is taken, so the reading and converting done here does
    // not count as playing time.
    Feed(player);
    player.started = clock.counter();
    player.paused_at = 0;
    player.paused_total = 0;
    player.sync_audio = 0;
    player.sync_clock = 0;
    return true;
}

// Queues sound chunks until at least a second is waiting or none are left. SDL reports bytes, and
// halving them gives 16-bit samples: at 44100 Hz stereo a second is 88200 samples, so feeding
// stops from 176400 bytes on. With the device gone, chunks are still read and passed over, which
// lets next_audio reach the end and the loop fall back on the clock.
void Feed(Player& player) {
    if (!player.audio) return;
    HAL::Audio::Device& device = HAL::Audio::g_device;
    while (player.next_audio < player.file.audio.size()) {
        if (device.id) {
            int available = 0;
            {
                HAL::Audio::DeviceLock lock;
                available = device.movie_stream ? SDL_AudioStreamAvailable(device.movie_stream) : 0;
            }
            const double per_second = SamplesPerSecond();
            if (per_second > 0 && double(available / 2) / per_second >= 1.0) return;
        }
        if (!HAL::Avi::Read(player.file, player.file.audio[player.next_audio], player.chunk)) {
            // An unreadable chunk ends the sound but not the movie: what is queued plays out and
            // the pictures go on.
            player.next_audio = player.file.audio.size();
            return;
        }
        if (device.id && !player.chunk.empty()) {
            HAL::Audio::DeviceLock lock;
            // The lock was released since the stream was last looked at, so it is checked again.
            if (device.movie_stream)
                SDL_AudioStreamPut(device.movie_stream, player.chunk.data(), static_cast<int>(player.chunk.size()));
        }
        ++player.next_audio;
    }
}

// Decodes from next_frame up to, but not including, frame, and returns whether a new picture came
// out. Late frames are decoded too, not jumped, because later ones build on them. On a failure
// next_frame stays at the bad frame and stopped is set, yet a picture decoded earlier in the same
// call is still reported.
bool Advance(Player& player, uint64_t frame) {
    const uint64_t last = std::min<uint64_t>(frame, player.file.frames.size());
    bool result = false;
    for (uint64_t i = player.next_frame; i < last; ++i) {
        if (!HAL::Avi::Read(player.file, player.file.frames[i], player.chunk)) {
            std::cerr << "[Movies] cannot read frame " << i << "\n";
            player.stopped = true;
            return result;
        }
        const HAL::Indeo5::Outcome outcome =
            HAL::Indeo5::Decode(player.decoder, player.chunk.data(), player.chunk.size(), player.picture);
        if (outcome == HAL::Indeo5::Outcome::Failed) {
            std::cerr << "[Movies] frame " << i << ": " << player.decoder.error << "\n";
            player.stopped = true;
            return result;
        }
        if (outcome == HAL::Indeo5::Outcome::Picture) result = true;
        player.next_frame = i + 1;
    }
    return result;
}

// Copies the decoded picture into the texture. If the sizes differ nothing is written, as the
// locked memory is laid out for the texture's own size, and the texture keeps its last contents.
void Upload(Player& player) {
    if (!player.texture || player.texture_width != player.picture.width ||
        player.texture_height != player.picture.height)
        return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(player.texture, nullptr, &pixels, &pitch) != 0) return;
    HAL::Indeo5::ToArgb(player.picture, static_cast<uint32_t*>(pixels), pitch);
    SDL_UnlockTexture(player.texture);
    player.shown = true;
}

// Clears the game frame to black, then draws the picture at twice its size in the middle. In a 640
// x 480 game a 240 x 180 movie lands at 80, 60 and measures 480 x 360. Until Upload has succeeded
// once, the frame stays black.
void Draw(HAL::Window& window, const Player& player) {
    SDL_SetRenderTarget(window.renderer, window.game_frame);
    SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
    SDL_RenderClear(window.renderer);
    if (!player.shown || !player.texture) return;
    const SDL_Rect to{(window.game_width - 2 * player.texture_width) / 2,
                      (window.game_height - 2 * player.texture_height) / 2, 2 * player.texture_width,
                      2 * player.texture_height};
    SDL_RenderCopy(window.renderer, player.texture, nullptr, &to);
}

void Close(Player& player) {
    if (player.audio) HAL::Audio::CloseMovieAudio();
    player.audio = false;
    player.file.stream.close();
}

namespace {

// Finished also covers a movie that stopped on a bad frame. Skipped goes on to the next movie,
// while SkippedAll and Closed end the whole run.
enum class End { Finished, Skipped, SkippedAll, Closed };

// The movie's loop; writes its summary line.
End PlayOne(HAL::Window& window, Player& player, const std::string& name, const Clock& clock) {
    HAL::Audio::Device& device = HAL::Audio::g_device;
    const HAL::Avi::File& file = player.file;
    const uint64_t count = file.frames.size();
    const double fps = double(file.rate) / double(std::max<uint32_t>(file.scale, 1));
    // Rounded up to a whole second, so the last picture stays a little: 100 frames at 15 a second
    // last 6.67 seconds and are held until 7. The rate must not be 0, which PlayStartup checks
    // beforehand.
    const double duration = std::ceil(double(count) * double(file.scale) / double(file.rate));
    const double frequency = double(std::max<uint64_t>(clock.frequency(), 1));
    End end = End::Finished;
    bool over = false;
    while (!over) {
        const int64_t t0 = NanosOf(clock, clock.counter());
        SDL_Event event;
        while (!over && SDL_PollEvent(&event)) {
            window.TranslateEvent(event);
            switch (event.type) {
            case SDL_QUIT: end = End::Closed; over = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !player.paused_at) {
                    // A paused_at of 0 means running, so a counter that reads 0 is stored as 1.
                    player.paused_at = std::max<uint64_t>(clock.counter(), 1);
                    if (player.audio) {
                        HAL::Audio::DeviceLock lock;
                        device.movie_paused = true;
                    }
                } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && player.paused_at) {
                    // The pause is added up and later taken off the clock, so the movie resumes
                    // where it stood.
                    player.paused_total += clock.counter() - player.paused_at;
                    player.paused_at = 0;
                    if (player.audio) {
                        HAL::Audio::DeviceLock lock;
                        device.movie_paused = false;
                    }
                }
                break;
            case SDL_KEYDOWN: {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_SPACE || key == SDLK_KP_ENTER) end = End::Skipped, over = true;
                else if (key == SDLK_ESCAPE) end = End::SkippedAll, over = true;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
                    end = End::Skipped, over = true;
                break;
            default: break;
            }
        }
        if (over) break;
        if (!player.paused_at) {
            Feed(player);
            double t = double(clock.counter() - player.paused_total - player.started) / frequency;
            if (player.audio) {
                int available = 0;
                uint64_t played = 0;
                {
                    HAL::Audio::DeviceLock lock;
                    available = device.movie_stream ? SDL_AudioStreamAvailable(device.movie_stream) : 0;
                    played = device.movie_played;
                }
                const double per_second = SamplesPerSecond();
                const bool sounding = per_second > 0 && double(available / 2) / per_second > 0;
                // While sound is left, the time is what the device has played, and the pair of
                // sound and clock times is noted. Once it runs out, the clock carries on from that
                // pair without a jump: with 9.8 noted against 10.0, a clock at 10.5 gives 10.3.
                if (player.next_audio < file.audio.size() || sounding) {
                    const double t_audio = per_second > 0 ? double(played) / per_second : 0;
                    player.sync_audio = t_audio;
                    player.sync_clock = t;
                    t = t_audio;
                } else {
                    t = t - player.sync_clock + player.sync_audio;
                }
            }
            // The number of frames that should be decoded by now. The added 1 shows the first
            // frame at time 0; at 0.5 seconds and 15 a second, 7.5 is cut to 7 and 8 frames are
            // due. The comparison with count comes before the cast, so a huge value is never
            // converted.
            const double due = std::floor(std::max(t, 0.0) * fps) + 1;
            if (Advance(player, due >= double(count) ? count : static_cast<uint64_t>(due))) Upload(player);
            if (player.stopped || (player.next_frame >= count && t >= duration)) over = true;
        }
        Draw(window, player);
        window.Present();
        const int64_t spent = NanosOf(clock, clock.counter()) - t0;
        if (!over && spent < kFrameNs) clock.sleep_ns(kFrameNs - spent);
    }
    // A movie ended during a pause is timed up to the start of that pause.
    const uint64_t now = player.paused_at ? player.paused_at : clock.counter();
    const double elapsed = double(now - player.paused_total - player.started) / frequency;
    std::cout << "[Movies] " << name << ": " << player.next_frame << " of " << count << " pictures in " << elapsed
              << " s";
    if (end == End::Closed) std::cout << ", window closed";
    else if (end == End::SkippedAll) std::cout << ", skipped all";
    else if (player.next_frame < count) std::cout << ", skipped";
    if (!player.audio) std::cout << ", silent";
    std::cout << std::endl;
    return end;
}

} // namespace

// Plays the named movie, or the startup list if the name is empty, and returns true only when the
// window was closed. A movie that is missing or won't open is passed over.
bool PlayStartup(HAL::Window& window, const std::string& name, const Clock& clock) {
    if (window.FullScreen()) window.SetGameSize(640, 480);
    Player player;
    // Nothing has been uploaded yet, so this puts up a black screen before the first file is
    // opened.
    Draw(window, player);
    window.Present();
    std::vector<std::string> names;
    if (!name.empty()) names.push_back(name);
    else names.assign(kStartup.begin(), kStartup.end());
    for (const std::string& movie : names) {
        const std::string path = Find(movie);
        if (path.empty()) {
            std::cerr << "[Movies] " << movie << ".avi not found\n";
            continue;
        }
        if (!Open(player, path, window.renderer, true, clock)) continue;
        if (player.file.rate == 0) {
            std::cerr << "[Movies] " << path << " has no frame rate\n";
            // Open may already have set up the sound stream, so Close is needed here as well.
            Close(player);
            continue;
        }
        const End end = PlayOne(window, player, movie, clock);
        Close(player);
        if (end == End::Closed) return true;
        if (end == End::SkippedAll) return false;
    }
    return false;
}

// Walks back from n, clamped to the last frame, to the nearest chunk whose first byte is 0x1F.
// Unreadable or empty chunks are passed over, and 0 is returned if none matches. Testing before
// decrementing lets the unsigned index reach 0 without wrapping.
uint64_t KeyFrameAtOrBefore(Player& player, uint64_t n) {
    const std::vector<HAL::Avi::Chunk>& frames = player.file.frames;
    for (uint64_t i = std::min<uint64_t>(n, frames.size() ? frames.size() - 1 : 0) + 1; i-- > 0;) {
        const HAL::Avi::Chunk& chunk = frames[i];
        uint8_t first = 0;
        if (chunk.size >= 1 && chunk.position < player.file.end &&
            HAL::Avi::ReadAt(player.file.stream, chunk.position, &first, 1) && first == 0x1F)
            return i;
    }
    return 0;
}

// Draws frame n of a movie without sound and returns whether it did; a negative n or one past the
// end draws nothing.
bool DrawStill(HAL::Window& window, const std::string& name, int32_t n) {
    Player player;
    const std::string path = Find(name);
    bool drawn = false;
    if (!path.empty() && Open(player, path, window.renderer, false)) {
        if (n >= 0 && static_cast<uint64_t>(n) < player.file.frames.size()) {
            // A key frame's picture owes nothing to the frames before it.
            player.next_frame = KeyFrameAtOrBefore(player, static_cast<uint64_t>(n));
            // Advance stops short of its argument, hence the 1: for n = 12 with a key frame at 8,
            // frames 8 to 12 are decoded.
            Advance(player, static_cast<uint64_t>(n) + 1);
            if (!player.stopped && player.picture.width >= 1) {
                Upload(player);
                Draw(window, player);
                drawn = true;
            }
        }
        Close(player);
    }
    return drawn;
}

} // namespace Screens::Movies
