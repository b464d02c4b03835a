#pragma once
// The firmware's version text follows the marker "GpS/W Version " and four zero bytes.

#include <string>

#include "core/Firmware.h"

namespace tirvol {

// The bytes before the first zero among the 40 after the marker (Windows-1251); empty when
// there is no marker, the text is empty, or no zero ends it within those 40 bytes (an image
// that is not identified).
[[nodiscard]] std::string findVersion(const Firmware &fw);

} // namespace tirvol
