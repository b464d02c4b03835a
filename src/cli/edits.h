#pragma once
// Editing scripts: one window action per line (rename, title, delete, key, up, down, add,
// undo, redo, save, analyse), applied through the editor's own commands.

#include <string>
#include <string_view>

#include "app/Editor.h"

namespace tirvol::cli {

// Runs the script file ("-": standard input); kUsage (with FILE:LINE on standard error) for a
// line that names no node or no known action, kFileError when the file cannot be read (or is a
// folder). A `save` line that
// fails does not stop the script (the window goes on too); the worst status of such lines
// (kRefused, kFileError) is left in saveFailure when given.
int runEdits(Editor &editor, const std::string &path, int *saveFailure = nullptr);
// name: what the messages call the script.
int runEditText(Editor &editor, std::string_view script, int *saveFailure = nullptr,
                const std::string &name = "(сценарий)");

} // namespace tirvol::cli
