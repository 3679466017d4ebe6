// Preloaded into the program by the shut-down test: notes each of the SDL calls that end the sound and
// the window, in order, one word a line, into the file FM_SHUTDOWN_PROBE names, then makes the call.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Note(const char* what) {
    const char* path = std::getenv("FM_SHUTDOWN_PROBE");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void SDL_FreeAudioStream(SDL_AudioStream* stream) {
    Note("stream");
    Next<void (*)(SDL_AudioStream*)>("SDL_FreeAudioStream")(stream);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID id) {
    Note("device");
    Next<void (*)(SDL_AudioDeviceID)>("SDL_CloseAudioDevice")(id);
}

void SDL_DestroyWindow(SDL_Window* window) {
    Note("window");
    Next<void (*)(SDL_Window*)>("SDL_DestroyWindow")(window);
}

void SDL_Quit(void) {
    Note("quit");
    Next<void (*)(void)>("SDL_Quit")();
}

} // extern "C"
