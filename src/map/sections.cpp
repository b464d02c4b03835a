// The kinds of map line. A new kind is a file of its own holding its row (see section.h), its
// declaration here and its place in the list, which is the order the map writer writes the
// sections in.

#include "map/sections.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/cp1251.h"

namespace tirvol {

extern const MapSectionRow kCommandSection;
extern const MapSectionRow kAddBinSection;
extern const MapSectionRow kFreeMemSection;
extern const MapSectionRow kFreeTextSection;
extern const MapSectionRow kMenuSection;
extern const MapSectionRow kAddSection;
extern const MapSectionRow kKeysSection;

namespace {

constexpr const MapSectionRow *kSections[] = {
    &kCommandSection, &kAddBinSection, &kFreeMemSection, &kFreeTextSection,
    &kMenuSection,    &kAddSection,    &kKeysSection,
};

} // namespace

std::span<const MapSectionRow *const> mapSections() { return kSections; }

const MapSectionRow *sectionOfHeader(std::string_view line) {
  // A line longer than every header is none: it is not lower-cased to find out.
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (const MapSectionRow *row : kSections)
      n = std::max(n, std::strlen(row->header));
    return n;
  }();
  if (line.size() > longest)
    return nullptr;
  const std::string lower = lowerCp1251(line);
  for (const MapSectionRow *row : kSections)
    if (lower == row->header)
      return row;
  return nullptr;
}

} // namespace tirvol
