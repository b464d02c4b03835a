#pragma once
// A resource map carried from one firmware version to another. Every entry of the old map is
// looked for in the new image: a menu by its run of records (title, item count and item
// texts, read in each image's own texts), a command by the bytes at its address, a key slot
// by the key table it lies in, [freemem] by the filler run behind the bytes before it,
// [freetext] moved with the text count. An entry is carried only when it is found at exactly
// one place; every other one is left out, with the reason. [command], [addbin] and
// [freetext] are carried only when some entry was found: an image in which nothing of the
// map is found is another firmware, and its map is left empty.

#include <string>
#include <string_view>
#include <vector>

#include "core/Firmware.h"
#include "map/loader.h"

namespace tirvol {

struct PortCounts {
  const char *section = ""; // "[menu]", "[add]", "[keys]", "[freetext]", "[freemem]",
                            // "[command]", "[addbin]"
  int moved = 0, unchanged = 0, dropped = 0;
  [[nodiscard]] int carried() const { return moved + unchanged; }
};

struct MapPortResult {
  std::string text; // the new map (Windows-1251, CR LF)
  std::vector<PortCounts> counts;
  std::vector<SkippedLine> dropped; // old map lines left out, and why
};

// The report in words (UTF-8), a line each: the counts of every section, then each dropped
// line with its number and reason.
[[nodiscard]] std::vector<std::string> portReportLines(const MapPortResult &r);
// How many entries were carried and how many dropped, over all sections.
[[nodiscard]] int portCarried(const MapPortResult &r);
[[nodiscard]] int portDropped(const MapPortResult &r);

// oldFw and newFw: both opened with the texts of one language loaded (oldFw as the old map's
// full load left it is not needed: the map is read here).
[[nodiscard]] MapPortResult portMap(std::string_view oldMap, const Firmware &oldFw,
                                    const Firmware &newFw);

} // namespace tirvol
