/*
 * Turns the program's arguments into a filled Launch and supplies the text and test behind
 * "--help". MakeLaunch comes first for the defaults, then ParseFlags walks the arguments from left
 * to right, so a later option overwrites an earlier one on the same field. A name must stand in
 * kOptions before it is handled; then the tables of member pointers, a few direct branches or
 * Valued store its value. Choices that depend on several options together wait for Settle, which
 * runs after the walk. The number readers share one habit: they store a usable value and report
 * through Say what was done with the text.
 */
#include "app/Launch.h"

#include "core/Costs.h"
#include "core/Numbers.h"
#include "core/Profile.h"
#include "scenario/Setup.h"
#include "verify/motion/Unattended.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace App {

namespace {

// The three window sizes a player may choose.
constexpr std::array<std::array<int32_t, 2>, 3> kScreenSizes = {{{800, 600}, {1024, 768}, {1280, 1024}}};

// The line is passed as an argument of %s, never as the format, so a percent sign inside a quoted
// option value prints as it stands.
void Say(const std::string& line) { std::fprintf(stderr, "[App] %s\n", line.c_str()); }

// Gives the opening of a report line: option --seats and value abc become --seats "abc".
std::string Quoted(std::string_view option, std::string_view value) {
    return std::string(option) + " \"" + std::string(value) + "\"";
}

// A number option's value: atoi's answer, with one line when the text is no plain number.
int32_t NumberOf(std::string_view option, std::string_view value, int32_t fallback = 0) {
    // The text is read twice: LeadingInteger tells whether there were digits and how many
    // characters they took, ReadInt gives the value held to 32 bits. "12abc" gives 12 with a line,
    // "abc" gives 0 with a line, and "12" gives 12 silently.
    bool over = false;
    int64_t v = 0;
    size_t used = 0;
    const bool digits = Core::LeadingInteger(value, v, &used);
    const int32_t n = ReadInt(value, fallback, &over);
    // The order of the tests picks the one line printed. An out-of-range number with text after it
    // is reported as out of range only.
    if (!digits) Say(Quoted(option, value) + ": no number; read as 0");
    else if (over) Say(Quoted(option, value) + ": the number is out of range; read as " + std::to_string(n));
    else if (used != value.size()) Say(Quoted(option, value) + ": text after the number; read as " + std::to_string(n));
    return n;
}

// "--seed": strtoul's reading kept to 32 bits; a number beyond them names no seed and reads as 0.
uint32_t SeedOf(std::string_view value) {
    // ReadInt cannot serve here, because it stops at the int32_t maximum of 2147483647 while a
    // seed may reach 4294967295. The blanks skipped are the space and the characters from tab to
    // carriage return, as in the C number readers.
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r'))) ++i;
    bool negative = false;
    // The index moves past the sign only when there is one, so the digit loop starts on the first
    // digit in either case.
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    uint64_t v = 0;
    bool digits = false, over = false;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        digits = true;
        v = v * 10 + static_cast<uint64_t>(value[i] - '0');
        // Holding v at the 32-bit maximum keeps the 64-bit product from overflowing however many
        // digits follow. For 4294967296, v passes the maximum at the last digit, over is set and
        // the seed becomes 0. The flag is needed because the held value alone looks like the valid
        // seed 4294967295.
        if (v > std::numeric_limits<uint32_t>::max()) over = true, v = std::numeric_limits<uint32_t>::max();
    }
    if (!digits) {
        Say(Quoted("--seed", value) + ": no number (a seed is 0 to 4294967295); read as 0");
        return 0;
    }
    if (over) {
        Say(Quoted("--seed", value) + ": the number is beyond 32 bits (a seed is 0 to 4294967295); read as 0");
        return 0;
    }
    // "-0" passes as 0 without a line; "-5" is refused, where strtoul would wrap it round to a
    // large positive number.
    if (negative && v != 0) {
        Say(Quoted("--seed", value) + ": a seed is 0 to 4294967295; read as 0");
        return 0;
    }
    return static_cast<uint32_t>(v);
}

float ZoomOf(std::string_view value) {
    // strtod needs a terminated string, which a string_view does not promise. The copy must also
    // live as long as end, which points into it.
    const std::string text(value);
    char* end = nullptr;
    // When nothing can be converted, strtod returns 0 and leaves end at the start of the text.
    // That is how "abc" is told from a real "0".
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) Say(Quoted("--zoom", value) + ": no number; read as 0");
    // strtod also accepts "inf" and "nan", so both are caught here. The range is tested on the
    // double because converting a value beyond the float range is undefined behaviour.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        Say(Quoted("--zoom", value) + ": the number is out of range; read as 0");
        return 0;
    }
    return static_cast<float>(d);
}

