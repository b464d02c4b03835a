#pragma once
// A map checked against the image it is meant for: beyond the lines the reader passes over,
// every entry is looked up in the image, so that a map author learns of a wrong address
// before a save acts on it.

#include <string_view>
#include <vector>

#include "core/Firmware.h"
#include "map/loader.h"

namespace tirvol {

// Every line of the map content that the reader skips, and every entry that does not hold
// for fw (opened, with its languages found; text numbers are those of fw.langIndex), in line
// order. Each reason names what is wrong (UTF-8, Russian).
[[nodiscard]] std::vector<SkippedLine> checkMapAgainstImage(std::string_view content, Firmware &fw);

} // namespace tirvol
