// Core::ScreenStyles — the screen styles of the sample interface archive as plain constants: which
// picture each style shows at each width, its palette, widget art, shade, bevel indices and inks. The
// sample generator writes the style resources and draws the pictures from this table, and the screens'
// tests hold the archive against it, so the two never drift apart.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Core::ScreenStyles {

// The look a picture is drawn in: each family has its own ground, border and motif.
enum class Family : uint8_t { MainMenu, Menu, Notice, Dialog, Screen, Editor, Book, Map, Credits, Statistics };

// The palettes of the screens: one per family group, all with the same layout of ramps (below), so
// the widget art reads in each.
inline constexpr uint32_t kMenuPalette = 50521;    // the main menu's signs and every menu screen
inline constexpr uint32_t kGamePalette = 50522;    // in-game dialogs, the tree and the statistics
inline constexpr uint32_t kEditorPalette = 50523;
inline constexpr uint32_t kBookPalette = 50524;    // the campaign book and its maps
inline constexpr uint32_t kPalettes[] = {kMenuPalette, kGamePalette, kEditorPalette, kBookPalette};

// The layout of every screen palette: ramps dark to light.
namespace Ramp {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kGround = 1, kGroundShades = 48;    // the family's ground
inline constexpr uint8_t kFrame = 49, kFrameShades = 48;     // borders and ornaments (metal)
inline constexpr uint8_t kAccent = 97, kAccentShades = 48;   // the family's motif colour
inline constexpr uint8_t kGrey = 145, kGreyShades = 48;      // neutral stone
inline constexpr uint8_t kCream = 193, kCreamShades = 32;    // parchment and the text inks
inline constexpr uint8_t kYellow = 225, kYellowShades = 8;   // text under the pointer
inline constexpr uint8_t kGreen = 233, kGreenShades = 8;     // ticks and radio marks
inline constexpr uint8_t kRed = 241, kRedShades = 8;
inline constexpr uint8_t kWhite = 255;
} // namespace Ramp

// The widget art of every style: 0 an empty check box, 1 pressed, 2 ticked, 3 ticked and pressed, 4 a
// radio button off, 5 pressed, 6 on, 7 on and pressed, 8 and 9 an up arrow (raised, pressed), 10 and 11
// a down arrow, 12 to 15 left and right arrows, 16 the technology-tree button.
inline constexpr uint32_t kWidgetArt = 52090;
inline constexpr int32_t kWidgetFrames = 17;
inline constexpr int32_t kCheckSide = 38;   // the check-box frames, with 9 clear pixels round the box
inline constexpr int32_t kArrowSide = 20;
inline constexpr int32_t kTreeButtonSide = 36;

struct Picture {
    uint32_t id = 0;
    int32_t width = 0;
    int32_t height = 0;
    Family family = Family::Menu;
    uint32_t palette = kMenuPalette;
};

// The editor's picture for frames wider than 1024. Its theme is made for the frame, so a player sees
// it on the options' largest screen, 1280 x 1024, framed at that size as the editor's 800 and 1024
// pictures are at theirs; larger frames tile it.
inline constexpr uint32_t kEditorWidePicture = 50612;

// Backgrounds: the menus' at 800 x 600 (640 x 480 for the centred notices), the in-game dialogs' at the
// sizes of their frames, and the full-screen in-game pictures at each width class.
inline constexpr Picture kPictures[] = {
    {52100, 800, 600, Family::MainMenu, kMenuPalette},
    {52101, 800, 600, Family::Menu, kMenuPalette},
    {52102, 640, 480, Family::Notice, kMenuPalette},
    {52103, 755, 474, Family::Dialog, kGamePalette},   // diplomacy
    {52104, 293, 299, Family::Dialog, kGamePalette},   // game menu, message box
    {52105, 462, 495, Family::Dialog, kGamePalette},   // objectives
    {52106, 591, 521, Family::Dialog, kGamePalette},   // chat
    {52107, 675, 444, Family::Dialog, kGamePalette},   // options, save
    {52108, 567, 602, Family::Dialog, kGamePalette},
    {52110, 800, 600, Family::Screen, kGamePalette},
    {52111, 1024, 768, Family::Screen, kGamePalette},
    {52112, 1920, 1080, Family::Screen, kGamePalette},
    {52113, 800, 600, Family::Editor, kEditorPalette},
    {52114, 1024, 768, Family::Editor, kEditorPalette},
    {kEditorWidePicture, 1280, 1024, Family::Editor, kEditorPalette},
    {52116, 800, 600, Family::Book, kBookPalette},
    {52117, 800, 600, Family::Map, kBookPalette},
    // The eight campaign maps, each with a landscape of its own over the parchment.
    {52121, 800, 600, Family::Map, kBookPalette}, {52122, 800, 600, Family::Map, kBookPalette},
    {52123, 800, 600, Family::Map, kBookPalette}, {52124, 800, 600, Family::Map, kBookPalette},
    {52125, 800, 600, Family::Map, kBookPalette}, {52126, 800, 600, Family::Map, kBookPalette},
    {52127, 800, 600, Family::Map, kBookPalette}, {52128, 800, 600, Family::Map, kBookPalette},
    {52118, 800, 600, Family::Credits, kMenuPalette},  // the credits, written into the picture
    {52119, 800, 600, Family::Statistics, kGamePalette},  // slate with a parchment table for the figures
    {52130, 800, 600, Family::Menu, kMenuPalette},  // the briefing: the menus' stone with a plate for its text
};
// The briefing's background, whose plate lies under the text box and its scroll arrows.
inline constexpr uint32_t kBriefingPicture = 52130;