// The text before the first colon into name, the number after it into number when there is a colon.
void NameAndNumber(std::string_view option, std::string_view value, std::string& name, int32_t& number) {
    // With "intro:250", name becomes "intro" and number 250. Without a colon, find gives npos,
    // substr(0, npos) is the whole value, and number keeps what it held before. A colon with
    // nothing after it reads as 0 with a line.
    const size_t colon = value.find(':');
    name = std::string(value.substr(0, colon));
    if (colon != std::string_view::npos) number = NumberOf(option, value.substr(colon + 1));
}

// A player name that can never add a line to the profile or the progress book.
std::string OneLineName(std::string_view value) {
    // The cast to unsigned char matters: where char is signed, the bytes of a UTF-8 letter are
    // negative and would be taken for control characters.
    size_t cut = 0;
    while (cut < value.size() && static_cast<unsigned char>(value[cut]) >= 0x20 && value[cut] != 0x7f) ++cut;
    if (cut < value.size()) Say("--name: the name holds a control character; cut before it");
    return std::string(value.substr(0, cut));
}

// Marks seats 3 to upto as present, as computer players when computer is 1. Seats 1 and 2 are left
// as the setup has them, and an upto below 3 changes nothing. The bound of 8 holds even if upto is
// larger.
void FillSlots(Core::GameSetup& setup, int32_t upto, uint8_t computer) {
    for (int32_t slot = 3; slot <= upto && slot <= 8; ++slot) {
        Core::PlayerSetup& p = setup.players[static_cast<size_t>(slot)];
        p.present = 1;
        p.computer = computer;
        // Seat 3 gets civilisation 4, seat 4 gets 5, and so on up to 9 for seat 8, so the filled
        // seats all differ.
        p.civilisation = slot + 1;
        p.team = 0;
        p.name.clear();
        p.colour = -1;
        p.starting_age = -1;
    }
}

// The options that take no value: the field each sets to 1, or the flag it clears.
struct Switch {
    const char* name;
    // A pointer to member, applied as l.*sw.field, so one loop in ParseFlags serves all rows. Only
    // uint8_t fields of Launch fit; a switch that writes into the game setup needs its own branch
    // there.
    uint8_t Launch::*field;
    uint8_t value;
};
constexpr Switch kSwitches[] = {
    {"--vsync", &Launch::vsync, 1},           {"--no-vsync", &Launch::vsync, 0},
    {"--fps", &Launch::fps, 1},               {"--widescreen", &Launch::widescreen, 1},
    {"--game", &Launch::game, 1},             {"--no-movies", &Launch::no_movies, 1},
    {"--nostartup", &Launch::no_movies, 1},   {"--mission", &Launch::mission, 1},
    {"--windowed", &Launch::fullscreen, 0},   {"--fullscreen", &Launch::fullscreen, 1},
    {"--walls", &Launch::walls, 1},           {"--mute", &Launch::mute, 1},
    {"--show-grid", &Launch::show_grid, 1},   {"--rally", &Launch::rally, 1},
    {"--achievements-end", &Launch::achievements_end, 1},
    {"--no-ai", &Launch::no_ai, 1},           {"--ai-only", &Launch::ai_only, 1},
};

// Options whose value is kept as given.
struct TextOption {
    const char* name;
    // Only std::string fields of Launch fit here. The value is stored unchecked; "--scenario" is
    // taken apart later, in Settle.
    std::string Launch::*field;
    uint8_t game;  // the option implies a game
};
constexpr TextOption kTexts[] = {
    {"--menu", &Launch::menu, 0},          {"--load", &Launch::load, 1},
    {"--play", &Launch::play, 1},          {"--scenario", &Launch::scenario, 1},
    {"--map-image", &Launch::map_image, 1}, {"--screenshot", &Launch::screenshot, 0},
    {"--select", &Launch::select, 0},      {"--select-all", &Launch::select_all, 0},
    {"--place", &Launch::place, 0},        {"--join", &Launch::join, 1},
    {"--save-advanced", &Launch::save_advanced, 1},
};

