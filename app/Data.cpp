/*
 * Loads the game's data tables from the data folder at start-up and hands each file to the part of
 * the program that keeps it. LoadData fails only when the unit and graphics definitions or the
 * rules cannot be loaded; the results of the other loads are not checked. The AI doctrine is read
 * here itself: LoadDoctrine fetches the text and ReadDoctrine checks it and fills the AI::Doctrine
 * globals.
 */
#include "app/Data.h"

#include "ai/Doctrine.h"
#include "core/ConfigManager.h"
#include "core/Media.h"
#include "core/Rules.h"
#include "core/Strings.h"
#include "core/TableJson.h"
#include "platform/GraphicCache.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace App {

namespace {

std::string Path(const char* file) { return std::string(kDataFolder) + file; }

// Returns void, so a reader can report and leave in one statement.
void Stopped(const std::string& path, const std::string& why) { Core::TableJson::SayStopped("[AI] ", path, why); }

// Letters only, in upper case: "Black Forest" is BLACKFOREST.
std::string MapKey(const std::string& name) {
    std::string key;
    for (char c : name) {
        // Explicit ASCII ranges keep the key independent of the locale. Spaces, hyphens and digits
        // drop out, so "gold-rush" and "Gold Rush" both become GOLDRUSH.
        if (c >= 'a' && c <= 'z') key += static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') key += c;
    }
    return key;
}

} // namespace

void ReadDoctrine(std::string_view json, const std::string& path) {
    // With exceptions turned off, bad text yields a discarded value, which has to be tested before
    // any other use.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded()) return Stopped(path, "the file does not parse");
    // A file without "fishing" is accepted silently and changes nothing. The test also guards the
    // lookup below, since a const json must not be indexed with an absent key.
    if (!doc.is_object() || !doc.contains("fishing")) return;
    const nlohmann::json& fishing = doc["fishing"];
    if (!fishing.is_object()) return Stopped(path, "\"fishing\" is not an object");
    const auto maps = fishing.find("maps");
    if (maps == fishing.end()) return Stopped(path, "\"fishing\" has no \"maps\"");
    if (!maps->is_array()) return Stopped(path, "\"maps\" is not an array");
    for (const nlohmann::json& name : *maps) {
        if (!name.is_string()) return Stopped(path, "a map name is not a text");
        // Names are appended as they are read: those before a bad entry stay, and a second read
        // adds to the list.
        AI::Doctrine::g_fishing_maps.push_back(MapKey(name.get<std::string>()));
    }
    const auto water = fishing.find("dock_water_tiles");
    if (water == fishing.end()) {
        // An absent count resets the value to 0, while a malformed one leaves the old value in
        // place.
        AI::Doctrine::g_dock_water = 0;
        return;
    }
    int32_t tiles = 0;
    if (!Core::TableJson::IntOf(*water, tiles)) return Stopped(path, "\"dock_water_tiles\" is not a whole number");
    AI::Doctrine::g_dock_water = tiles;
}

void LoadDoctrine(const std::string& path) {
    std::string text;
    if (!Core::TableJson::ReadFile(path, text)) {
        std::fprintf(stderr, "[AI] Cannot open %s\n", path.c_str());
        return;
    }
    ReadDoctrine(text, path);
}

bool LoadData() {
    Core::ConfigManager& cm = Core::ConfigManager::Get();
    if (!cm.LoadExtractedData(Path("units.json"), Path("graphics.json"))) {
        std::fprintf(stderr, "[App] Failed to load unit definitions.\n");
        return false;
    }
    cm.LoadShadows(Path("shadows.json"));
    cm.LoadAnnexes(Path("annexes.dat.json"));
    cm.LoadAnnexes(Path("annexes.overrides.json"));
    cm.LoadAnimations(Path("animations.json"));
    cm.LoadInterfaceData(Path("interface.json"));
    cm.LoadTerrainData(Path("terrain.json"));
    cm.LoadBuildingArt(Path("buildings.json"));
    if (!Core::Rules::Load(Path("rules.json"))) {
        std::fprintf(stderr, "[App] Failed to load the game rules.\n");
        return false;
    }
    Core::Media::Load(Path("media.json"));
    LoadDoctrine(Path("ai.json"));
    Core::Strings::Load(Path("strings.json"));
    Core::Hotkeys::Load(Path("hotkeys.json"));
    HAL::GraphicCache::Get().OpenGameData(kGameDataPath);
    return true;
}

} // namespace App
