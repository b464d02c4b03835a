/*
 * Searches the image for a marker and copies the text after it; the zero may be the 40th byte, so
 * 39 characters fit.
 */
#include "core/version.h"

#include "core/bytes.h"

namespace tirvol {

std::string findVersion(const Firmware &fw) {
  const auto marker = hexToBytes("4770532F572056657273696F6E2000000000");
  const auto at = findBytes(fw.bin, marker);
  if (!at)
    return {};
  const std::size_t start = *at + marker.size();
  for (std::size_t i = 0; i < 40 && start + i < fw.bin.size(); ++i)
    if (fw.bin[start + i] == 0)
      return std::string(reinterpret_cast<const char *>(fw.bin.data() + start), i);
  return {};
}

} // namespace tirvol