// Options whose value is one number.
struct NumberOption {
    const char* name;
    // Only int32_t fields of Launch fit. Most rows are stored as NumberOf reads them, but
    // ParseFlags catches "--seats", "--players", "--speed" and "--verify" earlier to check their
    // range.
    int32_t Launch::*field;
};
constexpr NumberOption kNumbers[] = {
    {"--editor-tab", &Launch::editor_tab}, {"--train", &Launch::train},     {"--hurt", &Launch::hurt},
    {"--garrison", &Launch::garrison},     {"--battle", &Launch::battle},   {"--advance", &Launch::advance},
    {"--achievements", &Launch::achievements}, {"--verify", &Launch::verify}, {"--players", &Launch::players},
    {"--seats", &Launch::seats}, {"--step-frames", &Launch::step_frames}, {"--shot-after", &Launch::shot_after},
    {"--speed", &Launch::speed},
};

// The options that take one value and act on the preset or outside the plain fields.
constexpr const char* kValued[] = {
    "--resolution", "--name", "--frame-width", "--movie", "--slides", "--clicks", "--spawn", "--zoom",
    "--build-menu", "--resources", "--reveal", "--map", "--size", "--seed", "--host", "--frames",
    "--population", "--age", "--difficulty",
};

// Every option the command line knows, what its value is and what it does: the parser knows no other
// name, and "--help" prints this table as it stands.
constexpr OptionHelp kOptions[] = {
    {"--help", "", "this list, and the program ends"},
    {"--game", "", "a game at once: you in seat 1 against one computer player"},
    {"--windowed", "", "in a window"},
    {"--fullscreen", "", "the whole screen (the default)"},
    {"--resolution", "WxH", "the window: 800x600, 1024x768 or 1280x1024 (or the width alone)"},
    {"--widescreen", "", "a game frame wider than 4:3, as wide as the screen"},
    {"--frame-width", "N", "a game frame N pixels wide"},
    {"--vsync", "", "frames wait for the screen (the default)"},
    {"--no-vsync", "", "frames do not wait for the screen"},
    {"--mute", "", "no sound"},
    {"--name", "NAME", "your player name"},
    {"--seed", "N", "the map's seed, 0 to 4294967295"},
    {"--map", "NAME", "the map script: Arabia, Archipelago, Baltic, Black Forest, Coastal, Continental, Crater Lake, "
                      "Fortress, Gold Rush, Highland, Islands, Mediterranean, Migration, Rivers or Team Islands"},
    {"--size", "SIZE", "tiny, small, medium, normal, large or giant (120 to 240 tiles)"},
    {"--seats", "N", "2 to 8 seats: seats 3 to N are computer players"},
    {"--no-ai", "", "seat 2 stays idle"},
    {"--ai-only", "", "a computer player plays your seat too"},
    {"--difficulty", "LEVEL", "hardest, hard, moderate or easiest"},
    {"--age", "AGE", "the starting age: feudal, castle or imperial"},
    {"--resources", "STOCK", "the starting stock: low, medium or high"},
    {"--population", "N", "the population limit: 25 to 1000"},
    {"--reveal", "MAP", "explored or all"},
    {"--regicide", "", "a regicide game"},
    {"--deathmatch", "", "a death match"},
    {"--all-techs", "", "every technology for everyone"},
    {"--cheats", "", "cheat codes in the chat"},
    {"--record", "", "records the game into the saved-games folder"},
    {"--scenario", "FILE[:N]", "a scenario, or member N of a campaign"},
    {"--load", "FILE", "a saved game"},
    {"--play", "FILE", "a recorded game played back"},
    {"--stress", "", "the filled eight-seat Coastal game"},
    {"--perf", "", "frame and tick times each second"},
    {"--fps", "", "the frame rate on the screen"},
    {"--show-grid", "", "the tile grid over the ground"},
    {"--editor", "[FILE]", "the scenario editor, on a new scenario or on FILE"},
    {"--editor-tab", "N", "the editor's tab at the start, 1 to 10"},
    {"--slides", "NAME[:MS]", "a slide show (with --screenshot: the moment MS)"},
    {"--movie", "NAME[:FRAME]", "with --screenshot: a still of a movie"},
    {"--menu", "NAME", "a screen of the menus: single, setup, regicide, deathmatch, options, history, credits, "
                       "multiplayer, loading, campaigns, campaign1 .. campaign9, learn, scenarios, custom, aftermath"},
    {"--no-movies", "", "no start-up movies"},
    {"--nostartup", "", "no start-up movies"},
    {"--host", "PORT", "hosts a network game on PORT before the window opens"},
    {"--players", "N", "the host's 2 to 8 seats"},
    {"--join", "HOST[:PORT]", "joins the network game at HOST (port 27015 when left out)"},
    {"--verify", "N", "the verification suite, headless, for N ticks (at least 1)"},
    {"--screenshot", "FILE", "unattended: a picture of the screen once the frames are shown, then the end"},
    {"--frames", "N", "unattended: the frames shown before the screenshot"},
    {"--shot-after", "S", "unattended: the screenshot also waits until S game seconds have passed"},
    {"--speed", "P", "unattended: the game's clock at P percent (100 to 800) once the --clicks steps are given"},
    {"--step-frames", "N", "unattended: the frames from one --clicks step to the next (8)"},
    {"--clicks", "STEPS", "unattended: scripted clicks and keys, separated by ;"},
    {"--advance", "S", "S game seconds played before the first frame"},
    {"--save-advanced", "FILE", "the game saved to FILE once the advance is played, before the first frame"},
    {"--achievements", "P", "with --advance: the statistics at page P (1 to 6)"},
    {"--achievements-end", "", "the statistics as at the end of the game"},
    {"--mission", "", "accepted for older scripts; it changes nothing"},
    {"--spawn", "NAME[@P]", "staging: a unit near the view (again for more)"},
    {"--place", "NAME[@P]", "staging: a unit or building near the view"},
    {"--battle", "N", "staging: N spearmen and N archers a side"},
    {"--select", "NAME", "staging: selects the unit"},
    {"--select-all", "NAME", "staging: selects every unit of the kind"},
    {"--train", "N", "staging: the selection trains N"},
    {"--hurt", "P", "staging: the selection at P percent health"},
    {"--garrison", "N", "staging: N units garrisoned in the selection"},
    {"--rally", "", "staging: the selection's rally point"},
    {"--walls", "", "staging: a set of walls, a tower and gates"},
    {"--look", "X Y", "the view's tile"},
    {"--zoom", "Z", "the view's zoom, such as 0.4"},
    {"--build-menu", "PAGE", "the building page open: military, or any other word for the economic one"},
    {"--map-image", "FILE", "writes the map's picture and ends"},
};

