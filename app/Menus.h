// The menu loop's parts that are tested on their own: the "--join" address read into host and port, the
// host's reason for a refusal as a message, and the music that follows the screen (the credits' own track
// while they show).
#pragma once

#include <cstdint>
#include <string>

namespace App {

// The string id a host's refusal or ejection shows: the reason when it is one a host sends (net/Session.h),
// else otherwise; a host may send any number.
int32_t RefusalMessage(uint32_t reason, int32_t otherwise);

// Splits a join address at its last colon: the host before it, the port after it (Net::kGamePort without a
// colon; a trailing colon gives port 0, which then fails to connect). False, with why, when the port is
// not a plain decimal number up to 65535.
bool SplitJoinAddress(const std::string& address, std::string& host, int32_t& port, std::string& why);

// The music for a change of screen from before to now: the credits' track once when the credits open,
// the menu theme again when they are left; nothing for other changes. Answers now.
int32_t MusicForScreen(int32_t before, int32_t now);

inline constexpr const char* kCreditsTrack = "CREDITS.MP3";

} // namespace App
