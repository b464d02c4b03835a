#pragma once
// Loading a resource map (*.mnu) into the model, and the map's file-insertion pass.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Firmware.h"
#include "core/Outcome.h"
#include "core/limits.h"
#include "map/addbin.h"
#include "map/section.h"
#include "menus/Model.h"

namespace tirvol {

// How a pass over the map ended. The status says whether a map was taken in:
//   Done       the map was read (from its file, or the content given to loadMapText);
//   Unchanged  no map was read: none is where the lookup ended (where is the path looked
//              for, the one a map of another version could be carried to), or the pass reads
//              none (the refill, where "");
//   Failed     a map file is there but could not be read (too large, unreadable): the load
//              went on as with an empty map, and nothing is said of it.
// where is the map file, text stays "" (the load has nothing of its own to tell), the
// warnings are the [addbin] files left out, each with why, and skipped the lines this pass
// skipped.
struct MapLoadReport : Outcome {
  std::vector<SkippedLine> skipped;
};

// What the load is told instead of asking the user. Either may be left out: then none.
struct MapChoices {
  // The map to read when none was found where maps are looked for: given the file name
  // looked for, the path the user names ("" for none).
  std::function<std::string(const std::string &lookedFor)> chooseMap;
  // The file to insert for the next [addbin] entry ("" leaves the entry out).
  std::function<std::string()> fileToInsert;
};

// What the message of a missing map offers: a map of another version carried to this one.
inline constexpr const char *kPortMapAction = "Перенести карту другой версии…";

// Runs pass: FullLoad when a language is confirmed (roots of tMenu, the map's sections, the
// refill), Insertion right after opening, Refill after the analysis made key nodes. The
// first pass that reads a map derives model.mapPath.
MapLoadReport loadMapBin(Firmware &fw, Model &model, MapPass pass, const MapChoices &choices = {});

// The full load of map content that is no file (a map carried from another version): the
// roots of tMenu, the map's sections, the refill. The trees are expected empty.
MapLoadReport loadMapText(Firmware &fw, Model &model, std::string_view content);

// The lookup of the map for this image: version name in the program directory, else the
// image path up to its first "." plus "mnu", else that file name in the program directory,
// else the map the user names (choices.chooseMap). The result is the candidate even when no
// file exists there.
[[nodiscard]] std::string deriveMapPath(const Firmware &fw, const Model &model,
                                        const MapChoices &choices = {});

// The map's file name for a version text: the version (Windows-1251, shown as UTF-8) plus
// ".mnu". The version comes from the image, so path separators in it are replaced and it can
// only ever name a file in the program directory.
[[nodiscard]] std::string mapFileNameFor(const std::string &binVersion);

// Refills every key node's menu from its slot in the image.
void refillKeyMenus(const Firmware &fw, Model &model);

// The text numbers the menu a key node's slot leads to shows in the image: its title's, and
// each item's with the item's target. Nothing when the slot leads to no menu. The numbers are
// those of the key's own menu (items before its list header count from 0).
struct MenuTexts {
  std::optional<std::int32_t> title;
  std::vector<std::pair<std::int32_t, std::int32_t>> items; // target, text number
};
[[nodiscard]] MenuTexts menuTextsOf(const Firmware &fw, const Model &model, const Node &key);

// Reads map content as the full load would, into scratch trees, and lists every line that
// is skipped and why (the map author's lint).
[[nodiscard]] std::vector<SkippedLine> checkMap(std::string_view content, std::int32_t textCount);
// The same reading into model (its tMenu roots made here), with fw's text count: what the map
// sets and knows (the opcodes, its menus and commands) for the check of its entries against an
// image and for the port, and the lines skipped.
[[nodiscard]] std::vector<SkippedLine> readMapAsChecked(std::string_view content, Firmware &fw,
                                                        Model &model);

} // namespace tirvol
