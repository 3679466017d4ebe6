// App::Launch — the launch options: everything the command line can ask for, the window settings and the
// game preset a game started from the command line uses. Made once by the main function with its
// defaults (MakeLaunch), read from the command line once (ParseFlags) before any window exists, and only
// read afterwards.
//
//   Launch::Step   one scripted input step of "--clicks"
//   Launch         the options, with their defaults
//   MakeLaunch     the defaults: the default game setup and the profile's screen size
//   ParseFlags     the command line into a Launch; no option stops the program
//   ParseClicks    the "--clicks" step grammar
//   SplitScenario  the "--scenario" value as path and campaign member
//   ReadInt        a number of the command line as atoi reads it, without its overflow
//   OptionHelp, Options, HelpText, WantsHelp   the table of options the parser knows, and "--help"
//
// Bad input never stops the program: every argument that names nothing, every malformed number and every
// dropped click step is said in one "[App] " line on standard error with what is done instead.
#pragma once

#include "core/GameSetup.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// The fastest clock an unattended run may ask for once its scripted steps are given ("--speed").
inline constexpr int32_t kFastestThrough = 800;

struct Launch {
    struct Step {
        int32_t x = 0;           // game-frame position of a click or pointer move
        int32_t y = 0;
        int32_t key = 0;         // SDL keycode; 0 not a key step
        uint16_t modifiers = 0;  // SDL bits: 0x40 left Ctrl, 0x100 left Alt, 0x1 left Shift
        std::string text;        // empty: not a text step
        std::string shot;        // "shot:FILE": a picture of that frame, the run going on
        uint32_t wait = 0;       // "wait:MS": the interface's clock moved on by MS, no frame drawn for it
        uint8_t button = 1;      // 1 left, 3 right
        uint8_t move = 0;        // only moves the pointer
        uint8_t down = 0;        // only presses the button
        uint8_t up = 0;          // only releases it
        friend bool operator==(const Step&, const Step&) = default;
    };

    std::string screenshot;
    std::string map_image;
    std::string select;
    std::string select_all;
    std::string menu;
    uint8_t no_movies = 0;
    std::string movie;
    int32_t movie_frame = 0;
    int32_t train = 0;
    int32_t build_page = 0;
    uint8_t rally = 0;
    uint8_t show_grid = 0;
    uint8_t mute = 0;
    uint8_t no_ai = 0;
    int32_t host_port = 0;
    int32_t players = 2;
    std::string join;
    uint8_t ai_only = 0;
    uint8_t stress = 0;
    int32_t look_x = -1;
    int32_t look_y = -1;
    float zoom = 0;              // 0: not given
    int32_t hurt = 0;
    int32_t garrison = 0;
    int32_t battle = 0;
    uint8_t walls = 0;
    std::string place;
    std::vector<std::string> spawns;
    int32_t advance = 0;
    std::string save_advanced;   // "--save-advanced": the game's file once played ahead; empty: none
    int32_t achievements = 0;
    uint8_t achievements_end = 0;
    int32_t frames = 30;
    int32_t shot_after = 0;   // "--shot-after": game seconds the screenshot also waits for; 0: none
    int32_t speed = 0;        // "--speed": the game's clock in percent once the scripted steps are given
    std::vector<Step> clicks;
    int32_t step_frames = 8;  // frames from one scripted step to the next
    std::string load;
    std::string play;
    int32_t seats = 2;
    uint8_t frames_given = 0;
    uint8_t perf = 0;
    std::string scenario;
    uint8_t editor = 0;
    std::string editor_file;
    int32_t editor_tab = 0;
    uint8_t mission = 0;
    std::string slides;
    int32_t slide = 0;
    int32_t verify = 0;
    uint8_t verify_given = 0;    // "--verify" on the command line, whatever its count
    uint8_t fps = 0;
    uint8_t game = 0;
    uint8_t widescreen = 0;
    int32_t frame_width = 0;
    Core::GameSetup setup = Core::DefaultSetup();
    std::string title = "Fieldmarch";
    int32_t width = 1024;        // MakeLaunch takes both from the profile
    int32_t height = 768;
    uint8_t resizable = 1;
    uint8_t vsync = 1;
    uint8_t fullscreen = 1;
    uint8_t help = 0;            // "--help": the options listed, nothing run
};

// One option of the command line: its name, the form of its value (empty: none; in brackets: optional)
// and what it does, in the words "--help" prints.
struct OptionHelp {
    const char* name;
    const char* takes;
    const char* does;
};

// Every option ParseFlags knows, in the order "--help" lists them; any other argument is skipped with a line.
std::span<const OptionHelp> Options();
// "--help"'s text: a usage line, then one line per option.
std::string HelpText();
// Whether "--help" stands where an option may stand (not as another option's value); read before the
// data tables load, so that the list comes alone.
bool WantsHelp(int argc, char** argv);

// The defaults, the window size being the process-wide profile's screen size.
Launch MakeLaunch();

// Reads argv[1..argc-1] into launch; argv[0] is the program. Writes outside it: "--name" into the
// process-wide profile (cut at its first control character), "--perf" switches Core::Costs on. Calls
// Scenario::SetupFor for "--scenario" and SDL_GetKeyFromName for key steps.
void ParseFlags(int argc, char** argv, Launch& launch);

// The steps of one "--clicks" value appended to steps, in order; steps that name nothing are dropped with
// one line each.
void ParseClicks(std::string_view value, std::vector<Launch::Step>& steps);

// The "--scenario" value as a path and a member index: the index follows the last colon when digits
// alone follow it, else the index is -1 and the path the whole value (a drive letter's colon stays).
void SplitScenario(const std::string& value, std::string& path, int32_t& index);

// The leading integer of text as atoi reads it (C blanks, a sign, digits; no digits give 0). A value
// beyond the i32 range gives fallback: atoi's behaviour there is undefined. over (when given) tells so.
int32_t ReadInt(std::string_view text, int32_t fallback, bool* over = nullptr);

} // namespace App
