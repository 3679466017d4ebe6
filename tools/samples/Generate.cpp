#include "tools/samples/Generate.h"

#include "tools/samples/Art.h"
#include "tools/samples/Buildings.h"
#include "tools/samples/CampaignArt.h"
#include "tools/samples/ContactSheet.h"
#include "tools/samples/DrsWriter.h"
#include "tools/samples/EdgeWriter.h"
#include "tools/samples/Ground.h"
#include "tools/samples/History.h"
#include "tools/samples/DialogArt.h"
#include "tools/samples/Interface.h"
#include "tools/samples/Screens.h"
#include "tools/samples/StatisticsArt.h"
#include "tools/samples/PngWriter.h"
#include "tools/samples/SamplePalette.h"
#include "tools/samples/SlpWriter.h"
#include "tools/samples/Sounds.h"
#include "tools/samples/TechTreeArt.h"
#include "tools/samples/TopBar.h"
#include "tools/samples/WavWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace Samples {

namespace {

using nlohmann::json;

std::string ReadTable(const std::string& dir, const std::string& name, json& out) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    if (!in) return "cannot read " + name;
    out = json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) return name + " is no JSON object";
    return "";
}

int32_t IntOf(const json& j, const char* key, int32_t fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number_integer() ? int32_t(it->get<int64_t>()) : fallback;
}

// The look of a unit from its card (type, class) or, for units without one, its internal name.
bool LookOf(int32_t type, int32_t cls, const std::string& name, Look& look) {
    const auto starts = [&](const char* s) { return name.rfind(s, 0) == 0; };
    if (type == 80) {
        switch (cls) {
        case 27: look = Look::Wall; return true;
        case 39: look = Look::Gate; return true;
        case 49: look = Look::Farm; return true;
        case 52: look = Look::Tower; return true;
        case 51: case 54: look = Look::Siege; return true;  // packed engines
        default: break;
        }
        if (starts("HOUS")) look = Look::House;
        else if (starts("CSTL")) look = Look::Castle;
        else if (starts("WNDR")) look = Look::Wonder;
        else if (starts("DOCK")) look = Look::Dock;
        else look = Look::Building;
        return true;
    }
    if (type == 70) {
        switch (cls) {
        case 4: look = Look::Villager; return true;
        case 0: case 44: look = Look::Archer; return true;
        case 6: look = Look::Infantry; return true;
        case 18: case 43: look = Look::Monk; return true;
        case 59: look = Look::King; return true;
        case 12: case 36: look = Look::Cavalry; return true;
        case 13: case 55: look = Look::Siege; return true;
        case 2: case 20: case 21: case 22: look = Look::Ship; return true;
        case 19: look = Look::Cart; return true;
        case 9: case 10: case 58: look = Look::Animal; return true;
        case 38: look = Look::Bird; return true;
        case 41: look = Look::Relic; return true;
        default: return false;
        }
    }
    if (type == 30) {
        switch (cls) {
        case 5: look = Look::Fish; return true;
        case 7: look = Look::Forage; return true;
        case 8: look = Look::Stone; return true;
        case 11: look = Look::Stump; return true;
        case 15: look = Look::Tree; return true;
        case 28: look = Look::Flag; return true;
        case 32: look = Look::Gold; return true;
        case 42: look = Look::Relic; return true;
        default: return false;
        }
    }
    if (starts("CLIFF")) look = Look::Cliff;
    else if (starts("FLARE")) look = Look::Flag;
    else if (name.size() > 2 && name.substr(name.size() - 2) == "_D") look = Look::Remains;
    else if (name == "ARROW" || name == "TCARW" || name == "TRBST" || name == "MNGST") look = Look::Missile;
    else if (name == "SHEEP" || name == "BOAR" || name == "DEER") look = Look::Animal;
    else if (starts("RTWC") || starts("CSTLANX")) look = Look::Building;
    else if (name == "GTLEAF") look = Look::Gate;
    else return false;
    return true;
}