// The gate before any handling. A new option needs a row in kOptions as well as a handler: without
// the row it is refused here, and without the handler ParseFlags reports it as unknown further
// down.
bool Known(std::string_view name) {
    for (const OptionHelp& option : kOptions)
        if (name == option.name) return true;
    return false;
}

// The number of a count option, held to [least, most] with one line when it lies outside.
int32_t CountOf(std::string_view option, std::string_view value, int32_t least, int32_t most, const char* takes) {
    // NumberOf may print its own line first. "--seats abc" reads as 0 with one line, then is
    // raised to 2 with a second; "--seats 12" prints one line and gives 8.
    const int32_t n = NumberOf(option, value);
    if (n >= least && n <= most) return n;
    const int32_t held = n < least ? least : most;
    Say(Quoted(option, value) + ": it takes " + takes + "; read as " + std::to_string(held));
    return held;
}

// Comparing a string_view with a C string compares the characters, not the addresses.
bool Is(std::string_view a, const char* b) { return a == b; }

// The options with one value, once the value is there.
void Valued(std::string_view o, std::string_view v, Launch& l) {
    // Every name in kValued needs a branch below. The value has already been consumed by the
    // caller, so a name without a branch would be swallowed with no line.
    Core::GameSetup& s = l.setup;
    if (o == "--resolution") {
        // The widths in the table all differ, so the width alone picks one size: "1024" means the
        // same as "1024x768". The match is on the exact text, and a match returns before the
        // report below.
        for (const auto& [w, h] : kScreenSizes)
            if (v == std::to_string(w) + "x" + std::to_string(h) || v == std::to_string(w)) {
                l.width = w;
                l.height = h;
                return;
            }
        std::string sizes;
        for (const auto& [w, h] : kScreenSizes)
            sizes += (sizes.empty() ? "" : ", ") + std::to_string(w) + "x" + std::to_string(h);
        Say(Quoted(o, v) + ": no such screen size (it takes " + sizes + "); the window stays " +
            std::to_string(l.width) + "x" + std::to_string(l.height));
    } else if (o == "--name") {
        Core::Profile::Current().name = OneLineName(v);
    } else if (o == "--frame-width") {
        int64_t width = 0;
        size_t used = 0;
        // Stricter than NumberOf, which would read "1920px" as 1920: here text after the number, a
        // negative number or one beyond int32_t makes the whole value 0.
        if (!Core::LeadingInteger(v, width, &used) || used != v.size() || width < 0 ||
            width > std::numeric_limits<int32_t>::max()) {
            Say(Quoted(o, v) + ": not a width; it takes a number of pixels, such as 1920 (0 keeps the window's "
                               "width; one beyond the renderer's textures is held at their limit); read as 0");
            l.frame_width = 0;
        } else {
            l.frame_width = static_cast<int32_t>(width);
        }
    } else if (o == "--movie") {
        NameAndNumber(o, v, l.movie, l.movie_frame);
    } else if (o == "--slides") {
        NameAndNumber(o, v, l.slides, l.slide);
    } else if (o == "--clicks") {
        ParseClicks(v, l.clicks);
    } else if (o == "--spawn") {
        // Appends where the other options overwrite, so "--spawn" may be given several times and
        // keeps its order.
        l.spawns.emplace_back(v);
    } else if (o == "--zoom") {
        l.zoom = ZoomOf(v);
    } else if (o == "--build-menu") {
        l.build_page = v == "military" ? 10 : 2;
    } else if (o == "--resources") {
        // The conversion decides the value; the test after it only decides whether a line is
        // printed. A word added to the conversion must be added to that test and its message too.
        // "--reveal", "--age" and "--difficulty" work the same way.
        s.starting_resources = Core::StartingResourcesFromWord(v, false);
        if (v != "low" && v != "medium" && v != "high") Say(Quoted(o, v) + ": not low, medium or high; read as 0");
    } else if (o == "--reveal") {
        s.reveal = Core::RevealFromWord(v);
        if (v != "explored" && v != "all") Say(Quoted(o, v) + ": not explored or all; read as normal");
    } else if (o == "--map") {
        s.map_script = std::string(v);
    } else if (o == "--size") {
        for (const Core::MapSize& size : Core::kMapSizes)
            if (v == size.name) {
                s.map_tiles = size.tiles;
                return;
            }
        std::string names;
        for (const Core::MapSize& size : Core::kMapSizes)
            names += (names.empty() ? "" : ", ") + std::string(size.name) + " (" + std::to_string(size.tiles) + ")";
        Say(Quoted(o, v) + ": no such map size (it takes " + names + "); the map stays " + std::to_string(s.map_tiles) +
            " tiles");
    } else if (o == "--seed") {
        s.seed = SeedOf(v);
    } else if (o == "--host") {
        l.host_port = NumberOf(o, v);
        l.game = 1;
    } else if (o == "--frames") {
        l.frames = NumberOf(o, v);
        // Recorded apart from the number, since frames has a default of 30 and "--frames 30" could
        // not be told from no option at all.
        l.frames_given = 1;
    } else if (o == "--population") {
        int64_t count = 0;
        size_t used = 0;
        if (!Core::LeadingInteger(v, count, &used)) Say(Quoted(o, v) + ": no number; read as 0");
        else if (used != v.size()) Say(Quoted(o, v) + ": text after the number; read as " + std::to_string(count));
        // The limit table clamps any size of number, so none overflows here.
        s.population_limit = Core::PopulationLimitFor(count);
    } else if (o == "--age") {
        s.starting_age = Core::StartingAgeFromWord(v);
        if (v != "feudal" && v != "castle" && v != "imperial") Say(Quoted(o, v) + ": no such age; read as dark");
    } else if (o == "--difficulty") {
        s.difficulty = Core::DifficultyFromWord(v);
        if (v != "hardest" && v != "hard" && v != "moderate" && v != "easiest")
            Say(Quoted(o, v) + ": no such difficulty; read as 3");
    }
}

