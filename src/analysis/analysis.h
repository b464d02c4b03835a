#pragma once
// Firmware analysis: menus found by their open records, the four known key tables, and the
// resource map written from the trees.

#include <functional>
#include <optional>
#include <string>

#include "core/Firmware.h"
#include "core/Outcome.h"
#include "menus/Model.h"

namespace tirvol {

using SetLineFn = std::function<void(float)>;

// Chooses the opcode pair, searches every open record candidate and walks accepted ones
// into tMenu (under "f", or in place for known "m" nodes).
void findMenus(const Firmware &fw, Model &model, const SetLineFn &setLine);
// Walks the menu whose first record after the open record lies at offset into node n.
void scan(const Firmware &fw, Model &model, Node &n, std::int64_t offset);
// The four key tables; Refused, with the message for the user, when the first pattern is
// missing (nothing is recorded then).
[[nodiscard]] Outcome findKeyTables(const Firmware &fw, Model &model);

// The [Command] section: its header and the ten opcode lines, each ending CR LF.
[[nodiscard]] std::string commandSectionText(const Marks &marks);
// The map text (Windows-1251, CR LF) of the current trees and variables.
[[nodiscard]] std::string mapText(const Firmware &fw, const Model &model);
// What writing the map did: the file written ("" when nothing was), and where the map it
// replaced went ("" when there was none); Failed with the message when it was not written.
struct MapWritten : Outcome {
  std::string path;
  std::string backup;
};

// The name the replaced map is kept under: one level, the previous backup is replaced.
[[nodiscard]] std::string mapBackupPath(const std::string &path);

// Where the image's map is written: the map in use when it was chosen by hand, else the
// version's map in the program's folder (or the user's, when that one is not writable).
// Nothing for an image without a version: the user names the file (adoptChosenMap).
[[nodiscard]] std::optional<std::string> mapTarget(const Firmware &fw, const Model &model);
// The file the user named becomes the map in use: later writes go to it again instead of
// making a map name out of a whole path.
void adoptChosenMap(Firmware &fw, Model &model, const std::string &chosen);
// Writes text to path, replacing the file there (the caller asked) after keeping it as
// mapBackupPath, so that at every moment one of the two holds the old map.
[[nodiscard]] MapWritten writeMapFile(const std::string &path, const std::string &text);

} // namespace tirvol
