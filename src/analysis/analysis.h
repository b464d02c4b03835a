#pragma once
// Firmware analysis: menus found by their open records, the four known key tables, and the
// resource map written from the trees.

#include <functional>
#include <string>

#include "core/Firmware.h"
#include "core/Host.h"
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
// replaced went ("" when there was none).
struct MapWritten {
  std::string path;
  std::string backup;
};

// The name the replaced map is kept under: one level, the previous backup is replaced.
[[nodiscard]] std::string mapBackupPath(const std::string &path);

// Chooses the file (version name in the program directory, or asks), asks before
// overwriting, keeps the map it replaces as mapBackupPath, writes. targetOverride, when not
// empty, is the path to write instead.
MapWritten writeMap(Firmware &fw, Model &model, Host &host, const std::string &targetOverride = {});
// The same for a map text made elsewhere (a map carried from another version).
MapWritten writeMapText(Firmware &fw, Model &model, Host &host, const std::string &text,
                        const std::string &targetOverride = {});

} // namespace tirvol