// After the pass: the screenshot run, the seats and the scenario.
void Settle(int argc, char** argv, Launch& l) {
    Core::GameSetup& s = l.setup;
    if (!l.screenshot.empty()) {
        // A screenshot with no menu, movie, slide show or editor to show is taken of a game, so
        // one is started even without "--game".
        if (l.menu.empty() && l.movie.empty() && l.slides.empty() && !l.editor) l.game = 1;
        l.fullscreen = 0;
        // A screenshot run is windowed unless full screen was asked for. The field starts at 1 and
        // cannot tell a request from the default, so the arguments are searched again.
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]) == "--fullscreen") l.fullscreen = 1;
    }
    // Seat 2 is a computer player only in a local game. When hosting or joining it is not,
    // whatever "--no-ai" says. This is set after the walk, so it also replaces what the "--stress"
    // preset put there.
    s.players[2].computer = !l.no_ai && l.host_port == 0 && l.join.empty();
    if (l.ai_only) s.players[1].computer = 1;
    // A host opens seats 3 to players without computers; a local game fills seats 3 to seats with
    // computers. A joining run fills none unless it also has a host port.
    if (l.host_port != 0) FillSlots(s, l.players, 0);
    if (l.host_port == 0 && l.join.empty()) FillSlots(s, l.seats, 1);
    if (!l.scenario.empty()) {
        std::string path;
        int32_t index = -1;
        SplitScenario(l.scenario, path, index);
        std::string reason;
        // Runs after the seats are filled, so nothing here overwrites what the scenario writes
        // into the setup. A failure is reported with its reason and the launch goes on.
        if (!Scenario::SetupFor(path, index, s, &reason))
            std::fprintf(stderr, "[App] --scenario %s: %s\n", l.scenario.c_str(), reason.c_str());
    }
}

} // namespace

