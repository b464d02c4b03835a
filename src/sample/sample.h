#pragma once
// The built-in demonstration image: a deterministic X100-like firmware with versions,
// languages, texts, menus, key tables and free space, and its resource map.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tirvol {

inline constexpr std::size_t kSampleDefaultSize = 8 * 1024 * 1024;

// The image; size below the content's end is raised to it. Same bytes for the same size.
[[nodiscard]] std::vector<std::uint8_t> makeSampleImage(std::size_t size = kSampleDefaultSize);
// The version text of the sample image (ASCII).
[[nodiscard]] std::string sampleVersion();
// The sample's resource map: Windows-1251, CR LF, in the writer's canonical form.
[[nodiscard]] std::string makeSampleMap();

} // namespace tirvol