// Files are kept until everything is drawn, so a failure writes nothing at all.
struct Output {
    std::string dir;
    GenerateReport* report;
    std::vector<std::pair<std::string, Bytes>> files;
    std::string Write(const std::string& relative, Bytes bytes) {
        files.emplace_back(relative, std::move(bytes));
        return "";
    }
    std::string Flush() {
        for (const auto& [relative, bytes] : files) {
            const std::string reason = WriteFileReplacing(dir + "/" + relative, bytes);
            if (!reason.empty()) return reason;
            report->files.emplace_back(relative, bytes.size());
        }
        return "";
    }
};

// The first pixel of the row that is not clear, `width` when none is: eight at a time while they are
// all clear (Pixel::Clear is 0), as most of a frame is.
int32_t FirstDrawn(const Pixel* row, int32_t width) {
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, row + x, 8);
        if (eight != 0) break;
    }
    while (x < width && row[x] == Pixel::Clear) ++x;
    return x;
}

// The last pixel of the row that is not clear; the row holds one at or after `first`.
int32_t LastDrawn(const Pixel* row, int32_t first, int32_t width) {
    int32_t x = width;
    for (; x - 8 > first; x -= 8) {
        uint64_t eight = 0;
        std::memcpy(&eight, row + x - 8, 8);
        if (eight != 0) break;
    }
    --x;
    while (row[x] == Pixel::Clear) --x;
    return x;
}

// The frame cut to the box of its drawn pixels, its anchor kept on the same spot of the picture; a
// frame with nothing drawn stays as it is. Through plain pointers: this file is compiled unoptimised, and
// a call per pixel made this the generator's largest cost.
SlpPicture Trimmed(const SlpPicture& p) {
    int32_t x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    const Pixel* kind = p.kind.data();
    for (int32_t y = 0; y < p.height; ++y) {
        const Pixel* row = kind + size_t(y) * size_t(p.width);
        const int32_t first = FirstDrawn(row, p.width);
        if (first == p.width) continue;
        const int32_t last = LastDrawn(row, first, p.width);
        if (first < x0) x0 = first;
        if (last > x1) x1 = last;
        if (y < y0) y0 = y;
        y1 = y;
    }
    if (x1 < 0) return p;
    SlpPicture out;
    out.width = std::min(x1 - x0 + 1, kSlpMaxSideOut);
    out.height = std::min(y1 - y0 + 1, kSlpMaxSideOut);
    out.hotspot_x = p.hotspot_x - x0;
    out.hotspot_y = p.hotspot_y - y0;
    // Every row is copied whole, so the cut is not cleared first.
    const size_t area = size_t(out.width) * size_t(out.height);
    out.kind.reserve(area);
    out.value.reserve(area);
    for (int32_t y = y0; y < y0 + out.height; ++y) {
        const size_t from = size_t(y) * size_t(p.width) + size_t(x0);
        out.kind.insert(out.kind.end(), kind + from, kind + from + size_t(out.width));
        out.value.insert(out.value.end(), p.value.data() + from, p.value.data() + from + size_t(out.width));
    }
    return out;
}

std::string Sheet(uint32_t id, const std::vector<SlpPicture>& frames, std::vector<DrsEntryIn>& entries) {
    std::string reason;
    Bytes b = SlpBytes(frames, reason);
    if (!reason.empty()) return "SLP " + std::to_string(id) + ": " + reason;
    entries.push_back({id, std::move(b)});
    return "";
}

std::string Archive(Output& out, const std::string& name, const std::vector<DrsTableIn>& tables) {
    std::string reason;
    Bytes b = DrsBytes(tables, reason);
    if (!reason.empty()) return name + ": " + reason;
    return out.Write("assets/original/Data/" + name, std::move(b));
}

std::string Normalised(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

} // namespace

bool ScriptIdOf(const std::string& path, const std::vector<std::pair<std::string, uint32_t>>& names, uint32_t& id) {
    const std::string stem = std::filesystem::path(path).stem().string();
    size_t digits = 0;
    while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[digits]))) ++digits;
    if (digits >= 5 && digits <= 9) {
        id = uint32_t(std::stoul(stem.substr(0, digits)));
        return true;
    }
    for (const auto& [name, text_id] : names) {
        if (Normalised(name) == Normalised(stem)) {
            id = text_id;
            return true;
        }
    }
    return false;
}

