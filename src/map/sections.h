#pragma once
// The table of the kinds of map line (section.h), in the order the map writer writes them.

#include <span>
#include <string_view>

#include "map/section.h"

namespace tirvol {

[[nodiscard]] std::span<const MapSectionRow *const> mapSections();

// The section a header line opens: a known header, compared lower-cased and exactly; nothing
// for any other line.
[[nodiscard]] const MapSectionRow *sectionOfHeader(std::string_view line);

} // namespace tirvol