using Rgb = std::array<uint8_t, 3>;

struct Style {
    uint32_t id = 0;
    std::array<uint32_t, 3> backgrounds{};  // up to 800 wide, up to 1024, wider
    uint32_t palette = kMenuPalette;
    int32_t shade = 50;
    int32_t position = 2;
    std::array<uint8_t, 6> bevel{};         // bevel colours 0 .. 5: light to dark
    Rgb text1{}, text2{}, focus1{}, focus2{}, state1{}, state2{};
};

// Light edges from the frame ramp's top, dark ones from its bottom.
inline constexpr std::array<uint8_t, 6> kMetalBevel{Ramp::kFrame + 44, Ramp::kFrame + 34, Ramp::kFrame + 26,
                                                    Ramp::kFrame + 14, Ramp::kFrame + 7, Ramp::kFrame + 2};
inline constexpr std::array<uint8_t, 6> kStoneBevel{Ramp::kGrey + 46, Ramp::kGrey + 36, Ramp::kGrey + 28,
                                                    Ramp::kGrey + 14, Ramp::kGrey + 6, Ramp::kGrey + 1};
// The marked choice (a chosen size, the selected row) in an orange that the cream of the other entries and
// the yellow under the pointer both stand apart from.
inline constexpr Rgb kCreamInk{232, 220, 184}, kShadowInk{8, 6, 4}, kYellowInk{250, 226, 60}, kMarkedInk{255, 150, 40};
inline constexpr Rgb kDarkInk{40, 26, 12}, kLightShadow{214, 196, 150};

inline constexpr Style Menu(uint32_t id, uint32_t picture) {
    return {id, {picture, picture, picture}, kMenuPalette, 50, 2, kMetalBevel,
            kCreamInk, kShadowInk, kYellowInk, kShadowInk, kMarkedInk, kShadowInk};
}
inline constexpr Style Game(uint32_t id, uint32_t picture) {
    return {id, {picture, picture, picture}, kGamePalette, 45, 2, kMetalBevel,
            kCreamInk, kShadowInk, kYellowInk, kShadowInk, kMarkedInk, kShadowInk};
}
inline constexpr Style Wide(uint32_t id, std::array<uint32_t, 3> pictures, uint32_t palette, int32_t shade) {
    return {id, pictures, palette, shade, 2, kStoneBevel,
            kCreamInk, kShadowInk, kYellowInk, kShadowInk, kMarkedInk, kShadowInk};
}
inline constexpr Style Centred(uint32_t id, uint32_t picture, uint32_t palette, int32_t shade) {
    return {id, {picture, picture, picture}, palette, shade, 2, kStoneBevel,
            kCreamInk, kShadowInk, kYellowInk, kShadowInk, kMarkedInk, kShadowInk};
}
// A notice on its light parchment: the book's dark ink over the menus' palette.
inline constexpr Style Notice(uint32_t id, uint32_t picture) {
    return {id, {picture, picture, picture}, kMenuPalette, 50, 2, kMetalBevel,
            kDarkInk, kLightShadow, {150, 20, 20}, kLightShadow, {20, 40, 140}, kLightShadow};
}
inline constexpr Style Book(uint32_t id, uint32_t picture) {
    // Parchment: dark ink with a light shadow.
    return {id, {picture, picture, picture}, kBookPalette, 35, 2, kMetalBevel,
            kDarkInk, kLightShadow, {150, 20, 20}, kLightShadow, {20, 40, 140}, kLightShadow};
}