namespace {

// Strips of a few kinds: standing in all eight facings, then walking, striking and dying.
constexpr int32_t kStripUnits[] = {811, 75, 4, 38, 125};

// The standing frame of a unit with a card, for its icons; the contact sheet shows every kind of person,
// rider and engine among them.
struct Standing {
    int32_t unit;
    std::string name;
    bool shown;
};

// The tables and what the steps of GenerateSampleSet below draw from them, handed from step to step.
struct Making {
    json graphics, units, interface, shadows, terrain, media, rules;
    json cards, techs, slps;  // interface's units, rules' techs, terrain's slps
    Output out;
    std::map<int32_t, UnitLook> looks;
    int32_t unit_icons = 1, research_icons = 1;
    std::map<int32_t, TerrainIn> by_slp;
    std::map<uint32_t, SoundRole> sounds;
    std::map<std::string, SlpPicture> figures;
    std::map<int32_t, SlpPicture> unit_pictures;
    std::map<int32_t, int32_t> icon_units;  // unit icon -> the unit of lowest id with that icon
    std::map<int32_t, int32_t> building_icons;  // the same for the building sheet
    std::map<int32_t, std::string> labels;  // unit -> its label in the rules
    std::map<int32_t, std::vector<Labelled>> strips;
    std::map<int32_t, BuildingCells> building_cells;  // by unit, for the contact sheet
    std::vector<int32_t> ramps, minimap;
    std::string palette;
    std::vector<SlpPicture> frames;  // the sheet being drawn
};

// The seven tables read; the reason when one cannot be.
std::string ReadTables(const std::string& tables_dir, Making& m) {
    for (auto [name, doc] : {std::pair{"graphics.json", &m.graphics}, std::pair{"units.json", &m.units},
                             std::pair{"interface.json", &m.interface}, std::pair{"shadows.json", &m.shadows},
                             std::pair{"terrain.json", &m.terrain}, std::pair{"media.json", &m.media},
                             std::pair{"rules.json", &m.rules}}) {
        const std::string reason = ReadTable(tables_dir, name, *doc);
        if (!reason.empty()) return reason;
    }
    return "";
}

// The units' looks: every unit of units.json, typed by its interface card where it has one.
void ReadLooks(Making& m) {
    m.cards = m.interface.value("units", json::object());
    const json& cards = m.cards;
    for (const auto& [key, unit] : m.units.items()) {
        const int32_t id = IntOf(unit, "id", -1);
        const std::string name = unit.value("name", std::string());
        const auto card = cards.find(key);
        const int32_t type = card != cards.end() ? IntOf(*card, "unit_type", -1) : -1;
        const int32_t cls = card != cards.end() ? IntOf(*card, "unit_class", -1) : -1;
        UnitLook u;
        u.name = name;
        u.footprint = card != cards.end() ? IntOf(*card, "footprint", 0) : 0;
        u.female = name.rfind("VF", 0) == 0;
        if (!LookOf(type, cls, name, u.look)) continue;  // a unit without art is fine until a graphic names it
        m.looks[id] = u;
    }
}

// The icon sheets' lengths, checked before anything is drawn: an icon number past what a sheet can
// hold would ask for a sheet of millions of frames.
std::string CountIcons(Making& m) {
    m.techs = m.rules.value("techs", json::object());
    for (const auto& [key, card] : m.cards.items()) {
        const int32_t icon = IntOf(card, "icon", -1);
        if (icon >= kMaxIcons) return "unit " + key + " of interface.json: icon " + std::to_string(icon) + " is past the sheet's " + std::to_string(kMaxIcons) + " icons";
        m.unit_icons = std::max(m.unit_icons, icon + 1);
    }
    for (const auto& [key, tech] : m.techs.items()) {
        const int32_t icon = IntOf(tech, "icon", -1);
        if (icon >= kMaxIcons) return "tech " + key + " of rules.json: icon " + std::to_string(icon) + " is past the sheet's " + std::to_string(kMaxIcons) + " icons";
        m.research_icons = std::max(m.research_icons, icon + 1);
    }
    return "";
}

// The terrains with art and the sound sets' items, also checked before anything is drawn: a fault
// found after the graphics cost a whole drawing of them.
std::string ReadTerrainsAndSounds(Making& m) {
    m.slps = m.terrain.value("slps", json::object());
    const json& slps = m.slps;
    const json engine = m.terrain.value("engine", json::object());
    std::map<int32_t, TerrainIn>& by_slp = m.by_slp;
    for (const auto& [name, e] : engine.items()) {
        const int32_t slp = IntOf(e, "slp", 0);
        const auto variants = slps.find(std::to_string(slp));
        if (slp <= 0 || variants == slps.end()) continue;  // no art (the unused entry)
        by_slp[slp] = {name, IntOf(e, "terrain", 0), IntOf(e, "minimap", 0)};
        if (std::string fault = TerrainVariantsFault(by_slp[slp], IntOf(*variants, "frames", 0)); !fault.empty()) return fault;
    }
    const json sets = m.media.value("sounds", json::object());
    for (const auto& [key, set] : sets.items()) {
        const int32_t row = std::atoi(key.c_str());
        const SoundRole role = RoleOfSet(row);
        const json items = set.value("items", json::array());
        for (const auto& item : items) {
            const int32_t id = IntOf(item, "resource", -1);
            if (id < 0) return "sound " + key + " of media.json: an item without a sound id";
            m.sounds.emplace(uint32_t(id), role);
        }
    }
    return "";
}

// The standing graphic of every unit with a card, the unit of each unit icon, and the rules' labels.
std::map<int32_t, Standing> ReadStanding(Making& m) {
    std::map<int32_t, Standing> standing;  // by graphic
    std::map<int32_t, int32_t>& icon_units = m.icon_units;
    for (const auto& [key, unit] : m.units.items()) {
        const auto card = m.cards.find(key);
        if (card == m.cards.end()) continue;
        const int32_t id = IntOf(unit, "id", -1);
        const int32_t type = IntOf(*card, "unit_type", -1), cls = IntOf(*card, "unit_class", -1);
        const bool shown = type == 70 || (type == 80 && (cls == 51 || cls == 54));
        standing.emplace(IntOf(unit, "idle_graphic0", -1), Standing{id, unit.value("name", std::string()), shown});
        // Buildings' icons are frames of a sheet of their own, numbered apart from the units'.
        std::map<int32_t, int32_t>& of = type == 80 && cls != 51 && cls != 54 ? m.building_icons : icon_units;
        const int32_t icon = IntOf(*card, "icon", -1);
        if (icon >= 0 && (!of.count(icon) || of[icon] > id)) of[icon] = id;
    }
    const json rule_units = m.rules.value("units", json::object());
    for (const auto& [key, unit] : rule_units.items()) m.labels[std::atoi(key.c_str())] = unit.value("label", std::string());
    return standing;
}

// Graphic id's frames added to the strip of the unit it shows, when it is one of the strip units' first
// four graphics.
void AddToStrips(Making& m, int32_t id, const GraphicIn& g) {
    const std::vector<SlpPicture>& frames = m.frames;
    const auto shown_name = [&](int32_t unit) {
        const json u = m.units.value(std::to_string(unit), json::object());
        return u.value("name", std::string());
    };
    for (const int32_t unit : kStripUnits) {
        const int32_t slot = id - 10000 - 20 * unit;
        if (slot < 0 || slot > 3 || frames.empty() || g.angles < 8) continue;
        std::vector<Labelled>& strip = m.strips[unit];
        const int32_t stored = StoredAngles(g.angles);
        if (slot == 0) {
            // Facings 0 .. n/2 as stored, the rest mirrored as the renderer mirrors them.
            for (int32_t a = 0; a < g.angles; ++a) {
                const int32_t from = a < stored ? a : g.angles - a;
                SlpPicture pic = frames[size_t(from * g.frames)];
                if (a >= stored) {
                    for (int32_t r = 0; r < pic.height; ++r) {
                        auto* k = pic.kind.data() + size_t(r) * size_t(pic.width);
                        auto* v = pic.value.data() + size_t(r) * size_t(pic.width);
                        std::reverse(k, k + pic.width);
                        std::reverse(v, v + pic.width);
                    }
                    pic.hotspot_x = pic.width - 1 - pic.hotspot_x;
                }
                strip.insert(strip.begin() + a, {a == 0 ? shown_name(unit) : std::string(), std::move(pic)});
            }
        } else {
            for (int32_t f = 0; f < g.frames; f += std::max(1, g.frames / 5)) {
                strip.push_back({std::string(), frames[size_t(g.frames + f)]});
            }
        }
    }
}

// graphics.drs: every graphic, in id order; the units' pictures and the strips taken on the way.
std::string MakeGraphics(Making& m) {
    std::set<int32_t> shadow_sheets;
    for (const auto& [key, value] : m.shadows.items()) {
        // A graphic that is its own shadow (the units') keeps its art: its shadow pixels are drawn in it.
        if (value.is_number_integer() && std::to_string(value.get<int64_t>()) != key) shadow_sheets.insert(int32_t(value.get<int64_t>()));
    }
    std::map<int32_t, GraphicIn> order;
    for (const auto& [key, g] : m.graphics.items()) {
        GraphicIn in;
        in.id = IntOf(g, "slp_id", -1);
        in.name = g.value("name", std::string());
        in.frames = IntOf(g, "frame_count", 0);
        in.angles = IntOf(g, "angle_count", 1);
        if (in.id < 0) return "graphic " + key + " of graphics.json: no SLP id";
        order[in.id] = in;
    }
    const std::map<int32_t, Standing> standing = ReadStanding(m);
    std::vector<SlpPicture>& frames = m.frames;
    DrsTableIn art{DrsKind("slp "), {}};
    for (const auto& [id, g] : order) {
        std::string reason = DrawGraphic(g, m.looks, shadow_sheets.count(id) > 0, frames);
        // The archive keeps each frame cut to what it draws, so that the art pages hold more sheets.
        std::vector<SlpPicture> stored;
        stored.reserve(frames.size());
        for (const SlpPicture& p : frames) stored.push_back(Trimmed(p));
        if (reason.empty()) reason = Sheet(uint32_t(id), stored, art.entries);
        if (!reason.empty()) return reason;
        AddToStrips(m, id, g);
        if (id >= 10000) {
            const auto look = m.looks.find((id - (id >= 30000 ? 30000 : 10000)) / 20);
            if (look != m.looks.end() && IsBuilding(look->second.look)) AddBuildingSheet(m.building_cells[look->first], g.name, frames);
        }
        const auto shown = standing.find(id);
        if (shown != standing.end() && !frames.empty()) {
            // Turned a little toward the viewer, where gear on both sides shows.
            const size_t at = StoredAngles(g.angles) > 1 ? size_t(g.frames) : 0;
            m.unit_pictures[shown->second.unit] = frames[std::min(at, frames.size() - 1)];
            if (shown->second.shown) m.figures[shown->second.name] = m.unit_pictures[shown->second.unit];
        }
    }
    if (std::string r = Archive(m.out, "graphics.drs", {art}); !r.empty()) return r;
    art.entries.clear();
    return "";
}

// terrain.drs: the tiles of every engine terrain that has art.
std::string MakeTerrain(Making& m) {
    const json& slps = m.slps;
    DrsTableIn tiles{DrsKind("slp "), {}};
    for (const auto& [slp, t] : m.by_slp) {
        std::string reason = TerrainTiles(t, IntOf(slps[std::to_string(slp)], "frames", 0), m.frames);
        if (reason.empty()) reason = Sheet(uint32_t(slp), m.frames, tiles.entries);
        if (!reason.empty()) return reason;
    }
    return Archive(m.out, "terrain.drs", {tiles});
}

// The palette, as the loose file and (kept for interfac.drs) as its palette text.
std::string MakePalette(Making& m) {
    const json ramp_list = m.terrain.value("player_ramps", json::array());
    const json minimap_list = m.terrain.value("player_minimap", json::array());
    for (const auto& v : ramp_list) m.ramps.push_back(v.is_number_integer() ? int32_t(v) : -1);
    for (const auto& v : minimap_list) m.minimap.push_back(v.is_number_integer() ? int32_t(v) : -1);
    m.palette = JascPaletteText(SamplePalette(m.ramps, m.minimap));
    const std::string& palette = m.palette;
    return m.out.Write("assets/original/interfac_extracted/50500.bina", Bytes(palette.begin(), palette.end()));
}

// Icons: a unit's or building's icon is its own sprite; a technology that brings a unit shows the
// unit, others a symbol of what they improve; commands a symbol of the order.
void IconArts(Making& m, std::map<int32_t, IconArt>& unit_art, std::map<int32_t, IconArt>& building_art,
              std::map<int32_t, IconArt>& command_art, std::map<int32_t, IconArt>& research_art) {
    std::map<int32_t, SlpPicture>& unit_pictures = m.unit_pictures;
    for (auto [icons, art] : {std::pair{&m.icon_units, &unit_art}, std::pair{&m.building_icons, &building_art}}) {
        for (const auto& [icon, unit] : *icons) {
            const auto picture = unit_pictures.find(unit);
            if (picture != unit_pictures.end()) (*art)[icon].sprite = picture->second;
        }
    }
    for (int32_t i = 0; i < kCommandIcons; ++i) command_art[i].symbol = CommandSymbol(i);
    std::map<int32_t, const json*> tech_order;
    for (const auto& [key, tech] : m.techs.items()) tech_order[std::atoi(key.c_str())] = &tech;
    const auto lower = [](std::string t) {
        for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (const auto& [id, tech] : tech_order) {
        const int32_t icon = IntOf(*tech, "icon", -1);
        if (icon < 0 || research_art.count(icon)) continue;
        const std::string name = lower(tech->value("name", std::string()));
        IconArt& a = research_art[icon];
        for (const auto& [unit, label] : m.labels) {
            const std::string l = lower(label);
            if (name.empty() || l.rfind(name, 0) != 0 || !unit_pictures.count(unit)) continue;
            a.sprite = unit_pictures[unit];
            break;
        }
        if (a.sprite.width == 0) a.symbol = ResearchSymbol(name);
    }
}

// interfac.drs: the icon sheets, the panels, buttons, cursors and badges, and the palette text; then
// the contact sheet of the figures, strips, icons and cursors.
std::string MakeInterface(Making& m) {
    DrsTableIn ui{DrsKind("slp "), {}};
    const json icon_slp = m.interface.value("icon_slp", json::object());
    std::map<uint32_t, std::vector<SlpPicture>> sheets;
    const auto sheet_id = [&](const char* key, uint32_t fallback) {
        const int32_t v = IntOf(icon_slp, key, int32_t(fallback));
        return uint32_t(v);
    };
    std::map<int32_t, IconArt> unit_art, building_art, command_art, research_art;
    IconArts(m, unit_art, building_art, command_art, research_art);
    sheets[sheet_id("unit", 50730)] = IconSheet(IconKind::Unit, m.unit_icons, unit_art);
    sheets[sheet_id("building", 50706)] = IconSheet(IconKind::Building, m.unit_icons, building_art);
    sheets[sheet_id("command", 50721)] = IconSheet(IconKind::Command, kCommandIcons, command_art);
    sheets[sheet_id("research", 50729)] = IconSheet(IconKind::Research, m.research_icons, research_art);
    for (int32_t layout = 0; layout < 3; ++layout) {
        for (int32_t civ = 0; civ < kCivOffsets; ++civ) {
            SlpPicture overlay = PanelOverlay(kPanelSizes[layout][0], kPanelSizes[layout][1], civ);
            AddReadingWells(overlay, kPanelSizes[layout][1]);
            sheets[kPanelArt[layout] + uint32_t(civ)] = {std::move(overlay)};
        }
        sheets[kMinimapButtons[layout]] = MinimapButtonPictures();
    }
    sheets[kBarButtons] = LabelledBarButtons();
    sheets[kStockpileIcons] = StockpileIcons();
    sheets[kCursors] = Cursors();
    sheets[kStatIcons] = StatPictures();
    sheets[kGroupBadges] = GroupBadges();
    sheets[kResourceFrame] = {StockpileFrame()};
    sheets[kObjectiveTabs] = ObjectiveTabs();
    sheets[kTributeColumns] = TributeColumns();
    sheets[kPlayerBadge] = PlayerBadge();
    namespace Styles = Core::ScreenStyles;
    ScreenSheetIn screens;
    for (const Styles::Picture& picture : Styles::kPictures) {
        sheets[picture.id] = {Background(picture)};
        screens.backgrounds.push_back({std::to_string(picture.id), sheets[picture.id][0], ScreenPalette(picture.palette)});
    }
    {
        std::map<uint32_t, SlpPicture> backgrounds;
        for (const Styles::Picture& picture : Styles::kPictures) backgrounds[picture.id] = sheets[picture.id][0];
        for (auto& [id, frames] : CampaignArt::Sheets(backgrounds)) sheets[id] = std::move(frames);
    }
    sheets[Styles::kWidgetArt] = WidgetArt();
    for (auto& [id, pictures] : TechTreeArt::Sheets()) sheets[id] = std::move(pictures);
    sheets[Styles::kSignArt] = SignArt();
    for (auto& [id, frames] : StatisticsArt()) sheets[id] = std::move(frames);
    screens.widgets = sheets[Styles::kWidgetArt];
    screens.widget_palette = ScreenPalette(Styles::kMenuPalette);
    for (const auto& [id, s] : sheets) {
        if (std::string r = Sheet(id, s, ui.entries); !r.empty()) return r;
    }
    ContactSheetIn contact;
    for (auto& [name, picture] : m.figures) contact.figures.push_back({name, std::move(picture)});
    for (const int32_t unit : kStripUnits) contact.strips.push_back(std::move(m.strips[unit]));
    for (auto& [unit, cells] : m.building_cells) contact.buildings.push_back(std::move(cells));
    for (const char* key : {"unit", "building", "research", "command"}) {
        const auto it = sheets.find(sheet_id(key, 0));
        if (it != sheets.end()) contact.icon_sheets.push_back(it->second);
    }
    contact.cursors = sheets[kCursors];
    contact.palette = SamplePalette(m.ramps, m.minimap);
    contact.ramp = m.ramps.empty() ? 16 : m.ramps[0];
    const std::string& palette = m.palette;
    DrsTableIn palettes{DrsKind("bina"), {{kMainPalette, Bytes(palette.begin(), palette.end())}}};
    // The screens' palettes and style resources are text entries beside the main palette.
    for (const uint32_t id : Styles::kPalettes) {
        const std::string text = JascPaletteText(ScreenPalette(id));
        palettes.entries.push_back({id, Bytes(text.begin(), text.end())});
    }
    for (const Styles::Style& style : Styles::kStyles) {
        const std::string text = Styles::StyleText(style);
        palettes.entries.push_back({style.id, Bytes(text.begin(), text.end())});
    }
    for (uint32_t id = CampaignArt::kBookLayout; id <= CampaignArt::kBookLayout + 8; ++id) {
        const std::string text = CampaignArt::LayoutText(id);
        palettes.entries.push_back({id, Bytes(text.begin(), text.end())});
    }
    sheets.clear();
    if (std::string r = Archive(m.out, "interfac.drs", {ui, palettes}); !r.empty()) return r;
    int32_t cw = 0, ch = 0;
    const std::vector<uint8_t> rgba = ContactSheet(contact, cw, ch);
    std::string why;
    Bytes sheet_png = PngBytes(cw, ch, rgba, why);
    if (!why.empty()) return "contact-sheet.png: " + why;
    m.out.Write("contact-sheet.png", std::move(sheet_png));
    const std::vector<uint8_t> screens_rgba = ScreenSheet(screens, cw, ch);
    Bytes screens_png = PngBytes(cw, ch, screens_rgba, why);
    if (!why.empty()) return "contact-sheet-screens.png: " + why;
    m.out.Write("contact-sheet-screens.png", std::move(screens_png));
    return "";
}

// sounds.drs: each sound id of the sound sets in the role its set plays, then the notices.
std::string MakeSounds(Making& m) {
    for (uint32_t id : kNoticeSounds) {
        m.sounds.emplace(id, SoundRole::Notice);
    }
    DrsTableIn wavs{DrsKind("wav "), {}};
    for (const auto& [id, role] : m.sounds) wavs.entries.push_back({id, WavBytes(SampleSound(id, role), kSoundRate)});
    return Archive(m.out, "sounds.drs", {wavs});
}

// gamedata.drs: the script texts, each under the text id its name gives.
std::string MakeScripts(Making& m, const std::vector<std::string>& scripts, GenerateReport& report) {
    std::vector<std::pair<std::string, uint32_t>> names;
    const json script_names = m.terrain.value("scripts", json::object());
    for (const auto& [name, id] : script_names.items()) {
        if (id.is_number_integer()) names.emplace_back(name, uint32_t(id.get<int64_t>()));
    }
    std::map<uint32_t, std::string> texts;
    std::vector<std::string> sorted = scripts;
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& path : sorted) {
        uint32_t id = 0;
        if (!ScriptIdOf(path, names, id)) {
            report.notes.push_back(path + ": its name gives no text id; not packed");
            continue;
        }
        if (texts.count(id)) return "script " + path + ": text id " + std::to_string(id) + " is taken by " + texts[id];
        texts[id] = path;
    }
    DrsTableIn text{DrsKind("bina"), {}};
    for (const auto& [id, path] : texts) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "script " + path + ": cannot be read";
        std::ostringstream s;
        s << in.rdbuf();
        const std::string t = s.str();
        text.entries.push_back({id, Bytes(t.begin(), t.end())});
    }
    return Archive(m.out, "gamedata.drs", text.entries.empty() ? std::vector<DrsTableIn>{} : std::vector<DrsTableIn>{text});
}