void SplitScenario(const std::string& value, std::string& path, int32_t& index) {
    // Both results are set for the "no member" case first, so each early return below leaves the
    // whole value as the path.
    path = value;
    index = -1;
    // The last colon is used so that a drive letter can stand before a member: "C:\a.cpn:2" gives
    // path "C:\a.cpn" and index 2. In "C:\a.scn" the text after the colon is not all digits, so
    // the value stays whole.
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon + 1 == value.size()) return;
    const std::string_view tail = std::string_view(value).substr(colon + 1);
    // ReadInt would accept a sign, blanks or trailing text, so the digits are checked here first.
    for (char c : tail)
        if (c < '0' || c > '9') return;
    bool over = false;
    const int32_t n = ReadInt(tail, -1, &over);
    if (over) {
        Say(Quoted("--scenario", value) + ": the member number is out of range; the whole value is the path");
        return;
    }
    index = n;
    path = value.substr(0, colon);
}

int32_t ReadInt(std::string_view text, int32_t fallback, bool* over) {
    int64_t v = 0;
    if (over) *over = false;
    // No digits give 0, not fallback, and over stays false. A caller that must tell "abc" from "0"
    // has to ask LeadingInteger itself, as NumberOf does.
    if (!Core::LeadingInteger(text, v)) return 0;
    // The range is tested while the number is still 64 bits wide; after the cast the excess could
    // no longer be seen.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        if (over) *over = true;
        return fallback;
    }
    return static_cast<int32_t>(v);
}

// The span points at a constant table that lives as long as the program, so it may be kept.
std::span<const OptionHelp> Options() { return kOptions; }

std::string HelpText() {
    std::string text = "Usage: fieldmarch [options]\n";
    // The widest name, a space and its value form set the column. The space is counted even for
    // options without a value, so no head is longer than width and the unsigned subtraction below
    // cannot wrap.
    size_t width = 0;
    for (const OptionHelp& option : kOptions)
        width = std::max(width, std::string_view(option.name).size() + 1 + std::string_view(option.takes).size());
    for (const OptionHelp& option : kOptions) {
        std::string head = option.name;
        if (option.takes[0]) head += std::string(" ") + option.takes;
        // The widest head is 20 characters, as in "--save-advanced FILE", so "--seed N" with its 8
        // gets 20 + 2 - 8 = 14 spaces before the description.
        text += "  " + head + std::string(width + 2 - head.size(), ' ') + option.does + "\n";
    }
    return text;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view o = argv[i];
        if (o == "--help") return true;
        // Values must be stepped over, or "--name --help" would count as a request for help. An
        // optional value, marked by "[", is not skipped: ParseFlags does not take text starting
        // with "-" as the editor's file, so "--editor --help" does ask for help.
        for (const OptionHelp& option : kOptions)
            if (o == option.name && option.takes[0] && option.takes[0] != '[') {
                // A value is taken whatever it looks like, as the parser takes it.
                i += o == "--look" ? 2 : 1;
                break;
            }
    }
    return false;
}

Launch MakeLaunch() {
    Launch l;
    // Only the two sizes are copied, so the profile must hold its final screen size before this
    // call; later changes to it do not reach the Launch.
    const Core::Profile::Options& profile = Core::Profile::Current();
    l.width = profile.screen_width;
    l.height = profile.screen_height;
    return l;
}

