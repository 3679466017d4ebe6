#include "platform/PrefPath.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

namespace HAL::Platform {

std::string PrefPath(std::string_view name) {
    const std::string app(name);
    char* path = SDL_GetPrefPath("Fieldmarch", app.c_str());
    if (!path) return {};
    std::string result(path);
    SDL_free(path);
    return result;
}

std::string PrefFolder(std::string_view name) {
    // SDL names a preference folder only by making it and the organisation's folder above it; both are
    // taken away again where they are empty, which leaves a folder that holds anything as it was.
    const std::string path = PrefPath(name);
    if (path.empty()) return path;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    if (std::filesystem::is_empty(folder, error) && !error) std::filesystem::remove(folder, error);
    const std::filesystem::path organisation = folder.parent_path();
    if (std::filesystem::is_empty(organisation, error) && !error) std::filesystem::remove(organisation, error);
    return path;
}

} // namespace HAL::Platform
