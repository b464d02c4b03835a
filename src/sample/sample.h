#pragma once
// The built-in demonstration image: a deterministic X100-like firmware with versions,
// languages, texts, menus, key tables and free space, and its resource map.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tirvol {

inline constexpr std::size_t kSampleDefaultSize = 8 * 1024 * 1024;

// The demonstration firmware comes in two versions. The next one is what a maker's following
// release looks like to a map: the key tables, commands and menus lie further on, three new
// common texts renumber every menu's texts, a "Сервисы" menu is inserted into the main menu
// and the games menu is gone (its parent lists one item less). Same code bytes and free area.
enum class SampleVersion { First, Next };

// The image; size below the content's end is raised to it. Same bytes for the same size.
[[nodiscard]] std::vector<std::uint8_t> makeSampleImage(std::size_t size = kSampleDefaultSize,
                                                        SampleVersion v = SampleVersion::First);
// The version text of the sample image (ASCII).
[[nodiscard]] std::string sampleVersion(SampleVersion v = SampleVersion::First);
// The sample's resource map: Windows-1251, CR LF, in the writer's canonical form.
[[nodiscard]] std::string makeSampleMap(SampleVersion v = SampleVersion::First);

} // namespace tirvol