void ParseFlags(int argc, char** argv, Launch& l) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view o = argv[i];
        const bool has_value = i + 1 < argc;
        const std::string_view v = has_value ? std::string_view(argv[i + 1]) : std::string_view();
        if (o == "--help") {
            // The walk goes on after "--help", so the remaining options are still read and
            // reported; acting on the flag is left to the caller.
            l.help = 1;
            continue;
        }
        // Only the name itself is skipped. In "--foo 3" the 3 is then looked up as an option too
        // and gets its own line.
        if (!Known(o)) {
            Say("unknown argument \"" + std::string(o) + "\"; skipped (--help lists the options)");
            continue;
        }
        bool known = false;
        for (const Switch& sw : kSwitches)
            if (Is(o, sw.name)) {
                l.*sw.field = sw.value;
                known = true;
                break;
            }
        if (known) continue;
        if (o == "--record" || o == "--regicide" || o == "--all-techs" || o == "--cheats" || o == "--deathmatch" ||
            o == "--perf" || o == "--stress") {
            // "--deathmatch" also sets the starting stock, which a later "--resources" replaces.
            // "--stress" replaces the whole setup, so setup options given before it are lost,
            // while those after it change the preset.
            if (o == "--record") l.setup.record = 1;
            else if (o == "--regicide") l.setup.regicide = 1;
            else if (o == "--all-techs") l.setup.all_techs = 1;
            else if (o == "--cheats") l.setup.cheats = 1;
            else if (o == "--deathmatch") l.setup.death_match = 1, l.setup.starting_resources = 4;
            else if (o == "--perf") l.perf = 1, Core::Costs::Get().on = 1;
            else l.stress = 1, l.game = 1, l.setup = Verify::Stress::Preset();
            continue;
        }
        if (o == "--editor") {
            l.editor = 1;
            // The next argument is the file unless it starts with "-", which leaves it to be read
            // as an option. A file whose name begins with a dash therefore needs a path in front,
            // such as "./-x".
            if (has_value && !v.starts_with("-")) l.editor_file = std::string(v), ++i;
            continue;
        }
        if (o == "--look") {
            // Both numbers must be there. If only one follows, it is not consumed, and the next
            // round of the loop treats it as an argument of its own.
            if (i + 2 < argc) {
                l.look_x = NumberOf(o, argv[i + 1]);
                l.look_y = NumberOf(o, argv[i + 2]);
                i += 2;
            } else {
                Say("--look needs two numbers; ignored");
            }
            continue;
        }
        // Points at the matching table row, or stays null; number below works the same way. The
        // two pointers and valued then decide which branch stores the value.
        const TextOption* text = nullptr;
        for (const TextOption& t : kTexts)
            if (Is(o, t.name)) text = &t;
        const NumberOption* number = nullptr;
        for (const NumberOption& n : kNumbers)
            if (Is(o, n.name)) number = &n;
        bool valued = false;
        for (const char* name : kValued) valued = valued || Is(o, name);
        if (!text && !number && !valued) {
            Say("unknown argument \"" + std::string(o) + "\"; skipped (--help lists the options)");
            continue;
        }
        // A verification run asked for, even with no count or a bad one, never falls back to the menus.
        if (o == "--verify") l.verify_given = 1;
        if (!has_value) {
            Say(std::string(o) + " needs a value; ignored");
            continue;
        }
        // From here the next argument belongs to this option whatever it looks like: "--name
        // --mute" names the player "--mute" and leaves the sound on.
        ++i;
        if (text) {
            l.*text->field = std::string(v);
            if (text->game) l.game = 1;
        } else if (o == "--seats" || o == "--players") {
            // Uses number without a null test, which holds only while both names have rows in
            // kNumbers.
            l.*number->field = CountOf(o, v, 2, 8, "2 to 8 seats");
        } else if (o == "--speed") {
            // The upper bound comes from kFastestThrough, but the 800 in this message and in the
            // kOptions row is plain text; change them together.
            l.speed = CountOf(o, v, 100, kFastestThrough, "100 to 800 percent");
        } else if (o == "--verify") {
            // A run that cannot be made still fails as one (the suite's status 3), and says why.
            l.verify = NumberOf(o, v);
            if (l.verify < 1) Say(Quoted(o, v) + ": it takes a number of ticks of at least 1; no check runs");
        } else if (number) {
            l.*number->field = NumberOf(o, v);
        } else {
            Valued(o, v, l);
        }
    }
    // Must follow the loop: it reads the final host port, join address, seat counts and computer
    // flags, so these options may come in any order.
    Settle(argc, argv, l);
}