inline constexpr Style kStyles[] = {
    Menu(50081, 52100),  // main menu
    Menu(50051, 52101),  // options, loading, saved games
    Menu(50052, 52101),  // scenario lists, aftermath
    Menu(50053, 52101),  // setup, lobby, join status
    Menu(50054, 52101),  // campaign editor
    Menu(50059, 52118),  // credits
    Menu(50060, 52130),  // briefing
    Menu(50062, 52101),  // history
    Menu(50083, 52102),  // the multiplayer overlay's dialog (centred)
    Notice(50086, 52102),  // notices (centred)
    Game(50014, 52103),
    Game(50015, 52104),
    Game(50016, 52105),
    Game(50017, 52106),
    Game(50018, 52107),
    Game(50019, 52108),
    Wide(50007, {52110, 52111, 52112}, kGamePalette, 45),  // technology tree
    Centred(50061, 52119, kGamePalette, 45),  // statistics: its 800 x 600 layout centred at every width
    Wide(50055, {52113, 52114, kEditorWidePicture}, kEditorPalette, 40),  // scenario editor
    Book(50267, 52116),  // campaign book
    Book(50251, 52121), Book(50252, 52122), Book(50253, 52123), Book(50254, 52124),  // campaign maps 1-8
    Book(50255, 52125), Book(50256, 52126), Book(50257, 52127), Book(50258, 52128),
};

// The style resource's text, in the archive's line format.
inline std::string StyleText(const Style& s) {
    auto rgb = [](const Rgb& c) {
        return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
    };
    std::string t;
    for (int32_t i = 0; i < 3; ++i)
        t += "background" + std::to_string(i + 1) + "_files back" + std::to_string(i + 1) + ".slp none " +
             std::to_string(s.backgrounds[size_t(i)]) + "\n";
    t += "palette_file screens.pal " + std::to_string(s.palette) + "\n";
    t += "cursor_file cursors.slp 51000\n";
    t += "shade_amount percent " + std::to_string(s.shade) + "\n";
    t += "button_file widgets.slp " + std::to_string(kWidgetArt) + "\n";
    t += "background_color 0\n";
    t += "background_position " + std::to_string(s.position) + "\n";
    t += "bevel_colors";
    for (uint8_t b : s.bevel) t += " " + std::to_string(b);
    t += "\ntext_color1 " + rgb(s.text1) + "\ntext_color2 " + rgb(s.text2) + "\nfocus_color1 " + rgb(s.focus1) +
         "\nfocus_color2 " + rgb(s.focus2) + "\nstate_color1 " + rgb(s.state1) + "\nstate_color2 " + rgb(s.state2) + "\n";
    return t;
}

} // namespace Core::ScreenStyles

namespace Core::ScreenStyles {

// The main menu's carved signs as the sample art draws them, for the main-menu picture (which shows each
// sign at rest) and the sign art (its looks under the pointer, pressed and open). A sign's frames all
// cover the same shape, the one the menu's hit test reads.
enum class SignShape : uint8_t { Banner, PointRight, PointLeft, Plaque };
struct Sign {
    int32_t x = 0, y = 0;              // where the sign's frames put their hotspot
    int32_t left = 0, top = 0, w = 0, h = 0;  // the sign's box on the screen
    SignShape shape = SignShape::Plaque;
    int32_t base = 0;                  // the sign art's base frame f (f + 1 under the pointer, f + 2 pressed)
    int32_t open = -1;                 // the frame shown while the sign's sub-menu or overlay is open
};
inline constexpr uint32_t kSignArt = 50231;
inline constexpr int32_t kSignFrames = 49;
inline constexpr int32_t kSignCorner = 7;  // cut corners: a sign's box is clear there
inline constexpr Sign kSigns[8] = {
    {306, 7, 290, 7, 162, 128, SignShape::Banner, 10, 13},
    {258, 214, 238, 214, 148, 44, SignShape::PointRight, 14, 17},
    {268, 364, 248, 364, 114, 44, SignShape::PointLeft, 18, -1},
    {0, 4, 0, 4, 128, 44, SignShape::Plaque, 22, -1},
    {194, 271, 170, 271, 124, 42, SignShape::PointLeft, 26, 29},
    {100, 161, 100, 161, 116, 44, SignShape::PointRight, 30, -1},
    {97, 344, 97, 344, 108, 44, SignShape::Plaque, 34, -1},
    {0, 533, 0, 533, 160, 62, SignShape::Plaque, 46, -1},
};
// The board under the main menu's help text.
inline constexpr int32_t kHelpBoard[4] = {386, 496, 392, 100};

} // namespace Core::ScreenStyles
