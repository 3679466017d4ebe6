// The setup's command-line words: every word reader over the input, and the table look-ups over the
// numbers it holds.
#include "core/GameSetup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view word(reinterpret_cast<const char*>(data), size);
    Core::StartingResourcesFromWord(word, false);
    Core::StartingResourcesFromWord(word, true);
    Core::RevealFromWord(word);
    Core::StartingAgeFromWord(word);
    Core::DifficultyFromWord(word);
    int64_t number = 0;
    std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
    Core::PopulationLimitFor(number);
    Core::MapSizeOf(static_cast<int32_t>(number));
    Core::MapScriptAt(static_cast<int>(number));
    return 0;
}
