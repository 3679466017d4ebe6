// Core::ParseExtractedData, ParseInterfaceData, ParseBuildingArt — three of the art loaders reading a
// document's text instead of a file, for tables built in memory (the tests'). Each shares its reader with
// the file loader of Core::ArtTables beside it and answers as that loader does; on failure the tables are
// unchanged. Only the process-wide object's loads move the tables' generation on.
#pragma once

#include "core/ArtTables.h"

#include <string>
#include <string_view>

namespace Core {

// units.json and graphics.json (ArtTables::LoadExtractedData).
bool ParseExtractedData(ArtTables& tables, std::string_view units, std::string_view graphics, std::string* why = nullptr);
// interface.json (ArtTables::LoadInterfaceData).
bool ParseInterfaceData(ArtTables& tables, std::string_view text, std::string* why = nullptr);
// buildings.json (ArtTables::LoadBuildingArt).
bool ParseBuildingArt(ArtTables& tables, std::string_view text, std::string* why = nullptr);

} // namespace Core
