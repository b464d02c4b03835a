#pragma once
// What the editor and the command line ask and say around a job that writes files: the
// questions about files that exist, the messages of an outcome, and "Сохранить" as the user
// goes through it. The jobs themselves only return their Outcome.

#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/Host.h"
#include "core/Outcome.h"
#include "output/patch.h"

namespace tirvol {

// Asks "Файл существует. Переписать?" for every output that exists, in order, and stops at
// the first No. The first output is the one the user chose; the others (an undo patch, the
// parts of a split image) are named in their question.
[[nodiscard]] bool overwriteAllowed(Host &host, const std::vector<std::string> &outputs);

// The save dialog (unless target answers it), the questions about the files that exist, the
// save itself, and its messages: a failure or refusal (critical), nothing to save
// (information), the files written through a link (information, one each).
SaveOutcome saveAsking(Firmware &fw, Host &host, const std::optional<std::string> &target,
                       const std::string &mapPath, const std::vector<ByteRange> *mayDiffer);

// "Сохранить mnu" as the user goes through it: the file (targetOverride when not empty, else
// mapTarget, else the save dialog, whose answer becomes the map in use), the question when it
// exists, the write (the old map kept as mapBackupPath), and its message when it failed.
MapWritten writeMapText(Firmware &fw, Model &model, Host &host, const std::string &text,
                        const std::string &targetOverride = {});
// The same for the map of the current trees (mapText).
MapWritten writeMap(Firmware &fw, Model &model, Host &host, const std::string &targetOverride = {});

} // namespace tirvol
