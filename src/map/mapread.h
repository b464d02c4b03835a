#pragma once
// Acting on the lines of a map: each entry read by its kind of map line (map/sections.h) for
// the full load, the file-insertion pass, or the map check that runs both without touching
// an image.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/Firmware.h"
#include "map/reader.h"
#include "map/section.h"
#include "menus/Model.h"

namespace tirvol {

// Skipped lines in line order. A map can be made of millions of bad lines; past
// kMaxListedSkips they are only counted, and one closing line says how many more there were.
class SkipList {
public:
  static constexpr std::size_t kMaxListedSkips = 10000;

  void add(const MapLine &line, const char *reason);
  [[nodiscard]] std::vector<SkippedLine> finish();

private:
  std::vector<SkippedLine> lines_;
  std::size_t unlisted_ = 0;
  int firstUnlisted_ = 0;
};

// Reads the whole map content once for the given pass. The full load and the check expect
// the tMenu roots "m" and "p" to exist. insert is called by the insertion pass only.
void readMapContent(std::string_view content, MapPass pass, Firmware &fw, Model &model,
                    const InsertFn &insert, SkipList &skipped);

} // namespace tirvol
