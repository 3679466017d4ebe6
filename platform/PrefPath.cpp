#include "platform/PrefPath.h"

#include <SDL.h>

namespace HAL::Platform {

std::string PrefPath(std::string_view name) {
    const std::string app(name);
    char* path = SDL_GetPrefPath("Fieldmarch", app.c_str());
    if (!path) return {};
    std::string result(path);
    SDL_free(path);
    return result;
}

} // namespace HAL::Platform
