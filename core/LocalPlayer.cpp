#include "core/LocalPlayer.h"

namespace Core {

uint8_t g_local = kDefaultLocalPlayer;

} // namespace Core
