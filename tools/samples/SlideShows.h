// Samples::SlideShows — the sample campaign slide shows, painted and written here: for each standard
// campaign N (1 to 8) a background (backgrdN.sin with its picture) and its blend tables (camN.bln), the
// shows cNsM_beg and cNsM_end (script, pictures, narration) before and after each mission M of the
// disc's campaign N (one pair where the disc has no campaign N), and the intro with its own background.
//
// Every picture is painted in colour (skies, hills, water, a castle, an army, a map) and dithered into
// the shows' one palette (slides.pal); the blend tables are computed from that palette and raw-deflated.
// Deterministic: every run writes the same bytes.
#pragma once

#include "tools/samples/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Samples {

struct SlideFile {
    std::string name;  // a file name of the campaign media folder, or of a narration
    Bytes bytes;
};

inline constexpr int32_t kSlideCampaigns = 8;

// The missions campaign c has shows for: the disc campaign's members, 1 for the others.
int32_t SlideMissions(int32_t campaign);

// The names of the shows: "intro", then "c1s1_beg", "c1s1_end", "c1s2_beg", ... "c8s7_end".
std::vector<std::string> SlideShowNames();

// Every file of the campaign media folder; "" in reason on success.
std::vector<SlideFile> SlideShowFiles(std::string& reason);

// The narrations as WAV files, one per show, named "<show>.wav" (the scripts name "<show>.mp3").
std::vector<SlideFile> SlideNarrations();

// The 20 blend tables of a palette, as the game reads them after the header word: at level k the entry
// (top, bottom) is the palette colour nearest to top's colour over bottom's at (k + 1) / 20.
Bytes SlideBlendTables(const std::vector<uint8_t>& rgb);

} // namespace Samples
