/*
 * Shares with the tab panels a drop-down seeded from its value on each pass, and a bounded number
 * parser.
 */
#include "editor/Panels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Editor {

bool DropShown(Ui& ui, const SDL_Rect& rect, const std::vector<std::string>& items, int32_t shown, int32_t& slot,
               bool enabled) {
    slot = shown;
    return Drop(ui, rect, items, slot, enabled);
}

int32_t TypedNumber(const std::string& text, int32_t empty) {
    if (text.empty() || text == "-") return empty;
    // strtoll gives 0 without digits and saturates; 3000000000 becomes 2147483647.
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

} // namespace Editor
