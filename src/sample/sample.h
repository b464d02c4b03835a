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

// How the languages' text pointer tables are laid out: with room for the texts a save adds
// (1024 pointers each, the firmware's 300 texts and spare entries), or packed, each holding
// exactly its texts, back to back, with the text bytes right behind the last one, as a real
// firmware may have them. Packed, every number a save adds lies past the language's table.
enum class SampleTables { Roomy, Packed };

// The image; size below the content's end is raised to it. Same bytes for the same size.
[[nodiscard]] std::vector<std::uint8_t> makeSampleImage(std::size_t size = kSampleDefaultSize,
                                                        SampleVersion v = SampleVersion::First,
                                                        SampleTables tables = SampleTables::Roomy);
// The version text of the sample image (ASCII).
[[nodiscard]] std::string sampleVersion(SampleVersion v = SampleVersion::First);
// The sample's resource map: Windows-1251, CR LF, in the writer's canonical form.
[[nodiscard]] std::string makeSampleMap(SampleVersion v = SampleVersion::First);

} // namespace tirvol
