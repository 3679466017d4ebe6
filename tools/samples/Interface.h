// Samples::Interface — the sample interface art: the panel overlays (one per base layout and
// civilisation offset), the cursor sheet, control-group badges (the top bar's and the minimap's art is
// tools/samples/TopBar.h's), and icon sheets whose icons picture what they stand for: a small copy of the
// unit's or building's sprite, else a symbol of the command or technology.
#pragma once

#include "tools/samples/SlpWriter.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Samples {

enum class IconKind : uint8_t { Unit, Building, Command, Research };

// The symbols icons without a sprite show.
enum class Symbol : uint8_t {
    Cancel, Ungarrison, Stop, Patrol, Guard, Follow, Aggressive, Defensive, StandGround, NoAttack, Pack, Unpack,
    Convert, Heal, Unload, Wood, Food, Gold, Stone, Disband, LineUp, Box, Staggered, Flank, GatherPoint,
    ClearPoint, Unlock, Lock, Bell, BellRung, Crown, Delete, BackToWork, Arrow, Armour, Anvil, Wheat, Axe, Pick,
    Wheel, Eye, Spool, Coin, Book, Ship, Tower, Wall, Flask, Scroll, Age, Cross, Hammer, Map, Shovel, BuildTown,
    BuildFort, Repair, Count,
};

// The symbol of command icon frame i (the frames the command panel names), and of a technology by
// its name; a frame or name without one gives Symbol::Count.
Symbol CommandSymbol(int32_t frame);
Symbol ResearchSymbol(const std::string& name);

// What one icon shows: a sprite frame to shrink into it (width 0: none), else a symbol.
struct IconArt {
    SlpPicture sprite;
    Symbol symbol = Symbol::Count;
};

// A sheet of count icons of 36 x 36 on bevelled backgrounds: icon i shows art[i] where given, else a
// symbol picked from its number. No two icons of the sheet are alike pixel for pixel.
std::vector<SlpPicture> IconSheet(IconKind kind, int32_t count, const std::map<int32_t, IconArt>& art);

// The overlay of a base layout (frame width x height) for civilisation offset civ (0..12): the top bar
// and the bottom panel drawn, the world view between them clear.
SlpPicture PanelOverlay(int32_t width, int32_t height, int32_t civ);

// 19 frames of 32 x 32, each a shape of its own: 0 the arrow, then busy, help, work, attack, monk,
// forbidden, build, move, guard, flare, follow, scroll, text, garrison, unload, board, repair, flag.
std::vector<SlpPicture> Cursors();
std::vector<SlpPicture> GroupBadges();     // 9 frames: the digits 1 to 9

// Draws the decimal number n with its top-left corner at (x, y), each font pixel scale x scale.
void DrawNumber(SlpPicture& p, int32_t x, int32_t y, int32_t n, int32_t scale, uint8_t colour);

} // namespace Samples