void ParseClicks(std::string_view value, std::vector<Launch::Step>& steps) {
    size_t start = 0;
    size_t count = 0;
    // An empty value gives no steps and no line. A separator at the end opens one more, empty
    // step: "10,20;" appends one click and reports step 2 as empty.
    while (start <= value.size() && !value.empty()) {
        size_t end = value.find(';', start);
        if (end == std::string_view::npos) end = value.size();
        const std::string_view t = value.substr(start, end - start);
        // Counts dropped steps too, so the number in a report is the step's place in the value as
        // typed.
        ++count;
        start = end + 1;
        const bool last = end == value.size();
        Launch::Step step;
        // The prefixes are tested before the comma, so "text:a,b" is typed text and not a click. A
        // semicolon cannot be part of the text, since the value is already split at it.
        if (t.starts_with("text:")) {
            step.text = std::string(t.substr(5));
            // Steps are appended, so a second "--clicks" continues the list of the first.
            steps.push_back(std::move(step));
        } else if (t.starts_with("shot:") && t.size() > 5) {
            // "shot:" without a file name does not get here; it falls through to the comma test
            // and is dropped there.
            step.shot = std::string(t.substr(5));
            steps.push_back(std::move(step));
        } else if (t.starts_with("wait:")) {
            // Up to an hour, in whole milliseconds.
            bool over = false;
            const std::string_view ms = t.substr(5);
            const int32_t n = ReadInt(ms, 0, &over);
            // The digits-only test refuses what ReadInt would let through, such as "+5", " 5" or
            // "5ms".
            if (!over && n > 0 && n <= 3'600'000 && ms.find_first_not_of("0123456789") == std::string_view::npos) {
                step.wait = static_cast<uint32_t>(n);
                steps.push_back(std::move(step));
            } else {
                Say("--clicks step " + std::to_string(count) + " \"" + std::string(t) +
                    "\": not 1 to 3600000 milliseconds; dropped");
            }
        } else if (t.starts_with("key:")) {
            std::string_view rest = t.substr(4);
            // Each prefix is tried once, in this order, so combinations must be written ctrl, alt,
            // shift. "ctrl+shift+S" gives 0x40 | 0x1 = 0x41 and the key name "S"; in
            // "shift+ctrl+S" the "ctrl+" stays in the name and no key is found.
            const std::pair<const char*, uint16_t> kMods[] = {{"ctrl+", 0x40}, {"alt+", 0x100}, {"shift+", 0x1}};
            for (const auto& [prefix, bit] : kMods)
                if (rest.starts_with(prefix)) {
                    step.modifiers = static_cast<uint16_t>(step.modifiers | bit);
                    rest.remove_prefix(std::string_view(prefix).size());
                }
            // SDL returns 0 for a name it does not know, which is also this struct's mark for "not
            // a key step", so such a step is dropped.
            step.key = SDL_GetKeyFromName(std::string(rest).c_str());
            if (step.key != 0) steps.push_back(std::move(step));
            else Say("--clicks step " + std::to_string(count) + " \"" + std::string(t) + "\": no such key; dropped");
        } else if (t.find(',') == std::string_view::npos) {
            Say("--clicks step " + std::to_string(count) + " \"" + std::string(t) +
                (t.empty() ? "\": empty; dropped" : "\": no comma; dropped"));
        } else {
            std::string_view rest = t;
            // At most one prefix is read. A plain "100,200" keeps the defaults: the left button,
            // with move, down and up all 0.
            if (rest.starts_with("right:")) step.button = 3, rest.remove_prefix(6);
            else if (rest.starts_with("move:")) step.move = 1, rest.remove_prefix(5);
            else if (rest.starts_with("down:")) step.down = 1, rest.remove_prefix(5);
            else if (rest.starts_with("up:")) step.up = 1, rest.remove_prefix(3);
            bool over_x = false, over_y = false;
            // Reading stops at the comma by itself, so "right:100,200" gives x 100 from "100,200".
            // None of the prefixes holds a comma, so the first comma of t is the one between the
            // coordinates, and y is 200.
            step.x = ReadInt(rest, 0, &over_x);
            step.y = ReadInt(t.substr(t.find(',') + 1), 0, &over_y);
            if (over_x || over_y)
                Say("--clicks step " + std::to_string(count) + " \"" + std::string(t) +
                    "\": a coordinate is out of range; read as 0");
            steps.push_back(std::move(step));
        }
        if (last) break;
    }
}

} // namespace App
