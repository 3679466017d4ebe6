#include "core/Commands.h"

#include <utility>

namespace Core {

Command::Command() noexcept = default;
Command::Command(const Command& other) = default;
Command::Command(Command&& other) noexcept = default;
Command& Command::operator=(const Command& other) = default;
Command& Command::operator=(Command&& other) noexcept = default;
Command::~Command() = default;

namespace {

// One reader per alternative, indexed by the wire code.
template <size_t... I>
uint8_t PlayerOf(const Command& c, std::index_sequence<I...>) {
    using Read = uint8_t (*)(const Command&);
    static constexpr Read kRead[] = {[](const Command& v) { return std::get_if<I>(&v)->player; }...};
    return kRead[c.index()](c);
}

} // namespace

uint8_t IssuerOf(const Command& c) {
    return PlayerOf(c, std::make_index_sequence<kCommandKinds>());
}

} // namespace Core