// The fog edge tables and the blend masks.
std::string MakeEdgesAndMasks(Making& m) {
    std::string reason;
    const Bytes tile_edges = EdgeTableBytes(TileEdgeGroups(), reason);
    if (!reason.empty()) return "TileEdge.Dat: " + reason;
    const Bytes black_edges = EdgeTableBytes(BlackEdgeGroups(), reason);
    if (!reason.empty()) return "BlkEdge.Dat: " + reason;
    if (std::string r = m.out.Write("assets/original/Data/TileEdge.Dat", tile_edges); !r.empty()) return r;
    if (std::string r = m.out.Write("assets/original/Data/BlkEdge.Dat", black_edges); !r.empty()) return r;
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> masks = BlendMasks(w, h);
    const Bytes png = PngBytes(w, h, masks, reason);
    if (!reason.empty()) return "blendmasks.png: " + reason;
    m.out.Write("assets/sprites/terrain/blendmasks.png", png);
    return "";
}

} // namespace

std::string GenerateSampleSet(const std::string& tables_dir, const std::string& out_dir,
                              const std::vector<std::string>& scripts, GenerateReport& report) {
    Making m{};
    if (std::string r = ReadTables(tables_dir, m); !r.empty()) return r;
    m.out = Output{out_dir, &report, {}};
    ReadLooks(m);
    for (const auto step : {CountIcons, ReadTerrainsAndSounds, MakeGraphics, MakeTerrain, MakePalette, MakeInterface,
                            MakeSounds}) {
        if (std::string r = step(m); !r.empty()) return r;
    }
    if (std::string r = MakeScripts(m, scripts, report); !r.empty()) return r;
    if (std::string r = MakeEdgesAndMasks(m); !r.empty()) return r;
    for (auto& [name, text] : HistoryFiles()) m.out.Write(std::string(kHistoryFolder) + name, Bytes(text.begin(), text.end()));
    return m.out.Flush();
}

} // namespace Samples
